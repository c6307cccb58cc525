/*
 * Steers field play from one task with two callbacks. The update advances the clocks, grants items
 * and follows the warp flag, and then, if a player exists and no blocking bit is up, acts on keys
 * in the order menu, warp screen, weapons. The after-hit callback sweeps the object pool and
 * watches the screen edges, starting a scroll inside an area or a wipe into another and then
 * waiting to re-arm. It talks to the rest of the game through flag_words and task_pause_bits, and
 * pushes arguments before creating a task, clearing them if creation fails.
 */
#include "events/fieldctl.h"

#include "audio/se.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_pose.h"
#include "world/wipe.h"
#include "screens/menu.h"
#include "screens/menu_draw.h"
#include "screens/menu_warp.h"
#include "world/coll.h"
#include "world/flags.h"
#include "player/progress.h"
#include "world/room.h"
#include "world/scroll.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr int INPUT_BANK = 0;
constexpr int ACTION_PAGE_FIRST = 23;  // actions 23..30 open pages 0..7
constexpr int ACTION_MAIN_NEXT = 10;
constexpr int ACTION_MAIN_PREVIOUS = 11;
constexpr int ACTION_SUB_NEXT = 12;
constexpr int ACTION_SUB_PREVIOUS = 13;
constexpr int SOUND_SELECT = 57;
constexpr int SOUND_PRIORITY = 15;

constexpr int ITEM_MAIN_WEAPON_B = 4;
constexpr int ITEM_MAIN_WEAPON_C = 7;
constexpr uint16_t FLAG_ITEM7 = 292;
constexpr uint8_t FLAG_ITEM7_AT = 4;
constexpr int ITEM_CHAIN_HELD = 40;
constexpr int ITEM_CHAIN_REWARD = 83;
// Flags 100..117 without 108, read in this order.
constexpr uint16_t chain_flags[] = {100, 101, 102, 103, 104, 105, 106, 107, 109,
                                    110, 111, 112, 113, 114, 115, 116, 117};
constexpr uint16_t FLAG_WARP_22 = 1039;
constexpr uint8_t WARP_22_FIELD = 22;

// Items that let the menu open over area codes 5..14 and 32, and 15..31.
constexpr int ITEM_AREA_A = 36;
constexpr int ITEM_AREA_B = 37;
constexpr float MENU_CELL_X = 19.0f;
constexpr float MENU_CELL_Y = 28.0f;
// Pages 2..6 only with their item equipped; 0, 1 and 7 always.
constexpr uint8_t page_items[FIELDCTL_MENU_PAGES] = {0, 0, 86, 89, 94, 91, 93, 0};

constexpr int MAIN_SLOTS = 5;  // equipment-table bytes 0..4
constexpr int SUB_SLOT_FIRST = 7;
constexpr int SUB_SLOTS = 10;  // bytes 7..16

// The fields that count as one area.
constexpr uint16_t JOINED_FIELD_A = 23;
constexpr uint16_t JOINED_FIELD_B = 24;
constexpr float WIPE_DEPTH = -9.0f;
constexpr float PLAYER_W = 40.0f;
constexpr float PLAYER_H = 48.0f;

// Any of these stops the field actions.
constexpr uint32_t actions_off[FLAG_WORD_COUNT] = {
    FIELDCTL_FW0_WARP_SCREEN | FIELDCTL_FW0_MENU_OPEN,
    FIELDCTL_FW1_PLAYER_HELD | FIELDCTL_FW1_TALK,
    FIELDCTL_FW2_PASSAGE,
    FIELDCTL_FW3_ENTRANCE,
    WIPE_FW4_RUNNING,
};
// And these the warp screen, beside its own refusals.
constexpr uint32_t warp_screen_off[FLAG_WORD_COUNT] = {
    FIELDCTL_FW0_HELD | FIELDCTL_FW0_WARP_SCREEN,
    FIELDCTL_FW1_TALK | FIELDCTL_FW1_ITEM_WINDOW,
    FIELDCTL_FW2_PASSAGE | FIELDCTL_FW2_SCRIPTED,
    FIELDCTL_FW3_ENTRANCE,
    WIPE_FW4_RUNNING,
};

