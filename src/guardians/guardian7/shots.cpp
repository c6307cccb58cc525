// Guardian 7's hand shots (a spiral that can be struck down, a homing shot that
// is knocked away, a fan of straight shots that burst on terrain) and the
// scatter shot that it, the attack emitter and the final guardian fire.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int {
    PRIORITY = 15,
    SE_STRUCK = 6,
    SE_ARMOUR = 7,
    SE_TIME_STOP_KILL = 21,
    SE_SCATTER = 126,
    BLEND_ADD = 4,
    FADE_STEP = 15,
    // Passed as the value of the weapon-target box on homing, straight and bursting shots; the
    // spiral registers no such box.
    ARMOUR = 1,
    // Terrain results from this value up start a straight shot's burst; lower ones let it fly on.
    SOLID = 128,
    HAND_LAYER = 10,
    SCATTER_LAYER = 15,
    BLAST_SCALE = 100,
    BLAST_FRAMES = 2,
    SCATTER_FIELD_SET = 277,
    SCATTER_FIELD_CELL = 21,
    SCATTER_AREA_SET = 278,
    SCATTER_AREA_CELL = 20,
    SMALL_DEFEAT = 2,  // the defeat effect's small burst
};

constexpr uint32_t FW0_TIME_STOP = 0x800;
// Radians per degree: multiply by it to get radians, divide to get degrees. The unit of a stored
// heading depends on the shot: the spiral keeps radians, the homing shot degrees.
constexpr float DEG = GUARDIAN7_PI / 180.0f;
constexpr float AIM_X = 20.0f, AIM_Y = 24.0f;
constexpr float ORBIT = 40.0f, ORBIT_EASE = 0.25f, ORBIT_SPEED_EASE = 0.025f;
// Homing speed closes 0.65% of the gap to its target each frame, so from rest it is target * (1 -
// 0.9935^n) after n frames. It passes 70% of the target, where steering stops, at about frame 185.
// Changing the ease therefore also changes how long the shot can turn.
constexpr float HOMING_EASE = 0.0065f, HOMING_STEER = 0.7f, HOMING_TURN = 2.13f;
constexpr float GRACE = 40.0f, BURST_SPIN = 1.0025f;
constexpr float MARGIN = 80.0f, SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float BOX_HALF_X = 12.0f, BOX_HALF_Y = 12.0f, BOX_W = 23.0f, BOX_H = 24.0f;
constexpr float TERRAIN_HALF = 15.0f;
constexpr int32_t TERRAIN_SIDE = 29;

void play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, PRIORITY, volume, pitch, 0.5f);
}

// Tests the position on screen with an 80 pixel border: x from -80 to 720 and y from -80 to 560
// still count as on screen. The scatter shot does not use this and ends at the bare screen edge.
bool off_screen(Task* t)
{
    float x, y;
    room_screen_of(t, &x, &y);
    return x < -MARGIN || x > SCREEN_W + MARGIN || y < -MARGIN || y > SCREEN_H + MARGIN;
}

// The angle from (x, y) to the player's aim point, degrees 0..360 (0 right,
// clockwise); false without a player.
bool angle_to_player(float x, float y, float& a)
{
    // The angle is left unwritten on this path, so a caller must set a default first or not read
    // it after false.
    if (!player_ref_valid || !player_ref)
        return false;
    // atan2 gives -180 to 180, so a negative result is lifted by a full turn: a player straight
    // above gives -90, returned as 270.
    a = std::atan2(player_ref->base_y + AIM_Y - y, player_ref->base_x + AIM_X - x) / DEG;
    if (a < 0.0f)
        a += 360.0f;
    return true;
}

// Adds 15 a frame up to 255. The test comes before the add because a byte would wrap: 241 + 15
// would become 0. From 0 to full takes 17 frames.
void alpha_up(Task* t)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(c[3] > 255 - FADE_STEP ? 255 : c[3] + FADE_STEP);
}

// Fades out by 15 a frame; false once nothing is left.
bool fade_out(Task* t)
{
    // One corner stands for all four, which relies on them sharing one alpha; a corner with less
    // would wrap when reduced. From 255, sixteen calls bring it to 15 and the seventeenth returns
    // false.
    const uint8_t a = t->sprite.corner_colours[0][3];
    if (a <= FADE_STEP)
        return false;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(c[3] - FADE_STEP);
    return true;
}

