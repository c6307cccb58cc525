// Progress routines of one game: area flags, the warp screen's destination
// lists, the seen conversation keys, the 20 marker records, the mode bits over
// the flag words, the code-sequence listener, the ending's completion checks,
// the restart after the defeat by guardian 5, and the flashing of linked
// equipment slots in the menu. The tables are allocated with the other per-game
// buffers, cleared by every new game, and partly kept in the save image.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;
struct TextLine;

enum : int {
    MARKER_RECORD_COUNT = 20,
    MARKER_FREE = 255,
    SEEN_KEY_TEXT = 4,
    SEEN_KEY_LINE = 51,  // value 1 of its number list: the seen-key capacity
    AREA_COUNT = 19,     // areas 0..18 have a flag
    WARP_LIST_COUNT = 2,
    WARP_LIST_CAPACITY = 15,
    WARP_TEXT = 7,
    MODE_BIT_COUNT = 10,
    MENU_SLOT_COUNT = 20,  // equipment slot k is item 85 + k
};

// Flag-word bits these routines own.
enum : uint32_t {
    FW0_MENU_OPEN = 0x2000,        // word 0: the menu shows; slot flashes live while it is set
    FW0_TIME_STOPPED = 0x800,      // word 0: the time-stop effect holds
    FW1_MODE_LATCH_SOURCE = 0x8000,  // word 1: what world_latch_mode_flag latches
    FW2_CODE_LISTENER = 0x40000,   // word 2: the code-sequence listener runs
    FW4_RESTART_KEPT = 0x800,      // word 4: survives the restart after guardian 5
};

struct MarkerRecord {
    uint8_t id;  // MARKER_FREE when unused
    uint16_t a, use, b, c, d, e;
    uint8_t f;
};

// One destination list of the warp screen (entries 0..count-1 in use).
struct WarpList {
    int32_t count;
    int32_t name_id[WARP_LIST_CAPACITY];
    int32_t field[WARP_LIST_CAPACITY];
    int32_t room[WARP_LIST_CAPACITY];
    int32_t screen[WARP_LIST_CAPACITY];
    float x[WARP_LIST_CAPACITY];
    float y[WARP_LIST_CAPACITY];
};

// The code-sequence listener's fields, for the readers that compare its
// position with its length.
enum : int {
    CODE_LISTENER_INT_TEXT = 0,
    CODE_LISTENER_WORK_LENGTH = 0,
    CODE_LISTENER_WORK_POSITION = 1,
    CODE_LISTENER_WORK_IDLE = 2,
    CODE_LISTENER_PTR_BUFFER = 0,
    CODE_LISTENER_LIST = 0,
    CODE_LISTENER_IDLE_RESTART = 180,  // frames of silence after which a code starts the match anew
};

extern MarkerRecord marker_records[MARKER_RECORD_COUNT];
// The seen-key list (0 = free place), from the main heap; null and capacity 0
// before progress_alloc or when the text names no capacity.
extern int32_t* seen_keys;
extern int32_t seen_key_capacity;
extern WarpList warp_lists[WARP_LIST_COUNT];
// The first non-zero value world_latch_mode_flag saw; 0 again at every new game.
extern uint32_t mode_flag_latch;
// The running listener, null when none.
extern Task* code_listener_task;
// Per equipment slot: the running flash task (null when none) and the brightness
// 0..255 the menu draws the slot with.
extern Task* menu_slot_flash_tasks[MENU_SLOT_COUNT];
extern int32_t menu_slot_brightness[MENU_SLOT_COUNT];

// Takes the seen-key list from the main heap, sized by line 51 of text 4.
void progress_alloc();
// A new game: no seen keys, every marker record free, no pop-up marker set, empty
// warp lists, the mode latch open, every slot dark.
void progress_clear();
// Start-up state (the list forgotten, not freed), for tests.
void progress_reset();

// The game flag of an area (0..18); 0 for any other area.
uint8_t flag_get_area_flag(int32_t area);
// Rebuilds warp list 0 or 1 from the number lists of text 7.
void warp_build_destination_list(int32_t list);
// Line 2 of the text named by line n of text 0 of the active table, or of the
// caption override's text while one is set.
const TextLine* world_script_entry_text(int32_t n);
// Value 1 of line n of text 0 of the base table; 0 when it has none.
int32_t world_script_value(int32_t n);

// Adds a conversation key to the seen-key list; its 1-based place, or 0 when the
// list has no room, the key is there already or the list is full.
int32_t world_remember_key(int32_t key);
// Pop-up marker byte n (0..9); 0 outside the table.
uint8_t world_marker_value(int32_t n);
// Fills marker record n (0..19) when it is free or force is set; false otherwise.
bool world_set_marker_entry(int32_t n, uint8_t f, uint16_t e, uint16_t d, uint16_t a, uint16_t b, uint16_t c,
                            bool force);

// Ten mode bits over the flag words (0..9; other numbers do nothing, test 0).
void world_set_mode_bit(int32_t bit, bool on);
uint32_t world_test_mode_bit(int32_t bit);
void world_latch_mode_flag();
// Flag 845 with item 80 owned turns item 80 back into item 25 (every frame).
void world_apply_flag845_effect();

// The code-sequence listener: started once on a sequence text, fed with the
// player's input codes. A text id that names no text starts none.
void world_code_listener_start(int32_t text_id);
void world_code_listener_feed(int32_t code);
void world_code_listener_create(Task* task);
bool world_code_listener_update(Task* task);
void world_code_listener_destroy(Task* task);

// Every task cleared, the window-inactive overlay made again when it is gone,
// the world reset and a new game state started (the ending's close).
void world_restart_fresh();
// The same, but flag word 4 bit 0x800 survives. What both roads to the
// game-over screen share.
void world_restart_keeping_bit();
// Everything cleared and a new game under the game-over screen, after the defeat
// by guardian 5.
void world_restart_game();
// The ending's completion checks over the item counts.
bool world_check_set_a();
bool world_check_set_b();

// Flashes the equipment slots linked to slot k that are equipped, with slot k;
// false when nothing flashed.
bool world_queue_notices(int32_t slot);
void world_slot_flash_create(Task* task);
bool world_slot_flash_update(Task* task);
void world_slot_flash_destroy(Task* task);

// A region of slate picture a (0 or 1), tinted at alpha 140, as one quad.
void world_draw_tinted_region(int32_t a, float texel_x, float texel_y, float width, float height, float x, float y,
                              float z, uint8_t red, uint8_t green, uint8_t blue);
