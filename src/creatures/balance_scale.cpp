/*
 * Runs a weighing puzzle in which weights appear one at a time, wait for a command flag to choose
 * a pan, fly there and drop onto its pile. The balance and its weights are separate tasks that
 * talk through state: the balance starts a move by setting a weight's state and waits for the
 * state the weight sets at its end. The update steps the puzzle and then the beam, while the
 * queue-draw step totals the loads and sets the target the beam swings to later. The pans'
 * movement is passed on to their solid boxes, and landed weights follow the pans.
 */
#include "creatures/balance_scale.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/player_action.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "render/view.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

constexpr float TWO_PI = 6.28318530717958f;
constexpr float BEAM_LIMIT = 10.0f;    // degrees either way
// Negative to reverse the swing, below 1 in size so that it dies away.
constexpr float BEAM_BOUNCE = -0.85f;  // a crossing of the target turns the swing back
constexpr float BEAM_REST = 0.01f;
constexpr float BEAM_PULL = 0.45f;
constexpr float IMPACT_FADE = 0.25f;
constexpr float IMPACT_SETTLED = 0.01f;
constexpr float IMPACT_LOAD = 0.1f;
constexpr float PLAYER_STEP_LOAD = 10.0f;
constexpr int32_t TILT_PRIORITY = 17;
constexpr float TILT_VOLUME = 123.0f / 127.0f, TILT_PITCH = -200.0f;
constexpr int FLAG_LAST = 4095;
constexpr int32_t COMMAND_CALL = 1, COMMAND_LEFT = 2, COMMAND_RIGHT = 3;

// The boxes from the balance's screen position: the base, and each pan's from
// the pan part's centre.
constexpr CreatureRect BASE_SOLID = {130, 60, 99, 80};
constexpr CreatureRect BASE_GUARD = {140, 60, 79, 80};
constexpr CreatureRect PAN_SOLID = {-60, -10, 119, 10};
constexpr CreatureRect PAN_GUARD = {-50, -10, 99, 10};

// Where a weight goes: its screen point on arrival over each pan, and its hover.
constexpr float HOVER_X = 320.0f, HOVER_Y = 60.0f, START_Y = -40.0f;
constexpr float PAN_SCREEN_X[2] = {190.0f, 410.0f}, PAN_SCREEN_Y = 120.0f;
constexpr float WEIGHT_STEP = 0.25f, INTO_VIEW_TOP_SPEED = 6.0f, FLIGHT_TOP_SPEED = 8.0f;
constexpr float FREE_FALL = 40.0f;  // fallen before the weight looks for the pan
constexpr CreatureRect WEIGHT_FOOT = {-5, 0, 9, 0};
constexpr float WEIGHT_DRAW = -20.0f;

// The pile on a pan by the weights already on it: the column offset on the left
// pan (the right pan's is its negative), the depth over the room's object depth,
// and the height h from the weight's point to its bottom.
struct PileRow {
    float left_x;
    int32_t depth;
    float h;
};
// The first weight sits in the middle and later ones spread to both sides. The second lies 13 px
// right of centre on the left pan and 13 px left of it on the right pan.
constexpr PileRow PILE[] = {{0, 6, 20}, {13, 6, 22}, {-13, 6, 22}, {26, 3, 24}, {-15, 3, 25}, {15, 3, 25}, {-26, 3, 24}};
constexpr int PILE_LAST = int(sizeof PILE / sizeof PILE[0]) - 1;

// Pointer slot 0 is where the balance's own pointer arrives, pushed when the weight is spawned.
constexpr CreatureParentLink WEIGHT_LINK = {0, BALANCE_WEIGHT_WORK_SERIAL};

const CreatureLook balance_look = {
    .depth_offset = 7,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 13,
    .float_slots = 5,
    .update = balance13_update,
    .queue_draw = balance13_queue_draw,
    .after_hit = balance13_hit,
    .draw = player_action_draw_alpha,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = balance13_register_boxes,
};

// With neither a draw nor a queue-draw function a weight stays unseen until it is called, when its
// appear state fills in both.
const CreatureLook weight_look = {
    .depth_offset = -16,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = 5,
    .update = balance13_weight_update,
    .queue_draw = nullptr,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[BALANCE_PTR_MODEL]);
}

