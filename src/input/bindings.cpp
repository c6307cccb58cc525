/*
 * Turns keys and pad buttons into answers about game actions and system actions. action_bindings
 * holds one code per game action for each device; action_apply_set derives the system tables from
 * it through system_action_source, so a changed set must be applied again before the system tests
 * see it. The tests pick a set or table by device and end in key_test or pad_test. Key
 * configuration works on action_edit_buffer: action_edit_begin fills it, action_capture_code finds
 * a free code but does not store it, and action_edit_commit copies the buffer back and rebuilds
 * the table.
 */
#include "input/bindings.h"

#include <cstring>

#include "core/game_flags.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "platform/keys.h"

ActionBinding action_bindings = {};
uint32_t action_pad_table[ACTION_PAD_KINDS][ACTION_SYSTEM_COUNT] = {};
uint32_t action_key_table[ACTION_SYSTEM_COUNT] = {};
int32_t input_lock_mask = -1;
uint8_t input_options = 0;
uint8_t action_edit_buffer[ACTION_KEY_SET_SIZE] = {};
int32_t action_edit_kind = 0;

namespace {

constexpr uint8_t U = ACTION_UNBOUND;

// clang-format off
constexpr uint8_t default_dinput_set[ACTION_PAD_SET_SIZE] = {
    1, 0, 2, 3, 1, 0, U, U, 5, 4, U, U, U, U, U, U, U, 5, U, U, U, U, 4,
};
// XInput buttons: 0 START, 1 BACK, 4 and 5 the shoulders, 6 A, 7 B, 8 X, 9 Y, 10 and 11 the triggers.
constexpr uint8_t default_xinput_set[ACTION_PAD_SET_SIZE] = {
    6, 8, 7, 9, 6, 7, U, U, 1, 0, 5, 4, 11, 10, U, U, 4, 5, U, U, U, U, 0,
};
// Actions 6 and 7 hold codes 1 and 0: on the keyboard they are the arrow keys.
constexpr uint8_t default_key_set[ACTION_KEY_SET_SIZE] = {
    'Z', 'X', 'C', 'V', 'Z', 'X', 1, 0, VK_F1, VK_ESCAPE, 'A', 'Q', 'S', 'W', U, U,
    VK_LCONTROL, VK_TAB, VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, VK_ESCAPE,
    VK_F1 + 1, VK_F1 + 2, VK_F1 + 3, VK_F1 + 4, VK_F1 + 5, VK_F1 + 6, VK_F1 + 7, VK_F1 + 8,
};

// The set action each system action is built from (U: never bound).
constexpr uint8_t system_action_source[ACTION_SYSTEM_COUNT] = {
    18, 20, 21, 19, 4, 5, 5, 4, 9, 8, U, 11, 13, 10, 12, 18, 20, 21, 19, 18, 20, 21, 19,
};

// The system tables before any set is applied.
constexpr uint32_t P = PAD_CODE_UNBOUND;
constexpr uint32_t default_dinput_map[ACTION_SYSTEM_COUNT] = {
    P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
    PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_RSTICK_UP, PAD_RSTICK_DOWN, PAD_RSTICK_LEFT, PAD_RSTICK_RIGHT,
};
constexpr uint32_t default_xinput_map[ACTION_SYSTEM_COUNT] = {
    P, P, P, P, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000,
    P, P, P, P, 0x1, 0x2, 0x4, 0x8,
};
// Entries 15..18 are the number-pad partners of entries 0..3 in the same order, which
// action_test_code relies on; 0 in the last place means no key.
constexpr uint32_t default_key_map[ACTION_SYSTEM_COUNT] = {
    VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_SPACE, 'M', 'N', VK_ESCAPE, VK_F1, VK_F1 + 1, VK_HOME, VK_F1 + 2,
    VK_F1 + 4, 'B', 'V', VK_NUMPAD8, VK_NUMPAD2, VK_NUMPAD4, VK_NUMPAD6, VK_LSHIFT, VK_RSHIFT, VK_TAB, 0,
};

// The game actions of the key configuration's slots, in the order they are asked.
constexpr uint8_t edit_slots_short[] = {0, 1, 2, 3, 10, 11, 12, 13, 17, 16, 4, 5};  // XInput and keyboard
// Slots 0..3 are the directions and slots 14..17 the actions 17, 16, 4 and 5. action_code_is_free
// has these positions written in, so a change of order here must be made there too.
constexpr uint8_t edit_slots_long[] = {18, 19, 20, 21, 0, 1, 2, 3, 10, 11, 12, 13, 8, 9, 17, 16, 4, 5};
// clang-format on

// The four pad directions behind game actions 18..21 and system actions 0..3.
constexpr uint32_t action_directions[4] = {PAD_UP, PAD_RIGHT, PAD_DOWN, PAD_LEFT};
// The order is up, down, left, right, unlike action_directions, which goes round clockwise: index
// 1 is down here and right there.
constexpr uint32_t system_directions[4] = {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT};

// Keyboard system actions 0..3 also answer to the number-pad entries 15..18.
constexpr int SYSTEM_KEYPAD_ALTERNATIVES = 15;

uint8_t* action_set_of(int kind)
{
    if (kind == INPUT_KIND_KEYBOARD)
        return action_bindings.key_set;
    if (kind >= 0 && kind < ACTION_PAD_KINDS)
        return action_bindings.pad_sets[kind];
    return nullptr;
}

bool action_keys_off()
{
    return (flag_words[1] & FW1_CODES_OFF) != 0;
}

bool action_all_off()
{
    return (flag_words[0] & FW0_ACTIONS_OFF) != 0;
}

// Glyph numbers follow the key codes within each run, so one offset per run is enough: 'A' (65)
// gives 129, 'Z' 154 and '0' (48) 119. Keys in neither a run nor the switch, such as the function
// keys and the arrows, get ACTION_NO_GLYPH, and action_capture_code refuses them for that reason.
int action_key_glyph(int code)
{
    if (code >= 'A' && code <= 'Z')
        return code + 64;
    if (code >= '0' && code <= '9')
        return code + 71;
    if (code >= VK_OEM_1 && code <= VK_OEM_3)
        return 177 + (code - VK_OEM_1);
    if (code >= VK_OEM_4 && code <= VK_OEM_7)
        return 184 + (code - VK_OEM_4);
    if (code >= VK_MULTIPLY && code <= VK_DIVIDE)
        return 171 + (code - VK_MULTIPLY);
    if (code >= VK_LSHIFT && code <= VK_RMENU)
        return 155 + (code - VK_LSHIFT);
    switch (code) {
    case VK_NUMPAD0: return 161;
    case VK_BACK: return 100;
    case VK_TAB: return 101;
    case VK_RETURN: return 102;
    case VK_PAUSE: return 103;
    case VK_KANA: return 105;
    case VK_KANJI: return 106;
    case VK_CONVERT: return 108;
    case VK_NONCONVERT: return 109;
    case VK_MODECHANGE: return 110;
    case VK_SPACE: return 111;
    case VK_PRIOR: return 112;
    case VK_NEXT: return 113;
    case VK_END: return 114;
    case VK_HOME: return 115;
    case VK_PRINT: return 116;
    case VK_INSERT: return 117;
    case VK_DELETE: return 118;
    case VK_OEM_102: return 188;
    default: return ACTION_NO_GLYPH;
    }
}

}  // namespace

