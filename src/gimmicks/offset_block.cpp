#include "gimmicks/offset_block.h"

#include <cstdint>

#include "core/drawq.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/tilegfx.h"

namespace {

// Placement parameters (ints).
enum : int {
    P_DIR = 1,
    P_SHAKE_ACROSS = 2,  // non-zero: the shake runs horizontally
    P_DISTANCE = 3,
    P_SPEEDS = 4,  // p4..p13, kept as floats 4..13
    P_LAST_SPEED = 13,
    P_DEPTH = 14,
    P_KIND = 15,
    P_ROOM = 16,
    P_SOURCE = 17,  // u, v, width, height
    P_OUT_SOUND = 21,  // id, period, volume, pan code, pitch; the back sound's follow
    P_BACK_SOUND = 26,
};

enum : int {
    F_VX = 0,
    F_VY = 1,
    F_DISTANCE = 2,  // also the shake's amplitude
    F_D = 3,
    F_OUT_SHAKE = 4,
    F_OUT_SPEED = 5,  // start, acceleration, top
    F_OUT_ARRIVED_SHAKE = 8,
    F_BACK_SHAKE = 9,
    F_BACK_SPEED = 10,
    F_BACK_ARRIVED_SHAKE = 13,
    F_SOURCE = 17,
    F_OFFSET_X = 21,
    F_OFFSET_Y = 22,
    F_SHAKE_TOP = 23,
    F_SHAKE_GROWTH = 24,
    F_SHAKE_DECAY = 25,
    W_SIGN = 0,  // the shake's sign; the top-speed mark while sliding
    W_PHASE = 1,
    W_NEXT = 2,
    W_SOUND = 3,
    W_HIDDEN_FROM = 4,  // the state the block was in when its conditions failed
    PTR_ROOM = 0,
    A_OUT = 1,
    A_BACK = 2,
    A_OUT_SECOND = 3,
};

enum : int {
    SHAKE_GROWING = 0,
    SHAKE_DECAYING = 1,
    FIRST_TILED_KIND = 4,
    SCREEN_W = 640,
    SCREEN_H = 480,
};

int block_dir(const Task* t)
{
    const int d = t->ints[P_DIR];
    return d >= OFFSET_BLOCK_UP && d <= OFFSET_BLOCK_DOWN ? d : OFFSET_BLOCK_LEFT;
}

bool horizontal(int d)
{
    return d == OFFSET_BLOCK_RIGHT || d == OFFSET_BLOCK_LEFT;
}

// +1 when the way out runs right or down, -1 when it runs up or left.
float out_sign(int d)
{
    return d == OFFSET_BLOCK_RIGHT || d == OFFSET_BLOCK_DOWN ? 1.0f : -1.0f;
}

// The sign word a shake starts with: 1 toward up or left.
int32_t up_left(int d)
{
    return d == OFFSET_BLOCK_UP || d == OFFSET_BLOCK_LEFT ? 1 : 0;
}

float& along(Task* t, float& x, float& y)
{
    return horizontal(block_dir(t)) ? x : y;
}

// Moves the block by D, out (sign 1) or back (-1).
void shift(Task* t, float sign)
{
    along(t, t->x, t->y) += sign * out_sign(block_dir(t)) * t->floats[F_D];
}

void start_shake(Task* t, float top, int32_t sign, int32_t next)
{
    t->state = OFFSET_BLOCK_SHAKING;
    t->floats[F_SHAKE_TOP] = top;
    t->floats[F_SHAKE_GROWTH] = top / 3.0f;
    t->floats[F_SHAKE_DECAY] = top / 8.0f;
    t->floats[F_DISTANCE] = 0.0f;
    t->work[W_PHASE] = SHAKE_GROWING;
    t->work[W_SIGN] = sign;
    t->work[W_NEXT] = next;
}

void start_slide(Task* t, bool out)
{
    const int d = block_dir(t);
    t->work[W_SOUND] = 0;
    t->floats[F_VX] = t->floats[F_VY] = 0.0f;
    along(t, t->floats[F_VX], t->floats[F_VY]) = t->floats[out ? F_OUT_SPEED : F_BACK_SPEED];
    if (out)
        start_shake(t, t->floats[F_OUT_SHAKE], up_left(d), OFFSET_BLOCK_SLIDING_OUT);
    else
        start_shake(t, t->floats[F_BACK_SHAKE], 1 - up_left(d), OFFSET_BLOCK_SLIDING_BACK);
}

void shake_step(Task* t)
{
    float& amplitude = t->floats[F_DISTANCE];
    if (t->work[W_PHASE] == SHAKE_GROWING) {
        amplitude += t->floats[F_SHAKE_GROWTH];
        if (amplitude > t->floats[F_SHAKE_TOP]) {
            amplitude = t->floats[F_SHAKE_TOP];
            t->work[W_PHASE] = SHAKE_DECAYING;
        }
    } else {
        amplitude -= t->floats[F_SHAKE_DECAY];
        if (amplitude < 0.0f)
            amplitude = 0.0f;
    }
    if (amplitude > 0.0f) {
        float& offset = t->ints[P_SHAKE_ACROSS] != 0 ? t->floats[F_OFFSET_X] : t->floats[F_OFFSET_Y];
        offset = t->work[W_SIGN] == 0 ? amplitude : -amplitude;
        t->work[W_SIGN] ^= 1;
        return;
    }
    t->floats[F_OFFSET_X] = t->floats[F_OFFSET_Y] = 0.0f;
    amplitude = 0.0f;
    t->work[W_SIGN] = 0;
    t->work[W_PHASE] = SHAKE_GROWING;
    t->state = t->work[W_NEXT];
}

void slide_step(Task* t)
{
    const bool out = t->state == OFFSET_BLOCK_SLIDING_OUT;
    const int d = block_dir(t);
    const int32_t* se = &t->ints[out ? P_OUT_SOUND : P_BACK_SOUND];
    gim_motion_sound(t->work[W_SOUND], se[0], se[1], se[3] & 0xFF, se[2], se[4]);
    const float* speeds = &t->floats[out ? F_OUT_SPEED : F_BACK_SPEED];
    float& speed = along(t, t->floats[F_VX], t->floats[F_VY]);
    if (t->work[W_SIGN] == 0 && gim_speed_up(speed, speeds[1], speeds[2]))
        t->work[W_SIGN] = 1;
    float& distance = t->floats[F_DISTANCE];
    distance += speed;
    const float sign = out ? out_sign(d) : -out_sign(d);
    if (distance <= t->floats[F_D]) {
        along(t, t->floats[F_OFFSET_X], t->floats[F_OFFSET_Y]) = sign * distance;
        return;
    }
    shift(t, out ? 1.0f : -1.0f);
    t->floats[F_OFFSET_X] = t->floats[F_OFFSET_Y] = 0.0f;
    if (out)
        start_shake(t, t->floats[F_OUT_ARRIVED_SHAKE], up_left(d), OFFSET_BLOCK_ARRIVED_OUT);
    else
        start_shake(t, t->floats[F_BACK_ARRIVED_SHAKE], up_left(d), OFFSET_BLOCK_ARRIVED_BACK);
}

// The end of a slide: the arrival's actions, and the state of the end it stands at.
void arrive(Task* t, bool out)
{
    t->floats[F_OFFSET_X] = t->floats[F_OFFSET_Y] = t->floats[F_DISTANCE] = 0.0f;
    t->work[W_SIGN] = 0;
    t->work[W_PHASE] = SHAKE_GROWING;
    if (out) {
        t->state = OFFSET_BLOCK_OUT;
        flag_apply(flag_action_at(t, A_OUT));
        flag_apply(flag_action_at(t, A_OUT_SECOND));
    } else {
        t->state = OFFSET_BLOCK_HOME;
        flag_apply(flag_action_at(t, A_BACK));
    }
}

// What the block was doing when it was hidden (a shake counts as the state it
// leads to).
int32_t interrupted(const Task* t)
{
    const int32_t was = t->state == OFFSET_BLOCK_HIDDEN ? t->work[W_HIDDEN_FROM] : t->state;
    return was == OFFSET_BLOCK_SHAKING ? t->work[W_NEXT] : was;
}

// Shown again, the block finishes the slide it was hidden in, so its position
// always matches its state: taking the state by the trigger alone would leave a
// block that was hidden before arriving one distance off its home for good.
void come_back(Task* t)
{
    switch (interrupted(t)) {
    case OFFSET_BLOCK_SLIDING_OUT: shift(t, 1.0f); [[fallthrough]];
    case OFFSET_BLOCK_ARRIVED_OUT: arrive(t, true); break;
    case OFFSET_BLOCK_SLIDING_BACK: shift(t, -1.0f); [[fallthrough]];
    case OFFSET_BLOCK_ARRIVED_BACK: arrive(t, false); break;
    default: t->state = t->work[W_HIDDEN_FROM]; break;
    }
}

// A guardian arena's drift moves the block; carried off the screen by more than
// its size, it ends.
bool follow_arena(Task* t)
{
    if (arena_drift.x == 0.0f && arena_drift.y == 0.0f)
        return true;
    t->x += arena_drift.x;
    t->y += arena_drift.y;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const float w = t->floats[F_SOURCE + 2], h = t->floats[F_SOURCE + 3];
    if (sx < -w || sx > float(SCREEN_W) + w || sy < -h || sy > float(SCREEN_H) + h) {
        slot_release(t, t->life);
        return false;
    }
    return true;
}

bool tiled(const Task* t)
{
    return t->ints[P_KIND] >= FIRST_TILED_KIND;
}

}  // namespace

