// Guardian 7's arms: six segments hanging from the body that wander by a table
// of random keys, fire beam volleys from their tips while the guardian attacks,
// and in the both-arms attack charge seven glows that pour streams of particles
// along an angle turning toward the player. The arms part also draws the back
// hair.
#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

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

Task* body_of(const Task* t)
{
    return TaskRef(t->ptrs[PTR_BODY], t->work[WORK_BODY_SERIAL]).get();
}

AnimInstance* segment(const Task* t, int i)
{
    return static_cast<AnimInstance*>(t->ptrs[1 + i]);
}

Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

float degrees_0_360(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

float angle_to(float x0, float y0, float x1, float y1)
{
    return degrees_0_360(std::atan2(y1 - y0, x1 - x0) * 180.0f / GUARDIAN7_PI);
}

// The sweep's angle from its centre to the player; without a player the last.
float sweep_aim(const Task* t)
{
    const Task* p = player();
    if (!p)
        return t->floats[FLOAT_SWEEP];
    return angle_to(t->x + SWEEP_X, t->y + SWEEP_Y, p->base_x + SWEEP_AIM, p->base_y + SWEEP_AIM);
}

void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}

bool all_step(Task* t)
{
    bool last = false;
    for (int i = 0; i < SEGMENTS; i++)
        last = anim_tween_step(segment(t, i));
    return last;
}

void pick_all(Task* t)
{
    for (int i = 0; i < SEGMENTS; i++)
        t->work[WORK_KEY_FIRST + i] = guardian7_segment_pick_key(t->work[WORK_KEY_FIRST + i], segment(t, i),
                                                                 t->work[WORK_IDLE_FRAMES]);
}

// The first segments of both sides (268 and 271), then the outer four.
template <typename F> void firsts(Task* t, F f)
{
    f(segment(t, 0));
    f(segment(t, 3));
}

template <typename F> void outers(Task* t, F f)
{
    for (int i : {1, 2, 4, 5})
        f(segment(t, i));
}

// The outer four at key 5, the first segments raised to the swing's last key
// and turning toward its first.
void raise_firsts(Task* t, int32_t frames)
{
    outers(t, [](AnimInstance* m) { anim_set_key(5, m); });
    firsts(t, [frames](AnimInstance* m) {
        anim_set_sequence(SEQ_SWING, m, 7);
        anim_tween_to_key(m, SEQ_SWING, 0, frames);
    });
}

void hang_firsts(Task* t, uint16_t key)
{
    firsts(t, [key](AnimInstance* m) { anim_set_sequence(SEQ_HANG, m, key); });
}

void clear_cools(Task* t)
{
    for (int i = 0; i < SEGMENTS; i++)
        t->work[GUARDIAN7_ARMS_WORK_COOL_FIRST + i] = 0;
    t->work[GUARDIAN7_ARMS_WORK_FIRED] = 0;
}

void play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, PRIORITY, volume, pitch, 0.5f);
}

// The edges of the body's state that the part takes whatever its own state.
void take_edge(Task* t, const Task* body, float f0)
{
    const int32_t s = body->state;
    if (s == t->state)
        return;
    switch (s) {
    case GUARDIAN7_BOTH_ARMS: {
        clear_cools(t);
        const int32_t n = guardian7_frames(f0, 30.0f);
        for (int i = 0; i < SEGMENTS; i++) {
            t->work[WORK_KEY_FIRST + i] = 4;
            anim_tween_to_key(segment(t, i), SEQ_HANG, 4, n);
        }
        t->work[WORK_SWEEP] = 0;
        play(SE_SWEEP_0, 1.0f, -150.0f);
        play(SE_SWEEP_1, 1.0f, -225.0f);
        break;
    }
    case GUARDIAN7_RISING:
        clear_cools(t);
        t->work[WORK_VISIBLE] = 0;
        break;
    case GUARDIAN7_RETURN:
    case GUARDIAN7_TRANSFORM:
    case GUARDIAN7_DEFEAT: {
        clear_cools(t);
        t->work[WORK_SETUP] = 0;
        for (int i = 0; i < SEGMENTS; i++)
            t->work[WORK_KEY_FIRST + i] = 5;
        const int32_t n = guardian7_frames(f0, s == GUARDIAN7_RETURN ? 60.0f : 10.0f);
        if (segment(t, 0)->sequence != SEQ_HANG) {
            firsts(t, [n](AnimInstance* m) { anim_tween_to_key(m, SEQ_SWING, 7, n); });
            outers(t, [n](AnimInstance* m) {
                anim_set_key(4, m);
                anim_tween_to_key(m, SEQ_HANG, 5, n);
            });
        } else {
            for (int i = 0; i < SEGMENTS; i++)
                anim_tween_to_key(segment(t, i), SEQ_HANG, 5, n);
        }
        break;
    }
    default: return;
    }
    t->state = s;
}

