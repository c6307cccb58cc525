/*
 * Runs bars that grow out of an anchor cell and shrink back, in two forms sharing one state
 * machine: a resting state counts a delay in bar_rest_step, bar_start sets up the motion, and
 * bar_motion advances the length until arrival and a wait lead to the opposite resting state. The
 * create functions set update_fn before calling bar_create, because the shared helpers tell the
 * forms apart by that pointer. The terrain form feeds the step result and speed of bar_motion into
 * the collision grid, the solid box and the player's position. The damage form uses the length and
 * offsets alone, and turns them into a hitbox in its post-update. Drawing reads the same length
 * and offsets and changes no motion state.
 */
#include "gimmicks/moving_block.h"

#include <cmath>
#include <cstdint>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "gimmicks/gimmick.h"
#include "player/player.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/solid.h"
#include "world/tilegfx.h"
#include "world/world.h"

namespace {

// Placement parameters (ints).
enum : int {
    P_DEPTH_150 = 0,
    P_DIR = 1,
    P_THICKNESS = 2,
    P_FULL = 3,
    P_OUT_DELAY = 4,
    P_OUT_SPEED = 5,  // start speed, acceleration, top speed
    P_OUT_WAIT = 8,
    P_BACK_DELAY = 9,
    P_BACK_SPEED = 10,
    P_BACK_WAIT = 13,
    P_KIND = 14,
    P_ROOM = 15,
    P_SOURCE = 16,  // u, v, width, height
    P_CELL_VALUE = 20,
    P_DEPTH_17 = 21,
    P_REST_17 = 22,
    P_OUT_SOUND = 23,  // id, period, volume, pitch; the back sound's follow
    P_BACK_SOUND = 27,
    // From here the indices overlap those of type 17: slot 20 is the cell value there and a sound
    // id here, and slots 23 to 25 lie inside its out sound block. Read them only after the type is
    // known.
    P_OUT_SE_150 = 20,
    P_BACK_SE_150 = 21,
    P_DAMAGE_MODE = 22,
    P_DAMAGE = 23,
    P_DIR_CODE_4 = 24,
    P_REST_150 = 25,
};

// One enum serves three arrays: F_ indexes floats, W_ indexes work and PTR_ indexes ptrs, so equal
// numbers do not clash. F_OUT_SPEED and F_BACK_SPEED each start a run of three floats, F_SOURCE a
// run of four.
enum : int {
    F_VX = 0,
    F_VY = 1,
    F_LENGTH = 2,
    F_FULL = 3,
    F_OUT_SPEED = 4,  // start, acceleration, top
    F_BACK_SPEED = 7,
    F_SOURCE = 13,
    F_OFFSET_X = 17,
    F_OFFSET_Y = 18,
    F_REST = 21,
    W_PHASE = 0,
    W_STRIP = 1,
    W_TENS = 2,
    W_COUNT = 4,
    W_CELL_VALUE = 6,
    W_SOUND = 7,
    PTR_ROOM = 0,
};

enum : int {
    CENTRE_PAN = 0x40,
    DAMAGE_ATTR_B = 16,
    DIR_CODE_ANY = 4,
    TILED_KIND_17 = 4,
    TILED_KIND_150 = 8,
    SOLIDBOX_KIND_PLAIN = 0,
};

// Cell values of parameter 20, by its value 0..11; any other gives 0x12.
constexpr uint8_t CELL_VALUES[] = {0x80, 0x20, 5, 6, 8, 9, 7, 0x20, 0x10, 0x11, 0x13, 0x14};
constexpr uint8_t CELL_VALUE_OTHER = 0x12;

// A direction outside 0 to 3 counts as left, so the switches below can give their default branch
// to the one direction they do not name.
int bar_dir(const Task* t)
{
    const int d = t->ints[P_DIR];
    return d >= BAR_UP && d <= BAR_DOWN ? d : BAR_LEFT;
}

bool bar_horizontal(int d)
{
    return d == BAR_RIGHT || d == BAR_LEFT;
}

// Type 17 is terrain; type 150 a damage zone.
bool bar_is_terrain(const Task* t)
{
    return t->update_fn == gim_moving_block_update;
}

// The first tiled kind differs by type, so update_fn must be set before this is asked: kind 5 is
// tiled for type 17 but a plain picture for type 150.
bool bar_tiled(const Task* t)
{
    return t->ints[P_KIND] >= (bar_is_terrain(t) ? TILED_KIND_17 : TILED_KIND_150);
}

// Thickness is counted in tiles of 20 pixels. The grid fills use 2 * thickness for the same
// extent, since their cells are 10 pixels.
float bar_thickness(const Task* t)
{
    return float(20 * t->ints[P_THICKNESS]);
}

// The part of a tile that a right or down bar of the tiled kinds leaves out, so
// that its tiles move with its tip.
float tile_alignment(float length)
{
    // A length of 47 leaves 7, giving -13; a length of 40 leaves nothing, giving 0.
    const int r = int(length) % 20;
    return r > 0 ? float(r - 20) : 0.0f;
}

// Up and left bars grow toward smaller coordinates, so their far edge stays at the anchor's +20
// and the origin moves: length 60 gives -40, covering -40 to 20. Right and down bars start at the
// anchor and shift only for tile alignment, when align is set.
void bar_set_offsets(Task* t, float length, bool align)
{
    const int d = bar_dir(t);
    float ox = 0.0f, oy = 0.0f;
    if (d == BAR_UP)
        oy = 20.0f - length;
    else if (d == BAR_LEFT)
        ox = 20.0f - length;
    else if (align && bar_tiled(t))
        (d == BAR_RIGHT ? ox : oy) = tile_alignment(length);
    t->floats[F_OFFSET_X] = ox;
    t->floats[F_OFFSET_Y] = oy;
}

// Returns a reference, so bar_start and bar_motion write the speed through it. The value is a
// magnitude along the axis; bar_velocity adds the direction.
float& bar_speed(Task* t)
{
    return bar_horizontal(bar_dir(t)) ? t->floats[F_VX] : t->floats[F_VY];
}

// The bar's velocity along its axis in screen terms: right and down positive.
float bar_velocity(const Task* t, float s)
{
    // Retracting flips the sign: a left bar going out at 3 gives -3, and coming back gives +3.
    const int d = bar_dir(t);
    const float sign = (d == BAR_RIGHT || d == BAR_DOWN) ? 1.0f : -1.0f;
    return t->state == BAR_RETRACTING ? -sign * s : sign * s;
}

// Fills `along` cells of the bar's rectangle of length `length` whose anchor
// cell is at (x, y) on the screen.
void bar_fill(const Task* t, float x, float y, float length, int32_t along, uint8_t value)
{
    const int32_t across = 2 * t->ints[P_THICKNESS];
    switch (bar_dir(t)) {
    case BAR_UP: coll_dyngrid_fill(x, y + 20.0f - length, across, along, value); break;
    case BAR_RIGHT: coll_dyngrid_fill(x, y, along, across, value); break;
    case BAR_DOWN: coll_dyngrid_fill(x, y, across, along, value); break;
    default: coll_dyngrid_fill(x + 20.0f - length, y, along, across, value); break;
    }
}

// Strip j: the 10-pixel slice j counted from the anchor end.
void bar_fill_strip(const Task* t, float sx, float sy, int32_t j, uint8_t value)
{
    // Strips 0 and 1 are the two halves of the anchor cell. For a right bar strip 3 starts at sx +
    // 30; for an up bar it starts at sy - 20, because there strip 0 is the lower half.
    const int32_t across = 2 * t->ints[P_THICKNESS];
    const float step = float(10 * j);
    switch (bar_dir(t)) {
    case BAR_UP: coll_dyngrid_fill(sx, sy + 10.0f - step, across, 1, value); break;
    case BAR_RIGHT: coll_dyngrid_fill(sx + step, sy, 1, across, value); break;
    case BAR_DOWN: coll_dyngrid_fill(sx, sy + step, across, 1, value); break;
    default: coll_dyngrid_fill(sx + 10.0f - step, sy, 1, across, value); break;
    }
}

// The two types ask the flag system different questions, but both answers are used alike: true
// means the bar should be out, false that it should be back.
bool bar_trigger(Task* t)
{
    return bar_is_terrain(t) ? flag_action_done_first(t) : flag_actions_done(t);
}

// Expects update_fn and the placement parameters to be in place. If the trigger already holds, the
// bar starts fully extended, with no motion, sound or flag action.
void bar_create(Task* t, float rest, uint8_t cell_value)
{
    t->life = 1;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
    t->draw_fn = bar_tiled(t) ? gim_moving_block_draw_tiles : gim_moving_block_draw;
    for (int i = 0; i < 3; i++) {
        // Speeds are given in hundredths of a pixel per frame: 150 becomes 1.5.
        t->floats[F_OUT_SPEED + i] = float(t->ints[P_OUT_SPEED + i]) / 100.0f;
        t->floats[F_BACK_SPEED + i] = float(t->ints[P_BACK_SPEED + i]) / 100.0f;
    }
    for (int i = 0; i < 4; i++)
        t->floats[F_SOURCE + i] = float(t->ints[P_SOURCE + i]);
    // Tiles to pixels, kept within 16 bits: 5 gives 100, and 1638 is the largest count that stays
    // positive.
    t->floats[F_FULL] = float(int16_t(20 * t->ints[P_FULL]));
    t->floats[F_REST] = rest;
    t->floats[F_VX] = t->floats[F_VY] = 0.0f;
    for (int w = W_PHASE; w <= W_SOUND; w++)
        t->work[w] = 0;
    // Must come after the loop, which also clears this slot.
    t->work[W_CELL_VALUE] = cell_value;
    // A room number from the placement names a room of the current field or none.
    t->ptrs[PTR_ROOM] = bar_tiled(t) ? gim_tiled_room(t->ints[P_ROOM]) : nullptr;

    const bool holding = bar_trigger(t);
    t->state = holding ? BAR_EXTENDED : BAR_AT_REST;
    t->floats[F_LENGTH] = holding ? t->floats[F_FULL] : rest;
    bar_set_offsets(t, t->floats[F_LENGTH], true);
    t->work[W_TENS] = int(t->floats[F_LENGTH]) / 10;
}

// The parameter block follows the state, so a bar that has arrived and is waiting still uses the
// sound of the motion it just made, until the state changes.
void bar_play_motion_sound(Task* t)
{
    const int* p = &t->ints[t->state == BAR_EXTENDING ? P_OUT_SOUND : P_BACK_SOUND];
    gim_motion_sound(t->work[W_SOUND], p[0], p[1], CENTRE_PAN, p[2], p[3]);
}

// Snaps the length to the end the motion leaves from, so whatever was stored before does not carry
// over. Both speed components are cleared before the axis one is set, which keeps the other at 0.
void bar_start(Task* t, bool extending)
{
    const bool terrain = bar_is_terrain(t);
    t->work[W_PHASE] = BAR_PHASE_SPEEDING;
    t->floats[F_VX] = t->floats[F_VY] = 0.0f;
    bar_speed(t) = t->floats[extending ? F_OUT_SPEED : F_BACK_SPEED];
    const float length = extending ? t->floats[F_REST] : t->floats[F_FULL];
    t->floats[F_LENGTH] = length;
    bar_set_offsets(t, length, true);
    t->work[W_SOUND] = 0;
    if (extending) {
        // Filling begins past the anchor's two strips. If the bar is still shorter than that,
        // bar_strips lowers the counter to the strips actually reached.
        t->work[W_STRIP] = 2;
        t->state = BAR_EXTENDING;
    } else {
        // One strip beyond the full length; an up bar's strips count the other way.
        t->work[W_STRIP] = 2 * t->ints[P_FULL] - (bar_dir(t) == BAR_UP ? 1 : 0);
        t->state = BAR_RETRACTING;
    }
    if (!terrain) {
        // Type 150 plays one sound as the motion starts, where type 17 calls its motion sound
        // during the motion. A negative id means silence.
        const int id = t->ints[extending ? P_OUT_SE_150 : P_BACK_SE_150];
        if (id >= 0)
            se_play(id, GIM_SE_PRIORITY);
    }
}

// States 0 and 1: the delay before the trigger (or its absence) starts a motion.
void bar_rest_step(Task* t)
{
    // A bar at rest waits for the trigger to hold, an extended one for it to stop holding. One
    // frame of the wrong answer restarts the count, so the delay must pass without a break: a
    // delay of 0 starts at once, a delay of 30 on the 31st frame.
    const bool holding = bar_trigger(t);
    const bool at_rest = t->state == BAR_AT_REST;
    if (holding != at_rest) {
        t->work[W_COUNT] = 0;
        return;
    }
    t->work[W_COUNT]++;
    if (t->work[W_COUNT] > t->ints[at_rest ? P_OUT_DELAY : P_BACK_DELAY])
        bar_start(t, at_rest);
}

// Arrived is reported for the single frame that reaches the end; the frames of the wait after it,
// including the one that changes the state, report waiting.
enum class Step { waiting, moving, arrived };

// One frame of a motion up to the draw offsets.
Step bar_motion(Task* t)
{
    // Taken before the state can change below, so the flag actions still match the motion that
    // just ended.
    const bool extending = t->state == BAR_EXTENDING;
    if (bar_is_terrain(t))
        bar_play_motion_sound(t);
    if (t->work[W_PHASE] == BAR_PHASE_ARRIVED) {
        if (++t->work[W_COUNT] > t->ints[extending ? P_OUT_WAIT : P_BACK_WAIT]) {
            t->state = extending ? BAR_EXTENDED : BAR_AT_REST;
            if (extending) {
                // Actions run after the wait, not on arrival: index 1 when fully out, with index 3
                // added for type 17, and index 2 when back.
                flag_apply(flag_action_at(t, 1));
                if (bar_is_terrain(t))
                    flag_apply(flag_action_at(t, 3));
            } else {
                flag_apply(flag_action_at(t, 2));
            }
            // The same counter times the delay in bar_rest_step, which has to start from zero.
            t->work[W_COUNT] = 0;
        }
        return Step::waiting;
    }
    const float* sp = &t->floats[extending ? F_OUT_SPEED : F_BACK_SPEED];
    float& s = bar_speed(t);
    // Once the top speed is reached the phase changes and s is left alone until arrival.
    if (t->work[W_PHASE] == BAR_PHASE_SPEEDING && gim_speed_up(s, sp[1], sp[2]))
        t->work[W_PHASE] = BAR_PHASE_TOP;
    float& length = t->floats[F_LENGTH];
    length = extending ? length + s : length - s;
    Step step = Step::moving;
    const float end = extending ? t->floats[F_FULL] : t->floats[F_REST];
    // The comparison is strict, so landing exactly on the end counts as moving and arrival comes a
    // frame later. Going out from 98 at speed 5 gives 103 against an end of 100: s becomes 3 and
    // the length 100. Coming back, the difference is negative.
    if (extending ? length > end : length < end) {
        // The overshoot is this frame's speed: what the box and the push carry.
        s = length - end;
        length = end;
        t->work[W_PHASE] = BAR_PHASE_ARRIVED;
        t->work[W_COUNT] = 0;
        step = Step::arrived;
    }
    t->work[W_TENS] = int(length) / 10;
    // Back at the rest length alignment is off, so a tiled right or down bar returns to offset 0.
    bar_set_offsets(t, length, length > t->floats[F_REST]);
    return step;
}

// ---- type 17: the terrain, the box and the player ----

void bar_strips(Task* t, float sx, float sy, bool arrived)
{
    // Strips 0 to n - 1 lie wholly within the length: 47 gives n = 4, so strip 3 is the last one
    // filled and the partly covered strip 4 waits.
    const int n = t->work[W_TENS];
    const int d = bar_dir(t);
    if (t->state == BAR_EXTENDING) {
        for (int j = t->work[W_STRIP]; j <= n - 1; j++)
            bar_fill_strip(t, sx, sy, j, uint8_t(t->work[W_CELL_VALUE]));
        // The next frame resumes here, so finished strips are not written again.
        t->work[W_STRIP] = n;
        return;
    }
    // A down bar keeps the strip that holds its tip.
    const int last = d == BAR_DOWN ? n + 1 : n;
    // Clears from the far end inward. At length 47 strip 4, which holds the tip, goes too, except
    // for a down bar, which stops at strip 5. The counter moves with each cleared strip, so a
    // frame that crosses no strip leaves it unchanged.
    for (int j = t->work[W_STRIP]; j >= last; j--) {
        bar_fill_strip(t, sx, sy, j, 0);
        t->work[W_STRIP] = j - 1;
    }
    // Clears strip 2, the first past the anchor cell. A down bar resting at 20 depends on this,
    // since its loop ends at strip 3.
    if (arrived && d == BAR_RIGHT)
        coll_dyngrid_fill(sx + 20.0f, sy, 1, 2 * t->ints[P_THICKNESS], 0);
    else if (arrived && d == BAR_DOWN)
        coll_dyngrid_fill(sx, sy + 20.0f, 2 * t->ints[P_THICKNESS], 1, 0);
}

// Gives the moving bar a box that carries its signed velocity. Horizontal bars get the special
// kind and reach 10 pixels before and 9 beyond their length; vertical bars get the plain kind and
// take those margins across their thickness instead.
void bar_solid_box(Task* t, float sx, float sy, float s, bool arrived)
{
    const float length = t->floats[F_LENGTH], thick = bar_thickness(t);
    const float v = bar_velocity(t, s);
    const bool retracting = t->state == BAR_RETRACTING;
    switch (bar_dir(t)) {
    case BAR_RIGHT:
        coll_solidbox_add(sx - 10.0f, sy, length + 19.0f, thick, 0.0f, 0.0f, 0.0f, t, v, 0.0f, SOLIDBOX_KIND_SPECIAL);
        break;
    case BAR_LEFT:
        coll_solidbox_add(sx + 10.0f - length, sy, length + 19.0f, thick, 0.0f, 0.0f, 0.0f, t, v, 0.0f,
                          SOLIDBOX_KIND_SPECIAL);
        break;
    case BAR_DOWN:
        if (retracting && arrived)
            break;  // gone up with the tip already
        // On the way back the box sits 20 pixels higher than on the way out.
        coll_solidbox_add(sx - 10.0f, retracting ? sy - 20.0f : sy, thick + 19.0f, length, 0.0f, 0.0f, 0.0f, t, 0.0f,
                          v, SOLIDBOX_KIND_PLAIN);
        break;
    // Only up bars get here. The extra 20 of height reaches below the anchor cell.
    default:
        coll_solidbox_add(sx - 10.0f, sy + 20.0f - length, thick + 19.0f, length + 20.0f, 0.0f, 0.0f, 0.0f, t, 0.0f,
                          v, SOLIDBOX_KIND_PLAIN);
        break;
    }
}

bool terrain_solid(float x, float y, int32_t dx, int32_t dy)
{
    return (coll_rect_hits_terrain(x, y, dx, dy) & COLL_TERRAIN_BIT) != 0;
}

// Rounds toward minus infinity, so -3 gives -10 where a cast to int would give 0.
float floor_to_ten(float v)
{
    return std::floor(v / 10.0f) * 10.0f;
}

// Keeps a carried player out of the terrain: the side toward which the bar
// moves is probed first, the other only when the first is free.
void bar_wall_fix(Task* player, bool moving_right)
{
    // The probes work on a copy of x, which is written back once at the end; with no terrain on
    // either side the player stays where it was.
    float px = player->x;
    const float py = player->y;
    auto fix_right = [&]() {
        if (!terrain_solid(px + 30.0f, py + 6.0f, -7, 36))
            return false;
        // Snaps to the 10-pixel grid on the near side, then gives back one step if that place is
        // free: 47 becomes 40, or 50 when nothing solid is there.
        px = floor_to_ten(px);
        if (!terrain_solid(px + 30.0f, py + 6.0f, 8, 36))
            px += 10.0f;
        return true;
    };
    auto fix_left = [&]() {
        if (!terrain_solid(px + 10.0f, py + 6.0f, 2, 36))
            return false;
        // The mirror case rounds up past the wall: 47 becomes 50, and 60 if the probe still hits
        // terrain.
        px = floor_to_ten(px) + 10.0f;
        if (terrain_solid(px + 10.0f, py + 6.0f, 2, 36))
            px += 10.0f;
        return true;
    };
    if (moving_right) {
        if (!fix_right())
            fix_left();
    } else if (!fix_left()) {
        fix_right();
    }
    player->x = px;
}

// Moves the player along with the bar. Overlaps are tested in room coordinates, with base_x and
// base_y against t->x and t->y, while the corrections go to the player's screen position, built
// from sx and sy. Mixing the two breaks as soon as the room is scrolled.
void bar_carry(Task* t, float sx, float sy, float s)
{
    Task* p = gim_player();
    if (!p)
        return;
    const float px = p->base_x + 10.0f, py = p->base_y + 12.0f, pw = 19.0f, ph = 36.0f;
    const float ox = t->x, oy = t->y, length = t->floats[F_LENGTH], thick = bar_thickness(t);
    const int d = bar_dir(t);
    const bool clinging = p->state == PLAYER_CLING_LEFT || p->state == PLAYER_CLING_RIGHT;
    const float v = bar_velocity(t, s);
    if (!bar_horizontal(d)) {
        // A vertical bar moves only a clinging player here. The test reaches 7 pixels past both
        // sides of the bar, because such a player is beside it and not inside it.
        if (!clinging)
            return;
        const float top = d == BAR_UP ? oy + 20.0f - length : oy;
        if (math_rects_overlap(px, py, pw, ph, ox - 7.0f, top, thick + 14.0f, length))
            p->y += v;
        return;
    }
    const bool right = d == BAR_RIGHT;
    const bool extending = t->state == BAR_EXTENDING;
    // Places the body, which starts 10 right of x and is 19 wide, just outside the tip: 1 pixel
    // past a right bar's, 2 short of a left bar's.
    const float tip_x = right ? sx + length - 9.0f : sx - length - 11.0f;
    // On the way back the area is moved or widened by s toward where the tip was before the step,
    // so a player there is still found.
    const float ax = extending ? (right ? ox : ox + 20.0f - length) : (right ? ox : ox + 20.0f - length - s);
    const float aw = !extending && right ? length + s : length;
    // Starting one pixel above the bar lets a player standing exactly on top count as touching.
    if (math_rects_overlap(px, py, pw, ph, ax, oy - 1.0f, aw, thick)) {
        player_add_push(v, 0.0f);
        // The feet are at y + 48, so this holds while they are less than 7 pixels below the bar's
        // top. The player is then set on top; deeper contact is treated as a side hit and moved to
        // the tip instead.
        if (sy > p->y + 41.0f) {
            p->y = sy - 48.0f;
            // The side it moves toward: right for a right bar going out or a left one coming back.
            bar_wall_fix(p, right == extending);
        } else if (extending || clinging) {
            p->x = tip_x;
        }
        return;
    }
    if (extending) {
        // The same length moved one pixel outward, to catch a player just touching the advancing
        // tip.
        if (math_rects_overlap(px, py, pw, ph, right ? ox + 1.0f : ox + 19.0f - length, oy, length, thick))
            p->x = tip_x;
    } else if (clinging) {
        // Looks beyond the retreating tip so a clinging player follows it. For a right bar of
        // length 80 at speed 4 the zone runs from 80 to 95 past the anchor.
        const float bx = right ? ox + length : ox + 9.0f - length - 2.0f * s;
        if (math_rects_overlap(px, py, pw, ph, bx, oy, s + 11.0f, thick))
            p->x = tip_x;
    }
}

// ---- type 150: the damage ----

int32_t platform_damage(const Task* t)
{
    // With a nonzero mode the parameter is the damage itself. Otherwise it is a percentage of
    // player_max_life * 32, multiplied before dividing to keep precision: 25 with a maximum of 10
    // gives 320 * 25 / 100 = 80.
    const int32_t value = t->ints[P_DAMAGE];
    if (t->ints[P_DAMAGE_MODE] != 0)
        return value;
    // A share of the player's full life, in hundredths.
    return int32_t(int16_t(player_max_life * 32)) * value / 100;
}

}  // namespace

