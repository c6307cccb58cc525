/*
 * Runs a nest that drops into the room, releases serpents in waves and dissolves into its drops
 * once they are defeated. The nest task goes from falling to releasing, waiting and dissolving;
 * two overlay tasks copy its position, and each serpent is a task of its own that steers a chain
 * of model parts round a loop of waypoints. Nest and serpents meet in the nest's LIVING slot: a
 * release raises it, a defeat reports back to it, and both the next wave and the final dissolve
 * wait on it. Serpent parts are kept in screen coordinates, while the tasks stand in room
 * coordinates.
 */
#include "creatures/mushnahhu.h"

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "player/drops.h"
#include "core/maths.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"

// Each row holds the head's starting offset from the nest, its heading in degrees, its layer and
// the loop of screen points it flies. Angles grow clockwise on screen because y points down, so
// 270 leaves the nest upward. The waves take row 0, then rows 1 and 2, then rows 3 to 6, so
// releasing() depends on the order of the rows.
const MushnahhuVariant mushnahhu_variants[MUSHNAHHU_VARIANTS] = {
    {49, 27, 270, 3, {{280, 100}, {160, 60}, {100, 240}, {220, 380}, {520, 260}, {420, 80}}},
    {24, 59, 120, 3, {{100, 420}, {80, 240}, {520, 420}, {300, 200}, {240, 80}, {480, 220}}},
    {44, 62, 0, 6, {{220, 80}, {520, 380}, {380, 80}, {80, 140}, {60, 420}, {360, 200}}},
    {31, 41, 225, 3, {{120, 280}, {80, 60}, {520, 120}, {100, 240}, {520, 320}, {300, 400}}},
    {62, 35, 0, 4, {{500, 380}, {540, 200}, {480, 60}, {100, 100}, {220, 200}, {100, 440}}},
    {49, 42, 180, 6, {{120, 360}, {80, 220}, {540, 60}, {520, 340}, {80, 60}, {540, 200}}},
    {70, 60, 20, 0, {{480, 460}, {540, 240}, {440, 60}, {220, 400}, {100, 240}, {120, 60}}},
};

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEGREE = PI / 180.0f;
constexpr float SCREEN_ROW = 480.0f;
constexpr float START_ABOVE = 100.0f;
constexpr float NEST_SHIFT_X = 10.0f;
constexpr float FALL_GAIN = 0.25f, FALL_CAP = 10.0f;
constexpr int32_t WAVE_WAIT = 60;  // the timer acts when it is at this (the 61st update)
constexpr int32_t WAVES = 4;       // the fourth releases none: the nest moves on
constexpr int32_t JITTER = 2;
constexpr int32_t SHAKE = 5;
constexpr int16_t BURST_LIST = 16;
constexpr int32_t BURST_CLASS = 6;
constexpr CreatureRect BURST = {30, 90, 40, 4};
constexpr CreatureRect NEST_BOX = {10, 12, 80, 80};
constexpr CreatureRect NEST_SOLID = {10, 22, 79, 70};
constexpr float SOLID_PIVOT_X = 40.0f, SOLID_PIVOT_Y = 35.0f;
constexpr int32_t LAYER = 2;
constexpr float DROP_Y = 46.0f, DROP_WIDTH = 100.0f;
constexpr int32_t SECOND_DROP_KIND = 12;

