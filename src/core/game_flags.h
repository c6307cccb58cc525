// The game's shared words: the 4096 one-byte game flags that hold its progress
// and its puzzles, and the 16 flag words of 28 on/off bits by which every module
// tells the others what runs. Modules of every level read and write them; the
// operations, placement conditions and message log built on the flags are the
// world's (world/flags.h). Game thread only.
#pragma once
#include <cstdint>

enum : int {
    FLAG_COUNT = 4096,
    FLAG_WORD_COUNT = 16,
    FLAG_WORD_BITS = 0x0FFFFFFF,
};

// Operations of flag_word_op.
enum : int32_t {
    FLAG_WORD_TEST = 0,
    FLAG_WORD_SET = 1,
    FLAG_WORD_CLEAR = 2,
};

// The 4096 one-byte game flags.
extern uint8_t game_flags[FLAG_COUNT];

// Word N of the 16 flag words holds 28 flag bits; a flag-word mask names the word
// in its top four bits.
extern uint32_t flag_words[FLAG_WORD_COUNT];

// Operation 0 tests the mask's bits of its word, 1 sets them, 2 clears them.
uint32_t flag_word_op(uint32_t mask, int32_t operation);

// Start-up state (all clear), for tests.
void game_flags_reset();
