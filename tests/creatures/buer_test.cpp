// Buer: its lengths by level from the single-precision factor, the appearance
// from white without boxes, the stride and the turn at a wall, the held strike in
// front, the leap draw and the flight between points, and the cyan payout.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/buer.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"

namespace {

// Stands in for the sprite set so the tests can run on known sizes: four 40 by 40 cells side by
// side and six sequences of three keys. Each key places two parts whose offsets move with k (80,
// 82, 84 for the first, 30, 31, 32 for the second), so the three keys of a sequence differ.
MddFileDesc buer_set()
{
    MddFileDesc d;
    for (int i = 0; i < 4; i++)
        d.cells.push_back({int16_t(40 * i), 500, 40, 40, {}});
    for (int s = 0; s < 6; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 3; k++)
            seq.keys.push_back({2, 2, {{0, 0, int16_t(80 + 2 * k), 20, 0}, {1, 1, int16_t(100), int16_t(30 + k), 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr float PLACED_X = 200.0f, PLACED_Y = FLOOR_Y - 80.0f;  // its feet on the floor
constexpr int32_t LIFE = 6;

// Contact damage is 4 and weapon damage 7, so the value of an attack box tells which of the two it
// carries. The body box and the damage taken belong to a second task, the proxy, while the attack
// boxes belong to the creature itself.
struct BuerTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(BUER_SET, buer_set());
    }
    // p1 kind 2, p2 amount 3, p3 life, p4 contact 4, p5 weapon 7, p6 flag 5.
    Task* make(int32_t level = 0, std::vector<PlacementFlagOp> actions = {}, float x = PLACED_X)
    {
        return bench.place(
            {.type = 42, .params = {level, 2, 3, LIFE, 4, 7, 5}, .actions = actions, .x = x, .y = PLACED_Y});
    }
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[BUER_PTR_PROXY]); }
    // Brings the creature past its appearance: 51 frames of fading in, then the step that changes
    // to walking, hence 52.
    Task* walking(int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(level, actions);
        EXPECT_NE(t, nullptr);
        EXPECT_EQ(until_state(t, BUER_WALKING, 60), 52);
        return t;
    }
};

TEST_F(BuerTest, TheLevelGivesItsLengthsFromTheSinglePrecisionFactor)
{
    // The tween lengths fit 15, 25 and 20 times the pace, cut to whole frames. At level 0 that
    // would be exactly 27, 45 and 36 for a pace of 1.8, but the float lies just under 1.8, so 26,
    // 44 and 35 are wanted. Walk and leap grow as 0.22 and 0.85 times the level plus one.
    const struct {
        int32_t level;
        int32_t t1, t2, t0, in, out;
        float walk, leap, pace;
    } cases[] = {
        {0, 26, 44, 35, 9, 35, 0.22f, 0.85f, 1.8f}, {1, 20, 34, 27, 7, 27, 0.44f, 1.70f, 1.4f},
        {2, 15, 25, 20, 5, 20, 0.66f, 2.55f, 1.0f}, {3, 9, 15, 12, 3, 12, 0.88f, 3.40f, 0.6f},
        {4, 3, 5, 4, 1, 4, 1.10f, 4.25f, 0.2f},     {9, 3, 5, 4, 1, 4, 1.10f, 4.25f, 0.2f},  // held at 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[BUER_WORK_TWEEN_1], c.t1);
        EXPECT_EQ(t->work[BUER_WORK_TWEEN_2], c.t2);
        EXPECT_EQ(t->work[BUER_WORK_TWEEN_0], c.t0);
        EXPECT_EQ(t->work[BUER_WORK_ATTACK_IN], c.in);
        EXPECT_EQ(t->work[BUER_WORK_ATTACK_OUT], c.out);
        EXPECT_NEAR(t->floats[BUER_FLOAT_WALK], c.walk, 1e-5f);
        EXPECT_NEAR(t->floats[BUER_FLOAT_LEAP], c.leap, 1e-5f);
        EXPECT_FLOAT_EQ(t->floats[BUER_FLOAT_PACE], c.pace);
        EXPECT_EQ(t->work[BUER_WORK_POINT], 1);
        EXPECT_EQ(t->life, LIFE);
        task_kill(t);
    }
}

TEST_F(BuerTest, ItAppearsFromWhiteInFiftyOneFramesUntouchableThenTurnsToThePlayer)
{
    bench.player_move(500, FLOOR_Y - 48);
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(colour(t)[3], 0);
    bench.step();
    // The sound belongs to the first frame, so it is looked up before the loop goes on, which is
    // why the loop starts at 2.
    const std::vector<int> sounds = bench.sound_ids();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 78), sounds.end());
    for (int n = 2; n <= 51; n++) {
        bench.step();
        post(t);
        EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t), nullptr);
        // Without a hit callback no damage can be answered while it fades in.
        EXPECT_EQ(t->after_hit_fn, nullptr);
    }
    // Both channels cross their whole range of 255 in 51 frames, which makes 5 a frame.
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(colour(t)[3], 255);
    bench.step();
    EXPECT_EQ(t->state, BUER_WALKING);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1) << "the player is to its right";
    post(t);
    ASSERT_NE(box_of(HITBOX_CREATURE_BODY, proxy(t)), nullptr);
    EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t)->value, 4);
    EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t)->width, 89.0f);
}

