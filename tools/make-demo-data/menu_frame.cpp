// The in-game menu's chrome on the menu sheet ("01menu.png"), where the menu
// and its pages cut it: the large window's frame (its top bar, sides, bottom
// bar, centre pieces and corner mark), the header strip with a tab per page
// that names it, the clock's plate and colon, the list frames, icons and
// scroll bars of the log and memo pages, the music page's panel, lights,
// buttons and record deck, the notices page's panel, and the configuration
// page's bars, knob, sub-window title strip and footer. And the slide panel's
// bar on the item sheet ("00item.png").
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "paint.h"
#include "support/pixel_font.h"

namespace {

struct Rgba {
    int r, g, b, a = 255;
};

constexpr Rgba PLATE{26, 24, 48, 250};    // the frame's dark plate
constexpr Rgba GOLD{220, 180, 90};
constexpr Rgba SHADE{0, 0, 0, 90};
constexpr Rgba BAND{36, 32, 66, 235};     // header and list bands
constexpr Rgba TRACK{30, 26, 40};         // scroll tracks

void fill(const SheetPaint& p, int x0, int y0, int x1, int y1, Rgba c)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            p.put(x, y, c.r, c.g, c.b, c.a);
}

// Capitals of the pixel font from (x, y), 6 texels a letter.
void letters(const SheetPaint& p, const char* s, int x, int y, Rgba ink)
{
    for (; *s; s++, x += PIXEL_FONT_W + 1) {
        const char* rows = pixel_font_rows(*s);
        for (int gy = 0; rows && gy < PIXEL_FONT_H; gy++)
            for (int gx = 0; gx < PIXEL_FONT_W; gx++)
                if (pixel_font_inked(rows, gx, gy))
                    p.put(x + gx, y + gy, ink.r, ink.g, ink.b, ink.a);
    }
}

int letters_width(const char* s)
{
    return int(std::strlen(s)) * (PIXEL_FONT_W + 1) - 1;
}

// ---- the window frame ----

// A bottom band's texel, `row` rows below its top (the screen's y 440) and
// `side` texels in from the screen's edge (-1 away from the edges): clear over
// the help line, then a shade, the gold rule and the plate down to the
// screen's foot; at the edge the side's plate and rule run down into it.
Rgba bottom_band(int row, int side)
{
    if (side >= 0 && side < 12)
        return PLATE;
    if (side >= 12 && side < 14)
        return row < 14 ? GOLD : PLATE;
    if (row < 10)
        return Rgba{0, 0, 0, 0};
    if (row < 12)
        return SHADE;
    return row < 14 ? GOLD : PLATE;
}

void window_frame(const SheetPaint& p)
{
    // Top bar (18, 0, 322, 40) at the screen's top-left, its right half the
    // same cells mirrored: the plate, a gold rule at rows 26-27 and a clear
    // strip under it where the header lies; the side's plate and rule turn
    // down at the screen's edge.
    for (int y = 0; y < 40; y++)
        for (int x = 18; x < 340; x++) {
            const int side = x - 18;
            Rgba c = y < 26 ? PLATE : y < 28 ? GOLD : y < 30 ? SHADE : Rgba{0, 0, 0, 0};
            if (side < 12)
                c = PLATE;
            else if (side < 14 && y >= 26)
                c = GOLD;
            if (y < 26)
                c.g += (26 - y) / 4, c.b += (26 - y) / 2;  // lighter toward the top
            p.put(x, y, c.r, c.g, c.b, c.a);
        }
    // Left side (0, 0, 18, 404), mirrored on the right.
    fill(p, 0, 0, 12, 404, PLATE);
    fill(p, 12, 0, 14, 404, GOLD);
    fill(p, 14, 0, 16, 404, SHADE);
    fill(p, 16, 0, 18, 404, Rgba{0, 0, 0, 0});
    // Bottom bar (18, 40, 262, 40), mirrored at the right.
    for (int y = 40; y < 80; y++)
        for (int x = 18; x < 280; x++) {
            const Rgba c = bottom_band(y - 40, x - 18);
            p.put(x, y, c.r, c.g, c.b, c.a);
        }
    // Bottom-right corner (280, 40, 40, 40) at screen x 600: the right side's
    // plate from x 628 and its rule at 626-627.
    for (int y = 40; y < 80; y++)
        for (int x = 280; x < 320; x++) {
            const int from_edge = 639 - (600 + x - 280);
            const Rgba c = bottom_band(y - 40, from_edge < 14 ? from_edge : -1);
            p.put(x, y, c.r, c.g, c.b, c.a);
        }
    // The centre pieces (340, 0) and, with item 76 held, (340, 40), 120 x 40:
    // the band with one gold diamond, or two.
    for (int v : {0, 40})
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 120; x++) {
                Rgba c = bottom_band(y, -1);
                const int mids[2] = {v == 0 ? 60 : 48, v == 0 ? 60 : 72};
                for (int mid : mids) {
                    const int reach = std::abs(x - mid) + std::abs(y - 27);
                    if (reach <= 7)
                        c = reach >= 6 ? Rgba{150, 110, 50} : Rgba{240, 210, 130};
                }
                p.put(340 + x, v + y, c.r, c.g, c.b, c.a);
            }
    // The corner mark, lit (320, 40) once the menu has been open a while, else
    // dim (320, 60): a round gem on clear.
    for (int v : {40, 60})
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++) {
                const float dx = float(x) - 9.5f, dy = float(y) - 9.5f, r = std::sqrt(dx * dx + dy * dy);
                const bool lit = v == 40;
                Rgba c{0, 0, 0, 0};
                if (r <= 7.5f)
                    c = r >= 6.0f ? Rgba{110, 80, 40} : lit ? Rgba{250, 220, 120} : Rgba{110, 96, 70};
                if (lit && r < 3.0f && dx < 0 && dy < 0)
                    c = Rgba{255, 250, 220};
                p.put(320 + x, v + y, c.r, c.g, c.b, c.a);
            }
}

