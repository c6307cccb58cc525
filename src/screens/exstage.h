// The extra stages' screens and watchers.
#pragma once

struct Task;

// Creation callback of the end-of-run watcher (list 0, no arguments).
void exstage_end_watcher_create(Task* task);
