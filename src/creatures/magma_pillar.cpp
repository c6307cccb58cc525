/*
 * Runs a lava pillar that waits, erupts through a table of steps and throws three drops while it
 * stands. The pillar's frame number drives everything: it picks the row of the step table, the
 * width of the box and the cell drawn, and 0 means there is nothing to draw or touch. At the top
 * frame each drop is spawned with its index and four of the pillar's parameters. A drop then runs
 * by itself: it rises, turns over, falls, and fades once it meets lava or is defeated.
 */
#include "creatures/magma_pillar.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr int32_t STEP_WAIT_BASE = 6;
constexpr float TOP = -160.0f;
constexpr float HELD_CELL_X = 20.0f;
constexpr float FOOT = 20.0f;  // the pillar reaches down to y + 20
constexpr CreatureRect WIDE = {0, 0, 80, 0}, NARROW = {20, 0, 40, 0};
constexpr uint16_t POOL_CELL = 0;

// The eruption's steps, by the frame the step leaves: the new top h and the
// cell's x offset (-1: kept).
struct Step {
    // Relative to the pillar's y, so negative values are higher; the box and the drawn cell both
    // use it.
    float top;
    float cell_x;
};
constexpr Step STEPS[MAGMA_LAST_FRAME - 1] = {
    {0, 0}, {-40, -1}, {-100, -1}, {TOP, HELD_CELL_X}, {TOP, -1}, {-140, 0}, {-100, -1}, {-60, -1}, {-20, -1}, {0, -1},
};

// The drops by index: cell, launch angle (cosine the x part, sine the y part) and
// the x of their start over the pillar.
struct DropStart {
    int32_t cell;
    float angle;
    float x;
};
constexpr DropStart DROPS[3] = {{12, 260.0f, 20.0f}, {15, 270.0f, 40.0f}, {18, 280.0f, 60.0f}};
constexpr float DROP_SPEED_UNIT = 0.65f;
constexpr float DROP_SPREAD = 0.25f;
constexpr int DROP_SPREAD_DRAWS = 8;
constexpr float DROP_GRAVITY = 0.15f, DROP_FULL_SPEED = 8.0f;
constexpr float DROP_BOX_RISING = -10.0f, DROP_BOX_FALLING = -20.0f;
constexpr CreatureRect DROP_BOX = {-10, 0, 20, 20};
constexpr int32_t DROP_BOX_ATTRIBUTE = 2;
constexpr float SPLASH_SLOW = 0.1f;
constexpr int SPLASH_SIZE = 20;
constexpr float SPLASH_PITCH = -275.0f;
constexpr int32_t FALLING_ROTATION = 180;
constexpr uint8_t LAVA_FIRST = 15, LAVA_LAST = 24;
constexpr float VIEW_W = 640.0f, VIEW_H = 480.0f;
constexpr int SOUND_SHIELD = 6;

const CreatureLook magma_look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 2,
    .update = magma_update,
    .draw = magma_draw,
    .post_update = magma_post_update,
};

const CreatureLook drop_look = {
    .front = true,
    .life_param = 2,
    .facing_param = -1,
    .work_slots = 3,
    .update = magma_drop_update,
    .after_hit = magma_drop_hit,
    .draw = magma_drop_draw,
    .post_update = magma_drop_post_update,
};

// The push order fixes the drop's ints: its index becomes int 0, and the pillar's ints 5 to 8
// become the drop's ints 1 to 4 (speed level, life, contact value, drop flag).
void throw_drops(Task* t)
{
    for (int32_t k = 0; k < 3; k++) {
        task_push_int(k);
        for (int p = 5; p <= 8; p++)
            task_push_int(t->ints[p]);
        creature_spawn_at(t->x + DROPS[k].x, t->y + TOP);
        slot_spawn(t->list, magma_drop_create)->view = t->view;
    }
}

