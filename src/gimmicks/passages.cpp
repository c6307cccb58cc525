/*
 * Moves the player out of a room by four routes: a zone that acts when he is inside it, a spot
 * that wants a key press, a shop door and a room entrance he walks through. Each is a task whose
 * create function fills its slots and whose update takes one step of a state per frame; returning
 * false from update ends it. The key spot and the entrance hand the rest to a second task, with
 * its values pushed before task_create in the order that task reads them. The routes latch the
 * mode flag when they begin and start the item use again when they end. They also share flag_words
 * and task_pause_bits, so a bit raised on one path has to be cleared on the path that finishes it.
 */
#include "gimmicks/passages.h"

#include <initializer_list>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "effects/fx.h"
#include "gimmicks/gim_shared.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_hazard.h"
#include "player/player_passage.h"
#include "player/player_pose.h"
#include "player/progress.h"
#include "player/shield.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/playermove.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/scroll.h"
#include "world/wipe.h"

// Pixels per frame of a sideways walk and a factor of a vertical one. Each new walk sets it back
// to WALK_SIDE_SCALE, so a value written before the walk starts is lost.
float entrance_walk_scale = 0.8f;

namespace {

// Slot indices: P_ and I_ index ints, F_ floats, W_ work and PTR_ ptrs. The groups overlap because
// each belongs to a different task, so an index is meaningful only with its own group.
enum : int {
    // 151
    P_FIELD = 0,
    P_ROOM = 1,
    P_SCREEN = 2,
    P_X = 3,
    P_Y = 4,
    P_WIDTH = 5,
    P_HEIGHT = 6,
    P_KIND = 7,
    P_EXTRA = 8,
    // 152
    P_KEY = 0,
    P_WARP_FIELD = 1,
    P_WARP_ROOM = 2,
    P_WARP_SCREEN = 3,
    P_WARP_X = 4,
    P_WARP_Y = 5,
    W_ACTION = 3,
    W_EFFECT_SERIAL = 4,
    PTR_EFFECT = 0,
    // 160
    P_SHOP_FIRST = 2,  // p2..p5 the shop's request
    P_KEEP_MUSIC = 6,
    W_MUSIC = 3,
    // shared
    F_RIGHT = 2,
    F_BOTTOM = 3,
    // warp task
    I_TASK_FIELD = 0,
    I_TASK_ROOM = 1,
    I_TASK_SCREEN = 2,
    I_TASK_FRAMES = 3,
    F_TASK_X = 0,
    F_TASK_Y = 1,
    W_TASK_RAN = 0,
    // 196 and its walk
    P_DIRECTION = 5,
    P_ENTRANCE_KEEP_MUSIC = 6,
    ENTRANCE_PARAMS = 7,
    W_WALK_COUNT = 1,
    W_WALK_KEY = 2,
    W_WIPE_SERIAL = 22,
    PTR_WIPE = 1,
    F_STEP = 0,
    F_SPEED_FIRST = 5,  // the player's four speed values, floats 5..8
    // Lies inside the four copied speed values (floats 5..8): a vertical walk overwrites the
    // player's copied floats[7] with the factor of the ground under the figure.
    F_AREA = 7,
};

enum : int32_t {
    ZONE_DEPTH = 8,
    WALK_DEPTH = 5,
    CELL = 20,
    SQUARE = 40,
    KEY_ACTION_A = ACTION_MENU_DOWN,  // p0 = 1
    KEY_ACTION_B = ACTION_MENU_UP,
    MUSIC_OUT = -1,
    MUSIC_OUT_FRAMES = 60,
    MUSIC_BACK_FRAMES = 30,
    MUSIC_FIELD_FRAMES = 40,
    WARP_TASK_FRAMES = 4,
    GATE_MUSIC = 7,
    SE_PRIORITY = 15,
    WALK_KEYS = 6,
    WALK_KEY_FRAMES = 4,
    WALK_MUSIC_FRAMES = 30,
    POSE_CLIMBING = 4,
};

constexpr float WALK_SIDE_SCALE = 0.8f;
constexpr float WIPE_DEPTH = -9.0f;

// Returns null while the reference is not valid, so callers have to test the result before reading
// from it.
Task* zone_player()
{
    return player_ref_valid ? player_ref : nullptr;
}

// Works in room coordinates (base_x, base_y), not screen ones. The edges are outside: for a zone
// from 100 to 140, a base_x of 80 puts the centre at exactly 100 and fails, while 81 passes.
bool centre_inside(const Task* p, float left, float top, float right, float bottom)
{
    const float cx = p->base_x + 20.0f, cy = p->base_y + 24.0f;
    return cx > left && cx < right && cy > top && cy < bottom;
}

// No player counts as outside, which also lets a warp zone leave its first state while there is
// none.
bool inside_zone(const Task* t, const Task* p)
{
    return p && centre_inside(p, t->x, t->y, t->floats[F_RIGHT], t->floats[F_BOTTOM]);
}

bool menu_open()
{
    return (flag_words[0] & GIM_FW0_MENU_OPEN) != 0;
}

// Clearing the latch makes a second call do nothing until the mode flag is latched again, so
// several endings may call this.
void restart_item_use()
{
    if (mode_flag_latch) {
        item_use_start();
        mode_flag_latch = 0;
    }
}

// Has to be checked before the casts to uint8_t below: 256 would otherwise become 0 and name a
// different, possibly existing place.
bool byte_value(int32_t v)
{
    return v >= 0 && v <= 255;
}

// A place of the loaded maps: the only kind of destination the warps take.
bool place_known(int32_t field, int32_t room, int32_t screen)
{
    return byte_value(field) && byte_value(room) && byte_value(screen) &&
           room_place_valid(world_active(), uint8_t(field), uint8_t(room), uint8_t(screen));
}

// The root task or an inert one is stored as null, so a zone whose effect could not be spawned
// goes on at once instead of waiting for it.
void keep_effect(Task* t, Task* effect)
{
    gim_keep_ref(t, PTR_EFFECT, W_EFFECT_SERIAL,
                 effect && effect != game_root_task && !task_is_inert(effect) ? effect : nullptr);
}

// The zone's warp effect while it plays; null once it has gone (which counts as
// having reached any state the zone waits for).
Task* kept_effect(const Task* t)
{
    return TaskRef(t->ptrs[PTR_EFFECT], t->work[W_EFFECT_SERIAL]).get();
}

}  // namespace

