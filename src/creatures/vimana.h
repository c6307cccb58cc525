// The vimana (object type 113): an unseen spawner that keeps one flying warship
// in its room while its placement's conditions hold. The ship glides in from one
// side, patrols up and down and fires volleys of three shots from the gun ports
// of the face toward the player. Beaten, it breaks apart, has the spawner run the
// placement's actions (the placement stays spawnable), drops two items and drifts
// on for 780 frames as a deck the player can ride, then falls away and fades. A
// placement with p4 below 1 gives that deck from the start, unarmed.
// The ship holds no room slot: it lives on task list 4 beside its spawner and
// ends with it, when the player leaves its field or room, or when its fall ends.
// Its hull is drawn in quads from the area picture; its break-up and its shots
// use model set 132 ("vimana.mdd"). Blows reach it through a hit proxy.
// Game thread only.
//
// Parameters: p0 entry side (non-zero: from 130 px left, gliding right); p1, p2
// amount and kind of the first drop; p3 patrol level; p4 life; p5 contact damage;
// p6 experience of the second drop; p7 handed to the shots; p8 shot level.
// A ship's ints: p0..p8, then the field and room it was made in; pointer 0 the
// spawner. A shot's ints: side (1 flies right), p7, p8.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    VIMANA_SET = 132,
    VIMANA_SHOT_CELL = 7,
    VIMANA_SHIP_LIST = 4,
    // The spawner.
    VIMANA_SPAWNER_PTR_SHIP = 0,
    VIMANA_SPAWNER_WORK_SERIAL = 0,
    VIMANA_SPAWNER_WORK_REQUEST = 1,  // the ship's call for the placement's actions
    // The ship.
    VIMANA_INT_FIELD = 9,
    VIMANA_INT_ROOM = 10,
    VIMANA_PTR_SPAWNER = 0,
    VIMANA_PTR_MODEL = 1,
    VIMANA_PTR_PROXY = 2,
    VIMANA_WORK_VOLLEY = 0,
    VIMANA_WORK_FRAME_TIMER = 1,
    VIMANA_WORK_FRAME_PERIOD = 2,
    VIMANA_WORK_RECOIL = 3,  // six counters, ports 2..7
    VIMANA_WORK_PORT = 9,
    VIMANA_WORK_SHOTS = 10,
    VIMANA_WORK_STEP = 11,
    VIMANA_WORK_AIM = 12,
    VIMANA_WORK_FIRE = 13,
    VIMANA_WORK_SPAWNER_SERIAL = 14,
    VIMANA_WORK_BOTTOM_ALPHA = 15,
    VIMANA_WORK_RIDING = 16,
    VIMANA_WORK_SLOTS = 17,
    VIMANA_FLOAT_TOP_SPEED = 0,
    VIMANA_FLOAT_BOB_ANGLE = 1,
    VIMANA_FLOAT_BOB = 2,
    VIMANA_FLOAT_DISTANCE = 3,
    VIMANA_FLOAT_SPEED = 4,
    VIMANA_FLOAT_SLOTS = 5,
    // A shot.
    VIMANA_SHOT_FLOAT_SPEED = 0,
    VIMANA_SHOT_FLOAT_BOX_X = 1,
};

// The spawner's states.
enum : int32_t {
    VIMANA_SPAWNING = 0,
    VIMANA_CONDITIONS_FAILED = 1,
};

// The ship's motion states.
enum : int32_t {
    VIMANA_ENTRY = 0,
    VIMANA_PATROL_UP = 1,
    VIMANA_PATROL_DOWN = 2,
    VIMANA_FALLING = 3,
};

// The ship's volley states.
enum : int32_t {
    VIMANA_AIMING = 0,
    VIMANA_UPPER_VOLLEY = 1,
    VIMANA_LOWER_VOLLEY = 2,
    VIMANA_BREAKING_UP = 3,
    VIMANA_ADRIFT = 4,
    VIMANA_FALLEN = 5,
    VIMANA_JUST_DESTROYED = 33,
    VIMANA_ENTERING = 255,
};

void vimana_create(Task* t);
bool vimana_spawner_update(Task* t);
void vimana_ship_create(Task* t);
bool vimana_ship_update(Task* t);
void vimana_ship_queue_draw(Task* t);
bool vimana_ship_hit(Task* t);
void vimana_ship_draw(Task* t);
void vimana_ship_post_update(Task* t);
void vimana_shot_create(Task* t);
bool vimana_shot_update(Task* t);
bool vimana_shot_hit(Task* t);
void vimana_shot_post_update(Task* t);
void vimana_shot_draw(Task* t);
