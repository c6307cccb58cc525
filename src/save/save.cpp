#include "save/save.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/maths.h"
#include "core/system.h"
#include "core/task.h"
#include "data/image_bytes.h"
#include "data/mapfile.h"
#include "data/text_draw.h"
#include "data/userfiles.h"
#include "events/fieldctl.h"
#include "gimmicks/quake.h"
#include "gimmicks/timers.h"
#include "platform/files.h"
#include "player/equip.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "player/player.h"
#include "screens/title.h"
#include "world/flags.h"
#include "world/objects.h"
#include "player/progress.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/world.h"

int16_t save_last_slot = 0;

namespace {

enum : int32_t {
    SAVE_TASK_WRITE = 0,
    SAVE_TASK_END = 1,
    SAVE_TASK_ASK = 2,  // work[0] the answer: 1 ends, 2 or more asks to recreate the options
    SAVE_TASK_WAIT = 3,
};
constexpr int SAVE_TASK_ANSWER = 0;  // work words
constexpr int SAVE_TASK_TRIES = 1;
constexpr int16_t FIELDCTL_LIST = 0;
constexpr int16_t FRAME_CLEAR_LIST = 59;
constexpr int16_t PROMPT_LIST = 5;
// Equipment-table bytes of the image, in their order there.
constexpr uint8_t kept_selections[6] = {EQUIP_SLOT_MAIN_WEAPON, EQUIP_SLOT_SUB_WEAPON, EQUIP_SLOT_USE_ITEM,
                                        EQUIP_SLOT_MAIN_CURSOR, EQUIP_SLOT_SUB_CURSOR, EQUIP_SLOT_USE_CURSOR};

// The copy of the saved flags that the item replay may not change.
uint8_t kept_flags[FLAG_COUNT];
// The name of the slot file last read, for the damaged-image line.
char read_name[SAVE_SLOT_NAME_SIZE] = "";

Task* live_player()
{
    return player_task && player_task->active ? player_task : nullptr;
}

// Seen keys the image holds: one count for both directions. A list longer than
// 32 keeps only its first 3, as the files of the game have it.
uint32_t saved_key_count()
{
    return seen_key_capacity > SAVE_KEYS_MAX ? uint32_t(SAVE_KEYS_CUT) : uint32_t(seen_key_capacity);
}

uint32_t image_end(uint32_t log_capacity)
{
    return SAVE_LOG + SAVE_LOG_ENTRY * log_capacity + SAVE_TAIL_FIXED + 2 * saved_key_count();
}

bool in_set(uint8_t v, std::initializer_list<int> ranges_first_last)
{
    const int* r = ranges_first_last.begin();
    for (size_t i = 0; i + 1 < ranges_first_last.size(); i += 2)
        if (v >= r[i] && v <= r[i + 1])
            return true;
    return false;
}

// What is wrong with the image, or null.
const char* image_fault(const uint8_t* image)
{
    const uint32_t capacity = be16_get(image + SAVE_LOG_CAPACITY);
    if (be16_get(image + SAVE_LOG_COUNT) > capacity)
        return "more log entries than the log holds";
    if (image_end(capacity) > SAVE_SLOT_SIZE)
        return "the message log runs past the end of the image";
    const WorldMap* world = world_active();
    const uint8_t field = image[SAVE_FIELD], room = image[SAVE_ROOM], screen = image[SAVE_SCREEN];
    if (!world->fields || field >= world->field_count)
        return "no such field";
    if (room >= world->fields[field].room_count)
        return "no such room";
    if (screen >= world->fields[field].rooms[room].screen_count)
        return "no such screen";
    if (image[SAVE_MAX_LIFE] == 0)
        return "no life container";
    const uint8_t* eq = image + SAVE_EQUIPMENT;
    // Bytes 5, 27, 44, then their menu cursors 6, 28, 45 (255 where the game
    // clears one).
    if (eq[0] > 7)
        return "no such main weapon";
    if (!in_set(eq[1], {8, 19, 75, 75, 255, 255}))
        return "no such sub-weapon";
    if (!in_set(eq[2], {20, 34, 72, 73, 77, 81, 255, 255}))
        return "no such use-item";
    if (!in_set(eq[3], {0, 4, 255, 255}) || !in_set(eq[4], {0, 9, 255, 255}) || !in_set(eq[5], {0, 14, 255, 255}))
        return "a menu cursor outside its list";
    const uint8_t* list = image + SAVE_LOG + SAVE_LOG_ENTRY * capacity;
    for (int i = 0; i < EQUIP_ITEM_COUNT; i++)
        if (list[i] != 0 && (list[i] < EQUIP_FIRST_ITEM || list[i] > EQUIP_LAST_ITEM))
            return "an equipped item that cannot be equipped";
    return nullptr;
}

void write_tail(uint8_t* p)
{
    std::memcpy(p, equip_list, EQUIP_ITEM_COUNT);
    p += SAVE_TAIL_KEYS;
    for (uint32_t i = 0, k = saved_key_count(); i < k; i++, p += 2)
        be16_put(p, uint32_t(seen_keys[i]));
    for (const MarkerRecord& r : marker_records) {
        p[0] = r.id;
        be16_put(p + 1, r.a);
        be16_put(p + 3, r.use);
        be16_put(p + 5, r.b);
        be16_put(p + 7, r.c);
        be16_put(p + 9, r.d);
        be16_put(p + 11, r.e);
        p[13] = r.f;
        p += SAVE_MARKER_RECORD;
    }
    std::memcpy(p, marker_table, TEXT_MARKER_COUNT);
    be32_put(p + TEXT_MARKER_COUNT, field_map_bits);
}

void restore_log(const uint8_t* image)
{
    // The log of this run may be shorter than the one that saved (another text
    // table): entries past its arrays are dropped.
    const int32_t saved = be16_get(image + SAVE_LOG_CAPACITY);
    const int32_t n = saved < message_log_capacity ? saved : message_log_capacity;
    const int32_t count = be16_get(image + SAVE_LOG_COUNT);
    scriptdata_log_clear();
    const uint8_t* p = image + SAVE_LOG;
    for (int32_t i = 0; i < n; i++, p += SAVE_LOG_ENTRY) {
        message_log_ids[i] = be16_get(p);
        message_log_times[i] = int32_t(be32_get(p + 2));
        message_log_lines[i] = int16_t(be16_get(p + 6));
    }
    message_log_count = count < n ? count : n;
}

void restore_tail(const uint8_t* p)
{
    for (int i = 0; i < EQUIP_ITEM_COUNT; i++)
        if (p[i])
            inv_equip(p[i]);
    p += SAVE_TAIL_KEYS;
    for (uint32_t i = 0, k = saved_key_count(); i < k; i++, p += 2)
        if (uint16_t key = be16_get(p))
            world_remember_key(key);
    for (MarkerRecord& r : marker_records) {
        r = MarkerRecord{p[0], be16_get(p + 1), be16_get(p + 3), be16_get(p + 5), be16_get(p + 7),
                         be16_get(p + 9), be16_get(p + 11), p[13]};
        p += SAVE_MARKER_RECORD;
    }
    for (int i = 0; i < TEXT_MARKER_COUNT; i++)
        if (p[i])
            marker_table[i] = 1;
    field_map_bits = be32_get(p + TEXT_MARKER_COUNT);
}

void create_or_drop(int16_t list, TaskFn creator)
{
    if (!task_create(list, creator))
        slot_clear_args();
}

}  // namespace

