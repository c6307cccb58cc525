// Andras the rider (object type 110), its mount and its shot. The rider sits on
// its mount, hops off to strike and sends the mount charging; when the mount dies
// it is thrown into the air and flies, casting shots and swooping on the player.
// Rider and mount write into each other only while the other's serial matches.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t { ANDRAS_SET = 91 };

// Rider states.
enum : int32_t {
    ANDRAS_RIDING = 0,
    ANDRAS_HOPPING = 1,
    ANDRAS_STRIKING = 2,
    ANDRAS_RECOVERING = 3,
    ANDRAS_REMOUNTING = 4,
    ANDRAS_THROWN = 5,
    ANDRAS_FLYING = 6,
    ANDRAS_TURNING = 7,
    ANDRAS_CASTING = 8,
    ANDRAS_DYING = 9,
    ANDRAS_SWOOP_START = 100,
    ANDRAS_SWOOPING = 101,
    ANDRAS_BRAKING = 102,
    ANDRAS_CLIMBING = 103,
};

// Rider slots.
enum : int {
    ANDRAS_WORK_COUNT = 0,
    ANDRAS_WORK_FACING = 1,
    ANDRAS_WORK_PERIOD = 2,
    ANDRAS_WORK_REMOUNT = 3,
    ANDRAS_WORK_MOUNT_SERIAL = 4,
    ANDRAS_WORK_PHASE = 5,
    ANDRAS_WORK_GLOW = 6,
    ANDRAS_FLOAT_SPEED = 0,
    ANDRAS_FLOAT_BOB = 1,
    ANDRAS_FLOAT_STEP = 2,   // vertical speed of the hop; horizontal step of the remount
    ANDRAS_FLOAT_MOVE = 3,   // vertical speed while thrown; horizontal speed in flight
    ANDRAS_FLOAT_MARGIN = 4,
    ANDRAS_FLOAT_TARGET_Y = 5,
    ANDRAS_FLOAT_HEADING = 6,
    ANDRAS_FLOAT_SWOOP = 7,
    ANDRAS_FLOAT_CLIMB_CAP = 8,
    ANDRAS_FLOAT_SWOOP_CAP = 9,
    ANDRAS_FLOAT_CRUISE_Y = 10,
    ANDRAS_FLOAT_SHIFT = 11,  // and 12
};

// Mount states.
enum : int32_t {
    ANDRAS_MOUNT_CARRYING = 0,
    ANDRAS_MOUNT_TURNING = 1,
    ANDRAS_MOUNT_STANDING = 2,
    ANDRAS_MOUNT_CHARGING = 3,
    ANDRAS_MOUNT_WALL_TURN = 4,
    ANDRAS_MOUNT_BRAKING = 5,
    ANDRAS_MOUNT_WAITING = 6,
    ANDRAS_MOUNT_JUMPING = 7,
    ANDRAS_MOUNT_DYING = 8,
};

// Mount slots.
enum : int {
    ANDRAS_MOUNT_WORK_COUNT = 0,
    ANDRAS_MOUNT_WORK_FACING = 1,
    ANDRAS_MOUNT_WORK_WALK_PERIOD = 2,
    ANDRAS_MOUNT_WORK_RUN_PERIOD = 3,
    ANDRAS_MOUNT_WORK_RIDER_SERIAL = 4,
    ANDRAS_MOUNT_WORK_TURN_STEP = 5,
    ANDRAS_MOUNT_FLOAT_WALK = 0,
    ANDRAS_MOUNT_FLOAT_CAP = 1,
    ANDRAS_MOUNT_FLOAT_SPEED = 3,
    ANDRAS_MOUNT_FLOAT_FALL = 4,
    ANDRAS_MOUNT_FLOAT_SHIFT = 5,  // and 6
};

// Shot slots.
enum : int {
    ANDRAS_SHOT_WORK_HEADING = 1,  // whole degrees
    ANDRAS_SHOT_WORK_PHASE_A = 2,
    ANDRAS_SHOT_WORK_PHASE_B = 3,
    ANDRAS_SHOT_FLOAT_OFFSETS = 2,  // 2..7: this frame's pair, then the two before
    ANDRAS_SHOT_FLOAT_SHIFT = 9,    // and 10
};

void andras_create(Task* t);
bool andras_update(Task* t);
void andras_post_update(Task* t);
bool andras_hit(Task* t);
void andras_draw(Task* t);
// The rider's and the mount's destroy: the partner pointer is dropped, then the
// slot is released with the life.
void andras_destroy(Task* t);
// The player level, ahead and nothing solid between them (no player: false).
bool andras_sees_player(Task* t);
// Seen over the hop strip, and ground behind the rider to land on.
bool andras_can_hop(Task* t);

void andras_mount_create(Task* t);
bool andras_mount_update(Task* t);
void andras_mount_post_update(Task* t);
bool andras_mount_hit(Task* t);
void andras_mount_draw(Task* t);
// The charging mount is beside its rider, which faces it.
bool andras_mount_near_rider(Task* t);

void andras_shot_create(Task* t);
bool andras_shot_update(Task* t);
void andras_shot_draw(Task* t);

// The shot's post-update, also the shooter gimmick's and other creatures' shots':
// with the scroll copy refreshed, one 20 x 20 box the shield stops (category 5)
// centred on the position, value int slot 1 (the damage), owner the shot.
void andras_register_shot_hitbox(Task* t);
