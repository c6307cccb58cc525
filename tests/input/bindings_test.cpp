/*
 * Checks how key and button codes become game actions, from the default bindings through rebinding
 * to glyph numbers. The byte sets in action_bindings hold one code per action; applying a set
 * fills the tables that the system-action tests read, while action_pressed answers from the sets
 * directly. Most tests fake one frame of input with tap_keys or tap_pad and then query it, with
 * input_device_kind choosing which bindings count. Rebinding goes through the shared
 * action_edit_buffer: begin clears the asked actions, captured codes are stored, and commit writes
 * the set and its table. All of this state is global, so the fixture resets it around every test.
 */
#include "input/bindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/keyboard.h"
#include "input/pad.h"
#include "platform/keys.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "world/flags.h"

namespace {

// No code, in the byte-sized sets and the edit buffer. It is also the answer of a slot lookup out
// of range and of a capture that finds nothing to take.
constexpr uint8_t U = 255;
// No button, in the 32-bit pad tables: applying a set writes this where the set holds U. The
// keyboard table uses 0 for the same purpose.
constexpr uint32_t P = 0x80000000u;

// Bindings as the game data set-up leaves them, the keyboard on, no pad.
class BindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bindings_reset();
        key_reset();
        pad_reset();
        flags_reset();
        keys_clear_all();
        // The default map goes in first, because action_bindings_init then replaces its two pad
        // rows with those of the pad sets. In the other order the rows would end as
        // DefaultMapBeforeAnySetIsApplied expects them, and the button tests on system actions
        // would fail.
        world_set_default_action_map();
        action_bindings_init();
        key_init();
        key_bank_enabled[0].store(1);
        input_device_kind.store(INPUT_KIND_KEYBOARD);
    }
    // Resets again after the test, since these globals outlive the fixture and later tests in the
    // same program read them too.
    void TearDown() override
    {
        bindings_reset();
        key_reset();
        pad_reset();
        flags_reset();
        keys_clear_all();
    }

    // A frame in which exactly these keys went down.
    static void tap_keys(std::initializer_list<int> keys)
    {
        // Polling once with every key up ends any earlier press. Without it a key tapped twice in
        // a row would count as held the second time and give no new press.
        keys_clear_all();
        key_poll();
        for (int key : keys)
            keys_set_vk_state(key, true);
        // The keys stay down after this poll, so one more key_poll by the caller turns the press
        // into a hold.
        key_poll();
    }
    // A frame in which exactly these pad codes went down.
    static void tap_pad(std::initializer_list<uint32_t> codes)
    {
        // The position in this list is the index into pad_state's direction arrays, so the order
        // has to match theirs: PAD_DOWN, for one, is entry 2.
        static const uint32_t directions[8] = {PAD_UP,        PAD_RIGHT,        PAD_DOWN,        PAD_LEFT,
                                               PAD_RSTICK_UP, PAD_RSTICK_RIGHT, PAD_RSTICK_DOWN, PAD_RSTICK_LEFT};
        pad_clear();
        for (uint32_t code : codes) {
            // Button codes index the button arrays directly; larger codes are looked up among the
            // eight directions, and one found in neither is ignored. The state is written without
            // polling a device, so the same tap works for whatever kind the test selects.
            if (code < PAD_BUTTON_COUNT) {
                key_update_state(pad_state.button_pulse[code], pad_state.button_history[code],
                                 pad_state.button_counter[code], true);
                continue;
            }
            for (int i = 0; i < 8; i++)
                if (directions[i] == code)
                    key_update_state(pad_state.direction_pulse[i], pad_state.direction_history[i],
                                     pad_state.direction_counter[i], true);
        }
    }
};

