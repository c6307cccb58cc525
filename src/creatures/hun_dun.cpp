/*
 * Runs a blob that stays put until luck or a blow it survives makes it sink and come up elsewhere,
 * and the clones it leaves behind. hun_dun_find_spot comes first: it cleans the clone table and
 * sets the free entry and the target that make_clone and the sinking state read. make_clone must
 * run before the body moves, since the clone takes the body's position. Body and clone point at
 * each other, so each side checks that the other still exists before using it. Both share the
 * drawing and the fading ring of their defeat.
 */
#include "creatures/hun_dun.h"

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr uint8_t TERRAIN = 0x80;
constexpr uint8_t FULL = 255;
constexpr CreatureRect BOX = {0, 0, 40, 40};
constexpr float DRAW_Y = -10.0f;

// ---- the body's numbers ----
constexpr int32_t IDLE_WAIT = 90;       // idle updates before it tries to clone
constexpr int32_t UNLUCKY_WAIT = 30;    // taken off the idle count after a draw that does not clone
constexpr int32_t NO_SPOT_WAIT = 60;    // ... and after a search without a spot or a free entry
constexpr int32_t IDLE_CELL_EVERY = 6;  // the idle and the clone cells step once the counter is above it
constexpr int32_t SINK_CELL_EVERY = 4;
constexpr uint16_t CELL_IDLE_LAST = 3, CELL_CLONE_FIRST = 4, CELL_CLONE_LAST = 7;
constexpr uint16_t CELL_SUNK = 8, CELL_UP = 11;
constexpr CreatureSound SOUND_SINK = {123, 1.0f, -225.0f};
constexpr int SOUND_DEFEAT = 8;
constexpr float DROP_X = 15.0f, DROP_Y = 20.0f, DROP_W = 10.0f;

// ---- the spot search, in screen pixels ----
constexpr float CENTRE_LEFT = 240.0f, CENTRE_RIGHT = 360.0f;
constexpr float CENTRE_HIGH = 180.0f, CENTRE_HIGH_TO = 200.0f, CENTRE_LOW = 260.0f;
constexpr int ATTEMPTS = 32, ROWS = 9;
// Draws 0..12, so a column lies at most 12 x 20 = 240 pixels from the centre. With the centre held
// to 240..360 the columns stay within 0..600.
constexpr int COLUMN_STEPS = 13;
constexpr float STEP = 20.0f;
constexpr float RIGHTMOST = 600.0f, LOWEST = 420.0f;
constexpr int TAKE_DRAW = 32;
constexpr int32_t FREE_SIZE = 38;
constexpr float FEET_Y = 44.0f;
constexpr float FEET_X[4] = {5, 15, 25, 35};

// The draws of 10 that send the column right and the row up.
bool toward_plus(int r)
{
    return r == 1 || r == 3 || r == 4 || r == 6 || r == 7;
}

// ---- the defeat ring ----
constexpr float RING_W = 40.0f, RING_H = 50.0f;
constexpr float BODY_RING_U = 0.0f, CLONE_RING_U = 160.0f;

constexpr CreatureParentLink BODY_LINK = {HUN_DUN_CLONE_PTR_BODY, HUN_DUN_CLONE_WORK_BODY_SERIAL};

const CreatureLook body_look = {
    .anim_set = HUN_DUN_SET,
    .work_slots = 4,
    .float_slots = 2,
    .update = hun_dun_update,
    .after_hit = hun_dun_hit,
    .draw = hun_dun_draw,
    .post_update = hun_dun_post_update,
};

const CreatureLook clone_look = {
    .anim_set = HUN_DUN_SET,
    .colour = {0, 0, 0, 0},
    .life_param = 2,
    .work_slots = 1,
    .update = hun_dun_clone_update,
    .after_hit = hun_dun_clone_hit,
    .draw = hun_dun_clone_draw,
    .destroy = hun_dun_clone_destroy,
    .post_update = hun_dun_clone_post_update,
};

int32_t& timer(Task* t)
{
    return t->work[HUN_DUN_WORK_TIMER];
}

// The idle and clone cells: first..last, round again.
void step_cells(Task* t, uint16_t first, uint16_t last)
{
    if (!creature_timer_over(t, IDLE_CELL_EVERY))
        return;
    // A cell outside the range also goes to first, which takes care of one left by another state:
    // with 4..7, both 7 and 0 lead to 4.
    t->anim_seq = t->anim_seq >= last || t->anim_seq < first ? first : uint16_t(t->anim_seq + 1);
}

