#include "events/popup.h"

#include "core/task.h"

// PENDING: place the window at the top or bottom of the screen by the player's y,
// raise flag word 4 bit 0x1000000 and flag word 1 bits 0x10100 (cleared by its
// destroy) unless flag word 1 bit 0x10000 or flag word 0 bit 4 is set, always set
// flag word 1 bit 0x80, and show the item. Until then the window ends at once.
void popup_item_get_create(Task* task)
{
    task->update_fn = [](Task*) { return false; };
}

// PENDING: each frame take the pending pop-up request (-1 none), open the item
// pop-up window on list 15 with sound 39 and set pause bit 2. Until then the
// watcher stays, inert.
void popup_watcher_create(Task*) {}
