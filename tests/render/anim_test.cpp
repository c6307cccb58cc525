// Animation instances: keys and sequences, the frame timer, moves toward the next
// key and toward any key (holds, tween lengths, the shorter arc, wrapping), joint
// placement, spins, the whole-figure turn about part 0 and the homing follower.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "render/anim.h"

namespace {

// Builds small animation sets in memory, loads them into a slot of the fixture's table, creates
// instances for the slot's id and checks their fields against numbers worked out by hand. The
// usual order of calls is anim_set_key, then anim_tween_next_key or anim_tween_to_key to prepare a
// move, then anim_tween_step once a frame until it reports completion. An instance points into the
// fixture's table, so a set has to stay loaded while its instance is being played. Plain steps
// give exact floats and are compared for equality; NEAR is the tolerance for results that go
// through sine and cosine.
constexpr float NEAR = 1e-4f;

struct AnimTest : ::testing::Test {
    AnimTestSets fixture;
    std::vector<AnimInstance*> instances;

    void SetUp() override { fixture.start(); }
    void TearDown() override
    {
        // The instances go first, while the table and the heaps they were created with still
        // exist; fixture.stop() then resets both.
        for (AnimInstance* i : instances) anim_free(i);
        fixture.stop();
    }
    AnimInstance* create(uint16_t id)
    {
        // The instance is recorded before the test sees it, so an ASSERT that ends a test early
        // still leaves it to TearDown to free.
        AnimInstance* i = anim_create(id);
        instances.push_back(i);
        return i;
    }
};

// Cell 0 is a 40 x 20 body with a point in the middle of its right edge (polar:
// angle 0, distance 20); cell 1 a 20 x 20 limb with a point in the middle of its
// left edge (angle pi, distance 10); cell 2 has no points.
std::vector<MddCellDesc> jointed_cells()
{
    // Points are given in pixels from the cell's top left corner but used relative to its centre:
    // (40, 10) in a 40 x 20 cell is (20, 0) from the centre, and (0, 10) in a 20 x 20 cell is
    // (-10, 0).
    return {{0, 0, 40, 20, {{40, 10}}}, {64, 0, 20, 20, {{0, 10}}}, {96, 0, 8, 8, {}}};
}

// The argument order differs from the spec's: the id comes first and the cell last, so that tests
// which only care about places can leave the cell out.
MddPartSpec part(uint8_t id, int16_t x, int16_t y, uint16_t angle, uint16_t cell = 0)
{
    return MddPartSpec{cell, id, x, y, angle};
}

// Cell and id are both fixed at 1. The flag after `mirrored` marks the part as jointed, so its x
// and y hold only until the joint is placed from the parent.
MddPartSpec limb(int16_t x, int16_t y, uint16_t angle, bool mirrored = false)
{
    return MddPartSpec{1, 1, x, y, angle, mirrored, true, 0, 0, 0};
}

// One long sequence: key 0 (duration, tween) showing `from`, key 1 showing `to`.
MddFileDesc two_keys(uint8_t duration, uint8_t tween, std::vector<MddPartSpec> from, std::vector<MddPartSpec> to)
{
    MddFileDesc f;
    f.cells = jointed_cells();
    // Key 0's duration and tween length govern the move under test. Key 1's own 1 and 0 come into
    // play only once key 1 has been made current, as play() does after a completed step.
    f.sequences = {{true, {{duration, tween, std::move(from)}, {1, 0, std::move(to)}}}};
    return f;
}

TEST_F(AnimTest, NewInstanceHasItsSetsPartStatesAndNoPartsById)
{
    MddFileDesc f = two_keys(1, 1, {part(0, 0, 0, 0), part(1, 0, 0, 0)}, {part(0, 0, 0, 0)});
    // Sequence 1 has the largest key, with three parts, while the keys of sequence 0 have two and
    // one. The instance starts in sequence 0 but needs room for either.
    f.sequences.push_back({false, {{1, 0, {part(0, 0, 0, 0), part(1, 0, 0, 0), part(2, 0, 0, 0)}}}});
    fixture.load(4, f);
    AnimInstance* a = create(4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->set, &fixture.sets[4]);
    EXPECT_EQ(a->scale, 1.0f);
    EXPECT_EQ(a->sequence, 0);
    EXPECT_EQ(a->key, 0);
    EXPECT_EQ(a->counter, 0);
    ASSERT_NE(a->parts, nullptr) << "three part states, the set's largest key";
    // The lookup by id is filled by anim_set_key, not by anim_create, so an entry can be null
    // until a key has been set.
    for (AnimPartState* p : a->parts_by_id) EXPECT_EQ(p, nullptr);

    AnimInstance* empty = create(5);  // a set without keys
    EXPECT_EQ(empty->parts, nullptr);
}

TEST_F(AnimTest, KeysAndSequencesOutOfRangeFallBackToZero)
{
    MddFileDesc f;
    f.cells = jointed_cells();
    // Key 1 lists its parts in reverse id order.
    f.sequences = {{false, {{1, 0, {part(0, 1, 2, 3)}}, {1, 0, {part(1, 10, 20, 30), part(0, 40, 50, 60)}}}},
                   {false, {{1, 0, {part(0, 7, 8, 9)}}}}};
    fixture.load(1, f);
    AnimInstance* a = create(1);

    anim_set_key(1, a);
    EXPECT_EQ(a->key, 1);
    // The part states follow the order in which the key lists its parts, not their ids: id 1 is
    // listed first and gets parts[0], id 0 gets parts[1].
    EXPECT_EQ(a->parts_by_id[1], &a->parts[0]);
    EXPECT_EQ(a->parts_by_id[0], &a->parts[1]);
    EXPECT_EQ(a->parts[1].x, 40.0f);
    EXPECT_EQ(a->parts[1].start_angle, 60.0f);
    EXPECT_EQ(a->parts[1].pose, &fixture.sets[1].sequences[0].keys[1].poses[1]);

    // A counter other than 0 shows that setting a key also restarts its timing, even when the key
    // number had to fall back.
    a->counter = 9;
    anim_set_key(2, a);
    EXPECT_EQ(a->key, 0) << "no key 2";
    EXPECT_EQ(a->counter, 0);
    EXPECT_EQ(a->parts[0].x, 1.0f);
    // Key 0 has a single part, id 0, now in parts[0]. The old entry for id 1 points there as well,
    // so a lookup by id means something only for ids that the current key shows.
    EXPECT_EQ(a->parts_by_id[1], &a->parts[0]) << "ids the key does not use keep what they held";

    anim_set_sequence(1, a, 0);
    EXPECT_EQ(a->sequence, 1);
    EXPECT_EQ(a->parts[0].x, 7.0f);
    anim_set_sequence(2, a, 5);
    EXPECT_EQ(a->sequence, 0) << "no sequence 2";
    EXPECT_EQ(a->key, 0);

    // The arguments are sequence, instance, part id and key. Part 1 is the first pose listed in
    // key 1; key 0 has no part 1, which gives null. A sequence or key out of range falls back to
    // 0, but a missing part id is not replaced by another.
    EXPECT_EQ(anim_find_pose(0, a, 1, 1), &fixture.sets[1].sequences[0].keys[1].poses[0]);
    EXPECT_EQ(anim_find_pose(0, a, 1, 0), nullptr);
    EXPECT_EQ(anim_find_pose(7, a, 0, 7), &fixture.sets[1].sequences[0].keys[0].poses[0]) << "both fall back";
}

TEST_F(AnimTest, ABorrowedPictureKeepsItsPlaceAndHoldsUntilTheKeyChanges)
{
    MddFileDesc f;
    f.cells = jointed_cells();
    // Sequence 0 shows parts 0 and 1 on cell 0; sequence 1 key 1 has part 1 on cell 2 and no part 0.
    f.sequences = {{false, {{1, 0, {part(0, 5, 6, 7), part(1, 8, 9, 10)}}, {1, 0, {part(0, 1, 2, 3), part(1, 4, 5, 6)}}}},
                   {false, {{1, 0, {part(1, 0, 0, 0)}}, {1, 0, {part(1, 30, 40, 50, 2)}}}}};
    fixture.load(1, f);
    AnimInstance* a = create(1);
    anim_set_key(0, a);
    const AnimPose* own0 = a->parts_by_id[0]->pose;

    // The arguments after the instance are part id, sequence and key. Just the pose pointer is
    // exchanged: x stays 8 and the angle 10, although the pose borrowed from was made for 30 and
    // 50.
    anim_borrow_part_picture(a, 1, 1, 1);
    EXPECT_EQ(a->parts_by_id[1]->pose, &fixture.sets[1].sequences[1].keys[1].poses[0]);
    EXPECT_EQ(a->parts_by_id[1]->pose->cell, &fixture.sets[1].cells[2]);
    EXPECT_EQ(a->parts_by_id[1]->x, 8.0f) << "the place stays the current key's";
    EXPECT_EQ(a->parts_by_id[1]->angle, 10.0f);

    anim_borrow_part_picture(a, 0, 1, 1);
    EXPECT_EQ(a->parts_by_id[0]->pose, own0) << "a part missing there stays as it was";
    anim_borrow_part_picture(a, 9, 1, 1);
    EXPECT_EQ(a->parts_by_id[9], nullptr) << "an id never shown has nothing to change";

    anim_set_key(1, a);
    EXPECT_EQ(a->parts_by_id[1]->pose, &fixture.sets[1].sequences[0].keys[1].poses[1]) << "the next key's own";
}

TEST_F(AnimTest, FrameTimerChangesTheKeyAfterItsScaledDuration)
{
    struct Case {
        uint8_t duration;
        float speed;
        int calls_per_key;
    };
    // A key lasts duration times speed calls, plus one: 2 x 0.5 is 1, so the second call changes
    // the key, and 3 x 2.0 is 6, so the seventh does. A larger speed value therefore makes the
    // animation slower.
    const Case cases[] = {{0, 1.0f, 1}, {2, 1.0f, 3}, {2, 0.5f, 2}, {3, 2.0f, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.duration) << " x " << c.speed);
        MddFileDesc f;
        f.cells = jointed_cells();
        f.sequences = {{false, {{c.duration, 0, {part(0, 0, 0, 0)}}, {c.duration, 0, {part(0, 5, 0, 0)}}}}};
        fixture.load(1, f);
        AnimInstance* a = create(1);
        anim_set_key(0, a);
        for (int key = 1; key <= 2; ++key) {
            for (int call = 1; call < c.calls_per_key; ++call) EXPECT_FALSE(anim_frame_timer(a, c.speed));
            EXPECT_TRUE(anim_frame_timer(a, c.speed));
            EXPECT_EQ(a->key, key % 2) << "after the last key comes key 0";
        }
        // Slot 1 is loaded again by the next case, so its set is released here. This case's
        // instance stays in the list until TearDown but is not played again.
        mdd_free_set(&fixture.sets[1]);
    }
}

