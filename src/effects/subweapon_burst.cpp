// The flare's burst: a glow that flashes in and grows, a 56 x 56 blow offered in
// one frame, a ring of flames that drift outward, turn and fade (each drawn
// twice, a dark shape and a bright one) and falling sparks. It carries the
// flare's live count and gives it back once its last flame and spark are gone.
#include <cmath>
#include <initializer_list>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx_internal.h"
#include "effects/sparks.h"
#include "effects/subweapon.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// The first three values go in the burst's state and run in order: the glow flashes in, fades,
// then waits for its pools to run out. The last three are a separate set kept in each flame's
// phase word, so the repeated numbers never meet. The third value of each set has no case of its
// own and is handled by the default branch of its switch.
enum : int32_t {
    BURST_FLASHING = 0,
    BURST_FADING = 1,
    BURST_RUNNING_OUT = 2,
    FLAME_GROWING = 0,
    FLAME_FADING = 1,
    FLAME_GONE = 2,
};

constexpr int SE_BURST = 47;
constexpr int32_t BLOW_ATTRIBUTE = 0x800;
constexpr int32_t BLEND_DARK = 11;
constexpr uint16_t CELL_DARK = 14;
constexpr uint16_t CELL_GLOW = 34;
constexpr float DARK_SIDE = 60.0f;
constexpr float START_SCALE = 0.7f;
constexpr float GLOW_OFFSET = -40.0f;  // times the scale
constexpr float BLOW_SIDE = 56.0f;     // 80 times the starting scale
// Must divide 255 exactly: alpha is added up in 8 bits and tested for equality with 255, so a step
// of 100 would wrap from 200 to 44 and miss the end. With 85 the flash takes three updates: 85,
// 170, 255.
constexpr uint8_t FLASH_STEP = 85;
// From 255 the glow has 16 visible steps down to 15, and the 17th update sets it to 0.
constexpr uint8_t FADE_STEP = 15;
constexpr int32_t FLAME_GROW_FRAMES = 5;
// From 255 a flame's dark shape lasts 25 fading steps, down to 5, and is gone on the 26th. The
// bright shape loses 15 a step and reaches 0 on the 17th, so the dark one outlives it.
constexpr int32_t FLAME_DARK_STEP = 10;
constexpr int32_t FLAME_FADE_STEP = 15;
constexpr int32_t SPARK_GRAVITY = 85;  // thousandths of a pixel a frame a frame

// Flame words.
enum : int {
    // Indices into four separate arrays of the slot (floats, ints, ptrs, vars), which is why the
    // numbers repeat. The angle, index, ring and burst words are the arguments pushed by
    // start_flame, so the pushes and these indices must change together.
    FL_FLOAT_ANGLE = 0,
    FL_FLOAT_VX = 1,
    FL_FLOAT_VY = 2,
    FL_INT_INDEX = 0,
    FL_INT_RING = 1,
    FL_PTR_BURST = 0,
    FL_VAR_ROTATION = 0,
    FL_VAR_SPIN = 1,
    FL_VAR_COUNT = 2,
    FL_VAR_DARK = 3,
    FL_VAR_ALPHA = 4,
    FL_VAR_PHASE = 5,
    FL_VAR_SERIAL = 6,
};

// A flame's cell of set 222 and its draw offset, by index.
constexpr struct {
    uint16_t cell;
    float x, y;
} flame_cells[3] = {{6, -28.0f, -28.0f}, {7, -21.0f, -27.0f}, {8, -30.0f, -21.0f}};

// A flame's turn by a draw below 9: its first rotation and its step.
constexpr struct {
    float rotation, spin;
} flame_spins[9] = {{360, -1}, {0, 1}, {0, 0}, {0, 1}, {360, -1}, {360, -1}, {0, 0}, {0, 0}, {0, 1}};

float draw_r()
{
    return float(rng_below(101));
}

// The one angle sets both the starting point here and the direction of travel in the flame's init,
// so a flame moves straight away from the burst's centre. The position and arguments must be set
// before the slot is started.
void start_flame(Task* b, SubSlotPool* pool, float degrees, float radius, int32_t index, int32_t ring)
{
    const float a = degrees * FX_DEG_TO_RAD;
    world_spawn_at(b->x + std::cos(a) * radius, b->y + std::sin(a) * radius);
    task_push_float(a);
    task_push_int(index);
    task_push_int(ring);
    task_push_ptr(b);
    task_subslot_start(pool, subweapon_k11_flame_init);
}

