// The particle orb on the object bench: its 64 particles and their proxies, the
// launch every third update with its draws, the ways it stops and ends, where a
// particle leaves the screen, its spin, its boxes and the shield's stop, its
// draw, and particles left without a proxy.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "effects/particle_orb.h"
#include "effects/time_stop.h"
#include "render/sprite.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

constexpr int16_t ORB_LIST = 15;
constexpr int LAUNCH_SOUND = 158;

// The parent stand-in: it stays where it is put and keeps its words.
bool parent_update(Task*)
{
    return true;
}
// Sets the two values that keep an orb launching: the parent's life, and work[3], the word orb()
// names by default. Tests stop the stream by lowering one of them.
void parent_create(Task* t)
{
    t->update_fn = parent_update;
    t->life = 5;
    t->work[3] = 1;
}

struct ParticleOrbTest : ::testing::Test {
    ObjectBench bench;
    // Only the draw's case needs the recording device: composing 64 quads a
    // frame is most of a frame's cost.
    bool with_device = false;
    Task* parent = nullptr;

    void TearDown() override { bench.stop(); }
    void SetUp() override
    {
        ASSERT_TRUE(bench.start({.device = with_device}));
        // Four cells of 120 x 40 from cell 13 of set 278 and from cell 14 of set 277.
        bench.anim_grid(277, 18, 120, 40, 6);
        // The cell counts just cover the four cells used: 13 + 4 = 17 here and 14 + 4 = 18 for set
        // 277.
        bench.anim_grid(278, 17, 120, 40, 6);
        parent = bench.create(10, parent_create, {.x = 300, .y = 100});
        ASSERT_NE(parent, nullptr);
    }

    // Speed level, side, picture 1 and parent word n; offset (10, 20).
    Task* orb(int32_t speed = 0, int32_t side = 1, int32_t n = 3, int32_t picture = 1)
    {
        // The 7 comes back as the value of each particle's hit box. Side 1 goes right and side 0
        // left. Speed levels -1, 0 and 1 give 0, 4.25 and 8.5 pixels an update. Note that picture
        // goes in before n, the reverse of the parameter order.
        return bench.spawn(ORB_LIST, shot_particle_orb_create,
                           {.ints = {speed, 7, side, picture, n}, .floats = {10, 20}, .ptrs = {parent}});
    }
    static SubSlotPool* pool(const Task* t) { return static_cast<SubSlotPool*>(t->ptrs[1]); }
    static SubSlot& part(const Task* t, int i) { return pool(t)->slots[i]; }
    static std::vector<int> flying(const Task* t)
    {
        std::vector<int> out;
        for (int i = 0; i < PARTICLE_ORB_COUNT; i++)
            if (part(t, i).t.i == PARTICLE_FLYING)
                out.push_back(i);
        return out;
    }
    // Counts launch sounds logged since the last clear, so without a clear earlier launches are
    // included.
    int launches() const
    {
        const std::vector<int> ids = bench.sound_ids();
        return int(std::count(ids.begin(), ids.end(), LAUNCH_SOUND));
    }
};

