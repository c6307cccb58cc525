// The skeltonL: its strength's delay and speed, the throw range (band, front,
// clear strip), the volley from its wind-up with a throw every 16 frames and the
// range checked again after it, the walk's stops and the stand's end, the
// two-step turn, a blow from behind turning it, its defeat with its two drops,
// and the thrown objects' spin, flight and end.
#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/skeltonl.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "player/drops.h"
#include "world/world.h"

namespace {

// This is the top of the box: 380 + 60 puts its feet at 440.
constexpr float FIG_Y = 380.0f;  // its 60-high box on the floor at 440

// Places the creature with its level, facing and number of throws open, and moves the player in or
// out of its throw range. The player matters in these tests because the creature looks for it
// while standing and may start a volley by itself.
struct SkeltonlTest : CreatureTest {
    // p1 level 2 (D 6, walk 2.25), p2 drop kind 1, p3 amount 5, p4 life 6, p5
    // contact 3, p6 throw speed 1, p7 throws per volley, p8 damage 4, p9 value 9;
    // its defeat sets flag 170.
    Task* make(float x, int32_t facing = 1, int32_t throws = 2, int32_t level = 2)
    {
        // The parameters run facing, level, drop kind, amount, life, contact, throw speed, throws,
        // damage, value. Level and throws are thus not in the order of this helper's arguments.
        return bench.place({.type = 33, .params = {facing, level, 1, 5, 6, 3, 1, throws, 4, 9},
                            .actions = {{170, FLAG_OP_SET, 1}},
                            .x = x, .y = FIG_Y});
    }
    // At y 0 the player is 380 above the creature, far beyond the 40 its throw range allows, so no
    // volley starts whichever way it faces.
    void player_away() { bench.player_move(40, 0); }
    // A start state whose first two rng_below(10) give a, then b.
    static uint32_t seed_for(int a, int b)
    {
        // Tries the seeds from 1 upwards until both draws fit, so a and b must lie from 0 to 9 or
        // the search does not end. It leaves the generator two draws past the seed it returns, and
        // the caller has to set that seed itself.
        for (uint32_t s = 1;; s++) {
            rng_state = s;
            const int x = rng_below(10);
            const int y = rng_below(10);
            if (x == a && y == b)
                return s;
        }
    }
    static std::vector<Task*> shots() { return ObjectBench::made_by(skeltonl_shot_create); }
};

TEST_F(SkeltonlTest, TheStrengthSetsItsCellDelayAndSpeed)
{
    const struct {
        int32_t level, delay;
        float speed;
    } cases[] = {{0, 10, 0.75f}, {2, 6, 2.25f}, {5, 0, 4.5f}, {-3, 10, 0.75f}};
    // The delay is 10 - 2 * level and the speed 0.75 * (level + 1): level 2 gives 6 and 2.25,
    // level 5 gives 0 and 4.5. A level below 0 counts as 0, as the case of -3 shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        player_away();
        dirty_free_records();
        Task* t = make(200, 1, 2, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[SKELTONL_WORK_DELAY], c.delay);
        EXPECT_FLOAT_EQ(t->floats[SKELTONL_FLOAT_SPEED], c.speed);
        EXPECT_EQ(t->work[SKELTONL_WORK_COUNT], 0);
        // Facing right is the mirrored picture here, and facing left the plain one.
        EXPECT_EQ(t->orient, CREATURE_MIRROR);
        EXPECT_EQ(t->life, 6);
        task_kill(t);
    }
}

