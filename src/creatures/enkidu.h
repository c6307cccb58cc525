// The enkidu (object type 82): a walker that paces its floor, turning at walls
// and ledges. When the player stands ahead of it, roughly level and within its
// reach, it stops, winds up and pours out 39 glowing shots, one every 3 frames,
// that arc down, roll along the floor and fade; then it recovers and walks on.
// Drawn from animation set 62 ("enkidu.mdd"): cells 0..5 walking, 6 turning, 7
// wind-up, 8 breathing, 9..11 recovering (10 also defeated), 13..15 the shot.
// Game thread only.
//
// Placement parameters: p0 non-zero walks right first; p1 drop kind; p2 strength
// level n (walk (n + 1) x 0.41, a cell once the counter exceeds 8 - n); p3 life;
// p4 contact damage; p5 the drop's flag; p6 damage of each shot; p7 reach r
// (sight 1.25 r ahead, shots r / 30 px a frame).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ENKIDU_SET = 62,
    ENKIDU_SECOND_LOOK_CELL = 33,  // of set 278
    ENKIDU_WORK_DELAY = 2,         // the cell delay 8 - n
    ENKIDU_WORK_TURN_HALF = 3,
    ENKIDU_WORK_DEFEAT_MARK = 4,   // set by the killing blow, cleared by the first defeated update
    ENKIDU_FLOAT_SPEED = 0,
    ENKIDU_FLOAT_SHIFT = 1,        // texel shift u, v (1 and 2), handed to the shots
    ENKIDU_BREATH_SHOTS = 39,
    // A shot: ints 0 direction, 1 damage, 2 reach; floats 0 and 1 its speeds
    // (vertical positive downwards), 2 and 3 the texel shift; work 0 its cell
    // counter, work 1 its direction. Its layer is its age.
    ENKIDU_SHOT_INT_DAMAGE = 1,
    ENKIDU_SHOT_INT_REACH = 2,
    ENKIDU_SHOT_FLOAT_SPEED = 0,
    ENKIDU_SHOT_FLOAT_FALL = 1,
    ENKIDU_SHOT_FLOAT_SHIFT = 2,
};

// States; any state above 2 is defeated.
enum : int32_t {
    ENKIDU_WALKING = 0,
    ENKIDU_TURNING = 1,
    ENKIDU_BREATHING = 2,
    ENKIDU_DEFEATED = 6,
};

// Shot states.
enum : int32_t {
    ENKIDU_SHOT_BURNING = 0,
    ENKIDU_SHOT_FADING = 1,
};

void enkidu_create(Task* t);
bool enkidu_update(Task* t);
bool enkidu_hit(Task* t);
void enkidu_draw(Task* t);

void enkidu_shot_create(Task* t);
bool enkidu_shot_update(Task* t);
void enkidu_shot_post_update(Task* t);
void enkidu_shot_draw(Task* t);
