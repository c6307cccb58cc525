/*
 * An unseen spawner releases flyers one at a time and keeps count of those alive. launch turns the
 * spawner's placement values into the flyer's parameters and raises the count; it falls again when
 * a flyer is defeated or destroyed, whichever comes first. The two are tied by a pointer and a
 * serial stored when the flyer is created. Update, hit, hitbox and draw each ask afresh whether
 * time is stopped, so a flyer already in the air changes its behaviour as the stop begins or ends.
 */
#include "creatures/skyfish.h"

#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"

namespace {

constexpr CreatureParentLink SPAWNER_LINK = {SKYFISH_PTR_SPAWNER, SKYFISH_WORK_SPAWNER_SERIAL};
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// Where a flyer starts: 40 px inside the left edge flying right, or at the right edge.
constexpr float START_LEFT = 40.0f, START_RIGHT = 640.0f;
// Rows 1 to 23 at 20 px each give room heights from 20 to 460.
constexpr int32_t START_ROWS = 23;
constexpr float START_ROW = 20.0f;

constexpr int32_t HEADING_RIGHT = 350, HEADING_LEFT = 190, HEADING_STEP = 2, HEADING_STEPS = 11;
constexpr float SLOW_STEP = 0.35f, FAST_TIMES = 8.0f;
constexpr int32_t CELL_DELAY_BASE = 5, SLOW_CELL_TIMES = 8;
constexpr uint16_t CELL_LAST = 2;  // frames 0..2 fly
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

constexpr CreatureRect BOX = {-10, -4, 20, 8};
constexpr float DRAW_X = -16.0f, DRAW_Y = -7.0f;

constexpr int SOUND_PUFF = 8;
constexpr int32_t PUFF_UPDATES_A_FRAME = 4;
constexpr uint16_t PUFF_LAST = 5;
constexpr float PUFF_SIZE = 60.0f, PUFF_HALF = 30.0f;

// The mask holds only the transition pause, since a flyer still has to update while time is
// stopped.
const CreatureLook flyer_look = {
    .front = true,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .work_slots = SKYFISH_WORK_SLOTS,
    .float_slots = 4,
    .update = skyfish_flyer_update,
    .after_hit = skyfish_flyer_hit,
    .draw = skyfish_flyer_draw,
    .destroy = skyfish_child_destroy,
    .post_update = skyfish_flyer_post_update,
};

bool low_side(int r)
{
    return r == 1 || r == 2 || r == 4 || r == 6 || r == 7;
}

void launch(Task* t)
{
    // Cleared before the spawn is tried, so after a failed one the full interval passes before the
    // next attempt.
    t->work[SKYFISH_SPAWNER_WORK_TIMER] = 0;
    float sx = 0.0f, sy = 0.0f;
    room_get_scroll(t->view, &sx, &sy);
    const int32_t side = low_side(rng_below(10)) ? 1 : 0;
    // The height is a room height: the view's vertical scroll is not added.
    const float y = START_ROW * float(rng_below(START_ROWS) + 1);
    // This order fixes the flyer's ints: the side becomes 0 and the spawner's ints 3 to 7 become 1
    // to 5.
    for (int32_t v : {side, t->ints[3], t->ints[4], t->ints[5], t->ints[6], t->ints[7]})
        task_push_int(v);
    task_push_ptr(t);
    creature_spawn_at(sx + (side ? START_LEFT : START_RIGHT), y);
    Task* c = slot_spawn(t->list, skyfish_flyer_create);
    if (!creature_made(c))
        return;  // a full pool: no flyer to count
    c->view = t->view;
    t->work[SKYFISH_SPAWNER_WORK_LIVE]++;
    int32_t& budget = t->work[SKYFISH_SPAWNER_WORK_BUDGET];
    // A budget of 3 finishes the spawner on its third launch; a failed spawn has returned above
    // and costs nothing.
    if (budget > 0 && --budget == 0)
        t->state = SKYFISH_SPAWNER_FINISHED;
}

}  // namespace

// ---- the spawner ----

void skyfish_create(Task* t)
{
    creature_init(t, {.pause_mask = TASK_PAUSE_TRANSITION,
                      .life_param = -1,
                      .facing_param = -1,
                      .work_slots = 3,
                      .update = skyfish_spawner_update,
                      .queue_draw = nullptr});
}

