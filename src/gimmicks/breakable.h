// The breakable block (object type 0): a 40 x 40 block that stands on the floor
// or on other blocks (on last frame's solid boxes, so a stack falls a frame after
// its support breaks), falls and hurts the player when it drops fast, and breaks
// after three blows of the player's weapons into six spinning fragments, four of
// its own and two of a piece object, that fade out. It records its game flag and
// leaves an item drop. Game thread only.
//
// Task slots: ints[0..8] the placement's parameters (drop kind and value, flag,
// bit, picture 0..19, hit, break and landing sounds, break pitch); life the hits
// left; state 0 intact, 1 just broken, 2 fragments flying; anim_seq 0 intact, 1
// broken (what is drawn); floats[0] fall speed; work[1] falling fast (hurts);
// floats[1..8] the centres of fragments 1..4 (room pixels); floats[9..10] the
// picture's texel origin; floats[11..14] their angles (degrees); floats[15..18]
// their vertical speeds. The piece object keeps fragments 5 and 6 in the same
// slots as fragments 1 and 2.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_BREAKABLE_INTACT = 0,
    GIM_BREAKABLE_BROKEN = 1,
    GIM_BREAKABLE_FLYING = 2,
    GIM_BREAKABLE_LIST = 3,
    GIM_BREAKABLE_SIZE = 40,
    GIM_BREAKABLE_HITS = 3,
    GIM_BREAKABLE_FALL_DAMAGE = 10,
};

enum : int {
    GIM_BREAKABLE_FLOAT_FALL = 0,
    GIM_BREAKABLE_FLOAT_CENTRES = 1,  // x, y of each fragment
    GIM_BREAKABLE_FLOAT_U = 9,
    GIM_BREAKABLE_FLOAT_V = 10,
    GIM_BREAKABLE_FLOAT_ANGLES = 11,
    GIM_BREAKABLE_FLOAT_SPEEDS = 15,
    GIM_BREAKABLE_WORK_FAST = 1,
};

// The item that breaks a block at one blow.
constexpr int32_t GIM_BREAKABLE_ONE_BLOW_ITEM = 60;

void gim_breakable_create(Task* task);
bool gim_breakable_update(Task* task);
void gim_breakable_post_update(Task* task);
bool gim_breakable_hit(Task* task);
void gim_breakable_draw(Task* task);

void gim_breakable_piece_create(Task* task);
bool gim_breakable_piece_update(Task* task);
void gim_breakable_piece_draw(Task* task);
