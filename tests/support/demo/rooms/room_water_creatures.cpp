// The room of the water, rolling and diving creatures (field 9, room 1, two
// screens wide). The first screen: a walled pool of water (area 5) 130 pixels
// deep between two banks, a gyojinhonnin bobbing at its surface and a kraken
// below it, and a hippocamp on the left bank that runs into the pool, swims
// across and leaps out onto the right bank. The second: a hakutaku walking under
// a low ledge the player can stand on, a hedge on the floor before a ramp that
// rises to a higher floor under a ceiling slab joined to the right wall, and a
// condor circling in the open air between them. Each defeat sets a flag of the
// block for good.
//
// Their cells lie in the room's block of the creature picture (block coordinates):
//   gyojinhonnin (set 32)  cells 0..4 of 40 x 40 from (0, 0)
//   hakutaku (set 70)      cells 0..10 of 40 x 40 from (0, 40); the shot's 11,
//                          20 x 8, at (440, 40)
//   hippocamp (set 33)     cells 0..10 of 60 x 40, 8 a row, from (0, 80)
//   kraken (set 34)        cells 0..4 of 40 x 40 from (200, 120)
//   condor (set 12)        cells 0..7 of 80 x 40, 6 a row, from (0, 160)
// and the hedge's (set 24) in the room's block of "02comenemy.png": 32 x 48
// standing pictures (walking, turning, curling, defeated), the 40 x 40 ball, the
// looking heads and the 32 x 28 body they are drawn over (cell 8).
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t GYOJINHONNIN_SET = 32, HAKUTAKU_SET = 70, HIPPOCAMP_SET = 33, KRAKEN_SET = 34, CONDOR_SET = 12,
                   HEDGE_SET = 24;
constexpr uint16_t TYPE_GYOJINHONNIN = 54, TYPE_HAKUTAKU = 102, TYPE_HEDGE = 38, TYPE_HIPPOCAMP = 55,
                   TYPE_KRAKEN = 56, TYPE_CONDOR = 24;
constexpr uint8_t CELL_WATER = 5, CELL_SLOPE_UP_RIGHT = 0x81;
constexpr uint16_t TILE_WATER = 60 | 1 << 11;

using Box = DemoRect;

struct Rgb {
    uint8_t r, g, b;
};

Rgb shade(Rgb c, float k)
{
    auto f = [k](uint8_t v) { return uint8_t(std::fmin(255.0f, float(v) * k)); };
    return {f(c.r), f(c.g), f(c.b)};
}

// A filled oval over what is there (block coordinates), darker at its rim.
void oval(const DemoPainter& p, int x, int y, int w, int h, Rgb c)
{
    const float cx = float(w) / 2.0f, cy = float(h) / 2.0f;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            const float dx = (float(i) + 0.5f - cx) / cx, dy = (float(j) + 0.5f - cy) / cy;
            const float d = dx * dx + dy * dy;
            if (d <= 1.0f) {
                const Rgb s = shade(c, 1.0f - 0.35f * d);
                p.put(x + i, y + j, s.r, s.g, s.b);
            }
        }
}

void clear(const DemoPainter& p, Box c)
{
    p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
}

Box gyojinhonnin_cell(int k) { return {40 * k, 0, 40, 40}; }
Box hakutaku_cell(int k) { return k >= 11 ? Box{440, 40, 20, 8} : Box{40 * k, 40, 40, 40}; }
Box hippocamp_cell(int k) { return {60 * (k % 8), 80 + 40 * (k / 8), 60, 40}; }
Box kraken_cell(int k) { return {200 + 40 * k, 120, 40, 40}; }
Box condor_cell(int k) { return {80 * (k % 6), 160 + 40 * (k / 6), 80, 40}; }

