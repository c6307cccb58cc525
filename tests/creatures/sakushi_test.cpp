// The sakushi: its numbers by strength, the choice a near player makes it take
// (the draw, its screen height and the drop behind or ahead), the jump or drop of
// a bump soon after a turn, a high jump up through a platform and a drop down
// through one (landing twice), and its defeat.
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/sakushi.h"
#include "creatures_env.h"
#include "effects/sparks.h"

namespace {

struct SakushiTest : CreatureTest {
    // p1 drop kind 3, p3 life 5, p4 contact 4, p5 flag 9; its defeat sets flag 131.
    Task* make(float x, float y, int32_t facing, int32_t strength = 2)
    {
        return bench.place({.type = 88,
                            .params = {facing, 3, strength, 5, 4, 9},
                            .actions = {{131, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // The seed found here fixes only the next draw below 10, so a test calls this right before the
    // update that draws. Another draw in between would use up the chosen number.
    void seed_draw(int r) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r))); }
    // A thin platform of one cell row with its top at y, over columns [c0, c1).
    void platform(int c0, int c1, float y) { fill(c0, int(y) / 10, c1, int(y) / 10 + 1); }
};

TEST_F(SakushiTest, StrengthSetsItsSpeedPeriodsAndReach)
{
    // Speed is 0.78 times (strength + 1), the period is 8 - strength, the wind-up is 4 - strength,
    // and the reach is speed * 2 * strength + 40. Strength 2 gives 2.34, 6, 2 and 2.34 * 4 + 40 =
    // 49.36.
    const struct {
        int32_t strength;
        float speed;
        int32_t period, wind_up;
        float reach;
    } cases[] = {
        {0, 0.78f, 8, 4, 40.0f},
        {2, 0.78f * 3, 6, 2, 0.78f * 3 * 4 + 40.0f},
        {5, 0.78f * 6, 3, -1, 0.78f * 6 * 10 + 40.0f},  // the action starts on the first wind-up update
        {-2, 0.78f, 8, 4, 40.0f},                       // below 0: as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        Task* t = make(300, 400, 0, c.strength);
        ASSERT_NE(t, nullptr);
        // Floats are compared for exact equality, so the table holds them as float products; a
        // rounded decimal could differ in the last bit.
        EXPECT_EQ(t->floats[SAKUSHI_FLOAT_SPEED], c.speed);
        EXPECT_EQ(t->work[SAKUSHI_WORK_PERIOD], c.period);
        EXPECT_EQ(t->work[SAKUSHI_WORK_WIND_UP], c.wind_up);
        EXPECT_EQ(t->floats[SAKUSHI_FLOAT_REACH], c.reach);
        EXPECT_EQ(t->floats[SAKUSHI_FLOAT_CELL_Y], -16.0f);
        task_kill(t);
    }
}

// Each case builds its ground and lets the creature settle with the player out of reach, then
// brings the player near for one update and reads the stored choice. If one was made, the wind-up
// is run to its end to check the state, cell and dust the action starts with.
TEST_F(SakushiTest, ANearPlayerChoosesItsLeapByTheDrawItsHeightAndTheDropBehindOrAhead)
{
    enum Ground { floor, ledge_mid, ledge_mid_blocked_behind, ledge_mid_blocked_ahead, ledge_top,
                  ledge_top_blocked_behind };
    // dy is how far the player is above the creature, negative when below. The rows sit close to
    // the limits: 19 counts as level and 20 as above, 95 is still leapt at and 96 is not, -39 is
    // level and -50 is below. Only the level rows make a draw.
    const struct {
        const char* name;
        Ground ground;
        float dy;
        int r;  // the draw, -1 none
        int32_t action;
        uint16_t next;
        float vy, fall;
        int32_t rotation, state;
        int dust;
    } cases[] = {
        {"level on the floor, a first draw", floor, 0, 0, 5, 5, -7, 20, 360, SAKUSHI_SOMERSAULTING, 4},
        {"level on the floor, another draw", floor, 0, 1, 5, 5, -7, 20, 360, SAKUSHI_SOMERSAULTING, 4},
        {"level on a ledge, a first draw", ledge_mid, 0, 7, 5, 5, -7, 20, 360, SAKUSHI_SOMERSAULTING, 4},
        {"level on a ledge, another draw: the flat hop off", ledge_mid, -39, 9, 5, 7, 0, 0, 360,
         SAKUSHI_SOMERSAULTING, 4},
        {"level on a ledge with no drop behind", ledge_mid_blocked_behind, 0, 9, 5, 5, -7, 20, 360,
         SAKUSHI_SOMERSAULTING, 4},
        {"level high up, a first draw: the flat hop with the leap cell", ledge_top, 19, 8, 5, 5, 0, 0, 360,
         SAKUSHI_SOMERSAULTING, 4},
        {"level high up with no drop behind", ledge_top_blocked_behind, 0, 4, 5, 5, -7, 20, 360,
         SAKUSHI_SOMERSAULTING, 4},
        {"above it: the leap toward", floor, 20, -1, 4, 5, -7, 20, 0, SAKUSHI_LEAPING, 1},
        {"well above it", floor, 95, -1, 4, 5, -7, 20, 0, SAKUSHI_LEAPING, 1},
        {"below it with a drop ahead: the hop toward", ledge_mid, -50, -1, 4, 7, 0, 0, 0, SAKUSHI_LEAPING, 1},
        {"below it with no drop ahead", ledge_mid_blocked_ahead, -50, -1, 0, 0, 0, 0, 0, SAKUSHI_WALKING, -1},
        {"too far above", floor, 96, -1, 0, 0, 0, 0, 0, SAKUSHI_WALKING, -1},
        {"too far below", ledge_mid, -100, -1, 0, 0, 0, 0, 0, SAKUSHI_WALKING, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ledges and blocks of the previous case must go first, or they would decide this case's
        // drop checks.
        floor_only();
        float y = 400;
        switch (c.ground) {
        case floor:
            break;
        case ledge_mid:
        case ledge_mid_blocked_behind:
        case ledge_mid_blocked_ahead:
            // Columns 20 to 39 are x 200 to 399. The creature is 40 px tall, so at y 260 its feet
            // are on the top at 300.
            platform(20, 40, 300);
            y = 260;
            break;
        default:
            platform(20, 40, 120);
            y = 80;
            break;
        }
        // The space 40..79 px below the feet, behind (left) or ahead (right).
        if (c.ground == ledge_mid_blocked_behind)
            fill(20, 34, 26, 38);
        // These cells cover x 290 to 349 and y 340 to 379, which is 40 to 79 px under feet at 300.
        // The creature is made with facing 1 and looks right, so this takes away the drop ahead.
        if (c.ground == ledge_mid_blocked_ahead)
            fill(29, 34, 35, 38);
        // The same depth for the high ledge: rows 16 to 19 are y 160 to 199, 40 to 79 px under
        // feet at 120.
        if (c.ground == ledge_top_blocked_behind)
            fill(20, 16, 26, 20);
        Task* t = make(250, y, 1);
        ASSERT_NE(t, nullptr);
        // At strength 2 the reach is about 49 px. The player at x 40 is some 210 px away, so the
        // settling update cannot start a leap.
        bench.player_move(40, 0);
        bench.step();  // it stands on its floor first
        ASSERT_EQ(t->state, SAKUSHI_WALKING);
        // The player's x is taken from t->x after the first update, since the creature may have
        // walked. With dy 95 on the floor the player goes to y 400 - 95 = 305.
        bench.player_move(t->x + 20, y - c.dy);
        if (c.r >= 0)
            seed_draw(c.r);
        // Read after the seeding, so that the count covers the draws of the one update below and
        // nothing else.
        const uint32_t before = rng_state;
        bench.step();
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), c.r >= 0 ? 1 : 0);
        if (c.state == SAKUSHI_WALKING) {
            EXPECT_EQ(t->state, SAKUSHI_WALKING);
            task_kill(t);
            continue;
        }
        ASSERT_EQ(t->state, SAKUSHI_WINDING_UP);
        EXPECT_EQ(t->work[SAKUSHI_WORK_ACTION], c.action);
        EXPECT_EQ(t->work[SAKUSHI_WORK_NEXT], c.next);
        // Leaps carry vy -7 and fall 20, flat hops 0 and 0. A rotation of 360 goes with the
        // somersaults and 0 with the leaps toward the player.
        EXPECT_EQ(t->floats[SAKUSHI_FLOAT_VY], c.vy);
        EXPECT_EQ(t->floats[SAKUSHI_FLOAT_FALL], c.fall);
        EXPECT_EQ(t->work[SAKUSHI_WORK_ROTATION], c.rotation);
        // Earlier dust is thrown away, so the list read after the wind-up holds just what the
        // start of the action made.
        take_dust();
        // With the player gone again the wind-up still ends in the stored action, so the choice
        // does not depend on the player staying near.
        bench.player_move(40, 0);
        bench.step(3);  // a wind-up of 2: the third update starts it
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->anim_seq, c.next);
        EXPECT_EQ(take_dust(), std::vector<int>{c.dust});
        task_kill(t);
    }
}

