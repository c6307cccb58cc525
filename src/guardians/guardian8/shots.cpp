// The final guardian's ground shot, which flies to the floor and rises there as
// a fading pillar of flame, and its fast shot, a bolt that flies straight off
// the screen. The last form and the attack emitter fire both.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/last_form.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/room.h"

namespace {

// Runs two kinds of shot as tasks built from the same pieces: a create picks the texture and cell
// set by look, hands the callbacks to shot_start and turns the pushed heading into a velocity.
// From then on update moves the shot, post-update registers its boxes, after-hit reads attack_hit
// and draw picks the cell. A false from update or after-hit ends the shot. Slot numbers overlap:
// FLOAT_HEADING and FLOAT_VX are both 0, so the heading must be read before a velocity is stored.
enum : int32_t {
    INT_SPEED = 0,
    INT_LOOK = 0,  // the fast shot's
    INT_DAMAGE = 1,
    INT_GROUND_LOOK = 2,
    WORK_TIMER = 0,
    WORK_SET = 1,
    WORK_ANGLE = 2,
    WORK_FIRST_CELL = 4,
    FLOAT_HEADING = 0,
    FLOAT_VX = 0,
    FLOAT_VY = 1,
    FLOAT_SCALE = 2,
    FLYING = 0,
    PILLAR = 1,
    LANDED_FRAME = 8,
    FLIGHT_FRAMES = 8,
    FRAME_TIME = 2,
    GROUND_CELL_FIELD = 5,
    GROUND_CELL_AREA = 4,
    FAST_CELL_FIELD = 18,
    FAST_CELL_AREA = 17,
    PILLAR_FADE = 5,
    PILLAR_BOX_ALPHA = 125,
    SE_LAUNCH = 51,
    SE_LANDED = 85,
    SE_BLOCKED = 6,
    SE_STRUCK = 7,
    SE_BOLT = 126,
    SE_BOLT_LOW = 142,
    SE_PRIORITY = 15,
    SE_BOLT_PRIORITY = 14,
    BLEND_ADD = 4,
    BOX_SECOND_ATTRIBUTE = 2,
};

constexpr float PI = 3.14159265358979f;
constexpr float LEVEL_SPEED = 3.57f, FAST_SPEED = 20.0f;
constexpr float FLOOR_Y = 440.0f, RIGHT_EDGE = 600.0f;
constexpr float PILLAR_GROWN = 1.7f, PILLAR_GROW = 0.098f, PILLAR_CREEP = 0.038f;
constexpr float FAST_LEFT = -80.0f, FAST_RIGHT = 720.0f, FAST_TOP = -80.0f, FAST_BOTTOM = 560.0f;

void play(int id, int priority, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, priority, volume, pitch, 0.5f);
}

// The sprite on the field texture (look 0) or on its field buffer's area texture.
void sprite_for_look(Task* t, bool area)
{
    t->sprite.valid = 0;
    if (area) {
        room_init_tile_sprite(&t->sprite, t->field_buf);
        sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    } else {
        sprite_init_on_field_texture(&t->sprite);
    }
}

void shot_start(Task* t, int32_t depth, TaskBoolFn update, TaskBoolFn hit, TaskFn post_update, TaskFn draw)
{
    t->depth = depth;
    t->z = float(depth);
    t->layer = 0;
    t->life = 1;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = update;
    t->after_hit_fn = hit;
    t->post_update_fn = post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = draw;
    t->destroy_fn = obj_destroy_release_slot;
}

float radians(float degrees)
{
    return degrees * PI / 180.0f;
}

void land(Task* t)
{
    t->state = PILLAR;
    t->anim_seq = LANDED_FRAME;
    play(SE_LANDED, SE_PRIORITY, 1.0f, 37.5f);
}

