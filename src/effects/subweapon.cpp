#include "effects/subweapon.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"

int8_t subweapon_live_counts[SUBWEAPON_KIND_COUNT];

namespace {

constexpr int SW_SE_PRIORITY = 15;
constexpr float SW_SE_CENTRE = 0.5f;
constexpr float SW_SE_FULL = 1.0f;
constexpr float SW_SE_SOFT = 100.0f / 127.0f;
constexpr int SW_SE_BOUNCE = 104;
constexpr int SW_SE_SPLASH = 99;

constexpr int32_t SW_DEPTH_ABOVE_BASE = 6;
constexpr int32_t SW_LAYER_FALLING = 21;  // kind 10 is drawn by layer
constexpr float SW_WIDEN = 11.0f;         // a box widened toward a wall or behind a turn-back
constexpr float SW_BOUNCE_SPEED = 0.35f;
constexpr uint8_t SW_FADE_STEP = 15;
constexpr float SW_TUMBLE_FALL_STEP = 0.25f;
constexpr float SW_TUMBLE_FALL_MAX = 8.0f;

// The launch sound of each kind 8..15: sound id, volume and pitch, and the pitch
// the companion throws it with.
struct LaunchSound {
    int id;
    float volume, pitch, companion_pitch;
};
constexpr LaunchSound launch_sounds[SUBWEAPON_KIND_COUNT] = {
    {26, SW_SE_FULL, 50.0f, 50.0f}, {26, SW_SE_FULL, 50.0f, 50.0f}, {24, SW_SE_SOFT, 0.0f, 0.0f},
    {50, SW_SE_SOFT, 0.0f, 0.0f},   {1, SW_SE_FULL, -75.0f, -37.5f}, {103, SW_SE_SOFT, 0.0f, 0.0f},
    {1, SW_SE_FULL, -75.0f, -37.5f}, {64, SW_SE_SOFT, 0.0f, 0.0f},
};

bool in_range(int32_t kind)
{
    return kind >= SUBWEAPON_FIRST_KIND && kind < SUBWEAPON_FIRST_KIND + SUBWEAPON_KIND_COUNT;
}

void play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SW_SE_PRIORITY, volume, pitch, SW_SE_CENTRE);
}

// The count is taken first, so it is given back however the projectile ends. The
// companion's kinds 11, 12 and 14 carry no kind word, so their follow-ups give
// nothing back either; its other kinds keep theirs for a destroy that ignores it.
void begin(Task* t, int32_t kind, bool counted)
{
    if (counted)
        subweapon_live_counts[kind - SUBWEAPON_FIRST_KIND]++;
    const bool keeps_word = counted || !(kind == 11 || kind == 12 || kind == 14);
    t->work[SW_WORK_KIND] = keeps_word ? kind : 0;
    t->destroy_fn = counted ? subweapon_release_counted : obj_destroy_release_slot;
}

// Area codes 5..13 are the first medium, 16..24 the second; any other code,
// a solid one among them, is the open.
int32_t medium_of(uint8_t code)
{
    if (code >= 5 && code <= 13)
        return SUBWEAPON_MEDIUM_FIRST;
    if (code >= 16 && code <= 24)
        return SUBWEAPON_MEDIUM_SECOND;
    return SUBWEAPON_MEDIUM_OPEN;
}

}  // namespace

// ================================================================ live counts

void subweapon_reset()
{
    std::memset(subweapon_live_counts, 0, sizeof subweapon_live_counts);
}

int32_t subweapon_live_count(int32_t kind, int32_t def)
{
    return in_range(kind) ? subweapon_live_counts[kind - SUBWEAPON_FIRST_KIND] : def;
}

void subweapon_give_back(int32_t kind)
{
    if (in_range(kind))
        subweapon_live_counts[kind - SUBWEAPON_FIRST_KIND]--;
}

void subweapon_release_counted(Task* task)
{
    subweapon_give_back(task->work[SW_WORK_KIND]);
    slot_release(task, task->life);
}

// ================================================================ the frame

void subweapon_frame_start(Task* t, int32_t kind, const SubweaponValues& v, bool counted)
{
    subweapon_frame_fill(t, kind, v, counted);
    subweapon_launch_sound(kind, counted);
}

void subweapon_launch_sound(int32_t kind, bool counted)
{
    const LaunchSound& s = launch_sounds[kind - SUBWEAPON_FIRST_KIND];
    play(s.id, s.volume, counted ? s.pitch : s.companion_pitch);
}

