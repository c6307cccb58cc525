/*
 * Moves a crawling creature that breathes out up to three children, fades away and hides until it
 * can come back elsewhere. Parent and children work through shared state: a child holds a pointer
 * to its parent, has the parent's living count lowered when defeated, and raises its returned
 * count on reaching the mouth. The parent's REAPPEARING state calls the children back, and it
 * fades in once the returned count has caught up with the living one. If no child lives while it
 * waits, the parent ends too. SALAMANDER_WORK_PHASE serves as a different counter in walking,
 * rearing, hiding and reappearing, so those transitions reset it.
 */
#include "creatures/salamander.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

// The angles lie 120 degrees apart. With y growing downward, 102 puts the first child almost
// straight below the mouth, at about (-2.1, 9.8) on the circle of 10 px.
const int32_t salamander_child_angles[SALAMANDER_CHILDREN] = {102, 222, 342};

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int32_t PERIOD_BASE = 12;
constexpr float SPEED_STEP = 0.28f;
constexpr CreatureRect BODY = {5, 0, 50, 20};
constexpr int32_t REAR_AFTER = 420;
constexpr int32_t HIDE_AFTER = 800;
constexpr int32_t RETRY = 60;
constexpr int32_t RELOCATE_RETRY = 20;
constexpr int DRAW_RANGE = 10;
constexpr float BODY_Y_REARED = -4.0f;
constexpr int32_t EVERY = 2;  // the timer past this: every third update
constexpr int32_t FIRST_CALL_PERIODS = 5;
constexpr int32_t STEP_SLOW_LAST = 4, STEP_FAST_LAST = 12, STEP_BREATHE = 13;
constexpr uint16_t CELL_LAST_WALK = 5, CELL_TURN = 6, CELL_REAR = 8, CELL_REAR_2 = 9, CELL_DEAD = 10;
constexpr uint16_t GLOW_CELLS = 14;
constexpr float GLOW_Y = -4.0f;
constexpr CreatureSound SOUND_CALL = {9, 1.0f, -200.0f};
constexpr CreatureSound SOUND_BREATHE = {9, 1.0f, -150.0f};
constexpr float MOUTH_X = 30.0f, MOUTH_Y = 10.0f, BREATH_RADIUS = 10.0f;
constexpr int32_t CONTACT_ATTRIBUTE = 2;
// The spot search: columns and rows of 20 px.
constexpr int SPOT_COLUMNS = 30, SPOT_ROWS = 20, SPOT_LAST_ROW = 21;
constexpr float SPOT = 20.0f;

// Where a child keeps its parent: the index of the pointer, and the local with the serial that
// goes with it.
constexpr CreatureParentLink PARENT = {0, SALAMANDER_CHILD_WORK_SERIAL};
constexpr uint16_t CHILD_CELL = 11, CHILD_CELL_LAST = 13;
constexpr float CHILD_SPEED_STEP = 0.58f;
constexpr float CHILD_ACCELERATION = 0.12f;
constexpr int32_t CHILD_TURN_START = 30, CHILD_TURN_EVERY = 60;
constexpr int32_t CHILD_TURN_STEP = 5;
constexpr int CHILD_TURN_DRAWS = 19;
constexpr int32_t CHILD_TURN_SPREAD = 45;
constexpr float CHILD_LEFT = 10.0f, CHILD_RIGHT = 630.0f, CHILD_TOP = 15.0f, CHILD_BOTTOM = 470.0f;
constexpr float CHILD_RETURN = 0.065f;
constexpr float CHILD_ARRIVED = 1.5f;  // squared distance
constexpr CreatureRect CHILD_BOX = {-7, -10, 14, 15};
constexpr float CHILD_DRAW_X = -10.0f, CHILD_DRAW_Y = -15.0f;
constexpr int FADE = CREATURE_FADE_STEP;

const CreatureLook salamander_look = {
    .work_slots = 6,
    .float_slots = 2,
    .update = salamander_update,
    .after_hit = salamander_hit,
    .draw = salamander_draw,
    .post_update = salamander_post_update,
};

