/*
 * Runs a statue whose two mouths shoot to the left, together with the shot itself. After laying
 * its solid cells once, the update waits in asleep until the player comes into a mouth's band on
 * the left, and from then on runs awake. There a timed change of pose and a cycle for each mouth
 * (ready, charging, fading, cooling) run side by side, with their counters in the work slots. The
 * update also counts the vertices of the lit glows, and the draw depends on that count. A fired
 * shot is a task of its own.
 */
#include "creatures/sphinx.h"

#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr int32_t POSE_TWEEN = 45;
constexpr int32_t POSE_STEPS_RUN = 10;  // the move steps while the wait count is below this
constexpr int32_t POSE_WAIT_BASE = 105, POSE_WAIT_STEP = 60;
constexpr CreatureSound SOUND_POSE = {96, 1.0f, -250.0f};
constexpr CreatureSound SOUND_SHOT = {9, 1.0f, -175.0f};

// The body's solid cells: 18 x 4 from the origin and 15 x 10 from (30, 40).
constexpr uint8_t SOLID = 128;
struct Block {
    float x, y;
    int32_t columns, rows;
};
constexpr Block BODY[] = {{0, 0, 18, 4}, {30, 40, 15, 10}};

// A mouth's height band (dy = the statue's y less the player's), its part, where
// its shot leaves and where its glow is drawn, from the part's point.
struct Mouth {
    float above, below;  // above < dy < below
    int part;
    float shot_x, shot_y;
    float glow_x, glow_y;
};
// The bands overlap between -70 and -24: at dy = -50 both mouths charge, at 0 just the first, at
// -100 just the second.
constexpr Mouth MOUTHS[2] = {
    {-70.0f, 40.0f, SPHINX_PART_MOUTH1, -80.0f, -15.0f, -45.0f, -30.0f},
    {-140.0f, -24.0f, SPHINX_PART_MOUTH2, -75.0f, -15.0f, -40.0f, -25.0f},
};
// Rising by 51 the glow goes 51, 102, 153, 204, 255, as 204 is still below 205; the sixth update
// fires. Fading by 15 it is down to 15 after 16 updates and is cleared on the 17th.
constexpr int32_t GLOW_RISE = 51, GLOW_FIRES_AT = 205, GLOW_FULL = 255, GLOW_FALL = 15;
constexpr float GLOW_U = 740.0f, GLOW_V = 200.0f, GLOW_SIZE = 40.0f;

// The dust of a new pose: three clouds of (offset x, offset y, width, height).
struct Cloud {
    float x, y;
    int32_t width, height;
};
// One row for each pose, picked by anim_seq.
constexpr Cloud DUST[3][3] = {
    {{40, 40, 20, 20}, {90, 10, 70, 30}, {110, 120, 70, 20}},
    {{40, 120, 60, 20}, {70, 60, 90, 30}, {90, 10, 70, 30}},
    {{40, 120, 60, 20}, {40, 40, 20, 20}, {110, 120, 70, 20}},
};
constexpr int32_t DUST_PUFFS = 10, DUST_DEPTH_CLASS = 1;
constexpr int32_t DUST_RED = 184, DUST_GREEN = 184, DUST_BLUE = 127;

constexpr float SHOT_SPEED_STEP = 1.25f;
// Used for the wall test as well as for the hit box, so a change here moves both.
constexpr CreatureRect SHOT_BOX = {5, 5, 90, 10};
constexpr float SHOT_SPENT_DRAW = -10.0f;

const CreatureLook look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = SPHINX_WORK_SLOTS,
    .update = sphinx_update,
    .draw = sphinx_draw,
    .destroy = obj_destroy_free_anim_p0,
};

const CreatureLook shot_look = {
    .depth_offset = 5,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .float_slots = 3,
    .update = sphinx_shot_update,
    .after_hit = girtablilu_update_until_killed,
    .draw = sphinx_shot_draw,
    .post_update = sphinx_shot_post_update,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[SPHINX_PTR_MODEL]);
}

// The rng draw r (0..9) that picks the first pose, and the way a later change goes.
bool low_draw(int r)
{
    // Five of the ten values pass.
    return r == 0 || r == 1 || r == 5 || r == 6 || r == 7;
}

bool in_band(const Mouth& m, float dy)
{
    return dy > m.above && dy < m.below;
}

// The wait since the last pose: true when it is over. The move runs only for its
// first steps.
bool pose_wait(Task* t)
{
    // Once the wait is over this keeps answering true until sphinx_change_pose sets the count back
    // to 0.
    int32_t& n = t->work[SPHINX_WORK_POSE_WAIT];
    if (n >= t->work[SPHINX_WORK_POSE_LENGTH])
        return true;
    // The count is raised before the test, so a pose change gets nine tween steps, at counts 1 to
    // 9; then the model holds still.
    if (++n < POSE_STEPS_RUN)
        anim_tween_step(model(t));
    return false;
}