// Each flame gets a random place in a 60-degree sector. The small burst uses 0-60, 120-180 and
// 240-300; the large one puts its inner ring in the sectors between those and its outer ring in
// these, so the two rings interleave. The totals, 3 or 6, match the pool sizes chosen at creation.
void start_flames(Task* b, SubSlotPool* pool, bool large)
{
    if (!large) {
        for (int32_t n = 0; n < 3; n++)
            start_flame(b, pool, 120.0f * float(n) + 0.6f * draw_r(), 5.0f, n, 0);
        return;
    }
    for (int32_t n = 0; n < 3; n++)
        start_flame(b, pool, 60.0f + 120.0f * float(n) + 0.6f * draw_r(), 5.0f, n, 0);
    for (int32_t n = 0; n < 3; n++)
        start_flame(b, pool, 120.0f * float(n) + 0.6f * draw_r(), 7.0f, n, 1);
}

void start_sparks(Task* b, SubSlotPool* pool, bool large)
{
    const int32_t count = large ? 9 : 7;
    const float step = large ? 40.0f : 50.0f;
    for (int32_t k = 0; k < count; k++) {
        // Spreads each spark up to 20 degrees either side of its step. For k = 0 a draw of 100
        // gives 0 + 20 - 40 = -20, which is brought round to 340.
        float a = step * float(k) + 20.0f - 0.4f * draw_r();
        if (a < 0.0f)
            a += 360.0f;
        else if (a > 360.0f)
            a -= 360.0f;
        const float radius = 2.0f + 0.03f * draw_r();
        const float speed = (large ? 1.5f : 0.75f) + 0.004f * draw_r();
        // Gives 10 to 15; the cast drops the fraction, so 15 needs the top draw of 100.
        const int32_t hold = 10 + int32_t(0.05f * draw_r());
        const float rad = a * FX_DEG_TO_RAD;
        world_spawn_at(b->x + std::cos(rad) * radius, b->y + std::sin(rad) * radius);
        task_push_float(rad);
        task_push_float(speed);
        // The last value is an index, not a count: it names the burst's work word that is cleared
        // before the sparks run and read afterwards as the number to draw.
        for (int32_t v : {0, hold, SPARK_GRAVITY, int32_t(SW_BURST_WORK_SPARKS)})
            task_push_int(v);
        task_push_ptr(b);
        task_subslot_start(pool, fx_falling_spark_init);
    }
}

// The pointer is checked against the serial noted when the flame began, so a flame does not
// mistake a later task in the same place for its burst.
Task* burst_of(const SubSlot* s)
{
    return TaskRef(s->ptrs[FL_PTR_BURST], s->vars[FL_VAR_SERIAL].i).get();
}

// The window and size of an effect sheet's cell for the quads that follow; a
// cell the sheet lacks leaves them empty, so the batch keeps its count.
void window(Task* b, uint16_t set, uint16_t cell_id, float width, float height)
{
    const AnimCell* cell = fx_cell(set, cell_id);
    if (!cell) {
        b->sprite.width = b->sprite.height = 0.0f;
        return;
    }
    sprite_set_uv_keep_size(&b->sprite, cell->x, cell->y, cell->width, cell->height);
    // A negative width or height asks for the cell's own size, as the bright flames do; the dark
    // shapes and the glow pass a size of their own.
    b->sprite.width = width < 0.0f ? cell->width : width;
    b->sprite.height = height < 0.0f ? cell->height : height;
}

// One quad of the batch with its top left at (left, top), turned about (cx, cy).
void emit_turned(Task* b, float left, float top, float rotation, float cx, float cy, int32_t alpha)
{
    // The pivot is set from the unsnapped centre; only the quad's corner is moved to a whole
    // pixel.
    math_set_rotation_about(rotation, cx, cy);
    anim_snap_to_pixel(left, top);
    sprite_emit_quad_transformed(&b->sprite, left, top, b->z, uint8_t(alpha), b->orient);
}

// A single correction is enough because the steps used are at most one degree. Exactly 360 is left
// as it is, so a flame may start there and turn downward.
void turn(float& rotation, float by)
{
    rotation += by;
    if (rotation > 360.0f)
        rotation -= 360.0f;
    else if (rotation < 0.0f)
        rotation += 360.0f;
}

// Flame steps add to the burst's work counters, so the update has to clear those, and enter the
// glow's own count, before calling this.
void run_pools(Task* b)
{
    task_subslot_pool_run(static_cast<SubSlotPool*>(b->ptrs[0]));
    task_subslot_pool_run(static_cast<SubSlotPool*>(b->ptrs[1]));
}

}  // namespace

