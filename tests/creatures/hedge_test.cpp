// The hedge: the slope table its ball runs by, its walk and curl by strength, the
// ball taking a wall and the ceiling, wrapping round a ceiling's end, leaving a
// wall where it ends and landing, turning at the screen's edges, the drop-off,
// slide and uncurl, a fall out of the screen, its two box sizes and its defeat.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/hedge.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "render/anim_file.h"

namespace {

// Drives the hedge on the object bench one update at a time and checks its state, cell, speed,
// sounds and dust after each stretch. SetUp lays out the animation set, make places a walker, and
// ball turns that walker straight into a roller by writing its state and work slots. Where a test
// depends on chance, it plants a seed with a known draw and steps at once, so the seed must stay
// directly before the update that draws. Sounds and dust gather up between checks, so a test
// empties them before the part it wants to count.
struct HedgeTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(HEDGE_SET, 16, 40, 40, 8);
    }
    // Standing on the floor; p2 drop 0, p3 life 2, p4 contact 3, p5 ball contact 5, p6 value 0.
    Task* make(float x, int32_t facing, int32_t level = 2)
    {
        return bench.place({.type = 38, .params = {facing, level, 0, 2, 3, 5, 0}, .x = x, .y = FLOOR_Y - 40});
    }
    // A ball already rolling at its top speed on the surface.
    Task* ball(float x, float y, int32_t facing, int32_t mode = HEDGE_FLOOR)
    {
        // The walker is made first because its creation works out the top speed from the level;
        // the roll speed is then copied from it. Callers pass FLOOR_Y - 30 for the floor, 10 below
        // the walker's height, which matches the 10 that a real curl lowers it.
        Task* t = make(x, facing);
        t->y = y;
        t->state = HEDGE_ROLLING;
        t->anim_seq = HEDGE_BALL_CELL;
        t->work[CREATURE_WORK_FACING] = facing;
        t->work[HEDGE_WORK_SURFACE] = mode;
        t->floats[HEDGE_FLOAT_ROLL] = t->floats[HEDGE_FLOAT_TOP];
        return t;
    }
    // Steps before it looks, so the result is at least 1 even if the surface already matches. A
    // timeout gives -1, which is why callers assert a result above 0.
    int until_surface(Task* t, int32_t mode, int limit = 400)
    {
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (t->work[HEDGE_WORK_SURFACE] == mode)
                return n;
        }
        return -1;
    }
    int rolls_heard() const
    {
        int n = 0;
        for (int id : bench.sound_ids())
            n += id == HEDGE_SOUND_ROLL;
        return n;
    }
};

// Rounds to whole degrees so that the table can be compared exactly. It does not wrap the angle,
// so the function under test must itself return 315 and not -45.
float degrees(float radians)
{
    return std::round(radians * 180.0f / float(M_PI));
}

// Angles grow clockwise on the screen, as y points down: 0 is right, 90 down, 180 left. Cell 0x81
// faced left gives 135, whose cosine is negative and sine positive, so the ball runs left and
// down. On a ceiling the flat directions swap: facing 0 runs at 0 and facing 1 at 180. The last
// row shows that 0x81, a slope on the floor, counts as flat on a ceiling.
TEST(HedgeSurfaceAngle, TableBySlopeFacingAndSurface)
{
    const struct {
        uint8_t cell;
        int32_t facing, mode;
        float angle;
    } cases[] = {
        {0x81, 0, HEDGE_FLOOR, 135},   {0xA1, 1, HEDGE_FLOOR, 315},   {0x8E, 0, HEDGE_FLOOR, 225},
        {0xA3, 1, HEDGE_FLOOR, 45},    {0xA7, 0, HEDGE_FLOOR, 150},   {0x92, 1, HEDGE_FLOOR, 30},
        {0xAC, 0, HEDGE_FLOOR, 120},   {0xB3, 1, HEDGE_FLOOR, 60},    {0x00, 0, HEDGE_FLOOR, 180},
        {0x8B, 1, HEDGE_FLOOR, 0},     {0x97, 0, HEDGE_FLOOR, 180},   {0xB5, 0, HEDGE_CEILING, 315},
        {0xB6, 1, HEDGE_CEILING, 225}, {0xB8, 0, HEDGE_CEILING, 330}, {0xBA, 1, HEDGE_CEILING, 210},
        {0xBC, 0, HEDGE_CEILING, 300}, {0xBD, 1, HEDGE_CEILING, 240}, {0x80, 0, HEDGE_CEILING, 0},
        {0x80, 1, HEDGE_CEILING, 180}, {0x81, 0, HEDGE_CEILING, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << int(c.cell) << " facing " << c.facing << " mode " << c.mode);
        EXPECT_FLOAT_EQ(degrees(hedge_surface_angle(c.cell, c.facing, c.mode)), c.angle);
    }
}

