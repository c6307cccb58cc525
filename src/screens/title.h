// The title screen and its start-up check.
#pragma once

struct Task;

// PENDING: the title screen is not built yet.
void title_startup_check_create(Task* task);
void title_create(Task* task);
// Creation callback of the system-data prompt (list 5, pointer argument 0 its
// owner): writes the options file with its message boxes, then sets the owner's
// state to 1.
void title_sysdata_prompt_create(Task* task);
