/*
 * Shared building blocks that creature tasks call from their callbacks: set-up from a look record,
 * hit boxes, damage, fades, parent links, sounds, models and walker movement. creature_init
 * installs the callbacks; after that, state passes between frames through the task's life, state,
 * work, float and pointer slots, and through its sprite's corner colours, which double as fade
 * counters. creature_after_hit lowers life and, on defeat, sets the dying state; the caller then
 * repeats one of the fade steps until its result says the fade is over. Box and limit tests use
 * screen coordinates, world position less draw_x and draw_y, so the scroll must be refreshed
 * first.
 */
#include "creatures/pattern.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "data/mapfile.h"
#include "effects/fx.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "player/progress.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/objmove.h"
#include "world/walker.h"

namespace {

constexpr int CREATURE_GLOW_STEP = 10;
constexpr float CREATURE_GLOW_GROWTH = 0.04f;
constexpr int CREATURE_LONG_FADE_STEP = 5;
constexpr int32_t CREATURE_FLAG_GLOWS_UNTIL = 20;  // the green fade's glows, every 6 counts from 1
constexpr int32_t CREATURE_FLAG_GLOW_EVERY = 6;
constexpr int32_t CREATURE_FLAG_RED_GLOW_AT = 30;
constexpr int CREATURE_SOUND_FLAG_GLOW = 115;
constexpr float CREATURE_FLAG_GLOW_PITCH = 325.0f;

void creature_sprite_on(SpriteRecord* sprite, CreatureSheet sheet, int field_buffer)
{
    switch (sheet) {
    case CreatureSheet::area1:
        room_init_tile_sprite(sprite, field_buffer);
        break;
    case CreatureSheet::system2:
        sprite_init_on_system_texture2(sprite);
        break;
    default:
        room_init_tile_sprite2(sprite, field_buffer);
        break;
    }
}

// The colour bytes of the channels, on all four corners.
template <typename Fn>
void creature_each_channel(Task* t, uint8_t channels, Fn fn)
{
    // Bits 0 to 2 select bytes 0 to 2, so a mask of 5 changes bytes 0 and 2. Byte 3, the alpha, is
    // out of reach whatever the mask holds; the fades step it themselves.
    for (int c = 0; c < 3; c++)
        if (channels & (1 << c))
            for (auto& corner : t->sprite.corner_colours)
                fn(corner[c]);
}

// The sum is formed as an int, so it cannot wrap before the cap: 253 plus 5 is 258 and is stored
// as 255.
uint8_t creature_add_capped(uint8_t v, int step)
{
    return uint8_t(v + step > 255 ? 255 : v + step);
}

// Compares before subtracting: 3 less 5 gives 0, where a bare byte subtraction would wrap to 254.
uint8_t creature_less_floored(uint8_t v, int step)
{
    return uint8_t(v < step ? 0 : v - step);
}

}  // namespace

bool creature_player_here()
{
    return player_ref_valid && player_ref;
}

bool creature_time_stopped()
{
    return (flag_words[0] & FW0_TIME_STOPPED) != 0;
}

