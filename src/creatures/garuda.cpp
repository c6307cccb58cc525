/*
 * Flies a creature through a round: it patrols across the area, turns at the edges, and at random
 * backs off, dives at where the player stood, pulls out and climbs to its old height. Each state
 * has a function that moves it and picks the next state. The dive is trailed by a chain of
 * afterimages in sub-slots, which point back to the creature, read its state to know when to fade,
 * and count themselves for the drawing. Braking, backing off, pull-out and climb are scaled by one
 * cruising speed, the e of the constants' notes.
 */
#include "creatures/garuda.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/progress.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float CRUISE_STEP = 1.03f;  // cruising speed per strength level + 1
constexpr float DIVE_STEP = 2.68f;    // top diving speed per strength level + 1
constexpr float PATROL_GAIN = 0.25f;
constexpr float BRAKE_SHARE = 0.1f;   // of e, per frame
constexpr float BRAKE_REACH = 5.0f;   // of e: where the braking turn starts
constexpr float BRAKE_SLOW = 0.5f;    // of e: the second braking cell
constexpr float BACK_OFF = 0.1f;      // of e, per frame of the wind-up
constexpr float DIVE_GAIN = 0.35f;
constexpr float PULL_OUT = 0.165f;    // of e, per frame
constexpr float CLIMB_GAIN = 0.085f;
constexpr float CLIMB_AWAY = 0.65f;   // of e
constexpr float DEATH_GLIDE = 0.65f;
constexpr float AREA_RIGHT = 600.0f;  // the top-left corner keeps to 0..600 x 0..440
constexpr float AREA_BOTTOM = 440.0f;
constexpr float LEAVE_BY = 20.0f;
constexpr float SIZE = 40.0f;
constexpr int32_t FIRST_DRAW = 61;
constexpr int32_t DRAW_AGAIN = 20;
constexpr float TWO_PI = 6.28318530717959f;
constexpr float DRAW_OFFSET = -4.0f;

constexpr int SOUND_DIVE = 148;
constexpr int SOUND_DIVE_VOLUME = 123;
constexpr float SOUND_DIVE_PITCH = 100.0f;
constexpr int SOUND_CLIMB = 28;
constexpr float SOUND_CLIMB_PITCH = -125.0f;
constexpr float FULL_VOLUME = 127.0f;

// The afterimages' fields among a sub-slot's words.
enum : int {
    IMAGE_VAR_STATE = 0,
    IMAGE_VAR_SERIAL = 1,
    IMAGE_VAR_ALPHA = 2,
    IMAGE_VAR_CELL = 3,
    IMAGE_FLOAT_PREV_X = 0,
    IMAGE_FLOAT_PREV_Y = 1,
    IMAGE_FLOAT_ROTATION = 2,
    IMAGE_PTR_GARUDA = 0,
    IMAGE_PTR_AHEAD = 1,
    IMAGE_MOVE_EVERY = 5,  // a move once the timer exceeds it
    IMAGE_FADE = 15,
};

const CreatureLook garuda_look = {
    .front = true,
    .anim_set = GARUDA_SET,
    .second_look_cell = 31,
    .shift_slot = GARUDA_FLOAT_SHIFT,
    .life_param = 3,
    .facing_param = 0,
    .work_slots = 6,
    .float_slots = 14,
    .update = garuda_update,
    .after_hit = garuda_hit,
    .draw = garuda_draw,
    .destroy = obj_destroy_pool_and_slot,
    .post_update = garuda_post_update,
};

void play(int id, int volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, CREATURE_SOUND_PRIORITY, float(volume) / FULL_VOLUME, pitch, 0.5f);
}

float cruise(const Task* t)
{
    return t->floats[GARUDA_FLOAT_CRUISE];
}

SubSlotPool* pool_of(Task* t)
{
    return static_cast<SubSlotPool*>(t->ptrs[GARUDA_PTR_POOL]);
}

