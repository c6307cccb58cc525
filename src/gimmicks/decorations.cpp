/*
 * Runs three kinds of placed scenery from flag state: animated decorations, pictures that close
 * into solid cells, and an empty slot holder. A decoration appears, waits, plays a run when its
 * actions change between done and not done, then waits for the opposite change; failed run
 * conditions make it leave from a wait. A picture steps through its frames the same way and writes
 * the dynamic collision grid when it becomes solid or starts to open. Both keep their state in the
 * task's work and float slots and read the placement parameters from ints. Hitboxes are added
 * again in the post-update step for as long as they apply.
 */
#include "gimmicks/decorations.h"

#include <algorithm>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gim_shared.h"
#include "gimmicks/gimmick.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"

namespace {

enum : int {
    // Decoration parameters.
    D_DEPTH = 0,
    // Has two uses: with a nonzero D_DEPTH it selects a layered draw queue, and with a zero
    // D_DEPTH it is a depth step limited to 0..9.
    D_LAYER = 1,
    D_TEXTURE = 2,
    D_SET = 3,
    D_LOOK = 4,
    // Zero skips the fade-in and any other value allows it. On leaving, only 1 and FADE_DARKEN
    // fade; the rest vanish at once.
    D_FADE = 5,
    D_DUST = 6,
    D_DAMAGE_FORWARD = 7,
    D_DAMAGE_BACKWARD = 8,
    D_PROGRESS_FLAG = 9,
    D_FORWARD_KEYS = 10,   // p10..p13
    D_BACKWARD_KEYS = 14,  // p14..p17
    D_BLEND = 18,
    D_OFFSET_X = 19,
    D_OFFSET_Y = 20,
    D_PAUSE = 21,
    D_SET_HIGH = 22,
    DF_OFFSET_X = 0,
    DF_OFFSET_Y = 1,
    // Picture parameters.
    P_COLUMNS = 0,
    P_ROWS = 1,
    P_FRAMES = 2,
    P_STEP = 3,
    P_TEXTURE = 4,
    P_U = 5,
    P_V = 6,
    P_BLEND = 7,
    P_DAMAGE = 8,
    P_OPEN_SOUND = 9,
    P_CLOSE_SOUND = 10,
    PF_WIDTH = 2,
    PF_HEIGHT = 3,
};

constexpr int32_t FADE_STEP = 5;
constexpr int32_t BRIGHTEN_STEP = 15;
// A value of D_FADE, not a step size, though it equals FADE_STEP.
constexpr int32_t FADE_DARKEN = 5;
constexpr int32_t DUST_PERIOD = 6;
constexpr uint8_t DUST_GREY = 127;
constexpr int32_t SOUND_PRIORITY = 15;
constexpr int32_t HIT_SOUND = 7;
constexpr int32_t PICTURE_DEPTH_OPEN = 1, PICTURE_DEPTH_SOLID = 9;
constexpr int32_t STATIC_DEPTH = 6;
constexpr int32_t STAGE_ADD_COLOUR = 2, STAGE_SUBTRACT_COLOUR = 4;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

uint8_t alpha_of(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}
uint8_t colour_of(const Task* t)
{
    return t->sprite.corner_colours[0][0];
}
void set_alpha(Task* t, int32_t alpha)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(alpha);
}
void set_colour(Task* t, int32_t v)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = c[1] = c[2] = uint8_t(v);
}

// Texture t of both scenery types.
// The object's place on the screen of its view.
void screen_pos(Task* t, float& sx, float& sy)
{
    obj_refresh_scroll(t);
    sx = t->x - t->draw_x;
    sy = t->y - t->draw_y;
}

// Excludes the edges themselves, unlike the picture's own test, which accepts a position of
// exactly 0.
bool strictly_on_screen(float sx, float sy)
{
    return sx > 0.0f && sx < SCREEN_W && sy > 0.0f && sy < SCREEN_H;
}

// ---------------------------------------------------------------- decoration

AnimInstance* deco_anim(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[0]);
}

// Falls back to sequence 0 when the set has no second sequence, so a model with one sequence plays
// it in both directions.
uint16_t backward_sequence(const AnimInstance* a)
{
    return a->set && a->set->sequence_count > 1 ? 1 : 0;
}

