// The room of the follower-guarded model creatures: two screens over one floor.
// The first holds the hekaton, floating mid-screen with its hands, and the
// kamaitachi, which appears at either side of whatever screen is in view; the
// second has a ledge on its left where the kuusarikku starts its walk on the
// floor below. Cut from the room's block of the creature sheet:
//   hekaton body (set 107)   body 112 x 100 (part 0), head 40 x 40 (part 1); cell 14
//                            the flying hand, 32 x 32
//   hekaton hands (set 112)  two hands of 30 x 30 swaying at the body's sides
//   kamaitachi (set 129)     body 100 x 60 (part 0), head 40 x 30, tail root (part 2);
//                            cells 17..20 the sickle, 40 x 40
//   its wipe (set 130)       one tall streak of 60 x 120, sequences 0..3, keys 0..6
//   kuusarikku (set 155)     body, head and legs (parts 0..10), the wings (parts 11
//                            and 12) with the wing pictures of sequences 10 and 11
// The halo, the dash streak, the tail's frames and the glow's rays and ring lie
// at the texels the creatures read them from, on the second area picture.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_HEKATON = 69, TYPE_KAMAITACHI = 103, TYPE_KUUSARIKKU = 135;
constexpr uint16_t SET_HEKATON = 107, SET_HANDS = 112, SET_KAMAITACHI = 129, SET_WIPE = 130, SET_KUUSARIKKU = 155;

constexpr DemoRect H_BODY = {0, 0, 112, 100}, H_HEAD = {112, 0, 40, 40}, H_HAND = {152, 0, 32, 32},
                   H_SIDE_HAND = {184, 0, 30, 30};
constexpr DemoRect K_BODY = {220, 0, 100, 60}, K_HEAD = {320, 0, 40, 30}, K_ROOT = {360, 0, 10, 10},
                   K_WIPE = {160, 100, 60, 120};
DemoRect sickle_cell(int k)
{
    return {40 * k, 100, 40, 40};
}
constexpr DemoRect U_BODY = {220, 100, 60, 40}, U_HEAD = {280, 100, 30, 30}, U_LEGS = {310, 100, 50, 20};
DemoRect wing_cell(int k)
{
    return {220 + 40 * k, 140, 40, 36};
}

MddCellDesc at(const DemoPainter& p, DemoRect r)
{
    return demo_cell(p, r);
}

// The hekaton: the body breathing over two keys of sequence 0.
MddFileDesc hekaton_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int i = 0; i < 14; i++)
        d.cells.push_back(at(p, i == 1 ? H_HEAD : H_BODY));
    d.cells.push_back(at(p, H_HAND));
    MddSequenceSpec s{true, {}};
    s.keys.push_back({20, 20, {{0, 0, 56, 56, 0}, {1, 1, 56, 18, 0}}});
    s.keys.push_back({20, 20, {{0, 0, 56, 52, 0}, {1, 1, 56, 14, 8}}});
    d.sequences.push_back(s);
    return d;
}

MddFileDesc hands_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells.push_back(at(p, H_SIDE_HAND));
    MddSequenceSpec s{true, {}};
    s.keys.push_back({15, 15, {{0, 0, 8, 70, 0}, {0, 1, 104, 70, 0, true}}});
    s.keys.push_back({15, 15, {{0, 0, 4, 62, 20}, {0, 1, 108, 62, 340, true}}});
    d.sequences.push_back(s);
    return d;
}

// The kamaitachi: ten sequences (left, then right) of four keys; the dash
// sequences lunge forward, the defeat ones sink.
MddFileDesc kamaitachi_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int i = 0; i < 17; i++)
        d.cells.push_back(at(p, i == 1 ? K_HEAD : i == 2 ? K_ROOT : K_BODY));
    for (int k = 0; k < 4; k++)
        d.cells.push_back(at(p, sickle_cell(k)));
    for (int s = 0; s < 10; s++) {
        const bool right = s % 2 == 1;
        auto x = [right](int v) { return int16_t(right ? 160 - v : v); };
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 4; k++) {
            const int lunge = s >= 4 && s <= 7 ? 6 * k : 0;
            const int sink = s >= 8 ? 10 * k : 0;
            const int bob = (k % 2) * 3;
            seq.keys.push_back({4, 4,
                                {{0, 0, x(80 - lunge), int16_t(80 + bob + sink), 0, right},
                                 {1, 1, x(40 - lunge), int16_t(62 + bob + sink), 0, right},
                                 {2, 2, x(130 - lunge), int16_t(86 + sink), 0, right}}});
        }
        d.sequences.push_back(seq);
    }
    return d;
}

MddFileDesc wipe_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells.push_back(at(p, K_WIPE));
    for (int s = 0; s < 4; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 7; k++)
            seq.keys.push_back({3, 3, {{0, 0, int16_t(30 + 6 * k), 60, uint16_t(k * 10), s % 2 == 1}}});
        d.sequences.push_back(seq);
    }
    return d;
}

