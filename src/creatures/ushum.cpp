/*
 * Two tasks make one swimming creature: a head that steers along a route of waypoints, and a body
 * whose chain of segments trails it. The head spawns the body, and the body reads the head's
 * position and heading as it updates. They keep in step through shared slots: the head sets the
 * body to its placing state, waits until it is following, and after swimming out waits for its
 * off-screen count before it picks a new side and route. Blows on the head drive both tasks, from
 * the flash and the flight to the defeat and the fade. Head positions and waypoints are room
 * pixels, while routes and segments are screen pixels, so draw_x and draw_y are added or taken off
 * wherever they meet.
 */
#include "creatures/ushum.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr float DEGREE = float(PI / 180.0);

// At level 0 the speed is 2.12 px a frame. REACH is multiplied by the speed squared to give a
// squared distance, 125 * 2.12 * 2.12 = 562, or about 23.7 px. The turn is a fixed 2 degrees a
// frame, so the turning circle widens with the speed; the reach widens in the same proportion,
// which helps a fast head to hit its waypoint instead of circling it.
constexpr float SPEED_STEP = 2.12f, REACH = 125.0f, TURN = 2.0f;
// The wait in frames is (1.75 - 0.25 (level + 1)) * 30: 45 at level 0, 37 at level 1 after
// truncation, 0 at level 6. Above that it is negative, which the waiting state treats as no wait.
constexpr float WAIT_BASE = 1.75f, WAIT_STEP = 0.25f, WAIT_FRAMES = 30.0f;
constexpr float ENTRY_LEFT = -100.0f, ENTRY_RIGHT = 740.0f, ENTRY_Y = 56.0f, ROUTE_STEP_Y = 80.0f;
// These limits serve x and y alike. They lie far out because the body trails the head: the gaps
// below add up to 522 px, and the tail needs that much room to follow it off the screen.
constexpr float OUTSIDE_LOW = -600.0f, OUTSIDE_HIGH = 1240.0f;
constexpr int32_t SEGMENTS_GONE = 15;
constexpr int32_t CELL_EVERY = 3, CELL_KEYS = 3;
constexpr float NECK = 46.0f;
constexpr float FLEE = 320.0f;
constexpr uint32_t MAIN_WEAPON_BLOWS = 0x80FF;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
constexpr CreatureRect HEAD_BOX = {-40, -40, 79, 79};
constexpr CreatureRect SPARK = {-40, -40, 80, 80};
constexpr float DRAW_X = -70.0f, DRAW_Y = -70.0f;
constexpr int32_t DYING_FRAMES = 60;
// Each gliding frame takes 0.25 % off the speed, so after 60 frames about 86 % is left. Below
// GLIDE_STOP the speed is set to zero, which the multiplication alone would not reach.
constexpr float GLIDE_DRAG = 0.0025f, GLIDE_STOP = 0.0001f;
constexpr float DROP_X = -10.0f, DROP_WIDTH = 20.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float RISING = 20.0f;
constexpr int RISING_SEGMENTS = 15;  // segments 0..14 throw two each

constexpr int SOUND_SWIM = 42, SOUND_DYING = 8, SOUND_FADE = 138;
constexpr float PITCH_START = -200.0f, PITCH_EXIT = -250.0f, PITCH_FADE = -300.0f;

// The body: segment 0 follows a point 12 px behind the head at 20 px; then the
// distance each segment keeps to the one before.
constexpr float BEHIND_HEAD = 12.0f, FIRST_GAP = 20.0f, SEGMENT_TURN = 40.0f;
constexpr float SEGMENT_GAP[USHUM_SEGMENTS] = {20, 36, 36, 36, 36, 36, 36, 36, 30, 30, 30, 30, 30, 30, 28, 42};
constexpr float ON_SCREEN_LOW = -60.0f, ON_SCREEN_X = 700.0f, ON_SCREEN_Y = 540.0f;
struct SegmentBox {
    float half, size;
};
// The box is centred on the segment by taking off half: a segment at x 100 of the first size gets
// a box from 70, 59 px wide.
constexpr SegmentBox SEGMENT_BOX[3] = {{30, 59}, {20, 39}, {18, 35}};  // 0..13, 14, 15

