/*
 * Runs short-lived sprites that fade in, move, grow and fade out, and the emitter that supplies
 * them over time. A spawner pushes sixteen ints in the order of the particle's slots; creation
 * converts them to per-frame floats, and the update turns the picture and hands over to one shared
 * step for life, alpha, motion and scale. Shatter pieces put a delay in front of the same updates
 * and use some slots with other meanings. The emitter makes burst particles, and while warming up
 * it tells them how many steps to run ahead inside their creation.
 */
#include "effects/particles.h"

#include <algorithm>
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/slot.h"

namespace {

enum : int {
    P_INT_PICTURE = 0,
    P_INT_BLEND = 1,
    P_INT_TURN = 2,
    P_INT_VX = 3,
    P_INT_VY = 4,
    P_INT_AX = 5,
    P_INT_AY = 6,
    P_INT_START_ALPHA = 8,
    P_INT_START_SCALE = 10,
    P_INT_END_SCALE = 11,
    P_INT_SPIN = 12,
    P_INT_CLASS = 13,
    P_INT_LAYER = 15,
    P_FLOAT_CELL = 1,       // burst particle: the cell's size
    P_FLOAT_HEIGHT = 1,     // shatter piece: the drawn height
    P_FLOAT_VX = 3,
    P_FLOAT_VY = 4,
    P_FLOAT_AX = 5,
    P_FLOAT_AY = 6,
    P_FLOAT_RISE = 7,
    P_FLOAT_FALL = 9,
    P_FLOAT_GROWTH = 11,
    // Shares float 11 with the growth. This works because a piece's end scale equals its scale, so
    // the step never reads the growth.
    P_FLOAT_PIECE_SCALE = 11,
    P_FLOAT_END_SCALE = 12,
    P_WORK_DELAY = 0,       // shatter piece
    P_FADING_IN = 0,
    P_FADING_OUT = 1,
    // particle emitter
    E_INT_BLEND = 0,
    E_INT_PICTURE = 1,
    E_INT_CLASS = 2,
    E_INT_AREA_W = 3,
    E_INT_AREA_H = 4,
    E_INT_PERIOD = 5,
    E_INT_COUNT = 6,
    E_INT_ALPHA = 7,
    E_INT_PEAK = 8,
    E_INT_START_SCALE = 9,
    E_INT_END_SCALE = 11,
    E_INT_LIFE = 13,
    E_INT_VX = 15,
    E_INT_AX = 17,
    E_INT_VY = 19,
    E_INT_AY = 21,
    E_INT_TURN = 23,
    E_INT_SPIN = 24,
    E_WORK_COUNTER = 0,
    E_RUNNING = 0,
    E_PAUSED = 1,
    E_WAITING = 2,
};

// The pairs (minimum, maximum) of the emitter's parameters; the range of the pair
// from parameter n is kept in work[n].
constexpr int emitter_pairs[8] = {E_INT_START_SCALE, E_INT_END_SCALE, E_INT_LIFE, E_INT_VX,
                                  E_INT_AX,          E_INT_VY,        E_INT_AY,   E_INT_SPIN};

struct BurstPicture {
    uint16_t cell;
    float size;
};
constexpr BurstPicture burst_pictures[2] = {{14, 80.0f}, {25, 120.0f}};

struct ShatterPicture {
    uint16_t cell;
    float width;
};
constexpr ShatterPicture shatter_pictures[4] = {{8, 24.0f}, {9, 28.0f}, {10, 26.0f}, {11, 26.0f}};
constexpr float SHATTER_HEIGHT = 20.0f;

int32_t particle_blend_preset(int32_t mode)
{
    return mode == 0 ? FX_BLEND_NORMAL : mode == 1 ? FX_BLEND_ADDITIVE : FX_BLEND_MULTIPLY;
}

// What both particles set up alike: the blend preset, the alpha and its rise to
// the peak over the first third of the life and its fall over the rest.
void particle_setup_alpha(Task* t)
{
    // Replaces the pushed mode by its preset, so this must run once per particle: a second pass
    // would take the preset for a mode.
    int32_t& blend = t->ints[P_INT_BLEND];
    blend = particle_blend_preset(blend);
    const int32_t life = t->ints[FX_PARTICLE_INT_LIFE];
    const int32_t start = t->ints[P_INT_START_ALPHA], peak = t->ints[FX_PARTICLE_INT_PEAK];
    t->floats[FX_PARTICLE_FLOAT_ALPHA] = float(start);
    fx_set_alpha_clamped(t, float(start));
    // With life 30, start 30 and peak 160 the alpha rises by 130 / 10 = 13 and falls by 160 / 20 =
    // 8 a frame.
    t->floats[P_FLOAT_RISE] = fx_per_frame(float(peak - start), life / 3);
    t->floats[P_FLOAT_FALL] = fx_per_frame(float(peak), life - life / 3);
    t->state = P_FADING_IN;
}

void particle_finish_setup(Task* t, int32_t layer)
{
    t->depth = fx_class_depth(t->ints[P_INT_CLASS]);
    t->z = fx_depth_z(t->depth);
    t->layer = layer;
    t->life = 1;
    t->pause_mask = FX_PAUSE_HELD;
    t->orient = 0;
    fx_view_scroll(t, t->draw_x, t->draw_y);
}

// The alpha into the corners and the rotation into 0..360 once, before a draw.
int32_t particle_prepare_draw(Task* t)
{
    fx_set_alpha_clamped(t, t->floats[FX_PARTICLE_FLOAT_ALPHA]);
    int32_t& rotation = t->work[FX_PARTICLE_WORK_ROTATION];
    // The callers cast the angle to uint16_t, where -30 would become 65506; one turn added makes
    // it 330.
    if (rotation < 0)
        rotation += 360;
    else if (rotation > 360)
        rotation -= 360;
    gx_set_blend_preset(t->ints[P_INT_BLEND]);
    return rotation;
}

// A shatter piece waits out its two delays in place; true while it waits.
bool shatter_piece_waits(Task* t)
{
    // The delays follow each other: 3 and 4 hold the piece for 7 updates and it moves in the
    // eighth. Life, alpha and position stay untouched meanwhile.
    if (t->work[P_WORK_DELAY] >= 1) {
        t->work[P_WORK_DELAY]--;
        return true;
    }
    fx_view_scroll(t, t->draw_x, t->draw_y);
    if (t->ints[FX_PARTICLE_INT_AHEAD] >= 1) {
        t->ints[FX_PARTICLE_INT_AHEAD]--;
        return true;
    }
    return false;
}

// A value between the minimum at parameter n and its maximum.
int32_t emitter_between(const Task* t, int n)
{
    // 64 bits keep the product from overflowing. For the pair 20 and 50 the range is 30: draw 50
    // gives 20 + 15 = 35, and draw 33 gives 20 + 9 = 29, as the division drops the fraction.
    const int64_t r = rng_below(101);
    return t->ints[n] + int32_t(r * t->work[n] / 100);
}

// A point within the spawn area: the draw times the area's size, in hundredths.
float emitter_offset(int32_t size)
{
    return float(rng_below(101) * size) / 100.0f;
}

}  // namespace

