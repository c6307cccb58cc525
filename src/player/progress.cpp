/*
 * Keeps tables of progress (markers, seen keys, warp destinations, mode bits) and runs the checks
 * and small tasks that go with them. Warp lists and the listener's expected codes are numbers in
 * script texts, read through text_value. Two kinds of task run here: a listener that is fed one
 * code at a time, and slot flashes that write a brightness for each menu slot. Both are found
 * through global task pointers, which their destroy callbacks clear again. The restart functions
 * build on one another, from a plain fresh start up to one that ends by creating the game-over
 * task.
 */
#include "player/progress.h"

#include <cstring>
#include <initializer_list>

#include "audio/se.h"
#include "core/heap.h"
#include "core/system.h"
#include "core/task.h"
#include "data/caption.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "player/equip.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/gameover.h"
#include "world/flags.h"
#include "world/scriptdata.h"
#include "world/wipe.h"
#include "world/world.h"

MarkerRecord marker_records[MARKER_RECORD_COUNT] = {};
// Taken from main_heap by progress_alloc. An element of 0 is free, and the capacity stays 0 while
// there is no table, so loops over it never touch the null pointer.
int32_t* seen_keys = nullptr;
int32_t seen_key_capacity = 0;
WarpList warp_lists[WARP_LIST_COUNT] = {};
// Holds the first nonzero sample taken by world_latch_mode_flag; 0 means nothing is latched yet.
uint32_t mode_flag_latch = 0;
Task* code_listener_task = nullptr;
Task* menu_slot_flash_tasks[MENU_SLOT_COUNT] = {};
// Runs from 0 to 255, written by the flash task of the slot and put back to 0 when that task is
// destroyed.
int32_t menu_slot_brightness[MENU_SLOT_COUNT] = {};

