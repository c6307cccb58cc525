// The item orbs (object type 52): dark until the player owns item 65 + k, then
// pulsing, waiting for the player's touch. The small orb bursts into five
// sparkles at once and ends 51 frames later; the large orb calls a seeker in
// along a 90-frame spiral and bursts into ten sparkles when it arrives. Either
// ends with life 0, so its placement's actions run. Cells of set 25
// ("00item.mdd") on system picture 3 ("00item.png"). Game thread only.
//
// Placement parameters: p0 the kind k (0..3: its item, cells and sparkle
// colour); p1 the form (0 small, any other value large).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ORB_SET = 25,
    ORB_FIRST_ITEM = 65,
    ORB_LAST_KIND = 3,
    ORB_SMALL_CELL = 41,
    ORB_LARGE_CELL = 86,
    ORB_GLOW_CELLS = 4,  // the glow cell follows the orb's by this many
    ORB_SEEKER_CELL = 94,
    ORB_PULSE_LOW = 145,
    ORB_PULSE_HIGH = 255,
    ORB_SOUND_BURST = 15,
    ORB_SOUND_ARRIVAL = 110,
    ORB_WORK_COUNT = 0,      // frames since the small orb's burst
    ORB_WORK_FALLING = 1,    // the pulse's direction
    ORB_WORK_PULSE = 2,      // the glow's alpha
    ORB_WORK_SEEKER = 3,     // the seeker's serial (pointer slot 0 the seeker)
    ORB_WORK_KIND = 4,
    // The seeker.
    ORB_SEEKER_WORK_ORB = 1,  // the orb's serial (pointer slot 0 the orb)
    ORB_SEEKER_WORK_ROTATION = 2,
    ORB_SEEKER_FLOAT_ANGLE = 0,  // degrees around the orb
    ORB_SEEKER_FLOAT_DISTANCE = 1,
    ORB_SEEKER_FLOAT_TURN = 2,
    ORB_SEEKER_FLOAT_STEP = 3,
    ORB_SEEKER_FRAMES = 90,
    // The sparkle.
    ORB_SPARKLE_WORK_COUNT = 0,
    ORB_SPARKLE_WORK_ROW = 1,
    ORB_SPARKLE_WORK_ANGLE = 2,
    ORB_SPARKLE_WORK_CELL_TIMER = 3,
    ORB_SPARKLE_FLOAT_OFFSET = 0,  // x, y
    ORB_SPARKLE_FLOAT_VELOCITY = 2,
};

enum : int32_t {
    ORB_DARK = 0,
    ORB_LIT = 1,
    ORB_BURST = 2,      // the small orb's wait, the large orb's wait for its seeker
    ORB_ARRIVED = 3,    // the large orb's burst
    ORB_SEEKER_SPIRAL = 0,
    ORB_SEEKER_ARRIVED = 1,
    ORB_SEEKER_DONE = 2,
};

void creature52_create(Task* t);
bool creature52_orb_update(Task* t);
bool creature52_orb_hit(Task* t);
void creature52_orb_post_update(Task* t);
void creature52_orb_draw(Task* t);
bool creature52_big_update(Task* t);
bool creature52_big_hit(Task* t);
void creature52_big_post_update(Task* t);
void creature52_big_draw(Task* t);

void creature52_sparkle_create(Task* t);
bool creature52_sparkle_update(Task* t);
void creature52_sparkle_draw(Task* t);

void creature52_seeker_create(Task* t);
bool creature52_seeker_update(Task* t);
void creature52_seeker_draw(Task* t);