// The part's state, null when the set lacks it.
AnimPartState* part(const Task* t, int id)
{
    AnimInstance* m = model(t);
    return m ? m->parts_by_id[id] : nullptr;
}

// A pan's centre relative to the balance (0, 0 when the set lacks the part).
struct PanPoint {
    float x, y;
};
PanPoint pan_point(const Task* balance, int id)
{
    const AnimPartState* p = part(balance, id);
    return p ? PanPoint{p->x, p->y} : PanPoint{0.0f, 0.0f};
}

Task* weight(const Task* t, int k)
{
    return static_cast<Task*>(t->ptrs[BALANCE_PTR_WEIGHTS + k]);
}
Task* current_weight(const Task* t)
{
    // Valid only while the next index is below the count of weights made; the waiting state checks
    // this before a weight is touched.
    return weight(t, t->work[BALANCE_WORK_NEXT]);
}

uint8_t read_flag(const Task* t, int param)
{
    return scriptdata_read_flag(t->ints[param]);
}

// Flags past the table are left alone.
void write_flag(const Task* t, int param, uint8_t value)
{
    const int32_t flag = t->ints[param];
    if (flag >= 0 && flag <= FLAG_LAST)
        flag_op(value, FLAG_OP_SET, uint16_t(flag));
}

int32_t to_short(float v)
{
    // Cuts toward zero and then keeps 16 bits: 32.7 gives 32 and -3.9 gives -3, while values
    // beyond 32767 wrap.
    return int16_t(int32_t(v));
}

void place_on_pile(Task* t, Task* w)
{
    const bool left = t->work[BALANCE_WORK_SIDE] == 1;
    // Read before landed() raises it, so it is the number of weights already lying there: 0 for
    // the first, which takes the first row. Counts past the table use its last row.
    const int32_t count = t->work[left ? BALANCE_WORK_LEFT_COUNT : BALANCE_WORK_RIGHT_COUNT];
    const PileRow& row = PILE[std::min(count, int32_t(PILE_LAST))];
    // The weight is lined up over its column before it falls, using the pan's present position,
    // since the tilted beam has moved it from where the flight ended.
    w->x = t->x + pan_point(t, w->work[BALANCE_WEIGHT_WORK_PAN]).x + (left ? row.left_x : -row.left_x);
    w->depth = object_depth_base + row.depth;
    w->z = float(int16_t(w->depth));
    w->floats[BALANCE_WEIGHT_FLOAT_PILE] = row.h;
    w->layer = count;
    w->state = BALANCE_WEIGHT_FALLING;
}

void send_to_pan(Task* t, Task* w, int32_t weight_state, int pan, int32_t side)
{
    w->state = weight_state;
    w->work[BALANCE_WEIGHT_WORK_PAN] = pan;
    // The side outlives the flight: it picks the pile, the mass total and the pan that takes the
    // impact, and is cleared once the impact has settled.
    t->work[BALANCE_WORK_SIDE] = side;
    t->state = BALANCE_FLYING;
}

void landed(Task* t, const Task* w)
{
    se_play(BALANCE_SOUND_LANDING, CREATURE_SOUND_PRIORITY);
    const bool left = t->work[BALANCE_WORK_SIDE] == 1;
    if (left || t->work[BALANCE_WORK_SIDE] == 2) {
        t->work[left ? BALANCE_WORK_LEFT_COUNT : BALANCE_WORK_RIGHT_COUNT]++;
        t->work[left ? BALANCE_WORK_LEFT_MASS : BALANCE_WORK_RIGHT_MASS] += w->ints[1];
    }
    // The blow is mass times falling speed: a mass of 20 landing at 8 px per update gives 160. The
    // weight leaves its speed untouched on landing, so it can still be read here.
    t->floats[BALANCE_FLOAT_IMPACT] = float(w->ints[1]) * w->floats[BALANCE_WEIGHT_FLOAT_SPEED];
    // From here current_weight() means the next weight, so everything about the landed one must be
    // done first.
    t->work[BALANCE_WORK_NEXT]++;
    t->state = BALANCE_SETTLING;
}

