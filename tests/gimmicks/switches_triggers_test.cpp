// The player area triggers: the area trigger's rectangle within its screen, its
// counting modes, its period and its four actions; the stay trigger's line and
// latch; the healing zone's chime; the code zone with the code-sequence listener;
// and the crossing zone counting weapons and the body in the queue-for-draw pass.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/text_env.h"
#include "gimmicks/area_triggers.h"
#include "player/player.h"
#include "switches_env.h"
#include "player/progress.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr uint16_t FLAG_OUT = 130;   // actions write from here on
constexpr uint16_t FLAG_COND = 121;  // the conditions read it

PlacementFlagOp add_one(uint16_t flag)
{
    return {flag, FLAG_OP_ADD, 1};
}

PlacementFlagOp when(uint16_t flag, uint8_t value)
{
    return {flag, FLAG_OP_EQ, value};
}

struct TriggersTest : SwitchesTest {
    Task* player = nullptr;
    void SetUp() override
    {
        SwitchesTest::SetUp();
        player = bench.player(0, 0);
    }
};

// ---- type 20 ----

TEST_F(TriggersTest, TheAreaTriggerSeesThePlayersInnerBoxInsideItsRectangleWithinItsScreen)
{
    // A 2 x 2 cell trigger at (100, 100) within its screen: the player's box x + 10
    // .. x + 30, y + 6 .. y + 38 must lie in (100, 140] x (100, 140].
    const struct {
        float scroll;  // the view, and the trigger, one screen on in both directions
        float x, y;    // the player's screen position
        bool inside;
    } cases[] = {
        {0, 90.5f, 94.5f, true},  {0, 90, 95, false},   {0, 110, 102, true},    {0, 110.5f, 102, false},
        {0, 100, 94, false},      {0, 100, 102.5f, false}, {640, 95, 98, true}, {640, 89, 98, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scroll " << c.scroll << " player " << c.x << ", " << c.y);
        bench.scroll_to(c.scroll, c.scroll * 0.75f);
        const float sx = c.scroll, sy = c.scroll * 0.75f;
        game_flags[FLAG_OUT] = 0;
        Task* t = bench.place({.type = 20, .params = {0, 0, 0, 0, 2, 2}, .actions = {add_one(FLAG_OUT)},
                               .x = sx + 100, .y = sy + 100});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->list, 59);
        bench.player_move(sx + c.x, sy + c.y);
        bench.step();
        EXPECT_EQ(game_flags[FLAG_OUT], c.inside ? 1 : 0);
        slot_kill_screen_list(screen_list_index);
    }
}

TEST_F(TriggersTest, TheAreaTriggersCountingModes)
{
    const struct {
        int32_t mode;
        int32_t player_state;
        bool count_bit;  // flag word 0 bit 0x400000
        int32_t count;   // after three frames inside, from 2
    } cases[] = {
        {0, 3, false, 5}, {1, 1, false, 5}, {1, 3, false, 2},  {4, 7, false, 2},
        {5, 1, true, 5},  {5, 1, false, 0}, {-1, 3, true, 5}, {-1, 1, false, 0},
    };
    bench.player_move(100, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " state " << c.player_state << " bit "
                                        << c.count_bit);
        flag_words[0] = c.count_bit ? uint32_t(GIM_FW0_AREA_COUNT) : 0u;
        Task* t = bench.place({.type = 20, .params = {0, 100, 0, c.mode, 4, 4}, .x = 90, .y = 90});
        ASSERT_NE(t, nullptr);
        player->state = c.player_state;
        t->work[0] = 2;
        bench.step(3);
        EXPECT_EQ(t->work[0], c.count);
        slot_kill_screen_list(screen_list_index);
    }
}

TEST_F(TriggersTest, TheAreaTriggerAppliesItsFirstFourActionsEveryPeriodPlusOneCountedFrames)
{
    bench.player_move(100, 100);
    std::vector<PlacementFlagOp> actions;
    for (uint16_t i = 0; i < 5; i++)
        actions.push_back(add_one(uint16_t(FLAG_OUT + i)));
    Task* t = bench.place({.type = 20, .params = {0, 2, 0, 0, 4, 4}, .actions = actions, .x = 90, .y = 90});
    ASSERT_NE(t, nullptr);
    const char* fires = "001001001";
    int fired = 0;
    for (int f = 0; fires[f]; f++) {
        bench.step();
        fired += fires[f] - '0';
        for (int i = 0; i < 5; i++)
            ASSERT_EQ(game_flags[FLAG_OUT + i], i < 4 ? fired : 0) << "frame " << f + 1 << " action " << i + 1;
    }
}

