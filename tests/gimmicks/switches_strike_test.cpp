// The strike switch and its rewards: the state it is placed in, arming with its
// sound, glow and rising effect sprite, disarming, a blow through the hit pass
// with the animation of every fifth frame and the drop or bonus sprite, the
// completion without reward, the shock field that shields it and strikes back,
// and the switch's and the field's pictures. The bonus sprite: its fade-in with
// no box, the tint pulse, the touch that gives its item, spends its placement or
// applies its switch's action 3, and its picture cells.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "effects/effect_sprite.h"
#include "effects/fx.h"
#include "gimmicks/bonus_sprite.h"
#include "gimmicks/strike_switch.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "player/player.h"
#include "switches_env.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr uint16_t FLAG_DONE = 113;     // action 0
constexpr uint16_t FLAG_ARMING = 102;   // action 1
constexpr uint16_t FLAG_COMPLETE = 112; // action 2
constexpr uint16_t FLAG_REWARD = 114;   // action 3
constexpr float SX = 300.0f, SY = 200.0f;

// The position in this list is the action number. The same entry serves as a condition, which
// holds while its flag is 1, and as a write of 1 when the switch applies it. Tests take a shorter
// prefix to place a switch that lacks the later actions.
const std::vector<PlacementFlagOp> four_actions = {
    {FLAG_DONE, FLAG_OP_SET, 1}, {FLAG_ARMING, FLAG_OP_SET, 1}, {FLAG_COMPLETE, FLAG_OP_SET, 1},
    {FLAG_REWARD, FLAG_OP_SET, 1}};

struct StrikeTest : SwitchesTest {
    // p0 reward, p1 value, p2 variant, p3 shock, p4 by life, p5 damage.
    Task* place_switch(std::vector<int32_t> params, std::vector<PlacementFlagOp> actions = four_actions)
    {
        // Missing parameters become 0, so {5, 1} means the first variant with no shock field.
        params.resize(6);
        return bench.place({.type = 44, .params = params, .actions = actions, .x = SX, .y = SY});
    }
    // The stand-in's sword over the switch for one frame (a new attack id each swing).
    void strike()
    {
        static int32_t id = 100;
        // With the player at (250, 190) the box covers x 290 to 320 and y 200 to 230, over the
        // switch at (300, 200). The assignment replaces any other player box, so a test that needs
        // the body must set it after the blow.
        bench.player_boxes = {{HITBOX_PLAYER_ATTACK, 40, 10, 30, 30, 2, ++id, BENCH_ATTR_MAIN_WEAPON}};
        bench.step();
        bench.player_boxes.clear();
    }
    void SetUp() override
    {
        SwitchesTest::SetUp();
        bench.player(SX - 50, SY - 10);  // the sword at base + 40: over the switch
    }
};

TEST_F(StrikeTest, APlacedSwitchStartsIdleDoneOrArmedAsItsActionsSay)
{
    // The rows show the order of precedence. Action 0 wins over action 1 when both hold, and a
    // condition counts only if the switch has that action: with one action the arming flag does
    // nothing, and with none the done flag does nothing either. The second variant uses cells 45
    // further on, such as 33 + 45 = 78 for idle.
    const struct {
        int32_t variant;
        uint8_t done, arming;
        size_t actions;
        int32_t state;
        uint16_t cell;
        float offset;
    } cases[] = {
        {0, 0, 0, 4, GIM_STRIKE_IDLE, 33, 8},   {0, 1, 1, 4, GIM_STRIKE_DONE, 37, -6},
        {0, 0, 1, 4, GIM_STRIKE_ARMED, 34, -6}, {0, 0, 1, 2, GIM_STRIKE_ARMED, 34, -6},
        {0, 0, 1, 1, GIM_STRIKE_IDLE, 33, 8},   {0, 1, 0, 0, GIM_STRIKE_IDLE, 33, 8},
        {1, 0, 0, 4, GIM_STRIKE_IDLE, 78, 8},   {1, 1, 0, 4, GIM_STRIKE_DONE, 82, 8},
        {1, 0, 1, 4, GIM_STRIKE_ARMED, 79, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " done " << int(c.done) << " arming "
                                        << int(c.arming) << " actions " << c.actions);
        game_flags[FLAG_DONE] = c.done;
        game_flags[FLAG_ARMING] = c.arming;
        // The flags are already set, so the placement itself picks the state and no step is
        // needed.
        Task* t = place_switch({5, 1, c.variant},
                               std::vector<PlacementFlagOp>(four_actions.begin(), four_actions.begin() + c.actions));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->list, 16);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->anim_seq, c.cell);
        // The offset is compared for the first variant only; the value in the second variant's
        // rows is not used.
        if (c.variant == 0) {
            EXPECT_EQ(t->floats[0], c.offset);
        }
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE);
        EXPECT_EQ(t->work[3], GIM_STRIKE_FIRST_GLOW_CELL);
        bench.step(10);
        EXPECT_EQ(t->state, c.state) << "nothing changes while the flags stay";
        // A switch placed armed is silent: the arming sound belongs to the change from idle.
        EXPECT_TRUE(bench.sound_ids().empty());
        slot_kill_screen_list(screen_list_index);
    }
}

