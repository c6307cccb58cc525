/*
 * Runs a line of parts that crack at random intervals and let go drops that refill a chi-you's
 * life on touching it. The row multiplies chi-you's life once, spawns the parts and holds the
 * budget of drops they share. A part counts down, takes one from that budget, plays its cracking
 * cells and spawns a drop partway through them. A drop falls until it leaves the screen, is ended
 * by a hit, or reaches a living chi-you, when it turns into a shatter animation. Row and drops
 * both find chi-you through the frame's weapon-target boxes, so it must have a box there to be
 * found.
 */
#include "creatures/chi_you_row.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/chi_you.h"
#include "creatures/pattern.h"
#include "gimmicks/gimmick.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

// Names the slots through which a part refers to its row; the same link must go to
// creature_hold_parent at creation and to creature_parent_alive at each check.
constexpr CreatureParentLink ROW_LINK = {CHI_YOU_ROW_PART_PTR_ROW, CHI_YOU_ROW_PART_WORK_SERIAL};
constexpr uint32_t ROW_OBJECT_PAUSE = TASK_PAUSE_TRANSITION;  // the time stop holds neither parts nor drops

// The row.
constexpr float PART_SPACING = 20.0f;
constexpr CreatureRect ROW_BOX = {0, 0, 320, 20};
constexpr int32_t ROW_BOX_VALUE = 1;
constexpr int32_t LIFE_FACTOR = 100;

// The parts: the first wait (draw x 180 + 60), the wait when the budget is spent
// ((draw + 1) x 180) and the rest after a crack (draw x 7 + 20), each a draw of ten.
constexpr int32_t WAIT_STEP = 180, FIRST_WAIT = 60, REST_STEP = 7, REST_WAIT = 20;
// Updates each cracking cell shows; the drop leaves as cell 4 ends.
constexpr int32_t CRACK_CELL_UPDATES[7] = {5, 5, 5, 4, 3, 3, 5};
// Both index CRACK_CELL_UPDATES. Cells 0 to 4 last 5 + 5 + 5 + 4 + 3 = 22 updates, so the drop
// leaves on the 22nd of the crack's 30.
constexpr uint16_t CRACK_DROP_CELL = 4, CRACK_LAST_CELL = 6;
constexpr float DROP_FROM_X = 10.0f, DROP_FROM_Y = 20.0f;

// The drops.
constexpr float FALL_GAIN = 0.125f, FALL_MAX = 5.0f;
constexpr float SCREEN_H = 480.0f;
constexpr CreatureRect DROP_BOX = {-1, -10, 2, 20};
constexpr CreatureRect PROBE = {-2, -5, 4, 10};
constexpr uint8_t HEAL_GREEN = 180;
constexpr int SOUND_BLOCKED = 6;
constexpr CreatureSound SOUND_HEAL = {99, 1.0f, 75.0f};
constexpr CreatureSound SOUND_HEAL_LOW = {152, 1.0f, 50.0f};
constexpr float DROP_DRAW_DX = -2.0f, DROP_DRAW_DY = -10.0f;

