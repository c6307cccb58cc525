// The object bench's own plumbing, which every object test leans on: placements
// spent through their slot with their actions run (and gated ones spawned once
// their conditions hold), the player stand-in's boxes in screen coordinates and
// the blows it logs, the sound taps, and the draw counter.
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "player/player.h"
#include "support/object_bench.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

using BenchTest = ObjectBenchTest;

// An object that ends on its first update, releasing its slot with the life it was given in int 1.
void ends_at_once_create(Task* t)
{
    t->life = t->ints[1];
    t->update_fn = [](Task*) { return false; };
    t->destroy_fn = obj_destroy_release_slot;
}

void stays_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
}

uint8_t flag(uint16_t n)
{
    return flag_op(0, FLAG_OP_READ, n);
}

TEST_F(BenchTest, PlacementsAreSpentThroughTheirSlotAndGatedOnesWaitForTheirConditions)
{
    Task* spent = bench.place({.type = 60, .params = {7, 0}, .actions = {{300, FLAG_OP_SET, 1}, {301, FLAG_OP_SET, 5}},
                               .x = 200, .y = 100, .creator = ends_at_once_create});
    ASSERT_NE(spent, nullptr);
    EXPECT_EQ(spent->ints[0], 7);
    EXPECT_EQ(spent->x, 200.0f);
    EXPECT_NE(spent->slot, nullptr);
    EXPECT_EQ(spent->list, 16) << "type 60's list";
    Task* kept = bench.place({.type = 60, .params = {8, 1}, .actions = {{302, FLAG_OP_SET, 1}},
                              .creator = ends_at_once_create});
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(bench.place({.type = 60, .params = {9, 1}, .conds = {{303, FLAG_OP_EQ, 1}}, .creator = stays_create}),
              nullptr);
    EXPECT_EQ(ObjectBench::screen_slots_in_use(), 3);

    bench.step();
    EXPECT_EQ(flag(300), 1);
    EXPECT_EQ(flag(301), 5);
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
    EXPECT_EQ(flag(302), 0) << "an object that ends with life 1 keeps its placement";
    EXPECT_EQ(bench.placement(1)->spawnable, 1);
    EXPECT_EQ(bench.placed(2), nullptr);

    flag_op(1, FLAG_OP_SET, 303);
    bench.step();
    EXPECT_EQ(ObjectBench::screen_slots_in_use(), 1) << "the spent and ended slots swept";
    Task* gated = bench.placed(2);
    ASSERT_NE(gated, nullptr);
    EXPECT_EQ(gated->ints[0], 9);
}

TEST_F(BenchTest, ThePlayerStandInRegistersItsBoxesOnTheScreenAndLogsTheBlowsItTakes)
{
    bench.scroll_to(640, 480);
    Task* player = bench.player(700, 600);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player_task, player);
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 10, 12, 19, 36});
    // A creature's contact box at screen (75, 140): inside the body at screen (70..89, 132..168).
    Task* creature = bench.create(16, [](Task* t) {
        t->update_fn = [](Task*) { return true; };
        t->post_update_fn = [](Task* s) {
            hitbox_register(HITBOX_CREATURE_ATTACK, 3, 75, 140, 10, 10, s, 0, 0x100, 0);
        };
    });
    bench.step();
    ASSERT_EQ(bench.strikes.size(), 1u);
    EXPECT_EQ(bench.strikes[0].frame, 1);
    EXPECT_EQ(bench.strikes[0].damage, 3);
    EXPECT_EQ(bench.strikes[0].hit_kind, 0x100u);
    EXPECT_EQ(creature->attack_hit, 2);
    EXPECT_EQ(player->x, 60.0f);
    EXPECT_EQ(player->y, 120.0f);

    bench.player_move(900, 600);  // out of reach
    bench.step();
    EXPECT_EQ(bench.strikes.size(), 1u);
}

TEST_F(BenchTest, TheTapsLogSoundsAndMusicAndTheDrawsAreCounted)
{
    se_play(5, 10);
    se_play_ex(6, 0, 3, 127, 8);
    bgm_request(3, 1, 40);
    ASSERT_EQ(bench.sounds.size(), 3u);
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{5, 6}));
    EXPECT_EQ(bench.sounds[0].priority, 10);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 100.0f / 127.0f);
    EXPECT_EQ(bench.sounds[1].pan, 0.0f);
    EXPECT_EQ(bench.sounds[1].pitch, 2.0f);
    EXPECT_EQ(bench.music_tracks(), std::vector<int>{3});
    EXPECT_EQ(bench.sounds[2].mode, 1);
    EXPECT_EQ(bench.sounds[2].fade, 40);

    const uint32_t before = rng_state;
    rng_below(7);
    rng_next();
    rng_below(100);
    EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 3);
    EXPECT_EQ(ObjectBench::rng_draws_between(before, before), 0);
}

}  // namespace
