/*
 * An unseen spawner alternates between a wait and a burst of stones, and each stone or fragment
 * then runs as a task of its own. Parameters are handed down by pushing: the spawner's ints 4 to 9
 * become the stone's 0 to 5, and the stone's 3 to 5 become the fragment's 0 to 2. Stone and
 * fragment share fly(), which takes their differences from a Flight record and reports whether to
 * go on, end or land. Boxes are registered only while life is above 0, so a landing ends contact
 * by setting life to 0.
 */
#include "creatures/magma_stone.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr int SPAN_STEPS = 101;
constexpr float SPAN_STEP = 0.02f;
constexpr float STONE_VX = 0.065f, STONE_VY = -1.45f;
constexpr int STONE_VY_DRAWS = 5;
constexpr float ROTATION_UNIT = 3.6f;
constexpr int ROTATION_DRAWS = 101, LOOK_DRAWS = 3, LOOK_STEP = 3;
constexpr int FRAGMENT_CELL_DRAWS = 3;
constexpr float GRAVITY = 0.13f, TOP_SPEED = 9.9f;
constexpr int32_t SPIN_STEP = 2;
constexpr float BOUNCE = -0.35f;
constexpr float FADE_SLOW = 0.1f;
constexpr float LANDING_DEPTH = -10.0f;
constexpr uint8_t LAVA_FIRST = 15, LAVA_LAST = 24, TERRAIN = 0x80;
constexpr float VIEW_W = 640.0f, VIEW_H = 480.0f;
constexpr int32_t CRUMBLE_STEP = 4;
constexpr CreatureRect STONE_BOX = {-15, -15, 30, 30}, FRAGMENT_BOX = {-5, -5, 10, 10};
constexpr float STONE_DRAW = -20.0f, FRAGMENT_DRAW = -10.0f;
constexpr float DROP_X = -5.0f, DROP_WIDTH = 10.0f;

// The four fragments of a crumbling stone: speed added and start offset.
struct FragmentThrow {
    float dx, dy, ex, ey;
};
constexpr FragmentThrow FRAGMENTS[4] = {
    {-1.15f, -1.15f, -5, -5}, {1.15f, -1.15f, 5, -5}, {-1.15f, 1.15f, -5, 5}, {1.15f, 1.15f, 5, 5}};

// What sets a stone's flight apart from a fragment's.
struct Flight {
    int32_t cell_delay;  // the cell steps when the timer passes it
    uint16_t first_cell, last_cell;
    float spin;            // the spin accumulated before a 2-degree turn
    // Needs the VISIBLE work slot, index 4, so it must stay false for fragments, which reserve
    // only three slots.
    bool hides_above;      // above the view: unseen, and no landing test
    int splash_size;
    float splash_pitch;
    CreatureRect probe;    // the terrain probe strip from the point
};
constexpr Flight STONE_FLIGHT = {4, 0, 2, 3.5f, true, 30, -475.0f, {-15, 0, 30, 20}};
constexpr Flight FRAGMENT_FLIGHT = {3, 9, 11, 2.1f, false, 10, -225.0f, {-5, 0, 10, 10}};

enum class Flew : uint8_t { on, gone, landed };

const CreatureLook spawner_look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .update = magmastone_update,
    .queue_draw = nullptr,
};

const CreatureLook stone_look = {
    .front = true,
    .layer = 2,
    .life_param = 0,
    .facing_param = -1,
    .work_slots = 5,
    .update = magmastone_stone_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = magmastone_stone_hit,
    .draw = magmastone_stone_draw,
    .post_update = magmastone_stone_post_update,
};

const CreatureLook fragment_look = {
    .front = true,
    .layer = 5,
    .life_param = 0,
    .facing_param = -1,
    .work_slots = 3,
    .update = magmastone_fragment_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = magmastone_fragment_hit,
    .draw = magmastone_fragment_draw,
    .post_update = magmastone_fragment_post_update,
};

int32_t random_rotation()
{
    return int32_t(ROTATION_UNIT * float(rng_below(ROTATION_DRAWS)));
}

// Turns the cell at a rate that follows the sideways speed. VX is summed each frame, and when the
// sum passes the threshold the cell turns 2 degrees that way and the sum restarts at 0: with VX 1
// and threshold 3.5 it runs 1, 2, 3, 4, a turn every fourth frame.
void spin(Task* t, float threshold)
{
    float& acc = t->floats[MAGMASTONE_FLOAT_SPIN];
    int32_t& rotation = t->work[MAGMASTONE_WORK_ROTATION];
    acc += t->floats[MAGMASTONE_FLOAT_VX];
    if (acc < -threshold) {
        rotation -= SPIN_STEP;
        if (rotation < 0)
            rotation += 360;
        acc = 0.0f;
    } else if (acc > threshold) {
        rotation += SPIN_STEP;
        if (rotation > 360)
            rotation -= 360;
        acc = 0.0f;
    }
}