// The shatter: a core that fades by 5, two rays from counter 2 turning apart,
// five bobbing sparks; over after 80 updates.
constexpr int32_t SHATTER_UPDATES = 80;
// The two counter bounds are exclusive: rays first turn at counter 4 and first fade at 11. From
// 255 they need 17 fades of 15, so they are gone at 27.
constexpr int CORE_FADE = 5, RAY_FADE = 15, RAYS_FROM = 3, RAYS_FADE_FROM = 10;
constexpr float RAY_START_ANGLE[2] = {300.0f, 240.0f};
constexpr float RAY_TURN[2] = {1.0f, -1.0f};
constexpr float RAY_REACH_STEP[2] = {1.13f, 1.28f};
// A spark rising from 0 reaches 255 after 17 steps, which passes SPARK_FULL, then needs 51 steps
// of 5 to drop below SPARK_GONE.
constexpr int SPARK_RISE = 15, SPARK_FALL = 5, SPARK_FULL = 250, SPARK_GONE = 5;
// The last spark is full at counter 22, holds through 30 and fades from 31 to 81, the very update
// on which the shatter ends. Changing this or the fade speed means changing SHATTER_UPDATES too.
constexpr int32_t LAST_SPARK_HOLDS_UNTIL = 30;
// A spark moves out along the fixed angle direction by reach_step an update while swinging across
// that line by up to bob pixels. A start_angle of 0 or 180 puts it on the line at first, swinging
// to opposite sides.
struct Spark {
    float angle_step, reach_step, direction, bob, start_angle;
    int32_t from;  // the counter it starts after
};
constexpr Spark SPARKS[5] = {
    {8.4f, 1.2f, 294.0f, 18.0f, 0.0f, 8},     {6.4f, 1.02f, 251.0f, 24.0f, 180.0f, 8},
    {1.05f, 0.92f, 232.0f, 16.0f, 180.0f, 10}, {0.86f, 0.78f, 321.0f, 25.0f, 0.0f, 10},
    {2.4f, 2.4f, 270.0f, 22.0f, 180.0f, 5},
};
// Index into SPARKS of the one that holds at full brightness, so it must follow any reordering of
// the table.
constexpr int LAST_SPARK = 4;
struct Window {
    float u, v, size;
};
constexpr Window CORE_WINDOW = {906.0f, 120.0f, 34.0f};
constexpr Window SPARK_WINDOW = {680.0f, 80.0f, 18.0f};
// Half of the two window sizes, 34 and 18, which centres the quads; keep them in step.
constexpr float CORE_HALF = 17.0f, SPARK_HALF = 9.0f;
constexpr float DEG = 3.14159265358979f / 180.0f;

const CreatureLook row_look = {
    .pause_mask = 0,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .update = gim_conditions_hold_update,
    .queue_draw = chi_you_row_find_chi_you,
    .post_update = chi_you_row_post_update,
};

const CreatureLook part_look = {
    .front = true,
    .pause_mask = ROW_OBJECT_PAUSE,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .update = chi_you_row_part_update,
    .draw = chi_you_row_part_draw,
};

const CreatureLook drop_look = {
    .pause_mask = ROW_OBJECT_PAUSE,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = CHI_YOU_ROW_DROP_WORK_SLOTS,
    .float_slots = CHI_YOU_ROW_DROP_FLOAT_SLOTS,
    .update = chi_you_row_drop_update,
    .queue_draw = chi_you_row_drop_queue_draw,
    .after_hit = chi_you_row_drop_hit,
    .draw = chi_you_row_drop_draw,
    .post_update = chi_you_row_drop_post_update,
};

// The first weapon-target box of this frame whose owner is a chi-you and, with a
// probe, overlaps it (screen coordinates); null when there is none.
Task* chi_you_among_targets(const CreatureRect* probe)
{
    // The lists are published first because the array pointer and the count below are both read
    // from the published state.
    hitbox_publish_lists();
    const HitBox* boxes = hitbox_arrays[HITBOX_WEAPON_TARGET];
    for (int32_t i = 0; boxes && i < hitbox_counts[HITBOX_WEAPON_TARGET]; i++) {
        const HitBox& b = boxes[i];
        // The creation function serves as the type test, so boxes owned by any other kind of task
        // are passed over.
        if (b.owner->create_fn != chi_you_create)
            continue;
        if (probe && !math_rects_overlap(b.x, b.y, b.width, b.height, probe->x, probe->y, probe->width, probe->height))
            continue;
        return b.owner;
    }
    return nullptr;
}

// Returns a reference, so callers change the stored alpha in place; the rays' slots are
// consecutive.
int32_t& ray_alpha(Task* t, int k)
{
    return t->work[CHI_YOU_ROW_DROP_WORK_RAY_ALPHA + k];
}
int32_t& spark_alpha(Task* t, int k)
{
    return t->work[CHI_YOU_ROW_DROP_WORK_SPARK_ALPHA + k];
}

// Turns and pushes out each ray still visible. Alpha is tested before the fade, so a ray makes its
// last move on the update that brings it to 0.
void shatter_rays(Task* t, int32_t c)
{
    for (int k = 0; k < 2; k++) {
        int32_t& alpha = ray_alpha(t, k);
        if (alpha <= 0)
            continue;
        t->floats[CHI_YOU_ROW_DROP_FLOAT_RAY_ANGLE + k] += RAY_TURN[k];
        t->floats[CHI_YOU_ROW_DROP_FLOAT_RAY_REACH + k] += RAY_REACH_STEP[k];
        if (c > RAYS_FADE_FROM)
            alpha -= RAY_FADE;
    }
}