// Screen pixels. The second table mirrors the first with x replaced by 640 - x, so a point changed
// in one needs its twin changed too. Shorter routes leave zero points at the end of their row;
// ROUTE_LENGTH keeps those from being used and must match the points written here.
constexpr UshumWaypoint ROUTES[2][USHUM_ROUTES][5] = {
    // From the right (side 0).
    {{{360, 280}, {160, 120}, {20, 40}},
     {{100, 40}, {520, 240}, {40, 280}},
     {{360, 280}, {160, 120}},
     {{480, 120}, {320, 280}, {160, 120}, {0, 280}},
     {{400, 20}, {280, 380}, {60, 380}},
     {{100, 380}, {100, 60}, {500, 60}, {500, 320}, {80, 320}}},
    // From the left (side 1).
    {{{280, 280}, {480, 120}, {620, 40}},
     {{540, 40}, {120, 240}, {600, 280}},
     {{280, 280}, {480, 120}},
     {{160, 120}, {320, 280}, {480, 120}, {640, 280}},
     {{240, 20}, {360, 380}, {580, 380}},
     {{540, 380}, {540, 60}, {140, 60}, {140, 320}, {560, 320}}},
};
constexpr int ROUTE_LENGTH[USHUM_ROUTES] = {3, 3, 2, 4, 3, 5};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[USHUM_PTR_MODEL]);
}
// Looked up again on every call from the stored pointer and serial. The result can be null, and
// callers must go on without a body then.
Task* body_of(const Task* t)
{
    return TaskRef(t->ptrs[USHUM_PTR_BODY], t->work[USHUM_WORK_BODY_SERIAL]).get();
}
AnimFollower* segments(const Task* body)
{
    return static_cast<AnimFollower*>(body->ptrs[USHUM_BODY_PTR_SEGMENTS]);
}
float level(const Task* t)
{
    return float(std::max(t->ints[2], 0));  // below 0 the speeds would run backwards
}

void set_reds(Task* t, uint8_t red)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = red;
}

// The head part's cell, from keys 0, 1 and 2 of sequence 0 in turn.
void cell_step(Task* t)
{
    // The same slot counts the frames of the defeated state, so ushum_hit zeroes it on defeat.
    // Here the counter passes 3 on the fourth call, so a cell lasts four frames.
    int32_t& counter = t->work[USHUM_WORK_COUNTER];
    if (++counter <= CELL_EVERY)
        return;
    counter = 0;
    t->anim_seq = t->anim_seq > 1 ? 0 : uint16_t(t->anim_seq + 1);
    AnimInstance* m = model(t);
    AnimPartState* head = m ? m->parts_by_id[USHUM_PART_HEAD] : nullptr;
    // When the set lacks this pose, the head part keeps the one it has.
    if (const AnimPose* pose = head ? anim_find_pose(0, m, USHUM_PART_HEAD, t->anim_seq % CELL_KEYS) : nullptr)
        head->pose = pose;
}

// Turns at most 2 degrees toward the waypoint, then moves along the heading;
// the heading it moved by.
float swim(Task* t)
{
    float& heading = t->floats[USHUM_FLOAT_HEADING];
    // atan2 gives -180 to 180 degrees; negative angles are moved up into 0 to 360, the range the
    // headings use, so -90 becomes 270.
    float d = std::atan2(t->floats[USHUM_FLOAT_WAYPOINT_Y] - t->y, t->floats[USHUM_FLOAT_WAYPOINT_X] - t->x) / DEGREE;
    if (d < 0.0f)
        d += 360.0f;
    heading = math_turn_angle_toward(heading, d, TURN);
    const float v = t->floats[USHUM_FLOAT_SPEED];
    t->x += std::cos(heading * DEGREE) * v;
    t->y += std::sin(heading * DEGREE) * v;
    return heading;
}

