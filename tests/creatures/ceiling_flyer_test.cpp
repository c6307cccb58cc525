// The ceiling flyer: its set-up by variant and field, what makes it drop, the
// rest, drop and first heading, the heading draw, the margin bounces, the
// centring diagonal, the cry, the perch, its boxes by state, the blows that kill
// it or not, the two ways it dies, and its draws.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/hitbox.h"
#include "render/texture.h"
#include "world/room.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

// The tests place a flyer through the bench, force its record into a chosen state, step whole
// frames, and compare its fields, sounds, effects, hit boxes or drawn quads with worked values.
// FlyerTest supplies the ceiling and the builders, and FlyerDrawTest adds a device so that draws
// can be read back. Many tests run the rows of a table one after another in the same world, so a
// row has to clear up what the next would see. Random choices are pinned by seeding, or checked by
// comparing the generator's state before and after. Positions are in pixels, and terrain is in
// cells of 10.
constexpr float CEILING_Y = 100.0f;  // the ceiling over the first screen ends here

// A 60 x 10 solid box under the ceiling, moving by box_carry a frame or resting.
float box_x = 0.0f, box_carry = 0.0f;
// Adds the box again on every update, since the turnover starts a new list each frame. The
// turnover has to come first, or the box just added would be turned over in the same frame.
bool box_update(Task* b)
{
    coll_solidbox_begin_frame();  // the player's turnover, which the bench has none of
    coll_solidbox_add(box_x, CEILING_Y - 10.0f, 60.0f, 10.0f, 0, 0, 0, b, box_carry, 0.0f, 0);
    return true;
}
void box_create(Task* b)
{
    b->update_fn = box_update;
}

struct FlyerTest : CreatureTest {
    size_t made = 0;

    void SetUp() override
    {
        CreatureTest::SetUp();
        // Rows 0 to 9 across 64 columns put the underside of the ceiling at 10 * 10 = 100, which
        // is CEILING_Y. Tests that need open air replace it with floor_only.
        fill(0, 0, 64, 10);
    }

    // p1 drop kind 3, p4 contact damage 4.
    Task* make(bool flying, float x, float y, bool fast = false, std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place({.type = 2,
                            .params = {flying ? 1 : 0, 3, 0, fast ? 1 : 0, 4},
                            .actions = actions,
                            .x = x,
                            .y = y});
    }
    // Flying from (x, y) along heading h, already at its target, at speed `speed`.
    Task* flying_at(float x, float y, float h, float speed = 1.0f, bool fast = false)
    {
        // The creator has already drawn a heading for a flying one. Overwriting both heading and
        // target leaves no turn pending, so the first step moves straight along h. Headings run
        // clockwise from 0 for up: 90 is right, 180 down and 270 left.
        Task* t = make(true, x, y, fast);
        if (t) {
            heading(t) = target(t) = h;
            t->floats[CREATURE2_FLOAT_SPEED] = speed;
        }
        return t;
    }
    static float& heading(Task* t) { return t->floats[CREATURE2_FLOAT_HEADING]; }
    static float& target(Task* t) { return t->floats[CREATURE2_FLOAT_TARGET]; }
    // Repeats one step of the generator, so a test can work out the first value a creation draws
    // without disturbing rng_state.
    static uint32_t rng_step(uint32_t x) { return (x * 109 + 1021) & 0x7FFF; }
    // Removes the defeat effects and hit sparks a kill leaves behind, so that the next row finds
    // no effects but its own.
    void clear_effects()
    {
        for (TaskFn fn : {fx_defeat_effect_create, fx_hit_spark_create})
            for (Task* e : ObjectBench::made_by(fn))
                task_kill(e);
    }
};

