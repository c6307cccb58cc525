/*
 * Runs the blocks a player pushes: they slide along the floor, tip over ledges, fall and register
 * attack boxes on the way, with a switch the small block locks on and a hint picture. Both block
 * kinds go through block_update and block_queue_draw, told apart by a Shape. The update moves the
 * block by its state, the post-update registers its boxes, and the queue-draw step reads the
 * player's contact and starts or ends the push. A block drives its hint through ptrs[0], and the
 * hint ends with its block. Locking writes the switch's state, and the switch then sinks and runs
 * its actions.
 */
#include "gimmicks/push_block.h"

#include <cmath>
#include <cstdint>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"

namespace {

// The parameter slots mean different things by block kind: ints[0] and [1] are the small block's
// two damages but the large block's picture and texel x, which is why crush_boxes is handed its
// damages instead of reading them.
enum : int {
    P_PUSH_DAMAGE = 0,
    P_FALL_DAMAGE = 1,
    P_PICTURE = 0,  // the large block's
    P_TEXEL_X = 1,
    P_TEXEL_Y = 2,
    P_WIDTH = 3,
    P_HEIGHT = 4,
    P_DAMAGE = 6,
    P_LANDING = 7,
    F_SPEED = 0,
    F_FALL = 1,
    F_ROLLED = 2,
    F_MOVE_X = 3,
    F_MOVE_Y = 4,
    F_TILT = 6,
    F_TEXEL_X = 7,  // the large block's picture and size
    F_TEXEL_Y = 8,
    F_WIDTH = 9,
    F_HEIGHT = 10,
    F_HALF_WIDTH = 11,
    F_HALF_HEIGHT = 12,
    F_PUSHED = 15,
    W_LEFT_COUNT = 2,
    W_RIGHT_COUNT = 3,
    W_DIR = 4,
    W_STACKED = 5,
    W_ARMED = 6,
    W_SETTLE = 7,
    PTR_HINT = 0,
    DIR_LEFT = 0,
    DIR_RIGHT = 1,
};

enum : int {
    SE_PUSH = 41,
    SE_LAND = 17,
    SE_SHATTER = 83,
    TIP_VOLUME = 120,
    EVENT_SET = 27,  // the field's event pictures
    EFFECT_SET = 26,
    BLOCK_CELL = 1,
    SWITCH_CELL = 17,
    HINT_CELL = 24,
    BLOCK_DEPTH = 7,
    SOLIDBOX_KIND_PUSHABLE = 1,
    SOLIDBOX_KIND_PLAIN = 0,
    PUSH_ITEM = 39,  // eases pushing
    DUST_FALL = 2,
    DUST_RIGHT = 3,
    DUST_LEFT = 4,
    LANDING_STAYS = 0,
    LANDING_VANISHES = 1,
};

constexpr float TIP_PITCH = 30.0f;
// Just under the 10 that box_floor_distance gives when it finds nothing, so that answer counts as
// no support.
constexpr float UNSUPPORTED = 9.9f;
constexpr float SCREEN_RIGHT = 600.0f;
constexpr float FALL_END_Y = 460.0f;
constexpr int32_t CRUSH_ATTRIBUTE = 0x200000;  // a pushed or falling block's blow

// Holds while draw_x is the scroll, as obj_refresh_scroll leaves it. After obj_screen_position the
// same field is the screen position itself, and the post-update and draw code reads it directly;
// mixing the two gives wrong places.
float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}
float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

// The result is added to y by the callers: below 0 the floor cuts into the block and the sum lifts
// it out, above UNSUPPORTED there is no floor to stand on.
float floor_at(Task* t, float ox, float oy, int32_t w, int32_t h)
{
    return coll_floor_distance(nullptr, t, ox, oy, w, h);
}

// What a block's rules measure with: the push block's 40 x 40, or the large
// block's W x H. The large block neither follows slopes nor stands on the
// others' boxes by a test of its own, tips over each half, and arms the push
// sound only by distance.
struct Shape {
    float w, h;
    bool large;
    float half() const { return w / 2.0f; }
};
constexpr Shape PUSH_SHAPE{40.0f, 40.0f, false};

Shape large_shape(const Task* t)
{
    return {t->floats[F_WIDTH], t->floats[F_HEIGHT], true};
}

// How far below the block the top of another solid box lies, under its two
// inner columns; 10 when none is there.
float box_floor_distance(Task* t)
{
    const float sx = screen_x(t), sy = screen_y(t);
    float best = 10.0f;
    for (float column : {10.0f, 29.0f}) {
        if (!coll_solidbox_hit_rect_any(sx + column, sy + 30.0f, 0.0f, 20.0f, t))
            continue;
        // The hit box's top less the block's bottom: with the block at 400 and a top at 443 the
        // distance is 3. The smaller of the two columns' results is kept.
        const float d = coll_result()->slot[CQ_HIT_CORNERS + 1].f - (sy + 40.0f);
        if (d < best)
            best = d;
    }
    return best;
}

bool unsupported(Task* t)
{
    return floor_at(t, 0.0f, 0.0f, 39, 40) > UNSUPPORTED && box_floor_distance(t) > UNSUPPORTED;
}

// Nothing holds the block up.
bool falls(Task* t, const Shape& s)
{
    return s.large ? floor_at(t, 0.0f, 0.0f, int32_t(s.w) - 1, int32_t(s.h)) > UNSUPPORTED : unsupported(t);
}

