// The great blob: where it arrives and which way it faces, its drop and thud, the
// settling wobble, its decisions, the lurch a wall blocks, its copies (counted,
// capped, released by their end, counted on a full pool), the blows that reach it
// through its follower, its dying glow with the drops and five copies, its boxes
// and its picture.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/great_blob.h"
#include "creatures/miniboss.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "player/drops.h"
#include "world/objects.h"

namespace {

// The four values the tests vary. The interval of 1000 is longer than these tests run, so a test
// that does not lower it sees no summoned copy disturb its counts.
struct Params {
    int32_t level = 0, life = 10, interval = 1000, most = 2;
};

struct GreatBlobTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // Cell 0 is the 200 by 80 body that the picture test measures; the two smaller cells are
        // the features drawn over it. The copies need MINIBOSS_SET as well.
        bench.anim_set(GREAT_BLOB_SET, {.cells = {{0, 0, 200, 80, {}}, {200, 0, 30, 20, {}}, {200, 20, 40, 24, {}}}});
        bench.anim_grid(MINIBOSS_SET, 8, 40, 40, 8);
    }

    // p0 amount 2, p1 drop kind 4, p4 contact 5, p5 experience 7; the copies' p8..p14 = 1, 3, 2, 0, 500, 0, 6.
    Task* make(float x, float y, Params p, std::vector<PlacementFlagOp> actions = {})
    {
        // Parameters go by position: level is p2, life p3, interval p6 and most p7. The object
        // keeps the interval in ints[6], which the full pool test rewrites.
        return bench.place({.type = 144,
                            .params = {2, 4, p.level, p.life, 5, 7, p.interval, p.most, 1, 3, 2, 0, 500, 0, 6},
                            .actions = actions,
                            .x = x,
                            .y = y});
    }
    // Made 100 px left of and 80 px above (x, FLOOR_Y), it lands there.
    Task* landed(float x, Params p = {}, std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(x - 100.0f, FLOOR_Y - 80.0f, p, actions);
        // A failed placement is passed back as null, so the caller's ASSERT_NE reports it. The
        // wait is capped at 20 frames and its result is not checked here.
        if (t)
            until_state(t, GREAT_BLOB_SETTLING, 20);
        return t;
    }
    // Returns a reference, so tests can set a float as well as read it.
    static float& fl(Task* t, int slot) { return t->floats[slot]; }
    static std::vector<Task*> copies() { return ObjectBench::made_by(miniboss_create); }
    // One blow lasts a single frame: the weapon box is taken away after the step, so later steps
    // cannot land it again. It spans 20 px either side of x and 10 to 30 px above the feet, well
    // inside the 180 by 60 body.
    void blow(Task* t, int32_t damage)
    {
        weapon(t->x - 20.0f, t->y - 30.0f, 40.0f, 20.0f, damage);
        bench.step();
        weapons_away();
    }
};

TEST_F(GreatBlobTest, ItArrivesMovedByAHundredAndEightyFacingRightOnFiveDrawsInTen)
{
    for (int32_t r = 0; r < 10; r++) {
        SCOPED_TRACE(r);
        // The seed is picked so that the next draw out of ten gives r, which lets the loop cover
        // all ten outcomes.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        Task* t = make(200, 100, {.level = 1, .life = 12});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, 300.0f);
        EXPECT_EQ(t->y, 180.0f);
        EXPECT_EQ(t->work[GREAT_BLOB_WORK_RIGHT], r == 2 || r == 3 || r == 6 || r == 8 || r == 9);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(t->life, 12);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->work[GREAT_BLOB_WORK_REST_TIME], 16);
        EXPECT_FLOAT_EQ(fl(t, GREAT_BLOB_FLOAT_STRETCH), 0.037f);
        // At level 1 the lurch is (1 + 1) x 1.85 = 3.7, the same rule that gives 3 x 1.85 at level
        // 2 in the lurch test.
        EXPECT_FLOAT_EQ(fl(t, GREAT_BLOB_FLOAT_LURCH), 3.7f);
        EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_SCALE_X), 0.7f);
        EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_SCALE_Y), 1.3f);
        EXPECT_TRUE(creature_made(static_cast<Task*>(t->ptrs[GREAT_BLOB_PTR_FOLLOWER])));
        task_kill(t);
    }
}