// ================================================================ shared step

bool fx_particle_step(Task* t)
{
    int32_t& life = t->ints[FX_PARTICLE_INT_LIFE];
    // False here or below ends the particle, so the updates that call this step pass its result on
    // unchanged.
    if (life < 1)
        return false;
    life--;
    float& alpha = t->floats[FX_PARTICLE_FLOAT_ALPHA];
    if (t->state == P_FADING_IN) {
        // Once the peak is reached, one frame goes by with the alpha unchanged before the fall
        // begins. Life 30, start 30 and peak 160 give ten frames up by 13, one at 160, then 19
        // down by 8, ending at 8.
        if (float(t->ints[FX_PARTICLE_INT_PEAK]) > alpha)
            alpha += t->floats[P_FLOAT_RISE];
        else
            t->state = P_FADING_OUT;
    } else {
        if (!(alpha > 0.0f))
            return false;
        alpha -= t->floats[P_FLOAT_FALL];
    }
    // The position takes the speed from before this frame's acceleration. The drift shifts the
    // particle without entering its speed, so it neither builds up nor affects the rolling of the
    // picture.
    t->x += t->floats[P_FLOAT_VX] + arena_drift.x;
    t->y += t->floats[P_FLOAT_VY] + arena_drift.y;
    t->floats[P_FLOAT_VX] += t->floats[P_FLOAT_AX];
    t->floats[P_FLOAT_VY] += t->floats[P_FLOAT_AY];
    float& scale = t->floats[FX_PARTICLE_FLOAT_SCALE];
    const float end = t->floats[P_FLOAT_END_SCALE];
    if (end > scale)
        scale += t->floats[P_FLOAT_GROWTH];
    else
        scale = end;
    return true;
}