// The usual playing loop: a step each frame, the next key and its move when one completes.
struct Frame {
    float x, angle;
    bool complete;
};
std::vector<Frame> play(AnimInstance* a, int frames, float speed = 1.0f)
{
    std::vector<Frame> out;
    for (int i = 0; i < frames; ++i) {
        const bool complete = anim_tween_step(a);
        // The state is recorded before the next key is set, because anim_set_key overwrites the
        // part states. The completing frame thus shows where the move itself ended.
        out.push_back({a->parts[0].x, a->parts[0].angle, complete});
        if (complete) {
            // Adding 1 without a range check relies on anim_set_key falling back to 0 after the
            // last key. The key has to be set before its move is prepared, as the steps are
            // measured from the part states.
            anim_set_key(uint16_t(a->key + 1), a);
            anim_tween_next_key(a, speed);
        }
    }
    return out;
}

TEST_F(AnimTest, AKeyIsHeldThenMovesAlongTheShorterArc)
{
    // Duration 2, tween length 4: held for three frames, then four frames of
    // movement, the last of which lands on key 1 exactly.
    fixture.load(1, two_keys(2, 4, {part(0, 0, 0, 350), part(1, 0, 0, 10)}, {part(0, 8, -4, 10), part(1, 0, 0, 190)}));
    AnimInstance* a = create(1);
    anim_set_key(0, a);
    anim_tween_next_key(a, 1.0f);
    EXPECT_EQ(a->hold, 3);
    EXPECT_EQ(a->tween_length, 4);
    EXPECT_EQ(a->parts[0].step_angle, 5.0f) << "350 to 10 is -340, taken as +20";
    EXPECT_EQ(a->parts[1].step_angle, 45.0f) << "a difference of exactly 180 is kept";
    EXPECT_EQ(a->parts[0].step_y, -1.0f);

    const std::vector<Frame> f = play(a, 7);
    const float xs[7] = {0, 0, 0, 2, 4, 6, 8};
    // An angle of exactly 360 is left as it is, and wrapping starts above it: 350 + 2 x 5 stays
    // 360, while 350 + 3 x 5 = 365 becomes 5.
    const float angles[7] = {350, 350, 350, 355, 360, 5, 10};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f[i].x, xs[i]) << "frame " << i;
        EXPECT_EQ(f[i].angle, angles[i]) << "frame " << i;
        EXPECT_EQ(f[i].complete, i == 6) << "frame " << i;
    }
    EXPECT_EQ(a->key, 1);
    EXPECT_EQ(a->parts[0].y, -4.0f);
}

