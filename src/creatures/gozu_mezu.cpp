#include "creatures/gozu_mezu.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/task.h"

namespace {
constexpr int SOUND_STOPPED = 6;
constexpr int SOUND_PRIORITY = 15;
constexpr float SOUND_VOLUME = 100.0f / 127.0f;
}  // namespace

bool gozu_mezu_update_until_killed(Task* t)
{
    if (t->attack_hit != 1)
        return true;
    se_play_entry(se_entry_for_id(SOUND_STOPPED), SOUND_STOPPED, SOUND_PRIORITY, SOUND_VOLUME, 0.0f, 0.5f);
    return false;
}
