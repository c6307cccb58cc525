// Guardian 3's ride controller: the creation and its second step, the slide-in
// and the approach, the lane sway, the ending's states, the release on any end,
// and the projection of points, objects and sounds.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/se.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task_ref.h"
#include "guardians/guardian3_fixture.h"
#include "input/bindings.h"
#include "render/fade.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/solid.h"

namespace {

struct Guardian3RideTest : Guardian3Test {
    // A ride past its second step, with the exits leading nowhere.
    Task* started()
    {
        bossroom_exit_table[3] = -1;
        bossroom_exit_table[7] = -1;
        Task* r = ride();
        // This step runs the second half of the creation, so the scenery, raft and channel exist
        // when the caller gets the ride.
        bench.step();
        return r;
    }
    // A scripted player action the ending hands the player to.
    Task* fake_action(Task* r)
    {
        Task* a = bench.create(15, [](Task* t) { t->update_fn = obj_callback_true; });
        a->x = 300.0f;
        a->y = 300.0f;
        a->depth = DEPTH_BASE + 5;
        // Pointer and serial must both be written for the controller to find the action. With no
        // action to find, it goes from sinking to sunk without waiting.
        r->ptrs[GUARDIAN3_PTR_ACTION] = a;
        r->work[GUARDIAN3_WORK_ACTION_SERIAL] = int32_t(a->serial);
        return a;
    }
    static int rows_alive(const CorridorScenery* s)
    {
        int n = 0;
        for (int i = 0; i < GUARDIAN3_ROWS; i++)
            n += guardian3_scenery_row(s, i) ? 1 : 0;
        return n;
    }
    // Sums the tasks of the four scenery kinds, so 0 means that nothing of the corridor is still
    // running. The raft and the two channel tasks are not in the sum; tests look for them
    // separately.
    static int corridor_tasks()
    {
        int n = 0;
        for (TaskFn f : {guardian3_scenery_row_create, guardian3_scenery_part_task_create,
                         guardian3_scenery_chunk_create, guardian3_scenery_controller_create})
            n += ObjectBench::count_made_by(f);
        return n;
    }
};

// The creation comes in two halves. At once the ride only sets its flag, locks the input (mask 0)
// and starts its sound at volume 0; the scenery pointer stays null until the first frame's step
// builds the corridor, raft and channel. Code that reads the scenery has to allow for that gap.
TEST_F(Guardian3RideTest, CreationLocksTheRideAndTheSecondStepComesInTheFirstAfterHitPass)
{
    Task* r = ride();
    EXPECT_EQ(r->life, 0);
    EXPECT_EQ(r->draw_fn, nullptr);
    EXPECT_NE(flag_words[3] & GUARDIAN3_FW3_RIDE, 0u);
    EXPECT_EQ(input_lock_mask, 0);
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 55);
    EXPECT_EQ(bench.sounds[0].priority, 50);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 0.0f);
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -125.0f);
    EXPECT_EQ(scenery(r), nullptr);

    bench.step();
    CorridorScenery* s = scenery(r);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(r->work[GUARDIAN3_WORK_SECOND_STEP], 0);
    EXPECT_NE(flag_words[3] & GUARDIAN3_FW3_MARK, 0u);
    EXPECT_NE(flag_words[2] & GUARDIAN3_FW2_DYNAMIC_TERRAIN, 0u);
    EXPECT_FLOAT_EQ(corridor_vanishing_point.x, 320.0f);
    EXPECT_FLOAT_EQ(corridor_vanishing_point.y, 390.0f);
    EXPECT_FLOAT_EQ(s->shift_x, -650.0f) << "nothing slides in the first frame";
    EXPECT_FLOAT_EQ(s->reference_depth, REFERENCE);
    // 2841 is the last of the default gate values that ride() passes, at index 10; the second step
    // sets the game flag of that number.
    EXPECT_EQ(game_flags[2841], 1);
    EXPECT_EQ(ObjectBench::only(guardian3_raft_create)->list, 3);
    EXPECT_EQ(ObjectBench::only(guardian3_channel_create)->list, 16);
    EXPECT_EQ(ObjectBench::only(guardian3_channel_far_create)->list, 17);
    EXPECT_EQ(rows_alive(s), 30);

    bench.step();
    // The slide starts one frame after the second step, with the first 0.025 of speed. The same
    // amount goes into the arena drift, which is what moves the player along.
    EXPECT_FLOAT_EQ(s->shift_x, -650.0f + 0.025f);
    EXPECT_FLOAT_EQ(arena_drift.x, 0.025f);
    EXPECT_FLOAT_EQ(arena_drift.y, 0.0f);
}

