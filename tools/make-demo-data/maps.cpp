// The demo world's maps (tests/support/demo/world.h; the roster and guardian
// writers run with them and paint the build's pictures) and the pictures they
// are drawn with: the area pictures of graphics numbers 0 and 1 and the two fog
// pictures, in the graphics set.
#include <string>
#include <vector>

#include "support/demo/world.h"
#include "support/png_writer.h"

namespace {

// 12 x 2 cells of 80 pixels: soft blobs of white with varying alpha. The first
// picture holds the lights' spot instead in its top left 160 x 160 (its four
// cells, which the fog patterns leave out): white, fading from the middle.
bool demo_fog_picture(const std::string& path, int seed)
{
    const int w = 960, h = 160, spot = 160;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int a;
            if (seed == 0 && x < spot && y < spot) {
                const int dx = 2 * x + 1 - spot, dy = 2 * y + 1 - spot;  // half-texels from the middle
                const int d2 = dx * dx + dy * dy, r2 = spot * spot;
                a = d2 >= r2 ? 0 : 255 * (r2 - d2) / r2 * (r2 - d2) / r2;
            } else {
                const int dx = x % 80 - 40, dy = y % 80 - 40;
                const int d2 = dx * dx + dy * dy;
                a = d2 >= 1600 ? 0 : (1600 - d2) * (60 + (x / 80 + seed) % 4 * 30) / 1600;
            }
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a);
        }
    return png_write_file(path, w, h, px.data());
}

}  // namespace

bool demo_write_maps(const std::string& data, DemoRosterBuild& build)
{
    const std::string set = data + "/graphics/standard/";
    return demo_write_world(data, build) && demo_write_area_pictures(set, build.claims) &&
           demo_fog_picture(set + "fog00.png", 0) &&
           demo_fog_picture(set + "fog01.png", 1);
}
