// The bomb's explosion: for its first 21 updates a large blow at creatures and
// targets, renewed every third frame, and one that hurts the player; its picture
// is smoke puffs, flames and flying debris pieces trailing smoke, all sub-slots of
// one pool, drawn by the explosion in a dark batch and a bright one. It carries
// the bomb's live count and gives it back when its last particle has faded.
#include <cmath>
#include <iterator>

#include "audio/se.h"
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
#include "world/tilegfx.h"

namespace {

// Counts 1 to 21 leave the blow on and count 22 ends it. With the id taken at creation and a new
// one at counts 3, 6 and so on up to 21, one explosion goes through eight ids.
constexpr int32_t BLOW_FRAMES = 21;
constexpr int32_t NEW_ID_EVERY = 3;
constexpr int32_t PLAYER_BLOW = 6;  // the player is hurt by this many times the damage
constexpr int SE_EXPLOSION = 54;
constexpr int32_t BLEND_DARK = 11;
constexpr uint16_t CELL_DARK = 14;
constexpr uint16_t CELL_BRIGHT = 51;
constexpr float PUFF_SIDE = 80.0f;
constexpr float BRIGHT_SIDE = 120.0f;
constexpr int32_t TRAIL_SEGMENTS = 8;
constexpr int32_t TRAIL_FADE = 10;
constexpr int32_t POOL_LARGE = 13;
constexpr int32_t POOL_SMALL = 8;

// Puff and flame sub-slots: the arguments, then the velocity and growth.
enum : int {
    // The numbers index separate arrays (floats, ints, ptrs), so they repeat. The pushed arguments
    // come first, in the order subweapon_explosion_start pushes them; a change of order there must
    // be made here too. Debris pieces share the float indexes but have their own ints: ints[1] is
    // a delay in a flame and the fade step in a piece.
    SP_FLOAT_ANGLE = 0,
    SP_FLOAT_SPEED = 1,
    SP_FLOAT_SCALE = 2,
    SP_FLOAT_VX = 3,
    SP_FLOAT_VY = 4,
    SP_FLOAT_GROWTH = 5,
    SP_INT_TYPE = 0,
    SP_INT_DELAY = 1,
    SP_INT_BURN = 2,
    SP_INT_FADE = 3,
    DB_INT_FLIGHT = 0,
    DB_INT_FADE = 1,
    SEG_INT_TYPE = 0,
    SEG_FLOAT_SCALE = 0,
    SEG_FLOAT_ROTATION = 1,
    PT_PTR_EXPLOSION = 0,
    DB_PTR_TRAIL = 1,  // where room_tilelayer_subslot_release finds the pool it frees
    SEG_PTR_LEADER = 1,
};
static_assert(int(DB_PTR_TRAIL) == int(TILELAYER_PTR_CHUNKS), "a debris piece's trail is freed as a tile layer's chunks");

// Variables every particle keeps. A trail segment follows its leader (the piece
// or the segment before it) through the leader's previous position and turn.
enum : int {
    // A follower reads the PREV values of its leader, so whatever leads must store them before it
    // moves. Alpha and phase are used as integers, the positions and turns as floats.
    PV_PREV_X = 0,
    PV_PREV_Y = 1,
    PV_PREV_ROTATION = 2,
    PV_ALPHA = 3,
    PV_ROTATION = 4,
    PV_PHASE = 5,
    PV_SERIAL = 6,
};

using Kind = SubweaponParticle;
using Run = SubweaponExplosionRun;

// The order of the runs matters: puffs, then flames, then debris, because layout_of finds a
// particle's kind by its slot index. The counts, 3 puffs, 6 flames and 4 pieces, must add up to
// POOL_LARGE.
constexpr Run large_runs[] = {
    {Kind::puff, 1, false, 240, 0, 0.25f, {60}, {20}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, false, 275, 0, 0.25f, {60}, {20}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, true, 0, 0, 0, {30}, {30}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::flame, 4, false, 210, 30, 0.3f, {30, 10, 10, 30}, {10, 30, 30, 10}, 0, &subweapon_flame_divisors, 0.76f, 0.0012f,
     0.54f, 0.0026f},
    {Kind::flame, 2, false, 200, 95, 0.45f, {30, 30}, {30, 30}, 4, &subweapon_late_flame_divisors, 0.5f, 0.002f, 1, 0},
    {Kind::debris, 4, false, 210, 40, 0.4f, {15, 15, 15, 15}, {15, 15, 15, 15}, 0, &subweapon_debris_divisors_large, 4.18f,
     0.007f, 0.08f, 0.0004f},
};
// The same order and rule as above: 2 puffs, 4 flames and 2 pieces fill POOL_SMALL.
constexpr Run small_runs[] = {
    {Kind::puff, 1, false, 240, 0, 0.25f, {40}, {10}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, false, 275, 0, 0.25f, {40}, {10}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::flame, 3, false, 210, 40, 0.4f, {25, 25, 25}, {10, 10, 10}, 0, &subweapon_flame_divisors, 0.42f, 0.0008f, 0.54f,
     0.0026f},
    {Kind::flame, 1, false, 260, 0, 0.2f, {15}, {15}, 4, &subweapon_late_flame_divisors, 0.5f, 0.002f, 1, 0},
    {Kind::debris, 2, false, 210, 70, 0.5f, {15, 15}, {15, 15}, 0, &subweapon_debris_divisors_small, 3.58f, 0.004f, 0.08f,
     0.0004f},
};

constexpr int32_t PUFF_BURN = 30;
// Alpha lost per update. From 255 it is down to 15 after 16 steps, and the 17th ends the puff.
constexpr int32_t PUFF_FADE = 15;
constexpr int32_t FLAME_BURN = 8;     // plus a draw below 5
constexpr int32_t DEBRIS_FLIGHT = 16;  // plus a draw below 8

// The trail behind a debris piece: each segment's type and its share of the
// piece's scale.
constexpr struct {
    // Types 0 and 1 are drawn in the bright batch, 2 and 3 in the dark one, so the four segments
    // nearest the piece glow and the four behind them are smoke.
    int32_t type;
    // For a piece of scale 0.1 the first segment gets 0.09, which the bright batch draws 10.8
    // wide; the last gets 0.09 too, but the dark batch draws it 7.2 wide.
    float scale;
} trail[TRAIL_SEGMENTS] = {{0, 0.9f}, {0, 0.85f}, {1, 0.75f}, {1, 0.75f},
                           {2, 0.95f}, {2, 0.95f}, {3, 0.9f},  {3, 0.9f}};

enum : int32_t {
    SPARK_WAITING = 0,
    SPARK_BURNING = 1,
    SPARK_FADING = 2,
    SPARK_GONE = 3,
    // These share numbers with the spark phases: DEBRIS_FADING equals SPARK_BURNING. A phase means
    // something only together with the slot's kind, so the spark test in the draw must stay off
    // the debris slots.
    DEBRIS_FLYING = 0,
    DEBRIS_FADING = 1,
    DEBRIS_GONE = 2,
};

float degrees(float radians)
{
    return radians * 180.0f / FX_PI;
}

float draw_r(float factor)
{
    // The draw runs from 0 to 100, both included, so a factor of 0.25 adds between 0 and 25.
    return factor * float(rng_below(101));
}

int32_t fade_step(const SubweaponDivisors& divisors)
{
    // Whole-number division: a divisor of 20 gives a step of 12, which uses up 255 in 22 updates.
    // The table needs ten entries between 1 and 255; a larger one would give a step of 0 and a
    // particle that does not fade.
    return 255 / divisors[rng_below(10)];
}

void turn(float& rotation, float by)
{
    // Wraps once, which is enough while the turn is small: 350 plus 15 becomes 5.
    rotation += by;
    if (rotation > 360.0f)
        rotation -= 360.0f;
    else if (rotation < 0.0f)
        rotation += 360.0f;
}

// The explosion a particle counts in; null once it has ended or its record
// holds another object.
Task* owner(const SubSlot* s)
{
    return TaskRef(s->ptrs[PT_PTR_EXPLOSION], s->vars[PV_SERIAL].i).get();
}

void own(SubSlot* s)
{
    // The serial is taken once, when the particle starts. Later steps compare against it, so a
    // record since reused by another object is not mistaken for this explosion.
    const Task* e = static_cast<const Task*>(s->ptrs[PT_PTR_EXPLOSION]);
    s->vars[PV_SERIAL].u = e ? e->serial : 0;
}

// Alpha down by the step; the step that would reach 0 or below ends at 0. True
// while some is left.
bool fade(SubSlot* s, int32_t step)
{
    int32_t& alpha = s->vars[PV_ALPHA].i;
    if (alpha > step) {
        alpha -= step;
        return true;
    }
    // Alpha must not go negative: it is narrowed to 8 bits when drawn, and debris and trail
    // segments are drawn while it is above 0.
    alpha = 0;
    return false;
}

}  // namespace