TEST_F(BuerTest, ItStridesThroughThreeKeysAndTurnsAtAWall)
{
    // Far to the right but at the top of the room, so it faces right without a player level with
    // it to strike.
    bench.player_move(600, 0);
    Task* t = walking(4);
    // Turned to the right at key 1: the turn's length is the rest of the step (none) plus one.
    EXPECT_EQ(t->anim_seq, 1);
    EXPECT_EQ(t->work[BUER_WORK_TWEEN], 1);
    const float x = t->x;
    bench.step(10);
    EXPECT_NEAR(t->x - x, 10 * 1.10f, 1e-3f);
    // A wall ahead: it turns and counts the turn.
    const int col = int(t->x + 60 + 80) / 10 + 1;
    // The map is made of 10 px cells and the end column is not filled. For an x of 211, int(351) /
    // 10 + 1 gives column 36, so the wall spans x 360 to 380 and reaches down to the floor at row
    // 44.
    fill(col, 0, col + 2, 44);
    // Compared as a difference, so turns made before the wall do not matter.
    const int32_t turns = t->work[BUER_WORK_TURNS];
    // Thirty frames at 1.10 px cover 33 px, so the wall has to stop it within that distance; the
    // limit also ends the loop if it never turns.
    for (int n = 0; n < 30 && t->work[CREATURE_WORK_FACING] == 1; n++)
        bench.step();
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->work[BUER_WORK_TURNS], turns + 1);
}

TEST_F(BuerTest, AtKeyTwoItStrikesAPlayerInFrontWithAHeldWeaponBox)
{
    bench.player_move(PLACED_X + 100 + 60, PLACED_Y);  // 60 in front of its centre line, level with it
    Task* t = walking(4);
    ASSERT_EQ(t->work[CREATURE_WORK_FACING], 1);
    EXPECT_GT(until_state(t, BUER_ATTACKING, 40), 0);
    EXPECT_EQ(t->anim_seq, 0);
    // Wind-up (1 frame at level 4), then the hold with the weapon box.
    int held = 0, weapon_seen = 0;
    // The state is tested before the step, so the step that leaves the attack is still examined
    // inside the loop, and is counted if it shows sequence 1.
    for (int n = 0; n < 80 && t->state == BUER_ATTACKING; n++) {
        bench.step();
        if (t->anim_seq == 1) {
            held++;
            post(t);
            // Index 1 asks for the second attack box, the weapon's; the contact box comes first.
            if (const HitBox* w = box_of(HITBOX_CREATURE_ATTACK, t, 1)) {
                weapon_seen++;
                EXPECT_EQ(w->value, 7);
                EXPECT_EQ(w->width, 34.0f);
                EXPECT_EQ(w->height, 68.0f);
                EXPECT_FLOAT_EQ(w->x, t->x - t->draw_x + 150.0f);
            }
        }
    }
    EXPECT_EQ(held, 21);
    // Equal to the held frames: the weapon box is out for the whole hold, not just for its first
    // frame.
    EXPECT_EQ(weapon_seen, 21);
    EXPECT_EQ(t->state, BUER_WALKING);
}

TEST_F(BuerTest, TheNextLeapPointFollowsTheTable)
{
    // Rows are the present point, columns the values of q. Each row has the same pattern with
    // other points in it: one destination gets four of the ten values and the other two get three
    // each. From point 0, q 3, 4, 5 and 9 lead to point 1.
    const int expect[4][10] = {
        {3, 3, 2, 1, 1, 1, 2, 3, 2, 1},
        {0, 0, 3, 2, 2, 2, 3, 0, 3, 2},
        {0, 0, 3, 1, 1, 1, 3, 0, 3, 1},
        {0, 0, 1, 2, 2, 2, 1, 0, 1, 2},
    };
    for (int p = 0; p < 4; p++)
        for (int q = 0; q < 10; q++) {
            EXPECT_EQ(buer_next_point(p, q), expect[p][q]) << p << " " << q;
            EXPECT_NE(buer_next_point(p, q), p);
        }
}