void puzzle_step(Task* t)
{
    switch (t->state) {
    case BALANCE_WAITING:
        // Checked first because after the last weight the index points past the weights made. With
        // none made the puzzle goes straight to this state.
        if (t->work[BALANCE_WORK_NEXT] >= t->work[BALANCE_WORK_COUNT]) {
            t->state = BALANCE_ALL_PLACED;
        } else if (read_flag(t, BALANCE_PARAM_COMMAND) == COMMAND_CALL) {
            t->state = BALANCE_APPEARING;
            current_weight(t)->state = BALANCE_WEIGHT_APPEAR;
        }
        break;
    case BALANCE_APPEARING:
        // Hovering is reported both here and after the flight; the balance's own state tells the
        // two apart. A side command is acted on only from the next state on.
        if (current_weight(t)->state == BALANCE_WEIGHT_HOVER) {
            write_flag(t, BALANCE_PARAM_NOTIFY, 0);
            t->state = BALANCE_AWAITING_SIDE;
        }
        break;
    case BALANCE_AWAITING_SIDE:
        switch (read_flag(t, BALANCE_PARAM_COMMAND)) {
        case COMMAND_LEFT:
            send_to_pan(t, current_weight(t), BALANCE_WEIGHT_TO_LEFT, BALANCE_PART_LEFT_PAN, 1);
            break;
        case COMMAND_RIGHT:
            send_to_pan(t, current_weight(t), BALANCE_WEIGHT_TO_RIGHT, BALANCE_PART_RIGHT_PAN, 2);
            break;
        default: t->work[BALANCE_WORK_SIDE] = 0; break;
        }
        break;
    case BALANCE_FLYING:
        // The weight waits over the pan for one handover: its column, depth and pile height must
        // be set before it may fall.
        if (current_weight(t)->state == BALANCE_WEIGHT_HOVER) {
            place_on_pile(t, current_weight(t));
            t->state = BALANCE_DROPPING;
        }
        break;
    case BALANCE_DROPPING:
        if (current_weight(t)->state == BALANCE_WEIGHT_RIDING)
            landed(t, current_weight(t));
        break;
    case BALANCE_SETTLING: {
        float& impact = t->floats[BALANCE_FLOAT_IMPACT];
        // A quarter is lost each update, so an impact of 160 passes below 0.01 after 34 updates.
        // Until then it keeps adding load to its pan.
        impact -= impact * IMPACT_FADE;
        if (impact < IMPACT_SETTLED) {
            impact = 0.0f;
            t->work[BALANCE_WORK_SIDE] = 0;
            // Writing the call command back brings the next weight without another request from
            // outside.
            write_flag(t, BALANCE_PARAM_COMMAND, COMMAND_CALL);
            t->state = BALANCE_WAITING;
        }
        break;
    }
    case BALANCE_ALL_PLACED:
        // Equal totals alone are not enough, as the beam must also have come to rest level. The
        // totals are still compared because without weights the target stays 0 however the player
        // stands. They include the player's load, so standing on a pan can make or spoil the
        // balance.
        if (t->floats[BALANCE_FLOAT_SPEED] == 0.0f && t->floats[BALANCE_FLOAT_TARGET] == 0.0f &&
            t->floats[BALANCE_FLOAT_ANGLE] == 0.0f &&
            t->work[BALANCE_WORK_LEFT_TOTAL] == t->work[BALANCE_WORK_RIGHT_TOTAL])
            t->state = BALANCE_SOLVED;
        break;
    case BALANCE_SOLVED:
        // The state moves on at once, so the placement's actions run a single time. A task without
        // a slot or placement skips them and still finishes.
        if (t->slot && t->slot->placement)
            flag_run_actions(t->slot->placement, 0);
        t->state = BALANCE_DONE;
        break;
    default: break;
    }
}

void clear_pan_steps(Task* t)
{
    // A still beam must report no movement, or the last step would go on being passed to the solid
    // boxes.
    for (int id : {BALANCE_PART_LEFT_PAN, BALANCE_PART_RIGHT_PAN})
        if (AnimPartState* p = part(t, id))
            p->step_x = p->step_y = 0.0f;
}