// The floor is first shown to be solid at (100, 415), so the 0 read there later is the ride's
// doing and not an empty map.
TEST_F(Guardian3RideTest, OnTheRideTheRaftIsTheOnlyGroundAndTheMapsCellsAreIgnored)
{
    bench.show_room(R"(
################
)", {}, 0, 41);
    EXPECT_NE(coll_cell_at(100.0f, 415.0f), 0) << "the room's floor before the ride";
    started();
    bench.step();
    EXPECT_EQ(coll_cell_at(100.0f, 415.0f), 0);
    coll_solidbox_begin_frame();  // the boxes of the frame, as the next one reads them
    // The box covers x 325 to 442 and y 380 to 400, so 441 and 399 fall just inside, while 443 and
    // 378 fall just outside.
    EXPECT_TRUE(coll_solidbox_hit_point(330.0f, 385.0f, nullptr)) << "the raft's box, 117 x 20 at (325, 380)";
    EXPECT_TRUE(coll_solidbox_hit_point(441.0f, 399.0f, nullptr));
    EXPECT_FALSE(coll_solidbox_hit_point(443.0f, 385.0f, nullptr));
    EXPECT_FALSE(coll_solidbox_hit_point(330.0f, 378.0f, nullptr));
}

// Same values as the default ride except the flag number at index 10. Finding the raft shows that
// the second step ran on past the flag it could not set.
TEST_F(Guardian3RideTest, AFlagOutsideTheTableIsLeftAlone)
{
    ride({1, 40, 4, 0, 4, 4, 3, 90, 20, 80, 4096});
    bench.step();
    EXPECT_NE(ObjectBench::count_made_by(guardian3_raft_create), 0) << "the ride goes on";
}

// The speed grows by 0.025 a frame from 0, so n frames cover 0.0125 * n * (n + 1) pixels. The 650
// pixels are covered in frame 228 (about 652.7), at a speed near 5.7.
TEST_F(Guardian3RideTest, TheSlideInSpeedsUpToTenCarriesThePlayerAndStopsTheDriftOnArrival)
{
    Task* r = started();
    CorridorScenery* s = scenery(r);
    Task* layers = ObjectBench::only(guardian3_channel_create);
    float top = 0.0f, shift = s->shift_x, layers_x = layers->x;
    int frames = 0;
    while (r->state == GUARDIAN3_SLIDE_IN && frames < 400) {
        bench.step();
        frames++;
        // The step inside started() has already raised the volume to 1, so it runs one ahead of
        // the frames counted here until it stops at 115.
        EXPECT_EQ(r->work[GUARDIAN3_WORK_VOLUME], std::min(frames + 1, 115)) << frames;
        // In the arrival frame the shift is set to 0 and the drift is cleared, so the checks of an
        // ordinary sliding frame do not hold for it.
        if (r->state != GUARDIAN3_SLIDE_IN)
            break;
        const float speed = r->floats[GUARDIAN3_FLOAT_SLIDE];
        EXPECT_NEAR(s->shift_x - shift, speed, 0.001f);
        EXPECT_FLOAT_EQ(arena_drift.x, speed) << "the player rides along";
        EXPECT_NEAR(layers->x - layers_x, speed, 0.001f) << "the entrance moves with the corridor";
        EXPECT_NEAR(speed - top, 0.025f, 0.0001f) << "0.025 faster every frame";
        shift = s->shift_x;
        layers_x = layers->x;
        top = speed;
    }
    ASSERT_EQ(r->state, GUARDIAN3_APPROACH);
    // 650 px are covered before the speed's cap of 10 comes into play.
    EXPECT_GT(frames, 200);
    EXPECT_FLOAT_EQ(s->shift_x, 0.0f);
    EXPECT_FLOAT_EQ(arena_drift.x, 0.0f) << "no drift in the arrival frame";
    EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_SPEED_TARGET], 3.0f);
    EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_RATE], 0.0125f);
}

