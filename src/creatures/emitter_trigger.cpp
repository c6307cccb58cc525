/*
 * Watches its placement's conditions and spawns one emitter after enough presence or enough
 * strikes. Creation picks the mover: the area one counts in its update, the strike one in its hit
 * handler. Both only set the firing state; common() spawns on the next update, then watches the
 * conditions, recalls the emitter when they fail, and arms again when they return.
 */
#include "creatures/emitter_trigger.h"

#include "core/task.h"
#include "creatures/evegxx.h"
#include "creatures/pattern.h"
#include "gimmicks/gimmick.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float RECT_GAP = 20.0f, STRIKE_WIDTH = 20.0f;
constexpr float STRIP_X = -1.0f, STRIP_WIDTH = 22.0f;
constexpr float REFERENCE_X = 20.0f, REFERENCE_Y = 24.0f;
constexpr CreatureParentLink EMITTER = {TRIGGER_PTR_EMITTER, TRIGGER_WORK_SERIAL};
constexpr CreatureSound SOUND_CLINK = {CREATURE_SOUND_GUARD, 100.0f / 127.0f, 0.0f};

bool presence_mover(const Task* t)
{
    return t->ints[1] == 0;
}

// The arguments are taken by position: p0, then p5..p12 as the emitter's p1..p8. All must be
// pushed before slot_spawn. The conditions are not tested again here; if they have failed
// meanwhile, the next update recalls the emitter.
void fire(Task* t)
{
    task_push_int(t->ints[0]);
    for (int slot = 5; slot <= 12; slot++)
        task_push_int(t->ints[slot]);
    creature_spawn_at(t->x, t->y + (presence_mover(t) ? t->floats[TRIGGER_FLOAT_OFFSET] : 0.0f));
    Task* emitter = slot_spawn(t->list, evegxx_create);
    creature_hold_child(t, emitter, EMITTER);
    t->state = TRIGGER_WATCHING;
    if (t->slot)
        flag_run_actions(t->slot->placement, 0);
}

// The states every mover shares: firing, watching, disarmed. False for the armed state.
void common(Task* t)
{
    switch (t->state) {
    case TRIGGER_FIRING:
        fire(t);
        break;
    case TRIGGER_WATCHING:
        if (flag_run_conditions(t))
            break;
        // The emitter may have ended by itself, so the link is checked before the pointer is used.
        if (!creature_child_done(t, EMITTER))
            static_cast<Task*>(t->ptrs[TRIGGER_PTR_EMITTER])->state = EVEGXX_RECALLED;
        t->ptrs[TRIGGER_PTR_EMITTER] = nullptr;
        t->state = TRIGGER_DISARMED;
        break;
    case TRIGGER_DISARMED:
        if (flag_run_conditions(t)) {
            // Both counts restart, so strikes or presence from before the conditions failed do not
            // carry over.
            t->state = TRIGGER_ARMED;
            t->work[TRIGGER_WORK_PRESENCE] = 0;
            t->work[TRIGGER_WORK_STRIKES] = 0;
        }
        break;
    default:
        break;
    }
}

const CreatureLook trigger_look = {
    .colour = {0, 0, 0, 0},
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .float_slots = 5,
    .queue_draw = nullptr,
    .post_update = creature162_post_update,
};

}  // namespace

void creature162_create(Task* t)
{
    creature_init(t, trigger_look);
    t->ptrs[TRIGGER_PTR_EMITTER] = nullptr;
    const bool presence = presence_mover(t);
    // Set after creature_init because the look names no update or hit handler; the choice depends
    // on p1.
    t->update_fn = presence ? creature162_update_area : creature162_update_strikes;
    t->after_hit_fn = presence ? gim_hit_clink : creature162_hit;
    const float width = presence ? float(int16_t(t->ints[3])) : STRIKE_WIDTH;
    // With x = 300 and width 100 the rectangle spans 320 to 420 for a non-zero p0 and 200 to 300
    // for 0. The strike mover does not read it.
    t->floats[TRIGGER_FLOAT_LEFT] = !presence ? t->x : t->ints[0] != 0 ? t->x + RECT_GAP : t->x - width;
    t->floats[TRIGGER_FLOAT_TOP] = t->y;
    t->floats[TRIGGER_FLOAT_WIDTH] = width;
    t->floats[TRIGGER_FLOAT_HEIGHT] = float(int16_t(t->ints[4]));
    t->floats[TRIGGER_FLOAT_OFFSET] = float(t->ints[13]);
}

bool creature162_update_area(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state != TRIGGER_ARMED) {
        common(t);
        return true;
    }
    int32_t& counter = t->work[TRIGGER_WORK_PRESENCE];
    if (!flag_run_conditions(t)) {
        t->state = TRIGGER_DISARMED;
        counter = 0;
        return true;
    }
    if (!player_ref_valid || !player_ref)
        return true;
    const float px = player_ref->base_x + REFERENCE_X, py = player_ref->base_y + REFERENCE_Y;
    const float left = t->floats[TRIGGER_FLOAT_LEFT], top = t->floats[TRIGGER_FLOAT_TOP];
    if (left < px && px < left + t->floats[TRIGGER_FLOAT_WIDTH] && top < py &&
        py < top + t->floats[TRIGGER_FLOAT_HEIGHT]) {
        // The presence must be unbroken: p2 = 60 fires on the 61st update inside, and one update
        // outside starts again from 0.
        if (++counter > t->ints[2]) {
            t->state = TRIGGER_FIRING;
            counter = 0;
        }
    } else {
        counter = 0;
    }
    return true;
}

bool creature162_update_strikes(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state != TRIGGER_ARMED) {
        common(t);
    } else if (!flag_run_conditions(t)) {
        t->state = TRIGGER_DISARMED;
        t->work[TRIGGER_WORK_STRIKES] = 0;
    }
    return true;
}

bool creature162_hit(Task* t)
{
    if (t->attack_hit != 1)
        return true;
    creature_play(SOUND_CLINK);
    // The clink sounds in any state, but strikes count only while armed; p2 = 2 fires on the
    // third.
    if (t->state == TRIGGER_ARMED && ++t->work[TRIGGER_WORK_STRIKES] > t->ints[2]) {
        t->state = TRIGGER_FIRING;
        t->work[TRIGGER_WORK_STRIKES] = 0;
    }
    return true;
}

void creature162_post_update(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x + STRIP_X, t->y - t->draw_y, STRIP_WIDTH, float(t->ints[4]), 1,
               HITBOX_WEAPON_TARGET);
}