void sweep(Task* t, const Task* body)
{
    if (SubSlotPool* glows = static_cast<SubSlotPool*>(t->ptrs[PTR_GLOWS]))
        task_subslot_pool_run(glows);
    const AnimInstance* model = guardian7_model(body);
    float& angle = t->floats[FLOAT_SWEEP];
    switch (t->work[WORK_SWEEP]) {
    case 0:
        if (!all_step(t))
            break;
        for (int i = 0; i < SEGMENTS; i++) {
            anim_set_key(4, segment(t, i));
            anim_tween_to_key(segment(t, i), SEQ_HANG, 1, t->work[WORK_IDLE_FRAMES]);
        }
        angle = sweep_aim(t);
        t->work[WORK_SWEEP] = 1;
        break;
    case 1:
        if (model && model->sequence == GUARDIAN7_SEQ_BOTH_ARMS && model->key > 2) {
            t->work[WORK_SWEEP] = 2;
            const float d = sweep_aim(t) - angle;
            t->work[WORK_TURN_DOWN] = (d >= -180.0f && d < 0.0f) || d > 180.0f ? 1 : 0;
        }
        break;
    case 2:
        if (model && model->key < 4) {
            angle = degrees_0_360(angle + (t->work[WORK_TURN_DOWN] ? -TURN : TURN));
        } else {
            t->work[WORK_SWEEP] = 3;
            pick_all(t);
        }
        break;
    default: guardian7_arms_wander(t); break;
    }
}

void return_from(Task* t, const Task* body, float f0)
{
    const AnimInstance* model = guardian7_model(body);
    AnimInstance* first = segment(t, 0);
    if (segment(t, 1)->key != 5) {
        if (all_step(t))
            raise_firsts(t, guardian7_frames(f0, 32.0f));
        return;
    }
    if (first->sequence == SEQ_HANG) {
        guardian7_arms_wander(t);
    } else if (first->key == 6) {
        anim_tween_step(segment(t, 3));
        if (anim_tween_step(first)) {
            hang_firsts(t, 5);
            pick_all(t);
        }
    } else if (first->key == 7) {
        anim_tween_step(segment(t, 3));
        if (anim_tween_step(first))
            firsts(t, [](AnimInstance* m) {
                anim_set_key(0, m);
                anim_tween_next_key(m, 1.0f);
            });
    } else if (model && model->sequence == GUARDIAN7_SEQ_LANDING) {
        t->work[WORK_VISIBLE] = 1;
        firsts(t, [](AnimInstance* m) { guardian7_play_on(m, 1.0f); });
    }
}

void transform(Task* t, const Task* body, float f0)
{
    if (t->work[WORK_SETUP] == 0) {
        if (all_step(t)) {
            raise_firsts(t, guardian7_frames(f0, 15.0f));
            t->work[WORK_SETUP] = 1;
        }
        return;
    }
    const AnimInstance* model = guardian7_model(body);
    AnimInstance* first = segment(t, 0);
    if (first->sequence == SEQ_HANG || (first->key != 7 && !(model && model->key > 4)))
        return;
    anim_tween_step(segment(t, 3));
    if (!anim_tween_step(first))
        return;
    const uint16_t key = first->key;
    if (key == 6) {
        hang_firsts(t, 5);
        pick_all(t);
        return;
    }
    const float speed = key <= 3 || key == 7 ? 0.5f : 1.0f;
    firsts(t, [speed](AnimInstance* m) { guardian7_next_key(m, speed); });
}

