// Guardian 8's set and picture, its arena's rooms, the hall gate's values and
// the key items in hall room 11.
#include "support/demo/guardian8.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "support/demo/player_sheet.h"
#include "support/demo/rosters.h"
#include "support/demo/world.h"
#include "support/demo/writers.h"

namespace {

enum : int { HOLD = 10, TWEEN = 10, KEYS = 3, CELLS = 16, ROBE_CELL = 5, DULL_ROBE_CELL = 6 };
enum : uint16_t {
    TILE_ALPHA = 1 << 11,
    TILE_ADDED = 2 << 11,  // added onto what lies under it
    // The area sheet's darkest row (ids 100..149) runs through seven greys
    // over and over, from id 100: 33, 38, 43, 48, 53, 23 and 28.
    TILE_DARK_ROW = 100,
    DARK_SHADES = 7,
    TILE_BLACK = 105,     // 23: the arena's pillars, with the next one
    TILE_NEAR_BLACK = 106,  // 28
    TILE_DARK_FLOOR = 100,  // 33: the floor's face and the ceiling
    TILE_DOOR = 104,        // 53: the door halves, the one grey thing of the room
    TILE_DOOR_EDGE = 103,   // 48
    PICTURE_TILE_FIRST = 2000,  // row 40 of the guardian picture: the tentacle stage's stones
    PICTURE_TILE_GLOW = 2010,   // after them: the tunnel ring's glowing tile
    PICTURE_TILE_DIM = 2011,    // and ten dim stones: the rising floor's and the ring tunnel's
    PICTURE_TILE_WALL = 2021,   // then the tentacle stage's wall stone
    TYPE_PICKUP = 181,
};
enum : int { SCENERY_PLANES = 18, PICTURE_TILE_Y = 800, HALL_KEYS_ROOM = 11 };

struct CellArt {
    int16_t x, y, w, h;
    uint8_t r, g, b;
    bool oval;
};

constexpr CellArt painted(const DemoGuardian8Cell& c, uint8_t r, uint8_t g, uint8_t b, bool oval)
{
    return {c.x, c.y, c.w, c.h, r, g, b, oval};
}
// Cells 0..15: a blank corner, the shot, the form's pieces, the beaten form's
// dull robe, unused, the spirit figures, their glows and a spark.
const CellArt art[CELLS] = {
    {1000, 1000, 4, 4, 0, 0, 0, false},     {0, 0, 40, 40, 255, 140, 220, true},
    {40, 0, 48, 48, 220, 200, 240, true},   {100, 0, 60, 90, 150, 110, 210, false},
    {170, 0, 24, 80, 190, 160, 230, false}, painted(DEMO_GUARDIAN8_ROBE, 110, 70, 170, false),
    painted(DEMO_GUARDIAN8_DULL_ROBE, 70, 60, 80, false), {1000, 1000, 4, 4, 0, 0, 0, false},
    {0, 100, 40, 80, 200, 200, 255, true},  {40, 100, 40, 80, 120, 110, 255, true},
    {80, 100, 40, 80, 255, 150, 180, true}, {120, 100, 40, 80, 150, 255, 220, true},
    {160, 100, 40, 80, 230, 230, 230, true}, {200, 100, 32, 32, 255, 255, 255, true},
    {240, 100, 32, 64, 255, 255, 255, true}, {280, 100, 20, 20, 255, 255, 200, true},
};

// A part of the form in sequence q, key k: the right arm rises to throw on keys
// 1 and 2; sequence 1, the beaten form's, slumps everything a little and dulls
// the robe, where a blow lands while it can be struck.
MddPartSpec pose(int id, int q, int k)
{
    const int16_t slump = int16_t(q * 8);
    const int16_t raise = int16_t(k * 30);
    switch (id) {
    case 0: return {2, 0, 60, int16_t(70 + slump), 0};
    case 1: return {3, 1, 60, int16_t(140 + slump), 0};
    case 2: return {4, 2, 20, int16_t(150 + slump), 0};
    case 3: return {4, 3, 100, int16_t(150 + slump - raise), uint16_t(k * 40)};
    default: return {uint16_t(q == 1 ? DULL_ROBE_CELL : ROBE_CELL), 4, 60, int16_t(210 + slump), 0};
    }
}

// The second and last forms on the guardian picture: the body (set 259's cell
// 42), the round of its fin (40), the tail's
// bead and tip (set 265's cells 1 and 2), the reward orb (set 277's cell 29),
// the heart (set 259's cell 14 and set 265's cell 4), the glow the second form
// shows as it comes and the squares of the light columns (set 259's cell 13),
// and the pale bulb under the second form's body (set 265's cell 3). The heart
// is the one red thing of the figure and the body blue, so that the hit flash,
// which adds red to the whole figure, shows on the body.
const CellArt last_art[8] = {{300, 0, 60, 60, 80, 110, 230, true},
                             {370, 0, 30, 30, 200, 190, 255, true},
                             {410, 0, 20, 20, 110, 130, 240, true},
                             {440, 0, 16, 16, 170, 170, 255, true},
                             painted(DEMO_GUARDIAN8_REWARD_ORB, 255, 220, 90, true),
                             painted(DEMO_GUARDIAN8_HEART, 255, 10, 20, true),
                             painted(DEMO_GUARDIAN8_LIGHT, 255, 235, 170, true),
                             painted(DEMO_GUARDIAN8_BULB, 190, 175, 250, true)};
// The ring tunnel's plumes (set 259's cell 41): dark smoke that drifts up from
// the floor, laid over the tunnel's rings (a red heart added onto it stays red).
const CellArt plume_art = {440, 420, 30, 30, 50, 44, 62, true};
enum : int {
    LAST_KEYS = 7,
    LAST_HOLD = 2,
    LAST_TWEEN = 8,
    BODY_SEQUENCES = 24,
    BLANK_CELL = 0,
    LIGHT_CELL = 13,
    HEART_CELL = 14,
    ROUND_CELL = 40,
    PLUME_CELL = 41,
    BODY_CELL = 42,
    TAIL_SEQUENCES = 15,
    TAIL_PARTS = 9,
    TAIL_BEAD_CELL = 1,
    TAIL_TIP_CELL = 2,
    TAIL_BULB_CELL = 3,
    TAIL_HEART_CELL = 4,
    REWARD_CELL = 29,
    ATTACK_KEYS = 3,
    ATTACK_HOLD = 90,  // frames enough for the fast shot's 79 and the lead shots' 60
};
constexpr int16_t ORIGIN = 160;  // the figures' point, on the object's point

MddCellDesc cell_of(const CellArt& c)
{
    return {c.x, c.y, c.w, c.h, {}};
}

// The attack stance's swings (set 259's sequences 8..17, the tail's 3..12):
// a wind-up, the key-1 hold that fires, and the follow-through.
bool attack_pose(int q, int first)
{
    return q >= first && q < first + 10;
}

MddKeySpec swing_key(int k, std::vector<MddPartSpec> parts)
{
    return {uint8_t(k == 1 ? ATTACK_HOLD : LAST_HOLD), LAST_TWEEN, std::move(parts)};
}

// Where the figure's parts stand under the object's point (at full size). The
// last form draws the figure at half size about its heart (set 259's part 0),
// so its heart stays HEART_BELOW under the point and the rest closes in on it;
// its blows land from 50 pixels above the heart to 14 below. Hovering between
// y 270 and 300 it holds the heart within a jump of the floor, and come down to
// y 400 to attack, within a standing swing. The second form draws it at full
// size and takes blows from 20 above set 259's part 1 to 70 below, and only it
// draws the tail's last two parts (the last form draws seven): its own red
// heart hanging SECOND_HEART_BELOW under the point, where it is within a jump's
// swing of the floor while the form hovers between y 190 and 220 and within a
// standing swing when it comes down to 280 to dash, part 1 standing 25 above it
// so that the box is centred on it, and a pale bulb over set 259's heart, which
// is not where the second form is struck: the bulb's light, added to the red,
// turns that heart pale. The body stands above the hearts, clear of them at
// either size (its light would add to their red), and a string of beads hangs
// from under it to the second form's heart.
constexpr int16_t HEART_BELOW = GUARDIAN8_DEMO_HEART_BELOW;
constexpr int16_t SECOND_HEART_BELOW = 140, WEAK_ABOVE_HEART = 25, BODY_ABOVE = -20;
constexpr int16_t BEADS_BELOW = 60, BEAD_STEP = 11;

// Set 259: the heart (part 0, drawn first: the figure's pivot, which the tail
// rides on), the body (2), part 1 and a fin (3) that sweeps with the key; every
// sequence has seven keys but the attack swings' three, whose fin is raised on
// the left (even sequences) or right side.
MddFileDesc last_body_set()
{
    MddFileDesc d;
    d.cells.assign(BODY_CELL + 1, cell_of(art[0]));
    d.cells[BODY_CELL] = cell_of(last_art[0]);
    d.cells[ROUND_CELL] = cell_of(last_art[1]);
    d.cells[PLUME_CELL] = cell_of(plume_art);
    d.cells[HEART_CELL] = cell_of(last_art[5]);
    d.cells[LIGHT_CELL] = cell_of(last_art[6]);
    const MddPartSpec heart{HEART_CELL, 0, ORIGIN, int16_t(ORIGIN + HEART_BELOW), 0};
    const MddPartSpec weak{BLANK_CELL, 1, ORIGIN, int16_t(ORIGIN + SECOND_HEART_BELOW - WEAK_ABOVE_HEART), 0};
    const MddPartSpec body{BODY_CELL, 2, ORIGIN, int16_t(ORIGIN + BODY_ABOVE), 0};
    for (int q = 0; q < BODY_SEQUENCES; q++) {
        MddSequenceSpec s{true, {}};
        if (attack_pose(q, 8)) {
            const int16_t side = q % 2 ? 1 : -1;
            for (int k = 0; k < ATTACK_KEYS; k++) {
                const int16_t reach = int16_t(side * (20 + k * 15));
                s.keys.push_back(swing_key(k, {heart, body, weak,
                                               {ROUND_CELL, 3, int16_t(ORIGIN + reach),
                                                int16_t(ORIGIN + BODY_ABOVE - 40 - k * 10), uint16_t(k * 30)}}));
            }
            d.sequences.push_back(s);
            continue;
        }
        for (int k = 0; k < LAST_KEYS; k++) {
            const int16_t sway = int16_t((k % 3) * 4 - 4);
            s.keys.push_back({LAST_HOLD, LAST_TWEEN,
                              {heart, body, weak,
                               {ROUND_CELL, 3, int16_t(ORIGIN + 30), int16_t(ORIGIN + BODY_ABOVE - 10 + sway),
                                uint16_t(k * 20)}}});
        }
        d.sequences.push_back(s);
    }
    return d;
}

// Set 265: the tail. Its part 0 rides on set 259's heart and shows nothing; beads
// 1..6 (the last a tip) hang under the figure, swaying a little with the key;
// part 7, the second form's bulb, and part 8, its heart, are the two the last
// form does not draw.
MddFileDesc last_tail_set()
{
    MddFileDesc d;
    d.cells = {cell_of(art[0]), cell_of(last_art[2]), cell_of(last_art[3]), cell_of(last_art[7]),
               cell_of(last_art[5])};
    for (int q = 0; q < TAIL_SEQUENCES; q++) {
        MddSequenceSpec s{true, {}};
        const bool swing = attack_pose(q, 3);
        for (int k = 0; k < (swing ? ATTACK_KEYS : LAST_KEYS); k++) {
            MddKeySpec key = swing ? swing_key(k, {}) : MddKeySpec{LAST_HOLD, LAST_TWEEN, {}};
            key.parts.push_back({BLANK_CELL, 0, ORIGIN, int16_t(ORIGIN + HEART_BELOW), 0});
            for (int bead = 1; bead <= 6; bead++) {
                const int16_t sway = int16_t((q % 3) * bead * (k % 2 ? 1 : -1) / 2);
                key.parts.push_back({uint16_t(bead < 6 ? TAIL_BEAD_CELL : TAIL_TIP_CELL), uint8_t(bead),
                                     int16_t(ORIGIN + sway), int16_t(ORIGIN + BEADS_BELOW + (bead - 1) * BEAD_STEP),
                                     0});
            }
            key.parts.push_back({TAIL_BULB_CELL, 7, ORIGIN, int16_t(ORIGIN + HEART_BELOW), 0});
            key.parts.push_back({TAIL_HEART_CELL, 8, ORIGIN, int16_t(ORIGIN + SECOND_HEART_BELOW), 0});
            s.keys.push_back(key);
        }
        d.sequences.push_back(s);
    }
    return d;
}

// Set 263 on the guardian picture's row at y 600: the core's body (cell 0), its
// eye (1) and pupil (11); cells 2..10 an arm's segments, each hanging from the
// one before it by its top point, from part 0 on the core's middle (40, 40).
// Sequence 0 curls the arm a little more on its second key; sequence 1 hangs,
// in the grey segments of cells 12..20 below them: an arm that hangs limp takes
// no blows and does not hurt, and shows it.
//
// The core comes at the player's middle and its arms sweep about it, all drawn
// over the player: a player who stands and swings as it comes has it over its
// figure, and one that misses has the eye sitting on it. So the core and the
// arms are glass: solid only along their edges, which show where they reach,
// and faint within, where the player's figure shows through. An arm's first
// segment lies wholly under the core's body and is left clear, so that three
// of them do not pile up in the core's middle. The pupil, which looks toward
// the player and so lies on it whenever the eye does, is glass as well, a dark
// ring about a faint middle.
enum : int {
    TENTACLE_Y = DEMO_GUARDIAN8_ARM_Y,
    LIMP_Y = DEMO_GUARDIAN8_LIMP_ARM_Y,
    ARM_PARTS = 9,
    LIMP_CELL = 12,
};
const CellArt core_art[3] = {painted(DEMO_GUARDIAN8_CORE, 120, 60, 140, true),
                             {80, TENTACLE_Y, 80, 80, 0, 0, 0, false},
                             {160, TENTACLE_Y, 28, 28, 0, 0, 0, false}};
// Painted inside the cells: the eye's white on the body, a glint on the
// otherwise clear cell 1 drawn over the pupil, the pupil in the middle of its
// cell.
const CellArt eye_art[3] = {{15, TENTACLE_Y + 15, 50, 50, 235, 225, 200, true},
                            {80 + 26, TENTACLE_Y + 22, 12, 8, 255, 255, 255, true},
                            {160 + 5, TENTACLE_Y + 5, 18, 18, 30, 10, 40, true}};
// The glass: the solid edge's width and how much shows within (of 255). The
// eye's white and pupil lie on the core's body, and the links of two arms
// cross them where the eye sits on the player: edges thin enough and faint
// enough within that more than half of the player's figure shows through all
// of them (less, the figure is a ghost a player loses sight of). The core and
// the links still show at a glance: each cell more than a quarter opaque on
// average.
enum : uint8_t {
    CORE_EDGE = 4,
    EYE_EDGE = 2,
    PUPIL_EDGE = 3,
    ARM_EDGE = 2,
    CORE_WITHIN = 30,
    EYE_WITHIN = 40,
    PUPIL_WITHIN = 60,
    ARM_WITHIN = 30,
};

int16_t segment_width(int i)
{
    return int16_t(26 - i * 2);
}

// A cell's art painted as it stands: a block or an oval of its colour.
void paint_cell(std::vector<uint8_t>& px, const CellArt& c)
{
    demo_guardian_picture_paint(px, c.x, c.y, c.w, c.h, c.r, c.g, c.b, c.oval);
}

// An oval painted as the others are, then made glass: solid only in a band
// `edge` pixels wide along its rim, and within it `within` of it shows.
void paint_glass(std::vector<uint8_t>& px, const CellArt& c, int edge, uint8_t within)
{
    demo_guardian_picture_glass(px, c.x, c.y, c.w, c.h, c.r, c.g, c.b, edge, within);
}

// Segment i's cell on row y, jointed by its top and bottom points.
MddCellDesc segment_cell(int i, int y)
{
    const int16_t w = segment_width(i);
    return {int16_t(DEMO_GUARDIAN8_ARM_X + i * DEMO_GUARDIAN8_ARM_STEP), int16_t(y), w, 30,
            {{int16_t(w / 2), 2}, {int16_t(w / 2), 28}}};
}

// Set 266 at y 700 of the guardian picture: the offspring's body (cell 0) and
// crest (1) about the model's point (20, 20), nodding between two keys, and
// the glow it pulses with (cell 40) once the last form is beaten.
enum : int { BABY_Y = 700, BABY_GLOW_CELL = 40 };
const CellArt baby_art[3] = {{0, BABY_Y, 40, 40, 200, 170, 255, true},
                             {50, BABY_Y, 24, 14, 255, 220, 240, true},
                             painted(DEMO_GUARDIAN8_OFFSPRING_GLOW, 255, 240, 255, true)};

// The glow, added onto what lies behind it: a ring of pale light about a
// clear middle. The closing's golden orb fades in and waits on the very point
// the glow is drawn about; added onto a glow lit there too, the orb showed
// white. Clear within HOLE of its half-size (the orb reaches 0.36 of it),
// brightest at PEAK, fading out to its rim.
void paint_halo(std::vector<uint8_t>& px, const CellArt& c)
{
    constexpr float HOLE = 0.45f, PEAK = 0.72f;
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            const float dx = (float(x) + 0.5f) / float(c.w) * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / float(c.h) * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 1.0f || r < HOLE)
                continue;
            const float a = r < PEAK ? (r - HOLE) / (PEAK - HOLE) : (1.0f - r) / (1.0f - PEAK);
            demo_guardian_put(px, c.x + x, c.y + y, c.r, c.g, c.b, uint8_t(255.0f * a));
        }
}

