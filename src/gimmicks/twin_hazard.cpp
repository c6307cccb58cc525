/*
 * Runs a pair of circling orbs as several cooperating tasks. The centre spawns two orbs, moves
 * them while they circle and decides when they part; from then on each orb steers itself through
 * runs, hovers and its death. They reach each other through pointer and serial pairs: a struck orb
 * sets the centre's state, and a destroyed orb lowers the centre's live count, which ends the
 * centre at zero. Orbs also spawn short-lived trail pieces, and a ward when one dissolves near the
 * player. Arguments are pushed before a spawn and read back from the child's slots, so push order
 * and slot numbers must agree.
 */
#include "gimmicks/twin_hazard.h"

#include <algorithm>
#include <cmath>

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "gimmicks/gim_shared.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float RAD_TO_DEG = 180.0f / PI;
constexpr float DEG_TO_RAD = PI / 180.0f;

constexpr float RADIUS = 20.0f;
constexpr float CENTRE_OFFSET = 20.0f;
constexpr float BREAK_UP_DISTANCE_SQ = 25600.0f;  // 160 px from the player's centre
// Squared, like the distance above: about 34.6 px.
constexpr float DISSOLVE_DISTANCE_SQ = 1200.0f;
// Pixels a frame for each step of p2 + 1: p2 = 0 flies at 1.95, p2 = 2 at 5.85.
constexpr float FLIGHT_STEP = 1.95f;
constexpr float ORB_HALF = 10.0f;
constexpr float ORB_SIZE = 20.0f;
constexpr float ORB_V = 112.0f;
constexpr float ORB_U[2] = {280.0f, 300.0f};
constexpr float SCREEN_RIGHT = 620.0f, SCREEN_BOTTOM = 460.0f;
constexpr float BOB_STEP = 0.15f, BOB_LIMIT = 2.0f;
constexpr float DYING_GROWTH = 0.15f;
constexpr uint8_t FADE_IN_STEP = 5, FADE_OUT_STEP = 15, FLASH_STEP = 15;
// The same value tumbling_block.cpp registers as CRUSH_ATTRIBUTE. It is compared with the whole
// hit_kind, not tested as a bit.
constexpr uint32_t BLOCK_STRIKE = 0x200000;
constexpr uint32_t FW0_TIME_STOPPED = 0x800;  // word 0: the world stands  // a pushed or falling block's blow
constexpr int32_t HIT_VOLUME = 100;
constexpr int32_t RELEASE_VOLUME = 127;
constexpr float RELEASE_PITCH = 125.0f;
constexpr float TRAIL_SIZE = 16.0f;
constexpr uint8_t TRAIL_ALPHA = 180;
constexpr float WARD_TURN = 7.0f;
constexpr uint8_t WARD_FADE = 5;

// Slot numbers for different arrays (ints, floats, work, ptrs) and different kinds of task, so
// equal values do not clash: C_TURN is floats[2] of the centre, C_LIVE is work[2].
enum : int {
    // the centre
    P_DIRECTION = 0,
    C_ANGLE = 0,  // and 1
    C_TURN = 2,
    C_WRAP = 3,
    C_TO_PLAYER_X = 4,
    C_TO_PLAYER_Y = 5,
    C_LIVE = 2,
    C_MADE = 3,
    // an orb
    O_INDEX = 0,
    O_P = 1,  // the centre's p0..p6 follow
    O_PARENT = 0,
    O_PARENT_SERIAL = 1,
    O_U = 0,
    O_TRAIL = 1,  // four points, newest first
    O_PIVOT_X = 9,
    O_PIVOT_Y = 10,
    O_SPEED = 11,
    O_HEADING = 12,
    O_BOB = 13,
    O_SCALE = 15,
    O_LENGTH = 0,
    O_TURNS = 2,  // while hovering: the bob's direction
    O_COUNT = 3,
    // a trail piece and the ward
    T_U = 0,
    T_SIZE = 1,
    W_ANGLE = 0,
    W_TURN = 1,
};

