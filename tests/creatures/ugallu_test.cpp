// The ugallu: its pace by level, the appearance out of white without boxes, the
// perch table and its arcs, the drop onto a floor, the charge and the dash with
// its flames, the crossings and the swoop back, a dash the shield stops, the
// blows, the defeat with and without item 63, the flames riding the body, and a
// full pool.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/ugallu.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Radians in one degree: the aim table is written in degrees, multiplied by this for the
// comparison, and its one computed row divides by it to get back to degrees.
constexpr float DEG = 3.14159265358979f / 180.0f;

struct PartAt {
    uint8_t id;
    int16_t x, y;
};
// Parts 0 and 1 (targets) well apart from part 2 (the body) and the limbs.
const std::vector<PartAt> PARTS = {{0, 20, 20},   {1, 180, 20},  {2, 100, 50},  {7, 100, 10},
                                   {11, 40, 90},  {12, 80, 90},  {13, 120, 90}, {14, 160, 90}};

MddFileDesc ugallu_model()
{
    MddFileDesc d;
    for (int i = 0; i < 23; i++)
        d.cells.push_back({int16_t(20 * (i % 20)), 0, 20, 20, {}});
    for (int s = 0; s < 16; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 6; k++) {
            MddKeySpec key{2, 2, {}};
            for (const PartAt& p : PARTS)
                key.parts.push_back({uint16_t(p.id), p.id, int16_t(p.x + (s >= 14 ? k : 0)), p.y, 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr int32_t LIFE = 6;
constexpr float PLACED_X = 220.0f, PLACED_Y = 180.0f;  // perch 1 once the creator lowers it by 10

// The helpers build on one another: make places the ugallu, hovering waits until it has appeared
// and then freezes it there, and draw_next or perch1_move lets go for a single frame under a
// chosen seed before freezing it again. A test thus picks one move and nothing else starts by
// chance.
struct UgalluTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(UGALLU_SET, ugallu_model());
    }
    // p0 amount 2, p1 kind 3, p2 level, p3 life 6, p5 contact 4 and experience,
    // p7 dash damage 8, p8 crossings.
    static std::vector<int32_t> params(int32_t level = 2, int32_t crossings = 2)
    {
        // Kept apart from make because the full-pool test spawns the ugallu directly, without a
        // placement, and needs the same values.
        return {2, 3, level, LIFE, 0, 4, 0, 8, crossings};
    }
    Task* make(int32_t level = 2, int32_t crossings = 2, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place(
            {.type = 134, .params = params(level, crossings), .actions = actions, .x = PLACED_X, .y = PLACED_Y});
    }
    // Fully appeared, hovering without moving on until asked.
    Task* hovering(int32_t level = 2, int32_t crossings = 2, std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(level, crossings, actions);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, UGALLU_HOVERING, 400), 0);
        // H is how long it hovers before it draws its next move. A value this large does not run
        // out within a test, so it stays put until a helper sets H back to 0.
        t->work[UGALLU_WORK_H] = 100000;
        return t;
    }
    // The hover's draw: the first draw gives r (and the second, for a move, r2).
    void draw_next(Task* t, int r, int second_n = 10, int r2 = 0)
    {
        t->work[UGALLU_WORK_H] = 0;
        t->work[UGALLU_WORK_HOVER] = 0;
        // The generator's state has 15 bits, so these 32768 seeds are all the states there are.
        // The search replays the hover's own draws in order, first below 10 and then, if asked
        // for, below second_n.
        for (uint32_t s = 0; s < 32768; s++) {
            rng_state = s;
            if (rng_below(10) != r)
                continue;
            if (second_n > 0 && rng_below(second_n) != r2)
                continue;
            // The trial draws have moved the state on, so the seed is set again to give the coming
            // frame the same draws from the start.
            bench.seed(s);
            break;
        }
        bench.step();
        // The step has just used the zero wait; putting the long one back keeps the next hover
        // from drawing again.
        t->work[UGALLU_WORK_H] = 100000;
    }
    // From perch 1: a first draw of 0, then the masked draw giving one of `v`.
    void perch1_move(Task* t, std::initializer_list<int> v)
    {
        t->work[UGALLU_WORK_H] = 0;
        t->work[UGALLU_WORK_HOVER] = 0;
        for (uint32_t s = 0; s < 32768; s++) {
            rng_state = s;
            if (rng_below(10) != 0)
                continue;
            // Perch 1 takes its second number from its own masked draw, so the search has to call
            // that same function; rng_below would give other numbers. Several values can lead to
            // one move, hence a list.
            if (std::find(v.begin(), v.end(), ugallu_perch1_draw()) != v.end()) {
                bench.seed(s);
                break;
            }
        }
        bench.step();
        t->work[UGALLU_WORK_H] = 100000;
    }
    Task* dashing(int32_t crossings = 2)
    {
        Task* t = hovering(2, crossings);
        // A first draw of 1 starts the charge, and a second_n of 0 leaves the draw after it
        // unchecked.
        draw_next(t, 1, 0);
        EXPECT_EQ(t->state, UGALLU_CHARGING);
        EXPECT_GT(until_state(t, UGALLU_DASHING, 200), 0);
        return t;
    }
    static AnimInstance* model_of(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[UGALLU_PTR_MODEL]); }
    // The body box is owned by this second task and not by the ugallu itself, so tests looking for
    // that box must ask for the proxy's.
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[UGALLU_PTR_PROXY]); }
    void strike_body(Task* t, int32_t damage)
    {
        // Part 2, the body, is at 100, 50, while the target parts 0 and 1 are at x 20 and 180. A
        // blow of 10 by 10 here reaches the body and neither target.
        weapon(t->x + 95, t->y + 45, 10, 10, damage);
        bench.step();
        weapons_away();
    }
};