// One frame of flight; on `landed`, `floor` holds the probe's depth in the floor.
Flew fly(Task* t, const Flight& f, float& floor)
{
    int32_t& timer = t->work[CREATURE_WORK_TIMER];
    // The caller has already counted this frame, so a delay of 4 steps the cell every 5 frames.
    if (timer > f.cell_delay) {
        timer = 0;
        t->anim_seq = t->anim_seq >= f.last_cell || t->anim_seq < f.first_cell ? f.first_cell : uint16_t(t->anim_seq + 1);
    }
    float& vy = t->floats[MAGMASTONE_FLOAT_VY];
    // The cap must stay below the 10 px landing band tested at the end: over flat ground a piece
    // that just reads 0 falls at most 9.9 further and still reads above -10. A larger step could
    // pass the band without landing.
    vy = std::min(vy + GRAVITY, TOP_SPEED);
    spin(t, f.spin);
    t->x += t->floats[MAGMASTONE_FLOAT_VX];
    const float sx = creature_screen_x(t);
    // Leaving the view sideways ends the flight even while rising. The lower edge is tested
    // further down, only when falling, so a piece may start below the view and climb into it.
    if (sx < 0.0f || sx > VIEW_W)
        return Flew::gone;
    t->y += vy;
    const float sy = creature_screen_y(t);
    if (f.hides_above && sy < 0.0f) {
        t->work[MAGMASTONE_WORK_VISIBLE] = 0;
        return Flew::on;
    }
    // Rising, it passes through terrain and lava.
    if (vy <= 0.0f)
        return Flew::on;
    if (sy > VIEW_H)
        return Flew::gone;
    const uint8_t cell = coll_cell_at(sx, sy);
    if (cell >= TERRAIN)
        return Flew::on;
    if (cell >= LAVA_FIRST && cell <= LAVA_LAST) {
        fx_spawn_debris_burst(f.splash_size, t->depth, t->view, 1, sx, sy, t->floats[MAGMASTONE_FLOAT_VX], vy);
        t->depth = object_depth_base + 6;
        t->z = float(int16_t(t->depth));
        // Life stays above 0 here; by that the stone's update tells lava from a defeat and gives
        // no drop.
        t->state = MAGMASTONE_FADING;
        creature_play_pitched(MAGMASTONE_SOUND_SPLASH, f.splash_pitch);
        return Flew::on;
    }
    floor = coll_floor_distance(nullptr, t, f.probe.x, f.probe.y, int32_t(f.probe.width), int32_t(f.probe.height));
    // A negative reading is the depth in the floor: -4 lands, and the caller adds it to y, lifting
    // the piece 4 px. A reading of 0 or more is still clear of the floor, and -10 or deeper is not
    // taken as a landing.
    return floor > LANDING_DEPTH && floor < 0.0f ? Flew::landed : Flew::on;
}

// The fade after lava or a defeat: a tenth of the speed, 15 alpha a frame.
bool fade(Task* t, bool first)
{
    t->x += FADE_SLOW * t->floats[MAGMASTONE_FLOAT_VX];
    t->y += FADE_SLOW * t->floats[MAGMASTONE_FLOAT_VY];
    return creature_dying_step(t, first);
}

// The crumble's cells, one per 5 frames: true while the cell is below `end`.
bool crumble_step(Task* t)
{
    // True only in the frame that moves to a new cell, so a caller's test for a given cell holds
    // once.
    if (!creature_timer_over(t, CRUMBLE_STEP))
        return false;
    t->anim_seq++;
    return true;
}

// Pushes each fragment's arguments in the order of its slots: ints 3 to 5 arrive as life, contact
// damage and defeat flag, the two floats as VX and VY, which magmastone_fragment_create therefore
// leaves alone. The pushes must come before the spawn that takes them.
void throw_fragments(Task* t)
{
    for (const FragmentThrow& f : FRAGMENTS) {
        for (int i = 3; i <= 5; i++)
            task_push_int(t->ints[i]);
        task_push_float(t->floats[MAGMASTONE_FLOAT_VX] + f.dx);
        task_push_float(t->floats[MAGMASTONE_FLOAT_VY] + f.dy);
        creature_spawn_at(t->x + f.ex, t->y + f.ey);
        slot_spawn(t->list, magmastone_fragment_create)->view = t->view;
    }
}

