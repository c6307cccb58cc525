/*
 * Runs a block that falls, stands as a solid, takes blows and finally bursts into spinning
 * fragments that leave a drop. While the block is intact, update moves it and post_update
 * registers its hit boxes and solid box. The last blow merely marks it broken; the next update
 * then places the fragments, spawns a helper task for two more of them and plays the sound. After
 * that both tasks move and fade their fragments from one shared table, and the block hands out its
 * reward on the first fading update.
 */
#include "gimmicks/breakable.h"

#include <algorithm>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "world/scriptdata.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "render/view.h"

namespace {

enum : int {
    BR_INT_DROP_KIND = 0,
    BR_INT_DROP_VALUE = 1,
    BR_INT_FLAG = 2,
    BR_INT_BIT = 3,
    BR_INT_PICTURE = 4,
    BR_INT_HIT_SOUND = 5,
    BR_INT_BREAK_SOUND = 6,
    BR_INT_LAND_SOUND = 7,
    BR_INT_BREAK_PITCH = 8,
    PIECE_INT_PICTURE = 0,
};

constexpr float BR_SIZE = float(GIM_BREAKABLE_SIZE);
constexpr float BR_STEP_MAX = 9.9f;  // a floor this near is stepped onto at once
constexpr float BR_GRAVITY = 0.75f;
constexpr float BR_FALL_CAP = 9.0f;
constexpr float BR_FAST_FALL = 2.0f;  // falling faster than this hurts
constexpr float BR_SCREEN_TOP = -20.0f, BR_SCREEN_BOTTOM = 460.0f;
constexpr float BR_DROP_Y = 35.0f;
constexpr int32_t BR_DEPTH_OFFSET = 3;
constexpr uint32_t BR_PAUSE = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
constexpr uint32_t BR_FW0_TIME_STOPPED = 0x800;
constexpr int32_t BR_SE_PRIORITY = 15;
constexpr int32_t BR_HIT_VOLUME = 127;
constexpr int32_t BR_LANDING_CLASS = 1;
constexpr int32_t BR_COIN_DROP = 1;  // what a block leaves when its reward is not to be had
constexpr int32_t BR_SUBWEAPON_DROP_FIRST = 3, BR_SUBWEAPON_DROP_LAST = 10;  // items kind + 5
constexpr int32_t BR_PICTURE_LAST = 19;

// The fragments: their cell within the block's picture column, their centre
// relative to the block's top left, drift, start vertical speed, spin and start
// angle. The block flies 1..4, its piece object 5 and 6.
struct Fragment {
    float u, v, w, h;
    float cx, cy;
    float drift, speed, spin, angle;
};
// Fragment 0 starts 10 right of and 12 below the block's corner and drifts left. Its speed of -2
// gains 0.125 a frame, so it rises 17 units in 16 frames before it starts to drop.
constexpr Fragment fragments[6] = {
    {40, 0, 20, 24, 10, 12, -0.38f, -2.0f, -2.0f, 360.0f}, {60, 0, 20, 24, 30, 12, 0.31f, -1.8f, 1.0f, 0.0f},
    {40, 24, 24, 16, 12, 32, -0.27f, -1.5f, -1.5f, 360.0f}, {64, 24, 16, 16, 32, 32, 0.2f, -1.7f, 1.5f, 0.0f},
    {80, 0, 20, 24, 24, 20, 0.15f, -1.7f, 2.0f, 0.0f},     {80, 24, 20, 16, 17, 28, -0.25f, -1.2f, -1.0f, 360.0f},
};
constexpr int BLOCK_FRAGMENTS = 4;
constexpr int PIECE_FIRST_FRAGMENT = 4, PIECE_FRAGMENTS = 2;
constexpr float FRAGMENT_GRAVITY = 0.125f;
constexpr uint8_t FRAGMENT_FADE = 8;

// Centres are stored as x, y pairs. The index is the task's own slot, not the table's: the piece
// object keeps table entries 4 and 5 in slots 0 and 1.
float& centre_x(Task* t, int i) { return t->floats[GIM_BREAKABLE_FLOAT_CENTRES + 2 * i]; }
float& centre_y(Task* t, int i) { return t->floats[GIM_BREAKABLE_FLOAT_CENTRES + 2 * i + 1]; }
float& angle_of(Task* t, int i) { return t->floats[GIM_BREAKABLE_FLOAT_ANGLES + i]; }
float& speed_of(Task* t, int i) { return t->floats[GIM_BREAKABLE_FLOAT_SPEEDS + i]; }

uint8_t block_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

void block_set_alpha(Task* t, uint8_t alpha)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = alpha;
}

