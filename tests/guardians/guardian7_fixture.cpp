/*
 * Sets up the scene for the Guardian 7 tests and creates the guardian in it. SetUp starts the
 * bench, gives it sheets, sets and a picture and stands a player in, and body then builds the
 * guardian from a parameter list. landed builds on body and run_to: it raises the wake flag named
 * in the parameters and steps until the guardian hovers. boxes runs a task's post-update directly
 * and counts what it laid, so it needs no bench step.
 */
#include "guardians/guardian7_fixture.h"

#include "core/game_flags.h"
#include "render/view.h"
#include "support/demo/guardian7.h"
#include "world/hitbox.h"

void Guardian7Test::SetUp()
{
    ASSERT_TRUE(bench.start({.device = device}));
    object_depth_base = DEPTH_BASE;
    foreground_depth = FRONT_DEPTH;
    bench.effect_sheets();
    for (uint16_t id : {GUARDIAN7_SET_BODY, GUARDIAN7_SET_TAIL, GUARDIAN7_SET_BACK_HAIR, GUARDIAN7_SET_RING, GUARDIAN7_SET_LIGHT})
        bench.anim_set(id, demo_guardian7_set(id));
    for (int i = 0; i < 6; i++)
        bench.anim_set(uint16_t(GUARDIAN7_SET_ARM_FIRST + i), demo_guardian7_set(uint16_t(GUARDIAN7_SET_ARM_FIRST + i)));
    bench.set_field_texture(1024, 1024, demo_guardian7_picture());
    ASSERT_NE(bench.player(400, 392), nullptr);
    bench.player_stand_in()->life = 32;
}

void Guardian7Test::TearDown()
{
    bench.stop();
}

Task* Guardian7Test::body(std::vector<int32_t> params)
{
    // Fills a short list up to 31 entries with zeros; the 21 values of gate() leave entries 21 to
    // 30 at 0.
    params.resize(31, 0);
    return bench.create(15, guardian7_create, {.ints = params});
}

bool Guardian7Test::run_to(Task* b, int32_t state, int limit)
{
    for (int f = 0; f < limit && b->active; f++) {
        if (b->state == state)
            return true;
        bench.step();
    }
    // Looks once more after the loop, so a state reached by the last allowed step still counts.
    return b->active && b->state == state;
}

Task* Guardian7Test::landed(std::vector<int32_t> params)
{
    Task* b = body(std::move(params));
    game_flags[b->ints[GUARDIAN7_INT_WAKE_FLAG]] = 1;
    return run_to(b, GUARDIAN7_HOVER) ? b : nullptr;
}

int Guardian7Test::boxes(int32_t category, const Task* task, const Task* owner)
{
    // Zeroes the counts of every category, so boxes laid earlier are neither counted nor left in
    // front of the new ones.
    for (int32_t& c : hitbox_counts)
        c = 0;
    Task* t = const_cast<Task*>(task);
    if (!owner)
        owner = t;
    if (t->post_update_fn)
        t->post_update_fn(t);
    int n = 0;
    for (int i = 0; i < hitbox_counts[category]; i++)
        n += hitbox_arrays[category][i].owner == owner;
    return n;
}
