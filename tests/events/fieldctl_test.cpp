// The field-mode controller on the demo game, driven by keys: the play time and
// the frame counter, the two earned items and the warp flag, the menu and page
// keys with their refusals, the warp-screen key, weapon cycling, and the screen
// edges that scroll, wipe or hold the player.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "audio/se.h"
#include "audio/snd.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "player/equip.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_pose.h"
#include "world/wipe.h"
#include "screens/menu.h"
#include "screens/menu_warp.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "support/test_sounds.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/scroll.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

constexpr int SOUND_SELECT = 57;
// A short name for an empty slot, so that the weapon tables below fit on their lines. As a
// sub-weapon cursor it means that no sub-weapon is chosen.
constexpr uint8_t E = INV_EMPTY_SLOT;

// The first live task a creator made, or null.
Task* made_by(TaskFn creator)
{
    // The pool is searched in index order. An inactive record does not count, whatever creator it
    // still holds, so a task that a case has killed is not found by the next one.
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == creator)
            return &task_pool[i];
    return nullptr;
}

// One flag-word bit by its word (-1 and below: a case without a bit).
struct BitCase {
    const char* what;
    int word;
    uint32_t bit;
};

// The fixture leaves ctl null until play() runs. The select sound has to be loaded in the setup,
// as the tests tell a weapon change from a refused one by whether it sounds.
struct FieldctlTest : DemoGameTest {
    Task* ctl = nullptr;

    void SetUp() override
    {
        DemoGameTest::SetUp();
        test_sounds_load(data, {SOUND_SELECT});
        input_script_start();
    }
    void TearDown() override
    {
        // The sound goes first, in the reverse order of the setup, where it was loaded after the
        // base had started.
        snd_reset();
        DemoGameTest::TearDown();
    }
    // A game at the place with the controller started from the play time.
    void play(uint8_t field, uint8_t room, uint8_t screen, float x, float y, int32_t ms = 0)
    {
        start(field, room, screen, x, y);
        // The play time is an argument of the creator, so it has to be pushed right before the
        // create that takes it.
        task_push_int(ms);
        ctl = task_create(FIELDCTL_TASK_LIST, fieldctl_create);
        ASSERT_NE(ctl, nullptr);
    }
    // The keys down for one update of the controller alone.
    void update_with(std::initializer_list<int> actions)
    {
        // The keys are polled first, so the update sees them in the same frame. No other task
        // runs, which means that a menu or screen made here stays as it was created.
        input_script_poll(actions);
        fieldctl_update(ctl);
    }
    // The player put at (x, y) and the edge watch run once.
    void watch_at(float x, float y)
    {
        // Sets the place directly and calls the edge watch by itself, so neither movement nor the
        // rest of the update can change the position under test.
        player_task->x = x;
        player_task->y = y;
        fieldctl_check_room_edges(ctl);
    }
};

TEST_F(FieldctlTest, CreationTakesThePlayTimeCappedAndArmsTheWatch)
{
    // Values up to the limit are taken as they are, larger ones become the limit and negative ones
    // 0.
    const struct {
        int32_t start, taken;
    } cases[] = {{0, 0}, {123456, 123456}, {PLAY_TIME_MAX, PLAY_TIME_MAX}, {400000000, PLAY_TIME_MAX}, {-5, 0}};
    start(0, 0, 0, 300.0f, 380.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        task_push_int(c.start);
        Task* t = task_create(FIELDCTL_TASK_LIST, fieldctl_create);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(play_time_ms, c.taken);
        // The argument is zeroed once it has been read, so the play time lives on in the global
        // alone.
        EXPECT_EQ(t->ints[FIELDCTL_INT_PLAY_TIME], 0);
        EXPECT_EQ(t->state, FIELDCTL_ARMED);
        EXPECT_EQ(t->pause_mask, 0u);
        task_kill(t);
    }
}

TEST_F(FieldctlTest, InertRecordOfAFullPoolWorksUnchanged)
{
    start(0, 0, 0, 300.0f, 380.0f);
    Task record;
    // The record is not from the pool and every byte of it is 0xA5, so a field that the creator
    // forgets to set keeps a value that the checks would notice. The cast to void* tells the
    // compiler that the raw fill is meant.
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
    record.ints[FIELDCTL_INT_PLAY_TIME] = 5000;
    fieldctl_create(&record);
    EXPECT_EQ(play_time_ms, 5000);
    EXPECT_EQ(record.work[FIELDCTL_WORK_FRAMES], 0);
    EXPECT_EQ(record.ptrs[FIELDCTL_PTR_WARP_SCREEN], nullptr);
    EXPECT_TRUE(fieldctl_update(&record));
    // The count going from 0 to 1 shows that the update ran through on such a record and did not
    // just return true.
    EXPECT_EQ(record.work[FIELDCTL_WORK_FRAMES], 1);
}

