#include "render/frame_window.h"

#include <cstdint>

#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"

// Texel rectangles of the window pieces in system texture 3.
struct WinframePiece {
    float x, y, width, height;
};
static constexpr WinframePiece winframe_top_strip = {984.0f, 524.0f, 40.0f, 10.0f};
static constexpr WinframePiece winframe_body = {984.0f, 534.0f, 40.0f, 30.0f};
static constexpr WinframePiece winframe_horizontal = {900.0f, 524.0f, 80.0f, 10.0f};
static constexpr WinframePiece winframe_vertical = {960.0f, 540.0f, 20.0f, 20.0f};

// A piece of width w and height h cut from the top-left corner of its rectangle.
static void winframe_piece(SpriteRecord* sprite, const WinframePiece& piece, float w, float h, float x, float y,
                           float z)
{
    sprite_set_uv_rect(sprite, piece.x, piece.y, w, h);
    sprite_emit_quad_snapped(sprite, x, y, z, 0);
}

void winframe_draw(float x, float y, float z, float width, float height)
{
    if (width < 40.0f) {
        x -= (40.0f - width) / 2.0f;
        width = 40.0f;
    }
    if (height < 40.0f) {
        y -= (40.0f - height) / 2.0f;
        height = 40.0f;
    }
    const int32_t W = int16_t(int32_t(width));
    const int32_t H = int16_t(int32_t(height));
    const int32_t r = W % 40;
    const int32_t r30 = (H - 10) % 30;
    const int32_t r80 = (W + 40) % 80;
    const int32_t r20 = H % 20;
    const int32_t C = W / 40 + (r != 0 ? 1 : 0);
    const int32_t R = (H - 10) / 30 + (r30 != 0 ? 1 : 0);
    const int32_t N = (R + 1) * C + 2 * ((W + 40) / 80) + (r80 != 0 ? 2 : 0) + 2 * (H / 20) + (r20 != 0 ? 2 : 0);

    // The whole window is one batch of known size with one texture.
    SpriteRecord sprite;
    sprite_init_on_system_texture3(&sprite);
    gx_begin(GX_QUADS, uint32_t(4 * N));
    gx_set_blend_preset(2);
    sprite_bind_texture(&sprite);

    // Background, column by column; a last narrower column uses the piece's left texels.
    auto column = [&](float cx, float w) {
        winframe_piece(&sprite, winframe_top_strip, w, 10.0f, cx, y, z);
        for (int32_t j = 0; 30 * j <= H - 40; j++)
            winframe_piece(&sprite, winframe_body, w, 30.0f, cx, y + 10.0f + float(30 * j), z);
        if (r30 != 0)
            winframe_piece(&sprite, winframe_body, w, float(r30), cx, y + float(H - r30), z);
    };
    for (int32_t i = 0; 40 * i <= W - 40; i++)
        column(x + float(40 * i), 40.0f);
    if (r != 0)
        column(x + float(W - r), float(r));

    // Frame above and below; a last piece flush with the right end overlaps its neighbour.
    const float xf = x - 20.0f;
    for (int32_t k = 0; 80 * k <= W - 40; k++) {
        winframe_piece(&sprite, winframe_horizontal, 80.0f, 10.0f, xf + float(80 * k), y - 10.0f, z);
        winframe_piece(&sprite, winframe_horizontal, 80.0f, 10.0f, xf + float(80 * k), y + height, z);
    }
    if (r80 != 0) {
        winframe_piece(&sprite, winframe_horizontal, 80.0f, 10.0f, xf + float(W - 40), y - 10.0f, z);
        winframe_piece(&sprite, winframe_horizontal, 80.0f, 10.0f, xf + float(W - 40), y + height, z);
    }

    // Frame left and right; a last shorter pair uses the piece's top texel rows.
    for (int32_t k = 0; 20 * k <= H - 20; k++) {
        winframe_piece(&sprite, winframe_vertical, 20.0f, 20.0f, x - 20.0f, y + float(20 * k), z);
        winframe_piece(&sprite, winframe_vertical, 20.0f, 20.0f, x + float(W), y + float(20 * k), z);
    }
    if (r20 != 0) {
        winframe_piece(&sprite, winframe_vertical, 20.0f, float(r20), x - 20.0f, y + float(H - r20), z);
        winframe_piece(&sprite, winframe_vertical, 20.0f, float(r20), x + float(W), y + float(H - r20), z);
    }
    gx_end();
}
