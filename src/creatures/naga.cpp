/*
 * Runs a floor-walking serpent and the gob it spits as two linked tasks. The serpent's update
 * first measures the floor, which may switch it to falling, then steps one shared timer and runs
 * the current state; while it walks, the load value decides whether it goes on, spits or reloads.
 * Spitting marks the load as in flight and hands the gob its facing, damage, speed level and a
 * pointer back to the serpent. The gob then flies, sticks and fades by itself, and its destroy
 * callback sets the load to empty, which is what lets the serpent reload.
 */
#include "creatures/naga.h"

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect NAGA_BOX = {5.0f, 5.0f, 30.0f, 35.0f};
constexpr CreatureRect NAGA_FEET = {10.0f, 0.0f, 20.0f, 40.0f};
// A floor less than 10 pixels below the feet is simply stepped on to; only a larger gap starts a
// fall.
constexpr float NAGA_FALL_START = 10.0f;
constexpr float NAGA_GRAVITY = 0.15f;
constexpr float NAGA_FALL_CAP = 4.9f;
constexpr float NAGA_LOST_BELOW = 460.0f;
constexpr int32_t NAGA_LAYER = 9;
constexpr float NAGA_SPEED_STEP = 0.38f;
constexpr int32_t NAGA_DELAY_BASE = 7;
constexpr int32_t NAGA_HOLD_BASE = 21, NAGA_HOLD_STEP = 3;
// In range: the player's room position less the serpent's.
constexpr float NAGA_RANGE_ABOVE = -58.0f, NAGA_RANGE_BELOW = 30.0f, NAGA_RANGE_AHEAD = 300.0f;
constexpr uint16_t NAGA_LAST_WALK_CELL = 3;
constexpr uint16_t NAGA_TURN_CELL = 4;
constexpr uint16_t NAGA_SPIT_CELL = 6;  // also where the turn ends
constexpr uint16_t NAGA_MOUTH_CELL = 7;
constexpr uint16_t NAGA_SPAT_CELL = 8;
constexpr uint16_t NAGA_RELOAD_CELL = 9;
constexpr uint16_t NAGA_LAST_RELOAD_CELL = 10;
constexpr uint16_t NAGA_DEAD_CELL = 11;
constexpr uint16_t NAGA_GOB_CELL = 12;
constexpr float NAGA_MOUTH_X = 20.0f, NAGA_MOUTH_Y = 5.0f;
constexpr CreatureSound NAGA_SPIT_SOUND = {157, 125.0f / 127.0f, -25.0f};
// The loaded look: 40 x 40 cells in a row from the sheet's top left, and the
// load's strip.
constexpr float NAGA_CELL = 40.0f;
constexpr float NAGA_LOAD_U = 400.0f, NAGA_LOAD_W = 10.0f;
constexpr float NAGA_LOAD_FAR_X = 34.0f;
constexpr uint16_t NAGA_LAST_SHEET_TURN_CELL = 5;  // the cell whose strip sits on the other side

constexpr int32_t NAGA_GOB_LAYER = 10;
constexpr float NAGA_GOB_SPEED_STEP = 1.25f;
constexpr float NAGA_GOB_PROBE = 13.0f;
constexpr float NAGA_GOB_PROBE_BACK = 5.1f;  // the left-going probe box's offset
constexpr int32_t NAGA_GOB_PROBE_SIZE = 5;
constexpr float NAGA_GOB_GRAVITY = 0.014f;
constexpr float NAGA_GOB_FALL_CAP = 3.7f;
constexpr float NAGA_GOB_LEFT_END = 0.0f, NAGA_GOB_RIGHT_END = 600.0f, NAGA_GOB_LOST_BELOW = 440.0f;
constexpr int32_t NAGA_GOB_STUCK_FOR = 60;
// Centred on the gob's position, 15 pixels to each side and 3 above and below. It is registered as
// it stands, so it does not turn with the drawn rotation.
constexpr CreatureRect NAGA_GOB_BOX = {-15.0f, -3.0f, 30.0f, 6.0f};
constexpr float NAGA_GOB_DRAW_X = -5.0f, NAGA_GOB_DRAW_Y = -20.0f;
constexpr CreatureParentLink NAGA_GOB_PARENT = {0, 1};

