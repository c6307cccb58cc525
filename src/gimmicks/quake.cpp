/*
 * Drives screen shakes through small state machines that move on once per update. The pulse
 * trigger counts, shakes and applies its actions within one task, while a quake is a separate task
 * that a placed object creates and then leaves running. Each quake cycle draws its lengths,
 * strength and rock count at random once, and the states after it work from those slots. A rock is
 * a task of its own: a scan finds its ceiling, a pushed delay staggers its start, and it then
 * falls, lands and fades without the quake. Arguments must be pushed before the spawn call, in the
 * order the new task reads its ints.
 */
#include "gimmicks/quake.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "gimmicks/timers.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/world.h"

namespace {

// P_ slots index the pulse trigger's ints, Q_ slots the quake task's ints and F_ slots a rock's
// floats. A rock's fall speed follows in floats[2], so a new F_ slot must not take that index.
enum : int {
    P_AXES = 0,
    P_HOLD = 1,
    P_SHAKE = 2,
    P_SOUND_ON = 3,
    P_SOUND = 4,
    P_VOLUME = 5,
    P_PAN = 6,
    P_PITCH = 7,
    P_PRIORITY = 8,
    P_AMPLITUDE = 10,
    P_RUMBLE = 11,
    P_RUMBLE_FRAMES = 12,
    Q_END_FLAG = 0,
    Q_END_VALUE = 1,
    F_WIDTH = 0,
    F_HEIGHT = 1,
};

constexpr uint32_t FW0_MENU_OPEN = 0x40000;
constexpr int32_t TREMOR_AMPLITUDE = 4;
constexpr int32_t ROCK_DELAY_STEP = 8;
constexpr int32_t ROCK_SCAN_CELLS = 8;
// Gaining 0.25 per update, a rock reaches the limit of 9 on its 36th update of falling.
constexpr float ROCK_ACCEL = 0.25f, ROCK_MAX_SPEED = 9.0f;
constexpr float SCREEN_H = 480.0f;
constexpr int32_t ROCK_DEPTH_ABOVE_BASE = 8;
constexpr int32_t ROCK_FADE = 15;

struct RockPicture {
    uint16_t cell;
    float width, height;
};
constexpr RockPicture ROCKS[4] = {{8, 24, 20}, {9, 28, 20}, {10, 26, 20}, {11, 26, 20}};

void start_rumble(Task* t, int32_t frames)
{
    task_push_int(0);
    task_push_int(frames);
    world_spawn_at(t->x, t->y);
    slot_spawn(t->list, rumble_create);
}

void play_bank_sound(int id, float volume)
{
    se_play_entry(se_entry_for_id(id), id, GIM_SE_PRIORITY, volume, -200.0f, 0.5f);
}

// The fade keeps no counter: the alpha last written to the sprite is its progress.
uint8_t rock_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

}  // namespace

// ---------------------------------------------------------------- pulse trigger

void gim_pulse_trigger_create(Task* t)
{
    t->ints[P_AMPLITUDE] += 1;
    t->update_fn = gim_pulse_trigger_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->state = GIM_PULSE_COUNTING;
    t->work[0] = 0;
}

