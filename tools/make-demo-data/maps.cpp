// The demo world's maps (tests/support/demo_world.h) and the pictures they are
// drawn with: the area pictures of graphics numbers 0 and 1 and the two fog
// pictures, in the graphics set.
#include <string>
#include <vector>

#include "support/demo_world.h"
#include "support/png_writer.h"

// 1000 x 200 tiles of 20 pixels, each tile shaded by its number, so a wrong tile
// shows.
bool demo_tile_sheet(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    const int w = 1000, h = 200;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int tile = (y / 20) * 50 + x / 20;
            bool edge = x % 20 == 0 || y % 20 == 0;
            int k = edge ? 255 : 96 + tile % 7 * 20;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(r * k / 255);
            p[1] = uint8_t(g * k / 255);
            p[2] = uint8_t(b * k / 255);
            p[3] = tile == 0 ? 0 : 255;  // tile 0 is empty
        }
    return png_write_file(path, w, h, px.data());
}

namespace {

// 12 x 2 cells of 80 pixels: soft blobs of white with varying alpha.
bool demo_fog_picture(const std::string& path, int seed)
{
    const int w = 960, h = 160;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int dx = x % 80 - 40, dy = y % 80 - 40;
            int d2 = dx * dx + dy * dy;
            int a = d2 >= 1600 ? 0 : (1600 - d2) * (60 + (x / 80 + seed) % 4 * 30) / 1600;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a);
        }
    return png_write_file(path, w, h, px.data());
}

}  // namespace

bool demo_write_maps(const std::string& data)
{
    const std::string set = data + "/graphics/standard/";
    return demo_write_world(data) && demo_tile_sheet(set + "map00_1.png", 120, 200, 120) &&
           demo_tile_sheet(set + "eveg00.png", 200, 160, 120) && demo_tile_sheet(set + "map01_1.png", 160, 160, 210) &&
           demo_tile_sheet(set + "eveg01.png", 210, 140, 160) && demo_fog_picture(set + "fog00.png", 0) &&
           demo_fog_picture(set + "fog01.png", 1);
}