void subweapon_frame_fill(Task* t, int32_t kind, const SubweaponValues& v, bool counted)
{
    // A reused record keeps its old words, and the frame reads them all from 0.
    std::fill(std::begin(t->work), std::end(t->work), 0);
    std::fill(std::begin(t->floats), std::end(t->floats), 0.0f);

    t->queue_draw_fn = kind == 10 ? drawq_enqueue_layered : drawq_enqueue_self;
    begin(t, kind, counted);
    t->work[SW_WORK_ATTACK_ID] = hitbox_next_id();

    t->depth = kind == 10 || kind == 11 ? foreground_depth : object_depth_base + SW_DEPTH_ABOVE_BASE;
    t->layer = kind == 10 ? SW_LAYER_FALLING : 0;
    t->z = float(int16_t(t->depth));
    t->pause_mask = TASK_PAUSE_TRANSITION;

    sprite_init_on_system_texture0(&t->sprite);
    t->anim_seq = v.cell;
    t->orient = 0;
    t->state = 0;
    t->life = 1;

    const int32_t arg = t->ints[0];
    // Kinds 8, 10 and 13 read an argument of 2 (facing left with down held) as left.
    const bool two_is_left = kind == 8 || kind == 10 || kind == 13;
    t->work[SW_WORK_DIRECTION] = two_is_left ? (arg == 1 || arg >= 3) : arg != 0;

    const int up = inv_count(SUBWEAPON_ITEM_POWER) > 0 ? 1 : 0;
    t->work[SW_WORK_BLEND] = v.blend;
    t->work[SW_WORK_DAMAGE] = v.damage[up];
    t->work[SW_WORK_DURABILITY] = v.durability[up];
    t->work[SW_WORK_ATTRIBUTE] = 0x100 << (kind - SUBWEAPON_FIRST_KIND);
    t->work[SW_WORK_SPIN] = v.spin[up];
    t->floats[SW_FLOAT_BOX_X] = v.box_x;
    t->floats[SW_FLOAT_BOX_Y] = v.box_y;
    t->floats[SW_FLOAT_BOX_W] = v.box_w;
    t->floats[SW_FLOAT_BOX_H] = v.box_h;
    t->floats[SW_FLOAT_DRAW_X] = v.draw_x;
    t->floats[SW_FLOAT_DRAW_Y] = v.draw_y;
    t->floats[SW_FLOAT_SPEED] = t->floats[SW_FLOAT_BASE_SPEED] = v.speed[up];
    obj_refresh_scroll(t);
    t->work[SW_WORK_MEDIUM] = subweapon_medium_at(t);

    t->update_fn = v.update;
    t->after_hit_fn = subweapon_hit_test;
    t->post_update_fn = subweapon_register_hitbox;
    t->draw_fn = subweapon_draw;
}

bool subweapon_frozen()
{
    return (flag_words[3] & SUBWEAPON_FW3_FROZEN) != 0;
}

int32_t subweapon_medium_at(Task* t)
{
    return medium_of(coll_cell_at(t->x - t->draw_x, t->y - t->draw_y));
}

int32_t subweapon_cross_media(Task* t, uint8_t code, int size, float vx, float vy)
{
    const int32_t from = t->work[SW_WORK_MEDIUM];
    // A solid cell is no medium: the object keeps the one it was in.
    if (code & COLL_TERRAIN_BIT)
        return from;
    const int32_t to = medium_of(code);
    if (to == from)
        return from;
    t->work[SW_WORK_MEDIUM] = to;
    // Into the second medium, or out of it into the open, throws the second
    // medium's splash; the rest the first's. Leaving the second sounds lower.
    const uint8_t kind = (to == SUBWEAPON_MEDIUM_SECOND || (from == SUBWEAPON_MEDIUM_SECOND && to == 0)) ? 1 : 0;
    const float pitch = (to == SUBWEAPON_MEDIUM_SECOND || from == SUBWEAPON_MEDIUM_SECOND) ? -75.0f : 0.0f;
    fx_spawn_debris_burst(size, t->depth, t->view, kind, t->x - t->draw_x, t->y - t->draw_y, vx, vy);
    play(SW_SE_SPLASH, SW_SE_FULL, pitch);
    return from;
}

float subweapon_medium_factor(int32_t medium)
{
    switch (medium) {
    case SUBWEAPON_MEDIUM_FIRST: return 0.65f;
    case SUBWEAPON_MEDIUM_SECOND: return 0.4f;
    default: return 1.0f;
    }
}

