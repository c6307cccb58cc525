// The warp-destination screen on the demo game, driven by keys from the
// field-mode controller's warp key: the map and ring views and the fades
// between them, the turns and the list switch, the initial cursor, the warp
// with its effect and fade, every way out giving back what the controller set,
// the music duck, and the player's death.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "audio/se.h"
#include "audio/snd.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "data/text_env.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_hazard.h"
#include "player/player_pose.h"
#include "player/progress.h"
#include "screens/menu_warp.h"
#include "screens/slide_panel.h"
#include "support/demo_game.h"
#include "support/demo/warp.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "support/test_sounds.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

// These are the sound numbers that SetUp hands to test_sounds_load, so a further sound checked
// with test_sound_on belongs both here and in that list.
constexpr int SOUND_MOVE = 18, SOUND_SWITCH = 58, SOUND_REFUSED = 91, SOUND_WARP = 114, SOUND_OPEN = 120,
              SOUND_BACK = 121;
// The two items work differently in these tests: for ITEM_WARP a count in the inventory is enough,
// while ITEM_TWIN_LISTS is put on through equip().
constexpr int ITEM_WARP = 40, ITEM_TWIN_LISTS = 103;

// Scans the task pool in slot order and returns the first active record with this creator, or
// null. Inactive records are passed over, whatever create_fn they still hold.
Task* made_by(TaskFn creator)
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == creator)
            return &task_pool[i];
    return nullptr;
}

// Adds up the matches as 0 or 1, which lets a test prove that a second task of a kind was not
// made, or that none is left.
int count_made_by(TaskFn creator)
{
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        n += task_pool[i].active && task_pool[i].create_fn == creator;
    return n;
}

// A destination line of text 7.
TextCodes destination(uint16_t list, uint16_t icon, uint16_t field, uint16_t room = 0, uint16_t screen = 0)
{
    // The order of the numbers matters: list, 842, icon, field, room, screen, then the position
    // the player arrives at. Without room and screen arguments the place is room 0, screen 0 of
    // the field.
    return text_number_list({list, 842, icon, field, room, screen, 300, 380});
}

// The fixture owns the text data: entries is an editable copy of the demo texts and text_image is
// the storage they are installed into. Changing entries has no effect on the game until
// use_texts() installs them again.
struct MenuWarpTest : DemoGameTest {
    std::vector<uint16_t> text_image;
    std::vector<TextCodes> entries = text_demo_entries(false);
    Task* ctl = nullptr;

