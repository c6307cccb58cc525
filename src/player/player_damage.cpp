/*
 * Carries a hit on the player from the hit boxes to its consequences. The post-update registers
 * the body box; the after-hit looks for deadly cells first, then trims the hit left in the
 * player's task and passes it to the damage routine, which sets life, knock-back and invulnerable
 * time. The queue-draw callback runs that time down. Flag words shared with doors, scrolling and
 * scripted actions suspend single steps.
 */
#include "player/player_damage.h"

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "input/bindings.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_end.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "render/view.h"

namespace {

enum : uint32_t {
    FW1_NO_BODY_BOX = 0x2000,     // word 1
    FW3_NO_BODY_BOX = 0x40000,    // word 3: a scripted action holds the player
    FW3_INVULN_HELD = 0x80000,    // word 3: the invulnerable time does not run
    FW3_REVIVAL_SPENT = 0x2000000,  // word 3
};

enum : uint32_t {
    HIT_SOFT = 0x1,        // one point less, and the controls lock after the knock-back
    HIT_HURT_EFFECT = 0x2,
    HIT_SPECIAL = 0x8,     // sound 164, and the special tint
    HIT_LIGHT = 0x20,      // one point less
};

enum : int32_t {
    ITEM_DAMAGE_GUARD = 55,
    EQUIP_LONG_INVULN = 96,
    EQUIP_REVIVAL = 97,
    EQUIP_PAIRED = 99,  // goes with 96 and with 97
};

enum : int {
    BODY_BOX_VALUE = 5,
    ITEM_BOX_KIND = 19,       // work[11]: the item action makes the whole body a weapon
    ITEM_BOX_ATTRIBUTE = 0x10000,
    SE_HURT = 5,
    SE_HURT_PRIORITY = 16,
    SE_HURT_EFFECT = 163,
    SE_HIT_SPECIAL = 164,
    SE_PRIORITY = 15,
    DEATH_MUSIC = 45,
    DEATH_MUSIC_FADE = 6,
    LOCK_AFTER_HIT = 90,
    INVULN_FRAMES = 60,
    INVULN_FRAMES_LONG = 120,
    REVIVAL_LIFE = 32,
    DEATH_SINK_DOWN = 3,   // the sequence kinds of the deadly cells
    DEATH_SINK_ASIDE = 4,
};

enum : uint8_t {
    CELL_DEADLY_DOWN = 0xC0,
    CELL_DEADLY_ASIDE = 0xC1,
};

enum : uint8_t {
    ZONE_DOWN = 0,
    ZONE_LEFT = 1,
    ZONE_UP = 2,
    ZONE_RIGHT = 3,
};

PlayerState& ps = player_state;

bool equipped(int32_t item)
{
    return equip_flags[item - EQUIP_FIRST_ITEM] != 0;
}

bool angle_between(float angle, float low, float high)
{
    // Both bounds are exclusive, so an angle of exactly 225 misses the range 225 to 315 but still
    // lies within 90 to 270.
    return angle > low && angle < high;
}

// The deadly cells under the body's centre column: kind 3 for 0xC0 (it wins),
// kind 4 for 0xC1, else 0.
int32_t deadly_cell_kind(Task* p)
{
    const float column = p->x + 19.0f;
    const uint8_t cells[3] = {coll_player_cell_at(column, p->y + 21.0f), coll_player_cell_at(column, p->y + 31.0f),
                              coll_player_cell_at(column, p->y + 40.5f)};
    // Two separate passes let a 0xC0 at the lowest point beat a 0xC1 at the highest.
    for (uint8_t c : cells)
        if (c == CELL_DEADLY_DOWN)
            return DEATH_SINK_DOWN;
    for (uint8_t c : cells)
        if (c == CELL_DEADLY_ASIDE)
            return DEATH_SINK_ASIDE;
    return 0;
}

void die_in_cell(Task* p, int32_t kind)
{
    player_set_pose(POSE_DYING, p);
    // Life 0 also keeps player_after_hit from coming here again. Neither the invulnerable time nor
    // the revival items are consulted, so these cells kill regardless of both.
    p->life = 0;
    p->ints[25] = 1;
    flag_words[0] |= FW0_DYING;
    p->state = PLAYER_DYING;
    // The kind is the new task's argument and must be pushed before the create call.
    task_push_int(kind);
    task_create(int16_t(p->list + 1), player_sequence_create);
    task_kill_tracked();
    bgm_request(DEATH_MUSIC, BGM_MODE_PLAY_KEEP, DEATH_MUSIC_FADE);
    flag_words[3] &= ~FW3_ITEM_ACTION;
    ps.item_action = 0;
    if (kind == DEATH_SINK_DOWN) {
        // Set when the highest of the three probed points is not yet inside a 0xC0 cell.
        ps.sink_down = coll_player_cell_at(p->x + 19.0f, p->y + 21.0f) != CELL_DEADLY_DOWN;
    } else {
        ps.sink_right = coll_player_cell_at(p->x + 29.0f, p->y + 21.0f) == CELL_DEADLY_ASIDE ||
                        coll_player_cell_at(p->x + 29.0f, p->y + 40.5f) == CELL_DEADLY_ASIDE;
    }
}

// A zone hurts only a player moving into its direction that was not already
// taking it from there in the last frame; zones of other codes always hurt.
bool zone_hurts(uint8_t code)
{
    bool moving_in;
    switch (code) {
    case ZONE_DOWN: moving_in = ps.last_dy > 0.0f; break;
    case ZONE_LEFT: moving_in = ps.last_dx < 0.0f; break;
    case ZONE_UP: moving_in = ps.last_dy < 0.0f; break;
    case ZONE_RIGHT: moving_in = ps.last_dx > 0.0f; break;
    default: return true;
    }
    // Falling onto a zone of code 0 hurts once; in the next frame last_contact_dir is already 0
    // and the same zone does nothing.
    return moving_in && ps.last_contact_dir != code;
}

void take_hit(Task* p)
{
    flag_words[3] &= ~FW3_ITEM_ACTION;
    ps.item_action = 0;
    p->floats[5] = 1.0f;
    // This bit and HIT_LIGHT each take a point, so a hit of 3 with both does 1.
    if (p->hit_kind & HIT_SOFT) {
        p->damage -= 1;
        p->ints[26] = LOCK_AFTER_HIT;
    } else {
        p->ints[26] = 0;
        player_hit_lock_end();
    }
    if (p->hit_kind & HIT_LIGHT)
        p->damage -= 1;
    // The reductions end at 0: a hit never heals.
    if (p->damage < 0)
        p->damage = 0;
    if (p->hit_kind & HIT_HURT_EFFECT) {
        const float a = p->hit_angle;
        // The vertical ranges are tested first because 90 to 270 overlaps them: 250 puts the
        // effect above the player, 100 below, 200 at the left.
        if (angle_between(a, 225.0f, 315.0f))
            fx_start_player_hurt_effect(p->x + 12.0f, p->y - 18.0f, p);
        else if (angle_between(a, 45.0f, 135.0f))
            fx_start_player_hurt_effect(p->x + 12.0f, p->y + 20.0f, p);
        else if (angle_between(a, 90.0f, 270.0f))
            fx_start_player_hurt_effect(p->x - 4.0f, p->y + 8.0f, p);
        else
            fx_start_player_hurt_effect(p->x + 28.0f, p->y + 8.0f, p);
        se_play(SE_HURT_EFFECT, SE_PRIORITY);
    }
    if (p->hit_kind & HIT_SPECIAL)
        se_play(SE_HIT_SPECIAL, SE_PRIORITY);
    if (p->hit_flags == 1) {
        const uint8_t code = uint8_t(p->hit_dir);
        // The test must come before the next line, which overwrites the direction it compares
        // with.
        const bool hurts = zone_hurts(code);
        ps.last_contact_dir = code;
        if (hurts)
            player_take_damage(p);
    } else {
        ps.last_contact_dir = PLAYER_NO_CONTACT;
        player_take_damage(p);
    }
}

}  // namespace

