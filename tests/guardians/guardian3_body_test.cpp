// Guardian 3's body: its entry, the choice of attack, the attacks, the hit
// boxes, the damage with its phases and the defeat handed to the ride; the
// demo figure's weak point and body as a player sees them.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task_ref.h"
#include "guardians/bossroom.h"
#include "guardians/guardian3_fixture.h"
#include "input/bindings.h"
#include "player/player.h"
#include "render/anim.h"
#include "support/demo/guardian3.h"
#include "support/demo/rosters.h"
#include "support/fighter.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

struct Guardian3BodyTest : Guardian3Test {
    Task* r = nullptr;
    // The ride with its corridor, held in place, and a body of its own.
    Task* body(std::vector<int32_t> params = {1, 40, 4, 0, 4, 4, 3, 90, 20, 80, 2841})
    {
        bossroom_exit_table[3] = -1;
        bossroom_exit_table[7] = -1;
        r = ride(params);
        watch_made();
        bench.step();
        r->state = GUARDIAN3_SETTLE;
        task_push_ptr(r);
        Task* b = slot_spawn(15, guardian3_body_create);
        r->ptrs[GUARDIAN3_PTR_BODY] = b;
        r->work[GUARDIAN3_WORK_BODY_SERIAL] = int32_t(b->serial);
        return b;
    }
    static int boxes(int32_t category, const Task* owner)
    {
        for (int32_t& c : hitbox_counts)
            c = 0;
        Task* b = static_cast<Task*>(bench_body);
        if (b->post_update_fn)
            b->post_update_fn(b);
        int n = 0;
        for (int i = 0; i < hitbox_counts[category]; i++)
            n += hitbox_arrays[category][i].owner == owner;
        return n;
    }
    // The corridor running at the fight's speed.
    void moving()
    {
        r->floats[GUARDIAN3_FLOAT_SPEED_TARGET] = 4.0f;
        scenery(r)->scroll_speed = 4.0f;
    }
    // The corridor moving and the body under the water in phase 2 after a
    // rise, done waiting, with a draw of group A: its next attack is the skim.
    void skim_next(Task* b)
    {
        moving();
        b->work[10] = 1;
        b->work[3] = 1;
        b->state = 1;
        b->work[0] = 1000;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 0)));
    }
    static inline Task* bench_body = nullptr;
    static Task* proxy(Task* b) { return static_cast<Task*>(b->ptrs[2]); }
    // A blow of `d` on the weak point, as the hit pass leaves it.
    static void blow(Task* b, int32_t d)
    {
        proxy(b)->damage = d;
        guardian3_body_hit(b);
        proxy(b)->damage = 0;
    }
};

TEST_F(Guardian3BodyTest, ItIsMadeFarAwayBelowTheWaterWithItsTempoAndHitWindow)
{
    struct Case {
        int32_t level;
        float tempo;
        int32_t wait;
    } cases[] = {{0, 1.5f, 15}, {1, 1.25f, 12}, {3, 0.75f, 7}, {9, 0.25f, 2}};
    for (const Case& c : cases) {
        Task* b = body({c.level, 40});
        EXPECT_EQ(b->depth, -600);
        EXPECT_FLOAT_EQ(b->x, 170.0f);
        EXPECT_FLOAT_EQ(b->y, 540.0f);
        EXPECT_FLOAT_EQ(b->floats[2], 6.7f);
        EXPECT_FLOAT_EQ(b->floats[3], -12.0f);
        EXPECT_FLOAT_EQ(b->floats[4], -1.85f);
        EXPECT_FLOAT_EQ(b->floats[0], c.tempo) << "level " << c.level << ": clamped to a positive tempo";
        EXPECT_EQ(b->work[6], c.wait);
        EXPECT_EQ(b->work[7], DEPTH_BASE - 20);
        EXPECT_EQ(b->work[8], DEPTH_BASE + 15);
        EXPECT_EQ(b->work[2], 1);
        EXPECT_EQ(b->work[3], -1);
        EXPECT_EQ(b->life, 40);
        EXPECT_EQ(b->list, 15);
        task_kill_with_destroy(b);
        task_kill_with_destroy(r);
        bench.step();
    }
}

