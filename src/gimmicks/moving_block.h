// The extending bars: a bar anchored in a 20 x 20 cell that grows out of it in
// one of four directions to a full length and shrinks back to a rest length,
// both at an accelerating speed, as a game flag comes and goes. Type 17 is moving
// terrain: it writes its cells into the dynamic grid, registers a solid box with
// its velocity while it moves and carries or pushes the player. Type 150 is the
// same motion as a damage zone (a blade or spikes that shoot out). Both draw a
// stretched picture or a window of a room's tiles. Game thread only.
//
// Task slots (d the direction, L the length, s the speed along the bar's axis):
//   ints      the placement's parameters (p1 d, p3 full length in tiles, ...)
//   floats[0], [1] the x and y speed (s on the bar's axis, the other 0)
//   floats[2] L    floats[3] the full length     floats[21] the rest length
//   floats[4..9]   start speed, acceleration and top speed out, then back
//   floats[13..16] the picture's source rectangle   floats[17], [18] the draw offset
//   work[0] phase (0 speeding up, 1 at top speed, 2 arrived and waiting)
//   work[1] the strip counter (type 17)   work[2] whole tens of L
//   work[4] the delay and wait counter    work[6] the cell value (type 17)
//   work[7] the sound counter (type 17)   ptrs[0] the room of the tiled kinds
#pragma once

struct Task;

enum : int {
    BAR_AT_REST = 0,
    BAR_EXTENDED = 1,
    BAR_EXTENDING = 2,
    BAR_RETRACTING = 3,
};

enum : int {
    BAR_UP = 0,
    BAR_RIGHT = 1,
    BAR_DOWN = 2,
    BAR_LEFT = 3,
};

enum : int {
    BAR_PHASE_SPEEDING = 0,
    BAR_PHASE_TOP = 1,
    BAR_PHASE_ARRIVED = 2,
};

void gim_moving_block_create(Task* task);
bool gim_moving_block_update(Task* task);
void gim_moving_block_draw(Task* task);
void gim_moving_block_draw_tiles(Task* task);

void gim_moving_platform_create(Task* task);
bool gim_moving_platform_update(Task* task);
void gim_moving_platform_post_update(Task* task);
