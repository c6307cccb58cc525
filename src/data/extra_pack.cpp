/*
 * Finds the extra packs under "ex", switches the game's data over to one of them and back, and
 * keeps each pack's best time. A scan turns each usable folder into a linked record built from its
 * stage table, its title text and its record file. Entering a pack loads its maps, pictures,
 * texts, sounds, music and world and then marks it active; leaving releases them and restores the
 * base game's texts and random state. The list belongs to one language, and a rescan frees every
 * record but the current one, which lives on until it is left.
 */
#include "data/extra_pack.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/bank.h"
#include "audio/bgm.h"
#include "core/heap.h"
#include "core/maths.h"
#include "data/datafile.h"
#include "world/scriptdata.h"
#include "data/userfiles.h"
#include "data/caption.h"
#include "platform/files.h"
#include "render/anim_file.h"
#include "world/world.h"

ExtraPack* extra_pack_list = nullptr;
int32_t extra_pack_scan_language = -1;
ExtraPack* extra_pack_current = nullptr;
uint8_t extra_pack_active = 0;
uint8_t extra_pack_sheet = 0;
uint8_t extra_pack_area_switch = 1;
// Taken from the pack's record on entry; record_write changes the record but not this copy.
int32_t exstage_best_frames = 0;
int32_t exstage_clear_frames = 0;

namespace {

// The active pack when a scan in another language dropped it from the list: it
// lives on until it is left.
ExtraPack* extra_pack_detached = nullptr;

// Also used on half-built records: extra_pack_read zeroes the record first, so parts that were not
// reached are null here.
void extra_pack_free(ExtraPack* pack)
{
    text_table_clear(pack->title);
    heap_free(pack->extra_items);
    heap_free(pack->folder_path);
    heap_free(pack->folder_name);
    heap_free(pack);
}

void extra_pack_free_list()
{
    for (ExtraPack* pack = extra_pack_list; pack;) {
        // The link is read before the record is freed or detached, as both make it unusable.
        ExtraPack* next = pack->next;
        // The current pack is still in use: extra_pack_current points to it and text_table_owner
        // to its folder path. Once detached it is no longer in the list, so later rescans do not
        // touch it.
        if (pack == extra_pack_current) {
            pack->next = nullptr;
            extra_pack_detached = pack;
        } else {
            extra_pack_free(pack);
        }
        pack = next;
    }
    extra_pack_list = nullptr;
}

// Value v of the number list on line l of entry e; 0 when absent.
uint16_t stage_value(const TextTable& stage, int32_t e, int32_t l, int32_t v)
{
    uint16_t value = 0;
    scriptdata_get_number(text_table_line(stage, e, l), v, &value);
    return value;
}

std::string record_rel(const ExtraPack* pack)
{
    return std::string("record/") + pack->folder_name;
}

// The pack's picture sheet for the current language, when it has one.
bool extra_pack_font02(const ExtraPack* pack, std::string& path)
{
    // The path is filled in even when the file does not exist, so only the return value tells
    // whether there is a sheet.
    return files_data_path(std::string(pack->folder_path) + "/" + text_lang_file("font02.png"), path) &&
           files_exists(path.c_str());
}

// A pack record for the folder, or null when the folder holds no usable pack.
ExtraPack* extra_pack_read(const std::string& name)
{
    auto* pack = static_cast<ExtraPack*>(heap_alloc(main_heap, sizeof(ExtraPack)));
    if (!pack)
        return nullptr;
    // The zeroes make the record fit for extra_pack_free from here on, whichever step fails.
    std::memset(pack, 0, sizeof *pack);
    pack->folder_name = data_strdup(name);
    pack->folder_path = data_strdup("ex/" + name);
    if (!pack->folder_name || !pack->folder_path) {
        extra_pack_free(pack);
        return nullptr;
    }
    std::string stage_name = std::string(pack->folder_path) + "/data/stage.dat";
    void* stage = nullptr;
    uint32_t bytes = file_read_data_be16(stage_name.c_str(), &stage);
    // The byte count is tested first, so a failed read never passes its null block to the parser.
    // The block can be freed right after, because the parser copies the numbers into the record.
    bool read = bytes && data_pack_read_stage(pack, static_cast<uint16_t*>(stage), bytes, stage_name.c_str());
    heap_free(stage);
    if (!read) {
        std::fprintf(stderr, "%s: missing, empty or unreadable, the pack is not listed\n", stage_name.c_str());
        extra_pack_free(pack);
        return nullptr;
    }
    // Needs folder_name, which is part of the record's path. A missing or damaged record leaves
    // the best time at 0 and does not keep the pack off the list.
    record_read(pack);
    // The title depends on the language, which ties the whole list to it: a pack without a title
    // for the current language is not listed.
    std::string title_name = std::string(pack->folder_path) + "/" + text_lang_file("title.dat");
    if (!text_table_load(pack->title, title_name)) {
        std::fprintf(stderr, "%s: missing, empty or unreadable, the pack is not listed\n", title_name.c_str());
        extra_pack_free(pack);
        return nullptr;
    }
    return pack;
}

}  // namespace