// Fills a new task from its look record. Negative parameter, cell and shift indices in the record
// mean "not used", and the life and facing parameters index the task's own ints.
void creature_init(Task* t, const CreatureLook& look)
{
    t->depth = look.front ? foreground_depth : object_depth_base + look.depth_offset;
    t->z = float(int16_t(t->depth));
    t->layer = look.layer;

    // Both ends of the late field range count. Being late can swap the sheet here and also adds
    // the late shift further down.
    const bool late = t->field_no >= CREATURE_LATE_FIELD_FIRST && t->field_no <= CREATURE_LATE_FIELD_LAST;
    creature_sprite_on(&t->sprite, late && look.late_sheet != CreatureSheet::keep ? look.late_sheet : look.sheet,
                       t->field_buf);
    sprite_set_colours(&t->sprite, look.colour[0], look.colour[1], look.colour[2], look.colour[3]);

    t->update_fn = look.update;
    t->queue_draw_fn = look.queue_draw;
    t->after_hit_fn = look.after_hit;
    t->draw_fn = look.draw;
    t->destroy_fn = look.destroy;
    t->post_update_fn = look.post_update;
    t->pause_mask = look.pause_mask;
    t->life = look.life_param >= 0 ? t->ints[look.life_param] : 1;
    t->state = 0;
    t->anim_seq = 0;

    // Clearing has to come before the facing and the shift pair are written, or it would wipe
    // them. Slots past the given counts keep what they held, so a creature that uses more must
    // raise its count.
    for (int i = 0; i < look.work_slots && i < 32; i++)
        t->work[i] = 0;
    for (int i = 0; i < look.float_slots && i < 32; i++)
        t->floats[i] = 0.0f;

    const bool right = look.facing_param >= 0 && t->ints[look.facing_param] != 0;
    t->work[CREATURE_WORK_FACING] = right ? 1 : 0;
    // When the cells themselves show the facing, the sprite is not mirrored, but the work slot
    // still records right as 1.
    t->orient = right && !look.cells_face ? CREATURE_MIRROR : 0;

    // The shift takes two neighbouring floats, slot and slot + 1, so with 32 floats the last
    // usable start is 30.
    if (look.shift_slot >= 0 && look.shift_slot < 31) {
        float u = 0.0f, v = 0.0f;
        if (look.second_look_cell >= 0 && (flag_words[4] & CREATURE_FW4_SECOND_LOOK))
            anim_get_frame_offset(&u, &v, look.anim_set, uint16_t(look.second_look_cell));
        if (late) {
            u += look.late_shift_u;
            v += look.late_shift_v;
        }
        t->floats[look.shift_slot] = u;
        t->floats[look.shift_slot + 1] = v;
    }
}

// Sets up a task that only updates: no drawing, hit or post-update callbacks. Unlike creature_init
// it leaves the state, work and float slots alone, so the caller must set those it relies on.
void creature_spawner_init(Task* t, TaskBoolFn update)
{
    t->update_fn = update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->pause_mask = CREATURE_PAUSE_MASK;
    t->life = 1;
}

// The facing and the mirror bit flip together so that the drawn side follows the movement. The
// facing must hold 0 or 1 for the exclusive-or to work.
void creature_turn(Task* t)
{
    t->work[CREATURE_WORK_FACING] ^= 1;
    t->orient ^= CREATURE_MIRROR;
}

void creature_register_pair(Task* t, const CreatureBoxes& boxes)
{
    obj_refresh_scroll(t);
    // Rectangles are relative to the task's position. With x 500, draw_x 320 and a box x of -16,
    // the box starts at screen x 164.
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const CreatureRect& b = boxes.body;
    const CreatureRect& c = boxes.contact;
    Task* body_owner = boxes.body_owner ? boxes.body_owner : t;
    // A body meant for a proxy is left out while that proxy has not been made, instead of falling
    // back to the creature. The contact box is registered either way.
    if (!boxes.body_by_proxy || creature_made(boxes.body_owner))
        hitbox_add(0, body_owner, sx + b.x, sy + b.y, b.width, b.height, boxes.body_value, HITBOX_CREATURE_BODY);
    hitbox_register(boxes.contact_category, boxes.contact_value, sx + c.x, sy + c.y, c.width, c.height, t, 0,
                    boxes.contact_attribute, 0);
}

void creature_register_pair(Task* t, CreatureRect rect, int32_t contact_value)
{
    creature_register_pair(t, CreatureBoxes{.body = rect, .contact = rect, .contact_value = contact_value});
}

// Moves the shot by floats 0 and 1, then returns false once its point has left the 640 by 480
// screen, edges included as inside. From screen x 638 a step of 4 gives 642 and false. The
// position stays moved, so ending the shot is up to the caller.
bool creature_shot_fly(Task* t)
{
    obj_refresh_scroll(t);
    t->x += t->floats[0];
    t->y += t->floats[1];
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    return sx >= 0.0f && sx <= 640.0f && sy >= 0.0f && sy <= 480.0f;
}

// The defeat effect is placed at the middle of the body: x -20 with width 40 gives an offset of 0.
// It returns true even after a defeat, so the dying state, not this result, has to end the task.
bool creature_plain_hit(Task* t, CreatureRect body, int32_t dying_state, int32_t drop_kind, int32_t drop_flag)
{
    const HitRule rule = {.spark = body,
                          .dying_state = dying_state,
                          .point_x = body.x + body.width / 2.0f,
                          .point_y = body.y + body.height / 2.0f,
                          .drop_kind = uint8_t(drop_kind),
                          .drop_flag = drop_flag};
    creature_after_hit(t, rule);
    return true;
}

