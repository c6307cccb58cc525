/*
 * Raises mudmen from an unseen spawner and runs each one as a state machine. The spawner counts
 * frames and hands its parameters to the mudmen it makes; a mudman holds a link back and reports
 * its end, which frees a place and lets a limited spawner finish. After fading in, a mudman moves
 * between walking, turning, climbing, falling and sinking out of sight to emerge elsewhere. In
 * these states anim_seq holds the current key, not the sequence number, and WORK_COUNT is a timer
 * the states share. That is why start_walking, start_turning and start_sinking reset both together
 * with the state.
 */
#include "creatures/mudman_spawner.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/walker.h"

namespace {

// The spawner is held as a pointer slot paired with a serial slot, so creature_hold_parent and
// creature_report_to_parent must both be given this same link.
constexpr CreatureParentLink SPAWNER_LINK = {MUDMAN_PTR_SPAWNER, MUDMAN_WORK_SPAWNER_SERIAL};
constexpr CreatureRect BODY = {10, 10, 20, 30};
constexpr float MOVE_X = 10.0f, MOVE_W = 20.0f, MOVE_H = 40.0f;
constexpr float FALL_FEET_X = 11.0f;
constexpr int32_t FALL_FEET_W = 18;
constexpr float EMERGE_FLOOR_W = 30.0f;
constexpr CreatureRect FLOOR_BOX = {10, 0, 20, 40};
constexpr float SNAP = 10.0f;
constexpr float SCREEN_SNAP_BOTTOM = 460.0f, SCREEN_AIR_BOTTOM = 440.0f;
constexpr float SINK_BELOW = 100.0f, SINK_RIGHT_OF = 120.0f;
constexpr float CLIMB_BOX = 40.0f, LADDER_TOP_STEP = 20.0f;
// All three scale with the speed level e. Level 0 gives speed 0.25, a key wait of 9 and an
// animation time of 3; level 2 gives 0.75, 3 and 1, so the legs keep up with the ground covered.
constexpr float SPEED_STEP = 0.25f, KEY_FRAMES = 9.0f, ANIM_FRAMES = 3.0f;
constexpr float FALL_STEP = 0.12f, FALL_MAX = 4.5f;
constexpr int32_t STAND_DEPTH = 6;
// Walking steps before a sink may be drawn for. The counter has to fall below 0, so 300 allows the
// first draw on the 301st step and a failed draw puts it off for 61 more.
constexpr int32_t SINK_AFTER_EMERGING = 300, SINK_AFTER_LADDER = 20, SINK_AFTER_MISS = 60;
constexpr int32_t HIDDEN_FRAMES = 60, EMERGE_RETRY = 10;
constexpr int32_t EMERGE_KEY_FRAMES = 2, EMERGE_KEYS = 6, CLIMB_KEYS = 6, SINK_KEYS = 5;
constexpr int32_t WINDOW = 60;
constexpr float DEFEAT_X = 20.0f, DEFEAT_Y = 18.0f, DRAW_Y = -4.0f;

// The free spot a sunk mudman rises at: a free 39 x 39 cell square with ground
// under its middle and no solid box at its centre.
constexpr int EMERGE_COLUMNS = 30, EMERGE_FIRST_ROWS = 20, EMERGE_LAST_ROW = 21;
constexpr int32_t EMERGE_SQUARE = 39;
constexpr float GROUND_X = 10.0f;
constexpr int32_t GROUND_W = 19, GROUND_H = 5;
constexpr float CENTRE = 19.0f;

constexpr CreatureSound SOUND_RAISED = {78, 1.0f, -225.0f};
constexpr CreatureSound SOUND_GROUND = {125, 1.0f, -200.0f};  // sinking or emerging
constexpr int SOUND_LANDS = 52;

enum : uint16_t {
    SEQ_WALK = 1,  // + direction
    SEQ_TURN = 3,  // from direction 0; 4 from direction 1
    SEQ_CLIMB = 5,
    SEQ_SINK = 6,     // + direction
    SEQ_EMERGE = 8,   // + direction
    SEQ_LADDER_END = 10,
};

const CreatureLook mudman_look = {
    .depth_offset = 2,
    .layer = -5,
    .sheet = CreatureSheet::system2,
    .colour = {0, 0, 0, 0},
    .facing_param = -1,
    .work_slots = 8,
    .float_slots = 6,
    .update = mudman_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = mudman_hit,
    .draw = mudman_draw,
    .destroy = mudman_destroy,
    .post_update = mudman_post_update,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[MUDMAN_PTR_MODEL]);
}