namespace {

// Area 0 is flag 210, areas 1 to 18 follow; 15 and 16 share a flag.
constexpr uint16_t area_flags[AREA_COUNT] = {210, 209, 211, 212, 213, 214, 215, 216, 217, 218,
                                             219, 220, 221, 222, 223, 224, 224, 225, 218};

constexpr uint16_t WARP_HIDDEN_NAME = 9;       // a destination hidden once...
constexpr uint16_t WARP_HIDE_FLAG = 258;       // ...this flag is above 8
constexpr uint8_t WARP_HIDE_ABOVE = 8;

// Mode bits 0 and 1 live in flag word 1, 2..9 in the low byte of flag word 2.
struct ModeBit {
    int word;
    uint32_t mask;
};
// Indexed by mode bit number: bit 5 is mask 0x8 in flag word 2.
constexpr ModeBit mode_bits[MODE_BIT_COUNT] = {{1, 0x4000000}, {1, 0x8000000}, {2, 0x1},  {2, 0x2},  {2, 0x4},
                                               {2, 0x8},        {2, 0x10},       {2, 0x20}, {2, 0x40}, {2, 0x80}};

constexpr uint16_t FLAG_ITEM_SWAP = 845;
constexpr int ITEM_SWAPPED_OUT = 80;
constexpr int ITEM_SWAPPED_IN = 25;
constexpr int EQUIPMENT_SWAP_SLOT = 34;
constexpr int EQUIPMENT_SWAP_SELECTION = 44;

// Linked equipment slots: the partners of each slot, in the order they are tested.
constexpr uint8_t NO_PARTNER = 255;
constexpr int PARTNER_MAX = 6;
// A row ends at NO_PARTNER or after six entries; row 17 is full and has no end mark. Unwritten
// entries are 0, which would read as slot 0, so a shorter row needs its mark. Links are entered on
// both sides: 11 names 14 and 14 names 11.
constexpr uint8_t slot_partners[MENU_SLOT_COUNT][PARTNER_MAX] = {
    {NO_PARTNER}, {NO_PARTNER}, {3, NO_PARTNER}, {2, NO_PARTNER},            // 0..3
    {5, NO_PARTNER}, {4, NO_PARTNER}, {NO_PARTNER}, {NO_PARTNER},            // 4..7
    {NO_PARTNER}, {10, NO_PARTNER}, {9, NO_PARTNER}, {14, 17, NO_PARTNER},   // 8..11
    {14, 15, 17, NO_PARTNER}, {17, NO_PARTNER}, {11, 12, 19, NO_PARTNER},    // 12..14
    {12, 17, NO_PARTNER}, {17, NO_PARTNER}, {13, 15, 16, 11, 18, 12},        // 15..17
    {17, NO_PARTNER}, {14, NO_PARTNER},                                      // 18, 19
};
constexpr int NOTICE_SOUND = 122;
constexpr int NOTICE_PRIORITY = 15;
constexpr int16_t SLOT_FLASH_LIST = 0;
// 255 / 8.5 = 30, so a flash takes 30 updates to reach its peak and 30 more to go dark.
constexpr float SLOT_FLASH_STEP = 8.5f;
constexpr float SLOT_FLASH_PEAK = 255.0f;

// Slot flash fields.
enum : int {
    FLASH_INT_SLOT = 0,
    FLASH_INT_REPEATS = 1,
    FLASH_FLOAT_STEP = 0,
    FLASH_FLOAT_LEVEL = 1,
    FLASH_WORK_FALLING = 0,
};

constexpr uint8_t TINTED_REGION_ALPHA = 140;

bool owned(int id)
{
    return inv_count(id) != 0;
}

bool own_all(std::initializer_list<int> ids)
{
    for (int id : ids)
        if (!owned(id))
            return false;
    return true;
}

bool own_any(std::initializer_list<int> ids)
{
    for (int id : ids)
        if (owned(id))
            return true;
    return false;
}

// Value v of line `line` of a text; 0 when it has none.
int32_t text_value(int32_t text_id, int32_t line, int32_t v)
{
    // Starts at 0 for the case that no number is read. Being 16 bits wide, the result lies in 0 to
    // 65535 and is never negative.
    uint16_t value = 0;
    scriptdata_get_number(text_get_line(text_id, line), v, &value);
    return value;
}

// Text 0 of the table in use: the extra pack's while a pack is active.
int32_t active_switch_text()
{
    return extra_pack_active ? int32_t(TEXT_PACK_ID_FIRST) + SCRIPT_TEXT_SWITCHES : int32_t(SCRIPT_TEXT_SWITCHES);
}

void warp_add(WarpList& w, int32_t line, int32_t first_value)
{
    // The screen holds 15 destinations; further matching lines are left out.
    if (w.count >= WARP_LIST_CAPACITY)
        return;
    const int32_t i = w.count++;
    w.name_id[i] = text_value(WARP_TEXT, line, first_value);
    w.field[i] = text_value(WARP_TEXT, line, first_value + 1);
    w.room[i] = text_value(WARP_TEXT, line, first_value + 2);
    w.screen[i] = text_value(WARP_TEXT, line, first_value + 3);
    w.x[i] = float(text_value(WARP_TEXT, line, first_value + 4));
    w.y[i] = float(text_value(WARP_TEXT, line, first_value + 5));
}

void slot_flash_start(int32_t slot)
{
    // A flash still running on this slot is ended first, since two tasks would write the same
    // brightness. Its destroy callback also empties the table entry, which is filled again below.
    if (Task* running = menu_slot_flash_tasks[slot]) {
        if (running->destroy_fn)
            running->destroy_fn(running);
        task_kill(running);
    }
    // Pushed in the order of FLASH_INT_SLOT and FLASH_INT_REPEATS, with the step as the first
    // float.
    task_push_int(slot);
    task_push_int(1);
    task_push_float(SLOT_FLASH_STEP);
    menu_slot_flash_tasks[slot] = task_create(SLOT_FLASH_LIST, world_slot_flash_create);
}

}  // namespace

// ---- tables ----

void progress_reset()
{
    // Only forgets what the globals refer to: the key table is not freed and no task is ended
    // here.
    std::memset(marker_records, 0, sizeof marker_records);
    seen_keys = nullptr;
    seen_key_capacity = 0;
    std::memset(warp_lists, 0, sizeof warp_lists);
    mode_flag_latch = 0;
    code_listener_task = nullptr;
    for (int i = 0; i < MENU_SLOT_COUNT; i++) {
        menu_slot_flash_tasks[i] = nullptr;
        menu_slot_brightness[i] = 0;
    }
}