constexpr CreatureSound SOUND_THUD = {17, 100.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_LAND = {159, 1.0f, -200.0f};
constexpr CreatureSound SOUND_WAVE = {124, 1.0f, -50.0f};
constexpr CreatureSound SOUND_WAVE_HISS = {138, 120.0f / 127.0f, -50.0f};
constexpr CreatureSound SOUND_DISSOLVE = {138, 1.0f, -225.0f};
constexpr CreatureSound SOUND_WAYPOINT = {148, 118.0f / 127.0f, 350.0f};
constexpr CreatureSound SOUND_FADE_LOW = {119, 1.0f, -125.0f};
constexpr CreatureSound SOUND_FADE_DEEP = {125, 1.0f, -425.0f};
constexpr int SOUND_DYING = 8;

struct Rising {
    float dx, dy;
    uint8_t variant;
};
constexpr Rising RISING[] = {{18, 24, 0}, {51, 8, 3}, {30, 41, 2}, {84, 35, 1}, {13, 65, 3}, {66, 61, 1}};

// The overlay pieces: cell, drawing offset, layer.
struct Overlay {
    uint16_t cell;
    float x, y;
    int32_t layer;
};
constexpr Overlay OVERLAYS[2] = {{5, 10, 10, 5}, {6, 22, 28, 10}};
constexpr CreatureParentLink OVERLAY_NEST = {0, 0};

// The serpents.
constexpr CreatureParentLink BODY_NEST = {MUSHNAHHU_BODY_PTR_NEST, MUSHNAHHU_BODY_WORK_NEST_SERIAL};
constexpr float SPEED_STEP = 2.12f;
// Applied to the squared speed and compared with a squared distance, so the arrival radius is
// about 1.07 steps. It grows with the speed, which keeps a fast head from stepping over its
// waypoint.
constexpr float ARRIVAL = 1.15f;
constexpr float TURN = 6.0f;
constexpr int32_t FRONT_LAYERS = 20;
constexpr int32_t DEATH_SOUND_DUE = 255;
constexpr float HEAD_HALF = 10.0f, HEAD_SIZE = 20.0f;
constexpr float SEGMENT_HALF = 8.0f, SEGMENT_SIZE = 16.0f;
// The distance at which segment k follows segment k - 1.
constexpr float FOLLOW[MUSHNAHHU_SEGMENTS] = {0, 16, 18, 18, 18, 18, 16, 16, 16, 18};
constexpr uint8_t RISING_VARIANTS = 4;

// The nest has no life parameter: a hit is answered by gim_hit_clink, and its end comes from the
// count of living serpents.
const CreatureLook nest_look = {
    .front = true,
    .layer = LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = MUSHNAHHU_WORK_SLOTS,
    .float_slots = 3,
    .update = mushnahhu_controller_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = gim_hit_clink,
    .draw = mushnahhu_draw,
    .post_update = mushnahhu_post_update,
};

const CreatureLook overlay_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .float_slots = 2,
    .update = mushnahhu_overlay_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = mushnahhu_overlay_draw,
};

// Parameter 2, the life, is the nest's ints[3], handed over by release_serpent.
const CreatureLook body_look = {
    .front = true,
    .life_param = 2,
    .facing_param = -1,
    .work_slots = 3,
    .float_slots = 4,
    .update = mushnahhu_body_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = mushnahhu_body_hit,
    .draw = mushnahhu_body_draw,
    .destroy = obj_destroy_free_anim_p1,
    .post_update = mushnahhu_body_post_update,
};

// The serial is checked along with the pointer, because the overlay's task may have ended and its
// memory may now hold another task.
Task* overlay(const Task* t, int piece)
{
    return TaskRef(t->ptrs[MUSHNAHHU_PTR_OVERLAY + piece], t->work[MUSHNAHHU_WORK_OVERLAY_SERIAL + piece]).get();
}

// Pushes the piece number and the nest, which mushnahhu_overlay_create reads back as ints[0] and
// ptrs[0]. A piece that could not be made leaves a null pointer and serial 0, and the nest carries
// on without it.
void spawn_overlays(Task* t)
{
    for (int piece = 0; piece < 2; piece++) {
        task_push_int(piece);
        task_push_ptr(t);
        creature_spawn_at(t->x, t->y);
        Task* o = slot_spawn(t->list, mushnahhu_overlay_create);
        const bool made = creature_made(o);
        t->ptrs[MUSHNAHHU_PTR_OVERLAY + piece] = made ? o : nullptr;
        t->work[MUSHNAHHU_WORK_OVERLAY_SERIAL + piece] = made ? int32_t(o->serial) : 0;
    }
}

void land(Task* t)
{
    // The last step of the fall may overshoot, so the nest is put back on its exact landing height
    // before the burst and the overlays take their positions from it.
    t->y = t->floats[MUSHNAHHU_FLOAT_LANDING_Y];
    // The solid box is given this slot as well, so it has to be zero once the nest rests.
    t->floats[MUSHNAHHU_FLOAT_FALL_SPEED] = 0.0f;
    fx_spawn_burst_particles(BURST_LIST, t->view, BURST_CLASS, t->x + BURST.x, t->y + BURST.y, BURST.width,
                             BURST.height);
    fade_start_shake(SHAKE);
    creature_play(SOUND_THUD);
    creature_play(SOUND_LAND);
    spawn_overlays(t);
    t->state = MUSHNAHHU_RELEASING;
}

