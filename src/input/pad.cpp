/*
 * Turns one pad reading per frame into the same pulse, history and counter bytes the keyboard
 * keeps, so that pad_test can use the keyboard's own test. pad_poll drives it: pads_update reports
 * changes, pad_read picks the source, pad_map_xinput or pad_map_dinput turns the reading into
 * pressed flags, and pad_update_slot advances the entries in pad_state and records the device in
 * use. A frame without a reading clears pad_state instead. pad_init has to run before the polling,
 * as it starts the pad layer and chooses the DirectInput pad.
 */
#include "input/pad.h"

#include "input/keyboard.h"
#include "input/rumble.h"
#include "platform/pads.h"

PadState pad_state = {};
PadState pad_state_saved = {};
uint8_t pads_present = 0;
bool dinput_axes_present = false;
bool dinput_pov_present = false;
bool dinput_force_feedback = false;
int32_t dinput_object_buttons = 0;
int32_t dinput_button_count = 0;
PadVibration xinput_vibration = {};
// Starts as the keyboard, which keeps rumble_is_enabled false until a pad input is pressed.
std::atomic<int32_t> input_device_kind{INPUT_KIND_KEYBOARD};
std::atomic<uint8_t> pad_input_enabled{0};

namespace {

// The pad code of each direction slot.
constexpr uint32_t pad_direction_codes[PAD_DIRECTION_COUNT] = {
    PAD_UP, PAD_RIGHT, PAD_DOWN, PAD_LEFT, PAD_RSTICK_UP, PAD_RSTICK_RIGHT, PAD_RSTICK_DOWN, PAD_RSTICK_LEFT,
};
// Indexes the held arrays, the direction arrays of PadState and pad_direction_codes alike, so the
// three must keep one order. PAD_RIGHT, for example, is entry 1 of the codes, and pad_test then
// reads slot 1, which the mappers fill through SLOT_RIGHT.
enum : int { SLOT_UP, SLOT_RIGHT, SLOT_DOWN, SLOT_LEFT, SLOT_RS_UP, SLOT_RS_RIGHT, SLOT_RS_DOWN, SLOT_RS_LEFT };

// XInput buttons 0..9 in the game's numbering; 10 and 11 are the triggers.
constexpr uint16_t pad_xinput_button_bits[10] = {
    XINPUT_GAMEPAD_START,         XINPUT_GAMEPAD_BACK,           XINPUT_GAMEPAD_LEFT_THUMB,
    XINPUT_GAMEPAD_RIGHT_THUMB,   XINPUT_GAMEPAD_LEFT_SHOULDER,  XINPUT_GAMEPAD_RIGHT_SHOULDER,
    XINPUT_GAMEPAD_A,             XINPUT_GAMEPAD_B,              XINPUT_GAMEPAD_X,
    XINPUT_GAMEPAD_Y,
};

constexpr int32_t PAD_DINPUT_AXIS_RANGE = 1000;
// 30 percent of the axis range set above. The comparisons are strict, so 300 still counts as
// centred and 301 as a direction.
constexpr int32_t PAD_DINPUT_THRESHOLD = 300;
// On the XInput scale of -32768 to 32767, so a stick has to travel a little over a third of the
// way.
constexpr int32_t PAD_XINPUT_THRESHOLD = 12000;
// Triggers report 0 to 255; 80 is still released, 81 is pressed.
constexpr uint8_t PAD_TRIGGER_THRESHOLD = 80;
constexpr int PAD_XINPUT_IDS_MAX = 32;

// A pressed slot makes its pad the device; switching between the two pad kinds
// stops the rumble, which belongs to the other pad.
void pad_update_slot(uint8_t& history, uint8_t& pulse, uint8_t& counter, bool pressed, int32_t kind)
{
    if (pressed) {
        // Only the two pad kinds are compared. Going from the keyboard (4) to a pad matches
        // neither, so no rumble is stopped then.
        int32_t other = kind == INPUT_KIND_DINPUT ? INPUT_KIND_XINPUT : INPUT_KIND_DINPUT;
        // The old kind has to be read before the new one is stored; after the store it could not
        // equal the other pad's kind, and the old pad would keep shaking.
        if (input_device_kind.load() == other)
            rumble_stop();
        input_device_kind.store(kind);
    }
    // Runs for released slots too, since the history must move on by one frame in each poll for
    // the pressed and released tests to work. A release leaves the device kind alone.
    key_update_state(pulse, history, counter, pressed);
}

void pad_update_directions(const bool (&held)[PAD_DIRECTION_COUNT], int32_t kind)
{
    for (int i = 0; i < PAD_DIRECTION_COUNT; i++)
        pad_update_slot(pad_state.direction_history[i], pad_state.direction_pulse[i], pad_state.direction_counter[i],
                        held[i], kind);
}

void pad_map_dinput(const PadDInputState& st)
{
    bool held[PAD_DIRECTION_COUNT] = {};
    // The hat angle is in hundredths of a degree, clockwise from up: 4500 is 45 degrees, so up and
    // right together. The left stick counts only while the hat is centred; with the hat at 9000
    // and the stick pushed left, the result is right alone. An angle that is not listed gives no
    // direction.
    switch (st.rgdwPOV[0]) {
    case 0: held[SLOT_UP] = true; break;
    case 4500: held[SLOT_UP] = held[SLOT_RIGHT] = true; break;
    case 9000: held[SLOT_RIGHT] = true; break;
    case 13500: held[SLOT_RIGHT] = held[SLOT_DOWN] = true; break;
    case 18000: held[SLOT_DOWN] = true; break;
    case 22500: held[SLOT_DOWN] = held[SLOT_LEFT] = true; break;
    case 27000: held[SLOT_LEFT] = true; break;
    case 31500: held[SLOT_LEFT] = held[SLOT_UP] = true; break;
    case PADS_POV_CENTRED:
        held[SLOT_LEFT] = st.lX < -PAD_DINPUT_THRESHOLD;
        held[SLOT_RIGHT] = st.lX > PAD_DINPUT_THRESHOLD;
        // DirectInput's Y axis grows downwards, so up is the negative side. XInput has it the
        // other way round, as pad_map_xinput shows.
        held[SLOT_UP] = st.lY < -PAD_DINPUT_THRESHOLD;
        held[SLOT_DOWN] = st.lY > PAD_DINPUT_THRESHOLD;
        break;
    default:
        break;
    }
    // The right stick is read whatever the hat does, since the hat stands in for the left stick
    // only.
    held[SLOT_RS_LEFT] = st.lRx < -PAD_DINPUT_THRESHOLD;
    held[SLOT_RS_RIGHT] = st.lRx > PAD_DINPUT_THRESHOLD;
    held[SLOT_RS_UP] = st.lRy < -PAD_DINPUT_THRESHOLD;
    held[SLOT_RS_DOWN] = st.lRy > PAD_DINPUT_THRESHOLD;
    pad_update_directions(held, INPUT_KIND_DINPUT);
    // DirectInput sets the high bit of a button's byte while it is down. All 128 entries are
    // updated, so buttons left over from an XInput pad go through a normal release.
    for (int i = 0; i < PAD_BUTTON_COUNT; i++)
        pad_update_slot(pad_state.button_history[i], pad_state.button_pulse[i], pad_state.button_counter[i],
                        (st.rgbButtons[i] & 0x80) != 0, INPUT_KIND_DINPUT);
}

// The d-pad wins over the stick, and of two opposite directions the first.
void pad_xinput_pair(bool pad_first, bool pad_second, bool stick_first, bool stick_second, bool& first, bool& second)
{
    // Sets at most one of the two outputs and leaves the other as it was, so callers pass them in
    // as false. The vertical and horizontal pairs are settled apart: d-pad up with the stick
    // pushed right gives up and right, unlike the DirectInput hat, which shuts the stick out
    // altogether.
    if (pad_first)
        first = true;
    else if (pad_second)
        second = true;
    else if (stick_first)
        first = true;
    else if (stick_second)
        second = true;
}

void pad_map_xinput(const PadXInputState& st)
{
    bool held[PAD_DIRECTION_COUNT] = {};
    uint16_t b = st.wButtons;
    pad_xinput_pair(b & XINPUT_GAMEPAD_DPAD_UP, b & XINPUT_GAMEPAD_DPAD_DOWN, st.sThumbLY > PAD_XINPUT_THRESHOLD,
                    st.sThumbLY < -PAD_XINPUT_THRESHOLD, held[SLOT_UP], held[SLOT_DOWN]);
    pad_xinput_pair(b & XINPUT_GAMEPAD_DPAD_LEFT, b & XINPUT_GAMEPAD_DPAD_RIGHT, st.sThumbLX < -PAD_XINPUT_THRESHOLD,
                    st.sThumbLX > PAD_XINPUT_THRESHOLD, held[SLOT_LEFT], held[SLOT_RIGHT]);
    // One axis cannot be past both thresholds, and no d-pad competes for these slots, so the right
    // stick needs no pair logic.
    held[SLOT_RS_LEFT] = st.sThumbRX < -PAD_XINPUT_THRESHOLD;
    held[SLOT_RS_RIGHT] = st.sThumbRX > PAD_XINPUT_THRESHOLD;
    held[SLOT_RS_UP] = st.sThumbRY > PAD_XINPUT_THRESHOLD;
    held[SLOT_RS_DOWN] = st.sThumbRY < -PAD_XINPUT_THRESHOLD;
    pad_update_directions(held, INPUT_KIND_XINPUT);

    // An XInput pad has no buttons from 12 on. They are zeroed so that one held on the DirectInput
    // pad before the switch does not stay held.
    for (int i = PAD_XINPUT_BUTTON_COUNT; i < PAD_BUTTON_COUNT; i++) {
        pad_state.button_history[i] = 0;
        pad_state.button_pulse[i] = 0;
        pad_state.button_counter[i] = 0;
    }
    // The position in the bit table is the game's button number: XINPUT_GAMEPAD_A is entry 6 and
    // so becomes button 6.
    for (int i = 0; i < 10; i++)
        pad_update_button(i, (b & pad_xinput_button_bits[i]) != 0);
    pad_update_button(10, st.bLeftTrigger > PAD_TRIGGER_THRESHOLD);
    pad_update_button(11, st.bRightTrigger > PAD_TRIGGER_THRESHOLD);
}

int32_t pad_assignable_buttons()
{
    // With a usable axis or a hat, all reported buttons may be assigned. Without either, four are
    // held back: 12 buttons give 8, and 4 or fewer give 0. pad_choose_dinput has to run first, as
    // it fills in all three values.
    if (dinput_axes_present || dinput_pov_present)
        return dinput_object_buttons;
    return dinput_object_buttons > 4 ? dinput_object_buttons - 4 : 0;
}

// Opens the first attached pad that is not an XInput pad (told apart by the
// vendor and product ids of the XInput pads) and sets it up.
void pad_choose_dinput()
{
    // Cleared before the search, so that finding no pad leaves the values of no pad and not those
    // of the one that went.
    dinput_axes_present = false;
    dinput_pov_present = false;
    dinput_force_feedback = false;
    dinput_object_buttons = 0;
    pads_present &= uint8_t(~PADS_DINPUT);

    // The ids are gathered in a pass of their own because a controller may be listed a second time
    // as an ordinary device, perhaps ahead of its XInput entry. Choosing in the same pass could
    // take that entry and read one controller by two routes.
    int count = pads_device_count();
    uint32_t xinput_ids[PAD_XINPUT_IDS_MAX];
    int id_count = 0;
    for (int i = 0; i < count; i++) {
        PadDeviceInfo info;
        if (pads_device_info(i, &info) && info.is_xinput && id_count < PAD_XINPUT_IDS_MAX)
            xinput_ids[id_count++] = info.vid_pid;
    }
    PadDeviceInfo chosen{};
    bool found = false;
    for (int i = 0; i < count && !found; i++) {
        PadDeviceInfo info;
        if (!pads_device_info(i, &info) || info.is_xinput)
            continue;
        bool xinput_id = false;
        for (int k = 0; k < id_count; k++)
            xinput_id = xinput_id || xinput_ids[k] == info.vid_pid;
        // The open is tried only when the ids do not match, and a device that fails to open is
        // passed over for the next one in the list.
        if (xinput_id || !pads_dinput_open(i))
            continue;
        chosen = info;
        found = true;
    }
    if (!found)
        return;

    // The range gives PAD_DINPUT_THRESHOLD its meaning. If it cannot be set, the axes count as
    // absent, which also lowers pad_assignable_buttons when there is no hat.
    if (chosen.axes > 0)
        dinput_axes_present = pads_dinput_set_axis_range(-PAD_DINPUT_AXIS_RANGE, PAD_DINPUT_AXIS_RANGE);
    dinput_pov_present = chosen.hats > 0;
    // Capped at the size of the button arrays in PadState: a pad that reports 200 buttons counts
    // as 128.
    dinput_object_buttons = chosen.buttons < PAD_BUTTON_COUNT ? chosen.buttons : PAD_BUTTON_COUNT;
    if (chosen.axes > 0 || chosen.hats > 0 || chosen.buttons > 0)
        pads_present |= PADS_DINPUT;
    dinput_force_feedback = chosen.force_feedback;
}

// Pads were plugged in or out. XInput controllers keep their slots in the pad
// layer; a DirectInput pad that went is replaced by the first one left.
void pad_devices_changed()
{
    // An open pad is kept, so plugging in a second one does not take over from the one in use.
    if (pads_dinput_is_open())
        return;
    pad_choose_dinput();
    dinput_button_count = pad_assignable_buttons();
}

}  // namespace