TEST_F(FieldctlTest, PlayTimeAndFrameCounterRunUnlessTheirBitsHold)
{
    // One frame adds 16 ms, so ten add 160. The clock and the frame counter are held by different
    // bits: play held or the warp screen stops the clock, the paused world stops the counter.
    // Starting 40 below the limit, the third frame would pass it by 8 and is capped.
    const struct {
        const char* what;
        int32_t start;
        uint32_t fw0;
        int32_t time_after_10;
        uint32_t counter_after_10;
    } cases[] = {
        {"free play", 1000, 0, 1160, 10},
        {"a transition holds play", 1000, FIELDCTL_FW0_HELD, 1000, 10},
        {"the warp screen is open", 1000, FIELDCTL_FW0_WARP_SCREEN, 1000, 10},
        {"the menu keeps the clock", 1000, FIELDCTL_FW0_MENU_OPEN | FIELDCTL_FW0_ACTIONS_OFF, 1160, 10},
        {"the time stop holds the counter", 1000, FIELDCTL_FW0_WORLD_PAUSED, 1160, 0},
        {"capped", PLAY_TIME_MAX - 40, 0, PLAY_TIME_MAX, 10},
    };
    play(0, 0, 0, 300.0f, 380.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play_time_ms = c.start;
        play_frame_counter = 0;
        flag_words[0] = c.fw0;
        for (int i = 0; i < 10; i++)
            fieldctl_update(ctl);
        EXPECT_EQ(play_time_ms, c.time_after_10);
        EXPECT_EQ(play_frame_counter, c.counter_after_10);
    }
}

TEST_F(FieldctlTest, TheGainStackEmptiesEveryOtherFrame)
{
    play(0, 0, 0, 300.0f, 380.0f);
    // The creation sets the frame count to 0, so the first update here is frame 1 and the second
    // frame 2. On the even frame the index drops from 3 to 0 at once, not step by step.
    popup_index = 3;
    fieldctl_update(ctl);
    EXPECT_EQ(popup_index, 3) << "frame 1 is odd";
    fieldctl_update(ctl);
    EXPECT_EQ(popup_index, 0);
}

TEST_F(FieldctlTest, ItemSevenComesWithFlag292AtFourWhileItemFourIsHeld)
{
    // The flag has to be at least 4, so 9 also counts and 3 does not. The last case already holds
    // item 7 and must stay at one.
    const struct {
        int16_t item4, item7;
        uint8_t flag;
        bool given;
    } cases[] = {{1, 0, 4, true}, {1, 0, 9, true}, {1, 0, 3, false}, {0, 0, 4, false}, {1, 1, 4, false}};
    play(0, 0, 0, 300.0f, 380.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item4 << " " << c.item7 << " " << int(c.flag));
        inv_counts[4] = c.item4;
        inv_counts[7] = c.item7;
        game_flags[292] = c.flag;
        popup_index = 0;
        fieldctl_update(ctl);
        EXPECT_EQ(inv_counts[7], c.given ? 1 : c.item7);
        EXPECT_EQ(popup_index, 0) << "given without a gain number";
    }
}

TEST_F(FieldctlTest, ItemEightyThreeWantsEveryFlagOfTheChainButFlag108)
{
    // Seventeen flags from 100 to 117, without 108. Each has to be exactly 1: a flag that has
    // moved on to 2 blocks the item just as one at 0 does.
    const uint16_t chain[] = {100, 101, 102, 103, 104, 105, 106, 107, 109, 110, 111, 112, 113, 114, 115, 116, 117};
    const struct {
        const char* what;
        uint16_t off_flag;  // 0: all of the chain at 1
        uint8_t off_value;
        int16_t item40;
        bool given;
    } cases[] = {
        {"the whole chain", 0, 0, 1, true},
        {"flag 108 is not part of it", 108, 0, 1, true},
        {"the last flag at 2", 117, 2, 1, false},
        {"the first flag at 0", 100, 0, 1, false},
        {"without item 40", 0, 0, 0, false},
    };
    play(0, 0, 0, 300.0f, 380.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole chain is set again for each case, since the case before may have changed one
        // of its flags.
        for (uint16_t f : chain)
            game_flags[f] = 1;
        game_flags[108] = 1;
        if (c.off_flag)
            game_flags[c.off_flag] = c.off_value;
        inv_counts[40] = c.item40;
        // Item 83 is taken away again, otherwise a case that should give nothing would still find
        // the one given before.
        inv_counts[83] = 0;
        fieldctl_update(ctl);
        EXPECT_EQ(inv_counts[83], c.given ? 1 : 0);
        if (c.given) {
            EXPECT_EQ(inv_counts[40], 0) << "receiving item 83 takes item 40, so it comes once";
        }
    }
}

