/*
 * Runs a heavy block from rest to its exit. Created on screen it first sinks a few pixels with a
 * thud; created off screen it starts already sunk. Hits count down to a waiting state, after which
 * the update rolls it left, bounces it at a fixed screen height and ends the task outside the
 * screen. The post-update decides by state whether it can be struck or crushes, and the life, set
 * to 0 when rolling starts, tells the destroy that the block is spent.
 */
#include "creatures/rolling_block.h"

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float SETTLE = 5.0f, SETTLE_FALL = 0.25f;
constexpr int32_t REST_TILT = 357;
constexpr float ROLL_START = 0.95f, FALL_STEP = 0.085f, FALL_MAX = 8.0f, TILT_RUN = 2.0f;
constexpr float BOUNCE_Y = 220.0f, BOUNCE_VY = -0.88f, BOUNCE_VX = 1.75f;
constexpr float LEAVES_LEFT = -240.0f;
constexpr CreatureRect BLOCK = {40, 40, 160, 160};     // the solid part, the rolling contact
constexpr CreatureRect BODY = {40, 120, 160, 120};     // what a weapon strikes at rest
constexpr CreatureRect DUST = {10, 10, 220, 220};      // the dust of a blow
constexpr CreatureRect GROUND = {40, 230, 160, 20};    // the burst of the bounce
constexpr float CELL = 240.0f, CELL_U = 780.0f, CELL_V = 80.0f, PIVOT = 120.0f;
constexpr int32_t CRUSH = 10000;
constexpr int32_t BURST_LEVEL = 3;
constexpr uint8_t GREY = 127;
constexpr float VOLUME = 100.0f / 127.0f;
constexpr CreatureSound SOUND_THUD = {17, VOLUME, 0.0f};
constexpr CreatureSound SOUND_STRUCK = {44, VOLUME, 0.0f};
constexpr CreatureSound SOUND_GONE = {83, VOLUME, 0.0f};

int32_t level(const Task* t)
{
    return t->work[ROLLING_BLOCK_WORK_LEVEL];
}

void burst(Task* t, int32_t cls, CreatureRect r)
{
    fx_spawn_burst_particles(t->list, t->view, cls, t->x + r.x, t->y + r.y, r.width, r.height);
}

void dust(Task* t, int32_t cls, CreatureRect r)
{
    fx_spawn_dust_cloud(t->list, t->view, cls, t->x + r.x, t->y + r.y, r.width, r.height, GREY, GREY, GREY);
}

void settling(Task* t)
{
    float& vy = t->floats[ROLLING_BLOCK_FLOAT_VY];
    float& run = t->floats[ROLLING_BLOCK_FLOAT_RUN];
    // Sums the fall so the end does not depend on the step size. From zero speed the sum goes 0,
    // 0.25, 0.75, 1.5, 2.5, 3.75, 5.25: the seventh update passes 5 and the block is set exactly 5
    // below its start.
    run += vy;
    if (run <= SETTLE) {
        t->y += vy;
        vy += SETTLE_FALL;
        return;
    }
    t->y = t->floats[ROLLING_BLOCK_FLOAT_REST_Y] + SETTLE;
    t->work[ROLLING_BLOCK_WORK_TILT] = REST_TILT;
    t->state = ROLLING_BLOCK_AT_REST;
    creature_play(SOUND_THUD);
    burst(t, BURST_LEVEL, BLOCK);
    dust(t, level(t) + 1, BLOCK);
}

void roll(Task* t)
{
    float& vx = t->floats[ROLLING_BLOCK_FLOAT_VX];
    float& vy = t->floats[ROLLING_BLOCK_FLOAT_VY];
    float& run = t->floats[ROLLING_BLOCK_FLOAT_RUN];
    // The cap is tested before the step, so the speed can end up to one step above 8.
    if (vy < FALL_MAX)
        vy += FALL_STEP;
    t->x -= vx;
    t->y += vy;
    run += vx;
    // One degree of tilt for a run of over 2 pixels, with the excess dropped: at 0.95 a frame that
    // is a degree every 3 updates, and after the bounce, at 1.6625, every 2.
    if (run > TILT_RUN) {
        run = 0.0f;
        int32_t& tilt = t->work[ROLLING_BLOCK_WORK_TILT];
        tilt = tilt == 0 ? 359 : tilt - 1;
    }
}

}  // namespace

void creature161_create(Task* t)
{
    CreatureLook look;
    look.front = true;
    look.life_param = -1;
    look.facing_param = -1;
    look.work_slots = 4;
    look.float_slots = 4;
    look.pause_mask = TASK_PAUSE_TRANSITION;
    look.update = creature161_update;
    look.after_hit = creature161_hit;
    look.draw = creature161_draw;
    look.destroy = creature161_destroy;
    look.post_update = creature161_post_update;
    creature_init(t, look);
    obj_refresh_scroll(t);
    t->work[ROLLING_BLOCK_WORK_HITS_LEFT] = t->ints[0];
    t->work[ROLLING_BLOCK_WORK_LEVEL] = (foreground_depth - object_depth_base - 10) / 2;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // Tests the cell's top left corner, so a block whose corner lies left of or above the screen
    // starts at rest even if part of it shows.
    if (sx > 0.0f && sx < SCREEN_W && sy > 0.0f && sy < SCREEN_H) {
        t->state = ROLLING_BLOCK_SETTLING;
        t->work[ROLLING_BLOCK_WORK_TILT] = 0;
    } else {
        t->state = ROLLING_BLOCK_AT_REST;
        t->y += SETTLE;
        t->work[ROLLING_BLOCK_WORK_TILT] = REST_TILT;
    }
    // Taken before the sinking in one case and after it in the other, yet a block placed at y 200
    // comes to rest at 205 either way.
    t->floats[ROLLING_BLOCK_FLOAT_REST_Y] = t->y;
}

