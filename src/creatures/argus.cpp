/*
 * Runs the giant as a three-state machine over one model: walking steps it from key to key, a
 * defeating blow sends it to sinking, and the end of the tween into the death pose starts the
 * fade. Each update refreshes the scroll, runs the state and then pushes the player; a separate
 * post-update registers the hit boxes while life is left. The hit handler and the states share one
 * counter, in which 255 asks sinking to do its entry work once.
 */
#include "creatures/argus.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "render/gx.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float SHOVE_AT = 100.0f;  // the player stays this far right of the screen x
constexpr int32_t SLOW_KEY_FRAMES = 9;  // keys 0 and 3 move only after this many frames
// The step per frame of each walking key.
constexpr float KEY_STEP[6] = {0.577f, 2.2f, 0.0f, 0.3f, 4.5f, 0.0f};
constexpr int32_t SINK_FRAMES = 40;
constexpr int32_t FIRST_SINKING = 255;
constexpr uint16_t SEQ_DEATH = 1;

constexpr CreatureRect CONTACT = {40, 0, 80, 200};
constexpr CreatureRect BODY = {40, 0, 70, 200};
constexpr float HALF = 100.0f;
constexpr CreatureRect SPARK = {40, 10, 70, 100};

// Footfalls at keys 2 and 5: sound, a shake and dust under the foot.
constexpr int SOUND_STEP = 17;
constexpr int32_t SHAKE_FRAMES = 10;
constexpr int16_t PARTICLE_LIST = 16;
constexpr int32_t PARTICLE_CLASS = 6;
constexpr CreatureRect DUST_KEY2 = {90, 180, 50, 40};
constexpr CreatureRect DUST_KEY5 = {56, 180, 44, 40};

constexpr int SOUND_DEATH = 8;
constexpr int SOUND_RED = 138;
constexpr float RED_PITCH = -75.0f;

constexpr float DROP_X = 40.0f, DROP_Y = 100.0f, DROP_WIDTH = 100.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
struct Rising {
    uint8_t variant;
    float dx, dy;
};
constexpr Rising RISING[] = {
    {0, 57, 13}, {1, 72, 8}, {2, 59, 61}, {3, 88, 65}, {0, 51, 120}, {1, 102, 129}, {3, 55, 176}, {2, 112, 174},
};

const CreatureLook argus_look = {
    .depth_offset = 4,
    .sheet = CreatureSheet::area1,
    .life_param = 2,
    .facing_param = -1,
    .update = argus_update,
    .after_hit = argus_hit,
    .draw = argus_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = argus_post_update,
};

// The result can be null, so code that reads through it tests it first.
AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[ARGUS_PTR_MODEL]);
}

void footfall(Task* t, const CreatureRect& dust)
{
    se_play(SOUND_STEP, CREATURE_SOUND_PRIORITY);
    fade_start_shake(SHAKE_FRAMES);
    fx_spawn_burst_particles(PARTICLE_LIST, t->view, PARTICLE_CLASS, t->x + dust.x, t->y + dust.y, dust.width,
                             dust.height);
}

// The counter goes up before it is tested, so keys 0 and 3 hold still for nine frames and move
// from the tenth. Keys 2 and 5 have a step of 0, so the body rests while the foot is down.
void walking(Task* t)
{
    AnimInstance* m = model(t);
    const int32_t count = ++t->work[ARGUS_WORK_COUNT];
    const uint16_t key = m ? m->key : 0;
    if (key < 6 && ((key != 0 && key != 3) || count > SLOW_KEY_FRAMES))
        t->x += KEY_STEP[key];
    if (!m || !anim_tween_step(m))
        return;
    // Reached only when the tween into the current key has ended. The counter restarts with the
    // new key, and the footfall belongs to this change, so it happens once per key and not on
    // every frame of it.
    anim_set_key(uint16_t(key + 1), m);
    anim_tween_next_key(m, 1.0f);
    t->work[ARGUS_WORK_COUNT] = 0;
    if (m->key == 2)
        footfall(t, DUST_KEY2);
    else if (m->key == 5)
        footfall(t, DUST_KEY5);
}