// One serpent of the variant; true when the pool gave it.
bool release_serpent(Task* t, int32_t variant)
{
    // The order of the pushes fixes the serpent's parameters: ints[0] variant, ints[1] speed
    // level, ints[2] life, ints[3] contact damage. The pointer becomes the serpent's link to the
    // nest.
    task_push_ptr(t);
    task_push_int(variant);
    task_push_int(t->ints[2]);
    task_push_int(t->ints[3]);
    task_push_int(t->ints[4]);
    creature_spawn_at(t->draw_x, t->draw_y);
    return creature_made(slot_spawn(t->list, mushnahhu_body_create));
}

// The wave's serpents (variants first .. first + count - 1); the ones made count.
void release_wave(Task* t, int32_t first, int32_t count, int32_t threshold)
{
    // A serpent the pool refused is not counted; otherwise LIVING would wait for a defeat that
    // cannot come and the waves would stop.
    for (int32_t v = first; v < first + count; v++)
        t->work[MUSHNAHHU_WORK_LIVING] += release_serpent(t, v) ? 1 : 0;
    t->work[MUSHNAHHU_WORK_THRESHOLD] = threshold;
    creature_play(SOUND_WAVE);
    creature_play(SOUND_WAVE_HISS);
}

void releasing(Task* t)
{
    // The next wave is due when LIVING falls below the threshold set by the last one. After the
    // first wave (1 serpent, threshold 1) the serpent must be gone; after the second (2, threshold
    // 2) one defeat is enough, so the third wave's four may join a survivor and make five; after
    // that wave (threshold 1) all must be gone.
    if (t->work[MUSHNAHHU_WORK_LIVING] >= t->work[MUSHNAHHU_WORK_THRESHOLD])
        return;
    int32_t& timer = t->work[MUSHNAHHU_WORK_WAVE_TIMER];
    if (timer < WAVE_WAIT) {
        timer++;
        return;
    }
    timer = 0;
    int32_t& wave = t->work[MUSHNAHHU_WORK_WAVE];
    switch (wave) {
    case 0:
        t->work[MUSHNAHHU_WORK_LIVING] = 0;
        release_wave(t, 0, 1, 1);
        break;
    case 1:
        release_wave(t, 1, 2, 2);
        break;
    case 2:
        release_wave(t, 3, 4, 1);
        break;
    default:
        break;
    }
    if (++wave < WAVES)
        return;
    // Without its post update the nest no longer registers hit boxes or its solid box, so the
    // player can walk through it from here on.
    t->post_update_fn = nullptr;
    for (int piece = 0; piece < 2; piece++) {
        // State 1 makes the overlay's next update return false, which ends it. The pointer is
        // dropped at once, as the nest has no further use for the piece.
        if (Task* o = overlay(t, piece))
            o->state = 1;
        t->ptrs[MUSHNAHHU_PTR_OVERLAY + piece] = nullptr;
    }
    t->state = MUSHNAHHU_WAITING;
}

void pay_out(Task* t)
{
    // The shaking stops here, since the slot is still used as the drawing offset for the rest of
    // the fade.
    t->floats[MUSHNAHHU_FLOAT_JITTER] = 0.0f;
    creature_item63_release(t);
    drop_spawn(t, t->ints[1], t->ints[0], 0, t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
}

bool dissolving(Task* t)
{
    // The offset flips on every update while green is below full: from 0 to 2, then -2, then 2
    // again.
    float& jitter = t->floats[MUSHNAHHU_FLOAT_JITTER];
    if (t->sprite.corner_colours[0][1] < 255)
        jitter = jitter <= 0.0f ? float(JITTER) : float(-JITTER);
    return creature_long_fade_paying(t, CREATURE_RED | CREATURE_GREEN, CREATURE_BLUE, pay_out);
}

// The subtracting texture stage while the colours dissolve, the adding one otherwise.
template <typename Draw>
void draw_dissolving(bool dissolve, Draw draw)
{
    if (dissolve)
        gx_set_texture_stage_preset(4);
    draw();
    if (dissolve)
        gx_set_texture_stage_preset(2);
}

}  // namespace

