/*
 * Runs a shuffling bomb thrower as a state machine, together with the two objects that follow from
 * it: throw_bomb spawns a bomb, and the bomb is replaced by a blast when it bursts. An update
 * refreshes the scroll, raises the alpha, lets stand check floor and throw timer in the three
 * standing states, then runs the state's own step. The states share the TIMER and STEP work slots,
 * so a change of state has to leave both as the next state expects them. Damage travels as pushed
 * ints, from the creature's int 9 through the bomb's int 1 to the blast's work slot.
 */
#include "creatures/miniboss.h"

#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "effects/subweapon.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

// ---------------------------------------------------------------- the miniboss

constexpr CreatureRect MINIBOSS_BOX = {5.0f, 10.0f, 29.0f, 29.0f};
// The probe's lower edge is y + 40, the line where the landing dust appears, and one pixel below
// the hit box, which ends at y + 39.
constexpr float PROBE_X = 5.0f, PROBE_Y = 10.0f, PROBE_W = 29.0f, PROBE_H = 30.0f;
// The landing probe spans x + 6 to x + 33, one pixel inside the body probe on both sides, so
// terrain that touches just the body's edge columns does not count as a floor.
constexpr float LAND_X = 6.0f, LAND_W = 27.0f;
constexpr float FLOOR_LOST = 10.0f;  // no floor within this many pixels: it falls
constexpr float SPEED_STEP = 0.38f;
constexpr float GRAVITY = 0.25f;
constexpr float FALL_CAP = 8.0f;
constexpr float SCREEN_RIGHT = 600.0f;  // jumping in keeps the screen x within 0..600
constexpr float LOST_BELOW = 480.0f;
constexpr int32_t LAST_STEP = 7;
// A landing enters the shuffle at step 5, so three step changes (6, 7, 0) end the pause or walk
// that follows, where a full round takes eight.
constexpr int32_t LANDED_STEP = 5;
// 255 is 17 x 15, so a fade between 0 and 255 ends exactly on its limit after 17 steps. A step
// that does not divide 255 would carry the 8-bit alpha past the limit and wrap it.
constexpr uint8_t ALPHA_STEP = 15;
constexpr uint16_t shuffle_cells[8] = {0, 1, 2, 3, 4, 3, 2, 1};
constexpr int16_t CHILD_LIST = 15;  // the list its bombs go on
constexpr int32_t BLEND_ADDITIVE = 4;
constexpr int32_t RAY_FLASH_MODE = 1;

enum : int32_t {
    ENTRY_STANDS = 0,
    ENTRY_COUNTED = 1,
};

const CreatureLook miniboss_look = {
    .depth_offset = 7,
    .work_slots = 6,
    .float_slots = 2,
    .update = miniboss_update,
    .after_hit = miniboss_hit,
    .draw = miniboss_draw,
    .post_update = miniboss_post_update,
};

constexpr CreatureParentLink maker_link = {MINIBOSS_PTR_MAKER, MINIBOSS_WORK_SERIAL};

bool faces_right(const Task* t)
{
    // The mirror bit is the one record of the facing: flipping the picture also turns the walk,
    // the jump and the throw.
    return (t->orient & CREATURE_MIRROR) != 0;
}

void set_alpha(Task* t, uint8_t alpha)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = alpha;
}

// Leaves the maker's count once: only a counted entry whose maker still lives.
void leave_count(Task* t)
{
    // miniboss_create leaves int 10 above 0 only when it has taken hold of a maker, so this test
    // alone tells a counted creature from the others.
    if (t->ints[10] > 0)
        creature_report_to_parent(t, maker_link, MINIBOSS_MAKER_COUNT, false);
}

// The next shuffle step every delay + 1 frames; true when it has come back to step 0.
bool shuffle_step(Task* t)
{
    // With delay 12 the timer passes the limit on the 13th call, so a full round of eight steps
    // takes 104 frames at speed level 0.
    if (++t->work[MINIBOSS_WORK_TIMER] <= t->work[MINIBOSS_WORK_DELAY])
        return false;
    t->work[MINIBOSS_WORK_TIMER] = 0;
    int32_t& step = t->work[MINIBOSS_WORK_STEP];
    step = step >= LAST_STEP ? 0 : step + 1;
    t->anim_seq = shuffle_cells[step];
    return step == 0;
}

