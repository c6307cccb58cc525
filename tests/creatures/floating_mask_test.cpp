// The floating mask: the fade-in without boxes or motion, the hover's distance
// bands and crossing over, the bob and the view's bounds, the look and the spit
// with its recoil, the shot, and blows (a block's ignored, the defeat).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/floating_mask.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

constexpr int32_t LIFE = 4;

struct MaskTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(MASK_SET, 7, 40, 60, 7, 0, 100);
        bench.player_move(300, 392);
    }
    // p0 speed 0 (v 1.12), p1 drop kind 3, p2 life 4, p3 contact 5, p4 spit gap 30,
    // p5 shot level 1, p6 shot damage 6, p7 flag 9.
    Task* make(float x, float y)
    {
        return bench.place({.type = 41, .params = {0, 3, LIFE, 5, 30, 1, 6, 9}, .x = x, .y = y});
    }
    // A mask past its fade-in with both bob phases at 0.
    Task* hovering(float x, float y)
    {
        Task* t = make(x, y);
        for (int n = 0; n < 51; n++)
            bench.step();
        EXPECT_EQ(t->state, MASK_HOVERING);
        t->floats[MASK_FLOAT_PHASE_A] = 0.0f;
        t->floats[MASK_FLOAT_PHASE_B] = 0.0f;
        return t;
    }
};

// Fading in: alpha +5 a frame, no boxes, no motion; at 255 the face and hovering.
TEST_F(MaskTest, FadesInStillAndWithoutBoxes)
{
    Task* t = make(100, 100);
    for (int n = 1; n <= 51; n++) {
        hitbox_counts[HITBOX_CREATURE_BODY] = 0;
        bench.step();
        if (n < 51) {
            ASSERT_EQ(t->state, MASK_FADING_IN) << n;
            ASSERT_EQ(colour(t)[3], 5 * n);
            ASSERT_EQ(t->x, 100.0f);
            hitbox_counts[HITBOX_CREATURE_BODY] = 0;
            t->post_update_fn(t);
            ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
        }
    }
    EXPECT_EQ(t->state, MASK_HOVERING);
    EXPECT_EQ(t->anim_seq, MASK_CELL_FACE);
    EXPECT_EQ(t->work[MASK_WORK_SPIT_TIMER], 0);
}