void mushnahhu_create(Task* t)
{
    creature_init(t, nest_look);
    t->x -= NEST_SHIFT_X;
    t->floats[MUSHNAHHU_FLOAT_LANDING_Y] = t->y;
    // The nest starts 100 above the top of the 480-high screen row that holds its landing point. A
    // landing height of 700 gives 700 - 220 = 480, so the fall begins at 380.
    const int32_t y = int32_t(t->y);
    t->y = float(y - y % int32_t(SCREEN_ROW)) - START_ABOVE;
    t->anim_seq = MUSHNAHHU_CELL_NEST;
    // With no serpent living, a threshold of 1 lets the first wave's timer run as soon as the nest
    // has landed.
    t->work[MUSHNAHHU_WORK_THRESHOLD] = 1;
    t->ptrs[MUSHNAHHU_PTR_OVERLAY] = nullptr;
    t->ptrs[MUSHNAHHU_PTR_OVERLAY + 1] = nullptr;
}

bool mushnahhu_controller_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case MUSHNAHHU_FALLING: {
        float& speed = t->floats[MUSHNAHHU_FLOAT_FALL_SPEED];
        // The speed gains 0.25 per update and reaches its cap of 10 on the 40th, after a fall of
        // 205.
        speed = std::min(speed + FALL_GAIN, FALL_CAP);
        t->y += speed;
        if (t->y > t->floats[MUSHNAHHU_FLOAT_LANDING_Y])
            land(t);
        break;
    }
    case MUSHNAHHU_RELEASING:
        releasing(t);
        break;
    case MUSHNAHHU_WAITING:
        // The fourth pass of releasing() already needed LIVING below 1, so this state normally
        // lasts a single update.
        if (t->work[MUSHNAHHU_WORK_LIVING] < 1) {
            t->state = MUSHNAHHU_DISSOLVING;
            creature_play(SOUND_DISSOLVE);
        }
        break;
    default:
        return dissolving(t);
    }
    return true;
}

void mushnahhu_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // Both boxes are registered during the fall too, so a falling nest can hurt the player; the
    // solid box has to wait for the landing.
    hitbox_add(0, t, sx + NEST_BOX.x, sy + NEST_BOX.y, NEST_BOX.width, NEST_BOX.height, t->ints[4],
               HITBOX_CREATURE_ATTACK);
    hitbox_add(0, t, sx + NEST_BOX.x, sy + NEST_BOX.y, NEST_BOX.width, NEST_BOX.height, 1, HITBOX_WEAPON_TARGET);
    if (t->state == MUSHNAHHU_FALLING)
        return;
    // A nest that landed on the player turns solid only once the player is clear of it.
    const float x = sx + NEST_SOLID.x, y = sy + NEST_SOLID.y;
    // This slot is a latch: once set it stays 1, so a player who touches the nest later does not
    // switch the solid box off again.
    int32_t& solid = t->work[MUSHNAHHU_WORK_SOLID];
    if (solid == 0) {
        const float* r = player_state.body_rect;
        if (!math_rects_overlap(x, y, NEST_SOLID.width, NEST_SOLID.height, r[0], r[1], r[2], r[3]))
            solid = 1;
    }
    if (solid == 1)
        coll_solidbox_add(x, y, NEST_SOLID.width, NEST_SOLID.height, 0.0f, SOLID_PIVOT_X, SOLID_PIVOT_Y, t, 0.0f,
                          t->floats[MUSHNAHHU_FLOAT_FALL_SPEED], 0);
}

void mushnahhu_draw(Task* t)
{
    gx_set_blend_preset(2);
    draw_dissolving(t->state == MUSHNAHHU_DISSOLVING, [t] {
        anim_draw_cell(MUSHNAHHU_SET, MUSHNAHHU_CELL_NEST, t, 0, 1.0f, 1.0f, 0.0f, 0.0f,
                       t->floats[MUSHNAHHU_FLOAT_JITTER], 0.0f);
    });
}

// ---- the overlay pieces ----