// ================================================================ burst particle

void fx_spawn_burst_particles(int16_t list, uint8_t view, int32_t cls, float x, float y, float width, float height)
{
    const float cx = x + width / 2.0f, cy = y + height / 2.0f;
    for (int32_t n = fx_spawn_count(width * height / 1800.0f); n > 0; n--) {
        const float px = x + width * float(rng_below(101)) * 0.01f;
        const float py = y + height * float(rng_below(101)) * 0.01f;
        const float dx = px - cx, dy = py - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        float t = std::atan2(dy, dx);
        if (t < 0.0f)
            t += FX_TWO_PI;
        const int32_t life = 20 + rng_below(30);
        // Speed grows with the distance from the centre and is pushed in hundredths. A particle 50
        // right of and 40 above the centre gets about 30 and -80, or 0.3 and -0.8 a frame; the
        // downward 5, or 0.05, halts its rise after 16 frames.
        for (int32_t v : {0, 0, 0, fx_whole(0.6f * d * std::cos(t)), fx_whole(2.0f * d * std::sin(t)), 0, 5, life, 30,
                          160, 180, 200, 0, cls, 0, int32_t(FX_BURST_PARTICLE_LAYER)})
            task_push_int(v);
        world_spawn_at(px, py);
        fx_give_view(slot_spawn(list, fx_burst_particle_create), view);
    }
}

void fx_burst_particle_create(Task* t)
{
    sprite_init_on_system_texture1(&t->sprite);
    const BurstPicture& picture = burst_pictures[t->ints[P_INT_PICTURE] == 0 ? 0 : 1];
    t->anim_seq = picture.cell;
    t->floats[P_FLOAT_CELL] = picture.size;
    t->draw_fn = fx_burst_particle_draw;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;
    t->work[FX_PARTICLE_WORK_ROTATION] = 0;

    const float scale = float(t->ints[P_INT_START_SCALE]) / 100.0f;
    const float end = float(t->ints[P_INT_END_SCALE]) / 100.0f;
    t->floats[FX_PARTICLE_FLOAT_SCALE] = scale;
    t->floats[P_FLOAT_VX] = float(t->ints[P_INT_VX]) / 100.0f;
    t->floats[P_FLOAT_VY] = float(t->ints[P_INT_VY]) / 100.0f;
    t->floats[P_FLOAT_AX] = float(t->ints[P_INT_AX]) / 100.0f;
    t->floats[P_FLOAT_AY] = float(t->ints[P_INT_AY]) / 100.0f;
    particle_setup_alpha(t);
    t->floats[P_FLOAT_END_SCALE] = end;
    t->floats[P_FLOAT_GROWTH] = fx_per_frame(end - scale, t->ints[FX_PARTICLE_INT_LIFE]);

    // Steps run ahead give an emitter's warm-up particles the age they would have.
    t->update_fn = t->ints[P_INT_TURN] != 0 ? fx_burst_particle_spin_update : fx_burst_particle_update;
    // Must follow the setup of speed, alpha and scale, since it runs real updates. The emitter
    // leaves out lives no longer than this number, so frames remain afterwards: life 50 run 30
    // ahead keeps 20.
    for (int32_t i = 0; i < t->ints[FX_PARTICLE_INT_AHEAD]; i++)
        t->update_fn(t);
    particle_finish_setup(t, t->ints[P_INT_LAYER]);
}

