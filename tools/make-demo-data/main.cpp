// make-demo-data FOLDER: writes a small synthetic data tree to FOLDER/data so
// that the engine can start without the game's own data. Every picture and
// file here is generated; the tree grows as the engine learns to read more.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/demo/claims.h"
#include "support/demo/exstage.h"
#include "support/demo/guardian0.h"
#include "support/demo/hazards.h"
#include "support/demo/rosters.h"
#include "support/demo/shared_sets.h"
#include "support/demo/sheet_grid.h"
#include "support/demo/shop.h"
#include "support/demo/status_digits.h"
#include "support/demo/warp.h"
#include "support/demo/world.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"

// The data tree's folders, as the engine looks for them.
static const char* const demo_folders[] = {
    "mapdata", "anime", "sound", "music", "music/standard", "language/en", "language/jp", "graphics/standard",
    "ex",      "data",  "fogmap",
};

struct Rgba {
    uint8_t r, g, b, a;
};

// Paints rectangles onto RGBA rows w texels wide, clipped to the rows there are.
struct Pen {
    std::vector<uint8_t>& px;
    int w;

    void fill(int x0, int y0, int x1, int y1, Rgba c) const {
        const int h = int(px.size() / 4 / size_t(w));
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < h; y++)
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < w; x++) {
                uint8_t* p = &px[(size_t(y) * w + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
    }
};

struct DemoCanvas {
    int w, h;
    std::vector<uint8_t> px;

    DemoCanvas(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0) {}

    void fill(int x0, int y0, int x1, int y1, Rgba c) { Pen{px, w}.fill(x0, y0, x1, y1, c); }

    bool write(const std::string& path) const { return png_write_file(path, w, h, px.data()); }
};

// The framed-window pieces of the item sheet: a translucent blue background (a
// lighter top strip over the body) and a gold frame.
static void demo_window_pieces(std::vector<uint8_t>& px, int w) {
    const Pen cv{px, w};
    cv.fill(984, 524, 1024, 534, Rgba{60, 80, 150, 210});   // background top strip
    cv.fill(984, 524, 1024, 526, Rgba{120, 150, 220, 230});
    cv.fill(984, 534, 1024, 564, Rgba{30, 40, 100, 200});   // background body
    cv.fill(900, 524, 980, 534, Rgba{0, 0, 0, 0});          // horizontal frame
    cv.fill(900, 527, 980, 531, Rgba{220, 180, 90, 255});
    cv.fill(960, 540, 980, 560, Rgba{0, 0, 0, 0});          // vertical frame
    cv.fill(968, 540, 972, 560, Rgba{220, 180, 90, 255});
}

// A 10 x 16 digit cell of the status panel's strip (support/demo/status_digits).
static void demo_digit(const Pen& cv, int x, int y, int d) {
    for (int row = 0; row < DEMO_DIGIT_H; row++)
        for (int col = 0; col < DEMO_DIGIT_W; col++)
            if (demo_status_digit_ink(d, col, row))
                cv.fill(x + col, y + row, x + col + 1, y + row + 1, Rgba{240, 240, 230, 255});
}

// A translucent dark plate with a gold edge.
static void demo_framed_plate(const Pen& cv, int x, int y, int w, int h) {
    cv.fill(x, y, x + w, y + h, Rgba{220, 180, 90, 255});
    cv.fill(x + 2, y + 2, x + w - 2, y + h - 2, Rgba{20, 24, 48, 190});
}

// The status panel's pieces of the item sheet: the digit strip and its
// separator, the two frames (the left one open at its left side), the bars' fills (green, yellow and red life rows,
// blue experience) and empty parts, the glow, the coin and weight icons, the
// strip of 28 x 28 weapon and item icons (each its own hue), the end mark and
// the right piece.
static void demo_status_pieces(std::vector<uint8_t>& px, int w) {
    const Pen cv{px, w};
    cv.fill(0, 0, 176, 86, Rgba{0, 0, 0, 0});
    for (int d = 0; d < 10; d++)
        demo_digit(cv, 10 * d, 0, d);
    for (int i = 0; i < 12; i++)
        cv.fill(140 - i / 3, 2 + i, 142 - i / 3, 3 + i, Rgba{240, 240, 230, 255});
    demo_framed_plate(cv, 176, 0, 216, 52);
    const Rgba rows[3] = {{70, 210, 90, 255}, {230, 200, 60, 255}, {230, 60, 50, 255}};
    for (int r = 0; r < 3; r++)
        cv.fill(0, 18 + 8 * r, 176, 26 + 8 * r, rows[r]);
    cv.fill(0, 42, 176, 46, Rgba{80, 140, 240, 255});
    cv.fill(0, 46, 176, 54, Rgba{50, 50, 60, 255});
    cv.fill(0, 54, 176, 58, Rgba{40, 40, 50, 255});
    // The left frame lies at the screen's left edge, where the life number's
    // hundreds digit starts: no gold edge on that side, which would join the
    // digit's left strokes ("352" read "]52").
    demo_framed_plate(cv, 0, 58, 214, 28);
    cv.fill(0, 60, 2, 84, Rgba{20, 24, 48, 190});
    cv.fill(214, 58, 262, 84, Rgba{60, 60, 40, 255});
    cv.fill(334, 62, 354, 82, Rgba{0, 0, 0, 0});
    cv.fill(337, 65, 351, 79, Rgba{240, 200, 60, 255});
    cv.fill(354, 62, 370, 82, Rgba{0, 0, 0, 0});
    cv.fill(357, 68, 367, 80, Rgba{150, 150, 160, 255});
    for (int i = 0; i < 43; i++) {
        int x = 362 + 28 * (i % 10), y = 86 + 28 * (i / 10);
        cv.fill(x, y, x + 28, y + 28, Rgba{0, 0, 0, 0});
        cv.fill(x + 3, y + 3, x + 25, y + 25, Rgba{255, 255, 255, 255});
        cv.fill(x + 5, y + 5, x + 23, y + 23,
                Rgba{uint8_t(60 + 37 * i % 190), uint8_t(60 + 71 * i % 190), uint8_t(60 + 113 * i % 190), 255});
    }
    cv.fill(442, 226, 446, 244, Rgba{255, 255, 255, 255});
    cv.fill(446, 198, 556, 248, Rgba{0, 0, 0, 0});
    cv.fill(446, 198, 556, 200, Rgba{90, 70, 30, 255});
    cv.fill(446, 246, 556, 248, Rgba{90, 70, 30, 255});
}

// The pop-up banner of the item sheet, 370 x 98 at (650, 60): a dark plate with
// a gold edge, its middle lighter.
static void demo_popup_banner(std::vector<uint8_t>& px, int w) {
    const Pen cv{px, w};
    cv.fill(650, 60, 1020, 158, Rgba{220, 180, 90, 255});
    cv.fill(653, 63, 1017, 155, Rgba{30, 30, 60, 225});
    cv.fill(653, 100, 1017, 118, Rgba{45, 45, 85, 225});
}

// Item icons of the menu sheet: the 40 x 40 cells from (620, 0), ten a row, each
// a framed gem of its own hue, in the eleven rows above the weight panel (620,
// 440); item 19's is the probe's own picture (demo_paint_bonus_item).
static void demo_item_icons(std::vector<uint8_t>& px, int w) {
    constexpr int PROBE = 19;
    const Pen cv{px, w};
    for (int row = 0; row < 11; row++)
        for (int col = 0; col < 10; col++) {
            const int x = 620 + 40 * col, y = 40 * row, i = 10 * row + col;
            if (i == PROBE)
                continue;
            const Rgba hue{uint8_t(70 + 53 * i % 180), uint8_t(70 + 97 * i % 180), uint8_t(70 + 31 * i % 180), 255};
            cv.fill(x, y, x + 40, y + 40, Rgba{0, 0, 0, 0});
            cv.fill(x + 4, y + 4, x + 36, y + 36, Rgba{230, 220, 200, 255});
            for (int d = 0; d < 13; d++) {
                cv.fill(x + 20 - d, y + 7 + d, x + 20 + d, y + 8 + d, hue);    // the upper half
                cv.fill(x + 20 - d, y + 32 - d, x + 20 + d, y + 33 - d, hue);  // the lower half
            }
        }
}

// The conversation's pieces of the menu sheet: the page's cell (60 x 120 at
// (462, 138)), dark stone with faint veins, tiled under the page; the plate under a slate
// picture (60 x 60 at (56, 564)); and the memo list's stripes, cursor row, help
// bar, option strip and glow (the strip's caps at x 540 and 590, its middle at
// 560, rows 42 and 89; the glow's 30 x 30 frames down x 530 from y 110).
static void demo_talk_pieces(std::vector<uint8_t>& px, int w) {
    const Pen cv{px, w};
    cv.fill(462, 138, 522, 258, Rgba{58, 54, 70, 255});
    for (int y = 141; y < 258; y += 9)
        cv.fill(462 + (y * 7) % 23, y, 470 + (y * 7) % 23 + (y % 5) * 6, y + 1, Rgba{70, 66, 84, 255});
    cv.fill(56, 564, 116, 624, Rgba{30, 28, 38, 255});
    cv.fill(58, 566, 114, 622, Rgba{44, 40, 54, 255});
    cv.fill(600, 42, 620, 62, Rgba{60, 50, 90, 230});    // even stripe
    cv.fill(600, 62, 620, 82, Rgba{80, 70, 120, 230});   // odd stripe
    // The cursor row, opaque enough to see; the extra stages' cursor bar reads
    // 22 x 22 from it, its last two columns and rows clear edges of the item
    // icons and the menu's glow.
    cv.fill(600, 100, 620, 120, Rgba{200, 170, 90, 150});
    cv.fill(560, 60, 580, 84, Rgba{40, 30, 60, 220});    // help bar
    for (int v : {42, 89}) {
        cv.fill(540, v, 550, v + 17, Rgba{220, 180, 90, 255});
        cv.fill(560, v, 570, v + 17, Rgba{50, 40, 80, 240});
        cv.fill(590, v, 600, v + 17, Rgba{220, 180, 90, 255});
    }
    // The glow is also the cursor's pair of hands, laid at a text's top-left
    // corner six pixels out and turned half round at its bottom-right: a bracket
    // in the cell's top-left corner that stays outside the text.
    for (int f = 0; f < 5; f++) {
        const int y = 110 + 30 * f, k = 120 + 30 * f;
        const Rgba ink{uint8_t(k), uint8_t(k), uint8_t(k / 2), 255};
        cv.fill(530, y, 560, y + 30, Rgba{0, 0, 0, 0});
        cv.fill(531, y + 1, 543, y + 4, ink);
        cv.fill(531, y + 1, 534, y + 13, ink);
    }
}

// A slate picture: a stone plate with a star and its road carved in it.
static DemoCanvas demo_slate(Rgba stone) {
    DemoCanvas cv(256, 256);
    cv.fill(0, 0, 256, 256, stone);
    const Rgba carved{uint8_t(stone.r / 3), uint8_t(stone.g / 3), uint8_t(stone.b / 3), 255};
    for (int d = 0; d < 30; d++) {
        cv.fill(115 - d, 60 + d, 117 + d, 62 + d, carved);   // the star's upper half
        cv.fill(115 - d, 119 - d, 117 + d, 121 - d, carved); // its lower half
    }
    for (int x = 40; x < 190; x += 12)
        cv.fill(x, 128 + (x / 12) % 3, x + 8, 131 + (x / 12) % 3, carved);  // the road
    return cv;
}

// The slot screen's pieces on the item sheet, beside the warp ring's field
// pictures (which it shows too): the highlight, 368 x 76 at (0, 486), laid
// behind the chosen slot, thin gold side bars and underline around a faint warm
// band that leaves the slot's date, name and play time readable; and the
// empty-slot picture, 100 x 76 at (460, 260), an empty frame.
static void demo_slot_screen_pieces(std::vector<uint8_t>& px, int w) {
    const Pen cv{px, w};
    const Rgba gold{220, 180, 90, 255}, band{240, 200, 110, 50}, clear{0, 0, 0, 0};
    cv.fill(0, 486, 368, 562, clear);
    cv.fill(2, 486, 366, 558, band);
    cv.fill(0, 486, 2, 562, gold);
    cv.fill(366, 486, 368, 562, gold);
    cv.fill(2, 558, 366, 562, gold);
    cv.fill(460, 260, 560, 336, clear);
    cv.fill(464, 262, 556, 334, Rgba{150, 130, 90, 200});
    cv.fill(467, 265, 553, 331, Rgba{24, 26, 40, 220});
    for (int x = 471; x < 549; x += 8) {  // a dashed edge where a picture would be
        cv.fill(x, 269, x + 4, 270, Rgba{120, 110, 90, 255});
        cv.fill(x, 326, x + 4, 327, Rgba{120, 110, 90, 255});
    }
    for (int y = 273; y < 323; y += 8) {
        cv.fill(471, y, 472, y + 4, Rgba{120, 110, 90, 255});
        cv.fill(548, y, 549, y + 4, Rgba{120, 110, 90, 255});
    }
}

// A plain picture with a lighter border: the side panels.
static DemoCanvas demo_plate(int w, int h, Rgba c) {
    DemoCanvas cv(w, h);
    cv.fill(0, 0, w, h, Rgba{uint8_t(c.r / 2 + 127), uint8_t(c.g / 2 + 127), uint8_t(c.b / 2 + 127), c.a});
    cv.fill(2, 2, w - 2, h - 2, c);
    return cv;
}

// The menu's light, laid over the top 296 rows of the menu and conversation
// windows: a faint warm glow that fades out toward its bottom row, so the page
// under it stays readable and no edge shows where it ends.
static DemoCanvas demo_menu_light() {
    constexpr int W = 640, H = 296;
    DemoCanvas cv(W, H);
    for (int y = 0; y < H; y++) {
        const int rest = H - 1 - y;  // rows to the bottom
        cv.fill(0, y, W, y + 1, Rgba{255, 250, 220, uint8_t(40 * rest * rest / ((H - 1) * (H - 1)))});
    }
    return cv;
}

// The strike switch's pictures on the item sheet and item 19's picture on the
// menu sheet, which the bonus sprite shows (anim.cpp).
void demo_paint_switch_cells(std::vector<uint8_t>& rgba, int width);
void demo_paint_bonus_item(std::vector<uint8_t>& rgba, int width);
// The item and equipment pages' pieces on the menu sheet (menu_pages.cpp).
void demo_paint_menu_pages(std::vector<uint8_t>& rgba, int width);
// The menu's frame, header, tabs and the pages' panels, and the slide panel's
// bar on the item sheet (menu_frame.cpp).
void demo_paint_menu_frame(std::vector<uint8_t>& rgba, int width);
void demo_paint_slide_panel(std::vector<uint8_t>& rgba, int width);

// The third title picture: the opening demo zooms in its 560 x 360 top-left
// part, a dusk sky over hills with a gate, and the ground the figure walks on
// from y 255 down.
static DemoCanvas demo_opening_backdrop() {
    DemoCanvas cv(640, 480);
    for (int y = 0; y < 255; y++)
        cv.fill(0, y, 640, y + 1, Rgba{uint8_t(40 + y / 3), uint8_t(30 + y / 4), uint8_t(90 + y / 4), 255});
    for (int x = 0; x < 640; x++) {
        const int hill = 200 + (x * 7 % 61) / 3 - ((x / 90) % 2 ? 25 : 0);
        cv.fill(x, hill, x + 1, 255, Rgba{50, 60, 70, 255});
    }
    cv.fill(430, 150, 500, 255, Rgba{90, 80, 70, 255});  // the gate
    cv.fill(448, 180, 482, 255, Rgba{20, 15, 25, 255});
    cv.fill(0, 255, 640, 480, Rgba{70, 90, 50, 255});    // the ground
    cv.fill(0, 255, 640, 258, Rgba{120, 140, 80, 255});
    return cv;
}

// The title's backdrop, the left half of the screen (the title mirrors it for
// the right): a night sky that lightens toward the horizon, stars, a moon and a
// line of dark hills with a tower, and the ground under the menu.
static DemoCanvas demo_title_backdrop() {
    DemoCanvas cv(320, 480);
    for (int y = 0; y < 480; y++)
        cv.fill(0, y, 320, y + 1, Rgba{uint8_t(10 + y / 12), uint8_t(12 + y / 10), uint8_t(40 + y / 5), 255});
    for (int i = 0; i < 60; i++) {
        const int x = (i * 97 + 13) % 318, y = (i * 53 + 7) % 230;
        const uint8_t k = uint8_t(150 + i * 37 % 100);
        cv.fill(x, y, x + 1 + i % 2, y + 1 + i % 2, Rgba{k, k, uint8_t(k / 2 + 120), 255});
    }
    for (int y = -22; y <= 22; y++)  // the moon
        for (int x = -22; x <= 22; x++)
            if (x * x + y * y <= 22 * 22)
                cv.fill(70 + x, 70 + y, 71 + x, 71 + y, Rgba{235, 230, 200, 255});
    for (int x = 0; x < 320; x++) {
        const int hill = 230 + (x * 13 % 47) / 4 + ((x / 70) % 2 ? 18 : 0);
        cv.fill(x, hill, x + 1, 480, Rgba{16, 18, 34, 255});
    }
    cv.fill(236, 150, 262, 240, Rgba{16, 18, 34, 255});  // the tower
    cv.fill(246, 170, 252, 182, Rgba{230, 190, 90, 255});
    return cv;
}

// The effect cells drawn at sizes of their own, painted onto the effect sheet, and
// the flying glow onto the item sheet (anim.cpp).
void demo_paint_effect_cells(std::vector<uint8_t>& rgba, int width);
// The breakable blocks and the timers' digits on the effect sheet, the chests on
// the enemy sheet and the chest's item picture on the item sheet (zones.cpp).
void demo_paint_zone_pictures(std::vector<uint8_t>& rgba, int width);
void demo_paint_chest_cells(std::vector<uint8_t>& rgba, int width);
void demo_paint_chest_item(std::vector<uint8_t>& rgba, int width);
void demo_paint_item_cells(std::vector<uint8_t>& rgba, int width);
// The item-use word's letters and the caption banner's panel (scenery.cpp).
void demo_paint_word_letters(std::vector<uint8_t>& rgba, int width);
void demo_paint_caption_panel(std::vector<uint8_t>& rgba, int width);
// The pickups, the orbs and the gain count's icons and digits (drops.cpp).
void demo_paint_drop_cells(std::vector<uint8_t>& rgba, int width);

// A system picture several painters share: a sheet of the grid that shows
// where a cell was cut from (support/demo/sheet_grid.h, by the picture's name
// in the claims), and its painters, each claiming what it paints.
struct DemoSharedPicture {
    const char* name;     // under the data folder
    const char* claimed;  // the picture's name in the claims
    std::vector<DemoSheetPainter> painters;
};

static std::vector<DemoSharedPicture> demo_shared_pictures() {
    return {
        {"graphics/standard/01effect.png", "01effect.png",
         {
             {"the effects", demo_paint_effect_cells},
             {"the zones", demo_paint_zone_pictures},
             {"the ward", demo_paint_ward_cells},
             {"the item-use word", demo_paint_word_letters},
         }},
        {"graphics/standard/02comenemy.png", "02comenemy.png",
         {
             {"the chest", demo_paint_chest_cells},
             {"the ceiling flyers", demo_paint_flyer_cells},
             {"the twin hazard", demo_paint_twin_cells},
             {"the pickups and their count", demo_paint_drop_cells},
         }},
        {"graphics/standard/00item.png", "00item.png",
         {
             {"the framed window", demo_window_pieces},
             {"the status panel", demo_status_pieces},
             {"the item pop-up", demo_popup_banner},
             {"the item glow and save statue", demo_paint_item_cells},
             {"the strike switch", demo_paint_switch_cells},
             {"the chest's item", demo_paint_chest_item},
             {"the warp screen", demo_warp_item_sheet_paint},
             {"the slot screen", demo_slot_screen_pieces},
             {"the caption banner", demo_paint_caption_panel},
             {"the slide panel", demo_paint_slide_panel},
         }},
        {"graphics/standard/01menu.png", "01menu.png",
         {
             {"the item icons", demo_item_icons},
             {"the conversation", demo_talk_pieces},
             {"the probe's picture", demo_paint_bonus_item},
             {"the extra stages", [](std::vector<uint8_t>& px, int w) { demo_exstage_menu_paint(px, w); }},
             {"the menu pages", demo_paint_menu_pages},
             {"the menu's frame", demo_paint_menu_frame},
             {"the shop", demo_shop_menu_paint},
         }},
        {"graphics/standard/02shop.png", "02shop.png",
         {
             {"the shop", demo_shop_sheet_paint},
         }},
    };
}

// A picture of one painter.
struct DemoPicture {
    const char* name;  // under the data folder
    DemoCanvas (*draw)();
};

static const DemoPicture demo_pictures[] = {
    {"graphics/standard/menu_light.png", demo_menu_light},
    // Title pictures: the title's backdrop (its left half) and the opening's; the
    // second, with the logos and sparkles, is written with the texts.
    {"graphics/standard/title00.png", demo_title_backdrop},
    {"graphics/standard/title02.png", demo_opening_backdrop},
    // Slates: the conversation cuts its picture from them.
    {"graphics/standard/slate00.png", [] { return demo_slate(Rgba{200, 200, 210, 255}); }},
    {"graphics/standard/slate01.png", [] { return demo_slate(Rgba{220, 200, 160, 255}); }},
    // Side panels: 320 x 540, the left panel from the left half, the right from the right.
    {"data/mask00.png",
     [] {
         DemoCanvas cv = demo_plate(320, 540, Rgba{40, 60, 90, 255});
         cv.fill(150, 0, 170, 540, Rgba{200, 170, 90, 255});
         return cv;
     }},
    {"data/mask01.png", [] { return demo_plate(320, 540, Rgba{70, 40, 50, 255}); }},
};

// The sound bank and the music pack with the claimed tracks (audio.cpp).
bool demo_write_audio(const std::string& data, DemoClaims& claims);

bool demo_write_maps(const std::string& data, DemoRosterBuild& build);  // maps.cpp
void demo_claim_anim(DemoClaims& claims);  // anim.cpp
bool demo_write_text(const std::string& data, DemoClaims& claims);  // text.cpp
bool demo_write_packs(const std::string& data); // packs.cpp
bool demo_write_player(const std::string& data, DemoClaims& claims); // player.cpp
void demo_claim_subweapon_anim(DemoClaims& claims); // subweapon.cpp

// A picture of the data folder, written once every writer has painted it.
static bool demo_write_rgba(const std::string& data, const char* name, int w, int h, const std::vector<uint8_t>& px)
{
    if (png_write_file(data + "/" + name, w, h, px.data()))
        return true;
    std::fprintf(stderr, "make-demo-data: cannot write %s/%s\n", data.c_str(), name);
    return false;
}

int main(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: make-demo-data FOLDER\n");
        return 2;
    }
    std::string data = std::string(argv[1]) + "/data";
    for (const char* f : demo_folders) {
        if (!temp_make_folders(data + "/" + f)) {
            std::fprintf(stderr, "make-demo-data: cannot make folder %s/%s\n", data.c_str(), f);
            return 1;
        }
    }
    // The system pictures stay in memory until the roster and guardian writers
    // have painted their blocks and the texels their figures fix.
    DemoClaims claims;
    const std::vector<DemoSharedPicture> shared = demo_shared_pictures();
    std::vector<DemoCanvas> canvases;
    for (const DemoSharedPicture& pic : shared) {
        const DemoSheetGrid* grid = demo_sheet_grid(pic.claimed);
        DemoCanvas cv(grid->w, grid->h);
        cv.px = demo_sheet_grid_rows(*grid);
        demo_paint_sheet(claims, pic.claimed, cv.px, cv.w, pic.painters);
        canvases.push_back(std::move(cv));
    }
    for (const DemoPicture& pic : demo_pictures)
        canvases.push_back(pic.draw());
    auto canvas = [&](const char* name) -> DemoCanvas& {
        for (size_t i = 0; i < shared.size(); i++)
            if (std::string(shared[i].name) == name)
                return canvases[i];
        return canvases[0];
    };
    auto canvas_name = [&](size_t i) {
        return i < shared.size() ? shared[i].name : demo_pictures[i - shared.size()].name;
    };
    DemoCanvas& enemy = canvas("graphics/standard/02comenemy.png");
    DemoCanvas& items = canvas("graphics/standard/00item.png");
    for (DemoCanvas* grown : {&enemy, &items}) {
        demo_grow_system_picture(grown->px);
        grown->h = DEMO_SYSTEM_SHEET_H;
    }
    std::map<int, DemoAreaPictures> areas = demo_roster_area_pictures();
    std::vector<std::vector<uint8_t>> guardian_pictures(DEMO_GUARDIAN_MAP_SLOTS);
    demo_claim_anim(claims);
    demo_claim_subweapon_anim(claims);
    demo_claim_hell_cells(claims);
    demo_claim_guardian_tracks(claims);
    DemoRosterBuild build;
    build.pictures = {&areas, &enemy.px, &items.px, &canvas("graphics/standard/01effect.png").px};
    build.guardian_pictures = &guardian_pictures;
    build.claims = &claims;
    if (!demo_write_maps(data, build)) {
        std::fprintf(stderr, "make-demo-data: cannot write the maps under %s\n", data.c_str());
        return 1;
    }
    // A second claim stops here, before any picture, sound or animation file.
    if (!claims.ok()) {
        std::fprintf(stderr, "make-demo-data: %s\n", claims.complaint.c_str());
        return 1;
    }
    for (size_t i = 0; i < canvases.size(); i++)
        if (!canvases[i].write(data + "/" + canvas_name(i))) {
            std::fprintf(stderr, "make-demo-data: cannot write %s/%s\n", data.c_str(), canvas_name(i));
            return 1;
        }
    bool pictures = true;
    for (const auto& [graphics, area] : areas)
        for (DemoSheet sheet : {DemoSheet::tiles, DemoSheet::creatures})
            pictures = pictures && demo_write_rgba(data, ("graphics/standard/" + demo_area_picture_file(graphics, sheet)).c_str(),
                                                   DEMO_ROSTER_PICTURE_W, DEMO_ROSTER_PICTURE_H,
                                                   sheet == DemoSheet::tiles ? area.tiles : area.creatures);
    const std::vector<uint8_t>& tiles = areas[DEMO_HALL_GRAPHICS].tiles;
    // Every guardian room loads its slot's picture over the field's. A guardian
    // made of creatures fights on the hall's own floor, whose tiles that
    // picture then draws: it is the area picture of the roster fields.
    for (int hall_slot : demo_hall_slots) {
        if (!pictures)
            break;
        const size_t slot = size_t(hall_slot);
        const bool own = slot < guardian_pictures.size() && !guardian_pictures[slot].empty();
        char name[48];
        std::snprintf(name, sizeof name, "graphics/standard/b%02zu.png", slot);
        pictures = own ? demo_write_rgba(data, name, DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE,
                                         guardian_pictures[slot])
                       : demo_write_rgba(data, name, DEMO_ROSTER_PICTURE_W, DEMO_ROSTER_PICTURE_H, tiles);
    }
    if (!pictures)
        return 1;
    if (!demo_write_audio(data, claims)) {
        std::fprintf(stderr, "make-demo-data: cannot write the sounds and music under %s\n", data.c_str());
        return 1;
    }
    if (!demo_write_player(data, claims)) {
        std::fprintf(stderr, "make-demo-data: cannot write the player under %s\n", data.c_str());
        return 1;
    }
    if (!demo_write_guardian0(data, "graphics/standard", claims)) {
        std::fprintf(stderr, "make-demo-data: cannot write guardian 0 under %s\n", data.c_str());
        return 1;
    }
    if (!demo_write_text(data, claims)) {
        std::fprintf(stderr, "make-demo-data: cannot write the texts under %s\n", data.c_str());
        return 1;
    }
    // Every animation file once, the shared sets assembled from their cells.
    if (!demo_claims_write_files(claims, data))
        return 1;
    if (!demo_write_packs(data)) {
        std::fprintf(stderr, "make-demo-data: cannot write the extra pack under %s\n", data.c_str());
        return 1;
    }
    std::printf("make-demo-data: wrote %s\n", data.c_str());
    return 0;
}