// Starts the runs in table order, one sub-slot per particle. Arguments are pushed first, then the
// spawn point is set, then the slot is started, whose init finds them in its ints, floats and
// ptrs. The pool needs room for the counts of the runs added together.
void subweapon_explosion_start(Task* e, SubSlotPool* pool, const SubweaponExplosionRun* runs, size_t run_count)
{
    // Angles of the first two particles made, counted across runs. A mean_angle run must therefore
    // come after two others: draws giving 250 and 285 send the third puff out at 267.5, between
    // them. It takes no jitter of its own.
    float first_angles[2] = {};
    int32_t made = 0;
    for (size_t k = 0; k < run_count; k++) {
        const Run& run = runs[k];
        for (int32_t n = 0; n < run.count; n++, made++) {
            const float angle = run.mean_angle ? (first_angles[0] + first_angles[1]) / 2.0f
                                               : run.angle + run.step * float(n) + draw_r(run.jitter);
            if (made < 2)
                first_angles[made] = angle;
            const float a = angle * FX_DEG_TO_RAD;
            switch (run.kind) {
            case Kind::puff:
                task_push_int(SW_SPARK_PUFF);
                task_push_int(0);
                task_push_int(PUFF_BURN);
                // A puff run has no divisor table, so the fade step is the constant and fade_step
                // must not be called for it.
                task_push_int(PUFF_FADE);
                break;
            case Kind::flame:
                task_push_int(SW_SPARK_FLAME);
                task_push_int(run.delay);
                task_push_int(FLAME_BURN + rng_below(5));
                task_push_int(fade_step(*run.divisors));
                break;
            case Kind::debris:
                // A piece takes two ints where a spark takes four; debris_init and debris_step
                // read them by the DB_INT indexes. The flight is 16 to 23 updates.
                task_push_int(DEBRIS_FLIGHT + rng_below(8));
                task_push_int(fade_step(*run.divisors));
                break;
            }
            task_push_float(a);
            task_push_float(run.speed + draw_r(run.speed_r));
            // A run of fixed scale takes no random number, so it does not shift the draws that
            // follow.
            task_push_float(run.scale_r != 0.0f ? run.scale + draw_r(run.scale_r) : run.scale);
            task_push_ptr(e);
            // The start lies on an ellipse round the centre, with radii for that particle. Since y
            // grows downward, 270 degrees is straight up: the third flame of the large table, at
            // 210 + 2 * 30 with no jitter, starts 30 above the centre.
            world_spawn_at(e->x + std::cos(a) * run.rx[n], e->y + std::sin(a) * run.ry[n]);
            task_subslot_start(pool, run.kind == Kind::debris ? subweapon_explosion_debris_init
                                                              : subweapon_explosion_spark_init);
        }
    }
}

