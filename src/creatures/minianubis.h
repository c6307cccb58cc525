// The minianubis (object type 104): a hovering walker (animation set 77 on system
// texture 2) that bobs as it goes and turns at walls and at the screen's sides.
// When the player is level with it and ahead it raises its arms and casts a beam
// of four rows (creatures/row_beam.h) reaching from its hands to the first solid
// cell or the screen's side; while the player stands in a lit row the beam
// drains the player's life, unless the player holds item 54. When the player
// leaves the line it lets the beam fade, lowers its arms and casts again or walks
// on. Cells: 0..5 walking, 6 and 7 turning, 8 defeated, 9..11 arms rising.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength level
// L (speed 0.38 (L + 1), a cell every 11 - 2L frames); p3 life; p4 contact
// damage; p5 drop flag; p6 the drain's period in frames; p7 the life a period
// takes. Game thread only.
#pragma once
#include <cstdint>

#include "creatures/row_beam.h"

struct Task;

enum : int {
    MINIANUBIS_SET = 77,
    // Slots (work[0] the frame counter, work[1] the facing).
    MINIANUBIS_WORK_PHASE = 2,        // the bob's phase in degrees
    MINIANUBIS_WORK_PERIOD = 3,       // a cell lasts this + 1 frames
    MINIANUBIS_WORK_LOWERING = 4,     // holding: 1 once the arms come down
    MINIANUBIS_WORK_BEAM_SERIAL = 5,
    MINIANUBIS_FLOAT_SPEED = 0,
    MINIANUBIS_FLOAT_BOB = 1,
    MINIANUBIS_PTR_BEAM = 0,
    MINIANUBIS_BEAM_ROWS = 4,
};

enum : int32_t {
    MINIANUBIS_WALKING = 0,
    MINIANUBIS_TURNING = 1,
    MINIANUBIS_RAISING = 2,
    MINIANUBIS_HOLDING = 3,
    MINIANUBIS_DYING = 4,
};

enum : uint16_t {
    MINIANUBIS_CELL_WALK_LAST = 5,
    MINIANUBIS_CELL_TURN = 6,
    MINIANUBIS_CELL_TURN_LAST = 7,
    MINIANUBIS_CELL_DEFEATED = 8,
    MINIANUBIS_CELL_ARMS = 9,
    MINIANUBIS_CELL_ARMS_UP = 11,
};

void minianubis_create(Task* t);
bool minianubis_update(Task* t);
void minianubis_post_update(Task* t);
bool minianubis_hit(Task* t);
void minianubis_draw(Task* t);
// A player level with it (from 48 above to 80 below its position) on the side it faces.
bool minianubis_player_ahead(const Task* t);

void minianubis_beam_create(Task* t);
bool minianubis_beam_update(Task* t);
bool minianubis_beam_hit(Task* t);
void minianubis_beam_draw(Task* t);
void minianubis_beam_destroy(Task* t);
