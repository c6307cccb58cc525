/*
 * Runs a gliding eye as a state machine driven by which way the player faces, together with the
 * smoke puffs it gives off while dissolving. Each update reads the guard flag, adjusts the blue
 * tint, runs the current state and then moves the square; the boxes and the drawing are later
 * placed from the same position, bob and pupil offset. The states share one timer, work[0], so a
 * change into a state that counts with it clears it first. Damage arrives through a follower task
 * that owns the eye box, and a defeat leads through dying to dissolving, where no boxes are
 * registered.
 */
#include "creatures/backbeard.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/scriptdata.h"
#include "world/slot.h"

namespace {

constexpr int PUFF_CELL_HALF = 40;  // of the 80-pixel cell

const CreatureLook puff_look = {
    .front = true,
    .layer = BACKBEARD_PUFF_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .update = backbeard_puff_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = backbeard_puff_draw,
};

// Blend by the first draw (0..9): 9 on 1, 3 or 8; additive on 2, 5 or 7.
int32_t puff_blend(int draw)
{
    // Three draws in ten give 9, three give 4, and the remaining four (0, 4, 6 and 9) give 2.
    switch (draw) {
    case 1: case 3: case 8:
        return 9;
    case 2: case 5: case 7:
        return 4;
    default:
        return 2;
    }
}

constexpr float PI = 3.14159265358979f;
constexpr float DEGREE = PI / 180.0f;

// t->x and t->y are the square's corner. The body, iris and resting pupil share this centre: 10 +
// 80 / 2, 30 + 40 / 2 and 44 + 12 / 2 are all 50.
constexpr float CENTRE = 50.0f;  // of the 100-px square
// The player's points: for the pupil, and for steering.
constexpr float PLAYER_X = 20.0f, PLAYER_PUPIL_Y = 12.0f, PLAYER_STEER_Y = 24.0f;

// Divides 255 evenly: the fade takes 51 updates, and the same step taken downward while dissolving
// lands on exactly 0, which the end test there needs.
constexpr int FADE_IN_STEP = 5;
constexpr int BLUE_STEP = 5, BLUE_TOP = 35;
// Updates per lid step: opening from 3 to 0 takes 3 x 16 = 48, shutting again 3 x 13 = 39.
constexpr int32_t OPEN_EVERY = 16, CLOSE_EVERY = 13;
// Pixels per update, applied once an update. At strength level 0 the cap is 1.23: it takes 88
// updates to reach, 62 to lose when looked at and 37 to lose when dying.
constexpr float SPEED_STEP = 0.014f, SPEED_LOSS = 0.02f, DYING_SPEED_LOSS = 0.034f;
constexpr float CAP_STEP = 1.23f;
constexpr float HEADING_TURN = 3.0f, PUPIL_TURN = 6.0f;
constexpr float REACH_STEP = 0.05f, REACH_LOSS = 0.03f;
constexpr float PUPIL_SPAN_X = 13.0f, PUPIL_SPAN_Y = 5.0f;
constexpr float PUPIL_DRIFT = 0.025f, PUPIL_REST_Y = -4.0f;
constexpr float BOB_PHASE_STEP = 2.0f, BOB_HEIGHT = 3.0f;
constexpr float AURA_TURN = 0.375f, BODY_TURN = -0.365f;
constexpr int32_t AURA_EVERY = 6;
constexpr float TOP_LOWEST = 340.0f;  // screen limit of the square's top

// Dissolving.
constexpr float SINK_HEADING = 90.0f, SINK_SPEED = 1.0f;
constexpr int32_t PUFF_EVERY = 10;
constexpr int PUFFS = 5;
constexpr float PUFF_FROM = 15.0f, PUFF_SPREAD = 0.7f;
constexpr float DROP_Y = 40.0f, DROP_WIDTH = 80.0f;
constexpr int32_t SECOND_DROP_KIND = 12;

// Boxes, from the square's corner.
constexpr CreatureRect CONTACT = {10, 10, 80, 80};
constexpr CreatureRect EYE = {38, 38, 24, 24};  // at the pupil offset
// Starts at the lid quads' corner (25, 28) and has their width of 50.
constexpr CreatureRect TARGET = {25, 28, 50, 26};

// Quads of the second area picture.
constexpr float AURA_V = 300.0f, AURA_CELL = 100.0f;
// Three pictures played there and back make a cycle of four steps; at one step every 6 updates it
// repeats after 24.
constexpr float AURA_COLUMN[4] = {0, 1, 2, 1};
constexpr float BODY_U = 300, BODY_V = 300, BODY_SIZE = 80, BODY_AT = 10;
constexpr float IRIS_U = 380, IRIS_V = 300, IRIS_SIZE = 40, IRIS_AT = 30;
constexpr float PUPIL_U = 304, PUPIL_V = 384, PUPIL_SIZE = 12, PUPIL_AT = 44;
constexpr float LID_X = 25, LID_Y = 28;
struct Texels {
    float u, v, w, h;
};
// Indexed by anim_seq: 0 open to 3 shut, then 4 for the dying eye. The heights differ but the top
// left corner stays the same.
constexpr Texels LIDS[5] = {
    {420, 300, 50, 22}, {420, 322, 50, 24}, {420, 346, 50, 24}, {420, 370, 50, 26}, {370, 378, 50, 22},
};
constexpr int AURA_BLEND_AWAKE = 9, AURA_BLEND = 11;

struct Sound {
    int id;
    float volume, pitch;
};
constexpr Sound SOUND_NOTICE = {111, 120.0f / 127.0f, -175.0f};
constexpr Sound SOUND_DYING = {8, 100.0f / 127.0f, 0.0f};
constexpr Sound SOUND_DISSOLVE = {138, 1.0f, -375.0f};

// Colours start at zero, so the fade can count alpha up from 0, and a red or blue value above zero
// can later be read as a tint.
const CreatureLook backbeard_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .life_param = 3,
    .facing_param = -1,
    .work_slots = BACKBEARD_WORK_SLOTS,
    .float_slots = BACKBEARD_FLOAT_SLOTS,
    .update = backbeard_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = backbeard_hit,
    .draw = backbeard_draw,
    .post_update = backbeard_post_update,
};

