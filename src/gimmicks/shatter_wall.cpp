#include "gimmicks/shatter_wall.h"

#include <algorithm>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/pacing.h"
#include "data/mapfile.h"
#include "effects/fx.h"
#include "gimmicks/gim_shared.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"

namespace {

enum : int {
    P_CLASS = 0,
    P_SOURCE = 1,
    P_TEXEL_X = 2,
    P_TEXEL_Y = 3,
    P_WIDTH = 4,
    P_HEIGHT = 5,
    P_ANIMATION = 6,
    P_LAST_PICTURE = 7,  // the picture count until the creator keeps the last picture
    P_HOLD = 8,
    P_REPEATS = 9,
    P_CELL = 10,
    P_COMING = 11,
    P_BREAKING = 12,
    P_PULSING = 13,
    P_ALPHA_STEP = 14,
    P_ALPHA_LOW = 15,
    P_RED_STEP = 16,  // then red's bound, green's step and bound, blue's step and bound
    P_BLEND = 22,
    P_PAUSE = 23,
    F_SCREEN_X = 0,
    F_SCREEN_Y = 1,
    F_WIDTH = 2,
    F_HEIGHT = 3,
    F_TEXEL_X = 4,
    F_TEXEL_Y = 5,
    W_HOLD = 0,
    W_HALF_ALPHA = 1,  // then the half periods of red, green and blue
    W_REPEATS = 5,
    W_BACKWARD = 6,
    W_ANIMATION = 7,
    W_FILL_CELLS = 10,
};

enum : int32_t {
    ANIMATION_NONE = 0,
    ANIMATION_LOOP = 1,
    ANIMATION_PINGPONG = 2,
    COMING_FADE = 1,
    COMING_ANIMATED = 2,
    BREAKING_FADE = 1,
    BREAKING_BURST = 3,
    BREAKING_ANIMATED = 5,
    BREAKING_SHATTER = 6,
};

constexpr uint8_t FADE_STEP = 5;
constexpr int32_t CELL_SIZE = 10;  // the wall covers whole cells of this many pixels, rounded down

uint8_t wall_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

void wall_set_alpha(Task* t, uint8_t alpha)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = alpha;
}

void wall_set_channel(Task* t, int channel, uint8_t value)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[channel] = value;
}

void wall_fill_cells(const Task* t, uint8_t value)
{
    coll_dyngrid_fill(t->floats[F_SCREEN_X], t->floats[F_SCREEN_Y], t->ints[P_WIDTH] / CELL_SIZE,
                      t->ints[P_HEIGHT] / CELL_SIZE, value);
}

bool wall_solid(const Task* t)
{
    return t->ints[P_CELL] > 0;
}

void wall_fill_if_solid(const Task* t)
{
    if (wall_solid(t))
        wall_fill_cells(t, uint8_t(t->ints[P_CELL]));
}

// step / bound pulses: the half period, 0 (a fixed value) when the step is not
// positive or the period would be shorter than a frame.
int32_t half_period(int32_t span, int32_t step)
{
    if (step <= 0)
        return 0;
    const int32_t h = span / step;
    return h < 1 ? 0 : h;
}

void wall_set_draw(Task* t)
{
    t->draw_fn = t->ints[P_PULSING] != 0 ? gim_shatter_wall_draw_pulsing : gim_shatter_wall_draw;
}

// How the wall comes in, at creation in view and when it comes back: its state
// and the animation it starts. True when it stands at once.
bool wall_come_in(Task* t)
{
    switch (t->ints[P_COMING]) {
    case COMING_FADE:
        t->state = GIM_WALL_APPEARING;
        wall_set_alpha(t, 0);
        return false;
    case COMING_ANIMATED:
        if (t->ints[P_ANIMATION] == ANIMATION_NONE) {
            t->state = GIM_WALL_STANDING;
            return true;
        }
        t->state = GIM_WALL_APPEARING;
        t->work[W_ANIMATION] = t->ints[P_ANIMATION] == ANIMATION_LOOP ? ANIMATION_LOOP : ANIMATION_PINGPONG;
        return false;
    default: t->state = GIM_WALL_STANDING; return true;
    }
}

