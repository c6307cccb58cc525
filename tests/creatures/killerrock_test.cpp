// The killerrock: the aim on its first update, the turn every third update and
// the speed's climb, the view's bounds, the touch and its delay, the fuse from the
// current red (and a fuse length below 1), the kill by damage with its drop and
// actions against the other two blasts without them, and blows of a block.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/killerrock.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "world/hitbox.h"

namespace {

constexpr float PI_F = 3.14159265358979f;
constexpr int32_t LIFE = 3;

struct Params {
    int32_t speed = 0, trigger = 0, fuse = 10, delay = 5, damage = 7;
};

struct KillerrockTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(KILLERROCK_SET, 6, 40, 40, 6, 0, 0);
        bench.player_move(500, 392);  // aim point (520, 416)
    }
    // p0 drop kind 12 (an orb of the flag p6, never rolled away), p5 life 3, p6 contact 4.
    Task* make(float x, float y, Params p = {}, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 59,
                            .params = {DROP_ORB, p.speed, p.trigger, p.fuse, p.delay, LIFE, 4, p.damage},
                            .actions = actions,
                            .x = x,
                            .y = y});
    }
    static Task* blast() { return ObjectBench::count_made_by(fx_blast_create) ? only(fx_blast_create) : nullptr; }
    static float degrees(const Task* t) { return t->floats[KILLERROCK_FLOAT_HEADING] * 180.0f / PI_F; }
};

// The first update aims at the player's aim point and does not move; then the
// speed climbs by 0.045 to 0.48 (s + 1) and the heading turns 2.25 degrees the
// short way every third update.
TEST_F(KillerrockTest, AimsOnceThenTurnsSlowlyAndSpeedsUp)
{
    Task* t = make(100, 396, {.speed = 1});  // centre (120, 416): the player straight right
    bench.step();
    EXPECT_EQ(t->x, 100.0f);
    EXPECT_NEAR(degrees(t), 0.0f, 1e-3f);
    bench.player_move(500, 100);  // now up and to the right
    std::vector<float> headings;
    for (int n = 0; n < 6; n++) {
        bench.step();
        headings.push_back(degrees(t));
    }
    EXPECT_NEAR(headings[0], 0.0f, 1e-3f);
    EXPECT_NEAR(headings[1], 0.0f, 1e-3f);
    EXPECT_NEAR(headings[2], 357.75f, 1e-3f);
    EXPECT_NEAR(headings[5], 355.5f, 1e-3f);
    EXPECT_NEAR(t->floats[KILLERROCK_FLOAT_SPEED], 6 * 0.045f, 1e-4f);
    for (int n = 0; n < 40; n++)
        bench.step();
    EXPECT_GE(t->floats[KILLERROCK_FLOAT_SPEED], 0.96f);
    EXPECT_LT(t->floats[KILLERROCK_FLOAT_SPEED], 0.96f + 0.045f);
}

// The rock stays inside the view: 0..600 across, 0..440 down.
TEST_F(KillerrockTest, HeldInsideTheView)
{
    bench.player_move(-400, -400);
    Task* t = make(2, 2, {.speed = 8});
    for (int n = 0; n < 30; n++)
        bench.step();
    EXPECT_EQ(t->x, 0.0f);
    EXPECT_EQ(t->y, 0.0f);
    bench.player_move(1400, 1400);
    Task* u = make(598, 438, {.speed = 8});
    for (int n = 0; n < 30; n++)
        bench.step();
    EXPECT_EQ(u->x, 600.0f);
    EXPECT_EQ(u->y, 440.0f);
}

// The three ways to the blast. Touching the player: red 255 and the blast
// p4 + 1 updates later; the fuse: from the red of the moment by 255 / p3 a
// frame with sound 165; damage: on the next update. Only the kill drops its item
// and spends the placement with its actions.
TEST_F(KillerrockTest, ThreeWaysToExplodeOnlyTheKillPaysOut)
{
    const std::vector<PlacementFlagOp> actions = {{2450, FLAG_OP_SET, 1}};
    struct Case {
        const char* name;
        float x, y;
        Params p;
        bool kill;
        int updates;  // from the aim to the blast
    };
    const Case cases[] = {
        {"touch, no delay", 480, 376, {.delay = 0}, false, 2},
        {"touch, delay 5", 480, 376, {.delay = 5}, false, 7},
        // The fuse lights in the first flight update; 25.5 a frame passes 255 in the 11th after.
        {"fuse of 10", 200, 376, {.trigger = 400, .fuse = 10}, false, 13},
        {"fuse below 1", 200, 376, {.trigger = 400, .fuse = 0}, false, 4},
        {"killed", 200, 376, {}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flag_op(0, FLAG_OP_ZERO, 2450);
        bench.sounds.clear();
        Task* t = make(c.x, c.y, c.p, actions);
        bench.step();  // the aim
        if (c.kill)
            weapon(t->x + 5, t->y + 5, 30, 30, 5);
        float x = 0, y = 0;
        int n = 0;
        while (!blast() && n < 40) {
            x = t->x;
            y = t->y;
            bench.step();
            n++;
        }
        weapons_away();
        EXPECT_EQ(n, c.updates);
        Task* b = blast();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->ints[0], 7);
        EXPECT_EQ(b->ints[1], 100);
        EXPECT_EQ(b->ints[2], 2);
        EXPECT_NEAR(b->x, x + 20.0f, 1.0f);
        EXPECT_NEAR(b->y, y + 20.0f, 1.0f);
        EXPECT_EQ(flag(2450), c.kill ? 1 : 0);
        EXPECT_EQ(count(drop_pickup_create) > 0, c.kill);
        EXPECT_EQ(sound_count(165), c.p.trigger > 0 ? 1u : 0u);
        task_kill(b);
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
    }
}

// The fuse starts from the red of the moment: a rock just struck burns faster.
TEST_F(KillerrockTest, FuseStartsFromTheCurrentRed)
{
    Task* t = make(300, 376, {.trigger = 200, .fuse = 17});  // 201 px away  // 15 a frame
    bench.step();
    weapon(t->x + 5, t->y + 5, 30, 30, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(t->state, KILLERROCK_FLYING);
    int n = 0;
    while (t->state == KILLERROCK_FLYING && n++ < 200)
        bench.step();
    ASSERT_EQ(t->state, KILLERROCK_FUSE);
    const int red = colour(t)[0];
    EXPECT_LT(red, 255);
    bench.step();
    EXPECT_EQ(colour(t)[0], red + 15);
}

// Blows of a pushed or falling block do not count.
TEST_F(KillerrockTest, IgnoresBlocks)
{
    Task* t = make(200, 376);
    bench.step();
    weapon(t->x + 5, t->y + 5, 30, 30, 5, BENCH_ATTR_BLOCK);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(colour(t)[0], 0);
}

}  // namespace
