/*
 * Prepares the drawn ride and hands out the demo picture's cell rectangles in the form the screen
 * reading takes. The fixture stops early if the animation sets it draws from have no cells, so an
 * empty picture is not mistaken for a fault in the ride.
 */
#include "support/guardian3_screen.h"

#include <gtest/gtest.h>

#include "render/anim_file.h"
#include "support/demo/guardian3.h"

namespace {

std::vector<SeenCell> seen_cells(const DemoGuardian3Cell* cells, size_t n)
{
    std::vector<SeenCell> seen;
    for (size_t i = 0; i < n; i++)
        seen.push_back({cells[i].x, cells[i].y, cells[i].w, cells[i].h});
    return seen;
}

}  // namespace

void Guardian3DrawnFightTest::SetUp()
{
    DrawnFightTest::SetUp();
    // A fatal assertion in the base set-up returns only from that function, so it has to be asked
    // about here.
    if (HasFatalFailure())
        return;
    ASSERT_GT(anim_sets.sets[GUARDIAN3_SET].cell_count, 0) << "the tree's set 275";
    ASSERT_GT(anim_sets.sets[0].cell_count, 0) << "the tree's player body set";
}

std::vector<SeenCell> guardian3_splash_cells()
{
    return seen_cells(demo_guardian3_splash_cells.data(), demo_guardian3_splash_cells.size());
}

std::vector<SeenCell> guardian3_orb_cells()
{
    return seen_cells(demo_guardian3_orb_cells.data(), demo_guardian3_orb_cells.size());
}