void throw_bomb(Task* t)
{
    // The timer is reset first, so its draw comes before the pattern's draw below; swapping them
    // would change what a given random sequence produces.
    miniboss_reset_throw_timer(t);
    const int32_t d = faces_right(t) ? 1 : 0;
    const int32_t pattern = t->ints[6];
    // Bit 0 of the kind is the direction and adding 2 makes the throw flat: pattern 1 facing right
    // gives 2 + 1 = 3, pattern 0 facing left gives 0.
    int32_t kind = d;
    if (pattern == 1) {
        kind = 2 + d;
    } else if (pattern >= 2) {
        const int32_t r = rng_below(10);
        if (r == 2 || r == 3 || r == 5 || r == 6 || r == 8)
            kind = 2 + d;
    }
    creature_spawn_at(t->x + 20.0f, t->y + 20.0f);
    // The order of the pushes is the order of the bomb's ints: kind in int 0, damage in int 1.
    task_push_int(kind);
    task_push_int(t->ints[9]);
    slot_spawn(CHILD_LIST, miniboss_bomb_create);
}

// Standing in states 0..2: the floor under it, then the throw timer.
void stand(Task* t)
{
    if (coll_floor_distance(nullptr, t, PROBE_X, PROBE_Y, int32_t(PROBE_W), int32_t(PROBE_H)) > FLOOR_LOST) {
        t->state = MINIBOSS_FALLING;
        t->anim_seq = MINIBOSS_CELL_AIR;
        // The throw count is cleared but the interval stays, so after the landing a full interval
        // has to pass before the next bomb.
        t->work[MINIBOSS_WORK_THROW] = 0;
        return;
    }
    if (++t->work[MINIBOSS_WORK_THROW] > t->work[MINIBOSS_WORK_INTERVAL])
        throw_bomb(t);
}

void walking(Task* t)
{
    // The round's end may ask for a pause, yet the move below still runs in this frame. If that
    // move is blocked, its change to TURNING replaces the pause, so an obstacle wins over the end
    // of a walk.
    if (shuffle_step(t))
        t->state = MINIBOSS_PAUSING;
    if (coll_move_simple(uint8_t(faces_right(t)), t, t->floats[MINIBOSS_FLOAT_SPEED], PROBE_X, PROBE_Y, PROBE_W,
                         PROBE_H) != 0) {
        // The turn uses the same step slot as the shuffle, so it must start from 0; a leftover
        // shuffle step would skip part of the turn or end it at once.
        t->work[MINIBOSS_WORK_STEP] = 0;
        t->anim_seq = MINIBOSS_CELL_TURN;
        t->state = MINIBOSS_TURNING;
        t->work[MINIBOSS_WORK_TIMER] = 0;
    }
}

void turning(Task* t)
{
    if (++t->work[MINIBOSS_WORK_TIMER] <= t->work[MINIBOSS_WORK_DELAY])
        return;
    t->work[MINIBOSS_WORK_TIMER] = 0;
    // Four waits of delay + 1 frames make a turn, 52 frames at level 0. The mirror flips at the
    // end of the second one, so the creature already faces the other way when the last step hands
    // it back to walking with step and timer at 0.
    const int32_t step = t->work[MINIBOSS_WORK_STEP]++;
    switch (step) {
    case 0: t->anim_seq = MINIBOSS_CELL_TURNED; break;
    case 1:
        t->orient ^= CREATURE_MIRROR;
        t->anim_seq = MINIBOSS_CELL_TURNED;
        break;
    case 2: t->anim_seq = MINIBOSS_CELL_TURN; break;
    default:
        t->anim_seq = 0;
        t->work[MINIBOSS_WORK_STEP] = 0;
        t->work[MINIBOSS_WORK_TIMER] = 0;
        t->state = MINIBOSS_WALKING;
        break;
    }
}