TEST_F(SakushiTest, ABumpSoonAfterATurnJumpsUpOrDropsByTheDrawElseItTurnsAgain)
{
    // Draws 5, 7 and 8 give the high jump, and 8 shows it needs no ground below. Draws 0, 1 and 4
    // give the drop, but 0 and 4 turn instead when there is nothing below to land on. Draws 2, 3,
    // 6 and 9 turn.
    const struct {
        int r;
        bool ground_below;
        int32_t state, action;
    } cases[] = {
        {5, true, SAKUSHI_WINDING_UP, SAKUSHI_ACT_HIGH_JUMP}, {7, true, SAKUSHI_WINDING_UP, SAKUSHI_ACT_HIGH_JUMP},
        {8, false, SAKUSHI_WINDING_UP, SAKUSHI_ACT_HIGH_JUMP}, {0, true, SAKUSHI_WINDING_UP, SAKUSHI_ACT_DROP},
        {1, true, SAKUSHI_WINDING_UP, SAKUSHI_ACT_DROP},      {4, true, SAKUSHI_WINDING_UP, SAKUSHI_ACT_DROP},
        {0, false, SAKUSHI_TURNING, -1},                      {4, false, SAKUSHI_TURNING, -1},
        {2, true, SAKUSHI_TURNING, -1},                       {3, true, SAKUSHI_TURNING, -1},
        {6, true, SAKUSHI_TURNING, -1},                       {9, true, SAKUSHI_TURNING, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.r << (c.ground_below ? " over ground" : " over nothing"));
        // A pit 30 px wide between two walls on a platform at y 300.
        floor_only();
        platform(10, 40, 300);
        // The walls cover x 200 to 209 and 240 to 249, from y 260 down to the platform, which
        // leaves x 210 to 239 open.
        fill(20, 26, 21, 30);
        fill(24, 26, 25, 30);
        // Filling with 0 clears cells: the main floor goes from x 150 to 299, so nothing is left
        // under the platform here.
        if (!c.ground_below)
            fill(15, 44, 30, 48, 0);
        // Strength 5 walks 0.78 * 6 = 4.68 px an update, so the second wall is met soon enough
        // after the first turn.
        Task* t = make(200, 260, 1, 5);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_state(t, SAKUSHI_TURNING, 10), 0) << "the first bump turns";
        EXPECT_EQ(t->work[SAKUSHI_WORK_BUMP], 3);
        ASSERT_GT(until_state(t, SAKUSHI_WALKING, 20), 0);
        // Seeded once the first turn is over, so that the second bump gets the chosen draw.
        seed_draw(c.r);
        int walked = 0;
        // The limit of 5 ends the loop if no wall is met, and the check for 3 then fails.
        while (t->state == SAKUSHI_WALKING && walked < 5) {
            bench.step();
            walked++;
        }
        EXPECT_EQ(walked, 3) << "the other wall is met on the third walking update";
        EXPECT_EQ(t->state, c.state);
        if (c.state == SAKUSHI_WINDING_UP) {
            EXPECT_EQ(t->work[SAKUSHI_WORK_ACTION], c.action);
            // Choosing a jump or a drop clears the bump count, while another turn sets it to 3
            // again.
            EXPECT_EQ(t->work[SAKUSHI_WORK_BUMP], 0);
            EXPECT_EQ(t->anim_seq, 0);
        } else {
            EXPECT_EQ(t->anim_seq, 4);
            EXPECT_EQ(t->work[SAKUSHI_WORK_BUMP], 3);
        }
        task_kill(t);
    }
}