const CreatureLook naga_look = {
    .layer = NAGA_LAYER,
    .work_slots = 6,
    .float_slots = 2,
    .update = naga_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = naga_hit,
    .draw = naga_draw,
    .post_update = naga_post_update,
};

// The gob's int arguments are facing, damage and speed level, none of them a life value, hence the
// -1.
const CreatureLook naga_gob_look = {
    .layer = NAGA_GOB_LAYER,
    .life_param = -1,
    .work_slots = 3,
    .update = naga_spit_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = fx_update_until_end_request,
    .draw = naga_spit_draw,
    .destroy = naga_spit_destroy,
    .post_update = naga_spit_post_update,
};

float floor_below(Task* t)
{
    const CreatureRect& f = NAGA_FEET;
    return coll_floor_distance(nullptr, t, f.x, f.y, int32_t(f.width), int32_t(f.height));
}

// Both limits are exclusive and y grows downwards. With the serpent at y 200, a player at 150
// gives -50 and is in range, while one at 142 gives exactly -58 and is not. A player level with it
// in x is never in range, whichever way it faces.
bool player_in_range(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float dy = player_ref->base_y - t->y;
    const float dx = player_ref->base_x - t->x;
    if (dy <= NAGA_RANGE_ABOVE || dy >= NAGA_RANGE_BELOW)
        return false;
    return t->work[CREATURE_WORK_FACING] ? dx > 0.0f && dx < NAGA_RANGE_AHEAD : dx < 0.0f && dx > -NAGA_RANGE_AHEAD;
}

// One walking frame: move, or start a turn when the move is not free, then let the load override
// that choice.
void walk(Task* t)
{
    const CreatureRect& f = NAGA_FEET;
    if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[NAGA_FLOAT_SPEED], f.x, f.y, f.width,
                  f.height, 0, 1) != COLL_MOVE_FREE) {
        t->anim_seq = NAGA_TURN_CELL;
        t->state = NAGA_TURNING;
        t->work[CREATURE_WORK_TIMER] = 0;
    } else if (creature_timer_over(t, t->work[NAGA_WORK_DELAY])) {
        t->anim_seq = t->anim_seq >= NAGA_LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
    }
    // This runs even when the move above has just started a turn, and then replaces the turn; the
    // facing is unchanged, so the obstacle is met again on the next walk. With a gob in flight
    // neither branch applies and the serpent keeps walking.
    if (t->work[NAGA_WORK_LOAD] == NAGA_EMPTY) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = NAGA_RELOADING;
        t->anim_seq = NAGA_RELOAD_CELL;
    } else if (t->work[NAGA_WORK_LOAD] == NAGA_LOADED && player_in_range(t)) {
        t->anim_seq = NAGA_SPIT_CELL;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = NAGA_SPITTING;
    }
}

// The cell is the step counter here: cells 6 and 7 last one delay each, the gob leaves as cell 8
// appears, and cell 8 is held for the longer hold before walking resumes.
void spit(Task* t)
{
    const int32_t delay = t->work[NAGA_WORK_DELAY];
    switch (t->anim_seq) {
    case NAGA_SPIT_CELL:
        if (creature_timer_over(t, delay))
            t->anim_seq = NAGA_MOUTH_CELL;
        break;
    case NAGA_MOUTH_CELL:
        if (creature_timer_over(t, delay)) {
            t->anim_seq = NAGA_SPAT_CELL;
            // Set before the gob exists, so the serpent cannot spit again until the gob's destroy
            // callback has emptied the load and a reload has filled it.
            t->work[NAGA_WORK_LOAD] = NAGA_IN_FLIGHT;
            // The push order fixes the slots naga_spit_create reads: facing in int 0, damage in
            // int 1, speed level in int 2, the serpent in pointer 0. Keep both ends in step.
            task_push_int(t->work[CREATURE_WORK_FACING]);
            task_push_int(t->ints[6]);
            task_push_int(t->ints[5]);
            task_push_ptr(t);
            creature_spawn_at(t->x + NAGA_MOUTH_X, t->y + NAGA_MOUTH_Y);
            slot_spawn(t->list, naga_spit_create);
            creature_play(NAGA_SPIT_SOUND);
        }
        break;
    default:
        if (creature_timer_over(t, t->work[NAGA_WORK_HOLD])) {
            t->state = NAGA_WALKING;
            t->anim_seq = 0;
        }
        break;
    }
}

