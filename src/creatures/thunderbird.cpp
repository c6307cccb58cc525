/*
 * Steers a creature that fades in, flies to a point on an ellipse around the view's centre and
 * circles there while a charge builds. A full charge replaces its ordinary boxes with an aura, and
 * it spends energy on volleys and on dashes to the opposite point until none is left, then
 * discharges and circles again. The state functions share one speed slot, which means distance per
 * update in straight flight and degrees per update on the ellipse, so it must be 0 when one motion
 * gives way to the other. While uncharged, damage arrives through a follower task that owns the
 * body box.
 */
#include "creatures/thunderbird.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

// The ellipse, from the view's scroll.
constexpr float CENTRE_X = 320.0f, CENTRE_Y = 240.0f, HALF_X = 240.0f, HALF_Y = 180.0f;
// The player's centre, from its room position.
constexpr float PLAYER_X = 20.0f, PLAYER_Y = 24.0f;

// Speeds by (strength level + 1).
constexpr float APPROACH = 1.56f, CIRCLE = 0.42f, CIRCLE_CHARGED = 0.84f, DASH = 2.36f;
constexpr float APPROACH_STEP = 0.125f, DASH_STEP = 0.25f, CIRCLE_STEP = 0.013f;
constexpr float SLOW_WITHIN = 100.0f, SLOWEST = 0.75f;
constexpr int32_t DELAY_BASE = 9, DELAY_PER_LEVEL = 2;

constexpr float TURN_BEYOND = 60.0f;
// This must divide 255: 51 steps take the alpha from 0 to exactly 255 and the colours from 255 to
// exactly 0. An uneven step could wrap the bytes in each_corner.
constexpr int32_t APPEAR_STEP = 5;
constexpr int32_t WING_CELLS = 6, WING_SOUND_CELL = 2;

// The aura: its angle by cycle index, its growth and the charge it builds.
constexpr int32_t AURA_ANGLES[8] = {0, 30, 240, 270, 120, 150, 30, 240};
constexpr int32_t AURA_EVERY = 3;
constexpr float AURA_SMALLEST = 0.1f, AURA_GROWTH = 0.025f;
constexpr int32_t FULL_CHARGE = 255, DISCHARGE_STEP = 5;
constexpr int32_t CHARGE_AFTER = 300;

// Decisions while charged, and the volleys of a dash.
constexpr int32_t DECIDE_AFTER = 60, DECIDE_LATER = 40, DASH_VOLLEY_AFTER = 30;
constexpr int32_t AURA_WEAR = 2;

constexpr float SPREAD = 37.0f, MUZZLE = 20.0f;

// Boxes from the screen position.
constexpr CreatureRect AURA_BOX = {-40, -40, 79, 79};
constexpr CreatureRect BODY_BOX = {-25, -20, 49, 44};
constexpr int32_t CHARGED_ATTRIBUTE = 8;  // the attribute word of the charged touch and of the shots
constexpr CreatureRect AURA_SPARK = {-60, -60, 119, 119};
constexpr CreatureRect BODY_SPARK = {-30, -30, 59, 59};
constexpr float DRAW_OFFSET = -40.0f, AURA_HALF = 80.0f;

// Defeat.
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float DROP_X = -10.0f, DROP_WIDTH = 20.0f;
struct Rising {
    uint8_t variant;
    float dx, dy;
};
constexpr Rising RISING[] = {{1, 10, 20}, {2, 20, 40}, {0, 30, 70}, {3, 40, 10}, {0, 50, 50}};

constexpr int SOUND_APPEAR = 48;
constexpr CreatureSound SOUND_WING = {157, 1.0f, -175.0f};
constexpr CreatureSound SOUND_CHARGE = {48, 1.0f, -175.0f};
constexpr CreatureSound SOUND_CHARGE_HUM = {113, 1.0f, -225.0f};
constexpr CreatureSound SOUND_VOLLEY = {48, 1.0f, 75.0f};
constexpr CreatureSound SOUND_VOLLEY_CRACK = {49, 124.0f / 127.0f, 350.0f};
constexpr CreatureSound SOUND_FADE = {137, 1.0f, -100.0f};
constexpr int SOUND_DOWN = 8;

