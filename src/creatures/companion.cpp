/*
 * Flies a small summoned helper beside the player: it rises from where it was made, works by its
 * kind, then slows, bursts into sparkles and ends. An update first picks the target and body
 * picture in aim, then moves and acts in work, and last stores the offset from the player, which
 * carries the helper across a change of room. States 0 to 3 share their numbers with the kinds, so
 * the end of the rise takes the next state straight from the creation argument. The seeker is
 * split in two: its queue_draw callback searches the hit-box lists and advances the phase, and the
 * update acts on that phase.
 */
#include "creatures/companion.h"

#include <cmath>

#include "audio/se.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "creatures/summoning_spot.h"
#include "effects/fx.h"
#include "effects/subweapon.h"
#include "gimmicks/zones.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr uint8_t NO_VIEW = 3;
// Texture rows of the body pictures: kind k starts at v = 130 + 40k, so kind 3 starts at 250.
constexpr float ROW = 130.0f, ROW_STEP = 40.0f;
constexpr float CRUISE = 2.48f, RISE_SPEED = -5.0f, RISE_ACCEL = 0.08f;
// A velocity axis changes by a fixed step a frame: from rest, 24 steps of 0.104 are needed to
// reach the cruising 2.48.
constexpr float STEER_STEP = 0.104f, TURN_SHARE = 0.35f, SLOWING = 0.23f;
constexpr float ABOVE = 50.0f, ARMED_ABOVE = 5.0f;
constexpr int32_t CYCLE = 180, HEAL_AGE = 1;
// The timers are tested with greater-than, so a body picture lasts 5 ticks and a halo picture 3.
constexpr int32_t PICTURE_FRAMES = 4, HALO_FRAMES = 2, HALO_COUNT = 4;
constexpr uint16_t FLYING = 0, TURNING = 3, RISING_PICTURE = 4, LEAVING_PICTURE = 5;
constexpr int32_t TURN_HALF = 4;
constexpr int32_t FIRE_FRAMES = 60, REFIRE_FRAMES = 20;
constexpr int32_t SEARCH_WAIT = 120, HOVER_FRAMES = 180;
// The square of a 30-pixel radius, compared with a squared distance to spare the root.
constexpr float HOVER_RANGE_SQ = 900.0f;
constexpr float CELL = 40.0f, QUAD = 39.6f;
constexpr float HALO_U = 320.0f, HALO_SHIFT = 3.0f;
constexpr uint8_t HALO_ALPHA = 200;
constexpr int SOUND_PRIORITY = 15;
constexpr float TWINKLE_VOLUME = 110.0f / 127.0f;
constexpr int32_t BLEND_NORMAL = 2;
constexpr int32_t SUB_FIRST = 8, SUB_LAST = 14;

// The twinkles: the age within the cycle and the sparkle's x when facing left.
struct Twinkle {
    int32_t age;
    float left_x;
};
constexpr Twinkle TWINKLES[3] = {{140, 40.0f}, {150, 20.0f}, {160, 0.0f}};

// The unmirrored pictures face left, so the mirror bit means right.
bool facing_right(const Task* t)
{
    return (t->orient & CREATURE_MIRROR) != 0;
}

// Any one of these bits stops the whole update, age and timers included, so a held companion loses
// none of its time.
bool held()
{
    return (flag_words[0] & (CREATURE145_FW0_DYING | CREATURE145_FW0_LOCKED | CREATURE145_FW0_HELD)) ||
           (flag_words[3] & CREATURE145_FW3_IDLE);
}

void set_target(Task* t, float x, float y)
{
    t->floats[CREATURE145_CFLOAT_TARGET_X] = x;
    t->floats[CREATURE145_CFLOAT_TARGET_Y] = y;
}

void target_above_player(Task* t, float above)
{
    set_target(t, player_ref->base_x, player_ref->base_y - above);
}

// Steps through first..last whenever the body timer has passed its limit. A picture outside that
// range, such as TURNING, falls back to first, which is how the flying cycle resumes after a turn.
void advance_pictures(Task* t, uint16_t first, uint16_t last)
{
    int32_t& timer = t->work[CREATURE145_CWORK_BODY_TIMER];
    if (timer <= PICTURE_FRAMES)
        return;
    timer = 0;
    t->anim_seq = t->anim_seq >= first && t->anim_seq < last ? uint16_t(t->anim_seq + 1) : first;
}

