// The final guardian's spark orb: a glowing cell of the common effect sheet
// flung out along an angle, wobbling at random, then curving into its target
// and fading; and the drawer of a map layer's glow tiles.
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/tilegfx.h"

namespace {

// Takes an orb through DELAY, LAUNCH, WANDER, HOMING and ARRIVAL, in that order and with no way
// back. In LAUNCH and WANDER the position follows a velocity that wobble bends axis by axis; the
// step to HOMING turns that velocity into a heading and a speed, which home then steers at the
// target. Alpha rises before the homing, and running out of it afterwards ends the orb. So does
// the loss of its parent, tested first in each update. The tile drawer at the end is separate and
// uses none of these slots.
enum : int32_t {
    INT_DELAY = 0,
    INT_FADE = 1,
    INT_WANDER = 2,
    WORK_FLAGS = 4,
    WORK_PARENT_SERIAL = 5,
    FLOAT_ANGLE = 0,
    FLOAT_TARGET_X = 1,
    FLOAT_TARGET_Y = 2,
    FLOAT_VX = 3,
    FLOAT_VY = 4,
    FLOAT_AX = 5,
    FLOAT_AY = 6,
    FLOAT_LIMIT_X = 7,
    FLOAT_LIMIT_Y = 8,
    FLOAT_HEADING = 9,
    FLOAT_HEADING_RAD = 10,
    FLOAT_SPEED = 11,
    FLOAT_TARGET_SPEED = 12,
    // States.
    DELAY = 0,
    LAUNCH = 1,
    WANDER = 2,
    HOMING = 3,
    ARRIVAL = 4,
    // Work 4 bits.
    X_TURNED = 1,
    Y_TURNED = 2,
    HOME = 4,
    EFFECT_SET = 26,
    ORB_CELL = 111,
    ALPHA_STEP = 5,
    SE_ARRIVAL = 156,
    BLEND_ADD = 4,
};

constexpr float PI = 3.14159265358979f;
constexpr float LAUNCH_UNIT = 0.37f, BRAKE = -0.07f;
constexpr float FIRST_LIMIT_X = 1.75f, FIRST_LIMIT_Y = 1.95f, LAUNCH_LIMIT_X = 2.35f, LAUNCH_LIMIT_Y = 2.95f;
constexpr float HOMING_SPEED = 5.0f, ARRIVAL_SPEED = 2.25f, EASE = 0.025f, TURN = 2.5f, NEAR = 2500.0f;
constexpr float SIZE = 40.0f, SNAP = 0.499f;
constexpr uint32_t FW1_MENU_HELD = 0x100;

float limit(float scale)
{
    // Adding 1 keeps the limit above 0: a scale of 1.75 gives about 0.055 to 1.75, in 32 steps.
    return float(rng_below(32) + 1) * scale / 32.0f;
}

// Velocity on one axis grows by its acceleration; once it has crossed 0 (the
// flag bit), each pass beyond the limit reverses the acceleration and draws a
// new limit.
void wobble(Task* t, int v, int a, int lim, int32_t bit, float scale)
{
    float& vel = t->floats[v];
    const float was = vel;
    vel += t->floats[a];
    if (!(t->work[WORK_FLAGS] & bit)) {
        if ((was > 0.0f && vel <= 0.0f) || (was < 0.0f && vel >= 0.0f))
            t->work[WORK_FLAGS] |= bit;
        return;
    }
    // The new limit may be smaller than the present speed, and then the next pass reverses the
    // acceleration again, which makes the wobble irregular.
    if (vel > t->floats[lim] || vel < -t->floats[lim]) {
        t->floats[a] = -t->floats[a];
        t->floats[lim] = limit(scale);
    }
}

void raise_alpha(Task* t)
{
    const int a = guardian8_alpha(t) + ALPHA_STEP;
    guardian8_set_alpha(t, a > 255 ? 255 : a);
}

// Moves along the old heading first, then closes a fortieth of the gap to the target speed, then
// turns by at most 2.5 degrees toward the target, so the path is a curve. At speed 1 with a target
// of 5, the first call adds 0.1.
void home(Task* t)
{
    float& heading = t->floats[FLOAT_HEADING];
    float& speed = t->floats[FLOAT_SPEED];
    const float rad = heading * PI / 180.0f;
    t->floats[FLOAT_HEADING_RAD] = rad;
    t->x += std::cos(rad) * speed;
    t->y += std::sin(rad) * speed;
    speed += (t->floats[FLOAT_TARGET_SPEED] - speed) * EASE;
    float to = std::atan2(t->floats[FLOAT_TARGET_Y] - t->y, t->floats[FLOAT_TARGET_X] - t->x) * 180.0f / PI;
    if (to < 0.0f)
        to += 360.0f;
    heading = math_turn_angle_toward(heading, to, TURN);
}

// The parent, while it lives; none also once the final guardian's controller
// has passed its last form.
const Task* parent_of(const Task* t)
{
    const Task* p = static_cast<const Task*>(t->ptrs[0]);
    // The pointer alone does not prove that the same task is still there; the serial noted at
    // creation must match as well.
    if (!p || !p->active || int32_t(p->serial) != t->work[WORK_PARENT_SERIAL])
        return nullptr;
    if (p->create_fn == guardian8_create && p->state > GUARDIAN8_LAST_FORM)
        return nullptr;
    return p;
}

}  // namespace

