// The cockatrice (object type 23): a ground bird drawn as a model animation of
// set 11. It stands, preens, looks about and walks; a player level with it in
// open line makes it wind up, leap up and back, hang, and swoop along a parabola
// whose lowest point is where the player stood, then fly off the screen and be
// gone (unspent). Its touch is a blockable attack box. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength
// level n (0..11: walking speed and drift (n + 1) x 0.5, animation factor
// 1.25 - 0.125 n, top rising speed (n + 1) x 1.25, swoop 48 - 4n frames to its
// lowest point), p3 life, p4 contact damage, p5 swooping damage, p6 drop flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    COCKATRICE_SET = 11,
    COCKATRICE_LEVEL_MAX = 11,  // the swoop lasts at least 4 frames
    COCKATRICE_WORK_COUNTER = 0,
    COCKATRICE_WORK_LOOPED = 2,
    COCKATRICE_WORK_SWOOP = 3,
    COCKATRICE_FACING_RELEASED = 2,  // the facing word once the dying bird released its slot
    COCKATRICE_PTR_ANIM = 0,
    COCKATRICE_FLOAT_DRAW_X = 0,
    COCKATRICE_FLOAT_DRAW_Y = 1,
    COCKATRICE_FLOAT_WALK = 2,
    COCKATRICE_FLOAT_ANIM = 3,
    COCKATRICE_FLOAT_RISE_TOP = 4,
    COCKATRICE_FLOAT_DRIFT = 5,
    COCKATRICE_FLOAT_RISE = 6,
    COCKATRICE_FLOAT_TARGET_X = 7,
    COCKATRICE_FLOAT_TARGET_Y = 8,
    COCKATRICE_FLOAT_DISTANCE = 9,
    COCKATRICE_FLOAT_STEP = 10,
    COCKATRICE_FLOAT_HEIGHT = 11,
    COCKATRICE_FLOAT_CURVE = 12,
    COCKATRICE_FLOAT_VX = 13,
    COCKATRICE_FLOAT_VY = 14,
    COCKATRICE_FLOAT_SHIFT = 20,  // texel shift of the parts (u, then v)
};

// States.
enum : int32_t {
    COCKATRICE_STANDING = 0,
    COCKATRICE_PREENING = 1,
    COCKATRICE_LOOKING = 2,
    COCKATRICE_WINDING_UP = 3,
    COCKATRICE_LEAPING = 4,
    COCKATRICE_SWOOPING = 5,
    COCKATRICE_DYING = 6,
    COCKATRICE_WALKING = 7,
    COCKATRICE_LOOKING_AT_WALL = 8,
};

// Sequences of set 11 facing left; the next one faces right.
enum : uint16_t {
    COCKATRICE_SEQ_STAND = 0,
    COCKATRICE_SEQ_PREEN = 2,
    COCKATRICE_SEQ_LOOK = 4,
    COCKATRICE_SEQ_WIND_UP = 6,
    COCKATRICE_SEQ_LEAP = 8,
    COCKATRICE_SEQ_SWOOP = 10,
    COCKATRICE_SEQ_DEAD = 12,
    COCKATRICE_SEQ_WALK = 14,
};

void cockatrice_create(Task* t);
bool cockatrice_update(Task* t);
void cockatrice_post_update(Task* t);
bool cockatrice_hit(Task* t);
void cockatrice_draw(Task* t);
// The player in open line on that side (1 right, 0 left), level with it.
bool cockatrice_sees_player(const Task* t, int32_t side);