// Rolls the picture with its sideways speed: 6.25 a frame turns it about 27 degrees. The step
// comes last, so the turn uses the same speed the particle moves with in this frame.
bool fx_burst_particle_update(Task* t)
{
    fx_view_scroll(t, t->draw_x, t->draw_y);
    t->work[FX_PARTICLE_WORK_ROTATION] += fx_whole(std::min(t->floats[P_FLOAT_VX] * 4.32f, 180.0f));
    return fx_particle_step(t);
}

bool fx_burst_particle_spin_update(Task* t)
{
    fx_view_scroll(t, t->draw_x, t->draw_y);
    t->work[FX_PARTICLE_WORK_ROTATION] += t->ints[P_INT_SPIN];
    return fx_particle_step(t);
}

void fx_burst_particle_draw(Task* t)
{
    const int32_t rotation = particle_prepare_draw(t);
    const float scale = t->floats[FX_PARTICLE_FLOAT_SCALE];
    // Half the scaled cell, so the picture stays centred while it grows: size 80 at scale 1.8
    // starts 72 up and left.
    const float offset = -t->floats[P_FLOAT_CELL] * scale * 0.5f;
    anim_draw_cell(FX_PARTICLE_SHEET, t->anim_seq, t, uint16_t(rotation), scale, scale, 0.0f, 0.0f, offset, offset);
}

// ================================================================ shatter piece

void fx_spawn_shatter_pieces(int16_t list, uint8_t view, int32_t cls, float x, float y, float width, float height)
{
    int32_t parity = 0;
    fx_shatter_grid(x, y, width, height, [&](float px, float py, float d, float t) {
        const int32_t picture = rng_below(4);
        const int32_t life = 40 + rng_below(20);
        // The second part is drawn first.
        const int32_t turn_b = rng_below(180);
        // The draws reach 180 and 179, so the sum is 0..359. As the pushed turn is 0, creation
        // takes it as the starting angle and not as a spin.
        const int32_t rotation = rng_below(181) + turn_b;
        const int32_t delay = rng_below(7);
        // Start and peak are both 255, so a piece begins at full alpha and its first step already
        // goes over to fading.
        for (int32_t v : {picture, 0, 0, fx_whole(2.12f * d * std::cos(t)), fx_whole(3.0f * d * std::sin(t)), 0, 8,
                          life, 255, 255, 100, 100, rotation, cls, delay, parity})
            task_push_int(v);
        parity ^= 1;
        world_spawn_at(px, py);
        fx_give_view(slot_spawn(list, fx_shatter_piece_create), view);
    });
}

