// Guardian 5's finale: the machine sinks and spins while its rider takes a last
// pose and leaps off to the left as a thrown rider. Struck in time, the rider is
// knocked back onto the wreck, which falls, bounces away and starts the victory;
// not struck, it sets off a blast that whitens the screen and ends the game.
#include "guardians/guardian5/guardian5.h"

#include <cmath>
#include <initializer_list>

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian_steps.h"
#include "input/rumble.h"
#include "player/player_end.h"
#include "player/progress.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/fade.h"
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

enum : int32_t {
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    SEQUENCE_LIST = 4,
    // The rider's keys run in order: below 9 he poses while the body sinks, the end of key 9 moves
    // him to key 10, and the end of key 10 throws him.
    LEAP_KEY = 9,
    THROW_KEY = 10,
    // Pose limits are exclusive. During leap and blast pose_on stops once the key reaches 13,
    // while a strike jumps straight to key 14 and plays on until 15.
    BLAST_POSE_KEYS = 13,
    STRUCK_KEY = 14,
    STRUCK_POSE_KEYS = 15,
    RESTART_AFTER = 50,
    RUMBLE_FRAMES = 30,
    FLASH_ALPHA_STEP = 15,
    // Has to stay a multiple of FLASH_ALPHA_STEP, since the flash tests its alpha for equality: 7
    // * 15 = 105.
    FLASH_FADE_AT = 105,
    FLASH_STEP = 15,
    JET_FRAME_PERIOD = 4,
    // The thrown rider's and the flash's slots.
    RIDER_PTR_BODY = 0,
    RIDER_WORK_FRAMES = 0,
    RIDER_WORK_BODY_SERIAL = 1,
    RIDER_INT_CONTACT = 0,
    RIDER_FLOAT_VX = 0,
    RIDER_FLOAT_VY = 1,
    RIDER_FLOAT_FLAME_TILT = 4,
    RIDER_FLOAT_PARABOLA = 5,
    RIDER_FLOAT_VERTEX_X = 6,
    RIDER_FLOAT_VERTEX_Y = 7,
    RIDER_LEAP = 0,
    RIDER_BLAST = 1,
    RIDER_STRUCK = 2,
    FLASH_PTR_RIDER = 0,
    FLASH_WORK_RIDER_SERIAL = 1,
    FLASH_WORK_ALPHA = 2,
    FLASH_FLOAT_SIZE = 0,
};

// Bits of flag_words[2], cleared together when the blast flash ends.
enum : uint32_t {
    FW2_ITEMS_IDLE = 0x1000,
    FW2_BLAST = 0x2000,
};

// Positions such as PLACE_X, SINK_TO, FLOOR_Y, GONE_X, LEAP_CEILING and BLAST_PAST are measured
// from the room scroll, so the code adds or subtracts sx or sy before using them.
constexpr float PLACE_X = 180.0f, SINK_TO = 90.0f, SINK_PULL = 0.025f, SINK_STEP = 2.5f;
constexpr float FALL_GAIN = 0.015f, FALL_TOP = 8.0f, FLOOR_Y = 250.0f, GONE_X = -440.0f;
constexpr float LEAP_GAIN = 0.09f, LEAP_TOP = 6.0f, LEAP_CEILING = -20.0f, BLAST_PAST = -100.0f;
constexpr float BOX_X = 178.0f, BOX_Y = 94.0f, BOX_W = 70.0f, BOX_H = 60.0f;
// AIM_FALL is the extra drop that FALL_GAIN causes over the flight: 0.015 * 30 * 30 / 2 = 6.75.
// Changing FALL_GAIN or FLIGHT_FRAMES means working it out again, or the struck rider misses the
// falling body.
constexpr float FLIGHT_FRAMES = 30.0f, VERTEX_SHARE = 25.0f, AIM_FALL = 6.75f;
constexpr float GLOW_TEXEL_X = 580.0f, GLOW_TEXEL_Y = 40.0f, GLOW_SIDE = 80.0f;

