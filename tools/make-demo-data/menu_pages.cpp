// The in-game menu's item and equipment pages on the menu sheet ("01menu.png"),
// at the texels the pages cut them from: the window frame's 20 x 20 pieces, the
// slot tile, the glow's five frames, the weight bar's strips, cap, overflow and
// marks, the equipped mark, and a plain figure of the player (its body, cloak,
// arms and the first main weapon).
#include <algorithm>
#include <cstdint>
#include <vector>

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
}
