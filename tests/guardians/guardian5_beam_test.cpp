// Guardian 5's charge and beam: the sparks' timing and boxes, the charge's states
// and muzzle flash, the beam's segments by kind, their march and their boxes,
// and everything ending with the body's life.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task_ref.h"
#include "guardians/guardian5_fixture.h"
#include "world/hitbox.h"

namespace {

// Drives the charge and the beam as tasks spawned straight onto a held body, so the test plays the
// body's part: it writes the work mode, the beam's state or the life, then steps the bench and
// reads how the tasks answer. The charge goes through states 1 to 4 as its sparks run out and the
// mode changes, while the beam sends out segments that live on by themselves. Box checks zero the
// global hitbox counters and call a post-update function directly, so the counts belong to that
// one call.
struct Guardian5BeamTest : Guardian5Test {
    // Without its after-hit function the body cannot answer a hit, so its life and mode stay as
    // the test writes them.
    Task* held(Task* a)
    {
        Task* b = body(a);
        hold(b);
        b->after_hit_fn = nullptr;
        return b;
    }
};

TEST_F(Guardian5BeamTest, SparksStartOnFramesOneToSixAndRepeatEveryFifthUntilTheChargeTimeIsOver)
{
    Task* a = fight();
    Task* b = held(a);
    // The ints are the charge time of 30 and the damage of 2 that the spark boxes must carry
    // further down.
    Task* c = bench.spawn(b->list, guardian5_charge_create, {.ints = {30, 2}, .ptrs = {b}, .x = b->x, .y = b->y});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->layer, b->layer + 1);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(c->ptrs[1]);
    ASSERT_NE(pool, nullptr);
    std::vector<std::vector<int>> starts(6);
    int state1_frame = -1;
    for (int f = 1; f <= 40; f++) {
        // A spark's start shows only as its slot variable going from 0 to 1 within one step, so
        // the values are copied before the step and compared after it.
        std::vector<int> before(6);
        for (int i = 0; i < 6; i++)
            before[size_t(i)] = pool->slots[i].vars[1].i;
        bench.step();
        for (int i = 0; i < 6; i++)
            if (before[size_t(i)] == 0 && pool->slots[i].vars[1].i == 1)
                starts[size_t(i)].push_back(f);
        if (state1_frame < 0 && c->state == 1)
            state1_frame = f;
    }
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        // The next two lines index starts 0 and 1, so a spark that started less than twice has to
        // stop the test here.
        ASSERT_GE(starts[size_t(i)].size(), 2u);
        EXPECT_EQ(starts[size_t(i)][0], i + 1);
        EXPECT_EQ(starts[size_t(i)][1], i + 6);
    }
    EXPECT_EQ(state1_frame, 31) << "tempo 1.5: a charge time of 30";
    EXPECT_EQ(bench.made_by(guardian5_muzzle_flash_create).size(), 1u);
    // 31760 is 124 squared plus 128 squared, so the distance is about 178.2 less 30. The same two
    // legs give the 134.09 degrees below, and the mirrored spark at 225.91 reads as -134.09 after
    // taking off 360.
    EXPECT_FLOAT_EQ(pool->slots[0].floats[5], std::sqrt(31760.0f) - 30.0f);
    EXPECT_NEAR(pool->slots[0].floats[2], 134.09f, 0.01f);
    EXPECT_NEAR(pool->slots[3].floats[2], -134.09f, 0.01f) << "225.91 degrees";

    // The sparks in flight are 15 x 15 boxes of the charge's damage.
    for (int c4 = 0; c4 < HITBOX_CATEGORY_COUNT; c4++)
        hitbox_counts[c4] = 0;
    guardian5_charge_post_update(c);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], c->work[2]);
    for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_ATTACK]; i++) {
        EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][i].width, 15.0f);
        EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][i].value, 2);
        EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][i].attribute, 8);
    }

    // The sparks finish, the charge waits for the beam, holds while it fires, fades.
    ASSERT_TRUE(run_until([&] { return c->state == 2; }, 20));
    // Thirty idle frames show that state 2 has no time limit of that length: the charge leaves it
    // when the body's mode turns to the beam.
    bench.step(30);
    EXPECT_EQ(c->state, 2);
    b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_BEAM;
    ASSERT_TRUE(run_until([&] { return c->state == 3; }, 20));
    b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_NONE;
    ASSERT_TRUE(run_until([&] { return c->state == 4; }, 5));
    ASSERT_TRUE(run_until([&] { return !c->active; }, 30));
    // The flash may outlast the charge by a few frames, so it gets its own short wait.
    EXPECT_TRUE(run_until([&] { return bench.made_by(guardian5_muzzle_flash_create).empty(); }, 10));
}

