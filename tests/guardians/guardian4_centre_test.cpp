// Guardian 4's centre part and tentacles: the tentacles' wave and chain, blows
// summed over segments, the pull-in, the wait and the growing out, the start of
// the fight only with all four in at once, the glows of the charge and the beam,
// the eye's draw order, and the defeat's dropped hand and fading tentacles; and
// what a player reads off the demo world's figure.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "guardians/guardian4_fixture.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "support/demo/guardian4.h"
#include "support/demo/rosters.h"
#include "support/drawn_frame.h"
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
    // Two blows far apart on the chain; each may also catch the segments
    // next to it, whose boxes overlap (39 px high, the demo's segments 10 px
    // apart): every segment struck counts, each once.
    t[1]->life = 20;
    strike(t[1], {2, 7}, 2);
    EXPECT_GE(20 - t[1]->life, 4);
    EXPECT_LE(20 - t[1]->life, 2 * 8);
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

namespace {

// Guardian 4 as the demo world draws it (support/demo/guardian4.h), read the
// way a player reads it: the quads drawn from the guardian picture.
struct Guardian4DemoDrawTest : Guardian4CentreDrawTest {
    static constexpr int32_t BLADE = 2;  // a blow of the main weapon
    void SetUp() override
    {
        Guardian4CentreDrawTest::SetUp();
        bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, demo_guardian4_picture());
    }
    struct Quad {
        SeenBox box;
        SeenCell cell;
        uint32_t colour;
    };
    // The last frame's quads from the guardian picture showing one of the
    // cells, in the order drawn.
    std::vector<Quad> showing(std::initializer_list<SeenCell> cells) const
    {
        std::vector<Quad> out;
        const auto texel = [](float f) { return int16_t(std::lround(f * float(DEMO_GUARDIAN_PICTURE_SIZE))); };
        for (const BenchDraw& d : bench.draws())
            for (size_t i = 0; d.texture == "b00.png" && i < d.quad_count(); i++) {
                const GpuVertex* q = d.quad(i);
                float x0 = q[0].x, x1 = x0, y0 = q[0].y, y1 = y0, u0 = q[0].u, u1 = u0, v0 = q[0].v, v1 = v0;
                for (int k = 1; k < 4; k++) {
                    x0 = std::min(x0, q[k].x), x1 = std::max(x1, q[k].x), y0 = std::min(y0, q[k].y);
                    y1 = std::max(y1, q[k].y), u0 = std::min(u0, q[k].u), u1 = std::max(u1, q[k].u);
                    v0 = std::min(v0, q[k].v), v1 = std::max(v1, q[k].v);
                }
                const SeenCell cell{texel(u0), texel(v0), int16_t(texel(u1) - texel(u0)),
                                    int16_t(texel(v1) - texel(v0))};
                if (std::find(cells.begin(), cells.end(), cell) != cells.end())
                    out.push_back({{x0, y0, x1 - x0, y1 - y0}, cell, q[0].colour});
            }
        return out;
    }
    // Each tentacle as drawn: its root, then its segments; whether any segment
    // stands above the root (out), and its tint. Left to right.
    struct Tentacle {
        SeenBox root;
        bool out = false;
        uint32_t colour = 0;
    };
    std::vector<Tentacle> tentacles() const
    {
        std::vector<Tentacle> out;
        for (const Quad& q : showing({ROOT, SEGMENT})) {
            if (q.cell == ROOT)
                out.push_back({q.box, false, q.colour});
            else if (q.cell == SEGMENT && !out.empty() && q.box.mid_y() < out.back().root.y)
                out.back().out = true;
        }
        std::sort(out.begin(), out.end(), [](const Tentacle& a, const Tentacle& b) { return a.root.x < b.root.x; });
        return out;
    }
    static constexpr SeenCell ROOT{DEMO_GUARDIAN4_ROOT_X, DEMO_GUARDIAN4_ROOT_Y, DEMO_GUARDIAN4_ROOT,
                                   DEMO_GUARDIAN4_ROOT};
    static constexpr SeenCell SEGMENT{DEMO_GUARDIAN4_SEGMENT_X, DEMO_GUARDIAN4_SEGMENT_Y, DEMO_GUARDIAN4_SEGMENT_W,
                                      DEMO_GUARDIAN4_SEGMENT_H};
    static constexpr SeenCell EYEBALL{DEMO_GUARDIAN4_EYEBALL_X, DEMO_GUARDIAN4_EYEBALL_Y, DEMO_GUARDIAN4_EYEBALL_CELL,
                                      DEMO_GUARDIAN4_EYEBALL_CELL};
    // The stalk the eyeball rises on (set 250's cell 1), drawn stretched.
    static constexpr SeenCell STALK{80, DEMO_GUARDIAN4_EYEBALL_Y, 80, 40};
    static SeenCell lid(int step)
    {
        return {int16_t(DEMO_GUARDIAN4_LID_X + step * DEMO_GUARDIAN4_LID_STEP), DEMO_GUARDIAN4_LID_Y,
                DEMO_GUARDIAN4_LID_W, DEMO_GUARDIAN4_LID_H};
    }
};