void mushnahhu_overlay_create(Task* t)
{
    Task* nest = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, overlay_look);
    // Any piece number other than 1 gives the first overlay, which keeps the index inside the
    // table.
    const Overlay& o = OVERLAYS[t->ints[0] == 1 ? 1 : 0];
    t->anim_seq = o.cell;
    t->layer = o.layer;
    t->floats[0] = o.x;
    t->floats[1] = o.y;
    creature_hold_parent(t, nest, OVERLAY_NEST);
}

bool mushnahhu_overlay_update(Task* t)
{
    if (t->state != 0)
        return false;
    // The overlay copies the nest's position on each update. If the nest has gone, the overlay
    // marks itself finished and ends on its next update.
    if (const Task* nest = TaskRef(t->ptrs[OVERLAY_NEST.ptr], t->work[OVERLAY_NEST.serial]).get()) {
        t->x = nest->x;
        t->y = nest->y;
    } else {
        t->state = 1;
    }
    return true;
}

void mushnahhu_overlay_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(MUSHNAHHU_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, t->floats[0], t->floats[1]);
}

// ---- the serpents ----

namespace {

AnimInstance* body_model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[MUSHNAHHU_BODY_PTR_MODEL]);
}

// The chain's length: ten parts, fewer when the set holds fewer.
int segments(const AnimInstance* m)
{
    // A missing model or part array gives 0, and the callers use this count to skip their work on
    // the parts.
    return m && m->parts ? std::min<int>(MUSHNAHHU_SEGMENTS, m->set->largest_part_count) : 0;
}

const MushnahhuVariant& variant(const Task* t)
{
    return mushnahhu_variants[std::clamp(t->ints[0], 0, MUSHNAHHU_VARIANTS - 1)];
}

// A part's previous pose lives in its move's start fields: the chain never moves
// its parts by key.
void keep_pose(AnimPartState* p)
{
    p->start_x = p->x;
    p->start_y = p->y;
    p->start_angle = p->angle;
}

void take_pose(AnimPartState* p, float x, float y, float angle)
{
    p->x = x;
    p->y = y;
    p->angle = angle;
}

// One flying step. The order matters: the head saves its old pose before it moves, and the
// segments follow from front to back, because each reads both the present and the saved pose of
// the one ahead.
void fly(Task* t, AnimInstance* m, int n)
{
    AnimPartState* head = &m->parts[0];
    keep_pose(head);
    const float tx = t->floats[MUSHNAHHU_BODY_FLOAT_TARGET_X], ty = t->floats[MUSHNAHHU_BODY_FLOAT_TARGET_Y];
    // atan2 gives -180 to 180 degrees, while the part angles run from 0 to 360. A target straight
    // above gives -90, which becomes 270.
    float heading = std::atan2(ty - head->y, tx - head->x) / DEGREE;
    if (heading < 0.0f)
        heading += 360.0f;
    // The head flies along its own angle and not straight at the target, so it swings round in a
    // curve. Its radius grows with the speed: at 2.12 per update and 6 degrees of turn it is about
    // 20 pixels.
    head->angle = math_turn_angle_toward(head->angle, heading, TURN);
    const float v = t->floats[MUSHNAHHU_BODY_FLOAT_SPEED];
    head->x += std::cos(head->angle * DEGREE) * v;
    head->y += std::sin(head->angle * DEGREE) * v;
    const float dx = tx - head->x, dy = ty - head->y;
    if (dx * dx + dy * dy < t->floats[MUSHNAHHU_BODY_FLOAT_ARRIVAL]) {
        mushnahhu_next_waypoint(t);
        creature_play(SOUND_WAYPOINT);
    }
    for (int k = 1; k < n; k++)
        mushnahhu_segment_follow(&m->parts[k], &m->parts[k - 1], FOLLOW[k]);
}

void rise_from_segments(Task* t)
{
    const AnimInstance* m = body_model(t);
    const int n = segments(m);
    float sx = 0.0f, sy = 0.0f;
    // Part positions are on screen, so the current scroll is added to place the sprites in the
    // room.
    room_get_scroll(t->view, &sx, &sy);
    t->draw_x = sx;
    t->draw_y = sy;
    for (int k = 0; k < n; k++)
        fx_spawn_rising_sprite(uint8_t(k % RISING_VARIANTS), t->list, m->parts[k].x + sx, m->parts[k].y + sy);
}

}  // namespace