TEST_F(StrikeTest, ArmingPlaysItsSoundRaisesAGlowAndTheGlowPulses)
{
    // The flag is still 0 here, so the switch starts idle and the next step performs the arming.
    Task* t = place_switch({5, 1});
    ASSERT_NE(t, nullptr);
    game_flags[FLAG_ARMING] = 1;
    bench.step();
    EXPECT_EQ(t->state, GIM_STRIKE_ARMED);
    EXPECT_EQ(t->anim_seq, 34);
    EXPECT_EQ(t->floats[0], -6.0f);
    EXPECT_EQ(t->work[2], GIM_STRIKE_ARMED_GLOW);
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, GIM_STRIKE_ARM_SOUND);
    EXPECT_EQ(bench.sounds[0].volume, 1.0f);
    EXPECT_EQ(bench.sounds[0].pitch, 75.0f);
    EXPECT_EQ(bench.sounds[0].priority, 15);
    // The rising glow: an effect sprite 80 x 40 at (x - 20, y), between the room's
    // objects and its creatures.
    const std::vector<Task*> glows = live(fx_effect_sprite_create);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(glows[0]->x, SX - 20);
    EXPECT_EQ(glows[0]->y, SY);
    // The second value places the sprite's depth: (37 - 20 - 10) / 2 is 3 in whole numbers.
    const std::vector<int32_t> ints(glows[0]->ints, glows[0]->ints + 11);
    EXPECT_EQ(ints, (std::vector<int32_t>{0, (TEST_CREATURE_DEPTH - TEST_DEPTH_BASE - 10) / 2, 80, 40, 5, 30, 0,
                                          180, 0, 1, 0}));

    // 160 .. 220 and back, 5 a frame.
    std::vector<int32_t> glow;
    // The glow starts at 160, so the 12th step reaches 160 + 12 * 5 = 220 and the 24th is back at
    // 160. It turns at both ends without holding a frame, which the values right after each end
    // confirm.
    for (int f = 0; f < 26; f++) {
        bench.step();
        glow.push_back(t->work[2]);
    }
    EXPECT_EQ(glow[0], 165);
    EXPECT_EQ(glow[11], 220);
    EXPECT_EQ(glow[12], 215);
    EXPECT_EQ(glow[23], 160);
    EXPECT_EQ(glow[24], 165);

    // Disarmed when action 1 stops holding; armed again when it holds again.
    game_flags[FLAG_ARMING] = 0;
    bench.step();
    EXPECT_EQ(t->state, GIM_STRIKE_IDLE);
    EXPECT_EQ(t->anim_seq, 33);
    EXPECT_EQ(t->floats[0], 8.0f);
    EXPECT_EQ(t->work[2], 0);
    game_flags[FLAG_ARMING] = 1;
    bench.step();
    EXPECT_EQ(t->state, GIM_STRIKE_ARMED);
    // The list holds the sounds of the whole test: two armings give two entries, so the disarming
    // and the pulse made none.
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{GIM_STRIKE_ARM_SOUND, GIM_STRIKE_ARM_SOUND}));
}

TEST_F(StrikeTest, TheSecondVariantArmsWithThePlainSoundAndASwitchWithoutRewardDoesNotGlow)
{
    // No reward, and the second variant.
    Task* t = place_switch({0, 0, 1});
    ASSERT_NE(t, nullptr);
    game_flags[FLAG_ARMING] = 1;
    bench.step();
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].volume, 100.0f / 127.0f);
    EXPECT_EQ(bench.sounds[0].pitch, 0.0f);
    EXPECT_EQ(t->anim_seq, 79);
    // An armed switch with a reward would have a glow after this step; without one the value stays
    // 0.
    bench.step();
    EXPECT_EQ(t->work[2], 0);
}