// What the controller left in the frame its approach ended, seen by a task that
// runs after it and before the body it made.
struct ApproachEnd {
    Task* ride = nullptr;
    bool seen = false;
    float vanishing_y = 0.0f, speed = 0.0f, target = 0.0f, rate = 0.0f;
    int32_t lane = 0, stage = 0;
    Task* body = nullptr;
};
ApproachEnd approach_end;

bool watch_approach(Task*)
{
    ApproachEnd& e = approach_end;
    // The state is tested after seen, so once the values are taken the ride's pointer is not read
    // again, even if the ride has ended. The first match is kept, and later frames cannot
    // overwrite it.
    if (e.seen || e.ride->state != GUARDIAN3_BODY_ENTERS)
        return true;
    const Task* r = e.ride;
    e.seen = true;
    e.vanishing_y = corridor_vanishing_point.y;
    e.speed = static_cast<CorridorScenery*>(r->ptrs[GUARDIAN3_PTR_SCENERY])->scroll_speed;
    e.target = r->floats[GUARDIAN3_FLOAT_SPEED_TARGET];
    e.rate = r->floats[GUARDIAN3_FLOAT_RATE];
    e.lane = r->work[GUARDIAN3_WORK_LANE];
    e.stage = r->work[GUARDIAN3_WORK_BODY_STAGE];
    e.body = static_cast<Task*>(r->ptrs[GUARDIAN3_PTR_BODY]);
    return true;
}

// Two conditions end the approach: the vanishing point has risen to y 240 and the scroll speed is
// within 0.5 of its target of 3. From 390 at 1.25 a frame the rise alone takes 120 frames.
TEST_F(Guardian3RideTest, TheApproachEndsAtTheVanishingLineWithTheSpeedCloseAndMakesTheBody)
{
    bossroom_exit_table[3] = -1;
    bossroom_exit_table[7] = -1;
    Task* r = ride();
    // Assigning the whole record also clears what an earlier test left in it. The watcher is made
    // after the ride so that, on the same list, it runs after the controller and before the body
    // made later.
    approach_end = {r};
    bench.create(15, [](Task* t) { t->update_fn = watch_approach; });
    ASSERT_TRUE(run_to(r, GUARDIAN3_APPROACH));
    CorridorScenery* s = scenery(r);
    float y = corridor_vanishing_point.y;
    const TaskRef held(r);
    while (held.alive() && r->state == GUARDIAN3_APPROACH && bench.frame < 2000) {
        const float speed = s->scroll_speed;
        bench.step();
        // The ending frame already has the fight's target and rate, so it is checked from the
        // record below and not by the rules of the approach.
        if (approach_end.seen)
            break;
        EXPECT_FLOAT_EQ(corridor_vanishing_point.y, std::max(y - 1.25f, 240.0f));
        EXPECT_GT(s->scroll_speed, speed) << "the speed eases toward 3";
        y = corridor_vanishing_point.y;
    }
    const ApproachEnd& e = approach_end;
    ASSERT_TRUE(e.seen);
    EXPECT_FLOAT_EQ(e.vanishing_y, 240.0f);
    EXPECT_LT(std::fabs(3.0f - e.speed), 0.5f);
    EXPECT_FLOAT_EQ(e.target, 4.0f);
    EXPECT_FLOAT_EQ(e.rate, 0.0625f);
    EXPECT_EQ(e.lane, 2);
    EXPECT_EQ(e.stage, 1);
    ASSERT_NE(e.body, nullptr);
    EXPECT_EQ(e.body->list, 15);

    EXPECT_EQ(e.body->create_fn, guardian3_body_create);
    EXPECT_TRUE(held.alive()) << "the ride goes on with its body";
}

TEST_F(Guardian3RideTest, TheFightBeginsOnTheBodysFirstStateChange)
{
    Task* r = started();
    r->state = GUARDIAN3_BODY_ENTERS;
    Task* b = fake_body(r, 0);
    bench.step(3);
    EXPECT_EQ(r->state, GUARDIAN3_BODY_ENTERS);
    b->state = 1;
    bench.step();
    EXPECT_EQ(r->state, GUARDIAN3_FIGHT);
}

