/*
 * Fires volleys from an invisible emitter and runs the rising column that one kind of volley
 * makes. The emitter arms for a set number of frames, fires one volley through volley_frame and
 * arms again; when its run conditions fail it waits and later starts over from arming. The column
 * is a task with a pool of parts that share its counted word: each update zeroes the word, runs
 * the parts in turn and compares the total with the last one to notice the column ending. Drawing
 * and hit boxes read that total and the parts' states, so both depend on the update having run
 * first.
 */
#include "creatures/attack_emitter.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/particle_orb.h"
#include "effects/shots.h"
#include "guardians/guardian1/shot.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/attacks.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr int ALPHA_FULL = 255;
// 15 goes into 255 exactly 17 times, so the alpha stops at 255. A step that did not divide it
// would overshoot and wrap when the draw casts it to uint8_t.
constexpr int ALPHA_RISE = 15;
constexpr int ALPHA_FALL = 5;
constexpr float BOX_INSET = 5.0f;
constexpr float BOX_SHRINK = 9.0f;
// One number serves both kinds of part because each keeps its own set of states; the hit box test
// relies on the two meanings sharing the value 1.
constexpr int BOXED_STATE = 1;  // a body part shown, the base part fading

constexpr int SOUND_SHOWN = 119;
constexpr int SOUND_SHOWN_LOW = 85;
constexpr float SOUND_SHOWN_LOW_VOLUME = 124.0f / 127.0f;
constexpr float SOUND_PITCH = -200.0f;
constexpr int SOUND_PRIORITY = 15;

void play(int id, float volume, float pitch = SOUND_PITCH)
{
    se_play_entry(se_entry_for_id(id), id, SOUND_PRIORITY, volume, pitch, 0.5f);
}

// ---- the emitter ----

constexpr int16_t SHOT_LIST = 15;
constexpr int32_t AREA_LOOK = 1, SCATTER_AREA_LOOK = 2;
constexpr int32_t STREAM_WORD = CREATURE198_WORK_WORD;  // the particle orb watches it
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
constexpr float ORB_HEADING_SIDE = 150.0f, ORB_HEADING = 30.0f;  // p1 not 0: down and left
constexpr float AIM_REFERENCE = 20.0f;
constexpr int ORB_EVERY = 3;
constexpr int DELAY_DRAWS = 33;
constexpr float DELAY_STEP = 0.03125f;

// P_SIDE is read differently by kind: non-zero sends the growing orb down and left but the ground
// shot to the right, and the fast shot takes the number itself as a float. P_SPAN is a length in
// frames for some kinds and a gap between shots for others.
enum : int32_t {
    KIND_ORB = 0,
    KIND_HOMING = 1,
    KIND_GROUND = 2,
    KIND_STREAM = 3,
    KIND_FAST = 4,
    KIND_LOBBED = 5,
    KIND_COLUMN = 6,
    KIND_SCATTER = 7,
    P_KIND = 0,
    P_SIDE = 1,
    P_LEVEL = 2,
    P_DAMAGE = 3,
    P_ARMING = 5,
    P_SHOTS = 6,
    P_SPAN = 7,
};

int32_t kind_of(const Task* t)
{
    const int32_t k = t->ints[P_KIND];
    // Anything outside 0 to 6, negative values included, becomes the scatter kind, so volley_frame
    // needs no case for a bad parameter.
    return k >= KIND_ORB && k <= KIND_COLUMN ? k : KIND_SCATTER;
}

int32_t flag01(int32_t v)
{
    return v != 0 ? 1 : 0;
}

void clear_counters(Task* t)
{
    t->work[CREATURE198_WORK_STEP] = t->work[CREATURE198_WORK_SHOTS] = t->work[CREATURE198_WORK_WORD] = 0;
}

// The creator's parameters must already be pushed, in the order it reads them, when this is
// called; the position is set just before the spawn.
void fire(TaskFn creator, float x, float y)
{
    world_spawn_at(x, y);
    slot_spawn(SHOT_LIST, creator);
}