TEST_F(AnimTest, SpeedScalesTheHoldAndTheTweenLength)
{
    struct Case {
        uint8_t duration, tween;
        float speed;
        uint16_t hold, length;
        float step_x;
        int frames_to_complete;
        float x_at_completion;
    };
    // Both scaled values lose their fraction: a tween of 5 x 0.5 = 2.5 becomes 2, so the step is 8
    // / 2 = 4, and a duration of 3 x 0.5 = 1.5 gives a hold of 1 + 1 = 2. The frames to completion
    // are hold plus tween length, here 2 + 2 = 4.
    const Case cases[] = {
        {2, 4, 1.0f, 3, 4, 2.0f, 7, 8.0f},
        {2, 5, 0.5f, 2, 2, 4.0f, 4, 8.0f},
        // Tween length 0 after scaling: divisor 1, complete on the first frame
        // after the hold, still at the start; the next key then lands it.
        {3, 1, 0.5f, 2, 0, 8.0f, 2, 0.0f},
        {0, 0, 1.0f, 1, 0, 8.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.duration) << "/" << int(c.tween) << " x " << c.speed);
        fixture.load(1, two_keys(c.duration, c.tween, {part(0, 0, 0, 0)}, {part(0, 8, 0, 0)}));
        AnimInstance* a = create(1);
        anim_set_key(0, a);
        anim_tween_next_key(a, c.speed);
        EXPECT_EQ(a->hold, c.hold);
        EXPECT_EQ(a->tween_length, c.length);
        EXPECT_EQ(a->parts[0].step_x, c.step_x);
        // Counting starts at 1 because the call that reports completion is a frame too. The limit
        // of 50 ends the loop if a move does not complete.
        int frames = 1;
        while (!anim_tween_step(a) && frames < 50) frames++;
        EXPECT_EQ(frames, c.frames_to_complete);
        EXPECT_EQ(a->parts[0].x, c.x_at_completion);
        mdd_free_set(&fixture.sets[1]);
    }
}

