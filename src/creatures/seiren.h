// The seiren (object type 86) and its notes. The creator is not built yet; what
// other creatures take from it is here. Game thread only.
#pragma once

struct Task;

// The post-update shared with other creatures: while life is above 0, with the
// scroll copy refreshed, a body box (category 3, value 0) and a contact box
// (category 4, value int slot 4), both 40 x 40 at the position.
void seiren_register_hitboxes(Task* t);