// Brings an angle into the range from 0 up to but not including 360, so -10 becomes 350. The
// upward loop goes first because a tiny negative angle can round to exactly 360, which the second
// loop then turns into 0.
float wrap(float a)
{
    while (a < 0.0f)
        a += 360.0f;
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// Adds n to blue, green and red of every corner while the first corner's red is
// not yet 255.
void brighten(SpriteRecord& s, int n)
{
    // Only this one byte gates the whole sprite, so the other corners stop wherever they are once
    // it is full. Callers can test it for exactly 255 because the sum is capped. The fourth byte,
    // used as alpha when drawing, is left alone.
    if (s.corner_colours[0][0] == 255)
        return;
    for (auto& c : s.corner_colours)
        for (int k = 0; k < 3; k++)
            c[k] = uint8_t(c[k] + n > 255 ? 255 : c[k] + n);
}

// Applies gravity before moving. The speed is tested before the gain is added, so it settles at
// FALL_TOP or less than one gain above it.
void fall(Task* b)
{
    float& vy = b->floats[GUARDIAN5_FLOAT_CLIMB];
    if (vy < FALL_TOP)
        vy += FALL_GAIN;
    b->y += vy;
}

// Turns by the current rate, then moves that rate 4.5% of the way to the target. After the throw
// sets 0.25, a target of 0.01 gives 0.25 - 0.24 * 0.045 = 0.2392 for the next frame.
void spin(Task* b, float toward)
{
    float& rate = b->floats[GUARDIAN5_FLOAT_TILT_STEP];
    b->floats[GUARDIAN5_FLOAT_TILT] = wrap(b->floats[GUARDIAN5_FLOAT_TILT] + rate);
    rate += (toward - rate) * 0.045f;
}

// Both vehicles: while the first is at key 0, its tween; at its end both go to key 1.
void vehicles_open(Task* b, float tempo)
{
    // Once the first vehicle has left key 0 this returns early, so last_pose can call it on each
    // frame of both leap keys.
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    if (!first || first->key != 0 || !anim_tween_step(first))
        return;
    for (int ptr : {GUARDIAN5_PTR_FIRST, GUARDIAN5_PTR_SECOND})
        if (AnimInstance* m = guardian5_model(b, ptr)) {
            anim_set_key(1, m);
            anim_tween_next_key(m, tempo);
        }
}

// Both vehicles tween; when the second completes, the next key for both at 1.0.
void vehicles_break(Task* b)
{
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    AnimInstance* second = guardian5_model(b, GUARDIAN5_PTR_SECOND);
    if (first)
        anim_tween_step(first);
    // The second vehicle alone decides when both move on; the first one's completion is ignored so
    // that their keys advance together. A null entry in the list is skipped by guardian5_step_key.
    if (second && anim_tween_step(second))
        for (AnimInstance* m : {first, second})
            guardian5_step_key(m, 1.0f);
}

// Puts the wreck back on the floor and reverses its speed at 35%, so a fall of 2.0 becomes a rise
// of 0.7. The sideways drift is replaced, not added to, by the given share of the arena's speed
// with its sign flipped.
void bounce(Task* b, const Task* arena, float sy, float share)
{
    b->y = sy + FLOOR_Y;
    b->floats[GUARDIAN5_FLOAT_CLIMB] *= -0.35f;
    b->floats[GUARDIAN5_FLOAT_RAM] = arena->floats[GUARDIAN5_ARENA_FLOAT_SPEED] * -share;
    guardian5_play(139, 1.0f, -225.0f);
    guardian5_play(17, 1.0f, -250.0f);
}

void throw_rider(Task* b)
{
    world_spawn_at(b->x, b->y);
    // The pushed body is what guardian5_rider_create finds in its first pointer slot, so the push
    // has to come before the spawn.
    task_push_ptr(b);
    slot_spawn(b->list, guardian5_rider_create);
    guardian5_play(160, 1.0f, -250.0f);
    const GuardianPartPose p = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_SECOND), 1);
    guardian5_spawn_burst(b, p.x, p.y, 2.0f, 0.0f);
    b->floats[GUARDIAN5_FLOAT_TILT_STEP] = 0.25f;
    b->work[GUARDIAN5_WORK_TIMER] = 0;
    b->state = GUARDIAN5_FALLING;
    // From here the body no longer reacts to hits; the thrown rider carries its own hit handler.
    b->after_hit_fn = nullptr;
    sprite_set_colours(&b->sprite, 0, 0, 0, 255);
}

