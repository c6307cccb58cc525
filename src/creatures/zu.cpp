/*
 * Drives a large flyer that leaves its perch, climbs, and then travels between four screen
 * corners, loosing five feathers at each stop or, if it was struck, preparing a counter that
 * freezes sub-weapons. Blows arrive through a follower task: the hit callback counts them, and the
 * flight states read those counts to choose between hover and counter or to abandon a wind-up. A
 * separate freeze value runs across the states and is handled before them in each update; the
 * feathers read it from their parent to know when to stop and when to fly on. The sub-weapon
 * freeze is a global flag bit, so defeat and destruction both clear it.
 */
#include "creatures/zu.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/brooding_flyer.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "effects/time_stop.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr uint32_t FW3_SUB_FREEZE = 0x100, FW3_END_TIME_STOP = 0x200;
constexpr uint32_t MAIN_WEAPON = 0x80FF, SUB_WEAPON = 0x7F00;

// Cells.
enum : uint16_t {
    CELL_PERCHED = 0,
    CELL_BEAT_FIRST = 1,
    CELL_BEAT_IMPULSE = 2,
    CELL_BEAT_LAST = 6,
    CELL_BRAKE_1 = 7,
    CELL_BRAKE_2 = 8,
    CELL_TAKE_OFF_3 = 9,
    CELL_TAKE_OFF_2 = 10,
    CELL_TAKE_OFF_1 = 11,
    CELL_DEFEATED = 12,
    CELL_FEATHER = 13,
    CELL_VOLLEY = 14,
    CELL_WIND_UP = 15,
    CELL_WIND_UP_2 = 16,
};

constexpr float TOP_STEP = 1.55f;
constexpr int32_t CELL_DELAY_BASE = 5;
constexpr int32_t PERCH_FRAMES = 30;
constexpr float CLIMB_STEP = 0.15f, CLIMB_MAX = 9.0f, SCREEN_TOP_Y = 80.0f;
constexpr int32_t CHOOSE_FRAMES = 10;
// Clockwise from the upper left: 0 and 3 lie on the left side, 1 and 2 on the right. The corner
// tests in next_corner() and diving() depend on this order.
constexpr float CORNERS[4][2] = {{60, 80}, {500, 80}, {500, 340}, {60, 340}};
constexpr float DIVE_STEP = 0.25f, BRAKE_STEP = 0.105f, BRAKE_MIN = 0.25f;
constexpr float BRAKE_1_D2 = 10000.0f, BRAKE_2_D2 = 2500.0f, ARRIVE_D2 = 25.0f;
constexpr int32_t HOVER_FRAMES = 30, VOLLEY_DELAYS = 5, WIND_UP_FRAMES = 30, FREEZE_FRAMES = 180;
constexpr float PLAYER_MIDDLE_X = 20.0f, PLAYER_MIDDLE_Y = 24.0f, SCREEN_MIDDLE_X = 320.0f, SCREEN_MIDDLE_Y = 240.0f;

// Spark boxes (the same rectangles as the boxes).
constexpr CreatureRect PERCHED_BOX = {20, 10, 30, 70}, PERCHED_BOX_RIGHT = {30, 10, 30, 70};
constexpr CreatureRect FLYING_BOX = {10, 28, 60, 30};

// The ring of the counter.
constexpr int32_t RING_INTS[10] = {200, 200, 255, 255, 0, 0, 0, 0, 1, 0};
constexpr float RING_FLOATS[5] = {-10.0f, 1.0f, 640.0f, 0.005f, 1.0f};
constexpr float RING_AT = 40.0f;
constexpr int16_t RING_LIST = 12;

// The payout.
constexpr float DROP_Y = 40.0f, DROP_W = 80.0f;
constexpr int32_t EXPERIENCE_DROP = 12;
struct Rising {
    float x, y;
    int32_t variant;
};
constexpr Rising RISING[5] = {{10, 20, 1}, {20, 40, 2}, {30, 70, 0}, {40, 10, 3}, {50, 50, 0}};

// The volley: offset, heading and turn sense, facing left and mirrored.
struct FeatherStart {
    float x, y;
    int32_t heading, turn;
};
// The second row mirrors x about a width of 80, so 49 becomes 31, and swaps the turn sense. Rows
// are picked by the mirror flag, and the place in a row also sets the height the feather aims at.
constexpr FeatherStart FEATHERS[2][5] = {
    {{15, 12, 245, 0}, {49, 20, 290, 0}, {62, 20, 315, 0}, {65, 39, 20, 1}, {51, 56, 50, 1}},
    {{65, 12, 300, 1}, {31, 20, 250, 1}, {18, 20, 225, 1}, {15, 39, 160, 0}, {29, 56, 130, 0}},
};

