/*
 * Runs three kinds of task through per-frame handlers: an invisible spawner, the roaming ghosts it
 * sends, and a separate ghost that flies once to a fixed screen point. A roamer cycles through
 * coming, flying, vanishing and hidden until a kill diverts it to a dying state, and its destroy
 * handler gives its place back to the spawner's live count. State lives in the task's numbered
 * work, float and pointer slots, so create must fill them before the first update. Positions are
 * kept in room coordinates and turned into screen ones with the scroll in draw_x and draw_y, which
 * each update refreshes first. Both ghosts share the movement, bobbing, fading and drawing
 * helpers.
 */
#include "creatures/ghost.h"

#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/drops.h"
#include "player/progress.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float TWO_PI = 6.28318530717958647692f;
constexpr float HALF_PI = TWO_PI / 4.0f;
constexpr float THREE_HALF_PI = 3.0f * TWO_PI / 4.0f;

// Both links use pointer slot 0 but keep the serial in different work slots, so a task must hold,
// test and report its parent through the same link.
constexpr CreatureParentLink SPAWNER_LINK = {GHOST_PTR_PARENT, GHOST_WORK_SPAWNER_SERIAL};
constexpr CreatureParentLink PARENT_LINK = {GHOST_PTR_PARENT, GHOST_WORK_PARENT_SERIAL};
constexpr int16_t ROAMER_LIST = 16;

// Spot choice: the base point centres a 40 x 40 ghost; the player's place in the
// screen against (300, 216) picks the side.
constexpr float BASE_X = 300.0f, BASE_Y = 220.0f;
constexpr float PLAYER_SPLIT_X = 300.0f, PLAYER_SPLIT_Y = 216.0f;
// Distances from the base point, one drawn per axis. With the base at (300, 220) they give screen
// x 380..580 or 20..220 and y 280..420 or 20..160, all inside the area a ghost keeps to.
constexpr float SPOT_RIGHT[10] = {80, 100, 80, 160, 280, 120, 160, 120, 100, 280};
constexpr float SPOT_LEFT[10] = {80, 280, 100, 120, 80, 160, 120, 100, 280, 160};
constexpr float SPOT_DOWN[10] = {80, 60, 80, 200, 60, 100, 200, 140, 100, 140};
constexpr float SPOT_UP[10] = {60, 100, 60, 140, 80, 140, 200, 80, 100, 200};

constexpr float TURN = 0.471239f;  // 27 degrees
constexpr int32_t STEER_EVERY = 30;
constexpr float SPEED_STEP = 0.25f;
// Multiplied by a draw of 1..10: a flight lasts up to 80..800 frames and a hiding 40..400.
constexpr int32_t LIFETIME_STEP = 80, HIDING_STEP = 40;

// The screen area a ghost keeps to, and the bands near the edges it heads for.
constexpr float KEEP_LEFT = 0.0f, KEEP_RIGHT = 600.0f, KEEP_TOP = 20.0f, KEEP_BOTTOM = 420.0f;
constexpr float NEAR_LEFT = 80.0f, NEAR_RIGHT = 520.0f, NEAR_TOP = 100.0f, NEAR_BOTTOM = 340.0f;

constexpr float BOB_STEP = 0.0942478f;  // 5.4 degrees
constexpr float BOB_HEIGHT = 13.0f;
constexpr int32_t PICTURE_EVERY = 5;
// Must divide both 255 and WANDER_ALPHA: the fades stop on exact values, and alpha is stored in a
// byte that would wrap past either end.
constexpr int32_t FADE_STEP = 5;
constexpr uint8_t SHOWN_ALPHA = 155;  // boxes only above it

constexpr CreatureRect BOX = {5, 5, 30, 30};
constexpr float DROP_X = 15.0f, DROP_Y = 20.0f;
constexpr int32_t DROP_WIDTH = 10;
constexpr float DEFEAT_POINT = 20.0f;

// The other look: (de)materialising in three pictures over 21 frames.
constexpr float OTHER_SHIFT_U = 360.0f, OTHER_SHIFT_V = 240.0f;
constexpr int32_t CHANGE_MID = 10, CHANGE_END = 20;