void fx_shatter_piece_create(Task* t)
{
    room_init_tile_sprite(&t->sprite, t->field_buf);
    const int32_t picture_index = t->ints[P_INT_PICTURE];
    // An index outside 0..2 takes the last entry, so the table is not read beyond its ends.
    const ShatterPicture& picture = shatter_pictures[picture_index >= 0 && picture_index <= 2 ? picture_index : 3];
    t->anim_seq = picture.cell;
    const float scale = float(t->ints[P_INT_START_SCALE]) / 100.0f;
    // For a piece this slot holds the drawn width, not a factor; the factor itself goes to
    // P_FLOAT_PIECE_SCALE.
    t->floats[FX_PARTICLE_FLOAT_SCALE] = picture.width * scale;
    t->floats[P_FLOAT_HEIGHT] = SHATTER_HEIGHT * scale;
    t->draw_fn = fx_shatter_piece_draw;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;

    t->work[P_WORK_DELAY] = rng_below(6);
    // A separate divisor of 80..130 for each value scatters pieces that were thrown alike: 208
    // becomes anything from 2.6 down to 1.6.
    t->floats[P_FLOAT_VX] = float(t->ints[P_INT_VX]) / float(80 + rng_below(51));
    t->floats[P_FLOAT_VY] = float(t->ints[P_INT_VY]) / float(80 + rng_below(51));
    t->floats[P_FLOAT_AX] = float(t->ints[P_INT_AX]) / float(80 + rng_below(51));
    t->floats[P_FLOAT_AY] = float(t->ints[P_INT_AY]) / float(80 + rng_below(51));
    particle_setup_alpha(t);
    // Pieces keep their size.
    t->floats[P_FLOAT_END_SCALE] = t->floats[FX_PARTICLE_FLOAT_SCALE];
    t->floats[P_FLOAT_PIECE_SCALE] = scale;

    const bool spins = t->ints[P_INT_TURN] != 0;
    t->update_fn = spins ? fx_shatter_piece_spin_update : fx_shatter_piece_update;
    t->work[FX_PARTICLE_WORK_ROTATION] = spins ? 0 : t->ints[P_INT_SPIN];
    particle_finish_setup(t, t->ints[FX_PARTICLE_INT_AHEAD]);
}

// While the piece waits, the update is skipped but the result is still true, so it stays alive
// without using up its life.
bool fx_shatter_piece_update(Task* t)
{
    return shatter_piece_waits(t) || fx_burst_particle_update(t);
}

bool fx_shatter_piece_spin_update(Task* t)
{
    return shatter_piece_waits(t) || fx_burst_particle_spin_update(t);
}

void fx_shatter_piece_draw(Task* t)
{
    const int32_t rotation = particle_prepare_draw(t);
    const float scale = t->floats[P_FLOAT_PIECE_SCALE];
    anim_draw_cell(FX_SHATTER_SHEET, t->anim_seq, t, uint16_t(rotation), scale, scale, 0.0f, 0.0f,
                   -t->floats[FX_PARTICLE_FLOAT_SCALE] * 0.5f, -t->floats[P_FLOAT_HEIGHT] * 0.5f);
}

// ================================================================ particle emitter

void fx_particle_emitter_create(Task* t)
{
    t->anim_seq = 0;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
    t->state = E_RUNNING;
    t->work[E_WORK_COUNTER] = 0;
    for (int n : emitter_pairs)
        t->work[n] = t->ints[n + 1] - t->ints[n];

    // Made outside the view, it runs its particles ahead so that it shows a field
    // of them at their right ages when it comes into view.
    int32_t& warm_up = t->work[FX_EMITTER_WORK_WARM_UP];
    fx_view_scroll(t, t->draw_x, t->draw_y);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // The longest life is as far back as an emission can matter, since anything older would have
    // died. The test takes the emitter's own point, not its spawn area.
    warm_up = sx < 0.0f || sx > 640.0f || sy < 0.0f || sy > 480.0f ? t->ints[E_INT_LIFE + 1] : 0;

    const int32_t period = t->ints[E_INT_PERIOD];
    if (period == 0) {
        t->update_fn = fx_particle_emitter_once_update;
        if (warm_up > 0)
            fx_particle_emit(t);
        // As the periodic warm-up, it ends at 0: else no later emission could
        // ever make a particle, since no life exceeds the warm-up.
        warm_up = 0;
    } else {
        t->update_fn = fx_particle_emitter_update;
        // Replays the past from oldest to newest, the remaining warm-up being the age passed to
        // each emission. Longest life 100 and period 30 emit at ages 100, 70, 40 and 10; at 100 no
        // life is long enough, so nothing is made.
        for (int32_t n = 0; warm_up > 0; n++) {
            if (n % period == 0)
                fx_particle_emit(t);
            warm_up--;
        }
        t->work[E_WORK_COUNTER] = warm_up % period;
    }
    t->pause_mask = FX_PAUSE_HELD;
}