// The colour starts with alpha 0 because the fade-in state raises it from there to 255.
const CreatureLook child_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .facing_param = -1,
    .work_slots = 5,
    .float_slots = 2,
    .update = salamander_child_update,
    .after_hit = salamander_child_hit,
    .draw = salamander_child_draw,
    .destroy = salamander_child_destroy,
    .post_update = salamander_child_post_update,
};

bool every_third(Task* t)
{
    return creature_timer_over(t, EVERY);
}

// A cell that is neither of the two also becomes the first, so the flip can start from anywhere.
void flip_rear_cell(Task* t)
{
    t->anim_seq = t->anim_seq == CELL_REAR ? CELL_REAR_2 : CELL_REAR;
}

// All four alphas by the step, within 0..255: true once they are at the end.
bool fade(Task* t, int step)
{
    // Added and clamped as int, so the sum cannot wrap in 8 bits before it is stored.
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = uint8_t(std::clamp(int(corner[3]) + step, 0, 255));
    return creature_alpha(t) == (step > 0 ? 255 : 0);
}

// Corrects by one turn only, which is enough for the callers: from 0..359 they add at most 180,
// and the lowest value they pass is -45.
int32_t wrap_degrees(int32_t a)
{
    if (a < 0)
        return a + 360;
    if (a >= 360)
        return a - 360;
    return a;
}

// Clears the phase and both child counts, so the next walk starts without boredom and the next
// breath counts afresh.
void walk_on(Task* t)
{
    t->floats[SALAMANDER_FLOAT_BODY_Y] = 0.0f;
    t->state = SALAMANDER_WALKING;
    t->anim_seq = 0;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[SALAMANDER_WORK_PHASE] = 0;
    t->work[SALAMANDER_WORK_ALIVE] = 0;
    t->work[SALAMANDER_WORK_RETURNED] = 0;
}

void walk(Task* t)
{
    // Boredom is kept through a turn, because turning does not touch this slot.
    int32_t& bored = t->work[SALAMANDER_WORK_PHASE];
    bored++;
    const CreatureRect& b = BODY;
    if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[SALAMANDER_FLOAT_SPEED], b.x, b.y, b.width,
                  b.height, 0, 1) != COLL_MOVE_FREE) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = SALAMANDER_TURNING;
        t->anim_seq = CELL_TURN;
        return;
    }
    // Starting from 0, this is first passed on the 421st walking update, or on the next free one
    // if that update bumps. 3 draws in 10 rear; the others take 60 off, so from 421 the next draw
    // comes 60 updates later.
    if (bored > REAR_AFTER) {
        if (creature_draw_among(rng_below(DRAW_RANGE), {3, 8, 9})) {
            t->anim_seq = CELL_REAR;
            t->floats[SALAMANDER_FLOAT_BODY_Y] = BODY_Y_REARED;
            t->state = SALAMANDER_REARING;
            t->work[CREATURE_WORK_TIMER] = 0;
            // rear uses the same slot as its step and needs it to start at 0.
            bored = 0;
            return;
        }
        bored -= RETRY;
    }
    if (creature_timer_over(t, t->work[SALAMANDER_WORK_PERIOD]))
        t->anim_seq = t->anim_seq >= CELL_LAST_WALK ? 0 : uint16_t(t->anim_seq + 1);
}

void turn(Task* t)
{
    if (!creature_timer_over(t, t->work[SALAMANDER_WORK_PERIOD]))
        return;
    // Cells 6 and 7 each last one wait. Reaching 8 only marks the end: it is replaced by 0 before
    // it can be drawn.
    if (++t->anim_seq == CELL_REAR) {
        creature_turn(t);
        t->anim_seq = 0;
        t->state = SALAMANDER_WALKING;
    }
}

// The three children, counted only when the pool gave them.
int32_t breathe_out(Task* t)
{
    int32_t made = 0;
    for (int32_t angle : salamander_child_angles) {
        const float a = float(angle) * (PI / 180.0f);
        // The child finds these in the order pushed: int 0 is the angle, ints 1 to 5 are this
        // task's ints 1, 6, 7, 8 and 9, and pointer 0 is this task. They have to be pushed before
        // slot_spawn makes the child.
        task_push_int(angle);
        for (int p : {1, 6, 7, 8, 9})
            task_push_int(t->ints[p]);
        task_push_ptr(t);
        creature_spawn_at(t->x + MOUTH_X + BREATH_RADIUS * std::cos(a), t->y + MOUTH_Y + BREATH_RADIUS * std::sin(a));
        Task* child = slot_spawn(t->list, salamander_child_create);
        if (creature_made(child)) {
            child->view = t->view;
            made++;
        }
    }
    return made;
}

