// The room of the anubis with its orb and the ugallu with its flame trail: two
// screens across. The left one holds the ugallu on its middle perch, with a ledge
// under each of its seven perches (the perch's y + 90, under the body's middle);
// the right one the anubis, dropping onto the floor at y 440. Both sets are cut
// from the room's block: the anubis (set 131) a standing jackal warrior of 21
// parts (part 20 the glow's anchor on its staff, drawn apart), its orb as cell 23;
// the ugallu (set 159) a winged lion of eight parts 200 px long, facing left and
// mirrored, its flames as cells 20..22. The anubis's glow lies at texel (880, 0)
// of the second area picture, where the creature reads it.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_ANUBIS = 107, TYPE_UGALLU = 134;
constexpr uint16_t SET_ANUBIS = 131, SET_UGALLU = 159;

// Anubis cells, relative to the block.
constexpr DemoRect JACKAL = {0, 0, 56, 56};
constexpr DemoRect TORSO = {60, 0, 64, 90};
constexpr DemoRect LIMB = {128, 0, 28, 60};
constexpr DemoRect STAFF = {160, 0, 16, 150};
constexpr DemoRect PLATE = {180, 0, 24, 24};
constexpr DemoRect ORB = {0, 160, 96, 96};
// Ugallu cells.
constexpr DemoRect LION_HEAD = {210, 0, 50, 46};
constexpr DemoRect LION_BODY = {264, 0, 110, 56};
constexpr DemoRect WING = {210, 60, 120, 60};
constexpr DemoRect PAW = {380, 0, 24, 36};
constexpr DemoRect TAIL = {410, 0, 60, 24};
constexpr DemoRect FLAME[3] = {{340, 130, 56, 40}, {400, 130, 56, 40}, {460, 130, 50, 40}};

constexpr int GLOW_X = 880, GLOW_Y = 0, GLOW_W = 104, GLOW_H = 56;

// ---- the anubis ----

// One pose: how far it crouches, its staff's angle, its arms' lift, a lean.
struct Stance {
    int crouch = 0;
    uint16_t staff = 350;
    int lift = 0;
    int lean = 0;
};

MddKeySpec anubis_key(const Stance& s, uint8_t frames)
{
    MddKeySpec k{frames, frames, {}};
    const int c = s.crouch, l = s.lean;
    auto part = [&k](uint16_t cell, uint8_t id, int x, int y, uint16_t angle = 0) {
        k.parts.push_back({cell, id, int16_t(x), int16_t(y), angle});
    };
    // Legs and feet first (behind), then the body, the arms, the head and the staff.
    part(4, 13, 140, 180 + c / 2, 0);
    part(4, 16, 190, 180 + c / 2, 0);
    for (int i = 0; i < 4; i++)  // greaves and feet
        part(2, uint8_t(3 + i), 130 + 60 * (i % 2), 196 + (i / 2) * 6, 0);
    part(1, 2, 165 + l, 120 + c, 0);
    for (int i = 0; i < 4; i++)  // the belt's plates
        part(5, uint8_t(7 + i), 140 + l + 16 * i, 160 + c, 0);
    part(4, 11, 130 + l, 100 + c - s.lift, uint16_t(s.lift > 0 ? 330 : 10));
    part(4, 14, 200 + l, 100 + c, 350);
    part(4, 12, 105 + l, 130 + c - 2 * s.lift, uint16_t(s.lift > 0 ? 300 : 20));
    part(4, 15, 222 + l, 136 + c, 340);
    part(0, 0, 150 + l, 50 + c, 0);
    for (int i = 0; i < 3; i++)  // the collar
        part(5, uint8_t(17 + i), 140 + l + 18 * i, 80 + c, 0);
    part(3, 10, 85 + l, 120 + c - 2 * s.lift, s.staff);
    part(5, 1, 170 + l, 70 + c, 0);  // the collar's clasp
    // The glow's anchor on the staff's head: never drawn as a body part.
    part(5, 20, 80 + l, 55 + c - 2 * s.lift, s.staff);
    return k;
}

MddSequenceSpec anubis_sequence(const std::vector<Stance>& keys, uint8_t frames)
{
    MddSequenceSpec s{true, {}};
    for (const Stance& st : keys)
        s.keys.push_back(anubis_key(st, frames));
    return s;
}

