// Guardian 5's bursts and damage smoke: the burst's swell and fade and its
// picture, the smoke's puff rhythm and drift, its following the model part, and
// an emitter that outlives its body until the last puff has faded.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/subslot.h"
#include "guardians/guardian5_fixture.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "world/room.h"

namespace {

// Holds the Guardian 5 body still, spawns a burst or a smoke emitter on it, and follows the new
// task frame by frame through its alpha, size, position and end. A smoke emitter keeps its puffs
// in a pool of slots reached through its own pointers, and the helpers here read that pool
// directly. The draw tests run the same setup with the recording device on and compare the
// recorded quads with the task's values. Most frame counts follow from two rhythms: a puff every
// fourth frame, and a fixed loss of alpha per frame.
struct Guardian5EffectsTest : Guardian5Test {
    Task* b = nullptr;

    Task* held_body()
    {
        Task* a = fight();
        b = body(a);
        hold(b);
        b->after_hit_fn = nullptr;
        return b;
    }
    // Relies on the bench listing the newest task last; gives null when no smoke was made.
    Task* smoke(int32_t model, int32_t part, float distance, float direction)
    {
        guardian5_spawn_smoke(b, model, part, distance, direction, 270.0f);
        std::vector<Task*> made = bench.made_by(guardian5_smoke_create);
        return made.empty() ? nullptr : made.back();
    }
    static const SubSlotPool* puffs(const Task* s) { return static_cast<const SubSlotPool*>(s->ptrs[1]); }
    // Counts the slots whose vars[5] is 2, the value a puff holds while it drifts. The pool is not
    // checked for null, so the emitter must have got one.
    static int drifting(const Task* s)
    {
        int n = 0;
        const SubSlotPool* pool = puffs(s);
        for (int32_t i = 0; i < pool->count; i++)
            n += pool->slots[i].vars[5].i == 2;
        return n;
    }
};

// Turns the recording device on in the constructor. draws_on() filters by blend as well as by
// texture, because the body draws on the same picture as the smoke.
struct Guardian5EffectsDrawTest : Guardian5EffectsTest {
    Guardian5EffectsDrawTest() { device = true; }
    std::vector<BenchDraw> draws_on(const char* texture, int blend) const
    {
        std::vector<BenchDraw> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == texture && d.blend == blend)
                out.push_back(d);
        return out;
    }
};

TEST_F(Guardian5EffectsTest, ABurstSwellsInFiveFramesFadesByFifteenAndLivesTwentyFourFrames)
{
    held_body();
    bench.sounds.clear();
    guardian5_spawn_burst(b, 10.0f, -20.0f, 2.0f, 90.0f);
    Task* t = bench.only(guardian5_burst_create);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->list, b->list);
    EXPECT_FLOAT_EQ(t->x, b->x + 10.0f);
    EXPECT_FLOAT_EQ(t->y, b->y - 20.0f);
    EXPECT_EQ(t->depth, FRONT_DEPTH);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{85});

    std::vector<int32_t> alpha;
    int frames = 0;
    while (t->active && frames < 40) {
        bench.step();
        frames++;
        if (t->active)
            alpha.push_back(t->work[1]);
    }
    EXPECT_EQ(frames, 24);
    // Five frames adding 51 reach 255, one frame holds it, and 17 frames taking 15 reach 0: 23
    // values. The 24th frame ends the task, so it leaves no value.
    ASSERT_EQ(alpha.size(), 23u);
    EXPECT_EQ(alpha[0], 51);
    EXPECT_EQ(alpha[4], 255);
    EXPECT_EQ(alpha[5], 255) << "one frame full before the fade";
    EXPECT_EQ(alpha[6], 240);
    EXPECT_EQ(alpha[22], 0);
}