// Loops or turns after which the running animation ends; 0 never. A breaking
// animation with no count ends after one, so that the wall does break.
int32_t wall_repeats(const Task* t)
{
    const int32_t repeats = t->ints[P_REPEATS];
    return repeats <= 0 && t->state == GIM_WALL_BREAKING ? 1 : repeats;
}

// One more loop or turn counted; true when that was the last.
bool wall_count_repeat(Task* t)
{
    const int32_t repeats = wall_repeats(t);
    if (repeats <= 0)
        return false;
    return ++t->work[W_REPEATS] >= repeats;
}

// The hold count: true on the frame the picture changes.
bool wall_hold_over(Task* t)
{
    if (++t->work[W_HOLD] <= t->ints[P_HOLD])
        return false;
    t->work[W_HOLD] = 0;
    return true;
}

void wall_break_begins(Task* t)
{
    t->life = 0;
    t->state = GIM_WALL_BREAKING;
    switch (t->ints[P_BREAKING]) {
    case BREAKING_FADE: wall_set_alpha(t, 255); break;
    case BREAKING_BURST: {
        const float w = float(t->ints[P_WIDTH]), h = float(t->ints[P_HEIGHT]);
        fx_spawn_burst_particles(t->list, t->view, t->ints[P_CLASS] - 1, t->x, t->y, w, h);
        fx_spawn_shatter_pieces(t->list, t->view, t->ints[P_CLASS], t->x, t->y, w, h);
        break;
    }
    case BREAKING_ANIMATED: t->work[W_ANIMATION] = t->ints[P_ANIMATION]; break;
    default: break;
    }
}

void wall_broken(Task* t)
{
    t->state = GIM_WALL_BROKEN;
    gim_shatter_wall_apply_actions(t);
}

void wall_breaking(Task* t)
{
    switch (t->ints[P_BREAKING]) {
    case BREAKING_FADE:
        if (wall_alpha(t) > 0) {
            wall_set_alpha(t, uint8_t(std::max(0, wall_alpha(t) - FADE_STEP)));
        } else {
            wall_set_alpha(t, 0);
            wall_broken(t);
        }
        break;
    case BREAKING_ANIMATED: break;  // the animation's end moves on
    case BREAKING_SHATTER:
        se_play(GIM_WALL_BREAK_SOUND, GIM_SE_PRIORITY);
        fx_spawn_shatter_sprites(int16_t(t->depth), int16_t(t->layer + 1), t->x, t->y, float(t->ints[P_WIDTH]),
                                 float(t->ints[P_HEIGHT]));
        wall_broken(t);
        break;
    default: wall_broken(t); break;
    }
}

void wall_hide(Task* t)
{
    if (wall_solid(t))
        wall_fill_cells(t, 0);
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->state = GIM_WALL_HIDDEN;
}

void wall_come_back(Task* t)
{
    t->queue_draw_fn = drawq_enqueue_self;
    t->life = 1;
    t->work[W_ANIMATION] = ANIMATION_NONE;
    t->anim_seq = 0;
    const bool standing = wall_come_in(t);
    // A fade-in that comes back is solid from its start.
    if (standing || t->ints[P_COMING] == COMING_FADE)
        wall_fill_if_solid(t);
    t->work[W_REPEATS] = 0;
    t->work[W_BACKWARD] = 0;
    wall_set_draw(t);
}

// A pulse of half period h, step s, from `low` up to `high` and back, at time t.
int32_t pulse(int32_t time, int32_t h, int32_t step, int32_t low, int32_t high)
{
    const int32_t r = time % (2 * h);
    if (r > h)
        return int16_t(high - (r - h) * step);
    return int16_t(step * r + low);
}

}  // namespace