void spin(Task* t)
{
    float& a = t->floats[GUARDIAN7_SHOT_FLOAT_SPIN_ANGLE];
    // fmod keeps the sign of its input, so a backward spin can go below zero: 5 - 8.57 gives
    // -3.57, stored as 356.43. The draw converts this angle to an unsigned integer and needs it
    // non-negative.
    a = std::fmod(a + t->floats[GUARDIAN7_SHOT_FLOAT_SPIN], 360.0f);
    if (a < 0.0f)
        a += 360.0f;
}

// Combines two motions: an undrawn centre drifts along the heading fixed at creation, and the shot
// is placed on a circle around it. The radius closes a quarter of its gap to 40 each frame (0, 10,
// 17.5, 23.1), which opens the spiral out. The position is rebuilt from the centre, so writing
// t->x or t->y alone has no lasting effect.
void orbit(Task* t)
{
    float& speed = t->floats[GUARDIAN7_SHOT_FLOAT_SPEED];
    speed += (t->floats[GUARDIAN7_SHOT_FLOAT_TARGET_SPEED] - speed) * ORBIT_SPEED_EASE;
    const float h = t->floats[GUARDIAN7_SHOT_FLOAT_HEADING];
    float& cx = t->floats[GUARDIAN7_SHOT_FLOAT_CENTRE_X];
    float& cy = t->floats[GUARDIAN7_SHOT_FLOAT_CENTRE_Y];
    cx += speed * std::cos(h);
    cy += speed * std::sin(h);
    float& r = t->floats[GUARDIAN7_SHOT_FLOAT_RADIUS];
    r += (ORBIT - r) * ORBIT_EASE;
    const float s = t->floats[GUARDIAN7_SHOT_FLOAT_SPIN_ANGLE] * DEG;
    t->x = cx + r * std::cos(s);
    t->y = cy + r * std::sin(s);
}

void homing(Task* t)
{
    float& speed = t->floats[GUARDIAN7_SHOT_FLOAT_SPEED];
    const float target = t->floats[GUARDIAN7_SHOT_FLOAT_TARGET_SPEED];
    speed += (target - speed) * HOMING_EASE;
    float& h = t->floats[GUARDIAN7_SHOT_FLOAT_HEADING];
    float a;
    // Above 70% of the target speed, or without a player, the shot simply holds its heading.
    if (speed < HOMING_STEER * target && angle_to_player(t->x, t->y, a))
        h = math_turn_angle_toward(h, a, HOMING_TURN);
    t->x += speed * std::cos(h * DEG);
    t->y += speed * std::sin(h * DEG);
}

// False when the shot leaves the screen; a terrain strike past the grace
// distance starts the burst.
bool straight(Task* t)
{
    const float vx = t->floats[GUARDIAN7_SHOT_FLOAT_VX], vy = t->floats[GUARDIAN7_SHOT_FLOAT_VY];
    t->x += vx;
    t->y += vy;
    if (off_screen(t))
        return false;
    // Terrain is ignored until 40 pixels have been flown; otherwise a shot launched beside a wall
    // would burst at once. At level 0 it moves 3.45 a frame, has 41.4 after 12 frames and is first
    // tested on the 13th.
    float& flown = t->floats[GUARDIAN7_SHOT_FLOAT_FLOWN];
    if (flown < GRACE) {
        flown += std::sqrt(vx * vx + vy * vy);
        return true;
    }
    float x, y;
    room_screen_of(t, &x, &y);
    // The strike only switches the state. burst() takes over on the next update and does not move
    // the shot, so it stays lodged where it touched.
    if (coll_rect_hits_terrain(x - TERRAIN_HALF, y - TERRAIN_HALF, TERRAIN_SIDE, TERRAIN_SIDE) >= SOLID)
        t->state = GUARDIAN7_SHOT_BURST;
    return true;
}

