// Guardian 1's left arm and legs: children that the body poses and moves; each
// lays its own boxes, follows the body's colours, draws itself and collapses.
#include <cmath>
#include <initializer_list>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

enum : int {
    BLEND_ALPHA = 2,
    STAGE_MODULATE = 2,
    STAGE_SUBTRACT = 4,
    LIMB_LAYER = 5,
    ARM_DEPTH = 3,
    LEG_LEFT_DEPTH = 2,
    LEG_RIGHT_DEPTH = 7,
    LEFT_STOMP_SEQUENCE = 1,
    RIGHT_STOMP_SEQUENCE = 2,
    // While the slam shows keys 4 to 6 the arm's parts can serve as platforms. In its other keys
    // they strike.
    FLOOR_KEY_FIRST = 4,
    FLOOR_KEY_LAST = 6,
    SPIKE_ATTRIBUTE = 2,
    ARM_FIRST_PLATFORM = 2,
    OBJECT_DEPTH = 8,
    SE_PRIORITY = 15,
};

constexpr float SPIKE_SIZE = 9.0f, SPIKE_REACH = 5.0f;
constexpr float PLATFORM_HEIGHT = 26.0f;
constexpr float RIGHT_LEG_HEEL = 47.0f;
constexpr float G1_PI = 3.14159265358979f;

// A part's screen rectangle: Xi, Yi, cwi, chi.
struct PartRect {
    const AnimPartState* p;
    float x, y, w, h;
};

// Turns a part's centre into a top left corner: origin 20, part x 100 and width 40 give x = 100. A
// part without a pose or cell gets an empty rectangle at its centre.
PartRect rect_of(const AnimPartState* p, float ox, float oy)
{
    const float w = p->pose && p->pose->cell ? p->pose->cell->width : 0.0f;
    const float h = p->pose && p->pose->cell ? p->pose->cell->height : 0.0f;
    return {p, ox + p->x - w / 2.0f, oy + p->y - h / 2.0f, w, h};
}

// The legs' rectangles follow the body's rule: part 0's top lies 39 above its centre.
PartRect leg_rect(const AnimPartState* p, int id, float ox, float oy)
{
    PartRect r = rect_of(p, ox, oy);
    // Only the top edge moves. The height stays that of the cell.
    if (id == 0)
        r.y = oy + p->y - GUARDIAN1_TOP_ABOVE;
    return r;
}

// The screen position of the limb's origin.
void origin(const Task* l, float& ox, float& oy)
{
    float sx, sy;
    room_get_scroll(l->view, &sx, &sy);
    ox = l->x - sx;
    oy = l->y - sy;
}

bool overlaps_player(float x, float y, float w, float h)
{
    const float* r = player_state.body_rect;
    return math_rects_overlap(x, y, w, h, r[0], r[1], r[2], r[3]);
}

void box(int32_t category, int32_t value, float x, float y, float w, float h, Task* owner, int32_t attribute = 0)
{
    hitbox_register(category, value, x, y, w, h, owner, 0, attribute, 0);
}

// The creation both kinds of limb share.
void limb_create(Task* l, uint16_t set, int32_t depth_offset, TaskBoolFn update, TaskFn post_update, TaskFn draw)
{
    Task* b = static_cast<Task*>(l->ptrs[GUARDIAN1_LIMB_PTR_BODY]);
    guardian1_init_sprite(l);
    obj_refresh_scroll(l);
    l->depth = object_depth_base + depth_offset;
    l->z = float(int16_t(l->depth));
    l->layer = LIMB_LAYER;
    l->update_fn = update;
    l->post_update_fn = post_update;
    l->after_hit_fn = guardian1_limb_hit;
    l->queue_draw_fn = drawq_enqueue_layered;
    l->draw_fn = draw;
    l->destroy_fn = obj_destroy_free_anim_p1;
    l->life = 1;
    l->orient = 0;
    l->anim_seq = 0;
    // In this state the limb lays no boxes and draws nothing. It stays so until the body writes
    // another state.
    l->state = GUARDIAN1_INTRO;
    AnimInstance* m = anim_create(set);
    anim_set_sequence(1, m, 0);
    anim_tween_next_key(m, l->floats[GUARDIAN1_LIMB_FLOAT_TEMPO]);
    l->ptrs[GUARDIAN1_LIMB_PTR_MODEL] = m;
    // Word 1 is left out because it takes the body's serial just below.
    for (int w : {0, 2, 3, 4, 5, 8, 9, 13})
        l->work[w] = 0;
    // guardian1_body_of() relies on this serial to tell the limb's own body from another one.
    l->work[GUARDIAN1_LIMB_WORK_SERIAL] = b ? int32_t(b->serial) : 0;
    l->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    l->floats[GUARDIAN1_FLOAT_GLOW_X] = 0.0f;
    l->floats[GUARDIAN1_FLOAT_GLOW_Y] = 0.0f;
}

