// Guardian 6's bolts on their own: the gates' fade-in by class, the bolt laid
// whole in one frame along its kind, its boxes and its fade, the end at the view.
#include <cmath>

#include "core/maths.h"
#include "guardians/guardians.h"
#include "world/player_record.h"
#include "guardian6_fixture.h"

namespace {

using namespace guardian6_test;

// ---- bolts ----

struct GateCase {
    int32_t speed_class;
    // Frames from the spawn until the gate releases its bolt. At a constant step, 3, 5, 15, 17 or
    // 51 a frame fills the alpha of 255 in exactly 85, 51, 17, 15 or 5 frames. The last case,
    // class 9, expects the same 5 frames as class 4.
    int frames;  // of fade-in
};

TEST_F(Guardian6Test, ABoltGateFadesInByItsClassOrReleasesAtOnce)
{
    const GateCase cases[] = {{0, 85}, {1, 51}, {2, 17}, {3, 15}, {4, 5}, {9, 5}};
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.speed_class);
        // Emptied for each case, so that the single sound 49 counted below belongs to this gate
        // alone.
        bench.sounds.clear();
        Task* g = bench.spawn(15, guardian6_bolt_create,
                              {.ints = {0, c.speed_class, 4}, .floats = {320, 460}, .x = 320, .y = 30});
        EXPECT_EQ(g->state, 0);
        EXPECT_EQ(alpha(g), 0);
        EXPECT_EQ(g->sprite.corner_colours[0][0], 0) << "the picture untinted";
        EXPECT_EQ(g->depth, FRONT_DEPTH);
        // Stays -1 if the gate has not released within 100 frames, which fails the comparison. A
        // gate first seen in state 2 passed state 1 unseen, so its release is dated one frame
        // back.
        int released = -1;
        for (int f = 1; f <= 100 && released < 0; f++) {
            bench.step();
            if (g->state == 1)
                released = f;
            if (g->state == 2)
                released = f - 1;
        }
        EXPECT_EQ(released, c.frames);
        EXPECT_EQ(heard(bench.sounds, 49), 1);
        // Gates and segments share one creator, so this clears both. A gate left over would go on
        // to lay its own bolt and add to the segments counted at the end.
        for (Task* t : ObjectBench::made_by(guardian6_bolt_create))
            task_kill_with_destroy(t);
    }
    // Kind 1 skips the fade even with class 0, the slowest above: it stands in state 1 at full
    // alpha before any step.
    Task* at_once =
        bench.spawn(15, guardian6_bolt_create, {.ints = {1, 0, 4}, .floats = {320, 460}, .x = 320, .y = 30});
    EXPECT_EQ(at_once->state, 1);
    EXPECT_EQ(alpha(at_once), 255);
    bench.step();
    EXPECT_EQ(at_once->state, 2);
    EXPECT_FALSE(segments().empty()) << "released in its first update";
}

TEST_F(Guardian6Test, ABoltIsLaidWholeInOneFrameHurtsInItOnlyAndFadesTogether)
{
    // The third int, 5, is the damage: it comes back as the value of each segment's box.
    Task* g = bench.spawn(15, guardian6_bolt_create, {.ints = {1, 2, 5}, .floats = {320, 460}, .x = 320, .y = 30});
    bench.step();
    std::vector<Task*> segs = segments();
    // Straight down from y 30 in 60-px steps: the one from 450 ends outside.
    ASSERT_EQ(segs.size(), 8u);
    // The checks tie index to height, y = 30 + 60 * i, so they need the segments from top to
    // bottom: index 0 at 30, index 7 at 450.
    std::sort(segs.begin(), segs.end(), [](Task* a, Task* b) { return a->y < b->y; });
    for (size_t i = 0; i < segs.size(); i++) {
        SCOPED_TRACE(i);
        Task* s = segs[i];
        EXPECT_FLOAT_EQ(s->x, 320.0f);
        EXPECT_FLOAT_EQ(s->y, 30.0f + 60.0f * float(i));
        EXPECT_EQ(s->ints[3], 2) << "a downward bolt";
        EXPECT_EQ(s->work[GUARDIAN6_BOLT_WORK_SHAPE], 0);
        EXPECT_EQ(s->work[GUARDIAN6_BOLT_WORK_DIRECTION], 90);
        EXPECT_EQ(s->work[GUARDIAN6_BOLT_WORK_ROTATION], 0);
        EXPECT_FLOAT_EQ(s->floats[GUARDIAN6_BOLT_FLOAT_END_Y], s->y + 60.0f);
        EXPECT_TRUE(s->draw_fn == guardian6_sprite_draw);
        // The tint is added to the picture: a coloured one would whiten the bolt.
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(s->sprite.corner_colours[0][k], 0);
        // Must run before the next step, which takes the post-update away. It empties the box
        // lists first, so the one box found was registered by this segment.
        registered(s);
        const std::vector<HitBox> b = boxes(HITBOX_CONTACT_DAMAGE, s);
        ASSERT_EQ(b.size(), 1u);
        // The box is 40 wide and centred on the bolt: 320 - 20 = 300. It runs the 60 px from the
        // segment's start to its end.
        EXPECT_FLOAT_EQ(b[0].x, 300.0f);
        EXPECT_FLOAT_EQ(b[0].y, s->y);
        EXPECT_FLOAT_EQ(b[0].width, 40.0f);
        EXPECT_FLOAT_EQ(b[0].height, 60.0f);
        EXPECT_EQ(b[0].value, 5);
        EXPECT_EQ(b[0].attribute, 8);
    }
    bench.step();
    for (Task* s : segs) {
        EXPECT_TRUE(s->post_update_fn == nullptr) << "no box after its first frame";
        EXPECT_EQ(alpha(s), 250);
    }
    EXPECT_EQ(alpha(g), 250);
    // Fading by 5 a frame, the remaining 250 lasts 50 more frames. No segment may outlive the
    // first, as the count after it shows.
    EXPECT_EQ(bench.frames_until_end(segs[0], 60), 50);
    EXPECT_EQ(segments().size(), 0u) << "all together";
}

