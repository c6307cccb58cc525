// Guardian 5's body: its three models and five proxies, the opening (far off, left
// behind by the scene, the fly-in, the wait on the ride, the flight to its place
// and the unfolding), the work of every frame after the state (launch flashes,
// the obstacle wall, the attacks' launches, counters, rotation, the finale's
// bursts, the jets' frames), the burn zone and the destroy.
#include "guardians/guardian5/guardian5.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian_steps.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/spawn_at.h"

// Slots in the body's ptrs, one for each proxy. Index i also picks the proxy's serial, which body
// creation stores at GUARDIAN5_WORK_PROXY_SERIAL + i, so the order here must stay in step with
// that run.
const int guardian5_proxy_slot[GUARDIAN5_PROXIES] = {4, 6, 7, 8, 9};
// Slots in the body's work that hold each launcher's flash brightness. They are not contiguous (11
// is followed by 14), so go through this table and never add i to the first slot.
const int guardian5_flash_slot[GUARDIAN5_LAUNCHERS] = {10, 11, 14, 15, 16, 17};

namespace {

enum : int32_t {
    SE_PRIORITY = 15,
    SE_ENGINE_PRIORITY = 20,
    WALL_PERIOD = 420,
    // A salvo is 120 frames of 12-frame rounds. One launcher fires on every second frame, so the
    // cycle must stay twice the number of launchers.
    SALVO_FRAMES = 120,
    SALVO_CYCLE = 12,
    BOMB_CYCLE = 50,
    BOMBS = 10,
    FLASH_STEP = 15,
    JET_FRAME_PERIOD = 5,
    FINALE_FRAME_PERIOD = 4,
    HAZARD_PERIOD = 5,
    HAZARD_DRAIN = 15,
    DRONE_INT = 15,
    ENGINE_PERIOD = 5,
    ARENA_RIDE = 2,
};

constexpr float TEMPO_MIN = 0.25f;  // guardian 0's smallest tempo: never 0 or below
constexpr float START_X = 95.0f, START_Y = 55.0f, FAR_SCALE = 0.7f;
// These x values are offsets from the room's scroll, while speeds and the brake are in units per
// frame.
constexpr float LEFT_BEHIND = -900.0f, FLY_IN_Y = 90.0f, FLY_IN_SPEED = 20.0f, BRAKE = 0.75f;
constexpr float FLY_IN_BRAKE_FROM = 640.0f, DRIFT_BACK_TO = 200.0f, DRIFT_BACK_MAX = -2.58f;
constexpr float FLEE_SPEED = 30.0f, FLEE_PAST = 960.0f, PLACE_X = 180.0f, PLACE_SPEED = 3.0f;
constexpr float CENTRE_X = 220.0f, CENTRE_Y = 150.0f;
constexpr float BOMB_HIGH = 70.0f, BOMB_LOW = 130.0f, BOMB_ANGLE = 230.0f, BOMB_ANGLE_STEP = 10.0f;
constexpr float bomb_x[BOMBS] = {269.0f, 275.0f, 284.0f, 292.0f, 300.0f, 308.0f, 316.0f, 324.0f, 332.0f, 340.0f};
constexpr float DRONE_X = 86.0f, DRONE_Y_UPPER = 89.0f, DRONE_Y_LOWER = 211.0f;
// The burn zone's corners about the body's origin.
constexpr float burn_corners[4][2] = {{135.0f, 70.0f}, {390.0f, 70.0f}, {390.0f, 230.0f}, {135.0f, 230.0f}};

// The finale's bursts: at the count, a burst at a part of the first vehicle (or of
// the second when `second`), and a new spin rate when `spin` is not 0.
struct FinaleBurst {
    // Compared with the frame timer for equality, so an entry fires only if the timer lands
    // exactly on its count.
    int32_t count;
    int part;
    bool second;
    float scale;
    float spin;
};
// The first pass runs from the timer's start to 180. Later passes restart at 40, before the first
// entry at 55, so the whole list repeats every 140 frames.
constexpr FinaleBurst sinking_bursts[] = {
    {55, 15, false, 0.8f, 0.0f},  {87, 2, false, 0.8f, -0.75f}, {113, 1, false, 0.8f, 0.0f},
    {135, 18, false, 0.8f, 0.35f}, {150, 16, false, 0.8f, 0.0f}, {173, 4, true, 1.0f, -0.55f},
    {180, 5, false, 0.8f, 0.25f},
};
constexpr FinaleBurst wreck_bursts[] = {
    {4, 15, false, 0.8f, 0.0f},  {13, 2, false, 0.8f, 0.0f}, {36, 1, false, 0.8f, 0.0f}, {41, 18, false, 0.8f, 0.0f},
    {57, 16, false, 0.8f, 0.0f}, {64, 4, true, 0.8f, 0.0f},  {70, 5, false, 0.8f, 0.0f},
};
constexpr int32_t SINKING_PERIOD = 180, SINKING_RESTART = 40, WRECK_PERIOD = 70;

Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

// Looks the arena up by pointer and stored serial together. Callers must handle null: the update
// then ends the body, and the draw step leaves the burn hazard alone.
Task* arena_of(const Task* b)
{
    return guardian5_arena_of(b, GUARDIAN5_PTR_ARENA, GUARDIAN5_WORK_ARENA_SERIAL);
}

// Depth, layer and z are set together so that they agree. The z value goes through 16 bits, so a
// depth outside that range would not survive in it.
void set_depth(Task* b, int32_t depth)
{
    b->depth = depth;
    b->layer = 20;
    b->z = float(int16_t(depth));
}

// Sets all three models to one scale with no rotation, skipping a model that was not created. The
// far-off states call it every frame.
void recompute_all(Task* b, float scale)
{
    for (int ptr : {GUARDIAN5_PTR_FIRST, GUARDIAN5_PTR_RIDER, GUARDIAN5_PTR_SECOND})
        if (AnimInstance* m = guardian5_model(b, ptr)) {
            anim_recompute_step(m);
            anim_scale_rotate(m, scale, 0.0f);
        }
}

// The game flag that starts the fight; one outside the table could never be set,
// so it counts as set.
int32_t start_flag_value(const Task* arena)
{
    const int32_t flag = arena->ints[GUARDIAN5_INT_START_FLAG];
    if (flag < 0 || flag >= FLAG_COUNT)
        return 1;
    return scriptdata_read_flag(flag);
}

// Sets the spawn position first, then pushes arena, body and the integer in the order the creator
// receives them, then spawns. Both spawns need their own pushes.
void spawn_pair(Task* b, Task* arena, int16_t list, TaskFn creator, float x0, float y0, float x1, float y1)
{
    for (int i = 0; i < 2; i++) {
        world_spawn_at(i == 0 ? x0 : x1, i == 0 ? y0 : y1);
        task_push_ptr(arena);
        task_push_ptr(b);
        task_push_int(DRONE_INT);
        slot_spawn(list, creator);
    }
}

// Driven by the first model's key, and does something only on a frame when its tween completes.
// Key 3 throws off two pieces and goes to 4, key 4 passes to 5, key 5 brings in the two drones and
// goes to 6, and key 6 hands over to the fight.
void unfold(Task* b, Task* arena)
{
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    if (!first || !anim_tween_step(first))
        return;
    switch (first->key) {
    case 3:
        for (int i = 0; i < 2; i++) {
            // Part poses are relative to the body, so the body's position is added to place each
            // piece where the part is now.
            const GuardianPartPose p =
                guardian_part_pose(first, i == 0 ? GUARDIAN5_PART_FLAME_UPPER : GUARDIAN5_PART_FLAME_LOWER);
            world_spawn_at(b->x + p.x, b->y + p.y);
            task_push_ptr(arena);
            task_push_int(i);
            task_push_int(b->depth);
            slot_spawn(b->list, guardian5_debris_create);
        }
        guardian5_play(16, 1.0f, -175.0f);
        anim_set_key(4, first);
        anim_tween_next_key(first, 1.0f);
        break;
    case 5:
        anim_set_key(6, first);
        anim_tween_next_key(first, 1.0f);
        spawn_pair(b, arena, GUARDIAN5_DRONE_LIST, guardian5_drone_create, b->x + DRONE_X, b->y + DRONE_Y_UPPER,
                   b->x + DRONE_X, b->y + DRONE_Y_LOWER);
        guardian5_play(78, 1.0f, 50.0f);
        break;
    case 6:
        // The timer and step are cleared here because the opening toggles the step, and the fight
        // would otherwise start from whatever was left.
        b->state = GUARDIAN5_CHOOSE;
        b->work[GUARDIAN5_WORK_TIMER] = 0;
        b->work[GUARDIAN5_WORK_STEP] = 0;
        anim_set_sequence(1, first, 0);
        break;
    default:
        anim_set_key(uint16_t(first->key + 1), first);
        anim_tween_next_key(first, 1.0f);
        break;
    }
}

}  // namespace