// The body's first corner is spread over all four of the limb's, so the limbs brighten and fade
// with the body during the silhouette.
void copy_colours(Task* l, const Task* b)
{
    const uint8_t* c = b->sprite.corner_colours[0];
    sprite_set_colours(&l->sprite, c[0], c[1], c[2], c[3]);
}

// The arm's glow: the variant flips every third frame; the alpha breathes
// between 190 and 255, and fades with the body's last hit point.
void arm_glow_pulse(Task* l, const Task* b)
{
    if (l->work[GUARDIAN1_LIMB_WORK_PHASE] <= 0)
        return;
    if (++l->work[GUARDIAN1_LIMB_WORK_GLOW_COUNT] > 2) {
        l->work[GUARDIAN1_LIMB_WORK_GLOW_COUNT] = 0;
        l->work[GUARDIAN1_LIMB_WORK_GLOW_VARIANT] ^= 1;
    }
    int32_t& alpha = l->work[GUARDIAN1_LIMB_WORK_GLOW_ALPHA];
    int32_t& dir = l->work[GUARDIAN1_LIMB_WORK_GLOW_DIR];
    // The fade overrides the breathing whatever its direction: 255 reaches 0 in seventeen frames
    // and stays there.
    if (b->life < 1) {
        alpha = alpha > 15 ? alpha - 15 : 0;
    } else if (dir == 0) {
        // Falling runs 255, 240, 225, 210, 195, then 180 is raised to 190 and the direction turns.
        // The alpha of 0 set at creation is lifted to 190 by the same clamp on the first frame.
        alpha -= 15;
        if (alpha < 190) {
            alpha = 190;
            dir = 1;
        }
    } else {
        // Rising runs 190, 205, 220, 235, 250, then 265 is cut to 255 and the direction turns.
        alpha += 15;
        if (alpha > 250) {
            alpha = 255;
            dir = 0;
        }
    }
}

// Draw-order position of the part with that id in the current key; n without it.
int32_t position_of(const AnimInstance* m, uint8_t id)
{
    const int32_t n = anim_current_part_count(m);
    for (int32_t i = 0; i < n; i++)
        if (m->parts[i].pose && m->parts[i].pose->part_id == id)
            return i;
    return n;
}

void arm_glow(Task* l, AnimInstance* m)
{
    if (l->work[GUARDIAN1_LIMB_WORK_PHASE] <= 0)
        return;
    guardian1_draw_core_glow(l, m->parts_by_id[GUARDIAN1_ARM_PART_SPIKE], l->work[GUARDIAN1_LIMB_WORK_GLOW_VARIANT],
                             l->work[GUARDIAN1_LIMB_WORK_GLOW_ALPHA], true);
    // The glow is additive, so normal blending is set again for the parts drawn after it.
    gx_set_blend_preset(BLEND_ALPHA);
}

// Lays boxes for part ids first to last, both included. A leg can always be struck by weapons
// while its body lives, but it hurts the player only during its own stomp sequence.
void leg_boxes(Task* l, int first, int last, uint16_t stomp)
{
    const Task* b = guardian1_body_of(l);
    AnimInstance* m = guardian1_limb_model(l);
    if (l->state == GUARDIAN1_INTRO || !b || !m)
        return;
    float ox, oy;
    origin(l, ox, oy);
    const bool stomping = m->sequence == stomp;
    for (int id = first; id <= last; id++) {
        const AnimPartState* p = m->parts_by_id[id];
        if (!p)
            continue;
        const PartRect r = leg_rect(p, id, ox, oy);
        // The damage comes from the body's ints, not from the leg's.
        if (stomping)
            box(HITBOX_CREATURE_ATTACK, b->ints[2], r.x, r.y, r.w - 1.0f, r.h, l);
        box(HITBOX_WEAPON_TARGET, 1, r.x, r.y, r.w - 1.0f, r.h, l);
    }
}

}  // namespace