// Shots.
constexpr float SHOT_SPEED = 1.23f;
constexpr int32_t SHOT_FRAMES = 6, SHOT_EVERY = 2, SHOT_CELLS = 3;
constexpr CreatureRect SHOT_BOX = {-13, -13, 25, 25};
constexpr float SHOT_DRAW_X = -40.0f, SHOT_DRAW_Y = -20.0f;

const CreatureLook look = {
    .front = true,
    .layer = 0,
    .colour = {255, 255, 255, 0},
    .life_param = 3,
    .facing_param = -1,
    .work_slots = THUNDERBIRD_WORK_SLOTS,
    .float_slots = THUNDERBIRD_FLOAT_SLOTS,
    .update = thunderbird_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = thunderbird_draw,
};

const CreatureLook shot_look = {
    .front = true,
    .layer = 1,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = THUNDERBIRD_SHOT_WORK_SLOTS,
    .update = thunderbird_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = girtablilu_update_until_killed,
    .draw = thunderbird_shot_draw,
    .post_update = thunderbird_shot_post_update,
};

Task* follower(Task* t)
{
    // The follower is fetched anew at each use, and thunderbird_hit allows for a null result.
    return creature_proxy(t, THUNDERBIRD_PTR_FOLLOWER);
}

bool charged(const Task* t)
{
    // True through the charged and dashing states. The first discharging step takes the charge to
    // 250 and so brings the ordinary boxes back.
    return t->work[THUNDERBIRD_WORK_CHARGE] >= FULL_CHARGE;
}

// Degrees of atan2(dy, dx), in 0..360.
float degrees_of(float dy, float dx)
{
    float a = std::atan2(dy, dx);
    if (a < 0.0f)
        a += TWO_PI;
    return a * 180.0f / PI;
}

float wrapped(float degrees)
{
    // One correction is enough because callers stray less than a turn outside the range: 350 + 37
    // = 387 becomes 27.
    if (degrees >= 360.0f)
        return degrees - 360.0f;
    if (degrees < 0.0f)
        return degrees + 360.0f;
    return degrees;
}

void grow_to(float& v, float step, float cap)
{
    v = std::min(v + step, cap);
}

void each_corner(Task* t, int channel, int step)
{
    // There is no clamp, so the caller must keep value plus step within 0..255.
    for (auto& c : t->sprite.corner_colours)
        c[channel] = uint8_t(c[channel] + step);
}

// Toward the target point at the current speed, which grows toward the cap far
// away and falls toward the slowest near it. True on arrival (speed 0).
bool fly_to_target(Task* t, float step, float cap)
{
    const float tx = t->floats[THUNDERBIRD_FLOAT_TARGET_X], ty = t->floats[THUNDERBIRD_FLOAT_TARGET_Y];
    const float heading = std::atan2(ty - t->y, tx - t->x);
    float& v = t->floats[THUNDERBIRD_FLOAT_SPEED];
    t->x += std::cos(heading) * v;
    t->y += std::sin(heading) * v;
    const float dx = tx - t->x, dy = ty - t->y;
    const float left = dx * dx + dy * dy;
    // The move is made before the rest is measured. Less than one step left counts as arrival, and
    // the snap keeps the bird from overshooting back and forth.
    if (left < v * v) {
        t->x = tx;
        t->y = ty;
        v = 0.0f;
        return true;
    }
    // The speed never falls to 0 on the way: a bird at rest within 100 of its target gets 0.75 at
    // once and so still arrives.
    if (left >= SLOW_WITHIN * SLOW_WITHIN)
        grow_to(v, step, cap);
    else
        v = std::max(v - step, SLOWEST);
    return false;
}