TEST_F(GreatBlobTest, ItDropsFasterUpToTenAndLandsWithAThudAndDust)
{
    // Placed at 0 it arrives at 80, high enough to reach full speed before the floor. With an
    // interval of 0 a summon is due at once, so the lack of copies shows that the fall itself
    // holds them back.
    Task* t = make(200, 0, {.interval = 0});
    ASSERT_NE(t, nullptr);
    float top = 0.0f;
    // Throws away dust recorded so far, so the last check sees the landing's alone.
    take_dust();
    // The frame limit makes a blob that never lands fail the state check below instead of looping
    // forever.
    while (t->state == GREAT_BLOB_DROPPING && bench.frame < 100) {
        // The speed has to be sampled during the fall, since landing sets it back to 0.
        top = std::max(top, fl(t, GREAT_BLOB_FLOAT_SPEED));
        EXPECT_TRUE(copies().empty()) << "no copy before it has landed";
        bench.step();
    }
    EXPECT_EQ(top, 10.0f);
    EXPECT_EQ(t->state, GREAT_BLOB_SETTLING);
    EXPECT_EQ(t->y, FLOOR_Y);
    EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_SPEED), 0.0f);
    EXPECT_EQ(sound_count(159), 1);
    EXPECT_EQ(sound_pitch(159), -150.0f);
    EXPECT_EQ(take_dust(), std::vector<int>{2});
}

TEST_F(GreatBlobTest, TheWobbleStepsThroughSevenShapesToRestAtScaleOne)
{
    Task* t = landed(300);
    ASSERT_NE(t, nullptr);
    std::vector<uint16_t> frames;
    while (t->state == GREAT_BLOB_SETTLING && bench.frame < 200) {
        // Records a picture only when it changes, so the list shows the order of the shapes and
        // not how long they are held.
        if (frames.empty() || frames.back() != t->anim_seq)
            frames.push_back(t->anim_seq);
        bench.step();
    }
    EXPECT_EQ(frames, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(t->state, GREAT_BLOB_RESTING);
    EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_SCALE_X), 1.0f);
    EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_SCALE_Y), 1.0f);
    EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_BOX_W), 180.0f);
    EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_BOX_H), 60.0f);
}

TEST_F(GreatBlobTest, AfterItsRestItTurnsFeintsOrStretchesByTheDrawAndAlwaysTurnsAfterABlockedLurch)
{
    Task* t = landed(300);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(until_state(t, GREAT_BLOB_RESTING), 0);
    // Draws 0, 5 and 7 turn it, 6 feints, and 1 and 9 stand for the plain stretch. The last case
    // repeats draw 6 with the blocked mark set, to show that the mark overrides the draw.
    const struct {
        int32_t r;
        bool blocked;
        int32_t state;
        bool turns;
    } cases[] = {{0, false, GREAT_BLOB_STRETCHING_BACK, true}, {5, false, GREAT_BLOB_STRETCHING_BACK, true},
                 {7, false, GREAT_BLOB_STRETCHING_BACK, true}, {6, false, GREAT_BLOB_FEINT, false},
                 {1, false, GREAT_BLOB_STRETCHING, false},     {9, false, GREAT_BLOB_STRETCHING, false},
                 {6, true, GREAT_BLOB_STRETCHING_BACK, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.r << (c.blocked ? " blocked" : ""));
        t->state = GREAT_BLOB_RESTING;
        // A rest already at its full time makes the very next step take the decision.
        t->work[GREAT_BLOB_WORK_REST] = t->work[GREAT_BLOB_WORK_REST_TIME];
        t->work[GREAT_BLOB_WORK_BLOCKED] = c.blocked;
        t->work[GREAT_BLOB_WORK_LOOKING] = 1;
        // Read afresh for each case, because a turn in one case carries over into the next.
        const int32_t right = t->work[GREAT_BLOB_WORK_RIGHT];
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        const uint32_t before = rng_state;
        bench.step();
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->work[GREAT_BLOB_WORK_RIGHT], c.turns ? 1 - right : right);
        EXPECT_EQ(t->work[GREAT_BLOB_WORK_BLOCKED], 0);
        EXPECT_EQ(t->work[GREAT_BLOB_WORK_LOOKING], 0);
        EXPECT_EQ(t->work[GREAT_BLOB_WORK_REST], 0);
        // A blocked lurch decides without drawing, so the random sequence must not move on.
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), c.blocked ? 0 : 1);
    }
}

