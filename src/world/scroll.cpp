#include "world/scroll.h"

#include "audio/bgm.h"
#include "core/task.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

constexpr float SCROLL_STEP = 10.0f;
constexpr float SCROLL_INSTANT_DISTANCE = 10.0f;  // one step: the whole screen at once
constexpr float SCROLL_INSTANT_PLAYER_STEP = 480.0f;
constexpr int32_t WARP_MUSIC_FADE_FRAMES = 6;

// Where the new view starts, one screen away on the side the player comes from.
constexpr float scroll_entry_offsets[4][2] = {{0.0f, 480.0f}, {-640.0f, 0.0f}, {0.0f, -480.0f}, {640.0f, 0.0f}};

bool scroll_vertical(int direction)
{
    return direction == SCROLL_UP || direction == SCROLL_DOWN;
}

bool scroll_instant()
{
    return (flag_words[0] & FW0_INSTANT_SCROLL) != 0;
}

// A wrap leads back into the loaded room across its edge: up or left from its
// first screen, or right or down into it.
bool scroll_is_wrap(int direction, uint8_t destination)
{
    if (direction == SCROLL_UP || direction == SCROLL_LEFT)
        return room_screen_index(view_index) == 0;
    return destination == 0;
}

// The player's step per frame of the task that carries it.
float scroll_player_step(int direction)
{
    if (scroll_instant())
        return SCROLL_INSTANT_PLAYER_STEP;
    switch (direction) {
    case SCROLL_UP: return 9.0f;
    case SCROLL_RIGHT: return -9.375f;
    case SCROLL_DOWN: return player_task ? (-8.0f - player_task->y) / 46.0f : 0.0f;
    case SCROLL_LEFT: return 9.375f;
    default: return 0.0f;
    }
}

// Solid boxes and dynamic cells of the screen left behind are not the new one's.
void warp_clear_terrain()
{
    coll_solidbox_begin_frame();
    coll_dyngrid_clear();
}

// The player at (x, y) of the screen, out of the water and without the grip
// speed it had; with the room position taken from the current view.
void warp_place_player(float x, float y, bool set_base)
{
    Task* p = player_task;
    if (!p)
        return;
    p->x = x;
    p->y = y;
    p->ints[10] = 0;
    player_state.walk_vel = 0.0f;
    if (set_base) {
        p->base_x = view_records[view_index].scroll_x + x;
        p->base_y = view_records[view_index].scroll_y + y;
    }
}

// Tells the tile-layer renderers of the view in use to end: its room is left.
void warp_leave_view()
{
    flag_words[15] |= uint32_t(view_index + 1);
}

void warp_enter_field(uint8_t field, uint8_t room, uint8_t screen, float x, float y)
{
    warp_clear_terrain();
    slot_kill_field_list(field_buffer_index);
    slot_kill_room_list(view_index);
    slot_kill_screen_list(screen_list_index);
    warp_leave_view();
    room_load_field(field, room, screen, 0.0f, 0.0f);
    warp_place_player(x, y, true);
}

// The old lists are gone already: no scroll may kill the new ones.
void warp_forget_loading_bits()
{
    flag_words[0] &= ~(FW0_FIELD_ENTERED | FW0_ROOM_LOADED);
}

}  // namespace

Task* room_scroll_to_neighbour(int direction)
{
    if (direction < SCROLL_UP || direction > SCROLL_LEFT)
        return nullptr;
    scriptdata_notice_byte = 0;
    uint8_t field, room, screen;
    room_get_exit(&field, &room, &screen, direction);
    const float x_offset = scroll_entry_offsets[direction][0], y_offset = scroll_entry_offsets[direction][1];
    if (field == cur_field && room == cur_room) {
        if (screen != cur_screen && !scroll_is_wrap(direction, screen)) {
            // Task A alone scrolls the view across the room.
            room_swap_screen(screen, field, room);
            return nullptr;
        }
        room_reload_wrapped(field, room, screen, x_offset, y_offset);
    } else if (field == cur_field) {
        room_load(field, room, screen, x_offset, y_offset);
    } else {
        room_load_field(field, room, screen, x_offset, y_offset);
    }
    const int32_t ints[] = {direction, view_index, field_buffer_index, screen_list_index, 0};
    for (int32_t v : ints)
        task_push_int(v);
    Task* b = task_create(SCROLL_TASK_B_LIST, warp_screen_scroll_create);
    if (!b)
        slot_clear_args();
    flag_words[0] |= FW0_SCROLL_HELD;
    return b;
}