bool skyfish_spawner_update(Task* t)
{
    int32_t& timer = t->work[SKYFISH_SPAWNER_WORK_TIMER];
    switch (t->state) {
    case SKYFISH_SPAWNER_RUNNING:
        if (!flag_run_conditions(t))
            t->state = SKYFISH_SPAWNER_WAITING;
        else if (t->work[SKYFISH_SPAWNER_WORK_LIVE] >= t->ints[2])
            timer = 0;
        else if (++timer > t->ints[0])
            launch(t);
        return true;
    case SKYFISH_SPAWNER_WAITING:
        if (flag_run_conditions(t)) {
            t->state = SKYFISH_SPAWNER_RUNNING;
            timer = 0;
        }
        return true;
    default:
        // Once finished it stays until the last flyer is gone, so that their reports still find
        // it.
        return t->work[SKYFISH_SPAWNER_WORK_LIVE] >= 1;
    }
}

// ---- a flyer ----

void skyfish_flyer_create(Task* t)
{
    creature_init(t, flyer_look);
    int32_t heading = 0;
    if (t->ints[0] != 0) {
        // 350 plus 0 to 20 in steps of 2 covers 10 degrees either side of straight right; 362 is
        // stored as 2, while 360 is kept. The left branch covers 190 down to 170.
        heading = HEADING_RIGHT + HEADING_STEP * rng_below(HEADING_STEPS);
        if (heading > 360)
            heading -= 360;
    } else {
        heading = HEADING_LEFT - HEADING_STEP * rng_below(HEADING_STEPS);
    }
    // Bounces later reverse only SKYFISH_FLOAT_DY, so this remains the launch angle, not the
    // current one.
    t->work[SKYFISH_WORK_HEADING] = heading;
    t->floats[SKYFISH_FLOAT_DX] = std::cos(float(heading) * DEG_TO_RAD);
    t->floats[SKYFISH_FLOAT_DY] = std::sin(float(heading) * DEG_TO_RAD);
    const int32_t s = t->ints[2];
    // With s = 1 the speeds are 0.7 and 5.6 and the cell delays 32 and 4, so in the time stop
    // motion and animation slow by the same factor of 8.
    t->floats[SKYFISH_FLOAT_SLOW] = float(s + 1) * SLOW_STEP;
    t->floats[SKYFISH_FLOAT_FAST] = FAST_TIMES * t->floats[SKYFISH_FLOAT_SLOW];
    t->work[SKYFISH_WORK_CELL_DELAY] = CELL_DELAY_BASE - s;
    t->work[SKYFISH_WORK_SLOW_CELL_DELAY] = SLOW_CELL_TIMES * (CELL_DELAY_BASE - s);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[SKYFISH_PTR_SPAWNER]), SPAWNER_LINK);
}

bool skyfish_flyer_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state != SKYFISH_FLYING) {
        // Flight uses frames 0 to 2 only, so any frame other than 3 here means the first dying
        // update.
        const bool first = t->anim_seq != SKYFISH_CELL_DEAD;
        t->anim_seq = SKYFISH_CELL_DEAD;
        return creature_dying_step(t, first);
    }
    const bool slow = creature_time_stopped();
    int32_t& timer = t->work[SKYFISH_WORK_CELL_TIMER];
    if (++timer > t->work[slow ? SKYFISH_WORK_SLOW_CELL_DELAY : SKYFISH_WORK_CELL_DELAY]) {
        timer = 0;
        t->anim_seq = t->anim_seq >= CELL_LAST ? 0 : uint16_t(t->anim_seq + 1);
    }
    const float speed = t->floats[slow ? SKYFISH_FLOAT_SLOW : SKYFISH_FLOAT_FAST];
    t->x += t->floats[SKYFISH_FLOAT_DX] * speed;
    t->y += t->floats[SKYFISH_FLOAT_DY] * speed;

    const float sy = t->y - t->draw_y;
    // The overshoot is removed as well as the direction reversed: at -3 the flyer is put back to
    // 0, so the next update starts from the edge and not from outside it.
    if (sy < 0.0f) {
        t->y -= sy;
        t->floats[SKYFISH_FLOAT_DY] = -t->floats[SKYFISH_FLOAT_DY];
    } else if (sy > SCREEN_H) {
        t->y = t->y - sy + SCREEN_H;
        t->floats[SKYFISH_FLOAT_DY] = -t->floats[SKYFISH_FLOAT_DY];
    }
    const float sx = t->x - t->draw_x;
    return sx >= 0.0f && sx <= SCREEN_W;
}