int32_t direction(const Task* t)
{
    return t->work[MUDMAN_WORK_DIRECTION];
}

void show(Task* t, uint16_t seq, uint16_t key = 0)
{
    anim_set_sequence(seq, model(t), key);
}
void show_by_direction(Task* t, uint16_t first, uint16_t key = 0)
{
    show(t, uint16_t(first + (direction(t) != 0 ? 1 : 0)), key);
}

// A wait of n holds a key for n + 1 frames: the wait of 3 in sinking() is a key of 4 frames.
bool key_step_over(Task* t, int32_t frames)
{
    return creature_timer_over(t, frames);
}

int32_t key_step(const Task* t)
{
    return t->work[MUDMAN_WORK_KEY_STEP];
}

void start_falling(Task* t)
{
    t->work[MUDMAN_WORK_COUNT] = 0;
    t->floats[MUDMAN_FLOAT_VY] = 0.0f;
    t->state = MUDMAN_FALLING;
}

void start_turning(Task* t)
{
    t->anim_seq = 0;
    t->state = MUDMAN_TURNING;
    t->work[MUDMAN_WORK_COUNT] = 0;
    show_by_direction(t, SEQ_TURN);
}

void start_walking(Task* t)
{
    t->anim_seq = 0;
    t->work[MUDMAN_WORK_COUNT] = 0;
    t->state = MUDMAN_WALKING;
    show_by_direction(t, SEQ_WALK);
}

// Plays no sound itself, since the callers differ: walking() adds the ground sound and falling()
// the landing sound.
void start_sinking(Task* t)
{
    t->state = MUDMAN_SINKING;
    t->anim_seq = 0;
    t->work[MUDMAN_WORK_COUNT] = 0;
    show_by_direction(t, SEQ_SINK);
}

// Off a ladder: the sinking timer short, the walked frames counted again.
void off_ladder(Task* t)
{
    t->work[MUDMAN_WORK_SINK] = SINK_AFTER_LADDER;
    t->work[MUDMAN_WORK_WALKED] = 0;
    t->anim_seq = 0;
}

// True when the step moved the mudman along (its motion is then reported).
bool walking(Task* t)
{
    t->work[MUDMAN_WORK_WALKED]++;
    // A non-zero result means the way is blocked. The turn begins at once and false is returned,
    // so the step is not reported as motion.
    if (coll_move_simple(uint8_t(direction(t) != 0), t, t->floats[MUDMAN_FLOAT_SPEED], MOVE_X, 0.0f, MOVE_W,
                         MOVE_H) != 0) {
        start_turning(t);
        return false;
    }
    int32_t& sink = t->work[MUDMAN_WORK_SINK];
    sink--;
    // The counter keeps falling while the mudman is too high or too far left on the screen, so the
    // draw comes on the first step at which all three conditions hold.
    if (creature_screen_y(t) > SINK_BELOW && sink < 0 && creature_screen_x(t) > SINK_RIGHT_OF) {
        const int r = rng_below(10);
        // Four of the ten draws sink it, a 40 percent chance. The other six set the counter to 60
        // and the walk goes on.
        if (r == 0 || r == 1 || r == 3 || r == 8) {
            start_sinking(t);
            creature_play(SOUND_GROUND);
            return false;
        }
        sink = SINK_AFTER_MISS;
    }
    if (creature_ladder_half(t)) {
        switch (creature_ladder_choice(t, t->work[MUDMAN_WORK_WALKED])) {
        case CreatureLadder::up:
            t->state = MUDMAN_CLIMBING_UP;
            t->anim_seq = 0;
            show(t, SEQ_CLIMB);
            t->work[MUDMAN_WORK_COUNT] = 0;
            return false;
        case CreatureLadder::down:
            // Going down needs an extra state: the ladder end pose is held for one key wait before
            // MUDMAN_CLIMBING_DOWN takes over. Going up starts climbing at once.
            t->state = MUDMAN_STEPPING_DOWN;
            t->anim_seq = 0;
            show(t, SEQ_LADDER_END);
            t->work[MUDMAN_WORK_COUNT] = 0;
            return false;
        case CreatureLadder::none:
            break;
        }
    }
    anim_frame_timer(model(t), t->floats[MUDMAN_FLOAT_ANIM_SPEED]);
    return true;
}

