#include "creatures/attack_emitter.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/subslot.h"
#include "core/task.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

constexpr int ALPHA_FULL = 255;
constexpr int ALPHA_RISE = 15;
constexpr int ALPHA_FALL = 5;
constexpr float BOX_INSET = 5.0f;
constexpr float BOX_SHRINK = 9.0f;
constexpr int BOXED_STATE = 1;  // a body part shown, the base part fading

constexpr int SOUND_SHOWN = 119;
constexpr int SOUND_SHOWN_LOW = 85;
constexpr float SOUND_SHOWN_LOW_VOLUME = 124.0f / 127.0f;
constexpr float SOUND_PITCH = -200.0f;
constexpr int SOUND_PRIORITY = 15;

void play(int id, float volume)
{
    se_play_entry(se_entry_for_id(id), id, SOUND_PRIORITY, volume, SOUND_PITCH, 0.5f);
}

}  // namespace

bool creature198_part_fade_in(SubSlot* s)
{
    Task* owner = static_cast<Task*>(s->ptrs[0]);
    int32_t& counted = owner->work[CREATURE198_WORK_COUNTED];
    int32_t& alpha = s->vars[CREATURE198_PART_VAR_ALPHA].i;
    switch (s->t.i) {
    case CREATURE198_PART_SHOWING:
        if (alpha < ALPHA_FULL) {
            alpha += ALPHA_RISE;
            if (alpha >= ALPHA_FULL) {
                play(SOUND_SHOWN, 1.0f);
                play(SOUND_SHOWN_LOW, SOUND_SHOWN_LOW_VOLUME);
            }
        }
        // An earlier part has gone: fewer were counted before this one.
        if (s->vars[CREATURE198_PART_VAR_PLACE].i > counted)
            s->t.i = CREATURE198_PART_FADING;
        counted++;
        break;
    case CREATURE198_PART_FADING:
        if (alpha > ALPHA_FALL) {
            alpha -= ALPHA_FALL;
            counted++;
        } else {
            s->t.i = CREATURE198_PART_GONE;
        }
        break;
    default:
        break;
    }
    s->vars[CREATURE198_PART_VAR_PLACE].i = counted - 1;
    return true;
}

void creature198_register_part_hitboxes(Task* t)
{
    if (t->work[CREATURE198_WORK_COUNTED] <= 0)
        return;
    obj_refresh_scroll(t);
    const auto* pool = static_cast<const SubSlotPool*>(t->ptrs[CREATURE198_PTR_POOL]);
    if (!pool)
        return;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        // A record never started holds whatever the heap left in it.
        if (!s.active || s.t.i != BOXED_STATE || s.ints[CREATURE198_PART_INT_KIND] == CREATURE198_PART_NO_BOX)
            continue;
        const float side = s.floats[CREATURE198_PART_FLOAT_SIZE] - BOX_SHRINK;
        hitbox_add(0, t, sx + s.floats[CREATURE198_PART_FLOAT_LEFT] + BOX_INSET, sy + s.y + BOX_INSET, side, side,
                   t->ints[CREATURE198_INT_DAMAGE], HITBOX_CREATURE_ATTACK);
    }
}
