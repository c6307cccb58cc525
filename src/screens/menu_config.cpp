// The configuration page's input: the main list, its four sub-pages (keys,
// display, status position, sound), the two inline selectors and the return to
// the title.
#include "screens/menu_config.h"

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/window_words.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "input/rumble.h"
#include "platform/keys.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/texture.h"
#include "save/options.h"
#include "screens/hud_panel.h"
#include "screens/menu_draw.h"
#include "world/objects.h"
#include "world/resources.h"

// Runs one frame of configuration input at a time: menu_config_input reads the sub-page number
// from the owner's work slots and hands the frame to one page handler. The main list and the
// sub-pages hand over by rewriting that slot, so the page just opened first runs on the next call.
// What outlives a frame sits in the owner's slots and in these globals. config_values, its limits
// and config_editing are shared by the selectors of several pages, so a page fills the entries it
// uses before it shows or edits them. Confirm normally compares the pending value with the setting
// in force and applies only a difference; volumes, stereo depth and the status offset change at
// once instead.
int16_t config_values[CONFIG_VALUE_COUNT] = {};
int16_t config_value_min = 0;
int16_t config_value_max = 0;
uint8_t config_editing = 0;
int32_t config_key_device = 0;
uint8_t menu_options_changed = 0;
int32_t restart_prompt_state = 0;
int32_t restart_choice = 0;
uint8_t config_from_title = 0;
uint8_t filter_available = 0;
int32_t hud_offset_saved = 0;
void (*menu_config_close_menu)(Task* owner) = nullptr;
void (*menu_config_request_restart)() = nullptr;