namespace {

// Where the kinds lie in a pool of 13 (with item 47) or 8: puffs, then flames,
// then debris pieces.
struct Layout {
    // First flame, first debris piece and one past the last piece; the puffs start at 0.
    int32_t flames, debris, end;
};
Layout layout_of(const SubSlotPool* pool)
{
    // The pool's size alone tells the two layouts apart, so a change to a run table's counts has
    // to be carried into the pool sizes and these indexes.
    if (pool->count == POOL_LARGE)
        return {3, 9, POOL_LARGE};
    // The end is held to the pool's own count, so that the debris loops do not run past a smaller
    // pool.
    return {2, 6, pool->count < POOL_SMALL ? pool->count : POOL_SMALL};
}

// One square quad of the batch, centred on the screen point and turned about it.
void emit(Task* e, float side, float x, float y, float rotation, int32_t alpha)
{
    // Has to be called between begin_batch and gx_end. The quad's size is set here because the
    // batch sets the texture cell without touching it.
    e->sprite.width = e->sprite.height = side;
    math_set_rotation_about(rotation, x, y);
    float left = x - side / 2.0f, top = y - side / 2.0f;
    // The corner is moved to a whole pixel after the rotation is set, so the turn stays about the
    // exact centre.
    anim_snap_to_pixel(left, top);
    sprite_emit_quad_transformed(&e->sprite, left, top, e->z, uint8_t(alpha), e->orient);
}

// Begins one batch of `quads` quads with the cell of the effect sheet; false
// when there is nothing to draw.
bool begin_batch(Task* e, int32_t quads, int32_t blend, uint16_t cell_id)
{
    const AnimCell* cell = fx_cell(FX_EFFECT_SET, cell_id);
    // Tested before anything is bound or begun: on false no batch is open, and the caller must not
    // call gx_end.
    if (quads < 1 || !cell)
        return false;
    sprite_bind_texture(&e->sprite);
    gx_set_blend_preset(blend);
    // GX is told the vertex count in advance, four to a quad, and the caller must then send
    // exactly that many: 7 quads make 28 vertices.
    gx_begin(GX_QUADS, uint32_t(quads) * 4u);
    sprite_set_uv_keep_size(&e->sprite, cell->x, cell->y, cell->width, cell->height);
    return true;
}

// The trail segments of one debris piece whose type the batch draws.
template <typename Emit>
void each_segment(const SubSlot& piece, int32_t first_type, Emit fn)
{
    const SubSlotPool* segments = static_cast<const SubSlotPool*>(piece.ptrs[DB_PTR_TRAIL]);
    // The trail pool is given up when its piece is released, so the piece's active flag is tested
    // before the pool is looked into.
    if (!piece.active || !segments)
        return;
    for (int32_t i = 0; i < segments->count; i++) {
        const SubSlot& s = segments->slots[i];
        const int32_t type = s.ints[SEG_INT_TYPE];
        if (s.active && s.vars[PV_ALPHA].i > 0 && (type == first_type || type == first_type + 1))
            fn(s);
    }
}

}  // namespace

