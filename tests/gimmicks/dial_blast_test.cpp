/*
 * Puts two placed gimmicks on the object bench and steps them frame by frame: the dial (type 157)
 * and the placed blast (type 180). The dial tests write a command flag, let the dial shake, turn
 * sixty degrees and shake again, then read its angle, sounds and the flag written by the chosen
 * action. The blast tests check its damage, position and layer at creation, then count frames
 * until its actions are applied. Expected frame counts are exact, so a change to either gimmick's
 * timing shows up here. A last test covers the mapping from depth class to draw depth.
 */
#include "gimmicks/dial.h"
#include "gimmicks/placed_blast.h"

#include "gimmicks/mechanisms_env.h"
#include "render/view.h"
#include "world/flags.h"

namespace {

constexpr int COMMAND = 310;

struct DialTest : MechanismTest {
    // Actions by position: 0 at 300, 1 at 60, 2 at 180, 3 elsewhere (flag 320).
    Task* place(int32_t down, int32_t up, int actions = 4)
    {
        // The four actions write different values to the same flag, so its value tells which one
        // ran: 3 for 300, 1 for 60, 2 for 180, 4 elsewhere. The same flag picks the start angle,
        // where 0 and 4 both mean 0 degrees.
        std::vector<PlacementFlagOp> all = {
            {320, FLAG_OP_SET, 3}, {320, FLAG_OP_SET, 1}, {320, FLAG_OP_SET, 2}, {320, FLAG_OP_SET, 4}};
        // Cuts from the end, so three actions leave out the one for all other angles.
        all.resize(actions);
        return bench.place({.type = 157, .params = {COMMAND, down, up, 60, 61, 62}, .actions = all, .x = 100, .y = 100});
    }
    // Frames from the command until the dial is idle again.
    int turn(Task* t, uint8_t command)
    {
        game_flags[COMMAND] = command;
        // The state is read after the step, so the dial must leave idle in the very frame that
        // reads the command; otherwise this returns 1.
        for (int n = 1; n <= 200; n++) {
            bench.step();
            if (t->state == DIAL_IDLE)
                return n;
        }
        return -1;
    }
};

TEST_F(DialTest, TurnsSixtyDegreesAndAppliesThePositionsAction)
{
    const struct {
        uint8_t start_flag;  // flag 320 at creation: the start position
        uint8_t command;
        int32_t end_angle;
        uint8_t action;
        bool marked;
    } cases[] = {
        {3, 2, 360, 4, false},  // +60 from 300: 360, one of the others
        {0, 1, 300, 3, true},   // -60 from 0 passes 359
        {1, 2, 120, 4, false},
        {2, 1, 120, 4, false},
        {1, 1, 0, 4, false},
        {4, 2, 60, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.start_flag) * 10 + c.command);
        bench.stop();
        ASSERT_TRUE(bench.start());
        // Must come before the placement, because the dial takes its start angle from this flag at
        // creation.
        game_flags[320] = c.start_flag;
        Task* t = place(1, 2);
        ASSERT_NE(t, nullptr);
        // The frame that reads the command, 16 of shake, 61 of turning, 16 of shake.
        EXPECT_EQ(turn(t, c.command), 1 + 16 + 61 + 16);
        EXPECT_EQ(t->work[DIAL_WORK_ANGLE], c.end_angle);
        EXPECT_EQ(game_flags[320], c.action);
        EXPECT_EQ(game_flags[COMMAND], 0);
        EXPECT_EQ(count_sound(62), c.marked ? 1 : 0);
        EXPECT_EQ(count_sound(60), 1);
        EXPECT_EQ(count_sound(61), 1);
    }
}

TEST_F(DialTest, TheStartingShakeSwingsTwoDegreesThenHolds)
{
    game_flags[320] = 1;  // 60
    Task* t = place(1, 2);
    game_flags[COMMAND] = 2;
    std::vector<int32_t> angles;
    for (int n = 0; n < 18; n++) {
        bench.step();
        angles.push_back(t->work[DIAL_WORK_ANGLE]);
    }
    // One frame reads the command at 60, six swing between 58 and 62, ten hold at 60: with the 16
    // frames of shake over, the 18th frame makes the first degree of the turn.
    EXPECT_EQ(angles, (std::vector<int32_t>{60, 58, 62, 58, 62, 58, 62, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 61}));
}