void turning(Task* t)
{
    if (!key_step_over(t, key_step(t)))
        return;
    t->anim_seq++;
    if (t->anim_seq == 1) {
        anim_set_key(1, model(t));
    } else if (t->anim_seq == 2) {
        // The direction flips only when the second key has run out, because the turn sequence was
        // picked by the old direction. The walk sequence chosen just below must already see the
        // new one.
        t->work[MUDMAN_WORK_DIRECTION] ^= 1;
        t->anim_seq = 0;
        t->state = MUDMAN_WALKING;
        show_by_direction(t, SEQ_WALK);
    }
}

void sinking(Task* t)
{
    // Keys 0 to 2 last 4 frames, key 3 lasts 3 and key 4 lasts 2.
    const int32_t key = t->anim_seq;
    // The whole sink takes 4 + 4 + 4 + 3 + 2 = 17 frames before the mudman is hidden.
    const int32_t wait = key < 3 ? 3 : key == 3 ? 2 : 1;
    if (!key_step_over(t, wait))
        return;
    t->anim_seq++;
    anim_set_key(t->anim_seq, model(t));
    if (t->anim_seq == SINK_KEYS) {
        t->state = MUDMAN_HIDDEN;
        t->anim_seq = 0;
        t->work[MUDMAN_WORK_COUNT] = 0;
    }
}

void hidden(Task* t)
{
    if (t->work[MUDMAN_WORK_COUNT] <= HIDDEN_FRAMES)
        return;
    if (!mudman_find_emerge_spot(t)) {
        // Taking 10 off the count spaces out the searches: a failure at 61 leaves 51, and the next
        // search waits until the count is above 60 again.
        t->work[MUDMAN_WORK_COUNT] -= EMERGE_RETRY;
        return;
    }
    t->work[MUDMAN_WORK_DIRECTION] = rng_below(2);
    show_by_direction(t, SEQ_EMERGE);
    t->anim_seq = 0;
    t->work[MUDMAN_WORK_COUNT] = 0;
    t->state = MUDMAN_EMERGING;
    creature_play(SOUND_GROUND);
}

void emerging(Task* t)
{
    if (!key_step_over(t, EMERGE_KEY_FRAMES))
        return;
    // Keys 0 to 6 each wait their turn, seven waits in all, before walking starts with a full sink
    // timer.
    if (t->anim_seq < EMERGE_KEYS) {
        t->anim_seq++;
        anim_set_key(t->anim_seq, model(t));
        return;
    }
    start_walking(t);
    t->work[MUDMAN_WORK_SINK] = SINK_AFTER_EMERGING;
}

bool falling(Task* t)
{
    float& vy = t->floats[MUDMAN_FLOAT_VY];
    // The limit is tested before the step is added, so the speed settles slightly above it: 37
    // steps give 4.44, the 38th gives 4.56, and there it stays.
    if (vy < FALL_MAX)
        vy += FALL_STEP;
    t->floats[MUDMAN_FLOAT_VY_COPY] = vy;
    t->y += vy;
    // Falling below the screen ends the mudman. This is tested before the floor, so a floor lower
    // than that is not landed on.
    if (t->y - t->draw_y > SCREEN_AIR_BOTTOM)
        return false;
    // A negative distance means the feet are already inside the floor by that much, so adding it
    // lifts the mudman back onto the surface.
    const float d = coll_floor_distance(nullptr, t, FALL_FEET_X, 0.0f, FALL_FEET_W, int32_t(MOVE_H));
    if (d < 0.0f) {
        // A landing always ends in a sink.
        t->y += d;
        start_sinking(t);
        se_play(SOUND_LANDS, CREATURE_SOUND_PRIORITY);
    }
    return true;
}

// The ladder has ended under or over it: it falls, turned as before.
void off_ladder_falling(Task* t)
{
    show_by_direction(t, SEQ_TURN);
    off_ladder(t);
    t->floats[MUDMAN_FLOAT_VY] = 0.0f;
    t->state = MUDMAN_FALLING;
}

