// The fly lord (object type 84): a creature made of flies. Placed with p0 = 0 it
// is a nest that, struck, releases twenty flies which hover and fly back into its
// column. Otherwise it is a fly lord: struck, it glides as a swarm along an ellipse
// across its screen, pauses, spits flies at the player and swoops; once the
// swarm's own hit points are gone it turns into a model creature (animation set
// 124) that hovers amid orbiting flies, fires aimed flies and charges in series of
// rushes. Its flies and its blue afterimages live in this file too.
// Game thread only.
//
// Placement parameters: p0 form (0 nest), p1 first drop's amount, p2 its kind,
// p3 glide rate level, p4 the swarm's hit points, p5 the swarm's contact damage,
// p6 strength level s (0..6), p7 the true form's life, p8 its contact damage,
// p9 fly strength m, p10 fly life, p11 fly damage, p12 the second drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BEELZEBUB_FRY_SET = 124,
    BEELZEBUB_FRY_PTR_MODEL = 0,
    BEELZEBUB_FRY_PTR_PROXY = 1,
    BEELZEBUB_FRY_LAYER = 10,
    BEELZEBUB_FRY_ORBITERS = 30,
    BEELZEBUB_FRY_LEVEL_MAX = 6,
};

// Work slots.
enum : int {
    BEELZEBUB_FRY_WORK_TIMER = 0,
    BEELZEBUB_FRY_WORK_DIR = 1,  // glide direction (0 angle rising); the orbiter count in the true form
    BEELZEBUB_FRY_WORK_STEP = 2,
    BEELZEBUB_FRY_WORK_ALPHA = 3,  // the swarm pictures' alpha
    BEELZEBUB_FRY_WORK_WING = 4,
    BEELZEBUB_FRY_WORK_PHASE = 5,  // pause sub-phase; the second wing counter
    BEELZEBUB_FRY_WORK_WING_COUNT = 6,
    BEELZEBUB_FRY_WORK_WING2_COUNT = 7,
    BEELZEBUB_FRY_WORK_AIM = 8,  // aim (degrees); shake offset; charge series done
    BEELZEBUB_FRY_WORK_SWARM_LIFE = 9,
    BEELZEBUB_FRY_WORK_CHARGE_PHASE = 10,
    BEELZEBUB_FRY_WORK_WING_PERIOD = 11,
    BEELZEBUB_FRY_WORK_WING2_PERIOD = 12,
    BEELZEBUB_FRY_WORK_HOVER = 13,
    BEELZEBUB_FRY_WORK_CHARGES = 14,
    BEELZEBUB_FRY_WORK_BUZZ = 15,
    BEELZEBUB_FRY_WORK_SLOTS = 16,
};

// Float slots.
enum : int {
    BEELZEBUB_FRY_FLOAT_NEST = 0,  // the nest column's height, 80 full
    BEELZEBUB_FRY_FLOAT_SPEED = 1,
    BEELZEBUB_FRY_FLOAT_BOB = 2,
    BEELZEBUB_FRY_FLOAT_BOB_ANGLE = 3,
    BEELZEBUB_FRY_FLOAT_CENTRE_X = 4,
    BEELZEBUB_FRY_FLOAT_CENTRE_Y = 5,
    BEELZEBUB_FRY_FLOAT_RADIUS = 6,
    BEELZEBUB_FRY_FLOAT_ANGLE = 7,
    BEELZEBUB_FRY_FLOAT_RATE = 8,  // glide rate; the charge top speed from the transformation on
    BEELZEBUB_FRY_FLOAT_PACE = 9,
    BEELZEBUB_FRY_FLOAT_ACCEL = 10,
    BEELZEBUB_FRY_FLOAT_HEADING = 11,
    BEELZEBUB_FRY_FLOAT_SLOTS = 12,
};

