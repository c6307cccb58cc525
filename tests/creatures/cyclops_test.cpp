// The cyclops: blows on the walking body wear the guard (pushed blocks too) and
// the one that uses it up sends the eye off; the take-off without a body box;
// the flight legs held to the screen with the flight time lowered after every
// pause that finds no landing; the landing search's rows (bottom up when the eye
// is low); the landing, re-forming and standing up to walk again with a full
// guard; blows on the eye (blocks pass it by) and its defeat.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/cyclops.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

// Only the action attached in place() sets this flag, so reading 1 shows that the placement's
// actions ran.
constexpr uint16_t DEFEAT_FLAG = 121;

// place() gives a walking body with its guard full, and airborne() takes one of those through the
// loss of its guard into flight. Tests of the eye start from airborne(), and the others from
// place().
struct CyclopsTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(CYCLOPS_SET, 27, 60, 60, 9);
    }
    // Standing on the floor of the first screen; speed level 0 (delay 8), guard 3, eye life 2.
    Task* place(int32_t facing = 0, float x = 300, int32_t guard = 3)
    {
        // The cells are 60 high, so y 380 puts the feet at 440, the top of the floor. A blow of 3
        // matches the default guard and uses it up at once.
        return bench.place({.type = 112,
                            .params = {facing, 0, 0, guard, 2, 0, 1, 2},
                            .actions = {{DEFEAT_FLAG, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = 380});
    }
    // Struck until the eye has left the body; the eye's first leg then starts.
    Task* airborne(int32_t facing = 0)
    {
        Task* t = place(facing);
        weapon(t->x + 10, t->y + 10, 40, 50, 3);
        bench.step();
        weapons_away();
        // Twenty-three updates still read as leaving, and the twenty-fourth starts the flight. The
        // take-off test counts the same 23 cell by cell.
        EXPECT_EQ(until_state(t, CYCLOPS_FLYING), 24);
        return t;
    }
    // The subtraction turns a room position into a screen position. The limits are the 640 by 480
    // screen less 20 each way, which keeps a 20-pixel eye wholly visible.
    static bool on_screen_box(const Task* t)
    {
        const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
        return sx >= 0.0f && sx <= 620.0f && sy >= 0.0f && sy <= 460.0f;
    }
};

TEST_F(CyclopsTest, BodyBlowsWearTheGuardNotTheLife)
{
    // In the last row a blow of 3 meets a guard of 3, yet the count expected afterwards is 3 and
    // not 0: by the end of that update it stands at its full value, with the body already leaving.
    // The hurt sound is missing from that row too.
    const struct {
        const char* name;
        int32_t damage, attribute;
        int32_t guard_after, state_after;
        int hurt_sounds;
    } cases[] = {
        {"a weapon", 1, BENCH_ATTR_MAIN_WEAPON, 2, CYCLOPS_WALKING, 1},
        {"a pushed block", 1, BENCH_ATTR_BLOCK, 2, CYCLOPS_WALKING, 1},
        {"the guard used up", 3, BENCH_ATTR_MAIN_WEAPON, 3, CYCLOPS_LEAVING, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = place();
        bench.step();
        // Sounds from the first update are dropped so that the counts below belong to the blow
        // alone.
        bench.sounds.clear();
        weapon(t->x + 10, t->y + 10, 40, 50, c.damage, c.attribute);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, 2);
        EXPECT_EQ(t->work[CYCLOPS_WORK_GUARD], c.guard_after);
        EXPECT_EQ(t->state, c.state_after);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(sound_count(21), c.hurt_sounds);
        EXPECT_EQ(sound_count(8), 0);
        bench.step();
        EXPECT_EQ(sound_count(8), c.state_after == CYCLOPS_LEAVING ? 1 : 0) << "the eye leaves on the next update";
        task_kill(t);
    }
}

// The eye must appear exactly where the body showed it, so the offsets depend on the facing. With
// a 20-pixel eye in a 60-pixel cell, 28 from one side becomes 60 - 20 - 28 = 12 when mirrored.
TEST_F(CyclopsTest, TakeOffHasNoBodyBoxAndTheEyeFliesFromItsPlace)
{
    const struct {
        int32_t facing;
        float dx;
        uint16_t cell;
    } cases[] = {{1, 28, 25}, {0, 12, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        Task* t = place(c.facing);
        bench.step();
        weapon(t->x + 10, t->y + 10, 40, 50, 3);
        bench.step();
        weapons_away();
        const float x0 = t->x, y0 = t->y;
        std::vector<uint16_t> cells;
        // The cap of 100 ends the loop if the state never changes. The update that starts the
        // flight is left out by the break, because from then on the body box is back and the
        // checks inside would not hold.
        while (t->state == CYCLOPS_LEAVING && cells.size() < 100) {
            bench.step();
            if (t->state != CYCLOPS_LEAVING)
                break;
            cells.push_back(t->anim_seq);
            EXPECT_TRUE(post_boxes(t, HITBOX_CREATURE_BODY).empty());
            const auto contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
            ASSERT_EQ(contact.size(), 1u);
            // The contact box covers the middle 10 pixels of the eye, 5 in from its edge: facing
            // right it starts at x0 + 28 + 5 = x0 + 33.
            EXPECT_EQ(contact[0].x, x0 + c.dx + 5);
            EXPECT_EQ(contact[0].width, 10.0f);
        }
        // Cell 12 is seen for 3 updates and cells 13 to 17 for 4 each, 3 + 5 * 4 = 23 in all.
        EXPECT_EQ(std::count(cells.begin(), cells.end(), 12), 3);
        for (uint16_t cell = 13; cell <= 17; cell++)
            EXPECT_EQ(std::count(cells.begin(), cells.end(), cell), 4) << cell;
        EXPECT_EQ(t->state, CYCLOPS_FLYING);
        EXPECT_EQ(t->anim_seq, c.cell);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->work[CYCLOPS_WORK_COUNTER], 60) << "a first leg of 60 frames";
        EXPECT_NEAR(t->x, x0 + c.dx, 1.0f);
        // The eye sits 6 below the top of the body cell. Landing takes the same 6 off again when
        // it places the body.
        EXPECT_GE(t->y, y0 + 6 - 1.0f);
        EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 1u);
        EXPECT_EQ(post_boxes(t, HITBOX_BLOCKABLE_SHOT).size(), 1u);
        task_kill(t);
    }
}