TEST_F(StrikeTest, ABlowAnimatesEveryFifthFrameThenDropsTheRewardAndAppliesActionsThreeAndTwo)
{
    game_flags[FLAG_ARMING] = 1;
    Task* t = place_switch({DROP_LIFE, 3});
    ASSERT_NE(t, nullptr);
    watch_boxes(t);
    // One step before the blow lets the watcher see the body box that an armed switch offers to
    // the sword.
    bench.step();
    ASSERT_EQ(BoxWatch::of(HITBOX_CREATURE_BODY).size(), 1u);
    EXPECT_EQ(BoxWatch::of(HITBOX_CREATURE_BODY)[0].x, SX);
    strike();
    EXPECT_EQ(t->state, GIM_STRIKE_STRUCK);
    EXPECT_EQ(t->work[2], GIM_STRIKE_ARMED_GLOW);
    EXPECT_EQ(t->work[3], GIM_STRIKE_STRUCK_GLOW_CELL);
    ASSERT_FALSE(bench.sounds.empty());
    EXPECT_EQ(bench.sounds.back().id, GIM_STRIKE_HIT_SOUND);
    EXPECT_EQ(bench.sounds.back().pitch, 75.0f);
    // Frames count from the blow. The glow climbs 15 a frame from 160 (175, then 220 at frame 4)
    // and stops at 255, where 160 + 10 * 15 would be 310. The cell moves on at frames 5, 10 and
    // 15, and the glow's own cell changes at frame 10.
    const struct {
        int frame;
        uint16_t cell;
        int32_t glow, glow_cell;
    } rows[] = {{1, 34, 175, 69}, {4, 34, 220, 69}, {5, 35, 235, 69}, {10, 36, 255, 70}, {14, 36, 255, 70}};
    int n = 0;
    for (const auto& r : rows) {
        bench.step(r.frame - n);
        n = r.frame;
        EXPECT_EQ(t->anim_seq, r.cell) << "frame " << r.frame;
        EXPECT_EQ(t->work[2], r.glow) << "frame " << r.frame;
        EXPECT_EQ(t->work[3], r.glow_cell) << "frame " << r.frame;
        EXPECT_TRUE(BoxWatch::of(HITBOX_CREATURE_BODY).empty()) << "struck, it has no box";
    }
    // After 14 frames nothing has been applied yet; the actions wait for the last animation step,
    // the 15th.
    EXPECT_EQ(game_flags[FLAG_COMPLETE] + game_flags[FLAG_REWARD], 0);
    bench.step();
    EXPECT_EQ(t->anim_seq, 37);
    EXPECT_EQ(t->state, GIM_STRIKE_DONE);
    EXPECT_EQ(game_flags[FLAG_COMPLETE], 1);
    EXPECT_EQ(game_flags[FLAG_REWARD], 1);
    const std::vector<Task*> drops = live(drop_pickup_create);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->ints[DROP_INT_ID], ITEM_LIFE);
    // Done: the glow fades 5 a frame; the switch stays with its life.
    bench.step(3);
    EXPECT_EQ(t->work[2], 240);
    // From 240 the glow needs 48 frames to reach 0, so 60 also show that it stops there.
    bench.step(60);
    EXPECT_EQ(t->work[2], 0);
    EXPECT_TRUE(t->active);
    // Completing does not spend the placement, unlike collecting a placed bonus sprite.
    EXPECT_EQ(bench.placement(0)->spawnable, 1);
}