// ================================================================ the burst

void subweapon_k11_effect_create(Task* t)
{
    t->update_fn = subweapon_k11_effect_update;
    t->post_update_fn = subweapon_k11_effect_post_update;
    t->draw_fn = subweapon_k11_effect_draw;
    t->destroy_fn = subweapon_k11_effect_destroy;
    t->after_hit_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->work[SW_WORK_ATTACK_ID] = hitbox_next_id();
    t->floats[SW_BURST_FLOAT_SCALE] = START_SCALE;

    // Read once, here: the size, damage and growth stay fixed for this burst even if the inventory
    // changes while it runs.
    const bool large = inv_count(SUBWEAPON_ITEM_POWER) > 0;
    if (large)
        subweapon_attach_light(t, 30, 9, 30, 1.8f, 2.4f, 255.0f, 0.0f);
    else
        subweapon_attach_light(t, 30, 9, 30, 1.1f, 1.7f, 255.0f, 0.0f);
    // Without pools (the heap full) the burst shows its glow alone.
    SubSlotPool* flames = task_subslot_pool_create(large ? 6 : 3);
    SubSlotPool* sparks = task_subslot_pool_create(large ? 9 : 7);
    t->ptrs[0] = flames;
    t->ptrs[1] = sparks;
    if (flames)
        start_flames(t, flames, large);
    if (sparks)
        start_sparks(t, sparks, large);

    sprite_init_on_system_texture1(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->anim_seq = CELL_GLOW;
    t->depth = foreground_depth;
    t->z = fx_depth_z(t->depth);
    t->life = 1;
    for (int i = 0; i <= SW_BURST_WORK_SPARKS; i++)
        t->work[i] = 0;
    t->state = BURST_FLASHING;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->floats[SW_BURST_FLOAT_HALF] = BLOW_SIDE / 2.0f;
    t->floats[SW_BURST_FLOAT_SIDE] = BLOW_SIDE;
    // Over the three flash updates the scale goes from 0.7 to 1.3 when large, or 1.15 when small;
    // the slower growth then carries it through the fade. The blow's box does not follow the
    // scale.
    t->floats[SW_BURST_FLOAT_FLASH] = large ? 0.2f : 0.15f;
    t->floats[SW_BURST_FLOAT_GROW] = large ? 0.0375f : 0.025f;
    t->floats[SW_BURST_FLOAT_OFFSET] = START_SCALE * GLOW_OFFSET;
    t->work[SW_WORK_DAMAGE] = large ? 2 : 1;
    fx_play(SE_BURST);
}

bool subweapon_k11_effect_update(Task* t)
{
    // The counts are rebuilt in every update and size the batches of the next draw.
    t->work[SW_BURST_WORK_BRIGHT] = 0;
    t->work[SW_BURST_WORK_FLAMES] = 0;
    t->work[SW_BURST_WORK_SPARKS] = 0;
    float& scale = t->floats[SW_BURST_FLOAT_SCALE];
    switch (t->state) {
    case BURST_FLASHING:
        if (fx_alpha(t) < 255)
            fx_set_alpha(t, uint8_t(fx_alpha(t) + FLASH_STEP));
        if (fx_alpha(t) == 255)
            t->state = BURST_FADING;
        scale += t->floats[SW_BURST_FLOAT_FLASH];
        // One quad for the glow itself. It is an assignment, so it must come before the pools run
        // and add their flames.
        t->work[SW_BURST_WORK_BRIGHT] = 1;
        run_pools(t);
        break;
    case BURST_FADING:
        if (fx_alpha(t) > FADE_STEP) {
            fx_set_alpha(t, uint8_t(fx_alpha(t) - FADE_STEP));
            t->work[SW_BURST_WORK_BRIGHT] = 1;
        } else {
            // At alpha 0 the glow is not counted, and the draw leaves it out by the same test.
            fx_set_alpha(t, 0);
            t->state = BURST_RUNNING_OUT;
        }
        scale += t->floats[SW_BURST_FLOAT_GROW];
        run_pools(t);
        break;
    default:
        run_pools(t);
        // Spent flames stay in their slots but no longer count, so the counters, not the slots,
        // decide the end. With no pools both stay 0 and the burst ends in the first update after
        // the glow has faded.
        if (t->work[SW_BURST_WORK_FLAMES] == 0 && t->work[SW_BURST_WORK_SPARKS] == 0)
            return false;
        break;
    }
    t->floats[SW_BURST_FLOAT_OFFSET] = scale * GLOW_OFFSET;
    return true;
}

void subweapon_k11_effect_post_update(Task* t)
{
    // Returning before the function pointer is cleared puts the blow off until the freeze is over
    // instead of losing it.
    if (subweapon_frozen())
        return;
    obj_refresh_scroll(t);
    const float half = t->floats[SW_BURST_FLOAT_HALF], side = t->floats[SW_BURST_FLOAT_SIDE];
    hitbox_register(HITBOX_PLAYER_ATTACK, t->work[SW_WORK_DAMAGE], t->x - t->draw_x - half, t->y - t->draw_y - half,
                    side, side, t, t->work[SW_WORK_ATTACK_ID], BLOW_ATTRIBUTE, 0);
    // Offered once: a creature that comes in later is not struck.
    t->post_update_fn = nullptr;
}

void subweapon_k11_effect_draw(Task* t)
{
    obj_refresh_scroll(t);
    const SubSlotPool* flames = static_cast<const SubSlotPool*>(t->ptrs[0]);
    const SubSlotPool* sparks = static_cast<const SubSlotPool*>(t->ptrs[1]);
    const int32_t flame_count = flames ? flames->count : 0;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;

    // Each batch holds as many quads as the update counted for it, and never more.
    int32_t left = t->work[SW_BURST_WORK_FLAMES];
    if (left >= 1) {
        sprite_bind_texture(&t->sprite);
        gx_set_blend_preset(BLEND_DARK);
        gx_set_texture_stage_preset(FX_STAGE_TEXTURE_MINUS_COLOUR);
        gx_begin(GX_QUADS, uint32_t(left) * 4u);
        window(t, FX_EFFECT_SET, CELL_DARK, DARK_SIDE, DARK_SIDE);
        // The test for a visible dark shape must match the flames counted by the step: growing
        // ones hold 255, fading ones stay above 0 and a finished one has exactly 0.
        for (int32_t i = 0; i < flame_count && left > 0; i++) {
            const SubSlot& f = flames->slots[i];
            if (!f.active || f.vars[FL_VAR_DARK].i <= 0)
                continue;
            const float fx = f.x - t->draw_x, fy = f.y - t->draw_y;
            emit_turned(t, fx - DARK_SIDE / 2.0f, fy - DARK_SIDE / 2.0f, f.vars[FL_VAR_ROTATION].f, fx, fy,
                        f.vars[FL_VAR_DARK].i);
            left--;
        }
        gx_end();
        // Puts back the texture factor, stage and blend changed for the dark batch, so that the
        // glow and bright flames are not drawn with them.
        gx_set_texture_factor(0);
        gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
        gx_set_blend_preset(FX_BLEND_ADDITIVE);
    }

    left = t->work[SW_BURST_WORK_BRIGHT];
    if (left >= 1) {
        sprite_bind_texture(&t->sprite);
        gx_set_blend_preset(FX_BLEND_ADDITIVE);
        gx_begin(GX_QUADS, uint32_t(left) * 4u);
        // The glow takes its place in the batch first, leaving the remainder of the count to the
        // flames.
        if (fx_alpha(t) != 0) {
            const AnimCell* glow = fx_cell(FX_EFFECT_SET, CELL_GLOW);
            const float side = glow ? t->floats[SW_BURST_FLOAT_SCALE] * glow->width : 0.0f;
            window(t, FX_EFFECT_SET, CELL_GLOW, side, side);
            float x = sx + t->floats[SW_BURST_FLOAT_OFFSET], y = sy + t->floats[SW_BURST_FLOAT_OFFSET];
            anim_snap_to_pixel(x, y);
            sprite_emit_quad(&t->sprite, x, y, t->z, fx_alpha(t), t->orient);
            left--;
        }
        for (int32_t i = 0; i < flame_count && left > 0; i++) {
            const SubSlot& f = flames->slots[i];
            if (!f.active || f.vars[FL_VAR_ALPHA].i < 1)
                continue;
            // The index is within the table because the flame's init has already corrected it.
            const auto& c = flame_cells[f.ints[FL_INT_INDEX]];
            window(t, FX_EFFECT2_SET, c.cell, -1.0f, -1.0f);
            const float fx = f.x - t->draw_x, fy = f.y - t->draw_y;
            emit_turned(t, fx + c.x, fy + c.y, f.vars[FL_VAR_ROTATION].f, fx, fy, f.vars[FL_VAR_ALPHA].i);
            left--;
        }
        gx_end();
    }

    left = t->work[SW_BURST_WORK_SPARKS];
    if (left >= 1 && sparks) {
        gx_set_texture_stage_preset(FX_STAGE_COLOUR_ONLY);
        gx_begin(GX_QUADS, uint32_t(left) * 4u);
        // Only a spark that reports a quad emitted uses up the count, so idle slots are passed
        // over.
        for (int32_t i = 0; i < sparks->count && left > 0; i++)
            if (fx_falling_spark_emit(&sparks->slots[i], t->draw_x, t->draw_y, t->z))
                left--;
        gx_end();
        gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
    }
}

void subweapon_k11_effect_destroy(Task* t)
{
    task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[0]));
    task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[1]));
    t->ptrs[0] = t->ptrs[1] = nullptr;
    subweapon_give_back(t->ints[0]);
    slot_release(t, t->life);
}

