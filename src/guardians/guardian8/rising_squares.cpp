// The final guardian's column of rising squares (its light-column wave):
// squares rise from the floor line to the top of the screen while the column
// slides along the floor. The second form sends kind 0, the last form's floor
// strike kind 1 and its floor-strike pattern kind 2 (a row of squares behind a
// flash that waits its start delay).
#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/attack_emitter.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/spawn_at.h"

namespace {

// The first int has two meanings: for kinds 0 and 1 it is the side the column slides to, for kind
// 2 the start delay. WAITING, SHOWN and DONE are values of a strip's t.i, while RISING, HOLDING
// and FADING divide up the SHOWN time of a PULSE strip.
enum : int32_t {
    INT_SIDE = 0,  // kind 2: the start delay
    INT_KIND = 1,
    WAITING = 0,
    SHOWN = 1,
    DONE = 2,
    // Strip modes.
    SWEEP = 0,
    PULSE = 1,
    ROW = 2,
    FLASH = 3,
    // Mode-1 phases.
    RISING = 0,
    HOLDING = 1,
    FADING = 2,
    HOLD_FRAMES = 24,
    ALPHA_STEP = 15,
    ALPHA_FULL = 255,
    BLEND_ADD = 4,
    SE_PRIORITY = 15,
};

constexpr float TOP_TRAVEL = 440.0f, PULSE_RISE = -20.0f;
constexpr float FLASH_HEIGHT = 20.0f, STACK_STEP = 20.0f;

// The speed slides the whole column sideways per frame, while strip_speed moves the strips within
// it, negative being upward.
struct Kind {
    int32_t strips;
    float speed, strip_speed;
    uint16_t set, cell;
    int sound;
    float volume, pitch;
};

constexpr Kind KINDS[3] = {
    {64, 2.0f, -10.0f, 259, 13, 126, 1.0f, -50.0f},
    {16, 0.25f, -2.0f, 259, 13, 126, 1.0f, 0.0f},
    {32, 0.0f, -8.0f, GUARDIAN8_SET_ATTACK, 20, 72, 123.0f / 127.0f, 150.0f},
};

Task* owner_of(const SubSlot* s)
{
    return static_cast<Task*>(s->ptrs[0]);
}

int32_t& alpha_of(SubSlot* s)
{
    return s->vars[GUARDIAN8_STRIP_VAR_ALPHA].i;
}

// Alpha starts at 15 in show() and moves in steps of 15, so it lands exactly on 255 and can't
// overshoot the byte it is drawn with.
void brighten(SubSlot* s)
{
    if (alpha_of(s) < ALPHA_FULL)
        alpha_of(s) += ALPHA_STEP;
}

// The strip's first shown frame.
void show(SubSlot* s, Task* owner)
{
    // The strip counts itself in the frame it appears, so that the draw function's vertex count
    // includes it.
    s->t.i = SHOWN;
    owner->work[GUARDIAN8_WAVE_WORK_COUNTED]++;
    alpha_of(s) = ALPHA_STEP;
}

// The offset becomes the strip's starting y below the floor line; a larger one makes it appear
// later. The pushes must come before task_subslot_start, as guardian8_strip_init reads them.
void start_strip(SubSlotPool* pool, Task* t, int32_t mode, float factor, float offset, int32_t second = 0)
{
    world_spawn_at(0.0f, offset);
    task_push_ptr(t);
    task_push_int(mode);
    task_push_int(second);
    task_push_float(factor);
    task_subslot_start(pool, guardian8_strip_init);
}

// Each strip stacks on the last by its factor x 20 (a negative factor steps back).
void stack(SubSlotPool* pool, Task* t, int32_t kind)
{
    float offset = 0.0f;
    const int32_t n = KINDS[kind].strips;
    if (kind == 2) {
        // 31 row squares at 220, 240 up to 820, plus the flash at 0, fill the 32 slots.
        for (int32_t i = 0; i < n - 1; i++)
            start_strip(pool, t, ROW, 1.0f, 220.0f + STACK_STEP * float(i));
        start_strip(pool, t, FLASH, 1.15f, 0.0f, t->ints[INT_SIDE]);
        return;
    }
    for (int32_t i = 0; i < n; i++) {
        float factor;
        // Factors grow from 0.08 to 0.8, stay at 1 for strips 10 to 53, then run from -0.08 to
        // -0.8. The offset climbs to 968 at strip 54, and the last ten step back from there to
        // 896.
        if (kind == 0)
            factor = i < 10 ? float(i + 1) * 0.08f : i <= 53 ? 1.0f : float(53 - i) * 0.08f;
        else
            factor = i < 10 ? float(i + 1) * 0.04f : 0.5f;
        start_strip(pool, t, kind == 0 ? SWEEP : PULSE, factor, offset);
        offset += factor * STACK_STEP;
    }
}

}  // namespace