// False when the burst's brightness has reached its mark and the blast is out.
bool burst(Task* t)
{
    // A level of 0 would brighten by nothing and sit in the wall for ever.
    const int32_t level = t->ints[GUARDIAN7_SHOT_INT_LEVEL];
    const int32_t step = level < 1 ? 1 : level;
    for (auto& c : t->sprite.corner_colours)
        for (int i = 0; i < 3; i++)
            c[i] = uint8_t(c[i] + step > 255 ? 255 : c[i] + step);
    t->floats[GUARDIAN7_SHOT_FLOAT_SPIN] *= BURST_SPIN;
    // Channel 0 of the first corner is the timer. At level 5, with no hits meanwhile, each frame
    // adds 5 and the mark is 250, so the blast comes on the 50th frame; level 0 adds 1 towards 255
    // and takes 255 frames.
    if (t->sprite.corner_colours[0][0] < t->work[GUARDIAN7_SHOT_WORK_BURST_AT])
        return true;
    // The position and the four pushed values are arguments for the spawn below, so their order
    // matters and no other spawn may come between. A straight shot's damage is delivered by this
    // blast, since the shot itself registers no damaging box.
    world_spawn_at(t->x, t->y);
    task_push_int(t->ints[GUARDIAN7_SHOT_INT_DAMAGE]);
    task_push_int(BLAST_SCALE);
    task_push_int(BLAST_FRAMES);
    task_push_int(t->depth);
    slot_spawn(t->list, fx_blast_create)->view = t->view;
    return false;
}

// Hitboxes are given in screen coordinates, so the position is converted on each call. The box
// runs from x - 12 to x + 11 and from y - 12 to y + 12.
void shot_box(Task* t, int32_t category, int32_t value)
{
    float x, y;
    room_screen_of(t, &x, &y);
    hitbox_register(category, value, x - BOX_HALF_X, y - BOX_HALF_Y, BOX_W, BOX_H, t, 0, 0, 0);
}

}  // namespace

// ================================================================ hand shots

void guardian7_hand_shot_create(Task* t)
{
    Task* body = static_cast<Task*>(t->ptrs[GUARDIAN7_SHOT_PTR_BODY]);
    const int32_t mode = t->ints[GUARDIAN7_SHOT_INT_MODE];
    const int32_t m = mode < 0 ? 0 : mode > 2 ? 2 : mode;
    // The serial is kept beside the pointer so that the update can tell when the body has gone.
    // Without a body, level and damage are both 0.
    t->work[GUARDIAN7_SHOT_WORK_BODY_SERIAL] = int32_t(body ? body->serial : 0);
    // The body holds a level and damage pair for each mode, one after the other: mode 1 reads
    // entries 2 and 3.
    t->ints[GUARDIAN7_SHOT_INT_LEVEL] = body ? body->ints[GUARDIAN7_INT_HAND_SHOTS + 2 * m] : 0;
    t->ints[GUARDIAN7_SHOT_INT_DAMAGE] = body ? body->ints[GUARDIAN7_INT_HAND_SHOTS + 2 * m + 1] : 0;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = HAND_LAYER;
    t->sprite.valid = 0;
    // Starts fully transparent, and alpha_up() brings it in. The colour channels also start at 0,
    // which is what the burst counts up from.
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    sprite_init_on_field_texture(&t->sprite);
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_hand_shot_update;
    t->after_hit_fn = guardian7_hand_shot_hit;
    t->post_update_fn = guardian7_hand_shot_post_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_hand_shot_draw;
    t->destroy_fn = obj_destroy_release_slot;
    const bool forward = t->ints[GUARDIAN7_SHOT_INT_SIDE] != 0;
    t->orient = forward ? 0 : SPRITE_MIRROR;
    t->anim_seq = uint16_t(GUARDIAN7_CELL_HAND_SHOT_FIRST + m);
    // One is added so that level 0 still moves and spins. Rates grow in proportion: level 2 is
    // three times as fast as level 0.
    const float n = float(t->ints[GUARDIAN7_SHOT_INT_LEVEL] + 1);
    // Without a player this stays 0, and a spiral or homing shot heads right.
    float a = 0.0f;
    angle_to_player(t->x, t->y, a);
    t->floats[GUARDIAN7_SHOT_FLOAT_SPIN_ANGLE] = 0.0f;
    t->floats[GUARDIAN7_SHOT_FLOAT_SPEED] = 0.0f;
    t->floats[GUARDIAN7_SHOT_FLOAT_FLOWN] = 0.0f;
    switch (m) {
    case 0:
        t->state = GUARDIAN7_SHOT_ORBIT;
        t->floats[GUARDIAN7_SHOT_FLOAT_HEADING] = a * DEG;
        t->floats[GUARDIAN7_SHOT_FLOAT_SPIN] = forward ? n * 8.57f : -n * 8.57f;
        t->floats[GUARDIAN7_SHOT_FLOAT_TARGET_SPEED] = n * 2.15f;
        // A zero radius around the spawn point lets the spiral open from there without a jump.
        t->floats[GUARDIAN7_SHOT_FLOAT_RADIUS] = 0.0f;
        t->floats[GUARDIAN7_SHOT_FLOAT_CENTRE_X] = t->x;
        t->floats[GUARDIAN7_SHOT_FLOAT_CENTRE_Y] = t->y;
        break;
    case 1:
        t->state = GUARDIAN7_SHOT_HOMING;
        t->floats[GUARDIAN7_SHOT_FLOAT_HEADING] = a;
        // The two sides spin at slightly different rates.
        t->floats[GUARDIAN7_SHOT_FLOAT_SPIN] = forward ? n * 3.258f : -n * 3.25f;
        t->floats[GUARDIAN7_SHOT_FLOAT_TARGET_SPEED] = n * 3.15f;
        break;
    default: {
        t->state = GUARDIAN7_SHOT_STRAIGHT;
        // The spawner supplies the fan angle, so the player's position plays no part. The angle is
        // brought into 0 to 360 (-30 becomes 330) and turned into a velocity that straight() then
        // applies unchanged each frame.
        float h = std::fmod(t->floats[GUARDIAN7_SHOT_FLOAT_ANGLE], 360.0f);
        if (h < 0.0f)
            h += 360.0f;
        t->floats[GUARDIAN7_SHOT_FLOAT_HEADING] = h;
        t->floats[GUARDIAN7_SHOT_FLOAT_SPIN] = forward ? n * 0.28f : -n * 0.28f;
        t->floats[GUARDIAN7_SHOT_FLOAT_VX] = n * 3.45f * std::cos(h * DEG);
        t->floats[GUARDIAN7_SHOT_FLOAT_VY] = n * 3.45f * std::sin(h * DEG);
        t->work[GUARDIAN7_SHOT_WORK_BURST_AT] = 255 - t->ints[GUARDIAN7_SHOT_INT_LEVEL];
        break;
    }
    }
}