// ================================================================ 151

void gim_warp_zone_create(Task* t)
{
    t->update_fn = gim_warp_zone_update;
    t->draw_fn = gim_warp_zone_draw;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = 0;
    // The size is given in cells of 20 pixels: a zone at x 100 with a width of 3 ends at 160.
    t->floats[F_RIGHT] = t->x + float(CELL * t->ints[P_WIDTH]);
    t->floats[F_BOTTOM] = t->y + float(CELL * t->ints[P_HEIGHT]);
    gim_set_depth(t, ZONE_DEPTH);
    // Starting in the leaving state keeps a player who appears inside the zone from being warped
    // at once; he has to step out and come in again.
    t->state = GIM_PASSAGE_LEAVING;
}

// The states run from leaving to watching, then to the kind plus 1, then to handing over, with at
// most one change per frame. An open menu holds the state as it is.
bool gim_warp_zone_update(Task* t)
{
    if (menu_open())
        return true;
    const Task* p = zone_player();
    if (t->state == GIM_PASSAGE_LEAVING) {
        if (!inside_zone(t, p))
            t->state = GIM_PASSAGE_WATCHING;
    } else if (t->state == GIM_PASSAGE_WATCHING) {
        if (flag_run_conditions(t) && inside_zone(t, p))
            t->state = t->ints[P_KIND] + 1;
    } else if (t->state > 0 && t->state < GIM_PASSAGE_HANDING_OVER) {
        t->state = GIM_PASSAGE_HANDING_OVER;
    } else if (t->state >= GIM_PASSAGE_HANDING_OVER) {
        // Latched before the destination is checked, so the branch for an unknown place has to
        // undo it through restart_item_use. The zone ends either way and does not try again.
        world_latch_mode_flag();
        const int32_t* a = t->ints;
        if (place_known(a[P_FIELD], a[P_ROOM], a[P_SCREEN]))
            player_passage_start(a[P_KIND], a[P_FIELD], a[P_ROOM], a[P_SCREEN], a[P_X], a[P_Y], a[P_EXTRA]);
        else
            restart_item_use();
        return false;
    }
    return true;
}