void progress_alloc()
{
    seen_keys = nullptr;
    seen_key_capacity = 0;
    uint16_t n = 0;
    scriptdata_get_number(text_get_line(SEEN_KEY_TEXT, SEEN_KEY_LINE), 1, &n);
    // Without a size or a heap the capacity stays 0, and world_remember_key then answers 0 to
    // every key.
    if (n == 0 || !main_heap)
        return;
    seen_keys = static_cast<int32_t*>(heap_alloc(main_heap, uint32_t(n) * sizeof(int32_t)));
    if (seen_keys)
        seen_key_capacity = n;
    progress_clear();
}

// Returns the tables to their starting values but keeps the key table's memory and capacity, so it
// can run again without a new allocation.
void progress_clear()
{
    if (seen_keys)
        std::memset(seen_keys, 0, size_t(seen_key_capacity) * sizeof(int32_t));
    for (MarkerRecord& r : marker_records)
        r = MarkerRecord{MARKER_FREE, 0xFFFF, 0, 0, 0, 0, 0, 0};
    std::memset(marker_table, 0, sizeof marker_table);
    // Resetting the count is enough, because warp_add overwrites the entries from index 0 on.
    for (WarpList& w : warp_lists)
        w.count = 0;
    mode_flag_latch = 0;
    for (int32_t& b : menu_slot_brightness)
        b = 0;
}

// ---- script values ----

uint8_t flag_get_area_flag(int32_t area)
{
    // An area outside the table reads as 0. Areas may share a flag, as 9 and 18 do with 218, and
    // then give the same value.
    if (area < 0 || area >= AREA_COUNT)
        return 0;
    return scriptdata_read_flag(area_flags[area]);
}

void warp_build_destination_list(int32_t list)
{
    if (list < 0 || list >= WARP_LIST_COUNT)
        return;
    WarpList& w = warp_lists[list];
    w.count = 0;
    if (list == 0)
        warp_add(w, 0, 1);
    const int32_t lines = text_get_line_count(WARP_TEXT);
    for (int32_t line = 1; line < lines; line++) {
        uint16_t owner = 0;
        // The first line without a leading number ends the table, even if more lines follow.
        if (!scriptdata_get_number(text_get_line(WARP_TEXT, line), 1, &owner))
            break;
        // Value 1 is the list a line belongs to and value 2 the flag that must be nonzero for it
        // to appear.
        if (owner != list || scriptdata_read_flag(text_value(WARP_TEXT, line, 2)) == 0)
            continue;
        // Value 3 is the name id. Destination 9 is still listed while flag 258 reads 8 and is
        // dropped from 9 on.
        if (text_value(WARP_TEXT, line, 3) == WARP_HIDDEN_NAME &&
            scriptdata_read_flag(WARP_HIDE_FLAG) > WARP_HIDE_ABOVE)
            continue;
        warp_add(w, line, 3);
    }
}

const TextLine* world_script_entry_text(int32_t n)
{
    const int32_t text_id = caption_override_active ? caption_override_text : text_value(active_switch_text(), n, 1);
    return text_get_line(text_id, 2);
}

int32_t world_script_value(int32_t n)
{
    // Reads the base switch text even while an extra pack is active, unlike
    // world_script_entry_text.
    return text_value(SCRIPT_TEXT_SWITCHES, n, 1);
}

// ---- seen keys and markers ----

int32_t world_remember_key(int32_t key)
{
    // The whole table is searched before anything is stored, so a key is entered once. The result
    // is the new key's place counted from 1, or 0 if it was known or the table is full: the first
    // key gives 1, the same key again 0, the next new one 2. Key 0 cannot be stored, as it marks a
    // free element.
    for (int32_t i = 0; i < seen_key_capacity; i++)
        if (seen_keys[i] == key)
            return 0;
    for (int32_t i = 0; i < seen_key_capacity; i++) {
        if (seen_keys[i] == 0) {
            seen_keys[i] = key;
            return i + 1;
        }
    }
    return 0;
}