TEST_F(Guardian5EffectsTest, TheGameOverSilencesTheBursts)
{
    held_body();
    b->work[GUARDIAN5_WORK_GAME_OVER] = 1;
    bench.sounds.clear();
    guardian5_spawn_burst(b, 0.0f, 0.0f, 7.0f, 0.0f);
    // The burst itself is still made; only its sound is dropped.
    EXPECT_EQ(bench.made_by(guardian5_burst_create).size(), 1u);
    EXPECT_TRUE(bench.sound_ids().empty());
}

TEST_F(Guardian5EffectsDrawTest, TheBurstIsTheEffectSheetsGlowAsATurnedAdditiveSquare)
{
    held_body();
    guardian5_spawn_burst(b, 0.0f, 0.0f, 0.5f, 90.0f);
    Task* t = bench.only(guardian5_burst_create);
    ASSERT_NE(t, nullptr);
    bench.step(3);
    const std::vector<BenchDraw> d = draws_on("01effect.png", 4);
    ASSERT_EQ(d.size(), 1u);
    const GpuVertex* q = d[0].quad(0);
    const float side = t->floats[0] * 80.0f;
    // Spawned at 0.5 and grown by 0.02 on each of three frames, which makes the side 0.56 * 80 =
    // 44.8 px.
    EXPECT_NEAR(t->floats[0], 0.56f, 1e-5f);
    EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y), side, 0.01f);
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    // Opposite corners average to the centre, which holds whatever the turn. The scroll is taken
    // off because the task's position is in the room and the quad's is on the screen.
    EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, t->x - vx, 0.5f) << "snapped to the pixel";
    EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, t->y - vy, 0.5f);
    // Turned by a right angle: the top edge runs down the screen.
    EXPECT_NEAR(q[1].x, q[0].x, 0.01f);
    EXPECT_NEAR(q[1].y - q[0].y, side, 0.01f);
    EXPECT_EQ(q[0].colour >> 24, uint32_t(t->work[1]));
}

TEST_F(Guardian5EffectsTest, SmokeFollowsItsPartAndLetsOutAPuffEveryFourthFrame)
{
    held_body();
    Task* s = smoke(3, 3, 2.0f, 270.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->list, b->list + 1);
    EXPECT_EQ(s->depth, DEPTH_BASE + 6);
    ASSERT_NE(puffs(s), nullptr);
    EXPECT_EQ(puffs(s)->count, 128);

    std::vector<int> starts;
    int most = 0;
    for (int f = 1; f <= 120; f++) {
        const int before = drifting(s);
        bench.step();
        // A rise in the count marks a new puff. This is exact for the three starts checked below,
        // since the first puff is not freed before frame 55.
        if (drifting(s) > before)
            starts.push_back(f);
        most = std::max(most, s->work[1]);
    }
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[0], 4);
    EXPECT_EQ(starts[1], 8);
    EXPECT_EQ(starts[2], 12);
    // A puff lives 51 frames and one starts every fourth, so by frame 52 those begun on frames 4
    // to 52 are all alive: 13. From then on old ones go as new ones come.
    EXPECT_EQ(most, 13);

    const GuardianPartPose p = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_SECOND), 3);
    EXPECT_NEAR(s->x, b->x + p.x, 1e-3f);
    // Direction 270 points up the screen, so a distance of 2 takes 2 px off the part's height.
    EXPECT_NEAR(s->y, b->y + p.y - 2.0f, 1e-3f);

    // Every puff rises within 3 degrees of straight up at 1.4 px a frame, from
    // 0.68..0.76 of the cell, growing by 0.0125 and fading by 5 a frame.
    const SubSlotPool* pool = puffs(s);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& q = pool->slots[i];
        if (q.vars[5].i != 2)
            continue;
        const float vx = q.vars[0].f, vy = q.vars[1].f;
        EXPECT_NEAR(std::hypot(vx, vy), 1.4f, 1e-4f);
        EXPECT_LE(std::fabs(vx), 1.4f * std::sin(3.01f * 3.14159265f / 180.0f));
        EXPECT_LT(vy, 0.0f);
        // The age is worked back from the alpha, and the growth over that age is then taken off
        // the size. At alpha 205 a puff is 10 frames old and has grown by 0.125.
        const int frames = (255 - q.vars[4].i) / 5;
        const float start = q.vars[2].f - 0.0125f * float(frames);
        EXPECT_GE(start, 0.68f - 1e-4f);
        EXPECT_LE(start, 0.76f + 1e-4f);
    }
}