TEST(UgalluPerches, EachPerchAndDrawLeadsToItsPerchByItsWay)
{
    // In these rows a drop goes to the next perch number and a hop to the one before. Arcs from
    // the middle perches 0 to 2 go to 3 or 4 with right unset and to 5 or 6 with it set; arcs from
    // the side perches 3 to 6 come back to 0, 1 or 2.
    const struct {
        int32_t p;
        int r;
        bool right;
        int32_t next;
        UgalluMove move;
    } cases[] = {
        {0, 2, false, 1, UgalluMove::drop}, {0, 0, false, 3, UgalluMove::arc},  {0, 9, true, 5, UgalluMove::arc},
        {1, 4, false, 2, UgalluMove::drop}, {1, 6, false, 3, UgalluMove::arc},  {1, 2, true, 5, UgalluMove::arc},
        {1, 7, false, 0, UgalluMove::hop},  {1, 3, false, 4, UgalluMove::arc},  {1, 0, true, 6, UgalluMove::arc},
        {2, 5, true, 1, UgalluMove::hop},   {2, 8, false, 4, UgalluMove::arc},  {2, 3, true, 6, UgalluMove::arc},
        {3, 1, false, 4, UgalluMove::drop}, {3, 4, false, 0, UgalluMove::arc},  {3, 8, true, 1, UgalluMove::arc},
        {4, 5, false, 3, UgalluMove::hop},  {4, 6, false, 1, UgalluMove::arc},  {4, 0, false, 2, UgalluMove::arc},
        {5, 7, true, 6, UgalluMove::drop},  {5, 2, true, 0, UgalluMove::arc},   {5, 3, true, 1, UgalluMove::arc},
        {6, 1, true, 5, UgalluMove::hop},   {6, 4, true, 1, UgalluMove::arc},   {6, 8, true, 2, UgalluMove::arc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("perch " + std::to_string(c.p) + " draw " + std::to_string(c.r));
        const UgalluPerchMove m = ugallu_next_perch(c.p, c.r, c.right);
        EXPECT_EQ(m.perch, c.next);
        EXPECT_EQ(m.move, c.move);
    }
}

TEST(UgalluPerches, ThePerch1DrawStepsTheGeneratorOnceAndKeepsThreeBits)
{
    for (uint32_t seed : {0u, 1u, 777u, 32766u}) {
        rng_state = seed;
        const int v = ugallu_perch1_draw();
        // The state is stepped once, but the value comes from a second step that is never stored.
        // Seed 0 gives the state 1021; then 1021 * 109 + 1021 = 112310, which modulo 32767 is
        // 14009, and its low three bits are 1. Note the mask in the first step and the modulo in
        // the second.
        const uint32_t stepped = (seed * 109u + 1021u) & 0x7FFFu;
        EXPECT_EQ(rng_state, stepped);
        EXPECT_EQ(v, int(((stepped * 109u + 1021u) % 32767u) & 7u));
    }
}

TEST(UgalluArcs, TheArcPassesThroughItsStartAndItsTarget)
{
    const struct {
        float sx, sy, tx, ty;
    } cases[] = {{220, 190, 60, 110}, {220, 190, 380, 270}, {60, 270, 220, 30}, {380, 110, 220, 350}};
    for (const auto& c : cases) {
        // The curve is y = a (v - x)^2 + b with its turning point at x = v, 0.7 of the way across
        // when rising and 0.3 when falling. From 220, 190 to 60, 110: v = 220 - 112 = 108, a = 80
        // / 10240 = 0.0078125 and b = 92, so it passes above its target before coming down on it.
        const UgalluArc a = ugallu_arc(c.sx, c.sy, c.tx, c.ty);
        const float up = c.ty <= c.sy ? 0.7f : 0.3f;
        EXPECT_FLOAT_EQ(a.v, c.sx + up * (c.tx - c.sx));
        EXPECT_NEAR(a.a * (a.v - c.sx) * (a.v - c.sx) + a.b, c.sy, 0.01f);
        EXPECT_NEAR(a.a * (a.v - c.tx) * (a.v - c.tx) + a.b, c.ty, 0.01f);
    }
}

TEST(UgalluAim, TheDashHeadingKeepsToItsFacingsClamps)
{
    // Facing left the heading stays within 165 to 195 degrees, facing right within 15 either side
    // of 0. Down is positive, so 100, 100 is 45 degrees and is cut to 15. A target behind goes to
    // the nearer limit by its angle: 180 becomes 345, but -100, 10, at about 174, becomes 15. Only
    // 100, 10 keeps its own angle, about 5.7.
    const struct {
        float dx, dy;
        bool right;
        float degrees;
    } cases[] = {
        {-100, 0, false, 180},  {-100, -100, false, 195}, {-100, 100, false, 165}, {100, 0, false, 165},
        {100, 0, true, 0},      {100, 100, true, 15},     {100, -100, true, 345},  {-100, 0, true, 345},
        {-100, 10, true, 15},   {100, 10, true, float(std::atan2(10.0, 100.0) / DEG)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ugallu_aim_angle(c.dx, c.dy, c.right), c.degrees * DEG, 1e-4f) << c.dx << ", " << c.dy;
}

TEST_F(UgalluTest, ThePaceByLevelKeepsFAndTheArcTimeInRangeAndALevelBelowZeroAsZero)
{
    // The rows fit straight lines in the level: f = 1.5 - 0.25 level, d = 5.25 (level + 1), h = 16
    // - 2 level, tween = 12 - 2 level and arc time = 30 f. Level 6 would give an arc time of 0 and
    // is held at 1, and level -1 gives the numbers of level 0.
    const struct {
        int32_t level;
        float f, d;
        int32_t h, tween, arc;
    } cases[] = {{-1, 1.5f, 5.25f, 16, 12, 45}, {2, 1.0f, 15.75f, 12, 8, 30}, {6, 0.0f, 36.75f, 4, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[UGALLU_FLOAT_F], c.f);
        EXPECT_FLOAT_EQ(t->floats[UGALLU_FLOAT_D], c.d);
        EXPECT_EQ(t->work[UGALLU_WORK_H], c.h);
        EXPECT_EQ(t->work[UGALLU_WORK_TWEEN], c.tween);
        EXPECT_EQ(t->work[UGALLU_WORK_ARC_TIME], c.arc);
        task_kill(t);
    }
}

TEST_F(UgalluTest, ItAppearsOutOfWhiteWithoutBoxesUntilItsColoursAreGone)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->y, PLACED_Y + 10.0f);
    EXPECT_EQ(t->layer, 12);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(colour(t)[3], 0);
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(sound_count(136), 1);
    EXPECT_EQ(colour(t)[3], 5);
    int frames = 1;
    while (t->state == UGALLU_APPEARING && frames < 200) {
        // Both callbacks stay unset during the appearance, so it can neither post boxes nor answer
        // a blow; they are set together with the change to hovering.
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        bench.step();
        frames++;
    }
    // The alpha rises from 0 to 255 by 5 in 51 frames, and only then does the white fade in 51
    // more. The count starts at 1 for the step taken before the loop.
    EXPECT_EQ(frames, 51 + 51);
    EXPECT_EQ(colour(t)[1], 0);
    EXPECT_EQ(colour(t)[3], 255);
    EXPECT_EQ(sound_count(136), 1);
    EXPECT_NE(t->post_update_fn, nullptr);
    EXPECT_NE(t->after_hit_fn, nullptr);
}