void last_pose(Task* b, float sx, float sy)
{
    if (slow_motion_frames)
        *slow_motion_frames = 0;
    // Drifts right in steps of 2.5 and clamps on arrival, so the body doesn't overshoot its place.
    // A body already further right is not pulled back.
    if (b->x - sx < PLACE_X) {
        b->x += SINK_STEP;
        if (b->x - sx > PLACE_X)
            b->x = sx + PLACE_X;
    }
    spin(b, -0.01f);
    const float tempo = b->floats[GUARDIAN5_FLOAT_TEMPO];
    AnimInstance* rider = guardian5_model(b, GUARDIAN5_PTR_RIDER);
    // Without a rider model the key counts as 11, past both leap keys, which keeps a null pointer
    // away from the tween calls below.
    const int key = rider ? rider->key : THROW_KEY + 1;
    if (key < LEAP_KEY) {
        // Closes 2.5% of the remaining gap per frame, so the sinking slows as it nears the target
        // height: 100 away moves 2.5, 40 away moves 1.
        b->y += (sy + SINK_TO - b->y) * SINK_PULL;
        guardian5_step(rider, tempo);
        return;
    }
    if (key == LEAP_KEY || key == THROW_KEY) {
        vehicles_open(b, tempo);
        if (anim_tween_step(rider)) {
            if (key == LEAP_KEY) {
                guardian5_step_key(rider, tempo);
            } else {
                guardian5_step_key(rider, tempo);
                throw_rider(b);
            }
        }
        // Moves by the stored speed with no gravity yet. The throw doesn't reset that speed, so
        // the fall that follows starts from it.
        b->y += b->floats[GUARDIAN5_FLOAT_CLIMB];
    }
}

// The first call starts the player's sequence and zeroes the counter; the next 51 calls count, and
// the one that passes 50 restarts the game. Setting ends makes guardian5_finale_state return
// false.
void game_over(Task* b, bool& ends)
{
    fall(b);
    int32_t& frames = b->work[GUARDIAN5_WORK_TIMER];
    if (b->work[GUARDIAN5_WORK_GAME_OVER] == 0) {
        task_push_int(0);
        task_create(SEQUENCE_LIST, player_sequence_create);
        b->work[GUARDIAN5_WORK_GAME_OVER] = 1;
        frames = 0;
    } else if (++frames > RESTART_AFTER) {
        task_kill_tracked_flagged();
        world_restart_game();
        ends = true;
    }
    brighten(b->sprite, 1);
}

// Runs for a single frame, because it moves the state on to the falling wreck itself. It sets a
// slight leftward drift, which lasts until the first bounce replaces it.
void struck_down(Task* b)
{
    b->floats[GUARDIAN5_FLOAT_RAM] = -0.037f;
    guardian5_spawn_burst(b, 260.0f, 150.0f, 7.0f, 0.0f);
    const GuardianPartPose p15 = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_FIRST), 15);
    guardian5_spawn_burst(b, p15.x, p15.y, 0.5f, 0.0f);
    const GuardianPartPose p5 = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_SECOND), 5);
    guardian5_spawn_burst(b, p5.x, p5.y, 0.8f, 40.0f);
    const GuardianPartPose p1 = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_FIRST), 1);
    guardian5_spawn_burst(b, p1.x, p1.y, 1.2f, 310.0f);
    guardian5_play(54, 1.0f, -275.0f);
    sprite_set_colours(&b->sprite, 0, 0, 0, 255);
    b->post_update_fn = nullptr;
    b->state = GUARDIAN5_WRECK_FALLS;
    brighten(b->sprite, 1);
}

void wreck_falls(Task* b, const Task* arena, float sy)
{
    // Tilt is stored from 0 to 360, so it is unwrapped to a signed angle before easing towards
    // -10. A stored 350 becomes -10 and stays put; left as 350 it would be eased the long way
    // round.
    float t = b->floats[GUARDIAN5_FLOAT_TILT];
    if (t > 180.0f)
        t -= 360.0f;
    t += (-10.0f - t) * 0.0015f;
    b->floats[GUARDIAN5_FLOAT_TILT] = wrap(t);
    brighten(b->sprite, 1);
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    // The first vehicle's key tells how far the break-up has come; it is read again after the
    // landing below, since this call may have advanced it.
    if (first && first->key < 2)
        vehicles_break(b);
    fall(b);
    b->x += b->floats[GUARDIAN5_FLOAT_RAM];
    if (b->y - sy > FLOOR_Y) {
        bounce(b, arena, sy, 0.65f);
        // If the wreck lands before the break-up reaches key 2, both vehicles are pushed one key
        // further, whether or not their tween has finished.
        if (first && first->key < 2)
            for (int ptr : {GUARDIAN5_PTR_FIRST, GUARDIAN5_PTR_SECOND})
                guardian5_step_key(guardian5_model(b, ptr), 1.0f);
        b->floats[GUARDIAN5_FLOAT_TILT] = 10.0f;
        b->state = GUARDIAN5_WRECK_BOUNCES;
    }
}

