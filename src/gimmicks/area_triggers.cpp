/*
 * Five kinds of zone that draw nothing and turn the player's place, or the overlap of hit boxes,
 * into flag actions or life. Types 20 and 148 share one counter with its setup and firing, and
 * differ in what lets a frame count. The healing zone keeps a counter of its own, and the code
 * zone watches a listener task. The crossing zone splits its work: a test hung on the
 * queue-for-draw hook counts, and the update, seeing the state it leaves, applies the actions and
 * re-arms.
 */
#include "gimmicks/area_triggers.h"

#include "audio/se.h"
#include "core/maths.h"
#include "world/objects.h"
#include "data/mapfile.h"
#include "gimmicks/gim_shared.h"
#include "player/inventory.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "player/progress.h"

namespace {

// Names of different types share slot numbers, since each type reads its own meaning from the same
// parameters: slot 3 is the counting mode for type 20 and the line width for type 148.
enum : int {
    // types 20 and 148
    P_SECONDS = 0,
    P_FRAMES = 1,
    P_KEEP = 2,         // 20: keep the count outside; 148: stay mode
    P_AREA_MODE = 3,    // 20
    P_AREA_WIDTH = 4,   // 20
    P_AREA_HEIGHT = 5,  // 20
    P_LINE_WIDTH = 3,   // 148
    W_COUNT = 0,
    W_PERIOD = 1,
    TRIGGER_ACTIONS = 4,
    // type 173
    P_HEAL_WIDTH = 0,
    P_HEAL_HEIGHT = 1,
    P_HEAL_INTERVAL = 2,
    P_HEAL_LIFE = 3,
    F_LEFT = 0,
    F_TOP = 1,
    F_RIGHT = 2,
    F_BOTTOM = 3,
    // type 184
    P_CODE = 0,
    P_CODE_WIDTH = 1,
    P_CODE_HEIGHT = 2,
    F_CODE_RIGHT = 0,
    F_CODE_BOTTOM = 1,
    // type 178
    P_CROSS_WIDTH = 0,
    P_CROSS_HEIGHT = 1,
    P_CROSS_AXIS = 2,
    P_CROSS_NEEDED = 3,
    P_CROSS_BODY = 4,
    F_CROSS_W = 0,
    F_CROSS_H = 1,
    F_CROSS_CX = 2,
    F_CROSS_CY = 3,
    W_OVERLAP = 0,
    W_SIDE = 1,
    W_FIRST_DIR = 2,
    W_CROSSINGS = 3,
};

enum : int32_t {
    STAY_FREE = 0,
    STAY_LATCHED = 1,
    CODE_WATCHING = 0,
    CODE_COMPLETE = 1,
    CODE_FAILED = 2,
    CELL = 20,
    HEAL_SOUND_PRIORITY = 15,
};

// A zone's rectangle within its screen: the object's place on the screen and its
// size in cells.
struct ScreenRect {
    float left, top, right, bottom;
};

// The result is in coordinates within one screen, so it is compared with the player's x and y.
// Types 184 and 178 keep the object's own x and y and use base_x and base_y instead. With left at
// 100, three cells give right = 160.
ScreenRect screen_rect(const Task* t, int32_t width_cells, int32_t height_cells)
{
    const int32_t left = gim_screen_part(t->x, 640), top = gim_screen_part(t->y, 480);
    return {float(left), float(top), float(left + CELL * width_cells), float(top + CELL * height_cells)};
}

// Types 20 and 148 keep their first four actions and stop at a missing one.
void keep_first_actions(Task* t)
{
    // The const is cast away only to fit the untyped slot; apply_first_actions casts it back
    // before use.
    for (int i = 0; i < TRIGGER_ACTIONS; i++)
        t->ptrs[i] = const_cast<PlacementFlagOp*>(flag_action_at(t, i));
}

void apply_first_actions(const Task* t)
{
    for (int i = 0; i < TRIGGER_ACTIONS && t->ptrs[i]; i++)
        flag_apply(static_cast<const PlacementFlagOp*>(t->ptrs[i]));
}

void counting_trigger_setup(Task* t, TaskBoolFn update, uint32_t pause_mask)
{
    t->update_fn = update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = pause_mask;
    t->work[W_COUNT] = 0;
    // 2 seconds and 30 frames give 150. The comparison when firing is strict, so the 151st counted
    // frame fires, and a period of 0 fires on each counted frame.
    t->work[W_PERIOD] = t->ints[P_SECONDS] * 60 + t->ints[P_FRAMES];
    t->state = STAY_FREE;
    keep_first_actions(t);
}

// Past the period: start counting again and fire.
bool counting_trigger_fire(Task* t)
{
    if (t->work[W_COUNT] <= t->work[W_PERIOD])
        return false;
    t->work[W_COUNT] = 0;
    apply_first_actions(t);
    return true;
}

}  // namespace