TEST_F(Guardian3BodyTest, TheApproachLeapsUntilNearTheFrontThenWaitsAndChoosesTheRise)
{
    Task* b = body();
    moving();
    ASSERT_TRUE(run_to(b, 1, 3000));
    EXPECT_EQ(b->depth, int16_t(DEPTH_BASE + 5) - 180);
    EXPECT_EQ(std::count(guardian3_made.splashes.begin(), guardian3_made.splashes.end(), 1) >= 2, true)
        << "each new leap and each sinking splashes";
    // The first choice is the rise, without a draw.
    const uint32_t before = rng_state;
    for (int f = 0; f <= 90 && b->state == 1; f++) {
        rng_state = before;
        bench.step();
    }
    EXPECT_EQ(b->state, 3);
    EXPECT_EQ(b->work[3], 1);
    EXPECT_EQ(b->depth, int16_t(DEPTH_BASE + 5) - 9);
}

TEST_F(Guardian3BodyTest, TheChoiceFollowsThePhaseAndTheLastAttackAndNeverRepeatsInPhaseTwo)
{
    struct Case {
        int32_t phase2, last, a, b;
    } cases[] = {{0, 0, 0, 1}, {0, 1, 1, 0}, {0, 2, 1, 1}, {0, -1, 1, 1},
                 {1, 0, 1, 2}, {1, 1, 2, 0}, {1, 2, 0, 1}, {1, -1, 1, 1}};
    Task* b = body();
    r->ints[7] = 0;
    for (const Case& c : cases)
        for (int value : {0, 1}) {
            // 0 is in group A, 1 in group B.
            const int32_t seed = ObjectBench::rng_seed_giving(10, value);
            ASSERT_GE(seed, 0);
            b->state = 1;
            b->work[0] = 1;
            b->work[10] = c.phase2;
            b->work[3] = c.last;
            bench.seed(uint32_t(seed));
            guardian3_body_update(b);
            const int32_t want = value == 0 ? c.a : c.b;
            EXPECT_EQ(b->work[3], want) << c.phase2 << " " << c.last << " " << value;
            EXPECT_EQ(b->state, 2 + want);
            if (c.phase2)
                EXPECT_NE(b->work[3], c.last);
            const bool drawn = !(c.last < 0 || (!c.phase2 && c.last == 2));
            EXPECT_EQ(rng_state != uint32_t(seed), drawn);
        }
}

TEST_F(Guardian3BodyTest, BoxesOnlyAboveWaterAndInsideTheDepthWindow)
{
    Task* b = bench_body = body();
    struct Case {
        int32_t under, depth, boxes;
    } cases[] = {{1, -100, 0}, {0, -100, 1}, {0, DEPTH_BASE - 20, 0}, {0, DEPTH_BASE + 15, 0},
                 {0, DEPTH_BASE - 19, 1}, {0, DEPTH_BASE + 14, 1}, {0, -300, 0}};
    for (const Case& c : cases) {
        b->work[2] = c.under;
        b->depth = c.depth;
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, proxy(b)), c.boxes) << c.under << " " << c.depth;
        EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, b), 3 * c.boxes);
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, b), 4 * c.boxes);
    }
    // The weak point sits on part 22 of the model: (m + 95 - 45, n + 226 - 50)
    // in the first leap, which faces left (the demo's part at x 245, mirrored
    // about the model's origin at 170).
    b->work[2] = 0;
    b->depth = -100;
    b->floats[1] = 0.0f;
    b->x = 300.0f;
    b->y = 300.0f;
    boxes(HITBOX_CREATURE_BODY, proxy(b));
    ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
    const HitBox& weak = hitbox_arrays[HITBOX_CREATURE_BODY][0];
    EXPECT_FLOAT_EQ(weak.x, 300.0f - 170.0f + 95.0f - 45.0f);
    EXPECT_FLOAT_EQ(weak.y, 300.0f - 190.0f + 226.0f - 50.0f);
    EXPECT_FLOAT_EQ(weak.width, 89.0f);
    EXPECT_FLOAT_EQ(weak.height, 110.0f);
    EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].value, 4);
}