void block_refresh_scroll(Task* t)
{
    room_get_scroll(t->view, &t->draw_x, &t->draw_y);
}

// The picture's column of the effect sheet: pictures 0..9 along row 444, 10..19
// along row 484. A picture number outside them takes the nearest.
void block_set_picture(Task* t, int32_t picture)
{
    const int32_t p = std::clamp(picture, 0, BR_PICTURE_LAST);
    // Each picture takes 100 texels, the whole block in the first 40 and its fragments in the
    // rest. Picture 13 starts at (300, 484).
    t->floats[GIM_BREAKABLE_FLOAT_U] = float(100 * (p % 10));
    t->floats[GIM_BREAKABLE_FLOAT_V] = p < 10 ? 444.0f : 484.0f;
}

// Fragments first .. first + count - 1 of the table, as the object's 0 .. count - 1.
void fragments_place(Task* t, int first, int count)
{
    for (int i = 0; i < count; i++) {
        const Fragment& f = fragments[first + i];
        centre_x(t, i) = t->x + f.cx;
        centre_y(t, i) = t->y + f.cy;
        angle_of(t, i) = f.angle;
        speed_of(t, i) = f.speed;
    }
}

// One frame of flight: drift, spin (the angle kept within 0..360), fall.
void fragments_fly(Task* t, int first, int count)
{
    for (int i = 0; i < count; i++) {
        const Fragment& f = fragments[first + i];
        centre_x(t, i) += f.drift;
        float& a = angle_of(t, i);
        a += f.spin;
        // One correction is enough, since no spin in the table exceeds 2 degrees a frame.
        if (a < 0.0f)
            a += 360.0f;
        else if (a > 360.0f)
            a -= 360.0f;
        // The position moves by the old speed before gravity is added, so the first frame uses the
        // table's start speed unchanged.
        centre_y(t, i) += speed_of(t, i);
        speed_of(t, i) += FRAGMENT_GRAVITY;
    }
}

void fragments_draw(Task* t, int first, int count)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float u = t->floats[GIM_BREAKABLE_FLOAT_U], v = t->floats[GIM_BREAKABLE_FLOAT_V];
    const uint8_t alpha = block_alpha(t);
    gx_begin(GX_QUADS, uint32_t(4 * count));
    for (int i = 0; i < count; i++) {
        const Fragment& f = fragments[first + i];
        sprite_set_uv_rect(&t->sprite, u + f.u, v + f.v, f.w, f.h);
        const float cx = centre_x(t, i) - sx, cy = centre_y(t, i) - sy;
        // The rotation turns about the fragment's centre and the quad is laid around that same
        // point, so the fragment spins in place.
        math_set_rotation_about(angle_of(t, i), cx, cy);
        sprite_emit_quad_transformed(&t->sprite, cx - t->sprite.width / 2.0f, cy - t->sprite.height / 2.0f, t->z,
                                     alpha, 0);
    }
    gx_end();
}

void block_landing(Task* t)
{
    se_play(t->ints[BR_INT_LAND_SOUND], BR_SE_PRIORITY);
    fx_spawn_burst_particles(t->list, t->view, BR_LANDING_CLASS, t->x + 5.0f, t->y + 38.0f, 30.0f, 4.0f);
}

