// The in-game menu's item and equipment pages on the menu sheet ("01menu.png"),
// at the texels the pages cut them from: the window frame's 20 x 20 pieces, the
// slot tile, the glow's five frames, the weight bar's strips, cap, overflow and
// marks, the equipped mark, and a plain figure of the player (its body, cloak,
// arms and the first main weapon) with every piece it may wear or hold.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/demo/rosters.h"

namespace {

struct Canvas {
    std::vector<uint8_t>& px;
    int width;
    void fill(int x0, int y0, int x1, int y1, int r, int g, int b, int a = 255)
    {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                uint8_t* p = &px[(size_t(y) * width + x) * 4];
                p[0] = uint8_t(std::clamp(r, 0, 255));
                p[1] = uint8_t(std::clamp(g, 0, 255));
                p[2] = uint8_t(std::clamp(b, 0, 255));
                p[3] = uint8_t(std::clamp(a, 0, 255));
            }
    }
};

// The frame pieces (460..520, 20..80): a dark translucent band with a gold rule
// along the foot of each 20-pixel row of corners and edges. The item page draws
// one edge piece for a box's top and foot and one for both its sides, and its
// slots reach into the boxes' side bands and bottom band: a rule at a cell's
// foot falls under the slots at the top and outside them at the bottom, and the
// sides have none, so no rule runs through a slot (the probe's slot, the last of
// the sub-weapons' second row, stood on the left column's right rim).
void frame_pieces(Canvas& c)
{
    c.fill(460, 20, 520, 80, 24, 28, 52, 200);
    c.fill(460, 37, 520, 40, 220, 180, 90);
    c.fill(460, 77, 520, 80, 220, 180, 90);
}

// The tile under every slot and inside the panels (408, 130, 40 x 40).
void slot_tile(Canvas& c)
{
    c.fill(408, 130, 448, 170, 90, 100, 140, 220);
    c.fill(410, 132, 446, 168, 30, 36, 64, 210);
}

// The glow's five frames (560, 120 + 60 f), brighter frame by frame.
void glow(Canvas& c)
{
    for (int f = 0; f < 5; f++) {
        const int y = 120 + 60 * f, k = 90 + 35 * f;
        c.fill(560, y, 620, y + 60, 0, 0, 0, 0);
        for (int ring = 0; ring < 6; ring++)
            c.fill(562 + 2 * ring, y + 2 + 2 * ring, 618 - 2 * ring, y + 58 - 2 * ring, k, k, k / 3, 40 + 30 * ring);
    }
}

// The weight bar: a strip of its own hue per piece (139 + 12 k, 156), the end cap
// (379, 156), the overflow strips (384 and 396, 156), the piece marks
// (824 + 20 (k mod 10), 484 + 20 (k / 10)) and the panel under the bar.
void weight_bar(Canvas& c)
{
    for (int k = 0; k < 20; k++) {
        const int r = 80 + 53 * k % 170, g = 90 + 97 * k % 160, b = 70 + 31 * k % 180;
        c.fill(139 + 12 * k, 156, 149 + 12 * k, 196, r, g, b);
        c.fill(139 + 12 * k, 156, 149 + 12 * k, 158, 250, 250, 240);
        const int mx = 824 + 20 * (k % 10), my = 484 + 20 * (k / 10);
        c.fill(mx, my, mx + 20, my + 20, 20, 20, 30);
        c.fill(mx + 3, my + 3, mx + 17, my + 17, r, g, b);
    }
    c.fill(379, 156, 381, 196, 250, 250, 240);
    // The weight panel under the bar (620, 440, 404 x 44): a dark groove with a rim.
    c.fill(620, 440, 1024, 484, 200, 170, 100);
    c.fill(622, 442, 1022, 482, 20, 22, 40);
    c.fill(384, 156, 394, 196, 230, 50, 40);
    c.fill(396, 156, 406, 196, 140, 30, 30);
}

