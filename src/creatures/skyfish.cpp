#include "creatures/skyfish.h"

#include "core/task.h"
#include "creatures/pattern.h"
#include "world/slot.h"

namespace {
constexpr CreatureParentLink SPAWNER_LINK = {0, 4};
constexpr int SPAWNER_WORK_LIVE = 1;
}  // namespace

void skyfish_child_destroy(Task* child)
{
    creature_report_to_parent(child, SPAWNER_LINK, SPAWNER_WORK_LIVE, false);
    slot_release(child, child->life);
}