// ================================================================ the explosion

void subweapon_explosion_create(Task* t)
{
    t->update_fn = subweapon_explosion_update;
    t->post_update_fn = subweapon_explosion_post_update;
    t->draw_fn = subweapon_explosion_draw;
    t->destroy_fn = subweapon_explosion_destroy;
    t->after_hit_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    sprite_init_on_system_texture1(&t->sprite);
    t->anim_seq = 0;
    t->orient = 0;
    t->depth = foreground_depth;
    t->z = fx_depth_z(foreground_depth);
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->state = 0;
    t->work[SW_WORK_ATTACK_ID] = hitbox_next_id();
    t->work[SW_EXPL_WORK_COUNT] = 0;
    t->work[SW_EXPL_WORK_DARK] = 0;
    t->work[SW_EXPL_WORK_BRIGHT] = 0;

    // Read once, at creation. Size, damage, pool and run table follow from it together, and a
    // later change in the inventory does not alter an explosion already going.
    const bool large = inv_count(SUBWEAPON_ITEM_POWER) > 0;
    const float size = large ? 0.9f : 0.7f;
    t->floats[SW_EXPL_FLOAT_SIZE] = size;
    // Half the side of the blow's square, kept negative so that adding it to the centre gives the
    // top left corner: -54 for the large blow, -42 for the small, for sides of 108 and 84.
    t->floats[SW_EXPL_FLOAT_HALF] = -60.0f * size;
    t->floats[SW_EXPL_FLOAT_RISE] = large ? -30.0f : -15.0f;
    t->work[SW_WORK_DAMAGE] = large ? 2 : 1;
    obj_refresh_scroll(t);

    SubSlotPool* pool = task_subslot_pool_create(large ? POOL_LARGE : POOL_SMALL);
    t->ptrs[0] = pool;
    if (large)
        subweapon_explosion_start(t, pool, large_runs, std::size(large_runs));
    else
        subweapon_explosion_start(t, pool, small_runs, std::size(small_runs));
    se_play(SE_EXPLOSION, 15);
}