// Plays on every sixth call, not every fifth: the counter runs 1 to 5 silently and the call that
// makes it 6 resets it. It must be called once per frame to keep that rhythm.
void guardian5_engine_sound(Task* b)
{
    int32_t& n = b->work[GUARDIAN5_WORK_ENGINE];
    if (++n > ENGINE_PERIOD) {
        n = 0;
        se_play_entry(se_entry_for_id(149), 149, SE_ENGINE_PRIORITY, 122.0f / 127.0f, 100.0f, 0.5f);
    }
}

namespace {

// The opening; false ends the body.
bool opening(Task* b, Task* arena, float sx, float sy)
{
    // The frame counter is advanced later in the frame by counters(). With its period of 4 it runs
    // 1, 2, 3, 4, 0, so the step flips on every fifth frame.
    if (b->state != GUARDIAN5_FAR_OFF && b->state != GUARDIAN5_LEFT_BEHIND && b->ints[GUARDIAN5_INT_ANIM_FRAMES] == 0)
        b->work[GUARDIAN5_WORK_STEP] ^= 1;
    float& speed = b->floats[GUARDIAN5_FLOAT_SPEED];
    switch (b->state) {
    case GUARDIAN5_FAR_OFF:
        recompute_all(b, b->floats[GUARDIAN5_FLOAT_SCALE]);
        if (start_flag_value(arena) > 0) {
            b->state = GUARDIAN5_LEFT_BEHIND;
            // The body moves the arena on to its ride state itself, in the same frame that it
            // starts to be left behind.
            arena->state = ARENA_RIDE;
        }
        break;
    case GUARDIAN5_LEFT_BEHIND:
        recompute_all(b, b->floats[GUARDIAN5_FLOAT_SCALE]);
        // The body has no speed of its own here; the arena's drift alone carries it until it is
        // more than 900 left of the scroll.
        b->x += arena_drift.x;
        if (b->x - sx < LEFT_BEHIND) {
            set_depth(b, object_depth_base + 4);
            // Pinned to exactly 900 left, so the fly-in starts from the same place however far the
            // last drift step overshot.
            b->x = sx + LEFT_BEHIND;
            b->y = sy + FLY_IN_Y;
            sprite_set_colours(&b->sprite, 0, 0, 0, 255);
            AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
            anim_set_sequence(0, first, 2);
            anim_tween_next_key(first, 1.0f);
            speed = FLY_IN_SPEED;
            // Drawn whole from the fly-in on: the far-off scale would otherwise stay
            // on every model until its first turn.
            b->floats[GUARDIAN5_FLOAT_SCALE] = 1.0f;
            for (int ptr : {GUARDIAN5_PTR_FIRST, GUARDIAN5_PTR_RIDER, GUARDIAN5_PTR_SECOND})
                anim_scale_rotate(guardian5_model(b, ptr), 1.0f, 0.0f);
            b->work[GUARDIAN5_WORK_FLAME_ALPHA] = 255;
            se_play(148, SE_PRIORITY);
            b->state = GUARDIAN5_FLY_IN;
        }
        break;
    case GUARDIAN5_FLY_IN:
        // Braking starts only beyond 640. With a still scroll, steps of 20 from -900 first pass it
        // at 660. Then 27 frames of braking take the speed from 20 to -0.25 and carry the body
        // another 256.5, to about 916.
        if (b->x - sx > FLY_IN_BRAKE_FROM)
            speed -= BRAKE;
        b->x += speed;
        if (speed < 0.0f) {
            speed = 0.0f;
            b->state = GUARDIAN5_DRIFT_BACK;
        }
        break;
    case GUARDIAN5_DRIFT_BACK: {
        guardian5_engine_sound(b);
        // Taken before the move, so the side tested is the one the body stood on at the start of
        // the frame. Right of 200 it speeds up leftwards to at most 2.58.
        const bool right = b->x - sx >= DRIFT_BACK_TO;
        if (right) {
            speed -= BRAKE;
            if (speed < DRIFT_BACK_MAX)
                speed = DRIFT_BACK_MAX;
        } else {
            speed += BRAKE;
        }
        b->x += speed;
        // Once past the line the speed climbs from -2.58 through -1.83, -1.08 and -0.33 to 0.42,
        // and the fourth braking frame stops the body. The side test keeps this from ending the
        // state while the body is still to the right.
        if (!right && speed > 0.0f) {
            speed = 0.0f;
            b->state = GUARDIAN5_WAIT_RIDE;
        }
        break;
    }
    case GUARDIAN5_WAIT_RIDE:
        // The arena's state decides the outcome: carried back means the body leaves for good,
        // while slowing down or fighting means it takes its place. Any other state keeps it
        // waiting.
        if (arena->state == GUARDIAN5_ARENA_CARRIED_BACK)
            b->state = GUARDIAN5_FLEE;
        else if (arena->state == GUARDIAN5_ARENA_SLOW_DOWN || arena->state == GUARDIAN5_ARENA_FIGHT)
            b->state = GUARDIAN5_TAKE_PLACE;
        break;
    case GUARDIAN5_FLEE:
        // The arena's drift is added to the body's own speed. Past 960 the false result ends the
        // body through the update.
        b->x += FLEE_SPEED + arena_drift.x;
        if (b->x - sx > FLEE_PAST)
            return false;
        break;
    case GUARDIAN5_TAKE_PLACE: {
        int32_t& alpha = b->work[GUARDIAN5_WORK_FLAME_ALPHA];
        // Until 180 is passed the body speeds up to at most 3, then it brakes while the flame
        // fades by 51 a frame. Arriving at speed 3 with the flame at 255, both conditions below
        // are met on the fifth braking frame: speed -0.75, flame 0.
        const bool past = b->x - sx > PLACE_X;
        if (!past) {
            speed += BRAKE;
            if (speed > PLACE_SPEED)
                speed = PLACE_SPEED;
        } else {
            speed -= BRAKE;
            if (alpha > 0)
                alpha -= 51;
        }
        b->x += speed;
        if (past && speed < 0.0f && alpha <= 0) {
            speed = 0.0f;
            b->state = GUARDIAN5_UNFOLD;
            // Creation left both callbacks null, so they take no part in the opening before this
            // point.
            b->after_hit_fn = guardian5_hit;
            b->post_update_fn = guardian5_post_update;
        }
        break;
    }
    case GUARDIAN5_UNFOLD:
        unfold(b, arena);
        break;
    default:
        break;
    }
    return true;
}

// Fires on odd remainders of the timer: 1 gives launcher 0, 3 gives launcher 1, up to 11 for
// launcher 5. Frames 1 to 120 make ten rounds of six, and frame 121 resets the timer and clears
// the mode without firing. The timer must be 0 at the start, which pose() sees to.
void launch_missiles(Task* b, Task* arena)
{
    int32_t& n = b->work[GUARDIAN5_WORK_TIMER];
    if (++n > SALVO_FRAMES) {
        n = 0;
        b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_NONE;
        return;
    }
    const int32_t r = n % SALVO_CYCLE;
    if (r % 2 == 0)
        return;
    const int i = r / 2;
    // Set to full after this frame's fade has already run, so the flash is first drawn at 255.
    b->work[guardian5_flash_slot[i]] = 255;
    const GuardianPartPose p = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_FIRST),
                                                  GUARDIAN5_PART_LAUNCHER_FIRST + i);
    world_spawn_at(b->x + p.x, b->y + p.y);
    task_push_float(b->floats[GUARDIAN5_FLOAT_TILT]);
    task_push_int(arena->ints[GUARDIAN5_INT_MISSILE_SPEED]);
    task_push_int(arena->ints[GUARDIAN5_INT_MISSILE_DAMAGE]);
    slot_spawn(GUARDIAN5_MISSILE_LIST, guardian5_missile_create);
}