// The probe's heading and the drawn rotation from the velocity.
void gob_heading(Task* t)
{
    float heading = std::atan2(t->floats[NAGA_GOB_FLOAT_VY], t->floats[NAGA_GOB_FLOAT_VX]);
    if (heading < 0.0f)
        heading += 2.0f * float(M_PI);
    // Floats 2 and 3 hold the probe's offset from the gob, 13 pixels along the heading, for
    // gob_fly to read on the next frame.
    t->floats[2] = NAGA_GOB_PROBE * std::cos(heading);
    t->floats[3] = NAGA_GOB_PROBE * std::sin(heading);
    // Level flight to the right gives 90. Falling at 45 degrees gives 135 going right and 225
    // going left.
    int32_t rotation = int32_t(heading * 180.0f / float(M_PI)) + 90;
    if (rotation > 270)
        rotation -= 270;
    t->work[NAGA_GOB_WORK_ROTATION] = rotation;
}

void gob_stick(Task* t)
{
    t->state = NAGA_GOB_STUCK;
}

// The flight; false once the gob has left the view.
bool gob_fly(Task* t)
{
    const bool right = t->floats[NAGA_GOB_FLOAT_VX] >= 0.0f;
    const float back = right ? 0.0f : NAGA_GOB_PROBE_BACK;
    // The offsets come from the last heading computed, since gob_heading runs at the end of the
    // flight step. Going left, the box is shifted by 5.1 in both x and y.
    const float px = t->floats[2] - back, py = t->floats[3] - back;
    t->x += t->floats[NAGA_GOB_FLOAT_VX];
    if (right ? t->x - t->draw_x > NAGA_GOB_RIGHT_END : t->x - t->draw_x < NAGA_GOB_LEFT_END)
        return false;
    const float wall = coll_wall_distance(nullptr, t, px, py, right, NAGA_GOB_PROBE_SIZE, NAGA_GOB_PROBE_SIZE);
    // The sign of an overlap depends on the direction: negative when going right, positive when
    // going left. Adding it backs the gob out to the wall's face, and the frame ends before any
    // vertical move.
    if (right ? wall < 0.0f : wall > 0.0f) {
        t->x += wall;
        gob_stick(t);
        return true;
    }
    t->y += t->floats[NAGA_GOB_FLOAT_VY];
    if (t->y - t->draw_y > NAGA_GOB_LOST_BELOW)
        return false;
    const float floor = coll_floor_distance_at(NAGA_GOB_PROBE_SIZE, NAGA_GOB_PROBE_SIZE, t, px, py);
    if (floor < 0.0f) {
        t->y += floor;
        gob_stick(t);
        return true;
    }
    // The heading is taken from the velocity just flown, before gravity is added. As the vertical
    // speed starts at 0, the first frame is level.
    gob_heading(t);
    float& vy = t->floats[NAGA_GOB_FLOAT_VY];
    vy = std::min(vy + NAGA_GOB_GRAVITY, NAGA_GOB_FALL_CAP);
    return true;
}

}  // namespace