void leave_transform(Task* t, float f0)
{
    t->work[WORK_DELAY] = guardian7_frames(f0, 120.0f);
    t->work[WORK_IDLE_FRAMES] = guardian7_frames(f0, 160.0f);
    t->ints[INT_COOL] = std::max(1, int32_t(float(t->ints[INT_COOL]) * 0.9f));
    t->work[WORK_BUDGET] += 2;
    t->ints[INT_CHARGE] = int32_t(float(t->ints[INT_CHARGE]) * 0.9f);
    hang_firsts(t, 0);
    pick_all(t);
}

}  // namespace

// ================================================================ the part

void guardian7_arms_create(Task* t)
{
    Task* body = static_cast<Task*>(t->ptrs[PTR_BODY]);
    const float f0 = body ? body->floats[GUARDIAN7_FLOAT_TEMPO] : 1.0f;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 255, 255, 255, 255);
    sprite_init_on_field_texture(&t->sprite);
    for (int i = 0; i < SEGMENTS; i++) {
        AnimInstance* m = anim_create(uint16_t(GUARDIAN7_SET_ARM_FIRST + i));
        t->ptrs[1 + i] = m;
        if (!m)
            continue;
        if (i == 0 || i == 3) {
            anim_set_sequence(m->set && m->set->sequence_count > SEQ_RAISE ? SEQ_RAISE : SEQ_HANG, m, 0);
            anim_tween_next_key(m, 1.0f);
        } else {
            anim_set_sequence(SEQ_HANG, m, 5);
            anim_tween_to_key(m, SEQ_HANG, 0, 60);
        }
    }
    // A pool the heap cannot give leaves the arms without glows: the sweep pours
    // nothing.
    SubSlotPool* glows = task_subslot_pool_create(GLOWS);
    t->ptrs[PTR_GLOWS] = glows;
    for (int i = 0; glows && i < GLOWS; i++) {
        task_push_int(i);
        task_push_int(t->ints[INT_STREAM_DAMAGE]);
        task_push_ptr(t);
        task_subslot_start(glows, guardian7_glow_init);
    }
    for (int32_t& w : t->work)
        w = 0;
    t->work[WORK_BODY_SERIAL] = int32_t(body ? body->serial : 0);
    t->work[WORK_IDLE_FRAMES] = guardian7_frames(f0, 160.0f);
    t->work[WORK_DELAY] = 120;
    t->work[WORK_BUDGET] = 2;
    t->ints[INT_COOL] = std::max(1, t->ints[INT_COOL]);
    t->floats[FLOAT_SWEEP] = 0.0f;
    t->floats[FLOAT_AIM] = 0.0f;
    t->state = 0;
    set_depth(t, object_depth_base - 6);
    t->layer = 2;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_arms_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_arms_draw;
    t->destroy_fn = guardian7_arms_destroy;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

void guardian7_arms_destroy(Task* t)
{
    for (int i = 0; i < SEGMENTS; i++) {
        anim_free(segment(t, i));
        t->ptrs[1 + i] = nullptr;
    }
    task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[PTR_GLOWS]));
    t->ptrs[PTR_GLOWS] = nullptr;
    slot_release(t, t->life);
}

