// The demo tree's claims: every animation file is assembled once, a shared set
// from one cell table, and a second claim of anything stops the writing with a
// line naming it.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/demo/claims.h"
#include "support/demo/rosters.h"
#include "support/demo/shared_sets.h"
#include "support/demo/world.h"
#include "support/temp_dirs.h"

namespace {

// What the demo world's writers claim, as make-demo-data gathers it from them.
DemoClaims demo_world_claims()
{
    DemoClaims claims;
    demo_claim_hell_cells(claims);
    demo_claim_guardian_tracks(claims);
    MapWorldDesc world = demo_world();
    DemoRosterBuild build;
    build.world = &world;
    build.claims = &claims;
    demo_rosters_build(build);
    demo_claim_field1_pictures(claims);
    return claims;
}

bool same_cell(const MddCellDesc& a, int x, int y, int w, int h)
{
    return a.x == x && a.y == y && a.width == w && a.height == h;
}

TEST(DemoClaims, TheSecondLooksSetHoldsTheOrbsCellsAndHanumansAnchorOnce)
{
    const DemoClaims claims = demo_world_claims();
    ASSERT_TRUE(claims.ok()) << claims.complaint;
    const auto files = claims.assemble();
    std::set<std::string> names;
    for (const auto& f : files)
        EXPECT_TRUE(names.insert(f.first).second) << f.first << " written twice";
    const auto hell = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.first == DEMO_HELL_SET; });
    ASSERT_NE(hell, files.end());
    const std::vector<MddCellDesc>& cells = hell->second.cells;
    // The rooms' writers claim further cells of it (the devil's 22, the enkidu's 33).
    ASSERT_GE(cells.size(), 27u);
    for (int n = 0; n < 3; n++)
        EXPECT_TRUE(same_cell(cells[size_t(n)], 600 + 60 * n, 120, 60, 60)) << n;
    for (int n = 0; n < 4; n++)
        EXPECT_TRUE(same_cell(cells[size_t(13 + n)], DEMO_ORB_PARTICLE_W * n, DEMO_ORB_PARTICLE_Y, DEMO_ORB_PARTICLE_W,
                              DEMO_ORB_PARTICLE_H))
            << 13 + n;
    int x, y;
    demo_hanuman_cell_at(0, x, y);
    EXPECT_TRUE(same_cell(cells[26], x, y, 40, 44));
}

MddFileDesc one_cell()
{
    return {{{0, 0, 20, 20, {}}}, {}};
}

// Each kind of thing claimed twice; the complaint names it and both claimants.
TEST(DemoClaims, ASecondClaimIsRefusedNamedAndNothingIsWritten)
{
    const struct {
        const char* what;
        void (*claim_twice)(DemoClaims&);
    } cases[] = {
        {"anime/hell.mdd cell 26",
         [](DemoClaims& c) { c.cell(DEMO_HELL_SET, 26, {0, 0, 40, 44, {}}, "a roster"); }},
        {"anime/hell.mdd", [](DemoClaims& c) { c.file(DEMO_HELL_SET, one_cell(), "a roster"); }},
        {"anime/unclaimed.mdd",
         [](DemoClaims& c) {
             c.file("anime/unclaimed.mdd", one_cell(), "the walkers");
             c.file("anime/unclaimed.mdd", one_cell(), "a roster");
         }},
        {"text 300 line 2",
         [](DemoClaims& c) {
             c.text(300, 2, "first", "the walkers");
             c.text(300, 2, "second", "a roster");
         }},
        {"music track 8", [](DemoClaims& c) { c.track(8, {0}, "a roster"); }},
        // Over a corner of the hall's name on the picture sheet.
        {"font02.png (150, 110) 20 x 20", [](DemoClaims& c) { c.area("font02.png", {150, 110, 20, 20}, "a roster"); }},
        // Over the rolling block's picture, on the creature picture of the tog's field.
        {"eveg10.png (800, 100) 20 x 20", [](DemoClaims& c) { c.area("eveg10.png", {800, 100, 20, 20}, "a roster"); }},
        // Over hanuman's walking cells, on field 1's creature picture.
        {"eveg01.png (20, 100) 80 x 20", [](DemoClaims& c) { c.area("eveg01.png", {20, 100, 80, 20}, "a roster"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DemoClaims claims = demo_world_claims();
        c.claim_twice(claims);
        ASSERT_FALSE(claims.ok());
        EXPECT_EQ(claims.complaint.rfind(std::string(c.what) + " claimed twice", 0), 0u) << claims.complaint;
        EXPECT_NE(claims.complaint.find("a roster"), std::string::npos) << claims.complaint;
        TempDataDir data;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(demo_claims_write_files(claims, data.data));
        const std::string line = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(line.find(claims.complaint), std::string::npos) << line;
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(temp_read_file(data.data + "/" + DEMO_HELL_SET, bytes));
    }
}

// A painter handed a whole picture paints only what its owner claims there: a
// texel of another's claim keeps its colour, and the first is named.
TEST(DemoClaims, APainterPaintsOnlyWhatItsOwnerClaims)
{
    DemoClaims claims;
    ASSERT_TRUE(claims.area("eveg10.png", {0, 0, 4, 4}, "the tog room"));
    ASSERT_TRUE(claims.area("eveg10.png", {4, 0, 4, 4}, "the vimana"));
    std::vector<uint8_t> px(8 * 4 * 4, 0);
    DemoPainter p{&px, 8, 0, 0, 8, 4};
    p.claims = &claims;
    p.picture = "eveg10.png";
    p.owner = "the tog room";
    p.rect(0, 0, 8, 4, 255, 0, 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(px[size_t(y * 8 + x) * 4], x < 4 ? 255 : 0) << x << ", " << y;
    EXPECT_EQ(claims.complaint, "eveg10.png texel (4, 0) painted by the tog room outside its claims");
}

}  // namespace
