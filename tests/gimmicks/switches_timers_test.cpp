// The flag timers and condition switches: the flag timer's period and cycle
// (with at most 16 actions kept, and none), the timed trigger's duration and
// re-arming, the condition bit and the flag switch following their conditions,
// the state wait spending its placement, the screen-state holder, the music
// switch's requests and its one-frame pulse, and the map marker's hand-over.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/task.h"
#include "gimmicks/flag_timers.h"
#include "gimmicks/map_marker.h"
#include "switches_env.h"
#include "player/progress.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr uint16_t FLAG_OUT = 120;   // what the actions write
constexpr uint16_t FLAG_COND = 121;  // the conditions read it

using TimersTest = SwitchesTest;

PlacementFlagOp set(uint16_t flag, uint8_t value)
{
    return {flag, FLAG_OP_SET, value};
}

PlacementFlagOp add_one(uint16_t flag)
{
    return {flag, FLAG_OP_ADD, 1};
}

PlacementFlagOp when(uint16_t flag, uint8_t value)
{
    return {flag, FLAG_OP_EQ, value};
}

// Ends what the bench placed on the screen list. The looped tests call it after each case so that
// a leftover object cannot write the flags of the next one; others call it to see what an object's
// end does.
void kill_screen_objects()
{
    slot_kill_screen_list(screen_list_index);
}

TEST_F(TimersTest, AFlagTimerAppliesItsActionsInTurnEveryPeriodPlusOneFrames)
{
    // The wait is seconds * 60 + frames + 1: periods of 1, 3 and 61 frames.
    const struct {
        int32_t seconds, frames;
    } cases[] = {{0, 0}, {0, 2}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s " << c.frames << " frames");
        game_flags[FLAG_OUT] = 0;
        Task* t = bench.place(
            {.type = 13, .params = {c.seconds, c.frames}, .actions = {set(FLAG_OUT, 1), set(FLAG_OUT, 2), set(FLAG_OUT, 3)}});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pause_mask, 3u);
        const int period = c.seconds * 60 + c.frames + 1;
        // Four periods cover the three actions and the wrap back to the first. With {0, 2} the
        // flag turns 1 at frame 3, 2 at frame 6, 3 at frame 9 and 1 again at frame 12.
        for (int f = 1; f <= 4 * period; f++) {
            bench.step();
            const int fired = f / period;
            ASSERT_EQ(game_flags[FLAG_OUT], fired == 0 ? 0 : (fired - 1) % 3 + 1) << "frame " << f;
        }
        kill_screen_objects();
    }
}

TEST_F(TimersTest, AFlagTimerCyclesThroughItsFirstSixteenActionsOnly)
{
    std::vector<PlacementFlagOp> actions;
    // Each action adds to a flag of its own, so a flag's value tells how often its action ran.
    for (uint16_t i = 0; i < 20; i++)
        actions.push_back(add_one(uint16_t(FLAG_OUT + i)));
    Task* t = bench.place({.type = 13, .params = {0, 0}, .actions = actions});
    ASSERT_NE(t, nullptr);
    // work[3] holds the number of actions kept, here cut from 20 to 16.
    EXPECT_EQ(t->work[3], 16);
    // With a period of one frame, 33 frames are two rounds of 16 and one action more: the first
    // has run three times, the next fifteen twice, the last four not at all.
    bench.step(2 * 16 + 1);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(game_flags[FLAG_OUT + i], i == 0 ? 3 : i < 16 ? 2 : 0) << "action " << i;
}

TEST_F(TimersTest, AFlagTimerWithoutActionsDoesNothingAndStays)
{
    // A value other than 0, so that a stray write of 0 would show as well.
    game_flags[FLAG_OUT] = 9;
    Task* t = bench.place({.type = 13, .params = {0, 0}});
    ASSERT_NE(t, nullptr);
    const TaskRef held(t);
    bench.step(200);
    EXPECT_TRUE(held.alive());
    EXPECT_EQ(t->work[0], 0) << "it does not even count";
    EXPECT_EQ(game_flags[FLAG_OUT], 9);
}

