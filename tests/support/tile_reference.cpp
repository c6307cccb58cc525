#include "support/tile_reference.h"

#include <algorithm>

namespace {

constexpr int SCREEN_W = 640, SCREEN_H = 480, TILE = 20;

// The texel of a tile cell shown at (x, y) of its 20 x 20 square: turned
// clockwise by quarters, then mirrored left to right.
void oriented_texel(uint16_t word, int x, int y, int& tx, int& ty)
{
    if (word & 0x2000)
        x = TILE - 1 - x;
    switch (word >> 14) {
    case 0: tx = x; ty = y; break;
    case 1: tx = y; ty = TILE - 1 - x; break;
    case 2: tx = TILE - 1 - x; ty = TILE - 1 - y; break;
    default: tx = TILE - 1 - y; ty = x; break;
    }
}

// A layer's share of the view's scroll: (layer - screen) / (room - screen) for a
// room larger than a screen, else all of it.
float parallax(int layer_tiles, int room_tiles, int screen_tiles)
{
    return room_tiles > screen_tiles ? float(layer_tiles - screen_tiles) / float(room_tiles - screen_tiles) : 1.0f;
}

}  // namespace

std::vector<uint8_t> tile_reference_picture(const MapRoomDesc& room, const std::vector<uint8_t>& sheet,
                                            int sheet_width, int sheet_height, float scroll_x, float scroll_y)
{
    std::vector<uint8_t> out(size_t(SCREEN_W) * SCREEN_H * 4, 0);
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 255;
    const MapLayerDesc& main = room.layers[room.main_layer];
    for (int l = int(room.layers.size()) - 1; l >= 0; l--) {
        const MapLayerDesc& layer = room.layers[size_t(l)];
        const int lx = int(scroll_x * parallax(layer.width, main.width, 32));
        const int ly = int(scroll_y * parallax(layer.height, main.height, 24));
        for (int p = layer.depth - 1; p >= 0; p--) {
            const uint16_t* plane = &layer.tiles[size_t(p) * layer.width * layer.height];
            for (int y = 0; y < SCREEN_H; y++)
                for (int x = 0; x < SCREEN_W; x++) {
                    const int px = x + lx, py = y + ly;
                    if (px < 0 || py < 0 || px >= layer.width * TILE || py >= layer.height * TILE)
                        continue;
                    const uint16_t word = plane[size_t(py / TILE) * layer.width + size_t(px / TILE)];
                    const int kind = word >> 11 & 3;
                    if (word == 0 || kind == 0 || kind == 3)
                        continue;
                    const int n = word & 0x7FF;
                    int tx, ty;
                    oriented_texel(word, px % TILE, py % TILE, tx, ty);
                    tx += n % 50 * TILE;
                    ty += n / 50 * TILE;
                    if (tx >= sheet_width || ty >= sheet_height)
                        continue;
                    const uint8_t* s = &sheet[(size_t(ty) * sheet_width + tx) * 4];
                    uint8_t* d = &out[(size_t(y) * SCREEN_W + x) * 4];
                    for (int c = 0; c < 3; c++) {
                        // The demo sheets' alpha is 0 or 255, so both blends are exact.
                        const int src = s[c] * s[3] / 255;
                        d[c] = uint8_t(kind == 1 ? src + d[c] * (255 - s[3]) / 255 : std::min(255, src + d[c]));
                    }
                }
        }
    }
    return out;
}
