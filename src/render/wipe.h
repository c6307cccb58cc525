// Screen wipes and the inactive-window overlay.
#pragma once

struct Task;

// The inactive-window overlay task, null when none exists; its creators store it.
extern Task* inactive_overlay_task;

// Start-up state, for tests.
void wipe_reset();

// PENDING: the wipes and the inactive-window overlay are not built yet.
void fade_inactive_overlay_create(Task* task);
