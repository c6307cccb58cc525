// The guardian scenes of the scripted player actions: the victory dance and its
// fall-outs, being carried, the walk off, the ride, the glide, the flash and its
// ring of sparks. Guardian code starts them and moves them on through `state`.
#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "input/bindings.h"
#include "input/rumble.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_hazard.h"
#include "player/player_pose.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "guardians/bossroom.h"
#include "world/hitbox.h"
#include "world/flags.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr float HOP_SPEED = -6.0f;
constexpr float GRAVITY = 0.25f;
constexpr float FALL_CAP = 8.0f;
constexpr float DANCE_DROP_Y = 480.0f;
constexpr float FALLOUT_DROP_Y = 500.0f;

// What differs between the plain dance and the two fall-outs.
struct DanceKind {
    // Screen height that the player's y must pass, while the scene still waits for him to land,
    // before the dance is given up for state 2.
    float drop_y;
    bool dust;
    float ceiling[3];  // x offset, y offset, width
    float floor[4];    // x offset, y offset, width, height
    bool probes = true;   // ceiling push and floor probe; else a landing line
    float land_y = 0.0f;  // the landing line on screen
};
constexpr DanceKind dance_plain = {DANCE_DROP_Y, true, {11.0f, 12.0f, 17.0f}, {12.0f, 12.0f, 15.0f, 36.0f}};
constexpr DanceKind dance_fallout = {FALLOUT_DROP_Y, false, {10.0f, 12.0f, 20.0f}, {10.0f, 12.0f, 20.0f, 36.0f}};

// Slot 0 of ptrs is the animation instance for the scene tasks here, but the parent task for the
// carrier, mount and pusher, and the slot pool for the spark ring. Call this only on a scene task.
AnimInstance* instance(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[0]);
}

// Carried: the hops without probes, landing on the screen line 300.
constexpr DanceKind dance_carried = {0.0f, false, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, false, 300.0f};
// Serves as both the x and the y target, in screen pixels.
constexpr float CARRIED_POINT = 300.0f;
constexpr float WALK_OFF_COLUMN = 314.0f;
constexpr float PI_F = 3.14159265358979f;

enum : int {
    SOUND_STRUCK = 44,
    SOUND_RIDE = 139,
    SOUND_JUMP_OFF = 15,
    SOUND_PUSH = 147,
    SOUND_PRIORITY = 15,
    ITEM_RIDE_JUMP = 26,
    WALK_OFF_SEQUENCE = 2,  // 3 with the costume
};

// Moves one coordinate of the player by 2 a frame toward the carried point,
// its room coordinate with it while it moves.
void steer_to(float& v, float& room, float scroll)
{
    // Comparing floats exactly works here because the clamp below lands on the target itself: from
    // 297 the value goes to 299 and then to 300, not 301.
    if (v == CARRIED_POINT)
        return;
    v = v < CARRIED_POINT ? std::min(v + 2.0f, CARRIED_POINT) : std::max(v - 2.0f, CARRIED_POINT);
    room = v + scroll;
}

void start_rumble(Task* t, int32_t frames)
{
    // The arguments go on the task stack ahead of the spawn, in this order; the frame count is the
    // second one.
    task_push_int(0);
    task_push_int(frames);
    slot_spawn(t->list, rumble_create);
}

// Pose p at key k through the player's drawing.
void set_pose(Task* t, uint16_t pose, uint16_t key)
{
    // The pose has to be stored before the last call, which reads anim_seq and also installs a
    // draw routine. A caller that wants a different draw_fn must therefore set it after this
    // function.
    t->anim_seq = pose;
    player_state.pose_key = 0;
    player_state.pose_timer = 0;
    player_set_pose_frame(t, key);
}

// The six walking frames of pose 0, one step after more than `hold` frames.
void walk_frames(Task* t, int32_t hold)
{
    // The counter is raised before the test, so a hold of 5 changes the frame on every sixth call
    // and a hold of 3 on every fourth. work[2] is the frame, running 0 to 5 and back to 0.
    if (++t->work[0] > hold) {
        t->work[0] = 0;
        t->work[2] = (t->work[2] + 1) % 6;
        set_pose(t, 0, uint16_t(t->work[2]));
    }
}

void show_walk_off_sequence(Task* t, bool key_one)
{
    // Without an instance the sequence is skipped but the draw routine is still installed.
    if (AnimInstance* a = instance(t))
        anim_set_sequence(player_action_costume() ? WALK_OFF_SEQUENCE + 1 : WALK_OFF_SEQUENCE, a, key_one ? 1 : 0);
    t->draw_fn = player_action_draw_alpha;
}

// State 6 of the walk off: a look to the left and to the right before leaving.
void look_about(Task* t)
{
    // work[2] is the step and work[0] the updates spent in it. Entered with both at 0, the five
    // steps take 6, 16, 6, 6 and 16 updates, 50 in all.
    const int32_t n = ++t->work[0];
    switch (t->work[2]) {
    case 0:
        if (n >= 6) {
            set_pose(t, 1, 0);
            t->work[0] = 0;
            t->work[2]++;
        }
        break;
    case 1:
        if (n >= 16) {
            set_pose(t, 0, 7);
            t->work[0] = 0;
            t->work[2]++;
        }
        break;
    case 2:
        if (n >= 6) {
            player_state.facing = PLAYER_RIGHT;
            t->work[2] = 3;
            t->work[0] = 0;
        }
        break;
    case 3:
        if (n >= 6) {
            set_pose(t, 1, 0);
            t->work[0] = 0;
            t->work[2]++;
        }
        break;
    default:
        if (n >= 16) {
            set_pose(t, 0, 0);
            t->work[0] = 0;
            t->state = 7;
            // walk_frames uses work[2] as its frame number in state 7, so the step count must not
            // be left in it.
            t->work[2] = 0;
        }
        break;
    }
}

// The ride's figure flaps between cells 111 and 112 every `every` frames.
void ride_flap(Task* t, int32_t every)
{
    if (++t->work[0] >= every) {
        t->work[0] = 0;
        // A cell other than 111, whatever it is, also leads to 111, so the flapping needs no
        // particular starting cell.
        t->anim_seq = t->anim_seq == 111 ? 112 : 111;
    }
}

