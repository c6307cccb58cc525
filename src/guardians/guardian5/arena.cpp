// Guardian 5's arena controller: the scrolling scene, the stamped cells of the
// guardian map's room 0, the ride of the opening, the scene's speed and drift,
// and the victory (light sweep, defeat mark, banner, a last wall, the fade).
#include "guardians/guardian5/guardian5.h"

#include "audio/bank.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/bossroom.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "input/rumble.h"
#include "player/player_action.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bg.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// The RIDE_ and CARRIED_ values are states of the player's action task, so the controller and that
// task talk through its state field. The controller writes RIDE_BEGINS, RIDE_ENDS, CARRIED_GOES
// and CARRIED_LET_GO, and waits for the others.
enum : int32_t {
    SE_PRIORITY = 15,
    SCENE_LAYERS = 8,
    BG_HORIZONTAL = 0,
    BLEND_ADD = 4,
    STAGE_ADD = 2,
    STAGE_FLAT = 3,
    RIDE_BEGINS = 1,
    RIDE_FAST = 3,
    RIDE_CARRIED_BACK = 6,
    RIDE_JUMPED_OFF = 8,
    RIDE_ENDS = 10,
    CARRIED_GOES = 1,
    CARRIED_STRUCK = 3,
    CARRIED_PAST = 4,
    CARRIED_LET_GO = 6,
    MARK_END = 6,
    RUMBLE_FRAMES = 60,
    BANNER = 5,
    MUSIC_VICTORY = 9,
    SPARK_WAIT = 40,
    BANNER_FRAMES = 450,
    SPARKS = 6,
    WALL = 5,
};

// FW1_ bits belong to flag_words[1] and FW2_ bits to flag_words[2]; the same bit in the other word
// is a different flag.
enum : uint32_t {
    FW1_QUIET_LOG = 0x20000,
    FW1_NO_MENU = 0x100,
    FW1_FROZEN = 0x800000,
    FW2_DYNAMIC_TERRAIN = 0x4000,
    FW2_ITEMS_IDLE = 0x1000,
};

// SPEED_PULL is the share of the remaining gap closed in one step. From 0 towards 30 the speed
// goes to 1.35, then to about 2.64, and so on in ever smaller gains.
constexpr float RIDE_SPEED = 30.0f, FIGHT_SPEED = 20.0f, SPEED_PULL = 0.045f, RIDE_DRIFT_SHARE = 0.8f;
// At a gain of 0.8 a step the edge takes 25 steps to reach its top speed, covering 260 px, and
// about as many again to pass SWEEP_FAR. SWEEP_SOFT is the width of the fading band behind the
// edge.
constexpr float SWEEP_GAIN = 0.8f, SWEEP_TOP = 20.0f, SWEEP_FAR = 760.0f, SWEEP_BACK = 4.0f, SWEEP_SOFT = 120.0f;
constexpr float MARK_X = 320.0f, MARK_Y = 200.0f;
constexpr float WALL_X = 700.0f, WALL_Y = 80.0f, WALL_GAP = 80.0f;

// One row of the scrolling scene; the row's place in the table is also its layer index in the
// BgLayerSet.
struct SceneLayer {
    int32_t room;
    int32_t depth;  // from the room depth base; 1000 stands for the room's front depth
    float factor_x;
    uint8_t repeat;
    float x;
};
constexpr int32_t FRONT = 1000;
// Room 0 is absent on purpose of use: it supplies the stamped collision cells, while rooms 1 to 8
// supply the picture.
constexpr SceneLayer scene_layers[SCENE_LAYERS] = {
    {8, -25, 0.0f, 0, 0.0f},   {3, -23, 0.4f, 1, 0.0f},   {2, -19, 0.6f, 1, 640.0f}, {1, -11, 0.8f, 1, 640.0f},
    {4, FRONT, 1.0f, 1, 0.0f}, {5, -19, 0.6f, 0, 0.0f},   {6, -13, 0.8f, 0, 0.0f},   {7, -11, 0.8f, 0, 0.0f},
};

constexpr float spark_from[SPARKS][2] = {{-300.0f, 380.0f}, {-160.0f, 420.0f}, {-280.0f, 310.0f},
                                         {-390.0f, 290.0f}, {-200.0f, 360.0f}, {-320.0f, 400.0f}};