// One draw from ten values, starting in a given lane, and the lane it must lead to.
struct SwayCase {
    int32_t lane;
    int draw;
    int32_t lane_after;
    bool drawn_again_at_once;  // the timer was set back to 0
};

// Draws 1, 4 and 7 go one lane up, draws 2, 8 and 9 one lane down, and 0, 3, 5 and 6 stay. A move
// past either end turns back: lane 4 going up and lane 0 going down both give 3 and 1
// respectively.
TEST_F(Guardian3RideTest, TheSwayMovesALaneReflectingAtTheEndsOrRetriesSixtyFramesLater)
{
    const SwayCase cases[] = {
        {2, 1, 3, true},  {2, 4, 3, true},  {2, 7, 3, true},  {4, 1, 3, true},  {2, 2, 1, true},
        {2, 8, 1, true},  {2, 9, 1, true},  {0, 8, 1, true},  {1, 0, 1, false}, {3, 3, 3, false},
        {3, 5, 3, false}, {3, 6, 3, false},
    };
    // The sway target belonging to each lane, from 60 in lane 0 through 0 in the middle lane 2 to
    // -60 in lane 4.
    const float target[5] = {60.0f, 30.0f, 0.0f, -30.0f, -60.0f};
    for (const SwayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << " draw " << c.draw);
        Task* r = started();
        CorridorScenery* s = scenery(r);
        r->state = GUARDIAN3_FIGHT;
        r->work[GUARDIAN3_WORK_LANE] = c.lane;
        // From 519 the first step reaches 520, which does not draw yet; the second reaches 521 and
        // does.
        r->work[GUARDIAN3_WORK_SWAY_TIMER] = 519;
        bench.step();
        EXPECT_EQ(r->work[GUARDIAN3_WORK_LANE], c.lane) << "no draw at 520";
        const int32_t seed = ObjectBench::rng_seed_giving(10, c.draw);
        ASSERT_GE(seed, 0);
        // Seeded right before the frame that draws, so that random numbers used in earlier frames
        // cannot shift the result.
        bench.seed(uint32_t(seed));
        bench.step();
        EXPECT_EQ(r->work[GUARDIAN3_WORK_LANE], c.lane_after);
        EXPECT_EQ(s->lane, c.lane_after);
        EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_SWAY_TARGET], target[c.lane_after]);
        if (c.drawn_again_at_once) {
            EXPECT_EQ(r->work[GUARDIAN3_WORK_SWAY_TIMER], 0);
            const float rate = r->floats[GUARDIAN3_FLOAT_SWAY_RATE];
            EXPECT_GE(rate, 0.075f / 32.0f);
            EXPECT_LE(rate, 0.075f);
        } else {
            // 461 is 60 frames short of 521, where the next draw comes. A move sets the timer to 0
            // instead, and so waits the full 521 frames.
            EXPECT_EQ(r->work[GUARDIAN3_WORK_SWAY_TIMER], 461);
            EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_SWAY_RATE], 0.5f) << "the rate stays";
        }
        // Each case makes its own ride, so the old one and its corridor must go first; otherwise
        // two controllers would run side by side.
        task_kill_with_destroy(r);
    }
}