// Losing the conditions while counting throws the count away, so the hold has to be met without a
// break. Once the shake has started the conditions are no longer looked at until the actions have
// run.
bool gim_pulse_trigger_update(Task* t)
{
    const int32_t* p = t->ints;
    int32_t& counter = t->work[0];
    switch (t->state) {
    case GIM_PULSE_COUNTING:
        // Counted before the test: a hold of 0 fires on the first update with the conditions met,
        // a hold of 30 on the 31st in a row.
        counter++;
        if (!flag_run_conditions(t)) {
            t->state = GIM_PULSE_WAITING;
            counter = 0;
        } else if (counter > p[P_HOLD]) {
            counter = 0;
            // Axes 0 shakes both ways (1, 1), 1 only vertically (0, 1), and other values only
            // horizontally (1, 0).
            const float fx = p[P_AXES] == 1 ? 0.0f : 1.0f, fy = p[P_AXES] == 0 || p[P_AXES] == 1 ? 1.0f : 0.0f;
            fade_start_shake_xy(p[P_SHAKE], fx, fy, p[P_AMPLITUDE]);
            if (p[P_SOUND_ON] > 0)
                se_play_ex(p[P_SOUND], p[P_PAN], p[P_PRIORITY], p[P_VOLUME], p[P_PITCH]);
            if (p[P_RUMBLE] != 0)
                start_rumble(t, p[P_RUMBLE_FRAMES]);
            t->state = GIM_PULSE_SHAKING;
        }
        break;
    case GIM_PULSE_WAITING:
        if (flag_run_conditions(t))
            t->state = GIM_PULSE_COUNTING;
        break;
    case GIM_PULSE_SHAKING:
        // The counter restarted with the shake, so a shake of 20 frames applies the actions on the
        // 21st update after it.
        if (++counter > p[P_SHAKE]) {
            counter = 0;
            if (const Placement* placement = flag_placement(t))
                flag_run_actions(placement, 0);
            t->state = GIM_PULSE_FIRED;
        }
        break;
    default:
        // After firing, the conditions must fail once before the trigger can count again;
        // conditions that stay true give one pulse only.
        if (!flag_run_conditions(t))
            t->state = GIM_PULSE_WAITING;
        break;
    }
    return true;
}

// ---------------------------------------------------------------- quake

void gim_random_spawner_create(Task* t)
{
    t->update_fn = gim_timer_task_end;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->life = 1;
    // Its placement stays, so every visit would start another quake: one runs at a time.
    for (int i = 0; task_pool && i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == gim_quake_create)
            return;
    // Pushed only after the search above has found no running quake, so an early return leaves no
    // arguments behind. The order matches Q_END_FLAG and Q_END_VALUE, which the new task reads
    // from its own ints.
    task_push_int(t->ints[Q_END_FLAG]);
    task_push_int(t->ints[Q_END_VALUE]);
    task_create(GIM_QUAKE_LIST, gim_quake_create);
}

void gim_quake_create(Task* t)
{
    t->update_fn = gim_quake_update;
    t->destroy_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->life = 1;
    t->pause_mask = 0;
    t->state = GIM_QUAKE_NEW_CYCLE;
    for (int i = 0; i < 4; i++)
        t->work[i] = 0;
}

// Finds quakes by their create function, as the spawner's search does, and does nothing while
// there is no task pool.
void gim_quake_clear()
{
    for (int i = 0; task_pool && i < task_capacity; i++) {
        Task* t = &task_pool[i];
        if (t->active && t->create_fn == gim_quake_create)
            task_kill(t);
    }
}

