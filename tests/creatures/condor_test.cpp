// The condor: the half-width fitted to the screen, its numbers by strength, the
// ellipse with its half-circles and pose table, the dive at a player ahead and
// below, the climb back with its flaps and sound 157, its boxes by state, and a
// defeat that tumbles on with its last velocity while it fades.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/condor.h"
#include "creatures/pattern.h"
#include "creatures_env.h"

namespace {

// Each case places one condor through the bench, steps whole frames and reads the task's own
// slots. Cases often write the half-circle counter or the arc right after creation, so that the
// outcome does not hang on the count the creator chose. The player's position is the other input,
// since it decides whether a dive starts.
struct CondorTest : CreatureTest {
    void SetUp() override
    {
        // The base set-up must come first: it starts the bench and makes the player that the next
        // line moves.
        CreatureTest::SetUp();
        bench.player_move(40, 0);  // above it: no dive
    }
    // p1 drop 0, p4 life 2, p5 contact 3, p6 dive contact 7, p7 value 0.
    Task* make(float x, float y, int32_t facing = 0, int32_t w = 100, int32_t level = 1,
               std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place(
            {.type = 24, .params = {facing, 0, level, w, 2, 3, 7, 0}, .actions = actions, .x = x, .y = y});
    }
    // Updates until the state is left (at most limit).
    int while_in(Task* t, int32_t state, int limit = 400)
    {
        int n = 0;
        while (t->state == state && n < limit) {
            bench.step();
            n++;
        }
        return n;
    }
};

TEST_F(CondorTest, TheHalfWidthIsFittedToScreenX0To580AndIsAtLeast1)
{
    // The x counts within its own 640 px screen, and the nearer of the bounds 0 and 580 limits the
    // width. At 700 the screen x is 60, so 100 becomes 60; at 550 there are 580 - 550 = 30 left;
    // at 1220 the screen x is 580, which leaves 0 and so gives 1.
    const struct {
        float x;
        int32_t w, fitted;
    } cases[] = {
        {300, 100, 100}, {50, 100, 50},  {700, 100, 60}, {550, 100, 30},
        {300, 0, 1},     {0, 40, 1},     {600, 10, 1},   {1220, 50, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " w " << c.w);
        EXPECT_EQ(condor_fit_half_width(c.x, c.w), c.fitted);
    }
    Task* t = make(550, 100, 0, 100);
    ASSERT_NE(t, nullptr);
    // The fitted width replaces the parameter itself, and the derived numbers follow from it: 30 *
    // 30 = 900 and pose edges at three quarters of it, 22.5 to either side.
    EXPECT_EQ(t->ints[3], 30);
    EXPECT_EQ(t->work[CONDOR_WORK_HALF_WIDTH_SQ], 900);
    EXPECT_FLOAT_EQ(t->floats[CONDOR_FLOAT_POSE_EDGE], 22.5f);
    EXPECT_FLOAT_EQ(t->floats[CONDOR_FLOAT_POSE_EDGE_LEFT], -22.5f);
}

TEST_F(CondorTest, CreationSetsItsNumbersHomeAndFacing)
{
    // The rows fit a delay of 8 - level and a speed of 1.25 * (level + 1), with a negative level
    // counted as 0: level 4 gives 4 and 6.25, level -3 gives 8 and 1.25.
    const struct {
        int32_t facing, level, flap_delay;
        float speed;
        uint16_t orient;
    } cases[] = {{0, 1, 7, 2.5f, 0}, {1, 4, 4, 6.25f, CREATURE_MIRROR}, {0, -3, 8, 1.25f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // Without the garbage, a slot the creator forgot to set could hold zero by luck and pass
        // the checks below.
        dirty_free_records();
        Task* t = make(300, 150, c.facing, 100, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[CONDOR_WORK_FLAP_DELAY], c.flap_delay);
        EXPECT_FLOAT_EQ(t->floats[CONDOR_FLOAT_SPEED], c.speed);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing);
        EXPECT_EQ(t->orient, c.orient);
        EXPECT_EQ(t->floats[CONDOR_FLOAT_HOME_X], 300.0f);
        EXPECT_EQ(t->floats[CONDOR_FLOAT_HOME_Y], 150.0f);
        EXPECT_EQ(t->y, 160.0f) << "the start of the lower arc";
        EXPECT_EQ(t->work[CONDOR_WORK_UPPER_ARC], 0);
        EXPECT_EQ(t->work[CONDOR_WORK_ROTATION], 0);
        // The starting count varies, so only its range can be checked; at least 1 means a new
        // condor cannot dive at once.
        EXPECT_GE(t->work[CONDOR_WORK_HALF_CIRCLES], 1);
        EXPECT_LE(t->work[CONDOR_WORK_HALF_CIRCLES], 5);
        for (int f : {0, 1, 7, 8, 9, 10})
            EXPECT_EQ(t->floats[f], 0.0f) << "float slot " << f;
        // The fixture gives the foreground depth and the object depth base different values, 57
        // and 20, so this shows which of them was used.
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(t->life, 2);
        task_kill(t);
    }
}

TEST_F(CondorTest, ItCirclesItsEllipseHalfCircleByHalfCircleWithThePoseTable)
{
    // Each row: the pose cells (F > A, middle, F <= -A) and the mirror on each arc.
    const struct {
        int32_t facing;
        uint16_t ahead, behind;
        uint16_t upper_orient, lower_orient;
    } cases[] = {{1, 1, 2, 0, CREATURE_MIRROR}, {0, 2, 1, CREATURE_MIRROR, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing);
        Task* t = make(300, 150, c.facing, 100, 1);  // 2.5 px an update
        // Three half-circles end within the loop, so starting from 5 keeps the counter above zero
        // throughout.
        t->work[CONDOR_WORK_HALF_CIRCLES] = 5;
        int ends = 0, first_end = 0;
        for (int n = 1; n <= 203; n++) {
            // Read before the step, so that a change of arc can be noticed after it.
            const int32_t arc = t->work[CONDOR_WORK_UPPER_ARC];
            bench.step();
            const float f = t->floats[CONDOR_FLOAT_ALONG];
            ASSERT_EQ(t->state, CONDOR_CIRCLING);
            ASSERT_FLOAT_EQ(t->x, 300.0f + f);
            const bool upper = t->work[CONDOR_WORK_UPPER_ARC] != 0;
            // The ellipse is 10 px high to either side of home. With F at 60 the root is sqrt(100
            // * 0.64) = 8, so y is 158 on the lower arc and 142 on the upper one.
            const float rise = std::sqrt(100.0f * (1.0f - f * f / 10000.0f));
            ASSERT_NEAR(t->y, upper ? 150.0f - rise : 150.0f + rise, 1e-3f) << "update " << n;
            // Both edges are strict: F at exactly 75 still shows the middle cell, while F at
            // exactly -75 already shows the one behind.
            ASSERT_EQ(t->anim_seq, f > 75.0f ? c.ahead : f > -75.0f ? 0 : c.behind) << "update " << n;
            ASSERT_EQ(t->orient, upper ? c.upper_orient : c.lower_orient) << "update " << n;
            if (t->work[CONDOR_WORK_UPPER_ARC] != arc) {
                ends++;
                if (!first_end)
                    first_end = n;
                // The step that passes the end is pulled back to the width, which also keeps the
                // ellipse's root from going negative.
                ASSERT_FLOAT_EQ(std::fabs(f), 100.0f);
            }
        }
        EXPECT_EQ(first_end, 41) << "from the middle: 40 steps to the end, the 41st passes it";
        // Crossing 200 px takes 80 steps and one more to pass the end, so the arcs change at
        // updates 41, 122 and 203, the last of the loop.
        EXPECT_EQ(ends, 3) << "then a half-circle every 81 updates (F lands on w exactly, the next step passes it)";
        EXPECT_EQ(t->work[CONDOR_WORK_HALF_CIRCLES], 2);
        task_kill(t);
    }
}

TEST_F(CondorTest, ItDivesOnlyWithNoHalfCirclesLeftAtAPlayerAheadAndBelow)
{
    // The condor is at (300, 160) moving left, so ahead means a smaller x and below means a y over
    // 160. Each of the last three rows breaks just one of the three conditions.
    const struct {
        const char* name;
        int32_t half_circles;
        float px, py;  // the player's room position
        bool dives;
    } cases[] = {
        {"ahead and below", 0, 200, 300, true},
        {"behind", 0, 400, 300, false},
        {"ahead, above", 0, 200, 100, false},
        {"ahead and below, half-circles left", 1, 200, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, 150, 0, 100, 1);  // moving left
        t->work[CONDOR_WORK_HALF_CIRCLES] = c.half_circles;
        bench.player_move(c.px, c.py);
        const float y = t->y;
        bench.step();
        EXPECT_EQ(t->state == CONDOR_DIVING, c.dives);
        if (c.dives) {
            EXPECT_EQ(t->y, y) << "the dive's first update does not move it";
            const float a = std::atan2(c.py - y, c.px - t->x);
            EXPECT_FLOAT_EQ(t->floats[CONDOR_FLOAT_ANGLE], a);
            // The cast drops the fraction: from (300, 160) to (200, 300) the angle is about 125.5
            // degrees, stored as 125.
            EXPECT_EQ(t->work[CONDOR_WORK_ROTATION], int32_t(a * 180.0f / float(M_PI)));
            EXPECT_EQ(t->floats[CONDOR_FLOAT_TARGET_Y], c.py);
            EXPECT_EQ(t->anim_seq, CONDOR_DIVE_CELL);
            EXPECT_EQ(t->orient, 0);
            EXPECT_EQ(t->floats[CONDOR_FLOAT_OFFSET_Y], -10.0f);
        }
        task_kill(t);
    }
}

TEST_F(CondorTest, TheDiveSpeedsUpPassesBelowItsTargetThenTheClimbFlapsBackToTheMiddleOfItsArc)
{
    for (int32_t arc : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "upper arc " << arc);
        Task* t = make(300, 150, 0, 100, 1);
        t->work[CONDOR_WORK_HALF_CIRCLES] = 0;
        t->work[CONDOR_WORK_UPPER_ARC] = arc;
        // About 253 px away, far enough for the dive to reach its top speed before it passes the
        // target.
        bench.player_move(220, 400);
        bench.step();
        ASSERT_EQ(t->state, CONDOR_DIVING);
        // The direction is fixed when the dive starts; the loop below expects every step to follow
        // this one angle.
        const float a = t->floats[CONDOR_FLOAT_ANGLE];
        post(t);
        const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, t);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->value, 7);
        EXPECT_FLOAT_EQ(contact->x, t->x + 20.0f);
        EXPECT_FLOAT_EQ(contact->width, 40.0f);
        EXPECT_FLOAT_EQ(contact->height, 40.0f);
        float speed = 0.0f;
        while (t->state == CONDOR_DIVING) {
            const float x = t->x, y = t->y;
            bench.step();
            // The speed grows before the move, so the first moving update already covers 0.35 px.
            // After 28 updates it is 9.8, still below 10, so a 29th addition takes it to 10.15,
            // where it stays.
            if (speed < 10.0f)
                speed += 0.35f;
            // This also holds for the update that leaves the state: the last dive step is made in
            // full before the climb takes over.
            ASSERT_NEAR(t->x - x, std::cos(a) * speed, 1e-3f);
            ASSERT_NEAR(t->y - y, std::sin(a) * speed, 1e-3f);
        }
        EXPECT_GT(t->y, 400.0f);
        EXPECT_FLOAT_EQ(speed, 10.15f) << "it grows while below 10";
        EXPECT_EQ(t->state, CONDOR_CLIMBING);
        EXPECT_EQ(t->anim_seq, CONDOR_CLIMB_CELL);
        EXPECT_EQ(t->work[CONDOR_WORK_ROTATION], 0);
        EXPECT_EQ(t->floats[CONDOR_FLOAT_OFFSET_Y], 0.0f);
        EXPECT_EQ(t->orient, arc ? CREATURE_MIRROR : 0);
        // The middle of an arc lies 10 px above or below the home y of 150.
        const float back = arc ? 140.0f : 160.0f;
        const float to = std::atan2(back - t->y, 300.0f - t->x);
        // The angle is kept from 0 up to a full turn. Flying up gives a negative atan2, so on the
        // lower arc about -1.25 becomes about 5.03.
        EXPECT_FLOAT_EQ(t->floats[CONDOR_FLOAT_ANGLE], to < 0.0f ? to + 2.0f * float(M_PI) : to);
        EXPECT_NEAR(std::hypot(t->floats[CONDOR_FLOAT_VX], t->floats[CONDOR_FLOAT_VY]), 2.5f, 1e-4f);
        // The counter was 0 for the dive; a fresh count makes it circle again before another dive.
        EXPECT_GE(t->work[CONDOR_WORK_HALF_CIRCLES], 1);
        post(t);
        contact = box_of(HITBOX_CREATURE_ATTACK, t);
        ASSERT_NE(contact, nullptr);
        // Back to the ordinary contact value and the wide, flat box; the dive had its own value of
        // 7 and a square box.
        EXPECT_EQ(contact->value, 3);
        EXPECT_FLOAT_EQ(contact->width, 60.0f);
        EXPECT_FLOAT_EQ(contact->height, 20.0f);
        // The climb: cells 4, 5, 6, 4, ... each held 8 updates, 157 on every 5.
        bench.sounds.clear();
        std::vector<uint16_t> cells;
        bench.player_move(40, 0);
        while (t->state == CONDOR_CLIMBING) {
            // The climb begins on cell 4, so the first change recorded is to 5.
            const uint16_t cell = t->anim_seq;
            bench.step();
            // The state test leaves out the change to cell 0 on arrival, which belongs to
            // circling.
            if (t->state == CONDOR_CLIMBING && t->anim_seq != cell)
                cells.push_back(t->anim_seq);
        }
        // This has to stop the case when it fails, because the next line reads four elements from
        // the start.
        ASSERT_GE(cells.size(), 4u);
        EXPECT_EQ(std::vector<uint16_t>(cells.begin(), cells.begin() + 4), (std::vector<uint16_t>{5, 6, 4, 5}));
        const int fives = int(std::count(cells.begin(), cells.end(), uint16_t(5)));
        EXPECT_EQ(sound_count(CONDOR_SOUND_FLAP), fives);
        for (const BenchSound& s : bench.sounds) {
            EXPECT_NEAR(s.volume, 120.0f / 127.0f, 1e-6f);
            EXPECT_EQ(s.pitch, 25.0f);
        }
        EXPECT_EQ(t->state, CONDOR_CIRCLING);
        // Exact equality, because arrival puts it on the spot; steps of 2.5 px along a slanted
        // line would not end there by themselves.
        EXPECT_EQ(t->x, 300.0f);
        EXPECT_EQ(t->y, back);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->floats[CONDOR_FLOAT_ALONG], 0.0f);
        EXPECT_EQ(t->work[CONDOR_WORK_UPPER_ARC], arc);
        // It circles on from the middle in its old direction.
        bench.step();
        EXPECT_FLOAT_EQ(t->floats[CONDOR_FLOAT_ALONG], -2.5f);
        task_kill(t);
    }
}

