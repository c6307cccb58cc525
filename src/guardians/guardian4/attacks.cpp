// Guardian 4's attack objects: the spores the rising hand throws, the hand shot,
// the charge's 32 converging rays and the beam, whose every tenth segment
// carries the damaging boxes and a heavy player-weapon box that knocks the lid
// hands away and crumbles the ledges.
#include "guardians/guardian4/guardian4.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"

namespace {

constexpr float G4_PI = 3.14159265358979f;

enum : int32_t {
    SE_PRIORITY = 15,
    SE_STRUCK = 6,
    SE_SHOT = 128,
    SE_CHARGE = 113,
    SE_CHARGE_LOW = 48,
    BLEND_ADD = 4,
    SPORE_FIRST = 28,
    SPORE_LAST = 30,
    SHOT_CELL = 31,
    BEAM_CELL = 33,
    RAY_CELL = 52,
    RAYS = 32,
    BEAM_EVERY = 10,
    HEAVY_VALUE = 100,
    HEAVY_ATTRIBUTE = 4096,
    SHOT_ATTRIBUTE = 8,
    PLAYER_WEAPON_LIMIT = 5,
    // Slots.
    INT_SPEED = 0,
    // The slot names index different arrays by prefix, so equal numbers do not clash. The spore
    // and the hand shot take speed then damage in ints 0 and 1; the beam takes damage then its
    // frame number. The callers in the body push their arguments in that order.
    INT_DAMAGE = 1,
    INT_BEAM_DAMAGE = 0,
    INT_BEAM_FRAME = 1,
    FLOAT_VX = 0,
    FLOAT_VY = 1,
    FLOAT_SPORE_ANGLE = 2,
    // The hand shot's own floats begin at 1 because slot 0 arrives holding the aim.
    SHOT_FLOAT_VX = 1,
    SHOT_FLOAT_VY = 2,
    SHOT_FLOAT_HEADING = 3,
    SHOT_FLOAT_COS = 4,
    SHOT_FLOAT_SIN = 5,
    SHOT_WORK_ANGLE = 1,
    CHARGE_PTR_BODY = 0,
    CHARGE_PTR_POOL = 1,
    CHARGE_WORK_LEFT = 0,
    CHARGE_WORK_BODY_SERIAL = 1,
    CHARGE_WORK_RAYS = 2,
    CHARGE_RUNNING = 0,
    CHARGE_ENDING = 1,
    RAY_INT_INDEX = 0,
    RAY_PTR_EFFECT = 0,
    RAY_VAR_STATE = 0,
    RAY_VAR_RADIUS = 1,  // float
    RAY_VAR_ANGLE = 2,   // float, radians
    RAY_VAR_ALPHA = 3,
    RAY_NEW = 0,
    RAY_CONVERGING = 1,
    RAY_DONE = 2,
    SPORE_FLYING = 0,
    SPORE_SHOT = 1,
};

constexpr float SPORE_FALL = 0.09876f, SPORE_FALL_MAX = 6.0f;
constexpr float RAY_STEP = 2.5f, RAY_IN = 38.0f;
constexpr int32_t RAY_RESTART_ABOVE = 40;

void play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, volume, pitch, 0.5f);
}

// Gives the four creators a common start. It has to run before a creator sets its own callbacks,
// since it clears after_hit_fn and post_update_fn and sets destroy_fn. Red starts at 0 because the
// spore uses it as its hit flash, and alpha starts at 255 because the spore's fade recognises its
// first frame by that value.
void init_object(Task* t, int32_t depth, int32_t layer)
{
    t->depth = object_depth_base + depth;
    t->z = float(int16_t(t->depth));
    t->layer = layer;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->orient = 0;
    t->state = 0;
    t->anim_seq = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[0] = 0;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

// A speed level from data: below 0 counts as 0.
float speed_level(int32_t level)
{
    // The added 1 keeps level 0 moving: a spore then leaves at 1 * 3.125 pixels a frame, and at
    // level 2 it leaves at 3 * 3.125 = 9.375.
    return float(level < 0 ? 0 : level) + 1.0f;
}

// The limits are in screen pixels, so the scroll is taken off first. A point exactly on a limit
// still counts as inside.
bool outside(const Task* t, float left, float top, float right, float bottom)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float x = t->x - sx, y = t->y - sy;
    return x < left || x > right || y < top || y > bottom;
}