// The hedge's pictures in the enemy block, and which each cell shows.
enum HedgePicture { WALK_A, WALK_B, TURN, CURL_HALF, CURL_FULL, DEAD, BALL, HEAD_LEFT, HEAD_RIGHT, BODY };
constexpr Box HEDGE_PICTURES[] = {
    {0, 0, 32, 48},  {32, 0, 32, 48},  {64, 0, 32, 48},  {96, 0, 32, 48}, {0, 48, 32, 48},
    {32, 48, 32, 48}, {64, 48, 40, 40}, {0, 96, 24, 28}, {24, 96, 24, 28}, {48, 96, 32, 28},
};
constexpr HedgePicture HEDGE_CELLS[16] = {
    WALK_A, WALK_B, WALK_A,    WALK_B,    WALK_A,    WALK_B, HEAD_LEFT, HEAD_RIGHT,
    BODY,   TURN,   TURN,      CURL_HALF, CURL_HALF, CURL_FULL, BALL,   DEAD,
};
Box hedge_cell(int k) { return HEDGE_PICTURES[HEDGE_CELLS[k]]; }

// A fish-man's head and shoulders above the water line: cells 0..2 the bob, 3 hurt, 4 defeated.
void paint_gyojinhonnin(const DemoPainter& p)
{
    for (int k = 0; k < 5; k++) {
        const Box c = gyojinhonnin_cell(k);
        clear(p, c);
        const Rgb skin = k == 3 ? Rgb{200, 110, 110} : k == 4 ? Rgb{140, 140, 150} : Rgb{60, 150, 150};
        const int dip = k <= 2 ? k : 0;
        oval(p, c.x + 4, c.y + 16 + dip, 32, 22, shade(skin, 0.8f));  // shoulders
        oval(p, c.x + 8, c.y + 3 + dip, 24, 22, skin);                 // head
        p.rect(c.x + 2, c.y + 8 + dip, 6, 10, uint8_t(skin.r / 2), skin.g, skin.b);   // fins
        p.rect(c.x + 32, c.y + 8 + dip, 6, 10, uint8_t(skin.r / 2), skin.g, skin.b);
        if (k == 4) {
            p.rect(c.x + 12, c.y + 10, 5, 2, 30, 30, 30);  // shut eyes
            p.rect(c.x + 23, c.y + 10, 5, 2, 30, 30, 30);
        } else {
            p.rect(c.x + 13, c.y + 9 + dip, 4, 4, 250, 240, 90);
            p.rect(c.x + 23, c.y + 9 + dip, 4, 4, 250, 240, 90);
            p.rect(c.x + 15, c.y + 18 + dip, 10, k == 3 ? 4 : 2, 60, 10, 20);
        }
    }
}

// A pale ox with eyes on its flank, facing left: 0..4 walking, 5 turning, 6
// rearing, 7 and 8 charging (its eyes glow), 9 firing, 10 defeated; 11 the shot.
void paint_hakutaku(const DemoPainter& p)
{
    for (int k = 0; k <= 10; k++) {
        const Box c = hakutaku_cell(k);
        clear(p, c);
        const bool dead = k == 10;
        const Rgb hide = dead ? Rgb{120, 120, 120} : Rgb{230, 225, 210};
        const int rear = k >= 6 && k <= 9 ? 8 : 0;
        oval(p, c.x + 8, c.y + 12 + rear / 2, 28, 18, hide);                   // body
        oval(p, c.x + (k == 5 ? 12 : 1), c.y + 6 - rear, 16, 14, shade(hide, 1.05f));  // head
        p.rect(c.x + 3, c.y + 3 - rear, 3, 5, 200, 180, 120);                   // horns
        p.rect(c.x + 12, c.y + 3 - rear, 3, 5, 200, 180, 120);
        const Rgb eye = k == 7 || k == 8 || k == 9 ? Rgb{255, 120, 40} : Rgb{40, 40, 90};
        for (int e = 0; e < 3; e++)
            p.rect(c.x + 16 + 6 * e, c.y + 18 + rear / 2, 3, 3, eye.r, eye.g, eye.b);  // the flank's eyes
        p.rect(c.x + 5, c.y + 11 - rear, 3, 3, eye.r, eye.g, eye.b);
        const int step = k <= 4 ? k % 2 : 0;
        for (int leg = 0; leg < 4; leg++) {
            const int front = leg < 2 && rear ? -6 : 0;
            p.rect(c.x + 11 + 7 * leg + ((leg + step) % 2) * 2, c.y + 28 + front, 3, 12 + front, 140, 130, 110);
        }
        if (k == 9)
            oval(p, c.x, c.y, 12, 10, {255, 200, 80});  // the fan leaves its mouth
    }
    const Box s = hakutaku_cell(11);
    clear(p, s);
    oval(p, s.x, s.y, s.w, s.h, {255, 170, 60});
    oval(p, s.x + 10, s.y + 2, 8, 4, {255, 250, 200});
}