TEST_F(StrikeTest, WithoutRewardOrWithActionZeroHoldingItCompletesApplyingActionsTwoAndThree)
{
    // Two ways lead to the same completion: a blow on an armed switch without reward, or action 0
    // coming to hold while the switch is idle.
    for (bool by_blow : {true, false}) {
        SCOPED_TRACE(by_blow ? "struck" : "action 0");
        game_flags[FLAG_ARMING] = by_blow;
        // The first pass leaves the completion flags at 1, so they are cleared before the second.
        game_flags[FLAG_COMPLETE] = game_flags[FLAG_REWARD] = game_flags[FLAG_DONE] = 0;
        Task* t = place_switch({0, 5});
        ASSERT_NE(t, nullptr);
        bench.step();
        if (by_blow)
            strike();
        else
            game_flags[FLAG_DONE] = 1;
        // The blow's helper has already stepped a frame, while the changed flag still needs one to
        // be noticed.
        bench.step(by_blow ? 0 : 1);
        EXPECT_EQ(t->state, GIM_STRIKE_COMPLETING);
        EXPECT_EQ(t->anim_seq, 34);
        EXPECT_EQ(t->work[2], 0);
        // Completion without reward takes the same 15 frames as a rewarded blow; the check falls
        // one frame before the end.
        bench.step(14);
        EXPECT_EQ(game_flags[FLAG_COMPLETE], 0);
        bench.step();
        EXPECT_EQ(t->state, GIM_STRIKE_DONE);
        EXPECT_EQ(game_flags[FLAG_COMPLETE], 1);
        EXPECT_EQ(game_flags[FLAG_REWARD], 1);
        EXPECT_TRUE(live(drop_pickup_create).empty());
        EXPECT_TRUE(live(gim_bonus_sprite_create).empty());
        slot_kill_screen_list(screen_list_index);
    }
}

// ---- the bonus sprite as a reward ----

TEST_F(StrikeTest, ARewardSpriteFadesInAndAppliesItsSwitchsActionThreeWhenCollected)
{
    game_flags[FLAG_ARMING] = 1;
    // Reward 30 leaves a bonus sprite for item 19, not a drop, and the value 1 is how many it
    // gives.
    Task* t = place_switch({30, 1});
    ASSERT_NE(t, nullptr);
    bench.step();
    strike();
    bench.step(15);
    EXPECT_EQ(game_flags[FLAG_COMPLETE], 1);
    EXPECT_EQ(game_flags[FLAG_REWARD], 0) << "the sprite applies it";
    const std::vector<Task*> sprites = live(gim_bonus_sprite_create);
    ASSERT_EQ(sprites.size(), 1u);
    Task* s = sprites[0];
    // Made in the switch's update, further down the same list: its first update
    // may come in the same frame.
    const int updated = s->sprite.corner_colours[0][3] / 5;
    // The alpha rises by 5 an update, so dividing it by 5 tells whether the sprite has had its
    // first update yet.
    EXPECT_LE(updated, 1);
    EXPECT_EQ(s->x, SX);
    EXPECT_EQ(s->y, SY);
    EXPECT_EQ(s->list, t->list);
    const std::vector<int32_t> ints(s->ints, s->ints + 3);
    EXPECT_EQ(ints, (std::vector<int32_t>{GIM_BONUS_REWARD, 19, 1}));
    // The sprite keeps its switch, because it is the switch's action 3 that it applies when
    // collected.
    EXPECT_EQ(s->ptrs[0], t);

    // The player's body over it: nothing while it fades in.
    bench.player_move(SX, SY - 4);
    bench.player_boxes = {{HITBOX_PLAYER_BODY, 5, 13, 30, 30}};
    const TaskRef held(s);
    // Taking off the update that may have run already brings the sprite to exactly 57 updates, one
    // short of being shown.
    bench.step(57 - updated);
    EXPECT_TRUE(held.alive());
    EXPECT_EQ(s->state, GIM_BONUS_FADING);
    bench.step();
    EXPECT_FALSE(held.alive()) << "shown at the end of its 58th update, touched in the same frame";
    EXPECT_EQ(bench.counts[19], 1);
    EXPECT_EQ(bench.sound_ids().back(), GIM_BONUS_SOUND);
    EXPECT_EQ(game_flags[FLAG_REWARD], 1);
}