void draw_rotated(Task* t, uint16_t cell, float offset)
{
    gx_set_blend_preset(2);
    anim_draw_cell(MAGMASTONE_SET, cell, t, uint16_t(t->work[MAGMASTONE_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   offset, offset);
}

}  // namespace

void magmastone_create(Task* t)
{
    creature_init(t, spawner_look);
    // Stored one lower because the first stone of a burst is not counted and the count is compared
    // with >: p2 = 4 gives 3, and the burst ends at the fourth counted stone, the fifth in all.
    t->ints[2] -= 1;
    t->work[MAGMASTONE_WORK_HALF_SPAN] = t->ints[0] / 2;
}

bool magmastone_update(Task* t)
{
    int32_t& timer = t->work[CREATURE_WORK_TIMER];
    timer++;
    if (t->state == MAGMASTONE_WAITING) {
        if (timer > t->ints[1]) {
            timer = t->work[MAGMASTONE_WORK_THROWN] = 0;
            t->state = MAGMASTONE_THROWING;
            magmastone_spawn_stone(t);
        }
    } else if (timer > t->ints[3]) {
        timer = 0;
        magmastone_spawn_stone(t);
        if (++t->work[MAGMASTONE_WORK_THROWN] > t->ints[2])
            t->state = MAGMASTONE_WAITING;
    }
    return true;
}

void magmastone_spawn_stone(Task* t)
{
    const float w = float(t->work[MAGMASTONE_WORK_HALF_SPAN]);
    // A draw r of 0 to 100 gives b from w down to -w. b places the stone and also sets its
    // sideways speed, so the stones fan outward: with p0 = 100, w is 50; r = 0 starts at x + 100
    // with VX 3.25, r = 50 at x + 50 going straight up, r = 100 at x with VX -3.25.
    const float b = (1.0f - SPAN_STEP * float(rng_below(SPAN_STEPS))) * w;
    for (int i = 4; i <= 9; i++)
        task_push_int(t->ints[i]);
    task_push_float(b);
    creature_spawn_at(t->x + w + b, t->y);
    slot_spawn(t->list, magmastone_stone_create)->view = t->view;
}

void magmastone_stone_create(Task* t)
{
    const float b = t->floats[0];
    creature_init(t, stone_look);
    t->floats[MAGMASTONE_FLOAT_VX] = b * STONE_VX;
    // Five leap strengths, -1.45 to -7.25, which gravity turns into rises of about 7 to 199 px.
    t->floats[MAGMASTONE_FLOAT_VY] = STONE_VY * float(1 + rng_below(STONE_VY_DRAWS));
    t->floats[MAGMASTONE_FLOAT_SPIN] = 0.0f;
    t->work[MAGMASTONE_WORK_ROTATION] = random_rotation();
    t->work[MAGMASTONE_WORK_LOOK] = LOOK_STEP * rng_below(LOOK_DRAWS);
    se_play(MAGMASTONE_SOUND_LEAP, CREATURE_SOUND_PRIORITY);
    fx_spawn_debris_burst(STONE_FLIGHT.splash_size, t->depth, t->view, 1, float(int32_t(t->x) % 640),
                          float(int32_t(t->y) % 480), t->floats[MAGMASTONE_FLOAT_VX], t->floats[MAGMASTONE_FLOAT_VY]);
}

bool magmastone_stone_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    t->work[MAGMASTONE_WORK_VISIBLE] = 1;
    switch (t->state) {
    case MAGMASTONE_FLYING: {
        float floor = 0.0f;
        const Flew f = fly(t, STONE_FLIGHT, floor);
        if (f == Flew::gone)
            return false;
        if (f == Flew::landed) {
            t->y += floor;
            // Life 0 stops magmastone_stone_post_update from registering boxes, so the crumbling
            // stone neither hurts nor is struck.
            t->life = 0;
            // The crumble cells are not repeated for the three looks, so the cell base must be 0.
            t->work[MAGMASTONE_WORK_LOOK] = 0;
            // A fall of 4 becomes -1.4, which only the fragments use: the upper two start at
            // -2.55, the lower two at -0.25.
            t->floats[MAGMASTONE_FLOAT_VY] *= BOUNCE;
            t->state = MAGMASTONE_CRUMBLING;
            t->anim_seq = MAGMASTONE_STONE_CRUMBLE_CELL;
        }
        return true;
    }
    case MAGMASTONE_CRUMBLING:
        if (crumble_step(t)) {
            // Of the crumble's cells 12 to 14 the second releases the fragments; the step to 15
            // ends the stone before that cell, a fragment's, is drawn.
            if (t->anim_seq == MAGMASTONE_STONE_CRUMBLE_CELL + 1) {
                se_play(MAGMASTONE_SOUND_CRUMBLE, CREATURE_SOUND_PRIORITY);
                throw_fragments(t);
            }
            return t->anim_seq < MAGMASTONE_STONE_CRUMBLE_CELL + 3;
        }
        return true;
    default: {
        // Struck down: the payout with the slot's release; lava gives nothing.
        const bool first = creature_alpha(t) == 255 && t->life < 1;
        if (first)
            se_play(MAGMASTONE_SOUND_PAYOUT, CREATURE_SOUND_PRIORITY);
        // Alpha is full only before the first fading step, so `first` has to be read before fade()
        // lowers it; that way the payout happens once.
        const bool on = fade(t, first);
        if (first)
            drop_spawn(t, MAGMASTONE_DROP_KIND, 1, t->ints[2], t->x + DROP_X, t->y, DROP_WIDTH);
        return on;
    }
    }
}