TEST_F(FieldctlTest, Flag1039WarpsToField22KeepingRoomScreenAndPlace)
{
    play(0, 0, 0, 300.0f, 380.0f);
    frame_step(3);
    // Read after the three frames and not taken from the start values, as the player may have
    // moved by then.
    const float x = player_task->x, y = player_task->y;
    game_flags[1039] = 1;
    fieldctl_update(ctl);
    // The flag is used up by the warp. Left at 1, it would start the warp again on the next
    // update.
    EXPECT_EQ(game_flags[1039], 0);
    EXPECT_EQ(cur_field, 22);
    EXPECT_EQ(cur_room, 0);
    EXPECT_EQ(cur_screen, 0);
    EXPECT_EQ(player_task->x, x);
    EXPECT_EQ(player_task->y, y);
}

// ---- the menu and page keys ----

struct PageCase {
    int action;
    uint8_t equipped;  // 0: nothing
    int page;          // -1: no menu
};

TEST_F(FieldctlTest, MenuAndPageKeysOpenTheMenuOnTheirPage)
{
    // Actions 23, 24 and 30 open pages 0, 1 and 7 without an item. Actions 25 to 29 need 86, 89,
    // 94, 91 and 93 in that order for pages 2 to 6. The last case shows that the item of another
    // page does not help.
    const PageCase cases[] = {
        {ACTION_MENU, 0, 0}, {23, 0, 0},   {24, 0, 1},  {25, 0, -1}, {25, 86, 2}, {26, 0, -1}, {26, 89, 3},
        {27, 94, 4},         {28, 91, 5},  {29, 0, -1}, {29, 93, 6}, {30, 0, 7},  {29, 86, -1},
    };
    play(0, 0, 0, 300.0f, 380.0f);
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " item " << int(c.equipped));
        // The list is emptied and one item put in its first slot, so a case cannot profit from the
        // item of the case before.
        std::memset(equip_list, 0, sizeof equip_list);
        equip_list[0] = c.equipped;
        flag_words[0] = 0;
        task_pending_flag = 0;
        update_with({c.action});
        Task* menu = made_by(menu_create);
        if (c.page < 0) {
            EXPECT_EQ(menu, nullptr);
            EXPECT_EQ(flag_words[0], 0u);
            EXPECT_EQ(task_pending_flag, 0);
        } else {
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->list, MENU_LIST);
            EXPECT_EQ(menu->ints[MENU_INT_PAGE], c.page);
            // An exact comparison: opening sets these three bits together and no other in word 0,
            // while a key without its item leaves the word at 0.
            EXPECT_EQ(flag_words[0], uint32_t(FW0_BACKDROP_CAPTURE) | FIELDCTL_FW0_MENU_OPEN | FIELDCTL_FW0_ACTIONS_OFF);
            EXPECT_EQ(task_pending_flag, 1);
            EXPECT_EQ(task_pending_first, MENU_RUN_FIRST);
            EXPECT_EQ(task_pending_end, MENU_RUN_END);
            // Killed so that made_by() cannot find this menu in the next case and take a refused
            // key for an accepted one.
            task_kill(menu);
        }
        // An empty poll lets the keys go, so the next case presses them anew.
        input_script_poll({});
    }
}

struct MenuAreaCase {
    const char* what;
    uint32_t fw0;
    uint8_t area;  // the area code under the player
    int16_t item36, item37;
    bool opens;
};