// ================================================================ type 20

void gim_area_trigger_create(Task* t)
{
    counting_trigger_setup(t, gim_area_trigger_update, 0);
}

bool gim_area_trigger_update(Task* t)
{
    const int32_t mode = t->ints[P_AREA_MODE];
    // Leaves before the count is touched, so a held scroll or an open menu freezes it rather than
    // clearing it. Modes from 5 up go on counting under the menu.
    if ((flag_words[0] & FW0_SCROLL_HELD) || ((flag_words[0] & GIM_FW0_MENU_OPEN) && mode < 5))
        return true;
    int32_t& count = t->work[W_COUNT];
    // Failed conditions clear the count even when the placement asks to keep it outside the
    // rectangle.
    if (!flag_run_conditions(t)) {
        count = 0;
        return true;
    }
    const ScreenRect r = screen_rect(t, t->ints[P_AREA_WIDTH], t->ints[P_AREA_HEIGHT]);
    const Task* p = gim_player();
    // The player's box from x + 10 to x + 30 and y + 6 to y + 38 must lie wholly inside. For a
    // rectangle from 100 to 160, x must be above 90 and at most 130.
    const bool inside = p && p->x + 10.0f > r.left && p->x + 30.0f <= r.right && p->y + 6.0f > r.top &&
                        p->y + 38.0f <= r.bottom;
    if (!inside) {
        if (t->ints[P_KEEP] == 0)
            count = 0;
        return true;
    }
    // Modes 1 to 4 hold the count while the player is in another state, whereas the last group
    // loses it as soon as the flag bit drops. A negative mode also falls into that last group.
    if (mode == 0)
        count++;
    else if (mode > 0 && mode <= GIM_AREA_MODE_SIMPLE_LAST)
        count += p->state == PLAYER_GROUND ? 1 : 0;
    else if (flag_words[0] & GIM_FW0_AREA_COUNT)
        count++;
    else
        count = 0;
    counting_trigger_fire(t);
    return true;
}

// ================================================================ type 148

void gim_stay_trigger_create(Task* t)
{
    counting_trigger_setup(t, gim_stay_trigger_update, TASK_PAUSE_TRANSITION);
}

bool gim_stay_trigger_update(Task* t)
{
    int32_t& count = t->work[W_COUNT];
    // Once latched, neither the conditions nor the player's place matter; the count runs on until
    // it fires, which frees the trigger again.
    if (t->state == STAY_LATCHED) {
        count++;
    } else if (!flag_run_conditions(t)) {
        count = 0;
    } else {
        // Height 0 makes the rectangle a line, of which only the top is used.
        const ScreenRect r = screen_rect(t, t->ints[P_LINE_WIDTH], 0);
        const Task* p = gim_player();
        // The 0 for an absent player decides nothing, as the test below requires the player first.
        // The feet must lie within the two pixels above the line: with the line at 400, y must be
        // between 351 and 353, both excluded.
        const float feet = p ? p->y + 47.0f : 0.0f;
        const bool on_line =
            p && p->x + 10.0f > r.left && p->x + 30.0f <= r.right && r.top - 2.0f < feet && feet < r.top;
        const int32_t stay = t->ints[P_KEEP];
        if (on_line) {
            count++;
            // With 0 a step off the line clears the count, with 1 it pauses there, and with other
            // values one frame on the line is enough to run the whole period.
            if (stay < 0 || stay > 1)
                t->state = STAY_LATCHED;
        } else if (stay == 0) {
            count = 0;
        }
    }
    if (counting_trigger_fire(t))
        t->state = STAY_FREE;
    return true;
}

// ================================================================ type 173

void gim_message_trigger_create(Task* t)
{
    t->update_fn = gim_message_trigger_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[W_COUNT] = 0;
    // The rectangle is worked out once here, unlike that of types 20 and 148, so moving the object
    // later would not move its zone.
    const ScreenRect r = screen_rect(t, t->ints[P_HEAL_WIDTH], t->ints[P_HEAL_HEIGHT]);
    t->floats[F_LEFT] = r.left;
    t->floats[F_TOP] = r.top;
    t->floats[F_RIGHT] = r.right;
    t->floats[F_BOTTOM] = r.bottom;
}

