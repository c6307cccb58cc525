/*
 * Runs a flying creature and the hatchlings it lays, two kinds of task linked by a parent pointer
 * and a brood count. The flyer perches, takes off, cruises between the screen's sides and
 * sometimes dives to a point from a table, where it lands and lays three hatchlings. A hatchling
 * hatches, walks and hops between levels, and dies when its flyer is gone. The flyer's brood slot
 * is raised for hatchlings really made and is named in the report a hatchling sends when
 * destroyed; dives depend on it. Positions are kept in world coordinates, while edges, dive
 * targets and height limits are screen values, so the scroll must be refreshed before the states
 * run.
 */
#include "creatures/brooding_flyer.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr float TWO_PI = 6.28318530717959f;
constexpr float DEG = 0.0174532925199433f;
constexpr uint16_t CELL_PERCHED = 0, CELL_FLAP_FIRST = 1, CELL_FLAP_SOUND = 2, CELL_FLAP_PUSH = 3,
                   CELL_FLAP_LAST = 6, CELL_DIVE = 6, CELL_BRAKE = 7, CELL_BRAKE_SLOW = 8, CELL_LAND = 9,
                   CELL_LANDING = 11, CELL_HURT = 12;

// Rates per speed level (L + 1).
constexpr float CRUISE = 0.85f, FLAP = 1.25f;
// Lift and speed steps are added per frame. A positive lift moves the flyer down, so LIFT_STEP
// acts as gravity and LIFT_MAX bounds the fall.
constexpr float LIFT_STEP = 0.15f, LIFT_MAX = 9.0f, SPEED_STEP = 0.15f, BRAKE = 0.12f, SLOW_SHARE = 0.34f;
constexpr float DIVE_STEP = 0.25f;
constexpr float CRUISE_Y = 80.0f, WAVE = 40.0f, LEFT_EDGE = 0.0f, RIGHT_EDGE = 560.0f, EDGE_FRAMES = 20.0f;
constexpr int32_t TAKE_OFF_AFTER = 120, TAKE_OFF_DELAY = 30, DIVE_AFTER = 121, DIVE_DELAY = 40;
constexpr int32_t BROOD_ROOM = 3, BROOD = 3;
constexpr float START_PHASE = 180.0f;

// The perched boxes mirror each other about x 40: 20..50 facing left, 30..60 facing right. The
// flying box is symmetric about the same line and needs no pair.
constexpr CreatureRect PERCHED_LEFT = {20, 10, 30, 70};
constexpr CreatureRect PERCHED_RIGHT = {30, 10, 30, 70};
constexpr CreatureRect FLYING = {10, 28, 60, 30};

constexpr CreatureSound SOUND_LAY = {111, 1.0f, -200.0f};
constexpr CreatureSound SOUND_FADE = {137, 1.0f, -200.0f};
constexpr int SOUND_FLAP = 157, SOUND_DEFEAT = 8;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float DROP_Y = 40.0f, DROP_WIDTH = 80.0f;

struct Sparkle {
    float dx, dy;
    uint8_t variant;
};
constexpr Sparkle SPARKLES[] = {{10, 20, 1}, {20, 40, 2}, {30, 70, 0}, {40, 10, 3}, {50, 50, 0}};

// The dive table: from the screen x (up to the bound, exclusive unless noted),
// the target's screen x and its two heights; x below 0: none.
struct DiveRow {
    float below;
    float x, high, low;
};
// Rows are in rising order of their bound and the first match wins. Facing right at x 100, the row
// below 140 gives target x 280. The bound just over 480 lets x 480 itself still dive; beyond it
// there is no target.
constexpr DiveRow DIVES_RIGHT[] = {
    {20, 160, 120, 280}, {140, 280, 200, 360}, {260, 400, 120, 280}, {480.0001f, 520, 200, 360}, {1e9f, -1, 0, 0},
};
constexpr DiveRow DIVES_LEFT[] = {
    {80, -1, 0, 0}, {180, 40, 200, 360}, {300, 160, 120, 280}, {420, 280, 200, 360}, {1e9f, 400, 120, 280},
};

// The hatchlings laid at the target: offsets and whether each faces right,
// for a flyer facing right and left.
struct Laid {
    float dx;
    bool right;
};
// The outer two face away from each other and the middle one faces as the flyer does. Both arrays
// need the same length, because lay() picks one with a conditional.
constexpr Laid LAID_RIGHT[BROOD] = {{60, true}, {20, true}, {-20, false}};
constexpr Laid LAID_LEFT[BROOD] = {{-20, false}, {20, false}, {60, true}};
constexpr float LAID_Y = 40.0f;

