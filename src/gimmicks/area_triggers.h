// Invisible placed zones that watch the player and act on the game flags or the
// player. Their actions are numbered from 1 (the first of the placement's list).
//
//   20  area trigger: counts frames while the player is inside a rectangle
//       (p4 x p5 cells within its screen), by counting mode p3, and applies actions
//       1..4 every p0 * 60 + p1 + 1 counted frames; p2 keeps the count outside
//   148 stay trigger: the same for the player standing on a line p3 cells wide;
//       p2 = 1 keeps the count off the line, p2 negative or above 1 latches on
//   173 healing zone: every p2 + 1 frames in the p0 x p1 cell rectangle adds p3 to
//       the player's life
//   184 code zone: while the player is inside (p1 x p2 cells), listens for code
//       sequence p0 and applies all its actions once it is complete
//   178 crossing zone: counts the player's weapons (p4 = 0) or body passing through
//       p0 x p1 cells across axis p2 (0 horizontal); p3 crossings apply the actions
//       (the body: actions 2 onward, and a crossing the wrong way action 1 at once).
//       The crossing test runs in the queue-for-draw pass, after every update.
//
// Task slots:
//   20, 148  work[0] frame count, [1] p0 * 60 + p1; ptrs[0..3] actions 1..4;
//            148 state 0 or 1 (latched)
//   173      work[0] frame count; floats[0..3] left, top, right, bottom
//   184      floats[0], [1] right and bottom edge; state 0 watching, 1 complete,
//            2 conditions failed
//   178      floats[0], [1] size; [2], [3] centre; work[0] something overlaps now,
//            [1] side of entry (-1 none, 0 before the centre, 1 at or past it),
//            [2] direction of the first crossing (-1 none, 0 toward higher
//            coordinates, 1 toward lower), [3] crossings; state 0 counting,
//            1 complete, 2 done, 3 re-arming
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"
#include "gimmicks/gimmick.h"

// Flag-word bits these zones read or clear, as bits of their word (with
// GIM_FW0_MENU_OPEN of gimmick.h).
enum : uint32_t {
    GIM_FW0_AREA_COUNT = 0x400000,    // word 0: what counting modes 5 and above count
    GIM_FW2_TALK_CODE = 0x400000,     // word 2: raised by the talk and shop windows
};

enum : int32_t {
    GIM_AREA_MODE_SIMPLE_LAST = 4,  // modes 1..4 count while the player stands free
    GIM_HEAL_SOUND = 152,
    GIM_CROSS_COUNTING = 0,
    GIM_CROSS_COMPLETE = 1,
    GIM_CROSS_DONE = 2,
    GIM_CROSS_REARMING = 3,
};

// ---- type 20 ----
void gim_area_trigger_create(Task* task);
bool gim_area_trigger_update(Task* task);

// ---- type 148 ----
void gim_stay_trigger_create(Task* task);
bool gim_stay_trigger_update(Task* task);

// ---- type 173 ----
void gim_message_trigger_create(Task* task);
bool gim_message_trigger_update(Task* task);

// ---- type 184 ----
void gim_event_zone_create(Task* task);
bool gim_event_zone_update(Task* task);
void gim_event_zone_destroy(Task* task);

// ---- type 178 ----
void gim_overlap_trigger_create(Task* task);
bool gim_overlap_trigger_update(Task* task);
bool gim_overlap_trigger_body_update(Task* task);
void gim_overlap_trigger_test_weapons(Task* task);
void gim_overlap_trigger_test_body(Task* task);
