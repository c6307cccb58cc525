#include "creatures/ushumgallu.h"

#include "core/task.h"
#include "creatures/pattern.h"

bool ushumgallu_parent_alive(Task* t)
{
    return creature_parent_alive(t, {0, 0});
}