constexpr CreatureSound SOUND_WING = {157, 1.0f, 0.0f};
constexpr CreatureSound SOUND_VOLLEY = {158, 120.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_VOLLEY_WING = {157, 1.0f, 100.0f};
constexpr CreatureSound SOUND_WIND_UP = {103, 1.0f, -450.0f};
constexpr CreatureSound SOUND_FREEZE = {110, 1.0f, -175.0f};
constexpr CreatureSound SOUND_FADE = {138, 1.0f, 25.0f};
constexpr int SOUND_DEFEATED = 8, SOUND_BLOCKED = 6;

// Feathers.
constexpr CreatureParentLink ZU_LINK = {ZU_FEATHER_PTR_ZU, ZU_FEATHER_WORK_ZU_SERIAL};
constexpr float FEATHER_TOP_STEP = 1.95f, FEATHER_TARGET_X = 20.0f, FEATHER_TARGET_Y = 4.0f, FEATHER_ROW = 10.0f;
constexpr float HOMING_STEP = 0.255f, STRAIGHT_STEP = 0.124f;
constexpr int32_t HOMING_FRAMES = 60, TURN = 4, LOCK = 3;
constexpr float HOLD_D2 = 3600.0f;
constexpr float FEATHER_LEFT = -40.0f, FEATHER_RIGHT = 680.0f, FEATHER_TOP = -40.0f, FEATHER_BOTTOM = 520.0f;
constexpr CreatureRect FEATHER_BOX = {-5, -5, 10, 10};
constexpr float FEATHER_DRAW_X = -15.0f, FEATHER_DRAW_Y = -5.0f;

int32_t& work(Task* t, int i)
{
    return t->work[i];
}
float& value(Task* t, int i)
{
    return t->floats[i];
}
bool frozen_by_time()
{
    return creature_time_stopped();
}

const CreatureLook zu_look = {
    .layer = 10,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = 4,
    .work_slots = ZU_WORK_SLOTS,
    .float_slots = ZU_FLOAT_SLOTS,
    .update = zu_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = zu_hit,
    .draw = zu_draw,
    .destroy = zu_destroy,
    .post_update = peruyon_register_hitboxes,
};

const CreatureLook feather_look = {
    .front = true,
    .layer = 5,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = ZU_FEATHER_WORK_SLOTS,
    .update = zu_feather_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = zu_feather_hit,
    .draw = zu_feather_draw,
    .post_update = zu_feather_post_update,
};

// The wing-beat cycle: the next cell once the timer passes the cell delay.
void cell_step(Task* t, bool sound)
{
    // Raises the timer itself, so a caller that has already raised it in the same frame gets a
    // faster beat: with a delay of 5 a cell lasts three frames instead of six. Cell 6 is followed
    // by 7, and from there the beat returns to 1.
    if (++work(t, ZU_WORK_TIMER) <= work(t, ZU_WORK_CELL_DELAY))
        return;
    work(t, ZU_WORK_TIMER) = 0;
    t->anim_seq = t->anim_seq > CELL_BEAT_LAST ? uint16_t(CELL_BEAT_FIRST) : uint16_t(t->anim_seq + 1);
    if (t->anim_seq == CELL_BEAT_IMPULSE && sound)
        creature_play(SOUND_WING);
}

bool perched_cell(const Task* t)
{
    return t->anim_seq == CELL_PERCHED || t->anim_seq == CELL_TAKE_OFF_1;
}

void to_choosing(Task* t)
{
    t->anim_seq = CELL_BEAT_FIRST;
    // Clears the blow counts along with the clocks, so blows from before the choice do not count
    // at the next corner. The freeze value is left to the caller.
    work(t, ZU_WORK_TIMER) = work(t, ZU_WORK_PHASE) = work(t, ZU_WORK_HITS) = work(t, ZU_WORK_WEAPON_HITS) = 0;
    t->state = ZU_CHOOSING;
}

void perched(Task* t)
{
    const int32_t timer = ++work(t, ZU_WORK_TIMER);
    // A blow cuts the wait short. Its count is cleared here, so the blow that woke the zu does not
    // also earn a counter later.
    if (work(t, ZU_WORK_HITS) <= 0 && timer <= PERCH_FRAMES)
        return;
    work(t, ZU_WORK_HITS) = 0;
    work(t, ZU_WORK_TIMER) = 0;
    t->anim_seq = CELL_TAKE_OFF_1;
    t->state = ZU_CLIMBING;
}

void climbing(Task* t)
{
    if (++work(t, ZU_WORK_TIMER) > work(t, ZU_WORK_CELL_DELAY)) {
        work(t, ZU_WORK_TIMER) = 0;
        // The take-off cells run backward, 11, 10, 9, and then join the beat at 1, where the zu
        // moves to the foreground depth. Leaving cell 2 sets the speed to minus the top speed, an
        // upward push because y grows downward.
        switch (t->anim_seq) {
        case CELL_TAKE_OFF_1:
            t->anim_seq = CELL_TAKE_OFF_2;
            break;
        case CELL_TAKE_OFF_2:
            t->anim_seq = CELL_TAKE_OFF_3;
            break;
        case CELL_TAKE_OFF_3:
            t->anim_seq = CELL_BEAT_FIRST;
            creature_set_depth(t, foreground_depth);
            break;
        case CELL_BEAT_IMPULSE:
            t->anim_seq = CELL_BEAT_IMPULSE + 1;
            value(t, ZU_FLOAT_SPEED) = -value(t, ZU_FLOAT_TOP);
            break;
        default:
            t->anim_seq = t->anim_seq > CELL_BEAT_LAST ? uint16_t(CELL_BEAT_FIRST) : uint16_t(t->anim_seq + 1);
            if (t->anim_seq == CELL_BEAT_IMPULSE)
                creature_play(SOUND_WING);
            break;
        }
    }
    // The zu stays where it is during the take-off cells. Afterwards 0.15 is added to the speed
    // each frame until it reaches 9, pulling against the push of each beat.
    if (t->anim_seq >= CELL_TAKE_OFF_3)
        return;
    float& speed = value(t, ZU_FLOAT_SPEED);
    if (speed < CLIMB_MAX)
        speed += CLIMB_STEP;
    t->y += speed;
    // The climb ends by screen height, and the zu is set exactly on that line. A corner of -1
    // makes next_corner() begin with corner 0.
    if (creature_screen_y(t) < SCREEN_TOP_Y) {
        t->y = t->draw_y + SCREEN_TOP_Y;
        t->state = ZU_CHOOSING;
        work(t, ZU_WORK_CORNER) = -1;
    }
}

// The next corner from the quarter of the screen the player stands in.
int32_t next_corner(int32_t corner)
{
    if (corner < 0)
        return 0;
    if (!creature_player_here())
        return corner;
    const bool left = player_ref->x + PLAYER_MIDDLE_X < SCREEN_MIDDLE_X;
    const bool upper = player_ref->y + PLAYER_MIDDLE_Y < SCREEN_MIDDLE_Y;
    // Picks the corner diagonally opposite the player's quarter, or, if the zu is already there,
    // the other corner at the same height. A player at the upper left sends it to 2, and from 2 to
    // 3.
    if (left)
        return upper ? (corner == 2 ? 3 : 2) : (corner == 1 ? 0 : 1);
    return upper ? (corner == 3 ? 2 : 3) : (corner == 0 ? 1 : 0);
}

void choosing(Task* t)
{
    work(t, ZU_WORK_TIMER)++;
    const int32_t phase = ++work(t, ZU_WORK_PHASE);
    cell_step(t, true);
    if (phase <= CHOOSE_FRAMES)
        return;
    const int32_t corner = next_corner(work(t, ZU_WORK_CORNER));
    work(t, ZU_WORK_CORNER) = corner;
    // The corner is fixed in world coordinates here, and the heading is worked out once. diving()
    // does not steer again, so target and heading have to be set together.
    value(t, ZU_FLOAT_TARGET_X) = t->draw_x + CORNERS[corner][0];
    value(t, ZU_FLOAT_TARGET_Y) = t->draw_y + CORNERS[corner][1];
    float heading = std::atan2(value(t, ZU_FLOAT_TARGET_Y) - t->y, value(t, ZU_FLOAT_TARGET_X) - t->x);
    if (heading < 0.0f)
        heading += 2.0f * PI;
    value(t, ZU_FLOAT_HEADING) = heading;
    work(t, ZU_WORK_TIMER) = work(t, ZU_WORK_PHASE) = 0;
    value(t, ZU_FLOAT_SPEED) = 0.0f;
    t->state = ZU_DIVING;
}

// True when the zu arrived (no move in that frame).
bool diving(Task* t)
{
    const float dx = value(t, ZU_FLOAT_TARGET_X) - t->x, dy = value(t, ZU_FLOAT_TARGET_Y) - t->y;
    const float d2 = dx * dx + dy * dy;
    float& speed = value(t, ZU_FLOAT_SPEED);
    int32_t& phase = work(t, ZU_WORK_PHASE);
    const int32_t corner = work(t, ZU_WORK_CORNER);
    // Phase 0 speeds up until the target is within 100 pixels, phase 1 brakes to within 50, phase
    // 2 to within 5; the limits are squared distances, which saves a root. The speed does not
    // brake below 0.25, so the zu keeps moving toward the corner.
    if (phase == 0) {
        if (d2 < BRAKE_1_D2) {
            phase = 1;
        } else {
            speed = std::min(speed + DIVE_STEP, value(t, ZU_FLOAT_TOP));
            cell_step(t, true);
        }
    } else {
        speed = std::max(speed - BRAKE_STEP, BRAKE_MIN);
        if (phase == 1 && d2 < BRAKE_2_D2) {
            phase = 2;
        } else if (phase == 2 && d2 < ARRIVE_D2) {
            // At a left corner the zu is mirrored and at a right one it is not, so it faces the
            // middle of the screen.
            t->orient = corner == 0 || corner == 3 ? CREATURE_MIRROR : 0;
            // A braking cell must not be left standing: hovering() takes cell 7 as the start of
            // its volley and would skip the hover.
            if (t->anim_seq > CELL_BEAT_LAST) {
                t->anim_seq = CELL_BEAT_FIRST;
                work(t, ZU_WORK_TIMER) = 0;
            }
            t->x = value(t, ZU_FLOAT_TARGET_X);
            t->y = value(t, ZU_FLOAT_TARGET_Y);
            // Blows taken since the last clearing turn this stop into a counter. The count is then
            // cleared, so a later change from hover to counter needs a new blow.
            t->state = work(t, ZU_WORK_HITS) > 0 ? ZU_COUNTER : ZU_HOVERING;
            work(t, ZU_WORK_HITS) = 0;
            phase = 0;
            return true;
        }
    }
    // Braking toward the side it faces shows the braking cells.
    const bool mirrored = (t->orient & CREATURE_MIRROR) != 0;
    // Mirrored means facing right. Flying from corner 0 to 2 it faces its way and shows the
    // braking cells; from 0 to 3 it is still mirrored while the target is on the left, so it goes
    // on beating its wings.
    const bool facing_way = (corner == 1 || corner == 2) ? mirrored : !mirrored;
    if (phase != 0 && facing_way)
        t->anim_seq = phase == 1 ? CELL_BRAKE_1 : CELL_BRAKE_2;
    else
        cell_step(t, true);
    const float heading = value(t, ZU_FLOAT_HEADING);
    t->x += std::cos(heading) * speed;
    t->y += std::sin(heading) * speed;
    return false;
}

void hovering(Task* t)
{
    const int32_t phase = ++work(t, ZU_WORK_PHASE);
    const int32_t timer = ++work(t, ZU_WORK_TIMER);
    const int32_t delay = work(t, ZU_WORK_CELL_DELAY);
    // The cell is the step of the attack: 7, then 15, then 14, where the feathers leave. Cell 7 is
    // reached by the beat or set after 30 frames, whichever comes first, and a blow before that
    // switches to the counter. With a delay of 5 the volley cell is held until the timer passes
    // 25.
    switch (t->anim_seq) {
    case CELL_BRAKE_1:
        if (timer > delay) {
            t->anim_seq = CELL_WIND_UP;
            work(t, ZU_WORK_TIMER) = 0;
        }
        return;
    case CELL_WIND_UP:
        if (timer > delay) {
            t->anim_seq = CELL_VOLLEY;
            work(t, ZU_WORK_TIMER) = 0;
            zu_spawn_feathers(t);
        }
        return;
    case CELL_VOLLEY:
        if (timer > VOLLEY_DELAYS * delay) {
            // The weapon-hit count is the counter's: a hover keeps it.
            const int32_t weapon_hits = work(t, ZU_WORK_WEAPON_HITS);
            to_choosing(t);
            work(t, ZU_WORK_WEAPON_HITS) = weapon_hits;
        }
        return;
    default:
        if (phase >= HOVER_FRAMES) {
            t->anim_seq = CELL_BRAKE_1;
            work(t, ZU_WORK_TIMER) = 0;
            return;
        }
        cell_step(t, false);
        if (work(t, ZU_WORK_HITS) > 0)
            t->state = ZU_COUNTER;
        return;
    }
}

// Unlike to_choosing() alone, this also drops the freeze value and its count, so nothing of the
// broken counter reaches the next update.
void abandon_counter(Task* t)
{
    to_choosing(t);
    work(t, ZU_WORK_FREEZE) = work(t, ZU_WORK_FREEZE_COUNT) = 0;
}

void ring(Task* t)
{
    for (int32_t v : RING_INTS)
        task_push_int(v);
    for (float v : RING_FLOATS)
        task_push_float(v);
    // The ring stands on the screen: its centre in screen pixels.
    creature_spawn_at(creature_screen_x(t) + RING_AT, creature_screen_y(t) + RING_AT);
    task_create(RING_LIST, fx_time_stop_ring_create);
}

void counter(Task* t)
{
    const int32_t phase = ++work(t, ZU_WORK_PHASE);
    const int32_t timer = ++work(t, ZU_WORK_TIMER);
    const int32_t delay = work(t, ZU_WORK_CELL_DELAY);
    int32_t& freeze = work(t, ZU_WORK_FREEZE);
    switch (t->anim_seq) {
    case CELL_WIND_UP:
        if (timer > delay) {
            t->anim_seq = CELL_WIND_UP_2;
            work(t, ZU_WORK_TIMER) = 0;
            // A time stop already running at this point is recorded as its own value. That keeps
            // the next step from treating it as a new one and holding the zu, so the wind-up goes
            // on through it.
            if (frozen_by_time())
                freeze = ZU_FREEZE_TIME_STOP;
            creature_play(SOUND_WIND_UP);
            ring(t);
        } else if (work(t, ZU_WORK_WEAPON_HITS) > 0) {
            abandon_counter(t);
        }
        return;
    case CELL_WIND_UP_2:
        if (timer > WIND_UP_FRAMES) {
            t->anim_seq = CELL_VOLLEY;
            work(t, ZU_WORK_TIMER) = 0;
            // From here zu_update() counts the freeze down from 180. Sub-weapons are frozen by the
            // flag, and a time stop still running is asked to end, so the feathers leave under the
            // zu's freeze.
            freeze = ZU_FREEZE_RUNNING;
            flag_words[3] |= FW3_SUB_FREEZE;
            if (frozen_by_time())
                flag_words[3] |= FW3_END_TIME_STOP;
            creature_play(SOUND_FREEZE);
            work(t, ZU_WORK_FREEZE_COUNT) = FREEZE_FRAMES;
            zu_spawn_feathers(t);
            return;
        }
        // A time stop that begins during the wind-up catches the zu instead: zu_update() then
        // keeps it still until time runs again.
        if (freeze == ZU_FREEZE_NONE && frozen_by_time())
            freeze = ZU_FREEZE_HELD;
        if (work(t, ZU_WORK_WEAPON_HITS) > 0) {
            // to_choosing() does not touch the freeze value, so it is decided here: it survives
            // only if its count is still running. The count was set to 0 at the start of the
            // wind-up.
            const int32_t keep = work(t, ZU_WORK_FREEZE_COUNT) >= 1 ? freeze : ZU_FREEZE_NONE;
            to_choosing(t);
            freeze = keep;
        }
        return;
    case CELL_VOLLEY:
        if (timer > VOLLEY_DELAYS * delay)
            to_choosing(t);
        return;
    default:
        if (phase >= HOVER_FRAMES) {
            // The counts start clean here, so just a main-weapon blow landed after this point can
            // break the wind-up.
            work(t, ZU_WORK_TIMER) = work(t, ZU_WORK_PHASE) = work(t, ZU_WORK_WEAPON_HITS) = 0;
            freeze = work(t, ZU_WORK_FREEZE_COUNT) = 0;
            t->anim_seq = CELL_WIND_UP;
            return;
        }
        cell_step(t, true);
        return;
    }
}

void pay_out(Task* t)
{
    slot_release(t, t->life);
    drop_spawn(t, t->ints[2], t->ints[1], 0, t->x, t->y + DROP_Y, DROP_W);
    drop_spawn(t, EXPERIENCE_DROP, 0, t->ints[6], t->x, t->y + DROP_Y, DROP_W);
    for (const Rising& r : RISING) {
        task_push_int(r.variant);
        creature_spawn_at(t->x + r.x, t->y + r.y);
        Task* s = slot_spawn(t->list, fx_rising_sprite_create);
        // The view is written only after the check, as a sprite may not have been made.
        if (creature_made(s))
            s->view = view_index;
    }
}

int32_t count_blow(Task* t, int32_t damage)
{
    const Task* follower = static_cast<Task*>(t->ptrs[ZU_PTR_FOLLOWER]);
    // A main-weapon blow adds to both counts and sets the freeze count to 0, which ends a running
    // freeze at the next update. A sub-weapon blow adds two to the general count. The weapon is
    // read from the follower, the task that was struck.
    if (follower->hit_kind & MAIN_WEAPON) {
        work(t, ZU_WORK_WEAPON_HITS)++;
        work(t, ZU_WORK_FREEZE_COUNT) = 0;
    } else if (follower->hit_kind & SUB_WEAPON) {
        work(t, ZU_WORK_HITS)++;
    }
    work(t, ZU_WORK_HITS)++;
    const int32_t freeze = work(t, ZU_WORK_FREEZE);
    // Damage doubles while a time stop has caught the zu or was running as its wind-up began: 10
    // becomes 20.
    return freeze == ZU_FREEZE_HELD || freeze == ZU_FREEZE_TIME_STOP ? 2 * damage : damage;
}

// ---- feathers ----

int32_t wrap_half_turn(int32_t a)
{
    // Gives the short way round between two headings: 10 - 350 = -340 becomes 20, so the sign
    // tells which way to turn.
    if (a > 180)
        return a - 360;
    if (a < -180)
        return a + 360;
    return a;
}

void steer(Task* t)
{
    int32_t& heading = work(t, ZU_FEATHER_WORK_HEADING);
    float d_rad = std::atan2(value(t, ZU_FEATHER_FLOAT_TARGET_Y) - t->y, value(t, ZU_FEATHER_FLOAT_TARGET_X) - t->x);
    float d_deg = d_rad * 180.0f / PI;
    if (d_deg < 0.0f)
        d_deg += 360.0f;
    const int32_t d = int32_t(d_deg);
    const int32_t e = wrap_half_turn(d - heading);
    // Each feather turns in one fixed sense, 4 degrees a frame, even when that is the long way
    // round. An error of 1 to 3 degrees in that sense is closed exactly and the feather flies
    // straight from then on; an error of 0 does not count as a lock.
    if (t->ints[1] == 1) {
        if (e >= 1 && e <= LOCK) {
            heading += e;
            t->state = ZU_FEATHER_STRAIGHT;
        } else {
            heading += TURN;
            if (heading > 360)
                heading -= 360;
        }
    } else {
        if (e <= -1 && e >= -LOCK) {
            heading += e;
            t->state = ZU_FEATHER_STRAIGHT;
        } else {
            heading -= TURN;
            if (heading < 0)
                heading += 360;
        }
    }
    const int32_t g = wrap_half_turn(d - heading);
    int32_t& closing = work(t, ZU_FEATHER_WORK_CLOSING);
    // The error may grow at first while the feather turns the long way, so passing the target is
    // tested only after the error has once shrunk. If it then fails to shrink, the feather has
    // turned past the line, and the heading is set directly on it.
    if (closing != 0 && std::abs(e) <= std::abs(g)) {
        heading = d;
        t->state = ZU_FEATHER_STRAIGHT;
    } else if (closing == 0 && std::abs(e) > std::abs(g)) {
        closing = 1;
    }
    // The whole degrees are used for drawing and the radians for flight, so the two are brought
    // back in step after every change.
    value(t, ZU_FEATHER_FLOAT_HEADING) = float(heading) * PI / 180.0f;
}

}  // namespace