TEST_F(UgalluTest, AnArcLandsOnItsPerchAndAnArcToTheLeftSideTurnsItRight)
{
    Task* t = hovering();
    perch1_move(t, {2, 6});  // an arc to perch 3, facing left
    ASSERT_EQ(t->state, UGALLU_ARCING);
    EXPECT_EQ(t->work[UGALLU_WORK_PERCH], 3);
    // The start is the placed point after the creator lowered it by 10, so 190 and not 180; with
    // the target 60, 110 of perch 3 this gives the curve the flight is held against.
    const UgalluArc arc = ugallu_arc(220, 190, 60, 110);
    bench.sounds.clear();
    int n = 0;
    bool turned = false;
    while (t->state == UGALLU_ARCING && n < 300) {
        bench.step();
        n++;
        // The turn begins and ends within the flight, so it is gathered over the frames; by the
        // landing another sequence may be showing.
        turned |= model_of(t)->sequence == UGALLU_SEQ_TURN_RIGHT;
        if (t->state == UGALLU_ARCING && model_of(t)->key != 0 && model_of(t)->sequence != 2 + 0 + 8) {
            const float sx = t->x;
            EXPECT_NEAR(t->y, arc.a * (arc.v - sx) * (arc.v - sx) + arc.b, 0.05f);
        }
    }
    ASSERT_EQ(t->state, UGALLU_PERCHED);
    EXPECT_TRUE(turned) << "bound for the left side, it turns in the air";
    EXPECT_EQ(sound_count(157), 1) << "one lift-off: the turn flies on from its first key";
    // Compared exactly, because landing has to put it on the perch's own numbers. Adding up steps
    // along the curve could leave a small remainder that would carry over into the next arc's
    // start.
    EXPECT_EQ(t->x, 60.0f);
    EXPECT_EQ(t->y, 110.0f);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    ASSERT_GT(until_state(t, UGALLU_HOVERING, 200), 0);
}