// A horse in front, a fish behind, facing left: 0..3 running, 4..7 swimming, 8
// braking, 9 braking slowly, 10 defeated.
void paint_hippocamp(const DemoPainter& p)
{
    for (int k = 0; k <= 10; k++) {
        const Box c = hippocamp_cell(k);
        clear(p, c);
        const bool dead = k == 10;
        const Rgb body = dead ? Rgb{110, 110, 120} : Rgb{70, 120, 200};
        const int brake = k == 8 || k == 9 ? 3 : 0;
        oval(p, c.x + 14, c.y + 14, 34, 18, body);                                    // body
        oval(p, c.x + 42, c.y + 10 + (k % 2) * 4, 16, 12, shade(body, 0.8f));        // tail fin
        oval(p, c.x + 2 + brake, c.y + 4 - brake, 18, 14, shade(body, 1.2f));         // head
        p.rect(c.x + 14 + brake, c.y + 2 - brake, 10, 6, 230, 230, 255);              // mane
        p.rect(c.x + 6 + brake, c.y + 8 - brake, 3, 3, dead ? 40 : 255, dead ? 40 : 240, dead ? 40 : 120);
        if (k <= 3 || k >= 8)
            for (int leg = 0; leg < 2; leg++)
                p.rect(c.x + 16 + 10 * leg + (k % 2) * 3 * (leg ? -1 : 1), c.y + 28, 3, 12, 60, 90, 160);
        else
            oval(p, c.x + 16, c.y + 28, 10, 8, shade(body, 1.3f));  // a swimming fin
    }
}

// A squid pointing up (its heading 270 draws it unturned): 0..2 gathering
// itself, 3 and 4 gliding with its arms trailing.
void paint_kraken(const DemoPainter& p)
{
    for (int k = 0; k < 5; k++) {
        const Box c = kraken_cell(k);
        clear(p, c);
        const int squash = k <= 2 ? 2 * k : 0;
        const int trail = k == 3 ? 12 : k == 4 ? 9 : 6 - squash;
        for (int arm = 0; arm < 4; arm++) {
            const int ax = c.x + 11 + arm * 5 + (k == 4 ? (arm % 2) * 2 - 1 : 0);
            p.rect(ax, c.y + 22 - squash, 3, 6 + trail, 190, 90, 140);
        }
        oval(p, c.x + 10 - squash / 2, c.y + 4 + squash, 20 + squash, 22 - squash, {230, 120, 170});  // mantle
        p.rect(c.x + 14, c.y + 16, 4, 4, 255, 255, 255);
        p.rect(c.x + 22, c.y + 16, 4, 4, 255, 255, 255);
        p.rect(c.x + 15, c.y + 17, 2, 2, 0, 0, 0);
        p.rect(c.x + 23, c.y + 17, 2, 2, 0, 0, 0);
    }
}

// A broad-winged bird facing left: 0 gliding level, 1 and 2 banking, 3 the dive
// (pointing right, along its travel angle), 4..6 the climb's flaps, 7 defeated.
void paint_condor(const DemoPainter& p)
{
    for (int k = 0; k < 8; k++) {
        const Box c = condor_cell(k);
        clear(p, c);
        const bool dead = k == 7;
        const Rgb wing = dead ? Rgb{90, 90, 90} : Rgb{60, 45, 40};
        if (k == 3) {
            oval(p, c.x + 10, c.y + 14, 56, 12, wing);        // wings folded
            oval(p, c.x + 60, c.y + 14, 14, 12, {220, 210, 200});  // the head ahead
            p.rect(c.x + 72, c.y + 19, 6, 3, 240, 180, 40);
            continue;
        }
        const int lift = k == 1 ? -6 : k == 2 ? 6 : k == 4 ? -10 : k == 6 ? 10 : 0;
        for (int i = 0; i < 36; i++) {  // the wings, one from each shoulder
            const int h = 8 - i / 6;
            const int dy = lift * i / 36;
            p.rect(c.x + 40 - i - 2, c.y + 16 - dy, 2, h, wing.r, wing.g, wing.b);
            p.rect(c.x + 40 + i, c.y + 16 + (k == 1 || k == 2 ? -dy : -dy), 2, h, wing.r, wing.g, wing.b);
        }
        oval(p, c.x + 26, c.y + 14, 28, 14, shade(wing, 1.3f));          // body
        oval(p, c.x + 16, c.y + 10, 14, 12, dead ? Rgb{150, 150, 150} : Rgb{220, 210, 200});  // head
        p.rect(c.x + 12, c.y + 15, 5, 3, 240, 180, 40);                   // beak
        p.rect(c.x + 20, c.y + 13, 2, 2, dead ? 60 : 200, 30, 30);
    }
}

