// The drawing routines that the in-game menu, the conversation window, the shop
// and the item pop-ups share: the header strip with the play time (with or
// without the page tabs), the large framed window, the backdrop made of the
// captured game screen, item icons, small digit numbers and the help line; and
// the two equip-list queries that decide which page tabs exist. Everything draws
// at once from inside a draw callback. Game thread only.
#pragma once
#include <cstdint>

#include "render/fade.h"

struct SpriteRecord;
struct TextLine;

enum : int { MENU_PAGE_COUNT = 8 };

// Byte n is 1 while menu page n is available; written only by menu_update_tabs.
extern uint8_t menu_tabs[MENU_PAGE_COUNT];
// The page the menu shows: its tab is drawn opaque.
extern uint8_t menu_page_current;
// While 1 the window frame lays the light picture over its top.
extern uint8_t menu_light_on;
// While 1 the menu's frame task draws the window frame and the menu its tabs.
extern uint8_t menu_frame_on;
// While the configuration page restarts the game: a black veil of alpha
// menu_restart_fade (0..255) over the frame.
extern int32_t menu_restart_on;
extern float menu_restart_fade;
// The overlay the menu found when it opened: the backdrop takes its colour
// while a fade runs.
extern FadeState menu_saved_fade;

// Start-up state, for tests.
void menu_draw_reset();

void menu_draw_tab_header();
void menu_draw_status_header();
// Into the caller's quad batch: two digits at x and x + 8, value 0..99.
void menu_draw_number2(SpriteRecord* sprite, float x, float y, float z, int32_t value);
// One to three digits right-aligned, the last at x + 16, in a batch of their own.
// Values outside 0..999 show as the nearest of the two.
void menu_draw_number3(SpriteRecord* sprite, float x, float y, float z, int32_t value);
// The large framed window zoomed by scale about the screen centre; mark picks
// the corner mark.
void menu_draw_window_frame(float scale, int32_t mark);
// The captured game screen at (x, y), w x h, zoomed by scale about the screen
// centre and darkened by darkness (or tinted as the saved fade while one runs).
void menu_draw_backdrop(float x, float y, float z, float w, float h, float scale, uint8_t darkness);
// Into the caller's quad batch: the item's 40 x 40 icon, from the sheet the
// caller's sprite is on (the menu sheet holds the icons).
void menu_draw_item_icon(SpriteRecord* sprite, float x, float y, float z, uint8_t item);
void menu_draw_help_line(const TextLine* line, float z);

void menu_update_tabs();
// Whether the item is in the equip list (read up to its first empty place).
bool menu_item_equipped(uint8_t item);
// 1 while the game runs in full screen, else 0.
int32_t menu_cfg_fullscreen();