// Returns false once the wreck has left the view on the left, after handing the arena over to its
// victory state. Until then each landing bounces it again and renews its sideways speed.
bool wreck_bounces(Task* b, Task* arena, float sx, float sy)
{
    brighten(b->sprite, 1);
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    if (first && first->key < 3) {
        vehicles_break(b);
        for (int ptr : {GUARDIAN5_PTR_FIRST, GUARDIAN5_PTR_SECOND})
            anim_scale_rotate(guardian5_model(b, ptr), 1.0f, b->floats[GUARDIAN5_FLOAT_TILT]);
    }
    fall(b);
    b->x += b->floats[GUARDIAN5_FLOAT_RAM];
    if (b->x - sx < GONE_X) {
        arena->state = GUARDIAN5_ARENA_VICTORY;
        return false;
    }
    if (b->y - sy > FLOOR_Y)
        bounce(b, arena, sy, 0.85f);
    return true;
}

// ---- thrown rider ----

Task* body_of(const Task* r)
{
    // The serial saved at creation goes with the pointer, so the body is looked up afresh on each
    // use. Callers take null to mean that the body is gone.
    return TaskRef(r->ptrs[RIDER_PTR_BODY], r->work[RIDER_WORK_BODY_SERIAL]).get();
}

AnimInstance* rider_model(const Task* body)
{
    return guardian5_model(body, GUARDIAN5_PTR_RIDER);
}

// The rider's pose plays on while its key is below `keys`.
void pose_on(const Task* body, int keys)
{
    AnimInstance* m = rider_model(body);
    if (m && m->key < keys)
        guardian5_step(m, body->floats[GUARDIAN5_FLOAT_TEMPO]);
}

void blast(Task* r)
{
    guardian5_play(49, 1.0f, -425.0f);
    world_spawn_at(r->x + 220.0f, r->y + 150.0f);
    task_push_ptr(r);
    slot_spawn(r->list, guardian5_blast_flash_create);
    r->state = RIDER_BLAST;
    if (slow_motion_frames)
        *slow_motion_frames = 1;
    // Hits can no longer turn the rider to RIDER_STRUCK. The handler also takes 15 off the
    // corners' first byte on each call, which would work against the 5 per update that brighten
    // adds to reach full white.
    r->after_hit_fn = nullptr;
    task_push_int(0);
    task_push_int(RUMBLE_FRAMES);
    slot_spawn(r->list, rumble_create);
}

// The body lands the rider back on its origin: it ends, the wreck begins.
bool landed(Task* body)
{
    body->state = GUARDIAN5_STRUCK_DOWN;
    guardian5_play(85, 1.0f, -125.0f);
    return false;
}

void flame_quad(Task* r, int cell, bool mirrored, float ax, float ay)
{
    const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
    // Leaves before gx_begin, so a missing cell or invalid sprite never opens a batch without
    // closing it.
    if (!set || cell >= set->cell_count || r->sprite.valid == 0)
        return;
    const AnimCell* c = &set->cells[cell];
    sprite_set_uv_rect(&r->sprite, c->x, c->y, c->width, c->height);
    sprite_bind_texture(&r->sprite);
    gx_begin(GX_QUADS, 4);
    // The rotation is about the anchor, while the quad starts 19 left of it and 42 above. That
    // point of the flame therefore stays fixed on the rider's part whatever the tilt.
    math_set_rotation_about(r->floats[RIDER_FLOAT_FLAME_TILT], ax, ay);
    anim_draw_quad_snapped_rotated(&r->sprite, ax - 19.0f, ay - 42.0f, r->z, r->sprite.corner_colours[0][3],
                                   mirrored ? SPRITE_MIRROR : 0);
    gx_end();
}

}  // namespace

void guardian5_step_key(AnimInstance* m, float speed)
{
    if (!m)
        return;
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, speed);
}