void rear(Task* t)
{
    int32_t& step = t->work[SALAMANDER_WORK_PHASE];
    const int32_t timer = t->work[CREATURE_WORK_TIMER];
    const int32_t period = t->work[SALAMANDER_WORK_PERIOD];
    bool next = false;
    // At level 0 the period is 12: step 0 lasts 61 updates, steps 1 to 4 last 13 each and steps 5
    // to 12 last 3 each. The breath comes on the following update, the 138th. The cell flips at
    // the end of each step, so the movement quickens.
    if (step == 0)
        next = timer > FIRST_CALL_PERIODS * period;
    else if (step <= STEP_SLOW_LAST)
        next = timer > period;
    else if (step <= STEP_FAST_LAST)
        next = timer > EVERY;
    else if (timer > EVERY)
        next = true;  // the breath's own update flips too when the timer is already past
    if (next) {
        flip_rear_cell(t);
        t->work[CREATURE_WORK_TIMER] = 0;
    }
    // The call sounds on leaving step 0. Going from step 12 to 13 returns here as well, so the
    // breath waits for the next update.
    if (step < STEP_BREATHE) {
        if (next && ++step == 1)
            creature_play(SOUND_CALL);
        return;
    }
    creature_play(SOUND_BREATHE);
    const int32_t made = breathe_out(t);
    if (made == 0) {
        walk_on(t);  // no child to wait for: it does not hide
        return;
    }
    // Both counts must be right before the creature is hidden, since from then on a living count
    // of 0 ends it.
    t->work[SALAMANDER_WORK_ALIVE] = made;
    t->work[SALAMANDER_WORK_RETURNED] = 0;
    t->state = SALAMANDER_FADING_OUT;
}

// Hidden or waiting with no child left: it ends as a defeat (the destroy runs
// the placement's actions).
bool children_lost(Task* t)
{
    if (t->work[SALAMANDER_WORK_ALIVE] >= 1)
        return false;
    t->life = 0;
    return true;
}

bool hide(Task* t)
{
    if (children_lost(t))
        return false;
    int32_t& hidden = t->work[SALAMANDER_WORK_PHASE];
    // The first draw comes on the 801st hidden update. 7 draws in 10 then wait another 60 updates;
    // a failed search for a place waits 20.
    if (++hidden <= HIDE_AFTER)
        return true;
    if (!creature_draw_among(rng_below(DRAW_RANGE), {3, 8, 9})) {
        hidden -= RETRY;
    } else if (salamander_relocate(t)) {
        t->anim_seq = CELL_REAR;
        hidden = 0;
        // drift watches for this state and sends the children back. The phase has to be 0 by now,
        // because reappear reads it as its flag for fading in.
        t->state = SALAMANDER_REAPPEARING;
    } else {
        hidden -= RELOCATE_RETRY;
    }
    return true;
}

bool reappear(Task* t)
{
    if (every_third(t))
        flip_rear_cell(t);
    int32_t& fading_in = t->work[SALAMANDER_WORK_PHASE];
    // The counts matter only until the fade begins; after that the creature comes back whatever
    // they hold.
    if (fading_in == 0) {
        if (children_lost(t))
            return false;
        // The living count still includes the children already back: with three made and one
        // defeated, both counts meet at 2. The fade then starts in this same update.
        if (t->work[SALAMANDER_WORK_RETURNED] >= t->work[SALAMANDER_WORK_ALIVE])
            fading_in = 1;
    }
    if (fading_in == 1 && fade(t, FADE))
        walk_on(t);
    return true;
}

// ---- the child ----

Task* parent_of(Task* t)
{
    // The stored pointer can outlast the parent, so it is handed out only after
    // creature_parent_alive has agreed.
    return creature_parent_alive(t, PARENT) ? static_cast<Task*>(t->ptrs[PARENT.ptr]) : nullptr;
}

