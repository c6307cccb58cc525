// The in-game menu with its item and equipment pages.
#pragma once

struct Task;

enum : int {
    MENU_LIST = 26,
    MENU_INT_PAGE = 0,  // creation: the page to open, 0..7
    // Run windows: the menu's lists while it is open, the field's lists after.
    MENU_RUN_FIRST = 26,
    MENU_RUN_END = 51,
    PLAY_RUN_FIRST = 0,
    PLAY_RUN_END = 26,
};

// PENDING: the in-game menu is not built yet.
// Creation callback (list 26; int argument 0 the page).
void menu_create(Task* task);