void gim_warp_zone_draw(Task* t)
{
    obj_refresh_scroll(t);
}

// ================================================================ 152

void gim_warp_key_zone_create(Task* t)
{
    t->update_fn = gim_warp_key_zone_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = 0;
    // A p0 of 1 selects the down key; other values select the up key.
    t->work[W_ACTION] = t->ints[P_KEY] == 1 ? KEY_ACTION_A : KEY_ACTION_B;
    t->floats[0] = float(t->ints[P_WARP_X]);
    t->floats[1] = float(t->ints[P_WARP_Y]);
    t->floats[F_RIGHT] = t->x + float(SQUARE);
    t->floats[F_BOTTOM] = t->y + float(SQUARE);
    keep_effect(t, nullptr);
    t->state = GIM_KEY_WARP_WATCHING;
}

// Watching starts the effect, states 1 and 2 wait for it, and warping creates the warp task and
// ends the zone. The pause and flag bits are cleared later, when that task is destroyed.
bool gim_warp_key_zone_update(Task* t)
{
    if (menu_open())
        return true;
    switch (t->state) {
    case GIM_KEY_WARP_WATCHING: {
        const Task* p = zone_player();
        if (!flag_run_conditions(t) || !inside_zone(t, p) || p->state != PLAYER_GROUND ||
            !action_pressed(0, t->work[W_ACTION]))
            break;
        world_latch_mode_flag();
        // The same number picks the waiting state and the effect's kind: a p0 of 0 gives 1, a p0
        // of 1 gives 2. The two have to stay in step, as the wait below derives the effect's
        // expected state from it.
        t->state = t->ints[P_KEY] + 1;
        keep_effect(t, fx_spawn_warp_effect(uint8_t(t->ints[P_KEY] + 1), t->x + 20.0f, t->y + 40.0f));
        // The music is stopped only for a change of field; the warp task asks for it again if that
        // field's place turns out to be unknown.
        if (t->ints[P_WARP_FIELD] != cur_field)
            bgm_request(MUSIC_OUT, BGM_MODE_STOP, MUSIC_OUT_FRAMES);
        break;
    }
    case 1:
    case 2: {
        // The darkening kind waits in its state 2, the sinking kind in its state 1.
        Task* effect = kept_effect(t);
        const int32_t waits_in = t->state == 1 ? 2 : 1;
        if (effect && effect->state != waits_in)
            break;
        // The effect stays in its waiting state until it is moved on here. One that has already
        // gone needs no push, and the warp goes ahead without it.
        if (effect)
            effect->state = 3;
        t->state = GIM_KEY_WARP_WARPING;
        break;
    }
    case GIM_KEY_WARP_WARPING:
        // The warp task reads these as ints 0 to 3: field, room, screen and frame count. The two
        // floats after them are x and y, with y raised by 8 pixels, so a p5 of 200 arrives as 192.
        for (int32_t v : {t->ints[P_WARP_FIELD], t->ints[P_WARP_ROOM], t->ints[P_WARP_SCREEN], int32_t(WARP_TASK_FRAMES)})
            task_push_int(v);
        task_push_float(t->floats[0]);
        task_push_float(t->floats[1] - 8.0f);
        world_spawn_at(t->x, t->y);
        task_create(GIM_WARP_TASK_LIST, gim_warp_task_create);
        return false;
    default:
        break;
    }
    return true;
}

void gim_warp_task_create(Task* t)
{
    t->update_fn = gim_warp_task_update;
    t->destroy_fn = gim_warp_task_destroy;
    t->pause_mask = 0;
    t->work[W_TASK_RAN] = 0;
}