// Held inside the area on the side it moves toward.
void hold_x(Task* t, float vx)
{
    // Testing just the edge it moves toward lets a creature that is outside fly in without being
    // snapped to the border.
    if (vx < 0.0f && t->x - t->draw_x < 0.0f)
        t->x = t->draw_x;
    else if (vx >= 0.0f && t->x - t->draw_x > AREA_RIGHT)
        t->x = t->draw_x + AREA_RIGHT;
}

void hold_y(Task* t, float vy)
{
    if (vy < 0.0f && t->y - t->draw_y < 0.0f)
        t->y = t->draw_y;
    else if (vy >= 0.0f && t->y - t->draw_y > AREA_BOTTOM)
        t->y = t->draw_y + AREA_BOTTOM;
}

// The velocity along the dive line at the line speed.
void along_line(Task* t)
{
    // Angles are measured with y growing downward: 0 points right, a quarter turn points down.
    const float s = t->floats[GARUDA_FLOAT_LINE_SPEED], a = t->floats[GARUDA_FLOAT_ANGLE];
    t->floats[GARUDA_FLOAT_VX] = s * cosf(a);
    t->floats[GARUDA_FLOAT_VY] = s * sinf(a);
}

void move(Task* t)
{
    t->x += t->floats[GARUDA_FLOAT_VX];
    t->y += t->floats[GARUDA_FLOAT_VY];
}

// The flying cells 0, 1, 2 in turn; any other cell goes to 0.
void flap(Task* t)
{
    if (t->work[GARUDA_WORK_TIMER] <= t->work[GARUDA_WORK_DELAY])
        return;
    t->anim_seq = uint16_t(t->anim_seq < 2 ? t->anim_seq + 1 : 0);
    t->work[GARUDA_WORK_TIMER] = 0;
}

void start_attack(Task* t)
{
    t->floats[GARUDA_FLOAT_START_X] = t->x;
    // Saved before the wind-up shifts the creature, because the climb returns to this height.
    t->floats[GARUDA_FLOAT_START_Y] = t->y;
    t->anim_seq = GARUDA_CELL_WIND_UP;
    t->work[GARUDA_WORK_TIMER] = 0;
    t->work[GARUDA_WORK_ATTACK] = 0;
    t->state = GARUDA_WIND_UP;
    // The aim is taken once. The line and the player's x stay fixed from here on, so the dive does
    // not follow a player who moves.
    float a = atan2f(player_ref->base_y - t->y, player_ref->base_x - t->x);
    if (a < 0.0f)
        a += TWO_PI;
    t->floats[GARUDA_FLOAT_ANGLE] = a;
    t->floats[GARUDA_FLOAT_PLAYER_X] = player_ref->base_x;
    t->floats[GARUDA_FLOAT_LINE_SPEED] = cruise(t);
}

void patrol(Task* t)
{
    // Counts patrol frames alone; time spent braking or attacking brings the next dive no nearer.
    t->work[GARUDA_WORK_ATTACK]++;
    // Patrol and braking apply this slot along the facing, whereas the dive and the climb keep a
    // velocity signed by screen direction in it.
    float& speed = t->floats[GARUDA_FLOAT_VX];
    speed = fminf(speed + PATROL_GAIN, cruise(t));
    flap(t);
    const float reach = t->floats[GARUDA_FLOAT_BRAKE_DISTANCE];
    const bool right = creature_facing_right(t);
    t->x += right ? speed : -speed;
    const float sx = t->x - t->draw_x;
    // Braking starts 5 e from the edge, which leaves room for the roughly 4.5 e that the slowing
    // glide covers.
    if (right ? sx + reach > AREA_RIGHT : sx - reach < 0.0f) {
        t->state = GARUDA_BRAKING;
        t->anim_seq = GARUDA_CELL_BRAKE;
        return;
    }
    if (t->work[GARUDA_WORK_ATTACK] < FIRST_DRAW)
        return;
    // Three of the ten draws let an attack go ahead. A failed one takes 20 off the count, so 61
    // becomes 41 and the next draw comes 20 patrol frames later.
    const int d = rng_below(10);
    if (d != 3 && d != 4 && d != 7) {
        t->work[GARUDA_WORK_ATTACK] -= DRAW_AGAIN;
        return;
    }
    // Without a player to dive at, the draw waits as for one out of reach.
    if (!player_ref_valid || !player_ref)
        return;
    const float px = player_ref->base_x;
    // The player must be lower and ahead. Otherwise the count stays as it is and the draw is
    // repeated on the next patrol frame.
    if (t->y < player_ref->base_y && (right ? t->x <= px : t->x >= px))
        start_attack(t);
}

