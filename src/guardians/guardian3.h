// The guardian of slot 3 (the ride controller and its parts). Its parts are not
// built yet; what other guardians take from it is here. Game thread only.
#pragma once

struct Task;

// The destroy of guardians that hold no model of their own (guardian 3's ride
// controller, guardian 4's controller): the guardian frame's common release
// without freeing models.
void guardian_room_release(Task* task);
