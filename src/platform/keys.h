// Keyboard state as Windows virtual-key codes.
//
// Key bindings are stored in the options file as virtual-key codes, so the
// keyboard is kept in that code space: the window's event pump turns SDL
// scancodes into VK codes and records each key's state here; the game thread
// reads a GetKeyboardState-style snapshot (bit 0x80 = down).
#pragma once

#include <cstdint>

// Virtual-key codes the engine uses by name. Letters are 'A'..'Z' and digits
// '0'..'9' as on Windows.
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_KANA = 0x15,
    VK_KANJI = 0x19,
    VK_ESCAPE = 0x1B,
    VK_CONVERT = 0x1C,
    VK_NONCONVERT = 0x1D,
    VK_MODECHANGE = 0x1F,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SELECT = 0x29,
    VK_PRINT = 0x2A,
    VK_EXECUTE = 0x2B,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_SLEEP = 0x5F,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD1 = 0x61,
    VK_NUMPAD2 = 0x62,
    VK_NUMPAD3 = 0x63,
    VK_NUMPAD4 = 0x64,
    VK_NUMPAD5 = 0x65,
    VK_NUMPAD6 = 0x66,
    VK_NUMPAD7 = 0x67,
    VK_NUMPAD8 = 0x68,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,  // F1..F24 are consecutive
    VK_F12 = 0x7B,
    VK_F13 = 0x7C,
    VK_F24 = 0x87,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_BROWSER_BACK = 0xA6,
    VK_BROWSER_FORWARD = 0xA7,
    VK_BROWSER_REFRESH = 0xA8,
    VK_BROWSER_STOP = 0xA9,
    VK_BROWSER_SEARCH = 0xAA,
    VK_BROWSER_HOME = 0xAC,
    VK_VOLUME_MUTE = 0xAD,
    VK_VOLUME_DOWN = 0xAE,
    VK_VOLUME_UP = 0xAF,
    VK_MEDIA_NEXT_TRACK = 0xB0,
    VK_MEDIA_PREV_TRACK = 0xB1,
    VK_MEDIA_STOP = 0xB2,
    VK_MEDIA_PLAY_PAUSE = 0xB3,
    VK_LAUNCH_MAIL = 0xB4,
    VK_LAUNCH_MEDIA_SELECT = 0xB5,
    VK_LAUNCH_APP1 = 0xB6,
    VK_LAUNCH_APP2 = 0xB7,
    VK_OEM_1 = 0xBA,       // ;:  (US)
    VK_OEM_PLUS = 0xBB,    // =+
    VK_OEM_COMMA = 0xBC,   // ,<
    VK_OEM_MINUS = 0xBD,   // -_
    VK_OEM_PERIOD = 0xBE,  // .>
    VK_OEM_2 = 0xBF,       // /?
    VK_OEM_3 = 0xC0,       // `~
    VK_OEM_4 = 0xDB,       // [{
    VK_OEM_5 = 0xDC,       // \|  (also the yen key on the JP layout)
    VK_OEM_6 = 0xDD,       // ]}
    VK_OEM_7 = 0xDE,       // '"
    VK_OEM_102 = 0xE2,     // the extra key left of Z / the JP "\_" (ro) key
};

// SDL scancode -> virtual-key code as on a US layout plus the Japanese 106-key
// keys; 0 for a scancode with no virtual key. Modifier scancodes give the
// sided codes (VK_LSHIFT...), never the generic VK_SHIFT/VK_CONTROL/VK_MENU.
int keys_vk_from_scancode(int sdl_scancode);

// Records a key going down or up (window thread). A sided modifier also
// updates its generic code, down while either side is down. Codes outside
// 1..255 are ignored. A down on a key already down (auto-repeat) changes nothing.
void keys_set_vk_state(int vk, bool down);

// The game's read of the keys, once a frame (game thread): copies the state of
// all 256 codes (GetKeyboardState layout: 0x80 = down). No key change is lost
// between two reads, however long the frame:
//   - a key pressed since the last read reads down, even when it is up again
//     by now; the read after sees it up;
//   - a key read down and then released reads up, even when it is down again
//     by now (a release and a new press within one frame); the read after sees
//     it down, so the game sees the new press.
// A key held across reads reads down throughout, as before.
void keys_snapshot(uint8_t out[256]);

// State of one code now, like GetKeyState's high bit: 0x80 when down, else 0.
// A look only: it leaves what the next keys_snapshot reports as it is.
uint8_t keys_state(int vk);

// Every key up (focus loss, start-up). Also the module's reset.
void keys_clear_all();

// Test hook: replaces the whole state with the given bytes, with nothing
// pending: the next keys_snapshot reads them back as they are.
void keys_inject_snapshot(const uint8_t in[256]);
