// Physics particles and the particle emitter: burst particles (soft glowing blots
// of the effect sheet that fade in and out while they drift, grow and turn) and
// shatter pieces (fragments cut from the field's own tile graphics that wait a
// moment, then fly apart and fade) share one layout of 16 creation ints and one
// step; the particle emitter (object type 35) is an invisible placed object that
// emits burst particles with every value drawn between a minimum and a maximum,
// once or periodically while its conditions hold, and warms itself up when it is
// created outside the view. The spawners and the creators other code calls are
// declared in effects/fx.h. Game thread only.
//
// Creation ints of both particles: 0 picture, 1 blend mode (0 normal, 1 additive,
// other multiply; replaced by the blend preset), 2 turn mode (0 with the velocity,
// other by the fixed step of int 12), 3..6 velocity x, y and acceleration x, y in
// hundredths (shatter piece: numerators), 7 life in frames, 8 start alpha, 9 peak
// alpha, 10 start scale and 11 end scale in hundredths, 12 spin step (shatter
// piece turning with its velocity: start rotation), 13 depth class, 14 steps run
// ahead (shatter piece: its start delay and draw layer), 15 draw layer.
//
// Task slots: floats[0] scale (shatter piece: drawn width), [1] cell size
// (shatter piece: drawn height), [3..6] velocity and acceleration, [7] alpha rise,
// [8] alpha, [9] alpha fall per frame, [11] scale growth (shatter piece: its
// scale), [12] end scale (shatter piece: its width again); work[2] rotation
// (degrees); shatter piece work[0] a second start delay; state 0 fading in,
// 1 fading out.
//
// Particle emitter: ints[0..25] the parameters (blend mode, picture and depth
// class of the particles, spawn area width and height, period, particles per
// emission, alpha bound, peak bound, then minimum and maximum of start scale, end
// scale, life, velocity x, acceleration x, velocity y, acceleration y, the turn
// mode and minimum and maximum spin step); work[n] the range (maximum - minimum)
// of the pair starting at parameter n (9, 11, 13, 15, 17, 19, 21, 24); work[14]
// the warm-up count; work[0] the period counter; state 0 running, 1 and 2 paused.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_PARTICLE_INT_LIFE = 7,
    FX_PARTICLE_INT_PEAK = 9,
    FX_PARTICLE_INT_AHEAD = 14,
    FX_PARTICLE_FLOAT_SCALE = 0,
    FX_PARTICLE_FLOAT_ALPHA = 8,
    FX_PARTICLE_WORK_ROTATION = 2,
    FX_EMITTER_WORK_WARM_UP = 14,
    FX_BURST_PARTICLE_LAYER = 10,  // of fx_spawn_burst_particles
    FX_EMITTED_PARTICLE_LAYER = -100,
    FX_PARTICLE_SHEET = 26,
    FX_SHATTER_SHEET = 27,  // cells 8..11, cut from the field's tile picture
};

// One step of a particle: life, alpha, position, velocity and scale; false when
// the particle is to end.
bool fx_particle_step(Task* particle);

bool fx_burst_particle_update(Task* task);
bool fx_burst_particle_spin_update(Task* task);
void fx_burst_particle_draw(Task* task);

void fx_shatter_piece_create(Task* task);
bool fx_shatter_piece_update(Task* task);
bool fx_shatter_piece_spin_update(Task* task);
void fx_shatter_piece_draw(Task* task);

// One emission of the emitter's particles per its parameters.
void fx_particle_emit(Task* emitter);
bool fx_particle_emitter_update(Task* task);
bool fx_particle_emitter_once_update(Task* task);