void climbing(Task* t)
{
    const bool down = t->state == MUDMAN_CLIMBING_DOWN;
    switch (coll_vertical_probe(t, down, t->floats[MUDMAN_FLOAT_SPEED], 0, 0, int32_t(CLIMB_BOX),
                                int32_t(CLIMB_BOX))) {
    case COLL_VPROBE_STOPPED:
        // The climb goes on with this result. Keys 0 to 5 run forward on the way up and backward
        // on the way down, so 0 is followed by 5 when descending.
        if (key_step_over(t, key_step(t))) {
            if (down)
                t->anim_seq = t->anim_seq == 0 ? uint16_t(CLIMB_KEYS - 1) : uint16_t(t->anim_seq - 1);
            else
                t->anim_seq = uint16_t((t->anim_seq + 1) % CLIMB_KEYS);
            anim_set_key(t->anim_seq, model(t));
        }
        break;
    case COLL_VPROBE_LANDED:
        if (down) {
            start_walking(t);
            off_ladder(t);
        } else {
            // At the top the mudman is still below the upper floor. It shows the ladder end pose
            // for one key wait, and MUDMAN_LEAVING_TOP then lifts it by 20 and lets it walk.
            show(t, SEQ_LADDER_END);
            off_ladder(t);
            t->work[MUDMAN_WORK_COUNT] = 0;
            t->state = MUDMAN_LEAVING_TOP;
        }
        break;
    case COLL_VPROBE_HELD:
        t->work[MUDMAN_WORK_COUNT] = 0;
        // Held on the ladder, it turns round and climbs the other way instead of waiting.
        t->state = down ? MUDMAN_CLIMBING_UP : MUDMAN_CLIMBING_DOWN;
        break;
    default:
        off_ladder_falling(t);
        break;
    }
}

bool fading_in(Task* t)
{
    // The sum is made as an int and capped before it is narrowed, since 255 + 5 would wrap to 4 in
    // a byte.
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::min(c[3] + 5, 255));
    if (creature_alpha(t) < 255)
        return true;
    t->depth = object_depth_base + STAND_DEPTH;
    t->z = float(int16_t(t->depth));
    t->work[MUDMAN_WORK_COUNT] = 0;
    t->work[MUDMAN_WORK_SINK] = SINK_AFTER_EMERGING;
    t->anim_seq = 1;
    t->state = MUDMAN_TURNING;
    // The second half of a turn toward the other side brings it back round.
    show(t, direction(t) != 0 ? uint16_t(SEQ_TURN) : uint16_t(SEQ_TURN + 1), 1);
    // Flipped here because turning() flips it again at the end. A mudman made with direction 0
    // shows sequence 4, holds direction 1 during the half turn and walks off with 0 as asked.
    t->work[MUDMAN_WORK_DIRECTION] ^= 1;
    return true;
}

// The spawner hears of the end once: one fewer alive, one more gone, and its
// actions for a defeat.
void report_end(Task* t, bool defeated)
{
    // A null result means there is no spawner to tell or the end was told before, so GONE is not
    // raised twice for one mudman.
    if (Task* spawner = creature_report_to_parent(t, SPAWNER_LINK, MUDMAN_SPAWNER_WORK_ALIVE, defeated))
        spawner->work[MUDMAN_SPAWNER_WORK_GONE]++;
}

void raise_mudman(Task* spawner)
{
    creature_spawn_at(spawner->x, spawner->y);
    // The pushes fill the mudman's ints in order: the direction becomes int 0, and spawner
    // parameters 3 to 7 become ints 1 to 5. Changing the order here changes what mudman_create and
    // mudman_hit read.
    task_push_int(rng_below(2));
    for (int i = 3; i <= 7; i++)
        task_push_int(spawner->ints[i]);
    task_push_ptr(spawner);
    Task* m = slot_spawn(spawner->list, mudman_create);
    if (!creature_made(m))
        return;  // a full pool: nothing to count, tried again after the wait
    m->view = spawner->view;
    creature_play(SOUND_RAISED);
    spawner->work[MUDMAN_SPAWNER_WORK_ALIVE]++;
    const int32_t total = spawner->ints[2];
    // STARTED is counted only when there is a total. With a total of 0 or less the spawner never
    // becomes spent and goes on raising mudmen.
    if (total > 0 && ++spawner->work[MUDMAN_SPAWNER_WORK_STARTED] >= total)
        spawner->state = MUDMAN_SPAWNER_SPENT;
}

}  // namespace

// ---- the spawner ----