TEST_F(SkeltonlTest, ThePlayerIsInRangeAheadWithinItsBandAlongAClearStrip)
{
    // The band runs from less than 40 above to less than 60 below, with both ends left out. The
    // player's middle must lie strictly ahead, so a distance of 0 fails and 1 passes.
    const struct {
        const char* name;
        int32_t facing;
        float d, dy;  // d: the player's middle ahead of its own x (right) or x (left)
        bool wall;
        bool in_range;
    } cases[] = {
        {"ahead, level", 1, 200, 0, false, true},
        {"39.9 above", 1, 200, -39.9f, false, true},
        {"40 above", 1, 200, -40, false, false},
        {"59.9 below", 1, 200, 59.9f, false, true},
        {"60 below", 1, 200, 60, false, false},
        {"d 0", 1, 0, 0, false, false},
        {"d 1", 1, 1, 0, false, true},
        {"behind", 1, -80, 0, false, false},
        {"behind a wall", 1, 200, 0, true, false},
        {"facing left, ahead", 0, 150, 0, false, true},
        {"facing left, d 0", 0, 0, 0, false, false},
        {"facing left, behind a wall", 0, 150, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_away();
        // Clears the wall that an earlier case may have built.
        floor_only();
        if (c.wall)
            fill(c.facing ? 30 : 12, 38, c.facing ? 31 : 13, 44);
        Task* t = make(200, c.facing);
        ASSERT_NE(t, nullptr);
        t->state = SKELTONL_STANDING;
        // Keeps the stand from ending during this one step, so that leaving it can only mean a
        // throw.
        t->work[SKELTONL_WORK_COUNT] = 50;
        t->anim_seq = 0;
        const float middle = c.facing ? t->x + c.d : t->x - c.d;
        // The player is placed by its left edge, 20 px before its middle. For the case of 150 to
        // the left, the middle is at 200 - 150 = 50 and the edge at 30.
        bench.player_move(middle - 20.0f, t->y + c.dy);
        bench.step();  // the stand-in's screen place; the stand runs the test too
        const bool in_range = t->state == SKELTONL_THROWING;
        EXPECT_EQ(in_range, c.in_range);
        if (in_range)
            EXPECT_EQ(t->anim_seq, SKELTONL_CELL_WIND_UP);
        // The step may have started a volley, so the stand is put back before the range test is
        // called by itself.
        t->state = SKELTONL_STANDING;
        EXPECT_EQ(skeltonl_player_in_throw_range(t), c.in_range) << "called alone";
        task_kill(t);
    }
}

TEST_F(SkeltonlTest, AVolleyThrowsEverySixteenFramesAfterTheWindUpThenLooksAgain)
{
    // With 0 throws the wind-up and the 16 frames after it still run, and nothing is thrown.
    for (int32_t throws : {2, 0}) {
        SCOPED_TRACE(testing::Message() << throws << " throws");
        player_away();
        Task* t = make(200, 1, throws);
        ASSERT_NE(t, nullptr);
        // Marker values that nothing else in the test sets, so finding them in a thrown object
        // shows that they were copied from the thrower.
        t->floats[SKELTONL_FLOAT_SHIFT] = 12.0f;
        t->floats[SKELTONL_FLOAT_SHIFT + 1] = 34.0f;
        bench.player_move(400, t->y);
        bench.step();
        ASSERT_EQ(t->state, SKELTONL_THROWING);
        // The delay D is 6 at level 2, which makes 7 frames.
        EXPECT_EQ(frames_in_cell(t), 7) << "the wind-up lasts D + 1";
        ASSERT_EQ(t->anim_seq, SKELTONL_CELL_THROW);
        bench.sounds.clear();
        for (int n = 1; n <= throws; n++) {
            // The check after 15 frames and again after one more pins the throw to the 16th,
            // neither earlier nor later.
            bench.step(15);
            EXPECT_EQ(shots().size(), size_t(n - 1));
            bench.step();
            ASSERT_EQ(shots().size(), size_t(n));
        }
        EXPECT_EQ(sound_count(52), throws);
        if (throws) {
            ASSERT_EQ(bench.sounds.size(), size_t(throws));
            EXPECT_EQ(bench.sounds[0].pitch, -175.0f);
            EXPECT_EQ(bench.sounds[0].volume, 1.0f);
            const Task* s = shots()[0];
            EXPECT_EQ(s->ints[2], 4);
            EXPECT_EQ(s->floats[SKELTONL_SHOT_FLOAT_SHIFT], 12.0f) << "the throws take its look";
            EXPECT_EQ(s->floats[SKELTONL_SHOT_FLOAT_SHIFT + 1], 34.0f);
        }
        // The volley done, the next period looks again: the player gone, it walks.
        player_away();
        bench.step(16);
        EXPECT_EQ(t->state, SKELTONL_WALKING);
        EXPECT_EQ(t->anim_seq, 0);
        // Objects still in flight would add to the next round's counts.
        for (Task* s : shots())
            task_kill(s);
        task_kill(t);
    }
}

TEST_F(SkeltonlTest, OnItsFirstAndFourthCellsItMayStopForTwentyTenOrFiveDelays)
{
    // The first draw decides whether it stops: 2 and 7 do, 4 does not. The second picks the length
    // in delays of 6 frames: a draw of 0 gives 20 * 6 = 120, 3 gives 10 * 6 = 60 and 9 gives 5 * 6
    // = 30.
    const struct {
        int stop, length;
        bool stands;
        int32_t countdown;
    } cases[] = {{2, 0, true, 120}, {7, 3, true, 60}, {2, 9, true, 30}, {4, 0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draws " << c.stop << ", " << c.length);
        player_away();
        Task* t = make(200);
        ASSERT_NE(t, nullptr);
        t->anim_seq = 2;
        // The third cell with its timer at the delay, so the very next update moves on to the
        // fourth cell, where the draws are made.
        t->work[CREATURE_WORK_TIMER] = 6;
        // Seeded after the placement, so that the first two draws are those of the walk.
        bench.seed(seed_for(c.stop, c.length));
        bench.step();
        EXPECT_EQ(t->anim_seq, 3);
        EXPECT_EQ(t->state, c.stands ? SKELTONL_STANDING : SKELTONL_WALKING);
        if (c.stands)
            EXPECT_EQ(t->work[SKELTONL_WORK_COUNT], c.countdown);
        task_kill(t);
    }
}

TEST_F(SkeltonlTest, AStandEndsInATurnOnDrawsZeroTwoAndFiveAndTheTurnTakesTwoHalfSteps)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        player_away();
        Task* t = make(200);
        ASSERT_NE(t, nullptr);
        t->state = SKELTONL_STANDING;
        // The stand ends on the next update, which makes the deciding draw.
        t->work[SKELTONL_WORK_COUNT] = 1;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        bench.step();
        const bool turns = r == 0 || r == 2 || r == 5;
        EXPECT_EQ(t->state, turns ? SKELTONL_TURNING : SKELTONL_WALKING);
        if (turns) {
            // Each half lasts 6 + 1 frames, and 2 * 7 is 14. Counting them also runs the turn to
            // its end, so the lines below see the creature already facing left and walking.
            EXPECT_EQ(frames_in_cell(t, 40), 14) << "two half-steps of D + 1";
            EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
            EXPECT_EQ(t->orient, 0);
            EXPECT_EQ(t->state, SKELTONL_WALKING);
        }
        task_kill(t);
    }
}

