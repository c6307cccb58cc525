// The cells of "anime/hell.mdd" (set 278, cut from a field's second area
// picture) that the built figures read: the growing orb's three pictures (cells
// 0..2), the particle orb's four streaks (13..16) and hanuman's second-look
// anchor (26). The rosters claim theirs beside them (support/demo/claims.h).
#pragma once

#include "support/demo/claims.h"

constexpr const char* DEMO_HELL_SET = "anime/hell.mdd";

void demo_claim_hell_cells(DemoClaims& claims);
