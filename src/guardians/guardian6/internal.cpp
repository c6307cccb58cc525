/*
 * Shared helpers for the guardian's tasks: fading and tinting a sprite through its corner colours,
 * playing sounds, spawning child tasks, stepping key-framed models and drawing cells of one
 * animation set. Single quads go through the same batch routine as groups. A model plays by
 * repeating one cycle: step the tween, and when it ends, set the next key and start the tween
 * toward the one after it.
 */
#include "guardians/guardian6/internal.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "effects/fx.h"
#include "render/fade.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace guardian6 {

Base screen_base(const Task* t)
{
    Base b;
    room_get_scroll(t->view, &b.x, &b.y);
    return b;
}

uint8_t alpha_of(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

void set_alpha(Task* t, uint8_t a)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = a;
}

uint8_t fade_alpha(Task* t, int step)
{
    // The sum is taken as an int so that it can leave the byte range before the clamp: 250 + 17
    // gives 255 instead of wrapping to 11.
    int a = int(alpha_of(t)) + step;
    a = a < 0 ? 0 : a > 255 ? 255 : a;
    set_alpha(t, uint8_t(a));
    return uint8_t(a);
}

void set_rgb(Task* t, uint8_t v)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = c[1] = c[2] = v;
}

void play(int id, float pitch, float volume)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, volume, pitch, 0.5f);
}

Task* spawn_child(const Task* parent, int16_t list, float x, float y, TaskFn creator)
{
    // The position is handed over separately from the spawn, so it has to be set first.
    world_spawn_at(x, y);
    Task* c = slot_spawn(list < 0 ? int16_t(0) : list, creator);
    // The inert record is not a real child, so the parent's view is not written into it.
    if (!task_is_inert(c))
        c->view = parent->view;
    return c;
}

namespace {
const AnimCell* cell_of(uint16_t cell)
{
    const AnimSet* set = anim_set_by_id(219);
    return set && cell < set->cell_count ? &set->cells[cell] : nullptr;
}
}  // namespace

void cell_size(uint16_t cell, float& w, float& h)
{
    const AnimCell* c = cell_of(cell);
    w = c ? c->width : 0.0f;
    h = c ? c->height : 0.0f;
}

void draw_cell_quads(Task* t, const CellQuad* quads, int count)
{
    if (t->sprite.valid == 0)
        return;
    // The vertex count is given before the quads are sent, so this test must stay the same as the
    // skip in the loop below. Of three quads with one at alpha 0, two are drawn and 8 vertices are
    // announced.
    int drawn = 0;
    for (int i = 0; i < count; i++)
        drawn += quads[i].alpha != 0 && cell_of(quads[i].cell) != nullptr;
    if (drawn == 0)
        return;
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_begin(GX_QUADS, uint32_t(4 * drawn));
    for (int i = 0; i < count; i++) {
        const CellQuad& q = quads[i];
        const AnimCell* c = cell_of(q.cell);
        if (!c || q.alpha == 0)
            continue;
        sprite_set_uv_keep_size(&s, c->x, c->y, c->width, c->height);
        // The size comes from the caller and not from the cell, which is how a quad can be
        // stretched or scaled.
        s.width = q.w;
        s.height = q.h;
        if (q.rotation != 0.0f) {
            math_set_rotation_about(q.rotation, q.px, q.py);
            anim_draw_quad_snapped_rotated(&s, q.x, q.y, t->z, q.alpha, t->orient);
        } else {
            anim_draw_quad_snapped(&s, q.x, q.y, t->z, q.alpha, t->orient);
        }
    }
    gx_end();
}

void draw_cell_quad(Task* t, uint16_t cell, float x, float y, float w, float h, uint8_t alpha, float rotation,
                    float px, float py)
{
    const CellQuad q = {cell, x, y, w, h, alpha, rotation, px, py};
    draw_cell_quads(t, &q, 1);
}

AnimInstance* model(const Task* t, int n)
{
    return static_cast<AnimInstance*>(t->ptrs[n]);
}

void next_key(AnimInstance* m, float tempo)
{
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, tempo);
}

void advance(AnimInstance* m, float tempo)
{
    if (m && anim_tween_step(m))
        next_key(m, tempo);
}

void start_sequence(AnimInstance* m, uint16_t n, float tempo)
{
    if (!m)
        return;
    anim_set_sequence(m->set && m->set->sequence_count > n ? n : 0, m, 0);
    anim_tween_next_key(m, tempo);
}

float base_tempo(const Task* t)
{
    // A level of 6 or more would make the tempo 0 or less, as with guardian 0.
    constexpr float TEMPO_MIN = 0.25f;
    // Level 0 gives 1.5 and level 5 gives 0.25, the least allowed; level 6 would give 0 and is
    // raised to 0.25.
    const float tempo = 1.5f - 0.25f * float(t->ints[0]);
    return tempo < TEMPO_MIN ? TEMPO_MIN : tempo;
}

void rumble(Task* t, int32_t frames)
{
    task_push_int(0);
    task_push_int(frames);
    slot_spawn(t->list, rumble_create);
}

void thud(Task* t)
{
    fx_spawn_burst_particles(t->list, t->view, 6, t->x + 150.0f, t->y + 360.0f, 90.0f, 40.0f);
    fade_start_shake(30);
    rumble(t, 20);
}

}  // namespace guardian6
