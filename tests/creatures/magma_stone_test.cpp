// The magma stones: the spawner's bursts and the stones' starting points; a
// stone's four draws, its flight, its landing (only falling, on a free cell, less
// than 10 px into a floor), its crumble into four fragments, its lava splash and
// its defeat with the kind-12 drop; the fragments' flight, landing and defeat.
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/magma_stone.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "player/drops.h"
#include "world/hitbox.h"

namespace {

struct MagmaStoneTest : CreatureTest {
    // p4 life 3, p5 damage 4, p6 drop value 2, p7 fragment life 2, p8 damage 5, p9 flag 7.
    Task* spawner(int32_t width, int32_t wait, int32_t length, int32_t interval)
    {
        return bench.place(
            {.type = 61, .params = {width, wait, length, interval, 3, 4, 2, 2, 5, 7}, .x = 200, .y = 420});
    }
    Task* stone(float x, float y, float b = 0.0f)
    {
        return bench.spawn(16, magmastone_stone_create, {.ints = {3, 4, 2, 2, 5, 7}, .floats = {b}, .x = x, .y = y});
    }
    Task* fragment(float x, float y, float vx, float vy)
    {
        return bench.spawn(16, magmastone_fragment_create, {.ints = {2, 5, 7}, .floats = {vx, vy}, .x = x, .y = y});
    }
    static void velocity(Task* t, float vx, float vy)
    {
        t->floats[MAGMASTONE_FLOAT_VX] = vx;
        t->floats[MAGMASTONE_FLOAT_VY] = vy;
    }
};

// A burst: one stone after p1 + 1 frames, then one every p3 + 1, p2 + 1 in all
// (2 when p2 is 0 or less); then the wait again.
TEST_F(MagmaStoneTest, BurstsFollowTheParameters)
{
    struct Case {
        int32_t length;
        std::vector<int> frames;  // frames with a new stone, from the first
    };
    const Case cases[] = {{2, {4, 6, 8, 12, 14, 16}}, {1, {4, 6, 10, 12}}, {0, {4, 6, 10, 12}}, {-3, {4, 6, 10, 12}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Task* s = spawner(100, 3, c.length, 1);
        std::vector<int> frames;
        for (int n = 1; n <= c.frames.back(); n++) {
            bench.step();
            if (count(magmastone_stone_create) > 0)
                frames.push_back(n);
            for (Task* st : ObjectBench::made_by(magmastone_stone_create))
                task_kill(st);
        }
        EXPECT_EQ(frames, c.frames);
        task_kill(s);
        bench.step();
    }
}

// The stone starts at x + w + b, b = (1 - 0.02 r) w for r = rng_below(101); w is
// half of p0, cut; then vx = 0.065 b, vy = -1.45 (1 + rng_below(5)), rotation
// 3.6 rng_below(101) cut, look 3 rng_below(3), in that order; sound 46 and a splash.
TEST_F(MagmaStoneTest, AStoneTakesItsFourDrawsInOrder)
{
    Task* s = spawner(101, 1000, 1, 1);  // w = 50
    const uint32_t seed = 4321;
    bench.seed(seed);
    const int r = rng_below(101), v = rng_below(5), rot = rng_below(101), look = rng_below(3);
    bench.seed(seed);
    magmastone_spawn_stone(s);
    const Task* t = only(magmastone_stone_create);
    ASSERT_NE(t, nullptr);
    const float b = (1.0f - 0.02f * float(r)) * 50.0f;
    EXPECT_EQ(t->x, 200.0f + 50.0f + b);
    EXPECT_EQ(t->y, 420.0f);
    EXPECT_EQ(t->floats[MAGMASTONE_FLOAT_VX], b * 0.065f);
    EXPECT_EQ(t->floats[MAGMASTONE_FLOAT_VY], -1.45f * float(1 + v));
    EXPECT_EQ(t->work[MAGMASTONE_WORK_ROTATION], int32_t(3.6f * float(rot)));
    EXPECT_EQ(t->work[MAGMASTONE_WORK_LOOK], 3 * look);
    EXPECT_EQ(t->life, 3);
    EXPECT_EQ(t->z, TEST_FRONT_DEPTH);
    EXPECT_EQ(sound_count(MAGMASTONE_SOUND_LEAP), 1);
    EXPECT_GT(ObjectBench::live_tasks(), 0);
}

// Rising it passes through terrain; falling it lands only on a free cell with
// its probe less than 10 px into a floor: life 0 (no boxes), look 0, bounce
// -0.35 vy, cell 12; cells 13 and 14 five frames apart, sound 44 and four
// fragments at 13, and the end at 15.
TEST_F(MagmaStoneTest, AStoneLandsAndCrumbles)
{
    // The floor's top is at 440: a point at 435 + 9.9 > 440 lands; inside the
    // floor's cells (solid at the point) it does not.
    Task* t = stone(300, 450);
    velocity(t, 0.0f, -5.0f);
    bench.step();
    EXPECT_EQ(t->state, MAGMASTONE_FLYING);  // rising through the floor
    task_kill(t);

    t = stone(300, 420);
    velocity(t, 1.0f, 4.0f);
    bench.step();
    ASSERT_EQ(t->state, MAGMASTONE_CRUMBLING);
    EXPECT_EQ(t->y + 20.0f, 440.0f);  // the probe's bottom on the floor
    EXPECT_EQ(t->life, 0);
    EXPECT_EQ(t->anim_seq, MAGMASTONE_STONE_CRUMBLE_CELL);
    const float bounce = (4.0f + 0.13f) * -0.35f;
    EXPECT_FLOAT_EQ(t->floats[MAGMASTONE_FLOAT_VY], bounce);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 0u);
    frames_in_cell(t);  // its timer runs on from the flight
    EXPECT_EQ(t->anim_seq, 13);
    EXPECT_EQ(sound_count(MAGMASTONE_SOUND_CRUMBLE), 1);
    const std::vector<Task*> f = ObjectBench::made_by(magmastone_fragment_create);
    ASSERT_EQ(f.size(), 4u);
    const float dx[4] = {-1.15f, 1.15f, -1.15f, 1.15f};
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[i]->ints[0], 2);
        EXPECT_EQ(f[i]->ints[1], 5);
        EXPECT_EQ(f[i]->ints[2], 7);
        EXPECT_FLOAT_EQ(f[i]->floats[MAGMASTONE_FLOAT_VX], 1.0f + dx[i]);
    }
    // Their vertical speeds: the stone's bounce plus -1.15 or +1.15, as thrown.
    EXPECT_LT(f[0]->floats[MAGMASTONE_FLOAT_VY], f[2]->floats[MAGMASTONE_FLOAT_VY]);
    EXPECT_EQ(frames_in_cell(t), 5);
    EXPECT_EQ(t->anim_seq, 14);
    EXPECT_EQ(frames_until_end(t, 10), 5);

    // Falling into a solid cell it does not land.
    t = stone(300, 445);
    velocity(t, 0.0f, 2.0f);
    bench.step();
    EXPECT_EQ(t->state, MAGMASTONE_FLYING);
}