// A refused press is used up: neither the warp-screen key nor weapon cycling
// acts in that frame.
TEST_F(FieldctlTest, TheMenuIsRefusedByModeBitsAndByAnAreaWithoutItsItem)
{
    // Areas 5, 14 and 32 ask for item 36, areas 15 and 31 for item 37. Each refused area case
    // holds the other item, which proves that the right one is asked for. Areas 4 and 33 lie just
    // outside and ask for nothing.
    const MenuAreaCase cases[] = {
        {"a transition holds play", FIELDCTL_FW0_HELD, 0, 0, 0, false},
        {"area 5 without item 36", 0, 5, 0, 1, false},
        {"area 14 without item 36", 0, 14, 0, 1, false},
        {"area 32 without item 36", 0, 32, 0, 1, false},
        {"area 15 without item 37", 0, 15, 1, 0, false},
        {"area 31 without item 37", 0, 31, 1, 0, false},
        {"area 5 with item 36", 0, 5, 1, 0, true},
        {"area 32 with item 36", 0, 32, 1, 0, true},
        {"area 15 with item 37", 0, 15, 0, 1, true},
        {"area 4 wants nothing", 0, 4, 0, 0, true},
        {"area 33 wants nothing", 0, 33, 0, 0, true},
    };
    play(0, 0, 0, 300.0f, 380.0f);
    for (const MenuAreaCase& c : cases) {
        SCOPED_TRACE(c.what);
        se_stop_all();
        coll_dyngrid_clear();
        // One cell of the area code is laid under the point 19 right of and 28 below the player's
        // position. The grid is cleared first so that no cell of the last case remains, and the
        // assertion below makes sure the lookup finds the code there.
        coll_dyngrid_fill(player_task->x + 19.0f, player_task->y + 28.0f, 1, 1, c.area);
        ASSERT_EQ(coll_cell_at(player_task->x + 19.0f, player_task->y + 28.0f), c.area);
        inv_counts[36] = c.item36;
        inv_counts[37] = c.item37;
        flag_words[0] = c.fw0;
        // Two main weapons: a cycling press would move to the second.
        equipment_table[0] = 0;
        equipment_table[2] = 2;
        equipment_table[EQUIP_SLOT_MAIN_WEAPON] = 0;
        equipment_table[EQUIP_SLOT_MAIN_CURSOR] = 0;
        // Menu, weapon and warp keys go down together. Whether the menu opens or is refused, it
        // comes first, so the cursor must stay at 0 and no warp screen may appear.
        update_with({ACTION_MENU, 10, ACTION_WARP_SCREEN});
        Task* menu = made_by(menu_create);
        EXPECT_EQ(menu != nullptr, c.opens);
        EXPECT_EQ(equipment_table[EQUIP_SLOT_MAIN_CURSOR], 0);
        EXPECT_FALSE(test_sound_on(SOUND_SELECT));
        EXPECT_EQ(made_by(menu_warp_create), nullptr);
        if (!c.opens) {
            EXPECT_EQ(flag_words[0], c.fw0) << "a refusal sets nothing";
        }
        if (menu)
            task_kill(menu);
        input_script_poll({});
    }
}

TEST_F(FieldctlTest, APageKeyWithoutItsItemLeavesTheFrameToWeaponCycling)
{
    play(0, 0, 0, 300.0f, 380.0f);
    equipment_table[0] = 0;
    equipment_table[2] = 2;
    equipment_table[EQUIP_SLOT_MAIN_WEAPON] = 0;
    equipment_table[EQUIP_SLOT_MAIN_CURSOR] = 0;
    // Without item 86 the page key counts as no menu request at all, unlike a refused menu key, so
    // key 10 still acts in this frame. From slot 0 the next filled slot is 2, and its weapon is
    // also 2.
    update_with({25, 10});
    EXPECT_EQ(made_by(menu_create), nullptr);
    EXPECT_EQ(equipment_table[EQUIP_SLOT_MAIN_CURSOR], 2);
    EXPECT_EQ(equipment_table[EQUIP_SLOT_MAIN_WEAPON], 2);
    EXPECT_TRUE(test_sound_on(SOUND_SELECT));
}

TEST_F(FieldctlTest, FieldActionsWaitWhileTheirBitsHoldOrThePlayerIsGone)
{
    // Words -1 and -2 are codes for the two cases without a bit: -1 makes the player reference
    // invalid, -2 sets the life to 0. Both are put right again at the start of each case.
    const BitCase cases[] = {
        {"warp screen open", 0, FIELDCTL_FW0_WARP_SCREEN}, {"menu open", 0, FIELDCTL_FW0_MENU_OPEN},
        {"player held", 1, FIELDCTL_FW1_PLAYER_HELD},       {"talk", 1, FIELDCTL_FW1_TALK},
        {"door passage", 2, FIELDCTL_FW2_PASSAGE},          {"entrance", 3, FIELDCTL_FW3_ENTRANCE},
        {"wipe", 4, WIPE_FW4_RUNNING},                      {"no valid player", -1, 0},
        {"life 0", -2, 0},
    };
    play(0, 0, 0, 300.0f, 380.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(flag_words, 0, sizeof flag_words);
        se_stop_all();
        if (c.word >= 0)
            flag_words[c.word] = c.bit;
        player_ref_valid = c.word == -1 ? 0 : 1;
        player_task->life = c.word == -2 ? 0 : 32;
        equipment_table[0] = 0;
        equipment_table[2] = 2;
        equipment_table[EQUIP_SLOT_MAIN_CURSOR] = 0;
        const int32_t time = play_time_ms;
        // All three field actions are asked for at once, so one case shows that its condition
        // blocks each of them.
        update_with({ACTION_MENU, ACTION_WARP_SCREEN, 10});
        EXPECT_EQ(made_by(menu_create), nullptr);
        EXPECT_EQ(made_by(menu_warp_create), nullptr);
        EXPECT_EQ(equipment_table[EQUIP_SLOT_MAIN_CURSOR], 0);
        EXPECT_FALSE(test_sound_on(SOUND_SELECT));
        // Word 0 is left out because its warp-screen bit also stops the clock. The other
        // conditions block the actions but not the time.
        if (c.word != 0) {
            EXPECT_EQ(play_time_ms, time + PLAY_TIME_FRAME_MS) << "the clock keeps running";
        }
        input_script_poll({});
    }
}