void play(Sound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, CREATURE_SOUND_PRIORITY, s.volume, s.pitch, 0.5f);
}

// Degrees in 0..360.
float wrapped(float a)
{
    // One correction is enough, because a stored heading lies in 0..360 and turns by at most 6
    // degrees at a time. Exactly 360 is left alone.
    if (a < 0.0f)
        a += 360.0f;
    else if (a > 360.0f)
        a -= 360.0f;
    return a;
}

float direction(float dx, float dy)
{
    // atan2 gives -180..180, so negatives are raised by 360. Since y grows downward, a target
    // straight below gives 90 and one straight above gives -90, stored as 270.
    float a = std::atan2(dy, dx) / DEGREE;
    return a < 0.0f ? a + 360.0f : a;
}

// The angle turned toward the target by the shorter way, at most `most` degrees.
float turned(float from, float to, float most)
{
    // The difference is folded into -180..180 so the turn never goes the long way round. From 359
    // to 10 with a limit of 3: d = -349 becomes 11, is clamped to 3, and 362 wraps to 2.
    float d = to - from;
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return wrapped(from + std::clamp(d, -most, most));
}

float steer_dx(const Task* t)
{
    return player_ref->base_x + PLAYER_X - (t->x + CENTRE);
}
float steer_dy(const Task* t)
{
    return player_ref->base_y + PLAYER_STEER_Y - (t->y + CENTRE);
}

void pupil_place(Task* t)
{
    // The pupil moves on a flat ellipse, 13 px sideways and 5 px up or down at full reach. Angle
    // 90 with reach 1 gives (0, 5); reach 0 gives the centre whatever the angle.
    const float a = t->floats[BACKBEARD_FLOAT_PUPIL_ANGLE] * DEGREE;
    const float reach = t->floats[BACKBEARD_FLOAT_PUPIL_REACH];
    t->floats[BACKBEARD_FLOAT_PUPIL_X] = std::cos(a) * reach * PUPIL_SPAN_X;
    t->floats[BACKBEARD_FLOAT_PUPIL_Y] = std::sin(a) * reach * PUPIL_SPAN_Y;
}

void channel_step(Task* t, int channel, int step)
{
    // The channels are unsigned bytes and wrap, so callers must make sure the step stays within
    // 0..255.
    for (auto& c : t->sprite.corner_colours)
        c[channel] = uint8_t(c[channel] + step);
}

