// The mushnahhu (object type 138): a heavy nest that drops from above its screen
// row, lands with a shake and lets out its serpents in three waves (one, two,
// four), each when enough of the last have died. A serpent is a chain of ten
// parts of an animation instance of set 158 flying a loop of waypoints; only its
// head can be hurt, through a follower. When the last serpent is dead the nest
// dissolves and pays out under the item-63 rule. Its two overlay pieces and the
// serpents live in this file too. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 first drop's kind, p2 the
// serpents' speed level L, p3 a serpent's life, p4 contact damage of the nest and
// the serpents, p5 the second drop's value.
#pragma once
#include <cstdint>

struct Task;
struct AnimPartState;

enum : int {
    MUSHNAHHU_SET = 158,
    MUSHNAHHU_CELL_NEST = 4,
    MUSHNAHHU_SEGMENTS = 10,  // part 0 the head, parts 1..9 the body
    MUSHNAHHU_VARIANTS = 7,
    MUSHNAHHU_WAYPOINTS = 6,
};

// The nest's states.
enum : int32_t {
    MUSHNAHHU_FALLING = 0,
    MUSHNAHHU_RELEASING = 1,
    MUSHNAHHU_WAITING = 2,
    MUSHNAHHU_DISSOLVING = 3,
};

// The nest's slots.
enum : int {
    MUSHNAHHU_FLOAT_LANDING_Y = 0,
    MUSHNAHHU_FLOAT_FALL_SPEED = 1,
    MUSHNAHHU_FLOAT_JITTER = 2,
    MUSHNAHHU_WORK_WAVE_TIMER = 0,
    MUSHNAHHU_WORK_WAVE = 1,
    MUSHNAHHU_WORK_LIVING = 2,
    MUSHNAHHU_WORK_THRESHOLD = 3,
    MUSHNAHHU_WORK_SOLID = 4,
    MUSHNAHHU_WORK_OVERLAY_SERIAL = 5,  // 5 and 6: the overlay pieces' serials
    MUSHNAHHU_WORK_SLOTS = 7,
    MUSHNAHHU_PTR_OVERLAY = 0,  // 0 and 1
};

// The serpent's states and slots (ints: variant, speed level, life, contact damage).
enum : int32_t {
    MUSHNAHHU_BODY_START = 0,
    MUSHNAHHU_BODY_FLYING = 1,
    MUSHNAHHU_BODY_DYING = 2,
    MUSHNAHHU_BODY_DISSOLVING = 3,
};
enum : int {
    MUSHNAHHU_BODY_PTR_NEST = 0,
    MUSHNAHHU_BODY_PTR_MODEL = 1,
    MUSHNAHHU_BODY_PTR_PROXY = 2,
    MUSHNAHHU_BODY_WORK_NEST_SERIAL = 1,
    MUSHNAHHU_BODY_WORK_WAYPOINT = 2,  // after death: 255 while the death sound is due
    MUSHNAHHU_BODY_FLOAT_TARGET_X = 0,
    MUSHNAHHU_BODY_FLOAT_TARGET_Y = 1,
    MUSHNAHHU_BODY_FLOAT_SPEED = 2,
    MUSHNAHHU_BODY_FLOAT_ARRIVAL = 3,  // the arrival radius, squared
};

// A serpent's start and its loop.
struct MushnahhuVariant {
    float x, y;  // the head's start from the nest's position
    float angle;
    int32_t layer;
    float waypoints[MUSHNAHHU_WAYPOINTS][2];  // screen pixels
};
extern const MushnahhuVariant mushnahhu_variants[MUSHNAHHU_VARIANTS];

void mushnahhu_create(Task* t);
bool mushnahhu_controller_update(Task* t);
void mushnahhu_post_update(Task* t);
void mushnahhu_draw(Task* t);

// The overlay pieces (int 0: piece 0 or 1; pointer 0: the nest).
void mushnahhu_overlay_create(Task* t);
bool mushnahhu_overlay_update(Task* t);
void mushnahhu_overlay_draw(Task* t);

void mushnahhu_body_create(Task* t);
bool mushnahhu_body_update(Task* t);
bool mushnahhu_body_hit(Task* t);
void mushnahhu_body_post_update(Task* t);
void mushnahhu_body_draw(Task* t);
// The waypoint of the index into the target (index 0 and 6: waypoint 0, the
// index back to 0), then the index on; reaching index 2 puts the serpent 20
// layers further in front.
void mushnahhu_next_waypoint(Task* t);
// The segment keeps its pose as the previous one, then takes the leader's
// previous pose when the leader is farther than the distance.
void mushnahhu_segment_follow(AnimPartState* segment, const AnimPartState* leader, float distance);