// Compares squared distances, since USHUM_FLOAT_REACH is already squared.
bool at_waypoint(const Task* t)
{
    const float dx = t->floats[USHUM_FLOAT_WAYPOINT_X] - t->x, dy = t->floats[USHUM_FLOAT_WAYPOINT_Y] - t->y;
    return dx * dx + dy * dy < t->floats[USHUM_FLOAT_REACH];
}

// The dying creature still steers for its last waypoint while it slows. Once stopped it leaves
// moved untouched, so the caller's 0 stands.
void glide(Task* t, float& moved)
{
    float& v = t->floats[USHUM_FLOAT_SPEED];
    if (v > GLIDE_STOP) {
        v -= v * GLIDE_DRAG;
        moved = swim(t);
    } else {
        v = 0.0f;
    }
}

// The two drops appear around the current waypoint, not at the head. The rising sprites mark the
// creature itself: four around the head and two for each of segments 0 to 14, 34 in total when the
// body exists.
void pay_out(Task* t)
{
    creature_item63_release(t);
    const float wx = t->floats[USHUM_FLOAT_WAYPOINT_X], wy = t->floats[USHUM_FLOAT_WAYPOINT_Y];
    drop_spawn(t, t->ints[1], t->ints[0], 0, wx + DROP_X, wy, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], wx + DROP_X, wy, DROP_WIDTH);
    const struct {
        float dx, dy;
        uint8_t variant;
    } around_head[4] = {{-RISING, RISING, 1}, {RISING, RISING, 2}, {-RISING, -RISING, 3}, {RISING, -RISING, 0}};
    for (const auto& r : around_head)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
    const Task* body = body_of(t);
    const AnimFollower* s = body ? segments(body) : nullptr;
    for (int i = 0; s && i < RISING_SEGMENTS; i++) {
        // Segments are kept in screen pixels, so the scroll is added to get the room pixels used
        // for the head's sprites.
        const float x = s[i].x + t->draw_x, y = s[i].y + t->draw_y;
        fx_spawn_rising_sprite(1, t->list, x - RISING, y);
        fx_spawn_rising_sprite(2, t->list, x + RISING, y);
    }
}

// Both hit handlers are removed and both red flashes cleared first, so no later blow can restart a
// flash during the fade. The body keeps following the head in its dying state.
void start_fade(Task* t)
{
    t->after_hit_fn = nullptr;
    set_reds(t, 0);
    if (Task* body = body_of(t)) {
        body->after_hit_fn = nullptr;
        body->state = USHUM_BODY_DYING;
        set_reds(body, 0);
    }
    creature_play_pitched(SOUND_FADE, PITCH_FADE);
    t->state = USHUM_FADING;
}

// The neck and head along the heading it moved by (0 when it did not move).
void pose_head(Task* t, float moved)
{
    AnimInstance* m = model(t);
    AnimPartState* neck = m ? m->parts_by_id[USHUM_PART_NECK] : nullptr;
    AnimPartState* head = m ? m->parts_by_id[USHUM_PART_HEAD] : nullptr;
    const float heading = t->floats[USHUM_FLOAT_HEADING];
    if (neck)
        neck->angle = heading;
    if (!head)
        return;
    head->angle = heading;
    const float nx = neck ? neck->x : 0.0f, ny = neck ? neck->y : 0.0f;
    // The head part sits 46 px from the neck in the direction of movement: for 90 degrees it is at
    // the neck's x and 46 px further along y.
    head->x = nx + NECK * std::cos(moved * DEGREE);
    head->y = ny + NECK * std::sin(moved * DEGREE);
}

const CreatureLook look = {
    .front = true,
    .layer = 5,
    .facing_param = -1,
    .work_slots = USHUM_WORK_SLOTS,
    .float_slots = USHUM_FLOAT_SLOTS,
    .update = ushum_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = ushum_hit,
    .draw = ushum_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = ushum_post_update,
};

