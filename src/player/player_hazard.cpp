/*
 * Drains the player's life while a hazard task runs, and holds the freeze, the release from a
 * cling, the button prompt and the sparkle. Each hazard update first follows the water cell at the
 * player, which can change the task's kind and period or end it, then takes life when the period
 * comes round; at zero life it spends the one rescue or starts an end sequence. Freezing swaps the
 * player's callbacks for idle ones, and the frozen after-hit callback puts them back once the
 * frozen bit is clear.
 */
#include "player/player_hazard.h"

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_damage.h"
#include "player/player_end.h"
#include "player/player_pose.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "render/view.h"
#include "world/world.h"

namespace {

constexpr uint32_t HAZARD_PAUSE_MASK = 2;
constexpr int32_t PLAYER_DROWNED = 1001;
constexpr int16_t SEQUENCE_LIST = 4;
constexpr int16_t SPARKLE_LIST = 6;
constexpr int32_t RESCUE_LIFE = 32;
constexpr int32_t DEEP_FROM = 14;    // cells 14 and above are deeper water
constexpr int32_t SHALLOW_PERIOD = 32;
constexpr int32_t GUARDED_PERIOD = 90;

enum : int32_t {
    ITEM_WATER_WARD = 48,  // kind 0 ends at once
    ITEM_DEEP_WARD = 64,   // deep water drains slowly
    EQUIP_RESCUE = 97,     // with 99: one rescue per game
    EQUIP_RESCUE_PAIR = 99,
};

enum : int {
    SE_DRAIN = 89,
    SE_TIMED_DRAIN = 154,
    SE_PRIORITY = 15,
    SE_TIMED_PRIORITY = 16,
    DEATH_MUSIC = 45,
    DEATH_MUSIC_FADE = 6,
};

// Flag-word bits the prompt reads.
enum : uint32_t {
    FW0_PROMPT_OFF = 0x4000,    // word 0
    FW1_PROMPT_OFF = 0x1000000, // word 1
};

Task* live_player()
{
    return player_ref_valid ? player_ref : nullptr;
}

// Goes with hazard_bit: one gives the flag word, the other the bit in it. Both depend only on
// whether the kind is the timed one. follow_water moves between the water kinds alone, so the
// destroy callback clears the same bit that creation set.
uint32_t hazard_bit_word(const Task* t)
{
    return t->ints[HAZARD_INT_KIND] == HAZARD_TIMED ? 1 : 0;
}

uint32_t hazard_bit(const Task* t)
{
    return t->ints[HAZARD_INT_KIND] == HAZARD_TIMED ? uint32_t(FW1_TIMED_DRAIN) : uint32_t(FW0_HAZARD_RUNS);
}

// The item number must not be below EQUIP_FIRST_ITEM, as the index is not checked.
bool equipped(int32_t item)
{
    return equip_flags[item - EQUIP_FIRST_ITEM] != 0;
}

bool rescue_ready()
{
    return equipped(EQUIP_RESCUE) && equipped(EQUIP_RESCUE_PAIR) && !(flag_words[3] & FW3_RESCUE_SPENT);
}

void die(Task* p, int32_t sequence)
{
    // A timed drain can take life below zero, so it is brought back to exactly 0.
    p->life = 0;
    flag_words[0] |= FW0_DYING;
    p->state = PLAYER_DROWNED;
    task_push_int(sequence);
    task_create(SEQUENCE_LIST, player_sequence_create);
    task_kill_tracked();
    bgm_request(DEATH_MUSIC, BGM_MODE_PLAY, DEATH_MUSIC_FADE);
}

// Kinds 0, 1 and 3 change with the water around the player and its items;
// false when the hazard ends.
bool follow_water(Task* t, Task* p)
{
    const uint8_t cell = coll_cell_at(p->x + 19.0f, p->y + 28.0f);
    t->ints[HAZARD_INT_CELL] = cell;
    // Cells 5 to 31 keep the hazard going: 5 to 13 are shallow, 14 to 31 deep.
    if (cell <= 4 || cell >= 32)
        return false;
    int32_t& kind = t->ints[HAZARD_INT_KIND];
    int32_t& period = t->ints[HAZARD_INT_PERIOD];
    const bool deep = cell >= DEEP_FROM;
    switch (kind) {
    case HAZARD_WATER:
        // This ward is looked up for kind 0 only. A deep kind that turns into kind 0 below
        // therefore still drains by the new period in this update and meets the ward in the next.
        if (inv_count(ITEM_WATER_WARD) > 0)
            return false;
        break;
    case HAZARD_DEEP_WATER:
        if (!deep) {
            kind = HAZARD_WATER;
            period = SHALLOW_PERIOD;
        } else if (inv_count(ITEM_DEEP_WARD) > 0) {
            kind = HAZARD_DEEP_GUARDED;
            period = GUARDED_PERIOD;
        }
        break;
    case HAZARD_DEEP_GUARDED:
        if (!deep) {
            kind = HAZARD_WATER;
            period = SHALLOW_PERIOD;
        } else if (inv_count(ITEM_DEEP_WARD) <= 0) {
            kind = HAZARD_DEEP_WATER;
            // Period 1 takes a life point on every update, against one in 90 with the item.
            period = 1;
        }
        break;
    default: break;
    }
    return true;
}

// The replaced callbacks also serve as marks, by which the thaw knows which slots to restore.
// Without a live player nothing is swapped, yet both callers still set the frozen bit.
void freeze_callbacks()
{
    Task* p = live_player();
    if (!p)
        return;
    p->update_fn = player_frozen_update;
    p->after_hit_fn = player_frozen_after_hit;
    p->queue_draw_fn = obj_nop_callback;
    p->draw_fn = obj_nop_callback;
    p->post_update_fn = obj_nop_callback;
}

// Held on the pad by the system action's pad code, or on the keyboard by its key.
bool system_action_held(int32_t kind, int action)
{
    if (kind == INPUT_KIND_KEYBOARD)
        return key_test(0, int(action_key_table[action]), KEY_HELD) != 0;
    return kind >= 0 && kind < ACTION_PAD_KINDS && pad_test(action_pad_table[kind][action], KEY_HELD) != 0;
}

}  // namespace

