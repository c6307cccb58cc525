// The guardian scenes of the scripted player actions: the victory dance and its
// fall-outs, being carried, the walk off, the ride, the glide, the flash and its
// ring of sparks. Guardian code starts them and moves them on through `state`.
#include <algorithm>
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "world/flags.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr float HOP_SPEED = -6.0f;
constexpr float GRAVITY = 0.25f;
constexpr float FALL_CAP = 8.0f;
constexpr float DANCE_DROP_Y = 480.0f;
constexpr float FALLOUT_DROP_Y = 500.0f;

// What differs between the plain dance and the two fall-outs.
struct DanceKind {
    float drop_y;
    bool dust;
    float ceiling[3];  // x offset, y offset, width
    float floor[4];    // x offset, y offset, width, height
};
constexpr DanceKind dance_plain = {DANCE_DROP_Y, true, {11.0f, 12.0f, 17.0f}, {12.0f, 12.0f, 15.0f, 36.0f}};
constexpr DanceKind dance_fallout = {FALLOUT_DROP_Y, false, {10.0f, 12.0f, 20.0f}, {10.0f, 12.0f, 20.0f, 36.0f}};

AnimInstance* instance(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[0]);
}

void ceiling_push(Task* t, const DanceKind& k)
{
    const float c = coll_ceiling_distance(t, k.ceiling[0], k.ceiling[1], int32_t(k.ceiling[2]));
    if (c > 0.0f)
        t->y += c;
}

void next_key(AnimInstance* a)
{
    anim_set_key(uint16_t(a->key + 1), a);
}

// State 0 of the dances: waits for the player to stand; false when it dropped out.
void dance_wait(Task* t, const DanceKind& k, TaskFn queue_draw)
{
    Task* p = player_task;
    if (!p)
        return;
    if (p->state == PLAYER_GROUND) {
        t->queue_draw_fn = queue_draw;
        t->draw_fn = player_action_draw_alpha;
        t->x = p->base_x;
        t->y = p->base_y;
        player_freeze();
        if (AnimInstance* a = instance(t)) {
            anim_set_sequence(0, a, player_state.facing == PLAYER_RIGHT ? 9 : 1);
        }
        t->floats[0] = 0.0f;
        t->work[0] = 0;
        t->state = 1;
    } else if (p->y > k.drop_y) {
        t->state = 2;
    }
}

// State 1 of the dances: the hops of sequence 0, keys k and k + 8 alike.
void dance_step(Task* t, const DanceKind& k)
{
    AnimInstance* a = instance(t);
    if (!a)
        return;
    const int key = a->key;
    if (a->sequence != 0 || key < 1 || key > 14) {
        anim_frame_timer(a, 1.0f);
    } else {
        switch (key > 8 ? key - 8 : key) {
        case 1:
            if (anim_frame_timer(a, 1.0f)) {
                t->floats[0] = HOP_SPEED;
                if (k.dust)
                    fx_spawn_dust_burst(t, 1, t->x + 20.0f, t->y + 48.0f, 20.0f);
            }
            break;
        case 4:
            t->floats[0] += GRAVITY;
            t->y += t->floats[0];
            ceiling_push(t, k);
            if (t->floats[0] > -0.6f)
                next_key(a);
            break;
        case 5: {
            t->floats[0] = std::min(t->floats[0] + GRAVITY, FALL_CAP);
            ceiling_push(t, k);
            t->y += t->floats[0];
            const float d = coll_floor_distance(nullptr, t, k.floor[0], k.floor[1], int32_t(k.floor[2]),
                                                int32_t(k.floor[3]));
            if (d < 0.0f) {
                t->floats[0] = 0.0f;
                t->y += d;
                next_key(a);
                if (k.dust)
                    fx_spawn_dust_burst(t, 0, t->x + 20.0f, t->y + 48.0f, 20.0f);
            }
            break;
        }
        case 6:
            if (anim_frame_timer(a, 1.0f) && ++t->work[0] == 6) {
                t->work[0] = 0;
                const uint16_t seq = a->set && a->set->sequence_count > 1 ? 1 : 0;
                anim_set_sequence(seq, a, 0);
            }
            break;
        case 7:
        case 8:
            anim_frame_timer(a, 1.0f);
            break;
        default:  // 2, 3
            t->floats[0] += GRAVITY;
            t->y += t->floats[0];
            ceiling_push(t, k);
            anim_frame_timer(a, 1.0f);
            break;
        }
    }
    if (Task* p = player_task) {
        p->x = t->x - t->draw_x;
        p->y = t->y - t->draw_y;
    }
}

