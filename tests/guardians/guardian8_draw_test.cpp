// The final guardian's forms as a player reads them off the demo's pictures:
// where each is struck, whether it can be now, and what covers the screen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/phase_effects.h"
#include "guardians/guardian8/third_form.h"
#include "guardians/guardian8_fixture.h"
#include "support/demo/guardian8.h"
#include "support/demo/rosters.h"
#include "platform/gpu.h"
#include "support/drawn_frame.h"
#include "support/fighter.h"
#include "support/guardian8_screen.h"
#include "world/hitbox.h"

namespace {

// The bench names the field picture, the guardian's, this way.
constexpr const char* PICTURE = "b00.png";

// What one texel rectangle of the guardian picture shows: the mean of its
// painted texels' colour, and the share of its area they cover, alpha-weighted.
struct CellInk {
    float r = 0, g = 0, b = 0, cover = 0;
};

CellInk ink(const std::vector<uint8_t>& picture, const DemoGuardian8Cell& c)
{
    CellInk k;
    float n = 0.0f;
    for (int y = c.y; y < c.y + c.h; y++)
        for (int x = c.x; x < c.x + c.w; x++) {
            const uint8_t* p = &picture[(size_t(y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x)) * 4];
            if (p[3] == 0)
                continue;
            k.r += p[0];
            k.g += p[1];
            k.b += p[2];
            k.cover += float(p[3]) / 255.0f;
            n += 1.0f;
        }
    if (n > 0.0f) {
        k.r /= n;
        k.g /= n;
        k.b /= n;
    }
    k.cover /= float(c.w * c.h);
    return k;
}

// Red, not pink or purple: its red well over its green and blue.
bool red(const CellInk& k)
{
    return k.r > 2.5f * std::max(k.g, k.b);
}

struct Guardian8DemoDrawTest : Guardian8Test {
    Guardian8DemoDrawTest() { device = true; }
    Task* c = nullptr;  // the controller, for the tests that need one