// The anchor's velocity by the distance across from the player (dx = ax - px):
// closing in beyond 400, coasting between 200 and 400, backing off nearer unless
// mask and player share a side of the view, then crossing over.
TEST_F(MaskTest, HoverBandsSetTheVelocity)
{
    struct Case {
        const char* name;
        float ax, px, v0, v1;
    };
    const Case cases[] = {
        {"far right of it", 50, 500, 1.0f, 1.12f},
        {"far left of it", 550, 100, 0.0f, -0.45f},
        {"band, left", 100, 400, 1.0f, 0.75f},
        {"band, right", 500, 200, -1.0f, -0.75f},
        {"near right, backs off", 300, 400, 0.0f, -0.45f},
        {"near right, both at the left: crosses", 100, 180, 0.0f, 0.45f},
        {"near left, backs off", 300, 200, 0.0f, 0.45f},
        {"near left, both at the right: crosses", 560, 400, 0.0f, -0.45f},
        {"at most -v", 300, 400, -1.0f, -1.12f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = hovering(c.ax, 200);
        bench.player_move(c.px, 392);
        t->floats[MASK_FLOAT_ANCHOR_X] = c.ax;
        t->floats[MASK_FLOAT_ANCHOR_Y] = 200.0f;
        t->floats[MASK_FLOAT_VELOCITY] = c.v0;
        obj_refresh_scroll(t);  // as the update does first: the draw leaves its screen place there
    mask_hover_move(t);
        EXPECT_NEAR(t->floats[MASK_FLOAT_VELOCITY], c.v1, 1e-5f);
        EXPECT_NEAR(t->floats[MASK_FLOAT_ANCHOR_X], c.ax + c.v1, 1e-4f);
        // The anchor's middle eases 1.25 % toward the player's.
        EXPECT_NEAR(t->floats[MASK_FLOAT_ANCHOR_Y], 200.0f + 0.0125f * (412.0f - 230.0f), 1e-3f);
        EXPECT_NEAR(t->x, c.ax + c.v1 + 20.0f * std::sin(2.0f * 3.14159265f / 180.0f), 1e-3f);
        task_kill(t);
    }
}

// Held inside 0..600 x 0..420: position and anchor move together.
TEST_F(MaskTest, HeldInsideTheView)
{
    Task* t = hovering(100, 100);
    t->floats[MASK_FLOAT_ANCHOR_X] = -50.0f;
    t->floats[MASK_FLOAT_ANCHOR_Y] = 500.0f;
    bench.player_move(500, 392);
    obj_refresh_scroll(t);  // as the update does first: the draw leaves its screen place there
    mask_hover_move(t);
    EXPECT_EQ(t->x, 0.0f);
    EXPECT_EQ(t->y, 420.0f);
    EXPECT_NEAR(t->floats[MASK_FLOAT_ANCHOR_X], t->x - 20.0f * std::sin(2.0f * 3.14159265f / 180.0f), 1e-3f);
}

// After more than 10 frames it looks at the player; past p4 with the player in
// front it spits: mouth stages every 5 frames, the shot and sound 149 at stage 5
// with the recoil at -v easing by 0.125, and hovering again once it is still.
TEST_F(MaskTest, LooksThenSpitsAndRecoils)
{
    Task* t = hovering(300, 300);
    bench.player_move(20, 392);  // left of it, 280 px away: coasting
    int n = 0;
    while (t->state == MASK_HOVERING && n++ < 100)
        bench.step();
    ASSERT_EQ(t->state, MASK_SPITTING);
    EXPECT_EQ(t->anim_seq, MASK_CELL_LOOKING);
    EXPECT_EQ(t->orient, 0);
    EXPECT_EQ(t->work[MASK_WORK_SPIT_RIGHT], 0);
    EXPECT_EQ(t->work[MASK_WORK_SPIT_STAGE], 3);
    std::vector<int> stages;
    for (int i = 0; i < 10; i++) {
        bench.step();
        stages.push_back(t->work[MASK_WORK_SPIT_STAGE]);
    }
    EXPECT_EQ(stages, (std::vector<int>{3, 3, 3, 3, 4, 4, 4, 4, 4, 5}));
    const std::vector<Task*> shots = ObjectBench::made_by(mask_shot_create);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(sound_count(149), 1u);
    EXPECT_EQ(t->floats[MASK_FLOAT_VELOCITY], 1.12f);  // recoiling right, away from the player
    Task* s = shots[0];
    EXPECT_EQ(s->ints[2], 6);
    EXPECT_NEAR(s->floats[0], 1.7f, 1e-5f);
    EXPECT_EQ(s->orient, 0);
    // 1.12 eases to 0 in 9 updates.
    for (int i = 0; i < 9; i++)
        bench.step();
    EXPECT_EQ(t->state, MASK_HOVERING);
    EXPECT_EQ(t->work[MASK_WORK_SPIT_STAGE], 0);
}

// The shot flies along its direction, carries a 36 x 18 category-5 box and ends
// past the view's side.
TEST_F(MaskTest, ShotFliesAndEndsPastTheSide)
{
    Task* s = bench.spawn(16, mask_shot_create, {.ints = {1, 1, 6}, .x = 590, .y = 200});
    EXPECT_EQ(s->orient, CREATURE_MIRROR);
    bench.step();
    EXPECT_NEAR(s->x, 591.7f, 1e-3f);
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    obj_refresh_scroll(s);  // as its update left it
    s->post_update_fn(s);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    const HitBox& b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    EXPECT_NEAR(b.x, 593.7f, 1e-3f);
    EXPECT_EQ(b.y, 208.0f);
    EXPECT_EQ(b.width, 36.0f);
    EXPECT_EQ(b.height, 18.0f);
    EXPECT_EQ(b.value, 6);
    EXPECT_EQ(frames_until_end(s, 20), 5);
}

// A block's blow does not count; a killing blow: state 10, the mouth closed, the fade.
TEST_F(MaskTest, BlowsAndDefeat)
{
    Task* t = hovering(300, 100);
    bench.player_move(20, 392);
    weapon(t->x + 4, t->y + 6, 32, 54, 9, BENCH_ATTR_BLOCK);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE);
    weapon(t->x + 4, t->y + 6, 32, 54, 9);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, MASK_DEFEATED);
    EXPECT_EQ(t->work[MASK_WORK_SPIT_STAGE], 0);
    EXPECT_GT(frames_until_end(t, 40), 0);
}

}  // namespace