// What the carrier, the mount and the pusher share at creation; the parent is
// their pointer argument.
void child_create(Task* t, float draw_offset, int32_t layer)
{
    Task* parent = static_cast<Task*>(t->ptrs[0]);
    t->work[0] = 0;
    // The serial is kept beside the pointer because the pointer alone can't show that the same
    // task still lives there. Without a parent it is 0 and child_parent returns null, which makes
    // the child's update return false.
    t->work[1] = parent ? int32_t(parent->serial) : 0;
    t->orient = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    if (parent) {
        t->x = parent->x;
        t->y = parent->y;
        t->depth = parent->depth;
    }
    t->z = float(int16_t(t->depth));
    // The users treat this float differently: the mount lowers it step by step, while the pusher
    // starts from 0 and uses it to time its push.
    t->floats[0] = draw_offset;
    sprite_init_on_field_texture(&t->sprite);
    t->layer = layer;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;
}

// The parent while it lives as the same task, else null.
Task* child_parent(Task* t)
{
    Task* parent = static_cast<Task*>(t->ptrs[0]);
    return parent && parent->active && int32_t(parent->serial) == t->work[1] ? parent : nullptr;
}

void mount_drift_left(Task* t, Task* parent)
{
    // Both positions are screen coordinates at this point, since the mount adds the scroll only at
    // the end of its update. The drift stops at x 80, and the parent is kept in the same column.
    t->x = std::max(t->x - 0.75f, 80.0f);
    parent->x = t->x;
}

void ceiling_push(Task* t, const DanceKind& k)
{
    // The carried hops have a probe box of zeros, so they have to leave before the collision call.
    if (!k.probes)
        return;
    const float c = coll_ceiling_distance(t, k.ceiling[0], k.ceiling[1], int32_t(k.ceiling[2]));
    // A positive distance is how far the figure has to go down to clear the ceiling; zero or less
    // changes nothing.
    if (c > 0.0f)
        t->y += c;
}

void next_key(AnimInstance* a)
{
    // For the keys that end on speed or on landing and not on the key's own timer.
    anim_set_key(uint16_t(a->key + 1), a);
}

// State 0 of the dances: waits for the player to stand; false when it dropped out.
void dance_wait(Task* t, const DanceKind& k, TaskFn queue_draw)
{
    Task* p = player_task;
    if (!p)
        return;
    if (p->state == PLAYER_GROUND) {
        t->queue_draw_fn = queue_draw;
        t->draw_fn = player_action_draw_alpha;
        // The room position is taken, not the screen one, because dance_step subtracts the scroll
        // again when it places the player.
        t->x = p->base_x;
        t->y = p->base_y;
        player_freeze();
        if (AnimInstance* a = instance(t)) {
            // Facing right starts at key 9, the twin of key 1; dance_step folds 9 to 14 back onto
            // 1 to 6, so one set of rules drives both directions.
            anim_set_sequence(0, a, player_state.facing == PLAYER_RIGHT ? 9 : 1);
        }
        t->floats[0] = 0.0f;
        t->work[0] = 0;
        t->state = 1;
    } else if (p->y > k.drop_y) {
        // What state 2 means depends on the caller: the plain dance just idles in it, while the
        // two fall-outs begin their fall there.
        t->state = 2;
    }
}

// State 1 of the dances: the hops of sequence 0, keys k and k + 8 alike.
void dance_step(Task* t, const DanceKind& k)
{
    AnimInstance* a = instance(t);
    if (!a)
        return;
    const int key = a->key;
    // Sequence 1, which follows the hops, and keys outside 1 to 14 have no movement of their own
    // and run on the timer alone.
    if (a->sequence != 0 || key < 1 || key > 14) {
        anim_frame_timer(a, 1.0f);
    } else {
        switch (key > 8 ? key - 8 : key) {
        case 1:
            if (anim_frame_timer(a, 1.0f)) {
                // The jump speed is set when the timer of the crouching key reports its end, so
                // the figure stays on the ground until then.
                t->floats[0] = HOP_SPEED;
                if (k.dust)
                    fx_spawn_dust_burst(t, 1, t->x + 20.0f, t->y + 48.0f, 20.0f);
            }
            break;
        case 4:
            t->floats[0] += GRAVITY;
            t->y += t->floats[0];
            ceiling_push(t, k);
            // Near the top of the hop, once the speed has passed -0.6, the falling key takes over.
            // This key has no timer call, so the speed is its sole way out.
            if (t->floats[0] > -0.6f)
                next_key(a);
            break;
        case 5: {
            t->floats[0] = std::min(t->floats[0] + GRAVITY, FALL_CAP);
            ceiling_push(t, k);
            t->y += t->floats[0];
            if (!k.probes) {
                // The landing line is on screen while y is in room coordinates, so the scroll is
                // taken off for the test and added back when the figure is set on the line.
                if (t->y - t->draw_y > k.land_y) {
                    t->floats[0] = 0.0f;
                    t->y = t->draw_y + k.land_y;
                    next_key(a);
                }
                break;
            }
            const float d = coll_floor_distance(nullptr, t, k.floor[0], k.floor[1], int32_t(k.floor[2]),
                                                int32_t(k.floor[3]));
            // A negative distance is the depth the feet have sunk into the floor; adding it lifts
            // the figure back onto the surface before the landing key is shown.
            if (d < 0.0f) {
                t->floats[0] = 0.0f;
                t->y += d;
                next_key(a);
                if (k.dust)
                    fx_spawn_dust_burst(t, 0, t->x + 20.0f, t->y + 48.0f, 20.0f);
            }
            break;
        }
        case 6:
            // The counter rises only on updates where the timer reports the key's end, because the
            // second operand isn't evaluated otherwise. At the sixth landing the hops give way to
            // sequence 1, or start again from key 0 if the set has just one sequence.
            if (anim_frame_timer(a, 1.0f) && ++t->work[0] == 6) {
                t->work[0] = 0;
                const uint16_t seq = a->set && a->set->sequence_count > 1 ? 1 : 0;
                anim_set_sequence(seq, a, 0);
            }
            break;
        case 7:
        case 8:
            anim_frame_timer(a, 1.0f);
            break;
        default:  // 2, 3
            t->floats[0] += GRAVITY;
            t->y += t->floats[0];
            ceiling_push(t, k);
            anim_frame_timer(a, 1.0f);
            break;
        }
    }
    // The player's x and y are screen coordinates and the task's are room coordinates, hence the
    // subtraction. The player follows the figure on every step, also on those that only run the
    // timer.
    if (Task* p = player_task) {
        p->x = t->x - t->draw_x;
        p->y = t->y - t->draw_y;
    }
}

