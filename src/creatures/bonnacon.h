// The bonnacon (object type 72): a beast that walks its floor to and fro, turning
// at walls, ledges and the screen's sides, and at random moments shakes, fires a
// volley of glowing shots out of its rear and rests while a glowing puff behind
// it brightens and fades. Cells of set 57 ("bonnacon.mdd"): 0..5 walking, 6..7
// turning, 8..9 winding up, 10..11 firing, 12..13 resting, 14 dead, 15..16 the
// shot; the puff is a 20 x 20 square of the area sheet. Game thread only.
//
// Placement parameters: p0 non-zero walks right first; p1 drop kind; p2 strength
// level n (walk (n + 1) x 0.25, a cell every 13 - 2n frames); p3 life; p4 contact
// damage; p5 the drop's flag; p6 shots per volley - 1; p7 frames between shots
// - 1; p8 the shots' strength level m; p9 their damage.
//
// Shot creation arguments: ints direction (non-zero flies right), m, damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BONNACON_SET = 57,
    BONNACON_WORK_DELAY = 2,  // 12 - 2n
    BONNACON_WORK_COUNT = 3,  // countdown to the volley draw; wind-up, firing and rest counts
    BONNACON_WORK_SHOTS = 4,  // shots of this volley; while resting, the puff phase
    BONNACON_WORK_PUFF_ALPHA = 5,
    BONNACON_FLOAT_SPEED = 0,
    BONNACON_FLOAT_PUFF = 1,  // puff offset from the screen position (1, 2)
    BONNACON_FLOAT_AIM = 3,   // shot origin from the position; puff velocity while resting (3, 4)
    BONNACON_DEAD_CELL = 14,
    BONNACON_SHOT_CELL = 15,  // and 16
    BONNACON_SOUND_SHOT = 52,
    BONNACON_SHOT_WORK_DELAY = 1,
};

enum : int32_t {
    BONNACON_WALKING = 0,
    BONNACON_TURNING = 1,
    BONNACON_WINDING_UP = 2,
    BONNACON_FIRING = 3,
    BONNACON_RESTING = 4,
    BONNACON_DYING = 5,
};

void bonnacon_create(Task* t);
bool bonnacon_update(Task* t);
bool bonnacon_hit(Task* t);
void bonnacon_draw(Task* t);

void bonnacon_shot_create(Task* t);
bool bonnacon_shot_update(Task* t);
void bonnacon_shot_post_update(Task* t);
void bonnacon_shot_draw(Task* t);