// The distance is signed: 0 means standing, a negative value is how far the block has sunk into
// the floor, and a positive one is the gap below it.
float block_floor(Task* t)
{
    return coll_floor_distance(nullptr, t, 5.0f, 0.0f, 30, GIM_BREAKABLE_SIZE);
}

// Falling and standing; false once the block has left the screen.
bool block_fall(Task* t)
{
    float& fall = t->floats[GIM_BREAKABLE_FLOAT_FALL];
    int32_t& fast = t->work[GIM_BREAKABLE_WORK_FAST];
    float d = block_floor(t);
    if (d == 0.0f) {
        if (fast)
            block_landing(t);
        fall = 0.0f;
        fast = 0;
        return true;
    }
    if (d < 0.0f) {
        // The negative distance lifts the block back onto the floor.
        t->y += d;
        fall = d;
        if (fast)
            block_landing(t);
        fast = 0;
    } else if (d <= BR_STEP_MAX) {
        // Still marked: a fast fall lands when the block is found standing next frame.
        t->y += d;
        fall = d;
    } else {
        // From rest the speed goes 0.75, 1.5, 2.25 and so on up to 9, so the third falling frame
        // is the first to exceed 2 and mark the fall as fast.
        fall = std::min(fall + BR_GRAVITY, BR_FALL_CAP);
        t->y += fall;
        // The floor is probed again because the block has just moved and may now be inside it.
        d = block_floor(t);
        if (d < 0.0f) {
            t->y += d;
            fall = 0.0f;
            if (fast)
                block_landing(t);
            fast = 0;
        } else if (fall > BR_FAST_FALL) {
            fast = 1;
        }
    }
    // A block standing exactly on the floor has already returned true, so this range check applies
    // only to one that moved in this update.
    const float screen_y = t->y - t->draw_y;
    return screen_y >= BR_SCREEN_TOP && screen_y <= BR_SCREEN_BOTTOM;
}

void block_break(Task* t)
{
    // Placed again because the block may have fallen since creation, when the centres were first
    // worked out.
    fragments_place(t, 0, BLOCK_FRAGMENTS);
    // Pushed before the spawn, because the piece's creator reads it as its picture number.
    task_push_int(t->ints[BR_INT_PICTURE]);
    task_spawn_pos.x = t->x;
    task_spawn_pos.y = t->y;
    Task* piece = slot_spawn(t->list, gim_breakable_piece_create);
    // The view is handed over only if the returned task really is the new piece.
    if (piece->create_fn == gim_breakable_piece_create)
        piece->view = t->view;
    const int32_t sound = t->ints[BR_INT_BREAK_SOUND];
    // The parameter counts in quarters and keeps its sign: 6 gives 1.5 and -4 gives -1.
    se_play_entry(se_entry_for_id(sound), sound, BR_SE_PRIORITY, 1.0f,
                  float(int16_t(t->ints[BR_INT_BREAK_PITCH])) / 4.0f, 0.5f);
    // From here on gim_breakable_draw shows the fragments instead of the whole block.
    t->anim_seq = 1;
    t->state = GIM_BREAKABLE_FLYING;
}

void block_drop(Task* t, int32_t kind, int32_t value)
{
    drop_spawn(t, kind, value, 0, t->x, t->y + BR_DROP_Y, BR_SIZE);
}

