// Guardian 5's drones: they glide in, then by turns take aim; with the player
// outside 30 degrees of their facing they dash in one of five patterns (never
// the last one) while turning toward it, else they fire a laser that grows to
// the screen's edge, hold it and let it fly. One blow kills a drone; all fade
// when the body's life is spent or the arena has ended.
#include "guardians/guardian5/guardian5.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/time_stop.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Facing, target and turn are kept in degrees, while a drone's move direction is kept in radians,
// so DEG is applied where one becomes the other.
constexpr float PI = 3.14159265358979f, DEG = PI / 180.0f;

enum : int32_t {
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    CELL_LASER = 58,
    WAIT_FRAMES = 10,  // before each aim
    AIM_CONE = 30,
    FLASH_STEP = 15,
    GLOW_STEP = 51,
    FADE_STEP = 15,
    MUZZLE_PART = 6,
    LASER_STEP = 5,
    // Drone slots.
    PTR_ARENA = 0,
    PTR_MODEL = 1,
    PTR_LASER = 2,
    PTR_BODY = 3,
    INT_CONTACT = 0,
    INT_WAIT = 1,
    WORK_FRAMES = 0,
    WORK_ARENA_SERIAL = 1,
    // Takes the pattern's number when a dash begins, but dash() only tests whether it is at least
    // 1, so it acts as a flag for the opening frames.
    WORK_HOLD = 2,
    WORK_GLOW = 3,
    WORK_PATTERN = 4,
    WORK_BODY_SERIAL = 5,
    WORK_LASER_SERIAL = 6,
    FLOAT_DASH = 0,
    FLOAT_DIRECTION = 1,
    FLOAT_SPEED = 2,
    FLOAT_FACING = 3,
    FLOAT_TARGET = 4,
    FLOAT_TURN = 5,
    GLIDE = 0,
    AIM = 1,
    DASH = 2,
    FIRE = 3,
    HOLD = 4,
    DYING = 5,
    // Laser slots.
    LASER_PTR_DRONE = 0,
    LASER_WORK_DRONE_SERIAL = 1,
    LASER_INT_DAMAGE = 0,
    LASER_FLOAT_DIRECTION = 0,
    LASER_FLOAT_LENGTH = 1,
    LASER_FLOAT_COS = 2,
    LASER_FLOAT_SIN = 3,
    LASER_ATTACHED = 0,
    LASER_RELEASED = 1,
};

// The next pattern by the previous one (rows 1..5, 5 also any other) and the roll's
// group: {0, 2, 9}, {1, 3, 7}, {4, 6, 10}, {5, 8, 11}.
constexpr int32_t next_pattern[5][4] = {{3, 4, 5, 2}, {3, 4, 5, 1}, {1, 4, 5, 2}, {3, 1, 5, 2}, {3, 4, 1, 2}};
// Each group holds three of the twelve rolls, so an even roll makes the four patterns of a row
// equally likely. No row holds its own number. After pattern 3, roll 6 falls in group 2 and gives
// pattern 5.
constexpr int32_t roll_group[12] = {0, 1, 0, 1, 2, 3, 2, 1, 3, 0, 2, 3};
// Move direction about the facing, by pattern 1..5.
constexpr float pattern_turn[5] = {270.0f, 90.0f, 0.0f, 40.0f, 320.0f};