enum : int32_t {
    BEELZEBUB_FRY_RESTING = 0,
    BEELZEBUB_FRY_RELEASING = 1,
    BEELZEBUB_FRY_RELEASED = 2,
    BEELZEBUB_FRY_WAITING = 3,
    BEELZEBUB_FRY_GLIDING = 4,
    BEELZEBUB_FRY_PAUSING = 5,
    BEELZEBUB_FRY_SPITTING = 6,
    BEELZEBUB_FRY_SWOOPING = 7,
    BEELZEBUB_FRY_TRANSFORMING = 8,
    BEELZEBUB_FRY_HOVERING = 9,
    BEELZEBUB_FRY_CHARGING = 10,
    BEELZEBUB_FRY_CALLING_OFF = 11,
    BEELZEBUB_FRY_DEFEATED = 12,
    BEELZEBUB_FRY_BURNING_OUT = 13,
};

// The flies: ints kind, strength m, life, damage and (kinds 3, 4) the aim.
enum : int32_t {
    BEELZEBUB_FRY_FLY_NEST = 0,
    BEELZEBUB_FRY_FLY_ORBITER = 1,
    BEELZEBUB_FRY_FLY_AIMED = 3,
    BEELZEBUB_FRY_FLY_SPAT = 4,
};
enum : int32_t {
    // Kinds 1, 3, 4 (kind 0: 0 darting out, 1 hovering, 2 returning).
    BEELZEBUB_FRY_FLY_ORBITING = 0,
    BEELZEBUB_FRY_FLY_HOVERING = 1,
    BEELZEBUB_FRY_FLY_STRAIGHT = 2,
    BEELZEBUB_FRY_FLY_AWAY = 3,
    BEELZEBUB_FRY_FLY_HOMING = 4,
    BEELZEBUB_FRY_FLY_FADING = 5,
};
enum : int {
    BEELZEBUB_FRY_FLY_WORK_TIMER = 0,
    BEELZEBUB_FRY_FLY_WORK_SERIAL = 1,
    BEELZEBUB_FRY_FLY_WORK_CELL = 2,
    BEELZEBUB_FRY_FLY_WORK_DELAY = 3,
    BEELZEBUB_FRY_FLY_FLOAT_SPEED = 0,   // kind 0; kind 1: the orbit's height
    BEELZEBUB_FRY_FLY_FLOAT_DIR = 1,     // kind 0 (radians); kind 1: the orbit rate
    BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_Y = 2,
    BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_X = 4,
    BEELZEBUB_FRY_FLY_FLOAT_TOP_SPEED = 6,
    BEELZEBUB_FRY_FLY_FLOAT_A = 7,  // x velocity; orbit angle; speed or course (radians)
    BEELZEBUB_FRY_FLY_FLOAT_B = 8,  // y velocity; flight direction
    BEELZEBUB_FRY_FLY_FLOAT_RADIUS = 9,
    BEELZEBUB_FRY_FLY_FLOAT_SLOTS = 10,
    BEELZEBUB_FRY_FLY_CELL = 3,  // cells 3 and 4
};

void beelzebub_fry_create(Task* t);
void beelzebub_fry_queue_draw_dormant(Task* t);
bool beelzebub_fry_update(Task* t);
bool beelzebub_fry_hit(Task* t);
void beelzebub_fry_post_update(Task* t);
void beelzebub_fry_draw(Task* t);
// Poses part 4 (group bit 1) and parts 2, 3 (group bit 2) from the wing keys.
void beelzebub_fry_pose_wings(Task* t, int groups);
void beelzebub_fry_flap(Task* t);
void beelzebub_fry_glide_step(Task* t);
void beelzebub_fry_spawn_orbiter(Task* t);

void beelzebub_fry_fly_create(Task* t);
bool beelzebub_fry_fly_update(Task* t);
bool beelzebub_fry_nest_fly_update(Task* t);
bool beelzebub_fry_fly_hit(Task* t);
void beelzebub_fry_fly_post_update(Task* t);
void beelzebub_fry_fly_draw(Task* t);
void beelzebub_fry_orbiter_destroy(Task* t);

void beelzebub_fry_afterimage_create(Task* t);
bool beelzebub_fry_afterimage_update(Task* t);
