// The player's update: held frames, the area reactions, the states of ordinary
// movement (0 falling, 1 on the ground, 5 jump start, 6 in the air), the swings
// and the common end of every frame. The other states live in player_states.cpp.
#include <cstdint>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_attack.h"
#include "player/player_damage.h"
#include "player/player_hazard.h"
#include "player/player_item.h"
#include "player/player_pose.h"
#include "player/player_states.h"
#include "player/player_terrain.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/playermove.h"
#include "player/progress.h"
#include "world/room.h"
#include "world/solid.h"
#include "render/view.h"

namespace {

// Compared with ps.fall_dist, the fall speed summed frame by frame. The test is strictly greater,
// so a fall of exactly 360 still lands softly.
constexpr float HARD_FALL = 360.0f;
// state_ground compares the grip from the ground query with this value for exact equality, so a
// grip that is merely close to it takes the ordinary walking branch.
constexpr float LOW_GRIP = 0.01f;
constexpr float CURRENT = 0.2f;

enum : int {
    SE_PRIORITY = 15,
    SE_CENTRE = 0x40,
    SE_FULL_VOLUME = 127,
    SE_JUMP = 3,
    SE_LAND = 4,
    SE_WATER = 12,
    SE_CLING = 25,
    SE_WATER_JUMP = 74,
    SE_HARD_LAND = 106,
    HAZARD_LIST = 16,
    SECOND_SWING_LIST = 6,
    SPLASH_PIECES = 40,
};

// Items the movement asks after.
enum : int32_t {
    ITEM_HEAVY_GUARD = 43,   // normal gravity in area 32
    ITEM_CLING = 44,
    ITEM_WATER_GUARD = 48,   // the shallow waters' hazards
    ITEM_FAST_SWING = 49,
    ITEM_CURRENT_GUARD = 50, // no upward currents
    ITEM_DOUBLE_JUMP = 53,
    ITEM_SLIDE_GRIP = 57,    // walks the sliding slopes
    ITEM_SECOND_SWING = 62,
};

enum : uint8_t {
    DUST_LAND = 0,
    DUST_TAKE_OFF = 1,
    DUST_HARD_LAND = 2,
    DUST_TURN_RIGHT = 3,
    DUST_TURN_LEFT = 4,
    KIND_SLIDE_LEFT = 0xA1,
    KIND_SLIDE_RIGHT = 0xA3,
};

// Keys of the air pose.
enum : uint16_t {
    KEY_JUMP = 1,
    KEY_RISE = 2,
    KEY_TOP = 3,
    KEY_FALL = 4,
    KEY_LAND = 5,
    KEY_LONG_FALL = 6,
    KEY_TURN = 7,
    // Shares 7 with KEY_TURN without a clash: the turn key is written while walking, the hard
    // landing key while the air pose is up. pose_cycle plays 7 and 8 of the walk pose and then
    // returns to 0.
    KEY_HARD_LAND = 7,
    KEY_WALL_KICK = 9,
};

// Swing lengths by attack kind 1..8, normal and fast.
constexpr int32_t swing_lengths[2][9] = {
    {0, 16, 16, 16, 6, 12, 30, 24, 12},
    {0, 8, 8, 8, 3, 8, 19, 18, 8},
};

PlayerState& ps = player_state;

// The environment factor, chosen by area_reactions before the state runs: PLAYER_WATER_G in water,
// PLAYER_HEAVY_G in area 32 without the guard item, otherwise 1. It scales gravity, fall steps and
// horizontal speed.
float& env(Task* p) { return p->floats[8]; }
// An exact comparison with the stored factor, so it holds only while floats[8] carries
// PLAYER_WATER_G unaltered. It is separate from ints[10], which remembers the kind of water that
// was entered.
bool in_water(Task* p) { return p->floats[8] == PLAYER_WATER_G; }
// swing_start stores the weapon number plus one, so weapon 0 still reads as a running swing and 0
// is left to mean none.
bool swinging() { return ps.attack_kind != 0; }
bool item_action_flag() { return (flag_words[3] & FW3_ITEM_ACTION) != 0; }
bool water_code(int32_t code) { return code >= 5 && code <= 31; }

// ---- controls ----

bool held_up() { return action_held_unlocked(SYSTEM_UP) != 0; }
bool held_down() { return action_held_unlocked(SYSTEM_DOWN) != 0; }
// The sides count only outside item actions and swings; the ladder-align request
// walks as if held.
bool sides_free() { return !item_action_flag() && !swinging(); }
bool key_left() { return sides_free() && action_held_unlocked(SYSTEM_LEFT) != 0; }
bool key_right() { return sides_free() && action_held_unlocked(SYSTEM_RIGHT) != 0; }
// ints[0] is written by ladder_entry: 1 asks for a walk to the left and 2 for one to the right,
// until the body's edges line up with the strip.
bool held_left(Task* p) { return key_left() || (sides_free() && p->ints[0] == 1); }
bool held_right(Task* p) { return key_right() || (sides_free() && p->ints[0] == 2); }
bool jump_pressed() { return action_test(KEY_PRESSED, ACTION_JUMP) != 0; }
bool jump_held() { return action_test(KEY_HELD, ACTION_JUMP) != 0; }
bool attack_pressed() { return action_test(KEY_PRESSED, ACTION_MAIN_WEAPON) != 0; }

// The attack of a falling player: the raw binding of the current device.
bool attack_pressed_raw()
{
    return player_device_action_pressed(ACTION_MAIN_WEAPON);
}

// ---- sounds and effects ----

void play_water_jump(Task* p)
{
    if (p->ints[7] >= 15 && p->ints[7] <= 31)
        se_play_ex(SE_WATER_JUMP, SE_CENTRE, SE_PRIORITY, SE_FULL_VOLUME, -300);
    else
        se_play(SE_WATER_JUMP, SE_PRIORITY);
}

void play_water(int pitch)
{
    se_play_ex(SE_WATER, SE_CENTRE, SE_PRIORITY, SE_FULL_VOLUME, pitch);
}

// Dust at the feet, none in water or while flag word 3 forbids it.
void dust(Task* p, uint8_t kind, float ox = 20.0f, float oy = 48.0f, float width = 30.0f)
{
    if (p->ints[10] != 0 || (flag_words[3] & FW3_NO_DUST))
        return;
    player_spawn_dust(p, kind, ox, oy, width);
}

void splash(Task* p, int kind)
{
    // The last two arguments are the movement of the frame before: area_reactions runs before
    // player_update stores the new position in aux, so aux still holds the earlier start.
    fx_spawn_debris_burst(SPLASH_PIECES, p->depth, ps.view, uint8_t(kind), p->x + 19.0f,
                          p->y + 28.0f, p->x - p->aux[0], p->y - p->aux[1]);
}

void set_pose_key(Task* p, uint16_t pose, uint16_t key)
{
    // The key is written after the pose change, so the requested key stands whatever
    // player_set_pose leaves in pose_key.
    player_set_pose(pose, p);
    ps.pose_key = key;
}

// ---- held frames and boxes ----

void refresh_base(Task* p)
{
    // x and y are screen positions; adding the view's scroll gives the room position in base_x and
    // base_y. It has to run again whenever either of them moves.
    float sx, sy;
    room_get_scroll(ps.view, &sx, &sy);
    p->base_x = sx + p->x;
    p->base_y = sy + p->y;
}

// A transition or an event moves the player: it is drawn where it is put, and its
// carrier goes with it.
void held_frame(Task* p)
{
    p->depth = object_depth_base + PLAYER_DEPTH_OFFSET;
    p->z = float(p->depth);
    drawq_enqueue_self(p);
    refresh_base(p);
    if (Task* carrier = static_cast<Task*>(p->ptrs[0]))
        carrier->y = p->base_y + 48.0f;
    // Tells the first ordinary frame that the player was held. player_update then puts the carrier
    // under base_y once more and stands the player on its top.
    p->ints[19] = 1;
    if (p->state < PLAYER_DYING)
        player_set_pose_frame(p, ps.pose_key);
}

// Looks down the centre column from y + 22 to the feet line at y + 48 for a box that has risen
// into the legs. A top found at 200 gives y = 152, which puts the feet exactly on 200.
void step_onto_boxes(Task* p)
{
    if (!coll_solidbox_hit_rect_any(p->x + 19.0f, p->y + 22.0f, 0.0f, 26.0f, p))
        return;
    // Kept in floats[11] before the next query, since coll_result then speaks of that one.
    p->floats[11] = coll_result()->slot[CQ_HIT_Y].f - 48.0f;
    // A box that also crosses the body's middle line, x + 10 to x + 29 at y + 28, is too high to
    // step onto, so the player is left where it is.
    if (coll_solidbox_hit_rect_any(p->x + 10.0f, p->y + 28.0f, 19.0f, 0.0f, p))
        return;
    ps.on_box = 1;
    p->y = p->floats[11];
}

// ---- area reactions ----

struct AreaReaction {
    uint8_t interval, kind;  // the hazard; interval 0 none
    uint8_t guard;           // the item that keeps it away, 0 none
    int8_t push_x, push_y;   // currents, in units of CURRENT
    bool reacts;             // sets ints[9]
};

AreaReaction area_reaction(int32_t code)
{
    switch (code) {
    case 5: case 10: case 11: case 12: case 13: return {32, 0, ITEM_WATER_GUARD, 0, 0, true};
    case 6: return {32, 0, ITEM_WATER_GUARD, 0, -1, true};
    case 7: return {32, 0, ITEM_WATER_GUARD, 1, 0, true};
    case 8: return {32, 0, ITEM_WATER_GUARD, 0, 1, true};
    case 9: return {32, 0, ITEM_WATER_GUARD, -1, 0, true};
    case 16: return {2, 1, 0, 0, 0, true};
    case 17: return {2, 1, 0, 0, -1, true};
    case 18: return {2, 1, 0, 1, 0, true};
    case 19: return {2, 1, 0, 0, 1, true};
    case 20: return {2, 1, 0, -1, 0, true};
    case 21: case 22: case 23: case 24: return {32, 1, 0, 0, 0, true};
    default: return {0, 0, 0, 0, 0, false};  // 14, 15 and 25..31: still water
    }
}

void water_reaction(Task* p, int32_t code)
{
    AreaReaction a = area_reaction(code);
    // The flag keeps a second hazard from starting while one runs. A guard of 0 must be tested
    // before inv_count, because 0 means that no item protects rather than item number 0.
    if (a.interval && !(flag_words[0] & FW0_HAZARD_RUNS) && !(a.guard && inv_count(a.guard) > 0)) {
        task_push_int(a.interval);
        task_push_int(a.kind);
        task_create(HAZARD_LIST, player_hazard_create);
    }
    if (a.push_y)
        p->ints[15] = 2;
    // The current guard cancels the push alone; ints[15] is set to 2 all the same. Dropping the
    // whole push loses no sideways part, since the upward rows of the table have push_x 0.
    bool push = !(a.push_y < 0 && inv_count(ITEM_CURRENT_GUARD) > 0);
    if ((a.push_x || a.push_y) && push)
        player_add_push(CURRENT * float(a.push_x), CURRENT * float(a.push_y));
    if (a.reacts)
        p->ints[9] = 1;
}

// ints[10] is the memory between frames: 0 out of water, 1 entered at codes 5 to 14, 2 entered at
// codes 15 to 31. Comparing it with the current cell code finds the frame of entering or leaving,
// so splash and sound come once. It is set on entry only, so passing from one group of codes to
// the other inside the water keeps the first value.
void area_reactions(Task* p)
{
    int32_t code = p->ints[7];
    if (water_code(code)) {
        if (p->ints[10] == 0) {
            // The splash needs water just below the feet too, so a player whose middle enters
            // water with another kind of cell under the feet gets the sound but no burst.
            if (water_code(coll_cell_at(p->x + 19.0f, p->y + 49.0f)))
                splash(p, code < 15 ? 0 : 1);
            p->ints[10] = code < 15 ? 1 : 2;
            p->floats[5] = 1.0f;
            play_water(code < 15 ? 300 : -300);
        }
        if (!(flag_words[0] & FW0_DYING)) {
            env(p) = PLAYER_WATER_G;
            water_reaction(p, code);
        }
        return;
    }
    if (code == 32) {
        fx_spawn_fading_sprite(uint16_t(p->work[1]), p->depth, ps.view, p->x + 19.0f, p->y + 8.0f);
        p->work[1] = (p->work[1] + 1) % 4;
        if (inv_count(ITEM_HEAVY_GUARD) > 0) {
            env(p) = 1.0f;
        } else {
            env(p) = PLAYER_HEAVY_G;
            // Selects the heavy fall for this frame only. player_update clears it before each call
            // here, so it has to be set again as long as the cell code is 32.
            p->ints[12] = 1;
        }
        if (p->ints[10] == 1) {
            splash(p, 0);
            play_water(0);
        }
        p->ints[10] = 0;
        return;
    }
    if (p->ints[10] == 1 || p->ints[10] == 2) {
        int32_t was = p->ints[10];
        // No splash if the head is still in water, as when the middle leaves the water at a side
        // or through the bottom. The sound plays either way.
        if (!water_code(coll_cell_at(p->x + 19.0f, p->y)))
            splash(p, was == 1 ? 0 : 1);
        p->ints[10] = 0;
        // Negative speed is upward, so leaving the water gives a lift. It acts on floats[1], the
        // vertical speed of state 6.
        p->floats[1] -= PLAYER_WATER_LIFT;
        play_water(was == 1 ? 0 : -600);
    }
    env(p) = 1.0f;
}

// ---- swings ----

int32_t swing_length(Task* p)
{
    // A kind above 8 would run past the table, so it reads column 0, whose length 0 ends the swing
    // at its first count. Kind 5 lasts 12 counts, or 8 when ints[20] is set.
    int kind = ps.attack_kind <= 8 ? ps.attack_kind : 0;
    return swing_lengths[p->ints[20] != 0 ? 1 : 0][kind];
}

// Starts a swing unless a swing, an item pose or an item action is running. Both attack tasks
// receive the same hitbox id from ints[23], and the arguments are pushed in the order fast, kind,
// id before each task_create.
void swing_start(Task* p)
{
    if (ps.attack_kind || ps.item_pose || ps.item_action)
        return;
    ps.attack_kind = uint8_t((equipment_table ? equipment_table[EQUIP_SLOT_MAIN_WEAPON] : 0) + 1);
    bool second = inv_count(ITEM_SECOND_SWING) > 0;
    if (second)
        p->ints[21] = ps.attack_kind;
    p->ints[23] = hitbox_next_id();
    // A swing begun on a slope keeps the slope pose. In the air no pose is set here, so the
    // current one goes on and the count runs in ints[24] instead of pose_key.
    if (p->state == PLAYER_GROUND || p->state == PLAYER_JUMP_START)
        player_set_pose(p->anim_seq == POSE_SLOPE_STAND ? POSE_SLOPE_STAND : POSE_SWING, p);
    int32_t fast = inv_add(ITEM_FAST_SWING, 0, 0);
    task_push_int(fast);
    task_push_int(ps.attack_kind);
    task_push_int(p->ints[23]);
    task_create(p->list, player_attack_create);
    if (second) {
        task_push_int(fast);
        task_push_int(ps.attack_kind);
        task_push_int(p->ints[23]);
        task_create(SECOND_SWING_LIST, player_attack2_create);
    }
    p->ints[20] = fast;
    if (p->state == PLAYER_GROUND)
        world_code_listener_feed(ps.facing == PLAYER_LEFT ? 2 : 3);
    else if (p->state != PLAYER_JUMP_START)
        p->ints[24] = 0;
}

// One frame of a running swing, counted in pose_key on the ground and in
// ints[24] in the air; the state's own pose when it ends.
void swing_progress(Task* p, bool on_ground)
{
    // Read again each frame, so gaining or losing the item changes the length of a swing already
    // under way.
    p->ints[20] = inv_add(ITEM_FAST_SWING, 0, 0);
    int32_t count = on_ground ? ++ps.pose_key : ++p->ints[24];
    if (count < swing_length(p))
        return;
    ps.attack_kind = 0;
    player_set_pose(on_ground ? POSE_STAND : POSE_AIR, p);
}

void swing_step(Task* p, bool on_ground, bool pressed)
{
    // The frame that starts a swing does not count toward it: the first count comes on the next
    // call. A fast swing of kind 4 therefore ends on the third call after its start.
    if (swinging())
        swing_progress(p, on_ground);
    else if (!ps.item_pose && pressed)
        swing_start(p);
}

// ---- landing ----

void hard_landing(Task* p)
{
    se_play(SE_HARD_LAND, SE_PRIORITY);
    p->ints[3] = 30;
    ps.pose_key = KEY_HARD_LAND;
    dust(p, DUST_HARD_LAND);
    p->state = PLAYER_STUN;
    p->work[10] = 0;
    ps.attack_kind = 0;
}

// The landing of states 0 and 6; the caller has put the feet on the ground.
void land(Task* p, bool water_is_soft)
{
    // PLAYER_GROUND is written first because hard_landing replaces it with PLAYER_STUN. A landing
    // in an item pose or item action returns before the landing sound, dust and stun, however long
    // the fall was.
    p->state = PLAYER_GROUND;
    p->floats[0] = 0.0f;
    ps.move_dir = PLAYER_NO_DIR;
    ps.walk_vel = 0.0f;
    bool hard = ps.fall_dist > HARD_FALL && !(water_is_soft && in_water(p));
    if (swinging()) {
        if (hard) {
            hard_landing(p);
        } else {
            player_set_pose(POSE_SWING, p);
            // Hands the air count to the ground count so that the swing goes on instead of
            // starting over. Landing at 9 of 16 leaves seven ground frames, counted 10 to 16.
            ps.pose_key = uint16_t(p->ints[24]);
        }
        return;
    }
    if (ps.item_pose || ps.item_action)
        return;
    if (hard) {
        hard_landing(p);
        return;
    }
    se_play(SE_LAND, SE_PRIORITY);
    // state_ground counts this down while the air pose is still up and changes to the walk pose on
    // the fifteenth ground frame. The player can already walk in the meantime.
    p->ints[3] = 15;
    ps.pose_key = KEY_LAND;
    dust(p, DUST_LAND);
}

// ---- state 0: falling ----

PlayerStep state_falling(Task* p)
{
    // Ground is tested before this frame's fall is added, so a player already touching it lands
    // without moving further. The probe point is the middle of the feet, hence the 19 and 48 taken
    // off its answer.
    CollPoint ground = coll_player_ground_probe(p, p->x + 19.0f, p->y + 48.0f, p->x + 10.0f, p->x + 29.0f);
    if (ground.found != 0.0f) {
        p->x = ground.x - 19.0f;
        p->y = ground.y - 48.0f;
        land(p, false);
        return PLAYER_STEP_TAIL;
    }
    p->anim_seq = POSE_AIR;
    ps.pose_key = ps.fall_dist <= HARD_FALL || in_water(p) || swinging() ? KEY_FALL : KEY_LONG_FALL;
    swing_step(p, false, attack_pressed_raw());
    if (coll_solidbox_hit_rect(p->x + 19.0f, p->y + 12.0f, 0.0f, p->y + 36.0f - p->aux[1], p, 2)) {
        player_take_box_top(p);
        // A box whose top puts the feet at or below 480 is no landing, and the fall goes on past
        // it.
        if (p->y + 48.0f < 480.0f) {
            land(p, false);
            return PLAYER_STEP_TAIL;
        }
    }
    float g = env(p);
    if (p->ints[12]) {
        p->floats[0] += PLAYER_HEAVY_GRAVITY;
        if (p->floats[0] > PLAYER_FALL_CAP * g)
            p->floats[0] = PLAYER_FALL_CAP;
        p->y += p->floats[0];
    } else {
        // The factor enters three times: in the acceleration, in the cap and again in the step.
        // With g = 0.5 the top speed is half the cap and the distance per frame a quarter of it.
        p->floats[0] += PLAYER_GRAVITY * g;
        if (p->floats[0] > PLAYER_FALL_CAP * g)
            p->floats[0] = PLAYER_FALL_CAP * g;
        p->y += g * p->floats[0];
    }
    ps.fall_dist += p->floats[0];
    // Falling into water hands over to state 6, which has the swimming controls. The speed moves
    // from floats[0] to floats[1] so that the descent goes on without a jerk.
    if (in_water(p)) {
        p->state = PLAYER_AIR;
        p->floats[1] = p->floats[0];
    }
    p->floats[9] = p->x - p->aux[0];
    return PLAYER_STEP_TAIL;
}

// ---- state 1: on the ground ----

// Column A and B of the slope poses: where the surface rises to the left (A) or
// to the right (B) under the feet.
bool slope_column_a(uint8_t k, bool still_or_sliding, bool sliding_left_or_still)
{
    // The first group counts in every case; the later ones depend on how the player moves. While
    // walking, 0x87 and 0x88 are in neither column, nor are 0x8D to 0x92, which ground_pose
    // handles before it asks for uphill or downhill.
    if (k == 0x81 || k == 0x83 || k == 0x84 || k == KIND_SLIDE_LEFT)
        return true;
    if (still_or_sliding && (k == 0x87 || k == 0x88))
        return true;
    return sliding_left_or_still && (k == 0x8D || k == 0x8F || k == 0x90);
}

bool slope_column_b(uint8_t k, bool sliding_left_or_still, bool sliding_right)
{
    if (k == 0x82 || k == 0x85 || k == 0x86 || k == KIND_SLIDE_RIGHT || k == 0xAA || k == 0xAB)
        return true;
    if (sliding_left_or_still && (k == 0x8E || k == 0x91 || k == 0x92))
        return true;
    // Takes the whole range while sliding right. It cannot clash with column A there, because A
    // accepts its part of that range only when standing or sliding left.
    return sliding_right && k >= 0x8D && k <= 0x92;
}

// A pose held on one key.
void pose_still(Task* p, uint16_t pose, uint16_t key)
{
    // Changing the pose only when it differs avoids setting the same pose again on each frame it
    // is held.
    if (p->anim_seq != pose)
        player_set_pose(pose, p);
    ps.pose_key = key;
}

// A pose whose key steps every period frames; the walk cycle goes on from 0
// after the two keys of a turn, the others wrap after key 5.
void pose_cycle(Task* p, uint16_t pose, int32_t period)
{
    if (p->anim_seq != pose) {
        player_set_pose(pose, p);
        return;
    }
    if (++ps.pose_timer < period)
        return;
    ps.pose_timer = 0;
    uint16_t next = uint16_t(ps.pose_key + 1);
    // After a turn the walk runs 7, 8, 0, 1 and so on to 5, then back to 0. The other poses have
    // no turn keys, so a 7 left by ground_move goes to 0 at their first step.
    if (pose == POSE_WALK)
        ps.pose_key = next == 6 || next >= 9 ? 0 : next;
    else
        ps.pose_key = next >= 6 ? 0 : next;
}

void ground_pose(Task* p, bool walking)
{
    uint8_t k = coll_cell_at(p->x + 19.0f, p->y + 48.0f);
    float speed = p->floats[10];
    bool standing = speed == 0.0f;
    // Movement without a held side: a push from a current or carrier, or leftover low-grip speed.
    // The sign of floats[10] then tells the way, which may differ from the facing.
    bool sliding = !standing && !walking;
    bool right_facing = ps.facing == PLAYER_RIGHT;
    bool col_a = slope_column_a(k, !walking, standing || (sliding && speed < 0.0f));
    bool col_b = slope_column_b(k, standing || (sliding && speed < 0.0f), sliding && speed > 0.0f);
    if (!walking) {
        if (col_a)
            pose_still(p, POSE_SLOPE_STAND, right_facing ? 0 : 1);
        else if (col_b)
            pose_still(p, POSE_SLOPE_STAND, right_facing ? 1 : 0);
        else if (sliding && k == COLL_SOLID_LOW_GRIP)
            pose_still(p, POSE_SLIDE, right_facing ? 1 : 0);
        else
            pose_still(p, POSE_STAND, 0);
        return;
    }
    bool moving_right = speed > 0.0f;
    if (k == COLL_SOLID_LOW_GRIP || (k >= 0x8D && k <= 0x92)) {
        // On these surfaces the motion may run against the held key, so the pose compares the two.
        // The real keys are used here, not the ladder request that held_left and held_right also
        // accept.
        bool with = moving_right ? key_right() : key_left();
        bool against = moving_right ? key_left() : key_right();
        if (with && !item_action_flag())
            pose_cycle(p, POSE_SLOPE_DOWN, 4);
        else if (against)
            pose_cycle(p, POSE_SLOPE_PUSH, 2);
        else if (k == COLL_SOLID_LOW_GRIP)
            pose_cycle(p, POSE_WALK, 4);
        else
            pose_still(p, POSE_SLOPE_STAND, right_facing ? 1 : 0);
        return;
    }
    // Column A is uphill to a player moving right and downhill to one moving left; column B is the
    // reverse. Kind 0x81 moving right gives the uphill pose.
    bool uphill = moving_right ? col_a : col_b;
    bool downhill = moving_right ? col_b : col_a;
    if (uphill) {
        bool sliding_slope = k == (moving_right ? KIND_SLIDE_LEFT : KIND_SLIDE_RIGHT);
        if (sliding_slope && inv_count(ITEM_SLIDE_GRIP) <= 0)
            pose_cycle(p, POSE_SLOPE_PUSH, 2);
        else
            pose_cycle(p, POSE_SLOPE_UP, 4);
    } else if (downhill) {
        pose_cycle(p, POSE_SLOPE_DOWN, 4);
    } else {
        pose_cycle(p, POSE_WALK, 4);
    }
}

// The wall ahead on the ground: slopes under the feet or ahead keep the test
// above them.
bool ground_wall(Task* p, bool right)
{
    float side = p->x + (right ? 29.0f : 10.0f);
    bool slope = coll_is_slope_kind(coll_cell_at(p->x + 19.0f, p->y + 48.0f)) ||
                 coll_is_slope_kind(coll_cell_at(side, p->y + 38.0f));
    // Starting at y + 12, an extent of 36 reaches the feet line at y + 48, while 16 stops at y +
    // 28. With the full extent the slope being walked on would count as a wall.
    return coll_solid_kind_class(coll_rect_hits_terrain(side, p->y + 12.0f, right ? 0 : 1, slope ? 16 : 36));
}

// Moves along the ground one way; false when the ground ended under the feet.
bool ground_move(Task* p, bool right, bool left_held, bool right_held)
{
    ps.move_dir = right ? PLAYER_RIGHT : PLAYER_LEFT;
    uint8_t kind = uint8_t(p->work[7]);
    // On low-grip ground up to kind 0x92 the facing follows the held key instead of the motion, so
    // a player sliding backward is not turned round. A ladder request switches this off and the
    // facing follows the walk.
    bool slope_turn = kind >= COLL_SOLID_LOW_GRIP && kind <= 0x92 && p->ints[0] == 0;
    uint8_t facing = right ? PLAYER_RIGHT : PLAYER_LEFT;
    if (slope_turn)
        facing = right_held ? uint8_t(PLAYER_RIGHT) : left_held ? uint8_t(PLAYER_LEFT) : ps.facing;
    if (facing != ps.facing) {
        ps.facing = facing;
        ps.pose_key = KEY_TURN;
        ps.pose_timer = 0;
        if (!slope_turn)
            dust(p, right ? DUST_TURN_RIGHT : DUST_TURN_LEFT);
    }
    float speed = right ? p->floats[10] : -p->floats[10];
    float angle = right ? 90.0f : 270.0f;
    if (!ps.on_box) {
        // The speed is passed as a positive amount, with the angle giving the side. The answer
        // replaces the grip, and a negative one means the row under the feet has ended: the state
        // becomes falling and state_ground leaves the rest of its frame out.
        p->floats[7] = coll_player_feet_row_test(p, 19.0f, 48.0f, angle, speed, env(p) * p->floats[7], 10.0f, 29.0f);
        if (p->floats[7] < 0.0f) {
            p->state = PLAYER_FALLING;
            return false;
        }
    } else {
        math_move_by_angle(p->x, p->y, angle, env(p) * speed);
    }
    p->work[0] = 0;
    // The segment runs from the centre back to where the centre was at the start of the frame, so
    // a thin box cannot be jumped over. Moving from x 100 to 103 tests 122 back to 119.
    if (coll_solidbox_hit_rect(p->x + 19.0f, p->y + 28.0f, p->aux[0] - p->x, 0.0f, p, 1)) {
        const CollQueryResult* r = coll_result();
        // Leaves the centre one pixel short of the hit. A hit at 122 gives x = 102 and centre 121
        // when moving right, x = 104 and centre 123 when moving left.
        p->x = r->slot[CQ_HIT_X].f - (right ? 20.0f : 18.0f);
        p->aux[0] = p->x;
        if (r->slot[CQ_HIT_KIND].i == 1)
            p->work[0] = 1;
    }
    if (ground_wall(p, right)) {
        math_snap10_add(p->x, right ? 0 : 11);
        // Moving the frame's start along as well makes the displacement stored in floats[9] zero,
        // so no sideways speed is carried off the wall.
        p->aux[0] = p->x;
        ps.walk_vel = 0.0f;
    }
    return true;
}

// Up or down at a ladder strip: the strip's columns 1..4 (or 10..13, 21..24)
// under the body's edges on the line y.
bool ladder_entry(Task* p, float y)
{
    // The edges tested are x and x + 39. If they match the strip, x is snapped and the answer is
    // true. Otherwise the part of the strip under one edge sets ints[0], and the player walks that
    // way on later frames until the edges match. With no strip under either edge the request is
    // dropped.
    uint8_t l = coll_cell_at(p->x, y), r = coll_cell_at(p->x + 39.0f, y);
    if (coll_is_area_group_start(l) && coll_is_area_group_end(r)) {
        math_snap10_add(p->x, 0);
    } else if (p->ints[0] == 1 && coll_is_area_group_end(r)) {
        math_snap10_add(p->x, 10);
    } else if (p->ints[0] == 2 && coll_is_area_group_start(l)) {
        math_snap10_add(p->x, 0);
    } else {
        p->ints[0] = coll_is_area_lower_band(l) ? 1 : coll_is_area_upper_band(r) ? 2 : 0;
        return false;
    }
    return true;
}

void ladders(Task* p)
{
    bool up = held_up(), down = held_down();
    if (!up && !down) {
        // Releasing both keys cancels the alignment walk and clears ints[13], which while nonzero
        // keeps a key still held from entering a ladder.
        p->ints[0] = p->ints[13] = 0;
        return;
    }
    if (swinging() || item_action_flag() || p->ints[13] != 0)
        return;
    if (up) {
        if (ladder_entry(p, p->y + 28.0f)) {
            set_pose_key(p, POSE_CLIMB, 0);
            p->ints[0] = 0;
            ps.walk_vel = 0.0f;
            p->state = PLAYER_LADDER;
        }
    } else if (ladder_entry(p, p->y + 88.0f)) {
        set_pose_key(p, POSE_CLIMB, 6);
        p->ints[0] = p->ints[1] = 0;
        ps.move_dir = PLAYER_NO_DIR;
        p->state = PLAYER_LADDER_DOWN;
    }
}

// Walking speed with low grip: the walking factor creeps toward the held side
// and drifts down the slope it stands on.
void low_grip_speed(Task* p, bool left, bool right)
{
    // The factor runs from -1 to 1 and changes by 0.01 a frame, so full speed from rest takes
    // about 100 frames on the level. Without a key it shrinks and stops at 0 without crossing it.
    float& v = ps.walk_vel;
    if (left) {
        v -= 0.01f;
    } else if (right) {
        v += 0.01f;
    } else if (v > 0.0f) {
        v = v > 0.01f ? v - 0.01f : 0.0f;
    } else if (v < 0.0f) {
        v = v < -0.01f ? v + 0.01f : 0.0f;
    }
    switch (p->work[7]) {
    // The drift is stronger than the key: holding right on 0x8D changes the factor by 0.01 - 0.05
    // = -0.04 a frame, so the player still slides left.
    case 0x8D: v -= 0.05f; break;
    case 0x8E: v += 0.05f; break;
    case 0x8F: case 0x90: v -= 0.03f; break;
    case 0x91: case 0x92: v += 0.03f; break;
    default: break;
    }
    if (v < -1.0f)
        v = -1.0f;
    if (v > 1.0f)
        v = 1.0f;
    p->floats[10] = ps.push_x + 3.0f * v;
    // The low grip is already in the factor. Left at 0.01 it would also scale the step in
    // ground_move and all but stop the player.
    p->floats[7] = 1.0f;
}

// Order matters here: the footing is settled and its grip and code are read, then speed, movement,
// pose, ladders, jump and swing follow. Losing the ground, at the start or during the move,
// returns at once, so a falling player takes no ladder and starts no jump in that frame.
PlayerStep state_ground(Task* p)
{
    if (!swinging() && p->anim_seq == POSE_AIR && --p->ints[3] <= 0)
        player_set_pose(POSE_WALK, p);
    CollPoint ground = player_settle_on_carrier(p);
    if (p->state == PLAYER_FALLING)
        return PLAYER_STEP_TAIL;
    const CollQueryResult* r = coll_result();
    // Read before the next box query can replace the result. With only a box underfoot there is no
    // ground answer, and grip 1 with code 0 stands for ordinary ground.
    p->floats[7] = ground.found != 0.0f ? r->slot[CQ_GROUND_GRIP].f : 1.0f;
    p->work[7] = ground.found != 0.0f ? r->slot[CQ_GROUND_CODE].i : 0;
    if (!ps.on_box && coll_solidbox_hit_rect_any(p->x + 19.0f, p->y + 12.0f, 0.0f, 10.0f, p))
        p->y = coll_result()->slot[CQ_HIT_Y].f - 12.0f;

    bool left = held_left(p), right = held_right(p);
    if (p->floats[7] == LOW_GRIP) {
        low_grip_speed(p, left, right);
    } else if (left) {
        // A push adds to the walk instead of replacing it. With a walking speed of 3 and a push of
        // 0.2 to the right, holding left gives -2.8 and holding right 3.2.
        p->floats[10] = ps.push_x - p->floats[6];
        ps.walk_vel = -1.0f;
    } else if (right) {
        p->floats[10] = ps.push_x + p->floats[6];
        ps.walk_vel = 1.0f;
    } else {
        p->floats[10] = ps.push_x;
        ps.walk_vel = 0.0f;
    }
    bool walking = left || right;
    if (p->floats[10] > 0.0f) {
        if (!ground_move(p, true, left, right))
            return PLAYER_STEP_TAIL;
    } else if (p->floats[10] < 0.0f) {
        if (!ground_move(p, false, left, right))
            return PLAYER_STEP_TAIL;
    } else {
        ps.move_dir = PLAYER_NO_DIR;
    }
    if (!swinging() && p->anim_seq != POSE_AIR)
        ground_pose(p, walking);
    ladders(p);
    // With the current device's option bit set, a pending ladder request also holds back the jump.
    if (jump_pressed() && !swinging() && !ps.item_action && !item_action_flag() &&
        !(action_device_option_bit(pad_device_kind()) && p->ints[0] != 0)) {
        p->state = PLAYER_JUMP_START;
        p->ints[1] = 0;
        player_set_pose(POSE_AIR, p);
    }
    swing_step(p, true, attack_pressed());
    player_side_box_push(p);
    p->floats[9] = p->x - p->aux[0];
    if (p->ints[26] > 0 && --p->ints[26] == 0) {
        player_hit_lock_end();
        player_set_pose(POSE_STAND, p);
    }
    return PLAYER_STEP_TAIL;
}

// ---- state 5: the take-off frame ----

PlayerStep state_jump_start(Task* p)
{
    // Attack turns the take-off into a ground swing. swing_start must run before the state
    // changes, since it treats PLAYER_JUMP_START apart: the swing pose is set, but the listener is
    // not fed. Letting go of jump within this frame cancels the jump.
    if (attack_pressed() && !ps.item_pose) {
        swing_start(p);
        p->state = PLAYER_GROUND;
        return PLAYER_STEP_TAIL;
    }
    if (!jump_held()) {
        p->state = PLAYER_GROUND;
        player_set_pose(POSE_WALK, p);
        return PLAYER_STEP_TAIL;
    }
    dust(p, DUST_TAKE_OFF);
    ps.move_dir = held_left(p) ? PLAYER_LEFT : held_right(p) ? PLAYER_RIGHT : PLAYER_NO_DIR;
    // Without the grip item a jump from a sliding slope goes the way the slope slides, whatever
    // side is held.
    if (inv_count(ITEM_SLIDE_GRIP) <= 0) {
        if (p->work[7] == KIND_SLIDE_LEFT)
            ps.facing = ps.move_dir = PLAYER_LEFT;
        else if (p->work[7] == KIND_SLIDE_RIGHT)
            ps.facing = ps.move_dir = PLAYER_RIGHT;
    }
    p->state = PLAYER_AIR;
    ps.pose_key = KEY_JUMP;
    if (in_water(p)) {
        p->floats[1] = PLAYER_STROKE_SPEED;
        play_water_jump(p);
    } else {
        se_play(SE_JUMP, SE_PRIORITY);
        p->floats[1] = PLAYER_JUMP_SPEED;
        p->floats[5] = 1.0f;
        world_code_listener_feed(1);
    }
    // Marks a jump that releasing the key may cut short. The next two lines give back the one
    // extra jump in the air and the screen-top limit; player_stand_on_box may lift that limit
    // again, so it comes after them.
    p->ints[2] = 1;
    p->ints[5] = 0;
    p->ints[27] = 0;
    player_stand_on_box(p, true);
    return PLAYER_STEP_TAIL;
}

// ---- state 6: in the air ----

// The cling of item 44 to the wall beside the body; true when it took hold.
bool wall_cling(Task* p, bool right)
{
    float side = p->x + (right ? 29.0f : 10.0f);
    bool feet_solid = coll_solid_kind_class(coll_cell_at(p->x + 19.0f, p->y + 48.0f));
    // Plain solid beside the middle holds the player unless the feet are in solid ground. In all
    // other cases a special box within 20 pixels of the side is looked for.
    if (!feet_solid && coll_is_plain_solid(coll_cell_at(side, p->y + 28.0f))) {
        math_snap10_add(p->x, right ? 0 : 11);
    } else {
        // The wall's edge faces the player: a left wall's right edge and the reverse.
        coll_player_probe_special_boxes(side, p->y + 28.0f, right ? 20.0f : -20.0f, 0.0f, p, !right);
        const CollQueryResult* r = coll_result();
        if (!r->word[CQ_FLAG_WORD])
            return false;
        // Puts the body's side column one pixel off the box. An edge at 200 gives x = 170 and
        // column 199 on the right, x = 191 and column 201 on the left.
        p->x = r->slot[CQ_HIT_X].f - (right ? 30.0f : 9.0f);
    }
    p->state = right ? PLAYER_CLING_RIGHT : PLAYER_CLING_LEFT;
    ps.facing = right ? PLAYER_RIGHT : PLAYER_LEFT;
    player_set_pose(POSE_CLING, p);
    p->ints[11] = 0;
    ps.attack_kind = 0;
    // Spends the extra jump, as the double jump and the water stroke also do.
    p->ints[5] = 1;
    player_settle_in_air(p);
    se_play(SE_CLING, SE_PRIORITY);
    dust(p, DUST_LAND, right ? 40.0f : 0.0f, 20.0f, 5.0f);
    return true;
}

// Horizontal movement out of water; true when the move was a full-speed one
// toward a held side (or the wall kick's), which may end in a cling. *drift is
// the side a straight jump moved toward.
bool air_move(Task* p, bool left, bool right, bool* toward_right, uint8_t* drift)
{
    // A jump keeps the direction it began with. With a full step of 3 the player covers 3 when
    // holding that side, 2.4 with no key and 1.5 when holding the other side, still in the old
    // direction. Facing changes only while descending.
    float full = p->floats[6] * p->floats[5] * env(p);
    bool descending = p->floats[1] > 0.0f;
    bool kick = ps.pose_key == KEY_WALL_KICK;
    switch (ps.move_dir) {
    case PLAYER_LEFT:
    case PLAYER_RIGHT: {
        bool to_right = ps.move_dir == PLAYER_RIGHT;
        float sign = to_right ? 1.0f : -1.0f;
        bool with = to_right ? right : left;
        bool against = to_right ? left : right;
        *toward_right = to_right;
        if (kick || with) {
            p->x += sign * full;
            ps.walk_vel = sign;
            if (descending)
                ps.facing = to_right ? PLAYER_RIGHT : PLAYER_LEFT;
            return true;
        }
        if (against) {
            p->x += sign * full * 0.5f;
            ps.walk_vel = sign * 0.5f;
            if (descending)
                ps.facing = to_right ? PLAYER_LEFT : PLAYER_RIGHT;
        } else {
            p->x += sign * full * 0.8f;
            ps.walk_vel = sign * 0.8f;
        }
        return false;
    }
    default:
        // A straight jump stays straight while rising. Once it descends a held side moves it, but
        // move_dir remains empty, so the side goes out through drift for the wall test.
        if (!descending || (!left && !right))
            return false;
        *toward_right = right;
        *drift = right ? PLAYER_RIGHT : PLAYER_LEFT;
        p->x += right ? full : -full;
        ps.facing = right ? PLAYER_RIGHT : PLAYER_LEFT;
        ps.walk_vel = right ? 0.6f : -0.6f;
        return true;
    }
}

// Walls beside the body while in the air. drift is the side a straight jump
// moved toward while descending (PLAYER_NO_DIR when it did not move).
void air_walls(Task* p, uint8_t drift)
{
    if (in_water(p)) {
        // In water the side to test comes from the real motion, swimming speed plus push, since
        // the facing may point the other way.
        float dx = p->floats[9] + ps.push_x;
        ps.move_dir = dx > 0.0f ? PLAYER_RIGHT : dx < 0.0f ? PLAYER_LEFT : PLAYER_NO_DIR;
    }
    // A straight jump drifting while it descends meets walls too: untested, it
    // would step into the wall every frame and stand on the wall's face.
    uint8_t side = ps.move_dir != PLAYER_NO_DIR ? ps.move_dir : drift;
    if (side == PLAYER_NO_DIR)
        return;
    bool right = side == PLAYER_RIGHT;
    float column = p->x + (right ? 29.0f : 10.0f);
    bool descending = p->floats[1] > 0.0f;
    bool slope = coll_is_slope_kind(coll_cell_at(p->x + 19.0f, p->y + 48.0f)) ||
                 coll_is_slope_kind(coll_cell_at(column, p->y + 38.0f));
    float top = p->y + (descending ? 12.0f : 22.0f);
    // The extents end on the same line either way: 12 + 27 and 22 + 17 both give y + 39, and next
    // to a slope 12 + 7 and 22 - 3 give y + 19. Change a top and its extent together.
    int32_t extent = slope ? (descending ? 7 : -3) : (descending ? 27 : 17);
    if (coll_solid_kind_class(coll_rect_hits_terrain(column, top, right ? -1 : 1, extent))) {
        ps.move_dir = PLAYER_NO_DIR;
        math_snap10_add(p->x, right ? 0 : 11);
    }
}

void air_pose(Task* p)
{
    if (ps.pose_key == KEY_WALL_KICK) {
        // The key does more than choose a picture: air_move moves at full speed without a held
        // side for as long as it is KEY_WALL_KICK. Ending it at a count of 21 also ends that
        // forced movement.
        if (++p->ints[11] >= 21)
            ps.pose_key = KEY_FALL;
        return;
    }
    float vy = p->floats[1];
    if (ps.fall_dist <= HARD_FALL) {
        if (vy > 0.0f)
            ps.pose_key = KEY_FALL;
        else if (vy > -1.5f)
            ps.pose_key = KEY_TOP;
        else if (vy > -3.9f)
            ps.pose_key = KEY_RISE;
    } else {
        ps.pose_key = in_water(p) || swinging() ? KEY_FALL : KEY_LONG_FALL;
    }
}

PlayerStep state_air(Task* p)
{
    // Upward speed is negative, so raising it to the cut speed shortens the climb. Clearing
    // ints[2] makes this happen once per jump.
    if (!jump_held() && p->ints[2] == 1) {
        p->ints[2] = 0;
        if (p->floats[1] < PLAYER_JUMP_CUT_SPEED)
            p->floats[1] = PLAYER_JUMP_CUT_SPEED;
    }
    bool left = held_left(p), right = held_right(p);
    if (jump_pressed()) {
        // Strokes in water can be repeated without limit, while the jump in dry air needs the item
        // and an unused ints[5]. Both restart the fall distance, so a long drop before them no
        // longer counts toward a hard landing.
        if (in_water(p)) {
            set_pose_key(p, POSE_AIR, KEY_JUMP);
            p->ints[5] = p->ints[2] = 1;
            p->floats[1] = PLAYER_STROKE_SPEED;
            ps.fall_dist = 0.0f;
            play_water_jump(p);
        } else if (p->ints[5] == 0 && inv_count(ITEM_DOUBLE_JUMP) > 0) {
            set_pose_key(p, POSE_AIR, KEY_JUMP);
            ps.fall_dist = 0.0f;
            // A straight jump that is already descending may choose its direction again here; one
            // still rising keeps going straight.
            if (ps.move_dir == PLAYER_NO_DIR && p->floats[1] > 0.0f)
                ps.move_dir = left ? PLAYER_LEFT : right ? PLAYER_RIGHT : PLAYER_NO_DIR;
            p->ints[5] = p->ints[2] = 1;
            p->floats[1] = PLAYER_STROKE_SPEED;
            se_play_ex(SE_JUMP, SE_CENTRE, SE_PRIORITY, SE_FULL_VOLUME, 400);
            fx_spawn_player_burst3();
        }
    }

    float g = env(p);
    if (p->ints[12]) {
        p->floats[1] += ps.push_y + PLAYER_HEAVY_GRAVITY;
    } else {
        p->floats[1] += ps.push_y + PLAYER_GRAVITY * g;
    }
    float cap = in_water(p) ? PLAYER_FALL_CAP * g : PLAYER_FALL_CAP;
    if (p->floats[1] > cap)
        p->floats[1] = cap;
    p->y += p->ints[12] ? p->floats[1] : g * p->floats[1];
    // The distance counts only the present descent, and in water it grows by the scaled step.
    if (p->floats[1] <= 0.0f)
        ps.fall_dist = 0.0f;
    else
        ps.fall_dist += g * p->floats[1];

    uint8_t drift = PLAYER_NO_DIR;
    if (in_water(p)) {
        float limit = p->floats[6] * p->floats[5] * g;
        float& vx = p->floats[9];
        // Swimming builds speed in floats[9] instead of setting it, and the drag stops at 0
        // without reversing it. The limit applies to this speed alone; the current's push is added
        // to the step afterward and may exceed it.
        if (left) {
            vx -= PLAYER_WATER_ACCEL;
            ps.facing = PLAYER_LEFT;
        } else if (right) {
            vx += PLAYER_WATER_ACCEL;
            ps.facing = PLAYER_RIGHT;
        } else if (vx > 0.0f) {
            vx = vx > PLAYER_WATER_DRAG ? vx - PLAYER_WATER_DRAG : 0.0f;
        } else if (vx < 0.0f) {
            vx = vx < -PLAYER_WATER_DRAG ? vx + PLAYER_WATER_DRAG : 0.0f;
        }
        if (vx > limit)
            vx = limit;
        if (vx < -limit)
            vx = -limit;
        p->x += ps.push_x + vx;
        if ((vx > 0.0f && ps.facing == PLAYER_LEFT) || (vx < 0.0f && ps.facing == PLAYER_RIGHT))
            p->ints[15] |= 1;
    } else {
        bool toward_right = false;
        // air_move must stay first in this condition: it does the horizontal movement itself and
        // has to run even without the cling item or the up key. A cling ends the frame's state
        // work before the wall, ceiling and landing tests.
        if (air_move(p, left, right, &toward_right, &drift) && inv_count(ITEM_CLING) > 0 && held_up() &&
            wall_cling(p, toward_right))
            return PLAYER_STEP_END;
    }
    air_walls(p, drift);

    uint8_t landed = 0;
    player_push_out_of_boxes(p, &landed);
    // Out of water the head may not pass the screen's top while ints[27] is 0. In a frame where
    // this limit acts the ceiling is not probed.
    if (p->y < -8.0f && !in_water(p) && p->ints[27] == 0) {
        p->y = -8.0f;
        if (p->floats[1] < PLAYER_JUMP_CUT_SPEED)
            p->floats[1] = PLAYER_JUMP_CUT_SPEED;
    } else {
        CollPoint ceiling = coll_player_ceiling_probe(p->x + 19.0f, p->y + 12.0f, p->x + 10.0f, p->x + 29.0f);
        if (ceiling.found != 0.0f) {
            p->y = ceiling.y - 12.0f;
            p->ints[2] = 0;
            if (p->floats[1] < PLAYER_JUMP_CUT_SPEED)
                p->floats[1] = PLAYER_JUMP_CUT_SPEED;
        }
    }
    // Ground is looked for only while descending, otherwise the floor just left would catch the
    // player on the first frames of a jump.
    if (p->floats[1] > 0.0f) {
        CollPoint ground = coll_player_ground_probe(p, p->x + 19.0f, p->y + 48.0f, p->x + 10.0f, p->x + 29.0f);
        if (ground.found != 0.0f) {
            p->x = ground.x - 19.0f;
            p->y = ground.y - 48.0f;
            landed = 1;
        }
    }
    // Pose and swing come before the landing. land writes its own key, which air_pose would
    // overwrite, and it hands on the swing count that swing_step has just advanced.
    air_pose(p);
    swing_step(p, false, attack_pressed());
    if (landed) {
        p->floats[5] = 1.0f;
        ps.on_box = 1;
        land(p, true);
    }
    return PLAYER_STEP_TAIL;
}

// ---- the common end ----

// Out of the steep corner slopes 0x87..0x8A that the centre probes do not stand on.
void corner_slope_snap(Task* p)
{
    // Works in cells of ten pixels; half, 0 to 4, is how far the slope's edge shifts at this row.
    // For 0x87 with feet row 199 and side column 204, half is 4 and x becomes 200 - 4 + 3 - 29 =
    // 170, putting the column at 199. At row 190 half is 0 and the column goes to 203.
    int32_t y = int32_t(p->y) + 47, half = (y % 10) / 2;
    int32_t x = int32_t(p->x) + 29;
    uint8_t k = coll_cell_at(p->x + 29.0f, p->y + 47.0f);
    if (k == 0x87 && x % 10 >= 4 - half)
        p->x = float(10 * (x / 10) - half + 3 - 29);
    else if (k == 0x88 && x % 10 >= 9 - half)
        p->x = float(10 * (x / 10) - half + 8 - 29);
    // Taken again because the right side may just have moved x. The left side mirrors the rule: at
    // half 4, column 102 in a 0x89 cell moves to 105.
    x = int32_t(p->x) + 10;
    k = coll_cell_at(p->x + 10.0f, p->y + 47.0f);
    if (k == 0x89 && x % 10 <= half)
        p->x = float(10 * (x / 10) + half + 1 - 10);
    else if (k == 0x8A && x % 10 <= half + 5)
        p->x = float(10 * (x / 10) + half + 6 - 10);
}

void common_end(Task* p)
{
    corner_slope_snap(p);
    ps.body_rect[0] = p->x + 10.0f;
    ps.body_rect[1] = p->y + 12.0f;
    ps.body_rect[2] = 19.0f;
    ps.body_rect[3] = 36.0f;
    refresh_base(p);
    if (ps.item_pose && --p->ints[30] <= 0) {
        ps.item_pose = 0;
        flag_words[4] &= ~FW4_ITEM_POSE;
    }
    // work[6] holds the frames left of the item action. Until it runs out the flag stops walking,
    // ladders and jumps.
    if (item_action_flag() && --p->work[6] < 1) {
        flag_words[3] &= ~FW3_ITEM_ACTION;
        ps.item_action = 0;
    }
    if (p->state < PLAYER_DYING)
        player_set_pose_frame(p, ps.pose_key);
    p->ints[7] = coll_cell_at(p->x + 19.0f, p->y + 28.0f);
    if (p->ints[7] >= 5 && p->ints[7] <= 13 && --p->work[12] <= 0) {
        // Waits a random 30 to 209 frames between bubbles. The count stands still outside codes 5
        // to 13.
        p->work[12] = rng_below(180) + 30;
        fx_spawn_player_bubble();
    }
    if (p->state == PLAYER_GROUND)
        coll_solidbox_hit_rect(p->x + 19.0f, p->y + 47.0f, 0.0f, 9.0f, p, 2);
    player_push_out_of_solid(p);
    // A push lasts for one frame: whatever adds it must do so again before each state runs.
    // Clearing it before the state would leave currents without effect.
    ps.push_x = ps.push_y = 0.0f;
    // The older step is saved before the new one replaces it. The new one is measured after all
    // push-outs, so it is the movement that really took place.
    ps.older_dx = ps.last_dx;
    ps.older_dy = ps.last_dy;
    ps.last_dx = p->x - ps.prev_x;
    ps.last_dy = p->y - ps.prev_y;
    ps.prev_x = p->x;
    ps.prev_y = p->y;
}

PlayerStep dispatch(Task* p)
{
    switch (p->state) {
    case PLAYER_FALLING: return state_falling(p);
    case PLAYER_GROUND: return state_ground(p);
    case PLAYER_JUMP_START: return state_jump_start(p);
    case PLAYER_AIR: return state_air(p);
    case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 15: case 16: case 30:
    case 1001:
        return player_update_special(p);
    default: return PLAYER_STEP_END;  // no such state: the player stays put
    }
}

}  // namespace