namespace {

constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_MOVE = 18;
constexpr int SOUND_REFUSED = 91;
constexpr int SOUND_CONFIRM = 120;
constexpr int SOUND_BACK = 121;

// Set when the return to the title is accepted. From then on main_list ignores cancel and
// restart_question ignores its input.
constexpr uint32_t FW0_INPUT_OFF = 0x4000;
constexpr uint32_t FW1_CODES_OFF_BIT = 0x1000000;
constexpr uint8_t PAD_DINPUT_BIT = 0x1, PAD_XINPUT_BIT = 0x2;

// 255 / 4.25 = 60, so the fade reaches its end on the 60th frame.
constexpr float RESTART_FADE_STEP = 4.25f;
constexpr float RESTART_FADE_END = 255.0f;
constexpr int32_t RESTART_MUSIC_FADE = 50;
// CONFIG_OPEN_FULL is 200, so a page's opening count goes from 0 to full in 20 frames.
constexpr int32_t OPEN_STEP = 10;

// The labels the cursor rectangle measures (text 8 lines 12..17, and the last
// row's by the caller).
constexpr int32_t TEXT_LABELS = 8;
constexpr int32_t LINE_FIRST_LABEL = 12;
constexpr int32_t LINE_RETURN_TO_TITLE = 18;
constexpr int32_t LINE_LEAVE_AT_TITLE = 99;
// Indexed by CONFIG_ROW_*; a new row needs its own entry here as well as a label line.
constexpr float ROW_Y[CONFIG_ROW_COUNT] = {84, 142, 170, 198, 226, 287, 345};
constexpr float ROW_X = 30.0f, LABEL_SIZE = 21.0f;

// Direct-input capture: the slots of cycle actions a pad without enough buttons skips.
constexpr int32_t DINPUT_SLOT_DIRECTIONS_END = 4;
constexpr int32_t DINPUT_SLOT_CYCLE_FIRST = 8;
// Exclusive end, and also the slot where the capture resumes once the cycle slots are skipped.
constexpr int32_t DINPUT_SLOT_CYCLE_END = 12;
// The last slot asked for, inclusive, while SHORT_SLOT_END is one past the last: keyboard and
// XInput captures use slots 0..11.
constexpr int32_t DINPUT_SLOT_LAST = 17;
constexpr int32_t SHORT_SLOT_END = 12;
constexpr int32_t KEYBOARD_SLOT_CONFIRM = 10, KEYBOARD_SLOT_CANCEL = 11;
// With fewer than 8 buttons all four cycle slots are skipped; with 8 or 9 only slots 9 and 11 are;
// from 10 on all four are asked.
constexpr int32_t CYCLE_BUTTONS_FEW = 8, CYCLE_BUTTONS_ALL = 10;

constexpr int16_t FIT_MODE_MAX = 2;
constexpr int16_t FILTER_MAX = 2;
constexpr int16_t STEREO_MAX = 2;

void sound(int id)
{
    se_play(id, SOUND_PRIORITY);
}

bool confirm()
{
    return action_pressed(0, ACTION_CONFIRM) != 0;
}

bool cancel()
{
    return action_pressed(0, ACTION_CANCEL) != 0;
}

bool repeat(int system_action)
{
    return action_test_system(KEY_REPEAT, system_action) != 0;
}

bool pressed(int system_action)
{
    return action_test_system(KEY_PRESSED, system_action) != 0;
}

// While key input is disabled this reports no press, whatever the key's state.
bool key_pressed(int key)
{
    return key_input_enabled.load() && key_test(0, key, KEY_PRESSED) != 0;
}

bool in_window()
{
    return fullscreen.load() == 0;
}

// The light and frame of the in-game menu while a sub-page opens or closes.
void menu_lights_on()
{
    menu_light_on = 1;
    menu_frame_on = 1;
}

// Saves the owner's scale for back_to_main to restore, so the two belong together: a page entered
// here must leave through back_to_main. The opening count restarts at 0 so that the window grows
// again on each visit. The pending values are left to the caller.
void open_subpage(Task* t, int32_t sub)
{
    t->floats[CONFIG_FLOAT_SAVED_SCALE] = t->floats[CONFIG_FLOAT_SCALE];
    t->work[CONFIG_WORK_CURSOR] = 0;
    t->work[CONFIG_WORK_KEYS_OPEN] = 0;
    t->work[CONFIG_WORK_SUB_OPEN] = 0;
    t->work[CONFIG_WORK_SUBPAGE] = sub;
    menu_lights_on();
    config_editing = 0;
}

// Counterpart of open_subpage. The keys page does not come through here, because it is entered
// without saving the scale and a restore would bring back an old one.
void back_to_main(Task* t)
{
    t->floats[CONFIG_FLOAT_SCALE] = t->floats[CONFIG_FLOAT_SAVED_SCALE];
    t->work[CONFIG_WORK_SUBPAGE] = CONFIG_SUB_MAIN;
    menu_lights_on();
    config_editing = 0;
    sound(SOUND_BACK);
}

void clear_values()
{
    for (int16_t& v : config_values)
        v = 0;
    config_value_min = 0;
    config_value_max = 0;
}

// Stops at CONFIG_OPEN_FULL. The steps land on 200 exactly only because the count starts at 0 and
// the step divides 200.
void grow(Task* t, int slot)
{
    if (t->work[slot] < CONFIG_OPEN_FULL)
        t->work[slot] += OPEN_STEP;
}

// Opens a selector on entry 0 with the inclusive range 0..max. Entry 0 is shared by the mask,
// language and music pack selectors, so it is loaded here each time instead of being trusted from
// before.
void open_selector(int16_t value, int16_t max)
{
    config_values[0] = value;
    config_value_min = 0;
    config_value_max = max;
    config_editing = 1;
    sound(SOUND_CONFIRM);
}

// ---- the main list ----

bool dinput_attached()
{
    return (pads_present & PAD_DINPUT_BIT) != 0;
}

bool xinput_attached()
{
    return (pads_present & PAD_XINPUT_BIT) != 0;
}

// Devices run keyboard, direct-input pad, XInput pad from left to right; absent pads are skipped.
void device_left()
{
    // There is no wrap at either end: left on the keyboard and right on the XInput pad do nothing
    // and make no sound. From the XInput pad with no direct-input pad attached, left lands on the
    // keyboard.
    if (config_key_device == INPUT_KIND_XINPUT) {
        config_key_device = dinput_attached() ? INPUT_KIND_DINPUT : INPUT_KIND_KEYBOARD;
        sound(SOUND_MOVE);
    } else if (config_key_device == INPUT_KIND_DINPUT) {
        config_key_device = INPUT_KIND_KEYBOARD;
        sound(SOUND_MOVE);
    }
}

void device_right()
{
    if (config_key_device == INPUT_KIND_KEYBOARD) {
        if (dinput_attached())
            config_key_device = INPUT_KIND_DINPUT;
        else if (xinput_attached())
            config_key_device = INPUT_KIND_XINPUT;
        else
            return;
        // Reached only when a pad was found; with neither kind attached the return above leaves
        // the keyboard selected in silence.
        sound(SOUND_MOVE);
    } else if (config_key_device == INPUT_KIND_DINPUT && xinput_attached()) {
        config_key_device = INPUT_KIND_XINPUT;
        sound(SOUND_MOVE);
    }
}

bool inline_row(int32_t row)
{
    return row == CONFIG_ROW_MASK || row == CONFIG_ROW_LANGUAGE;
}

void main_moves(Task* t)
{
    // A reference into the owner's slot, so the moves below are stored at once. Up and down wrap:
    // from row 6 down goes to 0, from 0 up goes to 6. An open selector blocks them, which keeps
    // the row that confirm acts on the same as the row that opened it.
    int32_t& row = t->work[CONFIG_WORK_ROW];
    if (!config_editing && repeat(SYSTEM_DOWN)) {
        row = row >= CONFIG_ROW_COUNT - 1 ? 0 : row + 1;
        sound(SOUND_MOVE);
    } else if (!config_editing && repeat(SYSTEM_UP)) {
        row = row <= 0 ? CONFIG_ROW_COUNT - 1 : row - 1;
        sound(SOUND_MOVE);
    } else if (repeat(SYSTEM_LEFT)) {
        // Marked before the row is looked at, so a press that moves nothing counts too.
        menu_options_changed = 1;
        if (row == CONFIG_ROW_DEVICE) {
            device_left();
        } else if (inline_row(row) && config_editing && config_values[0] > config_value_min) {
            config_values[0]--;
            sound(SOUND_MOVE);
        }
    } else if (repeat(SYSTEM_RIGHT)) {
        menu_options_changed = 1;
        if (row == CONFIG_ROW_DEVICE) {
            device_right();
        } else if (inline_row(row) && config_editing && config_values[0] < config_value_max) {
            config_values[0]++;
            sound(SOUND_MOVE);
        }
    }
}

// The first confirm opens the selector, the second applies it. Entry 0 holds the pending mask and
// entry 1 the mask in force at opening, which tells the second call whether the side panels come
// or go.
void confirm_mask()
{
    if (config_editing) {
        const int16_t value = config_values[0], before = config_values[1];
        if (value != before) {
            gx_set_screen_mask(uint8_t(value));
            // The side panels appear or disappear: the window changes its size.
            if (in_window() && (value == 0 || before == 0))
                app_queue_window_request(WINDOW_REQUEST_RESET);
        }
        config_editing = 0;
        sound(SOUND_CONFIRM);
        return;
    }
    // The upper limit is the count itself, not the count less one, because value 0 stands for no
    // mask and comes on top of the counted masks.
    config_values[1] = gx_mask_index;
    open_selector(gx_mask_index, gx_mask_count);
}

// While the extra pack is active the row is refused before the selector can open. Otherwise it
// works in two steps like confirm_mask, but with the range 0..lang_count - 1.
void confirm_language()
{
    if (extra_pack_active) {
        sound(SOUND_REFUSED);
        return;
    }
    if (config_editing) {
        if (config_values[0] != language_index)
            game_set_language(uint8_t(config_values[0]));
        config_editing = 0;
        sound(SOUND_CONFIRM);
        return;
    }
    open_selector(language_index, int16_t(lang_count - 1));
}

// Folds the on/off flag and the method into one selector value: 0 is off, anything else is the
// method. display_apply splits it again.
int16_t stereo_setting()
{
    return stereo_requested ? stereo_method : 0;
}

// The display settings in force, as the display sub-page's values 1..6.
int16_t display_setting(int32_t row);

// Leaves out row 0, the graphics set; main_confirm loads that entry when the page opens. It
// overwrites pending values, so it must not run while a display selector is open.
void display_refresh()
{
    for (int32_t row = CONFIG_DISPLAY_SCREEN; row <= CONFIG_DISPLAY_DEPTH; row++)
        config_values[row] = display_setting(row);
}

// Returns false when the page is left from the title.
bool main_confirm(Task* t)
{
    // Sub-pages do not set this flag themselves. They need not: each is entered by a confirm here,
    // so it is already 1 when a setting changes inside one.
    menu_options_changed = 1;
    switch (t->work[CONFIG_WORK_ROW]) {
    case CONFIG_ROW_DEVICE:
        // Set by hand instead of through open_subpage, so the scale and the menu lights stay
        // untouched; keys_page accordingly leaves by writing the sub-page slot directly.
        t->work[CONFIG_WORK_KEYS_OPEN] = 0;
        t->work[CONFIG_WORK_CURSOR] = 0;
        t->work[CONFIG_WORK_SUBPAGE] = CONFIG_SUB_KEYS;
        clear_values();
        config_editing = 0;
        sound(SOUND_CONFIRM);
        break;
    case CONFIG_ROW_DISPLAY:
        open_subpage(t, CONFIG_SUB_DISPLAY);
        // display_refresh covers only rows 1..6, so the graphics entry has to be loaded separately
        // or it would keep the last selector's value.
        config_values[CONFIG_DISPLAY_GRAPHICS] = int16_t(data_graphics_set_index);
        display_refresh();
        sound(SOUND_CONFIRM);
        break;
    case CONFIG_ROW_STATUS:
        open_subpage(t, CONFIG_SUB_STATUS);
        // The overlay shows while it moves.
        if (!config_from_title)
            hud_panel_task_start(t->list);
        clear_values();
        sound(SOUND_CONFIRM);
        break;
    case CONFIG_ROW_MASK: confirm_mask(); break;
    case CONFIG_ROW_SOUND:
        open_subpage(t, CONFIG_SUB_SOUND);
        config_values[0] = int16_t(bgm_pack_index);
        sound(SOUND_CONFIRM);
        break;
    case CONFIG_ROW_LANGUAGE: confirm_language(); break;
    default:
        if (config_from_title)
            return false;
        restart_prompt_state = CONFIG_RESTART_ASKING;
        // The question opens on "stay", so a second confirm straight away closes it instead of
        // leaving the game.
        restart_choice = 0;
        sound(SOUND_CONFIRM);
        break;
    }
    return true;
}

bool input_device_present()
{
    return pad_device_kind() != INPUT_KIND_NONE;
}

// Left and right set the choice directly instead of toggling it, and they are read before confirm,
// so a direction and a confirm in the same frame use the new choice. While input is blocked or no
// device is present the question simply stays up.
void restart_question()
{
    if ((flag_words[1] & FW1_CODES_OFF_BIT) || (flag_words[0] & FW0_INPUT_OFF) || !input_device_present())
        return;
    if (pressed(SYSTEM_LEFT)) {
        restart_choice = 0;
        sound(SOUND_MOVE);
    } else if (pressed(SYSTEM_RIGHT)) {
        restart_choice = 1;
        sound(SOUND_MOVE);
    }
    if (confirm()) {
        if (restart_choice == 1) {
            // Blocks further input first, so that the fade cannot be cancelled; main_list then
            // advances it on each call.
            flag_words[0] |= FW0_INPUT_OFF;
            menu_restart_fade = 0.0f;
            restart_prompt_state = CONFIG_RESTART_FADING;
            menu_restart_on = 1;
            bgm_request(-1, BGM_MODE_STOP, RESTART_MUSIC_FADE);
            sound(SOUND_CONFIRM);
        } else {
            restart_prompt_state = CONFIG_RESTART_NONE;
            sound(SOUND_BACK);
        }
    } else if (cancel()) {
        restart_prompt_state = CONFIG_RESTART_NONE;
        sound(SOUND_BACK);
    }
}

bool main_list(Task* t)
{
    // With a selector open, cancel only closes it. The pending value needs no undoing, since
    // nothing was applied and open_selector reloads it next time. The rest of the frame is still
    // handled afterwards.
    if (!(flag_words[0] & FW0_INPUT_OFF) && action_cancel_pressed()) {
        if (config_editing) {
            config_editing = 0;
            sound(SOUND_BACK);
        } else {
            if (config_from_title)
                return false;
            if (menu_config_close_menu)
                menu_config_close_menu(t);
            return true;
        }
    }
    if (restart_prompt_state == CONFIG_RESTART_FADING) {
        // Remembers whether this step is the one that crosses the end. The 60th step goes from
        // 250.75 to 255 and sends the request; later frames start at 255 and only clamp again.
        const bool before = menu_restart_fade < RESTART_FADE_END;
        menu_restart_fade += RESTART_FADE_STEP;
        if (menu_restart_fade >= RESTART_FADE_END) {
            menu_restart_fade = RESTART_FADE_END;
            // Asked once: the frame loop carries the restart out.
            if (before && menu_config_request_restart)
                menu_config_request_restart();
        }
        return true;
    }
    if (restart_prompt_state == CONFIG_RESTART_ASKING) {
        restart_question();
        return true;
    }
    // Measured before main_moves, so after a move the rectangle follows on the next frame. It is
    // not updated while the question or the fade is up.
    float* r = &t->floats[CONFIG_FLOAT_ROW_RECT];
    menu_config_cursor_rect(t->work[CONFIG_WORK_ROW], &r[0], &r[1], &r[2], &r[3]);
    main_moves(t);
    if (confirm())
        return main_confirm(t);
    return true;
}

// ---- the keys sub-page ----

bool dinput_device()
{
    return config_key_device != INPUT_KIND_XINPUT && config_key_device != INPUT_KIND_KEYBOARD;
}

int32_t edit_kind()
{
    return dinput_device() ? INPUT_KIND_DINPUT : config_key_device;
}

void reset_device_set()
{
    if (config_key_device == INPUT_KIND_XINPUT)
        action_reset_xinput_set();
    else if (config_key_device == INPUT_KIND_KEYBOARD)
        action_reset_keyboard_set();
    else
        action_reset_dinput_set();
}

void keys_navigate(Task* t)
{
    // Assign and defaults sit side by side, with vibration (when offered) and back below them. Up
    // and down wrap between the top pair and back, and skip vibration for a device without it. The
    // cursor value just after a capture takes the final branches: up leads to back, down to
    // assign.
    int32_t& c = t->work[CONFIG_WORK_CURSOR];
    const bool vibration = menu_config_vibration_offered();
    const int32_t before = c;
    if (pressed(SYSTEM_LEFT)) {
        if (c == CONFIG_KEYS_DEFAULTS)
            c = CONFIG_KEYS_ASSIGN;
    } else if (pressed(SYSTEM_RIGHT)) {
        if (c == CONFIG_KEYS_ASSIGN)
            c = CONFIG_KEYS_DEFAULTS;
    } else if (pressed(SYSTEM_UP)) {
        if (c == CONFIG_KEYS_BACK)
            c = vibration ? CONFIG_KEYS_VIBRATION : CONFIG_KEYS_ASSIGN;
        else if (c == CONFIG_KEYS_VIBRATION)
            c = CONFIG_KEYS_ASSIGN;
        else
            c = CONFIG_KEYS_BACK;
    } else if (pressed(SYSTEM_DOWN)) {
        if (c == CONFIG_KEYS_ASSIGN || c == CONFIG_KEYS_DEFAULTS)
            c = vibration ? CONFIG_KEYS_VIBRATION : CONFIG_KEYS_BACK;
        else if (c == CONFIG_KEYS_VIBRATION)
            c = CONFIG_KEYS_BACK;
        else
            c = CONFIG_KEYS_ASSIGN;
    }
    if (c != before)
        sound(SOUND_MOVE);
}

// The slot after a capture: a direct-input pad without the buttons for the
// cycle actions skips their slots; the last slot commits.
void capture_advance(Task* t)
{
    // Counts the questions, not the actions; action_edit_slot_action maps one to the other when a
    // code is stored.
    int32_t& slot = t->work[CONFIG_WORK_CAPTURE];
    slot++;
    if (!dinput_device()) {
        if (slot >= SHORT_SLOT_END) {
            action_edit_commit(config_key_device);
            t->work[CONFIG_WORK_CURSOR] = CONFIG_KEYS_AFTER_CAPTURE;
        }
        return;
    }
    const int32_t buttons = dinput_button_count;
    // Repeats until the slot is one the pad can answer. With 6 buttons slot 8 jumps to 12. With 8
    // buttons slot 8 is asked, 9 moves on to 10, which is asked, and 11 moves on to 12.
    for (;;) {
        if ((slot == DINPUT_SLOT_CYCLE_FIRST || slot == DINPUT_SLOT_CYCLE_FIRST + 2) && buttons < CYCLE_BUTTONS_FEW)
            slot = DINPUT_SLOT_CYCLE_END;
        else if ((slot == DINPUT_SLOT_CYCLE_FIRST + 1 || slot == DINPUT_SLOT_CYCLE_FIRST + 3) &&
                 buttons < CYCLE_BUTTONS_ALL)
            slot++;
        else
            break;
    }
    // Slot 17 is still asked; the commit comes when the count reaches 18. Until then the captured
    // codes exist only in the edit buffer.
    if (slot > DINPUT_SLOT_LAST) {
        action_edit_commit(INPUT_KIND_DINPUT);
        t->work[CONFIG_WORK_CURSOR] = CONFIG_KEYS_AFTER_CAPTURE;
    }
}

void keys_capture(Task* t)
{
    const int32_t slot = t->work[CONFIG_WORK_CAPTURE];
    // Escape drops the edit buffer: the set keeps its bindings.
    if (key_pressed(VK_ESCAPE)) {
        t->work[CONFIG_WORK_CURSOR] = CONFIG_KEYS_AFTER_CAPTURE;
        sound(SOUND_BACK);
        return;
    }
    // These keys already stand for confirm and cancel.
    if (config_key_device == INPUT_KIND_KEYBOARD &&
        ((slot == KEYBOARD_SLOT_CONFIRM && key_pressed(VK_BACK)) ||
         (slot == KEYBOARD_SLOT_CANCEL && (key_pressed(VK_RETURN) || key_pressed(VK_SPACE))))) {
        // The slot does not advance, so the same action is asked for again on the next frame. On
        // the keyboard, slot 10 refuses Backspace and slot 11 refuses Enter and Space.
        sound(SOUND_REFUSED);
        return;
    }
    // Unbound means that nothing usable was pressed yet, and the page goes on waiting. Escape was
    // tested earlier, so while key input is enabled it ends the capture before it could be stored
    // as a binding.
    const int code = action_capture_code(slot);
    if (code == ACTION_UNBOUND)
        return;
    action_edit_buffer[action_edit_slot_action(edit_kind(), slot)] = uint8_t(code);
    sound(SOUND_CONFIRM);
    capture_advance(t);
}

void keys_page(Task* t)
{
    int32_t& c = t->work[CONFIG_WORK_CURSOR];
    // During a capture the cursor is 10, so neither navigation nor cancel is read: the keys meant
    // for them must be free to be assigned.
    if (c < CONFIG_KEYS_CAPTURING) {
        keys_navigate(t);
        if (cancel()) {
            t->work[CONFIG_WORK_SUBPAGE] = CONFIG_SUB_MAIN;
            sound(SOUND_BACK);
            return;
        }
    }
    switch (c) {
    case CONFIG_KEYS_ASSIGN:
        if (confirm()) {
            // The switch has already chosen its case, so the capture begins on the next call and
            // the confirm press is not examined as a binding in this frame.
            c = CONFIG_KEYS_CAPTURING;
            // With a stick the four directions are not asked.
            t->work[CONFIG_WORK_CAPTURE] = dinput_device() && pad_has_dinput_axes() ? DINPUT_SLOT_DIRECTIONS_END : 0;
            action_edit_begin(edit_kind());
            sound(SOUND_CONFIRM);
        }
        break;
    case CONFIG_KEYS_DEFAULTS:
        if (confirm()) {
            reset_device_set();
            sound(SOUND_CONFIRM);
        }
        break;
    case CONFIG_KEYS_BACK:
        if (confirm()) {
            t->work[CONFIG_WORK_SUBPAGE] = CONFIG_SUB_MAIN;
            sound(SOUND_BACK);
        }
        break;
    case CONFIG_KEYS_VIBRATION:
        if (confirm()) {
            // The two directions differ: switching off goes through rumble_disable, switching on
            // only sets the option bit.
            if (rumble_is_enabled()) {
                rumble_disable();
                sound(SOUND_BACK);
            } else {
                input_options |= INPUT_OPTION_VIBRATION;
                sound(SOUND_CONFIRM);
            }
        }
        break;
    case CONFIG_KEYS_AFTER_CAPTURE:
        // A one-frame stop after a capture. It tests no confirm, so the press that ended the
        // capture does not also trigger the row the cursor lands on.
        c = menu_config_vibration_offered() ? CONFIG_KEYS_VIBRATION : CONFIG_KEYS_BACK;
        break;
    case CONFIG_KEYS_CAPTURING: keys_capture(t); break;
    default: break;
    }
    grow(t, CONFIG_WORK_KEYS_OPEN);
}

// ---- the display sub-page ----

bool stereo_offered()
{
    // Stereo and depth can be reached only in fullscreen with the extra menu enabled; display_step
    // skips both rows otherwise.
    return cfg_extra_menu != 0 && !in_window();
}

// Inclusive upper limits. The default serves the stereo row: display_page opens no selector for
// the depth or back row.
int16_t display_max(int32_t row)
{
    switch (row) {
    case CONFIG_DISPLAY_GRAPHICS: return int16_t(data_graphics_set_count - 1);
    case CONFIG_DISPLAY_SCREEN: return 1;
    case CONFIG_DISPLAY_FIT: return FIT_MODE_MAX;
    case CONFIG_DISPLAY_MODE: return int16_t(gx_mode_count - 1);
    case CONFIG_DISPLAY_FILTER: return FILTER_MAX;
    default: return STEREO_MAX;
    }
}

// The setting in force that a row of the display sub-page edits.
int16_t display_setting(int32_t row)
{
    switch (row) {
    case CONFIG_DISPLAY_GRAPHICS: return int16_t(data_graphics_set_index);
    case CONFIG_DISPLAY_SCREEN: return int16_t(menu_cfg_fullscreen());
    case CONFIG_DISPLAY_FIT: return int16_t(gx_fit_mode);
    case CONFIG_DISPLAY_MODE: return int16_t(gx_mode_index);
    case CONFIG_DISPLAY_FILTER: return int16_t(gx_filter);
    case CONFIG_DISPLAY_STEREO: return stereo_setting();
    default: return int16_t(gx_depth_step);
    }
}

// Applies the pending value of a row when it differs from the setting in force.
void display_apply(int32_t row)
{
    const int16_t v = config_values[row];
    // An unchanged value stops here, so confirming without a change reloads no resources and
    // queues no window request.
    if (v == display_setting(row))
        return;
    switch (row) {
    case CONFIG_DISPLAY_GRAPHICS:
        // The order matters: the new set is selected first, then the old device resources are
        // released before the reload.
        data_select_graphics_set(v);
        game_release_device_resources();
        world_calibrate_sleep();
        game_reload_device_resources();
        break;
    case CONFIG_DISPLAY_SCREEN: app_queue_window_request(WINDOW_REQUEST_TOGGLE_FULLSCREEN); break;
    case CONFIG_DISPLAY_FIT: gx_set_fit_mode(uint8_t(v)); break;
    case CONFIG_DISPLAY_MODE:
        // The index in force changes here at once, while recreating the window is only queued.
        // cfg_resolution gets the same value so that the two stay in step.
        gx_mode_index = uint16_t(v);
        cfg_resolution = v;
        app_queue_window_request(WINDOW_REQUEST_RECREATE);
        break;
    case CONFIG_DISPLAY_FILTER: gx_set_filter(v); break;
    default:
        // Value 0 switches stereo off, and stereo_setting then reports 0 again, so the comparison
        // above holds after the change.
        stereo_requested = v != 0;
        stereo_method = uint8_t(v);
        cfg_stereo = v;
        gx_set_default_states();
        app_queue_window_request(WINDOW_REQUEST_RECREATE);
        break;
    }
}

// Moves past rows that are not offered. The order of the two checks matters in both directions,
// since the first can land on a row the second must reject. With neither stereo nor filter, up
// from back (7) goes to 6, then 4, then 3; down from 3 goes to 4, then 5, then 7.
void display_step(int32_t& row, int delta)
{
    if (delta < 0) {
        if (row == CONFIG_DISPLAY_GRAPHICS) {
            row = CONFIG_DISPLAY_BACK;
        } else {
            row--;
            if (!stereo_offered() && row > CONFIG_DISPLAY_FILTER)
                row = CONFIG_DISPLAY_FILTER;
            if (row == CONFIG_DISPLAY_FILTER && !filter_available)
                row = CONFIG_DISPLAY_MODE;
        }
    } else {
        if (row == CONFIG_DISPLAY_BACK) {
            row = CONFIG_DISPLAY_GRAPHICS;
        } else {
            row++;
            if (row == CONFIG_DISPLAY_FILTER && !filter_available)
                row = CONFIG_DISPLAY_STEREO;
            if (row > CONFIG_DISPLAY_FILTER && !stereo_offered())
                row = CONFIG_DISPLAY_BACK;
        }
    }
    sound(SOUND_MOVE);
}

void display_page(Task* t)
{
    grow(t, CONFIG_WORK_SUB_OPEN);
    int32_t& row = t->work[CONFIG_WORK_CURSOR];
    // Each row edits the entry with its own number. This branch returns before display_refresh,
    // which would otherwise replace the pending value with the setting in force on every frame.
    if (config_editing) {
        if (repeat(SYSTEM_LEFT)) {
            if (config_values[row] > config_value_min) {
                config_values[row]--;
                sound(SOUND_MOVE);
            }
        } else if (repeat(SYSTEM_RIGHT)) {
            if (config_values[row] < config_value_max) {
                config_values[row]++;
                sound(SOUND_MOVE);
            }
        }
        if (confirm()) {
            display_apply(row);
            config_editing = 0;
            sound(SOUND_CONFIRM);
        } else if (cancel()) {
            // The arrows changed the entry itself, so cancel has to read the setting back. For row
            // 0 this is essential, as display_refresh never restores it.
            config_values[row] = display_setting(row);
            config_editing = 0;
            sound(SOUND_BACK);
        }
        return;
    }
    display_refresh();
    if (repeat(SYSTEM_UP)) {
        display_step(row, -1);
    } else if (repeat(SYSTEM_DOWN)) {
        display_step(row, 1);
    } else if (row == CONFIG_DISPLAY_DEPTH && (repeat(SYSTEM_LEFT) || repeat(SYSTEM_RIGHT))) {
        // Depth has no selector: each step applies immediately and cancel does not undo it. If
        // both directions report in one frame, right wins. At 0 or at the maximum the frame ends
        // without a sound.
        const bool right = repeat(SYSTEM_RIGHT);
        int32_t depth = gx_depth_step;
        if (right && depth < CONFIG_STEREO_DEPTH_MAX)
            depth++;
        else if (!right && depth > 0)
            depth--;
        else
            return;
        gx_set_stereo_depth(depth);
        config_values[CONFIG_DISPLAY_DEPTH] = int16_t(depth);
        sound(SOUND_MOVE);
    } else if (confirm()) {
        if (row == CONFIG_DISPLAY_BACK) {
            back_to_main(t);
        } else if (row < CONFIG_DISPLAY_DEPTH) {
            config_value_min = 0;
            config_value_max = display_max(row);
            config_editing = 1;
            sound(SOUND_CONFIRM);
        }
    } else if (cancel()) {
        back_to_main(t);
    }
}

// ---- the status-position sub-page ----

void status_back(Task* t)
{
    back_to_main(t);
    hud_panel_task_stop();
}

void status_page(Task* t)
{
    grow(t, CONFIG_WORK_SUB_OPEN);
    int32_t& c = t->work[CONFIG_WORK_CURSOR];
    if (c == CONFIG_STATUS_ADJUSTING) {
        // The offset in force is moved directly, which lets the overlay follow the keys. Up lowers
        // the value and down raises it, within -60..60.
        if (repeat(SYSTEM_UP)) {
            if (options_status_word > -CONFIG_HUD_OFFSET_LIMIT)
                options_status_word--;
        } else if (repeat(SYSTEM_DOWN)) {
            if (options_status_word < CONFIG_HUD_OFFSET_LIMIT)
                options_status_word++;
        }
        if (confirm()) {
            c = CONFIG_STATUS_BACK;
            sound(SOUND_CONFIRM);
        } else if (cancel()) {
            // The offset was changed live, so cancel must put back the value saved when the
            // adjustment began; confirm just leaves it where it is.
            options_status_word = int16_t(hud_offset_saved);
            c = CONFIG_STATUS_BACK;
            sound(SOUND_BACK);
        }
        return;
    }
    const int32_t before = c;
    if (pressed(SYSTEM_LEFT)) {
        if (c == CONFIG_STATUS_DEFAULT)
            c = CONFIG_STATUS_ADJUST;
    } else if (pressed(SYSTEM_RIGHT)) {
        if (c == CONFIG_STATUS_ADJUST)
            c = CONFIG_STATUS_DEFAULT;
    } else if (pressed(SYSTEM_UP) || pressed(SYSTEM_DOWN)) {
        // With only two lines, up and down do the same: from back to adjust, and from adjust or
        // default to back.
        c = c == CONFIG_STATUS_BACK ? CONFIG_STATUS_ADJUST : CONFIG_STATUS_BACK;
    }
    if (c != before)
        sound(SOUND_MOVE);
    if (confirm()) {
        if (c == CONFIG_STATUS_ADJUST) {
            hud_offset_saved = options_status_word;
            c = CONFIG_STATUS_ADJUSTING;
            sound(SOUND_CONFIRM);
        } else if (c == CONFIG_STATUS_DEFAULT) {
            // Takes effect at once and does not touch hud_offset_saved, so there is no cancel for
            // it.
            options_status_word = 0;
            sound(SOUND_CONFIRM);
        } else {
            status_back(t);
        }
    } else if (cancel()) {
        status_back(t);
    }
}

// ---- the sound sub-page ----

void pack_selector_closed()
{
    config_editing = 0;
    config_values[0] = int16_t(bgm_pack_index);
    config_value_min = 0;
    config_value_max = 0;
}

// A step that would leave 0..100 is dropped, so the volume stays at its limit. The pack and back
// rows fall through without effect.
void step_volume(int32_t row, int delta)
{
    if (row == CONFIG_SOUND_MUSIC) {
        const int32_t v = bgm_get_volume_percent() + delta;
        if (v >= 0 && v <= 100)
            bgm_set_volume_percent(v);
    } else if (row == CONFIG_SOUND_EFFECTS) {
        const int32_t v = se_get_volume_percent() + delta;
        if (v >= 0 && v <= 100)
            se_set_volume_percent(v);
    }
}

void sound_page(Task* t)
{
    grow(t, CONFIG_WORK_SUB_OPEN);
    int32_t& row = t->work[CONFIG_WORK_CURSOR];
    // Left and right step the pack only while its selector is open, but change the volumes
    // directly. Up and down are blocked during editing, so an open selector always belongs to the
    // pack row.
    if (repeat(SYSTEM_LEFT)) {
        if (row == CONFIG_SOUND_PACK) {
            if (config_editing && config_values[0] > config_value_min) {
                config_values[0]--;
                sound(SOUND_MOVE);
            }
        } else {
            step_volume(row, -1);
        }
    } else if (repeat(SYSTEM_RIGHT)) {
        if (row == CONFIG_SOUND_PACK) {
            if (config_editing && config_values[0] < config_value_max) {
                config_values[0]++;
                sound(SOUND_MOVE);
            }
        } else {
            step_volume(row, 1);
        }
    } else if (!config_editing && repeat(SYSTEM_UP)) {
        row = row == CONFIG_SOUND_PACK ? CONFIG_SOUND_BACK : row - 1;
        sound(SOUND_MOVE);
    } else if (!config_editing && repeat(SYSTEM_DOWN)) {
        row = row == CONFIG_SOUND_BACK ? CONFIG_SOUND_PACK : row + 1;
        sound(SOUND_MOVE);
    }
    if (confirm()) {
        if (row == CONFIG_SOUND_PACK) {
            if (config_editing) {
                // Compared first so that confirming the current pack does not switch to it again.
                if (config_values[0] != int16_t(bgm_pack_index))
                    bgm_switch_pack(config_values[0]);
                pack_selector_closed();
                sound(SOUND_CONFIRM);
            } else {
                open_selector(int16_t(bgm_pack_index), int16_t(bgm_pack_count - 1));
            }
        } else if (row == CONFIG_SOUND_BACK) {
            back_to_main(t);
        }
    } else if (cancel()) {
        if (config_editing) {
            pack_selector_closed();
            sound(SOUND_BACK);
        } else {
            back_to_main(t);
        }
    }
}

}  // namespace

