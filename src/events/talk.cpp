#include "events/talk.h"

#include "core/task.h"

uint8_t talk_result = 0;

void talk_reset()
{
    talk_result = 0;
}

// PENDING: read the script entry, raise the conversation mode flags and run the
// window. Until then the window ends in its first update.
void talk_create(Task* task)
{
    task->update_fn = [](Task*) { return false; };
}
