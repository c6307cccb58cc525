/*
 * Drives an orb through dark, lit and burst states, in a small or a large form that differs by the
 * callbacks installed at creation. A lit orb registers a touch sensor in its post-update, and
 * positive damage in the hit callback then starts the burst. The small form throws its sparkles at
 * once; the large one spawns a seeker, and the two tasks watch each other until it arrives.
 * Arguments for a spawned task are pushed before slot_spawn and read back by slot number in its
 * create function, so pushes and reads must change together.
 */
#include "creatures/item_orb.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr int32_t PULSE_STEP = 5;
constexpr int32_t SMALL_ORB_LINGERS = 50;
constexpr float CENTRE = 20.0f;  // the large orb's point is its square's centre
// Both sensors are centred on the orb: the small one's middle is 10 + 20 / 2 = 20, which is CENTRE
// from its top left point, and the large one's is -20 + 40 / 2 = 0 from its centre point.
constexpr CreatureRect SMALL_SENSOR = {10, 10, 20, 20}, LARGE_SENSOR = {-20, -20, 40, 40};
constexpr float LARGE_DRAW = -30.0f, LARGE_GLOW_KIND0_X = -29.0f;
constexpr float SMALL_RING = 5.0f, INNER_RING = 10.0f, OUTER_RING = 20.0f;
constexpr int32_t SMALL_ANGLES[5] = {65, 137, 209, 281, 353};
constexpr int32_t INNER_FIRST = 65, OUTER_FIRST = 42, RING_STEP = 72;
// The seeker's start from the view's scroll and its turn a frame, by kind.
struct SeekerStart {
    float x, y, turn;
};
// A turn of 4 degrees over 90 frames makes one full circle round the orb; the sign picks the
// direction.
constexpr SeekerStart SEEKER_STARTS[ORB_LAST_KIND + 1] = {
    {-50, 50, -4}, {200, -50, 4}, {440, -50, 4}, {690, 50, -4}};
constexpr CreatureParentLink SEEKER_LINK = {0, ORB_WORK_SEEKER};
constexpr CreatureParentLink ORB_LINK = {0, ORB_SEEKER_WORK_ORB};
constexpr float SEEKER_DRAW = -20.0f;
// The sparkles: the first cell of their row and their x offset, by colour.
struct SparkleRow {
    int32_t first_cell;
    float x;
};
// The first cells lie SPARKLE_CELLS apart, so a row cannot grow past three cells: kind 1 runs 52,
// 53, 54 and kind 2's row starts at 55.
constexpr SparkleRow SPARKLE_ROWS[ORB_LAST_KIND + 1] = {{49, -9}, {52, -7}, {55, -8}, {58, -8}};
constexpr float SPARKLE_Y = -7.0f, SPARKLE_SPEED = 1.35f;
constexpr int32_t SPARKLE_CELL_DELAY = 2, SPARKLE_CELLS = 3, SPARKLE_BRIGHT = 9, SPARKLE_FADE = 5;