// The blue tint follows the guard.
void tint(Task* t)
{
    // The first corner stands for the others, as the corners are stepped together. With the guard
    // flag unmet blue climbs from 0 to 35 in seven updates; once the flag holds it drops back by 5
    // an update.
    const uint8_t blue = t->sprite.corner_colours[0][2];
    if (t->work[BACKBEARD_WORK_GUARD]) {
        for (auto& c : t->sprite.corner_colours)
            c[2] = uint8_t(std::max(c[2] - BLUE_STEP, 0));
    } else if (blue < BLUE_TOP) {
        channel_step(t, 2, BLUE_STEP);
    }
}

// One step of the eyelid every `every` frames.
bool lid_due(Task* t, int32_t every)
{
    // Counts calls, not frames. Callers test the lid's position first, so the count stops once the
    // lid has arrived. After a clear, an interval of 16 first returns true on the sixteenth call.
    if (++t->work[CREATURE_WORK_TIMER] < every)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

void looked_at(Task* t)
{
    // Without the clear, time counted toward an opening step would shorten the first closing step.
    t->work[CREATURE_WORK_TIMER] = 0;
    t->state = BACKBEARD_LOOKED_AT;
}

void follow(Task* t)
{
    backbeard_eye_follow(t);
    backbeard_steer(t);
}

void stopping(Task* t)
{
    // Looking away again reopens from the present lid, speed and pupil. The notice sound is not
    // repeated, as it belongs to leaving the waiting state.
    if (backbeard_player_looks_away(t)) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = BACKBEARD_OPENING;
        return;
    }
    float& speed = t->floats[BACKBEARD_FLOAT_SPEED];
    float& reach = t->floats[BACKBEARD_FLOAT_PUPIL_REACH];
    speed = std::max(speed - SPEED_LOSS, 0.0f);
    reach = std::max(reach - REACH_LOSS, 0.0f);
    pupil_place(t);
    if (t->anim_seq < BACKBEARD_LID_SHUT && lid_due(t, CLOSE_EVERY))
        t->anim_seq++;
    // Both the lid and the glide must have finished; from full speed at level 0 the lid is shut
    // after 39 updates but the glide lasts 62. Speed is therefore 0 whenever waiting begins, and
    // the next opening starts with a centred pupil.
    if (t->anim_seq == BACKBEARD_LID_SHUT && speed == 0.0f) {
        t->floats[BACKBEARD_FLOAT_PUPIL_X] = t->floats[BACKBEARD_FLOAT_PUPIL_Y] = 0.0f;
        reach = 0.0f;
        t->floats[BACKBEARD_FLOAT_PUPIL_ANGLE] = 0.0f;
        t->state = BACKBEARD_WAITING;
    }
}

void dying(Task* t)
{
    // Each update covers 2.5 % of the distance left, X toward 0 and Y toward -4. The approach
    // slows as it nears, so the exact values are set when dissolving begins.
    t->floats[BACKBEARD_FLOAT_PUPIL_X] -= PUPIL_DRIFT * t->floats[BACKBEARD_FLOAT_PUPIL_X];
    t->floats[BACKBEARD_FLOAT_PUPIL_Y] += (PUPIL_REST_Y - t->floats[BACKBEARD_FLOAT_PUPIL_Y]) * PUPIL_DRIFT;
    float& speed = t->floats[BACKBEARD_FLOAT_SPEED];
    speed = std::max(speed - DYING_SPEED_LOSS, 0.0f);
    // Dissolving waits until the red tint is gone and the glide has stopped. Speed 1 at heading 90
    // then makes glide() carry the square straight down.
    if (t->sprite.corner_colours[0][0] == 0 && speed == 0.0f) {
        t->floats[BACKBEARD_FLOAT_PUPIL_X] = 0.0f;
        t->floats[BACKBEARD_FLOAT_PUPIL_Y] = PUPIL_REST_Y;
        t->floats[BACKBEARD_FLOAT_HEADING] = SINK_HEADING;
        t->work[CREATURE_WORK_TIMER] = 0;
        speed = SINK_SPEED;
        t->state = BACKBEARD_DISSOLVING;
        // ints[2] serves twice: as the strength level behind the speed cap and as the kind of this
        // drop.
        drop_spawn_simple(t, t->ints[2], t->ints[1], t->x, t->y + DROP_Y, DROP_WIDTH);
        drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
        play(SOUND_DISSOLVE);
        t->after_hit_fn = nullptr;
    }
    // The dead lid doubles as the mark that this has been done, so the slot is released and the
    // sound played once, on the first dying update.
    if (t->anim_seq != BACKBEARD_LID_DEAD) {
        slot_release(t, t->life);
        play(SOUND_DYING);
        t->anim_seq = BACKBEARD_LID_DEAD;
    }
}