MddFileDesc baby_set()
{
    MddFileDesc d;
    d.cells.assign(BABY_GLOW_CELL + 1, cell_of(art[0]));
    d.cells[0] = cell_of(baby_art[0]);
    d.cells[1] = cell_of(baby_art[1]);
    d.cells[BABY_GLOW_CELL] = cell_of(baby_art[2]);
    MddSequenceSpec s{true, {}};
    for (int k = 0; k < 2; k++)
        s.keys.push_back({LAST_HOLD, LAST_TWEEN, {{0, 0, 20, 20, 0}, {1, 1, 20, int16_t(2 - k * 3), uint16_t(k * 10)}}});
    d.sequences.push_back(s);
    return d;
}

MddFileDesc tentacle_set()
{
    MddFileDesc d;
    d.cells.assign(LIMP_CELL + ARM_PARTS, cell_of(art[0]));
    d.cells[0] = cell_of(core_art[0]);
    d.cells[1] = cell_of(core_art[1]);
    d.cells[11] = cell_of(core_art[2]);
    for (int i = 0; i < ARM_PARTS; i++) {
        d.cells[size_t(2 + i)] = segment_cell(i, TENTACLE_Y);
        d.cells[size_t(LIMP_CELL + i)] = segment_cell(i, LIMP_Y);
    }
    for (int q = 0; q < 2; q++) {
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < 2; k++) {
            MddKeySpec key{LAST_HOLD, LAST_TWEEN, {}};
            for (int i = 0; i < ARM_PARTS; i++) {
                const uint16_t bend = uint16_t(q == 1 ? 0 : (k + 1) * 4 * i % 360);
                MddPartSpec part{uint16_t((q == 1 ? LIMP_CELL : 2) + i), uint8_t(i), 40, int16_t(40 + i * 26), bend};
                if (i > 0) {
                    part.jointed = true;
                    part.own_point = 0;
                    part.parent_id = uint8_t(i - 1);
                    part.parent_point = 1;
                }
                key.parts.push_back(part);
            }
            s.keys.push_back(key);
        }
        d.sequences.push_back(s);
    }
    return d;
}