// The dying glow: a 40 x 40 picture of the area sheet.
constexpr float GLOW_U = 120.0f, GLOW_V = 40.0f, GLOW_SIZE = 40.0f;

constexpr float QUIET = 100.0f / 127.0f;
constexpr CreatureSound SOUND_FADE = {43, QUIET, 0.0f};
constexpr CreatureSound SOUND_DEFEAT = {32, QUIET, 0.0f};
constexpr CreatureSound SOUND_WANDER = {137, 120.0f / 127.0f, 250.0f};

// The wandering ghost.
constexpr float WANDER_SPEED = 3.45f;
constexpr int32_t WANDER_ALPHA = 125;
constexpr float ARRIVED_SQUARED = 6400.0f;  // within 80 px
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

const CreatureLook roamer_look = {
    .front = true,
    .life_param = 2,
    .facing_param = -1,
    .work_slots = 7,
    .float_slots = 7,
    .update = ghost_roamer_update,
    .after_hit = ghost_roamer_hit,
    .draw = ghost_draw,
    .destroy = ghost_roamer_destroy,
    .post_update = ghost_roamer_post_update,
};

// Starts fully transparent, so the approach can fade it in from alpha 0. It names no hit or
// post-update handler.
const CreatureLook wanderer_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = 9,
    .update = ghost_update,
    .draw = ghost_draw,
};

bool other_look(const Task* t)
{
    return t->work[GHOST_WORK_OTHER_LOOK] != 0;
}

// Right only after obj_refresh_scroll has brought draw_x up to date for this frame.
float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}

float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

// The bob shifts only pictures and boxes. The task's x and y stay on the unbobbed path, so
// steering and edge tests ignore it.
float bob(const Task* t)
{
    return t->floats[GHOST_FLOAT_BOB];
}

// The struck and striking box, moved with the bob.
CreatureRect bobbed_box(const Task* t)
{
    return {BOX.x, BOX.y + bob(t), BOX.width, BOX.height};
}

void set_alpha(Task* t, int32_t alpha)
{
    // All corners get the same alpha. The value is cut to a byte, so callers must keep it in
    // 0..255.
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(alpha);
}

float angle_to(float dx, float dy)
{
    // atan2 gives -pi..pi; negative results are lifted by a full turn so headings compare as 0..2
    // pi. Straight up, (0, -1), gives -pi/2 and becomes 3 pi/2, as y grows downward.
    const float a = std::atan2(dy, dx);
    return a < 0.0f ? a + TWO_PI : a;
}

void head(Task* t, float heading)
{
    // Heading and velocity are written together so they cannot drift apart. GHOST_FLOAT_SPEED must
    // be set before, or the ghost stands still.
    t->floats[GHOST_FLOAT_HEADING] = heading;
    t->floats[GHOST_FLOAT_VX] = std::cos(heading) * t->floats[GHOST_FLOAT_SPEED];
    t->floats[GHOST_FLOAT_VY] = std::sin(heading) * t->floats[GHOST_FLOAT_SPEED];
}

void face_velocity(Task* t)
{
    // Called when a course is first set, not while steering, so a roamer keeps one facing for a
    // whole flight and ghost_roamer_steer can rely on it.
    t->orient = t->floats[GHOST_FLOAT_VX] >= 0.0f ? CREATURE_MIRROR : 0;
}

void bob_step(Task* t)
{
    float& phase = t->floats[GHOST_FLOAT_PHASE];
    // A full swing takes about 67 calls (2 pi / 0.0942). The wrap keeps the phase small however
    // long the ghost lives.
    phase += BOB_STEP;
    if (phase > TWO_PI)
        phase -= TWO_PI;
    t->floats[GHOST_FLOAT_BOB] = BOB_HEIGHT * std::sin(phase);
}

// The flying pictures 0, 1, 2 in turn.
void picture_step(Task* t)
{
    // The count must exceed 5, so the picture changes on every sixth call.
    if (++t->work[GHOST_WORK_PICTURE] > PICTURE_EVERY) {
        t->anim_seq = uint16_t((t->anim_seq + 1) % 3);
        t->work[GHOST_WORK_PICTURE] = 0;
    }
}


