/*
 * Looks up numbers kept in text lines to answer script questions, and logs the messages tied to
 * game flags. Reading a flag through scriptdata_read_flag is not passive: outside a restore, a
 * flag holding 1 is mapped through text 6 to its message, which goes into three parallel arrays
 * and may start the blinking notice. The switch and rule lookups read flags the same way, so they
 * can grow the log too. Until scriptdata_log_alloc succeeds the capacity is 0 and nothing is
 * stored.
 */
#include "world/scriptdata.h"

#include <cstring>

#include "core/game_flags.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/pacing.h"
#include "core/task.h"
#include "data/text.h"
#include "effects/banner.h"
#include "world/player_record.h"

uint8_t scriptdata_notice_byte = 0;
uint16_t* message_log_ids = nullptr;
int32_t* message_log_times = nullptr;
int32_t* message_log_lines = nullptr;
int32_t message_log_count = 0;
int32_t message_log_capacity = 0;

namespace {

constexpr uint32_t FW1_RESTORING = 0x20000;
constexpr uint32_t FW1_MESSAGE_LOGGED = 0x80000;
constexpr int NOTICE_ITEM = 86;
constexpr int16_t NOTICE_LIST = 3;
constexpr int32_t RANGE_PROGRESS_FLAG = 123;
constexpr uint8_t NO_KEY = 255;

bool logging_off()
{
    return (flag_words[1] & FW1_RESTORING) != 0;
}

bool notice_item_equipped()
{
    return equip_flags[NOTICE_ITEM - EQUIP_FIRST_ITEM] != 0;
}

// Text id of a text of the active table: the extra pack's while one owns the texts.
int32_t active_text(int32_t text_id)
{
    return text_table_owner ? TEXT_PACK_ID_FIRST + text_id : text_id;
}

// Value v of line `line` of a text; 0 when absent.
int32_t value_of(int32_t text_id, int32_t line, int32_t v)
{
    uint16_t value = 0;
    scriptdata_get_number(text_get_line(text_id, line), v, &value);
    return value;
}

// Lines of text 6 that list messages: all but the last.
int32_t message_lines()
{
    const int32_t n = text_get_line_count(active_text(SCRIPT_TEXT_MESSAGES)) - 1;
    return n > 0 ? n : 0;
}

// Logged ids that logging and the notice look through.
int32_t log_search_span()
{
    // Taking the smaller bound keeps the loops inside the arrays: 40 message lines with a capacity
    // of 30 give 30. Before allocation it is 0, so the null arrays are not touched.
    const int32_t n = message_lines();
    return n < message_log_capacity ? n : message_log_capacity;
}

void notice_create()
{
    task_create(NOTICE_LIST, fx_notice_blink_create);
}

// A picked line of a rule text: message = value a, parameter = value b.
bool pick(int32_t text_id, int32_t line, int32_t a, int32_t b, int32_t* message, int32_t* param)
{
    *message = value_of(text_id, line, a);
    *param = value_of(text_id, line, b);
    return true;
}

}  // namespace

void scriptdata_reset()
{
    scriptdata_notice_byte = 0;
    message_log_ids = nullptr;
    message_log_times = nullptr;
    message_log_lines = nullptr;
    message_log_count = 0;
    message_log_capacity = 0;
}

// ---- flag messages and the log ----

// The first of the first n lines of text 6 whose value v is `value`; -1 when none.
static int32_t message_line_where(int32_t v, int32_t value, int32_t n)
{
    // In these lines value 1 is the flag and value 2 the message id, so one search serves both
    // directions. The first match wins when a number appears twice.
    const int32_t text_id = active_text(SCRIPT_TEXT_MESSAGES);
    for (int32_t line = 0; line < n; line++) {
        uint16_t got = 0;
        if (scriptdata_get_number(text_get_line(text_id, line), v, &got) && got == value)
            return line;
    }
    return -1;
}

int32_t scriptdata_message_for_flag(int32_t flag)
{
    const int32_t line = message_line_where(1, flag, message_lines());
    return line < 0 ? 0 : value_of(active_text(SCRIPT_TEXT_MESSAGES), line, 2);
}

