// Guardian 1's whole fight from hall room 1 of the demo world: the gate's entry,
// the emergence, orbs from the weapon arm, blows on the open core through the
// phase change and the cannon, the collapse, the banner, the fade and the room's
// first exit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "events/popup.h"
#include "guardians/bossroom.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/shot.h"
#include "input/bindings.h"
#include "player/player.h"
#include "render/anim.h"
#include "support/demo/guardian1.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/guardian0_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 4;
// A player who stands where the gate left it, under the colossus's weapon arm,
// is in reach of slams, orbs and the thrown weapon, which knock it either way.
constexpr FightBudget BUDGET = {.cost = 22, .left = 310.0f, .right = 600.0f, .top = 366.0f};

// Set by the test: the core is struck only once the phase at hand has shown its
// attack (an orb while armoured, the cannon once exposed).
bool striking = false;

// The demo world with guardian 1's six sets parsed into the set table.
using Guardian1FightTest = GuardianSetsFightTest<GUARDIAN1_SET_BODY, GUARDIAN1_SET_WEAPON, demo_guardian1_set>;

TEST_F(Guardian1FightTest, TheColossusFromHallRoomOneIsWonAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(1, BUDGET.life()));
    striking = false;
    fight_striker_start(guardian1_weak_point_blow, BLOW_DAMAGE, BLOW_EVERY, &striking);

    bool made = false, orbs = false, changed = false, cannon = false, collapsed = false, banner = false,
         faded = false;
    int frames = 0;
    for (; frames < 6000 && bossroom_slot == 1; frames++) {
        // The hall's probe, reached when a slam knocks the player back, opens its
        // window over the fight: confirmed away.
        fight_keys_confirm(frames);
        frame_step();
        orbs = orbs || tasks_made_by({guardian1_orb_create}) > 0;
        if (const Task* g = bossroom_guardian_ref().get()) {
            if (g->create_fn != guardian1_create)
                continue;
            made = true;
            changed = changed || g->work[GUARDIAN1_WORK_PHASE] == 2;
            cannon = cannon || tasks_made_by({guardian1_weapon_create}) > 0;
            striking = g->work[GUARDIAN1_WORK_PHASE] == 0 ? orbs : g->work[GUARDIAN1_WORK_PHASE] == 1 || cannon;
            collapsed = collapsed || g->state == GUARDIAN1_COLLAPSE;
            banner = banner || g->state == GUARDIAN1_BANNER;
            faded = faded || g->state == GUARDIAN1_FADE;
        }
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(orbs);
    EXPECT_TRUE(changed) << "the armour fell";
    EXPECT_TRUE(cannon);
    EXPECT_TRUE(collapsed);
    EXPECT_TRUE(banner);
    EXPECT_TRUE(faded);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_fight_within(BUDGET);
    expect_won_and_left(1, 2780, guardian1_fight_tasks, FightBanner::Shown);
}

// A player who stands left of the core, where its weak point is struck from,
// and strikes it there keeps the core on the screen with that stand free. The
// colossus walks onto a player left of the line where it turns, and on into
// the wall while the player stays there: the demo's colossus stands with its
// core far enough right of that line, and its steps are short enough that its
// turns keep the core off the right wall. Checked over the whole fight, both
// phases.
TEST_F(Guardian1FightTest, APlayerLeftOfTheCoreKeepsItOnTheScreenWithRoomToStrikeFromThere)
{
    // The blade reaches 40 to 80 pixels right of the player's left edge: its
    // middle stands about this far left of the core's left edge to strike.
    constexpr float STAND = 40.0f, WALL = 20.0f, RIGHT_WALL = 620.0f, WIDTH = float(PLAYER_WIDTH);
    ASSERT_TRUE(enter_from_hall(1, 352));
    striking = true;
    fight_striker_start(guardian1_weak_point_blow, 2, 90, &striking);
    float lowest = 640.0f, highest = 0.0f;
    int frames = 0, seen = 0;
    for (; frames < 9000 && bossroom_slot == 1 && player_task && player_task->life > 0; frames++) {
        const Task* g = bossroom_guardian_ref().get();
        const AnimInstance* body = g && g->create_fn == guardian1_create && g->state < GUARDIAN1_DEFEAT
                                       ? static_cast<const AnimInstance*>(g->ptrs[GUARDIAN1_PTR_MODEL])
                                       : nullptr;
        const AnimPartState* core = body ? body->parts_by_id[GUARDIAN1_PART_CORE] : nullptr;
        std::vector<int> keys;
        if (core && core->pose && core->pose->cell && g->state != GUARDIAN1_INTRO && g->state != GUARDIAN1_EMERGE) {
            float sx, sy;
            room_get_scroll(view_index, &sx, &sy);
            const float left = g->x - sx + core->x - core->pose->cell->width / 2.0f;
            lowest = std::min(lowest, left);
            highest = std::max(highest, left + core->pose->cell->width);
            seen++;
            // Walks to its stand left of the core and waits there.
            const float mid = player_task->x + WIDTH / 2.0f, spot = std::max(left - STAND, WALL + WIDTH);
            if (std::abs(mid - spot) > 8.0f)
                keys.push_back(mid < spot ? ACTION_RIGHT : ACTION_LEFT);
        }
        if (frames % 4 == 0 && tasks_made_by({popup_item_get_create, popup_pickup_create}))
            keys = {ACTION_CONFIRM};
        input_script_hold_list(keys);
        frame_step();
    }
    ASSERT_GT(seen, 0);
    std::printf("the core kept within %.0f..%.0f over %d frames\n", lowest, highest, frames);
    EXPECT_GE(lowest, WALL + WIDTH + STAND) << "the core came too near the left wall to be struck from its left";
    EXPECT_LE(highest, RIGHT_WALL) << "the core went behind the right wall";
    EXPECT_EQ(bossroom_slot, -1) << "won and left";
}

}  // namespace