// The orb's own index takes ints[0], so the centre's p3 is found in ints[4].
int32_t orb_p(const Task* orb, int n)
{
    return orb->ints[O_P + n];
}

// One corner speaks for all four, because alpha is only changed through set_channel, which writes
// them alike.
uint8_t alpha_of(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

void set_channel(Task* t, int channel, uint8_t value)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[channel] = value;
}

void set_alpha(Task* t, uint8_t alpha)
{
    set_channel(t, 3, alpha);
}

void set_creature_depth(Task* t)
{
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
}

// Corrects by one turn only, so the input must lie less than a full turn outside the range. The
// largest step passed in is 304 degrees.
float wrap_angle(float a)
{
    if (a > TWO_PI)
        return a - TWO_PI;
    if (a < 0.0f)
        return a + TWO_PI;
    return a;
}

// Runs and hovers: by a draw below 10, the same five entries twice over.
int32_t draw_length()
{
    constexpr int32_t lengths[5] = {60, 80, 50, 70, 40};
    return lengths[rng_below(10) % 5];
}

// A count of n gives n turns and n + 1 runs before the next hover, since run() hovers only when
// the count drops below zero.
int32_t draw_turn_count()
{
    constexpr int32_t turns[5] = {4, 2, 8, 3, 5};
    return turns[rng_below(10) % 5];
}

// A turn by one of four amounts (degrees), either way.
void turn(Task* orb, const float (&amounts)[4])
{
    const float amount = amounts[rng_below(8) % 4] * DEG_TO_RAD;
    float& heading = orb->floats[O_HEADING];
    heading += rng_below(2) == 0 ? amount : -amount;
    heading = wrap_angle(heading);
}

// Between runs the orb bends by at most 75 degrees; after a hover it may leave almost any way, as
// 304 degrees one way equals 56 the other.
constexpr float RUN_TURNS[4] = {15.0f, 45.0f, 60.0f, 75.0f};
constexpr float HOVER_TURNS[4] = {36.0f, 124.0f, 210.0f, 304.0f};

// Null when the reference no longer resolves; callers test for that before touching the centre.
Task* parent_of(const Task* orb)
{
    return TaskRef(orb->ptrs[O_PARENT], orb->work[O_PARENT_SERIAL]).get();
}

Task* orb_of(const Task* centre, int i)
{
    return TaskRef(centre->ptrs[i], centre->work[i]).get();
}

// The trail moves one place: the oldest point is dropped and the orb's place
// becomes the newest.
void trail_push(Task* orb)
{
    // Copies from the old end down, so each x, y pair is moved before it is overwritten. Call it
    // before the orb moves, or the newest point would coincide with the orb.
    float* p = &orb->floats[O_TRAIL];
    for (int i = 7; i >= 2; i--)
        p[i] = p[i - 2];
    p[0] = orb->x;
    p[1] = orb->y;
}

// Screen y grows downward, so a growing angle turns clockwise: 0 is 20 px right of the centre, PI
// / 2 is 20 px below it.
void place_on_circle(Task* orb, const Task* centre, float angle)
{
    orb->x = centre->x + RADIUS * std::cos(angle);
    orb->y = centre->y + RADIUS * std::sin(angle);
}

// Folds the spawner's failure results, an inert task or the root task, into null so callers have
// one test to make.
Task* spawn_on(int16_t list, uint8_t view, float x, float y, TaskFn creator)
{
    Task* t = gim_spawn_child(list, view, x, y, creator);
    return task_is_inert(t) || t == game_root_task ? nullptr : t;
}

// A straight run step, turned back at the screen's edges.
void run_step(Task* orb)
{
    // Works in screen coordinates, taking the scroll off and adding it back, so an orb left
    // outside by a moving view is pulled to the edge. At screen x 618 with heading 0 and speed
    // 5.85 it would reach 623.85; it is set to 620 and its heading becomes PI. Mirroring x leaves
    // the sine unchanged, so the y step below is not disturbed by it.
    float& heading = orb->floats[O_HEADING];
    const float speed = orb->floats[O_SPEED];
    float sx = orb->x - orb->draw_x + std::cos(heading) * speed;
    if (sx < 0.0f || sx > SCREEN_RIGHT) {
        sx = sx < 0.0f ? 0.0f : SCREEN_RIGHT;
        heading = wrap_angle(PI - heading);
    }
    orb->x = sx + orb->draw_x;
    float sy = orb->y - orb->draw_y + std::sin(heading) * speed;
    if (sy < 0.0f || sy > SCREEN_BOTTOM) {
        sy = sy < 0.0f ? 0.0f : SCREEN_BOTTOM;
        heading = wrap_angle(TWO_PI - heading);
    }
    orb->y = sy + orb->draw_y;
}

