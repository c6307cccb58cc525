// The rusalii ring: the controller's seven members on the ellipse, their two
// tilts and the turning cells, the watcher that runs the ring's actions once
// (not for a flag already set, not for a member the pool never gave), the
// vanishing and the burst by the ring's flag, the struck-down member's ghost,
// the harmless shot every 301 frames, and the draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/rusalii.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

constexpr uint16_t RING_FLAG = 2441;
constexpr uint16_t SECOND_FLAG = 2442;
constexpr float RING_X = 300.0f, RING_Y = 200.0f;
constexpr float CENTRE_X = RING_X + 20.0f, CENTRE_Y = RING_Y + 20.0f;
constexpr double PI_D = 3.14159265358979;

struct RusaliiTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(RUSALII_SET, 19, 40, 46, 19, 0, 120);
    }
    // p0, p1 radii, p2 drop kind 0, p3 orbit speed (steps of p3 + 1), p4 life 2,
    // p6 the drop's flag 0, p7 the ring's flag; its actions set the ring's flag
    // to `sets` and flag 2442.
    Task* make(int32_t across = 60, int32_t down = 30, int32_t speed = 1, uint8_t sets = 2,
               int32_t ring_flag = RING_FLAG)
    {
        return bench.place({.type = 120,
                            .params = {across, down, 0, speed, 2, 0, 0, ring_flag},
                            .actions = {{RING_FLAG, FLAG_OP_SET, sets}, {SECOND_FLAG, FLAG_OP_SET, 1}},
                            .x = RING_X,
                            .y = RING_Y});
    }
    // The members by index (null for one not made or gone).
    static std::vector<Task*> members()
    {
        std::vector<Task*> found(RUSALII_MEMBERS, nullptr);
        for (Task* m : ObjectBench::made_by(rusalii_member_create))
            found[size_t(m->ints[0])] = m;
        return found;
    }
    // Where member i is after n frames on an ellipse of these radii, p3 = 1.
    static void expected_place(int i, int n, float across, float down, float& x, float& y)
    {
        const double theta = (53 + 51 * i + 2 * n) * PI_D / 180.0;
        const double phi = ((i & 1) ? -n : n) * PI_D / 180.0;
        const double a = across * std::cos(theta), b = down * std::sin(theta);
        x = float(CENTRE_X + a * std::cos(phi) - b * std::sin(phi));
        y = float(CENTRE_Y + a * std::sin(phi) + b * std::cos(phi));
    }
    // A small blow at the member's centre: the body boxes of neighbours overlap.
    void strike(const Task* m, int32_t damage)
    {
        weapon(m->x - 2, m->y - 2, 4, 4, damage);
        bench.step();
        weapons_away();
    }
    // The boxes the task registers in a frame, by category, each list emptied first.
    static void boxes_of(Task* t)
    {
        for (int32_t& n : hitbox_counts)
            n = 0;
        obj_refresh_scroll(t);  // as its update left it
        t->post_update_fn(t);
    }
    static void clear_flags()
    {
        game_flags[RING_FLAG] = 0;
        game_flags[SECOND_FLAG] = 0;
    }
};

TEST_F(RusaliiTest, TheControllerIsUnseenAndMakesSevenMembersOnTheEllipseEachOfItsOwnCellAndTilt)
{
    Task* ring = make();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->pause_mask, 2u);
    EXPECT_EQ(ring->draw_fn, nullptr);
    EXPECT_EQ(ring->queue_draw_fn, nullptr);
    const std::vector<Task*> m = members();
    for (int i = 0; i < RUSALII_MEMBERS; i++) {
        SCOPED_TRACE(i);
        ASSERT_NE(m[size_t(i)], nullptr);
        const Task* t = m[size_t(i)];
        EXPECT_EQ(ring->ptrs[i], t);
        EXPECT_EQ(t->ptrs[0], ring);
        float x, y;
        expected_place(i, 0, 60, 30, x, y);
        EXPECT_NEAR(t->x, x, 1e-3);
        EXPECT_NEAR(t->y, y, 1e-3);
        EXPECT_EQ(t->anim_seq, 2 * i);
        EXPECT_EQ(t->orient, (i & 1) ? CREATURE_MIRROR : 0);
        EXPECT_EQ(t->life, 2);
        EXPECT_EQ(t->pause_mask, 2u);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    }
}