void save_reset()
{
    save_last_slot = 0;
    read_name[0] = 0;
}

void save_slot_name(char (&out)[SAVE_SLOT_NAME_SIZE], int32_t slot)
{
    std::snprintf(out, sizeof out, "vq_%02x.sav", unsigned(slot) & 0xFF);
}

void save_build_image()
{
    uint8_t* image = save_build_buffer;
    if (!image)
        return;
    std::memset(image, 0, SAVE_SLOT_SIZE);
    Task* player = live_player();
    image[SAVE_IN_USE] = 1;
    be32_put(image + SAVE_PLAY_TIME, uint32_t(play_time_ms));
    image[SAVE_FIELD] = cur_field;
    image[SAVE_ROOM] = cur_room;
    image[SAVE_SCREEN] = cur_screen;
    be16_put(image + SAVE_X, player ? whole16(player->x) : 0);
    be16_put(image + SAVE_Y, player ? whole16(player->y) : 0);
    image[SAVE_MAX_LIFE] = uint8_t(player_max_life);
    be16_put(image + SAVE_LIFE, player ? uint32_t(player->life) : 0);
    be16_put(image + SAVE_EXP, uint32_t(player_exp));
    std::memcpy(image + SAVE_FLAGS, game_flags, FLAG_COUNT);
    for (int id = 0; inv_counts && id < INV_ITEM_COUNT; id++)
        be16_put(image + SAVE_COUNTS + 2 * id, uint16_t(inv_counts[id]));
    for (int i = 0; equipment_table && i < 6; i++)
        image[SAVE_EQUIPMENT + i] = equipment_table[kept_selections[i]];
    // Every place of the log, used or not; a log too long for the image keeps
    // what fits, so the tail is never written past its end.
    const int32_t fit = int32_t((SAVE_SLOT_SIZE - image_end(0)) / SAVE_LOG_ENTRY);
    const int32_t n = message_log_capacity < fit ? message_log_capacity : fit;
    be16_put(image + SAVE_LOG_CAPACITY, uint32_t(n));
    be16_put(image + SAVE_LOG_COUNT, uint32_t(message_log_count < n ? message_log_count : n));
    uint8_t* p = image + SAVE_LOG;
    for (int32_t i = 0; i < n; i++, p += SAVE_LOG_ENTRY) {
        be16_put(p, message_log_ids[i]);
        be32_put(p + 2, uint32_t(message_log_times[i]));
        be16_put(p + 6, uint32_t(message_log_lines[i]));
    }
    write_tail(p);
}

