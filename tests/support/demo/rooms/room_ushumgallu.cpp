// The room of the ushumgallu and its attacks: one open screen with its floor at
// y 440, the serpent placed near the top so that it comes down into view. Its
// three sets are cut from the room's block: the body (set 164: wings as parts 0
// and 1, the torso as 2 and 3, coils as 10 and 13, the fireball as cell 33 and
// the charge as cell 34), the head (set 165, part 5) and the tail (set 201,
// parts 2..7, the tip 7 pointing down). The figure is 360 px wide, facing left
// at side 0 and mirrored at side 1; every family of the three sets is there:
// hovering, turning, the head's lunge and the defeated droop.
#include "support/demo/writers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE = 140;
constexpr uint16_t SET_BODY = 164, SET_HEAD = 165, SET_TAIL = 201;
constexpr int FIGURE_W = 360;
constexpr int16_t COLUMN_FLAG = 3160;  // the 27 floor columns' flags, outside the 20-flag blocks

// Cells, relative to the block.
constexpr DemoRect WING = {0, 0, 100, 56};
constexpr DemoRect TORSO = {100, 0, 56, 44};
constexpr DemoRect COIL = {160, 0, 44, 44};
// Drawn turned a quarter clockwise (part 5's angle 90): its bottom edge faces left.
constexpr DemoRect HEAD = {210, 0, 58, 72};
constexpr DemoRect TAIL[6] = {{290, 0, 36, 30}, {330, 0, 32, 28}, {366, 0, 28, 24},
                              {398, 0, 24, 20}, {426, 0, 20, 18}, {450, 0, 18, 22}};
constexpr DemoRect FIREBALL = {0, 70, 118, 118};
constexpr DemoRect CHARGE = {130, 70, 60, 60};

// A part facing left; mirrored for side 1 about the figure's width.
struct Part {
    uint16_t cell;
    uint8_t id;
    int16_t x, y;
    uint16_t angle;
};
MddKeySpec key(const std::vector<Part>& parts, bool right, uint8_t duration, uint8_t tween)
{
    MddKeySpec k{duration, tween, {}};
    for (const Part& p : parts)
        k.parts.push_back({p.cell, p.id, int16_t(right ? FIGURE_W - p.x : p.x), p.y,
                           uint16_t(right && p.angle ? 360 - p.angle : p.angle), right});
    return k;
}
// Every part's x drawn toward the figure's middle (0: as it is, 1: on the middle line).
std::vector<Part> narrowed(std::vector<Part> parts, float k)
{
    for (Part& p : parts)
        p.x = int16_t(float(p.x) + (float(FIGURE_W / 2) - float(p.x)) * k);
    return parts;
}

// The body's pose: the wing beat's lift (-1 up .. 1 down) and the droop of a defeat.
std::vector<Part> body(float beat, int droop = 0)
{
    const int16_t w = int16_t(16.0f * beat);
    const uint16_t a0 = uint16_t(beat < 0 ? 340 : beat > 0 ? 20 : 0);
    const uint16_t a1 = uint16_t(beat < 0 ? 350 : beat > 0 ? 15 : 0);
    return {{0, 0, 130, int16_t(52 + w + droop), a0}, {1, 1, 188, int16_t(46 + w + droop), a1},
            {2, 2, 112, int16_t(108 + droop / 2), 0},  {3, 3, 162, int16_t(102 + droop / 2), 0},
            {10, 10, 212, int16_t(112 + droop), 0},    {13, 13, 252, int16_t(120 + droop), 0}};
}
std::vector<Part> head(int dx, int dy, uint16_t angle)
{
    return {{5, 5, int16_t(52 + dx), int16_t(108 + dy), angle}};
}
std::vector<Part> tail(int droop = 0)
{
    const int16_t xs[6] = {288, 314, 334, 349, 358, 352};
    const int16_t ys[6] = {126, 132, 138, 145, 152, 160};
    std::vector<Part> parts;
    for (int i = 0; i < 6; i++)
        parts.push_back({uint16_t(2 + i), uint8_t(2 + i), xs[i], int16_t(ys[i] + droop), 0});
    return parts;
}

// A set's families 0..5: each of its three uses (hover, turn, lunge or defeat)
// facing left, then mirrored, its keys from the poses, each key lasting its
// frames and moving as long.
using Poses = std::vector<std::vector<Part>>;
struct Use {
    Poses keys;
    std::vector<uint8_t> frames;
};
void add_families(MddFileDesc& d, const Use (&uses)[3])
{
    for (const Use& u : uses)
        for (bool right : {false, true}) {
            MddSequenceSpec s{true, {}};
            for (size_t i = 0; i < u.keys.size(); i++)
                s.keys.push_back(key(u.keys[i], right, u.frames[i], u.frames[i]));
            d.sequences.push_back(s);
        }
}

