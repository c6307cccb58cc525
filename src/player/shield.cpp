/*
 * A shield runs as a task that copies the player's position, adds a shield hitbox in its
 * post-update and wears down as it is hit. item_use_start, or a changed selection, goes through
 * shield_start, which pushes the arguments that item_use_create then reads. FW1_SHIELD_UP is the
 * shared state: creation sets it, the update and hit callbacks end the task once it is clear, and
 * destruction clears it. A break starts a second task that pushes the player back with the input
 * locked and unlocks it at its end.
 */
#include "player/shield.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "data/text.h"
#include "effects/subweapon.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_item.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "render/view.h"

namespace {

enum : int32_t {
    DURABILITY_TEXT = 4,
    DURABILITY_LINE = 612,
    // Durability from this value up does not wear: shield_after_hit takes damage off only while
    // life is 1..9999.
    UNBREAKABLE = 10000,
    SHIELD_DEPTH_OFFSET = 6,
    SEQUENCE_LEFT = 20,
    SEQUENCE_RIGHT = 21,
    BREAK_PUSH_SMALL = 10,   // item 16
    BREAK_PUSH_LARGE = 15,   // item 75
    BREAK_PUSH_KEPT = 5,     // items 17 and 18 stay
    SE_BREAK = 88,
    SE_PRIORITY = 15,
    ALPHA_BLEND = 2,
};

// Flag-word bits that hold the shield's own put-away test or end it.
enum : uint32_t {
    FW0_SHIELD_GONE = 0x20000,               // word 0
    FW0_SHIELD_HELD = 0x40000 | 0x2000 | 0x4000,  // word 0: talk and events
    FW0_NO_SHIELD_DRAW = 0x2000,             // word 0
    FW1_SHIELD_HELD = 0x40000,               // word 1
    FW2_PASSAGE = 0x1000,                    // word 2: a door passage runs
    FW4_SHIELD_HELD = 0x1000000,             // word 4
};

constexpr float PUSH_SPEED = 2.5f;
constexpr float PUSH_SLOWING = 0.2f;

constexpr int32_t shield_items[4] = {16, 17, 18, 75};

// Size and player offset of one kind's hitbox, in the order of shield_items; the x offset depends
// on the side faced.
struct ShieldBox {
    float width, height;
    float x_right, x_left, y;
};

const ShieldBox shield_boxes[4] = {
    {12, 32, 32, -7, 12},
    {12, 40, 32, -7, 8},
    {20, 48, 24, 1, 4},
    {12, 40, 32, -7, 8},
};

PlayerState& ps = player_state;

// Where the shield's model is drawn from the player, by the side it faces.
float shield_draw_offset()
{
    return ps.facing != PLAYER_LEFT ? -4.0f : 1.0f;
}

int32_t kind_of(Task* t)
{
    return t->work[1];
}

// The player is frozen: it is neither drawn nor hit, and neither is its shield.
bool player_frozen(const Task* p)
{
    return p->draw_fn == obj_nop_callback;
}

bool shield_update(Task* t)
{
    if (!(flag_words[1] & FW1_SHIELD_UP) || (flag_words[0] & FW0_SHIELD_GONE))
        return false;
    t->depth = object_depth_base + SHIELD_DEPTH_OFFSET;
    if (t->state == 0) {
        // The press that raised it is still the frame's press.
        t->state = 1;
    } else if (!(flag_words[0] & FW0_SHIELD_HELD) && !(flag_words[1] & FW1_SHIELD_HELD) &&
               !(flag_words[4] & FW4_SHIELD_HELD) && player_device_action_pressed(ACTION_SUB_WEAPON)) {
        return false;
    }
    int32_t selected = equipment_table ? equipment_table[EQUIP_SLOT_SUB_WEAPON] : 255;
    // The selection changed while the shield is up. Another shield replaces this one; an item that
    // is no shield, or the 255 used without a table, gives -1 and just ends it.
    if (shield_kind_of(selected) != kind_of(t)) {
        if (shield_kind_of(selected) >= 0) {
            shield_start(selected, t->list);
            // The new shield holds the bit now: this one leaves without clearing it.
            t->destroy_fn = nullptr;
        }
        return false;
    }
    Task* p = player_task;
    if (!p)
        return true;
    t->x = p->x;
    t->y = p->y;
    t->z = p->z + 1.0f;
    // Follows the bob of the walk: pose keys 1 and 4 take 2 off y, keys 2 and 5 take 4, others
    // nothing.
    if (p->anim_seq == POSE_WALK || p->anim_seq == POSE_SLOPE_UP || p->anim_seq == POSE_SLOPE_DOWN) {
        if (ps.pose_key == 1 || ps.pose_key == 4)
            t->y -= 2.0f;
        else if (ps.pose_key == 2 || ps.pose_key == 5)
            t->y -= 4.0f;
    }
    return true;
}

// While the player is frozen or attacking no box is added, and the draw offset keeps its last
// value.
void shield_post_update(Task* t)
{
    Task* p = player_task;
    if (!p || player_frozen(p) || ps.attack_kind)
        return;
    bool right = ps.facing != PLAYER_LEFT;
    t->floats[0] = shield_draw_offset();
    const ShieldBox& b = shield_boxes[kind_of(t)];
    hitbox_add(0, t, p->x + (right ? b.x_right : b.x_left), p->y + b.y, b.width, b.height, 0, HITBOX_SHIELD);
}

void shield_break(Task* t)
{
    int32_t kind = kind_of(t);
    se_play(SE_BREAK, SE_PRIORITY);
    int32_t frames = BREAK_PUSH_KEPT;
    if (kind == 0 || kind == 3) {
        fx_spawn_player_item_burst(kind == 0 ? 0 : 1);
        frames = kind == 0 ? BREAK_PUSH_SMALL : BREAK_PUSH_LARGE;
    }
    player_push_start(ps.facing, frames);
    // Input stays locked for as long as the push task lives; push_destroy sets the mask back to
    // -1.
    input_lock_mask = 0;
    if (kind == 0 || kind == 3)
        inv_add(shield_items[kind], -1, 0);
}

bool shield_after_hit(Task* t)
{
    if (!(flag_words[1] & FW1_SHIELD_UP) || (flag_words[0] & FW0_SHIELD_GONE) || (flag_words[2] & FW2_PASSAGE))
        return false;
    // With life 5, a hit of 3 leaves 2 and the next one gives -1, which breaks the shield. A
    // durability of 0 fails the life test, so such a shield does not break either.
    if (t->damage > 0 && t->life >= 1 && t->life < UNBREAKABLE) {
        t->life -= t->damage;
        if (t->life <= 0) {
            shield_break(t);
            return false;
        }
    }
    return true;
}

void shield_draw(Task* t)
{
    Task* p = player_task;
    AnimInstance* anim = static_cast<AnimInstance*>(t->ptrs[0]);
    if ((flag_words[0] & FW0_NO_SHIELD_DRAW) || !p || player_frozen(p) || !anim)
        return;
    // Key 1 is shown during an attack, key 0 otherwise. The key is set anew in each draw, so the
    // animation does not advance by itself.
    t->work[0] = ps.attack_kind != 0;
    // Base plus side: kind 2 has base 4, so it plays sequence 25 facing right and 24 facing left.
    int32_t sequence = t->ints[0] + (ps.facing != PLAYER_LEFT ? SEQUENCE_RIGHT : SEQUENCE_LEFT);
    if (!anim->set || sequence >= anim->set->sequence_count)
        sequence = 0;
    anim_set_sequence(uint16_t(sequence), anim, uint16_t(t->work[0]));
    gx_set_blend_preset(ALPHA_BLEND);
    anim_draw(t, anim, t->floats[0], 0.0f);
}

// ---- the break push ----

bool push_update(Task* t)
{
    // The broken shield clears this bit as it is destroyed. Raising it again makes item_use_start
    // return early until the push ends.
    if (++t->work[0] == 1)
        flag_words[1] |= FW1_SHIELD_UP;
    float& speed = t->floats[0];
    // Ten frames add 2.5, 2.3 and so on down to 0.7, 16 in all. Over 15 frames the speed reaches 0
    // after the 13th step, for 16.9 in all.
    ps.push_x += t->ints[0] == 0 ? speed : -speed;
    speed -= PUSH_SLOWING;
    if (speed < 0.0f)
        speed = 0.0f;
    return t->work[0] < t->ints[1];
}

void push_destroy(Task*)
{
    flag_words[4] &= ~FW4_PUSHED;
    flag_words[1] &= ~FW1_SHIELD_UP;
    input_lock_mask = -1;
}

}  // namespace