// ---- type 17 ----

void gim_moving_block_create(Task* t)
{
    t->update_fn = gim_moving_block_update;
    const int k = t->ints[P_DEPTH_17];
    // Spreads the parameter over odd depths, leaving a gap around zero: -1 gives -3, 0 gives 9 and
    // 1 gives 11.
    gim_set_depth(t, k < 0 ? 2 * k - 1 : (k == 0 ? 9 : 2 * k + 9));
    const int kind = t->ints[P_KIND];
    if (kind == 2 || kind == 3)
        room_init_tile_sprite2(&t->sprite, t->field_buf);
    else
        room_init_tile_sprite(&t->sprite, t->field_buf);
    const int v = t->ints[P_CELL_VALUE];
    bar_create(t, float(t->ints[P_REST_17]), v >= 0 && v < 12 ? CELL_VALUES[v] : CELL_VALUE_OTHER);
    // Placed while the view looks elsewhere: its own screen from its room position.
    const int32_t along = t->state == BAR_EXTENDED ? 2 * t->ints[P_FULL] : t->ints[P_REST_17] / 10;
    bar_fill(t, float(int32_t(t->x) % 640), float(int32_t(t->y) % 480), t->floats[F_LENGTH], along,
             uint8_t(t->work[W_CELL_VALUE]));
}

