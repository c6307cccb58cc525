// The kulullu (object type 137): a large amphibious creature drawn as a tweened
// model animation of set 163. Submerged it fades out (only its bubbles show), its
// parts only clang against weapons while still hurting by contact; it swims to
// and fro, turns at the screen's sides and at walls, and now and then leaps out.
// Falling into water it dives back; landing on ground it waits, spits four water
// jets that fly out of the screen and rain back with a fading trail, and leaps
// back. Bound to item 63. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 its kind, p2 strength level n
// (0..6: tween speed 1.5 - 0.25 n, top swimming speed (n + 1) x 2.36), p3 life,
// p4 contact damage, p5 the second drop's flag, p6 jet level j, p7 jet damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    KULULLU_SET = 163,
    KULULLU_LEVEL_MAX = 6,  // the tween speed stays 0 or more
    KULULLU_CELL_JET = 16,
    KULULLU_WORK_COUNTER = 0,
    KULULLU_COUNTER_DEFEAT_SOUND = 255,
    KULULLU_WORK_IN_WATER = 2,
    KULULLU_WORK_TWEEN = 4,
    KULULLU_WORK_WAIT = 5,
    KULULLU_WORK_SUBKEY_COUNT = 6,
    KULULLU_WORK_SUBKEY = 7,
    KULULLU_WORK_RIPPLE = 8,  // 8, 9, 10: ripple kinds of parts 2, 3 and 5
    KULULLU_WORK_BUBBLES = 11,
    KULULLU_PTR_ANIM = 0,
    KULULLU_FLOAT_TWEEN_SPEED = 0,
    KULULLU_FLOAT_TOP_SPEED = 1,
    KULULLU_FLOAT_ACCEL = 2,
    KULULLU_FLOAT_REACH = 3,
    KULULLU_FLOAT_VX = 4,
    KULULLU_FLOAT_VY = 5,
    // A jet.
    KULULLU_JET_WORK_HEADING = 0,
    KULULLU_JET_WORK_SOUNDS = 1,
    KULULLU_JET_FLOAT_HEADING = 0,
    KULULLU_JET_FLOAT_VX = 1,
    KULULLU_JET_FLOAT_VY = 2,
    KULULLU_JET_FLOAT_ACCEL = 3,
    KULULLU_JET_FLOAT_TOP = 4,
};

// States of the kulullu.
enum : int32_t {
    KULULLU_WAITING = 0,
    KULULLU_SPITTING = 1,
    KULULLU_DIVING = 2,
    KULULLU_SWIMMING = 3,
    KULULLU_TURNING = 4,
    KULULLU_LEAPING_OUT = 5,
    KULULLU_AIRBORNE = 6,
    KULULLU_LANDING = 7,
    KULULLU_DEFEATED = 8,
    KULULLU_FADING = 9,
};

// States of a jet.
enum : int32_t {
    KULULLU_JET_RISING = 0,
    KULULLU_JET_FALLING = 1,
};

void kulullu_create(Task* t);
bool kulullu_update(Task* t);
void kulullu_post_update(Task* t);
bool kulullu_hit(Task* t);
void kulullu_draw(Task* t);
// Ripples where parts 2, 3 and 5 cross the water's surface.
void kulullu_splash_ripples(Task* t);
// The three-pose loop of model part 2.
void kulullu_cycle_part(Task* t);
// The splash sound and burst where it meets the water.
void kulullu_splash(Task* t);

void kulullu_jet_create(Task* t);
bool kulullu_jet_update(Task* t);
void kulullu_jet_post_update(Task* t);
void kulullu_jet_draw(Task* t);
void kulullu_trail_create(Task* t);
bool kulullu_trail_update(Task* t);