bool dissolving(Task* t)
{
    // Starting from alpha 255, bursts fall at timer 0, 10, 20, 30, 40 and 50, which makes 30 puffs
    // before the square is gone.
    if (t->work[CREATURE_WORK_TIMER] % PUFF_EVERY == 0) {
        for (int i = 0; i < PUFFS; i++) {
            const int a = rng_below(101);
            const int b = rng_below(101);
            // Each coordinate is 15 + 0.7 x (0..100), so puffs start 15 to 85 px into the square,
            // shifted by the bob where it froze.
            creature_spawn_at(t->x + PUFF_FROM + PUFF_SPREAD * float(a),
                              t->y + PUFF_FROM + t->floats[BACKBEARD_FLOAT_BOB] + PUFF_SPREAD * float(b));
            slot_spawn(t->list, backbeard_puff_create);
        }
    }
    t->work[CREATURE_WORK_TIMER]++;
    // Tested before the step, so the last update runs at alpha 0 and the byte cannot wrap below
    // it. Returning false makes the main update return false too.
    if (creature_alpha(t) == 0)
        return false;
    channel_step(t, 3, -FADE_IN_STEP);
    return true;
}

void idle_motion(Task* t)
{
    float& phase = t->floats[BACKBEARD_FLOAT_BOB_PHASE];
    // 2 degrees an update gives one bob of 3 px either way every 180 updates.
    phase += BOB_PHASE_STEP;
    if (phase > 360.0f)
        phase -= 360.0f;
    t->floats[BACKBEARD_FLOAT_BOB] = BOB_HEIGHT * std::sin(phase * DEGREE);
    float& aura = t->floats[BACKBEARD_FLOAT_AURA_TURN];
    aura += AURA_TURN;
    if (aura > 360.0f)
        aura -= 360.0f;
    float& body = t->floats[BACKBEARD_FLOAT_BODY_TURN];
    body += BODY_TURN;
    if (body < 0.0f)
        body += 360.0f;
    if (++t->work[BACKBEARD_WORK_AURA_TIMER] >= AURA_EVERY) {
        t->work[BACKBEARD_WORK_AURA_TIMER] = 0;
        t->work[BACKBEARD_WORK_AURA_CELL] = (t->work[BACKBEARD_WORK_AURA_CELL] + 1) & 3;
    }
}

void glide(Task* t)
{
    const float speed = t->floats[BACKBEARD_FLOAT_SPEED];
    if (speed <= 0.0f)
        return;
    const float h = t->floats[BACKBEARD_FLOAT_HEADING] * DEGREE;
    t->x += std::cos(h) * speed;
    t->y += std::sin(h) * speed;
    const float bob = t->floats[BACKBEARD_FLOAT_BOB];
    // The limit applies to the square as drawn, bob included, so y is set back with the bob taken
    // out. With a bob of 2 and a top at -3, y becomes draw_y - 2 and the top lands on 0. A
    // motionless square returned earlier and is not limited.
    const float top = t->y + bob - t->draw_y;
    if (top < 0.0f)
        t->y = t->draw_y - bob;
    else if (top > TOP_LOWEST)
        t->y = t->draw_y + TOP_LOWEST - bob;
}

}  // namespace

void backbeard_create(Task* t)
{
    creature_init(t, backbeard_look);
    t->work[BACKBEARD_WORK_MARK] = 255;
    // Level 0 gives 1.23 px per update, level 2 gives 3.69.
    t->floats[BACKBEARD_FLOAT_CAP] = float(double(CAP_STEP) * double(t->ints[2] + 1));
    t->anim_seq = BACKBEARD_LID_SHUT;
    // Emptied first so that creature_proxy is handed a slot with a known value. Later users ask
    // for the follower again and allow for null.
    t->ptrs[BACKBEARD_PTR_FOLLOWER] = nullptr;
    creature_proxy(t, BACKBEARD_PTR_FOLLOWER);
}

