/*
 * Runs two full-screen effects as tasks: a black wipe that hides a room change, and a dark overlay
 * that freezes the game while its window is inactive. The wipe moves a solid band with a graded
 * edge across the screen, warps behind it, waits, and then moves the band off the far side. Its
 * direction, depth and destination must be in the task before wipe_create, which reads the first
 * two; the destination is read once the screen is covered. Both effects draw through
 * wipe_emit_quad and report to the rest of the game through bits in flag_words.
 */
#include "world/wipe.h"

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/window_words.h"
#include "platform/clock.h"
#include "render/gx.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scroll.h"
#include "world/world.h"

// Time at which the screen was covered. There is one value for all wipe tasks, so a second wipe
// would restart the wait of the first.
uint32_t wipe_wait_start = 0;
Task* inactive_overlay_task = nullptr;

// Forgets the overlay's pointer without ending its task.
void wipe_reset()
{
    wipe_wait_start = 0;
    inactive_overlay_task = nullptr;
}

namespace {

// Where the wipe keeps its two quads: x, y, width, height each, and the edge's
// corner alphas (top-left, top-right, bottom-right, bottom-left).
enum : int {
    // The edge takes floats 1 to 4 and the band floats 5 to 8; X, Y, W and H index within either
    // group.
    WIPE_FLOAT_EDGE = 1,
    WIPE_FLOAT_BAND = 5,
    WIPE_WORK_EDGE_ALPHA = 0,
    X = 0,
    Y = 1,
    W = 2,
    H = 3,
};

// Sweeping in, directions 0 and 1 cover 53.2 pixels a frame (single precision),
// directions 2 and 3 forty; sweeping out is forty in every direction.
constexpr float WIPE_FAST_STEP = 53.2f;
constexpr float WIPE_STEP = 40.0f;
constexpr float WIPE_EDGE = 40.0f;
constexpr uint32_t WIPE_WAIT_MS = 500;

// Starting layout for one direction: 0 sweeps up, 1 right, 2 down and 3 left. The edge starts off
// the screen, and its opaque side is the one that faces the band.
struct WipeStart {
    float edge[4];
    uint8_t alpha[4];
    float band[4];
};
const WipeStart wipe_starts[4] = {
    {{0.0f, 480.0f, 640.0f, 40.0f}, {0, 0, 255, 255}, {0.0f, 480.0f, 640.0f, 0.0f}},
    {{-40.0f, 0.0f, 40.0f, 480.0f}, {255, 0, 0, 255}, {0.0f, 0.0f, 0.0f, 480.0f}},
    {{0.0f, -40.0f, 640.0f, 40.0f}, {255, 255, 0, 0}, {0.0f, 0.0f, 640.0f, 0.0f}},
    {{680.0f, 0.0f, 40.0f, 480.0f}, {0, 255, 255, 0}, {640.0f, 0.0f, 0.0f, 480.0f}},
};

// The cast turns a negative direction into a huge number, so one comparison rejects both ends. A
// task with an unknown direction stays alive but neither moves nor draws.
bool wipe_direction_known(const Task* t)
{
    return uint32_t(t->ints[WIPE_INT_DIRECTION]) <= 3;
}

float* wipe_edge(Task* t)
{
    return &t->floats[WIPE_FLOAT_EDGE];
}

float* wipe_band(Task* t)
{
    return &t->floats[WIPE_FLOAT_BAND];
}

void wipe_set_alphas(Task* t, uint8_t tl, uint8_t tr, uint8_t br, uint8_t bl)
{
    int32_t* a = &t->work[WIPE_WORK_EDGE_ALPHA];
    a[0] = tl;
    a[1] = tr;
    a[2] = br;
    a[3] = bl;
}

void wipe_cover_all(float* band)
{
    band[X] = band[Y] = 0.0f;
    band[W] = 640.0f;
    band[H] = 480.0f;
}

// The edge leads and the band fills the screen behind it. Once covered, the edge jumps to the
// band's trailing side with its alphas turned round, ready for wipe_sweep_out to go on in the same
// direction.
void wipe_sweep_in(Task* t)
{
    float* e = wipe_edge(t);
    float* b = wipe_band(t);
    switch (t->ints[WIPE_INT_DIRECTION]) {
    case 0:
        e[Y] -= WIPE_FAST_STEP;
        // After the first step the edge is at 426.8, so the band starts at 466.8 and is 13.2 high.
        b[Y] = e[Y] + WIPE_EDGE;
        b[H] = 480.0f - b[Y];
        if (e[Y] <= -WIPE_EDGE) {
            e[Y] = 480.0f;
            // Steps of 53.2 overshoot: the tenth leaves the edge at -52 and the band from -12, so
            // the band is set to the exact screen.
            wipe_cover_all(b);
            wipe_set_alphas(t, 255, 255, 0, 0);
            t->state = WIPE_COVERED;
        }
        break;
    case 1:
        e[X] += WIPE_FAST_STEP;
        b[W] = e[X];
        if (e[X] >= 640.0f) {
            e[X] = -WIPE_EDGE;
            b[W] = 640.0f;
            wipe_set_alphas(t, 0, 255, 255, 0);
            t->state = WIPE_COVERED;
        }
        break;
    case 2:
        e[Y] += WIPE_STEP;
        b[H] = e[Y];
        // Thirteen steps of 40 from -40 end at exactly 480, so the band already has its full
        // height and needs no correction.
        if (e[Y] >= 480.0f) {
            e[Y] = -WIPE_EDGE;
            wipe_set_alphas(t, 0, 0, 255, 255);
            t->state = WIPE_COVERED;
        }
        break;
    case 3:
        e[X] -= WIPE_STEP;
        b[X] = e[X] + WIPE_EDGE;
        b[W] = 640.0f - b[X];
        if (e[X] <= -WIPE_EDGE) {
            e[X] = 640.0f;
            wipe_cover_all(b);
            wipe_set_alphas(t, 255, 0, 0, 255);
            t->state = WIPE_COVERED;
        }
        break;
    }
}

// False once the band has gone.
bool wipe_sweep_out(Task* t)
{
    float* e = wipe_edge(t);
    float* b = wipe_band(t);
    // The band shrinks towards the side it was heading for and the edge follows it. For direction
    // 0 the edge goes from 480 to -40 in 13 steps; the band's height is 0 after the twelfth, and
    // the last step takes the edge off the screen.
    switch (t->ints[WIPE_INT_DIRECTION]) {
    case 0:
        b[H] -= WIPE_STEP;
        e[Y] -= WIPE_STEP;
        return e[Y] > -WIPE_EDGE;
    case 1:
        b[X] += WIPE_STEP;
        b[W] -= WIPE_STEP;
        e[X] += WIPE_STEP;
        return e[X] < 640.0f;
    case 2:
        b[Y] += WIPE_STEP;
        b[H] -= WIPE_STEP;
        e[Y] = b[Y] - WIPE_EDGE;
        return b[Y] < 480.0f + WIPE_EDGE;
    default:
        b[W] -= WIPE_STEP;
        e[X] -= WIPE_STEP;
        return e[X] > -WIPE_EDGE;
    }
}

void wipe_clear_wait_bits()
{
    flag_words[3] &= ~WIPE_FW3_WAIT_BIT;
    flag_words[1] &= ~WIPE_FW1_WAIT_BIT;
}

// The frame after the screen is covered: the warp, behind the band.
void wipe_covered(Task* t)
{
    // Taken before the warp, so the time the warp itself needs counts towards the wait.
    wipe_wait_start = clock_ms();
    if (Task* end = static_cast<Task*>(t->ptrs[WIPE_PTR_END_TASK]))
        task_kill_with_destroy(end);
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    t->state = WIPE_WAITING;
    // The task is still read after this call, so the warp must leave it alive.
    warp_to(uint8_t(t->ints[WIPE_INT_FIELD]), uint8_t(t->ints[WIPE_INT_ROOM]), uint8_t(t->ints[WIPE_INT_SCREEN]),
            float(t->ints[WIPE_INT_X]), float(t->ints[WIPE_INT_Y]));
    // Read after the warp, so that the new room's player is the one placed.
    Task* p = player_task;
    if (p) {
        // The scroll overwrites the base position before the screen position is added: a scroll of
        // 1280 and an x of 100 give a base_x of 1380.
        room_get_scroll(view_index, &p->base_x, &p->base_y);
        p->base_x += p->x;
        p->base_y += p->y;
    }
    if (t->ints[WIPE_INT_DIRECTION] == 0) {
        // An upward wipe gives up the wait bits at once; the other directions keep them until the
        // wait has passed.
        wipe_clear_wait_bits();
    } else if (t->ints[WIPE_INT_DIRECTION] == 2 && p) {
        // Coming down from above: the player arrives on the ladder.
        p->anim_seq = POSE_CLIMB;
        p->state = PLAYER_LADDER;
        player_state.pose_key = 0;
    }
}

// Corners run clockwise from the top left, the order in which the alphas are stored. Null alphas
// make the quad opaque. The caller must have opened a quad batch with room for four vertices.
void wipe_emit_quad(const float* q, const int32_t* alphas, float z)
{
    const float xs[4] = {q[X], q[X] + q[W], q[X] + q[W], q[X]};
    const float ys[4] = {q[Y], q[Y], q[Y] + q[H], q[Y] + q[H]};
    for (int i = 0; i < 4; i++) {
        gx_vertex_pos(xs[i], ys[i], z);
        gx_vertex_colour(alphas ? uint8_t(alphas[i]) : uint8_t(255), 0, 0, 0);
        gx_vertex_uv(0.0f, 0.0f);
    }
}

}  // namespace