// A flag number outside the table means that no progress is reported.
void set_progress(const Task* t, int32_t value)
{
    const int32_t flag = t->ints[D_PROGRESS_FLAG];
    if (flag >= 0 && flag < FLAG_COUNT)
        flag_op(uint8_t(value), FLAG_OP_SET, uint16_t(flag));
}

// The progress value whose key parameter names `key` in the running direction
// (forward 1..4 from p10..p13, backward 5..8 from p14..p17), 0 for none.
int32_t progress_at_key(const Task* t, bool forward, int32_t key)
{
    const int first = forward ? D_FORWARD_KEYS : D_BACKWARD_KEYS;
    for (int i = 0; i < 4; i++)
        if (t->ints[first + i] == key)
            return (forward ? 1 : 5) + i;
    return 0;
}

// The hitbox and hit functions are installed only when this direction has damage, and play()
// removes them at the end of the run. Key 0 has to be reported here, because play() reports only
// the keys it moves on to.
void start_run(Task* t, bool forward)
{
    t->state = GIM_DECO_PLAYING;
    t->work[GIM_DECO_WORK_FORWARD] = forward ? 1 : 0;
    const int32_t damage = t->ints[forward ? D_DAMAGE_FORWARD : D_DAMAGE_BACKWARD];
    t->work[GIM_DECO_WORK_DAMAGE] = damage;
    if (damage > 0) {
        t->post_update_fn = gim_decoration_register_parts;
        t->after_hit_fn = gim_hit_clink;
    }
    if (const int32_t progress = progress_at_key(t, forward, 0))
        set_progress(t, progress);
    t->work[GIM_DECO_WORK_FRAMES] = 0;
}

void throw_dust(Task* t, AnimInstance* a)
{
    const uint16_t parts = anim_current_part_count(a);
    for (uint16_t i = 0; i < parts; i++) {
        const AnimPartState& p = a->parts[i];
        const int roll = rng_below(10);
        // Two rolls in ten give a part a cloud, and a part without a pose or cell has no size to
        // spread it over.
        if ((roll != 2 && roll != 6) || !p.pose || !p.pose->cell)
            continue;
        fx_spawn_dust_cloud(t->list, t->view, t->ints[D_DEPTH] + 1, t->x + p.x + t->floats[DF_OFFSET_X],
                            t->y + p.y + t->floats[DF_OFFSET_Y], p.pose->cell->width / 2.0f,
                            p.pose->cell->height / 2.0f, DUST_GREY, DUST_GREY, DUST_GREY);
    }
}

// One frame of a run; the end of the run turns the decoration round.
void play(Task* t, AnimInstance* a)
{
    const bool forward = t->work[GIM_DECO_WORK_FORWARD] != 0;
    // The frame counter moves only when dust is enabled, giving a chance of dust on every sixth
    // frame of the run.
    if (t->ints[D_DUST] == 1 && ++t->work[GIM_DECO_WORK_FRAMES] % DUST_PERIOD == 0)
        throw_dust(t, a);
    if (!anim_tween_step(a))
        return;
    const uint16_t next = uint16_t(a->key + 1);
    // Reported before the key count is checked, so a parameter equal to the count marks the end of
    // the run. In a sequence of four keys, finishing key 3 reports key 4.
    if (const int32_t progress = progress_at_key(t, forward, next))
        set_progress(t, progress);
    if (next < anim_current_key_count(a)) {
        anim_set_key(next, a);
        anim_tween_next_key(a, 1.0f);
        return;
    }
    // Loads the sequence for the opposite direction straight away, so the waiting pose is already
    // its first key. Actions 1 and 2 are optional and are applied only when the placement has that
    // many.
    if (forward) {
        anim_set_sequence(backward_sequence(a), a, 0);
        t->state = GIM_DECO_WAIT_BACKWARD;
        if (flag_action_count(t) >= 2)
            flag_apply(flag_action_at(t, 1));
    } else {
        anim_set_sequence(0, a, 0);
        t->state = GIM_DECO_WAIT_FORWARD;
        if (flag_action_count(t) >= 3)
            flag_apply(flag_action_at(t, 2));
    }
    anim_tween_next_key(a, 1.0f);
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
}