// A player cannot see how many blows a tentacle has left, nor how many of its
// segments a swing catches: any blow, even on the tip alone, sinks it below its
// root, and it stays down long enough to cross the shaft to the other pair.
TEST_F(Guardian4DemoDrawTest, OneBlowSinksATentacleBelowItsRootForTenSeconds)
{
    start(demo_guardian4_values());
    bench.step();
    std::vector<Tentacle> seen = tentacles();
    ASSERT_EQ(seen.size(), 4u);
    for (const Tentacle& k : seen)
        EXPECT_TRUE(k.out);
    // The third from the left: the tentacle on joint 8.
    strike(t[2], {8}, BLADE);
    bench.step();
    seen = tentacles();
    EXPECT_GE(uint8_t(seen[2].colour >> 16), 200) << "the blow shows: it flashes red";
    EXPECT_EQ(uint8_t(seen[1].colour >> 16), 0);
    bench.step(30);
    seen = tentacles();
    EXPECT_FALSE(seen[2].out) << "sunk at the first blow";
    for (size_t i : {0u, 1u, 3u})
        EXPECT_TRUE(seen[i].out) << i;
    bench.step(9 * 60);
    EXPECT_FALSE(tentacles()[2].out) << "still down after nine seconds";
    bench.step(3 * 60);
    EXPECT_TRUE(tentacles()[2].out) << "out again after twelve";
}

// The picture: the eyeball a round of DEMO_GUARDIAN4_EYEBALL in the middle of
// its cell, and of the lid's six cells only the wide open one rimmed in gold.
TEST_F(Guardian4DemoDrawTest, TheEyeballIsARoundInItsCellAndOnlyTheWideOpenLidIsRimmedInGold)
{
    const std::vector<uint8_t> px = demo_guardian4_picture();
    const auto at = [&](int x, int y) { return &px[(size_t(y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x)) * 4]; };
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int y = 0; y < EYEBALL.h; y++)
        for (int x = 0; x < EYEBALL.w; x++)
            if (at(EYEBALL.x + x, EYEBALL.y + y)[3] != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_EQ(right - left + 1, DEMO_GUARDIAN4_EYEBALL);
    EXPECT_EQ(bottom - top + 1, DEMO_GUARDIAN4_EYEBALL);
    EXPECT_EQ(left + right + 1, EYEBALL.w) << "centred";
    EXPECT_EQ(top + bottom + 1, EYEBALL.h);
    for (int step = 0; step < 6; step++) {
        const SeenCell c = lid(step);
        int gold = 0;
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                const uint8_t* p = at(c.x + x, c.y + y);
                gold += p[3] != 0 && p[0] > 180 && p[1] > 140 && p[2] < 80;
            }
        if (step == 5)
            EXPECT_GT(gold, 200);
        else
            EXPECT_EQ(gold, 0) << "lid step " << step;
    }
}