void magmastone_stone_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, STONE_BOX, t->ints[1]);
}

bool magmastone_stone_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    t->life -= t->damage;
    fx_spawn_hit_spark(t, t->x + STONE_BOX.x, t->y + STONE_BOX.y, STONE_BOX.width, STONE_BOX.height, 0);
    if (t->life < 1) {
        t->state = MAGMASTONE_FADING;
        t->work[MAGMASTONE_WORK_LOOK] = 0;
        t->anim_seq = MAGMASTONE_STONE_STRUCK_CELL;
        if (creature_time_stopped())
            se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    } else {
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    }
    return true;
}

void magmastone_stone_draw(Task* t)
{
    if (t->work[MAGMASTONE_WORK_VISIBLE])
        draw_rotated(t, uint16_t(t->anim_seq + t->work[MAGMASTONE_WORK_LOOK]), STONE_DRAW);
}

void magmastone_fragment_create(Task* t)
{
    creature_init(t, fragment_look);
    t->floats[MAGMASTONE_FLOAT_SPIN] = 0.0f;
    t->anim_seq = uint16_t(MAGMASTONE_FIRST_FRAGMENT_CELL + rng_below(FRAGMENT_CELL_DRAWS));
    t->work[MAGMASTONE_WORK_ROTATION] = random_rotation();
}

bool magmastone_fragment_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case MAGMASTONE_FLYING: {
        float floor = 0.0f;
        const Flew f = fly(t, FRAGMENT_FLIGHT, floor);
        if (f == Flew::gone)
            return false;
        if (f == Flew::landed) {
            t->state = MAGMASTONE_CRUMBLING;
            t->y += floor;
            t->life = 0;
            t->anim_seq = MAGMASTONE_FRAGMENT_CRUMBLE_CELL;
            creature_play_pitched(MAGMASTONE_SOUND_FRAGMENT_LANDS, -112.5f);
        }
        return true;
    }
    case MAGMASTONE_CRUMBLING:
        return !crumble_step(t) || t->anim_seq <= MAGMASTONE_FRAGMENT_CRUMBLE_CELL + 2;
    // Only lava leads here, because a defeated fragment goes to the crumble instead.
    default: return fade(t, creature_alpha(t) == 255);
    }
}

void magmastone_fragment_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, {.body = FRAGMENT_BOX,
                                   .contact = FRAGMENT_BOX,
                                   .contact_value = t->ints[1],
                                   .contact_category = HITBOX_BLOCKABLE_SHOT});
}

bool magmastone_fragment_hit(Task* t)
{
    const HitRule rule = {.spark = FRAGMENT_BOX,
                          .flash = 0,
                          .dying_state = MAGMASTONE_CRUMBLING,
                          .defeat_kind = 3,
                          .drop_kind = MAGMASTONE_DROP_KIND,
                          .drop_flag = t->ints[2]};
    // A struck-down fragment shares the landing's crumble, so its first cell must be set here;
    // otherwise the count would run on from the flight cells 9 to 11 through the stone's crumble
    // cells.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->anim_seq = MAGMASTONE_FRAGMENT_CRUMBLE_CELL;
    return true;
}

void magmastone_fragment_draw(Task* t)
{
    draw_rotated(t, t->anim_seq, FRAGMENT_DRAW);
}