// The expected values fit a walk of 0.55 x (level + 1), a top speed three times that and a delay
// of 7 - level: level 2 gives 1.65, 4.95 and 5. Level -3 must behave as level 0, not walk
// backwards.
TEST_F(HedgeTest, StrengthSetsWalkRollAndDelay)
{
    const struct {
        int32_t level, delay;
        float walk, top;
    } cases[] = {{0, 7, 0.55f, 1.65f}, {2, 5, 1.65f, 4.95f}, {-3, 7, 0.55f, 1.65f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(300, 1, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[HEDGE_WORK_DELAY], c.delay);
        EXPECT_FLOAT_EQ(t->floats[HEDGE_FLOAT_TOP], c.top);
        EXPECT_EQ(t->orient, CREATURE_MIRROR);
        const float x = t->x;
        bench.step(2);
        EXPECT_NEAR(t->x, x + 2 * c.walk, 1e-4);
        task_kill(t);
    }
}

TEST_F(HedgeTest, CurlsFromTheWalkIntoARollingBall)
{
    Task* t = make(200, 1, 2);
    ASSERT_NE(t, nullptr);
    // With 180 already walked, the next update takes the timer to 181 and makes the draw; a 0
    // curls it, where 1 or 2 in the other tests makes it look around.
    t->work[HEDGE_WORK_WALKED] = 180;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 0)));
    bench.step();
    ASSERT_EQ(t->state, HEDGE_CURLING);
    EXPECT_EQ(t->anim_seq, 11);
    EXPECT_EQ(t->work[HEDGE_WORK_WALKED], 181);  // the walk timer runs on into the roll
    // The roll starts at level 2's walking speed, a third of the top speed of 4.95.
    EXPECT_FLOAT_EQ(t->floats[HEDGE_FLOAT_ROLL], 1.65f);
    take_dust();
    bench.sounds.clear();
    const float y = t->y;
    ASSERT_GT(until_state(t, HEDGE_ROLLING), 0);
    EXPECT_EQ(t->anim_seq, HEDGE_BALL_CELL);
    EXPECT_GT(t->y, y);  // lowered by 10, then moved on the floor line
    EXPECT_EQ(t->work[HEDGE_WORK_SURFACE], HEDGE_FLOOR);
    EXPECT_EQ(take_dust(), std::vector<int>{1});
    EXPECT_EQ(rolls_heard(), 1);
    EXPECT_GT(t->floats[HEDGE_FLOAT_VX], 0.0f);
}

TEST_F(HedgeTest, AWallAheadTurnsItThroughCells10And9)
{
    // The map is filled in squares of 10 px, given as first column, first row, end column and end
    // row, so column 30 is x 300.
    fill(30, 0, 64, 44);  // a wall from x 300
    Task* t = make(250, 1, 2);
    // At 1.65 an update, 60 updates cover 99 px, ample for the 50 px between the start and the
    // wall.
    ASSERT_GT(until_state(t, HEDGE_TURNING, 60), 0);
    EXPECT_EQ(t->anim_seq, 10);
    // Level 2 has a delay of 5, hence 6 updates. Counting them also steps the creature into the
    // next cell, so the check that follows already sees cell 9.
    EXPECT_EQ(frames_in_cell(t), 6);  // D + 1 updates per cell
    EXPECT_EQ(t->anim_seq, 9);
    EXPECT_EQ(frames_in_cell(t), 6);
    EXPECT_EQ(t->state, HEDGE_WALKING);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->orient, 0);
}

TEST_F(HedgeTest, LooksAroundTurningItsHeadThenWalksTheOtherWay)
{
    Task* t = make(200, 1, 2);
    t->work[HEDGE_WORK_WALKED] = 180;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 2)));
    bench.step();
    ASSERT_EQ(t->state, HEDGE_LOOKING);
    EXPECT_EQ(t->anim_seq, 6);
    const float x = t->x;
    // The whole look takes 124 updates: 62 up to cell 7, 31 more until the mirror flips, then 30
    // and the one that draws. The second seed is planted only before that last update, so that the
    // draw of 8 falls there.
    bench.step(62);  // two looks of 31 updates
    EXPECT_EQ(t->anim_seq, 7);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
    bench.step(31);
    EXPECT_EQ(t->orient, 0);
    bench.step(30);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 8)));
    bench.step();
    EXPECT_EQ(t->state, HEDGE_WALKING);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_FLOAT_EQ(t->x, x);  // it stood still while looking
}