void flying_pictures(Task* t)
{
    advance_pictures(t, FLYING, FLYING + 2);
}

// Not called while rising, so the halo and body pictures stand still until the state of the kind
// begins.
void tick(Task* t)
{
    t->work[CREATURE145_CWORK_HALO_TIMER]++;
    t->work[CREATURE145_CWORK_BODY_TIMER]++;
}

// Keeps the mirror bit and the facing word in step; a change of facing has to set both.
void face(Task* t, bool right)
{
    t->orient = right ? CREATURE_MIRROR : 0;
    t->work[CREATURE145_CWORK_FACING] = right ? 1 : 0;
}

// The tracked object (shot or zone) in pointer slot 0, while it lives.
TaskRef tracked(const Task* t)
{
    return TaskRef(t->ptrs[CREATURE145_CPTR_TRACKED], t->work[CREATURE145_CWORK_TRACKED]);
}

// Pointer and serial are cleared together because tracked() builds its reference from the pair.
void drop_tracked(Task* t)
{
    t->ptrs[CREATURE145_CPTR_TRACKED] = nullptr;
    t->work[CREATURE145_CWORK_TRACKED] = -1;
}

void track(Task* t, Task* object)
{
    t->ptrs[CREATURE145_CPTR_TRACKED] = object;
    t->work[CREATURE145_CWORK_TRACKED] = int32_t(object->serial);
}

// The age restarts at 0 because leaving() measures its own 120 frames with the same counter.
void start_leaving(Task* t)
{
    t->state = CREATURE145_LEAVING;
    t->work[CREATURE145_CWORK_AGE] = 0;
    t->work[CREATURE145_CWORK_BODY_TIMER] = 0;
    t->anim_seq = LEAVING_PICTURE;
}

// The ten-frame turn of kinds 1 and 3: it starts when `wanted` holds and no turn
// runs; the picture flips after five frames.
void explicit_turn(Task* t, bool wanted)
{
    int32_t& phase = t->work[CREATURE145_CWORK_TURN_PHASE];
    int32_t& timer = t->work[CREATURE145_CWORK_TURN_TIMER];
    // Phase 0 is idle, 1 the half before the flip, 2 the half after it. Once begun, the turn runs
    // to its end whatever `wanted` says.
    if (phase == 0) {
        if (!wanted)
            return;
        phase = 1;
    }
    // Replaces the flying picture that aim() chose earlier in the same update.
    t->anim_seq = TURNING;
    // The first four calls of a half return here; the fifth flips the facing or ends the turn.
    if (++timer <= TURN_HALF)
        return;
    timer = 0;
    if (phase == 1) {
        face(t, !facing_right(t));
        phase = 2;
    } else {
        phase = 0;
    }
}

// The shot of sub-weapon k, when its time has come.
void fire(Task* t, int32_t k)
{
    int32_t& frames = t->work[CREATURE145_CWORK_SHOT_FRAMES];
    const bool right = facing_right(t);
    // The shot starts 5 pixels inside the leading edge of the 40-pixel picture. Cases 10 and 11
    // below use its middle instead.
    float x = right ? t->x + 35.0f : t->x + 5.0f, y = t->y + 17.0f;
    int32_t arg = right ? 1 : 0;
    TaskFn creator = nullptr;
    const bool tracking = k >= 12;
    // Kinds 12 to 14 need their tracked shot gone and a count above 20. The others need just a
    // count above 60, so they fire on the 61st counted frame.
    if (tracking ? (tracked(t).alive() || frames <= REFIRE_FRAMES) : frames <= FIRE_FRAMES)
        return;
    switch (k) {
    case 8:
        creator = subweapon_free_k8_create;
        break;
    case 9:
        creator = subweapon_free_k9_create;
        break;
    case 10:
        creator = subweapon_free_k10_create;
        x = t->x + 20.0f;
        y = t->y + 35.0f;
        arg = 0;
        break;
    case 11:
        creator = subweapon_free_k11_create;
        x = t->x + 20.0f;
        y = t->y + 5.0f;
        arg = 0;
        break;
    case 12:
        creator = subweapon_free_k12_create;
        break;
    case 13:
        creator = subweapon_free_k13_create;
        break;
    // The caller admits 8 to 14, so this is 14. Its side argument is the reverse of the one kind 8
    // gets.
    default:
        creator = subweapon_free_k14_create;
        arg = right ? 0 : 1;
        break;
    }
    // The count restarts whether or not the spawn succeeds, so a failed shot is not retried on the
    // next frame.
    frames = 0;
    // The arguments go in before the spawn, in this order: position, side, then the companion
    // itself for kind 13.
    creature_spawn_at(x, y);
    task_push_int(arg);
    if (k == 13)
        task_push_ptr(t);
    Task* shot = slot_spawn(t->list, creator);
    // track() reads the serial through the pointer, so it must not be given a shot that was not
    // made.
    if (tracking && creature_made(shot))
        track(t, shot);
}

