// make-embedded-pictures FOLDER: draws the two pictures the program keeps inside
// itself and writes them to FOLDER (the repository's assets/):
//   loading.png  512 x 400: the pieces the boot loading screen cuts out;
//   icon.png     32 x 32: the window icon.
// The build turns assets/*.png into byte arrays. Run it again only to change them.
//
// The loading screen shows one row that rises into place: a star on either side
// (the star piece, drawn twice), a blinking eye, a rail between them with a runner
// that travels from one star to the other, and the title under the rail; below it
// a line of text, and a comet sinking away. When the data are loaded the rail
// turns gold and the text changes (cross-fades), and the eye blinks.
//
// Pieces (left, top, right, bottom) and what they hold:
//   star         0,   0, 100,  93  the star; it is also the comet's head
//   comet        0,   0, 460,  74  the star with its tail
//   title        0,  73, 292, 167  "VE-TORISA" in its bottom rows
//   eye 0..2   290,  64, 364, 158 / 355, 64, 427, 158 / 425, 64, 499, 158  open, half, shut
//   eye 3      427, 156, 499, 250  open with a sparkle
//   rail         0, 168, 360, 240  the dim rail, cross-faded out
//   gold rail    0, 241, 380, 331  the finished rail, cross-faded in
//   runner     390, 254, 488, 326  the runner and its trail
//   wait line    0, 332, 460, 362  "PLEASE WAIT", cross-faded out
//   done line    0, 362, 460, 392  "ALL DATA LOADED", cross-faded in
// Several pieces overlap in the picture (the star lies in the comet's and the
// title's rectangles); the art keeps out of every overlap a piece should not show.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/pixel_font.h"
#include "support/png_writer.h"

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;  // RGBA

    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0) {}

    // Source-over blend of one colour with coverage a (0..1).
    void plot(int x, int y, uint8_t r, uint8_t g, uint8_t b, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f)
            return;
        if (a > 1.0f)
            a = 1.0f;
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        float da = p[3] / 255.0f;
        float oa = a + da * (1.0f - a);
        auto mix = [&](uint8_t s, uint8_t d) {
            return uint8_t(std::lround((s * a + d * da * (1.0f - a)) / (oa > 0.0f ? oa : 1.0f)));
        };
        p[0] = mix(r, p[0]);
        p[1] = mix(g, p[1]);
        p[2] = mix(b, p[2]);
        p[3] = uint8_t(std::lround(oa * 255.0f));
    }

    void rect(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, float a = 1.0f) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                plot(x, y, r, g, b, a);
    }

    // A ring (or a disc when inner is 0) with a one-pixel soft edge.
    void ring(float cx, float cy, float outer, float inner, uint8_t r, uint8_t g, uint8_t b, float a = 1.0f) {
        for (int y = int(cy - outer - 2); y <= int(cy + outer + 2); y++)
            for (int x = int(cx - outer - 2); x <= int(cx + outer + 2); x++) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                float cover = std::fmin(outer - d + 0.5f, d - inner + 0.5f);
                if (inner <= 0.0f)
                    cover = outer - d + 0.5f;
                if (cover > 0.0f)
                    plot(x, y, r, g, b, a * std::fmin(cover, 1.0f));
            }
    }

    // An ellipse outline or fill, cut to the rows y_min..y_max (a half-shut eye).
    void ellipse(float cx, float cy, float rx, float ry, bool fill, uint8_t r, uint8_t g, uint8_t b,
                 float y_min = -1e9f, float y_max = 1e9f) {
        for (int y = int(cy - ry - 2); y <= int(cy + ry + 2); y++)
            for (int x = int(cx - rx - 2); x <= int(cx + rx + 2); x++) {
                if (y + 0.5f < y_min || y + 0.5f > y_max)
                    continue;
                float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                float e = std::sqrt(dx * dx + dy * dy);
                float px_dist = (e - 1.0f) * std::fmin(rx, ry);
                float cover = fill ? 0.5f - px_dist : 1.5f - std::fabs(px_dist);
                if (cover > 0.0f)
                    plot(x, y, r, g, b, std::fmin(cover, 1.0f));
            }
    }
};