// The equipped mark (506, 108, 20 x 20): a tick on a green disc.
void equipped_mark(Canvas& c)
{
    c.fill(506, 108, 526, 128, 0, 0, 0, 0);
    c.fill(509, 111, 523, 125, 40, 160, 70);
    for (int i = 0; i < 4; i++)
        c.fill(511 + i, 117 + i, 513 + i, 119 + i, 250, 250, 250);
    for (int i = 0; i < 7; i++)
        c.fill(515 + i, 120 - i, 517 + i, 122 - i, 250, 250, 250);
}

// The figure: the cloak (104, 196, 136 x 308) drawn at (480, 74), the body
// (30, 380, 38 x 108) at (480, 122), the bare arm (68, 360, 36 x 92), the hood
// (240, 196, 100 x 226) and the first main weapon (538, 452, 32 x 118).
void figure(Canvas& c)
{
    c.fill(104, 196, 240, 504, 0, 0, 0, 0);
    c.fill(124, 236, 212, 420, 70, 60, 120);     // cloak
    c.fill(30, 380, 68, 488, 0, 0, 0, 0);
    c.fill(34, 384, 64, 450, 170, 140, 100);     // body
    c.fill(36, 450, 46, 488, 60, 50, 40);        // legs
    c.fill(52, 450, 62, 488, 60, 50, 40);
    c.fill(68, 360, 104, 452, 0, 0, 0, 0);
    c.fill(70, 410, 80, 450, 200, 170, 130);     // arm
    c.fill(240, 196, 340, 422, 0, 0, 0, 0);
    c.fill(262, 206, 298, 242, 230, 200, 160);   // head
    c.fill(258, 202, 302, 214, 90, 70, 140);     // hood
    c.fill(538, 452, 570, 570, 0, 0, 0, 0);
    c.fill(552, 452, 556, 540, 210, 215, 230);   // blade
    c.fill(544, 540, 564, 546, 200, 170, 60);    // guard
    c.fill(552, 546, 556, 570, 90, 60, 40);      // grip
}

// The figure's other pieces, each shown while the player holds an item or has
// a weapon or item chosen (cell, the item, and what it is): a blade for the
// main weapons, a steel oval for the sub-weapons, and an oval of the item's
// own hue for the rest, darker toward its rim, the cell's corners clear.
enum class Kind : uint8_t { blade, steel, worn };
struct FigurePiece {
    int x, y, w, h, item;
    Kind kind;
};
constexpr FigurePiece figure_pieces[] = {
    {340, 200, 120, 168, 64, Kind::worn}, {12, 406, 18, 40, 44, Kind::worn},   {440, 368, 36, 40, 16, Kind::steel},
    {476, 360, 34, 66, 17, Kind::steel},  {510, 360, 50, 92, 18, Kind::steel}, {0, 446, 30, 42, 49, Kind::worn},
    {510, 452, 28, 118, 1, Kind::blade},  {482, 446, 28, 124, 2, Kind::blade}, {604, 486, 42, 34, 3, Kind::blade},
    {372, 436, 90, 84, 4, Kind::blade},   {240, 422, 132, 130, 5, Kind::blade}, {570, 420, 34, 125, 6, Kind::blade},
    {460, 320, 28, 26, 41, Kind::worn},   {128, 504, 112, 68, 57, Kind::worn}, {320, 128, 64, 28, 64, Kind::worn},
    {384, 128, 20, 28, 16, Kind::steel},  {460, 116, 22, 22, 17, Kind::steel}, {342, 390, 30, 26, 18, Kind::steel},
    {372, 368, 68, 68, 55, Kind::worn},   {104, 168, 34, 28, 43, Kind::worn},  {106, 504, 22, 22, 60, Kind::worn},
    {0, 488, 60, 54, 62, Kind::worn},     {340, 368, 32, 22, 39, Kind::worn},  {604, 420, 16, 16, 8, Kind::steel},
    {604, 436, 14, 20, 9, Kind::steel},   {462, 426, 20, 76, 10, Kind::steel}, {604, 456, 10, 24, 11, Kind::steel},
    {482, 116, 22, 22, 12, Kind::steel},  {524, 56, 14, 24, 13, Kind::steel},  {484, 426, 14, 18, 14, Kind::steel},
    {86, 452, 18, 56, 15, Kind::steel},   {498, 426, 12, 18, 19, Kind::steel}, {716, 528, 42, 36, 20, Kind::worn},
    {640, 538, 38, 24, 21, Kind::worn},   {678, 528, 38, 36, 22, Kind::worn},  {632, 520, 14, 12, 23, Kind::worn},
    {778, 486, 40, 26, 24, Kind::worn},   {730, 486, 24, 36, 25, Kind::worn},  {754, 486, 24, 36, 80, Kind::worn},
    {436, 520, 26, 36, 26, Kind::worn},   {678, 486, 52, 42, 27, Kind::worn},  {604, 520, 26, 28, 28, Kind::worn},
    {60, 534, 32, 28, 29, Kind::worn},    {462, 502, 18, 18, 30, Kind::worn},  {646, 486, 32, 26, 31, Kind::worn},
    {646, 512, 32, 26, 81, Kind::worn},   {440, 408, 36, 16, 32, Kind::worn},  {372, 520, 64, 46, 33, Kind::worn},
    {62, 488, 24, 22, 34, Kind::worn},    {60, 510, 36, 24, 72, Kind::worn},   {102, 526, 26, 24, 73, Kind::worn},
};