// The shot leaves from where the mouth's part is at this moment, so its start follows the pose.
// The two ints are pushed before the spawn and reach the shot in this order, as ints[0] (speed
// level) and ints[1] (damage).
void fire(Task* t, int mouth)
{
    const Mouth& m = MOUTHS[mouth];
    const GuardianPartPose p = guardian_part_pose(model(t), m.part);
    task_push_int(t->ints[1]);
    task_push_int(t->ints[2]);
    creature_spawn_at(t->x + p.x + m.shot_x, t->y + p.y + m.shot_y);
    slot_spawn(t->list, sphinx_shot_create);
    creature_play(SOUND_SHOT);
}

// Advances one mouth by one update. The player matters in the ready state alone: a charge once
// begun runs on to its shot even if the player leaves the band. Unlike asleep, this does not ask
// which side the player is on.
void mouth_step(Task* t, int mouth, float dy)
{
    int32_t& state = t->work[SPHINX_WORK_MOUTH + mouth];
    int32_t& glow = t->work[SPHINX_WORK_GLOW + mouth];
    int32_t& cool = t->work[SPHINX_WORK_COOL + mouth];
    switch (state) {
    case SPHINX_MOUTH_READY:
        if (in_band(MOUTHS[mouth], dy)) {
            cool = 0;
            state = SPHINX_MOUTH_CHARGING;
        }
        break;
    case SPHINX_MOUTH_CHARGING:
        if (glow < GLOW_FIRES_AT) {
            glow += GLOW_RISE;
            break;
        }
        glow = GLOW_FULL;
        fire(t, mouth);
        state = SPHINX_MOUTH_FADING;
        break;
    case SPHINX_MOUTH_FADING:
        if (glow > GLOW_FALL) {
            glow -= GLOW_FALL;
            break;
        }
        glow = 0;
        cool = 0;
        state = SPHINX_MOUTH_COOLING;
        break;
    default:
        // The count has to exceed p0, so the mouth rests for p0 + 1 updates: one with p0 = 0, 61
        // with p0 = 60.
        if (++cool > t->ints[0]) {
            cool = 0;
            state = SPHINX_MOUTH_READY;
        }
        break;
    }
}

// dx is the statue's x less the player's, so a player on the left gives a positive value. Both
// mouths are tried even after one has answered, since a player in the overlap of the bands sets
// off both. Their glows start to rise on the next update, in awake.
void asleep(Task* t, float dx, float dy)
{
    pose_wait(t);
    if (dx <= 0.0f)
        return;
    for (int mouth = 0; mouth < 2; mouth++) {
        int32_t& state = t->work[SPHINX_WORK_MOUTH + mouth];
        if (state == SPHINX_MOUTH_READY && in_band(MOUTHS[mouth], dy)) {
            t->work[SPHINX_WORK_COOL + mouth] = 0;
            state = SPHINX_MOUTH_CHARGING;
            t->state = SPHINX_AWAKE;
        }
    }
    if (t->state != SPHINX_AWAKE)
        return;
    // The model starts on key 0, so choosing between 2 and 1 makes the first change a visible one.
    t->anim_seq = low_draw(rng_below(10)) ? 2 : 1;
    sphinx_change_pose(t);
}

void awake(Task* t, float dy)
{
    if (pose_wait(t)) {
        const uint16_t pose = t->anim_seq;
        // Adding 1 or 2 modulo 3 cannot give the same pose again: pose 2 leads to 1 (4 % 3) or 0
        // (3 % 3).
        t->anim_seq = low_draw(rng_below(10)) ? uint16_t((pose + 2) % 3) : uint16_t((pose + 1) % 3);
        sphinx_change_pose(t);
    }
    for (int mouth = 0; mouth < 2; mouth++) {
        mouth_step(t, mouth, dy);
        // Counted after the mouth's step, so that the sum fits the glow values sphinx_draw will
        // find: four vertices for each lit mouth.
        if (t->work[SPHINX_WORK_GLOW + mouth] > 0)
            t->work[SPHINX_WORK_GLOW_VERTICES] += 4;
    }
}

}  // namespace

void sphinx_create(Task* t)
{
    t->ptrs[SPHINX_PTR_MODEL] = anim_create(SPHINX_SET);
    AnimInstance* m = model(t);
    if (m) {
        anim_set_sequence(0, m, 0);
        anim_set_key(0, m);
    }
    creature_init(t, look);
    t->work[SPHINX_WORK_FIRST] = 1;
}

bool sphinx_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->work[SPHINX_WORK_FIRST]) {
        t->work[SPHINX_WORK_FIRST] = 0;
        const float sx = creature_screen_x(t), sy = creature_screen_y(t);
        // The cells are placed by screen position, so the scroll has to be refreshed before this.
        for (const Block& b : BODY)
            coll_dyngrid_fill(sx + b.x, sy + b.y, b.columns, b.rows, SOLID);
    }
    // Cleared ahead of the early return: with no player the mouths stand still and their glows are
    // not drawn.
    t->work[SPHINX_WORK_GLOW_VERTICES] = 0;
    if (!creature_player_here())
        return true;
    const float dx = t->x - player_ref->base_x, dy = t->y - player_ref->base_y;
    if (t->state == SPHINX_ASLEEP)
        asleep(t, dx, dy);
    else
        awake(t, dy);
    return true;
}