void gim_shatter_wall_create(Task* t)
{
    const int32_t* p = t->ints;
    t->floats[F_SCREEN_X] = float(gim_screen_part(t->x, 640));
    t->floats[F_SCREEN_Y] = float(gim_screen_part(t->y, 480));
    t->floats[F_WIDTH] = float(p[P_WIDTH]);
    t->floats[F_HEIGHT] = float(p[P_HEIGHT]);
    t->floats[F_TEXEL_X] = float(p[P_TEXEL_X]);
    t->floats[F_TEXEL_Y] = float(p[P_TEXEL_Y]);
    gim_init_picture_sprite(t, p[P_SOURCE]);
    t->anim_seq = 0;
    t->work[W_HOLD] = 0;
    t->work[W_ANIMATION] = ANIMATION_NONE;
    t->work[W_FILL_CELLS] = 0;
    obj_refresh_scroll(t);

    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    bool fill = true;
    if (sx >= 0.0f && sx < 640.0f && sy >= 0.0f && sy < 480.0f) {
        fill = wall_come_in(t);
    } else {
        // Out of sight it stands, running its animation unless that is how it
        // comes in or breaks.
        t->state = GIM_WALL_STANDING;
        const bool animation_kept = p[P_COMING] == COMING_ANIMATED || p[P_BREAKING] == BREAKING_ANIMATED;
        t->work[W_ANIMATION] = animation_kept ? ANIMATION_NONE : p[P_ANIMATION];
    }
    t->work[W_FILL_CELLS] = fill && wall_solid(t) ? 1 : 0;

    t->work[W_HALF_ALPHA] = half_period(255 - p[P_ALPHA_LOW], p[P_ALPHA_STEP]);
    for (int c = 0; c < 3; c++)
        t->work[W_HALF_ALPHA + 1 + c] = half_period(p[P_RED_STEP + 2 * c + 1], p[P_RED_STEP + 2 * c]);
    wall_set_draw(t);

    t->ints[P_LAST_PICTURE] -= 1;
    t->work[W_REPEATS] = 0;
    t->work[W_BACKWARD] = 0;
    t->ints[P_BLEND] = gim_picture_blend_preset(p[P_BLEND]);
    t->pause_mask = p[P_PAUSE] == 0 ? TASK_PAUSE_TRANSITION : TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;

    t->life = 1;
    t->orient = 0;
    t->depth = fx_class_depth(p[P_CLASS]);
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->update_fn = gim_shatter_wall_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = gim_shatter_wall_destroy;
}

bool gim_shatter_wall_step_loop(Task* t)
{
    if (!wall_hold_over(t))
        return false;
    const int32_t last = std::max(t->ints[P_LAST_PICTURE], 0);
    if (int32_t(t->anim_seq) + 1 <= last) {
        t->anim_seq++;
        return false;
    }
    if (wall_count_repeat(t)) {
        t->anim_seq = uint16_t(last);
        return true;
    }
    t->anim_seq = 0;
    return false;
}

bool gim_shatter_wall_step_pingpong(Task* t)
{
    if (!wall_hold_over(t))
        return false;
    const int32_t last = t->ints[P_LAST_PICTURE];
    bool turned = false;
    if (last <= 0) {
        // One picture: every change of picture is a turn.
        t->anim_seq = 0;
        turned = true;
    } else if (t->work[W_BACKWARD] == 0) {
        t->anim_seq++;
        if (int32_t(t->anim_seq) >= last) {
            t->work[W_BACKWARD] = 1;
            turned = true;
        }
    } else if (t->anim_seq > 1) {
        t->anim_seq--;
    } else {
        t->anim_seq = 0;
        t->work[W_BACKWARD] = 0;
        turned = true;
    }
    return turned && wall_count_repeat(t);
}