TEST_F(AnimTest, AnglesWrapIntoZeroToThreeSixtyDuringAStep)
{
    const struct {
        uint16_t from, to;
        float seen;
    } cases[] = {{0, 357, 357.0f}, {358, 2, 2.0f}, {180, 0, 0.0f}};
    // 0 to 357 is taken as -3, which lands on -3 and wraps up to 357. 358 to 2 is taken as +4,
    // which lands on 362 and wraps down to 2. 180 to 0 keeps its -180 and needs no wrap.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        fixture.load(1, two_keys(0, 1, {part(0, 0, 0, c.from)}, {part(0, 0, 0, c.to)}));
        AnimInstance* a = create(1);
        anim_set_key(0, a);
        anim_tween_next_key(a, 1.0f);
        // Duration 0 still gives a hold of one frame, so the whole move happens in the second
        // step.
        EXPECT_FALSE(anim_tween_step(a));
        EXPECT_TRUE(anim_tween_step(a));
        EXPECT_EQ(a->parts[0].angle, c.seen);
        mdd_free_set(&fixture.sets[1]);
    }
}

TEST_F(AnimTest, APartMissingFromTheNextKeyStaysStill)
{
    fixture.load(1, two_keys(0, 2, {part(0, 0, 0, 0), limb(5, 5, 30)}, {part(0, 10, 0, 90)}));
    AnimInstance* a = create(1);
    anim_set_key(0, a);
    a->parts[1].parent = &a->parts[0];  // a parent left from an earlier move is dropped
    anim_tween_next_key(a, 1.0f);
    const AnimPartState& l = a->parts[1];
    EXPECT_EQ(l.parent, nullptr);
    EXPECT_EQ(l.step_x + l.step_y + l.step_angle, 0.0f);
    // Three steps are the hold of 1 and the tween of 2, so play() also makes key 1 current at the
    // end. That key has one part and writes parts[0] alone, which leaves the limb at its old
    // place.
    play(a, 3);
    EXPECT_EQ(l.x, 5.0f);
    EXPECT_EQ(l.angle, 30.0f);
}