// The beam swings toward its target, turning back at 85 % of its speed each time
// it crosses it, and snaps onto it once the speed after a crossing is within 0.01.
void beam_step(Task* t)
{
    float& v = t->floats[BALANCE_FLOAT_SPEED];
    const float target = t->floats[BALANCE_FLOAT_TARGET];
    float& angle = t->floats[BALANCE_FLOAT_ANGLE];
    AnimInstance* m = model(t);
    if (angle == target) {
        clear_pan_steps(t);
        anim_attach_joints(m);
        return;
    }
    // Target 4 from level starts at 4 x 0.45 = 1.8: the angle goes 1.8, 3.6, 5.4, the speed turns
    // to -1.53, the angle falls to 3.87 and the speed turns to 1.30. Each crossing is smaller than
    // the one before.
    angle += v;
    if (v < 0.0f) {
        angle = std::max(angle, -BEAM_LIMIT);
        if (target >= angle) {
            v *= BEAM_BOUNCE;
            if (v < BEAM_REST) {
                v = 0.0f;
                angle = target;
            }
        }
    } else {
        // Limited before the comparison, so a beam stopped at 10 with a target of 10 counts as
        // having reached it.
        angle = std::min(angle, BEAM_LIMIT);
        if (target <= angle) {
            v *= BEAM_BOUNCE;
            if (v > -BEAM_REST) {
                v = 0.0f;
                angle = target;
            }
        }
    }
    // Taken before the joints move, so the difference afterwards is this update's movement of each
    // pan.
    const PanPoint before[2] = {pan_point(t, BALANCE_PART_LEFT_PAN), pan_point(t, BALANCE_PART_RIGHT_PAN)};
    // The parts store angles from 0 up, so -5 degrees is written as 355.
    for (int id : {1, 2})
        if (AnimPartState* p = part(t, id))
            p->angle = angle < 0.0f ? angle + 360.0f : angle;
    anim_attach_joints(m);
    for (int i = 0; i < 2; i++) {
        // Relies on the right pan's part number following the left's directly.
        if (AnimPartState* p = part(t, BALANCE_PART_LEFT_PAN + i)) {
            p->step_x = p->x - before[i].x;
            p->step_y = p->y - before[i].y;
        }
    }
}

// The player stands on the pan: its follower felt the player's standing probe,
// or the player's feet are on the pan's top.
bool player_on_pan(const Task* t, int id, const Task* follower, float sx, float sy)
{
    if (follower && follower->box_contact > 1)
        return true;
    // Measured at the top edge of the pan's solid box, so this test and the box must keep the same
    // rectangle.
    const PanPoint p = pan_point(t, id);
    return coll_player_on_span(sx + p.x + PAN_SOLID.x, sy + p.y + PAN_SOLID.y, PAN_SOLID.width);
}

void weigh(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // Vertical movement counts as load: with older_dy at 3.2 the player weighs 32 more than the
    // placed mass, and upward movement weighs less.
    const int32_t player_load = t->ints[BALANCE_PARAM_PLAYER_MASS] + to_short(PLAYER_STEP_LOAD * player_state.older_dy);
    int32_t left = t->work[BALANCE_WORK_LEFT_MASS], right = t->work[BALANCE_WORK_RIGHT_MASS];
    if (player_on_pan(t, BALANCE_PART_LEFT_PAN, static_cast<Task*>(t->ptrs[BALANCE_PTR_LEFT_FOLLOWER]), sx, sy))
        left += player_load;
    if (player_on_pan(t, BALANCE_PART_RIGHT_PAN, static_cast<Task*>(t->ptrs[BALANCE_PTR_RIGHT_FOLLOWER]), sx, sy))
        right += player_load;
    const float impact = t->floats[BALANCE_FLOAT_IMPACT];
    if (impact > 0.0f) {
        // A tenth of the impact is added on the side the weight fell on, so 160 counts as 16 extra
        // at first. Below 10 the cut to a whole number leaves nothing.
        const int32_t extra = to_short(impact * IMPACT_LOAD);
        if (t->work[BALANCE_WORK_SIDE] == 1)
            left += extra;
        else if (t->work[BALANCE_WORK_SIDE] == 2)
            right += extra;
    }
    // Kept for the solved test, which runs in the update and so compares totals from an earlier
    // pass.
    t->work[BALANCE_WORK_LEFT_TOTAL] = left;
    t->work[BALANCE_WORK_RIGHT_TOTAL] = right;

    // 0 is left heavy, 1 level, 2 right heavy. The sound marks a change between them, not a change
    // in the amount.
    const int32_t tilt = left > right ? 0 : left == right ? 1 : 2;
    if (tilt != t->work[BALANCE_WORK_TILT]) {
        t->work[BALANCE_WORK_TILT] = tilt;
        se_play_entry(se_entry_for_id(BALANCE_SOUND_TILT), BALANCE_SOUND_TILT, TILT_PRIORITY, TILT_VOLUME, TILT_PITCH,
                      0.5f);
    }
    // Without weights there is no scale: the beam stays level.
    float bias = 0.0f;
    // Positive tips to the right. With a scale of 10 a difference of 20 asks for 2 degrees, and
    // 100 or more reaches the limit. The count test also keeps the zero scale of an empty balance
    // out of the division.
    if (t->work[BALANCE_WORK_COUNT] > 0)
        bias = std::clamp(float(int16_t(right - left)) / t->floats[BALANCE_FLOAT_SCALE], -BEAM_LIMIT, BEAM_LIMIT);
    // Speed is set only when the target changes; setting it every time would restart the swing and
    // undo the damping.
    if (bias != t->floats[BALANCE_FLOAT_TARGET]) {
        t->floats[BALANCE_FLOAT_SPEED] = (bias - t->floats[BALANCE_FLOAT_ANGLE]) * BEAM_PULL;
        t->floats[BALANCE_FLOAT_TARGET] = bias;
    }
}