bool gim_message_trigger_update(Task* t)
{
    if (!flag_run_conditions(t))
        return true;
    const Task* p = gim_player();
    const bool inside = p && p->x + 10.0f > t->floats[F_LEFT] && p->x + 30.0f <= t->floats[F_RIGHT] &&
                        p->y + 30.0f > t->floats[F_TOP] && p->y + 48.0f <= t->floats[F_BOTTOM];
    int32_t& count = t->work[W_COUNT];
    if (!inside) {
        count = 0;
        return true;
    }
    // An interval of 59 heals on every 60th frame inside, and 0 heals on each one. Stepping out
    // starts the wait afresh.
    if (++count > t->ints[P_HEAL_INTERVAL]) {
        count = 0;
        // Its chime only when there is life to gain; the life is added in any case.
        if (p->life < int16_t(32 * player_max_life))
            se_play(GIM_HEAL_SOUND, HEAL_SOUND_PRIORITY);
        player_add_life(t->ints[P_HEAL_LIFE]);
    }
    return true;
}

// ================================================================ type 184

void gim_event_zone_create(Task* t)
{
    t->update_fn = gim_event_zone_update;
    t->destroy_fn = gim_event_zone_destroy;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->floats[F_CODE_RIGHT] = t->x + float(CELL * t->ints[P_CODE_WIDTH]);
    t->floats[F_CODE_BOTTOM] = t->y + float(CELL * t->ints[P_CODE_HEIGHT]);
    t->state = CODE_WATCHING;
}

bool gim_event_zone_update(Task* t)
{
    switch (t->state) {
    case CODE_WATCHING: {
        // Lowers the talk bit on the way out, because the failed state does not touch it.
        if (!flag_run_conditions(t)) {
            flag_words[2] &= ~GIM_FW2_TALK_CODE;
            t->state = CODE_FAILED;
            break;
        }
        const Task* p = gim_player();
        const float cx = p ? p->base_x + 20.0f : 0.0f, cy = p ? p->base_y + 24.0f : 0.0f;
        const bool inside =
            p && cx > t->x && cx < t->floats[F_CODE_RIGHT] && cy > t->y && cy < t->floats[F_CODE_BOTTOM];
        if (!inside) {
            flag_words[2] &= ~GIM_FW2_TALK_CODE;
            break;
        }
        // Reached on each watching update spent inside, not only on entry.
        world_code_listener_start(t->ints[P_CODE]);
        // A listener with nothing to record into never completes.
        const Task* listener = code_listener_task;
        if (listener && listener->work[CODE_LISTENER_WORK_LENGTH] > 0 &&
            listener->work[CODE_LISTENER_WORK_POSITION] == listener->work[CODE_LISTENER_WORK_LENGTH]) {
            flag_words[2] &= ~GIM_FW2_TALK_CODE;
            t->state = CODE_COMPLETE;
        }
        break;
    }
    // The actions run on the update after completion. Watching then resumes, and the conditions
    // are tested again on the following update, so actions that change them can close the zone.
    case CODE_COMPLETE:
        flag_run_actions(flag_placement(t), 0);
        t->state = CODE_WATCHING;
        break;
    default:
        if (flag_run_conditions(t))
            t->state = CODE_WATCHING;
        break;
    }
    return true;
}

void gim_event_zone_destroy(Task* t)
{
    // No update will run to lower the bit after this, so it is cleared here before the slot is
    // released.
    flag_words[2] &= ~GIM_FW2_TALK_CODE;
    slot_release(t, t->life);
}

// ================================================================ type 178