static int text_width(const char* s, int scale) {
    int n = int(std::strlen(s));
    return n > 0 ? n * 6 * scale - scale : 0;
}

// Text with a one-pixel dark outline, its top-left corner at (x, y).
static void draw_text(Canvas& cv, int x, int y, const char* s, int scale, uint8_t r, uint8_t g, uint8_t b) {
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; s[i]; i++) {
            const char* gl = pixel_font_rows(s[i]);
            if (!gl)
                continue;
            int gx = x + i * 6 * scale;
            for (int row = 0; row < PIXEL_FONT_H; row++)
                for (int col = 0; col < PIXEL_FONT_W; col++) {
                    if (!pixel_font_inked(gl, col, row))
                        continue;
                    int x0 = gx + col * scale, y0 = y + row * scale;
                    if (pass == 0)
                        cv.rect(x0 - 1, y0 - 1, x0 + scale + 1, y0 + scale + 1, 20, 16, 30);
                    else
                        cv.rect(x0, y0, x0 + scale, y0 + scale, r, g, b);
                }
        }
    }
}

// Text centred in the rectangle (left, top, right, bottom).
static void draw_text_in(Canvas& cv, int left, int top, int right, int bottom, const char* s, int scale,
                         uint8_t r, uint8_t g, uint8_t b) {
    int x = left + (right - left - text_width(s, scale)) / 2;
    int y = top + (bottom - top - 7 * scale) / 2;
    draw_text(cv, x, y, s, scale, r, g, b);
}

// A star: a soft glow, a four-pointed sparkle and a white core, centred at (cx, cy).
static void draw_star(Canvas& cv, float cx, float cy, float rad) {
    cv.ring(cx, cy, rad * 0.8f, 0.0f, 90, 200, 230, 0.25f);
    for (int y = int(cy - rad); y <= int(cy + rad); y++)
        for (int x = int(cx - rad); x <= int(cx + rad); x++) {
            float dx = std::fabs(x + 0.5f - cx), dy = std::fabs(y + 0.5f - cy);
            // Two thin diamonds crossed: the sparkle's arms narrow toward their tips.
            float arm = std::fmin(dx * 6.0f + dy, dy * 6.0f + dx);
            float cover = rad - arm + 0.5f;
            if (cover > 0.0f)
                cv.plot(x, y, 200, 240, 255, std::fmin(cover / 3.0f, 1.0f));
        }
    cv.ring(cx, cy, rad * 0.3f, 0.0f, 255, 255, 255);
}

// A horizontal line of thickness t around row cy with soft upper and lower edges,
// fading in over `fade` pixels at both ends.
static void draw_rail(Canvas& cv, int x0, int x1, float cy, float t, uint8_t r, uint8_t g, uint8_t b,
                      int fade) {
    for (int y = int(cy - t); y <= int(cy + t); y++) {
        float edge = std::fmin(1.0f, t - std::fabs(y + 0.5f - cy) + 0.5f);
        for (int x = x0; x < x1; x++) {
            float ends = std::fmin(1.0f, float(std::min(x - x0, x1 - 1 - x) + 1) / float(fade));
            cv.plot(x, y, r, g, b, edge * ends);
        }
    }
}