void fall_faster(Task* t)
{
    float& vy = t->floats[MINIBOSS_FLOAT_VY];
    vy = vy + GRAVITY > FALL_CAP ? FALL_CAP : vy + GRAVITY;
}

void land(Task* t, int32_t next)
{
    const float d = coll_floor_distance(nullptr, t, LAND_X, PROBE_Y, int32_t(LAND_W), int32_t(PROBE_H));
    // A negative distance means the feet have sunk into the floor by that much, and adding it to y
    // lifts them back onto the surface. At 0 or more the fall goes on.
    if (d >= 0.0f)
        return;
    t->state = next;
    t->work[MINIBOSS_WORK_TIMER] = 0;
    t->y += d;
    t->work[MINIBOSS_WORK_STEP] = LANDED_STEP;
    t->floats[MINIBOSS_FLOAT_VY] = 0.0f;
    fx_spawn_dust_burst(t, 0, t->x + 5.0f, t->y + 40.0f, 30.0f);
}

void jumping_in(Task* t)
{
    // Gravity is added before the move, so a start of -6 first moves by -5.75 and climbs 69 pixels
    // in all, and a start of -10 climbs 195, unless a ceiling stops it.
    fall_faster(t);
    const float speed = t->floats[MINIBOSS_FLOAT_SPEED];
    if (faces_right(t)) {
        t->x += speed;
        // The side of the screen is tested before the walls: a creature held at the edge skips the
        // wall probe for this frame. Screen x is x less draw_x, hence the limit is added back onto
        // draw_x.
        if (creature_screen_x(t) > SCREEN_RIGHT) {
            t->x = t->draw_x + SCREEN_RIGHT;
        } else {
            const float d = coll_wall_distance(nullptr, t, PROBE_X, PROBE_Y, 1, int32_t(PROBE_W), int32_t(PROBE_H));
            // The wall distance is signed by direction: facing right an overlap is negative,
            // facing left it is positive, so adding it pushes the body out of the wall in both
            // branches.
            if (d < 0.0f)
                t->x += d;
        }
    } else {
        t->x -= speed;
        if (creature_screen_x(t) < 0.0f) {
            t->x = t->draw_x;
        } else {
            const float d = coll_wall_distance(nullptr, t, PROBE_X, PROBE_Y, 0, int32_t(PROBE_W), int32_t(PROBE_H));
            if (d > 0.0f)
                t->x += d;
        }
    }
    t->y += t->floats[MINIBOSS_FLOAT_VY];
    // While it rises just the ceiling is probed, and the return keeps land from catching it on a
    // floor it is jumping up through. The speed is not cleared at a ceiling, so it stays pressed
    // there until gravity turns it.
    if (t->floats[MINIBOSS_FLOAT_VY] < 0.0f) {
        const float d = coll_ceiling_distance(t, PROBE_X, PROBE_Y, int32_t(PROBE_W));
        if (d > 0.0f)
            t->y += d;
        return;
    }
    land(t, MINIBOSS_WALKING);
}

// False once the fade is over.
bool dying(Task* t)
{
    // Full alpha stands for the start of the fade, so the slot release, the flash and the report
    // to the maker have to come before creature_dying_step is called.
    if (creature_alpha(t) == 255) {
        slot_release(t, t->life);
        fx_spawn_ray_flash(RAY_FLASH_MODE, t->x + 20.0f, t->y + 20.0f, MINIBOSS_SET, MINIBOSS_CELL_FLASH,
                           int16_t(t->orient));
        leave_count(t);
    }
    return creature_dying_step(t, false);
}

// ---------------------------------------------------------------- the bomb

constexpr int32_t BOMB_CELL = 11;
constexpr int32_t BOMB_BLEND = 2;
constexpr float BOMB_SPEED = 4.2f;
constexpr float BOMB_RISE = -4.0f;
constexpr CreatureRect BOMB_BOX = {-5.0f, -5.0f, 10.0f, 10.0f};
constexpr float BOMB_PICTURE_X = -4.0f, BOMB_PICTURE_Y = -10.0f;
constexpr CreatureSound BOMB_THROWN = {157, 125.0f / 127.0f, 125.0f};