TEST_F(BindingsTest, DefaultSetsAndSystemTables)
{
    // Indexed by action. Entry 22 holds the same button as entry 9 on both pads, 4 here and 0 in
    // the XInput set.
    const uint8_t dinput[23] = {1, 0, 2, 3, 1, 0, U, U, 5, 4, U, U, U, U, U, U, U, 5, U, U, U, U, 4};
    const uint8_t xinput[23] = {6, 8, 7, 9, 6, 7, U, U, 1, 0, 5, 4, 11, 10, U, U, 4, 5, U, U, U, U, 0};
    // Keys have eight entries more than the pads' 23: actions 23 to 30 are F2 to F9, 0x71 to 0x78.
    const uint8_t keys[31] = {'Z',  'X',  'C',  'V',  'Z',  'X',  1,    0,    0x70, 0x1B, 'A',
                              'Q',  'S',  'W',  U,    U,    0xA2, 0x09, 0x26, 0x27, 0x28, 0x25,
                              0x1B, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78};
    EXPECT_EQ(std::memcmp(action_bindings.pad_sets[0], dinput, 23), 0);
    EXPECT_EQ(std::memcmp(action_bindings.pad_sets[1], xinput, 23), 0);
    EXPECT_EQ(std::memcmp(action_bindings.key_set, keys, 31), 0);
    // Kinds 2 and 3 are never filled.
    for (int kind : {2, 3})
        for (int a = 0; a < 23; a++)
            EXPECT_EQ(action_bindings.pad_sets[kind][a], 0);
    EXPECT_EQ(input_options, 0x20);
    EXPECT_EQ(input_lock_mask, -1);

    // The two pad rows come from their sets; the keyboard row keeps the default map.
    const uint32_t dinput_table[23] = {P, P, P, P, 1, 0, 0, 1, 4, 5, P, P, P, P, P, P, P, P, P, P, P, P, P};
    // Columns are system actions and do not follow the order of the set: the XInput set has 1 and
    // 0 at entries 8 and 9, this row has 0 and 1 there. Columns 0 to 3 are the directions, left
    // without a button by default.
    const uint32_t xinput_table[23] = {P, P, P, P, 6, 7, 7, 6, 0, 1, P, 4, 10, 5, 11, P, P, P, P, P, P, P, P};
    const uint32_t key_table[23] = {0x26, 0x28, 0x25, 0x27, 0x20, 'M',  'N',  0x1B, 0x70, 0x71, 0x24, 0x72,
                                    0x74, 'B',  'V',  0x68, 0x62, 0x64, 0x66, 0xA0, 0xA1, 0x09, 0};
    for (int i = 0; i < 23; i++) {
        EXPECT_EQ(action_pad_table[0][i], dinput_table[i]) << i;
        EXPECT_EQ(action_pad_table[1][i], xinput_table[i]) << i;
        EXPECT_EQ(action_key_table[i], key_table[i]) << i;
    }
}

TEST_F(BindingsTest, DefaultMapBeforeAnySetIsApplied)
{
    // Drops the sets that SetUp applied, so the rows below show the default map alone.
    bindings_reset();
    // Starts from the locked value, so that the -1 checked at the end must come from
    // world_set_default_action_map.
    input_lock_mask = 0;
    world_set_default_action_map();
    // The map's own pad entries are single bits, such as 0x10000 at column 15, where an applied
    // set gives small button numbers.
    const uint32_t dinput_map[23] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
                                     0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000, 0x800000};
    const uint32_t xinput_map[23] = {P,     P,     P,     P,      0x10,   0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800,
                                     0x1000, 0x2000, 0x4000, P, P, P, P, 1, 2, 4, 8};
    for (int i = 0; i < 23; i++) {
        EXPECT_EQ(action_pad_table[0][i], dinput_map[i]) << i;
        EXPECT_EQ(action_pad_table[1][i], xinput_map[i]) << i;
    }
    EXPECT_EQ(input_lock_mask, -1);
}

TEST_F(BindingsTest, ActionPressedOnTheKeyboard)
{
    // Confirm answers to its bound Z and also to Space and Return, while jump answers to Z alone,
    // so Space gives 0 for it. Actions run from 0 to 30 on the keyboard; 31 and -1 fall outside
    // and must give 0 even with a bound key down.
    struct { int key, action, want; } const cases[] = {
        {VK_SPACE, ACTION_CONFIRM, 1},   {VK_RETURN, ACTION_CONFIRM, 1}, {'Z', ACTION_CONFIRM, 1},
        {'X', ACTION_CONFIRM, 0},        {VK_ESCAPE, ACTION_CANCEL, 1},  {VK_BACK, ACTION_CANCEL, 1},
        {'X', ACTION_CANCEL, 1},         {VK_DOWN, ACTION_MENU_DOWN, 1}, {VK_NUMPAD2, ACTION_MENU_DOWN, 1},
        {VK_UP, ACTION_MENU_UP, 1},      {VK_NUMPAD8, ACTION_MENU_UP, 1}, {VK_DOWN, ACTION_MENU_UP, 0},
        {'Z', ACTION_JUMP, 1},           {VK_SPACE, ACTION_JUMP, 0},     {'A', 10, 1},
        {VK_LCONTROL, 16, 1},            {VK_UP, ACTION_UP, 1},          {VK_F1 + 1, 23, 1},
        {VK_F1 + 8, 30, 1},              {'Z', 31, 0},                   {'Z', -1, 0},
    };
    for (const auto& c : cases) {
        tap_keys({c.key});
        EXPECT_EQ(action_pressed(0, c.action), c.want) << "key " << c.key << " action " << c.action;
    }
    // Unbound actions answer to nothing.
    tap_keys({VK_F1 + 1, 'Z', 'X', VK_SPACE});
    // Entry 14 of the key set is U, so none of the four fresh presses may match it.
    EXPECT_EQ(action_pressed(0, 14), 0);
    // Held, not just pressed.
    key_poll();
    // The second poll saw Z still down: the press has passed after one frame, but the held test
    // goes on answering.
    EXPECT_EQ(action_pressed(0, ACTION_JUMP), 0);
    EXPECT_EQ(action_test(KEY_HELD, ACTION_JUMP), 1);
}

