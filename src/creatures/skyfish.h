// The skyfish spawner (object type 117) and its flyers. The creators are not built yet; what other
// spawners' children take from them is here. Game thread only.
#pragma once

struct Task;

// A spawned child's destroy: while the spawner in pointer slot 0 still lives
// with the serial kept in work slot 4, its count of live children (work slot 1)
// loses 1, once; pointer slot 0 is cleared; then the child's slot is released
// with its life.
void skyfish_child_destroy(Task* child);