// Takes one of three ways: on the current screen the player is just moved, a known place is warped
// to, and an unknown one leaves him where he is. An unknown place in the current field needs no
// music request, because the key zone did not stop the music for it.
bool gim_warp_task_update(Task* t)
{
    // The first update sees 0 and does the warp; a second one ends the task without warping again.
    if (t->work[W_TASK_RAN]++)
        return false;
    const int32_t field = t->ints[I_TASK_FIELD], room = t->ints[I_TASK_ROOM], screen = t->ints[I_TASK_SCREEN];
    const float x = t->floats[F_TASK_X], y = t->floats[F_TASK_Y];
    if (field == cur_field && room == cur_room && screen == cur_screen) {
        if (player_task) {
            player_task->x = x;
            player_task->y = y;
        }
    } else if (place_known(field, room, screen)) {
        warp_to(uint8_t(field), uint8_t(room), uint8_t(screen), x, y);
    } else if (field != cur_field) {
        // No such place: the player stays, and so does the field's music.
        bgm_request(scriptdata_value_by_flag(cur_field), BGM_MODE_PLAY, MUSIC_FIELD_FRAMES);
    }
    // The key zone passes 4, and 4 < 4 is false, so the task ends after its first update. A
    // smaller count would keep it for one more frame.
    return t->ints[I_TASK_FRAMES] < WARP_TASK_FRAMES;
}

// Runs however the warp turned out, so an unknown destination also gives the player back his
// control bits and his item use.
void gim_warp_task_destroy(Task*)
{
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    flag_words[2] &= ~GIM_WARP_FW2_EFFECT;
    flag_words[1] &= ~GIM_WARP_FW1_FROZEN;
    restart_item_use();
}

// ================================================================ 160

void gim_warp_gate_create(Task* t)
{
    t->update_fn = gim_warp_gate_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = 0;
    t->floats[F_RIGHT] = t->x + float(SQUARE);
    t->floats[F_BOTTOM] = t->y + float(SQUARE);
    keep_effect(t, nullptr);
    t->work[W_MUSIC] = 0;
    t->state = GIM_SHOP_DOOR_WATCHING;
}

// Watching, waiting, visiting and actions follow each other and lead back to watching. It never
// returns false, so the door can be used again. While the menu bit is set, the test at the top
// holds the state.
bool gim_warp_gate_update(Task* t)
{
    if (menu_open())
        return true;
    const bool keep_music = t->ints[P_KEEP_MUSIC] != 0;
    switch (t->state) {
    case GIM_SHOP_DOOR_WATCHING: {
        Task* p = zone_player();
        if (!flag_run_conditions(t) || !inside_zone(t, p) || p->state != PLAYER_GROUND ||
            (flag_words[0] & FW0_ACTIONS_OFF) || !action_pressed(0, ACTION_MENU_UP))
            break;
        world_latch_mode_flag();
        t->state = GIM_SHOP_DOOR_WAITING;
        // draw_x must be current before it is used to turn the door's room position into a screen
        // one. With the door at x 700 and draw_x at 640, the player gets x 60 and base_x 700.
        obj_refresh_scroll(t);
        p->x = t->x - t->draw_x;
        p->base_x = t->x;
        keep_effect(t, fx_spawn_warp_effect(0, t->x + 20.0f, t->y + 40.0f));
        if (!keep_music) {
            // Chosen before the music is stopped, since the current track decides it: the gate's
            // track stays itself, and otherwise the field's own music is noted for the way back.
            t->work[W_MUSIC] = bgm_current_track == GATE_MUSIC ? int32_t(GATE_MUSIC) : scriptdata_value_by_flag(cur_field);
            bgm_request(MUSIC_OUT, BGM_MODE_STOP, MUSIC_OUT_FRAMES);
        }
        break;
    }
    case GIM_SHOP_DOOR_WAITING: {
        Task* effect = kept_effect(t);
        // Unlike the key zone, this waits for the effect to leave state 0, then sets it to 2. A
        // missing effect does not hold the door up.
        if (effect && effect->state == 0)
            break;
        if (effect)
            effect->state = 2;
        flag_words[1] &= ~GIM_WARP_FW1_FROZEN;
        flag_words[2] &= ~GIM_WARP_FW2_EFFECT;
        flag_words[0] |= ACTION_FW0_SHOP_PENDING;
        for (int i = 0; i < 4; i++)
            shop_request[i] = t->ints[P_SHOP_FIRST + i];
        t->state = GIM_SHOP_DOOR_VISITING;
        break;
    }
    // Undoes what the entry did: the item use, the music if it was stopped, and the transition
    // pause. The placement's actions wait for the next update.
    case GIM_SHOP_DOOR_VISITING:
        restart_item_use();
        if (!keep_music)
            bgm_request(t->work[W_MUSIC], BGM_MODE_PLAY, MUSIC_BACK_FRAMES);
        task_pause_bits &= ~TASK_PAUSE_TRANSITION;
        t->state = GIM_SHOP_DOOR_ACTIONS;
        break;
    default:
        flag_run_actions(flag_placement(t), 0);
        t->state = GIM_SHOP_DOOR_WATCHING;
        break;
    }
    return true;
}

