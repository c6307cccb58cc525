// The mortar shot: a small shell lobbed up and to the side that falls back. The
// final guardian and the placed emitter fire it; it shares the bombs' after-hit.
#include "guardians/guardian5/guardian5.h"

#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/shots.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

enum : int32_t {
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    INT_LOOK = 0,
    INT_GRAVITY = 1,
    INT_DAMAGE = 2,
    INT_BURST_DAMAGE = 3,
    FLOAT_ROTATION = 0,
    FLOAT_SPEED = 1,
    FLOAT_VX = 2,
    FLOAT_VY = 3,
    FLOAT_SCALE = 4,
    FLOAT_GRAVITY = 5,
    WORK_SET = 1,
    WORK_CELL = 2,
    WORK_HEADING = 3,
    FIELD_CELL = 19,
    AREA_CELL = 18,
    BURST = 2,  // states 0 and 1 fly, each with its look
    ALPHA_STEP = 51,
};

constexpr float LAUNCH_SPEED = 4.75f, FALL_TOP = 8.0f;

}  // namespace

// The look chosen by int 0 settles the picture, cell, depth and starting state together; the
// flight itself is the same for both.
void guardian5_shot_create(Task* t)
{
    const bool field_look = t->ints[INT_LOOK] == 0;
    t->work[WORK_SET] = shot_orb_picture(t, field_look ? 0 : 1);
    t->work[WORK_CELL] = field_look ? FIELD_CELL : AREA_CELL;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->depth = field_look ? object_depth_base + 7 : foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->state = field_look ? 0 : 1;
    t->life = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    const int32_t r = rng_below(33);
    // Rolls of 0 to 32 spread the launch from 210 to 360 degrees. With y downward, 210 is up and
    // to the left, 360 is level to the right, and a roll of 16 gives 285, steeply up and slightly
    // right.
    const float a = (210.0f + float(r) * 150.0f / 32.0f) * DEG;
    t->floats[FLOAT_SPEED] = LAUNCH_SPEED;
    t->floats[FLOAT_VX] = std::cos(a) * LAUNCH_SPEED;
    t->floats[FLOAT_VY] = std::sin(a) * LAUNCH_SPEED;
    t->work[WORK_HEADING] = guardian5_heading(t->floats[FLOAT_VX], t->floats[FLOAT_VY]);
    // Not used in flight; it is the size at which the burst begins.
    t->floats[FLOAT_SCALE] = 0.5f;
    // A gravity level below 0 would lift the shell for ever.
    const int32_t level = t->ints[INT_GRAVITY] > 0 ? t->ints[INT_GRAVITY] : 0;
    // Level 0 adds 0.076 to the fall speed each frame, level 4 adds 0.38.
    t->floats[FLOAT_GRAVITY] = float(level + 1) * 0.076f;
    t->update_fn = guardian5_shot_update;
    t->after_hit_fn = guardian5_bomb_hit;
    t->post_update_fn = guardian5_shot_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian5_shot_draw;
    t->destroy_fn = obj_destroy_release_slot;
    guardian5_play(52, 87.0f / 127.0f, 75.0f);
}

bool guardian5_shot_update(Task* t)
{
    // A burst stays where it is. From scale 0.5 it grows by 0.1 a frame to about full size, then
    // swells slowly while losing 51 alpha a frame, which takes 255 to 0 in five frames and ends
    // the task.
    if (t->state >= BURST) {
        float& scale = t->floats[FLOAT_SCALE];
        if (scale < 1.0f) {
            scale += 0.1f;
            return true;
        }
        scale += 0.025f;
        const int32_t a = t->sprite.corner_colours[0][3] - ALPHA_STEP;
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(a < 0 ? 0 : a);
        return a > 0;
    }
    t->x += t->floats[FLOAT_VX];
    t->y += t->floats[FLOAT_VY];
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    const float dx = t->x - vx, dy = t->y - vy;
    // There is no upper limit, since a shell that climbs out of view falls back in.
    if (dy > 500.0f || dx < 0.0f || dx > 640.0f)
        return false;
    // Tested before adding, so the final fall speed can pass 8 by less than one gravity step.
    if (t->floats[FLOAT_VY] < FALL_TOP)
        t->floats[FLOAT_VY] += t->floats[FLOAT_GRAVITY];
    // Worked out after gravity, so the drawn shell tips over along its arc.
    t->work[WORK_HEADING] = guardian5_heading(t->floats[FLOAT_VX], t->floats[FLOAT_VY]);
    return true;
}

void guardian5_shot_post_update(Task* t)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    const float x = t->x - vx, y = t->y - vy;
    // In flight a small box is on both the blockable-shot and weapon-target lists. The burst swaps
    // them for one 59 by 59 attack box with its own damage, so it is on neither list any more.
    if (t->state < BURST) {
        hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[INT_DAMAGE], x - 2.0f, y - 5.0f, 3.0f, 9.0f, t, 0, 0, 0);
        hitbox_register(HITBOX_WEAPON_TARGET, 1, x - 2.0f, y - 5.0f, 3.0f, 9.0f, t, 0, 0, 0);
    } else {
        hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[INT_BURST_DAMAGE], x - 30.0f, y - 30.0f, 59.0f, 59.0f, t, 0,
                        0, 0);
    }
}

void guardian5_shot_draw(Task* t)
{
    const uint16_t set = uint16_t(t->work[WORK_SET]);
    const uint16_t cell = uint16_t(t->work[WORK_CELL] + t->anim_seq);
    if (t->state < BURST) {
        gx_set_blend_preset(BLEND_ALPHA);
        anim_draw_cell(set, cell, t, uint16_t(t->work[WORK_HEADING]), 1.0f, 1.0f, 0.0f, 0.0f, -4.0f, -9.0f);
        return;
    }
    const float scale = t->floats[FLOAT_SCALE];
    gx_set_blend_preset(BLEND_ADD);
    // The offset is scaled with the cell to hold the same point of the picture on the burst's
    // position: -40 and -44 at full size, -20 and -22 at half.
    anim_draw_cell(set, cell, t, uint16_t(t->floats[FLOAT_ROTATION]), scale, scale, 0.0f, 0.0f, -40.0f * scale,
                   -44.0f * scale);
}