// Its left or right part hangs over an edge.
bool hangs(Task* t, const Shape& s, int32_t dir)
{
    // Each part is 24 wide, more than half the block, so the parts overlap in the middle. With
    // floor under columns 0 to 14 alone the right part finds none and the block tips right, still
    // 15 px on the ledge.
    if (!s.large)
        return floor_at(t, dir == DIR_RIGHT ? 15.0f : 0.0f, 0.0f, 24, 40) > UNSUPPORTED;
    return floor_at(t, dir == DIR_RIGHT ? s.half() : 0.0f, 0.0f, int32_t(s.half() - 1.0f), int32_t(s.h)) >
           UNSUPPORTED;
}

Task* block_hint(Task* t)
{
    return static_cast<Task*>(t->ptrs[PTR_HINT]);
}

void set_hint(Task* t, int32_t state)
{
    if (Task* h = block_hint(t))
        h->state = state;
}

// A fraction above one half rounds up.
float round_half_up(float v)
{
    const float f = std::floor(v);
    return v - f > 0.5f ? f + 1.0f : f;
}

void start_tipping(Task* t, int32_t dir, bool arm)
{
    t->state = PUSH_BLOCK_TIPPING;
    if (arm)
        t->work[W_ARMED] = 1;
    t->y += 2.0f;
    // A block already moving this way keeps its speed over the edge; one that last moved the other
    // way starts from rest. The rolled distance restarts because the lean is worked out from it.
    if (t->work[W_DIR] != dir)
        t->floats[F_SPEED] = 0.0f;
    t->work[W_DIR] = dir;
    t->floats[F_ROLLED] = 0.0f;
}

// Moving right, a box met ahead sets the block back to its edge; moving left, the
// same against a box behind its left edge.
void push_out(Task* t, const Shape& s)
{
    const float sx = screen_x(t), sy = screen_y(t);
    if (t->work[W_DIR] == DIR_RIGHT) {
        if (coll_solidbox_hit_rect_any(sx + 8.0f + s.half(), sy + 1.0f, 4.0f, s.h - 4.0f, t)) {
            // For the 40 px block the limit is sx + 29, its last column 39 less the 10 px by which
            // solid boxes such as a locked block's reach out to the left. A box edge at sx + 26
            // gives d = -3 and sets the block back 3 px.
            const float d = coll_result()->slot[CQ_HIT_CORNERS].f - (sx + 9.0f + s.half());
            if (d < 0.0f)
                t->x += d;
        }
    } else if (coll_solidbox_hit_rect_any(sx + 8.0f, sy + 1.0f, 4.0f, s.h - 4.0f, t)) {
        const float d = coll_result()->slot[CQ_HIT_CORNERS].f - (sx + 9.0f);
        if (d > 0.0f)
            t->x += d;
    }
}

void lock_on_switch(Task* t)
{
    const float sx = screen_x(t), sy = screen_y(t);
    if (!coll_solidbox_hit_rect_any(sx + 18.0f, sy + 38.0f, 4.0f, 4.0f, t))
        return;
    Task* sw = static_cast<Task*>(coll_result()->ref[CQ_OWNER_REF]);
    // The owner's create function tells a switch from other solid boxes. A switch that is lowered
    // or still moving is passed over and does not catch the block.
    if (!sw || sw->create_fn != gim_push_block_switch_create || sw->state != PUSH_SWITCH_RAISED)
        return;
    const float dx = sw->x - t->x;
    // The window is 3 px wide, and a push moves the block 0.5 or 1 px a frame, so it cannot be
    // stepped over.
    if (!(dx > -1.5f && dx < 1.5f))
        return;
    t->x = sw->x;
    t->y = sw->y - 40.0f;
    // This starts the switch sinking; its own update then runs the actions once it is down. A
    // locked block is left out of the push, tip and fall tests from here on.
    sw->state = PUSH_SWITCH_PRESSED;
    t->floats[F_TILT] = t->floats[F_MOVE_X] = t->floats[F_MOVE_Y] = 0.0f;
    t->floats[F_FALL] = t->floats[F_SPEED] = 0.0f;
    t->state = PUSH_BLOCK_LOCKED;
    set_hint(t, PUSH_HINT_ON_BLOCK);
}

// Where a tipped block starts its fall: against the block it rolled off, or on
// the cell edge of the ledge.
void align_fall(Task* t, const Shape& s)
{
    const float sx = screen_x(t), sy = screen_y(t);
    const CollQueryResult* r = coll_result();
    if (t->work[W_DIR] == DIR_RIGHT) {
        // A small block's box ends 9 px past its right side and begins 10 px before its left one.
        // Taking 9 off the right edge here, and w - 10 off the left edge in the other branch, puts
        // this block flush against the one it left.
        if (coll_solidbox_hit_point(sx - 2.5f, sy + s.h, t))
            t->x = r->slot[CQ_POINT_CORNERS + 2].f - 9.0f + t->draw_x;
        else if (coll_rect_solid(sx - 2.0f, sy + s.h, 3, 2) & COLL_TERRAIN_BIT)
            t->x = std::floor(t->x / 10.0f) * 10.0f;
    } else {
        if (coll_solidbox_hit_point(sx + s.w + 1.5f, sy + s.h, t)) {
            t->x = r->slot[CQ_POINT_CORNERS].f - (s.w - 10.0f) + t->draw_x;
        } else if (coll_rect_solid(sx + s.w, sy + s.h, 3, 2) & COLL_TERRAIN_BIT) {
            const float f = std::floor(t->x / 10.0f) * 10.0f;
            // Rolling left, the cell edge is picked by the remainder: x = 123 goes back to 120, x
            // = 125 on to 130. Rolling right takes the edge below, so 127 becomes 120.
            t->x = t->x - f > 4.0f ? f + 10.0f : f;
        }
    }
}

