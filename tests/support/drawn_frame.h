// What a frame put on the screen, as a player sees it: every quad the frame
// drew onto the game's screen, with its place, the picture and cell it shows
// and its colour, read back through the device's tap (platform/gpu.h) after the
// frame was presented. Nothing of the objects that drew them: a test that steers by this
// knows only what a player watching the window knows. Eyes keep the last
// frames, so that a test can act on what was shown a reaction time ago.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A rectangle of the screen (pixels, top-left origin).
struct SeenBox {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    float mid_x() const { return x + w / 2.0f; }
    float mid_y() const { return y + h / 2.0f; }
    bool empty() const { return w <= 0.0f || h <= 0.0f; }
    bool overlaps(const SeenBox& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
    // The box about both (the other when this one is empty).
    SeenBox joined(const SeenBox& o) const;
};

// A point of the screen.
struct SeenPoint {
    float x = 0, y = 0;
};

// A texel rectangle of a picture.
struct SeenCell {
    int16_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const SeenCell&) const = default;
};

// What a quad shows on average, as a player reads "the red round": the colour
// of its visible texels and their mean alpha (how much of the cell shows), as
// the device combines them with the quad's colour.
struct SeenLook {
    uint8_t a = 0, r = 0, g = 0, b = 0;
};

struct DrawnQuad {
    SeenBox box;          // its corners' bounds on the screen
    // Where the cell's top-left, top-right, bottom-right and bottom-left
    // corners were drawn (a turned or mirrored quad keeps them apart).
    std::array<SeenPoint, 4> corners{};
    int16_t picture = -1; // index into DrawnFrame::pictures; -1 untextured or a copy of the screen
    SeenCell cell;        // the texels it shows
    bool mirrored = false;  // the cell shown mirrored left to right
    uint32_t colour = 0;  // the first corner's colour (ARGB): its tint and alpha
    SeenLook look;        // what it shows on average
    bool added = false;   // added onto what lies under it (it only brightens), else laid over it
    // Some of it on the screen.
    bool on_screen() const;
    // On the screen and not so faint that it hardly shows.
    bool visible() const;
    uint8_t alpha() const { return uint8_t(colour >> 24); }
    uint8_t red() const { return uint8_t(colour >> 16); }
    uint8_t green() const { return uint8_t(colour >> 8); }
    uint8_t blue() const { return uint8_t(colour); }
};

struct DrawnFrame {
    std::vector<DrawnQuad> quads;       // in the order drawn: later ones over earlier ones
    std::vector<std::string> pictures;  // file names of the pictures drawn from
    int serial = 0;                     // counts the frames read
    void clear()
    {
        quads.clear();
        pictures.clear();
    }
    // The index of a picture by its file name (case-insensitive), -1 when the frame drew nothing from it.
    int16_t picture(const char* name) const;
    // The visible quads showing `cell` of picture `name`.
    std::vector<SeenBox> showing(const char* name, const SeenCell& cell) const;
    // The box about every visible quad drawn from picture `name`.
    SeenBox all_of(const char* name) const;
};

// The texels of the quad's cell as its picture holds them (ARGB words, top
// row first); empty for an untextured quad or a picture no longer loaded.
const std::vector<uint32_t>& drawn_quad_texels(const DrawnFrame& frame, const DrawnQuad& quad);

// Reads the newest presented frame into `out` (empty until gpu_tap_start).
void drawn_frame_read(DrawnFrame& out);
// One line a quad: picture, cell, box on the screen, colour and look.
void drawn_frame_print(const DrawnFrame& frame, std::FILE* out);

// The frames a watcher saw, the newest last.
struct Eyes {
    // Frames between a picture shown and a player's keys answering it.
    static constexpr int REACTION = 12;
    // The slowest reaction the eyes keep frames for.
    static constexpr int SLOWEST = 30;
    // This watcher's reaction, 0 to SLOWEST frames.
    int reaction = REACTION;
    // Reads the frame just presented.
    void look();
    // What was shown `reaction` frames ago: nothing until a frame that old
    // was seen.
    const DrawnFrame& seen() const;
    // What was shown `back` frames before the newest (0 the newest), at most
    // SLOWEST; nothing when no frame that old was seen.
    const DrawnFrame& back(int back) const;
    void forget() { count = 0; }

private:
    std::array<DrawnFrame, SLOWEST + 1> frames;
    DrawnFrame none;
    int newest = 0, count = 0, serial = 0;
};