// Works by the first model's key. Key 10 is the hold, where the models stand still while the timer
// runs; key 12 ends the mode; at any other key the models are simply stepped on.
void hold_beam(Task* b, Task* arena)
{
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    const int key = first ? first->key : 0;
    int32_t& n = b->work[GUARDIAN5_WORK_TIMER];
    if (key == 10) {
        // The count stops one past the limit instead of running on, so the hold can last as long
        // as the state needs without overflowing. With a limit of 60 it rests at 61.
        if (n <= arena->ints[GUARDIAN5_INT_BEAM_FRAMES])
            n++;
        // The order of these tests matters, because guardian5_step_all moves the models. It must
        // not be reached before the time is up and the state is GUARDIAN5_BEAM. Its true result
        // comes on the frame the first model leaves key 10, so the beam is released once.
        if (n > arena->ints[GUARDIAN5_INT_BEAM_FRAMES] && b->state == GUARDIAN5_BEAM && guardian5_step_all(b)) {
            // The beam is reached through its serial as well as its pointer, since it is a task of
            // its own and may have ended before the hold did.
            if (Task* beam = TaskRef(b->ptrs[GUARDIAN5_PTR_BEAM], b->work[GUARDIAN5_WORK_BEAM_SERIAL]).get())
                beam->state = 2;
            b->ptrs[GUARDIAN5_PTR_BEAM] = nullptr;
        }
    } else if (key == 12) {
        n = 0;
        b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_NONE;
    } else {
        guardian5_step_all(b);
    }
}

