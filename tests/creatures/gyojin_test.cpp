// The gyojin: pace and picture period by level, the walker's pauses and their
// draws, the turn, the shooter's reach and spit, the bubble's rise, wobble, hold
// in the screen and end, and the two variants' moments of spending the placement.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/gyojin.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "world/hitbox.h"

namespace {

constexpr float WALK_Y = 400.0f;
constexpr int32_t LIFE = 3;

struct GyojinTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(GYOJIN_WALKER_SET, 7, 40, 40, 7, 0, 120);
        bench.anim_grid(GYOJIN_SHOOTER_SET, 9, 40, 40, 9, 0, 160);
        bench.player_move(40, 200);
    }
    // p2 drop kind 4, p4 life, p5 contact 2, p6 flag 8, p7 bubble level 1, p8 damage 5.
    Task* make(int32_t variant, float x, int32_t right, int32_t level = 0)
    {
        return bench.place({.type = 53,
                            .params = {variant, right, 4, level, LIFE, 2, 8, 1, 5},
                            .actions = {{2250, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = WALK_Y});
    }
    static std::vector<Task*> bubbles() { return ObjectBench::made_by(gyojin_shot_create); }
};

// Walk (n + 1) x 1.35 a frame, a picture every 6 - n frames, in both variants.
TEST_F(GyojinTest, PaceAndPicturePeriodFollowTheLevel)
{
    struct Case {
        int32_t variant, level;
        float pace;
        int frames;
    };
    const Case cases[] = {{0, 0, 1.35f, 6}, {0, 3, 5.4f, 3}, {1, 0, 1.35f, 6}, {1, 2, 4.05f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " " << c.level);
        Task* t = make(c.variant, 300, 1, c.level);
        const float x0 = t->x;
        bench.step();
        EXPECT_NEAR(t->x - x0, c.pace, 1e-4f);
        frames_in_cell(t);
        EXPECT_EQ(frames_in_cell(t), c.frames);
        EXPECT_EQ(t->orient, CREATURE_MIRROR);
        task_kill(t);
    }
}

// Past 90 frames a draw of 2, 5, 6 or 8 pauses it (cells 4 and 2 every 3 frames);
// any other puts the next draw 61 frames away. Paused, a draw past 90 resumes on
// the same values, else the next comes 31 frames later.
TEST_F(GyojinTest, WalkerPausesAndResumesOnItsDraws)
{
    for (int d = 0; d < 10; d++) {
        SCOPED_TRACE(d);
        const bool change = d == 2 || d == 5 || d == 6 || d == 8;
        Task* t = make(0, 300, 0);
        bench.step(90);
        ASSERT_EQ(t->state, GYOJIN_WALKING);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, d)));
        bench.step();
        ASSERT_EQ(t->state, change ? GYOJIN_PAUSING : GYOJIN_WALKING);
        if (!change) {
            EXPECT_EQ(t->work[GYOJIN_WORK_COUNT], 31);
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 2)));
            EXPECT_EQ(until_state(t, GYOJIN_PAUSING, 100), 60);
            task_kill(t);
            continue;
        }
        std::vector<uint16_t> cells = {t->anim_seq};
        const float x = t->x;
        for (int n = 0; n < 6; n++) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        EXPECT_EQ(cells, (std::vector<uint16_t>{4, 4, 4, 2, 2, 2, 4}));
        EXPECT_EQ(t->x, x);
        bench.step(84);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, d == 2 ? 0 : d)));
        bench.step();
        if (d == 2) {
            EXPECT_EQ(t->state, GYOJIN_PAUSING);
            EXPECT_EQ(t->work[GYOJIN_WORK_COUNT], 61);
        } else {
            EXPECT_EQ(t->state, GYOJIN_WALKING);
            EXPECT_EQ(t->anim_seq, 0);
        }
        task_kill(t);
    }
}