TEST_F(FlyerTest, TheCreatorSetsItsVariantItsRestAndItsSheetOnARecordLeftDirty)
{
    // The creation always draws once for the rest, and a flying one draws again for its heading.
    // The second sheet and row 40 go together: the rows for fields 19 and 21 have both, and field
    // 22 is back to the common sheet and row 0.
    const struct {
        const char* name;
        bool flying, fast;
        uint8_t field;
        int draws;  // generator steps the creation takes
        float rate, cap, row;
        int32_t straight;
        TaskFn draw;
        bool late_sheet;
    } cases[] = {
        {"hanging, normal", false, false, 0, 1, 3, 1.5f, 0, 120, creature2_draw, false},
        {"flying, fast", true, true, 0, 2, 5, 3, 0, 56, creature2_draw_fast, false},
        {"hanging in field 19", false, false, 19, 1, 3, 1.5f, 40, 120, creature2_draw, true},
        {"flying in field 21", true, false, 21, 2, 3, 1.5f, 40, 120, creature2_draw, true},
        {"in field 22", false, false, 22, 1, 3, 1.5f, 0, 120, creature2_draw, false},
    };
    const uint8_t field = cur_field;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling the free records with junk first means a field the creator forgets to set shows
        // up as a wrong value, not as a lucky zero.
        dirty_free_records();
        const uint32_t before = rng_state;
        // The field is changed just for the creation and put back before the first assertion, so a
        // failed assertion can't leave the wrong field current.
        cur_field = c.field;
        Task* t = make(c.flying, 300, CEILING_Y, c.fast);
        cur_field = field;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), c.draws);
        // The remainder by 120 plus 120 gives a rest of 120 to 239 frames. The perch test checks
        // the same range when the flyer goes back to hanging.
        EXPECT_EQ(t->ints[CREATURE2_INT_TIME], int32_t(rng_step(before) % 120 + 120)) << "the rest, first draw";
        EXPECT_EQ(t->ints[CREATURE2_INT_COUNT], 0);
        EXPECT_EQ(t->life, 1);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(t->z, float(TEST_FRONT_DEPTH));
        EXPECT_EQ(t->layer, 100);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->pause_mask, 3u);
        EXPECT_EQ(t->sprite.texture, c.late_sheet ? &field_buffers[field_buffer_index].second_picture
                                                   : &system_textures[2]);
        EXPECT_EQ(t->floats[CREATURE2_FLOAT_ROW], c.row);
        EXPECT_EQ(t->draw_fn, c.draw);
        EXPECT_EQ(t->floats[CREATURE2_FLOAT_TURN_RATE], c.rate);
        EXPECT_EQ(t->floats[CREATURE2_FLOAT_SPEED_CAP], c.cap);
        EXPECT_EQ(t->work[CREATURE2_WORK_STRAIGHT], c.straight);
        EXPECT_EQ(t->floats[CREATURE2_FLOAT_SPEED], 1.0f);
        EXPECT_EQ(t->floats[CREATURE2_FLOAT_TUMBLE], 0.0f);
        EXPECT_EQ(t->work[CREATURE2_WORK_WING_COUNT], 0);
        EXPECT_EQ(t->work[CREATURE2_WORK_EDGES], 0);
        EXPECT_EQ(t->work[CREATURE2_WORK_OUTSIDE], 0);
        EXPECT_EQ(t->work[CREATURE2_WORK_WING_PERIOD], 3);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->state, c.flying ? CREATURE2_FLYING : CREATURE2_HANGING);
        EXPECT_EQ(t->work[CREATURE2_WORK_WINGS], c.flying ? 1 : 0);
        if (c.flying) {
            // Its first heading is taken at once, without a turn.
            EXPECT_EQ(heading(t), target(t));
            // Each possible heading is a multiple of 45, so a zero remainder proves the heading
            // was drawn from the eighths without fixing which one.
            EXPECT_EQ(std::fmod(heading(t), 45.0f), 0.0f);
        } else {
            EXPECT_EQ(heading(t), 0.0f);
        }
        task_kill(t);
    }
}