// Bomb i's class by the body's height class c (0 high, 1 middle, 2 low).
int32_t bomb_class(int i, int32_t c)
{
    // High up, even bombs get class 0 and odd ones class 1. In the middle, bombs 0, 4 and 8 get 0,
    // bombs 2 and 6 get 1, and odd ones get 2. Low down, all ten get 2.
    switch (i) {
    case 0: case 4: case 8: return c <= 1 ? 0 : 2;
    case 2: case 6: return c;
    default: return c == 0 ? 1 : 2;
    }
}

// Drops one bomb every fifth frame, ten to a cycle of 50, when the remainder ends in 4 or 9. At
// timer 14, i is 2: the bomb starts at x offset 284 with angle 250. Nothing here ends the mode, so
// the cycle repeats until other code changes it.
void launch_bombs(Task* b, Task* arena, float sy)
{
    const int32_t n = ++b->work[GUARDIAN5_WORK_TIMER];
    const float h = b->y - sy;
    // Height is measured from the scroll, not in room coordinates. Exactly 70 and exactly 130 both
    // count as the middle.
    const int32_t c = h < BOMB_HIGH ? 0 : h > BOMB_LOW ? 2 : 1;
    const int32_t r = n % BOMB_CYCLE;
    if (r % 5 != 4)
        return;
    const int i = r / 5;
    world_spawn_at(b->x + bomb_x[i], b->y + (i == 0 ? 221.0f : 215.0f));
    task_push_int(bomb_class(i, c));
    task_push_int(arena->ints[GUARDIAN5_INT_BOMB_SPEED]);
    task_push_int(arena->ints[GUARDIAN5_INT_BOMB_DAMAGE]);
    task_push_int(arena->ints[GUARDIAN5_INT_BOMB_BURST_DAMAGE]);
    task_push_float(BOMB_ANGLE + BOMB_ANGLE_STEP * float(i));
    task_push_ptr(arena);
    slot_spawn(b->list, guardian5_bomb_create);
}

// Counts its own frames and fires the table entry whose count matches. The states from
// GUARDIAN5_WRECK_FALLS on use the wreck's table, the earlier finale states the sinking one.
void finale_bursts(Task* b)
{
    const bool wreck = b->state >= GUARDIAN5_WRECK_FALLS;
    int32_t& n = b->work[GUARDIAN5_WORK_TIMER];
    n++;
    const FinaleBurst* table = wreck ? wreck_bursts : sinking_bursts;
    const int count = wreck ? int(std::size(wreck_bursts)) : int(std::size(sinking_bursts));
    for (int i = 0; i < count; i++) {
        const FinaleBurst& f = table[i];
        if (f.count != n)
            continue;
        // Zero means "leave the spin as it is", so a table entry cannot be used to stop it.
        if (f.spin != 0.0f)
            b->floats[GUARDIAN5_FLOAT_TILT_STEP] = f.spin;
        const GuardianPartPose p =
            guardian_part_pose(guardian5_model(b, f.second ? GUARDIAN5_PTR_SECOND : GUARDIAN5_PTR_FIRST), f.part);
        guardian5_spawn_burst(b, p.x, p.y, f.scale, 0.0f);
    }
    // Wrapping comes after the table is searched, so the bursts at 70 and 180 still fire on the
    // frame that wraps. If the timer is already above 70 when the wreck begins, the first frame
    // brings it back to 0.
    if (wreck && n >= WRECK_PERIOD)
        n = 0;
    else if (!wreck && n >= SINKING_PERIOD)
        n = SINKING_RESTART;
}

// The finale states cycle anim_seq through 0 to 3, one step every four frames, and return early,
// which freezes the ordinary animation counters. In all other states the step cycles through 0 to
// 4.
void counters(Task* b)
{
    if (b->state >= GUARDIAN5_FINALE && b->state <= GUARDIAN5_WRECK_BOUNCES) {
        if (++b->ints[GUARDIAN5_INT_FINALE_FRAMES] >= FINALE_FRAME_PERIOD) {
            b->ints[GUARDIAN5_INT_FINALE_FRAMES] = 0;
            b->anim_seq = uint16_t(b->anim_seq >= 3 ? 0 : b->anim_seq + 1);
        }
        return;
    }
    // A period below 1 is taken as 1. As the test below is "greater than", a period of 4 gives a
    // step every fifth frame.
    const int32_t period = b->ints[GUARDIAN5_INT_ANIM_PERIOD] < 1 ? 1 : b->ints[GUARDIAN5_INT_ANIM_PERIOD];
    if (++b->ints[GUARDIAN5_INT_ANIM_FRAMES] > period) {
        b->ints[GUARDIAN5_INT_ANIM_FRAMES] = 0;
        b->ints[GUARDIAN5_INT_ANIM_STEP] = (b->ints[GUARDIAN5_INT_ANIM_STEP] + 1) % 5;
    }
}

