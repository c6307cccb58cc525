// Guardian 4's centre part and tentacles: the tentacles' wave and chain, blows
// summed over segments, the pull-in, the wait and the growing out, the start of
// the fight only with all four in at once, the glows of the charge and the beam,
// the eye's draw order, and the defeat's dropped hand and fading tentacles.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "guardians/guardian4_fixture.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "world/hitbox.h"

namespace {

struct Guardian4CentreTest : Guardian4Test {
    Task* b = nullptr;
    Task* c = nullptr;
    std::vector<Task*> t;  // by anchor 6..9

    void start(std::vector<int32_t> params = gate)
    {
        Task* ctl = controller(std::move(params));
        (void)ctl;
        b = body();
        c = ObjectBench::only(guardian4_centre_create);
        t.assign(4, nullptr);
        for (Task* x : ObjectBench::made_by(guardian4_tentacle_create))
            t[size_t(x->ints[0] - 6)] = x;
    }
    static const AnimInstance* model(const Task* x) { return static_cast<const AnimInstance*>(x->ptrs[1]); }
    static float angle(const Task* x, int part) { return guardian_part_pose(model(x), part).angle; }
    // Where segment i of the tentacle stands on the screen (its box's middle).
    static void segment_at(const Task* x, int i, float& sx, float& sy)
    {
        const GuardianPartPose p = guardian_part_pose(model(x), i);
        sx = x->x + x->floats[0] - 40.0f + p.x - 0.5f;
        sy = x->y + x->floats[1] - 24.0f + p.y - 0.5f;
    }
    // Blows of the main weapon on segments of one tentacle in one frame.
    void strike(const Task* x, std::vector<int> segments, int32_t damage)
    {
        bench.step(16);  // the proxies turn away blows for 15 frames after one
        const Task* p = bench.player_stand_in();
        bench.player_boxes.clear();
        for (int i : segments) {
            float sx, sy;
            segment_at(x, i, sx, sy);
            bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, sx - 2.0f - p->base_x, sy - 2.0f - p->base_y, 4.0f,
                                          4.0f, damage, hitbox_next_id(), 0x1});
        }
        bench.step();
        bench.player_boxes.clear();
    }
    int count(int id) const
    {
        int n = 0;
        for (int i : bench.sound_ids())
            n += i == id;
        return n;
    }
};

float bend(float a, float b)
{
    float d = std::fabs(a - b);
    return d > 180.0f ? 360.0f - d : d;
}

TEST_F(Guardian4CentreTest, FourTentaclesWaveOnTheirJointsFaintlyBeforeTheFightAndFullyInIt)
{
    start();
    ASSERT_EQ(ObjectBench::made_by(guardian4_tentacle_create).size(), 4u);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        ASSERT_NE(t[size_t(i)], nullptr);
        EXPECT_EQ(t[size_t(i)]->list, 6);
        EXPECT_EQ(t[size_t(i)]->life, 6);
        EXPECT_FLOAT_EQ(t[size_t(i)]->floats[4], 3.0f * 0.87f);
    }
    for (int fight : {1, 0}) {
        SCOPED_TRACE(fight);
        c->work[GUARDIAN4_CENTRE_WORK_FIGHT] = fight;
        for (int f = 0; f < 40; f++) {
            bench.step();
            // Segment 1 follows the sine, turned with the whole tentacle by its joint's angle.
            const float phase = t[0]->floats[3];
            const float wave = std::sin(phase * 3.14159265358979f / 180.0f) * (fight ? 4.0f : 10.0f);
            const float joint = guardian_part_pose(model(c), 6).angle;
            EXPECT_NEAR(bend(angle(t[0], 1), wave + joint), 0.0f, 1e-3f);
        }
    }
}

TEST_F(Guardian4CentreTest, NoSegmentBendsMoreThanTenDegreesFromItsNeighbourHoweverLargeTheSwing)
{
    start();
    c->work[GUARDIAN4_CENTRE_WORK_FIGHT] = 0;
    for (Task* x : t)
        x->floats[4] = 97.0f;
    for (int f = 0; f < 120; f++) {
        bench.step();
        for (const Task* x : t)
            for (int k = 2; k <= 7; k++)
                ASSERT_LE(bend(angle(x, k), angle(x, k - 1)), 10.0f + 1e-3f) << f << " " << k;
    }
}