// The kuusarikku: parts 0..10 body, head and legs, 11 the back wing and 12 the
// front one; sequences 10 and 11 hold the three wing pictures.
MddFileDesc kuusarikku_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells.push_back(at(p, U_BODY));
    d.cells.push_back(at(p, U_HEAD));
    d.cells.push_back(at(p, U_LEGS));
    for (int k = 0; k < 6; k++)
        d.cells.push_back(at(p, wing_cell(k)));  // 3..8: left wings 0..2, right wings 0..2
    for (int s = 0; s < 12; s++) {
        const bool right = s % 2 == 1;
        auto x = [right](int v) { return int16_t(right ? 110 - v : v); };
        const bool flying = s == 6 || s == 7, fallen = s == 8 || s == 9;
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 6; k++) {
            const int step = (k % 2) * 4;
            std::vector<MddPartSpec> parts;
            for (uint8_t id = 2; id <= 10; id++)  // the legs, one cell for the nine of them
                parts.push_back({2, id, x(40 + 4 * (id - 2)), int16_t(fallen ? 100 : 98 - (id % 2) * step), 0, right});
            parts.push_back({0, 0, x(55), int16_t(fallen ? 92 : flying ? 78 : 80), uint16_t(fallen ? 10 : 0), right});
            parts.push_back({1, 1, x(28), int16_t(fallen ? 96 : 68 - step / 2), 0, right});
            const uint16_t wing = uint16_t(3 + (right ? 3 : 0) + (s >= 10 ? k % 3 : 0));
            parts.insert(parts.begin(), {wing, 11, x(62), int16_t(fallen ? 90 : 60), uint16_t(right ? 350 : 10), right});
            parts.push_back({wing, 12, x(50), int16_t(fallen ? 94 : 64), uint16_t(right ? 10 : 350), right});
            seq.keys.push_back({10, 10, parts});
        }
        d.sequences.push_back(seq);
    }
    return d;
}

void paint_cells(const DemoPainter& p)
{
    p.blob(H_BODY.x, H_BODY.y, H_BODY.w, H_BODY.h, 150, 120, 100);
    p.blob(H_HEAD.x, H_HEAD.y, H_HEAD.w, H_HEAD.h, 180, 150, 120);
    p.rect(H_HEAD.x + 10, H_HEAD.y + 14, 6, 6, 255, 60, 40);
    p.rect(H_HEAD.x + 24, H_HEAD.y + 14, 6, 6, 255, 60, 40);
    p.glow(H_HAND.x, H_HAND.y, H_HAND.w, H_HAND.h, 255, 160, 80);
    p.blob(H_SIDE_HAND.x, H_SIDE_HAND.y, H_SIDE_HAND.w, H_SIDE_HAND.h, 170, 140, 110);

    p.blob(K_BODY.x, K_BODY.y, K_BODY.w, K_BODY.h, 200, 190, 160);
    p.blob(K_HEAD.x, K_HEAD.y, K_HEAD.w, K_HEAD.h, 220, 210, 180);
    p.rect(K_HEAD.x + 8, K_HEAD.y + 10, 5, 4, 40, 40, 40);
    p.blob(K_ROOT.x, K_ROOT.y, K_ROOT.w, K_ROOT.h, 200, 190, 160);
    for (int k = 0; k < 4; k++) {
        const DemoRect c = sickle_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0);
        // A crescent blade turned a quarter further in each frame.
        for (int j = 0; j < c.h; j++)
            for (int i = 0; i < c.w; i++) {
                const float dx = float(i - 20), dy = float(j - 20);
                const float a = std::atan2(dy, dx) + float(k) * 1.5708f;
                const float r = std::sqrt(dx * dx + dy * dy);
                if (r > 12.0f && r < 19.0f && std::sin(a) > 0.2f)
                    p.put(c.x + i, c.y + j, 200, 230, 255);
            }
    }
    p.glow(K_WIPE.x, K_WIPE.y, K_WIPE.w, K_WIPE.h, 120, 200, 255);

    p.blob(U_BODY.x, U_BODY.y, U_BODY.w, U_BODY.h, 110, 90, 70);
    p.blob(U_HEAD.x, U_HEAD.y, U_HEAD.w, U_HEAD.h, 130, 110, 80);
    p.rect(U_HEAD.x + 6, U_HEAD.y + 10, 5, 5, 255, 220, 60);
    p.blob(U_LEGS.x, U_LEGS.y, U_LEGS.w, U_LEGS.h, 90, 70, 50);
    for (int k = 0; k < 6; k++) {
        const DemoRect c = wing_cell(k);
        const int lift = (k % 3) * 8;
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0);
        p.glow(c.x, c.y + lift / 2, c.w, c.h - lift, 200, 120, 60);
    }
}

