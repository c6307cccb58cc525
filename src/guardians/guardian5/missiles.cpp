// Guardian 5's missiles: 60 a salvo from the six launchers, each straight and fast
// along one roll of a 46-degree fan to the left, stopping at the flight area's
// limits.
#include "guardians/guardian5/guardian5.h"

#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

enum : int32_t {
    BLEND_ALPHA = 2,
    CELL_MISSILE = 71,
    INT_LEVEL = 0,
    INT_DAMAGE = 1,
    FLOAT_ANGLE = 0,
    FLOAT_VX = 1,
    FLOAT_VY = 2,
    WORK_ANGLE = 1,
    FLYING = 0,
};

constexpr float TOP = 40.0f, BOTTOM = 440.0f, LEFT = -10.0f, RIGHT = 650.0f;

}  // namespace

// At launch the task carries the body's tilt in float 0; this turns it into a heading and a fixed
// velocity that is not changed afterwards.
void guardian5_missile_create(Task* t)
{
    // The roll of 0 to 31 gives 147 to about 191.6 degrees before the tilt is added. With y
    // growing downward, 180 is straight left, 147 slopes down and 191.6 slopes up.
    const int32_t r = rng_below(32);
    float a = 147.0f + float(r * 46) / 32.0f + t->floats[FLOAT_ANGLE];
    if (a > 360.0f)
        a -= 360.0f;
    // The slot that brought the tilt now holds the heading, so the tilt cannot be read after this
    // line.
    t->floats[FLOAT_ANGLE] = a;
    t->work[WORK_ANGLE] = int32_t(a);
    // A speed level below 0 would fly the missile backward.
    const int32_t level = t->ints[INT_LEVEL] > 0 ? t->ints[INT_LEVEL] : 0;
    // Level 0 flies at 2.95 px a frame, level 3 at 11.8.
    const float speed = float(level + 1) * 2.95f;
    t->floats[FLOAT_VX] = std::cos(a * DEG) * speed;
    t->floats[FLOAT_VY] = std::sin(a * DEG) * speed;
    t->depth = object_depth_base + 8;
    t->z = float(int16_t(t->depth));
    t->layer = 30;
    guardian5_init_sprite(t);
    t->life = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->state = FLYING;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian5_missile_update;
    t->after_hit_fn = girtablilu_update_until_killed;
    t->post_update_fn = guardian5_missile_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian5_missile_draw;
    t->destroy_fn = obj_destroy_release_slot;
    guardian5_play(71, 82.0f / 127.0f, 50.0f);
}

bool guardian5_missile_update(Task* t)
{
    // A missile clamped to the top or bottom limit was kept for that frame, with its box and
    // picture at the edge; it ends here on the following update.
    if (t->state != FLYING)
        return false;
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    t->x += t->floats[FLOAT_VX];
    t->y += t->floats[FLOAT_VY];
    const float dx = t->x - vx, dy = t->y - vy;
    // Past the sides it ends at once, without the extra frame the top and bottom limits give.
    if (dx < LEFT || dx > RIGHT)
        return false;
    if (dy > BOTTOM) {
        t->y = vy + BOTTOM;
        t->state = 1;
    } else if (dy < TOP) {
        t->y = vy + TOP;
        t->state = 1;
    }
    return true;
}

void guardian5_missile_post_update(Task* t)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    // Boxes are registered in screen coordinates, so the scroll is taken off the position first.
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[INT_DAMAGE], t->x - vx - 2.0f, t->y - vy - 2.0f, 3.0f, 3.0f, t, 0,
                    0, 0);
}

void guardian5_missile_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ALPHA);
    anim_draw_cell(GUARDIAN5_SET_FIRST, CELL_MISSILE, t, uint16_t(t->work[WORK_ANGLE]), 1.0f, 1.0f, 0.0f, 0.0f, -7.0f,
                   -4.0f);
}