void aim_target(Task* t, float degrees)
{
    thunderbird_ellipse_point(t, degrees, t->floats[THUNDERBIRD_FLOAT_TARGET_X], t->floats[THUNDERBIRD_FLOAT_TARGET_Y]);
}

void appearing(Task* t)
{
    thunderbird_flap_step(t);
    // Alpha is 0 only on the first call, so the sound plays once.
    if (creature_alpha(t) == 0)
        se_play(SOUND_APPEAR, CREATURE_SOUND_PRIORITY);
    if (creature_alpha(t) < 255) {
        for (int c = 0; c < 3; c++)
            each_corner(t, c, -APPEAR_STEP);
        each_corner(t, 3, APPEAR_STEP);
        return;
    }
    // The box and hit functions are installed only now, so the bird can neither hurt nor be hurt
    // while it fades in.
    t->post_update_fn = thunderbird_post_update;
    t->after_hit_fn = thunderbird_hit;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    // The side of the ellipse the bird is on, seen from the player.
    const float a = std::atan2(t->y - (player_ref->base_y + PLAYER_Y), t->x - (player_ref->base_x + PLAYER_X));
    const float degrees = a * 180.0f / PI;
    aim_target(t, degrees);
    // Storing the angle of the target lets circling continue from the very point where this flight
    // ends.
    t->floats[THUNDERBIRD_FLOAT_ANGLE] = degrees;
    t->state = THUNDERBIRD_APPROACHING;
}

void approaching(Task* t)
{
    thunderbird_flap_step(t);
    if (!fly_to_target(t, APPROACH_STEP, t->floats[THUNDERBIRD_FLOAT_APPROACH_CAP]))
        return;
    t->state = THUNDERBIRD_CIRCLING;
    // Direction 0 lowers the angle while circling; 1 raises it, which is clockwise with y growing
    // down.
    t->work[THUNDERBIRD_WORK_DIRECTION] = creature_draw_among(rng_below(10), {1, 2, 3, 8, 9}) ? 0 : 1;
}

void circling(Task* t)
{
    thunderbird_flap_step(t);
    int32_t& charge = t->work[THUNDERBIRD_WORK_CHARGE];
    float& scale = t->floats[THUNDERBIRD_FLOAT_AURA_SCALE];
    if (charge == 0) {
        // The charge starts on the 301st idle update. The counter must go back to 0 then, because
        // the charged state uses the same slot as its flag for a waiting dash.
        if (++t->work[THUNDERBIRD_WORK_IDLE] > CHARGE_AFTER) {
            scale = AURA_SMALLEST;
            charge = 1;
            t->work[THUNDERBIRD_WORK_IDLE] = 0;
            t->work[THUNDERBIRD_WORK_AURA_ANGLE] = 0;
            creature_play(SOUND_CHARGE);
            creature_play(SOUND_CHARGE_HUM);
        }
        grow_to(t->floats[THUNDERBIRD_FLOAT_SPEED], CIRCLE_STEP, t->floats[THUNDERBIRD_FLOAT_CIRCLE_CAP]);
    } else {
        thunderbird_aura_step(t);
        grow_to(t->floats[THUNDERBIRD_FLOAT_SPEED], CIRCLE_STEP, t->floats[THUNDERBIRD_FLOAT_CHARGED_CAP]);
        grow_to(scale, AURA_GROWTH, 1.0f);
        // From 1 the charge needs 254 more updates, while the scale is full after about 36, so the
        // charge decides when the state changes.
        charge = std::min(charge + 1, FULL_CHARGE);
        if (charge == FULL_CHARGE && scale >= 1.0f) {
            t->state = THUNDERBIRD_CHARGED;
            t->work[THUNDERBIRD_WORK_ENERGY] = THUNDERBIRD_FULL_ENERGY;
            t->work[THUNDERBIRD_WORK_DECISION] = 0;
        }
    }
    thunderbird_circle_step(t);
}

