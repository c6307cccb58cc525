/*
 * Two separate room effects: an object that spawns motes and then serves as their owner, and an
 * emitter that fires when its conditions turn true. A mote's update moves it along a straight
 * line, derives a waving drawn point from that, and steps through showing, fading and dying; the
 * draw reads the drawn point and its trail. Fading ends in a respawn that reuses the same task,
 * while dying, entered once the owner is gone, ends it.
 */
#include "gimmicks/ambient.h"

#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "gimmicks/gim_shared.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int {
    M_INDEX = 0,
    M_SPEED_CLASS = 1,
    M_WORK_SERIAL = 2,
    F_ORIGIN_X = 0,
    F_ORIGIN_Y = 1,
    F_SPEED = 2,
    F_DRAWN_Y = 6,
    TRAIL_POINTS = 5,
    // Emitter parameters.
    E_DUST = 0,
    E_BURST_CLASS = 1,
    E_WIDTH = 2,
    E_HEIGHT = 3,
    E_DUST_CLASS = 4,
    E_RED = 5,
};

constexpr float AREA_X = 640.0f, AREA_Y = 480.0f;
constexpr float SPEED_STEP = 0.72f;
constexpr float GRID = 20.0f;
constexpr float DIRECTION_STEP = 22.5f;
constexpr float PHASE_STEP = 16.0f;
constexpr float WAVE = 5.0f;
constexpr int32_t FADE = 5;
constexpr int32_t PRE_RUN_UPDATES = 8;
constexpr int32_t LAYER_BASE = 20;
constexpr float CELL_U = 900.0f, CELL_V = 60.0f, CELL = 20.0f;
constexpr float DEG = 3.14159265358979f / 180.0f;

uint8_t mote_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

void set_mote_alpha(Task* t, int32_t alpha)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(alpha);
}

// The pointer is resolved together with the serial noted at creation, because the owner may end
// before its motes do. An owner whose state has left 0 also counts as gone.
bool owner_present(const Task* t)
{
    const Task* owner = TaskRef(t->ptrs[0], t->work[M_WORK_SERIAL]).get();
    return owner && owner->state == 0;
}

bool within(float sx, float sy, float left, float top, float right, float bottom)
{
    return sx >= left && sx <= right && sy >= top && sy <= bottom;
}

// The mote's place on the screen of its view.
void screen_pos(const Task* t, float& sx, float& sy)
{
    sx = t->x - t->draw_x;
    sy = t->y - t->draw_y;
}

}  // namespace

// ---------------------------------------------------------------- ambient particles

void gim_ambient_particles_create(Task* t)
{
    t->update_fn = gim_conditions_hold_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->life = 1;
    // The motes read state 0 as the sign that their owner is still there.
    t->state = 0;
    t->anim_seq = 0;
    t->orient = 0;
    for (int32_t i = 0; i < GIM_AMBIENT_MOTES; i++) {
        // The push order decides where a mote finds its values: the index in ints[0], the speed
        // class in ints[1] and this task in ptrs[0].
        task_push_int(i);
        task_push_int(t->ints[0]);
        task_push_ptr(t);
        gim_spawn_child(t->list, t->view, AREA_X, AREA_Y, gim_ambient_particle_create);
    }
}

void gim_ambient_particle_create(Task* t)
{
    const Task* owner = static_cast<const Task*>(t->ptrs[0]);
    t->work[M_WORK_SERIAL] = owner ? int32_t(owner->serial) : 0;
    t->floats[F_ORIGIN_X] = t->x;
    t->floats[F_ORIGIN_Y] = t->y;
    // Class 0 moves 0.72 pixels per update, class 2 moves 2.16.
    t->floats[F_SPEED] = float(t->ints[M_SPEED_CLASS] + 1) * SPEED_STEP;
    // Clears floats 3 to 16 (7 + 2 * 5 - 1), leaving the origin and speed set just above.
    for (int i = GIM_MOTE_FLOAT_DIRECTION; i <= GIM_MOTE_FLOAT_TRAIL + 2 * TRAIL_POINTS - 1; i++)
        t->floats[i] = 0.0f;
    t->work[GIM_MOTE_WORK_AGE] = 0;
    t->work[GIM_MOTE_WORK_LIFETIME] = 0;
    t->anim_seq = uint16_t(t->ints[M_INDEX] % 6);
    t->depth = foreground_depth;
    t->z = float(int16_t(foreground_depth));
    t->layer = t->ints[M_INDEX] + LAYER_BASE;
    room_init_tile_sprite(&t->sprite, t->field_buf);
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->orient = 0;
    t->update_fn = gim_ambient_particle_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = gim_ambient_particle_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    // Needs the origin, and the sprite whose alpha it sets, to be ready by now.
    gim_ambient_particle_respawn(t);
    // The first generation shows at once, its trail already filled.
    for (int32_t i = 0; i < PRE_RUN_UPDATES; i++)
        gim_ambient_particle_update(t);
    // Eight updates bring the alpha only to 40 (8 * 5) while the owner is present, so full alpha
    // is forced here. A mote that respawns later fades in from 0 instead.
    t->state = GIM_MOTE_SHOWING;
    t->work[GIM_MOTE_WORK_AGE] = 0;
    set_mote_alpha(t, 255);
}

