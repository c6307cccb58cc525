/*
 * Plays the demo world by setting scripted keys and stepping frames, then reading the player's
 * position and state to choose the next key. Longer routes are built from walking, taking a
 * doorway and striking a switch, and each wait has a limit so that a blocked route ends. The
 * fixture sets up the clock, fade and input script that these moves run on.
 */
#include "support/on_foot.h"

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "events/fieldctl.h"
#include "events/popup.h"
#include "gimmicks/strike_switch.h"
#include "platform/clock.h"
#include "render/fade.h"
#include "render/view.h"
#include "support/demo/courtyard_ways.h"
#include "support/demo/crossroads.h"
#include "support/demo/rosters.h"
#include "support/object_bench.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "world/room_layer.h"
#include "world/wipe.h"
#include "world/world.h"

bool OnFoot::held()
{
    return (flag_words[0] & FIELDCTL_FW0_HELD) || (flag_words[4] & WIPE_FW4_RUNNING);
}

// Steps four frames when a window is open and none otherwise. The key is released after one frame
// so that a later press counts as a new one.
bool OnFoot::confirm_pickup()
{
    if (ObjectBench::made_by(popup_item_get_create).empty())
        return false;
    input_script_keys({ACTION_CONFIRM});
    step();
    input_script_keys({});
    step(3);
    return true;
}

// One plane of another view or field fails the check at once; with no planes, or only empty
// windows, the result is false as well.
bool OnFoot::room_tiles_drawn()
{
    int shown = 0;
    for (const Task* plane : ObjectBench::made_by(room_layer_create)) {
        if (plane->ints[ROOM_LAYER_INT_VIEW] != view_index || plane->ints[ROOM_LAYER_INT_FIELD] != cur_field)
            return false;
        shown += plane->work[ROOM_LAYER_WORK_COLUMNS] > 0 && plane->work[ROOM_LAYER_WORK_ROWS] > 0;
    }
    return shown > 0;
}

void OnFoot::walk_to(float x)
{
    // The player's middle is 20 pixels right of player_room_x. This walk stops within 10 pixels of
    // x, and the taps below close the rest.
    walk(x, [&] { return std::abs(player_room_x() + 20.0f - x) < 10.0f; });
    for (int f = 0; f < 200; f++) {
        if (confirm_pickup())
            continue;
        // For x = 300 and player_room_x 290, off is 10, so the next tap goes left. The side is
        // worked out anew each pass, which corrects an overshoot.
        const float off = player_room_x() + 20.0f - x;
        if (std::abs(off) < 6.0f && player_task->state == PLAYER_GROUND)
            break;
        if (off < 0.0f)
            input_script_keys({ACTION_RIGHT});
        else
            input_script_keys({ACTION_LEFT});
        step();
        input_script_keys({});
        // Lets the player come to rest before the distance is measured again.
        step(4);
    }
}

bool OnFoot::take_doorway(float x, uint8_t field, uint8_t room, int screen)
{
    walk_to(x + 20.0f);
    input_script_keys({ACTION_MENU_DOWN});
    step();
    input_script_keys({});
    const auto there = [&] { return cur_field == field && cur_room == room && (screen < 0 || cur_screen == screen); };
    // Being in the room is not enough: the wipe or scroll must be over and the player on the
    // ground, or the next keys could be lost. player_task is tested because it may be null
    // meanwhile.
    for (int f = 0; f < 900 && !(there() && !held() && player_task && player_task->state == PLAYER_GROUND); f++)
        step();
    EXPECT_TRUE(room_tiles_drawn()) << "the tiles of field " << int(cur_field) << " room " << int(cur_room);
    return there();
}

bool OnFoot::strike_switch(Task* strike, float middle)
{
    walk_to(middle);
    // One frame of the key toward the switch turns the player to face it.
    input_script_keys({middle < strike->x + 20.0f ? ACTION_RIGHT : ACTION_LEFT});
    step();
    // At most ten swings, each given 30 frames to land before the state is read again.
    for (int i = 0; i < 10 && strike->state == GIM_STRIKE_ARMED; i++) {
        input_script_keys({ACTION_MAIN_WEAPON});
        step();
        input_script_keys({});
        step(30);
    }
    return strike->state != GIM_STRIKE_ARMED;
}

void OnFoot::walk_hall_to(int room)
{
    while (cur_field == DEMO_HALL_FIELD && cur_room != room) {
        const int next = cur_room < room ? cur_room + 1 : cur_room - 1;
        // The targets only give a direction, as the walk ends on the room change. Going from room
        // 2 to 5 passes 3 and 4; when a walk fails to arrive the function just returns, so callers
        // check cur_room.
        walk(next > cur_room ? 800.0f : -200.0f, [&] { return cur_room == next && !held(); }, 1500);
        if (cur_room != next)
            return;
    }
}

void OnFoot::to_crossroads()
{
    walk(-200.0f, [] { return cur_screen == 0 && !held(); });
    ASSERT_EQ(cur_screen, 0);
    // The tile gate west of the strike switch opens once the switch is struck
    // (from its right, a swing at a time).
    const auto switches = ObjectBench::made_by(gim_strike_switch_create);
    ASSERT_EQ(switches.size(), 1u);
    // A middle 65 pixels right of the switch's x lies beyond its x + 20, so the player turns left
    // to strike.
    ASSERT_TRUE(strike_switch(switches[0], switches[0]->x + 65.0f));
    // Over the hole down into the crypt and the dog's pit.
    walk(-200.0f, [] { return cur_field == 0 && !held(); }, 1500,
         {float(DEMO_COURTYARD_HOLE_X + DEMO_COURTYARD_HOLE_W + 20), 190.0f});
    ASSERT_EQ(cur_field, 0) << "the courtyard's west doorway leads into the meadow " << int(cur_room) << " "
                            << int(cur_screen) << " " << player_room_x() << " " << player_task->y;
    ASSERT_TRUE(take_doorway(DEMO_MEADOW_DOOR_X, DEMO_CROSSROADS_FIELD, 0));
}

void OnFootTest::SetUp()
{
    DemoGameTest::SetUp();
    clock_use_fake(true);
    fade_reset();
    input_script_start();
}

bool OnFootTest::start_playing(uint8_t field, uint8_t room, uint8_t screen, float x, float y)
{
    start(field, room, screen, x, y);
    // The run window the game thread starts its loop with.
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
    // A fatal assertion inside start returns only from start, so it is checked for here before the
    // controls are created.
    return !HasFatalFailure() && play_controls_create();
}

void OnFootTest::TearDown()
{
    clock_use_fake(false);
    fade_reset();
    DemoGameTest::TearDown();
}