TEST_F(RusaliiTest, MembersCircleTheEllipseEvenOnesTiltingOneWayOddOnesTheOtherAndZeroRadiiStackThem)
{
    const struct {
        int32_t across, down;
    } cases[] = {{60, 30}, {25, 80}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.across << " x " << c.down);
        Task* ring = make(c.across, c.down);
        ASSERT_NE(ring, nullptr);
        const std::vector<Task*> m = members();
        std::vector<uint16_t> cells;
        for (int n = 1; n <= 200; n++) {
            bench.step();
            cells.push_back(m[0]->anim_seq);
            if (n % 50 != 0)
                continue;
            for (int i = 0; i < RUSALII_MEMBERS; i++) {
                float x, y;
                expected_place(i, n, float(c.across), float(c.down), x, y);
                EXPECT_NEAR(m[size_t(i)]->x, x, 1e-3) << "member " << i << " frame " << n;
                EXPECT_NEAR(m[size_t(i)]->y, y, 1e-3) << "member " << i << " frame " << n;
            }
        }
        // Cell 0 for frames 1..4, then one step every 5 frames, 14 wrapping to 0.
        for (int n = 1; n <= 200; n++)
            EXPECT_EQ(cells[size_t(n - 1)], (n / 5) % 15) << "frame " << n;
        for (Task* t : m)
            task_kill(t);
        task_kill(ring);
    }
}

TEST_F(RusaliiTest, MembersHaveABodyBoxOnlyAndAStrikeFlashesThemRed)
{
    Task* ring = make();
    ASSERT_NE(ring, nullptr);
    bench.step();
    Task* m = members()[3];
    boxes_of(m);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 0);
    const HitBox& box = hitbox_arrays[HITBOX_CREATURE_BODY][0];
    EXPECT_EQ(box.owner, m);
    EXPECT_EQ(box.value, 0);
    EXPECT_NEAR(box.x, m->x - 10, 1e-3);
    EXPECT_NEAR(box.y, m->y - 15, 1e-3);
    EXPECT_EQ(box.width, 20.0f);
    EXPECT_EQ(box.height, 30.0f);
    bench.sounds.clear();
    strike(m, 1);
    EXPECT_EQ(m->life, 1);
    EXPECT_EQ(colour(m)[0], 255);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{CREATURE_SOUND_HURT});
    EXPECT_EQ(count(fx_hit_spark_create), 1u);
    bench.step();
    EXPECT_EQ(colour(m)[0], 240);
    EXPECT_EQ(ring->state, RUSALII_WATCHING);
}