// ---- hazard ----

void player_hazard_create(Task* t)
{
    t->pause_mask = HAZARD_PAUSE_MASK;
    t->update_fn = player_hazard_update;
    t->destroy_fn = player_hazard_destroy;
    t->work[HAZARD_WORK_FRAMES] = 0;
    flag_words[hazard_bit_word(t)] |= hazard_bit(t);
}

bool player_hazard_update(Task* t)
{
    Task* p = live_player();
    if (!p)
        return false;
    const bool timed = t->ints[HAZARD_INT_KIND] == HAZARD_TIMED;
    if (!timed && !follow_water(t, p))
        return false;

    // Read after follow_water, which may just have changed it.
    const int32_t period = t->ints[HAZARD_INT_PERIOD];
    // The counter starts at 0, so the first update already drains; with period 32 the next drains
    // come at 32 and 64. It is not reset when the kind changes: going from period 1 to 32 at count
    // 40, the next drain is at 64. The test for a positive period also keeps the remainder from
    // dividing by zero.
    if (period > 0 && t->work[HAZARD_WORK_FRAMES] % period == 0) {
        if (timed) {
            p->life -= t->ints[HAZARD_INT_DRAIN];
            se_play(SE_TIMED_DRAIN, SE_TIMED_PRIORITY);
        } else {
            p->life -= 1;
            if (p->life > 0)
                se_play(SE_DRAIN, SE_PRIORITY);
        }
        if (p->life <= 0) {
            if (rescue_ready()) {
                flag_words[3] |= FW3_RESCUE_SPENT;
                p->life = RESCUE_LIFE;
                // The timed drain has already sounded above; the water drain stays silent at zero
                // life, so a rescue sounds it here.
                if (!timed)
                    se_play(SE_DRAIN, SE_PRIORITY);
            } else {
                // Kinds 0, 1 and 3 drown in the first or the second water kind.
                const int32_t kind = t->ints[HAZARD_INT_KIND];
                // Sequence 0 is the death, 1 the first drowning and 2 the deep one, used for both
                // deep kinds.
                die(p, timed ? 0 : kind == HAZARD_WATER ? 1 : 2);
                return false;
            }
        }
    }
    t->work[HAZARD_WORK_FRAMES] += 1;
    return true;
}

void player_hazard_destroy(Task* t)
{
    flag_words[hazard_bit_word(t)] &= ~hazard_bit(t);
}

// ---- freeze ----

void player_freeze()
{
    freeze_callbacks();
    flag_words[1] |= FW1_FROZEN;
    // This clearing is the only difference from player_freeze_keep_flags.
    flag_words[1] &= ~FW1_FREEZE_CLEARS;
}

void player_freeze_keep_flags()
{
    freeze_callbacks();
    flag_words[1] |= FW1_FROZEN;
}

bool player_frozen_update(Task*)
{
    coll_solidbox_begin_frame();
    return true;
}

bool player_frozen_after_hit(Task* p)
{
    // While this returns true the thaw waits, even if the frozen bit is already clear.
    if (player_run_pending_shop())
        return true;
    if (flag_words[1] & FW1_FROZEN)
        return true;
    // Only the slots nobody replaced while the player was frozen get its own back.
    if (p->update_fn == player_frozen_update)
        p->update_fn = player_update;
    if (p->queue_draw_fn == obj_nop_callback)
        p->queue_draw_fn = player_queue_draw;
    if (p->draw_fn == obj_nop_callback)
        p->draw_fn = player_draw;
    if (p->after_hit_fn == player_frozen_after_hit)
        p->after_hit_fn = player_after_hit;
    if (p->post_update_fn == obj_nop_callback)
        p->post_update_fn = player_post_update;
    return true;
}