// Unarmed, the shooter turns with its flight like the other kinds. Armed, it hangs close to the
// player's height and copies the facing that aim() stored earlier in this update.
void firing(Task* t)
{
    tick(t);
    int32_t& armed = t->work[CREATURE145_CWORK_ARMED];
    if (armed == 0) {
        creature145_steer(t, true);
    } else {
        creature145_steer(t, false);
        explicit_turn(t, facing_right(t) != (t->work[CREATURE145_CWORK_PLAYER_FACING] != 0));
    }
    if (t->work[CREATURE145_CWORK_AGE] > CREATURE145_LONG_TIME) {
        start_leaving(t);
    } else if (!(flag_words[2] & CREATURE145_FW2_SCRIPTED) && t->work[CREATURE145_CWORK_TURN_PHASE] == 0) {
        // Reached with no turn running, so no shot leaves while the facing is about to flip. The
        // count also pauses during a turn and while the scripted bit is set.
        t->work[CREATURE145_CWORK_SHOT_FRAMES]++;
        const int32_t k = equipment_table ? equipment_table[EQUIP_SLOT_SUB_WEAPON] : int32_t(INV_EMPTY_SLOT);
        if (k >= SUB_FIRST && k <= SUB_LAST) {
            armed = 1;
            fire(t, k);
        } else {
            // Armed follows the equipped item from frame to frame; aim() sees the change on the
            // next update.
            armed = 0;
            t->work[CREATURE145_CWORK_TURN_TIMER] = 0;
        }
    }
    // This comes after fire(): a shot that ends once the count is past 20 may already have been
    // replaced there. One that ends sooner is let go here, and the 20-frame wait starts over.
    if (t->ptrs[CREATURE145_CPTR_TRACKED] && !tracked(t).alive()) {
        drop_tracked(t);
        t->work[CREATURE145_CWORK_SHOT_FRAMES] = 0;
    }
}

// Flies and acts by the phase, while creature145_companion_queue_draw finds the zone and moves the
// phase from 0 to 1 and 2.
void seeking(Task* t)
{
    tick(t);
    int32_t& phase = t->work[CREATURE145_CWORK_PHASE];
    switch (phase) {
    case 0:
        creature145_steer(t, true);
        // Time runs out in phase 0 alone, so an approach to a zone already found is not cut short.
        if (t->work[CREATURE145_CWORK_AGE] > CREATURE145_LONG_TIME)
            start_leaving(t);
        return;
    case 1: {
        creature145_steer(t, false);
        const float tx = t->floats[CREATURE145_CFLOAT_TARGET_X];
        explicit_turn(t, facing_right(t) ? tx < t->x : tx > t->x);
        return;
    }
    default: {
        creature145_steer(t, false);
        // The zone may have ended since phase 2 was set, hence the test before its state is
        // written.
        if (Task* zone = tracked(t).get())
            zone->state = 1;
        drop_tracked(t);
        phase = 0;
        start_leaving(t);
        return;
    }
    }
}

bool leaving(Task* t)
{
    tick(t);
    float& speed = t->floats[CREATURE145_CFLOAT_SPEED];
    // From 2.48 the speed reaches 0 in 11 frames. The clamp matters because a negative speed would
    // reverse the direction creature145_steer wants.
    speed = speed - SLOWING < 0.0f ? 0.0f : speed - SLOWING;
    creature145_steer(t, false);
    // Ages 1 to 120 carry on; at 121 the burst is spawned and false goes out through work() and
    // the update.
    if (t->work[CREATURE145_CWORK_AGE] <= CREATURE145_LEAVE_FRAMES)
        return true;
    creature145_farewell_burst(t);
    se_play(CREATURE145_SOUND_ARRIVE, SOUND_PRIORITY);
    return false;
}