TEST_F(StrikeTest, ARewardWhoseSwitchIsGoneOrHasNoActionThreeAppliesNothing)
{
    // Both cases collect the sprite with nothing to apply: once its switch has been killed, once
    // the switch lives but has only actions 0 to 2.
    for (bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "switch gone" : "three actions");
        game_flags[FLAG_ARMING] = 1;
        game_flags[FLAG_REWARD] = 0;
        Task* t = place_switch({30, 0}, gone ? four_actions
                                             : std::vector<PlacementFlagOp>(four_actions.begin(),
                                                                            four_actions.begin() + 3));
        ASSERT_NE(t, nullptr);
        bench.step();
        strike();
        bench.step(15);
        ASSERT_EQ(live(gim_bonus_sprite_create).size(), 1u);
        Task* s = live(gim_bonus_sprite_create)[0];
        if (gone) {
            // Only the switch is removed here; the sprite it left stays alive and has to be
            // collectable without it.
            t->destroy_fn(t);
            task_kill(t);
        }
        // These updates finish the fade-in, so that the sprite can be touched.
        bench.step(58);
        s->damage = 12345;  // as the hit pass writes for a touch
        const int16_t before = bench.counts[19];
        // The callback is called directly, so its result can be checked: false with no life left
        // means the sprite is used up.
        EXPECT_FALSE(s->after_hit_fn(s));
        EXPECT_EQ(s->life, 0);
        EXPECT_EQ(bench.counts[19], before) << "p1 = 0 gives nothing";
        EXPECT_EQ(game_flags[FLAG_REWARD], 0);
        // Calling the callback by hand did not end the task, so the test does it.
        task_kill(s);
        slot_kill_screen_list(screen_list_index);
    }
}

// ---- the shock field ----

TEST_F(StrikeTest, TheShockFieldShieldsTheSwitchUnlessItemSeventyThreeIsTheUseItem)
{
    // Placed armed, the switch has its field from the start, before any step.
    game_flags[FLAG_ARMING] = 1;
    Task* t = place_switch({5, 1, 0, 1, 0, 6});
    ASSERT_NE(t, nullptr);
    // This word is 1 while the field shields the switch and 0 once the item lifts the shield.
    EXPECT_EQ(t->work[5], 1);
    std::vector<Task*> fields = live(gim_shock_field_create);
    ASSERT_EQ(fields.size(), 1u);
    Task* field = fields[0];
    EXPECT_EQ(field->x, SX);
    EXPECT_EQ(field->work[3], 6);
    EXPECT_EQ(field->depth, TEST_CREATURE_DEPTH);
    // Watching every owner shows both sides: the switch's missing body box and the field's box
    // that takes its place as the weapon's target.
    watch_boxes(nullptr);
    bench.step();
    EXPECT_TRUE(BoxWatch::of(HITBOX_CREATURE_BODY).empty());
    ASSERT_EQ(BoxWatch::of(HITBOX_WEAPON_TARGET).size(), 1u);
    EXPECT_EQ(BoxWatch::of(HITBOX_WEAPON_TARGET)[0].owner, field);
    EXPECT_EQ(BoxWatch::of(HITBOX_WEAPON_TARGET)[0].width, 40.0f);

    // With the item in the use slot the roles swap at the next step: the switch can be struck and
    // the field no longer catches weapons.
    bench.equipment[EQUIP_SLOT_USE_ITEM] = GIM_STRIKE_SHIELD_ITEM;
    bench.step();
    EXPECT_EQ(BoxWatch::of(HITBOX_CREATURE_BODY).size(), 1u);
    EXPECT_TRUE(BoxWatch::of(HITBOX_WEAPON_TARGET).empty());
    EXPECT_EQ(t->work[5], 0);
}

TEST_F(StrikeTest, AWeaponOnTheFieldMakesItFlashAndItsDamageBoxLastsFortyFourFrames)
{
    game_flags[FLAG_ARMING] = 1;
    ASSERT_NE(place_switch({5, 1, 0, 1, 0, 6}), nullptr);
    Task* field = live(gim_shock_field_create)[0];
    watch_boxes(field);
    bench.step();
    strike();
    // The flash jumps to full when a weapon hits the field, and its remaining strength decides how
    // long the damage box lasts.
    EXPECT_EQ(field->work[1], 255);
    EXPECT_EQ(bench.sound_ids().back(), GIM_SHOCK_SOUND);
    EXPECT_EQ(bench.sounds.back().volume, 100.0f / 127.0f);
    // The player's body stays within the flash's 80 x 80 pixels (its left part).
    bench.player_boxes = {{HITBOX_PLAYER_BODY, 5, 13, 30, 30}};
    // Earlier strikes are dropped, so the later count covers this flash alone.
    bench.strikes.clear();
    int frames = 0;
    // After n updates the flash is at 255 - 5 * n. At n = 44 it is 35 and the box is still there;
    // at n = 45 it is 30 and the box is gone. Sixty frames run well past that.
    for (int f = 0; f < 60; f++) {
        bench.step();
        const std::vector<SeenBox> boxes = BoxWatch::of(HITBOX_CREATURE_ATTACK);
        if (boxes.empty())
            continue;
        frames++;
        // The box is the 40 pixel field widened by 20 on both sides.
        EXPECT_EQ(boxes[0].x, SX - 20);
        EXPECT_EQ(boxes[0].width, 80.0f);
        EXPECT_EQ(boxes[0].value, 6);
    }
    // The flash falls from 255 to 250 in the first update after the blow; the box
    // stays while it is above 30.
    EXPECT_EQ(frames, 44);
    // The player is struck in every frame the box exists, not once per flash.
    EXPECT_EQ(bench.strikes.size(), 44u);
    for (const BenchStrike& s : bench.strikes)
        EXPECT_EQ(s.damage, 6);
    EXPECT_EQ(live(gim_strike_switch_create)[0]->state, GIM_STRIKE_ARMED) << "the shielded switch was not struck";
}