// Brings an angle into 0 up to but not including 360 by whole turns: -30 gives 330 and 360 gives
// 0.
float into_circle(float a)
{
    while (a < 0.0f)
        a += 360.0f;
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// With no valid player this returns the drone's own facing, so the offset found in AIM is 0 and
// the drone fires straight ahead.
float angle_to_player(const Task* d)
{
    const Task* p = player_ref_valid ? player_ref : nullptr;
    if (!p)
        return d->floats[FLOAT_FACING];
    float a = std::atan2(p->base_y - d->y, p->base_x - d->x) / DEG;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}

// Key 1 also switches guardian5_bit_draw from anim_draw_parts to its own quads turned by the
// facing.
void set_facing_pose(Task* d)
{
    if (AnimInstance* m = static_cast<AnimInstance*>(d->ptrs[PTR_MODEL])) {
        anim_set_key(1, m);
        anim_scale_rotate(m, 1.0f, d->floats[FLOAT_FACING]);
    }
}

// Here a is the bearing to the player and turn the signed angle still to be turned, both in
// degrees. The caller must store FLOAT_TARGET first, because the off-screen path copies it into
// the facing. Speed and state are left to the caller too.
void pick_move(Task* d, float a, float turn)
{
    float vx, vy;
    room_get_scroll(d->view, &vx, &vy);
    const float dx = d->x - vx, dy = d->y - vy;
    // Thirty pixels or more outside the 640 by 480 view the table is bypassed, and the drone heads
    // straight for the player, already facing it. Recording pattern 3 makes the next roll choose
    // among the others.
    if (dx >= 670.0f || dx <= -30.0f || dy <= -30.0f || dy >= 510.0f) {
        d->floats[FLOAT_DIRECTION] = a * DEG;
        d->work[WORK_PATTERN] = 3;
        d->work[WORK_HOLD] = 3;
        d->floats[FLOAT_FACING] = d->floats[FLOAT_TARGET];
        d->floats[FLOAT_TURN] = 0.0f;
        return;
    }
    const int32_t r = rng_below(12);
    const int32_t last = d->work[WORK_PATTERN];
    // Pattern 5 and values out of range share the last row, so the index stays inside the table.
    const int32_t row = last >= 1 && last <= 4 ? last - 1 : 4;
    const int32_t pattern = next_pattern[row][roll_group[r]];
    d->work[WORK_PATTERN] = pattern;
    d->work[WORK_HOLD] = pattern;
    float m = d->floats[FLOAT_FACING] + pattern_turn[pattern - 1];
    // Both addends stay within one turn, so a single subtraction is enough: facing 180 with
    // pattern 1 gives 450, then 90.
    if (m > 360.0f)
        m -= 360.0f;
    d->floats[FLOAT_DIRECTION] = m * DEG;
    d->floats[FLOAT_TURN] = turn;
}

void aim(Task* d)
{
    const float a = angle_to_player(d);
    d->floats[FLOAT_TARGET] = a;
    pick_move(d, a, a - d->floats[FLOAT_FACING]);
}

// While the hold is set the drone flies at full speed without turning; then it brakes and turns
// together until both are done. From speed 1.87 that makes four held frames and 21 braking ones.
void dash(Task* d, float vy)
{
    int32_t& glow = d->work[WORK_GLOW];
    // Fades out the muzzle glow left from the shot; a full 255 is gone in five frames.
    if (glow > 0)
        glow = glow < GLOW_STEP ? 0 : glow - GLOW_STEP;
    int32_t& hold = d->work[WORK_HOLD];
    if (hold >= 1) {
        // Counts from 0, which both ways into DASH have set. The fourth frame clears the hold, and
        // braking begins on the next.
        if (++d->work[WORK_FRAMES] > 3)
            hold = 0;
    } else {
        float& speed = d->floats[FLOAT_SPEED];
        speed -= speed * 0.085f;
        float& turn = d->floats[FLOAT_TURN];
        if (turn != 0.0f) {
            // Three quarters of the remaining turn go each frame: 90 leaves 22.5, 5.6, 1.4 and
            // then 0.35, which is under half a degree and snaps to the target.
            const float step = turn * 0.75f;
            d->floats[FLOAT_FACING] = into_circle(d->floats[FLOAT_FACING] + step);
            turn -= step;
            if (std::fabs(turn) < 0.5f) {
                d->floats[FLOAT_FACING] = d->floats[FLOAT_TARGET];
                turn = 0.0f;
            }
        }
        set_facing_pose(d);
        // The exact comparison with 0 works because the snap above writes 0. The small speed left
        // over moves the drone once more below, then lies unused until a new dash sets it.
        if (turn == 0.0f && speed > -0.3f && speed < 0.3f) {
            d->state = AIM;
            d->work[WORK_FRAMES] = 0;
        }
    }
    d->x += std::cos(d->floats[FLOAT_DIRECTION]) * d->floats[FLOAT_SPEED];
    d->y += std::sin(d->floats[FLOAT_DIRECTION]) * d->floats[FLOAT_SPEED];
    // Height is bounded here but the horizontal position is not, so it is the off-screen test in
    // pick_move that brings a drone back from the sides.
    if (d->y - vy < 40.0f)
        d->y = vy + 40.0f;
    else if (d->y - vy > 440.0f)
        d->y = vy + 440.0f;
}

// The muzzle offset starts from the same -35, -27 origin as the drawing, so the beam leaves from
// the part as shown. The frame counter is still 0 from AIM, and HOLD counts on from there.
void fire(Task* d, const Task* arena)
{
    const GuardianPartPose p = guardian_part_pose(static_cast<AnimInstance*>(d->ptrs[PTR_MODEL]), MUZZLE_PART);
    world_spawn_at(d->x - 35.0f + p.x, d->y - 27.0f + p.y);
    task_push_int(arena ? arena->ints[6] : 0);
    task_push_float(d->floats[FLOAT_FACING]);
    task_push_ptr(d);
    Task* laser = slot_spawn(int16_t(d->list + 1), guardian5_bit_laser_create);
    // If no laser could be spawned the serial is 0, and HOLD still runs its time with nothing to
    // release.
    d->ptrs[PTR_LASER] = laser;
    d->work[WORK_LASER_SERIAL] = laser ? int32_t(laser->serial) : 0;
    guardian5_play(128, 1.0f, 75.0f);
    d->state = HOLD;
}

}  // namespace