// ---- the warp-screen key ----

TEST_F(FieldctlTest, TheWarpKeyOpensTheScreenHoldsPlayAndPosesThePlayer)
{
    play(0, 0, 0, 300.0f, 380.0f);
    update_with({ACTION_WARP_SCREEN, 10});
    Task* screen = made_by(menu_warp_create);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->list, MENU_WARP_LIST);
    // The controller keeps the pointer to the screen it made. It stays null when the create fails,
    // as the test of the full pool shows.
    EXPECT_EQ(ctl->ptrs[FIELDCTL_PTR_WARP_SCREEN], screen);
    EXPECT_EQ(flag_words[0], FIELDCTL_FW0_WARP_SCREEN | FIELDCTL_FW0_WARP_POSE);
    EXPECT_EQ(task_pause_bits, uint32_t(TASK_PAUSE_TRANSITION));
    // The player's update is replaced as well, so a refusal can be told by player_update still
    // being in place.
    EXPECT_EQ(player_task->update_fn, player_event_pose_update);
    EXPECT_FALSE(test_sound_on(SOUND_SELECT)) << "the update ends with the screen";
}

TEST_F(FieldctlTest, TheWarpKeyIsRefusedByItsBits)
{
    // These bits stop the warp key in addition to those that stop all field actions. One is taken
    // from each of the words 0, 1 and 2.
    const BitCase cases[] = {
        {"play held", 0, FIELDCTL_FW0_HELD},
        {"menu or item window", 1, FIELDCTL_FW1_ITEM_WINDOW},
        {"scripted action", 2, FIELDCTL_FW2_SCRIPTED},
    };
    play(0, 0, 0, 300.0f, 380.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(flag_words, 0, sizeof flag_words);
        flag_words[c.word] = c.bit;
        update_with({ACTION_WARP_SCREEN});
        EXPECT_EQ(made_by(menu_warp_create), nullptr);
        EXPECT_EQ(task_pause_bits, 0u);
        EXPECT_EQ(player_task->update_fn, player_update);
        input_script_poll({});
    }
}

TEST_F(FieldctlTest, WithNoTaskRecordFreeTheWarpKeySetsNothing)
{
    play(0, 0, 0, 300.0f, 380.0f);
    std::vector<Task*> fillers;
    // Tasks that do nothing are made until the create returns null, which means that the pool is
    // full.
    while (Task* t = task_create(40, [](Task*) {}))
        fillers.push_back(t);
    update_with({ACTION_WARP_SCREEN});
    EXPECT_EQ(ctl->ptrs[FIELDCTL_PTR_WARP_SCREEN], nullptr);
    // The task has to be made before any bit is set. Bits set without a screen would hold play
    // with no task there to let it go again.
    EXPECT_EQ(flag_words[0], 0u);
    EXPECT_EQ(task_pause_bits, 0u);
    EXPECT_EQ(player_task->update_fn, player_update);
    input_script_poll({});
    update_with({ACTION_MENU});
    // The menu key follows the same rule: no menu task, no bits and no pending request.
    EXPECT_EQ(flag_words[0], 0u);
    EXPECT_EQ(task_pending_flag, 0);
}

// ---- weapon cycling ----

struct CycleCase {
    const char* what;
    uint8_t main[5];
    uint8_t main_cursor;
    uint8_t sub[10];
    uint8_t sub_cursor;
    std::vector<int> keys;
    uint8_t want_main_cursor, want_main;
    uint8_t want_sub_cursor, want_sub;
    bool sound;
};

