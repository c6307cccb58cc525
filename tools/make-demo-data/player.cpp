// The demo tree's player: the sheet "graphics/standard/00prof.png" with the
// figure's cells painted on it (the costume's copies 360 texels lower, the fixed
// cell at 520, 96, the opening demo's cells beside them, the sub-weapon cells of
// subweapon.cpp at 0, 600), and the animation files of the body, the two hands
// and the weapon, with their sequences numbered as the player's pose table asks
// for them.
// Only a few poses move; every other sequence shows the figure standing. The body
// file also holds the whole figure the effects draw (the sinking figure, the two
// turning ones, the hurt flash and its shard), the weapon file the pictures of
// the two used-up shields.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "support/demo/claims.h"
#include "support/demo/opening.h"
#include "support/demo/player_sheet.h"
#include "support/demo/shop.h"
#include "support/demo/warp.h"
#include "support/mdd_writer.h"
#include "support/png_writer.h"

// The sub-weapon cells share the sheet (subweapon.cpp).
void demo_paint_subweapons(std::vector<uint8_t>& px, int width);

namespace {

constexpr int SHEET = 1024;
constexpr int COSTUME_ROWS = DEMO_PLAYER_COSTUME_ROWS;

// Cells: texel rectangles of the sheet.
enum : uint16_t { CELL_TORSO, CELL_HEAD, CELL_LEG };
const MddCellDesc body_cells[] = {{0, 0, 20, 22, {}}, {32, 0, 16, 14, {}}, {64, 0, 8, 14, {}}};
const MddCellDesc arm_cell = {96, 0, 6, 18, {}};
const MddCellDesc blade_cell = {128, 0, 6, 36, {}};

// Body cells of the effects, by cell number: the whole figure standing (14), the
// figure turned to the front and to the side (79, 80), the hurt flash (109) and
// its shard (110).
enum : uint16_t {
    CELL_SINKING = 14,
    CELL_FRONT = 79,
    CELL_SIDE = 80,
    CELL_HURT = 109,
    CELL_SHARD = 110,
    CELL_FALL = 111,  // the fall's cells, by lean
    BODY_CELL_COUNT = 117,
};
const MddCellDesc figure_cells[DEMO_FIGURE_COUNT] = {demo_player_figure(DEMO_FIGURE_STANDING),
                                                    demo_player_figure(DEMO_FIGURE_FRONT),
                                                    demo_player_figure(DEMO_FIGURE_SIDE)};
// The fall of the death poses: the side figure turned back about its heel by
// each of these leans (degrees), one 72 x 56 cell each, three a row from (600, 232),
// the heel at (52, 54) of the cell.
constexpr int FALL_LEANS[] = {0, 15, 30, 50, 70, 90};
constexpr int FALL_CELLS = int(std::size(FALL_LEANS));
constexpr int FALL_W = 72, FALL_H = 56, FALL_HEEL_X = 52, FALL_HEEL_Y = 54;
// The side figure's heel, at the back of its torso on the floor, in its cell.
constexpr int SIDE_HEEL_X = 12, SIDE_HEEL_Y = 48;
MddCellDesc fall_cell(int i)
{
    return {int16_t(600 + i % 3 * FALL_W), int16_t(232 + i / 3 * (FALL_H + 8)), FALL_W, FALL_H, {}};
}
const MddCellDesc hurt_cell = {720, 96, 16, 40, {}};
const MddCellDesc shard_cell = {740, 96, 16, 16, {}};
// Weapon cells 21 and 23: the shields of items 16 and 75 once used up.
enum : uint16_t { CELL_SHIELD = 21, CELL_SHIELD_LARGE = 23, WEAPON_CELL_COUNT = 24 };
const MddCellDesc shield_cell = {160, 0, 16, 16, {}};
const MddCellDesc large_shield_cell = {180, 0, 18, 20, {}};

struct Sheet {
    std::vector<uint8_t>& px;
    void fill(int x0, int y0, int x1, int y1, uint32_t rgb)
    {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                uint8_t* p = &px[(size_t(y) * SHEET + x) * 4];
                p[0] = uint8_t(rgb >> 16);
                p[1] = uint8_t(rgb >> 8);
                p[2] = uint8_t(rgb);
                p[3] = 255;
            }
    }
    void cell(const MddCellDesc& c, uint32_t rgb, int dy = 0)
    {
        fill(c.x, c.y + dy, c.x + c.width, c.y + c.height + dy, rgb);
    }
    void put(int x, int y, uint32_t rgb, int alpha)
    {
        uint8_t* p = &px[(size_t(y) * SHEET + x) * 4];
        p[0] = uint8_t(rgb >> 16);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb);
        p[3] = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    }
    // The whole 40 x 48 figure in one cell: head, torso and legs, seen from the
    // front or from the side (narrower, the eye on its facing edge).
    void figure(const MddCellDesc& c, bool side, bool costume, int dy)
    {
        const int x = c.x, y = c.y + dy, half = side ? 7 : 10;
        fill(x + 20 - 7, y + 1, x + 20 + 7, y + 13, 0xF0C8A0);  // head
        fill(x + 20 - 7, y + 1, x + 20 + 7, y + 4, 0x603010);   // hair
        if (side)
            fill(x + 24, y + 6, x + 27, y + 9, 0x202020);
        else
            for (int e : {-4, 2})
                fill(x + 20 + e, y + 6, x + 20 + e + 2, y + 9, 0x202020);
        fill(x + 20 - half, y + 13, x + 20 + half, y + 34, costume ? 0x2E8B57 : 0x3050C0);  // torso
        fill(x + 20 - half - 3, y + 15, x + 20 - half, y + 30, 0xF0C8A0);                     // arms
        fill(x + 20 + half, y + 15, x + 20 + half + 3, y + 30, 0xF0C8A0);
        fill(x + 20 - half + 1, y + 34, x + 19, y + 48, costume ? 0x204020 : 0x303040);  // legs
        fill(x + 21, y + 34, x + 20 + half - 1, y + 48, costume ? 0x204020 : 0x303040);
    }
    // The side figure of cell `from` turned back by `lean` degrees about its
    // heel into cell `c` (head toward the cell's left), texel by texel.
    void fallen(const MddCellDesc& from, const MddCellDesc& c, int lean, int dy)
    {
        const float a = float(lean) * float(M_PI) / 180.0f, cs = std::cos(a), sn = std::sin(a);
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                const float dx = float(x - FALL_HEEL_X) + 0.5f, dv = float(y - FALL_HEEL_Y) + 0.5f;
                const int sx = int(std::floor(float(SIDE_HEEL_X) + dx * cs - dv * sn));
                const int sy = int(std::floor(float(SIDE_HEEL_Y) + dx * sn + dv * cs));
                uint8_t* to = &px[(size_t(c.y + dy + y) * SHEET + size_t(c.x + x)) * 4];
                if (sx < 0 || sy < 0 || sx >= from.width || sy >= from.height) {
                    std::fill(to, to + 4, uint8_t(0));
                    continue;
                }
                const uint8_t* src = &px[(size_t(from.y + dy + sy) * SHEET + size_t(from.x + sx)) * 4];
                std::copy(src, src + 4, to);
            }
    }
    // A soft bright streak, brightest in its middle.
    void flash(const MddCellDesc& c)
    {
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                const float u = std::fabs((float(x) + 0.5f) / float(c.width) * 2.0f - 1.0f);
                const float v = std::fabs((float(y) + 0.5f) / float(c.height) * 2.0f - 1.0f);
                const float k = std::max(0.0f, 1.0f - u) * std::max(0.0f, 1.0f - v * v);
                put(c.x + x, c.y + y, 0xFFF0B0, int(255.0f * k));
            }
    }
    // A diamond chip.
    void shard(const MddCellDesc& c)
    {
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                const float u = std::fabs((float(x) + 0.5f) / float(c.width) * 2.0f - 1.0f);
                const float v = std::fabs((float(y) + 0.5f) / float(c.height) * 2.0f - 1.0f);
                put(c.x + x, c.y + y, 0xFFFFFF, u + v <= 1.0f ? 255 : 0);
            }
    }
    // A round shield with a rim and a boss.
    void shield(const MddCellDesc& c, uint32_t rgb)
    {
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                const float u = (float(x) + 0.5f) / float(c.width) * 2.0f - 1.0f;
                const float v = (float(y) + 0.5f) / float(c.height) * 2.0f - 1.0f;
                const float d = std::sqrt(u * u + v * v);
                const uint32_t colour = d > 0.75f ? 0x604020 : d < 0.25f ? 0xF0E0A0 : rgb;
                put(c.x + x, c.y + y, colour, d <= 1.0f ? 255 : 0);
            }
    }
};