MddFileDesc anubis_set(const DemoPainter& p)
{
    MddFileDesc d;
    const DemoRect cells[6] = {JACKAL, TORSO, TORSO, STAFF, LIMB, PLATE};
    for (int i = 0; i < 23; i++)
        d.cells.push_back(demo_cell(p, cells[i < 6 ? i : 5]));
    d.cells[2] = demo_cell(p, {TORSO.x + 8, TORSO.y + 60, 40, 30});  // the greaves
    d.cells.push_back(demo_cell(p, ORB));
    const Stance stand{}, bob{4}, low{20, 300, 10}, high{0, 20, 30}, wind{10, 280, 20, 20};
    const Stance dash{16, 270, 10, -20}, crouch{30}, up{-10, 330, 20}, cast{0, 0, 40}, fallen{60, 280, 0, 10};
    d.sequences = {
        anubis_sequence({stand, bob, stand, bob, stand, bob}, 8),                      // 0 stand
        anubis_sequence({stand, wind, low, stand}, 6),                                  // 1 low strike
        anubis_sequence({stand, wind, high, high, low, stand}, 6),                      // 2 high strike
        anubis_sequence({stand, wind, wind}, 8),                                        // 3 wind-up
        anubis_sequence({dash, dash, dash, dash, dash, dash, dash, stand}, 5),          // 4 charge
        anubis_sequence({stand, crouch, stand, bob, stand}, 6),                         // 5 step
        anubis_sequence({crouch, up, up, up, up, crouch, crouch, stand}, 6),            // 6 leap right
        anubis_sequence({crouch, up, up, up, up, up, up, up, crouch, crouch, stand}, 5),  // 7 leap left
        anubis_sequence({stand, cast}, 8),                                              // 8 cast
        anubis_sequence({cast, cast, cast}, 10),                                        // 9 channel
        anubis_sequence({up, up, up, up}, 6),                                           // 10 drop
        anubis_sequence({crouch, crouch, crouch, bob, stand, stand}, 6),                // 11 landing
        anubis_sequence({crouch, fallen}, 20),                                          // 12 defeat
        anubis_sequence({stand, bob, crouch, fallen}, 4),                               // 13 body poses
    };
    return d;
}

// ---- the ugallu ----

// A pose facing left (head at the left): the wings' beat and the body's tilt.
MddKeySpec ugallu_key(int beat, int tilt, bool right, uint8_t frames)
{
    MddKeySpec k{frames, frames, {}};
    auto part = [&](uint16_t cell, uint8_t id, int x, int y, uint16_t angle = 0) {
        const uint16_t a = uint16_t(right && angle ? 360 - angle : angle);
        k.parts.push_back({cell, id, int16_t(right ? 200 - x : x), int16_t(y), a, right});
    };
    part(4, 12, 80, 84 + tilt / 2);
    part(4, 13, 130, 84 - tilt / 2);
    part(5, 1, 180, 40 - tilt, 20);
    part(1, 2, 100, 55);
    part(4, 11, 50, 80 + tilt);
    part(4, 14, 160, 80 - tilt);
    part(2, 7, 110, 20 - 12 * beat, uint16_t(beat > 0 ? 345 : beat < 0 ? 15 : 0));
    part(0, 0, 30, 36 + tilt, 0);
    return k;
}

MddFileDesc ugallu_set(const DemoPainter& p)
{
    MddFileDesc d;
    const DemoRect cells[6] = {LION_HEAD, LION_BODY, WING, LION_BODY, PAW, TAIL};
    for (int i = 0; i < 20; i++)
        d.cells.push_back(demo_cell(p, cells[i < 6 ? i : 4]));
    for (const DemoRect& f : FLAME)
        d.cells.push_back(demo_cell(p, f));
    // Every pair of sequences 0..15 of six keys; the beat and tilt by use.
    for (int s = 0; s < 16; s++) {
        const int use = s / 2;
        for (bool right : {false, true}) {
            MddSequenceSpec seq{true, {}};
            for (int k = 0; k < 6; k++) {
                const int beat = use == 3 ? 0 : (k % 2 == 0 ? 1 : -1);  // the dash glides
                const int tilt = use == 6 ? 6 + 3 * k : use == 2 ? 4 : 0;  // the defeat sags, the charge crouches
                seq.keys.push_back(ugallu_key(beat, tilt, right, use == 3 ? 4 : 6));
            }
            d.sequences.push_back(seq);
        }
    }
    return d;
}

// ---- painting ----

