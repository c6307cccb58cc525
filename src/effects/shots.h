// Projectiles that guardians and emitter objects fire at the player: the growing
// orb, which flies straight while it grows from a quarter of its size and
// vanishes soon after reaching full size, and what it shares with the particle
// orb (effects/particle_orb.h). Game thread only.
//
// Growing orb slots (a room object: x, y its centre in room pixels):
//   ints[0]   facing: 0 draws the picture mirrored
//   ints[1]   power p: speed 2 (p + 1) a frame, growth 0.0066 (p + 1) a frame
//   ints[2]   damage, the value of its box
//   ints[3]   picture: 0 set 277 on the guardian picture, other set 278 on the
//             second area texture of its field buffer
//   floats[0] heading in radians (0 right, growing toward down), jittered at creation
//   floats[1..2] velocity; floats[3] scale (0.25 at creation); floats[4] growth
//   work[0]   picture timer; work[1] frames at full size; work[2] animation set;
//   work[3]   its first cell; anim_seq the picture 0..2 added to it
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t {
    SHOT_GUARDIAN_ATTACK_SET = 277,  // "b08-attack", on the guardian picture
    SHOT_AREA_ATTACK_SET = 278,      // "hell", on the second area texture
};

// A draw like rng_below's (one step of rng_state), masked with `mask` instead
// of taken modulo.
int32_t shot_masked_draw(int32_t mask);
// The orbs' picture: choice 0 puts the sprite on the guardian picture and gives
// set 277, any other choice the second area texture of the task's field buffer
// and set 278.
uint16_t shot_orb_picture(Task* task, int32_t picture);

// Creation callback of the growing orb, made through slot_spawn at its centre
// after pushing the ints facing, power, damage and picture and the float heading.
void shot_growing_orb_create(Task* task);
// The flight and growth from the power (ints[1]) and the heading (floats[0],
// jittered here), the first picture, the timers at 0: what every orb that runs
// the shared callbacks sets at its creation.
void shot_growing_orb_launch(Task* task);
// The same with the heading taken as it is, for an orb that draws its own spread.
void shot_growing_orb_set_off(Task* task);
// update: the picture, the flight and the growth; ends on the third update that
// finds it at full size. Also run by objects that keep the same slots.
bool shot_growing_orb_update(Task* task);
// after-hit: ends with sound 6 when the shield stopped it (attack_hit 1); a blow
// on the player (attack_hit 2) leaves it flying.
bool shot_growing_orb_hit(Task* task);
// post-update: a blockable-shot box of 40 x scale centred on it.
void shot_growing_orb_register_box(Task* task);
void shot_growing_orb_draw(Task* task);