TEST_F(RusaliiTest, StruckDownAMemberLeavesAGrowingGhostAndTheRingRunsItsActionsOnce)
{
    const struct {
        const char* name;
        uint8_t sets;    // what the actions set the ring's flag to
        int32_t others;  // the state the other members take in their next update
        size_t glows, auras;
    } cases[] = {
        {"vanishing", 1, RUSALII_VANISHING, 6 * 4, 0},
        {"bursting", 2, RUSALII_BURSTING, 6, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* ring = make(60, 30, 1, c.sets);
        ASSERT_NE(ring, nullptr);
        bench.step(3);
        std::vector<Task*> m = members();
        Task* struck = m[2];
        strike(struck, 5);
        ASSERT_EQ(struck->state, RUSALII_DEFEATED);
        EXPECT_EQ(struck->post_update_fn, nullptr);
        EXPECT_EQ(count(fx_defeat_effect_create), 1u);
        EXPECT_EQ(ring->state, RUSALII_WATCHING) << "the member still lives";
        // The ghost: 17 updates until the alpha is gone, 26 until the ghost is.
        int lived = bench.frames_until_end(struck, 100, [&](int n) {
            EXPECT_EQ(struck->anim_seq, RUSALII_CELL_DEFEATED);
            EXPECT_NEAR(struck->floats[RUSALII_FLOAT_GHOST_SCALE], 1.0f + 0.04f * float(n), 1e-4);
            EXPECT_EQ(colour(struck)[3], std::max(0, 255 - 15 * n));
            EXPECT_EQ(flag(RING_FLAG), 0);
        });
        EXPECT_EQ(lived, 26);
        EXPECT_EQ(ring->ptrs[2], nullptr) << "the member's end clears its place";
        // The controller, updating before its members, finds the place empty and
        // runs the actions; the members read the flag in their update after it.
        bench.step();
        EXPECT_EQ(ring->state, RUSALII_DONE);
        EXPECT_EQ(flag(RING_FLAG), c.sets);
        EXPECT_EQ(flag(SECOND_FLAG), 1);
        for (int i = 0; i < RUSALII_MEMBERS; i++)
            if (i != 2) {
                EXPECT_EQ(m[size_t(i)]->state, c.others);
                EXPECT_EQ(m[size_t(i)]->post_update_fn, nullptr);
                EXPECT_EQ(m[size_t(i)]->after_hit_fn, nullptr);
            }
        // Once: with the actions undone, the ring does not run them again.
        game_flags[SECOND_FLAG] = 0;
        size_t glows = 0, auras = 0;
        EXPECT_GT(bench.frames_until_end(m[0], 100, [&](int) {
            glows = std::max(glows, count(fx_flying_glow_create));
            auras = std::max(auras, count(fx_parent_aura_create));
        }), 0);
        EXPECT_EQ(count(rusalii_member_create), 0u);
        EXPECT_EQ(glows, c.glows);
        EXPECT_EQ(auras, c.auras);
        EXPECT_EQ(flag(SECOND_FLAG), 0);
        for (TaskFn fn : {fx_flying_glow_create, fx_parent_aura_create})
            for (Task* e : ObjectBench::made_by(fn))
                task_kill(e);
        task_kill(ring);
        clear_flags();
    }
}

TEST_F(RusaliiTest, ARingWhoseFlagIsAlreadySetGoesAtOnceAndRunsNoActions)
{
    const struct {
        uint8_t value;
        int32_t state;
        int lives;  // updates, the first of which already fades
        std::vector<int> sounds;
    } cases[] = {
        {1, RUSALII_VANISHING, 52, std::vector<int>(4 * RUSALII_MEMBERS, 115)},
        {2, RUSALII_BURSTING, 69, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << int(c.value));
        game_flags[RING_FLAG] = c.value;
        Task* ring = make();
        ASSERT_NE(ring, nullptr);
        Task* m = members()[0];
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(m->state, c.state);
        EXPECT_EQ(colour(m)[0], c.value == 1 ? 0 : 5);
        EXPECT_EQ(1 + frames_until_end(m, 200), c.lives);
        std::vector<int> glow_sounds;
        for (const BenchSound& sound : bench.sounds)
            if (sound.id == 115) {
                glow_sounds.push_back(sound.id);
                EXPECT_EQ(sound.pitch, 325.0f);
            }
        EXPECT_EQ(glow_sounds, c.sounds) << "one member's";
        bench.step();
        EXPECT_EQ(ring->state, RUSALII_DONE);
        EXPECT_EQ(flag(SECOND_FLAG), 0);
        EXPECT_EQ(flag(RING_FLAG), c.value);
        for (TaskFn fn : {fx_flying_glow_create, fx_parent_aura_create})
            for (Task* e : ObjectBench::made_by(fn))
                task_kill(e);
        task_kill(ring);
        clear_flags();
    }
}

TEST_F(RusaliiTest, MembersThePoolNeverGaveAreNotLostAndAFlagPastTheTableReadsZero)
{
    // Room for the controller and three members.
    ObjectBench::fill_screen_slots(4);
    Task* ring = make(60, 30, 1, 2, 5000);
    ASSERT_NE(ring, nullptr);
    std::vector<Task*> m = members();
    ASSERT_EQ(count(rusalii_member_create), 3u);
    bench.step(10);
    EXPECT_EQ(ring->state, RUSALII_WATCHING);
    EXPECT_EQ(flag(SECOND_FLAG), 0);
    strike(m[1], 5);
    bench.frames_until_end(m[1], 100);
    bench.step();
    EXPECT_EQ(ring->state, RUSALII_DONE);
    EXPECT_EQ(flag(SECOND_FLAG), 1) << "flag 5000 reads 0: the actions ran";
    bench.step();
    EXPECT_EQ(m[0]->state, RUSALII_WATCHING) << "flag 5000 sends no member away";
}

TEST_F(RusaliiTest, EveryMemberShootsEvery301FramesAHarmlessShotThatFliesToThePlayerAndPastIt)
{
    Task* ring = make();
    ASSERT_NE(ring, nullptr);
    bench.player_move(500, 380);
    bench.step(300);
    EXPECT_EQ(count(rusalii_shot_create), 0u);
    bench.sounds.clear();
    const Task* m0 = members()[0];
    bench.step();
    ASSERT_EQ(count(rusalii_shot_create), 7u);
    ASSERT_EQ(bench.sounds.size(), 7u);
    EXPECT_EQ(bench.sounds[0].id, 72);
    EXPECT_EQ(bench.sounds[0].pitch, 350.0f);
    EXPECT_EQ(bench.sounds[0].priority, CREATURE_SOUND_PRIORITY);
    Task* shot = nullptr;
    for (Task* s : ObjectBench::made_by(rusalii_shot_create))
        if (std::abs(s->x - s->floats[RUSALII_FLOAT_SHOT_VX] - m0->x) < 1e-3f &&
            std::abs(s->y - s->floats[RUSALII_FLOAT_SHOT_VY] - m0->y) < 1e-3f)
            shot = s;
    ASSERT_NE(shot, nullptr) << "the shot starts where its member is, and takes its first step in that frame";
    EXPECT_EQ(shot->anim_seq, 16);
    const float dx = 520.0f - m0->x, dy = 404.0f - m0->y;
    const float d = std::sqrt(dx * dx + dy * dy);
    EXPECT_NEAR(shot->floats[RUSALII_FLOAT_SHOT_VX], 3.14f * dx / d, 1e-4);
    EXPECT_NEAR(shot->floats[RUSALII_FLOAT_SHOT_VY], 3.14f * dy / d, 1e-4);
    for (Task* s : ObjectBench::made_by(rusalii_shot_create))
        if (s != shot)
            task_kill(s);
    // Pinned: value 0 neither hurts the player nor is stopped by its shield.
    bench.player_boxes.push_back({HITBOX_SHIELD, -20, -20, 80, 90});
    std::vector<uint16_t> cells;
    const float vx = shot->floats[RUSALII_FLOAT_SHOT_VX], vy = shot->floats[RUSALII_FLOAT_SHOT_VY];
    const float start_x = shot->x, start_y = shot->y;
    boxes_of(shot);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    const HitBox& box = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    EXPECT_EQ(box.value, 0);
    EXPECT_EQ(box.attribute, 32);
    EXPECT_NEAR(box.x, shot->x - 10, 1e-3);
    EXPECT_NEAR(box.y, shot->y - 10, 1e-3);
    EXPECT_EQ(box.width, 20.0f);
    EXPECT_EQ(box.height, 20.0f);
    const int lived = bench.frames_until_end(shot, 400, [&](int) { cells.push_back(shot->anim_seq); });
    EXPECT_TRUE(bench.strikes.empty());
    // It ends in the update that takes its point past the view's edge.
    int expected = 0;
    float x = start_x, y = start_y;
    do {
        x += vx;
        y += vy;
        expected++;
    } while (x >= 0 && x <= 640 && y >= 0 && y <= 480);
    EXPECT_EQ(lived, expected);
    EXPECT_EQ(cells.size() + 1, size_t(lived));
    // Its first update was in the frame it was made: the cell steps on its 5th, 10th, ...
    const std::vector<uint16_t> phases = {16, 16, 16, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18,
                                          17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 16, 16};
    ASSERT_GE(cells.size(), phases.size());
    EXPECT_EQ(std::vector<uint16_t>(cells.begin(), cells.begin() + long(phases.size())), phases);
}

struct RusaliiDrawTest : RusaliiTest {
    RusaliiDrawTest() { with_device = true; }
};

TEST_F(RusaliiDrawTest, MembersAndShotsDrawAdditivelyCentredAndAStruckDownMemberAddsItsGhost)
{
    Task* ring = make();
    ASSERT_NE(ring, nullptr);
    bench.step();
    auto draws = sheet_draws();
    ASSERT_EQ(draws.size(), 7u);
    for (const BenchDraw* d : draws)
        EXPECT_EQ(d->blend, 4);
    Task* m = members()[0];
    bench.step();
    draws = sheet_draws();
    // Members draw in their creation order.
    EXPECT_NEAR(draws[0]->quad(0)[0].x, m->x - 20, 0.6);
    EXPECT_NEAR(draws[0]->quad(0)[0].y, m->y - 23, 0.6);
    strike(m, 5);
    bench.step(4);
    draws = sheet_draws();
    ASSERT_EQ(draws.size(), 8u);
    const GpuVertex* body = draws[0]->quad(0);
    const GpuVertex* ghost = draws[1]->quad(0);
    const float s = 1.0f + 0.04f * 4;
    EXPECT_EQ(body[0].colour >> 24, uint32_t(255 - 15 * 4));
    EXPECT_EQ(ghost[0].colour >> 24, uint32_t(255 - 10 * 4));
    EXPECT_NEAR(ghost[2].x - ghost[0].x, 40.0f * s, 0.6);
    EXPECT_NEAR(ghost[0].x, m->x - 20 * s, 0.6);
    EXPECT_NEAR(ghost[0].y, m->y - 23 * s, 0.6);
    Task* shot = bench.spawn(30, rusalii_shot_create, {.ints = {0}, .x = 200, .y = 100});
    bench.step();
    draws = sheet_draws();
    ASSERT_EQ(draws.back()->blend, 4);
    EXPECT_NEAR(draws.back()->quad(0)[0].x, shot->x - 10, 0.6);
    EXPECT_NEAR(draws.back()->quad(0)[0].y, shot->y - 10, 0.6);
}

}  // namespace
