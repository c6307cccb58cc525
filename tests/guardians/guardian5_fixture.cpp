/*
 * Builds the bench on which the guardian's tests run and brings a fight to the point where the
 * body chooses its attacks. SetUp loads the sheets, animation sets, field texture, player and map
 * that creation relies on, and TearDown undoes the shared map pointer. fight() creates the arena,
 * then pushes it through the ride by writing task states and stepping with run_until until each
 * change shows.
 */
#include "guardians/guardian5_fixture.h"

#include "core/game_flags.h"
#include "core/maths.h"
#include "guardians/guardians.h"
#include "render/view.h"
#include "support/demo/guardian5.h"
#include "world/bossroom_state.h"

void Guardian5Test::SetUp()
{
    ASSERT_TRUE(bench.start({.device = device}));
    object_depth_base = DEPTH_BASE;
    foreground_depth = FRONT_DEPTH;
    bench.effect_sheets();
    for (uint16_t id = GUARDIAN5_SET_FIRST; id <= GUARDIAN5_SET_BITS; id++)
        bench.anim_set(id, demo_guardian5_set(id));
    bench.set_field_texture(1024, 64, std::vector<uint8_t>(1024 * 64 * 4, 200));
    // Out of the body's burn zone.
    ASSERT_NE(bench.player(40, 240), nullptr);
    bench.player_stand_in()->life = 32;

    boss_map = &map.field;
}

void Guardian5Test::TearDown()
{
    // The global points into this fixture's own map member, so it is cleared before the fixture
    // goes away and leaves it dangling.
    boss_map = nullptr;
    bench.stop();
}

Task* Guardian5Test::arena(std::vector<int32_t> params)
{
    // Short parameter lists are padded with zeros and long ones cut at 31. The gate's 22 values
    // fill 0..21 and leave 22..30 at zero.
    std::vector<int32_t> ints(31, 0);
    for (size_t i = 0; i < params.size() && i < ints.size(); i++)
        ints[i] = params[i];
    return bench.create(15, guardian5_create, {.ints = ints});
}

bool Guardian5Test::run_until(const std::function<bool()>& done, int limit)
{
    // The condition is tested before each step, so one that already holds costs no frame. After
    // the last step it is tested once more.
    for (int f = 0; f < limit; f++) {
        if (done())
            return true;
        bench.step();
    }
    return done();
}

Task* Guardian5Test::fight(std::vector<int32_t> params)
{
    Task* a = arena(params);
    bench.step();
    game_flags[a->ints[GUARDIAN5_INT_START_FLAG]] = 2;
    EXPECT_TRUE(run_until([&] { return a->state == GUARDIAN5_ARENA_RIDE && action(a) && action(a)->state >= 1; }));
    // The ride held in its fast run until the body waits on it, then its good end.
    hold(action(a));
    action(a)->state = 3;
    EXPECT_TRUE(run_until([&] { return body(a)->state == GUARDIAN5_WAIT_RIDE; }, 1500));
    action(a)->state = 8;
    EXPECT_TRUE(run_until([&] { return body(a)->state == GUARDIAN5_CHOOSE; }, 3000));
    // The ride took the stand-in's callbacks and gave it the player's own: a new
    // stand-in registers the test's boxes again.
    Task* old = bench.player_stand_in();
    old->destroy_fn = nullptr;
    task_kill(old);
    EXPECT_NE(bench.player(40, 240), nullptr);
    bench.player_stand_in()->life = 32;
    return a;
}


int32_t Guardian5Test::seed_giving(std::vector<int32_t> draws)
{
    // Each seed is tried from the start and the first match wins; -1 means none fits. The search
    // leaves rng_state advanced by its draws, so the caller must set it to the returned seed
    // before using it.
    for (int32_t s = 0; s < 32768; s++) {
        rng_state = uint32_t(s);
        bool ok = true;
        for (int32_t d : draws)
            if (rng_below(10) != d) {
                ok = false;
                break;
            }
        if (ok)
            return s;
    }
    return -1;
}