TEST_F(TimersTest, ATimedTriggerFiresAfterItsConditionsHeldForTheDurationAndAgainOnlyAfterTheyFail)
{
    // With duration 3 the third held frame fires, and the fourth does not fire again. The failure
    // at frame 5 re-arms it; frames 6 and 7 are too short a run, and frame 8 drops their count, so
    // the second fire waits for frame 11. Duration 0 fires on the first held frame of each run,
    // frames 1 and 5.
    const struct {
        int32_t frames;
        const char* conditions;  // the condition flag per frame
        const char* fired;       // the fires counted after each frame
    } cases[] = {
        {3, "111101101111", "001111111122"},
        {0, "1100110", "1111222"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.frames);
        game_flags[FLAG_COND] = 1;
        game_flags[FLAG_OUT] = 0;
        Task* t = bench.place({.type = 11, .params = {0, c.frames}, .conds = {when(FLAG_COND, 1)},
                               .actions = {add_one(FLAG_OUT)}});
        ASSERT_NE(t, nullptr);
        for (int f = 0; c.conditions[f]; f++) {
            // Written before the step, so that this frame's update already reads it.
            game_flags[FLAG_COND] = uint8_t(c.conditions[f] - '0');
            bench.step();
            EXPECT_EQ(game_flags[FLAG_OUT], c.fired[f] - '0') << "frame " << f + 1;
        }
        kill_screen_objects();
    }
}

TEST_F(TimersTest, TheConditionBitIsSetAtCreationAndThenFollowsTheConditions)
{
    game_flags[FLAG_COND] = 1;
    Task* t = bench.place({.type = 203, .conds = {when(FLAG_COND, 1)}});
    ASSERT_NE(t, nullptr);
    // Checked before any step: creation alone has set the bit.
    EXPECT_TRUE(flag_words[4] & GIM_FW4_CONDITION_BIT);
    game_flags[FLAG_COND] = 0;
    bench.step();
    EXPECT_FALSE(flag_words[4] & GIM_FW4_CONDITION_BIT) << "failing at the first update";
    // Raised by hand while the condition still fails. An update that acted just on a change of the
    // condition would leave it up.
    flag_words[4] |= GIM_FW4_CONDITION_BIT;
    bench.step();
    EXPECT_FALSE(flag_words[4] & GIM_FW4_CONDITION_BIT) << "released: cleared again every frame";
    game_flags[FLAG_COND] = 1;
    bench.step();
    EXPECT_TRUE(flag_words[4] & GIM_FW4_CONDITION_BIT);
    flag_words[4] &= ~uint32_t(GIM_FW4_CONDITION_BIT);
    bench.step();
    EXPECT_TRUE(flag_words[4] & GIM_FW4_CONDITION_BIT) << "holding: set again every frame";
    // The condition still holds here, so the clearing comes from the object's end and not from an
    // update.
    kill_screen_objects();
    EXPECT_FALSE(flag_words[4] & GIM_FW4_CONDITION_BIT) << "its end clears it";
}

TEST_F(TimersTest, AFlagSwitchHoldsItsBitWhileItsConditionsHoldOrClearsItOnceAndGoes)
{
    game_flags[FLAG_COND] = 1;
    // The first parameter picks the behaviour: 0 follows the conditions, 1 clears the bit at
    // creation and leaves after one update.
    Task* holder = bench.place({.type = 183, .params = {0}, .conds = {when(FLAG_COND, 1)}});
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->pause_mask, 2u);
    EXPECT_TRUE(flag_words[1] & GIM_FW1_FLAG_SWITCH);
    game_flags[FLAG_COND] = 0;
    bench.step();
    EXPECT_FALSE(flag_words[1] & GIM_FW1_FLAG_SWITCH);
    game_flags[FLAG_COND] = 1;
    bench.step();
    EXPECT_TRUE(flag_words[1] & GIM_FW1_FLAG_SWITCH);
    kill_screen_objects();
    EXPECT_TRUE(flag_words[1] & GIM_FW1_FLAG_SWITCH) << "its end leaves the bit";

    // The bit the holder left behind is what this one has to clear, so the two halves of the test
    // must stay in this order.
    Task* clearer = bench.place({.type = 183, .params = {1}, .actions = {set(FLAG_OUT, 1)}});
    ASSERT_NE(clearer, nullptr);
    EXPECT_FALSE(flag_words[1] & GIM_FW1_FLAG_SWITCH) << "cleared at creation";
    const TaskRef held(clearer);
    bench.step();
    EXPECT_FALSE(held.alive()) << "gone after one update";
    EXPECT_EQ(game_flags[FLAG_OUT], 0) << "with life left: no actions";
    EXPECT_EQ(bench.placement(1)->spawnable, 1) << "and the placement stays";
}

