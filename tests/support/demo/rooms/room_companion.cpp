// The room of the companion's summoning spot (field 8, room 2): two spots on the
// floor, one raising a shooter and one a seeker, a hidden hit-box zone high on
// the right that the seeker opens (flag first + 1), and a blade to pick up for
// the shooter. The pictures lie at the texels the spot, its lights and the
// companion fix on the effect and item sheets; the sparkle is cell 68 of the
// item set, cut from this roster's block of "00item.png"; track 46 is the
// summoning jingle.
#include <algorithm>
#include <cmath>

#include "support/demo/writers.h"

namespace {

constexpr uint16_t TYPE_SPOT = 145, TYPE_HIT_BOX_ZONE = 167, TYPE_PICKUP = 181;
constexpr uint16_t ITEM_SET = 25, SPARKLE_CELL = 68;
constexpr int16_t BLADE = 8, PICKUP_SOUND = 15;

uint8_t level(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// A window of a system picture, claimed in the writer's name.
DemoPainter sheet(const DemoRoom& room, DemoSystem which, int x, int y, int w, int h)
{
    DemoPainter p = demo_system_picture(room.pictures, which, room.claims, room.writer, {{x, y, w, h}});
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    return p;
}

// A ring of `arcs` bright arcs (0: whole) about the window's centre, cleared around it.
void ring(const DemoPainter& p, float radius, float width, int arcs, float r, float g, float b)
{
    const float c = float(p.w) / 2.0f;
    for (int j = 0; j < p.h; j++)
        for (int i = 0; i < p.w; i++) {
            const float dx = float(i) + 0.5f - c, dy = float(j) + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            float k = std::max(0.0f, 1.0f - std::fabs(d - radius) / width);
            if (arcs > 0)
                k *= 0.5f + 0.5f * std::cos(float(arcs) * std::atan2(dy, dx));
            p.put(i, j, level(r * k), level(g * k), level(b * k), level(255.0f * k));
        }
}

// A soft glow: bright at the centre, to nothing at the rim, with four rays.
void star(const DemoPainter& p, float rays)
{
    const float c = float(p.w) / 2.0f;
    for (int j = 0; j < p.h; j++)
        for (int i = 0; i < p.w; i++) {
            const float dx = float(i) + 0.5f - c, dy = float(j) + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy) / c;
            const float ray = std::max(0.0f, 1.0f - std::min(std::fabs(dx), std::fabs(dy)) / (c * 0.12f)) *
                              std::max(0.0f, 1.0f - d);
            const float k = std::min(1.0f, std::max(0.0f, 1.0f - d) * std::max(0.0f, 1.0f - d) * 1.4f + rays * ray);
            p.put(i, j, 255, 255, 255, level(255.0f * k));
        }
}

// The companion's cells, 40 x 40: a round body in its kind's colour with two
// wings that beat over frames 0..2, folded while turning (3), raised while rising
// (4), and fading away while leaving (5..7).
void companion_row(const DemoRoom& room, int row, float r, float g, float b)
{
    const int top = 130 + 40 * row;
    for (int f = 0; f < 8; f++) {
        const DemoPainter cell = sheet(room, DemoSystem::items, 40 * f, top, 40, 40);
        cell.rect(0, 0, 40, 40, 0, 0, 0, 0);
        const float fade = f >= 5 ? 1.0f - 0.25f * float(f - 4) : 1.0f;
        const float lift = f == 4 ? -8.0f : f == 3 ? 0.0f : f >= 5 ? float(f - 5) * 3.0f : float(f) * 3.0f - 3.0f;
        const float span = f == 3 ? 5.0f : 13.0f;
        for (int j = 0; j < 40; j++)
            for (int i = 0; i < 40; i++) {
                const float x = float(i) + 0.5f, y = float(j) + 0.5f;
                // The wings behind the body: ovals up and out from its sides.
                for (float side : {-1.0f, 1.0f}) {
                    const float wx = (x - (20.0f + side * span)) / 9.0f, wy = (y - (17.0f + lift)) / 6.0f;
                    if (wx * wx + wy * wy < 1.0f)
                        cell.put(i, j, 230, 240, 255, level(200.0f * fade));
                }
                const float bx = (x - 20.0f) / 9.0f, by = (y - 22.0f) / 10.0f;
                const float d = bx * bx + by * by;
                if (d < 1.0f) {
                    // Lit from the upper left, with two dark eyes facing left.
                    const float light = 1.0f - 0.5f * std::sqrt(d) + 0.3f * std::max(0.0f, -bx - by) / 2.0f;
                    const bool eye = f != 3 && std::fabs(y - 20.0f) < 1.5f &&
                                     (std::fabs(x - 15.0f) < 1.5f || std::fabs(x - 21.0f) < 1.5f);
                    if (eye)
                        cell.put(i, j, 20, 20, 40, level(255.0f * fade));
                    else
                        cell.put(i, j, level(r * light), level(g * light), level(b * light), level(255.0f * fade));
                }
            }
    }
}

void paint(DemoRoom& room)
{
    ring(sheet(room, DemoSystem::effects, 464, 60, 60, 60), 24.0f, 4.0f, 4, 255, 220, 120);
    ring(sheet(room, DemoSystem::effects, 520, 60, 60, 60), 18.0f, 4.0f, 3, 140, 220, 255);
    ring(sheet(room, DemoSystem::effects, 580, 40, 80, 80), 22.0f, 16.0f, 0, 255, 240, 200);
    star(sheet(room, DemoSystem::items, 394, 50, 36, 36), 0.6f);
    const float kinds[4][3] = {{120, 240, 140}, {250, 120, 90}, {250, 220, 80}, {130, 170, 255}};
    for (int k = 0; k < 4; k++)
        companion_row(room, k, kinds[k][0], kinds[k][1], kinds[k][2]);
    // The halo's four frames, one column for every kind.
    for (int h = 0; h < 4; h++)
        ring(sheet(room, DemoSystem::items, 320, 130 + 40 * h, 40, 40), 12.0f + 2.0f * float(h), 5.0f, 0, 255, 250,
             200);
    DemoPainter sparkle = room.items;
    sparkle.w = sparkle.h = 32;
    star(sparkle, 1.0f);
}

}  // namespace

void demo_room_companion(DemoRoom& room)
{
    paint(room);
    room.set_cells(ITEM_SET, SPARKLE_CELL, {demo_cell(room.items, {0, 0, 32, 32})});
    // The jingle: a rising figure and its echo, four seconds.
    room.track(46, {12, 16, 19, 24, 19, 24, 28, 31, -1, 24, 28, 31, 36, -1, 36, -1});

    MapRoomDesc& r = room.room();
    // Open: the floor only, no ledge or ramp inside the screen.
    map_fill_cells(r, 2, 0, 62, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 31, 22, 0);
    const uint16_t f = room.first_flag;
    std::vector<MapPlacementDesc>& screen = r.screens[0].placements;
    // A shooter's spot left of the start and a seeker's right of it, on the floor.
    screen.push_back(demo_placement_once(TYPE_SPOT, {2}, 140, 380, f));
    screen.push_back(demo_placement_once(TYPE_SPOT, {4}, 460, 380, uint16_t(f + 2)));
    // The hidden zone high over the middle: only the seeker finds it.
    screen.push_back(demo_placement_once(TYPE_HIT_BOX_ZONE, {0, 60, 60}, 300, 120, uint16_t(f + 1)));
    // A blade for the shooter, at the far left.
    screen.push_back(demo_placement_once(TYPE_PICKUP, {BLADE, 2, 2, PICKUP_SOUND}, 40, 400, uint16_t(f + 3)));
}
