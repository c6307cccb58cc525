// The room of the bomb-throwing miniboss and the great blob (field 13, room 0,
// one screen): a miniboss on the floor at the right that throws a lob or a flat
// bomb every 40 to 80 frames, and a great blob made 100 px left of and 80 px
// above where it drops in, under the ledge on the right, which releases copies
// of the miniboss: both far enough from the doorway the player lands at (x 60)
// that a player standing there is not struck for the first seconds. Each defeat
// sets a flag of the block for good (from first flag + 4: the block's first
// four are the guardian gates' victories).
//
// Their cells lie in the room's block of the creature picture (block coordinates):
//   miniboss (set 279)  cells 0..7 of 40 x 40 from (0, 170): the shuffle 0..4,
//                       the turn 5 and 6, the defeat flash's picture 7
//   great blob (set 280) cell 0 the 200 x 80 body at (0, 84), the upper feature
//                       (cell 1, 48 x 24) at (330, 170), the lower (cell 2,
//                       56 x 20) at (390, 170)
// (the block's top 80 rows hold texels other creatures read by position).
// Both bodies are drawn additively: black is nothing.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr uint16_t MINIBOSS_SET = 279, BLOB_SET = 280;
constexpr uint16_t TYPE_MINIBOSS = 143, TYPE_BLOB = 144;

DemoRect miniboss_cell(int k)
{
    return {40 * k, 170, 40, 40};
}

DemoRect blob_cell(int k)
{
    switch (k) {
    case 0: return {0, 84, 200, 80};
    case 1: return {330, 170, 48, 24};
    default: return {390, 170, 56, 20};
    }
}

// A glow over an ellipse filling the cell, `rim` bright at its edge, the cell
// clear round it: these cells are drawn additively, and the hurt and dying
// tints add their colour to every texel a cell shows.
void shaped_glow(const DemoPainter& p, DemoRect c, uint8_t r, uint8_t g, uint8_t b, float rim)
{
    p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
    for (int j = 0; j < c.h; j++)
        for (int i = 0; i < c.w; i++) {
            const float dx = float(2 * i + 1 - c.w) / float(c.w), dy = float(2 * j + 1 - c.h) / float(c.h);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 1.0f) {
                const float k = rim + (1.0f - rim) * (1.0f - d);
                p.put(c.x + i, c.y + j, uint8_t(float(r) * k), uint8_t(float(g) * k), uint8_t(float(b) * k));
            }
        }
}

// A squat glowing imp: a round body, two eyes, feet apart by the step (lifted in
// the air pose), seen edge-on while it turns.
void paint_miniboss(const DemoPainter& p)
{
    const int feet[5] = {0, 2, 4, 2, 6};
    for (int k = 0; k < 7; k++) {
        const DemoRect c = miniboss_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0);
        const bool turning = k >= 5;
        const int w = turning ? (k == 6 ? 16 : 24) : 30;
        p.glow(c.x + (40 - w) / 2, c.y + 8, w, 26, 255, 150, 60);
        if (!turning) {
            p.rect(c.x + 12, c.y + 16, 4, 4, 255, 255, 200);
            p.rect(c.x + 22, c.y + 16, 4, 4, 255, 255, 200);
        }
        const int spread = k < 5 ? feet[k] : 0;
        const int lift = k == 4 ? 3 : 0;
        p.rect(c.x + 12 - spread, c.y + 34 - lift, 6, 5, 200, 90, 30);
        p.rect(c.x + 22 + spread, c.y + 34 - lift, 6, 5, 200, 90, 30);
    }
    // The defeat flash's picture: a bright star.
    const DemoRect c = miniboss_cell(7);
    shaped_glow(p, c, 255, 240, 200, 0.0f);
    p.rect(c.x + 18, c.y, 4, 40, 255, 255, 255);
    p.rect(c.x, c.y + 18, 40, 4, 255, 255, 255);
}

// A translucent green body (additive) and two dark features drawn over it.
void paint_blob(const DemoPainter& p)
{
    shaped_glow(p, blob_cell(0), 70, 200, 110, 0.35f);
    const DemoRect upper = blob_cell(1);
    p.rect(upper.x, upper.y, upper.w, upper.h, 0, 0, 0, 0);
    p.blob(upper.x + 2, upper.y + 4, 18, 16, 250, 250, 230);
    p.blob(upper.x + 28, upper.y + 4, 18, 16, 250, 250, 230);
    p.rect(upper.x + 8, upper.y + 9, 6, 6, 20, 30, 20);
    p.rect(upper.x + 34, upper.y + 9, 6, 6, 20, 30, 20);
    const DemoRect lower = blob_cell(2);
    p.rect(lower.x, lower.y, lower.w, lower.h, 0, 0, 0, 0);
    p.blob(lower.x, lower.y + 2, lower.w, lower.h - 4, 40, 60, 40);
}

}  // namespace

void demo_room_miniboss(DemoRoom& room)
{
    if (room.creatures.painting()) {
        paint_miniboss(room.creatures);
        paint_blob(room.creatures);
    }
    room.set(MINIBOSS_SET, demo_still_set(room.creatures, 8, miniboss_cell));
    room.set(BLOB_SET, demo_still_set(room.creatures, 3, blob_cell));

    std::vector<MapPlacementDesc>& placed = room.room().screens[0].placements;
    const uint16_t f = uint16_t(room.first_flag + 4);
    // By the right wall, facing left: speed 0, 6 hit points, contact 2, flat
    // throws (pattern 1) every 60 +- 20 frames, bombs of 2; coins. Flat throws
    // stop at the low wall by the crossroads' landing; a lob would fly over it
    // onto a player standing there.
    placed.push_back(demo_placement_once(TYPE_MINIBOSS, {0, 1, 0, 6, 2, 0, 1, 60, 20, 2, 0}, 560, 400, f));
    // Dropping in at (480, 380), under the room's ledge, its 200 px body over x
    // 380..580 (from above it would land on the ledge). Strength 0, 24 hit
    // points, contact 3, experience 5; a copy every 240 frames, two at most, each
    // of speed 0, 2 hit points, contact 2, flat throws every 90 +- 20 frames,
    // bombs of 2.
    placed.push_back(demo_placement_once(TYPE_BLOB, {0, 1, 0, 24, 3, 5, 240, 2, 0, 2, 2, 1, 90, 20, 2}, 380, 300,
                                         uint16_t(f + 1)));
}
