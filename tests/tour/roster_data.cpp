/*
 * Writes the demo world once with in-memory area pictures attached, then encodes those pictures,
 * the claimed animations and the crossroads pictures as file bytes. The world is written before
 * the encoding, which reads the same areas the build points to.
 */
#include "roster_data.h"

#include <map>

#include <gtest/gtest.h>

#include "support/demo/rosters.h"
#include "support/demo/shared_sets.h"
#include "support/demo/world.h"
#include "support/mdd_writer.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"

const RosterData& roster_data()
{
    // The static's initialiser runs once, so a failed expectation inside it is reported only under
    // the first caller.
    static const RosterData made = [] {
        std::map<int, DemoAreaPictures> areas = demo_roster_area_pictures();
        RosterData out;
        DemoRosterBuild build;
        demo_claim_world_writers(out.claims, build);
        build.pictures = {&areas, nullptr, nullptr, nullptr};
        {
            // The written tree is scratch, gone with this block; later steps read only areas and
            // out.claims.
            TempDataDir scratch;
            EXPECT_TRUE(demo_write_world(scratch.data, build));
        }
        EXPECT_EQ(out.claims.complaint, "");
        for (const auto& [graphics, area] : areas)
            for (DemoSheet sheet : {DemoSheet::tiles, DemoSheet::creatures}) {
                std::vector<uint8_t> png;
                EXPECT_TRUE(png_write_memory(DEMO_ROSTER_PICTURE_W, DEMO_ROSTER_PICTURE_H,
                                             (sheet == DemoSheet::tiles ? area.tiles : area.creatures).data(), png));
                out.pictures.emplace_back(demo_area_picture_file(graphics, sheet), std::move(png));
            }
        for (const auto& [name, desc] : out.claims.assemble())
            out.animations.emplace_back(name, mdd_write(desc));
        // 2 becomes map01_1.png and 3 eveg01.png; h, set by the call, is the height encoded.
        for (int k : {2, 3}) {
            int h = 0;
            const std::vector<uint8_t> px = demo_area_picture_pixels(k, h, &out.claims);
            std::vector<uint8_t> png;
            EXPECT_TRUE(png_write_memory(DEMO_SHEET_WIDTH, h, px.data(), png));
            out.crossroads.emplace_back(k == 2 ? "map01_1.png" : "eveg01.png", std::move(png));
        }
        return out;
    }();
    return made;
}
