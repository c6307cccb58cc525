#include "effects/subweapon.h"

#include <cstring>

#include "core/task.h"
#include "world/slot.h"

int8_t subweapon_live_counts[SUBWEAPON_KIND_COUNT];

namespace {

enum : int { KIND_WORD = 10 };  // work[10]: the counter the destroy callback gives back

bool in_range(int32_t kind)
{
    return kind >= SUBWEAPON_FIRST_KIND && kind < SUBWEAPON_FIRST_KIND + SUBWEAPON_KIND_COUNT;
}

bool end_at_once(Task*)
{
    return false;
}

// The count is taken first, so it is given back however the projectile ends.
void counted_start(Task* task, int32_t kind)
{
    subweapon_live_counts[kind - SUBWEAPON_FIRST_KIND]++;
    task->work[KIND_WORD] = kind;
    task->destroy_fn = subweapon_release_counted;
    task->update_fn = end_at_once;
}

}  // namespace

void subweapon_reset()
{
    std::memset(subweapon_live_counts, 0, sizeof subweapon_live_counts);
}

int32_t subweapon_live_count(int32_t kind, int32_t def)
{
    return in_range(kind) ? subweapon_live_counts[kind - SUBWEAPON_FIRST_KIND] : def;
}

void subweapon_release_counted(Task* task)
{
    if (in_range(task->work[KIND_WORD]))
        subweapon_live_counts[task->work[KIND_WORD] - SUBWEAPON_FIRST_KIND]--;
    slot_release(task, task->life);
}

// PENDING: the flights of kinds 8..15 (their launch sounds, movement, hit boxes
// and explosions). Until then each projectile counts itself, ends in its first
// update and gives its count back.
void subweapon_k8_create(Task* task) { counted_start(task, 8); }
void subweapon_k9_create(Task* task) { counted_start(task, 9); }
void subweapon_k10_create(Task* task) { counted_start(task, 10); }
void subweapon_k11_create(Task* task) { counted_start(task, 11); }
void subweapon_k12_create(Task* task) { counted_start(task, 12); }
void subweapon_k13_create(Task* task) { counted_start(task, 13); }
void subweapon_k14_create(Task* task) { counted_start(task, 14); }
void subweapon_k15_create(Task* task) { counted_start(task, 15); }

// PENDING: 18 particles coloured 240/170/60 (kind 0) or 30 coloured 220/220/220
// (kind 1) at the player on list 15. Until then nothing shows.
void fx_spawn_player_item_burst(int32_t) {}

// PENDING: the composite item-use effect on list 14 at the player + (20, 12),
// sound 165, then the screen-state object of the kind. Until then nothing shows.
void fx_spawn_item_use_effect(int32_t) {}