TEST_F(HedgeTest, TakesTheWallWithASoundThenTheCeilingSilently)
{
    fill(40, 0, 64, 44);  // a wall from x 400
    fill(0, 0, 64, 20);   // a ceiling down to y 200
    // The ball starts 100 px short of the wall and speeds along the floor at 4.95, well inside the
    // 400 updates that until_surface allows.
    Task* t = ball(300, FLOOR_Y - 30, 1);
    bench.sounds.clear();
    ASSERT_GT(until_surface(t, HEDGE_WALL_RIGHT), 0);
    EXPECT_EQ(rolls_heard(), 1);
    const float climb = t->floats[HEDGE_FLOAT_VY];
    EXPECT_FLOAT_EQ(t->floats[HEDGE_FLOAT_VX], 0.0f);
    EXPECT_LT(climb, 0.0f);
    bench.step(3);
    EXPECT_FLOAT_EQ(t->floats[HEDGE_FLOAT_VY], climb);  // the wall keeps its entry speed
    ASSERT_GT(until_surface(t, HEDGE_CEILING), 0);
    EXPECT_EQ(rolls_heard(), 1);
    bench.step();
    // Facing right on a ceiling means 180 degrees in the slope table, so the ball runs left, back
    // from the wall it has just climbed.
    EXPECT_LT(t->floats[HEDGE_FLOAT_VX], 0.0f);  // along the ceiling, away from the wall
    EXPECT_NEAR(t->y, 190.0f, 2.0f);  // its box's top just inside the ceiling line
}

TEST_F(HedgeTest, WrapsUpRoundTheEndOfACeiling)
{
    fill(20, 10, 64, 20);  // a ceiling slab ending at x 200
    // Facing 1 on a ceiling runs left, towards the slab's end at x 200. Past the end the ball must
    // climb the slab's side, which is then to its right.
    Task* t = ball(300, 190, 1, HEDGE_CEILING);
    ASSERT_GT(until_surface(t, HEDGE_WALL_RIGHT), 0);  // the slab's end on its right
    // The position is snapped to a 10 px column, so that the ball lies flush against the slab's
    // end.
    EXPECT_EQ(std::fmod(t->x, 10.0f), 0.0f);
    EXPECT_LT(t->floats[HEDGE_FLOAT_VY], 0.0f);
    EXPECT_FLOAT_EQ(t->floats[HEDGE_FLOAT_VX], 0.0f);
}

TEST_F(HedgeTest, LeavesAWallWhereItEndsAndLandsOnTop)
{
    fill(40, 30, 64, 44);  // a block 140 high from x 400
    Task* t = ball(300, FLOOR_Y - 30, 1);
    ASSERT_GT(until_surface(t, HEDGE_WALL_RIGHT), 0);
    ASSERT_GT(until_state(t, HEDGE_AIRBORNE), 0);
    EXPECT_GT(t->floats[HEDGE_FLOAT_VX], 0.0f);
    EXPECT_LT(t->floats[HEDGE_FLOAT_VY], 0.0f);
    // At 315 degrees the cosine and sine have the same size and opposite signs, so the ball leaves
    // up and to the right at equal speeds.
    EXPECT_NEAR(t->floats[HEDGE_FLOAT_VX], -t->floats[HEDGE_FLOAT_VY], 1e-4);  // 315 degrees
    take_dust();
    bench.sounds.clear();
    ASSERT_GT(until_state(t, HEDGE_ROLLING), 0);
    EXPECT_EQ(t->work[HEDGE_WORK_SURFACE], HEDGE_FLOOR);
    // The block's top is row 30, y 300, so a ball resting on it must be higher than that, not back
    // on the floor.
    EXPECT_LT(t->y, 300.0f);
    EXPECT_EQ(take_dust(), std::vector<int>{1});
    EXPECT_EQ(rolls_heard(), 1);
}

TEST_F(HedgeTest, TurnsAtTheScreensSideEdges)
{
    // The right edge is 600 because x is the left side of a 40 px cell on a 640 px screen. From
    // 595 the ball reaches 599.95, then passes 600 on the second update; from 3 it passes 0 on the
    // first. The tolerance of 15 allows for three moves of 4.95, 14.85 in all.
    const struct {
        float x;
        int32_t facing;
        float edge;
    } cases[] = {{595, 1, 600}, {3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing);
        Task* t = ball(c.x, FLOOR_Y - 30, c.facing);
        bench.step(3);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1 - c.facing);
        EXPECT_NEAR(t->x, c.edge, 15.0f);
        EXPECT_EQ(t->work[HEDGE_WORK_SURFACE], HEDGE_FLOOR);
        task_kill(t);
    }
}

