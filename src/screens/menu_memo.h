// Page 3 of the in-game menu, the memo list: the cursor and scroll over the
// memo entries (20 with item 90 equipped, else 10), the choice strip's two
// options, opening an entry to read it with its own scrolling, and emptying one
// after the confirmation dialog. The list and the open entry are drawn by the
// memo list's drawers. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MENU_PAGE_MEMO = 3,
    MENU_MEMO_WORK_OPEN = 24,      // 1 while an entry is open
    MENU_MEMO_WORK_QUESTION = 26,  // -1, or 0 while the emptying question waits
    MENU_MEMO_WORK_ANSWER = 27,    // the dialog's answer, -1 while it waits
    MENU_MEMO_ENTRIES_ALL = 20,
    MENU_MEMO_ENTRIES_FEW = 10,
};

// The number of entries listed: 20 with item 90 equipped, else 10.
int32_t menu_memo_count();
// Up and down (with their repeat) over the owner's memo list: the cursor row
// (work 21), the scroll (work 20) and the thumb (float 20), sound 18 when
// something moved.
void menu_memo_move(Task* owner);

void menu_memo_enter(Task* menu);
void menu_memo_input(Task* menu);
void menu_page3_draw(Task* menu);