TEST_F(TriggersTest, TheAreaTriggersCountOutsideTheHeldFieldAndTheMenu)
{
    game_flags[FLAG_COND] = 1;
    Task* keep = bench.place({.type = 20, .params = {0, 100, 1, 0, 4, 4}, .conds = {when(FLAG_COND, 1)}, .x = 90,
                              .y = 90});
    Task* reset = bench.place({.type = 20, .params = {0, 100, 0, 0, 4, 4}, .x = 90, .y = 90});
    Task* late = bench.place({.type = 20, .params = {0, 100, 0, 5, 4, 4}, .x = 90, .y = 90});
    ASSERT_TRUE(keep && reset && late);
    bench.player_move(100, 100);
    bench.step(2);
    EXPECT_EQ(keep->work[0], 2);
    EXPECT_EQ(reset->work[0], 2);
    bench.player_move(300, 300);
    bench.step();
    EXPECT_EQ(keep->work[0], 2) << "p2 keeps the count outside";
    EXPECT_EQ(reset->work[0], 0);

    bench.player_move(100, 100);
    flag_words[0] = uint32_t(FW0_SCROLL_HELD) | GIM_FW0_AREA_COUNT;
    bench.step();
    EXPECT_EQ(keep->work[0], 2) << "a held field holds every trigger";
    EXPECT_EQ(late->work[0], 0);
    flag_words[0] = uint32_t(GIM_FW0_MENU_OPEN) | GIM_FW0_AREA_COUNT;
    bench.step();
    EXPECT_EQ(keep->work[0], 2) << "the menu holds modes below 5";
    EXPECT_EQ(late->work[0], 1) << "but not mode 5";
    flag_words[0] = 0;
    game_flags[FLAG_COND] = 0;
    bench.step();
    EXPECT_EQ(keep->work[0], 0) << "failing conditions reset the count";
}

// ---- type 148 ----

TEST_F(TriggersTest, TheStayTriggerCountsThePlayerStandingOnItsLine)
{
    // A line at y 300 from x 200, 2 cells wide: x in (190, 210], feet y + 47 in (298, 300).
    const struct {
        int32_t stay;
        const char* on_line;  // the player on the line (1) or off it, per frame
        const char* fired;    // fires counted after each frame (period 2: more than 2 counted frames)
    } cases[] = {
        {0, "1110111", "0011112"},
        {0, "1101110", "0000011"},
        {1, "1101000", "0001111"},
        {2, "1000000", "0011111"},
        {-1, "1000", "0011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stay " << c.stay << " " << c.on_line);
        game_flags[FLAG_OUT] = 0;
        Task* t = bench.place({.type = 148, .params = {0, 2, c.stay, 2}, .actions = {add_one(FLAG_OUT)}, .x = 200,
                               .y = 300});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pause_mask, 2u);
        for (int f = 0; c.on_line[f]; f++) {
            bench.player_move(c.on_line[f] == '1' ? 200.0f : 400.0f, 252);
            bench.step();
            EXPECT_EQ(game_flags[FLAG_OUT], c.fired[f] - '0') << "frame " << f + 1;
        }
        slot_kill_screen_list(screen_list_index);
    }
    // The line's edges.
    const struct {
        float x, y;
        bool on;
    } spots[] = {{190.5f, 252, true}, {190, 252, false}, {210, 252, true}, {210.5f, 252, false},
                 {200, 251, false},   {200, 251.5f, true}, {200, 253, false}};
    for (const auto& s : spots) {
        Task* t = bench.place({.type = 148, .params = {0, 100, 0, 2}, .x = 200, .y = 300});
        bench.player_move(s.x, s.y);
        bench.step();
        EXPECT_EQ(t->work[0], s.on ? 1 : 0) << s.x << ", " << s.y;
        slot_kill_screen_list(screen_list_index);
    }
}

// ---- type 173 ----

TEST_F(TriggersTest, TheHealingZoneChimesOnlyBelowFullLifeButAlwaysAddsLife)
{
    player_max_life = 2;  // full life 64
    player->life = 60;
    // 4 x 3 cells at (100, 100); interval 1: life every second frame inside.
    Task* t = bench.place({.type = 173, .params = {4, 3, 1, 3}, .x = 100, .y = 100});
    ASSERT_NE(t, nullptr);
    bench.player_move(100, 100);  // lower body y + 30 .. y + 48 inside (100, 160]
    bench.step(2);
    EXPECT_EQ(player->life, 63);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{GIM_HEAL_SOUND});
    bench.step(2);
    EXPECT_EQ(player->life, 64) << "capped";
    bench.step(2);
    EXPECT_EQ(player->life, 64);
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{GIM_HEAL_SOUND, GIM_HEAL_SOUND})) << "no chime at full life";

    player->life = 10;
    bench.step();
    bench.player_move(100, 71);  // feet at 119, lower body top at 101: inside
    bench.step();
    EXPECT_EQ(player->life, 13);
    bench.player_move(100, 70);  // y + 30 = 100: not below the top
    bench.step(3);
    EXPECT_EQ(player->life, 13);
    EXPECT_EQ(t->work[0], 0);
}