TEST_F(FieldctlTest, WeaponCyclingStepsToTheNextFilledSlot)
{
    // Empty slots are skipped and the search wraps. With 0, 2 and 4 filled, forward from 4 gives
    // 0; with 0 and 2 filled, backward from 0 passes 4 and 3 and gives 2. Both main keys together
    // act as forward, but both sub keys act in turn: from 5 forward to 7, then back to 5.
    const CycleCase cases[] = {
        {"one weapon is selected again", {0, E, E, E, E}, 0, {E, E, E, E, E, E, E, E, E, E}, 0, {10}, 0, 0, 0, E,
         true},
        {"forward wraps from slot 4", {0, E, 2, E, 4}, 4, {E, E, E, E, E, E, E, E, E, E}, 0, {10}, 0, 0, 0, E, true},
        {"backward wraps from slot 0", {0, E, 2, E, E}, 0, {E, E, E, E, E, E, E, E, E, E}, 0, {11}, 2, 2, 0, E,
         true},
        {"forward wins over backward", {0, 1, 2, E, E}, 1, {E, E, E, E, E, E, E, E, E, E}, 0, {10, 11}, 2, 2, 0, E,
         true},
        {"no main weapon: nothing", {E, E, E, E, E}, 0, {E, E, E, E, E, E, E, E, E, E}, 0, {10}, 0, E, 0, E, false},
        {"empty sub group: nothing", {E, E, E, E, E}, 0, {E, E, E, E, E, E, E, E, E, E}, 3, {12}, 0, E, 3, E, false},
        {"no sub-weapon: forward from slot 0", {E, E, E, E, E}, 0, {8, E, E, E, E, E, E, E, E, 14}, E, {12}, 0, E,
         0, 8, true},
        {"no sub-weapon: backward from slot 9", {E, E, E, E, E}, 0, {8, E, E, E, E, E, E, E, E, 14}, E, {13}, 0, E,
         9, 14, true},
        {"sub forward wraps", {E, E, E, E, E}, 0, {E, 9, E, E, E, E, E, E, E, 14}, 9, {12}, 0, E, 1, 9, true},
        {"both sub keys act, forward first", {E, E, E, E, E}, 0, {E, E, 9, E, E, 10, E, 11, E, E}, 5, {12, 13}, 0, E,
         5, 10, true},
    };
    play(0, 0, 0, 300.0f, 380.0f);
    uint8_t* eq = equipment_table;
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.what);
        se_stop_all();
        std::memcpy(eq, c.main, 5);
        // The ten sub-weapon slots start at byte 7 of the table, the five main ones at byte 0.
        std::memcpy(eq + 7, c.sub, 10);
        eq[EQUIP_SLOT_MAIN_CURSOR] = c.main_cursor;
        eq[EQUIP_SLOT_MAIN_WEAPON] = c.main_cursor < 5 ? c.main[c.main_cursor] : E;
        eq[EQUIP_SLOT_SUB_CURSOR] = c.sub_cursor;
        // A cursor outside the ten slots stands for no chosen sub-weapon. It must not be used as
        // an index, so the weapon is set to empty. From there, forward looks from slot 0 and
        // backward from slot 9, each including that slot.
        eq[EQUIP_SLOT_SUB_WEAPON] = c.sub_cursor < 10 ? c.sub[c.sub_cursor] : E;
        input_script_poll({});
        input_script_poll({});
        // The keys of the case as one frame's input.
        switch (c.keys.size()) {
        // The keys are passed as an initializer list, which cannot be built from a vector at run
        // time, so one and two keys are written out.
        case 1: update_with({c.keys[0]}); break;
        default: update_with({c.keys[0], c.keys[1]}); break;
        }
        EXPECT_EQ(eq[EQUIP_SLOT_MAIN_CURSOR], c.want_main_cursor);
        EXPECT_EQ(eq[EQUIP_SLOT_MAIN_WEAPON], c.want_main);
        EXPECT_EQ(eq[EQUIP_SLOT_SUB_CURSOR], c.want_sub_cursor);
        EXPECT_EQ(eq[EQUIP_SLOT_SUB_WEAPON], c.want_sub);
        EXPECT_EQ(test_sound_on(SOUND_SELECT), c.sound);
    }
}

// ---- the screen edges ----

TEST_F(FieldctlTest, LeavingIntoTheSameAreaScrollsAndTheWatchReArmsWhenItEnds)
{
    play(1, 2, 0, 300.0f, 380.0f);
    frame_step(2);
    // Saved before the crossing, because the scroll is handed the view, buffer and screen list of
    // the screen being left, while the current ones may change with the move.
    const uint8_t view = view_index, buffer = field_buffer_index, screens = screen_list_index;
    watch_at(601.0f, 300.0f);
    Task* scroll = made_by(warp_screen_scroll_create);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->list, SCROLL_TASK_A_LIST);
    const int32_t want[5] = {SCROLL_RIGHT, view, buffer, screens, 1};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(scroll->ints[i], want[i]) << i;
    EXPECT_TRUE(flag_words[0] & FIELDCTL_FW0_HELD);
    EXPECT_TRUE(task_pause_bits & TASK_PAUSE_TRANSITION);
    EXPECT_EQ(ctl->state, FIELDCTL_TRANSITION);
    EXPECT_EQ(cur_screen, 1) << "the neighbour was followed";

    int frames = 0;
    // Whole frames are run so that the scroll can finish. The limit of 200 keeps a scroll that
    // hangs from looping for good; the state check after the loop then fails.
    while (ctl->state == FIELDCTL_TRANSITION && frames < 200) {
        frame_step();
        frames++;
        // Play has to stay held for as long as the controller is in transition, otherwise the
        // player could move in the middle of the scroll.
        if (ctl->state == FIELDCTL_TRANSITION) {
            EXPECT_TRUE(flag_words[0] & FIELDCTL_FW0_HELD) << frames;
        }
    }
    EXPECT_EQ(ctl->state, FIELDCTL_ARMED);
    EXPECT_FALSE(flag_words[0] & FIELDCTL_FW0_HELD);
    // Screens are 600 wide here: 601 on the old screen is 1 on the new one.
    EXPECT_EQ(player_task->x, 1.0f) << "carried to the edge it came in by";
}