// False once the flight ends unlanded.
bool fly(Task* t)
{
    // The timer passes FRAME_TIME on every third update, so a flight cell lasts three updates and
    // the sequence loops through 0 to 7; 8 is kept for the pillar.
    if (++t->work[WORK_TIMER] > FRAME_TIME) {
        t->work[WORK_TIMER] = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % FLIGHT_FRAMES);
    }
    t->x += t->floats[FLOAT_VX];
    t->y += t->floats[FLOAT_VY];
    float sy = t->y - t->draw_y;
    if (t->ints[INT_GROUND_LOOK] == 0) {
        // The field look lands on a flat floor. A shot that steps from screen height 438 to 447 is
        // pulled back to 440, so the pillar stands on the line.
        if (sy > FLOOR_Y) {
            t->y = t->draw_y + FLOOR_Y;
            land(t);
        } else if (sy < 0.0f) {
            return false;
        }
    } else {
        // The area look needs a floor in the room's collision and ends if it gets below 440
        // without one. A negative distance is how far it has sunk in, so adding it lifts the shot
        // back out.
        if (sy < 0.0f || sy > FLOOR_Y)
            return false;
        const float d = coll_floor_distance(nullptr, t, -20.0f, -10.0f, 39, 10);
        if (d < 0.0f) {
            t->y += d;
            land(t);
        }
    }
    // Applies on the landing update too: a shot that touches down left of 0 or right of 600 ends
    // without becoming a pillar.
    const float sx = t->x - t->draw_x;
    return sx >= 0.0f && sx <= RIGHT_EDGE;
}

}  // namespace

void guardian8_ground_shot_create(Task* t)
{
    const bool area = t->ints[INT_GROUND_LOOK] != 0;
    sprite_for_look(t, area);
    shot_start(t, foreground_depth, guardian8_ground_shot_update, guardian8_ground_shot_hit,
               guardian8_ground_shot_post_update, guardian8_ground_shot_draw);
    t->anim_seq = 0;
    float h = t->floats[FLOAT_HEADING];
    // Mirrored by the heading as it was pushed, before it is brought into range.
    t->orient = h >= 90.0f && h <= 270.0f ? SPRITE_MIRROR : 0;
    t->work[WORK_SET] = area ? GUARDIAN8_SET_AREA : GUARDIAN8_SET_ATTACK;
    // Drawing adds anim_seq to this, so the field look flies through cells 5 to 12 and lands on
    // 13, the area look through 4 to 11 and lands on 12.
    t->work[WORK_FIRST_CELL] = area ? GROUND_CELL_AREA : GROUND_CELL_FIELD;
    t->work[WORK_TIMER] = 0;
    // Into 0..360 by as many turns as it takes: a heading from placement data
    // may lie far out.
    if (!std::isfinite(h)) {
        h = 0.0f;
    } else if (h < 0.0f || h > 360.0f) {
        // fmod keeps the sign of its input: -450 becomes -90, and the added turn makes it 270.
        h = std::fmod(h, 360.0f);
        if (h < 0.0f)
            h += 360.0f;
    }
    const float speed = float(t->ints[INT_SPEED] + 1) * LEVEL_SPEED;
    t->floats[FLOAT_VX] = speed * std::cos(radians(h));
    t->floats[FLOAT_VY] = speed * std::sin(radians(h));
    t->floats[FLOAT_SCALE] = 1.0f;
    play(SE_LAUNCH, SE_PRIORITY, 1.0f, -37.5f);
}

bool guardian8_ground_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == FLYING)
        return fly(t);
    const uint8_t a = guardian8_alpha(t);
    if (a == 0)
        return false;
    float& scale = t->floats[FLOAT_SCALE];
    // Growth comes first, fading second. From 1.0 the scale passes 1.7 on the eighth step, at
    // about 1.784; after that it creeps while alpha drops by 5 an update, and the test above ends
    // the task once alpha is found at 0.
    if (scale <= PILLAR_GROWN) {
        scale += PILLAR_GROW;
    } else {
        scale += PILLAR_CREEP;
        sprite_set_colours(&t->sprite, t->sprite.corner_colours[0][0], t->sprite.corner_colours[0][1],
                           t->sprite.corner_colours[0][2], uint8_t(a < PILLAR_FADE ? 0 : a - PILLAR_FADE));
    }
    return true;
}

bool guardian8_ground_shot_hit(Task* t)
{
    // A block ends the shot in flight only; as a pillar it ignores attack_hit and burns on.
    if (t->state != FLYING || t->attack_hit != 1)
        return true;
    play(SE_BLOCKED, SE_PRIORITY, 100.0f / 127.0f, 0.0f);
    return false;
}