void save_build_image_at(float x, float y)
{
    Task* player = live_player();
    float old_x = 0.0f, old_y = 0.0f;
    if (player) {
        old_x = player->x;
        old_y = player->y;
        player->x = x;
        player->y = y;
    }
    save_build_image();
    if (player) {
        player->x = old_x;
        player->y = old_y;
    }
    save_image_ready = 1;
}

SaveImageStatus save_image_check(const uint8_t* image, const char* name)
{
    if (!image || image[SAVE_IN_USE] == 0)
        return SAVE_IMAGE_EMPTY;
    const char* fault = image_fault(image);
    if (!fault)
        return SAVE_IMAGE_VALID;
    if (name)
        std::fprintf(stderr, "%s: damaged save, %s\n", name, fault);
    return SAVE_IMAGE_DAMAGED;
}

bool save_restore_image(const uint8_t* image)
{
    const bool from_file = image == save_read_buffer && read_name[0];
    if (save_image_check(image, from_file ? read_name : "save image") != SAVE_IMAGE_VALID)
        return false;

    // A timer or quake of the game left behind must not run on in the one restored.
    gim_timer_task_clear();
    gim_quake_clear();

    // 1. The flags, without the screen's and the room's own, kept aside.
    std::memcpy(game_flags, image + SAVE_FLAGS, FLAG_COUNT);
    flag_clear_range(FLAG_SCREEN_FIRST, FLAG_ROOM_END);
    std::memcpy(kept_flags, game_flags, FLAG_COUNT);

    // 2. Play starts at the saved place.
    world_start_at(be16_get(image + SAVE_EXP), int16_t(be16_get(image + SAVE_LIFE)), image[SAVE_FIELD],
                   image[SAVE_ROOM], image[SAVE_SCREEN], float(int16_t(be16_get(image + SAVE_X))),
                   float(int16_t(be16_get(image + SAVE_Y))), image[SAVE_MAX_LIFE]);

    // 3. Every count replayed, logging nothing, so the menu slots are rebuilt.
    for (int id = 0; id < INV_ITEM_COUNT; id++) {
        flag_words[1] |= FW1_RESTORING;
        inv_add(id, int16_t(be16_get(image + SAVE_COUNTS + 2 * id)), 0);
        flag_words[1] &= ~uint32_t(FW1_RESTORING);
    }
    // 4. What the item gains set is undone.
    std::memcpy(game_flags, kept_flags, FLAG_COUNT);

    // 5. The selections and the message log.
    for (int i = 0; equipment_table && i < 6; i++)
        equipment_table[kept_selections[i]] = image[SAVE_EQUIPMENT + i];
    restore_log(image);

    // 6 to 8. The equip list, the seen keys, the markers and the map bits.
    restore_tail(image + SAVE_LOG + SAVE_LOG_ENTRY * be16_get(image + SAVE_LOG_CAPACITY));

    // 9. The field controls take over with the saved play time.
    popup_pending = -1;
    task_push_int(int32_t(be32_get(image + SAVE_PLAY_TIME)));
    create_or_drop(FIELDCTL_LIST, fieldctl_create);
    create_or_drop(FRAME_CLEAR_LIST, game_frame_clear_create);

    // 10. A random state kept on entering an extra pack comes back.
    rng_restore_saved();
    return true;
}

