// The final guardian's whole fight from hall room 8 of the demo world: blows on
// the first form, then without the key items its victory poses and the other
// exit, and with items 77 and 83 the way on through the later stages to the
// closing scene and the first exit.
#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "events/popup.h"
#include "core/task.h"
#include "guardians/bossroom.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "player/player.h"
#include "core/subslot.h"
#include "data/mapfile.h"
#include "render/view.h"
#include "world/tilegfx.h"
#include "player/inventory.h"
#include "support/demo/guardian8.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/guardian8_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 8;
constexpr int32_t BLOW_DAMAGE = 4;
constexpr uint16_t VICTORY_FLAG = 3040;
// The first form alone reaches nothing of a player where the gate left it.
constexpr FightBudget FIRST_FORM_BUDGET = {.cost = 8, .left = 269.0f, .right = 449.0f, .top = 228.0f};

struct Outcome {
    bool struck = false, transformed = false, closing = false;
    bool second_struck = false, core_struck = false;
    int32_t life = -1, last_lives = 0;
    uint32_t attacks = 0;  // bit n: the last form's stance was in state n
    int frames = 0;
};

using Guardian8FightTest = GuardianSetsFightTest<GUARDIAN8_DEMO_SET, GUARDIAN8_DEMO_ATTACK_SET, demo_guardian8_set>;

Outcome fight()
{
    fight_striker_start(guardian8_form_blow, BLOW_DAMAGE, BLOW_EVERY);
    Outcome o;
    for (; o.frames < 15000 && bossroom_slot == 8; o.frames++) {
        // The reward's item pop-up holds play until it is dismissed.
        fight_keys_confirm(o.frames);
        frame_step();
        if (const Task* c = bossroom_guardian_ref().get(); c && c->update_fn == guardian8_update) {
            o.transformed = o.transformed || c->state == GUARDIAN8_TRANSFORM;
            o.closing = o.closing || c->state == GUARDIAN8_CLOSING;
            o.life = c->life;
        }
        o.struck = o.struck || guardian8_armed_first_form() != nullptr;
        o.second_struck = o.second_struck || guardian8_armed_later_form(guardian8_second_form_hit) != nullptr;
        o.core_struck = o.core_struck || guardian8_armed_later_form(guardian8_tentacle_core_hit) != nullptr;
        if (const Task* f = guardian8_armed_last_form()) {
            o.last_lives = f->work[GUARDIAN8_LAST_WORK_LIVES];
            if (f->update_fn == guardian8_last_form_attack_update)
                o.attacks |= 1u << f->state;
        }
    }
    return o;
}

// The arena's front scenery band draws before the player: it holds nothing above
// the floor the player stands on, so the whole figure shows on it.
TEST_F(Guardian8FightTest, TheFrontSceneryHidesNoneOfThePlayerStandingOnTheFloor)
{
    ASSERT_TRUE(enter_from_hall(8, 20 * WORLD_START_LIFE));
    const Task* back = nullptr;
    for (int f = 0; f < 600 && !guardian8_armed_first_form(); f++) {
        frame_step();
        back = nullptr;
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == guardian8_scenery_back_create)
                back = &task_pool[i];
    }
    ASSERT_NE(guardian8_armed_first_form(), nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(player_task->state, PLAYER_GROUND);
    const float feet = player_task->y + 48.0f;
    const auto* pool = static_cast<const SubSlotPool*>(back->ptrs[1]);
    ASSERT_TRUE(pool && pool->count > 0);
    const auto* children = static_cast<const SubSlotPool*>(pool->slots[0].ptrs[TILELAYER_PTR_CHUNKS]);
    ASSERT_NE(children, nullptr);
    constexpr int FRONT_FIRST = 15;
    int front_tiles = 0;
    for (int i = FRONT_FIRST; i < children->count; i++) {
        const SubSlot& chunk = children->slots[i];
        const auto* layer = static_cast<const MapLayer*>(chunk.ptrs[CHUNK_PTR_LAYER]);
        ASSERT_NE(layer, nullptr);
        const uint16_t* plane = layer->tiles + chunk.ints[CHUNK_INT_PLANE];
        for (int r = 0; r < layer->height; r++)
            for (int c = 0; c < layer->width; c++)
                if (plane[r * layer->width + c]) {
                    front_tiles++;
                    EXPECT_GE(float(r * 20), feet) << "child " << i << " row " << r << " column " << c;
                }
    }
    EXPECT_GT(front_tiles, 0) << "the front band draws the floor's face";
}

// The guardian's shots, orbs and effects draw at the front depth of the hall
// room the arena is shown over; the controller lays its black backdrop ten
// under the depth its objects draw from, which the guardian map's planes up
// to its main layer set. Entered from hall room 8, the backdrop lies behind
// that front depth: nothing drawn there is hidden (the last form's ground
// shots, the reward orb).
TEST_F(Guardian8FightTest, TheArenasBackdropLiesBehindWhatTheHallsFrontDepthDraws)
{
    ASSERT_TRUE(enter_from_hall(8, 20 * WORLD_START_LIFE));
    for (int f = 0; f < 600 && !bossroom_guardian_ref().get(); f++)
        frame_step();
    const Task* c = bossroom_guardian_ref().get();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->update_fn, guardian8_update);
    EXPECT_GT(foreground_depth, c->depth) << "the objects' depth " << object_depth_base;
}

TEST_F(Guardian8FightTest, WithoutTheKeyItemsTheFirstFormWinsAndTheRoomLeavesByItsOtherExit)
{
    ASSERT_TRUE(enter_from_hall(8, FIRST_FORM_BUDGET.life()));
    const Outcome o = fight();
    EXPECT_TRUE(o.struck);
    EXPECT_FALSE(o.transformed);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << o.frames << " frames";
    expect_fight_within(FIRST_FORM_BUDGET);
    EXPECT_EQ(o.life, 1) << "unbeaten";
    for (int f = 0; f < 120; f++)
        frame_step();
    EXPECT_EQ(game_flags[VICTORY_FLAG], 0);
    EXPECT_EQ(inv_count(29), 0) << "no figure, no grant";
    EXPECT_EQ(input_lock_mask, -1) << "the controller's destroy frees input";
    EXPECT_EQ(flag_words[2] & (0x80000u | 0x4000u), 0u);
    EXPECT_EQ(guardian8_fight_tasks(), 0);
}

TEST_F(Guardian8FightTest, WithItemsSeventySevenAndEightyThreeTheFightGoesOnToTheClosingAndWins)
{
    ASSERT_TRUE(enter_from_hall(8, GUARDIAN8_WHOLE_FIGHT.life()));
    guardian8_key_items();
    const int32_t granted = inv_count(29);
    const Outcome o = fight();
    EXPECT_TRUE(o.transformed);
    EXPECT_TRUE(o.closing);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << o.frames << " frames";
    EXPECT_EQ(o.life, 0);
    EXPECT_TRUE(o.second_struck);
    EXPECT_TRUE(o.core_struck);
    EXPECT_EQ(o.last_lives, 9) << "the last form's tenth life spent in its fall";
    EXPECT_NE(o.attacks & (1u << 3), 0u) << "the stance attacked";
    EXPECT_EQ(inv_count(29), granted + 1) << "item 29 once";
    expect_fight_within(GUARDIAN8_WHOLE_FIGHT);
    // Won, the fight leads out before the meadow's farewell door.
    expect_won_and_left(8, VICTORY_FLAG, guardian8_fight_tasks, FightBanner::None, {0, 0});
}

}  // namespace