// The flag and the drop, once, as the fragments start to fly.
void block_reward(Task* t)
{
    const int32_t kind = t->ints[BR_INT_DROP_KIND], value = t->ints[BR_INT_DROP_VALUE];
    const int32_t flag = t->ints[BR_INT_FLAG];
    const uint8_t bit = uint8_t(t->ints[BR_INT_BIT]);
    // A negative flag means nothing is recorded, so the drop is given as it stands, and kind 0
    // leaves nothing.
    if (flag < 0) {
        if (kind != 0)
            block_drop(t, kind, value);
        return;
    }
    // A flag past the table reads 0 and takes nothing.
    if (scriptdata_read_flag(flag) & bit) {
        block_drop(t, BR_COIN_DROP, 0);
        return;
    }
    // A sub-weapon's reward waits until the sub-weapon is owned: the flag stays clear.
    if (kind >= BR_SUBWEAPON_DROP_FIRST && kind <= BR_SUBWEAPON_DROP_LAST && inv_count(kind + 5) <= 0) {
        block_drop(t, BR_COIN_DROP, 0);
        return;
    }
    // A flag number past the table must not be written, yet its drop is still given.
    if (flag < FLAG_COUNT)
        flag_op(bit, FLAG_OP_OR, uint16_t(flag));
    block_drop(t, kind, value);
}

bool block_fade(Task* t)
{
    // Full alpha marks the first fading update. The same call lowers it to 247, so the reward
    // cannot be given twice.
    if (block_alpha(t) == 255)
        block_reward(t);
    // Stopping at 8 or less keeps the subtraction from wrapping. From 255 the fragments fly for 31
    // updates, reaching 7, and the next one ends the task.
    if (block_alpha(t) <= FRAGMENT_FADE)
        return false;
    block_set_alpha(t, uint8_t(block_alpha(t) - FRAGMENT_FADE));
    fragments_fly(t, 0, BLOCK_FRAGMENTS);
    return true;
}

}  // namespace

// ================================================================ the block

void gim_breakable_create(Task* t)
{
    t->life = GIM_BREAKABLE_HITS;
    t->state = GIM_BREAKABLE_INTACT;
    t->anim_seq = 0;
    t->orient = 0;
    t->floats[GIM_BREAKABLE_FLOAT_FALL] = 0.0f;
    t->work[GIM_BREAKABLE_WORK_FAST] = 0;
    block_set_picture(t, t->ints[BR_INT_PICTURE]);
    fragments_place(t, 0, BLOCK_FRAGMENTS);
    t->pause_mask = BR_PAUSE;
    t->depth = object_depth_base + BR_DEPTH_OFFSET;
    t->z = float(int16_t(t->depth));
    sprite_init_on_system_texture1(&t->sprite);
    t->update_fn = gim_breakable_update;
    t->post_update_fn = gim_breakable_post_update;
    t->after_hit_fn = gim_breakable_hit;
    t->draw_fn = gim_breakable_draw;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
    block_refresh_scroll(t);
}

bool gim_breakable_update(Task* t)
{
    block_refresh_scroll(t);
    switch (t->state) {
    case GIM_BREAKABLE_INTACT: return block_fall(t);
    // The break is done here rather than in the hit handler, so the block is still drawn whole
    // until this update runs.
    case GIM_BREAKABLE_BROKEN: block_break(t); return true;
    default: return block_fade(t);
    }
}

void gim_breakable_post_update(Task* t)
{
    // A block out of life registers neither hit boxes nor a solid box.
    if (t->life < 1)
        return;
    block_refresh_scroll(t);
    const float x = t->x - t->draw_x, y = t->y - t->draw_y;
    hitbox_register(HITBOX_CREATURE_ATTACK, 0, x, y, BR_SIZE, BR_SIZE, t, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, BR_SIZE, BR_SIZE, t, 0, 0, 0);
    // The damaging box exists only while the fall is marked as fast, so a slowly sinking block
    // does no harm through it.
    if (t->work[GIM_BREAKABLE_WORK_FAST])
        hitbox_register(HITBOX_CREATURE_ATTACK, GIM_BREAKABLE_FALL_DAMAGE, x, y, BR_SIZE, BR_SIZE, t, 0, 0, 0);
    // Widened toward open cells beside it, never into a solid one.
    CollTileBox box{int32_t(x), int32_t(y), GIM_BREAKABLE_SIZE, GIM_BREAKABLE_SIZE};
    coll_trim_box_to_tiles(&box);
    // After trimming, box.x and box.width serve as adjustments to the block's own edges. Taking
    // box.x off the offset keeps the middle in place: with box.x at -1 the left edge is x - 1 and
    // the offset 21, which still add up to x + 20.
    coll_solidbox_add(x + float(box.x), y, 39.0f + float(box.width), BR_SIZE, 0.0f, 20.0f - float(box.x), 20.0f, t,
                      0.0f, t->floats[GIM_BREAKABLE_FLOAT_FALL], 0);
}

