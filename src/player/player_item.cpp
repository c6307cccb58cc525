/*
 * Turns the sub-weapon and use-item buttons into projectiles, shields, the probe and item effects.
 * Each handler reads its selection from the equipment table and holds back while an attack or the
 * other handler's action is under way. A used item may raise its icon through a display task,
 * which follows the player and watches the countdown in the player's work[6]. The item-action bit
 * in flag word 3 ties these together: it blocks a new item use, and the display ends when it is
 * cleared.
 */
#include "player/player_item.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "effects/subweapon.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/shield.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "guardians/bossroom.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/spawn_at.h"

namespace {

enum : int16_t {
    REFILL_LIST = 0,
    TIME_STOP_RING_LIST = 12,
    TIME_STOP_LIST = 1,
};

enum : int32_t {
    ITEM_AMMO_15 = 116,
    ITEM_AMMO_REFILL = 114,
    ITEM_PROBE = 19,
    ITEM_NOTHING = 20,
    ITEM_EFFECT = 21,
    ITEM_TIME_STOP = 25,
    ITEM_TIME_STOP_SPENT = 80,
    NO_ITEM = 255,
    TIME_STOP_FRAMES = 600,
    ITEM_ACTION_FRAMES = 15,
    ITEM_POSE_FRAMES = 4,
    PROBE_DISPLAY = 2,
    PROBE_FRAMES = 10,
    PROBE_BOX_LIMIT = 5,
    PROBE_ATTRIBUTE = 0x10000,
    RAISE_FLAG_FRAMES = 10,
    DISPLAY_SHOW_AT = 10,  // the item-action countdown at which the icon appears
};

constexpr float SE_SHIELD_PITCH = -150.0f;

enum : int {
    SE_PRIORITY = 15,
    SE_SHIELD = 140,
    SE_EFFECT = 57,
    ALPHA_BLEND = 2,
};

// Where a projectile starts, how many may live and what it costs. The x offset depends on the
// facing: kind 9 starts at base_x + 40 facing right and at base_x facing left, both at base_y +
// 30. The ammo field is an inventory item number, not an amount.
struct SubweaponRow {
    float x_right, x_left, y;
    int32_t limit;
    int32_t ammo;
    TaskFn create;
};

// Kinds 8..15. Kind 14 is thrown from the back of the box.
const SubweaponRow subweapon_rows[8] = {
    {40, 0, 20, 3, 107, subweapon_k8_create},
    {40, 0, 30, 2, 108, subweapon_k9_create},
    {20, 20, 40, 2, 109, subweapon_k10_create},
    {20, 20, -10, 2, 110, subweapon_k11_create},
    {40, 0, 20, 1, 111, subweapon_k12_create},
    {40, 0, 20, 1, 112, subweapon_k13_create},
    {0, 40, 10, 3, 113, subweapon_k14_create},
    {35, 5, 20, 1, ITEM_AMMO_15, subweapon_k15_create},
};

PlayerState& ps = player_state;

uint8_t selected(int slot)
{
    // Without a table the answer is 255, which both handlers treat as nothing selected.
    return equipment_table ? equipment_table[slot] : uint8_t(NO_ITEM);
}

// The icon of a use-item held up, 0 for an item that shows none.
int32_t display_kind(int32_t item)
{
    // Items 21 to 28 give icons 3 to 10.
    if (item >= 21 && item <= 28)
        return item - 18;
    switch (item) {
    case 29: case 77: case 78: case 79: return 11;
    case 30: return 12;
    case 31: case 81: return 13;
    case 32: return 14;
    case 33: return 15;
    case 34: return 16;
    case 72: return 17;
    case 73: return 18;
    default: return 0;
    }
}

bool launch(Task* p, int32_t kind)
{
    // The rows are indexed by kind, so their order must follow the kind numbers.
    const SubweaponRow& row = subweapon_rows[kind - SUBWEAPON_FIRST_KIND];
    if (inv_count(row.ammo) == 0 || subweapon_live_count(kind, 0) >= row.limit)
        return false;
    bool right = ps.facing != PLAYER_LEFT;
    int32_t arg = ps.facing;
    // With down held, kind 12 gets its facing plus 2. Kind 14 gets the opposite facing, in line
    // with its swapped x offsets.
    if (kind == 12 && action_held_unlocked(SYSTEM_DOWN))
        arg += 2;
    else if (kind == 14)
        arg = 1 - ps.facing;
    world_spawn_at(p->base_x + (right ? row.x_right : row.x_left), p->base_y + row.y);
    task_push_int(arg);
    // A full object pool makes nothing; only a projectile made (its creator counts
    // itself) costs ammunition.
    const int32_t live = subweapon_live_count(kind, 0);
    slot_spawn(SUBWEAPON_LIST, row.create);
    if (subweapon_live_count(kind, 0) > live)
        inv_add(row.ammo, -1, 1);
    // Counts as a use even if no projectile was made, so the caller still starts the item pose.
    return true;
}

void shield_toggle(int32_t item)
{
    if (flag_words[1] & FW1_SHIELD_UP)
        flag_words[1] &= ~FW1_SHIELD_UP;  // the running shield puts itself away
    else
        shield_start(item, SHIELD_LIST);
    // Full volume, centred, 150 cents down as it stands.
    se_play_entry(se_entry_for_id(SE_SHIELD), SE_SHIELD, SE_PRIORITY, 1.0f, SE_SHIELD_PITCH, 0.5f);
}

void probe_use(Task* p)
{
    // A refusal here is silent: fire still reports a use for the probe.
    if ((flag_words[1] & FW1_SHIELD_UP) || (flag_words[3] & FW3_ITEM_ACTION))
        return;
    p->work[11] = ITEM_PROBE;
    task_create(int16_t(p->list + 1), player_probe_create);
    flag_words[3] |= FW3_ITEM_ACTION;
    ps.item_action = 2;
    p->work[6] = ITEM_ACTION_FRAMES;
    player_item_display_start(PROBE_DISPLAY, int16_t(p->list + 1));
}

// One use of the selection; false when it was refused.
bool fire(Task* p, int32_t item)
{
    if (item >= 8 && item <= 14)
        return launch(p, item);
    if (item == 15) {
        if (inv_count(ITEM_AMMO_15) > 0)
            return launch(p, item);
        // Out of ammunition, the press starts a refill if a refill item is held and none is
        // running. Nothing is thrown, so the result is false.
        if (inv_count(ITEM_AMMO_REFILL) > 0 && !(flag_words[1] & FW1_REFILL_RUNS))
            task_create(REFILL_LIST, world_item_use_create);
        return false;
    }
    if (shield_kind_of(item) >= 0) {
        shield_toggle(item);
        return true;
    }
    if (item == ITEM_PROBE) {
        probe_use(p);
        return true;
    }
    return false;
}

void time_stop_start(Task* p)
{
    for (int32_t v : {200, 200, 255, 255, 0, 0, 0, 0, 1, 0})
        task_push_int(v);
    for (float v : {-10.0f, 1.0f, 640.0f, 0.005f, 1.0f})
        task_push_float(v);
    // The ring task takes the ints and floats pushed above, in their order, so this creation must
    // come before the frame count is pushed for the time stop itself.
    task_set_spawn_pos(int16_t(p->x + 19.0f), int16_t(p->y + 32.0f));
    task_create(TIME_STOP_RING_LIST, fx_time_stop_ring_create);
    task_push_int(TIME_STOP_FRAMES);
    task_create(TIME_STOP_LIST, fx_time_stop_create);
    inv_add(ITEM_TIME_STOP_SPENT, 1, 0);
    // The slot now selects item 80, which starts no effect and has no icon, so a further press
    // does not stop time again.
    equipment_table[EQUIP_SLOT_USE_ITEM] = uint8_t(ITEM_TIME_STOP_SPENT);
}

// ---- the raised-item display ----

bool display_update(Task* t)
{
    Task* p = player_task;
    // The display has no timer of its own; it goes when the item action ends or the player is
    // gone.
    if (!(flag_words[3] & FW3_ITEM_ACTION) || !p)
        return false;
    t->depth = object_depth_base + PLAYER_DEPTH_OFFSET;
    // Stays in force for states not listed below, so the icon is out of view while its task lives
    // on.
    float dx = 640.0f, dy = 480.0f;  // off screen
    switch (p->state) {
    case PLAYER_FALLING: case PLAYER_GROUND: case PLAYER_AIR:
        dx = -2.0f;
        dy = -10.0f;
        break;
    case PLAYER_LADDER:
        dx = 26.0f;
        dy = -10.0f;
        t->depth--;
        break;
    default: break;
    }
    t->x = p->x + dx;
    t->y = p->y + dy;
    t->z = float(t->depth);
    // The countdown starts at 15 and the icon stays hidden until it reads exactly 10. The
    // comparison is for equality, so a change to the counting must not skip that value.
    if (p->work[6] == DISPLAY_SHOW_AT) {
        t->work[0] = 1;
        task_create(t->list, item_raise_flag_create);
    }
    return true;
}

void display_draw(Task* t)
{
    if (!t->work[0])
        return;
    gx_set_blend_preset(ALPHA_BLEND);
    sprite_draw_quad(&t->sprite, t->x, t->y, t->z, 0);
}

// ---- the probe of item 19 ----

bool probe_update(Task* t)
{
    Task* p = player_task;
    // The box is registered on the second of the probe's ten updates only. If five attack boxes
    // are already there, the probe gets none, because the counter moves on regardless.
    if (t->work[0] == 1 && p && hitbox_counts[HITBOX_PLAYER_ATTACK] < PROBE_BOX_LIMIT)
        hitbox_register(HITBOX_PLAYER_ATTACK, 1, p->x + 19.0f, p->y, 2.0f, 48.0f, t, hitbox_next_id(),
                        PROBE_ATTRIBUTE, 0);
    return ++t->work[0] < PROBE_FRAMES;
}

// ---- the flag of a raised item's last frames ----

bool raise_flag_update(Task* t)
{
    return ++t->work[0] < RAISE_FLAG_FRAMES;
}

void raise_flag_destroy(Task*)
{
    // Cleared on destruction, so the bit lasts as long as the task: ten updates when it runs out
    // by itself.
    flag_words[3] &= ~FW3_ITEM_RAISED_LATE;
}

}  // namespace

