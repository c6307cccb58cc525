/*
 * Turns keyboard snapshots into held, pressed, released and repeat answers, kept separately for
 * each bank. key_poll passes each listed key through key_update_state, and key_test reads the
 * stored bytes back through key_test_state, so answers change only when a poll runs. key_init
 * turns input on but leaves the banks off: a bank gets no new states until its key_bank_enabled
 * entry is set.
 */
#include "input/keyboard.h"

#include "platform/keys.h"

KeyStateTable key_state_table = {};
std::atomic<uint8_t> key_bank_enabled[KEY_BANK_COUNT] = {};
std::atomic<uint8_t> key_input_enabled{0};

// key_init runs once only.
static bool key_init_done = false;

namespace {

// The keys of a Japanese 106-key keyboard row by row, as the game lists them.
// clang-format off
constexpr uint8_t key_list[] = {
    0x1B, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x2A, 0x91, 0x13, 0xE5,
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xDE, 0xE2, 0x08,
    0x09, 0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50, 0xC0, 0xDB, 0xE2,
    0xF0, 0x41, 0x53, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBB, 0xBA, 0xDD, 0x0D,
    0xA0, 0xE2, 0x5A, 0x58, 0x43, 0x56, 0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0x87, 0xA1,
    0xA2, 0x5B, 0xA4, 0x8B, 0x20, 0x8A, 0x88, 0xA5, 0x5C, 0x65, 0xA3,
    0x2D, 0x24, 0x21, 0x2E, 0x23, 0x22, 0x26, 0x25, 0x28, 0x27,
    0x90, 0x6F, 0x6A, 0x6D, 0x67, 0x68, 0x69, 0x67, 0x64, 0x65, 0x66, 0x61, 0x62, 0x63, 0x6C, 0x60, 0x6E,
};
// clang-format on
static_assert(sizeof key_list == 111);

// The list with each code at its first place only. A code polled twice in one
// frame sees itself already held at its second poll, so it could never read as
// just pressed, nor be captured in the key configuration.
struct PolledKeys {
    uint8_t codes[sizeof key_list] = {};
    int count = 0;

    constexpr PolledKeys()
    {
        bool seen[KEY_CODE_COUNT] = {};
        for (uint8_t code : key_list) {
            if (!seen[code]) {
                seen[code] = true;
                codes[count++] = code;
            }
        }
    }
};

constexpr PolledKeys polled_keys;

}  // namespace

void key_reset()
{
    key_state_table = {};
    for (auto& b : key_bank_enabled)
        b.store(0);
    key_input_enabled.store(0);
    key_init_done = false;
}

void key_init()
{
    if (key_init_done)
        return;
    key_init_done = true;
    for (auto& b : key_bank_enabled)
        b.store(0);
    key_input_enabled.store(1);
}

// Bit 0 is the working bit, and the final shift moves this poll's result to bit 1 and the previous
// one to bit 2. A key held from poll 1 pulses at once; counter then reaches 31 at poll 32, pulses
// again and drops to 27, so later pulses come every 4 polls: 36, 40 and so on.
void key_update_state(uint8_t& pulse, uint8_t& history, uint8_t& counter, bool held)
{
    if (held) {
        if (history & 1) {
            counter++;
            if (counter > 30) {
                counter = 27;
                pulse = 1;
            }
        } else {
            pulse |= 1;
            history |= 1;
            counter = 0;
        }
    } else {
        history &= ~1;
        pulse &= ~1;
        counter = 0;
    }
    pulse = uint8_t(pulse << 1);
    history = uint8_t((history & 1) | (history << 1));
}

int key_test_state(uint8_t pulse, uint8_t history, int mode)
{
    switch (mode) {
    case KEY_HELD:
        return (history >> 1) & 1;
    case KEY_PRESSED:
        // Bits 1 and 2 are now and before: a first press leaves history 3, and 3 & 6 is 2; the
        // next held poll leaves 7, which no longer matches.
        return (history & 6) == 2;
    case KEY_RELEASED:
        return (history & 6) == 4;
    case KEY_REPEAT:
        return (pulse >> 1) & 1;
    default:
        return 0;
    }
}

void key_poll()
{
    uint8_t snapshot[KEY_CODE_COUNT];
    keys_snapshot(snapshot);
    for (int bank = 0; bank < KEY_BANK_COUNT; bank++) {
        // A bank switched off keeps its last states, and key_test still reads them, since it
        // checks only key_input_enabled.
        if (!key_bank_enabled[bank].load())
            continue;
        auto& keys = key_state_table.keys[bank];
        for (int i = 0; i < polled_keys.count; i++) {
            uint8_t code = polled_keys.codes[i];
            key_update_state(keys[code][KEY_PULSE], keys[code][KEY_HISTORY], keys[code][KEY_COUNTER],
                             (snapshot[code] & 0x80) != 0);
        }
    }
}

int key_test(int bank, int key, int mode)
{
    if (!key_input_enabled.load() || bank < 0 || bank >= KEY_BANK_COUNT || key < 0 || key >= KEY_CODE_COUNT)
        return 0;
    const uint8_t* entry = key_state_table.keys[bank][key];
    return key_test_state(entry[KEY_PULSE], entry[KEY_HISTORY], mode);
}