TEST_F(SkeltonlTest, ASurvivingBlowFromBehindTurnsItButNotFromTheFrontNorWhileTurning)
{
    const struct {
        const char* name;
        // It stands at 200 facing right, so a player at 100 is behind it and one at 300 in front.
        // The player's height plays no part here.
        float px;
        int32_t state;
        bool turns;
    } cases[] = {
        {"from behind", 100, SKELTONL_STANDING, true},
        {"from the front", 300, SKELTONL_STANDING, false},
        {"from behind while turning", 100, SKELTONL_TURNING, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(200);
        ASSERT_NE(t, nullptr);
        bench.player_move(c.px, 0);
        t->state = c.state;
        t->work[SKELTONL_WORK_COUNT] = 100;
        t->anim_seq = c.state == SKELTONL_TURNING ? SKELTONL_CELL_TURN : 1;
        // A turn caused by the blow starts its cell time afresh at 0. A 3 left in place shows that
        // the blow did not restart a turn already under way.
        t->work[CREATURE_WORK_TIMER] = 3;
        bench.sounds.clear();
        t->damage = 2;
        t->after_hit_fn(t);
        t->damage = 0;
        EXPECT_EQ(t->life, 4);
        EXPECT_EQ(sound_count(21), 1);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(t->state, c.turns || c.state == SKELTONL_TURNING ? SKELTONL_TURNING : c.state);
        EXPECT_EQ(t->work[CREATURE_WORK_TIMER], c.turns ? 0 : 3);
        task_kill(t);
    }
}

TEST_F(SkeltonlTest, ItsDefeatThrowsTheEffectWithoutADropThenItsOwnTwoDrops)
{
    // The time stop changes one thing here: the fatal blow makes the hurt sound in it and is
    // silent otherwise. Drops, effect and flag are the same in both rounds.
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "in a time stop" : "running");
        player_away();
        Task* t = make(200);
        ASSERT_NE(t, nullptr);
        time_stop(stopped);
        bench.sounds.clear();
        const size_t drops = count(drop_pickup_create);
        t->damage = 9;
        t->after_hit_fn(t);
        t->damage = 0;
        // Lifted before the dying frames are counted, so that both rounds count them with time
        // running.
        time_stop(false);
        EXPECT_EQ(t->state, SKELTONL_DYING);
        EXPECT_EQ(sound_count(21), stopped ? 1 : 0);
        const Task* e = ObjectBench::made_by(fx_defeat_effect_create).back();
        // Zero kind and value keep the effect from leaving a drop of its own beside the two that
        // the creature makes.
        EXPECT_EQ(e->ints[2], 0) << "the effect's drop kind";
        EXPECT_EQ(e->ints[4], 0) << "and its value";
        EXPECT_EQ(e->x + 30.0f, t->x + 30.0f);
        EXPECT_EQ(e->y + 30.0f, t->y + 30.0f);
        EXPECT_GE(count(drop_pickup_create), drops + 2) << "its coins and its experience orb";
        post(t);
        // Once dying it posts no body, so it cannot be hit again and defeated twice.
        EXPECT_EQ(box_of(HITBOX_CREATURE_BODY, t), nullptr);
        EXPECT_EQ(frames_until_end(t, 40), 18);
        EXPECT_EQ(flag(170), 1);
        // The second round must start with the flag at 0, or its check would pass on the first
        // round's defeat.
        flag_op(0, FLAG_OP_ZERO, 170);
    }
}