TEST_F(Guardian5EffectsTest, APuffDriftsFiftyFramesWithAShareOfTheSceneDrift)
{
    held_body();
    Task* s = smoke(1, 15, 0.0f, 0.0f);
    ASSERT_NE(s, nullptr);
    bench.step(4);
    const SubSlotPool* pool = puffs(s);
    const SubSlot& q = pool->slots[0];
    ASSERT_EQ(q.vars[5].i, 2);
    EXPECT_EQ(q.vars[4].i, 255);
    int frames = 0;
    // The slot can be watched by reference to the end: it is freed on frame 55, and the next puff
    // is not due until frame 56.
    while (q.vars[5].i == 2 && frames < 80) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 51) << "alpha 255 down to 5 in 50 frames, freed on the next";
    EXPECT_EQ(q.vars[4].i, 0);
}

TEST_F(Guardian5EffectsTest, SmokeOutlivesItsBodyUntilTheLastPuffHasFaded)
{
    held_body();
    Task* s = smoke(3, 4, 18.0f, 0.0f);
    ASSERT_NE(s, nullptr);
    bench.step(30);
    const int alive = drifting(s);
    ASSERT_GT(alive, 0);
    b->update_fn = [](Task*) { return false; };
    bench.step();
    ASSERT_FALSE(b->active);
    EXPECT_EQ(s->state, 1);
    // Starts at 1 because the step that ended the body counts too. The youngest puff began on
    // frame 28 and is gone by frame 79, the 49th frame counted here, which lies inside the bounds
    // below.
    int frames = 1, most = drifting(s);
    while (s->active && frames < 100) {
        bench.step();
        frames++;
        // drifting() reads the emitter's pool, which must not be touched once the task has ended.
        if (!s->active)
            break;
        EXPECT_LE(drifting(s), most) << "no new puff once the body has gone";
        most = drifting(s);
    }
    EXPECT_FALSE(s->active);
    EXPECT_LE(frames, 52);
    EXPECT_GE(frames, 40);
}

TEST_F(Guardian5EffectsTest, SmokeWithoutRoomForItsPuffsEndsAtOnce)
{
    held_body();
    std::vector<void*> taken;
    // Uses up the heap in small blocks until an allocation fails, so that the emitter cannot get
    // its pool. The blocks go back before the first assertion, so a failure there cannot leave the
    // heap full.
    while (void* p = heap_alloc(main_heap, 64))
        taken.push_back(p);
    Task* s = smoke(3, 3, 2.0f, 270.0f);
    for (void* p : taken)
        heap_free(p);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ptrs[1], nullptr);
    bench.step();
    EXPECT_FALSE(s->active);
}

TEST_F(Guardian5EffectsDrawTest, SmokeDrawsItsDriftingPuffsAsTurnedSquaresOfTheirSize)
{
    held_body();
    Task* s = smoke(3, 3, 2.0f, 270.0f);
    ASSERT_NE(s, nullptr);
    bench.step(3);
    EXPECT_TRUE(draws_on("b00.png", 11).empty()) << "nothing while no puff lives";
    bench.step(10);
    const std::vector<BenchDraw> d = draws_on("b00.png", 11);
    // After 13 frames the puffs begun on frames 4, 8 and 12 are alive, one draw for each.
    ASSERT_EQ(d.size(), 3u);
    const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
    ASSERT_NE(set, nullptr);
    const SubSlot& first = puffs(s)->slots[0];
    const GpuVertex* q = d[0].quad(0);
    EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y), first.vars[2].f * float(set->cells[92].width), 0.01f);
    EXPECT_EQ(q[0].colour >> 24, uint32_t(first.vars[4].i));
}

}  // namespace