    // A quad this frame drew from the guardian picture.
    struct Shown {
        SeenBox box;
        DemoGuardian8Cell cell;
        uint32_t colour;
        bool shows(const DemoGuardian8Cell& c) const
        {
            return cell.x == c.x && cell.y == c.y && cell.w == c.w && cell.h == c.h;
        }
        uint8_t alpha() const { return uint8_t(colour >> 24); }
    };
    std::vector<Shown> shown() const
    {
        std::vector<Shown> out;
        for (const BenchDraw& d : bench.draws())
            for (size_t i = 0; d.texture == PICTURE && i < d.quad_count(); i++) {
                const GpuVertex* q = d.quad(i);
                const auto texel = [](float f) { return int16_t(std::lround(f * 1024.0f)); };
                const int16_t u0 = texel(std::min(q[0].u, q[2].u)), u1 = texel(std::max(q[0].u, q[2].u));
                const int16_t v0 = texel(q[0].v), v1 = texel(q[2].v);
                const float x0 = std::min({q[0].x, q[1].x, q[2].x, q[3].x});
                const float y0 = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
                const float x1 = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
                const float y1 = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
                out.push_back({{x0, y0, x1 - x0, y1 - y0},
                               {u0, v0, int16_t(u1 - u0), int16_t(v1 - v0)},
                               q[0].colour});
            }
        return out;
    }
    // The box of `category` the task's post-update lays this frame for `owner`.
    static bool box_of(Task* t, int category, const Task* owner, SeenBox& out)
    {
        if (!t->post_update_fn)
            return false;
        hitbox_counts[category] = 0;
        t->post_update_fn(t);
        for (int i = 0; i < hitbox_counts[category]; i++) {
            const HitBox& b = hitbox_arrays[category][i];
            if (b.owner == owner) {
                out = {b.x, b.y, b.width, b.height};
                return true;
            }
        }
        return false;
    }
    static bool inside(const SeenBox& box, float x, float y)
    {
        return x >= box.x && x <= box.right() && y >= box.y && y <= box.bottom();
    }
};

// The first form's robe shows whole (at full alpha) on every frame its body
// takes blows, over the box they land in, and never once it is beaten: then
// it slumps in a dull robe.
TEST_F(Guardian8DemoDrawTest, TheFirstFormsRobeShowsWhileItTakesBlowsAndADullOneOnceBeaten)
{
    Task* c = controller_in(GUARDIAN8_FIRST_FORM);
    auto still = [](Task* h) {
        h->update_fn = [](Task*) { return true; };
    };
    Task* halves[2] = {bench.spawn(16, still), bench.spawn(16, still)};
    Task* f = bench.spawn(15, guardian8_first_form_create, {.ptrs = {c, halves[0], halves[1]}});
    c->ptrs[GUARDIAN8_PTR_FIRST] = f;
    c->work[GUARDIAN8_WORK_FIRST_SERIAL] = int32_t(f->serial);
    bench.step();
    for (Task* h : halves)
        h->state = 2;
    int armed = 0, whole_unarmed = 0;
    for (int frame = 0; frame < 400; frame++) {
        bench.step();
        const std::vector<Shown> quads = shown();
        const auto robe = std::find_if(quads.begin(), quads.end(), [](const Shown& q) {
            return q.shows(DEMO_GUARDIAN8_ROBE) && q.alpha() == 255;
        });
        SeenBox box;
        if (!box_of(f, HITBOX_CREATURE_BODY, f, box)) {
            whole_unarmed += robe != quads.end();
            continue;
        }
        armed++;
        ASSERT_NE(robe, quads.end()) << "struck but not shown whole, frame " << frame;
        EXPECT_TRUE(inside(box, robe->box.mid_x(), robe->box.mid_y())) << "the robe's middle, frame " << frame;
    }
    ASSERT_GT(armed, 0);
    EXPECT_LE(whole_unarmed, 1) << "whole from the frame its fade-in ends, which arms it on the next";
    f->damage = f->life;
    guardian8_first_form_hit(f);
    f->damage = 0;
    int dull = 0;
    for (int frame = 0; frame < 300; frame++) {
        bench.step();
        for (const Shown& q : shown()) {
            ASSERT_FALSE(q.shows(DEMO_GUARDIAN8_ROBE)) << "beaten, frame " << frame;
            dull += q.shows(DEMO_GUARDIAN8_DULL_ROBE);
        }
    }
    EXPECT_GT(dull, 0);
}

// Where the second and the last form take blows, each shows the one red thing
// of its figure, its heart; the second form's, full size, within a jump's
// swing of the floor while it hovers and of a standing swing when it comes
// down to dash. The heart the second form shows under its body is pale.
TEST_F(Guardian8DemoDrawTest, EachLaterFormsRedHeartHangsWhereItsBlowsLand)
{
    const std::vector<uint8_t> picture = demo_guardian8_picture();
    ASSERT_TRUE(red(ink(picture, DEMO_GUARDIAN8_HEART)));
    struct Case {
        const char* name;
        TaskFn create;
        int32_t state, sub_state;  // the controller's, waiting on the form
        int proxy_ptr;
        bool within_reach;
    };
    const Case cases[] = {
        {"second form", guardian8_second_form_create, GUARDIAN8_DECISION, GUARDIAN8_SUB_WAIT, 3, true},
        {"last form", guardian8_last_form_create, GUARDIAN8_LAST_FORM, 0, GUARDIAN8_LAST_PTR_PROXY, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        bench.scroll_to(0.0f, 0.0f);
        Task* c = controller_waiting(k.state);
        c->anim_seq = uint16_t(k.sub_state);
        Task* f = bench.spawn(10, k.create, {.ptrs = {c}, .x = 320.0f, .y = 220.0f});
        ASSERT_TRUE(run_to(f, 2, 400));
        int struck = 0;
        for (int frame = 0; frame < 1500 && f->active; frame++) {
            bench.step();
            SeenBox box;
            if (!box_of(f, HITBOX_CREATURE_BODY, static_cast<Task*>(f->ptrs[k.proxy_ptr]), box))
                continue;
            struck++;
            const std::vector<Shown> quads = shown();
            std::vector<SeenBox> hearts;
            for (const Shown& q : quads) {
                const bool pale = std::any_of(quads.begin(), quads.end(), [&](const Shown& b) {
                    return b.shows(DEMO_GUARDIAN8_BULB) && inside(b.box, q.box.mid_x(), q.box.mid_y());
                });
                if (q.shows(DEMO_GUARDIAN8_HEART) && q.alpha() == 255 && !pale)
                    hearts.push_back(q.box);
            }
            ASSERT_EQ(hearts.size(), 1u) << "frame " << frame << ", state " << f->state;
            const SeenBox& heart = hearts[0];
            ASSERT_TRUE(inside(box, heart.mid_x(), heart.mid_y()))
                << "frame " << frame << ": the heart at " << heart.mid_x() << ", " << heart.mid_y() << ", the box "
                << box.x << ".." << box.right() << ", " << box.y << ".." << box.bottom();
            if (k.within_reach)
                ASSERT_TRUE(Fighter::within_reach(heart)) << "frame " << frame << ": the heart's bottom at "
                                                          << heart.bottom();
        }
        EXPECT_GT(struck, 1000);
    }
}

// An arm that lashes shows its coloured segments; one that hangs limp, taking
// no blows and doing no harm, shows grey ones.
TEST_F(Guardian8DemoDrawTest, AnArmHangingLimpShowsGrey)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* c = controller_waiting(GUARDIAN8_TENTACLES);
    Task* core = bench.spawn(10, guardian8_tentacle_core_create, {.ptrs = {c}, .x = 320.0f, .y = 240.0f});
    ASSERT_TRUE(run_to(core, 1, 300));
    const std::vector<Task*> arms = ObjectBench::made_by(guardian8_tentacle_arm_create);
    ASSERT_EQ(arms.size(), 3u);
    auto segments = [&](int row) {
        int n = 0;
        for (const Shown& q : shown())
            n += q.cell.y == row && q.cell.x >= DEMO_GUARDIAN8_ARM_X &&
                 (q.cell.x - DEMO_GUARDIAN8_ARM_X) % DEMO_GUARDIAN8_ARM_STEP == 0;
        return n;
    };
    bench.step(30);
    EXPECT_EQ(segments(DEMO_GUARDIAN8_ARM_Y), 27);
    EXPECT_EQ(segments(DEMO_GUARDIAN8_LIMP_ARM_Y), 0);
    arms[1]->damage = arms[1]->life;
    arms[1]->hit_kind = 1;
    guardian8_tentacle_arm_hit(arms[1]);
    bench.step(60);
    EXPECT_EQ(segments(DEMO_GUARDIAN8_ARM_Y), 18);
    EXPECT_EQ(segments(DEMO_GUARDIAN8_LIMP_ARM_Y), 9);
}

// The closing's golden orb fades in and waits on the very point the
// offspring's glow is drawn about, both added onto the screen: there it shows
// its own gold, the glow adding no light under it.
TEST_F(Guardian8DemoDrawTest, TheRewardOrbShowsGoldInTheOffspringsGlow)
{
    for (uint16_t id : {GUARDIAN8_DEMO_BABY_SET, GUARDIAN8_DEMO_ATTACK_SET})
        bench.anim_set(id, demo_guardian8_set(id));
    bench.scroll_to(0.0f, 0.0f);
    c = controller_waiting(GUARDIAN8_WALK_IN);
    c->update_fn = [](Task*) { return true; };
    bench.spawn(11, guardian8_baby_create, {.ptrs = {c}});
    // Risen, grown and pulsing; the orb faded in, waiting for the walk.
    bench.step(400);
    const Task* orb = bench.spawn(15, guardian8_reward_orb_create, {.ptrs = {c}});
    bench.step(60);
    ASSERT_EQ(orb->state, 0);
    const std::vector<uint8_t> picture = demo_guardian8_picture();
    const auto texel = [&](const DemoGuardian8Cell& cell, int x, int y) {
        return &picture[(size_t(cell.y + y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(cell.x + x)) * 4];
    };
    const Shown* glow = nullptr;
    const Shown* gold = nullptr;
    const std::vector<Shown> quads = shown();
    for (const Shown& q : quads) {
        glow = q.shows(DEMO_GUARDIAN8_OFFSPRING_GLOW) ? &q : glow;
        gold = q.shows(DEMO_GUARDIAN8_REWARD_ORB) ? &q : gold;
    }
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(gold, nullptr);
    ASSERT_EQ(gold->alpha(), 255);
    // Each of the orb's pixels as the screen shows it over black: its texel's
    // light plus the glow's there.
    float sum[3] = {0, 0, 0};
    int pixels = 0;
    const DemoGuardian8Cell& o = DEMO_GUARDIAN8_REWARD_ORB;
    const DemoGuardian8Cell& g = DEMO_GUARDIAN8_OFFSPRING_GLOW;
    for (int y = 0; y < o.h; y++)
        for (int x = 0; x < o.w; x++) {
            const uint8_t* t = texel(o, x, y);
            if (t[3] == 0)
                continue;
            const float sx = gold->box.x + (float(x) + 0.5f) * gold->box.w / float(o.w);
            const float sy = gold->box.y + (float(y) + 0.5f) * gold->box.h / float(o.h);
            const int gx = int(std::floor((sx - glow->box.x) / glow->box.w * float(g.w)));
            const int gy = int(std::floor((sy - glow->box.y) / glow->box.h * float(g.h)));
            ASSERT_TRUE(gx >= 0 && gx < g.w && gy >= 0 && gy < g.h) << "the orb within the glow";
            const uint8_t* l = texel(g, gx, gy);
            const float glow_a = float(l[3]) / 255.0f * float(glow->alpha()) / 255.0f;
            for (int ch = 0; ch < 3; ch++)
                sum[ch] += std::min(255.0f, float(t[ch]) * float(t[3]) / 255.0f + float(l[ch]) * glow_a);
            pixels++;
        }
    ASSERT_GT(pixels, 200);
    const float r = sum[0] / float(pixels), gr = sum[1] / float(pixels), b = sum[2] / float(pixels);
    std::printf("  the orb shows (%.0f, %.0f, %.0f) on average\n", double(r), double(gr), double(b));
    EXPECT_GT(r, 180.0f);
    EXPECT_LT(b, 0.5f * r) << "gold, not pale";
    EXPECT_LT(b, 0.6f * gr);
}

// The third form's rain drops more than a hundred spears, added onto the
// screen, toward the floor below the form: thin and faint, they leave the
// player standing there and the face above in sight, two thirds of either
// clear of them on average (each spear counted over its whole box, however
// it is turned).
TEST_F(Guardian8DemoDrawTest, TheSpearRainLeavesThePlayerAndTheFaceInSight)
{
    const std::vector<uint8_t> picture = demo_guardian8_picture();
    bench.scroll_to(0.0f, 0.0f);
    Task* c = controller_waiting(GUARDIAN8_THIRD_FORM);
    bench.spawn(10, guardian8_spear_rain_create, {.ints = {4}, .floats = {300.0f}, .ptrs = {c}});
    struct Region {
        const char* name;
        SeenBox box;
    };
    // The player standing below the column; the face, as the third form holds
    // it over the floor.
    const Region regions[] = {{"the player", {290.0f, 392.0f, 20.0f, 40.0f}},
                              {"the face", {260.0f, 230.0f, 80.0f, 50.0f}}};
    float covered[2] = {};
    int frames = 0;
    bench.step(60);
    for (; frames < 120; frames++) {
        bench.step();
        for (const Shown& q : shown()) {
            const int n = q.cell.x / DEMO_GUARDIAN8_SPEAR.w;
            if (q.cell.y != DEMO_GUARDIAN8_SPEAR.y || q.cell.w != DEMO_GUARDIAN8_SPEAR.w || n >= 3)
                continue;
            const float cover =
                ink(picture, {q.cell.x, q.cell.y, q.cell.w, q.cell.h}).cover * float(q.alpha()) / 255.0f;
            for (int r = 0; r < 2; r++) {
                const SeenBox& b = regions[r].box;
                const float w = std::min(q.box.right(), b.right()) - std::max(q.box.x, b.x);
                const float h = std::min(q.box.bottom(), b.bottom()) - std::max(q.box.y, b.y);
                if (w > 0.0f && h > 0.0f)
                    covered[r] += w * h * cover / (b.w * b.h);
            }
        }
    }
    for (int r = 0; r < 2; r++)
        EXPECT_LT(covered[r] / float(frames), 1.0f / 3.0f) << regions[r].name << ": the share of it the spears darken";
}

// Every box a third-form attack hurts with lies on what the attack draws,
// read off the frame as a player sees it: each point of a tear's box, of a
// droplet's, of the lightning strike's and of the spit beam's within a few
// pixels of a texel that shows; a spear's axis-aligned box, which a turned
// spear cannot fill, on the spear's middle at least.
TEST_F(Guardian8DemoDrawTest, EachThirdFormAttackShowsWhereItHurts)
{
    bench.anim_set(GUARDIAN8_DEMO_THUNDER_SET, demo_guardian8_set(GUARDIAN8_DEMO_THUNDER_SET));
    // Out of the attacks' way, so that none ends on it.
    bench.player_stand_in()->base_x = 20.0f;
    struct Case {
        const char* name;
        DemoGuardian8Cell cell;
        int cells, step;
        int category;
        float near, share;  // within `near` pixels, of every box this share at least
        bool middle;        // only the box's middle
        int frames;
        Task* (*start)(Guardian8DemoDrawTest&);
        TaskFn boxes_by;  // the creator of the tasks that lay its boxes
    };
    auto tear = [](Guardian8DemoDrawTest& t) {
        return t.bench.spawn(10, guardian8_tear_drop_create, {.ints = {0, 4}, .x = 300.0f, .y = 150.0f});
    };
    auto splash = [](Guardian8DemoDrawTest& t) {
        return t.bench.spawn(15, guardian8_tear_splash_create, {.ints = {1, 4}, .x = 300.0f, .y = 440.0f});
    };
    auto rain = [](Guardian8DemoDrawTest& t) {
        return t.bench.spawn(10, guardian8_spear_rain_create, {.ints = {4}, .floats = {300.0f}, .ptrs = {t.c}});
    };
    auto thunder = [](Guardian8DemoDrawTest& t) {
        Task* th = t.bench.spawn(16, guardian8_thunder_create, {.ptrs = {t.c}});
        th->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X] = 600.0f;  // the form swaying right: strikes on the left
        return th;
    };
    auto beam = [](Guardian8DemoDrawTest& t) {
        Task* f = t.bench.spawn(3, [](Task* x) { x->update_fn = [](Task*) { return true; }; },
                                {.x = 320.0f, .y = 160.0f});
        f->state = GUARDIAN8_THIRD_FIGHT;
        return t.bench.spawn(10, guardian8_spit_beam_create, {.ints = {4}, .ptrs = {f}, .x = 348.0f, .y = 253.0f});
    };
    const Case cases[] = {
        {"tear", DEMO_GUARDIAN8_TEAR, 1, 0, HITBOX_BLOCKABLE_SHOT, 2.0f, 1.0f, false, 60, tear,
         guardian8_tear_drop_create},
        {"droplets", DEMO_GUARDIAN8_DROPLET, DEMO_GUARDIAN8_DROPLETS, DEMO_GUARDIAN8_DROPLET.w,
         HITBOX_CREATURE_ATTACK, 4.0f, 0.95f, false, 200, splash, guardian8_tear_splash_create},
        {"spears", DEMO_GUARDIAN8_SPEAR, DEMO_GUARDIAN8_SPEARS, DEMO_GUARDIAN8_SPEAR.w, HITBOX_BLOCKABLE_SHOT, 1.5f,
         1.0f, true, 150, rain, guardian8_spear_rain_create},
        {"lightning", DEMO_GUARDIAN8_BOLT, 2, DEMO_GUARDIAN8_BOLT_STEP, HITBOX_CREATURE_ATTACK, 4.0f, 0.9f, false, 400,
         thunder, guardian8_thunder_ring_create},
        {"spit beam", DEMO_GUARDIAN8_BEAM, 1, 0, HITBOX_CREATURE_ATTACK, 5.0f, 0.95f, false, 90, beam,
         guardian8_spit_beam_create},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        bench.anim_set(GUARDIAN8_DEMO_THUNDER_SET, demo_guardian8_set(GUARDIAN8_DEMO_THUNDER_SET));
        bench.player_stand_in()->base_x = 20.0f;
        bench.scroll_to(0.0f, 0.0f);
        c = controller_waiting(GUARDIAN8_THIRD_FORM);
        std::vector<SeenCell> cells;
        for (int i = 0; i < k.cells; i++)
            cells.push_back({int16_t(k.cell.x + i * k.step), k.cell.y, k.cell.w, k.cell.h});
        ASSERT_NE(k.start(*this), nullptr);
        gpu_tap_start();
        DrawnFrame frame;
        int boxes = 0;
        float worst = 1.0f;
        for (int f = 0; f < k.frames; f++) {
            bench.step();
            drawn_frame_read(frame);
            // The boxes it lays in this frame's state, as the hit pass met them.
            for (Task* t : ObjectBench::made_by(k.boxes_by)) {
                if (!t->post_update_fn)
                    continue;
                hitbox_counts[k.category] = 0;
                t->post_update_fn(t);
                for (int i = 0; i < hitbox_counts[k.category]; i++) {
                    const HitBox& h = hitbox_arrays[k.category][i];
                    SeenBox box{h.x, h.y, h.width, h.height};
                    if (k.middle)
                        box = {box.mid_x() - 1.0f, box.mid_y() - 1.0f, 2.0f, 2.0f};
                    const float share = box_drawn_share(frame, PICTURE, cells, box, k.near);
                    boxes++;
                    // The first box short of it said, for each attack.
                    if (share < k.share && worst >= k.share)
                        ADD_FAILURE() << "frame " << f << ", the box at " << h.x << ", " << h.y << ", " << h.width
                                      << " x " << h.height << " shown " << share << " (" << k.share << " at least)";
                    worst = std::min(worst, share);
                }
                hitbox_counts[k.category] = 0;
            }
        }
        EXPECT_GT(boxes, 0);
        std::printf("  %s: %d boxes, the least shown %.2f\n", k.name, boxes, double(worst));
    }
}

}  // namespace