bool player_device_action_pressed(int action)
{
    int32_t kind = pad_device_kind();
    if (kind == INPUT_KIND_KEYBOARD) {
        uint8_t key = action_bindings.key_set[action];
        return key != ACTION_UNBOUND && key_test_unlocked(key, KEY_PRESSED) != 0;
    }
    // Any device kind other than keyboard and XInput reads the DirectInput set.
    const uint8_t* set = action_bindings.pad_sets[kind == INPUT_KIND_XINPUT ? INPUT_KIND_XINPUT : INPUT_KIND_DINPUT];
    return action_test_code_unlocked(set[action], KEY_PRESSED) != 0;
}

void player_fire_subweapon(Task* p)
{
    if (!ps.attack_kind && !ps.item_action) {
        if (ps.item_pose)
            return;
        if (player_device_action_pressed(ACTION_SUB_WEAPON)) {
            // Stored before the use is tried and put back to 0 if there is no item or the use is
            // refused. A nonzero item_pose thus means a use is under way and blocks both handlers.
            ps.item_pose = selected(EQUIP_SLOT_SUB_WEAPON);
            if (ps.item_pose == NO_ITEM) {
                ps.item_pose = 0;
            } else if (fire(p, ps.item_pose)) {
                p->ints[30] = ITEM_POSE_FRAMES;
            } else {
                ps.item_pose = 0;
            }
        }
    }
    if (!ps.item_pose)
        flag_words[4] &= ~FW4_ITEM_BUTTON;
}