TEST_F(Guardian3RideTest, TheEndingSprintsSinksThePlayerFadesToWhiteAndEnds)
{
    Task* r = started();
    CorridorScenery* s = scenery(r);
    r->state = GUARDIAN3_DEFEAT;
    s->lane = 4;
    bench.step();
    EXPECT_EQ(r->state, GUARDIAN3_SETTLE);
    EXPECT_EQ(s->lane, 2);
    EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_SPEED_TARGET], 2.0f);
    EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_SWAY_RATE], 0.0245f);

    Task* a = fake_action(r);
    r->state = GUARDIAN3_SPRINT;
    s->scroll_speed = 0.0f;
    // The sprint counts its own frames: the 210th sets the rise and the higher speed, and the
    // 451st (210 + 240 + 1) hands over to the sinking.
    bench.step(209);
    EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_RISE_TARGET], 0.0f);
    EXPECT_LT(s->scroll_speed, 0.02f) << "the speed follows at a 400th of the rate";
    bench.step();
    EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_RISE_TARGET], -27.0f);
    EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_SPEED_TARGET], 5.0f);
    EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_FLOAT_RATE], 0.25f);
    bench.step(240);
    EXPECT_EQ(r->state, GUARDIAN3_SPRINT);
    bench.step();
    EXPECT_EQ(r->state, GUARDIAN3_SINKING);
    EXPECT_EQ(a->state, 2) << "the sinking starts";

    bench.step(5);
    // The end timer does not count until the action's y is past 372; at 373 it takes its first
    // step.
    EXPECT_EQ(r->work[GUARDIAN3_WORK_END_TIMER], 0) << "waits for the player to pass y 372";
    a->y = 373.0f;
    bench.step();
    EXPECT_EQ(r->work[GUARDIAN3_WORK_END_TIMER], 1);
    // State 3 is not enough to go on, however many frames pass; state 4 is what ends the sinking.
    a->state = 3;
    bench.step(3);
    EXPECT_EQ(r->state, GUARDIAN3_SINKING);
    a->state = 4;
    bench.step();
    ASSERT_EQ(r->state, GUARDIAN3_SUNK);

    // Sixty frames leave the state as it is and the sixty-first starts the fade, together with the
    // flag for the corridor's end.
    bench.step(60);
    EXPECT_EQ(r->state, GUARDIAN3_SUNK);
    EXPECT_EQ(flag_words[3] & GUARDIAN3_FW3_END, 0u);
    bench.step();
    ASSERT_EQ(r->state, GUARDIAN3_FADE);
    EXPECT_NE(flag_words[3] & GUARDIAN3_FW3_END, 0u) << "the corridor's end comes";
    EXPECT_NE(flag_words[0] & FADE_FW0_BUSY, 0u);

    const int32_t volume = r->work[GUARDIAN3_WORK_VOLUME];
    const TaskRef held(r);
    // The volume falls by one in every fourth frame, so 8 frames take 2 off. The reference guards
    // the read in case the ride has ended by then.
    bench.step(8);
    if (held.alive())
        EXPECT_EQ(r->work[GUARDIAN3_WORK_VOLUME], volume - 2) << "one step every 4th frame";
    const int ended = bench.frames_until_end(r, 200);
    EXPECT_GT(ended, 0);
    EXPECT_EQ(bossroom_slot, -1);
    EXPECT_EQ(corridor_tasks(), 0);
    EXPECT_EQ(flag_words[3] & (GUARDIAN3_FW3_END | GUARDIAN3_FW3_ENDED | GUARDIAN3_FW3_MARK), 0u);
}

// No action is attached here, so there is no y to pass and no state 4 to wait for; the controller
// must still get through the sinking.
TEST_F(Guardian3RideTest, TheEndingNeverWaitsOnAPlayerActionThatIsGone)
{
    Task* r = started();
    r->state = GUARDIAN3_SINKING;
    bench.step(2);
    EXPECT_EQ(r->state, GUARDIAN3_SUNK);
}

TEST_F(Guardian3RideTest, TheFadeDoesNotMarkTheEndTwice)
{
    Task* r = started();
    flag_words[3] |= GUARDIAN3_FW3_ENDED;
    r->state = GUARDIAN3_SUNK;
    // Sixty is the last count before the fade, so a single step is enough to reach it.
    r->work[GUARDIAN3_WORK_END_TIMER] = 60;
    bench.step();
    EXPECT_EQ(r->state, GUARDIAN3_FADE);
    EXPECT_EQ(flag_words[3] & GUARDIAN3_FW3_END, 0u);
}