void dust_burst(Task* t, const Shape& s, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + s.half(), t->y + s.h, s.w);
}

// The cloud over the block (the large block's 3 pixels in from each side), from
// its top down over height.
void dust_cloud(Task* t, const Shape& s, float top, float height)
{
    const float inset = s.large ? 3.0f : 0.0f;
    fx_spawn_dust_cloud_at(t, t->x + inset, top, s.w - 2.0f * inset, height);
}

// The angle of the movement, turned half round when it points backward, so the
// block leans with the slope it slides on.
float movement_tilt(float dx, float dy)
{
    // A block moving straight left has an angle of 180, turned to 0, and one moving left and down
    // by equal steps has 135, turned to -45 and returned as 315. No movement gives 0.
    float a = std::atan2(dy, dx) * 180.0f / 3.14159265358979f;
    if (a < 0.0f)
        a += 360.0f;
    if (a > 90.0f && a < 270.0f)
        a -= 180.0f;
    return a < 0.0f ? a + 360.0f : a;
}

// The end of a frame's move: what it moved, and a move against the push undone.
void take_movement(Task* t, float old_x, float old_y)
{
    float mx = t->x - old_x;
    if ((t->work[W_DIR] == DIR_RIGHT && mx < 0.0f) || (t->work[W_DIR] == DIR_LEFT && mx > 0.0f)) {
        // push_out can set the block back farther than it moved, which would drag it against the
        // push. Only x is restored; the y found by the move is kept.
        t->x = old_x;
        mx = 0.0f;
    }
    t->floats[F_MOVE_X] = mx;
    t->floats[F_MOVE_Y] = t->y - old_y;
}

void step_pushed(Task* t, const Shape& s)
{
    float* f = t->floats;
    const bool right = t->work[W_DIR] == DIR_RIGHT;
    const float old_x = t->x, old_y = t->y;
    coll_move(t, right ? 1 : 0, f[F_SPEED], 0.0f, 0.0f, s.w, s.h, 1, 0);
    push_out(t, s);
    // The block's left edge is held between screen columns 0 and 600. The movement is taken after
    // this, so F_MOVE_X is the net travel, which the solid box is registered with.
    if (screen_x(t) < 0.0f)
        t->x = t->draw_x;
    else if (screen_x(t) > SCREEN_RIGHT)
        t->x = t->draw_x + SCREEN_RIGHT;
    take_movement(t, old_x, old_y);
    const float mx = f[F_MOVE_X];
    // The sound waits for a frame that really moves the block, so one held by a wall does not
    // repeat it. After it F_PUSHED adds up the travel, and past 19 px the sound is armed again: at
    // 0.5 px a frame, after 39 frames.
    if (t->work[W_ARMED] && std::fabs(mx) > 0.2f) {
        t->work[W_ARMED] = 0;
        se_play(SE_PUSH, GIM_SE_PRIORITY);
        dust_burst(t, s, right ? DUST_RIGHT : DUST_LEFT);
        dust_cloud(t, s, t->y + s.h - 20.0f, 20.0f);
    } else {
        f[F_PUSHED] += mx;
    }
    if (hangs(t, s, t->work[W_DIR])) {
        t->state = PUSH_BLOCK_TIPPING;
        t->y += 2.0f;
        f[F_ROLLED] = 0.0f;
        if (!s.large)
            t->work[W_ARMED] = 1;
    } else if (right ? f[F_PUSHED] > 19.0f : f[F_PUSHED] < -19.0f) {
        f[F_PUSHED] = 0.0f;
        t->work[W_ARMED] = 1;
    }
    f[F_TILT] = movement_tilt(mx, f[F_MOVE_Y]);
}

void step_tipping(Task* t, const Shape& s)
{
    float* f = t->floats;
    const bool right = t->work[W_DIR] == DIR_RIGHT;
    f[F_SPEED] += 0.125f;
    if (f[F_SPEED] > 2.0f)
        f[F_SPEED] = 2.0f;
    const float old_x = t->x, old_y = t->y;
    // The half box on the side it rolls toward (the push block's one pixel in).
    const float half_at = right ? (s.large ? s.half() : 19.0f) : 0.0f;
    coll_move(t, right ? 1 : 0, f[F_SPEED], half_at, 0.0f, s.half(), s.h + 10.0f, 1, 0);
    push_out(t, s);
    take_movement(t, old_x, old_y);
    const float mx = f[F_MOVE_X];
    if (t->work[W_ARMED] && std::fabs(mx) > 0.2f) {
        t->work[W_ARMED] = 0;
        gim_play(SE_PUSH, TIP_VOLUME, TIP_PITCH);
        dust_burst(t, s, right ? DUST_RIGHT : DUST_LEFT);
    }
    f[F_ROLLED] += mx;
    // 0.75 degree per pixel rolled, held at 15 degrees either way.
    float lean = std::fabs(f[F_ROLLED]) * 0.75f;
    if (lean > 15.0f)
        lean = 15.0f;
    // Leaning left is written as an angle below 360: 12 px rolled give 9 degrees, stored as 351.
    // No lean stays 0 instead of 360, because draw_block takes 0 as level.
    f[F_TILT] = right ? lean : (lean > 0.0f ? 360.0f - lean : 0.0f);
    if (falls(t, s)) {
        align_fall(t, s);
        t->state = PUSH_BLOCK_FALLING;
        f[F_FALL] = 0.0f;
        f[F_MOVE_X] = 0.0f;
    }
}