void on_item_sheet(Task* t)
{
    sprite_init_on_system_texture3(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
}

CreatureLook orb_look(bool large)
{
    return {.depth_offset = 4,
            .pause_mask = TASK_PAUSE_TRANSITION,
            .life_param = -1,
            .facing_param = -1,
            .work_slots = 5,
            .update = large ? creature52_big_update : creature52_orb_update,
            .after_hit = large ? creature52_big_hit : creature52_orb_hit,
            .draw = large ? creature52_big_draw : creature52_orb_draw,
            .post_update = large ? creature52_big_post_update : creature52_orb_post_update};
}

const CreatureLook sparkle_look = {
    .depth_offset = 4,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 4,
    .update = creature52_sparkle_update,
    .draw = creature52_sparkle_draw,
};

const CreatureLook seeker_look = {
    .front = true,
    .layer = 20,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .float_slots = 4,
    .update = creature52_seeker_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = creature52_seeker_draw,
};

int32_t kind(const Task* t)
{
    return t->work[ORB_WORK_KIND];
}

// Dark until the item is owned, then the pulse between 145 and 255.
void light_and_pulse(Task* t)
{
    // Nothing returns an orb to ORB_DARK, so losing the item later does not put it out. The update
    // that lights it leaves the pulse at its starting value.
    if (t->state == ORB_DARK) {
        if (inv_count(ORB_FIRST_ITEM + kind(t)) != 0)
            t->state = ORB_LIT;
        return;
    }
    // From 145 in steps of 5 the alpha meets 255 after 22 updates and takes 22 more to come back.
    // The clamps keep it within a byte, which the uint8_t cast in draw_orb relies on.
    int32_t& alpha = t->work[ORB_WORK_PULSE];
    if (!t->work[ORB_WORK_FALLING]) {
        alpha += PULSE_STEP;
        if (alpha > ORB_PULSE_HIGH - 1) {
            alpha = ORB_PULSE_HIGH;
            t->work[ORB_WORK_FALLING] = 1;
        }
    } else {
        alpha -= PULSE_STEP;
        if (alpha < ORB_PULSE_LOW + 1) {
            alpha = ORB_PULSE_LOW;
            t->work[ORB_WORK_FALLING] = 0;
        }
    }
}

// The four ints become slots 0 to 3 in creature52_sparkle_create. The spawn point lies on a circle
// of radius ring round (cx, cy), and the same angle later sets the velocity, so a sparkle flies
// straight outward.
void sparkle(Task* t, int32_t colour, int32_t angle, int32_t form, float ring, float cx, float cy)
{
    task_push_int(colour);
    task_push_int(angle);
    task_push_int(form);
    task_push_int(kind(t));
    creature_spawn_at(cx + ring * math_cos_deg(float(angle)), cy + ring * math_sin_deg(float(angle)));
    slot_spawn(t->list, creature52_sparkle_create)->view = t->view;
}

void touch_sensor(Task* t, CreatureRect r)
{
    // A dark orb and one already bursting register nothing, so neither offers a sensor to touch.
    // The scroll copy is refreshed first because the sensor is placed in screen coordinates.
    if (t->state != ORB_LIT)
        return;
    obj_refresh_scroll(t);
    hitbox_register(HITBOX_TOUCH_SENSOR, 0, creature_screen_x(t) + r.x, creature_screen_y(t) + r.y, r.width,
                    r.height, t, 0, 0, 0);
}

void draw_orb(Task* t, float x, float y, float glow_x)
{
    gx_set_blend_preset(2);
    anim_draw_cell(ORB_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, x, y);
    if (t->state == ORB_DARK)
        return;
    gx_set_blend_preset(4);
    // The glow is a second cell laid over the first, four further on: large kind 2 draws 88, then
    // 92. Only this layer takes the pulse's alpha.
    creature_draw_cell_alpha(t, ORB_SET, uint16_t(t->anim_seq + ORB_GLOW_CELLS), 0, 1.0f, 0.0f, 0.0f, glow_x, y,
                             uint8_t(t->work[ORB_WORK_PULSE]));
}

// The inner angles are 65, 137, 209, 281 and 353, the outer ones 42, 114, 186, 258 and 330, each
// 23 degrees short of an inner one. Form 1 makes a sparkle take the orb's kind as its colour, so i
// reaching 4 never selects a row.
void burst_large(Task* t)
{
    for (int32_t i = 0; i < 5; i++)
        sparkle(t, i, INNER_FIRST + RING_STEP * i, 1, INNER_RING, t->x, t->y);
    for (int32_t i = 0; i < 5; i++)
        sparkle(t, i, OUTER_FIRST + RING_STEP * i, 1, OUTER_RING, t->x, t->y);
    t->life = 0;
    se_play(ORB_SOUND_ARRIVAL, CREATURE_SOUND_PRIORITY);
    se_play(ORB_SOUND_BURST, CREATURE_SOUND_PRIORITY);
}

// Turns angle and distance back into a position round the orb's present point, so the spiral stays
// centred on it.
void seeker_place(Task* t, const Task* orb)
{
    const float a = t->floats[ORB_SEEKER_FLOAT_ANGLE], d = t->floats[ORB_SEEKER_FLOAT_DISTANCE];
    t->x = orb->x + d * math_cos_deg(a);
    t->y = orb->y + d * math_sin_deg(a);
}

}  // namespace

void creature52_create(Task* t)
{
    // The form is read before creature_init because it decides which callbacks go in.
    const bool large = t->ints[1] != 0;
    creature_init(t, orb_look(large));
    on_item_sheet(t);
    // Kinds past 3 count as 3; below 0 there is no colour row or cell to read.
    const int32_t k = std::clamp(t->ints[0], 0, int32_t(ORB_LAST_KIND));
    t->work[ORB_WORK_KIND] = k;
    t->work[ORB_WORK_PULSE] = ORB_PULSE_LOW;
    if (large) {
        // From here on x and y mean the centre; the large sensor, the draw offsets, both sparkle
        // rings and the seeker's target all count on it.
        t->x += CENTRE;
        t->y += CENTRE;
        t->work[ORB_WORK_SEEKER] = -1;
        t->ptrs[SEEKER_LINK.ptr] = nullptr;
        t->anim_seq = uint16_t(ORB_LARGE_CELL + k);
    } else {
        t->anim_seq = uint16_t(ORB_SMALL_CELL + k);
    }
}

