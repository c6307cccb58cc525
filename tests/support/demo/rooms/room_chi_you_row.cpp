// The chi-you tower: one screen wide, three tall (a falling figure lands only
// below room y 960).
//  - Screen 2 (bottom): chi-you in the right half with its row of 16 parts above
//    it, the skanda, and a walker spawner at the left whose figure walks right
//    to the edge zone; chi-you's defeat sets the room's first flag (2680) and
//    ends the row, the walker's arrival sets 2681.
//  - Screen 1: a ledge at the left with the timed spawner; its fallers walk off
//    the ledge's end, drop through the open left of the screen's floor and land
//    on screen 2's, feeding the row while chi-you lives. The right part of its
//    floor (x 280..620) is kept clear: the top's doorway lands a player there.
//  - Screen 0 (top): tai-sui on the floor, vulnerable once flag 2682 reaches 1,
//    which the strike switch left of it sets; its defeat sets 2683.
// A player comes in on the top screen, whose floor is closed: a doorway by the
// arena's opening, left of the switch, leads down onto the middle screen's
// floor, whence the open left of that floor drops to the bottom, and a doorway
// on the bottom floor leads back up onto the top one.
// Chi-you's set (with the row's cells 29..36) is chi-you's own room's to write.
// The sister figures (82) and tai-sui's body, fragment and shot cells (123) are
// cut from the room's block; tai-sui's fragment pictures, its sink picture and
// the drops' shatter lie at the texels the creatures read them from, on the
// second area picture.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/demo/world.h"

namespace {

constexpr uint16_t TYPE_STRIKE_SWITCH = 44, TYPE_TAI_SUI = 78, TYPE_WALKER_SPAWNER = 95, TYPE_CHI_YOU = 97,
                   TYPE_ROW = 166, TYPE_ENTRANCE = 196;
constexpr int TAI_SUI_SWITCH_X = 100;  // room pixels, on the top screen's floor
constexpr uint16_t SET_SISTER = 82, SET_TAI_SUI = 123;
constexpr uint8_t CELL_OPEN = 0;
constexpr uint16_t TILE_FLOOR = 51 | 1 << 11;  // the demo tile sheet's floor, alpha-blended
constexpr uint16_t FLAG_TAI_SUI_GATE = 2682;    // tai-sui's flag F (threshold 1)

// ---- the cells ----

// The sister figures: cells 0..9 (walk 0..2, pause 3, jump 4..6, fall 7..9), then
// the splash's six cells.
constexpr int FIGURE = 40, FIGURES = 10, SPLASH_W = 60, SPLASH_H = 70, SPLASH_CELLS = 6, SPLASH_TOP = 40;
DemoRect sister_cell(int c)
{
    return c < FIGURES ? DemoRect{FIGURE * c, 0, FIGURE, FIGURE}
                       : DemoRect{SPLASH_W * (c - FIGURES), SPLASH_TOP, SPLASH_W, SPLASH_H};
}

// Tai-sui: cell 0 the body; 1..6 the fragment pictures whose sheet x tells the
// fragment's kind (at fixed texels), 7 one of another kind; 8 the body's eye;
// 9..15 the flying fragments by kind; 16 the shot.
constexpr DemoRect TAI_SUI_BODY = {0, 120, 170, 80};
constexpr DemoRect TAI_SUI_OTHER = {180, 120, 14, 14};
constexpr DemoRect TAI_SUI_EYE = {180, 140, 20, 12};
constexpr int FLYING_X = 200, FLYING_Y = 120, FLYING = 14;
constexpr DemoRect TAI_SUI_SHOT = {340, 120, 10, 10};
struct FixedCell {
    int16_t x, y, size;
};
constexpr FixedCell FRAGMENT_PICTURES[6] = {{600, 0, 14}, {620, 0, 12}, {640, 0, 10},
                                            {660, 0, 10}, {730, 0, 8},  {774, 0, 6}};
constexpr int TAI_SUI_FRAGMENTS = 21, FIRST_FRAGMENT_PART = 13;
constexpr int SINK_X = 520, SINK_Y = 302, SINK_W = 200, SINK_H = 80;
// The drops' shatter: its core and rays, its sparks.
constexpr int SHATTER_X = 906, SHATTER_Y = 120, SHATTER = 34;
constexpr int SPARK_X = 680, SPARK_Y = 80, SPARK = 18;

MddFileDesc sister_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < FIGURES + SPLASH_CELLS; c++)
        d.cells.push_back(demo_cell(p, sister_cell(c)));
    d.sequences.push_back({true, {{8, 0, {{0, 0, 0, 0, 0}}}}});
    return d;
}

