#include "platform/keys.h"

#include <SDL.h>

#include <atomic>

#include "platform/tap_latch.h"

// Per key, written by the window thread's event pump and read by the game
// thread's poll (platform/tap_latch.h): a tap between two of the game's reads
// is kept until a read has reported it.
static std::atomic<uint16_t> key_state_words[256];

namespace {

// Built once: SDL scancodes are below SDL_NUM_SCANCODES (512).
struct ScancodeTable {
    uint8_t vk[SDL_NUM_SCANCODES] = {};

    constexpr ScancodeTable() {
        for (int i = 0; i < 26; ++i) vk[SDL_SCANCODE_A + i] = uint8_t('A' + i);
        // SDL orders the digit row 1..9, 0.
        for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_1 + i] = uint8_t('1' + i);
        vk[SDL_SCANCODE_0] = '0';
        for (int i = 0; i < 12; ++i) vk[SDL_SCANCODE_F1 + i] = uint8_t(VK_F1 + i);
        for (int i = 0; i < 12; ++i) vk[SDL_SCANCODE_F13 + i] = uint8_t(VK_F13 + i);

        vk[SDL_SCANCODE_RETURN] = VK_RETURN;
        vk[SDL_SCANCODE_RETURN2] = VK_RETURN;
        vk[SDL_SCANCODE_ESCAPE] = VK_ESCAPE;
        vk[SDL_SCANCODE_BACKSPACE] = VK_BACK;
        vk[SDL_SCANCODE_TAB] = VK_TAB;
        vk[SDL_SCANCODE_SPACE] = VK_SPACE;
        vk[SDL_SCANCODE_CAPSLOCK] = VK_CAPITAL;
        vk[SDL_SCANCODE_PRINTSCREEN] = VK_SNAPSHOT;
        vk[SDL_SCANCODE_SCROLLLOCK] = VK_SCROLL;
        vk[SDL_SCANCODE_PAUSE] = VK_PAUSE;
        vk[SDL_SCANCODE_INSERT] = VK_INSERT;
        vk[SDL_SCANCODE_HOME] = VK_HOME;
        vk[SDL_SCANCODE_PAGEUP] = VK_PRIOR;
        vk[SDL_SCANCODE_DELETE] = VK_DELETE;
        vk[SDL_SCANCODE_END] = VK_END;
        vk[SDL_SCANCODE_PAGEDOWN] = VK_NEXT;
        vk[SDL_SCANCODE_RIGHT] = VK_RIGHT;
        vk[SDL_SCANCODE_LEFT] = VK_LEFT;
        vk[SDL_SCANCODE_DOWN] = VK_DOWN;
        vk[SDL_SCANCODE_UP] = VK_UP;
        vk[SDL_SCANCODE_APPLICATION] = VK_APPS;
        vk[SDL_SCANCODE_MENU] = VK_APPS;
        vk[SDL_SCANCODE_HELP] = VK_HELP;
        vk[SDL_SCANCODE_SELECT] = VK_SELECT;
        vk[SDL_SCANCODE_EXECUTE] = VK_EXECUTE;
        vk[SDL_SCANCODE_CLEAR] = VK_CLEAR;
        vk[SDL_SCANCODE_SLEEP] = VK_SLEEP;

        // Punctuation by position, as the US layout names it.
        vk[SDL_SCANCODE_MINUS] = VK_OEM_MINUS;
        vk[SDL_SCANCODE_EQUALS] = VK_OEM_PLUS;
        vk[SDL_SCANCODE_LEFTBRACKET] = VK_OEM_4;
        vk[SDL_SCANCODE_RIGHTBRACKET] = VK_OEM_6;
        vk[SDL_SCANCODE_BACKSLASH] = VK_OEM_5;
        vk[SDL_SCANCODE_NONUSHASH] = VK_OEM_5;  // same key cap position as backslash
        vk[SDL_SCANCODE_SEMICOLON] = VK_OEM_1;
        vk[SDL_SCANCODE_APOSTROPHE] = VK_OEM_7;
        vk[SDL_SCANCODE_GRAVE] = VK_OEM_3;
        vk[SDL_SCANCODE_COMMA] = VK_OEM_COMMA;
        vk[SDL_SCANCODE_PERIOD] = VK_OEM_PERIOD;
        vk[SDL_SCANCODE_SLASH] = VK_OEM_2;
        vk[SDL_SCANCODE_NONUSBACKSLASH] = VK_OEM_102;

