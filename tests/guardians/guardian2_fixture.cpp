/*
 * Prepares a bench with a player, guardian 2's sets and a guardian map in memory, on which the
 * tests make an arena and step it until it reaches a wanted state or ends.
 */
#include "guardians/guardian2_fixture.h"

#include "core/game_flags.h"
#include "render/view.h"
#include "support/demo/guardian2.h"
#include "world/bossroom_state.h"

void Guardian2Test::SetUp()
{
    ASSERT_TRUE(bench.start({.device = device}));
    object_depth_base = DEPTH_BASE;
    foreground_depth = FRONT_DEPTH;
    bench.effect_sheets();
    for (uint16_t id = GUARDIAN2_SET_BODY; id <= GUARDIAN2_SET_LEGS; id++)
        bench.anim_set(id, demo_guardian2_set(id));
    bench.set_field_texture(1000, 64, std::vector<uint8_t>(1000 * 64 * 4, 200));
    ASSERT_NE(bench.player(300, 380), nullptr);
    bench.player_stand_in()->life = 32;
    boss_map = &map.field;
}

void Guardian2Test::TearDown()
{
    boss_map = nullptr;
    bench.stop();
}

Task* Guardian2Test::arena(std::vector<int32_t> params)
{
    // Values not given stay 0, and values past the 31st are dropped.
    std::vector<int32_t> ints(31, 0);
    for (size_t i = 0; i < params.size() && i < ints.size(); i++)
        ints[i] = params[i];
    return bench.create(15, guardian2_create, {.ints = ints});
}

bool Guardian2Test::run_to(Task* a, int32_t state, int limit)
{
    for (int f = 0; f < limit && a->active; f++) {
        if (a->state == state)
            return true;
        bench.step();
    }
    // The last step may have reached the state, so it is checked once more.
    return a->active && a->state == state;
}
