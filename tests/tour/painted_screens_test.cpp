// The screens a player opens, watched as a player sees them: the menu's every
// page with the figure of the item page in every piece it can wear, the
// settings page's windows, the save screen with its question, the crypt's
// three shops, the keeper's talk, the warp screen with its ring, the game-over
// screen, a pickup's window, and the title with its extra stages. No cell they
// draw from a picture several painters share (support/demo/sheet_grid.h)
// shows a texel of the sheet's untouched grid: such a cell was cut where
// nobody painted.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/system.h"
#include "data/userfiles.h"
#include "events/shop.h"
#include "input/bindings.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "save/save_screen.h"
#include "screens/attract.h"
#include "screens/gameover.h"
#include "screens/menu.h"
#include "screens/menu_draw.h"
#include "screens/title.h"
#include "support/creature_blow.h"
#include "support/demo/courtyard_ways.h"
#include "support/demo/sheet_grid.h"
#include "support/demo/shop.h"
#include "support/drawn_frame.h"
#include "support/game_run.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "world/player_record.h"

namespace {

constexpr uint8_t PLAIN_FIELD = 10, PLAIN_ROOM = 0;  // a decoration and nothing else
constexpr uint8_t COURTYARD_FIELD = 1, COURTYARD_ROOM = 2, CRYPT_SCREEN = 2;
constexpr float FLOOR_Y = 440.0f;  // the plain room's and the crypt's lower floor
constexpr int PREVIOUS_PAGE = 16, NEXT_PAGE = 17;  // the page keys' actions
constexpr uint16_t KEEPER_TALK = 15;               // the crypt's talk point's text
constexpr int WARP_RING = 40, MAP_SOFTWARE = 87, BELL = 21;

// A cell of a picture, and how many of its texels hold the untouched grid.
using Cell = std::tuple<std::string, int, int, int, int>;

// Every cell the frames looked at drew from a grid sheet, with its bare texels.
struct BareCells {
    std::map<Cell, int> seen;

    void look(const DrawnFrame& frame)
    {
        for (const DrawnQuad& q : frame.quads) {
            if (!q.visible() || q.picture < 0)
                continue;
            const std::string& file = frame.pictures[size_t(q.picture)];
            const DemoSheetGrid* grid = demo_sheet_grid(file);
            const Cell cell{file, q.cell.x, q.cell.y, q.cell.w, q.cell.h};
            if (!grid || seen.count(cell))
                continue;
            const std::vector<uint32_t>& texels = drawn_quad_texels(frame, q);
            int bare = 0;
            for (size_t i = 0; i < texels.size(); i++) {
                const int x = q.cell.x + int(i) % q.cell.w, y = q.cell.y + int(i) / q.cell.w;
                bare += x < grid->w && y < grid->h && texels[i] == demo_sheet_grid_texel(*grid, x, y) ? 1 : 0;
            }
            seen[cell] = bare;
        }
    }
    // Fails for every cell seen with texels of the grid; true when some cell
    // of `file` was drawn at all.
    bool none_bare(const char* file) const
    {
        bool drawn = false;
        for (const auto& [cell, bare] : seen) {
            const auto& [name, x, y, w, h] = cell;
            drawn = drawn || name == file;
            EXPECT_EQ(bare, 0) << name << " cell (" << x << ", " << y << ") " << w << " x " << h << ": " << bare
                               << " texels of the bare grid";
        }
        return drawn;
    }
};

// Steps `frames` frames of a game run, looking at every third one and the last.
template <typename Run>
void watch_frames(Run& run, Eyes& eyes, BareCells& cells, int frames)
{
    for (int f = 0; f < frames; f++) {
        run.step();
        if (f % 3 != 2 && f != frames - 1)
            continue;
        eyes.look();
        cells.look(eyes.back(0));
    }
}

struct PaintedScreensTest : WatchedOnFootTest {
    TempUserDir user;
    BareCells cells;