const CreatureLook flyer_look = {
    .life_param = 4,
    .facing_param = 0,
    .work_slots = FLYER_WORK_SLOTS,
    .float_slots = FLYER_FLOAT_SLOTS,
    .update = peruyon_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = peruyon_hit,
    .draw = peruyon_draw,
    .post_update = peruyon_register_hitboxes,
};

float& f(Task* t, int slot)
{
    return t->floats[slot];
}
bool right(const Task* t)
{
    return t->work[FLYER_WORK_FACING] != 0;
}
// Depth and z are set together so that the layered queue and the drawn quad agree on the order.
void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}

// The frame clock: true on the frames the cell steps.
bool clock(Task* t)
{
    // A period of p makes the cell step every p + 1 frames; a period of 0 steps it on each call.
    if (++t->work[FLYER_WORK_TIMER] <= t->work[FLYER_WORK_PERIOD])
        return false;
    t->work[FLYER_WORK_TIMER] = 0;
    return true;
}

// The flapping cycle 1..6, with the wing beat's sound on reaching 2.
void flap_cell(Task* t)
{
    // A cell of 6 or above restarts the cycle at 1.
    t->anim_seq = t->anim_seq >= CELL_FLAP_LAST ? CELL_FLAP_FIRST : uint16_t(t->anim_seq + 1);
    if (t->anim_seq == CELL_FLAP_SOUND)
        se_play(SOUND_FLAP, CREATURE_SOUND_PRIORITY);
}

// The tall box serves the perched cell and cell 11, the wide one all others, including the hurt
// cell.
CreatureRect body_rect(const Task* t)
{
    if (t->anim_seq == CELL_PERCHED || t->anim_seq == CELL_LANDING)
        return right(t) ? PERCHED_RIGHT : PERCHED_LEFT;
    return FLYING;
}

void perched(Task* t)
{
    int32_t& timer = t->work[FLYER_WORK_TIMER];
    timer++;
    // A hit taken while perched makes it leave at once, without waiting for the timer or the draw.
    if (t->work[FLYER_WORK_WAKE] > 0) {
        t->work[FLYER_WORK_WAKE] = 0;
        timer = 0;
        t->anim_seq = CELL_LANDING;
        t->state = FLYER_TAKING_OFF;
    } else if (timer > TAKE_OFF_AFTER) {
        // First drawn on frame 121, with three chances in ten. A miss takes 30 off the timer, so
        // the next draw comes 30 frames later.
        const int r = rng_below(10);
        if (r == 5 || r == 6 || r == 9) {
            // The sine of 180 degrees is 0, so the cruise begins at its base height without a
            // jump, and the growing phase then carries it upwards first.
            f(t, FLYER_FLOAT_PHASE) = START_PHASE;
            t->anim_seq = CELL_LANDING;
            timer = 0;
            t->state = FLYER_TAKING_OFF;
        } else {
            timer -= TAKE_OFF_DELAY;
        }
    }
}

// Plays the landing cells backwards, 11 to 9, then flaps. Entering cell 3 sets an upward lift,
// which gravity wears down until the next beat, so the climb goes in pulses.
void taking_off(Task* t)
{
    if (clock(t)) {
        if (t->anim_seq > CELL_LAND) {
            t->anim_seq--;
        } else if (t->anim_seq == CELL_LAND) {
            t->anim_seq = CELL_FLAP_FIRST;
            set_depth(t, foreground_depth);
        } else if (t->anim_seq == CELL_FLAP_SOUND) {
            t->anim_seq = CELL_FLAP_PUSH;
            f(t, FLYER_FLOAT_LIFT) = -f(t, FLYER_FLOAT_FLAP);
        } else {
            flap_cell(t);
        }
    }
    // Still on the ground while the wings unfold: neither lift nor height changes in cells 9 to
    // 11.
    if (t->anim_seq >= CELL_LAND)
        return;
    float& lift = f(t, FLYER_FLOAT_LIFT);
    if (lift < LIFT_MAX)
        lift += LIFT_STEP;
    t->y += lift;
    if (creature_screen_y(t) < CRUISE_Y) {
        // Snapped to exactly 80 so that the cruise's base height does not depend on how far the
        // last step overshot.
        t->y = t->draw_y + CRUISE_Y;
        f(t, FLYER_FLOAT_BASE_Y) = t->y;
        t->state = FLYER_CRUISING;
    }
}

void start_braking(Task* t)
{
    t->anim_seq = CELL_BRAKE;
    t->work[FLYER_WORK_TIMER] = 0;
    t->state = FLYER_BRAKING;
}