// ================================================================ 196

namespace {

// The box in front of an entrance, the player's state it wants and its input.
struct EntranceWay {
    // dx and dy shift the box from the entrance's screen position; width and height are in pixels.
    float dx, dy, width, height;
    int32_t player_state;
    int system_action, mode;
    int32_t wipe_direction;
};
// Indexed by the entrance's direction p5, so the rows must keep the order up, down, right, left.
// The last column has its own numbering: down is row 1 but wipes with 2, right is row 2 but wipes
// with 1.
constexpr EntranceWay entrance_ways[4] = {
    {0.0f, 10.0f, 40.0f, 20.0f, PLAYER_LADDER, SYSTEM_UP, KEY_HELD, 0},
    {0.0f, -10.0f, 40.0f, 20.0f, PLAYER_GROUND, SYSTEM_DOWN, KEY_PRESSED, 2},
    {0.0f, 0.0f, 20.0f, 40.0f, PLAYER_GROUND, SYSTEM_RIGHT, KEY_HELD, 1},
    {0.0f, 0.0f, 21.0f, 40.0f, PLAYER_GROUND, SYSTEM_LEFT, KEY_HELD, 3},
};

// The walk's two thresholds per direction: where the wipe starts and where the
// walk ends.
bool walk_past(int32_t direction, float x, float y, bool second)
{
    // Tests screen coordinates. To the right the wipe starts at 620 and the walk ends at 640,
    // which takes 25 frames at 0.8 pixels each. Downward both thresholds are 480, so there the
    // started-wipe mark alone keeps the two steps apart.
    switch (direction) {
    case GIM_ENTRANCE_UP: return y <= (second ? -48.0f : -28.0f);
    case GIM_ENTRANCE_DOWN: return y >= 480.0f;
    case GIM_ENTRANCE_RIGHT: return x >= (second ? 640.0f : 620.0f);
    default: return x <= (second ? -40.0f : -20.0f);
    }
}

bool player_busy()
{
    return player_state.attack_kind != 0 || player_state.item_action != 0 || player_state.item_pose != 0;
}

// Reads the copy in the work words, because the walk's ints are zeroed at its creation.
int32_t walk_param(const Task* t, int i)
{
    return t->work[GIM_WALK_WORK_PARAMS + i];
}

}  // namespace

void gim_entrance_create(Task* t)
{
    t->update_fn = gim_entrance_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = 0;
}