void mushnahhu_body_create(Task* t)
{
    Task* nest = static_cast<Task*>(t->ptrs[MUSHNAHHU_BODY_PTR_NEST]);
    creature_init(t, body_look);
    creature_hold_parent(t, nest, BODY_NEST);
    const MushnahhuVariant& v = variant(t);
    t->layer = v.layer;
    // Level 0 gives a speed of 2.12 and a squared arrival distance of 1.15 * 4.49 = 5.17, a radius
    // of about 2.3 pixels; level 1 doubles the speed and the radius.
    const float speed = float(t->ints[1] + 1) * SPEED_STEP;
    t->floats[MUSHNAHHU_BODY_FLOAT_SPEED] = speed;
    t->floats[MUSHNAHHU_BODY_FLOAT_ARRIVAL] = ARRIVAL * speed * speed;
    AnimInstance* m = anim_create(MUSHNAHHU_SET);
    t->ptrs[MUSHNAHHU_BODY_PTR_MODEL] = m;
    anim_set_sequence(0, m, 0);
    anim_set_key(0, m);
    // The serpent was spawned at the nest's scroll values, so subtracting its own position turns
    // the nest's room position into a screen position, to which the variant's offset is added.
    if (segments(m) > 0)
        take_pose(&m->parts[0], nest->x - t->x + v.x, nest->y - t->y + v.y, v.angle);
    t->ptrs[MUSHNAHHU_BODY_PTR_PROXY] = nullptr;
    creature_proxy(t, MUSHNAHHU_BODY_PTR_PROXY);
}

void mushnahhu_next_waypoint(Task* t)
{
    // The slot holds the index of the waypoint to load next, not the one being flown to. After the
    // last of the loop it is out of range and starts again at 0.
    int32_t& index = t->work[MUSHNAHHU_BODY_WORK_WAYPOINT];
    if (index <= 0 || index >= MUSHNAHHU_WAYPOINTS)
        index = 0;
    const MushnahhuVariant& v = variant(t);
    t->floats[MUSHNAHHU_BODY_FLOAT_TARGET_X] = v.waypoints[index][0];
    t->floats[MUSHNAHHU_BODY_FLOAT_TARGET_Y] = v.waypoints[index][1];
    // The second waypoint is loaded when the head reaches the first, by then clear of the nest.
    // The layer then rises by 20, for example from 3 to 23, past the overlays' 5 and 10. The test
    // against 20 keeps later laps from raising it again.
    if (++index == 2 && t->layer < FRONT_LAYERS)
        t->layer += FRONT_LAYERS;
}

void mushnahhu_segment_follow(AnimPartState* segment, const AnimPartState* leader, float distance)
{
    // The pose is saved even when the segment then stays where it is, because the next segment
    // reads these fields in the same update and would otherwise take an outdated pose.
    keep_pose(segment);
    const float dx = leader->x - segment->x, dy = leader->y - segment->y;
    // The segment takes the pose its leader had before this update's move, angle included, so the
    // chain runs along the head's path and does not cut corners. A gap of exactly the given
    // distance leaves it in place.
    if (dx * dx + dy * dy > distance * distance)
        take_pose(segment, leader->start_x, leader->start_y, leader->start_angle);
}

bool mushnahhu_body_update(Task* t)
{
    obj_refresh_scroll(t);
    AnimInstance* m = body_model(t);
    const int n = segments(m);
    switch (t->state) {
    case MUSHNAHHU_BODY_START:
        // The whole chain begins stacked on the head, and the segments come out one after another
        // as the gaps open.
        for (int k = 1; k < n; k++)
            take_pose(&m->parts[k], m->parts[0].x, m->parts[0].y, m->parts[0].angle);
        t->work[MUSHNAHHU_BODY_WORK_WAYPOINT] = 0;
        mushnahhu_next_waypoint(t);
        t->state = MUSHNAHHU_BODY_FLYING;
        break;
    case MUSHNAHHU_BODY_FLYING:
        if (n > 0)
            fly(t, m, n);
        break;
    case MUSHNAHHU_BODY_DYING:
        // The waypoint slot is free once the serpent stops flying, so the defeat uses it as a
        // flag; clearing it makes the sound play once.
        if (t->work[MUSHNAHHU_BODY_WORK_WAYPOINT] == DEATH_SOUND_DUE) {
            creature_play({SOUND_DYING, 100.0f / 127.0f, 0.0f});
            t->work[MUSHNAHHU_BODY_WORK_WAYPOINT] = 0;
        }
        // The dissolve waits until the blue channel, the one named as the hit flash, has run down
        // to zero.
        if (t->sprite.corner_colours[0][2] == 0) {
            t->after_hit_fn = nullptr;
            t->state = MUSHNAHHU_BODY_DISSOLVING;
            creature_play(SOUND_FADE_LOW);
            creature_play(SOUND_FADE_DEEP);
        }
        break;
    default:
        return creature_long_fade_paying(t, CREATURE_RED | CREATURE_GREEN, CREATURE_BLUE, rise_from_segments);
    }
    return true;
}