bool guardian7_hand_shot_update(Task* t)
{
    const int32_t s = t->state;
    // A flying shot is dropped as soon as its body is gone. A bursting one is left out of this
    // test, so it still finishes and makes its blast.
    if ((s == GUARDIAN7_SHOT_ORBIT || s == GUARDIAN7_SHOT_HOMING || s == GUARDIAN7_SHOT_STRAIGHT) &&
        !TaskRef(t->ptrs[GUARDIAN7_SHOT_PTR_BODY], t->work[GUARDIAN7_SHOT_WORK_BODY_SERIAL]).alive())
        t->state = GUARDIAN7_SHOT_RELEASE;
    obj_refresh_scroll(t);
    switch (t->state) {
    case GUARDIAN7_SHOT_RELEASE:
        // The release has a state of its own that lasts one update, so it runs once, ahead of the
        // fade. Life is the 1 set at creation, or 0 if the hit handler struck the shot down.
        slot_release(t, t->life);
        t->state = GUARDIAN7_SHOT_FADING;
        return true;
    case GUARDIAN7_SHOT_FADING: return fade_out(t);
    default: break;
    }
    alpha_up(t);
    spin(t);
    switch (t->state) {
    case GUARDIAN7_SHOT_ORBIT:
        orbit(t);
        return !off_screen(t);
    case GUARDIAN7_SHOT_HOMING:
        homing(t);
        return !off_screen(t);
    case GUARDIAN7_SHOT_STRAIGHT: return straight(t);
    case GUARDIAN7_SHOT_BURST: return burst(t);
    default: return true;
    }
}

