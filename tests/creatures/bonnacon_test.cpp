// The bonnacon: pace and cell period by level, the volley countdown and its
// draws, the wind-up, the volley's shots, the rest with its puff, the turn, the
// shots' angles, flight, box and end, and the defeat.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/bonnacon.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/hitbox.h"

namespace {

constexpr float WALK_Y = 400.0f;
constexpr int32_t LIFE = 3;

struct BonnaconTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(BONNACON_SET, 17, 40, 40, 8, 0, 80);
        bench.player_move(40, 392);
    }
    // p1 drop kind 3, p3 life, p4 contact 4, p5 flag 9, p6 shots - 1, p7 gap - 1,
    // p8 shot level 1, p9 shot damage 6.
    Task* make(float x, int32_t right, int32_t level = 0, int32_t shots = 2, int32_t gap = 4)
    {
        return bench.place({.type = 72,
                            .params = {right, 3, level, LIFE, 4, 9, shots, gap, 1, 6},
                            .actions = {{2245, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = WALK_Y});
    }
    // The next walking update draws `r` from 10.
    void next_draw(Task* t, int r)
    {
        t->work[BONNACON_WORK_COUNT] = 0;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
    }
    static std::vector<Task*> shots() { return ObjectBench::made_by(bonnacon_shot_create); }
    static void clear_shots()
    {
        for (Task* s : shots())
            task_kill(s);
    }
};

// Walk (n + 1) x 0.25 a frame; a walking cell lasts 13 - 2n frames (one frame
// from level 6 on).
TEST_F(BonnaconTest, PaceAndCellPeriodFollowTheLevel)
{
    struct Case {
        int32_t level;
        float pace;
        int cell_frames;
    };
    const Case cases[] = {{0, 0.25f, 13}, {2, 0.75f, 9}, {5, 1.5f, 3}, {6, 1.75f, 1}, {8, 2.25f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(300, 1, c.level);
        t->work[BONNACON_WORK_COUNT] = 1000;
        const float x0 = t->x;
        bench.step();
        EXPECT_NEAR(t->x - x0, c.pace, 1e-4f);
        frames_in_cell(t);
        EXPECT_EQ(frames_in_cell(t), c.cell_frames);
        task_kill(t);
    }
}

// The first draw comes (r + 2) x 30 frames after creation, r a draw of 5; a draw
// of 3, 8 or 9 winds up, any other puts the next 21 frames away.
TEST_F(BonnaconTest, VolleyCountdownAndDraws)
{
    for (int r = 0; r < 5; r++) {
        SCOPED_TRACE(r);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(5, r)));
        Task* t = make(300, 1);
        EXPECT_EQ(t->work[BONNACON_WORK_COUNT], (r + 2) * 30);
        task_kill(t);
    }
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(r);
        Task* t = make(300, 0);
        next_draw(t, r);
        const float x0 = t->x;
        bench.step();
        EXPECT_NEAR(t->x, x0 - 0.25f, 1e-4f) << "the move comes before the draw";
        const bool winds = r == 3 || r == 8 || r == 9;
        ASSERT_EQ(t->state, winds ? BONNACON_WINDING_UP : BONNACON_WALKING);
        if (winds) {
            EXPECT_EQ(t->anim_seq, 8);
        } else {
            EXPECT_EQ(t->work[BONNACON_WORK_COUNT], 20);
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 9)));
            EXPECT_EQ(until_state(t, BONNACON_WINDING_UP, 40), 21);
        }
        task_kill(t);
    }
}