bool mushnahhu_body_hit(Task* t)
{
    obj_refresh_scroll(t);
    // Damage is read from the proxy, and mushnahhu_body_post_update gives the proxy the head's box
    // alone, so hits on the other segments cost no life. If there is no proxy, the inert task
    // stands in for it.
    Task* proxy = creature_proxy(t, MUSHNAHHU_BODY_PTR_PROXY);
    const AnimInstance* m = body_model(t);
    const float hx = segments(m) > 0 ? m->parts[0].x : 0.0f, hy = segments(m) > 0 ? m->parts[0].y : 0.0f;
    // The spark box is relative to the task, so the head's screen position gets the scroll added
    // and the task's position taken off. With the head at 320, scroll 900 and the task at 640, x
    // is 320 - 10 + 900 - 640 = 570.
    const HitRule rule = {
        .spark = {hx - HEAD_HALF + t->draw_x - t->x, hy - HEAD_HALF + t->draw_y - t->y, HEAD_SIZE, HEAD_SIZE},
        .spark_kind = 1,
        .flash = CREATURE_BLUE,
        .damage_from = proxy ? proxy : task_inert(),
        .guard_sound = true,
        .dying_state = MUSHNAHHU_BODY_DYING,
        .defeat_kind = -1,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        // This report is what lets the nest's waves go on. It is made at the defeat and not at the
        // end of the fade, so the next wave's timer can run while the serpent still dissolves.
        creature_report_to_parent(t, BODY_NEST, MUSHNAHHU_WORK_LIVING, false);
        t->work[MUSHNAHHU_BODY_WORK_WAYPOINT] = DEATH_SOUND_DUE;
    }
    return true;
}

void mushnahhu_body_post_update(Task* t)
{
    const AnimInstance* m = body_model(t);
    const int n = segments(m);
    if (n < 1)
        return;
    const int32_t contact = t->ints[3];
    const AnimPartState& head = m->parts[0];
    const float hx = head.x - HEAD_HALF, hy = head.y - HEAD_HALF;
    // The head's box belongs to the proxy for taking damage but to the serpent itself for dealing
    // it. The segments behind it register as weapon targets for the serpent, apart from the damage
    // path.
    if (Task* proxy = creature_proxy(t, MUSHNAHHU_BODY_PTR_PROXY))
        hitbox_add(0, proxy, hx, hy, HEAD_SIZE, HEAD_SIZE, 0, HITBOX_CREATURE_BODY);
    hitbox_add(0, t, hx, hy, HEAD_SIZE, HEAD_SIZE, contact, HITBOX_CREATURE_ATTACK);
    for (int k = 1; k < n; k++) {
        const float x = m->parts[k].x - SEGMENT_HALF, y = m->parts[k].y - SEGMENT_HALF;
        hitbox_add(0, t, x, y, SEGMENT_SIZE, SEGMENT_SIZE, 1, HITBOX_WEAPON_TARGET);
        hitbox_add(0, t, x, y, SEGMENT_SIZE, SEGMENT_SIZE, contact, HITBOX_CREATURE_ATTACK);
    }
}

void mushnahhu_body_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool subtract = t->state == MUSHNAHHU_BODY_START || t->state == MUSHNAHHU_BODY_DISSOLVING;
    draw_dissolving(subtract, [t] { anim_draw_parts(t, body_model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0); });
}
