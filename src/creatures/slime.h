// The slime (object type 60): a small blob that crawls along a floor in short
// pushes, turning back at once at walls, ledges and the screen's sides. A player
// level with it within its reach, ahead or behind, makes it turn, squish and leap
// in an arc, its picture tilted along its flight; it lands, squishes and crawls
// on. A floor that ends under it drops it the same way. Its position is the
// middle of its bottom edge: the boxes and cells hang from it by the cell shown.
// Drawn from animation set 38 on the common creature sheet: cells 0..3 crawl,
// 4..7 squish, 8..10 the wind-up, 11 the flight, 12 the landing, 13 the flash of
// its defeat. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength level
// s (cell period 10 - 2s, speed (s + 1) x 0.31, reach 60 updates of it); p3
// life; p4 contact damage; p5 experience value of the drop.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SLIME_SET = 38,
    SLIME_CELL_SQUISH = 4,
    SLIME_CELL_WIND_UP = 8,
    SLIME_CELL_FLIGHT = 11,
    SLIME_CELL_LANDING = 12,
    SLIME_CELL_FLASH = 13,
    SLIME_WORK_PERIOD = 2,
    SLIME_WORK_SQUISHES = 3,
    SLIME_WORK_LEAP = 4,      // 1: the squish leads to a leap; 0: back to crawling
    SLIME_WORK_ROTATION = 5,  // degrees
    SLIME_FLOAT_SPEED = 0,
    SLIME_FLOAT_REACH = 1,
    SLIME_FLOAT_VY = 2,
};

enum : int32_t {
    SLIME_CRAWLING = 0,
    SLIME_WINDING_UP = 1,
    SLIME_FLYING = 2,
    SLIME_LANDED = 3,
    SLIME_SQUISHING = 4,
    SLIME_DYING = 5,
};

void slime_create(Task* t);
bool slime_update(Task* t);
void slime_post_update(Task* t);
bool slime_hit(Task* t);
void slime_draw(Task* t);
// The rotation of a flight with vertical speed vy: the travel angle, turned half
// round when facing left (the picture is already mirrored).
int32_t slime_rotation(const Task* t, float vy);
