// Guardian 3's spit and particle orb: the throw's fan, the landing and
// floating, the burst on the raft within the depth window, the end past the
// front; the orb's launches while the body glows and its end.
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/subslot.h"
#include "core/task_ref.h"
#include "effects/particle_orb.h"
#include "guardians/guardian3_fixture.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Drives spits through real frames with a ride held still: start() builds the ride and spit()
// throws one from it, so start() must come first because spit() pushes the ride pointer. The tests
// then either follow a throw from launch to end, or put a spit straight into its floating state to
// try one depth at a time. The orb tests use a fixture of their own, with a bare task as the body,
// and the drawing test reuses start() and spit() with the device flag on.
struct Guardian3SpitTest : Guardian3Test {
    Task* r = nullptr;
    void start()
    {
        bossroom_exit_table[3] = -1;
        bossroom_exit_table[7] = -1;
        r = ride();
        watch_made();
        bench.step();
        r->state = GUARDIAN3_SETTLE;  // the ride holds still
    }
    Task* spit(float x, float y, int32_t depth, float depth_speed = 0.0f)
    {
        // The pushes are the creator's arguments, so their order and types must stay in step with
        // what it takes; the depth goes as an int, its speed as a float.
        task_push_ptr(r);
        task_push_int(4);
        task_push_int(depth);
        task_push_float(depth_speed);
        world_spawn_at(x, y);
        return slot_spawn(13, guardian3_spit_create);
    }
};

TEST_F(Guardian3SpitTest, EveryThrowGoesUpInAFanFrom190To350DegreesInStepsOfFive)
{
    start();
    std::set<int> angles;
    // The angle is drawn from the seeded generator, so many seeds are needed to meet all 33
    // values: (350 - 190) / 5 + 1.
    for (uint32_t seed = 1; seed < 300; seed++) {
        bench.seed(seed);
        Task* s = spit(320.0f, 300.0f, -100);
        ASSERT_NE(s->serial, 0u);
        const float vx = s->floats[GUARDIAN3_SPIT_FLOAT_VX], vy = s->floats[GUARDIAN3_SPIT_FLOAT_VY];
        EXPECT_NEAR(std::sqrt(vx * vx + vy * vy), 13.0f, 0.001f);
        // Screen y grows downward, so an upward throw has a negative vy and atan2 gives a negative
        // angle: -170 becomes 190 and -10 becomes 350.
        float a = std::atan2(vy, vx) * 180.0f / 3.14159265f;
        if (a < 0.0f)
            a += 360.0f;
        // Rounded, not truncated: float error could turn 190 into 189.9999, and a cast would make
        // that 189 and fail the test for fives.
        const int degrees = int(std::lround(a));
        EXPECT_EQ(degrees % 5, 0) << degrees;
        angles.insert(degrees);
        task_kill_with_destroy(s);
        bench.step();  // the slot is swept for the next
    }
    EXPECT_EQ(*angles.begin(), 190);
    EXPECT_EQ(*angles.rbegin(), 350);
    EXPECT_EQ(angles.size(), 33u);
}

TEST_F(Guardian3SpitTest, ItLandsWithASplashFloatsBackUpAndLeavesHarmlessPastTheFront)
{
    start();
    scenery(r)->scroll_speed = 0.0f;
    Task* s = spit(200.0f, 300.0f, -300, 1.0f);
    // No frame has run since the spawn, yet the depth speed has already counted once: -300 + 1 =
    // -299.
    EXPECT_EQ(s->depth, -299);
    float vy = s->floats[GUARDIAN3_SPIT_FLOAT_VY];
    // The frame bound stops a spit that never lands from hanging the test; the state assert after
    // the loop then reports it.
    while (s->state == GUARDIAN3_SPIT_FLYING && bench.frame < 200) {
        // Kept from before the step, since the landing frame scales the old speed without adding
        // gravity first: falling at 10 it would go on at 3.5, not at 10.75 * 0.35.
        const float before = vy;
        bench.step();
        vy = s->floats[GUARDIAN3_SPIT_FLOAT_VY];
        if (s->state == GUARDIAN3_SPIT_FLYING)
            EXPECT_FLOAT_EQ(vy, before + 0.75f);
        else
            EXPECT_FLOAT_EQ(vy, before * 0.35f);
    }
    ASSERT_EQ(s->state, GUARDIAN3_SPIT_FLOATING);
    ASSERT_EQ(guardian3_made.splashes, std::vector<int32_t>{2});
    EXPECT_EQ(guardian3_made.splash_depths[0], s->depth + 4);
    bench.step(40);
    EXPECT_FLOAT_EQ(s->y, 390.0f) << "back on the surface";

    // The corridor carries it to the front and past it, far from the raft.
    s->x = 40.0f;
    // The speed and its target are set together, so that the corridor keeps carrying the spit at
    // 20 a frame.
    scenery(r)->scroll_speed = 20.0f;
    r->floats[GUARDIAN3_FLOAT_SPEED_TARGET] = 20.0f;
    const TaskRef held(s);
    EXPECT_GT(bench.frames_until_end(s, 100), 0);
    EXPECT_GT(s->depth, DEPTH_BASE + 5 + 30);
    // The list still holds only the landing's kind 2; a burst would have added a kind 3.
    EXPECT_EQ(guardian3_made.splashes, std::vector<int32_t>{2}) << "no burst";
}

