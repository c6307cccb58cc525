// Guardian 3's ride controller: it slides the corridor in, runs the approach,
// sways the corridor between five lanes during the fight, owns the looping ride
// sound and ends the room with a white fade; and the projection every object of
// the ride places itself by.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/bossroom.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "render/fade.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr float PI = 3.14159265358979f;

enum : int32_t {
    SE_RIDE = 55,
    SE_RIDE_PRIORITY = 50,
    SE_PRIORITY = 15,
    RIDE_PITCH = -125,
    START_PITCH = -400,
    END_PITCH = -200,
    FAST_VOLUME = 115,
    FULL_VOLUME = 127,
    SLOW_RAMP_GAP = 10,   // the slow ramp steps once its counter passes this
    FADE_OUT_GAP = 4,
    SWAY_AFTER = 520,
    SWAY_RETRY = 60,
    LANES = 5,
    CENTRE_LANE = 2,
    RAFT_LIST = 3,
    BODY_LIST = 15,
    SPLASH_LIST = 15,
    SPLASH_KIND_SINK = 6,
    ACTION_SINK = 2,      // the player action's state that starts the sinking
    ACTION_PAST = 3,      // beyond this the action has sunk
    SPRINT_TURN = 210,
    SPRINT_END = 450,
    FADE_AFTER = 60,
};

constexpr float SLIDE_STEP = 0.025f, SLIDE_TOP = 10.0f, SLIDE_FROM = -650.0f;
constexpr float APPROACH_SPEED = 3.0f, APPROACH_RATE = 0.0125f, FIGHT_SPEED = 4.0f, FIGHT_RATE = 0.0625f;
constexpr float VANISH_STEP = 1.25f, VANISH_Y = 240.0f, VANISH_START_Y = 390.0f;
constexpr float SETTLE_SPEED = 2.0f, SETTLE_SWAY_RATE = 0.0245f, SPRINT_SLOW = 0.0025f;
constexpr float SPRINT_RISE = -27.0f, SPRINT_SPEED = 5.0f, SPRINT_RATE = 0.25f;
constexpr float SINK_LINE = 372.0f, WATER_Y = 390.0f;
// The index is the lane number from 0 to 4, so the centre lane 2 means no sway. lane_sway_step has
// to keep the lane inside this range before it reads the table.
constexpr float lane_sway[LANES] = {60.0f, 30.0f, 0.0f, -30.0f, -60.0f};

CorridorScenery* scenery(const Task* t)
{
    return static_cast<CorridorScenery*>(t->ptrs[GUARDIAN3_PTR_SCENERY]);
}

// Each call closes the share `rate` of the remaining gap. With a rate between 0 and 1 the value
// nears its target without passing it and slows down on the way: from 0 towards 3 at 0.0125 the
// first step is 0.0375. Code that waits for arrival therefore tests with a tolerance.
float follow(float value, float target, float rate)
{
    return value + (target - value) * rate;
}

int32_t voice(const Task* t)
{
    return t->work[GUARDIAN3_WORK_VOICE];
}

// Raises the volume by one step per call, so the way from silence to 115 takes 115 updates. The
// count lives in the task, so the ramp carries on unbroken from the slide-in into the approach.
void fast_volume(Task* t)
{
    int32_t& v = t->work[GUARDIAN3_WORK_VOLUME];
    if (v < FAST_VOLUME)
        se_voice_set_volume(voice(t), ++v);
}

// The counter has to pass 10 before a step is made, which gives one step in every 11 calls. From
// 115 to 127 that is 12 steps, or 132 calls.
void slow_volume(Task* t)
{
    int32_t& v = t->work[GUARDIAN3_WORK_VOLUME];
    if (v >= FULL_VOLUME)
        return;
    if (++t->work[GUARDIAN3_WORK_SLOW_RAMP] > SLOW_RAMP_GAP) {
        t->work[GUARDIAN3_WORK_SLOW_RAMP] = 0;
        se_voice_set_volume(voice(t), ++v);
    }
}

// One step per call: from the starting -400 to -200 takes 200 calls, after which further calls
// change nothing.
void pitch_ramp(Task* t)
{
    int32_t& p = t->work[GUARDIAN3_WORK_PITCH];
    if (p < END_PITCH)
        se_voice_set_pitch(++p, voice(t));
}

