// Spark and defeat effect objects: the hit spark on the edge of a struck box,
// the glowing particle, the particle fan, the falling spark particle that other
// effects run in their own sub-slot pools, the defeat effect that plays a beaten
// object's sound and rolls its drop, and the guardians' defeat mark with the
// converging sparks that fly into it. The spawners every object calls are
// declared in effects/fx.h; this header holds the objects' callbacks and slots.
// Game thread only.
//
// Task slots:
//   hit spark         state kind; work[0] frame timer, work[1] cell rotation (degrees);
//                     floats[0..1] drawing offset; anim_seq the cell of set 26
//   glow particle     floats[0] speed, floats[1] angle (radians), floats[2..3] velocity;
//                     work[0] hold count, work[1] red, work[2] green, work[3] alpha,
//                     work[9] hold frames; state 0 holding, 1 fading; draw_x/draw_y
//                     the scroll of its view
//   particle fan      ints[0] direction (degrees), ints[1] colour scheme; ptrs[0] its
//                     pool of 5 fan particles; floats[0] glow rotation (degrees),
//                     floats[1] glow scale; work[1] vertices' worth of moving
//                     particles this frame (3 per particle); the glow's alpha is the
//                     sprite's corner alpha
//   defeat effect     ints[0] depth, ints[1] kind, ints[2] drop kind, ints[3] drop
//                     variant, ints[4] drop flag; floats[0..2] drop area x, y, width;
//                     state updates run; work[1] animation counter; anim_seq 0..5
//   defeat mark       ints[0] depth, ints[1] sparks awaited; floats[0] rising speed,
//                     floats[1..2] its screen point; work[0] timer, work[1] sparks
//                     arrived; state 0..6
//   converging spark  ptrs[0] the mark, work[1] its serial; work[0] delay count,
//                     work[2] alpha, work[3] delay; floats[0] turn per frame,
//                     floats[1] angle about the mark, floats[2] radius (radians,
//                     pixels); floats[3..12] five trail points, newest first
//
// Sub-slot words:
//   fan particle      t state (0 moving, 1 finished); floats[0..1] velocity,
//                     [2..3] trail point 1, [4..5] trail point 2; ints[0] angle,
//                     ints[1] scheme; ptrs[0] the fan; vars[0] hold count, [1] red,
//                     [2] green, [3] blue, [4] alpha, [5] hold frames, [6] fan serial
//   falling spark     t state (0 holding, 1 fading, 2 finished); floats[0..1]
//                     velocity, [2] gravity; ints[0] scheme, [1] hold frames,
//                     [2] gravity in thousandths, [3] the parent's work word it
//                     counts into; ptrs[0] the parent; vars[0] hold count, [1] red,
//                     [2] green, [3] blue, [4] alpha, [5] parent serial
#pragma once
#include <cstdint>

#include "core/task.h"

struct SubSlot;

enum : int16_t {
    FX_SPARK_LIST = 16,      // hit sparks, glow particles, defeat effects
    FX_FAN_LIST = 15,        // particle fans
    FX_DEFEAT_MARK_LIST = 15,  // the defeat mark and its converging sparks
};

enum : uint16_t {
    FX_EFFECT_SET = 26,    // "01effect", cut from system texture 1
    FX_EFFECT2_SET = 222,  // "01effect2", also on system texture 1
    FX_FAN_GLOW_CELL = 5,  // of set 222
    FX_CONVERGING_CELL = 104,  // of set 26
    FX_DEFEAT_MARK_FIRST_CELL = 105,
    FX_DEFEAT_MARK_LAST_CELL = 110,
};

enum : int32_t {
    FX_FAN_PARTICLES = 5,
    FX_DEFEAT_MARK_SPARKS = 6,
    FX_HIT_SPARK_DEPTH = -11,
};

// Sparks, glows and fans hold while play is held; defeat effects and the mark
// also hold for a time stop.
constexpr uint32_t FX_PAUSE_MASK_SPARK = TASK_PAUSE_TRANSITION;
constexpr uint32_t FX_PAUSE_MASK_DEFEAT = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;

// Sounds of the defeat effect by kind (0, 1, 2; other kinds as the last), the
// mark's and the converging spark's.
enum : int {
    FX_SE_DEFEAT_0 = 8,
    FX_SE_DEFEAT_1 = 86,
    FX_SE_DEFEAT_OTHER = 84,
    FX_SE_MARK_FULL = 111,
    FX_SE_MARK_RISE = 40,
    FX_SE_SPARK_ARRIVES = 156,
};

// Slots named where callers and tests read them.
enum : int {
    FX_MARK_WORK_ARRIVED = 1,
    FX_FALLING_INT_COUNTER = 3,
};

// ---- hit spark ----
void fx_hit_spark_create(Task* task);
bool fx_hit_spark_update(Task* task);
void fx_hit_spark_draw(Task* task);

// ---- glow particle ----
void fx_glow_particle_create(Task* task);
bool fx_glow_particle_update(Task* task);
void fx_glow_particle_draw(Task* task);

// ---- particle fan ----
void fx_particle_fan_create(Task* task);
bool fx_particle_fan_update(Task* task);
void fx_particle_fan_draw(Task* task);
void fx_fan_particle_init(SubSlot* slot);
bool fx_fan_particle_update(SubSlot* slot);

// ---- falling spark particle ----
// Started by another effect in its own pool with task_subslot_start after pushing,
// in order: the floats angle (radians) and speed; the ints colour scheme, hold
// frames, gravity in thousandths of a pixel per frame per frame and the index n
// of the parent's work word that it counts into; the parent as pointer. Each
// update that leaves it visible adds 1 to the parent's work[n]; the parent draws
// the particles itself. It ends only when the parent ends.
void fx_falling_spark_init(SubSlot* slot);
bool fx_falling_spark_update(SubSlot* slot);
// A falling spark not finished yet as a plain 2 x 2 square at its position less
// the scroll, into the parent's quad batch; false, with nothing emitted, once it
// has finished (or its slot is idle).
bool fx_falling_spark_emit(const SubSlot* slot, float scroll_x, float scroll_y, float z);

// ---- defeat effect ----
void fx_defeat_effect_create(Task* task);
bool fx_defeat_effect_update(Task* task);
void fx_defeat_effect_draw(Task* task);

// ---- defeat mark and converging sparks ----
void fx_defeat_mark_create(Task* task);
bool fx_defeat_mark_update(Task* task);
void fx_defeat_mark_draw(Task* task);
void fx_converging_spark_create(Task* task);
bool fx_converging_spark_update(Task* task);
void fx_converging_spark_draw(Task* task);