// The player's own cells: the figure's parts and their costume copies, the
// fixed cell, the whole figures, the hurt flash, its shard and the shields.
void paint_player(std::vector<uint8_t>& px)
{
    Sheet s{px};
    for (int row : {0, COSTUME_ROWS}) {
        const bool costume = row != 0;
        s.cell(body_cells[CELL_TORSO], costume ? 0x2E8B57 : 0x3050C0, row);
        s.cell(body_cells[CELL_HEAD], 0xF0C8A0, row);
        s.fill(42, 4 + row, 46, 8 + row, 0x202020);  // the eye, on the facing side
        s.fill(32, 0 + row, 48, 3 + row, 0x603010);  // hair
        s.cell(body_cells[CELL_LEG], costume ? 0x204020 : 0x303040, row);
        s.cell(arm_cell, 0xF0C8A0, row);
        s.fill(96, 14 + row, 102, 18 + row, costume ? 0x2E8B57 : 0x3050C0);  // the cuff
    }
    s.cell(blade_cell, 0xD8D8E0);
    s.fill(128, 28, 134, 36, 0x8B5A2B);  // the grip
    s.fill(125, 27, 137, 29, 0xC0A040);  // the guard
    for (int row : {96, 96 + COSTUME_ROWS})
        s.fill(530, row + 4, 550, row + 44, 0x808080);  // the fixed cell: a plain silhouette
    for (int row : {0, COSTUME_ROWS})
        for (int k = 0; k < DEMO_FIGURE_COUNT; k++)
            s.figure(figure_cells[k], k == DEMO_FIGURE_SIDE, row != 0, row);
    for (int row : {0, COSTUME_ROWS})
        for (int i = 0; i < FALL_CELLS; i++)
            s.fallen(figure_cells[DEMO_FIGURE_SIDE], fall_cell(i), FALL_LEANS[i], row);
    s.flash(hurt_cell);
    s.shard(shard_cell);
    s.shield(shield_cell, 0xC08030);
    s.shield(large_shield_cell, 0xC8C8D0);
}

