/*
 * Runs the jet as a timed cycle: idle, smouldering, blazing and idle again. Creation copies the
 * drawing values from a table indexed by direction, and the hit box is taken from the same table
 * when it is registered. The picture number links the rest: the update advances it, and both the
 * drawing and the choice of box follow it.
 */
#include "creatures/fire_jet.h"

#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

constexpr float SOUND_BLAZE_PITCH = 30.0f;
constexpr uint16_t FIRST_FULL_CELL = 2, LAST_FULL_CELL = 5;

// By direction (up, right, down, left): mirrored, draw offset, flame size,
// rotation, then the nozzle box and the full flame box from the screen position.
struct JetGeometry {
    bool mirrored;
    float draw_x, draw_y, size_w, size_h;
    int32_t rotation;
    CreatureRect nozzle, flame;
};
constexpr JetGeometry GEOMETRY[4] = {
    {true, -20, -40, 40, 80, 90, {0, -20, 40, 40}, {0, -60, 40, 80}},
    {false, 0, 0, 80, 40, 0, {0, 0, 40, 40}, {0, 0, 80, 40}},
    {false, -20, 20, 40, 80, 90, {0, 0, 40, 40}, {0, 0, 40, 80}},
    {true, -60, 0, 80, 40, 0, {-20, 0, 40, 40}, {-60, 0, 80, 40}},
};

const CreatureLook fire_look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .float_slots = 4,
    .update = fire_update,
    .draw = fire_draw,
    .post_update = fire_post_update,
};

const JetGeometry& geometry(const Task* t)
{
    // Any value outside 0..2, negative ones included, takes the last row, so the index stays
    // inside the table.
    const int32_t d = t->ints[0];
    return GEOMETRY[d >= 0 && d <= 2 ? d : 3];
}

}  // namespace

void fire_create(Task* t)
{
    creature_init(t, fire_look);
    const JetGeometry& g = geometry(t);
    t->orient = g.mirrored ? CREATURE_MIRROR : 0;
    t->floats[FIRE_JET_FLOAT_DRAW] = g.draw_x;
    t->floats[FIRE_JET_FLOAT_DRAW + 1] = g.draw_y;
    t->floats[FIRE_JET_FLOAT_SIZE] = g.size_w;
    t->floats[FIRE_JET_FLOAT_SIZE + 1] = g.size_h;
    t->work[FIRE_JET_WORK_ROTATION] = g.rotation;
}

bool fire_update(Task* t)
{
    // One timer serves all three states, so each change of state or picture sets it back to 0; a
    // leftover count would cut the next wait short.
    int32_t& timer = t->work[CREATURE_WORK_TIMER];
    timer++;
    switch (t->state) {
    case FIRE_JET_IDLE:
        if (timer > t->ints[4]) {
            timer = 0;
            t->work[FIRE_JET_WORK_SMOULDER] = 0;
            t->state = FIRE_JET_SMOULDERING;
            t->anim_seq = 0;
        }
        break;
    case FIRE_JET_SMOULDERING:
        // The smoulder needs its own counter because the timer restarts at each flip between
        // pictures 0 and 1.
        if (++t->work[FIRE_JET_WORK_SMOULDER] > t->ints[2]) {
            t->state = FIRE_JET_BLAZING;
            creature_play_pitched(FIRE_JET_SOUND_BLAZE, SOUND_BLAZE_PITCH);
            t->anim_seq = 0;
            timer = 0;
        } else if (timer > t->ints[3]) {
            t->anim_seq ^= 1;
            timer = 0;
        }
        break;
    default:
        // With p3 = 4 a picture lasts 5 updates and the blaze 40. The last step leaves 8 in
        // anim_seq, which is not drawn while idle and returns to 0 when the next smoulder starts.
        if (timer > t->ints[3]) {
            timer = 0;
            if (++t->anim_seq > FIRE_JET_LAST_CELL)
                t->state = FIRE_JET_IDLE;
        }
        break;
    }
    return true;
}

void fire_post_update(Task* t)
{
    if (t->state != FIRE_JET_SMOULDERING && t->state != FIRE_JET_BLAZING)
        return;
    const JetGeometry& g = geometry(t);
    // Pictures 0 and 1 hurt at the nozzle, 2..5 over the full flame; 6 and 7 register no box.
    const CreatureRect* r = t->anim_seq < FIRST_FULL_CELL    ? &g.nozzle
                            : t->anim_seq <= LAST_FULL_CELL ? &g.flame
                                                            : nullptr;
    obj_refresh_scroll(t);
    if (!r)
        return;
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[1], t->x - t->draw_x + r->x, t->y - t->draw_y + r->y, r->width,
                    r->height, t, 0, FIRE_JET_BOX_ATTRIBUTE, 0);
}

void fire_draw(Task* t)
{
    if (t->state != FIRE_JET_SMOULDERING && t->state != FIRE_JET_BLAZING)
        return;
    gx_set_blend_preset(2);
    anim_draw_cell(FIRE_JET_SET, t->anim_seq, t, uint16_t(t->work[FIRE_JET_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[FIRE_JET_FLOAT_DRAW], t->floats[FIRE_JET_FLOAT_DRAW + 1]);
}