// The texels the creatures read by position, claimed on the creature picture:
// the hekaton's halo, the kamaitachi's streak and its tail's three frames, the
// kuusarikku's four ray frames and its ring.
constexpr DemoRect HALO = {448, 180, 112, 100}, STREAK = {400, 180, 220, 12}, TAIL = {748, 138, 60, 22},
                   RAYS = {0, 360, 480, 60}, RING = {620, 270, 100, 100};

void paint_fixed(const DemoRoom& room)
{
    for (DemoRect r : {HALO, STREAK, TAIL, RAYS, RING})
        room.claim(DemoSheet::creatures, r);
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    for (DemoRect r : {HALO, STREAK, TAIL, RAYS, RING})
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
    // The hekaton's halo (112 x 100 at (448, 180)): a dark ring, drawn subtracting.
    for (int j = 0; j < 100; j++)
        for (int i = 0; i < 112; i++) {
            const float dx = float(i - 56) / 56.0f, dy = float(j - 50) / 50.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 1.0f && (int(std::atan2(dy, dx) * 4.0f) % 2 == 0 || d > 0.8f))
                p.put(448 + i, 180 + j, uint8_t(120 * d), uint8_t(120 * d), uint8_t(150 * d));
        }
    // The kamaitachi's streak (220 x 12 at (400, 180)), brighter at its head.
    for (int j = 0; j < 12; j++)
        for (int i = 0; i < 220; i++) {
            const float k = (1.0f - std::fabs(float(j) - 5.5f) / 6.0f) * (0.3f + 0.7f * float(i) / 220.0f);
            p.put(400 + i, 180 + j, uint8_t(180 * k), uint8_t(230 * k), uint8_t(255 * k));
        }
    // The tail's three frames (20 x 22 from (748, 138)).
    for (int f = 0; f < 3; f++)
        for (int j = 0; j < 22; j++)
            for (int i = 0; i < 20; i++) {
                const float dx = float(i - 10) / 10.0f, dy = float(j - 11) / 11.0f;
                const float d = dx * dx + dy * dy;
                const float k = d < 1.0f ? (1.0f - d) * (0.6f + 0.2f * float(f)) : 0.0f;
                p.put(748 + 20 * f + i, 138 + j, uint8_t(255 * k), uint8_t(200 * k), uint8_t(120 * k));
            }
    // The kuusarikku's glow: four ray frames (120 x 60 from (0, 360)) and the ring
    // (100 x 100 at (620, 270)).
    for (int f = 0; f < 4; f++)
        for (int j = 0; j < 60; j++)
            for (int i = 0; i < 120; i++) {
                const float dx = float(i - 60) / 60.0f, dy = float(j - 30) / (6.0f + 2.0f * float(f));
                const float k = std::max(0.0f, 1.0f - dx * dx) * std::max(0.0f, 1.0f - dy * dy);
                p.put(120 * f + i, 360 + j, uint8_t(255 * k), uint8_t(220 * k), uint8_t(140 * k));
            }
    for (int j = 0; j < 100; j++)
        for (int i = 0; i < 100; i++) {
            const float r = std::hypot(float(i - 50), float(j - 50));
            const bool band = r > 38.0f && r < 48.0f;
            const bool spoke = band && (int(i + j) / 10) % 2 == 0;
            if (band)
                p.put(620 + i, 270 + j, uint8_t(spoke ? 255 : 160), uint8_t(spoke ? 230 : 120), 60);
        }
}

}  // namespace

void demo_room_guarded_models(DemoRoom& room)
{
    room.set(SET_HEKATON, hekaton_set(room.creatures));
    room.set(SET_HANDS, hands_set(room.creatures));
    room.set(SET_KAMAITACHI, kamaitachi_set(room.creatures));
    room.set(SET_WIPE, wipe_set(room.creatures));
    room.set(SET_KUUSARIKKU, kuusarikku_set(room.creatures));
    if (room.creatures.painting())
        paint_cells(room.creatures);
    paint_fixed(room);

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    // A ledge on the second screen's left, 100 pixels above the floor.
    demo_roster_wall(r, 64 + 4, 34, 64 + 20, 36);

    const uint16_t f = room.first_flag;
    // All three on the second screen: the first holds where the diving pool's
    // doorway lands a player, which the hekaton's hands and the kamaitachi's
    // dashes would reach from there.
    // The hekaton: S 0, a drop of kind 1, 16 hit points, contact 4, hands of
    // level 2 with 2 hit points hurting 3.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_HEKATON, {0, 1, 0, 16, 4, 0, 2, 2, 3}, 640 + 260, 120, f));
    // The kamaitachi over the ledge: level 2, 8 hit points, contact 3, dash 5,
    // sickles of level 1 hurting 3.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_KAMAITACHI, {1, 1, 2, 8, 3, 5, 0, 1, 3}, 640 + 100, 300, uint16_t(f + 1)));
    // The kuusarikku on the second screen's floor: strength 2, 12 hit points,
    // contact 4, 6 while charged.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_KUUSARIKKU, {1, 1, 2, 12, 4, 0, 0, 6}, 640 + 380, 340, uint16_t(f + 2)));
}