bool guardian7_arms_update(Task* t)
{
    Task* body = body_of(t);
    if (!body)
        return false;
    for (int i = 0; i < SEGMENTS; i++)
        if (!segment(t, i))
            return true;
    if (t->work[WORK_SWEEP] > 0 && body->life < 1)
        t->work[WORK_SWEEP] = 0;
    if (segment(t, 0)->scale != 1.0f)
        for (int i = 0; i < SEGMENTS; i++)
            anim_recompute_step(segment(t, i));
    t->x = body->x;
    t->y = body->y + 20.0f;
    t->work[WORK_GLOW_QUADS] = 0;
    const float f0 = body->floats[GUARDIAN7_FLOAT_TEMPO];
    take_edge(t, body, f0);
    const bool changed = body->state != t->state;
    AnimInstance* first = segment(t, 0);
    switch (t->state) {
    case GUARDIAN7_DORMANT:
    case GUARDIAN7_WAKING:
        firsts(t, [](AnimInstance* m) { guardian7_play_on(m, 1.0f); });
        if (changed && body->state == GUARDIAN7_LANDING)
            firsts(t, [](AnimInstance* m) { anim_tween_to_key(m, SEQ_SWING, 0, 4); });
        break;
    case GUARDIAN7_LANDING:
        if (first->sequence == SEQ_RAISE) {
            anim_tween_step(segment(t, 3));
            if (anim_tween_step(first)) {
                firsts(t, [](AnimInstance* m) {
                    anim_set_sequence(SEQ_SWING, m, 0);
                    anim_tween_next_key(m, 1.0f);
                });
                set_depth(t, object_depth_base + 2);
                t->work[WORK_VISIBLE] = 1;
            }
        } else if (first->sequence == SEQ_SWING) {
            if (first->key == 6) {
                anim_tween_step(segment(t, 3));
                if (anim_tween_step(first))
                    firsts(t, [](AnimInstance* m) {
                        anim_set_sequence(SEQ_HANG, m, 5);
                        anim_tween_to_key(m, SEQ_HANG, 0, 60);
                    });
            } else {
                firsts(t, [](AnimInstance* m) { guardian7_play_on(m, 1.0f); });
            }
        } else {
            guardian7_arms_wander(t);
        }
        break;
    case GUARDIAN7_BOTH_ARMS: sweep(t, body); break;
    case GUARDIAN7_RETURN:
        return_from(t, body, f0);
        if (changed && first->sequence != SEQ_HANG) {
            hang_firsts(t, 0);
            pick_all(t);
        }
        break;
    case GUARDIAN7_TRANSFORM:
        transform(t, body, f0);
        if (changed)
            leave_transform(t, f0);
        break;
    case GUARDIAN7_DEFEAT:
        if (segment(t, 1)->key != 5 && all_step(t))
            raise_firsts(t, guardian7_frames(f0, 15.0f));
        break;
    default: guardian7_arms_wander(t); break;
    }
    if (changed)
        t->state = body->state;
    const float scale = body->floats[GUARDIAN7_FLOAT_SCALE];
    if (scale != 1.0f)
        for (int i = 0; i < SEGMENTS; i++)
            anim_scale_rotate(segment(t, i), scale, 0.0f);
    return true;
}

void guardian7_arms_wander(Task* t)
{
    int32_t permit = 2;
    if (t->state == GUARDIAN7_HOVER || t->state == GUARDIAN7_FIRST_HAND || t->state == GUARDIAN7_SECOND_HAND ||
        t->state == GUARDIAN7_SCATTER) {
        t->work[WORK_TIMER]++;
        permit = t->work[WORK_TIMER] > t->work[WORK_DELAY] &&
                         t->work[GUARDIAN7_ARMS_WORK_FIRED] < t->work[WORK_BUDGET]
                     ? 1
                     : 0;
    }
    for (int side = 0; side < 2; side++) {
        AnimInstance* first = segment(t, side * 3);
        if (first->sequence != SEQ_HANG) {
            if (!anim_tween_step(first))
                continue;
            for (int j = 0; j < 3; j++) {
                const int i = side * 3 + j;
                anim_set_sequence(SEQ_HANG, segment(t, i), 0);
                t->work[WORK_KEY_FIRST + i] =
                    guardian7_segment_pick_key(0, segment(t, i), t->work[WORK_IDLE_FRAMES]);
            }
            continue;
        }
        for (int j = 0; j < 3; j++) {
            const int i = side * 3 + j;
            int32_t& cool = t->work[GUARDIAN7_ARMS_WORK_COOL_FIRST + i];
            if (cool != 0) {
                cool = permit == 2 ? 0 : cool - 1;
                continue;
            }
            AnimInstance* m = segment(t, i);
            if (!anim_tween_step(m))
                continue;
            t->work[WORK_KEY_FIRST + i] = guardian7_segment_pick_key(t->work[WORK_KEY_FIRST + i], m,
                                                                     t->work[WORK_IDLE_FRAMES]);
            if (permit != 1)
                continue;
            cool = t->ints[INT_COOL];
            guardian7_beam_fire(m->parts_by_id[TIP], t, GUARDIAN7_ARMS_WORK_COOL_FIRST + i);
            if (t->work[GUARDIAN7_ARMS_WORK_FIRED] >= t->work[WORK_BUDGET]) {
                t->work[WORK_TIMER] = 0;
                permit = 0;
            }
        }
    }
    if (t->work[GUARDIAN7_ARMS_WORK_FIRED] < 0)
        t->work[GUARDIAN7_ARMS_WORK_FIRED] = 0;
}