TEST_F(BindingsTest, ActionPressedOnAPad)
{
    // Action 20 has no button by default. The set is changed without applying it, and that is
    // enough here because action_pressed reads the set and not the table.
    action_bindings.pad_sets[1][ACTION_DOWN] = 3;
    struct { int32_t kind; uint32_t code; int action, want; } const cases[] = {
        {INPUT_KIND_XINPUT, PAD_DOWN, ACTION_MENU_DOWN, 1},
        {INPUT_KIND_XINPUT, 3, ACTION_MENU_DOWN, 1},  // the button of action 20
        {INPUT_KIND_XINPUT, PAD_UP, ACTION_MENU_UP, 1},
        {INPUT_KIND_XINPUT, 6, ACTION_JUMP, 1},
        {INPUT_KIND_XINPUT, 1, ACTION_JUMP, 0},
        {INPUT_KIND_XINPUT, PAD_LEFT, ACTION_LEFT, 1},
        {INPUT_KIND_XINPUT, PAD_RIGHT, ACTION_RIGHT, 1},
        {INPUT_KIND_XINPUT, PAD_RIGHT, ACTION_LEFT, 0},
        {INPUT_KIND_XINPUT, 0, ACTION_MENU_COPY, 1},
        {INPUT_KIND_XINPUT, 0, 23, 0},  // the menu pages are keyboard only
        {INPUT_KIND_DINPUT, 1, ACTION_JUMP, 1},
        {INPUT_KIND_DINPUT, 3, ACTION_MENU_DOWN, 0},  // the DirectInput set has no button there
        {INPUT_KIND_DINPUT, PAD_DOWN, ACTION_MENU_DOWN, 1},
        {INPUT_KIND_NONE, 1, ACTION_JUMP, 1},  // any other kind reads the DirectInput set
    };
    for (const auto& c : cases) {
        // The tap leaves the same pad state for every kind, so only this value decides the meaning
        // of a code: button 1 is jump on DirectInput but not on XInput, where jump is 6.
        input_device_kind.store(c.kind);
        tap_pad({c.code});
        EXPECT_EQ(action_pressed(0, c.action), c.want) << "kind " << c.kind << " code " << c.code << " action "
                                                       << c.action;
    }
}

TEST_F(BindingsTest, InputLockSilencesActionTestButNotActionPressed)
{
    // A mask of 0 locks input and -1 opens it. Despite its name, key_test_unlocked obeys the lock
    // as well.
    input_lock_mask = 0;
    tap_keys({'Z'});
    EXPECT_EQ(action_test(KEY_PRESSED, ACTION_JUMP), 0);
    EXPECT_EQ(key_test_unlocked('Z', KEY_PRESSED), 0);
    EXPECT_EQ(action_pressed(0, ACTION_JUMP), 1);

    input_device_kind.store(INPUT_KIND_XINPUT);
    tap_pad({6, PAD_LEFT, PAD_DOWN});
    EXPECT_EQ(action_test(KEY_PRESSED, ACTION_JUMP), 0);
    // Menu down is silenced although PAD_DOWN is pressed; only the movement directions get past
    // the lock, as ACTION_LEFT shows below.
    EXPECT_EQ(action_test(KEY_PRESSED, ACTION_MENU_DOWN), 0);
    EXPECT_EQ(action_pressed(0, ACTION_JUMP), 1);
    // The directions' own pad directions pass the lock.
    EXPECT_EQ(action_test(KEY_PRESSED, ACTION_LEFT), 1);
    // The system action for left stays locked, unlike ACTION_LEFT, though both come from the same
    // PAD_LEFT.
    EXPECT_EQ(action_held_unlocked(SYSTEM_LEFT), 0);

    // No new tap is needed: the lock is applied when a test asks, not when input is recorded, so
    // the same press shows up once the mask opens.
    input_lock_mask = -1;
    EXPECT_EQ(action_test(KEY_PRESSED, ACTION_JUMP), 1);
    EXPECT_EQ(action_test(KEY_HELD, ACTION_MENU_DOWN), 1);
    EXPECT_EQ(action_held_unlocked(SYSTEM_LEFT), 1);
}

