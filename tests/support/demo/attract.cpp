#include "support/demo/attract.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "support/demo/title.h"

namespace {

constexpr uint16_t TILE_ALPHA = 1 << 11;
constexpr int PATH_TEXT_FIRST = 968, TIMELINE_TEXT = 976;

// The picture of the picture sheet the timeline shows, in rows of the sheet no
// other picture uses (nor any screen reads).
struct SheetPicture {
    uint16_t x, y, w, h;
};
constexpr SheetPicture SHEET_PICTURE = {594, 224, 300, 32};

// Field 1's tile sheet shades its tiles by number: tile 7 + s is shade s (0 the
// darkest, 6 the lightest).
uint16_t shade(int s)
{
    return uint16_t(7 + s) | TILE_ALPHA;
}

struct Keyframe {
    int ms;
    int x, y;
};

// A path text: the start line (x, y in values 3 and 4), then its keyframes.
TextCodes path(int x, int y, std::initializer_list<Keyframe> keys)
{
    std::vector<TextCodes> lines = {text_number_list({0, 0, uint16_t(int16_t(x)), uint16_t(int16_t(y))})};
    for (const Keyframe& k : keys)
        lines.push_back(text_number_list(
            {uint16_t(k.ms / 1000), uint16_t(k.ms % 1000), uint16_t(int16_t(k.x)), uint16_t(int16_t(k.y))}));
    return text_join_lines(lines);
}

// An event line of the timeline.
TextCodes event(int command, int ms, int x, int y)
{
    return text_number_list(
        {uint16_t(command), uint16_t(ms / 1000), uint16_t(ms % 1000), uint16_t(int16_t(x)), uint16_t(int16_t(y))});
}

}  // namespace

MapFieldDesc demo_attract_scene()
{
    MapFieldDesc scene;
    scene.graphics = 1;
    scene.rooms.resize(10, map_room(1, 1));
    // 0: the sky, two screens tall, lightening downward, with a few stars.
    MapRoomDesc& sky = scene.rooms[0] = map_room(1, 2);
    for (int row = 0; row < 48; row++)
        map_fill_tiles(sky.layers[0], 0, 0, row, 32, row + 1, shade(row / 16));
    for (int i = 0; i < 24; i++)
        map_fill_tiles(sky.layers[0], 0, (i * 13 + 5) % 32, (i * 7 + 3) % 30, (i * 13 + 5) % 32 + 1,
                       (i * 7 + 3) % 30 + 1, shade(6));
    // 1: a line of hills, which the layer drifts leftward without end.
    MapLayerDesc& hills = scene.rooms[1].layers[0];
    for (int col = 0; col < 32; col++)
        map_fill_tiles(hills, 0, col, 15 + (col * 5 % 7 + (col / 8) % 2 * 2) / 2, col + 1, 24, shade(1));
    // 2: a far tower with a lit window.
    MapLayerDesc& tower = scene.rooms[2].layers[0];
    map_fill_tiles(tower, 0, 21, 5, 24, 24, shade(2));
    map_fill_tiles(tower, 0, 20, 3, 25, 5, shade(2));
    map_fill_tiles(tower, 0, 22, 8, 23, 9, shade(6));
    // 3: a wall with battlements.
    MapLayerDesc& wall = scene.rooms[3].layers[0];
    map_fill_tiles(wall, 0, 0, 17, 32, 24, shade(3));
    for (int col = 0; col < 32; col += 3)
        map_fill_tiles(wall, 0, col, 16, col + 2, 17, shade(3));
    // 4: an arch: two piers and a lintel.
    MapLayerDesc& arch = scene.rooms[4].layers[0];
    map_fill_tiles(arch, 0, 9, 7, 12, 24, shade(4));
    map_fill_tiles(arch, 0, 20, 7, 23, 24, shade(4));
    map_fill_tiles(arch, 0, 8, 5, 24, 7, shade(4));
    // 5 and 6: pillars at the left and right edges, close by.
    map_fill_tiles(scene.rooms[5].layers[0], 0, 0, 0, 3, 24, shade(5));
    map_fill_tiles(scene.rooms[6].layers[0], 0, 29, 0, 32, 24, shade(5));
    // 7: the ground.
    map_fill_tiles(scene.rooms[7].layers[0], 0, 0, 21, 32, 24, shade(6));
    // 9: the closing picture, a framed plate with a diamond.
    MapLayerDesc& plate = scene.rooms[9].layers[0];
    map_fill_tiles(plate, 0, 8, 8, 24, 15, shade(6));
    map_fill_tiles(plate, 0, 9, 9, 23, 14, shade(3));
    for (int row = 0; row < 5; row++) {
        const int half = 2 - std::abs(row - 2);
        map_fill_tiles(plate, 0, 15 - half, 9 + row, 17 + half, 10 + row, shade(6));
    }
    return scene;
}

