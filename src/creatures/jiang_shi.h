// The jiang-shi and kui hopping creatures (object types 75 and 94). The creators
// are not built yet; what other creatures take from them is here. Game thread
// only.
#pragma once

struct Task;

// The post-update shared with other creatures: while life is above 0, with the
// scroll copy refreshed, a body box (category 3, value 0) and a contact box
// (category 4, value int slot 4), both 30 x 40 at the position + (5, 0): the
// installer stands as a 40 x 40 box hittable 5 px in from its left.
void jiang_shi_register_hitboxes(Task* t);