void child_turn_back(Task* t)
{
    // Heading and target turn by the same half circle, which keeps the gap between them, so a
    // curve under way goes on after the edge.
    t->work[SALAMANDER_CHILD_WORK_HEADING] = wrap_degrees(t->work[SALAMANDER_CHILD_WORK_HEADING] + 180);
    t->work[SALAMANDER_CHILD_WORK_TARGET] = wrap_degrees(t->work[SALAMANDER_CHILD_WORK_TARGET] + 180);
}

void drift(Task* t)
{
    float& speed = t->floats[SALAMANDER_CHILD_FLOAT_SPEED];
    speed = std::min(speed + CHILD_ACCELERATION, t->floats[SALAMANDER_CHILD_FLOAT_TOP]);
    int32_t& target = t->work[SALAMANDER_CHILD_WORK_TARGET];
    // The count starts at 30, so the first new target comes on the 31st drifting update and later
    // ones 61 updates apart.
    if (++t->work[SALAMANDER_CHILD_WORK_TURN] > CHILD_TURN_EVERY) {
        t->work[SALAMANDER_CHILD_WORK_TURN] = 0;
        // The draw is 0..18, so the target shifts by 45 down to -45 degrees in steps of 5. The
        // heading also moves by 5, so it meets the target exactly instead of swinging about it.
        target = wrap_degrees(target - CHILD_TURN_STEP * rng_below(CHILD_TURN_DRAWS) + CHILD_TURN_SPREAD);
    }
    int32_t& heading = t->work[SALAMANDER_CHILD_WORK_HEADING];
    int32_t gap = target - heading;
    // Takes the shorter way round: target 350 and heading 10 give 340, corrected to -20, so the
    // child turns back through 0.
    if (gap > 180)
        gap -= 360;
    else if (gap < -180)
        gap += 360;
    if (gap != 0)
        heading = wrap_degrees(heading + (gap > 0 ? CHILD_TURN_STEP : -CHILD_TURN_STEP));
    const float a = float(heading) * (PI / 180.0f);
    t->x += std::cos(a) * speed;
    t->y += std::sin(a) * speed;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    if (sx < CHILD_LEFT || sx > CHILD_RIGHT) {
        // Placed on the edge before it turns; left outside, it could be found there again on the
        // next update and turned once more.
        t->x = t->draw_x + (sx < CHILD_LEFT ? CHILD_LEFT : CHILD_RIGHT);
        child_turn_back(t);
    }
    if (sy < CHILD_TOP || sy > CHILD_BOTTOM) {
        t->y = t->draw_y + (sy < CHILD_TOP ? CHILD_TOP : CHILD_BOTTOM);
        child_turn_back(t);
    }
    const Task* parent = parent_of(t);
    if (!parent) {
        // The pointer is dropped so that nothing later reaches for a parent that is gone.
        t->ptrs[PARENT.ptr] = nullptr;
        t->state = SALAMANDER_CHILD_DYING;
    } else if (parent->state == SALAMANDER_REAPPEARING) {
        t->state = SALAMANDER_CHILD_RETURNING;
    }
}

void come_back(Task* t)
{
    Task* parent = parent_of(t);
    if (!parent) {
        t->ptrs[PARENT.ptr] = nullptr;
        t->state = SALAMANDER_CHILD_FADING_OUT;
        return;
    }
    const float tx = parent->x + MOUTH_X, ty = parent->y + MOUTH_Y;
    // An update covers 6.5 percent of the way left, so the child slows down and would not arrive
    // exactly; within about 1.2 px it is put on the mouth. From 100 px away that takes 66 updates.
    t->x += (tx - t->x) * CHILD_RETURN;
    t->y += (ty - t->y) * CHILD_RETURN;
    const float dx = tx - t->x, dy = ty - t->y;
    if (dx * dx + dy * dy >= CHILD_ARRIVED)
        return;
    t->x = tx;
    t->y = ty;
    // A child that is back stays in the living count. With the pointer cleared, its destroy has no
    // parent left whose count it could lower.
    t->ptrs[PARENT.ptr] = nullptr;
    parent->work[SALAMANDER_WORK_RETURNED]++;
    t->state = SALAMANDER_CHILD_FADING_OUT;
}

}  // namespace

