/*
 * Runs two projectiles, a spark that flies straight and an orb that fades in, gathers speed and
 * steers toward the player. Each create function calls shot_init for the common setup, then
 * installs its own update, after-hit, post-update and draw callbacks. Speed, damage and heading
 * arrive in the task's ints and must be set before creation, which turns them into velocities or
 * limits. Update moves the shot and returns false once it has left its bounds, and post-update
 * registers hitboxes in view coordinates at the new position.
 */
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "effects/fx.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"

using namespace guardian6;

namespace {

enum : int {
    INT_SPEED = 0,
    INT_DAMAGE = 1,
    INT_HEADING = 2,
    SPARK_FLOAT_VX = 0,
    SPARK_FLOAT_VY = 1,
    ORB_WORK_STEER = 0,
    ORB_FLOAT_COS = 4,
    ORB_FLOAT_SIN = 5,
    SE_SHOT_DOWN = 8,
    ORB_FADE = 15,
    ORB_TURN = 6,
    ORB_STEER_EVERY = 4,
    ORB_BOX_ALPHA = 100,
};

constexpr float SPARK_SPEED = 2.65f, SPARK_MARGIN = 60.0f;
constexpr float ORB_TOP = 2.87f, ORB_ACCEL = 0.018f;

// Negative speeds count as zero and one is added, so the factor is at least 1: -3 and 0 both give
// 1, while 2 gives 3.
float speed_factor(const Task* t)
{
    return float((t->ints[INT_SPEED] < 0 ? 0 : t->ints[INT_SPEED]) + 1);
}

// Runs first in both create functions; the orb then overrides the alpha, and its update depends on
// state starting at 0 here.
void shot_init(Task* t, int32_t layer)
{
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = layer;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->state = 0;
    t->anim_seq = 0;
}

// Caches the heading's cosine and sine for the movement step. Call it after each change to the
// heading, or the orb keeps flying along the old line.
void orb_direction(Task* t)
{
    const float h = t->floats[GUARDIAN6_ORB_FLOAT_HEADING] * DEG;
    t->floats[ORB_FLOAT_COS] = std::cos(h);
    t->floats[ORB_FLOAT_SIN] = std::sin(h);
}

// The cell centred on the shot's view position.
void draw_centred(Task* t, uint16_t cell)
{
    float w, h;
    cell_size(cell, w, h);
    gx_set_blend_preset(BLEND_ADD);
    // Offsetting by minus half the cell's size centres it: a 20 by 30 cell starts at -10, -15.
    anim_draw_cell(GUARDIAN6_SET_FIRST, cell, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -w / 2.0f, -h / 2.0f);
}

}  // namespace

// ---------------------------------------------------------------- spark

void guardian6_spark_create(Task* t)
{
    shot_init(t, 1);
    t->update_fn = guardian6_spark_update;
    t->after_hit_fn = guardian6_spark_hit;
    t->post_update_fn = guardian6_spark_post_update;
    t->draw_fn = guardian6_spark_draw;
    // The velocity is fixed here for the whole flight. A speed of 0 and a heading of 90 degrees
    // give about 0 across and 2.65 down per update.
    const float h = float(t->ints[INT_HEADING]) * DEG;
    const float v = speed_factor(t) * SPARK_SPEED;
    t->floats[SPARK_FLOAT_VX] = std::cos(h) * v;
    t->floats[SPARK_FLOAT_VY] = std::sin(h) * v;
}

bool guardian6_spark_update(Task* t)
{
    const Base b = screen_base(t);
    t->x += t->floats[SPARK_FLOAT_VX];
    t->y += t->floats[SPARK_FLOAT_VY];
    const float x = t->x - b.x, y = t->y - b.y;
    // The bounds reach 60 units beyond each view edge, so a spark can start or drift slightly
    // outside without being dropped.
    return x >= -SPARK_MARGIN && x <= float(VIEW_W) + SPARK_MARGIN && y >= -SPARK_MARGIN &&
           y <= float(VIEW_H) + SPARK_MARGIN;
}

bool guardian6_spark_hit(Task* t)
{
    // Struck by a shield or weapon (with its sound) or striking the player ends it.
    if (!fx_update_until_end_request(t))
        return false;
    return t->damage < 1;
}

void guardian6_spark_post_update(Task* t)
{
    const Base b = screen_base(t);
    // The box spans x - 15 to x + 14 and y - 15 to y + 15 around the shot's centre.
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[INT_DAMAGE], t->x - b.x - 15.0f, t->y - b.y - 15.0f, 29.0f, 30.0f,
                    t, 0, 0, 0);
}

