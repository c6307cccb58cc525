// The room of the fly lord with its flies and afterimages, and buer: two open
// screens. On the first a nest stands on the floor at the left and a fly lord
// waits to the right, low enough for its glide to run along the lower half of its
// ellipse; on the second a buer walks the floor. Set 124 (the fly lord's true form
// and its two fly cells) and set 28 (buer) are cut from the room's block; the nest,
// swarm and transformation pictures lie at the texels the fly lord reads them from
// on the second area picture.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t SET_FRY = 124, SET_BUER = 28;
constexpr uint16_t TYPE_FRY = 84, TYPE_BUER = 42;

// The fly lord's model: thorax (part 5), head (part 0), abdomen (part 1), lower
// wings (parts 2 and 3), upper wing (part 4); cells 3 and 4 are the flies.
constexpr MddCellDesc THORAX = {0, 0, 40, 40, {}};
constexpr MddCellDesc HEAD = {40, 0, 32, 28, {}};
constexpr MddCellDesc ABDOMEN = {72, 0, 32, 46, {}};
constexpr MddCellDesc FLY_A = {104, 0, 10, 4, {}};
constexpr MddCellDesc FLY_B = {104, 6, 10, 4, {}};
constexpr MddCellDesc WING = {120, 0, 56, 30, {}};
constexpr MddCellDesc LOW_WING = {120, 32, 44, 24, {}};

// Buer's model: torso, head, leg, arm with its blade.
constexpr MddCellDesc TORSO = {0, 60, 60, 44, {}};
constexpr MddCellDesc BUER_HEAD = {60, 60, 34, 30, {}};
constexpr MddCellDesc LEG = {94, 60, 16, 34, {}};
constexpr MddCellDesc ARM = {110, 60, 70, 16, {}};

enum : uint8_t { P_HEAD = 0, P_ABDOMEN = 1, P_LOW_A = 2, P_LOW_B = 3, P_WING = 4, P_THORAX = 5 };
enum : uint8_t { B_TORSO = 0, B_HEAD = 1, B_LEG_A = 2, B_LEG_B = 3, B_ARM = 4 };

MddCellDesc at(MddCellDesc c, int ox, int oy)
{
    c.x = int16_t(c.x + ox);
    c.y = int16_t(c.y + oy);
    return c;
}

// One key of the fly lord, facing left (mirrored: facing right), the body bobbing by dy.
MddKeySpec fry_key(int dy, uint16_t wing, uint16_t low, bool right)
{
    auto x = [right](int v) { return int16_t(right ? 90 - v : v); };
    auto a = [right](uint16_t v) { return uint16_t(right && v ? 360 - v : v); };
    MddKeySpec k{4, 4, {}};
    k.parts.push_back({6, P_LOW_A, x(58), int16_t(40 + dy), a(low), right});
    k.parts.push_back({6, P_LOW_B, x(32), int16_t(40 + dy), a(uint16_t(360 - low)), right});
    k.parts.push_back({2, P_ABDOMEN, x(45), int16_t(66 + dy), 0, right});
    k.parts.push_back({0, P_THORAX, x(45), int16_t(45 + dy), 0, right});
    k.parts.push_back({5, P_WING, x(50), int16_t(26 + dy), a(wing), right});
    k.parts.push_back({1, P_HEAD, x(30), int16_t(28 + dy), 0, right});
    return k;
}

MddFileDesc fry_set(int ox, int oy)
{
    MddFileDesc d;
    for (const MddCellDesc& c : {THORAX, HEAD, ABDOMEN, FLY_A, FLY_B, WING, LOW_WING})
        d.cells.push_back(at(c, ox, oy));
    for (int s = 0; s < 6; s++) {
        const bool right = s == 1 || s == 3 || s == 5;
        MddSequenceSpec seq{true, {}};
        if (s < 2) {
            for (int dy : {0, 3, 0})
                seq.keys.push_back(fry_key(dy, 0, 20, right));
        } else if (s < 4) {
            // Turning: through a face-on key.
            const bool to_right = s == 2;
            seq.keys.push_back(fry_key(0, 0, 20, !to_right));
            seq.keys.push_back(fry_key(2, 0, 0, !to_right));
            seq.keys.push_back(fry_key(0, 0, 20, to_right));
        } else {
            // The wing poses: three beats of the upper and the lower wings.
            for (uint16_t w : {330, 0, 30})
                seq.keys.push_back(fry_key(0, w, uint16_t(w == 0 ? 0 : 360 - w), right));
        }
        d.sequences.push_back(seq);
    }
    return d;
}