// Fragment part k (0..20): a grid of 7 x 3 over the body, its picture by turn.
MddPartSpec fragment_part(int k, int lift)
{
    const uint16_t cell = uint16_t(k % 7 == 6 ? 7 : 1 + k % 6);
    return {cell, uint8_t(FIRST_FRAGMENT_PART + k), int16_t(31 + 18 * (k % 7)), int16_t(22 + 14 * (k / 7) + lift), 0};
}

MddKeySpec tai_sui_key(int lift, int squash)
{
    MddKeySpec key{10, 10, {}};
    key.parts.push_back({0, 0, 85, int16_t(40 + lift + squash), 0});
    key.parts.push_back({8, 1, 85, int16_t(30 + lift + squash), 0});
    for (int k = 0; k < TAI_SUI_FRAGMENTS; k++)
        key.parts.push_back(fragment_part(k, lift + squash));
    return key;
}

// Sequence 0 still, 1 the slow heave it idles in, 2 the dying shudder (keys 0..6).
MddFileDesc tai_sui_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells.push_back(demo_cell(p, TAI_SUI_BODY));
    for (const FixedCell& f : FRAGMENT_PICTURES)
        d.cells.push_back({f.x, f.y, f.size, f.size, {}});
    d.cells.push_back(demo_cell(p, TAI_SUI_OTHER));
    d.cells.push_back(demo_cell(p, TAI_SUI_EYE));
    for (int k = 0; k < 7; k++)
        d.cells.push_back(demo_cell(p, {FLYING_X + (FLYING + 4) * k, FLYING_Y, FLYING, FLYING}));
    d.cells.push_back(demo_cell(p, TAI_SUI_SHOT));
    d.sequences.push_back({true, {tai_sui_key(0, 0)}});
    d.sequences.push_back({true, {tai_sui_key(0, 0), tai_sui_key(-3, 0)}});
    MddSequenceSpec dying{true, {}};
    for (int k = 0; k < 7; k++)
        dying.keys.push_back(tai_sui_key(k % 2 ? -4 : 2, 2 * k));
    d.sequences.push_back(dying);
    return d;
}

void paint_sister(const DemoPainter& p)
{
    for (int c = 0; c < FIGURES; c++) {
        const DemoRect r = sister_cell(c);
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
        // A pale robed figure; the jump leans it, the fall lifts its arms.
        const int lean = c >= 4 && c <= 6 ? (c - 3) * 2 : 0;
        const bool falling = c >= 7;
        p.blob(r.x + 12 + lean, r.y + 12, 16, 26, 200, 200, 230);  // the robe
        p.blob(r.x + 14 + lean, r.y + 2, 12, 12, 240, 220, 200);   // the head
        p.rect(r.x + 13 + lean, r.y + 1, 14, 4, 60, 60, 90);       // the veil
        if (c < 3) {
            p.rect(r.x + 14 + 3 * c, r.y + 36, 4, 4, 80, 70, 70);  // the stepping feet
            p.rect(r.x + 24 - 3 * c, r.y + 36, 4, 4, 80, 70, 70);
        }
        if (falling) {
            p.rect(r.x + 8, r.y + 4 - (c - 7), 4, 12, 220, 210, 230);
            p.rect(r.x + 28, r.y + 4 - (c - 7), 4, 12, 220, 210, 230);
        }
    }
    for (int c = 0; c < SPLASH_CELLS; c++) {
        const DemoRect r = sister_cell(FIGURES + c);
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
        const int rise = c < 3 ? 20 + 20 * c : 60 - 12 * (c - 3);
        p.glow(r.x + 30 - rise / 3, r.y + r.h - rise, rise * 2 / 3, rise, 120, 180, 255);
        p.glow(r.x + 4, r.y + r.h - 14, r.w - 8, 14, 90, 150, 240);
    }
}

void paint_tai_sui(const DemoPainter& p)
{
    const DemoRect b = TAI_SUI_BODY;
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    p.blob(b.x + 6, b.y + 18, b.w - 12, b.h - 18, 150, 110, 80);  // a mound of pale flesh
    for (int k = 0; k < 6; k++)
        p.blob(b.x + 16 + 24 * k, b.y + 44 + (k % 2) * 10, 18, 12, 120, 80, 60);  // folds
    p.blob(TAI_SUI_OTHER.x, TAI_SUI_OTHER.y, TAI_SUI_OTHER.w, TAI_SUI_OTHER.h, 170, 120, 90);
    p.rect(TAI_SUI_EYE.x, TAI_SUI_EYE.y, TAI_SUI_EYE.w, TAI_SUI_EYE.h, 0, 0, 0, 0);
    p.blob(TAI_SUI_EYE.x, TAI_SUI_EYE.y, TAI_SUI_EYE.w, TAI_SUI_EYE.h, 240, 230, 200);
    p.blob(TAI_SUI_EYE.x + 7, TAI_SUI_EYE.y + 3, 6, 6, 40, 10, 10);
    for (int k = 0; k < 7; k++)
        p.blob(FLYING_X + (FLYING + 4) * k, FLYING_Y, FLYING, FLYING, 190, uint8_t(130 - 8 * k), 90);
    p.glow(TAI_SUI_SHOT.x, TAI_SUI_SHOT.y, TAI_SUI_SHOT.w, TAI_SUI_SHOT.h, 255, 170, 90);
}