TEST_F(FlyerTest, HangingItDropsOnItsFirstQueuedFrameWhenNothingHoldsItUp)
{
    // Cell ranges leave out their end, so 0, 0, 0, 0 changes nothing. With the flyer at x 300,
    // column 31 covers 310 to 319 and column 32 covers 320 to 329. Opening column 31 alone
    // therefore leaves the right probe covered and it stays up, while opening both makes it drop.
    // Filling column 32 in row 11 puts terrain in its body, but column 29 ends at 299, just
    // outside it.
    const struct {
        const char* name;
        float x;
        int c0, r0, c1, r1;  // cells opened (code 0) or filled
        uint8_t code;
        bool box;
        float carry;
        bool held;  // flag word 0 bit 0x1
        bool drops;
    } cases[] = {
        {"under the ceiling", 300, 0, 0, 0, 0, 0, false, 0, false, false},
        {"no ceiling over its left probe only", 300, 31, 9, 32, 10, 0, false, 0, false, false},
        {"no ceiling over either probe", 300, 31, 9, 33, 10, 0, false, 0, false, true},
        {"terrain fills its core", 300, 32, 11, 33, 12, 0x80, false, 0, false, true},
        {"terrain beside its core only", 300, 29, 11, 30, 12, 0x80, false, 0, false, false},
        {"a block it hangs from moves", 300, 0, 0, 0, 0, 0, true, 1.5f, false, true},
        {"a block it hangs from rests", 300, 0, 0, 0, 0, 0, true, 0, false, false},
        {"no ceiling, but the field is held", 300, 31, 9, 33, 10, 0, false, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The terrain is rebuilt in this order for each row: the bare floor, then the whole
        // ceiling, then the row's own cells. Without the reset, holes and blocks from earlier rows
        // would add up.
        floor_only();
        fill(0, 0, 64, 10);
        fill(c.c0, c.r0, c.c1, c.r1, c.code);
        Task* box = nullptr;
        if (c.box) {
            box_carry = c.carry;
            // Starting 10 to the left, the box spans 290 to 350 and covers both probes of a flyer
            // at 300. Its bottom edge is at the ceiling height, so the flyer touches it as well as
            // the terrain.
            box_x = c.x - 10.0f;
            box = bench.create(16, box_create);
            bench.step();  // the queries read the box from the frame before
        }
        Task* t = make(false, c.x, CEILING_Y);
        ASSERT_NE(t, nullptr);
        if (c.held)
            flag_words[0] |= FW0_SCROLL_HELD;
        // The rest is kept before the step because dropping and staying up treat the timer
        // differently: a drop sets it to 0, and staying up takes one frame off, even while the
        // field is held.
        const int32_t rest = t->ints[CREATURE2_INT_TIME];
        bench.step();
        // The bit is cleared before any check, so the hold covers just this one step and can't
        // reach the next row.
        flag_words[0] &= ~uint32_t(FW0_SCROLL_HELD);
        EXPECT_EQ(t->state, c.drops ? CREATURE2_DROPPING : CREATURE2_HANGING);
        if (c.drops) {
            EXPECT_EQ(heading(t), 180.0f);
            EXPECT_EQ(t->work[CREATURE2_WORK_WINGS], CREATURE2_WINGS_FLAPPING);
            EXPECT_EQ(t->ints[CREATURE2_INT_TIME], 0) << "before its rest ran out";
            EXPECT_EQ(t->anim_seq, 0);
        } else {
            EXPECT_EQ(t->ints[CREATURE2_INT_TIME], rest - 1);
        }
        task_kill(t);
        if (box)
            task_kill(box);
    }
}

TEST_F(FlyerTest, ItBreathesThroughItsRestDropsFor121FramesThenCallsAndFlies)
{
    bench.seed(77);
    Task* t = make(false, 300, CEILING_Y);
    ASSERT_NE(t, nullptr);
    const int32_t rest = t->ints[CREATURE2_INT_TIME];
    std::vector<uint16_t> phases;
    // The loop stops one frame short of the rest, because the rest runs out on frame number rest
    // and that step already changes the state. Phases are stored first and compared afterwards:
    // frame 15 gives 15 / 16 = 0, frame 16 gives 1, and frame 64 gives 4 % 4 = 0 again.
    for (int n = 1; n < rest; n++) {
        bench.step();
        phases.push_back(t->anim_seq);
        ASSERT_EQ(t->state, CREATURE2_HANGING) << "frame " << n;
    }
    for (size_t i = 0; i < phases.size(); i++)
        EXPECT_EQ(phases[i], (i + 1) / 16 % 4) << "a breath every 16 frames; frame " << i + 1;
    bench.step();
    ASSERT_EQ(t->state, CREATURE2_DROPPING) << "the rest ran out";

    bench.sounds.clear();
    const float y = t->y;
    // The drop goes straight down at 0.2 a frame, which makes 24 after 120 frames. The frame that
    // starts the flight still moves it, to 24.2, and then lifts it by 2, so it ends 22.2 below
    // where the drop began.
    for (int n = 1; n <= 120; n++) {
        bench.step();
        ASSERT_EQ(t->state, CREATURE2_DROPPING) << "dropping frame " << n;
        EXPECT_NEAR(t->y, y + 0.2f * float(n), 1e-3);
        EXPECT_EQ(t->x, 300.0f);
    }
    EXPECT_TRUE(bench.sounds.empty());
    const uint32_t before = rng_state;
    bench.step();
    ASSERT_EQ(t->state, CREATURE2_FLYING);
    EXPECT_NEAR(t->y, y + 0.2f * 121.0f - 2.0f, 1e-3) << "and it lifts by 2";
    ASSERT_EQ(bench.sounds.size(), 1u);
    const BenchSound& s = bench.sounds[0];
    EXPECT_EQ(s.id, 28);
    EXPECT_EQ(s.priority, 15);
    EXPECT_EQ(s.volume, 1.0f);
    EXPECT_EQ(s.pitch, 75.0f);
    EXPECT_EQ(s.pan, 0.5f);
    // A single generator step shows that the switch to flying draws a heading and nothing else,
    // such as a chance cry.
    EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 1) << "its heading";
    EXPECT_EQ(std::fmod(target(t), 45.0f), 0.0f);
    EXPECT_EQ(t->ints[CREATURE2_INT_TIME], 0);
    EXPECT_EQ(t->ints[CREATURE2_INT_COUNT], 0);
}