// Set 277's cells of the last form's shots, on rows of the guardian picture
// of their own (y 900 on): cell 4 the homing shot, 5..12 the ground shot's
// flight and 13 its pillar, 18 the fast shot (pointing down, its heading 90),
// 19 unused, 20 a floor strike's square, 21 the scatter shot.
struct ShotArt {
    uint16_t cell;
    CellArt art;
};
enum : int16_t { SHOT_Y = DEMO_GUARDIAN8_PILLAR.y };
const ShotArt shot_art[] = {
    {4, {610, SHOT_Y, 24, 24, 255, 170, 60, true}},
    {5, {0, SHOT_Y, 60, 60, 255, 110, 40, true}},
    {6, {60, SHOT_Y, 60, 60, 255, 130, 50, true}},
    {7, {120, SHOT_Y, 60, 60, 255, 150, 60, true}},
    {8, {180, SHOT_Y, 60, 60, 255, 170, 70, true}},
    {9, {240, SHOT_Y, 60, 60, 255, 190, 80, true}},
    {10, {300, SHOT_Y, 60, 60, 255, 170, 70, true}},
    {11, {360, SHOT_Y, 60, 60, 255, 150, 60, true}},
    {12, {420, SHOT_Y, 60, 60, 255, 130, 50, true}},
    {13, painted(DEMO_GUARDIAN8_PILLAR, 255, 90, 30, false)},
    {18, painted(DEMO_GUARDIAN8_FAST_SHOT, 120, 200, 255, true)},
    {19, {1000, 1000, 4, 4, 0, 0, 0, false}},
    {20, {770, SHOT_Y, 40, 40, 160, 220, 255, false}},
    {21, {820, SHOT_Y, 16, 16, 255, 120, 200, true}},
};

