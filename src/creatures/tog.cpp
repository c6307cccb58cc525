/*
 * Runs a spawner and the walkers it makes, each a task whose update returns false to end it. The
 * spawner hands a walker its settings as pushed arguments, and the walker keeps a link back so
 * that its end is reported to the spawner's live count. A walker's update first settles it against
 * ceiling and floor, then runs one state: emerging leads to falling, falling to landing, and
 * landing or turning to walking. A wall leads to turning, a lost floor back to falling, and the
 * hit rule names the dying state.
 */
#include "creatures/tog.h"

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
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr CreatureParentLink SPAWNER_LINK = {TOG_PTR_SPAWNER, TOG_WORK_SPAWNER_SERIAL};
constexpr CreatureRect BODY = {0, 2, 40, 36};
constexpr float BOX_X = 2.0f, BOX_Y = 2.0f;
constexpr int32_t BOX_W = 36, FLOOR_H = 38;
constexpr float MOVE_Y = 5.0f, MOVE_H = 35.0f;
constexpr float FALL_STEP = 0.75f, LOSES_FLOOR = 10.0f;
constexpr float TOP_END = -40.0f, FALL_END = 440.0f, LEFT_END = -20.0f, RIGHT_END = 620.0f;
constexpr float GRID = 10.0f, PROBE_RIGHT = 38.0f, PROBE_LEFT = 2.0f, PROBE_TOP = 5.0f, PROBE_BOTTOM = 38.0f;
constexpr float EMERGE_DROP = 20.0f, POINT = 20.0f;
constexpr float SPEED_STEP = 0.5f, ANIM_FRAMES = 1.5f, PAUSE_FRAMES = 20.0f * 1.5f;
constexpr int32_t EMERGE_DEPTH = 6, EMERGE_WAIT = 6;
constexpr uint16_t EMERGE_LAST_KEY = 9, FALL_RIGHT_KEY = 10, LANDED_KEY = 1;
// Keys 6 to 15 of the falling sequence count as facing right at landing. The starting keys agree
// with this: 10 lies inside the range and 0 outside it, so a walker that lands at once keeps its
// facing.
constexpr uint16_t FALL_KEY_RIGHT_FIRST = 6, FALL_KEY_RIGHT_LAST = 15;
constexpr int SPAWN_RNG = 13000;
constexpr CreatureSound SOUND_EMERGE = {99, 1.0f, -300.0f};
constexpr int SOUND_LANDS = 36;

const CreatureLook walker_look = {
    .depth_offset = 2,
    .sheet = CreatureSheet::system2,
    .late_sheet = CreatureSheet::area2,
    .late_shift_u = 400.0f,
    .late_shift_v = 40.0f,
    .shift_slot = TOG_FLOAT_SHIFT,
    .cells_face = true,
    .work_slots = 4,
    .float_slots = 2,
    .update = tog_walker_update,
    .after_hit = tog_walker_hit,
    .draw = tog_walker_draw,
    .destroy = tog_walker_destroy,
    .post_update = tog_walker_post_update,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[TOG_PTR_MODEL]);
}

bool right(const Task* t)
{
    return t->work[TOG_WORK_FACING] != 0;
}