TEST_F(BuerTest, AfterThreeHundredWalkingFramesAWinningDrawLeapsToAPointAndLands)
{
    bench.player_move(600, 0);
    Task* t = walking(2);
    // Setting the clock by hand saves walking the 300 frames that lead to a draw.
    t->work[BUER_WORK_LEAP_CLOCK] = 300;
    // A losing draw puts the next one 100 frames later.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 5)));
    bench.step();
    EXPECT_EQ(t->state, BUER_WALKING);
    // The lost draw takes 100 off and the frame itself adds one: 300 - 100 + 1.
    EXPECT_EQ(t->work[BUER_WORK_LEAP_CLOCK], 201);
    t->work[BUER_WORK_LEAP_CLOCK] = 300;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 9)));
    bench.step();
    ASSERT_EQ(t->state, BUER_LEAPING);
    // Point 1 is where it starts, and the next point is never the present one.
    EXPECT_NE(t->work[BUER_WORK_POINT], 1);
    EXPECT_EQ(t->floats[BUER_FLOAT_MODEL_X], 35.0f);
    EXPECT_EQ(t->floats[BUER_FLOAT_MODEL_Y], -25.0f);
    const float speed = std::hypot(t->floats[BUER_FLOAT_VX], t->floats[BUER_FLOAT_VY]);
    // Level 2 leaps at 0.85 x 3 = 2.55, measured along the path whatever its angle.
    EXPECT_NEAR(speed, 2.55f, 1e-4f);
    post(t);
    ASSERT_NE(box_of(HITBOX_CREATURE_ATTACK, t), nullptr);
    // In flight its own box carries the weapon damage 7 instead of the contact damage 4.
    EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t)->value, 7);
    EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t)->width, 100.0f);
    const float tx = t->floats[BUER_FLOAT_TARGET_X], ty = t->floats[BUER_FLOAT_TARGET_Y];
    EXPECT_GT(until_state(t, BUER_WALKING, 400), 0);
    // Compared exactly: it has to end on the target itself, not merely within one step of 2.55 px.
    EXPECT_EQ(t->x, tx);
    EXPECT_EQ(t->y, ty);
    EXPECT_EQ(t->floats[BUER_FLOAT_MODEL_Y], 12.0f);
}

TEST_F(BuerTest, DefeatWaitsForTheRedTurnsCyanPaysOutAndBleaches)
{
    for (bool leaping : {false, true}) {
        SCOPED_TRACE(leaping);
        Task* t = walking(0, {{2281, FLAG_OP_SET, 1}});
        if (leaping) {
            // Put into the leap by hand. With no velocity and a target 300 px away it cannot land
            // before the defeat is tested.
            t->state = BUER_LEAPING;
            t->floats[BUER_FLOAT_MODEL_X] = 35.0f;
            t->floats[BUER_FLOAT_MODEL_Y] = -25.0f;
            t->floats[BUER_FLOAT_VX] = t->floats[BUER_FLOAT_VY] = 0.0f;
            t->floats[BUER_FLOAT_TARGET_X] = t->x + 300;
        }
        // Damage equal to its life is given to the proxy and the callback is run directly, without
        // a weapon box; it is then cleared so that later frames do not take the same hit again.
        proxy(t)->damage = LIFE;
        t->after_hit_fn(t);
        proxy(t)->damage = 0;
        EXPECT_EQ(t->state, BUER_DEFEATED);
        // No post update means no more boxes from the moment of defeat.
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(until_state(t, BUER_FADING, 40), 18) << "red 255 down by 15 after each update, seen at 0 by the 18th";
        EXPECT_EQ(flag(2281), 0);
        int payout = -1;
        size_t sparkles = 0;
        // Notes only the first frame that has sparkles, with their number at that time.
        const int lived = bench.frames_until_end(t, 300, [&](int n) {
            if (payout < 0 && count(fx_rising_sprite_create) > 0) {
                payout = n;
                sparkles = count(fx_rising_sprite_create);
            }
        });
        EXPECT_EQ(payout, 51);
        EXPECT_EQ(sparkles, 4u);
        EXPECT_EQ(flag(2281), 1);
        // It lives on for 52 frames after the payout, 103 in all since the fading began.
        EXPECT_EQ(lived, 51 + 52);
        // Puts the flag back to 0, as the second pass checks again that it is unset until the
        // payout.
        flag_op(0, FLAG_OP_SET, 2281);
    }
}

}  // namespace
