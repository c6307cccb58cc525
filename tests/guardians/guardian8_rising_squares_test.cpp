// The final guardian's columns of rising squares: their three kinds, the
// strips' rise (the sweep update the attack emitter shares, and the pulse), the
// column's states and ends, its boxes and its draw.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/subslot.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8_fixture.h"
#include "world/hitbox.h"
#include "world/spawn_at.h"

namespace {

// Runs whole strip waves and single strips frame by frame against worked positions, counts, boxes
// and quads. A strip's t.i goes from 0 (waiting) to 1 (shown) to 2 (done), and a shown strip adds
// one to its owner's counted slot on each pool run. The column steers by that count: it turns when
// the count first drops and ends when a frame finds none. Tests that run a pool by hand must
// therefore zero the count before each run.
struct Guardian8RisingSquaresTest : Guardian8Test {
    Guardian8RisingSquaresTest() { device = true; }
    Task* c = nullptr;

    // Makes the controller on the first call and shares it among later waves, so killing c ends
    // them all. For kind 2 the side argument is the start delay in frames.
    Task* wave(int32_t side, int32_t kind, float x = 300.0f, float y = 440.0f, int32_t damage = 7)
    {
        if (!c)
            c = controller_waiting(GUARDIAN8_LAST_FORM);
        return bench.spawn(11, guardian8_strip_wave_create, {.ints = {side, kind, damage}, .ptrs = {c}, .x = x, .y = y});
    }
    static SubSlotPool* pool(Task* w) { return static_cast<SubSlotPool*>(w->ptrs[GUARDIAN8_WAVE_PTR_POOL]); }
    static int counted(Task* w) { return w->work[GUARDIAN8_WAVE_WORK_COUNTED]; }
};

TEST_F(Guardian8RisingSquaresTest, EachKindStacksItsStripsWithItsSpeedsCellAndSound)
{
    struct Strip {
        int index;
        int32_t mode;
        float size, y;
    };
    // Strip i of the first ten has size 8 x (i + 1) and offset 1.6 x (0 + ... + i), so strip 9
    // lies at 72. The last ten have negative sizes and climb back from 968 by the same sums: strip
    // 63 is at 968 - 72 = 896. Kind 1 halves sizes and offsets.
    const struct {
        int32_t side, kind;
        int strips;
        float vx, vy;
        int set, cell, sound;
        float volume, pitch;
        std::vector<Strip> checked;
    } cases[] = {
        // Offsets grow by factor x 20: after ten small strips 1.6 x 55 = 88.
        {1, 0, 64, 2.0f, -10.0f, 259, 13, 126, 1.0f, -50.0f,
         {{0, 0, 8.0f, 0.0f}, {9, 0, 80.0f, 1.6f * 45.0f}, {10, 0, 100.0f, 88.0f}, {53, 0, 100.0f, 88.0f + 20.0f * 43.0f},
          {54, 0, -8.0f, 88.0f + 20.0f * 44.0f}, {63, 0, -80.0f, 88.0f + 20.0f * 44.0f - 1.6f * 45.0f}}},
        {0, 0, 64, -2.0f, -10.0f, 259, 13, 126, 1.0f, -50.0f, {{0, 0, 8.0f, 0.0f}}},
        {1, 1, 16, 0.25f, -2.0f, 259, 13, 126, 1.0f, 0.0f,
         {{0, 1, 4.0f, 0.0f}, {9, 1, 40.0f, 0.8f * 45.0f}, {15, 1, 50.0f, 44.0f + 50.0f}}},
        {0, 1, 16, -0.25f, -2.0f, 259, 13, 126, 1.0f, 0.0f, {}},
        // Kind 2: the side is the start delay; the flash strip comes last at 0.
        {5, 2, 32, 0.0f, -8.0f, 277, 20, 72, 123.0f / 127.0f, 150.0f,
         {{0, 2, 44.0f, 220.0f}, {30, 2, 44.0f, 820.0f}, {31, 3, 1.15f * 44.0f, 0.0f}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " side " << k.side);
        // Drops the sounds of the previous case, so that exactly one can be expected from this
        // wave.
        bench.sounds.clear();
        Task* w = wave(k.side, k.kind);
        EXPECT_EQ(w->depth, DEPTH_BASE + 6);
        EXPECT_EQ(w->z, float(DEPTH_BASE + 6));
        EXPECT_EQ(w->pause_mask, 2u);
        EXPECT_EQ(w->work[1], int32_t(c->serial));
        EXPECT_EQ(w->floats[GUARDIAN8_WAVE_FLOAT_VX], k.vx);
        EXPECT_EQ(w->floats[GUARDIAN8_WAVE_FLOAT_VY], k.vy);
        EXPECT_EQ(w->work[GUARDIAN8_WAVE_WORK_SET], k.set);
        EXPECT_EQ(w->anim_seq, k.cell);
        EXPECT_EQ(w->work[GUARDIAN8_WAVE_WORK_DELAY], k.kind == 2 ? k.side : 0);
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, k.sound);
        EXPECT_FLOAT_EQ(bench.sounds[0].volume, k.volume);
        EXPECT_EQ(bench.sounds[0].pitch, k.pitch);
        SubSlotPool* p = pool(w);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->count, k.strips);
        // All strips are taken at creation, though none is shown yet.
        for (int i = 0; i < k.strips; i++)
            EXPECT_EQ(p->slots[i].active, 1) << i;
        for (const Strip& s : k.checked) {
            SCOPED_TRACE(s.index);
            const SubSlot& r = p->slots[s.index];
            EXPECT_EQ(r.ints[GUARDIAN8_STRIP_INT_MODE], s.mode);
            EXPECT_NEAR(r.floats[GUARDIAN8_STRIP_FLOAT_SIZE], s.size, 1e-4f);
            EXPECT_NEAR(r.y, s.y, 1e-3f);
            // The left edge is half the size to the left, so a negative size puts it on the right:
            // -80 gives +40. That sign is what mirrors the strip later.
            EXPECT_EQ(r.floats[GUARDIAN8_STRIP_FLOAT_LEFT], -r.floats[GUARDIAN8_STRIP_FLOAT_SIZE] / 2.0f);
            // The end depends on the size too: a strip of 100 stops at -540, one of -80 already at
            // -360.
            EXPECT_EQ(r.floats[GUARDIAN8_STRIP_FLOAT_END_Y], -440.0f - r.floats[GUARDIAN8_STRIP_FLOAT_SIZE]);
            EXPECT_EQ(r.t.i, 0);
            EXPECT_EQ(r.vars[GUARDIAN8_STRIP_VAR_ALPHA].i, 0);
            if (s.mode == 3) {
                EXPECT_EQ(r.ints[1], k.side) << "the flash keeps the delay as its second int";
                EXPECT_EQ(r.floats[GUARDIAN8_STRIP_FLOAT_HEIGHT], 20.0f);
            }
        }
        task_kill_with_destroy(w);
    }
}

