// The skeltonL (object type 33): a walker drawn from single cells of animation
// set 20. It patrols a floor, stops and turns at random, turns at walls and
// ledges, and when the player stands ahead of it near its own height with no
// solid terrain between them it halts and throws volleys of spinning objects
// that fly straight ahead. A surviving blow from behind turns it round. Cells 0..5
// walk, 6 the turn, 7 the defeat, 8 and 9 the throw (9 the wind-up), 10 the
// thrown object. With flag word 4 bit 0x400 set at its creation it and its throws
// take their second look. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 strength level L (walk (L +
// 1) x 0.75, cell delay D = 10 - 2L); p2, p3 the first drop's kind and amount
// (low bytes); p4 life; p5 contact damage; p6 the throws' speed level S ((S + 1)
// x 1.7); p7 throws per volley; p8 a throw's damage; p9 the experience drop's value.
//
// Thrown object: ints facing, speed level, damage; floats 0 (then its speed),
// the texel shift u, v; work 2 the spin step, 3 the spin angle.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SKELTONL_SET = 20,
    SKELTONL_CELL_TURN = 6,
    SKELTONL_CELL_DEAD = 7,
    SKELTONL_CELL_THROW = 8,
    SKELTONL_CELL_WIND_UP = 9,
    SKELTONL_CELL_SHOT = 10,
    SKELTONL_WORK_DELAY = 2,
    SKELTONL_WORK_COUNT = 3,  // the stand's countdown; the volley's throws
    SKELTONL_FLOAT_SPEED = 0,
    SKELTONL_FLOAT_SHIFT = 1,  // texel shift u, v (1 and 2)
    SKELTONL_SHOT_WORK_SPIN = 2,
    SKELTONL_SHOT_WORK_ANGLE = 3,
    SKELTONL_SHOT_FLOAT_SPEED = 0,
    SKELTONL_SHOT_FLOAT_SHIFT = 1,
};

enum : int32_t {
    SKELTONL_WALKING = 0,
    SKELTONL_STANDING = 1,
    SKELTONL_TURNING = 2,
    SKELTONL_THROWING = 3,
    SKELTONL_DYING = 4,
};

void skeltonl_create(Task* t);
bool skeltonl_update(Task* t);
void skeltonl_post_update(Task* t);
bool skeltonl_hit(Task* t);
void skeltonl_draw(Task* t);
// The player ahead within range on a clear strip: the throw starts (true).
bool skeltonl_player_in_throw_range(Task* t);

void skeltonl_shot_create(Task* t);
bool skeltonl_shot_update(Task* t);
void skeltonl_shot_draw(Task* t);