// Lava (15..24) on the way down: a splash, sound 99 at pitch -475, the object
// depth + 6, and a fade with no drop and no spent placement.
TEST_F(MagmaStoneTest, AStoneSplashesInLava)
{
    fill(0, 40, 64, 44, 20);
    Task* t = stone(300, 398);
    velocity(t, 0.0f, 2.0f);
    bench.step();
    ASSERT_EQ(t->state, MAGMASTONE_FADING);
    EXPECT_EQ(sound_count(MAGMASTONE_SOUND_SPLASH), 1);
    EXPECT_EQ(sound_pitch(MAGMASTONE_SOUND_SPLASH), -475.0f);
    EXPECT_EQ(t->z, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(frames_until_end(t, 40), 18);
    EXPECT_EQ(count(drop_pickup_create), 0u);
    EXPECT_EQ(sound_count(MAGMASTONE_SOUND_PAYOUT), 0);
}

// Off the view's sides or bottom it ends silently; above the top it is unseen,
// makes no landing test and keeps its boxes.
TEST_F(MagmaStoneTest, AStoneAtTheViewsEdges)
{
    Task* t = stone(1, 200);
    velocity(t, -2.0f, 0.0f);
    EXPECT_EQ(frames_until_end(t, 1), 1);
    t = stone(300, 479);
    velocity(t, 0.0f, 2.0f);
    EXPECT_EQ(frames_until_end(t, 1), 1);
    EXPECT_EQ(count(drop_pickup_create), 0u);

    t = stone(300, -20);
    velocity(t, 0.0f, -1.0f);
    bench.step();
    EXPECT_EQ(t->work[MAGMASTONE_WORK_VISIBLE], 0);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 1u);
}