int32_t scriptdata_flag_for_message(int32_t message_id)
{
    const int32_t line = message_line_where(2, message_id, message_lines());
    return line < 0 ? SCRIPT_FLAG_NONE : value_of(active_text(SCRIPT_TEXT_MESSAGES), line, 1);
}

// The result differs by case: a new id 12 in an empty log is stored at index 0 and returns 1,
// while logging 12 again returns 0.
int32_t scriptdata_log_message(int32_t message_id)
{
    for (int32_t i = 0, n = log_search_span(); i < n; i++)
        if (message_log_ids[i] == message_id)
            return i;
    // A pack's text 6 may list more messages than the base one the log was sized by.
    if (message_log_count >= message_log_capacity)
        return message_log_count;
    // This search takes in the last line too, which message_lines leaves out. An id without a line
    // is still logged, with -1 as its line, but starts no notice.
    const int32_t found =
        message_line_where(2, message_id, text_get_line_count(active_text(SCRIPT_TEXT_MESSAGES)));
    if (found >= 0 && notice_item_equipped())
        notice_create();
    message_log_ids[message_log_count] = uint16_t(message_id);
    message_log_times[message_log_count] = play_time_ms;
    message_log_lines[message_log_count] = found;
    flag_words[1] |= FW1_MESSAGE_LOGGED;
    return ++message_log_count;
}

void scriptdata_log_flag(int32_t flag)
{
    if (flag < 0 || flag >= FLAG_COUNT || game_flags[flag] != 1 || logging_off())
        return;
    if (int32_t message = scriptdata_message_for_flag(flag))
        scriptdata_log_message(message);
}

uint8_t scriptdata_read_flag(int32_t flag)
{
    if (flag < 0 || flag >= FLAG_COUNT)
        return 0;
    scriptdata_log_flag(flag);
    return game_flags[flag];
}

void scriptdata_log_notice()
{
    if (scriptdata_notice_byte || !notice_item_equipped())
        return;
    for (int32_t i = 0, n = log_search_span(); i < n; i++) {
        if (message_log_ids[i] == 0)
            continue;
        // The read may append to the log during the loop, but n was fixed beforehand and does not
        // depend on the count.
        if (scriptdata_read_flag(scriptdata_flag_for_message(message_log_ids[i])) == 1) {
            notice_create();
            scriptdata_notice_byte = 1;
            return;
        }
    }
}

int32_t scriptdata_get_log(uint16_t** ids, int32_t** times, int32_t** lines)
{
    *ids = message_log_ids;
    *times = message_log_times;
    *lines = message_log_lines;
    return message_log_count;
}

void scriptdata_log_alloc()
{
    message_log_count = 0;
    message_log_capacity = 0;
    const int32_t n = text_get_line_count(SCRIPT_TEXT_MESSAGES);
    if (n <= 0 || !main_heap)
        return;
    message_log_ids = static_cast<uint16_t*>(heap_alloc(main_heap, uint32_t(n) * sizeof(uint16_t)));
    message_log_times = static_cast<int32_t*>(heap_alloc(main_heap, uint32_t(n) * sizeof(int32_t)));
    message_log_lines = static_cast<int32_t*>(heap_alloc(main_heap, uint32_t(n) * sizeof(int32_t)));
    // All three arrays or none: one index is used across them, so a partial set is given back.
    if (!message_log_ids || !message_log_times || !message_log_lines) {
        heap_free(message_log_ids);
        heap_free(message_log_times);
        heap_free(message_log_lines);
        message_log_ids = nullptr;
        message_log_times = nullptr;
        message_log_lines = nullptr;
        return;
    }
    message_log_capacity = n;
    // Has to follow the capacity, since the clear returns early while that is 0 and would leave
    // the new memory unset.
    scriptdata_log_clear();
}

void scriptdata_log_clear()
{
    message_log_count = 0;
    if (message_log_capacity <= 0)
        return;
    std::memset(message_log_ids, 0, size_t(message_log_capacity) * sizeof(uint16_t));
    std::memset(message_log_times, 0, size_t(message_log_capacity) * sizeof(int32_t));
    std::memset(message_log_lines, 0, size_t(message_log_capacity) * sizeof(int32_t));
}