TEST_F(GreatBlobTest, ItLurchesElevenFramesAndAWallStopsTheLurchForGood)
{
    const struct {
        const char* name;
        bool wall;
    } cases[] = {{"open floor", false}, {"a wall ahead", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        // The wall's left side is column 42, which is x 420 in the check below.
        if (c.wall)
            fill(42, 30, 46, 44);
        Task* t = landed(300, {.level = 2});
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_state(t, GREAT_BLOB_RESTING), 0);
        // The arrival draw may have faced it either way; it must face right to meet the wall.
        t->work[GREAT_BLOB_WORK_RIGHT] = 1;
        t->state = GREAT_BLOB_STRETCHING;
        ASSERT_GT(until_state(t, GREAT_BLOB_LURCHING, 100), 0);
        EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_SCALE_X), 1.2f);
        EXPECT_FLOAT_EQ(fl(t, GREAT_BLOB_FLOAT_SPEED), 3.0f * 1.85f);
        int lurch = 0;
        while (t->state == GREAT_BLOB_LURCHING) {
            bench.step();
            lurch++;
        }
        // The count is the same in both cases: the wall stops the movement but does not shorten
        // the state.
        EXPECT_EQ(lurch, 11);
        EXPECT_EQ(t->work[GREAT_BLOB_WORK_BLOCKED], c.wall ? 1 : 0);
        // The front is taken 84 px ahead of x, so x may reach 336 at most. Eleven frames at 5.55
        // would carry it about 61 px, from 300 to 361.
        if (c.wall)
            EXPECT_LE(t->x + 84.0f, 420.0f) << "held by the wall";
        ASSERT_GT(until_state(t, GREAT_BLOB_SETTLING, 200), 0);
        // After a lurch the wobble starts at its third shape, not at 0 as after the drop.
        EXPECT_EQ(t->anim_seq, 2);
        task_kill(t);
    }
}

TEST_F(GreatBlobTest, ItSummonsCopiesAfterItsIntervalUpToItsMostAliveEachCountedOff)
{
    Task* t = landed(300, {.interval = 5, .most = 2});
    ASSERT_NE(t, nullptr);
    for (int n = 1; n <= 10 && copies().empty(); n++)
        bench.step();
    auto made = copies();
    ASSERT_EQ(made.size(), 1u);
    Task* copy = made[0];
    EXPECT_EQ(t->work[GREAT_BLOB_WORK_SUMMONED], 1);
    EXPECT_EQ(copy->ptrs[MINIBOSS_PTR_MAKER], t);
    // The copy's ints carry p8 to p14 in order (1, 3, 2, 0, 500, 0, 6) among further zeros, with a
    // closing 1. The first may be 0 or 1, so it is checked apart.
    const std::vector<int32_t> ints(copy->ints, copy->ints + 11);
    EXPECT_EQ(std::vector<int32_t>(ints.begin() + 1, ints.end()),
              (std::vector<int32_t>{0, 1, 3, 2, 0, 0, 500, 0, 6, 1}));
    EXPECT_TRUE(ints[0] == 0 || ints[0] == 1);

    // Twenty frames at an interval of 5 leave time for more than one further copy, so a total of
    // two shows the cap at work.
    bench.step(20);
    EXPECT_EQ(copies().size(), 2u);
    EXPECT_EQ(t->work[GREAT_BLOB_WORK_SUMMONED], 2);
    EXPECT_EQ(t->work[GREAT_BLOB_WORK_TIMER], 0) << "the timer waits while the most are out";

    // A copy that falls out of the screen leaves the count, and another comes.
    copy->y = t->draw_y + 500.0f;
    bench.step();
    EXPECT_EQ(t->work[GREAT_BLOB_WORK_SUMMONED], 1);
    // Eight frames are enough for the timer to run its 5 again now that the count is below the
    // most.
    bench.step(8);
    EXPECT_EQ(copies().size(), 2u);
}

TEST_F(GreatBlobTest, ASummonOnAFullPoolMakesNothingButIsCounted)
{
    Task* t = landed(300, {.interval = 1000, .most = 3});
    ASSERT_NE(t, nullptr);
    bench.step(60);  // the landing's dust and rumble are over
    // The long interval kept the summons away while the landing effects ended. At 0 one falls due
    // every frame, so three steps bring the count to its most of 3.
    t->ints[6] = 0;
    t->work[GREAT_BLOB_WORK_TIMER] = 0;
    // Fill the pool only after those effects are gone; a slot they gave back later would let a
    // copy in.
    ObjectBench::fill_screen_slots();
    bench.step(3);
    EXPECT_EQ(t->work[GREAT_BLOB_WORK_SUMMONED], 3);
    EXPECT_TRUE(copies().empty());
}

TEST_F(GreatBlobTest, BlowsReachItThroughItsFollowerWhichHoldsOffTheNextForFifteenFrames)
{
    Task* t = landed(300, {.life = 5});
    ASSERT_NE(t, nullptr);
    blow(t, 2);
    EXPECT_EQ(t->life, 3);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(sound_count(21), 1);
    bench.step(2);
    blow(t, 2);
    EXPECT_EQ(t->life, 3) << "within 15 frames of the last";
    // The refused blow sounds 165 instead of 21, whose count goes up only for the two blows that
    // take life.
    EXPECT_EQ(sound_count(165), 1);
    bench.step(15);
    blow(t, 3);
    EXPECT_EQ(t->life, 0);
    EXPECT_EQ(sound_count(21), 2) << "the killing blow sounds too";
    EXPECT_EQ(t->state, GREAT_BLOB_HURT_TO_DEATH);
    // With its post update gone it posts no contact box, so touching the dying blob does no harm.
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 0u);
}