void guardian5_drone_create(Task* d)
{
    Task* arena = static_cast<Task*>(d->ptrs[PTR_ARENA]);
    Task* body = static_cast<Task*>(d->ptrs[1]);
    // The body arrives in slot 1, which is the model's slot from here on, so it has to move to
    // slot 3 before the model is stored.
    d->ptrs[PTR_BODY] = body;
    d->work[WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    d->work[WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;
    AnimInstance* m = anim_create(GUARDIAN5_SET_BITS);
    d->ptrs[PTR_MODEL] = m;
    anim_set_sequence(0, m, 0);
    anim_scale_rotate(m, 1.0f, 180.0f);
    d->ptrs[PTR_LASER] = nullptr;
    d->work[WORK_LASER_SERIAL] = 0;
    d->ints[INT_WAIT] = WAIT_FRAMES;
    // A missing arena or a negative level counts as 0. Level 0 gives a dash speed of 1.87 and
    // level 2 gives 5.61.
    const int32_t level = arena && arena->ints[3] > 0 ? arena->ints[3] : 0;
    d->floats[FLOAT_DASH] = float(level + 1) * 1.87f;
    d->floats[FLOAT_DIRECTION] = PI;
    d->floats[FLOAT_SPEED] = d->floats[FLOAT_DASH];
    d->floats[FLOAT_FACING] = 180.0f;
    d->floats[FLOAT_TARGET] = 180.0f;
    d->floats[FLOAT_TURN] = 0.0f;
    d->work[WORK_FRAMES] = 0;
    d->work[WORK_HOLD] = 3;
    d->work[WORK_GLOW] = 0;
    // Counts as having just moved by pattern 3, so the first rolled dash is one of the other four.
    d->work[WORK_PATTERN] = 3;
    d->depth = object_depth_base + 7;
    d->z = float(int16_t(d->depth));
    d->layer = d->ints[INT_CONTACT] + 21;
    guardian5_init_sprite(d);
    // From 0, a blow of any positive damage takes life below 1.
    d->life = 0;
    d->orient = 0;
    d->anim_seq = 0;
    d->state = GLIDE;
    d->pause_mask = TASK_PAUSE_TRANSITION;
    d->update_fn = guardian5_bit_update;
    d->after_hit_fn = guardian5_bit_hit;
    d->post_update_fn = guardian5_bit_post_update;
    d->queue_draw_fn = drawq_enqueue_layered;
    d->draw_fn = guardian5_bit_draw;
    d->destroy_fn = obj_destroy_free_anim_p1;
}

bool guardian5_bit_update(Task* d)
{
    Task* arena = TaskRef(d->ptrs[PTR_ARENA], d->work[WORK_ARENA_SERIAL]).get();
    // After this block the states before DYING can rely on an arena, since a missing one has just
    // turned them into DYING.
    if (d->state < DYING) {
        const Task* body = TaskRef(d->ptrs[PTR_BODY], d->work[WORK_BODY_SERIAL]).get();
        // A body gone counts as spent.
        if (!arena || !body || body->life < 1) {
            d->ptrs[PTR_ARENA] = nullptr;
            d->life = 0;
            d->state = DYING;
            arena = nullptr;
        }
    }
    float vx, vy;
    room_get_scroll(d->view, &vx, &vy);
    float& speed = d->floats[FLOAT_SPEED];
    switch (d->state) {
    case GLIDE:
        d->x -= speed;
        // An eighth of the speed is lost per frame, so 1.87 takes 14 frames to fall under 0.3.
        speed -= speed * 0.125f;
        if (speed < 0.3f) {
            speed = 0.0f;
            d->state = AIM;
        }
        break;
    case AIM: {
        // With a wait of 10 the drone acts on the eleventh update.
        if (++d->work[WORK_FRAMES] <= d->ints[INT_WAIT])
            break;
        d->work[WORK_FRAMES] = 0;
        const float a = angle_to_player(d);
        float t = a - d->floats[FLOAT_FACING];
        // Takes the shorter way round: facing 350 with the player at 10 gives -340, then 20, which
        // is inside the cone and means a shot.
        while (t > 180.0f)
            t -= 360.0f;
        while (t < -180.0f)
            t += 360.0f;
        if (t >= float(AIM_CONE) || t <= -float(AIM_CONE)) {
            speed = d->floats[FLOAT_DASH];
            d->state = DASH;
            d->floats[FLOAT_TARGET] = a;
            pick_move(d, a, t);
        } else {
            d->state = FIRE;
        }
        break;
    }
    case DASH:
        dash(d, vy);
        break;
    case FIRE:
        fire(d, arena);
        break;
    case HOLD:
        if (d->work[WORK_GLOW] < 255)
            d->work[WORK_GLOW] = d->work[WORK_GLOW] + GLOW_STEP > 255 ? 255 : d->work[WORK_GLOW] + GLOW_STEP;
        // The arena's ints[5] is the hold time: at 60 the laser is let go on the 61st update.
        if (++d->work[WORK_FRAMES] > (arena ? arena->ints[5] : 0)) {
            d->work[WORK_FRAMES] = 0;
            if (Task* laser = TaskRef(d->ptrs[PTR_LASER], d->work[WORK_LASER_SERIAL]).get())
                laser->state = LASER_RELEASED;
            speed = d->floats[FLOAT_DASH];
            d->state = DASH;
            d->ptrs[PTR_LASER] = nullptr;
            aim(d);
        }
        break;
    default: {
        // Alpha is still 255 on the first fading frame alone, so the slot is released once. Losing
        // 15 a frame, the drone reaches 0 and ends on the 17th.
        if (d->sprite.corner_colours[0][3] == 255)
            slot_release(d, d->life);
        const int32_t a = d->sprite.corner_colours[0][3] - FADE_STEP;
        for (auto& c : d->sprite.corner_colours)
            c[3] = uint8_t(a < 0 ? 0 : a);
        if (a <= 0)
            return false;
        break;
    }
    }
    return true;
}

bool guardian5_bit_hit(Task* d)
{
    // Channel 0 carries the hit flash, set to 255 by a blow and losing 15 per call. Corner 0 can
    // speak for the four because they are written together.
    if (d->sprite.corner_colours[0][0] != 0)
        for (auto& c : d->sprite.corner_colours)
            c[0] = uint8_t(c[0] < FLASH_STEP ? 0 : c[0] - FLASH_STEP);
    if (d->damage <= 0)
        return true;
    fx_spawn_hit_spark(d, d->x - 12.0f, d->y - 12.0f, 23.0f, 23.0f, 0);
    for (auto& c : d->sprite.corner_colours)
        c[0] = 255;
    d->life -= d->damage;
    // The state test keeps a drone that is already fading from being defeated, with its effect, a
    // second time.
    if (d->life < 1 && d->state < DYING) {
        d->state = DYING;
        d->work[WORK_FRAMES] = 0;
        if (flag_words[0] & TIME_STOP_FW0_STOPPED)
            guardian5_play(21, 100.0f / 127.0f, 0.0f);
        fx_spawn_defeat_effect(0, d, 0, 0, d->x, d->y, 0);
        // Without this callback a killed drone registers no more hitboxes while it fades.
        d->post_update_fn = nullptr;
    } else {
        guardian5_play(21, 100.0f / 127.0f, 0.0f);
    }
    return true;
}

void guardian5_bit_post_update(Task* d)
{
    float vx, vy;
    room_get_scroll(d->view, &vx, &vy);
    const float x = d->x - vx - 12.0f, y = d->y - vy - 12.0f;
    // The same 23 by 23 box is registered twice, once to deal contact damage and once as the body
    // that can be struck.
    hitbox_register(HITBOX_CREATURE_ATTACK, d->ints[INT_CONTACT], x, y, 23.0f, 23.0f, d, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, 23.0f, 23.0f, d, 0, 0, 0);
}

void guardian5_bit_draw(Task* d)
{
    AnimInstance* m = static_cast<AnimInstance*>(d->ptrs[PTR_MODEL]);
    gx_set_blend_preset(BLEND_ALPHA);
    if (!m || m->key == 0) {
        anim_draw_parts(d, m, -35.0f, -27.0f, 0.0f, 0.0f, 0);
        return;
    }
    float vx, vy;
    room_get_scroll(d->view, &vx, &vy);
    const uint8_t alpha = d->sprite.corner_colours[0][3];
    // Draws one part's cell turned about that part's own point; a part with no pose or cell at
    // present is left out.
    const auto part_quad = [&](int id, uint8_t a) {
        const AnimPartState* part = m->parts_by_id[id];
        if (!part || !part->pose || !part->pose->cell || d->sprite.valid == 0)
            return;
        const AnimCell* c = part->pose->cell;
        const float px = d->x - vx - 35.0f + part->x, py = d->y - vy - 27.0f + part->y;
        sprite_set_uv_rect(&d->sprite, c->x, c->y, c->width, c->height);
        sprite_bind_texture(&d->sprite);
        gx_begin(GX_QUADS, 4);
        math_set_rotation_about(d->floats[FLOAT_FACING], px, py);
        anim_draw_quad_snapped_rotated(&d->sprite, px - 25.0f, py - 15.0f, d->z, a, 0);
        gx_end();
    };
    part_quad(0, alpha);
    if (d->work[WORK_GLOW] > 0) {
        gx_set_blend_preset(BLEND_ADD);
        part_quad(MUZZLE_PART, uint8_t(d->work[WORK_GLOW]));
    }
}

// ================================================================ laser

void guardian5_bit_laser_create(Task* l)
{
    Task* drone = static_cast<Task*>(l->ptrs[LASER_PTR_DRONE]);
    l->work[LASER_WORK_DRONE_SERIAL] = drone ? int32_t(drone->serial) : 0;
    // The laser's direction is in degrees, unlike the drone's. Sine and cosine are taken once
    // because the direction stays as spawned.
    const float a = l->floats[LASER_FLOAT_DIRECTION] * DEG;
    l->floats[LASER_FLOAT_COS] = std::cos(a);
    l->floats[LASER_FLOAT_SIN] = std::sin(a);
    l->floats[LASER_FLOAT_LENGTH] = 0.0f;
    l->layer = l->ints[LASER_INT_DAMAGE] + 21;
    l->depth = foreground_depth;
    l->z = float(int16_t(l->depth));
    guardian5_init_sprite(l);
    l->life = 0;
    l->state = LASER_ATTACHED;
    l->pause_mask = TASK_PAUSE_TRANSITION;
    l->update_fn = guardian5_bit_laser_update;
    l->post_update_fn = guardian5_bit_laser_post_update;
    l->queue_draw_fn = drawq_enqueue_layered;
    l->draw_fn = guardian5_bit_laser_draw;
    l->destroy_fn = obj_destroy_release_slot;
    l->after_hit_fn = nullptr;
}

// While attached, the near end stays put and the far end grows; once released, the length is fixed
// and the whole beam travels 5 pixels a frame.
bool guardian5_bit_laser_update(Task* l)
{
    float vx, vy;
    room_get_scroll(l->view, &vx, &vy);
    float& length = l->floats[LASER_FLOAT_LENGTH];
    const float c = l->floats[LASER_FLOAT_COS], s = l->floats[LASER_FLOAT_SIN];
    if (l->state == LASER_ATTACHED) {
        length += float(LASER_STEP);
        // A laser whose drone is gone lets itself go, since nobody is left to release it.
        if (!TaskRef(l->ptrs[LASER_PTR_DRONE], l->work[LASER_WORK_DRONE_SERIAL]).alive())
            l->state = LASER_RELEASED;
        const float tx = l->x - vx + length * c, ty = l->y - vy + length * s;
        // Growth past the border is taken back, so the length settles within one step of it.
        if (tx < -10.0f || tx > 650.0f || ty < 0.0f || ty >= 480.0f)
            length -= float(LASER_STEP);
        return true;
    }
    l->x += c * float(LASER_STEP);
    l->y += s * float(LASER_STEP);
    const float x = l->x - vx, y = l->y - vy;
    // The tested point is the rear end. Allowing a full length on each side suits a beam pointing
    // any way: at length 200 it ends left of -200 or right of 840.
    return !(x < -length || x > 640.0f + length || y < -length || y > 480.0f + length);
}

void guardian5_bit_laser_post_update(Task* l)
{
    const float length = l->floats[LASER_FLOAT_LENGTH];
    if (length <= 0.0f)
        return;
    float vx, vy;
    room_get_scroll(l->view, &vx, &vy);
    const float c = l->floats[LASER_FLOAT_COS], s = l->floats[LASER_FLOAT_SIN];
    // A row of small boxes follows the slanted beam, which one upright box could not. Length 200
    // gives 40 boxes, the last at 195.
    for (float t = 0.0f; t < length; t += float(LASER_STEP))
        hitbox_register(HITBOX_CREATURE_ATTACK, l->ints[LASER_INT_DAMAGE], l->x - vx + t * c - 2.0f,
                        l->y - vy + t * s - 2.0f, 3.0f, 3.0f, l, 0, 0, 0);
}

void guardian5_bit_laser_draw(Task* l)
{
    const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
    if (!set || CELL_LASER >= set->cell_count || l->sprite.valid == 0)
        return;
    float vx, vy;
    room_get_scroll(l->view, &vx, &vy);
    const float px = l->x - vx, py = l->y - vy;
    const AnimCell* c = &set->cells[CELL_LASER];
    sprite_set_uv_rect(&l->sprite, c->x, c->y, c->width, c->height);
    // Written after the uv rectangle, so that the cell is stretched to the beam's current length.
    l->sprite.width = l->floats[LASER_FLOAT_LENGTH];
    sprite_bind_texture(&l->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 4);
    math_set_rotation_about(l->floats[LASER_FLOAT_DIRECTION], px, py);
    anim_draw_quad_snapped_rotated(&l->sprite, px, py - 3.0f, l->z, l->sprite.corner_colours[0][3], 0);
    gx_end();
}
