// The maskman (object type 28): a walker that carries a mask in front of it,
// drawn from the cells of animation 15 ("maskman.mdd") on "02comenemy.png" (in
// fields 19 to 21 on the creature sheet, 70 texels lower). It walks its floor,
// turns near the screen's edges, jumps onto steps and hops off ledges, jumps now
// and then on its own, climbs ladders and falls where the floor ends. Blows on
// the mask wear it down instead of its life, and a broken mask makes it stagger
// back. Its body takes blows only from the side it moves toward, and from every
// side for 30 frames after one. A weighing span counts it as 8, more while it
// comes down. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 speed level e
// (walk 0.45 (e + 1), jump across e + 1, a cell lasts 9 - e frames); p3 life;
// p4 contact damage; p5 drop flag; p6 mask strength.
// Cells: 0..5 walking left, 6..11 right; 12..14 left and 15..17 right:
// crouching or landing, rising, falling; 18..21 climbing; 22, 23 defeated;
// 24, 25 staggering left, 26, 27 right; 28..31 turning (28 also at a ladder).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MASKMAN_SET = 15,
    MASKMAN_WORK_COUNT = 0,
    MASKMAN_WORK_DIRECTION = 1,
    MASKMAN_WORK_KEY_STEP = 2,
    MASKMAN_WORK_WALKED = 3,
    MASKMAN_WORK_JUMP_TIMER = 5,
    MASKMAN_WORK_MASK = 6,
    MASKMAN_WORK_WINDOW = 7,
    MASKMAN_FLOAT_SPEED = 0,
    MASKMAN_FLOAT_VY = 1,
    MASKMAN_FLOAT_JUMP_SPEED = 2,
    MASKMAN_FLOAT_RIDE_VY = 3,  // the vertical speed while airborne, 0 once landed
    MASKMAN_FLOAT_DX = 4,       // this frame's motion
    MASKMAN_FLOAT_DY = 5,
    MASKMAN_FLOAT_KNOCK = 10,
    MASKMAN_FLOAT_SHIFT_U = 19,  // the texel shift of its cells (v in 20)
    MASKMAN_FLOAT_SHIFT_V = 20,
    MASKMAN_FLOAT_OFFSET_Y = 21,
};

enum : int32_t {
    MASKMAN_WALKING = 0,
    MASKMAN_TURNING = 1,
    MASKMAN_JUMPING = 2,
    MASKMAN_FALLING = 3,
    MASKMAN_CLIMBING_UP = 4,
    MASKMAN_CLIMBING_DOWN = 5,
    MASKMAN_LANDED = 6,
    MASKMAN_STAGGERING = 7,
    MASKMAN_DEFEATED = 8,
    MASKMAN_STEPPING_DOWN = 9,
    MASKMAN_LEAVING_TOP = 10,
};

// Weighing spans compare creators with this one.
void maskman_create(Task* task);
bool maskman_update(Task* t);
void maskman_post_update(Task* t);
bool maskman_hit(Task* t);
void maskman_draw(Task* t);
