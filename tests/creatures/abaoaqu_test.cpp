// The abaoaqu: its fade-in to alpha 30 (255 with item 46, also when the item
// comes later), the wake on its facing side within 240 px with its flash and
// sound, the lurk, charge, pause, spinning recoil without boxes and the return to
// lurking, the screen clamp, and the blows: a block's does nothing, a weapon's
// flashes it and the killing one fades it out on its dead cell.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/abaoaqu.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/hitbox.h"
#include "world/player_record.h"

namespace {

struct AbaoaquTest : CreatureTest {
    size_t made = 0;
    // p1 drop kind 3, p2 level 0, p3 life 3, p4 contact 4, p5 flag 9.
    Task* make(float x, float y, int32_t facing, std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place({.type = 109, .params = {facing, 3, 0, 3, 4, 9}, .actions = actions, .x = x, .y = y});
    }
    void player_facing_right(bool right) { bench.player_stand_in()->orient = right ? CREATURE_MIRROR : 0; }
};

TEST_F(AbaoaquTest, ItFadesInToAlpha30AndToFullAlphaOnlyWithItem46)
{
    bench.player_move(40, 0);
    Task* t = make(500, 100, 1);  // facing right, the player behind it: it never wakes
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(creature_alpha(t), 0);
    std::vector<int> alphas;
    for (int n = 0; n < 4; n++) {
        bench.step();
        alphas.push_back(creature_alpha(t));
    }
    EXPECT_EQ(alphas, (std::vector<int>{15, 30, 30, 30}));
    EXPECT_EQ(t->state, ABAOAQU_WAITING);
    bench.counts[ABAOAQU_ITEM_SIGHT] = 1;
    bench.step(15);
    EXPECT_EQ(creature_alpha(t), 255) << "the item picked up later lets it climb";
}

TEST_F(AbaoaquTest, ItWakesOnlyWithThePlayerOnItsFacingSideWithin240)
{
    const struct {
        const char* name;
        int32_t facing;
        float dx, dy;  // the player's base less the creature's corner
        bool wakes;
    } cases[] = {
        {"ahead to the right", 1, 200, 0, true},
        {"ahead to the left", 0, -200, 0, true},
        {"diagonally within", 1, 150, 180, true},
        {"at 240", 1, 240, 0, false},
        {"behind, close", 1, -30, 0, false},
        {"straight above", 0, 0, -50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.sounds.clear();
        bench.player_move(300 + c.dx, 200 + c.dy);
        Task* t = make(300, 200, c.facing);
        ASSERT_NE(t, nullptr);
        bench.step();
        EXPECT_EQ(t->state == ABAOAQU_LURKING, c.wakes);
        if (c.wakes) {
            ASSERT_EQ(bench.sounds.size(), 1u);
            EXPECT_EQ(bench.sounds[0].id, ABAOAQU_SOUND_WAKE);
            EXPECT_EQ(bench.sounds[0].pitch, -125.0f);
            EXPECT_FLOAT_EQ(bench.sounds[0].volume, 120.0f / 127.0f);
            EXPECT_EQ(t->work[ABAOAQU_WORK_FLASH], 0);
            EXPECT_EQ(t->floats[ABAOAQU_FLOAT_FLASH_X], 300.0f);
            EXPECT_EQ(t->floats[ABAOAQU_FLOAT_FLASH_Y], 224.0f);
        } else {
            EXPECT_TRUE(bench.sounds.empty());
        }
        task_kill(t);
    }
    bench.player_move(400, 200);
    Task* t = make(300, 200, 1);
    ASSERT_NE(t, nullptr);
    player_ref_valid = 0;
    bench.step(3);
    EXPECT_EQ(t->state, ABAOAQU_WAITING) << "no valid player: never";
}

TEST_F(AbaoaquTest, ItLurksChargesPausesAndRecoilsSpinningWithoutBoxes)
{
    bench.player_move(200, 220);
    player_facing_right(true);  // facing away from the creature's facing (left): lurk
    Task* t = make(400, 150, 0);
    ASSERT_NE(t, nullptr);
    bench.step();
    ASSERT_EQ(t->state, ABAOAQU_LURKING);
    // Toward (200 + 40.2, 260) at speeds 0.25, 0.5, 0.75, 0.8, 0.8 ...
    for (float v : {0.25f, 0.5f, 0.75f, 0.8f, 0.8f}) {
        const float x = t->x, y = t->y;
        bench.step();
        EXPECT_NEAR(std::hypot(t->x - x, t->y - y), v, 1e-4);
        EXPECT_LT(t->x, x);
        EXPECT_GT(t->y, y);
    }
    player_facing_right(false);
    bench.step();
    ASSERT_EQ(t->state, ABAOAQU_CHARGING);
    EXPECT_EQ(t->anim_seq, 12);
    EXPECT_EQ(t->work[ABAOAQU_WORK_FLASH], 0);
    ASSERT_GT(until_state(t, ABAOAQU_PAUSING), 0);
    const float dx = 220.0f - (t->x + 20.0f), dy = 244.0f - (t->y + 20.0f);
    EXPECT_LT(dx * dx + dy * dy, 200.0f + 3.0f * 3.0f * 2.0f) << "it pauses on the player";
    EXPECT_EQ(t->anim_seq, 19);
    EXPECT_EQ(until_state(t, ABAOAQU_RECOILING), 9) << "a pause of period + 1";
    EXPECT_EQ(t->anim_seq, 20);
    EXPECT_EQ(t->work[ABAOAQU_WORK_SPIN], 315);
    EXPECT_FLOAT_EQ(t->floats[ABAOAQU_FLOAT_SPEED], 1.34f);
    hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
    t->post_update_fn(t);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY] + hitbox_counts[HITBOX_CREATURE_ATTACK], 0) << "no boxes";
    int spin = 0;
    while (t->anim_seq == 20 && spin < 40) {
        bench.step();
        spin++;
        if (t->anim_seq == 20)
            EXPECT_EQ(t->work[ABAOAQU_WORK_SPIN], (315 + 15 * spin) % 360 == 0 ? 360 : (315 + 15 * spin) % 360);
    }
    EXPECT_EQ(spin, 21);
    EXPECT_EQ(t->anim_seq, 14);
    EXPECT_EQ(t->work[ABAOAQU_WORK_SPIN], 0);
    // 30 moves (a float remainder of the braking may add one) and the update that
    // finds it stopped.
    EXPECT_NEAR(spin + until_state(t, ABAOAQU_LURKING), 31, 1);
    EXPECT_EQ(t->anim_seq, 0);
}

