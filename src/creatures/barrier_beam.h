// The barrier beam (object type 171): four thin glowing columns that rise from
// the object's position to the ceiling, or to the top of the screen, while its
// placement's conditions hold. On, it blocks (solid boxes) and hurts on contact
// (category-8 boxes); when the conditions fail it switches off with a sound and
// fades away, and it comes back when they hold again. A zero-value category-4 box
// inside it (a pushed block) cuts the columns it covers. It takes no blows and
// never dies. Drawn with additive strips of "01effect.png" whose pattern scrolls
// up the columns. Game thread only.
//
// Placement parameters: p0 damage mode (0: p1 is a percentage of the player's
// full life; otherwise p1 is the amount), p1 the damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BEAM_COLUMNS = 4,
    BEAM_COLUMN_W = 5,      // pixels across each column
    BEAM_TILE = 40,         // rows of the repeating strip picture
    BEAM_WORK_CORE_ALPHA = 0,
    BEAM_WORK_GLOW_ALPHA = 1,
    BEAM_WORK_SCROLL = 2,   // 40 at creation, then 39 down to 0, again and again
    BEAM_WORK_PIECES = 3,   // 3..6: quads of columns 0..3
    BEAM_WORK_GLOW_FALLING = 7,
    BEAM_WORK_QUADS = 8,    // quads of the column primitive
    BEAM_WORK_CELL_TIMER = 9,
    BEAM_FLOAT_HEIGHT = 0,  // 0..3: heights of the columns
    BEAM_FLOAT_TOP = 4,     // 4..7: height of each column's top piece
    BEAM_FLOAT_PHASE = 8,   // the scroll phase, 1..40
    BEAM_SOUND_OFF = 72,
    BEAM_SOUND_ON = 142,
    BEAM_GLOW_ON = 40,      // the glow's alpha when it comes back on
};

// States.
enum : int32_t {
    BEAM_ON = 0,
    BEAM_SWITCHING_OFF = 1,
    BEAM_OFF = 2,
};

void creature171_create(Task* t);
bool creature171_update(Task* t);
void creature171_post_update(Task* t);
void creature171_queue_draw(Task* t);
void creature171_draw(Task* t);
