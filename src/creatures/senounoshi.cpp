#include "creatures/senounoshi.h"

#include <algorithm>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

struct SenounoshiSize {
    int32_t factor;
    int32_t delay_base;  // the frame delay is this - 2L
    float speed_step;    // the speed is (L + 1) times this
    float scale;
    float draw_x, draw_y;
    CreatureRect box;
};
constexpr SenounoshiSize SIZES[3] = {
    {1, 8, 0.78f, 0.25f, 27, 46, {27, 46, 26, 14}},
    {2, 10, 0.48f, 0.5f, 25, 32, {35, 32, 30, 28}},
    {3, 12, 0.24f, 1.0f, 0, 4, {10, 10, 80, 50}},
};
// The size each draw of rng_below(10) gives.
constexpr int32_t SIZE_OF_DRAW[10] = {1, 0, 1, 2, 0, 0, 2, 1, 0, 1};

constexpr uint32_t SMALL_SHRUGS_OFF = 0x7F00;  // attack attributes a small one ignores
constexpr uint32_t MEDIUM_SHRUGS_OFF = 0x80FF;
constexpr float BAND_ABOVE = -48.0f;  // the player's band against its position
constexpr float BAND_BELOW = 50.0f;
constexpr float AHEAD_RIGHT = 100.0f;
constexpr float BEAM_DROP = 4.0f;  // the beam starts this far below the walker

constexpr float BEAM_RIGHT_START = 100.0f;
constexpr float BEAM_ROW = 20.0f;
constexpr int32_t BEAM_PROBE_STEP = 10;
constexpr int32_t BEAM_TILE = 20;  // a row ends at the far edge of the tile holding the wall
constexpr float BEAM_PROBE_Y = 5.0f;
constexpr int32_t BEAM_PROBE_LAST = 630;
constexpr float BEAM_SCREEN_RIGHT = 640.0f;
constexpr uint8_t BEAM_SOLID = 0x80;
constexpr int32_t BEAM_CELL_HOLD = 5;
constexpr float BEAM_FLOW = 0.45f;  // pixels a frame the pattern flows outward
constexpr float BEAM_TILE_LENGTH = 40.0f;
constexpr int32_t BEAM_HUM_EVERY = 40;
constexpr int BEAM_SOUND_HUM = 153;
constexpr float BEAM_HUM_PITCH = 275.0f;
constexpr int16_t HAZARD_LIST = 16;
constexpr float BEAM_START_U = 460.0f;  // the start piece, two cells side by side
constexpr float BEAM_START_V = 120.0f;
constexpr float BEAM_START_W = 20.0f;
constexpr float BEAM_START_H = 40.0f;
constexpr float BEAM_ROW_U = 420.0f;  // the rows' tiles, one under the other
constexpr float BEAM_ROW_V = 120.0f;
// The player's body against the rows.
constexpr CreatureRect PLAYER_BODY = {10, 8, 20, 40};

enum : uint16_t {
    SENOUNOSHI_CELL_WALK_LAST = 5,
    SENOUNOSHI_CELL_TURN = 6,
    SENOUNOSHI_CELL_TURN_LAST = 8,
    SENOUNOSHI_CELL_DEFEATED = 9,
};

constexpr CreatureParentLink BEAM_LINK = {SENOUNOSHI_PTR_BEAM, SENOUNOSHI_WORK_BEAM_SERIAL};
constexpr CreatureParentLink HAZARD_LINK = {SENOUNOSHI_BEAM_PTR_HAZARD, SENOUNOSHI_BEAM_WORK_HAZARD_SERIAL};

const CreatureLook senounoshi_look = {
    .anim_set = SENOUNOSHI_SET,
    .second_look_cell = SENOUNOSHI_SECOND_LOOK_CELL,
    .shift_slot = SENOUNOSHI_FLOAT_SHIFT,
    .work_slots = 6,
    .float_slots = 10,
    .update = senounoshi_update,
    .after_hit = senounoshi_hit,
    .draw = senounoshi_draw,
    .destroy = senounoshi_destroy,
    .post_update = senounoshi_post_update,
};

