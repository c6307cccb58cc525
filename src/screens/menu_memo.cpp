#include "screens/menu_memo.h"

#include "audio/se.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "data/text_draw.h"
#include "player/progress.h"
#include "screens/dialog.h"
#include "screens/memo_list.h"
#include "screens/menu.h"
#include "screens/menu_draw.h"
#include "screens/menu_pages.h"

namespace {

constexpr int32_t LINE_ASK_EMPTY = 198;
constexpr float THUMB_TOP = 74.0f, THUMB_BOTTOM = 394.0f;
constexpr float THUMB_STEP_ALL = 24.6f, THUMB_STEP_FEW = 106.7f;
constexpr int32_t OPTION_EMPTY = 1;

// The list position while an entry is open.
struct SetAside {
    float thumb;
    int32_t first_row, cursor_row, first_line;
} set_aside{};

void play(int id)
{
    se_play(id, MENU_SOUND_PRIORITY);
}

int32_t max_scroll()
{
    return menu_memo_count() - MEMO_LIST_ROWS;
}

}  // namespace

int32_t menu_memo_count()
{
    return menu_item_equipped(MEMO_ITEM_ALL_ENTRIES) ? MENU_MEMO_ENTRIES_ALL : MENU_MEMO_ENTRIES_FEW;
}

void menu_memo_move(Task* t)
{
    int32_t& row = t->work[MEMO_WORK_CURSOR_ROW];
    int32_t& scroll = t->work[MEMO_WORK_FIRST_ROW];
    if (menu_key_repeat(SYSTEM_UP)) {
        if (row > 0) {
            row--;
            play(MENU_SOUND_MOVE);
        } else if (scroll > 0) {
            scroll--;
            play(MENU_SOUND_MOVE);
        }
    } else if (menu_key_repeat(SYSTEM_DOWN)) {
        if (row < MEMO_LIST_ROWS - 1) {
            row++;
            play(MENU_SOUND_MOVE);
        } else if (scroll < max_scroll()) {
            scroll++;
            play(MENU_SOUND_MOVE);
        }
    }
    float& thumb = t->floats[MEMO_FLOAT_THUMB_Y];
    if (scroll <= 0)
        thumb = THUMB_TOP;
    else if (scroll >= max_scroll())
        thumb = THUMB_BOTTOM;
    else
        thumb = THUMB_TOP +
                (menu_memo_count() == MENU_MEMO_ENTRIES_ALL ? THUMB_STEP_ALL : THUMB_STEP_FEW) * float(scroll);
}

void menu_memo_enter(Task* t)
{
    t->work[MENU_MEMO_WORK_QUESTION] = t->work[MENU_MEMO_WORK_ANSWER] = -1;
    t->floats[MEMO_FLOAT_THUMB_Y] = THUMB_TOP;
    for (int w = 20; w <= 25; w++)
        t->work[w] = 0;
    for (int w = 28; w <= 30; w++)
        t->work[w] = 0;
}

void menu_memo_input(Task* t)
{
    int32_t* w = t->work;
    if (w[MENU_MEMO_WORK_QUESTION] != -1) {
        const int32_t answer = w[MENU_MEMO_WORK_ANSWER];
        const int32_t e = w[MEMO_WORK_FIRST_ROW] + w[MEMO_WORK_CURSOR_ROW];
        if (answer == 1 && e >= 0 && e < MARKER_RECORD_COUNT)
            marker_records[e].id = MARKER_FREE;
        if (answer == 1 || answer == 0) {
            w[MENU_MEMO_WORK_QUESTION] = w[MENU_MEMO_WORK_ANSWER] = -1;
            flag_words[2] &= ~MENU_FW2_PAGE_HOLDS;
        }
        return;
    }
    if (w[MENU_MEMO_WORK_OPEN] == 0) {
        if (menu_key_cancel()) {
            menu_close(t);
            return;
        }
        int32_t& option = w[MEMO_WORK_OPTION];
        if (menu_key_just(SYSTEM_RIGHT)) {
            if (option == 0) {
                option = 1;
                play(MENU_SOUND_MOVE);
            }
        } else if (menu_key_just(SYSTEM_LEFT)) {
            if (option == 1) {
                option = 0;
                play(MENU_SOUND_MOVE);
            }
        }
        menu_memo_move(t);
        if (!menu_key_confirm())
            return;
        const int32_t e = w[MEMO_WORK_FIRST_ROW] + w[MEMO_WORK_CURSOR_ROW];
        w[MEMO_WORK_OPEN_ENTRY] = e;
        if (e < 0 || e >= MARKER_RECORD_COUNT || marker_records[e].id == MARKER_FREE)
            return;
        if (option == OPTION_EMPTY) {
            flag_words[2] |= MENU_FW2_PAGE_HOLDS;
            menu_confirm_open(t, 0, LINE_ASK_EMPTY, MENU_MEMO_WORK_ANSWER);
            w[MENU_MEMO_WORK_QUESTION] = 0;
        } else {
            play(MENU_SOUND_CONFIRM);
            set_aside = {t->floats[MEMO_FLOAT_THUMB_Y], w[MEMO_WORK_FIRST_ROW], w[MEMO_WORK_CURSOR_ROW],
                         w[MEMO_WORK_FIRST_LINE]};
            w[MEMO_WORK_FIRST_LINE] = w[MEMO_WORK_RESULT] = 0;
            w[MENU_MEMO_WORK_OPEN] = 1;
        }
        return;
    }
    // An open entry: up and down scroll its lines silently, down only while the
    // drawer reports more below.
    if (menu_key_repeat(SYSTEM_UP)) {
        if (w[MEMO_WORK_FIRST_LINE] > 0)
            w[MEMO_WORK_FIRST_LINE]--;
        return;
    }
    if (menu_key_repeat(SYSTEM_DOWN)) {
        if (uint32_t(w[MEMO_WORK_RESULT]) & TEXT_LIMIT_IGNORED_BIT)
            w[MEMO_WORK_FIRST_LINE]++;
        return;
    }
    if (menu_key_confirm() || menu_key_cancel()) {
        play(MENU_SOUND_BACK);
        t->floats[MEMO_FLOAT_THUMB_Y] = set_aside.thumb;
        w[MEMO_WORK_FIRST_ROW] = set_aside.first_row;
        w[MEMO_WORK_CURSOR_ROW] = set_aside.cursor_row;
        w[MEMO_WORK_FIRST_LINE] = set_aside.first_line;
        w[MENU_MEMO_WORK_OPEN] = 0;
    }
}

void menu_page3_draw(Task* t)
{
    if (t->work[MENU_MEMO_WORK_OPEN] != 0)
        menu_draw_memo_entry(t);
    else
        menu_draw_entry_list(t, MEMO_LIST_MENU);
}