void braking(Task* t)
{
    float& speed = t->floats[GARUDA_FLOAT_VX];
    // Losing a tenth of e per frame, a turn from full cruise takes about ten frames. Patrol then
    // builds the speed up again by 0.25 a frame.
    speed -= t->floats[GARUDA_FLOAT_BRAKE];
    if (speed < 0.0f) {
        creature_turn(t);
        speed = 0.0f;
        t->anim_seq = 0;
        t->state = GARUDA_PATROL;
        t->work[GARUDA_WORK_TIMER] = 0;
        return;
    }
    if (speed < BRAKE_SLOW * cruise(t))
        t->anim_seq = GARUDA_CELL_BRAKE_SLOW;
    const float vx = creature_facing_right(t) ? speed : -speed;
    t->x += vx;
    hold_x(t, vx);
}

void start_dive(Task* t)
{
    t->state = GARUDA_DIVE;
    play(SOUND_DIVE, SOUND_DIVE_VOLUME, SOUND_DIVE_PITCH);
    // Cell 8 dives at 45 degrees: the rotation turns it onto the line.
    const int32_t a = int32_t(t->floats[GARUDA_FLOAT_ANGLE] * (180.0f / 3.14159265358979f));
    int32_t r;
    // Facing right, a line at 60 degrees gives 15 and one at 30 gives 345. Mirrored, the cell
    // points along 135, so 150 gives 15. Adding instead of subtracting below the threshold avoids
    // a negative value, which the drawing casts to uint16_t.
    if (creature_facing_right(t))
        r = a > 45 ? a - 45 : a + 315;
    else
        r = a > 135 ? a - 135 : a + 225;
    t->work[GARUDA_WORK_ROTATION] = r;
    // The images gather at the creature and take its rotation, which they keep after the dive. The
    // pool has already run this frame, so they are first counted for drawing in the next one.
    if (SubSlotPool* pool = pool_of(t))
        for (int32_t i = 0; i < pool->count; i++) {
            SubSlot& s = pool->slots[i];
            s.x = t->x;
            s.y = t->y;
            s.floats[IMAGE_FLOAT_ROTATION] = float(r);
            s.vars[IMAGE_VAR_ALPHA].i = 255;
            s.vars[IMAGE_VAR_STATE].i = GARUDA_IMAGE_FOLLOWING;
        }
}

void wind_up(Task* t)
{
    float& line = t->floats[GARUDA_FLOAT_LINE_SPEED];
    // Running down from e by tenths, it backs off by 0.9 e, 0.8 e and so on, about 4.5 e in all:
    // some 14 pixels at level 2.
    line -= BACK_OFF * cruise(t);
    if (line >= 0.0f) {
        along_line(t);
        const float vx = t->floats[GARUDA_FLOAT_VX], vy = t->floats[GARUDA_FLOAT_VY];
        t->x -= vx;
        t->y -= vy;
        hold_x(t, -vx);
        hold_y(t, -vy);
        // Held at 0, the timer keeps the first wind-up cell until the backing off is over.
        t->work[GARUDA_WORK_TIMER] = 0;
        return;
    }
    t->floats[GARUDA_FLOAT_VX] = 0.0f;
    // Back to 0 so that the next subtraction goes negative again and the cells keep advancing, and
    // so that the dive accelerates from rest.
    line = 0.0f;
    if (t->work[GARUDA_WORK_TIMER] <= t->work[GARUDA_WORK_DELAY])
        return;
    t->work[GARUDA_WORK_TIMER] = 0;
    if (++t->anim_seq == GARUDA_CELL_DIVE)
        start_dive(t);
}