// Pass refresh as false only when the scroll was already refreshed this frame, as
// creature_shot_fly does.
void creature_register_shot_box(Task* t, CreatureRect rect, int32_t value, bool refresh)
{
    if (refresh)
        obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x + rect.x, t->y - t->draw_y + rect.y, rect.width, rect.height, value,
               HITBOX_BLOCKABLE_SHOT);
}

// Returns the follower held in the pointer slot, making a new one if there is none in use. When
// that fails the slot is set to null and null is returned, so the next call tries again.
Task* creature_proxy(Task* t, uint8_t ptr)
{
    Task* proxy = static_cast<Task*>(t->ptrs[ptr]);
    if (!creature_made(proxy)) {
        proxy = obj_attach_follower(t);
        if (!creature_made(proxy))
            proxy = nullptr;
        t->ptrs[ptr] = proxy;
    }
    return proxy;
}

// Runs each frame, struck or not: it first fades the last flash, then weighs the pending damage.
// The order matters, because a new flash set below must stay at 255 until the next call.
CreatureHit creature_after_hit(Task* t, const HitRule& rule)
{
    // Each channel is judged by the first corner alone and subtracted without a floor, so the four
    // corners must move in step and the flash values must be multiples of the fade step.
    uint8_t(&first)[4] = t->sprite.corner_colours[0];
    const uint8_t decay = rule.flash_decay == CREATURE_FLASH_CHANNELS ? rule.flash : rule.flash_decay;
    for (int c = 0; c < 3; c++)
        if ((decay & (1 << c)) && first[c] != 0)
            creature_each_channel(t, uint8_t(1 << c), [](uint8_t& v) { v = uint8_t(v - CREATURE_FADE_STEP); });
    if (rule.fade_ends_here && creature_alpha(t) == 0)
        return CreatureHit::gone;
    if (rule.guard_sound && t->attack_hit == 1)
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
    // Already beaten: further blows must not lower life again or repeat the defeat effect and its
    // drop.
    if (t->life < rule.defeat_below)
        return CreatureHit::none;

    // Damage may be read from another task, such as a proxy carrying the body box, but life is
    // still taken from this one.
    Task* struck = rule.damage_from ? rule.damage_from : t;
    int32_t damage = struck->damage;
    if (damage <= 0 || (rule.ignore_block && struck->hit_kind == CREATURE_BLOCK_ATTACK))
        return CreatureHit::none;
    // The hook may change the damage or cancel it by returning 0 or less, in which case there is
    // no spark, flash or sound.
    if (rule.before_damage) {
        damage = rule.before_damage(t, damage);
        if (damage <= 0)
            return CreatureHit::none;
    }

    if (rule.spark_kind >= 0)
        fx_spawn_hit_spark(struck, t->x + rule.spark.x, t->y + rule.spark.y, rule.spark.width, rule.spark.height,
                           uint8_t(rule.spark_kind));
    t->life -= damage;
    // With defeat_below 1 and life 5, a blow of 4 leaves 1 and only hurts, while a blow of 5
    // leaves 0 and defeats.
    const bool alive = t->life >= rule.defeat_below;
    const bool flash = rule.flash_on == CreatureFlashOn::every_blow ||
                       (rule.flash_on == CreatureFlashOn::killing_blow && !alive) ||
                       (rule.flash_on == CreatureFlashOn::surviving_blow && alive);
    if (flash)
        creature_each_channel(t, rule.flash, [](uint8_t& v) { v = 255; });
    if (alive) {
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        return CreatureHit::hurt;
    }

    t->state = rule.dying_state;
    if (!rule.keep_boxes)
        t->post_update_fn = nullptr;
    // While time is stopped a kill sounds even if the rule does not ask for it, unless quiet_kill
    // is set. effect_first only decides whether the sound comes before or after the effect.
    const bool sound = rule.kill_sound || (creature_time_stopped() && !rule.quiet_kill);
    if (sound && !rule.effect_first)
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    if (rule.defeat_kind >= 0)
        fx_spawn_defeat_effect(rule.defeat_kind, t, rule.drop_kind, 0, t->x + rule.point_x, t->y + rule.point_y,
                               rule.drop_flag);
    if (sound && rule.effect_first)
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    // Without the item, life is put back to 1, so a later slot_release that passes on life reports
    // 1 instead of the spent value.
    if (rule.item63 && inv_count(CREATURE_ITEM_FULL_DEFEAT) == 0)
        t->life = 1;
    return CreatureHit::defeated;
}

