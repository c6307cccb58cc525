// The save and load slot screen: the 15 slots as three pages of five, each with
// a picture of its field, the field's name, the play time and the file's date;
// the player picks a slot and the game is written into it or restored from it.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SAVE_SCREEN_PAGES = 3,
    SAVE_SCREEN_COLUMNS = 5,
};

// Screen states (int 1 of the screen task).
enum : int32_t {
    SAVE_SCREEN_LOAD_SELECT = 0,
    SAVE_SCREEN_SAVE_SELECT = 1,
    SAVE_SCREEN_QUESTION = 2,
    SAVE_SCREEN_SAVED = 3,
    SAVE_SCREEN_QUESTION_OPENING = 1000,
    SAVE_SCREEN_QUESTION_CLOSING = 1001,
    SAVE_SCREEN_SAVING = 1002,
    SAVE_SCREEN_NOTE_CLOSING = 1003,
    SAVE_SCREEN_WRITE_FAILED = 1004,  // the write-failed box is open
    SAVE_SCREEN_OPENING_HEIGHT = 10002,
    SAVE_SCREEN_OPENING_WIDTH = 10003,
    SAVE_SCREEN_CLOSING_WIDTH = 10004,
    SAVE_SCREEN_CLOSING_HEIGHT = 10005,
};

// Task fields of the screen.
enum : int {
    SAVE_SCREEN_INT_MODE = 0,       // 1 load (from the title), 0 save (in play)
    SAVE_SCREEN_INT_STATE = 1,      // the screen state
    SAVE_SCREEN_FLOAT_X = 0,        // where the saved player stands
    SAVE_SCREEN_FLOAT_RECT = 1,     // 1..4 the window x, y, width, height
    SAVE_SCREEN_FLOAT_HEIGHT_ANGLE = 5,
    SAVE_SCREEN_FLOAT_WIDTH_ANGLE = 6,
    SAVE_SCREEN_FLOAT_QUESTION_ANGLE = 7,
    SAVE_SCREEN_WORK_COLUMN = 0,
    SAVE_SCREEN_WORK_INPUT = 1,     // 0 moving, 1 answering, 2 animating, 100 the saved note
    SAVE_SCREEN_WORK_CHOICE = 2,    // 1 saves over the slot
    SAVE_SCREEN_WORK_BLINK = 3,
    SAVE_SCREEN_WORK_BLINK_FRAMES = 4,
    SAVE_SCREEN_WORK_PAGE = 5,
    SAVE_SCREEN_WORK_NOTE_STARTED = 6,
    SAVE_SCREEN_WORK_ANSWER = 10,   // the load question's answer, -1 while open
    SAVE_SCREEN_WORK_START_STATE = 11,
    SAVE_SCREEN_WORK_HELD_PLAY = 12,  // the creator set flag word 2 bit 0x80000
    SAVE_SCREEN_WORK_BOX_ANSWER = 13,
    SAVE_SCREEN_WORK_OVERLAY_SERIAL = 14,  // load mode: the overlay drawer it made
};

// Flag-word bits of the screen.
enum : uint32_t {
    SAVE_SCREEN_FW4_OPEN = 0x1000000,
    SAVE_SCREEN_FW4_INPUT_OFF = 0x800000,
    SAVE_SCREEN_FW4_TO_TITLE = 0x10,
    SAVE_SCREEN_FW2_HELD = 0x80000,
};

// The slot the highlight starts on (-1: slot 0); shared with the title screen.
extern int16_t save_cursor_slot;

// Start-up state (the slot summaries forgotten), for tests.
void save_screen_reset();

// Opens the save-slot screen (save point at screen x) once saving is possible.
void world_open_save_screen(float x);

void save_screen_create(Task* task);
bool save_screen_update(Task* task);
bool save_screen_save_slot(Task* task);
bool save_screen_load_slot(Task* task);
void save_screen_draw(Task* task);
void save_screen_destroy(Task* task);

// True when any slot file 0..14 reads with a nonzero first byte.
bool save_any_slot_exists();
// The picture of a slot saved in field, room: 15 for field 16, 16 for field 7 from
// room 9 on, else the field.
int32_t save_screen_picture(int32_t field, int32_t room);
// Whether the slot holds a game that can be loaded (read whole, used, undamaged),
// from a summary kept while the file is unchanged.
bool save_screen_slot_used(int32_t slot);
