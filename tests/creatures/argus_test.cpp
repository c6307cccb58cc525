// Argus: the stride by key (the slow keys), the footfalls, the shove of the
// player and when it stops, the boxes with and without usable item 33, the
// clink of the target box, the blows on the upper body, and the defeat: the
// sinking tween, the long fade, the payout and the draw under the colour-taking
// texture stage.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/argus.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/fade.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"
#include "world/player_record.h"

namespace {

// Set 9: sequence 0 six keys of 13 frames (duration 12, no tween), sequence 1
// the death pose of two keys; one part of a 40 x 40 cell.
constexpr int KEY_FRAMES = 13;
MddFileDesc model_set()
{
    MddFileDesc d;
    d.cells.push_back({0, 0, 40, 40, {}});
    // The duration is one less than KEY_FRAMES: 12 gives the 13 frames by which the tests step, so
    // the two must change together.
    const MddKeySpec key = {12, 0, {{0, 0, 60, 100, 0}}};
    d.sequences.push_back({true, {key, key, key, key, key, key}});
    d.sequences.push_back({true, {{12, 0, {{0, 0, 60, 180, 0}}}, {12, 0, {{0, 0, 60, 190, 0}}}}});
    return d;
}

constexpr int32_t LIFE = 6;
constexpr float Y = 240.0f;

struct ArgusTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(ARGUS_SET, model_set());
        // The player starts well ahead, so that a test which does not place it sees no shove. One
        // round of the six keys walks about 90.6 pixels (4 x 0.577 + 13 x 2.2 + 4 x 0.3 + 13 x
        // 4.5), which takes the front, 100 right of x, from 200 to about 291.
        bench.player_move(500, 392);
    }
    // p0 drop kind 2, p1 variant 1, p2 life, p3 contact 4, p5 the second drop's flag 9.
    Task* make(float x = 100, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 21, .params = {2, 1, LIFE, 4, 0, 9}, .actions = actions, .x = x, .y = Y});
    }
    static AnimInstance* model(Task* t) { return static_cast<AnimInstance*>(t->ptrs[ARGUS_PTR_MODEL]); }
    void select_item(int item) { bench.equipment[EQUIP_SLOT_USE_ITEM] = uint8_t(item); }
};

void expect_box(const HitBox& b, float x, float y, float w, float h, int32_t value)
{
    EXPECT_FLOAT_EQ(b.x, x);
    EXPECT_FLOAT_EQ(b.y, y);
    EXPECT_FLOAT_EQ(b.width, w);
    EXPECT_FLOAT_EQ(b.height, h);
    EXPECT_EQ(b.value, value);
}

TEST_F(ArgusTest, EachKeyHasItsStrideAndTheSlowKeysWaitNineFrames)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 4);
    EXPECT_EQ(t->life, LIFE);
    // Pixels a frame, by key. Keys 0 and 3 stand for nine frames and move on the last four, so key
    // 0 covers 4 x 0.577 = 2.308 pixels where key 1 covers 13 x 2.2 = 28.6.
    const float step[6] = {0.577f, 2.2f, 0.0f, 0.3f, 4.5f, 0.0f};
    for (int key = 0; key < 6; key++) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        ASSERT_EQ(model(t)->key, key);
        for (int n = 1; n <= KEY_FRAMES; n++) {
            const float x = t->x;
            bench.step();
            const bool slow = key == 0 || key == 3;
            EXPECT_NEAR(t->x - x, slow && n <= 9 ? 0.0f : step[key], 1e-4) << "frame " << n;
        }
    }
    EXPECT_EQ(model(t)->key, 0) << "key 0 after the last";
}