    void SetUp() override
    {
        // The base fixture has to be set up first, because the sounds are loaded into its data and
        // the texts go into its environment.
        DemoGameTest::SetUp();
        test_sounds_load(data, {SOUND_MOVE, SOUND_SWITCH, SOUND_REFUSED, SOUND_WARP, SOUND_OPEN, SOUND_BACK});
        input_script_start();
        use_texts();
    }
    void TearDown() override
    {
        // Sound and text state are reset before the base fixture is taken down, the reverse of the
        // order in SetUp.
        snd_reset();
        text_env_reset();
        DemoGameTest::TearDown();
    }
    void use_texts() { TextTest::install(text_base_table, text_image, entries); }
    // Destinations: home in the courtyard, then the given lines.
    void use_destinations(std::vector<TextCodes> lines)
    {
        // Home goes in front, so it is entry 0 of list 0 and the first list-0 line a test passes
        // becomes entry 1. It names field 1, room 2, screen 1, the place where play() starts by
        // default.
        lines.insert(lines.begin(), text_number_list({0, 1, 2, 1, 280, 152}));
        entries[7] = text_join_lines(lines);
        use_texts();
    }
    // A game in the courtyard's start screen with the controller and the warp item.
    void play(uint8_t field = 1, uint8_t room = 2, uint8_t screen = 1, float x = 300.0f)
    {
        // A failed assertion in this helper only returns from the helper, so the test itself goes
        // on; tests therefore check the screen pointer they get from open().
        start(field, room, screen, x, 392.0f);
        task_push_int(0);
        ctl = task_create(FIELDCTL_TASK_LIST, fieldctl_create);
        ASSERT_NE(ctl, nullptr);
        inv_counts[ITEM_WARP] = 1;
    }
    static void equip(int item)
    {
        // The count is set first, so that the item is owned by the time it is equipped.
        inv_counts[item] = 1;
        ASSERT_TRUE(inv_equip(item));
    }
    // The warp key pressed for one frame: the screen it opened.
    Task* open()
    {
        // input_script_hold also runs the frame, so the screen already exists and has had its
        // opening frame when its task is looked up. The result is null if the key opened nothing.
        input_script_hold({ACTION_WARP_SCREEN});
        return made_by(menu_warp_create);
    }
    // Open, then through the map's fade into the ring view with its panel in.
    Task* open_ring()
    {
        Task* s = open();
        if (!s)
            return nullptr;
        // The frame without keys ends the press of the warp key. The item key then starts the
        // change to the ring, and 20 more frames outlast both the 11-frame map fade and the old
        // panel's way out. The state is not checked here, so callers assert MENU_WARP_RING
        // themselves.
        input_script_hold({});
        input_script_hold({ACTION_ITEM});
        input_script_hold({}, 20);
        return s;
    }
    static void expect_given_back()
    {
        // Shared check for a finished screen: the task is gone, the transition pause is lifted,
        // the flag bits in three words are clear and the player runs its own update again. It
        // holds after a plain close as well as after a completed warp.
        EXPECT_EQ(made_by(menu_warp_create), nullptr);
        EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
        EXPECT_EQ(flag_words[0] & (0x40000u | 0x400000u | 0x800000u), 0u);
        EXPECT_EQ(flag_words[1] & 0x400000u, 0u);
        EXPECT_EQ(flag_words[2] & 0x100000u, 0u);
        ASSERT_NE(player_task, nullptr);
        EXPECT_EQ(player_task->update_fn, player_update);
    }
};