// The burst at the bomb's place, on the bomb's list; the bomb ends.
bool burst(Task* t)
{
    // The blast goes on the bomb's own list and gets the damage the bomb was carrying. The false
    // result is passed on by update and hit, which ends the bomb.
    creature_spawn_at(t->x, t->y);
    task_push_int(t->ints[1]);
    slot_spawn(t->list, miniboss_blast_create);
    return false;
}

// ---------------------------------------------------------------- the burst

constexpr int32_t BLAST_PARTICLES = 8;
constexpr int32_t BURST_STATE_FRAMES = 21;  // state 0 ends on the update that counts past it
constexpr float BLAST_HALF = 0.7f * -60.0f;
constexpr float BLAST_LIFT = -15.0f;
constexpr int SE_BLAST = 54;
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// The fade step from a divisor chosen by a draw below 10.
using Divisors = int32_t[10];
// In each of the three tables five values stand twice, so a value has a chance of 1 in 5. The two
// flame tables hold the same values in another order, so they differ only in which draw gives
// which step.
constexpr Divisors flame_divisors = {10, 8, 12, 14, 10, 14, 8, 12, 16, 16};
constexpr Divisors late_flame_divisors = {10, 8, 12, 10, 14, 14, 8, 12, 16, 16};
constexpr Divisors debris_divisors = {23, 22, 24, 25, 23, 25, 22, 24, 26, 26};

enum class Piece : uint8_t { puff, flame, late_flame, debris };

// One particle: its angle (base + draw x jitter), the offset along it, speed and
// scale as base + draw x factor (a scale factor of 0 draws nothing).
struct Particle {
    Piece piece;
    float angle, jitter, rx, ry, speed, speed_r, scale, scale_r;
};
// Angles are in degrees with y pointing down, so 180 to 360 lies above the centre. The first puff
// with a draw of 0 has angle 240 and starts 20 pixels left of the centre and about 8.7 above it.
constexpr Particle blast_particles[BLAST_PARTICLES] = {
    {Piece::puff, 240, 0.25f, 40, 10, 0.62f, 0.0008f, 1.0f, 0},
    {Piece::puff, 275, 0.25f, 40, 10, 0.62f, 0.0008f, 1.0f, 0},
    {Piece::flame, 210, 0.4f, 25, 10, 0.42f, 0.0008f, 0.54f, 0.0026f},
    {Piece::flame, 250, 0.4f, 25, 10, 0.42f, 0.0008f, 0.54f, 0.0026f},
    {Piece::flame, 290, 0.4f, 25, 10, 0.42f, 0.0008f, 0.54f, 0.0026f},
    {Piece::late_flame, 260, 0.2f, 15, 15, 0.5f, 0.002f, 0.54f, 0.008f},
    {Piece::debris, 210, 0.5f, 15, 15, 3.58f, 0.004f, 0.08f, 0.0004f},
    {Piece::debris, 280, 0.5f, 15, 15, 3.58f, 0.004f, 0.08f, 0.0004f},
};
constexpr int32_t PUFF_BURN = 30, PUFF_FADE = 15;
constexpr int32_t FLAME_BURN = 8;     // plus a draw below 5
constexpr int32_t LATE_FLAME_DELAY = 4;
constexpr int32_t DEBRIS_FLIGHT = 16;  // plus a draw below 32767, modulo 8

float drawn(float factor)
{
    // The draw runs from 0 to 100, so a factor is a hundredth of the spread: a jitter of 0.25 adds
    // 0 to 25 degrees, and a scale factor of 0.0026 adds up to 0.26.
    return factor * float(rng_below(101));
}

int32_t fade_step(const Divisors& divisors)
{
    // The division is whole: divisor 8 gives 31 and 16 gives 15 for flames, while debris gets 9 to
    // 11 and so fades more slowly.
    return 255 / divisors[rng_below(10)];
}

