// The spitting serpent (object type 66): walks its floor, turns at walls, ledges
// and the view's sides, falls where the floor drops away, and spits one arcing
// gob at a player ahead of it at about its height. It spits only when loaded;
// once its gob is gone it reloads. While loaded its walking and turning cells
// are cut straight from the creature sheet with a 10 x 40 strip that shows the
// load. Cells: 0..3 walking, 4 and 5 turning, 6 and 7 spitting, 8 after the
// spit, 9 and 10 reloading, 11 defeated, 12 the gob. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength,
// p3 life, p4 contact damage, p5 gob speed level, p6 gob damage, p7 the drop's
// extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t { NAGA_SET = 44 };  // "naga.mdd"

enum : int {
    NAGA_WORK_DELAY = 2,
    NAGA_WORK_HOLD = 3,
    NAGA_WORK_LOAD = 4,    // 2 loaded, 1 a gob in flight, 0 empty
    NAGA_WORK_RESUME = 5,  // the state a fall returns to
    NAGA_FLOAT_SPEED = 0,
    NAGA_FLOAT_FALL = 1,
    // The gob.
    NAGA_GOB_WORK_STUCK = 0,
    NAGA_GOB_WORK_ROTATION = 2,
    NAGA_GOB_FLOAT_VX = 0,
    NAGA_GOB_FLOAT_VY = 1,
};

enum : int32_t {
    NAGA_LOADED = 2,
    NAGA_IN_FLIGHT = 1,
    NAGA_EMPTY = 0,
};

enum : int32_t {
    NAGA_WALKING = 0,
    NAGA_TURNING = 1,
    NAGA_SPITTING = 2,
    NAGA_RELOADING = 3,
    NAGA_LANDING = 4,
    NAGA_FALLING = 5,
    NAGA_DEFEATED = 6,
    // The gob.
    NAGA_GOB_FLYING = 0,
    NAGA_GOB_STUCK = 1,
    NAGA_GOB_FADING = 2,
};

void naga_create(Task* t);
bool naga_update(Task* t);
void naga_post_update(Task* t);
bool naga_hit(Task* t);
void naga_draw(Task* t);

// The gob: int arguments facing, damage, speed level; pointer argument the serpent.
void naga_spit_create(Task* t);
bool naga_spit_update(Task* t);
void naga_spit_post_update(Task* t);
void naga_spit_draw(Task* t);
void naga_spit_destroy(Task* t);