// The target and the body pictures of the state.
void aim(Task* t)
{
    switch (t->state) {
    case CREATURE145_KIND_HEALER:
    case CREATURE145_KIND_LUCK:
        target_above_player(t, ABOVE);
        flying_pictures(t);
        return;
    case CREATURE145_KIND_SHOOTER:
        // Once armed, the target drops from 50 to 5 pixels above the player's base, so the shots
        // leave near the player's own height.
        if (t->work[CREATURE145_CWORK_ARMED] == 1) {
            target_above_player(t, ARMED_ABOVE);
            t->work[CREATURE145_CWORK_PLAYER_FACING] = player_state.facing;
        } else {
            target_above_player(t, ABOVE);
        }
        flying_pictures(t);
        return;
    case CREATURE145_KIND_SEEKER:
        // In phase 1 the target is the point in the zone set by the queue_draw callback, and
        // writing here would pull the seeker back to the player.
        if (t->work[CREATURE145_CWORK_PHASE] != 1)
            target_above_player(t, ABOVE);
        flying_pictures(t);
        return;
    // The rise is a straight climb without steering, so the target is not needed and the picture
    // from creation stays.
    case CREATURE145_RISING:
        return;
    default:
        advance_pictures(t, LEAVING_PICTURE, LEAVING_PICTURE + 2);
        return;
    }
}

void twinkle(Task* t)
{
    const int32_t age = t->work[CREATURE145_CWORK_AGE] % CYCLE;
    for (const Twinkle& w : TWINKLES) {
        if (age != w.age)
            continue;
        // Mirrors the x within the 40-pixel cell: 40, 20, 0 facing left become 0, 20, 40 facing
        // right.
        const float dx = facing_right(t) ? CELL - w.left_x : w.left_x;
        creature145_spawn_light(t->list, t->x + dx, t->y + 35.0f, CREATURE145_SPARKLE_FALL, 50, 90, 0);
        // The three sparkles share one sound, played with the first.
        if (w.age == TWINKLES[0].age)
            creature_play({CREATURE145_SOUND_TWINKLE, TWINKLE_VOLUME, 0.0f});
    }
}

bool work(Task* t)
{
    switch (t->state) {
    case CREATURE145_RISING: {
        float& speed = t->floats[CREATURE145_CFLOAT_SPEED];
        // Starting at -5 and losing 0.08 a frame, the climb lasts 63 frames and covers about 159
        // pixels.
        t->y += speed;
        speed += RISE_ACCEL;
        if (speed > 0.0f) {
            // Until now this slot held the climbing velocity; from here it is the flying speed
            // that creature145_steer works towards.
            speed = t->floats[CREATURE145_CFLOAT_CRUISE];
            t->state = t->ints[0];
        }
        return true;
    }
    case CREATURE145_KIND_HEALER:
        tick(t);
        creature145_steer(t, true);
        // Tested before the healing: at age 3601 the age is set back to 0, which misses HEAL_AGE,
        // so that frame gives no life.
        if (t->work[CREATURE145_CWORK_AGE] > CREATURE145_SHORT_TIME)
            start_leaving(t);
        // Age 1 passes during the rise, so the heals fall at ages 181, 361 and so on up to 3421,
        // 19 in all.
        if (t->work[CREATURE145_CWORK_AGE] % CYCLE == HEAL_AGE)
            player_add_life(CREATURE145_HEAL);
        return true;
    case CREATURE145_KIND_SHOOTER:
        firing(t);
        return true;
    case CREATURE145_KIND_LUCK:
        tick(t);
        creature145_steer(t, true);
        if (t->work[CREATURE145_CWORK_AGE] > CREATURE145_SHORT_TIME) {
            // Takes back the bit set at creation, as soon as the leaving starts and not at the
            // final burst.
            flag_words[1] &= ~DROP_FW1_IMPROVED;
            start_leaving(t);
        }
        return true;
    case CREATURE145_KIND_SEEKER:
        seeking(t);
        return true;
    default:
        return leaving(t);
    }
}