TEST_F(FlyerTest, AHeadingDrawGivesTheDiagonalsTwiceAndTheTurnStepTowardIt)
{
    // Eight of the twelve draws are diagonals, so a diagonal is twice as likely as a straight
    // heading: each diagonal comes up 2 times in 12 and each straight one once.
    const float headings[12] = {0, 45, 90, 135, 180, 225, 270, 315, 45, 135, 225, 315};
    Task* t = flying_at(300, 200, 90);
    ASSERT_NE(t, nullptr);
    for (int v = 0; v < 12; v++) {
        SCOPED_TRACE(testing::Message() << "draw " << v);
        const int32_t seed = ObjectBench::rng_seed_giving(12, v);
        ASSERT_GE(seed, 0);
        for (float rate : {3.0f, 5.0f}) {
            bench.seed(uint32_t(seed));
            // The heading is set again for each rate, because the sign of the turn depends on
            // where it starts. From 90, a target of 135 gives a step of +3 or +5, according to the
            // rate.
            heading(t) = 90.0f;
            t->floats[CREATURE2_FLOAT_TURN_RATE] = rate;
            creature2_pick_heading(t);
            EXPECT_EQ(target(t), headings[v]);
            EXPECT_EQ(t->floats[CREATURE2_FLOAT_TURN_STEP], math_turn_sign(90.0f, headings[v]) * rate);
        }
    }
}

TEST_F(FlyerTest, InFlightItSpeedsUpToItsCapAndTurnsInStepsThatKeepHeadingsOnTheEighths)
{
    // The run is far longer than the 600 frames after which a flyer may perch. With the ceiling in
    // place it could leave the flying state and fail the state check.
    floor_only();  // no ceiling to perch under
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        Task* t = flying_at(300, 200, 0, 1.0f, fast);
        ASSERT_NE(t, nullptr);
        const float cap = fast ? 3.0f : 1.5f;
        float speed = 1.0f;
        int turns = 0;
        for (int n = 1; n <= 2000; n++) {
            bench.step();
            ASSERT_EQ(t->state, CREATURE2_FLYING);
            // The expected speed is built up by the same float additions as the flyer's, which is
            // why an exact comparison holds. From 1.0 it takes about 25 frames to reach 1.5 and
            // about 100 to reach 3.0.
            speed = std::min(speed + 0.02f, cap);
            ASSERT_EQ(t->floats[CREATURE2_FLOAT_SPEED], speed) << "frame " << n;
            ASSERT_EQ(std::fmod(target(t), 45.0f), 0.0f) << "frame " << n;
            ASSERT_GE(t->x, 0.0f);
            ASSERT_LE(t->x, 600.0f);
            ASSERT_GE(t->y, 0.0f);
            ASSERT_LE(t->y, 440.0f);
            if (heading(t) != target(t))
                turns++;
            // The normal variant turns in threes, its centring turn too: between
            // the eighths its heading is a whole number of steps away.
            if (!fast)
                ASSERT_EQ(std::fmod(heading(t), 3.0f), 0.0f) << "frame " << n;
        }
        // Proves that some frames were spent turning, without which the check on headings between
        // the eighths would have passed on straight flight alone.
        EXPECT_GT(turns, 0);
        task_kill(t);
    }
}

