// Guardian 4's lid hands: two flying hands, one from each side, that come while
// the body waits, grip its eyelid and pull it open in five steps. They let go
// and fly off on a hand reach and go home on a charge or beam; shot down they
// fade and come back, knocked away by a heavy hit they rise and fade. At the
// defeat they fade out.
#include "guardians/guardian4/guardian4.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"

namespace {

constexpr float G4_PI = 3.14159265358979f;

enum : int32_t {
    SE_PRIORITY = 15,
    SE_LID = 41,
    SE_SHOT_DOWN = 21,
    BLEND_ALPHA = 2,
    STAGE_ADD = 2,
    STAGE_SUBTRACT = 4,
    // Damage of this much or more knocks the hand away whatever life it has left; less is taken
    // from its life.
    HEAVY = 100,
    // Cells of set 250.
    FLY_FIRST = 65,
    FLY_LAST = 67,
    // Cells 68 to 70 cycle while the hand only hangs on, cells 71 to 73 while there is a pull on
    // the eyelid.
    HOLD_FIRST = 68,
    PULL_FIRST = 71,
    TURN = 74,
    HIT_FIRST = 75,
    HIT_LAST = 77,
    // Slots.
    INT_SIDE = 0,
    // The starting life, and the value it is refilled with when the hand is shot down or knocked
    // away.
    INT_LIFE = 1,
    INT_CONTACT = 2,
    WORK_FRAMES = 0,
    WORK_SPIN = 2,
    FLOAT_HOME_X = 0,
    FLOAT_HOME_Y = 1,
    FLOAT_TARGET_X = 2,
    FLOAT_SPEED = 3,  // while holding: the pull
    FLOAT_HEADING = 4,  // knocked away: the vertical speed
    FLOAT_SWAY = 5,
    // States.
    APPROACH = 0,
    HOLD = 1,
    FLY_OFF = 2,
    GO_HOME = 3,
    KNOCKED = 4,
    SHOT_DOWN = 5,
    TURN_BACK = 7,
    // The resting state: the hand starts in it and returns to it after a flight or a fade, and it
    // is neither drawn nor given boxes there.
    OFF_SCREEN = 100,
    FADING = 255,
};

enum : uint32_t {
    FW0_SHOT_DOWN_SOUND = 0x800,
};

// Squared distances, compared without a square root: 150 and 3 pixels.
constexpr float SLOW_RANGE2 = 22500.0f, GRIP_RANGE2 = 9.0f;
constexpr float TOP_SPEED = 8.0f, MIN_SPEED = 0.75f, ACCELERATION = 0.0175f, BRAKE = 0.05f, COAST = 0.0345f;
constexpr float RISE = 0.75f, GRIP_Y = 45.0f, PULL = 0.25f, RELAX = 0.55f, KNOCK_RISE = 0.05f;

// The eyelid's steps: it opens from `from` once the pull passes `at` and
// closes back once the pull is less than that.
struct LidStep {
    // The cell before the step. The opened cell is from + 1, so the table leads the eyelid from 3
    // to 8.
    uint16_t from;
    float at;
};
// With a pull that starts at 0 and grows by 0.25 a frame, the steps come on frame 17 (-4.25), 29
// (-7.25), 69, 97 and 133. Both directions test strictly, so a pull exactly on a threshold moves
// the eyelid neither way.
constexpr LidStep lid_steps[5] = {{3, -4.0f}, {4, -7.0f}, {5, -17.0f}, {6, -24.0f}, {7, -33.0f}};

// Checks the stored serial along with the pointer, so callers get null once the body is gone. It
// works only after the create has stored the serial.
Task* body_of(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN4_LID_PTR_BODY], t->work[GUARDIAN4_LID_WORK_BODY_SERIAL]).get();
}

uint16_t approach_orient(const Task* t)
{
    return t->ints[INT_SIDE] == 0 ? SPRITE_MIRROR : 0;
}

void set_alpha(Task* t, uint8_t a)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = a;
}