// ================================================================ flames

void subweapon_k11_flame_init(SubSlot* s)
{
    const int32_t draw = rng_below(5);
    // The inner ring moves at 0.75 to 0.87 pixels a frame and the outer at 1.5 to 1.62, so the
    // outer flames pull ahead.
    const float speed = s->ints[FL_INT_RING] == 0 ? 0.75f + 0.03f * float(draw) : 1.5f + 0.03f * float(draw);
    const float a = s->floats[FL_FLOAT_ANGLE];
    s->floats[FL_FLOAT_VX] = std::cos(a) * speed;
    s->floats[FL_FLOAT_VY] = std::sin(a) * speed;
    int32_t& index = s->ints[FL_INT_INDEX];
    // An index outside the cell table, negative or too high, becomes 2. It is written back through
    // the reference, so the draw sees the corrected value.
    if (index < 0 || index > 2)
        index = 2;
    // Three of the nine entries turn forward, three backward and three not at all, giving each an
    // equal chance.
    const auto& spin = flame_spins[rng_below(9)];
    s->vars[FL_VAR_ROTATION].f = spin.rotation;
    s->vars[FL_VAR_SPIN].f = spin.spin;
    s->vars[FL_VAR_DARK].i = 255;
    s->vars[FL_VAR_ALPHA].i = 255;
    s->vars[FL_VAR_COUNT].i = 0;
    s->vars[FL_VAR_PHASE].i = FLAME_GROWING;
    const Task* b = static_cast<const Task*>(s->ptrs[FL_PTR_BURST]);
    s->vars[FL_VAR_SERIAL].u = b ? b->serial : 0;
    s->update_fn = subweapon_k11_flame_step;
    s->destroy_fn = nullptr;
}