TEST_F(CondorTest, DefeatedItTumblesOnWithItsLastVelocityWhileItFades)
{
    const struct {
        const char* name;
        bool in_dive;
    } cases[] = {{"circling", false}, {"diving", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, 150, 1, 100, 1, {{142, FLAG_OP_SET, 1}});
        // The task ends during this case, so its end is asked of the reference and not of the raw
        // pointer.
        const TaskRef held(t);
        if (c.in_dive) {
            t->work[CONDOR_WORK_HALF_CIRCLES] = 0;
            bench.player_move(420, 430);
            // The first update only starts the dive; the other four move it, so it has a velocity
            // to carry on with when struck.
            bench.step(5);
            ASSERT_EQ(t->state, CONDOR_DIVING);
        } else {
            bench.step(5);
        }
        // The blow covers the box of the current state, and its damage of 5 is more than the life
        // of 2.
        const CreatureRect box = c.in_dive ? CreatureRect{20, 10, 40, 40} : CreatureRect{10, 10, 60, 20};
        weapon(t->x + box.x, t->y + box.y, box.width, box.height, 5);
        bench.step();
        // The weapon goes before the tumble, so that the fall is watched without it.
        weapons_away();
        ASSERT_EQ(t->state, CONDOR_DEFEATED);
        EXPECT_EQ(count(fx_defeat_effect_create), 1u);
        const float vx = t->floats[CONDOR_FLOAT_VX];
        EXPECT_NE(vx, 0.0f);
        float x = t->x, y = t->y, vy = t->floats[CONDOR_FLOAT_VY];
        const int n = bench.frames_until_end(t, 40, [&](int) {
            EXPECT_EQ(t->anim_seq, CONDOR_DEAD_CELL);
            EXPECT_EQ(t->floats[CONDOR_FLOAT_OFFSET_Y], 0.0f);
            // The fall adds 0.35 to the vertical speed before each move while it is below 15; the
            // horizontal speed stays as it was at defeat.
            vy = vy < 15.0f ? vy + 0.35f : vy;
            EXPECT_NEAR(t->x - x, vx, 1e-3f);
            EXPECT_NEAR(t->y - y, vy, 1e-3f);
            x = t->x;
            y = t->y;
        });
        EXPECT_EQ(n, 18);
        EXPECT_FALSE(held.alive());
        EXPECT_EQ(flag(142), 1);
        // The flag outlives the task, so it is written back to 0; otherwise the second case would
        // find it already set.
        flag_op(0, FLAG_OP_SET, 142);
        // Leftover effects would raise the next case's count above the single one it expects.
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
    }
}

}  // namespace