TEST_F(Guardian4CentreTest, BlowsOnSeveralSegmentsAreSummedAndTheRootOnlyRebounds)
{
    start();
    // The other tentacles out of reach: their segments cross this one's.
    for (int i : {0, 2, 3})
        t[size_t(i)]->post_update_fn = nullptr;
    bench.sounds.clear();
    // Two blows far apart on the chain; each may also catch a neighbouring
    // segment, whose box overlaps: every segment struck counts.
    t[1]->life = 20;
    strike(t[1], {2, 7}, 2);
    EXPECT_GE(20 - t[1]->life, 4);
    EXPECT_LE(20 - t[1]->life, 12);
    EXPECT_EQ((20 - t[1]->life) % 2, 0);
    EXPECT_EQ(count(21), 1) << "one sound for the frame";
    EXPECT_EQ(t[1]->sprite.corner_colours[0][0], 255);
    EXPECT_EQ(t[1]->state, 0);

    // The root: armour that rebounds weapons, never wounded.
    for (int32_t& n : hitbox_counts)
        n = 0;
    guardian4_tentacle_post_update(t[1]);
    ASSERT_EQ(hitbox_counts[HITBOX_WEAPON_TARGET], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_WEAPON_TARGET][0].owner, t[1]);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 8) << "a proxy box per segment";
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 9);
    for (int32_t& n : hitbox_counts)
        n = 0;

    bench.sounds.clear();
    t[1]->life = 1;
    strike(t[1], {4}, 1);
    EXPECT_LE(t[1]->life, 0);
    EXPECT_EQ(t[1]->state, 1) << "beaten, it is pulled in";
    EXPECT_EQ(count(8), 1);
    EXPECT_EQ(count(119), 1);
}

TEST_F(Guardian4CentreTest, ABeatenTentacleIsPulledInCountedWaitsAndGrowsOutUncounted)
{
    std::vector<int32_t> params = gate;
    params[7] = 20;  // the wait while pulled in
    start(params);
    Task* x = t[2];
    x->state = 1;
    x->life = 0;
    int frames = 0;
    while (x->state == 1 && frames < 40) {
        const float before = x->floats[2];
        bench.step();
        frames++;
        if (x->state == 1)
            EXPECT_FLOAT_EQ(x->floats[2], before - 12.0f);
        for (int32_t& n : hitbox_counts)
            n = 0;
        guardian4_tentacle_post_update(x);
        EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY] + hitbox_counts[HITBOX_CREATURE_ATTACK], 0)
            << "no boxes while pulled in";
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(x->state, 3);
    EXPECT_FLOAT_EQ(x->floats[2], -190.0f);
    EXPECT_EQ(c->work[GUARDIAN4_CENTRE_WORK_PULLED_IN], 1);
    for (int k = 1; k <= 6; k++)
        EXPECT_FLOAT_EQ(bend(angle(x, k), angle(x, 0)), 0.0f) << k;

    bench.sounds.clear();
    frames = 0;
    while (x->state == 3 && frames < 40) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 21) << "out once the wait exceeds p7";
    EXPECT_EQ(x->state, 2);
    EXPECT_EQ(x->life, 6);
    EXPECT_EQ(c->work[GUARDIAN4_CENTRE_WORK_PULLED_IN], 0);
    ASSERT_FALSE(bench.sounds.empty());
    EXPECT_EQ(bench.sounds.back().id, 119);
    EXPECT_FLOAT_EQ(bench.sounds.back().pitch, -225.0f);
    frames = 0;
    while (x->state == 2 && frames < 100) {
        const float before = x->floats[2];
        bench.step();
        frames++;
        if (x->state == 2)
            EXPECT_FLOAT_EQ(x->floats[2], before + 4.0f);
    }
    EXPECT_EQ(frames, 48);
    EXPECT_EQ(x->state, 0);
    EXPECT_FLOAT_EQ(x->floats[2], 0.0f);
}

TEST_F(Guardian4CentreTest, TheFightStartsOnlyWhenTheFourthTentacleIsInWhileTheOthersStillAre)
{
    std::vector<int32_t> params = gate;
    params[7] = 10;
    start(params);
    ASSERT_TRUE(run_to(b, GUARDIAN4_SETTLING));
    // Beaten one after another, each back out before the next is in.
    for (Task* x : t) {
        x->state = 1;
        x->life = 0;
        bench.step(30);
        EXPECT_EQ(b->state, GUARDIAN4_SETTLING);
    }
    bench.step(60);
    EXPECT_EQ(b->state, GUARDIAN4_SETTLING);
    EXPECT_EQ(c->work[GUARDIAN4_CENTRE_WORK_PULLED_IN], 0);
    // All four at once.
    beat_tentacles();
    EXPECT_TRUE(run_to(b, GUARDIAN4_WAITING, 40));
    EXPECT_EQ(c->work[GUARDIAN4_CENTRE_WORK_FIGHT], 0);
}