// ---- the header ----

// The tabs' names, by page: the item page, equipment, the message log, the
// memo book, the music player, the viewer, the notice book, the settings.
constexpr const char* tab_names[8] = {"ITEMS", "EQUIPMENT", "LOG", "MEMO", "MUSIC", "VIEW", "NOTES", "SETTINGS"};
constexpr int tab_x[8] = {20, 100, 180, 220, 260, 300, 340, 380};
constexpr int tab_w[8] = {78, 78, 38, 38, 38, 38, 38, 78};

void header(const SheetPaint& p)
{
    // The bar behind the tabs (20, 84, 508, 24): a band with a gold rule at its foot.
    fill(p, 20, 84, 528, 104, BAND);
    fill(p, 20, 104, 528, 106, GOLD);
    fill(p, 20, 106, 528, 108, SHADE);
    // The tabs (y 108, 20 high): a raised plate, gold along its top and sides,
    // open at the foot onto the bar's rule, and the page's name.
    for (int t = 0; t < 8; t++) {
        const int x0 = tab_x[t], w = tab_w[t];
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < w; x++) {
                const bool corner = y < 2 && (x < 2 - y || x >= w - 2 + y);
                const bool rim = y < 1 || x < 1 || x >= w - 1;
                const Rgba c = corner ? Rgba{0, 0, 0, 0} : rim ? GOLD : Rgba{72, 60, 124, 245};
                p.put(x0 + x, 108 + y, c.r, c.g, c.b, c.a);
            }
        letters(p, tab_names[t], x0 + (w - letters_width(tab_names[t])) / 2, 108 + 7, Rgba{250, 240, 210});
    }
    // The clock's plate (520, 18, 100, 24), behind the play time from x 30 on,
    // with a small dial at its left.
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 100; x++) {
            const bool corner = (x < 2 || x >= 98) && (y < 2 || y >= 22);
            const bool rim = y < 1 || y >= 23 || x < 1 || x >= 99;
            const Rgba c = corner ? Rgba{0, 0, 0, 0} : rim ? GOLD : BAND;
            p.put(520 + x, 18 + y, c.r, c.g, c.b, c.a);
        }
    for (int y = -8; y <= 8; y++)
        for (int x = -8; x <= 8; x++) {
            const int d2 = x * x + y * y;
            if (d2 <= 64 && d2 >= 42)
                p.put(535 + x, 30 + y, GOLD.r, GOLD.g, GOLD.b);
            else if ((x == 0 && y <= 0 && y >= -5) || (y == 0 && x >= 0 && x <= 4))
                p.put(535 + x, 30 + y, 240, 240, 230);
        }
    // The clock's colon (460, 0, 6, 16): two dots level with the digits' middle.
    fill(p, 460, 0, 466, 16, Rgba{0, 0, 0, 0});
    fill(p, 462, 5, 464, 7, Rgba{240, 240, 230});
    fill(p, 462, 10, 464, 12, Rgba{240, 240, 230});
}

// ---- the log and memo pages ----

