// Page 4 of the in-game menu, the music page: a list of the music pack's tracks
// (25, or 56 with item 95 equipped) played through the music layer in order,
// one repeated or in a shuffled order, with lights that change on each beat of
// the playing track and, with item 95, a turning disc. Leaving the page or
// closing the menu brings back the music it found. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MENU_PAGE_MUSIC = 4,
    MENU_MUSIC_ROWS = 15,
    MENU_MUSIC_TRACKS = 25,
    MENU_MUSIC_TRACKS_ALL = 56,
    MENU_MUSIC_ITEM_DISC = 95,     // equipped: every track and the disc
    // The menu task's slots the page uses.
    MENU_MUSIC_WORK_FIRST = 20,    // the track in row 0
    MENU_MUSIC_WORK_ROW = 21,      // 0..14
    MENU_MUSIC_WORK_MODE = 22,     // 0 in order, 1 one repeated, 2 shuffled
    MENU_MUSIC_WORK_BEAT = 23,     // 0..12344, a new value each beat; 0 while nothing plays
    MENU_MUSIC_WORK_COUNT = 24,
    MENU_MUSIC_WORK_SAVED = 25,    // the track to bring back, -1 none (MENU_WORK_PAGE4_TRACK)
    MENU_MUSIC_WORK_STATE = 26,    // 0 stopped, 1 requested, 2 playing, 3 between tracks, 4 stopping
    MENU_MUSIC_WORK_BEAT_FRAMES = 27,
    MENU_MUSIC_WORK_POSITION = 28, // mode 0 the track, mode 2 the place in the shuffled order
    MENU_MUSIC_WORK_SILENT = 30,   // frames without music before the next track
    MENU_MUSIC_FLOAT_THUMB = 20,   // 0..272
    MENU_MUSIC_FLOAT_ANGLE = 22,   // the disc, 0..360
    MENU_MUSIC_FLOAT_SPEED = 23,   // 0..90, degrees fed to a sine
};

// A 15-row window on a list of `count` entries with entry `index` under the cursor.
void menu_list_window(int32_t count, int32_t* first, int32_t* row, int32_t index);
// The shuffled order the page plays in mode 2.
const uint8_t* menu_music_order();

void menu_music_enter(Task* menu);
void menu_music_input(Task* menu);
// The page from its slots.
void menu_page4_draw(float angle, int32_t beat, float thumb, float row, int32_t mode, int32_t first);
void menu_page4_draw_texts(int32_t first);
