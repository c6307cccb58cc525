/*
 * Flies an orb in a straight line while it grows, with one power value setting both its speed and
 * its growth. The create callback chooses the picture, launch jitters the heading, and set-off
 * turns heading and power into velocity and growth. The update then moves and scales the orb, and
 * both the hit box and the drawing take their size from that one scale, so they grow together. The
 * orb ends in the update soon after reaching full size, or in the after-hit callback when it is
 * blocked.
 */
#include "effects/shots.h"

#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/room.h"
#include "render/view.h"

namespace {

constexpr float SHOT_PI = 3.14159265358979f;

constexpr int SHOT_SE_PRIORITY = 15;

enum : int {
    ORB_INT_FACING = 0,
    ORB_INT_POWER = 1,
    ORB_INT_DAMAGE = 2,
    ORB_INT_PICTURE = 3,
    ORB_FLOAT_HEADING = 0,
    ORB_FLOAT_VX = 1,
    ORB_FLOAT_VY = 2,
    ORB_FLOAT_SCALE = 3,
    ORB_FLOAT_GROWTH = 4,
    ORB_WORK_TIMER = 0,
    ORB_WORK_FULL = 1,
    ORB_WORK_SET = 2,
    ORB_WORK_FIRST_CELL = 3,
};

enum : int {
    ORB_SE_START = 9,
    ORB_SE_BLOCKED = 6,
    ORB_BLEND_ADDITIVE = 4,
    ORB_PICTURE_FRAMES = 3,   // each picture shows this many updates
    ORB_PICTURES = 3,
    ORB_FULL_SIZE_FRAMES = 2, // full-size updates it lives on after the first
    ORB_BOX_ATTRIBUTE = 2,
};

constexpr float ORB_START_SCALE = 0.25f;
constexpr float ORB_GROWTH = 0.0066f;
// At full size the box is 40 across and the picture 60, twice the half below, so the outer 10
// pixels on each side do not hit.
constexpr float ORB_BOX = 40.0f;
constexpr float ORB_CELL_HALF = 30.0f;

// A heading of -2 to +1.75 degrees off the given one, in quarter degrees.
float orb_jitter(float heading)
{
    // The draw is 0 to 15: 0 gives -2 degrees, 12 gives +1. The sum is made in degrees and turned
    // back into radians for the caller.
    const int32_t k = shot_masked_draw(15);
    float h = heading * 180.0f / SHOT_PI - 2.0f + 4.0f * float(k) / 16.0f;
    if (h < 0.0f)
        h += 360.0f;
    else if (h > 360.0f)
        h -= 360.0f;
    return h * SHOT_PI / 180.0f;
}

}  // namespace

int32_t shot_masked_draw(int32_t mask)
{
    const int32_t x = rng_next();
    // Masking gives the full range 0 to mask only when the mask is one less than a power of two,
    // such as 15.
    return ((x * 109 + 1021) % 32767) & mask;
}

uint16_t shot_orb_picture(Task* t, int32_t picture)
{
    // Without a guardian picture loaded the record is left alone: a reused one
    // must not draw its last owner's picture.
    t->sprite.valid = 0;
    if (picture == 0) {
        sprite_init_on_field_texture(&t->sprite);
        return SHOT_GUARDIAN_ATTACK_SET;
    }
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    return SHOT_AREA_ATTACK_SET;
}

void shot_growing_orb_create(Task* t)
{
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->update_fn = shot_growing_orb_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->after_hit_fn = shot_growing_orb_hit;
    t->draw_fn = shot_growing_orb_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = shot_growing_orb_register_box;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->state = 0;
    t->orient = t->ints[ORB_INT_FACING] == 0 ? SPRITE_MIRROR : 0;

    t->work[ORB_WORK_SET] = shot_orb_picture(t, t->ints[ORB_INT_PICTURE]);
    // The three pictures are cells 1 to 3 in the guardian set and 0 to 2 in the other.
    t->work[ORB_WORK_FIRST_CELL] = t->work[ORB_WORK_SET] == SHOT_GUARDIAN_ATTACK_SET ? 1 : 0;
    shot_growing_orb_launch(t);
    se_play(ORB_SE_START, SHOT_SE_PRIORITY);
}