// Along the facing at the current speed, held between screen x 0 and 560, with
// the wave following the distance covered. `cruising`: close to a side, it brakes.
void cruise_move(Task* t, bool cruising)
{
    // Braking starts within 20 frames' travel of a side: at speed 0.85, less than 17 pixels away.
    // The clamp catches a flyer that is already past the edge.
    const float speed = f(t, FLYER_FLOAT_SPEED);
    const float x0 = t->x;
    if (!right(t)) {
        t->x -= speed;
        const float sx = creature_screen_x(t);
        if (sx < LEFT_EDGE) {
            t->x = t->draw_x + LEFT_EDGE;
            if (cruising)
                start_braking(t);
        } else if (cruising && sx < EDGE_FRAMES * speed) {
            start_braking(t);
        }
    } else {
        t->x += speed;
        const float sx = creature_screen_x(t);
        if (sx > RIGHT_EDGE) {
            t->x = t->draw_x + RIGHT_EDGE;
            if (cruising)
                start_braking(t);
        } else if (cruising && RIGHT_EDGE - sx < EDGE_FRAMES * speed) {
            start_braking(t);
        }
    }
    float& phase = f(t, FLYER_FLOAT_PHASE);
    // The phase grows by the distance really covered, so 360 pixels make one full wave and a
    // clamped or slow flyer bobs less.
    phase += std::fabs(t->x - x0);
    if (phase > 360.0f)
        phase -= 360.0f;
    t->y = f(t, FLYER_FLOAT_BASE_Y) + WAVE * std::sin(phase * DEG);
}

void consider_dive(Task* t)
{
    int32_t& dive = t->work[FLYER_WORK_DIVE];
    if (dive < DIVE_AFTER)
        return;
    // Leaves room for a whole brood: with p7 = 6 a dive needs at most 2 counted hatchlings and
    // leaves at most 5. Otherwise the wait starts again from 0.
    if (t->work[FLYER_WORK_BROOD] >= t->ints[7] - BROOD_ROOM) {
        dive = 0;
        return;
    }
    // Three chances in ten from the 121st count on. A miss takes off 40, so the next draw needs 40
    // more counts.
    const int r = rng_below(10);
    if (r != 3 && r != 6 && r != 9) {
        dive -= DIVE_DELAY;
        return;
    }
    // Five of the ten results choose the lower target, giving even odds.
    const int q = rng_below(10);
    const bool low = !(q == 0 || q == 2 || q == 4 || q == 5 || q == 7);
    float tx = 0.0f, ty = 0.0f;
    if (!peruyon_dive_target(creature_screen_x(t), right(t), low, tx, ty)) {
        dive -= DIVE_DELAY;
        return;
    }
    // The table holds screen points; adding the scroll gives a world target that stays put if the
    // view moves during the dive.
    tx += t->draw_x;
    ty += t->draw_y;
    f(t, FLYER_FLOAT_TARGET_X) = tx;
    f(t, FLYER_FLOAT_TARGET_Y) = ty;
    float a = std::atan2(ty - t->y, tx - t->x);
    if (a < 0.0f)
        a += TWO_PI;
    f(t, FLYER_FLOAT_HEADING) = a;
    t->anim_seq = CELL_DIVE;
    // The lift slot serves as the dive's speed from here and must start at 0 for the dive to
    // gather pace.
    f(t, FLYER_FLOAT_LIFT) = 0.0f;
    t->work[FLYER_WORK_TIMER] = 0;
    t->state = FLYER_DIVING;
}

// The move comes before the dive test, so the target is chosen from the new position, and a dive
// drawn on the frame that braking begins replaces the braking.
void cruising(Task* t)
{
    t->work[FLYER_WORK_DIVE]++;
    if (clock(t))
        flap_cell(t);
    float& speed = f(t, FLYER_FLOAT_SPEED);
    speed = std::min(speed + SPEED_STEP, f(t, FLYER_FLOAT_CRUISE));
    cruise_move(t, true);
    consider_dive(t);
}

// Time spent braking counts toward the next dive, but the draw is made only while cruising.
void braking(Task* t)
{
    t->work[FLYER_WORK_DIVE]++;
    float& speed = f(t, FLYER_FLOAT_SPEED);
    speed -= BRAKE;
    // From 0.85 the speed falls by 0.12 a frame: the fifth step gives 0.25, under the 0.289 limit
    // for the slow cell, and the eighth goes negative and turns the flyer.
    if (speed < 0.0f) {
        creature_turn(t);
        speed = 0.0f;
        t->anim_seq = CELL_FLAP_FIRST;
        t->state = FLYER_CRUISING;
    } else if (speed < SLOW_SHARE * f(t, FLYER_FLOAT_CRUISE)) {
        t->anim_seq = CELL_BRAKE_SLOW;
    }
    // Called with false, as it is already slowing near a side; with true the edge test would start
    // the braking afresh.
    cruise_move(t, false);
}

