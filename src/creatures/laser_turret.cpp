/*
 * Runs a fixed turret that charges while the player stands in a band before it and then shoots
 * beams, and the beam itself, each through its own table of callbacks. Creation turns direction
 * and range into stored offsets that the update, the firing and the drawing read. The turret's
 * update moves between charging and firing; its hit handler starts the destruction, which the
 * update then plays out. Once spawned, a beam needs nothing from its turret: blocked, it changes
 * sides and comes back through the ordinary hitbox lists.
 */
#include "creatures/laser_turret.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

constexpr float WIDTH = 40.0f, HEIGHT = 60.0f;
constexpr float RANGE_UNIT = 20.0f;
constexpr int32_t GLOW_STEP = 5;
constexpr int32_t FIRE_DELAY = 1;
constexpr float BEAM_Y = 30.0f, GLOW_Y = 20.0f;
constexpr float PLAYER_CENTRE = 20.0f;
constexpr uint8_t SOLID = 128, TERRAIN = 0x80;
constexpr float FILL_SHIFT_LEFT = 10.0f;
constexpr int32_t REFLECTED_ABOVE = 99;
constexpr int32_t SPARK_EVERY = 3;
constexpr float BREAK_PITCH = 75.0f;
// The glow: a 20 x 20 texel square of the area picture.
constexpr float GLOW_U = 1000.0f, GLOW_V = 220.0f, GLOW_SIZE = 20.0f;
constexpr float VIEW_W = 640.0f;
// The beam.
constexpr int32_t BEAM_PRIORITY = 14;
constexpr float BEAM_VOLUME = 20.0f / 127.0f, BEAM_PITCH = 325.0f;
constexpr CreatureRect BEAM_TERRAIN = {-6, -5, 12, 10};
constexpr CreatureRect BEAM_HOSTILE = {-5, -5, 9, 10};
constexpr CreatureRect BEAM_REFLECTED = {-10, -5, 19, 10};
constexpr float REFLECT_DROP = 8.0f;
constexpr uint16_t BODY_CELL = 0, BEAM_CELL = 1;
constexpr float BEAM_DRAW_Y = -4.0f;

// By direction (left, right): the beam's start, the glow's and the body cell's x
// offsets.
struct Facing {
    float beam_x, glow_x, body_x;
};
// Indexed by right: 0 left, 1 right. A beam to the right starts at x + 45, past the 40-pixel
// target box; one to the left at x - 5, short of it.
constexpr Facing FACINGS[2] = {{-5, -16, -10}, {45, 36, 0}};

const CreatureLook turret_look = {
    .layer = 5,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 5,
    .float_slots = 9,
    .update = laser16_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = laser16_hit,
    .draw = laser16_draw,
    .destroy = laser16_destroy,
    .post_update = laser16_post_update,
};

const CreatureLook beam_look = {
    .layer = 10,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .update = laser16_beam_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = laser16_beam_hit,
    .draw = laser16_beam_draw,
    .post_update = laser16_beam_post_update,
};

void set_reds(Task* t, uint8_t value)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = value;
}

// Keeps the x it used, since a left-facing turret's is shifted by 10: the destroy callback needs
// that same x to clear the same cells.
void fill_cells(Task* t)
{
    t->work[LASER_WORK_FILL_PENDING] = 0;
    float x = t->floats[LASER_FLOAT_SCREEN_X];
    if (!t->work[LASER_WORK_RIGHT])
        x += FILL_SHIFT_LEFT;
    t->floats[LASER_FLOAT_FILL_X] = x;
    t->work[LASER_WORK_FILLED] = 1;
    coll_dyngrid_fill(x, t->floats[LASER_FLOAT_SCREEN_Y], LASER_FILL_COLUMNS, LASER_FILL_ROWS, SOLID);
}

// The two pushes become the beam's ints[0] and ints[1], its direction and damage, so their order
// must match what the beam's functions read.
void fire(Task* t)
{
    task_push_int(t->work[LASER_WORK_RIGHT]);
    task_push_int(t->ints[2]);
    creature_spawn_at(t->floats[LASER_FLOAT_BEAM_X], t->y + BEAM_Y);
    slot_spawn(t->list, laser16_beam_create)->view = t->view;
}

// The glow grows by 5 a frame, so from 0 it takes 51 frames in range to reach 255. Out of range it
// sinks by 5 a frame, and the test against 1 stops it at 0.
void charging(Task* t)
{
    int32_t& glow = t->work[LASER_WORK_GLOW];
    if (laser16_player_in_range(t)) {
        glow += GLOW_STEP;
        t->work[LASER_WORK_FIRING] = 0;
        // A glow pushed past full misses this test until it has fallen below it.
        if (glow == LASER_GLOW_FULL)
            t->state = LASER_FIRING;
    } else if (glow > 1) {
        glow -= GLOW_STEP;
    }
}