bool gim_breakable_hit(Task* t)
{
    if (t->state != GIM_BREAKABLE_INTACT || t->damage <= 0)
        return true;
    // However many weapons struck in this frame, it is one blow.
    t->damage = 0;
    // Owning this item takes all the remaining life at once, whatever the block had left.
    if (inv_count(GIM_BREAKABLE_ONE_BLOW_ITEM) > 0)
        t->life = 0;
    else
        t->life--;
    fx_spawn_hit_spark(t, t->x, t->y, BR_SIZE, BR_SIZE, 0);
    if (t->life >= 1) {
        se_play_random_pitch(t->ints[BR_INT_HIT_SOUND], BR_HIT_VOLUME);
        return true;
    }
    block_refresh_scroll(t);
    // The block's pause mask includes the time stop, which holds back the update that plays the
    // breaking sound, so the hit sound answers the blow at once.
    if (flag_words[0] & BR_FW0_TIME_STOPPED)
        se_play_random_pitch(t->ints[BR_INT_HIT_SOUND], BR_HIT_VOLUME);
    // With both handlers gone the broken block registers no more boxes, so it is no longer solid
    // and takes no further blows.
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->state = GIM_BREAKABLE_BROKEN;
    return true;
}

void gim_breakable_draw(Task* t)
{
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    if (t->anim_seq != 0) {
        fragments_draw(t, 0, BLOCK_FRAGMENTS);
        return;
    }
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    sprite_set_uv_rect(&t->sprite, t->floats[GIM_BREAKABLE_FLOAT_U], t->floats[GIM_BREAKABLE_FLOAT_V], BR_SIZE,
                       BR_SIZE);
    gx_begin(GX_QUADS, 4);
    anim_draw_quad_snapped(&t->sprite, t->x - sx, t->y - sy, t->z, block_alpha(t), t->orient);
    gx_end();
}

// ================================================================ the piece object

void gim_breakable_piece_create(Task* t)
{
    block_set_picture(t, t->ints[PIECE_INT_PICTURE]);
    // The piece is spawned at the block's own position, so the table's offsets from the top left
    // corner hold for it too.
    fragments_place(t, PIECE_FIRST_FRAGMENT, PIECE_FRAGMENTS);
    t->life = 1;
    t->state = 0;
    t->pause_mask = BR_PAUSE;
    t->depth = object_depth_base;
    t->z = float(int16_t(t->depth));
    sprite_init_on_system_texture1(&t->sprite);
    t->update_fn = gim_breakable_piece_update;
    t->draw_fn = gim_breakable_piece_draw;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_breakable_piece_update(Task* t)
{
    // The same fade as the block's but without a reward, which the block alone hands out.
    if (block_alpha(t) <= FRAGMENT_FADE)
        return false;
    block_set_alpha(t, uint8_t(block_alpha(t) - FRAGMENT_FADE));
    fragments_fly(t, PIECE_FIRST_FRAGMENT, PIECE_FRAGMENTS);
    return true;
}

void gim_breakable_piece_draw(Task* t)
{
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    // The range must be the one used for placing and flying, or the slots would be drawn with
    // another fragment's picture.
    fragments_draw(t, PIECE_FIRST_FRAGMENT, PIECE_FRAGMENTS);
}