TEST_F(Guardian3SpitTest, AFloatingSpitBurstsOnTheRaftOnlyNearTheFront)
{
    start();
    Task* raft = ObjectBench::only(guardian3_raft_create);
    raft->state = GUARDIAN3_RAFT_RIDING;
    raft->anim_seq = GUARDIAN3_RAFT_LAST_CELL;
    scenery(r)->scroll_speed = 0.0f;
    r->floats[GUARDIAN3_FLOAT_SPEED_TARGET] = 0.0f;
    bench.step(40);  // it follows the player now, and has settled
    // The window runs from 14 behind the front, DEPTH_BASE + 5, to 4 past it, both ends included.
    // The last two cases lie one unit outside either end.
    const struct {
        int32_t depth;
        bool bursts;
    } cases[] = {{DEPTH_BASE + 5, true}, {DEPTH_BASE + 5 - 14, true}, {DEPTH_BASE + 5 + 4, true},
                 {DEPTH_BASE + 5 - 15, false}, {DEPTH_BASE + 5 + 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // The record grows over the whole test, and each case compares the full list.
        guardian3_made.splashes.clear();
        Task* s = spit(raft->x + 30.0f, 390.0f, c.depth);  // its box reaches 23 past the raft's x
        // Skips the flight: the spit is already on the surface at y 390, and clearing vy removes
        // the random throw's vertical speed.
        s->state = GUARDIAN3_SPIT_FLOATING;
        s->floats[GUARDIAN3_SPIT_FLOAT_VY] = 0.0f;
        // The reference tells whether this very task still lives after the frames; the bare
        // pointer cannot.
        const TaskRef held(s);
        bench.step(3);
        EXPECT_EQ(!held.alive(), c.bursts);
        EXPECT_EQ(guardian3_made.splashes, c.bursts ? std::vector<int32_t>{3} : std::vector<int32_t>{});
        // A spit outside the window survives, so it is removed before the next case.
        if (held.alive())
            task_kill_with_destroy(s);
    }
}

TEST_F(Guardian3SpitTest, ASpitEndsWithTheRideAndBelowMinusSixHundred)
{
    start();
    // The depth speed alone takes -598 to -603, beyond the limit of -600, so the first frame ends
    // it.
    Task* deep = spit(200.0f, 300.0f, -598, -5.0f);
    EXPECT_EQ(bench.frames_until_end(deep, 5), 1);
    // At -200 with no depth speed this one is far from the depth limit, which leaves the ride's
    // end as the cause. The ride is killed last because spit() needs it.
    Task* s = spit(200.0f, 300.0f, -200);
    const TaskRef held(s);
    task_kill_with_destroy(r);
    bench.step();
    EXPECT_FALSE(held.alive());
}

// ---------------------------------------------------------------- orb

struct Guardian3OrbTest : Guardian3Test {
    Task* body = nullptr;
    // Builds a body whose update does nothing, so its place and glow change only when a test
    // changes them, then spawns the orb on it. The spawn point 0, 0 is not where the orb ends up:
    // it takes its place from the body.
    Task* orb(int32_t speed = 1, int32_t side = 0)
    {
        body = bench.create(15, [](Task* t) { t->update_fn = [](Task*) { return true; }; });
        body->x = 400.0f;
        body->y = 400.0f;
        body->ptrs[1] = nullptr;
        body->work[GUARDIAN3_BODY_WORK_GLOW] = 255;
        task_push_ptr(body);
        for (int32_t v : {speed, 4, side})
            task_push_int(v);
        world_spawn_at(0.0f, 0.0f);
        return slot_spawn(10, guardian3_orb_create);
    }
    // Counts slots that are both active and in flight, as an active slot may be in another state.
    static int flying(const Task* o)
    {
        const SubSlotPool* pool = static_cast<const SubSlotPool*>(o->ptrs[1]);
        int n = 0;
        for (int i = 0; i < pool->count; i++)
            n += pool->slots[i].active && pool->slots[i].t.i == PARTICLE_FLYING ? 1 : 0;
        return n;
    }
};

TEST_F(Guardian3OrbTest, ItSitsAtTheMouthAndLaunchesEveryThirdFrameWhileTheBodyGlows)
{
    Task* o = orb();
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 9);
    EXPECT_EQ(bench.sounds[0].priority, 14);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 117.0f / 127.0f);
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 45.0f);
    EXPECT_EQ(static_cast<SubSlotPool*>(o->ptrs[1])->count, 64);
    EXPECT_EQ(o->depth, DEPTH_BASE + 8);
    // Nine frames at one launch in three give three particles, and none has finished its flight by
    // then.
    bench.step(9);
    EXPECT_FLOAT_EQ(o->x, 400.0f - 170.0f);
    EXPECT_FLOAT_EQ(o->y, 400.0f + 44.0f - 190.0f);
    EXPECT_EQ(flying(o), 3) << "one in every three frames";
    // From 255 down to 239 is enough to stop the launches: one frame later the orb is in state 1
    // and only waits for its particles.
    body->work[GUARDIAN3_BODY_WORK_GLOW] = 239;
    bench.step();
    EXPECT_EQ(o->state, 1);
    // Six frames would have brought two more launches. The count may fall meanwhile as particles
    // finish, hence "at most" and not "equal".
    const int before = flying(o);
    bench.step(6);
    EXPECT_LE(flying(o), before) << "no more launches";
    EXPECT_GT(bench.frames_until_end(o, 300), 0) << "it ends once no particle lives";
}