void lay(Task* t)
{
    const float tx = t->x, ty = t->y;
    for (const Laid& l : right(t) ? LAID_RIGHT : LAID_LEFT) {
        // The pushes must match what shadow_create and its look read: facing, speed level, life,
        // contact damage, then the parent pointer.
        task_push_int(l.right ? 1 : 0);
        task_push_int(t->ints[8]);
        task_push_int(t->ints[9]);
        task_push_int(t->ints[10]);
        task_push_ptr(t);
        creature_spawn_at(tx + l.dx, ty + LAID_Y);
        // Only a hatchling the pool really made counts: the inert record never ends.
        if (creature_made(slot_spawn(t->list, shadow_create)))
            t->work[FLYER_WORK_BROOD]++;
    }
}

void diving(Task* t)
{
    if (t->anim_seq == CELL_DIVE) {
        float& speed = f(t, FLYER_FLOAT_LIFT);
        // The speed grows by 0.25 a frame up to the flap rate, so at level 0 it reaches 1.25 on
        // the fifth frame.
        speed = std::min(speed + DIVE_STEP, f(t, FLYER_FLOAT_FLAP));
        t->x += std::cos(f(t, FLYER_FLOAT_HEADING)) * speed;
        t->y += std::sin(f(t, FLYER_FLOAT_HEADING)) * speed;
        const float dx = f(t, FLYER_FLOAT_TARGET_X) - t->x, dy = f(t, FLYER_FLOAT_TARGET_Y) - t->y;
        // Arrival means that less than one step remains. The heading is fixed, so snapping to the
        // target removes the remainder or a slight overshoot.
        if (dx * dx + dy * dy >= speed * speed)
            return;
        t->x = f(t, FLYER_FLOAT_TARGET_X);
        t->y = f(t, FLYER_FLOAT_TARGET_Y);
        t->anim_seq = CELL_LAND;
        t->work[FLYER_WORK_TIMER] = 0;
        // Leaves the foreground depth that the take-off set, before the brood is laid.
        set_depth(t, object_depth_base + 6);
        lay(t);
        creature_play(SOUND_LAY);
        return;
    }
    if (!clock(t))
        return;
    // Cells 9, 10 and 11 play in turn; stepping past 11 ends the landing.
    if (++t->anim_seq > CELL_LANDING) {
        f(t, FLYER_FLOAT_LIFT) = 0.0f;
        t->anim_seq = CELL_PERCHED;
        t->state = FLYER_PERCHED;
        t->work[FLYER_WORK_TIMER] = 0;
        // Hits taken in flight also raised this slot; without the reset they would send the flyer
        // up again as soon as it perched.
        t->work[FLYER_WORK_WAKE] = 0;
    }
}

void hurt(Task* t)
{
    // The cell is not yet the hurt one on the first frame, so the sound plays once.
    if (t->anim_seq != CELL_HURT)
        se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
    t->anim_seq = CELL_HURT;
    // Waits until the third colour component of the first corner has run down to 0 before
    // dissolving. Clearing the hit hook then keeps further hits from being handled during the
    // fade.
    if (t->sprite.corner_colours[0][2] == 0) {
        t->state = FLYER_DISSOLVING;
        t->after_hit_fn = nullptr;
        creature_play(SOUND_FADE);
    }
}

// Handed to the long fade as its callback; it releases the slot before spawning two drops and the
// five sparkles.
void pay_out(Task* t)
{
    slot_release(t, t->life);
    drop_spawn(t, t->ints[2], t->ints[1], 0, t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[6], t->x, t->y + DROP_Y, DROP_WIDTH);
    for (const Sparkle& s : SPARKLES)
        fx_spawn_rising_sprite(s.variant, t->list, t->x + s.dx, t->y + s.dy);
}

}  // namespace

bool peruyon_dive_target(float sx, bool facing_right, bool low, float& x, float& y)
{
    // Both tables must keep the same number of rows, or the conditional would no longer yield an
    // array to loop over. When false is returned, x and y are left as they were.
    for (const DiveRow& row : facing_right ? DIVES_RIGHT : DIVES_LEFT) {
        if (sx >= row.below)
            continue;
        if (row.x < 0.0f)
            return false;
        x = row.x;
        y = low ? row.low : row.high;
        return true;
    }
    return false;
}