// The strip contract the attack emitter relies on, on an owner of its own.
TEST_F(Guardian8RisingSquaresTest, ASweepStripShowsBelowZeroAndStopsPastItsEndY)
{
    Task* owner = bench.spawn(11, [](Task* t) { t->life = 1; });
    // The strip has no speed of its own; it reads the rise from its owner.
    owner->floats[GUARDIAN8_WAVE_FLOAT_VY] = -10.0f;
    SubSlotPool* p = task_subslot_pool_create(1);
    ASSERT_NE(p, nullptr);
    world_spawn_at(0.0f, 15.0f);
    // The start arguments are pushed in the order owner, mode, second int, size factor, right
    // before the start call that takes them. Mode 0 selects the sweep update.
    task_push_ptr(owner);
    task_push_int(0);
    task_push_int(0);
    task_push_float(1.0f);
    SubSlot* s = task_subslot_start(p, guardian8_strip_init);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->update_fn, guardian8_sweep_slot_update);
    int shown = 0, first = 0, last = 0;
    for (int n = 1; n <= 80; n++) {
        // The strip adds to the count and does not reset it, so without this line the count would
        // pile up over the runs.
        owner->work[GUARDIAN8_WAVE_WORK_COUNTED] = 0;
        task_subslot_pool_run(p);
        const int live = owner->work[GUARDIAN8_WAVE_WORK_COUNTED];
        EXPECT_EQ(live, s->t.i == 1 ? 1 : 0) << n;
        if (live) {
            if (!first) {
                first = n;
                EXPECT_EQ(s->vars[GUARDIAN8_STRIP_VAR_ALPHA].i, 15);
            }
            last = n;
            shown++;
            // The alpha gains 15 for each shown frame and reaches 255 on the 17th, where it stays.
            EXPECT_EQ(s->vars[GUARDIAN8_STRIP_VAR_ALPHA].i, std::min(15 * (n - first + 1), 255)) << n;
        }
    }
    EXPECT_EQ(first, 2) << "y 5, then -5: shown the frame it drops below 0";
    // y -535 at frame 55 is still shown; -545 is past -540 and done, uncounted.
    EXPECT_EQ(last, 55);
    EXPECT_EQ(s->t.i, 2);
    // Frames 2 to 55, both included.
    EXPECT_EQ(shown, 54);
    EXPECT_EQ(s->y, 15.0f - 800.0f) << "a done strip still moves but is never freed";
    EXPECT_EQ(s->active, 1);
    task_subslot_pool_free(p);
}