TEST_F(MenuWarpTest, FromTheWarpKeyThroughTheRingToThePlayerStandingThere)
{
    // Home, a hall in field 0 and a room of the current field.
    use_destinations({destination(0, 1, 0, 1), destination(0, 2, 1)});
    // List 0 is now home (field 1), the hall (field 0) and the room in field 1, entries 0 to 2.
    // The player stands in field 1, which both entry 0 and entry 2 match, so the cursor check
    // below tells the last match from the first.
    play();
    Task* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, MENU_WARP_MAP);
    EXPECT_EQ(s->pause_mask, 0u);
    Task* panel = static_cast<Task*>(s->ptrs[MENU_WARP_PTR_PANEL]);
    ASSERT_NE(panel, nullptr) << "the warp item brings the map view's hint";
    EXPECT_EQ(panel->ints[SLIDE_PANEL_INT_LINE], 44);
    ASSERT_EQ(warp_lists[0].count, 3) << "home, the hall and the room in field 1";
    EXPECT_EQ(s->work[MENU_WARP_WORK_LIST], 0);
    EXPECT_EQ(s->work[MENU_WARP_WORK_CURSOR0], 2) << "the last list-0 entry of the current field";
    EXPECT_EQ(s->work[MENU_WARP_WORK_CURSOR1], 0) << "field 10, the twin of field 1";

    input_script_hold({ACTION_WARP_SCREEN}, 3);
    ASSERT_TRUE(s->active) << "the opening press, held, does not close it";
    input_script_hold({ACTION_ITEM});
    EXPECT_EQ(s->state, MENU_WARP_MAP_TO_RING);
    EXPECT_TRUE(test_sound_on(SOUND_OPEN));
    EXPECT_EQ(panel->state, SLIDE_PANEL_LEAVING);
    EXPECT_NE(flag_words[2] & MENU_WARP_FW2_LEAVING_MAP, 0u);
    // A slow panel: 15 more updates to leave, past the map's 11-frame fade.
    panel->floats[SLIDE_PANEL_FLOAT_ANGLE] = -60.0f;
    // The map loses 25 a frame: ten frames take 255 to 5 and the eleventh ends at 0. The change of
    // view waits for the slower of fade and panel, here the panel, whose 15 updates are the 10, 4
    // and 1 frames stepped from here on.
    input_script_hold({}, 10);
    EXPECT_EQ(s->work[MENU_WARP_WORK_MAP_ALPHA], 5);
    input_script_hold({}, 4);
    EXPECT_EQ(s->work[MENU_WARP_WORK_MAP_ALPHA], 0);
    EXPECT_EQ(s->state, MENU_WARP_MAP_TO_RING) << "the old panel is still sliding out";
    EXPECT_EQ(s->ptrs[MENU_WARP_PTR_PANEL], panel);
    input_script_hold({});
    ASSERT_EQ(s->state, MENU_WARP_RING) << "the ring view begins as the old panel ends";
    EXPECT_EQ(s->work[MENU_WARP_WORK_MAP_ALPHA], 255);
    Task* ring_panel = static_cast<Task*>(s->ptrs[MENU_WARP_PTR_PANEL]);
    ASSERT_NE(ring_panel, nullptr);
    EXPECT_EQ(ring_panel->ints[SLIDE_PANEL_INT_LINE], 45);
    EXPECT_NE(flag_words[1] & MENU_WARP_FW1_RING, 0u);

    // One turn to the left: the cursor moves on from field 1's room to home.
    input_script_hold({ACTION_LEFT}, 10);
    EXPECT_EQ(s->state, MENU_WARP_RING);
    EXPECT_EQ(s->work[MENU_WARP_WORK_CURSOR0], 0);
    // A frame without keys separates the two turns, so the second one starts from a new press.
    // Together they take the cursor from 2 round to 0 and on to 1.
    input_script_hold({});
    input_script_hold({ACTION_LEFT}, 10);
    ASSERT_EQ(s->work[MENU_WARP_WORK_CURSOR0], 1) << "the hall in field 0";

    input_script_hold({ACTION_CONFIRM});
    EXPECT_EQ(s->state, MENU_WARP_EFFECT);
    EXPECT_TRUE(test_sound_on(SOUND_WARP));
    EXPECT_EQ(s->work[MENU_WARP_WORK_OVERLAY], 0);
    EXPECT_EQ(player_task->draw_fn, obj_nop_callback) << "the player is hidden under the effect";
    ASSERT_NE(made_by(menu_warp_effect_create), nullptr);
    int effect_frames = 0;
    // The limit of 60 keeps a stuck effect from hanging the test. The warp key goes down on even
    // counts and up on odd ones, so it is pressed afresh again and again instead of being held
    // once.
    while (s->state == MENU_WARP_EFFECT && effect_frames < 60) {
        // Presses of the warp key: once confirmed it cannot be closed.
        input_script_hold(effect_frames % 2 ? std::initializer_list<int>{} : std::initializer_list<int>{ACTION_WARP_SCREEN});
        effect_frames++;
    }
    EXPECT_TRUE(s->active);
    // The effect needs 17 + 26 = 43 updates. The frame of the confirm press already ran one, which
    // leaves 42 for the loop.
    EXPECT_EQ(effect_frames, 42) << "17 + 26 effect updates, the first in the frame of the press";
    EXPECT_EQ(s->state, MENU_WARP_TO_BLACK);
    EXPECT_EQ(made_by(menu_warp_effect_create), nullptr);
    // The fade to black takes 26 frames: 25 leave the state as it was, and the next one reaches
    // full overlay. The field changes one frame later still, so the old field is never swapped
    // while it can be seen.
    input_script_hold({}, 25);
    EXPECT_EQ(s->state, MENU_WARP_TO_BLACK);
    input_script_hold({});
    EXPECT_EQ(s->state, MENU_WARP_WARPING);
    EXPECT_EQ(s->work[MENU_WARP_WORK_OVERLAY], 255);
    EXPECT_EQ(cur_field, 1);
    input_script_hold({});
    EXPECT_EQ(cur_field, 0);
    EXPECT_EQ(cur_room, 1);
    EXPECT_EQ(cur_screen, 0);
    EXPECT_EQ(player_task->x, 300.0f);
    expect_given_back();

    // Play resumes: the player's own callbacks are back and it falls to the floor.
    input_script_hold({}, 30);
    EXPECT_NE(player_task->draw_fn, obj_nop_callback);
    // The destination's y is 380, so a larger value shows that the player has moved down from the
    // arrival point and is being updated again.
    EXPECT_GT(player_task->y, 380.0f);
}