void pad_reset()
{
    pads_shutdown();
    pad_state = {};
    pad_state_saved = {};
    pads_present = 0;
    dinput_axes_present = false;
    dinput_pov_present = false;
    dinput_force_feedback = false;
    dinput_object_buttons = 0;
    dinput_button_count = 0;
    xinput_vibration = {};
    input_device_kind.store(INPUT_KIND_KEYBOARD);
    pad_input_enabled.store(0);
}

bool pad_init()
{
    // Cleared ahead of pads_init, so that a failed start does not leave an axis, a hat or a motor
    // speed from an earlier run.
    dinput_axes_present = false;
    dinput_pov_present = false;
    xinput_vibration = {};
    if (!pads_init())
        return false;
    pad_choose_dinput();
    // Without a pad of its own, polling waits for the window's activation.
    if (pads_dinput_is_open())
        pad_input_enabled.store(1);
    return true;
}

void pad_state_init()
{
    pad_init();
    input_device_kind.store(INPUT_KIND_KEYBOARD);
    // Has to follow pad_init, which finds the buttons, axes and hat that this count is worked out
    // from.
    dinput_button_count = pad_assignable_buttons();
    pad_clear();
}

int pad_read(PadXInputState* xinput, PadDInputState* dinput)
{
    if (!pad_input_enabled.load())
        return 0;
    // Controller 0 comes first: while it answers, the DirectInput pad is not read at all.
    if (pads_xinput_get_state(0, xinput)) {
        pads_present |= PADS_XINPUT;
        // rumble_start and rumble_stop only write xinput_vibration; the motors get it here. A
        // rumble stopped while this frame is being mapped therefore ends with the next successful
        // read.
        pads_xinput_set_state(0, xinput_vibration.left, xinput_vibration.right);
        return 2;
    }
    // Unplugged: rumble goes to the DirectInput pad again.
    pads_present &= uint8_t(~PADS_XINPUT);
    if (!pads_dinput_is_open())
        return 0;
    if (pads_dinput_poll(dinput))
        return 1;
    // Not acquired (first use, or back from an inactive window): one attempt,
    // then this frame gives up; the next frame reads the pad.
    pads_dinput_acquire();
    return 0;
}