int32_t shield_kind_of(int32_t item)
{
    for (int32_t k = 0; k < 4; k++)
        if (shield_items[k] == item)
            return k;
    return -1;
}

void shield_start(int32_t item, int16_t list)
{
    // Both values must be pushed before task_create; item_use_create finds them as ints[0] and
    // ptrs[0].
    task_push_int(shield_kind_of(item));
    task_push_ptr(ps.anim_weapon_extra);
    task_create(list, item_use_create);
}

void item_use_start()
{
    if (flag_words[1] & FW1_SHIELD_UP)
        return;
    int32_t selected = equipment_table ? equipment_table[EQUIP_SLOT_SUB_WEAPON] : 255;
    if (shield_kind_of(selected) >= 0)
        shield_start(selected, SHIELD_LIST);
}

void item_use_create(Task* t)
{
    int32_t kind = t->ints[0] >= 0 && t->ints[0] < 4 ? t->ints[0] : 0;
    t->work[1] = kind;
    t->work[0] = 0;
    // The pushed kind moves to work[1] because ints[0] is reused here. Kinds 0..3 get bases 0, 2,
    // 4 and 2, so kinds 1 and 3 share their sequences.
    t->ints[0] = kind == 3 ? 2 : 2 * kind;  // the sequence base
    uint16_t durability = 0;
    // The durabilities are values 1, 3, 5 and 7 of the line for kinds 0..3.
    scriptdata_get_number(text_get_line(DURABILITY_TEXT, DURABILITY_LINE), 2 * kind + 1, &durability);
    t->life = durability;
    t->depth = object_depth_base + SHIELD_DEPTH_OFFSET;
    t->state = 0;
    t->view = 2;  // drawn at the player's screen position
    // The post-update keeps it; raised during a swing, the shield is drawn before that.
    t->floats[0] = shield_draw_offset();
    sprite_init_on_system_texture0(&t->sprite);  // the player's own texture
    t->update_fn = shield_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = shield_after_hit;
    t->draw_fn = shield_draw;
    t->post_update_fn = shield_post_update;
    t->destroy_fn = item_use_destroy;
    flag_words[1] |= FW1_SHIELD_UP;
}

void item_use_destroy(Task*)
{
    flag_words[1] &= ~FW1_SHIELD_UP;
}

void player_push_start(int32_t direction, int32_t frames)
{
    task_push_int(direction);
    task_push_int(frames);
    task_create(PUSH_LIST, player_push_create);
}

void player_push_create(Task* t)
{
    t->floats[0] = PUSH_SPEED;
    t->work[0] = 0;
    flag_words[4] |= FW4_PUSHED;
    t->update_fn = push_update;
    t->destroy_fn = push_destroy;
}