// Word w of the table is tested against flag word w. The array reference fixes the length, so a
// table of another size does not compile.
bool any_bit_of(const uint32_t (&bits)[FLAG_WORD_COUNT])
{
    for (int w = 0; w < FLAG_WORD_COUNT; w++)
        if (flag_words[w] & bits[w])
            return true;
    return false;
}

uint8_t read_flag(uint16_t flag)
{
    return flag_op(0, FLAG_OP_READ, flag);
}

bool pressed(int action)
{
    return action_pressed(INPUT_BANK, action) != 0;
}

Task* valid_player()
{
    // player_ref is used under its valid flag alone; callers get null otherwise and must test for
    // it.
    return player_ref_valid ? player_ref : nullptr;
}

void give_earned_items()
{
    // Runs every update, but the test for a count of 0 keeps the item from being added again while
    // one is held.
    if (inv_count(ITEM_MAIN_WEAPON_C) == 0 && inv_count(ITEM_MAIN_WEAPON_B) != 0 &&
        read_flag(FLAG_ITEM7) >= FLAG_ITEM7_AT)
        inv_add(ITEM_MAIN_WEAPON_C, 1, 0);
    if (inv_count(ITEM_CHAIN_HELD) != 0) {
        // A value other than 1, even a higher one, holds the reward back. The return leaves the
        // whole function, so a grant added after this loop would be skipped as well.
        for (uint16_t flag : chain_flags)
            if (read_flag(flag) != 1)
                return;
        inv_add(ITEM_CHAIN_REWARD, 1, 0);
    }
}

void follow_warp_flag()
{
    if (read_flag(FLAG_WARP_22) != 1)
        return;
    flag_op(0, FLAG_OP_SET, FLAG_WARP_22);
    const Task* p = valid_player();
    // Only the field changes: room, screen and the player's position are carried over, with 0, 0
    // as the position when there is no valid player.
    warp_to(WARP_22_FIELD, cur_room, cur_screen, p ? p->x : 0.0f, p ? p->y : 0.0f);
}

// True when a menu key was pressed this frame, whether the menu opened or not.
bool menu_keys(Task* t)
{
    if (!(flag_words[0] & FIELDCTL_FW0_ACTIONS_OFF) && pressed(ACTION_MENU)) {
        fieldctl_open_menu(t, 0);
        return true;
    }
    for (int page = 0; page < FIELDCTL_MENU_PAGES; page++) {
        if (!pressed(ACTION_PAGE_FIRST + page))
            continue;
        // A key whose item is not equipped is passed over rather than taken, so a later page key
        // or the warp-screen and weapon keys can still act this frame.
        if (page_items[page] && !menu_item_equipped(page_items[page]))
            continue;
        fieldctl_open_menu(t, page);
        return true;
    }
    return false;
}

// True when the warp key was taken this frame (the screen opened, or no task
// record was free for it).
bool warp_screen_key(Task* t, Task* p)
{
    if (any_bit_of(warp_screen_off) || !pressed(ACTION_WARP_SCREEN) || player_life() <= 0)
        return false;
    Task* screen = task_create(MENU_WARP_LIST, menu_warp_create);
    // Stored even when it is null, so the slot does not keep an earlier screen's pointer.
    t->ptrs[FIELDCTL_PTR_WARP_SCREEN] = screen;
    if (screen) {
        task_pause_bits |= TASK_PAUSE_TRANSITION;
        // The warp-screen bit is in both blocking tables and also stops the play time, so the
        // field actions rest from the next update until it is cleared.
        flag_words[0] |= FIELDCTL_FW0_WARP_SCREEN | FIELDCTL_FW0_WARP_POSE;
        p->update_fn = player_event_pose_update;
        world_kill_tracked_tasks();
    }
    return true;
}