// Reworks the models only when the tilt differs from the one last applied. It draws them at scale
// 1, so a tilt during the far-off states would undo their smaller scale; the tilt starts at 0 and
// matches, so nothing happens then.
void rotate(Task* b)
{
    const float tilt = b->floats[GUARDIAN5_FLOAT_TILT];
    if (tilt == b->floats[GUARDIAN5_FLOAT_TILT_APPLIED])
        return;
    for (int ptr : {GUARDIAN5_PTR_FIRST, GUARDIAN5_PTR_SECOND})
        if (AnimInstance* m = guardian5_model(b, ptr)) {
            anim_recompute_step(m);
            anim_scale_rotate(m, 1.0f, tilt);
        }
    // The jets' angles are written after the recompute and rotation, over whatever those left in
    // the two parts.
    guardian5_set_jet_parts(b);
    // In these two states the rider does not turn with the vehicles. The tilt is still noted as
    // applied below, so the rider would next be turned only when the tilt changes again.
    if (b->state != GUARDIAN5_FALLING && b->state != GUARDIAN5_GAME_OVER)
        if (AnimInstance* rider = guardian5_model(b, GUARDIAN5_PTR_RIDER)) {
            anim_recompute_step(rider);
            anim_scale_rotate(rider, 1.0f, tilt);
        }
    b->floats[GUARDIAN5_FLOAT_TILT_APPLIED] = tilt;
}

// The first two numbers are work slots and the third an ints slot. A dark jet is put back to frame
// 0, so it relights from the start. Every fifth frame a lit jet moves on: ramming goes 0, 1, 2, 3,
// 2, 3, otherwise 0 and 1 alternate, and a jet left on 2 or 3 drops to 0.
void jet_frames(Task* b, int intensity, int frame, int counter, bool ramming)
{
    if (b->work[intensity] <= 0) {
        b->work[frame] = 0;
        b->ints[counter] = 0;
        return;
    }
    if (++b->ints[counter] < JET_FRAME_PERIOD)
        return;
    b->ints[counter] = 0;
    int32_t& f = b->work[frame];
    if (ramming)
        f = f < 2 ? f + 1 : f == 2 ? 3 : 2;
    else
        f = f == 0 ? 1 : 0;
}

// Can be called every frame: with no live hazard nothing is killed, and the pointer is cleared
// either way so that the next lookup finds none.
void end_hazard(Task* arena)
{
    if (Task* hazard = guardian5_arena_of(arena, GUARDIAN5_ARENA_PTR_HAZARD, GUARDIAN5_ARENA_WORK_HAZARD_SERIAL))
        task_kill_with_destroy(hazard);
    arena->ptrs[GUARDIAN5_ARENA_PTR_HAZARD] = nullptr;
}

bool in_burn_zone(Task* b, const Task* p)
{
    float vx, vy;
    room_get_scroll(b->view, &vx, &vy);
    const float X = b->x - vx, Y = b->y - vy;
    // The rotation must be set before the corners are transformed. It turns them about a point of
    // the body, (220, 150), which is not the middle of the zone: that lies at x 262.5. So a tilt
    // swings the zone as well as turning it.
    math_set_rotation_about(guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_FIRST), 0).angle, X + CENTRE_X,
                            Y + CENTRE_Y);
    Vec3 c[4];
    for (int i = 0; i < 4; i++) {
        Vec3 corner{X + burn_corners[i][0], Y + burn_corners[i][1], 0.0f};
        math_transform_point(&corner, &c[i]);
        c[i].z = 0.0f;
    }
    // Seen from two opposite corners: the corners' order is the call's own.
    return math_point_between(c[0], c[1], c[3], c[2], Vec3{p->x + 20.0f, p->y + 24.0f, 0.0f});
}

// Both ends are included.
void set_work_range(Task* b, int first, int last, int32_t value)
{
    for (int i = first; i <= last; i++)
        b->work[i] = value;
}

}  // namespace

// ================================================================ shared

void guardian5_play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, volume, pitch, 0.5f);
}

// An unchecked cast, so ptr must be one of the three model slots. The result can be null, and
// callers that use the model directly have to test it.
AnimInstance* guardian5_model(const Task* b, int ptr)
{
    return static_cast<AnimInstance*>(b->ptrs[ptr]);
}

// The tween must be started after the sequence is set, since it heads for that sequence's next
// key. A null model is ignored.
void guardian5_select(AnimInstance* m, uint16_t sequence, float speed)
{
    if (!m)
        return;
    anim_set_sequence(sequence, m, 0);
    anim_tween_next_key(m, speed);
}

// Returns true only on the frame a key is reached, having already started the next tween. It does
// not look at the sequence's length, so the caller must act on the last key itself.
bool guardian5_step(AnimInstance* m, float speed)
{
    if (!m || !anim_tween_step(m))
        return false;
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, speed);
    return true;
}

// The first model sets the pace. The other two are stepped every call but their results are
// dropped, and new tweens start, at the body's tempo, only when the first one finishes. Without a
// first model it always returns false.
bool guardian5_step_all(Task* b)
{
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    const bool done = first && anim_tween_step(first);
    for (int ptr : {GUARDIAN5_PTR_RIDER, GUARDIAN5_PTR_SECOND})
        if (AnimInstance* m = guardian5_model(b, ptr))
            anim_tween_step(m);
    if (!done)
        return false;
    const float tempo = b->floats[GUARDIAN5_FLOAT_TEMPO];
    for (int ptr : {GUARDIAN5_PTR_FIRST, GUARDIAN5_PTR_RIDER, GUARDIAN5_PTR_SECOND})
        if (AnimInstance* m = guardian5_model(b, ptr)) {
            anim_set_key(uint16_t(first->key + 1), m);
            anim_tween_next_key(m, tempo);
        }
    return true;
}

// A model may lack either part, so each is tested. Call it again after any recompute of the first
// model, as rotate() does.
void guardian5_set_jet_parts(Task* b)
{
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    if (!first)
        return;
    if (AnimPartState* p = first->parts_by_id[GUARDIAN5_PART_JET1])
        p->angle = b->floats[GUARDIAN5_FLOAT_JET1_ANGLE];
    if (AnimPartState* p = first->parts_by_id[GUARDIAN5_PART_JET2])
        p->angle = b->floats[GUARDIAN5_FLOAT_JET2_ANGLE];
}

