// The room of the chi-you row, the walker spawner, tai-sui and skanda.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

// The skanda: an armoured figure of eight parts (sets 136 and 137) cut from the
// room block's lower right (x 400..512, y 140..256), standing on the top
// screen's floor; its defeat spends the block's last flag.
constexpr uint16_t SKANDA_TYPE = 127;
constexpr uint16_t SKANDA_SET = 136, SKANDA_EFX_SET = 137;
constexpr int SKANDA_FLAG = 19;  // of the room's 20
constexpr int SKANDA_SCREENS = 3;

// Cells, relative to the block, by part: head (0), torso (2), front arm (3),
// back arm (4), staff (5), front leg (6), back leg (7), sash (8); then the
// companion's flash and ring.
constexpr MddCellDesc SKANDA_CELLS[] = {
    {400, 140, 24, 24, {}}, {424, 140, 36, 50, {}}, {460, 140, 14, 40, {}}, {474, 140, 14, 40, {}},
    {488, 140, 8, 74, {}},  {400, 166, 16, 50, {}}, {416, 190, 16, 50, {}}, {460, 182, 20, 30, {}},
};
constexpr MddCellDesc SKANDA_FLASH = {432, 214, 40, 40, {}};
constexpr MddCellDesc SKANDA_RING = {472, 214, 40, 40, {}};
constexpr uint8_t SKANDA_PART_IDS[8] = {0, 2, 3, 4, 5, 6, 7, 8};
// Back to front.
constexpr int SKANDA_DRAW_ORDER[8] = {3, 6, 5, 7, 1, 0, 4, 2};

// A pose facing left: each part's centre and angle, in the order of the cells.
struct SkandaPose {
    int16_t p[8][3];
};
constexpr SkandaPose STAND = {{{78, 44, 0}, {80, 84, 0}, {70, 82, 15}, {90, 82, 345},
                               {60, 90, 0}, {72, 124, 5}, {88, 124, 355}, {84, 104, 0}}};
constexpr SkandaPose KNEEL = {{{74, 68, 10}, {80, 104, 10}, {68, 104, 40}, {92, 104, 330},
                               {56, 110, 20}, {66, 132, 60}, {92, 136, 300}, {86, 124, 0}}};
constexpr SkandaPose CROUCH = {{{76, 58, 5}, {80, 96, 5}, {68, 96, 30}, {92, 96, 335},
                                {58, 102, 10}, {70, 130, 30}, {90, 130, 330}, {84, 116, 0}}};
constexpr SkandaPose STRIDE_A = {{{78, 45, 0}, {80, 85, 0}, {68, 82, 345}, {92, 82, 15},
                                  {56, 90, 350}, {68, 124, 25}, {92, 124, 335}, {84, 105, 0}}};
constexpr SkandaPose PASS = {{{78, 46, 0}, {80, 86, 0}, {70, 84, 5}, {90, 84, 355},
                              {60, 92, 0}, {74, 124, 0}, {86, 124, 0}, {84, 106, 0}}};
constexpr SkandaPose STRIDE_B = {{{78, 45, 0}, {80, 85, 0}, {72, 82, 30}, {88, 82, 330},
                                  {62, 90, 10}, {90, 124, 335}, {68, 124, 25}, {84, 105, 0}}};
constexpr SkandaPose STRETCH = {{{78, 36, 0}, {80, 76, 0}, {68, 66, 150}, {92, 66, 210},
                                 {58, 56, 330}, {74, 118, 0}, {86, 120, 0}, {84, 96, 0}}};
constexpr SkandaPose AIR = {{{76, 40, 350}, {80, 80, 0}, {66, 68, 120}, {94, 68, 240},
                             {52, 66, 300}, {68, 114, 40}, {92, 114, 320}, {86, 100, 20}}};
constexpr SkandaPose LOOK_BACK = {{{84, 44, 340}, {80, 84, 0}, {72, 82, 5}, {90, 82, 350},
                                   {62, 90, 0}, {72, 124, 5}, {88, 124, 355}, {84, 104, 0}}};
constexpr SkandaPose KNOCKED = {{{94, 50, 320}, {86, 86, 330}, {70, 70, 100}, {98, 74, 250},
                                 {60, 64, 60}, {76, 124, 20}, {92, 122, 340}, {92, 106, 330}}};
constexpr SkandaPose FALLING = {{{112, 80, 300}, {92, 100, 300}, {76, 84, 120}, {104, 92, 230},
                                 {66, 80, 80}, {66, 124, 300}, {70, 132, 290}, {84, 116, 300}}};
