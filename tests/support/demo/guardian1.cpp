// Guardian 1's sets, its picture, its arena room and the hall gate's values.
#include "support/demo/guardian1.h"

#include <cmath>

#include "support/demo/writers.h"

namespace {

enum : int {
    SEQUENCES = 11,
    BODY_PARTS = 25,
    SLAM_KEYS = 17,
    PICTURE = DEMO_GUARDIAN_PICTURE_SIZE,
};

struct Pose {
    int16_t x, y;
    uint16_t cell;
    uint16_t angle = 0;
};

// The picture's cells, shared by every set: each set lists all of them.
struct CellArt {
    int16_t x, y, w, h;
    uint8_t r, g, b;
};
enum : uint16_t {
    C_TORSO, C_HIPS, C_SHOULDER, C_CORE, C_PLATE, C_SPECK,
    C_UPPER_ARM, C_FOREARM, C_SEGMENT, C_FIST,
    C_THIGH, C_KNEE, C_SHIN, C_FOOT, C_HIP,
    C_WEAPON_ARM, C_BLADE,
    C_NAMED = 17,
    C_ROCK_FIRST = 48, C_ORB = 57, C_ROCK_LAST = 57,
};
// The core is a red band 40 high, the height of its weak point; the plate, a
// paler stone, covers its right half, so that the weak point of its left half
// shows while the plate stands.
const CellArt art[C_NAMED] = {
    {0, 0, 120, 80, 120, 112, 104},   {128, 0, 110, 60, 96, 90, 84},     {240, 0, 70, 80, 110, 100, 96},
    {DEMO_GUARDIAN1_CORE_X, 0, DEMO_GUARDIAN1_CORE_W, DEMO_GUARDIAN1_CORE_H, 220, 50, 40},
    {DEMO_GUARDIAN1_PLATE_X, 0, DEMO_GUARDIAN1_PLATE_W, DEMO_GUARDIAN1_PLATE_H, 170, 160, 140},
    {1016, 1016, 4, 4, 0, 0, 0},
    {0, 120, 40, 90, 112, 104, 98},    {48, 120, 36, 80, 104, 98, 92},    {96, 120, 60, 26, 118, 108, 98},
    {160, 120, 50, 44, 124, 114, 104}, {0, 240, 40, 60, 100, 94, 88},     {48, 240, 30, 24, 92, 86, 80},
    {80, 240, 34, 30, 100, 94, 88},    {120, 240, 56, 12, 84, 78, 72},    {180, 240, 60, 40, 108, 100, 94},
    {0, 320, 40, 100, 110, 104, 100},  {48, 320, 20, 110, 180, 180, 200},
};

// The big rock, the two smaller ones, the pieces and the orb.
int16_t rock_side(uint16_t cell)
{
    return cell == C_ROCK_FIRST || cell == C_ORB ? 40 : cell <= C_ROCK_FIRST + 2 ? 30 : 16;
}

MddCellDesc cell_desc(uint16_t i)
{
    if (i < C_NAMED)
        return {art[i].x, art[i].y, art[i].w, art[i].h, {}};
    if (i >= C_ROCK_FIRST && i <= C_ROCK_LAST) {
        const int16_t side = rock_side(i);
        return {int16_t(48 * (i - C_ROCK_FIRST)), 600, side, side, {}};
    }
    return {art[C_SPECK].x, art[C_SPECK].y, 4, 4, {}};
}

// How far a foot is lifted at key k of a stepping walk.
int lift(int key)
{
    static const int l[5] = {0, 24, 36, 24, 0};
    return key >= 0 && key < 5 ? l[key] : 0;
}

// Emergence: from below the floor at key 0 to standing from key 1.
int risen(int sequence, int key)
{
    return sequence == 0 && key == 0 ? 340 : 0;
}

// ---- the body ----

// The core's middle in the figure (which stands STAND_RIGHT further right),
// under the hips and in front of the legs: its top hangs 40 pixels below the
// torso's, low enough for a jump from the floor to bring the blade's tip onto
// it from its left.
constexpr int16_t CORE_X = 172, CORE_Y = 290;

Pose body_pose(int sequence, int key, int id)
{
    const int dy = risen(sequence, key) + (sequence >= 1 && sequence <= 4 && key % 2 == 1 ? 4 : 0) +
                   (sequence == 9 ? 25 * key : 0);
    const int lean = (sequence == 6 || sequence == 7) && key >= 3 && key <= 7 ? 12 : 0;
    const uint16_t slump = sequence == 9 ? uint16_t(8 * key) : 0;
    switch (id) {
    case 0: return {int16_t(150 + lean), int16_t(150 + dy), C_TORSO, slump};
    case 1: return {150, int16_t(232 + dy), C_HIPS};
    case 2: return {int16_t(85 + lean), int16_t(150 + dy), C_SHOULDER, slump};
    case 3: return {int16_t(CORE_X + lean), int16_t(CORE_Y + dy), C_CORE};
    case 4: return {int16_t(CORE_X + 20 + lean), int16_t(CORE_Y + dy), C_PLATE};
    case 5: return {int16_t(CORE_X + lean), int16_t(CORE_Y + dy), C_SPECK};
    default: return {int16_t(110 + (id % 5) * 20), int16_t(200 + (id / 5) * 30 + dy), C_SPECK};
    }
}

// ---- the left arm ----

bool slam(int sequence)
{
    return sequence == 6 || sequence == 7;
}

// The arm's parts in draw order for the key.
std::vector<int> arm_order(int sequence)
{
    if (slam(sequence))
        return {0, 1, 2, 3, 5, 6, 7, 4};
    return {0, 1, 4, 2, 3};
}

Pose arm_pose(int sequence, int key, int id)
{
    const int dy = risen(sequence, key) + (sequence == 9 ? 25 * key : 0);
    if (!slam(sequence) || key <= 1 || key >= 14) {
        switch (id) {
        case 0: return {60, int16_t(200 + dy), C_UPPER_ARM, 8};
        case 1: return {52, int16_t(282 + dy), C_FOREARM, 2};
        case 2: return {52, int16_t(326 + dy), C_SEGMENT, 90};
        case 3: return {54, int16_t(352 + dy), C_FIST};
        case 4: return {54, int16_t(372 + dy), C_SPECK};
        default: return {54, int16_t(352 + dy), C_SEGMENT, 90};
        }
    }
    if (key <= 3 || key >= 10) {
        // Raised high over the shoulder, before the blow and while it rises again.
        const int up = key <= 3 ? 40 * (key - 1) : 40 * (14 - key) / 2;
        switch (id) {
        case 0: return {70, int16_t(170 - up / 2), C_UPPER_ARM, 330};
        case 1: return {90, int16_t(110 - up), C_FOREARM, 300};
        case 4: return {130, int16_t(40 - up), C_SPECK};
        default: return {int16_t(100 + 8 * id), int16_t(70 - up), id == 3 ? C_FIST : C_SEGMENT, 300};
        }
    }
    // On the floor (keys 4..9, lying still at 4..6), reaching right.
    const int spacing = sequence == 6 ? 60 : 90;
    const int lifted = key > 6 ? 30 * (key - 6) : 0;
    switch (id) {
    case 0: return {110, 250, C_UPPER_ARM, 300};
    case 1: return {int16_t(170 + lifted), int16_t(330 - lifted), C_FOREARM, 320};
    case 4: return {int16_t(230 + 5 * spacing), int16_t(387 - lifted), C_SPECK};
    default: {
        static const int slot[8] = {0, 0, 0, 1, 0, 2, 3, 4};
        const int k = id == 2 ? 0 : slot[id];
        return {int16_t(230 + k * spacing), int16_t(387 - lifted), id == 3 ? C_FIST : C_SEGMENT};
    }
    }
}

// ---- the legs ----

// The leg's lift in the sequence and key: each steps in its own walk.
int leg_lift(bool left, int sequence, int key)
{
    if ((sequence == 1 && left) || (sequence == 2 && !left))
        return lift(key);
    if (sequence == 3 || sequence == 4)
        return (key % 2 == 1) == left ? 10 : 0;
    return 0;
}

Pose leg_pose(bool left, int sequence, int key, int id)
{
    const int dy = risen(sequence, key) - leg_lift(left, sequence, key);
    const int dx = left ? 0 : 72;
    static const Pose left_leg[4] = {{125, 320, C_THIGH}, {125, 356, C_KNEE}, {125, 380, C_SHIN}, {132, 394, C_FOOT}};
    static const Pose right_leg[5] = {
        {190, 300, C_HIP}, {127, 330, C_THIGH}, {127, 362, C_KNEE}, {127, 382, C_SHIN}, {134, 394, C_FOOT}};
    Pose p = left ? left_leg[id] : right_leg[id];
    p.x = int16_t(p.x + (id == 0 && !left ? 0 : dx));
    p.y = int16_t(p.y + dy);
    return p;
}

// ---- the weapon arm and the weapon ----

enum : int {
    CANNON_SEQUENCE = 8,
    CANNON_KEYS = 8,
    CANNON_AIM_KEY = 3,
};

// The arm hangs from the right of the shoulders: root (0), upper arm (1), elbow
// (2), forearm (3), hand (4), muzzle (5), the cannon's glow (6), the glow (7).
// The cannon's keys 0..2 raise it to the aim of key 3; 4..5 catch, 6..7 hold.
Pose armr_pose(int sequence, int key, int id)
{
    const int dy = risen(sequence, key) + (sequence == 9 ? 25 * key : 0);
    int raise = 0;
    if (sequence == CANNON_SEQUENCE)
        raise = key <= CANNON_AIM_KEY ? 12 * key : key <= 5 ? 36 - 6 * (key - CANNON_AIM_KEY) : 24;
    else if (sequence == 10)
        raise = 0;
    else if (sequence == 5)
        raise = 10 * key;
    static const Pose arm[8] = {{226, 170, C_WEAPON_ARM, 350}, {232, 215, C_SEGMENT, 80}, {238, 246, C_KNEE},
                                {246, 270, C_FOREARM, 350},   {252, 300, C_FIST},         {262, 304, C_SPECK},
                                {250, 296, C_SPECK},          {240, 250, C_SPECK}};
    Pose p = arm[id];
    p.y = int16_t(p.y + dy - (id >= 3 ? raise : id * raise / 3));
    return p;
}

// The weapon's blade (0), its guard (1) and its tip (2), placed so that the
// hand (32, 50) holds the guard; keys 0..2 lift it toward the aim.
Pose weapon_pose(int, int key, int id)
{
    static const Pose blade[3] = {{32, 0, C_BLADE}, {32, 48, C_SEGMENT, 90}, {32, -52, C_SPECK}};
    Pose p = blade[id];
    p.x = int16_t(p.x + 4 * key);
    return p;
}

int key_count(int sequence)
{
    switch (sequence) {
    case 0: return 3;
    case 1:
    case 2: return 5;
    case 3:
    case 4: return 4;
    case 6:
    case 7: return SLAM_KEYS;
    case 8:
    case 10: return 2;
    default: return 3;
    }
}

// Hold and tween frames at tempo 1. The body glides at its walk's pace for as
// long as the walk's keys last: short steps carry it about a hundred pixels a
// walk either way, so that wherever it turns its core stays on the screen.
MddKeySpec key_timing(int sequence, int key)
{
    switch (sequence) {
    case 0: return {uint8_t(key == 0 ? 30 : 10), 60, {}};
    case 1:
    case 2: return {0, uint8_t(key < 4 ? 10 : 3), {}};
    case 3:
    case 4: return {0, uint8_t(key < 3 ? 18 : 10), {}};
    case 6:
    case 7: return {uint8_t(key >= 4 && key <= 6 ? 30 : 3), 8, {}};
    default: return {10, 20, {}};
    }
}

using PoseFn = Pose (*)(int sequence, int key, int id);

// How far right of the body's origin the figure stands. The colossus walks
// onto a player whose middle is left of 150 pixels right of its origin, and on
// into the wall, its core off the screen, while the player stays there;
// standing this far right, its core is struck from its left by a player right
// of that line, so it holds its ground and slams instead. The weapon hangs from
// the hand and moves with it.
constexpr int16_t STAND_RIGHT = 100;

MddFileDesc figure(PoseFn pose, std::vector<int> (*order)(int sequence), int (*keys)(int sequence) = key_count,
                   int16_t shift = STAND_RIGHT)
{
    MddFileDesc d;
    for (uint16_t c = 0; c <= C_ROCK_LAST; c++)
        d.cells.push_back(cell_desc(c));
    for (int q = 0; q < SEQUENCES; q++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < keys(q); k++) {
            MddKeySpec key = key_timing(q, k);
            for (int id : order(q)) {
                const Pose p = pose(q, k, id);
                MddPartSpec part{};
                part.id = uint8_t(id);
                part.x = int16_t(p.x + shift);
                part.y = p.y;
                part.cell = p.cell;
                part.angle = p.angle;
                key.parts.push_back(part);
            }
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

std::vector<int> count_order(int n)
{
    std::vector<int> ids;
    for (int i = 0; i < n; i++)
        ids.push_back(i);
    return ids;
}

std::vector<int> body_order(int)
{
    std::vector<int> ids = {0, 2, 3, 4, 1};
    for (int i = 5; i < BODY_PARTS; i++)
        ids.push_back(i);
    return ids;
}

// ---- painting ----

void put(std::vector<uint8_t>& px, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    demo_guardian_put(px, x, y, r, g, b, a);
}

// A stone block with a dark rim and lighter top-left.
void paint_stone(std::vector<uint8_t>& px, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const float light = 1.15f - 0.4f * float(x + y) / float(w + h);
            const float s = rim ? 0.45f : light * (((x / 6 + y / 9) % 5 == 0) ? 0.85f : 1.0f);
            const auto c = [&](uint8_t v) { return uint8_t(std::fmin(255.0f, float(v) * s)); };
            put(px, x0 + x, y0 + y, c(r), c(g), c(b), 255);
        }
}

// An additive glow filling the rectangle, bright over most of it: the core's
// glow is what tells a player the bare core can be struck.
void paint_glow(std::vector<uint8_t>& px, int x0, int y0, int w, int h)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float dx = (float(x) + 0.5f) / float(w) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(h) * 2.0f - 1.0f;
            const float f = std::fmax(0.0f, 1.0f - (dx * dx + dy * dy));
            put(px, x0 + x, y0 + y, uint8_t(255 * f), uint8_t(200 * f), uint8_t(120 * f), uint8_t(255 * f));
        }
}