int32_t guardian7_segment_pick_key(int32_t k, AnimInstance* m, int32_t n)
{
    anim_set_key(uint16_t(k < 0 ? 0 : k), m);
    int32_t frames = n;
    switch (rng_below(12)) {
    case 1:
    case 5:
    case 11: k -= 1; break;
    case 2:
    case 4:
    case 8:
        k -= 2;
        frames = 2 * n;
        break;
    case 3:
    case 6:
    case 9: k += 1; break;
    default:
        k += 2;
        frames = 2 * n;
        break;
    }
    if (k < 0)
        k += 4;
    else if (k > 4)
        k -= 4;
    anim_tween_to_key(m, SEQ_HANG, uint16_t(k), frames);
    return k;
}

void guardian7_beam_fire(const AnimPartState* tip, Task* arms, int32_t cool_slot)
{
    const float ox = arms->x + (tip ? tip->x : 0.0f), oy = arms->y + (tip ? tip->y : 0.0f);
    if (const Task* p = player())
        arms->floats[FLOAT_AIM] = angle_to(ox, oy, p->base_x + AIM_X, p->base_y + AIM_Y);
    static const float turns[6] = {0.0f, 0.0f, -75.0f, 75.0f, 165.0f, -165.0f};
    const int32_t fired = arms->work[GUARDIAN7_ARMS_WORK_FIRED];
    const float a = degrees_0_360(arms->floats[FLOAT_AIM] + (fired >= 0 && fired < 6 ? turns[fired] : 0.0f));
    arms->work[GUARDIAN7_ARMS_WORK_FIRED] = fired + 1;
    world_spawn_at(ox, oy);
    task_push_ptr(arms);
    task_push_int(arms->ints[INT_BEAM_DAMAGE]);
    task_push_int(arms->ints[INT_CHARGE]);
    task_push_int(cool_slot);
    task_push_float(a * GUARDIAN7_PI / 180.0f);
    slot_spawn(int16_t(arms->list + 1), guardian7_beam_create);
}

// ================================================================ drawing

namespace {

const AnimCell* body_cell(uint16_t cell)
{
    const AnimSet* set = anim_set_by_id(GUARDIAN7_SET_BODY);
    return set && cell < set->cell_count ? &set->cells[cell] : nullptr;
}

// One cell of the body's set, turned about its centre, into the open batch; a
// cell the set lacks still emits its quad, empty, so the batch keeps its count.
void glow_quad(Task* t, uint16_t cell, float x, float y, float angle, float scale, uint8_t alpha, uint16_t flip)
{
    const AnimCell* c = body_cell(cell);
    const float w = c ? float(c->width) * scale : 0.0f, h = c ? float(c->height) * scale : 0.0f;
    if (c)
        sprite_set_uv_rect(&t->sprite, c->x, c->y, c->width, c->height);
    t->sprite.width = w;
    t->sprite.height = h;
    math_set_rotation_about(angle, x + w * 0.5f, y + h * 0.5f);
    sprite_emit_quad_transformed(&t->sprite, x, y, t->z, c ? alpha : 0, flip);
}

void draw_glows(Task* t)
{
    const SubSlotPool* glows = static_cast<SubSlotPool*>(t->ptrs[PTR_GLOWS]);
    const int32_t quads = t->work[WORK_GLOW_QUADS];
    if (!glows || quads <= 0 || t->sprite.valid == 0)
        return;
    gx_set_blend_preset(BLEND_ADD);
    sprite_bind_texture(&t->sprite);
    int32_t emitted = 0;
    gx_begin(GX_QUADS, uint32_t(4 * quads));
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    for (int i = 0; i < SEGMENTS && i < glows->count && emitted + 3 <= quads; i++) {
        const SubSlot& g = glows->slots[i];
        const AnimPartState* tip = segment(t, i)->parts_by_id[TIP];
        if (!g.active || g.vars[GLOW_VAR_STEP].i != 1 || !tip)
            continue;
        const float x = t->x - sx + tip->x, y = t->y - sy + tip->y;
        const uint8_t alpha = uint8_t(g.vars[GLOW_VAR_ALPHA].i);
        for (int k = 0; k < 2; k++) {
            const int32_t frame = g.vars[GLOW_VAR_FRAME_0 + k].i;
            glow_quad(t, uint16_t(frame == 3 ? CELL_GLOW_MIRRORED : CELL_GLOW_FIRST + frame), x - 10.0f, y - 20.0f,
                      g.floats[GLOW_FLOAT_ANGLE_0 + k], 1.0f, alpha, frame == 3 ? SPRITE_MIRROR : 0);
        }
        glow_quad(t, CELL_PULSE, x - 20.0f, y - 20.0f, 0.0f, g.floats[GLOW_FLOAT_PULSE],
                  uint8_t(g.vars[GLOW_VAR_PULSE_ALPHA].i), 0);
        emitted += 3;
    }
    // The count was declared before the glows were read: fill what is left.
    for (; emitted < quads; emitted++)
        glow_quad(t, CELL_PULSE, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0);
    gx_end();
}

void draw_arm(Task* t, int side)
{
    AnimInstance* first = segment(t, side * 3);
    const auto range = [t](AnimInstance* m, int32_t last, int16_t depth) {
        const int32_t n = anim_current_part_count(m);
        anim_draw_part_range_scaled(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, last < n ? last : n, depth);
    };
    if (first->sequence == SEQ_HANG) {
        range(first, 6, HANGING_DEPTH);
        range(segment(t, side * 3 + 1), 6, HANGING_DEPTH);
        range(segment(t, side * 3 + 2), 6, HANGING_DEPTH);
    } else {
        range(first, 18, RAISED_DEPTH);
    }
}

}  // namespace