constexpr SkandaPose LYING = {{{124, 136, 270}, {86, 138, 270}, {88, 128, 250}, {84, 146, 290},
                               {80, 146, 270}, {44, 136, 270}, {42, 144, 275}, {62, 138, 270}}};
constexpr SkandaPose REEL = {{{90, 46, 340}, {84, 84, 345}, {74, 76, 60}, {94, 76, 300},
                              {62, 72, 40}, {74, 124, 10}, {90, 124, 350}, {88, 104, 350}}};
constexpr SkandaPose REEL_FAR = {{{96, 50, 330}, {88, 86, 340}, {76, 72, 90}, {98, 74, 280},
                                  {64, 62, 70}, {76, 124, 15}, {92, 124, 345}, {90, 106, 345}}};
constexpr SkandaPose DAZED = {{{80, 52, 20}, {80, 88, 5}, {72, 88, 0}, {88, 88, 0},
                               {58, 100, 10}, {72, 125, 5}, {88, 125, 355}, {84, 108, 0}}};
constexpr SkandaPose TWIST_A = {{{78, 44, 0}, {80, 84, 0}, {58, 80, 90}, {102, 80, 270},
                                 {36, 80, 90}, {72, 124, 10}, {88, 124, 350}, {84, 104, 0}}};
constexpr SkandaPose TWIST_B = {{{82, 44, 0}, {80, 84, 0}, {102, 80, 270}, {58, 80, 90},
                                 {124, 80, 270}, {72, 124, 350}, {88, 124, 10}, {76, 104, 0}}};

MddKeySpec skanda_key(const SkandaPose& pose, bool right, uint8_t duration, uint8_t tween)
{
    MddKeySpec k{duration, tween, {}};
    for (int i : SKANDA_DRAW_ORDER) {
        const int16_t* v = pose.p[i];
        k.parts.push_back({uint16_t(i), SKANDA_PART_IDS[i], int16_t(right ? 160 - v[0] : v[0]), v[1],
                           uint16_t(right ? (360 - v[2]) % 360 : v[2]), right});
    }
    return k;
}

struct SkandaStep {
    const SkandaPose* pose;
    uint8_t duration, tween;
};

MddFileDesc skanda_figure(int ox, int oy)
{
    MddFileDesc d;
    for (MddCellDesc c : SKANDA_CELLS) {
        c.x = int16_t(c.x + ox);
        c.y = int16_t(c.y + oy);
        d.cells.push_back(c);
    }
    auto sequence = [](std::initializer_list<SkandaStep> steps, bool right) {
        MddSequenceSpec s{true, {}};
        for (const SkandaStep& st : steps)
            s.keys.push_back(skanda_key(*st.pose, right, st.duration, st.tween));
        return s;
    };
    // 0: the emergence, kneeling to standing.
    d.sequences.push_back(sequence({{&KNEEL, 12, 10}, {&CROUCH, 8, 8}, {&STAND, 8, 8}}, false));
    for (bool right : {false, true})  // 1, 2: the walk
        d.sequences.push_back(
            sequence({{&STRIDE_A, 6, 6}, {&PASS, 6, 6}, {&STRIDE_B, 6, 6}, {&PASS, 6, 6}}, right));
    for (bool right : {false, true})  // 3, 4: run-up, take-off, flight (held), landing and rising
        d.sequences.push_back(sequence({{&CROUCH, 4, 4},
                                        {&STRETCH, 6, 6},
                                        {&AIR, 8, 8},
                                        {&CROUCH, 8, 8},
                                        {&PASS, 8, 8},
                                        {&STAND, 8, 8}},
                                       right));
    for (bool right : {false, true})  // 5, 6: standing, looking back
        d.sequences.push_back(sequence({{&STAND, 20, 10}, {&LOOK_BACK, 24, 12}, {&STAND, 10, 10}}, right));
    for (bool right : {false, true})  // 7, 8: knocked up, falling, lying
        d.sequences.push_back(sequence({{&KNOCKED, 6, 6}, {&FALLING, 8, 8}, {&LYING, 30, 10}}, right));
    for (bool right : {false, true})  // 9, 10: reeling back, dazed
        d.sequences.push_back(sequence({{&REEL, 4, 4}, {&REEL_FAR, 6, 6}, {&DAZED, 20, 10}}, right));
    for (bool right : {false, true})  // 11, 12: spun round, dazed
        d.sequences.push_back(sequence({{&TWIST_A, 6, 6}, {&TWIST_B, 6, 6}, {&DAZED, 20, 10}}, right));
    return d;
}