bool creature52_orb_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state != ORB_BURST) {
        light_and_pulse(t);
        return true;
    }
    // The first 50 calls keep the burst orb, which draws nothing meanwhile. The 51st sets life to
    // 0 before returning false, which marks the orb as finished and not merely removed.
    if (++t->work[ORB_WORK_COUNT] <= SMALL_ORB_LINGERS)
        return true;
    t->life = 0;
    return false;
}

bool creature52_orb_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    t->state = ORB_BURST;
    se_play(ORB_SOUND_BURST, CREATURE_SOUND_PRIORITY);
    for (int32_t a : SMALL_ANGLES)
        sparkle(t, kind(t), a, 0, SMALL_RING, t->x + CENTRE, t->y + CENTRE);
    return true;
}

void creature52_orb_post_update(Task* t)
{
    touch_sensor(t, SMALL_SENSOR);
}

void creature52_orb_draw(Task* t)
{
    if (t->state != ORB_BURST)
        draw_orb(t, 0.0f, 0.0f, 0.0f);
}

bool creature52_big_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case ORB_DARK:
    case ORB_LIT: light_and_pulse(t); return true;
    case ORB_BURST:
        // The wait ends when the seeker is gone or has arrived. The first is asked before the
        // pointer is read, as it may be followed only while the seeker exists. Writing
        // ORB_SEEKER_DONE releases the seeker from its own wait, and the burst comes on the orb's
        // next update.
        if (creature_child_done(t, SEEKER_LINK)) {
            t->state = ORB_ARRIVED;
        } else {
            Task* seeker = static_cast<Task*>(t->ptrs[SEEKER_LINK.ptr]);
            if (seeker->state == ORB_SEEKER_ARRIVED) {
                seeker->state = ORB_SEEKER_DONE;
                t->state = ORB_ARRIVED;
            }
        }
        return true;
    default: burst_large(t); return false;
    }
}

bool creature52_big_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    t->state = ORB_BURST;
    // This must precede the spawn, since creature52_seeker_create reads the orb from pointer slot
    // 0.
    task_push_ptr(t);
    Task* seeker = slot_spawn(t->list, creature52_seeker_create);
    seeker->view = t->view;
    // The inert record of a full pool counts as a seeker already gone.
    creature_hold_child(t, seeker, SEEKER_LINK);
    // Without these two callbacks a second touch can neither register nor spawn another seeker.
    // The orb stays visible, its pulse frozen, until the seeker arrives.
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    return true;
}

void creature52_big_post_update(Task* t)
{
    touch_sensor(t, LARGE_SENSOR);
}

void creature52_big_draw(Task* t)
{
    if (t->state != ORB_ARRIVED)
        draw_orb(t, LARGE_DRAW, LARGE_DRAW, kind(t) == 0 ? LARGE_GLOW_KIND0_X : LARGE_DRAW);
}

void creature52_seeker_create(Task* t)
{
    Task* orb = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, seeker_look);
    on_item_sheet(t);
    creature_hold_parent(t, orb, ORB_LINK);
    // Its start is on its view's scroll, which it takes from its orb.
    t->view = orb->view;
    obj_refresh_scroll(t);
    const SeekerStart& s = SEEKER_STARTS[std::clamp(orb->work[ORB_WORK_KIND], 0, int32_t(ORB_LAST_KIND))];
    t->x = t->draw_x + s.x;
    t->y = t->draw_y + s.y;
    // The start is stored as angle and distance seen from the orb. For a start 300 px left of it
    // and 300 px above, atan2 gives -135, kept as 225; the distance is about 424.3 and the step
    // 424.3 / 90, about 4.7 px.
    const float dx = t->x - orb->x, dy = t->y - orb->y;
    float angle = std::atan2(dy, dx) * (180.0f / 3.14159265358979f);
    if (angle < 0.0f)
        angle += 360.0f;
    const float distance = std::sqrt(dx * dx + dy * dy);
    t->floats[ORB_SEEKER_FLOAT_ANGLE] = angle;
    t->floats[ORB_SEEKER_FLOAT_DISTANCE] = distance;
    t->floats[ORB_SEEKER_FLOAT_TURN] = s.turn;
    t->floats[ORB_SEEKER_FLOAT_STEP] = distance / float(ORB_SEEKER_FRAMES);
}