void player_use_item(Task* p)
{
    if (ps.attack_kind || ps.item_pose)
        return;
    if (ps.item_action) {
        // The value set by a use lasts until the next call that gets this far; that call only
        // clears it and starts nothing.
        ps.item_action = 0;
        return;
    }
    if (!player_device_action_pressed(ACTION_ITEM) || (flag_words[3] & FW3_ITEM_ACTION))
        return;
    flag_words[3] |= FW3_ITEM_ACTION;
    int32_t item = selected(EQUIP_SLOT_USE_ITEM);
    p->work[11] = item;
    p->work[6] = ITEM_ACTION_FRAMES;
    if (item == ITEM_NOTHING || item == NO_ITEM) {
        // With nothing selected, the bit set above is taken back at once, or it would block the
        // next press.
        flag_words[3] &= ~FW3_ITEM_ACTION;
        ps.item_action = 0;
        return;
    }
    if (item == ITEM_EFFECT) {
        fx_spawn_item_use_effect(menu_effect_choice);
        if (menu_effect_choice >= 0)
            se_play(SE_EFFECT, SE_PRIORITY);
    } else if (item == ITEM_TIME_STOP) {
        // This changes the table, but the local item is still 25, so icon 7 is shown for this use.
        time_stop_start(p);
    }
    // An item without an icon (80 among them) shows nothing and leaves the
    // raised bit to the update.
    int32_t kind = display_kind(item);
    if (kind == 0)
        return;
    ps.item_action = uint8_t(kind);
    player_item_display_start(kind, int16_t(p->list + 1));
}

void player_item_display_start(int32_t kind, int16_t list)
{
    task_push_int(kind);
    task_create(list, player_item_display_create);
}

void player_item_display_create(Task* t)
{
    int32_t cell = t->ints[0] - 1;
    if (cell < 0)
        cell = 0;
    sprite_init_on_system_texture0(&t->sprite);
    // Icons lie ten to a row, 16 wide and 20 high. Kind 11 is cell 10, the first of the second
    // row, at 478, 308.
    sprite_set_uv_rect(&t->sprite, float(478 + 16 * (cell % 10)), float(288 + 20 * (cell / 10)), 16.0f, 20.0f);
    t->update_fn = display_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = display_draw;
    t->work[0] = 0;
    t->view = 2;  // follows the player's screen position
}

void player_probe_create(Task* t)
{
    // The probe holds the same bit as a shield, which is what makes probe_use refuse a second one.
    flag_words[1] |= FW1_SHIELD_UP;
    t->work[0] = 0;
    t->update_fn = probe_update;
    t->destroy_fn = item_use_destroy;
}

void item_raise_flag_create(Task* t)
{
    flag_words[3] |= FW3_ITEM_RAISED_LATE;
    t->work[0] = 0;
    t->update_fn = raise_flag_update;
    t->destroy_fn = raise_flag_destroy;
}