// Each spark runs through phase 0 (rising), 1 (fading) and 2 (done), starting on the update after
// its from counter. With from 8, it rises over counters 9 to 25 and fades over 26 to 76.
void shatter_sparks(Task* t, int32_t c)
{
    for (int k = 0; k < 5; k++) {
        const Spark& s = SPARKS[k];
        if (c <= s.from)
            continue;
        int32_t& alpha = spark_alpha(t, k);
        int32_t& phase = t->work[CHI_YOU_ROW_DROP_WORK_SPARK_PHASE + k];
        if (phase == 0) {
            alpha += SPARK_RISE;
            if (alpha > SPARK_FULL)
                phase = 1;
        } else if (phase == 1 && (k != LAST_SPARK || c > LAST_SPARK_HOLDS_UNTIL)) {
            alpha -= SPARK_FALL;
            if (alpha < SPARK_GONE)
                phase = 2;
        }
        // Tested after the phase step, so a spark that has just gone out stops moving at once.
        if (alpha <= 0)
            continue;
        float& angle = t->floats[CHI_YOU_ROW_DROP_FLOAT_SPARK_ANGLE + k];
        angle += s.angle_step;
        if (angle > 360.0f)
            angle -= 360.0f;
        t->floats[CHI_YOU_ROW_DROP_FLOAT_SPARK_REACH + k] += s.reach_step;
    }
}

uint8_t alpha_byte(int32_t alpha)
{
    return uint8_t(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}

void use_window(SpriteRecord& s, const Window& w)
{
    sprite_set_uv_rect(&s, w.u, w.v, w.size, w.size);
}

}  // namespace

// Gives a hundred times the placement life, 30 becoming 3000. The product is formed in 64 bits and
// clamped, so a life of 21474837 or more yields the 32-bit maximum instead of overflowing.
int32_t chi_you_row_raised_life(int32_t placement_life)
{
    const int64_t life = int64_t(placement_life) * LIFE_FACTOR;
    if (life > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (life < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(life);
}

// ---- the row ----

void chi_you_row_create(Task* t)
{
    creature_init(t, row_look);
    t->work[CHI_YOU_ROW_WORK_DROPS] = CHI_YOU_ROW_BUDGET;
    for (int i = 0; i < CHI_YOU_ROW_PARTS; i++) {
        // Position and arguments are set up before slot_spawn for the part about to be made. The
        // int is handed on again by the part to its drops, and the pointer lets the part reach the
        // budget.
        creature_spawn_at(t->x + PART_SPACING * float(i), t->y);
        task_push_int(t->ints[0]);
        task_push_ptr(t);
        slot_spawn(t->list, chi_you_row_part_create);
    }
}

void chi_you_row_post_update(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_add(0, t, creature_screen_x(t) + ROW_BOX.x, creature_screen_y(t) + ROW_BOX.y, ROW_BOX.width,
               ROW_BOX.height, ROW_BOX_VALUE, HITBOX_WEAPON_TARGET);
}

// Sits in the queue_draw slot as a one-time search. It uses the same formula as a drop's refill,
// so a refill restores exactly the life given here.
void chi_you_row_find_chi_you(Task* t)
{
    if (Task* chi_you = chi_you_among_targets(nullptr))
        chi_you->life = chi_you_row_raised_life(chi_you->ints[3]);
    t->queue_draw_fn = nullptr;  // once, found or not; the row is never drawn
}

// ---- the parts ----

void chi_you_row_part_create(Task* t)
{
    creature_init(t, part_look);
    int32_t& timer = t->work[CHI_YOU_ROW_PART_WORK_TIMER];
    // With draws of 0 to 9 the first wait is 60 to 1680 updates, which spreads the parts' cracks
    // over time.
    timer = rng_below(10) * WAIT_STEP + FIRST_WAIT;
    t->orient = rng_below(2) == 1 ? CREATURE_MIRROR : 0;
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[CHI_YOU_ROW_PART_PTR_ROW]), ROW_LINK);
    t->anim_seq = CHI_YOU_ROW_PART_IDLE_CELL;
}