void naga_create(Task* t)
{
    creature_init(t, naga_look);
    const int32_t e = std::max(t->ints[2], 0);
    // Negative strength counts as 0. Strength 2 gives a delay of 5, a hold of 15 and a speed of
    // 1.14 pixels a frame; at strength 7 both waits reach 0.
    t->work[NAGA_WORK_DELAY] = NAGA_DELAY_BASE - e;
    t->work[NAGA_WORK_HOLD] = NAGA_HOLD_BASE - NAGA_HOLD_STEP * e;
    t->work[NAGA_WORK_LOAD] = NAGA_LOADED;
    t->floats[NAGA_FLOAT_SPEED] = float(e + 1) * NAGA_SPEED_STEP;
}

bool naga_update(Task* t)
{
    obj_refresh_scroll(t);
    // Relies on the order of the state numbers: walking to landing stand on the floor, while
    // falling and defeated come after and skip this test.
    if (t->state <= NAGA_LANDING) {
        const float d = floor_below(t);
        if (d < NAGA_FALL_START) {
            // Cleared on every supported frame, so a fall starts from rest.
            t->floats[NAGA_FLOAT_FALL] = 0.0f;
            t->y += d;
        } else {
            // The cell is left alone during the fall and the landing, so an interrupted turn, spit
            // or reload goes on from the cell it had reached.
            t->work[NAGA_WORK_RESUME] = t->state;
            t->state = NAGA_FALLING;
        }
    }
    // Stepped once here for all states; the states themselves only test or clear it.
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case NAGA_WALKING:
        walk(t);
        break;
    case NAGA_TURNING:
        // The cell advances only when the timer is over. Cells 4 and 5 are thus shown for one
        // delay each, and reaching 6 ends the turn before that cell is drawn.
        if (creature_timer_over(t, t->work[NAGA_WORK_DELAY]) && ++t->anim_seq == NAGA_SPIT_CELL) {
            creature_turn(t);
            t->anim_seq = 0;
            t->state = NAGA_WALKING;
        }
        break;
    case NAGA_SPITTING:
        spit(t);
        break;
    case NAGA_RELOADING:
        if (creature_timer_over(t, t->work[NAGA_WORK_HOLD])) {
            if (t->anim_seq == NAGA_LAST_RELOAD_CELL) {
                t->state = NAGA_WALKING;
                t->work[NAGA_WORK_LOAD] = NAGA_LOADED;
                t->anim_seq = 0;
            } else {
                t->anim_seq++;
            }
        }
        break;
    case NAGA_LANDING:
        if (creature_timer_over(t, t->work[NAGA_WORK_DELAY]))
            t->state = t->work[NAGA_WORK_RESUME];
        break;
    case NAGA_FALLING: {
        float& fall = t->floats[NAGA_FLOAT_FALL];
        // From rest the speed grows by 0.15 a frame and meets the cap on the 33rd frame.
        fall = std::min(fall + NAGA_GRAVITY, NAGA_FALL_CAP);
        t->y += fall;
        if (t->y - t->draw_y > NAGA_LOST_BELOW)
            return false;  // undefeated: the placement comes back
        const float d = floor_below(t);
        // A negative distance means the feet have passed the floor, and adding it lifts the
        // serpent back on to it.
        if (d < 0.0f) {
            t->work[CREATURE_WORK_TIMER] = 0;
            t->state = NAGA_LANDING;
            t->y += d;
        }
        break;
    }
    default: {
        // True just on the first defeated frame, because the next line sets the very cell it
        // tests.
        const bool first = t->anim_seq != NAGA_DEAD_CELL;
        t->anim_seq = NAGA_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

void naga_post_update(Task* t)
{
    // Once life is gone no boxes are registered, so the dying serpent neither takes hits nor deals
    // contact damage.
    if (t->life > 0)
        creature_register_pair(t, NAGA_BOX, t->ints[4]);
}

bool naga_hit(Task* t)
{
    const HitRule rule = {.spark = NAGA_BOX,
                          .flash = CREATURE_BLUE,
                          .dying_state = NAGA_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 20.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[7]};
    creature_after_hit(t, rule);
    return true;
}

void naga_draw(Task* t)
{
    obj_refresh_scroll(t);
    gx_set_blend_preset(2);
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    // Cells from 6 on, and any cell without a full load, take the ordinary animation path; only
    // loaded walking and turning cells need the extra strip.
    if (t->work[NAGA_WORK_LOAD] != NAGA_LOADED || t->anim_seq >= NAGA_SPIT_CELL) {
        anim_draw_cell(NAGA_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    const uint8_t alpha = creature_alpha(t);
    // The strip lies behind the head: on the cell's right facing left, on its
    // left facing right, and the other way round in the last turning cell.
    const bool far = (t->work[CREATURE_WORK_FACING] != 0) != (t->anim_seq == NAGA_LAST_SHEET_TURN_CELL);
    // Eight vertices are the two quads below, the body and the strip; the count must change with
    // them.
    gx_begin(GX_QUADS, 8);
    sprite_set_uv_rect(s, NAGA_CELL * float(t->anim_seq), 0.0f, NAGA_CELL, NAGA_CELL);
    sprite_emit_quad(s, sx, sy, t->z, alpha, t->orient);
    sprite_set_uv_rect(s, NAGA_LOAD_U, 0.0f, NAGA_LOAD_W, NAGA_CELL);
    // Facing right, cells 0 to 4 put the strip 34 pixels from the cell's left edge and facing left
    // at the edge itself; cell 5 swaps the two. The strip is drawn with orientation 0, whatever
    // the body's.
    sprite_emit_quad(s, far ? sx + NAGA_LOAD_FAR_X : sx, sy, t->z, alpha, 0);
    gx_end();
}

void naga_spit_create(Task* t)
{
    // The arguments arrive in the int and pointer slots.
    const int32_t facing = t->ints[0];
    const int32_t level = std::max(t->ints[2], 0);
    Task* serpent = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, naga_gob_look);
    t->orient = facing ? CREATURE_MIRROR : 0;
    t->anim_seq = NAGA_GOB_CELL;
    // Level 0 gives 1.25 pixels a frame and level 3 gives 5; the sign carries the direction, which
    // gob_fly reads back from it.
    const float vx = float(level + 1) * NAGA_GOB_SPEED_STEP;
    t->floats[NAGA_GOB_FLOAT_VX] = facing ? vx : -vx;
    t->floats[NAGA_GOB_FLOAT_VY] = 0.0f;
    gob_heading(t);
    creature_hold_parent(t, serpent, NAGA_GOB_PARENT);
}

bool naga_spit_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case NAGA_GOB_FLYING:
        return gob_fly(t);
    case NAGA_GOB_STUCK:
        // The gob stays stuck for 60 frames and starts to fade on the 61st.
        if (++t->work[NAGA_GOB_WORK_STUCK] > NAGA_GOB_STUCK_FOR)
            t->state = NAGA_GOB_FADING;
        return true;
    default:
        return creature_dying_step(t, false);
    }
}

void naga_spit_post_update(Task* t)
{
    // A stuck or fading gob registers no box and does no damage.
    if (t->state == NAGA_GOB_FLYING)
        creature_register_shot_box(t, NAGA_GOB_BOX, t->ints[1]);
}

void naga_spit_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(NAGA_SET, NAGA_GOB_CELL, t, uint16_t(t->work[NAGA_GOB_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   NAGA_GOB_DRAW_X, NAGA_GOB_DRAW_Y);
}

void naga_spit_destroy(Task* t)
{
    // The serpent may have gone before its gob, so the link is checked before the pointer is used.
    // Without this write a living serpent would stay at in flight and never spit again, as walk
    // reloads only on empty.
    if (creature_parent_alive(t, NAGA_GOB_PARENT)) {
        static_cast<Task*>(t->ptrs[NAGA_GOB_PARENT.ptr])->work[NAGA_WORK_LOAD] = NAGA_EMPTY;
        t->ptrs[NAGA_GOB_PARENT.ptr] = nullptr;
    }
    slot_release(t, t->life);
}
