/*
 * Sets up and tears down the shared test bench and builds the tasks the tests act on. SetUp must
 * start the bench before it loads the sets, the picture and the player into it. The controller
 * helpers build on each other, from padded parameters through a forced state to one that waits on
 * itself; run_to then steps frames, while heard and made_on count recorded sounds and live tasks.
 */
#include "guardians/guardian8_fixture.h"

#include <algorithm>

#include "render/view.h"
#include "support/demo/guardian8.h"

void Guardian8Test::SetUp()
{
    ASSERT_TRUE(bench.start({.device = device}));
    object_depth_base = DEPTH_BASE;
    bench.effect_sheets();
    for (uint16_t id : {GUARDIAN8_DEMO_SET, GUARDIAN8_DEMO_LAST_BODY_SET, GUARDIAN8_DEMO_LAST_TAIL_SET,
                        GUARDIAN8_DEMO_TENTACLE_SET, GUARDIAN8_DEMO_THIRD_SET, GUARDIAN8_DEMO_TEAR_SET})
        bench.anim_set(id, demo_guardian8_set(id));
    bench.set_field_texture(1024, 1024, demo_guardian8_picture());
    ASSERT_NE(bench.player(400, 392), nullptr);
    bench.player_stand_in()->life = 32;
}

void Guardian8Test::TearDown()
{
    bench.stop();
}

Task* Guardian8Test::controller(std::vector<int32_t> params)
{
    params.resize(31, 0);
    return bench.create(15, guardian8_create, {.ints = params});
}

Task* Guardian8Test::controller_in(int32_t state, int32_t sub_state)
{
    Task* c = controller();
    c->state = state;
    c->anim_seq = uint16_t(sub_state);
    return c;
}

Task* Guardian8Test::controller_waiting(int32_t state)
{
    Task* c = controller_in(state);
    c->ptrs[GUARDIAN8_PTR_FIRST] = c->ptrs[GUARDIAN8_PTR_CHILD] = c;
    c->work[GUARDIAN8_WORK_FIRST_SERIAL] = c->work[GUARDIAN8_WORK_CHILD_SERIAL] = int32_t(c->serial);
    return c;
}

bool Guardian8Test::run_to(Task* t, int32_t state, int limit)
{
    for (int f = 0; f < limit && t->active; f++) {
        // Looks before it steps, so a task already in the state costs no frame; the return repeats
        // the test for the frame the last step made.
        if (t->state == state)
            return true;
        bench.step();
    }
    return t->active && t->state == state;
}

int Guardian8Test::heard(int id) const
{
    const std::vector<int> ids = bench.sound_ids();
    return int(std::count(ids.begin(), ids.end(), id));
}

int Guardian8Test::made_on(TaskFn creator, int16_t list)
{
    int n = 0;
    for (Task* t : ObjectBench::made_by(creator))
        n += t->list == list;
    return n;
}
