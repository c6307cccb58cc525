// The yowie (object type 105): a small flyer that hovers in place a while, then
// glides straight along its heading, turning back off the border of its flight
// area (cells of area code 48) and off the screen's sides, drawn turned to its
// heading. Drawn from animation set 72: cells 0..3 flying, 4 defeated. Game
// thread only.
//
// Placement parameters: p0 the first heading (0: 225, 1: 135, 2: 315, others
// 45 degrees); p1 drop kind; p2 strength level s (from 0: glide speed
// (s + 1) x 1.18, cell delay 5 - s); p3 life; p4 contact damage; p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    YOWIE_SET = 72,
    YOWIE_AREA = 48,           // the cell code of its flight area
    YOWIE_WORK_HEADING = 2,    // whole degrees, 0..360
    YOWIE_WORK_DELAY = 3,
    YOWIE_WORK_GLIDE = 4,
    YOWIE_FLOAT_SPEED = 0,
    YOWIE_FLOAT_VX = 1,
    YOWIE_FLOAT_VY = 2,
    YOWIE_CELL_DEAD = 4,
};

enum : int32_t {
    YOWIE_HOVERING = 0,
    YOWIE_GLIDING = 1,
    YOWIE_DYING = 2,
};

void yowie_create(Task* t);
bool yowie_update(Task* t);
void yowie_post_update(Task* t);
bool yowie_hit(Task* t);
void yowie_draw(Task* t);