void guardian8_strip_wave_create(Task* t)
{
    guardian8_child_start(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = object_depth_base + 6;
    t->z = float(t->depth);
    t->layer = 0;
    for (int w : {0, 2, 3, 4, 5})
        t->work[w] = 0;
    t->floats[GUARDIAN8_WAVE_FLOAT_VX] = t->floats[GUARDIAN8_WAVE_FLOAT_VY] = 0.0f;
    t->update_fn = guardian8_strip_wave_update;
    t->post_update_fn = creature198_register_part_hitboxes;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_strip_wave_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    // Cleared ahead of the early returns, so a wave that ends without a pool doesn't carry a stale
    // pointer.
    t->ptrs[GUARDIAN8_WAVE_PTR_POOL] = nullptr;
    const int32_t kind = t->ints[INT_KIND];
    // The kind indexes KINDS, so a value outside 0 to 2 makes the wave end at its first update.
    if (kind < 0 || kind > 2) {
        t->update_fn = obj_callback_false;
        return;
    }
    const Kind& k = KINDS[kind];
    se_play_entry(se_entry_for_id(k.sound), k.sound, SE_PRIORITY, k.volume, k.pitch, 0.5f);
    const bool right = t->ints[INT_SIDE] != 0;
    // A nonzero side slides the column to the right. Kind 2 is singled out because its first int
    // is a delay and says nothing about direction.
    t->floats[GUARDIAN8_WAVE_FLOAT_VX] = kind == 2 ? 0.0f : right ? k.speed : -k.speed;
    t->floats[GUARDIAN8_WAVE_FLOAT_VY] = k.strip_speed;
    t->anim_seq = k.cell;
    t->work[GUARDIAN8_WAVE_WORK_SET] = k.set;
    // The pool size must equal the number of strips that stack() starts for this kind.
    SubSlotPool* pool = task_subslot_pool_create(k.strips);
    t->ptrs[GUARDIAN8_WAVE_PTR_POOL] = pool;
    if (!pool) {
        // A pool the heap cannot give: the wave shows nothing and ends.
        t->update_fn = obj_callback_false;
        return;
    }
    stack(pool, t, kind);
    if (kind == 2)
        t->work[GUARDIAN8_WAVE_WORK_DELAY] = t->ints[INT_SIDE];
}

void guardian8_strip_init(SubSlot* s)
{
    const int32_t mode = s->ints[GUARDIAN8_STRIP_INT_MODE];
    const float factor = s->floats[GUARDIAN8_STRIP_FLOAT_FACTOR];
    // The factor scales a square of 100 for SWEEP and PULSE and of 44 for the others: a row square
    // is 44 wide, the flash 50.6.
    const float size = factor * (mode == SWEEP || mode == PULSE ? 100.0f : 44.0f);
    s->floats[GUARDIAN8_STRIP_FLOAT_SIZE] = size;
    switch (mode) {
    case PULSE:
        s->update_fn = guardian8_strip_pulse_update;
        break;
    case FLASH:
        s->update_fn = creature198_part_fade_in;
        s->floats[GUARDIAN8_STRIP_FLOAT_HEIGHT] = FLASH_HEIGHT;
        break;
    default:
        s->update_fn = guardian8_sweep_slot_update;
        break;
    }
    s->destroy_fn = nullptr;
    s->t.i = WAITING;
    // Zeroing the vars also sets the phase to RISING and the alpha and hold counter to 0, which
    // the update functions rely on.
    for (SubSlotWord& v : s->vars)
        v.i = 0;
    s->vars[GUARDIAN8_STRIP_VAR_TRAVEL].f = 0.0f;
    s->floats[GUARDIAN8_STRIP_FLOAT_LEFT] = -size / 2.0f;
    // The strip's own size is added to the travel, so a square of 100 goes on to -540 before it is
    // done.
    s->floats[GUARDIAN8_STRIP_FLOAT_END_Y] = -TOP_TRAVEL - size;
}

// Used by SWEEP and ROW strips. The first strip of kind 0, of size 8, shows at y -10 on the first
// update and is done on the 45th, at -450, past its limit of -448. A strip that finishes isn't
// counted in that update.
bool guardian8_sweep_slot_update(SubSlot* s)
{
    Task* owner = owner_of(s);
    s->y += owner->floats[GUARDIAN8_WAVE_FLOAT_VY];
    switch (s->t.i) {
    case WAITING:
        if (s->y < 0.0f)
            show(s, owner);
        break;
    case SHOWN:
        brighten(s);
        if (s->floats[GUARDIAN8_STRIP_FLOAT_END_Y] > s->y)
            s->t.i = DONE;
        else
            owner->work[GUARDIAN8_WAVE_WORK_COUNTED]++;
        break;
    default:
        break;
    }
    return true;
}

bool guardian8_strip_pulse_update(SubSlot* s)
{
    Task* owner = owner_of(s);
    const float vy = owner->floats[GUARDIAN8_WAVE_FLOAT_VY];
    float& travel = s->vars[GUARDIAN8_STRIP_VAR_TRAVEL].f;
    int32_t& phase = s->vars[GUARDIAN8_STRIP_VAR_PHASE].i;
    int32_t& counter = s->vars[GUARDIAN8_STRIP_VAR_COUNTER].i;
    switch (s->t.i) {
    case WAITING:
        s->y += vy;
        // Travel already builds up while waiting. A strip that started more than 20 below the line
        // has therefore passed PULSE_RISE when it appears and holds after one RISING update, while
        // the first strip needs until its 11th update.
        travel += vy;
        if (s->y < 0.0f)
            show(s, owner);
        return true;
    case SHOWN:
        break;
    default:
        return true;
    }
    s->y += vy;
    switch (phase) {
    case RISING:
        travel += vy;
        brighten(s);
        if (travel < PULSE_RISE)
            phase = HOLDING;
        break;
    case HOLDING:
        // The counter takes 25 updates to exceed 24 and the 26th starts the fade. Brightening goes
        // on meanwhile, which is long enough to reach 255.
        if (counter > HOLD_FRAMES)
            phase = FADING;
        else
            counter++;
        brighten(s);
        break;
    default:
        // Alpha drops from 255 to 15 in 16 updates and the next one ends the strip. Testing before
        // the subtraction keeps alpha above 0.
        if (alpha_of(s) < 16) {
            s->t.i = DONE;
            return true;
        }
        alpha_of(s) -= ALPHA_STEP;
        break;
    }
    owner->work[GUARDIAN8_WAVE_WORK_COUNTED]++;
    return true;
}

// The owner is tested first: without it the column update isn't run and the wave ends.
bool guardian8_strip_wave_update(Task* t)
{
    // The wave keeps the column's slots: its start delay, slide and pool.
    return guardian8_owner(t) && creature198_column_update(t);
}

void guardian8_strip_wave_draw(Task* t)
{
    const int32_t counted = t->work[GUARDIAN8_WAVE_WORK_COUNTED];
    const auto* pool = static_cast<const SubSlotPool*>(t->ptrs[GUARDIAN8_WAVE_PTR_POOL]);
    const AnimSet* set = anim_set_by_id(uint16_t(t->work[GUARDIAN8_WAVE_WORK_SET]));
    if (counted <= 0 || !pool || !set || t->anim_seq >= set->cell_count || !t->sprite.valid)
        return;
    obj_refresh_scroll(t);
    const AnimCell& cell = set->cells[t->anim_seq];
    // Only the texture area is set here, since each strip writes its own width and height into the
    // shared sprite below.
    sprite_set_uv_keep_size(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, uint32_t(counted) * 4u);
    const float x = t->x - t->draw_x, y = t->y - t->draw_y;
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active)
            continue;
        const int32_t mode = s.ints[GUARDIAN8_STRIP_INT_MODE];
        // This test has to select as many strips as were counted, because the counter has already
        // fixed the vertex total. SWEEP, ROW and PULSE strips count themselves exactly while
        // SHOWN; the flash is also drawn while WAITING.
        const bool drawn = mode == FLASH ? s.t.i == WAITING || s.t.i == SHOWN : s.t.i == SHOWN;
        if (!drawn)
            continue;
        const float size = s.floats[GUARDIAN8_STRIP_FLOAT_SIZE];
        t->sprite.width = size;
        t->sprite.height = mode == FLASH ? s.floats[GUARDIAN8_STRIP_FLOAT_HEIGHT] : size;
        // The strip's left edge is minus half its size, which centres it on the column; its y is
        // relative to the column's floor line.
        anim_draw_quad_snapped(&t->sprite, x + s.floats[GUARDIAN8_STRIP_FLOAT_LEFT], y + s.y, t->z,
                               uint8_t(s.vars[GUARDIAN8_STRIP_VAR_ALPHA].i), t->orient);
    }
    gx_end();
}