// Hover keys last 17 frames at pace 1 (a quarter of the wing beat); the turn
// ends mirrored: narrowing past the middle line turns the figure round.
MddFileDesc body_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int i = 0; i < 33; i++)
        d.cells.push_back(demo_cell(p, i <= 1 ? WING : (i == 10 || i == 13) ? COIL : TORSO));
    d.cells.push_back(demo_cell(p, FIREBALL));
    d.cells.push_back(demo_cell(p, CHARGE));
    add_families(d, {{{body(-1), body(0), body(1), body(0)}, {8, 8, 8, 8}},
                     {{body(0), narrowed(body(0), 0.7f), narrowed(body(0), 2.0f)}, {6, 6, 6}},
                     {{body(1, 30), body(1, 60)}, {12, 12}}});
    return d;
}

// Turning, it looks down at key 1 (where the side flips) and over to the other
// side by key 3; lunging, it rears back, then strikes low through keys 2 and 3.
MddFileDesc head_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int i = 0; i < 6; i++)
        d.cells.push_back(demo_cell(p, HEAD));
    add_families(d, {{{head(0, 0, 90), head(0, 4, 95)}, {8, 8}},
                     {{head(0, 0, 90), head(128, -30, 180), head(200, -20, 220), head(256, 0, 270)}, {6, 6, 6, 6}},
                     {{head(14, -10, 100), head(24, -16, 110), head(-20, 24, 70), head(-26, 30, 62), head(0, 0, 90)},
                      {4, 4, 10, 10, 6}}});
    return d;
}

MddFileDesc tail_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int i = 0; i < 8; i++)
        d.cells.push_back(demo_cell(p, TAIL[i < 2 ? 0 : i - 2]));
    add_families(d, {{{tail(-4), tail(0), tail(4), tail(0)}, {8, 8, 8, 8}},
                     {{tail(0), narrowed(tail(0), 0.7f), narrowed(tail(0), 2.0f)}, {6, 6, 6}},
                     {{tail(30), tail(60)}, {12, 12}}});
    return d;
}

void paint(const DemoPainter& p)
{
    auto shade = [&p](const DemoRect& c, uint8_t r, uint8_t g, uint8_t b) { p.blob(c.x, c.y, c.w, c.h, r, g, b); };
    shade(WING, 110, 150, 120);
    for (int i = 0; i < 5; i++)  // the wing's ribs
        p.rect(WING.x + 10 + 18 * i, WING.y + 10, 3, 38, 60, 90, 70);
    shade(TORSO, 70, 130, 90);
    shade(COIL, 60, 115, 80);
    shade(HEAD, 90, 160, 100);
    p.rect(HEAD.x + 30, HEAD.y + 60, 10, 12, 120, 20, 20);  // the jaw
    p.rect(HEAD.x + 10, HEAD.y + 42, 8, 8, 250, 220, 60);   // an eye
    for (const DemoRect& c : TAIL)
        shade(c, 60, 120, 80);
    // The fireball: a hot core fading outward (drawn additively).
    for (int j = 0; j < FIREBALL.h; j++)
        for (int i = 0; i < FIREBALL.w; i++) {
            const float dx = float(i - 59) / 59.0f, dy = float(j - 59) / 59.0f;
            const float d = dx * dx + dy * dy;
            const float k = d < 1.0f ? 1.0f - d : 0.0f;
            p.put(FIREBALL.x + i, FIREBALL.y + j, uint8_t(255 * k), uint8_t(150 * k * k), uint8_t(30 * k * k * k));
        }
    // The charge: a ring of light with a bright core.
    for (int j = 0; j < CHARGE.h; j++)
        for (int i = 0; i < CHARGE.w; i++) {
            const float dx = float(i - 30) / 30.0f, dy = float(j - 30) / 30.0f;
            const float d = dx * dx + dy * dy;
            const float ring = d > 0.55f && d < 0.8f ? 1.0f : 0.0f;
            const float k = d < 1.0f ? std::max(ring, 1.0f - 3.0f * d) : 0.0f;
            p.put(CHARGE.x + i, CHARGE.y + j, uint8_t(240 * k), uint8_t(240 * k), uint8_t(255 * k));
        }
}

}  // namespace

void demo_room_ushumgallu(DemoRoom& room)
{
    MapRoomDesc& r = room.room();
    // Open, with the floor line at y 440.
    map_fill_cells(r, 2, 0, 62, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 31, 22, 0);

    // p0 drop amount, p1 drop kind, p2 strength, p3 life, p5 contact damage and
    // value, p6/p7 fireball speed and damage, p8..p10 orb, p11..p13 bomb, p14 the
    // first column flag. Without item 63 its defeat sets the second flag only and
    // it comes back; with it both, and the first keeps it away.
    const uint16_t f = room.first_flag;
    MapPlacementDesc p = demo_placement_once(TYPE, {0, 3, 2, 16, 0, 8, 0, 6, 0, 3, 8, 0, 3, 10, COLUMN_FLAG}, 200,
                                             40, f);
    p.actions.push_back({uint16_t(f + 1), 1, 0});
    r.screens[0].placements.push_back(p);

    room.set(SET_BODY, body_set(room.creatures));
    room.set(SET_HEAD, head_set(room.creatures));
    room.set(SET_TAIL, tail_set(room.creatures));
    if (room.creatures.painting())
        paint(room.creatures);
}