void list_pieces(const SheetPaint& p)
{
    // The list's top frame: the corner (780, 520) and the middle (800, 520),
    // 20 x 20, a band behind the page's title with a gold rule at its foot.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 40; x++) {
            const bool corner = x < 20 && y < 3 && x < 3 - y;
            const bool rim = y < 1 || y >= 18 || (x < 20 && x < 1);
            const Rgba c = corner ? Rgba{0, 0, 0, 0} : rim ? GOLD : BAND;
            p.put(780 + x, 520 + y, c.r, c.g, c.b, c.a);
        }
    // The divider over the opened message (760, 530, 20 x 10): a gold rule in a dark band.
    fill(p, 760, 530, 780, 540, Rgba{20, 18, 36, 230});
    fill(p, 760, 534, 780, 536, GOLD);
    // The log's row icons (22 x 14): a letter, bright with a red seal when new
    // (846, 526), grey once read (822, 526).
    for (int v : {822, 846})
        for (int y = 0; y < 14; y++)
            for (int x = 0; x < 22; x++) {
                const bool fresh = v == 846;
                const bool inside = x >= 2 && x < 20 && y >= 1 && y < 13;
                const bool edge = inside && (x == 2 || x == 19 || y == 1 || y == 12);
                const bool fold = inside && (std::abs((x - 2) - 2 * (y - 1)) <= 1 || std::abs((19 - x) - 2 * (y - 1)) <= 1) &&
                                  y < 7;
                Rgba c{0, 0, 0, 0};
                if (inside)
                    c = fresh ? Rgba{250, 240, 200} : Rgba{150, 150, 160};
                if (edge || fold)
                    c = fresh ? Rgba{120, 90, 40} : Rgba{80, 80, 90};
                if (fresh && std::abs(x - 11) + std::abs(y - 7) <= 2)
                    c = Rgba{210, 40, 40};
                p.put(v + x, 526 + y, c.r, c.g, c.b, c.a);
            }
    // The separators between a row's number, title and time (600, 82, 10 x 16).
    fill(p, 600, 82, 610, 98, Rgba{0, 0, 0, 0});
    fill(p, 604, 84, 606, 96, GOLD);
    // The scroll track's caps and middle (20, 130, 12 x 50) are the extra
    // stages' track from x 22: its first two columns.
    fill(p, 20, 130, 22, 180, TRACK);
}

// ---- the music page ----

// A rounded plate w x h at (x0, y0): rim and fill, the corners clear.
void rounded(const SheetPaint& p, int x0, int y0, int w, int h, Rgba rim, Rgba inside)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
            Rgba c = cx + cy < 3 ? Rgba{0, 0, 0, 0} : (cx < 2 || cy < 2 || cx + cy < 5) ? rim : inside;
            p.put(x0 + x, y0 + y, c.r, c.g, c.b, c.a);
        }
}

// A panel's border: `across` cells run along the panel's top (the band's rule
// at rows 0-1 and 36-37), else down its side (the same in columns).
void border(const SheetPaint& p, int x0, int y0, int w, int h, bool across, Rgba plate, Rgba rule)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int k = across ? y : x;
            const Rgba c = k < 2 || (k >= 36 && k < 38) ? rule : k < 36 ? plate : SHADE;
            p.put(x0 + x, y0 + y, c.r, c.g, c.b, c.a);
        }
}