TEST_F(ParticleOrbTest, ItMakesSixtyFourParticlesEachWithAProxyAndSoundsNine)
{
    for (int32_t picture : {0, 1}) {
        SCOPED_TRACE(picture);
        bench.sounds.clear();
        Task* t = orb(0, 1, 3, picture);
        ASSERT_NE(pool(t), nullptr);
        ASSERT_EQ(pool(t)->count, PARTICLE_ORB_COUNT);
        EXPECT_EQ(ObjectBench::count_made_by(obj_follower_create), PARTICLE_ORB_COUNT);
        std::set<Task*> proxies;
        for (int i = 0; i < PARTICLE_ORB_COUNT; i++) {
            const SubSlot& s = part(t, i);
            EXPECT_EQ(s.active, 1);
            EXPECT_EQ(s.t.i, PARTICLE_WAITING);
            EXPECT_EQ(s.ints[1], i);
            EXPECT_EQ(s.floats[0], 4.25f);
            EXPECT_EQ(s.floats[5], 0.5f);
            const Task* proxy = static_cast<Task*>(s.ptrs[1]);
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(proxy->create_fn, obj_follower_create);
            EXPECT_EQ(proxy->ptrs[0], t);
            proxies.insert(s.ptrs[1] ? static_cast<Task*>(s.ptrs[1]) : nullptr);
        }
        // The set drops repeats, so a full size shows that no two particles share a proxy.
        EXPECT_EQ(proxies.size(), size_t(PARTICLE_ORB_COUNT)) << "one each";
        EXPECT_EQ(t->anim_seq, picture ? 278 : 277);
        EXPECT_EQ(t->work[5], picture ? 13 : 14);
        EXPECT_EQ(t->work[3], -1);
        EXPECT_EQ(t->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
        ASSERT_EQ(bench.sound_ids(), std::vector<int>{9});
        EXPECT_EQ(bench.sounds[0].priority, 14);
        EXPECT_FLOAT_EQ(bench.sounds[0].volume, 117.0f / 127.0f);
        EXPECT_EQ(bench.sounds[0].pitch, 45.0f);
        task_kill_with_destroy(t);
        bench.step();
        EXPECT_EQ(ObjectBench::count_made_by(obj_follower_create), 0) << "the proxies follow it out";
    }
}

TEST_F(ParticleOrbTest, ItLaunchesOneParticleEveryThirdUpdateInTimeAndInATimeStop)
{
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "in a time stop" : "time running");
        Task* stop = stopped ? bench.create(1, fx_time_stop_create, {.ints = {600}}) : nullptr;
        Task* t = orb();
        bench.sounds.clear();
        std::vector<int> launch_updates;
        for (int n = 1; n <= 12; n++) {
            bench.step();
            if (launches() > 0)
                launch_updates.push_back(n);
            // Emptied after each update so that launches() > 0 speaks for one update alone.
            bench.sounds.clear();
        }
        EXPECT_EQ(launch_updates, (std::vector<int>{3, 6, 9, 12}));
        EXPECT_EQ(flying(t), (std::vector<int>{0, 1, 2, 3}));
        // The parent's (300, 100) plus the offset (10, 20), reached in a time stop too.
        EXPECT_EQ(t->x, 310.0f);
        EXPECT_EQ(t->y, 120.0f);
        task_kill_with_destroy(t);
        if (stop)
            task_kill_with_destroy(stop);
    }
}

TEST_F(ParticleOrbTest, ALaunchDrawsOrientationHeadingAndSpinInThatOrder)
{
    for (int32_t side : {1, 0}) {
        for (uint32_t seed : {1u, 777u, 20000u}) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", seed " << seed);
            Task* t = orb(1, side);
            // Two updates bring the orb to just before its first launch, so the third one starts
            // drawing from the seed set below. Moving the parent meanwhile shows that the launch
            // uses the orb's new place, 200 + 10.
            bench.step(2);
            parent->x = 200;
            rng_state = seed;
            const int r1 = rng_below(10);
            const int r2 = rng_below(33);
            // This draw is spelled out: rng_next() moves the state, then one further unsaved step
            // modulo 32767 gives the value whose low five bits are kept.
            const int r3 = ((rng_next() * 109 + 1021) % 32767) & 31;
            // Predicting the draws moved the generator, so it is put back for the orb to make the
            // same three.
            rng_state = seed;
            bench.sounds.clear();
            bench.step();
            const SubSlot& s = part(t, 0);
            ASSERT_EQ(s.t.i, PARTICLE_FLYING);
            const bool unmirrored = r1 == 0 || r1 == 1 || r1 == 3 || r1 == 5 || r1 == 8;
            EXPECT_EQ(s.vars[2].i, unmirrored ? 0 : 0x2000);
            // Screen y grows downward, so both sides head down: from 20 to 60 degrees on the
            // right, from 120 to 160 on the left. With r2 = 16 on side 1 the heading is 20 + 20 =
            // 40 degrees.
            const float h = ((side ? 20.0f : 120.0f) + 1.25f * float(r2)) * 3.14159265358979f / 180.0f;
            EXPECT_FLOAT_EQ(s.floats[1], 8.5f * std::cos(h));
            EXPECT_FLOAT_EQ(s.floats[2], 8.5f * std::sin(h));
            EXPECT_EQ(s.floats[4], 11.25f * float(r3));
            EXPECT_EQ(s.x, 210.0f) << "placed at the orb";
            ASSERT_EQ(bench.sound_ids(), std::vector<int>{LAUNCH_SOUND});
            EXPECT_EQ(bench.sounds[0].priority, 15);
            EXPECT_FLOAT_EQ(bench.sounds[0].volume, 87.0f / 127.0f);
            EXPECT_EQ(bench.sounds[0].pitch, -225.0f);
            task_kill_with_destroy(t);
            parent->x = 300;
        }
    }
}