bool dance_update(Task* t, const DanceKind& k, TaskFn queue_draw)
{
    // The scroll has to be current before the state code runs, since the landing line and the
    // player's position are worked out from draw_x and draw_y.
    player_action_refresh_scroll(t);
    switch (t->state) {
    case 0: dance_wait(t, k, queue_draw); return true;
    case 1: dance_step(t, k); return true;
    default: return true;
    }
}

bool dance_end(Task*)
{
    // Sets every bit of the mask before the false result ends the action.
    input_lock_mask = -1;
    return false;
}

void set_player_screen(Task* t)
{
    if (Task* p = player_task) {
        p->x = t->x - t->draw_x;
        p->y = t->y - t->draw_y;
    }
}

// ---- the spark ring ----

enum : int {
    RING_SPARKS = 32,
    // Shared by the whole ring: the update zeroes it, each spark in flight adds one, and the draw
    // takes its vertex count from it.
    RING_WORK_MOVED = 2,
    SPARK_PHASE_WAIT = 0,
    SPARK_PHASE_MOVE = 1,
    SPARK_PHASE_DONE = 2,
    SPARK_RED = 0,
    SPARK_GREEN = 1,
    SPARK_BLUE = 2,
    SPARK_ALPHA = 3,
    SPARK_DELAY = 4,
    SPARK_STARTED = 5,
    SPARK_HOLD = 6,
    SPARK_FLOAT_SIZE = 0,
    SPARK_FLOAT_VX = 1,
    SPARK_FLOAT_VY = 2,
    SPARK_PTR_RING = 0,
    SPARK_INT_INDEX = 0,
};

// hold is the number of updates at full alpha, size is half the edge of the square and speed is in
// pixels per update. A spark then moves for 16 more updates while it fades, so {15, 0.5, 1.75}
// travels 31 * 1.75 = 54.25 pixels.
struct SparkKind {
    int32_t hold;
    float size, speed;
};
// By rng_below(10).
constexpr SparkKind spark_kinds[10] = {
    {15, 0.5f, 1.75f}, {60, 1.0f, 0.75f}, {30, 0.5f, 1.5f}, {30, 0.5f, 1.5f}, {60, 1.0f, 0.75f},
    {15, 0.5f, 1.75f}, {30, 0.5f, 1.5f},  {45, 1.0f, 1.0f}, {30, 0.5f, 1.5f}, {15, 0.5f, 1.75f},
};

bool spark_ring_particle_update(SubSlot* s)
{
    Task* ring = static_cast<Task*>(s->ptrs[SPARK_PTR_RING]);
    switch (s->t.i) {
    case SPARK_PHASE_WAIT: {
        if (s->vars[SPARK_DELAY].i > 0) {
            s->vars[SPARK_DELAY].i--;
            return true;
        }
        s->vars[SPARK_ALPHA].i = 255;
        // The spark is in the moving phase from here and will be drawn this frame, so it has to be
        // counted now although it hasn't moved yet.
        ring->work[RING_WORK_MOVED]++;
        s->t.i = SPARK_PHASE_MOVE;
        s->x = ring->x;
        s->y = ring->y;
        // 32 directions, 11.25 degrees apart; a draw of 8 gives 90 degrees, which is straight down
        // on screen.
        const float direction = float(rng_below(32)) * 11.25f * 3.14159265358979f / 180.0f;
        const SparkKind& k = spark_kinds[rng_below(10)];
        s->vars[SPARK_HOLD].i = k.hold;
        s->floats[SPARK_FLOAT_SIZE] = k.size;
        s->floats[SPARK_FLOAT_VX] = std::cos(direction) * k.speed;
        s->floats[SPARK_FLOAT_VY] = std::sin(direction) * k.speed;
        s->vars[SPARK_STARTED].i = 1;
        return true;
    }
    case SPARK_PHASE_MOVE:
        if (s->vars[SPARK_HOLD].i > 0) {
            s->vars[SPARK_HOLD].i--;
        } else {
            s->vars[SPARK_ALPHA].i -= 15;
            // From 255 in steps of 15, the sixteenth step leaves 15 and the spark still moves; the
            // seventeenth leaves 0 and ends it. It returns before being counted, which matches the
            // draw skipping finished sparks.
            if (s->vars[SPARK_ALPHA].i < 15) {
                s->t.i = SPARK_PHASE_DONE;
                return true;
            }
        }
        s->x += s->floats[SPARK_FLOAT_VX];
        s->y += s->floats[SPARK_FLOAT_VY];
        ring->work[RING_WORK_MOVED]++;
        return true;
    // A finished spark stays in its slot and does nothing; the ring notices the end by its count
    // falling to zero.
    default:
        return true;
    }
}

void spark_ring_particle_init(SubSlot* s)
{
    s->t.i = SPARK_PHASE_WAIT;
    s->floats[SPARK_FLOAT_SIZE] = 0.0f;
    s->floats[SPARK_FLOAT_VX] = s->floats[SPARK_FLOAT_VY] = 0.0f;
    s->vars[SPARK_RED].i = 255;
    s->vars[SPARK_GREEN].i = 40;
    s->vars[SPARK_BLUE].i = 0;
    s->vars[SPARK_ALPHA].i = 255;
    // Sparks start two updates apart: index 0 leaves on the first update and index 31 waits 62
    // updates. The index and the ring pointer must have been pushed before the slot was started.
    s->vars[SPARK_DELAY].i = 2 * s->ints[SPARK_INT_INDEX];
    s->vars[SPARK_STARTED].i = 0;
    s->update_fn = spark_ring_particle_update;
}

}  // namespace

