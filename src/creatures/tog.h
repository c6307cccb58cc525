// The tog spawner (object type 4) and its walkers. The spawner is unseen: while
// fewer than p1 walkers live it lets one emerge at its own place every p0 + 1
// frames. A walker rises out of the ground, drops, lands, walks without stopping
// at ledges, turns at walls and leaves for good off the screen. Its attack box is
// a shot box the shield stops. Every defeated walker runs the spawner's placement
// actions while the spawner lives. It is drawn from model set 6 ("tog.mdd") on
// "02comenemy.png", or on the area pictures shifted by (400, 40) in fields 19..21.
// Game thread only.
//
// Spawner parameters: p0 frames between walkers; p1 most alive; p2 drop kind;
// p3 strength level; p4 life; p5 attack damage; p6 experience value.
// A walker's ints: 0 facing right, 1 level, 2 drop kind, 3 life, 4 attack, 5
// experience; pointers: 0 the spawner, 1 its model.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    TOG_SET = 6,
    TOG_FLASH_CELL = 18,
    TOG_SPAWNER_WORK_TIMER = 0,
    TOG_SPAWNER_WORK_ALIVE = 1,
    TOG_PTR_SPAWNER = 0,
    TOG_PTR_MODEL = 1,
    TOG_WORK_COUNTER = 0,
    TOG_WORK_FACING = 1,
    TOG_WORK_PAUSE = 2,
    TOG_WORK_SPAWNER_SERIAL = 3,
    TOG_FLOAT_SPEED = 0,
    TOG_FLOAT_ANIM_SPEED = 1,
    TOG_FLOAT_SHIFT = 2,  // and 3: the texel shift
};

enum : int32_t {
    TOG_FALLING = 0,
    TOG_LANDING = 1,
    TOG_WALKING = 2,
    TOG_TURNING = 3,
    TOG_DYING = 4,
    TOG_EMERGING = 5,
};

// Model sequences of set 6.
enum : uint16_t {
    TOG_SEQ_EMERGE = 0,
    TOG_SEQ_FALL = 1,
    TOG_SEQ_LAND = 2,  // + facing right
    TOG_SEQ_WALK = 4,  // + facing right
    TOG_SEQ_TURN = 6,  // + facing right
};

void tog_create(Task* t);
bool tog_spawner_update(Task* t);
bool tog_spawner_hit(Task* t);
void tog_walker_create(Task* t);
bool tog_walker_update(Task* t);
bool tog_walker_hit(Task* t);
void tog_walker_post_update(Task* t);
void tog_walker_draw(Task* t);
void tog_walker_destroy(Task* t);