uint8_t world_marker_value(int32_t n)
{
    return n >= 0 && n < TEXT_MARKER_COUNT ? marker_table[n] : 0;
}

// Fills a free record, or any record when force is set, and returns whether it wrote. The
// parameters arrive as f, e, d, a, b, c but are stored from a to f, with a constant 1 after a, so
// keep the two orders apart when editing.
bool world_set_marker_entry(int32_t n, uint8_t f, uint16_t e, uint16_t d, uint16_t a, uint16_t b, uint16_t c,
                            bool force)
{
    if (n < 0 || n >= MARKER_RECORD_COUNT)
        return false;
    MarkerRecord& r = marker_records[n];
    if (r.id != MARKER_FREE && !force)
        return false;
    r = MarkerRecord{uint8_t(n), a, 1, b, c, d, e, f};
    return true;
}

// ---- mode bits ----

void world_set_mode_bit(int32_t bit, bool on)
{
    if (bit < 0 || bit >= MODE_BIT_COUNT)
        return;
    const ModeBit& m = mode_bits[bit];
    if (on)
        flag_words[m.word] |= m.mask;
    else
        flag_words[m.word] &= ~m.mask;
}

// Returns the masked word, not 0 or 1: mode bit 0 gives 0x4000000 when set. Compare with zero and
// do not narrow the result to a byte.
uint32_t world_test_mode_bit(int32_t bit)
{
    if (bit < 0 || bit >= MODE_BIT_COUNT)
        return 0;
    return flag_words[mode_bits[bit].word] & mode_bits[bit].mask;
}

// Once a nonzero value is held, later calls change nothing until progress_clear or progress_reset
// empties the latch.
void world_latch_mode_flag()
{
    if (mode_flag_latch == 0)
        mode_flag_latch = flag_words[1] & FW1_MODE_LATCH_SOURCE;
}

// Exchanges item 80 for item 25 while flag 845 is set and time is not stopped. The exchange takes
// item 80 away, so further calls do nothing until it is owned again.
void world_apply_flag845_effect()
{
    if (!inv_counts || !equipment_table)
        return;
    if (scriptdata_read_flag(FLAG_ITEM_SWAP) == 0 || !owned(ITEM_SWAPPED_OUT) ||
        (flag_words[0] & FW0_TIME_STOPPED) != 0)
        return;
    // Slot 34 receives the new item whatever it held, while the selection changes only if it was
    // on the item that goes away.
    equipment_table[EQUIPMENT_SWAP_SLOT] = ITEM_SWAPPED_IN;
    if (equipment_table[EQUIPMENT_SWAP_SELECTION] == ITEM_SWAPPED_OUT)
        equipment_table[EQUIPMENT_SWAP_SELECTION] = ITEM_SWAPPED_IN;
    // Written directly: the swap is no gain or loss, so nothing is announced.
    inv_counts[ITEM_SWAPPED_OUT] = 0;
    inv_counts[ITEM_SWAPPED_IN] = 1;
}

// ---- code-sequence listener ----

void world_code_listener_start(int32_t text_id)
{
    // A sequence number from placement data that names no text has no codes to
    // match; a listener on it would read as complete at once.
    if ((flag_words[2] & FW2_CODE_LISTENER) || text_get_line_count(text_id) <= 0)
        return;
    // The flag stands for a running listener: it blocks a second start, and clearing it makes the
    // next update end the task.
    flag_words[2] |= FW2_CODE_LISTENER;
    task_push_int(text_id);
    code_listener_task = task_create(CODE_LISTENER_LIST, world_code_listener_create);
}