void play_at(int id, float pitch, float pan)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, 1.0f, pitch, pan);
}

// The pointer goes together with the serial noted when the action started, so get() gives null
// once that very task is gone.
TaskRef action_of(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN5_ARENA_PTR_ACTION], t->work[GUARDIAN5_ARENA_WORK_ACTION_SERIAL]);
}

// A null action clears both halves of the reference, after which action_of finds nothing and the
// controller no longer steers the task.
void keep_action(Task* t, Task* action)
{
    t->ptrs[GUARDIAN5_ARENA_PTR_ACTION] = action;
    t->work[GUARDIAN5_ARENA_WORK_ACTION_SERIAL] = action ? int32_t(action->serial) : 0;
}

// The action's state, or `gone` once it has ended (or the pool never made it), so
// that nothing waits on it for ever.
int32_t action_state(const Task* t, int32_t gone)
{
    const Task* a = action_of(t).get();
    return a ? a->state : gone;
}

// Does nothing when the action has already ended, so callers need not check first.
void set_action_state(const Task* t, int32_t state)
{
    if (Task* a = action_of(t).get())
        a->state = state;
}

// START stamps this room and the destroy function lifts it again, so both must get the same one.
// Null when there is no map or it has no rooms, and both callers then skip the stamping.
const RoomMap* stamped_room()
{
    return boss_map && boss_map->room_count > 0 ? &boss_map->rooms[0] : nullptr;
}

// Approaches the top speed from either side without landing on it exactly, which is why SLOW_DOWN
// accepts a speed within 1 of its goal.
void ease_speed(Task* t, float top)
{
    float& speed = t->floats[GUARDIAN5_ARENA_FLOAT_SPEED];
    speed += (top - speed) * SPEED_PULL;
}