// Rise and scroll speed follow their targets; speed_rate scales the speed's rate.
void follow_rise_speed(Task* t, CorridorScenery* s, float speed_rate = 1.0f)
{
    const float rate = t->floats[GUARDIAN3_FLOAT_RATE];
    s->rise = follow(s->rise, t->floats[GUARDIAN3_FLOAT_RISE_TARGET], rate);
    s->scroll_speed = follow(s->scroll_speed, t->floats[GUARDIAN3_FLOAT_SPEED_TARGET], rate * speed_rate);
}

void ease(Task* t, CorridorScenery* s, float speed_rate = 1.0f)
{
    s->sway = follow(s->sway, t->floats[GUARDIAN3_FLOAT_SWAY_TARGET], t->floats[GUARDIAN3_FLOAT_SWAY_RATE]);
    follow_rise_speed(t, s, speed_rate);
}

// Before the timer has passed 520 nothing happens. After that, draws 1, 4 and 7 raise the lane and
// 2, 8 and 9 lower it; any other draw keeps the lane and tries again later.
void lane_sway_step(Task* t, CorridorScenery* s)
{
    int32_t& timer = t->work[GUARDIAN3_WORK_SWAY_TIMER];
    if (timer <= SWAY_AFTER)
        return;
    int32_t& lane = t->work[GUARDIAN3_WORK_LANE];
    const int r = rng_below(10);
    if (r == 1 || r == 4 || r == 7 || r == 2 || r == 8 || r == 9) {
        const bool right = r == 1 || r == 4 || r == 7;
        lane += right ? 1 : -1;
        // A step off either end is turned into a step inwards: lane 5 becomes 3 and lane -1
        // becomes 1. A successful draw thus always changes the lane.
        if (lane > LANES - 1)
            lane = LANES - 2;
        if (lane < 0)
            lane = 1;
        timer = 0;
        // The pace of each sway is drawn too: a draw of 0 gives about 0.0023 per update and a draw
        // of 31 gives 0.075.
        t->floats[GUARDIAN3_FLOAT_SWAY_RATE] = float(rng_below(32) + 1) * 0.075f / 32.0f;
    } else {
        // Taking 60 off a timer of 521 leaves 461, so the next draw comes 60 updates later rather
        // than after a full wait.
        timer -= SWAY_RETRY;
    }
    // Rows copy the lane and the sway when they are sent to the other end of the ring, so a change
    // shows there first and then travels through the corridor.
    s->lane = uint8_t(lane);
    t->floats[GUARDIAN3_FLOAT_SWAY_TARGET] = lane_sway[lane];
}

// The ending's player action; a hand-over that could not be made, or is gone,
// counts as sunk, so the ending never waits for it for ever.
const Task* action(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN3_PTR_ACTION], t->work[GUARDIAN3_WORK_ACTION_SERIAL]).get();
}

// The action's place is turned into a screen position because guardian3_spawn_splash adds the
// scroll back. The caller must have checked that `a` is not null.
void sink_splashes(Task* t, const Task* a)
{
    float sx, sy;
    room_get_scroll(a->view, &sx, &sy);
    const struct {
        float dx;
        int32_t depth;
    } drops[3] = {{20.0f, 2}, {0.0f, 0}, {40.0f, 0}};
    for (const auto& d : drops)
        guardian3_spawn_splash(t, SPLASH_KIND_SINK, a->x - sx + d.dx, WATER_Y, a->depth + d.depth);
}

// The argument has to be pushed directly before the spawn that takes it. Pointer and serial are
// stored together because body() needs both to find the task again.
void spawn_body(Task* t)
{
    task_push_ptr(t);
    Task* body = slot_spawn(BODY_LIST, guardian3_body_create);
    t->ptrs[GUARDIAN3_PTR_BODY] = body;
    t->work[GUARDIAN3_WORK_BODY_SERIAL] = int32_t(body->serial);
    t->work[GUARDIAN3_WORK_BODY_STAGE] = 1;
    // A body the pool could not give: the ride ends unbeaten.
    if (body->serial == 0)
        t->life = 1;
}

const Task* body(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN3_PTR_BODY], t->work[GUARDIAN3_WORK_BODY_SERIAL]).get();
}