// Each particle's draws in order: the angle's, those of its ints, the speed's,
// the scale's.
void start_particles(Task* e, SubSlotPool* pool)
{
    for (const Particle& p : blast_particles) {
        const float a = (p.angle + drawn(p.jitter)) * DEG_TO_RAD;
        switch (p.piece) {
        case Piece::puff:
            task_push_int(SW_SPARK_PUFF);
            task_push_int(0);
            task_push_int(PUFF_BURN);
            task_push_int(PUFF_FADE);
            break;
        case Piece::flame:
        case Piece::late_flame:
            task_push_int(SW_SPARK_FLAME);
            task_push_int(p.piece == Piece::late_flame ? LATE_FLAME_DELAY : 0);
            task_push_int(FLAME_BURN + rng_below(5));
            task_push_int(fade_step(p.piece == Piece::late_flame ? late_flame_divisors : flame_divisors));
            break;
        case Piece::debris:
            // The flight lasts 16 to 23 frames. Debris pushes two ints where puffs and flames push
            // four, which is why the start function is chosen by the same piece below.
            task_push_int(DEBRIS_FLIGHT + rng_below(32767) % 8);
            task_push_int(fade_step(debris_divisors));
            break;
        }
        task_push_float(a);
        task_push_float(p.speed + drawn(p.speed_r));
        // A piece without a scale factor skips the draw altogether. Calling drawn with 0 would
        // give the same scale but use up a random number and shift those that follow.
        task_push_float(p.scale_r != 0.0f ? p.scale + drawn(p.scale_r) : p.scale);
        task_push_ptr(e);
        creature_spawn_at(e->x + std::cos(a) * p.rx, e->y + std::sin(a) * p.ry);
        task_subslot_start(pool, p.piece == Piece::debris ? subweapon_explosion_debris_init
                                                          : subweapon_explosion_spark_init);
    }
}

}  // namespace

// ================================================================ the miniboss

void miniboss_create(Task* t)
{
    creature_init(t, miniboss_look);
    const int32_t s = t->ints[2];
    t->floats[MINIBOSS_FLOAT_SPEED] = float(s + 1) * SPEED_STEP;
    t->work[MINIBOSS_WORK_SERIAL] = 0;
    const int32_t entry = t->ints[10];
    if (entry == ENTRY_STANDS) {
        t->state = MINIBOSS_PAUSING;
        t->anim_seq = 0;
    } else {
        // A placement pushes its slot, not a maker: it counts to nobody.
        const bool made = !(t->slot && t->slot->placement);
        // Clearing int 10 in the other branch makes leave_count do nothing later, so a creature
        // that never joined a count cannot lower one.
        if (entry == ENTRY_COUNTED && made)
            creature_hold_parent(t, static_cast<Task*>(t->ptrs[MINIBOSS_PTR_MAKER]), maker_link);
        else
            t->ints[10] = 0;
        t->state = MINIBOSS_JUMPING_IN;
        t->anim_seq = MINIBOSS_CELL_AIR;
        // The upward start is 6 to 10 pixels a frame in steps of an eighth; a draw of 16 gives -8.
        t->floats[MINIBOSS_FLOAT_VY] = -6.0f - float(rng_below(33)) / 8.0f;
        set_alpha(t, 0);
    }
    t->work[MINIBOSS_WORK_DELAY] = 12 - 2 * s;
    t->work[MINIBOSS_WORK_STEP] = 0;
    miniboss_reset_throw_timer(t);
}

void miniboss_reset_throw_timer(Task* t)
{
    t->work[MINIBOSS_WORK_THROW] = 0;
    const int32_t r = rng_below(33);
    const int32_t spread = t->ints[8];
    // The factor 0.03125 is 1/32, so the interval runs from base - spread to base + spread. With
    // base 120 and spread 30, a draw of 8 gives 15 + 120 - 30 = 105, and the bomb leaves on the
    // 106th standing frame.
    t->work[MINIBOSS_WORK_INTERVAL] = int32_t(float(r) * 0.03125f * float(2 * spread)) + t->ints[7] - spread;
}

