/*
 * Waits for a flag, flashes the screen and sends out a bolt that grows as a chain of tasks. The
 * trap spawns one origin, the origin's first update spawns the first segment toward the player,
 * and a segment's first update spawns its successor at its own end point. Values pass down the
 * chain through task_push_int just before each spawn, so the pushes must follow the order of the
 * creation ints the new task reads. Tables settle a segment's pattern, end point and damage box
 * when it is created.
 */
#include "gimmicks/bolt_trap.h"

#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "gimmicks/gimmick.h"
#include "guardians/guardians.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/world.h"

namespace {

enum : int {
    W_FRAMES = 0,
    SE_BOLT = 49,
    FADE_FRAMES = 61,
    ORIGIN_OFFSET = 20,
    ORIGIN_SIZE = 40,
    FADE_STEP = 5,
    SEGMENT_ATTRIBUTE = 8,
    NO_ROW = -1,
    SCREEN_W = 640,
    SCREEN_H = 480,
};

constexpr uint32_t FW2_BOLTS_OFF = 0x1000;
constexpr float RAD_TO_DEG = 180.0f / 3.14159265358979f;

// The turn columns: below -60, -60..-41, -40..-21, -20..-1, 0..19, 20..39,
// 40..59, 60 and above.
int turn_column(int32_t turn)
{
    if (turn < -60)
        return 0;
    if (turn < -40)
        return 1;
    if (turn < -20)
        return 2;
    if (turn < 0)
        return 3;
    if (turn < 20)
        return 4;
    if (turn < 40)
        return 5;
    if (turn < 60)
        return 6;
    return 7;
}

// No row leads to the heading opposite to its direction, so a chain begun by gim_bolt_start finds
// a row for every segment. Direction right, heading 0 and turn 30 take column 5, {0, 1}: pattern
// 1, with the next segment again heading right.
struct BoltRow {
    int32_t direction, heading;
    BoltStep steps[8];
};
// A heading opposite to the bolt's direction has no row.
constexpr BoltRow bolt_rows[] = {
    {BOLT_UP, 0, {{270, 6}, {0, 4}, {0, 2}, {0, 0}, {0, 3}, {0, 3}, {0, 3}, {0, 3}}},
    {BOLT_UP, 180, {{180, 4}, {180, 4}, {180, 4}, {180, 4}, {180, 0}, {180, 1}, {180, 3}, {270, 5}}},
    {BOLT_UP, 270, {{180, 6}, {270, 4}, {270, 2}, {270, 0}, {270, 0}, {270, 1}, {270, 3}, {0, 5}}},
    {BOLT_RIGHT, 0, {{270, 6}, {0, 4}, {0, 2}, {0, 0}, {0, 0}, {0, 1}, {0, 3}, {90, 5}}},
    {BOLT_RIGHT, 90, {{0, 6}, {90, 4}, {90, 2}, {90, 0}, {90, 3}, {90, 3}, {90, 3}, {90, 3}}},
    {BOLT_RIGHT, 270, {{270, 4}, {270, 4}, {270, 4}, {270, 4}, {270, 0}, {270, 1}, {270, 3}, {0, 5}}},
    {BOLT_DOWN, 0, {{0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 0}, {0, 1}, {0, 3}, {90, 5}}},
    {BOLT_DOWN, 90, {{0, 6}, {90, 4}, {90, 2}, {90, 0}, {90, 0}, {90, 1}, {90, 3}, {180, 5}}},
    {BOLT_DOWN, 180, {{90, 6}, {180, 4}, {180, 2}, {180, 0}, {180, 3}, {180, 3}, {180, 3}, {180, 3}}},
    {BOLT_LEFT, 90, {{90, 4}, {90, 4}, {90, 4}, {90, 4}, {90, 0}, {90, 1}, {90, 3}, {180, 5}}},
    {BOLT_LEFT, 180, {{90, 6}, {180, 4}, {180, 2}, {180, 0}, {180, 0}, {180, 1}, {180, 3}, {270, 5}}},
    {BOLT_LEFT, 270, {{180, 6}, {270, 4}, {270, 2}, {270, 0}, {270, 3}, {270, 3}, {270, 3}, {270, 3}}},
};

uint16_t trap_flag(const Task* t)
{
    return uint16_t(t->ints[BOLT_TRAP_P_FLAG] & 0xFF);
}

int32_t trap_damage(const Task* t)
{
    const int32_t value = t->ints[BOLT_TRAP_P_DAMAGE];
    if (t->ints[BOLT_TRAP_P_FIXED] != 0)
        return value;
    // Here the value is a percentage. Multiplying first, in 64 bits, keeps small percentages from
    // truncating to nothing: 10 with a maximum life of 100 gives 10 * 100 * 32 / 100 = 320.
    return int32_t(int64_t(value) * player_max_life * 32 / 100);
}

Task* spawn_on(const Task* parent, float x, float y, TaskFn creator)
{
    // The position has to be in place before the spawn, because a segment's creator already lays
    // itself out from x and y.
    world_spawn_at(x, y);
    Task* c = slot_spawn(parent->list, creator);
    if (c && c != game_root_task)
        c->view = parent->view;
    return c;
}

void bolt_fade_init(Task* t)
{
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    // The shared segment draw cuts its pictures from the effect sheet.
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_EFFECT);
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = 0;
}