TEST_F(BindingsTest, FlagWordsSilenceTheirTests)
{
    tap_keys({'Z', VK_UP});
    // This flag stops action_pressed and the system-action tests but leaves action_test working;
    // the flag in word 1 below does the reverse for those two. action_test_system obeys both
    // flags.
    flag_words[0] = FW0_ACTIONS_OFF;
    EXPECT_EQ(action_pressed(0, ACTION_JUMP), 0);
    EXPECT_EQ(action_test_system(KEY_PRESSED, SYSTEM_UP), 0);
    EXPECT_FALSE(action_code_pressed_on(SYSTEM_UP, INPUT_KIND_KEYBOARD));
    EXPECT_EQ(action_test(KEY_PRESSED, ACTION_JUMP), 1);

    flag_words[0] = 0;
    flag_words[1] = FW1_CODES_OFF;
    EXPECT_EQ(action_test(KEY_PRESSED, ACTION_JUMP), 0);
    EXPECT_EQ(key_test_unlocked('Z', KEY_PRESSED), 0);
    EXPECT_EQ(action_test_system(KEY_PRESSED, SYSTEM_UP), 0);
    EXPECT_EQ(action_test_code(KEY_PRESSED, SYSTEM_UP, 0), 0);
    EXPECT_EQ(action_pressed(0, ACTION_JUMP), 1);

    // With both words clear the original tap is visible again, so the flags hide input without
    // consuming it.
    flag_words[1] = 0;
    EXPECT_EQ(action_test_system(KEY_PRESSED, SYSTEM_UP), 1);
    EXPECT_TRUE(action_code_pressed_on(SYSTEM_UP, INPUT_KIND_KEYBOARD));
}

TEST_F(BindingsTest, SystemActionsAndCodes)
{
    // Keyboard: the system key table; the number-pad directions only through action_test_code.
    tap_keys({VK_NUMPAD8});
    EXPECT_EQ(action_test_system(KEY_PRESSED, SYSTEM_UP), 0);
    EXPECT_EQ(action_test_code(KEY_PRESSED, SYSTEM_UP, 0), 1);
    EXPECT_EQ(action_test_code_unlocked(SYSTEM_UP, KEY_PRESSED), 1);
    // Space answers for system action 4 through the key table, whose column 4 is 0x20. The table
    // ends at column 22, so 23 and 255 must give 0 rather than read past it.
    tap_keys({VK_UP, VK_SPACE});
    EXPECT_EQ(action_test_system(KEY_PRESSED, SYSTEM_UP), 1);
    EXPECT_EQ(action_test_system(KEY_PRESSED, 4), 1);
    EXPECT_EQ(action_test_system(KEY_PRESSED, 23), 0);
    EXPECT_EQ(action_test_system(KEY_PRESSED, 255), 0);
    EXPECT_EQ(action_test_code(KEY_PRESSED, 23, 0), 0);

    // Pads: the table of the current kind, the directions as fall-backs for 0..3.
    input_device_kind.store(INPUT_KIND_DINPUT);
    tap_pad({1, PAD_DOWN});
    EXPECT_EQ(action_test_system(KEY_PRESSED, 4), 1);  // confirm: action 4, button 1
    // Columns 4 and 7 both hold button 1 in the DirectInput row, so one press answers for both.
    EXPECT_EQ(action_test_system(KEY_PRESSED, 7), 1);
    // The row has P for down, so this comes from the pad direction.
    EXPECT_EQ(action_test_system(KEY_PRESSED, SYSTEM_DOWN), 1);
    EXPECT_EQ(action_test_system(KEY_PRESSED, SYSTEM_UP), 0);
    EXPECT_EQ(action_test_code(KEY_PRESSED, 1, 0), 1);
    // On a pad action_test_code accepts a raw code such as PAD_DOWN, where the keyboard calls
    // above passed a system action.
    EXPECT_EQ(action_test_code(KEY_PRESSED, PAD_DOWN, 0), 1);
    EXPECT_EQ(action_test_code(KEY_PRESSED, U, 0), 0);
    EXPECT_TRUE(action_code_pressed_on(1, INPUT_KIND_XINPUT));  // any pad kind asked for
    EXPECT_FALSE(action_code_pressed_on(1, INPUT_KIND_NONE));
    EXPECT_FALSE(action_code_pressed_on(U, INPUT_KIND_DINPUT));

    // An unknown kind counts as no pad for the system tests, even though button 1 is still
    // recorded as pressed. action_pressed differs: it falls back to the DirectInput set.
    input_device_kind.store(7);
    EXPECT_EQ(pad_device_kind(), INPUT_KIND_NONE);
    EXPECT_EQ(action_test_system(KEY_PRESSED, 4), 0);
    EXPECT_EQ(action_test_code(KEY_PRESSED, 1, 0), 0);
}

