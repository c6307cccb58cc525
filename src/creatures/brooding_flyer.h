// The brooding flyer (object type 90). Its creator is not built yet; what
// another flying creature takes from it is here. Game thread only.
#pragma once

struct Task;

// The post-update shared with another flyer: while life is above 0, with the
// scroll copy refreshed, one rectangle twice: for cells 0 and 11 (+20, +10)
// 30 x 70 ((+30, +10) while work slot 1 is not 0), for the others (+10, +28)
// 60 x 30; a contact box (category 4, value int slot 5, owner the creature) and
// a body box (category 3, value 0) owned by the follower in pointer slot 0, which
// takes the blows. No body box while there is no follower.
void peruyon_register_hitboxes(Task* t);