TEST_F(SakushiTest, BoredItJumpsUpThroughThePlatformAboveAndLandsOnItDrawnInFrontMeanwhile)
{
    platform(20, 50, 300);
    Task* t = make(300, 400, 1, 0);
    ASSERT_NE(t, nullptr);
    // At strength 0 it walks 0.78 px an update, about 94 px in 120 updates. That brings it near x
    // 394, still under the platform that ends at x 500. The boredom draw falls on the next update.
    bench.step(120);
    ASSERT_EQ(t->state, SAKUSHI_WALKING);
    seed_draw(5);
    bench.step();
    ASSERT_EQ(t->state, SAKUSHI_WINDING_UP);
    EXPECT_EQ(t->work[SAKUSHI_WORK_ACTION], SAKUSHI_ACT_HIGH_JUMP);
    EXPECT_EQ(t->floats[SAKUSHI_FLOAT_VY], -9.8f);
    take_dust();
    bench.sounds.clear();
    ASSERT_GT(until_state(t, SAKUSHI_JUMPING_UP, 10), 0);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(take_dust(), std::vector<int>{1});
    // Starting with 0 keeps back() valid, and a value is added only when the probe changes.
    std::vector<int32_t> probes = {0};
    while (t->state == SAKUSHI_JUMPING_UP && probes.size() < 200) {
        bench.step();
        if (t->work[SAKUSHI_WORK_PROBE] != probes.back())
            probes.push_back(t->work[SAKUSHI_WORK_PROBE]);
        // The update that lands also puts the normal depth back, so the front depth is checked
        // only while it is still jumping.
        if (t->state == SAKUSHI_JUMPING_UP)
            EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    }
    ASSERT_EQ(t->state, SAKUSHI_LANDED);
    EXPECT_EQ(probes, (std::vector<int32_t>{0, 1, 2, 0})) << "into the platform, through it, then landed";
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(t->floats[SAKUSHI_FLOAT_CELL_Y], -16.0f);
    EXPECT_EQ(t->work[SAKUSHI_WORK_ROTATION], 0);
    bench.step();
    EXPECT_EQ(t->y + 40.0f, 300.0f) << "standing on the platform";
    EXPECT_EQ(take_dust(), std::vector<int>{0});
    // Sounds were cleared before the take-off, so the single 161 shows that the landing makes it
    // and the jump does not.
    EXPECT_EQ(sound_count(161), 1);
}