void release(Task* orb)
{
    // The line from the pivot to the orb is the radius; a quarter turn from it gives the tangent,
    // so the orb flies off the way it was circling. With p0 not 0 and the orb straight right of
    // the pivot, the heading is 90 degrees, downward.
    float heading = std::atan2(orb->y - orb->floats[O_PIVOT_Y], orb->x - orb->floats[O_PIVOT_X]);
    if (heading < 0.0f)
        heading += TWO_PI;
    if (orb_p(orb, P_DIRECTION) != 0) {
        heading += PI / 2.0f;
        if (heading > TWO_PI)
            heading -= TWO_PI;
    } else {
        heading -= PI / 2.0f;
        if (heading < 0.0f)
            heading += TWO_PI;
    }
    orb->floats[O_HEADING] = heading;
    orb->x += std::cos(heading) * orb->floats[O_SPEED];
    orb->y += std::sin(heading) * orb->floats[O_SPEED];
    orb->work[O_LENGTH] = draw_length();
    orb->work[O_TURNS] = draw_turn_count();
    orb->state = GIM_TWIN_ORB_RUNNING;
}

void run(Task* orb)
{
    // A length of 60 gives 60 moving frames; the 61st falls through to the turn or hover below.
    if (++orb->work[O_COUNT] <= orb->work[O_LENGTH]) {
        run_step(orb);
        return;
    }
    // A turn or the start of a hover, standing still this frame.
    orb->work[O_COUNT] = 0;
    if (--orb->work[O_TURNS] < 0) {
        // The slot changes meaning here: from turns left to the bob's direction, where 0 lets the
        // bob grow. It must be zeroed before hover() reads it.
        orb->work[O_TURNS] = 0;
        orb->floats[O_BOB] = 0.0f;
        orb->work[O_LENGTH] = draw_length();
        orb->state = GIM_TWIN_ORB_HOVERING;
    } else {
        turn(orb, RUN_TURNS);
    }
}

void hover(Task* orb)
{
    orb->work[O_COUNT]++;
    // The bob is added to y each frame, so it acts as a speed, not an offset. From 0 it passes the
    // limit after 14 steps, at 2.1, and then swings back.
    float& bob = orb->floats[O_BOB];
    int32_t& up = orb->work[O_TURNS];
    if (up == 0) {
        bob += BOB_STEP;
        if (bob > BOB_LIMIT)
            up = 1;
    } else {
        bob -= BOB_STEP;
        if (bob < -BOB_LIMIT)
            up = 0;
    }
    // Only y is held on the screen here; x is left alone until the next run step clamps it.
    const float sy = std::clamp(orb->y - orb->draw_y + bob, 0.0f, SCREEN_BOTTOM);
    orb->y = sy + orb->draw_y;
    if (orb->work[O_COUNT] > orb->work[O_LENGTH]) {
        orb->work[O_COUNT] = 0;
        orb->state = GIM_TWIN_ORB_RUNNING;
        // O_TURNS goes back to counting turns, so it needs a fresh draw before run() uses it.
        orb->work[O_TURNS] = draw_turn_count();
        orb->work[O_LENGTH] = draw_length();
        turn(orb, HOVER_TURNS);
    }
}