void end_dive(Task* t)
{
    // The angle and the line speed are left alone, as the pull-out slows down along the same line.
    t->state = GARUDA_PULL_OUT;
    t->anim_seq = GARUDA_CELL_PULL_OUT;
    t->work[GARUDA_WORK_ROTATION] = 0;
}

void dive(Task* t)
{
    float& line = t->floats[GARUDA_FLOAT_LINE_SPEED];
    line = fminf(line + DIVE_GAIN, t->floats[GARUDA_FLOAT_TOP]);
    along_line(t);
    move(t);
    // The dive ends at the first of three limits: the x where the player was, the side it moves
    // toward, or the bottom. The bottom test may end it a second time in one frame, which changes
    // nothing because end_dive sets fixed values.
    const float mark = t->floats[GARUDA_FLOAT_PLAYER_X];
    if (t->floats[GARUDA_FLOAT_VX] < 0.0f) {
        if (t->x - t->draw_x < 0.0f) {
            t->x = t->draw_x;
            end_dive(t);
        } else if (t->x < mark) {
            end_dive(t);
        }
    } else if (t->x - t->draw_x > AREA_RIGHT) {
        t->x = t->draw_x + AREA_RIGHT;
        end_dive(t);
    } else if (t->x > mark) {
        end_dive(t);
    }
    if (t->y - t->draw_y > AREA_BOTTOM) {
        t->y = t->draw_y + AREA_BOTTOM;
        end_dive(t);
    }
}

void pull_out(Task* t)
{
    float& line = t->floats[GARUDA_FLOAT_LINE_SPEED];
    // Top speed and this loss both grow with the level, so from full speed the pull-out makes 15
    // moves at any level and ends on the 16th frame.
    line -= PULL_OUT * cruise(t);
    if (line >= 0.0f) {
        along_line(t);
        move(t);
        hold_x(t, t->floats[GARUDA_FLOAT_VX]);
        hold_y(t, t->floats[GARUDA_FLOAT_VY]);
        return;
    }
    line = 0.0f;
    t->state = GARUDA_CLIMB;
    t->floats[GARUDA_FLOAT_VX] = (creature_facing_right(t) ? -CLIMB_AWAY : CLIMB_AWAY) * cruise(t);
    t->floats[GARUDA_FLOAT_VY] = 0.0f;
    t->floats[GARUDA_FLOAT_HEIGHT] = t->floats[GARUDA_FLOAT_START_Y];
    play(SOUND_CLIMB, int(FULL_VOLUME), SOUND_CLIMB_PITCH);
}

void climb(Task* t)
{
    float& vy = t->floats[GARUDA_FLOAT_VY];
    vy = fmaxf(vy - CLIMB_GAIN, -cruise(t));
    move(t);
    hold_y(t, vy);
    hold_x(t, t->floats[GARUDA_FLOAT_VX]);
    // Cutting the overshoot back to the saved height keeps repeated attacks from shifting the
    // patrol upward.
    if (t->y < t->floats[GARUDA_FLOAT_HEIGHT]) {
        t->y = t->floats[GARUDA_FLOAT_HEIGHT];
        t->state = GARUDA_PATROL;
    }
    flap(t);
}

bool dying(Task* t)
{
    // The dead cell doubles as the mark that the first dying frame is done. It has to be read
    // before it is set, and slot_release then runs once.
    const bool first = t->anim_seq != GARUDA_CELL_DEAD;
    if (first)
        slot_release(t, t->life);
    t->anim_seq = GARUDA_CELL_DEAD;
    t->work[GARUDA_WORK_ROTATION] = 0;
    move(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (sx < -LEAVE_BY || sx > AREA_RIGHT + LEAVE_BY || sy > AREA_BOTTOM + LEAVE_BY)
        return false;
    return creature_dying_step(t, false);
}

}  // namespace

