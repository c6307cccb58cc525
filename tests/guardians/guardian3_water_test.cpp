// Guardian 3's water effects: the splash kinds with their sounds and rumbles,
// the kind-0 hold, the end when the elements are done, the kind-3 box near its
// start; the wake ring's spread and fade; the surface wave's push on the raft
// and its fade before the screen's edge.
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task_ref.h"
#include "guardians/guardian3_fixture.h"
#include "input/rumble.h"
#include "world/hitbox.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Spawns single water effects beside a ride held still and checks what they make, how they move
// and when they end. start() comes first, since effect() pushes the ride and hold_speed() changes
// its scenery. With the corridor at speed 0 the depth a test gives an effect stays put, and tests
// about travel set a speed of their own. Sounds, rumbles, hit boxes and draws are read back from
// the bench and the global lists, which keep earlier entries unless a test clears them.
struct Guardian3WaterTest : Guardian3Test {
    Task* r = nullptr;
    void start()
    {
        bossroom_exit_table[3] = -1;
        bossroom_exit_table[7] = -1;
        r = ride();
        bench.step();
        r->state = GUARDIAN3_SETTLE;  // the ride holds still
        hold_speed(0.0f);
    }
    // Sets the current speed and the ride's target alike, so that the two agree and the chosen
    // speed lasts.
    void hold_speed(float speed)
    {
        scenery(r)->scroll_speed = speed;
        r->floats[GUARDIAN3_FLOAT_SPEED_TARGET] = speed;
    }
    // Pushes the ride, the ints in the order given, then the float, which goes on the stack even
    // when the caller leaves it at 0. The braces must therefore follow the creator's own order:
    // kind and depth for a splash, depth for a wake, side and depth for a wave.
    Task* effect(TaskFn creator, int16_t list, std::vector<int32_t> ints, float x, float y, float f0 = 0.0f)
    {
        task_push_ptr(r);
        for (int32_t v : ints)
            task_push_int(v);
        task_push_float(f0);
        world_spawn_at(x, y);
        return slot_spawn(list, creator);
    }
    Task* splash(int32_t kind, int32_t depth, float x = 300.0f)
    {
        return effect(guardian3_splash_create, 15, {kind, depth}, x, 390.0f);
    }
};

// What one kind must produce at one depth. Kind 1 appears twice because its rumble depends on
// depth: it comes at -100 and not at -110.
struct KindCase {
    int32_t kind, depth;
    int elements;
    int sound;  // -1 none
    bool rumble;
};

TEST_F(Guardian3WaterTest, EachKindHasItsElementsSoundAndRumble)
{
    start();
    const KindCase cases[] = {
        {0, -100, 1, 12, false}, {1, -100, 3, -1, true},  {1, -110, 3, -1, false}, {2, -100, 1, 12, false},
        {3, -100, 3, 85, true},  {4, -100, 1, 12, true},  {5, -100, 1, 60, true},   {6, -100, 1, 12, true},
        {9, -100, 1, 12, true},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.depth);
        bench.sounds.clear();
        // Counted before the spawn and compared as a difference, so a rumble left from an earlier
        // case does not matter. No frame runs in between: sound and rumble come with the creation
        // itself.
        const int rumbles = ObjectBench::count_made_by(rumble_create);
        Task* s = splash(c.kind, c.depth);
        const SubSlotPool* pool = static_cast<const SubSlotPool*>(s->ptrs[GUARDIAN3_SPLASH_PTR_POOL]);
        int active = 0;
        for (int i = 0; i < pool->count; i++)
            active += pool->slots[i].active;
        EXPECT_EQ(active, c.elements);
        if (c.sound < 0)
            EXPECT_TRUE(bench.sounds.empty());
        else
            EXPECT_EQ(bench.sound_ids(), std::vector<int>{c.sound});
        EXPECT_EQ(ObjectBench::count_made_by(rumble_create) - rumbles, c.rumble ? 1 : 0);
        task_kill_with_destroy(s);
        // Lets the ended splash be swept before the next case spawns.
        bench.step();
    }
}