// The fast shot: a bolt of light down the middle of a rim, the middle clear.
// The sweep throws one a frame, each flying 20 pixels a frame, so that five or
// six of them lie over each other along its heading in a band as wide as the
// cell, added onto the screen in front of the player: as solid ovals they
// washed the player out to white, all but its feet, as the band bent down
// over it. Now the band shows its edges, the bolt down its middle and the
// rims crossing it, and the player shows through it. The bolt tapers to its
// ends.
enum : int { FAST_SHOT_RIM = 3, FAST_SHOT_CORE = 2 };
void paint_fast_shot(std::vector<uint8_t>& px)
{
    const DemoGuardian8Cell& c = DEMO_GUARDIAN8_FAST_SHOT;
    demo_guardian_picture_glass(px, c.x, c.y, c.w, c.h, 120, 200, 255, FAST_SHOT_RIM, 0);
    const float middle = float(c.w) / 2.0f;
    for (int y = FAST_SHOT_RIM; y < c.h - FAST_SHOT_RIM; y++) {
        const float along = (float(y) + 0.5f) / float(c.h);
        const float half = float(FAST_SHOT_CORE) * std::min(1.0f, 4.0f * std::min(along, 1.0f - along));
        for (int x = int(std::floor(middle - half)); x < int(std::ceil(middle + half)); x++)
            demo_guardian_put(px, c.x + x, c.y + y, 225, 245, 255, 255);
    }
}

// Set 277: the shots' cells and the reward orb in cell 29 (the others blank).
MddFileDesc attack_set()
{
    MddFileDesc d;
    d.cells.assign(REWARD_CELL + 1, cell_of(art[0]));
    for (const ShotArt& a : shot_art)
        d.cells[a.cell] = cell_of(a.art);
    d.cells[REWARD_CELL] = cell_of(last_art[4]);
    return d;
}

