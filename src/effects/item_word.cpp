/*
 * Spells a word in letters that fly out one after another from the player, slow to a drift and
 * fade together. The word task owns a pool with one sub-slot per letter and runs it in every
 * update; letters report back through two counters in the word's work slots, one for those to be
 * drawn and one for those that have slowed. When enough have slowed, the word changes state and
 * spawns a screen state task with the same kind. The letters see that change in their next update
 * and begin to fade.
 */
#include "effects/item_word.h"

#include <cmath>
#include <cstring>

#include "core/drawq.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx_internal.h"
#include "effects/subweapon.h"
#include "gimmicks/flag_timers.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

struct WordSpec {
    const char* letters;
    // Degrees, with 270 pointing up the screen. For "birth" the letters leave at 234, 252, 270,
    // 288 and 306, a fan centred on straight up that reads from left to right.
    int32_t first_angle, step;
};

constexpr WordSpec WORDS[FX_WORD_KINDS] = {
    {"birth", 234, 18},  {"death", 234, 18},  {"marduk", 234, 18}, {"sabbat", 200, 28},    {"mu", 225, 90},
    {"viy", 225, 45},    {"bahrun", 200, 28}, {"wjat", 200, 47},   {"abuto", 200, 37},     {"vetorisa", 200, 20},
};

constexpr float START_X = 20.0f, START_Y = 12.0f;  // from the player's box corner
constexpr float GLYPH_ROW = 440.0f;
constexpr float GLYPH = 40.0f, NARROW_GLYPH = 20.0f;
constexpr float START_SPEED = 2.5f;
constexpr float FLY_DISTANCE = 40.0f;
constexpr float SLOWDOWN = 0.075f;
constexpr float DRIFT_SPEED = 0.25f;
constexpr float FADE_SPEEDUP = 0.25f;
constexpr int32_t ALPHA_STEP = 15;
constexpr int32_t DELAY_PER_LETTER = 5;
constexpr float FLATTEN = 0.6f;
constexpr float SOUND_PITCH = -350.0f;
constexpr int16_t SCREEN_STATE_LIST = 1;

SubSlotPool* word_pool(const Task* t)
{
    return static_cast<SubSlotPool*>(t->ptrs[0]);
}

// Finds the word by pointer and serial together; callers must be ready for a null result.
Task* letter_word(const SubSlot* s)
{
    return TaskRef(s->ptrs[0], s->vars[FX_LETTER_VAR_SERIAL].u).get();
}

// Positions are world coordinates, so the letters do not move with the player or the view.
void letter_move(SubSlot* s)
{
    const float speed = s->floats[FX_LETTER_FLOAT_SPEED];
    s->x += speed * s->floats[FX_LETTER_FLOAT_DX];
    s->y += speed * s->floats[FX_LETTER_FLOAT_DY];
}

}  // namespace

// Returns null for a kind outside the table, which the create function relies on as its range
// check.
const char* fx_item_word_letters(int32_t kind)
{
    return kind >= 0 && kind < FX_WORD_KINDS ? WORDS[kind].letters : nullptr;
}

void fx_spawn_item_use_effect(int32_t kind)
{
    const Task* p = player_ref_valid ? player_ref : nullptr;
    if (!p)
        return;
    world_spawn_at(p->base_x + START_X, p->base_y + START_Y);
    task_push_int(kind);
    slot_spawn(FX_WORD_LIST, fx_item_word_create);
}

void fx_item_word_create(Task* t)
{
    const int32_t kind = t->ints[0];
    t->work[FX_WORD_WORK_COUNTED] = 0;
    t->work[FX_WORD_WORK_SLOWED] = 0;
    // Cleared before anything can return early, so that update, draw and destroy find null and not
    // an old pointer.
    t->ptrs[0] = nullptr;
    sprite_init_on_system_texture1(&t->sprite);
    t->depth = foreground_depth;
    t->z = fx_depth_z(foreground_depth);
    t->layer = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = FX_PAUSE_HELD;
    t->life = 0;
    t->update_fn = fx_item_word_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_item_word_draw;
    t->destroy_fn = fx_item_word_destroy;
    const char* letters = fx_item_word_letters(kind);
    // An unknown kind gets no pool, and the first update then ends the task.
    if (!letters) {
        t->work[FX_WORD_WORK_LAST] = 0;
        t->state = FX_WORD_NONE;
        return;
    }
    const int32_t count = int32_t(std::strlen(letters));
    SubSlotPool* pool = task_subslot_pool_create(count);
    t->ptrs[0] = pool;
    // The index of the last letter, which also serves as the number of slowed letters the word
    // waits for.
    t->work[FX_WORD_WORK_LAST] = count - 1;
    t->state = FX_WORD_BUILDING;
    // The pushes fill the letter's ints with index, character code and angle, in the order the
    // init function reads them.
    for (int32_t i = 0; pool && i < count; i++) {
        world_spawn_at(t->x, t->y);
        task_push_ptr(t);
        task_push_int(i);
        task_push_int(letters[i]);
        task_push_int(WORDS[kind].first_angle + i * WORDS[kind].step);
        task_subslot_start(pool, fx_item_word_letter_init);
    }
}