// The alpha of a fading bolt piece: false once it is gone.
bool bolt_fade(Task* t)
{
    const uint8_t a = t->sprite.corner_colours[0][3];
    // Stops at 0 so that the unsigned byte cannot wrap. From 255 a piece lasts 51 calls, the last
    // of which returns false.
    const uint8_t next = uint8_t(a > FADE_STEP ? a - FADE_STEP : 0);
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = next;
    return next != 0;
}

}  // namespace

// Patterns 1 and 2, 3 and 4, 5 and 6 lean to opposite sides. In bolt_rows, 5 and 6 go with a
// change of heading and end after 20, while 0 to 4 keep the heading and run 60. For 0 to 4 the box
// reaches 20 beyond the path on both sides: pattern 3 shifts by 40, so its box spans -20 to 60.
const BoltShape bolt_shapes[7] = {
    {60, 0, 60, -20, 20}, {60, 20, 60, -20, 40}, {60, -20, 60, -40, 20}, {60, 40, 60, -20, 60},
    {60, -40, 60, -60, 20}, {20, 20, 40, -20, 20}, {20, -20, 40, -20, 20},
};

BoltLay gim_bolt_lay(int32_t heading, int32_t pattern, float x, float y)
{
    const BoltShape& s = bolt_shapes[pattern >= 0 && pattern < 7 ? pattern : 0];
    // Unit steps of the four headings (y down): along, and the clockwise side.
    float ax = 1.0f, ay = 0.0f;
    switch (heading) {
    case 90: ax = 0.0f, ay = 1.0f; break;
    case 180: ax = -1.0f, ay = 0.0f; break;
    case 270: ax = 0.0f, ay = -1.0f; break;
    default: break;
    }
    // A quarter turn clockwise. Heading 90 and pattern 1 from (100, 100) give along (0, 1) and
    // side (-1, 0), so the end is (80, 160) and the box starts at (60, 100), 60 by 60.
    const float sx = -ay, sy = ax;
    BoltLay l;
    l.end_x = x + ax * s.end_along + sx * s.end_side;
    l.end_y = y + ay * s.end_along + sy * s.end_side;
    // The box's corners along 0..end and across from..to, kept axis-aligned.
    const float x0 = x + sx * s.box_side_from, y0 = y + sy * s.box_side_from;
    const float x1 = x + ax * s.box_along_end + sx * s.box_side_to;
    const float y1 = y + ay * s.box_along_end + sy * s.box_side_to;
    // Headings that run left or up give the corners in reverse order; taking the smaller one keeps
    // width and height from going negative.
    l.box_x = x0 < x1 ? x0 : x1;
    l.box_y = y0 < y1 ? y0 : y1;
    l.box_w = x0 < x1 ? x1 - x0 : x0 - x1;
    l.box_h = y0 < y1 ? y1 - y0 : y0 - y1;
    return l;
}

BoltStep gim_bolt_step(int32_t direction, int32_t heading, int32_t turn)
{
    for (const BoltRow& row : bolt_rows)
        if (row.direction == direction && row.heading == heading)
            return row.steps[turn_column(turn)];
    // A pair without a row goes on to the right with the straight pattern.
    return {0, 0};
}