// Charging leaves the count at 0, so the first beam goes out on the second firing frame and the
// next ones every second frame after it. Losing the player goes back to charging with the glow
// left as it was.
void firing(Task* t)
{
    if (!laser16_player_in_range(t)) {
        t->state = LASER_CHARGING;
        return;
    }
    if (++t->work[LASER_WORK_FIRING] > FIRE_DELAY) {
        t->work[LASER_WORK_FIRING] = 0;
        fire(t);
    }
}

}  // namespace

void laser16_create(Task* t)
{
    creature_init(t, turret_look);
    t->life = LASER_LIFE;
    t->work[LASER_WORK_FILL_PENDING] = 1;
    const bool right = t->ints[0] == 1;
    t->work[LASER_WORK_RIGHT] = right ? 1 : 0;
    t->orient = right ? 0 : CREATURE_MIRROR;
    const Facing& f = FACINGS[right ? 1 : 0];
    const float reach = RANGE_UNIT * float(t->ints[1]);
    t->floats[LASER_FLOAT_BODY_X] = f.body_x;
    // With a range of 5 at x 200, facing right watches 220 to 319 and facing left 100 to 220; the
    // left band thus takes in the turret's own first 20 pixels.
    t->floats[LASER_FLOAT_RANGE_A] = right ? t->x + 20.0f : t->x - reach;
    t->floats[LASER_FLOAT_RANGE_B] = right ? t->x + 20.0f + reach - 1.0f : t->x + 20.0f;
    t->floats[LASER_FLOAT_BEAM_X] = t->x + f.beam_x;
    t->floats[LASER_FLOAT_GLOW_X] = f.glow_x;
    // The cell fill works within one screen: x 1000 becomes 360 and y 500 becomes 20.
    t->floats[LASER_FLOAT_SCREEN_X] = float(int32_t(t->x) % 640);
    t->floats[LASER_FLOAT_SCREEN_Y] = float(int32_t(t->y) % 480);
}

// Tests the player's centre, 20 pixels in from its corner, with strict comparisons: a centre
// exactly on a bound is outside. Vertically the band is the turret's own 60 pixels.
bool laser16_player_in_range(Task* t)
{
    if (!creature_player_here())
        return false;
    const float px = player_ref->base_x + PLAYER_CENTRE, py = player_ref->base_y + PLAYER_CENTRE;
    return t->y < py && py < t->y + HEIGHT && t->floats[LASER_FLOAT_RANGE_A] < px &&
           px < t->floats[LASER_FLOAT_RANGE_B];
}

bool laser16_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->work[LASER_WORK_FILL_PENDING] > 0)
        fill_cells(t);
    switch (t->state) {
    case LASER_CHARGING: charging(t); return true;
    case LASER_FIRING: firing(t); return true;
    default: {
        // Full alpha stands for the first frame of the destruction, so the two break sounds depend
        // on the alpha being untouched until then.
        const bool first = creature_alpha(t) == 255;
        const bool on = creature_dying_step(t, first);
        if (first) {
            creature_play_pitched(LASER_SOUND_BREAK, BREAK_PITCH);
            se_play(LASER_SOUND_GONE, CREATURE_SOUND_PRIORITY);
        }
        return on;
    }
    }
}

void laser16_post_update(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_register(HITBOX_WEAPON_TARGET, 0, creature_screen_x(t), creature_screen_y(t), WIDTH, HEIGHT, t, 0, 0, 0);
}

bool laser16_hit(Task* t)
{
    if (t->sprite.corner_colours[0][0] != 0)
        for (auto& c : t->sprite.corner_colours)
            c[0] = uint8_t(c[0] - CREATURE_FADE_STEP);
    // Counts damaged frames in a row, so that a steady stream of beams sparks on frames 0, 3 and 6
    // and not on each one; a frame without damage starts it over.
    int32_t& run = t->work[LASER_WORK_HIT_RUN];
    if (t->damage < 1) {
        run = 0;
        return true;
    }
    if (t->damage > REFLECTED_ABOVE) {
        // A reflected beam: one point a frame, however many strike.
        if (run % SPARK_EVERY == 0)
            fx_spawn_hit_spark(t, t->x, t->y, WIDTH, HEIGHT, 1);
        t->life -= 1;
        set_reds(t, 255);
        if (t->life > 0) {
            se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        } else {
            t->state = LASER_DESTROYED;
            // Without the post-update no target box is registered while it breaks up.
            t->post_update_fn = nullptr;
            if (creature_time_stopped())
                se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        }
    } else {
        se_play(LASER_SOUND_CLINK, CREATURE_SOUND_PRIORITY);
        fx_spawn_hit_spark(t, t->x, t->y, WIDTH, HEIGHT, 0);
    }
    run++;
    return true;
}

