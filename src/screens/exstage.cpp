/*
 * Runs the extra-stage select as a task whose update is a state machine. After one idle frame it
 * scans the packs into an array and places the cursor, then moves between choosing a row and
 * answering the yes/no window, whose angle grows or shrinks in between. Both exits fade out over
 * many frames and return false: one opens the title, the other enters the pack, starts the world
 * and hands out the start equipment. List, cursor, answer, fade and angle live in the task's
 * slots, where the draw function reads them; the last choice is a global that outlives the task.
 */
#include "screens/exstage.h"

#include <cmath>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/heap.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "screens/title.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/slot.h"

// Holds an index into the scanned list, not a pack's identity, so build_list has to clamp it when
// a new scan finds fewer packs.
int16_t exstage_last_choice = -1;

namespace {

constexpr int32_t ROOM_DEPTH = -20;
constexpr int32_t MUSIC_FADE_IN = 6, MUSIC_CANCEL_FADE = 60, MUSIC_START_FADE = 120;
constexpr int SOUND_START = 0, SOUND_CURSOR = 18, SOUND_REFUSED = 91, SOUND_OPEN = 120, SOUND_BACK = 121;
// Equals the height of the bar in exstage_draw.cpp, 12 + 200 + 12 pixels; the two must change
// together or the thumb no longer matches its track.
constexpr float LIST_TRACK = 224.0f;
// 90 / 15 lets the window open or close in six updates.
constexpr float ANGLE_STEP = 15.0f, ANGLE_OPEN = 90.0f;
// Steps of 4 from 0 first reach the limit at 252, after 63 updates, which still fits the 8-bit
// alpha the draw casts it to.
constexpr int32_t TITLE_FADE_STEP = 4, TITLE_FADE_END = 251;
// Steps of 2 first reach the limit at 254, after 127 updates; the value is then set to 255 by
// hand.
constexpr int32_t STAGE_FADE_STEP = 2, STAGE_FADE_END = 253;
constexpr int16_t FRAME_CLEAR_LIST = 59;
// While this bit is set choose() ignores confirm and cancel, but up and down still move the
// cursor.
constexpr uint32_t FW0_INPUT_TAKEN = 0x4000;
constexpr uint32_t FW0_CLEARED_ON_START = 0x1000000;

// The start settings' places in ExtraPack::item_settings.
enum : int {
    SET_MAIN_WEAPON = 0,
    SET_ITEM3 = 1,
    SET_ITEM4_OR_7 = 2,
    SET_ITEM5 = 3,
    SET_ITEM6 = 4,
    SET_AMMO_FIRST = 5,  // sub-weapons 1..8
    SET_ITEM16_TO_18 = 13,
    SET_ITEM19_COUNT = 14,
    SET_FLAG_ITEMS = 15,  // ten flags
};
constexpr int SUB_WEAPONS = 8;
// Paired by position with the settings from SET_FLAG_ITEMS on: setting 15 grants item 57, setting
// 24 grants item 80.
constexpr uint8_t flag_items[10] = {57, 44, 53, 49, 47, 62, 55, 48, 64, 80};
// Ammunition item of sub-weapons 1..8.
constexpr uint8_t ammo_items[SUB_WEAPONS] = {107, 108, 109, 110, 111, 112, 113, 116};
constexpr int ITEM_FIRST_SUB = 8, ITEM_ROPE = 19;
// Positions 0 to 7 belong to the eight sub-weapons, so these two follow them. Items 16 to 18 can
// share one position because their setting grants at most one of them.
constexpr uint8_t POS_ITEMS_16_TO_18 = 8, POS_ITEM_19 = 9;
constexpr int USE_LIST_FIRST = 29, USE_LIST_SIZE = 15;
constexpr uint8_t EXTRA_GIVE = 1, EXTRA_GIVE_AND_SELECT = 2;

void play(int id)
{
    se_play(id, 15);
}

ExtraPack** packs(const Task* t)
{
    return static_cast<ExtraPack**>(t->ptrs[EXSTAGE_PTR_PACKS]);
}

// The list as an array in list order; no pack when the heap cannot give it.
void build_list(Task* t)
{
    // The scan gives a linked list. One pass counts it and a second copies the pointers, so that
    // rows can be reached by index.
    ExtraPack* first = data_scan_extra_packs();
    int32_t n = 0;
    for (ExtraPack* p = first; p; p = p->next)
        n++;
    heap_free(t->ptrs[EXSTAGE_PTR_PACKS]);
    t->ptrs[EXSTAGE_PTR_PACKS] = nullptr;
    ExtraPack** array = n ? static_cast<ExtraPack**>(heap_alloc(main_heap, uint32_t(n) * sizeof(ExtraPack*))) : nullptr;
    // A zero count keeps count and array in agreement after a failed allocation: the list shows
    // empty and confirm is refused.
    if (!array)
        n = 0;
    int32_t i = 0;
    for (ExtraPack* p = first; p && i < n; p = p->next)
        array[i++] = p;
    t->ptrs[EXSTAGE_PTR_PACKS] = array;
    t->work[EXSTAGE_WORK_COUNT] = n;

    float& thumb = t->floats[EXSTAGE_FLOAT_THUMB];
    float& step = t->floats[EXSTAGE_FLOAT_STEP];
    float& offset = t->floats[EXSTAGE_FLOAT_OFFSET];
    float& largest = t->floats[EXSTAGE_FLOAT_OFFSET_MAX];
    // With 10 packs a step is 22.4, the thumb floor(179.2 + 0.5) = 179 and the largest offset
    // 201.6. With eight or fewer these floats stay 0, which also means no scroll bar.
    if (n > EXSTAGE_SELECT_ROWS) {
        step = LIST_TRACK / float(n);
        thumb = std::floor(float(EXSTAGE_SELECT_ROWS) * step + 0.5f);
        largest = LIST_TRACK - step;
    }
    // A remembered pack beyond a list that shrank (another language) is the last.
    int32_t& s = t->work[EXSTAGE_WORK_SELECTED];
    if (s >= n)
        s = n > 0 ? n - 1 : 0;
    int32_t& top = t->work[EXSTAGE_WORK_TOP];
    // The remembered pack is shown on its page of eight. With 20 packs and s = 9 the top is 8, the
    // offset 11.2 * 8 = 89.6 and the row 1. Getting here implies more than eight packs, so step
    // and thumb are set.
    if (s >= EXSTAGE_SELECT_ROWS) {
        top = EXSTAGE_SELECT_ROWS * (s / EXSTAGE_SELECT_ROWS);
        // A last page that is not full is pulled up to fill all rows: with 10 packs and s = 9 the
        // top goes from 8 to 2, the row becomes 7 and the thumb sits at the end of its track.
        if (n - top < EXSTAGE_SELECT_ROWS) {
            offset = LIST_TRACK - thumb;
            top = n - EXSTAGE_SELECT_ROWS;
        } else {
            offset = step * float(top);
        }
        offset = std::fmin(std::fmax(offset, 0.0f), largest);
    }
    t->work[EXSTAGE_WORK_ROW] = s - top;
}

// One frame of list input. The rule to keep is s == top + row: a move changes s and then either
// row or, at the edge of the window, top.
void choose(Task* t)
{
    int32_t& s = t->work[EXSTAGE_WORK_SELECTED];
    int32_t& top = t->work[EXSTAGE_WORK_TOP];
    int32_t& row = t->work[EXSTAGE_WORK_ROW];
    const int32_t n = t->work[EXSTAGE_WORK_COUNT];
    const float step = t->floats[EXSTAGE_FLOAT_STEP];
    float& offset = t->floats[EXSTAGE_FLOAT_OFFSET];
    const bool input_taken = flag_words[0] & FW0_INPUT_TAKEN;
    if (!input_taken && action_cancel_pressed()) {
        exstage_last_choice = -1;
        bgm_request(-1, BGM_MODE_STOP, MUSIC_CANCEL_FADE);
        play(SOUND_BACK);
        t->state = EXSTAGE_SELECT_TO_TITLE;
    }
    if (action_test_system(3, SYSTEM_UP)) {
        if (s > 0) {
            play(SOUND_CURSOR);
            s--;
            // Leaving the top row scrolls by one pack instead: row returns to 0 and the thumb
            // follows the new top.
            if (--row < 0) {
                top--;
                offset = std::fmax(step * float(top), 0.0f);
                row = 0;
            }
        }
    } else if (action_test_system(3, SYSTEM_DOWN)) {
        // With an empty list n - 1 is -1, so the cursor stays at 0.
        if (s < n - 1) {
            play(SOUND_CURSOR);
            s++;
            if (++row > EXSTAGE_SELECT_ROWS - 1) {
                top++;
                offset = std::fmin(step * float(top), t->floats[EXSTAGE_FLOAT_OFFSET_MAX]);
                row = EXSTAGE_SELECT_ROWS - 1;
            }
        }
    } else if (!input_taken && action_confirm_pressed()) {
        if (n >= 1) {
            play(SOUND_OPEN);
            t->floats[EXSTAGE_FLOAT_ANGLE] = 0.0f;
            t->work[EXSTAGE_WORK_CHOICE] = EXSTAGE_CHOICE_NONE;
            // start_stage reads the pack from this global rather than from the task, and the next
            // select opens on it.
            exstage_last_choice = int16_t(s);
            t->state = EXSTAGE_SELECT_OPENING;
        } else {
            play(SOUND_REFUSED);
        }
    }
}

// One frame of the yes/no window. Yes lies to the left of no, and a press towards the side already
// chosen does nothing, not even a sound.
void confirm(Task* t)
{
    int32_t& choice = t->work[EXSTAGE_WORK_CHOICE];
    if (action_pressed(0, ACTION_CANCEL)) {
        // Without a choice the draw leaves out the question and answers, so the window shrinks
        // empty.
        choice = EXSTAGE_CHOICE_NONE;
        play(SOUND_BACK);
        t->state = EXSTAGE_SELECT_CLOSING;
    } else if (action_test_system(3, SYSTEM_LEFT)) {
        if (choice == EXSTAGE_CHOICE_NO) {
            play(SOUND_CURSOR);
            choice = EXSTAGE_CHOICE_YES;
        }
    } else if (action_test_system(3, SYSTEM_RIGHT)) {
        if (choice == EXSTAGE_CHOICE_YES) {
            play(SOUND_CURSOR);
            choice = EXSTAGE_CHOICE_NO;
        }
    } else if (action_pressed(0, ACTION_CONFIRM)) {
        if (choice == EXSTAGE_CHOICE_YES) {
            play(SOUND_START);
            bgm_request(-1, BGM_MODE_STOP, MUSIC_START_FADE);
            t->state = EXSTAGE_SELECT_TO_STAGE;
        } else if (choice == EXSTAGE_CHOICE_NO) {
            play(SOUND_BACK);
            t->state = EXSTAGE_SELECT_CLOSING;
        }
        choice = EXSTAGE_CHOICE_NONE;
    }
}

// Back to the title, the pack left; always false.
bool to_title()
{
    // start_stage also comes here when entering the pack fails, so a pack is left only if one is
    // really active.
    if (extra_pack_active)
        data_leave_pack();
    title_open();
    return false;
}

// The arguments pushed for a task that could not be created are dropped, so that they do not wait
// for the next creation.
void create_on(int16_t list, TaskFn creator)
{
    if (!task_create(list, creator))
        slot_clear_args();
}

// The position of id in the usable-item list, the last that matches; -1 when absent.
int32_t use_list_position(uint8_t id)
{
    int32_t at = -1;
    for (int32_t i = 0; i < USE_LIST_SIZE; i++)
        if (equipment_table[USE_LIST_FIRST + i] == id)
            at = i;
    return at;
}

// Turns the pack's settings into inventory items, then selects a sub-weapon and a use item. A
// setting of 0 or outside its range grants nothing.
void grant_start_equipment(const ExtraPack& pack)
{
    const uint8_t* set = pack.item_settings;
    auto give = [](int id) { inv_add(id, 1, 0); };
    // The values 1 to 3 stand for items 0 to 2, since 0 has to mean no weapon.
    if (set[SET_MAIN_WEAPON] >= 1 && set[SET_MAIN_WEAPON] <= 3)
        give(set[SET_MAIN_WEAPON] - 1);
    if (set[SET_ITEM3])
        give(3);
    if (set[SET_ITEM4_OR_7] == 1)
        give(4);
    else if (set[SET_ITEM4_OR_7] == 2)
        give(7);
    if (set[SET_ITEM5])
        give(5);
    if (set[SET_ITEM6])
        give(6);
    // The first sub-weapon granted, in this order, is the one selected.
    int32_t selected = -1, position = 0;
    auto select_first = [&](int32_t id, int32_t pos) {
        if (selected < 0) {
            selected = id;
            position = pos;
        }
    };
    for (int k = 1; k <= SUB_WEAPONS; k++) {
        const int32_t ammo = set[SET_AMMO_FIRST + k - 1];
        if (ammo == 0)
            continue;
        // Sub-weapons 1 to 8 become items 8 to 15.
        const int32_t id = ITEM_FIRST_SUB - 1 + k;
        give(id);
        // The last ammunition id, 116, breaks the run from 107 to 113, so a table is needed
        // instead of 106 + k.
        const int32_t item = ammo_items[k - 1];
        inv_clamp_to_cap(ammo, item - ITEM_LIFE, item);
        select_first(id, k - 1);
    }
    const uint8_t staff = set[SET_ITEM16_TO_18];
    // 1 to 3 give items 16 to 18.
    if (staff >= 1 && staff <= 3) {
        give(15 + staff);
        select_first(15 + staff, POS_ITEMS_16_TO_18);
    }
    if (set[SET_ITEM19_COUNT]) {
        inv_add(ITEM_ROPE, set[SET_ITEM19_COUNT], 0);
        select_first(ITEM_ROPE, POS_ITEM_19);
    }
    for (int f = 0; f < 10; f++)
        if (set[SET_FLAG_ITEMS + f])
            give(flag_items[f]);
    // When nothing was granted the sub-weapon places keep what they already hold.
    if (selected >= 0) {
        equipment_table[EQUIP_SLOT_SUB_WEAPON] = uint8_t(selected);
        equipment_table[EQUIP_SLOT_SUB_CURSOR] = uint8_t(position);
    }
    for (uint16_t i = 0; i < pack.extra_item_count; i++) {
        const ExtraPackItem& extra = pack.extra_items[i];
        // 255 is the empty slot's value: as an id it would match every empty place.
        if (extra.item >= INV_EMPTY_SLOT)
            continue;
        if (extra.mode != EXTRA_GIVE && extra.mode != EXTRA_GIVE_AND_SELECT)
            continue;
        give(extra.item);
        if (extra.mode != EXTRA_GIVE_AND_SELECT)
            continue;
        // Looked up after the item is given, so that a place it has just taken counts. Each later
        // entry found here overwrites the choice: the last one wins, while for sub-weapons the
        // first does.
        const int32_t at = use_list_position(extra.item);
        if (at >= 0) {
            equipment_table[EQUIP_SLOT_USE_ITEM] = extra.item;
            equipment_table[EQUIP_SLOT_USE_CURSOR] = uint8_t(at);
        }
    }
}

// The chosen pack's stage begins; false either way (back to the title when the
// pack cannot be entered).
bool start_stage(Task* t)
{
    const int32_t choice = exstage_last_choice;
    // The index is checked against the present list, so -1 or a stale choice ends at the title.
    ExtraPack* pack = choice >= 0 && choice < t->work[EXSTAGE_WORK_COUNT] ? packs(t)[choice] : nullptr;
    if (!pack || !data_enter_pack(pack))
        return to_title();
    flag_words[0] &= ~FW0_CLEARED_ON_START;
    create_on(FRAME_CLEAR_LIST, game_frame_clear_create);
    task_push_int(0);
    create_on(FIELDCTL_TASK_LIST, fieldctl_create);
    // Life is stored as levels less one: start_life 2 gives 3 levels and 96 life, the number the
    // preview shows.
    const int32_t levels = int32_t(pack->start_life) + 1;
    world_start_at(0, 32 * levels, pack->start_field, pack->start_room, pack->start_screen, float(pack->start_x),
                   float(pack->start_y), levels);
    player_state.facing = pack->switch_a == 1 ? 1 : 0;
    grant_start_equipment(*pack);
    return false;
}

}  // namespace