void zu_create(Task* t)
{
    creature_init(t, zu_look);
    work(t, ZU_WORK_PERCH_SIDE) = t->ints[0] != 0 ? 1 : 0;
    // A strength below 0 is taken as 0.
    const int32_t s = std::max(t->ints[3], 0);
    // Strength makes the beat quicker and the flight faster together: at 2 the delay is 3 and the
    // top speed 4.65.
    work(t, ZU_WORK_CELL_DELAY) = CELL_DELAY_BASE - s;
    work(t, ZU_WORK_CORNER) = -1;
    value(t, ZU_FLOAT_TOP) = TOP_STEP * float(s + 1);
    // The slot is emptied before the follower is asked for, so it does not hold a stray pointer if
    // none is made.
    t->ptrs[ZU_PTR_FOLLOWER] = nullptr;
    creature_proxy(t, ZU_PTR_FOLLOWER);
}

bool zu_update(Task* t)
{
    obj_refresh_scroll(t);
    // A follower a full pool refused is asked for again.
    if (t->life > 0)
        creature_proxy(t, ZU_PTR_FOLLOWER);
    int32_t& freeze = work(t, ZU_WORK_FREEZE);
    // The freeze ends when its count reaches 0, by running out or because count_blow() cleared it.
    // The flag must be lifted in the same step that leaves this value, since no later update would
    // come back here for it.
    if (freeze == ZU_FREEZE_RUNNING) {
        int32_t& count = work(t, ZU_WORK_FREEZE_COUNT);
        if (count > 0)
            count--;
        if (count == 0) {
            flag_words[3] &= ~FW3_SUB_FREEZE;
            work(t, ZU_WORK_HITS) = work(t, ZU_WORK_WEAPON_HITS) = freeze = 0;
        }
    } else if (freeze == ZU_FREEZE_HELD) {
        // While time stands still the zu skips its state altogether. The weapon count of 1 left
        // behind makes counter() give up the wind-up once time runs again, unless that very frame
        // completes it.
        if (frozen_by_time()) {
            work(t, ZU_WORK_WEAPON_HITS) = 1;
            return true;
        }
        freeze = ZU_FREEZE_NONE;
    }
    switch (t->state) {
    case ZU_PERCHED:
        perched(t);
        return true;
    case ZU_CLIMBING:
        climbing(t);
        return true;
    case ZU_CHOOSING:
        choosing(t);
        return true;
    case ZU_DIVING:
        diving(t);
        return true;
    case ZU_HOVERING:
        hovering(t);
        return true;
    case ZU_COUNTER:
        counter(t);
        return true;
    case ZU_DEFEATED:
        // The defeated cell doubles as the mark that the sound has been played.
        if (t->anim_seq != CELL_DEFEATED)
            se_play(SOUND_DEFEATED, CREATURE_SOUND_PRIORITY);
        t->anim_seq = CELL_DEFEATED;
        // The fade waits until this corner colour has come down to 0. Only then is the hit
        // callback removed, so zu_hit() goes on working up to that point.
        if (t->sprite.corner_colours[0][0] > 0)
            return true;
        t->state = ZU_FADING;
        t->after_hit_fn = nullptr;
        creature_play(SOUND_FADE);
        return true;
    default:
        t->anim_seq = CELL_DEFEATED;
        return creature_long_fade_paying(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED, pay_out);
    }
}