TEST_F(AbaoaquTest, ItsCornerStaysOnTheScreen)
{
    bench.player_move(20, 430);
    player_facing_right(false);
    Task* t = make(100, 380, 1);  // facing right: charges at a player facing right
    ASSERT_NE(t, nullptr);
    player_facing_right(true);
    for (int n = 0; n < 200; n++) {
        bench.step();
        ASSERT_GE(t->x, 0.0f);
        ASSERT_LE(t->x, 600.0f);
        ASSERT_GE(t->y, 0.0f);
        ASSERT_LE(t->y, 440.0f);
    }
}

TEST_F(AbaoaquTest, ABlocksBlowDoesNothingAndTheKillingBlowFadesItOut)
{
    bench.player_move(40, 0);
    Task* t = make(300, 200, 1, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    bench.step(2);
    weapon(305, 205, 30, 30, 5, BENCH_ATTR_BLOCK);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 3);
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(count(fx_hit_spark_create), 0u) << "not even a spark";
    weapon(305, 205, 30, 30, 5);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, ABAOAQU_DYING);
    EXPECT_EQ(frames_until_end(t), 3) << "from alpha 30: two fading updates, and the third ends it";
    EXPECT_EQ(flag(122), 1);
}

}  // namespace

namespace {

struct AbaoaquDrawTest : AbaoaquTest {
    AbaoaquDrawTest() { with_device = true; }
};

TEST_F(AbaoaquDrawTest, ItDrawsItsWingThenItsBodyFromTheTileSheetAtItsAlpha)
{
    bench.scroll_to(0, 0);
    bench.player_move(40, 0);
    Task* t = make(300, 200, 0);  // facing left
    ASSERT_NE(t, nullptr);
    bench.step(3);
    t->anim_seq = 2;
    t->work[ABAOAQU_WORK_WING] = 2;
    bench.step();  // the wing cell changes only every 7 updates: still 2 when drawn
    ASSERT_EQ(t->anim_seq, 2);
    const BenchDraw* drawn = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "map00_1.png")
            drawn = &d;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->blend, 2);
    ASSERT_EQ(drawn->quad_count(), 2u);
    const GpuVertex* wing = drawn->quad(0);
    const GpuVertex* body = drawn->quad(1);
    // Wing cell 2: 24 high, lifted 4, the body's bob 3 for cell 2; 20 across facing left.
    EXPECT_NEAR(wing[0].x, 320.0f, 0.5);
    EXPECT_NEAR(wing[0].y, 199.0f, 0.5);
    EXPECT_NEAR(wing[2].y - wing[0].y, 24.0f, 0.5);
    EXPECT_NEAR(body[0].x, 300.0f, 0.5);
    EXPECT_NEAR(body[0].y, 200.0f, 0.5);
    EXPECT_NEAR(body[2].x - body[0].x, 40.0f, 0.5);
    EXPECT_EQ(body[0].colour >> 24, 30u) << "the dim alpha";
    EXPECT_NEAR(body[0].u * 256.0f, 80.4f, 0.05) << "body cell 2 at texel 80";
}

}  // namespace
