// Projectiles that guardians and emitter objects fire at the player: the growing
// orb, which flies straight while it grows from a quarter of its size and
// vanishes soon after reaching full size. Game thread only.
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

// Creation callback of the growing orb, made through slot_spawn at its centre
// after pushing the ints facing, power, damage and picture and the float heading.
void shot_growing_orb_create(Task* task);
// update: the picture, the flight and the growth; ends on the third update that
// finds it at full size. Also run by objects that keep the same slots.
bool shot_growing_orb_update(Task* task);
// after-hit: ends with sound 6 when the shield stopped it (attack_hit 1); a blow
// on the player (attack_hit 2) leaves it flying.
bool shot_growing_orb_hit(Task* task);
// post-update: a blockable-shot box of 40 x scale centred on it.
void shot_growing_orb_register_box(Task* task);
void shot_growing_orb_draw(Task* task);
