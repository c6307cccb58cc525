/*
 * Pushes the play time for the controller's creator, then creates the controller and, only if that
 * succeeded, the clearer.
 */
#include "support/play_controls.h"

#include "core/task.h"
#include "events/fieldctl.h"
#include "world/objects.h"

namespace {

constexpr int16_t FRAME_CLEAR_LIST = 59;

}  // namespace

bool play_controls_create(int32_t play_time_ms)
{
    task_push_int(play_time_ms);
    if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create))
        return false;
    return task_create(FRAME_CLEAR_LIST, game_frame_clear_create) != nullptr;
}