void music_page(const SheetPaint& p)
{
    const Rgba plate{44, 36, 80, 240};
    border(p, 716, 578, 70, 40, true, plate, GOLD);   // top and bottom borders
    border(p, 786, 572, 40, 70, false, plate, GOLD);  // the sides
    fill(p, 676, 578, 716, 618, Rgba{30, 26, 52, 235});  // the panel's fill
    for (int y = 578; y < 618; y += 8)
        for (int x = 676 + (y / 8) % 2 * 4; x < 716; x += 8)
            p.put(x, y, 44, 38, 72, 235);
    // The list's panel under the tracks (826, 578), a darker tile with a faint
    // line at its foot.
    fill(p, 826, 578, 866, 618, Rgba{18, 16, 34, 240});
    fill(p, 826, 617, 866, 618, Rgba{40, 36, 66, 240});
    // The scroll bar: its caps (20, 214) and (20, 252), its track (20, 226) and
    // its thumb (20, 266), 12 wide.
    fill(p, 20, 214, 32, 264, TRACK);
    for (int i = 0; i < 4; i++) {
        fill(p, 26 - i, 217 + i, 26 + i, 218 + i, GOLD);  // up
        fill(p, 26 - i, 260 - i, 26 + i, 261 - i, GOLD);  // down
    }
    fill(p, 25, 228, 27, 250, Rgba{60, 54, 80});
    rounded(p, 20, 266, 12, 30, GOLD, Rgba{250, 220, 140});
    // The beat lights, unlit (380, 572) and lit (424, 572), the mode buttons'
    // plate (468, 572) and the glow laid over lit lights and the chosen mode
    // (512, 572), 44 x 26 each.
    rounded(p, 380, 572, 44, 26, Rgba{40, 20, 24}, Rgba{90, 36, 40});
    rounded(p, 424, 572, 44, 26, Rgba{140, 40, 30}, Rgba{250, 110, 80});
    fill(p, 430, 577, 444, 581, Rgba{255, 200, 170});
    rounded(p, 468, 572, 44, 26, Rgba{60, 60, 96}, Rgba{100, 104, 150});
    fill(p, 472, 575, 508, 578, Rgba{140, 144, 190});
    for (int y = 0; y < 26; y++)
        for (int x = 0; x < 44; x++) {
            const float dx = (float(x) - 21.5f) / 22.0f, dy = (float(y) - 12.5f) / 13.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            p.put(512 + x, 572 + y, 255, 220, 150, d < 1.0f ? int(200.0f * (1.0f - d)) : 0);
        }
    // The mode icons: in order (three lines, 508, 600), one track again (a
    // loop, 524, 600), shuffled (crossed arrows, 542, 600).
    fill(p, 508, 600, 556, 614, Rgba{0, 0, 0, 0});
    for (int row : {2, 6, 10})
        fill(p, 510, 600 + row, 520, 602 + row, Rgba{240, 240, 230});
    for (int y = 0; y < 14; y++)
        for (int x = 0; x < 16; x++) {
            const float dx = float(x) - 7.5f, dy = float(y) - 6.5f, r = std::sqrt(dx * dx + dy * dy);
            if (r >= 4.0f && r <= 6.0f && !(dx > 0 && dy < 0 && dx < 3.0f))
                p.put(524 + x, 600 + y, 240, 240, 230);
        }
    fill(p, 534, 600, 538, 602, Rgba{240, 240, 230});
    for (int i = 0; i < 10; i++) {
        p.put(543 + i, 602 + i, 240, 240, 230);
        p.put(544 + i, 602 + i, 240, 240, 230);
        p.put(552 - i, 602 + i, 240, 240, 230);
        p.put(553 - i, 602 + i, 240, 240, 230);
    }
    // The disc's quarter (0, 548, 52 x 52), its centre at the cell's
    // bottom-left corner: black grooves, a red label, a sheen that turns.
    for (int y = 0; y < 52; y++)
        for (int x = 0; x < 52; x++) {
            const float dx = float(x) + 0.5f, dy = 52.0f - (float(y) + 0.5f), r = std::sqrt(dx * dx + dy * dy);
            Rgba c{0, 0, 0, 0};
            if (r < 51.5f) {
                c = int(r) % 4 == 0 ? Rgba{44, 44, 52} : Rgba{20, 20, 26};
                const float a = std::atan2(dy, dx);
                if (a > 0.55f && a < 0.8f && r > 16.0f)
                    c = Rgba{90, 90, 104};
                if (r < 16.0f)
                    c = Rgba{200, 60, 50};
                if (r < 2.5f)
                    c = Rgba{220, 220, 220};
            }
            p.put(x, 548 + y, c.r, c.g, c.b, c.a);
        }
    // The deck over the disc: its top (242, 554, 120 x 88) drawn at (450, 278)
    // and its foot (120, 574, 120 x 34) at (450, 366), wood with a round
    // opening about the disc's centre (512, 341), and a tone arm.
    auto deck = [&](int u, int v, int w, int h, int top) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const float dx = float(450 + x) + 0.5f - 512.0f, dy = float(top + y) + 0.5f - 341.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                const bool rim = x < 2 || y < 2 || x >= w - 2 || (top + y >= 398);
                Rgba c = rim ? Rgba{70, 44, 26} : Rgba{130, 86, 52};
                if (((x + 3 * y) / 7) % 3 == 0 && !rim)
                    c = Rgba{120, 78, 46};
                if (r < 54.0f)
                    c = Rgba{0, 0, 0, 0};
                else if (r < 56.0f)
                    c = Rgba{40, 26, 16};
                p.put(u + x, v + y, c.r, c.g, c.b, c.a);
            }
    };
    deck(242, 554, 120, 88, 278);
    deck(120, 574, 120, 34, 366);
    for (int i = 0; i < 40; i++) {
        const int x = 242 + 112 - i / 2, y = 554 + 6 + i;
        fill(p, x - 1, y, x + 2, y + 1, Rgba{200, 200, 210});
    }
    fill(p, 242 + 106, 554 + 2, 242 + 116, 554 + 10, Rgba{160, 160, 170});
    // The title plate (628, 618, 158 x 24), but for the extra stages' life
    // gauge, which lies in its first 14 columns' rows 12 to 19.
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 158; x++) {
            if (x < 14 && y >= 12 && y < 20)
                continue;
            const bool rim = y < 1 || y >= 23 || x >= 157;
            const Rgba c = rim ? GOLD : Rgba{60, 44, 96, 235};
            p.put(628 + x, 618 + y, c.r, c.g, c.b, c.a);
        }
}