// Call once per frame with first set on the opening call only, so the slot is released once. The
// end is an exact test for zero with no floor on the subtraction, so alpha must start as a
// multiple of the fade step. False comes on the call after alpha reaches zero.
bool creature_dying_step(Task* t, bool first)
{
    if (first)
        slot_release(t, t->life);
    if (creature_alpha(t) == 0)
        return false;
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = uint8_t(corner[3] - CREATURE_FADE_STEP);
    return true;
}

// With the item, life is brought down to 0 or below before the release. Without it, life becomes 1
// and the placement's actions are run here.
void creature_item63_release(Task* t)
{
    if (inv_count(CREATURE_ITEM_FULL_DEFEAT) != 0) {
        if (t->life >= 1)
            t->life = 0;
        slot_release(t, t->life);
        return;
    }
    t->life = 1;
    const ObjectSlot* s = t->slot;
    // The slot's state is checked and its actions run before slot_release, while the slot is still
    // held.
    if (s && s->state != SLOT_FREE && s->state != SLOT_RELEASED)
        flag_run_actions(s->placement, 1);
    slot_release(t, t->life);
}

// Fades the creature and a growing copy side by side, and returns true until both are gone. A copy
// alpha of 255 takes 26 steps of 10 and ends at -5, so zero or less has to be read as invisible;
// its scale grows by 1.04 over that time.
bool creature_glow_fade_step(Task* t, bool first, int32_t& copy_alpha, float& copy_scale)
{
    if (first)
        slot_release(t, t->life);
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = creature_less_floored(corner[3], CREATURE_FADE_STEP);
    if (copy_alpha > 0) {
        copy_alpha -= CREATURE_GLOW_STEP;
        copy_scale += CREATURE_GLOW_GROWTH;
    }
    return creature_alpha(t) != 0 || copy_alpha > 0;
}

// Returns the flag's value. On 1 or 2 it also drops the hit and post-update callbacks and sets
// colour byte 0 to zero, the start creature_flag_fade_red counts up from. Each call that reads 2
// spawns another aura, so the caller must stop watching once 1 or 2 comes back.
uint8_t creature_watch_flag(Task* t, int32_t flag, float aura_x, float aura_y)
{
    const uint8_t v = scriptdata_read_flag(flag);
    if (v != 1 && v != 2)
        return v;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    for (auto& corner : t->sprite.corner_colours)
        corner[0] = 0;
    if (v == 2) {
        task_push_ptr(t);
        creature_spawn_at(t->x + aura_x, t->y + aura_y);
        slot_spawn(CREATURE_EFFECT_LIST, fx_parent_aura_create)->view = t->view;
    }
    return v;
}

// The caller supplies a count that rises each frame; glows fall on counts 1, 7, 13 and 19. From
// 255, alpha reaches zero after 51 steps of 5, and the next call returns false.
bool creature_flag_fade_green(Task* t, int32_t count, TaskFn glow)
{
    if (count < CREATURE_FLAG_GLOWS_UNTIL && count % CREATURE_FLAG_GLOW_EVERY == 1) {
        glow(t);
        creature_play_pitched(CREATURE_SOUND_FLAG_GLOW, CREATURE_FLAG_GLOW_PITCH);
    }
    if (creature_alpha(t) == 0)
        return false;
    for (auto& corner : t->sprite.corner_colours) {
        corner[1] = uint8_t(corner[1] + CREATURE_LONG_FADE_STEP);
        corner[3] = uint8_t(corner[3] - CREATURE_LONG_FADE_STEP);
    }
    return true;
}

// Two phases told apart by byte 0 of the first corner: it climbs by 5 to 255, 51 calls from zero,
// and then alpha falls. Since 255 is matched exactly, the byte must start as a multiple of 5.
bool creature_flag_fade_red(Task* t, int32_t count, TaskFn glow)
{
    if (count == CREATURE_FLAG_RED_GLOW_AT)
        glow(t);
    if (t->sprite.corner_colours[0][0] == 255) {
        if (creature_alpha(t) == 0)
            return false;
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(corner[3] - CREATURE_FADE_STEP);
        return true;
    }
    for (auto& corner : t->sprite.corner_colours)
        corner[0] = uint8_t(corner[0] + CREATURE_LONG_FADE_STEP);
    return true;
}