// One key of buer, facing left (mirrored: facing right), its 200-pixel frame with
// the centre line at 100 and the feet at 80.
MddKeySpec buer_key(int stride, uint16_t arm, int arm_dx, bool right)
{
    auto x = [right](int v) { return int16_t(right ? 200 - v : v); };
    auto a = [right](uint16_t v) { return uint16_t(right && v ? 360 - v : v); };
    MddKeySpec k{6, 6, {}};
    k.parts.push_back({2, B_LEG_A, x(92 - stride), 62, 0, right});
    k.parts.push_back({2, B_LEG_B, x(108 + stride), 62, 0, right});
    k.parts.push_back({0, B_TORSO, x(100), 42, 0, right});
    k.parts.push_back({1, B_HEAD, x(82), 18, 0, right});
    k.parts.push_back({3, B_ARM, x(70 + arm_dx), 40, a(arm), right});
    return k;
}

MddFileDesc buer_set(int ox, int oy)
{
    MddFileDesc d;
    for (const MddCellDesc& c : {TORSO, BUER_HEAD, LEG, ARM})
        d.cells.push_back(at(c, ox, oy));
    for (int s = 0; s < 6; s++) {
        const bool right = s % 2 == 1;
        MddSequenceSpec seq{true, {}};
        if (s < 2) {
            for (int stride : {-6, 0, 6})
                seq.keys.push_back(buer_key(stride, 20, 0, right));
        } else if (s < 4) {
            seq.keys.push_back(buer_key(8, 0, -30, right));  // the strike: the blade held out in front
        } else {
            for (int stride : {10, 14})
                seq.keys.push_back(buer_key(stride, 300, -10, right));
        }
        d.sequences.push_back(seq);
    }
    return d;
}

void paint_models(const DemoPainter& p)
{
    p.blob(THORAX.x, THORAX.y, THORAX.width, THORAX.height, 60, 70, 40);
    p.blob(HEAD.x, HEAD.y, HEAD.width, HEAD.height, 80, 60, 40);
    p.blob(HEAD.x + 4, HEAD.y + 6, 12, 12, 200, 30, 30);  // the compound eye, facing left
    p.blob(ABDOMEN.x, ABDOMEN.y, ABDOMEN.width, ABDOMEN.height, 50, 60, 30);
    for (int i = 0; i < 4; i++)
        p.rect(ABDOMEN.x + 4, ABDOMEN.y + 8 + 9 * i, 24, 2, 120, 130, 60);
    for (const MddCellDesc* f : {&FLY_A, &FLY_B}) {
        p.rect(f->x, f->y, f->width, f->height, 0, 0, 0, 0);
        p.rect(f->x + 3, f->y + 1, 5, 3, 30, 30, 20);
        p.rect(f->x + (f == &FLY_A ? 0 : 6), f->y, 4, 1, 190, 200, 220);  // a wing up or down
    }
    for (const MddCellDesc* w : {&WING, &LOW_WING})
        for (int j = 0; j < w->height; j++)
            for (int i = 0; i < w->width; i++) {
                const float dx = float(2 * i - w->width) / float(w->width), dy = float(2 * j - w->height) / float(w->height);
                const bool in = dx * dx + dy * dy <= 1.0f;
                const bool vein = in && (i % 9 == 0 || j % 8 == 0);
                p.put(w->x + i, w->y + j, vein ? 90 : 180, vein ? 100 : 200, vein ? 80 : 230, in ? 170 : 0);
            }

    p.blob(TORSO.x, TORSO.y, TORSO.width, TORSO.height, 150, 90, 60);
    p.blob(BUER_HEAD.x, BUER_HEAD.y, BUER_HEAD.width, BUER_HEAD.height, 190, 120, 80);
    p.blob(BUER_HEAD.x + 4, BUER_HEAD.y + 8, 8, 8, 250, 230, 90);
    p.blob(LEG.x, LEG.y, LEG.width, LEG.height, 110, 70, 50);
    p.rect(ARM.x, ARM.y, ARM.width, ARM.height, 0, 0, 0, 0);
    p.blob(ARM.x + 40, ARM.y, 30, ARM.height, 150, 90, 60);
    p.rect(ARM.x, ARM.y + 6, 42, 4, 220, 220, 240);  // the blade, pointing left
}

// Texels already read by other rooms' creatures on the same picture.
struct Area {
    int x, y, w, h;
};
constexpr Area FOREIGN[] = {{786, 178, 12, 2}, {608, 184, 58, 24}};

bool foreign(int x, int y)
{
    for (const Area& a : FOREIGN)
        if (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h)
            return true;
    return false;
}

