// The demo tree's sub-weapon and orb pictures: "subweapon" (set 87) as 16 cells
// of 18 x 18 painted into the player's sheet "00prof.png" (cell 0 the blade, a
// four-pointed star with a dark hub, so its spin shows; 1 the roller's spoked
// wheel, 2 the drop, 3..5 the flare's flickers, cells 7..10 the beam's impact
// opening out, 11 the bomb, 12 and 13 the returning blade's crescent, 14 and 15
// the volley's stars; the others plain diamonds of their own colours) with the beam's strip at (762, 134), and the two attack sets of the growing orb:
// "b08-attack" (277), whose cells 1..3 lie on a guardian picture, with the
// particle orb's four 120 x 40 pictures as cells 14..17; the orb's cells of
// "hell" (278) are claimed with the set's other cells (support/demo/shared_sets.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/demo/claims.h"
#include "support/demo/world.h"
#include "support/mdd_writer.h"

namespace {

constexpr int SW_CELL = 18;
constexpr int SW_ROW_Y = 600;  // below everything the player's cells use
constexpr int SW_CELLS = 16;
constexpr int ORB_CELL = 60;
constexpr uint16_t PARTICLE_FIRST_GUARDIAN_CELL = 14;

void put(std::vector<uint8_t>& px, int width, int x, int y, uint32_t rgb)
{
    uint8_t* p = &px[(size_t(y) * width + x) * 4];
    p[0] = uint8_t(rgb >> 16);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb);
    p[3] = 255;
}

}  // namespace

void demo_paint_subweapons(std::vector<uint8_t>& px, int width)
{
    const uint32_t colours[SW_CELLS] = {0xC8CCD8, 0xD08030, 0xE0E040, 0xFFF0A0, 0xFFB040, 0xFFFFFF, 0x80F080,
                                        0xF0F0F0, 0xA060E0, 0x6080F0, 0xF0A0C0, 0x909090, 0xE0B040, 0x40E0C0,
                                        0xF08040, 0x80C0FF};
    const int c = SW_CELL / 2;
    for (int n = 0; n < SW_CELLS; n++) {
        const int x0 = n * (SW_CELL + 2), y0 = SW_ROW_Y;
        for (int y = 0; y < SW_CELL; y++)
            for (int x = 0; x < SW_CELL; x++) {
                const int dx = std::abs(x - c), dy = std::abs(y - c);
                const int d2 = dx * dx + dy * dy;
                uint32_t rgb = colours[n];
                bool in;
                if (n == 0) {
                    in = (dx <= 1 || dy <= 1 || dx + dy <= 4) && dx + dy <= 9;  // the star: two crossed blades
                    if (dx + dy <= 2)
                        rgb = 0x303038;
                } else if (n >= 7 && n <= 10) {
                    // The beam's impact: a burst that opens into a ring cell by cell.
                    const int r = 3 + 2 * (n - 7);
                    in = d2 <= (r + 2) * (r + 2) && (n == 7 || d2 >= (r - 2) * (r - 2) || dx == dy);
                    rgb = d2 <= r * r / 2 ? 0xFFFFFF : 0x90D8FF;
                } else if (n == 11) {
                    // The bomb: a dark ball with a light spot and its fuse on top.
                    in = d2 <= 36 || (x == c && y >= 1 && y < c - 5);
                    rgb = y < c - 5 ? 0xF0C040 : (x - c + 2) * (x - c + 2) + (y - c + 2) * (y - c + 2) <= 2 ? 0xC0C0C8 : 0x303038;
                } else if (n == 1) {
                    // The roller: a rim with four spokes, so its roll shows.
                    in = (d2 >= 36 && d2 <= 64) || (d2 <= 64 && (dx == 0 || dy == 0));
                } else if (n == 2) {
                    // The drop: a narrow teardrop hanging from the top, brightest below.
                    in = dx <= (y < 10 ? y / 4 : 3 - (y - 10) / 3) && y >= 1 && y < 17;
                    rgb = y > 10 ? 0xFFFFC0 : rgb;
                } else if (n >= 3 && n <= 5) {
                    // The flare's three flickers: a round flame that tapers upward.
                    const int r = 4 + (n - 3);
                    in = dx * dx + (y > c ? dy * dy : dy * dy / 4) <= r * r;
                } else if (n == 12 || n == 13) {
                    // The returning blade: a crescent, its horns turned a quarter apart.
                    const int ox = n == 12 ? 3 : 0, oy = n == 12 ? 0 : 3;
                    const int ex = x - c + ox, ey = y - c + oy;
                    in = d2 <= 64 && ex * ex + ey * ey > 30;
                } else if (n == 14 || n == 15) {
                    // Volley shots: small four-pointed stars.
                    in = (dx <= 1 && dy <= 6) || (dy <= 1 && dx <= 6) || dx + dy <= 3;
                } else {
                    in = dx + dy <= 7;
                }
                if (in)
                    put(px, width, x0 + x, y0 + y, rgb);
            }
    }
    // The beam's strip at (762, 134), 26 x 6: white along its middle, blue at its edges.
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 26; x++)
            put(px, width, 762 + x, 134 + y, y == 2 || y == 3 ? 0xF0FCFF : y == 1 || y == 4 ? 0x80D0FF : 0x3070E0);
}

// The cells of the orb's guardian picture nobody claims.
static MddCellDesc orb_placeholder(uint16_t)
{
    return {0, 0, ORB_CELL, ORB_CELL, {}};
}

void demo_claim_subweapon_anim(DemoClaims& claims)
{
    std::vector<MddCellDesc> blades;
    for (int n = 0; n < SW_CELLS; n++)
        blades.push_back({int16_t(n * (SW_CELL + 2)), SW_ROW_Y, SW_CELL, SW_CELL, {}});
    claims.shared_set("anime/subweapon.mdd", nullptr, 0);
    claims.cells("anime/subweapon.mdd", 0, blades, "the sub-weapons");
    // The growing orb's four pictures first, the particle orb's four from cell
    // 14; the set's first key shows cell 1.
    std::vector<MddCellDesc> orb, streaks;
    for (int n = 0; n < 4; n++)
        orb.push_back({int16_t(n * ORB_CELL), 0, ORB_CELL, ORB_CELL, {}});
    for (int n = 0; n < DEMO_ORB_PARTICLE_PICTURES; n++)
        streaks.push_back({int16_t(n * DEMO_ORB_PARTICLE_W), ORB_CELL, DEMO_ORB_PARTICLE_W, DEMO_ORB_PARTICLE_H, {}});
    claims.shared_set("anime/b08-attack.mdd", orb_placeholder, 0);
    claims.cells("anime/b08-attack.mdd", 0, orb, "the growing orb");
    claims.cells("anime/b08-attack.mdd", PARTICLE_FIRST_GUARDIAN_CELL, streaks, "the particle orb");
    claims.sequences("anime/b08-attack.mdd", {{false, {{1, 0, {MddPartSpec{1, 0, 0, 0, 0}}}}}}, "the growing orb");
}
