/*
 * Runs one frame of the player's special states: player_update_special picks a handler by
 * p->state, and the handler moves the body, tests it against cells and boxes, may set the next
 * state, and returns the PlayerStep that tells the update what follows. The body spans x+10 to
 * x+29 and y+12 (head) to y+48 (feet), with x+19 as its centre line; y grows downwards. Handlers
 * share the pose and swing fields of player_state and the counters in the task's arrays. Box
 * queries answer through the shared coll_result(), so its slots are read straight after the query
 * that filled them.
 */
#include "player/player_states.h"

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_damage.h"
#include "player/player_end.h"
#include "player/player_terrain.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/playermove.h"
#include "world/solid.h"

namespace {

// States only these frames use by number.
enum : int32_t {
    STATE_LADDER_TOP = 3,
    STATE_ITEM_EXCHANGE = 13,
    STATE_TIMED_POSE = 30,
    STATE_SINKING = 1001,
};

// Keys count within a pose, so one number can serve two poses: 4 is used both for clinging and for
// falling.
enum : uint16_t {
    KEY_LADDER_TOP = 6,
    KEY_STUN_RISE = 8,
    KEY_STUN_UP = 5,
    KEY_CLING_SLIP = 4,
    KEY_AIR_FALL = 4,
    KEY_WALL_KICK = 9,
};

enum : int {
    SE_PRIORITY = 15,
    SE_JUMP = 3,
    SE_LAND = 4,
    DEATH_MUSIC = 45,
    DEATH_MUSIC_FADE = 6,
    // The three STUN values are frame counts, compared with work[10] in state_stun.
    STUN_RISE = 2,
    STUN_UP = 90,
    STUN_END = 92,
    ITEM_POSE_FRAMES = 5,
    CLING_RELEASE = 8,
    WATER_KNOCKBACK = 60,
    CARRIER_KIND = 2,
};

enum : int32_t {
    ITEM_TIME_STOP = 25,
    ITEM_TIME_STOP_SPENT = 80,
};

// Negative speed is upwards, so this limits how fast a player who has hit a ceiling may go on
// rising.
constexpr float RISE_CAP = -1.5f;
constexpr float KNOCKBACK_SPEED = 0.8f;
constexpr float WALL_KICK_SPEED = 1.8f;
constexpr float FLY_STEP = 0.25f;
constexpr float FLY_SCALE = 5.0f;
constexpr float DEATH_DEPTH = 800.0f;

PlayerState& ps = player_state;

bool up() { return action_held_unlocked(SYSTEM_UP) != 0; }
bool down() { return action_held_unlocked(SYSTEM_DOWN) != 0; }
bool solid_at(float x, float y) { return coll_solid_kind_class(coll_cell_at(x, y)); }
// Water is told by the gravity factor itself. The comparison is exact, so floats[8] must hold this
// very constant and not a computed near value.
bool in_water(Task* p) { return p->floats[8] == PLAYER_WATER_G; }
// A swing lasts as long as attack_kind is nonzero; the handlers end one by clearing it.
bool swinging() { return ps.attack_kind != 0; }

// The ladder codes are three ranges with gaps between them: 4 and 10 are ladder cells, 5 and 20
// are not.
bool ladder_code(uint8_t c)
{
    return (c >= 1 && c <= 4) || (c >= 10 && c <= 13) || (c >= 21 && c <= 24);
}

void set_pose_key(Task* p, uint16_t pose, uint16_t key)
{
    // The key is written after the pose call, so it holds whatever that call leaves in pose_key.
    player_set_pose(pose, p);
    ps.pose_key = key;
}

// Onto the ground from a ladder, with the latch that keeps the ladder from
// taking the player back while up or down stays held.
void off_ladder(Task* p)
{
    player_set_pose(POSE_STAND, p);
    p->state = PLAYER_GROUND;
    p->ints[13] = 1;
}

void over_the_top(Task* p)
{
    math_snap10_plus2(p->x, p->y);
    // ints[1] is the frame count that state_ladder_top tests, so it must start from zero here.
    p->ints[1] = 0;
    ps.pose_key = KEY_LADDER_TOP;
    p->state = STATE_LADDER_TOP;
}

// ---- ladders ----

// Turns toward a held side (right wins); says which are held.
void face_held_side(Task* p, bool* left, bool* right)
{
    *left = player_held_left(p);
    *right = player_held_right(p);
    if (*left)
        ps.facing = PLAYER_LEFT;
    if (*right)
        ps.facing = PLAYER_RIGHT;
}

PlayerStep state_ladder(Task* p)
{
    // The cell at the middle of the body decides whether the player is still on the ladder. Solid
    // is tested before the ladder codes, because a solid cell without a ladder code would
    // otherwise drop the player instead of lifting him over the top.
    uint8_t centre = coll_cell_at(p->x + 19.0f, p->y + 28.0f);
    if (coll_solid_kind_class(centre)) {
        over_the_top(p);
        return PLAYER_STEP_END;
    }
    if (!ladder_code(centre)) {
        p->state = PLAYER_FALLING;
        player_set_pose(POSE_AIR, p);
        math_snap10_add(p->x, 0);
        return PLAYER_STEP_END;
    }
    float factor = coll_player_speed_factor(p->x + 19.0f, p->y + 28.0f);
    p->floats[7] = factor;
    float speed = factor * p->floats[6] * p->floats[5] * p->floats[8];
    // While the item-action flag is set, a held up is passed over and the down and side tests
    // below still run.
    if (up() && !(flag_words[3] & FW3_ITEM_ACTION)) {
        player_pose_cycle(p, POSE_CLIMB, 4);
        p->y -= speed;
        // The move is made first and taken back if a box lies between y+7 and y+17, so the climb
        // stops under the box while the pose keeps cycling.
        if (coll_solidbox_hit_rect_any(p->x + 19.0f, p->y + 7.0f, 0.0f, 10.0f, p)) {
            p->y += speed;
            return PLAYER_STEP_ITEM_USE;
        }
        // Climbing goes on until the middle of the body enters a solid cell. Then an open cell at
        // the head means there is room above and the player goes over the top; a solid one just
        // stops him, snapped in place.
        if (!solid_at(p->x + 19.0f, p->y + 28.0f))
            return PLAYER_STEP_ITEM_USE;
        if (!solid_at(p->x + 19.0f, p->y + 8.0f))
            over_the_top(p);
        else
            math_snap10_plus2(p->x, p->y);
        return PLAYER_STEP_END;
    }
    if (down()) {
        player_pose_cycle(p, POSE_CLIMB, 4);
        p->y += speed;
        // aux[1] is the y the frame began with. The box segment runs from there to the new feet,
        // covering the body as well as this frame's step, so a thin box cannot be passed between
        // two frames.
        if (solid_at(p->x + 19.0f, p->y + 47.0f) ||
            coll_solidbox_hit_rect_any(p->x + 19.0f, p->aux[1], 0.0f, p->y + 47.0f - p->aux[1], p)) {
            math_snap10_plus2(p->x, p->y);
            off_ladder(p);
            return PLAYER_STEP_END;
        }
        return PLAYER_STEP_ITEM_USE;
    }
    bool left, right;
    face_held_side(p, &left, &right);
    if (!left && !right)
        return PLAYER_STEP_ITEM_USE;
    player_set_pose(POSE_LADDER_SIDE, p);
    p->state = PLAYER_LADDER_SIDE;
    return PLAYER_STEP_END;
}

PlayerStep state_ladder_top(Task* p)
{
    // Lifts the body 10 pixels a frame, for at least two frames (20 pixels), and goes on until the
    // cell at the feet is no longer solid. That cell is read after the lift, so the player stands
    // up on the frame his feet come clear.
    p->ints[1]++;
    p->y -= 10.0f;
    if (p->ints[1] >= 2 && !solid_at(p->x + 19.0f, p->y + 47.0f))
        off_ladder(p);
    return PLAYER_STEP_END;
}

PlayerStep state_ladder_down(Task* p)
{
    // Lowers the body 10 pixels a frame. The fourth frame hands over to PLAYER_LADDER and still
    // moves, so a count that starts at zero gives 40 pixels in all.
    if (++p->ints[1] >= 4) {
        ps.pose_key = 0;
        ps.pose_timer = 0;
        p->state = PLAYER_LADDER;
    }
    p->y += 10.0f;
    return PLAYER_STEP_END;
}

PlayerStep state_ladder_side(Task* p)
{
    // A running swing or item action takes the whole frame: the pose key advances and held
    // directions are not read until it is over. ints[24] counts the swing's frames against
    // player_swing_length.
    if (swinging() || ps.item_action) {
        ps.pose_key++;
        if (++p->ints[24] >= player_swing_length(p)) {
            ps.attack_kind = 0;
            player_set_pose(POSE_LADDER_SIDE, p);
        }
        return PLAYER_STEP_TAIL;
    }
    bool left, right;
    face_held_side(p, &left, &right);
    if (left || right) {
        // Ground just under the feet: the player steps off the ladder.
        if (solid_at(p->x + 19.0f, p->y + 58.0f)) {
            p->state = PLAYER_FALLING;
            player_set_pose(POSE_LADDER_SIDE, p);
            math_snap10_add(p->x, 0);
            return PLAYER_STEP_END;
        }
    } else if (up() || down()) {
        // Up or down counts only when neither side is held; it returns the player to climbing.
        player_set_pose(POSE_CLIMB, p);
        p->state = PLAYER_LADDER;
    }
    if (!ps.item_pose && action_test(KEY_PRESSED, ACTION_MAIN_WEAPON))
        player_swing_start(p);
    return PLAYER_STEP_TAIL;
}

// ---- the hard-landing stun ----

PlayerStep state_stun(Task* p)
{
    // A carrier box within 18 pixels below y+40 takes the stunned player along by its own
    // movement. The kind is read only after a hit, since the slots describe a box only then.
    if (coll_solidbox_hit_rect_any(p->x + 19.0f, p->y + 40.0f, 0.0f, 18.0f, p) &&
        coll_result()->slot[CQ_HIT_KIND].i == CARRIER_KIND) {
        p->x += coll_result()->slot[CQ_CARRY_X].f;
        p->y += coll_result()->slot[CQ_CARRY_Y].f;
    }
    // work[10] is matched by equality, so it must start below 2 for the sequence to run: key 8 on
    // frame 2, key 5 on frame 90, walking on frame 92.
    p->work[10]++;
    if (p->work[10] == STUN_RISE) {
        ps.pose_key = KEY_STUN_RISE;
    } else if (p->work[10] == STUN_UP) {
        ps.pose_key = KEY_STUN_UP;
    } else if (p->work[10] == STUN_END) {
        p->state = PLAYER_GROUND;
        player_set_pose(POSE_WALK, p);
    }
    // This comes after the state change on purpose of order: with neither ground nor box underfoot
    // it sets PLAYER_FALLING, which ends the stun early or replaces the PLAYER_GROUND just set.
    player_settle_on_carrier(p);
    uint8_t landed = 0;
    player_push_out_of_boxes(p, &landed);
    return PLAYER_STEP_END;
}

// ---- knock-back ----

bool knockback_ceiling(Task* p)
{
    // Above y -8 the top of the screen acts as the ceiling and no probe is made. Elsewhere the
    // probe's height is put on the head line, 12 pixels below y.
    if (p->y >= -8.0f) {
        CollPoint c = coll_player_ceiling_probe(p->x + 19.0f, p->y + 12.0f, p->x + 10.0f, p->x + 29.0f);
        if (c.found == 0.0f)
            return false;
        p->y = c.y - 12.0f;
    } else {
        p->y = -8.0f;
    }
    // Rising is slowed, not reversed: -4 becomes -1.5, while -1 and falling speeds stay as they
    // are.
    if (p->floats[1] < RISE_CAP)
        p->floats[1] = RISE_CAP;
    return true;
}

// The landing of a knock-back: on the ground, or on a box met on the way down,
// or on the box top the push-out put the feet on (box_top). False when none
// holds the feet, and the knock-back goes on.
bool knockback_land(Task* p, bool box_top)
{
    CollPoint g = coll_player_ground_probe(p, p->x + 19.0f, p->y + 48.0f, p->x + 10.0f, p->x + 29.0f);
    if (g.found != 0.0f) {
        // The probe answers for the centre of the feet, so 19 and 48 are taken off to get back to
        // the body's origin.
        p->x = g.x - 19.0f;
        p->y = g.y - 48.0f;
        p->floats[0] = 0.0f;
        p->y = coll_snap_up_out_of_solid(p->x + 19.0f, p->y + 48.0f) - 48.0f;
        return true;
    }
    // The segment runs from the old feet line to the new one, which catches a box top crossed
    // during this frame.
    if (coll_solidbox_hit_rect_any(p->x + 19.0f, p->aux[1] + 48.0f, 0.0f, p->y - p->aux[1], p)) {
        p->y = coll_result()->slot[CQ_HIT_Y].f - 48.0f;
        ps.on_box = 1;
        p->floats[0] = 0.0f;
        return true;
    }
    // Feet that began the frame on the top meet it only at the segment's start,
    // which the crossing test leaves out: the push-out's landing stands (y on
    // the top, on_box set), or the player would slide along the box for ever.
    if (box_top) {
        p->floats[0] = 0.0f;
        return true;
    }
    return false;
}

// The order matters: gravity and the vertical move, then ceiling and ground, then the sideways
// step, then boxes. Only after that is the landing decided, from the final position.
PlayerStep state_knockback(Task* p)
{
    float g = p->floats[8];
    bool water = in_water(p);
    // Counts frames spent in water; leaving the water does not reset the count here.
    if (water)
        p->ints[8]++;
    bool heavy = p->ints[12] != 0;
    // Heavy gravity skips the water factor in both the acceleration and the move. Otherwise g
    // enters twice, through the speed and again through the step: with g at 0.5, a capped speed of
    // half PLAYER_FALL_CAP moves the body by a quarter of it.
    p->floats[1] += heavy ? PLAYER_HEAVY_GRAVITY : PLAYER_GRAVITY * g;
    float cap = water ? PLAYER_FALL_CAP * g : PLAYER_FALL_CAP;
    if (p->floats[1] > cap)
        p->floats[1] = cap;
    p->y += heavy ? p->floats[1] : g * p->floats[1];
    // Nonzero ints[25] marks a knock-back that ends in death. Such a player may fall out of reach
    // of any ground, so depth alone starts the death.
    if (p->y > DEATH_DEPTH && p->ints[25]) {
        player_death_start(p, 0);
        return PLAYER_STEP_END;
    }
    // Taken before the ceiling test, and still true after it, because that test changes upward
    // speeds only.
    bool descending = p->floats[1] > 0.0f;
    if (descending)
        ps.fall_dist += g * p->floats[1];
    knockback_ceiling(p);
    bool landed = false;
    if (descending) {
        CollPoint gp = coll_player_ground_probe_slide(p, p->x + 19.0f, p->y + 48.0f, p->x + 10.0f, p->x + 29.0f);
        if (gp.found != 0.0f) {
            landed = true;
            p->x = gp.x - 19.0f;
            p->y = gp.y - 48.0f;
            // The landing starts the walk at unit speed in the direction of the knock. It is set
            // before the wall test below can clear move_dir.
            ps.walk_vel = ps.move_dir == PLAYER_LEFT ? -1.0f : ps.move_dir == PLAYER_RIGHT ? 1.0f : 0.0f;
        }
    }
    if (ps.move_dir == PLAYER_LEFT || ps.move_dir == PLAYER_RIGHT) {
        bool right = ps.move_dir == PLAYER_RIGHT;
        float step = KNOCKBACK_SPEED * p->floats[6] * p->floats[5] * g;
        p->x += right ? step : -step;
        if (player_ground_wall(p, right)) {
            math_snap10_add(p->x, right ? 0 : 11);
            // With the direction cleared, the rest of the knock-back is purely vertical.
            ps.move_dir = PLAYER_NO_DIR;
        }
    }
    uint8_t box_landing = 0;
    player_push_out_of_boxes(p, &box_landing);
    if (!landed && !box_landing) {
        // The 61st frame in water ends the knock-back without a landing: a living player gets back
        // ordinary air movement, a dying one starts the death of the kind in ints[10].
        if (p->ints[8] > WATER_KNOCKBACK) {
            if (!p->ints[25]) {
                p->state = PLAYER_AIR;
                p->floats[0] = 0.0f;
                player_set_pose(POSE_AIR, p);
            } else {
                player_death_start(p, p->ints[10]);
                return PLAYER_STEP_END;
            }
        }
        // floats[9] is the distance really moved sideways this frame, so it is taken after walls
        // and boxes have corrected x.
        p->floats[9] = p->x - p->aux[0];
        switch (p->ints[7]) {
        case 7: case 18: p->floats[9] -= 0.2f; break;
        case 9: case 20: p->floats[9] += 0.2f; break;
        default: break;
        }
        return PLAYER_STEP_END;
    }
    // The ground was found before the sideways step and the box push, which may have carried the
    // feet off it. The landing is therefore probed again, and the knock-back continues if nothing
    // holds.
    if (!knockback_land(p, box_landing != 0))
        return PLAYER_STEP_END;
    if (p->ints[25]) {
        player_death_start(p, 0);
        return PLAYER_STEP_END;
    }
    p->state = PLAYER_GROUND;
    player_set_pose(POSE_WALK, p);
    if (p->ints[26] > 0)
        input_lock_mask = 0;  // held until ints[26] runs out on the ground
    se_play(SE_LAND, SE_PRIORITY);
    player_dust(p, 0, 20.0f, 48.0f, 30.0f);
    return PLAYER_STEP_END;
}

// ---- clinging ----

// Leaves the wall and falls, a step away from it.
void cling_drop(Task* p, bool right)
{
    // The step goes away from the wall, and zero speed makes the fall start from rest.
    p->x += right ? -2.0f : 2.0f;
    p->state = PLAYER_AIR;
    p->floats[1] = 0.0f;
    ps.move_dir = PLAYER_NO_DIR;
    player_set_pose(POSE_AIR, p);
}

// Used when the head meets something. The caller has already set y clear of it; this adds half a
// pixel away from the wall and starts a fall from rest.
void cling_to_air(Task* p, bool right)
{
    p->state = PLAYER_FALLING;
    p->floats[1] = 0.0f;
    player_set_pose(POSE_AIR, p);
    p->x += right ? -0.5f : 0.5f;
    ps.move_dir = PLAYER_NO_DIR;
}

void cling_to_ground(Task* p)
{
    p->state = PLAYER_GROUND;
    p->floats[1] = 0.0f;
    player_set_pose(POSE_WALK, p);
    ps.move_dir = PLAYER_NO_DIR;
}

// States 10 (wall on the left) and 11 (on the right).
PlayerStep state_cling(Task* p, bool right)
{
    // Tests run in order of precedence: box and cell at the head, box and cell at the feet, the
    // wall, then the keys. The first that applies ends the frame.
    if (coll_solidbox_hit_rect_any(p->x + 19.0f, p->y + 12.0f, 0.0f, 10.0f, p)) {
        // The extra pixel puts the head line just below the box: a hit at 100 gives y 89 and a
        // head line at 101.
        p->y = coll_result()->slot[CQ_HIT_Y].f + 1.0f - 12.0f;
        cling_to_air(p, right);
        return PLAYER_STEP_END;
    }
    if (solid_at(p->x + 19.0f, p->y + 12.0f)) {
        // Drops the fraction and moves one pixel down, so 57.6 becomes 58. The ground case below
        // goes the other way, to 56.
        p->y = float(int32_t(p->y) + 1);
        cling_to_air(p, right);
        return PLAYER_STEP_END;
    }
    if (coll_solidbox_hit_rect_any(p->x + 19.0f, p->y + 38.0f, 0.0f, 10.0f, p)) {
        p->y = float(int32_t(coll_result()->slot[CQ_HIT_Y].f - 48.0f));
        cling_to_ground(p);
        return PLAYER_STEP_END;
    }
    if (solid_at(p->x + 19.0f, p->y + 48.0f)) {
        p->y = float(int32_t(p->y) - 1);
        cling_to_ground(p);
        return PLAYER_STEP_END;
    }
    // The wall: a kind-11 box's facing edge within 20 pixels, or a solid cell.
    coll_player_probe_special_boxes(p->x + (right ? 31.0f : 8.0f), p->y + 28.0f, right ? 20.0f : -20.0f, 0.0f, p,
                                    !right);
    // The flag word belongs to the probe just made. The cell is sampled 5 pixels beyond the body's
    // edge: x+34 on the right, x+5 on the left.
    bool wall = coll_result()->word[CQ_FLAG_WORD] != 0 ||
                coll_is_plain_solid(coll_cell_at(p->x + (right ? 34.0f : 5.0f), p->y + 28.0f));
    if (!wall) {
        cling_drop(p, right);
        return PLAYER_STEP_END;
    }
    // Up must be held to keep the grip. Eight frames without it are allowed and the ninth lets go;
    // holding it again restarts the count.
    if (up()) {
        p->ints[11] = 0;
    } else if (++p->ints[11] > CLING_RELEASE) {
        cling_drop(p, right);
        return PLAYER_STEP_END;
    } else if (right) {
        ps.pose_key = KEY_CLING_SLIP;
    }
    // Tested after the release, so a jump pressed on the frame the grip gives out does nothing
    // here. The kick turns the player from the wall, and floats[5] is a factor on movement speed.
    if (action_test(KEY_PRESSED, ACTION_JUMP)) {
        p->state = PLAYER_AIR;
        p->floats[1] = 0.0f;
        ps.move_dir = right ? PLAYER_LEFT : PLAYER_RIGHT;
        ps.facing = right ? PLAYER_LEFT : PLAYER_RIGHT;
        set_pose_key(p, POSE_AIR, KEY_WALL_KICK);
        p->ints[11] = 0;
        p->floats[5] = WALL_KICK_SPEED;
        player_dust(p, 1, right ? 40.0f : 0.0f, 40.0f, 30.0f);
        if (right)
            se_play(SE_JUMP, SE_PRIORITY);
    }
    return PLAYER_STEP_END;
}

// ---- the item poses ----

// Two halves of five frames; true on the frame the second half ends.
bool item_pose_step(Task* p, bool* first_half_ended)
{
    *first_half_ended = false;
    // With key and timer starting at zero, the fifth call reports the first half and restarts the
    // timer, and the tenth returns true. Each is reported for a single frame, so callers can hang
    // an inventory change on it without repeating it.
    if (++ps.pose_timer < ITEM_POSE_FRAMES)
        return false;
    if (ps.pose_key == 0) {
        ps.pose_key = 1;
        ps.pose_timer = 0;
        *first_half_ended = true;
        return false;
    }
    player_set_pose(POSE_STAND, p);
    p->state = PLAYER_GROUND;
    return true;
}

PlayerStep state_lock_item(Task* p)
{
    bool half;
    // The result is not needed: the step itself puts the player back on the ground. The item is
    // spent at the halfway mark.
    item_pose_step(p, &half);
    if (half) {
        inv_add(ITEM_LIFE, -1, 1);
        player_dust(p, 0, 20.0f, 20.0f, 5.0f);
    }
    return PLAYER_STEP_END;
}

PlayerStep state_item_exchange(Task* p)
{
    bool half;
    if (item_pose_step(p, &half)) {
        inv_add(ITEM_TIME_STOP, 1, 0);
        // The new item goes into the inventory in any case; the use slot is changed only if the
        // table exists and the spent form is equipped there.
        if (equipment_table && equipment_table[EQUIP_SLOT_USE_ITEM] == ITEM_TIME_STOP_SPENT)
            equipment_table[EQUIP_SLOT_USE_ITEM] = ITEM_TIME_STOP;
    }
    return PLAYER_STEP_END;
}

// ---- flight ----

void flight_lock_countdown(Task* p)
{
    // Acts once, on the step from 1 to 0. At zero or below nothing is counted, so the lock cannot
    // end twice.
    if (p->ints[26] > 0 && --p->ints[26] == 0) {
        player_hit_lock_end();
        set_pose_key(p, POSE_AIR, KEY_AIR_FALL);
    }
}

// Held keys move the speed by a quarter up to 1 either way, and releasing both stops it at once.
// From rest, more gives 0.25, 0.5, 0.75, 1; after FLY_SCALE that is 1.25 up to 5 pixels a frame.
// If both are held, less wins.
float fly_speed(float v, bool less, bool more)
{
    if (less)
        return v - FLY_STEP < -1.0f ? -1.0f : v - FLY_STEP;
    if (more)
        return v + FLY_STEP > 1.0f ? 1.0f : v + FLY_STEP;
    return 0.0f;
}

void flight_limits(Task* p)
{
    // Keeps the head line at 40 or below it (28 + 12) and the feet line no lower than 440 (392 +
    // 48).
    if (p->y + 12.0f <= 40.0f)
        p->y = 28.0f;
    if (p->y + 48.0f > 440.0f)
        p->y = 392.0f;
}

PlayerStep state_flying(Task* p)
{
    // The countdown runs before the direction keys are read.
    flight_lock_countdown(p);
    ps.fly_vx = fly_speed(ps.fly_vx, player_held_left(p), player_held_right(p));
    ps.fly_vy = fly_speed(ps.fly_vy, up(), down());
    p->x += FLY_SCALE * ps.fly_vx;
    p->y += FLY_SCALE * ps.fly_vy;
    if (swinging()) {
        if (++p->ints[24] >= player_swing_length(p)) {
            ps.attack_kind = 0;
            set_pose_key(p, POSE_AIR, KEY_AIR_FALL);
            ps.facing = PLAYER_RIGHT;
        }
    } else if (!ps.item_action && action_test(KEY_PRESSED, ACTION_MAIN_WEAPON)) {
        player_swing_start(p);
    }
    p->floats[9] = 0.0f;
    flight_limits(p);
    return PLAYER_STEP_TAIL;
}

PlayerStep state_flying_hurt(Task* p)
{
    // floats[1] starts negative and rises by 0.1 a frame to zero. It pushes the player left and
    // scales a random vertical shake, so both fade together; a start of -1 lasts about ten frames.
    p->x += p->floats[1];
    p->y = p->y - math_cos_deg(float(rng_below(360))) * p->floats[1];
    p->floats[1] += 0.1f;
    if (p->floats[1] >= 0.0f) {
        if (p->ints[25]) {
            player_death_start(p, 0);
            return PLAYER_STEP_END;
        }
        p->state = PLAYER_FLYING;
        // If the hit lock is still counting, the pose is kept and flight_lock_countdown restores
        // the falling key later; otherwise it is restored now.
        if (p->ints[26] > 0) {
            player_set_pose(POSE_KEEP, p);
            input_lock_mask = 0;
        } else {
            set_pose_key(p, POSE_AIR, KEY_AIR_FALL);
        }
    }
    flight_limits(p);
    flight_lock_countdown(p);
    return PLAYER_STEP_END;
}

// ---- the timed pose and sinking ----

PlayerStep state_timed_pose(Task* p)
{
    // ints[26] is the remaining time, and a start of zero or less ends after one frame. The mask
    // makes the key run 0, 1, 2, 3 and back to 0.
    p->ints[26]--;
    ps.pose_key = uint16_t((ps.pose_key + 1) & 3);
    if (p->ints[26] <= 0)
        p->state = PLAYER_GROUND;
    return PLAYER_STEP_END;
}

PlayerStep state_sinking(Task* p)
{
    p->y += ps.push_y;
    float ground;
    // ground is filled in only when the search succeeds, so it is read only then. The search is
    // made under the body's left edge, and y is held at 430 at most.
    if (coll_find_ground_under(p->x + 10.0f, p->y + 48.0f, &ground))
        p->y = ground - 48.0f;
    if (p->y > 430.0f)
        p->y = 430.0f;
    return PLAYER_STEP_END;
}

}  // namespace