// Works out the letter's place on the sheet, its direction and its starting delay. Codes must be
// lower-case a to z, as the texture column is computed from them without a check.
void fx_item_word_letter_init(SubSlot* s)
{
    const int32_t code = s->ints[1];
    float u;
    // The letters a to h are 40 wide, i and j only 20, so the row continues at 360 from k on. An
    // m, for example, starts at 440.
    if (code <= 'h')
        u = GLYPH * float(code - 'a');
    else if (code == 'i')
        u = 320.0f;
    else if (code == 'j')
        u = 340.0f;
    else
        u = 360.0f + GLYPH * float(code - 'k');
    s->floats[FX_LETTER_FLOAT_U] = u;
    s->floats[FX_LETTER_FLOAT_V] = GLYPH_ROW;
    s->floats[FX_LETTER_FLOAT_W] = code == 'i' || code == 'j' ? NARROW_GLYPH : GLYPH;
    s->floats[FX_LETTER_FLOAT_H] = GLYPH;
    s->floats[FX_LETTER_FLOAT_SPEED] = START_SPEED;
    const float angle = float(s->ints[2]);
    s->floats[FX_LETTER_FLOAT_ROTATION] = angle - 180.0f;
    const float a = angle * FX_DEG_TO_RAD;
    s->floats[FX_LETTER_FLOAT_DX] = std::cos(a);
    // Vertical speed is cut to 0.6, which turns the circle of directions into a flat ellipse.
    s->floats[FX_LETTER_FLOAT_DY] = FLATTEN * std::sin(a);
    s->vars[FX_LETTER_VAR_DISTANCE].f = 0.0f;
    s->vars[FX_LETTER_VAR_TIMER].i = 0;
    // Letter 0 starts on the first update, letter 1 on the sixth and letter 2 on the eleventh,
    // because the timer has to exceed the delay.
    s->vars[FX_LETTER_VAR_DELAY].i = DELAY_PER_LETTER * s->ints[0];
    s->vars[FX_LETTER_VAR_ALPHA].i = 0;
    const Task* word = static_cast<const Task*>(s->ptrs[0]);
    // Kept beside the pointer so that later updates can tell whether the word is still the same
    // task.
    s->vars[FX_LETTER_VAR_SERIAL].u = word ? word->serial : 0;
    s->t.i = FX_LETTER_WAITING;
    s->update_fn = fx_item_word_letter_update;
    s->destroy_fn = nullptr;
}

