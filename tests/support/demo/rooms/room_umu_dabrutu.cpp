// The room of the umu-dabrutu with its waves, and the ushum: one open screen. The
// umu-dabrutu floats on the right (set 160: a body, fins and the face as part 2,
// every sequence it plays: resting, moving with the dash's key 3, turning over
// six keys, summoning with its arms up at key 1, dying with a closed eye); the
// ushum enters from the right above it (set 156: the neck and three head cells;
// set 200: sixteen segments narrowing to the tail). The aura's and the waves'
// four 120 x 40 rows lie at the texels the creatures read them from, on the
// second area picture. Each placement has two actions, so that without item 63
// only the second runs and the creature comes back.
#include "support/demo/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_UMU = 132, TYPE_USHUM = 141;
constexpr uint16_t SET_UMU = 160, SET_HEAD = 156, SET_BODY = 200;

// Cells, relative to the block.
constexpr DemoRect UMU_BODY = {0, 0, 120, 110};
constexpr DemoRect UMU_FINS = {120, 0, 100, 30};
constexpr DemoRect UMU_FACE = {120, 40, 40, 30};
constexpr DemoRect UMU_FACE_SHUT = {170, 40, 40, 30};
constexpr DemoRect NECK = {230, 0, 40, 40};
constexpr DemoRect HEADS[3] = {{280, 0, 56, 44}, {340, 0, 56, 44}, {400, 0, 56, 44}};
constexpr DemoRect SEGMENT = {230, 60, 56, 56};
constexpr DemoRect SEGMENT_SMALL = {290, 60, 36, 36};
constexpr DemoRect TAIL_TIP = {330, 60, 32, 32};

// The aura rows on the whole second area picture.
constexpr int ROW_X = 544, ROW_Y = 768, ROW_W = 120, ROW_H = 40;

// A pose of the umu-dabrutu facing left: the body's lift, the fins' swing, the
// face's place, its cell.
struct Pose {
    int16_t lift;
    uint16_t fins;
    int16_t face_x;
    uint16_t face_cell;
};
MddKeySpec key(const Pose& p, bool right)
{
    auto x = [right](int16_t v) { return int16_t(right ? 180 - v : v); };
    auto a = [right](uint16_t v) { return uint16_t(right && v ? 360 - v : v); };
    return {4, 4,
            {{1, 1, x(90), int16_t(136 + p.lift), a(p.fins), right},
             {0, 0, x(90), int16_t(80 + p.lift), 0, right},
             {p.face_cell, 2, x(p.face_x), int16_t(66 + p.lift), 0, right}}};
}

MddFileDesc umu_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells = {demo_cell(p, UMU_BODY), demo_cell(p, UMU_FINS), demo_cell(p, UMU_FACE), demo_cell(p, UMU_FACE_SHUT)};
    const std::vector<Pose> uses[5] = {
        {{0, 0, 66, 2}, {-3, 8, 66, 2}, {-5, 0, 66, 2}},                                     // resting
        {{0, 10, 62, 2}, {-2, 20, 60, 2}, {0, 10, 62, 2}, {4, 30, 56, 2}},                   // moving, 3 the dash
        {{0, 0, 66, 2}, {0, 0, 74, 2}, {0, 0, 84, 2}, {0, 0, 96, 2}, {0, 0, 106, 2}, {0, 0, 114, 2}},  // turning
        {{4, 0, 66, 2}, {-10, 340, 66, 2}, {-6, 350, 66, 2}, {-2, 0, 66, 2}, {0, 0, 66, 2}},  // summoning
        {{10, 30, 66, 3}, {24, 50, 66, 3}},                                                   // dying
    };
    for (const std::vector<Pose>& use : uses)
        for (bool right : {false, true}) {
            MddSequenceSpec s{true, {}};
            for (const Pose& pose : use)
                s.keys.push_back(key(pose, right));
            d.sequences.push_back(s);
        }
    return d;
}

MddFileDesc head_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells = {demo_cell(p, NECK), demo_cell(p, HEADS[0]), demo_cell(p, HEADS[1]), demo_cell(p, HEADS[2])};
    MddSequenceSpec s{true, {}};
    for (uint16_t k = 0; k < 3; k++)
        s.keys.push_back({4, 4, {{0, 0, 70, 70, 0}, {uint16_t(1 + k), 1, 116, 70, 0}}});
    d.sequences.push_back(s);
    return d;
}

