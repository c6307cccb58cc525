// The final guardian (slot 8). Its parts are not built yet; what guardian 7
// takes from it is here. Game thread only.
#pragma once

struct Task;

// The destroy of objects that keep a sub-slot pool in pointer slot 3 (the ring
// tunnel, guardian 7's columns): the pool is freed (its parts' destroys run),
// then the slot is released with the life.
void guardian8_destroy_free_pool_p3(Task* t);
