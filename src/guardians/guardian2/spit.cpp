// Guardian 2's spit: a fire ball that flies at the speed of the beast's level,
// lands on the floor strip and burns there, growing and fading, or falls where
// no column is.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian2/guardian2.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

constexpr float G2_PI = 3.14159265358979f;

enum : int32_t {
    SE_PRIORITY = 15,
    SE_SPIT = 51,
    SE_SPIT_LANDS = 85,
    SE_SPIT_STRUCK = 6,
    BLEND_ADD = 4,
    WORK_FRAMES = 0,
    WORK_FALLING = 2,
    BOX_ATTRIBUTE = 2,
};

constexpr float SPEED_STEP = 3.57f, FLOOR_LINE = 80.0f;
// The two x limits are compared with screen x, the lower limit with screen y after the arena's
// vertical offset is added.
constexpr float GONE_RIGHT = 740.0f, GONE_LEFT = -61.0f, GONE_BELOW = 480.0f;
constexpr float FALL_STEP = 0.125f, GROW_UNTIL = 1.7f, GROW_FAST = 0.098f, GROW_SLOW = 0.038f;
constexpr uint8_t FADE_STEP = 5, BURNS_ABOVE = 125;

// Pairs the stored pointer with the serial saved at creation. Each caller tests the result for
// null, and the update then ends the spit.
Task* spit_arena(const Task* s)
{
    return TaskRef(s->ptrs[GUARDIAN2_SPIT_PTR_ARENA], s->work[GUARDIAN2_SPIT_WORK_ARENA_SERIAL]).get();
}

}  // namespace