void fire_here(Task* t, TaskFn creator)
{
    fire(creator, t->x, t->y);
}

// The ground shot's heading: toward the player's reference point + (20, 20),
// held to 0..60 degrees (right side) or 120..180 (left side), downward.
float ground_aim(const Task* t)
{
    const float dx = player_ref->base_x + AIM_REFERENCE - t->x;
    const float dy = player_ref->base_y + AIM_REFERENCE - t->y;
    // y grows downward, so 0 to 180 degrees points down. A player above and to the right gives
    // -30, made 330, which the right side turns into 0 and the left side into 180.
    float a = std::atan2(dy, dx) / DEG_TO_RAD;
    if (a < 0.0f)
        a += 360.0f;
    if (t->ints[P_SIDE] != 0)
        return a > 180.0f ? 0.0f : a > 60.0f ? 60.0f : a;
    return a < 120.0f ? 120.0f : a > 180.0f ? 180.0f : a;
}

// Kinds 1, 2 and 7: a shot when the volley's step is a multiple of the interval.
bool spaced_shot_due(const Task* t)
{
    const int32_t every = t->ints[P_SPAN] != 0 ? t->ints[P_SPAN] : 1;  // 0 would divide by zero
    // The step starts at 0, so the first shot leaves on the volley's first frame; with a gap of 10
    // the next ones leave at steps 10 and 20.
    return t->work[CREATURE198_WORK_STEP] % every == 0;
}