    void SetUp() override
    {
        WatchedOnFootTest::SetUp();
        file_make_user_folder();
    }
    void watch(int frames) { watch_frames(*this, eyes, cells, frames); }
    // A press of the action, then `frames` frames with nothing held.
    void press(int action, int frames)
    {
        input_script_keys({action});
        watch(1);
        input_script_keys({});
        watch(frames);
    }
    bool none_bare(const char* file) const { return cells.none_bare(file); }
    // The pieces that open pages 2 to 6 worn, the memo binder and the music
    // disc with them.
    static void wear_every_page()
    {
        for (int worn : {86, 89, 90, 91, 93, 94, 95}) {
            inv_add(worn, 1, 0);
            if (!menu_item_equipped(uint8_t(worn)))
                inv_equip(worn);
            ASSERT_TRUE(menu_item_equipped(uint8_t(worn))) << "item " << worn;
        }
    }
    static bool menu_open() { return made_by(menu_create) != nullptr; }
};

// The item page, with every piece the figure may show held or chosen in turn:
// the main weapons, the sub-weapons and the use items, two frames each. Before,
// the frame, the header, its tabs, the clock's colon and all but five of the
// figure's pieces were bare cells of the menu sheet.
TEST_F(PaintedScreensTest, TheItemPageAndItsFigureInEveryPiece)
{
    ASSERT_TRUE(start_playing(PLAIN_FIELD, PLAIN_ROOM, 0, 200.0f, FLOOR_Y - 48.0f));
    watch(10);
    for (int held : {39, 41, 43, 44, 49, 55, 57, 60, 62, 64, int(ITEM_CAPACITY_UP)})
        inv_counts[held] = 1;
    press(ACTION_MENU, 60);
    ASSERT_TRUE(menu_open());
    const std::pair<int, std::vector<int>> choices[] = {
        {EQUIP_SLOT_MAIN_WEAPON, {0, 1, 2, 3, 4, 5, 6, 7}},
        {EQUIP_SLOT_SUB_WEAPON, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 75}},
        {EQUIP_SLOT_USE_ITEM, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 72, 73, 80, 81}},
    };
    for (const auto& [slot, items] : choices)
        for (int item : items) {
            equipment_table[slot] = uint8_t(item);
            watch(2);
        }
    EXPECT_TRUE(none_bare("01menu.png"));
}

// Every page of the menu, each optional one opened by its piece worn, the
// music page with a track playing. Before, the log and memo pages' list frame
// and the music and notices pages' panels were bare.
TEST_F(PaintedScreensTest, EveryMenuPage)
{
    ASSERT_TRUE(start_playing(PLAIN_FIELD, PLAIN_ROOM, 0, 200.0f, FLOOR_Y - 48.0f));
    wear_every_page();
    press(ACTION_MENU, 30);
    for (int page = 1; page <= 7; page++) {
        press(NEXT_PAGE, 20);
        if (page == 4)
            press(ACTION_CONFIRM, 20);  // a track plays: the lights flicker
    }
    EXPECT_TRUE(none_bare("01menu.png"));
}

// Each row of the settings page confirmed: its window or selector opened, a
// step right in it, and closed again; the last row's question asked. Before,
// the bars, the knob, the windows' title strip and the footer were bare.
TEST_F(PaintedScreensTest, TheSettingsPageWindows)
{
    ASSERT_TRUE(start_playing(PLAIN_FIELD, PLAIN_ROOM, 0, 200.0f, FLOOR_Y - 48.0f));
    press(ACTION_MENU, 30);
    press(PREVIOUS_PAGE, 20);
    for (int row = 0; row < 6; row++) {
        press(ACTION_CONFIRM, 25);
        press(ACTION_RIGHT, 6);
        press(ACTION_CANCEL, 15);
        ASSERT_TRUE(menu_open()) << "row " << row << " opened nothing";
        press(ACTION_DOWN, 2);
    }
    // Cancel answers the question by closing the menu.
    press(ACTION_CONFIRM, 25);
    press(ACTION_CANCEL, 10);
    EXPECT_TRUE(none_bare("01menu.png"));
}

// The crypt's save point: the save screen, a slot written and written over
// after its question; then the keeper's talk. Before, the talk's window drew
// the menu's window frame, bare.
TEST_F(PaintedScreensTest, TheSaveScreenAndTheKeepersTalk)
{
    ASSERT_TRUE(start_playing(COURTYARD_FIELD, COURTYARD_ROOM, CRYPT_SCREEN, float(DEMO_SAVE_X), FLOOR_Y - 48.0f));
    system_flag_set(SYSF_SAVE_ENABLED);
    watch(10);
    world_open_save_screen(player_task->x);
    watch(30);
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 3; i++)
            press(ACTION_CONFIRM, 30);
    press(ACTION_DOWN, 15);
    press(ACTION_CANCEL, 30);
    press(ACTION_CANCEL, 30);
    ASSERT_EQ(made_by(save_screen_create), nullptr);

    ASSERT_TRUE(player_start_talk(KEEPER_TALK, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 12; i++)
        press(ACTION_CONFIRM, 20);
    EXPECT_TRUE(none_bare("01menu.png"));
}

