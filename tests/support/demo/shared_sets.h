// The cells of "anime/hell.mdd" (set 278, cut from a field's second area
// picture) that the built figures read: the growing orb's three pictures (cells
// 0..2), the particle orb's four streaks (13..16) and hanuman's second-look
// anchor (26). The rosters claim theirs beside them (support/demo/claims.h).
#pragma once

#include "support/demo/claims.h"

struct DemoRosterBuild;

constexpr const char* DEMO_HELL_SET = "anime/hell.mdd";

void demo_claim_hell_cells(DemoClaims& claims);

// Set 27 ("anime/evegXX.mdd"), the field's event pictures, read from whichever
// area picture the drawing object is on: its cells 0..17, the field pieces
// (whole tiles, the push block, the shatter pieces and the push-block switch),
// are cut from the tile sheet's second and third rows. The rosters claim those
// texels on their pictures too (support/demo/rosters.h).
constexpr const char* DEMO_EVENT_SET = "anime/evegXX.mdd";
constexpr const char* DEMO_FIELD_PIECES_OWNER = "the field pieces";
std::vector<MddCellDesc> demo_field_pieces();
void demo_claim_field_pieces(DemoClaims& claims);

// The shared sets' cells above claimed, and the build pointed at the claims,
// so that running the world's writers gathers every animation file their
// rooms and guardians read (without the ones make-demo-data's own figures add).
void demo_claim_world_writers(DemoClaims& claims, DemoRosterBuild& build);