TEST_F(FlyerTest, AtTheMarginItBouncesOncePerEdgeUntilItIsBackInside)
{
    // A side edge turns heading h into 360 - h, so 315 becomes 45 and 270 becomes 90. The top and
    // bottom turn it into 180 - h, wrapped into the circle, so 315 becomes -135, which is 225, and
    // 135 becomes 45. Each edge has its own bit: left 1, right 2, top 4, bottom 8.
    const struct {
        const char* name;
        float x, y, heading;
        int32_t bit;
        float target;
    } cases[] = {
        {"left, diagonal", 40.5f, 200, 315, 1, 45},
        {"left, straight", 40.5f, 200, 270, 1, 90},
        {"right, diagonal", 559.5f, 200, 45, 2, 315},
        {"right, straight", 559.5f, 200, 90, 2, 270},
        {"top, diagonal", 300, 40.5f, 315, 4, 225},
        {"top, straight", 300, 40.5f, 0, 4, 180},
        {"bottom, diagonal", 300, 399.5f, 135, 8, 45},
        {"bottom, straight", 300, 399.5f, 180, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = flying_at(c.x, c.y, c.heading);
        ASSERT_NE(t, nullptr);
        // A count other than zero is planted so that the bounce can be seen to clear it.
        t->ints[CREATURE2_INT_COUNT] = 30;
        bench.step();
        EXPECT_EQ(t->work[CREATURE2_WORK_EDGES], c.bit);
        EXPECT_EQ(target(t), c.target);
        EXPECT_EQ(t->ints[CREATURE2_INT_COUNT], 0);
        EXPECT_EQ(t->floats[CREATURE2_FLOAT_TURN_STEP], math_turn_sign(c.heading, c.target) * 3.0f);
        // Turned back to its old heading at the edge, it does not bounce again.
        heading(t) = target(t) = c.heading;
        bench.step();
        EXPECT_EQ(target(t), c.heading);
        task_kill(t);
    }
}

TEST_F(FlyerTest, AfterMoreThan60FramesOutsideItTurnsTowardTheCentreByThreesAndCalls)
{
    // The target is the diagonal pointing inwards. At (20, 300) the flyer is left of and below the
    // middle, so it turns to 45, up and right. At (580, 20) it is right of and above it, so it
    // turns to 225, down and left.
    const struct {
        float x, y;
        float target;
    } cases[] = {{20, 300, 45}, {580, 300, 315}, {20, 20, 135}, {580, 20, 225}};
    for (bool fast : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (fast ? "fast" : "normal") << " at " << c.x << ", " << c.y);
            Task* t = flying_at(c.x, c.y, 0, 0.0f, fast);
            ASSERT_NE(t, nullptr);
            // Held in its corner: no speed, no bounce left to take.
            t->floats[CREATURE2_FLOAT_SPEED_CAP] = 0.0f;
            // All four edge bits count as already bounced, so no bounce can change the target
            // before the centring turn does. With the speed and its cap at 0, it stays outside for
            // the whole count.
            t->work[CREATURE2_WORK_EDGES] = 15;
            bench.sounds.clear();
            // Sixty frames are still within the limit and leave the target alone; frame 61 makes
            // the turn. The step is 3 even for the fast flyer, whose ordinary turn rate is 5.
            bench.step(60);
            EXPECT_EQ(t->work[CREATURE2_WORK_OUTSIDE], 60);
            EXPECT_EQ(target(t), 0.0f);
            bench.step();
            EXPECT_EQ(target(t), c.target);
            EXPECT_EQ(t->floats[CREATURE2_FLOAT_TURN_STEP], math_turn_sign(0.0f, c.target) * 3.0f);
            EXPECT_EQ(t->work[CREATURE2_WORK_OUTSIDE], 0);
            EXPECT_EQ(t->work[CREATURE2_WORK_EDGES], 15) << "the edge bits stay";
            ASSERT_FALSE(bench.sounds.empty());
            // Just the last sound is checked, because others may have been played during the 61
            // frames.
            EXPECT_EQ(bench.sounds.back().id, 28);
            task_kill(t);
        }
}

TEST_F(FlyerTest, EverySixtyFramesItCriesOnThreeDrawsInTen)
{
    for (int v = 0; v < 10; v++) {
        SCOPED_TRACE(testing::Message() << "draw " << v);
        Task* t = flying_at(300, 200, 90);
        ASSERT_NE(t, nullptr);
        // One step takes the timer from 59 to 60, so the cry is due on exactly the frame that
        // follows the seeding.
        t->ints[CREATURE2_INT_TIME] = 59;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, v)));
        bench.sounds.clear();
        bench.step();
        const bool cries = v == 2 || v == 5 || v == 6;
        EXPECT_EQ(bench.sound_ids(), cries ? std::vector<int>{29} : std::vector<int>{});
        task_kill(t);
    }
}