void set_red(Task* t, uint8_t r)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = r;
}

// A frame of the cycle first..first + 2, the next every fourth frame.
void cycle(Task* t, uint16_t first)
{
    // A cell left over from another cycle is replaced first, so a caller switches cycles just by
    // passing another start. The last cell goes back to the first: 65, 66, 67, 65.
    if (t->anim_seq < first || t->anim_seq > first + 2)
        t->anim_seq = first;
    if (++t->work[WORK_FRAMES] % 4 == 0)
        t->anim_seq = uint16_t(t->anim_seq >= first + 2 ? first : t->anim_seq + 1);
}

// The heading is in radians and y grows downward, so headings between pi and 2 pi lead up the
// screen.
void move(Task* t, float speed, float heading)
{
    t->x += std::cos(heading) * speed;
    t->y += std::sin(heading) * speed;
}

// The hand's position is in room coordinates; taking off the scroll gives the place on the screen
// that the limits are meant for.
bool off_screen(const Task* t, float sx, float sy)
{
    const float x = t->x - sx, y = t->y - sy;
    return x < -40.0f || x > 640.0f || y < -40.0f || y > 480.0f;
}

// The hand's approach and return frames: 65..67 in flight, 74 turning about,
// which mirrors it toward `facing` on a fourth frame and then flies on.
void turn_about(Task* t, uint16_t facing, bool toggle)
{
    // A caller starts a turn by setting TURN and zeroing the frame counter; the fourth call then
    // mirrors the hand and puts it back in the flight cycle. With `toggle` the mirroring flips and
    // `facing` is ignored. A cell that is neither flight nor turn leads into a turn.
    if (t->anim_seq == TURN) {
        if (++t->work[WORK_FRAMES] % 4 == 0) {
            t->orient = toggle ? uint16_t(t->orient ^ SPRITE_MIRROR) : facing;
            t->anim_seq = FLY_FIRST;
        }
    } else if (t->anim_seq >= FLY_FIRST && t->anim_seq <= FLY_LAST) {
        cycle(t, FLY_FIRST);
    } else {
        t->anim_seq = TURN;
    }
}

// Position and red stay as the fade left them; the next start from home in the update sets them
// anew.
void reset(Task* t)
{
    t->state = OFF_SCREEN;
    set_alpha(t, 255);
    t->work[WORK_FRAMES] = 0;
}

// The target x is fixed at creation, while the target y follows the body, so the grip point moves
// up and down with it.
float grip_distance2(const Task* t, const Task* body)
{
    const float dx = t->floats[FLOAT_TARGET_X] - t->x, dy = body->y + GRIP_Y - t->y;
    return dx * dx + dy * dy;
}

// Speeds up while more than 150 pixels away and brakes inside that, never below MIN_SPEED, so the
// hand can't stall short of the grip. Braking from 8 to 0.75 takes about 145 frames. The heading
// is worked out anew on each call, so a hand that overshoots turns back and tries again at a lower
// speed.
void approach(Task* t, Task* body)
{
    const float tx = t->floats[FLOAT_TARGET_X], ty = body->y + GRIP_Y;
    float& speed = t->floats[FLOAT_SPEED];
    if (grip_distance2(t, body) < SLOW_RANGE2) {
        speed -= BRAKE;
        if (speed <= MIN_SPEED)
            speed = MIN_SPEED;
    } else {
        speed += ACCELERATION;
        if (speed > TOP_SPEED)
            speed = TOP_SPEED;
    }
    cycle(t, FLY_FIRST);
    move(t, speed, std::atan2(ty - t->y, tx - t->x));
    // Measured again after the move, so the hand grips in the same frame that brings it within 3
    // pixels.
    if (grip_distance2(t, body) >= GRIP_RANGE2)
        return;
    t->x = tx;
    t->y = ty;
    t->state = HOLD;
    // The same slot now holds the pull, which has to start at 0; a leftover flight speed would
    // count as a downward pull.
    t->floats[FLOAT_SPEED] = 0.0f;
    // Both hands add to this count on the body, and hold() reads it to see whether the eyelid may
    // be pulled.
    body->work[GUARDIAN4_WORK_HOLDING]++;
    t->anim_seq = HOLD_FIRST;
}