// Zero is not the unbound mark: a pad set full of zeros binds each action to button 0.
// action_bindings_init and world_set_default_action_map fill in real codes afterwards.
void bindings_reset()
{
    action_bindings = {};
    std::memset(action_pad_table, 0, sizeof action_pad_table);
    std::memset(action_key_table, 0, sizeof action_key_table);
    input_lock_mask = -1;
    input_options = 0;
    std::memset(action_edit_buffer, 0, sizeof action_edit_buffer);
    action_edit_kind = 0;
}

void world_set_default_action_map()
{
    // Codes derived from the pad sets are lost here, so the sets have to be applied after this
    // call, as action_bindings_init does.
    std::memcpy(action_pad_table[INPUT_KIND_DINPUT], default_dinput_map, sizeof default_dinput_map);
    std::memcpy(action_pad_table[INPUT_KIND_XINPUT], default_xinput_map, sizeof default_xinput_map);
    std::memcpy(action_key_table, default_key_map, sizeof default_key_map);
    input_lock_mask = -1;
}

void action_bindings_init()
{
    std::memcpy(action_bindings.pad_sets[INPUT_KIND_DINPUT], default_dinput_set, ACTION_PAD_SET_SIZE);
    std::memcpy(action_bindings.pad_sets[INPUT_KIND_XINPUT], default_xinput_set, ACTION_PAD_SET_SIZE);
    std::memcpy(action_bindings.key_set, default_key_set, ACTION_KEY_SET_SIZE);
    input_options = INPUT_OPTION_VIBRATION;
    action_apply_set(INPUT_KIND_DINPUT, action_bindings.pad_sets[INPUT_KIND_DINPUT]);
    action_apply_set(INPUT_KIND_XINPUT, action_bindings.pad_sets[INPUT_KIND_XINPUT]);
}

