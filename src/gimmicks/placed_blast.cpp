/*
 * Runs a blast that steps through its pictures at a set hold, registers its box while they show,
 * then runs its placement's actions and goes quiet. The task stays in place afterwards: it waits
 * for its conditions to turn false and then true, and the same run starts again. Showing and
 * hiding work through the three callbacks that blast_show sets and the end of the run clears, so a
 * spent blast neither draws nor registers a box.
 */
#include "gimmicks/placed_blast.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "effects/attached.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/player_record.h"

namespace {

enum : int {
    W_HOLD = FX_BLAST_WORK_HOLD,
    LAST_PICTURE = FX_BLAST_PICTURES - 1,
};

void blast_sound(const Task* t)
{
    if (t->ints[PLACED_BLAST_P_SOUND] >= 0)
        se_play(t->ints[PLACED_BLAST_P_SOUND], GIM_SE_PRIORITY);
}

void blast_show(Task* t)
{
    t->post_update_fn = fx_blast_register_box;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_blast_draw;
}

}  // namespace

int32_t gim_placed_depth(int32_t cls)
{
    // Classes 0 to 10 step the depth by 1, the others by 2, and the pieces join at 10: class 10
    // gives base + 10, class 11 base + 12, class -3 base - 6.
    if (cls < 0)
        return object_depth_base + 2 * cls;
    if (cls <= 10)
        return object_depth_base + cls;
    return object_depth_base + 2 * cls - 10;
}

void gim_blast_create(Task* t)
{
    const float s = float(t->ints[PLACED_BLAST_P_SCALE]) * 0.01f;
    const int32_t value = t->ints[PLACED_BLAST_P_DAMAGE];
    // The product is formed in 64 bits before the division, so it cannot wrap on the way: a value
    // of 50 with a maximum life of 10 gives 50 * 10 * 32 / 100 = 160.
    t->ints[FX_BLAST_INT_DAMAGE] =
        t->ints[PLACED_BLAST_P_PERCENT] != 0 ? int32_t(int64_t(value) * player_max_life * 32 / 100) : value;
    t->floats[FX_BLAST_FLOAT_SCALE] = s;
    t->floats[FX_BLAST_FLOAT_OFFSET] = -32.0f * s;
    t->floats[FX_BLAST_FLOAT_OFFSET + 1] = -50.0f * s;
    t->floats[FX_BLAST_FLOAT_OFFSET + 2] = -60.0f * s;
    // The placement names the largest box's top left; the blast keeps its centre.
    t->x += 60.0f * s;
    t->y += 60.0f * s;
    t->depth = gim_placed_depth(t->ints[PLACED_BLAST_P_HOLD]);
    t->z = float(int16_t(t->depth));
    t->layer = t->ints[PLACED_BLAST_P_LAYER];
    sprite_init_on_system_texture1(&t->sprite);
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->orient = 0;
    t->state = PLACED_BLAST_EXPLODING;
    t->anim_seq = 0;
    t->work[W_HOLD] = 0;
    t->update_fn = gim_blast_update;
    t->after_hit_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
    blast_show(t);
    blast_sound(t);
}

bool gim_blast_update(Task* t)
{
    switch (t->state) {
    case PLACED_BLAST_EXPLODING:
        // A hold of 2 keeps a picture for three updates, since the count must pass it.
        if (++t->work[W_HOLD] > t->ints[FX_BLAST_INT_HOLD]) {
            t->work[W_HOLD] = 0;
            if (++t->anim_seq > LAST_PICTURE) {
                t->state = PLACED_BLAST_SPENT;
                t->post_update_fn = nullptr;
                t->queue_draw_fn = nullptr;
                t->draw_fn = nullptr;
                flag_run_actions(flag_placement(t), 0);
            }
        }
        break;
    case PLACED_BLAST_SPENT:
        if (!flag_run_conditions(t))
            t->state = PLACED_BLAST_REARMED;
        break;
    case PLACED_BLAST_REARMED:
        if (flag_run_conditions(t)) {
            t->state = PLACED_BLAST_EXPLODING;
            blast_sound(t);
            t->work[W_HOLD] = 0;
            t->anim_seq = 0;
            blast_show(t);
        }
        break;
    default: break;
    }
    return true;
}