// The hedge: a brown spiny back over a pale face, facing left.
void spiny(const DemoPainter& p, int x, int y, int w, int h, bool dead)
{
    const Rgb back = dead ? Rgb{110, 100, 95} : Rgb{120, 80, 40};
    oval(p, x, y, w, h, back);
    for (int i = 2; i < w - 2; i += 4)
        p.rect(x + i, y + 1 + (i % 8 == 2 ? 0 : 2), 2, 4, 60, 40, 20);  // spines
}

void paint_hedge(const DemoPainter& p)
{
    for (const Box& c : HEDGE_PICTURES)
        clear(p, c);
    for (int w = WALK_A; w <= DEAD; w++) {
        const Box c = HEDGE_PICTURES[w];
        const bool dead = w == DEAD;
        const int curl = w == CURL_HALF ? 4 : w == CURL_FULL ? 8 : 0;
        // The bottom 28 rows hold the creature: its feet on the cell's bottom.
        spiny(p, c.x + 6 + curl / 2, c.y + 22 + curl / 2, 24 - curl / 2, 22 - curl / 2, dead);
        if (w != CURL_FULL)
            oval(p, c.x + (w == TURN ? 10 : 1) + curl, c.y + 28, 12, 10, {230, 200, 170});  // face
        if (w != CURL_FULL && !dead)
            p.rect(c.x + (w == TURN ? 13 : 4) + curl, c.y + 31, 2, 2, 0, 0, 0);
        if (w <= TURN)
            for (int leg = 0; leg < 2; leg++)
                p.rect(c.x + 12 + 8 * leg + (w == WALK_B ? 2 * (leg ? -1 : 1) : 0), c.y + 42, 3, 6, 90, 60, 30);
    }
    const Box ball = HEDGE_PICTURES[BALL];
    spiny(p, ball.x + 2, ball.y + 2, 36, 36, false);
    oval(p, ball.x + 14, ball.y + 14, 12, 12, {230, 200, 170});  // the tucked face, so the spin shows
    for (int h = HEAD_LEFT; h <= HEAD_RIGHT; h++) {
        const Box c = HEDGE_PICTURES[h];
        oval(p, c.x + 2, c.y + 10, 20, 16, {230, 200, 170});  // head raised, nose to one side
        p.rect(c.x + (h == HEAD_LEFT ? 3 : 18), c.y + 16, 3, 3, 20, 20, 20);
        p.rect(c.x + (h == HEAD_LEFT ? 8 : 13), c.y + 14, 2, 2, 0, 0, 0);
    }
    const Box body = HEDGE_PICTURES[BODY];
    spiny(p, body.x + 2, body.y + 2, 28, 22, false);
    p.rect(body.x + 10, body.y + 22, 3, 6, 90, 60, 30);
    p.rect(body.x + 20, body.y + 22, 3, 6, 90, 60, 30);
}

void paint(const DemoRoom& room)
{
    if (room.creatures.painting()) {
        paint_gyojinhonnin(room.creatures);
        paint_hakutaku(room.creatures);
        paint_hippocamp(room.creatures);
        paint_kraken(room.creatures);
        paint_condor(room.creatures);
    }
    if (room.enemy.painting())
        paint_hedge(room.enemy);
}

}  // namespace

