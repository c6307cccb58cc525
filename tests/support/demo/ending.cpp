#include "support/demo/ending.h"

#include <algorithm>
#include <initializer_list>

#include "support/demo/title.h"

namespace {

constexpr uint16_t TILE_ALPHA = 1 << 11;
constexpr int TILE = 20, SHEET_COLUMNS = 50;
constexpr int TILE_ROW = 10;  // the scene tiles: tile row 10 on, clear of the title's logos
constexpr int TIMELINE = 977, ROLL = 978, GUESTS = 979;

// The roll's pictures on "font02.png", where no other picture of the sheet lies
// (nor any screen reads): the heading, and a role beside its name.
struct RollPicture {
    int x, y, w, h;
    const char* english;
    const char* romanised;
};
constexpr RollPicture ROLL_HEADING = {716, 184, 300, 40, "~ Credits ~", "~ Sutaffu ~"};
constexpr RollPicture ROLL_ROLE = {682, 150, 110, 15, "Demo world", "Demo sekai"};
constexpr RollPicture ROLL_NAME = {792, 150, 140, 15, "make-demo-data", "make-demo-data"};

struct Colour {
    uint8_t r, g, b, a;
};

// Tile k of the scene tiles (tile row 10 on the sheet).
uint16_t tile(int k)
{
    return uint16_t(TILE_ROW * SHEET_COLUMNS + k) | TILE_ALPHA;
}

// The scene tiles' colours: 0..3 sky shades, 4 far hills, 5 near hills, 6 road,
// 7 road stripe, 8 ground, 9 a dark veil, 10 a cloud, 11 a tree, 12 a night
// cloud: the staff roll's lines are added onto the second scene, so what they
// cross there stays dark enough for white to read on it.
constexpr int TILE_COUNT = 13;
constexpr Colour tile_colours[TILE_COUNT] = {
    {70, 110, 190, 255}, {100, 140, 210, 255}, {140, 175, 225, 255}, {190, 210, 235, 255},
    {90, 110, 140, 255}, {60, 110, 70, 255},   {120, 100, 80, 255},  {210, 200, 150, 255},
    {80, 140, 60, 255},  {30, 20, 50, 255},    {240, 240, 250, 255}, {40, 80, 40, 255},
    {80, 90, 125, 255},
};
constexpr int NIGHT_CLOUD = 12;

void put(std::vector<uint8_t>& px, int width, int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= width || size_t(y + 1) * width * 4 > px.size())
        return;
    uint8_t* p = &px[(size_t(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void fill(std::vector<uint8_t>& px, int width, int x0, int y0, int x1, int y1, Colour c)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            put(px, width, x, y, c);
}

// A small figure in a 40 x 48 cell: head, body and legs that swing with the
// frame; frames 6 and 7 raise the arms (jumps), 8 shows the back.
void figure(std::vector<uint8_t>& px, int width, int x, int y, int frame, Colour body, Colour head)
{
    const Colour skin = {240, 210, 180, 255}, dark = {40, 30, 30, 255};
    fill(px, width, x + 14, y + 4, x + 26, y + 16, frame == 8 ? head : skin);
    fill(px, width, x + 13, y + 2, x + 27, y + 7, head);
    fill(px, width, x + 12, y + 16, x + 28, y + 34, body);
    const int swing = frame < 6 ? (frame % 3 - 1) * 3 : 0;
    fill(px, width, x + 14 + swing, y + 34, x + 19 + swing, y + 47, dark);
    fill(px, width, x + 21 - swing, y + 34, x + 26 - swing, y + 47, dark);
    if (frame == 6 || frame == 7) {
        fill(px, width, x + 8, y + (frame == 6 ? 6 : 12), x + 12, y + 20, body);
        fill(px, width, x + 28, y + (frame == 6 ? 6 : 12), x + 32, y + 20, body);
    } else {
        fill(px, width, x + 9, y + 17, x + 12, y + 30, body);
        fill(px, width, x + 28, y + 17, x + 31, y + 30, body);
    }
}

// A row of nine frames of one character from (x, y).
void figure_row(std::vector<uint8_t>& px, int width, int x, int y, Colour body, Colour head)
{
    for (int f = 0; f < 9; f++)
        figure(px, width, x + 40 * f, y, f, body, head);
}

TextCodes numbers(std::initializer_list<int> v)
{
    std::vector<uint16_t> out;
    for (int n : v)
        out.push_back(uint16_t(int16_t(n)));
    return text_number_list(out);
}

TextCodes event(int ms, int command, std::initializer_list<int> args = {})
{
    std::vector<uint16_t> v = {uint16_t(ms / 1000), uint16_t(ms % 1000), uint16_t(command)};
    for (int a : args)
        v.push_back(uint16_t(int16_t(a)));
    return text_number_list(v);
}

MddPartSpec part(uint16_t cell, uint8_t id, int16_t x, int16_t y, uint16_t angle = 0)
{
    return MddPartSpec{cell, id, x, y, angle};
}

}  // namespace

MapFieldDesc demo_ending_scene(int part)
{
    MapFieldDesc scene;
    scene.graphics = 1;
    const int rooms = part == 1 ? 4 : 9;
    scene.rooms.resize(size_t(rooms), map_room(1, 1));
    auto hills = [](MapLayerDesc& l, int base, int k, int period) {
        for (int col = 0; col < 32; col++)
            map_fill_tiles(l, 0, col, base - (col * 7 % period) / 3, col + 1, 24, tile(k));
    };
    if (part == 1) {
        MapLayerDesc& sky = scene.rooms[0].layers[0];
        for (int row = 0; row < 14; row++)
            map_fill_tiles(sky, 0, 0, row, 32, row + 1, tile(row / 4));
        for (int c = 0; c < 3; c++)
            map_fill_tiles(sky, 0, 3 + 11 * c, 2 + c, 8 + 11 * c, 4 + c, tile(10));
        // The far hills and the road the walkers take lie behind them; grass and
        // trees pass in front, below their feet.
        MapLayerDesc& far = scene.rooms[1].layers[0];
        hills(far, 12, 4, 23);
        map_fill_tiles(far, 0, 0, 15, 32, 24, tile(6));
        for (int col = 0; col < 32; col += 4)
            map_fill_tiles(far, 0, col, 18, col + 2, 19, tile(7));
        map_fill_tiles(scene.rooms[2].layers[0], 0, 0, 21, 32, 24, tile(8));
        for (int col = 2; col < 32; col += 11)
            map_fill_tiles(scene.rooms[3].layers[0], 0, col, 19, col + 2, 24, tile(11));
        return scene;
    }
    MapLayerDesc& sky = scene.rooms[0].layers[0];
    for (int row = 0; row < 16; row++)
        map_fill_tiles(sky, 0, 0, row, 32, row + 1, tile(row / 4));
    map_fill_tiles(scene.rooms[1].layers[0], 0, 0, 0, 32, 16, tile(9));   // the sky's veil
    hills(scene.rooms[2].layers[0], 13, 4, 29);                            // the horizon
    map_fill_tiles(scene.rooms[3].layers[0], 0, 0, 13, 32, 24, tile(9));  // the ground's veil
    map_fill_tiles(scene.rooms[4].layers[0], 0, 0, 16, 32, 24, tile(8));
    for (int c = 0; c < 4; c++)
        map_fill_tiles(scene.rooms[5].layers[0], 0, 2 + 8 * c, 3 + c % 2, 6 + 8 * c, 4 + c % 2, tile(NIGHT_CLOUD));
    hills(scene.rooms[6].layers[0], 15, 5, 17);
    MapLayerDesc& road = scene.rooms[7].layers[0];
    map_fill_tiles(road, 0, 0, 19, 32, 24, tile(6));
    for (int col = 0; col < 32; col += 4)
        map_fill_tiles(road, 0, col, 21, col + 2, 22, tile(7));
    for (int col = 5; col < 32; col += 13)
        map_fill_tiles(scene.rooms[8].layers[0], 0, col, 18, col + 2, 24, tile(11));
    return scene;
}

void demo_ending_texts(std::vector<TextCodes>& entries, bool japanese)
{
    if (entries.size() <= size_t(GUESTS))
        entries.resize(size_t(GUESTS) + 1);
    // Every command: the unwash, both actors, the message, the landscape moving
    // on, four guests (two at once), the roll, the signals and the finale.
    entries[TIMELINE] = text_join_lines({
        event(0, 0),
        event(500, 1, {4, 300, 0}),
        event(1200, 1, {4, 250, 1}),
        event(6000, 3),
        event(11000, 2, {2}),
        event(12000, 10),
        event(12000, 10),
        event(14000, 10),
        event(16000, 10),
        event(18000, 4),
        event(20000, 7),
        event(22000, 8),
        event(24000, 9),
        event(27000, 13),
        event(28000, 11),
        event(30000, 6),
        event(31000, 12),
        event(34000, 13),
        event(36000, 5),
        event(40000, 14),
        {},
    });
    auto line = [japanese](const char* en, const char* jp) { return text_ascii_codes(japanese ? jp : en); };
    entries[ROLL] = text_join_lines({
        numbers({200, 3000}),
        numbers({20000, 0, -40, ROLL_HEADING.x, ROLL_HEADING.y, ROLL_HEADING.w, ROLL_HEADING.h}), {},
        numbers({0, 80, 21}), line("Made with Ve-Torisa", "Ve-Torisa de tsukutta"),
        numbers({10000, 130, -20, ROLL_ROLE.x, ROLL_ROLE.y, ROLL_ROLE.w, ROLL_ROLE.h, ROLL_NAME.x, ROLL_NAME.y,
                 ROLL_NAME.w, ROLL_NAME.h}), {},
        numbers({20, 180, 21}), line("Thanks for playing", "Asonde kurete arigato"),
        numbers({0, 240, 21}), line("The end", "Owari"),
    });
    std::vector<TextCodes> guests;
    for (int n = 0; n <= 24; n++) {
        // Lane A stands along the road from x 340, lane B a step behind it; the
        // waving guest (line 18) and the big one (line 24) at the back.
        const int x = 330 + (n * 37) % 230, y = n == 24 ? 200 : 262 + (n % 4) * 12;
        guests.push_back(numbers({x, y, -60 + (n % 4)}));
    }
    entries[GUESTS] = text_join_lines(guests);
}

void demo_ending_font02_paint(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& labels,
                              const GlyphAtlas& large, bool japanese)
{
    for (const RollPicture* p : {&ROLL_HEADING, &ROLL_ROLE, &ROLL_NAME})
        demo_title_paint_label(rgba, width, p == &ROLL_HEADING ? large : labels,
                               japanese ? p->romanised : p->english, p->x, p->y, p->w, p->h);
}

void demo_ending_paint(std::vector<uint8_t>& rgba, int width)
{
    for (int k = 0; k < TILE_COUNT; k++) {
        const int x0 = (TILE_ROW * SHEET_COLUMNS + k) % SHEET_COLUMNS * TILE;
        const int y0 = (TILE_ROW * SHEET_COLUMNS + k) / SHEET_COLUMNS * TILE;
        fill(rgba, width, x0, y0, x0 + TILE, y0 + TILE, tile_colours[k]);
        if (k == 10 || k == 11 || k == NIGHT_CLOUD)  // clouds and tree leave their corners clear
            for (int c : {0, TILE - 3})
                fill(rgba, width, x0 + c, y0 + c, x0 + c + 3, y0 + c + 3, Colour{0, 0, 0, 0});
    }
    // The walkers and actors, their other sheets, the guests' rows.
    const Colour red = {200, 60, 60, 255}, blue = {60, 80, 200, 255}, gold = {220, 180, 60, 255};
    const Colour brown = {100, 60, 30, 255}, black = {30, 30, 30, 255};
    figure_row(rgba, width, 0, 400, red, brown);
    figure_row(rgba, width, 360, 400, blue, black);
    figure_row(rgba, width, 0, 832, Colour{200, 60, 160, 255}, brown);
    figure_row(rgba, width, 360, 832, Colour{60, 160, 200, 255}, black);
    figure_row(rgba, width, 0, 784, Colour{120, 120, 220, 255}, gold);
    for (int r = 0; r < 7; r++)
        for (int half = 0; half < 2; half++) {
            const uint8_t k = uint8_t(60 + r * 25), m = uint8_t(220 - r * 20);
            figure_row(rgba, width, half * 360, 448 + 48 * r, half ? Colour{m, k, 90, 255} : Colour{k, m, 120, 255},
                       half ? black : brown);
        }
    figure(rgba, width, 360, 784, 0, gold, black);
    for (int f = 0; f < 6; f++)
        figure(rgba, width, 720 + 40 * f, 448, f, Colour{240, 240, 240, 255}, gold);
    // The first actor's posed cells, its item, the small item it throws.
    figure(rgba, width, 960, 460, 6, red, brown);
    figure(rgba, width, 960, 508, 7, red, brown);
    figure(rgba, width, 640, 270, 6, Colour{200, 60, 160, 255}, brown);
    figure(rgba, width, 820, 810, 7, Colour{200, 60, 160, 255}, brown);
    fill(rgba, width, 944, 742, 956, 758, gold);
    fill(rgba, width, 948, 744, 952, 756, Colour{255, 250, 200, 255});
    // The rising light: a soft glow, added onto the sky and faint enough that
    // the roll's white lines, added over it in turn, still read.
    constexpr int GLOW = 110;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) {
            const int d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
            if (d < 400)
                put(rgba, width, 960 + x, 420 + y, Colour{255, 240, 180, uint8_t(GLOW - d * GLOW / 400)});
        }
    // The swinging guest, its faces and its turned frames; the flyer's five cells.
    fill(rgba, width, 734, 504, 746, 536, Colour{150, 90, 200, 255});
    fill(rgba, width, 724, 506, 756, 512, Colour{150, 90, 200, 255});
    for (int v = 0; v < 5; v++)
        fill(rgba, width, 728, 548 + 40 * v, 752, 572 + 40 * v, Colour{uint8_t(120 + 30 * v), 200, 120, 255});
    for (int f = 0; f < 3; f++)
        fill(rgba, width, 768 + 40 * f + 2 * f, 504, 792 + 40 * f, 536, Colour{90, 200, 120, 255});
    const struct {
        int x, y, h;
    } flyer[5] = {{640, 320, 20}, {820, 860, 20}, {860, 856, 22}, {880, 518, 22}, {920, 518, 22}};
    for (int i = 0; i < 5; i++) {
        fill(rgba, width, flyer[i].x + 12, flyer[i].y + 6, flyer[i].x + 28, flyer[i].y + flyer[i].h - 4,
             Colour{250, 250, 250, 255});
        const int wing = i >= 3 ? (i == 3 ? 0 : 10) : 5;
        fill(rgba, width, flyer[i].x + 2, flyer[i].y + wing, flyer[i].x + 38, flyer[i].y + wing + 4,
             Colour{220, 220, 255, 255});
    }
    // Set 276: the body (780, 560), the face (830, 560) with its four other
    // variants 40 texels apart below, the hand and its waving picture beside it,
    // and the big guest's body.
    fill(rgba, width, 784, 566, 816, 600, Colour{230, 150, 60, 255});
    for (int v = 0; v < 5; v++)
        fill(rgba, width, 832, 562 + 40 * v, 848, 578 + 40 * v, Colour{250, 220, 180, uint8_t(255 - 20 * v)});
    fill(rgba, width, 864, 564, 876, 576, Colour{250, 220, 180, 255});
    fill(rgba, width, 884, 562, 896, 578, Colour{255, 120, 120, 255});
    fill(rgba, width, 902, 562, 958, 618, Colour{120, 170, 230, 255});
}

MddFileDesc demo_ending_anim()
{
    MddFileDesc desc;
    desc.cells = {
        {780, 560, 40, 40, {}},  // 0 body
        {830, 560, 20, 20, {}},  // 1 face
        {860, 560, 20, 20, {}},  // 2 hand
        {900, 560, 60, 60, {}},  // 3 big body
    };
    auto standing = [](int bob) {
        return MddKeySpec{4, 0, {part(0, 0, 20, int16_t(28 + bob)), part(1, 1, 20, int16_t(2 + bob))}};
    };
    MddSequenceSpec stand{false, {standing(0)}};
    MddSequenceSpec walk{false, {}};
    for (int k = 0; k < 6; k++)
        walk.keys.push_back(standing(k % 3 == 1 ? -2 : 0));
    MddSequenceSpec jump_a{false, {standing(-4), standing(-6), standing(-4)}};
    MddSequenceSpec jump_b{false, {standing(-2), standing(-5), standing(-2)}};
    MddSequenceSpec wave{true, {}};
    for (int k = 0; k < 4; k++)
        wave.keys.push_back(MddKeySpec{6, 10,
                                       {part(0, 0, 20, 28), part(1, 1, 20, 2),
                                        part(2, 11, 44, int16_t(k % 2 ? 4 : 14), uint16_t(k % 2 ? 30 : 0))}});
    MddSequenceSpec big{false, {MddKeySpec{4, 0, {part(3, 0, 30, 30), part(1, 1, 30, -8)}},
                                MddKeySpec{4, 0, {part(3, 0, 30, 32), part(1, 1, 30, -6)}}}};
    desc.sequences = {stand, walk, jump_a, jump_b, wave, big};
    return desc;
}