bool write_sheet(const std::string& data, DemoClaims& claims)
{
    std::vector<uint8_t> px(size_t(SHEET) * SHEET * 4, 0);
    demo_paint_sheet(claims, "00prof.png", px, SHEET,
                     {
                         {"the player", [](std::vector<uint8_t>& sheet, int) { paint_player(sheet); }},
                         {"the sub-weapons", demo_paint_subweapons},
                         {"the opening demo", demo_opening_paint},
                         {"the warp screen", demo_warp_player_sheet_paint},
                         {"the shop", demo_shop_player_sheet_paint},
                     });
    if (!claims.ok()) {
        std::fprintf(stderr, "make-demo-data: %s\n", claims.complaint.c_str());
        return false;
    }
    return png_write_file(data + "/graphics/standard/00prof.png", SHEET, SHEET, px.data());
}

uint16_t deg(int a)
{
    return uint16_t((a % 360 + 360) % 360);
}

// Part positions are the centres of the cells from the player's top-left corner;
// figure parts turn about their top-left corner, so legs swing from the hip and
// arms from the shoulder. Facing left mirrors the figure.
MddPartSpec part(uint16_t cell, uint8_t id, int16_t x, int16_t y, int angle, bool left)
{
    MddPartSpec p{cell, id, left ? int16_t(40 - x) : x, y, deg(left ? -angle : angle)};
    p.mirrored = left;
    return p;
}

MddKeySpec body_key(bool left, int legs, int dy = 0)
{
    return {4,
            0,
            {part(CELL_TORSO, 0, 20, int16_t(24 + dy), 0, left), part(CELL_HEAD, 1, 20, int16_t(7 + dy), 0, left),
             part(CELL_LEG, 2, 15, 41, legs, left), part(CELL_LEG, 3, 25, 41, -legs, left)}};
}

// Sequences 2n (facing left) and 2n + 1 (facing right) of count keys each.
template <typename KeyFn>
void both_facings(std::vector<MddSequenceSpec>& seqs, size_t n, int count, KeyFn key)
{
    for (bool left : {true, false}) {
        MddSequenceSpec s{false, {}};
        for (int k = 0; k < count; k++)
            s.keys.push_back(key(left, k));
        seqs[2 * n + (left ? 0 : 1)] = s;
    }
}

constexpr int walk_swing[6] = {20, 10, 0, -20, -10, 0};
constexpr int SWING_KEYS = 17;  // a normal blade swing counts 16 frames in its key

// The arm of a swing by its frame: raised, over the head, forward, low.
int swing_arm(int k)
{
    return k < 6 ? 180 : k < 8 ? 225 : k < 14 ? 270 : 300;
}

// The death poses, keys 0..14 as the death shows them: the figure staggers,
// topples back and lies on its back from key 9 to the game-over screen, so that
// a player sees the fall. Each key is one of the fall's cells, drawn unturned
// with its heel where the standing figure's heel is.
MddKeySpec dying_key(bool left, int k)
{
    static constexpr int lean_of_key[15] = {0, 0, 1, 1, 2, 2, 2, 3, 4, 5, 5, 5, 5, 5, 5};
    const int16_t x = int16_t(SIDE_HEEL_X - FALL_HEEL_X + FALL_W / 2);
    const int16_t y = int16_t(SIDE_HEEL_Y - FALL_HEEL_Y + FALL_H / 2);
    return {4, 0, {part(uint16_t(CELL_FALL + lean_of_key[k]), 0, x, y, 0, left)}};
}