TEST_F(MenuWarpTest, EveryWayOutGivesBackWhatTheControllerSet)
{
    const struct {
        const char* what;
        bool ring;                       // from the ring view
        std::vector<int> turn;           // held on the frame before the key
        std::initializer_list<int> key;  // pressed for one frame
        bool closes;
        // Read only for rows that do not close the screen; the closing rows just carry a 0.
        int state_after;
    } cases[] = {
        {"the warp key in the map view", false, {}, {ACTION_WARP_SCREEN}, true, 0},
        {"cancel in the map view", false, {}, {ACTION_CANCEL}, true, 0},
        {"the warp key in the ring view", true, {}, {ACTION_WARP_SCREEN}, true, 0},
        {"the warp key while the ring turns", true, {ACTION_RIGHT}, {ACTION_WARP_SCREEN}, true, 0},
        {"cancel in the ring view goes back to the map", true, {}, {ACTION_CANCEL}, false, MENU_WARP_RING_TO_MAP},
        {"the item key in the ring view goes back to the map", true, {}, {ACTION_ITEM}, false,
         MENU_WARP_RING_TO_MAP},
    };
    play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // These two bits are set by hand before the screen opens, so that expect_given_back()
        // proves the close clears them and does not pass merely because they were never set.
        flag_words[0] |= 0x400000u | 0x800000u;
        Task* s = c.ring ? open_ring() : open();
        ASSERT_NE(s, nullptr);
        // Ends the press that opened the map view; without it the warp key of the first row would
        // count as still held and would not close the screen.
        input_script_hold({});
        if (!c.turn.empty()) {
            input_script_hold({ACTION_RIGHT});
            // ACTION_RIGHT turns toward the previous entry, so the key that follows arrives in the
            // middle of a turn.
            EXPECT_EQ(s->state, MENU_WARP_TURN_PREVIOUS);
        }
        input_script_hold(c.key);
        if (c.closes) {
            EXPECT_FALSE(s->active);
            expect_given_back();
        } else {
            ASSERT_TRUE(s->active);
            EXPECT_EQ(s->state, c.state_after);
            EXPECT_TRUE(test_sound_on(SOUND_BACK));
            // Going back to the map is not a way out by itself. The screen must settle in the map
            // view and drop the ring bit, and only then does the warp key close it.
            input_script_hold({}, 30);
            EXPECT_EQ(s->state, MENU_WARP_MAP);
            EXPECT_EQ(flag_words[1] & MENU_WARP_FW1_RING, 0u);
            input_script_hold({ACTION_WARP_SCREEN});
            expect_given_back();
        }
        // All rows share one game. The 12 frames let the music duck and leaving panels finish, and
        // stopping the sounds keeps one row's SOUND_BACK from satisfying the next row's check.
        input_script_hold({}, 12);
        se_stop_all();
    }
}

TEST_F(MenuWarpTest, TheMarksBlinkPhaseFlipsEveryThirtyFrames)
{
    play();
    Task* s = open();
    ASSERT_NE(s, nullptr);
    std::vector<int> flips;
    int phase = s->work[MENU_WARP_WORK_BLINK_PHASE];
    EXPECT_EQ(phase, 0);
    // The count starts at 2 because open() already ran frame 1. Running to 125 takes in the flips
    // at 30, 60, 90 and 120 and stops short of a fifth.
    for (int f = 2; f <= 125; f++) {
        input_script_hold({});
        if (s->work[MENU_WARP_WORK_BLINK_PHASE] != phase) {
            phase = s->work[MENU_WARP_WORK_BLINK_PHASE];
            flips.push_back(f);
        }
    }
    EXPECT_EQ(flips, (std::vector<int>{30, 60, 90, 120})) << "counted from the frame that opened it";
}