// Moves and turns the flame, then reports it to the burst's counters according to its phase. A
// flame is counted for 30 updates, 5 growing and 25 fading, and its bright shape for the first 21
// of them. If the burst is gone the flame ends at once.
bool subweapon_k11_flame_step(SubSlot* s)
{
    Task* b = burst_of(s);
    if (!b)
        return false;
    s->x += s->floats[FL_FLOAT_VX];
    s->y += s->floats[FL_FLOAT_VY];
    turn(s->vars[FL_VAR_ROTATION].f, s->vars[FL_VAR_SPIN].f);
    int32_t& phase = s->vars[FL_VAR_PHASE].i;
    switch (phase) {
    case FLAME_GROWING:
        if (++s->vars[FL_VAR_COUNT].i >= FLAME_GROW_FRAMES)
            phase = FLAME_FADING;
        b->work[SW_BURST_WORK_BRIGHT]++;
        b->work[SW_BURST_WORK_FLAMES]++;
        break;
    case FLAME_FADING: {
        int32_t& dark = s->vars[FL_VAR_DARK].i;
        int32_t& alpha = s->vars[FL_VAR_ALPHA].i;
        // Leaves before either counter is raised, so the finished flame gets no quad; it still
        // returns true and keeps its slot.
        if (dark <= FLAME_DARK_STEP) {
            dark = 0;
            phase = FLAME_GONE;
            break;
        }
        dark -= FLAME_DARK_STEP;
        if (alpha > FLAME_FADE_STEP) {
            alpha -= FLAME_FADE_STEP;
            b->work[SW_BURST_WORK_BRIGHT]++;
        } else {
            alpha = 0;
        }
        b->work[SW_BURST_WORK_FLAMES]++;
        break;
    }
    default:
        break;
    }
    return true;
}