const CreatureLook body_look = {
    .front = true,
    .layer = 4,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .update = ushum_body_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = ushum_body_hit,
    .draw = ushum_body_draw,
    .destroy = ushum_body_destroy,
    .post_update = ushum_body_post_update,
};

}  // namespace

// An out-of-range route is clamped to the nearest valid one, and a side other than 1 counts as the
// right. The caller must keep its index below count.
const UshumWaypoint* ushum_route(int32_t side, int32_t route, int& count)
{
    const int r = std::clamp(route, 0, USHUM_ROUTES - 1);
    count = ROUTE_LENGTH[r];
    return ROUTES[side == 1 ? 1 : 0][r];
}

// Each of the six routes has two of the numbers 0 to 11, so an even draw from twelve gives each
// route one chance in six.
int32_t ushum_route_for(int r)
{
    switch (r) {
    case 0: case 3: return 4;
    case 2: case 4: return 1;
    case 5: case 8: return 5;
    case 6: case 10: return 3;
    case 9: case 11: return 2;
    default: return 0;  // 1, 7
    }
}

void ushum_create(Task* t)
{
    creature_init(t, look);
    t->ptrs[USHUM_PTR_MODEL] = anim_create(USHUM_SET_HEAD);
    anim_set_sequence(0, model(t), 0);
    // The speed has to be set before the body is spawned, because ushum_body_create reads it for
    // the segments' decay.
    const float v = SPEED_STEP * (level(t) + 1.0f);
    t->floats[USHUM_FLOAT_SPEED] = v;
    t->floats[USHUM_FLOAT_HEADING] = 180.0f;
    t->floats[USHUM_FLOAT_REACH] = REACH * v * v;
    t->work[USHUM_WORK_WAIT_LENGTH] = int32_t((WAIT_BASE - WAIT_STEP * (level(t) + 1.0f)) * WAIT_FRAMES);
    // The pushed values become the body's ints[0], the contact damage, and ptrs[0], the head. They
    // must be pushed before the spawn that takes them.
    task_push_int(t->ints[4]);
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    Task* body = slot_spawn(t->list, ushum_body_create);
    t->ptrs[USHUM_PTR_BODY] = creature_made(body) ? body : nullptr;
    t->work[USHUM_WORK_BODY_SERIAL] = creature_made(body) ? int32_t(body->serial) : 0;
}

// The index names the next point to take. On a route of two points, calls with index 0 and 1 set
// waypoints and the call with index 2 starts the leaving. The scroll is added once, when the point
// is taken, so the waypoint then stays fixed in the room.
void ushum_next_waypoint(Task* t)
{
    int count = 0;
    const UshumWaypoint* route = ushum_route(t->work[USHUM_WORK_SIDE], t->work[USHUM_WORK_ROUTE], count);
    int32_t& index = t->work[USHUM_WORK_INDEX];
    if (index >= count) {
        t->state = USHUM_LEAVING;
        creature_play_pitched(SOUND_SWIM, PITCH_EXIT);
    } else {
        t->floats[USHUM_FLOAT_WAYPOINT_X] = t->draw_x + float(route[index].x);
        t->floats[USHUM_FLOAT_WAYPOINT_Y] = t->draw_y + float(route[index].y);
    }
    index++;
}