TEST_F(DialTest, EqualCommandValuesAlwaysTurnDownAndWritesDuringATurnAreLost)
{
    game_flags[320] = 2;  // 180
    Task* t = place(5, 5);
    game_flags[COMMAND] = 5;
    bench.step(40);
    game_flags[COMMAND] = 9;
    // 40 + 54 = 94 frames, one full turn of 1 + 16 + 61 + 16. The 9 was written in the middle of
    // it and is gone by the end.
    bench.step(54);
    EXPECT_EQ(t->state, DIAL_IDLE);
    EXPECT_EQ(t->work[DIAL_WORK_ANGLE], 120);
    EXPECT_EQ(game_flags[COMMAND], 0);
}

TEST_F(DialTest, ThreeActionsOrFewerEndAtTheFirstUpdate)
{
    Task* t = place(1, 2, 3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(bench.frames_until_end(t, 5), 1);
}

TEST_F(DialTest, ACommandFlagOutsideTheTableNamesNoFlag)
{
    Task* t = bench.place({.type = 157,
                           .params = {4096 + 12, 0, 2, -1, -1, -1},
                           .actions = {{320, FLAG_OP_SET, 3}, {321, 1, 1}, {322, 1, 1}, {323, 1, 1}},
                           .x = 100,
                           .y = 100});
    game_flags[12] = 2;
    bench.step(3);
    // It reads as 0, the down command: the flag 12 is neither read nor cleared.
    EXPECT_EQ(t->state, DIAL_STARTING);
    EXPECT_EQ(game_flags[12], 2);
}

// ---------------------------------------------------------------- placed blast

struct PlacedBlastTest : MechanismTest {};

TEST_F(PlacedBlastTest, ExplodesOnSpawnForFourPicturesAndAppliesItsActions)
{
    player_max_life = 4;
    Task* t = bench.place({.type = 180,
                           .params = {100, 0, 2, 7, 1, 50, 85},
                           .actions = {{330, FLAG_OP_ADD, 1}, {331, FLAG_OP_SET, 9}},
                           .x = 200,
                           .y = 200});
    ASSERT_NE(t, nullptr);
    // The sixth parameter is the percentage.
    EXPECT_EQ(t->ints[0], 64);  // 50 % of 4 x 32
    EXPECT_FLOAT_EQ(t->x, 260.0f);
    EXPECT_EQ(t->layer, 7);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{85});
    // Four pictures of three frames make 12, so the blast still runs after 11. The next test
    // passes 0 instead of 2 as third parameter and needs 4 frames.
    bench.step(11);
    EXPECT_EQ(t->state, PLACED_BLAST_EXPLODING);
    EXPECT_EQ(game_flags[330], 0);
    bench.step();
    EXPECT_EQ(t->state, PLACED_BLAST_SPENT);
    EXPECT_EQ(game_flags[330], 1);
    EXPECT_EQ(game_flags[331], 9);
    EXPECT_EQ(t->draw_fn, nullptr);
    bench.step(30);  // its conditions always hold: once only
    EXPECT_EQ(game_flags[330], 1);
}

TEST_F(PlacedBlastTest, ExplodesAgainEachTimeItsConditionsTurnTrue)
{
    Task* t = bench.place({.type = 180,
                           .params = {100, 0, 0, 0, 0, 5, 85},
                           .conds = {{340, FLAG_OP_EQ, 0}},
                           .actions = {{330, FLAG_OP_ADD, 1}},
                           .x = 200,
                           .y = 200});
    bench.step(4);
    EXPECT_EQ(game_flags[330], 1);
    game_flags[340] = 1;
    // The blast needs one update that sees its condition fail; only the change back to true sets
    // it off again.
    bench.step();
    game_flags[340] = 0;
    bench.step();
    EXPECT_EQ(t->state, PLACED_BLAST_EXPLODING);
    EXPECT_EQ(t->post_update_fn != nullptr, true);
    bench.step(4);
    EXPECT_EQ(game_flags[330], 2);
    EXPECT_EQ(count_sound(85), 2);
}

TEST(PlacedDepth, TheDepthClassSpreadsOutsideZeroToTen)
{
    const struct {
        int32_t cls, offset;
    } cases[] = {{-3, -6}, {0, 0}, {10, 10}, {11, 12}, {20, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(gim_placed_depth(c.cls) - object_depth_base, c.offset) << c.cls;
}

}  // namespace
