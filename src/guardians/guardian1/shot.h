// The horizontal homing shot that guardian 1's orb shares its pulse and box with.
// Guardian 1 never fires it: the projectile emitter and the final guardian's last
// form do. Game thread only.
//
// Creation contract: set the spawn position (the centre of the picture), push
//   int 0  speed level n (below 0 counts as 0): 3.15 (n + 1) px a frame across,
//          vertical speed up to 2.45 (n + 1)
//   int 1  damage, the value of its box
//   int 2  not 0 flies right, 0 flies left
//   int 3  picture: 0 cell 4 of set 277 on the field texture, not 0 cell 3 of
//          set 278 on the area texture of the field buffer it is made in
//   ptr 0  the owner (its serial is kept; the shot never looks at it again)
// then slot_spawn(list, guardian1_shot_create).
#pragma once
#include <cstdint>

struct Task;

void guardian1_shot_create(Task* t);
bool guardian1_shot_update(Task* t);
void guardian1_shot_draw(Task* t);
// What the orb and the shot share: one step of the alpha (work 2, 3) and scale
// (float 5, work 4) pulse, and the box of 20 x scale centred on it.
void guardian1_shot_pulse(Task* t);
void guardian1_shot_register_hitbox(Task* t);