// The cell of a set on the task's sprite, one quad turned about (px, py), snapped.
void emit_turned_cell(Task* t, uint16_t set_id, uint16_t cell_id, float angle, float px, float py, float x, float y,
                      uint8_t alpha)
{
    const AnimSet* set = anim_set_by_id(set_id);
    // Leaving here, before gx_begin, means a missing set or cell can't open a batch that has no
    // matching gx_end.
    if (!set || !set->cells || cell_id >= set->cell_count)
        return;
    const AnimCell& cell = set->cells[cell_id];
    sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    sprite_bind_texture(&t->sprite);
    gx_begin(GX_QUADS, 4);
    math_set_rotation_scale_about(angle, 1.0f, px, py);
    anim_draw_quad_snapped_rotated(&t->sprite, x, y, t->z, alpha, t->orient);
    gx_end();
}

SubSlotPool* rays_of(const Task* t)
{
    return static_cast<SubSlotPool*>(t->ptrs[CHARGE_PTR_POOL]);
}

}  // namespace

// ================================================================ spores

void guardian4_spore_create(Task* t)
{
    init_object(t, 4, 5);
    t->anim_seq = SPORE_FIRST;
    t->update_fn = guardian4_spore_update;
    t->after_hit_fn = guardian4_spore_hit;
    t->post_update_fn = guardian4_spore_post_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian4_spore_draw;
    const int32_t r = rng_below(101);
    // The heading runs from 245 to 295 degrees. Y grows downwards, so 270 is straight up and the
    // spores fan out 25 degrees to either side of it.
    const float d = 245.0f + float(r) * 0.5f;
    const float s = speed_level(t->ints[INT_SPEED]) * 3.125f;
    const float rad = d * G4_PI / 180.0f;
    t->floats[FLOAT_VX] = std::cos(rad) * s;
    t->floats[FLOAT_VY] = std::sin(rad) * s;
    // The drawing angle is the heading plus 90, wrapped, so that 0 is a cell pointing up: 245
    // gives 335 and 295 gives 25.
    t->floats[FLOAT_SPORE_ANGLE] = d > 270.0f ? d - 270.0f : d + 90.0f;
    t->x += std::cos(rad) * 32.0f;
    t->y -= std::sin(rad) * 15.0f;
}

bool guardian4_spore_update(Task* t)
{
    // The fade after being shot. Alpha is 255 on its first frame alone, which makes slot_release
    // run once; 15 comes off per frame, so the spore ends on the 17th frame.
    if (t->state == SPORE_SHOT) {
        uint8_t a = t->sprite.corner_colours[0][3];
        if (a == 255)
            slot_release(t, t->life);
        a = uint8_t(a < 15 ? 0 : a - 15);
        for (auto& c : t->sprite.corner_colours)
            c[3] = a;
        return a != 0;
    }
    // The cell changes on every fourth frame and loops through 28, 29 and 30.
    if (++t->work[0] % 4 == 0)
        t->anim_seq = uint16_t(t->anim_seq >= SPORE_LAST ? SPORE_FIRST : t->anim_seq + 1);
    t->x += t->floats[FLOAT_VX];
    t->y += t->floats[FLOAT_VY];
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float x = t->x - sx, y = t->y - sy;
    // There is no upper limit: a spore thrown above the screen has to stay alive to fall back into
    // view.
    if (x < -30.0f || x > 670.0f || y > 510.0f)
        return false;
    float& vy = t->floats[FLOAT_VY];
    // The pull is added after the move and capped at 6. At level 0 a spore thrown straight up
    // starts at -3.125, so it climbs for about 32 frames before it turns.
    vy += SPORE_FALL;
    if (vy > SPORE_FALL_MAX)
        vy = SPORE_FALL_MAX;
    // atan2 gives -180 to 180. Negative results are lifted into 0 to 360 first, so that the
    // quarter turn below wraps at one place, 270.
    float a = std::atan2(vy, t->floats[FLOAT_VX]) * 180.0f / G4_PI;
    if (a < 0.0f)
        a += 360.0f;
    t->floats[FLOAT_SPORE_ANGLE] = a > 270.0f ? a - 270.0f : a + 90.0f;
    return true;
}

