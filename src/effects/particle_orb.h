// The particle orb: a launcher that rides on its parent and throws a stream of
// spinning, growing particles diagonally downward, one every third frame, until
// the parent's word tells it to stop. Each particle is a blockable shot with its
// own hit proxy. Game thread only.
//
// Orb slots (a room object; its position follows the parent):
//   ptrs[0]   the parent; work[1] its serial at creation
//   ptrs[1]   the SubSlotPool of its 64 particles
//   ints[0]   speed level: the particles fly (level + 1) x 4.25 a frame
//   ints[1]   damage, the value of each particle's box
//   ints[2]   side: 0 down and to the left (120..160 degrees), other values
//             down and to the right (20..60 degrees); 0 right, 90 down
//   ints[3]   picture: 0 set 277 on the guardian picture (cells 14..17), other
//             set 278 on the second area texture (cells 13..16)
//   ints[4]   n: launching stops once the parent's work[n] is below 1
//   floats[0..1]  its offset from the parent's position
//   work[0]   launch timer; work[2] particles launched or flying this frame;
//   work[3]   the last particle launched (-1 none); work[5] the first cell
//   anim_seq  the animation set (277 or 278)
//   state     0 launching, 1 stopped (waiting for the last particles)
//
// Particle (a sub-slot; t its state word: 0 waiting, 1 launch asked, 2 flying):
//   ints[0] side, ints[1] its index; ptrs[0] the orb, ptrs[1] its hit proxy;
//   floats[0] speed, [1..2] velocity, [3] sideways travel, [4] spin in degrees,
//   [5] scale; vars[0] picture timer, vars[1] picture 0..3, vars[2] orientation
#pragma once
#include <cstdint>

struct SubSlot;
struct Task;

enum : int {
    PARTICLE_ORB_COUNT = 64,
    PARTICLE_WAITING = 0,
    PARTICLE_LAUNCH = 1,
    PARTICLE_FLYING = 2,
};

// Creation callback: the parent pushes itself as pointer 0, the ints speed level,
// damage, side, picture and n, the offset as floats 0 and 1, and calls slot_spawn.
void shot_particle_orb_create(Task* task);
// update: ends with its parent, or once stopped when no particle was counted in
// the last frame; launches one particle every third update and runs the pool.
bool shot_particle_orb_update(Task* task);
// post-update: a blockable-shot box of 39 x 39 per flying particle, owned by its proxy.
void shot_particle_orb_register_box(Task* task);
// after-hit: a particle whose proxy was stopped by the shield waits again, with sound 6.
bool shot_particle_orb_hit(Task* task);
void shot_particle_orb_draw(Task* task);
// A particle's init: its hit proxy, a follower of the orb. Without one it stays
// waiting for good.
void shot_particle_orb_part_init(SubSlot* slot);
