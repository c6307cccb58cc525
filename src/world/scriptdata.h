// Script data queries and the message log: number lists read out of text lines,
// the flag messages of text 6 and the log of messages read with their play
// times, the two-way switches of text 0 and the shopkeepers' message rules.
// Game thread only.
#pragma once
#include <cstdint>

struct TextLine;

enum : int {
    SCRIPT_TEXT_SWITCHES = 0,
    SCRIPT_TEXT_MESSAGES = 6,
    SCRIPT_FLAG_NONE = 0xFFFF,
};

// Set once the blinking message-log notice has been shown; cleared on a room
// change, a restart and on entering an extra pack.
extern uint8_t scriptdata_notice_byte;

// The message log: capacity entries from the main heap (none before
// scriptdata_log_alloc), count of them used.
extern uint16_t* message_log_ids;
extern int32_t* message_log_times;  // play time in ms when logged
extern int32_t* message_log_lines;  // line of text 6 of each message, -1 when none
extern int32_t message_log_count;
extern int32_t message_log_capacity;

// The number lists of text lines are read with scriptdata_get_number (data/text.h).
// The message of a game flag (0: none) and the flag of a message (0xFFFF: none),
// from text 6 of the active table.
int32_t scriptdata_message_for_flag(int32_t flag);
int32_t scriptdata_flag_for_message(int32_t message_id);
// Logs a message once, with the play time; returns its log position, or the new
// count when it was appended.
int32_t scriptdata_log_message(int32_t message_id);
// Logs the flag's message when the flag holds 1, unless a saved game is being restored.
void scriptdata_log_flag(int32_t flag);
// Reads a game flag the way every script routine does: a flag that holds 1 logs
// its message. Flags past the table read 0.
uint8_t scriptdata_read_flag(int32_t flag);
void scriptdata_log_notice();
int32_t scriptdata_get_log(uint16_t** ids, int32_t** times, int32_t** lines);

// A two-way switch: row of text 0 names a text whose line 0 holds a flag, the
// value while it is set and the value while it is clear.
int32_t scriptdata_value_by_flag(int32_t row);

// The shop rules: line 0 of the rule text names the texts of the flag, key, range
// and random rules, tried in that order. Outputs a picked line lacks are 0.
bool scriptdata_pick_message(int32_t rule_text, int32_t* message, int32_t* param);
bool scriptdata_pick_by_flag(int32_t text_id, int32_t* message, int32_t* param);
bool scriptdata_pick_by_key_once(int32_t text_id, int32_t* message, int32_t* param);
bool scriptdata_pick_by_range(int32_t text_id, int32_t* message, int32_t* param);
bool scriptdata_pick_random(int32_t text_id, int32_t* message, int32_t* param);

// Takes the log arrays from the main heap, sized by the line count of text 6 of
// the base table (world data set-up), and empties the log (new game).
void scriptdata_log_alloc();
void scriptdata_log_clear();

// Start-up state (the arrays are forgotten, not freed), for tests.
void scriptdata_reset();