void start_dash(Task* t)
{
    t->state = THUNDERBIRD_DASHING;
    t->work[THUNDERBIRD_WORK_IDLE] = 0;
    float& angle = t->floats[THUNDERBIRD_FLOAT_ANGLE];
    // The opposite point of the ellipse, kept within 0..360: 90 becomes 270 and 200 becomes 20.
    angle += angle <= 180.0f ? 180.0f : -180.0f;
    aim_target(t, angle);
}

void decide(Task* t)
{
    int32_t& energy = t->work[THUNDERBIRD_WORK_ENERGY];
    int32_t& timer = t->work[THUNDERBIRD_WORK_DECISION];
    // The first draw comes on the 61st update. Drawing 2, 6 or 7 sets the timer back to 21, so the
    // next draw is 40 updates away.
    if (++timer <= DECIDE_AFTER)
        return;
    const int r = rng_below(10);
    if (creature_draw_among(r, {2, 6, 7})) {
        timer -= DECIDE_LATER;
        return;
    }
    timer = 0;
    // The dash is paid for now but starts only after the bird has slowed down; the idle slot marks
    // it as waiting. A draw of 0 or 3 without enough energy for a dash falls through to the
    // volley.
    if (creature_draw_among(r, {0, 3}) && energy >= THUNDERBIRD_DASH_COST) {
        t->work[THUNDERBIRD_WORK_IDLE] = 1;
        energy -= THUNDERBIRD_DASH_COST;
        return;
    }
    // This can leave the energy below 0, so the callers test for less than 1 rather than for 0.
    energy -= THUNDERBIRD_VOLLEY_COST;
    thunderbird_fire_volley(t);
}

void charged_circling(Task* t)
{
    thunderbird_flap_step(t);
    thunderbird_aura_step(t);
    float& v = t->floats[THUNDERBIRD_FLOAT_SPEED];
    if (t->work[THUNDERBIRD_WORK_IDLE] == 0) {
        grow_to(v, CIRCLE_STEP, t->floats[THUNDERBIRD_FLOAT_CHARGED_CAP]);
        if (t->work[THUNDERBIRD_WORK_ENERGY] < 1) {
            t->state = THUNDERBIRD_DISCHARGING;
            t->work[THUNDERBIRD_WORK_DECISION] = 0;
        } else {
            decide(t);
        }
    } else {
        // The dash waits for the bird to slow to a stop and for a turn to end.
        v -= CIRCLE_STEP;
        // At level 0 a full 0.84 runs out after 65 updates. If a turn is still in progress, the
        // bird hangs at its point with the speed held at 0 until thunderbird_flap_step has
        // finished it.
        if (v < 0.0f) {
            v = 0.0f;
            if (t->work[THUNDERBIRD_WORK_TURN] == 0) {
                start_dash(t);
                return;
            }
        }
    }
    thunderbird_circle_step(t);
}

void dashing(Task* t)
{
    thunderbird_flap_step(t);
    thunderbird_aura_step(t);
    int32_t& energy = t->work[THUNDERBIRD_WORK_ENERGY];
    // The new state takes over with the speed at 0, as circling needs after straight flight.
    if (fly_to_target(t, DASH_STEP, t->floats[THUNDERBIRD_FLOAT_DASH_CAP])) {
        t->work[THUNDERBIRD_WORK_DIRECTION] ^= 1;
        if (energy > 0) {
            t->state = THUNDERBIRD_CHARGED;
        } else {
            t->state = THUNDERBIRD_DISCHARGING;
            t->work[THUNDERBIRD_WORK_DECISION] = 0;
        }
        return;
    }
    // The timer advances only while a volley can be paid for, since && stops at the first false
    // test. A volley leaves on every 31st such update, and any rest of the count carries over into
    // decide on arrival.
    if (energy >= THUNDERBIRD_VOLLEY_COST && ++t->work[THUNDERBIRD_WORK_DECISION] > DASH_VOLLEY_AFTER) {
        energy -= THUNDERBIRD_VOLLEY_COST;
        t->work[THUNDERBIRD_WORK_DECISION] = 0;
        thunderbird_fire_volley(t);
    }
}

