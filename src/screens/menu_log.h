// Page 2 of the in-game menu, the message log: five rows of the logged messages,
// newest first, with their state icon, number, title and the play time they were
// logged at, a scroll bar past five, and under the list the text of the message
// opened with confirm. Game thread only.
#pragma once
#include <cstdint>

struct SpriteRecord;
struct Task;

enum : int {
    MENU_PAGE_LOG = 2,
    MENU_LOG_ROWS = 5,
    // The menu task's slots the page uses.
    MENU_LOG_PTR_IDS = 0,
    MENU_LOG_PTR_TIMES = 1,
    MENU_LOG_PTR_LINES = 2,
    MENU_LOG_INT_ROW = 1,     // 0..4; -1 when the log was empty on entering
    MENU_LOG_INT_COUNT = 2,
    MENU_LOG_INT_SCROLL = 3,  // how many of the newest messages lie above the first row
    MENU_LOG_INT_OPEN = 4,    // the message opened (its id), -1 none
};

void menu_log_enter(Task* menu);
void menu_log_input(Task* menu);
void menu_page2_draw(Task* menu);
// One row: the message's icon, number (none for a line of -1), title and time.
// A flag of 0 draws nothing.
void menu_page2_draw_row(int32_t time, SpriteRecord* sprite, int32_t row, int32_t message, int32_t number,
                         int32_t flag);
