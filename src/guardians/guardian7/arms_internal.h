// What the arms part shares with its glows and sweep streams: their slots and
// numbers. Game thread only.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/task.h"

struct AnimInstance;

namespace guardian7_arms {

enum : int {
    SEGMENTS = 6,
    GLOWS = 7,
    PARTICLES = 64,
    TIP = 6,
    PRIORITY = 15,
    STREAM_PRIORITY = 14,
    SE_SWEEP_0 = 48,
    SE_SWEEP_1 = 113,
    SE_STREAM = 142,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_ADD = 2,
    STAGE_SUBTRACT = 4,
    HAIR_DEPTH = -20,
    HANGING_DEPTH = -10,
    RAISED_DEPTH = -18,
    STREAM_LIST = 10,
    CELL_GLOW_FIRST = 60,
    CELL_GLOW_MIRRORED = 61,
    CELL_PULSE = 56,
    CELL_PARTICLE = 63,
    SEQ_HANG = 0,
    SEQ_RAISE = 1,
    SEQ_SWING = 2,
    // Arms slots.
    INT_BEAM_DAMAGE = 0,
    INT_COOL = 1,
    INT_CHARGE = 2,
    INT_STREAM_DAMAGE = 3,
    PTR_BODY = 0,
    // Slots 1 to 6 hold the six segments, so the glows start at the first slot after them; raising
    // SEGMENTS would make the last segment land on this one.
    PTR_GLOWS = 7,
    WORK_TIMER = 0,
    WORK_BODY_SERIAL = 1,
    WORK_IDLE_FRAMES = 2,
    WORK_KEY_FIRST = 3,  // 3..8
    WORK_VISIBLE = 9,
    WORK_DELAY = 10,
    WORK_BUDGET = 11,
    WORK_SWEEP = 13,
    WORK_GLOW_QUADS = 14,
    WORK_TURN_DOWN = 15,
    WORK_SETUP = 22,
    FLOAT_SWEEP = 0,
    FLOAT_AIM = 1,  // the last angle aimed at the player, degrees
    // Glow sub-slots.
    GLOW_INT_INDEX = 0,
    GLOW_INT_DAMAGE = 1,
    GLOW_PTR_ARMS = 0,
    GLOW_PTR_STREAM = 1,
    GLOW_VAR_STEP = 0,
    GLOW_VAR_FRAME_0 = 1,
    GLOW_VAR_FRAME_1 = 2,
    GLOW_VAR_TICKS = 3,
    GLOW_VAR_ALPHA = 4,
    GLOW_VAR_PULSE_ALPHA = 5,
    GLOW_VAR_STREAM_SERIAL = 6,
    GLOW_FLOAT_ANGLE_0 = 4,
    GLOW_FLOAT_ANGLE_1 = 5,
    GLOW_FLOAT_SPIN = 6,
    GLOW_FLOAT_PULSE = 7,
    // Streams.
    STREAM_INT_DAMAGE = 0,
    STREAM_PTR_ARMS = 0,
    STREAM_PTR_POOL = 1,
    STREAM_WORK_ARMS_SERIAL = 1,
    STREAM_WORK_IN_FLIGHT = 2,
    STREAM_WORK_LAST = 3,
    STREAM_FLOAT_ANGLE = 0,
    PART_PTR_STREAM = 0,
    PART_VAR_STEP = 0,  // 0 idle, 1 to launch, 2 in flight
    PART_FLOAT_VX = 0,
    PART_FLOAT_VY = 1,
    PART_FLOAT_ANGLE = 2,
};

constexpr float SWEEP_X = 319.0f, SWEEP_Y = 250.0f, CENTRE_GLOW_X = 319.0f, CENTRE_GLOW_Y = 230.0f;
constexpr float AIM_X = 20.0f, AIM_Y = 22.0f, SWEEP_AIM = 20.0f;
constexpr float TURN = 0.61f, PARTICLE_SPEED = 20.0f, MARGIN = 80.0f;
constexpr float STREAM_BOX = 39.0f, STREAM_BOX_HALF = 20.0f, PARTICLE_DRAW_Y = 40.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

// Slot 0 holds the body, so segment i sits in slot 1 + i: 0 gives slot 1 and 5 gives slot 6. The
// caller must keep i in 0..5, since 6 would read the glows' slot as an AnimInstance.
inline AnimInstance* segment(const Task* t, int i)
{
    return static_cast<AnimInstance*>(t->ptrs[1 + i]);
}

// fmod keeps the sign of its argument, so a negative remainder is moved up by one full turn: -30
// gives 330, while 725 gives 5 with no correction.
inline float degrees_0_360(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// Both depth fields have to change together, which is why callers should not write depth alone.
// The float copy passes through int16_t, so the two agree for depths in -32768..32767;
// RAISED_DEPTH gives -18 and -18.0.
inline void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}

}  // namespace guardian7_arms