bool zu_hit(Task* t)
{
    Task* follower = static_cast<Task*>(t->ptrs[ZU_PTR_FOLLOWER]);
    HitRule rule;
    // The cell decides the box: cells 0 and 11 use the upright one, on the side the zu was placed
    // to perch, and the other cells use the flat one.
    rule.spark = perched_cell(t) ? (work(t, ZU_WORK_PERCH_SIDE) == 1 ? PERCHED_BOX_RIGHT : PERCHED_BOX) : FLYING_BOX;
    rule.spark_kind = 1;
    rule.damage_from = follower;
    rule.before_damage = count_blow;
    rule.dying_state = ZU_DEFEATED;
    rule.defeat_kind = -1;
    // Without its follower no blow counts; the flash still fades.
    if (!creature_made(follower))
        rule.defeat_below = INT32_MAX;
    // A defeat during the freeze would otherwise leave sub-weapons locked while the body fades.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        flag_words[3] &= ~FW3_SUB_FREEZE;
    return true;
}

void zu_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool fading = t->state > ZU_DEFEATED;
    if (fading)
        gx_set_texture_stage_preset(4);
    anim_draw_cell(ZU_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The texture stage is put back so that later draws do not inherit the fading setup.
    if (fading)
        gx_set_texture_stage_preset(2);
}