void register_pan(Task* t, int id, uint8_t follower_ptr, float sx, float sy)
{
    Task* follower = creature_proxy(t, follower_ptr);
    const AnimPartState* p = part(t, id);
    const PanPoint at = pan_point(t, id);
    const float x = sx + at.x, y = sy + at.y;
    // The follower owns the box so that contact can be told apart by pan; player_on_pan() reads it
    // there. Without one the balance owns it and the feet test has to do. The pan's last movement
    // goes along with the box.
    coll_solidbox_add(x + PAN_SOLID.x, y + PAN_SOLID.y, PAN_SOLID.width, PAN_SOLID.height, 0.0f, 0.0f, 0.0f,
                      follower ? follower : t, p ? p->step_x : 0.0f, p ? p->step_y : 0.0f, 0);
    if (follower)
        hitbox_register(HITBOX_WEAPON_TARGET, 1, x + PAN_GUARD.x, y + PAN_GUARD.y, PAN_GUARD.width, PAN_GUARD.height,
                        follower, 0, 0, 0);
}

}  // namespace

void balance13_create(Task* t)
{
    creature_init(t, balance_look);
    // Cleared before the model, weights and followers are stored, so slots that stay unfilled read
    // as null.
    for (void*& p : t->ptrs)
        p = nullptr;
    AnimInstance* m = anim_create(BALANCE_SET);
    t->ptrs[BALANCE_PTR_MODEL] = m;
    if (m) {
        anim_set_key(0, m);
        // Links the jointed parts to their parents; the move itself never runs.
        anim_tween_next_key(m, 1.0f);
        for (int id = 0; id <= BALANCE_PART_RIGHT_PAN; id++) {
            if (AnimPartState* p = m->parts_by_id[id])
                p->step_x = p->step_y = p->step_angle = 0.0f;
        }
    }
    // More than seven would read the player's mass and the flags as masses.
    const int32_t asked = std::clamp(t->ints[0], 0, int32_t(BALANCE_MAX_WEIGHTS));
    int32_t total = t->ints[BALANCE_PARAM_PLAYER_MASS], made = 0;
    for (int32_t k = 0; k < asked; k++) {
        // The order of the pushes is what the weight reads back: ints[0] its picture, ints[1] its
        // mass, ptrs[0] the balance. They must come before the spawn.
        task_push_int(BALANCE_FIRST_WEIGHT_CELL + k);
        task_push_int(t->ints[k + 1]);
        task_push_ptr(t);
        creature_spawn_at(t->x, t->y);
        Task* w = slot_spawn(t->list, balance13_weight_create);
        // A weight the pool could not give is left out, so the puzzle can still resolve.
        if (!creature_made(w))
            continue;
        w->view = t->view;
        // Stored without gaps, so the next index can run from 0 to the count made even if a spawn
        // failed. The failed weight's mass stays out of the total too.
        t->ptrs[BALANCE_PTR_WEIGHTS + made++] = w;
        total += t->ints[k + 1];
    }
    t->work[BALANCE_WORK_COUNT] = made;
    // A total of 0 would make the scale 0 and later divide by it.
    t->work[BALANCE_WORK_TOTAL_MASS] = total == 0 ? 1 : total;
    // Starts as level, so an evenly loaded balance makes no tilt sound on its first weighing.
    t->work[BALANCE_WORK_TILT] = 1;
    // Half the mean mass per weight, with the player's mass in the sum: 10 for the player and
    // weights of 10, 20 and 20 give 60 / 3 x 0.5 = 10 units per degree.
    t->floats[BALANCE_FLOAT_SCALE] = made > 0 ? float(t->work[BALANCE_WORK_TOTAL_MASS]) / float(made) * 0.5f : 0.0f;
    creature_proxy(t, BALANCE_PTR_LEFT_FOLLOWER);
    creature_proxy(t, BALANCE_PTR_RIGHT_FOLLOWER);
}