TEST_F(BindingsTest, AnyPressed)
{
    tap_keys({});
    EXPECT_FALSE(action_any_pressed());
    // Return is in no set and counts as a fixed alternative for confirm; C, W and F1 count through
    // the key set.
    for (int key : {int(VK_RETURN), int('C'), int('W'), int(VK_F1)}) {
        tap_keys({key});
        EXPECT_TRUE(action_any_pressed()) << key;
    }
    tap_keys({'Q' + 1});  // R: bound to nothing
    EXPECT_FALSE(action_any_pressed());
    input_device_kind.store(INPUT_KIND_XINPUT);
    tap_pad({9});  // Y: item
    EXPECT_TRUE(action_any_pressed());
    tap_pad({PAD_LEFT});
    EXPECT_TRUE(action_any_pressed());
    // The right stick is recorded like the other directions, but no action uses it, so it does not
    // count as a press.
    tap_pad({PAD_RSTICK_LEFT});
    EXPECT_FALSE(action_any_pressed());
}

TEST_F(BindingsTest, EditSlotsOfEachDevice)
{
    // A slot is a row of the rebinding list, and the lookup gives its action. DirectInput has 18
    // slots because it also asks for the four directions, put first, and for actions 8 and 9; slot
    // 4 is therefore action 10 on XInput but action 0 on DirectInput.
    const int short_slots[] = {0, 1, 2, 3, 10, 11, 12, 13, 17, 16, 4, 5};
    const int long_slots[] = {18, 19, 20, 21, 0, 1, 2, 3, 10, 11, 12, 13, 8, 9, 17, 16, 4, 5};
    for (int s = 0; s < 12; s++) {
        EXPECT_EQ(action_edit_slot_action(INPUT_KIND_XINPUT, s), short_slots[s]);
        EXPECT_EQ(action_edit_slot_action(INPUT_KIND_KEYBOARD, s), short_slots[s]);
    }
    for (int s = 0; s < 18; s++)
        EXPECT_EQ(action_edit_slot_action(INPUT_KIND_DINPUT, s), long_slots[s]);
    EXPECT_EQ(action_edit_slot_action(INPUT_KIND_XINPUT, 12), U);
    EXPECT_EQ(action_edit_slot_action(INPUT_KIND_DINPUT, 18), U);
    EXPECT_EQ(action_edit_slot_action(INPUT_KIND_DINPUT, -1), U);

    action_edit_begin(INPUT_KIND_DINPUT);
    for (int a = 0; a < 23; a++) {
        // These are the 18 actions of long_slots. Only they are cleared to U; actions 6, 7, 14, 15
        // and 22 keep their buttons in the buffer, so a commit does not lose them.
        bool asked = a <= 5 || (a >= 8 && a <= 13) || (a >= 16 && a <= 21);
        EXPECT_EQ(action_edit_buffer[a], asked ? U : action_bindings.pad_sets[0][a]) << a;
    }
}

TEST_F(BindingsTest, CapturingKeys)
{
    action_edit_begin(INPUT_KIND_KEYBOARD);
    EXPECT_EQ(action_edit_kind, INPUT_KIND_KEYBOARD);
    struct { int key; int want; } const cases[] = {
        {VK_F1, U},                // the warp screen's key, and no glyph
        {VK_NUMPAD1, U},           // no glyph
        {VK_NUMPAD0, VK_NUMPAD0},  // glyph 161
        {VK_ESCAPE, U},            // the menu's key
        {VK_UP, U},                // a direction
        {VK_F1 + 3, U},            // a menu page
        {VK_OEM_102, VK_OEM_102},  // a code the key list names three times
        {VK_KANA, U},              // not polled
    };
    // Nothing is stored in the buffer during this loop, so each result depends on the key alone
    // and not on codes taken in earlier cases.
    for (const auto& c : cases) {
        tap_keys({c.key});
        EXPECT_EQ(action_capture_code(0), c.want) << c.key;
    }
    // The lowest free code wins; a code an earlier slot took is not free.
    tap_keys({'K', 'J'});
    EXPECT_EQ(action_capture_code(0), 'J');
    // Storing J makes it taken, so the same two keys, still pressed, now give K for slot 1.
    action_edit_buffer[action_edit_slot_action(INPUT_KIND_KEYBOARD, 0)] = 'J';
    EXPECT_EQ(action_capture_code(1), 'K');
    action_edit_buffer[action_edit_slot_action(INPUT_KIND_KEYBOARD, 1)] = 'K';
    tap_keys({'K'});
    // K is the only key down and slot 1 has it, so slot 2 gets nothing.
    EXPECT_EQ(action_capture_code(2), U);
    // Keyboard input off: nothing is captured.
    key_input_enabled.store(0);
    // L is free and has a glyph, so it would be captured if keyboard input were on.
    tap_keys({'L'});
    EXPECT_EQ(action_capture_code(2), U);
    key_input_enabled.store(1);

    action_edit_commit(INPUT_KIND_KEYBOARD);
    EXPECT_EQ(action_bindings.key_set[0], 'J');
    EXPECT_EQ(action_bindings.key_set[1], 'K');
    EXPECT_EQ(action_bindings.key_set[2], U);
    // Column 4 held Space from the default map until now: committing applies the whole key set to
    // the table, replacing the map's keys even where the set has none.
    EXPECT_EQ(action_key_table[4], 0u);  // confirm (action 4) was asked and left without a key
    // The directions are not asked for on the keyboard, so begin kept their keys and the commit
    // wrote them back.
    EXPECT_EQ(action_key_table[SYSTEM_UP], uint32_t(VK_UP));
}