void steer_when_due(Task* t)
{
    // The time restarts at 0 with each new spot and is raised before this test, so the first
    // correction comes at frame 30. It runs on through vanishing, which therefore steers too.
    if (t->work[GHOST_WORK_TIME] % STEER_EVERY == 0)
        ghost_roamer_steer(t);
}

void start_vanishing(Task* t)
{
    t->state = GHOST_VANISHING;
    creature_play(SOUND_FADE);
    if (other_look(t)) {
        // Restarts the change count even if the ghost was still materialising. Picture 1 shows at
        // once, picture 2 from step 10, and step 21 hides it.
        t->work[GHOST_WORK_SHOWN] = 1;
        t->work[GHOST_WORK_CHANGE] = 0;
        t->anim_seq = 1;
    }
}

void hide(Task* t)
{
    const int d = rng_below(10);
    // The time now measures the wait, so it must restart here; otherwise the flight's frames would
    // count toward the hiding span.
    t->work[GHOST_WORK_TIME] = 0;
    t->state = GHOST_HIDDEN;
    t->work[GHOST_WORK_SPAN] = HIDING_STEP * (d + 1);
}

void coming(Task* t)
{
    obj_refresh_scroll(t);
    // The scroll is added because the chosen spot is stored straight into the task's room
    // position.
    ghost_roamer_pick_spot(t, t->draw_x + BASE_X, t->draw_y + BASE_Y);
    const int d = rng_below(10);
    t->state = GHOST_FLYING;
    t->work[GHOST_WORK_TIME] = 0;
    t->work[GHOST_WORK_SPAN] = LIFETIME_STEP * (d + 1);
    if (other_look(t)) {
        t->work[GHOST_WORK_CHANGE] = 0;
        t->work[GHOST_WORK_SHOWN] = 1;
        // Pictures run 2, 1, 0 on the way in, the reverse of vanishing. The plain look needs
        // nothing here, as its alpha is already 0 from creation or from the last fade.
        t->anim_seq = 2;
    }
    creature_play(SOUND_FADE);
}

void flying(Task* t)
{
    if (!other_look(t)) {
        if (creature_alpha(t) < 255)
            set_alpha(t, creature_alpha(t) + FADE_STEP);
        picture_step(t);
    } else if (t->anim_seq > 0) {
        // Picture 1 comes at step 10 and picture 0 at step 21. Reaching picture 0 also closes this
        // branch, so the count stays at rest until the ghost vanishes.
        const int32_t n = ++t->work[GHOST_WORK_CHANGE];
        if (n == CHANGE_MID) {
            t->anim_seq = 1;
        } else if (n > CHANGE_END) {
            t->anim_seq = 0;
            t->work[GHOST_WORK_SHOWN] = 2;
            t->work[GHOST_WORK_CHANGE] = 0;
        }
    }
    bob_step(t);
    steer_when_due(t);
    // The move must stay the first operand: it has to run every frame, and the other way round the
    // short circuit would skip it once the lifetime is over.
    if (ghost_move_in_screen(t) || t->work[GHOST_WORK_TIME] > t->work[GHOST_WORK_SPAN])
        start_vanishing(t);
}

void vanishing(Task* t)
{
    bob_step(t);
    steer_when_due(t);
    // The edge result is ignored because the ghost is already on its way out; only the movement
    // and the clamping matter.
    ghost_move_in_screen(t);
    if (!other_look(t)) {
        picture_step(t);
        if (creature_alpha(t) != 0)
            set_alpha(t, creature_alpha(t) - FADE_STEP);
        // Alpha is read again after being lowered, so the ghost hides in the same frame it reaches
        // 0.
        if (creature_alpha(t) == 0)
            hide(t);
        return;
    }
    const int32_t n = ++t->work[GHOST_WORK_CHANGE];
    if (n == CHANGE_MID) {
        t->anim_seq = 2;
    } else if (n > CHANGE_END) {
        hide(t);
        t->work[GHOST_WORK_CHANGE] = 0;
        t->work[GHOST_WORK_SHOWN] = 0;
        t->anim_seq = GHOST_CELL_DEAD;
    }
}