void zu_destroy(Task* t)
{
    // Covers a zu removed without a defeat, for example in the middle of its freeze.
    flag_words[3] &= ~FW3_SUB_FREEZE;
    slot_release(t, t->life);
}

void zu_spawn_feathers(Task* zu)
{
    const int side = (zu->orient & CREATURE_MIRROR) ? 1 : 0;
    for (int i = 0; i < 5; i++) {
        const FeatherStart& f = FEATHERS[side][i];
        // The push order is the feather's parameter order: heading, turn sense, speed level,
        // contact damage and row, then the parent pointer. zu_feather_create() and steer() read
        // them by these positions.
        task_push_int(f.heading);
        task_push_int(f.turn);
        task_push_int(zu->ints[7]);
        task_push_int(zu->ints[8]);
        task_push_int(i);
        task_push_ptr(zu);
        creature_spawn_at(zu->x + f.x, zu->y + f.y);
        slot_spawn(zu->list, zu_feather_create);
    }
    creature_play(SOUND_VOLLEY);
    creature_play(SOUND_VOLLEY_WING);
}

// ---- a feather ----

void zu_feather_create(Task* t)
{
    creature_init(t, feather_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[ZU_FEATHER_PTR_ZU]), ZU_LINK);
    t->view = view_index;
    t->orient = 0;
    t->anim_seq = CELL_FEATHER;
    t->state = ZU_FEATHER_HOMING;
    work(t, ZU_FEATHER_WORK_HEADING) = t->ints[0];
    value(t, ZU_FEATHER_FLOAT_SPEED) = 0.0f;
    value(t, ZU_FEATHER_FLOAT_TOP) = FEATHER_TOP_STEP * float(t->ints[2] + 1);
    const bool player = creature_player_here();
    // The aim is taken once, at creation, and the five rows lie 10 apart: 4, 14, 24, 34 and 44
    // below the player's base. Without a player the feather's own starting point serves as the
    // target.
    value(t, ZU_FEATHER_FLOAT_TARGET_X) = player ? player_ref->base_x + FEATHER_TARGET_X : t->x;
    value(t, ZU_FEATHER_FLOAT_TARGET_Y) =
        player ? player_ref->base_y + FEATHER_TARGET_Y + FEATHER_ROW * float(t->ints[4]) : t->y;
    value(t, ZU_FEATHER_FLOAT_HEADING) = float(t->ints[0]) * PI / 180.0f;
}