// A table entry that still holds a clone of this body.
bool holds_clone(const Task* body, const Task* c)
{
    // The pointer alone proves nothing, because the slot may have been given to another task
    // since. It has to be active, end through the clone's destroy function and hold this very body
    // as its living parent.
    return c->active && c->destroy_fn == hun_dun_clone_destroy && creature_parent_alive(c, BODY_LINK) &&
           c->ptrs[HUN_DUN_CLONE_PTR_BODY] == body;
}

// Takes the spot's top left corner in screen pixels. The 38-pixel square, one pixel inside the
// 40-pixel box, must be open, and all four foot points 44 pixels down must hit terrain, so a ledge
// that carries only part of the body is refused.
bool free_standing(float column, float row)
{
    if (coll_rect_solid(column + 1.0f, row + 1.0f, FREE_SIZE, FREE_SIZE) >= TERRAIN)
        return false;
    for (float fx : FEET_X)
        if (coll_cell_at(column + fx, row + FEET_Y) < TERRAIN)
            return false;
    return true;
}

// A good candidate is taken with a further draw below the attempt.
bool take(float column, float row, int attempt)
{
    // The chance grows with the attempt: attempt 0 takes nothing, 16 takes half of the good
    // candidates and 31 takes 31 in 32. The draw is made only for a candidate that can be stood
    // on.
    return free_standing(column, row) && rng_below(TAKE_DRAW) < attempt;
}

// Leaves a clone at the body's place in the free entry; a full pool gives none.
void make_clone(Task* t)
{
    // Needs a free entry of at least 0, which can_clone has checked. The pushes must keep this
    // order, as the clone reads them back as ints 0 to 3: facing, table entry, life and contact
    // damage.
    const int32_t entry = t->work[HUN_DUN_WORK_FREE_ENTRY];
    task_push_int(t->ints[0]);
    task_push_int(entry);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    Task* c = slot_spawn(t->list, hun_dun_clone_create);
    if (!creature_made(c))
        return;
    c->view = t->view;
    t->ptrs[entry] = c;
    t->work[HUN_DUN_WORK_LIVE_CLONES] += 1;
}

bool can_clone(const Task* t, bool found)
{
    // A spot may be found while no entry is free: with p3 at 20 and sixteen clones in the table
    // the search still runs, but the free entry stays -1.
    return found && t->work[HUN_DUN_WORK_FREE_ENTRY] >= 0;
}

void sink(Task* t)
{
    timer(t) = 0;
    t->work[HUN_DUN_WORK_IDLE] = 0;
    t->state = HUN_DUN_SINKING;
    t->anim_seq = CELL_UP;
}

void idle(Task* t)
{
    if (t->work[HUN_DUN_WORK_LIVE_CLONES] < t->ints[2]) {
        int32_t& idle = t->work[HUN_DUN_WORK_IDLE];
        idle += 1;
        // The first draw comes on update 91, with 3 chances in 10. A miss puts the count at 61, so
        // the next draw follows 30 updates later; a failed search puts it at 31, for a wait of 60.
        if (idle > IDLE_WAIT) {
            const int r = rng_below(10);
            if (r == 2 || r == 5 || r == 8) {
                if (can_clone(t, hun_dun_find_spot(t))) {
                    make_clone(t);
                    sink(t);
                    creature_play(SOUND_SINK);
                } else {
                    idle -= NO_SPOT_WAIT;
                }
            } else {
                idle -= UNLUCKY_WAIT;
            }
        }
    }
    // sink may just have set cell 11 and the new state; stepping the idle cells then would throw
    // the body back to cell 0.
    if (t->state == HUN_DUN_IDLE)
        step_cells(t, 0, CELL_IDLE_LAST);
}

// The body and the swelling ring, both from the texel rectangle at (u, 0).
void draw_ring(Task* t, float u, int32_t ring_alpha, float scale)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_begin(0x80, 8);
    sprite_set_uv_keep_size(&s, u, 0.0f, RING_W, RING_H);
    s.width = RING_W;
    s.height = RING_H;
    sprite_emit_quad(&s, sx, sy + DRAW_Y, t->z, creature_alpha(t), t->orient);
    // Growing from the corner would push the ring right and down, so half of the growth is taken
    // off the position. At scale 1.5 it is 60 x 75 and starts 10 pixels further left and 12.5
    // higher.
    s.width = RING_W * scale;
    s.height = RING_H * scale;
    sprite_emit_quad(&s, sx - (s.width - RING_W) / 2.0f, sy - (s.height - RING_H) / 2.0f + DRAW_Y, t->z,
                     uint8_t(ring_alpha), t->orient);
    gx_end();
}

