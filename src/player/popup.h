// The item-gain pop-ups: the icon and the amount of a counted item that rose
// (coins, life, ammunition, experience), rising above the player and fading out.
#pragma once
#include <cstdint>

struct Task;

// Task slots of a pop-up.
enum : int {
    GAIN_POPUP_INT_ID = 0,
    GAIN_POPUP_INT_AMOUNT = 1,
    GAIN_POPUP_WORK_DIGIT = 0,  // work[0..2]: texel columns of the digits shown
    GAIN_POPUP_WORK_VERTICES = 3,  // 4 per quad: 8, 12 or 16 for one, two or three digits
    GAIN_POPUP_FLOAT_U = 0,     // the icon's column
    GAIN_POPUP_FLOAT_VY = 1,
};

// Nothing while flag word 1 bit 0x4000 is set. Otherwise a pop-up of the amount
// of item id, index places above the player's head (successive gains stack).
void inv_gain_popup_spawn(int32_t index, int32_t id, int32_t amount);

// Pop-up callbacks (list 16; ints id and amount).
void inv_gain_popup_create(Task* task);
bool inv_gain_popup_update(Task* task);
void inv_gain_popup_draw(Task* task);