TEST_F(StrikeTest, ShockDamageIsFixedOrAShareOfThePlayersFullLife)
{
    // A share is taken of 32 points of life for each unit of the maximum and cut to a whole
    // number: 3 * 32 * 25 / 100 = 24, 2 * 32 * 33 / 100 = 21.12 gives 21, and 32 * 3 / 100 = 0.96
    // gives 0. The first row is a fixed damage, which ignores the maximum.
    const struct {
        int32_t max_life, by_life, damage, expected;
    } cases[] = {{3, 0, 6, 6}, {3, 1, 25, 24}, {1, 1, 50, 16}, {2, 1, 33, 21}, {1, 1, 3, 0}};
    game_flags[FLAG_ARMING] = 1;
    for (const auto& c : cases) {
        // The maximum is set before placing, because the field's damage is already worked out when
        // the switch is placed.
        player_max_life = c.max_life;
        ASSERT_NE(place_switch({5, 1, 0, 1, c.by_life, c.damage}), nullptr);
        EXPECT_EQ(live(gim_shock_field_create)[0]->work[3], c.expected)
            << c.max_life << " " << c.by_life << " " << c.damage;
        slot_kill_screen_list(screen_list_index);
    }
}

TEST_F(StrikeTest, OneFieldPerSwitchThroughDisarmingAndItFadesOnceTheSwitchIsStruck)
{
    game_flags[FLAG_ARMING] = 1;
    ASSERT_NE(place_switch({5, 1, 0, 1, 0, 6}), nullptr);
    const TaskRef field(live(gim_shock_field_create)[0]);
    // Disarming and arming again could make a second field; the count below shows that the first
    // one is reused.
    game_flags[FLAG_ARMING] = 0;
    bench.step();
    game_flags[FLAG_ARMING] = 1;
    bench.step();
    EXPECT_EQ(live(gim_shock_field_create).size(), 1u) << "armed again, the live field is kept";
    EXPECT_TRUE(field.alive());

    // The item lifts the shield, without which the blow would hit the field and leave the switch
    // armed.
    bench.equipment[EQUIP_SLOT_USE_ITEM] = GIM_STRIKE_SHIELD_ITEM;
    bench.step();
    strike();
    int updates = 0;
    // The limit of 100 ends the loop even if the field should never go.
    while (field.alive() && updates < 100) {
        bench.step();
        updates++;
    }
    EXPECT_EQ(updates, 52) << "one update to see the blow, then 51 fading";
}

TEST_F(StrikeTest, TheFieldGoesWithItsSwitch)
{
    game_flags[FLAG_ARMING] = 1;
    Task* t = place_switch({5, 1, 0, 1, 0, 6});
    ASSERT_NE(t, nullptr);
    const TaskRef field(live(gim_shock_field_create)[0]);
    // The switch goes without having been struck, so the field does not fade: it is gone after a
    // single step.
    t->destroy_fn(t);
    task_kill(t);
    bench.step();
    EXPECT_FALSE(field.alive());
}

// ---- pictures ----

