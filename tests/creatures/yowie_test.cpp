// The yowie: its first heading and its first decision, the draws that start and
// stop a glide, its cells by level, its turns off the border of its flight area
// (snapped to the cell grid) and off the screen's sides, and its defeat.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/yowie.h"
#include "creatures_env.h"
#include "world/objects.h"

namespace {

// The tests either seed the generator and let the creature decide for itself, or use glide() to
// put it straight into flight on a known course. The flight area is laid before the creature is
// placed, because leaving the area turns it round and would disturb any test that is not about
// borders.
struct YowieTest : CreatureTest {
    // p1 drop kind 3, p3 life 6, p4 contact 4, p5 flag 9.
    Task* make(float x, float y, int32_t p0 = 0, int32_t level = 0)
    {
        return bench.place({.type = 105, .params = {p0, 3, level, 6, 4, 9}, .x = x, .y = y});
    }
    // Seeds the generator so that the next draw below 10 gives r; draws after that follow from the
    // same seed.
    void seed_draw(int r) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r))); }
    // The flight area: cells [c0, c1) x [r0, r1) of code 48 in an otherwise open room.
    void area(int c0, int r0, int c1, int r1)
    {
        // Clears the whole room first, so that no area from an earlier case is left outside the
        // new one.
        fill(0, 0, 64, 48, 0);
        fill(c0, r0, c1, r1, YOWIE_AREA);
    }
    // Gliding along the heading at the speed, with no draws due.
    static void glide(Task* t, float degrees, float speed)
    {
        // Degrees run clockwise on the screen because y grows downward: 0 is right, 90 down, 180
        // left and 270 up.
        const float a = degrees * 3.14159265f / 180.0f;
        t->state = YOWIE_GLIDING;
        // The glide counter starts at 0 and draws begin only past 60, so a short test sees none.
        // The heading slot is left as it was; only the velocity drives the movement.
        t->work[YOWIE_WORK_GLIDE] = 0;
        t->floats[YOWIE_FLOAT_VX] = std::cos(a) * speed;
        t->floats[YOWIE_FLOAT_VY] = std::sin(a) * speed;
    }
};

// The four values of parameter 0 give the four diagonals, and a value outside 0 to 2, here 3 and
// -1, gives 45.
TEST_F(YowieTest, ParameterZeroSetsTheFirstHeadingAndItDecidesOnItsFirstUpdate)
{
    area(0, 0, 64, 48);
    const struct {
        int32_t p0, heading;
    } cases[] = {{0, 225}, {1, 135}, {2, 315}, {3, 45}, {-1, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "p0 " << c.p0);
        Task* t = make(300, 200, c.p0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[YOWIE_WORK_HEADING], c.heading);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 1);
        // Draw 1 starts a glide without changing the heading, so the movement below can be checked
        // against the first heading. At 225 degrees each axis moves by 1.18 * -0.707, about -0.83
        // px.
        seed_draw(1);
        bench.step();
        EXPECT_EQ(t->state, YOWIE_GLIDING);
        EXPECT_EQ(t->x, 300.0f) << "it moves from the next update on";
        bench.step();
        const float a = float(c.heading) * 3.14159265f / 180.0f;
        EXPECT_NEAR(t->x - 300.0f, 1.18f * std::cos(a), 1e-4);
        EXPECT_NEAR(t->y - 200.0f, 1.18f * std::sin(a), 1e-4);
        task_kill(t);
        bench.step();
    }
}