TEST_F(Guardian5BeamTest, TheBeamSendsASegmentEverySecondFrameByKindAndTheyMarch40PxAStep)
{
    Task* a = fight();
    Task* b = held(a);
    Task* e = bench.spawn(13, guardian5_beam_create, {.ints = {1, 4}, .ptrs = {b}, .x = b->x, .y = b->y});
    ASSERT_NE(e, nullptr);
    // Cleared after the spawn, so that the five sounds counted below belong to the segments and
    // not to the beam's creation.
    bench.sounds.clear();
    std::vector<Task*> segments;
    for (int f = 0; f < 10; f++) {
        bench.step();
        // A living segment is listed again on later frames, so it is stored only when first met.
        // This keeps the vector in order of launch, on which the cells and layers below depend.
        for (Task* g : bench.made_by(guardian5_beam_segment_create))
            if (std::find(segments.begin(), segments.end(), g) == segments.end())
                segments.push_back(g);
    }
    ASSERT_EQ(segments.size(), 5u) << "every second frame";
    const uint16_t cells[5] = {59, 59, 61, 59, 60};
    for (size_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i]->anim_seq, cells[i]);
        EXPECT_EQ(segments[i]->layer, 39 + int(i));
        EXPECT_EQ(segments[i]->list, 12);
    }
    const std::vector<int> ids = bench.sound_ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 142), 5);

    // A segment moves 40 px to the left every second frame and ends past -100.
    Task* g = segments[4];
    // The reference can still be asked whether the segment lives after it has ended, which the
    // bare pointer cannot tell.
    const TaskRef kept(g);
    const float x = g->x;
    bench.step(2);
    EXPECT_FLOAT_EQ(g->x, x - 40.0f);
    // Starts at 2 because the two steps just taken already count towards the crossing.
    int frames = 2;
    while (kept.alive() && frames < 100) {
        bench.step();
        frames++;
    }
    // 20 px a frame: the 640 px of the screen in 32 frames.
    EXPECT_NEAR(float(frames), (x + 100.0f) / 20.0f, 2.0f);

    // Boxes across the beam: three for the emitter, five a segment.
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
        hitbox_counts[c] = 0;
    // The segments have box functions of their own, so this direct call yields the emitter's three
    // boxes alone.
    guardian5_beam_post_update(e);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 3);
    EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].width, 59.0f);
    EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].x, e->x - 30.0f);
    // The sine of 270 degrees is -1, so the second box lies 20 px further up than an unshifted
    // one: e->y - 10 - 20 = e->y - 30.
    EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][1].y, e->y - 10.0f + 20.0f * std::sin(270.0f * 3.14159265358979f / 180.0f));

    // The body ends it by its state.
    e->state = 2;
    bench.step();
    EXPECT_FALSE(e->active);
}

TEST_F(Guardian5BeamTest, ChargeBeamAndFlashEndAtOnceWhenTheBodysLifeIsSpent)
{
    Task* a = fight();
    Task* b = held(a);
    Task* c = bench.spawn(b->list, guardian5_charge_create, {.ints = {30, 2}, .ptrs = {b}, .x = b->x, .y = b->y});
    Task* e = bench.spawn(13, guardian5_beam_create, {.ints = {1, 4}, .ptrs = {b}, .x = b->x, .y = b->y});
    // 35 frames go past the charge time of 30, so the flash exists by now. The assertion after it
    // matters, because otherwise the empty check at the end would prove nothing.
    bench.step(35);
    ASSERT_EQ(bench.made_by(guardian5_muzzle_flash_create).size(), 1u);
    b->life = 0;
    bench.step(2);
    EXPECT_FALSE(c->active);
    EXPECT_FALSE(e->active);
    EXPECT_TRUE(bench.made_by(guardian5_muzzle_flash_create).empty());
}

}  // namespace