TEST_F(FieldctlTest, LeavingIntoAnotherFieldWipesAndWarps)
{
    play(1, 2, 0, 300.0f, 380.0f);
    frame_step(2);
    watch_at(-1.0f, 300.7f);
    Task* wipe = made_by(wipe_create);
    ASSERT_NE(wipe, nullptr);
    EXPECT_EQ(wipe->list, ctl->list);
    // The first int is the direction, the last two the place of arrival: -1 comes in at the far
    // side as 599, and 300.7 loses its fraction because the arguments are ints.
    const int32_t want[6] = {SCROLL_LEFT, 0, 0, 0, 599, 300};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(wipe->ints[i], want[i]) << i;
    EXPECT_EQ(wipe->depth, -9);
    EXPECT_EQ(wipe->ptrs[WIPE_PTR_END_TASK], nullptr);
    EXPECT_TRUE(flag_words[4] & WIPE_FW4_STARTED);
    EXPECT_FALSE(flag_words[0] & FIELDCTL_FW0_HELD) << "a wipe does not hold play";
    EXPECT_EQ(ctl->state, FIELDCTL_TRANSITION);

    // Re-armed at once, but no second transition while the wipe runs.
    watch_at(-1.0f, 300.0f);
    EXPECT_EQ(ctl->state, FIELDCTL_ARMED);
    watch_at(-1.0f, 300.0f);
    EXPECT_EQ(ctl->state, FIELDCTL_ARMED);
    // The tasks are counted, since made_by() stops at the first wipe and would not show a second
    // one.
    int wipes = 0;
    for (int i = 0; i < task_capacity; i++)
        wipes += task_pool[i].active && task_pool[i].create_fn == wipe_create;
    EXPECT_EQ(wipes, 1);
}

struct EdgeCase {
    const char* what;
    float x, y;
    int32_t life;
    int kind;  // 0 nothing, 1 scroll, 2 wipe
    int direction;
};

// Left starts below x 0, right at 600, top above y -8 and bottom at 432. Life 0 blocks left, right
// and bottom but not the top. At (-1, -9) with life 0 the left edge is taken first and fails, so
// nothing happens, though the top alone would scroll.
TEST_F(FieldctlTest, EdgesAreTestedLeftRightTopBottomWithTheirLifeConditions)
{
    // Field 1, room 2, screen 0: left into field 0, right and down within the
    // room, up into room 1.
    const EdgeCase cases[] = {
        {"left", -1, 300, 32, 2, SCROLL_LEFT},
        {"right", 600, 300, 32, 1, SCROLL_RIGHT},
        {"top", 300, -9, 32, 1, SCROLL_UP},
        {"bottom", 300, 432, 32, 1, SCROLL_DOWN},
        {"inside", 300, 300, 32, 0, -1},
        {"top at -8 is inside", 300, -8, 32, 0, -1},
        {"left with life 0", -1, 300, 0, 0, -1},
        {"right with life 0", 600, 300, 0, 0, -1},
        {"bottom with life 0", 300, 432, 0, 0, -1},
        {"top with life 0", 300, -9, 0, 1, SCROLL_UP},
        {"left below the screen", -1, 480, 32, 0, -1},
        {"left first: its failed condition leaves the top untried", -1, -9, 0, 0, -1},
        {"right before bottom", 600, 432, 32, 1, SCROLL_RIGHT},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for every case, because a scroll moves the current screen or room on and the
        // next case would meet other neighbours.
        play(1, 2, 0, 300.0f, 380.0f);
        player_task->life = c.life;
        watch_at(c.x, c.y);
        Task* scroll = made_by(warp_screen_scroll_create);
        Task* wipe = made_by(wipe_create);
        EXPECT_EQ(scroll != nullptr, c.kind == 1);
        EXPECT_EQ(wipe != nullptr, c.kind == 2);
        // Takes whichever of the two tasks was made. In cases that start nothing both are null and
        // the direction is not looked at.
        if (Task* t = scroll ? scroll : wipe) {
            EXPECT_EQ(t->ints[0], c.direction);
        }
        EXPECT_EQ(ctl->state, c.kind ? FIELDCTL_TRANSITION : FIELDCTL_ARMED);
        // Clears the scroll or wipe together with the pause it may have set, before the world is
        // rebuilt for the next case.
        task_clear_all();
        task_pause_bits = 0;
        world_reset();
        world_new_game();
    }
}