// Steps from the cursor byte through `count` slots starting at `first` of the
// equipment table, wrapping, at most `count` steps, to the first filled slot;
// selects it with the sound. A cursor out of range steps in from the end it
// would wrap from.
void cycle(int first, int count, int selection, int cursor, bool forward)
{
    uint8_t* eq = equipment_table;
    if (!eq)
        return;
    // The cursor counts from the start of the group, not of the table: with first 7, cursor 2
    // means byte 9.
    uint8_t c = eq[cursor];
    // With 5 slots, cursor 3 and slots 4 and 0 empty, forward tries 4, 0 and then selects 1. The
    // last step comes back to the starting slot, so a lone weapon selects itself again, with the
    // sound; if all slots are empty nothing changes.
    for (int step = 0; step < count; step++) {
        if (forward)
            c = c >= count - 1 ? 0 : uint8_t(c + 1);
        else
            c = c == 0 || c > count - 1 ? uint8_t(count - 1) : uint8_t(c - 1);
        if (eq[first + c] != INV_EMPTY_SLOT) {
            eq[selection] = eq[first + c];
            eq[cursor] = c;
            se_play(SOUND_SELECT, SOUND_PRIORITY);
            return;
        }
    }
}

void cycle_weapons()
{
    if (player_life() <= 0)
        return;
    if (pressed(ACTION_MAIN_NEXT))
        cycle(0, MAIN_SLOTS, EQUIP_SLOT_MAIN_WEAPON, EQUIP_SLOT_MAIN_CURSOR, true);
    else if (pressed(ACTION_MAIN_PREVIOUS))
        cycle(0, MAIN_SLOTS, EQUIP_SLOT_MAIN_WEAPON, EQUIP_SLOT_MAIN_CURSOR, false);
    // Main and sub weapons can change in the same frame. The two sub keys are tested separately,
    // so pressing both steps forward and then back.
    if (pressed(ACTION_SUB_NEXT))
        cycle(SUB_SLOT_FIRST, SUB_SLOTS, EQUIP_SLOT_SUB_WEAPON, EQUIP_SLOT_SUB_CURSOR, true);
    if (pressed(ACTION_SUB_PREVIOUS))
        cycle(SUB_SLOT_FIRST, SUB_SLOTS, EQUIP_SLOT_SUB_WEAPON, EQUIP_SLOT_SUB_CURSOR, false);
}

// A guardian room keeps the player on its screen; a fall stops below it.
void hold_in_guardian_room(Task* p)
{
    if (p->x < 0.0f)
        p->x = 0.0f;
    // The right edge reaches 640 at x 600, so 599 is the last position that counts as inside.
    if (p->x + PLAYER_W >= 640.0f)
        p->x = 599.0f;
    if (p->y < -8.0f)
        p->y = -8.0f;
    // The limit is 480, a full player height below where the feet meet the bottom of the screen,
    // so a fall goes out of sight before it is stopped.
    if (p->y + PLAYER_H >= 528.0f)
        p->y = 480.0f;
}

// The edge the player has crossed and whether its conditions hold; -1 for none.
int crossed_edge(const Task* p, bool* allowed)
{
    // Life is read from player_task, not from the player passed in; without that task just the
    // upward exit can be allowed.
    const bool alive = player_task && player_task->life >= 1;
    // The sides come first, so a corner counts as a side exit. A player past a side and at y 480
    // or lower gets allowed false, and the downward exit is not tried.
    if (p->x < 0.0f) {
        *allowed = alive && p->y < 480.0f;
        return SCROLL_LEFT;
    }
    if (p->x + PLAYER_W >= 640.0f) {
        *allowed = alive && p->y < 480.0f;
        return SCROLL_RIGHT;
    }
    if (p->y < -8.0f) {
        *allowed = true;
        return SCROLL_UP;
    }
    if (p->y + PLAYER_H >= 480.0f) {
        *allowed = alive;
        return SCROLL_DOWN;
    }
    return -1;
}