bool backbeard_player_looks_away(const Task* t)
{
    // No player, no back turned: it waits, or stops where it is.
    if (!creature_player_here())
        return false;
    const bool right_of = t->x + CENTRE > player_ref->base_x + PLAYER_X;
    // Facing 0 counts as looking left. With the creature's centre at 250 and the player's point at
    // 120, right_of is true, so facing 0 means the back is turned. Equal positions count as the
    // creature being on the left.
    return right_of == (player_state.facing == 0);
}

void backbeard_eye_follow(Task* t)
{
    if (!creature_player_here())
        return;
    float& reach = t->floats[BACKBEARD_FLOAT_PUPIL_REACH];
    reach = std::min(reach + REACH_STEP, 1.0f);
    // The aim is taken from where the pupil is now, not from the square's centre, so its own
    // offset slightly changes the angle. Reach grows from 0 to 1 in 20 updates.
    const float to = direction(player_ref->base_x + PLAYER_X - (t->x + CENTRE + t->floats[BACKBEARD_FLOAT_PUPIL_X]),
                               player_ref->base_y + PLAYER_PUPIL_Y - (t->y + CENTRE + t->floats[BACKBEARD_FLOAT_PUPIL_Y]));
    t->floats[BACKBEARD_FLOAT_PUPIL_ANGLE] = turned(t->floats[BACKBEARD_FLOAT_PUPIL_ANGLE], to, PUPIL_TURN);
    pupil_place(t);
}

void backbeard_steer(Task* t)
{
    if (!creature_player_here())
        return;
    float& speed = t->floats[BACKBEARD_FLOAT_SPEED];
    // Speed builds whatever the heading, so the creature swings round in a curve when the player
    // changes sides.
    speed = std::min(speed + SPEED_STEP, t->floats[BACKBEARD_FLOAT_CAP]);
    t->floats[BACKBEARD_FLOAT_HEADING] =
        turned(t->floats[BACKBEARD_FLOAT_HEADING], direction(steer_dx(t), steer_dy(t)), HEADING_TURN);
}

bool backbeard_update(Task* t)
{
    obj_refresh_scroll(t);
    // Read afresh every update, so the eye can become guarded again if the flag falls. A required
    // value of 0 or less always holds.
    const uint8_t guard = scriptdata_read_flag(t->ints[6] & 0xFFFF);
    t->work[BACKBEARD_WORK_GUARD] = guard >= t->ints[7] ? 1 : 0;
    if (t->state >= BACKBEARD_WAITING && t->state <= BACKBEARD_LOOKED_AT)
        tint(t);
    switch (t->state) {
    case BACKBEARD_FADING_IN:
        // The last step is cut to the exact remainder, so alpha ends on 255 without wrapping.
        if (creature_alpha(t) + FADE_IN_STEP >= 255) {
            channel_step(t, 3, 255 - creature_alpha(t));
            t->state = BACKBEARD_WAITING;
            t->work[CREATURE_WORK_TIMER] = 0;
        } else {
            channel_step(t, 3, FADE_IN_STEP);
        }
        break;
    case BACKBEARD_WAITING:
        if (backbeard_player_looks_away(t)) {
            t->work[CREATURE_WORK_TIMER] = 0;
            t->state = BACKBEARD_OPENING;
            // Set at once, not turned toward: the speed is still 0, so the jump is not seen, and
            // the glide starts straight at the player.
            t->floats[BACKBEARD_FLOAT_HEADING] = direction(steer_dx(t), steer_dy(t));
            play(SOUND_NOTICE);
        }
        break;
    case BACKBEARD_OPENING:
        if (!backbeard_player_looks_away(t)) {
            looked_at(t);
            break;
        }
        follow(t);
        if (t->anim_seq > BACKBEARD_LID_OPEN && lid_due(t, OPEN_EVERY))
            t->anim_seq--;
        // Tested apart from the lid step, so a lid that is already fully open, after a very short
        // look, moves on at once.
        if (t->anim_seq == BACKBEARD_LID_OPEN)
            t->state = BACKBEARD_APPROACHING;
        break;
    case BACKBEARD_APPROACHING:
        if (backbeard_player_looks_away(t))
            follow(t);
        else
            looked_at(t);
        break;
    case BACKBEARD_LOOKED_AT:
        stopping(t);
        break;
    case BACKBEARD_DYING:
        dying(t);
        break;
    default:
        if (!dissolving(t))
            return false;
        break;
    }
    // While dying and dissolving the bob, aura and body turn freeze. The bob keeps its last value,
    // so the square does not jump.
    if (t->state != BACKBEARD_DYING && t->state != BACKBEARD_DISSOLVING)
        idle_motion(t);
    glide(t);
    return true;
}