// ---- switches and rules ----

int32_t scriptdata_value_by_flag(int32_t row)
{
    const int32_t table = active_text(SCRIPT_TEXT_SWITCHES);
    uint16_t text_id = 0;
    if (!scriptdata_get_number(text_get_line(table, row), 1, &text_id))
        return 0;
    // The text number taken from the row is used as it is, without the shift active_text gives the
    // table itself.
    const TextLine* line = text_get_line(text_id, 0);
    uint16_t flag = 0, on = 0;
    scriptdata_get_number(line, 1, &flag);
    // A line with a single number is a constant: 7 alone returns 7. With 50, 3, 4 the result is 3
    // while flag 50 is non-zero and 4 otherwise.
    if (!scriptdata_get_number(line, 2, &on))
        return flag;
    if (scriptdata_read_flag(flag) != 0)
        return on;
    return value_of(text_id, 0, 3);
}

bool scriptdata_pick_by_flag(int32_t text_id, int32_t* message, int32_t* param)
{
    *message = *param = 0;
    for (int32_t line = 0, n = text_get_line_count(text_id); line < n; line++) {
        const int32_t flag = value_of(text_id, line, 1);
        // Flags past the table read as 0 and would match a line that asks for 0, so they are
        // skipped.
        if (flag >= FLAG_COUNT)
            continue;
        if (scriptdata_read_flag(flag) == value_of(text_id, line, 2))
            return pick(text_id, line, 3, 4, message, param);
    }
    return false;
}

bool scriptdata_pick_by_key_once(int32_t text_id, int32_t* message, int32_t* param)
{
    *message = *param = 0;
    const uint8_t key = equipment_table ? equipment_table[EQUIP_SLOT_USE_ITEM] : NO_KEY;
    if (key == NO_KEY)
        return false;
    for (int32_t line = 0, n = text_get_line_count(text_id); line < n; line++) {
        if (value_of(text_id, line, 1) != key)
            continue;
        const int32_t flag = value_of(text_id, line, 2);
        // A set flag marks the line as used up. Later lines with the same key are still tried, so
        // two lines with different flags are picked on successive calls.
        if (flag >= FLAG_COUNT || scriptdata_read_flag(flag) != 0)
            continue;
        // Set before logging, because scriptdata_log_flag ignores a flag that does not hold 1.
        game_flags[flag] = 1;
        scriptdata_log_flag(flag);
        return pick(text_id, line, 3, 4, message, param);
    }
    return false;
}

bool scriptdata_pick_by_range(int32_t text_id, int32_t* message, int32_t* param)
{
    *message = *param = 0;
    const int32_t progress = scriptdata_read_flag(RANGE_PROGRESS_FLAG);
    // Both bounds are inclusive and the first match wins: with ranges 0 to 9 and 5 to 20, progress
    // 7 takes the first.
    for (int32_t line = 0, n = text_get_line_count(text_id); line < n; line++)
        if (value_of(text_id, line, 1) <= progress && progress <= value_of(text_id, line, 2))
            return pick(text_id, line, 3, 4, message, param);
    return false;
}

bool scriptdata_pick_random(int32_t text_id, int32_t* message, int32_t* param)
{
    // There is no condition to test, so the message and parameter are values 1 and 2, and the pick
    // always succeeds.
    return pick(text_id, rng_below(text_get_line_count(text_id)), 1, 2, message, param);
}

bool scriptdata_pick_message(int32_t rule_text, int32_t* message, int32_t* param)
{
    using Rule = bool (*)(int32_t, int32_t*, int32_t*);
    static const Rule rules[4] = {scriptdata_pick_by_flag, scriptdata_pick_by_key_once, scriptdata_pick_by_range,
                                  scriptdata_pick_random};
    *message = *param = 0;
    for (int32_t i = 0; i < 4; i++) {
        uint16_t text_id = 0;
        // A missing number skips its rule. As the random rule cannot fail, false means that the
        // first three found nothing and value 4 is absent.
        if (scriptdata_get_number(text_get_line(rule_text, 0), i + 1, &text_id) && rules[i](text_id, message, param))
            return true;
    }
    return false;
}