void pad_poll()
{
    // Comes before the read, so that a replaced DirectInput pad is already open when pad_read asks
    // for it.
    if (pads_update())
        pad_devices_changed();
    // Left unset on purpose of speed or need: pad_read's answer tells which of the two was filled,
    // and only that one may be mapped.
    PadXInputState xinput;
    PadDInputState dinput;
    switch (pad_read(&xinput, &dinput)) {
    case 1:
        pad_map_dinput(dinput);
        break;
    case 2:
        pad_map_xinput(xinput);
        break;
    default:
        // Keeps buttons from staying held when the pad goes or polling is switched off. The
        // history goes as well, so no release is seen, and a button still down when reading
        // resumes counts as a new press.
        pad_clear();
        break;
    }
}

void pad_update_button(int index, bool pressed)
{
    // Guards the array index. The XInput kind is fixed below, so pad_map_dinput calls
    // pad_update_slot directly instead of coming through here.
    if (index < 0 || index >= PAD_BUTTON_COUNT)
        return;
    pad_update_slot(pad_state.button_history[index], pad_state.button_pulse[index], pad_state.button_counter[index],
                    pressed, INPUT_KIND_XINPUT);
}

int pad_test(uint32_t code, int mode)
{
    // The code is unsigned, so this one comparison bounds the index. Direction codes must match
    // exactly: PAD_UP and PAD_RIGHT joined into 0x90000 match no slot and give 0, as do
    // PAD_CODE_UNBOUND and numbers from 128 to 0xFFFF.
    if (code < PAD_BUTTON_COUNT)
        return key_test_state(pad_state.button_pulse[code], pad_state.button_history[code], mode);
    for (int i = 0; i < PAD_DIRECTION_COUNT; i++)
        if (code == pad_direction_codes[i])
            return key_test_state(pad_state.direction_pulse[i], pad_state.direction_history[i], mode);
    return 0;
}

void pad_clear()
{
    pad_state = {};
}

void pad_state_save()
{
    // There is one save area, so a second save replaces the first. The device kind and the motor
    // speeds are not part of it.
    pad_state_saved = pad_state;
}

void pad_state_restore()
{
    // Brings histories and repeat counters back together, so the next poll compares with the saved
    // frame and not with the frames polled in between.
    pad_state = pad_state_saved;
}

int32_t pad_device_kind()
{
    // Read once into a local, so that the value checked is the value returned even if the window
    // thread stores another in between. The values 2 and 3 have no name but pass through
    // unchanged.
    int32_t kind = input_device_kind.load();
    return kind >= 0 && kind <= INPUT_KIND_KEYBOARD ? kind : INPUT_KIND_NONE;
}

bool pad_has_dinput_axes()
{
    return (pads_present & PADS_DINPUT) && (dinput_axes_present || dinput_pov_present);
}