TEST_F(AnimTest, TweenToKeyStartsFromTheCurrentStateAndStopsShortOfTheTarget)
{
    MddFileDesc f = two_keys(0, 0, {part(0, 0, 0, 0)}, {part(0, 8, 0, 0)});
    f.sequences.push_back({false, {{1, 0, {part(0, 100, 40, 20)}}}});
    fixture.load(1, f);
    AnimInstance* a = create(1);
    anim_set_key(0, a);
    // Moving the part by hand tells the two possible starting points apart: from the current 20
    // the step is (100 - 20) / 4 = 20, from the key's own 0 it would be 25.
    a->parts[0].x = 20.0f;  // wherever the figure is now

    anim_tween_to_key(a, 1, 0, 4);
    // The counter starts at 1, which counts the hold of one frame as already over, so the very
    // first step moves the part. Of the 4 frames asked for, 3 are steps, to x 40, 60 and 80; the
    // fourth is the caller setting the target key.
    EXPECT_EQ(a->counter, 1);
    EXPECT_EQ(a->hold, 1);
    EXPECT_EQ(a->tween_length, 3);
    EXPECT_EQ(a->parts[0].step_x, 20.0f);
    EXPECT_EQ(a->parts[0].step_y, 10.0f);
    EXPECT_FALSE(anim_tween_step(a));
    EXPECT_FALSE(anim_tween_step(a));
    EXPECT_TRUE(anim_tween_step(a));
    EXPECT_EQ(a->parts[0].x, 80.0f) << "three quarters of the way";
    EXPECT_EQ(a->parts[0].angle, 15.0f);
    EXPECT_EQ(a->sequence, 0) << "the caller makes the target current";

    anim_set_key(0, a);
    a->parts[0].x = 20.0f;
    anim_tween_to_key(a, 1, 0, 0);
    EXPECT_EQ(a->tween_length, 0) << "0 frames count as 1";
    EXPECT_EQ(a->parts[0].step_x, 80.0f);
    EXPECT_TRUE(anim_tween_step(a)) << "complete on the next step";
    EXPECT_EQ(a->parts[0].x, 20.0f) << "without moving";
}