TEST_F(UgalluTest, ADropFallsOntoTheFloorBelowWithDustAndTheLandingSound)
{
    Task* t = hovering();
    perch1_move(t, {1, 4});  // a drop to perch 2
    ASSERT_EQ(t->state, UGALLU_DROPPING);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    take_dust();
    bench.sounds.clear();
    ASSERT_GT(until_state(t, UGALLU_PERCHED, 300), 0);
    // It comes to rest 90 above the floor. During the fall it is at the front depth, and the
    // landing has to give it back its own, or it would stay in front of the scenery.
    EXPECT_EQ(t->y, FLOOR_Y - 90.0f);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(sound_count(159), 1);
    EXPECT_EQ(sound_pitch(159), 175.0f);
    EXPECT_EQ(take_dust(), std::vector<int>{0});
}

TEST_F(UgalluTest, TheChargeTurnsItBlueThenTheDashLeavesElevenFlamesInItsFirstTwelveFrames)
{
    Task* t = hovering();
    bench.sounds.clear();
    draw_next(t, 4, 0);
    ASSERT_EQ(t->state, UGALLU_CHARGING);
    EXPECT_EQ(sound_pitch(48), 175.0f);
    EXPECT_EQ(sound_pitch(113), -200.0f);
    // Starts at 1 because draw_next has already run the frame that began the charge; the 63 that
    // follow are 252 / 4.
    int frames = 1;
    while (t->state == UGALLU_CHARGING && frames < 200) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 1 + 63) << "the draw, then blue 0 to 252 by 4";
    EXPECT_EQ(colour(t)[1], 64);
    EXPECT_EQ(colour(t)[2], 255);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_FLOAT_EQ(t->floats[UGALLU_FLOAT_HEADING], 3.14159265f);
    const float x = t->x;
    // Two frames more than the flames take, so that a twelfth would be seen. The heading of pi is
    // straight left, and at level 2 the dash covers 15.75 a frame.
    for (int n = 1; n <= 14; n++) {
        bench.step();
        EXPECT_FLOAT_EQ(t->x, x - 15.75f * float(n));
    }
    const std::vector<Task*> flames = ObjectBench::made_by(ugallu_flame_create);
    ASSERT_EQ(flames.size(), 11u);
    std::vector<int32_t> delays;
    for (Task* f : flames)
        delays.push_back(f->work[UGALLU_FLAME_WORK_DELAY]);
    // Sorted because only the set of delays matters here, not the order in which the tasks are
    // listed.
    std::sort(delays.begin(), delays.end());
    EXPECT_EQ(delays, (std::vector<int32_t>{1, 3, 3, 3, 5, 5, 7, 7, 9, 9, 11}));
    const std::vector<HitBox> dash = post_boxes(t, HITBOX_WEAPON_TARGET);
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_FLOAT_EQ(dash[0].width, 174.0f);
    // During the dash the blockable box comes from the proxy while the wide target box is the
    // ugallu's own, and the body box is gone: it can be stopped by a shield but not hurt.
    EXPECT_EQ(boxes(HITBOX_BLOCKABLE_SHOT, t, proxy(t)), 1u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
}