void save_read_slot(int32_t slot)
{
    save_slot_name(read_name, slot);
    save_read_file(read_name);
}

bool save_load_slot(int32_t slot)
{
    save_read_slot(slot);
    if (file_result != FILE_RESULT_DONE) {
        if (file_result != FILE_RESULT_NOT_OPENED)
            std::fprintf(stderr, "save/%s: the slot file is shorter than a save\n", read_name);
        return false;
    }
    return save_restore_image(save_read_buffer);
}

bool save_get_slot_time(FileTime* out, int32_t slot)
{
    char name[SAVE_SLOT_NAME_SIZE];
    save_slot_name(name, slot);
    std::string path;
    FileTime t{};
    if (!out || !file_user_path(path, std::string("save/") + name) || !files_time(path.c_str(), t))
        return false;
    *out = t;
    return true;
}

void save_write_slot(int32_t slot)
{
    if (!system_flag(SYSF_SAVE_ENABLED) || slot < 0 || slot >= SAVE_SLOT_COUNT)
        return;
    static char names[SAVE_SLOT_COUNT][SAVE_SLOT_NAME_SIZE];
    save_last_slot = int16_t(slot);
    save_build_image();
    save_slot_name(names[slot], slot);
    save_task_start(save_build_buffer, SAVE_SLOT_SIZE, names[slot]);
}

void save_task_start(const uint8_t* buffer, uint32_t size, const char* name)
{
    task_push_int(int32_t(size));
    task_push_ptr(const_cast<uint8_t*>(buffer));
    task_push_ptr(const_cast<char*>(name));
    create_or_drop(SAVE_TASK_LIST, save_task_create);
}

void save_task_create(Task* task)
{
    task->update_fn = save_task_update;
    task->destroy_fn = save_task_destroy;
    task->state = SAVE_TASK_WRITE;
    task->work[SAVE_TASK_ANSWER] = 0;
    task->work[SAVE_TASK_TRIES] = 0;
    flag_words[1] |= SAVE_FW1_RUNNING;
    // Nothing else moves until the image is on disk.
    task_freeze = 1;
    task->pause_mask = TASK_PAUSE_NEVER;
}

bool save_task_update(Task* task)
{
    switch (task->state) {
    case SAVE_TASK_WRITE: {
        const int32_t result = save_write_file(static_cast<const uint8_t*>(task->ptrs[0]), uint32_t(task->ints[0]),
                                               static_cast<const char*>(task->ptrs[1]));
        if (result != FILE_RESULT_BUSY && file_phase == FILE_PHASE_WRITE_DONE)
            return false;  // written, or failed with -64
        // The file cannot be opened: tried again each frame, but not for ever,
        // and never while the game is stopping.
        if (++task->work[SAVE_TASK_TRIES] >= SAVE_TASK_GIVE_UP_FRAMES || system_flag(SYSF_STOPPING)) {
            file_result = FILE_RESULT_NOT_OPENED;
            return false;
        }
        return true;
    }
    case SAVE_TASK_END:
        return false;
    case SAVE_TASK_ASK:
        if (task->work[SAVE_TASK_ANSWER] == 1)
            return false;
        if (task->work[SAVE_TASK_ANSWER] >= 2) {
            task_push_ptr(task);
            create_or_drop(PROMPT_LIST, title_sysdata_prompt_create);
            task->state = SAVE_TASK_WAIT;
        }
        return true;
    default:
        return true;
    }
}

void save_task_destroy(Task*)
{
    flag_words[1] &= ~uint32_t(SAVE_FW1_RUNNING);
    task_freeze = 0;
}