// Appearing: fade in, then the colour drops away; true once done.
bool appear(Task* t)
{
    // From alpha 0 and colour 255, alpha takes 51 calls to reach 255 and colour another 51 to
    // reach 0; the call after that returns true.
    if (t->ints[D_FADE] == 0)
        return true;
    const int32_t alpha = alpha_of(t);
    if (alpha < 255) {
        set_alpha(t, std::min(255, alpha + FADE_STEP));
        return false;
    }
    const int32_t colour = colour_of(t);
    if (colour > 0) {
        set_colour(t, std::max(0, colour - FADE_STEP));
        return false;
    }
    return true;
}

// Leaving: false once the decoration is gone.
bool leave(Task* t)
{
    const int32_t fade = t->ints[D_FADE];
    if (fade != 1 && fade != FADE_DARKEN)
        return false;
    // Frame 1 subtracts the vertex colour, so raising it to 255 darkens the model. From colour 0
    // that takes 17 calls, and only then does alpha start to fall, reaching 0 after 51 more.
    if (fade == FADE_DARKEN) {
        t->anim_seq = 1;
        const int32_t colour = colour_of(t);
        if (colour < 255) {
            set_colour(t, std::min(255, colour + BRIGHTEN_STEP));
            return true;
        }
    }
    const int32_t alpha = alpha_of(t);
    if (alpha <= 0)
        return false;
    set_alpha(t, std::max(0, alpha - FADE_STEP));
    return alpha_of(t) > 0;
}

}  // namespace

uint16_t gim_decoration_anim_set(int32_t p3, int32_t p22)
{
    if (p3 <= 0)
        return 118;
    if (p3 == 1)
        return 119;
    if (p3 <= 17)
        return uint16_t(p3 + 136);
    if (p3 <= 51)
        return uint16_t(p3 + 148);
    if (p3 <= 71)
        return uint16_t(p3 + 171);
    return uint16_t(p22);
}

void gim_decoration_create(Task* t)
{
    const int32_t* p = t->ints;
    const int32_t cls = p[D_DEPTH], layer = p[D_LAYER];
    // Each depth class is two steps from the next, with a gap around the base: class -2 gives base
    // - 5, 0 gives base - 1 and 2 gives base + 13.
    int32_t depth = cls == 0 ? object_depth_base - 1
                    : cls < 0 ? object_depth_base + 2 * cls - 1
                              : object_depth_base + 2 * cls + 9;
    t->layer = 0;
    t->queue_draw_fn = drawq_enqueue_self;
    if (layer != 0 && cls != 0) {
        t->layer = layer;
        t->queue_draw_fn = drawq_enqueue_layered;
    } else if (layer != 0) {
        depth = object_depth_base + (layer < 0 ? 0 : std::min(layer, 9));
    }
    t->depth = depth;
    t->z = float(int16_t(depth));
    gim_init_picture_sprite(t, p[D_TEXTURE]);

    AnimInstance* a = anim_create(gim_decoration_anim_set(p[D_SET], p[D_SET_HIGH]));
    t->ptrs[0] = a;
    const uint8_t largest = a && a->set ? a->set->largest_part_count : 0;
    // The offset passed to the part drawing depends on the largest part count: all of it for
    // negative classes, half of it, rounded towards zero, for positive ones, and a fixed -2 for
    // class 0.
    t->work[GIM_DECO_WORK_PART_DEPTH] = cls < 0 ? -int32_t(largest) : cls == 0 ? -2 : -int32_t(largest) / 2;

    // The start look: frame 1 draws with subtractive colour.
    t->anim_seq = 0;
    int32_t colour = 0, alpha = 255;
    switch (p[D_LOOK]) {
    case 1: alpha = 0; break;
    case 2: t->anim_seq = 1; break;
    case 3: colour = 255; break;
    case 4: alpha = 0; break;
    case 5: alpha = 0, colour = 255; break;
    default: break;
    }
    set_colour(t, colour);
    set_alpha(t, alpha);
    t->work[GIM_DECO_WORK_FRAMES] = 0;
    t->work[GIM_DECO_WORK_DAMAGE] = 0;
    t->work[GIM_DECO_WORK_FORWARD] = 0;
    t->floats[DF_OFFSET_X] = float(p[D_OFFSET_X]);
    t->floats[DF_OFFSET_Y] = float(p[D_OFFSET_Y]);

    // If the actions are already done, the decoration starts waiting for the backward run, so the
    // forward one isn't played again on creation.
    const bool done = flag_actions_done(t);
    if (a)
        anim_set_sequence(done ? backward_sequence(a) : 0, a, 0);
    float sx, sy;
    screen_pos(t, sx, sy);
    const int32_t wait = done ? GIM_DECO_WAIT_BACKWARD : GIM_DECO_WAIT_FORWARD;
    // The appearing state is used only for a position on screen. Elsewhere the decoration starts
    // waiting at once and keeps its start look.
    if (strictly_on_screen(sx, sy)) {
        t->state = GIM_DECO_APPEARING;
        t->work[GIM_DECO_WORK_NEXT_WAIT] = wait;
    } else {
        t->state = wait;
        t->work[GIM_DECO_WORK_NEXT_WAIT] = wait;
    }
    if (a)
        anim_tween_next_key(a, 1.0f);
    t->life = 1;
    t->pause_mask = p[D_PAUSE] != 0 ? 3 : 2;
    t->update_fn = gim_decoration_update;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->draw_fn = gim_decoration_draw;
    t->destroy_fn = obj_destroy_free_anim_p0;
}