MddFileDesc body_file()
{
    MddFileDesc f;
    f.cells.assign(std::begin(body_cells), std::end(body_cells));
    // Up to the effects' cells; those between them show the torso.
    f.cells.resize(BODY_CELL_COUNT, body_cells[CELL_TORSO]);
    f.cells[CELL_SINKING] = figure_cells[0];
    f.cells[CELL_FRONT] = figure_cells[1];
    f.cells[CELL_SIDE] = figure_cells[2];
    f.cells[CELL_HURT] = hurt_cell;
    f.cells[CELL_SHARD] = shard_cell;
    for (int i = 0; i < FALL_CELLS; i++)
        f.cells[size_t(CELL_FALL + i)] = fall_cell(i);
    MddSequenceSpec stand{false, {body_key(false, 0)}};
    f.sequences.assign(90, stand);
    auto standing = [](bool left, int) { return body_key(left, 0); };
    for (size_t n = 0; n < 45; n++)
        both_facings(f.sequences, n, 1, standing);
    both_facings(f.sequences, 0, 6, [](bool left, int k) { return body_key(left, walk_swing[k]); });  // 0, 1
    both_facings(f.sequences, 3, 10, [](bool left, int) { return body_key(left, 35, -2); });        // 6, 7 air
    // 9 / 10: the blade swing leans into the stroke (pair 4 is 8 / 9, so set them one by one).
    for (bool left : {true, false}) {
        MddSequenceSpec s{false, {}};
        for (int k = 0; k < SWING_KEYS; k++)
            s.keys.push_back(body_key(left, k < 8 ? 0 : 15, k < 8 ? 0 : 1));
        f.sequences[left ? 9 : 10] = s;
    }
    // 59 / 60: dying.
    for (bool left : {true, false}) {
        MddSequenceSpec s{false, {}};
        for (int k = 0; k < 15; k++)
            s.keys.push_back(dying_key(left, k));
        f.sequences[left ? 59 : 60] = s;
    }
    return f;
}

MddFileDesc hand_file(bool front)
{
    MddFileDesc f;
    f.cells = {arm_cell};
    const int16_t x = front ? 28 : 12;
    auto arm = [x](bool left, int angle) { return MddKeySpec{4, 0, {part(0, 0, x, 24, angle, left)}}; };
    f.sequences.assign(40, MddSequenceSpec{false, {arm(false, 0)}});
    for (size_t n = 0; n < 20; n++)
        both_facings(f.sequences, n, 1, [&](bool left, int) { return arm(left, 0); });
    const int sign = front ? 1 : -1;
    both_facings(f.sequences, 0, 6, [&](bool left, int k) { return arm(left, sign * walk_swing[k]); });   // walk
    both_facings(f.sequences, 2, 10, [&](bool left, int) { return arm(left, front ? 200 : 160); });       // 4, 5 air
    both_facings(f.sequences, 3, SWING_KEYS, [&](bool left, int k) {                                      // 6, 7 swing
        return arm(left, front ? swing_arm(k) : 20);
    });
    return f;
}

// Weapon parts are drawn 40 pixels left and 32 up of their position (2 left when
// mirrored), turned about their centre: the blade follows the front arm.
MddFileDesc weapon_file()
{
    MddFileDesc f;
    f.cells.assign(WEAPON_CELL_COUNT, blade_cell);
    f.cells[CELL_SHIELD] = shield_cell;
    f.cells[CELL_SHIELD_LARGE] = large_shield_cell;
    auto blade = [](bool left, int k) {
        struct At {
            int cx, cy, angle;
        };
        const int a = swing_arm(k);
        const At at = a == 180 ? At{28, -14, 0} : a == 225 ? At{42, -2, 45} : a == 270 ? At{56, 17, 90}
                                                                                   : At{52, 34, 120};
        MddPartSpec p{0, 0, int16_t(left ? 40 - at.cx + 2 : at.cx + 40), int16_t(at.cy + 32), deg(left ? -at.angle : at.angle)};
        p.mirrored = left;
        return MddKeySpec{1, 0, {p}};
    };
    f.sequences.assign(30, MddSequenceSpec{false, {blade(false, 0)}});
    for (size_t n = 0; n < 15; n++)
        both_facings(f.sequences, n, SWING_KEYS, blade);
    return f;
}

}  // namespace

bool demo_write_player(const std::string& data, DemoClaims& claims)
{
    const struct {
        const char* name;
        MddFileDesc desc;
    } files[] = {
        {"anime/player_body.mdd", body_file()},
        {"anime/player_handB.mdd", hand_file(false)},
        {"anime/player_handF.mdd", hand_file(true)},
        {"anime/weapon.mdd", weapon_file()},
    };
    for (const auto& f : files)
        claims.file(f.name, f.desc, "the player");
    return write_sheet(data, claims);
}
