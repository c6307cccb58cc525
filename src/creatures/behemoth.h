// The behemoth (object type 126): a heavy walker with a guarded front, drawn
// from animation set 97 ("behemoth.mdd") on the field's creature sheet. It
// walks its floor, turns at walls and ledges, now and then climbs up or down a
// ladder it passes (cells of area code 1), and hops at a player close in front,
// landing with dust and a shake. Blows on its front spend guard points; when
// they run out it staggers back and the guard comes back later. It publishes
// its frame's displacement (floats 4, 5) and its airborne vertical speed
// (float 3) for the player riding it; a weighing span counts its body as 50.
// Cells: 0..5 walking, 6 crouching, 7 rising, 8 falling, 9..11 climbing, 12
// staggering, 13 at a ladder's end, 14 turning, 15 about to land, 16..19
// landing (16 also dead). Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength
// level L (walk 0.32 (L + 1), a cell lasts 7 - L frames); p3 life; p4 contact
// damage; p5 drop flag; p6 guard points; p7 contact damage while coming down.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BEHEMOTH_SET = 97,
    BEHEMOTH_WORK_COUNT = 0,
    BEHEMOTH_WORK_PERIOD = 2,  // 6 - L
    BEHEMOTH_WORK_WALKED = 3,  // since the last ladder or turn
    BEHEMOTH_WORK_TURN_STEP = 4,
    BEHEMOTH_WORK_LEFT_LADDER = 5,  // 20 on leaving a ladder or starting to fall
    BEHEMOTH_WORK_GUARD = 6,
    BEHEMOTH_WORK_WINDOW = 7,  // counts down from 60 after an accepted directional blow
    BEHEMOTH_FLOAT_SPEED = 0,
    BEHEMOTH_FLOAT_VY = 1,
    BEHEMOTH_FLOAT_RIDE_VY = 3,  // the last airborne vertical speed, kept after landing
    BEHEMOTH_FLOAT_DX = 4,       // this frame's displacement
    BEHEMOTH_FLOAT_DY = 5,
    BEHEMOTH_FLOAT_STAGGER = 10,
};

enum : int32_t {
    BEHEMOTH_WALKING = 0,
    BEHEMOTH_TURNING = 1,
    BEHEMOTH_HOPPING = 2,
    BEHEMOTH_FALLING = 3,
    BEHEMOTH_CLIMBING_UP = 4,
    BEHEMOTH_CLIMBING_DOWN = 5,
    BEHEMOTH_LANDED = 6,
    BEHEMOTH_STAGGERING = 7,
    BEHEMOTH_DYING = 8,
    BEHEMOTH_MOUNTING_DOWN = 9,
    BEHEMOTH_LEAVING_TOP = 10,
};

// Weighing spans compare creators with this one.
void behemoth_create(Task* task);
bool behemoth_update(Task* t);
void behemoth_post_update(Task* t);
bool behemoth_hit(Task* t);
void behemoth_draw(Task* t);