void subweapon_bounce_off(Task* t)
{
    t->work[SW_WORK_HIT] = 0;
    const bool right = t->work[SW_WORK_DIRECTION] == 1;
    fx_spawn_particle_fan(t->x, t->y, int16_t(right ? 0 : 180), 0);
    t->floats[SW_FLOAT_SPEED] *= SW_BOUNCE_SPEED;
    t->work[SW_WORK_DIRECTION] = right ? 0 : 1;
    t->state = 1;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    se_play(SW_SE_BOUNCE, SW_SE_PRIORITY);
}

void subweapon_spin(Task* t, bool right, int32_t step)
{
    int32_t& rotation = t->work[SW_WORK_ROTATION];
    rotation += right ? step : -step;
    if (rotation >= 360)
        rotation -= 360;
    else if (rotation < 0)
        rotation += 360;
}

void subweapon_tumble(Task* t)
{
    const bool right = t->work[SW_WORK_DIRECTION] == 1;
    const float speed = t->floats[SW_FLOAT_SPEED];
    t->x += right ? speed : -speed;
    subweapon_spin(t, right, t->work[SW_WORK_SPIN]);
    float& fall = t->floats[SW_FLOAT_FALL];
    fall = fall + SW_TUMBLE_FALL_STEP > SW_TUMBLE_FALL_MAX ? SW_TUMBLE_FALL_MAX : fall + SW_TUMBLE_FALL_STEP;
    t->y += fall;
}

bool subweapon_fade(Task* t)
{
    if (t->sprite.corner_colours[0][3] == 0)
        return false;
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = corner[3] > SW_FADE_STEP ? uint8_t(corner[3] - SW_FADE_STEP) : 0;
    return true;
}

bool subweapon_blow_landed(const Task* t)
{
    // The hit pass tells a weapon that its blow landed through attack_hit (a
    // weapon target, or the player struck by a box that hurts it) and its own
    // damage: 1 a creature body, 2 a weapon target, 3 a second target.
    return t->attack_hit > 0 || (t->damage >= 1 && t->damage <= 3);
}

bool subweapon_hit_test(Task* t)
{
    obj_refresh_scroll(t);
    // Only a blow reported through attack_hit (a weapon target struck) turns the
    // projectile, and it comes first, so a projectile whose blow lands in the frame
    // it is struck keeps its durability. Striking a creature body leaves only a 1
    // in damage, which costs durability like a blow taken: a blade with one
    // durability left ends in it.
    if (t->attack_hit > 0) {
        t->work[SW_WORK_HIT] = t->attack_hit;
        return true;
    }
    if (t->damage > 0) {
        t->work[SW_WORK_HIT] = 0;
        return --t->work[SW_WORK_DURABILITY] >= 1;
    }
    return true;
}

void subweapon_register_hitbox(Task* t)
{
    obj_refresh_scroll(t);
    if (subweapon_frozen() || t->work[SW_WORK_DAMAGE] == 0)
        return;
    float x = t->x - t->draw_x + t->floats[SW_FLOAT_BOX_X];
    const float y = t->y - t->draw_y + t->floats[SW_FLOAT_BOX_Y];
    float width = t->floats[SW_FLOAT_BOX_W];
    const bool right = t->work[SW_WORK_DIRECTION] == 1;
    int32_t& hit = t->work[SW_WORK_HIT];
    if (hit == SUBWEAPON_HIT_WALL) {
        // Reaches a target set into the wall; the 1 left behind makes the next
        // update spring back as from a landed blow.
        hit = 1;
        if (!right)
            x -= SW_WIDEN;
        width += SW_WIDEN;
    } else if (hit == SUBWEAPON_HIT_TURN_BACK) {
        hit = 0;
        if (right)
            x -= SW_WIDEN;
        width += SW_WIDEN;
    }
    hitbox_register(HITBOX_PLAYER_ATTACK, t->work[SW_WORK_DAMAGE], x, y, width, t->floats[SW_FLOAT_BOX_H], t,
                    t->work[SW_WORK_ATTACK_ID], t->work[SW_WORK_ATTRIBUTE], 0);
}

void subweapon_draw(Task* t)
{
    gx_set_blend_preset(t->work[SW_WORK_BLEND]);
    anim_draw_cell(SUBWEAPON_ANIM_SET, t->anim_seq, t, uint16_t(t->work[SW_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[SW_FLOAT_DRAW_X], t->floats[SW_FLOAT_DRAW_Y]);
}

// ================================================================ item use

// fx_spawn_item_use_effect: effects/item_word.cpp.