// Set 262: the lightning strike, four bolt segments stacked down the screen
// about the column (part x 30 is the column's x), zigzagging and flipping with
// the key.
enum : int { THUNDER_KEYS = 3, THUNDER_PARTS = 4, BOLT_W = DEMO_GUARDIAN8_BOLT.w, BOLT_H = DEMO_GUARDIAN8_BOLT.h };
const CellArt bolt_art[2] = {painted(DEMO_GUARDIAN8_BOLT, 215, 230, 255, false),
                             {int16_t(DEMO_GUARDIAN8_BOLT.x + DEMO_GUARDIAN8_BOLT_STEP), DEMO_GUARDIAN8_BOLT.y, BOLT_W,
                              BOLT_H, 255, 250, 205, false}};
// A bolt piece: a thin bright line zigzagging down the cell through the
// points' x (one per quarter of its height), in a faint glow the cell's whole
// width, which is as wide as the strike's reach. A strike sweeps over the
// screen as its ring grows past the arena: thin, it leaves what it passes in sight.
constexpr int BOLT_BENDS = 5;
constexpr float bolt_bends[2][BOLT_BENDS] = {{20, 7, 31, 10, 20}, {20, 33, 9, 29, 20}};
constexpr float BOLT_CORE = 2.0f, BOLT_GLOW = 5.0f;
enum : uint8_t { BOLT_CORE_ALPHA = 255, BOLT_GLOW_ALPHA = 170, BOLT_HALO_ALPHA = 100 };

void paint_bolt(std::vector<uint8_t>& px, const CellArt& c, const float (&bends)[BOLT_BENDS])
{
    for (int y = 0; y < c.h; y++) {
        const float at = float(y) / float(c.h) * float(BOLT_BENDS - 1);
        const int i = std::min(int(at), BOLT_BENDS - 2);
        const float mid = bends[i] + (bends[i + 1] - bends[i]) * (at - float(i));
        for (int x = 0; x < c.w; x++) {
            const float d = std::abs(float(x) + 0.5f - mid);
            const uint8_t a = d <= BOLT_CORE ? BOLT_CORE_ALPHA : d <= BOLT_GLOW ? BOLT_GLOW_ALPHA : BOLT_HALO_ALPHA;
            const float k = d <= BOLT_CORE ? 1.0f : d <= BOLT_GLOW ? 0.85f : 0.55f;
            demo_guardian_put(px, c.x + x, c.y + y, uint8_t(float(c.r) * k), uint8_t(float(c.g) * k),
                              uint8_t(float(c.b) * k), a);
        }
    }
}

MddFileDesc thunder_set()
{
    MddFileDesc d;
    d.cells = {cell_of(bolt_art[0]), cell_of(bolt_art[1])};
    MddSequenceSpec s{true, {}};
    for (int k = 0; k < THUNDER_KEYS; k++) {
        MddKeySpec key{2, 2, {}};
        for (int part = 0; part < THUNDER_PARTS; part++) {
            const bool odd = (part + k) % 2 != 0;
            MddPartSpec p{uint16_t(odd ? 1 : 0), uint8_t(part), int16_t(odd ? 34 : 26),
                          int16_t(BOLT_H / 2 + part * BOLT_H), 0};
            p.mirrored = odd;
            key.parts.push_back(p);
        }
        s.keys.push_back(key);
    }
    d.sequences.push_back(s);
    return d;
}

}  // namespace

// The player's scenes (set 274), cut from the player's sheet: every cell is the
// standing figure; the figure the scenes draw cell by cell (10..13: knocked off
// and tumbling, walking in, falling in, landed) takes cells 18..21 from the
// costume's rows. Sequence 0 holds sixteen poses: the walk to the middle and its
// poses take keys 0..3, and the victory dances and the carried figure hop through
// keys 1..7 (facing left) and 9..15 (facing right), whose falling keys 5 and 13
// land the figure again. Sequence 1, four poses, is where a dance rests after its
// hops.
MddFileDesc closing_set()
{
    MddFileDesc d;
    for (uint16_t c = 0; c < GUARDIAN8_DEMO_CLOSING_CELLS; c++)
        d.cells.push_back(demo_player_figure(DEMO_FIGURE_STANDING, c >= GUARDIAN8_DEMO_CLOSING_COSTUME_CELL));
    for (int keys : {16, 4}) {
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < keys; k++)
            s.keys.push_back({HOLD, TWEEN, {{0, 0, 20, 24, 0}}});
        d.sequences.push_back(s);
    }
    return d;
}

MddFileDesc demo_guardian8_set(uint16_t id)
{
    MddFileDesc d;
    if (id == GUARDIAN8_DEMO_CLOSING_SET)
        return closing_set();
    if (id == GUARDIAN8_DEMO_LAST_BODY_SET)
        return last_body_set();
    if (id == GUARDIAN8_DEMO_LAST_TAIL_SET)
        return last_tail_set();
    if (id == GUARDIAN8_DEMO_ATTACK_SET)
        return attack_set();
    if (id == GUARDIAN8_DEMO_THUNDER_SET)
        return thunder_set();
    if (id == GUARDIAN8_DEMO_TENTACLE_SET)
        return tentacle_set();
    if (id == GUARDIAN8_DEMO_BABY_SET)
        return baby_set();
    if (id == GUARDIAN8_DEMO_THIRD_SET || id == GUARDIAN8_DEMO_TEAR_SET)
        return demo_guardian8_third_set(id);
    if (id != GUARDIAN8_DEMO_SET)
        return d;
    for (const CellArt& c : art)
        d.cells.push_back({c.x, c.y, c.w, c.h, {}});
    for (int q = 0; q < 2; q++) {
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < KEYS; k++) {
            MddKeySpec key{HOLD, TWEEN, {}};
            for (int part = 0; part < 5; part++)
                key.parts.push_back(pose(part, q, k));
            s.keys.push_back(key);
        }
        d.sequences.push_back(s);
    }
    return d;
}

