// Action bindings: which keys and pad buttons stand for the game's actions, the
// system actions of the menus, and the key configuration's editing.
// Game thread only.
#pragma once
#include <cstdint>

enum : int {
    ACTION_PAD_SET_SIZE = 23,  // game actions 0..22, in every set
    ACTION_KEY_SET_SIZE = 31,  // the keyboard set adds the menu pages 23..30
    ACTION_PAD_KINDS = 4,      // pad sets of device kinds 0..3
    ACTION_SYSTEM_COUNT = 23,
};

// Game actions by role.
enum : int {
    ACTION_JUMP = 0,
    ACTION_MAIN_WEAPON = 1,
    ACTION_SUB_WEAPON = 2,
    ACTION_ITEM = 3,
    ACTION_CONFIRM = 4,
    ACTION_CANCEL = 5,
    ACTION_MENU_DOWN = 6,
    ACTION_MENU_UP = 7,
    ACTION_WARP_SCREEN = 8,
    ACTION_MENU = 9,
    ACTION_UP = 18,
    ACTION_RIGHT = 19,
    ACTION_DOWN = 20,
    ACTION_LEFT = 21,
    ACTION_MENU_COPY = 22,  // the DirectInput set keeps the menu's button here too
};

// System actions 0..3.
enum : int {
    SYSTEM_UP = 0,
    SYSTEM_DOWN = 1,
    SYSTEM_LEFT = 2,
    SYSTEM_RIGHT = 3,
};

enum : uint8_t {
    ACTION_UNBOUND = 255,
    INPUT_OPTION_VIBRATION = 0x20,  // bit 5 of input_options; bits 0..4 one per device kind
    ACTION_NO_GLYPH = 65,
};

// Flag-word bits that silence the tests.
enum : uint32_t {
    FW0_ACTIONS_OFF = 0x4000,   // flag word 0: action_pressed, action_code_pressed_on, action_test_system
    FW1_CODES_OFF = 0x1000000,  // flag word 1: every code test
};

// Stored byte for byte in the options block: its layout is fixed.
struct ActionBinding {
    uint8_t pad_sets[ACTION_PAD_KINDS][ACTION_PAD_SET_SIZE];  // button number per action
    uint8_t key_set[ACTION_KEY_SET_SIZE];                     // virtual-key code per action
};
static_assert(sizeof(ActionBinding) == 123);

extern ActionBinding action_bindings;
// The system actions' codes: pad codes (PAD_CODE_UNBOUND when none) and virtual keys (0 when none).
extern uint32_t action_pad_table[ACTION_PAD_KINDS][ACTION_SYSTEM_COUNT];
extern uint32_t action_key_table[ACTION_SYSTEM_COUNT];
// Masks the unlocked action tests: -1 normally, 0 while the input lock holds.
extern int32_t input_lock_mask;
extern uint8_t input_options;
// The key configuration's copy of the set being edited, and its device kind.
extern uint8_t action_edit_buffer[ACTION_KEY_SET_SIZE];
extern int32_t action_edit_kind;

// Start-up state, for tests.
void bindings_reset();

// The system-action tables before any set is applied, and the input lock off.
void world_set_default_action_map();
// The default DirectInput, XInput and keyboard sets, vibration on, and the two pad
// sets applied (the keyboard's system actions keep the default map).
void action_bindings_init();
// Builds the system actions of a device kind (0..3 pads, 4 keyboard) from a set.
void action_apply_set(int kind, const uint8_t* set);

// Tests: each answers non-zero when true. Modes are KEY_HELD...
int action_pressed(int bank, int action);
int action_test(int mode, int action);
int action_test_system(int mode, int system_action);
int action_held_unlocked(int system_action);
int key_test_unlocked(int key, int mode);
int action_test_code(int mode, uint32_t code, int bank);
int action_test_code_unlocked(uint32_t code, int mode);
bool action_code_pressed_on(uint32_t code, int kind);
bool action_any_pressed();
// A game action just pressed through the current device's own binding, without
// the input lock: the XInput pad its set, other pads the first set, the keyboard
// its bound key (an unbound key never counts).
bool action_bound_pressed(int action);
// Confirm on the system screens (the title, the system message box): action 4
// through the current device's own binding, or Space or Enter on the keyboard.
bool action_confirm_pressed();
// Cancel likewise: action 5 through the device's own binding, or Escape or
// Backspace on the keyboard.
bool action_cancel_pressed();

// Key configuration.
void action_edit_begin(int kind);
int action_capture_code(int slot);
bool action_code_is_free(int slot, int code, int kind);
void action_edit_commit(int kind);
// The game action that slot asks for, 255 past the device's slots.
int action_edit_slot_action(int kind, int slot);
int action_entry_glyph(int kind, int action, bool from_edit_buffer);
int action_code_glyph(int kind, int code);
void action_reset_dinput_set();
void action_reset_xinput_set();
void action_reset_keyboard_set();
int action_device_option_bit(int kind);