namespace {

bool crossing_counts_body(const Task* t)
{
    return t->ints[P_CROSS_BODY] != 0;
}

void crossing_install_test(Task* t)
{
    // The zone has nothing to draw, so this hook is free to carry the crossing test; setting it to
    // null is what stops the counting.
    t->queue_draw_fn = crossing_counts_body(t) ? gim_overlap_trigger_test_body : gim_overlap_trigger_test_weapons;
}

void crossing_rearm(Task* t)
{
    t->work[W_OVERLAP] = 0;
    t->work[W_SIDE] = -1;
    t->work[W_FIRST_DIR] = -1;
    t->work[W_CROSSINGS] = 0;
    t->state = GIM_CROSS_COUNTING;
    crossing_install_test(t);
}

// The player's centre on the zone's axis, and the zone's centre on it.
float crossing_player_coord(const Task* t, const Task* p)
{
    return t->ints[P_CROSS_AXIS] == 0 ? p->base_x + 20.0f : p->base_y + 24.0f;
}

float crossing_centre(const Task* t)
{
    return t->ints[P_CROSS_AXIS] == 0 ? t->floats[F_CROSS_CX] : t->floats[F_CROSS_CY];
}

void crossing_test(Task* t, int32_t category)
{
    const Task* p = gim_player();
    if (!p)
        return;
    // The zone is brought into view coordinates with the refreshed scroll before it is compared
    // with the hit boxes. The lists must be published before their counts and arrays are read.
    obj_refresh_scroll(t);
    const float zx = t->x - t->draw_x, zy = t->y - t->draw_y;
    hitbox_publish_lists();
    bool overlap = false;
    const HitBox* boxes = hitbox_arrays[category];
    for (int32_t i = 0; boxes && i < hitbox_counts[category] && !overlap; i++)
        overlap = math_rects_overlap(zx, zy, t->floats[F_CROSS_W], t->floats[F_CROSS_H], boxes[i].x, boxes[i].y,
                                     boxes[i].width, boxes[i].height);
    // A player exactly on the centre counts as past it. The side is always the player's, even when
    // it is a weapon that overlaps the zone.
    const bool past = crossing_player_coord(t, p) >= crossing_centre(t);
    if (overlap) {
        // The side is noted only on the first frame of an overlap; later frames must not replace
        // it, or the way in would be lost.
        if (!t->work[W_OVERLAP]) {
            t->work[W_OVERLAP] = 1;
            t->work[W_SIDE] = past ? 1 : 0;
        }
        return;
    }
    if (!t->work[W_OVERLAP])
        return;
    t->work[W_OVERLAP] = 0;
    const int32_t side = t->work[W_SIDE];
    // The direction of the crossing: 0 toward higher coordinates, 1 toward lower.
    const int32_t direction = side == 0 && past ? 0 : side == 1 && !past ? 1 : -1;
    if (direction >= 0) {
        // Weapons count in both directions. For the body the first crossing fixes the direction,
        // and one the other way applies the first action while leaving the count as it was.
        if (!crossing_counts_body(t)) {
            t->work[W_CROSSINGS]++;
        } else if (t->work[W_FIRST_DIR] < 0) {
            t->work[W_CROSSINGS]++;
            t->work[W_FIRST_DIR] = direction;
        } else if (direction == t->work[W_FIRST_DIR]) {
            t->work[W_CROSSINGS]++;
        } else {
            flag_apply(flag_action_at(t, 0));
        }
    }
    t->work[W_SIDE] = -1;
    // Checked whenever an overlap ends, even one that did not count, so a needed number of 0
    // completes after the first touch.
    if (t->work[W_CROSSINGS] >= t->ints[P_CROSS_NEEDED]) {
        t->state = GIM_CROSS_COMPLETE;
        t->queue_draw_fn = nullptr;
    }
}

// From the first action on for the weapons, from the second for the body.
bool crossing_update(Task* t, int first_action)
{
    // After the actions the zone waits for the conditions to fail and then hold again before it
    // counts anew, so one unbroken spell of true conditions cannot apply them twice.
    switch (t->state) {
    case GIM_CROSS_COMPLETE:
        flag_run_actions(flag_placement(t), first_action);
        t->state = GIM_CROSS_DONE;
        break;
    case GIM_CROSS_DONE:
        if (!flag_run_conditions(t))
            t->state = GIM_CROSS_REARMING;
        break;
    case GIM_CROSS_REARMING:
        if (flag_run_conditions(t))
            crossing_rearm(t);
        break;
    default:
        // Counting whatever the conditions say.
        break;
    }
    return true;
}

}  // namespace

void gim_overlap_trigger_create(Task* t)
{
    t->update_fn = crossing_counts_body(t) ? gim_overlap_trigger_body_update : gim_overlap_trigger_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = 0;
    const float w = float(CELL * t->ints[P_CROSS_WIDTH]), h = float(CELL * t->ints[P_CROSS_HEIGHT]);
    t->floats[F_CROSS_W] = w;
    t->floats[F_CROSS_H] = h;
    // Taken from the object's place at creation; later tests use this stored centre but the
    // object's current x and y for the overlap.
    t->floats[F_CROSS_CX] = t->x + w / 2.0f;
    t->floats[F_CROSS_CY] = t->y + h / 2.0f;
    crossing_rearm(t);
}

bool gim_overlap_trigger_update(Task* t)
{
    return crossing_update(t, 0);
}

bool gim_overlap_trigger_body_update(Task* t)
{
    // Starts at the second action because the first is reserved for a crossing in the wrong
    // direction.
    return crossing_update(t, 1);
}

void gim_overlap_trigger_test_weapons(Task* t)
{
    crossing_test(t, HITBOX_PLAYER_ATTACK);
}

void gim_overlap_trigger_test_body(Task* t)
{
    crossing_test(t, HITBOX_PLAYER_BODY);
}