void backbeard_post_update(Task* t)
{
    // No boxes while fading in, dying or dissolving, so it neither hurts nor can be struck then.
    if (t->state < BACKBEARD_WAITING || t->state > BACKBEARD_LOOKED_AT)
        return;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y + t->floats[BACKBEARD_FLOAT_BOB] - t->draw_y;
    hitbox_add(0, t, sx + CONTACT.x, sy + CONTACT.y, CONTACT.width, CONTACT.height, t->ints[4],
               HITBOX_CREATURE_ATTACK);
    // The eye box needs the guard flag met and the lid at 0 or 1. Otherwise a target box owned by
    // the creature itself takes the blow, so the follower has no damage to pass on.
    if (t->work[BACKBEARD_WORK_GUARD] && t->anim_seq != 2 && t->anim_seq != 3) {
        if (Task* eye = creature_proxy(t, BACKBEARD_PTR_FOLLOWER))
            hitbox_add(0, eye, sx + EYE.x + t->floats[BACKBEARD_FLOAT_PUPIL_X],
                       sy + EYE.y + t->floats[BACKBEARD_FLOAT_PUPIL_Y], EYE.width, EYE.height, 0,
                       HITBOX_CREATURE_BODY);
    } else {
        hitbox_add(0, t, sx + TARGET.x, sy + TARGET.y, TARGET.width, TARGET.height, 1, HITBOX_WEAPON_TARGET);
    }
}

