// The extra stages' screens and watchers.
#pragma once

struct Task;

// Creation callback of the end-of-run watcher (list 0, no arguments).
void exstage_end_watcher_create(Task* task);
// PENDING: the extra-stage select is not built yet.
// Creation callback of the extra-stage select (list 1; the title creates it on its own list).
void exstage_select_create(Task* task);