void guardian8_spark_orb_create(Task* t)
{
    sprite_init_on_system_texture1(&t->sprite);
    t->depth = int16_t(foreground_depth);
    t->z = float(foreground_depth);
    t->layer = 0;
    for (int i = 0; i <= WORK_FLAGS; i++)
        t->work[i] = 0;
    const Task* p = static_cast<const Task*>(t->ptrs[0]);
    t->work[WORK_PARENT_SERIAL] = p ? int32_t(p->serial) : 0;
    const int32_t n = t->ints[INT_DELAY];
    // The pushed number sets both speed and wait, so it is read before the wait replaces it: 0
    // gives speed 1.85 and no countdown, 4 gives 0.37 and a countdown of 20.
    const float s = float(5 - n) * LAUNCH_UNIT;
    t->ints[INT_DELAY] = 5 * n;
    const float a = t->floats[FLOAT_ANGLE] * PI / 180.0f;
    t->floats[FLOAT_VX] = s * std::cos(a);
    t->floats[FLOAT_VY] = s * std::sin(a);
    // Losing 7 percent of its launch speed a pass, a moving axis crosses 0 on the fifteenth pass
    // whatever that speed was, and the crossing sets its turned bit.
    t->floats[FLOAT_AX] = t->floats[FLOAT_VX] * BRAKE;
    t->floats[FLOAT_AY] = t->floats[FLOAT_VY] * BRAKE;
    t->floats[FLOAT_LIMIT_X] = limit(FIRST_LIMIT_X);
    t->floats[FLOAT_LIMIT_Y] = limit(FIRST_LIMIT_Y);
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->life = 1;
    t->state = DELAY;
    t->anim_seq = ORB_CELL;
    t->orient = 0;
    t->pause_mask = 2;
    t->floats[FLOAT_HEADING] = t->floats[FLOAT_HEADING_RAD] = 0.0f;
    t->floats[FLOAT_SPEED] = t->floats[FLOAT_TARGET_SPEED] = 0.0f;
    t->update_fn = guardian8_spark_orb_update;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_spark_orb_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool guardian8_spark_orb_update(Task* t)
{
    if (!parent_of(t))
        return false;
    obj_refresh_scroll(t);
    switch (t->state) {
    case DELAY:
        if (t->ints[INT_DELAY] >= 1)
            t->ints[INT_DELAY]--;
        if (t->ints[INT_DELAY] < 1)
            t->state = LAUNCH;
        return true;
    case LAUNCH:
        if (guardian8_alpha(t) < 255)
            raise_alpha(t);
        t->x += t->floats[FLOAT_VX];
        t->y += t->floats[FLOAT_VY];
        wobble(t, FLOAT_VX, FLOAT_AX, FLOAT_LIMIT_X, X_TURNED, LAUNCH_LIMIT_X);
        wobble(t, FLOAT_VY, FLOAT_AY, FLOAT_LIMIT_Y, Y_TURNED, LAUNCH_LIMIT_Y);
        if ((t->work[WORK_FLAGS] & (X_TURNED | Y_TURNED)) == (X_TURNED | Y_TURNED))
            t->state = WANDER;
        return true;
    case WANDER: {
        // INT_WANDER counts down only on updates that begin at full alpha, so a dim orb wanders
        // for longer.
        if (guardian8_alpha(t) < 255)
            raise_alpha(t);
        else if (--t->ints[INT_WANDER] <= 0)
            t->work[WORK_FLAGS] = HOME;
        t->x += t->floats[FLOAT_VX];
        t->y += t->floats[FLOAT_VY];
        wobble(t, FLOAT_VX, FLOAT_AX, FLOAT_LIMIT_X, X_TURNED, FIRST_LIMIT_X);
        wobble(t, FLOAT_VY, FLOAT_AY, FLOAT_LIMIT_Y, Y_TURNED, FIRST_LIMIT_Y);
        // HOME has replaced both turned bits, so wobble just ran without its limits. If an axis
        // crossed 0 on that pass its bit is back, the values differ and homing waits for the next
        // update, which sets HOME again because the countdown is already at 0 or below.
        if (t->work[WORK_FLAGS] == HOME) {
            const float vx = t->floats[FLOAT_VX], vy = t->floats[FLOAT_VY];
            float h = std::atan2(vy, vx) * 180.0f / PI;
            if (h < 0.0f)
                h += 360.0f;
            // Heading and speed start from the wobble's last velocity, so the orb swings into its
            // approach without a jump.
            t->floats[FLOAT_HEADING] = h;
            t->floats[FLOAT_SPEED] = std::sqrt(vx * vx + vy * vy);
            t->floats[FLOAT_TARGET_SPEED] = HOMING_SPEED;
            t->state = HOMING;
        }
        return true;
    }
    case HOMING: {
        const int32_t fade = t->ints[INT_FADE];
        // A positive fade dims the orb on its way and can end it short of the target; with 0 or
        // less it holds its alpha until arrival.
        if (fade > 0) {
            if (guardian8_alpha(t) <= fade)
                return false;
            guardian8_set_alpha(t, guardian8_alpha(t) - fade);
        }
        home(t);
        const float dx = t->floats[FLOAT_TARGET_X] - t->x, dy = t->floats[FLOAT_TARGET_Y] - t->y;
        // Squares are compared, so 2500 means within 50 units of the target.
        if (dx * dx + dy * dy < NEAR) {
            t->state = ARRIVAL;
            t->floats[FLOAT_TARGET_SPEED] = ARRIVAL_SPEED;
            if (!(flag_words[1] & FW1_MENU_HELD))
                se_play_random_pitch(SE_ARRIVAL, 124);
        }
        return true;
    }
    default: {
        const int32_t fade = t->ints[INT_FADE];
        // With no fade of its own the orb loses 5 a pass: from 255 it lasts 50 passes and ends on
        // the next.
        const int32_t step = fade < 1 ? ALPHA_STEP : fade;
        if (fade < 1 ? guardian8_alpha(t) <= ALPHA_STEP : guardian8_alpha(t) <= fade)
            return false;
        guardian8_set_alpha(t, guardian8_alpha(t) - step);
        home(t);
        return true;
    }
    }
}

void guardian8_spark_orb_draw(Task* t)
{
    if (guardian8_alpha(t) == 0)
        return;
    const AnimSet* set = anim_set_by_id(EFFECT_SET);
    if (!set || ORB_CELL >= set->cell_count)
        return;
    gx_set_blend_preset(BLEND_ADD);
    obj_refresh_scroll(t);
    const AnimCell& cell = set->cells[ORB_CELL];
    // The cell gives only the corner on the sheet; the size is fixed at 40 by 40, and the
    // half-size offsets below centre the quad on the orb.
    sprite_set_uv_rect(&t->sprite, cell.x, cell.y, SIZE, SIZE);
    t->sprite.width = SIZE;
    t->sprite.height = SIZE;
    sprite_bind_texture(&t->sprite);
    anim_draw_quad_snapped(&t->sprite, t->x - t->draw_x - SIZE / 2.0f, t->y - t->draw_y - SIZE / 2.0f, t->z,
                           guardian8_alpha(t), t->orient);
}

void guardian8_draw_glow_tiles(Task* t, float ox, float oy, const MapLayer* layer)
{
    if (!layer || !layer->tiles)
        return;
    const int32_t w = layer->width, h = layer->height;
    // Moves a coordinate up to the next whole number when its fraction is above 0.499 and
    // otherwise leaves it alone: 10.6 becomes 11, 10.3 stays 10.3, -10.3 becomes -10.
    const auto snap = [](float v) {
        const float whole = std::floor(v);
        return v - whole > SNAP ? whole + 1.0f : v;
    };
    // Planes lie one after another, each of width times height words stored row by row. They are
    // drawn from the highest index down, so plane 0 comes last.
    for (int32_t d = int32_t(layer->depth) - 1; d >= 0; d--) {
        const uint16_t* plane = layer->tiles + size_t(d) * size_t(w) * size_t(h);
        for (int32_t row = 0; row < h; row++)
            for (int32_t column = 0; column < w; column++) {
                const uint16_t word = plane[row * w + column];
                if (tile_kind(word) != 1)
                    continue;
                tilegfx_set_tile_window(&t->sprite, word, TILE_EDGE_SINGLE);
                sprite_emit_quad_transformed(&t->sprite, snap(ox + float(column * TILE_PIXELS)),
                                             snap(oy + float(row * TILE_PIXELS)), t->z,
                                             t->sprite.corner_colours[0][3], 0);
            }
    }
}