// False once the fade is over.
bool dying(Task* orb)
{
    orb->floats[O_SCALE] += DYING_GROWTH;
    // Full alpha marks the first dying frame, so the drop, slot release and sound happen once.
    // Whoever sets the dying state must therefore set alpha to 255 too. The fade takes 17 calls
    // (255 / 15), and the 18th returns false.
    if (alpha_of(orb) == 255) {
        drop_spawn(orb, orb_p(orb, 1) & 0xFF, 0, orb_p(orb, 6), orb->x, orb->y + 10.0f, 10.0f);
        slot_release(orb, orb->life);
        gim_play(GIM_TWIN_DEATH_SOUND, HIT_VOLUME, 0.0f);
    }
    if (alpha_of(orb) == 0)
        return false;
    set_alpha(orb, uint8_t(std::max(0, alpha_of(orb) - FADE_OUT_STEP)));
    return true;
}

// The player's centre, in room pixels.
bool player_centre(float& x, float& y)
{
    // Without a player x and y stay unset, so callers may read them only after a true result.
    const Task* p = gim_player();
    if (!p)
        return false;
    x = p->base_x + 20.0f;
    y = p->base_y + 24.0f;
    return true;
}

// The 20 x 20 cell of the orbs' sheet, drawn as a square of `size` centred on
// (x, y) of the screen.
void emit_orb_square(Task* t, float u, float x, float y, float size, uint8_t alpha)
{
    // The texel cell stays 20 x 20 while width and height stretch it to `size`. Emits one quad, so
    // it belongs between gx_begin and gx_end with four vertices counted for it.
    sprite_set_uv_rect(&t->sprite, u, ORB_V, ORB_SIZE, ORB_SIZE);
    t->sprite.width = size;
    t->sprite.height = size;
    sprite_emit_quad(&t->sprite, x - size / 2.0f, y - size / 2.0f, t->z, alpha, t->orient);
}

// Stops at 0 instead of wrapping: 180 less 15 is 165, 10 less 15 is 0.
uint8_t faded(uint8_t alpha, int32_t less)
{
    return alpha <= less ? 0 : uint8_t(alpha - less);
}

}  // namespace

// ================================================================ the centre

