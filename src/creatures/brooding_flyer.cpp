#include "creatures/brooding_flyer.h"

#include "core/task.h"
#include "creatures/pattern.h"

namespace {
constexpr uint16_t CELL_PERCHED = 0;
constexpr uint16_t CELL_LANDING = 11;
}  // namespace

void peruyon_register_hitboxes(Task* t)
{
    if (t->life <= 0)
        return;
    CreatureRect r = {10.0f, 28.0f, 60.0f, 30.0f};
    if (t->anim_seq == CELL_PERCHED || t->anim_seq == CELL_LANDING)
        r = {t->work[1] != 0 ? 30.0f : 20.0f, 10.0f, 30.0f, 70.0f};
    creature_register_pair(t, CreatureBoxes{.body = r,
                                            .contact = r,
                                            .contact_value = t->ints[5],
                                            .body_owner = static_cast<Task*>(t->ptrs[0]),
                                            .body_by_proxy = true});
}