// Advances one letter through its states. It adds to the word's draw counter whenever it ends an
// update in a state from flying to fading, the same range the draw accepts. A letter that is gone
// still returns true and keeps its slot.
bool fx_item_word_letter_update(SubSlot* s)
{
    Task* word = letter_word(s);
    if (!word)
        return false;
    int32_t& counted = word->work[FX_WORD_WORK_COUNTED];
    int32_t& alpha = s->vars[FX_LETTER_VAR_ALPHA].i;
    float& speed = s->floats[FX_LETTER_FLOAT_SPEED];
    switch (s->t.i) {
    case FX_LETTER_WAITING:
        if (++s->vars[FX_LETTER_VAR_TIMER].i > s->vars[FX_LETTER_VAR_DELAY].i) {
            s->vars[FX_LETTER_VAR_TIMER].i = 0;
            counted++;
            s->t.i = FX_LETTER_FLYING;
            se_play_entry(se_entry_for_id(FX_WORD_SOUND), FX_WORD_SOUND, FX_SE_PRIORITY, 1.0f, SOUND_PITCH, 0.5f);
        }
        break;
    case FX_LETTER_FLYING:
        // Flight lasts 17 updates, as 16 steps of 2.5 only equal the distance of 40 and do not
        // exceed it. That is also the number of steps of 15 up to 255, so a change to speed or
        // distance leaves letters dimmer or holds them at full alpha.
        if (alpha < 255)
            alpha += ALPHA_STEP;
        // Adds the speed and not the flattened path, so letters slow after the same time in every
        // direction.
        s->vars[FX_LETTER_VAR_DISTANCE].f += speed;
        letter_move(s);
        counted++;
        if (s->vars[FX_LETTER_VAR_DISTANCE].f > FLY_DISTANCE)
            s->t.i = FX_LETTER_SLOWING;
        break;
    case FX_LETTER_SLOWING:
        speed -= SLOWDOWN;
        // Reached after about 30 frames. The speed is held at a slow drift, so an early letter
        // keeps moving while it waits for the others.
        if (speed < DRIFT_SPEED) {
            speed = DRIFT_SPEED;
            s->t.i = FX_LETTER_DRIFTING;
            word->work[FX_WORD_WORK_SLOWED]++;
        }
        letter_move(s);
        counted++;
        break;
    case FX_LETTER_DRIFTING:
        letter_move(s);
        counted++;
        // Ties the fade to the word's state and not to a timer, so letters already drifting start
        // to fade in the same update.
        if (word->state != FX_WORD_BUILDING)
            s->t.i = FX_LETTER_FADING;
        break;
    case FX_LETTER_FADING:
        // The last visible alpha is 15. The letter leaves without being counted, since a letter
        // that is gone is not drawn.
        if (alpha < 16) {
            alpha = 0;
            s->t.i = FX_LETTER_GONE;
            break;
        }
        alpha -= ALPHA_STEP;
        speed += FADE_SPEEDUP;
        letter_move(s);
        counted++;
        break;
    default:
        break;
    }
    return true;
}

// Ends the task at once without a pool, and otherwise when the registered word has no letter left
// to draw.
bool fx_item_word_update(Task* t)
{
    SubSlotPool* pool = word_pool(t);
    if (!pool)
        return false;
    // Reset before the pool runs, as the letters only add to it.
    t->work[FX_WORD_WORK_COUNTED] = 0;
    task_subslot_pool_run(pool);
    if (t->state == FX_WORD_REGISTERED)
        return t->work[FX_WORD_WORK_COUNTED] != 0;
    // One letter fewer than the word has is enough: "birth" waits for four. The last one is then
    // still slowing and fades as soon as it has begun to drift.
    if (t->state == FX_WORD_BUILDING && t->work[FX_WORD_WORK_SLOWED] >= t->work[FX_WORD_WORK_LAST]) {
        t->work[FX_WORD_WORK_SLOWED] = 0;
        t->state = FX_WORD_REGISTERED;
        // Happens once, because the state has just left building and later updates return earlier.
        world_spawn_at(t->x, t->y);
        task_push_int(t->ints[0]);
        slot_spawn(SCREEN_STATE_LIST, gim_screen_state_create);
    }
    return true;
}

void fx_item_word_draw(Task* t)
{
    const int32_t quads = t->work[FX_WORD_WORK_COUNTED];
    const SubSlotPool* pool = word_pool(t);
    if (quads < 1 || !pool)
        return;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    // Four vertices for each counted letter are announced here, so the loop below must accept the
    // same letters that counted themselves.
    gx_begin(GX_QUADS, uint32_t(quads) * 4u);
    int32_t emitted = 0;
    for (int32_t i = 0; i < pool->count && emitted < quads; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i < FX_LETTER_FLYING || s.t.i > FX_LETTER_FADING)
            continue;
        const float w = s.floats[FX_LETTER_FLOAT_W], h = s.floats[FX_LETTER_FLOAT_H];
        sprite_set_uv_rect(&t->sprite, s.floats[FX_LETTER_FLOAT_U], s.floats[FX_LETTER_FLOAT_V], w, h);
        const float px = s.x - sx, py = s.y - sy;
        // Set anew for each letter, about its own centre on the screen, before its quad is
        // emitted.
        math_set_rotation_about(s.floats[FX_LETTER_FLOAT_ROTATION], px, py);
        float left = px - w * 0.5f, top = py - h * 0.5f;
        anim_snap_to_pixel(left, top);
        sprite_emit_quad_transformed(&t->sprite, left, top, t->z, uint8_t(s.vars[FX_LETTER_VAR_ALPHA].i), t->orient);
        emitted++;
    }
    gx_end();
}

// Frees the pool before giving up the slot, and clears the pointer so that nothing reaches the
// freed letters through this task.
void fx_item_word_destroy(Task* t)
{
    task_subslot_pool_free(word_pool(t));
    t->ptrs[0] = nullptr;
    slot_release(t, t->life);
}