void action_apply_set(int kind, const uint8_t* set)
{
    uint32_t* table = nullptr;
    uint32_t unbound = PAD_CODE_UNBOUND;
    if (kind == INPUT_KIND_KEYBOARD) {
        table = action_key_table;
        unbound = 0;
    } else if (kind >= 0 && kind < ACTION_PAD_KINDS) {
        table = action_pad_table[kind];
    }
    if (table == nullptr || set == nullptr)
        return;
    for (int i = 0; i < ACTION_SYSTEM_COUNT; i++) {
        // With the default XInput set, system action 8 takes its code from game action 9, which is
        // button 0, and system action 9 from game action 8, button 1. System action 10 has no
        // source and ends up unbound.
        uint8_t source = system_action_source[i];
        // The source is tested first because set[255] would read past the end of the set.
        uint8_t code = source == U ? U : set[source];
        table[i] = code == U ? unbound : code;
    }
}

// ---- tests ----

int action_pressed(int bank, int action)
{
    if (action_all_off())
        return 0;
    int32_t kind = input_device_kind.load();
    if (kind == INPUT_KIND_KEYBOARD) {
        if (action < 0 || action >= ACTION_KEY_SET_SIZE)
            return 0;
        auto pressed = [bank](int key) { return key_test(bank, key, KEY_PRESSED); };
        uint8_t key = action_bindings.key_set[action];
        switch (action) {
        // The fixed keys answer whatever is bound, so a changed key set cannot take away confirm
        // or cancel.
        case ACTION_CONFIRM: return pressed(VK_SPACE) || pressed(VK_RETURN) || pressed(key);
        case ACTION_CANCEL: return pressed(VK_ESCAPE) || pressed(VK_BACK) || pressed(key);
        case ACTION_MENU_DOWN: return pressed(VK_DOWN) || pressed(VK_NUMPAD2);
        case ACTION_MENU_UP: return pressed(VK_UP) || pressed(VK_NUMPAD8);
        default: return key == U ? 0 : pressed(key);
        }
    }
    if (action < 0 || action >= ACTION_PAD_SET_SIZE)
        return 0;
    const uint8_t* set = action_bindings.pad_sets[kind == INPUT_KIND_XINPUT ? INPUT_KIND_XINPUT : INPUT_KIND_DINPUT];
    switch (action) {
    // Menu movement borrows the bindings of actions 20 and 18 and adds the pad's own direction, so
    // it works while those actions are unbound, as they are in both default pad sets.
    case ACTION_MENU_DOWN: return pad_test(set[ACTION_DOWN], KEY_PRESSED) || pad_test(PAD_DOWN, KEY_PRESSED);
    case ACTION_MENU_UP: return pad_test(set[ACTION_UP], KEY_PRESSED) || pad_test(PAD_UP, KEY_PRESSED);
    default: break;
    }
    int result = pad_test(set[action], KEY_PRESSED);
    if (action >= ACTION_UP && action <= ACTION_LEFT)
        result = result || pad_test(action_directions[action - ACTION_UP], KEY_PRESSED);
    return result;
}

