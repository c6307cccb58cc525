// The bolt trap (object type 149): when its flag is set it flashes the screen
// and sends a zig-zag bolt of segments from its position toward the player,
// each segment steering toward where the player stands. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BOLT_TRAP_ARMED = 0,
    BOLT_TRAP_FLASHING = 1,
    BOLT_TRAP_IDLE = 2,
    BOLT_TRAP_FADING = 3,
    BOLT_TRAP_P_FLAG = 0,
    BOLT_TRAP_P_FIXED = 1,
    BOLT_TRAP_P_DAMAGE = 2,
    // Direction codes of a bolt.
    BOLT_UP = 0,
    BOLT_RIGHT = 1,
    BOLT_DOWN = 2,
    BOLT_LEFT = 3,
    // The segment's creation ints.
    BOLT_INT_GENERATION = 0,
    BOLT_INT_DIRECTION = 1,
    BOLT_INT_HEADING = 2,
    BOLT_INT_WANTED = 3,
    BOLT_INT_DAMAGE = 4,
    BOLT_WORK_ROTATION = 0,
    BOLT_WORK_PATTERN = 1,
    BOLT_WORK_NEXT_HEADING = 2,
    BOLT_FLOAT_END_X = 0,
    BOLT_FLOAT_END_Y = 1,
    BOLT_FLOAT_BOX = 2,  // x, y, width, height
    BOLT_LAST_GENERATION = 30,
};

// The next heading and picture pattern of a segment laid along `heading` by a
// bolt of the direction, turning by `turn` degrees (-180..180).
struct BoltStep {
    int32_t next_heading, pattern;
};
BoltStep gim_bolt_step(int32_t direction, int32_t heading, int32_t turn);
// The angle toward the player kept inside the direction's sector.
int32_t gim_bolt_clamp(int32_t direction, int32_t angle);

// A pattern's end point and damage box, measured along the heading and to its
// clockwise side. Guardian 6's bolts lay the same pictures.
struct BoltShape {
    float end_along, end_side;
    float box_along_end, box_side_from, box_side_to;
};
extern const BoltShape bolt_shapes[7];
// Where a segment of the pattern laid along `heading` (0, 90, 180, 270) from
// (x, y) ends, and its damage box.
struct BoltLay {
    float end_x, end_y;
    float box_x, box_y, box_w, box_h;
};
BoltLay gim_bolt_lay(int32_t heading, int32_t pattern, float x, float y);
// Whole degrees from one point toward another (0 right, 90 down), 0..359.
int32_t gim_bolt_angle(float from_x, float from_y, float to_x, float to_y);
// The direction of a bolt that starts toward `angle` (whole degrees, 0 right,
// 90 down) and the heading of its first segment: right below 45 or above 314,
// down to 134, left to 224, else up.
struct BoltStart {
    int32_t direction, heading;
};
BoltStart gim_bolt_start(int32_t angle);
// A new segment at its position, laid along `heading` by a bolt of the direction
// and turning toward `wanted`: its picture's rotation, pattern and next heading
// into work 0, 1 and 2, its end point and damage box into floats first..first + 5.
void gim_bolt_segment_lay(Task* t, int32_t direction, int32_t heading, int32_t wanted, int first);

void gim_reward_spawner_create(Task* task);
bool gim_reward_spawner_update(Task* task);
void gim_reward_spawner_destroy(Task* task);

// The bolt's origin; int 0 the damage.
void gim_bolt_origin_create(Task* task);
bool gim_bolt_origin_update(Task* task);
void gim_bolt_origin_draw(Task* task);
// A segment of the creation ints above.
void gim_bolt_segment_create(Task* task);
bool gim_bolt_segment_update(Task* task);
void gim_bolt_segment_post_update(Task* task);