// A frame lasts wait + 1 updates, because the step is taken only once the timer exceeds the wait.
// With int 3 at 2 the wait is 6 - 2 = 4, so each ordinary frame lasts 5 updates; the top frame
// takes its wait from int 2 instead.
void erupting(Task* t)
{
    int32_t& timer = t->work[CREATURE_WORK_TIMER];
    const int32_t wait = t->anim_seq == MAGMA_TOP_FRAME ? t->ints[2] : t->work[MAGMA_WORK_STEP_WAIT];
    if (++timer <= wait)
        return;
    timer = 0;
    if (t->anim_seq >= MAGMA_LAST_FRAME || t->anim_seq == 0) {
        t->anim_seq = 0;
        t->state = MAGMA_WAITING;
        return;
    }
    // The check above keeps the frame between 1 and MAGMA_LAST_FRAME - 1, so the index stays
    // inside the table.
    const Step& s = STEPS[t->anim_seq - 1];
    t->floats[MAGMA_FLOAT_TOP] = s.top;
    if (s.cell_x >= 0.0f)
        t->floats[MAGMA_FLOAT_CELL_X] = s.cell_x;
    t->anim_seq++;
    if (t->anim_seq == MAGMA_TOP_FRAME)
        throw_drops(t);
}

bool in_lava(float sx, float sy)
{
    const uint8_t cell = coll_cell_at(sx, sy);
    return cell >= LAVA_FIRST && cell <= LAVA_LAST;
}

// Shared by the splash and the defeat: the drop keeps drifting at a tenth of its speed while it
// fades, since the update moves it in every state.
void slow_down(Task* t)
{
    t->floats[MAGMA_DROP_FLOAT_VX] *= SPLASH_SLOW;
    t->floats[MAGMA_DROP_FLOAT_VY] *= SPLASH_SLOW;
}

}  // namespace

void magma_create(Task* t)
{
    creature_init(t, magma_look);
    t->work[MAGMA_WORK_STEP_WAIT] = STEP_WAIT_BASE - t->ints[3];
}

bool magma_update(Task* t)
{
    if (t->state == MAGMA_WAITING) {
        // The timer advances only on updates where the run conditions hold; otherwise it keeps its
        // count and does not start over.
        if (flag_run_conditions(t) && ++t->work[CREATURE_WORK_TIMER] > t->ints[0]) {
            t->floats[MAGMA_FLOAT_TOP] = t->floats[MAGMA_FLOAT_CELL_X] = 0.0f;
            t->work[CREATURE_WORK_TIMER] = 0;
            t->anim_seq = 1;
            t->state = MAGMA_ERUPTING;
            se_play(MAGMA_SOUND_ERUPT, CREATURE_SOUND_PRIORITY);
        }
    } else {
        erupting(t);
    }
    return true;
}

void magma_post_update(Task* t)
{
    if (t->state == MAGMA_WAITING || t->anim_seq == 0)
        return;
    const float top = t->floats[MAGMA_FLOAT_TOP];
    CreatureRect r = t->anim_seq == MAGMA_TOP_FRAME || t->anim_seq == MAGMA_TOP_FRAME + 1 ? NARROW : WIDE;
    r.y = top;
    // The foot stays at y + 20 whatever the top is: at a top of -160 the height is 20 + 160 = 180.
    r.height = FOOT - top;
    creature_register_pair(t, r, t->ints[1]);
}