// One frame of the volley; true when the volley is over.
bool volley_frame(Task* t)
{
    int32_t& step = t->work[CREATURE198_WORK_STEP];
    // Not a number of shots for every kind: the orb, the stream and the column add to it each
    // frame and use it as their clock.
    int32_t& shots = t->work[CREATURE198_WORK_SHOTS];
    const int32_t* p = t->ints;
    switch (kind_of(t)) {
    case KIND_ORB:
        // The step is raised before the test, so the first orb comes on the third frame. With
        // P_SPAN 9 the volley lasts 10 frames and makes orbs on frames 3, 6 and 9.
        if (++step % ORB_EVERY == 0) {
            task_push_int(flag01(p[P_SIDE]));
            task_push_int(p[P_LEVEL]);
            task_push_int(p[P_DAMAGE]);
            task_push_int(AREA_LOOK);
            task_push_float((p[P_SIDE] != 0 ? ORB_HEADING_SIDE : ORB_HEADING) * DEG_TO_RAD);
            fire_here(t, shot_growing_orb_create);
        }
        return ++shots > p[P_SPAN];
    case KIND_HOMING:
    case KIND_GROUND:
    case KIND_SCATTER: {
        const int32_t kind = kind_of(t);
        if (spaced_shot_due(t)) {
            if (kind == KIND_HOMING) {
                task_push_ptr(t);
                task_push_int(p[P_LEVEL]);
                task_push_int(p[P_DAMAGE]);
                task_push_int(flag01(p[P_SIDE]));
                task_push_int(AREA_LOOK);
                fire_here(t, guardian1_shot_create);
            } else if (kind == KIND_SCATTER) {
                task_push_ptr(t);
                task_push_int(p[P_LEVEL]);
                task_push_int(p[P_DAMAGE]);
                task_push_int(SCATTER_AREA_LOOK);
                fire_here(t, guardian7_scatter_shot_create);
            } else if (creature_player_here()) {  // no player to aim at: the shot is not made
                task_push_int(p[P_LEVEL]);
                task_push_int(p[P_DAMAGE]);
                task_push_int(AREA_LOOK);
                task_push_float(ground_aim(t));
                fire_here(t, guardian8_ground_shot_create);
            }
            // Counted even when the ground shot had no player to aim at, so a volley still ends
            // while the player is away.
            shots++;
        }
        step++;
        // The scatter kind fires one more than the others: with P_SHOTS 3 it makes 4 shots, the
        // homing and ground kinds 3. Since the test follows the shot, P_SHOTS 0 still gives one.
        return kind == KIND_SCATTER ? shots > p[P_SHOTS] : shots >= p[P_SHOTS];
    }
    case KIND_STREAM:
        // A single orb task is made for the whole stream. It gets this task and the index of the
        // word to watch, which stays 1 while the stream lasts.
        if (step == 0) {
            task_push_ptr(t);
            task_push_int(p[P_LEVEL]);
            task_push_int(p[P_DAMAGE]);
            task_push_int(p[P_SIDE]);
            task_push_int(AREA_LOOK);
            task_push_int(STREAM_WORD);
            task_push_float(0.0f);
            task_push_float(0.0f);
            fire(shot_particle_orb_create, 0.0f, 0.0f);
            t->work[STREAM_WORD] = 1;
            step = 1;
        }
        // P_SPAN 30 keeps the stream up for 30 frames, and the 31st clears the word, ending the
        // volley.
        if (++shots > p[P_SPAN]) {
            t->work[STREAM_WORD] = 0;
            return true;
        }
        return false;
    case KIND_FAST:
        task_push_int(AREA_LOOK);
        task_push_int(p[P_DAMAGE]);
        task_push_float(float(int16_t(p[P_SIDE])));
        fire_here(t, guardian8_fast_shot_create);
        // One shot leaves on each frame, so P_SPAN 4 gives 5 shots in 5 frames.
        return ++shots > p[P_SPAN];
    case KIND_LOBBED:
        // Every second frame, starting with the first. P_SHOTS 2 gives three shots, at steps 0, 2
        // and 4, and the volley ends with the third.
        if (step % 2 == 0) {
            task_push_ptr(t);
            task_push_int(AREA_LOOK);
            task_push_int(p[P_SIDE]);
            task_push_int(p[P_LEVEL]);
            task_push_int(p[P_DAMAGE]);
            fire_here(t, guardian5_shot_create);
            shots++;
        }
        step++;
        return shots > p[P_SHOTS];
    default:  // the column, after a random delay
        if (step == 0) {
            const int32_t k = rng_below(DELAY_DRAWS);
            // The draw is turned into 32nds of P_SPAN: 16 with a span of 64 gives 16 x 0.03125 x
            // 64 = 32 frames. It is drawn once, and the step then guards it from being drawn
            // again.
            t->work[CREATURE198_WORK_WORD] = int32_t(float(k) * DELAY_STEP * float(int16_t(p[P_SPAN])));
            step = 1;
        }
        // A delay of 32 lets 32 frames pass and makes the column on the 33rd; a delay of 0 makes
        // it on this same frame.
        if (++shots <= t->work[CREATURE198_WORK_WORD])
            return false;
        task_push_ptr(t);
        // The first int is the column's own start delay, so a column made here begins at once.
        task_push_int(0);
        task_push_int(0);
        task_push_int(p[P_DAMAGE]);
        fire_here(t, creature198_column_create);
        return true;
    }
}

// ---- the column ----

constexpr int32_t BODY_PARTS = CREATURE198_COLUMN_PARTS - 1;
constexpr float BODY_FIRST_Y = 220.0f, BODY_STEP = 20.0f;
constexpr float BODY_SCALE = 1.0f, BASE_SCALE = 1.15f;
constexpr float PART_SIDE = 44.0f, BASE_HEIGHT = 20.0f, TOP_TRAVEL = 440.0f;
constexpr float RISE = -8.0f;
constexpr float LEAVE_LEFT = -100.0f, LEAVE_RIGHT = 740.0f;
constexpr int32_t COLUMN_RISING = 0, COLUMN_ENDING = 1;
constexpr int32_t BODY_SHOWN = 1;
constexpr int SOUND_COLUMN = 72;
constexpr float SOUND_COLUMN_VOLUME = 123.0f / 127.0f, SOUND_COLUMN_PITCH = 150.0f;
constexpr uint32_t COLUMN_PAUSE = TASK_PAUSE_TRANSITION;
constexpr int BLEND_ADD = 4;
enum : int {
    COLUMN_INT_DELAY = 0,
    COLUMN_WORK_LAST_COUNT = 3,
    COLUMN_WORK_DELAY = 5,
    COLUMN_FLOAT_VX = 0,
    COLUMN_FLOAT_VY = 1,  // what guardian8_sweep_slot_update reads
    PART_FLOAT_SCALE = 0,
    PART_FLOAT_TOP = 3,
    PART_FLOAT_UNUSED = 4,
    BASE_PART = 1,
};