bool dying(Task* t)
{
    // Plain flight uses only pictures 0..2, so cell 3 doubles as the mark that the first dying
    // frame is past. The sound, the spawner's actions and the drop hang on it and happen once.
    const bool first = t->anim_seq != GHOST_CELL_DEAD;
    if (first)
        creature_play(SOUND_DEFEAT);
    t->anim_seq = GHOST_CELL_DEAD;
    const bool lives =
        creature_glow_fade_step(t, first, t->work[GHOST_WORK_COPY_ALPHA], t->floats[GHOST_FLOAT_COPY_SCALE]);
    if (first) {
        // The spawner may have ended before its ghost, so its pointer is followed only after the
        // link confirms it is alive.
        if (creature_parent_alive(t, SPAWNER_LINK)) {
            const Task* spawner = static_cast<const Task*>(t->ptrs[GHOST_PTR_PARENT]);
            if (spawner->slot)
                flag_run_actions(spawner->slot->placement, 0);
        }
        // An offset of 15 plus half the drop's width of 10 gives 20, the middle of the 40 px
        // ghost.
        drop_spawn(t, t->ints[1] & 0xFF, 0, t->ints[3], t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
    }
    return lives;
}

void send(Task* spawner)
{
    obj_refresh_scroll(spawner);
    creature_spawn_at(spawner->draw_x, spawner->draw_y);
    // The order of the pushes is the order of the new task's parameters: spawner ints 2..6 become
    // the roamer's ints 0..4, and the pointer its pointer 0.
    for (int i = 2; i <= 6; i++)
        task_push_int(spawner->ints[i]);
    task_push_ptr(spawner);
    Task* g = slot_spawn(ROAMER_LIST, ghost_roamer_create);
    // Reset before the result is known, so a failed spawn waits a whole period before the next
    // try.
    spawner->work[GHOST_SPAWNER_WORK_COUNT] = 0;
    if (!creature_made(g))
        return;  // a full pool: nothing to count
    g->view = spawner->view;
    // Counted only for a ghost that was really made; ghost_roamer_destroy takes it back.
    spawner->work[GHOST_SPAWNER_WORK_LIVE]++;
}

}  // namespace

// ---- the spawner ----

void ghost_spawner_create(Task* t)
{
    t->update_fn = ghost_spawner_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->anim_seq = 0;
    t->life = 1;
    t->work[GHOST_SPAWNER_WORK_COUNT] = 0;
    t->work[GHOST_SPAWNER_WORK_LIVE] = 0;
    t->state = GHOST_SPAWNER_ACTIVE;
    t->pause_mask = CREATURE_PAUSE_MASK;
}

bool ghost_spawner_update(Task* t)
{
    // While the live limit blocks sending, the count rests at p0 + 1, so a replacement goes on the
    // first update after a place comes free.
    int32_t& count = t->work[GHOST_SPAWNER_WORK_COUNT];
    if (t->state == GHOST_SPAWNER_PAUSED) {
        if (flag_run_conditions(t)) {
            t->state = GHOST_SPAWNER_ACTIVE;
            // The wait starts over after a pause; time counted before it is lost.
            count = 0;
        }
        return true;
    }
    if (!flag_run_conditions(t)) {
        t->state = GHOST_SPAWNER_PAUSED;
        return true;
    }
    // p0 + 2 frames: the count climbs past p0, and the ghost goes on the next.
    if (count <= t->ints[0])
        count++;
    else if (t->work[GHOST_SPAWNER_WORK_LIVE] < t->ints[1])
        send(t);
    return true;
}

// ---- a roaming ghost ----

void ghost_roamer_create(Task* t)
{
    obj_refresh_scroll(t);
    creature_init(t, roamer_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[GHOST_PTR_PARENT]), SPAWNER_LINK);
    // The draw and post-update handlers are replaced after creature_init, which is given the plain
    // ones in the look. This look is shown and hidden by GHOST_WORK_SHOWN instead of by alpha.
    if (t->field_no >= CREATURE_LATE_FIELD_FIRST && t->field_no <= CREATURE_LATE_FIELD_LAST) {
        t->work[GHOST_WORK_OTHER_LOOK] = 1;
        t->floats[GHOST_FLOAT_SHIFT_U] = OTHER_SHIFT_U;
        t->floats[GHOST_FLOAT_SHIFT_V] = OTHER_SHIFT_V;
        t->draw_fn = ghost_roamer_alt_draw;
        t->post_update_fn = ghost_roamer_alt_post_update;
    } else {
        set_alpha(t, 0);
    }
    // Level 0 moves 0.25 px a frame and level 7 moves 2. It must be set before the first spot is
    // picked, since head scales the velocity by it.
    t->floats[GHOST_FLOAT_SPEED] = SPEED_STEP * float(t->ints[1] + 1);
    t->work[GHOST_WORK_COPY_ALPHA] = 255;
    t->floats[GHOST_FLOAT_COPY_SCALE] = 1.0f;
}

