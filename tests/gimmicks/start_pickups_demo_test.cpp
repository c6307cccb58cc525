// The demo tree's start screen (field 1, room 2, screen 1, the courtyard's
// upper right): the real player walks its floor from where a new game starts,
// takes the pickups lying there (closing each item window) and fires the blade
// it found.
#include <gtest/gtest.h>

#include <cmath>

#include "data/userfiles.h"
#include "effects/subweapon.h"
#include "events/fieldctl.h"
#include "events/popup.h"
#include "gimmicks/bonus_sprite.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player.h"
#include "save/save.h"
#include "support/demo_game.h"
#include "support/demo/start_items.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"

namespace {

struct StartPickupsTest : DemoGameTest {
    void SetUp() override
    {
        DemoGameTest::SetUp();
        start(1, 2, 1, 320.0f, 392.0f);
        // The field-mode controller, as play starts: it reads the weapon keys.
        task_push_int(0);
        ASSERT_NE(task_create(FIELDCTL_TASK_LIST, fieldctl_create), nullptr);
        input_script_start();
        frame_step(3);
        ASSERT_EQ(player_task->state, PLAYER_GROUND);
    }
    // Walks to screen x along the floor, jumping where a step stops the walk and
    // closing every item window that opens on the way; false when the player
    // did not get there.
    static bool walk_to(float x)
    {
        float last = player_task->x;
        for (int n = 0; n < 900; n++) {
            if (ObjectBench::count_made_by(popup_item_get_create) > 0) {
                input_script_hold({ACTION_CONFIRM});
                input_script_hold({}, 3);
                continue;
            }
            if (std::abs(player_task->x - x) < 3.0f) {
                input_script_hold({}, 2);
                return true;
            }
            const int way = x > player_task->x ? ACTION_RIGHT : ACTION_LEFT;
            if (player_task->x == last && player_task->state == PLAYER_GROUND)
                input_script_hold({way, ACTION_JUMP}, 8);
            last = player_task->x;
            input_script_hold({way});
        }
        return false;
    }
};

constexpr int32_t FLOOR_ITEMS[] = {ITEM_LIFE, 40, 87, 20, 8, 107};

// The live objects made by `create` whose work word `slot` names one of the
// floor's items.
int floor_items_made_by(void (*create)(Task*), int slot)
{
    int n = 0;
    for (Task* t : ObjectBench::made_by(create))
        for (int32_t item : FLOOR_ITEMS)
            n += t->work[slot] == item ? 1 : 0;
    return n;
}

// The pictures of the floor's items still shown: each gives its item.
int floor_pictures()
{
    return floor_items_made_by(gim_bonus_sprite_create, 1);
}

TEST_F(StartPickupsTest, WalkingTheFloorTakesEveryPickupOnItAndTheBladeFires)
{
    // The menu's pickups lie a jump above the floor; these six on it.
    EXPECT_EQ(floor_pictures(), 6);
    ASSERT_TRUE(walk_to(150.0f));
    EXPECT_EQ(inv_counts[ITEM_LIFE], 1) << "the life pickup on the ramp";
    ASSERT_TRUE(walk_to(float(DEMO_TALK_KEY_X - 640 - 60)));
    EXPECT_EQ(inv_counts[40], 1) << "the warp item";
    EXPECT_EQ(inv_counts[87], 1) << "the map software";
    EXPECT_EQ(inv_counts[20], 0) << "the talk key lies further on";
    ASSERT_TRUE(walk_to(580.0f));
    EXPECT_EQ(inv_counts[20], 1) << "the talk key";
    EXPECT_EQ(inv_counts[8], 1) << "the blade";
    EXPECT_EQ(inv_counts[107], 31) << "its first thirty and the one beside it";
    EXPECT_EQ(floor_pictures(), 0);

    // Back toward the start, facing left, the blade selected with the next
    // sub-weapon key and thrown.
    ASSERT_TRUE(walk_to(300.0f));
    constexpr int next_sub_weapon = 12;
    // A jump on the way may have taken the menu's roller too: step to the blade.
    for (int n = 0; n < 4 && equipment_table[EQUIP_SLOT_SUB_WEAPON] != 8; n++) {
        input_script_hold({next_sub_weapon});
        input_script_hold({}, 2);
    }
    ASSERT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], 8);
    input_script_hold({ACTION_SUB_WEAPON});
    input_script_hold({}, 4);
    EXPECT_EQ(ObjectBench::count_made_by(subweapon_k8_create), 1);
    EXPECT_EQ(inv_counts[107], 30);
}

// What was taken before a save stays taken once it is loaded: neither the
// pickups nor their pictures come back, and nothing is given twice.
TEST_F(StartPickupsTest, PickupsTakenBeforeASaveStayTakenAfterItsLoad)
{
    EXPECT_EQ(floor_pictures(), 6);
    ASSERT_TRUE(walk_to(150.0f));
    ASSERT_TRUE(walk_to(580.0f));
    ASSERT_EQ(floor_pictures(), 0);
    save_build_image();
    // A save loads from the title, after the new game's reset of the counts.
    inv_new_game();
    ASSERT_TRUE(save_restore_image(save_build_buffer));
    input_script_hold({}, 10);
    EXPECT_EQ(floor_pictures(), 0);
    EXPECT_EQ(ObjectBench::count_made_by(popup_item_get_create), 0) << "no item window opens again";
    EXPECT_EQ(inv_counts[20], 1);
    EXPECT_EQ(inv_counts[107], 31);
}

}  // namespace