void guardian1_init_sprite(Task* t)
{
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
}

void guardian1_init_object(Task* t, int16_t layer)
{
    guardian1_init_sprite(t);
    obj_refresh_scroll(t);
    t->depth = int16_t(object_depth_base + OBJECT_DEPTH);
    t->z = float(t->depth);
    t->layer = layer;
    t->life = 1;
    t->orient = 0;
}

void guardian1_play(int id, float pitch, float volume)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, volume, pitch, 0.5f);
}

// ================================================================ left arm

void guardian1_arml_create(Task* l)
{
    limb_create(l, GUARDIAN1_SET_ARM_LEFT, ARM_DEPTH, guardian1_arml_update, guardian1_arml_register_hitboxes,
                guardian1_arml_draw);
}

// Gives up with false as soon as the body it was made for is gone. Otherwise the colours and the
// glow are renewed in every state, the collapse included.
bool guardian1_arml_update(Task* l)
{
    Task* b = guardian1_body_of(l);
    if (!b)
        return false;
    // Freezing takes a frame of its own and sets the frame count to 0, from which the staggered
    // collapse starts on the next update.
    if (l->state == GUARDIAN1_LIMB_FREEZE) {
        guardian1_limb_freeze_pose(l);
        l->state = GUARDIAN1_ARM_COLLAPSE;
    } else if (l->state == GUARDIAN1_ARM_COLLAPSE) {
        guardian1_arml_collapse_step(l);
    }
    copy_colours(l, b);
    arm_glow_pulse(l, b);
    return true;
}

// The slam has two halves. In the floor keys the parts hurt until the player is clear of them all,
// and then they become solid ground. In the other keys they strike and can be struck. The spike is
// kept out of both and has its own box at the end.
void guardian1_arml_register_hitboxes(Task* l)
{
    const Task* b = guardian1_body_of(l);
    AnimInstance* m = guardian1_limb_model(l);
    if (l->state == GUARDIAN1_INTRO || !b || !m)
        return;
    float ox, oy;
    origin(l, ox, oy);
    const int n = anim_current_part_count(m);
    int32_t& armed = l->work[GUARDIAN1_ARM_WORK_ARMED];
    if (l->state == GUARDIAN1_ARM_SLAM && m->key >= FLOOR_KEY_FIRST && m->key <= FLOOR_KEY_LAST) {
        if (armed == 0) {
            // One overlapping part is enough to delay all the platforms, so the search stops at
            // the first.
            bool clear = true;
            for (int id = ARM_FIRST_PLATFORM; id < n && clear; id++) {
                const AnimPartState* p = m->parts_by_id[id];
                if (id == GUARDIAN1_ARM_PART_SPIKE || !p)
                    continue;
                const PartRect r = rect_of(p, ox, oy);
                // Tests the same widened span that the platform will take, 10 to the left and 19
                // in width, so that no platform appears around a player standing beside the part.
                clear = !overlaps_player(r.x - 10.0f, r.y, r.w + 19.0f, r.h);
            }
            // Takes effect at once: the loop below already lays platforms this frame. The flag
            // then holds even if the player steps onto them.
            if (clear)
                armed = 1;
        }
        for (int id = ARM_FIRST_PLATFORM; id < n; id++) {
            const AnimPartState* p = m->parts_by_id[id];
            if (id == GUARDIAN1_ARM_PART_SPIKE || !p)
                continue;
            const PartRect r = rect_of(p, ox, oy);
            if (armed < 1)
                box(HITBOX_CREATURE_ATTACK, b->ints[2], r.x, r.y, r.w - 1.0f, r.h + 10.0f, l);
            else
                coll_solidbox_add(r.x - 10.0f, r.y, r.w + 19.0f, PLATFORM_HEIGHT, p->angle, r.w / 2.0f + 10.0f,
                                  -13.0f, l, 0.0f, 0.0f, 0);
        }
    } else if (l->state == GUARDIAN1_ARM_SLAM) {
        // Disarms the platforms, so the next time the arm reaches the floor the player must be
        // clear again.
        armed = 0;
        // Goes through every drawn part, including ids 0 and 1, which the platform loops leave
        // out.
        for (int i = 0; i < n; i++) {
            const AnimPartState* p = &m->parts[i];
            if (!p->pose || p->pose->part_id == GUARDIAN1_ARM_PART_SPIKE)
                continue;
            const PartRect r = rect_of(p, ox, oy);
            box(HITBOX_CREATURE_ATTACK, b->ints[6], r.x, r.y - 5.0f, r.w - 1.0f, r.h + 10.0f, l);
            box(HITBOX_WEAPON_TARGET, 1, r.x, r.y - 5.0f, r.w - 1.0f, r.h + 10.0f, l);
        }
    }
    // From here on the slam no longer matters: with the phase flag set, the spike hurts in every
    // state but the intro.
    if (l->work[GUARDIAN1_LIMB_WORK_PHASE] <= 0)
        return;
    const AnimPartState* spike = m->parts_by_id[GUARDIAN1_ARM_PART_SPIKE];
    if (!spike)
        return;
    // Turns the part's angle by 90 degrees and keeps it within one turn: 300 gives 30, and 100
    // gives 190.
    float deg = spike->angle > 270.0f ? spike->angle - 270.0f : spike->angle + 90.0f;
    const float a = deg * G1_PI / 180.0f;
    const float px = ox + spike->x, py = oy + spike->y;
    // The box's middle lies about 5 behind the spike's centre along that direction. At angle 270,
    // deg is 360, so the box starts at px - 10, py - 5 and ends at px - 1.
    box(HITBOX_CREATURE_ATTACK, b->ints[6], px - SPIKE_REACH * std::cos(a) - 5.0f,
        py - SPIKE_REACH * std::sin(a) - 5.0f, SPIKE_SIZE, SPIKE_SIZE, l, SPIKE_ATTRIBUTE);
}