void ghost_roamer_pick_spot(Task* t, float base_x, float base_y)
{
    // The base is in room coordinates here, with the scroll already added. With the player at x
    // 100 and a draw of 3, a base of 300 becomes 300 + 160 = 460.
    float x = base_x, y = base_y;
    int d = rng_below(10);
    // The halves are judged by the player's x and y, but the heading below uses base_x and base_y,
    // which are compared with room positions. With no player the spot falls left of and above the
    // base.
    const bool left_half = creature_player_here() && player_ref->x < PLAYER_SPLIT_X;
    x = left_half ? x + SPOT_RIGHT[d] : x - SPOT_LEFT[d];
    d = rng_below(10);
    const bool top_half = creature_player_here() && player_ref->y < PLAYER_SPLIT_Y;
    y = top_half ? y + SPOT_DOWN[d] : y - SPOT_UP[d];
    t->x = x;
    t->y = y;
    // Without a player the old heading and velocity are kept.
    if (creature_player_here())
        head(t, angle_to(player_ref->base_x - x, player_ref->base_y - y));
    face_velocity(t);
}

void ghost_roamer_steer(Task* t)
{
    if (!creature_player_here())
        return;
    // Turns the heading by at most one fixed step toward the player and never snaps to the target:
    // from 180 degrees with the player at 200 it goes to 207, and back to 180 next time if the
    // player is still there.
    const float target = angle_to(player_ref->base_x - t->x, player_ref->base_y - t->y);
    t->floats[GHOST_FLOAT_TOWARD] = target;
    float h = t->floats[GHOST_FLOAT_HEADING];
    // Facing left, headings lie around pi. The limits at pi/2 and 3 pi/2 are tested before the
    // turn, so the last step may carry the heading up to 27 degrees past the vertical.
    if (t->orient == 0) {
        if (h < target && h < THREE_HALF_PI)
            h += TURN;
        else if (h > target && h > HALF_PI)
            h -= TURN;
    } else if (h > THREE_HALF_PI) {
        // Facing right, the range straddles 0, so plain comparison fails across the seam and each
        // side tests for a target on the other. From 10 degrees with the player at 350 the heading
        // drops to -17 and wraps to 343. A mirrored heading between pi/2 and 3 pi/2 is left as it
        // is.
        if (target < HALF_PI || h < target)
            h += TURN;
        else if (h > target)
            h -= TURN;
    } else if (h < HALF_PI) {
        if (target > THREE_HALF_PI || h > target)
            h -= TURN;
        else if (h < target)
            h += TURN;
    }
    if (h < 0.0f)
        h += TWO_PI;
    else if (h > TWO_PI)
        h -= TWO_PI;
    head(t, h);
}

bool ghost_roamer_update(Task* t)
{
    obj_refresh_scroll(t);
    // Raised before the state runs, so a state that resets it to 0 sees 1 on its next update.
    t->work[GHOST_WORK_TIME]++;
    switch (t->state) {
    case GHOST_COMING:
        coming(t);
        return true;
    case GHOST_FLYING:
        flying(t);
        return true;
    case GHOST_VANISHING:
        vanishing(t);
        return true;
    case GHOST_HIDDEN:
        if (t->work[GHOST_WORK_TIME] > t->work[GHOST_WORK_SPAN])
            t->state = GHOST_COMING;
        return true;
    case GHOST_DYING:
        return dying(t);
    default:
        // A kill in the other look leaves 2 here, meaning the slot is still to be released. It is
        // cleared first so this branch releases once, and returning false ends the task.
        if (t->work[GHOST_WORK_SHOWN] > 1) {
            t->work[GHOST_WORK_SHOWN] = 0;
            slot_release(t, t->life);
        }
        return false;
    }
}