// Keeps the angle within 65 degrees of the direction by moving a stray one to the nearer limit, so
// the bolt does not double back after a player behind it. Up allows 205..335: 340 becomes 335 and
// 100 becomes 205.
int32_t gim_bolt_clamp(int32_t direction, int32_t a)
{
    switch (direction) {
    case BOLT_UP:
        if (a >= 91 && a <= 204)
            return 205;
        if (a < 90 || a > 335)
            return 335;
        // Straight behind, neither limit is nearer, so the bolt keeps to its direction.
        if (a == 90)
            return 270;
        return a;
    case BOLT_RIGHT:
        if (a >= 181 && a <= 294)
            return 295;
        if (a >= 66 && a <= 179)
            return 65;
        if (a == 180)
            return 0;
        return a;
    case BOLT_DOWN:
        if (a >= 156 && a <= 269)
            return 155;
        if (a < 25 || a > 270)
            return 25;
        if (a == 270)
            return 90;
        return a;
    default:
        // This sector, 115..245, does not cross 0, so two comparisons cover the whole circle; an
        // angle of 0 goes to 115.
        if (a > 245)
            return 245;
        if (a < 115)
            return 115;
        return a;
    }
}

// ---------------------------------------------------------------- the trap

void gim_reward_spawner_create(Task* t)
{
    t->state = BOLT_TRAP_ARMED;
    t->work[W_FRAMES] = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = gim_reward_spawner_update;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = gim_reward_spawner_destroy;
}

bool gim_reward_spawner_update(Task* t)
{
    switch (t->state) {
    case BOLT_TRAP_ARMED:
        // Idle is the waiting state while the conditions fail; it arms the trap again once they
        // hold.
        if (!flag_run_conditions(t)) {
            t->state = BOLT_TRAP_IDLE;
            break;
        }
        if (flag_op(0, FLAG_OP_READ, trap_flag(t)) == 0)
            break;
        // While this bit is set a request is used up without firing, so it does not go off later
        // when the bit is cleared.
        if (flag_words[2] & FW2_BOLTS_OFF) {
            flag_op(0, FLAG_OP_SET, trap_flag(t));
            break;
        }
        task_push_int(trap_damage(t));
        spawn_on(t, t->x + float(ORIGIN_OFFSET), t->y + float(ORIGIN_OFFSET), gim_bolt_origin_create);
        t->state = BOLT_TRAP_FLASHING;
        se_play(SE_BOLT, GIM_SE_PRIORITY);
        fade_start(255, 205, 51, 1, 51);
        break;
    case BOLT_TRAP_FLASHING:
        // The flash is held until fade_resume returns true, and the state moves on with that call.
        if (fade_resume())
            t->state = BOLT_TRAP_FADING;
        break;
    case BOLT_TRAP_FADING:
        // The flag is cleared after 61 updates, so a request made during the flash or this wait is
        // swallowed. Zeroing the counter readies it for the next firing.
        if (++t->work[W_FRAMES] >= FADE_FRAMES) {
            t->work[W_FRAMES] = 0;
            flag_op(0, FLAG_OP_SET, trap_flag(t));
            t->state = BOLT_TRAP_IDLE;
        }
        break;
    default:
        if (flag_run_conditions(t))
            t->state = BOLT_TRAP_ARMED;
        break;
    }
    return true;
}

void gim_reward_spawner_destroy(Task* t)
{
    // A flash held at full strength must not stay on the screen.
    fade_resume();
    slot_release(t, t->life);
}

int32_t gim_bolt_angle(float from_x, float from_y, float to_x, float to_y)
{
    float d = std::atan2(to_y - from_y, to_x - from_x) * RAD_TO_DEG;
    // atan2 gives -180..180; shifting the negative half makes straight up 270 instead of -90. Two
    // equal points give 0.
    if (d < 0.0f)
        d += 360.0f;
    return int32_t(d);
}

BoltStart gim_bolt_start(int32_t angle)
{
    if (angle >= 45 && angle <= 134)
        return {BOLT_DOWN, 90};
    if (angle >= 135 && angle <= 224)
        return {BOLT_LEFT, 180};
    if (angle >= 225 && angle <= 314)
        return {BOLT_UP, 270};
    return {BOLT_RIGHT, 0};
}

void gim_bolt_segment_lay(Task* t, int32_t direction, int32_t heading, int32_t wanted, int first)
{
    // The turn is taken the short way round, as turn_column expects. Wanted 350 at heading 0 gives
    // 350, then -10, which is column 3.
    int32_t turn = wanted - heading;
    if (turn > 180)
        turn -= 360;
    else if (turn < -180)
        turn += 360;
    const BoltStep step = gim_bolt_step(direction, heading, turn);
    t->work[BOLT_WORK_ROTATION] = heading <= 0 ? 270 : heading - 90;
    t->work[BOLT_WORK_PATTERN] = step.pattern;
    t->work[BOLT_WORK_NEXT_HEADING] = step.next_heading;
    const BoltLay l = gim_bolt_lay(heading, step.pattern, t->x, t->y);
    const float values[6] = {l.end_x, l.end_y, l.box_x, l.box_y, l.box_w, l.box_h};
    for (int i = 0; i < 6; i++)
        t->floats[first + i] = values[i];
}

