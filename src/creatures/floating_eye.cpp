/*
 * Makes a short-lived puff of smoke: creation draws its look and motion at random, and the update
 * applies those fixed steps until the fade ends it. Movement comes before the age check, so the
 * puff goes on growing, turning and rising while it fades.
 */
#include "creatures/floating_eye.h"

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"

namespace {

constexpr int PUFF_CELL_HALF = 40;  // of the 80-pixel cell

const CreatureLook puff_look = {
    .front = true,
    .layer = CREATURE77_PUFF_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .update = creature77_puff_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = creature77_puff_draw,
};

// Blend by the first draw (0..9): 9 on 1, 3 or 8; additive on 2, 5 or 7.
int32_t puff_blend(int draw)
{
    switch (draw) {
    case 1: case 3: case 8:
        return 9;
    case 2: case 5: case 7:
        return 4;
    default:
        return 2;
    }
}

}  // namespace

void creature77_puff_create(Task* t)
{
    creature_init(t, puff_look);
    t->anim_seq = CREATURE77_PUFF_CELL;
    t->orient = 0;
    t->work[CREATURE77_PUFF_WORK_BLEND] = puff_blend(rng_below(10));
    t->work[CREATURE77_PUFF_WORK_ROTATION] = rng_below(361);
    t->work[CREATURE77_PUFF_WORK_SPIN] = 3 - rng_below(7);
    t->floats[CREATURE77_PUFF_FLOAT_SCALE] = 0.3f + 0.15f * float(rng_below(5));
    t->floats[CREATURE77_PUFF_FLOAT_GROWTH] = 0.00067f * float(rng_below(5) + 1);
    t->floats[CREATURE77_PUFF_FLOAT_RISE] = 0.345f * float(rng_below(5) + 1);
}

bool creature77_puff_update(Task* t)
{
    float& scale = t->floats[CREATURE77_PUFF_FLOAT_SCALE];
    scale += t->floats[CREATURE77_PUFF_FLOAT_GROWTH];
    // The largest start, 0.9, with the fastest growth, 0.00335, gets here on the 30th update.
    if (scale > 1.0f)
        scale = 1.0f;
    int32_t& rotation = t->work[CREATURE77_PUFF_WORK_ROTATION];
    rotation += t->work[CREATURE77_PUFF_WORK_SPIN];
    // One correction is enough for steps of at most 3 degrees. A negative angle would become a
    // large number in the drawing's cast to uint16_t.
    if (rotation < 0)
        rotation += 360;
    else if (rotation > 360)
        rotation -= 360;
    t->y -= t->floats[CREATURE77_PUFF_FLOAT_RISE];
    if (t->work[CREATURE77_PUFF_WORK_AGE] < CREATURE77_PUFF_SHOWN) {
        t->work[CREATURE77_PUFF_WORK_AGE]++;
        return true;
    }
    return creature_dying_step(t, false);
}

void creature77_puff_draw(Task* t)
{
    const float scale = t->floats[CREATURE77_PUFF_FLOAT_SCALE];
    gx_set_blend_preset(t->work[CREATURE77_PUFF_WORK_BLEND]);
    // The offset shrinks with the cell: at scale 0.5 it is -20 for a picture 40 pixels wide.
    anim_draw_cell(CREATURE77_SET, t->anim_seq, t, uint16_t(t->work[CREATURE77_PUFF_WORK_ROTATION]), scale, scale,
                   0.0f, 0.0f, float(-PUFF_CELL_HALF) * scale, float(-PUFF_CELL_HALF) * scale);
}