void land(Task* t)
{
    float* f = t->floats;
    t->state = PUSH_BLOCK_RESTING;
    f[F_FALL] = f[F_ROLLED] = f[F_SPEED] = f[F_TILT] = 0.0f;
}

// The fall of a frame, the tilt turning on toward 15 degrees; false when it
// fell out of the screen.
bool fall(Task* t)
{
    float* f = t->floats;
    if (t->work[W_DIR] == DIR_RIGHT) {
        if (f[F_TILT] < 15.0f)
            f[F_TILT] = f[F_TILT] + 0.5f > 15.0f ? 15.0f : f[F_TILT] + 0.5f;
    } else {
        // Leftward tilts count down from 360, so a level block's 0 is read as 360 first; otherwise
        // 0 would fail the test against 345 and the block would not turn.
        const float from = f[F_TILT] == 0.0f ? 360.0f : f[F_TILT];
        if (from > 345.0f)
            f[F_TILT] = from - 0.5f < 345.0f ? 345.0f : from - 0.5f;
    }
    // The speed grows 0.75, 1.5, 2.25 and so on, reaching the limit of 8 on the eleventh frame.
    f[F_FALL] += 0.75f;
    if (f[F_FALL] > 8.0f)
        f[F_FALL] = 8.0f;
    t->y += f[F_FALL];
    return screen_y(t) <= FALL_END_Y;
}

bool step_falling(Task* t)
{
    float* f = t->floats;
    const float old_x = t->x, old_y = t->y;
    if (!fall(t))
        return false;
    const float d = floor_at(t, 0.0f, 0.0f, 39, 40);
    if (d < 0.0f) {
        t->y += d;
        // A fall that ends within its first two frames, at 0.75 or 1.5, lands without dust or
        // sound; the third frame, at 2.25, passes the test. It must stand before land, which
        // clears the speed.
        if (f[F_FALL] > 2.0f) {
            dust_burst(t, PUSH_SHAPE, DUST_FALL);
            fx_spawn_dust_cloud_at(t, t->x, t->y, 40.0f, 40.0f);
            se_play(SE_LAND, GIM_SE_PRIORITY);
        }
        land(t);
    } else {
        // Other boxes are tried once the floor query finds nothing to rest on. This landing also
        // rounds x to a whole pixel, and it makes its dust and sound at any speed.
        const float b = box_floor_distance(t);
        if (b < 0.0f) {
            t->y += b;
            land(t);
            t->x = round_half_up(t->x);
            dust_burst(t, PUSH_SHAPE, DUST_FALL);
            se_play(SE_LAND, GIM_SE_PRIORITY);
        }
    }
    f[F_MOVE_X] = t->x - old_x;
    f[F_MOVE_Y] = t->y - old_y;
    return true;
}

// The large block lands on whatever its floor finds, and by its landing
// parameter stays, vanishes running its placement's actions, or shatters.
bool step_falling_large(Task* t, const Shape& s)
{
    float* f = t->floats;
    const float old_x = t->x, old_y = t->y;
    if (!fall(t))
        return false;
    const float d = floor_at(t, 0.0f, 0.0f, int32_t(s.w) - 1, int32_t(s.h));
    if (d < 0.0f) {
        t->y += d;
        const int32_t landing = t->ints[P_LANDING];
        // A value of 0 or below stays, 1 vanishes, 2 and above also throws pieces and sounds. In
        // the last two cases false goes back through block_update, and the frame's movement is not
        // recorded.
        if (landing >= LANDING_VANISHES) {
            t->life = 0;
            if (landing != LANDING_VANISHES) {
                const int16_t cls = int16_t((foreground_depth - object_depth_base - 9) / 2);
                fx_spawn_burst_particles(t->list, t->view, cls, t->x, t->y, s.w, s.h);
                fx_spawn_shatter_pieces(t->list, t->view, cls, t->x, t->y, s.w, s.h);
                se_play(SE_SHATTER, GIM_SE_PRIORITY);
            }
            slot_release(t, 0);
            return false;
        }
        if (f[F_FALL] > 2.0f) {
            dust_cloud(t, s, t->y, s.h);
            dust_burst(t, s, DUST_FALL);
            se_play(SE_LAND, GIM_SE_PRIORITY);
        }
        land(t);
        t->x = round_half_up(t->x);
    }
    f[F_MOVE_X] = t->x - old_x;
    f[F_MOVE_Y] = t->y - old_y;
    return true;
}

bool check_stacked(Task* t)
{
    const float sx = screen_x(t), sy = screen_y(t);
    bool stacked = false;
    // Looks at a strip 8 px high across the block's top edge. The create function is compared so
    // that just a small block counts, and one carrying another can neither start nor go on being
    // pushed.
    if (coll_solidbox_hit_rect_any(sx + 10.0f, sy - 4.0f, 19.0f, 8.0f, t)) {
        const Task* owner = static_cast<const Task*>(coll_result()->ref[CQ_OWNER_REF]);
        stacked = owner && owner->create_fn == gim_push_block_create;
    }
    t->work[W_STACKED] = stacked ? 1 : 0;
    return stacked;
}