bool zu_feather_update(Task* t)
{
    obj_refresh_scroll(t);
    const Task* zu = nullptr;
    if (t->ptrs[ZU_FEATHER_PTR_ZU]) {
        if (creature_parent_alive(t, ZU_LINK)) {
            zu = static_cast<const Task*>(t->ptrs[ZU_FEATHER_PTR_ZU]);
            // A feather stops with a zu caught in a time stop, before its speed or homing clock
            // can advance.
            if (zu->work[ZU_WORK_FREEZE] == ZU_FREEZE_HELD)
                return true;
        } else {
            // Once the parent is gone the pointer is dropped, so later frames do not read it, and
            // the feather takes the common creature pause mask.
            t->ptrs[ZU_FEATHER_PTR_ZU] = nullptr;
            t->pause_mask = CREATURE_PAUSE_MASK;
        }
    }
    if (t->state == ZU_FEATHER_HELD) {
        // A held feather waits for the whole freeze to end. If the zu has gone it is let go at
        // once and continues in the state it had saved.
        if (zu && zu->work[ZU_WORK_FREEZE] != ZU_FREEZE_NONE)
            return true;
        t->state = work(t, ZU_FEATHER_WORK_RESUME);
    }
    float& speed = value(t, ZU_FEATHER_FLOAT_SPEED);
    const float top = value(t, ZU_FEATHER_FLOAT_TOP);
    if (t->state == ZU_FEATHER_STRAIGHT) {
        speed = std::min(speed + STRAIGHT_STEP, top);
    } else if (t->state == ZU_FEATHER_HOMING) {
        speed = std::min(speed + HOMING_STEP, top);
        // Homing lasts at most 60 frames; after that the feather keeps its last heading and gains
        // speed more slowly.
        if (++work(t, ZU_FEATHER_WORK_HOMING) > HOMING_FRAMES)
            t->state = ZU_FEATHER_STRAIGHT;
        else
            steer(t);
    } else {
        return false;
    }
    const float heading = value(t, ZU_FEATHER_FLOAT_HEADING);
    t->x += std::cos(heading) * speed;
    t->y += std::sin(heading) * speed;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // The limits lie 40 pixels outside the 640 x 480 screen on each side, so a feather passes out
    // of view before it is removed.
    if (sx < FEATHER_LEFT || sx > FEATHER_RIGHT || sy < FEATHER_TOP || sy > FEATHER_BOTTOM)
        return false;
    if (zu && zu->work[ZU_WORK_FREEZE] == ZU_FREEZE_RUNNING) {
        const float dx = value(t, ZU_FEATHER_FLOAT_TARGET_X) - t->x, dy = value(t, ZU_FEATHER_FLOAT_TARGET_Y) - t->y;
        // During the zu's freeze, feathers that come within 60 pixels of their target stop there
        // and keep their speed. They are released when the freeze ends, which lets the volley
        // strike together.
        if (dx * dx + dy * dy < HOLD_D2) {
            work(t, ZU_FEATHER_WORK_RESUME) = t->state;
            t->state = ZU_FEATHER_HELD;
        }
    }
    return true;
}