TEST_F(FlyerTest, AfterMoreThan600FramesItPerchesUnderACeilingRisesToACellRowAndHangsAgain)
{
    Task* t = flying_at(300, 105.0f, 0, 1.0f);
    ASSERT_NE(t, nullptr);
    // The next step brings the timer to 601, the first value past 600. Flying up from 105 at about
    // 1 a frame puts it near 104, close enough under the ceiling at 100 to start perching.
    t->ints[CREATURE2_INT_TIME] = 600;
    bench.step();
    ASSERT_EQ(t->state, CREATURE2_PERCHING);
    EXPECT_EQ(heading(t), 0.0f);
    EXPECT_EQ(t->work[CREATURE2_WORK_WING_PERIOD], 2) << "it flaps faster while perching";
    EXPECT_EQ(t->ints[CREATURE2_INT_TIME], 0);
    float y = t->y;
    ASSERT_GT(y, 103.0f);
    int frames = 0;
    // The cast drops the fraction, so it counts as aligned from just under 101 downwards. At 0.1 a
    // frame from about 104 that takes some 30 frames, so the second loop is spent waiting for the
    // timer. The limit of 100 frames ends both loops if the state never changes.
    while (int32_t(t->y) != 100 && frames < 100) {
        bench.step();
        frames++;
        EXPECT_NEAR(t->y, y - 0.1f, 1e-4);
        y = t->y;
    }
    ASSERT_EQ(int32_t(t->y), 100);
    while (t->state == CREATURE2_PERCHING && frames < 100) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 61) << "it hangs once aligned and after more than 60 frames";
    EXPECT_EQ(t->state, CREATURE2_HANGING);
    // The exact value shows that any fraction left over from the slow rise is gone once it hangs.
    EXPECT_EQ(t->y, 100.0f);
    EXPECT_EQ(t->work[CREATURE2_WORK_WINGS], CREATURE2_WINGS_FOLDED);
    EXPECT_EQ(t->work[CREATURE2_WORK_WING_PERIOD], 3);
    EXPECT_GE(t->ints[CREATURE2_INT_TIME], 120);
    EXPECT_LT(t->ints[CREATURE2_INT_TIME], 240);
    bench.step(5);
    EXPECT_EQ(t->state, CREATURE2_HANGING) << "held up by the ceiling";
}

TEST_F(FlyerTest, ItsBoxesFollowItsStateAndItem56TakesOnlyTheContactBox)
{
    // The hanging box is narrow and full height, 20 x 40 starting 10 in. The flying box is the 40
    // x 40 sprite with 2 taken off each side.
    const struct {
        const char* name;
        bool flying;
        bool item56;
        CreatureRect box;
    } cases[] = {
        {"hanging", false, false, {10, 0, 20, 40}},
        {"flying", true, false, {2, 2, 36, 36}},
        {"hanging, item 56 held", false, true, {10, 0, 20, 40}},
        {"flying, item 56 held", true, true, {2, 2, 36, 36}},
    };
    bench.scroll_to(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.own(56, c.item56 ? 1 : 0);
        Task* t = make(c.flying, 700, 600);
        ASSERT_NE(t, nullptr);
        t->x = 700.0f;
        t->y = 600.0f;
        bench.scroll_to(640, 480);
        // The counts are emptied and the post-update is called by hand, so the boxes found at
        // index 0 are this flyer's from this one call.
        hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
        t->post_update_fn(t);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], c.item56 ? 0 : 1);
        for (int category : {int(HITBOX_CREATURE_BODY), int(HITBOX_CREATURE_ATTACK)}) {
            if (hitbox_counts[category] == 0)
                continue;
            const HitBox& h = hitbox_arrays[category][0];
            // Boxes are in screen coordinates: 700 - 640 = 60 and 600 - 480 = 120, plus the offset
            // of the box. A hanging flyer's box therefore starts at (70, 120).
            EXPECT_EQ(h.x, 60.0f + c.box.x);
            EXPECT_EQ(h.y, 120.0f + c.box.y);
            EXPECT_EQ(h.width, c.box.width);
            EXPECT_EQ(h.height, c.box.height);
            EXPECT_EQ(h.value, category == HITBOX_CREATURE_BODY ? 1 : 4);
            EXPECT_EQ(h.owner, t);
        }
        hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
        bench.scroll_to(0, 0);
        task_kill(t);
    }
    bench.own(56, 0);
}

TEST_F(FlyerTest, OneBlowKillsItButABlocksBlowOnlyWhileItHangs)
{
    const struct {
        const char* name;
        bool flying, fast;
        int32_t attribute;
        bool dies;
        int32_t drop_flag;
    } cases[] = {
        {"hanging, the weapon", false, false, BENCH_ATTR_MAIN_WEAPON, true, 2},
        {"flying, the weapon", true, false, BENCH_ATTR_MAIN_WEAPON, true, 2},
        {"flying fast, the weapon", true, true, BENCH_ATTR_MAIN_WEAPON, true, 5},
        {"hanging, a block", false, false, BENCH_ATTR_BLOCK, true, 2},
        {"flying, a block", true, false, BENCH_ATTR_BLOCK, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = c.flying ? flying_at(300, 200, 90, 0.0f, c.fast) : make(false, 300, CEILING_Y);
        ASSERT_NE(t, nullptr);
        if (c.flying)
            t->floats[CREATURE2_FLOAT_SPEED_CAP] = 0.0f;
        const size_t sparks = count(fx_hit_spark_create);
        bench.sounds.clear();
        // The blow covers 12 to 28 across and 2 to 32 down from the flyer's corner, which lies
        // within both the hanging and the flying box. A row's result then depends on state and
        // attribute, not on whether the blow reached it. The zero speed cap keeps a flying one
        // under it.
        weapon(t->x + 12, t->y + 2, 16, 30, 1, c.attribute);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->state, c.dies ? CREATURE2_DYING : CREATURE2_FLYING);
        EXPECT_EQ(t->life, c.dies ? 0 : 1);
        EXPECT_EQ(count(fx_hit_spark_create), sparks + (c.dies ? 1 : 0));
        EXPECT_EQ(colour(t)[0], c.dies ? 255 : 0) << "the death tint";
        EXPECT_TRUE(bench.sound_ids().empty()) << "outside a time stop only the defeat effect sounds";
        const std::vector<Task*> effects = ObjectBench::made_by(fx_defeat_effect_create);
        ASSERT_EQ(effects.size(), c.dies ? 1u : 0u);
        if (c.dies) {
            // The effect is placed from the centre of the 40 x 40 sprite, 20 in from its corner,
            // and then moved back by 30 on both axes.
            EXPECT_EQ(effects[0]->x, t->x + 20.0f - 30.0f);
            EXPECT_EQ(effects[0]->y, t->y + 20.0f - 30.0f);
            EXPECT_EQ(effects[0]->ints[2], 3) << "drop kind";
            EXPECT_EQ(effects[0]->ints[4], c.drop_flag);
        }
        clear_effects();
        task_kill(t);
    }
}