void stop_counting(Task* t)
{
    t->work[W_LEFT_COUNT] = t->work[W_RIGHT_COUNT] = 0;
    set_hint(t, PUSH_HINT_HIDDEN);
}

// The player walks against the block facing it: counts, and starts the push.
void count_push(Task* t, const Shape& s, Task* player)
{
    const bool facing_right = gim_player_facing_right();
    int32_t dir;
    float hint_x;
    // The player must be behind the block in the direction it faces, by base_x against the block's
    // x; facing away from the block drops both counts.
    if (facing_right && player->base_x < t->x) {
        dir = DIR_RIGHT;
        hint_x = player->base_x + 30.0f;
    } else if (!facing_right && player->base_x > t->x) {
        dir = DIR_LEFT;
        hint_x = player->base_x + 8.0f;
    } else {
        stop_counting(t);
        return;
    }
    int32_t& count = t->work[dir == DIR_RIGHT ? W_RIGHT_COUNT : W_LEFT_COUNT];
    t->work[dir == DIR_RIGHT ? W_LEFT_COUNT : W_RIGHT_COUNT] = 0;
    count++;
    if (count == 1)
        dust_cloud(t, s, t->y, s.h);
    const bool eased = inv_count(PUSH_ITEM) > 0;
    Task* hint = block_hint(t);
    if (eased && hint) {
        hint->state = PUSH_HINT_AT_HANDS;
        hint->x = hint_x;
        hint->y = player->base_y + 24.0f;
    } else {
        set_hint(t, PUSH_HINT_HIDDEN);
    }
    // The push starts on frame 31 with the item held and on frame 61 without it, at 1 and 0.5 px a
    // frame.
    if (count <= (eased ? 30 : 60))
        return;
    // A tip and fall do not go through stop_counting, so this value outlasts them: a player still
    // pushing when the block lands starts the next push after 1 frame with the item, 31 without.
    count = 30;
    t->work[W_DIR] = dir;
    t->floats[F_SPEED] = eased ? 1.0f : 0.5f;
    t->floats[F_PUSHED] = 0.0f;
    t->state = PUSH_BLOCK_PUSHED;
    t->work[W_ARMED] = s.large ? 0 : 1;
    se_play(SE_PUSH, GIM_SE_PRIORITY);
    dust_cloud(t, s, t->y, s.h);
}

const AnimCell* event_cell(uint16_t n)
{
    const AnimSet* set = anim_set_by_id(EVENT_SET);
    return set && set->cells && n < set->cell_count ? &set->cells[n] : nullptr;
}

// What both blocks set up at creation besides their picture and callbacks: the
// state, the counters, the depth and the hint.
void block_create(Task* t)
{
    t->anim_seq = BLOCK_CELL;
    t->layer = 0;
    gim_set_depth(t, BLOCK_DEPTH);
    t->life = 1;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = PUSH_BLOCK_RESTING;
    // Stops at F_TILT, because the large block has already put its picture and size in the slots
    // that follow.
    for (int i = F_SPEED; i <= F_TILT; i++)
        t->floats[i] = 0.0f;
    t->floats[F_PUSHED] = 0.0f;
    for (int i = W_LEFT_COUNT; i <= W_SETTLE; i++)
        t->work[i] = 0;
    t->destroy_fn = obj_destroy_release_slot;
    // The place and the pointer are handed over before the spawn that uses them: the hint finds
    // this block in its ptrs[0].
    world_spawn_at(t->x, t->y);
    task_push_ptr(t);
    Task* hint = slot_spawn(t->list, gim_push_block_hint_create);
    t->ptrs[PTR_HINT] = task_is_inert(hint) || !hint->active ? nullptr : hint;
}

bool block_update(Task* t, const Shape& s)
{
    obj_refresh_scroll(t);
    float* f = t->floats;
    // Kept so that a block which begins to tip in this update makes at least one tipping step; the
    // fall test further down is for blocks that were already tipping.
    const int32_t start_state = t->state;
    if (t->state == PUSH_BLOCK_RESTING || t->state == PUSH_BLOCK_PUSHED) {
        if (s.large) {
            if (falls(t, s))
                t->state = PUSH_BLOCK_FALLING;
        } else if (floor_at(t, 0.0f, 0.0f, 39, 40) > UNSUPPORTED) {
            if (box_floor_distance(t) > UNSUPPORTED)
                t->state = PUSH_BLOCK_FALLING;
        } else {
            // Measured under the inner columns from 10 on; a floor within 10 px up or down is
            // followed, so a slope rising 1 px (d = -1) lifts the block by 1.
            const float d = floor_at(t, 10.0f, 0.0f, 19, 40);
            if (d > -10.0f && d < 10.0f)
                t->y += d;  // follows slopes and steps
        }
    }
    if (t->state == PUSH_BLOCK_RESTING || t->state == PUSH_BLOCK_PUSHED) {
        if (hangs(t, s, DIR_LEFT))
            start_tipping(t, DIR_LEFT, !s.large);
        else if (hangs(t, s, DIR_RIGHT))
            start_tipping(t, DIR_RIGHT, !s.large);
    }
    if (!s.large && (t->state == PUSH_BLOCK_RESTING || t->state == PUSH_BLOCK_PUSHED))
        lock_on_switch(t);
    if (start_state == PUSH_BLOCK_TIPPING && falls(t, s))
        t->state = PUSH_BLOCK_FALLING;
    switch (t->state) {
    case PUSH_BLOCK_RESTING: f[F_SPEED] = f[F_ROLLED] = f[F_MOVE_X] = f[F_MOVE_Y] = 0.0f; break;
    case PUSH_BLOCK_PUSHED: step_pushed(t, s); break;
    case PUSH_BLOCK_TIPPING: step_tipping(t, s); break;
    case PUSH_BLOCK_FALLING: return s.large ? step_falling_large(t, s) : step_falling(t);
    case PUSH_BLOCK_LOCKED: {
        const float d = floor_at(t, 0.0f, 0.0f, 39, 40);
        t->y += d;
        f[F_MOVE_Y] = d;
        break;
    }
    default: break;
    }
    return true;
}