TEST_F(StrikeTest, TheSwitchDrawsItsCellAndItsGlowAdded)
{
    // The switch is placed idle and armed by the step below, so the glow is drawn at its starting
    // strength of 160.
    ASSERT_NE(place_switch({5, 1}), nullptr);
    game_flags[FLAG_ARMING] = 1;
    bench.step();
    std::vector<BenchDraw> draws;
    // Arming also makes an effect sprite, so the draws are narrowed to the switch's own texture.
    // The cell comes first and the glow over it second.
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "00item.png")
            draws.push_back(d);
    ASSERT_EQ(draws.size(), 2u);
    const BenchDraw& cell = draws[0];
    EXPECT_EQ(cell.texture, "00item.png");
    EXPECT_EQ(cell.blend, 2);
    const GpuVertex* q = cell.quad(0);
    EXPECT_EQ(q[0].x, SX);
    // The picture sits 6 pixels up, the armed offset kept in the switch's first float.
    EXPECT_EQ(q[0].y, SY - 6);
    // Cell 34 of a grid of 20 cells a row.
    EXPECT_NEAR(q[0].u * 256.0f, 14 * 40 + 0.4f, 1e-3);
    // Cell 34 is 1 * 20 + 14, which means row 1 and column 14, so v starts at 40.
    EXPECT_NEAR(q[0].v * 256.0f, 40 + 0.4f, 1e-3);
    const BenchDraw& glow = draws[1];
    EXPECT_EQ(glow.blend, 4);
    const GpuVertex* g = glow.quad(0);
    EXPECT_EQ(g[0].x, SX - 20);
    EXPECT_EQ(g[0].y, SY - 20);
    // The alpha is the top byte of the vertex colour.
    EXPECT_EQ(g[0].colour >> 24, uint32_t(GIM_STRIKE_ARMED_GLOW)) << "the glow's alpha";
    EXPECT_NEAR(g[0].u * 256.0f, 18 * 40 + 0.4f, 1e-3) << "cell 38";
}

TEST_F(StrikeTest, TheFieldDrawsItsFlashAndItsTurningRingInOneAddedPrimitive)
{
    game_flags[FLAG_ARMING] = 1;
    ASSERT_NE(place_switch({5, 1, 0, 1, 0, 6}), nullptr);
    // The ring turns one degree an update, so 90 steps make a quarter turn that is easy to check.
    bench.step(90);
    const BenchDraw* ring = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "01menu.png")
            ring = &d;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->blend, 4);
    // Flash and ring share one primitive, the flash first, and the flash keeps its quad even at
    // alpha 0.
    ASSERT_EQ(ring->quad_count(), 2u);
    const GpuVertex* flash = ring->quad(0);
    EXPECT_EQ(flash[0].x, SX - 20);
    EXPECT_EQ(flash[0].colour >> 24, 0u) << "no flash";
    EXPECT_NEAR(flash[0].u * 256.0f, 280.4f, 1e-3);
    // The ring is 120 pixels wide around the centre (320, 220). Its top-left corner, 60 left and
    // 60 up, ends after the quarter turn 60 right and 60 up, at (380, 160).
    const GpuVertex* r = ring->quad(1);
    EXPECT_EQ(r[0].colour >> 24, 255u);
    // Turned 90 degrees about (x + 20, y + 20): the top-left corner sits at the top right.
    EXPECT_NEAR(r[0].x, SX + 80, 0.05);
    EXPECT_NEAR(r[0].y, SY - 40, 0.05);
}

// ---- the placed bonus sprite ----

using BonusTest = SwitchesTest;