// Called after the move, so the offset matches the position just reached. The change of room and
// the drawing under the locked bit both place the companion by it.
void keep_offset(Task* t)
{
    t->floats[CREATURE145_CFLOAT_OFFSET_X] = t->x - player_ref->base_x;
    t->floats[CREATURE145_CFLOAT_OFFSET_Y] = t->y - player_ref->base_y;
}

}  // namespace

void creature145_companion_create(Task* t)
{
    const int32_t kind = t->ints[0];
    // The seeker needs its own queue_draw callback because its search runs there; the other kinds
    // go straight into the draw queue.
    creature_init(t, {.front = true,
                      .sheet = CreatureSheet::system2,
                      .pause_mask = 0,
                      .life_param = -1,
                      .facing_param = -1,
                      .update = creature145_companion_update,
                      .queue_draw = kind == CREATURE145_KIND_SEEKER ? creature145_companion_queue_draw
                                                                    : drawq_enqueue_self,
                      .draw = creature145_companion_draw,
                      .destroy = nullptr});
    t->view = NO_VIEW;
    sprite_init_on_system_texture3(&t->sprite);
    // Starts on the last halo picture, so the first step wraps round to 0.
    t->work[CREATURE145_CWORK_HALO] = HALO_COUNT - 1;
    t->floats[CREATURE145_CFLOAT_ROW] = ROW + ROW_STEP * float(kind);
    t->anim_seq = RISING_PICTURE;
    if (kind == CREATURE145_KIND_LUCK)
        flag_words[1] |= DROP_FW1_IMPROVED;
    t->floats[CREATURE145_CFLOAT_CRUISE] = CRUISE;
    t->floats[CREATURE145_CFLOAT_SPEED] = RISE_SPEED;
    // Clears both velocities and both target coordinates, which relies on those four slots being
    // consecutive.
    for (int i = CREATURE145_CFLOAT_VX; i <= CREATURE145_CFLOAT_TARGET_Y; i++)
        t->floats[i] = 0.0f;
    t->orient = 0;
    t->work[CREATURE145_CWORK_FACING] = 0;
    t->work[CREATURE145_CWORK_AGE] = 0;
    t->work[CREATURE145_CWORK_PHASE] = 0;
    // With the present place stored, the first update does not mistake the creation for a change
    // of room.
    t->work[CREATURE145_CWORK_FIELD] = cur_field;
    t->work[CREATURE145_CWORK_FIELD + 1] = cur_room;
    t->work[CREATURE145_CWORK_FIELD + 2] = cur_screen;
    t->state = CREATURE145_RISING;
    t->floats[CREATURE145_CFLOAT_OFFSET_X] = 0.0f;
    t->floats[CREATURE145_CFLOAT_OFFSET_Y] = 0.0f;
    // keep_offset() reads through player_ref, so without a player the offset stays 0.
    if (player_ref_valid)
        keep_offset(t);
    for (int32_t angle : {310, 220, 45})
        creature145_spawn_light(t->list, t->x + 20.0f, t->y + 20.0f, CREATURE145_SPARKLE_DRIFT, 50, angle, 300);
    drop_tracked(t);
    // Clears slots 10 to 15: armed, player facing, both turn slots, shot count and search count.
    for (int i = CREATURE145_CWORK_ARMED; i <= CREATURE145_CWORK_SEARCH; i++)
        t->work[i] = 0;
    t->work[CREATURE145_CWORK_VIEW] = NO_VIEW;
    // Arguments of the overlay task: integers, floats, then this companion as owner. If the task
    // cannot be made they are cleared, so that they are not left over for a later creation.
    for (int32_t v : {0, 6, 120, 2, 2, 0})
        task_push_int(v);
    for (float v : {20.0f, 20.0f, 0.8f, 1.0f, 255.0f, 200.0f})
        task_push_float(v);
    task_push_ptr(t);
    if (!task_create(int16_t(t->list + 1), fx_child_overlay_create))
        slot_clear_args();
    se_play(CREATURE145_SOUND_ARRIVE, SOUND_PRIORITY);
}