TEST_F(ArgusTest, FootfallsAtKeysTwoAndFiveSoundShakeAndRaiseDust)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    // It is made on key 0, so the first arrival is at key 1 and the sixth, 6 % 6, is back at key
    // 0.
    for (int key = 1; key <= 6; key++) {
        SCOPED_TRACE(testing::Message() << "arriving at key " << key % 6);
        bench.sounds.clear();
        // What the last footfall left is removed before stepping, or the counts below would
        // include it and a key without a footfall would seem to have one.
        for (Task* p : ObjectBench::made_by(fx_burst_particle_create))
            task_kill(p);
        for (Task* s : ObjectBench::made_by(fade_shake_create))
            task_kill(s);
        bench.step(KEY_FRAMES);
        ASSERT_EQ(model(t)->key, key % 6);
        const bool footfall = key == 2 || key == 5;
        EXPECT_EQ(sound_count(17), footfall ? 1 : 0);
        EXPECT_EQ(count(fade_shake_create), footfall ? 1u : 0u);
        EXPECT_EQ(count(fx_burst_particle_create) > 0, footfall);
        for (Task* p : ObjectBench::made_by(fx_burst_particle_create)) {
            // The dust rises under a different foot at each footfall: 90 to 140 right of x at key
            // 2, 56 to 100 at key 5, with a pixel of slack at both ends.
            const float left = key == 2 ? 90.0f : 56.0f, width = key == 2 ? 50.0f : 44.0f;
            EXPECT_GE(p->x, t->x + left - 1.0f);
            EXPECT_LE(p->x, t->x + left + width + 1.0f);
            EXPECT_GE(p->y, Y + 179.0f);
            EXPECT_EQ(p->list, 16);
        }
    }
}

TEST_F(ArgusTest, ThePlayerIsShovedAheadOfItsFrontWhileItLives)
{
    const struct {
        const char* name;
        float player_x;
        bool valid;
        float after;  // -1: unchanged
    } cases[] = {
        {"left of the front", 150, true, 200},
        {"behind it", 20, true, 200},
        {"at the front", 200, true, -1},
        {"ahead", 320, true, -1},
        {"no player", 150, false, -1},
    };
    // The front is at x + 100 = 200. A player short of it, however far behind, is put exactly
    // there; one at 200 or beyond keeps its place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(100);
        ASSERT_NE(t, nullptr);
        bench.player_move(c.player_x, 392);
        if (!c.valid)
            bench.player_forget();
        // Written again after the move and the forgetting, so that the comparison below starts
        // from the case's own x even when the record is not valid.
        player_ref->x = c.player_x;
        t->update_fn(t);  // key 0's first frame: it does not move
        EXPECT_FLOAT_EQ(player_ref->x, c.after < 0 ? c.player_x : c.after);
        // The last case leaves the player invalid. The defeated Argus below needs a valid one,
        // since without it the missing shove would prove nothing.
        player_ref_valid = 1;
        task_kill(t);
    }
    Task* t = make(100);
    t->life = 0;
    t->state = ARGUS_SINKING;
    // Alive, it would push this player from 150 to 200, as in the first case.
    player_ref->x = 150;
    t->update_fn(t);
    EXPECT_FLOAT_EQ(player_ref->x, 150) << "no shove once it is defeated";
}

TEST_F(ArgusTest, WithoutItem33OnlyATargetBoxWithItTheUpperBodyTakesBlows)
{
    Task* t = make(100);
    ASSERT_NE(t, nullptr);
    std::vector<HitBox> contact = boxes(t, HITBOX_CREATURE_ATTACK), body = boxes(t, HITBOX_CREATURE_BODY),
                        target = boxes(t, HITBOX_WEAPON_TARGET);
    ASSERT_EQ(contact.size(), 1u);
    expect_box(contact[0], 140, Y, 80, 200, 4);
    EXPECT_TRUE(body.empty());
    // Without the item the target box covers the whole height, so a blow anywhere on it meets the
    // target and no body box.
    ASSERT_EQ(target.size(), 1u);
    expect_box(target[0], 140, Y, 70, 200, 1);

    // The same task answers differently once the item is chosen, so the item is looked at when the
    // boxes are made and not when the creature is created.
    select_item(ARGUS_USE_ITEM);
    body = boxes(t, HITBOX_CREATURE_BODY);
    target = boxes(t, HITBOX_WEAPON_TARGET);
    ASSERT_EQ(body.size(), 1u);
    expect_box(body[0], 140, Y, 70, 100, 0);
    ASSERT_EQ(target.size(), 1u);
    // The two boxes split the former target at half its height: the body has Y to Y + 100 and the
    // target the 100 below, with no gap or overlap.
    expect_box(target[0], 140, Y + 100, 70, 100, 1);
    EXPECT_EQ(body[0].owner, t);
}

