// The winged demon (object type 64): a body model of set 106 and a wing model of
// set 109 that materialises from white in a cloud of dust puffs, hovers about its
// home point, summons five heavy blocks that fall from the top of the screen,
// swoops onto one, carries it home, charges it with light and hurls it at the
// player. Its lower body turns weapons away; the upper body, owned by a hit
// proxy, takes the blows. Game thread only.
//
// Placement parameters: p0 speed level L, p1/p2 the first drop's kind and count,
// p3 life, p4 contact damage, p5 the second drop's argument, p6 the blocks' speed
// level B, p7 a falling or standing block's contact damage, p8 a thrown block's.
#pragma once
#include <cstdint>

struct AnimInstance;
struct Task;

enum : int {
    DEMON_SET = 106,
    DEMON_WING_SET = 109,
    DEMON_PTR_BODY = 0,
    DEMON_PTR_WINGS = 1,
    DEMON_PTR_BLOCK0 = 2,  // pointer slots 2..6 hold the five blocks
    DEMON_BLOCKS = 5,
    DEMON_PTR_PROXY = 7,
    DEMON_MODEL_OFFSET = 70,  // the model's origin lies this far up and left of the position
    DEMON_PUFFS = 24,
};

// Work slots (2..6: the serials of the blocks in pointer slots 2..6, -1 once gone).
enum : int {
    DEMON_WORK_TIMER = 0,
    DEMON_WORK_BLOCKS = 1,  // living blocks
    DEMON_WORK_CHOSEN = 7,  // the pointer slot of the chosen block (0: none)
    DEMON_WORK_SUB = 8,
    DEMON_WORK_SLOTS = 9,
};

enum : int {
    DEMON_FLOAT_BOB = 0,
    DEMON_FLOAT_HOVER_Y = 1,
    DEMON_FLOAT_HOVER_X = 2,
    DEMON_FLOAT_PHASE_Y = 3,
    DEMON_FLOAT_SPEED_V = 4,
    DEMON_FLOAT_HOME_X = 5,
    DEMON_FLOAT_HOME_Y = 6,
    DEMON_FLOAT_PHASE_X = 7,
    DEMON_FLOAT_TARGET_X = 8,
    DEMON_FLOAT_TARGET_Y = 9,
    DEMON_FLOAT_HEADING = 10,
    DEMON_FLOAT_SPEED = 11,
    DEMON_FLOAT_SLOTS = 12,
};

enum : int32_t {
    DEMON_HOVERING = 0,
    DEMON_RISING = 1,
    DEMON_ROARING = 2,
    DEMON_SWOOPING = 3,
    DEMON_GRABBING = 4,
    DEMON_CARRYING = 5,
    DEMON_CHARGING = 6,
    DEMON_THROWING = 7,
    DEMON_MATERIALISING = 8,
    DEMON_HOMING = 9,
    DEMON_DYING = 10,
    DEMON_DISSOLVING = 11,
};

// The block's slots and states.
enum : int {
    DEMON_BLOCK_PTR_DEMON = 0,
    DEMON_BLOCK_WORK_TIMER = 0,
    DEMON_BLOCK_WORK_SERIAL = 1,
    DEMON_BLOCK_WORK_GLOW = 2,
    DEMON_BLOCK_WORK_CHARGE = 3,
    DEMON_BLOCK_WORK_SOLID = 4,
    DEMON_BLOCK_FLOAT_THROW = 0,
    DEMON_BLOCK_FLOAT_FALL = 1,  // then the throw direction's x
    DEMON_BLOCK_FLOAT_DIR_Y = 2,
    DEMON_BLOCK_FLOAT_PREV = 3,   // x, y one frame ago
    DEMON_BLOCK_FLOAT_OLDER = 5,  // x, y two frames ago
};
enum : int32_t {
    DEMON_BLOCK_FALLING = 0,
    DEMON_BLOCK_STANDING = 1,
    DEMON_BLOCK_HELD = 2,
    DEMON_BLOCK_CHARGING = 3,
    DEMON_BLOCK_RELEASED = 4,
    DEMON_BLOCK_FLYING = 5,
};

void pazuzu_create(Task* t);
bool pazuzu_update(Task* t);
bool pazuzu_hit(Task* t);
void pazuzu_post_update(Task* t);
void pazuzu_draw(Task* t);
// The bob about home: the vertical phase on by the bob step, y = home y + 20 x
// its sine.
void pazuzu_bob(Task* t);
// One frame of the wing model; at a key's end the next one (wrapping to key 0)
// and a move toward the one after, with the wing-beat sound at key 0.
void pazuzu_wing_step(AnimInstance* wing);
// The five blocks across the top of the screen, each kept with its serial in
// pointer and work slots 2..6; the living count is the blocks the pool gave.
void pazuzu_summon_blocks(Task* t);

void pazuzu_block_create(Task* t);
bool pazuzu_block_update(Task* t);
bool pazuzu_block_hit(Task* t);
void pazuzu_block_post_update(Task* t);
void pazuzu_block_draw(Task* t);
void pazuzu_block_destroy(Task* t);

void pazuzu_puff_create(Task* t);
bool pazuzu_puff_update(Task* t);
void pazuzu_puff_draw(Task* t);