void world_code_listener_create(Task* t)
{
    const int32_t text_id = t->ints[CODE_LISTENER_INT_TEXT];
    int32_t length = text_get_line_count(text_id);
    // A last line without codes is not part of the sequence: five lines with an empty last one
    // give a length of 4.
    if (length > 0 && text_get_line(text_id, length - 1)->code_count == 0)
        length--;
    void* buffer = length > 0 && main_heap ? heap_alloc(main_heap, uint32_t(length)) : nullptr;
    if (buffer)
        std::memset(buffer, 0, size_t(length));
    else
        length = 0;  // nothing to record into: no code ever completes the sequence
    t->ptrs[CODE_LISTENER_PTR_BUFFER] = buffer;
    t->work[CODE_LISTENER_WORK_LENGTH] = length;
    t->work[CODE_LISTENER_WORK_POSITION] = 0;
    t->work[CODE_LISTENER_WORK_IDLE] = 0;
    t->update_fn = world_code_listener_update;
    t->destroy_fn = world_code_listener_destroy;
}

bool world_code_listener_update(Task* t)
{
    if ((flag_words[2] & FW2_CODE_LISTENER) == 0)
        return false;
    // Counts updates since the last code; world_code_listener_feed sets it back to 0.
    t->work[CODE_LISTENER_WORK_IDLE]++;
    return true;
}

void world_code_listener_destroy(Task* t)
{
    heap_free(t->ptrs[CODE_LISTENER_PTR_BUFFER]);
    t->ptrs[CODE_LISTENER_PTR_BUFFER] = nullptr;
    // The global is cleared only if it still points at this task, so a listener started since then
    // stays reachable.
    if (code_listener_task == t)
        code_listener_task = nullptr;
}

void world_code_listener_feed(int32_t code)
{
    Task* t = code_listener_task;
    if (!t)
        return;
    int32_t& position = t->work[CODE_LISTENER_WORK_POSITION];
    const int32_t length = t->work[CODE_LISTENER_WORK_LENGTH];
    // Too long a pause starts the sequence over. As this comes before the length check, a late
    // code also restarts a completed sequence.
    if (t->work[CODE_LISTENER_WORK_IDLE] > CODE_LISTENER_IDLE_RESTART)
        position = 0;
    t->work[CODE_LISTENER_WORK_IDLE] = 0;
    // A completed sequence holds until its reader has seen it; the buffer has no
    // place past its length.
    if (position >= length)
        return;
    static_cast<uint8_t*>(t->ptrs[CODE_LISTENER_PTR_BUFFER])[position] = uint8_t(code);
    // A wrong code sends the position back to 0 and is not tried as a new first code: for the
    // sequence 4, 7 the input 4, 4, 7 ends at position 0. The comparison uses the full code, while
    // the buffer keeps its low byte.
    if (text_value(t->ints[CODE_LISTENER_INT_TEXT], position, 1) == code)
        position++;
    else
        position = 0;
}

// ---- restart and completion ----

void world_restart_fresh()
{
    // Old tasks are cleared before the world is reset, and the overlay is created only if its
    // pointer is null by then.
    task_clear_all();
    if (!inactive_overlay_task)
        inactive_overlay_task = task_create(INACTIVE_OVERLAY_LIST, fade_inactive_overlay_create);
    world_reset();
    world_new_game();
}

void world_restart_keeping_bit()
{
    // Read before the restart and put back with OR afterwards, so a set bit survives whatever the
    // restart does to the word.
    const uint32_t kept = flag_words[4] & FW4_RESTART_KEPT;
    world_restart_fresh();
    flag_words[4] |= kept;
}

void world_restart_game()
{
    world_restart_keeping_bit();
    gx_reset_clip_rect();
    // The game-over task is created last, because the task_clear_all inside the restart would
    // otherwise remove it too.
    task_push_int(GAMEOVER_AFTER_RESTART);
    task_create(GAMEOVER_LIST, menu_gameover_create);
}

// True when each group is met: own_any groups need one of their items, own_all groups need all of
// them. Item 4 or item 7 will do, for example, but 5 and 6 are both required.
bool world_check_set_a()
{
    return own_any({0, 1, 2}) && owned(3) && own_any({4, 7}) && own_all({5, 6, 8, 9, 10, 11, 12, 13}) &&
           own_all({14, 15}) && own_any({16, 75, 17, 18}) &&
           own_all({36, 37, 38, 39, 41, 42, 43, 44, 45, 47, 48, 49, 50, 53, 54, 55, 56, 57, 60, 61, 62, 64, 76, 81});
}

