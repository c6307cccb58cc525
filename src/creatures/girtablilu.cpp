#include "creatures/girtablilu.h"

#include "effects/fx.h"

bool girtablilu_update_until_killed(Task* t)
{
    return fx_update_until_end_request(t);
}
