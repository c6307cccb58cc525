// The last form's afterimage trail: the capture rhythm of its 51 records while
// the form's trail flag is on and after it goes off, frozen copies, the one
// additive batch of all shown copies, and the end with the form.
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/subslot.h"
#include "core/task_ref.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/texture.h"
#include "support/demo/guardian8.h"

namespace {

// The form as the test holds it: it only moves 3 px right a frame, its models
// at half scale.
bool glide(Task* f)
{
    f->x += 3.0f;
    guardian8_last_form_end_frame(f);
    return true;
}

struct Guardian8TrailTest : Guardian8Test {
    Task* c = nullptr;
    Task* f = nullptr;
    Task* trail = nullptr;

    // The controller waiting in state 9, a last form at screen (320, 240) that
    // only glides, and its trail; the form's own drawing is off.
    void make()
    {
        c = controller_waiting(GUARDIAN8_LAST_FORM);
        f = bench.spawn(10, guardian8_last_form_create, {.ptrs = {c}, .x = 320.0f, .y = 240.0f});
        ASSERT_NE(f, nullptr);
        f->update_fn = glide;
        f->queue_draw_fn = nullptr;
        trail = ObjectBench::only(guardian8_last_form_trail_create);
        ASSERT_NE(trail, nullptr);
    }
    const SubSlotPool* pool() const { return static_cast<const SubSlotPool*>(trail->ptrs[1]); }
    const SubSlot& record(int i) const { return pool()->slots[i]; }
    static int32_t intensity(const SubSlot& s) { return s.vars[1].i; }
    static bool shown(const SubSlot& s) { return s.vars[0].i == 1; }
    static AnimInstance* copy(const SubSlot& s, int which) { return static_cast<AnimInstance*>(s.ptrs[2 + which]); }
    void trail_on(bool on) { f->work[GUARDIAN8_LAST_WORK_TRAIL] = on ? 1 : 0; }
};

TEST_F(Guardian8TrailTest, IsMadeBelowTheFormWithFiftyOneRecordsEachHoldingItsOwnCopies)
{
    make();
    EXPECT_EQ(trail->list, f->list - 1);
    EXPECT_EQ(trail->depth, f->depth - 1);
    EXPECT_EQ(trail->pause_mask, 2);
    EXPECT_EQ(trail->work[0], 0);
    ASSERT_NE(pool(), nullptr);
    ASSERT_EQ(pool()->count, 51);
    for (int i = 0; i < 51; i++) {
        const SubSlot& s = record(i);
        ASSERT_TRUE(s.active) << i;
        EXPECT_EQ(s.ints[0], i);
        EXPECT_EQ(s.ptrs[0], f);
        EXPECT_EQ(s.ptrs[1], i == 0 ? nullptr : &record(i - 1)) << i;
        ASSERT_NE(copy(s, 0), nullptr);
        ASSERT_NE(copy(s, 1), nullptr);
        EXPECT_EQ(copy(s, 0)->set, anim_set_by_id(GUARDIAN8_SET_LAST_BODY));
        EXPECT_EQ(copy(s, 1)->set, anim_set_by_id(GUARDIAN8_SET_LAST_TAIL));
        EXPECT_NE(copy(s, 0), guardian8_form_body(f)) << "copies, never the form's own models";
        EXPECT_FALSE(shown(s));
    }
    for (const auto& corner : trail->sprite.corner_colours) {
        EXPECT_EQ(corner[0], 200);
        EXPECT_EQ(corner[1], 180);
        EXPECT_EQ(corner[2], 255);
        EXPECT_EQ(corner[3], 255);
    }
}

TEST_F(Guardian8TrailTest, EachRecordCapturesAFrameAfterTheOneBeforeAndFadesByTwo)
{
    make();
    bench.step(5);
    EXPECT_EQ(trail->work[0], 0) << "nothing while the flag is off";
    trail_on(true);
    bench.step();
    EXPECT_EQ(trail->work[0], 1);
    EXPECT_EQ(intensity(record(0)), 100);
    EXPECT_FLOAT_EQ(record(0).x, f->x - 3.0f) << "the form's place before its move (the trail runs first)";
    EXPECT_FLOAT_EQ(record(0).y, f->y);
    bench.step();
    EXPECT_EQ(trail->work[0], 2);
    EXPECT_EQ(intensity(record(0)), 98);
    EXPECT_EQ(intensity(record(1)), 100);
    EXPECT_FLOAT_EQ(record(1).x - record(0).x, 3.0f) << "one frame of the form's move apart";
    bench.step(47);
    EXPECT_EQ(trail->work[0], 49);
    EXPECT_EQ(intensity(record(0)), 4);
    EXPECT_EQ(intensity(record(48)), 100);
    bench.step();
    EXPECT_EQ(intensity(record(0)), 2) << "its fiftieth frame shown";
    bench.step();
    // Fifty frames after its capture the head is free and, the flag being on,
    // captures again in the same frame; the last record takes its first copy.
    EXPECT_EQ(intensity(record(0)), 100);
    EXPECT_FLOAT_EQ(record(0).x, f->x - 3.0f);
    EXPECT_EQ(intensity(record(50)), 100);
    EXPECT_EQ(trail->work[0], 51) << "all 51 shown";
    bench.step();
    EXPECT_EQ(intensity(record(1)), 100);
    EXPECT_EQ(intensity(record(0)), 98);
    EXPECT_EQ(trail->work[0], 51);
}

TEST_F(Guardian8TrailTest, WithTheFlagOffTheFollowersFinishTheirRoundThenAllFadeOut)
{
    make();
    trail_on(true);
    bench.step(2);
    trail_on(false);
    // The head's copy of the first frame and record 1's of the second; the
    // followers go on behind record 1, one a frame, up to record 50.
    std::vector<float> taken(51, -1.0f);
    int last_capture = 0;
    for (int n = 3; n <= 160; n++) {
        bench.step();
        for (int i = 0; i < 51; i++)
            if (intensity(record(i)) == 100) {
                EXPECT_LT(taken[i], 0.0f) << "record " << i << " captured twice";
                taken[i] = record(i).x;
                last_capture = n;
            }
    }
    EXPECT_EQ(last_capture, 51) << "record 50 captures on frame 51";
    for (int i = 2; i < 51; i++)
        EXPECT_GE(taken[i], 0.0f) << "record " << i;
    EXPECT_EQ(trail->work[0], 0);
    for (int i = 0; i < 51; i++)
        EXPECT_EQ(intensity(record(i)), 0) << i;
}

TEST_F(Guardian8TrailTest, ACopyKeepsThePoseItWasGiven)
{
    make();
    AnimInstance* body = guardian8_form_body(f);
    AnimInstance* tail = guardian8_form_tail(f);
    guardian8_form_sequence(body, 20, 4);
    body->parts[1].x += 7.0f;
    body->parts[1].angle = 33.0f;
    tail->parts[5].angle = 80.0f;
    anim_scale_rotate(body, 0.5f, 0.0f);
    trail_on(true);
    bench.step();
    const AnimInstance* b = copy(record(0), 0);
    EXPECT_EQ(b->sequence, 20);
    EXPECT_EQ(b->key, 4);
    EXPECT_FLOAT_EQ(b->scale, 0.5f);
    EXPECT_FLOAT_EQ(b->parts[1].x, body->parts[1].x);
    EXPECT_FLOAT_EQ(b->parts[1].angle, 33.0f);
    EXPECT_FLOAT_EQ(copy(record(0), 1)->parts[5].angle, 80.0f);
    const float held_x = b->parts[1].x;
    trail_on(false);
    guardian8_form_sequence(body, 2, 1);
    body->parts[1].x += 40.0f;
    anim_tween_to_key(body, 3, 0, 20);
    for (int n = 0; n < 10; n++) {
        anim_tween_step(body);
        bench.step();
    }
    EXPECT_EQ(b->sequence, 20) << "frozen: the form's later moves do not reach it";
    EXPECT_FLOAT_EQ(b->parts[1].x, held_x);
}

TEST_F(Guardian8TrailTest, CopyingAPoseTakesTheSequenceTheTargetsSetHasOrItsFirst)
{
    make();
    AnimInstance* source = guardian8_form_body(f);
    AnimInstance* tail_copy = anim_create(GUARDIAN8_SET_LAST_TAIL);
    AnimInstance* body_copy = anim_create(GUARDIAN8_SET_LAST_BODY);
    struct Case {
        uint16_t sequence, key;
        uint16_t tail_sequence;  // the tail's set has 15 sequences
    };
    for (const Case& k : {Case{3, 2, 3}, Case{20, 5, 0}, Case{2, 6, 2}}) {
        guardian8_form_sequence(source, k.sequence, k.key);
        guardian8_copy_model_pose(source, body_copy);
        EXPECT_EQ(body_copy->sequence, k.sequence);
        EXPECT_EQ(body_copy->key, k.key);
        guardian8_copy_model_pose(source, tail_copy);
        EXPECT_EQ(tail_copy->sequence, k.tail_sequence) << k.sequence;
        EXPECT_EQ(tail_copy->key, k.key);
    }
    guardian8_copy_model_pose(nullptr, tail_copy);
    guardian8_copy_model_pose(source, nullptr);
    anim_free(tail_copy);
    anim_free(body_copy);
}

TEST_F(Guardian8TrailTest, EndsTheFrameAfterTheFormAndGivesBackEveryCopy)
{
    const uint32_t before = ObjectBench::heap_free_bytes(main_heap);
    make();
    trail_on(true);
    bench.step(60);
    const TaskRef held(trail);
    task_kill_with_destroy(f);
    bench.step();
    EXPECT_FALSE(held.alive());
    task_kill_with_destroy(c);
    bench.step(5);
    EXPECT_EQ(ObjectBench::heap_free_bytes(main_heap), before) << "the pool and its 102 copies are freed";
}

TEST_F(Guardian8TrailTest, WithoutRoomForItsRecordsTheTrailShowsNothingAndEnds)
{
    make();
    std::vector<void*> taken;
    while (void* p = heap_alloc(main_heap, 64))
        taken.push_back(p);
    Task* bare = bench.spawn(9, guardian8_last_form_trail_create, {.ptrs = {f}});
    for (void* p : taken)
        heap_free(p);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->ptrs[1], nullptr);
    trail_on(true);
    bench.step();
    EXPECT_FALSE(bare->active);
    EXPECT_TRUE(trail->active) << "the form's own trail goes on";
}