void gim_ambient_particle_respawn(Task* t)
{
    const int a = rng_below(31);
    const int b = rng_below(22);
    const int d = rng_below(16);
    const int w = rng_below(10);
    const int l = rng_below(10);
    // Places lie 20 to 620 pixels right of the origin and 20 to 440 below it, in steps of 20.
    t->x = t->floats[F_ORIGIN_X] + GRID + GRID * float(a);
    t->y = t->floats[F_ORIGIN_Y] + GRID + GRID * float(b);
    t->floats[GIM_MOTE_FLOAT_DIRECTION] = float(d) * DIRECTION_STEP * DEG;
    // Five of the ten draws start half a wave later, so about half the motes sway to the opposite
    // side first.
    t->floats[GIM_MOTE_FLOAT_PHASE] = w == 1 || w == 2 || w == 5 || w == 6 || w == 8 ? 180.0f : 0.0f;
    // The drawn point and all five trail points collapse onto the new place; otherwise the trail
    // would stretch back to where the mote faded out.
    for (int i = 0; i <= TRAIL_POINTS; i++) {
        t->floats[GIM_MOTE_FLOAT_DRAWN_X + 2 * i] = t->x;
        t->floats[GIM_MOTE_FLOAT_DRAWN_X + 2 * i + 1] = t->y;
    }
    // Between 180 and 315 updates, counted only once the mote is fully visible.
    t->work[GIM_MOTE_WORK_LIFETIME] = (l + 12) * 15;
    set_mote_alpha(t, 0);
    t->work[GIM_MOTE_WORK_AGE] = 0;
    t->state = GIM_MOTE_SHOWING;
}

bool gim_ambient_particle_update(Task* t)
{
    obj_refresh_scroll(t);
    float* f = t->floats;
    // Copies from the oldest point back to the newest, so each value is read before it is
    // overwritten. The last step moves the drawn point of the previous update into the first trail
    // place.
    for (int i = TRAIL_POINTS; i >= 1; i--) {
        f[GIM_MOTE_FLOAT_DRAWN_X + 2 * i] = f[GIM_MOTE_FLOAT_DRAWN_X + 2 * (i - 1)];
        f[GIM_MOTE_FLOAT_DRAWN_X + 2 * i + 1] = f[GIM_MOTE_FLOAT_DRAWN_X + 2 * (i - 1) + 1];
    }
    const float direction = f[GIM_MOTE_FLOAT_DIRECTION];
    t->x += f[F_SPEED] * std::cos(direction);
    t->y += f[F_SPEED] * std::sin(direction);
    float& phase = f[GIM_MOTE_FLOAT_PHASE];
    phase += PHASE_STEP;
    // Subtracting keeps the remainder, so the wave runs on evenly: 352 + 16 = 368 becomes 8.
    if (phase > 360.0f)
        phase -= 360.0f;
    const float s = WAVE * std::sin(phase * DEG);
    // The offset is at right angles to the travel and goes only into the drawn point. x and y stay
    // on the straight path, so the wave does not add up into a drift.
    f[GIM_MOTE_FLOAT_DRAWN_X] = t->x - std::sin(direction) * s;
    f[F_DRAWN_Y] = t->y + std::cos(direction) * s;

    // Takes precedence over showing and fading. Once the mote is dying the owner is not looked up
    // again, and the fade starts on the next update.
    if (t->state != GIM_MOTE_DYING && !owner_present(t)) {
        t->ptrs[0] = nullptr;
        t->state = GIM_MOTE_DYING;
        return true;
    }
    const int32_t alpha = mote_alpha(t);
    float sx, sy;
    screen_pos(t, sx, sy);
    switch (t->state) {
    case GIM_MOTE_SHOWING:
        // Fading in takes 51 updates from 0. The age stands still meanwhile, and leaving the inner
        // frame of the screen ends the showing early.
        if (alpha < 255) {
            set_mote_alpha(t, alpha + FADE > 255 ? 255 : alpha + FADE);
        } else if (t->work[GIM_MOTE_WORK_AGE] <= t->work[GIM_MOTE_WORK_LIFETIME] &&
                   within(sx, sy, 30.0f, 30.0f, 610.0f, 450.0f)) {
            t->work[GIM_MOTE_WORK_AGE]++;
        } else {
            t->state = GIM_MOTE_FADING;
        }
        return true;
    case GIM_MOTE_FADING:
        if (alpha == 0) {
            gim_ambient_particle_respawn(t);
            return true;
        }
        set_mote_alpha(t, alpha < FADE ? 0 : alpha - FADE);
        // A mote more than 10 pixels off the screen has no fade left to show, so it moves
        // elsewhere at once.
        if (!within(sx, sy, -10.0f, -10.0f, 650.0f, 490.0f))
            gim_ambient_particle_respawn(t);
        return true;
    default:
        // Returns false when the mote is invisible or, below, off the screen, whichever comes
        // first.
        if (alpha == 0)
            return false;
        set_mote_alpha(t, alpha < FADE ? 0 : alpha - FADE);
        return within(sx, sy, -10.0f, -10.0f, 650.0f, 490.0f);
    }
}

