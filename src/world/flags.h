// Game flags and flag words: the 4096 one-byte flags that hold the game's
// progress and its puzzles, the operation codes that read and write them, the
// placement conditions and actions built on them, and the 16 flag words of 28
// on/off bits. Game thread only.
#pragma once
#include <cstdint>

struct Placement;
struct PlacementFlagOp;
struct Task;

enum : int {
    FLAG_COUNT = 4096,
    FLAG_WORD_COUNT = 16,
    FLAG_SCREEN_FIRST = 0,   // 0..49 cleared whenever another screen is shown
    FLAG_SCREEN_END = 50,
    FLAG_ROOM_FIRST = 50,    // 50..99 cleared whenever another room is loaded
    FLAG_ROOM_END = 100,
    FLAG_WORD_BITS = 0x0FFFFFFF,
};

// Operation codes of flag_op. 0 and 1 and 3 to 10 change the flag, 2 and 11 to
// 24 test it; 25 and above do nothing.
enum : int32_t {
    FLAG_OP_CLEAR_ALL = 0,
    FLAG_OP_SET = 1,
    FLAG_OP_READ = 2,
    FLAG_OP_ZERO = 3,
    FLAG_OP_AND = 4,
    FLAG_OP_OR = 5,
    FLAG_OP_XOR = 6,
    FLAG_OP_ADD = 7,
    FLAG_OP_SUB = 8,
    FLAG_OP_MUL = 9,
    FLAG_OP_DIV = 10,
    FLAG_OP_EQ = 11,
    FLAG_OP_LE = 12,
    FLAG_OP_GE = 13,
    FLAG_OP_NE = 14,
    FLAG_OP_GT = 15,
    FLAG_OP_LT = 16,
    FLAG_OP_ANY_AND = 17,
    FLAG_OP_ANY_OR = 18,
    FLAG_OP_ANY_XOR = 19,
    FLAG_OP_TRUE = 20,
    FLAG_OP_NONE_AND = 21,
    FLAG_OP_NONE_OR = 22,
    FLAG_OP_TRUE_B = 23,
    FLAG_OP_NONZERO = 24,
    FLAG_WORD_TEST = 0,
    FLAG_WORD_SET = 1,
    FLAG_WORD_CLEAR = 2,
};

// Engine bits of the flag words, as bits of their word.
enum : uint32_t {
    FW0_SCROLL_HELD = 0x1,       // word 0: play held by a scroll or the save screen
    FW0_SCROLL_STEP_TAKEN = 0x2, // word 0: the running scroll's player step was taken
    FW0_FIELD_ENTERED = 0x20,    // word 0: set by room_load_field
    FW0_ROOM_LOADED = 0x40,      // word 0: set by room_load
    FW1_RESTORING = 0x20000,     // word 1: a saved game is being restored: no messages logged
    FW4_ROOM_RELOADED = 0x8000,  // word 4: set by room_reload_wrapped
};

// The 4096 one-byte game flags.
extern uint8_t game_flags[FLAG_COUNT];

// Word N of the 16 flag words holds 28 flag bits; a flag-word mask names the word
// in its top four bits.
extern uint32_t flag_words[FLAG_WORD_COUNT];

// Applies operation code `code` with operand `value` to flag `flag` and gives the
// code's result; logs the flag's message when the flag holds 1 afterwards. A flag
// number of 4096 or above comes from outside data and is ignored: nothing changes
// and the result is 0.
uint8_t flag_op(uint8_t value, int32_t code, uint16_t flag);
// Operation 0 tests the mask's bits of its word, 1 sets them, 2 clears them.
uint32_t flag_word_op(uint32_t mask, int32_t operation);

// The conditions in order through flag_op; false at the first that gives 0.
bool flag_conditions_hold(uint8_t count, const PlacementFlagOp* conds);
// The placement the task was spawned from, or null (no slot, or a slot without one).
const Placement* flag_placement(const Task* task);
// The conditions of the task's placement (true without slot, placement or conditions).
bool flag_run_conditions(Task* task);
// Whether the first action of the task's placement was already applied.
bool flag_action_done_first(Task* task);
// Every action of the task's placement through flag_op, in order (none without one).
void flag_run_actions(Task* task);
// As flag_action_done_first, and with 4 or more actions the fourth as well.
bool flag_actions_done(Task* task);

// Objects that read their placement's actions one by one: action i of the task's
// placement (null when it has fewer), the number of its actions (0 without one),
// one action applied through flag_op (nothing for null), and whether an action's
// flag already holds its value (a read that logs as any other; false for null).
const PlacementFlagOp* flag_action_at(const Task* task, int i);
int flag_action_count(const Task* task);
void flag_apply(const PlacementFlagOp* action);
bool flag_holds(const PlacementFlagOp* action);

// Clears flags [first, end).
void flag_clear_range(int first, int end);

// Start-up state, for tests.
void flags_reset();