TEST_F(Guardian3WaterTest, AColumnHoldsItsDepthThirtyFramesThenRidesAndEndsWhenItsElementsAreDone)
{
    start();
    hold_speed(2.0f);
    Task* column = splash(0, -300);
    // For 30 frames the corridor's speed of 2 has no effect on the column; frame 31 is the first
    // to move it, from -300 to -298.
    bench.step(30);
    EXPECT_EQ(column->depth, -300);
    bench.step();
    EXPECT_EQ(column->depth, -298);
    EXPECT_GT(bench.frames_until_end(column, 200), 0);
    EXPECT_LT(column->depth, DEPTH_BASE + 5 + 50) << "ended with its elements, not at the end depth";

    // At speed 0 the depth never reaches the end depth, so only its finished elements can end this
    // splash.
    hold_speed(0.0f);
    Task* drop = splash(2, -300);
    EXPECT_GT(bench.frames_until_end(drop, 200), 0) << "a splash standing still ends too";
}

TEST_F(Guardian3WaterTest, OnlyABurstCarriesADamagingBoxAndOnlyNearItsStart)
{
    start();
    hold_speed(5.0f);
    Task* burst = splash(3, -300);
    Task* plain = splash(2, -300);
    EXPECT_EQ(plain->post_update_fn, nullptr);
    // Boxes are appended to list 4, so emptying it first makes the burst's box entry 0. The
    // post-update is called by hand to look at that one box alone.
    hitbox_counts[4] = 0;
    guardian3_splash_post_update(burst);
    // An assert, because the lines below read entry 0, which means nothing if no box was added.
    ASSERT_EQ(hitbox_counts[4], 1);
    const HitBox& b = hitbox_arrays[4][0];
    EXPECT_EQ(b.owner, burst);
    EXPECT_FLOAT_EQ(b.x, 300.0f - 20.0f);
    EXPECT_FLOAT_EQ(b.y, 390.0f - 27.0f);
    EXPECT_FLOAT_EQ(b.width, 39.0f);
    EXPECT_EQ(b.value, 4) << "the controller's p5";
    // Three frames at speed 5 take the burst from -300 to -285, which is already too far from its
    // start for a box.
    bench.step(3);
    // Emptied again, since the frames just run may have filled the list themselves.
    hitbox_counts[4] = 0;
    guardian3_splash_post_update(burst);
    EXPECT_EQ(hitbox_counts[4], 0) << "15 depth units on, harmless";
}

TEST_F(Guardian3WaterTest, AWakeRingSpreadsFifteenAFrameWithinTheScreenAndFades)
{
    start();
    // The edges are kept as offsets from x, and both move outward by 15 a frame: left from -45 to
    // -60, right from -15 to 0.
    Task* w = effect(guardian3_wake_create, 15, {-200}, 560.0f, 390.0f, 30.0f);
    EXPECT_FLOAT_EQ(w->floats[GUARDIAN3_WAKE_FLOAT_LEFT], -45.0f);
    EXPECT_FLOAT_EQ(w->floats[GUARDIAN3_WAKE_FLOAT_RIGHT], -15.0f);
    bench.step();
    EXPECT_FLOAT_EQ(w->floats[GUARDIAN3_WAKE_FLOAT_LEFT], -60.0f);
    EXPECT_FLOAT_EQ(w->floats[GUARDIAN3_WAKE_FLOAT_RIGHT], 0.0f);
    bench.step(5);
    // Six frames would bring the right edge to -15 + 90 = 75, or x 635; it is held at 610 - 560 =
    // 50.
    EXPECT_FLOAT_EQ(w->floats[GUARDIAN3_WAKE_FLOAT_RIGHT], 50.0f) << "not past 610";
    // 255 / 15 is 17 steps, which with the two whole frames makes a life of 19; six have run, so
    // 13 remain.
    EXPECT_LT(w->work[GUARDIAN3_WAKE_WORK_ALPHA], 255);
    // Two frames whole, then 255 in steps of 15.
    EXPECT_EQ(bench.frames_until_end(w, 40), 13);
    // Here the left limit acts: the offset would be -60, which is x -20, so it is held at -40,
    // which is x 0.
    Task* near_left = effect(guardian3_wake_create, 15, {-200}, 40.0f, 390.0f, 30.0f);
    bench.step();
    EXPECT_FLOAT_EQ(near_left->floats[GUARDIAN3_WAKE_FLOAT_LEFT], -40.0f) << "not past 0";
}