bool gim_quake_update(Task* t)
{
    const int32_t end_flag = t->ints[Q_END_FLAG];
    // Tested ahead of the menu check, so the flag ends the quake even while the menu is open. An
    // end flag of 0 or less is not read, and the quake then runs until it is cleared.
    if (end_flag > 0 && scriptdata_read_flag(end_flag) == t->ints[Q_END_VALUE])
        return false;
    // Leaving here freezes the countdown and the state, and the cycle resumes where it stopped.
    if (flag_words[0] & FW0_MENU_OPEN)
        return true;
    int32_t* w = t->work;
    switch (t->state) {
    case GIM_QUAKE_NEW_CYCLE: {
        t->state = GIM_QUAKE_QUIET;
        // Three values of k in ten pick a long quiet spell with a short, violent shake; the other
        // seven pick a shorter spell with a longer, weaker shake.
        const int k = rng_below(10);
        const int a = rng_below(32);
        const int b = rng_below(32);
        if (k == 0 || k == 3 || k == 7) {
            // With a and b from 0 to 31 this gives 30 to 465 quiet frames, a strength of 10 to 19
            // and 5 to 9 rocks.
            w[GIM_QUAKE_WORK_COUNTDOWN] = 30 + a * 450 / 32;
            w[GIM_QUAKE_WORK_STRENGTH] = 10 + b * 10 / 32;
            w[GIM_QUAKE_WORK_AMPLITUDE] = 16;
            w[GIM_QUAKE_WORK_ROCKS] = w[GIM_QUAKE_WORK_STRENGTH] / 2;
        } else {
            // Here the ranges are 30 to 262 quiet frames, a strength of 20 to 39 and 6 to 13
            // rocks.
            w[GIM_QUAKE_WORK_COUNTDOWN] = 30 + a * 240 / 32;
            w[GIM_QUAKE_WORK_STRENGTH] = 20 + b * 20 / 32;
            w[GIM_QUAKE_WORK_AMPLITUDE] = 10;
            w[GIM_QUAKE_WORK_ROCKS] = w[GIM_QUAKE_WORK_STRENGTH] / 3;
        }
        fade_start_shake_xy_paused(w[GIM_QUAKE_WORK_COUNTDOWN], 0.0f, 1.0f, TREMOR_AMPLITUDE);
        break;
    }
    case GIM_QUAKE_QUIET: {
        if (w[GIM_QUAKE_WORK_COUNTDOWN] > 0) {
            w[GIM_QUAKE_WORK_COUNTDOWN]--;
            break;
        }
        w[GIM_QUAKE_WORK_COUNTDOWN] = 0;
        if (!(flag_words[0] & GIM_FW0_NO_ROCKS)) {
            for (int32_t i = 0; i < w[GIM_QUAKE_WORK_ROCKS]; i++) {
                const int k = rng_below(10);
                const int a = rng_below(32);
                const bool right = k == 1 || k == 4 || k == 5 || k == 8 || k == 9;
                // Half of the k values choose the right side. The left side spans x 20 to about
                // 311, the right side 320 to about 611.
                gim_quake_drop_rock((right ? 320.0f : 20.0f) + float(a) * 300.0f / 32.0f, i);
            }
        }
        // Strength is a length in frames: it times the rumble and the countdown, and the shake is
        // asked for 10 frames more. How hard the screen shakes is the separate amplitude slot.
        const int32_t strength = w[GIM_QUAKE_WORK_STRENGTH];
        fade_start_shake_xy_paused(strength + 10, 0.0f, 1.0f, w[GIM_QUAKE_WORK_AMPLITUDE]);
        start_rumble(t, strength);
        play_bank_sound(GIM_QUAKE_SOUND, 120.0f / 127.0f);
        w[GIM_QUAKE_WORK_COUNTDOWN] = strength;
        t->state = GIM_QUAKE_QUAKING;
        break;
    }
    default:
        if (w[GIM_QUAKE_WORK_COUNTDOWN] > 0) {
            w[GIM_QUAKE_WORK_COUNTDOWN]--;
            break;
        }
        w[GIM_QUAKE_WORK_COUNTDOWN] = 0;
        t->state = GIM_QUAKE_NEW_CYCLE;
        break;
    }
    return true;
}

// Works in screen coordinates and adds the scroll only for the spawn point. The index sets the
// delay even when earlier rocks found no place, so the stagger can have gaps.
void gim_quake_drop_rock(float x, int32_t index)
{
    float scroll_x = 0.0f, scroll_y = 0.0f;
    if (view_index <= 1)
        room_get_scroll(view_index, &scroll_x, &scroll_y);
    const int k = rng_below(9);
    // Each start has three chances in nine. Eight cells of 20 pixels from 11, 171 or 331 cover a
    // third of the screen each, without overlap.
    const float y0 = k == 1 || k == 3 || k == 7 ? 171.0f : k == 4 || k == 5 || k == 6 ? 331.0f : 11.0f;
    bool ceiling = false;
    for (int j = 0; j < ROCK_SCAN_CELLS; j++) {
        const float y = y0 + 20.0f * float(j);
        // Values from 128 up count as solid. With solid cells at y 11 and 31 and an open one at
        // 51, the rock spawns at screen y 46, slightly inside the ceiling.
        if (coll_cell_at(x, y) >= 128) {
            ceiling = true;
        } else if (ceiling) {
            world_spawn_at(x + scroll_x, y + scroll_y - 5.0f);
            task_push_int(ROCK_DELAY_STEP * index);
            slot_spawn(GIM_QUAKE_LIST, gim_falling_rock_create);
            return;
        }
    }
}