void guardian1_arml_draw(Task* l)
{
    AnimInstance* m = guardian1_limb_model(l);
    if (l->state == GUARDIAN1_INTRO || !m)
        return;
    const int32_t n = anim_current_part_count(m);
    // The draw ranges stop before their end position, so 0 to j and j + 1 to n leave out just the
    // spike, whose place the glow takes.
    const int32_t j = position_of(m, GUARDIAN1_ARM_PART_SPIKE);
    gx_set_blend_preset(BLEND_ALPHA);
    switch (l->state) {
    case GUARDIAN1_ARM_SLAM:
        anim_draw_part_range(l, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, j);
        arm_glow(l, m);
        anim_draw_part_range(l, m, 0.0f, 0.0f, 0.0f, 0.0f, j + 1, n);
        break;
    case GUARDIAN1_LIMB_FREEZE:
    case GUARDIAN1_ARM_COLLAPSE:
    case GUARDIAN1_SILHOUETTE:
        // No glow in these states. The stage preset is shared drawing state, so it must be put
        // back to modulate for whatever is drawn next.
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        anim_draw_part_range(l, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, j);
        anim_draw_part_range(l, m, 0.0f, 0.0f, 0.0f, 0.0f, j + 1, n);
        gx_set_texture_stage_preset(STAGE_MODULATE);
        break;
    default:
        // Outside the slam the positions are fixed: 0 and 1, the glow in place of 2, then 3 and 4.
        anim_draw_part_range(l, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, 2);
        arm_glow(l, m);
        anim_draw_part_range(l, m, 0.0f, 0.0f, 0.0f, 0.0f, 3, 5);
        break;
    }
}