// The player's collision writes the contact word during its update, after the
// block's: the push is read here, after every update of the frame.
void block_queue_draw(Task* t, const Shape& s)
{
    obj_refresh_scroll(t);
    // Runs once for a new small block and sets it on a floor within 10 px; a larger gap is left
    // for the fall test in block_update.
    if (!s.large && t->work[W_SETTLE]) {
        t->work[W_SETTLE] = 0;
        const float d = floor_at(t, 0.0f, 0.0f, 39, 40);
        if (d > -10.0f && d < 10.0f)
            t->y += d;
    }
    Task* player = gim_player();
    const bool pushing = player && t->box_contact == 1 && gim_player_pushing(player);
    switch (t->state) {
    case PUSH_BLOCK_RESTING:
        if ((!s.large && check_stacked(t)) || !pushing)
            stop_counting(t);
        else
            count_push(t, s, player);
        break;
    case PUSH_BLOCK_PUSHED:
        if ((!s.large && check_stacked(t)) || !pushing) {
            stop_counting(t);
            t->state = PUSH_BLOCK_RESTING;
            t->x = round_half_up(t->x);
        }
        break;
    case PUSH_BLOCK_LOCKED: set_hint(t, PUSH_HINT_ON_BLOCK); break;
    default: set_hint(t, PUSH_HINT_HIDDEN); break;
    }
    drawq_enqueue_layered(t);
}

// The crushing box while pushed or tipping, and the falling block's two boxes.
void crush_boxes(Task* t, const Shape& s, int32_t push_damage, int32_t fall_damage)
{
    const float sx = t->draw_x, sy = t->draw_y;
    if (t->state == PUSH_BLOCK_PUSHED || t->state == PUSH_BLOCK_TIPPING) {
        // The box lies on the leading side: columns 15 to 39 of the small block moving right, 0 to
        // 24 moving left.
        const float x = t->work[W_DIR] == DIR_RIGHT ? sx + s.w - 25.0f : sx;
        hitbox_register(HITBOX_PLAYER_ATTACK, push_damage, x, sy + 10.0f, 24.0f, s.h - 10.0f, t, hitbox_next_id(),
                        CRUSH_ATTRIBUTE, 0);
    } else if (t->state == PUSH_BLOCK_FALLING) {
        // The player-side box takes the bottom 20 px over the full width. The second one is
        // narrower and reaches 10 px below the block: columns 12 to 28 of the small one, 12 to 67
        // of one 80 wide.
        hitbox_register(HITBOX_PLAYER_ATTACK, fall_damage, sx, sy + s.h - 20.0f, s.w, 20.0f, t, hitbox_next_id(), 0,
                        0);
        hitbox_register(HITBOX_CREATURE_ATTACK, fall_damage, sx + 12.0f, sy + s.h - 10.0f,
                        s.large ? s.w - 25.0f : 16.0f, 20.0f, t, 0, 0, 0);
    }
}

// The texel rectangle as one quad, turned by the tilt about the point 20 in
// from its left and 40 down.
void draw_block(Task* t, float u, float v, float w, float h)
{
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    sprite_set_uv_rect(&t->sprite, u, v, w, h);
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    gx_begin(GX_QUADS, 4);
    if (t->floats[F_TILT] != 0.0f) {
        math_set_rotation_about(t->floats[F_TILT], sx + 20.0f, sy + 40.0f);
        anim_draw_quad_snapped_rotated(&t->sprite, sx, sy, t->z, alpha, t->orient);
    } else {
        anim_draw_quad_snapped(&t->sprite, sx, sy, t->z, alpha, t->orient);
    }
    gx_end();
}

}  // namespace

// ---- the block ----

void gim_push_block_create(Task* t)
{
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->update_fn = gim_push_block_update;
    t->post_update_fn = gim_push_block_post_update;
    t->queue_draw_fn = gim_push_block_queue_draw;
    t->draw_fn = gim_push_block_draw;
    block_create(t);
    // Set after block_create, which clears it with the other counters.
    t->work[W_SETTLE] = 1;
}

bool gim_push_block_update(Task* t)
{
    return block_update(t, PUSH_SHAPE);
}

void gim_push_block_queue_draw(Task* t)
{
    block_queue_draw(t, PUSH_SHAPE);
}