// The companion: the flash and the ring about the figure's middle.
MddFileDesc skanda_efx(int ox, int oy)
{
    MddFileDesc d;
    for (MddCellDesc c : {SKANDA_FLASH, SKANDA_RING}) {
        c.x = int16_t(c.x + ox);
        c.y = int16_t(c.y + oy);
        d.cells.push_back(c);
    }
    auto shown = [](uint16_t cell, uint8_t duration) {
        return MddKeySpec{duration, duration, {{cell, 0, 80, 90, 0}}};
    };
    d.sequences.push_back({true, {shown(0, 4), shown(1, 6)}});   // vanishing
    d.sequences.push_back({true, {shown(1, 4), shown(0, 6)}});   // arriving
    d.sequences.push_back({true, {shown(0, 8), shown(1, 12)}});  // defeated
    return d;
}

void skanda_paint(const DemoPainter& p)
{
    const MddCellDesc* c = SKANDA_CELLS;
    p.blob(c[0].x, c[0].y, c[0].width, c[0].height, 230, 190, 70);  // the helmet
    p.rect(c[0].x + 3, c[0].y + 10, 9, 8, 220, 170, 130);           // the face, on the left
    p.rect(c[0].x + 4, c[0].y + 12, 3, 2, 20, 20, 40);              // an eye
    p.blob(c[1].x, c[1].y, c[1].width, c[1].height, 180, 60, 40);   // the breastplate
    p.rect(c[1].x + 6, c[1].y + 18, 24, 4, 230, 190, 70);           // its gilt band
    p.blob(c[2].x, c[2].y, c[2].width, c[2].height, 210, 160, 120);
    p.blob(c[3].x, c[3].y, c[3].width, c[3].height, 170, 125, 95);
    p.rect(c[4].x, c[4].y, c[4].width, c[4].height, 0, 0, 0, 0);  // the staff, a pointed blade on top
    for (int j = 0; j < c[4].height; j++) {
        const int half = j < 14 ? 1 + j / 4 : 2;
        for (int i = 4 - half; i < 4 + half; i++)
            p.put(c[4].x + i, c[4].y + j, j < 14 ? 220 : 150, j < 14 ? 225 : 110, j < 14 ? 240 : 70);
    }
    p.blob(c[5].x, c[5].y, c[5].width, c[5].height, 110, 80, 60);
    p.blob(c[6].x, c[6].y, c[6].width, c[6].height, 85, 62, 48);
    p.blob(c[7].x, c[7].y, c[7].width, c[7].height, 60, 90, 190);  // the sash
    // The companion's pictures fade out toward their rims through their alpha.
    auto halo = [&p](const MddCellDesc& cell, bool ring) {
        const float r = float(cell.width) / 2.0f;
        for (int j = 0; j < cell.height; j++)
            for (int i = 0; i < cell.width; i++) {
                const float dx = (float(i) + 0.5f - r) / r, dy = (float(j) + 0.5f - r) / r;
                const float d = dx * dx + dy * dy;
                float k = ring ? 1.0f - std::fabs(d - 0.7f) / 0.3f : 1.0f - d;
                k = k < 0.0f ? 0.0f : k;
                p.put(cell.x + i, cell.y + j, 255, 250, uint8_t(200 + 55 * k), uint8_t(255 * k));
            }
    };
    halo(SKANDA_FLASH, false);
    halo(SKANDA_RING, true);
}

// The room three screens tall when nothing has made it so yet, the figure on
// the top one, facing left toward the middle.
void skanda_block(DemoRoom& room)
{
    if (room.room().screens.size() < SKANDA_SCREENS)
        room.shape(1, SKANDA_SCREENS);
    room.set(SKANDA_SET, skanda_figure(room.creatures.x, room.creatures.y));
    room.set(SKANDA_EFX_SET, skanda_efx(room.creatures.x, room.creatures.y));
    if (room.creatures.painting())
        skanda_paint(room.creatures);
    // p0 drop amount, p1 drop kind, p2 level, p3 life, p4 contact damage, p5 the
    // second drop's value, p6 limb threshold.
    room.room().screens[0].placements.push_back(demo_placement_once(
        SKANDA_TYPE, {2, 3, 0, 12, 6, 10, 8}, 420, 280, uint16_t(room.first_flag + SKANDA_FLAG)));
}

}  // namespace

void demo_room_chi_you_row(DemoRoom& room)
{
    skanda_block(room);
}