void guardian8_ground_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const int32_t damage = t->ints[INT_DAMAGE];
    if (t->state == FLYING) {
        hitbox_register(HITBOX_BLOCKABLE_SHOT, damage, sx - 20.0f, sy - 20.0f, 39.0f, 39.0f, t, 0,
                        BOX_SECOND_ATTRIBUTE, 0);
        return;
    }
    // The flame stops hurting about halfway through its fade: coming down from 255 in fives, the
    // last alpha with a box is 130.
    if (guardian8_alpha(t) <= PILLAR_BOX_ALPHA)
        return;
    // The box stands on the landing point and grows upward with the flame, 25 high at scale 1 and
    // 42.5 at 1.7.
    const float h = 25.0f * t->floats[FLOAT_SCALE];
    hitbox_register(HITBOX_CREATURE_ATTACK, damage, sx - 20.0f, sy - h, 39.0f, h, t, 0, BOX_SECOND_ATTRIBUTE, 0);
}

void guardian8_ground_shot_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    const uint16_t set = uint16_t(t->work[WORK_SET]);
    const uint16_t cell = uint16_t(t->work[WORK_FIRST_CELL] + t->anim_seq);
    if (t->state == FLYING) {
        anim_draw_cell(set, cell, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -30.0f, -30.0f);
    } else {
        const float s = t->floats[FLOAT_SCALE];
        // The upward offset is multiplied by the stretch, so the base stays at the landing height
        // while the flame grows: -40 at scale 1, -68 at 1.7.
        anim_draw_cell(set, cell, t, 0, 1.0f, s, 0.0f, 0.0f, -55.0f, -40.0f * s);
    }
}

void guardian8_fast_shot_create(Task* t)
{
    const bool area = t->ints[INT_LOOK] != 0;
    sprite_for_look(t, area);
    shot_start(t, object_depth_base + 8, guardian8_fast_shot_update, guardian8_fast_shot_hit,
               guardian8_fast_shot_post_update, guardian8_fast_shot_draw);
    t->work[0] = 0;
    t->work[WORK_SET] = area ? GUARDIAN8_SET_AREA : GUARDIAN8_SET_ATTACK;
    t->anim_seq = area ? FAST_CELL_AREA : FAST_CELL_FIELD;
    play(SE_BOLT, SE_BOLT_PRIORITY, (area ? 70.0f : 85.0f) / 127.0f, 450.0f);
    play(SE_BOLT_LOW, SE_BOLT_PRIORITY, (area ? 68.0f : 83.0f) / 127.0f, -50.0f);
    t->orient = 0;
    const float h = t->floats[FLOAT_HEADING];
    // Drawing angles count from straight up, clockwise.
    t->work[WORK_ANGLE] = int32_t(h < 90.0f ? h + 270.0f : h - 90.0f);
    t->floats[FLOAT_VX] = FAST_SPEED * std::cos(radians(h));
    t->floats[FLOAT_VY] = FAST_SPEED * std::sin(radians(h));
}

bool guardian8_fast_shot_update(Task* t)
{
    t->x += t->floats[FLOAT_VX];
    t->y += t->floats[FLOAT_VY];
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // The limits lie 80 units beyond the left and top edges, and the box reaches 34 right and 26
    // down from the position, so it is wholly outside before the bolt ends.
    return sx >= FAST_LEFT && sx <= FAST_RIGHT && sy >= FAST_TOP && sy <= FAST_BOTTOM;
}

bool guardian8_fast_shot_hit(Task* t)
{
    if (t->attack_hit == 1)
        play(SE_STRUCK, SE_PRIORITY, 100.0f / 127.0f, 0.0f);
    return true;
}

void guardian8_fast_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float x = t->x - t->draw_x - 45.0f, y = t->y - t->draw_y - 37.0f;
    // One rectangle, two boxes: the first carries the damage, the second makes the bolt a weapon
    // target.
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[INT_DAMAGE], x, y, 79.0f, 63.0f, t, 0, 0, 0);
    hitbox_register(HITBOX_WEAPON_TARGET, 1, x, y, 79.0f, 63.0f, t, 0, 0, 0);
}

void guardian8_fast_shot_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    anim_draw_cell(uint16_t(t->work[WORK_SET]), t->anim_seq, t, uint16_t(t->work[WORK_ANGLE]), 1.0f, 1.0f, 0.0f,
                   0.0f, -60.0f, -52.0f);
}
