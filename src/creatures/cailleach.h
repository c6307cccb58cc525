// The cailleach (object type 100): a creature that never walks. It vanishes,
// glides to a spot it draws at random on the screen (floor right below), comes
// back there, casts one spell at the player and vanishes again. It is struck and
// hurts only in cells 3 to 5. Drawn additively from set 67, mirrored by p0.
//
// The spell travels from under the cailleach through the terrain toward the
// player and breaks out of it as a pillar that grows up to five segments in one
// of eight directions, stands, and shatters into drifting shards. Game thread only.
//
// Placement parameters: p0 facing (non-zero mirrored; it never turns), p1 drop
// kind, p2 speed level L (frame delay D = 8 - L), p3 life, p4 contact damage,
// p5 the drop's extra argument, p6 the pillar's growth level G, p7 its damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    CAILLEACH_SET = 67,
    CAILLEACH_SECOND_LOOK_CELL = 29,
    CAILLEACH_WORK_TIMER = 0,
    CAILLEACH_WORK_CAST = 1,
    CAILLEACH_WORK_DELAY = 2,
    CAILLEACH_FLOAT_DEST_X = 0,
    CAILLEACH_FLOAT_DEST_Y = 1,
    CAILLEACH_FLOAT_SHIFT = 2,  // u, then v
    // The spell.
    CAILLEACH_SPELL_WORK_TIMER = 0,
    CAILLEACH_SPELL_WORK_SEGMENTS = 1,
    CAILLEACH_SPELL_WORK_DIRECTION = 2,
    CAILLEACH_SPELL_WORK_GROW_DELAY = 3,
    CAILLEACH_SPELL_FLOAT_VX = 0,
    CAILLEACH_SPELL_FLOAT_VY = 1,
    CAILLEACH_SPELL_FLOAT_UX = 2,
    CAILLEACH_SPELL_FLOAT_UY = 3,
    CAILLEACH_SPELL_FLOAT_DIRECTION = 4,
    CAILLEACH_SPELL_FLOAT_SHIFT = 5,
    CAILLEACH_SPELL_SEGMENTS = 5,
    // A shard group.
    CAILLEACH_SHARD_WORK_TIMER = 0,
    CAILLEACH_SHARD_WORK_COUNT = 1,
    CAILLEACH_SHARD_FLOAT_PIVOT_X = 0,
    CAILLEACH_SHARD_FLOAT_PIVOT_Y = 1,
    CAILLEACH_SHARD_FLOAT_DIRECTION = 2,
    CAILLEACH_SHARD_FLOAT_FIRST = 3,  // dx, dy, drift angle for each shard
    CAILLEACH_SHARD_FLOAT_SHIFT = 24,
};

// States of the cailleach.
enum : int32_t {
    CAILLEACH_MATERIALISING = 0,
    CAILLEACH_CASTING = 1,
    CAILLEACH_VANISHING = 2,
    CAILLEACH_GLIDING = 3,
    CAILLEACH_DYING = 6,
};
// States of the spell.
enum : int32_t {
    CAILLEACH_SPELL_TRAVELLING = 0,
    CAILLEACH_SPELL_GROWING = 1,
    CAILLEACH_SPELL_STANDING = 2,
    CAILLEACH_SPELL_SHATTERING = 3,
};
// Shard group kinds.
enum : int32_t {
    CAILLEACH_SHARD_TOP = 0,
    CAILLEACH_SHARD_MIDDLE = 1,
    CAILLEACH_SHARD_BASE = 2,
};

void cailleach_create(Task* t);
bool cailleach_update(Task* t);
void cailleach_post_update(Task* t);
bool cailleach_hit(Task* t);
void cailleach_draw(Task* t);
// Writes the destination (floats 0 and 1, a room position).
void cailleach_find_destination(Task* t);

void cailleach_spell_create(Task* t);
bool cailleach_spell_update(Task* t);
void cailleach_spell_post_update(Task* t);
bool cailleach_spell_hit(Task* t);
void cailleach_spell_draw(Task* t);
void cailleach_pillar_draw(Task* t);

void cailleach_shard_create(Task* t);
bool cailleach_shard_update(Task* t);
void cailleach_shard_draw(Task* t);