// At a wall it turns in twice (delay + 1) frames on cell 5, flipping halfway.
TEST_F(GyojinTest, TurnsAtAWallFlippingHalfway)
{
    for (int32_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        floor_only();
        fill(40, 38, 42, 44);
        Task* t = make(variant, 340, 1, 3);  // delay 2
        ASSERT_GT(until_state(t, GYOJIN_TURNING, 40), 0);
        EXPECT_EQ(t->anim_seq, 5);
        bench.step(3);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->state, GYOJIN_TURNING);
        bench.step(3);
        EXPECT_EQ(t->state, GYOJIN_WALKING);
        task_kill(t);
    }
}

// It spits at a reference position ahead by more than 0 and less than 80 and
// from 64 above to 20 below its own (exclusive); not without a player.
TEST_F(GyojinTest, ShooterSpitsOnlyAtAPlayerInReach)
{
    struct Case {
        int32_t right;
        float ahead, dy;
        bool spits;
    };
    const Case cases[] = {{1, 40, 0, true},  {1, 79, -63, true}, {1, 80, 0, false}, {1, 0, 0, false},
                          {1, 40, -64, false}, {1, 40, 19, true}, {1, 40, 20, false}, {0, 40, 0, true},
                          {0, 79, 19, true}, {0, -10, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " " << c.ahead << " " << c.dy);
        Task* t = make(1, 300, c.right);
        // Where it will stand after its first step.
        const float x = t->x + (c.right ? 1.35f : -1.35f);
        bench.player_move(c.right ? x + c.ahead : x - c.ahead, WALK_Y + c.dy);
        bench.step();
        EXPECT_EQ(t->state, c.spits ? GYOJIN_PAUSING : GYOJIN_WALKING);
        task_kill(t);
    }
    Task* t = make(1, 300, 1);
    bench.player_move(t->x + 40, WALK_Y);
    bench.player_forget();
    bench.step(3);
    EXPECT_EQ(t->state, GYOJIN_WALKING);
}

// A spit of 40 frames: cell 2, cell 4 after 5, the bubble after 10 at
// (x + 50 or x - 10, y + 5), walking again after 40, and no spit for 60 more.
TEST_F(GyojinTest, SpitTimingPlaceAndRest)
{
    for (int32_t right : {1, 0}) {
        SCOPED_TRACE(right);
        Task* t = make(1, 300, right);
        const float x = t->x + (right ? 1.35f : -1.35f);
        bench.player_move(right ? x + 40 : x - 40, WALK_Y);
        bench.step();
        ASSERT_EQ(t->state, GYOJIN_PAUSING);
        EXPECT_EQ(t->anim_seq, 2);
        bench.step(5);
        EXPECT_EQ(t->anim_seq, 4);
        bench.step(4);
        EXPECT_TRUE(bubbles().empty());
        bench.step();
        ASSERT_EQ(bubbles().size(), 1u);
        Task* b = bubbles()[0];
        EXPECT_EQ(b->ints[0], right);
        EXPECT_EQ(b->ints[1], 1);
        EXPECT_EQ(b->ints[2], 5);
        // Its first update moved it by its start speeds of 0.
        EXPECT_NEAR(b->x, x + (right ? 50.0f : -10.0f), 1e-3f);
        EXPECT_NEAR(b->y, WALK_Y + 5.0f, 1e-3f);
        EXPECT_EQ(t->x, x);
        EXPECT_EQ(until_state(t, GYOJIN_WALKING), 30);
        // The player comes in reach after 30 frames: 60 frames of walking first.
        bench.player_move(t->x + (right ? 120 : -120), WALK_Y);
        EXPECT_EQ(until_state(t, GYOJIN_PAUSING, 100), 61);
        for (Task* s : bubbles())
            task_kill(s);
        task_kill(t);
    }
}