TEST_F(MenuWarpTest, ThePlayersDeathEndsTheScreenAndItsPanelsAtOnce)
{
    play();
    // Item 82 is the one the hint panel test uses as its hint item. The panel count below covers
    // any slide panel, not only the one the screen keeps in its panel slot.
    inv_counts[82] = 1;
    Task* s = open();
    ASSERT_NE(s, nullptr);
    Task* panel = static_cast<Task*>(s->ptrs[MENU_WARP_PTR_PANEL]);
    ASSERT_NE(panel, nullptr);
    player_task->life = 0;
    frame_step();
    EXPECT_FALSE(s->active);
    EXPECT_FALSE(panel->active) << "ended with it, not slid out";
    EXPECT_EQ(count_made_by(menu_slide_panel_create), 0);
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
    EXPECT_EQ(player_task->update_fn, player_update);
}

TEST_F(MenuWarpTest, WithoutAWarpItemOrWithItsBitTheRingViewCannotBeEntered)
{
    const struct {
        const char* what;
        int16_t warp_item, hint_item;
        uint32_t fw1;
        bool map_panel, no_warp_panel;
        // Rows that leave this out get false and use the demo destinations.
        bool no_places = false;
    } cases[] = {
        {"the warp item, but no place the world has", 1, 0, 0, true, false, true},
        {"no warp item, no hint item", 0, 0, 0, false, false},
        {"no warp item, the hint item", 0, 1, 0, false, true},
        {"the warp item with the no-warp bit", 1, 0, MENU_WARP_FW1_NO_WARP, false, true},
    };
    play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        inv_counts[ITEM_WARP] = c.warp_item;
        inv_counts[82] = c.hint_item;
        flag_words[1] = c.fw1;
        // The single line for field 40 names a place the world does not have, so it is dropped and
        // no destination is left, not even home.
        entries[7] = c.no_places ? text_number_list({0, 40, 0, 0, 0, 0}) : text_demo_entries(false)[7];
        use_texts();
        se_stop_all();
        Task* s = open();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ptrs[MENU_WARP_PTR_PANEL] != nullptr, c.map_panel);
        Task* hint = static_cast<Task*>(s->ptrs[MENU_WARP_PTR_NO_WARP_PANEL]);
        ASSERT_EQ(hint != nullptr, c.no_warp_panel);
        if (hint)
            EXPECT_EQ(hint->ints[SLIDE_PANEL_INT_LINE], 267);
        input_script_hold({});
        input_script_hold({ACTION_ITEM});
        // The item key leaves the map view in place in all four rows. Only the row that has the
        // item but no places answers with the refusal sound; the others stay silent.
        EXPECT_EQ(s->state, MENU_WARP_MAP);
        EXPECT_FALSE(test_sound_on(SOUND_OPEN));
        EXPECT_EQ(test_sound_on(SOUND_REFUSED), c.no_places);
        input_script_hold({ACTION_WARP_SCREEN});
        EXPECT_FALSE(s->active);
        if (hint)
            EXPECT_EQ(hint->state, SLIDE_PANEL_LEAVING) << "it slides out by itself";
        input_script_hold({}, 12);
        // The bits were written straight into the word, so they are cleared here before the next
        // row opens the screen.
        flag_words[1] = 0;
    }
}