TEST_F(UgalluTest, TheDashTurnsAtTheEdgesAndSwoopsBackAfterItsCrossings)
{
    for (int32_t crossings : {0, 1, 2}) {
        SCOPED_TRACE("crossings " + std::to_string(crossings));
        Task* t = dashing(crossings);
        int left = 0, right = 0, n = 0;
        while (t->state == UGALLU_DASHING && n < 400) {
            bench.step();
            n++;
            // The dash is put exactly on its limits, -250 and 690, which lie equally far from the
            // middle at 220, so one frame with equality stands for one turn.
            if (t->x == -250.0f)
                left++;
            if (t->x == 690.0f)
                right++;
            EXPECT_GE(t->x, -250.0f);
            EXPECT_LE(t->x, 690.0f);
        }
        ASSERT_EQ(t->state, UGALLU_RETURNING);
        // It starts toward the left and returns from the left edge, so the right edge is met once
        // less: two crossings are left, right, left. A value of 0 behaves as 1.
        EXPECT_EQ(left, std::max(crossings, 1));
        EXPECT_EQ(right, std::max(crossings, 1) - 1);
        EXPECT_TRUE(t->orient & CREATURE_MIRROR) << "facing right after the left edge";
        EXPECT_EQ(t->floats[UGALLU_FLOAT_TX], 100.0f);
        EXPECT_FLOAT_EQ(t->floats[UGALLU_FLOAT_VERTEX], 0.85f * 15.75f);
        ASSERT_GT(until_state(t, UGALLU_HOVERING, 400), 0);
        EXPECT_EQ(t->x, 220.0f);
        // The timer starts at minus three times H and has to climb to H, so the wait is four times
        // H in length.
        EXPECT_EQ(t->work[UGALLU_WORK_HOVER], -3 * 100000) << "a hover four times as long";
        // Flames are tasks of their own and may outlast the dash; removed here, they do not reach
        // the next row.
        for (Task* f : ObjectBench::made_by(ugallu_flame_create))
            task_kill(f);
        task_kill(t);
    }
}