void gim_twin_hazard_create(Task* t)
{
    t->x += CENTRE_OFFSET;
    t->y += CENTRE_OFFSET;
    int32_t made = 0;
    for (int i = 0; i < 2; i++) {
        // This order fills the orb's ints[0] with its index and ints[1..7] with p0..p6; the
        // pointer becomes ptrs[0].
        task_push_int(i);
        for (int n = 0; n < 7; n++)
            task_push_int(t->ints[n]);
        task_push_ptr(t);
        // Spawned at the centre itself, because the orb's creator records its starting place as
        // the pivot release() measures from. It is moved onto the circle further down.
        Task* orb = spawn_on(t->list, t->view, t->x, t->y, gim_twin_child_create);
        gim_keep_ref(t, i, i, orb);
        made += orb ? 1 : 0;
    }
    t->life = 1;
    t->state = GIM_TWIN_CIRCLING;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    // PI / 45 is 4 degrees: p2 = 0 takes 90 frames for a full circle, p2 = 2 turns 12 degrees a
    // frame and takes 30.
    const float turn = float(t->ints[2] + 1) * PI / 45.0f;
    if (t->ints[P_DIRECTION] != 0) {
        t->floats[C_ANGLE] = 0.0f;
        t->floats[C_TURN] = turn;
    } else {
        t->floats[C_ANGLE] = PI / 2.0f;
        t->floats[C_TURN] = -turn;
    }
    t->floats[C_ANGLE + 1] = t->floats[C_ANGLE] + PI;
    t->floats[C_WRAP] = TWO_PI;
    t->floats[C_TO_PLAYER_X] = 0.0f;
    t->floats[C_TO_PLAYER_Y] = 0.0f;
    for (int i = 0; i < 2; i++) {
        if (Task* orb = orb_of(t, i)) {
            place_on_circle(orb, t, t->floats[C_ANGLE + i]);
            // The creator filled the trail with the centre's position; without this reset the
            // first frames would draw it reaching inward.
            for (int k = 0; k < 4; k++) {
                orb->floats[O_TRAIL + 2 * k] = orb->x;
                orb->floats[O_TRAIL + 2 * k + 1] = orb->y;
            }
        }
    }
    // Each orb's destroy function lowers C_LIVE, while C_MADE keeps the starting number to tell
    // spent orbs from ones that were never made.
    t->work[C_LIVE] = made;
    t->work[C_MADE] = made;
    t->update_fn = gim_twin_hazard_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

bool gim_twin_hazard_update(Task* t)
{
    if (t->work[C_LIVE] < 1) {
        // Without an orb ever made (a full pool) the placement is kept.
        if (t->work[C_MADE] > 0) {
            t->life = 0;
            slot_release(t, 0);
        }
        return false;
    }
    switch (t->state) {
    case GIM_TWIN_CIRCLING: {
        float px, py;
        // Despite the name this only says that a player exists; the distance is tested after the
        // orbs have moved.
        const bool near = player_centre(px, py);
        if (near) {
            t->floats[C_TO_PLAYER_X] = t->x - px;
            t->floats[C_TO_PLAYER_Y] = t->y - py;
        }
        const bool clockwise = t->ints[P_DIRECTION] != 0;
        for (int i = 0; i < 2; i++) {
            float& a = t->floats[C_ANGLE + i];
            a += t->floats[C_TURN];
            if (clockwise && a > TWO_PI)
                a -= TWO_PI;
            else if (!clockwise && a < 0.0f)
                a += TWO_PI;
            if (Task* orb = orb_of(t, i)) {
                // Pushed here because the orb's own update skips its trail while circling; doing
                // both would record two points a frame.
                trail_push(orb);
                place_on_circle(orb, t, a);
            }
        }
        const float dx = t->floats[C_TO_PLAYER_X], dy = t->floats[C_TO_PLAYER_Y];
        if (near && dx * dx + dy * dy < BREAK_UP_DISTANCE_SQ)
            t->state = GIM_TWIN_BREAKING_UP;
        break;
    }
    // Lasts one update, reached by the player's approach or by gim_twin_child_hit, so the sound
    // plays once per break-up.
    case GIM_TWIN_BREAKING_UP:
        gim_play(GIM_TWIN_RELEASE_SOUND, RELEASE_VOLUME, RELEASE_PITCH);
        for (int i = 0; i < 2; i++) {
            Task* orb = orb_of(t, i);
            // An orb struck or dissolved into the dying state must keep it; only one still
            // circling is let go.
            if (orb && orb->state == GIM_TWIN_ORB_CIRCLING)
                orb->state = GIM_TWIN_ORB_RELEASED;
        }
        t->state = GIM_TWIN_BROKEN_UP;
        break;
    // Once broken up, the centre only waits for C_LIVE to reach zero.
    default: break;
    }
    return true;
}

// ================================================================ the orbs

void gim_twin_child_create(Task* orb)
{
    const int index = orb->ints[O_INDEX] == 1 ? 1 : 0;
    Task* parent = static_cast<Task*>(orb->ptrs[O_PARENT]);
    orb->work[O_PARENT_SERIAL] = parent ? int32_t(parent->serial) : 0;
    orb->floats[O_U] = ORB_U[index];
    // Writes x into all eight slots, then the next loop replaces the odd offsets with y.
    for (int k = 0; k < 8; k++)
        orb->floats[O_TRAIL + k] = orb->x;
    for (int k = 1; k < 8; k += 2)
        orb->floats[O_TRAIL + k] = orb->y;
    orb->floats[O_PIVOT_X] = orb->x;
    orb->floats[O_PIVOT_Y] = orb->y;
    orb->floats[O_SPEED] = float(orb_p(orb, 2) + 1) * FLIGHT_STEP;
    orb->floats[O_HEADING] = 0.0f;
    orb->floats[O_BOB] = 0.0f;
    orb->floats[14] = 0.0f;
    orb->floats[O_SCALE] = 1.0f;
    orb->work[O_LENGTH] = 0;
    orb->work[O_TURNS] = 0;
    orb->work[O_COUNT] = 0;
    orb->life = orb_p(orb, 3);
    orb->state = GIM_TWIN_ORB_CIRCLING;
    orb->orient = 0;
    orb->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    set_creature_depth(orb);
    sprite_init_on_system_texture2(&orb->sprite);
    // Starts at alpha 0; the update adds 5 a frame, so the orb is fully visible, and able to hurt,
    // after 51 updates.
    sprite_set_colours(&orb->sprite, 0, 0, 0, 0);
    orb->update_fn = gim_twin_child_update;
    orb->draw_fn = gim_twin_child_draw;
    orb->queue_draw_fn = drawq_enqueue_self;
    orb->after_hit_fn = gim_twin_child_hit;
    orb->post_update_fn = gim_twin_child_register_boxes;
    orb->destroy_fn = gim_twin_child_destroy;
}

bool gim_twin_child_update(Task* orb)
{
    obj_refresh_scroll(orb);
    if (orb->state != GIM_TWIN_ORB_CIRCLING)
        trail_push(orb);
    switch (orb->state) {
    case GIM_TWIN_ORB_RELEASED: release(orb); break;
    case GIM_TWIN_ORB_RUNNING: run(orb); break;
    case GIM_TWIN_ORB_HOVERING: hover(orb); break;
    case GIM_TWIN_ORB_DYING:
        if (!dying(orb))
            return false;
        break;
    default: break;  // the centre moves it
    }
    if (orb->state != GIM_TWIN_ORB_DYING) {
        if (alpha_of(orb) < 255)
            set_alpha(orb, uint8_t(std::min(255, alpha_of(orb) + FADE_IN_STEP)));
        task_push_int(orb->ints[O_INDEX]);
        // The piece is left at the oldest trail point, where the drawn trail ends, so it carries
        // on from the tail. A failed spawn is simply ignored.
        spawn_on(orb->list, orb->view, orb->floats[O_TRAIL + 6], orb->floats[O_TRAIL + 7], gim_twin_trail_create);
    }
    return true;
}

bool gim_twin_child_hit(Task* orb)
{
    // The flash fades before the damage test, so a new hit ends with green at the full 255, which
    // then takes 17 calls to fade.
    uint8_t green = orb->sprite.corner_colours[0][1];
    if (green != 0)
        set_channel(orb, 1, uint8_t(std::max(0, green - FLASH_STEP)));

    if (orb->damage > 0 && orb->hit_kind != BLOCK_STRIKE) {
        fx_spawn_hit_spark(orb, orb->x - ORB_HALF, orb->y - ORB_HALF, ORB_SIZE, ORB_SIZE, 0);
        orb->life -= orb->damage;
        set_channel(orb, 1, 255);
        Task* parent = parent_of(orb);
        // Striking one circling orb frees both: the centre's next update releases whichever is
        // still circling.
        if (orb->state == GIM_TWIN_ORB_CIRCLING && parent)
            parent->state = GIM_TWIN_BREAKING_UP;
        if (orb->life < 1) {
            // An orb can be struck while still fading in; full alpha is what makes dying() do its
            // one-time work.
            set_alpha(orb, 255);
            orb->state = GIM_TWIN_ORB_DYING;
            // The orb's update pauses in a time stop, which holds back the death sound in dying(),
            // so the hit sound answers at once instead.
            if (flag_words[0] & FW0_TIME_STOPPED)
                gim_play(GIM_TWIN_HIT_SOUND, HIT_VOLUME, 0.0f);
        } else {
            gim_play(GIM_TWIN_HIT_SOUND, HIT_VOLUME, 0.0f);
        }
        return true;
    }

    float px, py;
    // Reached when no damage counted, block strikes included. The life test keeps an orb already
    // dying from dissolving again.
    if (orb->life > 0 && inv_count(GIM_TWIN_WARD_ITEM) != 0 && player_centre(px, py)) {
        const float dx = orb->x - px, dy = orb->y - py;
        // Offsets of 20 and 28 give 1184 and dissolve the orb; 20 and 29 give 1241 and do not.
        if (dx * dx + dy * dy < DISSOLVE_DISTANCE_SQ) {
            set_channel(orb, 1, 255);
            set_alpha(orb, 255);
            Task* parent = parent_of(orb);
            if (orb->state == GIM_TWIN_ORB_CIRCLING && parent && parent->state == GIM_TWIN_CIRCLING)
                parent->state = GIM_TWIN_BREAKING_UP;
            orb->state = GIM_TWIN_ORB_DYING;
            orb->life = 0;
            // Degrees from the player to the orb, brought into 0 to 360 because the ward picks its
            // turning direction from that range.
            float angle = std::atan2(dy, dx) * RAD_TO_DEG;
            if (angle < 0.0f)
                angle += 360.0f;
            task_push_float(angle);
            spawn_on(orb->list, orb->view, px, py, gim_twin_ward_create);
        }
    }
    return true;
}

void gim_twin_child_register_boxes(Task* orb)
{
    // A dying orb gets no boxes. A further strike would restore full alpha and make dying() repeat
    // the drop.
    if (orb->life <= 0)
        return;
    obj_refresh_scroll(orb);
    const float x = orb->x - orb->draw_x - ORB_HALF, y = orb->y - orb->draw_y - ORB_HALF;
    hitbox_add(0, orb, x, y, ORB_SIZE, ORB_SIZE, 0, HITBOX_CREATURE_BODY);
    // The body box above is added regardless; the attack box waits for the end of the fade-in and
    // is left out while the ward item is held.
    if (inv_count(GIM_TWIN_WARD_ITEM) == 0 && alpha_of(orb) == 255) {
        const int32_t value = orb->state == GIM_TWIN_ORB_HOVERING ? orb_p(orb, 4) : orb_p(orb, 5);
        hitbox_add(0, orb, x, y, ORB_SIZE, ORB_SIZE, value, HITBOX_CREATURE_ATTACK);
    }
}

void gim_twin_child_destroy(Task* orb)
{
    // This count is what lets the centre finish, so each orb must lower it exactly once; a centre
    // already gone is skipped.
    if (Task* parent = parent_of(orb))
        parent->work[C_LIVE]--;
    slot_release(orb, orb->life);
}

void gim_twin_child_draw(Task* orb)
{
    gx_set_blend_preset(4);
    obj_refresh_scroll(orb);
    sprite_bind_texture(&orb->sprite);
    const float sx = orb->draw_x, sy = orb->draw_y;
    const float u = orb->floats[O_U], scale = orb->floats[O_SCALE];
    const uint8_t alpha = alpha_of(orb);
    // Five quads: four trail squares and the orb.
    gx_begin(GX_QUADS, 20);
    // The trail, oldest and smallest first, then the orb.
    for (int k = 3; k >= 0; k--) {
        // At scale 1 the squares run 16, 17, 18, 19 from the oldest on, with alpha lowered by 60,
        // 45, 30 and 15.
        const float size = float(20 - (k + 1)) * scale;
        emit_orb_square(orb, u, orb->floats[O_TRAIL + 2 * k] - sx, orb->floats[O_TRAIL + 2 * k + 1] - sy, size,
                        faded(alpha, 15 * (k + 1)));
    }
    emit_orb_square(orb, u, orb->x - sx, orb->y - sy, ORB_SIZE * scale, alpha);
    gx_end();
}

// ================================================================ the trail

void gim_twin_trail_create(Task* piece)
{
    piece->floats[T_U] = piece->ints[0] == 1 ? ORB_U[1] : ORB_U[0];
    // Matches the smallest square of the orb's own trail, so the piece takes over without a jump
    // in size.
    piece->floats[T_SIZE] = TRAIL_SIZE;
    sprite_init_on_system_texture2(&piece->sprite);
    sprite_set_colours(&piece->sprite, 0, 0, 0, TRAIL_ALPHA);
    piece->life = 1;
    piece->orient = 0;
    piece->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    set_creature_depth(piece);
    piece->update_fn = gim_twin_trail_update;
    piece->draw_fn = gim_twin_trail_draw;
    piece->queue_draw_fn = drawq_enqueue_self;
    piece->after_hit_fn = nullptr;
    piece->post_update_fn = nullptr;
    piece->destroy_fn = obj_destroy_release_slot;
}

bool gim_twin_trail_update(Task* piece)
{
    if (alpha_of(piece) == 0)
        return false;
    // From 180 the alpha reaches 0 after 12 updates, when the size is down to 4, and the 13th ends
    // the piece. With these values the fade ends it before the size test can.
    set_alpha(piece, faded(alpha_of(piece), FADE_OUT_STEP));
    piece->floats[T_SIZE] -= 1.0f;
    return piece->floats[T_SIZE] >= 1.0f;
}

void gim_twin_trail_draw(Task* piece)
{
    gx_set_blend_preset(4);
    obj_refresh_scroll(piece);
    sprite_bind_texture(&piece->sprite);
    gx_begin(GX_QUADS, 4);
    emit_orb_square(piece, piece->floats[T_U], piece->x - piece->draw_x, piece->y - piece->draw_y,
                    piece->floats[T_SIZE], alpha_of(piece));
    gx_end();
}

// ================================================================ the ward

void gim_twin_ward_create(Task* ward)
{
    const float angle = ward->floats[W_ANGLE];
    // Clockwise when the orb was on the player's right.
    ward->floats[W_TURN] = angle > 270.0f || angle < 90.0f ? WARD_TURN : -WARD_TURN;
    sprite_init_on_system_texture1(&ward->sprite);
    sprite_set_colours(&ward->sprite, 0, 0, 0, 255);
    const Task* p = gim_player();
    ward->depth = (p ? p->depth : foreground_depth) + 1;
    ward->z = float(int16_t(ward->depth));
    ward->orient = 0;
    // With no pause bits set, the ward keeps turning through a time stop that holds the orbs.
    ward->pause_mask = 0;
    ward->life = 1;
    ward->update_fn = gim_twin_ward_update;
    ward->draw_fn = gim_twin_ward_draw;
    ward->queue_draw_fn = drawq_enqueue_self;
    ward->after_hit_fn = nullptr;
    ward->post_update_fn = nullptr;
    ward->destroy_fn = obj_destroy_release_slot;
}

bool gim_twin_ward_update(Task* ward)
{
    if (alpha_of(ward) == 0)
        return false;
    // 51 updates fade it out; at 7 degrees each that is 357 degrees, just short of a full turn.
    set_alpha(ward, faded(alpha_of(ward), WARD_FADE));
    float& a = ward->floats[W_ANGLE];
    a += ward->floats[W_TURN];
    if (a < 0.0f)
        a += 360.0f;
    else if (a > 360.0f)
        a -= 360.0f;
    return true;
}

void gim_twin_ward_draw(Task* ward)
{
    const Task* p = gim_player();
    // Nothing is drawn without a player, but the update goes on fading the ward, so it still ends.
    if (!p)
        return;
    // It follows the player on the screen.
    const float cx = p->x + 20.0f, cy = p->y + 24.0f;
    const uint8_t alpha = alpha_of(ward);
    gx_set_blend_preset(4);
    sprite_bind_texture(&ward->sprite);
    // Three quads: two upright pictures round the player and one turning piece.
    gx_begin(GX_QUADS, 12);
    sprite_set_uv_rect(&ward->sprite, 820.0f, 40.0f, 40.0f, 40.0f);
    sprite_emit_quad(&ward->sprite, cx - 20.0f, cy - 30.0f, ward->z, alpha, ward->orient);
    sprite_set_uv_rect(&ward->sprite, 680.0f, 40.0f, 80.0f, 80.0f);
    sprite_emit_quad(&ward->sprite, cx - 40.0f, cy - 40.0f, ward->z, alpha, ward->orient);
    sprite_set_uv_rect(&ward->sprite, 660.0f, 40.0f, 20.0f, 80.0f);
    // Applies to the transformed quad below, which lies 20 px right of the player's centre at
    // angle 0, so the starting angle puts it on the side where the orb dissolved.
    math_set_rotation_about(ward->floats[W_ANGLE], cx, cy);
    sprite_emit_quad_transformed(&ward->sprite, cx + 20.0f, cy - 40.0f, ward->z, alpha, ward->orient);
    gx_end();
}