void draw(Task* t, bool dying, float ring_u)
{
    gx_set_blend_preset(4);
    if (dying) {
        draw_ring(t, ring_u, t->work[HUN_DUN_WORK_RING_ALPHA], t->floats[HUN_DUN_FLOAT_RING_SCALE]);
        return;
    }
    if (creature_alpha(t) == 0)
        return;
    anim_draw_cell(HUN_DUN_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, DRAW_Y);
}

bool ring_fade(Task* t, bool first)
{
    return creature_glow_fade_step(t, first, t->work[HUN_DUN_WORK_RING_ALPHA], t->floats[HUN_DUN_FLOAT_RING_SCALE]);
}

// Both pay out in their own dying update (a clone gives nothing).
HitRule hit_rule(int32_t dying_state)
{
    return HitRule{.spark = BOX,
                   .flash_on = CreatureFlashOn::surviving_blow,
                   .dying_state = dying_state,
                   .defeat_kind = -1};
}

}  // namespace

// ---- the body ----

void hun_dun_create(Task* t)
{
    creature_init(t, body_look);
    t->work[HUN_DUN_WORK_IDLE] = 0;  // the pattern's facing slot: here the idle count
    t->work[HUN_DUN_WORK_RING_ALPHA] = FULL;
    t->floats[HUN_DUN_FLOAT_RING_SCALE] = 1.0f;
    // The table must start as nulls, because the search follows every pointer it reaches that is
    // not null.
    for (void*& entry : t->ptrs)
        entry = nullptr;
}

bool hun_dun_find_spot(Task* t)
{
    int32_t& free_entry = t->work[HUN_DUN_WORK_FREE_ENTRY];
    int32_t& live = t->work[HUN_DUN_WORK_LIVE_CLONES];
    free_entry = -1;
    // Without a spot it rises where it sank.
    t->floats[HUN_DUN_FLOAT_TARGET_X] = t->x;
    t->floats[HUN_DUN_FLOAT_TARGET_Y] = t->y;
    const int32_t limit = t->ints[3];
    // At the limit the table is not looked at: the entry stays -1 and the target is the body's own
    // place, so a blow makes it sink and rise where it was.
    if (live >= limit)
        return false;

    int32_t counted = 0;
    for (int32_t i = 0; i < HUN_DUN_CLONES; i++) {
        Task* c = static_cast<Task*>(t->ptrs[i]);
        if (!c) {
            if (free_entry < 0)
                free_entry = i;
        } else if (holds_clone(t, c)) {
            if (++counted > limit)
                break;
        } else {
            // A stale entry is cleared and taken off the count, which is kept from going below 0.
            // It also replaces a free entry found earlier: null at 2 and stale at 5 gives 5.
            t->ptrs[i] = nullptr;
            if (live > 0)
                live -= 1;
            free_entry = i;
        }
    }

    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const float cx = sx < CENTRE_LEFT ? CENTRE_LEFT : sx > CENTRE_RIGHT ? CENTRE_RIGHT : sx;
    const float cy = sy < CENTRE_HIGH ? CENTRE_HIGH_TO : sy > CENTRE_LOW ? CENTRE_LOW : sy;
    for (int j = 0; j < ATTEMPTS; j++) {
        const float h = float(rng_below(COLUMN_STEPS)) * STEP;
        float column;
        if (toward_plus(rng_below(10)))
            column = cx + h > RIGHTMOST ? cx - h : cx + h;
        else
            column = cx - h < 0.0f ? cx + h : cx - h;
        for (int k = 1; k <= ROWS; k++) {
            // For centre 260 and distance 180 the lower row would be 440, past 420, so 80 is
            // tried; its mirror is 440 again and is skipped.
            const float d = STEP * float(k);
            float row;
            if (toward_plus(rng_below(10)))
                row = cy - d < 0.0f ? cy + d : cy - d;
            else
                row = cy + d > LOWEST ? cy - d : cy + d;
            // Not taken: the row on the other side, while it lies on the screen.
            const float mirrored = row == cy - d ? cy + d : cy - d;
            if (!take(column, row, j)) {
                if (mirrored < 0.0f || mirrored > LOWEST || !take(column, mirrored, j))
                    continue;
                row = mirrored;
            }
            t->floats[HUN_DUN_FLOAT_TARGET_X] = column + t->draw_x;
            t->floats[HUN_DUN_FLOAT_TARGET_Y] = row + t->draw_y;
            return true;
        }
    }
    free_entry = -1;
    return false;
}