// Also clears both installed callbacks, so they must be installed again afterwards. The owner's
// work and float slots are not touched.
void menu_config_reset()
{
    clear_values();
    config_editing = 0;
    config_key_device = 0;
    menu_options_changed = 0;
    restart_prompt_state = 0;
    restart_choice = 0;
    config_from_title = 0;
    filter_available = 0;
    hud_offset_saved = 0;
    menu_config_close_menu = nullptr;
    menu_config_request_restart = nullptr;
}

void menu_config_cursor_rect(int32_t row, float* x0, float* y0, float* x1, float* y1)
{
    // An unknown row is treated as row 0, which also keeps the index into ROW_Y in range.
    if (row < 0 || row >= CONFIG_ROW_COUNT)
        row = 0;
    int32_t line = LINE_FIRST_LABEL + row;
    if (row == CONFIG_ROW_LEAVE)
        line = config_from_title ? LINE_LEAVE_AT_TITLE : LINE_RETURN_TO_TITLE;
    *x0 = ROW_X;
    *y0 = ROW_Y[row];
    *x1 = ROW_X + text_measure_line(text_get_line(TEXT_LABELS, line), LABEL_SIZE);
    *y1 = ROW_Y[row] + LABEL_SIZE;
}

bool menu_config_vibration_offered()
{
    if (config_key_device == INPUT_KIND_XINPUT)
        return true;
    if (config_key_device == INPUT_KIND_KEYBOARD)
        return false;
    return dinput_force_feedback;
}

bool menu_config_input(Task* t, int32_t from_title)
{
    // Reduced to 0 or 1 and stored before the dispatch, because the handlers and
    // menu_config_cursor_rect read the global and not the parameter.
    config_from_title = from_title != 0 ? 1 : 0;
    switch (t->work[CONFIG_WORK_SUBPAGE]) {
    // A sub-page always reports that the page stays open; only the main list can end it, and an
    // unknown sub-page number falls back to that list.
    case CONFIG_SUB_KEYS: keys_page(t); return true;
    case CONFIG_SUB_DISPLAY: display_page(t); return true;
    case CONFIG_SUB_STATUS: status_page(t); return true;
    case CONFIG_SUB_SOUND: sound_page(t); return true;
    default: return main_list(t);
    }
}