TEST_F(ParticleOrbTest, ItStopsByItsParentsWordOrLifeAndEndsWithItsParent)
{
    const struct {
        const char* name;
        int32_t n;
        int32_t word;     // the parent's work[n] (n within 0..31)
        bool kill_parent; // before the first step
        int end_frame;
        int launched;
    } cases[] = {
        {"word below 1 at creation", 3, 0, false, 2, 0},
        {"n past the parent's words", 40, 1, false, 2, 0},
        {"n below 0", -1, 1, false, 2, 0},
        {"the parent gone", 3, 1, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent->work[3] = c.word;
        // Word 31 is set to a running value so that an n of 40 pulled back to the last word would
        // keep the orb going. Its early end shows that such an n is refused.
        parent->work[31] = 1;
        Task* t = orb(0, 1, c.n);
        if (c.kill_parent)
            task_kill(parent);
        bench.sounds.clear();
        EXPECT_EQ(bench.frames_until_end(t, 50), c.end_frame);
        EXPECT_EQ(launches(), c.launched);
        // The killed parent's pointer is stale, and the life check after the loop needs a live
        // one.
        if (c.kill_parent)
            parent = bench.create(10, parent_create, {.x = 300, .y = 100});
    }
    // The parent's life: the stream stops, the last particles fly out.
    parent->work[3] = 1;
    Task* t = orb(3);
    bench.step(6);
    parent->life = 0;
    bench.sounds.clear();
    const int end = bench.frames_until_end(t, 200);
    // The next launch was due on the third of these steps. Lasting beyond it without a launch
    // sound shows that the stream stopped while the particles already out flew on.
    EXPECT_GT(end, 3);
    EXPECT_EQ(launches(), 0);
}

TEST_F(ParticleOrbTest, AParticleStillFlyingIsPlacedBackAtTheOrbWhenItsTurnComesAgain)
{
    Task* t = orb(-1);  // speed 0: nothing ever leaves
    bench.step(3);
    ASSERT_EQ(flying(t), std::vector<int>{0});
    parent->x = 100;
    // A full round takes 64 x 3 = 192 updates, so particle 0, launched on update 3, has its next
    // turn on update 195. This stops at 194.
    bench.step(3 * PARTICLE_ORB_COUNT - 1);
    EXPECT_EQ(part(t, 0).x, 310.0f) << "not yet relaunched";
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(part(t, 0).x, 110.0f);
    EXPECT_EQ(launches(), 1);
    // There have been 65 launches but 64 are counted: placing back a particle that is still flying
    // must not count it twice.
    EXPECT_EQ(t->work[2], PARTICLE_ORB_COUNT);
}

TEST_F(ParticleOrbTest, AParticleLeavesOnlyThroughItsOuterEdges)
{
    const struct {
        const char* name;
        int32_t side;
        float x, y, vx, vy;  // placed after its launch, then one update
        bool leaves;
    } cases[] = {
        {"right-going past x 640", 1, 639, 200, 2, 0, true},
        {"left-going past x 640", 0, 639, 200, 2, 0, false},
        {"left-going past x 0", 0, 1, 200, -2, 0, true},
        {"right-going past x 0", 1, 1, 200, -2, 0, false},
        {"below y 480", 1, 300, 479, 0, 2, true},
        {"above y 0", 0, 300, 1, 0, -2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = orb(0, c.side);
        bench.step(3);
        SubSlot& s = part(t, 0);
        ASSERT_EQ(s.t.i, PARTICLE_FLYING);
        s.x = c.x;
        s.y = c.y;
        s.floats[1] = c.vx;
        s.floats[2] = c.vy;
        // This is the fourth update, with no launch due, so work[2] speaks for this particle
        // alone. 639 + 2 = 641 ends a right-going particle, while a left-going one flies on.
        bench.step();
        EXPECT_EQ(s.t.i, c.leaves ? PARTICLE_WAITING : PARTICLE_FLYING);
        EXPECT_EQ(t->work[2], c.leaves ? 0 : 1);
        task_kill_with_destroy(t);
    }
}

TEST_F(ParticleOrbTest, ItsSpinTurnsTenDegreesForEveryTwoPixelsOfSidewaysTravel)
{
    const struct {
        const char* name;
        int32_t side;
        float vx, spin;
        std::vector<float> spins;  // after each of four updates
    } cases[] = {
        {"right, 0.75 a frame", 1, 0.75f, 100, {100, 100, 110, 110}},
        {"right, 3 a frame: every frame", 1, 3, 355, {5, 15, 25, 35}},
        {"left, -0.75 a frame", 0, -0.75f, 100, {100, 100, 90, 90}},
        {"left, -3 a frame, through 0", 0, -3, 5, {355, 345, 335, 325}},
        {"right-going left: never", 1, -3, 50, {50, 50, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = orb(0, c.side);
        bench.step(3);
        SubSlot& s = part(t, 0);
        s.x = 320;
        s.y = 100;
        s.floats[1] = c.vx;
        s.floats[2] = 0;
        // Sideways travel gathers here until a turn is due, so starting from 0 fixes which update
        // turns first: at 0.75 it holds 0.75, 1.5, then 2.25, and the third one turns.
        s.floats[3] = 0;
        s.floats[4] = c.spin;
        std::vector<float> spins;
        for (int n = 0; n < 4; n++) {
            bench.step();
            spins.push_back(s.floats[4]);
        }
        // A particle turns at most once an update, by 10 degrees even for 3 pixels, and the angle
        // wraps: 355 + 10 gives 5, and 5 - 10 gives 355.
        EXPECT_EQ(spins, c.spins);
        task_kill_with_destroy(t);
    }
}

TEST_F(ParticleOrbTest, EachFlyingParticleHasABoxOwnedByItsProxyAndTheShieldSendsItBack)
{
    Task* t = orb(-1);
    bench.step(9);
    ASSERT_EQ(flying(t), (std::vector<int>{0, 1, 2}));
    // Cleared so that the direct call below fills the array from index 0 and the count covers its
    // boxes alone.
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    shot_particle_orb_register_box(t);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 3);
    for (int i = 0; i < 3; i++) {
        const HitBox& b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][i];
        // Speed 0 leaves the particles at the orb, (310, 120), so all three boxes start 20 pixels
        // left of it and 20 above.
        EXPECT_EQ(b.x, 290.0f);
        EXPECT_EQ(b.y, 100.0f);
        EXPECT_EQ(b.width, 39.0f);
        EXPECT_EQ(b.height, 39.0f);
        EXPECT_EQ(b.value, 7);
        // The owner is the particle's proxy, not the orb, so a blow can be traced to one particle.
        EXPECT_EQ(b.owner, part(t, i).ptrs[1]);
        EXPECT_EQ(b.attribute, 0);
    }
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;

    // The player's body takes the blow and the particles fly on; a shield stops them.
    Task* p = bench.player(290, 80);
    ASSERT_NE(p, nullptr);
    bench.player_boxes = {{HITBOX_PLAYER_BODY, 0, 0, 40, 48}};
    bench.sounds.clear();
    // The two blows fall on updates 10 and 11; the 12th would launch a fourth particle and upset
    // the counts.
    bench.step();
    EXPECT_EQ(flying(t).size(), 3u);
    EXPECT_TRUE(bench.sound_ids().empty());
    bench.player_boxes.push_back({HITBOX_SHIELD, 0, 0, 40, 48});
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(flying(t).size(), 2u) << "the shield takes one shot a frame";
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{6});
    EXPECT_TRUE(t->active) << "the orb itself stays";
}

struct ParticleOrbDrawTest : ParticleOrbTest {
    // Set in the constructor because GoogleTest builds the fixture before calling SetUp, which
    // starts the bench with this flag.
    ParticleOrbDrawTest() { with_device = true; }
};

TEST_F(ParticleOrbDrawTest, ItDrawsOneAdditiveBatchOfAQuadPerCountedParticle)
{
    Task* t = orb(0);
    bench.step(9);
    const std::vector<int> shown = flying(t);
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_EQ(t->work[2], 3);
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.blend, 4);
    EXPECT_EQ(d.texture, "eveg00.png");
    ASSERT_EQ(d.quad_count(), 3u);
    for (size_t q = 0; q < 3; q++) {
        const SubSlot& s = part(t, shown[q]);
        const GpuVertex* v = d.quad(q);
        // Opposite corners average to the centre, and the hypot below measures the top edge, so
        // neither check depends on the spin.
        const float cx = (v[0].x + v[2].x) / 2.0f, cy = (v[0].y + v[2].y) / 2.0f;
        EXPECT_NEAR(cx, s.x, 1.5f);
        EXPECT_NEAR(cy, s.y, 1.5f);
        const float w = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
        EXPECT_NEAR(w, 119.6f * s.floats[5], 0.01f) << "the cell less 0.4, scaled";
    }
    task_kill_with_destroy(t);
    bench.step();
    EXPECT_TRUE(bench.draws().empty());
}

TEST_F(ParticleOrbTest, AParticleWhoseProxyCouldNotBeMadeNeverFlies)
{
    // Leave room for the orb and nine proxies only.
    std::vector<Task*> fill;
    while (task_used_count < task_capacity - 10)
        fill.push_back(task_create(20, parent_create));
    Task* t = orb(-1);
    EXPECT_EQ(ObjectBench::count_made_by(obj_follower_create), 9);
    // The room is given back before stepping, so the result also shows that missing proxies are
    // not made later.
    for (Task* f : fill)
        task_kill(f);
    bench.sounds.clear();
    // One full round gives each of the 64 particles a single turn; the turns of the 55 without a
    // proxy pass without a launch sound.
    bench.step(3 * PARTICLE_ORB_COUNT);
    EXPECT_EQ(launches(), 9);
    EXPECT_EQ(flying(t), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    shot_particle_orb_register_box(t);
    EXPECT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 9);
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
}

}  // namespace
