// The room of the ba, the floating eye (type 77) and the bennu: two screens. In
// the first a ba sleeps hanging from a perch low enough for a jumping blow, and
// a bennu walks the floor; in the second a floating eye is
// guarded by a flag that an area trigger at the room's right end sets, and a
// second bennu is placed flying. The cells are cut from the room's block: the
// ba's three sets 126..128 (body with its core as part 0 and the shot as cell 8,
// legs, wings), the puff (cell 11 of set 122) and the bennu's set 21. The pupil
// strip and the floating eye's quads lie at the texels the creatures read them
// from, on the second area picture.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t SET_BODY = 126, SET_LEGS = 127, SET_WINGS = 128, SET_EYE = 122, SET_BENNU = 21;
constexpr uint16_t TYPE_AREA_TRIGGER = 20, TYPE_BENNU = 40, TYPE_EYE = 77, TYPE_BA = 96;

// Cells, relative to the block. The bennu's sixteen frames in two rows, its shot's three.
constexpr int BENNU_W = 60, BENNU_H = 68;
constexpr MddCellDesc BENNU_SHOT = {480, 0, 14, 16, {}};
constexpr MddCellDesc TORSO = {0, 140, 70, 52, {}};
constexpr MddCellDesc CORE = {70, 140, 22, 22, {}};
constexpr MddCellDesc WING = {92, 140, 90, 44, {}};
constexpr MddCellDesc LEG = {182, 140, 20, 50, {}};
constexpr MddCellDesc BA_SHOT = {202, 140, 26, 8, {}};
// Above y 192 of the block: the band below holds the aura rows the umu-dabrutu
// reads by position.
constexpr MddCellDesc PUFF = {240, 140, 52, 52, {}};

MddCellDesc moved(MddCellDesc c, int ox, int oy)
{
    c.x = int16_t(c.x + ox);
    c.y = int16_t(c.y + oy);
    return c;
}

// ---- the ba: points relative to its model's origin (180 x 120) ----

// The body: the core (part 0) under the torso (part 1).
MddKeySpec body_key(int torso_y, int core_y, uint8_t duration, uint8_t tween)
{
    return {duration, tween, {{1, 0, 90, int16_t(core_y), 0}, {0, 1, 90, int16_t(torso_y), 0}}};
}

MddFileDesc body_set(int ox, int oy)
{
    MddFileDesc d;
    for (int i = 0; i < 8; i++)
        d.cells.push_back(moved(i == 1 ? CORE : TORSO, ox, oy));
    d.cells.push_back(moved(BA_SHOT, ox, oy));
    // Hover: a slow bob of four keys.
    MddSequenceSpec hover{true, {}};
    for (int dy : {0, 3, 6, 3})
        hover.keys.push_back(body_key(52 + dy, 84 + dy, 6, 6));
    // Asleep: hanging from the ceiling, the core at the pupil's place.
    MddSequenceSpec asleep{true, {body_key(28, 62, 30, 30)}};
    // The drop: unfolding over four keys, the third the fall, the fourth the catch.
    MddSequenceSpec drop{true, {body_key(32, 66, 2, 2), body_key(40, 74, 2, 2), body_key(50, 84, 4, 4),
                                body_key(52, 84, 10, 10)}};
    d.sequences = {hover, asleep, drop};
    return d;
}

// Two mirrored parts of one cell, at (x, y) and (180 - x, y), turned both ways.
MddKeySpec pair_key(int x, int y, uint16_t angle)
{
    const uint16_t mirrored = uint16_t(angle ? 360 - angle : 0);
    return {6, 6, {{0, 0, int16_t(x), int16_t(y), angle}, {0, 1, int16_t(180 - x), int16_t(y), mirrored, true}}};
}

MddFileDesc pair_set(const MddCellDesc& cell, int ox, int oy, const int (*keys)[3])
{
    MddFileDesc d;
    d.cells.push_back(moved(cell, ox, oy));
    MddSequenceSpec s{true, {}};
    for (int k = 0; k < 4; k++)
        s.keys.push_back(pair_key(keys[k][0], keys[k][1], uint16_t(keys[k][2])));
    d.sequences = {s};
    return d;
}

// The wings beat with the hover's keys; the legs sway a little.
constexpr int WING_KEYS[4][3] = {{46, 34, 330}, {44, 46, 0}, {46, 58, 30}, {44, 46, 0}};
constexpr int LEG_KEYS[4][3] = {{78, 108, 0}, {78, 110, 5}, {78, 112, 10}, {78, 110, 5}};

// ---- the bennu: sixteen frames of 60 x 68 and the shot's three ----

