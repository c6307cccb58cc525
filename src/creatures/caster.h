// The casters (object type 85): four walkers that walk the screen's floors, change
// floors and cast, and two gliders whose beam or chain stays tied to them. Guardian 6
// also makes them as images of its opening and as summoned casters. Their spells
// share one shot object; the images fire an angled shot. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 variant (0 mage, 1 sorceress,
// 2 druid, 3 witch, 4 white mage, 5 black mage), p2 drop kind, p3 level S, p4 life,
// p5 contact damage, p6 the defeat's value, p7 cast cool-down, p8 casts a volley,
// p9 frames on the last casting cell, p10..p12 the spell stages' speed levels,
// p13..p15 their damages, p16..p18 their life spans, p19 mode (0 placed, 1 image,
// 2 or more summoned), p20 the image's shot heading in degrees. Pointer 0: the
// guardian that made it (modes 1 and 2).
#pragma once

#include <cstdint>

struct Task;

enum : uint16_t {
    MAGE_SET = 48,
    SORCERESS_SET = 50,
    DRUID_SET = 47,
    WITCH_SET = 46,
    WHITEMAGE_SET = 105,
    BLACKMAGE_SET = 104,
    MAGE_IMAGE_SHOT_SET = 219,  // the angled shot's trail and head cells, on the field texture
    MAGE_IMAGE_TRAIL_CELL = 63,
    MAGE_IMAGE_HEAD_CELL = 64,
};

enum : int32_t {
    MAGE_VARIANT_MAGE = 0,
    MAGE_VARIANT_SORCERESS = 1,
    MAGE_VARIANT_DRUID = 2,
    MAGE_VARIANT_WITCH = 3,
    MAGE_VARIANT_WHITE = 4,
    MAGE_VARIANT_BLACK = 5,
};

// States. Walkers and gliders share the first two and the guardian's.
enum : int32_t {
    MAGE_WALK = 0,
    MAGE_TURN = 1,
    MAGE_RISE = 2,
    MAGE_DROP = 3,
    MAGE_IDLE = 4,
    MAGE_CAST = 5,
    MAGE_RUN = 6,
    MAGE_DEFEATED = 7,
    MAGE_GLIDE = 0,
    MAGE_WINDUP = 2,
    MAGE_HOLD = 3,  // a glider's beam or chain runs, then the aura fades
    MAGE_GLIDER_DYING = 4,
    MAGE_IMAGE_APPEARING = 255,
    MAGE_IMAGE_WAITING = 256,
    MAGE_IMAGE_LEAVING = 257,
    MAGE_SUMMONED_APPEARING = 1024,
};

// Work slots of a caster (0 and 1 are the pattern's timer and facing).
enum : int {
    MAGE_WORK_SET = 2,
    MAGE_WORK_PERIOD = 3,
    MAGE_WORK_RUN_PERIOD = 4,  // walkers
    MAGE_WORK_GLOW = 4,        // gliders: the dying copy's alpha, 255 at creation
    MAGE_WORK_VOLLEY = 5,      // walkers; the mage's and the witch's decision timer too
    MAGE_WORK_GLIDE_TIMER = 5, // gliders' decision timer
    MAGE_WORK_TURN_STEP = 6,
    MAGE_WORK_RETURN = 7,      // walkers: the state a turn goes back to
    MAGE_WORK_AURA = 7,        // gliders: 0..255
    MAGE_WORK_WAVE = 8,        // walkers: the rise's wave phase
    MAGE_WORK_AIM = 8,         // black mage: the aim in whole degrees
    MAGE_WORK_COOL = 9,        // walkers: cast cool-down
    MAGE_WORK_SPELL = 9,       // gliders: the running spell's serial
    MAGE_WORK_DECIDE = 10,     // the sorceress's and the druid's decision timer
    MAGE_WORK_GUARDIAN = 11,   // the guardian's serial
    MAGE_WORK_SIDE = 12,       // the rise's weave side, +1 or -1
    MAGE_WORK_MODE = 13,
    MAGE_WORK_SLOTS = 14,
};
enum : int {
    MAGE_FLOAT_SPEED = 0,
    MAGE_FLOAT_WALK_TOP = 1,
    MAGE_FLOAT_WALK_ACCEL = 2,
    MAGE_FLOAT_RUN_TOP = 3,
    MAGE_FLOAT_RUN_ACCEL = 4,
    MAGE_FLOAT_TARGET_Y = 5,
    MAGE_FLOAT_BASE_X = 6,
    MAGE_FLOAT_WAVE = 7,        // the weave's coefficient
    MAGE_FLOAT_GLOW_SCALE = 8,  // a dying glider's copy
    MAGE_FLOAT_AIM = 9,         // black mage, degrees
    MAGE_FLOAT_SLOTS = 10,
};
enum : int {
    MAGE_PTR_GUARDIAN = 0,
    MAGE_PTR_SPELL = 1,
};