bool balance13_update(Task* t)
{
    obj_refresh_scroll(t);
    puzzle_step(t);
    beam_step(t);
    return true;
}

void balance13_queue_draw(Task* t)
{
    // The totals freeze once the puzzle is solved, so stepping on a pan afterwards no longer moves
    // the beam or makes a sound. This relies on the solved and done states being numbered after
    // the others.
    if (t->state < BALANCE_SOLVED)
        weigh(t);
    drawq_enqueue_self(t);
}

void balance13_register_boxes(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    coll_solidbox_add(sx + BASE_SOLID.x, sy + BASE_SOLID.y, BASE_SOLID.width, BASE_SOLID.height, 0.0f, 0.0f, 0.0f, t,
                      0.0f, 0.0f, 0);
    hitbox_register(HITBOX_WEAPON_TARGET, 1, sx + BASE_GUARD.x, sy + BASE_GUARD.y, BASE_GUARD.width,
                    BASE_GUARD.height, t, 0, 0, 0);
    register_pan(t, BALANCE_PART_LEFT_PAN, BALANCE_PTR_LEFT_FOLLOWER, sx, sy);
    register_pan(t, BALANCE_PART_RIGHT_PAN, BALANCE_PTR_RIGHT_FOLLOWER, sx, sy);
}

bool balance13_hit(Task* t)
{
    // One clink for each box that turned a weapon away.
    int clinks = t->attack_hit == 1 ? 1 : 0;
    // The pans' boxes belong to the followers, so their hits have to be read from them. One blow
    // across the base and both pans gives three clinks.
    for (uint8_t ptr : {uint8_t(BALANCE_PTR_LEFT_FOLLOWER), uint8_t(BALANCE_PTR_RIGHT_FOLLOWER)}) {
        const Task* f = static_cast<const Task*>(t->ptrs[ptr]);
        clinks += f && f->attack_hit > 0 ? 1 : 0;
    }
    for (int i = 0; i < clinks; i++)
        se_play(BALANCE_SOUND_CLINK, CREATURE_SOUND_PRIORITY);
    return true;
}

void balance13_weight_create(Task* t)
{
    Task* balance = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, weight_look);
    t->anim_seq = uint16_t(t->ints[0]);
    creature_hold_parent(t, balance, WEIGHT_LINK);
}

