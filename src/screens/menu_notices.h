// Page 6 of the in-game menu, the notices met: eleven rows, row 0 for none and
// row n + 1 for notice n once its byte of the marker table is set, a highlight
// bar that eases to the row in 9 frames, and confirm at rest choosing the row
// for the item use. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MENU_PAGE_NOTICES = 6,
    MENU_NOTICE_ROWS = 11,  // row 0 and the ten notices
    // The menu task's slots the page uses.
    MENU_NOTICE_WORK_ROW = 20,
    MENU_NOTICE_WORK_AT_REST = 22,
    MENU_NOTICE_WORK_PREVIOUS = 23,
    MENU_NOTICE_FLOAT_BAR_Y = 20,
    MENU_NOTICE_FLOAT_DISTANCE = 21,
    MENU_NOTICE_FLOAT_ANGLE = 22,
    MENU_NOTICE_FLOAT_START_Y = 23,
};

void menu_notices_enter(Task* menu);
void menu_notices_input(Task* menu);
void menu_page6_draw(Task* menu);