TEST_F(BindingsTest, CapturingPadButtons)
{
    // A pad's buttons are captured only while it is the current device.
    action_edit_begin(INPUT_KIND_XINPUT);
    tap_pad({3});
    EXPECT_EQ(action_capture_code(0), U);
    input_device_kind.store(INPUT_KIND_XINPUT);
    // The press of button 3 from before the switch is still recorded, so changing the device kind
    // alone makes it available.
    EXPECT_EQ(action_capture_code(0), 3);
    tap_pad({12});  // XInput has buttons 0..11
    EXPECT_EQ(action_capture_code(0), U);
    tap_pad({0});  // START stays on the menu
    EXPECT_EQ(action_capture_code(0), U);

    action_edit_begin(INPUT_KIND_DINPUT);
    input_device_kind.store(INPUT_KIND_DINPUT);
    tap_pad({40, 100});
    // The DirectInput capture takes a button without a glyph of its own: its glyphs end at code
    // 31, as the Glyphs test shows. Keys without a glyph are refused.
    EXPECT_EQ(action_capture_code(0), 40);
}

TEST_F(BindingsTest, CodeIsFreeRules)
{
    // Slots fall into groups that may share a code. Slot 10 is confirm on XInput and the keyboard,
    // and can take jump's button, just as the default key set has Z for both. Within a group only
    // earlier slots block a code, so slot 1 may take what slot 2 holds.
    struct Case {
        int kind, slot, code;
        bool want;
    };
    // Each edit buffer holds code 7 at slot 2's action and code 9 at slot 9's.
    const Case cases[] = {
        {INPUT_KIND_XINPUT, 3, 7, false},   // an earlier slot has it
        {INPUT_KIND_XINPUT, 1, 7, true},    // a later slot has it
        {INPUT_KIND_XINPUT, 10, 7, true},   // slots from 8 on look at slots 8.. only
        {INPUT_KIND_XINPUT, 10, 9, false},
        {INPUT_KIND_XINPUT, 1, 0, false},   // the menu's button
        {INPUT_KIND_XINPUT, 1, 1, false},   // the warp screen's button
        {INPUT_KIND_XINPUT, 12, 20, false}, // no such slot
        {INPUT_KIND_KEYBOARD, 3, 7, false},
        {INPUT_KIND_KEYBOARD, 10, 7, true},
        {INPUT_KIND_KEYBOARD, 0, VK_LEFT, false},
        {INPUT_KIND_KEYBOARD, 0, VK_F1 + 8, false},
        {INPUT_KIND_KEYBOARD, 0, 'P', true},
        {INPUT_KIND_DINPUT, 3, 7, false},   // slot 2
        {INPUT_KIND_DINPUT, 13, 9, false},  // slot 9
        {INPUT_KIND_DINPUT, 14, 9, true},   // from slot 14: slots 0..3 and 14.. only
        {INPUT_KIND_DINPUT, 14, 7, false},
        {INPUT_KIND_DINPUT, 1, 4, true},    // the DirectInput menu button may be reassigned
    };
    for (const Case& c : cases) {
        // Starting afresh for every case clears the asked actions, so the two codes stored below
        // are the only ones taken. They have to follow this call, which would otherwise wipe them.
        action_edit_begin(c.kind);
        action_edit_buffer[action_edit_slot_action(c.kind, 2)] = 7;
        action_edit_buffer[action_edit_slot_action(c.kind, 9)] = 9;
        EXPECT_EQ(action_code_is_free(c.slot, c.code, c.kind), c.want)
            << "kind " << c.kind << " slot " << c.slot << " code " << c.code;
    }
}

