// The aspic: its attack (coil, hop back with its dust, a crouch of one update as
// the counter runs on, the leap with its cry and dust, the recovery that walks
// on), the sight window of a walking aspic and the player it needs, the boxes by
// cell with the leap's shield-stopped box, the turn at a wall, the fall off the
// screen that ends it undefeated, and its defeat.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/aspic.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/dust.h"
#include "effects/sparks.h"
#include "world/hitbox.h"
#include "world/player_record.h"

namespace {

struct AspicTest : CreatureTest {
    size_t made = 0;
    // On the floor; p1 drop kind 3, p2 level 1, p3 life 3, p4 contact 4, p5 leap 6, p6 flag 9.
    Task* make(float x, int32_t facing, std::vector<PlacementFlagOp> actions = {}, float y = 400)
    {
        made++;
        return bench.place(
            {.type = 93, .params = {facing, 3, 1, 3, 4, 6, 9}, .actions = actions, .x = x, .y = y});
    }
    // The player's box far away (out of sight) unless placed.
    void player_at(float x, float y) { bench.player_move(x, y); }
};

TEST_F(AspicTest, ThePlayerAheadMakesItCoilHopBackCrouchOnceAndLeapWithACry)
{
    // Level 1: period 5, hop and leap 2.5 across, sight 37.5.
    player_at(40, 0);
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    player_at(270, 400);
    bench.sounds.clear();
    bench.step();
    ASSERT_EQ(t->state, ASPIC_COILING);
    EXPECT_EQ(t->anim_seq, 6);
    take_dust();
    const float coiled_x = t->x;
    int n = 0;
    while (t->state == ASPIC_COILING && n < 50) {
        bench.step();
        n++;
    }
    EXPECT_EQ(n, 6) << "the counter runs twice an update to above 10";
    ASSERT_EQ(t->state, ASPIC_HOPPING);
    EXPECT_EQ(take_dust(), std::vector<int>{3}) << "facing left";
    EXPECT_EQ(t->floats[ASPIC_FLOAT_FALL], -2.5f);
    std::vector<int32_t> states;
    while (t->state != ASPIC_WALKING && states.size() < 80) {
        bench.step();
        states.push_back(t->state);
        if (t->state == ASPIC_HOPPING)
            EXPECT_GT(t->x, coiled_x) << "backward";
    }
    // Hop, one update crouching, the leap, the recovery of 6 updates (player moved away).
    size_t i = 0;
    while (i < states.size() && states[i] == ASPIC_HOPPING)
        i++;
    ASSERT_LT(i + 1, states.size());
    EXPECT_EQ(states[i], ASPIC_CROUCHING);
    EXPECT_EQ(states[i + 1], ASPIC_LEAPING) << "the crouch lasts one update";
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, ASPIC_SOUND_LEAP);
    EXPECT_EQ(bench.sounds[0].pitch, 50.0f);
    EXPECT_EQ(bench.sounds[0].priority, 15);
    EXPECT_EQ(take_dust(), (std::vector<int>{1, 0})) << "the leap's and the landing's";
    EXPECT_EQ(states.back(), ASPIC_WALKING);
}