void guardian7_hand_shot_post_update(Task* t)
{
    const int32_t damage = t->ints[GUARDIAN7_SHOT_INT_DAMAGE];
    // Boxes follow the state. Released and fading shots match no case, so they register nothing
    // while they fade out.
    switch (t->state) {
    case GUARDIAN7_SHOT_ORBIT:
        shot_box(t, HITBOX_BLOCKABLE_SHOT, damage);
        shot_box(t, HITBOX_CREATURE_BODY, 0);
        break;
    case GUARDIAN7_SHOT_HOMING:
        shot_box(t, HITBOX_BLOCKABLE_SHOT, damage);
        shot_box(t, HITBOX_WEAPON_TARGET, ARMOUR);
        break;
    case GUARDIAN7_SHOT_STRAIGHT:
    case GUARDIAN7_SHOT_BURST: shot_box(t, HITBOX_WEAPON_TARGET, ARMOUR); break;
    default: break;
    }
}

bool guardian7_hand_shot_hit(Task* t)
{
    auto& c = t->sprite.corner_colours;
    if (c[0][0] != 0)
        for (auto& corner : c)
            corner[0] = uint8_t(corner[0] - FADE_STEP);
    // Damage is looked at first, so a spiral struck in the same frame as a contact is defeated.
    // With no damage, attack_hit decides: 1 plays a sound and ends the shot, 2 ends it silently,
    // and other values let it fly on.
    if (t->damage <= 0) {
        if (t->attack_hit == 1) {
            play(SE_STRUCK, 100.0f / 127.0f, 0.0f);
            return false;
        }
        return t->attack_hit != 2;
    }
    switch (t->ints[GUARDIAN7_SHOT_INT_MODE]) {
    case 0:
        fx_spawn_hit_spark(t, t->x - BOX_HALF_X, t->y - BOX_HALF_Y, BOX_W, BOX_H, 0);
        if (flag_words[0] & FW0_TIME_STOP)
            se_play(SE_TIME_STOP_KILL, PRIORITY);
        fx_spawn_defeat_effect(SMALL_DEFEAT, t, 0, 0, t->x, t->y, 0);
        // Clearing both handlers stops further hits and boxes, so the shot cannot be defeated
        // twice while it fades. The next update sees the release state, gives up the slot with
        // life 0 and begins the fade.
        t->after_hit_fn = nullptr;
        t->post_update_fn = nullptr;
        t->life = 0;
        t->state = GUARDIAN7_SHOT_RELEASE;
        break;
    case 1: {
        play(SE_ARMOUR, 100.0f / 127.0f, 0.0f);
        for (auto& corner : c)
            corner[2] = 255;
        // Knocked away: the heading from the player's aim point to the shot.
        if (player_ref_valid && player_ref) {
            // The operands are the reverse of angle_to_player(), so the result points away: a shot
            // 40 pixels above the aim point gives -90, stored as 270, and flies up. Speed is
            // untouched, so a shot still below the steering limit will start turning back.
            float a = std::atan2(t->y - (player_ref->base_y + AIM_Y), t->x - (player_ref->base_x + AIM_X)) / DEG;
            t->floats[GUARDIAN7_SHOT_FLOAT_HEADING] = a < 0.0f ? a + 360.0f : a;
        }
        break;
    }
    default: break;
    }
    return true;
}

void guardian7_hand_shot_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    anim_draw_cell(GUARDIAN7_SET_BODY, t->anim_seq, t, uint16_t(int32_t(t->floats[GUARDIAN7_SHOT_FLOAT_SPIN_ANGLE])),
                   1.0f, 1.0f, 0.0f, 0.0f, -20.0f, -20.0f);
}

// ================================================================ scatter shot