TEST_F(FlyerTest, KilledHangingItFadesInPlaceKilledFlyingItTumblesAndMayLeaveFirst)
{
    const struct {
        const char* name;
        bool flying;
        float x, y, heading;
        int frames;  // from the frame after the blow to the one it ends in
        bool fades;  // ended by its fade, not by leaving the screen
    } cases[] = {
        {"hanging", false, 300, CEILING_Y, 0, 17, true},
        {"flying across", true, 300, 200, 90, 17, true},
        {"flying down at the bottom", true, 300, 440, 180, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is zeroed for each row, so a 1 found later can come only from the placement
        // action of the hanging flyer.
        flag_op(0, FLAG_OP_ZERO, 120);
        Task* t = c.flying ? flying_at(c.x, c.y, c.heading, 1.5f) : make(false, c.x, c.y, false,
                                                                         {{120, FLAG_OP_SET, 1}});
        ASSERT_NE(t, nullptr);
        if (c.flying) {
            t->floats[CREATURE2_FLOAT_SPEED_CAP] = 1.5f;
            t->ints[CREATURE2_INT_TIME] = 1;  // no cry, no new heading for a while
        }
        weapon(t->x, t->y, 40, 40, 1);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, CREATURE2_DYING);
        const float x = t->x, y = t->y;
        const float tumble = t->floats[CREATURE2_FLOAT_TUMBLE];
        // The tumble starts at 0 and grows by 1 a frame for headings below 180. From 180 on it
        // starts at 360 and shrinks by 1 a frame.
        EXPECT_EQ(tumble, c.heading < 180.0f ? 0.0f : 360.0f);
        // The flyer ends itself in this test, so its life is followed through the reference. After
        // each step t is read only if the reference is still alive.
        const TaskRef held(t);
        // The turn rate goes on as the fall speed.
        float fall = t->floats[CREATURE2_FLOAT_TURN_RATE], last_y = y;
        int n = 0;
        while (held.alive() && n < 100) {
            bench.step();
            n++;
            if (!held.alive())
                break;
            // Alpha falls by 15 a frame and 255 / 15 = 17, so a flyer that stays on the screen is
            // gone on frame 17.
            EXPECT_EQ(colour(t)[3], 255 - 15 * n);
            if (!c.flying) {
                EXPECT_EQ(t->x, x);
                EXPECT_EQ(t->y, y);
                EXPECT_EQ(t->work[CREATURE2_WORK_WINGS], CREATURE2_WINGS_FOLDED);
                EXPECT_EQ(flag(120), 1) << "its actions ran on the first dying frame";
                continue;
            }
            EXPECT_EQ(t->work[CREATURE2_WORK_WINGS], CREATURE2_WINGS_FALLING);
            // The fall speed grows before it is applied. A normal flyer starts from 3, so its
            // first dying frame falls 3.001, and the one heading down adds its flight speed of 1.5
            // for 4.501.
            fall += 0.001f;
            EXPECT_NEAR(t->y - last_y, (c.heading == 180.0f ? 1.5f : 0.0f) + fall, 1e-4) << "falling ever faster";
            EXPECT_EQ(t->floats[CREATURE2_FLOAT_TUMBLE], tumble + (c.heading < 180.0f ? n : -n));
            last_y = t->y;
        }
        EXPECT_EQ(n, c.frames);
        if (!c.fades)
            EXPECT_GT(colour(t)[3], 0) << "it left the screen before it faded";
        clear_effects();
    }
}