bool gim_moving_block_update(Task* t)
{
    obj_refresh_scroll(t);
    // After the refresh draw_x and draw_y hold the scroll, so this is the anchor on the screen.
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (t->state == BAR_AT_REST || t->state == BAR_EXTENDED) {
        // Conditions are checked only in the two resting states; a bar in motion finishes first.
        // Before the task ends, the whole full-length rectangle is cleared, whatever the current
        // length.
        if (!flag_run_conditions(t)) {
            bar_fill(t, sx, sy, t->floats[F_FULL], 2 * t->ints[P_FULL], 0);
            return false;  // life 1: the placement stays
        }
        bar_rest_step(t);
        return true;
    }
    const Step step = bar_motion(t);
    if (step == Step::waiting)
        return true;
    const bool arrived = step == Step::arrived;
    // Read after bar_motion, which replaces the speed on the arrival frame; the box, the push and
    // the tip placement must share that value.
    const float s = bar_speed(t);
    bar_strips(t, sx, sy, arrived);
    if (t->ints[P_CELL_VALUE] == 0)
        bar_solid_box(t, sx, sy, s, arrived);
    bar_carry(t, sx, sy, s);
    return true;
}

void gim_moving_block_draw(Task* t)
{
    const float length = t->floats[F_LENGTH];
    if (length <= 0.0f)
        return;
    const float* src = &t->floats[F_SOURCE];
    // The picture's outer end stays at the tip and the rest appears from the anchor. For a right
    // bar with a picture 100 wide and length 30, u starts 70 in and w is 30; up and left bars keep
    // the start of the picture.
    float u = src[0], v = src[1], w = src[2], h = src[3];
    switch (bar_dir(t)) {
    case BAR_UP: h = length; break;
    case BAR_RIGHT: u = src[0] + src[2] - length; w = length; break;
    case BAR_DOWN: v = src[1] + src[3] - length; h = length; break;
    default: w = length; break;
    }
    obj_prepare_draw(t);
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_rect(&t->sprite, u, v, w, h);
    sprite_emit_quad(&t->sprite, t->draw_x + t->floats[F_OFFSET_X], t->draw_y + t->floats[F_OFFSET_Y], t->z,
                     t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}

void gim_moving_block_draw_tiles(Task* t)
{
    const float length = t->floats[F_LENGTH];
    const RoomMap* room = static_cast<const RoomMap*>(t->ptrs[PTR_ROOM]);
    if (length <= 0.0f || !room)
        return;
    sprite_bind_texture(&t->sprite);
    obj_screen_position(t);
    const float* src = &t->floats[F_SOURCE];
    const float ox = t->floats[F_OFFSET_X], oy = t->floats[F_OFFSET_Y];
    float u = src[0], v = src[1], w = src[2], h = src[3];
    switch (bar_dir(t)) {
    case BAR_UP: h = length; break;
    case BAR_RIGHT:
        // At offset 0, which means a whole number of tiles or the rest length, the window starts
        // one further into the picture. The down bar does the same with v.
        u = src[0] + src[2] - length + (ox == 0.0f ? 1.0f : 0.0f);
        w = length;
        break;
    case BAR_DOWN:
        v = src[1] + src[3] - length + (oy == 0.0f ? 1.0f : 0.0f);
        h = length;
        break;
    default: w = length; break;
    }
    tilegfx_draw_tiled_fill_once(t, room, ox, oy, u, v, w, h);
}

// ---- type 150 ----

void gim_moving_platform_create(Task* t)
{
    t->update_fn = gim_moving_platform_update;
    t->post_update_fn = gim_moving_platform_post_update;
    gim_set_depth(t, t->ints[P_DEPTH_150]);
    // Kinds 8 and above draw room tiles; their sprite stays on the first area texture.
    const int32_t kind = t->ints[P_KIND];
    gim_init_picture_sprite(t, kind >= 0 && kind <= 7 ? kind : 0);
    // The cell value is 0 because this type writes nothing to the grid.
    bar_create(t, float(t->ints[P_REST_150]), 0);
}

bool gim_moving_platform_update(Task* t)
{
    obj_refresh_scroll(t);
    // While a scroll is held the delays, waits and motion all stand still and resume from the same
    // counts.
    if (flag_words[0] & FW0_SCROLL_HELD)
        return true;
    if (t->state == BAR_AT_REST || t->state == BAR_EXTENDED)
        bar_rest_step(t);
    else
        bar_motion(t);
    return true;
}

void gim_moving_platform_post_update(Task* t)
{
    const float length = t->floats[F_LENGTH];
    if (length <= 0.0f)
        return;
    obj_screen_position(t);
    const int d = bar_dir(t);
    const float w = bar_horizontal(d) ? length : t->floats[F_SOURCE + 2];
    const float h = bar_horizontal(d) ? t->floats[F_SOURCE + 3] : length;
    // The bar's own direction is passed only when it is not extending and the parameter is zero;
    // otherwise the code is 4.
    const int32_t code = (t->state == BAR_EXTENDING || t->ints[P_DIR_CODE_4] != 0) ? DIR_CODE_ANY : d;
    // The zone is inset 5 pixels at the left and top and 4 at the right and bottom, so a side of
    // 40 leaves 31.
    hitbox_register(HITBOX_DAMAGE_ZONE, platform_damage(t), t->draw_x + t->floats[F_OFFSET_X] + 5.0f,
                    t->draw_y + t->floats[F_OFFSET_Y] + 5.0f, w - 9.0f, h - 9.0f, t, 0, DAMAGE_ATTR_B, code);
}