TEST_F(CyclopsTest, FlightStaysOnScreenAndFailedLooksCostEightyFrames)
{
    Task* t = airborne();
    fill(0, 44, 64, 48, 0);  // no floor to land on
    int looks = 0;
    for (int n = 0; n < 3000; n++) {
        // State and flight time are read before the step, because the pause that ends in this
        // update changes both.
        const int32_t state = t->state;
        const int32_t flown = t->work[CYCLOPS_WORK_FLIGHT_TIME];
        bench.step();
        ASSERT_NE(t->state, CYCLOPS_LANDING);
        if (t->state == CYCLOPS_FLYING || t->state == CYCLOPS_PAUSING)
            ASSERT_TRUE(on_screen_box(t)) << t->x << "," << t->y;
        // A pause that goes back to flying with more than 180 flown must have taken 80 off, so 181
        // becomes 101. The draw is not looked at here: the cost has to hold whichever way it fell.
        if (state == CYCLOPS_PAUSING && t->state == CYCLOPS_FLYING && flown > 180) {
            EXPECT_EQ(t->work[CYCLOPS_WORK_FLIGHT_TIME], flown - 80);
            looks++;
        }
    }
    // Without this the loop could pass with the branch above never entered.
    EXPECT_GT(looks, 3);
}

// The heading is random within a quadrant, so three seeds per corner check only its signs and its
// unit length. Screen y grows downward: from (100, 400) the leg must go right and up.
TEST_F(CyclopsTest, LegsHeadTowardTheMiddleOfTheScreen)
{
    const struct {
        float sx, sy;
        bool right, down;
    } cases[] = {{100, 100, true, true}, {100, 400, true, false}, {500, 100, false, true}, {500, 400, false, false}};
    Task* t = place();
    for (const auto& c : cases) {
        for (uint32_t seed : {3u, 50u, 777u}) {
            SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " seed " << seed);
            t->x = c.sx;
            t->y = c.sy;
            obj_refresh_scroll(t);
            bench.seed(seed);
            // The call is made directly, with no update around it, so the single draw counted
            // below can only be the heading's own.
            cyclops_pick_heading(t);
            const float hx = t->floats[CYCLOPS_FLOAT_HEADING_X], hy = t->floats[CYCLOPS_FLOAT_HEADING_Y];
            EXPECT_NEAR(hx * hx + hy * hy, 1.0f, 1e-5);
            // The slack of 1e-6 admits a heading along an axis, where rounding can leave a tiny
            // component of the wrong sign.
            EXPECT_TRUE(c.right ? hx >= -1e-6f : hx <= 1e-6f) << hx;
            EXPECT_TRUE(c.down ? hy >= -1e-6f : hy <= 1e-6f) << hy;
            EXPECT_EQ(ObjectBench::rng_draws_between(seed, rng_state), 1);
        }
    }
}