// ---- type 184 ----

struct CodeZoneTest : TriggersTest {
    std::vector<uint16_t> image;
    void SetUp() override
    {
        TriggersTest::SetUp();
        std::vector<TextCodes> texts(21);
        texts[20] = text_join_lines({text_number_list({5}), text_number_list({6}), TextCodes{}});
        TextTest::install(text_base_table, image, texts);
        // The zone: 2 x 2 cells at (100, 100); the player's centre inside.
        bench.player_move(100, 96);
    }
    static int32_t position() { return code_listener_task->work[CODE_LISTENER_WORK_POSITION]; }
};

TEST_F(CodeZoneTest, ACompleteSequenceAppliesTheZonesActionsInTheNextUpdate)
{
    game_flags[FLAG_COND] = 1;
    Task* t = bench.place({.type = 184, .params = {20, 2, 2}, .conds = {when(FLAG_COND, 1)},
                           .actions = {add_one(FLAG_OUT), add_one(FLAG_OUT + 1)}, .x = 100, .y = 100});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(code_listener_task, nullptr);
    bench.step();
    ASSERT_NE(code_listener_task, nullptr);
    EXPECT_EQ(code_listener_task->work[CODE_LISTENER_WORK_LENGTH], 2);
    flag_words[2] |= GIM_FW2_TALK_CODE;
    world_code_listener_feed(5);
    bench.step();
    EXPECT_EQ(t->state, 0);
    EXPECT_TRUE(flag_words[2] & GIM_FW2_TALK_CODE) << "held while the sequence is open";
    world_code_listener_feed(6);
    bench.step();
    EXPECT_EQ(t->state, 1);
    EXPECT_FALSE(flag_words[2] & GIM_FW2_TALK_CODE);
    EXPECT_EQ(game_flags[FLAG_OUT], 0);
    bench.step();
    EXPECT_EQ(game_flags[FLAG_OUT], 1);
    EXPECT_EQ(game_flags[FLAG_OUT + 1], 1);
    EXPECT_EQ(t->state, 0);

    // Outside, and with failing conditions, the talk bit is cleared.
    flag_words[2] |= GIM_FW2_TALK_CODE;
    bench.player_move(300, 300);
    bench.step();
    EXPECT_FALSE(flag_words[2] & GIM_FW2_TALK_CODE);
    flag_words[2] |= GIM_FW2_TALK_CODE;
    game_flags[FLAG_COND] = 0;
    bench.step();
    EXPECT_FALSE(flag_words[2] & GIM_FW2_TALK_CODE);
    EXPECT_EQ(t->state, 2);
    game_flags[FLAG_COND] = 1;
    bench.step();
    EXPECT_EQ(t->state, 0);
    flag_words[2] |= GIM_FW2_TALK_CODE;
    slot_kill_screen_list(screen_list_index);
    EXPECT_FALSE(flag_words[2] & GIM_FW2_TALK_CODE) << "its end clears it too";
}

TEST_F(CodeZoneTest, ASequenceNumberThatNamesNoTextStartsNoListenerAndNeverCompletes)
{
    Task* t = bench.place({.type = 184, .params = {99, 2, 2}, .actions = {add_one(FLAG_OUT)}, .x = 100, .y = 100});
    ASSERT_NE(t, nullptr);
    bench.step(5);
    EXPECT_EQ(code_listener_task, nullptr);
    EXPECT_FALSE(flag_words[2] & FW2_CODE_LISTENER);
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(game_flags[FLAG_OUT], 0);
}

TEST_F(CodeZoneTest, TheCentreMustLieStrictlyInsideTheZone)
{
    ASSERT_NE(bench.place({.type = 184, .params = {20, 2, 2}, .x = 100, .y = 100}), nullptr);
    bench.player_move(80, 96);  // centre x 100: on the edge
    bench.step();
    EXPECT_EQ(code_listener_task, nullptr);
    bench.player_move(80.5f, 115.5f);  // centre (100.5, 139.5)
    bench.step();
    EXPECT_NE(code_listener_task, nullptr);
}

// ---- type 178 ----

constexpr float NO_BOX = 1000.0f;