TEST_F(UgalluTest, ADashTheShieldStopsKeepsOnlyItsTargetBoxAndTurnsBackAtTheNextEdge)
{
    Task* t = dashing(3);
    bench.step(3);
    const Task* p = bench.player_stand_in();
    bench.sounds.clear();
    bench.player_boxes.push_back({HITBOX_SHIELD, t->x + 20 - p->base_x, t->y + 30 - p->base_y, 40, 40});
    bench.step();
    // Removed after one frame, so that what follows comes from the single block and not from
    // meeting the shield again.
    bench.player_boxes.clear();
    ASSERT_EQ(t->state, UGALLU_BLOCKED);
    EXPECT_EQ(sound_count(6), 1);
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(boxes(HITBOX_BLOCKABLE_SHOT, t), 0u);
    EXPECT_EQ(post_boxes(t, HITBOX_WEAPON_TARGET).size(), 1u);
    const size_t flames = count(ugallu_flame_create);
    bench.step();
    // The block also lets go of the flames already made: after one more frame none of them rides
    // the body.
    for (Task* f : ObjectBench::made_by(ugallu_flame_create))
        EXPECT_NE(f->state, UGALLU_FLAME_RIDING);
    ASSERT_GT(until_state(t, UGALLU_RETURNING, 100), 0);
    EXPECT_EQ(t->x, -250.0f);
    // Three crossings were asked for, yet the first edge sends it back: a blocked dash does not
    // use up the rest.
    EXPECT_EQ(t->work[UGALLU_WORK_CROSSINGS], 1);
    EXPECT_LE(count(ugallu_flame_create), flames) << "no flames after the block";
}

TEST_F(UgalluTest, BlowsOnTheBodyHurtRedAndTheKillWaitsForTheRedToFade)
{
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        Task* t = hovering();
        bench.sounds.clear();
        strike_body(t, 2);
        EXPECT_EQ(t->life, LIFE - 2);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(sound_count(21), 1);
        bench.step(20);
        // A blow of 6 on the remaining 4 gives -2, which is kept when item 63 is held. Without the
        // item the life is put at 1, though the defeat runs through the same states.
        strike_body(t, LIFE);
        EXPECT_EQ(t->state, UGALLU_DEFEATED);
        EXPECT_EQ(t->life, held ? -2 : 1);
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(sound_count(21), 1) << "no hurt sound outside the time stop";
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(sound_count(8), 1);
        ASSERT_GT(until_state(t, UGALLU_FADING, 100), 0);
        EXPECT_EQ(colour(t)[0], 0);
        EXPECT_EQ(colour(t)[3], 255);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(sound_pitch(138), -225.0f);
        task_kill(t);
    }
}