// Zeroes the two quad counts, then runs the pool, whose particles count themselves in again as
// they step. The draw sizes its batches by these counts. While frozen it returns before the reset,
// so the last counts stand and the same picture is drawn again.
bool subweapon_explosion_update(Task* t)
{
    if (subweapon_frozen())
        return true;
    t->work[SW_EXPL_WORK_DARK] = 0;
    t->work[SW_EXPL_WORK_BRIGHT] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[0]));
    if (t->state == 0) {
        const int32_t count = ++t->work[SW_EXPL_WORK_COUNT];
        if (count > BLOW_FRAMES)
            t->state = 1;
        else if (count % NEW_ID_EVERY == 0)
            t->work[SW_WORK_ATTACK_ID] = hitbox_next_id();  // the blow may land again
        return true;
    }
    // Once the blow is over, the first update in which no particle counted itself in ends the
    // explosion. Before that a count of zero is harmless, because state 0 returns true above;
    // flames still waiting out their delay are not counted.
    return t->work[SW_EXPL_WORK_DARK] > 0 || t->work[SW_EXPL_WORK_BRIGHT] > 0;
}

void subweapon_explosion_post_update(Task* t)
{
    // No freeze test: while time is held the blow stays where it is.
    if (t->state != 0)
        return;
    obj_refresh_scroll(t);
    const float half = t->floats[SW_EXPL_FLOAT_HALF];
    // With the large blow centred on screen point 320, 240 the corner is at 266, 156: 54 to the
    // left, and 54 plus the rise of 30 upward.
    const float x = t->x - t->draw_x + half;
    const float y = t->y - t->draw_y + half + t->floats[SW_EXPL_FLOAT_RISE];
    const float side = -2.0f * half;
    const int32_t damage = t->work[SW_WORK_DAMAGE];
    const int32_t id = t->work[SW_WORK_ATTACK_ID];
    hitbox_register(HITBOX_PLAYER_ATTACK, damage, x, y, side, side, t, id, 0x1000, 0);
    // Same square and same id as the blow above, at six times the damage: 12 for the large
    // explosion, 6 for the small.
    hitbox_register(HITBOX_CREATURE_ATTACK, PLAYER_BLOW * damage, x, y, side, side, t, id, 0, 0);
}