TEST_F(Guardian3BodyTest, PhaseTwoRescalesTheTempoAndTheWaitAndOnlyAFurtherBlowDefeats)
{
    Task* b = body({1, 40, 4, 0, 4, 4, 3, 90, 20, 80, 2841});
    blow(b, 10);
    EXPECT_EQ(b->life, 30);
    EXPECT_EQ(b->work[10], 0);
    EXPECT_EQ(b->work[9], 255);
    blow(b, 50);  // from above 20 to below 1: phase 2 only
    EXPECT_EQ(b->work[10], 1);
    EXPECT_FLOAT_EQ(b->floats[0], 1.0f);
    EXPECT_EQ(r->ints[7], 90) << "the wait is the new tempo times itself";
    EXPECT_EQ(b->state, 0);
    EXPECT_NE(b->post_update_fn, nullptr);
    blow(b, 1);
    EXPECT_EQ(b->state, 5);
    EXPECT_EQ(b->post_update_fn, nullptr);
    EXPECT_EQ(b->anim_seq, 0);
    EXPECT_NE(flag_words[2] & 0x80000u, 0u);
    EXPECT_NE(flag_words[1] & 0x100u, 0u);
    EXPECT_NE(flag_words[3] & 0x40000u, 0u);
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_EQ(static_cast<AnimInstance*>(b->ptrs[1])->sequence, 8) << "after the even sequence 0";
}

TEST_F(Guardian3BodyTest, TheDefeatFallsMarksSparksAndHandsTheEndToTheRide)
{
    Task* b = body();
    r->state = GUARDIAN3_FIGHT;
    b->work[10] = 1;
    b->life = 1;
    blow(b, 5);
    const TaskRef held(b);
    bench.step();
    EXPECT_EQ(r->state, GUARDIAN3_DEFEAT);
    bench.step();
    EXPECT_EQ(r->state, GUARDIAN3_SETTLE);
    int frames = 0;
    while (held.alive() && b->state < 8 && frames++ < 400)
        bench.step();
    ASSERT_EQ(b->state, 8);
    EXPECT_GT(b->y, 680.0f);
    const TaskRef mark(r->ptrs[GUARDIAN3_PTR_MARK], r->work[GUARDIAN3_WORK_MARK_SERIAL]);
    ASSERT_TRUE(mark.alive());
    const std::vector<int> ids = bench.sound_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 20), ids.end());
    while (held.alive() && frames++ < 2000)
        bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(r->state >= GUARDIAN3_SPRINT, true);
    EXPECT_NE(r->ptrs[GUARDIAN3_PTR_ACTION], nullptr);
    EXPECT_NE(r->work[GUARDIAN3_WORK_ACTION_SERIAL], 0);
}

TEST_F(Guardian3BodyTest, SurfacingInTheSkimMakesNoSplashAndSinkingTrailsTwo)
{
    Task* b = body();
    // Surfacing in the skim: no waves, no trail.
    b->state = 4;
    b->work[2] = 1;
    b->y = 359.0f;
    const int waves = ObjectBench::count_made_by(guardian3_wave_create);
    guardian3_body_update(b);
    EXPECT_EQ(b->work[2], 0);
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_wave_create), waves);
    EXPECT_EQ(b->work[11], 0);
    // Sinking: two waves and two trailing splashes of kind 1, seven frames apart.
    b->state = 1;
    b->work[0] = -1000;
    b->y = 361.0f;
    guardian3_body_update(b);
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_wave_create), waves + 2);
    EXPECT_EQ(b->work[11], 14);
    std::vector<int> at;
    for (int f = 1; f <= 20; f++) {
        const size_t n = ObjectBench::made_by(guardian3_splash_create).size();
        guardian3_body_update(b);
        if (ObjectBench::made_by(guardian3_splash_create).size() > n)
            at.push_back(f);
    }
    EXPECT_EQ(at, (std::vector<int>{1, 8}));
}