// Waits until the player overlaps the box in the right state with the right input and is not busy
// with an attack or item. It then creates the walk and ends.
bool gim_entrance_update(Task* t)
{
    if ((flag_words[0] & (uint32_t(GIM_FW0_MENU_OPEN) | GIM_ENTRANCE_FW0_HELD)) || (flag_words[4] & GIM_ENTRANCE_FW4_WIPE))
        return true;
    const int32_t direction = t->ints[P_DIRECTION];
    Task* p = zone_player();
    // The direction indexes entrance_ways, so a value outside 0 to 3 must be turned away before
    // the lookup.
    if (!p || direction < 0 || direction > 3)
        return true;
    const EntranceWay& way = entrance_ways[direction];
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Both boxes are in screen coordinates. The player's is 22 by 36 pixels and starts 9 right of
    // and 12 below his corner: at x 575 he covers 584 to 606 and so reaches a box that starts at
    // 600.
    if (!math_rects_overlap(sx + way.dx, sy + way.dy, way.width, way.height, p->x + 9.0f, p->y + 12.0f, 22.0f, 36.0f))
        return true;
    if (p->state != way.player_state || !action_test_system(way.mode, way.system_action) || player_busy())
        return true;
    // A door to nowhere stays shut.
    if (!place_known(t->ints[P_FIELD], t->ints[P_ROOM], t->ints[P_SCREEN]))
        return true;
    // Set after the last refusal, because the walk's end is what clears it; a return between here
    // and the walk's creation would leave it set.
    task_pause_bits |= TASK_PAUSE_ENTRANCE;
    if (direction == GIM_ENTRANCE_DOWN)
        p->x = sx;
    // The walk finds p0 to p6 in the same ints and copies them to its work words.
    for (int i = 0; i < ENTRANCE_PARAMS; i++)
        task_push_int(t->ints[i]);
    task_push_float(t->x);
    task_create(t->list, gim_entrance_walk_create);
    return false;
}

void gim_entrance_walk_create(Task* t)
{
    t->update_fn = gim_entrance_walk_update;
    t->destroy_fn = gim_entrance_walk_destroy;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = player_draw;
    // The walk has to run while the entrance pause is set, since its own end clears that pause.
    t->pause_mask = TASK_PAUSE_NEVER;
    // The player's pose code reads the figure's ints as its own: the entrance's
    // values move to the work words.
    for (int i = 0; i < ENTRANCE_PARAMS; i++)
        t->work[GIM_WALK_WORK_PARAMS + i] = t->ints[i];
    for (int32_t& v : t->ints)
        v = 0;
    entrance_walk_scale = WALK_SIDE_SCALE;
    world_latch_mode_flag();
    flag_words[3] |= GIM_ENTRANCE_FW3_WALK;
    if (walk_param(t, P_ENTRANCE_KEEP_MUSIC))
        flag_words[4] |= GIM_ENTRANCE_FW4_KEEP_MUSIC;
    const Task* p = player_task;
    if (p) {
        t->x = p->x;
        t->y = p->y;
        t->z = p->z;
        // The figure is drawn from the player's own picture.
        t->sprite = p->sprite;
        // Floats 5 to 8 feed the step of a vertical walk; sideways walks do not use them.
        for (int i = 0; i < 4; i++)
            t->floats[F_SPEED_FIRST + i] = p->floats[F_SPEED_FIRST + i];
    }
    t->depth = object_depth_base + WALK_DEPTH;
    t->anim_seq = walk_param(t, P_DIRECTION) <= GIM_ENTRANCE_DOWN ? POSE_CLIMB : POSE_WALK;
    t->work[W_WALK_COUNT] = 0;
    t->work[W_WALK_KEY] = player_state.pose_key;
    t->work[GIM_WALK_WORK_WIPE_STARTED] = 0;
    gim_keep_ref(t, PTR_WIPE, W_WIPE_SERIAL, nullptr);
    t->floats[F_STEP] = 0.0f;
    player_set_pose_frame(t, 0);
    player_freeze();
    se_play(GIM_ENTRANCE_SOUND, SE_PRIORITY);
    // The bit may come from this entrance's p6 or may have been set earlier; either keeps the
    // music playing. Clearing it afterwards limits it to one walk.
    if (!(flag_words[4] & GIM_ENTRANCE_FW4_KEEP_MUSIC))
        bgm_request(MUSIC_OUT, BGM_MODE_STOP, WALK_MUSIC_FRAMES);
    flag_words[4] &= ~GIM_ENTRANCE_FW4_KEEP_MUSIC;
}