// The wipe into another area, with where the player comes out.
bool start_wipe(Task* t, const Task* p, int direction, uint8_t field, uint8_t room, uint8_t screen)
{
    // The player comes out at the opposite edge, and each value lies just inside the limits of
    // crossed_edge: 599 is below 600, 0 is not below 0, 420 is above the bottom limit of 432, and
    // -8 is not below -8. Otherwise the arrival could count as another exit.
    int32_t x = int32_t(p->x), y = int32_t(p->y);
    switch (direction) {
    case SCROLL_LEFT: x = 599; break;
    case SCROLL_RIGHT: x = 0; break;
    case SCROLL_UP: y = 420; break;
    default: y = -8; break;
    }
    // The order of the pushes is the argument order wipe_create receives, so a change here needs
    // the same change there.
    for (int32_t v : {int32_t(direction), int32_t(field), int32_t(room), int32_t(screen), x, y})
        task_push_int(v);
    task_push_float(WIPE_DEPTH);
    task_push_ptr(nullptr);
    if (!task_create(t->list, wipe_create)) {
        // The arguments were pushed for a task that does not exist; left in place they could reach
        // the next one created.
        slot_clear_args();
        return false;
    }
    // Raised only once the task exists; fieldctl_check_room_edges starts nothing while this bit is
    // up.
    flag_words[4] |= WIPE_FW4_STARTED;
    return true;
}

}  // namespace

void fieldctl_reset()
{
    play_frame_counter = 0;
    play_time_ms = 0;
}

void fieldctl_create(Task* t)
{
    t->state = FIELDCTL_ARMED;
    t->pause_mask = 0;
    t->update_fn = fieldctl_update;
    t->after_hit_fn = fieldctl_check_room_edges;
    t->destroy_fn = fieldctl_destroy;
    // A saved time comes from a file: below 0 starts from 0.
    int32_t start = t->ints[FIELDCTL_INT_PLAY_TIME];
    // Held between 0 and the maximum: -5 becomes 0 and 400000000 becomes 359999000.
    play_time_ms = start < 0 ? 0 : start > PLAY_TIME_MAX ? PLAY_TIME_MAX : start;
    t->ints[FIELDCTL_INT_PLAY_TIME] = 0;
    t->work[FIELDCTL_WORK_FRAMES] = 0;
    t->ptrs[FIELDCTL_PTR_WARP_SCREEN] = nullptr;
}

void fieldctl_destroy(Task*) {}

void fieldctl_add_frame_play_time()
{
    // Adds whole milliseconds, so 60 counted frames give 960 ms. The bits tested leave the time
    // running during a time stop, unlike play_frame_counter.
    if (!(flag_words[0] & (FIELDCTL_FW0_HELD | FIELDCTL_FW0_WARP_SCREEN)))
        play_time_ms += PLAY_TIME_FRAME_MS;
    if (play_time_ms > PLAY_TIME_MAX)
        play_time_ms = PLAY_TIME_MAX;
}

bool fieldctl_update(Task* t)
{
    world_apply_flag845_effect();
    int32_t& frames = t->work[FIELDCTL_WORK_FRAMES];
    // Added as unsigned because a signed overflow would be undefined behaviour.
    frames = int32_t(uint32_t(frames) + 1);
    if ((frames & 1) == 0)
        popup_index = 0;
    if (!(flag_words[0] & FIELDCTL_FW0_WORLD_PAUSED))
        play_frame_counter++;
    // This and the two calls after it come before the player test, so time, items and the warp
    // flag are handled even without a player or with the field actions blocked.
    fieldctl_add_frame_play_time();
    give_earned_items();
    follow_warp_flag();

    // Without a player there is nothing to steer.
    Task* p = valid_player();
    if (!p || any_bit_of(actions_off))
        return true;
    if (player_life() > 0 && menu_keys(t))
        return true;
    if (warp_screen_key(t, p))
        return true;
    cycle_weapons();
    return true;
}