void discharging(Task* t)
{
    thunderbird_flap_step(t);
    float& v = t->floats[THUNDERBIRD_FLOAT_SPEED];
    const float cap = t->floats[THUNDERBIRD_FLOAT_CIRCLE_CAP];
    // Closes on the plain circling cap from either side without passing it, as the speed may be
    // above it from charged circling or 0 from a dash.
    v = v > cap ? std::max(v - CIRCLE_STEP, cap) : std::min(v + CIRCLE_STEP, cap);
    thunderbird_aura_step(t);
    int32_t& charge = t->work[THUNDERBIRD_WORK_CHARGE];
    float& scale = t->floats[THUNDERBIRD_FLOAT_AURA_SCALE];
    if (charge >= 1) {
        scale = std::max(scale - AURA_GROWTH, AURA_SMALLEST);
        charge -= DISCHARGE_STEP;
    }
    // A full charge is gone after 51 updates. The idle slot is already 0 on every way into this
    // state, so the next charge waits its whole time again.
    if (charge < 1) {
        charge = 0;
        scale = AURA_SMALLEST;
        t->state = THUNDERBIRD_CIRCLING;
    }
    thunderbird_circle_step(t);
}

// The aura of a struck-down bird dies away.
void aura_dies(Task* t)
{
    int32_t& charge = t->work[THUNDERBIRD_WORK_CHARGE];
    if (charge > 0) {
        // A charge that is not a multiple of 5 ends below 0, as 3 gives -2; thunderbird_draw
        // treats anything under 1 as no aura.
        charge -= DISCHARGE_STEP;
        thunderbird_aura_step(t);
    }
    t->anim_seq = THUNDERBIRD_CELL_DOWN;
}

void struck_down(Task* t)
{
    if (t->work[THUNDERBIRD_WORK_DOWN_SOUND]) {
        t->work[THUNDERBIRD_WORK_DOWN_SOUND] = 0;
        se_play(SOUND_DOWN, CREATURE_SOUND_PRIORITY);
    }
    aura_dies(t);
    // Nothing in this state function lowers the red, so the after-hit function stays installed
    // until the flash has gone and is dropped only then.
    if (t->sprite.corner_colours[0][0] != 0)
        return;
    t->state = THUNDERBIRD_DYING;
    t->after_hit_fn = nullptr;
    creature_play(SOUND_FADE);
}

void pay_out(Task* t)
{
    slot_release(t, t->life);
    const float x = t->x + DROP_X;
    drop_spawn(t, t->ints[1], t->ints[0], 0, x, t->y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], x, t->y, DROP_WIDTH);
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
}

}  // namespace

void thunderbird_ellipse_point(const Task* t, float degrees, float& x, float& y)
{
    const float a = degrees * PI / 180.0f;
    // The scroll makes the ellipse follow the view. With no scroll, 0 degrees is (560, 240) and 90
    // degrees is (320, 420), the lowest point.
    x = t->draw_x + CENTRE_X + HALF_X * std::cos(a);
    y = t->draw_y + CENTRE_Y + HALF_Y * std::sin(a);
}