std::vector<uint8_t> demo_guardian8_picture()
{
    std::vector<uint8_t> px(size_t(DEMO_GUARDIAN_PICTURE_SIZE) * DEMO_GUARDIAN_PICTURE_SIZE * 4, 0);
    for (int i = 1; i < CELLS; i++)
        if (art[i].x < 1000)
            paint_cell(px, art[i]);
    for (const CellArt& c : last_art)
        paint_cell(px, c);
    paint_cell(px, plume_art);
    for (int i = 0; i < 2; i++)
        paint_bolt(px, bolt_art[i], bolt_bends[i]);
    for (const CellArt& c : {baby_art[0], baby_art[1]})
        paint_cell(px, c);
    paint_halo(px, baby_art[2]);
    paint_glass(px, core_art[0], CORE_EDGE, CORE_WITHIN);
    paint_glass(px, eye_art[0], EYE_EDGE, EYE_WITHIN);
    paint_cell(px, eye_art[1]);
    paint_glass(px, eye_art[2], PUPIL_EDGE, PUPIL_WITHIN);
    for (int i = 1; i < ARM_PARTS; i++) {
        const int16_t x = int16_t(DEMO_GUARDIAN8_ARM_X + i * DEMO_GUARDIAN8_ARM_STEP), w = segment_width(i);
        paint_glass(px, {x, TENTACLE_Y, w, 30, uint8_t(150 - i * 8), uint8_t(70 + i * 6), 160, true}, ARM_EDGE,
                    ARM_WITHIN);
        paint_glass(px, {x, LIMP_Y, w, 30, 95, 95, 105, true}, ARM_EDGE, ARM_WITHIN);
    }
    // Pale cores in the body and the round: what shows of the afterimage trail,
    // which draws the picture less its own tint.
    const CellArt& body = last_art[0];
    const CellArt& round = last_art[1];
    demo_guardian_picture_paint(px, body.x + 15, body.y + 15, 30, 30, 255, 250, 255, true);
    demo_guardian_picture_paint(px, round.x + 8, round.y + 8, 14, 14, 255, 250, 255, true);
    for (const ShotArt& a : shot_art)
        if (a.art.x < 1000)
            demo_guardian_picture_paint(px, a.art.x, a.art.y, a.art.w, a.art.h, a.art.r, a.art.g, a.art.b, a.art.oval);
    paint_fast_shot(px);
    demo_guardian8_third_paint(px);
    return px;
}

namespace {

// Room 0: eighteen planes, drawn in three bands: far pillars and arches (the
// back drawer's children 0..10), nearer columns (12..14) and the front rim
// (15..17). Children run from the last plane, so child i is plane 17 - i. The
// front band draws before the player: it holds only the floor's face, below
// the line the player stands on (the arena's floor, row FLOOR_ROW). Its stones
// are the darkest of the hall's own sheet (the scenery draws from the area
// sheet), so that the arena is a black room in which only the door halves
// stand out; its header differs from the map's graphics, so that the wipe
// that opens the arena draws it from that sheet as well (the guardian picture
// otherwise), showing the arena the fight then starts in.
MapRoomDesc scenery_room(const MapRoomDesc& model, uint8_t graphics)
{
    constexpr int FLOOR_ROW = 22;
    MapRoomDesc room = model;
    room.header = uint8_t(graphics ^ 1);
    // Each child's plane, then the planes laid into three layers (below).
    std::vector<MapLayerDesc> planes(SCENERY_PLANES, map_layer(32, 24, 1));
    for (int child = 0; child < SCENERY_PLANES; child++) {
        MapLayerDesc& plane = planes[size_t(child)];
        const uint16_t tile =
            uint16_t(((child % 2 ? TILE_NEAR_BLACK : TILE_BLACK) + DARK_SHADES * (child % 6)) | TILE_ALPHA);
        if (child < 11) {
            // A far pillar a child, spread across the screen, standing on the floor.
            const int x = 1 + child * 3;
            map_fill_tiles(plane, 0, x, 4 + child % 3, x + 1, FLOOR_ROW, tile);
        } else if (child == 11) {
            // None of the drawers draws child 11; the wipe would: it is left
            // empty, so that the wipe shows what the arena then shows.
        } else if (child < 15) {
            // Clear of the middle, where the first form hangs.
            const int x = child == 12 ? 2 : child == 13 ? 6 : 28;
            map_fill_tiles(plane, 0, x, 2, x + 2, FLOOR_ROW, tile);
        } else if (child < 17) {
            // The floor's face, a row a child.
            const int row = FLOOR_ROW + child - 15;
            map_fill_tiles(plane, 0, 0, row, 32, row + 1, uint16_t(TILE_DARK_FLOOR | TILE_ALPHA));
        } else {
            // Its rim: a stone every fourth column along the edge.
            for (int x = 1; x < 32; x += 4)
                map_fill_tiles(plane, 0, x, FLOOR_ROW, x + 1, FLOOR_ROW + 1, tile);
        }
    }
    map_fill_tiles(planes[0], 0, 0, 0, 32, 2, uint16_t(TILE_DARK_FLOOR | TILE_ALPHA));
    // The children run from the last layer's last plane to the first layer's
    // first. The main layer is the last, of child 0 alone: the guardian map's
    // layers up to its main one set the depth the guardian's objects draw
    // from, while its shots, orbs and effects draw at the front depth of the
    // hall room it is fought over. Behind them all the controller lays its
    // black backdrop, ten under the objects' depth: with the room's planes up
    // to its main layer many, that backdrop lay in front of the hall's front
    // depth and hid everything drawn there.
    constexpr int LAYER_PLANES[] = {3, 14, 1};  // children 15..17, 1..14, 0
    room.layers.clear();
    int child = SCENERY_PLANES;
    for (int depth : LAYER_PLANES) {
        MapLayerDesc layer = map_layer(32, 24, uint8_t(depth));
        child -= depth;
        // Plane p of the layer is child (first + depth - 1 - p).
        for (int p = 0; p < depth; p++) {
            const std::vector<uint16_t>& from = planes[size_t(child + depth - 1 - p)].tiles;
            std::copy(from.begin(), from.end(), layer.tiles.begin() + std::ptrdiff_t(p) * std::ptrdiff_t(from.size()));
        }
        room.layers.push_back(layer);
    }
    room.main_layer = uint8_t(room.layers.size() - 1);
    return room;
}

// Rooms 1 and 2: a door half of 8 x 16 tiles at the room's top left, drawn at
// screen x 160 (left) and 360 (right), y 80, of a dark grey: grey against the
// black room, and dark enough that the last form, drawn in light added onto
// what is behind it, keeps its heart red when it floats in front of them.
MapRoomDesc half_room(const MapRoomDesc& model, bool right)
{
    MapRoomDesc room = model;
    MapLayerDesc layer = map_layer(32, 24, 1);
    map_fill_tiles(layer, 0, 0, 0, 8, 16, uint16_t(TILE_DOOR | TILE_ALPHA));
    map_fill_tiles(layer, 0, right ? 0 : 7, 0, right ? 1 : 8, 16, uint16_t(TILE_DOOR_EDGE | TILE_ALPHA));
    room.layers = {layer};
    return room;
}

// Room 3: the rising floor, a screen wide and three tiles deep at the top of its
// screen, of the dim stones of the guardian picture: the second form comes
// down to it to dash, its red heart drawn in light added onto them.
MapRoomDesc floor_room(const MapRoomDesc& model)
{
    MapRoomDesc room = model;
    MapLayerDesc layer = map_layer(32, 24, 1);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 32; c++)
            layer.tiles[size_t(r) * 32 + size_t(c)] = uint16_t((PICTURE_TILE_DIM + (r * 7 + c * 3) % 10) | TILE_ALPHA);
    room.layers = {layer};
    return room;
}