void peruyon_create(Task* t)
{
    creature_init(t, flyer_look);
    // The level is clamped first, since the period is the maximum less the level and would
    // otherwise go negative. At the top level the period is 0 and a cell lasts one frame.
    const float n = float(std::clamp(t->ints[3], 0, int32_t(FLYER_LEVEL_MAX)) + 1);
    f(t, FLYER_FLOAT_CRUISE) = n * CRUISE;
    f(t, FLYER_FLOAT_FLAP) = n * FLAP;
    f(t, FLYER_FLOAT_PHASE) = START_PHASE;
    t->work[FLYER_WORK_PERIOD] = FLYER_LEVEL_MAX - int32_t(n - 1.0f);
    t->ptrs[FLYER_PTR_PROXY] = nullptr;
    creature_proxy(t, FLYER_PTR_PROXY);
}

bool peruyon_update(Task* t)
{
    obj_refresh_scroll(t);
    creature_proxy(t, FLYER_PTR_PROXY);
    switch (t->state) {
    case FLYER_PERCHED:
        perched(t);
        break;
    case FLYER_TAKING_OFF:
        taking_off(t);
        break;
    case FLYER_CRUISING:
        cruising(t);
        break;
    case FLYER_BRAKING:
        braking(t);
        break;
    case FLYER_DIVING:
        diving(t);
        break;
    case FLYER_HURT:
        hurt(t);
        break;
    case FLYER_DISSOLVING:
        t->anim_seq = CELL_HURT;
        // The update returns false in this state alone, once the fade reports its end.
        if (!creature_model_long_fade(t, nullptr, pay_out, CREATURE_RED | CREATURE_GREEN, CREATURE_BLUE))
            return false;
        break;
    default:
        break;
    }
    return true;
}

bool peruyon_hit(Task* t)
{
    // The body is registered under the proxy, so damage is read from there; the inert task stands
    // in when there is no proxy, keeping the rule's pointer usable.
    Task* proxy = creature_proxy(t, FLYER_PTR_PROXY);
    const HitRule rule = {
        .spark = body_rect(t),
        .spark_kind = 1,
        .flash = CREATURE_BLUE,
        .damage_from = proxy ? proxy : task_inert(),
        .dying_state = FLYER_HURT,
        .defeat_kind = -1,
    };
    const CreatureHit hit = creature_after_hit(t, rule);
    // Raised in all states, though only perched() acts on it.
    if (hit == CreatureHit::hurt || hit == CreatureHit::defeated)
        t->work[FLYER_WORK_WAKE]++;
    return true;
}

void peruyon_register_hitboxes(Task* t)
{
    if (t->life <= 0)
        return;
    // One rectangle serves as both the struck body and the area that hurts.
    const CreatureRect r = body_rect(t);
    creature_register_pair(t, CreatureBoxes{.body = r,
                                            .contact = r,
                                            .contact_value = t->ints[5],
                                            .body_owner = static_cast<Task*>(t->ptrs[FLYER_PTR_PROXY]),
                                            .body_by_proxy = true});
}

void peruyon_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool fading = t->state == FLYER_DISSOLVING;
    if (fading)
        gx_set_texture_stage_preset(4);
    anim_draw_cell(FLYER_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The texture stage preset is put back so that later draws are not affected by the fade.
    if (fading)
        gx_set_texture_stage_preset(2);
}

// ---- the hatchlings ----