void demo_room_water_creatures(DemoRoom& room)
{
    paint(room);
    room.set(GYOJINHONNIN_SET, demo_still_set(room.creatures, 5, gyojinhonnin_cell));
    room.set(HAKUTAKU_SET, demo_still_set(room.creatures, 12, hakutaku_cell));
    room.set(HIPPOCAMP_SET, demo_still_set(room.creatures, 11, hippocamp_cell));
    room.set(KRAKEN_SET, demo_still_set(room.creatures, 5, kraken_cell));
    room.set(CONDOR_SET, demo_still_set(room.creatures, 8, condor_cell));
    room.set(HEDGE_SET, demo_still_set(room.enemy, 16, hedge_cell));

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    // The plain room's floor, ramps, ledges and torches give way to this room's own.
    map_fill_cells(r, 0, 0, 128, 48, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 0, 0, 64, 24, 0);
    // The first screen: the left wall, the banks' floor at y 350 (the height a
    // running hippocamp placed at y 300 keeps), and between them, x 160..480, the
    // pool: water from y 320 down to its floor at y 460.
    demo_roster_wall(r, 0, 0, 2, 48);
    demo_roster_wall(r, 2, 35, 16, 48);
    demo_roster_wall(r, 48, 35, 64, 48);
    demo_roster_wall(r, 16, 46, 48, 48);
    map_fill_cells(r, 16, 32, 48, 46, CELL_WATER);
    map_fill_tiles(r.layers[r.main_layer], 0, 8, 16, 24, 23, TILE_WATER);
    // The second: the floor at y 360; the ledge x 700..880 at y 300..320, 60 above
    // it; a ramp rising right from x 960 to the higher floor at y 310; the right
    // wall and the ceiling slab (y 100..130) joined to it from x 880.
    demo_roster_wall(r, 64, 36, 128, 48);
    demo_roster_wall(r, 70, 30, 88, 32);
    for (int step = 0; step < 5; step++) {
        demo_roster_wall(r, 96 + step, 36 - step, 97 + step, 36);
        map_fill_cells(r, 96 + step, 35 - step, 97 + step, 36 - step, CELL_SLOPE_UP_RIGHT);
    }
    demo_roster_wall(r, 101, 31, 126, 36);
    demo_roster_wall(r, 126, 0, 128, 36);
    demo_roster_wall(r, 88, 10, 126, 13);

    std::vector<MapPlacementDesc>& pool = r.screens[0].placements;
    // Gyojinhonnin: p0 drop kind, p1 hit points, p2 contact, p3 the drop's value.
    pool.push_back(demo_placement_once(TYPE_GYOJINHONNIN, {1, 4, 2, 0}, 240, 320, uint16_t(f + 1)));
    // Kraken: p0 drop kind, p1 level, p2 life, p3 contact, p4 the drop's value.
    pool.push_back(demo_placement_once(TYPE_KRAKEN, {1, 3, 3, 2, 0}, 380, 400, uint16_t(f + 2)));
    // Hippocamp facing left on the right bank, clear of the doorway a player
    // arrives by on the left one: p1 0, p2 drop kind, p3 level, p4 life, p5
    // contact, p6 the drop's value.
    pool.push_back(demo_placement_once(TYPE_HIPPOCAMP, {0, 0, 1, 1, 4, 2, 0}, 540, 300, uint16_t(f + 3)));

    std::vector<MapPlacementDesc>& land = r.screens[1].placements;
    // Hakutaku facing left under the ledge: p1 drop kind, p2 level, p3 life, p4
    // contact, p5 the drop's value, p6 60 walked frames before its first draw,
    // p7 shot speed level, p8 shot damage.
    land.push_back(demo_placement_once(TYPE_HAKUTAKU, {0, 1, 1, 4, 2, 0, 60, 1, 2}, 800, 320, uint16_t(f + 4)));
    // Hedge facing right before the ramp: p1 level, p2 drop kind, p3 life, p4
    // contact walking, p5 contact as a ball, p6 the drop's value.
    land.push_back(demo_placement_once(TYPE_HEDGE, {1, 2, 1, 3, 2, 3, 0}, 900, 320, uint16_t(f + 5)));
    // Condor starting right from screen x 120, w 110: p1 drop kind, p2 level, p3 w,
    // p4 life, p5 contact circling, p6 contact diving, p7 the drop's value. It
    // dives only while flying toward the player, so setting off right it first
    // dives at the doorway's landing beyond it (x 1200) after a whole circle.
    land.push_back(demo_placement_once(TYPE_CONDOR, {1, 1, 1, 110, 4, 2, 4, 0}, 760, 120, uint16_t(f + 6)));
}