void gim_push_block_post_update(Task* t)
{
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    const float* f = t->floats;
    hitbox_register(HITBOX_CREATURE_ATTACK, 0, sx, sy, 40.0f, 40.0f, t, 0, 0, 0);
    switch (t->state) {
    case PUSH_BLOCK_RESTING:
    case PUSH_BLOCK_PUSHED:
    case PUSH_BLOCK_TIPPING: {
        // The trim turns the box into corrections: x and width are added to the block's own below.
        // An x of -10 and a width of 20 would give a box 59 wide from sx - 10, the same as the
        // falling block's. The pivot subtracts box.x so that it stays at sx + 20.
        CollTileBox box{int32_t(sx), int32_t(sy), 40, 40};
        coll_trim_box_to_tiles(&box);
        coll_solidbox_add(sx + float(box.x), sy, 39.0f + float(box.width), 40.0f, f[F_TILT], 20.0f - float(box.x),
                          40.0f, t, f[F_MOVE_X], 0.0f, SOLIDBOX_KIND_PUSHABLE);
        break;
    }
    case PUSH_BLOCK_FALLING:
        coll_solidbox_add(sx - 10.0f, sy, 59.0f, 40.0f, f[F_TILT], 30.0f, 40.0f, t, f[F_MOVE_X], f[F_MOVE_Y],
                          SOLIDBOX_KIND_PLAIN);
        break;
    case PUSH_BLOCK_LOCKED:
        coll_solidbox_add(sx - 10.0f, sy, 59.0f, 40.0f, 0.0f, 30.0f, 40.0f, t, 0.0f, f[F_MOVE_Y], SOLIDBOX_KIND_PLAIN);
        break;
    default: break;
    }
    crush_boxes(t, PUSH_SHAPE, t->ints[P_PUSH_DAMAGE], t->ints[P_FALL_DAMAGE]);
}

void gim_push_block_draw(Task* t)
{
    if (const AnimCell* c = event_cell(uint16_t(t->anim_seq)))
        draw_block(t, c->x, c->y, c->width, c->height);
}

// ---- the large block ----

void gim_push_block_b_create(Task* t)
{
    gim_init_picture_sprite(t, t->ints[P_PICTURE]);
    float* f = t->floats;
    // These go in before block_create, and large_shape reads the size back on every call, so the
    // slots must keep their values for the block's life.
    f[F_TEXEL_X] = float(t->ints[P_TEXEL_X]);
    f[F_TEXEL_Y] = float(t->ints[P_TEXEL_Y]);
    f[F_WIDTH] = float(t->ints[P_WIDTH]);
    f[F_HEIGHT] = float(t->ints[P_HEIGHT]);
    f[F_HALF_WIDTH] = f[F_WIDTH] / 2.0f;
    f[F_HALF_HEIGHT] = f[F_HEIGHT] / 2.0f;
    t->update_fn = gim_push_block_b_update;
    t->post_update_fn = gim_push_block_b_post_update;
    t->queue_draw_fn = gim_push_block_b_queue_draw;
    t->draw_fn = gim_push_block_b_draw;
    block_create(t);
}

bool gim_push_block_b_update(Task* t)
{
    return block_update(t, large_shape(t));
}

void gim_push_block_b_queue_draw(Task* t)
{
    block_queue_draw(t, large_shape(t));
}

void gim_push_block_b_post_update(Task* t)
{
    obj_screen_position(t);
    const Shape s = large_shape(t);
    const float sx = t->draw_x, sy = t->draw_y;
    const float* f = t->floats;
    hitbox_register(HITBOX_CREATURE_ATTACK, 0, sx, sy, s.w, s.h, t, 0, 0, 0);
    const float pivot_x = f[F_HALF_WIDTH] + 10.0f, pivot_y = f[F_HALF_HEIGHT];
    // There is no case for LOCKED, because lock_on_switch is run for small blocks alone.
    if (t->state == PUSH_BLOCK_RESTING || t->state == PUSH_BLOCK_PUSHED) {
        CollTileBox box{int32_t(sx), int32_t(sy), int32_t(s.w), int32_t(s.h)};
        coll_trim_box_to_tiles(&box);
        coll_solidbox_add(sx + float(box.x), sy, s.w + float(box.width), s.h, f[F_TILT], pivot_x, pivot_y, t,
                          f[F_MOVE_X], 0.0f, SOLIDBOX_KIND_PUSHABLE);
    } else if (t->state == PUSH_BLOCK_TIPPING || t->state == PUSH_BLOCK_FALLING) {
        coll_solidbox_add(sx - 10.0f, sy, s.w + 19.0f, s.h, f[F_TILT], pivot_x, pivot_y, t, f[F_MOVE_X], f[F_MOVE_Y],
                          SOLIDBOX_KIND_PLAIN);
    }
    const int32_t damage = t->ints[P_DAMAGE];
    crush_boxes(t, s, damage, damage);
}

void gim_push_block_b_draw(Task* t)
{
    const float* f = t->floats;
    draw_block(t, f[F_TEXEL_X], f[F_TEXEL_Y], f[F_WIDTH], f[F_HEIGHT]);
}

// ---- the switch ----

void gim_push_block_switch_create(Task* t)
{
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->anim_seq = SWITCH_CELL;
    t->depth = foreground_depth + t->ints[2];
    t->z = float(int16_t(t->depth));
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->floats[0] = t->floats[1] = 0.0f;
    t->update_fn = gim_push_block_switch_update;
    t->post_update_fn = gim_push_block_switch_post_update;
    t->draw_fn = gim_push_block_switch_draw;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
    // The first action decides the starting end. A lowered switch starts 5 px down, the distance
    // the sinking covers, and with ints[1] set it brings its own block, already locked on top.
    if (flag_action_done_first(t)) {
        t->state = PUSH_SWITCH_RAISED;
        return;
    }
    t->state = PUSH_SWITCH_LOWERED;
    t->y += 5.0f;
    if (t->ints[1] == 0)
        return;
    world_spawn_at(t->x, t->y - 40.0f);
    // These become the block's push and fall damage, both 0.
    task_push_int(0);
    task_push_int(0);
    Task* block = slot_spawn(t->list, gim_push_block_create);
    // Set after the spawn, since block_create leaves the state at RESTING.
    block->state = PUSH_BLOCK_LOCKED;
}