// ---- dances ----

bool player_action_dance_update(Task* t)
{
    // States 0 to 2 keep the dance alive; setting any other value from outside ends it.
    if (t->state < 0 || t->state > 2)
        return dance_end(t);
    return dance_update(t, dance_plain, drawq_enqueue_self);
}

bool player_action_dance_spin_update(Task* t)
{
    player_action_refresh_scroll(t);
    switch (t->state) {
    case 0:
    case 1: return dance_update(t, dance_fallout, drawq_enqueue_layered);
    case 2:
        // Starting at -8 and gaining 0.5 an update, the figure first rises 68 pixels over 16
        // updates and then falls, at 8 pixels an update at most.
        t->floats[0] = -8.0f;
        t->anim_seq = 10;
        t->floats[3] = 15.0f;
        t->draw_fn = player_action_draw_cell;
        t->orient = 0;
        t->work[3] = 0;
        t->state = 3;
        return true;
    case 3:
        t->y += t->floats[0];
        t->floats[0] = std::min(t->floats[0] + 0.5f, FALL_CAP);
        // The angle goes from 15 to 180 degrees in 62 updates. The float keeps the fraction of
        // each 2.7 degree step, and work[3] gets whole degrees.
        t->floats[3] = std::min(t->floats[3] + 2.7f, 180.0f);
        t->work[3] = int32_t(t->floats[3]);
        set_player_screen(t);
        // Below the screen the figure stops being drawn, but the task stays in state 4 until the
        // state is changed from outside.
        if (t->y - t->draw_y > FALLOUT_DROP_Y) {
            t->queue_draw_fn = nullptr;
            t->draw_fn = nullptr;
            t->state = 4;
        }
        return true;
    case 4: return true;
    default: return dance_end(t);
    }
}

bool player_action_dance_sink_update(Task* t)
{
    player_action_refresh_scroll(t);
    switch (t->state) {
    case 0:
    case 1: return dance_update(t, dance_fallout, drawq_enqueue_self);
    case 2:
        t->floats[0] = -5.0f;
        t->anim_seq = 10;
        // The depth is an integer and sinks by half a unit an update, so the running value is kept
        // as a float; otherwise the halves would be lost.
        t->floats[1] = t->z;
        t->draw_fn = player_action_draw_cell;
        t->state = 3;
        // The player's x is copied once because the fall is vertical; y is copied after the switch
        // on each update of states 2 and 3.
        if (player_task)
            player_task->x = t->x - t->draw_x;
        break;
    case 3: {
        t->floats[1] -= 0.5f;
        t->depth = int16_t(int32_t(t->floats[1]));
        const float s = t->y - t->draw_y;
        if (s < 372.0f) {
            t->floats[0] = std::min(t->floats[0] + GRAVITY, FALL_CAP);
            t->y += t->floats[0];
            if (t->y - t->draw_y > 372.0f) {
                t->queue_draw_fn = drawq_enqueue_self_behind;
                t->floats[0] *= 0.85f;
            }
        } else if (s < 520.0f) {
            t->y += t->floats[0];
        } else {
            t->state = 4;
        }
        break;
    }
    default: return true;  // never ends by itself
    }
    if (player_task)
        player_task->y = t->y - t->draw_y;
    return true;
}

// ---- carried ----

bool player_action_carried_update(Task* t)
{
    player_action_refresh_scroll(t);
    Task* p = player_task;
    Task* carrier = static_cast<Task*>(t->ptrs[1]);
    switch (t->state) {
    case 0:
        if (p) {
            // Each axis moves on its own, so the shorter way is finished first. In this state the
            // task holds screen coordinates, like the player.
            steer_to(p->x, p->base_x, t->draw_x);
            steer_to(p->y, p->base_y, t->draw_y);
            t->x = p->x;
            t->y = p->y;
        }
        return true;
    case 1:
        t->queue_draw_fn = player_action_carried_queue_draw;
        t->draw_fn = player_action_draw_alpha;
        player_freeze();
        if (AnimInstance* a = instance(t))
            anim_set_sequence(0, a, 9);
        t->floats[0] = 0.0f;
        t->work[0] = 0;
        t->state = 2;
        // State 1 makes the carrier stop following, so it stays where it was while the figure
        // hops.
        if (carrier)
            carrier->state = 1;
        if (p) {
            // The task changes from screen to room coordinates here, which the hops of state 2
            // expect.
            t->x = p->base_x;
            t->y = p->base_y;
        }
        return true;
    case 2:
        dance_step(t, dance_carried);
        return true;
    case 3:
        t->floats[0] = -2.0f;
        t->anim_seq = 10;
        t->floats[3] = 345.0f;
        t->draw_fn = player_action_draw_cell;
        t->orient = 0;
        t->work[3] = 0;
        t->state = 4;
        if (carrier)
            carrier->state = 2;
        return true;
    case 4:
        t->y += t->floats[0];
        t->floats[0] = std::min(t->floats[0] + GRAVITY, FALL_CAP);
        // The angle runs down from 345 to 180 degrees in 123 updates.
        t->floats[3] = std::max(t->floats[3] - 1.35f, 180.0f);
        t->work[3] = int32_t(t->floats[3]);
        t->x += arena_drift.x;
        set_player_screen(t);
        if (t->x - t->draw_x < -60.0f) {
            t->queue_draw_fn = nullptr;
            t->draw_fn = nullptr;
            t->state = 5;
        }
        return true;
    case 5: return true;
    default: return false;
    }
}