TEST_F(HedgeTest, DropsOffSlidesAndUncurls)
{
    Task* t = ball(100, FLOOR_Y - 30, 1);
    // The walk timer that ran on into the roll also governs its end: at 300 a draw of 7 lets the
    // ball drop off.
    t->work[HEDGE_WORK_WALKED] = 300;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 7)));
    take_dust();
    bench.step();
    ASSERT_EQ(t->state, HEDGE_DROPPING);
    EXPECT_EQ(t->anim_seq, 13);
    EXPECT_EQ(take_dust(), std::vector<int>{1});
    ASSERT_GT(until_state(t, HEDGE_SLIDING), 0);
    EXPECT_EQ(t->work[HEDGE_WORK_SLIDE], 1);
    EXPECT_EQ(take_dust(), std::vector<int>{0});
    bench.sounds.clear();
    ASSERT_GT(until_state(t, HEDGE_UNCURLED), 0);
    EXPECT_EQ(t->anim_seq, 10);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{HEDGE_SOUND_UNCURL});
    ASSERT_GT(until_state(t, HEDGE_WALKING, 20), 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
}

TEST_F(HedgeTest, AFlightBelowTheScreenEndsItUndefeated)
{
    Task* t = ball(300, 300, 1);
    t->state = HEDGE_AIRBORNE;
    t->floats[HEDGE_FLOAT_VX] = 1.0f;
    t->floats[HEDGE_FLOAT_VY] = 7.8f;
    // Emptied only after the ball has been placed, since the floor would otherwise catch it and
    // set it rolling again.
    fill(0, 44, 64, 48, 0);  // no floor
    EXPECT_GT(frames_until_end(t, 60), 0);
    // Leaving the screen must not count as a defeat, so no defeat effect may appear.
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
}

TEST_F(HedgeTest, BoxesAreTheBallsOrTheWalkers)
{
    Task* t = make(200, 0);
    bench.step();
    post(t);
    const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, t);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->value, 3);
    EXPECT_FLOAT_EQ(contact->width, 30.0f);
    // Only the cell is changed, not the state, which shows that the cell alone picks the box:
    // contact goes from p4, 3, to p5, 5.
    t->anim_seq = HEDGE_BALL_CELL;
    post(t);
    contact = box_of(HITBOX_CREATURE_ATTACK, t);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->value, 5);
    EXPECT_FLOAT_EQ(contact->width, 40.0f);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, t), 1);
}

TEST_F(HedgeTest, DefeatedShowsCell15AndFades)
{
    Task* t = make(200, 0);
    bench.step();
    // A blow of 5 exceeds the life of 2. The state changes in the update of the hit, but the
    // defeated cell is set one update later.
    weapon(t->x, t->y, 40, 40, 5);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, HEDGE_DYING);
    bench.step();
    EXPECT_EQ(t->anim_seq, HEDGE_DEAD_CELL);
    EXPECT_GT(frames_until_end(t, 40), 0);
}

}  // namespace

namespace {

struct HedgeDrawTest : HedgeTest {
    // Set in the constructor because gtest runs it before SetUp, where the bench is prepared.
    HedgeDrawTest() { with_device = true; }
    // The result points into the bench's own list of draws, so use it before stepping again.
    std::vector<const BenchDraw*> enemy_draws() const
    {
        std::vector<const BenchDraw*> found;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == ObjectBench::system_texture_names[2])
                found.push_back(&d);
        return found;
    }
};

TEST_F(HedgeDrawTest, LookingAroundStandsOnCell8InOneBatch)
{
    // A height unlike the usual 40 makes the alignment visible: the top must lie at y + 41 - 24 =
    // y + 17, where a cell of 40 would start at y + 1.
    anim_set_by_id(HEDGE_SET)->cells[8].height = 24;
    Task* t = make(200, 1, 2);
    t->work[HEDGE_WORK_WALKED] = 180;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 1)));
    bench.step();
    ASSERT_EQ(t->state, HEDGE_LOOKING);
    bench.step();
    const auto draws = enemy_draws();
    ASSERT_EQ(draws.size(), 1u);
    // The base comes first and the head second in the same batch, so the head is painted over the
    // base.
    ASSERT_EQ(draws[0]->quad_count(), 2u);
    const GpuVertex* base = draws[0]->quad(0);
    const GpuVertex* head = draws[0]->quad(1);
    EXPECT_NEAR(base[0].y, t->y + 41.0f - 24.0f, 0.5f);  // its foot on the creature's floor line
    EXPECT_NEAR(base[3].y - base[0].y, 24.0f, 0.01f);
    EXPECT_NEAR(head[0].y, t->y - 8.0f, 0.5f);
    EXPECT_LT(base[0].u, base[1].u);  // cell 8 unmirrored
    EXPECT_GT(head[0].u, head[1].u);  // the head as the creature faces (right: mirrored)
}

}  // namespace
