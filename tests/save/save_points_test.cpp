// The save statue and the save point on the object bench: the statue's glow and
// save image with item 40 or 83, the statue as a talk point, and the save point
// opening the slot screen on down.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/system.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/userfiles.h"
#include "events/talk.h"
#include "events/talk_point.h"
#include "input/bindings.h"
#include "player/player.h"
#include "save/save_points.h"
#include "save/save_screen.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "world/flags.h"

namespace {

// A statue or a save point is placed on the object bench at a fixed spot, the player is put on or
// beside it, and frames are stepped one at a time. Results are read from the object's state and
// work values, the sounds and draws of the bench, and the number of tasks made by a given creator.
// Tests that try several cases stop and start the bench for each, after which the scripted input
// and the player have to be set up again.
constexpr float POINT_X = 200.0f, POINT_Y = 320.0f;

struct SavePointTest : ObjectBenchTest {
    Task* player = nullptr;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        input_script_start();
        system_flag_set(SYSF_SAVE_ENABLED);
        extra_pack_active = 0;
        save_image_ready = 0;
        // The player starts 60 to the left of the spot, so an object placed there is not touched
        // until a test moves the player.
        player = bench.player(POINT_X - 60.0f, POINT_Y);
        player->state = PLAYER_GROUND;
    }
    void TearDown() override
    {
        // The last test leaves this global at 1, so it is cleared for whatever runs next.
        extra_pack_active = 0;
        ObjectBenchTest::TearDown();
    }
    Task* statue() { return bench.place({.type = 159, .params = {7}, .x = POINT_X, .y = POINT_Y}); }
    Task* save_point(int32_t sound = 30)
    {
        return bench.place({.type = 182, .params = {sound}, .x = POINT_X, .y = POINT_Y});
    }
    // Gives one frame with the action held and one with nothing held, so that two calls in a row
    // count as two separate presses. The holds take 0 frames themselves and leave the stepping to
    // the bench.
    void press(int action)
    {
        input_script_hold({action}, 0);
        bench.step();
        input_script_hold({}, 0);
        bench.step();
    }
    static bool saved_here() { return ObjectBench::count_made_by(save_screen_create) == 1; }
};

TEST_F(SavePointTest, StepingOntoTheStatueWithASaveItemGlowsOnceAndBuildsTheSaveImage)
{
    // The third case, 0, owns no item and must stay dark. The bench is restarted in every round so
    // that the item of the round before is gone.
    for (int item : {int(SAVE_POINT_ITEM), int(SAVE_POINT_ITEM_B), 0}) {
        SCOPED_TRACE(item);
        bench.stop();
        ASSERT_TRUE(bench.start());
        input_script_start();
        save_image_ready = 0;
        player = bench.player(POINT_X - 60.0f, POINT_Y);
        if (item)
            bench.own(item);
        Task* t = statue();
        bench.step(3);
        EXPECT_EQ(t->state, SAVE_STATUE_WAITING) << "the player has not arrived";
        // Moves the player to the statue's own x, 8 above its y. The next single frame must
        // already bring the glow, the sound, the image and the one draw.
        bench.player_move(POINT_X, POINT_Y - 8.0f);
        bench.step();
        EXPECT_EQ(t->state, item ? SAVE_STATUE_GLOWING : SAVE_STATUE_WAITING);
        EXPECT_EQ(save_image_ready, item ? 1 : 0);
        EXPECT_EQ(bench.sound_ids(), item ? std::vector<int>{SAVE_STATUE_SOUND} : std::vector<int>{});
        EXPECT_EQ(bench.draws().size(), item ? 1u : 0u);
        if (!item)
            continue;
        // The ring fades from the next frame; the light holds 60 frames, then fades by 20.
        EXPECT_EQ(t->work[2], 255);
        bench.step();
        EXPECT_EQ(t->work[2], 250);
        // Together with the step before, this makes 60 frames after the glow began, and the light
        // is still at its full 255.
        bench.step(59);
        EXPECT_EQ(t->work[3], 255);
        bench.step(12);
        EXPECT_EQ(t->state, SAVE_STATUE_DONE);
        // The player has not moved away, so these 30 frames show that standing on a finished
        // statue does not start it again.
        bench.step(30);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{SAVE_STATUE_SOUND}) << "once";
        EXPECT_TRUE(bench.draws().empty());
    }
}