void player_action_carried_queue_draw(Task* t)
{
    player_action_refresh_scroll(t);
    const float bx = t->x - t->draw_x + 10.0f, by = t->y - t->draw_y;
    // The lists are published before the box array and its count are read, so that both describe
    // the current boxes.
    hitbox_publish_lists();
    const HitBox* bodies = hitbox_arrays[HITBOX_CREATURE_BODY];
    for (int32_t i = 0; bodies && i < hitbox_counts[HITBOX_CREATURE_BODY]; i++) {
        const HitBox& b = bodies[i];
        if (!math_rects_overlap(bx, by, 29.0f, 48.0f, b.x, b.y, b.width, b.height))
            continue;
        // A hit moves the scene on to its fall and also replaces this callback, so the test isn't
        // run again on later frames. The figure is still queued below for the current one.
        t->state = 3;
        t->queue_draw_fn = drawq_enqueue_layered;
        se_play_entry(se_entry_for_id(SOUND_STRUCK), SOUND_STRUCK, SOUND_PRIORITY, 1.0f, -300.0f, 0.5f);
        start_rumble(t, 10);
    }
    drawq_request_layer(t->layer, t->depth, t->index, t);
}

void player_action_carrier_create(Task* t)
{
    child_create(t, 26.0f, 2);
    Task* parent = static_cast<Task*>(t->ptrs[0]);
    t->state = 0;
    t->anim_seq = 55;
    t->floats[1] = 0.0f;
    // Remembers the last height of the parent, against which the update judges rising or falling.
    t->floats[2] = parent ? parent->y : t->y;
    t->update_fn = player_action_carrier_update;
    t->draw_fn = player_action_mount_draw;
}

bool player_action_carrier_update(Task* t)
{
    Task* parent = child_parent(t);
    if (!parent)
        return false;
    switch (t->state) {
    case 0:
        player_action_refresh_scroll(t);
        t->x = parent->x;
        t->y = parent->y;
        // The comparison is made on screen heights, before the scroll is added, so a scrolling
        // room doesn't look like a climb. A larger y means going down and shows 56, a smaller one
        // 57, an unchanged one 55.
        t->anim_seq = t->y > t->floats[2] ? 56 : t->y < t->floats[2] ? 57 : 55;
        t->floats[2] = t->y;
        t->x += t->draw_x;
        t->y += t->draw_y;
        return true;
    case 1:
        t->anim_seq = 55;
        return true;
    default:
        t->anim_seq = 55;
        player_action_refresh_scroll(t);
        t->x += 4.0f;
        // Leaves to the right at 4 pixels an update and ends once past 700 on screen.
        return t->x - t->draw_x <= 700.0f;
    }
}

// ---- walk off ----

bool player_action_walk_off_update(Task* t)
{
    player_action_refresh_scroll(t);
    Task* p = player_task;
    PlayerState& ps = player_state;
    if (!p)
        return t->state >= 0 && t->state <= 8;
    switch (t->state) {
    case 0:
        if (p->state != PLAYER_GROUND)
            return true;
        // Counts 120 updates with the player on the ground before he is taken over; updates in
        // which he isn't standing don't count.
        if (t->work[0] <= 119) {
            t->work[0]++;
            return true;
        }
        t->work[2] = 0;
        t->queue_draw_fn = drawq_enqueue_self;
        t->x = p->x;
        t->y = p->y;
        player_freeze();
        // Already in the column, there is nothing to walk, so the scene goes straight to state 3.
        // As at the end of the walk, the task has to change to room coordinates.
        if (t->x == WALK_OFF_COLUMN) {
            t->state = 3;
            show_walk_off_sequence(t, ps.facing == PLAYER_RIGHT);
            t->x = p->base_x;
            t->y = p->base_y;
            return true;
        }
        {
            // True when he faces the column: at x 400 facing left both comparisons are false and
            // thus equal, so he walks at once. Otherwise state 1 turns him first, changing the
            // facing after six updates and walking after six more.
            const bool toward = (t->x < WALK_OFF_COLUMN) == (ps.facing == PLAYER_RIGHT);
            set_pose(t, 0, toward ? 0 : 7);
            t->state = toward ? 2 : 1;
        }
        t->work[0] = t->work[2] = 0;
        t->draw_fn = player_draw;
        return true;
    case 1:
        t->work[0]++;
        if (t->work[2] == 0 && t->work[0] > 5) {
            ps.facing = t->x < WALK_OFF_COLUMN ? PLAYER_RIGHT : PLAYER_LEFT;
            t->work[2] = 1;
            t->work[0] = 0;
        } else if (t->work[2] != 0 && t->work[0] > 5) {
            set_pose(t, 0, 0);
            t->work[0] = t->work[2] = 0;
            t->state = 2;
        }
        return true;
    case 2: {
        const bool from_left = t->x < WALK_OFF_COLUMN;
        t->x += from_left ? 2.5f : -2.5f;
        // Steps of 2.5 can jump over the column, so the test asks for reaching or passing it and
        // the position is then set exactly: 312.5 goes to 315 and is put back to 314.
        if (from_left ? t->x >= WALK_OFF_COLUMN : t->x <= WALK_OFF_COLUMN) {
            // Room coordinates from here, both of them.
            t->x = t->draw_x + WALK_OFF_COLUMN;
            t->y += t->draw_y;
            p->x = WALK_OFF_COLUMN;
            p->base_x = t->x;
            t->work[2] = 0;
            t->state = 3;
            show_walk_off_sequence(t, from_left);
            return true;
        }
        p->x = t->x;
        p->y = t->y;
        p->base_x = t->x + t->draw_x;
        p->base_y = t->y + t->draw_y;
        walk_frames(t, 5);
        return true;
    }
    case 3: {
        AnimInstance* a = instance(t);
        t->work[0]++;
        // Key 2 is held for 11 updates, then key 3 is set and the scene waits in state 4 to be
        // moved on from outside. Without an instance it remains in state 3.
        if (a && a->key == 2) {
            if (t->work[0] > 10) {
                anim_set_key(3, a);
                t->state = 4;
                t->work[0] = 0;
            }
        } else if (a && t->work[0] > 5) {
            anim_set_key(2, a);
            t->work[0] = 0;
        }
        return true;
    }
    case 4: return true;
    case 5:
        t->x = p->x;
        t->y = p->y;
        set_pose(t, 0, 7);
        t->work[0] = t->work[2] = 0;
        t->draw_fn = player_draw;
        t->state = 6;
        ps.facing = PLAYER_LEFT;
        return true;
    case 6: look_about(t);
        return true;
    case 7:
        t->x += 4.0f;
        // The player's own x is no longer updated from 600 on, while the drawn figure walks on
        // until it reaches 670.
        if (t->x < 600.0f)
            p->x = t->x;
        else
            t->state = 8;
        walk_frames(t, 3);
        return true;
    case 8:
        if (t->x < 670.0f) {
            t->x += 4.0f;
            walk_frames(t, 3);
        }
        return true;
    default: return false;
    }
}

