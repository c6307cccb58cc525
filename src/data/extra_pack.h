// Extra packs: extra stages in folders of the data folder's "ex", each with its
// own maps, picture list, animations, sounds, music, texts (with a title per
// language) and start settings; and the best record of each, kept in the user
// folder's "record". Game thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/text.h"

enum : int {
    EXTRA_PACK_ITEM_SETTINGS = 25,
    RECORD_READ_MAX = 4096,  // a record file this long or longer holds no record
};

// One extra item given at the start of a stage.
struct ExtraPackItem {
    uint8_t item;
    uint8_t mode;  // 1 give, 2 give and select
};

// One pack found by the scan (main heap, in extra_pack_list).
struct ExtraPack {
    TextTable title;    // "title.dat" of the language of the scan
    char* folder_path;  // "ex/<folder>", in the data tree
    char* folder_name;
    int32_t best_record;  // lowest finishing time; 0 none
    // Start settings from "data/stage.dat" (a table of number lists).
    uint8_t start_life;  // maximum life = value + 1
    uint8_t item_settings[EXTRA_PACK_ITEM_SETTINGS];
    uint8_t start_field, start_room, start_screen;
    uint16_t start_x, start_y;
    uint8_t switch_a;
    uint8_t separate_fields;  // nonzero: only the current field counts as the current area
    ExtraPackItem* extra_items;
    uint16_t extra_item_count;
    ExtraPack* next;
};

extern ExtraPack* extra_pack_list;
extern int32_t extra_pack_scan_language;  // the language of the last scan; -1 before the first
extern ExtraPack* extra_pack_current;
// Set while an extra pack is active: text ids from 10000, the pack's world and sounds.
extern uint8_t extra_pack_active;
extern uint8_t extra_pack_sheet;  // the active pack brought its own picture sheet
// 0: while a pack is active every field counts as the current area; 1 otherwise.
extern uint8_t extra_pack_area_switch;
// The active pack's best record, and the finishing time of the run (0 none),
// both read by the result screen.
extern int32_t exstage_best_frames;
extern int32_t exstage_clear_frames;

// Start-up state (the list is forgotten, not freed), for tests.
void extra_pack_reset();

// The pack list, newest found first; rebuilt only when the language changed
// since the last scan or no list exists.
ExtraPack* data_scan_extra_packs();
// Switches every data family to the pack's files. False, with no pack active,
// when its map list or "list.dat" cannot be made.
bool data_enter_pack(ExtraPack* pack);
// Back to the base data, the base random state and no pack music.
void data_leave_pack();
// The start settings and extra items of a "stage.dat" image (host-order words);
// false when it cannot be indexed. name labels the stderr lines.
bool data_pack_read_stage(ExtraPack* pack, const uint16_t* image, uint32_t bytes, const char* name);

// The pack's best record from its file (0 when there is none); a missing file
// makes the pack's record folder.
void record_read(ExtraPack* pack);
// A better time than the active pack's best becomes its record, in memory and
// in its file. True when the file was written.
bool record_write(int32_t value);

// The active pack's own picture sheet for the current language, as a host path
// into path (at most size bytes); false when there is none.
bool data_pack_font02_path(char* path, size_t size);