// Texels of the second area picture that the creatures read by position,
// claimed there: the fragment pictures, the sink picture (the body whole,
// squeezed as it sinks), the drops' shatter and its sparks.
void paint_fixed(const DemoRoom& room)
{
    for (const FixedCell& f : FRAGMENT_PICTURES)
        room.claim(DemoSheet::creatures, {f.x, f.y, f.size, f.size});
    constexpr DemoRect SINK = {SINK_X, SINK_Y, SINK_W, SINK_H}, SHATTER_AT = {SHATTER_X, SHATTER_Y, SHATTER, SHATTER},
                       SPARK_AT = {SPARK_X, SPARK_Y, SPARK, SPARK};
    for (DemoRect r : {SINK, SHATTER_AT, SPARK_AT})
        room.claim(DemoSheet::creatures, r);
    const DemoPainter whole = room.picture(DemoSheet::creatures);
    if (!whole.painting())
        return;
    for (const FixedCell& f : FRAGMENT_PICTURES)
        whole.blob(f.x, f.y, f.size, f.size, 170, 120, 90);
    whole.rect(SINK.x, SINK.y, SINK.w, SINK.h, 0, 0, 0, 0);
    whole.blob(SINK.x + 8, SINK.y + 14, SINK.w - 16, SINK.h - 14, 150, 110, 80);
    for (int k = 0; k < 7; k++)
        whole.blob(SINK.x + 20 + 24 * k, SINK.y + 42 + (k % 2) * 10, 18, 12, 120, 80, 60);
    whole.blob(SINK.x + 90, SINK.y + 24, 20, 12, 240, 230, 200);  // the eye, shut to a slit as it sinks
    whole.rect(SINK.x + 92, SINK.y + 29, 16, 2, 40, 10, 10);
    whole.glow(SHATTER_X, SHATTER_Y, SHATTER, SHATTER, 160, 255, 170);
    whole.glow(SPARK_X, SPARK_Y, SPARK, SPARK, 200, 255, 200);
}

// ---- the room ----

// Open above each screen's floor, but for a ledge at the left of screen 1; screen
// 1's floor open at the left, down to screen 2.
void shape_tower(const DemoRoom& room)
{
    room.shape(1, 3);
    MapRoomDesc& r = room.room();
    MapLayerDesc& tiles = r.layers[r.main_layer];
    for (int s = 0; s < 3; s++) {
        map_fill_cells(r, 2, 48 * s, 62, 48 * s + 44, CELL_OPEN);
        map_fill_tiles(tiles, 0, 1, 24 * s, 31, 24 * s + 22, 0);
    }
    map_fill_cells(r, 2, 92, 28, 96, CELL_OPEN);  // the way down: x 20..280
    map_fill_tiles(tiles, 0, 1, 46, 14, 48, 0);
    map_fill_cells(r, 2, 76, 16, 80, 0x80);  // the ledge: x 20..160 at y 760
    map_fill_tiles(tiles, 0, 1, 38, 8, 40, TILE_FLOOR);
}

// The doorways between the screens, taken with down: the top floor's at x 40,
// where the arena's opening lets a player in, onto the middle floor's right
// part at x 560, and the bottom floor's at x 120 back up onto it. Each lands
// the player a little over the floor.
void tower_doorways(const DemoRoom& room)
{
    constexpr int16_t DOWN = 1, FLOOR_Y = 440, LANDING_Y = FLOOR_Y - 48 - 20;
    constexpr int TOP_DOOR_X = 40, MIDDLE_LANDING_X = 560, BOTTOM_DOOR_X = 120;
    MapRoomDesc& r = room.room();
    const int16_t field = int16_t(room.field_number), here = int16_t(room.room_number);
    r.screens[0].placements.push_back(map_placement(TYPE_ENTRANCE,
                                                    {field, here, 1, MIDDLE_LANDING_X, LANDING_Y, DOWN, 0},
                                                    TOP_DOOR_X / 20, (FLOOR_Y - 20) / 20));
    demo_mark_way(r, DEMO_MARK_ENTRANCE, TOP_DOOR_X, FLOOR_Y - 40);
    r.screens[2].placements.push_back(map_placement(TYPE_ENTRANCE,
                                                    {field, here, 0, TOP_DOOR_X, LANDING_Y, DOWN, 0},
                                                    BOTTOM_DOOR_X / 20, (2 * 480 + FLOOR_Y - 20) / 20));
    demo_mark_way(r, DEMO_MARK_ENTRANCE, BOTTOM_DOOR_X, 2 * 480 + FLOOR_Y - 40);
}