void garuda_create(Task* t)
{
    creature_init(t, garuda_look);
    // A level below 0 would fly it backwards.
    const int32_t c = t->ints[2] > 0 ? t->ints[2] : 0;
    // Level 2 gives e = 3.09, a top dive speed of 8.04 and a delay of 4, so a flying cell lasts 5
    // frames.
    const float e = float(c + 1) * CRUISE_STEP;
    t->work[GARUDA_WORK_DELAY] = 6 - c;
    t->floats[GARUDA_FLOAT_VX] = e;
    t->floats[GARUDA_FLOAT_CRUISE] = e;
    t->floats[GARUDA_FLOAT_TOP] = float(c + 1) * DIVE_STEP;
    t->floats[GARUDA_FLOAT_BRAKE] = BRAKE_SHARE * e;
    t->floats[GARUDA_FLOAT_BRAKE_DISTANCE] = BRAKE_REACH * e;
    // A pool the heap could not give leaves it without afterimages.
    SubSlotPool* pool = task_subslot_pool_create(GARUDA_AFTERIMAGES);
    t->ptrs[GARUDA_PTR_POOL] = pool;
    if (!pool)
        return;
    // Images start in index order because each links to slot i - 1 as the one ahead. The int and
    // the pointer pushed here are what garuda_afterimage_init reads back.
    for (int32_t i = 0; i < GARUDA_AFTERIMAGES; i++) {
        creature_spawn_at(t->x, t->y);
        task_push_int(i);
        task_push_ptr(t);
        task_subslot_start(pool, garuda_afterimage_init);
    }
}

bool garuda_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[GARUDA_WORK_TIMER]++;
    // Cleared before the pool runs, since each visible image adds 1. The pool runs ahead of the
    // state's step, so the images see the state in which the last frame ended.
    t->work[GARUDA_WORK_SHOWING] = 0;
    task_subslot_pool_run(pool_of(t));
    switch (t->state) {
    case GARUDA_PATROL:
        patrol(t);
        return true;
    case GARUDA_BRAKING:
        braking(t);
        return true;
    case GARUDA_WIND_UP:
        wind_up(t);
        return true;
    case GARUDA_DIVE:
        dive(t);
        return true;
    case GARUDA_PULL_OUT:
        pull_out(t);
        return true;
    case GARUDA_CLIMB:
        climb(t);
        return true;
    default:
        return dying(t);
    }
}

void garuda_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    const int32_t contact = t->state == GARUDA_DIVE ? t->ints[5] : t->ints[4];
    creature_register_pair(t, CreatureBoxes{.body = {0, 0, SIZE, SIZE}, .contact = {0, 0, SIZE, SIZE},
                                            .contact_value = contact});
}

bool garuda_hit(Task* t)
{
    // Kept from before the call, which is handed the dying state: the code below must still know
    // whether the blow fell during a dive.
    const int32_t state = t->state;
    const CreatureHit hit = creature_after_hit(t, HitRule{.spark = {0, 0, SIZE, SIZE},
                                                          .ignore_block = true,
                                                          .dying_state = GARUDA_DYING,
                                                          .point_x = 20.0f,
                                                          .point_y = 20.0f,
                                                          .drop_kind = uint8_t(t->ints[1]),
                                                          .drop_flag = t->ints[6]});
    if (hit == CreatureHit::defeated) {
        // A creature defeated in a dive glides on at 65 percent of its velocity while dying; in
        // other states it stops where it is.
        const float keep = state == GARUDA_DIVE ? DEATH_GLIDE : 0.0f;
        t->floats[GARUDA_FLOAT_VX] *= keep;
        t->floats[GARUDA_FLOAT_VY] *= keep;
    }
    return true;
}