// Runs one frame: held or idle cases leave early, then the player is set on risen boxes or its
// former carrier, the area under its middle sets the factors, the state moves it, and common_end
// corrects and records the result. The answer is true on every path.
bool player_update(Task* p)
{
    coll_solidbox_begin_frame();
    ps.on_box = 0;
    if ((flag_words[3] & FW3_PLAYER_IDLE) || (flag_words[2] & FW2_DOOR_PASSAGE))
        return true;
    if ((flag_words[0] & FW0_SCROLL_HELD) || (flag_words[0] & FW0_EVENT_HELD)) {
        held_frame(p);
        return true;
    }
    // Left out in the air and in knockback, where being lifted onto a box would break the flight.
    if (p->state != PLAYER_AIR && p->state != PLAYER_KNOCKBACK)
        step_onto_boxes(p);
    if (p->ints[19]) {
        p->ints[19] = 0;
        // Must come before the carrier pointer is cleared below. The states look for a carrier
        // afresh each frame, so this link is the only trace of the one from the held frames.
        if (Task* carrier = static_cast<Task*>(p->ptrs[0])) {
            carrier->y = p->base_y + 48.0f;
            p->y = player_carrier_top(carrier) - 48.0f;
        }
    }
    p->ptrs[0] = nullptr;
    p->depth = object_depth_base + PLAYER_DEPTH_OFFSET;
    p->ints[7] = coll_cell_at(p->x + 19.0f, p->y + 28.0f);
    // These belong to one frame only and are cleared before area_reactions, which sets them again
    // where the cell calls for it.
    p->ints[9] = p->ints[12] = p->ints[15] = 0;
    area_reactions(p);
    // The frame's starting position, used by the states for displacement and swept box tests. It
    // is stored after area_reactions so that a splash still sees the previous frame's movement.
    p->aux[0] = p->x;
    p->aux[1] = p->y;
    p->aux[2] = p->z;
    switch (dispatch(p)) {
    // The step tells which actions may follow: the tail allows subweapon and item, the item step
    // allows the item alone, and the end step neither. common_end follows in all three cases.
    case PLAYER_STEP_TAIL:
        player_fire_subweapon(p);
        player_use_item(p);
        break;
    case PLAYER_STEP_ITEM_USE: player_use_item(p); break;
    case PLAYER_STEP_END: break;
    }
    common_end(p);
    return true;
}

// ---- routines the other states share (player_states.h) ----

bool player_held_left(Task* p) { return held_left(p); }
// The working functions sit in the unnamed namespace and cannot be called from other files; these
// forwarders lend them out, so a change to one also reaches the states in player_states.cpp.
bool player_held_right(Task* p) { return held_right(p); }
void player_swing_start(Task* p) { swing_start(p); }
int32_t player_swing_length(Task* p) { return swing_length(p); }
void player_dust(Task* p, uint8_t kind, float ox, float oy, float width) { dust(p, kind, ox, oy, width); }
void player_pose_cycle(Task* p, uint16_t pose, int32_t period) { pose_cycle(p, pose, period); }
bool player_ground_wall(Task* p, bool right) { return ground_wall(p, right); }
