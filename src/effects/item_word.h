// The item-use word: one of ten words shown above the player letter by letter.
// Each letter pops out of the player, flies out along its own angle, slows down
// and drifts; once all but the last have slowed, a screen-state holder sets the
// world mode bit of the word's kind, and the letters fade away. It starts
// through fx_spawn_item_use_effect (effects/subweapon.h). Game thread only.
//
// Effect slots: ints[0] the kind; ptrs[0] the letters' pool; work[1] letters
// counted this frame; work[2] letters slowed down; work[3] letters - 1.
// Letter slots: t the state; ints[0..2] index, character code, angle;
// ptrs[0] the effect; floats[0..7] glyph texel x, y, width, height, speed,
// rotation, cos and 0.6 sin of the angle; vars[0] distance flown, [1] timer,
// [2] the effect's serial, [3] delay, [4] alpha.
#pragma once
#include <cstdint>

struct SubSlot;
struct Task;

enum : int32_t {
    FX_WORD_BUILDING = 0,
    FX_WORD_REGISTERED = 1,
    FX_WORD_NONE = 255,
    FX_WORD_LIST = 14,
    FX_WORD_KINDS = 10,
    FX_WORD_SOUND = 165,
    FX_LETTER_WAITING = 0,
    FX_LETTER_FLYING = 1,
    FX_LETTER_SLOWING = 2,
    FX_LETTER_DRIFTING = 3,
    FX_LETTER_FADING = 4,
    FX_LETTER_GONE = 5,
};

enum : int {
    FX_WORD_WORK_COUNTED = 1,
    FX_WORD_WORK_SLOWED = 2,
    FX_WORD_WORK_LAST = 3,
    FX_LETTER_FLOAT_U = 0,
    FX_LETTER_FLOAT_V = 1,
    FX_LETTER_FLOAT_W = 2,
    FX_LETTER_FLOAT_H = 3,
    FX_LETTER_FLOAT_SPEED = 4,
    FX_LETTER_FLOAT_ROTATION = 5,
    FX_LETTER_FLOAT_DX = 6,
    FX_LETTER_FLOAT_DY = 7,
    FX_LETTER_VAR_DISTANCE = 0,
    FX_LETTER_VAR_TIMER = 1,
    FX_LETTER_VAR_SERIAL = 2,
    FX_LETTER_VAR_DELAY = 3,
    FX_LETTER_VAR_ALPHA = 4,
};

// The letters of kind 0..9, null for any other kind.
const char* fx_item_word_letters(int32_t kind);

void fx_item_word_create(Task* task);
bool fx_item_word_update(Task* task);
void fx_item_word_draw(Task* task);
void fx_item_word_destroy(Task* task);
void fx_item_word_letter_init(SubSlot* letter);
bool fx_item_word_letter_update(SubSlot* letter);