TEST_F(Guardian8RisingSquaresTest, APulseStripRisesTwentyHoldsAndFadesOut)
{
    Task* owner = bench.spawn(11, [](Task* t) { t->life = 1; });
    owner->floats[GUARDIAN8_WAVE_FLOAT_VY] = -2.0f;
    SubSlotPool* p = task_subslot_pool_create(1);
    ASSERT_NE(p, nullptr);
    world_spawn_at(0.0f, 3.0f);
    task_push_ptr(owner);
    // Mode 1 selects the pulse update in place of the sweep.
    task_push_int(1);
    task_push_int(0);
    task_push_float(0.5f);
    SubSlot* s = task_subslot_start(p, guardian8_strip_init);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->update_fn, guardian8_strip_pulse_update);
    std::vector<int> alphas;  // while counted
    int n = 0;
    // Ends with n equal to the number of runs, the one that finished the strip included; the
    // position check below needs that count.
    for (; n < 200 && s->t.i != 2; n++) {
        owner->work[GUARDIAN8_WAVE_WORK_COUNTED] = 0;
        task_subslot_pool_run(p);
        // Waiting and finishing runs are not counted, so the list holds the alphas of shown frames
        // alone.
        if (owner->work[GUARDIAN8_WAVE_WORK_COUNTED])
            alphas.push_back(s->vars[GUARDIAN8_STRIP_VAR_ALPHA].i);
    }
    ASSERT_EQ(s->t.i, 2);
    // Frames: 1 (y 1), 2 shown at -1 (travel -4); rising until travel < -20
    // (frame 11, travel -22); holding while the counter climbs past 24 (26
    // frames); then 255 falls by 15 to 15 and the strip is done uncounted.
    ASSERT_GE(alphas.size(), 2u);
    EXPECT_EQ(alphas.front(), 15);
    // Shown on frames 2 to 11 while rising and 12 to 37 while holding. The fade gives 240 down to
    // 15 in steps of 15, which is 16 values.
    const size_t rising = 10, holding = 26, fading = 16;
    ASSERT_EQ(alphas.size(), rising + holding + fading);
    EXPECT_EQ(alphas[rising + holding - 1], 255);
    EXPECT_EQ(alphas.back(), 15);
    EXPECT_EQ(s->y, 3.0f - 2.0f * float(n)) << "the strip moves in every phase";
    task_subslot_pool_free(p);
}

TEST_F(Guardian8RisingSquaresTest, TheColumnTurnsAtTheFirstDropAndEndsAtTheFirstEmptyFrame)
{
    bench.scroll_to(0.0f, 0.0f);
    // From x 100 at 2 px a frame the column is still on screen after 149 frames, so the empty
    // count must be what ends it.
    Task* w = wave(1, 0, 100.0f);
    int previous = 0, turned = 0;
    // The count may only grow or hold until the column turns. The mirrored strips do not outlast
    // strip 53: strip 54 starts at 968 and is past its end of -432 on frame 141.
    const int lived = bench.frames_until_end(w, 400, [&](int n) {
        if (w->state == 1 && !turned) {
            turned = n;
            EXPECT_LT(counted(w), previous) << "turns on the frame the count drops";
        } else if (!turned) {
            EXPECT_GE(counted(w), previous);
        }
        if (turned)
            EXPECT_GT(counted(w), 0);
        previous = counted(w);
    });
    ASSERT_GT(turned, 0);
    // The last full strip (53: offset 88 + 860 = 948, end y -540) is the last
    // shown: 948 - 10 n passes -540 on frame 149, which finds nothing counted.
    EXPECT_EQ(lived, 149);
}

TEST_F(Guardian8RisingSquaresTest, TheColumnEndsOffScreenOrWithItsOwner)
{
    bench.scroll_to(640.0f, 0.0f);
    // The column moves 2 px before it is tested: from screen x -99 it reaches -101 at once, from
    // -97 it needs two frames, and from 739 it reaches 741.
    const struct {
        const char* name;
        int32_t side;
        float x;
        int frames;
    } cases[] = {
        {"100 px past the left edge", 0, 640.0f - 99.0f, 1},
        {"a frame later from -97", 0, 640.0f - 97.0f, 2},
        {"past screen x 740", 1, 640.0f + 739.0f, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(bench.frames_until_end(wave(k.side, 0, k.x), 5), k.frames < 5 ? k.frames : -1);
    }
    // Screen x 260 is far from both limits, which leaves the lost owner as the cause of the end.
    Task* w = wave(1, 0, 900.0f);
    bench.step();
    ASSERT_TRUE(w->active);
    task_kill_with_destroy(c);
    EXPECT_EQ(bench.frames_until_end(w, 2), 1) << "the owner gone";
}

TEST_F(Guardian8RisingSquaresTest, KindTwoWaitsItsDelayThenShowsItsFlashAndRow)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* w = wave(4, 2, 200.0f);
    // The flash is the last of the 32 strips.
    SubSlot& flash = pool(w)->slots[31];
    for (int n = 1; n <= 4; n++) {
        bench.step();
        EXPECT_EQ(counted(w), 0) << n << ": no strip moves, is boxed or drawn";
        EXPECT_EQ(flash.vars[GUARDIAN8_STRIP_VAR_ALPHA].i, 0);
    }
    hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
    bench.step();
    EXPECT_EQ(counted(w), 1) << "the flash counts from its first frame";
    EXPECT_EQ(flash.vars[GUARDIAN8_STRIP_VAR_ALPHA].i, 15);
    EXPECT_EQ(w->x, 200.0f) << "kind 2 stands";
    // The first row strip (offset 220) drops below 0 on its 28th run.
    for (int n = 2; n <= 28; n++)
        bench.step();
    // The speed is -8: 220 - 8 x 27 = 4 still waits and 220 - 8 x 28 = -4 is shown. The next strip
    // starts 20 lower and is not due yet, so the count is this strip and the flash.
    EXPECT_EQ(pool(w)->slots[0].t.i, 1);
    EXPECT_EQ(counted(w), 2);
}