TEST_F(Guardian4CentreTest, TheChargeGrowsTheGlowsAndPulsesTheCoreTheBeamFadesThem)
{
    start();
    b->update_fn = [](Task*) { return true; };
    b->state = GUARDIAN4_CHARGE;
    c->anim_seq = 35;
    c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE] = 1.0f;
    c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_RATE] = 0.1f;
    std::vector<int> cells;
    for (int f = 0; f < 20; f++) {
        bench.step();
        cells.push_back(c->anim_seq);
    }
    EXPECT_EQ(cells, (std::vector<int>{35, 36, 36, 37, 37, 38, 38, 35, 35, 36, 36, 37, 37, 38, 38, 35, 35, 36, 36, 37}));
    EXPECT_EQ(c->work[3], 255 + 15 * 0) << "17 steps of 15 reach 255";
    EXPECT_EQ(c->work[4], 255);
    EXPECT_FLOAT_EQ(c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE], 2.2f);

    b->state = GUARDIAN4_BEAM;
    bench.step();
    EXPECT_EQ(c->work[3], 204);
    EXPECT_EQ(c->work[4], 250);
    EXPECT_NEAR(c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE], 2.2f * 0.95f, 1e-5f);
    bench.step(4);
    EXPECT_EQ(c->work[3], 0) << "the core is gone in five frames";

    b->state = GUARDIAN4_AIM;
    c->work[GUARDIAN4_CENTRE_WORK_MUZZLE] = 255;
    bench.step();
    EXPECT_EQ(c->work[GUARDIAN4_CENTRE_WORK_MUZZLE], 240);
}

TEST_F(Guardian4CentreTest, AtTheDefeatTheHandTurnsBackAndDropsAndTheTentaclesFadeOut)
{
    start();
    b->update_fn = [](Task*) { return true; };
    b->state = GUARDIAN4_DEFEAT;
    b->life = 0;
    b->floats[GUARDIAN4_FLOAT_AIM] = 100.0f;
    c->life = 0;
    bench.step();
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_AIM], 82.0f);
    EXPECT_FLOAT_EQ(c->floats[3], 0.25f);
    EXPECT_FLOAT_EQ(c->floats[GUARDIAN4_CENTRE_FLOAT_DROP], 0.25f);
    for (int f = 0; f < 200; f++)
        bench.step();
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_AIM], 0.0f);
    EXPECT_FLOAT_EQ(c->floats[3], 8.0f);
    EXPECT_GE(c->floats[GUARDIAN4_CENTRE_FLOAT_DROP], 200.0f);
    EXPECT_EQ(c->work[8], 0) << "the stalk has faded";
    // Red down, green and blue up (rising sprites at green 150), then the alpha: gone.
    EXPECT_TRUE(ObjectBench::made_by(guardian4_tentacle_create).empty());
    EXPECT_EQ(c->work[GUARDIAN4_CENTRE_WORK_PULLED_IN], 4) << "each counted once more as it ends";
}

}  // namespace

namespace {

struct Guardian4CentreDrawTest : Guardian4CentreTest {
    Guardian4CentreDrawTest() { device = true; }
};

TEST_F(Guardian4CentreDrawTest, TheEyeIsDrawnAfterTheHandAndStalkUntilItOpensToSevenThenBeforeThem)
{
    start();
    b->update_fn = [](Task*) { return true; };
    b->state = GUARDIAN4_AIM;
    b->floats[GUARDIAN4_FLOAT_AIM] = 0.0f;
    const struct {
        uint16_t eyelid;
        size_t eye_quad;
        float lift;
    } cases[] = {{3, 2, 12.0f}, {5, 2, 16.0f}, {7, 0, 16.0f}, {8, 0, 21.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.eyelid);
        b->anim_seq = k.eyelid;
        bench.step();
        const GuardianPartPose p6 = guardian_part_pose(static_cast<AnimInstance*>(b->ptrs[GUARDIAN4_PTR_REAR]), 6);
        float ex = c->x + p6.x - 62.0f, ey = c->y + p6.y - k.lift;
        anim_snap_to_pixel(ex, ey);
        bool found = false;
        for (const BenchDraw& d : bench.draws())
            if (d.quad_count() == 3 && d.texture == "b00.png") {
                found = true;
                EXPECT_FLOAT_EQ(d.quad(k.eye_quad)[0].x, ex);
                EXPECT_FLOAT_EQ(d.quad(k.eye_quad)[0].y, ey);
            }
        EXPECT_TRUE(found);
    }
}

}  // namespace

namespace {

TEST_F(Guardian4CentreDrawTest, TheFrontPartShowsOnlyParts12To24WhileTheBodyFades)
{
    start();
    b->update_fn = [](Task*) { return true; };
    for (const auto& k : {std::pair{GUARDIAN4_AIM, size_t(25)}, std::pair{GUARDIAN4_FADING, size_t(13)}}) {
        SCOPED_TRACE(k.first);
        b->state = k.first;
        bench.step();
        size_t most = 0;
        for (const BenchDraw& d : bench.draws())
            if (d.quad_count() == 25 || d.quad_count() == 13)
                most = std::max(most, d.quad_count());
        EXPECT_EQ(most, k.second);
    }
}

}  // namespace