bool gim_decoration_update(Task* t)
{
    AnimInstance* a = deco_anim(t);
    if (!a)
        return false;
    if (arena_drift.x != 0.0f || arena_drift.y != 0.0f) {
        // A drifting arena carries its scenery along and drops what leaves it.
        t->x += arena_drift.x;
        t->y += arena_drift.y;
        float sx, sy;
        screen_pos(t, sx, sy);
        // Measured at the object's origin: it may go a full screen past the left or top edge, but
        // is released as soon as it passes 640 or 480 on the other side.
        if (sx < -SCREEN_W || sx > SCREEN_W || sy < -SCREEN_H || sy > SCREEN_H) {
            slot_release(t, t->life);
            return false;
        }
    }
    switch (t->state) {
    case GIM_DECO_APPEARING:
        // Flags are not looked at until the fade is over; the stored wait state then takes effect
        // and frame 0 brings back additive colour.
        if (appear(t)) {
            t->anim_seq = 0;
            t->state = t->work[GIM_DECO_WORK_NEXT_WAIT];
        }
        return true;
    case GIM_DECO_LEAVING:
        if (leave(t))
            return true;
        slot_release(t, t->life);
        return false;
    case GIM_DECO_WAIT_FORWARD:
        // Conditions are tested before actions, and only in the two waits. A run in progress is
        // therefore not cut short by them, and a decoration that has begun to leave doesn't
        // return.
        if (!flag_run_conditions(t))
            t->state = GIM_DECO_LEAVING;
        else if (flag_actions_done(t))
            start_run(t, true);
        return true;
    case GIM_DECO_WAIT_BACKWARD:
        if (!flag_run_conditions(t))
            t->state = GIM_DECO_LEAVING;
        else if (!flag_actions_done(t))
            start_run(t, false);
        return true;
    default:
        play(t, a);
        return true;
    }
}

// Part positions are centres, so half the cell size is taken off to get the corner: a cell 40 wide
// centred at 200 starts at 180. Each part gets one box that weapons can strike and one that deals
// the run's damage.
void gim_decoration_register_parts(Task* t)
{
    const AnimInstance* a = deco_anim(t);
    if (!a || t->state != GIM_DECO_PLAYING)
        return;
    float sx, sy;
    screen_pos(t, sx, sy);
    const uint16_t parts = anim_current_part_count(a);
    for (uint16_t i = 0; i < parts; i++) {
        const AnimPartState& p = a->parts[i];
        if (!p.pose || !p.pose->cell)
            continue;
        const float w = p.pose->cell->width, h = p.pose->cell->height;
        const float x = sx + p.x + t->floats[DF_OFFSET_X] - w / 2.0f;
        const float y = sy + p.y + t->floats[DF_OFFSET_Y] - h / 2.0f;
        hitbox_add(0, t, x, y, w, h, 1, HITBOX_WEAPON_TARGET);
        hitbox_add(0, t, x, y, w, h, t->work[GIM_DECO_WORK_DAMAGE], HITBOX_CREATURE_ATTACK);
    }
}

