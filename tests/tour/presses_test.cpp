// Short key taps as a player makes them, through the key state the window's
// event pump writes (a key down for a few frames, then up), on the screens
// where players found them lost: the menu key in the crypt, Right on the item
// page, X on the save screen's saved note. Where a screen takes keys on that
// frame the tap counts; where it takes none (a scroll holding play, the cursor
// on its way, the note still opening) the tap is used up there and never
// reaches a later frame. The other way round, taps made while dying (frames in
// which nothing reads the confirm key) are not kept for the game-over screen's
// choice.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "platform/keys.h"
#include "player/inventory.h"
#include "player/player.h"
#include "save/save_screen.h"
#include "screens/gameover.h"
#include "screens/menu.h"
#include "screens/menu_items.h"
#include "support/demo/courtyard_ways.h"
#include "support/game_run.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

struct PressesTest : GameRunTest, OnFoot {
    // A tap as the window passes it on: the key down before the next frame's
    // poll, up again after `frames` frames.
    static void tap(int vk, int frames)
    {
        keys_set_vk_state(vk, true);
        step(frames);
        keys_set_vk_state(vk, false);
        step();
    }
    static bool menu_open() { return made_by(menu_create) != nullptr; }
};

TEST_F(PressesTest, TapsOfAFewFramesCountWhereTheScreenTakesKeys)
{
    boot_to_play();
    if (HasFatalFailure())
        return;
    // Left from the start screen to the hole beside the courtyard's switch, and
    // down it: the screen scrolls down into the crypt.
    walk_to(float(DEMO_COURTYARD_HOLE_X) + 60.0f);
    input_script_keys({ACTION_LEFT});
    run_until([] { return held() && player_task->y > 300.0f; }, 300);
    input_script_keys({});
    ASSERT_TRUE(held()) << "falling into the crypt";
    {
        SCOPED_TRACE("Escape while the scroll holds play: refused, and not kept");
        tap(VK_ESCAPE, 3);
        run_until([] { return !held(); }, 120);
        step(30);
        EXPECT_FALSE(menu_open());
    }
    ASSERT_EQ(cur_screen, 2) << "in the crypt";
    run_until([] { return player_task->state == PLAYER_GROUND; }, 200);
    step(20);
    ASSERT_EQ(player_task->state, PLAYER_GROUND);
    {
        SCOPED_TRACE("Escape standing in the crypt: the menu opens");
        tap(VK_ESCAPE, 3);
        run_until([] { return menu_open(); }, 10);
        ASSERT_TRUE(menu_open());
    }
    Task* menu = made_by(menu_create);
    run_until([] { return menu_cursor_idle() && !(flag_words[0] & FW0_ACTIONS_OFF); }, 30);
    const auto place = [menu] { return menu->work[MENU_ITEMS_WORK_GROUP] * 64 + menu->work[MENU_ITEMS_WORK_SLOT]; };
    {
        SCOPED_TRACE("Right on the item page with the cursor at rest: it moves (to the other items)");
        ASSERT_EQ(place(), 0);
        tap(VK_RIGHT, 3);
        EXPECT_EQ(menu->work[MENU_ITEMS_WORK_GROUP], 3);
    }
    {
        SCOPED_TRACE("Right while the cursor is on its way: not a move, then or later");
        run_until([] { return menu_cursor_idle(); }, 30);
        tap(VK_LEFT, 1);
        const int back = place();
        ASSERT_NE(menu->work[MENU_ITEMS_WORK_GROUP], 3) << "left goes back";
        ASSERT_FALSE(menu_cursor_idle());
        tap(VK_RIGHT, 3);
        EXPECT_EQ(place(), back);
        run_until([] { return menu_cursor_idle(); }, 30);
        step(10);
        EXPECT_EQ(place(), back);
    }
    tap('X', 2);
    run_until([] { return !menu_open(); }, 60);
    ASSERT_FALSE(menu_open());

    // The crypt's save point: down opens the save screen, the first slot is written.
    walk_to(float(DEMO_SAVE_X) + 20.0f);
    step(20);
    tap(VK_DOWN, 2);
    run_until([] { return made_by(save_screen_create) != nullptr; }, 30);
    Task* screen = made_by(save_screen_create);
    ASSERT_NE(screen, nullptr);
    run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_SAVE_SELECT; }, 60);
    tap('Z', 2);
    {
        SCOPED_TRACE("X while the saved note opens: no key is read then");
        run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_SAVING; }, 200);
        ASSERT_EQ(screen->ints[SAVE_SCREEN_INT_STATE], SAVE_SCREEN_SAVING);
        tap('X', 1);
        run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] != SAVE_SCREEN_SAVING; }, 30);
        step(30);
        EXPECT_EQ(screen->ints[SAVE_SCREEN_INT_STATE], SAVE_SCREEN_SAVED) << "the note stays: the press is not kept";
    }
    {
        SCOPED_TRACE("X on the saved note: the note closes, the screen stays on its slots");
        tap('X', 3);
        run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_SAVE_SELECT; }, 30);
        EXPECT_EQ(screen->ints[SAVE_SCREEN_INT_STATE], SAVE_SCREEN_SAVE_SELECT);
        EXPECT_EQ(made_by(save_screen_create), screen);
        tap('X', 3);
        run_until([] { return made_by(save_screen_create) == nullptr; }, 60);
        EXPECT_EQ(made_by(save_screen_create), nullptr) << "X again leaves it";
    }

    // West into the crypt's foul water: the menu needs an item there.
    walk_to(120.0f);
    step(10);
    {
        SCOPED_TRACE("Escape in the foul water without item 36: refused");
        ASSERT_EQ(inv_counts[36], 0);
        const uint8_t area = coll_cell_at(player_task->x + 19.0f, player_task->y + 28.0f);
        ASSERT_TRUE(area >= 5 && area <= 14) << "water of the first kind, not " << int(area);
        tap(VK_ESCAPE, 3);
        step(20);
        EXPECT_FALSE(menu_open());
    }

    // Dying there on the last point of life, Z tapped again and again while the
    // player goes down: nothing reads the confirm key until the game-over screen
    // is up, and none of those taps reaches it.
    player_task->life = 1;
    int taps = 0;
    for (int f = 0; f < 1500 && !made_by(menu_gameover_create); f++) {
        if (player_task && player_task->life <= 0 && f % 4 == 0) {
            keys_set_vk_state('Z', true);
            step();
            keys_set_vk_state('Z', false);
            taps++;
        }
        step();
    }
    Task* over = made_by(menu_gameover_create);
    ASSERT_NE(over, nullptr);
    EXPECT_GT(taps, 10);
    const int32_t choice = over->work[GAMEOVER_WORK_CHOICE];
    step(300);
    EXPECT_EQ(made_by(menu_gameover_create), over) << "no confirm came";
    EXPECT_EQ(over->work[GAMEOVER_WORK_CHOICE], choice);
}

}  // namespace
