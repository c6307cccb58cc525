// Backbeard, the floating eye (object type 77, drawn from animation set 122,
// "anime/backbeard.mdd", and from quads of the second area picture). It fades
// in, then glides toward the player only while the player looks away, opening
// its eye as it comes, and stops and shuts it when looked at. Its eye can be hurt
// only once a game flag has reached a value; until then it is tinted blue and its
// eye only clinks. Dying, it sinks and dissolves into rising puffs, which another
// creature spawns too. Game thread only.
//
// Placement parameters: p1 first drop's variant, p2 strength level L (and the
// first drop's kind), p3 life, p4 contact damage, p5 second drop's flag, p6 the
// guard flag (16 bits), p7 the value the guard flag must reach.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BACKBEARD_SET = 122,
    BACKBEARD_PUFF_CELL = 11,
    BACKBEARD_PUFF_LAYER = 10,
    BACKBEARD_PUFF_SHOWN = 21,
    BACKBEARD_PTR_FOLLOWER = 0,  // the hit proxy that owns the eye box
    BACKBEARD_LID_OPEN = 0,
    BACKBEARD_LID_SHUT = 3,
    BACKBEARD_LID_DEAD = 4,
    // The creature's slots (work[0] the eyelid's and the puffs' timer).
    BACKBEARD_WORK_GUARD = 1,  // 1 while the guard flag holds
    BACKBEARD_WORK_MARK = 2,   // 255 from creation
    BACKBEARD_WORK_AURA_CELL = 3,
    BACKBEARD_WORK_AURA_TIMER = 4,
    BACKBEARD_WORK_SLOTS = 5,
    BACKBEARD_FLOAT_AURA_TURN = 0,  // degrees
    BACKBEARD_FLOAT_BODY_TURN = 1,
    BACKBEARD_FLOAT_SPEED = 2,
    BACKBEARD_FLOAT_CAP = 3,
    BACKBEARD_FLOAT_BOB = 4,
    BACKBEARD_FLOAT_BOB_PHASE = 5,
    BACKBEARD_FLOAT_PUPIL_X = 6,
    BACKBEARD_FLOAT_PUPIL_Y = 7,
    BACKBEARD_FLOAT_PUPIL_REACH = 8,
    BACKBEARD_FLOAT_PUPIL_ANGLE = 9,
    BACKBEARD_FLOAT_HEADING = 10,  // degrees, 0 right, 90 down
    BACKBEARD_FLOAT_SLOTS = 11,  // updates before the puff starts to fade
    // The puff's slots.
    BACKBEARD_PUFF_WORK_AGE = 0,
    BACKBEARD_PUFF_WORK_BLEND = 1,
    BACKBEARD_PUFF_WORK_ROTATION = 2,  // degrees
    BACKBEARD_PUFF_WORK_SPIN = 3,      // degrees per update, -3..3
    BACKBEARD_PUFF_FLOAT_SCALE = 0,
    BACKBEARD_PUFF_FLOAT_GROWTH = 1,
    BACKBEARD_PUFF_FLOAT_RISE = 2,
};

// States.
enum : int32_t {
    BACKBEARD_FADING_IN = 0,
    BACKBEARD_WAITING = 1,
    BACKBEARD_OPENING = 2,
    BACKBEARD_APPROACHING = 3,
    BACKBEARD_LOOKED_AT = 4,
    BACKBEARD_DYING = 5,
    BACKBEARD_DISSOLVING = 6,
};

void backbeard_create(Task* t);
bool backbeard_update(Task* t);
bool backbeard_hit(Task* t);
void backbeard_post_update(Task* t);
void backbeard_draw(Task* t);
// The player's back is turned: its centre and its facing point away from the creature.
bool backbeard_player_looks_away(const Task* t);
// The pupil turns toward the player (at most 6 degrees a frame) and reaches out.
void backbeard_eye_follow(Task* t);
// Speeds up toward the cap and turns toward the player, at most 3 degrees a frame.
void backbeard_steer(Task* t);

// A puff of smoke at the spawn point (no arguments; the caller spawns it with
// slot_spawn): at the front depth on layer 10, cell 11 of set 122 on the second
// area picture. Six draws of the random generator pick its blend, start
// rotation, spin, start scale, growth and rise. It grows (to scale 1), spins and
// rises; after 21 updates it loses 15 alpha per update and ends at alpha 0. No
// boxes.
void backbeard_puff_create(Task* t);
bool backbeard_puff_update(Task* t);
// The cell centred on the puff's position at every scale.
void backbeard_puff_draw(Task* t);