// All ten draws are tried from two headings. Draw 2 adds to the heading, draw 3 subtracts from it,
// draw 1 keeps it, and the other seven leave the creature hovering.
TEST_F(YowieTest, DrawOneKeepsTheHeadingTwoAndThreeTurnItByFiveTimesADrawOthersWaitSixty)
{
    area(0, 0, 64, 48);
    for (int r = 0; r < 10; r++) {
        for (int32_t p0 : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "draw " << r << " p0 " << p0);
            const int32_t start = p0 == 0 ? 225 : 315;
            Task* t = make(300, 200, p0);
            ASSERT_NE(t, nullptr);
            const uint32_t seed = uint32_t(ObjectBench::rng_seed_giving(10, r));
            // Replays the seed to learn the second draw in advance: the first call gives r, the
            // second the turn's size. Seeding again then lets the creature take the same two
            // draws.
            bench.seed(seed);
            rng_below(10);
            const int second = rng_below(10);
            bench.seed(seed);
            bench.step();
            // The second draw is at most 9, so a turn is at most 45 degrees. From 315 that gives
            // exactly 360, which is kept and not changed to 0.
            int32_t heading = start;
            if (r == 2)
                heading = start + 5 * second > 360 ? start + 5 * second - 360 : start + 5 * second;
            else if (r == 3)
                heading = start - 5 * second;
            EXPECT_EQ(t->work[YOWIE_WORK_HEADING], heading);
            if (r >= 1 && r <= 3) {
                EXPECT_EQ(t->state, YOWIE_GLIDING);
                EXPECT_EQ(t->work[YOWIE_WORK_GLIDE], 0);
                const float a = float(heading) / 180.0f * 3.14159265f;
                EXPECT_NEAR(t->floats[YOWIE_FLOAT_VX], std::cos(a) * 1.18f, 1e-5);
                EXPECT_NEAR(t->floats[YOWIE_FLOAT_VY], std::sin(a) * 1.18f, 1e-5);
            } else {
                EXPECT_EQ(t->state, YOWIE_HOVERING);
                // A waiting draw takes 60 off the timer, 121 - 60 = 61, so 59 updates bring it to
                // 120 and the next one decides again.
                EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 61);
                bench.step(59);
                EXPECT_EQ(t->x, 300.0f) << "hovering, it stays";
                EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 120) << "the next draw on the 60th update";
            }
            task_kill(t);
            bench.step();
        }
    }
}

// The counter is set to 60, so the next update makes it 61 and takes the draw. The draw comes
// before the movement, so a creature that stops keeps its x of 300 while the others reach 301.18.
TEST_F(YowieTest, PastSixtyGlidingUpdatesDrawsTwoFiveAndSixStopItWithoutAMove)
{
    area(0, 0, 64, 48);
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(300, 200);
        ASSERT_NE(t, nullptr);
        glide(t, 0, 1.18f);
        t->work[YOWIE_WORK_GLIDE] = 60;
        seed_draw(r);
        bench.step();
        const bool stops = r == 2 || r == 5 || r == 6;
        EXPECT_EQ(t->state, stops ? YOWIE_HOVERING : YOWIE_GLIDING);
        EXPECT_EQ(t->x, stops ? 300.0f : 301.18f);
        if (stops) {
            EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 0);
            // Hovering takes no draw before the decision, so a seed set now is still unused 121
            // updates later.
            seed_draw(1);
            EXPECT_EQ(until_state(t, YOWIE_GLIDING, 200), 121) << "the next decision on the 121st update";
        } else {
            // Going on takes 30 off the counter, 61 - 30 = 31, so the next draw comes after 30
            // more updates, not 60.
            EXPECT_EQ(t->work[YOWIE_WORK_GLIDE], 31);
        }
        task_kill(t);
        bench.step();
    }
}