// Green, byte 1 of the first corner, is the phase marker, so rising must include its bit or the
// fade never advances. From green 0, the 51st call returns payout, the next 51 lower an alpha of
// 255 to zero, and the one after returns over. Payout comes once, and not at all if green starts
// at 255.
CreatureFade creature_long_fade_step(Task* t, uint8_t rising, uint8_t late, const TaskRef* others, int other_count)
{
    CreatureFade result;
    if (t->sprite.corner_colours[0][1] < 255) {
        creature_each_channel(t, rising, [](uint8_t& v) { v = creature_add_capped(v, CREATURE_LONG_FADE_STEP); });
        result = t->sprite.corner_colours[0][1] == 255 ? CreatureFade::payout : CreatureFade::runs;
    } else if (creature_alpha(t) == 0) {
        result = CreatureFade::over;
    } else {
        creature_each_channel(t, late, [](uint8_t& v) { v = creature_add_capped(v, CREATURE_LONG_FADE_STEP); });
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = creature_less_floored(corner[3], CREATURE_LONG_FADE_STEP);
        result = CreatureFade::runs;
    }
    // The colours are copied after every step, the last included, so the other tasks fade in time
    // with this one. References that no longer resolve are skipped.
    for (int i = 0; others && i < other_count; i++)
        if (Task* o = others[i].get())
            for (int c = 0; c < 4; c++)
                for (int k = 0; k < 4; k++)
                    o->sprite.corner_colours[c][k] = t->sprite.corner_colours[c][k];
    return result;
}

bool creature_long_fade_paying(Task* t, uint8_t rising, uint8_t late, TaskFn pay_out, const TaskRef* others,
                               int other_count)
{
    const CreatureFade fade = creature_long_fade_step(t, rising, late, others, other_count);
    if (fade == CreatureFade::payout)
        pay_out(t);
    return fade != CreatureFade::over;
}

bool creature_model_long_fade(Task* t, AnimInstance* model, TaskFn pay_out, uint8_t rising, uint8_t late_channels,
                              const CreatureFadeCompanion& companion)
{
    // Read before the step, since the step itself can bring green to 255. The models start
    // tweening only on the calls after the payout.
    const bool late = t->sprite.corner_colours[0][1] == 255;
    switch (creature_long_fade_step(t, rising, late_channels, &companion.task, 1)) {
    case CreatureFade::over:
        return false;
    case CreatureFade::payout:
        pay_out(t);
        return true;
    case CreatureFade::runs:
        break;
    }
    // The tween runs only while the model is on key 0; moving both models to key 1 at its end
    // therefore stops it from repeating.
    if (!late || !model || model->key != 0)
        return true;
    anim_tween_step(companion.model);
    if (anim_tween_step(model)) {
        anim_set_key(1, model);
        anim_set_key(1, companion.model);
    }
    return true;
}

// The serial is stored beside the pointer because a task record can be reused: the pointer alone
// could then name a different task. Both slots of the link must stay reserved for it.
void creature_hold_parent(Task* child, Task* parent, CreatureParentLink link)
{
    child->ptrs[link.ptr] = parent;
    child->work[link.serial] = int32_t(parent ? parent->serial : 0);
}

bool creature_parent_alive(const Task* child, CreatureParentLink link)
{
    return TaskRef(child->ptrs[link.ptr], child->work[link.serial]).alive();
}

void creature_hold_child(Task* parent, Task* child, CreatureParentLink link)
{
    creature_hold_parent(parent, child, link);
}

bool creature_child_done(const Task* parent, CreatureParentLink link)
{
    // The inert record is never active: a child the pool did not give is done.
    return !creature_parent_alive(parent, link);
}

// Clears the pointer before anything else, so a second call finds no parent and cannot lower the
// count twice. The count stops at zero. Returns the parent, or null if it has gone.
Task* creature_report_to_parent(Task* child, CreatureParentLink link, int count_slot, bool run_actions)
{
    Task* parent = TaskRef(child->ptrs[link.ptr], child->work[link.serial]).get();
    child->ptrs[link.ptr] = nullptr;
    if (!parent)
        return nullptr;
    if (count_slot >= 0 && parent->work[count_slot] > 0)
        parent->work[count_slot] -= 1;
    if (run_actions && parent->slot)
        flag_run_actions(parent->slot->placement, 0);
    return parent;
}