void garuda_draw(Task* t)
{
    const float su = t->floats[GARUDA_FLOAT_SHIFT], sv = t->floats[GARUDA_FLOAT_SHIFT + 1];
    gx_set_blend_preset(2);
    anim_draw_cell(GARUDA_SET, t->anim_seq, t, uint16_t(t->work[GARUDA_WORK_ROTATION]), 1.0f, 1.0f, su, sv,
                   DRAW_OFFSET, DRAW_OFFSET);
    const SubSlotPool* pool = pool_of(t);
    const AnimSet* set = anim_set_by_id(GARUDA_SET);
    if (t->work[GARUDA_WORK_SHOWING] < 1 || !pool || !set)
        return;
    obj_refresh_scroll(t);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(4);
    // The vertex total is given in advance, four for each image counted in this frame's pool run.
    gx_begin(0x80, uint32_t(4 * t->work[GARUDA_WORK_SHOWING]));
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (s.vars[IMAGE_VAR_STATE].i == GARUDA_IMAGE_HIDDEN)
            continue;
        const int32_t cell = s.vars[IMAGE_VAR_CELL].i;
        if (cell >= set->cell_count)
            continue;
        const AnimCell& c = set->cells[cell];
        SpriteRecord copy = t->sprite;
        sprite_set_uv_rect(&copy, c.x + su, c.y + sv, c.width, c.height);
        float x = s.x + DRAW_OFFSET - t->draw_x, y = s.y + DRAW_OFFSET - t->draw_y;
        math_set_rotation_about(s.floats[IMAGE_FLOAT_ROTATION], x + copy.width / 2.0f, y + copy.height / 2.0f);
        anim_snap_to_pixel(x, y);
        sprite_emit_quad_transformed(&copy, x, y, t->z, uint8_t(s.vars[IMAGE_VAR_ALPHA].i), t->orient);
    }
    gx_end();
}

void garuda_afterimage_init(SubSlot* s)
{
    Task* g = static_cast<Task*>(s->ptrs[IMAGE_PTR_GARUDA]);
    const int32_t i = s->ints[0];
    SubSlotPool* pool = pool_of(g);
    s->update_fn = garuda_afterimage_update;
    s->destroy_fn = nullptr;
    s->vars[IMAGE_VAR_SERIAL].u = g->serial;
    s->ptrs[IMAGE_PTR_AHEAD] = i > 0 ? &pool->slots[i - 1] : nullptr;
    s->floats[IMAGE_FLOAT_PREV_X] = s->x;
    s->floats[IMAGE_FLOAT_PREV_Y] = s->y;
    s->t.i = 0;
    s->vars[IMAGE_VAR_ALPHA].i = 255;
    s->vars[IMAGE_VAR_CELL].i = GARUDA_CELL_DIVE + i;
    s->floats[IMAGE_FLOAT_ROTATION] = 0.0f;
    s->vars[IMAGE_VAR_STATE].i = GARUDA_IMAGE_HIDDEN;
}

bool garuda_afterimage_update(SubSlot* s)
{
    Task* g = static_cast<Task*>(s->ptrs[IMAGE_PTR_GARUDA]);
    // The serial tells this creature from a later one that occupies the same task; an image that
    // has lost its creature ends.
    if (!g->active || g->serial != s->vars[IMAGE_VAR_SERIAL].u)
        return false;
    int32_t& state = s->vars[IMAGE_VAR_STATE].i;
    if (state == GARUDA_IMAGE_HIDDEN)
        return true;
    // On every 6th update an image takes the spot that the one ahead last left, and image 0 takes
    // the creature's own, which spreads the trail along the dive.
    if (++s->t.i > IMAGE_MOVE_EVERY) {
        s->floats[IMAGE_FLOAT_PREV_X] = s->x;
        s->floats[IMAGE_FLOAT_PREV_Y] = s->y;
        const SubSlot* ahead = static_cast<const SubSlot*>(s->ptrs[IMAGE_PTR_AHEAD]);
        s->x = ahead ? ahead->floats[IMAGE_FLOAT_PREV_X] : g->x;
        s->y = ahead ? ahead->floats[IMAGE_FLOAT_PREV_Y] : g->y;
        s->t.i = 0;
    }
    int32_t& alpha = s->vars[IMAGE_VAR_ALPHA].i;
    if (state >= GARUDA_IMAGE_FADING) {
        // Alpha runs 240, 225 and so on down to 15, and the 17th step hides the image. The early
        // return leaves it out of the count for drawing.
        alpha -= IMAGE_FADE;
        if (alpha < IMAGE_FADE) {
            alpha = 255;
            state = GARUDA_IMAGE_HIDDEN;
            return true;
        }
    } else if (g->state != GARUDA_DIVE) {
        state = GARUDA_IMAGE_FADING;
    }
    g->work[GARUDA_WORK_SHOWING]++;
    return true;
}