bool miniboss_update(Task* t)
{
    obj_refresh_scroll(t);
    // The life test keeps this rise from working against the fade of a defeated creature, whose
    // life is below 0.
    if (t->life > 0 && creature_alpha(t) != 255)
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(corner[3] + ALPHA_STEP);
    // This relies on the three standing states having the lowest numbers. It runs before the
    // switch, so a creature that loses its floor already falls in the same update.
    if (t->state <= MINIBOSS_TURNING)
        stand(t);

    switch (t->state) {
    case MINIBOSS_PAUSING:
        if (shuffle_step(t))
            t->state = MINIBOSS_WALKING;
        break;
    case MINIBOSS_WALKING: walking(t); break;
    case MINIBOSS_TURNING: turning(t); break;
    case MINIBOSS_FALLING:
        fall_faster(t);
        t->y += t->floats[MINIBOSS_FLOAT_VY];
        land(t, MINIBOSS_PAUSING);
        break;
    case MINIBOSS_JUMPING_IN: jumping_in(t); break;
    default:
        if (!dying(t))
            return false;
        break;
    }

    // A creature that drops out of the view has not been through the defeat, so the maker's count
    // is left here too; otherwise the maker would go on counting it.
    if (creature_screen_y(t) > LOST_BELOW) {
        leave_count(t);
        return false;
    }
    return true;
}

bool miniboss_hit(Task* t)
{
    // A defeat moves the creature to the dying state, so the hit itself returns true and the
    // update ends the task once the fade is over.
    creature_after_hit(t, HitRule{.spark = MINIBOSS_BOX,
                                  .dying_state = MINIBOSS_DYING,
                                  .point_x = 20.0f,
                                  .point_y = 20.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[5],
                                  .effect_first = true,
                                  .defeat_below = 0});
    return true;
}

void miniboss_post_update(Task* t)
{
    creature_register_pair(t, MINIBOSS_BOX, t->ints[4]);
}