// Rooms 5 and 4: the thunder tunnel's flash ring, in glowing (kind-1) tiles.
// Room 5, drawn from screen y 40, the ceiling band and the two side walls down
// to the floor; room 4, drawn from y 420, the floor band. Every other stone of
// a ring glows: the tunnel draws some thirty rings at once, and a ring of
// every stone would draw thousands of them a frame for the same look.
MapRoomDesc ring_room(const MapRoomDesc& model, bool upper)
{
    MapRoomDesc room = model;
    MapLayerDesc layer = map_layer(32, 24, 1);
    const uint16_t glow = uint16_t(PICTURE_TILE_GLOW | TILE_ALPHA);
    auto lit = [&](int c, int r) {
        if ((c + r) % 2 == 0)
            layer.tiles[size_t(r) * 32 + size_t(c)] = glow;
    };
    for (int c = 0; c < 32; c++)
        lit(c, 0);
    for (int r = 1; upper && r < 19; r++) {
        lit(0, r);
        lit(31, r);
    }
    room.layers = {layer};
    return room;
}

// A ring of the dim stones about (320, cy) from radius inner to outer, every
// other one set: room 9, the ring tunnel's arch about (320, 540), the point its
// rings grow from (the rings and the last form's plumes draw many arches at
// once); room 10, the backdrop the last form's offspring rises in front of,
// drawn centred on it, a small ring about the room's middle with nothing else,
// so that the dark arena shows around it.
MapRoomDesc stone_ring_room(const MapRoomDesc& model, int cy, int inner, int outer)
{
    MapRoomDesc room = model;
    MapLayerDesc layer = map_layer(32, 24, 1);
    for (int r = 0; r < 24; r++)
        for (int c = 0; c < 32; c++) {
            const int dx = c * 20 + 10 - 320, dy = r * 20 + 10 - cy;
            const int d2 = dx * dx + dy * dy;
            if (d2 >= inner * inner && d2 <= outer * outer && (r + c) % 2 == 0)
                layer.tiles[size_t(r) * 32 + size_t(c)] = uint16_t((PICTURE_TILE_DIM + (r + c) % 10) | TILE_ALPHA);
        }
    room.layers = {layer};
    return room;
}

// Rooms 6, 7 and 8: the tentacle stage's three backdrop layers, stones
// scattered thinner the farther the layer (room 8 the farthest); room 11 the
// rising strip, two tile rows; room 12 the wall behind it, a column of stones
// down each side. The wall is drawn over the player, and the eye's blows
// knock the player into it: its stones are light added onto what lies under
// them, dim but for their rims, so that the player shows through it.
MapRoomDesc backdrop_room(const MapRoomDesc& model, int n)
{
    MapRoomDesc room = model;
    MapLayerDesc layer = map_layer(32, 24, 1);
    const int every = n == 6 ? 5 : n == 7 ? 9 : 14;
    for (int r = 0; r < 24; r++)
        for (int c = 0; c < 32; c++)
            if ((r * 7 + c * 3 + n) % every == 0)
                layer.tiles[size_t(r) * 32 + size_t(c)] = uint16_t((PICTURE_TILE_FIRST + (r + c + n) % 10) | TILE_ALPHA);
    room.layers = {layer};
    return room;
}

MapRoomDesc strip_room(const MapRoomDesc& model)
{
    MapRoomDesc room = model;
    MapLayerDesc layer = map_layer(32, 24, 1);
    map_fill_tiles(layer, 0, 0, 0, 32, 2, uint16_t((PICTURE_TILE_FIRST + 4) | TILE_ALPHA));
    room.layers = {layer};
    return room;
}

// The wall's stone, a tile at (x, y) of the guardian picture: a purple rim and
// a dim face.
void paint_wall_stone(std::vector<uint8_t>& picture, int x, int y)
{
    constexpr int RIM = 2;
    demo_guardian_picture_paint(picture, x, y, 20, 20, 86, 62, 128, false);
    demo_guardian_picture_paint(picture, x + RIM, y + RIM, 20 - 2 * RIM, 20 - 2 * RIM, 26, 18, 40, false);
}