void extra_pack_reset()
{
    // The records are forgotten, not freed, and the saved random state is left alone.
    extra_pack_list = nullptr;
    extra_pack_scan_language = -1;
    extra_pack_current = nullptr;
    extra_pack_active = 0;
    extra_pack_sheet = 0;
    extra_pack_area_switch = 1;
    exstage_best_frames = 0;
    exstage_clear_frames = 0;
    extra_pack_detached = nullptr;
}

// ---- the pack list ----

bool data_pack_read_stage(ExtraPack* pack, const uint16_t* image, uint32_t bytes, const char* name)
{
    // The table only indexes the image, so everything the pack keeps is copied out before it is
    // freed at the end.
    TextTable stage{};
    if (!text_index_entries(image, bytes, &stage.count, &stage.entries, name))
        return false;
    // Entries and lines count from 0 but values from 1, so this is the first number on the first
    // line of the first entry.
    pack->start_life = uint8_t(stage_value(stage, 0, 0, 1));
    // Line 1 holds settings 1 to 5, lines 2 and 3 ten each.
    int32_t setting = 0;
    for (int32_t line = 1; line <= 3; line++)
        for (int32_t v = 1; v <= (line == 1 ? 5 : 10); v++)
            pack->item_settings[setting++] = uint8_t(stage_value(stage, 0, line, v));
    pack->start_field = uint8_t(stage_value(stage, 1, 0, 1));
    pack->start_room = uint8_t(stage_value(stage, 1, 0, 2));
    pack->start_screen = uint8_t(stage_value(stage, 1, 0, 3));
    pack->start_x = stage_value(stage, 1, 1, 1);
    pack->start_y = stage_value(stage, 1, 1, 2);
    pack->switch_a = uint8_t(stage_value(stage, 1, 2, 1));
    pack->separate_fields = uint8_t(stage_value(stage, 1, 3, 1));

    // Releases the items of an earlier read, so the same record can be read again; in a new record
    // the pointer is null.
    heap_free(pack->extra_items);
    pack->extra_items = nullptr;
    pack->extra_item_count = 0;
    // The third entry is optional; without it the pack simply has no extra items.
    if (stage.count >= 3) {
        // One pair per line of entry 2; the line count is bounded by the file's size.
        int32_t lines = stage.entries[2].line_count;
        uint16_t count = lines > 0xFFFF ? 0xFFFF : uint16_t(lines);
        if (count)
            pack->extra_items = static_cast<ExtraPackItem*>(heap_alloc(main_heap, count * sizeof(ExtraPackItem)));
        // The item count is set only once the array exists. With a full heap the pack is still
        // usable, with a count of 0 and no items.
        if (pack->extra_items) {
            for (uint16_t i = 0; i < count; i++)
                pack->extra_items[i] = ExtraPackItem{uint8_t(stage_value(stage, 2, i, 1)),
                                                     uint8_t(stage_value(stage, 2, i, 2))};
            pack->extra_item_count = count;
        }
    }
    text_table_free(stage.count, stage.entries);
    return true;
}

ExtraPack* data_scan_extra_packs()
{
    // Only a list with at least one pack is reused; while it is empty, each call searches the
    // folder again.
    if (extra_pack_list && extra_pack_scan_language == language_index)
        return extra_pack_list;
    // Frees the old records except the current one, so pointers to packs from an earlier scan must
    // not be kept across a change of language.
    extra_pack_free_list();
    extra_pack_scan_language = language_index;
    std::string folder;
    std::vector<FileEntry> entries;
    if (!files_data_path("ex", folder) || !files_list(folder.c_str(), "*", entries))
        return nullptr;
    for (const FileEntry& entry : entries) {
        if (!entry.is_folder)
            continue;
        ExtraPack* pack = extra_pack_read(entry.name);
        if (!pack)
            continue;
        // In front: the list runs opposite to the folder order.
        pack->next = extra_pack_list;
        // Folders a, b and c end up as c, b, a.
        extra_pack_list = pack;
    }
    return extra_pack_list;
}

// ---- entering and leaving ----