bool ushum_update(Task* t)
{
    obj_refresh_scroll(t);
    Task* body = body_of(t);
    float moved = 0.0f;
    switch (t->state) {
    case USHUM_ENTERING: {
        t->work[USHUM_WORK_INDEX] = 0;
        const bool left = t->work[USHUM_WORK_SIDE] == 1;
        t->floats[USHUM_FLOAT_HEADING] = left ? 0.0f : 180.0f;
        t->x = t->draw_x + (left ? ENTRY_LEFT : ENTRY_RIGHT);
        t->y = t->draw_y + ENTRY_Y + ROUTE_STEP_Y * float(t->work[USHUM_WORK_ROUTE]);
        // The segments still lie where the creature last left. Placing gathers them at the new
        // entry point before the head moves, or they would be dragged across from the old place.
        if (body)
            body->state = USHUM_BODY_PLACE;
        t->state = USHUM_PLACING;
        break;
    }
    case USHUM_PLACING:
        // Without a body it swims alone, at once.
        if (!body || body->state == USHUM_BODY_FOLLOWING) {
            ushum_next_waypoint(t);
            t->state = USHUM_SWIMMING;
            creature_play_pitched(SOUND_SWIM, PITCH_START);
        }
        break;
    case USHUM_SWIMMING:
        cell_step(t);
        moved = swim(t);
        if (at_waypoint(t))
            ushum_next_waypoint(t);
        break;
    case USHUM_LEAVING: {
        cell_step(t);
        // Leaving runs straight on along the last heading, with no steering, until the head is
        // outside the limits on x or y. It then stands still until the body has counted 15
        // segments off the screen.
        const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
        if (sx > OUTSIDE_LOW && sx < OUTSIDE_HIGH && sy > OUTSIDE_LOW && sy < OUTSIDE_HIGH) {
            const float heading = t->floats[USHUM_FLOAT_HEADING], v = t->floats[USHUM_FLOAT_SPEED];
            t->x += std::cos(heading * DEGREE) * v;
            t->y += std::sin(heading * DEGREE) * v;
            moved = heading;
        } else if (!body || body->work[USHUM_BODY_WORK_OFF_SCREEN] >= SEGMENTS_GONE) {
            t->state = USHUM_WAITING;
        }
        break;
    }
    case USHUM_WAITING:
        if (t->work[USHUM_WORK_WAIT] < t->work[USHUM_WORK_WAIT_LENGTH]) {
            t->work[USHUM_WORK_WAIT]++;
            return true;
        }
        t->work[USHUM_WORK_WAIT] = 0;
        // It comes back from the side it went out on: a head left of the screen gives side 1, and
        // anything else, such as leaving through the top at x 300, gives side 0.
        t->work[USHUM_WORK_SIDE] = t->x - t->draw_x < 0.0f ? 1 : 0;
        t->work[USHUM_WORK_ROUTE] = ushum_route_for(rng_below(12));
        t->state = USHUM_ENTERING;
        break;
    case USHUM_DEFEATED:
        // ushum_hit left the counter at 0, so the sound plays on the first defeated frame and not
        // again.
        if (t->work[USHUM_WORK_COUNTER] == 0)
            se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        if (++t->work[USHUM_WORK_COUNTER] > DYING_FRAMES)
            start_fade(t);
        glide(t, moved);
        break;
    default: {
        glide(t, moved);
        const TaskRef other(body);
        switch (creature_long_fade_step(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED, &other, 1)) {
        case CreatureFade::over:
            return false;
        case CreatureFade::payout:
            pay_out(t);
            break;
        case CreatureFade::runs:
            break;
        }
        break;
    }
    }
    pose_head(t, moved);
    return true;
}

// The same rectangle, in screen pixels, is entered twice: once as the creature's body and once as
// an attack carrying the contact damage.
void ushum_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float x = t->x - t->draw_x + HEAD_BOX.x, y = t->y - t->draw_y + HEAD_BOX.y;
    hitbox_add(0, t, x, y, HEAD_BOX.width, HEAD_BOX.height, 0, HITBOX_CREATURE_BODY);
    hitbox_add(0, t, x, y, HEAD_BOX.width, HEAD_BOX.height, t->ints[4], HITBOX_CREATURE_ATTACK);
}

