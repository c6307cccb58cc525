// The lizard warrior (object type 92): a shield-bearing ground fighter drawn
// as single cells of animation 81 ("lizardman.mdd") on the creature sheet. It
// walks its floor, turns near the screen's edges, jumps onto steps or across
// gaps, climbs ladders and falls where the floor ends. A player level with it,
// in front and in clear view is thrown at from 90 pixels or more and swung at
// closer in. Blows on the shield side wear the shield; a broken shield makes it
// stagger until the shield is restored. A hit-box zone (type 167) whose int 0
// is 1 swallows it: it turns white, both placements' actions run, and it
// shrinks away. A weighing span counts it as 12, more while it comes down.
// Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 speed level
// L (a cell lasts 9 - L frames, walk 0.6 (L + 1), jump across 0.9 (L + 1)); p3
// life; p4 contact damage; p5 drop flag; p6 shield durability; p7 the shot's
// speed level; p8 the shot's damage; p9 the blade's damage.
// Cells (facing left first): 0..5, 6..11 walking; 12, 13 turning; 14..17
// climbing; 18 at a ladder; 19, 20 and 21, 22 throwing; 23..25 and 26..28
// swinging; 29, 30 and 31, 32 staggering; 33..35 and 36..38 crouching or
// landing, rising, falling; 39, 40 dying; 41..43 the shot.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    LIZARDMAN_SET = 81,
    LIZARDMAN_WORK_COUNT = 0,
    LIZARDMAN_WORK_FACING = 1,  // 2 once dying
    LIZARDMAN_WORK_PERIOD = 2,
    LIZARDMAN_WORK_WALKED = 3,
    LIZARDMAN_WORK_COOLDOWN = 5,
    LIZARDMAN_WORK_BLADE_ALPHA = 6,
    LIZARDMAN_WORK_SHIELD = 7,
    LIZARDMAN_WORK_WINDOW = 8,
    LIZARDMAN_WORK_ZONE_SERIAL = 9,
    LIZARDMAN_PTR_ZONE = 0,
    LIZARDMAN_FLOAT_SPEED = 0,
    LIZARDMAN_FLOAT_VY = 1,
    LIZARDMAN_FLOAT_JUMP_SPEED = 2,
    LIZARDMAN_FLOAT_RIDE_VY = 3,  // the vertical speed while airborne, 0 once landed
    LIZARDMAN_FLOAT_DX = 4,       // this frame's motion
    LIZARDMAN_FLOAT_DY = 5,
    LIZARDMAN_FLOAT_DRAW_X = 6,
    LIZARDMAN_FLOAT_DRAW_Y = 7,
    LIZARDMAN_FLOAT_KNOCK = 10,
    LIZARDMAN_FLOAT_SCALE_X = 11,
    LIZARDMAN_FLOAT_SCALE_Y = 12,
    LIZARDMAN_FLOAT_SHIFT_U = 13,
    LIZARDMAN_FLOAT_SHIFT_V = 14,
    LIZARDMAN_SHOT_FLOAT_SPEED = 0,
    LIZARDMAN_SHOT_FLOAT_SHIFT_U = 1,
    LIZARDMAN_SHOT_FLOAT_SHIFT_V = 2,
    LIZARDMAN_SHOT_WORK_TIMER = 0,
    LIZARDMAN_SHOT_WORK_FACING = 1,
    LIZARDMAN_SHOT_WORK_PERIOD = 2,
};

enum : int32_t {
    LIZARDMAN_WALKING = 0,
    LIZARDMAN_TURNING = 1,
    LIZARDMAN_JUMPING = 2,
    LIZARDMAN_FALLING = 3,
    LIZARDMAN_CLIMBING_UP = 4,
    LIZARDMAN_CLIMBING_DOWN = 5,
    LIZARDMAN_LANDED = 6,
    LIZARDMAN_STAGGERING = 7,
    LIZARDMAN_DYING = 8,
    LIZARDMAN_STEPPING_DOWN = 9,
    LIZARDMAN_LEAVING_TOP = 10,
    LIZARDMAN_THROWING = 11,
    LIZARDMAN_SWINGING = 12,
    LIZARDMAN_SWALLOWED = 13,
};

// Weighing spans compare creators with this one.
void lizardman_create(Task* task);
bool lizardman_update(Task* t);
bool lizardman_try_attack(Task* t, int32_t facing);
void lizardman_post_update(Task* t);
bool lizardman_hit(Task* t);
void lizardman_queue_draw(Task* t);
void lizardman_draw(Task* t);
void lizardman_shot_create(Task* t);
bool lizardman_shot_update(Task* t);
void lizardman_shot_post_update(Task* t);
void lizardman_shot_draw(Task* t);