// Each hand keeps its own pull, but both step the one eyelid cell on the body, at most one step
// per hand and call. A step needs the exact cell before it, so steps can't be skipped.
void hold(Task* t, Task* body)
{
    t->work[WORK_FRAMES]++;
    float& pull = t->floats[FLOAT_SPEED];
    uint16_t& eyelid = body->anim_seq;
    // A missing hand counts as holding, so a single hand left over can still open the eye.
    const int32_t holding = body->work[GUARDIAN4_WORK_HOLDING] + body->work[GUARDIAN4_WORK_HANDS_MISSING];
    if (holding < 2) {
        // One hand alone can't keep the pull: it slackens by 0.55 a frame, and a pull of -33.25 is
        // gone after 61 frames. It stops at 0, so the hand never sinks below its grip point.
        pull += RELAX;
        if (pull > 0.0f)
            pull = 0.0f;
        const uint16_t first = pull < 0.0f ? PULL_FIRST : HOLD_FIRST;
        if (t->anim_seq < first || t->anim_seq > first + 2)
            t->anim_seq = first;
        else if (t->work[WORK_FRAMES] % 4 == 0)
            t->anim_seq = uint16_t(t->anim_seq >= first + 2 ? first : t->anim_seq + 1);
        // Closes one step when the pull has slackened past the threshold that opened it: cell 8
        // falls back to 7 once the pull is above -33.
        for (const LidStep& s : lid_steps)
            if (eyelid == s.from + 1 && pull > s.at) {
                eyelid = s.from;
                break;
            }
    } else {
        pull -= PULL;
        if (t->anim_seq < PULL_FIRST || t->anim_seq > PULL_FIRST + 2)
            t->anim_seq = PULL_FIRST;
        else if (t->work[WORK_FRAMES] % 4 == 0)
            t->anim_seq = uint16_t(t->anim_seq >= PULL_FIRST + 2 ? PULL_FIRST : t->anim_seq + 1);
        // The break matters: without it the loop would go on to the next entry, which now fits the
        // new cell, and could open several steps in one frame.
        for (const LidStep& s : lid_steps)
            if (eyelid == s.from && pull < s.at) {
                eyelid = uint16_t(s.from + 1);
                if (s.from == GUARDIAN4_EYE_SHUT)
                    se_play_entry(se_entry_for_id(SE_LID), SE_LID, SE_PRIORITY, 1.0f, -275.0f, 0.5f);
                break;
            }
    }
    // The pull is zero or negative, so it lifts the hand above the grip point as the eyelid opens.
    t->y = body->y + GRIP_Y + pull;
    // Until the eye is fully open the hand stays on, whatever the body does.
    if (eyelid != GUARDIAN4_EYE_OPEN)
        return;
    if (body->state == GUARDIAN4_REACH) {
        const int32_t r = rng_below(33);
        t->floats[FLOAT_SPEED] = TOP_SPEED;
        t->state = FLY_OFF;
        // Up and outward, as 270 degrees is straight up: side 1 gets 280 to 300 degrees and side 0
        // gets 240 to 260, for r from 0 to 32.
        t->floats[FLOAT_HEADING] =
            (float(r) * 20.0f / 32.0f + (t->ints[INT_SIDE] == 1 ? 280.0f : 240.0f)) * G4_PI / 180.0f;
    } else if (body->state == GUARDIAN4_CHARGE || body->state == GUARDIAN4_BEAM) {
        // Speed starts from rest and the heading home is fixed here once; go_home() only follows
        // it. The counter is zeroed so that the turn lasts its full four frames.
        t->floats[FLOAT_SPEED] = 0.0f;
        t->state = GO_HOME;
        t->work[WORK_FRAMES] = 0;
        t->anim_seq = TURN;
        float a = std::atan2(t->floats[FLOAT_HOME_Y] - t->y, t->floats[FLOAT_HOME_X] - t->x);
        if (a < 0.0f)
            a += 2.0f * G4_PI;
        t->floats[FLOAT_HEADING] = a;
    }
}

