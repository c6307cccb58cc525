// The talk point on the object bench: the item key with item 20 selected inside
// its rectangle opens the conversation, and a kind-0 conversation has the point
// apply its actions once play runs again.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/talk.h"
#include "events/talk_point.h"
#include "input/bindings.h"
#include "player/player.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "world/flags.h"

namespace {

constexpr uint16_t FLAG_TALKED = 610;
constexpr float POINT_X = 200.0f, POINT_Y = 320.0f;

struct TalkPointTest : ObjectBenchTest {
    Task* player = nullptr;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        input_script_start();
        // The player's centre at (220, 344): inside a 40 x 48 rectangle from the point.
        player = bench.player(POINT_X, POINT_Y);
        player->state = PLAYER_GROUND;
        bench.equipment[EQUIP_SLOT_USE_ITEM] = TALK_POINT_ITEM;
    }
    Task* talk_point(int32_t any_state, int32_t width = 40, int32_t height = 48)
    {
        // params[0] is the script entry, params[3] to params[8] hold 3 to 8 and reach the
        // conversation's floats[0] to floats[5], and the last three are the any-state switch, the
        // width and the height.
        return bench.place({.type = 158,
                            .params = {7, 1, 2, 3, 4, 5, 6, 7, 8, any_state, width, height},
                            .actions = {{FLAG_TALKED, FLAG_OP_ADD, 1}},
                            .x = POINT_X,
                            .y = POINT_Y});
    }
    // One frame with the item key pressed, and one with it up again.
    void press_item()
    {
        input_script_hold({ACTION_ITEM}, 0);
        bench.step();
        // The frame with the key up makes the next press_item() a new press instead of one long
        // hold.
        input_script_hold({}, 0);
        bench.step();
    }
    static int talks() { return ObjectBench::count_made_by(talk_create); }
};

TEST_F(TalkPointTest, TheItemKeyWithItem20InsideOpensTheConversationWithThePointsValues)
{
    talk_point(0);
    bench.step();
    press_item();
    ASSERT_EQ(talks(), 1);
    const Task* talk = ObjectBench::only(talk_create);
    EXPECT_EQ(talk->ints[0], 7) << "the script entry";
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(talk->floats[i], float(3 + i)) << i;
    EXPECT_EQ(talk_result, 1) << "a kind-0 conversation";
}

TEST_F(TalkPointTest, NothingTalksWithoutEveryCondition)
{
    // Each row that expects no talk breaks one condition. The centre lies 20 right of the player's
    // x and the rectangle spans 200 to 240, so x 220 puts the centre at 240, on the edge and
    // outside, while x 219 gives 239, inside.
    const struct {
        const char* name;
        uint8_t item;
        int32_t player_state;
        int32_t any_state;
        float player_x;
        bool talks;
    } cases[] = {
        {"another use-item", 19, PLAYER_GROUND, 0, POINT_X, false},
        {"in the air", TALK_POINT_ITEM, PLAYER_AIR, 0, POINT_X, false},
        {"in the air, any state allowed", TALK_POINT_ITEM, PLAYER_AIR, 1, POINT_X, true},
        {"centre on the right edge", TALK_POINT_ITEM, PLAYER_GROUND, 0, POINT_X + 20.0f, false},
        {"centre just inside", TALK_POINT_ITEM, PLAYER_GROUND, 0, POINT_X + 19.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The restart drops what the row before left, above all a conversation it opened, which
        // talks() would count again. Player, item and point are therefore set up anew.
        bench.stop();
        ASSERT_TRUE(bench.start());
        input_script_start();
        player = bench.player(c.player_x, POINT_Y);
        player->state = c.player_state;
        bench.equipment[EQUIP_SLOT_USE_ITEM] = c.item;
        talk_point(c.any_state);
        bench.step();
        press_item();
        EXPECT_EQ(talks(), c.talks ? 1 : 0);
    }
}

TEST_F(TalkPointTest, TheActionsComeTheUpdateAfterPlayResumesAndARefusedTalkWaitsForTheNextPress)
{
    Task* point = talk_point(0);
    bench.step();
    flag_words[0] |= FW0_TALK_REFUSED;
    press_item();
    EXPECT_EQ(talks(), 0);
    flag_words[0] &= ~FW0_TALK_REFUSED;
    // The refused press is not kept: with the flag cleared it still takes a second press, and that
    // opens exactly one talk.
    press_item();
    ASSERT_EQ(talks(), 1);
    bench.step(3);
    EXPECT_EQ(game_flags[FLAG_TALKED], 0) << "play stands still while the conversation is open";
    // The conversation closes: play runs again.
    ObjectBench::only(talk_create)->state = TALK_CLOSED;
    // Waits at most five frames and stops at the first with the flag set, so the exact frame is
    // not pinned down.
    for (int i = 0; i < 5 && game_flags[FLAG_TALKED] == 0; i++)
        bench.step();
    EXPECT_EQ(game_flags[FLAG_TALKED], 1);
    // FLAG_OP_ADD with 1 adds on every application, so a second one within these three frames
    // would show as 2.
    bench.step(3);
    EXPECT_EQ(game_flags[FLAG_TALKED], 1) << "once per conversation";
    EXPECT_EQ(point->work[1], 0);
}

}  // namespace
