#include "support/demo/shared_sets.h"

#include "support/demo/rosters.h"
#include "support/demo/world.h"

namespace {

constexpr int16_t ORB_CELL = 60;
constexpr uint16_t PARTICLE_FIRST_CELL = 13, HANUMAN_ANCHOR_CELL = 26;

MddCellDesc placeholder(uint16_t)
{
    return {0, 0, 20, 20, {}};
}

}  // namespace

void demo_claim_hell_cells(DemoClaims& claims)
{
    claims.shared_set(DEMO_HELL_SET, placeholder, 0);
    std::vector<MddCellDesc> orb, streaks;
    for (int n = 0; n < 3; n++)
        orb.push_back({int16_t(600 + n * ORB_CELL), 120, ORB_CELL, ORB_CELL, {}});
    for (int n = 0; n < DEMO_ORB_PARTICLE_PICTURES; n++)
        streaks.push_back({int16_t(n * DEMO_ORB_PARTICLE_W), DEMO_ORB_PARTICLE_Y, DEMO_ORB_PARTICLE_W,
                           DEMO_ORB_PARTICLE_H, {}});
    claims.cells(DEMO_HELL_SET, 0, orb, "the growing orb");
    claims.cells(DEMO_HELL_SET, PARTICLE_FIRST_CELL, streaks, "the particle orb");
    int x, y;
    demo_hanuman_cell_at(0, x, y);
    // Hanuman's second look draws its first: the anchor lies on its cell 0.
    claims.cell(DEMO_HELL_SET, HANUMAN_ANCHOR_CELL, {int16_t(x), int16_t(y), 40, 44, {}}, "hanuman's second look");
}

// Eight whole tiles, the push block's cell 1 four of them (40 x 40), then the
// shatter pieces' cells 8..11 (24, 28, 26 and 26 by 20) cut across the floor
// and wall tiles, cells 12..16 whole tiles again and 17, the push-block switch,
// two floor tiles wide.
std::vector<MddCellDesc> demo_field_pieces()
{
    std::vector<MddCellDesc> cells;
    for (int i = 0; i < 8; ++i)
        cells.push_back({int16_t(20 + 20 * i), 20, 20, 20, {}});
    cells[1].width = cells[1].height = 40;
    for (int16_t w : {24, 28, 26, 26})
        cells.push_back({int16_t(20 + 30 * (cells.size() - 8)), 20, w, 20, {}});
    for (int i = 12; i < 17; ++i)
        cells.push_back({int16_t(20 * (i - 11)), 40, 20, 20, {}});
    cells.push_back({20, 40, 40, 20, {}});
    return cells;
}

void demo_claim_field_pieces(DemoClaims& claims)
{
    claims.shared_set(DEMO_EVENT_SET, nullptr, 0);
    claims.cells(DEMO_EVENT_SET, 0, demo_field_pieces(), DEMO_FIELD_PIECES_OWNER);
}

void demo_claim_world_writers(DemoClaims& claims, DemoRosterBuild& build)
{
    demo_claim_hell_cells(claims);
    demo_claim_field_pieces(claims);
    build.claims = &claims;
}