TEST_F(GreatBlobTest, DyingItGlowsDropsReleasesFiveCopiesAndItsSlotThenFades)
{
    // The action on flag 2050 makes it visible that the placement has been spent.
    Task* t = landed(300, {.life = 1, .interval = 1000}, {{2050, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    blow(t, 1);
    ASSERT_EQ(t->state, GREAT_BLOB_HURT_TO_DEATH);
    ASSERT_GT(until_state(t, GREAT_BLOB_DYING, 40), 0);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    bench.step();
    EXPECT_EQ(sound_count(138), 1);
    EXPECT_EQ(sound_count(8), 1);
    // The glow gains 15 a frame: 15 after the first dying frame and 17 x 15 = 255 after the
    // sixteen steps below.
    EXPECT_EQ(colour(t)[0], 15);
    for (int n = 0; n < 16; n++) {
        // Checked before each step, so the copies must come on the very frame the glow is full.
        EXPECT_TRUE(copies().empty());
        bench.step();
    }
    EXPECT_EQ(colour(t)[0], 255);
    // Five come out although the most is 2, so the cap on summons does not apply to these.
    EXPECT_EQ(copies().size(), 5u);
    EXPECT_GE(count(drop_pickup_create), 1u);
    EXPECT_EQ(flag(2050), 1);
    EXPECT_EQ(fl(t, GREAT_BLOB_FLOAT_SCALE_Y), 2.5f);
    EXPECT_EQ(frames_until_end(t, 30), 18);
}

TEST_F(GreatBlobTest, ItsBoxesFollowItsScales)
{
    Task* t = landed(300);
    ASSERT_NE(t, nullptr);
    // The box sizes are set by hand to stand for scales of 1.2 and 0.8, giving 216 by 48.
    fl(t, GREAT_BLOB_FLOAT_BOX_W) = 1.2f * 180.0f;
    fl(t, GREAT_BLOB_FLOAT_BOX_H) = 0.8f * 60.0f;
    const auto contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    // The box is centred on x, half of 216 being 108, and stands on the floor. Its width and
    // height are one less than the scaled size, 215 and 47.
    EXPECT_FLOAT_EQ(contact[0].x, 300.0f - 108.0f);
    EXPECT_FLOAT_EQ(contact[0].y, FLOOR_Y - 48.0f);
    EXPECT_FLOAT_EQ(contact[0].width, 215.0f);
    EXPECT_FLOAT_EQ(contact[0].height, 47.0f);
    EXPECT_EQ(contact[0].value, 5);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, static_cast<Task*>(t->ptrs[GREAT_BLOB_PTR_FOLLOWER])), 1u);
}

struct GreatBlobDrawTest : GreatBlobTest {
    void SetUp() override
    {
        // Must be set before the base SetUp, which prepares the bench.
        with_device = true;
        GreatBlobTest::SetUp();
    }
};

TEST_F(GreatBlobDrawTest, TheBodyIsAnAdditiveQuadScaledFromTwoHundredByEightyUnderTwoFeatures)
{
    Task* t = landed(300);
    ASSERT_NE(t, nullptr);
    fl(t, GREAT_BLOB_FLOAT_SCALE_X) = 1.0f;
    fl(t, GREAT_BLOB_FLOAT_SCALE_Y) = 1.0f;
    // No state has this number, so the step leaves the scales at 1 and the quad keeps the cell's
    // own size.
    t->state = 99;  // held still
    bench.step();
    const auto draws = sheet_draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->blend, 4);
    ASSERT_EQ(draws[0]->quad_count(), 1u);
    // Corners 0 and 2 are opposite, so their differences give the width and height; corner 2 is
    // the lower one and lies on the floor.
    const GpuVertex* body = draws[0]->quad(0);
    EXPECT_FLOAT_EQ(body[2].x - body[0].x, 200.0f);
    EXPECT_FLOAT_EQ(body[2].y - body[0].y, 80.0f);
    EXPECT_FLOAT_EQ(body[2].y, FLOOR_Y);
    // The two features share the second draw, after the body and with another blend, so they lie
    // on top of it.
    EXPECT_EQ(draws[1]->blend, 2);
    EXPECT_EQ(draws[1]->quad_count(), 2u);
}

}  // namespace