void paint_rock(std::vector<uint8_t>& px, int x0, int y0, int size)
{
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float dx = float(x) - float(size) / 2.0f, dy = float(y) - float(size) / 2.0f;
            if (dx * dx + dy * dy > float(size * size) / 4.0f)
                continue;
            const uint8_t v = uint8_t(90 + (x * 7 + y * 3) % 40);
            put(px, x0 + x, y0 + y, v, uint8_t(v - 10), uint8_t(v - 20), 255);
        }
}

}  // namespace

MddFileDesc demo_guardian1_set(uint16_t id)
{
    switch (id) {
    case 213: return figure(body_pose, body_order);
    case 214:
        return figure(armr_pose, [](int) { return count_order(8); },
                      [](int q) { return q == CANNON_SEQUENCE ? int(CANNON_KEYS) : key_count(q); });
    case 215: return figure(arm_pose, arm_order);
    case 216: return figure([](int q, int k, int i) { return leg_pose(false, q, k, i); }, [](int) { return count_order(5); });
    case 217: return figure([](int q, int k, int i) { return leg_pose(true, q, k, i); }, [](int) { return count_order(4); });
    case 218: return figure(weapon_pose, [](int) { return count_order(3); }, key_count, 0);
    default: return {};
    }
}

std::vector<uint8_t> demo_guardian1_picture()
{
    std::vector<uint8_t> px(size_t(PICTURE) * PICTURE * 4, 0);
    for (uint16_t c = 0; c < C_NAMED; c++)
        if (c != C_SPECK)
            paint_stone(px, art[c].x, art[c].y, art[c].w, art[c].h, art[c].r, art[c].g, art[c].b);
    for (uint16_t c = C_ROCK_FIRST; c < C_ORB; c++)
        paint_rock(px, 48 * (c - C_ROCK_FIRST), 600, rock_side(c));
    paint_glow(px, 48 * (C_ORB - C_ROCK_FIRST), 600, 40, 40);
    // The core glow's two short and two long pictures.
    paint_glow(px, DEMO_GUARDIAN1_GLOW_X, DEMO_GUARDIAN1_GLOW_Y, DEMO_GUARDIAN1_GLOW_W, DEMO_GUARDIAN1_GLOW_H);
    paint_glow(px, DEMO_GUARDIAN1_GLOW2_X, DEMO_GUARDIAN1_GLOW_Y, DEMO_GUARDIAN1_GLOW2_W, DEMO_GUARDIAN1_GLOW2_H);
    paint_glow(px, 982, 0, 18, 72);
    paint_glow(px, 982, 72, 18, 66);
    return px;
}

void demo_guardian1(DemoGuardian& g)
{
    for (uint16_t id = 213; id <= 218; id++)
        g.set(id, demo_guardian1_set(id));
    if (g.picture)
        *g.picture = demo_guardian1_picture();
    // One screen: the floor from row 440 and a wall at each side.
    demo_guardian_walled_room(g.map);
    // The gate's p0..p14: level 2, life 40, contact 4, orb speed 0, damage 4,
    // growth 30, arm contact 2, threshold 20, tempo 80 %, weapon speed 0 and
    // damage 4, intro flag 2781 := 1, rocks 2, debris 2.
    static const int16_t values[15] = {2, 40, 4, 0, 4, 30, 2, 20, 80, 0, 4, 2781, 1, 2, 2};
    for (size_t i = 0; i < 15; i++)
        g.gate->params[1 + i] = values[i];
}
