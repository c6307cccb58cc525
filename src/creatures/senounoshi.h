// Senounoshi (object type 76): walks its floor, turning at walls, ledges and the
// screen's sides, in one of three sizes drawn at its creation. The size sets its
// pace, life, contact damage, boxes and scale, and which weapons it shrugs off;
// only the large one stops to send a beam along the floor at a player ahead of
// it, and standing in the beam drains the player. Drawn from animation set 61
// ("senounoshi.mdd"): 0..5 walking, 6..8 turning, 9 defeated; the beam from
// fixed texel rectangles of the same sheet. Game thread only.
//
// Placement parameters: p0 non-zero faces right (mirrored); p1 drop kind; p2
// strength level L; p3 life and p4 contact damage, both times the size factor
// (1, 2, 3); p6 the drop's value and the drain's period in frames; p7 the
// life a drain period takes.
#pragma once
#include <cstdint>

#include "creatures/row_beam.h"

struct Task;

enum : int {
    SENOUNOSHI_SET = 61,
    SENOUNOSHI_OBJECT_TYPE = 76,
    SENOUNOSHI_SECOND_LOOK_CELL = 30,
};

enum : int32_t {
    SENOUNOSHI_SMALL = 0,
    SENOUNOSHI_MEDIUM = 1,
    SENOUNOSHI_LARGE = 2,
};

// Walker slots (work[0] the cell timer, work[1] the facing).
enum : int {
    SENOUNOSHI_WORK_DELAY = 2,
    SENOUNOSHI_WORK_SIZE = 4,
    SENOUNOSHI_WORK_BEAM_SERIAL = 5,
    SENOUNOSHI_PTR_BEAM = 0,
    SENOUNOSHI_FLOAT_SPEED = 0,
    SENOUNOSHI_FLOAT_SCALE = 3,
    SENOUNOSHI_FLOAT_DRAW = 4,   // 4, 5: the draw offset
    SENOUNOSHI_FLOAT_BOX = 6,    // 6..9: the box offset and size
    SENOUNOSHI_FLOAT_SHIFT = 10, // 10, 11: the texel shift
};

enum : int32_t {
    SENOUNOSHI_WALKING = 0,
    SENOUNOSHI_TURNING = 1,
    SENOUNOSHI_BEAMING = 2,
    SENOUNOSHI_DEFEATED = 3,
};

// The beam: ints 0 its direction (1 right), 1 the drain's period, 2 the drain,
// 3 and 4 the texel shift cut to whole texels.
// Two rows of the row beam (creatures/row_beam.h), its slots and states.
enum : int {
    SENOUNOSHI_BEAM_FLOAT_ROWS = ROW_BEAM_FLOAT_ROWS,
    SENOUNOSHI_BEAM_FLOAT_PHASE = ROW_BEAM_FLOAT_PHASE,
    SENOUNOSHI_BEAM_WORK_HAZARD_SERIAL = ROW_BEAM_WORK_HAZARD_SERIAL,
    SENOUNOSHI_BEAM_WORK_HUM = ROW_BEAM_WORK_HUM,
    SENOUNOSHI_BEAM_PTR_HAZARD = ROW_BEAM_PTR_HAZARD,
    SENOUNOSHI_BEAM_ROWS = 2,
};

enum : int32_t {
    SENOUNOSHI_BEAM_FADING_IN = ROW_BEAM_FADING_IN,
    SENOUNOSHI_BEAM_ON = ROW_BEAM_ON,
    SENOUNOSHI_BEAM_FADING_OUT = ROW_BEAM_FADING_OUT,
};

void senounoshi_create(Task* t);
bool senounoshi_update(Task* t);
bool senounoshi_hit(Task* t);
void senounoshi_post_update(Task* t);
void senounoshi_draw(Task* t);
void senounoshi_destroy(Task* t);
// A player within its band (from 48 above to 50 below its position) and ahead:
// anywhere left of it facing left, more than 100 right of it facing right.
bool senounoshi_player_ahead(const Task* t);

void senounoshi_beam_create(Task* t);
bool senounoshi_beam_update(Task* t);
bool senounoshi_beam_hit(Task* t);
void senounoshi_beam_draw(Task* t);
void senounoshi_beam_destroy(Task* t);