bool guardian4_spore_hit(Task* t)
{
    if (t->attack_hit == 1 && t->damage <= 0) {
        play(SE_STRUCK, 100.0f / 127.0f, 0.0f);
        return false;
    }
    if (t->attack_hit == 2)
        return false;
    // The flash loses 15 a call, so 255 takes 17 calls to clear. It fades before new damage is
    // handled, which lets a fresh hit restart it at the full 255.
    uint8_t red = t->sprite.corner_colours[0][0];
    if (red != 0)
        for (auto& c : t->sprite.corner_colours)
            c[0] = uint8_t(red < 15 ? 0 : red - 15);
    if (t->damage <= 0)
        return true;
    // Life starts at 1. One hit of 2 damage gives -1 and shoots the spore, while hits of 1 take
    // two: the first leaves 0, the second -1.
    t->life -= t->damage;
    for (auto& c : t->sprite.corner_colours)
        c[0] = 255;
    // A hit that leaves it at 0 keeps it flying; it falls below 0 to be shot.
    if (t->life < 0) {
        t->state = SPORE_SHOT;
        fx_spawn_defeat_effect(2, t, 0, 0, t->x, t->y, 0);
        // With no post update the spore stops registering its boxes, so it can neither hurt nor be
        // struck while it fades.
        t->post_update_fn = nullptr;
    }
    return true;
}

void guardian4_spore_post_update(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float x = t->x - sx - 5.0f, y = t->y - sy - 5.0f;
    // Both boxes cover the same 9 by 9 square around the spore: the first carries the damage, the
    // second has value 0. They are registered again each frame at the new screen position.
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[INT_DAMAGE], x, y, 9.0f, 9.0f, t, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, 9.0f, 9.0f, t, 0, 0, 0);
}

void guardian4_spore_draw(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float x = t->x - sx, y = t->y - sy;
    gx_set_blend_preset(BLEND_ADD);
    // The pivot is the spore's own position, while the quad's corner lies 5 pixels up and left of
    // it, so the cell turns about its middle and not about its corner.
    emit_turned_cell(t, GUARDIAN4_SET_HAND, t->anim_seq, t->floats[FLOAT_SPORE_ANGLE], x, y, x - 5.0f, y - 5.0f,
                     t->sprite.corner_colours[0][3]);
}

// ================================================================ hand shot

void guardian4_hand_shot_create(Task* t)
{
    init_object(t, 8, 0);
    t->update_fn = guardian4_hand_shot_update;
    t->after_hit_fn = fx_update_until_end_request;
    t->post_update_fn = guardian4_hand_shot_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian4_hand_shot_draw;
    // The aim counts from straight up and the heading from the right, so 90 comes off with a wrap:
    // aim 0 becomes 270 (up) and aim 135 becomes 45 (down and right).
    const float aim = t->floats[0];
    const float e = aim > 90.0f ? aim - 90.0f : aim + 270.0f;
    const float rad = e * G4_PI / 180.0f;
    t->floats[SHOT_FLOAT_HEADING] = e;
    t->floats[SHOT_FLOAT_COS] = std::cos(rad);
    t->floats[SHOT_FLOAT_SIN] = std::sin(rad);
    // The shot starts 25 pixels out along its heading. The cosine and sine are kept because the
    // post update needs them to lay out the boxes.
    t->x += t->floats[SHOT_FLOAT_COS] * 25.0f;
    t->y += t->floats[SHOT_FLOAT_SIN] * 25.0f;
    const float speed = speed_level(t->ints[INT_SPEED]) * 1.85f;
    t->floats[SHOT_FLOAT_VX] = t->floats[SHOT_FLOAT_COS] * speed;
    t->floats[SHOT_FLOAT_VY] = t->floats[SHOT_FLOAT_SIN] * speed;
    // The picture is turned by the aim, not the heading, so the aim is kept in whole degrees for
    // the draw.
    t->work[SHOT_WORK_ANGLE] = int32_t(aim);
    play(SE_SHOT, 1.0f, 20.0f);
}

bool guardian4_hand_shot_update(Task* t)
{
    t->x += t->floats[SHOT_FLOAT_VX];
    t->y += t->floats[SHOT_FLOAT_VY];
    return !outside(t, -30.0f, -30.0f, 670.0f, 510.0f);
}

void guardian4_hand_shot_post_update(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    sx = t->x - sx;
    sy = t->y - sy;
    const float c = t->floats[SHOT_FLOAT_COS], s = t->floats[SHOT_FLOAT_SIN];
    const int32_t damage = t->ints[INT_DAMAGE];
    hitbox_register(HITBOX_BLOCKABLE_SHOT, damage, sx - 5.0f, sy - 5.0f, 9.0f, 9.0f, t, 0, SHOT_ATTRIBUTE, 0);
    // Boxes cannot turn, so a row of small ones follows the shot's line instead. At heading 270
    // they lie 15 and 25 pixels above and below the centre.
    for (float along : {-15.0f, 15.0f, -25.0f, 25.0f})
        hitbox_register(HITBOX_BLOCKABLE_SHOT, damage, sx + c * along, sy + s * along, 9.0f, 9.0f, t, 0,
                        SHOT_ATTRIBUTE, 0);
}