MapRoomDesc wall_room(const MapRoomDesc& model)
{
    MapRoomDesc room = model;
    MapLayerDesc layer = map_layer(32, 24, 1);
    map_fill_tiles(layer, 0, 0, 0, 2, 24, uint16_t(PICTURE_TILE_WALL | TILE_ADDED));
    map_fill_tiles(layer, 0, 30, 0, 32, 24, uint16_t(PICTURE_TILE_WALL | TILE_ADDED));
    room.layers = {layer};
    return room;
}

}  // namespace

void demo_guardian8(DemoGuardian& g)
{
    for (uint16_t id : {GUARDIAN8_DEMO_SET, GUARDIAN8_DEMO_LAST_BODY_SET, GUARDIAN8_DEMO_LAST_TAIL_SET,
                        GUARDIAN8_DEMO_TENTACLE_SET, GUARDIAN8_DEMO_BABY_SET, GUARDIAN8_DEMO_CLOSING_SET,
                        GUARDIAN8_DEMO_THUNDER_SET, GUARDIAN8_DEMO_THIRD_SET, GUARDIAN8_DEMO_TEAR_SET})
        g.set(id, demo_guardian8_set(id));
    // Set 277 is shared with the orb shots' cells: only the last form's shots'
    // and the reward orb's cells are ours.
    const MddFileDesc attacks = attack_set();
    g.set_cells(GUARDIAN8_DEMO_ATTACK_SET, 4, {attacks.cells.begin() + 4, attacks.cells.begin() + 14});
    g.set_cells(GUARDIAN8_DEMO_ATTACK_SET, 18, {attacks.cells.begin() + 18, attacks.cells.begin() + 22});
    g.set_cells(GUARDIAN8_DEMO_ATTACK_SET, REWARD_CELL, {attacks.cells[REWARD_CELL]});
    if (g.picture) {
        *g.picture = demo_guardian8_picture();
        for (int t = 0; t < 10; t++)
            demo_guardian_picture_paint(*g.picture, t * 20, PICTURE_TILE_Y, 20, 20, uint8_t(70 + t * 8),
                                        uint8_t(50 + t * 6), uint8_t(110 + t * 9), false);
        // The thunder tunnel's ring tile, dim: the rings pile up toward the
        // floor, and brighter they would wash out what stands there.
        demo_guardian_picture_paint(*g.picture, (PICTURE_TILE_GLOW - PICTURE_TILE_FIRST) * 20, PICTURE_TILE_Y, 20, 20,
                                    50, 70, 125, false);
        // The ring tunnel's stones, dark grey-violet: the last form is drawn by
        // adding its light onto them, and its red heart stays red over them.
        for (int t = 0; t < 10; t++)
            demo_guardian_picture_paint(*g.picture, (PICTURE_TILE_DIM - PICTURE_TILE_FIRST + t) * 20, PICTURE_TILE_Y,
                                        20, 20, uint8_t(34 + t * 3), uint8_t(24 + t * 2), uint8_t(40 + t * 4), false);
        paint_wall_stone(*g.picture, (PICTURE_TILE_WALL - PICTURE_TILE_FIRST) * 20, PICTURE_TILE_Y);
    }
    demo_guardian_walled_room(g.map);
    if (g.map && g.map->rooms.size() >= 4) {
        const MapRoomDesc plain = g.map->rooms[0];
        g.map->rooms[0] = scenery_room(plain, g.map->graphics);
        g.map->rooms[1] = half_room(plain, false);
        g.map->rooms[2] = half_room(plain, true);
        g.map->rooms[3] = floor_room(plain);
        if (g.map->rooms.size() < 13)
            g.map->rooms.resize(13, plain);
        g.map->rooms[4] = ring_room(plain, false);
        g.map->rooms[5] = ring_room(plain, true);
        for (int n = 6; n <= 8; n++)
            g.map->rooms[size_t(n)] = backdrop_room(plain, n);
        g.map->rooms[9] = stone_ring_room(plain, 540, 270, 300);
        g.map->rooms[10] = stone_ring_room(plain, 240, 50, 75);
        g.map->rooms[11] = strip_room(plain);
        g.map->rooms[12] = wall_room(plain);
    }
    // p0..p22: the first form's life 16, shot speed level 1 and damage 4, then
    // the later forms' values: the second and third forms' lives 12, the
    // tentacle core's 10, the last form's first life 6 (half of p4) and each
    // later one 2: eight blows of the blade on the first form, six on the
    // second and third, five on the eye and three, then one a life, on the
    // last. A fight of six stages is long enough at that, and a player with
    // the ten life upgrades of hall room 11 lasts through every stage. The
    // third form's spears and tears (p3, which is the touch of the second and
    // last forms as well, and p8) take 2: they come thick and fast about the
    // face a player strikes, and at 4 they drained a player there.
    static const int16_t values[23] = {16, 1, 4, 2, 12, 4, 6, 12, 2, 0, 4, 10, 8, 4, 2, 4, 4, 4, 4, 4, 4, 4, 4};
    for (size_t i = 0; i < 23; i++)
        g.gate->params[1 + i] = values[i];
    // The key items wait in hall room 11 (the hall's rooms lie in one vector,
    // this one at its slot): one figure and its pair, which carry the fight on
    // past the first form.
    MapRoomDesc& keys = g.hall[HALL_KEYS_ROOM - g.slot];
    demo_push_pickup(keys.screens[0].placements,
                     demo_placement_once(TYPE_PICKUP, {77, 1, 2, 15}, 200, DEMO_HALL_GATE_Y, g.first_flag + 1));
    demo_push_pickup(keys.screens[0].placements,
                     demo_placement_once(TYPE_PICKUP, {83, 1, 2, 15}, 400, DEMO_HALL_GATE_Y, g.first_flag + 2));
}
