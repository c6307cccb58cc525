#include "platform/pads.h"

#include <SDL.h>

#include <cstdio>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/tap_latch.h"

namespace {

// SDL rumble runs for a limited time; the poll calls re-send it (SDL then
// only extends the expiry) so the motors run until told to stop, as XInput
// vibration and an endless DirectInput effect do.
constexpr Uint32 kRumbleMs = 0xFFFF;

struct XInputSlot {
    SDL_GameController* ctrl;
    SDL_JoystickID id;
    PadXInputState last;  // packet number counts changes of the rest
    uint16_t left_motor;
    uint16_t right_motor;
};

struct DInputDevice {
    SDL_Joystick* js;
    SDL_JoystickID id;
    SDL_Haptic* haptic;  // only for a device without SDL rumble
    bool acquired;
    int32_t range_min;
    int32_t range_max;
    bool effect_running;
    uint16_t effect_speed;
};

}  // namespace

static std::mutex pads_lock;
// Counted by the event watch on whichever thread SDL raises the event.
static std::atomic<uint32_t> pads_hotplug_count{0};
static uint32_t pads_hotplug_seen;
static bool pads_started;
static bool pads_haptic_started;
static XInputSlot xinput_slots[PADS_XINPUT_SLOTS];
static bool xinput_enabled = true;
static DInputDevice dinput_device;
// The buttons of each XInput slot (by SDL controller button) and of the
// DirectInput device, as the game's reads are to see them (platform/tap_latch.h):
// a tap between two reads is kept until a read has reported it. SDL reads a
// device's queued input in pads_update, raising a button event for every change
// (a tap within one frame gives two), which the event watch records; each read
// adds the state SDL has now, which is all there is for a button SDL maps from an
// axis. Both sides run on the polling thread, under pads_lock.
static std::atomic<uint16_t> xinput_button_words[PADS_XINPUT_SLOTS][SDL_CONTROLLER_BUTTON_MAX];
static std::atomic<uint16_t> dinput_button_words[128];

namespace {

template <size_t N>
void button_words_clear(std::atomic<uint16_t> (&words)[N]) {
    for (auto& w : words) w.store(0, std::memory_order_relaxed);
}

// The button as this read is to see it: the state SDL has now added to what the
// events since the last read recorded.
bool button_word_read(std::atomic<uint16_t>& word, bool down_now) {
    tap_latch_set(word, down_now);
    return (tap_latch_read(word) & TAP_LATCH_DOWN) != 0;
}

void xinput_send(XInputSlot& s) {
    uint16_t l = xinput_enabled ? s.left_motor : 0;
    uint16_t r = xinput_enabled ? s.right_motor : 0;
    SDL_GameControllerRumble(s.ctrl, l, r, (l || r) ? kRumbleMs : 0);
}

void xinput_close(XInputSlot& s) {
    if (s.ctrl) SDL_GameControllerClose(s.ctrl);
    s = XInputSlot{};
    button_words_clear(xinput_button_words[&s - xinput_slots]);
}

bool slot_has(SDL_JoystickID id) {
    for (const auto& s : xinput_slots)
        if (s.ctrl && s.id == id) return true;
    return false;
}

void dinput_stop_effect_locked() {
    DInputDevice& d = dinput_device;
    if (d.js && d.effect_running) {
        if (d.haptic) SDL_HapticRumbleStop(d.haptic);
        else SDL_JoystickRumble(d.js, 0, 0, 0);
    }
    d.effect_running = false;
    d.effect_speed = 0;
}

void dinput_close_locked() {
    DInputDevice& d = dinput_device;
    dinput_stop_effect_locked();
    if (d.haptic) SDL_HapticClose(d.haptic);
    if (d.js) SDL_JoystickClose(d.js);
    d = DInputDevice{};
    button_words_clear(dinput_button_words);
}

void refresh_locked() {
    if (!pads_started) return;
    for (auto& s : xinput_slots)
        if (s.ctrl && !SDL_GameControllerGetAttached(s.ctrl)) xinput_close(s);
    if (dinput_device.js && !SDL_JoystickGetAttached(dinput_device.js)) dinput_close_locked();
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (id < 0 || slot_has(id)) continue;
        XInputSlot* free_slot = nullptr;
        for (auto& s : xinput_slots)
            if (!s.ctrl) { free_slot = &s; break; }
        if (!free_slot) break;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        *free_slot = XInputSlot{};
        button_words_clear(xinput_button_words[free_slot - xinput_slots]);
        free_slot->ctrl = c;
        free_slot->id = id;
    }
}