struct CrossingTest : TriggersTest {
    // A zone one cell wide at x 300 (centre 310), 4 cells high, counting two crossings.
    Task* place(int32_t body)
    {
        game_flags[FLAG_COND] = 1;
        return bench.place({.type = 178,
                            .params = {1, 4, 0, 2, body},
                            .conds = {when(FLAG_COND, 1)},
                            .actions = {add_one(FLAG_OUT), add_one(FLAG_OUT + 1), add_one(FLAG_OUT + 2)},
                            .x = 300,
                            .y = 200});
    }
    // One frame with the player at base x, its box of the category 30 wide at the
    // offset from it (none for NO_BOX).
    void at(float base_x, float box_x, int32_t category)
    {
        bench.player_boxes.clear();
        if (box_x != NO_BOX)
            bench.player_boxes.push_back({category, box_x, 10, 30, 30});
        bench.player_move(base_x, 210);
        bench.step();
    }
};

TEST_F(CrossingTest, AWeaponCountsOnlyWhenThePlayersCentrePassedTheZonesCentreMeanwhile)
{
    Task* t = place(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->update_fn, gim_overlap_trigger_update);
    EXPECT_EQ(t->queue_draw_fn, gim_overlap_trigger_test_weapons);
    constexpr int32_t SWORD = HITBOX_PLAYER_ATTACK;
    at(250, 40, SWORD);  // the sword 290..320 over the zone; the centre 270 before 310
    EXPECT_EQ(t->work[0], 1);
    EXPECT_EQ(t->work[1], 0);
    at(250, NO_BOX, SWORD);
    EXPECT_EQ(t->work[3], 0) << "in and out with the centre on the same side";
    EXPECT_EQ(t->work[0], 0);
    EXPECT_EQ(t->work[1], -1);
    at(250, 40, SWORD);
    at(300, NO_BOX, SWORD);  // centre 320: past
    EXPECT_EQ(t->work[3], 1);
    at(300, -10, SWORD);  // entering with the centre past the zone's
    EXPECT_EQ(t->work[1], 1);
    at(200, NO_BOX, SWORD);  // back before it: weapons count both ways
    // Complete in the queue-for-draw pass of this frame; the actions in the next update.
    EXPECT_EQ(t->state, GIM_CROSS_COMPLETE);
    EXPECT_EQ(t->queue_draw_fn, nullptr);
    EXPECT_EQ(game_flags[FLAG_OUT], 0);
    at(200, NO_BOX, SWORD);
    EXPECT_EQ(t->state, GIM_CROSS_DONE);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(game_flags[FLAG_OUT + i], 1) << "weapons apply every action";
}

TEST_F(CrossingTest, TheBodyCountsOneWayAppliesActionOneTheOtherWayAndActionsTwoOnwardAtTheEnd)
{
    Task* t = place(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->queue_draw_fn, gim_overlap_trigger_test_body);
    constexpr int32_t BODY = HITBOX_PLAYER_BODY;
    // The body box base + 5 .. base + 35 against the zone 300..320; the centre base + 20.
    const struct {
        float base_x;
        int32_t crossings, first_dir, action1;
    } walk[] = {
        {240, 0, -1, 0}, {280, 0, -1, 0}, {320, 1, 0, 0},  // forward: counted
        {300, 1, 0, 0},  {240, 1, 0, 1},                   // back: action 1 at once, not counted
        {280, 1, 0, 1},  {240, 1, 0, 1},                   // in and out on the near side: nothing
        {280, 1, 0, 1},  {320, 2, 0, 1},                   // forward again: complete
    };
    for (const auto& w : walk) {
        at(w.base_x, 5, BODY);
        EXPECT_EQ(t->work[3], w.crossings) << "at " << w.base_x;
        EXPECT_EQ(t->work[2], w.first_dir) << "at " << w.base_x;
        EXPECT_EQ(game_flags[FLAG_OUT], w.action1) << "at " << w.base_x;
    }
    EXPECT_EQ(t->state, GIM_CROSS_COMPLETE);
    at(320, 5, BODY);
    EXPECT_EQ(game_flags[FLAG_OUT], 1) << "action 1 is not among the end's";
    EXPECT_EQ(game_flags[FLAG_OUT + 1], 1);
    EXPECT_EQ(game_flags[FLAG_OUT + 2], 1);

    // Done until the conditions fail and hold again; then counting from nothing.
    at(280, 5, BODY);
    EXPECT_EQ(t->work[0], 0) << "no test while done";
    game_flags[FLAG_COND] = 0;
    at(280, 5, BODY);
    EXPECT_EQ(t->state, GIM_CROSS_REARMING);
    game_flags[FLAG_COND] = 1;
    at(280, 5, BODY);
    EXPECT_EQ(t->state, GIM_CROSS_COUNTING);
    EXPECT_EQ(t->work[3], 0);
    EXPECT_EQ(t->work[2], -1);
    EXPECT_EQ(t->queue_draw_fn, gim_overlap_trigger_test_body);
    EXPECT_EQ(t->work[0], 1) << "the test is back in the same frame";
}

}  // namespace