TEST_F(BindingsTest, CommittingTheDInputSetCopiesTheMenuButton)
{
    action_edit_begin(INPUT_KIND_DINPUT);
    action_edit_buffer[ACTION_MENU] = 7;
    action_edit_buffer[ACTION_CONFIRM] = 2;
    action_edit_commit(INPUT_KIND_DINPUT);
    EXPECT_EQ(action_bindings.pad_sets[0][ACTION_MENU], 7);
    // Action 22 is not asked for, so the buffer still had its old button 4; the commit overwrites
    // it with the new menu button to keep the two the same.
    EXPECT_EQ(action_bindings.pad_sets[0][ACTION_MENU_COPY], 7);
    // The menu button sits in column 8 of the table, so the commit has applied the set as well as
    // stored it.
    EXPECT_EQ(action_pad_table[0][8], 7u);
    EXPECT_EQ(action_pad_table[0][4], 2u);
    EXPECT_EQ(action_pad_table[0][0], P);  // up was asked and left unbound

    // The XInput set keeps its own action 22.
    action_edit_begin(INPUT_KIND_XINPUT);
    action_edit_buffer[ACTION_JUMP] = 3;
    action_edit_commit(INPUT_KIND_XINPUT);
    EXPECT_EQ(action_bindings.pad_sets[1][ACTION_MENU_COPY], 0);
    EXPECT_EQ(action_bindings.pad_sets[1][ACTION_JUMP], 3);
}

TEST_F(BindingsTest, ResettingSets)
{
    // All six low bits are set, so each reset shows which one it clears: 0x01 for DirectInput,
    // 0x02 for XInput and 0x10 for the keyboard, giving 0x3E, 0x3C and 0x2C in turn.
    input_options = 0x3F;
    std::memset(action_bindings.pad_sets[0], 9, 23);
    std::memset(action_bindings.pad_sets[1], 9, 23);
    std::memset(action_bindings.key_set, 9, 31);
    std::memset(action_key_table, 0, sizeof action_key_table);
    // Brings the pad rows to 9 as well, so that a row still holding 9 is known not to have been
    // touched.
    action_apply_set(0, action_bindings.pad_sets[0]);
    action_apply_set(1, action_bindings.pad_sets[1]);

    action_reset_dinput_set();
    EXPECT_EQ(input_options, 0x3E);
    EXPECT_EQ(action_bindings.pad_sets[0][0], 1);
    EXPECT_EQ(action_pad_table[0][8], 4u);
    // The XInput row must survive the DirectInput reset; it changes only with its own reset below.
    EXPECT_EQ(action_pad_table[1][8], 9u);
    action_reset_xinput_set();
    EXPECT_EQ(input_options, 0x3C);
    EXPECT_EQ(action_pad_table[1][8], 0u);
    action_reset_keyboard_set();
    EXPECT_EQ(input_options, 0x2C);
    EXPECT_EQ(action_bindings.key_set[0], 'Z');
    // The keyboard reset restores the set alone, so the table keeps the zeros written above,
    // whereas both pad resets also refresh their rows.
    EXPECT_EQ(action_key_table[0], 0u);  // not applied

    // Read from the options left at 0x2C: kinds 2 and 3 give 1, and those whose bits were cleared
    // give 0. Kind 5 gives 0 although 0x20 is still set.
    const int want[] = {0, 0, 1, 1, 0, 0, 0};
    for (int kind = 0; kind < 7; kind++)
        EXPECT_EQ(action_device_option_bit(kind), want[kind]) << kind;
}