// Gives 0 without a model, which is neither LANDED_KEY nor EMERGE_LAST_KEY, so a state that waits
// for its last key goes on waiting.
uint16_t key(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

void show(Task* t, uint16_t seq, uint16_t k)
{
    anim_set_sequence(seq, model(t), k);
}

void start_falling(Task* t)
{
    t->state = TOG_FALLING;
    show(t, TOG_SEQ_FALL, right(t) ? FALL_RIGHT_KEY : 0);
}

// Landing and turning: the animation runs to key 1, then the pause, then it walks.
void pausing(Task* t)
{
    int32_t& counter = t->work[TOG_WORK_COUNTER];
    if (key(t) != LANDED_KEY) {
        counter = 0;
        anim_frame_timer(model(t), t->floats[TOG_FLOAT_ANIM_SPEED]);
        return;
    }
    // The counter runs only once key 1 is reached. With a pause of 30, thirty updates return here
    // and the 31st starts the walk, in the facing that landing or turning has already stored.
    if (++counter <= t->work[TOG_WORK_PAUSE])
        return;
    counter = 0;
    t->state = TOG_WALKING;
    show(t, uint16_t(TOG_SEQ_WALK + (right(t) ? 1 : 0)), 0);
}

void emerging(Task* t)
{
    int32_t& counter = t->work[TOG_WORK_COUNTER];
    if (key(t) != EMERGE_LAST_KEY) {
        anim_frame_timer(model(t), 1.0f);
        return;
    }
    // The last key is held for five updates; the sixth lowers the walker by 20 pixels and lets it
    // fall.
    if (++counter < EMERGE_WAIT)
        return;
    counter = 0;
    t->y += EMERGE_DROP;
    start_falling(t);
    creature_set_depth(t, object_depth_base + EMERGE_DEPTH);
}

bool falling(Task* t, float sy)
{
    t->y += FALL_STEP;
    // sy was read before this step, so the step is added to it before the comparison.
    if (sy + FALL_STEP > FALL_END)
        return false;
    const float d = coll_floor_distance(nullptr, t, BOX_X, BOX_Y, BOX_W, FLOOR_H);
    if (d >= 0.0f) {
        anim_frame_timer(model(t), 1.0f);
        return true;
    }
    // A negative distance is how far the box has sunk into the floor: -0.5 raises the walker by
    // half a pixel.
    t->y += d;
    se_play(SOUND_LANDS, CREATURE_SOUND_PRIORITY);
    t->work[TOG_WORK_COUNTER] = 0;
    t->anim_seq = 0;
    t->state = TOG_LANDING;
    // The key decides the facing, so it is read before show() starts the landing sequence at key
    // 0. Key 12 lands facing right, key 3 facing left.
    const uint16_t k = key(t);
    t->work[TOG_WORK_FACING] = k >= FALL_KEY_RIGHT_FIRST && k <= FALL_KEY_RIGHT_LAST ? 1 : 0;
    show(t, uint16_t(TOG_SEQ_LAND + t->work[TOG_WORK_FACING]), 0);
    return true;
}

bool walking(Task* t)
{
    t->work[TOG_WORK_COUNTER]++;
    if (coll_move(t, uint8_t(right(t)), t->floats[TOG_FLOAT_SPEED], BOX_X, MOVE_Y, float(BOX_W), MOVE_H, 1, 0) ==
        0) {
        const float sx = creature_screen_x(t);
        if (sx < LEFT_END || sx > RIGHT_END)
            return false;
        anim_frame_timer(model(t), t->floats[TOG_FLOAT_ANIM_SPEED]);
        return true;
    }
    // A wall: onto the 10-pixel grid, a step back when the grid cell ahead is
    // terrain, and the turn.
    t->work[TOG_WORK_COUNTER] = 0;
    t->state = TOG_TURNING;
    // Screen x 237 becomes 230. Facing right, the probe column is 268 and terrain there moves the
    // walker back to 220; facing left, the column is 232 and terrain moves it to 240. Adding
    // draw_x turns screen x back into world x.
    const float sx = coll_floor10(creature_screen_x(t));
    const float sy = creature_screen_y(t);
    t->x = sx + t->draw_x;
    const float probe = right(t) ? sx + PROBE_RIGHT : sx + PROBE_LEFT;
    const bool blocked =
        creature_terrain(coll_cell_at(probe, sy + PROBE_TOP)) || creature_terrain(coll_cell_at(probe, sy + PROBE_BOTTOM));
    if (blocked)
        t->x += right(t) ? -GRID : GRID;
    // The step back and the turn sequence both need the old facing, so the flip comes last;
    // pausing() then walks the walker the new way.
    show(t, uint16_t(TOG_SEQ_TURN + (right(t) ? 1 : 0)), 0);
    t->work[TOG_WORK_FACING] ^= 1;
    return true;
}

}  // namespace

// ---- the spawner ----

void tog_create(Task* t)
{
    creature_spawner_init(t, tog_spawner_update);
    t->after_hit_fn = tog_spawner_hit;
    t->work[TOG_SPAWNER_WORK_TIMER] = 0;
    t->work[TOG_SPAWNER_WORK_ALIVE] = 0;
}

bool tog_spawner_update(Task* t)
{
    int32_t& timer = t->work[TOG_SPAWNER_WORK_TIMER];
    // At the limit the timer is held at 0, so a full wait of p0 + 1 updates follows a walker's
    // end. A limit of 0 makes no walkers.
    if (t->work[TOG_SPAWNER_WORK_ALIVE] >= t->ints[1]) {
        timer = 0;
        return true;
    }
    if (++timer <= t->ints[0])
        return true;
    timer = 0;
    // The pushes fill the walker's ints 0 to 5 in this order, so moving one changes what the
    // walker reads. As 13000 is even, the lowest bit gives both facings the same chance.
    task_push_int(rng_below(SPAWN_RNG) & 1);
    task_push_int(t->ints[3]);
    task_push_int(t->ints[2]);
    task_push_int(t->ints[4]);
    task_push_int(t->ints[5]);
    task_push_int(t->ints[6]);
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    Task* w = slot_spawn(16, tog_walker_create);
    creature_play(SOUND_EMERGE);
    // A full pool made none: it is not counted, so the limit stays whole.
    if (creature_made(w)) {
        w->view = t->view;
        t->work[TOG_SPAWNER_WORK_ALIVE]++;
    }
    return true;
}