// Waits, cracks through seven cells, rests for one update and waits again. A crack already begun
// does not need the row, so it still finishes and lets its drop go after the row has ended; the
// part then ends at the rest.
bool chi_you_row_part_update(Task* t)
{
    void*& row_ptr = t->ptrs[CHI_YOU_ROW_PART_PTR_ROW];
    // Must come before the row's work is touched below, since the stored pointer alone does not
    // tell whether the row still lives.
    if (row_ptr && !creature_parent_alive(t, ROW_LINK))
        row_ptr = nullptr;  // the row ended: the part ends when it next needs the budget
    Task* row = static_cast<Task*>(row_ptr);
    int32_t& timer = t->work[CHI_YOU_ROW_PART_WORK_TIMER];
    switch (t->state) {
    case CHI_YOU_ROW_PART_WAITING: {
        // Counts down past zero: a timer of 60 lets 60 updates go by and acts on the 61st.
        if (--timer >= 0)
            return true;
        if (!row)
            return false;
        int32_t& drops = row->work[CHI_YOU_ROW_WORK_DROPS];
        if (drops > 0) {
            // Paid when the crack starts, not when the drop leaves, so parts cracking at the same
            // time cannot spend more than the budget.
            drops--;
            timer = 0;
            t->anim_seq = 0;
            t->state = CHI_YOU_ROW_PART_CRACKING;
        } else {
            // With the budget spent the part stays and asks again after 180 to 1800 updates.
            timer = (rng_below(10) + 1) * WAIT_STEP;
        }
        return true;
    }
    case CHI_YOU_ROW_PART_CRACKING:
        // The timer now counts up within one cell. Indexing is in range because this state is
        // entered at cell 0 and left after CRACK_LAST_CELL.
        if (++timer < CRACK_CELL_UPDATES[t->anim_seq])
            return true;
        timer = 0;
        if (t->anim_seq == CRACK_DROP_CELL) {
            creature_spawn_at(t->x + DROP_FROM_X, t->y + DROP_FROM_Y);
            task_push_int(t->ints[0]);
            slot_spawn(t->list, chi_you_row_drop_create);
        }
        if (t->anim_seq == CRACK_LAST_CELL) {
            t->anim_seq = CHI_YOU_ROW_PART_IDLE_CELL;
            t->state = CHI_YOU_ROW_PART_RESTING;
        } else {
            t->anim_seq++;
        }
        return true;
    default:
        if (!row)
            return false;
        // Gives a wait of 20 to 83 updates before the part next asks for a drop.
        timer = rng_below(10) * REST_STEP + REST_WAIT;
        t->state = CHI_YOU_ROW_PART_WAITING;
        return true;
    }
}

void chi_you_row_part_draw(Task* t)
{
    // Only the cracking cells 0 to 6 are drawn; a larger anim_seq shows nothing.
    if (t->anim_seq > CRACK_LAST_CELL)
        return;
    gx_set_blend_preset(4);
    anim_draw_cell(CHI_YOU_SET, uint16_t(t->anim_seq + CHI_YOU_ROW_FIRST_CELL), t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                   0.0f);
}

// ---- the drops ----

void chi_you_row_drop_create(Task* t)
{
    creature_init(t, drop_look);
    for (int k = 0; k < 2; k++)
        t->floats[CHI_YOU_ROW_DROP_FLOAT_RAY_ANGLE + k] = RAY_START_ANGLE[k];
    for (int k = 0; k < 5; k++)
        t->floats[CHI_YOU_ROW_DROP_FLOAT_SPARK_ANGLE + k] = SPARKS[k].start_angle;
}

// Falling moves the drop and ends it below the screen. Shattering leaves its position alone and
// advances only the counter-driven animation, whose counter chi_you_row_drop_queue_draw resets to
// 0.
bool chi_you_row_drop_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == CHI_YOU_ROW_DROP_FALLING) {
        float& fall = t->floats[CHI_YOU_ROW_DROP_FLOAT_FALL];
        // Speed grows by 0.125 an update and is capped at 5, which a drop starting from rest
        // reaches after 40 updates.
        fall = fall + FALL_GAIN > FALL_MAX ? FALL_MAX : fall + FALL_GAIN;
        t->y += fall;
        return creature_screen_y(t) <= SCREEN_H;
    }
    const int32_t c = ++t->work[CHI_YOU_ROW_DROP_WORK_COUNTER];
    // The test is for exactly 0, so the starting alpha must be a multiple of CORE_FADE or the byte
    // would wrap; 255 takes 51 updates.
    if (creature_alpha(t) != 0)
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(corner[3] - CORE_FADE);
    // Lights both rays. Returning early costs the sparks nothing, as the earliest starts at
    // counter 6.
    if (c == 2) {
        ray_alpha(t, 0) = 255;
        ray_alpha(t, 1) = 255;
        return true;
    }
    if (c > RAYS_FROM)
        shatter_rays(t, c);
    shatter_sparks(t, c);
    return c <= SHATTER_UPDATES;
}