// ---- the screen wipe ----

void wipe_create(Task* t)
{
    t->update_fn = wipe_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = wipe_draw;
    t->destroy_fn = wipe_destroy;
    t->pause_mask = TASK_PAUSE_NEVER;
    if (!wipe_direction_known(t))
        return;
    // Set only after the direction check, so a wipe that cannot run never reports itself as
    // running.
    flag_words[4] |= WIPE_FW4_RUNNING;
    t->depth = int32_t(t->floats[WIPE_FLOAT_DEPTH]);
    t->state = WIPE_SWEEP_IN;
    const WipeStart& s = wipe_starts[t->ints[WIPE_INT_DIRECTION]];
    for (int i = 0; i < 4; i++) {
        wipe_edge(t)[i] = s.edge[i];
        wipe_band(t)[i] = s.band[i];
    }
    wipe_set_alphas(t, s.alpha[0], s.alpha[1], s.alpha[2], s.alpha[3]);
}

// Each state change takes effect on the next update, which leaves a frame with the screen covered
// before the warp. The result is false only when the sweep out has ended.
bool wipe_update(Task* t)
{
    if (!wipe_direction_known(t))
        return true;
    switch (t->state) {
    case WIPE_SWEEP_IN:
        wipe_sweep_in(t);
        return true;
    case WIPE_COVERED:
        wipe_covered(t);
        return true;
    case WIPE_WAITING:
        // Strictly more than 500 ms must pass. The band stays still meanwhile, and the wait bits
        // fall just before it starts to leave.
        if (clock_ms() - wipe_wait_start > WIPE_WAIT_MS) {
            t->state = WIPE_SWEEP_OUT;
            wipe_clear_wait_bits();
        }
        return true;
    case WIPE_SWEEP_OUT:
        return wipe_sweep_out(t);
    default:
        return true;
    }
}