// One frame of the blinking eye centred at (cx, cy): 0 open, 1 half shut, 2 shut,
// 3 open with a sparkle.
static void draw_eye(Canvas& cv, float cx, float cy, int frame) {
    float rx = 26.0f, ry = 16.0f;
    if (frame == 2) {
        cv.rect(int(cx - rx), int(cy) - 1, int(cx + rx), int(cy) + 2, 230, 190, 90);
        return;
    }
    float cut = frame == 1 ? cy - ry * 0.2f : -1e9f;
    cv.ellipse(cx, cy, rx, ry, true, 240, 240, 250, cut);
    cv.ring(cx, cy, ry * 0.75f, 0.0f, 60, 150, 220);
    cv.ring(cx, cy, ry * 0.35f, 0.0f, 10, 10, 30);
    cv.ellipse(cx, cy, rx, ry, false, 230, 190, 90);
    if (frame == 1)
        cv.rect(int(cx - rx), int(cut) - 1, int(cx + rx), int(cut) + 1, 230, 190, 90);
    if (frame == 3) {
        float sx = cx + 18.0f, sy = cy - ry - 8.0f;
        cv.rect(int(sx) - 6, int(sy), int(sx) + 7, int(sy) + 1, 255, 255, 220);
        cv.rect(int(sx), int(sy) - 6, int(sx) + 1, int(sy) + 7, 255, 255, 220);
    }
}

static Canvas draw_loading_picture() {
    Canvas cv(512, 400);
    // Star, inside the rows the title leaves empty (73..93 belong to it too); the
    // comet's tail runs right from it above the eyes' rows (from 76 down).
    draw_star(cv, 50.0f, 37.0f, 30.0f);
    for (int y = 28; y < 47; y++) {
        float fall = 1.0f - std::fabs(y + 0.5f - 37.0f) / 9.5f;
        for (int x = 70; x < 456; x++) {
            float tail = 1.0f - float(x - 70) / 386.0f;
            cv.plot(x, y, 90, 200, 230, fall * tail);
        }
    }
    // Title in the title piece's bottom rows, clear of the star's columns above
    // row 93 and of the first eye from column 290.
    draw_text_in(cv, 0, 136, 290, 165, "VE-TORISA", 4, 250, 250, 255);
    // Eyes, centred at the height of the stars' centres when drawn.
    draw_eye(cv, 327.0f, 101.0f, 0);
    draw_eye(cv, 391.0f, 101.0f, 1);
    draw_eye(cv, 462.0f, 101.0f, 2);
    draw_eye(cv, 463.0f, 193.0f, 3);
    // Rails at the stars' height: the dim one, and the gold one that replaces it.
    draw_rail(cv, 72, 356, 185.5f, 2.5f, 90, 110, 150, 12);
    draw_rail(cv, 82, 366, 276.5f, 3.0f, 250, 210, 110, 6);
    // Runner: its centre lies 49 pixels in and 17 down, so that it starts and ends
    // at the stars' centres.
    for (int x = 392; x < 432; x++)
        cv.rect(x, 268, x + 1, 275, 90, 200, 230, float(x - 392) / 40.0f);
    cv.ring(439.0f, 271.0f, 15.0f, 0.0f, 90, 200, 230, 0.5f);
    cv.ring(439.0f, 271.0f, 9.0f, 0.0f, 240, 250, 255);
    draw_text_in(cv, 0, 332, 460, 362, "PLEASE WAIT", 3, 170, 175, 190);
    draw_text_in(cv, 0, 362, 460, 392, "ALL DATA LOADED", 3, 250, 220, 120);
    return cv;
}

static Canvas draw_icon() {
    Canvas cv(32, 32);
    cv.ring(16.0f, 16.0f, 15.5f, 0.0f, 20, 16, 30);
    draw_star(cv, 16.0f, 16.0f, 14.0f);
    return cv;
}

int main(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: make-embedded-pictures FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    Canvas loading = draw_loading_picture();
    Canvas icon = draw_icon();
    if (!png_write_file(folder + "/loading.png", loading.w, loading.h, loading.px.data()) ||
        !png_write_file(folder + "/icon.png", icon.w, icon.h, icon.px.data())) {
        std::fprintf(stderr, "make-embedded-pictures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    std::printf("make-embedded-pictures: wrote %s/loading.png and %s/icon.png\n", folder.c_str(), folder.c_str());
    return 0;
}