TEST_F(MenuWarpTest, TheInitialCursorFollowsTheCurrentFieldAndItsTwin)
{
    // List 0: home (field 1), 3, 7, 7, 6; list 1: 12, 7, 16, 10.
    use_destinations({destination(0, 1, 3), destination(0, 2, 7), destination(0, 3, 7), destination(0, 4, 6),
                      destination(1, 5, 12), destination(1, 6, 7), destination(1, 7, 16), destination(1, 8, 10),
                      destination(0, 9, 40), destination(1, 9, 3, 4), destination(0, 9, 3, 0, 6)});
    const struct {
        const char* what;
        uint8_t field, room;
        bool twin_lists;
        int list, cursor0, cursor1;
    } cases[] = {
        {"field 3 and its twin 12", 3, 0, false, 0, 1, 0},
        {"field 7: the last match wins, in both lists", 7, 0, false, 0, 3, 1},
        {"field 7 past room 8 skips list 0", 7, 9, false, 0, 0, 0},
        {"field 7 past room 8 with the twin lists", 7, 9, true, 1, 3, 1},
        {"field 15 looks for 16 in list 1", 15, 0, true, 1, 4, 2},
        {"field 15 without the twin lists", 15, 0, false, 0, 0, 0},
        {"field 12 only in list 1", 12, 0, true, 1, 1, 0},
        {"field 1 has home; field 10 is its twin", 1, 0, false, 0, 0, 3},
    };
    play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken off first, so that an earlier row's equip does not carry over.
        inv_unequip(ITEM_TWIN_LISTS);
        if (c.twin_lists)
            equip(ITEM_TWIN_LISTS);
        const uint8_t field = cur_field, room = cur_room;
        // The current field and room are swapped only around the creation, which is where the
        // cursors are chosen, and put back before any frame runs, so the game itself never runs in
        // the other field. For field 15 with the twin lists, cursor 0 lands on entry 4 (field 6)
        // and cursor 1 on entry 2 (field 16).
        cur_field = c.field;
        cur_room = c.room;
        Task* s = task_create(MENU_WARP_LIST, menu_warp_create);
        cur_field = field;
        cur_room = room;
        ASSERT_NE(s, nullptr);
        // Eleven lines are passed and home is added. The last three (field 40, room 4 of field 3,
        // screen 6 of field 3) are dropped, leaving 5 and 4.
        EXPECT_EQ(warp_lists[0].count, 5) << "the places the world lacks are dropped";
        EXPECT_EQ(warp_lists[1].count, 4);
        EXPECT_EQ(s->work[MENU_WARP_WORK_LIST], c.list);
        EXPECT_EQ(s->work[MENU_WARP_WORK_CURSOR0], c.cursor0);
        EXPECT_EQ(s->work[MENU_WARP_WORK_CURSOR1], c.cursor1);
        // The screen was created without the warp key, so it is ended by hand too: destroy_fn
        // gives back what it holds, then the record is freed, and 12 frames let the remains
        // finish.
        s->destroy_fn(s);
        task_kill(s);
        frame_step(12);
    }
}

TEST_F(MenuWarpTest, TheFieldsNamePictureComesFromItsCellOfTheSheet)
{
    const struct {
        const char* what;
        uint8_t field;
        uint8_t pack, flag550;
        // The regular cells are 160 by 40, six to a row: cell 15 is column 3 of row 2, so u is 480
        // and v is 80. The rows with v 184 lie outside that grid. With an extra pack, field 18
        // takes cell 18 itself, at 0, 120.
        float u, v;
    } cases[] = {
        {"field 3", 3, 0, 0, 480, 0},
        {"field 15", 15, 0, 0, 480, 80},
        {"field 16 takes the cell before it", 16, 0, 0, 480, 80},
        {"field 17", 17, 0, 0, 640, 80},
        {"fields 19 to 21 share cell 17", 19, 0, 0, 800, 80},
        {"field 21", 21, 0, 0, 800, 80},
        {"field 18", 18, 0, 0, 480, 40},
        {"field 10 before flag 550", 10, 0, 0, 0, 184},
        {"field 10 after flag 550", 10, 0, 1, 640, 40},
        {"field 22", 22, 0, 0, 160, 0},
        {"field 23", 23, 0, 0, 160, 184},
        {"field 24", 24, 0, 0, 160, 184},
        {"field 25", 25, 0, 0, 800, 0},
        {"an extra pack's field 7", 7, 1, 0, 160, 40},
        {"an extra pack's field 18", 18, 1, 0, 0, 120},
    };
    play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written for each row, zeros included, so the 1 of one row does not reach the next.
        game_flags[550] = c.flag550;
        const uint8_t field = cur_field;
        cur_field = c.field;
        extra_pack_active = c.pack;
        Task* s = task_create(MENU_WARP_LIST, menu_warp_create);
        // Switched off as soon as the screen is made, before frames run, because only the choice
        // of the picture is under test.
        extra_pack_active = 0;
        cur_field = field;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->floats[MENU_WARP_FLOAT_NAME_U], c.u);
        EXPECT_EQ(s->floats[MENU_WARP_FLOAT_NAME_V], c.v);
        s->destroy_fn(s);
        task_kill(s);
        frame_step(12);
    }
}