bool hun_dun_update(Task* t)
{
    obj_refresh_scroll(t);
    timer(t) += 1;
    switch (t->state) {
    case HUN_DUN_IDLE:
        idle(t);
        return true;
    case HUN_DUN_SINKING:
        if (!creature_timer_over(t, SINK_CELL_EVERY))
            return true;
        t->anim_seq -= 1;
        if (t->anim_seq < CELL_SUNK) {
            t->x = t->floats[HUN_DUN_FLOAT_TARGET_X];
            t->y = t->floats[HUN_DUN_FLOAT_TARGET_Y];
            t->anim_seq = CELL_SUNK;
            t->state = HUN_DUN_RISING;
        }
        return true;
    case HUN_DUN_RISING:
        if (!creature_timer_over(t, SINK_CELL_EVERY))
            return true;
        t->anim_seq += 1;
        if (t->anim_seq > CELL_UP) {
            t->state = HUN_DUN_IDLE;
            t->work[HUN_DUN_WORK_IDLE] = 0;
            t->anim_seq = 0;
        }
        return true;
    default: {
        const bool first = creature_alpha(t) == FULL;
        if (first) {
            se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
            drop_spawn(t, t->ints[1], 0, t->ints[5], t->x + DROP_X, t->y + DROP_Y, DROP_W);
        }
        return ring_fade(t, first);
    }
    }
}

bool hun_dun_hit(Task* t)
{
    if (creature_after_hit(t, hit_rule(HUN_DUN_DEFEATED)) != CreatureHit::hurt)
        return true;
    obj_refresh_scroll(t);
    // The search also stores the target that sink leads to. Unlike the idle state, the body goes
    // down even when no clone can be made.
    if (can_clone(t, hun_dun_find_spot(t)))
        make_clone(t);
    sink(t);
    return true;
}

void hun_dun_post_update(Task* t)
{
    if (t->state == HUN_DUN_IDLE)
        creature_register_pair(t, BOX, t->ints[4]);
}

void hun_dun_draw(Task* t)
{
    draw(t, t->state == HUN_DUN_DEFEATED, BODY_RING_U);
}

// ---- a clone ----

void hun_dun_clone_create(Task* t)
{
    creature_init(t, clone_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[HUN_DUN_CLONE_PTR_BODY]), BODY_LINK);
    t->floats[HUN_DUN_FLOAT_RING_SCALE] = 1.0f;
    t->work[HUN_DUN_WORK_RING_ALPHA] = FULL;
    t->anim_seq = CELL_CLONE_FIRST;
}

bool hun_dun_clone_update(Task* t)
{
    obj_refresh_scroll(t);
    timer(t) += 1;
    // The link is checked first, since the body's life may be read only while the body exists.
    // Either test sends the clone to its dying state in this same update, whatever it was doing.
    if (!creature_parent_alive(t, BODY_LINK) || static_cast<Task*>(t->ptrs[HUN_DUN_CLONE_PTR_BODY])->life < 1)
        t->state = HUN_DUN_CLONE_DYING;
    step_cells(t, CELL_CLONE_FIRST, CELL_CLONE_LAST);
    switch (t->state) {
    case HUN_DUN_CLONE_FADING_IN:
        // Testing before the addition keeps the byte from wrapping: with a step of 8, say, 250
        // would become 2, but is set to 255.
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(corner[3] > FULL - CREATURE_FADE_STEP ? FULL : corner[3] + CREATURE_FADE_STEP);
        if (creature_alpha(t) == FULL)
            t->state = HUN_DUN_CLONE_THERE;
        return true;
    case HUN_DUN_CLONE_THERE:
        return true;
    default: {
        const bool first = creature_alpha(t) == FULL;
        if (first)
            se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
        t->anim_seq = 0;
        return ring_fade(t, first);
    }
    }
}

bool hun_dun_clone_hit(Task* t)
{
    creature_after_hit(t, hit_rule(HUN_DUN_CLONE_DYING));
    return true;
}

void hun_dun_clone_post_update(Task* t)
{
    if (t->state == HUN_DUN_CLONE_THERE)
        creature_register_pair(t, BOX, t->ints[3]);
}

void hun_dun_clone_draw(Task* t)
{
    draw(t, t->state == HUN_DUN_CLONE_DYING, CLONE_RING_U);
}

void hun_dun_clone_destroy(Task* t)
{
    if (Task* body = creature_report_to_parent(t, BODY_LINK, HUN_DUN_WORK_LIVE_CLONES, false)) {
        const int32_t entry = t->ints[1];
        // The entry is emptied only if it still points to this clone; were it given to a newer
        // one, that clone would be lost from the table.
        if (entry >= 0 && entry < HUN_DUN_CLONES && body->ptrs[entry] == t)
            body->ptrs[entry] = nullptr;
    }
    slot_release(t, t->life);
}