bool backbeard_hit(Task* t)
{
    Task* eye = creature_proxy(t, BACKBEARD_PTR_FOLLOWER);
    const float bob = t->floats[BACKBEARD_FLOAT_BOB];
    // The spark rectangle repeats the eye box relative to the square, bob included, and must
    // change along with it. Without a follower an inert task stands in, so no damage is read.
    const HitRule rule = {.spark = {EYE.x + t->floats[BACKBEARD_FLOAT_PUPIL_X],
                                    bob + EYE.y + t->floats[BACKBEARD_FLOAT_PUPIL_Y], EYE.width, EYE.height},
                          .spark_kind = 1,
                          .damage_from = eye ? eye : task_inert(),
                          .guard_sound = true,
                          .dying_state = BACKBEARD_DYING,
                          .defeat_kind = -1};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

void backbeard_draw(Task* t)
{
    obj_refresh_scroll(t);
    SpriteRecord* s = &t->sprite;
    const float sx = t->x - t->draw_x, sy = t->y + t->floats[BACKBEARD_FLOAT_BOB] - t->draw_y;
    const float cx = sx + CENTRE, cy = sy + CENTRE;
    const uint8_t alpha = creature_alpha(t);
    sprite_bind_texture(s);

    const bool awake = t->state >= BACKBEARD_WAITING && t->state <= BACKBEARD_DYING;
    // Any red or blue switches the aura to the other blend. Fading in and dissolving use that one
    // too.
    const bool tinted = s->corner_colours[0][0] > 0 || s->corner_colours[0][2] > 0;
    gx_set_blend_preset(awake && !tinted ? AURA_BLEND_AWAKE : AURA_BLEND);
    sprite_set_uv_rect(s, AURA_CELL * AURA_COLUMN[t->work[BACKBEARD_WORK_AURA_CELL] & 3], AURA_V, AURA_CELL,
                       AURA_CELL);
    math_set_rotation_about(t->floats[BACKBEARD_FLOAT_AURA_TURN], cx, cy);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(s, sx, sy, t->z, alpha, t->orient);
    gx_end();

    const bool shut = t->anim_seq == BACKBEARD_LID_SHUT;
    gx_set_blend_preset(2);
    // The vertex count must match the quads emitted below: body and lid make 8, iris and pupil add
    // 8 more. The lid comes last so that it covers the pupil.
    gx_begin(GX_QUADS, shut ? 8 : 16);
    sprite_set_uv_rect(s, BODY_U, BODY_V, BODY_SIZE, BODY_SIZE);
    math_set_rotation_about(t->floats[BACKBEARD_FLOAT_BODY_TURN], cx, cy);
    sprite_emit_quad_transformed(s, sx + BODY_AT, sy + BODY_AT, t->z, alpha, t->orient);
    if (!shut) {
        sprite_set_uv_rect(s, IRIS_U, IRIS_V, IRIS_SIZE, IRIS_SIZE);
        sprite_emit_quad(s, sx + IRIS_AT, sy + IRIS_AT, t->z, alpha, t->orient);
        sprite_set_uv_rect(s, PUPIL_U, PUPIL_V, PUPIL_SIZE, PUPIL_SIZE);
        sprite_emit_quad(s, sx + PUPIL_AT + t->floats[BACKBEARD_FLOAT_PUPIL_X],
                         sy + PUPIL_AT + t->floats[BACKBEARD_FLOAT_PUPIL_Y], t->z, alpha, t->orient);
    }
    const Texels& lid = LIDS[std::min<int>(t->anim_seq, BACKBEARD_LID_DEAD)];
    sprite_set_uv_rect(s, lid.u, lid.v, lid.w, lid.h);
    sprite_emit_quad(s, sx + LID_X, sy + LID_Y, t->z, alpha, t->orient);
    gx_end();
}

void backbeard_puff_create(Task* t)
{
    creature_init(t, puff_look);
    t->anim_seq = BACKBEARD_PUFF_CELL;
    t->orient = 0;
    // Each value takes one draw in this order; moving a line would change what every later draw
    // yields for the same random sequence.
    t->work[BACKBEARD_PUFF_WORK_BLEND] = puff_blend(rng_below(10));
    t->work[BACKBEARD_PUFF_WORK_ROTATION] = rng_below(361);
    t->work[BACKBEARD_PUFF_WORK_SPIN] = 3 - rng_below(7);
    // Start scale 0.3 to 0.9, growth 0.00067 to 0.00335 and rise 0.345 to 1.725 px per update.
    t->floats[BACKBEARD_PUFF_FLOAT_SCALE] = 0.3f + 0.15f * float(rng_below(5));
    t->floats[BACKBEARD_PUFF_FLOAT_GROWTH] = 0.00067f * float(rng_below(5) + 1);
    t->floats[BACKBEARD_PUFF_FLOAT_RISE] = 0.345f * float(rng_below(5) + 1);
}

bool backbeard_puff_update(Task* t)
{
    float& scale = t->floats[BACKBEARD_PUFF_FLOAT_SCALE];
    scale += t->floats[BACKBEARD_PUFF_FLOAT_GROWTH];
    // Only the largest and fastest puffs get here: from 0.9 at 0.00335 an update the limit is met
    // on the 30th.
    if (scale > 1.0f)
        scale = 1.0f;
    int32_t& rotation = t->work[BACKBEARD_PUFF_WORK_ROTATION];
    rotation += t->work[BACKBEARD_PUFF_WORK_SPIN];
    // Kept from going negative because drawing casts it to an unsigned 16-bit angle.
    if (rotation < 0)
        rotation += 360;
    else if (rotation > 360)
        rotation -= 360;
    t->y -= t->floats[BACKBEARD_PUFF_FLOAT_RISE];
    if (t->work[BACKBEARD_PUFF_WORK_AGE] < BACKBEARD_PUFF_SHOWN) {
        t->work[BACKBEARD_PUFF_WORK_AGE]++;
        return true;
    }
    return creature_dying_step(t, false);
}

void backbeard_puff_draw(Task* t)
{
    const float scale = t->floats[BACKBEARD_PUFF_FLOAT_SCALE];
    gx_set_blend_preset(t->work[BACKBEARD_PUFF_WORK_BLEND]);
    // The offset shrinks with the scale to keep the centre in place: at 0.5 the cell starts 20 px
    // left of and above the position instead of 40.
    anim_draw_cell(BACKBEARD_SET, t->anim_seq, t, uint16_t(t->work[BACKBEARD_PUFF_WORK_ROTATION]), scale, scale,
                   0.0f, 0.0f, float(-PUFF_CELL_HALF) * scale, float(-PUFF_CELL_HALF) * scale);
}