TEST_F(MenuWarpTest, ATurnTakesTenFramesAndWrapsBothWays)
{
    const struct {
        const char* what;
        int extra_lines;  // list-0 destinations besides home
        int key;
        int from, to;
    } cases[] = {
        {"left from the last entry wraps to 0", 2, ACTION_LEFT, 2, 0},
        {"right from entry 0 wraps to the last", 2, ACTION_RIGHT, 0, 2},
        {"left moves on by one", 2, ACTION_LEFT, 0, 1},
        {"one destination: a full circle back to it", 0, ACTION_LEFT, 0, 0},
        {"one destination, the other way", 0, ACTION_RIGHT, 0, 0},
    };
    play(2, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TextCodes> lines;
        for (int i = 0; i < c.extra_lines; i++)
            lines.push_back(destination(0, uint16_t(1 + i), uint16_t(2 + i)));
        use_destinations(lines);
        Task* s = open_ring();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->state, MENU_WARP_RING);
        // The cursor is placed by hand, so the row does not depend on which entry the current
        // field would select.
        s->work[MENU_WARP_WORK_CURSOR0] = c.from;
        // One turn covers the angle between neighbouring entries in ten equal steps: three entries
        // give 120 degrees, 12 a frame, and a single entry gives a full circle, 36 a frame. Left
        // counts negative.
        const float step = 360.0f / float(c.extra_lines + 1) / 10.0f;
        const float sign = c.key == ACTION_LEFT ? -1.0f : 1.0f;
        se_stop_all();
        input_script_hold({c.key});
        EXPECT_TRUE(test_sound_on(SOUND_MOVE));
        EXPECT_EQ(s->work[MENU_WARP_WORK_MOVING], 1);
        // The first press has already made step 1, so the loop checks steps 1 to 9 and its last
        // pass runs the tenth frame. Until then the cursor stays on the old entry; on that frame
        // it moves and the offset drops back to 0.
        for (int f = 1; f <= 9; f++) {
            EXPECT_FLOAT_EQ(s->floats[MENU_WARP_FLOAT_OFFSET], sign * step * float(f)) << "frame " << f;
            EXPECT_EQ(s->work[MENU_WARP_WORK_CURSOR0], c.from);
            input_script_hold({c.key});
        }
        EXPECT_EQ(s->floats[MENU_WARP_FLOAT_OFFSET], 0.0f);
        EXPECT_EQ(s->work[MENU_WARP_WORK_CURSOR0], c.to);
        EXPECT_EQ(s->state, MENU_WARP_RING);
        EXPECT_EQ(s->work[MENU_WARP_WORK_MOVING], 0);
        input_script_hold({ACTION_WARP_SCREEN});
        ASSERT_FALSE(s->active);
        input_script_hold({}, 12);
    }
}

TEST_F(MenuWarpTest, DownSwitchesToTheTwinListOnlyWithItsItemAndEntries)
{
    const struct {
        const char* what;
        bool twin_lists;
        bool list1_entries;
        bool switches;
    } cases[] = {
        {"with the item and twins", true, true, true},
        {"without the item", false, true, false},
        {"with the item and no twins", true, false, false},
    };
    play(3, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TextCodes> lines = {destination(0, 1, 3)};
        if (c.list1_entries)
            lines.push_back(destination(1, 2, 12));
        use_destinations(lines);
        inv_unequip(ITEM_TWIN_LISTS);
        if (c.twin_lists)
            equip(ITEM_TWIN_LISTS);
        Task* s = open_ring();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->state, MENU_WARP_RING);
        se_stop_all();
        input_script_hold({ACTION_DOWN});
        EXPECT_EQ(test_sound_on(SOUND_SWITCH), c.switches);
        if (!c.switches) {
            EXPECT_EQ(s->state, MENU_WARP_RING);
            EXPECT_EQ(s->floats[MENU_WARP_FLOAT_SCALE], 1.0f);
        } else {
            EXPECT_EQ(s->state, MENU_WARP_ZOOM_OUT);
            // Pressing down only starts the zoom; the list on show is still the old one. It
            // changes during the zoom, after which the scale returns from its peak of 1.5 to 1.
            EXPECT_EQ(s->work[MENU_WARP_WORK_LIST], 0);
            int frames = 0;
            float top = 1.0f;
            // The limit of 30 ends the loop if the ring view never comes back; the frame count
            // check below then fails.
            while (s->state != MENU_WARP_RING && frames < 30) {
                input_script_hold({});
                top = std::max(top, s->floats[MENU_WARP_FLOAT_SCALE]);
                frames++;
            }
            EXPECT_EQ(top, 1.5f);
            EXPECT_EQ(s->work[MENU_WARP_WORK_LIST], 1);
            EXPECT_EQ(s->floats[MENU_WARP_FLOAT_SCALE], 1.0f);
            EXPECT_EQ(s->work[MENU_WARP_WORK_INPUT], 1);
            EXPECT_GE(frames, 8);
            EXPECT_LE(frames, 11);
        }
        input_script_hold({ACTION_WARP_SCREEN});
        ASSERT_FALSE(s->active);
        input_script_hold({}, 12);
    }
}