int16_t thumb_y(Sint16 sdl_y) {
    // SDL's Y grows downwards, XInput's upwards; full up must not overflow.
    return sdl_y == -32768 ? int16_t(32767) : int16_t(-sdl_y);
}

uint8_t trigger(Sint16 v) { return v <= 0 ? 0 : uint8_t(v >> 7); }

int32_t scale_axis(Sint16 v, int32_t lo, int32_t hi) {
    return int32_t(int64_t(lo) + (int64_t(v) + 32768) * (int64_t(hi) - lo) / 65535);
}

uint32_t pov_from_hat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return PADS_POV_CENTRED;  // centred, or opposite directions at once
    }
}

}  // namespace

namespace {

// A button event of a pad the game reads (raised inside pads_update, so under
// pads_lock): recorded for the next read. Nothing is kept for a pad that is not
// being read (XInput disabled, the DirectInput device unacquired), so a press
// made then never reaches the game later.
void pads_latch_button(const SDL_Event& event) {
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_JOYBUTTONDOWN;
    if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
        if (!xinput_enabled || event.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return;
        for (int i = 0; i < PADS_XINPUT_SLOTS; ++i)
            if (xinput_slots[i].ctrl && xinput_slots[i].id == event.cbutton.which)
                tap_latch_set(xinput_button_words[i][event.cbutton.button], down);
        return;
    }
    const DInputDevice& d = dinput_device;
    if (d.js && d.acquired && d.id == event.jbutton.which && event.jbutton.button < 128)
        tap_latch_set(dinput_button_words[event.jbutton.button], down);
}

int SDLCALL pads_watch(void*, SDL_Event* event) {
    switch (event->type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        pads_hotplug_count.fetch_add(1);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        pads_latch_button(*event);
        break;
    default:
        break;
    }
    return 0;
}

// State is read from SDL's joystick records; events for every axis would only
// wake the window thread's wait for nothing. Button and hat events stay on: the
// watch records taps from them (SDL makes a controller's button events, its
// d-pad's among them, from the joystick's button and hat events); they come only
// when a player presses something, and the window thread drops them.
constexpr Uint32 kUnreadEvents[] = {
    SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYBATTERYUPDATED, SDL_CONTROLLERAXISMOTION,
    SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION, SDL_CONTROLLERTOUCHPADUP,
    SDL_CONTROLLERSENSORUPDATE,
};

}  // namespace

bool pads_init() {
    std::lock_guard<std::mutex> g(pads_lock);
    if (pads_started) return true;
    // Joysticks are updated by the poller alone (pads_update), never by the
    // window thread's event pump.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        fprintf(stderr, "pads: SDL joystick init failed: %s\n", SDL_GetError());
        return false;
    }
    pads_started = true;
    for (Uint32 type : kUnreadEvents) SDL_EventState(type, SDL_IGNORE);
    SDL_AddEventWatch(pads_watch, nullptr);
    // Without haptics only force feedback through SDL rumble is lost.
    pads_haptic_started = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    pads_hotplug_seen = pads_hotplug_count.load();
    refresh_locked();
    return true;
}