// The position and the pushed pointer are the new body's arguments, so they must be set before
// slot_spawn. A failed spawn leaves serial 0, which guardian5_arena_update takes as the sign to
// end.
void spawn_body(Task* t)
{
    world_spawn_at(t->x, t->y);
    task_push_ptr(t);
    Task* body = slot_spawn(GUARDIAN5_BODY_LIST, guardian5_body_create);
    t->ptrs[GUARDIAN5_ARENA_PTR_BODY] = body;
    t->work[GUARDIAN5_ARENA_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
}

// The ride ends well: the player flies on its own from where the figure is.
void ride_jumped_off(Task* t, Task* action)
{
    flag_words[2] &= ~FW2_ITEMS_IDLE;
    flag_words[1] &= ~(FW1_FROZEN | FW1_NO_MENU);
    // The ride keeps the figure in screen coordinates, the player's own pair.
    if (Task* p = player_task) {
        p->x = action->x;
        p->y = action->y;
        // The base is the drawn place, that is the position plus the figure's draw offset: x 200
        // with draw_x 12 gives base_x 212.
        p->base_x = action->x + action->draw_x;
        p->base_y = action->y + action->draw_y;
    }
    player_set_state15(true);
    // The action gets its last order before the reference is dropped; after keep_action(nullptr)
    // the controller could not reach it any more.
    action->state = RIDE_ENDS;
    input_lock_mask = -1;
    keep_action(t, nullptr);
    t->state = GUARDIAN5_ARENA_SLOW_DOWN;
}

// Runs for a single step, since it moves the state on to SWEEP itself. It swaps in a new carried
// action and gives the controller a draw function, which it has only while the light sweep lasts.
void victory_starts(Task* t)
{
    // Life was 1 from creation; 0 is the opposite of what the update function leaves for an
    // unbeaten room.
    t->life = 0;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian5_arena_sweep_draw;
    // From here on anim_seq counts the phases inside a state, first for sweep and then for banner.
    t->anim_seq = 0;
    task_kill_tracked_flagged();
    keep_action(t, player_action_start(ACTION_MODE_CARRIED));
    task_push_int(0);
    task_push_int(RUMBLE_FRAMES);
    task_create(t->list, rumble_create);
    play_at(49, -275.0f, 0.1575f);
    play_at(85, -275.0f, 0.2756f);
    play_at(138, -450.0f, 0.5f);
    t->state = GUARDIAN5_ARENA_SWEEP;
}

// Phase 0 runs the edge of light across the screen and leaves the defeat mark, phase 1 holds the
// light while the mark stands alone, then adds the sparks, and the last phase draws the light
// back.
void sweep(Task* t)
{
    float& speed = t->floats[GUARDIAN5_ARENA_FLOAT_SWEEP_SPEED];
    float& edge = t->floats[GUARDIAN5_ARENA_FLOAT_SWEEP_EDGE];
    int32_t& frames = t->work[GUARDIAN5_ARENA_WORK_FRAMES];
    switch (t->anim_seq) {
    case 0:
        speed += SWEEP_GAIN;
        if (speed > SWEEP_TOP)
            speed = SWEEP_TOP;
        edge += speed;
        if (edge > SWEEP_FAR) {
            // The speed restarts from 0 so that the way back begins at rest, and the frame count
            // is cleared for the wait of phase 1.
            speed = 0.0f;
            frames = 0;
            t->anim_seq = 1;
            Task* mark = fx_spawn_defeat_mark(MARK_X, MARK_Y, foreground_depth);
            t->ptrs[GUARDIAN5_ARENA_PTR_MARK] = mark;
            t->work[GUARDIAN5_ARENA_WORK_MARK_SERIAL] = mark ? int32_t(mark->serial) : 0;
        }
        break;
    case 1:
        // The count is raised before the test, so the sparks come on the 41st step of this phase.
        if (++frames > SPARK_WAIT) {
            t->anim_seq = 2;
            frames = 0;
            Task* mark = static_cast<Task*>(t->ptrs[GUARDIAN5_ARENA_PTR_MARK]);
            for (const auto& from : spark_from)
                fx_spawn_converging_spark(mark, from[0], from[1]);
            se_play(20, SE_PRIORITY);
        }
        break;
    default:
        // The way back picks up speed five times faster than the way out: -4, -8, -12, -16, then
        // -20 a step.
        speed -= SWEEP_BACK;
        if (speed < -SWEEP_TOP)
            speed = -SWEEP_TOP;
        edge += speed;
        // The light has left the screen, so drawing is switched off. anim_seq must return to 0
        // because banner starts its own phases from the same field.
        if (edge < 0.0f) {
            t->queue_draw_fn = nullptr;
            t->draw_fn = nullptr;
            t->state = GUARDIAN5_ARENA_BANNER;
            t->anim_seq = 0;
        }
        break;
    }
}

// Whether an obstacle of the victory's wall still lives.
bool wall_stands(const Task* t)
{
    // The five obstacles use consecutive pointer and serial slots, so the same i picks a matching
    // pair.
    for (int i = 0; i < WALL; i++)
        if (guardian5_arena_of(t, GUARDIAN5_ARENA_PTR_WALL + i, GUARDIAN5_ARENA_WORK_WALL_SERIAL + i))
            return true;
    return false;
}

// Phase 0 waits for the defeat mark to come to rest, phase 1 shows the banner and then builds the
// wall, and the last phase waits for the carried figure to be struck or missed before the white
// fade.
void banner(Task* t)
{
    int32_t& frames = t->work[GUARDIAN5_ARENA_WORK_FRAMES];
    const TaskRef mark(t->ptrs[GUARDIAN5_ARENA_PTR_MARK], t->work[GUARDIAN5_ARENA_WORK_MARK_SERIAL]);
    switch (t->anim_seq) {
    case 0:
        if (!guardian_mark_idle(mark))
            return;
        if (Task* m = mark.get())
            m->state = MARK_END;
        frames = 0;
        bgm_request(MUSIC_VICTORY, BGM_MODE_PLAY, 0);
        bossroom_banner_show(BANNER);
        // The carried action has been waiting since victory_starts; this sets it going along with
        // the music and banner.
        set_action_state(t, CARRIED_GOES);
        t->anim_seq = 1;
        break;
    case 1:
        // Passes on the 451st step, as the count is raised before the test.
        if (++frames > BANNER_FRAMES) {
            bossroom_banner_remove();
            float sx, sy;
            // The wall is placed from the current scroll, so it appears at the same place on the
            // screen wherever the view stands.
            room_get_scroll(t->view, &sx, &sy);
            for (int i = 0; i < WALL; i++) {
                // The obstacles form a column 700 px from the view's left edge, at heights 80,
                // 160, 240, 320 and 400.
                world_spawn_at(sx + WALL_X, sy + WALL_Y + WALL_GAP * float(i));
                // The obstacle's arguments, owner first and then its index and a 0, have to be
                // pushed in this order just before the spawn.
                task_push_ptr(t);
                task_push_int(i);
                task_push_int(0);
                Task* o = slot_spawn(GUARDIAN5_OBSTACLE_LIST, guardian5_obstacle_create);
                t->ptrs[GUARDIAN5_ARENA_PTR_WALL + i] = o;
                t->work[GUARDIAN5_ARENA_WORK_WALL_SERIAL + i] = o ? int32_t(o->serial) : 0;
            }
            t->anim_seq = 2;
        }
        break;
    default: {
        // Only the wall strikes the carried figure: once it has gone by (or the
        // pool gave none of it) a figure still unstruck never will be, and the
        // victory goes on without its fall.
        const int32_t carried = action_state(t, CARRIED_PAST + 1);
        if (carried > CARRIED_PAST || (carried < CARRIED_STRUCK && !wall_stands(t))) {
            fade_start(255, 255, 255, 0, 5);
            t->state = GUARDIAN5_ARENA_FADE;
        }
        break;
    }
    }
}

// Returns false when the controller ends.
bool step_state(Task* t)
{
    // WAIT has no case of its own and rests in the default until something outside this switch
    // sets RIDE; FIGHT likewise holds until VICTORY is set. The other states move themselves on.
    switch (t->state) {
    case GUARDIAN5_ARENA_START:
        flag_words[2] |= FW2_DYNAMIC_TERRAIN;
        // The false at the end pairs with the true in guardian5_arena_destroy, which undoes this
        // stamp.
        if (const RoomMap* room = stamped_room())
            coll_stamp_tile_block(room, 0.0f, 0.0f, false);
        keep_action(t, player_action_start(ACTION_MODE_RIDE));
        t->state = GUARDIAN5_ARENA_WAIT;
        break;
    case GUARDIAN5_ARENA_RIDE: {
        Task* a = action_of(t).get();
        // State 0 is the action's waiting state; the order to begin is given only from there, so a
        // ride already under way is not set back.
        if (a && a->state == 0)
            a->state = RIDE_BEGINS;
        // Without an action there is no RIDE_FAST to wait for, so the controller moves on at once
        // and SPEED_UP then sends it to the fade.
        if (!a || a->state == RIDE_FAST) {
            t->floats[GUARDIAN5_ARENA_FLOAT_SPEED] = 0.0f;
            t->state = GUARDIAN5_ARENA_SPEED_UP;
        }
        break;
    }
    case GUARDIAN5_ARENA_SPEED_UP: {
        ease_speed(t, RIDE_SPEED);
        Task* a = action_of(t).get();
        // A ride the pool never gave, or that ended on its own, counts as carried back.
        if (!a || a->state == RIDE_CARRIED_BACK) {
            fade_start(220, 235, 220, 0, 5);
            t->state = GUARDIAN5_ARENA_CARRIED_BACK;
        } else if (a->state == RIDE_JUMPED_OFF) {
            ride_jumped_off(t, a);
        }
        break;
    }
    case GUARDIAN5_ARENA_CARRIED_BACK:
        ease_speed(t, RIDE_SPEED);
        // The scene keeps moving behind the fade until fade_resume reports the end of it.
        if (fade_resume()) {
            set_action_state(t, RIDE_ENDS);
            keep_action(t, nullptr);
            input_lock_mask = -1;
            // This way out does not pass through victory_starts, so life has not been cleared by
            // it.
            return false;
        }
        break;
    case GUARDIAN5_ARENA_SLOW_DOWN:
        ease_speed(t, FIGHT_SPEED);
        // The gap shrinks by 4.5% a step, so from 30 it takes about fifty steps to come under 21.
        // A jump made while the speed is still low, say 5, passes the test at once and the speed
        // is set up to 20.
        if (t->floats[GUARDIAN5_ARENA_FLOAT_SPEED] < FIGHT_SPEED + 1.0f) {
            t->floats[GUARDIAN5_ARENA_FLOAT_SPEED] = FIGHT_SPEED;
            t->state = GUARDIAN5_ARENA_FIGHT;
        }
        break;
    case GUARDIAN5_ARENA_FIGHT:
        // At exactly 20 this changes nothing; a speed altered during the fight is pulled back to
        // 20.
        ease_speed(t, FIGHT_SPEED);
        break;
    case GUARDIAN5_ARENA_VICTORY:
        victory_starts(t);
        break;
    case GUARDIAN5_ARENA_SWEEP:
        sweep(t);
        break;
    case GUARDIAN5_ARENA_BANNER:
        banner(t);
        break;
    case GUARDIAN5_ARENA_FADE:
        if (fade_resume()) {
            set_action_state(t, CARRIED_LET_GO);
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

// Hands the speed to the scene and to the shared drift values. At speed 30 the ride gives a drift
// of -24 and an alternative drift of -30; in the later states a speed of 20 gives -20 and 0.
void drift(Task* t)
{
    const float speed = t->floats[GUARDIAN5_ARENA_FLOAT_SPEED];
    // At rest the scene and the drift values are left as they were; they are not written as zero
    // here.
    if (speed == 0.0f)
        return;
    if (BgLayerSet* set = static_cast<BgLayerSet*>(t->ptrs[GUARDIAN5_ARENA_PTR_SCENE])) {
        set->speed_x = -speed;
        set->speed_y = 0.0f;
    }
    if (t->state == GUARDIAN5_ARENA_RIDE || t->state == GUARDIAN5_ARENA_SPEED_UP) {
        arena_drift = {-RIDE_DRIFT_SHARE * speed, 0.0f};
        arena_drift_alt = -speed;
    } else {
        arena_drift = {-speed, 0.0f};
        arena_drift_alt = 0.0f;
    }
}

}  // namespace

// The two arguments are indexes into ptrs and work. Returns null when the task noted there has
// ended or was not created.
Task* guardian5_arena_of(const Task* t, int ptr, int serial)
{
    return TaskRef(t->ptrs[ptr], t->work[serial]).get();
}

void guardian5_create(Task* t)
{
    t->depth = object_depth_base + 8;
    t->layer = 20;
    // The depth is narrowed to 16 bits before it becomes z, so z wraps if the depth leaves that
    // range.
    t->z = float(int16_t(t->depth));
    t->update_fn = guardian5_arena_update;
    t->destroy_fn = guardian5_arena_destroy;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    guardian5_init_sprite(t);
    t->orient = 0;
    t->anim_seq = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = GUARDIAN5_ARENA_START;

    BgLayerSet* set = bg_create(SCENE_LAYERS, BG_HORIZONTAL, boss_map);
    t->ptrs[GUARDIAN5_ARENA_PTR_SCENE] = set;
    // Without a layer set the loop does not run and the arena goes on with no scene; drift checks
    // the same pointer.
    for (int i = 0; set && i < SCENE_LAYERS; i++) {
        const SceneLayer& l = scene_layers[i];
        // A depth of -25 means 25 below the object base, while the FRONT marker is replaced by
        // foreground_depth and is not added to anything.
        const int32_t depth = l.depth == FRONT ? foreground_depth : object_depth_base + l.depth;
        bg_set_layer(set, i, l.room, depth, l.factor_x, 0.0f, l.repeat, l.x, 0.0f, 0, 0, 0, 255, BG_COLOUR_PLAIN, 0);
    }

    t->ptrs[GUARDIAN5_ARENA_PTR_ACTION] = nullptr;
    t->ptrs[GUARDIAN5_ARENA_PTR_MARK] = nullptr;
    t->ptrs[GUARDIAN5_ARENA_PTR_HAZARD] = nullptr;
    // This clearing has to come before spawn_body, which stores the body's serial in work: a
    // serial wiped afterwards would make the first update end the fight.
    for (int i = 0; i <= 3; i++)
        t->work[i] = 0;
    spawn_body(t);

    const int32_t flag = t->ints[GUARDIAN5_INT_CREATED_FLAG];
    // A flag number outside the table, such as a negative one, marks nothing and logs nothing.
    if (flag >= 0 && flag < FLAG_COUNT) {
        game_flags[flag] = 1;
        // The message is logged only while the quiet bit is clear, and only if the flag has a
        // message other than 0.
        if ((flag_words[1] & FW1_QUIET_LOG) == 0)
            if (const int32_t message = scriptdata_message_for_flag(flag))
                scriptdata_log_message(message);
    }
    for (int i = 0; i <= 2; i++)
        t->floats[i] = 0.0f;
    t->work[GUARDIAN5_ARENA_WORK_FRAMES] = 0;
    t->work[GUARDIAN5_ARENA_WORK_HAZARD_SERIAL] = 0;
}

bool guardian5_arena_update(Task* t)
{
    // A body the pool could not give: the fight cannot run, and the room is left
    // unbeaten.
    if (t->work[GUARDIAN5_ARENA_WORK_BODY_SERIAL] == 0) {
        t->life = 1;
        return false;
    }
    if (!step_state(t))
        return false;
    // Comes after step_state so that the drift follows the state and speed just reached; a
    // controller that has ended skips it.
    drift(t);
    return true;
}

// Draws the light from just outside the left edge up to the sweep edge. At 300 there is a solid
// quad from -5 to 180 and a fading one from 180 to 300; at 100 a single quad fades from full at -5
// to nothing at 100.
void guardian5_arena_sweep_draw(Task* t)
{
    const float e = t->floats[GUARDIAN5_ARENA_FLOAT_SWEEP_EDGE];
    gx_set_blend_preset(BLEND_ADD);
    gx_set_texture_stage_preset(STAGE_FLAT);
    struct Quad {
        float left, right;
        uint8_t left_alpha, right_alpha;
    };
    Quad quads[2];
    int n = 0;
    if (e <= SWEEP_SOFT) {
        quads[n++] = {-5.0f, e, 255, 0};
    } else {
        quads[n++] = {-5.0f, e - SWEEP_SOFT, 255, 255};
        quads[n++] = {e - SWEEP_SOFT, e, 255, 0};
    }
    gx_begin(GX_QUADS, uint32_t(4 * n));
    for (int q = 0; q < n; q++) {
        const float xs[4] = {quads[q].left, quads[q].right, quads[q].right, quads[q].left};
        const float ys[4] = {-10.0f, -10.0f, 490.0f, 490.0f};
        for (int v = 0; v < 4; v++) {
            gx_vertex_pos(xs[v], ys[v], t->z);
            // Corners 1 and 2 are the right-hand ones in xs, so they take the right alpha and the
            // blend runs from left to right.
            gx_vertex_colour(v == 1 || v == 2 ? quads[q].right_alpha : quads[q].left_alpha, 220, 220, 255);
            gx_vertex_uv(0.0f, 0.0f);
        }
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_ADD);
}

// Undoes what the controller set up for the room, on a defeat as well as on a victory: drift,
// scene, stamped cells, hazard and slow motion.
void guardian5_arena_destroy(Task* t)
{
    // These values are shared, and the last ones written by drift would otherwise go on acting
    // after the arena is gone.
    arena_drift = {};
    arena_drift_alt = 0.0f;
    bg_destroy(static_cast<BgLayerSet*>(t->ptrs[GUARDIAN5_ARENA_PTR_SCENE]));
    t->ptrs[GUARDIAN5_ARENA_PTR_SCENE] = nullptr;
    if (const RoomMap* room = stamped_room())
        coll_stamp_tile_block(room, 0.0f, 0.0f, true);
    guardian_release(t, 0);
    // Looked up by serial, so a hazard that has already ended is not killed a second time.
    if (Task* hazard = guardian5_arena_of(t, GUARDIAN5_ARENA_PTR_HAZARD, GUARDIAN5_ARENA_WORK_HAZARD_SERIAL))
        task_kill_with_destroy(hazard);
    t->ptrs[GUARDIAN5_ARENA_PTR_HAZARD] = nullptr;
    if (slow_motion_frames)
        *slow_motion_frames = 0;
    player_set_state15(false);
}
