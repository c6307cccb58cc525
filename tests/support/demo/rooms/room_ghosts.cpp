// The room of the ghosts and their spawner, the jumboghost, the chonchon spawner
// and flyers (field 8, room 7): two open screens. On the first a ghost spawner
// (a roamer every 62 frames, three at most) whose kills count up flag first + 1,
// and a chonchon spawner (one every 60 frames, three at most, waving 40 px) whose
// kills count up flag first + 2; on the second a jumboghost gathering itself
// (defeated, it sets flag first + 3). Field 19 room 0 holds a ghost spawner, its
// roamers in the other look.
//
// Cells: the jumboghost's six 80 x 80 pictures (set 19) from the block's top
// left, the chonchon's six 40 x 40 pictures (set 92) under them. The ghost's
// other look is read 360 texels right and 240 down of its cell, which cannot lie
// inside one 512 x 256 block with the cell itself: the ghost's four 40 x 40
// cells (set 18) and their other look lie in the unused strip right of the
// sheet copied over the top of the creature picture (x 1040.., y 16 and y 256).
// The two glows the ghosts and the jumboghost fade under lie where they read
// them: 40 x 40 at (120, 40) and 80 x 80 at (400, 80).
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr uint16_t GHOST_SET = 18, JUMBOGHOST_SET = 19, CHONCHON_SET = 92;
constexpr uint16_t TYPE_GHOST_SPAWNER = 31, TYPE_JUMBOGHOST = 32, TYPE_CHONCHON = 111;

constexpr int GHOST_CELLS = 4, JUMBO_CELLS = 6, CHONCHON_CELLS = 6;
constexpr int GHOST_X = 1040, GHOST_Y = 16;  // creature picture texels
constexpr int OTHER_DX = 360, OTHER_DY = 240;

DemoRect ghost_cell(int i) { return {GHOST_X + 40 * i, GHOST_Y, 40, 40}; }
DemoRect jumbo_cell(int i) { return {80 * i, 0, 80, 80}; }
DemoRect chonchon_cell(int i) { return {40 * i, 100, 40, 40}; }

struct Tint {
    uint8_t r, g, b;
};

// A sheet-like ghost filling the rectangle: a round head over a skirt whose hem
// waves with `phase` (0..1), two dark eyes; `dead` closes them into slits. With
// `fade` the body's alpha falls toward the hem (the alpha-blended look).
void ghost(const DemoPainter& p, DemoRect b, float phase, Tint c, bool dead, bool fade)
{
    const float w = float(b.w), h = float(b.h);
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++) {
            const float x = (float(i) + 0.5f) / w * 2.0f - 1.0f, y = (float(j) + 0.5f) / h;
            const float hem = 0.86f + 0.08f * std::sin((x * 3.0f + phase * 2.0f) * 3.14159f);
            const float half = y < 0.45f ? std::sqrt(std::fmax(0.0f, 0.2025f - (y - 0.45f) * (y - 0.45f))) / 0.45f * 0.8f
                                         : 0.8f + 0.1f * (y - 0.45f);
            if (std::fabs(x) > half || y > hem || y < 0.05f) {
                p.put(b.x + i, b.y + j, 0, 0, 0, 0);
                continue;
            }
            const float shade = 1.0f - 0.35f * std::fabs(x) / half;
            const uint8_t a = fade ? uint8_t(255.0f * (1.0f - 0.6f * y)) : 255;
            p.put(b.x + i, b.y + j, uint8_t(float(c.r) * shade), uint8_t(float(c.g) * shade), uint8_t(float(c.b) * shade),
                  a);
        }
    const int ew = std::max(2, b.w / 8), eh = dead ? std::max(1, b.h / 20) : std::max(3, b.h / 6);
    for (int side : {-1, 1}) {
        const int ex = b.x + b.w / 2 + side * b.w / 6 - ew / 2, ey = b.y + b.h * 3 / 10;
        p.rect(ex, ey, ew, eh, 20, 10, 40);
    }
}

// A flying head whose two ears beat as wings: `beat` -1 (down) .. 1 (up);
// `dead` closes its eyes.
void chonchon(const DemoPainter& p, DemoRect b, float beat, bool dead)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    for (int side : {-1, 1})
        for (int k = 0; k < 14; k++) {
            const int wx = b.x + b.w / 2 + side * (8 + k);
            const int wy = b.y + 18 - int(beat * float(k) * 0.8f);
            p.rect(wx, wy - 3 + k / 5, 1, 6 - k / 4, 150, 90, 60);
        }
    p.blob(b.x + 12, b.y + 10, 16, 18, 225, 190, 150);
    const int eh = dead ? 1 : 3;
    p.rect(b.x + 15, b.y + 16, 3, eh, 30, 10, 10);
    p.rect(b.x + 22, b.y + 16, 3, eh, 30, 10, 10);
    p.rect(b.x + 17, b.y + 23, 6, 1, 120, 30, 30);
}