// Clearing the held mark makes a second call harmless. That matters because the fade's end and
// guardian3_release both come through here.
void forget_voice(Task* t)
{
    if (t->work[GUARDIAN3_WORK_VOICE_HELD]) {
        se_voice_stop(voice(t));
        t->work[GUARDIAN3_WORK_VOICE_HELD] = 0;
    }
}

// The pointer is cleared after the record is freed, so a repeated call passes null, which
// guardian3_scenery_destroy ignores.
void forget_scenery(Task* t)
{
    guardian3_scenery_destroy(scenery(t));
    t->ptrs[GUARDIAN3_PTR_SCENERY] = nullptr;
}

}  // namespace

// ================================================================ controller

void guardian3_create(Task* t)
{
    // Sets up a controller that has no corridor yet. The corridor is built later by guardian3_hit;
    // until then the update finds no record and just raises the ride's volume.
    guardian_start_free();
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->update_fn = guardian3_update;
    t->after_hit_fn = guardian3_hit;
    t->destroy_fn = guardian3_release;
    t->life = 0;
    t->state = GUARDIAN3_SLIDE_IN;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    for (int i = 0; i <= 4; i++)
        t->ptrs[i] = nullptr;
    for (int i = 0; i <= 13; i++)
        t->work[i] = 0;
    // These starting values must follow the clearing loops above, which would otherwise wipe them.
    t->work[GUARDIAN3_WORK_LANE] = CENTRE_LANE;
    t->work[GUARDIAN3_WORK_BODY_STAGE] = 2;
    t->work[GUARDIAN3_WORK_SECOND_STEP] = 1;
    t->work[GUARDIAN3_WORK_PITCH] = START_PITCH;
    for (int i = 0; i <= 5; i++)
        t->floats[i] = 0.0f;
    t->floats[GUARDIAN3_FLOAT_SWAY_RATE] = 0.5f;
    t->floats[GUARDIAN3_FLOAT_RATE] = 0.5f;
    const int v = se_play_entry(se_entry_for_id(SE_RIDE), SE_RIDE, SE_RIDE_PRIORITY, 0.0f, float(RIDE_PITCH), 0.5f);
    t->work[GUARDIAN3_WORK_VOICE] = v;
    // A negative voice means the sound did not start, and then there is nothing for forget_voice
    // to stop.
    t->work[GUARDIAN3_WORK_VOICE_HELD] = v >= 0 ? 1 : 0;
    flag_words[3] |= GUARDIAN3_FW3_RIDE;
    input_lock_mask = 0;
}

// Does its work once: SECOND_STEP is 1 from creation and is cleared here, so later calls return at
// the first test.
bool guardian3_hit(Task* t)
{
    if (t->state != GUARDIAN3_SLIDE_IN || !t->work[GUARDIAN3_WORK_SECOND_STEP])
        return true;
    // Rows that are sent round the ring while this bit is set become marked, and marked rows are
    // the ones that can show walls.
    flag_words[3] |= GUARDIAN3_FW3_MARK;
    CorridorScenery* s = guardian3_scenery_create(float(object_depth_base + 5));
    t->ptrs[GUARDIAN3_PTR_SCENERY] = s;
    t->work[GUARDIAN3_WORK_SECOND_STEP] = 0;
    if (!s) {
        // No record from the heap: the ride ends unbeaten.
        t->life = 1;
        return true;
    }
    // This must come after guardian3_scenery_create, which puts the vanishing point at 320, 240.
    // The approach later raises it from 390 to 240.
    corridor_vanishing_point = {320.0f, VANISH_START_Y};
    s->sway = s->rise = s->scroll_speed = s->shift_y = 0.0f;
    s->shift_x = SLIDE_FROM;
    // A number outside the flag range, such as a negative one, leaves the flags alone.
    const int32_t flag = t->ints[GUARDIAN3_INT_FLAG];
    if (flag >= 0 && flag < FLAG_COUNT)
        flag_op(1, FLAG_OP_SET, uint16_t(flag));
    task_push_ptr(t);
    slot_spawn(RAFT_LIST, guardian3_raft_create);
    flag_words[2] |= GUARDIAN3_FW2_DYNAMIC_TERRAIN;
    task_push_ptr(t);
    slot_spawn(int16_t(t->list + 1), guardian3_channel_create);
    return true;
}