void demo_attract_texts(std::vector<TextCodes>& entries, bool japanese)
{
    auto t = [japanese](const char* en, const char* jp) { return text_ascii_codes(japanese ? jp : en); };
    if (entries.size() <= size_t(TIMELINE_TEXT))
        entries.resize(size_t(TIMELINE_TEXT) + 1);
    const TextCodes paths[8] = {
        path(0, -480, {{70000, 0, 0}}),                             // the sky pans down
        path(0, 200, {{12000, 0, 60}, {70000, 0, 0}}),              // the hills rise (y only)
        path(300, 300, {{20000, 40, 100}, {70000, -100, 0}}),       // the tower
        path(0, 480, {{8000, 0, 100}, {70000, 0, 0}}),              // the wall
        path(-640, 0, {{15000, -200, 0}, {70000, 0, 0}}),           // the arch comes in from the left
        path(-200, 0, {{30000, 0, 0}, {70000, 40, 0}}),             // the left pillar
        path(200, 0, {{30000, 0, 0}, {70000, -40, 0}}),             // the right pillar
        path(0, 100, {{5000, 0, 0}, {70000, 0, 0}}),                // the ground
    };
    for (int k = 0; k < 8; k++)
        entries[size_t(PATH_TEXT_FIRST + k)] = paths[k];
    entries[TIMELINE_TEXT] = text_join_lines({
        event(0, 1500, 60, 90),
        // Its box runs from x to 640 px past it: the line is broken where a
        // reader would pause, so that neither part reaches the window's edge.
        t("Long ago the old gate was sealed,", "Mukashi, furui mon wa tozasare,") + TextCodes{69} +
            t("and the courtyard fell silent.", "nakaniwa wa shizuka ni natta."),
        event(1, 15000, 60, 380),
        t("Its keepers left their words on the walls.", "Bannin-tachi wa kabe ni kotoba wo nokoshita."),
        event(2, 25000, 170, 220),
        text_number_list({SHEET_PICTURE.x, SHEET_PICTURE.y, SHEET_PICTURE.w, SHEET_PICTURE.h}),
        event(4, 33000, 80, 120),
        t("A traveller comes to read them.", "Tabibito ga sore wo yomi ni kuru."),
        event(1, 45000, 60, 380),
        t("And the light falls once more.", "Soshite hikari wa futatabi ochiru."),
        event(3, 73000, 300, 0),
        {},
        event(5, 76000, 0, 30),
        {},
    });
}

void demo_attract_paint_light(std::vector<uint8_t>& rgba, int width)
{
    for (int cell = 0; cell < 3; cell++)
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 40; x++) {
                uint8_t* p = &rgba[(size_t(120 + y) * width + 480 + 40 * cell + x) * 4];
                const float dx = float(x) - 19.5f, dy = float(y) - 19.5f;
                const float r = std::hypot(dx, dy);
                float a = 0.0f;
                if (cell == 0)  // (480, 120): a ring, drawn plainly
                    a = std::max(0.0f, 1.0f - std::fabs(r - 13.0f) / 3.0f);
                else if (cell == 1)  // (520, 120): four rays, added
                    a = std::max(0.0f, 1.0f - std::min(std::fabs(dx), std::fabs(dy)) / 1.5f) *
                        std::max(0.0f, 1.0f - r / 19.0f);
                else  // (560, 120): a soft glow, added
                    a = std::max(0.0f, 1.0f - r / 19.0f);
                p[0] = 255;
                p[1] = uint8_t(235 + 20 * a);
                p[2] = uint8_t(170 + 60 * a);
                p[3] = uint8_t(255.0f * std::min(1.0f, a));
            }
}

void demo_attract_font02_paint(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& large, bool japanese)
{
    demo_title_paint_label(rgba, width, large, japanese ? "~ Furui Mon ~" : "~ The Old Gate ~", SHEET_PICTURE.x,
                           SHEET_PICTURE.y, SHEET_PICTURE.w, SHEET_PICTURE.h);
}