// A cloud of flies filling the rectangle's ellipse: dark specks with pale wing
// glints, `density` in 256 of the texels, a different scatter for each seed.
void flies(const DemoPainter& p, Area a, int density, unsigned seed, uint8_t tint = 40)
{
    unsigned s = seed * 2654435761u + 1u;
    for (int j = 0; j < a.h; j++)
        for (int i = 0; i < a.w; i++) {
            if (foreign(a.x + i, a.y + j))
                continue;
            s = s * 1103515245u + 12345u;
            const float dx = float(2 * i + 1 - a.w) / float(a.w), dy = float(2 * j + 1 - a.h) / float(a.h);
            const bool in = dx * dx + dy * dy <= 1.0f;
            const int roll = int((s >> 16) & 255u);
            if (!in || roll >= density)
                p.put(a.x + i, a.y + j, 0, 0, 0, 0);
            else if (roll < density / 5)
                p.put(a.x + i, a.y + j, 170, 180, 200);
            else
                p.put(a.x + i, a.y + j, tint, uint8_t(tint + 10), 20);
        }
}

// The swarm pictures at their fixed texels, claimed on the creature picture: the
// nest column's top and its four column pictures, the three wing clouds, five
// heads, three bodies and the four transformation pictures.
constexpr Area NEST_TOP = {500, 80, 40, 41}, HEADS[5] = {{320, 20, 60, 38}, {540, 80, 60, 40}, {600, 80, 60, 40},
                                                         {620, 220, 60, 40}, {680, 220, 80, 40}},
               BODIES[3] = {{320, 58, 60, 42}, {380, 60, 60, 42}, {440, 60, 60, 42}};
Area nest(int k) { return {500 + 40 * k, 120, 40, 40}; }
Area wings(int k) { return {520 + 80 * k, 160, 80, 60}; }
Area change(int k) { return k < 3 ? Area{760 + 80 * k, 140, 80, 80} : Area{920, 220, 80, 80}; }

void paint_fixed(const DemoRoom& room)
{
    std::vector<Area> all = {NEST_TOP};
    for (int k = 0; k < 4; k++)
        all.insert(all.end(), {nest(k), change(k)});
    for (int k = 0; k < 3; k++)
        all.insert(all.end(), {wings(k), BODIES[k]});
    all.insert(all.end(), std::begin(HEADS), std::end(HEADS));
    for (const Area& a : all)
        room.claim(DemoSheet::creatures, {a.x, a.y, a.w, a.h});
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    flies(p, NEST_TOP, 110, 1);
    for (int k = 0; k < 4; k++)
        flies(p, nest(k), 90 + 20 * k, unsigned(2 + k));
    for (int k = 0; k < 3; k++)
        flies(p, wings(k), 70 + 15 * k, unsigned(10 + k), 60);
    for (int k = 0; k < 5; k++) {
        flies(p, HEADS[k], 200, unsigned(20 + k), 30);
        // Two red eyes in the cloud: the head looks left.
        p.blob(HEADS[k].x + 12, HEADS[k].y + 12, 10, 8, 220, 40, 30);
        p.blob(HEADS[k].x + 26, HEADS[k].y + 12, 10, 8, 220, 40, 30);
    }
    for (int k = 0; k < 3; k++)
        flies(p, BODIES[k], 170, unsigned(30 + k), 50);
    for (int k = 0; k < 3; k++)
        flies(p, change(k), 150 + 30 * k, unsigned(40 + k), uint8_t(60 + 30 * k));
    flies(p, change(3), 250, 44, 160);
}

}  // namespace

void demo_room_fly_lord_buer(DemoRoom& room)
{
    const int ox = room.creatures.x, oy = room.creatures.y;
    room.set(SET_FRY, fry_set(ox, oy));
    room.set(SET_BUER, buer_set(ox, oy));
    if (room.creatures.painting())
        paint_models(room.creatures);
    paint_fixed(room);

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    std::vector<MapPlacementDesc>& first = r.screens[0].placements;
    // The nest: its column stands on the floor (its foot 120 below the placement).
    first.push_back(map_placement(TYPE_FRY, {0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 2, 0}, 120 / 20, 320 / 20));
    // The fly lord: drop amount 3 of kind 2, glide level 0, swarm 4 hit points and
    // contact 4, level 1, true form 8 hit points and contact 6, flies of level 1
    // with 1 hit point and 2 damage.
    first.push_back(
        demo_placement_once(TYPE_FRY, {1, 3, 2, 0, 4, 4, 1, 8, 6, 1, 1, 2, 0}, 440, 200, uint16_t(f + 1)));
    // Buer on the floor of the second screen: level 0, drop kind 2 of amount 3,
    // 8 hit points, contact 4, blade and leap 6.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_BUER, {0, 2, 3, 8, 4, 6, 0}, 640 + 200, 360, uint16_t(f + 2)));
}