MddFileDesc body_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells = {demo_cell(p, SEGMENT), demo_cell(p, SEGMENT_SMALL), demo_cell(p, TAIL_TIP)};
    MddKeySpec k{4, 4, {}};
    for (uint8_t id = 0; id < 16; id++)
        k.parts.push_back({uint16_t(id < 14 ? 0 : id - 13), id, 0, 0, 0});
    d.sequences.push_back({true, {k}});
    return d;
}

void paint(const DemoPainter& p)
{
    p.blob(UMU_BODY.x, UMU_BODY.y, UMU_BODY.w, UMU_BODY.h, 150, 90, 170);
    p.blob(UMU_FINS.x, UMU_FINS.y, UMU_FINS.w, UMU_FINS.h, 110, 70, 150);
    p.blob(UMU_FACE.x, UMU_FACE.y, UMU_FACE.w, UMU_FACE.h, 230, 210, 120);
    p.rect(UMU_FACE.x + 8, UMU_FACE.y + 10, 10, 10, 30, 20, 20);  // the eye, looking left
    p.blob(UMU_FACE_SHUT.x, UMU_FACE_SHUT.y, UMU_FACE_SHUT.w, UMU_FACE_SHUT.h, 200, 180, 110);
    p.rect(UMU_FACE_SHUT.x + 6, UMU_FACE_SHUT.y + 14, 14, 3, 30, 20, 20);  // shut
    p.blob(NECK.x, NECK.y, NECK.w, NECK.h, 70, 140, 150);
    for (int k = 0; k < 3; k++) {
        const DemoRect& h = HEADS[k];
        p.blob(h.x, h.y, h.w, h.h, 80, 170, 170);
        p.rect(h.x + 40, h.y + 10, 6, 6, 250, 240, 90);       // an eye
        p.rect(h.x + 44, h.y + 26, 12, 4 + 4 * k, 40, 20, 30);  // the jaw opening
    }
    p.blob(SEGMENT.x, SEGMENT.y, SEGMENT.w, SEGMENT.h, 60, 130, 140);
    p.blob(SEGMENT_SMALL.x, SEGMENT_SMALL.y, SEGMENT_SMALL.w, SEGMENT_SMALL.h, 55, 120, 130);
    p.blob(TAIL_TIP.x, TAIL_TIP.y, TAIL_TIP.w, TAIL_TIP.h, 120, 200, 200);
}

// The four rows: a band of light across each, brightest in its middle, its
// ripples shifted from row to row so the cells shimmer as they change.
void paint_rows(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {ROW_X, ROW_Y, 4 * ROW_W, ROW_H});
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    for (int row = 0; row < 4; row++)
        for (int j = 0; j < ROW_H; j++)
            for (int i = 0; i < ROW_W; i++) {
                const float dy = float(2 * j - ROW_H) / float(ROW_H);
                const float ripple = 0.7f + 0.3f * std::sin(float(i) * 0.2f + float(row) * 1.6f);
                const float k = std::max(0.0f, 1.0f - dy * dy * 1.4f) * ripple;
                p.put(ROW_X + ROW_W * row + i, ROW_Y + j, uint8_t(120 * k), uint8_t(200 * k), uint8_t(255 * k));
            }
}

}  // namespace

void demo_room_umu_dabrutu(DemoRoom& room)
{
    MapRoomDesc& r = room.room();
    // Open, with the floor line at y 440.
    map_fill_cells(r, 2, 0, 62, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 31, 22, 0);

    const uint16_t f = room.first_flag;
    // p0 amount, p1 kind, p2 strength, p3 life, p4 contact, p5 value; the waves'
    // level, life and contact damage.
    MapPlacementDesc umu = demo_placement_once(TYPE_UMU, {2, 3, 1, 16, 2, 8, 1, 3, 2}, 400, 160, f);
    umu.actions.push_back({uint16_t(f + 1), 1, 0});
    r.screens[0].placements.push_back(umu);
    MapPlacementDesc ushum = demo_placement_once(TYPE_USHUM, {0, 3, 0, 10, 2, 8}, 20, 20, uint16_t(f + 2));
    ushum.actions.push_back({uint16_t(f + 3), 1, 0});
    r.screens[0].placements.push_back(ushum);

    room.set(SET_UMU, umu_set(room.creatures));
    room.set(SET_HEAD, head_set(room.creatures));
    room.set(SET_BODY, body_set(room.creatures));
    if (room.creatures.painting())
        paint(room.creatures);
    paint_rows(room);
}