// ---- the ride ----

bool player_action_ride_update(Task* t)
{
    player_action_refresh_scroll(t);
    Task* pusher = static_cast<Task*>(t->ptrs[2]);
    PlayerState& ps = player_state;
    switch (t->state) {
    case 0: t->work[0] = 0; break;
    case 1:
        t->work[0] = 0;
        if (pusher && pusher->state > 2) {
            sprite_init_on_field_texture(&t->sprite);
            t->draw_fn = player_action_draw_screen_cell;
            t->state = 2;
            t->orient = 0;
            t->anim_seq = 111;
            se_play_entry(se_entry_for_id(SOUND_RIDE), SOUND_RIDE, SOUND_PRIORITY, 123.0f / 127.0f, 197.5f, 0.5f);
            start_rumble(t, 15);
        }
        break;
    case 2:
        // work[1] is a signal from the pusher, which writes 1 whenever it shoves the rider
        // forward. It is cleared at the end of states 2 and 3, so a value found here is fresh.
        // State 2 waits for the first shove, and state 3 lasts as long as they keep coming.
        if (t->work[1] < 1) {
            ride_flap(t, 4);
        } else {
            t->state = 3;
            t->work[0] = t->work[2] = 0;
        }
        t->work[1] = 0;
        break;
    case 3:
        if (t->work[1] > 0) {
            ride_flap(t, 3);
        } else {
            t->floats[0] = 30.0f;
            t->x += 30.0f;
            t->state = 4;
            sprite_init_on_system_texture0(&t->sprite);
            set_pose(t, 20, 0);
            ps.facing = PLAYER_RIGHT;
            t->draw_fn = player_draw;
            t->work[0] = t->work[2] = 0;
        }
        t->work[1] = 0;
        t->x += arena_drift_alt;
        break;
    case 4:
        t->floats[0] = std::max(t->floats[0] - 0.02f, 26.0f);
        if (++t->work[0] >= 4) {
            t->work[0] = 0;
            t->work[2] = (t->work[2] + 1) % 4;
            player_set_pose_frame(t, uint16_t(t->work[2]));
        }
        // The rider's own speed is to the right and the drift is added to it, so he loses ground
        // only while arena_drift_alt is negative and larger in size than that speed.
        t->x += t->floats[0] + arena_drift_alt;
        if (t->x < 320.0f) {
            t->state = 5;
            set_pose(t, 3, 5);
            // Between x 320 and x 90 the scene and menu flags are lifted, which is the stretch
            // where the jump is accepted. Below 90 both are set again and the chance is gone.
            flag_words[2] &= ~ACTION_FW2_SCENE;
            flag_words[1] &= ~ACTION_FW1_NO_MENU;
        }
        break;
    case 5:
        t->floats[0] = std::max(t->floats[0] - 0.02f, 28.0f);
        t->x += t->floats[0] + arena_drift_alt;
        if (t->x < 90.0f) {
            flag_words[2] |= ACTION_FW2_SCENE;
            flag_words[1] |= ACTION_FW1_NO_MENU;
            t->ints[26] = 1;
            set_pose(t, 1, 0);
            t->state = 6;
        } else if ((flag_words[0] & FW0_ACTIONS_OFF) == 0 && action_bound_pressed(ACTION_ITEM) && equipment_table &&
                   equipment_table[EQUIP_SLOT_USE_ITEM] == ITEM_RIDE_JUMP) {
            // The mount waits for this state to begin its rise, so the number must stay in step
            // with its test.
            t->state = 7;
            se_play(SOUND_JUMP_OFF, SOUND_PRIORITY);
            set_pose(t, 9, 0);
        }
        break;
    case 6:
        t->floats[0] -= 0.05f;
        t->x += t->floats[0] + arena_drift.x;
        if (t->x < -80.0f)
            t->state = 9;
        break;
    // State 10 is set from outside and gives one more update, with the player's position still
    // copied, before the action ends.
    case 10: t->state = 11; break;
    case 11: return false;
    default: break;  // 7..9 parked; the mount and the guardian move them on
    }
    if (Task* p = player_task) {
        // In this scene the task works in screen coordinates, so the player gets them as they are
        // and the room position gets the scroll added.
        p->x = t->x;
        p->y = t->y;
        p->base_x = t->x + t->draw_x;
        p->base_y = t->y + t->draw_y;
    }
    return true;
}

void player_action_mount_create(Task* t)
{
    child_create(t, 48.0f, 2);
    t->state = 0;
    t->anim_seq = 55;
    t->floats[1] = 0.0f;
    t->update_fn = player_action_mount_update;
    t->draw_fn = player_action_mount_draw;
}