TEST_F(BonusTest, APlacedSpriteFadesInOverFiftyEightFramesWithNoBoxThenPulses)
{
    // The first parameter 1 asks for the fade-in; with 0 the sprite is shown at once.
    Task* s = bench.place({.type = 47, .params = {1, 19, 1}, .x = 100, .y = 100});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->depth, TEST_DEPTH_BASE + 4);
    watch_boxes(s);
    // The alpha gains 5 a frame and is full at frame 51 (51 * 5 = 255). Then the tint drops by 15
    // a frame from 105 and reaches 0 at frame 58, where the state turns to shown. From there it
    // climbs by 3 to 60 at frame 78, holds one frame and falls again.
    const struct {
        int frame;
        int alpha, tint, state;
    } rows[] = {{0, 0, 105, 0},    {1, 5, 105, 0},  {51, 255, 105, 0}, {52, 255, 90, 0},
                {57, 255, 15, 0},  {58, 255, 0, 1}, {59, 255, 3, 1},   {78, 255, 60, 1},
                {79, 255, 60, 1},  {80, 255, 57, 1}};
    int n = 0;
    for (const auto& r : rows) {
        bench.step(r.frame - n);
        n = r.frame;
        EXPECT_EQ(s->sprite.corner_colours[2][3], r.alpha) << "frame " << r.frame;
        EXPECT_EQ(s->sprite.corner_colours[3][1], r.tint) << "frame " << r.frame;
        EXPECT_EQ(s->state, r.state) << "frame " << r.frame;
        // Row 0 is read before any step, when the watcher has not yet copied any boxes.
        if (r.frame > 0) {
            EXPECT_EQ(BoxWatch::of(HITBOX_TOUCH_SENSOR).size(), r.state == 1 ? 1u : 0u) << "frame " << r.frame;
        }
    }
    // The touch box is smaller than the 40 pixel picture: it starts 2 pixels in and 4 down and is
    // 36 wide.
    const SeenBox box = BoxWatch::of(HITBOX_TOUCH_SENSOR)[0];
    EXPECT_EQ(box.x, 102.0f);
    EXPECT_EQ(box.y, 104.0f);
    EXPECT_EQ(box.width, 36.0f);
}

TEST_F(BonusTest, TouchingItGivesTheItemOrNothingAndSpendsItsPlacement)
{
    bench.player(90, 90);
    // The bench keeps the placements of both passes, so each pass looks up its own by this index.
    size_t placed = 0;
    // Giving the item raises its pop-up, which holds play: the other case first.
    for (int32_t give : {0, 1}) {
        SCOPED_TRACE(give ? "given" : "not given");
        game_flags[130] = 0;
        // Sounds and the item count are cleared for each pass, so that the second is compared on
        // its own.
        bench.sounds.clear();
        bench.counts[19] = 0;
        Task* s = bench.place({.type = 47, .params = {0, 19, give}, .actions = {{130, FLAG_OP_SET, 1}}, .x = 100,
                               .y = 100});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->state, GIM_BONUS_SHOWN) << "shown at once";
        bench.player_boxes = {{HITBOX_PLAYER_BODY, 5, 13, 30, 30}};
        const TaskRef held(s);
        bench.step();
        EXPECT_FALSE(held.alive());
        EXPECT_EQ(bench.counts[19], give);
        EXPECT_EQ(bench.sound_ids(), give ? std::vector<int>{GIM_BONUS_SOUND} : std::vector<int>{});
        // Whether or not an item is given, the touch applies action 0 and spends the placement;
        // only the item and its sound depend on the third parameter.
        EXPECT_EQ(game_flags[130], 1);
        EXPECT_EQ(bench.placement(placed++)->spawnable, 0);
        bench.player_boxes.clear();
    }
}

TEST_F(BonusTest, ItemsEightyFiveToOneHundredFourShowTheCellsFiveFurtherOn)
{
    // Items 84 and 105 lie just outside the shifted range and keep their own cells, while 85 and
    // 104 are its ends. Cells lie ten to a row from u 620: item 85 shows cell 90, row 9 and column
    // 0, at (620, 360), and cell 109 is row 10 and column 9, at (620 + 9 * 40, 400).
    const struct {
        int32_t item, cell;
        float u, v;
    } cases[] = {{19, 19, 980, 40}, {84, 84, 780, 320}, {85, 90, 620, 360}, {104, 109, 980, 400}, {105, 105, 820, 400}};
    for (const auto& c : cases) {
        Task* s = bench.place({.type = 47, .params = {0, c.item, 1}, .x = 100, .y = 100});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->anim_seq, c.cell);
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "01menu.png");
        EXPECT_EQ(d.blend, 2);
        EXPECT_EQ(d.quad(0)[0].x, 100.0f);
        EXPECT_NEAR(d.quad(0)[0].u * 256.0f, c.u + 0.4f, 1e-3) << "item " << c.item;
        EXPECT_NEAR(d.quad(0)[0].v * 256.0f, c.v + 0.4f, 1e-3) << "item " << c.item;
        EXPECT_NEAR(d.quad(0)[2].x - d.quad(0)[0].x, 39.6f, 1e-4);
        // The sprite is removed so that the next pass again finds a single draw.
        slot_kill_screen_list(screen_list_index);
    }
}

}  // namespace