bool dance_update(Task* t, const DanceKind& k, TaskFn queue_draw)
{
    player_action_refresh_scroll(t);
    switch (t->state) {
    case 0: dance_wait(t, k, queue_draw); return true;
    case 1: dance_step(t, k); return true;
    default: return true;
    }
}

bool dance_end(Task*)
{
    input_lock_mask = -1;
    return false;
}

void set_player_screen(Task* t)
{
    if (Task* p = player_task) {
        p->x = t->x - t->draw_x;
        p->y = t->y - t->draw_y;
    }
}

// ---- the spark ring ----

enum : int {
    RING_SPARKS = 32,
    RING_WORK_MOVED = 2,
    SPARK_PHASE_WAIT = 0,
    SPARK_PHASE_MOVE = 1,
    SPARK_PHASE_DONE = 2,
    SPARK_RED = 0,
    SPARK_GREEN = 1,
    SPARK_BLUE = 2,
    SPARK_ALPHA = 3,
    SPARK_DELAY = 4,
    SPARK_STARTED = 5,
    SPARK_HOLD = 6,
    SPARK_FLOAT_SIZE = 0,
    SPARK_FLOAT_VX = 1,
    SPARK_FLOAT_VY = 2,
    SPARK_PTR_RING = 0,
    SPARK_INT_INDEX = 0,
};

struct SparkKind {
    int32_t hold;
    float size, speed;
};
// By rng_below(10).
constexpr SparkKind spark_kinds[10] = {
    {15, 0.5f, 1.75f}, {60, 1.0f, 0.75f}, {30, 0.5f, 1.5f}, {30, 0.5f, 1.5f}, {60, 1.0f, 0.75f},
    {15, 0.5f, 1.75f}, {30, 0.5f, 1.5f},  {45, 1.0f, 1.0f}, {30, 0.5f, 1.5f}, {15, 0.5f, 1.75f},
};

bool spark_ring_particle_update(SubSlot* s)
{
    Task* ring = static_cast<Task*>(s->ptrs[SPARK_PTR_RING]);
    switch (s->t.i) {
    case SPARK_PHASE_WAIT: {
        if (s->vars[SPARK_DELAY].i > 0) {
            s->vars[SPARK_DELAY].i--;
            return true;
        }
        s->vars[SPARK_ALPHA].i = 255;
        ring->work[RING_WORK_MOVED]++;
        s->t.i = SPARK_PHASE_MOVE;
        s->x = ring->x;
        s->y = ring->y;
        const float direction = float(rng_below(32)) * 11.25f * 3.14159265358979f / 180.0f;
        const SparkKind& k = spark_kinds[rng_below(10)];
        s->vars[SPARK_HOLD].i = k.hold;
        s->floats[SPARK_FLOAT_SIZE] = k.size;
        s->floats[SPARK_FLOAT_VX] = std::cos(direction) * k.speed;
        s->floats[SPARK_FLOAT_VY] = std::sin(direction) * k.speed;
        s->vars[SPARK_STARTED].i = 1;
        return true;
    }
    case SPARK_PHASE_MOVE:
        if (s->vars[SPARK_HOLD].i > 0) {
            s->vars[SPARK_HOLD].i--;
        } else {
            s->vars[SPARK_ALPHA].i -= 15;
            if (s->vars[SPARK_ALPHA].i < 15) {
                s->t.i = SPARK_PHASE_DONE;
                return true;
            }
        }
        s->x += s->floats[SPARK_FLOAT_VX];
        s->y += s->floats[SPARK_FLOAT_VY];
        ring->work[RING_WORK_MOVED]++;
        return true;
    default:
        return true;
    }
}