// Unlike action_pressed, this takes any mode, applies the lock mask to the bound code and adds no
// fixed keys: on the keyboard confirm answers only to its bound key, not to Space or Enter as
// such.
int action_test(int mode, int action)
{
    int32_t kind = input_device_kind.load();
    if (kind == INPUT_KIND_KEYBOARD) {
        if (action < 0 || action >= ACTION_KEY_SET_SIZE)
            return 0;
        return key_test_unlocked(action_bindings.key_set[action], mode);
    }
    if (action < 0 || action >= ACTION_PAD_SET_SIZE)
        return 0;
    const uint8_t* set = action_bindings.pad_sets[kind == INPUT_KIND_XINPUT ? INPUT_KIND_XINPUT : INPUT_KIND_DINPUT];
    switch (action) {
    case ACTION_MENU_DOWN:
        return action_test_code_unlocked(set[ACTION_DOWN], mode) | (pad_test(PAD_DOWN, mode) & input_lock_mask);
    case ACTION_MENU_UP:
        return action_test_code_unlocked(set[ACTION_UP], mode) | (pad_test(PAD_UP, mode) & input_lock_mask);
    default: break;
    }
    int result = action_test_code_unlocked(set[action], mode);
    // The directions' own pad directions answer through the input lock.
    if (action >= ACTION_UP && action <= ACTION_LEFT)
        result |= pad_test(action_directions[action - ACTION_UP], mode);
    return result;
}

int action_test_system(int mode, int system_action)
{
    if (action_keys_off() || action_all_off() || system_action < 0 || system_action >= ACTION_SYSTEM_COUNT)
        return 0;
    int32_t kind = pad_device_kind();
    if (kind == INPUT_KIND_NONE)
        return 0;
    if (kind == INPUT_KIND_KEYBOARD)
        return key_test(0, int(action_key_table[system_action]), mode);
    int result = pad_test(action_pad_table[kind][system_action], mode);
    if (system_action <= SYSTEM_RIGHT)
        result = result || pad_test(system_directions[system_action], mode);
    return result;
}

int action_held_unlocked(int system_action)
{
    return action_test_system(KEY_HELD, system_action) & input_lock_mask;
}

int key_test_unlocked(int key, int mode)
{
    if (action_keys_off())
        return 0;
    return key_test(0, key, mode) & input_lock_mask;
}

// The code's meaning depends on the device. On the keyboard it is a system action, looked up in
// action_key_table; on a pad it is the button or direction code itself. The value 6 is therefore
// system action 6 with a keyboard and button 6 with a pad.
int action_test_code(int mode, uint32_t code, int bank)
{
    if (action_keys_off())
        return 0;
    int32_t kind = pad_device_kind();
    if (kind == INPUT_KIND_KEYBOARD) {
        if (code >= ACTION_SYSTEM_COUNT)
            return 0;
        int result = key_test(bank, int(action_key_table[code]), mode);
        // Left, code 2, also tries entry 17, which the default map sets to number-pad 4.
        if (code <= SYSTEM_RIGHT)
            result = result || key_test(bank, int(action_key_table[SYSTEM_KEYPAD_ALTERNATIVES + code]), mode);
        return result;
    }
    if (kind == INPUT_KIND_NONE || code == U || code == PAD_CODE_UNBOUND)
        return 0;
    return pad_test(code, mode);
}

int action_test_code_unlocked(uint32_t code, int mode)
{
    return action_test_code(mode, code, 0) & input_lock_mask;
}

// The caller names the device, so the current one is not consulted, and the input lock is not
// applied. For the keyboard the code is a system action, not a virtual key.
bool action_code_pressed_on(uint32_t code, int kind)
{
    if (action_all_off() || action_keys_off() || code == U)
        return false;
    if (kind == INPUT_KIND_KEYBOARD)
        return code < ACTION_SYSTEM_COUNT && key_test(0, int(action_key_table[code]), KEY_PRESSED);
    if (kind < 0 || kind >= ACTION_PAD_KINDS)
        return false;
    return pad_test(code, KEY_PRESSED) != 0;
}

// The limit is the pad set's size for the keyboard too, so the menu pages 23..30 answer false.
bool action_bound_pressed(int action)
{
    if (action < 0 || action >= ACTION_PAD_SET_SIZE)
        return false;
    int32_t kind = pad_device_kind();
    if (kind == INPUT_KIND_KEYBOARD) {
        uint8_t key = action_bindings.key_set[action];
        return key != U && key_input_enabled.load() && key_test(0, key, KEY_PRESSED) != 0;
    }
    const uint8_t* set = action_bindings.pad_sets[kind == INPUT_KIND_XINPUT ? INPUT_KIND_XINPUT : INPUT_KIND_DINPUT];
    return action_test_code(KEY_PRESSED, set[action], 0) != 0;
}