TEST_F(Guardian3BodyTest, TheRiseHoversChargesTheGlowAndSpitsTheOrb)
{
    Task* b = body();
    b->state = 1;
    b->work[3] = -1;
    b->work[0] = 1000;
    bench.step();
    ASSERT_EQ(b->state, 3);
    int frames = 0;
    while (static_cast<AnimInstance*>(b->ptrs[1])->sequence < 4 && frames++ < 600)
        bench.step();
    const uint16_t seq = static_cast<AnimInstance*>(b->ptrs[1])->sequence;
    ASSERT_TRUE(seq == 4 || seq == 5);
    EXPECT_EQ(b->work[2], 0) << "it hovers above the water";
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_orb_create), 0);
    for (int f = 0; f < 51; f++)
        bench.step();
    EXPECT_EQ(b->work[4], 255);
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_orb_create), 1);
    EXPECT_TRUE(run_to(b, 1, 600)) << "the dive ends below 680";
}

TEST_F(Guardian3BodyTest, TheSkimThrowsAVolleyOfP6SpitsWithItsSoundsAndLeavesWakeRings)
{
    Task* b = body();
    skim_next(b);
    guardian3_body_update(b);
    ASSERT_EQ(b->state, 4);
    EXPECT_EQ(b->depth, int16_t(DEPTH_BASE + 5) - 110);
    EXPECT_FLOAT_EQ(b->x, 320.0f);
    ASSERT_TRUE(run_to(b, 1, 2000));
    const std::vector<int> ids = bench.sound_ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 71), 3);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 52), 3);
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_spit_create) <= 3, true);
    EXPECT_GT(guardian3_made.wakes, 0);
}

// ---- the demo figure as drawn ----

struct Guardian3BodyDrawTest : Guardian3BodyTest {
    Guardian3BodyDrawTest() { device = true; }
    void SetUp() override
    {
        Guardian3BodyTest::SetUp();
        bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, demo_guardian3_picture());
    }
    static std::vector<int32_t> demo_params()
    {
        return {std::begin(demo_guardian3_params), std::end(demo_guardian3_params)};
    }
    // Each quad drawn this frame from the demo picture's cell `c`, with its draw.
    template <typename Fn>
    void each_quad(const DemoGuardian3Cell& c, Fn fn) const
    {
        const auto texel = [](float f) { return int(std::lround(f * float(DEMO_GUARDIAN_PICTURE_SIZE))); };
        for (const BenchDraw& d : bench.draws())
            for (size_t i = 0; d.texture == "b00.png" && i < d.quad_count(); i++) {
                const GpuVertex* q = d.quad(i);
                if (texel(std::min(q[0].u, q[1].u)) == c.x && texel(q[0].v) == c.y)
                    fn(d, q);
            }
    }
    // Where those quads lie on the screen.
    std::vector<SeenBox> drawn(const DemoGuardian3Cell& c) const
    {
        std::vector<SeenBox> out;
        each_quad(c, [&](const BenchDraw&, const GpuVertex* q) {
            out.push_back({q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y});
        });
        return out;
    }
    static DemoGuardian3Cell open_cell()
    {
        return {int16_t(DEMO_GUARDIAN3_WEAK_CELL_X), int16_t(DEMO_GUARDIAN3_WEAK_CELL_Y),
                int16_t(DEMO_GUARDIAN3_WEAK_CELL), int16_t(DEMO_GUARDIAN3_WEAK_CELL)};
    }
    // The box that takes blows on the weak point, as the body's post-update
    // leaves it this frame.
    static inline bool weak_set = false;
    static inline SeenBox weak_box{};
    static void watch_weak_box(Task* b)
    {
        guardian3_body_post_update(b);
        weak_set = false;
        for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_BODY]; i++) {
            const HitBox& h = hitbox_arrays[HITBOX_CREATURE_BODY][i];
            if (h.owner == proxy(b)) {
                weak_set = true;
                weak_box = {h.x, h.y, h.width, h.height};
            }
        }
    }
    static bool holds(const SeenBox& outer, const SeenBox& inner, float slack = 1.0f)
    {
        return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.right() <= outer.right() + slack &&
               inner.bottom() <= outer.bottom() + slack;
    }
};