TEST_F(BindingsTest, Glyphs)
{
    // Glyphs run in blocks, and 65 is the answer for a code without one. XInput is 53 plus the
    // button, up to 11; DirectInput is 66 plus the button, up to 31, and kind 2 follows it, so 5
    // gives 71. Letters start at 129 for A, so Z is 129 + 25 = 154. The cases take the ends of the
    // blocks and the codes just outside them.
    struct { int kind, code, glyph; } const cases[] = {
        {INPUT_KIND_XINPUT, 0, 53},    {INPUT_KIND_XINPUT, 11, 64},   {INPUT_KIND_XINPUT, 12, 65},
        {INPUT_KIND_DINPUT, 0, 66},    {INPUT_KIND_DINPUT, 31, 97},   {INPUT_KIND_DINPUT, 32, 65},
        {2, 5, 71},                    {INPUT_KIND_NONE, 0, 65},      {INPUT_KIND_KEYBOARD, 'A', 129},
        {INPUT_KIND_KEYBOARD, 'Z', 154}, {INPUT_KIND_KEYBOARD, '0', 119}, {INPUT_KIND_KEYBOARD, '9', 128},
        {INPUT_KIND_KEYBOARD, VK_NUMPAD0, 161}, {INPUT_KIND_KEYBOARD, VK_NUMPAD9, 65},
        {INPUT_KIND_KEYBOARD, VK_F1, 65}, {INPUT_KIND_KEYBOARD, VK_BACK, 100}, {INPUT_KIND_KEYBOARD, VK_TAB, 101},
        {INPUT_KIND_KEYBOARD, VK_RETURN, 102}, {INPUT_KIND_KEYBOARD, VK_PAUSE, 103}, {INPUT_KIND_KEYBOARD, 0x15, 105},
        {INPUT_KIND_KEYBOARD, 0x19, 106}, {INPUT_KIND_KEYBOARD, 0x1C, 108}, {INPUT_KIND_KEYBOARD, 0x1D, 109},
        {INPUT_KIND_KEYBOARD, 0x1F, 110}, {INPUT_KIND_KEYBOARD, VK_SPACE, 111}, {INPUT_KIND_KEYBOARD, VK_PRIOR, 112},
        {INPUT_KIND_KEYBOARD, VK_NEXT, 113}, {INPUT_KIND_KEYBOARD, VK_END, 114}, {INPUT_KIND_KEYBOARD, VK_HOME, 115},
        {INPUT_KIND_KEYBOARD, 0x2A, 116}, {INPUT_KIND_KEYBOARD, VK_INSERT, 117}, {INPUT_KIND_KEYBOARD, VK_DELETE, 118},
        {INPUT_KIND_KEYBOARD, 0x6A, 171}, {INPUT_KIND_KEYBOARD, 0x6F, 176}, {INPUT_KIND_KEYBOARD, 0xA0, 155},
        {INPUT_KIND_KEYBOARD, 0xA5, 160}, {INPUT_KIND_KEYBOARD, 0xBA, 177}, {INPUT_KIND_KEYBOARD, 0xC0, 183},
        {INPUT_KIND_KEYBOARD, 0xC1, 65},  {INPUT_KIND_KEYBOARD, 0xDB, 184}, {INPUT_KIND_KEYBOARD, 0xDE, 187},
        {INPUT_KIND_KEYBOARD, 0xE2, 188}, {INPUT_KIND_KEYBOARD, 0x2C, 65},  {INPUT_KIND_KEYBOARD, 255, 65},
    };
    for (const auto& c : cases)
        EXPECT_EQ(action_code_glyph(c.kind, c.code), c.glyph) << "kind " << c.kind << " code " << c.code;

    EXPECT_EQ(action_entry_glyph(INPUT_KIND_KEYBOARD, ACTION_JUMP, false), 154);
    // Jump is button 6 in the XInput set, and 53 + 6 = 59.
    EXPECT_EQ(action_entry_glyph(INPUT_KIND_XINPUT, ACTION_JUMP, false), 59);
    action_edit_begin(INPUT_KIND_XINPUT);
    // With true the edit buffer is read instead of the set. Jump was just cleared there and shows
    // 65, while menu, not asked for on XInput, still has button 0 and shows 53.
    EXPECT_EQ(action_entry_glyph(INPUT_KIND_XINPUT, ACTION_JUMP, true), 65);
    EXPECT_EQ(action_entry_glyph(INPUT_KIND_XINPUT, ACTION_MENU, true), 53);
    // The pad sets end at action 22, so 23 gives the fallback glyph.
    EXPECT_EQ(action_entry_glyph(INPUT_KIND_XINPUT, 23, false), 65);
}

// The scripted input of the test support drives the actions frame by frame.
struct ScriptedInputTest : RuntimeTest {};

TEST_F(ScriptedInputTest, HeldActionsReachTheActionTests)
{
    input_script_start();
    std::vector<int> jump_pressed;
    std::vector<int> attack_held;
    for (int f = 0; f < 6; f++) {
        // Each call plays one frame. Jump is held for frames 0 to 2 but counts as pressed only in
        // frame 0; the attack is held from frame 3 on.
        input_script_hold(f < 3 ? std::initializer_list<int>{ACTION_JUMP}
                                : std::initializer_list<int>{ACTION_MAIN_WEAPON, ACTION_MENU_DOWN});
        jump_pressed.push_back(action_pressed(0, ACTION_JUMP));
        attack_held.push_back(action_test(KEY_HELD, ACTION_MAIN_WEAPON));
    }
    EXPECT_EQ(jump_pressed, (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(attack_held, (std::vector<int>{0, 0, 0, 1, 1, 1}));
    // Menu down is still held from the last frame of the loop, and it reaches the system action
    // for down too.
    EXPECT_EQ(action_test_system(KEY_HELD, SYSTEM_DOWN), 1);

    // Two empty frames release everything, then confirm goes down in the final frame, so its press
    // is still fresh when asked for.
    input_script_play({{2, {}}, {1, {ACTION_CONFIRM}}});
    EXPECT_EQ(action_pressed(0, ACTION_CONFIRM), 1);
}

}  // namespace