bool action_confirm_pressed()
{
    if (action_bound_pressed(ACTION_CONFIRM))
        return true;
    return pad_device_kind() == INPUT_KIND_KEYBOARD &&
           (key_test(0, VK_SPACE, KEY_PRESSED) || key_test(0, VK_RETURN, KEY_PRESSED));
}

bool action_cancel_pressed()
{
    if (action_bound_pressed(ACTION_CANCEL))
        return true;
    return pad_device_kind() == INPUT_KIND_KEYBOARD &&
           (key_test(0, VK_ESCAPE, KEY_PRESSED) || key_test(0, VK_BACK, KEY_PRESSED));
}

bool action_any_pressed()
{
    static constexpr uint8_t actions[] = {2, 0, 3, 1, 9, 8, 10, 12, 11, 13, 18, 20, 21, 19};
    for (int bank = 0; bank < KEY_BANK_COUNT; bank++)
        for (uint8_t action : actions)
            if (action_pressed(bank, action))
                return true;
    // These keys are read from bank 0 whatever the current device, and flag word 0's bit, which
    // silences action_pressed, does not stop them.
    for (int key : {VK_RETURN, VK_ESCAPE, VK_BACK, VK_SPACE})
        if (key_test(0, key, KEY_PRESSED))
            return true;
    return false;
}

// ---- key configuration ----

int action_edit_slot_action(int kind, int slot)
{
    bool short_list = kind == INPUT_KIND_XINPUT || kind == INPUT_KIND_KEYBOARD;
    const uint8_t* slots = short_list ? edit_slots_short : edit_slots_long;
    int count = short_list ? int(sizeof edit_slots_short) : int(sizeof edit_slots_long);
    // 255 past the end is the stop mark: action_edit_begin loops until it appears, and
    // action_code_is_free uses it to refuse a bad slot.
    return slot >= 0 && slot < count ? slots[slot] : U;
}

void action_edit_begin(int kind)
{
    const uint8_t* set = action_set_of(kind);
    if (set == nullptr)
        return;
    action_edit_kind = kind;
    // Only the first 23 entries are copied, for the keyboard too: the menu pages are not edited,
    // and action_code_is_free reads them from the live set.
    std::memcpy(action_edit_buffer, set, ACTION_PAD_SET_SIZE);
    // The user assigns them again, in slot order.
    for (int slot = 0;; slot++) {
        int action = action_edit_slot_action(kind, slot);
        if (action == U)
            break;
        // Without this a slot's own old code would count as taken, since the check includes the
        // slot itself, and could not be chosen again.
        action_edit_buffer[action] = U;
    }
}

// Free means no clash within the slot's group, looking only at slots up to and including this one.
// In the short list slots from 8 on form a group of their own, so the default key set's 'Z' can
// serve both action 0 (slot 0) and action 4 (slot 10).
bool action_code_is_free(int slot, int code, int kind)
{
    if (action_edit_slot_action(kind, slot) == U)
        return false;
    auto taken_by = [kind, code](int first, int last) {
        for (int s = first; s <= last; s++)
            if (action_edit_buffer[action_edit_slot_action(kind, s)] == code)
                return true;
        return false;
    };
    if (kind == INPUT_KIND_XINPUT || kind == INPUT_KIND_KEYBOARD) {
        if (kind == INPUT_KIND_XINPUT &&
            (code == action_edit_buffer[ACTION_MENU] || code == action_edit_buffer[ACTION_WARP_SCREEN]))
            return false;
        if (kind == INPUT_KIND_KEYBOARD) {
            // The directions, the menu, the warp screen and the menu pages keep their keys.
            static constexpr int kept[] = {18, 19, 20, 21, 22, ACTION_MENU, ACTION_WARP_SCREEN};
            for (int action : kept)
                if (code == action_edit_buffer[action])
                    return false;
            for (int action = ACTION_PAD_SET_SIZE; action < ACTION_KEY_SET_SIZE; action++)
                if (code == action_bindings.key_set[action])
                    return false;
        }
        return !taken_by(slot >= 8 ? 8 : 0, slot);
    }
    // In the long list slots 14..17 must differ from the directions in slots 0..3 and from each
    // other, but may share a button with slots 4..13.
    if (slot >= 14)
        return !taken_by(0, 3) && !taken_by(14, slot);
    return !taken_by(0, slot);
}