void gim_offset_block_create(Task* t)
{
    t->update_fn = gim_offset_block_update;
    t->draw_fn = tiled(t) ? gim_offset_block_draw_tiles : gim_offset_block_draw;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = gim_offset_block_destroy;
    t->life = 1;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    const int32_t k = t->ints[P_DEPTH];
    gim_set_depth(t, k < 0 ? 2 * k - 1 : (k == 0 ? -1 : 2 * k + 9));
    const int32_t kind = t->ints[P_KIND];
    if (kind == 2 || kind == 3)
        room_init_tile_sprite2(&t->sprite, t->field_buf);
    else
        room_init_tile_sprite(&t->sprite, t->field_buf);
    t->ptrs[PTR_ROOM] = tiled(t) ? gim_tiled_room(t->ints[P_ROOM]) : nullptr;
    t->floats[F_VX] = t->floats[F_VY] = t->floats[F_DISTANCE] = 0.0f;
    t->floats[F_D] = float(t->ints[P_DISTANCE]);
    for (int p = P_SPEEDS; p <= P_LAST_SPEED; p++)
        t->floats[p] = float(t->ints[p]) / 100.0f;
    for (int i = 0; i < 4; i++)
        t->floats[F_SOURCE + i] = float(t->ints[P_SOURCE + i]);
    t->floats[F_OFFSET_X] = t->floats[F_OFFSET_Y] = 0.0f;
    t->floats[F_SHAKE_TOP] = t->floats[F_SHAKE_GROWTH] = t->floats[F_SHAKE_DECAY] = 0.0f;
    for (int w = W_SIGN; w <= W_HIDDEN_FROM; w++)
        t->work[w] = 0;
    if (flag_action_done_first(t)) {
        t->state = OFFSET_BLOCK_OUT;
        shift(t, 1.0f);
    } else {
        t->state = OFFSET_BLOCK_HOME;
    }
}

