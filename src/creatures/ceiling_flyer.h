// The ceiling flyer (object type 2): hangs from a ceiling breathing, drops when
// nothing holds it up, when terrain fills it, when the box it hangs from moves
// or when its rest runs out, then flies the screen in eight headings, bouncing
// off an inner margin, and after a long flight perches on a ceiling again. One
// blow kills it. Drawn from rows of 40 x 40 cells on "02comenemy.png" (fields
// 19..21: on the field's creature sheet). Game thread only.
//
// Placement parameters: p0 non-zero starts it flying; p1 drop kind; p3 non-zero
// the fast variant; p4 contact damage.
//
// The update and the heading choice are also run by the guardian of boss-room
// slots 12 to 14 on a record of its own: they read and write only these fields
// (and x, y, life, state, anim_seq, view, sprite alpha), and work in screen
// coordinates between entry and exit.
#pragma once
#include <cstdint>

#include "creatures/pattern.h"

struct Task;

enum : int {
    CREATURE2_INT_COUNT = 29,  // hanging: breathing counter; flying: frames on the current heading
    CREATURE2_INT_TIME = 30,   // hanging: rest countdown; dropping, flying, perching: frames in the state
    CREATURE2_WORK_WINGS = 0,  // CREATURE2_WINGS_*
    CREATURE2_WORK_WING_COUNT = 1,
    CREATURE2_WORK_EDGES = 2,       // margin bounces taken: 1 left, 2 right, 4 top, 8 bottom
    CREATURE2_WORK_OUTSIDE = 3,     // frames in a row outside the inner area
    CREATURE2_WORK_STRAIGHT = 4,    // frames on one heading before a new one
    CREATURE2_WORK_WING_PERIOD = 5, // a wing frame lasts this + 1 frames
    CREATURE2_FLOAT_ROW = 10,       // texel row of the normal variant's cells
    CREATURE2_FLOAT_SPEED_CAP = 25,
    CREATURE2_FLOAT_TURN_RATE = 26,  // degrees a frame; once dead, the fall speed
    CREATURE2_FLOAT_TURN_STEP = 27,
    CREATURE2_FLOAT_TARGET = 28,
    CREATURE2_FLOAT_SPEED = 29,
    CREATURE2_FLOAT_TUMBLE = 30,  // rotation of the drawn death pose
    CREATURE2_FLOAT_HEADING = 31,  // degrees, 0 up, clockwise
};

// States.
enum : int32_t {
    CREATURE2_HANGING = 0,
    CREATURE2_DROPPING = 1,
    CREATURE2_FLYING = 2,
    CREATURE2_PERCHING = 3,
    CREATURE2_DYING = 4,
};

// Wing modes.
enum : int32_t {
    CREATURE2_WINGS_FOLDED = 0,
    CREATURE2_WINGS_FLAPPING = 1,
    CREATURE2_WINGS_FALLING = 2,
};

// The body while it hangs, and in flight.
constexpr CreatureRect CREATURE2_HANGING_BOX = {10, 0, 20, 40};
constexpr CreatureRect CREATURE2_FLYING_BOX = {2, 2, 36, 36};

void creature2_create(Task* t);
// A rest of 120..239 frames (one step of the generator).
int32_t creature2_rest();
bool creature2_update(Task* t);
// A new target heading, multiples of 45 with the diagonals twice as likely, and
// the turn step toward it.
void creature2_pick_heading(Task* t);
// Speed up toward the cap and turn one step toward the target.
void creature2_steer(Task* t);
void creature2_queue_draw(Task* t);
void creature2_post_update(Task* t);
bool creature2_hit(Task* t);
// The after-hit's work with the defeat effect's kind and the drop's flag: one
// blow kills (a pushed block only while it hangs), with the red flash, the dying
// state and its tumble; false once the fade is over.
bool creature2_take_blow(Task* t, int8_t defeat_kind, int32_t drop_flag);
void creature2_draw(Task* t);
void creature2_draw_fast(Task* t);