// Returns the lowest newly pressed code that is free for the slot, or 255 for none. A keyboard key
// also needs a glyph, so that the chosen key can be shown.
int action_capture_code(int slot)
{
    int kind = action_edit_kind;
    if (kind == INPUT_KIND_KEYBOARD) {
        for (int code = 0; code < U; code++)
            if (key_test(0, code, KEY_PRESSED) && action_code_is_free(slot, code, kind) &&
                action_code_glyph(kind, code) != ACTION_NO_GLYPH)
                return code;
        return U;
    }
    // A pad press counts only when the pad kind being edited is the current device.
    if (kind != input_device_kind.load())
        return U;
    int buttons = kind == INPUT_KIND_XINPUT ? PAD_XINPUT_BUTTON_COUNT : PAD_BUTTON_COUNT;
    for (int button = 0; button < buttons; button++)
        if (pad_test(uint32_t(button), KEY_PRESSED) && action_code_is_free(slot, button, kind))
            return button;
    return U;
}

// The buffer is copied whatever kind it was filled for, so kind has to be the one given to
// action_edit_begin. The keyboard's menu pages 23..30 keep their keys.
void action_edit_commit(int kind)
{
    uint8_t* set = action_set_of(kind);
    if (set == nullptr)
        return;
    std::memcpy(set, action_edit_buffer, ACTION_PAD_SET_SIZE);
    if (kind == INPUT_KIND_DINPUT)
        set[ACTION_MENU_COPY] = set[ACTION_MENU];
    action_apply_set(kind, set);
}

int action_code_glyph(int kind, int code)
{
    // Each device has its own run of glyphs: XInput button 6 gives 59, button 5 of another pad 71,
    // and keys start at 100.
    if (kind == INPUT_KIND_XINPUT)
        return code >= 0 && code < PAD_XINPUT_BUTTON_COUNT ? 53 + code : ACTION_NO_GLYPH;
    if (kind == INPUT_KIND_KEYBOARD)
        return action_key_glyph(code);
    if (kind >= 0 && kind < ACTION_PAD_KINDS)
        return code >= 0 && code < 32 ? 66 + code : ACTION_NO_GLYPH;
    return ACTION_NO_GLYPH;
}

int action_entry_glyph(int kind, int action, bool from_edit_buffer)
{
    const uint8_t* codes = from_edit_buffer ? action_edit_buffer : action_set_of(kind);
    int count = kind == INPUT_KIND_KEYBOARD ? ACTION_KEY_SET_SIZE : ACTION_PAD_SET_SIZE;
    if (codes == nullptr || action < 0 || action >= count)
        return ACTION_NO_GLYPH;
    return action_code_glyph(kind, codes[action]);
}

// A pad set back to its defaults, its option bit cleared, its system actions rebuilt.
static void action_reset_pad_set(int kind, const uint8_t* defaults)
{
    std::memcpy(action_bindings.pad_sets[kind], defaults, ACTION_PAD_SET_SIZE);
    // Clears one bit only: kind 1 gives the mask 0xFD, so vibration in bit 5 is kept.
    input_options &= uint8_t(~(1u << kind));
    action_apply_set(kind, action_bindings.pad_sets[kind]);
}

void action_reset_dinput_set()
{
    action_reset_pad_set(INPUT_KIND_DINPUT, default_dinput_set);
}

void action_reset_xinput_set()
{
    action_reset_pad_set(INPUT_KIND_XINPUT, default_xinput_set);
}

void action_reset_keyboard_set()
{
    // The keyboard's system actions stay as they are.
    std::memcpy(action_bindings.key_set, default_key_set, ACTION_KEY_SET_SIZE);
    input_options &= uint8_t(~(1u << INPUT_KIND_KEYBOARD));
}

int action_device_option_bit(int kind)
{
    // The upper limit keeps bit 5, vibration, from being read as a device's option.
    if (kind < 0 || kind > INPUT_KIND_KEYBOARD)
        return 0;
    return (input_options >> kind) & 1;
}