TEST_F(ArgusTest, TheTargetClinksWithoutDamageAndTheUpperBodyIsHurt)
{
    const struct {
        const char* name;
        int item;
        float y;  // of the blow, from the top
        int32_t life;
        int sound;
    } cases[] = {
        {"no item, upper body", 0, 20, LIFE, 7},
        {"no item, lower body", 0, 150, LIFE, 7},
        {"item 33, upper body", ARGUS_USE_ITEM, 20, LIFE - 2, 21},
        {"item 33, lower body", ARGUS_USE_ITEM, 150, LIFE, 7},
        {"another item, upper body", 34, 20, LIFE, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select_item(c.item);
        Task* t = make(100);
        ASSERT_NE(t, nullptr);
        bench.sounds.clear();
        // The blow spans x + 60 to x + 80, inside the boxes' x + 40 to x + 110. At y 20 it ends at
        // 40, within the upper half; at y 150 it ends at 170, within the lower, so it never
        // touches both.
        weapon(t->x + 60, t->y + c.y, 20, 20, 2);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, c.life);
        EXPECT_EQ(sound_count(c.sound), 1);
        // The red flash goes with lost life alone; a clink leaves the colour at 0. With 6 - 2 = 4
        // life left it also goes on walking.
        EXPECT_EQ(colour(t)[0], c.life < LIFE ? 255 : 0);
        EXPECT_EQ(t->state, ARGUS_WALKING);
        task_kill(t);
        bench.step();
    }
}

TEST_F(ArgusTest, DefeatedItSinksTurnsRedPaysOutAndFades)
{
    select_item(ARGUS_USE_ITEM);
    Task* t = make(100, {{2122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    bench.player_move(300, 392);
    // One blow worth the whole life, on the upper half, where item 33 lets it hurt.
    weapon(t->x + 60, t->y + 20, 20, 20, LIFE);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, ARGUS_SINKING);
    EXPECT_EQ(t->post_update_fn, nullptr);
    // Cleared after the blow's frame, so that the sound counted next belongs to the first update
    // of the sinking, which also runs the actions and spends the placement.
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(flag(2122), 1) << "the placement's actions ran";
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
    const float x = t->x;
    // The 1 added is the step already taken above: until_state counts 38, which makes 39, and the
    // blow's own frame is the 40th of the tween.
    const int sinking = until_state(t, ARGUS_FADING, 100) + 1;
    EXPECT_EQ(sinking, 39) << "a 40-frame tween into the death pose, begun by the blow's frame";
    EXPECT_EQ(t->x, x);
    EXPECT_EQ(model(t)->sequence, 1);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(sound_pitch(138), -75.0f);
    int updates = 0;
    while (colour(t)[1] < 255 && updates < 100) {
        // Looked at before each step, so the sprites can appear no earlier than the update that
        // brings the colour to 255.
        EXPECT_EQ(count(fx_rising_sprite_create), 0u);
        bench.step();
        updates++;
    }
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(colour(t)[2], 255);
    std::vector<std::pair<float, int32_t>> rising;
    for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
        rising.push_back({r->x - t->x, r->ints[0]});
    // Sorted by offset, then by number, so that the order in which the sprites were made or listed
    // does not matter; their eight pairs must match exactly.
    std::sort(rising.begin(), rising.end());
    EXPECT_EQ(rising, (std::vector<std::pair<float, int32_t>>{
                          {51, 0}, {55, 3}, {57, 0}, {59, 2}, {72, 1}, {88, 3}, {102, 1}, {112, 2}}));
    EXPECT_EQ(count(drop_pickup_create), 2u);
    EXPECT_FLOAT_EQ(player_ref->x, 300) << "no shove";
    EXPECT_EQ(frames_until_end(t), 52);
}

struct ArgusDrawTest : ArgusTest {
    // Set in the constructor because gtest calls SetUp after it, so the flag is already there when
    // the bench is set up.
    ArgusDrawTest() { with_device = true; }
};

TEST_F(ArgusDrawTest, TheFadeDrawsUnderTheColourTakingStage)
{
    Task* t = make(100);
    ASSERT_NE(t, nullptr);
    bench.step();
    std::vector<int> stages;
    // Other draws of the frame are left out by texture. The lists compared below hold one stage
    // each, so a second draw of the model would fail too.
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "map00_1.png")
            stages.push_back(d.stage);
    EXPECT_EQ(stages, std::vector<int>{2});
    // Put straight into the fade, with post_update_fn cleared as the blow that defeats it does, to
    // spare the 40 frames of sinking.
    t->life = 0;
    t->state = ARGUS_FADING;
    t->post_update_fn = nullptr;
    bench.step();
    stages.clear();
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "map00_1.png")
            stages.push_back(d.stage);
    EXPECT_EQ(stages, std::vector<int>{4});
}

}  // namespace