bool gim_push_block_switch_update(Task* t)
{
    obj_refresh_scroll(t);
    float& speed = t->floats[0];
    float& travel = t->floats[1];
    switch (t->state) {
    case PUSH_SWITCH_RAISED:
        if (!flag_action_done_first(t)) {
            t->state = PUSH_SWITCH_SINKING;
            travel = speed = 0.0f;
        }
        break;
    case PUSH_SWITCH_LOWERED:
        if (flag_action_done_first(t)) {
            t->state = PUSH_SWITCH_RISING;
            // The count of the way down would end the rise before it moved.
            travel = speed = 0.0f;
        }
        break;
    case PUSH_SWITCH_RISING:
        // Ten steps of 0.5 move the switch 5 px; the eleventh brings the count to 5.5 and ends the
        // move without a step.
        travel += 0.5f;
        if (travel > 5.0f) {
            t->state = PUSH_SWITCH_RAISED;
            // A press starts from RAISED without clearing the travel itself, so it must be 0 here;
            // a leftover 5.5 would end the press on its first update.
            travel = speed = 0.0f;
        } else {
            speed = -0.5f;
            t->y -= 0.5f;
        }
        break;
    case PUSH_SWITCH_SINKING:
        travel += 0.5f;
        if (travel > 5.0f) {
            t->state = PUSH_SWITCH_LOWERED;
            speed = 0.0f;
        } else {
            speed = 0.5f;
            t->y += 0.5f;
        }
        break;
    default:  // pressed by a block
        travel += 0.5f;
        if (travel > 5.0f) {
            speed = 0.0f;
            t->state = PUSH_SWITCH_LOWERED;
            if (t->ints[0] >= 0)
                se_play(t->ints[0], GIM_SE_PRIORITY);
            // Run once the switch is fully down, not when the block locks. Sinking for want of the
            // first action ends in the same state without running them.
            flag_run_actions(flag_placement(t), 1);
        } else {
            speed = 0.5f;
            t->y += 0.5f;
        }
        break;
    }
    return true;
}

void gim_push_block_switch_post_update(Task* t)
{
    obj_screen_position(t);
    coll_solidbox_add(t->draw_x - 10.0f, t->draw_y, 59.0f, 20.0f, 0.0f, 30.0f, 10.0f, t, 0.0f, t->floats[0],
                      SOLIDBOX_KIND_PLAIN);
}

void gim_push_block_switch_draw(Task* t)
{
    const AnimCell* c = event_cell(uint16_t(t->anim_seq));
    if (!c)
        return;
    obj_screen_position(t);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    sprite_set_uv_rect(&t->sprite, c->x, c->y, c->width, c->height);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}

// ---- the hint ----

void gim_push_block_hint_create(Task* t)
{
    Task* block = static_cast<Task*>(t->ptrs[0]);
    // The serial is kept beside the pointer so that the update can tell this block from a later
    // task in the same slot; on a mismatch the update returns false.
    t->work[1] = block ? int32_t(block->serial) : 0;
    // The hint's cell is one of the effect set's, cut from the effect sheet.
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_EFFECT);
    t->anim_seq = HINT_CELL;
    gim_set_depth(t, BLOCK_DEPTH);
    t->layer = 1;
    t->state = PUSH_HINT_HIDDEN;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->x += 20.0f;
    t->y += 15.0f;
    t->update_fn = gim_push_block_hint_update;
    t->draw_fn = gim_push_block_hint_draw;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_push_block_hint_update(Task* t)
{
    const Task* block = static_cast<const Task*>(t->ptrs[0]);
    if (!block || !block->active || int32_t(block->serial) != t->work[1])
        return false;
    obj_refresh_scroll(t);
    if (t->state == PUSH_HINT_AT_HANDS) {
        Task* player = gim_player();
        if (!player) {
            t->state = PUSH_HINT_HIDDEN;
        } else if (gim_player_facing_right()) {
            // The offsets are those of count_push, but taken from the player in each update so
            // that the hint moves with the hands. Once the player is no longer behind the block in
            // the direction it faces, the hint hides.
            if (block->x > player->base_x)
                t->x = player->base_x + 30.0f;
            else
                t->state = PUSH_HINT_HIDDEN;
        } else {
            if (block->x < player->base_x)
                t->x = player->base_x + 8.0f;
            else
                t->state = PUSH_HINT_HIDDEN;
        }
        if (player)
            t->y = player->base_y + 24.0f;
    } else if (t->state == PUSH_HINT_ON_BLOCK) {
        t->x = block->x + 20.0f;
        t->y = block->y + 15.0f;
    }
    return true;
}

void gim_push_block_hint_draw(Task* t)
{
    if (t->state == PUSH_HINT_HIDDEN)
        return;
    obj_screen_position(t);
    gx_set_blend_preset(4);
    anim_draw_cell(EFFECT_SET, uint16_t(t->anim_seq), t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -8.0f, -8.0f);
}