namespace {

constexpr CreatureParentLink PARENT = {HATCHLING_PTR_PARENT, HATCHLING_WORK_SERIAL};
constexpr float WALK = 0.21f;
constexpr int32_t HOP_FRAMES = 12, CELL_FRAMES = 15;
constexpr uint16_t CELL_HATCHED = 7, CELL_FAST_FROM = 4, CELL_WALK_FIRST = 8, CELL_WALK_LAST = 13,
                   CELL_HOP_FIRST = 14, CELL_HOP_LAST = 20, CELL_DROP_FIRST = 21, CELL_DROP_LAST = 27,
                   CELL_STANDING = 12;
constexpr int32_t HATCH_SLOW = 4, HATCH_FAST = 6;
constexpr CreatureRect FEET = {10, 10, 20, 30};
constexpr float SIDE_MARGIN = 60.0f, SIDE_FAR = 560.0f, HOP_ABOVE = 80.0f, DROP_BELOW = 400.0f;
constexpr float CLIMB_BELOW = 320.0f, LEDGE_Y = 35.0f;
constexpr int32_t CLIMB_AFTER = 160;
constexpr float STEP = 10.0f;
constexpr uint8_t SOLID_CELL = 0x80;

// The body by cell; where two rectangles are given, facing left then right.
struct CellBox {
    uint16_t cell;
    CreatureRect left, right;
};
// Cells not listed, such as the walking ones, use OTHER_BOX. The paired boxes mirror about x 20:
// cell 23 covers 0..20 facing left and 20..40 facing right.
constexpr CellBox CELL_BOXES[] = {
    {2, {0, 30, 40, 10}, {0, 30, 40, 10}},       {3, {10, 20, 20, 20}, {10, 20, 20, 20}},
    {4, {10, 20, 20, 20}, {10, 20, 20, 20}},     {6, {10, 10, 20, 30}, {10, 10, 20, 30}},
    {19, {10, 10, 20, 30}, {10, 10, 20, 30}},    {16, {10, -10, 20, 40}, {10, -10, 20, 40}},
    {17, {15, -20, 10, 60}, {15, -20, 10, 60}},  {18, {10, -8, 20, 20}, {10, -8, 20, 20}},
    {22, {10, -10, 20, 30}, {10, -10, 20, 30}},  {23, {0, 0, 20, 30}, {20, 0, 20, 30}},
    {24, {10, -22, 10, 42}, {20, -22, 10, 42}},  {25, {15, -10, 10, 50}, {5, -10, 10, 50}},
    {26, {20, -8, 20, 48}, {0, -8, 20, 48}},
};
constexpr CreatureRect OTHER_BOX = {10, -5, 20, 45};
constexpr CreatureRect NO_BOX = {0, 0, 1, 1};

constexpr int SOUND_GONE = 8;

const CreatureLook hatchling_look = {
    .layer = 5,
    .life_param = 2,
    .facing_param = 0,
    .work_slots = HATCHLING_WORK_SLOTS,
    .float_slots = 4,
    .update = shadow_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = shadow_hit,
    .draw = shadow_draw,
    .destroy = shadow_destroy,
    .post_update = shadow_post_update,
};

// Cells 0 and 1 register no hitboxes; for them cell_box gives a 1 x 1 rectangle in place of a
// body.
bool boxless(const Task* t)
{
    return t->anim_seq <= 1;
}

CreatureRect cell_box(const Task* t)
{
    if (boxless(t))
        return NO_BOX;
    for (const CellBox& b : CELL_BOXES)
        if (b.cell == t->anim_seq)
            return right(t) ? b.right : b.left;
    return OTHER_BOX;
}

float forward(const Task* t)
{
    return right(t) ? STEP : -STEP;
}

void offsets(Task* t, float x, float y)
{
    t->floats[HATCHLING_FLOAT_OFFSET_X] = x;
    t->floats[HATCHLING_FLOAT_OFFSET_Y] = y;
}

// Also clears the climb count, so a leap of either kind restarts the wait for the next climb.
void leap(Task* t, int32_t state, uint16_t cell)
{
    t->state = state;
    t->anim_seq = cell;
    t->work[HATCHLING_WORK_TIMER] = 0;
    t->work[HATCHLING_WORK_CLIMB] = 0;
}

// The cell clock of hops and walks: true on the frames the cell steps.
bool cell_clock(Task* t)
{
    if (++t->work[HATCHLING_WORK_TIMER] <= t->work[HATCHLING_WORK_PERIOD])
        return false;
    t->work[HATCHLING_WORK_TIMER] = 0;
    return true;
}

void hatching(Task* t)
{
    // The test is strict, so cells 0 to 3 last 5 frames and cells 4 to 7 last 7. Stepping past 7
    // lands on cell 8, the first walking cell.
    const int32_t delay = t->anim_seq < CELL_FAST_FROM ? HATCH_SLOW : HATCH_FAST;
    if (++t->work[HATCHLING_WORK_TIMER] > delay) {
        t->work[HATCHLING_WORK_TIMER] = 0;
        if (++t->anim_seq > CELL_HATCHED)
            t->state = HATCHLING_WALKING;
    }
    // The offset moves the picture alone, from the 30 set at creation up to -8, which then stays
    // for walking. Cells without an entry keep the previous value.
    float& oy = t->floats[HATCHLING_FLOAT_OFFSET_Y];
    if (t->anim_seq == 3)
        oy = 20.0f;
    else if (t->anim_seq == 5)
        oy = 0.0f;
    else if (t->anim_seq == 6)
        oy = -8.0f;
}

bool solid_at(float x, float y)
{
    return coll_cell_at(x, y) >= SOLID_CELL;
}

// Looks for a ledge to hop onto while walking low on the screen. The count rises only below screen
// y 320, and a place that does not fit leaves it as it is, so the next frame tries again.
void consider_climb(Task* t, float sx, float sy)
{
    if (sy <= CLIMB_BELOW)
        return;
    if (++t->work[HATCHLING_WORK_CLIMB] <= CLIMB_AFTER || sx <= SIDE_MARGIN || sx >= SIDE_FAR)
        return;
    // Finds the 20-pixel grid line at or left of x. Facing left at 203 the line is 200: x 205 must
    // be free and 185 solid. Facing right at 197 the line is 200: 235 must be free and 255 solid.
    const int32_t whole = int32_t(sx);
    const float n = float(whole - whole % 20);
    const float y = sy - LEDGE_Y;
    float to = 0.0f;
    if (!right(t)) {
        if (!(sx - n > 0.0f && sx - n < 5.0f) || solid_at(n + 5.0f, y) || !solid_at(n - 15.0f, y))
            return;
        to = n;
    } else {
        const float m = n + 20.0f;
        if (!(m - sx > 0.0f && m - sx < 5.0f) || solid_at(m + 35.0f, y) || !solid_at(m + 55.0f, y))
            return;
        to = m;
    }
    // Four chances in ten. The hop starts from the exact grid line so that its fixed steps meet
    // the ledge; a miss restarts the whole wait.
    const int r = rng_below(10);
    if (r == 3 || r == 5 || r == 6 || r == 9) {
        t->x = t->draw_x + to;
        leap(t, HATCHLING_HOPPING_UP, CELL_HOP_FIRST);
    } else {
        t->work[HATCHLING_WORK_CLIMB] = 0;
    }
}

void walking(Task* t)
{
    const uint8_t stopped = coll_move(t, uint8_t(right(t)), t->floats[HATCHLING_FLOAT_WALK], FEET.x, FEET.y,
                                      FEET.width, FEET.height, 0, 1);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // Blocked well inside the screen, it has two chances in ten to hop up and two to drop, if the
    // height allows. Otherwise, and near the sides, it turns.
    if (stopped != 0) {
        if (sx > SIDE_MARGIN && sx < SIDE_FAR) {
            const int r = rng_below(10);
            // A hop rises 80 pixels and a drop falls 80, so these limits keep the end point
            // between screen y 0 and 480.
            if ((r == 3 || r == 6) && sy > HOP_ABOVE) {
                leap(t, HATCHLING_HOPPING_UP, CELL_HOP_FIRST);
                return;
            }
            if ((r == 5 || r == 9) && sy < DROP_BELOW) {
                leap(t, HATCHLING_DROPPING, CELL_DROP_FIRST);
                return;
            }
        }
        creature_turn(t);
        t->work[HATCHLING_WORK_TIMER] = 0;
        t->anim_seq = CELL_WALK_FIRST;
        return;
    }
    if (cell_clock(t))
        t->anim_seq = t->anim_seq >= CELL_WALK_LAST || t->anim_seq < CELL_WALK_FIRST ? CELL_WALK_FIRST
                                                                                      : uint16_t(t->anim_seq + 1);
    // Reached only after an unblocked move; the coordinates were taken after that move.
    consider_climb(t, sx, sy);
}

// Both hops: the cell clock, and what each new cell does.
void hop(Task* t, uint16_t last)
{
    if (!cell_clock(t))
        return;
    int32_t& timer = t->work[HATCHLING_WORK_TIMER];
    // Preloading the timer shortens a cell: at level 0 it starts at 15 - 12 = 3 and steps after 13
    // frames instead of 16.
    const int32_t hurried = t->work[HATCHLING_WORK_PERIOD] - t->work[HATCHLING_WORK_HOP];
    // Cells 16 to 19 move up by 30, 18, 12 and 20, in total 80; cells 22, 23 and 25 move down by
    // 20, 10 and 50, also 80. Both go 20 forward. The offsets shift only the picture, and both
    // paths end at -8.
    switch (++t->anim_seq) {
    case 16:
        t->floats[HATCHLING_FLOAT_OFFSET_Y] = 0.0f;
        timer = hurried;
        t->y -= 30.0f;
        break;
    case 17:
        timer = hurried;
        t->x += forward(t);
        t->y -= 18.0f;
        t->floats[HATCHLING_FLOAT_OFFSET_X] = 5.0f;
        break;
    case 18:
        t->x += forward(t);
        t->floats[HATCHLING_FLOAT_OFFSET_X] = 0.0f;
        t->y -= 12.0f;
        break;
    case 19:
        offsets(t, 0.0f, -8.0f);
        t->y -= 20.0f;
        break;
    case 22:
        t->y += 20.0f;
        break;
    case 23:
        t->y += 10.0f;
        t->floats[HATCHLING_FLOAT_OFFSET_Y] = 0.0f;
        break;
    case 24:
        timer = hurried;
        break;
    case 25:
        t->x += forward(t);
        t->y += 50.0f;
        offsets(t, 5.0f, -20.0f);
        break;
    case 26:
        t->x += forward(t);
        offsets(t, 0.0f, -8.0f);
        break;
    case 27:
        offsets(t, 0.0f, -8.0f);
        break;
    default:
        break;
    }
    // The step past the last cell is replaced in the same frame, so cell 21 or 28 is not shown at
    // the end.
    if (t->anim_seq > last) {
        t->anim_seq = CELL_STANDING;
        t->state = HATCHLING_WALKING;
    }
}

}  // namespace