TEST_F(CyclopsTest, LandingSearchTakesTheFirstRowFromTheEyesSide)
{
    // A ledge under screen rows 200..209 from x 200 to 400, and the floor at 440.
    fill(20, 20, 40, 21);
    // Both surfaces give a spot 53 above their top: 200 - 147 for the ledge and 440 - 387 for the
    // floor. The x values come out as multiples of 20.
    const struct {
        const char* name;
        float eye_x, eye_y;
        int32_t facing;
        float spot_x, spot_y;
    } cases[] = {
        {"high eye: top down, the ledge", 290, 100, 1, 300, 147},
        {"low eye: bottom up, the floor", 290, 300, 1, 300, 387},
        {"facing left, rounded up", 325, 100, 0, 320, 147},
    };
    Task* t = place();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t->x = c.eye_x;
        t->y = c.eye_y;
        t->work[CYCLOPS_WORK_DIRECTION] = c.facing;
        obj_refresh_scroll(t);
        ASSERT_TRUE(cyclops_find_landing(t));
        EXPECT_EQ(t->floats[CYCLOPS_FLOAT_SPOT_X], c.spot_x);
        EXPECT_EQ(t->floats[CYCLOPS_FLOAT_SPOT_Y], c.spot_y);
        // The search also aims the eye at its spot. In the first row the way is (10, 47), about
        // 48.05 long, so the heading is close to (0.208, 0.978).
        const float angle = std::atan2(c.spot_y - c.eye_y, c.spot_x - c.eye_x);
        EXPECT_NEAR(t->floats[CYCLOPS_FLOAT_HEADING_X], std::cos(angle), 1e-5);
        EXPECT_NEAR(t->floats[CYCLOPS_FLOAT_HEADING_Y], std::sin(angle), 1e-5);
    }
    // This empties the whole room, ledge and floor alike, so the search has to report failure.
    fill(0, 0, 64, 48, 0);
    obj_refresh_scroll(t);
    EXPECT_FALSE(cyclops_find_landing(t));
}

TEST_F(CyclopsTest, LandsReformsAndWalksWithAFullGuard)
{
    Task* t = airborne(1);
    // Long enough in the air, and the pause's draw says look.
    ASSERT_GT(until_state(t, CYCLOPS_PAUSING, 1000), 0);
    // The look needs more than 180 frames flown, and 181 is the smallest count that passes.
    t->work[CYCLOPS_WORK_FLIGHT_TIME] = 181;
    // The pause is run up to the update before it decides. Seeding earlier would risk another draw
    // using up the wanted 7.
    while (t->work[CYCLOPS_WORK_COUNTER] < 40)
        bench.step();
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 7)));
    bench.step();
    ASSERT_EQ(t->state, CYCLOPS_LANDING);
    const float spot_x = t->floats[CYCLOPS_FLOAT_SPOT_X], spot_y = t->floats[CYCLOPS_FLOAT_SPOT_Y];
    EXPECT_EQ(int(spot_x) % 20, 0);
    EXPECT_EQ(spot_y, 387.0f);
    bench.sounds.clear();
    ASSERT_GT(until_state(t, CYCLOPS_REFORMING, 1000), 0);
    // The body is placed so that its own eye falls on the landing spot: facing right, the eye is
    // 28 in and 6 down, so both are subtracted.
    EXPECT_EQ(t->x, spot_x - 28);
    EXPECT_EQ(t->y, spot_y - 6);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(sound_count(149), 1);
    EXPECT_FLOAT_EQ(sound_pitch(149), -150.0f);
    EXPECT_TRUE(post_boxes(t, HITBOX_CREATURE_BODY).empty());
    // Six cells of 4 updates each make the 24.
    EXPECT_EQ(until_state(t, CYCLOPS_STANDING_UP), 24) << "cells 17 down to 12";
    EXPECT_EQ(t->anim_seq, 18);
    EXPECT_EQ(until_state(t, CYCLOPS_WALKING), 34) << "cells 18 and 19, 17 updates each";
    EXPECT_EQ(t->work[CYCLOPS_WORK_GUARD], 3);
}