bool skyfish_flyer_hit(Task* t)
{
    const bool stopped = creature_time_stopped();
    const HitRule rule = {
        .spark = BOX,
        .ignore_block = true,
        .dying_state = SKYFISH_DYING,
        .defeat_kind = int8_t(stopped ? -1 : 0),
        .drop_kind = uint8_t(t->ints[1]),
        .drop_flag = t->ints[5],
        .quiet_kill = true,
    };
    if (creature_after_hit(t, rule) != CreatureHit::defeated)
        return true;
    if (stopped) {
        task_push_int(t->depth);
        creature_spawn_at(t->x, t->y);
        slot_spawn(t->list, skyfish_puff_create);
    }
    // Reported at the defeat and not after the dying steps, so the spawner can count toward a
    // replacement at once. The later report from skyfish_child_destroy finds the link cleared and
    // takes nothing more off.
    creature_report_to_parent(t, SPAWNER_LINK, SKYFISH_SPAWNER_WORK_LIVE, stopped);
    return true;
}

void skyfish_flyer_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    if (!creature_time_stopped()) {
        creature_register_pair(t, BOX, t->ints[4]);
        return;
    }
    // In the time stop it can be struck but hurts nobody.
    obj_refresh_scroll(t);
    hitbox_add(0, t, creature_screen_x(t) + BOX.x, creature_screen_y(t) + BOX.y, BOX.width, BOX.height, 0,
               HITBOX_CREATURE_BODY);
}

void skyfish_flyer_draw(Task* t)
{
    // The stored frame carries no offset, so a change in the time stop shows at the next draw:
    // frame 1 is cell 5 normally and cell 1 in the stop.
    const uint16_t cell = creature_time_stopped() ? t->anim_seq : uint16_t(t->anim_seq + SKYFISH_CELL_FAST);
    gx_set_blend_preset(4);
    anim_draw_cell(SKYFISH_SET, cell, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, DRAW_X, DRAW_Y);
}

void skyfish_child_destroy(Task* child)
{
    // This covers flyers that left the screen undefeated. It comes before the release because it
    // reads the child's link to the spawner.
    creature_report_to_parent(child, SPAWNER_LINK, SKYFISH_SPAWNER_WORK_LIVE, false);
    slot_release(child, child->life);
}

// ---- the puff ----

void skyfish_puff_create(Task* t)
{
    t->depth = t->ints[0];
    t->z = float(int16_t(t->depth));
    sprite_init_on_system_texture1(&t->sprite);
    t->update_fn = skyfish_puff_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = nullptr;
    t->draw_fn = skyfish_puff_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = nullptr;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->state = 0;
    t->anim_seq = 0;
    t->work[SKYFISH_PUFF_WORK_UPDATES] = 0;
    se_play(SOUND_PUFF, CREATURE_SOUND_PRIORITY);
}

bool skyfish_puff_update(Task* t)
{
    // Each frame lasts 4 updates: frame 5 is reached on update 20, and update 24 ends the puff.
    if (++t->work[SKYFISH_PUFF_WORK_UPDATES] % PUFF_UPDATES_A_FRAME != 0)
        return true;
    if (t->anim_seq >= PUFF_LAST)
        return false;
    t->anim_seq++;
    return true;
}

void skyfish_puff_draw(Task* t)
{
    if (t->work[SKYFISH_PUFF_WORK_UPDATES] == 0)
        return;
    obj_prepare_draw(t);
    gx_set_blend_preset(4);
    SpriteRecord& s = t->sprite;
    // The frames lie side by side, 60 px apart, so frame 3 starts at 180.
    sprite_set_uv_rect(&s, PUFF_SIZE * float(t->anim_seq), 0.0f, PUFF_SIZE, PUFF_SIZE);
    sprite_draw_quad(&s, t->draw_x - PUFF_HALF, t->draw_y - PUFF_HALF, t->z, 0);
}
