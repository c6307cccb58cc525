// The title screen and the start-up check before it.
//
// The start-up check reads the options file "tovi.dat" and applies it, creates
// it when it is missing, or asks through the system message box what to do
// with a file it cannot use; then the attract sequence runs, and it leads to
// the title. The title plays its music and a timed intro (backdrop, logos,
// sparkles), then shows a menu of six entries: new game, continue, load, extra
// stages, configuration and quit. Left idle it fades back to the attract
// sequence. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    TITLE_LIST = 0,
    TITLE_DEPTH = -20,
    TITLE_ENTRY_COUNT = 6,
    // Title states.
    TITLE_STARTING = 0,
    TITLE_RUNNING = 1,
    TITLE_QUITTING = 10,
    TITLE_LEAVING_FOR_EXTRA = 20,
    TITLE_NEW_GAME = 100,
    TITLE_CONFIGURING = 12345,
    // Intro stages: 0..3 the timed intro, then the menu and its idle fade-out.
    TITLE_STAGE_MENU = 4,
    TITLE_STAGE_IDLE_FADE = 5,
    // Menu entries.
    TITLE_ENTRY_NEW_GAME = 0,
    TITLE_ENTRY_CONTINUE = 1,
    TITLE_ENTRY_LOAD = 2,
    TITLE_ENTRY_EXTRA = 3,
    TITLE_ENTRY_CONFIG = 4,
    TITLE_ENTRY_QUIT = 5,
    // Title task slots. Pointer slots 0..4 hold the overlay drawer, the backdrop,
    // the two logos and the sparkle spawner (null until made), their serials in
    // work slots 10..14.
    TITLE_PTR_OVERLAY = 0,
    TITLE_PTR_BACKDROP = 1,
    TITLE_PTR_LOGO1 = 2,
    TITLE_PTR_LOGO2 = 3,
    TITLE_PTR_SPARKLES = 4,
    TITLE_CHILDREN = 5,
    TITLE_WORK_CURSOR = 0,
    TITLE_WORK_MENU = 4,          // 255 while the menu is shown
    TITLE_WORK_WAIT_RELEASE = 5,  // 1 until a frame without a press follows the skip
    TITLE_WORK_SERIAL_FIRST = 10,
    TITLE_WORK_CLOCK = 20,        // whole milliseconds, read by the children
    TITLE_WORK_STAGE = 21,
    TITLE_WORK_IDLE = 22,
    TITLE_WORK_FADE = 23,
    TITLE_FLOAT_CLOCK = 0,        // milliseconds
    TITLE_FLOAT_MENU_ALPHA = 10,  // 1.0 at creation
    TITLE_FLOAT_COVER = 12,       // the new game's black cover, 0..255
    TITLE_MENU_SHOWN = 255,
    TITLE_IDLE_FRAMES = 3300,
    // The configuration screen over the title: pointer slot 0 the title.
    TITLE_CONFIG_DEPTH = -10,
    TITLE_CONFIG_WORK_TITLE_SERIAL = 31,
    // The start-up check.
    STARTUP_LIST = 0,
    STARTUP_READ = 0,
    STARTUP_START = 1,
    STARTUP_WAIT_PROMPT = 2,
    STARTUP_DAMAGED_QUESTION = 3,
    STARTUP_NO_SAVE_WARNING = 4,
    STARTUP_DELETE_FAILED = 5,      // the drive-error box after a failed delete
    STARTUP_WORK_READ = 2,          // 1 once the file was read
    STARTUP_WORK_ANSWER = 3,        // the boxes' answer slot
    STARTUP_WORK_QUESTION = 4,      // the box type that asks about the file
    // The options-file creation task: pointer slot 0 its owner, which it hands
    // back by setting the owner's state to 1.
    SYSDATA_LIST = 5,
    SYSDATA_START = 0,
    SYSDATA_HANDED_BACK = 1,
    SYSDATA_WRITE = 9,
    SYSDATA_RESET = 10,
    SYSDATA_DRIVE_ERROR = 11,      // the write failed: the drive-error box
    SYSDATA_NO_SAVE_WARNING = 12,
    SYSDATA_WORK_ANSWER = 0,
};

// Flag-word bits of the title and the check.
enum : uint32_t {
    TITLE_FW2_ATTRACT_BITS = 0x1000000 | 0x2000000 | 0x4000000,  // the attract sequence's state
    TITLE_FW4_SKIP_INTRO = 0x10,          // set by the slot screen before it re-creates the title
    TITLE_FW4_CLEARED_ON_CHOICE = 0x800,
    TITLE_FW4_NEW_GAME = 0x10000,
    TITLE_FW4_CLEARED_ON_PLAY = 0x100000,
    TITLE_FW0_CONFIRM_TAKEN = 0x4000,     // the press that closed a screen is not a confirm
    TITLE_FW0_CLEARED_ON_CONTINUE = 0x1000000,
};

// Byte n non-zero while menu entry n can be chosen.
extern uint8_t title_entry_available[TITLE_ENTRY_COUNT];

// Start-up state, for tests.
void title_reset();

// Creates the title screen on list 0 (int argument 0), as every screen that hands
// back to it does; null, the arguments dropped, when no record is free.
Task* title_open();
// False while no music can play or requests are held to their track: a wait for
// silence would then never end.
bool title_music_may_stop();

void title_create(Task* task);
bool title_update(Task* task);
bool title_confirm(Task* task);
void title_draw(Task* task);
void title_destroy(Task* task);

void title_config_create(Task* task);
bool title_config_update(Task* task);
void title_config_draw(Task* task);

// The start-up check (list 0, created by the service thread's hand-over).
void title_startup_check_create(Task* task);
bool title_startup_check_update(Task* task);
// The options-file creation task (list 5, pointer argument 0 its owner): writes
// "tovi.dat" from the current settings, then sets the owner's state to 1.
void title_sysdata_prompt_create(Task* task);
bool title_sysdata_prompt_update(Task* task);