// The green weak point shows open on every frame a blow can land on it in the
// rise, the hover and the dive, drawn inside the box that takes the blow (the
// depth draws the body a little toward the screen's middle of where it is
// struck), and never while it clears the water and no blow can land. The
// purple head about it covers all of the box, which hurts to touch. Hovering,
// it hangs within a jump from the raft.
TEST_F(Guardian3BodyDrawTest, TheWeakPointShowsOpenWhereAndWhenABlowLands)
{
    const DemoGuardian3Cell open = open_cell();
    const DemoGuardian3Cell& head = demo_guardian3_body_cells[2];
    Task* b = bench_body = body(demo_params());
    moving();
    b->post_update_fn = watch_weak_box;
    const Task* raft = ObjectBench::only(guardian3_raft_create);
    ASSERT_NE(raft, nullptr);
    // Under the water, straight to its next attack: a rise at the right bank
    // (the player stands left of the channel's middle), one at the left bank,
    // then a leap across. The player stands on the raft's solid box.
    b->state = 1;
    int struck = 0, hovered[2] = {}, under = 0, attacks = 0, last_state = -1;
    for (int f = 0; f < 900 && attacks <= 3; f++) {
        if (b->state == 1 && last_state != 1) {
            bench.player_move(attacks == 1 ? 400.0f : 240.0f, raft->y + 10.0f - float(PLAYER_HEIGHT));
            b->work[0] = 1000;
            b->work[3] = attacks < 2 ? -1 : 0;
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 0)));
            attacks++;
        }
        last_state = b->state;
        bench.step();
        const uint16_t seq = static_cast<AnimInstance*>(b->ptrs[1])->sequence;
        const std::vector<SeenBox> eyes = drawn(open), heads = drawn(head);
        const SeenBox* eye = eyes.empty() ? nullptr : &eyes.front();
        SCOPED_TRACE(testing::Message() << "frame " << f << ", state " << b->state << ", sequence " << seq);
        if (weak_set && seq >= 2 && seq <= 7) {
            struck++;
            ASSERT_NE(eye, nullptr) << "shown shut while a blow lands";
            ASSERT_TRUE(holds(weak_box, *eye)) << "drawn at " << eye->x << ", " << eye->y << ", struck at "
                                               << weak_box.x << ".." << weak_box.right() << ", " << weak_box.y
                                               << ".." << weak_box.bottom();
            ASSERT_FALSE(heads.empty());
            EXPECT_TRUE(holds(heads.front(), weak_box, 2.0f))
                << "the box that hurts shows past the head: head " << heads.front().x << ".." << heads.front().right()
                << ", " << heads.front().y << ".." << heads.front().bottom() << ", box " << weak_box.x << ".."
                << weak_box.right() << ", " << weak_box.y << ".." << weak_box.bottom();
            if (seq == 4 || seq == 5) {
                hovered[seq - 4]++;
                EXPECT_TRUE(Fighter::within_reach(*eye)) << "out of a jump's reach at y " << eye->y;
            }
        } else if (eye && eye->bottom() < raft->y + 10.0f) {
            ADD_FAILURE() << "shown open clear of the water while no blow lands";
        }
        under += eye && !weak_set;
    }
    EXPECT_EQ(attacks, 4) << "the leap never ended";
    EXPECT_GT(struck, 0);
    EXPECT_GT(hovered[0], 0) << "never hovered at the right bank";
    EXPECT_GT(hovered[1], 0) << "never hovered at the left bank";
    EXPECT_GT(under, 0) << "never shown rising under the water";
}

