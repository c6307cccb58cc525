#include "support/demo/shared_sets.h"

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
