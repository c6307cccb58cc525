// Ghosts: the spawner's interval, its limit on the living, its pause and the
// full pool; the roaming ghost's spot on the side away from the player, its
// coarse steering with the facing-right band kept, the screen edges it keeps to
// and vanishes near, its fade and the alpha gate on its boxes, the blows it
// ignores, survives and dies of (the spawner's actions once, the drop, the glow
// fade, the count lowered as it ends); the other look of fields 19..21; the
// wandering ghost's flight to its point, its sound and its count toward a parent.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/ghost.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/world.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TURN = 0.471239f;
constexpr uint16_t KILLS_FLAG = 2301, SWITCH_FLAG = 2310;
constexpr int32_t LIFE = 3, DAMAGE = 6, LEVEL = 2;
// The drop kind of an orb, whose value is the drop flag: the speed level's slot
// is the drop kind, read only at the death.
constexpr int32_t ORB = 12;

struct GhostTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(GHOST_SET, 4, 40, 40, 4, 0, 0);
        game_flags[SWITCH_FLAG] = 1;
    }
    // p2..p6 handed on: speed level 2 (the drop kind), life 3, contact 6 (the drop flag).
    Task* spawner(int32_t interval, int32_t most)
    {
        return bench.place({.type = 31,
                            .params = {interval, most, 0, LEVEL, LIFE, DAMAGE, 0},
                            .conds = {{SWITCH_FLAG, FLAG_OP_EQ, 1}},
                            .actions = {{KILLS_FLAG, FLAG_OP_ADD, 1}},
                            .x = 0,
                            .y = 0});
    }
    static int32_t live(const Task* s) { return s->work[GHOST_SPAWNER_WORK_LIVE]; }
    static std::vector<Task*> roamers() { return ObjectBench::made_by(ghost_roamer_create); }
    Task* roamer(Task* from)
    {
        return bench.spawn(16, ghost_roamer_create, {.ints = {0, LEVEL, LIFE, DAMAGE, 0}, .ptrs = {from}});
    }
    // A roamer in view at (x, y), opaque and standing still, with a long lifetime.
    Task* still_roamer(Task* from, float x, float y)
    {
        Task* g = roamer(from);
        if (!g)
            return nullptr;
        g->state = GHOST_FLYING;
        g->x = x;
        g->y = y;
        g->floats[GHOST_FLOAT_SPEED] = 0.0f;
        g->floats[GHOST_FLOAT_VX] = g->floats[GHOST_FLOAT_VY] = 0.0f;
        g->work[GHOST_WORK_SPAN] = 100000;
        if (g->work[GHOST_WORK_OTHER_LOOK] == 0)
            for (auto& c : g->sprite.corner_colours)
                c[3] = 255;
        return g;
    }
    void strike(const Task* g, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        weapon(g->x + 5, g->y + 5 + g->floats[GHOST_FLOAT_BOB], 30, 30, damage, attribute);
        bench.step();
        weapons_away();
    }
};

TEST_F(GhostTest, TheSpawnerSendsEveryP0Plus2FramesWhileFewerThanP1Live)
{
    Task* s = spawner(3, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->draw_fn, nullptr);
    bench.step(4);
    EXPECT_EQ(roamers().size(), 0u);
    bench.step();
    ASSERT_EQ(roamers().size(), 1u) << "one every p0 + 2 frames";
    EXPECT_EQ(live(s), 1);
    EXPECT_EQ(roamers()[0]->view, s->view);
    bench.step(4);
    EXPECT_EQ(roamers().size(), 1u);
    bench.step();
    EXPECT_EQ(roamers().size(), 2u);
    bench.step(30);
    EXPECT_EQ(roamers().size(), 2u) << "no more than p1 alive";
    task_kill_with_destroy(roamers()[0]);
    EXPECT_EQ(live(s), 1) << "its end lowers the count";
    bench.step();
    EXPECT_EQ(roamers().size(), 2u) << "at capacity the next comes on the first frame with room";
}

TEST_F(GhostTest, MostAliveZeroSendsNoneAndAFullPoolCountsNothing)
{
    Task* none = spawner(0, 0);
    bench.step(20);
    EXPECT_EQ(roamers().size(), 0u);
    EXPECT_EQ(live(none), 0);
    Task* s = spawner(0, 3);
    ASSERT_NE(s, nullptr);
    ObjectBench::fill_screen_slots(0);
    bench.step(20);
    EXPECT_EQ(roamers().size(), 0u);
    EXPECT_EQ(live(s), 0) << "only ghosts really made are counted";
}

