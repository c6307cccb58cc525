// Small pieces every effect object of this module shares: its view's scroll,
// corner alphas, cells of the effect sheets, the depth of a depth class, plain
// coloured squares in a quad batch and the counts of the spawners.
// Included by the effects' own sources only. Game thread only.
#pragma once
#include <cmath>
#include <cstdint>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "world/room.h"
#include "world/spawn_at.h"
#include "render/view.h"
#include "world/world.h"

constexpr float FX_PI = 3.14159265358979f;
constexpr float FX_TWO_PI = 2.0f * FX_PI;
constexpr float FX_DEG_TO_RAD = FX_PI / 180.0f;

enum : int32_t {
    FX_BLEND_NORMAL = 2,
    FX_BLEND_ADDITIVE = 4,
    FX_BLEND_MULTIPLY = 9,
    FX_STAGE_TEXTURE_PLUS_COLOUR = 2,
    FX_STAGE_COLOUR_ONLY = 3,
    FX_STAGE_TEXTURE_MINUS_COLOUR = 4,
};

// Flag word 0 bit 0x40000: a screen is open over play (the field-mode controller
// raises it with its warp-destination screen); the effects that test it stand
// still under it.
constexpr uint32_t FX_FW0_MENU_OPEN = 0x40000;

constexpr int FX_SE_PRIORITY = 15;
constexpr float FX_SE_VOLUME = 100.0f / 127.0f;

// A sound of the bank by its id, at the centre.
inline void fx_play(int id, float volume = FX_SE_VOLUME, float pitch = 0.0f)
{
    se_play_entry(se_entry_for_id(id), id, FX_SE_PRIORITY, volume, pitch, 0.5f);
}

// Pause masks: held while play is held (scrolls, menus, windows), or also
// stopped by a time stop.
constexpr uint32_t FX_PAUSE_HELD = TASK_PAUSE_TRANSITION;
constexpr uint32_t FX_PAUSE_HELD_OR_STOPPED = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;

// A depth as the 16-bit stereo depth of the quads.
inline float fx_depth_z(int32_t depth)
{
    return float(int16_t(depth));
}

inline void fx_view_scroll(const Task* t, float& x, float& y)
{
    room_get_scroll(t->view, &x, &y);
}

// Gives a spawned object the view it was made for. A full screen list hands out
// the game's root task instead, which keeps its own.
inline void fx_give_view(Task* t, uint8_t view)
{
    if (t && t != game_root_task)
        t->view = view;
}

inline uint8_t fx_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

inline void fx_set_alpha(Task* t, uint8_t alpha)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = alpha;
}

inline void fx_set_rgb(Task* t, uint8_t red, uint8_t green, uint8_t blue)
{
    for (auto& corner : t->sprite.corner_colours) {
        corner[0] = red;
        corner[1] = green;
        corner[2] = blue;
    }
}

// An alpha kept as a number, clamped into the corners.
inline void fx_set_alpha_clamped(Task* t, float alpha)
{
    fx_set_alpha(t, uint8_t(alpha < 0.0f ? 0.0f : alpha > 255.0f ? 255.0f : alpha));
}

inline const AnimCell* fx_cell(uint16_t set_id, uint16_t cell)
{
    const AnimSet* set = anim_set_by_id(set_id);
    return set && set->cells && cell < set->cell_count ? &set->cells[cell] : nullptr;
}

// The dust clouds' class for effects at the room's creature depth.
inline int32_t fx_creature_class()
{
    return (foreground_depth - object_depth_base - 9) / 2;
}

// A plain rectangle of one colour, for the caller's quad batch.
inline void fx_emit_rect(float left, float top, float right, float bottom, float z, int32_t alpha, int32_t red,
                         int32_t green, int32_t blue)
{
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    for (int v = 0; v < 4; v++) {
        gx_vertex_pos(xs[v], ys[v], z);
        gx_vertex_colour(uint8_t(alpha), uint8_t(red), uint8_t(green), uint8_t(blue));
        gx_vertex_uv(0.0f, 0.0f);
    }
}

// A plain 2 x 2 quad centred on the point, for the caller's quad batch.
inline void fx_emit_dot(float x, float y, float z, int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    fx_emit_rect(x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f, z, alpha, red, green, blue);
}

// The whole part of a float as the processor's truncating conversion gives it: a
// value outside the 32-bit range comes out as the lowest 32-bit number.
inline int32_t fx_whole(float v)
{
    return v > -2147483648.0f && v < 2147483648.0f ? int32_t(v) : INT32_MIN;
}

// A spawner's object count: the whole part as a 16-bit number; 0 makes one
// object, a negative count none (returned as 0).
inline int32_t fx_spawn_count(float v)
{
    const int16_t n = int16_t(fx_whole(v));
    return n == 0 ? 1 : n < 0 ? 0 : n;
}

// A change spread over `frames` updates. A count of none (or fewer) from
// placement or pushed data makes it a change of one update rather than a division
// by zero or a step the wrong way.
inline float fx_per_frame(float change, int32_t frames)
{
    return change / float(frames > 0 ? frames : 1);
}

// A draw of the generator kept to its low bits: one step, then the unstored
// second step of a draw, masked.
inline int32_t fx_draw_masked(int32_t mask)
{
    return rng_hash_mod(rng_next(), 32767) & mask;
}

// A draw below n where n comes from data: one below nothing gives 0, and the draw
// is still made so that the draws after it stay the same.
inline int32_t fx_draw_below(int32_t n)
{
    const int32_t r = rng_below(n);
    return n > 0 ? r : 0;
}

// The cells of the shatter spawners: centres every 20 pixels from 10 pixels in,
// while they lie before the rectangle's far edge. fn(x, y, d, t) gets each centre
// with its distance and direction (radians, 0..2 pi) from the rectangle's middle.
// A rectangle from outside data may be huge: past 32767 rows and cells the
// spawner stops, as no screen list could take more.
template <typename CellFn>
void fx_shatter_grid(float x, float y, float width, float height, CellFn fn)
{
    constexpr int32_t limit = INT16_MAX;
    const int64_t right = fx_whole(x + width), bottom = fx_whole(y + height);
    const float cx = x + width / 2.0f, cy = y + height / 2.0f;
    int32_t steps = 0;
    for (int64_t row = fx_whole(y + 10.0f); row < bottom; row += 20) {
        for (int64_t col = fx_whole(x + 10.0f); col < right; col += 20) {
            if (++steps > limit)
                return;
            const float dx = float(col) - cx, dy = float(row) - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            float t = std::atan2(dy, dx);
            if (t < 0.0f)
                t += FX_TWO_PI;
            fn(float(col), float(row), d, t);
        }
        if (++steps > limit)
            return;
    }
}
