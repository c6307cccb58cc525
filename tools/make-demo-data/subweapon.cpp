// The demo tree's sub-weapon and orb pictures: "subweapon" (set 87) as 16 cells
// of 18 x 18 painted into the player's sheet "00prof.png" (cell 0 the blade, a
// four-pointed star with a dark hub, so its spin shows; the others plain
// diamonds of their own colours), and the two attack sets of the growing orb:
// "b08-attack" (277), whose cells 1..3 lie on a guardian picture, and "hell"
// (278), cells 0..2 cut from the second area picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/mdd_writer.h"

namespace {

constexpr int SW_CELL = 18;
constexpr int SW_ROW_Y = 600;  // below everything the player's cells use
constexpr int SW_CELLS = 16;
constexpr int ORB_CELL = 60;

void put(std::vector<uint8_t>& px, int width, int x, int y, uint32_t rgb)
{
    uint8_t* p = &px[(size_t(y) * width + x) * 4];
    p[0] = uint8_t(rgb >> 16);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb);
    p[3] = 255;
}

// One sequence of one key showing cell first, as every set needs.
MddFileSpec cells_file(std::vector<MddCellSpec> cells, uint16_t first)
{
    MddFileSpec f;
    f.cells = std::move(cells);
    f.sequences = {{false, {{1, 0, {MddPartSpec{first, 0, 0, 0, 0}}}}}};
    return f;
}

}  // namespace

void demo_paint_subweapons(std::vector<uint8_t>& px, int width)
{
    const uint32_t colours[SW_CELLS] = {0xC8CCD8, 0xD08030, 0xE0E040, 0x60C0F0, 0x404040, 0xF06060, 0x80F080,
                                        0xF0F0F0, 0xA060E0, 0x6080F0, 0xF0A0C0, 0x909090, 0xE0B040, 0x40E0C0,
                                        0xF08040, 0x80C0FF};
    const int c = SW_CELL / 2;
    for (int n = 0; n < SW_CELLS; n++) {
        const int x0 = n * (SW_CELL + 2), y0 = SW_ROW_Y;
        for (int y = 0; y < SW_CELL; y++)
            for (int x = 0; x < SW_CELL; x++) {
                const int dx = std::abs(x - c), dy = std::abs(y - c);
                bool in;
                if (n == 0)
                    in = (dx <= 1 || dy <= 1 || dx + dy <= 4) && dx + dy <= 9;  // the star: two crossed blades
                else
                    in = dx + dy <= 7;
                if (in)
                    put(px, width, x0 + x, y0 + y, n == 0 && dx + dy <= 2 ? 0x303038 : colours[n]);
            }
    }
}

bool demo_write_subweapon_anim(const std::string& data)
{
    std::vector<MddCellSpec> blades;
    for (int n = 0; n < SW_CELLS; n++)
        blades.push_back({int16_t(n * (SW_CELL + 2)), SW_ROW_Y, SW_CELL, SW_CELL, {}});
    std::vector<MddCellSpec> guardian, area;
    for (int n = 0; n < 4; n++)
        guardian.push_back({int16_t(n * ORB_CELL), 0, ORB_CELL, ORB_CELL, {}});
    for (int n = 0; n < 3; n++)
        area.push_back({int16_t(600 + n * ORB_CELL), 120, ORB_CELL, ORB_CELL, {}});
    const struct {
        const char* name;
        MddFileSpec desc;
    } files[] = {
        {"anime/subweapon.mdd", cells_file(blades, 0)},
        {"anime/b08-attack.mdd", cells_file(guardian, 1)},
        {"anime/hell.mdd", cells_file(area, 0)},
    };
    for (const auto& f : files) {
        if (!mdd_write_file(data + "/" + f.name, f.desc)) {
            std::fprintf(stderr, "make-demo-data: cannot write %s/%s\n", data.c_str(), f.name);
            return false;
        }
    }
    return true;
}