void fly_off(Task* t, float sx, float sy)
{
    const float step_x = std::cos(t->floats[FLOAT_HEADING]) * t->floats[FLOAT_SPEED];
    move(t, t->floats[FLOAT_SPEED], t->floats[FLOAT_HEADING]);
    float& sway = t->floats[FLOAT_SWAY];
    // Turns the sprite 2 degrees each time the sideways travel passes one pixel, toward the side
    // it flies to. At speed 8 and 240 degrees the step is -4, so the spin changes by -2 on each
    // frame.
    sway += step_x;
    if (sway < -1.0f) {
        t->work[WORK_SPIN] -= 2;
        sway = 0.0f;
    } else if (sway > 1.0f) {
        t->work[WORK_SPIN] += 2;
        sway = 0.0f;
    }
    if (off_screen(t, sx, sy))
        t->state = OFF_SCREEN;
}

void go_home(Task* t, const Task* body, float sx, float sy)
{
    turn_about(t, approach_orient(t), true);
    float& speed = t->floats[FLOAT_SPEED];
    // Low on the screen the hand first rises straight up at a steady 0.75, without gaining speed;
    // above 300 it follows its heading and accelerates.
    if (t->y - sy > 300.0f) {
        t->y -= RISE;
    } else {
        speed += ACCELERATION;
        if (speed > TOP_SPEED)
            speed = TOP_SPEED;
        move(t, speed, t->floats[FLOAT_HEADING]);
    }
    if (off_screen(t, sx, sy)) {
        t->state = OFF_SCREEN;
        return;
    }
    // If the body waits again before the hand has left the screen, it is called back from where it
    // is instead of starting over from home.
    if (!body || body->state != GUARDIAN4_WAITING)
        return;
    // A hand that already faces the approach way needs no second turn.
    if (t->orient != approach_orient(t)) {
        t->anim_seq = TURN;
        t->work[WORK_FRAMES] = 0;
    }
    t->state = TURN_BACK;
}

void turn_back(Task* t, const Task* body)
{
    float& speed = t->floats[FLOAT_SPEED];
    // The hand coasts along its old heading until the speed is used up, and only then starts a new
    // approach. From 8 this takes about 232 frames.
    if (speed != 0.0f) {
        speed -= COAST;
        if (speed > 0.0f)
            move(t, speed, t->floats[FLOAT_HEADING]);
        else
            speed = 0.0f;
    }
    turn_about(t, approach_orient(t), false);
    if (speed != 0.0f || !body)
        return;
    speed = grip_distance2(t, body) < SLOW_RANGE2 ? 4.0f : TOP_SPEED;
    // The coasting may end before the turn does, so facing, spin and cell are forced to what
    // approach() expects.
    t->orient = approach_orient(t);
    t->work[WORK_SPIN] = 0;
    if (t->anim_seq < FLY_FIRST || t->anim_seq > FLY_LAST)
        t->anim_seq = FLY_FIRST;
    t->state = APPROACH;
}

void knocked(Task* t)
{
    float& rise = t->floats[FLOAT_HEADING];
    rise -= KNOCK_RISE;
    t->y += rise;
    // Red, green and blue climb by 15 a frame from 0 to 255 in 17 frames. Alpha climbs with them,
    // which holds back the fade below: it starts on frame 12 but stays at 240 until the colours
    // are full, then falls to 0 on frame 33.
    if (t->sprite.corner_colours[0][0] != 255)
        for (auto& c : t->sprite.corner_colours)
            for (int k = 0; k < 4; k++)
                c[k] = uint8_t(c[k] > 240 ? 255 : c[k] + 15);
    // Two steps of six frames lead from cell 75 to 77, and the fade waits for the last one.
    if (t->anim_seq < HIT_LAST && ++t->work[WORK_FRAMES] % 6 == 0)
        t->anim_seq++;
    if (t->anim_seq != HIT_LAST)
        return;
    const uint8_t a = t->sprite.corner_colours[0][3];
    set_alpha(t, uint8_t(a < 15 ? 0 : a - 15));
    if (t->sprite.corner_colours[0][3] == 0)
        reset(t);
}

}  // namespace