MddFileDesc bennu_set(int ox, int oy)
{
    MddFileDesc d;
    for (int i = 0; i < 16; i++)
        d.cells.push_back({int16_t(ox + BENNU_W * (i % 8)), int16_t(oy + BENNU_H * (i / 8)), BENNU_W, BENNU_H, {}});
    for (int i = 0; i < 3; i++)
        d.cells.push_back(moved(BENNU_SHOT, ox, oy + 16 * i));
    return d;
}

// The floating eye's set: only its puff (cell 11) is drawn from it.
MddFileDesc eye_set(int ox, int oy)
{
    MddFileDesc d;
    for (int i = 0; i < 12; i++)
        d.cells.push_back(moved(PUFF, ox, oy));
    return d;
}

void glow(const DemoPainter& p, const MddCellDesc& c, float r, float g, float b)
{
    for (int j = 0; j < c.height; j++)
        for (int i = 0; i < c.width; i++) {
            const float dx = (2.0f * float(i) + 1.0f - float(c.width)) / float(c.width);
            const float dy = (2.0f * float(j) + 1.0f - float(c.height)) / float(c.height);
            const float d = dx * dx + dy * dy;
            const float k = d < 1.0f ? 1.0f - d : 0.0f;
            p.put(c.x + i, c.y + j, uint8_t(r * k), uint8_t(g * k), uint8_t(b * k));
        }
}

// A bird of the bennu's frames: body, head and a wing whose height tells the frame.
void paint_bennu(const DemoPainter& p)
{
    for (int i = 0; i < 16; i++) {
        const int x = BENNU_W * (i % 8), y = BENNU_H * (i / 8);
        const bool dead = i >= 14, air = i >= 7 && i <= 13;
        p.rect(x, y, BENNU_W, BENNU_H, 0, 0, 0, 0);
        p.blob(x + 12, y + 24, 36, 28, dead ? 110 : 220, dead ? 90 : 120, 40);  // body
        p.blob(x + 6, y + 12, 18, 16, 240, 180, 60);                             // head, facing left
        p.rect(x + 2, y + 18, 6, 3, 250, 230, 120);                              // beak
        const int wing_y = air ? 10 + 10 * ((i - 7) % 3) : 28;
        p.blob(x + 26, y + wing_y, 30, 18, 250, 90, 30);
        if (!air && !dead)
            for (int leg : {22, 34})
                p.rect(x + leg + (i % 2) * 2, y + 52, 3, 16, 120, 80, 30);
    }
    for (int i = 0; i < 3; i++)
        glow(p, moved(BENNU_SHOT, 0, 16 * i), 255, 140 + 40 * i, 40);
}

void paint_ba(const DemoPainter& p)
{
    p.blob(TORSO.x, TORSO.y, TORSO.width, TORSO.height, 90, 110, 150);
    p.rect(TORSO.x + 28, TORSO.y + 4, 14, 6, 200, 200, 230);  // a crest
    p.blob(CORE.x, CORE.y, CORE.width, CORE.height, 230, 60, 70);
    p.blob(WING.x, WING.y, WING.width, WING.height, 70, 80, 120);
    for (int i = 0; i < 5; i++)
        p.rect(WING.x + 6 + 16 * i, WING.y + 20, 3, 20, 40, 50, 90);  // feathers
    p.blob(LEG.x, LEG.y, LEG.width, LEG.height, 60, 70, 90);
    glow(p, BA_SHOT, 120, 220, 255);
}

// Smoke: a soft grey ring.
void paint_puff(const DemoPainter& p)
{
    for (int j = 0; j < PUFF.height; j++)
        for (int i = 0; i < PUFF.width; i++) {
            const float r = float(PUFF.width) / 2.0f;
            const float dx = (float(i) - r) / r, dy = (float(j) - r) / r;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float k = d < 1.0f ? (1.0f - d) * (0.6f + 0.4f * std::sin(float(i + 2 * j) * 0.3f)) : 0.0f;
            p.put(PUFF.x + i, PUFF.y + j, uint8_t(200 * k), uint8_t(200 * k), uint8_t(210 * k), uint8_t(255 * k));
        }
}