bool creature145_companion_update(Task* t)
{
    if (held() || !player_ref_valid)
        return true;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    int32_t* place = &t->work[CREATURE145_CWORK_FIELD];
    // In a new place the companion reappears at its old offset from the player. A seeker gives up
    // its approach and waits out the search again; aim() then puts its target back above the
    // player in this same update.
    if (place[0] != cur_field || place[1] != cur_room || place[2] != cur_screen) {
        place[0] = cur_field;
        place[1] = cur_room;
        place[2] = cur_screen;
        t->work[CREATURE145_CWORK_SEARCH] = 0;
        if (t->work[CREATURE145_CWORK_PHASE] > 0)
            t->work[CREATURE145_CWORK_PHASE] = 0;
        t->x = player_ref->base_x + t->floats[CREATURE145_CFLOAT_OFFSET_X];
        t->y = player_ref->base_y + t->floats[CREATURE145_CFLOAT_OFFSET_Y];
    }
    // Kept for the draw, which takes the scroll of the view this update ran under.
    t->work[CREATURE145_CWORK_VIEW] = view_index;
    room_get_scroll(view_index, &t->draw_x, &t->draw_y);
    if (t->work[CREATURE145_CWORK_HALO_TIMER] > HALO_FRAMES) {
        t->work[CREATURE145_CWORK_HALO_TIMER] = 0;
        t->work[CREATURE145_CWORK_HALO] = (t->work[CREATURE145_CWORK_HALO] + 1) % HALO_COUNT;
    }
    // The target has to be set before work(), which steers towards it.
    aim(t);
    t->work[CREATURE145_CWORK_AGE]++;
    // States up to 3 are the working kinds, so there are no twinkles while rising or leaving.
    if (t->state <= CREATURE145_KIND_SEEKER)
        twinkle(t);
    if (!work(t))
        return false;
    keep_offset(t);
    return true;
}

// Nudges each velocity axis by a fixed step towards the wanted velocity instead of setting it, so
// the flight overshoots and sways about the target. With `turning` false, the facing and the
// picture are left to the caller.
void creature145_steer(Task* t, bool turning)
{
    const float s = t->floats[CREATURE145_CFLOAT_SPEED];
    float a = std::atan2(t->floats[CREATURE145_CFLOAT_TARGET_Y] - t->y, t->floats[CREATURE145_CFLOAT_TARGET_X] - t->x);
    if (a < 0.0f)
        a += 2.0f * 3.14159265358979f;
    const float dvx = std::cos(a) * s, dvy = std::sin(a) * s;
    float& vx = t->floats[CREATURE145_CFLOAT_VX];
    float& vy = t->floats[CREATURE145_CFLOAT_VY];
    vx += dvx < vx ? -STEER_STEP : STEER_STEP;
    vy += dvy < vy ? -STEER_STEP : STEER_STEP;
    if (turning) {
        const bool right = facing_right(t);
        // At speed 2.48 the share is 0.868. Facing right, the turning picture shows while vx is
        // under 0.868 or the target lies to the left; the flip itself waits until vx is below
        // -0.868 with the target still to the left.
        const bool away = right ? dvx < 0.0f : dvx > 0.0f;
        const bool slow = right ? vx < TURN_SHARE * s : vx > -TURN_SHARE * s;
        const bool passed = right ? vx < -TURN_SHARE * s : vx > TURN_SHARE * s;
        if (away || slow) {
            t->anim_seq = TURNING;
            // Holds the turning picture, since advance_pictures() does nothing until the timer has
            // passed 4 again.
            t->work[CREATURE145_CWORK_BODY_TIMER] = 0;
        }
        if (away && passed)
            face(t, !right);
    }
    t->x += vx;
    t->y += vy;
}