// Runs one frame of the finale and returns false when the body should end. The throw leads from
// FINALE to FALLING, which has no exit of its own: the thrown rider sets either GAME_OVER after
// its blast or STRUCK_DOWN on landing. The struck path then goes through WRECK_FALLS to the
// bouncing handled by default.
bool guardian5_finale_state(Task* b, Task* arena, float sx, float sy)
{
    switch (b->state) {
    case GUARDIAN5_FINALE:
        last_pose(b, sx, sy);
        break;
    case GUARDIAN5_FALLING:
        fall(b);
        spin(b, 0.01f);
        brighten(b->sprite, 1);
        break;
    case GUARDIAN5_GAME_OVER: {
        bool ends = false;
        game_over(b, ends);
        if (ends)
            return false;
        break;
    }
    case GUARDIAN5_STRUCK_DOWN:
        struck_down(b);
        break;
    case GUARDIAN5_WRECK_FALLS:
        wreck_falls(b, arena, sy);
        break;
    default:
        return wreck_bounces(b, arena, sx, sy);
    }
    return true;
}

void guardian5_rider_create(Task* r)
{
    Task* body = static_cast<Task*>(r->ptrs[RIDER_PTR_BODY]);
    r->work[RIDER_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    r->depth = body ? body->depth : object_depth_base;
    r->z = float(int16_t(r->depth));
    r->layer = (body ? body->layer : 0) + 10;
    guardian5_init_sprite(r);
    r->life = 1;
    r->orient = 0;
    r->pause_mask = TASK_PAUSE_TRANSITION;
    // Any value above 2 is drawn as flame frame 3 and is followed by frame 0, so 87 simply starts
    // the cycle on its last frame.
    r->anim_seq = 87;
    r->state = RIDER_LEAP;
    r->ints[RIDER_INT_CONTACT] = body ? body->ints[GUARDIAN5_INT_ANIM_PERIOD] : 0;
    r->floats[RIDER_FLOAT_VX] = -4.0f;
    r->floats[RIDER_FLOAT_VY] = -4.0f;
    r->floats[RIDER_FLOAT_FLAME_TILT] = 30.0f;
    r->work[RIDER_WORK_FRAMES] = 0;
    r->update_fn = guardian5_rider_update;
    r->after_hit_fn = guardian5_rider_hit;
    r->post_update_fn = guardian5_rider_post_update;
    r->queue_draw_fn = drawq_enqueue_layered;
    r->draw_fn = guardian5_rider_draw;
    r->destroy_fn = obj_destroy_release_slot;
}

bool guardian5_rider_update(Task* r)
{
    Task* body = body_of(r);
    if (!body)
        return false;
    float sx, sy;
    room_get_scroll(r->view, &sx, &sy);
    // The counter must exceed 4, so a flame frame lasts 5 updates.
    if (++r->work[RIDER_WORK_FRAMES] > JET_FRAME_PERIOD) {
        r->work[RIDER_WORK_FRAMES] = 0;
        r->anim_seq = uint16_t(r->anim_seq >= 3 ? 0 : r->anim_seq + 1);
    }
    switch (r->state) {
    case RIDER_LEAP: {
        float& vy = r->floats[RIDER_FLOAT_VY];
        if (vy < LEAP_TOP)
            vy += LEAP_GAIN;
        r->x += r->floats[RIDER_FLOAT_VX];
        r->y += vy;
        // Only the height is clamped, not the speed, so the rider slides along the ceiling until
        // gravity turns him downwards.
        if (r->y - sy < LEAP_CEILING)
            r->y = sy + LEAP_CEILING;
        // This sets how long the player has to strike. Thrown from sx + 180 at 4 per update with
        // the view still, the rider is at -100 after 70 updates and blasts on the 71st.
        if (r->x - sx < BLAST_PAST)
            blast(r);
        pose_on(body, BLAST_POSE_KEYS);
        break;
    }
    case RIDER_BLAST:
        pose_on(body, BLAST_POSE_KEYS);
        brighten(r->sprite, 5);
        // The whitening is the timer: from 0, at 5 per update, it takes 51 updates. The rider then
        // hands the body to its game-over state and ends.
        if (r->sprite.corner_colours[0][0] == 255) {
            body->state = GUARDIAN5_GAME_OVER;
            return false;
        }
        break;
    case RIDER_STRUCK:
        if (slow_motion_frames)
            *slow_motion_frames = 1;
        r->x += r->floats[RIDER_FLOAT_VX];
        {
            // Height follows from x alone along the parabola set up in guardian5_rider_hit, so no
            // vertical speed is kept in this state.
            const float d = r->x - r->floats[RIDER_FLOAT_VERTEX_X];
            r->y = r->floats[RIDER_FLOAT_PARABOLA] * d * d + r->floats[RIDER_FLOAT_VERTEX_Y];
        }
        if (body->x - r->x < 1.0f)
            return landed(body);
        pose_on(body, STRUCK_POSE_KEYS);
        break;
    default:
        break;
    }
    return true;
}

bool guardian5_rider_hit(Task* r)
{
    Task* body = body_of(r);
    if (!body)
        return false;
    // Fades the hit tint by 15 per call, stopping at 0, so a full 255 takes 17 calls. It comes
    // before the damage test so that calls without a hit still fade it.
    if (r->sprite.corner_colours[0][0] != 0)
        for (auto& c : r->sprite.corner_colours)
            c[0] = uint8_t(c[0] < FLASH_STEP ? 0 : c[0] - FLASH_STEP);
    if (r->damage <= 0)
        return true;
    const float tempo = body->floats[GUARDIAN5_FLOAT_TEMPO];
    if (AnimInstance* m = rider_model(body)) {
        anim_set_key(STRUCK_KEY, m);
        anim_tween_next_key(m, tempo);
    }
    r->state = RIDER_STRUCK;
    // Stops the rider from registering further hitboxes, so the flight back neither hurts the
    // player nor takes new hits.
    r->post_update_fn = nullptr;
    guardian5_play(8, 100.0f / 127.0f, 0.0f);
    for (auto& c : r->sprite.corner_colours)
        c[0] = 255;
    const float bx = body->x;
    // Aims at where the body will be when the rider arrives: its height now, plus its speed over
    // 30 frames, plus the drop that gravity adds. The body's x needs no forecast because FALLING
    // doesn't change it.
    const float ty = body->y + body->floats[GUARDIAN5_FLOAT_CLIMB] * FLIGHT_FRAMES + AIM_FALL;
    // A rider struck on the body's own x has nowhere to fly: it lands at once.
    if (bx - r->x < 1.0f) {
        r->update_fn = [](Task* t) {
            Task* b = body_of(t);
            return b ? landed(b) : false;
        };
        return true;
    }
    r->floats[RIDER_FLOAT_VX] = (bx - r->x) / FLIGHT_FRAMES;
    // The vertex lies 1/25 of the way to the body and is offset from the start by 1/25 of the
    // height difference. For a target 300 right and 100 down, the speed is 10, the vertex is 12
    // right and 4 up, and the curve is 104 / (288 * 288), which gives exactly 100 down at the
    // target.
    r->floats[RIDER_FLOAT_VERTEX_X] = r->x + (bx - r->x) / VERTEX_SHARE;
    r->floats[RIDER_FLOAT_VERTEX_Y] = r->y - (ty - r->y) / VERTEX_SHARE;
    // The early return above leaves a distance of at least 1, so w is at least 0.96 and never zero
    // as a divisor.
    const float w = bx - r->floats[RIDER_FLOAT_VERTEX_X];
    r->floats[RIDER_FLOAT_PARABOLA] = (ty - r->floats[RIDER_FLOAT_VERTEX_Y]) / (w * w);
    return true;
}

// Registers the same screen rectangle twice, once to strike the player and once to be struck, both
// owned by the rider.
void guardian5_rider_post_update(Task* r)
{
    float vx, vy;
    room_get_scroll(r->view, &vx, &vy);
    const float x = r->x - vx + BOX_X, y = r->y - vy + BOX_Y;
    hitbox_register(HITBOX_CREATURE_ATTACK, r->ints[RIDER_INT_CONTACT], x, y, BOX_W, BOX_H, r, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, BOX_W, BOX_H, r, 0, 0, 0);
}

void guardian5_rider_draw(Task* r)
{
    const Task* body = body_of(r);
    if (!body)
        return;
    AnimInstance* m = rider_model(body);
    gx_set_blend_preset(BLEND_ALPHA);
    anim_draw_parts(r, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    gx_set_blend_preset(BLEND_ADD);
    // The flames are drawn without the rider's tint, so the colours are set aside and put back at
    // the end. The update and hit code use these bytes as state, so losing them would break the
    // whitening and the tint fade.
    uint8_t saved[4][3];
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++) {
            saved[i][k] = r->sprite.corner_colours[i][k];
            r->sprite.corner_colours[i][k] = 0;
        }
    float vx, vy;
    room_get_scroll(r->view, &vx, &vy);
    const GuardianPartPose p4 = guardian_part_pose(m, 4);
    const GuardianPartPose p7 = guardian_part_pose(m, 7);
    // The two flames run through the cells in opposite order. Cell 97 serves two frames of the
    // cycle, and mirroring it in one of them tells the two apart.
    static constexpr int first_cells[4] = {96, 97, 98, 97}, second_cells[4] = {98, 97, 96, 97};
    const int f = r->anim_seq < 3 ? r->anim_seq : 3;
    flame_quad(r, first_cells[f], f == 3, r->x - vx + p4.x - 7.0f, r->y - vy + p4.y - 10.0f);
    flame_quad(r, second_cells[f], f == 1, r->x - vx + p7.x, r->y - vy + p7.y);
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            r->sprite.corner_colours[i][k] = saved[i][k];
}

// ---- blast flash ----

void guardian5_blast_flash_create(Task* t)
{
    Task* rider = static_cast<Task*>(t->ptrs[FLASH_PTR_RIDER]);
    t->work[FLASH_WORK_RIDER_SERIAL] = rider ? int32_t(rider->serial) : 0;
    // Above the scene and the rider, whose depth and layer it takes.
    t->depth = rider ? rider->depth : foreground_depth;
    t->z = float(int16_t(t->depth));
    // The rider sits 10 layers above the body and the flash 11 above the rider.
    t->layer = (rider ? rider->layer : 0) + 11;
    sprite_init_on_system_texture1(&t->sprite);
    t->life = 0;
    t->anim_seq = 87;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->floats[FLASH_FLOAT_SIZE] = 0.5f;
    t->work[FLASH_WORK_ALPHA] = 0;
    t->update_fn = guardian5_blast_flash_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian5_glow_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

// Alpha reaches 255 in 17 updates while the size grows from 0.5 to 13.25, and the screen fade
// starts on the 7th. The 18th update takes the player's life, clears the two flags and ends the
// flash.
bool guardian5_blast_flash_update(Task* t)
{
    t->floats[FLASH_FLOAT_SIZE] += 0.75f;
    int32_t& alpha = t->work[FLASH_WORK_ALPHA];
    if (alpha < 255) {
        alpha += FLASH_ALPHA_STEP;
        if (alpha == FLASH_FADE_AT)
            fade_start(255, 205, 150, 1, 10);
        return true;
    }
    if (Task* p = player_task)
        p->life = 0;
    flag_words[2] &= ~(FW2_ITEMS_IDLE | FW2_BLAST);
    return false;
}

// Draws the glow centred on x, y in additive blend, either upright or turned about its centre.
// Alpha is clamped first, since a value such as 260 would wrap to 4 in a byte.
void guardian5_effect_quad(Task* t, float x, float y, float side, int32_t alpha, bool turned, float angle)
{
    gx_set_blend_preset(BLEND_ADD);
    sprite_set_uv_rect(&t->sprite, GLOW_TEXEL_X, GLOW_TEXEL_Y, GLOW_SIDE, GLOW_SIDE);
    t->sprite.width = side;
    t->sprite.height = side;
    sprite_bind_texture(&t->sprite);
    gx_begin(GX_QUADS, 4);
    const uint8_t a = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    if (turned) {
        math_set_rotation_about(angle, x, y);
        anim_draw_quad_snapped_rotated(&t->sprite, x - side / 2.0f, y - side / 2.0f, t->z, a, 0);
    } else {
        anim_draw_quad_snapped(&t->sprite, x - side / 2.0f, y - side / 2.0f, t->z, a, 0);
    }
    gx_end();
}

// Size is a multiple of the 80-texel glow, so 0.5 draws 40 across. A task using this as its draw
// function must keep size and alpha in the same slots as the flash.
void guardian5_glow_draw(Task* t)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    guardian5_effect_quad(t, t->x - vx, t->y - vy, t->floats[FLASH_FLOAT_SIZE] * GLOW_SIDE, t->work[FLASH_WORK_ALPHA]);
}