TEST_F(SakushiTest, BoredItDropsThroughItsPlatformAndLandsTwiceOnTheFloorBelow)
{
    platform(20, 50, 300);
    // Its feet are at 260 + 40 = 300, on the platform, and the 94 px it walks before the draw keep
    // it there.
    Task* t = make(300, 260, 1, 0);
    ASSERT_NE(t, nullptr);
    bench.step(120);
    seed_draw(1);
    bench.step();
    ASSERT_EQ(t->state, SAKUSHI_WINDING_UP);
    EXPECT_EQ(t->work[SAKUSHI_WORK_ACTION], SAKUSHI_ACT_DROP);
    take_dust();
    bench.sounds.clear();
    ASSERT_GT(until_state(t, SAKUSHI_DROPPING, 10), 0);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(sound_count(161), 1) << "the drop's own thud";
    EXPECT_EQ(take_dust(), std::vector<int>{0});
    EXPECT_EQ(sound_pitch(161), 200.0f);
    EXPECT_EQ(bench.sounds[0].volume, 118.0f / 127.0f);
    std::vector<int32_t> states;
    // Only changes of state are recorded. After 200 updates without a landing the loop gives up
    // and the comparison below fails.
    for (int n = 0; n < 200 && t->state != SAKUSHI_LANDED; n++) {
        bench.step();
        if (states.empty() || states.back() != t->state)
            states.push_back(t->state);
    }
    // The first landing throws it up once more, which is why JUMPING_UP stands between the drop
    // and LANDED.
    EXPECT_EQ(states, (std::vector<int32_t>{SAKUSHI_DROPPING, SAKUSHI_JUMPING_UP, SAKUSHI_LANDED}));
    EXPECT_EQ(take_dust(), (std::vector<int>{0, 0}));
    EXPECT_EQ(sound_count(161), 3) << "two landings";
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    bench.step();
    EXPECT_EQ(t->y + 40.0f, FLOOR_Y);
}

TEST_F(SakushiTest, ItsDefeatShowsTheDeadCellAndSpendsThePlacementOnTheFirstDyingUpdate)
{
    Task* t = make(300, 400, 0);
    ASSERT_NE(t, nullptr);
    bench.step();
    const std::vector<HitBox> body = post_boxes(t, HITBOX_CREATURE_BODY);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].x, t->x + 5.0f);
    EXPECT_EQ(body[0].width, 30.0f);
    EXPECT_EQ(body[0].height, 40.0f);
    // The damage of 5 equals its life, p3, so one blow is enough.
    weapon(t->x, t->y, 40, 40, 5);
    bench.step();
    ASSERT_EQ(t->state, SAKUSHI_DYING);
    const Task* e = ObjectBench::only(fx_defeat_effect_create);
    // The effect's corner plus 30 and the creature's plus 20 are the same point, so the effect is
    // centred on the creature: with t->x at 300 its x is 290.
    EXPECT_EQ(e->x + 30.0f, t->x + 20.0f);
    EXPECT_EQ(e->y + 30.0f, t->y + 20.0f);
    EXPECT_EQ(flag(131), 0);
    bench.step();
    EXPECT_EQ(flag(131), 1);
    EXPECT_EQ(t->anim_seq, 9);
    EXPECT_EQ(frames_until_end(t), 17);
}

}  // namespace