struct FirstSegmentCase {
    float gate_x, gate_y, target_x, target_y;
    int32_t kind, shape, direction, rotation;
    float end_x, end_y;
};

TEST_F(Guardian6Test, AGatesSectorNamesItsBoltsKindAndFirstHeading)
{
    // Directions are in degrees with y growing downward, so 90 is down. In each row the rotation
    // is the direction plus 270, modulo 360: 180 gives 450 - 360 = 90. The last target lies 200
    // right and 80 down, about 21.8 degrees, so the bolt stays a right one but its first segment
    // drops 20 px over 60.
    const FirstSegmentCase cases[] = {
        {100, 240, 600, 240, 1, 0, 0, 270, 160, 240},    // right, straight on
        {320, 30, 320, 460, 2, 0, 90, 0, 320, 90},       // down
        {600, 240, 40, 240, 3, 0, 180, 90, 540, 240},    // left
        {320, 450, 320, 20, 0, 0, 270, 180, 320, 390},   // up
        {100, 100, 300, 180, 1, 1, 0, 270, 160, 120},    // right, turning down by 21
    };
    for (const FirstSegmentCase& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.direction);
        Task* g = bench.spawn(15, guardian6_bolt_create,
                              {.ints = {1, 0, 4}, .floats = {c.target_x, c.target_y}, .x = c.gate_x, .y = c.gate_y});
        bench.step();
        std::vector<Task*> segs = segments();
        ASSERT_FALSE(segs.empty());
        // The segment laid first is the one that starts exactly at the gate; later ones start
        // further along, so the order of the list does not matter.
        const auto first = std::find_if(segs.begin(), segs.end(), [&](Task* s) { return s->x == c.gate_x && s->y == c.gate_y; });
        ASSERT_NE(first, segs.end());
        EXPECT_EQ((*first)->ints[3], c.kind);
        EXPECT_EQ((*first)->work[GUARDIAN6_BOLT_WORK_SHAPE], c.shape);
        EXPECT_EQ((*first)->work[GUARDIAN6_BOLT_WORK_DIRECTION], c.direction);
        EXPECT_EQ((*first)->work[GUARDIAN6_BOLT_WORK_ROTATION], c.rotation);
        EXPECT_FLOAT_EQ((*first)->floats[GUARDIAN6_BOLT_FLOAT_END_X], c.end_x);
        EXPECT_FLOAT_EQ((*first)->floats[GUARDIAN6_BOLT_FLOAT_END_Y], c.end_y);
        for (Task* t : ObjectBench::made_by(guardian6_bolt_create))
            task_kill_with_destroy(t);
        (void)g;
    }
}

TEST_F(Guardian6Test, ASegmentEndingOutsideTheViewMakesNoSuccessor)
{
    // A segment spawned directly, without a gate, heading down from 450. Its end, 450 + 60 = 510,
    // is set on creation, before any update. After the step it is still the only segment.
    Task* s = bench.spawn(15, guardian6_bolt_create, {.ints = {2, 0, 4, 2, 90, 90}, .floats = {320, 900}, .x = 320, .y = 450});
    EXPECT_FLOAT_EQ(s->floats[GUARDIAN6_BOLT_FLOAT_END_Y], 510.0f);
    bench.step();
    EXPECT_EQ(segments().size(), 1u);
    EXPECT_EQ(s->state, 1);
}

}  // namespace
