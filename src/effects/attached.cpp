/*
 * Drives three kinds of effect task: one that lives until an end request arrives, a blast that
 * steps through four pictures, and a light that follows its parent and ramps its scale and alpha.
 * The creators turn the arguments already waiting in the task's ints, floats and ptrs into working
 * values and install the callbacks, so those arguments must be in place first. From then on the
 * callbacks share state only through the task itself. The blast's anim_seq selects picture, offset
 * and box alike, and the light's ramps keep their signed step and phase between frames.
 */
#include "effects/attached.h"

#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/sparks.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/overlay.h"
#include "world/world.h"

namespace {

constexpr float BLAST_SE_VOLUME = 1.0f;
constexpr float BLAST_SE_PITCH = 150.0f;
// Half the box's side of pictures 0, 1 and 2 at scale 1; picture 3 has no box.
constexpr float blast_half_sides[3] = {32.0f, 50.0f, 60.0f};
// Also the last picture with a stored offset, so picture 3 is drawn with the offset of picture 2.
constexpr int32_t BLAST_LAST_BOXED = 2;

// End-request values of attack_hit.
enum : int32_t {
    END_REQUEST_NONE = 0,
    END_REQUEST_WITH_SOUND = 1,
};

// The result is negative: it leads from the centre to the top left corner. At 150 percent picture
// 1 gives -50 * 1.5 = -75.
float blast_offset(const Task* t)
{
    const int32_t picture = t->anim_seq < BLAST_LAST_BOXED ? t->anim_seq : BLAST_LAST_BOXED;
    return t->floats[FX_BLAST_FLOAT_OFFSET + picture];
}

// The stored pointer alone cannot tell whether the parent still lives, so it is checked together
// with the serial saved at creation; callers must handle null.
Task* light_parent(const Task* t)
{
    return TaskRef(t->ptrs[LIGHT_PTR_PARENT], t->work[LIGHT_WORK_PARENT_SERIAL]).get();
}

// Reached (or passed) the target in the step's own direction.
bool ramp_reached(float value, float target, float step)
{
    return step > 0.0f ? value >= target : value <= target;
}

// One frame of a ramp between from and to. The step's sign says which way it
// runs; a step of 0 (equal ends, or no frames) is no ramp.
void ramp_step(float& value, float& step, float from, float to, int32_t mode, int32_t& phase)
{
    // Without this, a ramp from 0 to 1 over no frames would count as arrived at once and jump to 1
    // instead of staying at its start.
    if (step == 0.0f)
        return;
    switch (phase) {
    case FX_RAMP_TOWARD_END:
        value += step;
        if (ramp_reached(value, to, step)) {
            value = to;
            // The sign flips in every mode: the way back needs it, a restart flips it once more in
            // FX_RAMP_AGAIN, and a held ramp does not step again.
            step = -step;
            phase = mode == FX_RAMP_BACK_AND_FORTH ? FX_RAMP_TOWARD_START
                    : mode == FX_RAMP_RESTART      ? FX_RAMP_AGAIN
                                                   : FX_RAMP_DONE;
        }
        break;
    case FX_RAMP_TOWARD_START:
        value += step;
        if (ramp_reached(value, from, step)) {
            value = from;
            step = -step;
            phase = FX_RAMP_TOWARD_END;
        }
        break;
    // The jump back takes a frame of its own. From 0 to 1 in 4 frames the values run 0.25, 0.5,
    // 0.75, 1, 0, 0.25, a cycle of five frames, where back and forth takes eight.
    case FX_RAMP_AGAIN:
        value = from;
        step = -step;
        phase = FX_RAMP_TOWARD_END;
        break;
    default:
        break;
    }
}

// The change per frame of a ramp over `frames`; a ramp of no frames is none.
float ramp_step_of(float from, float to, int32_t frames)
{
    return frames == 0 ? 0.0f : (to - from) / float(frames);
}

// Works from the unscaled base size each time, so a running ramp does not compound. Call it after
// every change of the scale.
void light_size(Task* t)
{
    const float scale = t->floats[LIGHT_FLOAT_SCALE];
    t->sprite.width = t->floats[LIGHT_FLOAT_WIDTH] * scale;
    t->sprite.height = t->floats[LIGHT_FLOAT_HEIGHT] * scale;
}

}  // namespace

// ================================================================ end request

bool fx_update_until_end_request(Task* t)
{
    if (t->attack_hit == END_REQUEST_NONE)
        return true;
    // Other nonzero requests end the task silently.
    if (t->attack_hit == END_REQUEST_WITH_SOUND)
        fx_play(FX_SE_END_REQUEST);
    return false;
}

// ================================================================ blast

void fx_blast_create(Task* t)
{
    // Percent to factor: 150 gives 1.5, and the offsets below become -48, -75 and -90.
    const float s = float(t->ints[FX_BLAST_INT_SCALE]) * 0.01f;
    t->floats[FX_BLAST_FLOAT_SCALE] = s;
    for (int i = 0; i < 3; i++)
        t->floats[FX_BLAST_FLOAT_OFFSET + i] = -blast_half_sides[i] * s;
    t->anim_seq = 0;
    t->work[FX_BLAST_WORK_HOLD] = 0;
    t->depth = t->ints[FX_BLAST_INT_DEPTH];
    t->z = fx_depth_z(t->depth);
    sprite_init_on_system_texture1(&t->sprite);
    t->pause_mask = FX_PAUSE_HELD_OR_STOPPED;
    t->life = 1;
    t->state = 0;
    t->orient = 0;
    t->update_fn = fx_blast_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_blast_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = fx_blast_register_box;
    fx_play(FX_SE_BLAST, BLAST_SE_VOLUME, BLAST_SE_PITCH);
}