// Screen 2: chi-you, its row over it, and the walker spawner at the left.
void place_chi_you_and_row(const DemoRoom& room)
{
    MapScreenDesc& s = room.room().screens[2];
    const uint16_t f = room.first_flag;
    // Chi-you: one drop of kind 1, level 1, 20 hit points (2000 once the row
    // raises them), contact 8, an orb of 10, throws of 6, its guard at 30.
    s.placements.push_back(
        demo_placement_once(TYPE_CHI_YOU, {1, 1, 1, 20, 8, 10, 6, 6, 6, 6, 6, 6, 30}, 360, 1140, f));
    // The row: drops of damage 4, while chi-you lives.
    MapPlacementDesc row = map_placement(TYPE_ROW, {4}, 300 / 20, 980 / 20);
    row.conds = {{f, 0, 0}};
    s.placements.push_back(row);
    // The walker: facing right from the left wall, on the floor at 1400.
    s.placements.push_back(demo_placement_once(TYPE_WALKER_SPAWNER, {1, 0}, 60, 1360, uint16_t(f + 1)));
}

// Screen 1: the timed spawner on the ledge, its fallers facing right, while
// chi-you lives.
void place_faller_spawner(const DemoRoom& room)
{
    MapPlacementDesc spawner = map_placement(TYPE_WALKER_SPAWNER, {1, 1}, 40 / 20, 720 / 20);
    spawner.conds = {{room.first_flag, 0, 0}};
    room.room().screens[1].placements.push_back(spawner);
}

// Screen 0: tai-sui on the floor. Two drops of kind 1, level 2, 30 hit points,
// contact 6, an orb of 10, fragments and shots of 2 hit points, speed 1, shots
// of damage 4; vulnerable once flag 2682 reaches 1. Left of it, where a player
// comes in from the arena, the strike switch that sets that flag: armed while
// tai-sui stands, struck it glows and sinks into the floor (no reward) and
// sets the flag.
void place_tai_sui(const DemoRoom& room)
{
    std::vector<MapPlacementDesc>& top = room.room().screens[0].placements;
    const uint16_t beaten = uint16_t(room.first_flag + 3);
    top.push_back(demo_placement_once(TYPE_TAI_SUI, {2, 1, 2, 30, 6, 10, 2, 1, 4, FLAG_TAI_SUI_GATE, 1}, 240, 360,
                                      beaten));
    top.push_back(map_placement(TYPE_STRIKE_SWITCH, {1, 0, 0, 0, 0, 0}, TAI_SUI_SWITCH_X / 20, 400 / 20,
                                {{FLAG_TAI_SUI_GATE, 1, 0}, {beaten, 0, 0}, {FLAG_TAI_SUI_GATE, 1, 0}}));
}

// The skanda: an armoured figure of eight parts (sets 136 and 137) cut from the
// room block's lower right (x 400..512, y 140..256), standing on the bottom
// screen's floor, which a player drops to: it roams its whole screen and drops
// back in anywhere, and on the top one it would come down on a player the
// bottom's doorway has just let in. Its defeat spends the block's last flag.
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
// the bottom one, facing left toward the middle.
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
    room.room().screens[SKANDA_SCREENS - 1].placements.push_back(
        demo_placement_once(SKANDA_TYPE, {2, 3, 0, 12, 6, 10, 8}, 420, 480 * (SKANDA_SCREENS - 1) + 280,
                            uint16_t(room.first_flag + SKANDA_FLAG)));
}

}  // namespace

void demo_room_chi_you_row(DemoRoom& room)
{
    room.set(SET_SISTER, sister_set(room.creatures));
    room.set(SET_TAI_SUI, tai_sui_set(room.creatures));
    if (room.creatures.painting()) {
        paint_sister(room.creatures);
        paint_tai_sui(room.creatures);
    }
    paint_fixed(room);

    shape_tower(room);
    tower_doorways(room);
    place_chi_you_and_row(room);
    place_faller_spawner(room);
    place_tai_sui(room);
    skanda_block(room);
}
