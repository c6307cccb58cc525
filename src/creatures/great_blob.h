// The great blob (object type 144): a large translucent blob, 180 x 60 at rest,
// that drops in, lands with a thud that shakes the screen, and moves by squashing
// and stretching: it stretches, lurches along its floor, wobbles back into shape,
// rests and decides again. Two features float on its body and turn toward its
// side. While it lives it releases copies of the miniboss (object type 143), at
// most p7 alive at once; defeated, it glows, drops items, releases five more and
// fades. Blows reach it through a follower that holds them off for 15 frames
// after each one it takes. Drawn from animation set 280 ("theboss.mdd") on the
// field's creature sheet: cell 0 the body (200 x 80 at scale 1), additive; cells
// 1 and 2 the features. Also the guardian of slot 9. Game thread only.
//
// Placement parameters: p0 and p1 the amount and kind of the first drop; p2
// strength (lurch (p2 + 1) x 1.85, stretch (p2 + 1) x 0.0185 a frame, rest
// (5 - p2) x 4 frames); p3 life; p4 contact damage; p5 the experience of the
// second drop; p6 the summon interval; p7 the most copies alive at once; p8..p14
// the copies' speed, life, contact damage, throw pattern, interval base and
// spread, and bomb damage. Its position is its bottom centre, moved by (+100,
// +80) from where it is made.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    GREAT_BLOB_SET = 280,  // "theboss.mdd"
    GREAT_BLOB_WORK_REST = 0,      // rest counter, also the lurch's frames
    GREAT_BLOB_WORK_SUMMONED = 1,  // copies alive (each copy takes itself off)
    GREAT_BLOB_WORK_TIMER = 2,     // the summon timer
    GREAT_BLOB_WORK_RIGHT = 3,     // facing right
    GREAT_BLOB_WORK_REST_TIME = 4,
    GREAT_BLOB_WORK_BLOCKED = 5,   // a lurch met a wall or a ledge
    GREAT_BLOB_WORK_LOOKING = 6,   // the features turn toward its side
    GREAT_BLOB_FLOAT_SCALE_X = 0,
    GREAT_BLOB_FLOAT_SCALE_Y = 1,
    GREAT_BLOB_FLOAT_FEATURE_X = 2,
    GREAT_BLOB_FLOAT_UPPER_Y = 3,
    GREAT_BLOB_FLOAT_LOWER_Y = 4,
    GREAT_BLOB_FLOAT_STRETCH = 5,
    GREAT_BLOB_FLOAT_LURCH = 6,
    GREAT_BLOB_FLOAT_SPEED = 7,  // falling in state 0, lurching in 5 and 6
    GREAT_BLOB_FLOAT_BOX_W = 8,
    GREAT_BLOB_FLOAT_BOX_H = 9,
    GREAT_BLOB_PTR_FOLLOWER = 0,
};

enum : int32_t {
    GREAT_BLOB_DROPPING = 0,
    GREAT_BLOB_SETTLING = 1,
    GREAT_BLOB_RESTING = 2,
    GREAT_BLOB_STRETCHING = 3,
    GREAT_BLOB_STRETCHING_BACK = 4,  // after turning round
    GREAT_BLOB_LURCHING = 5,
    GREAT_BLOB_SLOWING = 6,
    GREAT_BLOB_FEINT = 7,
    GREAT_BLOB_HURT_TO_DEATH = 8,
    GREAT_BLOB_DYING = 9,
};

void creature144_create(Task* t);
bool creature144_update(Task* t);
void creature144_post_update(Task* t);
bool creature144_hit(Task* t);
void creature144_draw(Task* t);
// One copy of the miniboss at (x, y - 40), entering counted (kind 0 or 1 is its
// facing); the copy, or the inert record of a full pool.
Task* creature144_summon(Task* t, int32_t kind);