void exstage_reset()
{
    exstage_last_choice = -1;
}

void exstage_select_create(Task* t)
{
    t->update_fn = exstage_select_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = obj_callback_true;
    t->draw_fn = exstage_select_draw;
    t->destroy_fn = exstage_select_destroy;
    t->depth = EXSTAGE_SELECT_DEPTH;
    // The picture is one 320 x 480 half of the screen; the draw function adds the mirrored right
    // half.
    sprite_init_on_texture(&t->sprite, &title_textures[0]);
    sprite_set_uv_rect(&t->sprite, 0.0f, 0.0f, 320.0f, 480.0f);
    t->sprite.width = 320.0f;
    t->sprite.height = 480.0f;
    object_depth_base = ROOM_DEPTH;

    t->state = EXSTAGE_SELECT_START;
    t->ptrs[EXSTAGE_PTR_PACKS] = nullptr;
    t->ptrs[1] = nullptr;
    // Clears the slots up to the highest index in use; a new slot beyond EXSTAGE_WORK_CURSOR_FRAME
    // needs this bound raised.
    for (int w = 0; w <= EXSTAGE_WORK_CURSOR_FRAME; w++)
        t->work[w] = 0;
    t->work[EXSTAGE_WORK_SELECTED] = exstage_last_choice < 0 ? 0 : exstage_last_choice;
    for (int f = 0; f <= EXSTAGE_FLOAT_ANGLE; f++)
        t->floats[f] = 0.0f;
    bgm_request(EXSTAGE_MUSIC, BGM_MODE_PLAY, MUSIC_FADE_IN);
}