void miniboss_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADDITIVE);
    anim_draw_cell(MINIBOSS_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// ================================================================ the bomb

void miniboss_bomb_create(Task* t)
{
    t->depth = object_depth_base + 6;
    t->z = float(int16_t(t->depth));
    t->pause_mask = TASK_PAUSE_TRANSITION;
    sprite_init_on_system_texture0(&t->sprite);
    t->anim_seq = BOMB_CELL;
    t->state = 0;
    t->life = 1;
    t->work[SW_WORK_COUNTER] = 0;
    t->orient = 0;

    const int32_t kind = t->ints[0];
    const bool right = kind == 1 || kind >= 3;
    t->floats[SW_FLOAT_SPEED] = right ? BOMB_SPEED : -BOMB_SPEED;
    t->floats[SW_FLOAT_VSPEED] = kind >= 2 ? 0.0f : BOMB_RISE;
    t->floats[SW_FLOAT_BOX_X] = BOMB_BOX.x;
    t->floats[SW_FLOAT_BOX_Y] = BOMB_BOX.y;
    t->floats[SW_FLOAT_BOX_W] = BOMB_BOX.width;
    t->floats[SW_FLOAT_BOX_H] = BOMB_BOX.height;
    t->floats[SW_FLOAT_DRAW_X] = BOMB_PICTURE_X;
    t->floats[SW_FLOAT_DRAW_Y] = BOMB_PICTURE_Y;
    t->floats[SW_FLOAT_FALL] = 0.0f;
    t->work[SW_WORK_BLEND] = BOMB_BLEND;
    t->work[SW_WORK_ROTATION] = 0;

    t->update_fn = miniboss_bomb_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = miniboss_bomb_hit;
    t->draw_fn = subweapon_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = miniboss_register_shot_hitbox;

    // The scroll copy must be fresh before the two lookups below, since they place the new bomb by
    // its position on the screen.
    obj_refresh_scroll(t);
    t->work[SW_WORK_BOMB_CELL] = coll_cell_at(creature_screen_x(t), creature_screen_y(t));
    t->work[SW_WORK_MEDIUM] = subweapon_medium_at(t);
    t->work[SW_WORK_BOMB_FUSE] = 0;
    creature_play(BOMB_THROWN);
}

bool miniboss_bomb_update(Task* t)
{
    obj_refresh_scroll(t);
    // The fuse is asked before the state, so a bomb whose fuse runs out bursts even while it is
    // fading.
    if (subweapon_bomb_fuse(t))
        return burst(t);
    if (t->state == 1) {
        // State 1 is a quiet end without a blast: from full alpha it takes 17 updates to reach 0,
        // and the next one ends the bomb.
        if (creature_alpha(t) == 0)
            return false;
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(corner[3] - ALPHA_STEP);
        return true;
    }
    if (t->state != 0)
        return false;
    switch (subweapon_bomb_fly(t, false)) {
    case SubweaponBombFlight::bursts: return burst(t);
    case SubweaponBombFlight::gone: return false;
    default: return true;
    }
}

bool miniboss_bomb_hit(Task* t)
{
    if (t->attack_hit >= 1 || t->damage >= 1)
        return burst(t);
    return true;
}

void miniboss_register_shot_hitbox(Task* t)
{
    // The value is 0 because the bomb's touch carries no damage of its own; the damage is in the
    // blast's box.
    creature_register_shot_box(t, {t->floats[0], t->floats[1], t->floats[2], t->floats[3]}, 0, false);
}

// ================================================================ the burst

SubSlotPool* miniboss_blast_setup(Task* t, int32_t particles, float half, float lift, int32_t value)
{
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    sprite_init_on_system_texture1(&t->sprite);
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->orient = 0;
    t->anim_seq = 0;
    t->state = 0;
    t->life = 1;
    t->work[SW_EXPL_WORK_COUNT] = 0;
    t->work[SW_EXPL_WORK_DARK] = 0;
    t->work[SW_EXPL_WORK_BRIGHT] = 0;
    t->work[SW_WORK_DAMAGE] = value;
    t->update_fn = miniboss_subslot_burst_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = nullptr;
    t->draw_fn = subweapon_explosion_draw;
    t->destroy_fn = miniboss_blast_destroy;
    t->post_update_fn = miniboss_blast_post_update;
    t->floats[SW_EXPL_FLOAT_HALF] = half;
    t->floats[SW_EXPL_FLOAT_RISE] = lift;
    SubSlotPool* pool = task_subslot_pool_create(particles);
    t->ptrs[0] = pool;
    return pool;
}

void miniboss_blast_create(Task* t)
{
    // Without a pool the particles are left out, but the sound still plays and the blast's box
    // does not depend on the pool.
    if (SubSlotPool* pool = miniboss_blast_setup(t, BLAST_PARTICLES, BLAST_HALF, BLAST_LIFT, t->ints[0]))
        start_particles(t, pool);
    se_play(SE_BLAST, CREATURE_SOUND_PRIORITY);
}

void miniboss_blast_post_update(Task* t)
{
    if (t->state != 0)
        return;
    obj_refresh_scroll(t);
    const float half = t->floats[SW_EXPL_FLOAT_HALF];
    // The half must be negative: it is the offset to the left and top edges, and -2 times it is
    // the side. For the bomb's blast, -42 gives a square of 84 that reaches from 57 above the
    // centre to 27 below it, with the lift of -15.
    const float side = -2.0f * half;
    hitbox_register(HITBOX_CREATURE_ATTACK, t->work[SW_WORK_DAMAGE], creature_screen_x(t) + half,
                    creature_screen_y(t) + half + t->floats[SW_EXPL_FLOAT_RISE], side, side, t, 0, 0, 0);
}

void miniboss_blast_destroy(Task* t)
{
    task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[0]));
    t->ptrs[0] = nullptr;
    slot_release(t, t->life);
}

bool miniboss_subslot_burst_update(Task* t)
{
    // Both counts are cleared before the pool runs; a value left from the last frame would keep
    // the object alive after its last particle.
    t->work[1] = 0;
    t->work[2] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[0]));
    if (t->state == 0) {
        if (++t->work[0] > BURST_STATE_FRAMES) {
            t->work[0] = 0;
            t->state = 1;
        }
        return true;
    }
    return t->work[1] != 0 || t->work[2] != 0;
}