void sphinx_change_pose(Task* t)
{
    for (const Cloud& c : DUST[t->anim_seq % 3])
        sphinx_spawn_dust(t, c.x, c.y, c.width, c.height);
    anim_tween_to_key(model(t), 0, t->anim_seq, POSE_TWEEN);
    // Zeroing the count also lets pose_wait step the new tween.
    t->work[SPHINX_WORK_POSE_WAIT] = 0;
    // The wait runs from 105 to 645 updates: a draw of 4 gives 4 x 60 + 105 = 345.
    t->work[SPHINX_WORK_POSE_LENGTH] = rng_below(10) * POSE_WAIT_STEP + POSE_WAIT_BASE;
    creature_play(SOUND_POSE);
}

void sphinx_spawn_dust(Task* t, float offset_x, float offset_y, int32_t width, int32_t height)
{
    // The cloud takes these eight values by position, so their order matters and they must all be
    // pushed before the spawn.
    for (int32_t v : {0, DUST_DEPTH_CLASS, width, height, DUST_PUFFS, DUST_RED, DUST_GREEN, DUST_BLUE})
        task_push_int(v);
    creature_spawn_at(t->x + offset_x, t->y + offset_y);
    Task* cloud = slot_spawn(t->list, fx_dust_cloud_create);
    if (creature_made(cloud))
        cloud->view = t->view;
}

void sphinx_draw(Task* t)
{
    AnimInstance* m = model(t);
    if (const int32_t vertices = t->work[SPHINX_WORK_GLOW_VERTICES]; vertices > 0) {
        SpriteRecord& s = t->sprite;
        sprite_bind_texture(&s);
        gx_set_blend_preset(4);
        // The vertex count is announced before the quads are emitted, so the loop below must skip
        // a mouth on the same condition by which awake left it out of the count.
        gx_begin(0x80, uint32_t(vertices));
        sprite_set_uv_rect(&s, GLOW_U, GLOW_V, GLOW_SIZE, GLOW_SIZE);
        const float sx = creature_screen_x(t), sy = creature_screen_y(t);
        for (int mouth = 0; mouth < 2; mouth++) {
            const int32_t glow = t->work[SPHINX_WORK_GLOW + mouth];
            if (glow <= 0)
                continue;
            const Mouth& mo = MOUTHS[mouth];
            const GuardianPartPose p = guardian_part_pose(m, mo.part);
            sprite_emit_quad(&s, sx + p.x + mo.glow_x, sy + p.y + mo.glow_y, t->z, uint8_t(glow), t->orient);
        }
        gx_end();
    }
    gx_set_blend_preset(2);
    anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
}

// ---- the shot ----

void sphinx_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->anim_seq = SPHINX_CELL_SHOT;
    // Level 0 gives 1.25 pixels an update, level 3 gives 4 x 1.25 = 5.
    t->floats[SPHINX_SHOT_FLOAT_SPEED] = float(t->ints[0] + 1) * SHOT_SPEED_STEP;
}

bool sphinx_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == SPHINX_SHOT_FLYING) {
        t->x -= t->floats[SPHINX_SHOT_FLOAT_SPEED];
        // Returning false ends the shot once it has passed the screen's left side.
        if (creature_screen_x(t) < 0.0f)
            return false;
        const float d = coll_wall_distance(nullptr, t, SHOT_BOX.x, SHOT_BOX.y, 0, int32_t(SHOT_BOX.width),
                                           int32_t(SHOT_BOX.height));
        // A positive distance is how far the box has run into the wall on its left; adding it sets
        // the shot back to the wall's face.
        if (d > 0.0f) {
            t->x += d;
            t->anim_seq = SPHINX_CELL_SHOT_SPENT;
            t->state = SPHINX_SHOT_SPENT;
            t->floats[SPHINX_SHOT_FLOAT_DRAW_X] = SHOT_SPENT_DRAW;
            t->floats[SPHINX_SHOT_FLOAT_DRAW_Y] = SHOT_SPENT_DRAW;
        }
        return true;
    }
    // Spent: it fades, and ends once the fade is over.
    for (auto& c : t->sprite.corner_colours)
        c[3] = c[3] > CREATURE_FADE_STEP ? uint8_t(c[3] - CREATURE_FADE_STEP) : 0;
    // The alpha stops at 0 instead of wrapping round in its byte, so this test is sure to end the
    // shot.
    return creature_alpha(t) > 0;
}

void sphinx_shot_post_update(Task* t)
{
    // A spent shot registers no box, so it cannot hurt while it fades.
    if (t->state == SPHINX_SHOT_FLYING)
        creature_register_shot_box(t, SHOT_BOX, t->ints[1]);
}

void sphinx_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(SPHINX_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, t->floats[SPHINX_SHOT_FLOAT_DRAW_X],
                   t->floats[SPHINX_SHOT_FLOAT_DRAW_Y]);
}