        // Number pad: always the NumLock-on codes, so a binding does not
        // change meaning with the lock state.
        vk[SDL_SCANCODE_NUMLOCKCLEAR] = VK_NUMLOCK;
        vk[SDL_SCANCODE_KP_DIVIDE] = VK_DIVIDE;
        vk[SDL_SCANCODE_KP_MULTIPLY] = VK_MULTIPLY;
        vk[SDL_SCANCODE_KP_MINUS] = VK_SUBTRACT;
        vk[SDL_SCANCODE_KP_PLUS] = VK_ADD;
        vk[SDL_SCANCODE_KP_ENTER] = VK_RETURN;
        for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_KP_1 + i] = uint8_t(VK_NUMPAD1 + i);
        vk[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
        vk[SDL_SCANCODE_KP_PERIOD] = VK_DECIMAL;
        vk[SDL_SCANCODE_KP_COMMA] = VK_SEPARATOR;

        // Modifiers give the sided codes; keys_set_vk_state derives the generic ones.
        vk[SDL_SCANCODE_LCTRL] = VK_LCONTROL;
        vk[SDL_SCANCODE_LSHIFT] = VK_LSHIFT;
        vk[SDL_SCANCODE_LALT] = VK_LMENU;
        vk[SDL_SCANCODE_LGUI] = VK_LWIN;
        vk[SDL_SCANCODE_RCTRL] = VK_RCONTROL;
        vk[SDL_SCANCODE_RSHIFT] = VK_RSHIFT;
        vk[SDL_SCANCODE_RALT] = VK_RMENU;
        vk[SDL_SCANCODE_RGUI] = VK_RWIN;

        // Japanese 106-key keys as SDL reports them:
        //   INTERNATIONAL1  "\ _" (ro) right of "/"      -> VK_OEM_102
        //   INTERNATIONAL2  katakana/hiragana            -> VK_KANA
        //   INTERNATIONAL3  yen right of "^"             -> VK_OEM_5
        //   INTERNATIONAL4  henkan                       -> VK_CONVERT
        //   INTERNATIONAL5  muhenkan                     -> VK_NONCONVERT
        //   LANG1 / LANG2   kana / eisu (also Hangul / Hanja, which share
        //                   VK_KANA / VK_KANJI)          -> VK_KANA / VK_KANJI
        //   LANG3 / LANG4   separate katakana / hiragana -> VK_KANA
        //   LANG5           zenkaku/hankaku              -> VK_KANJI
        // X11 reports the zenkaku/hankaku key at the GRAVE position, where it
        // reads as VK_OEM_3 like the US key in the same place.
        vk[SDL_SCANCODE_INTERNATIONAL1] = VK_OEM_102;
        vk[SDL_SCANCODE_INTERNATIONAL2] = VK_KANA;
        vk[SDL_SCANCODE_INTERNATIONAL3] = VK_OEM_5;
        vk[SDL_SCANCODE_INTERNATIONAL4] = VK_CONVERT;
        vk[SDL_SCANCODE_INTERNATIONAL5] = VK_NONCONVERT;
        vk[SDL_SCANCODE_LANG1] = VK_KANA;
        vk[SDL_SCANCODE_LANG2] = VK_KANJI;
        vk[SDL_SCANCODE_LANG3] = VK_KANA;
        vk[SDL_SCANCODE_LANG4] = VK_KANA;
        vk[SDL_SCANCODE_LANG5] = VK_KANJI;

        // Media and browser keys.
        vk[SDL_SCANCODE_MUTE] = VK_VOLUME_MUTE;
        vk[SDL_SCANCODE_AUDIOMUTE] = VK_VOLUME_MUTE;
        vk[SDL_SCANCODE_VOLUMEUP] = VK_VOLUME_UP;
        vk[SDL_SCANCODE_VOLUMEDOWN] = VK_VOLUME_DOWN;
        vk[SDL_SCANCODE_AUDIONEXT] = VK_MEDIA_NEXT_TRACK;
        vk[SDL_SCANCODE_AUDIOPREV] = VK_MEDIA_PREV_TRACK;
        vk[SDL_SCANCODE_AUDIOSTOP] = VK_MEDIA_STOP;
        vk[SDL_SCANCODE_AUDIOPLAY] = VK_MEDIA_PLAY_PAUSE;
        vk[SDL_SCANCODE_MEDIASELECT] = VK_LAUNCH_MEDIA_SELECT;
        vk[SDL_SCANCODE_MAIL] = VK_LAUNCH_MAIL;
        vk[SDL_SCANCODE_CALCULATOR] = VK_LAUNCH_APP2;
        vk[SDL_SCANCODE_COMPUTER] = VK_LAUNCH_APP1;
        vk[SDL_SCANCODE_AC_SEARCH] = VK_BROWSER_SEARCH;
        vk[SDL_SCANCODE_AC_HOME] = VK_BROWSER_HOME;
        vk[SDL_SCANCODE_AC_BACK] = VK_BROWSER_BACK;
        vk[SDL_SCANCODE_AC_FORWARD] = VK_BROWSER_FORWARD;
        vk[SDL_SCANCODE_AC_STOP] = VK_BROWSER_STOP;
        vk[SDL_SCANCODE_AC_REFRESH] = VK_BROWSER_REFRESH;
    }
};