bool tog_spawner_hit(Task* t)
{
    // A negative count would let more than p1 walkers live at once, so it is raised to 0.
    t->work[TOG_SPAWNER_WORK_ALIVE] = std::max(t->work[TOG_SPAWNER_WORK_ALIVE], 0);
    return true;
}

// ---- a walker ----

void tog_walker_create(Task* t)
{
    creature_init(t, walker_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[TOG_PTR_SPAWNER]), SPAWNER_LINK);
    AnimInstance* m = anim_create(TOG_SET);
    t->ptrs[TOG_PTR_MODEL] = m;
    show(t, TOG_SEQ_EMERGE, 0);
    t->work[TOG_WORK_COUNTER] = 0;
    // A level below 0 would divide by zero.
    const float steps = float(std::max(t->ints[1], 0) + 1);
    t->floats[TOG_FLOAT_SPEED] = steps * SPEED_STEP;
    t->floats[TOG_FLOAT_ANIM_SPEED] = ANIM_FRAMES / steps;
    t->work[TOG_WORK_PAUSE] = int32_t(PAUSE_FRAMES / steps);
    t->state = TOG_EMERGING;
}

bool tog_walker_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sy = creature_screen_y(t);
    if (sy < TOP_END)
        return false;
    if (t->state == TOG_FALLING || t->state == TOG_LANDING || t->state == TOG_WALKING || t->state == TOG_TURNING) {
        // Emerging is left out because the walker is then still in the ground. The ceiling is
        // settled before the floor, so in a tight gap the floor has the last word.
        const float up = coll_ceiling_distance(t, BOX_X, BOX_Y, BOX_W);
        if (up > 0.0f)
            t->y += up;
    }
    if (t->state == TOG_LANDING || t->state == TOG_WALKING || t->state == TOG_TURNING) {
        const float d = coll_floor_distance(nullptr, t, BOX_X, BOX_Y, BOX_W, FLOOR_H);
        // A gap of 4 pixels is closed at once, which keeps the walker on uneven ground. A gap of
        // 12 changes the state, and the switch below already runs the first falling step in this
        // same update.
        if (d > LOSES_FLOOR)
            start_falling(t);
        else if (d != 0.0f)
            t->y += d;
    }
    switch (t->state) {
    case TOG_EMERGING:
        emerging(t);
        return true;
    case TOG_FALLING:
        return falling(t, sy);
    case TOG_LANDING:
    case TOG_TURNING:
        pausing(t);
        return true;
    case TOG_WALKING:
        return walking(t);
    default: {
        // Read once, before creature_dying_step, so that both uses agree even if that call changes
        // the alpha.
        const bool first = creature_alpha(t) == 255;
        // The first: the flash of light and, while the spawner lives, its actions
        // (the link stays for the count in the destroy).
        if (first)
            fx_spawn_ray_flash(0, t->x + POINT, t->y + POINT, TOG_SET, TOG_FLASH_CELL, int16_t(t->orient));
        const bool on = creature_dying_step(t, first);
        if (first)
            creature_parent_actions(t, SPAWNER_LINK);
        return on;
    }
    }
}

bool tog_walker_hit(Task* t)
{
    const HitRule rule = {
        .spark = BODY,
        .dying_state = TOG_DYING,
        .defeat_kind = 1,
        .point_x = POINT,
        .point_y = POINT,
        .drop_kind = uint8_t(t->ints[2]),
        .drop_flag = t->ints[5],
    };
    creature_after_hit(t, rule);
    return true;
}

void tog_walker_post_update(Task* t)
{
    // With no boxes registered, a walker that is emerging or dying neither strikes nor can be
    // struck.
    if (t->life <= 0 || t->state == TOG_DYING || t->state == TOG_EMERGING)
        return;
    creature_register_pair(t, {.body = BODY,
                               .contact = BODY,
                               .contact_value = t->ints[4],
                               .contact_category = HITBOX_BLOCKABLE_SHOT});
}

void tog_walker_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_uv_shift_depth(t, model(t), 0.0f, 0.0f, t->floats[TOG_FLOAT_SHIFT], t->floats[TOG_FLOAT_SHIFT + 1],
                             int16_t(t->z));
}

void tog_walker_destroy(Task* t)
{
    creature_report_to_parent(t, SPAWNER_LINK, TOG_SPAWNER_WORK_ALIVE, false);
    // The pointer is cleared once the model is freed, so key() would give 0 rather than read freed
    // memory.
    anim_free(model(t));
    t->ptrs[TOG_PTR_MODEL] = nullptr;
    slot_release(t, t->life);
}