TEST_F(SkeltonlTest, AThrowSpinsFliesLevelAndEndsOnTerrainOrPastTheBand)
{
    const struct {
        const char* name;
        int32_t facing;
        float x;
        bool wall;
        int frames;
    } cases[] = {
        {"right to the band's end", 1, 300, false, 0},
        {"left to the band's end", 0, 300, false, 0},
        {"right into a wall", 1, 300, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        if (c.wall)
            fill(40, 30, 41, 44);  // a wall from x 400
        // The numbers are facing, throw speed and damage. A throw speed of 1 gives 3.4 px a frame.
        Task* s = bench.spawn(5, skeltonl_shot_create,
                              {.ints = {c.facing, 1, 4}, .floats = {0.0f, 0.0f, 0.0f}, .x = c.x, .y = 380});
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->floats[SKELTONL_SHOT_FLOAT_SPEED], 3.4f);
        EXPECT_EQ(s->orient, c.facing ? CREATURE_MIRROR : 0);
        EXPECT_EQ(s->depth, TEST_DEPTH_BASE + 8);
        int angle = 0;
        float x = c.x;
        const int n = bench.frames_until_end(s, 200, [&](int) {
            angle += c.facing ? 45 : -45;
            // Turning right it counts 45, 90 up to 360 and then 45 again, as 360 itself is kept.
            // Turning left it goes from 0 to 315 and down to 0.
            angle = angle > 360 ? angle - 360 : angle < 0 ? angle + 360 : angle;
            x += c.facing ? 3.4f : -3.4f;
            EXPECT_EQ(s->work[SKELTONL_SHOT_WORK_ANGLE], angle);
            EXPECT_NEAR(s->x, x, 1e-3f);
            EXPECT_EQ(s->y, 380.0f);
        });
        ASSERT_GT(n, 0);
        // The end position is worked out from the frame count because the task is gone by then.
        // From 300 it takes 95 frames to pass 620 (623) and 83 to pass 20 on the left (17.8). The
        // wall at 400 meets the probe at about 385, after some 25 frames.
        const float end = c.x + (c.facing ? 3.4f : -3.4f) * float(n);
        if (c.wall)
            EXPECT_GE(end + 15.0f, 400.0f) << "its probe square met the wall";
        else if (c.facing)
            EXPECT_GT(end, 620.0f);
        else
            EXPECT_LT(end, 20.0f);
    }
    Task* s = bench.spawn(5, skeltonl_shot_create, {.ints = {1, 1, 4}, .floats = {0.0f, 0.0f, 0.0f}, .x = 300, .y = 200});
    post(s);
    const HitBox* b = box_of(HITBOX_BLOCKABLE_SHOT, s);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 295.0f) << "centred on its position";
    EXPECT_EQ(b->value, 4);
}

}  // namespace