void sinking(Task* t)
{
    // Clearing the mark first keeps the slot release and the sound from repeating while the tween
    // runs on.
    if (t->work[ARGUS_WORK_COUNT] == FIRST_SINKING) {
        t->work[ARGUS_WORK_COUNT] = 0;
        slot_release(t, t->life);
        se_play(SOUND_DEATH, CREATURE_SOUND_PRIORITY);
    }
    AnimInstance* m = model(t);
    // Holds the state until the tween begun in argus_hit ends; without a model the fade starts in
    // this same update.
    if (m && !anim_tween_step(m))
        return;
    t->state = ARGUS_FADING;
    for (auto& c : t->sprite.corner_colours)
        c[0] = 0;
    // With the handler gone, a late blow cannot send the fading body back to sinking.
    t->after_hit_fn = nullptr;
    t->work[ARGUS_WORK_COUNT] = 0;
    if (m) {
        anim_set_sequence(m->set->sequence_count > SEQ_DEATH ? SEQ_DEATH : 0, m, 0);
        anim_tween_next_key(m, 1.0f);
    }
    creature_play_pitched(SOUND_RED, RED_PITCH);
}

// Handed to creature_model_long_fade as a callback, which decides when it runs. Only the low bytes
// of the first two parameters count: 0x102 is read as 2.
void pay_out(Task* t)
{
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
    drop_spawn(t, t->ints[0] & 0xFF, t->ints[1] & 0xFF, 0, t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
}

bool fading(Task* t)
{
    return creature_model_long_fade(t, model(t), pay_out);
}

// A blow that the target box stopped: it clinks, and nothing else counts.
int32_t no_damage(Task*, int32_t)
{
    return 0;
}

// Boxes are placed in screen coordinates, hence the subtracted scroll. The separate offset and
// height let one rectangle be registered in slices.
void add_box(Task* t, const CreatureRect& r, float dy, float height, int32_t value, int32_t category)
{
    hitbox_add(0, t, t->x - t->draw_x + r.x, t->y - t->draw_y + r.y + dy, r.width, height, value, category);
}

}  // namespace

void argus_create(Task* t)
{
    t->ptrs[ARGUS_PTR_MODEL] = anim_create(ARGUS_SET);
    creature_init(t, argus_look);
    t->floats[0] = 0.0f;
    t->floats[1] = 0.0f;
    if (AnimInstance* m = model(t)) {
        anim_set_sequence(0, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, 1.0f);
    }
}

bool argus_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case ARGUS_WALKING:
        walking(t);
        break;
    case ARGUS_SINKING:
        sinking(t);
        break;
    default:
        if (!fading(t))
            return false;
        break;
    }
    // The shove: the player never stands left of the giant's front.
    const float front = t->x - t->draw_x + SHOVE_AT;
    // Both sides are screen positions: at x 500 with a scroll of 300 the front is 300, so a player
    // at 280 is put at 300. The life test ends the push as soon as the giant is defeated.
    if (t->life > 0 && player_ref_valid && player_ref && front > player_ref->x)
        player_ref->x = front;
    return true;
}

void argus_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    obj_refresh_scroll(t);
    add_box(t, CONTACT, 0.0f, CONTACT.height, t->ints[3], HITBOX_CREATURE_ATTACK);
    if (equipment_table && equipment_table[EQUIP_SLOT_USE_ITEM] == ARGUS_USE_ITEM) {
        add_box(t, BODY, 0.0f, HALF, 0, HITBOX_CREATURE_BODY);
        // The 200-pixel body is cut at 100: rows 0 to 100 take blows, rows 100 to 200 remain a
        // target that stops them.
        add_box(t, BODY, HALF, HALF, 1, HITBOX_WEAPON_TARGET);
    } else {
        add_box(t, BODY, 0.0f, BODY.height, 1, HITBOX_WEAPON_TARGET);
    }
}

// Chooses per blow whether damage counts: an attack_hit of 1 installs no_damage, which turns the
// amount into 0. Only the defeating blow goes past the early return.
bool argus_hit(Task* t)
{
    const HitRule rule = {.spark = SPARK,
                          .spark_kind = 1,
                          .guard_sound = true,
                          .before_damage = t->attack_hit == 1 ? no_damage : nullptr,
                          .dying_state = ARGUS_SINKING,
                          .defeat_kind = -1};
    if (creature_after_hit(t, rule) != CreatureHit::defeated)
        return true;
    // Must follow creature_after_hit, since walking may have left any count here; sinking looks
    // for this mark.
    t->work[ARGUS_WORK_COUNT] = FIRST_SINKING;
    if (AnimInstance* m = model(t))
        anim_tween_to_key(m, SEQ_DEATH, 0, SINK_FRAMES);
    return true;
}

void argus_draw(Task* t)
{
    gx_set_blend_preset(2);
    if (t->state < ARGUS_FADING) {
        anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
        return;
    }
    // The colour is taken from the texture: rising green and blue leave the body
    // red, the rising red then darkens it.
    gx_set_texture_stage_preset(4);
    anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    // Puts the plain texture stage back, so the fade's colouring does not carry over into later
    // draws.
    gx_set_texture_stage_preset(2);
    gx_set_texture_factor(0);
}