void wipe_draw(Task* t)
{
    if (!wipe_direction_known(t))
        return;
    const bool two_eye = gx_two_eye_output();
    // The band lies on the screen plane in both eyes.
    if (two_eye)
        gx_parallax_scale = 0.0f;
    const float z = t->floats[WIPE_FLOAT_DEPTH];
    gx_set_texture_stage_preset(3);
    gx_begin(GX_QUADS, 8);
    wipe_emit_quad(wipe_edge(t), &t->work[WIPE_WORK_EDGE_ALPHA], z);
    wipe_emit_quad(wipe_band(t), nullptr, z);
    gx_end();
    gx_set_texture_stage_preset(2);
    // Goes back to gx_depth_scale, not to a saved value, so a different scale set by the caller is
    // lost.
    if (two_eye)
        gx_parallax_scale = gx_depth_scale;
}

// Also clears two bits that wipe_create does not set, so a wipe's end releases them together with
// the running bit.
void wipe_destroy(Task*)
{
    flag_words[0] &= ~WIPE_FW0_PLAY_HELD;
    flag_words[4] &= ~(WIPE_FW4_STARTED | WIPE_FW4_RUNNING);
}

// One quad of even darkness. It leaves blend preset 2 and texture stage preset 2 behind, whatever
// was set before.
void wipe_draw_black_screen(uint8_t alpha, float z)
{
    const float screen[4] = {0.0f, 0.0f, 640.0f, 480.0f};
    const int32_t alphas[4] = {alpha, alpha, alpha, alpha};
    gx_set_texture_stage_preset(3);
    gx_set_blend_preset(2);
    gx_begin(GX_QUADS, 4);
    wipe_emit_quad(screen, alphas, z);
    gx_end();
    gx_set_texture_stage_preset(2);
}