void shadow_create(Task* t)
{
    // Taken from the creation argument before creature_init runs, then passed to
    // creature_hold_parent.
    Task* parent = static_cast<Task*>(t->ptrs[HATCHLING_PTR_PARENT]);
    creature_init(t, hatchling_look);
    t->view = view_index;
    creature_hold_parent(t, parent, PARENT);
    const int32_t s = std::max(t->ints[1], 0) + 1;
    // Integer division: level 0 gives 12 and 15, level 1 gives 6 and 7. A negative level counts as
    // 0, so the divisor is at least 1.
    t->work[HATCHLING_WORK_HOP] = HOP_FRAMES / s;
    t->work[HATCHLING_WORK_PERIOD] = CELL_FRAMES / s;
    offsets(t, 0.0f, 30.0f);
    t->floats[HATCHLING_FLOAT_SCALE] = 1.0f;
    t->floats[HATCHLING_FLOAT_WALK] = float(s) * WALK;
}

bool shadow_update(Task* t)
{
    obj_refresh_scroll(t);
    // Tested before the switch, so an orphan begins to die in this same frame. The state test
    // keeps this from repeating, and the cleared pointer leaves no link to the lost flyer.
    if (t->state < HATCHLING_DYING && !creature_parent_alive(t, PARENT)) {
        t->state = HATCHLING_DYING;
        t->ptrs[HATCHLING_PTR_PARENT] = nullptr;
        slot_release(t, t->life);
        t->work[HATCHLING_WORK_GLOW] = 255;
    }
    switch (t->state) {
    case HATCHLING_HATCHING:
        hatching(t);
        break;
    case HATCHLING_WALKING:
        walking(t);
        break;
    case HATCHLING_HOPPING_UP:
        hop(t, CELL_HOP_LAST);
        break;
    case HATCHLING_DROPPING:
        hop(t, CELL_DROP_LAST);
        break;
    default: {
        // A glow of 255 marks the first dying frame, whether set here for an orphan or in
        // shadow_hit after a defeat.
        const bool first = t->work[HATCHLING_WORK_GLOW] == 255;
        if (first)
            se_play(SOUND_GONE, CREATURE_SOUND_PRIORITY);
        return creature_glow_fade_step(t, first, t->work[HATCHLING_WORK_GLOW], t->floats[HATCHLING_FLOAT_SCALE]);
    }
    }
    return true;
}