void guardian2_spit_create(Task* s)
{
    const Task* arena = static_cast<Task*>(s->ptrs[GUARDIAN2_SPIT_PTR_ARENA]);
    s->work[GUARDIAN2_SPIT_WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;
    // On entry this float slot holds the launch angle in degrees; it is overwritten with the x
    // velocity further down, so the angle has to be read first.
    const float a = s->floats[GUARDIAN2_SPIT_FLOAT_VX] * G2_PI / 180.0f;
    s->depth = foreground_depth;
    s->z = float(int16_t(s->depth));
    s->layer = 2;
    s->update_fn = guardian2_spit_update;
    s->after_hit_fn = guardian2_spit_hit;
    s->post_update_fn = guardian2_spit_register_box;
    s->draw_fn = guardian2_spit_draw;
    s->queue_draw_fn = drawq_enqueue_layered;
    s->destroy_fn = obj_destroy_release_slot;
    guardian2_init_sprite(s);
    s->state = GUARDIAN2_SPIT_FLYING;
    s->anim_seq = GUARDIAN2_SPIT_FIRST_CELL;
    s->orient = 0;
    s->life = 1;
    s->pause_mask = TASK_PAUSE_TRANSITION;
    s->work[0] = s->work[2] = s->work[3] = 0;
    // A level below 0 would throw it backwards.
    const int32_t level = s->ints[GUARDIAN2_SPIT_INT_SPEED] < 0 ? 0 : s->ints[GUARDIAN2_SPIT_INT_SPEED];
    // Level 0 flies at 3.57 px a frame, level 2 at 3 * 3.57 = 10.71.
    const float speed = float(level + 1) * SPEED_STEP;
    s->floats[GUARDIAN2_SPIT_FLOAT_VX] = speed * std::cos(a);
    s->floats[GUARDIAN2_SPIT_FLOAT_VY] = speed * std::sin(a);
    s->floats[GUARDIAN2_SPIT_FLOAT_SCALE] = 1.0f;
    s->floats[GUARDIAN2_SPIT_FLOAT_FALL] = 0.0f;
    // The floor heights that the flight is tested against include the strip's 80 px, so the start
    // position is moved by the same amount.
    s->y += FLOOR_LINE;
    guardian2_play(SE_SPIT, 1.0f, -37.5f);
}

bool guardian2_spit_update(Task* s)
{
    Task* arena = spit_arena(s);
    if (!arena)
        return false;
    float sx, sy;
    room_get_scroll(s->view, &sx, &sy);
    if (s->state == GUARDIAN2_SPIT_FLYING) {
        s->x += s->floats[GUARDIAN2_SPIT_FLOAT_VX];
        s->y += s->floats[GUARDIAN2_SPIT_FLOAT_VY];
        if (s->x - sx > GONE_RIGHT)
            return false;
        // The cell advances on every third frame, so the loop over cells 62 to 69 takes 24 frames.
        if (++s->work[WORK_FRAMES] % 3 == 0)
            s->anim_seq = s->anim_seq >= GUARDIAN2_SPIT_LAST_CELL ? GUARDIAN2_SPIT_FIRST_CELL : s->anim_seq + 1;
        // The arena's vertical offset takes no part in this test: position and floor height both
        // leave it out, and it is added only for the lower limit, the hit box and the drawing.
        const float floor = guardian2_floor_height_at(arena, s->x - sx);
        if (s->y - sy > floor) {
            s->state = GUARDIAN2_SPIT_BURNING;
            s->layer = 0;
            s->y = floor + sy;
            s->anim_seq = GUARDIAN2_BURN_CELL;
            guardian2_play(SE_SPIT_LANDS, 1.0f, 37.5f);
        }
        return true;
    }
    // Once landed, the fire moves left at the scroll speed, which keeps it on the column it landed
    // on.
    s->x -= arena->floats[GUARDIAN2_FLOAT_SPEED];
    // Falling is a latch: once a frame finds no column under the fire, later frames skip the floor
    // lookup. The drop gains 0.125 px a frame, so the first three frames move it 0.125, 0.25 and
    // 0.375.
    int32_t& falling = s->work[WORK_FALLING];
    if (falling) {
        float& v = s->floats[GUARDIAN2_SPIT_FLOAT_FALL];
        v += FALL_STEP;
        s->y += v;
        if (s->y - sy + arena->floats[GUARDIAN2_FLOAT_OFFSET] > GONE_BELOW)
            return false;
    } else if (!guardian2_floor_segment_at(arena, s->x - sx)) {
        falling = 1;
    }
    if (s->x - sx < GONE_LEFT)
        return false;
    float& scale = s->floats[GUARDIAN2_SPIT_FLOAT_SCALE];
    // From 1.0 the eighth step gives 1.784 and passes the limit. Only after that does the fade
    // run, with the slower growth.
    if (scale <= GROW_UNTIL) {
        scale += GROW_FAST;
        return true;
    }
    scale += GROW_SLOW;
    if (s->sprite.corner_colours[0][3] == 0)
        return false;
    // The test against the step keeps the unsigned byte from wrapping below 0. From 255 the alpha
    // reaches 0 after 51 steps, and the next update ends the fire.
    for (auto& c : s->sprite.corner_colours)
        c[3] = uint8_t(c[3] > FADE_STEP ? c[3] - FADE_STEP : 0);
    return true;
}

// Only a shot still in flight can be struck away; after landing, the result is true whatever
// attack_hit holds.
bool guardian2_spit_hit(Task* s)
{
    if (s->state != GUARDIAN2_SPIT_FLYING || s->attack_hit != 1)
        return true;
    se_play_entry(se_entry_for_id(SE_SPIT_STRUCK), SE_SPIT_STRUCK, SE_PRIORITY, 100.0f / 127.0f, 0.0f, 0.5f);
    return false;
}

void guardian2_spit_register_box(Task* s)
{
    const Task* arena = spit_arena(s);
    if (!arena)
        return;
    float sx, sy;
    room_get_scroll(s->view, &sx, &sy);
    const float X = s->x - sx, Y = s->y - sy + arena->floats[GUARDIAN2_FLOAT_OFFSET];
    if (s->state == GUARDIAN2_SPIT_FLYING) {
        hitbox_register(HITBOX_BLOCKABLE_SHOT, s->ints[GUARDIAN2_SPIT_INT_DAMAGE], X - 20.0f, Y - 20.0f, 39.0f,
                        39.0f, s, 0, BOX_ATTRIBUTE, 0);
        return;
    }
    // The burn stops hurting well before it vanishes: starting at 255, the 26th fade step brings
    // alpha to 125 and no box is registered from then on.
    if (s->sprite.corner_colours[0][3] <= BURNS_ABOVE)
        return;
    const float scale = s->floats[GUARDIAN2_SPIT_FLOAT_SCALE];
    // The box's lower edge stays at Y while its top rises with the scale: 25 px high at 1.0, 44.6
    // px at 1.784.
    hitbox_register(HITBOX_CREATURE_ATTACK, s->ints[GUARDIAN2_SPIT_INT_BURN], X - 20.0f, Y - 25.0f * scale, 39.0f,
                    25.0f * scale, s, 0, BOX_ATTRIBUTE, 0);
}

void guardian2_spit_draw(Task* s)
{
    const Task* arena = spit_arena(s);
    if (!arena)
        return;
    const float offset = arena->floats[GUARDIAN2_FLOAT_OFFSET];
    gx_set_blend_preset(BLEND_ADD);
    if (s->state == GUARDIAN2_SPIT_FLYING) {
        anim_draw_cell(GUARDIAN2_SET_BODY, s->anim_seq, s, 0, 1.0f, 1.0f, 0.0f, 0.0f, -30.0f, offset - 30.0f);
        return;
    }
    const float scale = s->floats[GUARDIAN2_SPIT_FLOAT_SCALE];
    anim_draw_cell(GUARDIAN2_SET_BODY, GUARDIAN2_BURN_CELL, s, 0, 1.0f, scale, 0.0f, 0.0f, -61.0f,
                   offset - 40.0f * scale);
}