// The gold texels of the wide open lid, as centres within its cell.
std::vector<SeenPoint> lid_gold(const SeenCell& open)
{
    const std::vector<uint8_t> px = demo_guardian4_picture();
    std::vector<SeenPoint> gold;
    for (int y = 0; y < open.h; y++)
        for (int x = 0; x < open.w; x++) {
            const uint8_t* p = &px[(size_t(open.y + y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(open.x + x)) * 4];
            if (p[3] != 0 && p[0] > 180 && p[1] > 140 && p[2] < 80)
                gold.push_back({float(x) + 0.5f, float(y) + 0.5f});
        }
    return gold;
}

// Through a fight: the wide open lid shows on exactly the frames the eyeball
// takes blows, and the eyeball's round lies over the place they land. The lid
// stays wide open while the eyeball is up its stalk, where it takes them; the
// hollow it left takes none, and shows no gold then: the stalk that hangs from
// the eyeball into the lid covers every gold texel, which show beside the
// eyeball while it sits in the hollow.
TEST_F(Guardian4DemoDrawTest, TheGoldRimShowsExactlyWhileTheEyeballTakesBlowsWhereItsRoundIs)
{
    const SeenCell open = lid(5);
    const std::vector<SeenPoint> gold = lid_gold(open);
    ASSERT_FALSE(gold.empty());
    start(demo_guardian4_values());
    ASSERT_TRUE(run_to(b, GUARDIAN4_SETTLING));
    beat_tentacles();
    ASSERT_TRUE(run_to(b, GUARDIAN4_WAITING, 200));
    const Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN4_PTR_PROXY]);
    constexpr float BALL = float(DEMO_GUARDIAN4_EYEBALL) / 2.0f;
    // The gold texels shown: not under the eyeball's round nor the stalk.
    const auto gold_shown = [&](const SeenBox& l, const SeenBox& ball, const std::vector<Quad>& stalks) {
        int shown = 0;
        for (const SeenPoint& t : gold) {
            const float x = l.x + t.x * l.w / float(open.w), y = l.y + t.y * l.h / float(open.h);
            const float dx = x - ball.mid_x(), dy = y - ball.mid_y();
            bool covered = dx * dx + dy * dy <= BALL * BALL;
            for (const Quad& k : stalks)
                covered = covered || (x >= k.box.x && x <= k.box.right() && y >= k.box.y && y <= k.box.bottom());
            shown += !covered;
        }
        return shown;
    };
    // A reach, then a charge and its beam, each closing the lid after it.
    int shut = 0, away = 0, home = 0, least_home = 1 << 20;
    bool reached = false, charged = false;
    for (int f = 0; f < 1400; f++) {
        bench.step();
        for (int32_t& n : hitbox_counts)
            n = 0;
        b->post_update_fn(b);
        const HitBox* box = nullptr;
        for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_BODY]; i++)
            if (hitbox_arrays[HITBOX_CREATURE_BODY][i].owner == proxy)
                box = &hitbox_arrays[HITBOX_CREATURE_BODY][i];
        std::vector<Quad> rims, ball, stalks;
        for (const Quad& q : showing({open, EYEBALL, STALK}))
            (q.cell == open ? rims : q.cell == EYEBALL ? ball : stalks).push_back(q);
        ASSERT_EQ(!rims.empty(), box != nullptr) << "frame " << f << ", state " << b->state;
        if (!box) {
            shut++;
            continue;
        }
        reached = reached || b->state == GUARDIAN4_AIM;
        charged = charged || b->state == GUARDIAN4_BEAM;
        ASSERT_EQ(ball.size(), 1u);
        const SeenBox& l = rims[0].box;
        if (ball[0].box.mid_y() + BALL < l.y) {
            away++;
            ASSERT_EQ(gold_shown(l, ball[0].box, stalks), 0) << "frame " << f << ": gold shown with the eyeball away";
        } else if (ball[0].box.mid_y() >= l.y && ball[0].box.mid_y() <= l.bottom()) {
            home++;
            least_home = std::min(least_home, gold_shown(l, ball[0].box, stalks));
        }
        // Within the snap of the drawn quad to whole pixels.
        ASSERT_NEAR(ball[0].box.mid_x(), box->x + box->width / 2.0f, 2.0f) << "frame " << f;
        ASSERT_NEAR(ball[0].box.mid_y(), box->y + box->height / 2.0f, 2.0f) << "frame " << f;
        EXPECT_NEAR(float(DEMO_GUARDIAN4_EYEBALL), box->width, 1.0f);
    }
    EXPECT_TRUE(reached);
    EXPECT_TRUE(charged);
    EXPECT_GT(shut, 0);
    EXPECT_GT(away, 100) << "frames with the eyeball up its stalk";
    EXPECT_GT(home, 100) << "frames with the eyeball in its hollow, taking blows";
    EXPECT_GE(least_home, 150) << "gold texels shown with the eyeball in the hollow, at the least";
}

}  // namespace