// A block ends the drop with a sound; otherwise it lasts only while it has taken no damage.
bool chi_you_row_drop_hit(Task* t)
{
    if (t->attack_hit == 1) {
        se_play(SOUND_BLOCKED, CREATURE_SOUND_PRIORITY);
        return false;
    }
    return t->damage <= 0;
}

void chi_you_row_drop_post_update(Task* t)
{
    creature_register_shot_box(t, DROP_BOX, t->ints[0]);
}

// Looks for chi-you around the drop each frame until the first touch, then queues the drawing. The
// probe is a 4 by 10 box centred on the drop, separate from the box it registers as a shot.
void chi_you_row_drop_queue_draw(Task* t)
{
    obj_refresh_scroll(t);
    const CreatureRect probe = {creature_screen_x(t) + PROBE.x, creature_screen_y(t) + PROBE.y, PROBE.width,
                                PROBE.height};
    if (Task* chi_you = chi_you_among_targets(&probe)) {
        // A chi-you with no life left is not revived; the drop keeps its state and falls on past
        // it.
        if (chi_you->life > 0) {
            chi_you->life = chi_you_row_raised_life(chi_you->ints[3]);
            for (auto& corner : chi_you->sprite.corner_colours)
                corner[1] = HEAL_GREEN;
            t->depth = foreground_depth;  // its quads keep their vertex depth
            t->work[CHI_YOU_ROW_DROP_WORK_COUNTER] = 0;
            t->state = CHI_YOU_ROW_DROP_SHATTERING;
            creature_play(SOUND_HEAL);
            creature_play(SOUND_HEAL_LOW);
        }
        t->queue_draw_fn = drawq_enqueue_self;  // no more searching, healed or not
    }
    drawq_enqueue_self(t);
}

void chi_you_row_drop_draw(Task* t)
{
    gx_set_blend_preset(4);
    if (t->state == CHI_YOU_ROW_DROP_FALLING) {
        anim_draw_cell(CHI_YOU_SET, CHI_YOU_ROW_DROP_CELL, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, DROP_DRAW_DX, DROP_DRAW_DY);
        return;
    }
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    // Room for exactly 8 quads of 4 vertices: one core, two rays and five sparks. Faded ones are
    // still emitted with alpha 0, because the number sent must match the 32 announced.
    gx_begin(0x80, 32);
    use_window(s, CORE_WINDOW);
    sprite_emit_quad(&s, sx - CORE_HALF, sy - CORE_HALF, t->z, creature_alpha(t), t->orient);
    for (int k = 0; k < 2; k++) {
        // Rotating about the drop's centre turns the sideways offset below into a distance along
        // the ray's own angle. The rays reuse the core's window.
        math_set_rotation_about(t->floats[CHI_YOU_ROW_DROP_FLOAT_RAY_ANGLE + k], sx, sy);
        sprite_emit_quad_transformed(&s, sx + t->floats[CHI_YOU_ROW_DROP_FLOAT_RAY_REACH + k], sy, t->z,
                                     alpha_byte(ray_alpha(t, k)), t->orient);
    }
    use_window(s, SPARK_WINDOW);
    for (int k = 0; k < 5; k++) {
        const Spark& sp = SPARKS[k];
        math_set_rotation_about(sp.direction, sx, sy);
        // The sine swings the spark across its line of travel: 18 px at most for the first one,
        // whose phase gains 8.4 degrees an update.
        const float bob = std::sin(t->floats[CHI_YOU_ROW_DROP_FLOAT_SPARK_ANGLE + k] * DEG) * sp.bob;
        sprite_emit_quad_transformed(&s, sx + t->floats[CHI_YOU_ROW_DROP_FLOAT_SPARK_REACH + k] - SPARK_HALF,
                                     sy + bob - SPARK_HALF, t->z, alpha_byte(spark_alpha(t, k)), t->orient);
    }
    gx_end();
}