bool ghost_roamer_hit(Task* t)
{
    const bool other = other_look(t);
    // The two looks die differently: the other look goes to GHOST_ENDING with defeat kind 0, while
    // the plain one passes -1 and leaves its glow and drop to the dying state.
    const HitRule rule = {
        .spark = bobbed_box(t),
        // The other look holds its red while it is shown.
        .flash_decay = t->work[GHOST_WORK_SHOWN] == 0 ? uint8_t(CREATURE_FLASH_CHANNELS) : uint8_t(0),
        .flash_on = CreatureFlashOn::surviving_blow,
        .ignore_block = true,
        .dying_state = other ? GHOST_ENDING : GHOST_DYING,
        .defeat_kind = int8_t(other ? 0 : -1),
        .point_x = DEFEAT_POINT,
        .point_y = DEFEAT_POINT,
        .drop_kind = uint8_t(t->ints[1]),
        .drop_flag = t->ints[3],
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated && other) {
        if (flag_words[0] & FW0_TIME_STOPPED)
            se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        // Hands the slot release to the ending branch of ghost_roamer_update.
        t->work[GHOST_WORK_SHOWN] = 2;
    }
    return true;
}

void ghost_roamer_post_update(Task* t)
{
    // Fading in by 5 from 0, the boxes appear at alpha 160, on the 32nd step; fading out they go
    // after 20 steps. The life test keeps a dying ghost from touching anyone.
    if (t->life > 0 && creature_alpha(t) > SHOWN_ALPHA)
        creature_register_pair(t, bobbed_box(t), t->ints[3]);
}

void ghost_roamer_alt_post_update(Task* t)
{
    const int32_t shown = t->work[GHOST_WORK_SHOWN];
    // Unlike the plain look, this one has its boxes while it is still changing, from its first
    // visible picture.
    if (t->life > 0 && (shown == 1 || shown == 2))
        creature_register_pair(t, bobbed_box(t), t->ints[3]);
}

void ghost_roamer_alt_draw(Task* t)
{
    const int32_t shown = t->work[GHOST_WORK_SHOWN];
    if (shown == 1 || shown == 2)
        creature_draw_cell(t, GHOST_SET, t->floats[GHOST_FLOAT_SHIFT_U], t->floats[GHOST_FLOAT_SHIFT_V], 0.0f,
                           bob(t));
}

void ghost_roamer_destroy(Task* t)
{
    // Undoes the count made in send. Without it the spawner would stay at its limit and stop
    // sending.
    creature_report_to_parent(t, SPAWNER_LINK, GHOST_SPAWNER_WORK_LIVE, false);
    slot_release(t, t->life);
}

// ---- shared ----

bool ghost_move_in_screen(Task* t)
{
    const float vx = t->floats[GHOST_FLOAT_VX], vy = t->floats[GHOST_FLOAT_VY];
    t->x += vx;
    t->y += vy;
    bool near;
    // Only the edge ahead is tested, on each axis. A ghost started outside the screen can thus fly
    // in without being snapped to the border, and one placed close to an edge but leaving it is
    // not reported as near. Zero velocity counts as right or down.
    if (vx < 0.0f) {
        near = screen_x(t) < NEAR_LEFT;
        // The clamp holds the position but leaves the velocity, so a ghost pressed against one
        // edge keeps sliding along it on the other axis.
        if (screen_x(t) < KEEP_LEFT)
            t->x = t->draw_x + KEEP_LEFT;
    } else {
        near = screen_x(t) > NEAR_RIGHT;
        if (screen_x(t) > KEEP_RIGHT)
            t->x = t->draw_x + KEEP_RIGHT;
    }
    if (vy < 0.0f) {
        near = near || screen_y(t) < NEAR_TOP;
        if (screen_y(t) < KEEP_TOP)
            t->y = t->draw_y + KEEP_TOP;
    } else {
        near = near || screen_y(t) > NEAR_BOTTOM;
        if (screen_y(t) > KEEP_BOTTOM)
            t->y = t->draw_y + KEEP_BOTTOM;
    }
    return near;
}

