#include "creatures/caster.h"

#include "effects/fx.h"

bool mage_shot_hit(Task* t)
{
    return fx_update_until_end_request(t);
}