// ---------------------------------------------------------------- the origin

void gim_bolt_origin_create(Task* t)
{
    bolt_fade_init(t);
    t->update_fn = gim_bolt_origin_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_bolt_origin_draw;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_bolt_origin_update(Task* t)
{
    if (t->state != 0)
        return bolt_fade(t);
    // Set before the player is looked up, so the origin launches at most one bolt; with no player
    // it just fades.
    t->state = 1;
    const Task* p = gim_player();
    if (!p)
        return true;
    const int32_t angle = gim_bolt_angle(t->x + 20.0f, t->y + 20.0f, p->base_x + 20.0f, p->base_y + 24.0f);
    const BoltStart start = gim_bolt_start(angle);
    for (int32_t v : {0, start.direction, start.heading, angle, t->ints[0]})
        task_push_int(v);
    spawn_on(t, t->x, t->y, gim_bolt_segment_create);
    return true;
}

void gim_bolt_origin_draw(Task* t)
{
    obj_prepare_draw(t);
    gx_set_blend_preset(4);
    sprite_set_uv_rect(&t->sprite, 860.0f, 40.0f, float(ORIGIN_SIZE), float(ORIGIN_SIZE));
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x - float(ORIGIN_OFFSET), t->draw_y - float(ORIGIN_OFFSET), t->z,
                     t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}

// ---------------------------------------------------------------- a segment

void gim_bolt_segment_create(Task* t)
{
    // Laid out at creation because the first update already needs the end point and the next
    // heading.
    gim_bolt_segment_lay(t, t->ints[BOLT_INT_DIRECTION], t->ints[BOLT_INT_HEADING], t->ints[BOLT_INT_WANTED],
                         BOLT_FLOAT_END_X);
    bolt_fade_init(t);
    t->update_fn = gim_bolt_segment_update;
    t->post_update_fn = gim_bolt_segment_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian6_sprite_draw;
    t->after_hit_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_bolt_segment_update(Task* t)
{
    // After this call draw_x and draw_y hold the scroll, so subtracting them turns world into
    // screen coordinates.
    obj_refresh_scroll(t);
    if (t->state != 0) {
        // From the second update on, the segment no longer registers its damage box while the
        // picture fades.
        t->post_update_fn = nullptr;
        return bolt_fade(t);
    }
    t->state = 1;
    const float ex = t->floats[BOLT_FLOAT_END_X], ey = t->floats[BOLT_FLOAT_END_Y];
    const float vx = ex - t->draw_x, vy = ey - t->draw_y;
    // The chain ends at generation 30, so a bolt has at most 31 segments, or earlier where an end
    // point lies off the screen. The segment itself stays on to fade.
    if (t->ints[BOLT_INT_GENERATION] >= BOLT_LAST_GENERATION || vx < 0.0f || vx > float(SCREEN_W) || vy < 0.0f ||
        vy > float(SCREEN_H))
        return true;
    const Task* p = gim_player();
    if (!p)
        return true;
    const int32_t direction = t->ints[BOLT_INT_DIRECTION];
    // Measured from this segment's end, where the next one begins. For a bolt to the right a
    // player at 100 degrees gives 65; from heading 0 that turn picks pattern 5, and the bolt bends
    // downward.
    const int32_t wanted = gim_bolt_clamp(direction, gim_bolt_angle(ex, ey, p->base_x + 20.0f, p->base_y + 24.0f));
    for (int32_t v : {t->ints[BOLT_INT_GENERATION] + 1, direction, t->work[BOLT_WORK_NEXT_HEADING], wanted,
                      t->ints[BOLT_INT_DAMAGE]})
        task_push_int(v);
    spawn_on(t, ex, ey, gim_bolt_segment_create);
    return true;
}

void gim_bolt_segment_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float* b = &t->floats[BOLT_FLOAT_BOX];
    // The box was stored in world coordinates at creation, so the current scroll is taken off
    // here.
    hitbox_register(HITBOX_CONTACT_DAMAGE, t->ints[BOLT_INT_DAMAGE], b[0] - t->draw_x, b[1] - t->draw_y, b[2], b[3], t,
                    0, SEGMENT_ATTRIBUTE, 0);
}