TEST_F(TimersTest, AStateWaitGoesOnceItsModeBitIsSetSpendingItsPlacement)
{
    Task* t = bench.place({.type = 194, .params = {3}, .actions = {set(FLAG_OUT, 7)}});
    ASSERT_NE(t, nullptr);
    const TaskRef held(t);
    // Bit 2 is not the one named by the parameter, 3, so the wait must sit through it.
    world_set_mode_bit(2, true);
    bench.step(5);
    EXPECT_TRUE(held.alive()) << "another bit";
    world_set_mode_bit(3, true);
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(game_flags[FLAG_OUT], 7);
    // Unlike the clearing flag switch, which leaves without applying its actions, this one applies
    // them and makes its placement unspawnable.
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
}

TEST_F(TimersTest, TheScreenStateHolderHoldsItsModeBitWhileThePlayerStaysOnTheScreen)
{
    Task* first = bench.spawn(16, gim_screen_state_create, {.ints = {4}});
    EXPECT_TRUE(world_test_mode_bit(4));
    // Created while the first already holds bit 4. It must leave without clearing the bit, or the
    // first would lose it while still alive.
    Task* second = bench.spawn(16, gim_screen_state_create, {.ints = {4}});
    const TaskRef a(first), b(second);
    bench.step();
    EXPECT_TRUE(a.alive());
    EXPECT_FALSE(b.alive()) << "the bit was set already: the second goes at once";
    EXPECT_TRUE(world_test_mode_bit(4)) << "leaving the bit to the first";
    bench.step(10);
    EXPECT_TRUE(a.alive());
    // Leaving the screen ends the holder, and its bit goes with it.
    cur_screen = 1;
    bench.step();
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(world_test_mode_bit(4));
}

// ---- the music switch ----

// Records flag word 4's pulse bit in the queue-for-draw pass and in an after-hit
// on a list before the switch's (59).
struct PulseProbe {
    // Static, because the lambdas below capture nothing and have no other place to put what they
    // saw.
    static inline bool in_queue_draw = false, in_after_hit = false;
    static void create(Task* t)
    {
        t->update_fn = [](Task*) { return true; };
        t->queue_draw_fn = [](Task*) { in_queue_draw = flag_words[4] & GIM_FW4_MUSIC_SWITCHED; };
        t->after_hit_fn = [](Task*) {
            in_after_hit = flag_words[4] & GIM_FW4_MUSIC_SWITCHED;
            return true;
        };
    }
};

TEST_F(TimersTest, TheMusicSwitchRaisesItsPulseUntilItsOwnAfterHitOfTheSameFrame)
{
    bench.create(16, PulseProbe::create);
    // Track 5 is playing in each case. Another track asks for play, -1 asks for a stop naming the
    // current track, and 5 itself asks for nothing, though the pulse must still rise.
    const struct {
        int32_t track;
        std::vector<int> requests;  // track and mode
    } cases[] = {{7, {7, BGM_MODE_PLAY_KEEP}}, {-1, {5, BGM_MODE_STOP}}, {5, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << c.track);
        bench.sounds.clear();
        bgm_current_track = 5;
        game_flags[FLAG_COND] = 1;
        Task* t = bench.place({.type = 193, .params = {c.track, 40}, .conds = {when(FLAG_COND, 1)}});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->list, 59);
        bench.step();
        EXPECT_TRUE(PulseProbe::in_queue_draw);
        EXPECT_TRUE(PulseProbe::in_after_hit);
        EXPECT_FALSE(flag_words[4] & GIM_FW4_MUSIC_SWITCHED) << "down after its after-hit";
        std::vector<int> seen;
        for (const BenchSound& s : bench.sounds) {
            seen.push_back(s.id);
            seen.push_back(s.mode);
            EXPECT_EQ(s.fade, 40);
        }
        EXPECT_EQ(seen, c.requests);
        // The conditions still hold, so a second pulse here would mean that the switch had not
        // latched.
        bench.step();
        EXPECT_FALSE(PulseProbe::in_queue_draw) << "once";
        kill_screen_objects();
    }
}