void ghost_draw(Task* t)
{
    obj_refresh_scroll(t);
    // The wandering ghost's states stop at 2, so it never reaches the glow below, though it shares
    // this handler.
    if (t->state != GHOST_DYING) {
        if (creature_alpha(t) == 0)
            return;
        gx_set_blend_preset(4);
        anim_draw_cell(GHOST_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, bob(t));
        return;
    }
    ghost_glow_draw(t, GLOW_U, GLOW_V, GLOW_SIZE, t->floats[GHOST_FLOAT_COPY_SCALE], t->work[GHOST_WORK_COPY_ALPHA],
                    bob(t));
}

void ghost_glow_draw(Task* t, float u, float v, float size, float copy_scale, int32_t copy_alpha, float bob)
{
    gx_set_blend_preset(4);
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    // Eight vertices for two quads: the body first, then the grown copy over it.
    gx_begin(GX_QUADS, 8);
    sprite_set_uv_keep_size(s, u, v, size, size);
    s->width = s->height = size;
    const float sx = screen_x(t), sy = screen_y(t) + bob;
    sprite_emit_quad(s, sx, sy, t->z, creature_alpha(t), t->orient);
    // At size 40 and scale 1.5 the copy is 60 wide and starts at 20 - 30 = -10 from the body's
    // corner, which keeps both centred. The sprite is left with the grown size afterwards.
    const float grown = size * copy_scale;
    s->width = s->height = grown;
    sprite_emit_quad(s, sx + size / 2.0f - grown / 2.0f, sy + size / 2.0f - grown / 2.0f, t->z, uint8_t(copy_alpha),
                     t->orient);
    gx_end();
}

// ---- a wandering ghost ----

void ghost_create(Task* t)
{
    creature_init(t, wanderer_look);
    obj_refresh_scroll(t);
    // Needed before head. The course is set once here and never corrected during the flight.
    t->floats[GHOST_FLOAT_SPEED] = WANDER_SPEED;
    const float sx = screen_x(t), sy = screen_y(t);
    head(t, angle_to(float(t->ints[0]) - sx, float(t->ints[1]) - sy));
    face_velocity(t);
    // Only a ghost started off the screen holds its parent and is counted; one started on the
    // screen plays its sound instead. The flag tells ghost_update whether there is a parent to
    // report to.
    if (sx < 0.0f || sx > SCREEN_W || sy < 0.0f || sy > SCREEN_H) {
        t->work[GHOST_WORK_COUNTED] = 1;
        creature_hold_parent(t, static_cast<Task*>(t->ptrs[GHOST_PTR_PARENT]), PARENT_LINK);
    } else {
        t->work[GHOST_WORK_COUNTED] = 0;
        creature_play(SOUND_WANDER);
    }
}

bool ghost_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case GHOST_APPROACHING: {
        if (creature_alpha(t) < WANDER_ALPHA)
            set_alpha(t, creature_alpha(t) + FADE_STEP);
        picture_step(t);
        bob_step(t);
        // Measured before this frame's move. An offset of (60, 50) gives 6100, under 6400, and
        // starts the fade; (60, 60) gives 7200 and flies on.
        const float dx = float(t->ints[0]) - screen_x(t), dy = float(t->ints[1]) - screen_y(t);
        t->floats[GHOST_FLOAT_TO_X] = dx;
        t->floats[GHOST_FLOAT_TO_Y] = dy;
        if (dx * dx + dy * dy < ARRIVED_SQUARED)
            t->state = GHOST_FADING_OUT;
        ghost_move_in_screen(t);
        return true;
    }
    case GHOST_FADING_OUT:
        // Tested before the step down, so a ghost at 125 takes 25 fading updates, one more to
        // change state, and ends on the next.
        if (creature_alpha(t) == 0) {
            t->state = GHOST_ARRIVED;
            return true;
        }
        set_alpha(t, creature_alpha(t) - FADE_STEP);
        bob_step(t);
        ghost_move_in_screen(t);
        picture_step(t);
        return true;
    default:
        t->life = 0;
        // Uses the same link as ghost_create, and only for ghosts that took hold of the parent
        // there.
        if (t->work[GHOST_WORK_COUNTED] == 1)
            creature_report_to_parent(t, PARENT_LINK, GHOST_PARENT_WORK_ARRIVING, false);
        return false;
    }
}