void player_hit_lock_end()
{
    // While a scripted action holds the player the mask stays as it is, so a hit cannot hand back
    // the controls early.
    if (!(flag_words[3] & FW3_NO_BODY_BOX))
        input_lock_mask = -1;
}

void player_post_update(Task* p)
{
    if (flag_words[2] & FW2_DOOR_PASSAGE)
        return;
    if (!(flag_words[1] & FW1_NO_BODY_BOX) && !(flag_words[3] & FW3_NO_BODY_BOX))
        hitbox_register(HITBOX_PLAYER_BODY, BODY_BOX_VALUE, p->x + 5.0f, p->y + 13.0f, 30.0f, 30.0f, p, 0, 0, 0);
    // A value above 1 asks for one registration. Lowering it to 1 keeps the action running without
    // another box until it is raised again.
    if (ps.item_action > 1) {
        ps.item_action = 1;
        if (p->work[11] == ITEM_BOX_KIND)
            hitbox_register(HITBOX_PLAYER_ATTACK, 1, p->x, p->y, float(PLAYER_WIDTH), float(PLAYER_HEIGHT), p, 0,
                            ITEM_BOX_ATTRIBUTE, 0);
    }
}

bool player_after_hit(Task* p)
{
    // The door test comes first, so a shop request is left pending during a passage.
    if ((flag_words[2] & FW2_DOOR_PASSAGE) || player_run_pending_shop())
        return true;
    if (p->life >= 1 && !(flag_words[0] & FW0_SCROLL_HELD)) {
        // Checked before the damage, so a player who is hit and in a deadly cell in the same frame
        // dies by the cell.
        if (int32_t kind = deadly_cell_kind(p)) {
            die_in_cell(p, kind);
            return true;
        }
    }
    if (p->damage != 0 && p->life > 0)
        take_hit(p);
    else
        ps.last_contact_dir = PLAYER_NO_CONTACT;
    if (p->state == PLAYER_GROUND || p->state == PLAYER_CLING_LEFT || p->state == PLAYER_CLING_RIGHT)
        ps.fall_dist = 0.0f;
    return true;
}