// The bubble: alpha 175 and sound 51 at pitch 250; it rises faster by 0.05 a
// frame up to 0.45 (L + 1), sways from 0 toward its start side, turning at +1
// and -1 by 0.1, cells 7 and 8 every 5 frames, stays within the screen's width
// and ends above the top.
TEST_F(GyojinTest, BubbleRisesWobblesAndEndsAtTheTop)
{
    for (int32_t start : {1, 0}) {
        SCOPED_TRACE(start);
        bench.sounds.clear();
        Task* b = bench.spawn(16, gyojin_shot_create, {.ints = {start, 1, 5}, .x = 320, .y = 300});
        EXPECT_EQ(colour(b)[3], 175);
        EXPECT_EQ(b->z, TEST_FRONT_DEPTH);
        EXPECT_EQ(sound_count(GYOJIN_SOUND_BUBBLE), 1);
        EXPECT_EQ(sound_pitch(GYOJIN_SOUND_BUBBLE), 250.0f);
        EXPECT_EQ(b->floats[GYOJIN_BUBBLE_FLOAT_TOP_RISE], 0.9f);
        bench.step();
        EXPECT_NEAR(b->floats[GYOJIN_BUBBLE_FLOAT_SIDEWAYS], start ? 0.1f : -0.1f, 1e-5f);
        EXPECT_NEAR(b->floats[GYOJIN_BUBBLE_FLOAT_RISE], 0.05f, 1e-5f);
        float lo = 0, hi = 0;
        float last_rise = 0;
        for (int n = 0; n < 60; n++) {
            bench.step();
            lo = std::min(lo, b->floats[GYOJIN_BUBBLE_FLOAT_SIDEWAYS]);
            hi = std::max(hi, b->floats[GYOJIN_BUBBLE_FLOAT_SIDEWAYS]);
            last_rise = b->floats[GYOJIN_BUBBLE_FLOAT_RISE];
        }
        EXPECT_NEAR(hi, 1.0f, 0.11f);
        EXPECT_NEAR(lo, -1.0f, 0.11f);
        EXPECT_NEAR(last_rise, 0.9f, 0.051f);
        EXPECT_GT(frames_until_end(b, 600), 0);
    }
    // Held at the screen's sides.
    Task* b = bench.spawn(16, gyojin_shot_create, {.ints = {1, 0, 5}, .x = 639.95f, .y = 300});
    bench.step(5);
    EXPECT_EQ(b->x, 640.0f);
    task_kill(b);
    b = bench.spawn(16, gyojin_shot_create, {.ints = {0, 0, 5}, .x = 0.05f, .y = 300});
    bench.step(5);
    EXPECT_EQ(b->x, 0.0f);
    std::vector<uint16_t> cells;
    for (int n = 0; n < 6; n++) {
        cells.push_back(b->anim_seq);
        bench.step();
    }
    EXPECT_EQ(cells, (std::vector<uint16_t>{8, 8, 8, 8, 8, 7}));
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    b->post_update_fn(b);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].value, 5);
    EXPECT_EQ(b->after_hit_fn, fx_update_until_end_request);
}

// The killing blow: the defeat effect with its drop at the centre, cell 6, the
// 17-frame fade. The shooter spends its placement on its first dying frame, the
// walker when its faded object is released.
TEST_F(GyojinTest, DefeatAndWhenThePlacementIsSpent)
{
    for (int32_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        flag_op(0, FLAG_OP_ZERO, 2250);
        Task* t = make(variant, 300, 0);
        weapon(t->x + 5, t->y, 30, 40, 1);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, LIFE - 1);
        EXPECT_EQ(count(fx_hit_spark_create), 1u);
        weapon(t->x + 5, t->y, 30, 40, 9);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, GYOJIN_DYING);
        Task* e = only(fx_defeat_effect_create);
        EXPECT_EQ(e->ints[1], 0);
        EXPECT_EQ(e->ints[2], 4);
        EXPECT_EQ(e->ints[4], 8);
        bench.step();
        EXPECT_EQ(t->anim_seq, GYOJIN_DEAD_CELL);
        EXPECT_EQ(flag(2250), variant ? 1 : 0);
        bench.step(15);
        EXPECT_EQ(flag(2250), variant ? 1 : 0);
        EXPECT_EQ(frames_until_end(t), 2);
        EXPECT_EQ(flag(2250), 1);
        task_kill(e);
        for (Task* s : ObjectBench::made_by(fx_hit_spark_create))
            task_kill(s);
    }
}

}  // namespace