bool creature161_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case ROLLING_BLOCK_SETTLING:
        settling(t);
        return true;
    case ROLLING_BLOCK_AT_REST:
        return true;
    case ROLLING_BLOCK_LOOSE:
        // With a p1 of 30 the block starts rolling on the 31st update.
        if (++t->work[ROLLING_BLOCK_WORK_COUNTER] > t->ints[1]) {
            t->state = ROLLING_BLOCK_ROLLING;
            t->life = 0;
            t->floats[ROLLING_BLOCK_FLOAT_VX] = ROLL_START;
            t->floats[ROLLING_BLOCK_FLOAT_VY] = 0.0f;
            t->floats[ROLLING_BLOCK_FLOAT_RUN] = 0.0f;
            t->work[ROLLING_BLOCK_WORK_COUNTER] = 0;
        }
        return true;
    case ROLLING_BLOCK_ROLLING:
        roll(t);
        if (creature_screen_y(t) > BOUNCE_Y) {
            burst(t, level(t) + 1, GROUND);
            dust(t, level(t) + 2, BLOCK);
            // Put back on the line before the speed is reversed. The new state skips this test, so
            // there is one bounce and then a fall off the screen.
            t->y = t->draw_y + BOUNCE_Y;
            t->floats[ROLLING_BLOCK_FLOAT_VY] *= BOUNCE_VY;
            creature_play(SOUND_THUD);
            t->floats[ROLLING_BLOCK_FLOAT_VX] *= BOUNCE_VX;
            t->state = ROLLING_BLOCK_BOUNCED;
        }
        return true;
    default:
        roll(t);
        return !(creature_screen_x(t) < LEAVES_LEFT || creature_screen_y(t) > SCREEN_H);
    }
}

// Any damage this frame counts once; no flash and the life stays.
bool creature161_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    fx_spawn_hit_spark(t, t->x + BODY.x, t->y + BODY.y, BODY.width, BODY.height, 0);
    creature_play(SOUND_STRUCK);
    dust(t, level(t) - 1, DUST);
    // With a p0 of 3 the third blow brings the count to 0 and sets the block loose.
    if (--t->work[ROLLING_BLOCK_WORK_HITS_LEFT] < 1) {
        t->state = ROLLING_BLOCK_LOOSE;
        burst(t, BURST_LEVEL, BLOCK);
    }
    return true;
}

void creature161_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // While settling or loose it has neither box, so it can't be struck again during the wait. The
    // solid box below is added in all states, with its pivot at its own centre, 120 - 40 = 80.
    if (t->state == ROLLING_BLOCK_AT_REST)
        hitbox_add(0, t, sx + BODY.x, sy + BODY.y, BODY.width, BODY.height, 0, HITBOX_CREATURE_BODY);
    else if (t->state >= ROLLING_BLOCK_ROLLING)
        hitbox_add(0, t, sx + BLOCK.x, sy + BLOCK.y, BLOCK.width, BLOCK.height, CRUSH, HITBOX_CREATURE_ATTACK);
    coll_solidbox_add(sx + BLOCK.x, sy + BLOCK.y, BLOCK.width, BLOCK.height, 0.0f, PIVOT - BLOCK.x, PIVOT - BLOCK.y,
                      t, 0.0f, 0.0f, 0);
}

void creature161_draw(Task* t)
{
    sprite_bind_texture(&t->sprite);
    // From here draw_x and draw_y are the block's screen position, while after obj_refresh_scroll
    // they are the scroll. Code that subtracts them from x and y has to refresh first.
    obj_screen_position(t);
    gx_set_viewport(0, 0, int16_t(SCREEN_W), int16_t(SCREEN_H));
    gx_set_blend_preset(2);
    SpriteRecord* s = &t->sprite;
    sprite_set_uv_rect(s, CELL_U, CELL_V, CELL, CELL);
    const float sx = t->draw_x, sy = t->draw_y;
    // The rotation has to be set before the quad is emitted; it turns about the middle of the 240
    // pixel cell.
    math_set_rotation_about(float(t->work[ROLLING_BLOCK_WORK_TILT]), sx + PIVOT, sy + PIVOT);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(s, sx, sy, t->z, creature_alpha(t), t->orient);
    gx_end();
}

void creature161_destroy(Task* t)
{
    if (t->life < 1)
        creature_play(SOUND_GONE);
    slot_release(t, t->life);
}