void paint(const DemoPainter& p)
{
    auto shade = [&p](const DemoRect& c, uint8_t r, uint8_t g, uint8_t b) { p.blob(c.x, c.y, c.w, c.h, r, g, b); };
    shade(JACKAL, 30, 30, 40);
    p.rect(JACKAL.x + 4, JACKAL.y + 24, 18, 8, 30, 30, 40);     // the muzzle
    p.rect(JACKAL.x + 16, JACKAL.y + 2, 8, 18, 40, 40, 55);     // an ear
    p.rect(JACKAL.x + 20, JACKAL.y + 20, 6, 4, 250, 200, 40);   // the eye
    shade(TORSO, 40, 40, 55);
    p.rect(TORSO.x + 8, TORSO.y + 6, 48, 10, 210, 170, 60);      // the gold collar
    shade(LIMB, 35, 35, 50);
    p.rect(LIMB.x + 4, LIMB.y + 40, 20, 6, 210, 170, 60);
    p.rect(STAFF.x + 5, STAFF.y, 6, STAFF.h, 160, 120, 50);
    p.rect(STAFF.x, STAFF.y, STAFF.w, 20, 230, 200, 90);        // the staff's head
    shade(PLATE, 200, 160, 60);
    // The orb: a violet ring round a bright core (drawn additively).
    for (int j = 0; j < ORB.h; j++)
        for (int i = 0; i < ORB.w; i++) {
            const float dx = float(i - 48) / 48.0f, dy = float(j - 48) / 48.0f;
            const float d = dx * dx + dy * dy;
            const float ring = d > 0.45f && d < 0.65f ? 0.8f : 0.0f;
            const float k = d < 1.0f ? std::max(ring, 1.0f - 2.5f * d) : 0.0f;
            p.put(ORB.x + i, ORB.y + j, uint8_t(200 * k), uint8_t(80 * k), uint8_t(255 * k));
        }

    shade(LION_HEAD, 190, 140, 70);
    p.rect(LION_HEAD.x + 6, LION_HEAD.y + 14, 6, 5, 240, 40, 20);  // the eye
    shade(LION_BODY, 180, 130, 60);
    shade(WING, 150, 110, 90);
    for (int i = 0; i < 5; i++)  // the feathers
        p.rect(WING.x + 10 + 22 * i, WING.y + 30, 14, 26, 120, 80, 70);
    shade(PAW, 170, 120, 60);
    shade(TAIL, 160, 110, 50);
    for (int f = 0; f < 3; f++) {
        const DemoRect& c = FLAME[f];
        for (int j = 0; j < c.h; j++)
            for (int i = 0; i < c.w; i++) {
                const float dx = float(i - c.w / 2) / float(c.w / 2), dy = float(j - c.h / 2) / float(c.h / 2);
                const float wobble = 0.15f * std::sin(float(i) * 0.4f + float(f) * 2.0f);
                const float d = dx * dx + (dy + wobble) * (dy + wobble) * 1.3f;
                const float k = d < 1.0f ? 1.0f - d : 0.0f;
                p.put(c.x + i, c.y + j, uint8_t(255 * k), uint8_t(160 * k * k), uint8_t(40 * k * k * k));
            }
    }
}

// The glow the anubis reads by position: a soft gold halo.
void paint_fixed(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {GLOW_X, GLOW_Y, GLOW_W, GLOW_H});
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    for (int j = 0; j < GLOW_H; j++)
        for (int i = 0; i < GLOW_W; i++) {
            const float dx = float(i - GLOW_W / 2) / float(GLOW_W / 2), dy = float(j - GLOW_H / 2) / float(GLOW_H / 2);
            const float d = dx * dx + dy * dy;
            const float k = d < 1.0f ? (1.0f - d) * (1.0f - d) : 0.0f;
            p.put(GLOW_X + i, GLOW_Y + j, uint8_t(255 * k), uint8_t(220 * k), uint8_t(120 * k));
        }
}

// The ugallu's perches (screen points) and a ledge under each, under the body's middle.
struct Perch {
    int x, y;
};
constexpr Perch PERCHES[7] = {{220, 30}, {220, 190}, {220, 350}, {60, 110}, {60, 270}, {380, 110}, {380, 270}};

}  // namespace

void demo_room_anubis_ugallu(DemoRoom& room)
{
    room.set(SET_ANUBIS, anubis_set(room.creatures));
    room.set(SET_UGALLU, ugallu_set(room.creatures));
    if (room.creatures.painting())
        paint(room.creatures);
    paint_fixed(room);

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    // Ledges of one cell row (10 px) from body x + 60 to + 140; perch 2's is the floor.
    for (const Perch& p : PERCHES)
        if (p.y + 90 < 440)
            demo_roster_wall(r, (p.x + 60) / 10, (p.y + 90) / 10, (p.x + 140) / 10, (p.y + 90) / 10 + 1);

    const uint16_t f = room.first_flag;
    // The ugallu on perch 1 (the creator lowers it by 10): level 2, 12 hit points,
    // contact 6 and experience 6, dash damage 8, two crossings. Its two actions:
    // without item 63 only the second is applied and it comes back.
    r.screens[0].placements.push_back(map_placement(TYPE_UGALLU, {0, 3, 2, 12, 0, 6, 0, 8, 2}, 220 / 20, 180 / 20,
                                                    {{uint16_t(f + 1), 1, 0}, {uint16_t(f + 2), 1, 0}}));
    // The anubis: level 2, 20 hit points, contact 6, 10 in the leap left,
    // experience 20, the orb (level 1, 4 every 30 frames, or 2 every 60 with item
    // 54), its staff 12. Its defeat sets the first flag.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_ANUBIS, {0, 3, 2, 20, 6, 10, 20, 1, 30, 4, 60, 2, 12}, 640 + 300, 300, f));
}