TEST_F(AnimTest, JointedPartsHangByTheirPointOnTheParentsPoint)
{
    struct Case {
        const char* name;
        int16_t px, py;
        uint16_t parent_angle;
        bool parent_mirrored;
        uint16_t limb_angle;
        bool limb_mirrored;
        float x, y;
    };
    // The body's point is 20 to the right of its centre, the limb's 10 to the left of its own.
    const Case cases[] = {
        {"straight", 0, 0, 0, false, 0, false, 30.0f, 0.0f},
        {"both turned down", 0, 0, 90, false, 90, false, 0.0f, 30.0f},
        {"parent turned over", 5, -5, 180, false, 0, false, -5.0f, -5.0f},
        {"both mirrored", 0, 0, 0, true, 0, true, -30.0f, 0.0f},
        {"only the parent mirrored", 0, 0, 0, true, 0, false, -10.0f, 0.0f},
        {"limb's own angle, not added", 0, 0, 0, false, 90, false, 20.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MddPartSpec body = part(0, c.px, c.py, c.parent_angle);
        body.mirrored = c.parent_mirrored;
        // The limb's places of 99 and 0 are decoys. An ordinary part would take a step of -99 / 2
        // from them, and a joint that was not placed would stay at 99.
        fixture.load(1, two_keys(0, 2, {body, limb(99, 99, c.limb_angle, c.limb_mirrored)},
                                 {body, limb(0, 0, c.limb_angle, c.limb_mirrored)}));
        AnimInstance* a = create(1);
        anim_set_key(0, a);
        anim_tween_next_key(a, 1.0f);
        EXPECT_EQ(a->parts[1].parent, &a->parts[0]);
        EXPECT_EQ(a->parts[1].step_x, 0.0f) << "a jointed part takes no position step";
        anim_attach_joints(a);
        EXPECT_NEAR(a->parts[1].x, c.x, NEAR);
        EXPECT_NEAR(a->parts[1].y, c.y, NEAR);
        // Clearing the place makes sure that the next check sees what anim_attach_part computed,
        // not what anim_attach_joints left behind.
        a->parts[1].x = a->parts[1].y = 0.0f;
        anim_attach_part(1, a);
        EXPECT_NEAR(a->parts[1].x, c.x, NEAR) << "the one part alone";
        mdd_free_set(&fixture.sets[1]);
    }
}

TEST_F(AnimTest, AJointedPartFollowsItsParentThroughAMoveAndASpin)
{
    fixture.load(1, two_keys(0, 4, {part(0, 0, 0, 0), limb(0, 0, 0)}, {part(0, 8, 0, 0), limb(0, 0, 180)}));
    AnimInstance* a = create(1);
    anim_set_key(0, a);
    anim_tween_next_key(a, 1.0f);
    anim_tween_step(a);  // the hold
    anim_tween_step(a);  // t = 1: body at x 2, limb turned by 45
    // The direction from the limb's centre to its point: the point's own angle of pi plus the
    // limb's turn of 45 degrees.
    const float t = 45.0f * 3.14159265f / 180.0f + 3.14159265f;
    EXPECT_NEAR(a->parts[1].x, 2.0f + 20.0f - std::cos(t) * 10.0f, NEAR);
    EXPECT_NEAR(a->parts[1].y, -std::sin(t) * 10.0f, NEAR);

    // A spin turns every part by its step and hangs the limb again.
    a->parts[0].step_angle = 90.0f;
    a->parts[1].angle = 350.0f;
    a->parts[1].step_angle = 20.0f;
    anim_spin_step(a);
    EXPECT_EQ(a->parts[0].angle, 90.0f);
    EXPECT_EQ(a->parts[1].angle, 10.0f);
    const float to = 10.0f * 3.14159265f / 180.0f + 3.14159265f;
    // The body stays at x 2, but its quarter turn swings its point from the right side to 20 below
    // the centre, so the limb now hangs from (2, 20).
    EXPECT_NEAR(a->parts[1].x, 2.0f - std::cos(to) * 10.0f, NEAR);
    EXPECT_NEAR(a->parts[1].y, 20.0f - std::sin(to) * 10.0f, NEAR);
}

TEST_F(AnimTest, AParentKeptFromAnotherKeyWithoutThePointLeavesThePartInPlace)
{
    // Key 1 shows the body on a cell without points; the limb keeps its parent
    // reference from the move that key 0 prepared.
    MddFileDesc f;
    f.cells = jointed_cells();
    f.sequences = {{true,
                    {{0, 2, {part(0, 0, 0, 0), limb(0, 0, 0)}},
                     {0, 2, {part(0, 0, 0, 0, 2), part(1, 7, 7, 0, 2)}},
                     {0, 0, {part(0, 0, 0, 0), limb(0, 0, 0)}}}}};
    fixture.load(1, f);
    AnimInstance* a = create(1);
    anim_set_key(0, a);
    anim_tween_next_key(a, 1.0f);
    // The parent reference has to exist at this point, otherwise the calls below would have no
    // joint to place and the test would prove nothing.
    ASSERT_NE(a->parts[1].parent, nullptr);
    anim_set_key(1, a);
    EXPECT_NE(a->parts[1].parent, nullptr) << "parents are left as they were";
    // All three calls place joints. Each finds a parent here, but neither picture has a point any
    // more, so the limb has to keep the (7, 7) that key 1 gave it.
    anim_attach_joints(a);
    anim_spin_step(a);
    anim_tween_step(a);
    EXPECT_EQ(a->parts[1].x, 7.0f);
    EXPECT_EQ(a->parts[1].y, 7.0f);
}

TEST_F(AnimTest, ScaleRotateTurnsTheFigureAboutPartZero)
{
    MddFileDesc f;
    f.cells = jointed_cells();
    f.sequences = {{false, {{1, 0, {part(0, 0, 0, 10), part(1, 10, 0, 0), part(2, 0, 5, 355)}}}}};
    fixture.load(1, f);
    struct Case {
        float scale, angle;
        float stored_scale;
        float x1, y1, angle0, angle1, angle2;
    };
    // The scale is stored for later and does not stretch distances: at scale 2 part 1 still goes
    // from (10, 0) to (0, 10). Angles wrap after the turn, 355 + 90 = 445 becoming 85. An angle of
    // 400 is out of range and taken as no turn, and a scale of -3 is replaced by 1.
    const Case cases[] = {
        {2.0f, 90.0f, 2.0f, 0.0f, 10.0f, 100.0f, 90.0f, 85.0f},
        {1.0f, -90.0f, 1.0f, 0.0f, -10.0f, 280.0f, 270.0f, 265.0f},  // turns by 270
        {0.5f, 400.0f, 0.5f, 10.0f, 0.0f, 10.0f, 0.0f, 355.0f},      // no turn, the scale still kept
        {-3.0f, 0.0f, 1.0f, 10.0f, 0.0f, 10.0f, 0.0f, 355.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << ", " << c.angle);
        AnimInstance* a = create(1);
        anim_set_key(0, a);
        anim_scale_rotate(a, c.scale, c.angle);
        EXPECT_EQ(a->scale, c.stored_scale);
        EXPECT_EQ(a->parts[0].x, 0.0f) << "part 0 stays in place";
        EXPECT_NEAR(a->parts[1].x, c.x1, NEAR);
        EXPECT_NEAR(a->parts[1].y, c.y1, NEAR);
        EXPECT_EQ(a->parts[0].angle, c.angle0);
        EXPECT_EQ(a->parts[1].angle, c.angle1);
        EXPECT_EQ(a->parts[2].angle, c.angle2);

        // The turn was written into the part states themselves. Recomputing them from the start of
        // the move and its steps takes the turn out again and sets the scale back to 1.
        anim_recompute_step(a);
        EXPECT_EQ(a->scale, 1.0f);
        EXPECT_EQ(a->parts[1].x, 10.0f) << "back to the unrotated figure";
        EXPECT_EQ(a->parts[1].y, 0.0f);
        EXPECT_EQ(a->parts[2].angle, 355.0f);
    }
}

TEST_F(AnimTest, RecomputeReplaysTheCurrentFrameOfAMove)
{
    fixture.load(1, two_keys(1, 4, {part(0, 0, 0, 0)}, {part(0, 8, 0, 40)}));
    AnimInstance* a = create(1);
    anim_set_key(0, a);
    anim_tween_next_key(a, 1.0f);
    play(a, 4);  // hold of 2, then t = 2
    EXPECT_EQ(a->parts[0].x, 4.0f);
    // The turn raises part 0's angle from 20 to 110. Recomputing restores 20 and leaves x at 4
    // instead of going on to 6, so it does not count as a step.
    anim_scale_rotate(a, 1.0f, 90.0f);
    anim_recompute_step(a);
    EXPECT_EQ(a->parts[0].x, 4.0f);
    EXPECT_EQ(a->parts[0].angle, 20.0f);
}

TEST_F(AnimTest, HomingFollowerTurnsTowardTheTargetAndKeepsItsDistance)
{
    struct Case {
        const char* name;
        AnimFollower start;
        float tx, ty, heading, distance, decay, turn;
        AnimFollower end;
    };
    // An AnimFollower lists x, y, heading, carry_x and carry_y. Turn limited: the target lies at
    // 90 degrees but the heading may change by 10, so the follower ends 30 behind the target along
    // 10 degrees, 0.1745329 in radians. With a distance of 200 it is near enough and only turns,
    // from 0 to 350. Carry decays: 3 loses 1 and moves x by 2, while -0.5 stops at 0 instead of
    // reaching 0.5.
    const Case cases[] = {
        // Within the turn rate the heading becomes the direction; the follower is
        // pulled to the distance behind the target and carries that movement.
        {"pulled straight", {0, 0, 0, 0, 0}, 100, 0, 5, 30, 1, 10, {70, 0, 0, 70, 0}},
        {"turn limited", {0, 0, 0, 0, 0}, 0, 100, 0, 30, 1, 10, {-30 * std::cos(0.1745329f), 100 - 30 * std::sin(0.1745329f), 10, -30 * std::cos(0.1745329f), 100 - 30 * std::sin(0.1745329f)}},
        {"turn limited the other way", {0, 0, 0, 0, 0}, 0, -100, 0, 200, 1, 10, {0, 0, 350, 0, 0}},
        // Close enough: only the carries move it, shrinking toward 0 without changing sign.
        {"carry decays", {0, 0, 0, 3, -0.5f}, 10, 0, 0, 50, 1, 10, {2, 0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimFollower f = c.start;
        anim_homing_move(&f, c.tx, c.ty, c.heading, c.distance, c.decay, c.turn);
        EXPECT_NEAR(f.x, c.end.x, NEAR);
        EXPECT_NEAR(f.y, c.end.y, NEAR);
        EXPECT_NEAR(f.heading, c.end.heading, NEAR);
        EXPECT_NEAR(f.carry_x, c.end.carry_x, NEAR);
        EXPECT_NEAR(f.carry_y, c.end.carry_y, NEAR);
    }
}

TEST_F(AnimTest, AnIdWithoutASetPlaysNothingHarmlessly)
{
    // ANIM_BASE_SET_COUNT is the first id past the table and 65535 the largest a uint16_t can
    // hold.
    for (uint16_t id : {uint16_t(ANIM_BASE_SET_COUNT), uint16_t(999), uint16_t(1000), uint16_t(65535)}) {
        SCOPED_TRACE(id);
        AnimInstance* a = create(id);
        ASSERT_NE(a, nullptr);
        // The set pointer is not null even here: it leads to a set with no sequences, so code can
        // read the count without a check of its own.
        EXPECT_EQ(a->set->sequence_count, 0);
        anim_set_sequence(3, a, 2);
        anim_set_key(1, a);
        // With no key to hold, the timer reports a change on the very first call.
        EXPECT_TRUE(anim_frame_timer(a, 1.0f));
        anim_tween_next_key(a, 1.0f);
        anim_tween_to_key(a, 1, 1, 3);
        anim_tween_step(a);
        anim_attach_joints(a);
        anim_attach_part(0, a);
        anim_spin_step(a);
        anim_scale_rotate(a, 2.0f, 90.0f);
        anim_recompute_step(a);
        EXPECT_EQ(anim_find_pose(0, a, 0, 0), nullptr);
    }
    // Null is accepted, which TearDown counts on should anim_create ever have returned it.
    anim_free(nullptr);
}

}  // namespace