TEST_F(Guardian3OrbTest, ABelowZeroSpeedLevelFliesAtTheSlowestAndTheOrbEndsWithTheBody)
{
    Task* o = orb(-3);
    // The level is held at 0 from below, so -3 gives the particles the same 4.25 as level 0.
    EXPECT_EQ(o->ints[0], 0);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(o->ptrs[1]);
    EXPECT_FLOAT_EQ(pool->slots[0].floats[0], 4.25f);
    // Losing the body ends the orb on the next frame, unlike the fading glow, which lets it run on
    // in state 1.
    task_kill_with_destroy(body);
    EXPECT_EQ(bench.frames_until_end(o, 3), 1);
}

}  // namespace

namespace {

struct Guardian3SpitDrawTest : Guardian3SpitTest {
    // GoogleTest runs the constructor before SetUp, so the flag is already set when the fixture
    // prepares itself.
    Guardian3SpitDrawTest() { device = true; }
};

TEST_F(Guardian3SpitDrawTest, ASpitIsOneShadedQuadOfCell41ScaledByItsDepth)
{
    start();
    scenery(r)->scroll_speed = 0.0f;
    r->floats[GUARDIAN3_FLOAT_SPEED_TARGET] = 0.0f;
    Task* s = spit(100.0f, 390.0f, -190);
    s->state = GUARDIAN3_SPIT_FLOATING;
    s->floats[GUARDIAN3_SPIT_FLOAT_VY] = 0.0f;
    bench.step();
    // The expected width depends on this depth, so a spit that had moved would make the check
    // below meaningless.
    ASSERT_EQ(s->depth, -190);
    const BenchDraw* quad = nullptr;
    // The quad count is tested before the first vertex is read, so an empty draw is never indexed.
    // The spit stands at x 100 to keep its quad left of 250.
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "b00.png" && d.quad_count() == 1 && d.stage == 4 && d.vertices[0].x < 250.0f)
            quad = &d;  // not the raft's, at x 320
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->blend, 2);
    // Cell 41 is 60 texels wide; at depth -190 the scale is a half.
    EXPECT_NEAR(quad->vertices[1].x - quad->vertices[0].x, (60.0f - 0.4f) * 0.5f, 0.05f);
}

}  // namespace