void subweapon_explosion_draw(Task* t)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[0]);
    if (!pool)
        return;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    const Layout at = layout_of(pool);
    const SubSlot* slots = pool->slots;
    // Must accept the same phases in which spark_step counts a particle, or the batch would not
    // match the vertex count given to GX.
    auto burning = [](const SubSlot& s) {
        const int32_t phase = s.vars[PV_PHASE].i;
        return s.active && (phase == SPARK_BURNING || phase == SPARK_FADING);
    };

    // Each batch holds as many quads as the update counted for it.
    const int32_t dark = t->work[SW_EXPL_WORK_DARK];
    if (begin_batch(t, dark, BLEND_DARK, CELL_DARK)) {
        // Stops the batch at the announced number of quads, whatever the slots hold.
        int32_t left = dark;
        for (int32_t i = 0; i < at.flames && left > 0; i++)
            if (burning(slots[i])) {
                const SubSlot& s = slots[i];
                emit(t, PUFF_SIDE, s.x - sx, s.y - sy, s.vars[PV_ROTATION].f, s.vars[PV_ALPHA].i);
                left--;
            }
        for (int32_t i = at.debris; i < at.end; i++)
            each_segment(slots[i], 2, [&](const SubSlot& s) {
                if (left-- > 0)
                    emit(t, s.floats[SEG_FLOAT_SCALE] * PUFF_SIDE, s.x - sx, s.y - sy, s.vars[PV_ROTATION].f,
                         s.vars[PV_ALPHA].i);
            });
        gx_end();
    }

    const int32_t bright = t->work[SW_EXPL_WORK_BRIGHT];
    if (begin_batch(t, bright, FX_BLEND_ADDITIVE, CELL_BRIGHT)) {
        int32_t left = bright;
        for (int32_t i = at.flames; i < at.debris && left > 0; i++)
            if (burning(slots[i])) {
                const SubSlot& s = slots[i];
                emit(t, s.floats[SP_FLOAT_SCALE] * BRIGHT_SIDE, s.x - sx, s.y - sy, s.vars[PV_ROTATION].f,
                     s.vars[PV_ALPHA].i);
                left--;
            }
        for (int32_t i = at.debris; i < at.end; i++) {
            const SubSlot& piece = slots[i];
            // The test of left comes last, so a piece that is not drawn uses up none of the count.
            if (piece.active && piece.vars[PV_ALPHA].i > 0 && left-- > 0)
                emit(t, piece.floats[SP_FLOAT_SCALE] * BRIGHT_SIDE, piece.x - sx, piece.y - sy,
                     piece.vars[PV_ROTATION].f, piece.vars[PV_ALPHA].i);
            each_segment(piece, 0, [&](const SubSlot& s) {
                if (left-- > 0)
                    emit(t, s.floats[SEG_FLOAT_SCALE] * BRIGHT_SIDE, s.x - sx, s.y - sy, s.vars[PV_ROTATION].f,
                         s.vars[PV_ALPHA].i);
            });
        }
        gx_end();
    }
}

void subweapon_explosion_destroy(Task* t)
{
    task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[0]));
    // Cleared because the draw takes a null pool as nothing to draw.
    t->ptrs[0] = nullptr;
    // Comes before the release, while the record still holds this explosion's values.
    subweapon_give_back(t->ints[0]);
    slot_release(t, t->life);
}

// ================================================================ puffs and flames

void subweapon_explosion_spark_init(SubSlot* s)
{
    const float a = s->floats[SP_FLOAT_ANGLE];
    const float speed = s->floats[SP_FLOAT_SPEED];
    s->floats[SP_FLOAT_VX] = std::cos(a) * speed;
    s->floats[SP_FLOAT_VY] = std::sin(a) * speed;
    if (s->ints[SP_INT_DELAY] == 0) {
        // Growth per update, from 0.0075 to 0.0175. The step applies it to flames; puffs keep
        // their size.
        s->floats[SP_FLOAT_GROWTH] = 0.0075f + 0.0001f * float(rng_below(101));
        const float d = degrees(a);
        // A quarter turn past the direction of flight, kept within a full turn: 210 becomes 300
        // and 300 becomes 30.
        s->vars[PV_ROTATION].f = d >= 270.0f ? d - 270.0f : d + 90.0f;
    } else {
        // A late flame starts at full size, unturned.
        s->floats[SP_FLOAT_SCALE] = 1.0f;
        s->floats[SP_FLOAT_GROWTH] = 0.0f;
        s->vars[PV_ROTATION].f = 0.0f;
    }
    s->vars[PV_ALPHA].i = 255;
    s->vars[PV_PHASE].i = SPARK_WAITING;
    s->t.i = 0;
    own(s);
    s->update_fn = subweapon_explosion_spark_step;
    s->destroy_fn = nullptr;
}

