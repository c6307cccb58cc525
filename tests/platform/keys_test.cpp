#include "platform/keys.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct ScancodeCase {
    int scancode;
    int vk;  // written as numbers so a wrong enum value in the header shows too
};

// The Windows virtual-key codes every binding in an options file relies on.
const ScancodeCase scancode_cases[] = {
    {SDL_SCANCODE_A, 0x41}, {SDL_SCANCODE_Z, 0x5A}, {SDL_SCANCODE_Q, 0x51},
    {SDL_SCANCODE_1, 0x31}, {SDL_SCANCODE_9, 0x39}, {SDL_SCANCODE_0, 0x30},
    {SDL_SCANCODE_F1, 0x70}, {SDL_SCANCODE_F12, 0x7B}, {SDL_SCANCODE_F13, 0x7C}, {SDL_SCANCODE_F24, 0x87},
    {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09}, {SDL_SCANCODE_SPACE, 0x20}, {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_SCROLLLOCK, 0x91}, {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_LEFT, 0x25}, {SDL_SCANCODE_UP, 0x26}, {SDL_SCANCODE_RIGHT, 0x27}, {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_HOME, 0x24}, {SDL_SCANCODE_END, 0x23}, {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22}, {SDL_SCANCODE_INSERT, 0x2D}, {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_KP_0, 0x60}, {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_5, 0x65}, {SDL_SCANCODE_KP_9, 0x69}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_KP_MINUS, 0x6D}, {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_LSHIFT, 0xA0}, {SDL_SCANCODE_RSHIFT, 0xA1}, {SDL_SCANCODE_LCTRL, 0xA2},
    {SDL_SCANCODE_RCTRL, 0xA3}, {SDL_SCANCODE_LALT, 0xA4}, {SDL_SCANCODE_RALT, 0xA5},
    {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_APPLICATION, 0x5D},
    // US punctuation
    {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD}, {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    // Japanese 106-key keys
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2},  // ro
    {SDL_SCANCODE_INTERNATIONAL2, 0x15},  // katakana/hiragana
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC},  // yen
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C},  // henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x1D},  // muhenkan
    {SDL_SCANCODE_LANG1, 0x15}, {SDL_SCANCODE_LANG2, 0x19}, {SDL_SCANCODE_LANG3, 0x15},
    {SDL_SCANCODE_LANG4, 0x15}, {SDL_SCANCODE_LANG5, 0x19},  // zenkaku/hankaku
    // no virtual key, or not a scancode at all
    {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_POWER, 0}, {SDL_SCANCODE_KP_EQUALSAS400, 0},
    {-1, 0}, {SDL_NUM_SCANCODES, 0}, {100000, 0},
};

TEST(KeysScancode, MapsToWindowsVirtualKeys) {
    for (const auto& c : scancode_cases)
        EXPECT_EQ(keys_vk_from_scancode(c.scancode), c.vk) << "scancode " << c.scancode;
}

// The generic modifier codes are derived from the sided ones; a table entry
// producing one directly would leave it stuck down after a release.
TEST(KeysScancode, NeverYieldsGenericModifiers) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        int vk = keys_vk_from_scancode(sc);
        EXPECT_TRUE(vk != 0x10 && vk != 0x11 && vk != 0x12) << "scancode " << sc;
        EXPECT_TRUE(vk >= 0 && vk <= 255) << "scancode " << sc;
    }
}

class KeysState : public ::testing::Test {
protected:
    void SetUp() override { keys_clear_all(); }
    void TearDown() override { keys_clear_all(); }

    // The codes currently down, checked against exactly the expected set.
    static void expect_down(std::initializer_list<int> down) {
        uint8_t snap[256];
        keys_snapshot(snap);
        for (int vk = 0; vk < 256; ++vk) {
            bool want = std::find(down.begin(), down.end(), vk) != down.end();
            EXPECT_EQ(snap[vk], want ? 0x80 : 0) << "vk " << vk;
            EXPECT_EQ(keys_state(vk), want ? 0x80 : 0) << "vk " << vk;
        }
    }
};

TEST_F(KeysState, KeyDownAndUp) {
    keys_set_vk_state(0x41, true);
    keys_set_vk_state(0x26, true);
    expect_down({0x41, 0x26});
    keys_set_vk_state(0x41, false);
    expect_down({0x26});
    keys_set_vk_state(0x26, false);
    expect_down({});
}

TEST_F(KeysState, GenericModifierFollowsEitherSide) {
    struct { int left, right, generic; } const pairs[] = {
        {0xA0, 0xA1, 0x10},  // shift
        {0xA2, 0xA3, 0x11},  // control
        {0xA4, 0xA5, 0x12},  // alt
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.generic);
        keys_set_vk_state(p.left, true);
        expect_down({p.left, p.generic});
        keys_set_vk_state(p.right, true);
        expect_down({p.left, p.right, p.generic});
        // releasing one side keeps the generic code down
        keys_set_vk_state(p.left, false);
        expect_down({p.right, p.generic});
        keys_set_vk_state(p.right, false);
        expect_down({});
        // and the other way round
        keys_set_vk_state(p.right, true);
        keys_set_vk_state(p.left, true);
        expect_down({p.left, p.right, p.generic});
        keys_set_vk_state(p.right, false);
        expect_down({p.left, p.generic});
        keys_set_vk_state(p.left, false);
        expect_down({});
    }
}

TEST_F(KeysState, CodesOutsideTheTableAreIgnored) {
    for (int vk : {0, -1, 256, 1000, -100000}) {
        keys_set_vk_state(vk, true);
        EXPECT_EQ(keys_state(vk), 0);
    }
    expect_down({});
}

TEST_F(KeysState, InjectedSnapshotIsReadBackAndCleared) {
    uint8_t in[256];
    for (int i = 0; i < 256; ++i) in[i] = uint8_t(i * 37);
    // A tap not yet read is replaced with the rest ('A' reads up in the bytes).
    keys_set_vk_state('A', true);
    keys_set_vk_state('A', false);
    keys_inject_snapshot(in);
    uint8_t out[256];
    keys_snapshot(out);
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
    // per-key reads answer the down bit only
    for (int vk = 0; vk < 256; ++vk) EXPECT_EQ(keys_state(vk), in[vk] & 0x80) << vk;

    keys_clear_all();
    expect_down({});
}

}  // namespace