void player_release_hold()
{
    Task* p = live_player();
    if (!p || (p->state != PLAYER_CLING_LEFT && p->state != PLAYER_CLING_RIGHT))
        return;
    // Moves the player 2 units off the side it clings to. The state must be overwritten after
    // this, because it still tells the side.
    p->x += p->state == PLAYER_CLING_LEFT ? 2.0f : -2.0f;
    p->floats[1] = 0.0f;
    player_set_pose(POSE_AIR, p);
    player_state.move_dir = PLAYER_NO_DIR;
    p->state = PLAYER_AIR;
}

// ---- button prompt ----

void player_draw_button_prompt(Task* p)
{
    SpriteRecord s;
    if (!sprite_init_on_field_texture(&s))
        return;
    // Row 140 is the neutral picture, 176 the one for down and 212 for up; up wins when both are
    // held. The two flag bits do not hide the prompt, they keep it on the neutral row.
    float row = 140.0f;
    const int32_t kind = pad_device_kind();
    if (!(flag_words[1] & FW1_PROMPT_OFF) && !(flag_words[0] & FW0_PROMPT_OFF) && kind != INPUT_KIND_NONE &&
        p->state == PLAYER_FLYING) {
        if (system_action_held(kind, SYSTEM_UP))
            row = 212.0f;
        else if (system_action_held(kind, SYSTEM_DOWN))
            row = 176.0f;
    }
    sprite_set_uv_rect(&s, 246.0f, row, 72.0f, 36.0f);
    s.width = 72.0f;
    s.height = 36.0f;
    sprite_bind_texture(&s);
    gx_set_blend_preset(2);
    sprite_draw_quad(&s, p->x - 18.0f, p->y + 26.0f, float(p->depth), 0);
}

// ---- sparkle ----

void player_sparkle_spawn(float x, float y)
{
    const int a = rng_next() % 8 - 4;
    const int b = rng_next() % 8 - 4;
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    // The scroll turns the screen point into a room position. It must be stored before the spawn
    // that uses it.
    task_spawn_pos.x = x + float(a) + sx;
    task_spawn_pos.y = y + float(b) + sy;
    slot_spawn(SPARKLE_LIST, player_sparkle_create);
}

enum : int {
    SPARKLE_FLOAT_ANGLE = 0,
    SPARKLE_FLOAT_SCALE = 1,
    SPARKLE_WORK_ALPHA = 0,
    SPARKLE_WORK_SPIN = 1,
    SPARKLE_WORK_FADE = 2,
};

void player_sparkle_create(Task* t)
{
    sprite_init_on_system_texture0(&t->sprite);
    sprite_set_uv_rect(&t->sprite, 1000.0f, 214.0f, 18.0f, 18.0f);
    t->depth = object_depth_base + 6;
    t->floats[SPARKLE_FLOAT_ANGLE] = 0.0f;
    t->floats[SPARKLE_FLOAT_SCALE] = 1.0f;
    t->work[SPARKLE_WORK_ALPHA] = 255;
    t->work[SPARKLE_WORK_SPIN] = rng_below(40) - 20;
    // The fade sets the lifetime: at 15 a step, alpha 255 reaches 0 on update 17; at 29 it drops
    // below 0 on the ninth.
    t->work[SPARKLE_WORK_FADE] = rng_below(15) + 15;
    t->update_fn = player_sparkle_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = player_sparkle_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool player_sparkle_update(Task* t)
{
    t->floats[SPARKLE_FLOAT_ANGLE] += float(t->work[SPARKLE_WORK_SPIN]);
    t->work[SPARKLE_WORK_ALPHA] -= t->work[SPARKLE_WORK_FADE];
    // Ending at 0 or below keeps the alpha of a living sparkle within a byte, to which the draw
    // narrows it.
    return t->work[SPARKLE_WORK_ALPHA] > 0;
}

void player_sparkle_draw(Task* t)
{
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(4);  // additive: source alpha over one
    obj_screen_position(t);
    const float x = t->draw_x, y = t->draw_y;
    // Adding 9 gives the centre of the 18 by 18 quad, so the sparkle spins in place.
    math_set_rotation_about(t->floats[SPARKLE_FLOAT_ANGLE], x + 9.0f, y + 9.0f);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(&t->sprite, x, y, float(t->depth), uint8_t(t->work[SPARKLE_WORK_ALPHA]), 0);
    gx_end();
}