// The phase tests follow one another without else, so a particle that changes phase acts on the
// new one in the same update. It is counted for drawing while it burns or fades, and at no other
// time.
bool subweapon_explosion_spark_step(SubSlot* s)
{
    Task* e = owner(s);
    // The counts below are written into the explosion's own record, so a particle whose explosion
    // is gone has to stop here.
    if (!e)
        return false;
    int32_t& phase = s->vars[PV_PHASE].i;
    int32_t& count = s->t.i;
    if (phase == SPARK_WAITING) {
        // A delay of 4 keeps the flame still and unseen for four updates; on the fifth it starts
        // to burn and is counted.
        if (count < s->ints[SP_INT_DELAY]) {
            count++;
            return true;
        }
        phase = SPARK_BURNING;
        count = 0;
    }
    if (phase == SPARK_BURNING) {
        if (count < s->ints[SP_INT_BURN])
            count++;
        else
            phase = SPARK_FADING;
    }
    if (phase == SPARK_FADING && !fade(s, s->ints[SP_INT_FADE]))
        phase = SPARK_GONE;
    if (phase == SPARK_GONE)
        return true;

    float& vx = s->floats[SP_FLOAT_VX];
    float& vy = s->floats[SP_FLOAT_VY];
    s->x += vx;
    s->y += vy;
    if (s->ints[SP_INT_TYPE] == SW_SPARK_PUFF) {
        e->work[SW_EXPL_WORK_DARK]++;
        // A weak pull downward. A puff rising at 0.54 would need about 72 updates to stop, but it
        // is gone after 46, so puffs drift upward to the end.
        vy = fminf(vy + 0.0075f, 2.0f);
        // The sideways speed sets the turn, so particles going left and right spin opposite ways.
        turn(s->vars[PV_ROTATION].f, vx * 0.15f);
    } else {
        e->work[SW_EXPL_WORK_BRIGHT]++;
        s->floats[SP_FLOAT_SCALE] += s->floats[SP_FLOAT_GROWTH];
        turn(s->vars[PV_ROTATION].f, vx * 0.35f);
        vy = fminf(vy + 0.0125f, 3.0f);
    }
    return true;
}

// ================================================================ debris pieces

void subweapon_explosion_debris_init(SubSlot* s)
{
    const float a = s->floats[SP_FLOAT_ANGLE];
    const float speed = s->floats[SP_FLOAT_SPEED];
    s->floats[SP_FLOAT_VX] = std::cos(a) * speed;
    s->floats[SP_FLOAT_VY] = std::sin(a) * speed;
    // May pass 360: a piece sent off at 370 degrees gets 460, which turn() brings back to about
    // 100 on the first step.
    const float rotation = degrees(a) + 90.0f;
    s->vars[PV_ROTATION].f = rotation;
    s->vars[PV_PREV_X].f = s->x;
    s->vars[PV_PREV_Y].f = s->y;
    s->vars[PV_PREV_ROTATION].f = rotation;
    s->vars[PV_ALPHA].i = 255;
    s->vars[PV_PHASE].i = DEBRIS_FLYING;
    s->t.i = 0;
    own(s);
    s->update_fn = subweapon_explosion_debris_step;
    s->destroy_fn = room_tilelayer_subslot_release;

    // Without a pool (the heap full) the piece flies without a trail.
    SubSlotPool* segments = task_subslot_pool_create(TRAIL_SEGMENTS);
    s->ptrs[DB_PTR_TRAIL] = segments;
    // The chain of the trail: the first segment follows the piece, and each later one follows the
    // segment started before it.
    void* leader = s;
    for (int32_t i = 0; segments && i < TRAIL_SEGMENTS; i++) {
        world_spawn_at(s->x, s->y);
        task_push_int(trail[i].type);
        task_push_float(s->floats[SP_FLOAT_SCALE] * trail[i].scale);
        task_push_float(rotation);
        task_push_ptr(s->ptrs[PT_PTR_EXPLOSION]);
        task_push_ptr(leader);
        leader = task_subslot_start(segments, subweapon_explosion_smoke_init);
    }
}

