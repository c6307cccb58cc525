// The status panel task: draws the status overlay's panel (bars and numbers) in
// front of a full-screen window that would hide it, so that the shop, the menu
// and the configuration page show it. At most one lives; the slot tracks it so
// that any user can restart or stop it. The task draws only; it lives on its
// starter's list and ends with it.
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task_ref.h"

struct Task;

enum : int { HUD_PANEL_TASK_DEPTH = -3 };

// The living panel task, or nothing. A task it names that has ended (or whose
// record was handed to another task) counts as none.
extern TaskRef hud_panel_task_slot;

// Start-up state, for tests.
void hud_panel_task_reset();

// Ends the panel the slot holds, then makes a new one on `list`; the new task,
// or null when no record was free.
Task* hud_panel_task_start(int16_t list);
// Ends the panel the slot holds; nothing when none lives.
void hud_panel_task_stop();

void hud_panel_task_create(Task* task);
void hud_panel_task_draw(Task* task);
// Empties the slot.
void hud_panel_task_destroy(Task* task);