const CreatureLook beam_look = {
    .colour = {0, 0, 0, 0},  // it fades in
    .life_param = -1,
    .work_slots = 11,
    .float_slots = 9,
    .update = senounoshi_beam_update,
    .after_hit = senounoshi_beam_hit,
    .draw = senounoshi_beam_draw,
    .destroy = senounoshi_beam_destroy,
};

bool facing_right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] != 0;
}

CreatureRect box_of(const Task* t)
{
    const float* b = &t->floats[SENOUNOSHI_FLOAT_BOX];
    return {b[0], b[1], b[2], b[3]};
}

// The beam still runs: the same task in its record.
Task* live_beam(Task* t)
{
    return creature_child_done(t, BEAM_LINK) ? nullptr : static_cast<Task*>(t->ptrs[SENOUNOSHI_PTR_BEAM]);
}

// Lets a running beam fade out and forgets it.
void let_beam_go(Task* t)
{
    if (Task* beam = live_beam(t))
        beam->state = SENOUNOSHI_BEAM_FADING_OUT;
    t->ptrs[SENOUNOSHI_PTR_BEAM] = nullptr;
}

void cast_beam(Task* t)
{
    t->state = SENOUNOSHI_BEAMING;
    task_push_int(t->work[CREATURE_WORK_FACING]);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    task_push_float(t->floats[SENOUNOSHI_FLOAT_SHIFT]);
    task_push_float(t->floats[SENOUNOSHI_FLOAT_SHIFT + 1]);
    creature_spawn_at(t->x, t->y + BEAM_DROP);
    Task* beam = slot_spawn(t->list, senounoshi_beam_create);
    beam->view = t->view;
    creature_hold_child(t, creature_made(beam) ? beam : nullptr, BEAM_LINK);
}

void walking(Task* t)
{
    const CreatureRect b = box_of(t);
    if (coll_move(t, uint8_t(facing_right(t)), t->floats[SENOUNOSHI_FLOAT_SPEED], b.x, b.y, b.width, b.height, 0,
                  1) != COLL_MOVE_FREE) {
        t->state = SENOUNOSHI_TURNING;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = SENOUNOSHI_CELL_TURN;
        return;
    }
    if (t->work[CREATURE_WORK_TIMER] <= t->work[SENOUNOSHI_WORK_DELAY])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->anim_seq = t->anim_seq >= SENOUNOSHI_CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
    if (t->work[SENOUNOSHI_WORK_SIZE] == SENOUNOSHI_LARGE && t->anim_seq == 0 && senounoshi_player_ahead(t))
        cast_beam(t);
}

void turning(Task* t)
{
    if (t->work[CREATURE_WORK_TIMER] <= t->work[SENOUNOSHI_WORK_DELAY])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    if (++t->anim_seq > SENOUNOSHI_CELL_TURN_LAST) {
        creature_turn(t);
        t->anim_seq = 0;
        t->state = SENOUNOSHI_WALKING;
    }
}

bool shrugs_off(const Task* t)
{
    switch (t->work[SENOUNOSHI_WORK_SIZE]) {
    case SENOUNOSHI_SMALL:
        return (t->hit_kind & SMALL_SHRUGS_OFF) != 0;
    case SENOUNOSHI_MEDIUM:
        return (t->hit_kind & MEDIUM_SHRUGS_OFF) != 0;
    default:
        return false;
    }
}

// ---- the beam ----

float& row_start(Task* t, int k)
{
    return t->floats[SENOUNOSHI_BEAM_FLOAT_ROWS + 2 * k];
}
float& row_width(Task* t, int k)
{
    return t->floats[SENOUNOSHI_BEAM_FLOAT_ROWS + 2 * k + 1];
}