// The three moments are before the second step, when no corridor exists yet, right after it, and
// well into the slide-in. The release has to cope with a null scenery as well as a full one.
TEST_F(Guardian3RideTest, AnyEndReleasesTheCorridorTheMarkersAndThePlayer)
{
    const int frames[] = {0, 1, 30};
    for (int n : frames) {
        SCOPED_TRACE(n);
        // The end of the previous round left the slot at -1, so it is put back for the next ride.
        bossroom_slot = 3;
        bossroom_exit_table[3] = -1;
        bossroom_exit_table[7] = -1;
        Task* r = ride();
        bench.step(n);
        // Set by hand because none of these short rides reaches its ending; the release must clear
        // them whoever set them.
        flag_words[3] |= GUARDIAN3_FW3_END | GUARDIAN3_FW3_ENDED;
        task_kill_with_destroy(r);
        EXPECT_EQ(corridor_tasks(), 0);
        EXPECT_EQ(flag_words[3] & (GUARDIAN3_FW3_END | GUARDIAN3_FW3_ENDED | GUARDIAN3_FW3_MARK |
                                   GUARDIAN3_FW3_RIDE),
                  0u);
        EXPECT_EQ(input_lock_mask, -1);
        EXPECT_EQ(bossroom_slot, -1);
        // The corridor's tasks are already gone when the kill returns, while the raft and channel
        // are checked after one more frame.
        bench.step();
        EXPECT_EQ(ObjectBench::count_made_by(guardian3_raft_create), 0);
        EXPECT_EQ(ObjectBench::count_made_by(guardian3_channel_create), 0);
        EXPECT_EQ(ObjectBench::count_made_by(guardian3_channel_far_create), 0);
    }
}

// With y at 240 and the speed at exactly 3 both conditions of the approach hold, so the next step
// tries to make the body, and the filled slots refuse it. That frame leaves the life at 1, and the
// ride ends in the one after.
TEST_F(Guardian3RideTest, ABodyThePoolCannotGiveEndsTheRideUnbeaten)
{
    Task* r = started();
    ASSERT_TRUE(run_to(r, GUARDIAN3_APPROACH));
    CorridorScenery* s = scenery(r);
    corridor_vanishing_point.y = 240.0f;
    s->scroll_speed = 3.0f;
    ObjectBench::fill_screen_slots();
    const TaskRef held(r);
    bench.step();
    EXPECT_EQ(r->life, 1);
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(bossroom_slot, -1);
}

// ---------------------------------------------------------------- projection

struct Guardian3ProjectionTest : Guardian3Test {
    // The projection needs only a corridor, so these tests make the scenery directly, with no ride
    // controller. It is destroyed before the bench stops, while the task system is still running.
    CorridorScenery* s = nullptr;
    void SetUp() override
    {
        Guardian3Test::SetUp();
        s = guardian3_scenery_create(REFERENCE);
        ASSERT_NE(s, nullptr);
    }
    void TearDown() override
    {
        guardian3_scenery_destroy(s);
        Guardian3Test::TearDown();
    }
};

struct PointCase {
    float depth, x, y;
    float scale, px, py;
};

// The scale is reference over depth, about the centre (320, 240). At twice the reference depth x
// 100 becomes 320 - 220 * 0.5 = 210 and y 400 becomes 240 + 160 * 0.5 = 320. A depth of 0 or above
// gets the tiny scale 0.000001, which puts the point on the centre.
TEST_F(Guardian3ProjectionTest, PointsScaleAboutTheCentreByReferenceOverDepthAndNeverDivideByZero)
{
    const PointCase cases[] = {
        {REFERENCE, 100.0f, 400.0f, 1.0f, 100.0f, 400.0f},
        {2.0f * REFERENCE, 100.0f, 400.0f, 0.5f, 210.0f, 320.0f},
        {REFERENCE / 2.0f, 300.0f, 250.0f, 2.0f, 280.0f, 260.0f},
        {0.0f, 100.0f, 400.0f, 0.000001f, 320.0f, 240.0f},
        {25.0f, 100.0f, 400.0f, 0.000001f, 320.0f, 240.0f},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.depth);
        float x = c.x, y = c.y;
        EXPECT_FLOAT_EQ(guardian3_project_point(s, x, y, c.depth), c.scale);
        EXPECT_NEAR(x, c.px, 0.001f);
        EXPECT_NEAR(y, c.py, 0.001f);
    }
}