void guardian4_lid_hand_create(Task* t)
{
    // Read straight from the argument, because the serial that body_of() needs is stored only
    // further down.
    const Task* body = static_cast<Task*>(t->ptrs[GUARDIAN4_LID_PTR_BODY]);
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->life = t->ints[INT_LIFE];
    t->floats[FLOAT_HOME_X] = t->x;
    t->floats[FLOAT_HOME_Y] = t->y;
    // Created at rest: the hand appears only when an update finds the body waiting.
    t->state = OFF_SCREEN;
    t->anim_seq = FLY_FIRST;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->floats[FLOAT_SPEED] = t->floats[FLOAT_HEADING] = t->floats[FLOAT_SWAY] = 0.0f;
    t->orient = approach_orient(t);
    const float body_x = body ? body->x : 0.0f;
    t->floats[FLOAT_TARGET_X] = body_x + (t->ints[INT_SIDE] == 1 ? 337.0f : 262.0f);
    t->work[WORK_FRAMES] = t->work[WORK_SPIN] = 0;
    t->work[GUARDIAN4_LID_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    t->update_fn = guardian4_lid_hand_update;
    t->after_hit_fn = guardian4_lid_hand_hit;
    t->post_update_fn = guardian4_lid_hand_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian4_lid_hand_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool guardian4_lid_hand_update(Task* t)
{
    Task* body = nullptr;
    // The pointer is null for a hand made without a body, which then stays at rest, and for a hand
    // already fading.
    if (t->ptrs[GUARDIAN4_LID_PTR_BODY]) {
        body = body_of(t);
        if (!body)
            return false;
        if (body->state == GUARDIAN4_DEFEAT || body->state == GUARDIAN4_FADING) {
            t->life = 0;
            if (t->state == OFF_SCREEN) {
                slot_release(t, 0);
                return false;
            }
            t->work[WORK_FRAMES] = 0;
            // Clearing the pointer keeps this branch from running again and restarting the fade.
            // Clearing the hooks ends hits and boxes at once.
            t->ptrs[GUARDIAN4_LID_PTR_BODY] = nullptr;
            body = nullptr;
            t->after_hit_fn = nullptr;
            t->post_update_fn = nullptr;
            t->state = FADING;
            t->anim_seq = HIT_FIRST;
        }
    }
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    switch (t->state) {
    case OFF_SCREEN:
        if (body && body->state == GUARDIAN4_WAITING) {
            t->x = t->floats[FLOAT_HOME_X];
            t->y = t->floats[FLOAT_HOME_Y];
            t->anim_seq = FLY_FIRST;
            t->floats[FLOAT_SPEED] = TOP_SPEED;
            sprite_set_colours(&t->sprite, 0, 0, 0, 255);
            t->orient = approach_orient(t);
            t->work[WORK_SPIN] = 0;
            t->state = APPROACH;
        }
        break;
    case APPROACH:
        if (body)
            approach(t, body);
        break;
    case HOLD:
        if (body)
            hold(t, body);
        break;
    case FLY_OFF:
        fly_off(t, sx, sy);
        break;
    case GO_HOME:
        go_home(t, body, sx, sy);
        break;
    case TURN_BACK:
        turn_back(t, body);
        break;
    case KNOCKED:
        knocked(t);
        break;
    case SHOT_DOWN: {
        const uint8_t a = t->sprite.corner_colours[0][3];
        set_alpha(t, uint8_t(a < 15 ? 0 : a - 15));
        if (t->sprite.corner_colours[0][3] == 0)
            reset(t);
        break;
    }
    case FADING: {
        const uint8_t a = t->sprite.corner_colours[0][3];
        // Full alpha can be seen only on the first frame of the fade, so the slot is released here
        // at most once.
        if (a == 255)
            slot_release(t, t->life);
        const uint8_t faded = uint8_t(a < 51 ? 0 : a - 51);
        set_alpha(t, faded);
        // From 255 the alpha goes 204, 153, 102, 51, and the hand ends on the fourth frame.
        if (faded <= 51)
            return false;
        break;
    }
    default:
        break;
    }
    return true;
}

bool guardian4_lid_hand_hit(Task* t)
{
    // Left alone while knocked away, or the red flash would be taken back out of the whitening in
    // knocked().
    if (t->state == KNOCKED)
        return true;
    // The red flash of a hit fades by 15 a call, so a full flash is gone after 17.
    const uint8_t red = t->sprite.corner_colours[0][0];
    if (red != 0)
        set_red(t, uint8_t(red < 15 ? 0 : red - 15));
    const int32_t d = t->damage;
    if (d <= 0)
        return true;
    if (d < HEAVY) {
        fx_spawn_hit_spark(t, t->x + 5.0f, t->y + 5.0f, 29.0f, 29.0f, 0);
        set_red(t, 255);
        t->life -= d;
        if (t->life > 0)
            return true;
        Task* body = body_of(t);
        // Only a hand that had its grip is in the count; taking it out makes the other hand
        // slacken in hold().
        if (t->state == HOLD && body && body->work[GUARDIAN4_WORK_HOLDING] > 0)
            body->work[GUARDIAN4_WORK_HOLDING]--;
        if (flag_words[0] & FW0_SHOT_DOWN_SOUND)
            se_play(SE_SHOT_DOWN, SE_PRIORITY);
        fx_spawn_defeat_effect(0, t, 0, 0, t->x + 20.0f, t->y + 20.0f, 0);
        t->life = t->ints[INT_LIFE];
        t->state = SHOT_DOWN;
    } else {
        // A heavy hit knocks it away; the body's count of holding hands stays.
        t->floats[FLOAT_HEADING] = 0.0f;
        t->life = t->ints[INT_LIFE];
        set_red(t, 0);
        t->state = KNOCKED;
    }
    t->anim_seq = HIT_FIRST;
    t->work[WORK_FRAMES] = 0;
    return true;
}

void guardian4_lid_hand_post_update(Task* t)
{
    // A hand in these states can neither hurt nor be hit. Otherwise attack and body share one 29
    // by 29 box, set 5 pixels in, in screen coordinates.
    if (t->state == KNOCKED || t->state == SHOT_DOWN || t->state == OFF_SCREEN || t->state == FADING)
        return;
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float x = t->x - sx + 5.0f, y = t->y - sy + 5.0f;
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[INT_CONTACT], x, y, 29.0f, 29.0f, t, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, 29.0f, 29.0f, t, 0, 0, 0);
}

void guardian4_lid_hand_draw(Task* t)
{
    if (t->state == OFF_SCREEN)
        return;
    gx_set_blend_preset(BLEND_ALPHA);
    const bool knocked_away = t->state == KNOCKED;
    if (knocked_away)
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
    // The spin may be negative after a flight to the left; this brings it into 0 to 359, for
    // example -2 to 358.
    const int32_t spin = (t->work[WORK_SPIN] % 360 + 360) % 360;
    anim_draw_cell(GUARDIAN4_SET_REAR, t->anim_seq, t, uint16_t(spin), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Puts back the stage preset that was changed for this hand, so that it does not stay set for
    // what is drawn next.
    if (knocked_away) {
        gx_set_texture_stage_preset(STAGE_ADD);
        gx_set_texture_factor(0);
    }
}