TEST_F(GhostTest, FailingConditionsPauseTheSpawnerAndItsGhostsStay)
{
    Task* s = spawner(0, 5);
    ASSERT_NE(s, nullptr);
    bench.step(2);
    ASSERT_EQ(roamers().size(), 1u);
    game_flags[SWITCH_FLAG] = 0;
    bench.step();
    EXPECT_EQ(s->state, GHOST_SPAWNER_PAUSED);
    bench.step(20);
    EXPECT_EQ(roamers().size(), 1u) << "none sent, none taken away";
    game_flags[SWITCH_FLAG] = 1;
    bench.step();
    EXPECT_EQ(s->state, GHOST_SPAWNER_ACTIVE);
    EXPECT_EQ(s->work[GHOST_SPAWNER_WORK_COUNT], 0);
    bench.step();
    EXPECT_EQ(roamers().size(), 1u);
    bench.step();
    EXPECT_EQ(roamers().size(), 2u);
}

TEST_F(GhostTest, ItComesInOnTheSideAwayFromThePlayerHeadingForIt)
{
    const float right[10] = {80, 100, 80, 160, 280, 120, 160, 120, 100, 280};
    const float left[10] = {80, 280, 100, 120, 80, 160, 120, 100, 280, 160};
    const float down[10] = {80, 60, 80, 200, 60, 100, 200, 140, 100, 140};
    const float up[10] = {60, 100, 60, 140, 80, 140, 200, 80, 100, 200};
    const struct {
        const char* name;
        float px, py;
        uint32_t seed;
    } cases[] = {
        {"player left and high: right and down", 100, 100, 7},
        {"player left and high, another draw", 100, 100, 4242},
        {"player right and low: left and up", 500, 300, 7},
        {"player on the split lines: left and up", 300, 216, 99},
        {"player left and low", 40, 400, 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(c.px, c.py);
        Task* g = roamer(nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(creature_alpha(g), 0);
        bench.seed(c.seed);
        const int d1 = rng_below(10), d2 = rng_below(10), d3 = rng_below(10);
        bench.seed(c.seed);
        g->update_fn(g);
        const float x = 300.0f + (c.px < 300 ? right[d1] : -left[d1]);
        const float y = 220.0f + (c.py < 216 ? down[d2] : -up[d2]);
        EXPECT_FLOAT_EQ(g->x, x);
        EXPECT_FLOAT_EQ(g->y, y);
        EXPECT_EQ(g->state, GHOST_FLYING);
        EXPECT_EQ(g->work[GHOST_WORK_SPAN], 80 * (d3 + 1));
        float h = std::atan2(c.py - y, c.px - x);
        if (h < 0)
            h += 2 * PI;
        EXPECT_NEAR(g->floats[GHOST_FLOAT_HEADING], h, 1e-5f);
        EXPECT_NEAR(g->floats[GHOST_FLOAT_VX], 0.75f * std::cos(h), 1e-5f) << "(L + 1) x 0.25";
        EXPECT_EQ(g->orient, c.px >= x ? CREATURE_MIRROR : 0);
        task_kill(g);
    }
}

TEST_F(GhostTest, TheSteeringTurnsBy27DegreesAndKeepsAFacingRightHeadingInItsBackHalf)
{
    const struct {
        const char* name;
        uint16_t orient;
        float heading, dx, dy;  // the player from the ghost
        float turned;
    } cases[] = {
        {"left: toward a player above", 0, PI, 0, -100, PI + TURN},
        {"left: toward a player below", 0, PI, 0, 100, PI - TURN},
        {"left: already on it", 0, PI, -100, 0, PI},
        {"right, low heading: toward a player below", CREATURE_MIRROR, 0.2f, 0, 100, 0.2f + TURN},
        {"right, low heading: a player up right wraps under 0", CREATURE_MIRROR, 0.2f, 100, -100,
         0.2f - TURN + 2 * PI},
        {"right, high heading: a player right and low", CREATURE_MIRROR, 5.0f, 100, 30, 5.0f + TURN},
        {"right, high heading: a player straight up", CREATURE_MIRROR, 5.0f, 0, -100, 5.0f - TURN},
        {"right, heading backward: kept", CREATURE_MIRROR, PI, 100, 0, PI},
        {"right, heading straight down: kept", CREATURE_MIRROR, PI / 2 + 0.01f, 100, 0, PI / 2 + 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* g = still_roamer(nullptr, 300, 200);
        ASSERT_NE(g, nullptr);
        g->floats[GHOST_FLOAT_SPEED] = 0.25f;
        g->floats[GHOST_FLOAT_HEADING] = c.heading;
        g->orient = c.orient;
        bench.player_move(300 + c.dx, 200 + c.dy);
        ghost_roamer_steer(g);
        EXPECT_NEAR(g->floats[GHOST_FLOAT_HEADING], c.turned, 1e-4f);
        EXPECT_NEAR(g->floats[GHOST_FLOAT_VX], 0.25f * std::cos(c.turned), 1e-5f);
        EXPECT_NEAR(g->floats[GHOST_FLOAT_VY], 0.25f * std::sin(c.turned), 1e-5f);
        EXPECT_EQ(g->orient, c.orient) << "the steering never turns the picture";
        task_kill(g);
    }
}

TEST_F(GhostTest, MovingItKeepsToTheScreenAndReportsTheEdgeItHeadsFor)
{
    const struct {
        const char* name;
        float sx, sy, vx, vy;
        bool near;
        float to_x, to_y;
    } cases[] = {
        {"left, short of 80", 81, 200, -1, 0, false, 80, 200},
        {"left, under 80", 80.5f, 200, -1, 0, true, 79.5f, 200},
        {"left, held at 0", 0.5f, 200, -1, 0, true, 0, 200},
        {"right, over 520", 520, 200, 1, 0, true, 521, 200},
        {"right, held at 600", 600, 200, 1, 0, true, 600, 200},
        {"up, under 100", 300, 100.5f, 0, -1, true, 300, 99.5f},
        {"up, held at 20", 300, 20.5f, 0, -1, true, 300, 20},
        {"down, over 340", 300, 340, 0, 1, true, 300, 341},
        {"down, held at 420", 300, 420, 0, 1, true, 300, 420},
        {"right and down in the middle", 300, 200, 1, 1, false, 301, 201},
        {"left, but the right edge is not near", 530, 200, -1, 0, false, 529, 200},
    };
    bench.scroll_to(640, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* g = still_roamer(nullptr, 640 + c.sx, c.sy);
        ASSERT_NE(g, nullptr);
        g->floats[GHOST_FLOAT_VX] = c.vx;
        g->floats[GHOST_FLOAT_VY] = c.vy;
        EXPECT_EQ(ghost_move_in_screen(g), c.near);
        EXPECT_FLOAT_EQ(g->x - 640, c.to_x);
        EXPECT_FLOAT_EQ(g->y, c.to_y);
        task_kill(g);
    }
}

TEST_F(GhostTest, ItFadesInHasBoxesOnlyAbove155AndVanishesNearItsEdgeToComeBackLater)
{
    Task* g = roamer(nullptr);
    ASSERT_NE(g, nullptr);
    bench.player_move(100, 100);
    bench.step();
    ASSERT_EQ(g->state, GHOST_FLYING);
    EXPECT_EQ(sound_count(43), 1);
    for (int n = 1; n <= 32; n++) {
        EXPECT_EQ(post_boxes(g, HITBOX_CREATURE_BODY).empty(), creature_alpha(g) <= 155) << n;
        bench.step();
    }
    EXPECT_EQ(creature_alpha(g), 160);
    const auto body = post_boxes(g, HITBOX_CREATURE_BODY);
    const auto contact = post_boxes(g, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, DAMAGE);
    EXPECT_FLOAT_EQ(body[0].y, g->y + 5 + g->floats[GHOST_FLOAT_BOB]) << "the box bobs";

    // Heading left, it starts to vanish under screen x 80.
    g->x = 81;
    g->y = 200;
    g->floats[GHOST_FLOAT_VX] = -0.75f;
    g->floats[GHOST_FLOAT_VY] = 0.0f;
    g->work[GHOST_WORK_TIME] = 1;
    bench.sounds.clear();
    bench.step(2);
    EXPECT_EQ(g->state, GHOST_VANISHING);
    EXPECT_EQ(sound_count(43), 1);
    const int hidden_after = until_state(g, GHOST_HIDDEN, 100);
    EXPECT_GT(hidden_after, 0);
    EXPECT_EQ(creature_alpha(g), 0);
    const int32_t wait = g->work[GHOST_WORK_SPAN];
    EXPECT_EQ(wait % 40, 0);
    EXPECT_GE(wait, 40);
    EXPECT_LE(wait, 400);
    EXPECT_EQ(until_state(g, GHOST_FLYING, 500), wait + 2) << "back after its wait, at a new spot";
}

TEST_F(GhostTest, BlowsABlockIsIgnoredASurvivedOneFlashesRedAndAKillPaysOutOnce)
{
    Task* s = spawner(1000, 5);
    ASSERT_NE(s, nullptr);
    Task* g = still_roamer(s, 300, 200);
    ASSERT_NE(g, nullptr);
    g->ints[1] = ORB;
    s->work[GHOST_SPAWNER_WORK_LIVE] = 1;
    bench.step();

    strike(g, 2, BENCH_ATTR_BLOCK);
    EXPECT_EQ(g->life, LIFE) << "a block's blow does nothing";
    EXPECT_EQ(colour(g)[0], 0);

    strike(g, 1);
    EXPECT_EQ(g->life, LIFE - 1);
    EXPECT_EQ(colour(g)[0], 255);
    bench.step();
    EXPECT_EQ(colour(g)[0], 240);

    bench.sounds.clear();
    strike(g, 5);
    ASSERT_EQ(g->state, GHOST_DYING);
    EXPECT_EQ(g->post_update_fn, nullptr);
    EXPECT_LT(colour(g)[0], 255) << "no red on the killing blow";
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
    const TaskRef held(g);
    bench.step();
    EXPECT_EQ(sound_count(32), 1);
    EXPECT_EQ(flag(KILLS_FLAG), 1) << "the spawner's actions, at once";
    ASSERT_EQ(count(drop_pickup_create), 1u);
    EXPECT_EQ(g->anim_seq, GHOST_CELL_DEAD);
    EXPECT_EQ(live(s), 1) << "counted down only as it ends";
    const int left = frames_until_end(g, 100);
    EXPECT_EQ(left + 1, 26) << "26 frames of fading under the glow";
    EXPECT_EQ(flag(KILLS_FLAG), 1) << "once";
    EXPECT_EQ(live(s), 0);
    EXPECT_EQ(sound_count(32), 1);
}

TEST_F(GhostTest, AGhostWhoseSpawnerIsGoneLeavesNoActions)
{
    Task* s = spawner(1000, 5);
    ASSERT_NE(s, nullptr);
    Task* g = still_roamer(s, 300, 200);
    ASSERT_NE(g, nullptr);
    g->ints[1] = ORB;
    task_kill(s);
    bench.step();
    strike(g, LIFE);
    ASSERT_EQ(g->state, GHOST_DYING);
    EXPECT_GT(frames_until_end(g, 100), 0);
    EXPECT_EQ(flag(KILLS_FLAG), 0);
    EXPECT_EQ(count(drop_pickup_create), 1u) << "its own drop still falls";
}

TEST_F(GhostTest, InField19ItMaterialisesWithBoxesOnlyWhileShownAndDiesThroughTheDefeatEffect)
{
    const uint8_t before = cur_field;
    cur_field = 19;
    Task* s = spawner(1000, 5);
    Task* g = roamer(s);
    cur_field = before;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->work[GHOST_WORK_OTHER_LOOK], 1);
    EXPECT_EQ(g->draw_fn, ghost_roamer_alt_draw);
    EXPECT_FLOAT_EQ(g->floats[GHOST_FLOAT_SHIFT_U], 360.0f);
    EXPECT_FLOAT_EQ(g->floats[GHOST_FLOAT_SHIFT_V], 240.0f);
    EXPECT_EQ(creature_alpha(g), 255);
    EXPECT_TRUE(post_boxes(g, HITBOX_CREATURE_BODY).empty()) << "hidden before it comes";

    bench.player_move(100, 100);
    bench.step();
    ASSERT_EQ(g->state, GHOST_FLYING);
    EXPECT_EQ(g->anim_seq, 2);
    EXPECT_EQ(g->work[GHOST_WORK_SHOWN], 1);
    EXPECT_EQ(post_boxes(g, HITBOX_CREATURE_BODY).size(), 1u);
    std::vector<uint16_t> cells;
    for (int n = 0; n < 21; n++) {
        bench.step();
        cells.push_back(g->anim_seq);
    }
    EXPECT_EQ(cells[8], 2);
    EXPECT_EQ(cells[9], 1) << "the middle picture at step 10";
    EXPECT_EQ(cells[19], 1);
    EXPECT_EQ(cells[20], 0) << "shown after step 20";
    EXPECT_EQ(g->work[GHOST_WORK_SHOWN], 2);

    g->floats[GHOST_FLOAT_SPEED] = 0.0f;
    g->floats[GHOST_FLOAT_VX] = g->floats[GHOST_FLOAT_VY] = 0.0f;
    strike(g, 1);
    EXPECT_EQ(colour(g)[0], 255);
    bench.step(5);
    EXPECT_EQ(colour(g)[0], 255) << "the red held while shown";

    const TaskRef held(g);
    strike(g, LIFE);
    EXPECT_EQ(g->state, GHOST_ENDING);
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    bench.step();
    EXPECT_FALSE(held.alive()) << "released and ended the next frame";
    EXPECT_EQ(flag(KILLS_FLAG), 0) << "this look runs no spawner actions";
}

TEST_F(GhostTest, AWanderingGhostFliesToItsPointFadingToHalfAndEndsWithLifeZero)
{
    const struct {
        const char* name;
        float x, y;  // start (room = screen here)
        bool counted;
    } cases[] = {
        {"on the screen: sound 137", 100, 100, false},
        {"off the screen: silent, counted", -200, 100, true},
        {"below the screen: silent, counted", 300, 700, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* parent = bench.spawn(16, ghost_spawner_create, {.ints = {0, 0}});  // p1 0: it sends none
        ASSERT_NE(parent, nullptr);
        parent->work[GHOST_PARENT_WORK_ARRIVING] = 5;
        bench.sounds.clear();
        Task* w = bench.spawn(16, ghost_create, {.ints = {400, 240}, .ptrs = {parent}, .x = c.x, .y = c.y});
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->work[GHOST_WORK_COUNTED], c.counted ? 1 : 0);
        EXPECT_EQ(sound_count(137), c.counted ? 0 : 1);
        if (!c.counted)
            EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 250.0f);
        EXPECT_EQ(w->orient, CREATURE_MIRROR) << "it sets off to the right";
        EXPECT_EQ(w->life, 1);
        int most = 0;
        const int frames = bench.frames_until_end(w, 400, [&](int) { most = std::max(most, int(creature_alpha(w))); });
        EXPECT_GT(frames, 0);
        EXPECT_EQ(most, 125);
        EXPECT_EQ(parent->work[GHOST_PARENT_WORK_ARRIVING], c.counted ? 4 : 5);
        task_kill(parent);
    }
}

TEST_F(GhostTest, AWanderingGhostAimingPastItsAreaStaysAtTheEdge)
{
    Task* w = bench.spawn(16, ghost_create, {.ints = {900, 240}, .x = 300, .y = 240});
    ASSERT_NE(w, nullptr);
    bench.step(200);
    EXPECT_FLOAT_EQ(w->x, 600.0f);
    EXPECT_EQ(w->state, GHOST_APPROACHING);
    EXPECT_EQ(creature_alpha(w), 125);
}

struct GhostDrawTest : GhostTest {
    GhostDrawTest() { with_device = true; }
};

TEST_F(GhostDrawTest, ItDrawsAdditiveWithTheBobAndDyingTheGlowPictureUnderAGrowingCopy)
{
    Task* g = still_roamer(nullptr, 300, 200);
    ASSERT_NE(g, nullptr);
    bench.step();
    auto draws = sheet_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->blend, 4);
    EXPECT_NEAR(draws[0]->quad(0)[0].y, 200.0f + g->floats[GHOST_FLOAT_BOB], 0.5f) << "whole pixels";

    strike(g, LIFE);
    ASSERT_EQ(g->state, GHOST_DYING);
    bench.step(5);
    draws = sheet_draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0]->quad_count(), 2u);
    EXPECT_EQ(draws[0]->blend, 4);
    const GpuVertex* body = draws[0]->quad(0);
    const GpuVertex* copy = draws[0]->quad(1);
    EXPECT_NEAR(body[1].x - body[0].x, 40.0f, 0.01f);
    const float size = 40.0f * g->floats[GHOST_FLOAT_COPY_SCALE];
    EXPECT_GT(size, 40.0f);
    EXPECT_NEAR(copy[1].x - copy[0].x, size, 0.01f);
    EXPECT_NEAR(copy[0].x, body[0].x + 20.0f - size / 2.0f, 0.01f) << "centred on the body";
}

}  // namespace