void guardian7_arms_draw(Task* t)
{
    const Task* body = body_of(t);
    if (!body)
        return;
    for (int i = 0; i < SEGMENTS; i++)
        if (!segment(t, i))
            return;
    const uint8_t* c = body->sprite.corner_colours[0];
    sprite_set_colours(&t->sprite, c[0], c[1], c[2], c[3]);
    const Task* tail = TaskRef(body->ptrs[GUARDIAN7_PTR_TAIL], body->work[GUARDIAN7_WORK_TAIL_SERIAL]).get();
    AnimInstance* hair = tail ? static_cast<AnimInstance*>(tail->ptrs[GUARDIAN7_TAIL_PTR_HAIR]) : nullptr;
    gx_set_blend_preset(BLEND_ALPHA);
    if (guardian7_subtracts(body)) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        if (hair)
            anim_draw_scaled_depth(t, hair, 0.0f, 0.0f, 0.0f, 0.0f, HAIR_DEPTH);
        draw_arm(t, 0);
        draw_arm(t, 1);
        gx_set_texture_stage_preset(STAGE_ADD);
        return;
    }
    if (hair)
        anim_draw_part_range_scaled(t, hair, 0.0f, 0.0f, 0.0f, 0.0f, 0, anim_current_part_count(hair), HAIR_DEPTH);
    draw_arm(t, 0);
    draw_arm(t, 1);
    draw_glows(t);
}

// ================================================================ glows

