#include "events/shop.h"

#include "core/task.h"

// PENDING: open the shop window of the goods the four ints name, with its
// purchase rule and the run window the opener requested. Until then the shop
// closes in its first update and gives play its run window back, so that the
// door that asked for it resumes.
void shop_create(Task* task)
{
    task->update_fn = [](Task*) {
        task_request_run_window(0, 26);
        return false;
    };
}