// Shot kinds (int argument 0).
enum : int32_t {
    MAGE_SHOT_BOLT = 0,
    MAGE_SHOT_BALL = 1,
    MAGE_SHOT_ORB = 2,
    MAGE_SHOT_WITCH = 3,
    MAGE_SHOT_WITCH_SPLIT = 4,
    MAGE_SHOT_WITCH_LAST = 5,
    MAGE_SHOT_BEAM = 6,
    MAGE_SHOT_CHAIN = 7,
};
// Shot states that tests look for.
enum : int32_t {
    MAGE_BALL_FLYING = 0,
    MAGE_BALL_PILLAR = 1,
    MAGE_BALL_FADING = 2,
    MAGE_ORB_FADING = 2,  // chain orbs
    MAGE_BEAM_FADING = 1,
};
// Work slots of a shot (0 is the pattern's timer).
enum : int {
    MAGE_SHOT_WORK_DIR = 1,
    MAGE_SHOT_WORK_AGE = 2,
    MAGE_SHOT_WORK_SET = 3,
    MAGE_SHOT_WORK_PERIOD = 4,
    MAGE_SHOT_WORK_DAMAGE = 5,
    MAGE_SHOT_WORK_BITS = 6,
    MAGE_SHOT_WORK_HEADING = 7,  // whole degrees
    MAGE_SHOT_WORK_SERIAL = 8,   // the leader's (caster, previous orb, guardian)
    MAGE_SHOT_WORK_SLOTS = 9,
};
enum : int {
    MAGE_SHOT_FLOAT_DRAW_X = 0,
    MAGE_SHOT_FLOAT_DRAW_Y = 1,
    MAGE_SHOT_FLOAT_BOX_X = 2,
    MAGE_SHOT_FLOAT_BOX_Y = 3,
    MAGE_SHOT_FLOAT_BOX_W = 4,
    MAGE_SHOT_FLOAT_BOX_H = 5,
    MAGE_SHOT_FLOAT_VX = 6,  // the speed of the level shots
    MAGE_SHOT_FLOAT_VY = 7,
    MAGE_SHOT_FLOAT_COS = 8,
    MAGE_SHOT_FLOAT_SIN = 9,
    MAGE_SHOT_FLOAT_LENGTH = 10,  // beam; the angled shot's distance
    MAGE_SHOT_FLOAT_TAIL = 11,
    MAGE_SHOT_FLOAT_GROWTH = 12,
    MAGE_SHOT_FLOAT_ANGLE = 13,  // chain orbs, degrees
    MAGE_SHOT_FLOAT_SPIN = 14,
    MAGE_SHOT_FLOAT_SPIN_TOP = 15,
    MAGE_SHOT_FLOAT_START_X = 16,
    MAGE_SHOT_FLOAT_START_Y = 17,
    MAGE_SHOT_FLOAT_SLOTS = 18,
};
enum : int {
    MAGE_SHOT_PTR_LEADER = 0,
};

// ---- casters ----
void mage_create(Task* t);
bool mage_walker_update(Task* t);
bool mage_update(Task* t);
bool sorceress_update(Task* t);
bool druid_update(Task* t);
bool witch_update(Task* t);
bool mage_hit(Task* t);
void mage_post_update(Task* t);
void mage_draw(Task* t);
bool mage_glider_update(Task* t);
bool whitemage_update(Task* t);
bool blackmage_update(Task* t);
bool mage_glider_hit(Task* t);
void mage_glider_post_update(Task* t);
void whitemage_draw(Task* t);
void blackmage_draw(Task* t);
void mage_destroy(Task* t);
// A walker's cast: false while the cool-down runs.
bool mage_start_cast(Task* t);
// A walker's move to another floor band: false when none qualifies.
bool mage_find_floor(Task* t);

// ---- spells ----
void mage_shot_create(Task* t);
bool mage_shot_update(Task* t);
bool sorceress_shot_update(Task* t);
bool druid_shot_update(Task* t);
bool witch_shot_update(Task* t);
void mage_shot_post_update(Task* t);
void sorceress_pillar_post_update(Task* t);
void mage_shot_draw(Task* t);
// The spells' after-hit, also installed on guardian 1's projectiles: attack
// result 1 plays sound 6 and ends the shot, 2 ends it silently, 0 keeps it.
bool mage_shot_hit(Task* t);
bool whitemage_beam_update(Task* t);
void whitemage_beam_post_update(Task* t);
void whitemage_beam_draw(Task* t);
bool blackmage_chain_update(Task* t);
void blackmage_chain_link_create(Task* t);
bool blackmage_chain_link_update(Task* t);
void blackmage_chain_post_update(Task* t);
void blackmage_chain_draw(Task* t);

// The images' angled shot: int 0 the image's variant (its layer is 7 + it), int 1
// the heading in degrees, pointer 0 the guardian, whose work slot 2 counts arrivals.
void mage_angled_shot_create(Task* t);
bool mage_angled_shot_update(Task* t);
void mage_angled_shot_draw(Task* t);