void gim_ambient_particle_draw(Task* t)
{
    obj_refresh_scroll(t);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(4);
    // 24 vertices make six quads, the head and five trail points; the count must match what the
    // loop emits.
    gx_begin(GX_QUADS, 24);
    sprite_set_uv_rect(&t->sprite, CELL_U + CELL * float(t->anim_seq), CELL_V, CELL, CELL);
    static constexpr float SIZES[TRAIL_POINTS + 1] = {20.0f, 10.0f, 6.0f, 6.0f, 6.0f, 6.0f};
    int32_t alpha = mote_alpha(t);
    for (int i = 0; i <= TRAIL_POINTS; i++) {
        // The trail dims by 20 a point, from 255 down to 155 at the last. It stops at 0 because a
        // negative value would wrap to a bright one in the uint8_t cast.
        if (i > 0)
            alpha = alpha <= 20 ? 0 : alpha - 20;
        const float size = SIZES[i];
        t->sprite.width = t->sprite.height = size;
        const float px = t->floats[GIM_MOTE_FLOAT_DRAWN_X + 2 * i], py = t->floats[GIM_MOTE_FLOAT_DRAWN_X + 2 * i + 1];
        // Half the size is taken off so that the head and the smaller trail quads share their
        // centres with the stored points.
        sprite_emit_quad(&t->sprite, px - size / 2.0f - t->draw_x, py - size / 2.0f - t->draw_y, t->z, uint8_t(alpha),
                         t->orient);
    }
    gx_end();
}

// ---------------------------------------------------------------- effect emitter

void gim_effect_emitter_create(Task* t)
{
    t->floats[0] = float(t->ints[E_WIDTH]);
    t->floats[1] = float(t->ints[E_HEIGHT]);
    t->state = GIM_EFFECT_EMITTER_ARMED;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->anim_seq = 0;
    t->orient = 0;
    t->update_fn = gim_effect_emitter_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
}

bool gim_effect_emitter_update(Task* t)
{
    const int32_t* p = t->ints;
    // Fires on the change, not on the level: conditions that stay true give one burst, and they
    // must fail for at least one update before the next. If they hold at creation, the first
    // update fires.
    if (t->state == GIM_EFFECT_EMITTER_ARMED) {
        if (flag_run_conditions(t)) {
            fx_spawn_burst_particles(t->list, t->view, p[E_BURST_CLASS], t->x, t->y, t->floats[0], t->floats[1]);
            if (p[E_DUST] != 0)
                fx_spawn_dust_cloud(t->list, t->view, p[E_DUST_CLASS], t->x, t->y, t->floats[0], t->floats[1],
                                    uint8_t(p[E_RED]), uint8_t(p[E_RED + 1]), uint8_t(p[E_RED + 2]));
            t->state = GIM_EFFECT_EMITTER_FIRED;
        }
    } else if (!flag_run_conditions(t)) {
        t->state = GIM_EFFECT_EMITTER_ARMED;
    }
    return true;
}