void start_part(SubSlotPool* pool, Task* t, float y, int32_t kind, int32_t second, float scale)
{
    // Position and parameters have to be in place before the start call, as the part's init
    // already reads its kind and scale.
    world_spawn_at(0.0f, y);
    task_push_ptr(t);
    task_push_int(kind);
    task_push_int(second);
    task_push_float(scale);
    task_subslot_start(pool, creature198_column_part_init);
}

}  // namespace

void creature198_create(Task* t)
{
    creature_spawner_init(t, creature198_update);
    t->orient = 0;
    t->anim_seq = 0;
    t->state = CREATURE198_ARMING;
    clear_counters(t);
}

bool creature198_update(Task* t)
{
    const bool hold = flag_run_conditions(t);
    switch (t->state) {
    case CREATURE198_ARMING:
        if (!hold) {
            // With P_ARMING 30 the 31st frame switches to firing, and the volley's first frame is
            // the update after that.
            t->state = CREATURE198_HELD_OFF;
        } else if (++t->work[CREATURE198_WORK_STEP] > t->ints[P_ARMING]) {
            t->state = CREATURE198_FIRING;
            clear_counters(t);
        }
        break;
    case CREATURE198_FIRING:
        if (!hold) {
            t->state = CREATURE198_HELD_OFF;  // the volley dropped as it stands
        } else if (volley_frame(t)) {
            const int32_t kind = kind_of(t);
            t->work[CREATURE198_WORK_STEP] = t->work[CREATURE198_WORK_SHOTS] = 0;
            // These kinds leave a value in the word, such as the column's delay, which must not
            // carry over into the next volley.
            if (kind == KIND_STREAM || kind == KIND_COLUMN || kind == KIND_SCATTER)
                t->work[CREATURE198_WORK_WORD] = 0;
            t->state = CREATURE198_ARMING;
        }
        break;
    default:
        if (hold) {
            // Counters kept from the moment of holding off are cleared here, so an interrupted
            // volley is not resumed; the full arming time runs first.
            t->state = CREATURE198_ARMING;
            clear_counters(t);
        }
        break;
    }
    return true;
}

void creature198_column_create(Task* t)
{
    // Cleared before the sprite is set up, and the draw tests it, so a sprite that did not become
    // valid is not drawn.
    t->sprite.valid = 0;
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->depth = foreground_depth;
    t->z = float(foreground_depth);
    t->layer = 0;
    t->life = 1;
    t->orient = 0;
    t->anim_seq = CREATURE198_CELL_COLUMN;
    t->state = COLUMN_RISING;
    for (int w : {0, 1, 2, 3, 5})
        t->work[w] = 0;
    t->floats[COLUMN_FLOAT_VX] = 0.0f;
    t->floats[COLUMN_FLOAT_VY] = RISE;
    t->pause_mask = COLUMN_PAUSE;
    t->update_fn = creature198_column_update;
    t->after_hit_fn = nullptr;
    t->post_update_fn = creature198_register_part_hitboxes;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = creature198_column_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    SubSlotPool* pool = task_subslot_pool_create(CREATURE198_COLUMN_PARTS);
    t->ptrs[CREATURE198_PTR_POOL] = pool;
    if (!pool) {
        // A pool the heap cannot give: the column shows nothing and ends.
        t->update_fn = obj_callback_false;
        return;
    }
    for (int32_t k = 0; k < BODY_PARTS; k++)
        start_part(pool, t, BODY_FIRST_Y + BODY_STEP * float(k), 0, 0, BODY_SCALE);
    // The base is started after the body parts because it watches them: when the pool reaches it,
    // the counted word must already hold the parts before it.
    start_part(pool, t, 0.0f, BASE_PART, t->ints[COLUMN_INT_DELAY], BASE_SCALE);
    t->work[COLUMN_WORK_DELAY] = t->ints[COLUMN_INT_DELAY];
    play(SOUND_COLUMN, SOUND_COLUMN_VOLUME, SOUND_COLUMN_PITCH);
}

