// Effects placed in a room with no play of their own. The ambient particles
// object (type 174) fills a 640 x 480 area with 28 glowing motes that drift with
// a sideways wave and a fading trail, each living a random time before it fades
// and shows up elsewhere; the effect emitter (type 153) raises a burst of
// particles, and optionally a dust cloud, each time its conditions come to hold.
// Game thread only.
//
// Mote slots: ints[0..1] its index and p0; ptrs[0] the owner; work[0] age;
// work[1] lifetime; work[2] the owner's serial; floats[0..1] origin; [2] speed;
// [3] direction (radians); [4] wave phase (degrees); [5..6] the drawn point;
// [7..16] five trail points, newest first; anim_seq the picture. The alpha is
// the sprite's corner alpha.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_AMBIENT_MOTES = 28,
    GIM_MOTE_SHOWING = 0,
    GIM_MOTE_FADING = 1,
    GIM_MOTE_DYING = 2,
    GIM_EFFECT_EMITTER_ARMED = 0,
    GIM_EFFECT_EMITTER_FIRED = 1,
};

enum : int {
    GIM_MOTE_WORK_AGE = 0,
    GIM_MOTE_WORK_LIFETIME = 1,
    GIM_MOTE_FLOAT_DIRECTION = 3,
    GIM_MOTE_FLOAT_PHASE = 4,
    GIM_MOTE_FLOAT_DRAWN_X = 5,
    GIM_MOTE_FLOAT_TRAIL = 7,
};

// Type 174.
void gim_ambient_particles_create(Task* task);
void gim_ambient_particle_create(Task* task);
void gim_ambient_particle_respawn(Task* task);
bool gim_ambient_particle_update(Task* task);
void gim_ambient_particle_draw(Task* task);

// Type 153.
void gim_effect_emitter_create(Task* task);
bool gim_effect_emitter_update(Task* task);