void gim_decoration_draw(Task* t)
{
    AnimInstance* a = deco_anim(t);
    if (!a)
        return;
    gx_set_texture_stage_preset(t->anim_seq == 1 ? STAGE_SUBTRACT_COLOUR : STAGE_ADD_COLOUR);
    gx_set_texture_factor(0);
    gx_set_blend_preset(gim_picture_blend_preset(t->ints[D_BLEND]));
    anim_draw_parts(t, a, t->floats[DF_OFFSET_X], t->floats[DF_OFFSET_Y], 0.0f, 0.0f,
                    int16_t(t->work[GIM_DECO_WORK_PART_DEPTH]));
    // Puts the additive preset back, since the stage setting would otherwise carry over to
    // whatever is drawn next.
    gx_set_texture_stage_preset(STAGE_ADD_COLOUR);
}

// ---------------------------------------------------------------- picture

namespace {

// Size is given in cells of 10 pixels, and the position is the place within the screen worked out
// at creation, not the scrolled one.
void picture_fill(const Task* t, uint8_t value)
{
    coll_dyngrid_fill(t->floats[GIM_PICTURE_FLOAT_SCREEN_X], t->floats[GIM_PICTURE_FLOAT_SCREEN_Y],
                      t->ints[P_COLUMNS], t->ints[P_ROWS], value);
}

void picture_depth(Task* t, int32_t above)
{
    t->depth = object_depth_base + above;
    t->z = float(int16_t(t->depth));
}

}  // namespace