void creature198_column_part_init(SubSlot* s)
{
    const float size = PART_SIDE * s->floats[PART_FLOAT_SCALE];
    // Body parts are 44 wide, and the base 44 x 1.15 = 50.6. Only the base gets a height of its
    // own; the draw uses the size for a body part's height.
    s->floats[CREATURE198_PART_FLOAT_SIZE] = size;
    if (s->ints[CREATURE198_PART_INT_KIND] != 0) {
        s->update_fn = creature198_part_fade_in;
        s->floats[CREATURE198_PART_FLOAT_HEIGHT] = BASE_HEIGHT;
    } else {
        s->update_fn = guardian8_sweep_slot_update;
    }
    s->destroy_fn = nullptr;
    s->t.i = 0;
    for (int v = 0; v < 4; v++)
        s->vars[v].i = 0;
    // Half the size to the left, so parts of either width stay centred on the column's x.
    s->floats[CREATURE198_PART_FLOAT_LEFT] = -size / 2.0f;
    s->floats[PART_FLOAT_TOP] = -TOP_TRAVEL - size;
    s->floats[PART_FLOAT_UNUSED] = 0.0f;
}

bool creature198_column_update(Task* t)
{
    int32_t& counted = t->work[CREATURE198_WORK_COUNTED];
    // Zeroed even while the delay runs, so the draw and the hit boxes skip a column that has not
    // begun.
    counted = 0;
    if (t->work[COLUMN_WORK_DELAY] > 0) {
        t->work[COLUMN_WORK_DELAY]--;
        return true;
    }
    obj_refresh_scroll(t);
    t->x += t->floats[COLUMN_FLOAT_VX];
    const float sx = t->x - t->draw_x;
    if (sx < LEAVE_LEFT || sx > LEAVE_RIGHT)
        return false;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[CREATURE198_PTR_POOL]));
    if (t->state == COLUMN_RISING) {
        // The first part to drop out starts the ending. The last count begins at 0, so the first
        // run cannot trigger it, and the task ends on a later frame when nothing is counted any
        // more.
        if (counted < t->work[COLUMN_WORK_LAST_COUNT])
            t->state = COLUMN_ENDING;
    } else if (counted == 0) {
        return false;
    }
    t->work[COLUMN_WORK_LAST_COUNT] = counted;
    return true;
}