bool ushum_hit(Task* t)
{
    const HitRule rule = {.spark = SPARK,
                          .spark_kind = 1,
                          .dying_state = USHUM_DEFEATED,
                          .defeat_kind = -1,
                          .item63 = true};
    const CreatureHit hit = creature_after_hit(t, rule);
    if (hit != CreatureHit::hurt && hit != CreatureHit::defeated)
        return true;
    Task* body = body_of(t);
    // The body takes no life itself, so the head's blow lights its red here and ushum_body_hit
    // lets it fade.
    if (body)
        set_reds(body, 255);
    if (hit == CreatureHit::defeated) {
        // Without its post-update the body enters no more boxes, so a defeated creature's segments
        // neither hurt the player nor stop weapons.
        if (body)
            body->post_update_fn = nullptr;
        t->work[USHUM_WORK_COUNTER] = 0;
        return true;
    }
    if ((t->hit_kind & MAIN_WEAPON_BLOWS) && creature_player_here()) {
        // It flees from the player's centre (room pixels), 320 px away, then leaves.
        const float a = std::atan2(t->y - (player_ref->base_y + PLAYER_CENTRE_Y),
                                   t->x - (player_ref->base_x + PLAYER_CENTRE_X));
        // With the head 100 px to the right of the player's centre the angle is 0, so the waypoint
        // lies 320 px further right. This replaces the route's point; a head already leaving does
        // not steer and so ignores it.
        t->floats[USHUM_FLOAT_WAYPOINT_X] = t->x + std::cos(a) * FLEE;
        t->floats[USHUM_FLOAT_WAYPOINT_Y] = t->y + std::sin(a) * FLEE;
        t->work[USHUM_WORK_INDEX] = USHUM_FLED;
    }
    return true;
}

// Nothing is drawn while entering, placing or waiting. The fade switches to texture stage preset 4
// and must put 2 back for what is drawn afterwards.
void ushum_draw(Task* t)
{
    switch (t->state) {
    case USHUM_SWIMMING:
    case USHUM_LEAVING:
    case USHUM_DEFEATED:
        gx_set_blend_preset(2);
        anim_draw(t, model(t), DRAW_X, DRAW_Y);
        return;
    case USHUM_FADING:
        gx_set_blend_preset(2);
        gx_set_texture_stage_preset(4);
        anim_draw(t, model(t), DRAW_X, DRAW_Y);
        gx_set_texture_stage_preset(2);
        return;
    default:
        return;
    }
}

// ---- the body ----

void ushum_body_create(Task* t)
{
    creature_init(t, body_look);
    Task* head = static_cast<Task*>(t->ptrs[0]);
    creature_hold_parent(t, head, {0, USHUM_BODY_WORK_SERIAL});
    t->ptrs[USHUM_BODY_PTR_MODEL] = anim_create(USHUM_SET_BODY);
    anim_set_sequence(0, static_cast<AnimInstance*>(t->ptrs[USHUM_BODY_PTR_MODEL]), 0);
    t->ptrs[USHUM_BODY_PTR_SEGMENTS] = heap_alloc(main_heap, sizeof(AnimFollower) * USHUM_SEGMENTS);
    if (AnimFollower* s = segments(t))
        std::fill(s, s + USHUM_SEGMENTS, AnimFollower{});
    // Half the head's starting speed, taken once: 1.06 at level 0. The head's later slowing does
    // not change it.
    t->floats[USHUM_BODY_FLOAT_DECAY] = head ? head->floats[USHUM_FLOAT_SPEED] * 0.5f : 0.0f;
}