struct FlyerDrawTest : FlyerTest {
    FlyerDrawTest() { with_device = true; }
};

TEST_F(FlyerDrawTest, ItDrawsItsHangingPoseFrontAndSideViewsAndItsTumbleFromItsRow)
{
    // Frames are 40 texels wide. Front views start at 0, so frame 2 is at 80; side views start at
    // 120, so frame 2 is at 200. The fast variant reads the same columns from 380 down. Flying
    // right uses the left-facing picture mirrored.
    const struct {
        const char* name;
        bool fast;
        int32_t wings;
        float heading;
        uint16_t frame;
        float u, v;  // the first quad's texel corner
        bool mirrored;
    } cases[] = {
        {"flapping up", false, 1, 0, 1, 40, 0, false},
        {"flapping down, fast", true, 1, 185, 2, 80, 380, false},
        {"flapping right", false, 1, 90, 0, 120, 0, true},
        {"flapping left, fast", true, 1, 270, 2, 200, 380, false},
        {"falling straight down", false, 2, 180, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = flying_at(300, 200, c.heading, 0.0f, c.fast);
        ASSERT_NE(t, nullptr);
        t->floats[CREATURE2_FLOAT_SPEED_CAP] = 0.0f;
        bench.step();
        // Wings and frame are forced after a first ordinary step, and a second step then draws
        // them. The assertion after it makes sure the wing count did not move the frame on in
        // between.
        t->work[CREATURE2_WORK_WINGS] = c.wings;
        t->anim_seq = c.frame;
        bench.step();
        ASSERT_EQ(t->anim_seq, c.frame);
        const BenchDraw* drawn = nullptr;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "02comenemy.png")
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->blend, 2);
        ASSERT_EQ(drawn->quad_count(), 1u);
        const GpuVertex* q = drawn->quad(0);
        const float w = float(system_textures[2].tex_width), h = float(system_textures[2].tex_height);
        const float left = (c.u + 0.4f) / w, right = (c.u + 39.6f) / w;
        // The texel corner is inset by 0.4 at each side, so a frame runs from u + 0.4 to u + 39.6.
        // A mirrored quad has its right-hand texel at the first vertex, which is how the flip
        // shows.
        EXPECT_NEAR(q[0].u, c.mirrored ? right : left, 1e-6);
        EXPECT_NEAR(q[0].v, (c.v + 0.4f) / h, 1e-6);
        EXPECT_NEAR(q[0].x, 300.0f, 0.5);
        EXPECT_NEAR(q[0].y, 200.0f, 0.5);
        task_kill(t);
    }
}

TEST_F(FlyerDrawTest, HangingItDrawsATopPieceAndABodyThatBobsWithItsBreath)
{
    Task* t = make(false, 300, CEILING_Y);
    ASSERT_NE(t, nullptr);
    const float bob[4] = {2, 4, 6, 4};
    for (uint16_t phase = 0; phase < 4; phase++) {
        SCOPED_TRACE(testing::Message() << "phase " << phase);
        // The count is set one short of a multiple of 16 and the phase one behind, so a single
        // step brings on the wanted breath. Phase 2 goes from 31 to 32; phase 0 uses 63 to 64,
        // since -1 would not be a count reached by breathing.
        t->ints[CREATURE2_INT_COUNT] = 16 * phase - 1 + (phase == 0 ? 64 : 0);
        t->anim_seq = uint16_t((phase + 3) % 4);
        bench.step();
        ASSERT_EQ(t->anim_seq, phase);
        const BenchDraw* drawn = nullptr;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "02comenemy.png")
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(drawn->quad_count(), 2u) << "one primitive of two quads";
        const float w = float(system_textures[2].tex_width), h = float(system_textures[2].tex_height);
        const GpuVertex* top = drawn->quad(0);
        const GpuVertex* body = drawn->quad(1);
        // The top piece stays 2 above the flyer's y in every phase, and the body alone moves, by
        // 2, 4, 6 and 4 below it. The body's texels start at 10, right under the 10 rows of the
        // top piece.
        EXPECT_NEAR(top[0].y, CEILING_Y - 2.0f, 0.5);
        EXPECT_NEAR(top[2].y - top[0].y, 10.0f, 0.5);
        EXPECT_NEAR(top[0].u, 240.4f / w, 1e-6);
        EXPECT_NEAR(top[0].v, 0.4f / h, 1e-6);
        EXPECT_NEAR(body[0].y, CEILING_Y + bob[phase], 0.5);
        EXPECT_NEAR(body[2].y - body[0].y, 26.0f, 0.5);
        EXPECT_NEAR(body[0].v, 10.4f / h, 1e-6);
    }
}

}  // namespace