bool player_action_mount_update(Task* t)
{
    Task* parent = child_parent(t);
    if (!parent)
        return false;
    player_action_refresh_scroll(t);
    // Starts from the parent's screen position on each update and adds the scroll only at the end.
    // States 4 and 5 write their changes back to the parent; otherwise the next update would undo
    // them.
    t->x = parent->x;
    t->y = parent->y;
    switch (t->state) {
    case 0:
        if (parent->state != 0)
            t->state = 1;
        break;
    case 1:
        t->floats[0] -= 0.25f;
        // From 48 in steps of 0.25 the offset is exactly 28 after 80 updates, which isn't below
        // the limit, so the state changes on the 81st.
        if (t->floats[0] < 28.0f) {
            t->floats[0] = 28.0f;
            t->state = 2;
        }
        break;
    case 2:
        if (parent->state >= 2)
            t->state = 3;
        break;
    case 3:
        if (parent->state == 7) {
            sprite_set_colours(&t->sprite, 255, 255, 255, 255);
            t->state = 4;
        }
        break;
    case 4:
        // The first corner stands for all four, as they are set alike in state 3. Red, green and
        // blue reach 0 after 17 updates of 15 each; alpha is left alone.
        if (t->sprite.corner_colours[0][0] > 0)
            for (auto& corner : t->sprite.corner_colours)
                for (int c = 0; c < 3; c++)
                    corner[c] = uint8_t(std::max(0, corner[c] - 15));
        t->floats[1] = std::max(t->floats[1] - 0.025f, -1.0f);
        t->y += t->floats[1];
        parent->y = t->y;
        mount_drift_left(t, parent);
        if (t->y < 280.0f) {
            t->y = parent->y = 280.0f;
            t->state = 5;
        }
        break;
    case 5:
        // Brakes the rise: from -1 the speed is -0.1 after six updates, and the seventh takes it
        // above zero, where it is set to 0 and the rise ends.
        t->floats[1] += 0.15f;
        if (t->floats[1] > 0.0f) {
            t->floats[1] = 0.0f;
            parent->work[1] = 2;
            t->state = 6;
        } else {
            t->y += t->floats[1];
            parent->y = t->y;
        }
        mount_drift_left(t, parent);
        break;
    case 6:
        parent->state = 8;
        t->state = 7;
        break;
    default: break;
    }
    t->x += t->draw_x;
    t->y += t->draw_y;
    return true;
}

void player_action_pusher_create(Task* t)
{
    child_create(t, 0.0f, 1);
    Task* parent = static_cast<Task*>(t->ptrs[0]);
    t->anim_seq = 0;
    // The scroll must be known before the next two lines, which turn a screen position into a room
    // one: 80 pixels left of the parent, at height 440.
    player_action_refresh_scroll(t);
    t->x = (parent ? parent->x : 0.0f) - 80.0f + t->draw_x;
    t->y = t->draw_y + 440.0f;
    t->update_fn = player_action_pusher_update;
    t->draw_fn = player_action_pusher_draw;
}

bool player_action_pusher_update(Task* t)
{
    player_action_refresh_scroll(t);
    Task* parent = child_parent(t);
    if (!parent)
        return false;
    switch (t->state) {
    case 0:
        if (parent->state != 0)
            t->state = 1;
        return true;
    case 1:
        t->y -= 0.45f;
        if (t->y - t->draw_y < 400.0f) {
            t->y = t->draw_y + 400.0f;
            t->state = 2;
        }
        return true;
    case 2:
        if (parent->state != 0 && ++t->work[0] > 10) {
            t->work[0] = 0;
            // Passing 2 is what the ride waits for in its state 1, so this starts the ride's next
            // phase as well as the push.
            t->state = 3;
            se_play(SOUND_PUSH, SOUND_PRIORITY);
        }
        return true;
    case 3: {
        t->x += arena_drift.x;
        // This float only times the push: 16 updates give exactly 240, and the 17th exceeds it.
        // The movement itself is the 30 pixels below, plus the drift.
        t->floats[0] += 15.0f;
        t->x += 30.0f;
        const float a = t->x - t->draw_x + 60.0f;
        // The contact point is 60 pixels right of the pusher. The rider is moved, and signalled
        // through work[1], only if that point has passed him, so he isn't pulled backwards.
        if (parent->x < a) {
            parent->x = a;
            parent->work[1] = 1;
        }
        if (t->floats[0] > 240.0f)
            t->state = 4;
        return true;
    }
    default:
        t->x += arena_drift.x;
        return t->x - t->draw_x >= -50.0f;
    }
}

// ---- the glide ----

bool player_action_glide_update(Task* t)
{
    player_action_refresh_scroll(t);
    Task* p = player_task;
    PlayerState& ps = player_state;
    if (!p)
        return t->state == 100 || (t->state >= 0 && t->state <= 2);
    switch (t->state) {
    case 100: {
        if (p->state != PLAYER_GROUND)
            return true;
        flag_words[2] |= ACTION_FW2_ITEMS_IDLE;
        player_freeze();
        // Room coordinates, as the easing below reads them.
        t->x = p->base_x;
        t->y = p->base_y;
        ps.pose_timer = 0;
        t->queue_draw_fn = drawq_enqueue_layered;
        t->draw_fn = player_draw;
        const float cx = t->x - t->draw_x + 20.0f;
        // The middle of the figure, 20 pixels from its x, is compared with the screen centre at
        // 320. Facing the centre uses pose 20 with four keys in state 0; facing away uses pose 8
        // with six keys in state 1.
        const bool facing_centre =
            (cx < 320.0f && ps.facing == PLAYER_RIGHT) || (cx >= 320.0f && ps.facing == PLAYER_LEFT);
        t->anim_seq = facing_centre ? 20 : 8;
        t->state = facing_centre ? 0 : 1;
        ps.pose_key = 0;
        player_set_pose_frame(t, 0);
        return true;
    }
    case 0:
    case 1: {
        if (++t->work[0] > 4) {
            t->work[0] = 0;
            t->work[1] = (t->work[1] + 1) % (t->state == 0 ? 4 : 6);
            player_set_pose_frame(t, uint16_t(t->work[1]));
        }
        t->work[2]++;
        const float e = t->x - t->draw_x;
        if (t->work[2] < 61) {
            // Each update covers 0.25 percent of what is left to the centre: from 200 pixels away
            // the first step is half a pixel. Over the 60 updates that closes about 14 percent of
            // the distance.
            t->x = t->draw_x + (e + 20.0f) + (320.0f - (e + 20.0f)) * 0.0025f - 20.0f;
            p->x = t->x - t->draw_x;
            p->y = t->y - t->draw_y;
            t->floats[0] = t->x;
        } else {
            t->state = 2;
            t->work[2] = 0;
            t->draw_fn = player_action_draw_cell;
            p->x = e;
            p->y = t->y - t->draw_y;
            t->anim_seq = 10;
            // Until now this float held a copy of x; from here it is the flying speed and has to
            // start at zero.
            t->floats[0] = 0.0f;
            t->orient = ps.facing == PLAYER_RIGHT ? 0x2000 : 0;
        }
        return true;
    }
    case 2: {
        const float cx = t->x - t->draw_x + 20.0f, cy = t->y - t->draw_y + 24.0f;
        float a = std::atan2(287.0f - cy, 320.0f - cx);
        // atan2 gives values from minus to plus pi; negative ones are moved up a full turn so that
        // the degrees below start from 0.
        if (a < 0.0f)
            a += 2.0f * PI_F;
        t->floats[0] = std::min(t->floats[0] + 0.035f, 8.0f);
        t->x += std::cos(a) * t->floats[0];
        t->y += std::sin(a) * t->floats[0];
        // The drawn angle is a quarter turn ahead of the heading and kept below 360: a heading of
        // 0 gives 90, and one of 315 gives 405 and then 45.
        float target = a * 180.0f / PI_F + 90.0f;
        if (target >= 360.0f)
            target -= 360.0f;
        t->floats[3] = math_turn_angle_toward(t->floats[3], target, 0.65f);
        t->work[3] = int32_t(t->floats[3]);
        p->x = t->x - 20.0f - t->draw_x;
        p->y = t->y - 24.0f - t->draw_y;
        return true;
    }
    default: return false;
    }
}