void figure_piece(Canvas& c, const FigurePiece& p)
{
    c.fill(p.x, p.y, p.x + p.w, p.y + p.h, 0, 0, 0, 0);
    if (p.kind == Kind::blade) {
        // Along the cell's longer side: the blade, a gold guard, the grip.
        const bool tall = p.h >= p.w;
        const int len = tall ? p.h : p.w, thick = std::max(4, (tall ? p.w : p.h) / 4);
        const int mid = (tall ? p.w : p.h) / 2, guard = len * 3 / 4;
        auto at = [&](int along, int across0, int across1, int r, int g, int b) {
            for (int k = across0; k < across1; k++)
                if (tall)
                    c.fill(p.x + k, p.y + along, p.x + k + 1, p.y + along + 1, r, g, b);
                else
                    c.fill(p.x + along, p.y + k, p.x + along + 1, p.y + k + 1, r, g, b);
        };
        for (int a = 2; a < len - 1; a++) {
            if (a < guard)
                at(a, mid - thick / 2, mid + thick / 2, 210 + a % 3 * 10, 215, 230);
            else if (a < guard + 3)
                at(a, mid - thick * 2, mid + thick * 2, 200, 170, 60);
            else
                at(a, mid - thick / 3 - 1, mid + thick / 3 + 1, 90, 60, 40);
        }
        return;
    }
    const int r = p.kind == Kind::steel ? 170 : 90 + 53 * p.item % 160;
    const int g = p.kind == Kind::steel ? 180 : 70 + 97 * p.item % 170;
    const int b = p.kind == Kind::steel ? 205 : 60 + 31 * p.item % 180;
    const int rows = int(c.px.size() / 4 / size_t(c.width));
    DemoPainter{&c.px, c.width, 0, 0, c.width, rows}.blob(p.x, p.y, p.w, p.h, uint8_t(r), uint8_t(g), uint8_t(b));
}

}  // namespace

void demo_paint_menu_pages(std::vector<uint8_t>& rgba, int width)
{
    Canvas c{rgba, width};
    frame_pieces(c);
    slot_tile(c);
    glow(c);
    weight_bar(c);
    equipped_mark(c);
    figure(c);
    for (const FigurePiece& p : figure_pieces)
        figure_piece(c, p);
}