void spark_ring_particle_init(SubSlot* s)
{
    s->t.i = SPARK_PHASE_WAIT;
    s->floats[SPARK_FLOAT_SIZE] = 0.0f;
    s->floats[SPARK_FLOAT_VX] = s->floats[SPARK_FLOAT_VY] = 0.0f;
    s->vars[SPARK_RED].i = 255;
    s->vars[SPARK_GREEN].i = 40;
    s->vars[SPARK_BLUE].i = 0;
    s->vars[SPARK_ALPHA].i = 255;
    s->vars[SPARK_DELAY].i = 2 * s->ints[SPARK_INT_INDEX];
    s->vars[SPARK_STARTED].i = 0;
    s->update_fn = spark_ring_particle_update;
}

}  // namespace

// ---- dances ----

bool player_action_dance_update(Task* t)
{
    if (t->state > 2)
        return dance_end(t);
    return dance_update(t, dance_plain, drawq_enqueue_self);
}

bool player_action_dance_spin_update(Task* t)
{
    player_action_refresh_scroll(t);
    switch (t->state) {
    case 0:
    case 1: return dance_update(t, dance_fallout, drawq_enqueue_layered);
    case 2:
        t->floats[0] = -8.0f;
        t->anim_seq = 10;
        t->floats[3] = 15.0f;
        t->draw_fn = player_action_draw_cell;
        t->orient = 0;
        t->work[3] = 0;
        t->state = 3;
        return true;
    case 3:
        t->y += t->floats[0];
        t->floats[0] = std::min(t->floats[0] + 0.5f, FALL_CAP);
        t->floats[3] = std::min(t->floats[3] + 2.7f, 180.0f);
        t->work[3] = int32_t(t->floats[3]);
        set_player_screen(t);
        if (t->y - t->draw_y > FALLOUT_DROP_Y) {
            t->queue_draw_fn = nullptr;
            t->draw_fn = nullptr;
            t->state = 4;
        }
        return true;
    case 4: return true;
    default: return dance_end(t);
    }
}

bool player_action_dance_sink_update(Task* t)
{
    player_action_refresh_scroll(t);
    switch (t->state) {
    case 0:
    case 1: return dance_update(t, dance_fallout, drawq_enqueue_self);
    case 2:
        t->floats[0] = -5.0f;
        t->anim_seq = 10;
        t->floats[1] = t->z;
        t->draw_fn = player_action_draw_cell;
        t->state = 3;
        if (player_task)
            player_task->x = t->x - t->draw_x;
        break;
    case 3: {
        t->floats[1] -= 0.5f;
        t->depth = int16_t(int32_t(t->floats[1]));
        const float s = t->y - t->draw_y;
        if (s < 372.0f) {
            t->floats[0] = std::min(t->floats[0] + GRAVITY, FALL_CAP);
            t->y += t->floats[0];
            if (t->y - t->draw_y > 372.0f) {
                t->queue_draw_fn = drawq_enqueue_self_behind;
                t->floats[0] *= 0.85f;
            }
        } else if (s < 520.0f) {
            t->y += t->floats[0];
        } else {
            t->state = 4;
        }
        break;
    }
    default: return true;  // never ends by itself
    }
    if (player_task)
        player_task->y = t->y - t->draw_y;
    return true;
}

// PENDING: steer the player to (300, 300), then on state 1 hop with the carrier,
// fall off when struck (state 3) and drift out of the screen (states 4, 5). Until
// then the figure stays parked.
bool player_action_carried_update(Task*)
{
    return true;
}

// PENDING: test the creature bodies registered this frame against the figure's
// body (state 3, sound 44 and a rumble for each) and queue for layered drawing.
// Until then the figure is queued without being struck.
void player_action_carried_queue_draw(Task* t)
{
    drawq_request_layer(t->layer, t->depth, t->list, t);
}

// PENDING: the carrier follows the figure, then flies off to the right once
// struck. Until then it ends in its first update.
void player_action_carrier_create(Task* t)
{
    t->update_fn = [](Task*) { return false; };
    t->destroy_fn = obj_destroy_release_slot;
}

bool player_action_carrier_update(Task*)
{
    return false;
}

// PENDING: take over once the player stood 120 frames, walk to screen column 314,
// show the set-274 sequence, look about on state 5 and walk off to the right.
// Until then the player keeps its own control.
bool player_action_walk_off_update(Task*)
{
    return true;
}

// PENDING: the ride on the mount, pushed along by the pusher, with the jump off
// on item 26 (states 0..11). Until then the figure stays parked.
bool player_action_ride_update(Task*)
{
    return true;
}