bool gim_shatter_wall_update(Task* t)
{
    if (t->work[W_FILL_CELLS]) {
        t->work[W_FILL_CELLS] = 0;
        wall_fill_cells(t, uint8_t(t->ints[P_CELL]));
    }

    const int32_t running = t->work[W_ANIMATION];
    if (running == ANIMATION_LOOP || running == ANIMATION_PINGPONG) {
        const bool ended =
            running == ANIMATION_LOOP ? gim_shatter_wall_step_loop(t) : gim_shatter_wall_step_pingpong(t);
        if (ended) {
            switch (t->state) {
            case GIM_WALL_STANDING: t->state = GIM_WALL_BREAK_BEGINS; break;
            case GIM_WALL_APPEARING:
                t->state = GIM_WALL_STANDING;
                t->work[W_ANIMATION] = ANIMATION_NONE;
                wall_fill_if_solid(t);
                break;
            case GIM_WALL_BREAKING:
                t->work[W_ANIMATION] = ANIMATION_NONE;
                wall_broken(t);
                return true;
            default: break;
            }
        }
    }

    switch (t->state) {
    case GIM_WALL_STANDING:
        if (!flag_run_conditions(t)) {
            t->life = 0;
            t->state = GIM_WALL_BREAK_BEGINS;
        }
        break;
    case GIM_WALL_APPEARING:
        // An animated coming-in ends with its animation; a fade ends at full alpha
        // and writes no cells.
        if (t->ints[P_COMING] == COMING_FADE) {
            if (wall_alpha(t) < 255)
                wall_set_alpha(t, uint8_t(std::min(255, wall_alpha(t) + FADE_STEP)));
            else
                t->state = GIM_WALL_STANDING;
        }
        break;
    case GIM_WALL_BREAK_BEGINS: wall_break_begins(t); break;
    case GIM_WALL_BREAKING: wall_breaking(t); break;
    case GIM_WALL_BROKEN: wall_hide(t); break;
    case GIM_WALL_HIDDEN: t->state = GIM_WALL_WAITING; break;
    case GIM_WALL_WAITING:
        if (flag_run_conditions(t))
            wall_come_back(t);
        break;
    default: break;
    }
    return true;
}

void gim_shatter_wall_apply_actions(Task* t)
{
    if (const Placement* placement = flag_placement(t))
        flag_run_actions(placement, 0);
}

void gim_shatter_wall_destroy(Task* t)
{
    // Removed while broken: its placement stays spent for the room's stay, but
    // the actions it already applied are not applied again.
    ObjectSlot* slot = t->slot;
    if (t->life <= 0 && slot && slot->state != SLOT_FREE && slot->state != SLOT_RELEASED && slot->placement)
        slot->placement->spawnable = 0;
    slot_release(t, 1);
}

void gim_shatter_wall_draw(Task* t)
{
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(t->ints[P_BLEND]);
    obj_screen_position(t);
    const float w = t->floats[F_WIDTH], h = t->floats[F_HEIGHT];
    sprite_set_uv_rect(&t->sprite, t->floats[F_TEXEL_X] + float(t->anim_seq) * w, t->floats[F_TEXEL_Y], w, h);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y, t->z, wall_alpha(t), t->orient);
    gx_end();
}

void gim_shatter_wall_draw_pulsing(Task* t)
{
    const int32_t time = int32_t(play_frame_counter & 0xFFFF);
    const int32_t* p = t->ints;
    if (t->state == GIM_WALL_STANDING) {
        const int32_t h = t->work[W_HALF_ALPHA], low = p[P_ALPHA_LOW];
        const int32_t a = h == 0 ? low : pulse(time, h, p[P_ALPHA_STEP], low, 255);
        wall_set_alpha(t, uint8_t(std::clamp(std::max(a, low), 0, 255)));
    }
    for (int c = 0; c < 3; c++) {
        const int32_t h = t->work[W_HALF_ALPHA + 1 + c];
        const int32_t step = p[P_RED_STEP + 2 * c], bound = p[P_RED_STEP + 2 * c + 1];
        const int32_t v = h == 0 ? bound : pulse(time, h, step, 0, bound);
        wall_set_channel(t, c, uint8_t(std::clamp(v, 0, std::max(bound, 0))));
    }
    gim_shatter_wall_draw(t);
}