bool fx_blast_update(Task* t)
{
    // A hold of 2 keeps the picture for two updates and moves on at the third, so four pictures
    // last twelve updates and the twelfth returns false.
    if (++t->work[FX_BLAST_WORK_HOLD] <= t->ints[FX_BLAST_INT_HOLD])
        return true;
    t->work[FX_BLAST_WORK_HOLD] = 0;
    return ++t->anim_seq < FX_BLAST_PICTURES;
}

void fx_blast_register_box(Task* t)
{
    // The last picture is shown but does no damage; going on would register it with the box of
    // picture 2.
    if (t->anim_seq > BLAST_LAST_BOXED)
        return;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    const float o = blast_offset(t);
    // The box is centred on the blast in screen coordinates: an offset of -32 puts its corner 32
    // to the left and above, and -2 * -32 makes it 64 wide and high.
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[FX_BLAST_INT_DAMAGE], t->x - sx + o, t->y - sy + o, -2.0f * o,
                    -2.0f * o, t, 0, 0, 0);
}

void fx_blast_draw(Task* t)
{
    const float s = t->floats[FX_BLAST_FLOAT_SCALE], o = blast_offset(t);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    anim_draw_cell(FX_EFFECT_SET, uint16_t(FX_BLAST_FIRST_CELL + t->anim_seq), t, 0, s, s, 0.0f, 0.0f, o, o);
}

// ================================================================ child light

void fx_child_overlay_create(Task* t)
{
    const Task* parent = static_cast<const Task*>(t->ptrs[LIGHT_PTR_PARENT]);
    t->work[LIGHT_WORK_PARENT_SERIAL] = parent ? int32_t(parent->serial) : 0;
    t->work[LIGHT_WORK_VIEW] = parent ? parent->view : t->view;
    t->work[FX_LIGHT_WORK_FRAMES] = 0;
    t->work[FX_LIGHT_WORK_SCALE_PHASE] = FX_RAMP_TOWARD_END;
    t->work[FX_LIGHT_WORK_ALPHA_PHASE] = FX_RAMP_TOWARD_END;
    float* f = t->floats;
    // Both steps are fixed here, so changing the frame counts later has no effect, while the from
    // and to values are still read on every update.
    f[FX_LIGHT_FLOAT_SCALE_STEP] =
        ramp_step_of(f[FX_LIGHT_FLOAT_SCALE_FROM], f[FX_LIGHT_FLOAT_SCALE_TO], t->ints[FX_LIGHT_INT_SCALE_FRAMES]);
    f[FX_LIGHT_FLOAT_ALPHA_STEP] =
        ramp_step_of(f[FX_LIGHT_FLOAT_ALPHA_FROM], f[FX_LIGHT_FLOAT_ALPHA_TO], t->ints[FX_LIGHT_INT_ALPHA_FRAMES]);
    f[LIGHT_FLOAT_SCALE] = f[FX_LIGHT_FLOAT_SCALE_FROM];
    f[LIGHT_FLOAT_ALPHA] = f[FX_LIGHT_FLOAT_ALPHA_FROM];
    world_init_fog_sprite(&t->sprite, 0);
    if (t->ints[FX_LIGHT_INT_PICTURE] == 0) {
        f[LIGHT_FLOAT_WIDTH] = f[LIGHT_FLOAT_HEIGHT] = float(FX_LIGHT_SPOT_SIZE);
        sprite_set_uv_keep_size(&t->sprite, 0.0f, 0.0f, float(FX_LIGHT_SPOT_SIZE), float(FX_LIGHT_SPOT_SIZE));
    }
    // Sizes the sprite from the starting scale, so it is right before the first update runs.
    light_size(t);
    t->update_fn = fx_child_overlay_update;
    t->queue_draw_fn = room_overlay_queue_light;
}

bool fx_child_overlay_update(Task* t)
{
    const Task* parent = light_parent(t);
    if (!parent)
        return false;
    // The parent's view as it is now: the player makes its light before it sets
    // its own view (2, fixed to the screen), so the view seen at creation can be
    // a stale one that would put the light where the player is not.
    t->work[LIGHT_WORK_VIEW] = parent->view;
    const int32_t lifetime = t->ints[FX_LIGHT_INT_LIFETIME];
    // Counted before the menu check below, so an open menu freezes the ramps but not the lifetime.
    // A lifetime of 10 ends the light at its tenth update.
    if (lifetime != 0 && ++t->work[FX_LIGHT_WORK_FRAMES] >= lifetime)
        return false;
    if (flag_words[0] & FX_FW0_MENU_OPEN)
        return true;
    float* f = t->floats;
    ramp_step(f[LIGHT_FLOAT_SCALE], f[FX_LIGHT_FLOAT_SCALE_STEP], f[FX_LIGHT_FLOAT_SCALE_FROM],
              f[FX_LIGHT_FLOAT_SCALE_TO], t->ints[FX_LIGHT_INT_SCALE_MODE], t->work[FX_LIGHT_WORK_SCALE_PHASE]);
    light_size(t);
    ramp_step(f[LIGHT_FLOAT_ALPHA], f[FX_LIGHT_FLOAT_ALPHA_STEP], f[FX_LIGHT_FLOAT_ALPHA_FROM],
              f[FX_LIGHT_FLOAT_ALPHA_TO], t->ints[FX_LIGHT_INT_ALPHA_MODE], t->work[FX_LIGHT_WORK_ALPHA_PHASE]);
    return true;
}