void guardian5_init_sprite(Task* t)
{
    // Without the guardian picture the record draws nothing, whatever its last
    // owner left in it.
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
}

// Turns a velocity into whole degrees from 0 to 359, a quarter turn back from the atan2 angle. A
// velocity of (1, 0) is 0 degrees and gives 270; 30 gives 300 and 100 gives 10. A zero velocity
// also gives 270.
int32_t guardian5_heading(float vx, float vy)
{
    float a = std::atan2(vy, vx) * 180.0f / 3.14159265358979f;
    if (a < 0.0f)
        a += 360.0f;
    const int32_t d = int32_t(a);
    return d < 90 ? d + 270 : d - 90;
}

// Takes off 45 degrees and wraps: 30 becomes 345 and 90 becomes 45. The angle is expected to be
// between 0 and 360, as only one wrap is made.
float guardian5_jet_direction(float angle)
{
    return angle < 45.0f ? angle + 315.0f : angle - 45.0f;
}

// Moves a jet's intensity by 51 a call, so it takes five calls to go between 0 and 255. The clamps
// hold the range if the slot starts from a value that is no multiple of 51. jet_frames() reads the
// same slot.
void guardian5_jet(Task* b, int slot, bool on)
{
    int32_t& w = b->work[slot];
    if (on && w < 255)
        w = w + 51 > 255 ? 255 : w + 51;
    else if (!on && w > 0)
        w = w - 51 < 0 ? 0 : w - 51;
}

// ================================================================ body