TEST_F(SavePointTest, TheStatueIsATalkPointForAStandingPlayer)
{
    Task* t = statue();
    bench.player_move(POINT_X, POINT_Y - 8.0f);
    bench.equipment[EQUIP_SLOT_USE_ITEM] = TALK_POINT_ITEM;
    bench.step();
    // The same press is tried in the air first and must make no talk. With item and place
    // unchanged, only the player's state can explain that the second one does.
    player->state = PLAYER_AIR;
    press(ACTION_ITEM);
    EXPECT_EQ(ObjectBench::count_made_by(talk_create), 0);
    player->state = PLAYER_GROUND;
    press(ACTION_ITEM);
    EXPECT_EQ(ObjectBench::count_made_by(talk_create), 1);
    EXPECT_EQ(t->state, SAVE_STATUE_WAITING) << "no glow without a save item";
}

TEST_F(SavePointTest, DownOnTheSavePointOpensTheSlotScreen)
{
    const struct {
        const char* name;
        float player_x;
        int32_t player_state;
        int32_t sound;
        bool opens;
    } cases[] = {
        {"standing on it", POINT_X, PLAYER_GROUND, 30, true},
        {"without a sound", POINT_X, PLAYER_GROUND, -1, true},
        {"in the air", POINT_X, PLAYER_AIR, 30, false},
        {"beside it", POINT_X + 20.0f, PLAYER_GROUND, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.stop();
        ASSERT_TRUE(bench.start());
        input_script_start();
        // Set again because the bench was restarted since SetUp set it.
        system_flag_set(SYSF_SAVE_ENABLED);
        player = bench.player(c.player_x, POINT_Y - 8.0f);
        player->state = c.player_state;
        save_point(c.sound);
        // Runs a frame without the key, so that the key going down in the next one is a new press
        // for a save point that is already in place.
        bench.step();
        input_script_hold({ACTION_MENU_DOWN}, 0);  // the down arrow
        bench.step();
        EXPECT_EQ(saved_here(), c.opens);
        EXPECT_EQ((flag_words[4] & SAVE_SCREEN_FW4_OPEN) != 0, c.opens);
        const std::vector<int> sounds = bench.sound_ids();
        // Counts only sound 30, so other sounds played in the same frame do not matter. The case
        // with -1 opens the screen but must give 0 here.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 30), c.opens && c.sound >= 0 ? 1 : 0);
    }
}

TEST_F(SavePointTest, TheSavePointWaitsForItsConditionsAndLeavesAnExtraPack)
{
    Task* t = bench.place({.type = 182, .params = {30}, .conds = {{620, FLAG_OP_EQ, 1}}, .x = POINT_X, .y = POINT_Y});
    // While the flag is unset, placing returns no task; it has to be fetched with placed(0) after
    // the frame in which the condition comes true.
    ASSERT_EQ(t, nullptr) << "spawned once its conditions hold";
    game_flags[620] = 1;
    bench.step();
    t = bench.placed(0);
    ASSERT_NE(t, nullptr);
    game_flags[620] = 0;
    bench.step();
    // The condition keeps being tested after the spawn: clearing the flag moves the save point to
    // its failed state, and setting it again brings it back to waiting.
    EXPECT_EQ(t->state, SAVE_POINT_FAILED);
    game_flags[620] = 1;
    bench.step();
    EXPECT_EQ(t->state, SAVE_POINT_WAITING);
    // A reference is taken while the task still lives, because the plain pointer could not tell
    // afterwards whether the task has ended.
    const TaskRef held(t);
    extra_pack_active = 1;
    bench.step();
    EXPECT_FALSE(held.alive());
}

}  // namespace