void guardian4_hand_shot_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    // The double remainder brings a negative angle into 0 to 359 before the unsigned cast: -10
    // becomes 350, where a plain cast would give 65526.
    anim_draw_cell(GUARDIAN4_SET_HAND, SHOT_CELL, t, uint16_t(((t->work[SHOT_WORK_ANGLE] % 360) + 360) % 360), 1.0f,
                   1.0f, 0.0f, 0.0f, -5.0f, -30.0f);
}

// ================================================================ beam

void guardian4_beam_create(Task* t)
{
    init_object(t, 2, 0);
    t->update_fn = guardian4_beam_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian4_beam_draw;
    // One segment is spawned per frame and moves 20 pixels, so the ones with boxes follow 200
    // pixels apart, and their motion carries the boxes over the gaps between. This must come after
    // init_object, which clears post_update_fn.
    if (t->ints[INT_BEAM_FRAME] % BEAM_EVERY == 0)
        t->post_update_fn = guardian4_beam_post_update;
    // The angle arrives in floats[0], which is also FLOAT_VX, so it has to be read before the
    // velocity overwrites it.
    const float rad = t->floats[0] * G4_PI / 180.0f;
    t->floats[FLOAT_VX] = std::cos(rad) * 20.0f;
    t->floats[FLOAT_VY] = std::sin(rad) * 20.0f;
}

bool guardian4_beam_update(Task* t)
{
    t->x += t->floats[FLOAT_VX];
    t->y += t->floats[FLOAT_VY];
    // The margins match the draw offset of 119 by 106 around a 640 by 480 screen: 640 + 119 = 759
    // and 480 + 106 = 586.
    return !outside(t, -119.0f, -106.0f, 759.0f, 586.0f);
}

void guardian4_beam_post_update(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float x = t->x - sx - 104.0f, y = t->y - sy - 91.0f;
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[INT_BEAM_DAMAGE], x, y, 207.0f, 181.0f, t, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, 207.0f, 181.0f, t, 0, 0, 0);
    // The player's weapons share this list of five: a full list drops it.
    if (hitbox_counts[HITBOX_PLAYER_ATTACK] < PLAYER_WEAPON_LIMIT)
        hitbox_register(HITBOX_PLAYER_ATTACK, HEAVY_VALUE, x, y, 207.0f, 181.0f, t, hitbox_next_id(),
                        HEAVY_ATTRIBUTE, 0);
}

void guardian4_beam_draw(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    gx_set_blend_preset(BLEND_ADD);
    if (t->y - sy < 120.0f)
        gx_set_viewport(0, 0, 640, 480);
    anim_draw_cell(GUARDIAN4_SET_REAR, BEAM_CELL, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -119.0f, -106.0f);
}

// ================================================================ charge