TEST_F(Guardian8RisingSquaresTest, ShownStripsGetShrunkBoxesAndNegativeOnesDrawMirrored)
{
    bench.scroll_to(100.0f, 0.0f);
    Task* w = wave(1, 0, 400.0f, 440.0f, 9);
    // Run until the mirrored strips are shown too.
    for (int n = 0; n < 95; n++)
        bench.step();
    // After 95 frames strip 63 is at 896 - 950 = -54, shown since frame 90 and still short of its
    // end at -360.
    ASSERT_TRUE(w->active);
    // With the category emptied and the post update called directly, the array holds this wave's
    // boxes alone, starting at index 0.
    hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
    w->post_update_fn(w);
    const SubSlotPool* p = pool(w);
    int shown = 0, negative = 0;
    for (int i = 0; i < p->count; i++)
        shown += p->slots[i].t.i == 1;
    ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], shown);
    ASSERT_EQ(shown, counted(w));
    // Boxes are in screen coordinates, so the scroll of 100 is taken off.
    const float sx = w->x - 100.0f;
    // Boxes follow pool order without gaps, so this index moves on for shown strips alone.
    int b = 0;
    for (int i = 0; i < p->count; i++) {
        const SubSlot& s = p->slots[i];
        if (s.t.i != 1)
            continue;
        const HitBox& box = hitbox_arrays[HITBOX_CREATURE_ATTACK][b++];
        const float size = s.floats[GUARDIAN8_STRIP_FLOAT_SIZE];
        EXPECT_EQ(box.value, 9);
        EXPECT_EQ(box.x, sx - size / 2.0f + 5.0f);
        EXPECT_EQ(box.y, 440.0f + s.y + 5.0f);
        // Five px are cut on the left and four on the right: a strip of 100 gets a box 91 wide,
        // one of -80 a width of -89.
        EXPECT_EQ(box.width, size - 9.0f);
        if (size < 0.0f) {
            negative++;
            EXPECT_LT(box.width, 0.0f) << "overlaps nothing";
        }
    }
    EXPECT_GT(negative, 0);
    // The draw: one additive quad per counted strip; a negative size swaps the
    // quad's left and right.
    const BenchDraw* d = nullptr;
    for (const BenchDraw& draw : bench.draws())
        if (draw.texture == "b00.png" && draw.quad_count() == size_t(counted(w)))
            d = &draw;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->blend, 4);
    int mirrored = 0;
    // Vertex 1 is the right corner of an ordinary quad; lying left of vertex 0 it marks a mirrored
    // one.
    for (size_t q = 0; q < d->quad_count(); q++)
        mirrored += d->quad(q)[1].x < d->quad(q)[0].x;
    EXPECT_EQ(mirrored, negative);
}

TEST_F(Guardian8RisingSquaresTest, APoolTheHeapCannotGiveEndsTheWaveAtOnce)
{
    // Made before the heap is drained, so that the wave's own pool is the request that fails.
    c = controller_waiting(GUARDIAN8_LAST_FORM);
    std::vector<void*> taken;
    // Large blocks first, then small ones to use up the remains that 4096 bytes no longer fit
    // into.
    for (size_t size : {size_t(4096), size_t(64)})
        while (void* block = heap_alloc(main_heap, size))
            taken.push_back(block);
    Task* w = wave(1, 1);
    // Creation still returns a task, with a null pool; the wave ends itself on its first update.
    EXPECT_EQ(pool(w), nullptr);
    EXPECT_EQ(bench.frames_until_end(w, 3), 1);
    for (void* block : taken)
        heap_free(block);
}

}  // namespace