bool gim_entrance_walk_update(Task* t)
{
    if (menu_open())
        return true;
    // Moves to the next of six keys on every fourth frame, so a full cycle takes 24 frames and key
    // 5 is followed by 0.
    if (++t->work[W_WALK_COUNT] % WALK_KEY_FRAMES == 0)
        t->work[W_WALK_KEY] = (t->work[W_WALK_KEY] + 1) % WALK_KEYS;
    const int32_t direction = walk_param(t, P_DIRECTION);
    float* f = t->floats;
    switch (direction) {
    case GIM_ENTRANCE_UP:
    case GIM_ENTRANCE_DOWN:
        f[F_AREA] = coll_player_speed_factor(t->x + 19.0f, t->y + 28.0f);
        // The step is the product of the ground factor and the three copied speed values; the move
        // is half of it times the scale. A product of 4 at a scale of 0.8 moves the figure 1.6
        // pixels.
        f[F_STEP] = f[F_AREA] * f[6] * f[5] * f[8];
        t->y += (direction == GIM_ENTRANCE_UP ? -1.0f : 1.0f) * f[F_STEP] * 0.5f * entrance_walk_scale;
        break;
    case GIM_ENTRANCE_RIGHT:
        t->x += entrance_walk_scale;
        break;
    default:
        t->x -= entrance_walk_scale;
        break;
    }
    // The walk ends a frame after the wipe started at the earliest, so that the
    // wipe never names a walk that has gone.
    if (t->work[GIM_WALK_WORK_WIPE_STARTED] && walk_past(direction, t->x, t->y, true))
        return false;
    if (!t->work[GIM_WALK_WORK_WIPE_STARTED] && walk_past(direction, t->x, t->y, false)) {
        // A direction outside the table uses row 3, matching the default cases of the movement
        // above and of walk_past, which go left.
        task_push_int(entrance_ways[direction < 0 || direction > 3 ? 3 : direction].wipe_direction);
        for (int i = 0; i < 5; i++)
            task_push_int(walk_param(t, i));
        task_push_float(WIPE_DEPTH);
        // Gives the wipe the walk as the task to end. The reference kept below lets the walk
        // withdraw itself if it ends first.
        task_push_ptr(t);
        Task* wipe = task_create(t->list, wipe_create);
        gim_keep_ref(t, PTR_WIPE, W_WIPE_SERIAL, wipe && !task_is_inert(wipe) ? wipe : nullptr);
        // Marked even when no wipe could be made, so the attempt is not repeated and the walk
        // still ends at its second threshold.
        t->work[GIM_WALK_WORK_WIPE_STARTED] = 1;
    }
    player_set_pose_frame(t, uint16_t(t->work[W_WALK_KEY]));
    // Carries the real player along with the figure: x and y are on the screen, and the base
    // position adds the scroll. At x 630 with a scroll of 640, base_x becomes 1270.
    if (Task* p = player_task) {
        p->x = t->x;
        p->y = t->y;
        float sx = 0.0f, sy = 0.0f;
        room_get_scroll(view_index, &sx, &sy);
        p->base_x = t->x + sx;
        p->base_y = t->y + sy;
    }
    return true;
}

void gim_entrance_walk_destroy(Task* t)
{
    // The wipe ends the walk once the screen is covered; a walk that ended first
    // is no longer the wipe's to end.
    if (Task* wipe = TaskRef(t->ptrs[PTR_WIPE], t->work[W_WIPE_SERIAL]).get())
        if (wipe->ptrs[WIPE_PTR_END_TASK] == t)
            wipe->ptrs[WIPE_PTR_END_TASK] = nullptr;
    // After a walk down the player is put into the ladder state, with the climbing pose to match.
    if (walk_param(t, P_DIRECTION) == GIM_ENTRANCE_DOWN && player_task) {
        player_task->state = PLAYER_LADDER;
        player_task->anim_seq = POSE_CLIMB;
    }
    player_state.pose_key = 0;
    // Answers the latch taken when the walk was created.
    restart_item_use();
    // Nothing else gives the walk's pause bit back.
    task_pause_bits &= ~TASK_PAUSE_ENTRANCE;
}