// Each of the crypt's three shop doors: up opens its shop, a choice is
// confirmed and the shop left.
TEST_F(PaintedScreensTest, TheCryptsThreeShops)
{
    ASSERT_TRUE(start_playing(COURTYARD_FIELD, COURTYARD_ROOM, CRYPT_SCREEN, float(DEMO_SAVE_X), FLOOR_Y - 48.0f));
    for (int door : {DEMO_SHOP_GOODS_DOOR_X, DEMO_SHOP_TALK_DOOR_X, DEMO_SHOP_PICKED_DOOR_X}) {
        player_task->x = float(door);
        watch(10);
        press(ACTION_UP, 0);
        for (int f = 0; f < 120 && !made_by(shop_create); f++)
            step();
        ASSERT_NE(made_by(shop_create), nullptr) << "the door at x " << door;
        watch(30);
        press(ACTION_CONFIRM, 30);
        press(ACTION_DOWN, 10);
        press(ACTION_CONFIRM, 30);
        press(ACTION_CONFIRM, 30);
        for (int i = 0; i < 6 && made_by(shop_create); i++)
            press(ACTION_CANCEL, 30);
    }
    EXPECT_TRUE(none_bare("01menu.png"));
}

// The warp screen with the ring (its map, then the ring turned), a pickup's
// window, and the game-over screen after a last blow. Before, the slide panel
// that the warp key brings in was a bare strip of the item sheet.
TEST_F(PaintedScreensTest, TheWarpScreenAPickupAndTheGameOver)
{
    ASSERT_TRUE(start_playing(PLAIN_FIELD, PLAIN_ROOM, 0, 300.0f, FLOOR_Y - 48.0f));
    ASSERT_TRUE(creature_blow_start());
    inv_counts[WARP_RING] = 1;
    inv_add(MAP_SOFTWARE, 1, 0);
    ASSERT_TRUE(inv_equip(MAP_SOFTWARE));
    watch(10);
    press(ACTION_WARP_SCREEN, 60);
    press(ACTION_ITEM, 60);
    press(ACTION_RIGHT, 30);
    press(ACTION_ITEM, 60);
    press(ACTION_CANCEL, 60);
    inv_add(BELL, 1, 1);  // with its item window
    watch(60);
    press(ACTION_CONFIRM, 60);

    player_task->life = 1;
    creature_blow_next_frame(true);
    for (int f = 0; f < 400 && !made_by(menu_gameover_create); f++)
        step();
    ASSERT_NE(made_by(menu_gameover_create), nullptr);
    watch(200);
    press(ACTION_DOWN, 30);
    EXPECT_TRUE(none_bare("00item.png"));
}

// The title, from the start-up check: its menu, and the extra stages' select
// with a pack's question asked and declined.
struct PaintedTitleTest : GameRunTest {
    PaintedTitleTest() { load = DemoLoad::drawn; }
    Eyes eyes;
    BareCells cells;

    void press(int action, int frames)
    {
        input_script_keys({action});
        watch_frames(*this, eyes, cells, 1);
        input_script_keys({});
        watch_frames(*this, eyes, cells, frames);
    }
};

TEST_F(PaintedTitleTest, TheTitleAndTheExtraStages)
{
    ASSERT_NE(task_create(0, title_startup_check_create), nullptr);
    run_until([] { return made_by(demo_attract_create) != nullptr; }, 20);
    press(ACTION_CONFIRM, 0);
    run_until([] { return made_by(title_create) != nullptr; }, 240);
    Task* title = made_by(title_create);
    ASSERT_NE(title, nullptr);
    run_until([&] { return title->work[TITLE_WORK_STAGE] == TITLE_STAGE_MENU; }, 1000);
    watch_frames(*this, eyes, cells, 30);
    press(ACTION_DOWN, 20);  // the extra stages, past the entries a new user lacks
    press(ACTION_CONFIRM, 120);
    press(ACTION_RIGHT, 30);
    press(ACTION_CONFIRM, 40);
    press(ACTION_RIGHT, 20);
    press(ACTION_CANCEL, 40);
    EXPECT_TRUE(cells.none_bare("01menu.png"));
}

}  // namespace
