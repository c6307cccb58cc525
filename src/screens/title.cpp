#include "screens/title.h"

#include "core/task.h"

// PENDING: creation callback of the start-up check: read the options file, show
// the system messages it calls for, set system_flags bit 2 (saving enabled) or
// bit 3 (halted), and lead to the title screen. Until then the task stays inert.
void title_startup_check_create(Task*) {}

// PENDING: creation callback of the title screen (int argument 0): reset the fade
// and colour state, clear pause bit 1, depth -20, pick the save cursor slot, create
// the menu sub-task and install the screen's callbacks. Until then the task stays inert.
void title_create(Task*) {}

// PENDING: run the create-the-options-file flow (options_pack, options_create_file
// with its message boxes) and, when done with its owner (pointer argument 0), set
// the owner's state to 1. Until then it hands the owner back at once.
void title_sysdata_prompt_create(Task* task)
{
    if (Task* owner = static_cast<Task*>(task->ptrs[0]))
        owner->state = 1;
    task->update_fn = [](Task*) { return false; };
}