TEST_F(MenuWarpTest, TheMusicIsDuckedWhileOpenAndAReopeningReusesTheRisingDuck)
{
    play();
    // Set before opening, because the duck takes its target from the gain it first finds: 0.8 ×
    // 0.6 = 0.48.
    bgm_set_gain(0.8f);
    Task* s = open();
    ASSERT_NE(s, nullptr);
    Task* duck = menu_music_duck_task;
    ASSERT_NE(duck, nullptr);
    EXPECT_EQ(s->ptrs[MENU_WARP_PTR_DUCK], duck);
    EXPECT_EQ(duck->pause_mask, TASK_PAUSE_NEVER);
    input_script_hold({}, 10);
    EXPECT_FLOAT_EQ(bgm_get_gain(), 0.48f) << "60 % in 10 frames";
    EXPECT_EQ(duck->state, MENU_DUCK_HOLDING);
    input_script_hold({ACTION_WARP_SCREEN});
    EXPECT_FALSE(s->active);
    EXPECT_EQ(duck->state, MENU_DUCK_RAISING);
    // Three frames stop the duck halfway up. Had the reopened screen taken 60 % of this gain
    // instead of the first one, the target would fall below 0.48, and the later return to 0.8
    // would be lost.
    input_script_hold({}, 3);
    const float rising = bgm_get_gain();
    EXPECT_GT(rising, 0.48f);
    EXPECT_LT(rising, 0.8f);

    Task* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(menu_music_duck_task, duck) << "the rising duck is reused";
    EXPECT_EQ(count_made_by(menu_music_duck_create), 1);
    input_script_hold({}, 10);
    EXPECT_FLOAT_EQ(bgm_get_gain(), 0.48f) << "toward 60 % of the gain it first found";
    input_script_hold({ACTION_WARP_SCREEN});
    input_script_hold({}, 12);
    EXPECT_EQ(menu_music_duck_task, nullptr);
    EXPECT_FLOAT_EQ(bgm_get_gain(), 0.8f);
}

TEST_F(MenuWarpTest, ConfirmWithNoRecordFreeForTheEffectStillWarps)
{
    play();
    Task* s = open_ring();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->state, MENU_WARP_RING);
    std::vector<Task*> fillers;
    // Creates idle tasks until the pool returns null, so the confirm below finds no record for its
    // effect.
    while (Task* t = task_create(40, [](Task*) {}))
        fillers.push_back(t);
    input_script_press({ACTION_CONFIRM});
    frame_step();
    EXPECT_EQ(s->state, MENU_WARP_TO_BLACK) << "no effect to wait for";
    // The fillers go before the fade continues, so the rest of the warp runs with free records
    // again.
    for (Task* t : fillers)
        task_kill(t);
    // 26 frames of fading to black and one for the warp itself, the same count as in the warp with
    // its effect.
    input_script_hold({}, 27);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2) << "home, the courtyard's start screen: the ring's entry of the current field";
    EXPECT_EQ(cur_screen, 1);
    expect_given_back();
}

}  // namespace