void warp_screen_scroll_create(Task* t)
{
    const int direction = t->ints[SCROLL_INT_DIRECTION];
    const bool instant = scroll_instant();
    t->state = SCROLL_MOVING;
    const float screen_distance = scroll_vertical(direction) ? 480.0f : 640.0f;
    t->floats[SCROLL_FLOAT_REMAINING] = instant ? SCROLL_INSTANT_DISTANCE : screen_distance;
    t->floats[SCROLL_FLOAT_VIEW_STEP] = instant ? screen_distance : SCROLL_STEP;
    // In instant mode both tasks wait one frame after arriving, so that they still
    // end in the same frame, A first (only A may see the loading's bits).
    t->work[SCROLL_WORK_INSTANT_HOLD] = instant ? 1 : 0;
    t->update_fn = warp_screen_scroll_update;
    t->destroy_fn = warp_screen_scroll_destroy;
    t->pause_mask = 0;
    t->floats[SCROLL_FLOAT_PLAYER_STEP] = 0.0f;
    // The first task of the transition carries the player.
    if (!(flag_words[0] & FW0_SCROLL_STEP_TAKEN)) {
        flag_words[0] |= FW0_SCROLL_STEP_TAKEN;
        t->floats[SCROLL_FLOAT_PLAYER_STEP] = scroll_player_step(direction);
    }
    if (t->ints[SCROLL_INT_KILL])
        coll_dyngrid_clear();
}

bool warp_screen_scroll_update(Task* t)
{
    float& step = t->floats[SCROLL_FLOAT_PLAYER_STEP];
    if (t->state == SCROLL_ARRIVED) {
        if (t->work[SCROLL_WORK_INSTANT_HOLD]) {
            t->work[SCROLL_WORK_INSTANT_HOLD] = 0;
            step = 0.0f;
            return true;
        }
        return false;
    }
    const int direction = t->ints[SCROLL_INT_DIRECTION];
    const bool vertical = scroll_vertical(direction);
    Task* p = player_task;
    if (p) {
        if (vertical)
            p->y += step;
        else
            p->x += step;
    }
    ViewRecord& v = view_records[t->ints[SCROLL_INT_VIEW] & 1];
    const float view_step = t->floats[SCROLL_FLOAT_VIEW_STEP];
    switch (direction) {
    case SCROLL_UP: v.scroll_y -= view_step; break;
    case SCROLL_RIGHT: v.scroll_x += view_step; break;
    case SCROLL_DOWN: v.scroll_y += view_step; break;
    case SCROLL_LEFT: v.scroll_x -= view_step; break;
    default: break;
    }
    float& remaining = t->floats[SCROLL_FLOAT_REMAINING];
    remaining -= SCROLL_STEP;
    if (remaining <= 0.0f) {
        t->state = SCROLL_ARRIVED;
        // The player enters at the edge opposite the one it left by.
        if (p) {
            switch (direction) {
            case SCROLL_UP: p->y = 420.0f; break;
            case SCROLL_RIGHT: p->x = 1.0f; break;
            case SCROLL_DOWN: p->y = -8.0f; break;
            case SCROLL_LEFT: p->x = 599.0f; break;
            default: break;
            }
        }
    }
    return true;
}

void warp_screen_scroll_destroy(Task* t)
{
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    flag_words[0] &= ~(FW0_SCROLL_HELD | FW0_SCROLL_STEP_TAKEN);
    if (flag_words[0] & FW0_FIELD_ENTERED) {
        slot_kill_field_list(t->ints[SCROLL_INT_FIELD_BUFFER] & 1);
        flag_words[0] &= ~FW0_FIELD_ENTERED;
    }
    if (flag_words[0] & FW0_ROOM_LOADED) {
        slot_kill_room_list(t->ints[SCROLL_INT_VIEW] & 1);
        flag_words[0] &= ~FW0_ROOM_LOADED;
    }
    if (flag_words[4] & FW4_ROOM_RELOADED) {
        slot_kill_room_overlays(t->ints[SCROLL_INT_VIEW] & 1);
        flag_words[4] &= ~FW4_ROOM_RELOADED;
    }
    if (t->ints[SCROLL_INT_KILL])
        slot_kill_screen_list(t->ints[SCROLL_INT_SCREEN_LIST] & 1);
}

void warp_to(uint8_t field, uint8_t room, uint8_t screen, float x, float y)
{
    if (field != cur_field) {
        warp_enter_field(field, room, screen, x, y);
        warp_forget_loading_bits();
        return;
    }
    if (room == cur_room && screen == cur_screen) {
        warp_place_player(x, y, false);
    } else if (room == cur_room) {
        warp_clear_terrain();
        slot_kill_screen_list(screen_list_index);
        room_swap_screen(screen, field, room);
        room_set_view_to_screen(field, room, screen);
        warp_place_player(x, y, true);
    } else {
        warp_clear_terrain();
        slot_kill_room_list(view_index);
        slot_kill_screen_list(screen_list_index);
        warp_leave_view();
        room_load(field, room, screen, 0.0f, 0.0f);
        warp_place_player(x, y, true);
    }
    if (!(flag_words[4] & BGM_FW4_HOLD))
        bgm_request(scriptdata_value_by_flag(field), BGM_MODE_PLAY, WARP_MUSIC_FADE_FRAMES);
    warp_forget_loading_bits();
}

void warp_to_reload(uint8_t field, uint8_t room, uint8_t screen, float x, float y)
{
    warp_enter_field(field, room, screen, x, y);
    warp_forget_loading_bits();
}