void magma_draw(Task* t)
{
    if (t->anim_seq == 0)
        return;
    gx_set_blend_preset(4);
    anim_draw_cell(MAGMA_SET, POOL_CELL, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    anim_draw_cell(MAGMA_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, t->floats[MAGMA_FLOAT_CELL_X],
                   t->floats[MAGMA_FLOAT_TOP]);
}

void magma_drop_create(Task* t)
{
    creature_init(t, drop_look);
    // The clamp keeps an out-of-range index inside the three rows.
    const DropStart& d = DROPS[std::clamp(t->ints[0], 0, 2)];
    t->work[MAGMA_DROP_WORK_CELL] = d.cell;
    t->floats[MAGMA_DROP_FLOAT_BOX] = DROP_BOX_RISING;
    const float speed = float(t->ints[1] + 1) * DROP_SPEED_UNIT;
    t->floats[MAGMA_DROP_FLOAT_VX] = speed * math_cos_deg(d.angle);
    // Negative y is up, so 270 degrees is straight up and the random part only adds to the climb.
    // With int 1 at 9 the speed is 10 * 0.65 = 6.5; a draw of 4 makes the middle drop's vy -6.5 -
    // 1 = -7.5.
    t->floats[MAGMA_DROP_FLOAT_VY] = speed * math_sin_deg(d.angle) - DROP_SPREAD * float(rng_below(DROP_SPREAD_DRAWS));
}

bool magma_drop_update(Task* t)
{
    obj_refresh_scroll(t);
    float& vy = t->floats[MAGMA_DROP_FLOAT_VY];
    t->x += t->floats[MAGMA_DROP_FLOAT_VX];
    t->y += vy;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // The top edge is left out on purpose of the path: a drop may rise above the view and still
    // fall back into it.
    if (sx < 0.0f || sx > VIEW_W || sy > VIEW_H)
        return false;
    switch (t->state) {
    case MAGMA_DROP_RISING:
        vy += DROP_GRAVITY;
        if (vy > 0.0f) {
            // This offset places the hit boxes, the spark and the drawn cell alike, so all of them
            // shift up 10 pixels together when the drop turns over.
            t->floats[MAGMA_DROP_FLOAT_BOX] = DROP_BOX_FALLING;
            t->orient = CREATURE_MIRROR;
            t->work[MAGMA_DROP_WORK_ROTATION] = FALLING_ROTATION;
            t->state = MAGMA_DROP_FALLING;
        }
        return true;
    case MAGMA_DROP_FALLING:
    case MAGMA_DROP_FULL_SPEED:
        if (t->state == MAGMA_DROP_FALLING) {
            if (vy < DROP_FULL_SPEED)
                vy += DROP_GRAVITY;
            else
                t->state = MAGMA_DROP_FULL_SPEED;
        }
        // Lava is tested only on the way down, so a drop still rising through lava cells does not
        // splash.
        if (in_lava(sx, sy)) {
            // The burst takes the drop's full velocity, so it has to come before slow_down.
            fx_spawn_debris_burst(SPLASH_SIZE, t->depth, t->view, 1, sx, sy, t->floats[MAGMA_DROP_FLOAT_VX], vy);
            t->state = MAGMA_DROP_FADING;
            t->depth = object_depth_base + 6;
            t->z = float(int16_t(t->depth));
            slow_down(t);
            creature_play_pitched(MAGMA_SOUND_SPLASH, SPLASH_PITCH);
        }
        return true;
    default: return creature_dying_step(t, creature_alpha(t) == 255);
    }
}

void magma_drop_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    CreatureRect r = DROP_BOX;
    r.y = t->floats[MAGMA_DROP_FLOAT_BOX];
    creature_register_pair(t, {.body = r,
                               .contact = r,
                               .contact_value = t->ints[3],
                               .contact_category = HITBOX_BLOCKABLE_SHOT,
                               .contact_attribute = DROP_BOX_ATTRIBUTE});
}

bool magma_drop_hit(Task* t)
{
    // This kind of hit only makes a sound: creature_after_hit is skipped, and the drop flies on
    // with its speed and state unchanged.
    if (t->attack_hit == 1) {
        se_play(SOUND_SHIELD, CREATURE_SOUND_PRIORITY);
        return false;
    }
    CreatureRect r = DROP_BOX;
    r.y = t->floats[MAGMA_DROP_FLOAT_BOX];
    const HitRule rule = {.spark = r,
                          .dying_state = MAGMA_DROP_FADING,
                          .drop_kind = 0,
                          .drop_flag = t->ints[4]};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        slow_down(t);
    return true;
}

void magma_drop_draw(Task* t)
{
    gx_set_blend_preset(4);
    // The first cell chosen at creation is the base and anim_seq counts on from it, which keeps
    // the three drops on separate cells of the same set.
    anim_draw_cell(MAGMA_SET, uint16_t(t->work[MAGMA_DROP_WORK_CELL] + t->anim_seq), t,
                   uint16_t(t->work[MAGMA_DROP_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f, -10.0f,
                   t->floats[MAGMA_DROP_FLOAT_BOX]);
}