void creature198_column_draw(Task* t)
{
    const int32_t counted = t->work[CREATURE198_WORK_COUNTED];
    const auto* pool = static_cast<const SubSlotPool*>(t->ptrs[CREATURE198_PTR_POOL]);
    if (counted < 1 || !pool)
        return;
    obj_refresh_scroll(t);
    const AnimSet* set = anim_set_by_id(SHOT_AREA_ATTACK_SET);
    if (!set || t->anim_seq >= set->cell_count || !t->sprite.valid)
        return;  // a world without the cell draws nothing
    const AnimCell& cell = set->cells[t->anim_seq];
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    // The number of vertices is declared before the slots are walked, so the parts drawn below
    // must be exactly those the updates counted. A change to one test has to be matched in the
    // other.
    gx_begin(GX_QUADS, uint32_t(counted) * 4u);
    // All parts show the same cell, so its texture area is set once and only the width and height
    // change from part to part.
    sprite_set_uv_keep_size(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    const float x = t->x - t->draw_x, y = t->y - t->draw_y;
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active)
            continue;
        const bool base = s.ints[CREATURE198_PART_INT_KIND] == BASE_PART;
        const bool drawn = base ? s.t.i == CREATURE198_PART_SHOWING || s.t.i == CREATURE198_PART_FADING
                                : s.t.i == BODY_SHOWN;
        if (!drawn)
            continue;
        const float size = s.floats[CREATURE198_PART_FLOAT_SIZE];
        t->sprite.width = size;
        t->sprite.height = base ? s.floats[CREATURE198_PART_FLOAT_HEIGHT] : size;
        anim_draw_quad_snapped(&t->sprite, x + s.floats[CREATURE198_PART_FLOAT_LEFT], y + s.y, t->z,
                               uint8_t(s.vars[CREATURE198_PART_VAR_ALPHA].i), t->orient);
    }
    gx_end();
}

bool creature198_part_fade_in(SubSlot* s)
{
    Task* owner = static_cast<Task*>(s->ptrs[0]);
    int32_t& counted = owner->work[CREATURE198_WORK_COUNTED];
    int32_t& alpha = s->vars[CREATURE198_PART_VAR_ALPHA].i;
    switch (s->t.i) {
    case CREATURE198_PART_SHOWING:
        if (alpha < ALPHA_FULL) {
            alpha += ALPHA_RISE;
            // Inside the test for less than full alpha, so both sounds play once, on the frame
            // that reaches 255.
            if (alpha >= ALPHA_FULL) {
                play(SOUND_SHOWN, 1.0f);
                play(SOUND_SHOWN_LOW, SOUND_SHOWN_LOW_VOLUME);
            }
        }
        // An earlier part has gone: fewer were counted before this one.
        if (s->vars[CREATURE198_PART_VAR_PLACE].i > counted)
            s->t.i = CREATURE198_PART_FADING;
        // Counted on the frame it turns to fading as well, since the draw shows it in both states.
        counted++;
        break;
    case CREATURE198_PART_FADING:
        // From 255 the alpha falls to 5 in 50 frames; the next frame marks the part gone without
        // counting it, which lets the column's total reach 0.
        if (alpha > ALPHA_FALL) {
            alpha -= ALPHA_FALL;
            counted++;
        } else {
            s->t.i = CREATURE198_PART_GONE;
        }
        break;
    default:
        break;
    }
    // While the part is counted this is the number counted before it. If that was 10 and the next
    // frame has only 9 when this part runs, an earlier one has gone and the base begins to fade.
    s->vars[CREATURE198_PART_VAR_PLACE].i = counted - 1;
    return true;
}

void creature198_register_part_hitboxes(Task* t)
{
    // Covers the start delay and the frame after the last part has gone, when there is nothing to
    // strike with.
    if (t->work[CREATURE198_WORK_COUNTED] <= 0)
        return;
    obj_refresh_scroll(t);
    const auto* pool = static_cast<const SubSlotPool*>(t->ptrs[CREATURE198_PTR_POOL]);
    if (!pool)
        return;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        // A record never started holds whatever the heap left in it.
        if (!s.active || s.t.i != BOXED_STATE || s.ints[CREATURE198_PART_INT_KIND] == CREATURE198_PART_NO_BOX)
            continue;
        // The box lies inside the drawn part: for a body part 44 wide it is 35, starting 5 in,
        // which leaves 5 on the left and top and 4 on the right and bottom.
        const float side = s.floats[CREATURE198_PART_FLOAT_SIZE] - BOX_SHRINK;
        hitbox_add(0, t, sx + s.floats[CREATURE198_PART_FLOAT_LEFT] + BOX_INSET, sy + s.y + BOX_INSET, side, side,
                   t->ints[CREATURE198_INT_DAMAGE], HITBOX_CREATURE_ATTACK);
    }
}