// Returns true while the screen lives; false comes only from to_title and start_stage.
bool exstage_select_update(Task* t)
{
    float& angle = t->floats[EXSTAGE_FLOAT_ANGLE];
    int32_t& fade = t->work[EXSTAGE_WORK_FADE];
    switch (t->state) {
    case EXSTAGE_SELECT_START:
        t->state = EXSTAGE_SELECT_SCAN;
        return true;
    case EXSTAGE_SELECT_SCAN:
        build_list(t);
        t->state = EXSTAGE_SELECT_SHOWN;
        return true;
    // One frame with the list already drawn but no input read.
    case EXSTAGE_SELECT_SHOWN:
        t->state = EXSTAGE_SELECT_CHOOSING;
        return true;
    case EXSTAGE_SELECT_CHOOSING:
        choose(t);
        return true;
    case EXSTAGE_SELECT_OPENING:
        angle += ANGLE_STEP;
        if (angle >= ANGLE_OPEN) {
            angle = ANGLE_OPEN;
            // The answer starts at no, and only once the window is fully open, so confirming twice
            // in a row does not start a stage.
            t->work[EXSTAGE_WORK_CHOICE] = EXSTAGE_CHOICE_NO;
            t->state = EXSTAGE_SELECT_CONFIRMING;
        }
        return true;
    case EXSTAGE_SELECT_CONFIRMING:
        confirm(t);
        return true;
    case EXSTAGE_SELECT_CLOSING:
        angle -= ANGLE_STEP;
        if (angle <= 0.0f) {
            angle = 0.0f;
            t->state = EXSTAGE_SELECT_CHOOSING;
        }
        return true;
    case EXSTAGE_SELECT_TO_TITLE:
        if (fade < TITLE_FADE_END) {
            fade += TITLE_FADE_STEP;
            return true;
        }
        return to_title();
    case EXSTAGE_SELECT_TO_STAGE:
        // The window folds up while the screen is already fading.
        angle = std::fmax(angle - ANGLE_STEP, 0.0f);
        if (fade < STAGE_FADE_END) {
            fade += STAGE_FADE_STEP;
            return true;
        }
        fade = 255;
        return start_stage(t);
    default:
        return true;
    }
}

void exstage_select_destroy(Task* t)
{
    // Frees the pointer array only; the packs it points to are not released here.
    heap_free(t->ptrs[EXSTAGE_PTR_PACKS]);
    t->ptrs[EXSTAGE_PTR_PACKS] = nullptr;
    slot_release(t, t->life);
}
