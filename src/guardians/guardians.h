// The guardians of the guardian rooms, one creator per controller slot, and the
// state they share. The guardian-room controller creates each on list 15 with
// the entering gate's ints 1..31 as its ints 0..30; the guardian calls
// bossroom_exit when its fight ends. Game thread only.
#pragma once
#include <cstdint>

// The words the guardians share (guardian_state_words, guardian_active,
// guardian_counter) are the guardian room's state.
#include "world/bossroom_state.h"

struct Task;

void guardian0_create(Task* task);
void guardian1_create(Task* task);
void guardian2_create(Task* task);
void guardian3_create(Task* task);
void guardian4_create(Task* task);
void guardian5_create(Task* task);
void guardian6_create(Task* task);
// The draw callback that guardian 6's bolt segments share with the bolt trap's:
// the picture of the shape in work[1] (0..6), turned by work[0] degrees about
// the view position, additive, with corner 0's alpha. It leaves the view
// position in draw_x, draw_y.
void guardian6_sprite_draw(Task* task);
void guardian7_create(Task* task);
void guardian8_create(Task* task);
void guardian9_create(Task* task);
// Slot 9's creature's destroy: the room's exit (by the creature's life), then the
// creature's own destroy.
void guardian9_release(Task* task);
// Slots 12, 13 and 14, told apart by the gate's parameters: a one-hit flyer on
// object type 2's update (p0 non-zero starts it flying, p3 the fast look); it
// leaves the room when it ends.
void guardian12_create(Task* task);
void guardian12_body_create(Task* task);
void guardian12_register_hitboxes(Task* task);
bool guardian12_hit(Task* task);
void guardian12_release(Task* task);