// Speed is 1.18 times level + 1, so level 2 gives 3.54. A cell is shown for 6 - level updates but
// at least one: 4 at level 2, and 1 at both level 5 and level 7. A negative level counts as 0.
TEST_F(YowieTest, ItsLevelSetsTheGlideSpeedAndTheCellDelay)
{
    area(0, 0, 64, 48);
    const struct {
        int32_t level;
        float speed;
        int frames;  // updates a cell is shown, gliding
    } cases[] = {{0, 1.18f, 6}, {2, 3.54f, 4}, {5, 7.08f, 1}, {7, 9.44f, 1}, {-2, 1.18f, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(300, 200, 0, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->floats[YOWIE_FLOAT_SPEED], c.speed, 1e-5);
        // A glide at speed 0 runs the gliding cells without moving, so no border comes into it;
        // the stored speed was checked before this.
        glide(t, 0, 0.0f);
        t->work[CREATURE_WORK_TIMER] = 0;
        EXPECT_EQ(frames_in_cell(t), c.frames);
        EXPECT_EQ(t->anim_seq, 1);
        t->anim_seq = 3;
        // Restarts the cell's time, so that cell 3 is shown for its full length before the wrap.
        t->work[CREATURE_WORK_TIMER] = 0;
        frames_in_cell(t);
        EXPECT_EQ(t->anim_seq, 0) << "the cycle wraps after cell 3";
        task_kill(t);
        bench.step();
    }
}

// The numbers fit a test of the point 16 px right of and below the corner. From y 283.5 a step at
// 45 degrees gives 284.33, and 300.33 is past the bottom at 300. The creature snaps down to the
// grid at 280. Going up, 83.67 would snap to 80, which is still outside with its point at 96, so
// it goes one cell on to 90.
TEST_F(YowieTest, LeavingItsAreaItTurnsBackSnappedToTheCellGridAndTakesTheNewHeading)
{
    const struct {
        const char* name;
        float x, y, degrees;
        float to_x, to_y;  // -1: not snapped on that axis
        float heading;
    } cases[] = {
        {"down out of the bottom", 284, 283.5f, 45, -1, 280, 315},
        {"up out of the top: one cell on", 284, 84.5f, 315, -1, 90, 45},
        {"right out of the side", 383.5f, 200, 45, 380, -1, 135},
        {"left out of the side: one cell on", 184.5f, 200, 135, 190, -1, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        area(20, 10, 40, 30);  // x 200..400, y 100..300
        Task* t = make(c.x, c.y);
        ASSERT_NE(t, nullptr);
        glide(t, c.degrees, 1.18f);
        const float vx = t->floats[YOWIE_FLOAT_VX], vy = t->floats[YOWIE_FLOAT_VY];
        bench.step();
        // Only the axis that crossed the border is snapped and has its velocity reversed; the
        // other keeps its normal step.
        if (c.to_y >= 0.0f) {
            EXPECT_EQ(t->y, c.to_y);
            EXPECT_EQ(t->floats[YOWIE_FLOAT_VY], -vy);
            EXPECT_NEAR(t->x, c.x + vx, 1e-4);
        } else {
            EXPECT_EQ(t->x, c.to_x);
            EXPECT_EQ(t->floats[YOWIE_FLOAT_VX], -vx);
            EXPECT_NEAR(t->y, c.y + vy, 1e-4);
        }
        // Cut to whole degrees: a hair below a whole heading gives the one below.
        EXPECT_NEAR(float(t->work[YOWIE_WORK_HEADING]), c.heading, 1.0f);
        task_kill(t);
        bench.step();
    }
    // With no area at all it turns back on every gliding update.
    area(0, 0, 0, 0);
    Task* t = make(300, 200);
    ASSERT_NE(t, nullptr);
    glide(t, 0, 1.18f);
    std::vector<float> vx;
    // Four updates are far from the 60 that bring a draw, so each change of sign comes from the
    // missing area alone.
    for (int n = 0; n < 4; n++) {
        bench.step();
        vx.push_back(t->floats[YOWIE_FLOAT_VX]);
    }
    EXPECT_EQ(vx, (std::vector<float>{-1.18f, 1.18f, -1.18f, 1.18f}));
}

// The limits are those of a 32 px square in a 640 by 480 room: 640 - 32 = 608 and 480 - 32 = 448.
// Each case starts half a pixel inside a limit, so one step of 1.18 would cross it.
TEST_F(YowieTest, TheScreenHoldsItsSquareWithinSixHundredAndEightByFourHundredAndFortyEight)
{
    // The area fills the whole room, so the screen's limits are reached before the area's border.
    area(0, 0, 64, 48);
    const struct {
        const char* name;
        float x, y, degrees;
        float to_x, to_y;
    } cases[] = {
        {"right", 607.5f, 200, 0, 608, 200},
        {"bottom", 300, 447.5f, 90, 300, 448},
        {"left", 0.5f, 200, 180, 0, 200},
        {"top", 300, 0.5f, 270, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(c.x, c.y);
        ASSERT_NE(t, nullptr);
        glide(t, c.degrees, 1.18f);
        bench.step();
        EXPECT_NEAR(t->x, c.to_x, 1e-4);
        EXPECT_NEAR(t->y, c.to_y, 1e-4);
        // A hair below 0 comes out as 360.
        EXPECT_NEAR(std::fmod(float(t->work[YOWIE_WORK_HEADING]), 360.0f), std::fmod(c.degrees + 180.0f, 360.0f), 1.0f);
        task_kill(t);
        bench.step();
    }
}

// The blow equals the creature's life of 6, so it is defeated at once.
TEST_F(YowieTest, DefeatedItShowsItsDeadCellAndFadesWithoutBoxes)
{
    area(0, 0, 64, 48);
    Task* t = make(300, 200);
    ASSERT_NE(t, nullptr);
    // One update first, so the body and attack boxes are read from a live creature and their
    // absence after the blow means something.
    bench.step();
    const std::vector<HitBox> body = post_boxes(t, HITBOX_CREATURE_BODY);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].width, 20.0f);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_ATTACK)[0].value, 4);
    weapon(t->x + 6, t->y + 6, 20, 20, 6);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, YOWIE_DYING);
    // The attack box goes on the same update as the defeat, so the fading creature can no longer
    // hurt the player.
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 0u);
    bench.step();
    EXPECT_EQ(t->anim_seq, YOWIE_CELL_DEAD);
    EXPECT_EQ(frames_until_end(t), 17);
}

}  // namespace