namespace {

Task* arms_of(const SubSlot* g)
{
    return static_cast<Task*>(g->ptrs[GLOW_PTR_ARMS]);
}

void launch_stream(SubSlot* g, Task* arms, float x, float y)
{
    world_spawn_at(x, y);
    task_push_ptr(arms);
    task_push_int(g->ints[GLOW_INT_DAMAGE]);
    task_push_float(arms->floats[FLOAT_SWEEP]);
    Task* s = slot_spawn(STREAM_LIST, guardian7_sweep_create);
    g->ptrs[GLOW_PTR_STREAM] = s;
    g->vars[GLOW_VAR_STREAM_SERIAL].i = int32_t(s ? s->serial : 0);
    g->vars[GLOW_VAR_STEP].i = 3;
}

float step_of_32(int32_t n)
{
    return float(n) / 32.0f;
}

bool glow_update(SubSlot* g)
{
    Task* arms = arms_of(g);
    const int32_t sweep = arms->work[WORK_SWEEP];
    const int32_t i = g->ints[GLOW_INT_INDEX];
    int32_t& step = g->vars[GLOW_VAR_STEP].i;
    switch (step) {
    case 0:
        if (sweep <= 0)
            return true;
        g->vars[GLOW_VAR_FRAME_0].i = rng_below(3);
        g->vars[GLOW_VAR_FRAME_1].i = rng_below(3);
        g->floats[GLOW_FLOAT_ANGLE_0] = step_of_32(rng_below(33)) * 360.0f;
        g->floats[GLOW_FLOAT_ANGLE_1] = step_of_32(rng_below(33)) * 360.0f;
        g->floats[GLOW_FLOAT_SPIN] = step_of_32(rng_below(33)) * 16.0f;
        g->floats[GLOW_FLOAT_PULSE] = 1.0f;
        g->vars[GLOW_VAR_TICKS].i = 0;
        g->vars[GLOW_VAR_ALPHA].i = 0;
        g->vars[GLOW_VAR_PULSE_ALPHA].i = 0;
        arms->work[WORK_GLOW_QUADS] += 3;
        step = i == GLOWS - 1 ? 2 : 1;
        return true;
    case 1: {
        if (++g->vars[GLOW_VAR_TICKS].i % 2 == 0)
            for (int k : {GLOW_VAR_FRAME_0, GLOW_VAR_FRAME_1})
                g->vars[k].i = g->vars[k].i >= 3 ? 0 : g->vars[k].i + 1;
        g->floats[GLOW_FLOAT_ANGLE_0] += g->floats[GLOW_FLOAT_SPIN];
        g->floats[GLOW_FLOAT_ANGLE_1] -= g->floats[GLOW_FLOAT_SPIN];
        int32_t& alpha = g->vars[GLOW_VAR_ALPHA].i;
        alpha = alpha + 15 > 255 ? 255 : alpha + 15;
        float& pulse = g->floats[GLOW_FLOAT_PULSE];
        int32_t& pulse_alpha = g->vars[GLOW_VAR_PULSE_ALPHA].i;
        pulse -= 0.06f;
        if (pulse < 0.1f) {
            pulse = 1.0f;
            pulse_alpha = 0;
        } else {
            pulse_alpha = pulse_alpha + 17 > 255 ? 255 : pulse_alpha + 17;
        }
        arms->work[WORK_GLOW_QUADS] += 3;
        if (sweep >= 2) {
            const AnimPartState* tip = segment(arms, i)->parts_by_id[TIP];
            launch_stream(g, arms, arms->x + (tip ? tip->x : 0.0f), arms->y + (tip ? tip->y : 0.0f));
        }
        return true;
    }
    case 2:
        if (sweep >= 2)
            launch_stream(g, arms, arms->x + CENTRE_GLOW_X, arms->y + CENTRE_GLOW_Y);
        return true;
    case 3:
        if (Task* s = TaskRef(g->ptrs[GLOW_PTR_STREAM], g->vars[GLOW_VAR_STREAM_SERIAL].i).get()) {
            if (sweep < 3) {
                s->floats[STREAM_FLOAT_ANGLE] = arms->floats[FLOAT_SWEEP];
                return true;
            }
            s->state = 1;
        }
        g->ptrs[GLOW_PTR_STREAM] = nullptr;
        step = 4;
        return true;
    default:
        // Forgotten its stream: idle again once the next sweep begins afresh.
        if (sweep == 0)
            step = 0;
        return true;
    }
}

}  // namespace

void guardian7_glow_init(SubSlot* g)
{
    g->vars[GLOW_VAR_STEP].i = 0;
    g->ptrs[GLOW_PTR_STREAM] = nullptr;
    g->update_fn = glow_update;
    g->destroy_fn = nullptr;
}

// ================================================================ sweep streams