// The texels the creatures read by position: the ba's pupil strip (12 x 2 at
// (786, 178)) and the floating eye's quads: three aura rings of 100 x 100 from
// (0, 300), its body (80 x 80 at (300, 300)), iris (40 x 40 at (380, 300)),
// pupil (12 x 12 at (304, 384)) and five eyelids at (420, 300..396) and (370, 378).
void paint_fixed(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {786, 178, 12, 2});
    room.claim(DemoSheet::creatures, {0, 300, 470, 100});
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    p.rect(786, 178, 12, 2, 20, 10, 10);

    p.rect(0, 300, 470, 100, 0, 0, 0, 0);
    for (int a = 0; a < 3; a++)
        for (int j = 0; j < 100; j++)
            for (int i = 0; i < 100; i++) {
                const float dx = float(i - 50), dy = float(j - 50);
                const float r = std::sqrt(dx * dx + dy * dy);
                const bool ray = (int(std::atan2(dy, dx) * 8.0f / 3.14159f) + a) % 2 == 0;
                const float ring = 1.0f - std::fabs(r - 42.0f) / 8.0f;
                const float k = r > 34.0f && r < 50.0f ? (ray ? 1.0f : 0.5f) * ring : 0.0f;
                p.put(100 * a + i, 300 + j, uint8_t(120 * k), uint8_t(80 * k), uint8_t(200 * k), uint8_t(255 * k));
            }
    p.blob(300, 300, 80, 80, 150, 140, 120);  // the body, a lumpy grey mass
    for (int i = 0; i < 6; i++)
        p.blob(306 + 11 * i, 306 + (i % 2) * 56, 14, 14, 110, 100, 90);
    p.blob(380, 300, 40, 40, 240, 240, 230);  // the iris: white with a yellow ring
    p.blob(388, 308, 24, 24, 220, 190, 40);
    p.blob(304, 384, 12, 12, 10, 10, 10);  // the pupil
    // The eyelids: shut (3) to open (0) leave less of the eye covered; the dead one droops.
    const int lid_h[5] = {22, 24, 24, 26, 22};
    const int lid_y[5] = {300, 322, 346, 370, 378};
    const int cover[5] = {4, 10, 16, 26, 14};
    for (int k = 0; k < 5; k++) {
        const int x = k == 4 ? 370 : 420, y = lid_y[k];
        for (int j = 0; j < lid_h[k]; j++)
            for (int i = 0; i < 50; i++) {
                const bool top = j < cover[k] * lid_h[k] / 26, rim = j == cover[k] * lid_h[k] / 26;
                if (top || rim)
                    p.put(x + i, y + j, rim ? 60 : 140, rim ? 40 : 120, rim ? 30 : 100);
            }
    }
}

}  // namespace

void demo_room_ba_bennu(DemoRoom& room)
{
    const int ox = room.creatures.x, oy = room.creatures.y;
    room.set(SET_BODY, body_set(ox, oy));
    room.set(SET_LEGS, pair_set(LEG, ox, oy, LEG_KEYS));
    room.set(SET_WINGS, pair_set(WING, ox, oy, WING_KEYS));
    room.set(SET_EYE, eye_set(ox, oy));
    room.set(SET_BENNU, bennu_set(ox, oy));
    if (room.creatures.painting()) {
        paint_bennu(room.creatures);
        paint_ba(room.creatures);
        paint_puff(room.creatures);
    }
    paint_fixed(room);

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    // The perch the ba hangs from: a pillar down from the ceiling, low enough for
    // a jumping blow to reach the sleeper's target.
    demo_roster_wall(r, 22, 0, 34, 28);

    const uint16_t f = room.first_flag;
    const uint16_t guard = uint16_t(f + 1);
    std::vector<MapPlacementDesc>& first = r.screens[0].placements;
    // p0 variant 0, p1 kind 2, level 0, life 6, contact 6 awake and 4 asleep, shots
    // of speed 0, 1 hit point and 4 damage.
    first.push_back(demo_placement_once(TYPE_BA, {0, 2, 0, 6, 6, 4, 0, 1, 4}, 180, 280, uint16_t(f + 2)));
    // Walking left on the floor: level 0, drop kind 2, 3 hit points, contact 4, shots of 3.
    first.push_back(demo_placement_once(TYPE_BENNU, {0, 0, 0, 2, 3, 4, 3, 0}, 500, 360, uint16_t(f + 4)));

    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    // Guarded by flag f + 1 until it holds 1: level 0, 4 hit points, contact 4.
    second.push_back(demo_placement_once(TYPE_EYE, {0, 0, 0, 4, 4, 0, int16_t(guard), 1}, 900, 160, uint16_t(f + 3)));
    // Placed flying, facing right.
    second.push_back(demo_placement_once(TYPE_BENNU, {1, 1, 0, 2, 3, 4, 3, 0}, 760, 120, uint16_t(f + 5)));
    // The player walking into the room's right end (4 x 12 tiles) sets the guard flag.
    second.push_back(map_placement(TYPE_AREA_TRIGGER, {0, 0, 0, 0, 4, 12}, 60, 16, {{guard, 1, 0}}));
}
