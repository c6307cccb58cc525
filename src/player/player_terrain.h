// The player's terrain routines: dust at its feet, settling against ceilings,
// floors, solid boxes and carriers, and the push-outs from boxes and solid cells
// it has entered. Game thread only.
#pragma once
#include <cstdint>

struct Task;
struct CollPoint;

void player_spawn_dust(Task* player, uint8_t kind, float ox, float oy, float width);
// Screen top, ceiling, head box and landing while in the air.
void player_settle_in_air(Task* player);
// The box and the ground under a standing player; state 0 when there is neither.
// The ground probe's answer.
CollPoint player_settle_on_carrier(Task* player);
// Out of the boxes at the centre column; *landed becomes 1 on a landing on a box.
void player_push_out_of_boxes(Task* player, uint8_t* landed);
void player_side_box_push(Task* player);
void player_push_out_of_solid(Task* player);
// The head line down to the next cell boundary.
void player_snap_head_down(Task* player);

// The box under a standing player's feet: stands it on a box its centre column
// was over before the box moved, and takes the box's carry. With note_override,
// a carrier of kind 4, or of kind 2 turning (its int slot 13 neither 0 nor 180),
// lifts the screen-top limit.
void player_stand_on_box(Task* player, bool note_override);
// The box the last segment query met under the feet: its top, its owner as the
// carrier for kind 2 until the feet reach the screen's bottom.
void player_take_box_top(Task* player);
// Where a carrier's top lies, by its own convention.
float player_carrier_top(const Task* carrier);