bool balance13_weight_update(Task* t)
{
    // Tested first because the cases below read the balance's position and parts; a weight ends
    // with its balance.
    if (!creature_parent_alive(t, WEIGHT_LINK))
        return false;
    const Task* balance = static_cast<const Task*>(t->ptrs[WEIGHT_LINK.ptr]);
    obj_refresh_scroll(t);
    float& speed = t->floats[BALANCE_WEIGHT_FLOAT_SPEED];
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    switch (t->state) {
    case BALANCE_WEIGHT_HOVER: break;
    case BALANCE_WEIGHT_APPEAR:
        // From here the weight is drawn. It starts 40 px above the top of the screen, so it slides
        // in from outside.
        t->draw_fn = balance13_weight_draw;
        t->queue_draw_fn = drawq_enqueue_layered;
        t->x = t->draw_x + HOVER_X;
        t->y = t->draw_y + START_Y;
        speed = t->floats[BALANCE_WEIGHT_FLOAT_FALL] = 0.0f;
        t->state = BALANCE_WEIGHT_INTO_VIEW;
        break;
    case BALANCE_WEIGHT_INTO_VIEW:
        speed = std::min(speed + WEIGHT_STEP, INTO_VIEW_TOP_SPEED);
        t->y += speed;
        // With a still view the 100 px take 29 updates: 75 px while speeding up to 6, then 6 px at
        // a time. The overshoot is cut back to the hover height.
        if (t->y - t->draw_y > HOVER_Y) {
            t->y = t->draw_y + HOVER_Y;
            speed = 0.0f;
            t->state = BALANCE_WEIGHT_HOVER;
        }
        break;
    case BALANCE_WEIGHT_TO_LEFT:
    case BALANCE_WEIGHT_TO_RIGHT: {
        // The two flight states must be numbered one after the other, left first, to index this
        // table.
        const float target_x = PAN_SCREEN_X[t->state - BALANCE_WEIGHT_TO_LEFT];
        speed = std::min(speed + WEIGHT_STEP, FLIGHT_TOP_SPEED);
        // Aimed anew every update from the present screen position, so the weight still heads for
        // its point if the view scrolls.
        float d = std::atan2(PAN_SCREEN_Y - sy, target_x - sx);
        if (d < 0.0f)
            d += TWO_PI;
        t->x += std::cos(d) * speed;
        t->y += std::sin(d) * speed;
        if (t->y - t->draw_y > PAN_SCREEN_Y) {
            t->x = t->draw_x + target_x;
            t->y = t->draw_y + PAN_SCREEN_Y;
            // Only the downward part carries into the fall. Flying left from the hover point at 8
            // px per update the slope is 60 in 143, which leaves about 3.35.
            speed = std::sin(d) * speed;
            t->state = BALANCE_WEIGHT_HOVER;
        }
        break;
    }
    case BALANCE_WEIGHT_FALLING: {
        speed = std::min(speed + WEIGHT_STEP, FLIGHT_TOP_SPEED);
        t->y += speed;
        float& fall = t->floats[BALANCE_WEIGHT_FLOAT_FALL];
        // The probe begins on the update after the distance passes 40; up to then the fall ignores
        // what lies below.
        if (fall <= FREE_FALL) {
            fall += speed;
            break;
        }
        // The probe reaches down by the pile height, so the weight's bottom and not its point
        // meets the pan. The same height is what makes later weights rest differently.
        const float d = coll_floor_distance(nullptr, t, WEIGHT_FOOT.x, WEIGHT_FOOT.y, int32_t(WEIGHT_FOOT.width),
                                            int32_t(t->floats[BALANCE_WEIGHT_FLOAT_PILE]));
        if (d < 0.0f) {
            // A negative distance is how far the bottom has sunk in; adding it lifts the weight
            // back onto the surface.
            t->y += d;
            const PanPoint pan = pan_point(balance, t->work[BALANCE_WEIGHT_WORK_PAN]);
            // Measured after the lift and against the pan's centre, so a riding weight needs
            // nothing more than the pan's position to keep its place.
            t->floats[BALANCE_WEIGHT_FLOAT_OX] = t->x - (balance->x + pan.x);
            t->floats[BALANCE_WEIGHT_FLOAT_OY] = t->y - (balance->y + pan.y);
            t->state = BALANCE_WEIGHT_RIDING;
        }
        break;
    }
    default: {
        // The position is rebuilt from the pan each time instead of adding steps, so no error
        // builds up as the beam swings.
        const PanPoint pan = pan_point(balance, t->work[BALANCE_WEIGHT_WORK_PAN]);
        t->x = balance->x + pan.x + t->floats[BALANCE_WEIGHT_FLOAT_OX];
        t->y = balance->y + pan.y + t->floats[BALANCE_WEIGHT_FLOAT_OY];
        break;
    }
    }
    return true;
}

void balance13_weight_draw(Task* t)
{
    gx_set_blend_preset(2);
    // Drawn from 20 px left of and above the weight's point.
    anim_draw_cell(BALANCE_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, WEIGHT_DRAW, WEIGHT_DRAW);
}