bool world_check_set_b()
{
    // Both ends of the range count, and the first item not owned settles the answer.
    for (int id = EQUIP_FIRST_ITEM; id <= EQUIP_LAST_ITEM; id++)
        if (!owned(id))
            return false;
    return true;
}

// ---- linked slot flashes ----

bool world_queue_notices(int32_t slot)
{
    if (slot < 0 || slot >= MENU_SLOT_COUNT)
        return false;
    bool flashed = false;
    for (uint8_t partner : slot_partners[slot]) {
        if (partner == NO_PARTNER)
            break;
        if (!equip_flags[partner])
            continue;
        // With several equipped partners the slot's own flash is restarted for each, which leaves
        // one running. If 13 and 12 are equipped, slot 17 flashes together with both, and the
        // sound after the loop plays once.
        slot_flash_start(slot);
        slot_flash_start(partner);
        flashed = true;
    }
    if (flashed)
        se_play(NOTICE_SOUND, NOTICE_PRIORITY);
    return flashed;
}

void world_slot_flash_create(Task* t)
{
    t->floats[FLASH_FLOAT_LEVEL] = 0.0f;
    t->work[FLASH_WORK_FALLING] = 0;
    t->update_fn = world_slot_flash_update;
    t->destroy_fn = world_slot_flash_destroy;
}

bool world_slot_flash_update(Task* t)
{
    // Flashes live only while the menu is open; closing it ends them at the next update, even
    // halfway.
    if ((flag_words[0] & FW0_MENU_OPEN) == 0)
        return false;
    float& level = t->floats[FLASH_FLOAT_LEVEL];
    const float step = t->floats[FLASH_FLOAT_STEP];
    bool done = false;
    if (!t->work[FLASH_WORK_FALLING]) {
        level += step;
        if (level >= SLOT_FLASH_PEAK) {
            level = SLOT_FLASH_PEAK;
            t->work[FLASH_WORK_FALLING] = 1;
        }
    } else {
        level -= step;
        if (level <= 0.0f) {
            level = 0.0f;
            t->work[FLASH_WORK_FALLING] = 0;
            // One repeat is a full rise and fall. With the pushed count of 1 the first return to 0
            // makes it 0, which ends the task.
            done = --t->ints[FLASH_INT_REPEATS] < 1;
        }
    }
    menu_slot_brightness[t->ints[FLASH_INT_SLOT]] = int32_t(level);
    return !done;
}

void world_slot_flash_destroy(Task* t)
{
    const int32_t slot = t->ints[FLASH_INT_SLOT];
    // Needed when a flash is cut short, since the slot would otherwise keep its last brightness.
    menu_slot_brightness[slot] = 0;
    if (menu_slot_flash_tasks[slot] == t)
        menu_slot_flash_tasks[slot] = nullptr;
}

// ---- drawing ----

void world_draw_tinted_region(int32_t a, float texel_x, float texel_y, float width, float height, float x, float y,
                              float z, uint8_t red, uint8_t green, uint8_t blue)
{
    // Any nonzero a picks the second slate sprite. The sprite is shared, and the texture area,
    // size and colours set here stay in it after the call.
    SpriteRecord* s = &slate_sprites[a ? 1 : 0];
    sprite_bind_texture(s);
    // The edges are moved in by 0.4 texel so that filtering does not pick up neighbouring texels:
    // texel_x 10 and width 20 sample from 10.4 to 29.6. The drawn size stays the full width and
    // height.
    s->u_left = (texel_x + 0.4f) * s->inv_tex_width;
    s->v_top = (texel_y + 0.4f) * s->inv_tex_height;
    s->u_right = (texel_x + width - 0.4f) * s->inv_tex_width;
    s->v_bottom = (texel_y + height - 0.4f) * s->inv_tex_height;
    s->width = width;
    s->height = height;
    sprite_set_colours(s, red, green, blue, TINTED_REGION_ALPHA);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(s, x, y, z, TINTED_REGION_ALPHA, 0);
    gx_end();
}