// PENDING: the mount that lifts the figure and carries it on state 7. Until then
// it ends in its first update.
void player_action_mount_create(Task* t)
{
    t->update_fn = [](Task*) { return false; };
    t->destroy_fn = obj_destroy_release_slot;
}

bool player_action_mount_update(Task*)
{
    return false;
}

// PENDING: the pusher that rises from below and pushes the figure right. Until
// then it ends in its first update.
void player_action_pusher_create(Task* t)
{
    t->update_fn = [](Task*) { return false; };
    t->destroy_fn = obj_destroy_release_slot;
}

bool player_action_pusher_update(Task*)
{
    return false;
}

// PENDING: once the player stands, turn toward the screen's centre, ease there
// for 60 frames and then glide toward (320, 287) spinning (state 2). Until then
// the player keeps its own control.
bool player_action_glide_update(Task*)
{
    return true;
}

// ---- the flash ----

bool player_action_flash_update(Task* t)
{
    player_action_refresh_scroll(t);
    if (t->state == 0) {
        // Fifteen frames of the raised pose; the fade starts on the 16th update.
        if (t->work[0] > 14) {
            t->work[0] = 0;
            t->state = 1;
        } else {
            t->work[0]++;
        }
    } else if (t->state == 1) {
        t->work[1] -= 5;
        if (t->work[1] < 5) {
            t->work[1] = 0;
            t->state = 2;
        }
    }
    return true;
}

bool player_action_flash_after_hit(Task* t)
{
    return t->state != 2;
}

void player_action_flash_destroy(Task* t)
{
    flag_words[1] &= ~ACTION_FW1_FROZEN;
    flag_words[2] &= ~ACTION_FW2_ITEMS_IDLE;
    flag_words[3] &= ~ACTION_FW3_NO_BODY_BOX;
    anim_free(instance(t));
    t->ptrs[0] = nullptr;
    slot_release(t, t->life);
}

void spark_ring_create(Task* t)
{
    t->depth = (player_task ? player_task->depth : 0) + 1;
    t->z = float(int16_t(t->depth));
    SubSlotPool* pool = task_subslot_pool_create(RING_SPARKS);
    t->ptrs[0] = pool;
    const TaskSpawnPos spawn = task_spawn_pos;
    for (int32_t i = 0; i < RING_SPARKS; i++) {
        task_spawn_pos.x = t->x;
        task_spawn_pos.y = t->y;
        task_push_int(i);
        task_push_ptr(t);
        task_subslot_start(pool, spark_ring_particle_init);
    }
    task_spawn_pos = spawn;
    t->work[0] = t->work[1] = t->work[2] = 0;
    t->state = 0;
    t->pause_mask = 0;
    t->update_fn = spark_ring_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = spark_ring_draw;
    t->destroy_fn = obj_destroy_pool_and_slot;
    t->orient = 0;
    t->anim_seq = 0;
    t->life = 1;
}

bool spark_ring_update(Task* t)
{
    t->work[RING_WORK_MOVED] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[0]));
    if (t->state == 0) {
        if (t->work[RING_WORK_MOVED] > 0)
            t->state = 1;
        return true;
    }
    return t->work[RING_WORK_MOVED] != 0;
}

void spark_ring_draw(Task* t)
{
    if (t->work[RING_WORK_MOVED] < 1)
        return;
    player_action_refresh_scroll(t);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[0]);
    if (!pool)
        return;
    gx_set_blend_preset(4);
    gx_set_texture_stage_preset(3);
    gx_begin(GX_QUADS, 4u * uint32_t(t->work[RING_WORK_MOVED] & 0x3FFF));
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i != SPARK_PHASE_MOVE)
            continue;
        const float h = s.floats[SPARK_FLOAT_SIZE], cx = s.x - t->draw_x, cy = s.y - t->draw_y;
        const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
        for (int v = 0; v < 4; v++) {
            gx_vertex_pos(cx + xs[v], cy + ys[v], t->z);
            gx_vertex_colour(uint8_t(s.vars[SPARK_ALPHA].i), 255, 40, 0);
            gx_vertex_uv(0.0f, 0.0f);
        }
    }
    gx_end();
    gx_set_texture_stage_preset(2);
}