// ---- the flash ----

bool player_action_flash_update(Task* t)
{
    player_action_refresh_scroll(t);
    if (t->state == 0) {
        // Fifteen frames of the raised pose; the fade starts on the 16th update.
        if (t->work[0] > 14) {
            t->work[0] = 0;
            t->state = 1;
        } else {
            t->work[0]++;
        }
    } else if (t->state == 1) {
        // work[1] is lowered by 5 an update and set to 0 once it is below 5, so it doesn't end up
        // negative in the last step.
        t->work[1] -= 5;
        if (t->work[1] < 5) {
            t->work[1] = 0;
            t->state = 2;
        }
    }
    return true;
}

bool player_action_flash_after_hit(Task* t)
{
    // The update returns true in every state, so the end of the fade is reported here, by false in
    // state 2.
    return t->state != 2;
}

void player_action_flash_destroy(Task* t)
{
    flag_words[1] &= ~ACTION_FW1_FROZEN;
    flag_words[2] &= ~ACTION_FW2_ITEMS_IDLE;
    flag_words[3] &= ~ACTION_FW3_NO_BODY_BOX;
    anim_free(instance(t));
    // The pointer is cleared as soon as the instance is freed, so the task doesn't hold a dangling
    // one when its slot is released.
    t->ptrs[0] = nullptr;
    slot_release(t, t->life);
}

void spark_ring_create(Task* t)
{
    t->depth = (player_task ? player_task->depth : 0) + 1;
    t->z = float(int16_t(t->depth));
    SubSlotPool* pool = task_subslot_pool_create(RING_SPARKS);
    t->ptrs[0] = pool;
    // The spawn position is global and is overwritten for each spark, so it is saved here and put
    // back after the loop; otherwise whatever is spawned next would inherit the ring's position.
    const TaskSpawnPos spawn = task_spawn_pos;
    for (int32_t i = 0; i < RING_SPARKS; i++) {
        task_spawn_pos.x = t->x;
        task_spawn_pos.y = t->y;
        task_push_int(i);
        task_push_ptr(t);
        task_subslot_start(pool, spark_ring_particle_init);
    }
    task_spawn_pos = spawn;
    t->work[0] = t->work[1] = t->work[2] = 0;
    t->state = 0;
    t->pause_mask = 0;
    t->update_fn = spark_ring_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = spark_ring_draw;
    t->destroy_fn = obj_destroy_pool_and_slot;
    t->orient = 0;
    t->anim_seq = 0;
    t->life = 1;
}

bool spark_ring_update(Task* t)
{
    // Has to be zeroed before the pool runs, because the sparks add to it during that call.
    t->work[RING_WORK_MOVED] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[0]));
    // Until a spark has been counted, an empty count must not end the ring. Afterwards zero means
    // the end: starts are two updates apart and the shortest flight lasts more than thirty, so
    // there is no gap between sparks.
    if (t->state == 0) {
        if (t->work[RING_WORK_MOVED] > 0)
            t->state = 1;
        return true;
    }
    return t->work[RING_WORK_MOVED] != 0;
}

void spark_ring_draw(Task* t)
{
    if (t->work[RING_WORK_MOVED] < 1)
        return;
    player_action_refresh_scroll(t);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[0]);
    if (!pool)
        return;
    gx_set_blend_preset(4);
    gx_set_texture_stage_preset(3);
    // The announced number of vertices must match what the loop emits, which holds because sparks
    // are counted exactly in the updates that leave them in the moving phase. The mask keeps four
    // times the count within 16 bits; 32 sparks need 128 vertices.
    gx_begin(GX_QUADS, 4u * uint32_t(t->work[RING_WORK_MOVED] & 0x3FFF));
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i != SPARK_PHASE_MOVE)
            continue;
        // The size is half an edge, so 0.5 draws a square of one pixel and 1.0 one of two.
        const float h = s.floats[SPARK_FLOAT_SIZE], cx = s.x - t->draw_x, cy = s.y - t->draw_y;
        const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
        for (int v = 0; v < 4; v++) {
            gx_vertex_pos(cx + xs[v], cy + ys[v], t->z);
            gx_vertex_colour(uint8_t(s.vars[SPARK_ALPHA].i), 255, 40, 0);
            gx_vertex_uv(0.0f, 0.0f);
        }
    }
    gx_end();
    // Leaves the stage preset at 2 for whatever is drawn next, as this routine changed it to 3.
    gx_set_texture_stage_preset(2);
}