// Lets the parts go one after another by a count that rises each call up to the number of parts. A
// part once released takes a falling step on every later call too. True means that no released
// part moved in this call.
bool guardian1_arml_collapse_step(Task* l)
{
    AnimInstance* m = guardian1_limb_model(l);
    const int n = anim_current_part_count(m);
    int32_t& frames = l->work[GUARDIAN1_LIMB_WORK_FRAMES];
    if (frames < n)
        frames++;
    float ox, v;
    origin(l, ox, v);
    bool moved = false;
    // Ids below 0, the spike and parts absent from the model are passed over, so the callers below
    // need no checks of their own.
    const auto drop = [&](int id) {
        AnimPartState* p = id >= 0 && id != GUARDIAN1_ARM_PART_SPIKE ? m->parts_by_id[id] : nullptr;
        if (p && guardian1_part_fall_step(l, p, v))
            moved = true;
    };
    if (n > 5) {
        drop(3);
        if (frames > 1)
            drop(2);
        // With n = 7, part 3 falls from frame 1, part 2 from frame 2, part 6 from frame 3, part 5
        // from frame 4, part 1 from frame 6 and part 0 from frame 7. The cap of n - 5 stops this
        // loop at id 5, so it never reaches the parts released separately.
        int most = frames - 2;
        if (most > n - 5)
            most = n - 5;
        for (int k = 1; k <= most; k++)
            drop(n - k);
        if (n - frames < 2)
            drop(1);
        if (n - frames < 1)
            drop(0);
    } else {
        // With five parts or fewer the highest id goes first and one more follows each frame. With
        // n = 5, frame 1 drops nothing, as id 4 is the spike.
        for (int k = 1; k <= n; k++)
            if (frames >= k)
                drop(n - k);
    }
    return !moved;
}

// ================================================================ legs

void guardian1_legl_create(Task* l)
{
    limb_create(l, GUARDIAN1_SET_LEG_LEFT, LEG_LEFT_DEPTH, guardian1_leg_update, guardian1_legl_register_hitboxes,
                guardian1_leg_draw);
}

void guardian1_legr_create(Task* l)
{
    limb_create(l, GUARDIAN1_SET_LEG_RIGHT, LEG_RIGHT_DEPTH, guardian1_leg_update, guardian1_legr_register_hitboxes,
                guardian1_leg_draw);
}

bool guardian1_leg_update(Task* l)
{
    Task* b = guardian1_body_of(l);
    if (!b)
        return false;
    // Takes in both the collapse order 4 and the silhouette 11, so a leg goes on falling after the
    // body has turned to the silhouette. Intro 255 and emerge 256 lie outside, as do the fighting
    // states below 3.
    if (l->state >= 3 && l->state <= 254)
        guardian1_collapse_step(l, GUARDIAN1_LIMB_PTR_MODEL);
    copy_colours(l, b);
    return true;
}

void guardian1_legl_register_hitboxes(Task* l)
{
    leg_boxes(l, 0, 3, LEFT_STOMP_SEQUENCE);
}

void guardian1_legr_register_hitboxes(Task* l)
{
    // Part 0 is left to the code below, so on this leg it never gets an attack box, even in the
    // stomp.
    leg_boxes(l, 1, 4, RIGHT_STOMP_SEQUENCE);
    AnimInstance* m = guardian1_limb_model(l);
    // The checks are repeated because leg_boxes() returns nothing to tell whether it stopped
    // early.
    if (l->state == GUARDIAN1_INTRO || !guardian1_body_of(l) || !m || !m->parts_by_id[0])
        return;
    float ox, oy;
    origin(l, ox, oy);
    const PartRect r = leg_rect(m->parts_by_id[0], 0, ox, oy);
    // A fixed width replaces the cell's, so only the left 47 of part 0 can be struck.
    box(HITBOX_WEAPON_TARGET, 1, r.x, r.y, RIGHT_LEG_HEEL, r.h, l);
}

void guardian1_leg_draw(Task* l)
{
    AnimInstance* m = guardian1_limb_model(l);
    // Legs stay hidden during the emerging state as well, unlike the left arm, which hides only in
    // the intro.
    if (l->state == GUARDIAN1_INTRO || l->state == GUARDIAN1_EMERGE || !m)
        return;
    gx_set_blend_preset(BLEND_ALPHA);
    // A collapsing leg is still drawn the normal way. Only the silhouette state switches to the
    // subtracting stage, whereas the left arm switches from its freeze on.
    if (l->state != GUARDIAN1_SILHOUETTE) {
        anim_draw_parts(l, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        return;
    }
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    anim_draw_parts(l, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    gx_set_texture_stage_preset(STAGE_MODULATE);
    gx_set_texture_factor(0);
}
