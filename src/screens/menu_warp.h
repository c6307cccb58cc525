// The warp-destination screen: the map-and-warp screen of play. The field-mode
// controller opens it on its warp key, with play held (pause bit 1), flag word 0
// bits 0x40000 and 0x80000 set and the player on its event pose. It shows the
// map view (the field's name, caption and screen name and, with map software
// equipped, the field map with the player's blinking mark) and, once the player
// owns a warp item, the ring view: the unlocked destinations on a turning ring,
// one of two lists with item 103, the chosen one warped to after the warp-out
// effect and a fade to black. The music is ducked to 60 % while it is open. It
// ends by itself (its closing keys, the warp, the player's death) and its destroy
// gives back what the controller set. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MENU_WARP_LIST = 1,
    // States.
    MENU_WARP_MAP = 0,
    MENU_WARP_RING = 1,
    MENU_WARP_TURN_NEXT = 2,
    MENU_WARP_TURN_PREVIOUS = 3,
    MENU_WARP_ZOOM_OUT = 4,
    MENU_WARP_ZOOM_IN = 5,
    MENU_WARP_MAP_TO_RING = 6,
    MENU_WARP_RING_TO_MAP = 7,
    MENU_WARP_TO_BLACK = 8,
    MENU_WARP_WARPING = 9,
    MENU_WARP_EFFECT = 10,
    // Pointer slots.
    MENU_WARP_PTR_CAPTION = 0,
    MENU_WARP_PTR_SCREEN_NAME = 1,
    MENU_WARP_PTR_PANEL = 2,
    MENU_WARP_PTR_LIST0 = 3,
    MENU_WARP_PTR_LIST1 = 4,
    MENU_WARP_PTR_DUCK = 5,
    MENU_WARP_PTR_NO_WARP_PANEL = 6,
    // Work slots.
    MENU_WARP_WORK_BLINK = 1,
    MENU_WARP_WORK_BLINK_PHASE = 2,
    MENU_WARP_WORK_SCREEN_INDEX = 3,
    MENU_WARP_WORK_MAP_ALPHA = 4,
    MENU_WARP_WORK_CURSOR0 = 5,
    MENU_WARP_WORK_LIST = 6,
    MENU_WARP_WORK_STEP = 7,
    MENU_WARP_WORK_RING_ALPHA = 8,
    MENU_WARP_WORK_MOVING = 9,
    MENU_WARP_WORK_CURSOR1 = 10,
    MENU_WARP_WORK_ICON = 11,
    MENU_WARP_WORK_INPUT = 12,
    MENU_WARP_WORK_OVERLAY = 13,
    MENU_WARP_WORK_FRAMES = 14,
    // Float slots.
    MENU_WARP_FLOAT_NAME_U = 0,
    MENU_WARP_FLOAT_NAME_V = 1,
    MENU_WARP_FLOAT_ANGLE0 = 3,
    MENU_WARP_FLOAT_STEP0 = 4,
    MENU_WARP_FLOAT_ANGLE1 = 5,
    MENU_WARP_FLOAT_STEP1 = 6,
    MENU_WARP_FLOAT_SCALE = 7,
    MENU_WARP_FLOAT_OFFSET = 8,
    MENU_WARP_DEPTH = -9,
    // The music duck.
    MENU_DUCK_LIST = 0,
    MENU_DUCK_LOWERING = 0,
    MENU_DUCK_HOLDING = 1,
    MENU_DUCK_RAISING = 2,
    MENU_DUCK_ENDING = 3,
    MENU_DUCK_FLOAT_GAIN = 0,  // the gain it found
    MENU_DUCK_FLOAT_TARGET = 1,
    MENU_DUCK_FLOAT_STEP = 2,
    MENU_DUCK_FLOAT_CURRENT = 3,
    // The warp-out effect.
    MENU_WARP_EFFECT_PTR_SCREEN = 0,
    MENU_WARP_EFFECT_WORK_SCREEN_SERIAL = 0,
    MENU_WARP_EFFECT_BRIGHTENING = 0,
    MENU_WARP_EFFECT_STRETCHING = 1,
};

// Flag-word bits the screen sets, clears or tests, as bits of their word.
enum : uint32_t {
    MENU_WARP_FW0_CLEARED = 0x400000 | 0x800000,  // word 0: cleared when the screen ends
    MENU_WARP_FW1_GUARDIAN_ROOM = 0x400,          // word 1: the map view shows its heading only
    MENU_WARP_FW1_NO_WARP = 0x100000,             // word 1: the ring view cannot be entered
    MENU_WARP_FW1_RING = 0x400000,                // word 1: the ring view shows
    MENU_WARP_FW2_LEAVING_MAP = 0x100000,         // word 2: the map view was left for the ring
};

// The running music duck, or null.
extern Task* menu_music_duck_task;

// Start-up state, for tests.
void menu_warp_reset();

// The twin of a field in the other destination list.
int32_t menu_warp_twin_field(int32_t field);

// Creation callback (list 1); reads no creation argument.
void menu_warp_create(Task* task);
bool menu_warp_update(Task* task);
bool menu_warp_after_hit(Task* task);
void menu_warp_draw(Task* task);
void menu_warp_destroy(Task* task);

// Drawing pieces of the screen.
void menu_warp_draw_ring_icon(Task* task, int32_t icon, float angle, float scale, uint8_t alpha);
void menu_warp_draw_field_map(int32_t field, int32_t side, int32_t blink_phase, int32_t screen_index, uint8_t alpha);
// Left edge and width in pixels of a field map text; false when it has no cell.
bool menu_warp_map_bounds(int32_t map_text, float* left, float* width);
// The texel rectangle of a marker code's picture.
void menu_warp_map_marker_cell(int32_t code, float* u, float* v, float* w, float* h);

void menu_music_duck_create(Task* task);
bool menu_music_duck_update(Task* task);
void menu_music_duck_destroy(Task* task);

// Created on the player's list with the screen as pointer argument 0.
void menu_warp_effect_create(Task* task);
bool menu_warp_effect_update(Task* task);
void menu_warp_effect_draw(Task* task);
void menu_warp_effect_destroy(Task* task);