void guardian6_spark_draw(Task* t)
{
    // The picture is the cell numbered by the damage, as the shot was made.
    const AnimSet* set = anim_set_by_id(GUARDIAN6_SET_FIRST);
    const int32_t d = t->ints[INT_DAMAGE];
    // A missing set or a damage value outside the set's cells falls back to cell 0, which keeps
    // the index in range.
    draw_centred(t, set && d >= 0 && d < set->cell_count ? uint16_t(d) : 0);
}

// ---------------------------------------------------------------- orb

void guardian6_orb_create(Task* t)
{
    shot_init(t, 5);
    // Starts transparent because state 0 of the update fades it in.
    set_alpha(t, 0);
    t->update_fn = guardian6_orb_update;
    t->after_hit_fn = guardian6_orb_hit;
    t->post_update_fn = guardian6_orb_post_update;
    t->draw_fn = guardian6_orb_draw;
    const float f = speed_factor(t);
    // Top speed and acceleration share the factor, so the climb takes about 160 updates at any
    // setting: 2.87 / 0.018 is 159.4.
    t->floats[GUARDIAN6_ORB_FLOAT_TOP] = f * ORB_TOP;
    t->floats[GUARDIAN6_ORB_FLOAT_ACCEL] = f * ORB_ACCEL;
    t->floats[GUARDIAN6_ORB_FLOAT_SPEED] = 0.0f;
    t->floats[GUARDIAN6_ORB_FLOAT_HEADING] = float(t->ints[INT_HEADING]);
    orb_direction(t);
    t->work[ORB_WORK_STEER] = 0;
}

// State 0 fades in without moving, state 1 flies and steers, and any other state fades out, ending
// the task when alpha reaches zero.
bool guardian6_orb_update(Task* t)
{
    switch (t->state) {
    case 0:
        if (fade_alpha(t, ORB_FADE) == 255)
            t->state = 1;
        return true;
    case 1: {
        float& speed = t->floats[GUARDIAN6_ORB_FLOAT_SPEED];
        speed += t->floats[GUARDIAN6_ORB_FLOAT_ACCEL];
        if (speed > t->floats[GUARDIAN6_ORB_FLOAT_TOP])
            speed = t->floats[GUARDIAN6_ORB_FLOAT_TOP];
        // The counter is raised before the test, so steering happens on every fifth moving update:
        // 1 to 4 fail and 5 passes.
        if (++t->work[ORB_WORK_STEER] > ORB_STEER_EVERY) {
            t->work[ORB_WORK_STEER] = 0;
            // Without a player the orb keeps its heading.
            if (const Task* p = player_ref_valid ? player_ref : nullptr) {
                // atan2 gives -180 to 180 degrees; negatives are shifted, so -90 becomes 270.
                float a = std::atan2(p->base_y - t->y, p->base_x - t->x) / DEG;
                if (a < 0.0f)
                    a += 360.0f;
                float& h = t->floats[GUARDIAN6_ORB_FLOAT_HEADING];
                h = math_turn_angle_toward(h, a, float(ORB_TURN));
                orb_direction(t);
            }
        }
        t->x += t->floats[ORB_FLOAT_COS] * speed;
        t->y += t->floats[ORB_FLOAT_SIN] * speed;
        const Base b = screen_base(t);
        const float x = t->x - b.x, y = t->y - b.y;
        // Unlike the spark, the orb gets no margin and ends as soon as its centre leaves the view.
        return x >= 0.0f && x <= float(VIEW_W) && y >= 0.0f && y <= float(VIEW_H);
    }
    default:
        return fade_alpha(t, -ORB_FADE) != 0;
    }
}

bool guardian6_orb_hit(Task* t)
{
    if (!fx_update_until_end_request(t))
        return false;
    if (t->damage >= 1) {
        // A downed orb returns true to live through its fade. Clearing the callbacks stops it
        // registering boxes and being shot down a second time, and state 2 selects the fade-out.
        se_play(SE_SHOT_DOWN, SE_PRIORITY);
        t->post_update_fn = nullptr;
        t->after_hit_fn = nullptr;
        t->state = 2;
    }
    return true;
}

void guardian6_orb_post_update(Task* t)
{
    // No boxes while faint: in fade steps of 15, alpha 90 still registers nothing and 105 is the
    // first value that does.
    if (alpha_of(t) <= ORB_BOX_ALPHA)
        return;
    const Base b = screen_base(t);
    const float x = t->x - b.x - 10.0f, y = t->y - b.y - 10.0f;
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[INT_DAMAGE], x, y, 19.0f, 19.0f, t, 0, 0, 0);
    // The same square is registered twice, as a blockable shot carrying the damage and as a
    // creature body carrying none.
    hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, 19.0f, 19.0f, t, 0, 0, 0);
}

void guardian6_orb_draw(Task* t)
{
    draw_centred(t, 0);
}
