// The attack emitter (object type 198) and its rising column. The creator is not
// built yet; the column's part box registrar and its base part's update, which
// the final guardian's sweeping strip installs too, are here. Game thread only.
//
// The parts are square sub-slots of the owner's pool: `t` their state, vars[0]
// the alpha, vars[2] the base part's place in the last frame's count, ints[0]
// the kind (0 a body part, 1 the base part; 3 takes no box), floats[1] the size,
// floats[2] the left edge from the owner's x, ptrs[0] the owner.
#pragma once

struct SubSlot;
struct Task;

enum : int {
    CREATURE198_WORK_COUNTED = 2,   // parts counted in this frame (the owner's)
    CREATURE198_INT_DAMAGE = 2,     // the value of every part's box (the owner's)
    CREATURE198_PTR_POOL = 1,       // the owner's pool of parts
    CREATURE198_PART_INT_KIND = 0,
    CREATURE198_PART_FLOAT_SIZE = 1,
    CREATURE198_PART_FLOAT_LEFT = 2,
    CREATURE198_PART_VAR_ALPHA = 0,
    CREATURE198_PART_VAR_PLACE = 2,
    CREATURE198_PART_NO_BOX = 3,
};

// The base part's states (a body part's are hidden, shown and gone).
enum : int {
    CREATURE198_PART_SHOWING = 0,  // fading in, then shown
    CREATURE198_PART_FADING = 1,
    CREATURE198_PART_GONE = 2,
};

// The base part's update, always true: in state 0 its alpha gains 15 up to 255
// (sounds 119 and 85 on the update that reaches it) and it is counted into the
// owner's work slot 2; once fewer parts were counted before it than in the
// frame before, it fades: 5 alpha per update, counted, while above 5, then gone.
bool creature198_part_fade_in(SubSlot* part);

// The owner's post-update: nothing while its work slot 2 is 0 or below; else,
// with the scroll copy refreshed, a contact box (category 4, value int slot 2)
// for every started part of the pool in pointer slot 1 that is in state 1 and
// not of kind 3: (size - 9) square at (x + left edge + 5, y + part y + 5) on
// the screen.
void creature198_register_part_hitboxes(Task* t);
