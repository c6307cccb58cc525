// The seiren (object type 86): a winged singer that perches on a floor and
// blinks, and now and then sings (three songs, each a ring of eight notes that
// fly straight out and hurt the player) or takes off. Flying, it bends toward
// headings it picks at random, bounces off the screen's sides and, after a
// while, lands again on a free floor; once off the ground it stays in front of
// the room's objects. Drawn from animation set 49: cell 0 perched, 1 and 2
// blinking, 3..7 singing, 8 crouching, 9..11 flying, 12 landing, 13 dead; the
// notes show two alternating cells from a base of 14, 15 or 16. Game thread only.
//
// Placement parameters: p0 non-zero mirrored; p1 drop kind; p2 strength level s
// (from 0: cell period 6 - s, top speed (s + 1) x 0.45); p3 life; p4 contact
// damage; p5 the drop's flag; p6 the notes' speed level (from 0: speed
// (p6 + 1) x 0.85, cell period 7 - p6); p7 their damage.
//
// Note creation arguments: ints angle (degrees), speed level, damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SEIREN_SET = 49,
    SEIREN_WORK_BLINK = 2,      // the blink interval
    SEIREN_WORK_PERIOD = 3,
    SEIREN_WORK_COUNT = 4,      // idle time, songs sung, flight time or hover time
    SEIREN_WORK_HEADING = 5,    // whole degrees, 0..360
    SEIREN_WORK_TARGET = 6,
    SEIREN_WORK_TURN = 7,       // -2, 0 or 2 degrees an update
    SEIREN_WORK_LANDING = 8,
    SEIREN_FLOAT_TOP = 0,
    SEIREN_FLOAT_SPEED = 1,
    SEIREN_CELL_DEAD = 13,
    // Note slots.
    SEIREN_NOTE_WORK_BASE = 2,  // the first of its two cells
    SEIREN_NOTE_WORK_DOWN = 3,  // 1: the wobble turns down first
    SEIREN_NOTE_WORK_WOBBLE = 4,
    SEIREN_NOTE_WORK_PERIOD = 5,
};

enum : int32_t {
    SEIREN_PERCHED = 0,
    SEIREN_CROUCHING = 1,
    SEIREN_SINGING = 2,
    SEIREN_LANDED = 3,
    SEIREN_FLYING = 4,
    SEIREN_HOVERING = 5,
    SEIREN_DYING = 6,
};

// Screen edges the seiren bounces off.
enum class SeirenEdge : uint8_t { top, right, bottom, left };

void seiren_create(Task* t);
bool seiren_update(Task* t);
bool seiren_hit(Task* t);
void seiren_draw(Task* t);
// The post-update shared with other creatures: while life is above 0, with the
// scroll copy refreshed, a body box (category 3, value 0) and a contact box
// (category 4, value int slot 4), both 40 x 40 at the position.
void seiren_register_hitboxes(Task* t);
// The heading mirrored off a screen edge becomes heading and target; the speed
// and the turn stop.
void seiren_bounce(SeirenEdge edge, Task* t);
// A new target: the old one turned by an offset drawn from a table of 21, and
// the turn's direction.
void seiren_pick_turn(Task* t);

void seiren_note_create(Task* t);
bool seiren_note_update(Task* t);
void seiren_note_post_update(Task* t);
void seiren_note_draw(Task* t);