TEST_F(CyclopsTest, EyeBlowsTakeItsLifeButNotBlocks)
{
    Task* t = airborne();
    const struct {
        int32_t attribute;
        int32_t life_after;
    } blows[] = {{BENCH_ATTR_BLOCK, 2}, {BENCH_ATTR_MAIN_WEAPON, 1}, {BENCH_ATTR_MAIN_WEAPON, 0}};
    for (const auto& b : blows) {
        // The box is laid round the eye afresh for each blow because the eye keeps flying between
        // them.
        weapon(t->x - 10, t->y - 10, 40, 40, 1, b.attribute);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, b.life_after);
    }
    EXPECT_EQ(t->state, CYCLOPS_DYING);
    EXPECT_EQ(frames_until_end(t), 18);
    EXPECT_EQ(flag(DEFEAT_FLAG), 1);
}

TEST_F(CyclopsTest, StandingUpTheBodyTakesBlowsOnItsLife)
{
    Task* t = place();
    bench.step();
    // State and cell are set by hand to skip the flight. In this state a blow of 1 takes life from
    // 2 to 1 and leaves the guard alone, the reverse of what it does to the walking body.
    t->state = CYCLOPS_STANDING_UP;
    t->anim_seq = 18;
    weapon(t->x + 10, t->y + 10, 40, 50, 1);
    bench.step();
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(t->work[CYCLOPS_WORK_GUARD], 3);
}

struct CyclopsDrawTest : CyclopsTest {
    // The constructor runs before SetUp, so the flag is already set when the bench is prepared.
    CyclopsDrawTest() { with_device = true; }
};

TEST_F(CyclopsDrawTest, DissolvingBodyDrawsTheEyeAndTheBodysTexels)
{
    // The dissolving body shrinks from the top while its foot stays put: y plus height is 60 in
    // each row, as in 0 + 60, 20 + 40 and 40 + 20.
    const struct {
        uint16_t cell;
        float u, v, height, y;
    } cases[] = {{13, 180, 310, 60, 0}, {16, 360, 308, 40, 20}, {17, 360, 348, 20, 40}};
    Task* t = place(1);
    bench.step();
    t->state = CYCLOPS_REFORMING;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        t->anim_seq = c.cell;
        // A counter far below zero keeps the cell from advancing during the one update that draws
        // it.
        t->work[CYCLOPS_WORK_COUNTER] = -100;
        bench.step();
        const auto drawn = sheet_draws();
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(drawn[0]->quad_count(), 2u);
        const GpuVertex* eye = drawn[0]->quad(0);
        const GpuVertex* body = drawn[0]->quad(1);
        EXPECT_NEAR(eye[0].x, t->x + 28, 0.01);
        EXPECT_NEAR(eye[0].y, 386, 0.01);
        EXPECT_NEAR(body[0].x, t->x, 0.01);
        EXPECT_NEAR(body[0].y, 380 + c.y, 0.01);
        // The quad is drawn 0.4 short of the cell's height, so 60 becomes 59.6.
        EXPECT_NEAR(body[2].y - body[0].y, c.height - 0.4f, 0.01);
    }
}

}  // namespace
