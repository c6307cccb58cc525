/*
 * Builds the bench the guardian's tests run on and drives its tasks frame by frame. SetUp points
 * shared globals, among them the depths and boss_map, at this fixture's values before a controller
 * is spawned. The other tasks are then reached in two ways: the controller's pointer gives the
 * shaft, while the body and the tentacles are found by their create functions. Tests steer a task
 * by writing its state or swapping its update, and then step the bench.
 */
#include "guardians/guardian4_fixture.h"

#include "render/view.h"
#include "support/demo/guardian4.h"
#include "world/bossroom_state.h"
#include "world/solid.h"

const std::vector<int32_t> Guardian4Test::gate = {1, 40, 4, 1500, 6, 2, 0, 300, 0, 2,
                                                  1, 4,  120, 4, 4, 2, 2881, 1, 20, 80};

void Guardian4Test::SetUp()
{
    ASSERT_TRUE(bench.start({.device = device}));
    object_depth_base = DEPTH_BASE;
    foreground_depth = FRONT_DEPTH;
    bench.effect_sheets();
    for (uint16_t id = GUARDIAN4_SET_REAR; id <= GUARDIAN4_SET_HAND; id++)
        bench.anim_set(id, demo_guardian4_set(id));
    bench.set_field_texture(1024, 64, std::vector<uint8_t>(1024 * 64 * 4, 200));
    ASSERT_NE(bench.player(300, 300), nullptr);
    bench.player_stand_in()->life = 32;
    boss_map = &map.field;
}

void Guardian4Test::TearDown()
{
    // The map is a member of the fixture, so the global must not outlive it.
    boss_map = nullptr;
    bench.stop();
}

void Guardian4Test::restart()
{
    TearDown();
    SetUp();
}

Task* Guardian4Test::controller(std::vector<int32_t> params)
{
    std::vector<int32_t> ints(32, 0);
    // Values past the 32nd are dropped; a short list leaves the rest at 0.
    for (size_t i = 0; i < params.size() && i < ints.size(); i++)
        ints[i] = params[i];
    Task* c = bench.spawn(15, guardian4_create, {.ints = ints});
    bench.step();
    return c;
}

Task* Guardian4Test::shaft(const Task* c)
{
    return static_cast<Task*>(c->ptrs[GUARDIAN4_CTL_PTR_SHAFT]);
}

Task* Guardian4Test::body()
{
    return ObjectBench::only(guardian4_body_create);
}

Task* Guardian4Test::fighting_shaft(float speed)
{
    Task* s = shaft(controller());
    bench.step();
    // The body steers the speed; the shaft is tested alone.
    body()->update_fn = [](Task*) { return true; };
    s->state = GUARDIAN4_SHAFT_FIGHT;
    s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = speed;
    return s;
}

bool Guardian4Test::run_to(Task* t, int32_t state, int limit)
{
    for (int f = 0; f < limit && t->active; f++) {
        // The state is read before each step, so a task already there costs no frame. A task that
        // ends on the way gives false.
        if (t->state == state)
            return true;
        bench.step();
    }
    return t->active && t->state == state;
}

void Guardian4Test::step_boxes()
{
    coll_solidbox_begin_frame();
    bench.step();
}

std::vector<Guardian4Test::Box> Guardian4Test::boxes_of(const Task* owner)
{
    std::vector<Box> out;
    const SolidBox* list = solidbox_lists[solidbox_index];
    for (int i = 0; list && i < solidbox_counts[solidbox_index]; i++)
        if (list[i].owner == owner)
            out.push_back({list[i].x, list[i].y, list[i].width, list[i].height, list[i].carry_y, list[i].kind});
    return out;
}

void Guardian4Test::beat_tentacles()
{
    for (Task* t : ObjectBench::made_by(guardian4_tentacle_create))
        t->state = 1;
}