void thunderbird_create(Task* t)
{
    creature_init(t, look);
    // The draw offset of -40 undoes this shift for the picture, so the position becomes the middle
    // from which boxes and flight are measured.
    t->x += 40.0f;
    t->y += 40.0f;
    const bool right = player_ref->base_x > t->x;
    t->work[CREATURE_WORK_FACING] = right ? 1 : 0;
    t->orient = right ? CREATURE_MIRROR : 0;
    const float level = float(t->ints[2] + 1);
    t->floats[THUNDERBIRD_FLOAT_APPROACH_CAP] = level * APPROACH;
    t->floats[THUNDERBIRD_FLOAT_CIRCLE_CAP] = level * CIRCLE;
    t->floats[THUNDERBIRD_FLOAT_CHARGED_CAP] = level * CIRCLE_CHARGED;
    t->floats[THUNDERBIRD_FLOAT_DASH_CAP] = level * DASH;
    t->floats[THUNDERBIRD_FLOAT_AURA_SCALE] = AURA_SMALLEST;
    // The timer must exceed this, so the wings step every 10th update at level 0 (delay 9) and
    // every 2nd at level 4 (delay 1).
    t->work[THUNDERBIRD_WORK_DELAY] = DELAY_BASE - DELAY_PER_LEVEL * t->ints[2];
    t->ptrs[THUNDERBIRD_PTR_FOLLOWER] = nullptr;
    follower(t);
}

void thunderbird_flap_step(Task* t)
{
    if (++t->work[CREATURE_WORK_TIMER] <= t->work[THUNDERBIRD_WORK_DELAY])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    int32_t& turn = t->work[THUNDERBIRD_WORK_TURN];
    // A turn takes two flap periods. The first mirrors the turn cell; the second flips the facing
    // and restarts the wings at cell 0. The facing thus changes after the picture does, and no new
    // turn can begin in between.
    if (turn == 1) {
        t->orient ^= CREATURE_MIRROR;
        turn = 2;
    } else if (turn == 2) {
        t->work[CREATURE_WORK_FACING] ^= 1;
        turn = 0;
        t->anim_seq = 0;
    } else {
        t->anim_seq = t->anim_seq + 1 >= WING_CELLS ? 0 : uint16_t(t->anim_seq + 1);
        if (t->anim_seq == WING_SOUND_CELL)
            creature_play(SOUND_WING);
    }
}

void thunderbird_aura_step(Task* t)
{
    // The angle changes on every fourth call and repeats after eight changes.
    if (++t->work[THUNDERBIRD_WORK_AURA_TIMER] <= AURA_EVERY)
        return;
    t->work[THUNDERBIRD_WORK_AURA_TIMER] = 0;
    int32_t& index = t->work[THUNDERBIRD_WORK_AURA_INDEX];
    index = index >= 7 ? 0 : index + 1;
    t->work[THUNDERBIRD_WORK_AURA_ANGLE] = AURA_ANGLES[index];
}

void thunderbird_circle_step(Task* t)
{
    float& angle = t->floats[THUNDERBIRD_FLOAT_ANGLE];
    const float v = t->floats[THUNDERBIRD_FLOAT_SPEED];
    // The speed counts as degrees here: 0.42 at level 0 takes about 857 updates for a full round.
    angle += t->work[THUNDERBIRD_WORK_DIRECTION] == 1 ? v : -v;
    angle = wrapped(angle);
    thunderbird_ellipse_point(t, angle, t->x, t->y);
    if (t->work[THUNDERBIRD_WORK_TURN] != 0)
        return;
    const float d = player_ref->base_x + PLAYER_X - t->x;
    const bool right = creature_facing_right(t);
    // A turn needs the player more than 60 away on the side the bird does not face, so small
    // shifts around it cause no flipping. Restarting the timer gives the turn cell a full period.
    if ((!right && d > TURN_BEYOND) || (right && d < -TURN_BEYOND)) {
        t->anim_seq = THUNDERBIRD_CELL_TURN;
        t->work[THUNDERBIRD_WORK_TURN] = 1;
        t->work[CREATURE_WORK_TIMER] = 0;
    }
}