// Advances the seeker's phase, then queues the drawing. The one counter serves twice: for the wait
// in phase 0 and for the hovering in phase 1. The locked bit restarts the search, while the held
// bit just pauses it.
void creature145_companion_queue_draw(Task* t)
{
    int32_t& phase = t->work[CREATURE145_CWORK_PHASE];
    int32_t& count = t->work[CREATURE145_CWORK_SEARCH];
    if (flag_words[0] & CREATURE145_FW0_LOCKED) {
        phase = 0;
        count = 0;
    } else if (!(flag_words[0] & CREATURE145_FW0_HELD)) {
        if (phase == 0) {
            if (count < SEARCH_WAIT)
                count++;
            // The count stops at 120, so once the wait is over the boxes are scanned on each call
            // until a zone turns up.
            if (count >= SEARCH_WAIT) {
                hitbox_publish_lists();
                const HitBox* boxes = hitbox_arrays[HITBOX_CREATURE_BODY];
                Task* zone = nullptr;
                for (int32_t i = 0; boxes && i < hitbox_counts[HITBOX_CREATURE_BODY]; i++) {
                    Task* owner = boxes[i].owner;
                    // The loop runs to its end, so of several matching zones the last in the list
                    // is taken.
                    if (owner && owner->create_fn == gim_hit_box_zone_create && owner->ints[0] == 0)
                        zone = owner;
                }
                if (zone) {
                    phase = 1;
                    count = 0;
                    track(t, zone);
                    // Centres the 40-pixel picture on the zone: with x 100 and width 60 the target
                    // is 100 + 30 - 20 = 110, and the picture spans 110 to 150.
                    set_target(t, zone->x + zone->floats[0] / 2.0f - 20.0f, zone->y + zone->floats[1] / 2.0f - 20.0f);
                }
            }
        } else if (!tracked(t).alive()) {
            drop_tracked(t);
            phase = 0;
        } else if (phase == 1) {
            const float dx = t->floats[CREATURE145_CFLOAT_TARGET_X] - t->x;
            const float dy = t->floats[CREATURE145_CFLOAT_TARGET_Y] - t->y;
            // Frames spent within 30 pixels add up to 180. Swaying out of range pauses the count
            // without losing it.
            if (dx * dx + dy * dy < HOVER_RANGE_SQ) {
                if (count < HOVER_FRAMES)
                    count++;
                if (count == HOVER_FRAMES)
                    phase = 2;
            }
        }
    }
    drawq_enqueue_self(t);
}

void creature145_companion_draw(Task* t)
{
    float x, y;
    // The update stands still under the locked bit, so the place is taken from the player's x and
    // y plus the last stored offset, not from the view's scroll.
    if ((flag_words[0] & CREATURE145_FW0_LOCKED) && player_ref_valid) {
        x = player_ref->x + t->floats[CREATURE145_CFLOAT_OFFSET_X];
        y = player_ref->y + t->floats[CREATURE145_CFLOAT_OFFSET_Y];
    } else {
        float scroll_x = 0.0f, scroll_y = 0.0f;
        room_get_scroll(t->work[CREATURE145_CWORK_VIEW], &scroll_x, &scroll_y);
        x = t->x - scroll_x;
        y = t->y - scroll_y;
    }
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_set_blend_preset(BLEND_NORMAL);
    // Eight vertices make two quads; the halo comes first so that the body is drawn over it.
    gx_begin(GX_QUADS, 8);
    sprite_set_uv_rect(s, HALO_U, ROW + CELL * float(t->work[CREATURE145_CWORK_HALO]), CELL, CELL);
    s->width = s->height = QUAD;
    // The halo sits 3 pixels behind the body, to its left when it faces right.
    sprite_emit_quad(s, x + (facing_right(t) ? -HALO_SHIFT : HALO_SHIFT), y, t->z, HALO_ALPHA, t->orient);
    sprite_set_uv_rect(s, CELL * float(t->anim_seq), t->floats[CREATURE145_CFLOAT_ROW], CELL, CELL);
    sprite_emit_quad(s, x, y, t->z, creature_alpha(t), t->orient);
    gx_end();
}

void creature145_farewell_burst(Task* t)
{
    creature145_spawn_light(t->list, t->x + 20.0f, t->y + 40.0f, CREATURE145_SPARKLE_DRIFT, 100, 270, 100);
    for (int32_t i = 0; i < 7; i++) {
        // Separate statements fix the order of the two random draws, which the order of function
        // arguments would not. Size runs from 60 to 100 and speed from 120 to 360.
        const int32_t size = 60 + 10 * rng_below(5);
        const int32_t speed = 120 + 60 * rng_below(5);
        // The seven sparkles spread over x offsets 5 to 35 while their angles fan from 240 to 300.
        creature145_spawn_light(t->list, t->x + 5.0f + 5.0f * float(i), t->y + 40.0f, CREATURE145_SPARKLE_FALL, size,
                                240 + 10 * i, speed);
    }
}