// A wind-up of 61 frames shaking between cells 8 and 9, then p6 + 1 shots every
// p7 + 1 frames from its rear with sound 52 at pitch 100, then the rest: the
// puff brightens in 6 frames, fades in 52, then 61 more, and it walks on with a
// new countdown.
TEST_F(BonnaconTest, WindUpVolleyAndRest)
{
    for (int32_t right : {1, 0}) {
        SCOPED_TRACE(right);
        bench.sounds.clear();
        Task* t = make(300, right, 0, 2, 4);
        next_draw(t, 3);
        bench.step();
        ASSERT_EQ(t->state, BONNACON_WINDING_UP);
        std::vector<uint16_t> cells;
        for (int n = 0; n < 4; n++) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        EXPECT_EQ(cells, (std::vector<uint16_t>{8, 9, 9, 8}));
        EXPECT_EQ(until_state(t, BONNACON_FIRING), 61 - 4);
        EXPECT_EQ(t->anim_seq, 10);
        const float x = t->x;
        std::vector<int> at;
        int n = 0;
        while (t->state == BONNACON_FIRING && n < 100) {
            bench.step();
            n++;
            if (shots().size() > at.size())
                at.push_back(n);
        }
        EXPECT_EQ(at, (std::vector<int>{5, 10, 15}));
        ASSERT_EQ(t->state, BONNACON_RESTING);
        EXPECT_EQ(t->x, x);
        EXPECT_EQ(sound_count(BONNACON_SOUND_SHOT), 3);
        EXPECT_EQ(sound_pitch(BONNACON_SOUND_SHOT), 100.0f);
        for (Task* s : shots()) {
            EXPECT_EQ(s->ints[0], right ^ 1);
            EXPECT_EQ(s->ints[1], 1);
            EXPECT_EQ(s->ints[2], 6);
        }
        // The newest shot has moved once from the origin.
        const float ox = x + (right ? -5.0f : 40.0f);
        const auto all = shots();
        const Task* last = *std::min_element(all.begin(), all.end(), [&](const Task* a, const Task* b) {
            return std::fabs(a->x - ox) < std::fabs(b->x - ox);
        });
        EXPECT_NEAR(last->x - last->floats[0], ox, 1e-3f);
        EXPECT_NEAR(last->y - last->floats[1], WALK_Y + 10.0f, 1e-3f);
        clear_shots();

        EXPECT_EQ(t->anim_seq, 12);
        EXPECT_EQ(t->floats[BONNACON_FLOAT_PUFF], right ? 25.0f : -5.0f);
        std::vector<int32_t> alphas;
        for (int k = 0; k < 6; k++) {
            bench.step();
            alphas.push_back(t->work[BONNACON_WORK_PUFF_ALPHA]);
        }
        EXPECT_EQ(alphas, (std::vector<int32_t>{51, 102, 153, 204, 255, 255}));
        EXPECT_NEAR(t->floats[BONNACON_FLOAT_PUFF], (right ? 25.0f : -5.0f) + (right ? 1.5f : -1.5f), 1e-4f);
        EXPECT_NEAR(t->floats[BONNACON_FLOAT_PUFF + 1], 6 * 0.112f, 1e-4f);
        bench.step(51);
        EXPECT_EQ(t->work[BONNACON_WORK_PUFF_ALPHA], 0);
        const float puff_y = t->floats[BONNACON_FLOAT_PUFF + 1];
        bench.step();
        EXPECT_EQ(t->work[BONNACON_WORK_SHOTS], 2) << "phase 2 after 52 fading frames";
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(5, 4)));
        EXPECT_EQ(until_state(t, BONNACON_WALKING), 61);
        EXPECT_EQ(t->floats[BONNACON_FLOAT_PUFF + 1], puff_y) << "the puff stops when it has faded";
        EXPECT_EQ(t->work[BONNACON_WORK_COUNT], 180);
        EXPECT_EQ(t->anim_seq, 0);
        task_kill(t);
    }
}

// A wall ahead turns it through cells 6 and 7 without a wind-up.
TEST_F(BonnaconTest, TurnsAtAWall)
{
    fill(40, 38, 42, 44);  // a wall from x 400
    Task* t = make(355, 1, 6);
    t->work[BONNACON_WORK_COUNT] = 1000;
    ASSERT_GT(until_state(t, BONNACON_TURNING, 40), 0);
    EXPECT_EQ(t->anim_seq, 6);
    EXPECT_EQ(until_state(t, BONNACON_WALKING, 10), 2);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->orient, 0);
    const float x = t->x;
    bench.step();
    EXPECT_LT(t->x, x);
}