void pads_shutdown() {
    std::lock_guard<std::mutex> g(pads_lock);
    dinput_close_locked();
    for (auto& s : xinput_slots) xinput_close(s);
    if (pads_started) SDL_DelEventWatch(pads_watch, nullptr);
    if (pads_haptic_started) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (pads_started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    pads_started = false;
    pads_haptic_started = false;
    xinput_enabled = true;
}

bool pads_update() {
    std::lock_guard<std::mutex> g(pads_lock);
    if (!pads_started) return false;
    // Finds devices that came or went (raising their events) and reads the state.
    SDL_JoystickUpdate();
    uint32_t count = pads_hotplug_count.load();
    if (count == pads_hotplug_seen) return false;
    pads_hotplug_seen = count;
    refresh_locked();
    return true;
}

int pads_device_count() {
    std::lock_guard<std::mutex> g(pads_lock);
    if (!pads_started) return 0;
    int n = SDL_NumJoysticks();
    return n > 0 ? n : 0;
}

bool pads_device_info(int index, PadDeviceInfo* out) {
    std::lock_guard<std::mutex> g(pads_lock);
    *out = PadDeviceInfo{};
    if (!pads_started || index < 0 || index >= SDL_NumJoysticks()) return false;
    SDL_Joystick* js = SDL_JoystickOpen(index);
    if (!js) return false;
    const char* name = SDL_JoystickName(js);
    snprintf(out->name, sizeof out->name, "%s", name ? name : "");
    out->vid_pid = uint32_t(SDL_JoystickGetProduct(js)) << 16 | SDL_JoystickGetVendor(js);
    out->is_xinput = SDL_IsGameController(index);
    out->axes = SDL_JoystickNumAxes(js);
    out->buttons = SDL_JoystickNumButtons(js);
    out->hats = SDL_JoystickNumHats(js);
    out->force_feedback = SDL_JoystickHasRumble(js) ||
                          (pads_haptic_started && SDL_JoystickIsHaptic(js) == SDL_TRUE);
    SDL_JoystickClose(js);
    return true;
}

bool pads_xinput_get_state(int slot, PadXInputState* out) {
    std::lock_guard<std::mutex> g(pads_lock);
    *out = PadXInputState{};
    if (slot < 0 || slot >= PADS_XINPUT_SLOTS) return false;
    XInputSlot& s = xinput_slots[slot];
    if (!s.ctrl || !SDL_GameControllerGetAttached(s.ctrl)) return false;

    PadXInputState st{};
    struct { SDL_GameControllerButton b; uint16_t bit; } static constexpr buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    };
    // Read while disabled too: what the pad did then is not left for a later read.
    for (const auto& m : buttons)
        if (button_word_read(xinput_button_words[slot][m.b], SDL_GameControllerGetButton(s.ctrl, m.b) != 0) &&
            xinput_enabled)
            st.wButtons |= m.bit;
    if (xinput_enabled) {
        st.bLeftTrigger = trigger(SDL_GameControllerGetAxis(s.ctrl, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        st.bRightTrigger = trigger(SDL_GameControllerGetAxis(s.ctrl, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        st.sThumbLX = SDL_GameControllerGetAxis(s.ctrl, SDL_CONTROLLER_AXIS_LEFTX);
        st.sThumbLY = thumb_y(SDL_GameControllerGetAxis(s.ctrl, SDL_CONTROLLER_AXIS_LEFTY));
        st.sThumbRX = SDL_GameControllerGetAxis(s.ctrl, SDL_CONTROLLER_AXIS_RIGHTX);
        st.sThumbRY = thumb_y(SDL_GameControllerGetAxis(s.ctrl, SDL_CONTROLLER_AXIS_RIGHTY));
        if (s.left_motor || s.right_motor) xinput_send(s);
    }
    st.dwPacketNumber = s.last.dwPacketNumber;
    if (std::memcmp(&st, &s.last, sizeof st) != 0) ++st.dwPacketNumber;
    s.last = st;
    *out = st;
    return true;
}

bool pads_xinput_set_state(int slot, uint16_t left_motor, uint16_t right_motor) {
    std::lock_guard<std::mutex> g(pads_lock);
    if (slot < 0 || slot >= PADS_XINPUT_SLOTS) return false;
    XInputSlot& s = xinput_slots[slot];
    if (!s.ctrl || !SDL_GameControllerGetAttached(s.ctrl)) return false;
    s.left_motor = left_motor;
    s.right_motor = right_motor;
    xinput_send(s);
    return true;
}

void pads_xinput_enable(bool enable) {
    std::lock_guard<std::mutex> g(pads_lock);
    if (xinput_enabled == enable) return;
    xinput_enabled = enable;
    // Re-enabled, the pads read from their state now: taps of before are gone.
    if (enable)
        for (auto& words : xinput_button_words) button_words_clear(words);
    for (auto& s : xinput_slots)
        if (s.ctrl) xinput_send(s);
}

bool pads_dinput_open(int index) {
    std::lock_guard<std::mutex> g(pads_lock);
    dinput_close_locked();
    if (!pads_started || index < 0 || index >= SDL_NumJoysticks()) return false;
    DInputDevice& d = dinput_device;
    d.js = SDL_JoystickOpen(index);
    if (!d.js) return false;
    d.id = SDL_JoystickInstanceID(d.js);
    d.range_min = 0;
    d.range_max = 65535;
    if (!SDL_JoystickHasRumble(d.js) && pads_haptic_started && SDL_JoystickIsHaptic(d.js) == SDL_TRUE) {
        d.haptic = SDL_HapticOpenFromJoystick(d.js);
        if (d.haptic && (SDL_HapticRumbleSupported(d.haptic) != SDL_TRUE || SDL_HapticRumbleInit(d.haptic) != 0)) {
            SDL_HapticClose(d.haptic);
            d.haptic = nullptr;
        }
    }
    return true;
}

void pads_dinput_close() {
    std::lock_guard<std::mutex> g(pads_lock);
    dinput_close_locked();
}

bool pads_dinput_is_open() {
    std::lock_guard<std::mutex> g(pads_lock);
    return dinput_device.js != nullptr;
}

bool pads_dinput_set_axis_range(int32_t min, int32_t max) {
    std::lock_guard<std::mutex> g(pads_lock);
    if (!dinput_device.js || min >= max) return false;
    dinput_device.range_min = min;
    dinput_device.range_max = max;
    return true;
}

bool pads_dinput_acquire() {
    std::lock_guard<std::mutex> g(pads_lock);
    DInputDevice& d = dinput_device;
    if (!d.js || !SDL_JoystickGetAttached(d.js)) return false;
    // Acquired, the device reads from its state now: taps of before are gone.
    if (!d.acquired) button_words_clear(dinput_button_words);
    d.acquired = true;
    return true;
}

void pads_dinput_unacquire() {
    std::lock_guard<std::mutex> g(pads_lock);
    dinput_stop_effect_locked();
    dinput_device.acquired = false;
}

bool pads_dinput_poll(PadDInputState* out) {
    std::lock_guard<std::mutex> g(pads_lock);
    DInputDevice& d = dinput_device;
    *out = PadDInputState{};
    for (auto& p : out->rgdwPOV) p = PADS_POV_CENTRED;
    if (!d.js || !d.acquired) return false;
    if (!SDL_JoystickGetAttached(d.js)) {
        d.acquired = false;
        return false;
    }
    // SDL's axes in device order stand for X, Y, Z, Rx, Ry, Rz.
    int32_t* axes[6] = {&out->lX, &out->lY, &out->lZ, &out->lRx, &out->lRy, &out->lRz};
    int naxes = SDL_JoystickNumAxes(d.js);
    for (int i = 0; i < 6 && i < naxes; ++i)
        *axes[i] = scale_axis(SDL_JoystickGetAxis(d.js, i), d.range_min, d.range_max);
    int nhats = SDL_JoystickNumHats(d.js);
    for (int i = 0; i < 4 && i < nhats; ++i) out->rgdwPOV[i] = pov_from_hat(SDL_JoystickGetHat(d.js, i));
    int nbuttons = SDL_JoystickNumButtons(d.js);
    for (int i = 0; i < 128 && i < nbuttons; ++i)
        out->rgbButtons[i] = button_word_read(dinput_button_words[i], SDL_JoystickGetButton(d.js, i) != 0) ? 0x80 : 0;
    if (d.effect_running && !d.haptic) SDL_JoystickRumble(d.js, d.effect_speed, d.effect_speed, kRumbleMs);
    return true;
}

bool pads_dinput_effect_start(uint32_t magnitude) {
    std::lock_guard<std::mutex> g(pads_lock);
    DInputDevice& d = dinput_device;
    if (!d.js) return false;
    if (magnitude > 10000) magnitude = 10000;
    uint16_t speed = uint16_t(magnitude * 65535u / 10000u);
    int rc;
    if (d.haptic) rc = SDL_HapticRumblePlay(d.haptic, float(magnitude) / 10000.0f, SDL_HAPTIC_INFINITY);
    else if (SDL_JoystickHasRumble(d.js)) rc = SDL_JoystickRumble(d.js, speed, speed, speed ? kRumbleMs : 0);
    else return false;
    if (rc != 0) return false;
    d.effect_running = true;
    d.effect_speed = speed;
    return true;
}

void pads_dinput_effect_stop() {
    std::lock_guard<std::mutex> g(pads_lock);
    dinput_stop_effect_locked();
}
