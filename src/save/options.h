// The options block: the player's options (part of the bindings, the volumes,
// the screen fit mode, the status overlay option and two switches) as a
// 1024-byte big-endian image kept in "tovi.dat". Game thread only.
#pragma once
#include <cstdint>

// Offsets of the image.
enum : uint32_t {
    OPTIONS_OVERLAY = 0,       // four signed 16-bit numbers: x, y, width, height
    OPTIONS_BINDINGS = 8,
    OPTIONS_BINDING_BYTES = 118,  // the four pad sets and the first 26 keyboard entries
    OPTIONS_INPUT = 126,
    OPTIONS_FIT_MODE = 127,
    OPTIONS_MUSIC_VOLUME = 128,   // percent
    OPTIONS_SOUND_VOLUME = 129,
    OPTIONS_STATUS_WORD = 130,
    OPTIONS_FW0_BIT15 = 132,
    OPTIONS_ZEROS = 133,          // 8 bytes
    OPTIONS_PACKED_END = 141,     // bytes from here are left as they were
};

// The 1024-byte options image is options_buffer (data/userfiles.h).
// The status overlay option word (set on the configuration page).
extern int16_t options_status_word;
// The status overlay's vertical offset in pixels from that word, held to +-60:
// the file may hold any number.
float options_panel_offset();
// Byte 132 as last applied is options_fw0_bit15 (player/player.h): the next
// player sets flag word 0 bit 15 from it.

// Start-up state (the image forgotten, not freed), for tests.
void options_reset();

// What makes a whole options image unusable (a value outside what the game
// writes), or null when it can be applied.
const char* options_fault(const uint8_t* image);
// Writes the current options into options_buffer.
void options_pack();
// Applies options_buffer. Pad bindings of 128 and above (no such button) become unbound.
void options_unpack();
// When saving is enabled, starts the save task for the 1024 bytes of buffer and "tovi.dat".
void options_save(const uint8_t* buffer);
// Keeps the screen fit mode in the options image, so the next write holds it.
void options_store_fit_mode(uint8_t mode);