void laser16_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(LASER_SET, BODY_CELL, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, t->floats[LASER_FLOAT_BODY_X], 0.0f);
    const int32_t glow = t->work[LASER_WORK_GLOW];
    if (glow <= 0)
        return;
    SpriteRecord* s = &t->sprite;
    obj_screen_position(t);
    sprite_bind_texture(s);
    gx_set_blend_preset(4);
    sprite_set_uv_rect(s, GLOW_U, GLOW_V, GLOW_SIZE, GLOW_SIZE);
    gx_begin(GX_QUADS, 4);
    anim_draw_quad_snapped(s, t->draw_x + t->floats[LASER_FLOAT_GLOW_X], t->draw_y + GLOW_Y, t->z, uint8_t(glow), 0);
    gx_end();
}

void laser16_destroy(Task* t)
{
    // Only the cells it filled: a wider clear could open another object's wall.
    if (t->work[LASER_WORK_FILLED])
        coll_dyngrid_fill(t->floats[LASER_FLOAT_FILL_X], t->floats[LASER_FLOAT_SCREEN_Y], LASER_FILL_COLUMNS,
                          LASER_FILL_ROWS, 0);
    slot_release(t, t->life);
}

void laser16_beam_create(Task* t)
{
    creature_init(t, beam_look);
    const bool right = t->ints[0] == 1;
    t->work[LASER_BEAM_WORK_RIGHT] = right ? 1 : 0;
    t->orient = right ? 0 : CREATURE_MIRROR;
    se_play_entry(se_entry_for_id(LASER_SOUND_BEAM), LASER_SOUND_BEAM, BEAM_PRIORITY, BEAM_VOLUME, BEAM_PITCH, 0.5f);
}

// Moves first and tests at the new place. It ends when it leaves the 640-pixel screen, when its 12
// by 10 box meets terrain or when its centre point meets a solid box.
bool laser16_beam_update(Task* t)
{
    obj_refresh_scroll(t);
    t->x += t->work[LASER_BEAM_WORK_RIGHT] ? LASER_BEAM_STEP : -LASER_BEAM_STEP;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    if (sx < 0.0f || sx > VIEW_W)
        return false;
    if (coll_rect_solid(sx + BEAM_TERRAIN.x, sy + BEAM_TERRAIN.y, int32_t(BEAM_TERRAIN.width),
                        int32_t(BEAM_TERRAIN.height)) >= TERRAIN)
        return false;
    return !coll_solidbox_hit_point(sx, sy, nullptr);
}

void laser16_beam_post_update(Task* t)
{
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    if (t->state == LASER_BEAM_HOSTILE) {
        hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[1], sx + BEAM_HOSTILE.x, sy + BEAM_HOSTILE.y,
                        BEAM_HOSTILE.width, BEAM_HOSTILE.height, t, 0, 0, 0);
    } else {
        // A weapon of the player's, with a fresh attack id each frame.
        hitbox_register(HITBOX_PLAYER_ATTACK, LASER_REFLECTED_DAMAGE, sx + BEAM_REFLECTED.x, sy + BEAM_REFLECTED.y,
                        BEAM_REFLECTED.width, BEAM_REFLECTED.height, t, hitbox_next_id(), 0, 0);
    }
}

bool laser16_beam_hit(Task* t)
{
    // A reflected beam ends once it has struck something; until then it flies on and can't be
    // turned again.
    if (t->state == LASER_BEAM_REFLECTED)
        return t->attack_hit <= 0;
    if (t->attack_hit == 1) {
        t->state = LASER_BEAM_REFLECTED;
        // One more step the old way makes up for the next update's step back: a beam blocked at
        // 300 flying right goes to 310 and is at 300 again after that update.
        t->x += t->work[LASER_BEAM_WORK_RIGHT] ? LASER_BEAM_STEP : -LASER_BEAM_STEP;
        t->work[LASER_BEAM_WORK_RIGHT] ^= 1;
        t->orient ^= CREATURE_MIRROR;
        t->y += REFLECT_DROP;
        se_play(LASER_SOUND_REFLECT, CREATURE_SOUND_PRIORITY);
    }
    return true;
}

void laser16_beam_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(LASER_SET, BEAM_CELL, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, BEAM_DRAW_Y);
}
