// The magma pillar (object type 118): while its placement's conditions hold it
// counts to its eruption, then rises from its pool in steps to 160 px, throws
// three lava drops at the top, holds and sinks back. It cannot be damaged; its
// contact box hurts. The drops fly in an arc, splash in lava, can be struck down
// and end on the shield. Set 74 ("magma.mdd"), drawn additive. Game thread only.
//
// Placement parameters: p0 the wait before each eruption (frames while the
// conditions hold); p1 contact damage; p2 the hold at the top; p3 speed level v
// (the steps wait 6 - v); p5 the drops' speed level ((p5 + 1) x 0.65); p6 their
// life; p7 their damage; p8 their defeat effect's extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MAGMA_SET = 74,
    MAGMA_SOUND_ERUPT = 9,
    MAGMA_SOUND_SPLASH = 99,
    MAGMA_WORK_STEP_WAIT = 1,   // 6 - v
    MAGMA_FLOAT_TOP = 0,        // h: the pillar reaches from y + h to y + 20
    MAGMA_FLOAT_CELL_X = 1,     // the drawn cell's x offset
    MAGMA_TOP_FRAME = 5,        // the top is held in this step
    MAGMA_LAST_FRAME = 11,
    // The drop: its point is the middle of its lower edge.
    MAGMA_DROP_WORK_CELL = 1,
    MAGMA_DROP_WORK_ROTATION = 2,
    MAGMA_DROP_FLOAT_BOX = 0,   // the box's y offset from the point
    MAGMA_DROP_FLOAT_VX = 1,
    MAGMA_DROP_FLOAT_VY = 2,
};

enum : int32_t {
    MAGMA_WAITING = 0,
    MAGMA_ERUPTING = 1,
    MAGMA_DROP_RISING = 0,
    MAGMA_DROP_FALLING = 1,
    MAGMA_DROP_FULL_SPEED = 2,
    MAGMA_DROP_FADING = 3,
};

void magma_create(Task* t);
bool magma_update(Task* t);
void magma_post_update(Task* t);
void magma_draw(Task* t);

void magma_drop_create(Task* t);
bool magma_drop_update(Task* t);
bool magma_drop_hit(Task* t);
void magma_drop_post_update(Task* t);
void magma_drop_draw(Task* t);