void salamander_create(Task* t)
{
    creature_init(t, salamander_look);
    // Below level 0 the speed would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    // Higher levels change cells sooner as well as moving faster: level 3 gives a period of 9 and
    // a speed of 1.12.
    t->work[SALAMANDER_WORK_PERIOD] = PERIOD_BASE - s;
    t->floats[SALAMANDER_FLOAT_SPEED] = SPEED_STEP * float(s + 1);
}

bool salamander_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case SALAMANDER_WALKING:
        walk(t);
        return true;
    case SALAMANDER_TURNING:
        turn(t);
        return true;
    case SALAMANDER_REARING:
        rear(t);
        return true;
    case SALAMANDER_FADING_OUT:
        if (every_third(t))
            flip_rear_cell(t);
        // The alpha is read before the fade, so hiding begins on the update after it reaches 0.
        // The phase still holds the breath's step 13 and has to be cleared to count the hidden
        // time.
        if (creature_alpha(t) > 0) {
            fade(t, -FADE);
        } else {
            t->work[SALAMANDER_WORK_PHASE] = 0;
            t->state = SALAMANDER_HIDDEN;
        }
        return true;
    case SALAMANDER_HIDDEN:
        return hide(t);
    case SALAMANDER_REAPPEARING:
        return reappear(t);
    default: {
        // The dead cell is set just below, so finding another one here marks the first dying
        // update.
        const bool first = t->anim_seq != CELL_DEAD;
        t->floats[SALAMANDER_FLOAT_BODY_Y] = BODY_Y_REARED;
        t->anim_seq = CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

bool salamander_relocate(Task* t)
{
    // One column is drawn per call and searched downward from a random row; the first fit is
    // taken. The last column starts at 580, so the space of 59 px still ends within 640. On false
    // the creature has not moved and hide tries again later.
    const int c = rng_below(SPOT_COLUMNS);
    const int first = rng_below(SPOT_ROWS);
    const float x = SPOT * float(c);
    for (int row = first; row <= SPOT_LAST_ROW; row++) {
        const float y = SPOT * float(row);
        // A fit is a space free of terrain with terrain under its middle. For x 100 and y 200 the
        // space is 100..158 by 200..218, and the ground is tested at 120..138 by 220..224.
        if (creature_terrain(coll_rect_solid(x, y, 59, 19)) || !creature_terrain(coll_rect_solid(x + SPOT, y + SPOT, 19, 5)))
            continue;
        // From screen to world position, set before the floor distance is taken because that is
        // measured from the task.
        t->x = x + t->draw_x;
        t->y = y + t->draw_y;
        const CreatureRect& b = BODY;
        const float d = coll_floor_distance(nullptr, t, b.x, b.y, int32_t(b.width), int32_t(b.height));
        // Only a difference under 10 px is corrected; with a larger one the position from the grid
        // stands.
        if (d > -10.0f && d < 10.0f)
            t->y += d;
        const bool right = rng_below(2) == 1;
        // The facing steers the walk and orient mirrors the drawing, so the two have to be set
        // together.
        t->work[CREATURE_WORK_FACING] = right ? 1 : 0;
        t->orient = right ? CREATURE_MIRROR : 0;
        return true;
    }
    return false;
}

void salamander_post_update(Task* t)
{
    // Without boxes a hidden or defeated creature neither hurts nor can be struck.
    if (t->life <= 0 || creature_alpha(t) == 0)
        return;
    // Fading, it only hurts: no body for the weapons.
    creature_register_pair(t, CreatureBoxes{.body = BODY,
                                            .contact = BODY,
                                            .contact_value = t->ints[4],
                                            .contact_attribute = CONTACT_ATTRIBUTE,
                                            .body_by_proxy = creature_alpha(t) != 255});
}

bool salamander_hit(Task* t)
{
    const HitRule rule = {.spark = BODY,
                          .dying_state = SALAMANDER_DYING,
                          .point_x = MOUTH_X,
                          .point_y = MOUTH_Y,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    return true;
}

void salamander_draw(Task* t)
{
    if (creature_alpha(t) == 0)
        return;
    gx_set_blend_preset(4);
    // Drawn first, so that the body lies over its glow. The glow cells follow the order of the
    // body cells 14 further on: body cell 8 goes with glow cell 22.
    anim_draw_cell(SALAMANDER_SET, uint16_t(t->anim_seq + GLOW_CELLS), t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, GLOW_Y);
    creature_draw_cell(t, SALAMANDER_SET, 0.0f, 0.0f, 0.0f, t->floats[SALAMANDER_FLOAT_BODY_Y]);
}

void salamander_child_create(Task* t)
{
    creature_init(t, child_look);
    t->anim_seq = uint16_t(CHILD_CELL + rng_below(3));
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[PARENT.ptr]), PARENT);
    t->work[SALAMANDER_CHILD_WORK_HEADING] = t->ints[0];
    t->work[SALAMANDER_CHILD_WORK_TARGET] = t->ints[0];
    t->work[SALAMANDER_CHILD_WORK_TURN] = CHILD_TURN_START;
    // Below level 0 the speed would run backwards.
    t->floats[SALAMANDER_CHILD_FLOAT_TOP] = CHILD_SPEED_STEP * float(std::max(t->ints[1], 0) + 1);
}