namespace {

bool particle_update(SubSlot* p)
{
    Task* s = static_cast<Task*>(p->ptrs[PART_PTR_STREAM]);
    int32_t& step = p->vars[PART_VAR_STEP].i;
    if (step == 1) {
        float a = s->floats[STREAM_FLOAT_ANGLE];
        const float r = a * GUARDIAN7_PI / 180.0f;
        p->floats[PART_FLOAT_VX] = PARTICLE_SPEED * std::cos(r);
        p->floats[PART_FLOAT_VY] = PARTICLE_SPEED * std::sin(r);
        p->floats[PART_FLOAT_ANGLE] = a > 270.0f ? a - 90.0f : a + 90.0f;
        p->x = s->x + p->floats[PART_FLOAT_VX];
        p->y = s->y + p->floats[PART_FLOAT_VY];
        se_play_entry(se_entry_for_id(SE_STREAM), SE_STREAM, STREAM_PRIORITY, 1.0f, -200.0f, 0.5f);
        step = 2;
        s->work[STREAM_WORK_IN_FLIGHT]++;
        return true;
    }
    if (step != 2)
        return true;
    p->x += p->floats[PART_FLOAT_VX];
    p->y += p->floats[PART_FLOAT_VY];
    float vx, vy;
    room_get_scroll(s->view, &vx, &vy);
    const float x = p->x - vx, y = p->y - vy;
    if (x < -MARGIN || x > SCREEN_W + MARGIN || y < -MARGIN || y > SCREEN_H + MARGIN) {
        step = 0;
        return true;
    }
    s->work[STREAM_WORK_IN_FLIGHT]++;
    return true;
}

void particle_init(SubSlot* p)
{
    p->vars[PART_VAR_STEP].i = 0;
    p->update_fn = particle_update;
    p->destroy_fn = nullptr;
}

}  // namespace

void guardian7_sweep_create(Task* t)
{
    const Task* arms = static_cast<Task*>(t->ptrs[STREAM_PTR_ARMS]);
    set_depth(t, foreground_depth);
    t->layer = 0;
    t->work[STREAM_WORK_ARMS_SERIAL] = int32_t(arms ? arms->serial : 0);
    t->work[STREAM_WORK_IN_FLIGHT] = 0;
    t->work[STREAM_WORK_LAST] = -1;
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->update_fn = guardian7_sweep_update;
    t->post_update_fn = guardian7_sweep_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian7_sweep_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->after_hit_fn = nullptr;
    // A pool the heap cannot give leaves the stream without particles: it ends
    // on its first update.
    SubSlotPool* pool = task_subslot_pool_create(PARTICLES);
    t->ptrs[STREAM_PTR_POOL] = pool;
    if (!pool)
        t->state = 1;
    for (int i = 0; pool && i < PARTICLES; i++) {
        task_push_ptr(t);
        task_subslot_start(pool, particle_init);
    }
}

bool guardian7_sweep_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[STREAM_WORK_IN_FLIGHT] = 0;
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[STREAM_PTR_POOL]);
    if (t->state != 0) {
        if (pool)
            task_subslot_pool_run(pool);
        return t->work[STREAM_WORK_IN_FLIGHT] > 0;
    }
    const Task* arms = TaskRef(t->ptrs[STREAM_PTR_ARMS], t->work[STREAM_WORK_ARMS_SERIAL]).get();
    if (arms && arms->work[WORK_SWEEP] == 2) {
        int32_t& last = t->work[STREAM_WORK_LAST];
        last = (last + 1) % PARTICLES;
        pool->slots[last].vars[PART_VAR_STEP].i = 1;
    } else {
        t->state = 1;
    }
    task_subslot_pool_run(pool);
    return true;
}

void guardian7_sweep_post_update(Task* t)
{
    const SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[STREAM_PTR_POOL]);
    if (!pool)
        return;
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& p = pool->slots[i];
        if (p.vars[PART_VAR_STEP].i == 2)
            hitbox_add_with_attr(8, 0, p.x - vx - STREAM_BOX_HALF, p.y - vy - STREAM_BOX_HALF, STREAM_BOX,
                                 STREAM_BOX, t, t->ints[STREAM_INT_DAMAGE], HITBOX_CREATURE_ATTACK);
    }
}

void guardian7_sweep_draw(Task* t)
{
    const SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[STREAM_PTR_POOL]);
    if (!pool)
        return;
    gx_set_blend_preset(BLEND_ADD);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& p = pool->slots[i];
        if (p.vars[PART_VAR_STEP].i != 2)
            continue;
        const float a = degrees_0_360(p.floats[PART_FLOAT_ANGLE]);
        anim_draw_cell(GUARDIAN7_SET_BODY, CELL_PARTICLE, t, uint16_t(a), 1.0f, 1.0f, 0.0f, 0.0f,
                       p.x - t->x - STREAM_BOX_HALF, p.y - t->y - PARTICLE_DRAW_Y);
    }
}