// ---- the inactive-window overlay ----

namespace {

enum : int {
    INACTIVE_FLOAT_ANGLE = 0,
    INACTIVE_WORK_VISIBLE = 0,
    INACTIVE_DEPTH = -1,
};
constexpr float INACTIVE_DARK_ANGLE = 90.0f;
// The alpha is this times the sine of the angle. The angle is only ever 0 or 90, so the picture
// goes from clear to about 200 of 255 in one step.
constexpr float INACTIVE_DARK_ALPHA = 200.0f;

}  // namespace

// The state is not set here and must already be INACTIVE_WATCHING. The update has to keep running
// during the freeze it causes, because only its own release step ends that freeze.
void fade_inactive_overlay_create(Task* t)
{
    t->depth = INACTIVE_DEPTH;
    t->floats[INACTIVE_FLOAT_ANGLE] = 0.0f;
    t->work[INACTIVE_WORK_VISIBLE] = 0;
    t->pause_mask = TASK_PAUSE_NEVER;
    t->update_fn = fade_inactive_overlay_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fade_inactive_overlay_draw;
    t->destroy_fn = fade_inactive_overlay_destroy;
}

bool fade_inactive_overlay_update(Task* t)
{
    // Holds the current state, whichever it is, until the bit is cleared.
    if (flag_words[3] & WIPE_FW3_OVERLAY_OFF)
        return true;
    switch (t->state) {
    case INACTIVE_WATCHING:
        if (window_active.load() == 0) {
            // The overlay becomes visible here at angle 0, so it is still clear; the next update
            // darkens it.
            flag_words[1] |= WIPE_FW1_INACTIVE;
            t->floats[INACTIVE_FLOAT_ANGLE] = 0.0f;
            task_freeze = 1;
            t->work[INACTIVE_WORK_VISIBLE] = 1;
            t->state = INACTIVE_DARKENING;
        }
        break;
    case INACTIVE_DARKENING:
        t->floats[INACTIVE_FLOAT_ANGLE] = INACTIVE_DARK_ANGLE;
        t->state = INACTIVE_DARKENING_B;
        break;
    case INACTIVE_DARKENING_B:
        t->state = INACTIVE_DARK;
        break;
    case INACTIVE_DARK:
        // The window's return is noticed only in this state. Even a brief loss therefore runs
        // through all five states, and the freeze set in the first update ends in the fifth at the
        // earliest.
        if (window_active.load() != 0)
            t->state = INACTIVE_RELEASING;
        break;
    case INACTIVE_RELEASING:
        t->floats[INACTIVE_FLOAT_ANGLE] = 0.0f;
        t->work[INACTIVE_WORK_VISIBLE] = 0;
        t->state = INACTIVE_WATCHING;
        flag_words[1] &= ~WIPE_FW1_INACTIVE;
        // A plain flag and not a count, so this also ends a freeze that something else had set.
        task_freeze = 0;
        break;
    }
    return true;
}

void fade_inactive_overlay_draw(Task* t)
{
    if (!t->work[INACTIVE_WORK_VISIBLE])
        return;
    wipe_draw_black_screen(uint8_t(int32_t(INACTIVE_DARK_ALPHA * math_sin_deg(t->floats[INACTIVE_FLOAT_ANGLE]))),
                           0.0f);
}

// Drops the shared pointer so that it does not outlive the task.
void fade_inactive_overlay_destroy(Task*)
{
    inactive_overlay_task = nullptr;
}