void thunderbird_fire_volley(Task* t)
{
    const float aim = degrees_of(player_ref->base_y + PLAYER_Y - t->y, player_ref->base_x + PLAYER_X - t->x);
    for (const float spread : {0.0f, -SPREAD, SPREAD}) {
        const float degrees = wrapped(aim + spread);
        const float radians = degrees * PI / 180.0f;
        // Each shot starts 20 out along its own heading. It then reads the pushed values by
        // position: speed level and damage as p0 and p1, degrees and radians as its first two
        // floats.
        creature_spawn_at(t->x + MUZZLE * std::cos(radians), t->y + MUZZLE * std::sin(radians));
        task_push_int(t->ints[6]);
        task_push_int(t->ints[7]);
        task_push_float(degrees);
        task_push_float(radians);
        slot_spawn(t->list, thunderbird_shot_create);
    }
    creature_play(SOUND_VOLLEY);
    creature_play(SOUND_VOLLEY_CRACK);
}

bool thunderbird_update(Task* t)
{
    obj_refresh_scroll(t);
    follower(t);
    switch (t->state) {
    case THUNDERBIRD_APPEARING:
        appearing(t);
        break;
    case THUNDERBIRD_APPROACHING:
        approaching(t);
        break;
    case THUNDERBIRD_CIRCLING:
        circling(t);
        break;
    case THUNDERBIRD_CHARGED:
        charged_circling(t);
        break;
    case THUNDERBIRD_DASHING:
        dashing(t);
        break;
    case THUNDERBIRD_DISCHARGING:
        discharging(t);
        break;
    case THUNDERBIRD_STRUCK_DOWN:
        struck_down(t);
        break;
    case THUNDERBIRD_DYING:
        aura_dies(t);
        return creature_long_fade_paying(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED, pay_out);
    default:
        break;
    }
    return true;
}

bool thunderbird_hit(Task* t)
{
    if (t->attack_hit != 1) {
        Task* f = follower(t);
        // The uncharged body box belongs to the follower, so the damage is read from there; the
        // inert task takes its place when there is no follower.
        const HitRule rule = {
            .spark = BODY_SPARK,
            .spark_kind = 1,
            .damage_from = f ? f : task_inert(),
            .dying_state = THUNDERBIRD_STRUCK_DOWN,
            .defeat_kind = -1,
        };
        if (creature_after_hit(t, rule) == CreatureHit::defeated)
            t->work[THUNDERBIRD_WORK_DOWN_SOUND] = 1;
        return true;
    }
    // A blow on the charged aura: a spark and some energy, never damage.
    if (t->sprite.corner_colours[0][0] != 0)
        each_corner(t, 0, -CREATURE_FADE_STEP);
    int32_t& energy = t->work[THUNDERBIRD_WORK_ENERGY];
    uint8_t kind = 0;
    // Taking 2 requires at least 3, so blows wear the energy down to 1 or 2 but never end the
    // charge; only volleys and dashes can use it up.
    if (energy >= AURA_WEAR + 1) {
        energy -= AURA_WEAR;
        kind = 4;
    }
    fx_spawn_hit_spark(t, t->x + AURA_SPARK.x, t->y + AURA_SPARK.y, AURA_SPARK.width, AURA_SPARK.height, kind);
    se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
    return true;
}

void thunderbird_post_update(Task* t)
{
    // A struck-down bird is harmless from the moment its life is gone, before its state has run
    // through to the fade.
    if (t->state == THUNDERBIRD_APPEARING || t->life <= 0)
        return;
    if (!charged(t)) {
        Task* f = follower(t);
        creature_register_pair(t, CreatureBoxes{.body = BODY_BOX,
                                                .contact = BODY_BOX,
                                                .contact_value = t->ints[4],
                                                .body_owner = f,
                                                .body_by_proxy = true});
        return;
    }
    obj_refresh_scroll(t);
    const float x = creature_screen_x(t) + AURA_BOX.x, y = creature_screen_y(t) + AURA_BOX.y;
    // The charged touch uses p7 as its damage instead of p4. The second box belongs to the bird
    // itself and not to the follower, so a weapon that meets it leads to the aura branch of
    // thunderbird_hit.
    hitbox_add_with_attr(CHARGED_ATTRIBUTE, 0, x, y, AURA_BOX.width, AURA_BOX.height, t, t->ints[7],
                         HITBOX_CREATURE_ATTACK);
    hitbox_add(0, t, x, y, AURA_BOX.width, AURA_BOX.height, 0, HITBOX_WEAPON_TARGET);
}

