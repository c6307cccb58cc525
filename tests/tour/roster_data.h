// The area pictures of the roster fields as the writers paint them, the
// animation files they claim (a creature's model with its sequences), the
// claims themselves and the area pictures of the crossroads, where the runs take
// the items some creatures need (graphics number 1), made and encoded once for
// every tour case's data tree.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/demo/claims.h"

struct RosterData {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures, animations, crossroads;
    DemoClaims claims;
};
// Made on the first call: call it before a case makes its scratch data tree,
// whose folder the world's writing would reset.
const RosterData& roster_data();
