// The save statue and the save point.
//
//   159 save statue: stepping onto its 40 x 40 square with item 40 or 83 builds a
//       save image there, glows (a ring fading out, a light rising) and plays sound
//       143; it is also a talk point (events/talk_point.h) for a standing player
//   182 save point: pressing down while standing on its 40 x 40 square plays sound
//       p0 (none when negative) and opens the save screen; in an extra pack it
//       ends at once
//
// Task slots: 159 as the talk point, and state 0 waiting, 1 glowing, 2 done;
// work[0] frames glowing, [2] ring alpha, [3] light alpha; floats[6] the light's
// rise. 182 floats[2], [3] the right and bottom edges; state 0 waiting, 1 used,
// 2 conditions failed. Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    SAVE_STATUE_WAITING = 0,
    SAVE_STATUE_GLOWING = 1,
    SAVE_STATUE_DONE = 2,
    SAVE_POINT_WAITING = 0,
    SAVE_POINT_USED = 1,
    SAVE_POINT_FAILED = 2,
    SAVE_POINT_ITEM = 40,    // either item lets a save image be built
    SAVE_POINT_ITEM_B = 83,
    SAVE_STATUE_SOUND = 143,
};

void gim_examine_point_create(Task* task);
bool gim_examine_point_update(Task* task);
void gim_examine_point_draw(Task* task);

void gim_examine_area_create(Task* task);
bool gim_examine_area_update(Task* task);
