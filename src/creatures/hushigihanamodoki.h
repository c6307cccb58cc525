// The hushigihanamodoki (object type 73): a rooted plant of animation set 58
// that sways in place and, after a randomised wait, opens and releases a burst of
// small shots that fly up in a narrow fan and sink back down. Its shot lives in
// this file too. Game thread only.
//
// Placement parameters: p0 facing, p1 drop kind, p3 life (and its contact
// damage), p4 the defeat's experience value, p5 base wait, p6 random extra wait
// (in hundredths of a draw of 0..100), p7 shots a burst less one, p8 frames
// between shots less one, p9 the shot's speed level V, p10 its damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HUSHIGI_SET = 58,
    HUSHIGI_CELL_RELEASE = 6,  // 6 and 7
    HUSHIGI_CELL_DEAD = 8,
    HUSHIGI_CELL_SHOT = 9,     // 9 and 10
};

enum : int {
    HUSHIGI_WORK_TIMER = 0,
    HUSHIGI_WORK_COUNTDOWN = 2,  // idle: the wait left; releasing: frames to the next shot
    HUSHIGI_WORK_SHOTS = 3,      // shots of this burst
    HUSHIGI_WORK_SLOTS = 4,
};

enum : int32_t {
    HUSHIGI_IDLE = 0,
    HUSHIGI_RELEASE = 1,
    HUSHIGI_DYING = 2,
};

// The shot's slots: ints speed level, damage.
enum : int {
    HUSHIGI_SHOT_WORK_TIMER = 0,
    HUSHIGI_SHOT_WORK_PERIOD = 1,
    HUSHIGI_SHOT_FLOAT_VX = 0,
    HUSHIGI_SHOT_FLOAT_VY = 1,
};

// The wait before a burst for the draw r (0..100): base + trunc(r x extra x 0.01)
// with 0.01 as the single-precision constant, the product kept whole until cut.
int32_t hushigihanamodoki_wait(int32_t base, int32_t extra, int r);

void hushigihanamodoki_create(Task* t);
bool hushigihanamodoki_update(Task* t);
bool hushigihanamodoki_hit(Task* t);
void hushigihanamodoki_post_update(Task* t);
void hushigihanamodoki_draw(Task* t);

void hushigihanamodoki_shot_create(Task* t);
bool hushigihanamodoki_shot_update(Task* t);
bool hushigihanamodoki_shot_hit(Task* t);
void hushigihanamodoki_shot_draw(Task* t);