void fx_particle_emit(Task* t)
{
    const int32_t* p = t->ints;
    const int32_t ahead = t->work[FX_EMITTER_WORK_WARM_UP];
    for (int32_t i = 0; i < p[E_INT_COUNT]; i++) {
        // Drawn before the first push, so that a skipped particle leaves no parameters behind for
        // the next spawn.
        const int32_t life = emitter_between(t, E_INT_LIFE);
        // It would already have died.
        if (life <= ahead)
            continue;
        // The order must match the slots that fx_burst_particle_create reads by number. The
        // emitter keeps its pairs as vx, ax, vy, ay, while the particle expects vx, vy, ax, ay.
        task_push_int(p[E_INT_PICTURE]);
        task_push_int(p[E_INT_BLEND]);
        task_push_int(p[E_INT_TURN]);
        task_push_int(emitter_between(t, E_INT_VX));
        task_push_int(emitter_between(t, E_INT_VY));
        task_push_int(emitter_between(t, E_INT_AX));
        task_push_int(emitter_between(t, E_INT_AY));
        task_push_int(life);
        const int32_t start = fx_draw_below(p[E_INT_ALPHA]);
        task_push_int(start);
        task_push_int(start + fx_draw_below(p[E_INT_PEAK] - start + 1));
        task_push_int(emitter_between(t, E_INT_START_SCALE));
        task_push_int(emitter_between(t, E_INT_END_SCALE));
        // Turn 1 draws a spin. Another value than 0 or 1 still selects the spinning update, but
        // with spin 0, so the picture keeps its angle.
        task_push_int(p[E_INT_TURN] == 1 ? emitter_between(t, E_INT_SPIN) : 0);
        task_push_int(p[E_INT_CLASS]);
        task_push_int(ahead);
        task_push_int(FX_EMITTED_PARTICLE_LAYER);
        const float px = t->x + emitter_offset(p[E_INT_AREA_W]);
        const float py = t->y + emitter_offset(p[E_INT_AREA_H]);
        world_spawn_at(px, py);
        fx_give_view(slot_spawn(t->list, fx_burst_particle_create), t->view);
    }
}

// The period counts the silent updates between emissions: with 30, every 31st running update
// emits. A pause leaves the counter as it is, and the update that returns to running neither
// counts nor emits.
bool fx_particle_emitter_update(Task* t)
{
    const bool hold = flag_run_conditions(t);
    switch (t->state) {
    case E_RUNNING:
        if (!hold) {
            t->state = E_PAUSED;
        } else if (++t->work[E_WORK_COUNTER] > t->ints[E_INT_PERIOD]) {
            fx_particle_emit(t);
            t->work[E_WORK_COUNTER] = 0;
        }
        break;
    case E_PAUSED:
        if (!hold)
            t->state = E_WAITING;
        break;
    default:
        if (hold)
            t->state = E_RUNNING;
        break;
    }
    return true;
}

// Emits once each time the conditions come true: after an emission it waits for them to fail, then
// to hold again, and emits in the update after that. The first emission does not ask for them.
bool fx_particle_emitter_once_update(Task* t)
{
    switch (t->state) {
    case E_RUNNING:
        fx_particle_emit(t);
        t->state = E_PAUSED;
        break;
    case E_PAUSED:
        if (!flag_run_conditions(t))
            t->state = E_WAITING;
        break;
    default:
        if (flag_run_conditions(t))
            t->state = E_RUNNING;
        break;
    }
    return true;
}