// ---- the notices page ----

void notices_page(const SheetPaint& p)
{
    const Rgba plate{30, 56, 64, 240}, rule{180, 200, 210};
    border(p, 914, 578, 70, 40, true, plate, rule);
    border(p, 984, 572, 40, 70, false, plate, rule);
    fill(p, 874, 578, 914, 618, Rgba{20, 36, 42, 235});
    for (int y = 578; y < 618; y += 10)
        fill(p, 874, y, 914, y + 1, Rgba{30, 50, 58, 235});
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 158; x++) {
            const bool rim = y < 1 || y >= 23 || x < 1 || x >= 157;
            const Rgba c = rim ? rule : Rgba{46, 84, 96, 235};
            p.put(826 + x, 618 + y, c.r, c.g, c.b, c.a);
        }
}

// ---- the configuration page ----

void config_pieces(const SheetPaint& p)
{
    // The volume and depth bar (0, 634, 204 x 8): a groove in a gold rim.
    fill(p, 0, 634, 204, 642, GOLD);
    fill(p, 1, 635, 203, 641, Rgba{20, 18, 30});
    // The knob on it (0, 616, 4 x 18).
    fill(p, 0, 616, 4, 634, Rgba{120, 90, 40});
    fill(p, 1, 617, 3, 633, Rgba{250, 220, 140});
    // The band across a sub-page window's top (0, 676, 480 x 28), lighter at
    // its top, with a gold rule at its foot.
    for (int y = 0; y < 28; y++) {
        const Rgba c = y >= 25 ? (y < 27 ? GOLD : SHADE) : Rgba{80 - y, 66 - y, 130 - 2 * y, 245};
        fill(p, 0, 676 + y, 480, 677 + y, c);
    }
    // The footer strip's caps and middle (540, 42, 60 x 64) around the memo
    // list's option strip, help bar and their caps, which lie in it.
    const int taken[][4] = {{540, 42, 550, 59}, {560, 42, 570, 59}, {590, 42, 600, 59}, {540, 89, 550, 106},
                            {560, 89, 570, 106}, {590, 89, 600, 106}, {560, 60, 580, 84}};
    for (int y = 42; y < 106; y++)
        for (int x = 540; x < 600; x++) {
            bool free = true;
            for (const auto& t : taken)
                free = free && !(x >= t[0] && x < t[2] && y >= t[1] && y < t[3]);
            if (free)
                p.put(x, y, 40, 30, 60, 220);
        }
}

}  // namespace

void demo_paint_menu_frame(std::vector<uint8_t>& rgba, int width)
{
    const SheetPaint p{rgba, width};
    window_frame(p);
    header(p);
    list_pieces(p);
    music_page(p);
    notices_page(p);
    config_pieces(p);
}

void demo_paint_slide_panel(std::vector<uint8_t>& rgba, int width)
{
    // The slide panel's bar (602, 306, 276 x 28) and its end piece, the bar's
    // last 10 columns (868, 306): a dark bar between gold rules, rounded at
    // its right end.
    const SheetPaint p{rgba, width};
    for (int y = 0; y < 28; y++)
        for (int x = 0; x < 276; x++) {
            const int from_end = 275 - x, cy = std::min(y, 27 - y);
            Rgba c = y < 2 || y >= 26 ? GOLD : Rgba{30, 34, 70, 230};
            if (from_end < 8 && from_end + cy < 6)
                c = from_end + cy < 4 ? Rgba{0, 0, 0, 0} : GOLD;
            else if (from_end < 2)
                c = GOLD;
            p.put(602 + x, 306 + y, c.r, c.g, c.b, c.a);
        }
}
