// The ushum (object type 141): a flying serpent. Its head ("anime/ushum.mdd", set
// 156: part 0 the neck, part 1 the head) swims fixed routes of waypoints across
// the screen, turning at most 2 degrees a frame; a body of sixteen segments
// ("anime/ushum_body.mdd", set 200), a child object, trails behind it, each
// segment following the one before. It enters from beyond a side at one of six
// heights, leaves on the far side, waits and comes back on another route. Only
// the head can be hurt; the segments hurt on contact and stop weapons. A
// main-weapon blow makes it flee. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 its kind, p2 strength level s
// (speed 2.12 (s + 1)), p3 life, p4 contact damage, p5 the second drop's value.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    USHUM_SET_HEAD = 156,
    USHUM_SET_BODY = 200,
    USHUM_PTR_MODEL = 0,
    USHUM_PTR_BODY = 1,
    USHUM_PART_NECK = 0,
    USHUM_PART_HEAD = 1,
    USHUM_SEGMENTS = 16,
    USHUM_ROUTES = 6,
};

// The head's work slots (the head's cell key is anim_seq).
enum : int {
    USHUM_WORK_COUNTER = 0,  // the cell counter swimming, the frame count dying
    USHUM_WORK_SIDE = 1,     // 1: the next entry is from the left
    USHUM_WORK_ROUTE = 2,
    USHUM_WORK_INDEX = 3,    // the next waypoint of the route; 255 after a flee
    USHUM_WORK_WAIT = 4,
    USHUM_WORK_WAIT_LENGTH = 5,
    USHUM_WORK_BODY_SERIAL = 6,
    USHUM_WORK_SLOTS = 7,
};
enum : int {
    USHUM_FLOAT_SPEED = 0,
    USHUM_FLOAT_HEADING = 1,  // degrees from +x toward +y
    USHUM_FLOAT_WAYPOINT_X = 2,
    USHUM_FLOAT_WAYPOINT_Y = 3,
    USHUM_FLOAT_REACH = 4,  // squared
    USHUM_FLOAT_SLOTS = 5,
};
enum : int32_t {
    USHUM_ENTERING = 0,
    USHUM_PLACING = 1,
    USHUM_SWIMMING = 2,
    USHUM_LEAVING = 3,
    USHUM_WAITING = 4,
    USHUM_DEFEATED = 5,
    USHUM_FADING = 6,
};
constexpr int32_t USHUM_FLED = 255;

// The body's slots: the head in ptrs[0] with its serial in work[0], its model in
// ptrs[1], its segments' follower records in ptrs[2]; int 0 the contact damage.
enum : int {
    USHUM_BODY_PTR_MODEL = 1,
    USHUM_BODY_PTR_SEGMENTS = 2,
    USHUM_BODY_WORK_SERIAL = 0,
    USHUM_BODY_WORK_OFF_SCREEN = 1,
    USHUM_BODY_FLOAT_DECAY = 0,
};
// The head writes them: 0 places the segments, 3 while it dies.
enum : int32_t {
    USHUM_BODY_PLACE = 0,
    USHUM_BODY_FOLLOWING = 1,
    USHUM_BODY_DYING = 3,
};

// A waypoint of a route, from the view's top left.
struct UshumWaypoint {
    int16_t x, y;
};
// The route's waypoints from that side (1: entering from the left), and how many.
const UshumWaypoint* ushum_route(int32_t side, int32_t route, int& count);
// The route of the draw r (0..11) for the next entry.
int32_t ushum_route_for(int r);

void ushum_create(Task* t);
bool ushum_update(Task* t);
void ushum_post_update(Task* t);
bool ushum_hit(Task* t);
void ushum_draw(Task* t);
void ushum_next_waypoint(Task* t);

void ushum_body_create(Task* t);
bool ushum_body_update(Task* t);
void ushum_body_post_update(Task* t);
bool ushum_body_hit(Task* t);
void ushum_body_draw(Task* t);
void ushum_body_destroy(Task* t);