void gim_picture_create(Task* t)
{
    const int32_t* p = t->ints;
    t->floats[PF_WIDTH] = float(10 * p[P_COLUMNS]);
    t->floats[PF_HEIGHT] = float(10 * p[P_ROWS]);
    t->floats[GIM_PICTURE_FLOAT_SCREEN_X] = float(gim_screen_part(t->x, 640));
    t->floats[GIM_PICTURE_FLOAT_SCREEN_Y] = float(gim_screen_part(t->y, 480));
    t->work[GIM_PICTURE_WORK_STEP] = 0;
    t->work[GIM_PICTURE_WORK_WRITE_CELLS] = 0;
    float sx, sy;
    screen_pos(t, sx, sy);
    const bool on_screen = sx >= 0.0f && sx < SCREEN_W && sy >= 0.0f && sy < SCREEN_H;
    // Only a picture out of sight may start solid on its last frame. One on screen starts open
    // even if its actions are done, and its first update then begins the visible closing.
    if (!on_screen && flag_actions_done(t)) {
        t->state = GIM_PICTURE_SOLID;
        t->anim_seq = uint16_t(std::max(0, p[P_FRAMES] - 1));
        picture_depth(t, PICTURE_DEPTH_SOLID);
    } else {
        t->state = GIM_PICTURE_OPEN;
        t->anim_seq = 0;
        picture_depth(t, PICTURE_DEPTH_OPEN);
    }
    // Off screen, the first update writes the cells to match the starting state; on screen they
    // are left alone until the picture changes.
    t->work[GIM_PICTURE_WORK_WRITE_CELLS] = on_screen ? 0 : 1;
    t->layer = 0;
    gim_init_picture_sprite(t, p[P_TEXTURE]);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->life = 1;
    t->pause_mask = 3;
    t->update_fn = gim_picture_update;
    t->post_update_fn = gim_picture_post_update;
    t->after_hit_fn = gim_picture_hit;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_picture_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_picture_update(Task* t)
{
    const int32_t* p = t->ints;
    if (t->work[GIM_PICTURE_WORK_WRITE_CELLS]) {
        picture_fill(t, t->state == GIM_PICTURE_SOLID ? GIM_PICTURE_SOLID_CELL : 0);
        t->work[GIM_PICTURE_WORK_WRITE_CELLS] = 0;
    }
    int32_t& step = t->work[GIM_PICTURE_WORK_STEP];
    switch (t->state) {
    case GIM_PICTURE_OPEN:
        if (flag_actions_done(t)) {
            t->state = GIM_PICTURE_CLOSING;
            step = 0;
            // This sound plays as the picture starts to close, and P_CLOSE_SOUND as it starts to
            // open. Zero or less is silent for both.
            if (p[P_OPEN_SOUND] > 0)
                se_play(p[P_OPEN_SOUND], SOUND_PRIORITY);
        }
        break;
    case GIM_PICTURE_CLOSING:
        // A frame lasts P_STEP + 1 updates. With P_STEP = 4 and four frames, the last one is
        // reached after 15 updates, and only then do the cells become solid. The actions aren't
        // tested again until that point.
        if (++step > p[P_STEP]) {
            t->anim_seq++;
            step = 0;
        }
        if (int32_t(t->anim_seq) + 1 == p[P_FRAMES]) {
            picture_depth(t, PICTURE_DEPTH_SOLID);
            t->state = GIM_PICTURE_SOLID;
            picture_fill(t, GIM_PICTURE_SOLID_CELL);
        }
        break;
    case GIM_PICTURE_SOLID:
        if (!flag_actions_done(t)) {
            picture_depth(t, PICTURE_DEPTH_OPEN);
            step = 0;
            t->state = GIM_PICTURE_OPENING;
            // The cells are cleared as opening begins, so the way is free before the frames have
            // played back.
            picture_fill(t, 0);
            if (p[P_CLOSE_SOUND] > 0)
                se_play(p[P_CLOSE_SOUND], SOUND_PRIORITY);
        }
        break;
    default:
        if (++step > p[P_STEP]) {
            step = 0;
            if (t->anim_seq > 0)
                t->anim_seq--;
        }
        if (t->anim_seq == 0)
            t->state = GIM_PICTURE_OPEN;
        break;
    }
    return true;
}

void gim_picture_post_update(Task* t)
{
    if (t->state != GIM_PICTURE_SOLID && t->state != GIM_PICTURE_CLOSING)
        return;
    float sx, sy;
    screen_pos(t, sx, sy);
    const int32_t columns = t->ints[P_COLUMNS], rows = t->ints[P_ROWS];
    hitbox_add(0, t, sx, sy, float(10 * columns - 1), float(10 * rows), 1, HITBOX_WEAPON_TARGET);
    // Contact damage applies only while closing, and its box is inset by 10 on the left and 9 on
    // the right: with six columns it covers 10..51 of the 60 pixels.
    if (t->state == GIM_PICTURE_CLOSING && t->ints[P_DAMAGE] > 0)
        hitbox_add(0, t, sx + 10.0f, sy, float(10 * columns - 19), float(10 * rows), t->ints[P_DAMAGE],
                   HITBOX_CONTACT_DAMAGE);
}

// Gives only a sound for a hit that did damage; the picture's state is left unchanged.
bool gim_picture_hit(Task* t)
{
    if (t->attack_hit > 0 && t->damage > 0)
        se_play(HIT_SOUND, SOUND_PRIORITY);
    return true;
}

void gim_picture_draw(Task* t)
{
    obj_prepare_draw(t);
    gx_set_blend_preset(gim_picture_blend_preset(t->ints[P_BLEND]));
    const int32_t columns = t->ints[P_COLUMNS];
    // Frames lie side by side in the texture. With P_U = 100 and six columns, frame 2 starts at
    // 220.
    sprite_set_uv_rect(&t->sprite, float(t->ints[P_U] + 10 * columns * int32_t(t->anim_seq)), float(t->ints[P_V]),
                       t->floats[PF_WIDTH], t->floats[PF_HEIGHT]);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y, t->z, alpha_of(t), 0);
    gx_end();
}

// ---------------------------------------------------------------- static sprite

void gim_static_sprite_create(Task* t)
{
    gim_set_depth(t, STATIC_DEPTH);
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->sprite.width = t->sprite.height = 0.0f;
    t->pause_mask = 3;
    t->life = 1;
    t->update_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->draw_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
}