bool gim_offset_block_update(Task* t)
{
    obj_refresh_scroll(t);
    if (!flag_run_conditions(t)) {
        if (t->state != OFFSET_BLOCK_HIDDEN)
            t->work[W_HIDDEN_FROM] = t->state;
        t->state = OFFSET_BLOCK_HIDDEN;
        return true;
    }
    switch (t->state) {
    case OFFSET_BLOCK_HOME:
        if (flag_action_done_first(t))
            start_slide(t, true);
        break;
    case OFFSET_BLOCK_OUT:
        if (!flag_action_done_first(t))
            start_slide(t, false);
        break;
    case OFFSET_BLOCK_SHAKING: shake_step(t); break;
    case OFFSET_BLOCK_SLIDING_OUT:
    case OFFSET_BLOCK_SLIDING_BACK: slide_step(t); break;
    case OFFSET_BLOCK_ARRIVED_OUT: arrive(t, true); break;
    case OFFSET_BLOCK_ARRIVED_BACK: arrive(t, false); break;
    case OFFSET_BLOCK_HIDDEN: come_back(t); break;
    default: break;
    }
    return follow_arena(t);
}

void gim_offset_block_destroy(Task* t)
{
    // A slide cut short, also while hidden, still ends with its action.
    const int32_t s = interrupted(t);
    if (s == OFFSET_BLOCK_SLIDING_OUT)
        flag_apply(flag_action_at(t, A_OUT));
    else if (s == OFFSET_BLOCK_SLIDING_BACK)
        flag_apply(flag_action_at(t, A_BACK));
    slot_release(t, t->life);
}

void gim_offset_block_draw(Task* t)
{
    if (t->state == OFFSET_BLOCK_HIDDEN)
        return;
    const float* src = &t->floats[F_SOURCE];
    obj_prepare_draw(t);
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_rect(&t->sprite, src[0], src[1], src[2], src[3]);
    sprite_emit_quad(&t->sprite, t->draw_x + t->floats[F_OFFSET_X], t->draw_y + t->floats[F_OFFSET_Y], t->z,
                     t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}

void gim_offset_block_draw_tiles(Task* t)
{
    const RoomMap* room = static_cast<const RoomMap*>(t->ptrs[PTR_ROOM]);
    if (t->state == OFFSET_BLOCK_HIDDEN || !room)
        return;
    sprite_bind_texture(&t->sprite);
    obj_screen_position(t);
    const float* src = &t->floats[F_SOURCE];
    tilegfx_draw_tiled_fill_once(t, room, t->floats[F_OFFSET_X], t->floats[F_OFFSET_Y], src[0], src[1], src[2],
                                 src[3]);
}
