/*
 * Keeps the two view records and turns a task's room position into a drawing position by
 * subtracting its view's scroll.
 */
#include "render/view.h"

#include "core/task.h"

ViewRecord view_records[2] = {};
int32_t object_depth_base = -100;
int32_t foreground_depth = 0;

void view_reset()
{
    view_records[0] = {};
    view_records[1] = {};
    object_depth_base = -100;
    foreground_depth = 0;
}

void obj_screen_position(Task* task)
{
    // The test also keeps the index inside view_records.
    if (task->view < 2) {
        const ViewRecord& v = view_records[task->view];
        task->draw_x = task->x - v.scroll_x;
        task->draw_y = task->y - v.scroll_y;
    } else {
        task->draw_x = task->x;
        task->draw_y = task->y;
    }
}
