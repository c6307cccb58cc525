#include "render/view.h"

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