bool data_enter_pack(ExtraPack* pack)
{
    if (!pack)
        return false;
    // The old pack is left completely before anything of the new one is loaded. The argument has
    // to be a pack from the present list, since leaving frees a detached one.
    if (extra_pack_active)
        data_leave_pack();
    caption_override_clear();
    scriptdata_notice_byte = 0;
    extra_pack_current = pack;
    // When the picture list fails it has already cleaned up after itself, so only the map list
    // needs undoing. A pack that was active before has been left by then, so a failure ends in the
    // base game.
    if (!data_list_maps(pack->folder_path) || !data_load_list(pack->folder_path)) {
        data_free_map_list();
        // Not entered: no pack is current, so nothing answers for one.
        extra_pack_current = nullptr;
        return false;
    }
    std::string font;
    // The flag is remembered so that leaving reloads the base sheet only if it was replaced.
    extra_pack_sheet = extra_pack_font02(pack, font);
    if (extra_pack_sheet)
        text_load_font02_from(font.c_str());
    // This borrows the pack's own string, so the record has to stay alive until data_leave_pack
    // clears the pointer. The owner is changed before the table is loaded, here and on leaving.
    text_table_owner = pack->folder_path;
    text_load_set_table();
    const std::string folder = pack->folder_path;
    mdd_load_extra_pack(folder.c_str());
    se_pack_bank_count = se_load_bank((folder + "/sound").c_str(), &se_pack_bank, false);
    bgm_parse_pack_list(&bgm_extra_tracks, (folder + "/music/pack.dat").c_str());
    world_load_pack_world(folder.c_str());
    world_release_field_pictures();

    extra_pack_active = 1;
    save_image_ready = 0;
    exstage_best_frames = pack->best_record;
    extra_pack_area_switch = pack->separate_fields ? 1 : 0;
    exstage_clear_frames = 0;
    // Every entry replays the same random sequence; the base game's state is
    // kept once, however many packs are entered on the way.
    if (!rng_saved) {
        rng_saved_state = rng_state;
        rng_saved = 1;
    }
    rng_state = rng_start_seed;
    return true;
}

void data_leave_pack()
{
    caption_override_clear();
    // The flag has to be read before it is cleared further down, or the pack's sheet would stay
    // loaded.
    if (extra_pack_sheet)
        text_load_font02();
    text_table_owner = nullptr;
    text_load_set_table();
    data_free_list();
    mdd_free_extra_pack();
    se_free_extra_bank();
    bgm_free_extra_tracks();
    world_free_pack_world();
    data_free_map_list();
    extra_pack_current = nullptr;
    // Comes after the text owner and the current pack have been cleared, since both may point into
    // this record.
    if (extra_pack_detached) {
        extra_pack_free(extra_pack_detached);
        extra_pack_detached = nullptr;
    }
    extra_pack_active = 0;
    extra_pack_sheet = 0;
    world_release_field_pictures();
    save_image_ready = 0;
    extra_pack_area_switch = 1;
    rng_restore_saved();
}

bool data_pack_font02_path(char* path, size_t size)
{
    std::string font;
    // The size includes the ending zero, so a path of 10 characters needs a buffer of 11. When the
    // answer is false the buffer is untouched.
    if (!extra_pack_active || !extra_pack_current || !extra_pack_font02(extra_pack_current, font) ||
        font.size() >= size)
        return false;
    std::memcpy(path, font.c_str(), font.size() + 1);
    return true;
}

// ---- best records ----

void record_read(ExtraPack* pack)
{
    // Set first, so each early return below means "no record".
    pack->best_record = 0;
    std::string path;
    if (!file_user_path(path, record_rel(pack) + "/record.sav"))
        return;
    uint8_t bytes[RECORD_READ_MAX];
    size_t got = 0;
    FilesStatus status = files_read_into_status(path.c_str(), bytes, sizeof bytes, got);
    // No file usually means no record yet; the folder is made now so that it exists when
    // record_write stores the first time.
    if (status == FILES_NOT_OPENED) {
        std::string folder;
        if (file_user_path(folder, record_rel(pack)))
            files_make_folder(folder.c_str());
        return;
    }
    // A file that cannot be read, is shorter than the record or holds a negative
    // time is damaged: the pack has no record.
    const std::string shown = record_rel(pack) + "/record.sav";
    // A read that fills the buffer is refused, since the file may go on beyond it. Of an accepted
    // file only the first 4 bytes count.
    if (status != FILES_DONE || got < 4 || got >= RECORD_READ_MAX) {
        std::fprintf(stderr, "%s: unreadable, short or too long, read as no record\n", shown.c_str());
        return;
    }
    // Lowest byte first, whatever the host's byte order, to match record_write: the bytes 16, 14,
    // 0, 0 give 14 * 256 + 16 = 3600.
    const int32_t value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                  uint32_t(bytes[3]) << 24);
    if (value < 0) {
        std::fprintf(stderr, "%s: a negative time, read as no record\n", shown.c_str());
        return;
    }
    pack->best_record = value;
}

bool record_write(int32_t value)
{
    ExtraPack* pack = extra_pack_active ? extra_pack_current : nullptr;
    // Less is better, and 0 means no record yet. Against a record of 3600, the values 3600 and
    // 4000 are refused and 3599 is taken.
    if (!pack || (pack->best_record != 0 && pack->best_record <= value))
        return false;
    // The record in memory changes even if the write then fails, so false can mean either no
    // improvement or a failed write.
    pack->best_record = value;
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return file_write_user_start((record_rel(pack) + "/record.sav").c_str(), bytes, sizeof bytes) ==
           FILE_RESULT_DONE;
}
