// Guardian 3's ride drawn, to be played by keys from the raft: the fixture that
// loads its set, and the demo picture's cells its water and its orb draw, as
// the screen reading of support/guardian8_screen.h looks for them.
#pragma once

#include <vector>

#include "guardians/guardian3/guardian3.h"
#include "support/drawn_frame.h"
#include "support/guardian_fight.h"

// Set 275 as the demo tree writes it.
MddFileDesc guardian3_demo_sets(uint16_t);
using Guardian3DrawnFightTest =
    GuardianSetsFightTest<GUARDIAN3_SET, GUARDIAN3_SET, guardian3_demo_sets, DrawnFightTest>;

// The splashes' columns and drops, thrown up about the body, the raft and the spits.
std::vector<SeenCell> guardian3_splash_cells();
// The particles the orb at the body's mouth throws.
std::vector<SeenCell> guardian3_orb_cells();