// Five units behind row 3 the result is a quarter of the way to row 4: x is 10 + 20 * 0.25 = 15
// and y is -4 + 8 * 0.25 = -2. Rows are therefore 20 units apart.
TEST_F(Guardian3ProjectionTest, TheHeightBetweenTwoRowsIsInterpolatedAndZeroOutsideTheRing)
{
    Task* near_row = guardian3_scenery_row(s, 3);
    Task* far_row = guardian3_scenery_row(s, 4);
    near_row->floats[GUARDIAN3_ROW_FLOAT_OX] = 10.0f;
    near_row->floats[GUARDIAN3_ROW_FLOAT_OY] = -4.0f;
    far_row->floats[GUARDIAN3_ROW_FLOAT_OX] = 30.0f;
    far_row->floats[GUARDIAN3_ROW_FLOAT_OY] = 4.0f;
    const float z3 = near_row->floats[GUARDIAN3_ROW_FLOAT_Z];
    float x, y;
    guardian3_scenery_height_at(s, z3 - 5.0f, &x, &y);
    EXPECT_FLOAT_EQ(x, 15.0f);
    EXPECT_FLOAT_EQ(y, -2.0f);
    guardian3_scenery_height_at(s, REFERENCE + 1.0f, &x, &y);
    EXPECT_FLOAT_EQ(x, 0.0f) << "no row in front";
    guardian3_scenery_height_at(s, REFERENCE - 1000.0f, &x, &y);
    EXPECT_FLOAT_EQ(y, 0.0f) << "no row behind";

    // A point at the height's depth scales about the shifted centre.
    float px = 320.0f - 15.0f, py = 240.0f + 2.0f;
    // The offset is taken away from the centre, giving (320 - 15, 240 + 2). A point lying exactly
    // there stays put at any scale.
    guardian3_project_point(s, px, py, z3 - 5.0f);
    EXPECT_NEAR(px, 305.0f, 0.001f);
    EXPECT_NEAR(py, 242.0f, 0.001f);
}

// The task's own place is kept and the projection goes into the draw offset. At half scale (100,
// 400) lands on (210, 320), so the offsets are 210 - 100 = 110 and 320 - 400 = -80.
TEST_F(Guardian3ProjectionTest, AnObjectKeepsItsOffsetAndIsShadedByItsDepth)
{
    Task* t = bench.create(15, [](Task* o) { o->update_fn = obj_callback_true; });
    t->x = 100.0f;
    t->y = 400.0f;
    t->depth = -190;
    EXPECT_FLOAT_EQ(guardian3_project_object(s, t), REFERENCE / -190.0f);
    EXPECT_NEAR(t->draw_x, 110.0f, 0.01f);
    EXPECT_NEAR(t->draw_y, -80.0f, 0.01f);
    EXPECT_EQ(t->sprite.corner_colours[0][0], 0);
    t->depth = -900;
    guardian3_project_object(s, t);
    for (const auto& c : t->sprite.corner_colours) {
        EXPECT_EQ(c[0], 255);
        EXPECT_EQ(c[3], 255);
    }
    EXPECT_FLOAT_EQ(guardian3_stereo_depth(-155.0f), -105.0f);
}

struct SoundCase {
    float x, depth;
    int base;
    int volume, pan;
};

// The volume is the base plus 12 times the scale: 40 gives 52 at the reference depth and 46 at
// twice it, while 120 at a scale of 20 stops at 127. The pan code is 64 plus a fifth of the
// distance from x 320, so 420 gives 84, and it is held between 0 and 127.
TEST_F(Guardian3ProjectionTest, SoundsGetLouderNearAndArePannedByScreenX)
{
    const SoundCase cases[] = {
        {320.0f, REFERENCE, 40, 52, 64},
        {320.0f, 2.0f * REFERENCE, 40, 46, 64},
        {320.0f, REFERENCE / 20.0f, 120, 127, 64},
        {-400.0f, REFERENCE, 40, 52, 0},
        {1000.0f, REFERENCE, 40, 52, 127},
        {420.0f, REFERENCE, 40, 52, 84},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.x);
        bench.sounds.clear();
        guardian3_play_sound_at(s, 130, -800, c.base, c.x, 240.0f, c.depth);
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, 130);
        EXPECT_EQ(bench.sounds[0].priority, 15);
        EXPECT_FLOAT_EQ(bench.sounds[0].volume, float(c.volume) / 127.0f);
        EXPECT_FLOAT_EQ(bench.sounds[0].pan, se_pan_from_code(c.pan));
        // The pitch of -800 passed in arrives as a quarter of that.
        EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -200.0f);
    }
}

}  // namespace