void player_take_damage(Task* p)
{
    se_play(SE_HURT, SE_HURT_PRIORITY);
    // Ends the running attack object and releases the second one.
    ps.attack_kind = 0;
    if (inv_count(ITEM_DAMAGE_GUARD) > 0) {
        // The fraction is cut off and the result is at least 1: 5 becomes 3, and 1 stays 1.
        const int32_t reduced = int32_t(0.7f * float(p->damage));
        p->damage = reduced > 1 ? reduced : 1;
    }
    p->life -= p->damage;
    // Life 3 less damage 5 gives -2 and is then set to 32. The spent bit stops a second rescue,
    // and the rescued player gets invulnerable time like any survivor.
    if (p->life <= 0 && equipped(EQUIP_REVIVAL) && equipped(EQUIP_PAIRED) &&
        !(flag_words[3] & FW3_REVIVAL_SPENT)) {
        flag_words[3] |= FW3_REVIVAL_SPENT;
        p->life = REVIVAL_LIFE;
    }
    if (p->life > 0) {
        ps.invuln = equipped(EQUIP_LONG_INVULN) && equipped(EQUIP_PAIRED) ? INVULN_FRAMES_LONG : INVULN_FRAMES;
    } else {
        p->life = 0;
        p->ints[25] = 1;
        flag_words[0] |= FW0_DYING;
    }
    player_set_pose(POSE_HURT, p);
    p->ints[6] = 0;
    p->ints[8] = 0;
    // Read now, because the state is overwritten at the end. A hit on a ladder gives no sideways
    // push; elsewhere the player is thrown away from the side that was hit.
    const bool on_ladder = p->state == PLAYER_LADDER || p->state == PLAYER_LADDER_SIDE;
    const float a = p->hit_angle;
    const bool from_left = angle_between(a, 90.0f, 270.0f);
    if (on_ladder) {
        ps.move_dir = PLAYER_NO_DIR;
        p->floats[1] = 0.0f;
    } else {
        p->floats[1] = -2.25f;
        ps.move_dir = from_left ? PLAYER_RIGHT : PLAYER_LEFT;
    }
    // Keys 2 and 3 are hits from above and below. Otherwise the key is 0 for a hit from the side
    // the player faces and 1 for one from behind: from the left while facing right gives 1.
    if (angle_between(a, 225.0f, 315.0f))
        ps.pose_key = 2;
    else if (angle_between(a, 45.0f, 135.0f))
        ps.pose_key = 3;
    else
        ps.pose_key = from_left ? ps.facing : uint16_t(1 - ps.facing);
    p->ints[4] = 1;
    // In flight the key chosen above is replaced by 1 whatever the angle.
    if (p->state == PLAYER_FLYING) {
        ps.pose_key = 1;
        p->state = PLAYER_FLYING_HURT;
    } else {
        p->state = PLAYER_KNOCKBACK;
    }
}

void player_queue_draw(Task* p)
{
    const bool event_holds = (flag_words[0] & FW0_TALK_REFUSED) != 0;  // the same bit keeps talks away
    // The time stands still during the knock-back, so the 60 or 120 frames start to run only when
    // the player has recovered.
    if (ps.invuln != 0 && p->state != PLAYER_KNOCKBACK && p->state != PLAYER_FLYING_HURT && !event_holds &&
        !(flag_words[0] & FW0_SCROLL_HELD) && !(flag_words[3] & FW3_INVULN_HELD))
        ps.invuln--;
    // Unlike the time itself, this count also advances during the knock-back; player_take_damage
    // restarts it from 0.
    if (ps.invuln != 0 && !event_holds)
        p->ints[6]++;
    p->depth = object_depth_base + PLAYER_DEPTH_OFFSET;
    p->z = float(p->depth);
    drawq_enqueue_self(p);
}