void guardian4_charge_create(Task* t)
{
    const Task* body = static_cast<Task*>(t->ptrs[CHARGE_PTR_BODY]);
    init_object(t, 4, 10);
    t->update_fn = guardian4_charge_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian4_charge_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->work[CHARGE_WORK_LEFT] = t->work[CHARGE_WORK_RAYS] = 0;
    // The serial is kept beside the pointer so that the update can tell whether this body still
    // exists, even if its task slot has been reused.
    t->work[CHARGE_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    SubSlotPool* pool = task_subslot_pool_create(RAYS);
    t->ptrs[CHARGE_PTR_POOL] = pool;
    for (int i = 0; i < RAYS; i++) {
        // The ray finds these as ptrs[0], the charge task whose counters it uses, and ints[0], its
        // index.
        task_push_ptr(t);
        task_push_int(i);
        task_subslot_start(pool, guardian4_charge_ray_init);
    }
    play(SE_CHARGE, 1.0f, -75.0f);
    play(SE_CHARGE_LOW, 1.0f, -50.0f);
}

bool guardian4_charge_update(Task* t)
{
    const Task* body = TaskRef(t->ptrs[CHARGE_PTR_BODY], t->work[CHARGE_WORK_BODY_SERIAL]).get();
    if (body) {
        // The effect stays on the body's rear part 0, the same point it was spawned from, and
        // copies the frames left so that its rays know when to stop restarting.
        const GuardianPartPose p0 = guardian_part_pose(static_cast<AnimInstance*>(body->ptrs[GUARDIAN4_PTR_REAR]), 0);
        t->x = body->x + p0.x;
        t->y = body->y + p0.y;
        t->work[CHARGE_WORK_LEFT] = body->work[GUARDIAN4_WORK_FRAMES];
    } else {
        t->ptrs[CHARGE_PTR_BODY] = nullptr;
        t->state = CHARGE_ENDING;
    }
    // The count must be zeroed before the pool runs, because each ray still on its way adds itself
    // again. Afterwards it holds the rays in flight this frame, and an ending charge lasts until
    // it is 0.
    t->work[CHARGE_WORK_RAYS] = 0;
    task_subslot_pool_run(rays_of(t));
    if (t->state == CHARGE_ENDING)
        return t->work[CHARGE_WORK_RAYS] > 0;
    // This test comes after the rays have run, so they see the ending from the next frame on and
    // finish their way in rather than vanish.
    if (!body || body->state != GUARDIAN4_CHARGE)
        t->state = CHARGE_ENDING;
    return true;
}

void guardian4_charge_ray_init(SubSlot* r)
{
    r->vars[RAY_VAR_RADIUS].f = 0.0f;
    r->vars[RAY_VAR_ANGLE].f = 0.0f;
    r->vars[RAY_VAR_STATE].i = RAY_NEW;
    r->vars[RAY_VAR_ALPHA].i = 0;
    r->update_fn = guardian4_charge_ray_update;
}

bool guardian4_charge_ray_update(SubSlot* r)
{
    Task* effect = static_cast<Task*>(r->ptrs[RAY_PTR_EFFECT]);
    float& radius = r->vars[RAY_VAR_RADIUS].f;
    float& angle = r->vars[RAY_VAR_ANGLE].f;
    int32_t& state = r->vars[RAY_VAR_STATE].i;
    switch (state) {
    case RAY_NEW: {
        // The radius is 80 to 140 pixels and the angle 210 to 330 degrees, a fan above the centre
        // since y grows downwards. Alpha is not reset here, so a restarted ray goes on at the
        // brightness it had reached.
        const int32_t r1 = rng_below(33);
        const int32_t r2 = rng_below(33);
        radius = 80.0f + float(r1) * 60.0f / 32.0f;
        angle = (210.0f + float(r2) * 120.0f / 32.0f) * G4_PI / 180.0f;
        r->x = std::cos(angle) * radius;
        r->y = std::sin(angle) * radius;
        effect->work[CHARGE_WORK_RAYS]++;
        state = RAY_CONVERGING;
        break;
    }
    case RAY_CONVERGING:
        // A ray starting at 140 stays at or above 38 for 40 steps and one starting at 80 for 16,
        // after which it has arrived.
        radius -= RAY_STEP;
        if (radius >= RAY_IN) {
            r->x = std::cos(angle) * radius;
            r->y = std::sin(angle) * radius;
            effect->work[CHARGE_WORK_RAYS]++;
            int32_t& alpha = r->vars[RAY_VAR_ALPHA].i;
            if (alpha < 255)
                alpha = alpha > 250 ? 255 : alpha + 5;
            break;
        }
        radius = 0.0f;
        // A new run needs at least 41 frames left, about what the longest ray takes. With 40 or
        // fewer the ray is done, so the rays run out as the charge does.
        state = effect->state == CHARGE_ENDING || effect->work[CHARGE_WORK_LEFT] < RAY_RESTART_ABOVE + 1 ? RAY_DONE
                                                                                                      : RAY_NEW;
        break;
    default:
        break;
    }
    return true;
}

void guardian4_charge_draw(Task* t)
{
    SubSlotPool* pool = rays_of(t);
    const AnimSet* set = anim_set_by_id(GUARDIAN4_SET_REAR);
    if (!pool || !set || !set->cells || RAY_CELL >= set->cell_count)
        return;
    uint32_t shown = 0;
    // gx_begin needs the vertex count in advance, so the rays are counted first. This test and the
    // one in the drawing loop must stay the same, or the count would not match the quads sent.
    for (int i = 0; i < pool->count; i++)
        shown += pool->slots[i].active && pool->slots[i].vars[RAY_VAR_STATE].i == RAY_CONVERGING;
    if (shown == 0)
        return;
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    sx = t->x - sx;
    sy = t->y - sy;
    const AnimCell& cell = set->cells[RAY_CELL];
    sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, shown * 4u);
    for (int i = 0; i < pool->count; i++) {
        const SubSlot& r = pool->slots[i];
        if (!r.active || r.vars[RAY_VAR_STATE].i != RAY_CONVERGING)
            continue;
        anim_draw_quad_snapped(&t->sprite, sx + r.x - 6.0f, sy + r.y - 6.0f, t->z, uint8_t(r.vars[RAY_VAR_ALPHA].i),
                               t->orient);
    }
    gx_end();
}