struct Guardian8TrailDrawTest : Guardian8TrailTest {
    Guardian8TrailDrawTest() { device = true; }
    std::vector<const BenchDraw*> trail_draws() const
    {
        std::vector<const BenchDraw*> out;
        for (const BenchDraw& d : bench.draws())
            if (d.stage == 4)
                out.push_back(&d);
        return out;
    }
};

TEST_F(Guardian8TrailDrawTest, AllShownCopiesGoInOneAdditiveBatchFadingWithTheirIntensity)
{
    bench.scroll_to(100.0f, 40.0f);
    make();
    bench.step();
    EXPECT_TRUE(trail_draws().empty());
    // Nothing shown: nothing drawn and nothing bound.
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(2);
    GpuTexture* bound = gx_bound_texture;
    gx_bound_texture = nullptr;
    guardian8_last_form_trail_draw(trail);
    EXPECT_EQ(gx_bound_texture, nullptr);
    EXPECT_EQ(gx_blend_preset.load(), 2);
    gx_bound_texture = bound;

    trail_on(true);
    bench.step(3);
    const std::vector<const BenchDraw*> draws = trail_draws();
    ASSERT_EQ(draws.size(), 1u);
    const BenchDraw& d = *draws[0];
    EXPECT_EQ(d.blend, 4);
    EXPECT_EQ(d.texture, "b00.png");
    // The demo figures: a body of four parts and a tail of nine, of which eight
    // are drawn, for each of the three copies.
    ASSERT_EQ(d.quad_count(), 3u * 12u);
    const uint8_t alphas[3] = {96, 98, 100};
    for (int k = 0; k < 3; k++) {
        const GpuVertex* q = d.quad(size_t(k) * 12);
        EXPECT_EQ(q[0].colour, (uint32_t(alphas[k]) << 24) | (200u << 16) | (180u << 8) | 255u) << k;
        // The body's part 0, the heart, is the pivot: its quad is centred on
        // where it hangs under the form's screen point at capture, at half size.
        const SubSlot& s = record(k);
        EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, s.x - 100.0f, 1.0f) << k;
        EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, s.y - 40.0f + float(GUARDIAN8_DEMO_HEART_BELOW), 1.0f) << k;
        EXPECT_NEAR(q[2].x - q[0].x, float(DEMO_GUARDIAN8_HEART.w) / 2.0f, 1.0f) << "half of the heart cell";
    }
    EXPECT_FLOAT_EQ(trail->z, float(trail->depth)) << "the nearer depth holds for its draw only";
    EXPECT_EQ(gx_stage_preset.load(), 2);
}

}  // namespace