TEST_F(Guardian3WaterTest, AWaveLiftsTheRaftOnlyInItsRunAndNearTheFront)
{
    start();
    Task* raft = ObjectBench::only(guardian3_raft_create);
    raft->state = GUARDIAN3_RAFT_RIDING;
    raft->anim_seq = GUARDIAN3_RAFT_LAST_CELL;
    bench.step(40);  // the raft follows the player and floats at x 320
    // A wave 9 behind the front still lifts the raft and one 10 behind does not.
    const struct {
        int32_t depth;
        bool lifts;
    } cases[] = {{DEPTH_BASE + 5, true}, {DEPTH_BASE + 5 - 9, true}, {DEPTH_BASE + 5 - 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // Clears what is left of the raft's own bobbing, so that a speed below -6, which is
        // upward, can only be a fresh push.
        raft->floats[GUARDIAN3_RAFT_FLOAT_VY] = 0.0f;
        // Side 1 runs right, so the wave starts left of the raft at 320 and has to pass it within
        // the 30 frames.
        Task* wave = effect(guardian3_wave_create, 3, {1, c.depth}, 230.0f, 390.0f);
        bool lifted = false;
        for (int f = 0; f < 30 && !lifted; f++) {
            bench.step();
            lifted = raft->floats[GUARDIAN3_RAFT_FLOAT_VY] < -6.0f;
            // The push must come while the wave is in state 1, its run, and not while it fades in
            // state 2.
            if (lifted)
                EXPECT_EQ(wave->state, 1);
        }
        EXPECT_EQ(lifted, c.lifts);
        task_kill_with_destroy(wave);
        // Time for the raft to come back to rest before the next wave.
        bench.step(60);
    }
}

TEST_F(Guardian3WaterTest, AWaveRunningRightFadesFromX500)
{
    start();
    Task* wave = effect(guardian3_wave_create, 3, {1, -300}, 300.0f, 390.0f);
    EXPECT_FLOAT_EQ(wave->x, 340.0f) << "moved 40 toward its side";
    // Runs until the wave begins to fade, with a frame bound so that one that never does cannot
    // hang the test.
    while (wave->state != 2 && bench.frame < 200)
        bench.step();
    EXPECT_GT(wave->x, 460.0f);
    EXPECT_LE(wave->x, 620.0f);
    // Side 0 mirrors the start: 40 to the left, 300 - 40 = 260.
    Task* left = effect(guardian3_wave_create, 3, {0, -300}, 300.0f, 390.0f);
    EXPECT_FLOAT_EQ(left->x, 260.0f);
    EXPECT_GT(bench.frames_until_end(wave, 200), 0);
}

}  // namespace

namespace {

struct Guardian3WaterDrawTest : Guardian3WaterTest {
    Guardian3WaterDrawTest() { device = true; }
};

TEST_F(Guardian3WaterDrawTest, SplashesAreAddedAndAWaveDrawsADarkeningThenAnAddedQuad)
{
    start();
    // The corridor's own rows draw additive tiles too: only the effects stay.
    CorridorScenery* s = scenery(r);
    // Row entries may be null and are passed over. Each killed row's entry is cleared too, so the
    // scenery keeps no pointer to an ended task.
    for (int i = 0; i < GUARDIAN3_ROWS; i++)
        if (Task* row = guardian3_scenery_row(s, i)) {
            task_kill_with_destroy(row);
            s->rows[i] = nullptr;
        }
    // Both effects stand at x 100, so the filter below can tell them from whatever is drawn
    // further right.
    splash(3, -190, 100.0f);
    effect(guardian3_wave_create, 3, {1, -190}, 100.0f, 390.0f);
    bench.step(6);
    int added = 0, wave_dark = 0;
    for (const BenchDraw& d : bench.draws()) {
        // The empty test has to come before the read of the first vertex.
        if (d.texture != "b00.png" || d.stage != 4 || d.vertices.empty() || d.vertices[0].x > 250.0f)
            continue;
        // Blend 4 is the additive one. Blend 2 is left out of both counts, and whatever else
        // remains counts as the wave's darkening quad.
        if (d.blend == 4)
            added += int(d.quad_count());
        else if (d.blend != 2)
            wave_dark += int(d.quad_count());
    }
    EXPECT_EQ(added, 3 + 1) << "the burst's three drops and the wave's second quad";
    EXPECT_EQ(wave_dark, 1);
}

}  // namespace