void shot_growing_orb_launch(Task* t)
{
    t->floats[ORB_FLOAT_HEADING] = orb_jitter(t->floats[ORB_FLOAT_HEADING]);
    shot_growing_orb_set_off(t);
}

void shot_growing_orb_set_off(Task* t)
{
    t->anim_seq = 0;
    t->work[ORB_WORK_TIMER] = 0;
    t->work[ORB_WORK_FULL] = 0;

    const float heading = t->floats[ORB_FLOAT_HEADING];
    // A power below 0 would never grow, and the orb would fly on for ever.
    const int32_t power = t->ints[ORB_INT_POWER] < 0 ? 0 : t->ints[ORB_INT_POWER];
    // Speed and growth share the factor power + 1, so the distance flown does not depend on power.
    // Power 0 passes full size after 114 updates of 2 pixels, power 1 after 57 of 4: 228 pixels
    // both times.
    const float speed = 2.0f * float(power + 1);
    t->floats[ORB_FLOAT_VX] = speed * std::cos(heading);
    t->floats[ORB_FLOAT_VY] = speed * std::sin(heading);
    t->floats[ORB_FLOAT_SCALE] = ORB_START_SCALE;
    t->floats[ORB_FLOAT_GROWTH] = ORB_GROWTH * float(power + 1);
}

bool shot_growing_orb_update(Task* t)
{
    if (++t->work[ORB_WORK_TIMER] >= ORB_PICTURE_FRAMES) {
        t->work[ORB_WORK_TIMER] = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % ORB_PICTURES);
    }
    t->x += t->floats[ORB_FLOAT_VX];
    t->y += t->floats[ORB_FLOAT_VY];
    float& scale = t->floats[ORB_FLOAT_SCALE];
    scale += t->floats[ORB_FLOAT_GROWTH];
    // The scale is set back to 1 and the growth pushes it over again in the next update, so this
    // branch runs each time from then on. Two passes are counted and the third ends the orb.
    if (scale > 1.0f) {
        scale = 1.0f;
        if (t->work[ORB_WORK_FULL] < ORB_FULL_SIZE_FRAMES) {
            t->work[ORB_WORK_FULL]++;
            return true;
        }
        // Dropped before ending, so the finished orb has no callback left to register a box or
        // take a hit.
        t->post_update_fn = nullptr;
        t->after_hit_fn = nullptr;
        return false;
    }
    return true;
}

bool shot_growing_orb_hit(Task* t)
{
    if (t->attack_hit == 1) {
        se_play(ORB_SE_BLOCKED, SHOT_SE_PRIORITY);
        return false;
    }
    return true;
}

void shot_growing_orb_register_box(Task* t)
{
    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    // Room pixels less the scroll give screen pixels, and half the side centres the box: it is 10
    // across at the starting scale of 0.25.
    const float d = ORB_BOX * t->floats[ORB_FLOAT_SCALE];
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[ORB_INT_DAMAGE], t->x - scroll_x - d / 2.0f,
                    t->y - scroll_y - d / 2.0f, d, d, t, 0, ORB_BOX_ATTRIBUTE, 0);
}

void shot_growing_orb_draw(Task* t)
{
    const float scale = t->floats[ORB_FLOAT_SCALE];
    gx_set_blend_preset(ORB_BLEND_ADDITIVE);
    anim_draw_cell(uint16_t(t->work[ORB_WORK_SET]), uint16_t(t->work[ORB_WORK_FIRST_CELL] + t->anim_seq), t, 0,
                   scale, scale, 0.0f, 0.0f, -ORB_CELL_HALF * scale, -ORB_CELL_HALF * scale);
}