// Unlike creature_report_to_parent this keeps the link, so it can be called again.
void creature_parent_actions(const Task* child, CreatureParentLink link)
{
    const Task* parent = TaskRef(child->ptrs[link.ptr], child->work[link.serial]).get();
    if (parent && parent->slot && parent->slot->placement)
        flag_run_actions(parent->slot->placement, 0);
}

void creature_draw_cell(Task* t, uint16_t set, float shift_u, float shift_v, float offset_x, float offset_y)
{
    gx_set_blend_preset(2);
    anim_draw_cell(set, t->anim_seq, t, 0, 1.0f, 1.0f, shift_u, shift_v, offset_x, offset_y);
}

void creature_draw_cell_alpha(Task* t, uint16_t set, uint16_t cell, uint16_t rotation, float scale, float shift_u,
                              float shift_v, float offset_x, float offset_y, uint8_t alpha)
{
    // Only the first corner's alpha is replaced, and it is put back after drawing because the
    // fades use that stored byte as their counter.
    uint8_t& first = t->sprite.corner_colours[0][3];
    const uint8_t kept = first;
    first = alpha;
    anim_draw_cell(set, cell, t, rotation, scale, scale, shift_u, shift_v, offset_x, offset_y);
    first = kept;
}

void creature_play_pitched(int id, float pitch)
{
    creature_play({id, 1.0f, pitch});
}

void creature_play(CreatureSound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, CREATURE_SOUND_PRIORITY, s.volume, s.pitch, 0.5f);
}

void creature_play_sequence(AnimInstance* model, uint16_t seq)
{
    if (!model)
        return;
    anim_set_sequence(creature_model_sequence(model, seq), model, 0);
    anim_set_key(0, model);
}

// Falls back to sequence 0 when there is no model or set, or the number is out of range: with 4
// sequences, 3 stays 3 and 4 becomes 0.
uint16_t creature_model_sequence(const AnimInstance* model, uint16_t seq)
{
    return model && model->set && model->set->sequence_count > seq ? seq : 0;
}

void creature_model_tween_to(AnimInstance* model, uint16_t seq, uint16_t key, int32_t frames)
{
    if (model)
        anim_tween_to_key(model, creature_model_sequence(model, seq), key, frames);
}

void creature_model_set_key(AnimInstance* model, uint16_t key, float speed)
{
    if (!model)
        return;
    anim_set_key(key, model);
    anim_tween_next_key(model, speed);
}

namespace {
constexpr int32_t LADDER_COLUMN = 20, LADDER_HALF = 10, LADDER_AFTER = 120;
constexpr float LADDER_BOX = 40.0f, LADDER_BELOW = 62.0f, LADDER_STEP_DOWN = 20.0f;
constexpr uint8_t LADDER_CELL = 1;
constexpr uint32_t GUARD_BREAKER = 0x20;
constexpr int SOUND_GUARD_BROKEN = 88;

// The column start of the walker's x, moved on by one column when the cell at
// that row has no ladder.
float ladder_column_x(const Task* t, float below)
{
    // An x of 47 gives column start 40; if the cell there is no ladder, 60 is taken without a
    // second test.
    const int32_t n = int16_t(t->x);
    const float c = float(n - n % LADDER_COLUMN);
    return coll_cell_at(c - t->draw_x, t->y - t->draw_y + below) == LADDER_CELL ? c : c + float(LADDER_COLUMN);
}
}  // namespace

bool creature_ladder_half(const Task* t)
{
    return int16_t(t->x) % LADDER_COLUMN < LADDER_HALF;
}

// Decides whether a walker takes a ladder, and lines it up when it does. It must have walked more
// than 120 first. Each direction needs a ladder in reach and two of the ten draws; a failed draw
// for up still lets down be tried.
CreatureLadder creature_ladder_choice(Task* t, int32_t walked)
{
    if (walked <= LADDER_AFTER)
        return CreatureLadder::none;
    if (coll_area_one_at_feet_ahead(t, 0, 0, int32_t(LADDER_BOX), int32_t(LADDER_BOX))) {
        const int r = rng_below(10);
        if (r == 3 || r == 7) {
            t->x = ladder_column_x(t, 0.0f);
            return CreatureLadder::up;
        }
    }
    if (coll_area_one_below_ahead(t, 0, 0, int32_t(LADDER_BOX), int32_t(LADDER_BOX))) {
        const int r = rng_below(10);
        if (r == 5 || r == 9) {
            // The column is looked up before y moves, because the 62 below is measured from the
            // walker's present height.
            t->x = ladder_column_x(t, LADDER_BELOW);
            t->y += LADDER_STEP_DOWN;
            return CreatureLadder::down;
        }
    }
    return CreatureLadder::none;
}