// A shot's angle is the whole part of 330 + 0.6 r (past 360 less 360) flying
// right, of 150 + 0.6 r flying left; speed (m + 1) x 1.55; cells 15 and 16 every
// 7 - m frames; a 10 x 10 shot box with attribute 2; it ends off the screen.
TEST_F(BonnaconTest, ShotAngleFlightBoxAndEnd)
{
    struct Case {
        int32_t right;
        int r;
        double degrees;
    };
    const Case cases[] = {{1, 0, 330}, {1, 50, 360}, {1, 51, 0}, {1, 100, 30}, {0, 0, 150}, {0, 50, 180}, {0, 100, 210}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " " << c.r);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, c.r)));
        Task* s = bench.spawn(16, bonnacon_shot_create, {.ints = {c.right, 2, 6}, .x = 320, .y = 240});
        const double a = c.degrees / 180.0 * 3.14159265358979;
        EXPECT_NEAR(s->floats[0], std::cos(a) * 3 * 1.55, 1e-4);
        EXPECT_NEAR(s->floats[1], std::sin(a) * 3 * 1.55, 1e-4);
        EXPECT_EQ(s->orient, c.right ? CREATURE_MIRROR : 0);
        EXPECT_EQ(s->z, TEST_FRONT_DEPTH);
        task_kill(s);
    }
    Task* s = bench.spawn(16, bonnacon_shot_create, {.ints = {1, 2, 6}, .x = 320, .y = 240});
    EXPECT_EQ(s->anim_seq, 15);
    EXPECT_EQ(frames_in_cell(s), 5);
    EXPECT_EQ(frames_in_cell(s), 5);
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    s->post_update_fn(s);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    const HitBox& b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    EXPECT_EQ(b.value, 6);
    EXPECT_EQ(b.attribute, 2);
    EXPECT_EQ(b.attack_id, 0);
    EXPECT_EQ(b.x, s->x - 5.0f);
    EXPECT_EQ(b.width, 10.0f);
    EXPECT_GT(frames_until_end(s, 200), 0);
}

// The shot ends when the shield stops it (sound 6) or it strikes the player (silent).
TEST_F(BonnaconTest, ShotEndsOnItsAttackResult)
{
    for (int32_t result : {1, 2}) {
        SCOPED_TRACE(result);
        bench.sounds.clear();
        Task* s = bench.spawn(16, bonnacon_shot_create, {.ints = {1, 0, 6}, .x = 320, .y = 240});
        s->attack_hit = result;
        EXPECT_FALSE(s->after_hit_fn(s));
        EXPECT_EQ(sound_count(6), result == 1 ? 1 : 0);
        task_kill(s);
    }
}

// Struck: a spark on its 40 x 40 body and the flash; the killing blow throws the
// defeat effect (kind 0, its drop) at its centre, shows cell 14, spends the
// placement on the first dying frame and fades in 17.
TEST_F(BonnaconTest, Defeat)
{
    Task* t = make(300, 1);
    t->work[BONNACON_WORK_COUNT] = 1000;
    weapon(t->x, t->y, 40, 40, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 1);
    EXPECT_EQ(count(fx_hit_spark_create), 1u);
    EXPECT_EQ(colour(t)[0], 255);
    weapon(t->x, t->y, 40, 40, 5);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, BONNACON_DYING);
    EXPECT_EQ(t->post_update_fn, nullptr);
    Task* e = only(fx_defeat_effect_create);
    EXPECT_EQ(e->ints[1], 0);
    EXPECT_EQ(e->ints[2], 3);
    EXPECT_EQ(e->x, t->x + 20 - 30);
    bench.step();
    EXPECT_EQ(t->anim_seq, BONNACON_DEAD_CELL);
    EXPECT_EQ(flag(2245), 1);
    EXPECT_EQ(frames_until_end(t), 17);
}

}  // namespace