TEST_F(FieldctlTest, NoTransitionStartsWhileEdgesAreOffOrWithoutAPlayer)
{
    const BitCase cases[] = {
        {"edges off", 0, FIELDCTL_FW0_EDGES_OFF},
        {"door passage", 2, FIELDCTL_FW2_PASSAGE},
        {"entrance", 3, FIELDCTL_FW3_ENTRANCE},
        {"a wipe started", 4, WIPE_FW4_STARTED},
        {"no valid player", -1, 0},
    };
    play(1, 2, 0, 300.0f, 380.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(flag_words, 0, sizeof flag_words);
        if (c.word >= 0)
            flag_words[c.word] = c.bit;
        player_ref_valid = c.word < 0 ? 0 : 1;
        // The same step to the left starts a wipe in this room when nothing blocks it, so its
        // absence is due to the condition of the case. The controller must also stay armed.
        watch_at(-1.0f, 300.0f);
        EXPECT_EQ(made_by(wipe_create), nullptr);
        EXPECT_EQ(ctl->state, FIELDCTL_ARMED);
    }
}

TEST_F(FieldctlTest, AGuardianRoomHoldsThePlayerOnItsScreen)
{
    // x is kept from 0 to 599 and y from -8 to 480, each by itself: (-3, 600) becomes (0, 480).
    // The lower limit is below the 432 at which other rooms let the player out, so here 479 and
    // 480 are left unchanged.
    const struct {
        float x, y, want_x, want_y;
    } cases[] = {
        {-3, 200, 0, 200}, {600, 200, 599, 200}, {300, -9, 300, -8}, {300, 480, 300, 480}, {300, 500, 300, 480},
        {300, 479, 300, 479}, {-3, 600, 0, 480},
    };
    play(1, 2, 0, 300.0f, 380.0f);
    flag_words[1] = FIELDCTL_FW1_GUARDIAN_ROOM;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        watch_at(c.x, c.y);
        EXPECT_EQ(player_task->x, c.want_x);
        EXPECT_EQ(player_task->y, c.want_y);
        EXPECT_EQ(made_by(warp_screen_scroll_create), nullptr);
        EXPECT_EQ(made_by(wipe_create), nullptr);
    }
}

TEST_F(FieldctlTest, SameAreaIsTheFieldFields23And24OrAnyFieldOfAnOpenPack)
{
    // Without a pack, fields 23 and 24 count as one area in both directions. An open pack with its
    // switch at 0 makes every exit the same area. With the switch at 1 just equal fields would
    // match, and even the pair 23 and 24 is separate.
    const struct {
        const char* what;
        uint8_t current;
        uint16_t exit;
        uint8_t pack;
        uint8_t pack_switch;
        bool same;
    } cases[] = {
        {"the same field", 5, 5, 0, 1, true},
        {"another field", 5, 6, 0, 1, false},
        {"23 into 24", 23, 24, 0, 1, true},
        {"24 into 23", 24, 23, 0, 1, true},
        {"23 into 0", 23, 0, 0, 1, false},
        {"22 into 23", 22, 23, 0, 1, false},
        {"a pack whose exits all scroll", 5, 6, 1, 0, true},
        {"a pack of separate fields", 5, 6, 1, 1, false},
        {"a pack of separate fields, 23 into 24", 23, 24, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cur_field = c.current;
        extra_pack_active = c.pack;
        extra_pack_area_switch = c.pack_switch;
        EXPECT_EQ(fieldctl_same_area(c.exit), c.same);
    }
    // These globals outlive the test, so they are put back to no pack and a switch of 1.
    extra_pack_active = 0;
    extra_pack_area_switch = 1;
}

TEST_F(FieldctlTest, LeavingField23ToTheRightScrollsIntoField24)
{
    play(23, 0, 0, 300.0f, 380.0f);
    frame_step(2);
    watch_at(601.0f, 300.0f);
    // The field number changes, which would otherwise mean a wipe. The pair of 23 and 24 makes it
    // a scroll, and the current field still moves on to 24.
    EXPECT_NE(made_by(warp_screen_scroll_create), nullptr);
    EXPECT_EQ(made_by(wipe_create), nullptr);
    EXPECT_EQ(cur_field, 24);
}

TEST_F(FieldctlTest, TheAfterHitSweepsReleasedSlots)
{
    play(1, 2, 0, 300.0f, 380.0f);
    Task* t = slot_spawn(16, [](Task*) {});
    // Makes sure the spawn gave a task of its own and not the root task, before its slot is used
    // and released.
    ASSERT_NE(t, game_root_task);
    ObjectSlot* slot = t->slot;
    ASSERT_NE(slot, nullptr);
    // The release marks the slot but does not free it. It becomes free in the next full frame, so
    // a slot cannot be handed out again in the same moment it is released.
    slot_release(t, 1);
    EXPECT_EQ(slot->state, SLOT_RELEASED);
    frame_step();
    EXPECT_EQ(slot->state, SLOT_FREE);
}

}  // namespace
