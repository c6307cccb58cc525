// The laser turret (object type 186): a wall turret, solid to the player, that
// watches a band in front of it. While the player stands in the band its glow
// charges; fully charged it fires a beam every second frame while the player
// stays. Ordinary weapons clink off it; a beam the shield stops turns back as a
// player weapon of 255, and each frame such a beam strikes the turret costs it
// one of its 60 points. Set 205 ("16laser.mdd"). Game thread only.
//
// Placement parameters: p0 direction (1 faces and fires right, any other value
// left); p1 range in 20-px units; p2 each beam's damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    LASER_SET = 205,
    LASER_LIFE = 60,
    LASER_GLOW_FULL = 255,
    LASER_SOUND_BEAM = 128,
    LASER_SOUND_BREAK = 85,
    LASER_SOUND_GONE = 8,
    LASER_SOUND_CLINK = 7,
    LASER_SOUND_REFLECT = 6,
    LASER_REFLECTED_DAMAGE = 255,
    LASER_WORK_FIRING = 0,     // frames since the last beam
    LASER_WORK_RIGHT = 1,      // 1 facing right
    LASER_WORK_GLOW = 2,
    LASER_WORK_HIT_RUN = 3,    // consecutive frames with damage
    LASER_WORK_FILLED = 4,     // 1 once its cells are written
    LASER_WORK_FILL_PENDING = 10,
    LASER_FLOAT_BODY_X = 0,
    LASER_FLOAT_RANGE_A = 1,   // the band in room x, bounds excluded
    LASER_FLOAT_RANGE_B = 2,
    LASER_FLOAT_BEAM_X = 3,
    LASER_FLOAT_GLOW_X = 4,
    LASER_FLOAT_SCREEN_X = 5,  // its place within its screen
    LASER_FLOAT_SCREEN_Y = 6,
    LASER_FLOAT_FILL_X = 7,    // the first of the cells it filled
    LASER_FILL_COLUMNS = 3,
    LASER_FILL_ROWS = 6,
    // The beam.
    LASER_BEAM_WORK_RIGHT = 1,
    LASER_BEAM_STEP = 10,
};

enum : int32_t {
    LASER_CHARGING = 0,
    LASER_FIRING = 1,
    LASER_DESTROYED = 2,
    LASER_BEAM_HOSTILE = 0,
    LASER_BEAM_REFLECTED = 1,
};

void laser16_create(Task* t);
bool laser16_update(Task* t);
bool laser16_player_in_range(Task* t);
void laser16_post_update(Task* t);
bool laser16_hit(Task* t);
void laser16_draw(Task* t);
void laser16_destroy(Task* t);

void laser16_beam_create(Task* t);
bool laser16_beam_update(Task* t);
bool laser16_beam_hit(Task* t);
void laser16_beam_post_update(Task* t);
void laser16_beam_draw(Task* t);