bool shadow_hit(Task* t)
{
    const HitRule rule = {
        .spark = cell_box(t),
        .spark_kind = 0,
        .flash = CREATURE_BLUE,
        .dying_state = HATCHLING_DYING,
        .defeat_kind = -1,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[HATCHLING_WORK_GLOW] = 255;
    return true;
}

void shadow_post_update(Task* t)
{
    if (t->life < 1 || boxless(t))
        return;
    creature_register_pair(t, cell_box(t), t->ints[3]);
}

void shadow_draw(Task* t)
{
    gx_set_blend_preset(4);
    const float ox = t->floats[HATCHLING_FLOAT_OFFSET_X], oy = t->floats[HATCHLING_FLOAT_OFFSET_Y];
    anim_draw_cell(HATCHLING_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, ox, oy);
    const int32_t glow = t->work[HATCHLING_WORK_GLOW];
    if (glow < 1)
        return;
    // The cell's size is needed to centre the glow, so a set that is absent or a cell outside it
    // draws no glow.
    const AnimSet* set = anim_set_by_id(HATCHLING_SET);
    if (!set || t->anim_seq >= set->cell_count)
        return;
    const AnimCell& cell = set->cells[t->anim_seq];
    const float s = t->floats[HATCHLING_FLOAT_SCALE];
    // Half of the growth is taken off the offset to keep the enlarged copy centred: a width of 40
    // at scale 1.5 shifts it 10 to the left.
    creature_draw_cell_alpha(t, HATCHLING_SET, t->anim_seq, 0, s, 0.0f, 0.0f, ox - cell.width * (s - 1.0f) / 2.0f,
                             oy - cell.height * (s - 1.0f) / 2.0f, uint8_t(std::min(glow, 255)));
}

void shadow_destroy(Task* t)
{
    // Names the flyer's brood slot, the one lay() raises and consider_dive() tests before another
    // dive.
    creature_report_to_parent(t, PARENT, FLYER_WORK_BROOD, false);
    slot_release(t, t->life);
}