void zu_feather_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    creature_register_pair(t, CreatureBoxes{.body = FEATHER_BOX,
                                            .contact = FEATHER_BOX,
                                            .contact_value = t->ints[3],
                                            .contact_category = HITBOX_BLOCKABLE_SHOT});
}

bool zu_feather_hit(Task* t)
{
    // Both contact results remove the feather, the first with a sound. Otherwise damage above 0
    // destroys it with a spark and an effect, and a feather without damage flies on.
    if (t->attack_hit == 1) {
        se_play(SOUND_BLOCKED, CREATURE_SOUND_PRIORITY);
        return false;
    }
    if (t->attack_hit == 2)
        return false;
    if (t->damage <= 0)
        return true;
    fx_spawn_hit_spark(t, t->x + FEATHER_BOX.x, t->y + FEATHER_BOX.y, FEATHER_BOX.width, FEATHER_BOX.height, 0);
    fx_spawn_defeat_effect(2, t, 0, 0, t->x, t->y, 0);
    return false;
}

void zu_feather_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(ZU_SET, CELL_FEATHER, t, uint16_t(work(t, ZU_FEATHER_WORK_HEADING)), 1.0f, 1.0f, 0.0f, 0.0f,
                   FEATHER_DRAW_X, FEATHER_DRAW_Y);
}