void thunderbird_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool dying = t->state >= THUNDERBIRD_DYING;
    if (dying)
        gx_set_texture_stage_preset(4);
    anim_draw_cell(THUNDERBIRD_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, DRAW_OFFSET, DRAW_OFFSET);
    // Put back before the aura is drawn, so the fade's preset applies to the bird's cell alone.
    if (dying)
        gx_set_texture_stage_preset(2);
    const int32_t charge = t->work[THUNDERBIRD_WORK_CHARGE];
    if (charge < 1)
        return;
    // The aura is drawn through the bird's own sprite: black corners at the
    // charge's alpha, unmirrored; the bird's red and alpha come back after it.
    const uint8_t red = t->sprite.corner_colours[0][0], alpha = creature_alpha(t);
    const uint16_t orient = t->orient;
    sprite_set_colours(&t->sprite, 0, 0, 0, uint8_t(charge));
    t->orient = 0;
    gx_set_blend_preset(4);
    const float scale = t->floats[THUNDERBIRD_FLOAT_AURA_SCALE];
    // The offset scales with the picture and keeps the aura centred on the bird: -8 at scale 0.1,
    // -80 at full size.
    anim_draw_cell(THUNDERBIRD_SET, THUNDERBIRD_CELL_AURA, t, uint16_t(t->work[THUNDERBIRD_WORK_AURA_ANGLE]), scale,
                   scale, 0.0f, 0.0f, -AURA_HALF * scale, -AURA_HALF * scale);
    sprite_set_colours(&t->sprite, red, 0, 0, alpha);
    t->orient = orient;
}

void thunderbird_shot_create(Task* t)
{
    // Read out first, because the same two slots hold the velocity from the end of this function
    // on.
    const float degrees = t->floats[0], radians = t->floats[1];
    creature_init(t, shot_look);
    t->work[THUNDERBIRD_SHOT_WORK_ROTATION] = int32_t(degrees);
    t->anim_seq = THUNDERBIRD_CELL_SHOT;
    const float v = float(t->ints[0] + 1) * SHOT_SPEED;
    t->floats[0] = std::cos(radians) * v;
    t->floats[1] = std::sin(radians) * v;
}

bool thunderbird_shot_update(Task* t)
{
    if (!creature_shot_fly(t))
        return false;
    if (++t->work[THUNDERBIRD_SHOT_WORK_COUNTER] > SHOT_EVERY) {
        t->work[THUNDERBIRD_SHOT_WORK_COUNTER] = 0;
        int32_t& frame = t->work[THUNDERBIRD_SHOT_WORK_FRAME];
        // Six frames come from three cells, with frames 3 to 5 repeating them mirrored: frame 4 is
        // the second cell mirrored. One change every third update makes a cycle of 18.
        frame = frame + 1 >= SHOT_FRAMES ? 0 : frame + 1;
        t->anim_seq = uint16_t(THUNDERBIRD_CELL_SHOT + frame % SHOT_CELLS);
        t->orient = frame >= SHOT_CELLS ? CREATURE_MIRROR : 0;
    }
    return true;
}

void thunderbird_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_add_with_attr(CHARGED_ATTRIBUTE, 0, creature_screen_x(t) + SHOT_BOX.x, creature_screen_y(t) + SHOT_BOX.y,
                         SHOT_BOX.width, SHOT_BOX.height, t, t->ints[1], HITBOX_BLOCKABLE_SHOT);
}

void thunderbird_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(THUNDERBIRD_SET, t->anim_seq, t, uint16_t(t->work[THUNDERBIRD_SHOT_WORK_ROTATION]), 1.0f, 1.0f,
                   0.0f, 0.0f, SHOT_DRAW_X, SHOT_DRAW_Y);
}