void fieldctl_open_menu(Task*, int32_t page)
{
    if (flag_words[0] & (FIELDCTL_FW0_MENU_OPEN | FIELDCTL_FW0_ACTIONS_OFF | FIELDCTL_FW0_HELD))
        return;
    const Task* p = valid_player();
    if (!p)
        return;
    // Samples a point near the middle of the player's 40 by 48 box.
    const uint8_t area = coll_cell_at(p->x + MENU_CELL_X, p->y + MENU_CELL_Y);
    if (((area >= 5 && area <= 14) || area == 32) && inv_count(ITEM_AREA_A) == 0)
        return;
    if (area >= 15 && area <= 31 && inv_count(ITEM_AREA_B) == 0)
        return;
    task_push_int(page);
    if (!task_create(MENU_LIST, menu_create)) {
        slot_clear_args();
        return;
    }
    // Set only after the menu task exists, so a failed creation leaves play as it was. The menu
    // and actions-off bits also make a second call return at the top.
    flag_words[0] |= uint32_t(FW0_BACKDROP_CAPTURE) | FIELDCTL_FW0_MENU_OPEN | FIELDCTL_FW0_ACTIONS_OFF;
    task_request_run_window(MENU_RUN_FIRST, MENU_RUN_END);
    world_kill_tracked_tasks();
}

bool fieldctl_same_area(uint16_t field)
{
    if (field == cur_field)
        return true;
    // With the extra pack active the switch alone decides for every other field, and the joined
    // pair below is not consulted.
    if (extra_pack_active)
        return extra_pack_area_switch == 0;
    const auto joined = [](uint16_t f) { return f == JOINED_FIELD_A || f == JOINED_FIELD_B; };
    // Going from 23 to 24 or back scrolls; going from 23 to another field takes the wipe.
    return joined(cur_field) && joined(field);
}

Task* fieldctl_start_scroll(int32_t direction, Task** second)
{
    if (second)
        *second = nullptr;
    // The indices are read before room_scroll_to_neighbour runs, so the first task gets those of
    // the screen being left.
    for (int32_t v : {direction, int32_t(view_index), int32_t(field_buffer_index), int32_t(screen_list_index), 1})
        task_push_int(v);
    Task* first = task_create(SCROLL_TASK_A_LIST, warp_screen_scroll_create);
    if (!first) {
        slot_clear_args();
        return nullptr;
    }
    // Besides holding play, this bit tells fieldctl_check_room_edges that the transition goes on;
    // the watch re-arms once it is down.
    flag_words[0] |= FIELDCTL_FW0_HELD;
    task_pause_bits |= TASK_PAUSE_TRANSITION;
    Task* b = room_scroll_to_neighbour(direction);
    if (second)
        *second = b;
    return first;
}

bool fieldctl_check_room_edges(Task* t)
{
    // Comes before the returns below, so the pool is swept on every call, with or without a
    // player.
    slot_sweep();
    Task* p = valid_player();
    if (!p)
        return true;
    // Tested before the state, so no scroll or wipe starts here while this bit is up.
    if (flag_words[1] & FIELDCTL_FW1_GUARDIAN_ROOM) {
        hold_in_guardian_room(p);
        return true;
    }
    if (t->state == FIELDCTL_TRANSITION) {
        // Re-arming takes up this call; the edges are looked at again on the next one.
        if (!(flag_words[0] & FIELDCTL_FW0_HELD))
            t->state = FIELDCTL_ARMED;
        return true;
    }
    if (t->state != FIELDCTL_ARMED)
        return true;
    if ((flag_words[0] & FIELDCTL_FW0_EDGES_OFF) || (flag_words[2] & FIELDCTL_FW2_PASSAGE) ||
        (flag_words[3] & FIELDCTL_FW3_ENTRANCE))
        return true;
    bool allowed = false;
    const int direction = crossed_edge(p, &allowed);
    if (direction < 0 || !allowed || (flag_words[4] & WIPE_FW4_STARTED))
        return true;
    uint8_t field, room, screen;
    room_get_exit(&field, &room, &screen, direction);
    const bool started = fieldctl_same_area(field) ? fieldctl_start_scroll(direction) != nullptr
                                                   : start_wipe(t, p, direction, field, room, screen);
    // When no task could be made the state stays armed, so the exit is tried again on the next
    // call if the player is still past the edge.
    if (started)
        t->state = FIELDCTL_TRANSITION;
    return true;
}