// Ends the body once the head is gone, clearing the stale pointer first. Otherwise it works from
// the head's current position in screen pixels.
bool ushum_body_update(Task* t)
{
    obj_refresh_scroll(t);
    if (!creature_parent_alive(t, {0, USHUM_BODY_WORK_SERIAL})) {
        t->ptrs[0] = nullptr;
        return false;
    }
    const Task* head = static_cast<const Task*>(t->ptrs[0]);
    AnimFollower* s = segments(t);
    if (!s)
        return true;
    const float hx = head->x - head->draw_x, hy = head->y - head->draw_y;
    const float heading = head->floats[USHUM_FLOAT_HEADING];
    switch (t->state) {
    case USHUM_BODY_PLACE:
        // All segments start on one point with the head's heading and spread out as the head swims
        // off. The change to following is the signal that lets the head leave its placing state.
        std::fill(s, s + USHUM_SEGMENTS, AnimFollower{hx, hy, heading, 0.0f, 0.0f});
        t->state = USHUM_BODY_FOLLOWING;
        break;
    case USHUM_BODY_FOLLOWING:
    case USHUM_BODY_DYING: {
        int32_t& off = t->work[USHUM_BODY_WORK_OFF_SCREEN];
        // Counted afresh each frame, because the head reads it as the number of segments outside
        // now, not as a running total.
        off = 0;
        // The opposite of the heading, kept within 0 to 360: 270 gives 90 and 90 gives 270.
        const float behind = (heading > 180.0f ? heading - 180.0f : heading + 180.0f) * DEGREE;
        const float decay = t->floats[USHUM_BODY_FLOAT_DECAY];
        // The order matters: each segment follows the one before it at the place that one has just
        // moved to this frame.
        for (int i = 0; i < USHUM_SEGMENTS; i++) {
            if (i == 0)
                anim_homing_move(&s[0], hx + BEHIND_HEAD * std::cos(behind), hy + BEHIND_HEAD * std::sin(behind),
                                 heading, FIRST_GAP, decay, SEGMENT_TURN);
            else
                anim_homing_move(&s[i], s[i - 1].x, s[i - 1].y, s[i - 1].heading, SEGMENT_GAP[i], decay,
                                 SEGMENT_TURN);
            if (s[i].x < ON_SCREEN_LOW || s[i].x > ON_SCREEN_X || s[i].y < ON_SCREEN_LOW || s[i].y > ON_SCREEN_Y)
                off++;
        }
        break;
    }
    default:
        return true;
    }
    // The parts the set has show the segments.
    AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[USHUM_BODY_PTR_MODEL]);
    // Part ids equal segment indices. A part the set does not have is skipped, though its segment
    // still moves and keeps its boxes.
    for (int i = 0; m && i < USHUM_SEGMENTS; i++)
        if (AnimPartState* p = m->parts_by_id[i]) {
            p->x = s[i].x;
            p->y = s[i].y;
            p->angle = s[i].heading;
        }
    return true;
}

void ushum_body_post_update(Task* t)
{
    const AnimFollower* s = segments(t);
    for (int i = 0; s && i < USHUM_SEGMENTS; i++) {
        // Segments 0 to 13 share the first box, 14 takes the second and 15 the third. A longer
        // chain would need more entries here.
        const SegmentBox& b = SEGMENT_BOX[i < 14 ? 0 : i - 13];
        const float x = s[i].x - b.half, y = s[i].y - b.half;
        hitbox_add(0, t, x, y, b.size, b.size, t->ints[0], HITBOX_CREATURE_ATTACK);
        hitbox_add(0, t, x, y, b.size, b.size, 1, HITBOX_WEAPON_TARGET);
    }
}

// The subtraction stops at 0, since an unsigned byte would otherwise wrap round to a bright red.
bool ushum_body_hit(Task* t)
{
    // The flash only fades: the head's blows set it.
    for (auto& c : t->sprite.corner_colours)
        c[0] = uint8_t(c[0] > CREATURE_FADE_STEP ? c[0] - CREATURE_FADE_STEP : 0);
    return true;
}

void ushum_body_draw(Task* t)
{
    // While placing, the segments may still hold the positions of the last pass.
    if (t->state == USHUM_BODY_PLACE)
        return;
    // The segments lie at screen points: drawn from the screen's origin.
    obj_refresh_scroll(t);
    const float ox = -(t->x - t->draw_x), oy = -(t->y - t->draw_y);
    AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[USHUM_BODY_PTR_MODEL]);
    gx_set_blend_preset(2);
    const bool dying = t->state == USHUM_BODY_DYING;
    if (dying)
        gx_set_texture_stage_preset(4);
    anim_draw(t, m, ox, oy);
    if (dying)
        gx_set_texture_stage_preset(2);
}

// The body owns the segment array, so it is freed here before the shared routine deals with the
// rest.
void ushum_body_destroy(Task* t)
{
    heap_free(t->ptrs[USHUM_BODY_PTR_SEGMENTS]);
    t->ptrs[USHUM_BODY_PTR_SEGMENTS] = nullptr;
    obj_destroy_free_anim_p1(t);
}
