// Item pop-up windows.
#pragma once

struct Task;

// PENDING: the item pop-up windows are not built yet.
// Creation callback of the item-get window (int argument 0: the item id, below 105).
void popup_item_get_create(Task* task);
// Creation callback of the pop-up watcher (list 15): opens the pending pop-up request.
void popup_watcher_create(Task* task);