bool guardian3_update(Task* t)
{
    // A body or record that could not be had ends the ride unbeaten.
    if (t->life > 0)
        return false;
    CorridorScenery* s = scenery(t);
    float* f = t->floats;
    switch (t->state) {
    case GUARDIAN3_SLIDE_IN:
        fast_volume(t);
        if (!s)
            break;
        // The slide speeds up by 0.025 per update. From -650 the sum passes 0 on the 228th update,
        // at a speed of 5.7, so the cap of 10 is not reached over this distance.
        f[GUARDIAN3_FLOAT_SLIDE] += SLIDE_STEP;
        if (f[GUARDIAN3_FLOAT_SLIDE] > SLIDE_TOP)
            f[GUARDIAN3_FLOAT_SLIDE] = SLIDE_TOP;
        s->shift_x += f[GUARDIAN3_FLOAT_SLIDE];
        // The slide's speed is shared so that other objects can move along with the corridor. It
        // has to be cleared on arrival, or they would go on drifting.
        arena_drift = {f[GUARDIAN3_FLOAT_SLIDE], 0.0f};
        if (s->shift_x > 0.0f) {
            s->shift_x = 0.0f;
            f[GUARDIAN3_FLOAT_SLIDE] = 0.0f;
            arena_drift = {};
            f[GUARDIAN3_FLOAT_RISE_TARGET] = 0.0f;
            f[GUARDIAN3_FLOAT_SPEED_TARGET] = APPROACH_SPEED;
            f[GUARDIAN3_FLOAT_RATE] = APPROACH_RATE;
            t->state = GUARDIAN3_APPROACH;
        }
        break;
    // The slide-in moves on to this state only with a record in hand, which is why `s` is used
    // here without a test.
    case GUARDIAN3_APPROACH: {
        fast_volume(t);
        follow_rise_speed(t, s);
        float& vy = corridor_vanishing_point.y;
        vy -= VANISH_STEP;
        if (vy < VANISH_Y)
            vy = VANISH_Y;
        const float gap = f[GUARDIAN3_FLOAT_SPEED_TARGET] - s->scroll_speed;
        // Both conditions must hold. The point needs 120 updates to rise from 390 to 240, while
        // the speed, starting from 0, needs about 143 to come within 0.5 of 3, so the speed
        // decides. Comparing vy exactly works because the clamp assigns the same constant.
        if (gap > -0.5f && gap < 0.5f && vy == VANISH_Y) {
            f[GUARDIAN3_FLOAT_RISE_TARGET] = 0.0f;
            f[GUARDIAN3_FLOAT_RATE] = FIGHT_RATE;
            t->work[GUARDIAN3_WORK_LANE] = CENTRE_LANE;
            f[GUARDIAN3_FLOAT_SPEED_TARGET] = FIGHT_SPEED;
            spawn_body(t);
            t->state = GUARDIAN3_BODY_ENTERS;
        }
        break;
    }
    case GUARDIAN3_BODY_ENTERS:
        follow_rise_speed(t, s);
        // The fight waits until the body has left its own state 0.
        if (const Task* b = body(t))
            if (b->state != 0)
                t->state = GUARDIAN3_FIGHT;
        break;
    case GUARDIAN3_FIGHT:
        t->work[GUARDIAN3_WORK_SWAY_TIMER]++;
        // Easing comes before the lane draw, so a new sway target takes effect from the next
        // update.
        ease(t, s);
        lane_sway_step(t, s);
        break;
    // Lasts one update: it sets the targets that bring the corridor back to the centre and slow it
    // to 2, and the settling state then eases towards them. No case of this switch leads here; the
    // state is set from outside.
    case GUARDIAN3_DEFEAT:
        s->lane = CENTRE_LANE;
        f[GUARDIAN3_FLOAT_SWAY_TARGET] = 0.0f;
        f[GUARDIAN3_FLOAT_RISE_TARGET] = 0.0f;
        f[GUARDIAN3_FLOAT_SPEED_TARGET] = SETTLE_SPEED;
        f[GUARDIAN3_FLOAT_RATE] = APPROACH_RATE;
        f[GUARDIAN3_FLOAT_SWAY_RATE] = SETTLE_SWAY_RATE;
        t->state = GUARDIAN3_SETTLE;
        break;
    case GUARDIAN3_SETTLE:
        ease(t, s);
        break;
    case GUARDIAN3_SPRINT: {
        // The extra factor all but holds the scroll speed: at a rate of 0.0125 it closes 0.00003
        // of its gap per update, while rise and sway move at their full rates.
        ease(t, s, SPRINT_SLOW);
        pitch_ramp(t);
        const int32_t n = ++t->work[GUARDIAN3_WORK_END_TIMER];
        // From the 210th update the rise heads for -27 at a quarter of the gap per update. The new
        // speed target hardly shows until the sinking state eases without the slowing factor.
        if (n == SPRINT_TURN) {
            f[GUARDIAN3_FLOAT_RISE_TARGET] = SPRINT_RISE;
            f[GUARDIAN3_FLOAT_SPEED_TARGET] = SPRINT_SPEED;
            f[GUARDIAN3_FLOAT_RATE] = SPRINT_RATE;
        }
        if (n > SPRINT_END) {
            bossroom_banner_remove();
            if (Task* a = const_cast<Task*>(action(t)))
                a->state = ACTION_SINK;
            // The next state reuses this slot as a two-step mark, so it must start at 0.
            t->work[GUARDIAN3_WORK_END_TIMER] = 0;
            t->state = GUARDIAN3_SINKING;
        }
        break;
    }
    case GUARDIAN3_SINKING: {
        slow_volume(t);
        pitch_ramp(t);
        ease(t, s);
        // 0 means the action has yet to cross the sink line, 1 that it has crossed and its state
        // is awaited. The change from 0 to 1 also makes the splashes appear once. Without an
        // action both steps pass in the same update.
        int32_t& sunk = t->work[GUARDIAN3_WORK_END_TIMER];
        const Task* a = action(t);
        if (sunk == 0) {
            float sx, sy;
            room_get_scroll(a ? a->view : 0, &sx, &sy);
            if (!a) {
                sunk = 1;
            } else if (a->y - sy > SINK_LINE) {
                sunk = 1;
                sink_splashes(t, a);
            }
        }
        if (sunk == 1 && (!a || a->state > ACTION_PAST)) {
            // Back to 0 because the next state counts its 61 updates in the same slot.
            sunk = 0;
            t->state = GUARDIAN3_SUNK;
        }
        break;
    }
    case GUARDIAN3_SUNK:
        slow_volume(t);
        pitch_ramp(t);
        ease(t, s);
        if (++t->work[GUARDIAN3_WORK_END_TIMER] > FADE_AFTER) {
            fade_start(200, 200, 255, 1, 5);
            // Asks for the corridor's end: the next row sent to the back takes it on and sets
            // ENDED. If that has already happened, the request is not made again.
            if (!(flag_words[3] & GUARDIAN3_FW3_ENDED))
                flag_words[3] |= GUARDIAN3_FW3_END;
            t->work[GUARDIAN3_WORK_END_TIMER] = 0;
            t->state = GUARDIAN3_FADE;
        }
        break;
    case GUARDIAN3_FADE: {
        int32_t& v = t->work[GUARDIAN3_WORK_VOLUME];
        // The timer runs only while there is volume left and every fourth count takes one step, so
        // a volume of 127 would need 508 updates. The room ends with the fade, whether or not
        // silence has been reached.
        if (v > 0 && ++t->work[GUARDIAN3_WORK_END_TIMER] % FADE_OUT_GAP == 0)
            se_voice_set_volume(voice(t), --v);
        ease(t, s);
        if (fade_resume()) {
            forget_voice(t);
            forget_scenery(t);
            return false;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// Repeats the clean-up for a ride that ends in some other way than the fade. The bits are cleared
// here as well because MARK is set before the record is allocated and so can be set without a
// corridor.
void guardian3_release(Task* t)
{
    forget_voice(t);
    forget_scenery(t);
    flag_words[3] &= ~(GUARDIAN3_FW3_END | GUARDIAN3_FW3_ENDED | GUARDIAN3_FW3_MARK);
    guardian_room_release(t);
}

void guardian_room_release(Task* t)
{
    guardian_release(t, 0);
}

// Takes a screen position and adds the scroll of the controller's view. The arguments and the
// spawn position must all be in place before slot_spawn.
void guardian3_spawn_splash(Task* controller, int32_t kind, float x, float y, int32_t depth)
{
    float sx, sy;
    room_get_scroll(controller->view, &sx, &sy);
    task_push_int(kind);
    task_push_int(depth);
    task_push_ptr(controller);
    world_spawn_at(sx + x, sy + y);
    slot_spawn(SPLASH_LIST, guardian3_splash_create);
}

// Objects of the ride keep the controller in pointer slot 0 and its serial in work slot 1. The
// result is null once the controller is gone, so callers have to test it.
Task* guardian3_ride_of(const Task* t)
{
    return TaskRef(t->ptrs[0], t->work[1]).get();
}

// Null before the corridor has been built and after it has been released.
CorridorScenery* guardian3_corridor_of(const Task* controller)
{
    return scenery(controller);
}

float guardian3_scroll_speed(const Task* controller)
{
    const CorridorScenery* s = scenery(controller);
    return s ? s->scroll_speed : 0.0f;
}

// ================================================================ projection

float guardian3_scale_at(const CorridorScenery* s, float depth)
{
    // Depths are negative, so twice the reference depth gives a scale of 0.5. A depth of 0 or
    // more, or any result that is not positive, falls back to a tiny positive scale, which keeps
    // the division and its users away from zero.
    const float scale = depth < 0.0f ? s->reference_depth / depth : 0.0f;
    return scale > 0.0f ? scale : 0.000001f;
}

// Moves the point along the line to the centre: with no row offset and a scale of 0.5, x 420
// becomes 370. The centre uses the fixed 320, 240, so it agrees with the rows once the approach
// has brought their vanishing point there. x and y are overwritten.
float guardian3_project_point(const CorridorScenery* s, float& x, float& y, float depth)
{
    const float scale = guardian3_scale_at(s, depth);
    float ox, oy;
    guardian3_scenery_height_at(s, depth, &ox, &oy);
    const float cx = 320.0f - ox, cy = 240.0f - oy;
    const float dx = x - cx, dy = y - cy;
    float angle = std::atan2(dy, dx);
    if (angle < 0.0f)
        angle += 2.0f * PI;
    const float length = std::sqrt(dx * dx + dy * dy) * scale;
    x = cx + length * std::cos(angle);
    y = cy + length * std::sin(angle);
    return scale;
}

// For sprites drawn through the current matrix: the same centre and scale as
// guardian3_project_point, but the coordinates stay as they are. The matrix remains set for the
// caller's drawing.
float guardian3_project_matrix(const CorridorScenery* s, SpriteRecord* sprite, float depth)
{
    const float scale = guardian3_scale_at(s, depth);
    guardian3_scenery_depth_shade(sprite, depth);
    float ox, oy;
    guardian3_scenery_height_at(s, depth, &ox, &oy);
    math_set_rotation_scale_about(0.0f, scale, 320.0f - ox, 240.0f - oy);
    return scale;
}

// The object's own position is left unprojected and the difference goes into the drawing offset,
// so its movement is not affected by the perspective.
float guardian3_project_object(const CorridorScenery* s, Task* t)
{
    float x = t->x, y = t->y;
    const float scale = guardian3_project_point(s, x, y, float(t->depth));
    guardian3_scenery_depth_shade(&t->sprite, float(t->depth));
    t->draw_x = x - t->x;
    t->draw_y = y - t->y;
    return scale;
}

void guardian3_play_sound_at(const CorridorScenery* s, int sound, int pitch, int base_volume, float x, float y,
                             float depth)
{
    const float scale = guardian3_project_point(s, x, y, depth);
    // A nearer source has a larger scale and is louder: a base of 100 at scale 1 gives 112.
    float volume = float(base_volume) + 12.0f * scale;
    if (volume > 127.0f)
        volume = 127.0f;
    // The middle of the screen, 320, gives pan 64. The left edge gives 0, and 640 gives 128, which
    // is cut to 127.
    int pan = int((x - 320.0f) / 5.0f + 64.0f);
    pan = pan < 0 ? 0 : pan > 127 ? 127 : pan;
    se_play_ex(sound, pan, SE_PRIORITY, int(volume), pitch);
}

// Squeezes distances from the front depth to a sixth, so 60 behind becomes 10 behind. The order of
// depths is kept.
float guardian3_stereo_depth(float depth)
{
    const float front = float(object_depth_base + 5);
    return (depth - front) / 6.0f + front;
}