// Struck down (no flash): sound 21 only in a time stop, cell 13, look 0; the next
// update plays sound 8, releases the slot and gives a kind-12 drop (the orb).
TEST_F(MagmaStoneTest, AStoneStruckDownGivesItsDrop)
{
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        bench.sounds.clear();
        Task* t = stone(300, 200);
        velocity(t, 0.0f, -3.0f);
        const std::vector<HitBox> boxes = post_boxes(t, HITBOX_CREATURE_ATTACK);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].x, 285);
        EXPECT_EQ(boxes[0].width, 30);
        EXPECT_EQ(boxes[0].value, 4);
        t->damage = 1;
        t->after_hit_fn(t);
        EXPECT_EQ(t->life, 2);
        EXPECT_EQ(colour(t)[0], 0);
        EXPECT_EQ(sound_count(CREATURE_SOUND_HURT), 1);
        time_stop(stopped);
        t->damage = 2;
        t->after_hit_fn(t);
        time_stop(false);
        EXPECT_EQ(t->state, MAGMASTONE_FADING);
        EXPECT_EQ(t->anim_seq, MAGMASTONE_STONE_STRUCK_CELL);
        EXPECT_EQ(sound_count(CREATURE_SOUND_HURT), stopped ? 2 : 1);
        // The drop of kind 12 is kept on a roll of 3 or 8 of ten.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 3)));
        bench.step();
        EXPECT_EQ(sound_count(MAGMASTONE_SOUND_PAYOUT), 1);
        EXPECT_GT(count(drop_pickup_create), 0u);
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
        task_kill(t);
    }
}

// Fragments: cells 9..11 four frames apart; landing plays 102 at -112.5 and shows
// 15..17 five frames each; struck down a defeat effect of kind 3 (no drop).
TEST_F(MagmaStoneTest, Fragments)
{
    Task* f = fragment(300, 200, 0.0f, -3.0f);
    EXPECT_GE(f->anim_seq, 9);
    EXPECT_LE(f->anim_seq, 11);
    f->anim_seq = 9;
    EXPECT_EQ(frames_in_cell(f), 4);
    EXPECT_EQ(f->anim_seq, 10);
    const std::vector<HitBox> shot = post_boxes(f, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].value, 5);
    EXPECT_EQ(shot[0].width, 10);
    f->damage = 1;
    f->after_hit_fn(f);
    EXPECT_EQ(sound_count(CREATURE_SOUND_HURT), 1);
    EXPECT_EQ(colour(f)[0], 0);
    f->damage = 1;
    f->after_hit_fn(f);
    EXPECT_EQ(f->state, MAGMASTONE_CRUMBLING);
    EXPECT_EQ(f->anim_seq, MAGMASTONE_FRAGMENT_CRUMBLE_CELL);
    const Task* e = only(fx_defeat_effect_create);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ints[1], 3);
    EXPECT_EQ(e->ints[4], 7);
    EXPECT_EQ(frames_until_end(f, 40), 15);
    bench.step(5);
    EXPECT_EQ(count(drop_pickup_create), 0u);

    f = fragment(300, 428, 0.0f, 4.0f);
    bench.step();
    ASSERT_EQ(f->state, MAGMASTONE_CRUMBLING);
    EXPECT_EQ(f->y + 10.0f, 440.0f);
    EXPECT_EQ(sound_count(MAGMASTONE_SOUND_FRAGMENT_LANDS), 1);
    EXPECT_EQ(sound_pitch(MAGMASTONE_SOUND_FRAGMENT_LANDS), -112.5f);
}

}  // namespace