void mudman_spawner_create(Task* t)
{
    creature_spawner_init(t, mudman_spawner_update);
    t->state = MUDMAN_SPAWNING;
    for (int i = MUDMAN_SPAWNER_WORK_COUNT; i <= MUDMAN_SPAWNER_WORK_STARTED; i++)
        t->work[i] = 0;
}

bool mudman_spawner_update(Task* t)
{
    int32_t& count = t->work[MUDMAN_SPAWNER_WORK_COUNT];
    switch (t->state) {
    case MUDMAN_SPAWNING:
        if (!flag_run_conditions(t)) {
            // The count survives this update and is cleared in the waiting state only if the
            // conditions still fail, so a gap of a single update does not restart the wait.
            t->state = MUDMAN_SPAWNER_WAITING;
        } else if (t->work[MUDMAN_SPAWNER_WORK_ALIVE] >= t->ints[1]) {
            // While the limit is reached the count is held at 0, so a freed place is filled after
            // a full wait and not at once.
            count = 0;
        } else if (++count > t->ints[0]) {
            count = 0;
            raise_mudman(t);
        }
        return true;
    case MUDMAN_SPAWNER_SPENT:
        // Spent means all have been raised, not that all are gone. The spawner must outlive its
        // last mudman to receive the report and run its actions.
        return t->work[MUDMAN_SPAWNER_WORK_GONE] < t->ints[2];
    default:
        if (flag_run_conditions(t))
            t->state = MUDMAN_SPAWNING;
        else
            count = 0;
        return true;
    }
}

// ---- a mudman ----

void mudman_create(Task* t)
{
    creature_init(t, mudman_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[MUDMAN_PTR_SPAWNER]), SPAWNER_LINK);
    AnimInstance* m = anim_create(MUDMAN_SET);
    t->ptrs[MUDMAN_PTR_MODEL] = m;
    anim_set_key(0, m);
    // A level below 0 would divide by zero.
    const int32_t e = std::max(t->ints[2], 0);
    // The division is cut to a whole number: level 1 gives 9 / 2 = 4. Levels above 8 give a wait
    // of 0.
    t->work[MUDMAN_WORK_KEY_STEP] = int32_t(KEY_FRAMES / float(e + 1));
    t->floats[MUDMAN_FLOAT_SPEED] = SPEED_STEP * float(e + 1);
    t->floats[MUDMAN_FLOAT_ANIM_SPEED] = ANIM_FRAMES / float(e + 1);
    t->work[MUDMAN_WORK_DIRECTION] = t->ints[0] != 0 ? 1 : 0;
    t->state = MUDMAN_FADING_IN;
}

bool mudman_update(Task* t)
{
    const float x0 = t->x, y0 = t->y;
    creature_walker_frame(t, MUDMAN_FLOAT_DX, MUDMAN_WORK_WINDOW);
    if (t->state == MUDMAN_WALKING || t->state == MUDMAN_TURNING) {
        // Only a walking or turning mudman is kept on the floor; climbing, falling and sinking
        // manage their own height. A result other than held ends this update, and it keeps the
        // mudman alive only if it has begun to fall.
        const CreatureFloor f = creature_follow_floor(t, FLOOR_BOX, SCREEN_SNAP_BOTTOM, start_falling);
        if (f != CreatureFloor::held)
            return f == CreatureFloor::falls;
    }
    bool moved = false;
    switch (t->state) {
    case MUDMAN_FADING_IN:
        return fading_in(t);
    case MUDMAN_WALKING:
        moved = walking(t);
        break;
    case MUDMAN_TURNING:
        turning(t);
        break;
    case MUDMAN_SINKING:
        sinking(t);
        break;
    case MUDMAN_HIDDEN:
        hidden(t);
        break;
    case MUDMAN_EMERGING:
        emerging(t);
        break;
    case MUDMAN_FALLING:
        if (!falling(t))
            return false;
        moved = true;
        break;
    case MUDMAN_CLIMBING_UP:
    case MUDMAN_CLIMBING_DOWN:
        climbing(t);
        break;
    case MUDMAN_STEPPING_DOWN:
        if (key_step_over(t, key_step(t))) {
            t->state = MUDMAN_CLIMBING_DOWN;
            // Descending plays the climb backward, so it begins at the last key, 5.
            t->anim_seq = CLIMB_KEYS - 1;
            show(t, SEQ_CLIMB, CLIMB_KEYS - 1);
        }
        break;
    case MUDMAN_LEAVING_TOP:
        if (key_step_over(t, key_step(t))) {
            t->y -= LADDER_TOP_STEP;
            start_walking(t);
            off_ladder(t);
        }
        break;
    case MUDMAN_DEFEATED:
    default:
        fx_spawn_ray_flash(0, t->x + DEFEAT_X, t->y + t->floats[MUDMAN_FLOAT_VY] + DEFEAT_Y, MUDMAN_SET,
                           MUDMAN_FLASH_CELL, int16_t(direction(t)));
        // Reported as a defeat before returning false, so that the later report from
        // mudman_destroy, which says it was no defeat, finds the matter settled.
        report_end(t, true);
        slot_release(t, t->life);
        return false;
    }
    // The motion recorded here is what mudman_hit compares with the blow's side. Turning and
    // climbing do not record any.
    if (moved) {
        t->floats[MUDMAN_FLOAT_DX] = t->x - x0;
        t->floats[MUDMAN_FLOAT_DY] = t->y - y0;
    }
    return true;
}