TEST_F(AspicTest, AWalkingAspicSeesThePlayerOnlyLevelAndAhead)
{
    const struct {
        const char* name;
        float ahead, dy;  // base_x less x (it faces right), y less base_y
        bool coils;
    } cases[] = {
        {"close ahead", 20, 0, true},
        {"19 higher", 20, 19, true},
        {"19 lower", 20, -19, true},
        {"20 higher", 20, 20, false},
        {"20 lower", 20, -20, false},
        {"at the sight's end", 37.5f + 0.8f, 0, false},
        {"just behind", -0.5f, 0, false},
        {"behind", -20, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_at(40, 0);
        Task* t = make(200, 1);
        ASSERT_NE(t, nullptr);
        // It walks 1.56 before it looks.
        player_at(201.56f + c.ahead, 400 - c.dy);
        bench.step();
        EXPECT_EQ(t->state == ASPIC_COILING, c.coils);
        task_kill(t);
    }
    player_at(220, 400);
    Task* t = make(200, 1);
    ASSERT_NE(t, nullptr);
    player_ref_valid = 0;
    bench.step(3);
    EXPECT_EQ(t->state, ASPIC_WALKING) << "no valid player: never";
}

TEST_F(AspicTest, ItsBoxesFollowItsCellAndTheLeapsIsOneTheShieldStops)
{
    const struct {
        uint16_t cell;
        int32_t facing;
        float x, y, w, h;
        int32_t category, value;
    } cases[] = {
        {2, 0, 0, 0, 40, 40, HITBOX_CREATURE_ATTACK, 4},
        {5, 0, 0, 10, 40, 30, HITBOX_CREATURE_ATTACK, 4},
        {7, 0, 10, 0, 20, 40, HITBOX_CREATURE_ATTACK, 4},
        {8, 0, 10, 10, 20, 30, HITBOX_CREATURE_ATTACK, 4},
        {9, 1, 0, 10, 50, 20, HITBOX_BLOCKABLE_SHOT, 6},
        {9, 0, -10, 10, 50, 20, HITBOX_BLOCKABLE_SHOT, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " facing " << c.facing);
        Task* t = make(300, c.facing);
        ASSERT_NE(t, nullptr);
        t->anim_seq = c.cell;
        t->floats[ASPIC_FLOAT_LEAP_SHIFT] = c.cell == 9 && !c.facing ? -10.0f : 0.0f;
        for (int k = 0; k < HITBOX_CATEGORY_COUNT; k++)
            hitbox_counts[k] = 0;
        t->post_update_fn(t);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
        ASSERT_EQ(hitbox_counts[c.category], 1);
        for (const HitBox* h : {&hitbox_arrays[HITBOX_CREATURE_BODY][0], &hitbox_arrays[c.category][0]}) {
            EXPECT_EQ(h->x, 300 + c.x);
            EXPECT_EQ(h->y, 400 + c.y);
            EXPECT_EQ(h->width, c.w);
            EXPECT_EQ(h->height, c.h);
            EXPECT_EQ(h->owner, t);
        }
        EXPECT_EQ(hitbox_arrays[c.category][0].value, c.value);
        EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_BODY][0].value, 0);
        task_kill(t);
    }
}

TEST_F(AspicTest, ItTurnsAtAWallInFourUpdates)
{
    fill(20, 30, 22, 44);
    Task* t = make(212, 0);
    ASSERT_NE(t, nullptr);
    int n = 0;
    while (t->state == ASPIC_WALKING && n < 30) {
        bench.step();
        n++;
    }
    ASSERT_EQ(t->state, ASPIC_TURNING);
    std::vector<uint16_t> cells;
    while (t->state == ASPIC_TURNING && cells.size() < 20) {
        bench.step();
        cells.push_back(t->anim_seq);
    }
    EXPECT_EQ(cells, (std::vector<uint16_t>{4, 5, 5, 0}));
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
}

TEST_F(AspicTest, FallingPastTheScreensBottomItEndsUndefeated)
{
    fill(30, 44, 40, 48, 0);  // a gap in the floor
    Task* t = make(330, 0, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    const TaskRef held(t);
    bench.step();
    EXPECT_EQ(t->state, ASPIC_FALLING);
    EXPECT_EQ(t->anim_seq, 7);
    bench.step(60);
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(flag(122), 0);
    EXPECT_EQ(bench.placement(made - 1)->spawnable, 1);
}

TEST_F(AspicTest, DefeatedItFadesOnItsDeadCellAndSpendsItsPlacement)
{
    Task* t = make(300, 0, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    weapon(t->x, t->y + 10, 40, 30, 5);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, ASPIC_DYING);
    ASSERT_EQ(count(fx_defeat_effect_create), 1u);
    for (int n = 0; n < 17; n++) {
        bench.step();
        EXPECT_EQ(t->anim_seq, 10);
    }
    EXPECT_EQ(flag(122), 1);
    EXPECT_EQ(frames_until_end(t), 1);
}

}  // namespace