bool creature52_seeker_update(Task* t)
{
    // The orb is read only after this check; once it is gone the seeker ends too.
    if (!creature_parent_alive(t, ORB_LINK))
        return false;
    const Task* orb = static_cast<const Task*>(t->ptrs[ORB_LINK.ptr]);
    switch (t->state) {
    case ORB_SEEKER_SPIRAL: {
        float& angle = t->floats[ORB_SEEKER_FLOAT_ANGLE];
        angle += t->floats[ORB_SEEKER_FLOAT_TURN];
        // One correction is enough for a turn of 4 degrees, and it keeps the rotation from going
        // negative before the draw casts it to uint16_t.
        if (angle < 0.0f)
            angle += 360.0f;
        else if (angle >= 360.0f)
            angle -= 360.0f;
        float& distance = t->floats[ORB_SEEKER_FLOAT_DISTANCE];
        distance -= t->floats[ORB_SEEKER_FLOAT_STEP];
        // The test is strictly below zero, so rounding over the subtractions decides whether
        // arrival falls on the 90th or the 91st update. The clamp then puts the seeker exactly on
        // the orb.
        if (distance < 0.0f) {
            distance = 0.0f;
            t->state = ORB_SEEKER_ARRIVED;
        }
        seeker_place(t, orb);
        t->work[ORB_SEEKER_WORK_ROTATION] = int32_t(angle);
        return true;
    }
    // Holds still on the orb until the orb answers with ORB_SEEKER_DONE, which falls to the
    // default case and ends the task.
    case ORB_SEEKER_ARRIVED: return true;
    default: return false;
    }
}

void creature52_seeker_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(ORB_SET, ORB_SEEKER_CELL, t, uint16_t(t->work[ORB_SEEKER_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   SEEKER_DRAW, SEEKER_DRAW);
}

void creature52_sparkle_create(Task* t)
{
    creature_init(t, sparkle_look);
    on_item_sheet(t);
    // Form 1 reads its colour from slot 3, the orb's kind; other forms use slot 0.
    const int32_t colour = t->ints[2] == 1 ? t->ints[3] : t->ints[0];
    const SparkleRow& row = SPARKLE_ROWS[std::clamp(colour, 0, int32_t(ORB_LAST_KIND))];
    t->work[ORB_SPARKLE_WORK_ROW] = row.first_cell;
    t->floats[ORB_SPARKLE_FLOAT_OFFSET] = row.x;
    t->floats[ORB_SPARKLE_FLOAT_OFFSET + 1] = SPARKLE_Y;
    const int32_t angle = t->ints[1];
    t->work[ORB_SPARKLE_WORK_ANGLE] = angle;
    t->floats[ORB_SPARKLE_FLOAT_VELOCITY] = SPARKLE_SPEED * math_cos_deg(float(angle));
    t->floats[ORB_SPARKLE_FLOAT_VELOCITY + 1] = SPARKLE_SPEED * math_sin_deg(float(angle));
}

bool creature52_sparkle_update(Task* t)
{
    obj_refresh_scroll(t);
    if (++t->work[ORB_SPARKLE_WORK_CELL_TIMER] > SPARKLE_CELL_DELAY) {
        t->work[ORB_SPARKLE_WORK_CELL_TIMER] = 0;
        // anim_seq is a position of 0 to 2 within the row, to which the draw adds the first cell.
        // Each position lasts three updates.
        t->anim_seq = uint16_t((t->anim_seq + 1) % SPARKLE_CELLS);
    }
    t->x += t->floats[ORB_SPARKLE_FLOAT_VELOCITY];
    t->y += t->floats[ORB_SPARKLE_FLOAT_VELOCITY + 1];
    // Ten updates pass at full alpha, then 5 goes each update: 255 lasts 51 more, so the sparkle
    // ends on its 61st. The subtraction is done in int, letting std::max catch a negative before
    // the cut to a byte.
    if (t->state == 0) {
        if (++t->work[ORB_SPARKLE_WORK_COUNT] > SPARKLE_BRIGHT)
            t->state = 1;
        return true;
    }
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::max(0, c[3] - SPARKLE_FADE));
    return creature_alpha(t) != 0;
}

void creature52_sparkle_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(ORB_SET, uint16_t(t->work[ORB_SPARKLE_WORK_ROW] + t->anim_seq), t,
                   uint16_t(t->work[ORB_SPARKLE_WORK_ANGLE]), 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[ORB_SPARKLE_FLOAT_OFFSET], t->floats[ORB_SPARKLE_FLOAT_OFFSET + 1]);
}
