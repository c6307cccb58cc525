// Guardian 3's ride drawn, to be played by keys from the raft: the fixture that
// runs it on the whole demo tree, and the demo picture's cells its water and
// its orb draw, as the screen reading of support/guardian8_screen.h looks for
// them.
#pragma once

#include <vector>

#include "guardians/guardian3/guardian3.h"
#include "support/drawn_frame.h"
#include "support/guardian_fight.h"

// The drawn demo tree as start-up parsed it: its set table keeps the player's
// sets beside set 275 (a fresh table of the guardian's set alone would leave
// the player's figure with no cells to draw, and nothing of it on screen).
struct Guardian3DrawnFightTest : DrawnFightTest {
    void SetUp() override;
};

// The splashes' columns and drops, thrown up about the body, the raft and the spits.
std::vector<SeenCell> guardian3_splash_cells();
// The particles the orb at the body's mouth throws.
std::vector<SeenCell> guardian3_orb_cells();