bool subweapon_explosion_debris_step(SubSlot* s)
{
    Task* e = owner(s);
    if (!e)
        return false;
    // Stored before the move, because the first trail segment takes its place from here.
    s->vars[PV_PREV_X].f = s->x;
    s->vars[PV_PREV_Y].f = s->y;
    s->vars[PV_PREV_ROTATION].f = s->vars[PV_ROTATION].f;
    int32_t& phase = s->vars[PV_PHASE].i;
    if (phase == DEBRIS_FLYING) {
        if (s->t.i < s->ints[DB_INT_FLIGHT])
            s->t.i++;
        else
            phase = DEBRIS_FADING;
    }
    if (phase == DEBRIS_FADING && !fade(s, s->ints[DB_INT_FADE]))
        phase = DEBRIS_GONE;
    if (phase != DEBRIS_GONE) {
        float& vx = s->floats[SP_FLOAT_VX];
        float& vy = s->floats[SP_FLOAT_VY];
        s->x += vx;
        s->y += vy;
        e->work[SW_EXPL_WORK_BRIGHT]++;
        turn(s->vars[PV_ROTATION].f, vx * 0.35f);
        // A far stronger pull than on the flames: a piece going up at 4 stops rising after 16
        // updates and then falls, at 8 at most.
        vy = fminf(vy + 0.25f, 8.0f);
    }
    // Runs last, once the piece has stored its old place and settled its alpha, as the segments
    // read both.
    task_subslot_pool_run(static_cast<SubSlotPool*>(s->ptrs[DB_PTR_TRAIL]));
    return true;
}

// ================================================================ trail segments

void subweapon_explosion_smoke_init(SubSlot* s)
{
    s->vars[PV_ROTATION].f = s->floats[SEG_FLOAT_ROTATION];
    s->vars[PV_PREV_X].f = s->x;
    s->vars[PV_PREV_Y].f = s->y;
    s->vars[PV_PREV_ROTATION].f = s->floats[SEG_FLOAT_ROTATION];
    s->vars[PV_ALPHA].i = 255;
    own(s);
    s->update_fn = subweapon_explosion_smoke_step;
    s->destroy_fn = nullptr;
}

// Segments run in the order of the chain, and each stores its old place before taking its
// leader's. The first is thus one update behind the piece and the eighth is eight behind. This
// breaks if a follower runs before its leader.
bool subweapon_explosion_smoke_step(SubSlot* s)
{
    Task* e = owner(s);
    const SubSlot* leader = static_cast<const SubSlot*>(s->ptrs[SEG_PTR_LEADER]);
    if (!e || !leader)
        return false;
    // One frame behind the leader, 10 fainter.
    s->vars[PV_PREV_X].f = s->x;
    s->vars[PV_PREV_Y].f = s->y;
    s->vars[PV_PREV_ROTATION].f = s->vars[PV_ROTATION].f;
    s->x = leader->vars[PV_PREV_X].f;
    s->y = leader->vars[PV_PREV_Y].f;
    s->vars[PV_ROTATION].f = leader->vars[PV_PREV_ROTATION].f;
    int32_t& alpha = s->vars[PV_ALPHA].i;
    // Alpha comes from the leader's present value, not its previous one, so the trail fades along
    // with the piece. At 255 the segments have 245 down to 175; when the piece is at 80 the
    // seventh has 10 and the eighth is gone.
    alpha = leader->vars[PV_ALPHA].i - TRAIL_FADE;
    if (alpha < 1) {
        alpha = 0;
        return true;
    }
    // The split at type 2 must agree with the types the two batches ask each_segment for.
    e->work[s->ints[SEG_INT_TYPE] >= 2 ? SW_EXPL_WORK_DARK : SW_EXPL_WORK_BRIGHT]++;
    return true;
}