void guardian7_scatter_shot_create(Task* t)
{
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    const float speed = float(t->ints[GUARDIAN7_SCATTER_INT_SPEED] + 1) * 1.95f;
    // One of 32 directions, 11.25 degrees apart. A roll of 3 gives 33.75 degrees: the flight uses
    // that value, while the drawn rotation drops the fraction and uses 33.
    const float angle = float(rng_below(32)) * 11.25f;
    t->work[GUARDIAN7_SCATTER_WORK_ROTATION] = int32_t(angle);
    const float r = angle * DEG;
    t->floats[GUARDIAN7_SCATTER_FLOAT_VX] = speed * std::cos(r);
    t->floats[GUARDIAN7_SCATTER_FLOAT_VY] = speed * std::sin(r);
    t->floats[GUARDIAN7_SCATTER_FLOAT_ANGLE] = r;
    t->sprite.valid = 0;
    // Opaque from the first frame, unlike the hand shots; the update has no fade-in.
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    // The look picks both the artwork and the draw queue: 0 uses the guardian's own set in the
    // layered queue, 1 and everything else use other sets through the self queue.
    const int32_t look = t->ints[GUARDIAN7_SCATTER_INT_LOOK];
    if (look == 0) {
        t->work[GUARDIAN7_SCATTER_WORK_SET] = GUARDIAN7_SET_BODY;
        t->anim_seq = GUARDIAN7_CELL_SCATTER;
        t->layer = SCATTER_LAYER;
        t->queue_draw_fn = drawq_enqueue_layered;
        sprite_init_on_field_texture(&t->sprite);
    } else {
        t->layer = 0;
        t->queue_draw_fn = drawq_enqueue_self;
        if (look == 1) {
            t->work[GUARDIAN7_SCATTER_WORK_SET] = SCATTER_FIELD_SET;
            t->anim_seq = SCATTER_FIELD_CELL;
            sprite_init_on_field_texture(&t->sprite);
        } else {
            t->work[GUARDIAN7_SCATTER_WORK_SET] = SCATTER_AREA_SET;
            t->anim_seq = SCATTER_AREA_CELL;
            room_init_tile_sprite(&t->sprite, t->field_buf);
            sprite_set_colours(&t->sprite, 0, 0, 0, 255);
        }
    }
    t->update_fn = guardian7_scatter_shot_update;
    t->after_hit_fn = guardian7_scatter_shot_hit;
    t->post_update_fn = guardian7_scatter_shot_post_update;
    t->draw_fn = guardian7_scatter_shot_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
    t->state = GUARDIAN7_SCATTER_FLYING;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    se_play_entry(se_entry_for_id(SE_SCATTER), SE_SCATTER, PRIORITY, 97.0f / 127.0f, 175.0f, 0.5f);
}

bool guardian7_scatter_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case GUARDIAN7_SCATTER_FLYING: {
        t->x += t->floats[GUARDIAN7_SCATTER_FLOAT_VX];
        t->y += t->floats[GUARDIAN7_SCATTER_FLOAT_VY];
        float x, y;
        room_screen_of(t, &x, &y);
        // There is no margin here, and the test follows the move, so a shot spawned off screen
        // ends on its first update unless that step brings it in.
        return x >= 0.0f && x <= SCREEN_W && y >= 0.0f && y <= SCREEN_H;
    }
    case GUARDIAN7_SCATTER_RELEASE:
        slot_release(t, t->life);
        t->state = GUARDIAN7_SCATTER_FADING;
        return true;
    default: return fade_out(t);
    }
}

void guardian7_scatter_shot_post_update(Task* t)
{
    // No state check is needed: the hit handler clears this callback when it starts the release.
    // Both boxes cover the same 29 by 30 area, but only the first carries damage.
    float x, y;
    room_screen_of(t, &x, &y);
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[GUARDIAN7_SCATTER_INT_DAMAGE], x - 15.0f, y - 15.0f, 29.0f, 30.0f,
                    t, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x - 15.0f, y - 15.0f, 29.0f, 30.0f, t, 0, 0, 0);
}

bool guardian7_scatter_shot_hit(Task* t)
{
    // Contact is tested before damage, the reverse of the hand shot: if both arrive in one frame,
    // this shot ends at once with no defeat effect or fade.
    if (t->attack_hit != 0) {
        if (t->attack_hit == 1)
            play(SE_STRUCK, 100.0f / 127.0f, 0.0f);
        return false;
    }
    if (t->damage > 0) {
        t->state = GUARDIAN7_SCATTER_RELEASE;
        t->life = 0;
        const float a = t->floats[GUARDIAN7_SCATTER_FLOAT_ANGLE];
        // The effect sits 13 pixels ahead along the flight path; a heading of 90 degrees puts it
        // 13 lower on screen.
        fx_spawn_defeat_effect(SMALL_DEFEAT, t, 0, 0, t->x + 13.0f * std::cos(a), t->y + 13.0f * std::sin(a), 0);
        t->after_hit_fn = nullptr;
        t->post_update_fn = nullptr;
    }
    return true;
}

void guardian7_scatter_shot_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    anim_draw_cell(uint16_t(t->work[GUARDIAN7_SCATTER_WORK_SET]), t->anim_seq, t,
                   uint16_t(t->work[GUARDIAN7_SCATTER_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f, -36.0f, -7.0f);
}