void guardian5_body_create(Task* b)
{
    // Read straight from the pointer, because the serial that arena_of() needs is stored only
    // further down. A null arena is tolerated with fallback values such as a life of 1.
    Task* arena = static_cast<Task*>(b->ptrs[GUARDIAN5_PTR_ARENA]);
    set_depth(b, object_depth_base - 12);
    guardian5_init_sprite(b);
    sprite_set_colours(&b->sprite, 76, 76, 76, 255);

    AnimInstance* first = anim_create(GUARDIAN5_SET_FIRST);
    AnimInstance* rider = anim_create(GUARDIAN5_SET_RIDER);
    AnimInstance* second = anim_create(GUARDIAN5_SET_SECOND);
    b->ptrs[GUARDIAN5_PTR_FIRST] = first;
    b->ptrs[GUARDIAN5_PTR_RIDER] = rider;
    b->ptrs[GUARDIAN5_PTR_SECOND] = second;
    for (int i = 0; i < GUARDIAN5_PROXIES; i++) {
        Task* proxy = obj_attach_follower(b);
        b->ptrs[guardian5_proxy_slot[i]] = proxy;
        // The serial is kept beside the pointer so that later code can tell this proxy from
        // another task in the same record. Zero stands for a proxy that could not be attached.
        b->work[GUARDIAN5_WORK_PROXY_SERIAL + i] = proxy ? int32_t(proxy->serial) : 0;
    }
    b->ptrs[GUARDIAN5_PTR_BEAM] = nullptr;
    b->work[GUARDIAN5_WORK_BEAM_SERIAL] = 0;
    anim_set_sequence(0, first, 2);
    anim_set_sequence(0, rider, 0);
    anim_set_sequence(0, second, 0);
    for (AnimInstance* m : {first, rider, second})
        if (m)
            anim_tween_next_key(m, 1.0f);

    b->life = arena ? arena->ints[GUARDIAN5_INT_LIFE] : 1;
    b->orient = 0;
    b->anim_seq = 0;
    b->state = GUARDIAN5_FAR_OFF;
    b->update_fn = guardian5_update;
    b->queue_draw_fn = guardian5_queue_draw;
    b->draw_fn = guardian5_draw;
    b->destroy_fn = guardian5_destroy;
    b->after_hit_fn = nullptr;
    b->post_update_fn = nullptr;
    b->pause_mask = TASK_PAUSE_TRANSITION;

    // Whatever was stored in work 0 to 18 before this line is lost, so the arena's serial and the
    // starting lane are written after it.
    set_work_range(b, 0, 18, 0);
    b->work[GUARDIAN5_WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;
    b->work[GUARDIAN5_WORK_LANE] = GUARDIAN5_LANE_MIDDLE;
    for (int i = 0; i <= 10; i++)
        b->floats[i] = 0.0f;
    // Levels below 0 would turn speeds and the tempo the wrong way.
    const int32_t level = arena && arena->ints[GUARDIAN5_INT_LEVEL] > 0 ? arena->ints[GUARDIAN5_INT_LEVEL] : 0;
    // A higher level means a smaller tempo: level 0 gives 1.5, level 2 gives 1.0 and level 5 gives
    // 0.25, where the floor takes over.
    float tempo = 1.5f - 0.25f * float(arena ? arena->ints[GUARDIAN5_INT_LEVEL] : 0);
    if (tempo < TEMPO_MIN)
        tempo = TEMPO_MIN;
    b->floats[GUARDIAN5_FLOAT_TEMPO] = tempo;
    // Climb and ram speeds grow with the level instead. At level 2 they are 3.84 and 5.61.
    b->floats[GUARDIAN5_FLOAT_CLIMB] = float(level + 1) * 1.28f;
    b->floats[GUARDIAN5_FLOAT_RAM] = float(level + 1) * 1.87f;
    b->floats[GUARDIAN5_FLOAT_TILT_STEP] = 0.525f;
    b->floats[GUARDIAN5_FLOAT_JET2_ANGLE] = 90.0f;
    b->floats[GUARDIAN5_FLOAT_SCALE] = FAR_SCALE;
    for (int i = 0; i <= 18; i++)
        b->ints[i] = 0;
    b->ints[GUARDIAN5_INT_ANIM_PERIOD] = 4;
    b->ints[GUARDIAN5_INT_BODY_CONTACT] = arena ? arena->ints[GUARDIAN5_INT_CONTACT] : 0;
    b->ints[GUARDIAN5_INT_BODY_RAM_CONTACT] = arena ? arena->ints[GUARDIAN5_INT_RAM_CONTACT] : 0;
    // Seventy percent of the starting life, cut to a whole number: a life of 101 gives 70. It must
    // come after life is set.
    b->ints[GUARDIAN5_INT_PHASE1_BELOW] = int32_t(float(b->life) * 0.7f);
    // Follows the tempo, so it shrinks as the level rises: 30 at tempo 1.5, 5 at tempo 0.25.
    b->ints[GUARDIAN5_INT_CHARGE_TIME] = int32_t(tempo * 20.0f);

    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    b->x = sx + START_X;
    b->y = sy + START_Y;
    // Only the first model is scaled here. The far-off state scales all three on every update.
    if (first)
        anim_scale_rotate(first, FAR_SCALE, 0.0f);
}

// A false result ends the body. The state's number picks the handler: from GUARDIAN5_FAR_OFF up is
// the opening, below GUARDIAN5_FINALE is the fight, and the finale's range lies between. New
// states must be numbered to fit these ranges, and the opening test must stay first because its
// numbers also exceed the finale's.
bool guardian5_update(Task* b)
{
    Task* arena = arena_of(b);
    if (!arena)
        return false;
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    const int32_t s = b->state;
    if (s >= GUARDIAN5_FAR_OFF) {
        if (s == 105) {
            // The pointer may be null. The slow motion is cleared as the body ends, since it would
            // not be there to clear it later.
            if (slow_motion_frames)
                *slow_motion_frames = 0;
            return false;
        }
        if (!opening(b, arena, sx, sy))
            return false;
    } else if (s >= GUARDIAN5_FINALE && s <= GUARDIAN5_WRECK_BOUNCES) {
        if (!guardian5_finale_state(b, arena, sx, sy))
            return false;
    } else if (s > GUARDIAN5_WRECK_BOUNCES) {
        if (slow_motion_frames)
            *slow_motion_frames = 0;
        return false;
    } else {
        guardian5_fight_state(b, arena, sx, sy);
    }
    guardian5_frame_work(b, arena, sx, sy);
    return true;
}

// Runs after the state's own work, so it sees a state changed in the same frame. Rotation comes
// before the finale's bursts, which read part poses, so bursts appear where the tilted parts now
// are.
void guardian5_frame_work(Task* b, Task* arena, float sx, float sy)
{
    (void)sx;
    // A full flash of 255 loses 15 a frame and is gone after 17 frames.
    for (int slot : guardian5_flash_slot)
        if (b->work[slot] > 0)
            b->work[slot] -= FLASH_STEP;
    // The counter is advanced inside the condition, last. It stands still, and keeps its value,
    // while the body has no life left or walls are not enabled.
    if (b->life > 0 && b->ints[GUARDIAN5_INT_WALL_ENABLE] > 0 && ++b->ints[GUARDIAN5_INT_WALL_FRAMES] >= WALL_PERIOD) {
        guardian5_spawn_obstacle_wall(b, arena);
        b->ints[GUARDIAN5_INT_WALL_FRAMES] = 0;
    }
    switch (b->work[GUARDIAN5_WORK_MODE]) {
    case GUARDIAN5_MODE_MISSILES: launch_missiles(b, arena); break;
    case GUARDIAN5_MODE_BEAM: hold_beam(b, arena); break;
    case GUARDIAN5_MODE_BOMBS: launch_bombs(b, arena, sy); break;
    default: break;
    }
    counters(b);
    rotate(b);
    if (b->state >= GUARDIAN5_FINALE && b->state <= GUARDIAN5_WRECK_BOUNCES)
        finale_bursts(b);
    // The second jet's long flame cycle starts at a later state than the first's, while both end
    // together.
    const int32_t s = b->state;
    jet_frames(b, GUARDIAN5_WORK_JET1, GUARDIAN5_WORK_JET1_FRAME, GUARDIAN5_INT_JET1_FRAMES,
               s >= GUARDIAN5_RAM && s <= GUARDIAN5_RETURN_FROM_BOMBS);
    jet_frames(b, GUARDIAN5_WORK_JET2, GUARDIAN5_WORK_JET2_FRAME, GUARDIAN5_INT_JET2_FRAMES,
               s >= GUARDIAN5_RETURN && s <= GUARDIAN5_RETURN_FROM_BOMBS);
}

// ---- poses ----

namespace {

// A negative sequence leaves that model's animation untouched. The timer is always cleared,
// because the missile, beam and bomb modes all count from it.
void pose(Task* b, int first_seq, int rider_seq, int second_seq)
{
    const float tempo = b->floats[GUARDIAN5_FLOAT_TEMPO];
    if (first_seq >= 0)
        guardian5_select(guardian5_model(b, GUARDIAN5_PTR_FIRST), uint16_t(first_seq), tempo);
    if (rider_seq >= 0)
        guardian5_select(guardian5_model(b, GUARDIAN5_PTR_RIDER), uint16_t(rider_seq), tempo);
    if (second_seq >= 0)
        guardian5_select(guardian5_model(b, GUARDIAN5_PTR_SECOND), uint16_t(second_seq), tempo);
    b->work[GUARDIAN5_WORK_TIMER] = 0;
}

}  // namespace

void guardian5_pose_beam(Task* b)
{
    pose(b, 2, 2, 1);
}

void guardian5_pose_ram(Task* b)
{
    pose(b, 1, 1, 0);
}

// Changes only the second vehicle; the first one and the rider carry on with what they are doing.
void guardian5_pose_drop_back(Task* b)
{
    pose(b, -1, -1, 2);
}

// The mode is set here along with the pose, so the salvo begins in the next mode check with the
// timer at 0.
void guardian5_pose_missiles(Task* b)
{
    pose(b, 1, -1, -1);
    b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_MISSILES;
}

// Always picks a lane other than the present one, each of the two with an even chance. The lanes
// lie at 150, 240 and 330, and the target is set four climb steps short of the line: at a climb of
// 1.28, a dive to the bottom aims at 324.88 and a climb to the top at 155.12.
void guardian5_pick_lane(Task* b)
{
    const int32_t d = rng_below(10);
    const bool odd = d % 2 == 1;
    const float c = 4.0f * b->floats[GUARDIAN5_FLOAT_CLIMB];
    int32_t lane;
    bool climb;
    float target;
    switch (b->work[GUARDIAN5_WORK_LANE]) {
    case GUARDIAN5_LANE_TOP:
        climb = false;
        lane = odd ? GUARDIAN5_LANE_BOTTOM : GUARDIAN5_LANE_MIDDLE;
        target = odd ? 330.0f - c : 240.0f - c;
        break;
    case GUARDIAN5_LANE_MIDDLE:
        climb = odd;
        lane = odd ? GUARDIAN5_LANE_TOP : GUARDIAN5_LANE_BOTTOM;
        target = odd ? 150.0f + c : 330.0f - c;
        break;
    default:
        climb = true;
        lane = odd ? GUARDIAN5_LANE_MIDDLE : GUARDIAN5_LANE_TOP;
        target = odd ? 240.0f + c : 150.0f + c;
        break;
    }
    guardian5_select(guardian5_model(b, GUARDIAN5_PTR_RIDER), climb ? 3 : 4, b->floats[GUARDIAN5_FLOAT_TEMPO]);
    b->state = climb ? GUARDIAN5_CLIMB : GUARDIAN5_DIVE;
    // 0 and 360 are the same direction but different numbers, so code that changes this angle step
    // by step starts from opposite ends of the range.
    b->floats[GUARDIAN5_FLOAT_JET1_ANGLE] = climb ? 0.0f : 360.0f;
    b->floats[GUARDIAN5_FLOAT_TARGET] = target;
    b->work[GUARDIAN5_WORK_LANE] = lane;
    // Both jets start the move dark and on frame 0, with the step counter cleared.
    for (int slot : {GUARDIAN5_WORK_STEP, GUARDIAN5_WORK_JET1, GUARDIAN5_WORK_JET1_FRAME, GUARDIAN5_WORK_JET2,
                     GUARDIAN5_WORK_JET2_FRAME})
        b->work[slot] = 0;
}

// Five pieces in a column 700 right of the scroll, at 80, 160, 240, 320 and 400 below its top.
// Each is told its index and the arena's contact value.
void guardian5_spawn_obstacle_wall(Task* b, Task* arena)
{
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    for (int i = 0; i < 5; i++) {
        world_spawn_at(sx + 700.0f, sy + 80.0f + 80.0f * float(i));
        task_push_ptr(arena);
        task_push_int(i);
        task_push_int(arena->ints[GUARDIAN5_INT_WALL_CONTACT]);
        slot_spawn(GUARDIAN5_OBSTACLE_LIST, guardian5_obstacle_create);
    }
}

// The offset is from the body's origin, which is why part poses can be passed in as they are. The
// sound is left out once the game-over mark is set, but the burst still appears.
void guardian5_spawn_burst(Task* b, float dx, float dy, float scale, float angle)
{
    world_spawn_at(b->x + dx, b->y + dy);
    task_push_ptr(b);
    task_push_float(scale);
    task_push_float(angle);
    slot_spawn(b->list, guardian5_burst_create);
    if (b->work[GUARDIAN5_WORK_GAME_OVER] == 0)
        se_play_random_pitch(85, 127);
}

// Also looks after the burn hazard, once per queued frame. It exists only in the fight, with a
// living player inside the zone; leaving the zone, the player's death or the finale ends it. The
// body is queued for drawing in every case, even without an arena.
void guardian5_queue_draw(Task* b)
{
    Task* arena = arena_of(b);
    const Task* p = player();
    if (arena) {
        if (b->state >= GUARDIAN5_FAR_OFF || !p || p->life <= 0) {
            end_hazard(arena);
        } else if (b->state >= GUARDIAN5_FINALE) {
            // From the next frame the plain queue function is called instead, so this is the last
            // time the hazard is looked after here; it has to be ended in the same step.
            b->queue_draw_fn = drawq_enqueue_layered;
            end_hazard(arena);
        } else if (in_burn_zone(b, p)) {
            // A hazard that ended on its own counts as none.
            if (!guardian5_arena_of(arena, GUARDIAN5_ARENA_PTR_HAZARD, GUARDIAN5_ARENA_WORK_HAZARD_SERIAL)) {
                // Pushed only when no hazard is alive, so staying in the zone keeps one hazard
                // going and does not pile up new ones.
                task_push_int(HAZARD_PERIOD);
                task_push_int(HAZARD_TIMED);
                task_push_int(HAZARD_DRAIN);
                Task* hazard = task_create(GUARDIAN5_HAZARD_LIST, player_hazard_create);
                arena->ptrs[GUARDIAN5_ARENA_PTR_HAZARD] = hazard;
                arena->work[GUARDIAN5_ARENA_WORK_HAZARD_SERIAL] = hazard ? int32_t(hazard->serial) : 0;
            }
        } else {
            end_hazard(arena);
        }
    }
    drawq_enqueue_layered(b);
}

void guardian5_destroy(Task* b)
{
    // The body owns its three models and frees them here. The slots are cleared so that nothing
    // can reach a freed model through them.
    for (int ptr : {GUARDIAN5_PTR_FIRST, GUARDIAN5_PTR_RIDER, GUARDIAN5_PTR_SECOND}) {
        anim_free(guardian5_model(b, ptr));
        b->ptrs[ptr] = nullptr;
    }
    slot_release(b, b->life);
}