bool mudman_hit(Task* t)
{
    const HitRule rule = {
        .spark = BODY,
        .before_damage =
            [](Task* self, int32_t) {
                return creature_direction_window(self, self->work[MUDMAN_WORK_WINDOW], WINDOW,
                                                 self->floats[MUDMAN_FLOAT_DX], self->floats[MUDMAN_FLOAT_DY]);
            },
        .dying_state = MUDMAN_DEFEATED,
        .point_x = DEFEAT_X,
        .point_y = t->floats[MUDMAN_FLOAT_VY] + DEFEAT_Y,
        .drop_kind = uint8_t(t->ints[1]),
        .drop_flag = t->ints[5],
    };
    creature_after_hit(t, rule);
    return true;
}

void mudman_post_update(Task* t)
{
    const int32_t s = t->state;
    // No body is registered while it fades in, sinks, hides or emerges, so it neither takes blows
    // nor hurts by contact in those states.
    if (t->life > 0 && s != MUDMAN_SINKING && s != MUDMAN_FADING_IN && s != MUDMAN_HIDDEN && s != MUDMAN_EMERGING)
        creature_register_pair(t, BODY, t->ints[4]);
}

void mudman_draw(Task* t)
{
    if (t->state == MUDMAN_HIDDEN)
        return;
    gx_set_blend_preset(2);
    anim_draw_parts(t, model(t), 0.0f, DRAW_Y, 0.0f, 0.0f, 0);
}

void mudman_destroy(Task* t)
{
    report_end(t, false);  // a defeated mudman has already reported
    anim_free(model(t));
    t->ptrs[MUDMAN_PTR_MODEL] = nullptr;
    slot_release(t, t->life);
}

// Tries one random column, downward from a random row, in steps of 20 pixels. Column 4 and row 7
// test the square at 80, 140, the ground strip at 90, 179 and the centre at 99, 159. On failure
// the position is left alone and hidden() tries again later.
bool mudman_find_emerge_spot(Task* t)
{
    const int c = rng_below(EMERGE_COLUMNS);
    const int r0 = rng_below(EMERGE_FIRST_ROWS);
    const float sx = float(20 * c);
    for (int i = r0; i <= EMERGE_LAST_ROW; i++) {
        const float sy = float(20 * i);
        if (coll_rect_solid(sx, sy, EMERGE_SQUARE, EMERGE_SQUARE) >= COLL_TERRAIN_BIT)
            continue;
        if (coll_rect_solid(sx + GROUND_X, sy + float(EMERGE_SQUARE), GROUND_W, GROUND_H) < COLL_TERRAIN_BIT)
            continue;
        if (coll_solidbox_hit_point(sx + CENTRE, sy + CENTRE, t))
            continue;
        // The tests above use screen coordinates; adding the scroll turns them into a world
        // position. It must be stored before the floor is measured, because the distance is taken
        // from the task.
        t->x = sx + t->draw_x;
        t->y = sy + t->draw_y;
        const float d = coll_floor_distance(nullptr, t, MOVE_X, 0.0f, int32_t(EMERGE_FLOOR_W), int32_t(MOVE_H));
        if (d > -SNAP && d < SNAP)
            t->y += d;
        return true;
    }
    return false;
}