bool salamander_child_update(Task* t)
{
    obj_refresh_scroll(t);
    // A dying child skips this and fades on the cell it had.
    if (t->state <= SALAMANDER_CHILD_FADING_OUT) {
        t->work[CREATURE_WORK_TIMER]++;
        if (every_third(t))
            t->anim_seq = t->anim_seq >= CHILD_CELL_LAST ? CHILD_CELL : uint16_t(t->anim_seq + 1);
    }
    switch (t->state) {
    case SALAMANDER_CHILD_FADING_IN:
        if (fade(t, FADE))
            t->state = SALAMANDER_CHILD_DRIFTING;
        return true;
    case SALAMANDER_CHILD_DRIFTING:
        drift(t);
        return true;
    case SALAMANDER_CHILD_RETURNING:
        come_back(t);
        return true;
    case SALAMANDER_CHILD_FADING_OUT:
        break;
    default:
        // Full alpha marks the first dying update: the fade below lowers it in the same update, so
        // later ones do not release the slot again.
        if (creature_alpha(t) == 255)
            slot_release(t, t->life);
        break;
    }
    // Tested before the fade, so the child stays for one more update at alpha 0 and then ends.
    if (creature_alpha(t) == 0)
        return false;
    fade(t, -FADE);
    return true;
}

void salamander_child_post_update(Task* t)
{
    if (t->life <= 0 || t->state >= SALAMANDER_CHILD_FADING_OUT)
        return;
    creature_register_pair(t, CreatureBoxes{.body = CHILD_BOX,
                                            .contact = CHILD_BOX,
                                            .contact_value = t->ints[4],
                                            .contact_attribute = CONTACT_ATTRIBUTE,
                                            .body_by_proxy = creature_alpha(t) != 255});
}

bool salamander_child_hit(Task* t)
{
    // The last child its parent counts drops nothing.
    const Task* parent = parent_of(t);
    // Read before the report below lowers the count, so 1 here means that this child is the last.
    const bool drops = parent && parent->work[SALAMANDER_WORK_ALIVE] > 1;
    const HitRule rule = {.spark = CHILD_BOX,
                          .flash = 0,
                          .ignore_block = true,
                          .dying_state = SALAMANDER_CHILD_DYING,
                          .drop_kind = uint8_t(drops ? t->ints[1] : 0),
                          .drop_flag = t->ints[5]};
    // Reported at the defeat and not after the fade, so a waiting parent learns of the loss at
    // once and does not hold out for a child that will not return.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        creature_report_to_parent(t, PARENT, SALAMANDER_WORK_ALIVE, false);
    return true;
}

void salamander_child_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(SALAMANDER_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, CHILD_DRAW_X, CHILD_DRAW_Y);
}

void salamander_child_destroy(Task* t)
{
    // Covers a child that ends without having been defeated; one that came back has already
    // cleared its pointer.
    creature_report_to_parent(t, PARENT, SALAMANDER_WORK_ALIVE, false);
    obj_destroy_release_slot(t);
}