// The skim shows the fish far down the channel, on the screen above the
// water, and each spit it throws comes out of its head.
TEST_F(Guardian3BodyDrawTest, TheSkimShowsTheFishDownTheChannelSpittingFromItsHead)
{
    const MddCellDesc s = demo_guardian3_set().cells[41];
    const DemoGuardian3Cell spit{s.x, s.y, s.width, s.height};
    Task* b = body(demo_params());
    skim_next(b);
    int thrown = 0;
    for (int f = 0; f < 600 && (f == 0 || b->state == 4); f++) {
        const int spits = ObjectBench::count_made_by(guardian3_spit_create);
        bench.step();
        if (ObjectBench::count_made_by(guardian3_spit_create) <= spits)
            continue;
        thrown++;
        SCOPED_TRACE(testing::Message() << "spit " << thrown);
        for (const DemoGuardian3Cell& c : demo_guardian3_body_cells)
            for (const SeenBox& q : drawn(c))
                EXPECT_TRUE(holds({0.0f, 0.0f, 640.0f, 390.0f}, q)) << "a part at " << q.x << ", " << q.y;
        const std::vector<SeenBox> heads = drawn(demo_guardian3_body_cells[2]);
        ASSERT_EQ(heads.size(), 1u);
        bool from_head = false;
        for (const SeenBox& q : drawn(spit))
            from_head = from_head || holds(heads.front(), {q.mid_x(), q.mid_y(), 0.0f, 0.0f});
        EXPECT_TRUE(from_head) << "the head at " << heads.front().x << ", " << heads.front().y;
    }
    EXPECT_EQ(thrown, 3) << "the gate's p6";
}

// A blow that lands shows: the purple body turns red as the engine adds its
// flash to the body's colour, and the green weak point yellow.
TEST_F(Guardian3BodyDrawTest, ABlowThatLandsTurnsTheBodyRed)
{
    Task* b = bench_body = body(demo_params());
    moving();
    b->state = 1;
    b->work[0] = 1000;
    for (int f = 0; f < 600 && !(b->state == 3 && static_cast<AnimInstance*>(b->ptrs[1])->sequence >= 4); f++)
        bench.step();
    bench.step();
    const std::vector<uint8_t> picture = demo_guardian3_picture();
    // What each quad of a cell shows: the cell's colour, with the quad's colour
    // added (the flash) or taken off (the depth's shade) by the draw's stage.
    const auto shown = [&](const DemoGuardian3Cell& c) {
        std::vector<std::array<int, 3>> out;
        const uint8_t* t = &picture[(size_t(c.y + c.h / 2) * DEMO_GUARDIAN_PICTURE_SIZE + c.x + c.w / 2) * 4];
        each_quad(c, [&](const BenchDraw& d, const GpuVertex* q) {
            std::array<int, 3> rgb{};
            for (int k = 0; k < 3; k++) {
                const int tint = int(q[0].colour >> (16 - 8 * k) & 0xFF);
                rgb[size_t(k)] = std::clamp(d.stage == 4 ? t[k] - tint : t[k] + tint, 0, 255);
            }
            out.push_back(rgb);
        });
        return out;
    };
    // How far the red outshines the other two on every body quad, and the
    // green on the weak point's.
    const auto looks = [&](bool flashing) {
        for (size_t p = 0; p < 4; p++) {
            const std::vector<std::array<int, 3>> quads = shown(demo_guardian3_body_cells[p]);
            ASSERT_FALSE(quads.empty()) << "body part " << p;
            for (const std::array<int, 3>& c : quads) {
                const int red = c[0] - std::max(c[1], c[2]);
                if (flashing)
                    EXPECT_GE(red, 100) << "body part " << p << ": " << c[0] << " " << c[1] << " " << c[2];
                else
                    EXPECT_LT(red, 30) << "body part " << p << ": " << c[0] << " " << c[1] << " " << c[2];
            }
        }
        const std::vector<std::array<int, 3>> eyes = shown(open_cell());
        ASSERT_EQ(eyes.size(), 1u);
        const std::array<int, 3>& e = eyes.front();
        if (flashing)
            EXPECT_TRUE(e[0] > 200 && e[1] > 200 && e[2] < 100) << "yellow: " << e[0] << " " << e[1] << " " << e[2];
        else
            EXPECT_GE(e[1] - std::max(e[0], e[2]), 100) << "green: " << e[0] << " " << e[1] << " " << e[2];
    };
    looks(false);
    blow(b, 2);
    bench.step();
    looks(true);
}

}  // namespace