// ---------------------------------------------------------------- rock

void gim_falling_rock_create(Task* t)
{
    t->work[GIM_ROCK_WORK_DELAY] = t->ints[0];
    const RockPicture& r = ROCKS[rng_below(4)];
    t->work[GIM_ROCK_WORK_ROTATION] = rng_below(64) * 360 / 64;
    t->anim_seq = r.cell;
    t->floats[F_WIDTH] = r.width;
    t->floats[F_HEIGHT] = r.height;
    t->floats[GIM_ROCK_FLOAT_SPEED] = 0.0f;
    t->work[GIM_ROCK_WORK_DUST_CLASS] = (foreground_depth - object_depth_base - 9) / 2;
    t->depth = object_depth_base + ROCK_DEPTH_ABOVE_BASE;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    room_init_tile_sprite(&t->sprite, t->field_buf);
    // Full alpha is the starting point of the fade after landing.
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->state = GIM_ROCK_WAITING;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->orient = 0;
    t->update_fn = gim_falling_rock_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_falling_rock_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
}

bool gim_falling_rock_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case GIM_ROCK_WAITING: {
        // A delay of 24 is counted down over 24 updates; the next one releases the rock with its
        // dust, and it first moves on the update after that.
        if (t->work[GIM_ROCK_WORK_DELAY] > 0) {
            t->work[GIM_ROCK_WORK_DELAY]--;
            break;
        }
        t->state = GIM_ROCK_FALLING;
        const int32_t cls = t->work[GIM_ROCK_WORK_DUST_CLASS];
        fx_spawn_burst_particles(GIM_QUAKE_LIST, t->view, cls, t->x, t->y, 20.0f, 20.0f);
        fx_spawn_dust_cloud(GIM_QUAKE_LIST, t->view, cls, t->x, t->y - 2.0f, 20.0f, 5.0f, 200, 200, 200);
        break;
    }
    case GIM_ROCK_FALLING: {
        float& speed = t->floats[GIM_ROCK_FLOAT_SPEED];
        speed += ROCK_ACCEL;
        if (speed > ROCK_MAX_SPEED)
            speed = ROCK_MAX_SPEED;
        t->y += speed;
        // After obj_refresh_scroll draw_y holds the scroll, so the difference is the rock's screen
        // y. A rock that meets no floor ends here, below the screen.
        if (t->y - t->draw_y > SCREEN_H)
            return false;
        const float d = coll_floor_distance(nullptr, t, -6.0f, -5.0f, 11, 9);
        if (d < 0.0f) {
            // A negative distance means the rock has sunk into the floor, and adding it lifts the
            // rock back to the surface.
            t->y += d;
            play_bank_sound(GIM_ROCK_SOUND, 118.0f / 127.0f);
            fx_spawn_dust_burst_ex(0, t->x, t->y, t->floats[F_WIDTH] - 6.0f, t->depth + 1, -10, 3, t);
            t->state = GIM_ROCK_LANDED;
        }
        break;
    }
    default: {
        const uint8_t alpha = rock_alpha(t);
        if (alpha == 0)
            return false;
        // Alpha drops from 255 to 0 in 17 updates, and the next update ends the rock. Values below
        // the step go straight to 0 because the subtraction would wrap in a byte.
        sprite_set_colours(&t->sprite, 0, 0, 0, uint8_t(alpha < ROCK_FADE ? 0 : alpha - ROCK_FADE));
        break;
    }
    }
    return true;
}

void gim_falling_rock_draw(Task* t)
{
    if (t->state == GIM_ROCK_WAITING)
        return;
    gx_set_blend_preset(2);
    // Offsets of minus half the size centre the picture on the rock's position, whichever of the
    // four pictures was drawn by lot.
    anim_draw_cell(GIM_ROCK_ANIM_SET, t->anim_seq, t, uint16_t(t->work[GIM_ROCK_WORK_ROTATION]), 1.0f, 1.0f, 0.0f,
                   0.0f, -t->floats[F_WIDTH] / 2.0f, -t->floats[F_HEIGHT] / 2.0f);
}