void player_death_start(Task* p, int32_t kind)
{
    player_set_pose(POSE_DYING, p);
    p->state = PLAYER_DYING;
    // The kind is pushed immediately before the task is created; keep the two calls together and
    // in this order.
    task_push_int(kind);
    task_create(int16_t(p->list + 1), player_sequence_create);
    task_pause_bits |= TASK_PAUSE_TRANSITION;
    task_kill_tracked();
    bgm_request(DEATH_MUSIC, BGM_MODE_PLAY_KEEP, DEATH_MUSIC_FADE);
}

PlayerStep player_update_special(Task* p)
{
    // The state is read once, so a state set by a handler is first acted on at the next call.
    // States not listed do nothing and go to the common end.
    switch (p->state) {
    case PLAYER_LADDER: return state_ladder(p);
    case STATE_LADDER_TOP: return state_ladder_top(p);
    case PLAYER_LADDER_DOWN: return state_ladder_down(p);
    case PLAYER_STUN: return state_stun(p);
    case PLAYER_LADDER_SIDE: return state_ladder_side(p);
    case PLAYER_KNOCKBACK: return state_knockback(p);
    case PLAYER_CLING_LEFT: return state_cling(p, false);
    case PLAYER_CLING_RIGHT: return state_cling(p, true);
    case PLAYER_LOCK_ITEM: return state_lock_item(p);
    case STATE_ITEM_EXCHANGE: return state_item_exchange(p);
    case PLAYER_FLYING: return state_flying(p);
    case PLAYER_FLYING_HURT: return state_flying_hurt(p);
    case STATE_TIMED_POSE: return state_timed_pose(p);
    case STATE_SINKING: return state_sinking(p);
    default: return PLAYER_STEP_END;
    }
}