void paint(const DemoRoom& room)
{
    const DemoPainter& block = room.creatures;
    if (block.painting()) {
        for (int i = 0; i < JUMBO_CELLS; i++)
            ghost(block, jumbo_cell(i), float(i) / 5.0f, {200, 220, 255}, i == JUMBO_CELLS - 1, false);
        for (int i = 0; i < CHONCHON_CELLS; i++)
            chonchon(block, chonchon_cell(i), std::sin(float(i) * 1.25f), i == CHONCHON_CELLS - 1);
    }
    // The cells and both glows here, the other look's cells and the ghosts' glow
    // on the other look's picture.
    const DemoRect cells = {GHOST_X, GHOST_Y, GHOST_CELLS * 40, 40}, glow = {120, 40, 40, 40},
                   jumbo_glow = {400, 80, 80, 80};
    for (DemoRect r : {cells, glow, jumbo_glow})
        room.claim(DemoSheet::creatures, r);
    for (DemoRect r : {DemoRect{cells.x + OTHER_DX, cells.y + OTHER_DY, cells.w, cells.h}, glow})
        room.claim(DemoSheet::creatures, r, DemoLook::other);
    const DemoPainter whole = room.picture(DemoSheet::creatures), other = room.picture(DemoSheet::creatures, DemoLook::other);
    if (!whole.painting())
        return;
    for (int i = 0; i < GHOST_CELLS; i++) {
        const DemoRect c = ghost_cell(i);
        const bool dead = i == GHOST_CELLS - 1;
        ghost(whole, c, float(i) / 3.0f, {190, 210, 240}, dead, false);
        ghost(other, {c.x + OTHER_DX, c.y + OTHER_DY, c.w, c.h}, float(i) / 3.0f, {200, 90, 230}, dead, true);
    }
    for (const DemoPainter* p : {&whole, &other})
        p->glow(glow.x, glow.y, glow.w, glow.h, 220, 235, 255);
    whole.glow(jumbo_glow.x, jumbo_glow.y, jumbo_glow.w, jumbo_glow.h, 220, 235, 255);
}

MapPlacementDesc spawner(uint16_t type, std::vector<int16_t> params, int x, int y, uint16_t counter)
{
    MapPlacementDesc p = map_placement(type, std::move(params), uint16_t(x / 20), uint16_t(y / 20));
    p.actions = {{counter, 1, DEMO_ACTION_ADD}};
    return p;
}

}  // namespace

void demo_room_ghosts(DemoRoom& room)
{
    paint(room);
    room.set(GHOST_SET, demo_still_set(room.picture(DemoSheet::creatures), GHOST_CELLS, ghost_cell));
    room.set(JUMBOGHOST_SET, demo_still_set(room.creatures, JUMBO_CELLS, jumbo_cell));
    room.set(CHONCHON_SET, demo_still_set(room.creatures, CHONCHON_CELLS, chonchon_cell));

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    // The ghost spawner: a roamer every 62 frames while fewer than 3 live; roamers
    // of speed level 1 (also their drop kind), 3 hit points, contact 2.
    r.screens[0].placements.push_back(spawner(TYPE_GHOST_SPAWNER, {60, 3, 0, 1, 3, 2, 0}, 300, 100, uint16_t(f + 1)));
    // The chonchon spawner: one every 60 frames up to 3 alive, amplitude 40; drop
    // kind 0, level 1, 1 hit point, contact 2.
    r.screens[0].placements.push_back(
        spawner(TYPE_CHONCHON, {59, 0, 3, 40, 0, 1, 1, 2, 0}, 320, 200, uint16_t(f + 2)));
    // The jumboghost: a first drop of kind 1 and amount 2, strength 1, 12 hit
    // points, contact 3, the second drop's flag first + 9.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_JUMBOGHOST, {1, 2, 1, 12, 3, int16_t(f + 9)}, 900, 200, uint16_t(f + 3)));

    room.other_look->screens[0].placements.push_back(
        spawner(TYPE_GHOST_SPAWNER, {60, 3, 0, 1, 3, 2, 0}, 300, 100, uint16_t(f + 4)));
}