TEST_F(TimersTest, TheMusicSwitchSwitchesAgainTheFrameAfterItsConditionsFailedAndHeldAgain)
{
    // Differs from the switch's track 3, since a switch to the track already playing makes no
    // request to count.
    bgm_current_track = 1;
    game_flags[FLAG_COND] = 1;
    ASSERT_NE(bench.place({.type = 193, .params = {3, 0}, .conds = {when(FLAG_COND, 1)}}), nullptr);
    // The condition fails at frame 4. Its return at frame 5 merely re-arms the switch, and the
    // second request comes at frame 6; the timed trigger with duration 0 would fire at frame 5
    // already.
    const char* conditions = "1110111";
    const char* requests = "1111122";  // music requests seen after each frame
    for (int f = 0; conditions[f]; f++) {
        game_flags[FLAG_COND] = uint8_t(conditions[f] - '0');
        bgm_current_track = 1;  // no music plays on the bench: the track stays
        bench.step();
        EXPECT_EQ(int(bench.music_tracks().size()), requests[f] - '0') << "frame " << f + 1;
    }
}

// ---- the map marker ----

TEST_F(TimersTest, TheLastMarkerWinsAndOnlyItsOwnerTakesItDown)
{
    // The ten parameters all differ, so a marker value taken from the wrong place or the wrong
    // object shows.
    Task* a = bench.place({.type = 195, .params = {1, 2, 3, 4, 5}, .actions = {set(FLAG_OUT, 1)}});
    Task* b = bench.place({.type = 195, .params = {6, 7, 8, 9, 10}});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(map_marker_active, 1);
    EXPECT_EQ(map_marker_owner, b->serial);
    EXPECT_EQ(map_marker_x, 6.0f);
    EXPECT_EQ(map_marker_value_b, 10);
    // The owner is b's serial by now, so a's end must find that the marker is not its own and
    // leave it up.
    a->destroy_fn(a);
    task_kill(a);
    EXPECT_EQ(map_marker_active, 1) << "the first's end leaves the second's marker";

    // The map page has shown it: the placed marker hands over to its copy.
    flag_words[2] |= MAP_MARKER_FW2_SHOWN;
    const TaskRef placed(b);
    // In this one update the placed marker makes its copy, the copy becomes the owner, and the
    // placed one goes. Its end must not take the marker down, as it no longer owns it.
    bench.step();
    EXPECT_FALSE(placed.alive());
    EXPECT_EQ(flag_words[2] & MAP_MARKER_FW2_SHOWN, 0u);
    EXPECT_EQ(bench.placement(1)->spawnable, 0) << "spent";
    const std::vector<Task*> copies = live(gim_map_marker_copy_create);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(map_marker_owner, copies[0]->serial);
    EXPECT_EQ(map_marker_active, 1);
    // The third parameter of b: the copy carries on the same marker.
    EXPECT_EQ(map_marker_kind, 8);
    bench.step(5);
    EXPECT_EQ(live(gim_map_marker_copy_create).size(), 1u) << "the copy stays";
    // The copy owns the marker now, so its end does take it down.
    kill_screen_objects();
    EXPECT_EQ(map_marker_active, 0);
}

TEST_F(TimersTest, WithTheScreenListFullTheMarkerGoesWithoutACopyAndTakesItsMarkerDown)
{
    Task* t = bench.place({.type = 195, .params = {1, 2, 3, 4, 5}});
    ASSERT_NE(t, nullptr);
    // Spawns idle tasks until the list has no room, which shows as an inert task being returned.
    // The marker has to be placed before this, while there is still a slot for it.
    while (!task_is_inert(bench.spawn(16, [](Task* inert) { inert->update_fn = [](Task*) { return true; }; }))) {
    }
    flag_words[2] |= MAP_MARKER_FW2_SHOWN;
    bench.step();
    // Without a copy nobody takes over the ownership, so the placed marker is still the owner when
    // it goes and clears the marker itself.
    EXPECT_TRUE(live(gim_map_marker_copy_create).empty());
    EXPECT_EQ(map_marker_active, 0);
}

}  // namespace
