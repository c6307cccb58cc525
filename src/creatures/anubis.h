// The anubis (object type 107): a giant jackal-headed warrior drawn as a model
// animation of set 131 ("anime/anubis.mdd"). It drops into its screen, lands
// with a quake and, after each pause, picks an action from where the player
// stands: a strike, a charge to the left, a step to the right, a leap either way,
// or a long cast that sends a homing orb (in this file) after the player. Only a
// player holding item 54 can hurt it; without it every blow clangs. Its defeat
// waits for a leap's landing, then darkens in a long fade that pays out halfway.
// Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 its kind, p2 speed level
// (f = 1.5 - 0.25 p2, charge speed (p2 + 1) x 1.87), p3 life, p4 contact damage,
// p5 the limbs' contact damage in the leap left, p6 the second drop's
// experience, p7..p11 the orb's arguments, p12 the weapon's damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ANUBIS_SET = 131,
    ANUBIS_CELL_ORB = 23,
    ANUBIS_ITEM_BLADE = 54,  // held, blows hurt it (and the orb drains gently)
    ANUBIS_PART_BODY = 2,
    ANUBIS_PART_WEAPON = 10,
    ANUBIS_PART_GLOW = 20,
    ANUBIS_GLOW_PARTS = 21,  // the glow shows only on keys with this many parts
};

// Sequences of the set.
enum : uint16_t {
    ANUBIS_SEQ_STAND = 0,
    ANUBIS_SEQ_STRIKE_LOW = 1,
    ANUBIS_SEQ_STRIKE_HIGH = 2,
    ANUBIS_SEQ_WIND_UP = 3,
    ANUBIS_SEQ_CHARGE = 4,
    ANUBIS_SEQ_STEP = 5,
    ANUBIS_SEQ_LEAP_RIGHT = 6,
    ANUBIS_SEQ_LEAP_LEFT = 7,
    ANUBIS_SEQ_CAST = 8,
    ANUBIS_SEQ_CHANNEL = 9,
    ANUBIS_SEQ_DROP = 10,
    ANUBIS_SEQ_LANDING = 11,
    ANUBIS_SEQ_DEFEAT = 12,
    ANUBIS_SEQ_BODY_POSES = 13,
};

enum : int {
    ANUBIS_PTR_MODEL = 0,
    ANUBIS_PTR_PROXY = 1,
};

enum : int {
    ANUBIS_WORK_STEP = 0,  // the landing step, the pause timer, the channel timer
    ANUBIS_WORK_PAUSE = 1,
    ANUBIS_WORK_SUB = 2,
    ANUBIS_WORK_GLOW = 3,
    ANUBIS_WORK_GLOW_WANTED = 4,
    ANUBIS_WORK_FRAME = 5,  // the key of the body's pose sequence
    ANUBIS_WORK_SLOTS = 6,
};

enum : int {
    ANUBIS_FLOAT_F = 0,
    ANUBIS_FLOAT_CHARGE = 1,
    ANUBIS_FLOAT_SPEED = 2,
    ANUBIS_FLOAT_VY = 3,
    ANUBIS_FLOAT_LEAP = 4,
    ANUBIS_FLOAT_SLOTS = 5,
};

enum : int32_t {
    ANUBIS_DROPPING = 0,
    ANUBIS_LANDING = 1,
    ANUBIS_SETTLING = 2,
    ANUBIS_STANDING = 3,
    ANUBIS_STRIKING = 4,
    ANUBIS_WINDING_UP = 5,
    ANUBIS_CHARGING = 6,
    ANUBIS_STEPPING = 7,
    ANUBIS_LEAPING_LEFT = 8,
    ANUBIS_CASTING = 9,
    ANUBIS_CHANNELLING = 10,
    ANUBIS_RECOVERING = 11,
    ANUBIS_LEAPING_RIGHT = 12,
    ANUBIS_DEFEATED = 13,
    ANUBIS_FADING = 14,
};

// The action the stand picks: the state, with the strike's sub-step (1 low).
struct AnubisChoice {
    int32_t state;
    int32_t sub;
};
// dy = player centre y - y, dx = (x + 195) - player centre x, sx the screen x.
AnubisChoice anubis_choose(float dx, float dy, float sx);

void anubis_create(Task* t);
bool anubis_update(Task* t);
bool anubis_hit(Task* t);
void anubis_post_update(Task* t);
void anubis_draw(Task* t);
void anubis_pick_part2_pose(Task* t);

// ---- the orb ----

// Int arguments: level, drain period and amount without item 54, with it; the
// anubis as pointer.
enum : int {
    ANUBIS_ORB_PTR_OWNER = 0,
    ANUBIS_ORB_PTR_HAZARD = 1,
    ANUBIS_ORB_WORK_HOMING = 0,
    ANUBIS_ORB_WORK_OWNER_SERIAL = 1,
    ANUBIS_ORB_WORK_SPIN = 2,
    ANUBIS_ORB_WORK_SPIN_STEP = 3,
    ANUBIS_ORB_WORK_HAZARD_SERIAL = 4,
    ANUBIS_ORB_WORK_SOUND = 5,
    ANUBIS_ORB_WORK_SLOTS = 6,
    ANUBIS_ORB_FLOAT_SCALE = 0,
    ANUBIS_ORB_FLOAT_TOP = 1,
    ANUBIS_ORB_FLOAT_SPEED = 2,
    ANUBIS_ORB_FLOAT_HEADING = 3,  // degrees
    ANUBIS_ORB_FLOAT_SLOTS = 4,
};

enum : int32_t {
    ANUBIS_ORB_FADING_IN = 0,
    ANUBIS_ORB_GROWING = 1,
    ANUBIS_ORB_HUNTING = 2,
    ANUBIS_ORB_FADING_OUT = 3,
};

// The heading turned at most 6 degrees the shorter way toward the target
// (both in degrees, 0..360).
float anubis_orb_turn(float heading, float target);

void anubis_orb_create(Task* t);
bool anubis_orb_update(Task* t);
bool anubis_orb_hit(Task* t);
void anubis_orb_post_update(Task* t);
void anubis_orb_draw(Task* t);
void anubis_orb_destroy(Task* t);
void anubis_orb_home(Task* t);