// A row's extent from the beam's screen x along the probe line: to the far edge
// of the 20-pixel tile that holds the first solid cell, or to the screen's side.
void measure_row(Task* t, int k, float sx, float probe_y)
{
    if (facing_right(t)) {
        float end = BEAM_SCREEN_RIGHT;
        for (float px = sx + BEAM_PROBE_STEP;; px += BEAM_PROBE_STEP) {
            if (px > BEAM_PROBE_LAST)
                break;
            if (coll_cell_at(px, probe_y) >= BEAM_SOLID) {
                const int32_t p = int32_t(px);
                end = float(p - p % BEAM_TILE + BEAM_TILE);
                break;
            }
        }
        row_start(t, k) = sx;
        row_width(t, k) = end - sx;
        return;
    }
    float start = 0.0f;
    for (float px = sx - BEAM_PROBE_STEP;; px -= BEAM_PROBE_STEP) {
        if (px < 0.0f)
            break;
        if (coll_cell_at(px, probe_y) >= BEAM_SOLID) {
            const int32_t p = int32_t(px);
            start = float(p - p % BEAM_TILE);
            break;
        }
    }
    row_start(t, k) = start;
    row_width(t, k) = sx - start;
}

void end_hazard(Task* t)
{
    if (!creature_child_done(t, HAZARD_LINK)) {
        Task* hazard = static_cast<Task*>(t->ptrs[SENOUNOSHI_BEAM_PTR_HAZARD]);
        if (hazard->destroy_fn)
            hazard->destroy_fn(hazard);
        task_kill(hazard);
    }
    t->ptrs[SENOUNOSHI_BEAM_PTR_HAZARD] = nullptr;
}

bool player_in_beam(Task* t)
{
    if (!player_ref_valid || !player_ref || player_ref->life <= 0)
        return false;
    const float px = player_ref->x + PLAYER_BODY.x, py = player_ref->y + PLAYER_BODY.y;
    const float top = t->y - t->draw_y;
    for (int k = 0; k < SENOUNOSHI_BEAM_ROWS; k++)
        if (math_rects_overlap(px, py, PLAYER_BODY.width, PLAYER_BODY.height, row_start(t, k),
                               top + BEAM_ROW * float(k), row_width(t, k), BEAM_ROW))
            return true;
    return false;
}

// The pieces of a row's flowing pattern, from the start piece outward: a piece
// of the phase's length, whole tiles, then the rest. Each piece is its length
// and the first texel of the tile it shows.
template <typename Fn>
void each_row_piece(float length, float phase, Fn fn)
{
    if (length <= 0.0f)
        return;
    if (length <= phase) {
        fn(length, phase - length);
        return;
    }
    if (phase > 0.0f)
        fn(phase, 0.0f);
    float left = length - phase;
    for (; left >= BEAM_TILE_LENGTH; left -= BEAM_TILE_LENGTH)
        fn(BEAM_TILE_LENGTH, 0.0f);
    if (left > 0.0f)
        fn(left, BEAM_TILE_LENGTH - left);
}

}  // namespace

void senounoshi_create(Task* t)
{
    creature_init(t, senounoshi_look);
    // A level below 0 would walk it backwards.
    const int32_t level = std::max(t->ints[2], 0);
    const int32_t size = SIZE_OF_DRAW[rng_below(10)];
    const SenounoshiSize& s = SIZES[size];
    t->work[SENOUNOSHI_WORK_SIZE] = size;
    t->work[SENOUNOSHI_WORK_DELAY] = s.delay_base - 2 * level;
    t->floats[SENOUNOSHI_FLOAT_SPEED] = float(level + 1) * s.speed_step;
    t->floats[SENOUNOSHI_FLOAT_SCALE] = s.scale;
    t->floats[SENOUNOSHI_FLOAT_DRAW] = s.draw_x;
    t->floats[SENOUNOSHI_FLOAT_DRAW + 1] = s.draw_y;
    t->floats[SENOUNOSHI_FLOAT_BOX] = s.box.x;
    t->floats[SENOUNOSHI_FLOAT_BOX + 1] = s.box.y;
    t->floats[SENOUNOSHI_FLOAT_BOX + 2] = s.box.width;
    t->floats[SENOUNOSHI_FLOAT_BOX + 3] = s.box.height;
    t->life = t->ints[3] * s.factor;
    t->ints[4] *= s.factor;
    t->ptrs[SENOUNOSHI_PTR_BEAM] = nullptr;
}