TEST_F(UgalluTest, TheDefeatAppliesEveryActionWithItem63AndAllButTheFirstWithoutIt)
{
    const std::vector<PlacementFlagOp> actions = {{130, FLAG_OP_SET, 1}, {131, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        flag_clear_range(130, 132);
        Task* t = hovering(2, 2, actions);
        // Each round places another ugallu, so the second round's placement has index 1. Its
        // spawnable value is noted before the blow, because without the item it has to come
        // through the defeat unchanged.
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        strike_body(t, LIFE);
        ASSERT_GT(until_state(t, UGALLU_FADING, 100), 0);
        int updates = 0;
        while (colour(t)[1] < 255 && updates < 100) {
            // The payout waits for green to reach 255, 51 steps of 5, and flag 131 must not be set
            // a frame sooner. Both flags belong to the payout, but 130, the first action, is set
            // only with the item.
            EXPECT_EQ(flag(131), 0);
            bench.step();
            updates++;
        }
        EXPECT_EQ(updates, 51);
        EXPECT_EQ(flag(130), held ? 1 : 0);
        EXPECT_EQ(flag(131), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        // Each pair is the sprite's distance from the ugallu and its variant. Sorting by distance
        // lets the two ends be checked without relying on the order of creation.
        std::vector<std::pair<float, int32_t>> rising;
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            rising.push_back({r->x - t->x, r->ints[0]});
        std::sort(rising.begin(), rising.end());
        ASSERT_EQ(rising.size(), 10u);
        EXPECT_EQ(rising.front(), std::make_pair(23.0f, 0));
        EXPECT_EQ(rising.back(), std::make_pair(176.0f, 3));
        EXPECT_GT(count(drop_pickup_create), 0u);
        EXPECT_EQ(frames_until_end(t), 52);
        // Rising sprites and drops live on after the ugallu has ended, and the next round's count
        // of ten would include them.
        for (TaskFn f : {fx_rising_sprite_create, drop_pickup_create})
            for (Task* o : ObjectBench::made_by(f))
                task_kill(o);
    }
}

TEST_F(UgalluTest, FlamesRideTheBodyMirroredWhenItTurnsAndFadeWithoutIt)
{
    Task* t = dashing(2);
    bench.step(12);
    Task* first = nullptr;
    for (Task* f : ObjectBench::made_by(ugallu_flame_create))
        if (f->ints[0] == 0)
            first = f;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->layer, 12);
    EXPECT_FLOAT_EQ(first->x - t->x, 30.0f);
    EXPECT_FLOAT_EQ(first->y - t->y, 45.0f);
    for (int n = 0; n < 100 && !(t->orient & CREATURE_MIRROR); n++)
        bench.step();
    ASSERT_TRUE(t->orient & CREATURE_MIRROR);
    // One more frame lets the flame take up the body's new side. Its distance is mirrored within a
    // width of 200, so 30 becomes 170.
    bench.step();
    EXPECT_FLOAT_EQ(first->x - t->x, 170.0f) << "200 - 30 facing right";
    EXPECT_EQ(first->orient, t->orient);
    task_kill(t);
    bench.step();
    EXPECT_EQ(first->state, UGALLU_FLAME_ORPHANED);
    // Alpha falls by 15 from 255 and the flame ends below 16, so 16 falls reach 15. The step after
    // the kill has already made the first, which leaves 15.
    EXPECT_EQ(bench.frames_until_end(first, 40), 15) << "255 by 15 below 16, the first fall in the frame it was left";
}

TEST_F(UgalluTest, AFullPoolLeavesNoBodyBoxUntilTheProxyIsMadeAgain)
{
    std::vector<Task*> fillers;
    // One record is left free: the ugallu takes it and its proxy cannot be made. The fillers'
    // update does nothing but return true, so they hold their records.
    while (task_used_count < task_capacity - 1)
        fillers.push_back(task_create(16, [](Task* f) { f->update_fn = obj_callback_true; }));
    Task* t = bench.spawn(16, ugallu_create, {.ints = params(), .x = PLACED_X, .y = PLACED_Y});
    ASSERT_TRUE(creature_made(t));
    EXPECT_EQ(proxy(t), nullptr);
    // Called directly because the callback is not set until it has appeared. Without a proxy it
    // must post no body box, not even one with a null owner.
    ugallu_post_update(t);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, nullptr), 0);
    // No frame begins between the two calls, so the counts are put back to zero by hand; otherwise
    // the second check would include boxes of the first.
    for (int32_t& n : hitbox_counts)
        n = 0;
    task_kill(fillers.back());
    fillers.pop_back();
    post(t);
    EXPECT_EQ(t->post_update_fn, nullptr) << "no boxes before it has appeared";
    // A record is free again, so this call makes the proxy it lacked and posts the body box under
    // it in the same pass.
    ugallu_post_update(t);
    ASSERT_TRUE(creature_made(proxy(t)));
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, proxy(t)), 1);
    for (Task* f : fillers)
        task_kill(f);
}

}  // namespace