// Opens a window of the given frames when a hit from that direction is accepted, and does not ask
// again while it runs. The result is the task's damage whether or not a window opened; counting
// the window down is left to others, such as creature_walker_frame.
int32_t creature_direction_window(Task* t, int32_t& window, int32_t frames, float vx, float vy)
{
    if (window < 1 && obj_accept_hit_from_direction(t, vx, vy))
        window = frames;
    return t->damage;
}

// A breaker blow empties the guard at once; others wear it by their damage. Strength 30 against
// blows of 12 goes 18, 6, -6 and breaks on the third. Sound and spark play even for zero damage,
// so call it only when a blow has landed.
bool creature_guard_wear(Task* t, int32_t& strength, CreatureRect guard)
{
    if (t->hit_kind == GUARD_BREAKER)
        strength = 0;
    else
        strength -= t->damage;
    const bool broken = strength <= 0;
    se_play(broken ? SOUND_GUARD_BROKEN : CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
    fx_spawn_hit_spark(t, t->x + guard.x, t->y + guard.y, guard.width, guard.height, broken ? 2 : 0);
    return broken;
}

// Both sides have the same shares of the ten draws, on different numbers: two turn, four drop
// first and four step first. Facing right, the last group is 1, 5, 6 and 7.
CreatureHopTry creature_hop_draw(bool right)
{
    const int r = rng_below(10);
    if (right ? (r == 2 || r == 3) : (r == 0 || r == 6))
        return CreatureHopTry::turn;
    if (right ? (r == 0 || r == 4 || r == 8 || r == 9) : (r == 3 || r == 4 || r == 8 || r == 9))
        return CreatureHopTry::drop_first;
    return CreatureHopTry::step_first;
}

bool creature_jump_up_draw(bool right)
{
    const int r = rng_below(10);
    return right ? (r == 1 || r == 3 || r == 5 || r == 7) : (r == 0 || r == 1 || r == 3 || r == 8);
}

// Call once at the start of a walker's frame: it zeroes the motion pair, so any movement must be
// set again afterwards.
void creature_walker_frame(Task* t, int motion, int window)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    t->floats[motion] = 0.0f;
    t->floats[motion + 1] = 0.0f;
    if (t->work[window] > 0)
        t->work[window]--;
}

// Keeps a walker on the ground by adding the floor distance to y. A distance of 4 moves it by 4;
// 10 or more either way starts a fall without moving it. start_fall has already run when falls is
// returned.
CreatureFloor creature_follow_floor(Task* t, CreatureRect box, float bottom, TaskFn start_fall)
{
    constexpr float SNAP = 10.0f;
    const float d = coll_floor_distance(nullptr, t, box.x, box.y, int32_t(box.width), int32_t(box.height));
    if (!(d > -SNAP && d < SNAP)) {
        start_fall(t);
        return CreatureFloor::falls;
    }
    t->y += d;
    // Snapping up past the top of the screen pins the walker to the top edge and starts a fall
    // there.
    if (creature_screen_y(t) < 0.0f) {
        t->y = t->draw_y;
        start_fall(t);
        return CreatureFloor::falls;
    }
    return creature_screen_y(t) > bottom ? CreatureFloor::gone : CreatureFloor::held;
}

// Moves sideways, then holds the walker between screen x 0 and 600. At either limit it returns
// before the wall test.
void creature_walker_drift(Task* t, float step, bool right, CreatureRect wall)
{
    constexpr float SCREEN_RIGHT = 600.0f;
    t->x += right ? step : -step;
    const float sx = creature_screen_x(t);
    if (right ? sx > SCREEN_RIGHT : sx < 0.0f) {
        t->x = t->draw_x + (right ? SCREEN_RIGHT : 0.0f);
        return;
    }
    const float w = coll_wall_distance(nullptr, t, wall.x, wall.y, uint8_t(right), int32_t(wall.width),
                                       int32_t(wall.height));
    // Only a distance against the direction of travel is applied: going right by 3 with a wall
    // distance of -2 leaves a net move of 1, while a positive distance is ignored.
    if (right ? w < 0.0f : w > 0.0f)
        t->x += w;
}