constexpr ScancodeTable scancode_table;

// Generic modifier code for a sided one, with its other side; 0 when none.
int generic_of(int vk, int* other) {
    switch (vk) {
    case VK_LSHIFT: *other = VK_RSHIFT; return VK_SHIFT;
    case VK_RSHIFT: *other = VK_LSHIFT; return VK_SHIFT;
    case VK_LCONTROL: *other = VK_RCONTROL; return VK_CONTROL;
    case VK_RCONTROL: *other = VK_LCONTROL; return VK_CONTROL;
    case VK_LMENU: *other = VK_RMENU; return VK_MENU;
    case VK_RMENU: *other = VK_LMENU; return VK_MENU;
    default: return 0;
    }
}

}  // namespace

int keys_vk_from_scancode(int sdl_scancode) {
    if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
    return scancode_table.vk[sdl_scancode];
}

void keys_set_vk_state(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    tap_latch_set(key_state_words[vk], down);
    int other = 0;
    int generic = generic_of(vk, &other);
    if (generic) {
        bool any = down || (key_state_words[other].load(std::memory_order_relaxed) & TAP_LATCH_DOWN);
        tap_latch_set(key_state_words[generic], any);
    }
}

void keys_snapshot(uint8_t out[256]) {
    for (int i = 0; i < 256; ++i) out[i] = tap_latch_read(key_state_words[i]);
}

uint8_t keys_state(int vk) {
    if (vk < 0 || vk > 255) return 0;
    return key_state_words[vk].load(std::memory_order_relaxed) & TAP_LATCH_DOWN;
}

void keys_clear_all() {
    for (auto& w : key_state_words) w.store(0, std::memory_order_relaxed);
}

void keys_inject_snapshot(const uint8_t in[256]) {
    for (int i = 0; i < 256; ++i) key_state_words[i].store(in[i], std::memory_order_relaxed);
}