bool senounoshi_player_ahead(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float dy = player_ref->base_y - t->y, dx = player_ref->base_x - t->x;
    if (!(dy > BAND_ABOVE && dy < BAND_BELOW))
        return false;
    return facing_right(t) ? dx > AHEAD_RIGHT : dx < 0.0f;
}

bool senounoshi_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case SENOUNOSHI_WALKING:
        walking(t);
        return true;
    case SENOUNOSHI_TURNING:
        turning(t);
        return true;
    case SENOUNOSHI_BEAMING:
        if (!senounoshi_player_ahead(t)) {
            t->work[CREATURE_WORK_TIMER] = 0;
            let_beam_go(t);
            t->state = SENOUNOSHI_WALKING;
        }
        return true;
    default: {
        const bool first = t->anim_seq != SENOUNOSHI_CELL_DEFEATED;
        t->anim_seq = SENOUNOSHI_CELL_DEFEATED;
        return creature_dying_step(t, first);
    }
    }
}

bool senounoshi_hit(Task* t)
{
    const CreatureRect box = box_of(t);
    if (t->damage > 0 && t->life > 0 && shrugs_off(t)) {
        // Shrugged off: a spark and a clink, no flash.
        fx_spawn_hit_spark(t, t->x + box.x, t->y + box.y, box.width, box.height, 0);
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
        t->damage = 0;
    }
    creature_after_hit(t, HitRule{.spark = box,
                                  .dying_state = SENOUNOSHI_DEFEATED,
                                  .point_x = box.x + box.width / 2.0f,
                                  .point_y = box.y + box.height / 2.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[6]});
    return true;
}

void senounoshi_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, box_of(t), t->ints[4]);
}

void senounoshi_draw(Task* t)
{
    gx_set_blend_preset(2);
    const float scale = t->floats[SENOUNOSHI_FLOAT_SCALE];
    anim_draw_cell(SENOUNOSHI_SET, t->anim_seq, t, 0, scale, scale, t->floats[SENOUNOSHI_FLOAT_SHIFT],
                   t->floats[SENOUNOSHI_FLOAT_SHIFT + 1], t->floats[SENOUNOSHI_FLOAT_DRAW],
                   t->floats[SENOUNOSHI_FLOAT_DRAW + 1]);
}

void senounoshi_destroy(Task* t)
{
    let_beam_go(t);
    slot_release(t, t->life);
}

// ---- the beam ----

void senounoshi_beam_create(Task* t)
{
    // The shift arrives in the float slots that the rows take over.
    t->ints[3] = int32_t(t->floats[0]);
    t->ints[4] = int32_t(t->floats[1]);
    creature_init(t, beam_look);
    obj_refresh_scroll(t);
    if (facing_right(t))
        t->x += BEAM_RIGHT_START;
    t->ptrs[SENOUNOSHI_BEAM_PTR_HAZARD] = nullptr;
    const float sx = t->x - t->draw_x;
    for (int k = 0; k < SENOUNOSHI_BEAM_ROWS; k++)
        measure_row(t, k, sx, t->y - t->draw_y + BEAM_PROBE_Y + BEAM_ROW * float(k));
}

