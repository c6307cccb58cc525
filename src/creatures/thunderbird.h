// The thunderbird (object type 119): a large flyer that fades in as a white
// silhouette, flies onto an ellipse round the middle of the screen and circles
// on it, turning to the player. Left uncharged for 300 frames it charges a
// lightning aura: the aura takes the weapons' blows (only sparks, each costing
// energy) and hurts at a touch. Charged, it fires fans of three shots and now
// and then dashes across to the opposite point of the ellipse, firing as it
// goes, until its energy is spent and the aura fades. Blows on its body reach it
// through a follower, which cancels hits for 15 frames after each one it lets in.
// Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 its kind, p2 strength level,
// p3 life, p4 contact damage uncharged, p5 the experience of the second drop,
// p6 shot strength level, p7 shot damage and contact damage charged.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    THUNDERBIRD_SET = 133,
    THUNDERBIRD_CELL_TURN = 6,
    THUNDERBIRD_CELL_DOWN = 7,
    THUNDERBIRD_CELL_AURA = 8,
    THUNDERBIRD_CELL_SHOT = 9,
    THUNDERBIRD_PTR_FOLLOWER = 0,
};

// Work slots (work[0] is the pattern's frame timer, work[1] its facing).
enum : int {
    THUNDERBIRD_WORK_DELAY = 2,      // frames per wing-beat cell
    THUNDERBIRD_WORK_TURN = 3,       // 0 none, 1 and 2 the two steps of a turn
    THUNDERBIRD_WORK_DIRECTION = 4,  // 1: the circling angle grows
    THUNDERBIRD_WORK_CHARGE = 5,     // 0..255: the aura's alpha
    THUNDERBIRD_WORK_AURA_ANGLE = 6,
    THUNDERBIRD_WORK_AURA_TIMER = 7,
    THUNDERBIRD_WORK_AURA_INDEX = 8,
    THUNDERBIRD_WORK_IDLE = 9,  // uncharged circling frames; charged, the dash request
    THUNDERBIRD_WORK_ENERGY = 10,
    THUNDERBIRD_WORK_DECISION = 11,
    THUNDERBIRD_WORK_DOWN_SOUND = 12,  // the struck-down sound is still to play
    THUNDERBIRD_WORK_SLOTS = 13,
};

enum : int {
    THUNDERBIRD_FLOAT_APPROACH_CAP = 0,
    THUNDERBIRD_FLOAT_CIRCLE_CAP = 1,
    THUNDERBIRD_FLOAT_CHARGED_CAP = 2,
    THUNDERBIRD_FLOAT_DASH_CAP = 3,
    THUNDERBIRD_FLOAT_SPEED = 4,  // px a frame flying to a point, degrees a frame circling
    THUNDERBIRD_FLOAT_ANGLE = 5,  // the circling angle, degrees
    THUNDERBIRD_FLOAT_TARGET_X = 6,
    THUNDERBIRD_FLOAT_TARGET_Y = 7,
    THUNDERBIRD_FLOAT_AURA_SCALE = 8,
    THUNDERBIRD_FLOAT_SLOTS = 9,
};

enum : int32_t {
    THUNDERBIRD_APPEARING = 0,
    THUNDERBIRD_APPROACHING = 1,
    THUNDERBIRD_CIRCLING = 2,
    THUNDERBIRD_CHARGED = 3,
    THUNDERBIRD_DASHING = 4,
    THUNDERBIRD_DISCHARGING = 5,
    THUNDERBIRD_STRUCK_DOWN = 6,
    THUNDERBIRD_DYING = 7,
};

enum : int32_t {
    THUNDERBIRD_FULL_ENERGY = 200,
    THUNDERBIRD_VOLLEY_COST = 10,
    THUNDERBIRD_DASH_COST = 40,
};

void thunderbird_create(Task* t);
bool thunderbird_update(Task* t);
bool thunderbird_hit(Task* t);
void thunderbird_post_update(Task* t);
void thunderbird_draw(Task* t);

void thunderbird_flap_step(Task* t);
void thunderbird_aura_step(Task* t);
void thunderbird_circle_step(Task* t);
// Three shots at the player and 37 degrees to either side, from 20 px out.
void thunderbird_fire_volley(Task* t);
// The point of the ellipse at the angle (degrees), in room pixels of the bird's view.
void thunderbird_ellipse_point(const Task* t, float degrees, float& x, float& y);

// Work slots of a shot; its creation arguments are ints shot strength and
// damage, floats the flight angle in degrees and in radians (float slots 0 and 1
// then hold its velocity).
enum : int {
    THUNDERBIRD_SHOT_WORK_COUNTER = 0,
    THUNDERBIRD_SHOT_WORK_ROTATION = 1,
    THUNDERBIRD_SHOT_WORK_FRAME = 2,
    THUNDERBIRD_SHOT_WORK_SLOTS = 3,
};
void thunderbird_shot_create(Task* t);
bool thunderbird_shot_update(Task* t);
void thunderbird_shot_post_update(Task* t);
void thunderbird_shot_draw(Task* t);