bool senounoshi_beam_update(Task* t)
{
    if (++t->work[CREATURE_WORK_TIMER] > BEAM_CELL_HOLD) {
        t->anim_seq ^= 1;
        t->work[CREATURE_WORK_TIMER] = 0;
    }
    float& phase = t->floats[SENOUNOSHI_BEAM_FLOAT_PHASE];
    phase += BEAM_FLOW;
    if (phase > BEAM_TILE_LENGTH)
        phase -= BEAM_TILE_LENGTH;
    if (t->state >= SENOUNOSHI_BEAM_FADING_OUT)
        return creature_dying_step(t, false);
    if (t->state == SENOUNOSHI_BEAM_FADING_IN) {
        if (creature_alpha(t) < 255)
            for (auto& c : t->sprite.corner_colours)
                c[3] = uint8_t(c[3] + CREATURE_FADE_STEP);
        else
            t->state = SENOUNOSHI_BEAM_ON;
    }
    if (++t->work[SENOUNOSHI_BEAM_WORK_HUM] > BEAM_HUM_EVERY) {
        t->work[SENOUNOSHI_BEAM_WORK_HUM] = 0;
        se_play_entry(se_entry_for_id(BEAM_SOUND_HUM), BEAM_SOUND_HUM, CREATURE_SOUND_PRIORITY, 1.0f,
                      BEAM_HUM_PITCH, 0.5f);
    }
    return true;
}

bool senounoshi_beam_hit(Task* t)
{
    if (t->state != SENOUNOSHI_BEAM_ON)
        return true;
    obj_refresh_scroll(t);
    if (!player_in_beam(t)) {
        end_hazard(t);
        return true;
    }
    if (!creature_child_done(t, HAZARD_LINK))
        return true;
    task_push_int(t->ints[1]);
    task_push_int(HAZARD_TIMED);
    task_push_int(t->ints[2]);
    Task* hazard = task_create(HAZARD_LIST, player_hazard_create);
    // A hazard the pool could not give is not remembered: the next frame asks again.
    creature_hold_child(t, creature_made(hazard) ? hazard : nullptr, HAZARD_LINK);
    return true;
}

void senounoshi_beam_destroy(Task* t)
{
    end_hazard(t);
    slot_release(t, t->life);
}

void senounoshi_beam_draw(Task* t)
{
    obj_refresh_scroll(t);
    const bool right = facing_right(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y, phase = t->floats[SENOUNOSHI_BEAM_FLOAT_PHASE];
    const float su = float(t->ints[3]), sv = float(t->ints[4]);
    uint32_t quads = 1;
    for (int k = 0; k < SENOUNOSHI_BEAM_ROWS; k++)
        each_row_piece(row_width(t, k) - BEAM_ROW, phase, [&](float, float) { quads++; });
    SpriteRecord& s = t->sprite;
    const uint8_t alpha = creature_alpha(t);
    sprite_bind_texture(&s);
    gx_set_blend_preset(4);
    gx_begin(0x80, 4 * quads);
    sprite_set_uv_rect(&s, BEAM_START_U + su + BEAM_START_W * float(t->anim_seq), BEAM_START_V + sv, BEAM_START_W,
                       BEAM_START_H);
    sprite_emit_quad(&s, right ? sx : sx - BEAM_START_W, sy, t->z, alpha, t->orient);
    for (int k = 0; k < SENOUNOSHI_BEAM_ROWS; k++) {
        // From 20 pixels out of the beam's place, away from it.
        float at = right ? sx + BEAM_ROW : sx - BEAM_ROW;
        const float v = BEAM_ROW_V + sv + BEAM_ROW * float(k), y = sy + BEAM_ROW * float(k);
        each_row_piece(row_width(t, k) - BEAM_ROW, phase, [&](float length, float first) {
            sprite_set_uv_rect(&s, BEAM_ROW_U + su + first, v, length, BEAM_ROW);
            if (right) {
                sprite_emit_quad(&s, at, y, t->z, alpha, t->orient);
                at += length;
            } else {
                at -= length;
                sprite_emit_quad(&s, at, y, t->z, alpha, t->orient);
            }
        });
    }
    gx_end();
}
