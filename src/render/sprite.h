// Sprite records: one textured quad (size, corner colours, texture window, texture).
#pragma once
#include <cstdint>
#include <utility>

#include "core/sprite_record.h"
#include "render/gx.h"

// Bit i keeps the saved pixels of screen-capture texture 6 + i; the saved pixels
// of a capture whose bit is clear are freed at the end of each drawn frame.
extern uint8_t capture_keep_bits;

// Start-up state of the sprite module's storage, for tests.
void sprite_reset();

// Orientation codes: bits 14-15 quarter turns of the texture inside the quad,
// clockwise; bit 13 mirrors left and right after the turn; other bits are ignored.
enum : uint16_t {
    SPRITE_TURN_QUARTER = 0x4000,
    SPRITE_TURN_HALF = 0x8000,
    SPRITE_TURN_THREE_QUARTERS = 0xC000,
    SPRITE_MIRROR = 0x2000,
};

// Texture coordinates of the quad's corners: top left, top right, bottom right, bottom left.
struct SpriteUvCorners {
    float u[4];
    float v[4];
};

// Initialisers: size 0, both mode words 2, window 0..1, corners black and opaque,
// the texture, valid, and the reciprocal texture size.
void sprite_init_on_system_texture0(SpriteRecord* sprite);
void sprite_init_on_system_texture1(SpriteRecord* sprite);
void sprite_init_on_system_texture2(SpriteRecord* sprite);
void sprite_init_on_system_texture3(SpriteRecord* sprite);
void sprite_init_on_system_texture4(SpriteRecord* sprite);
// System texture n; the capture textures 6..9 are also marked kept.
void sprite_init_on_system_texture(SpriteRecord* sprite, int n);
void sprite_init_on_screen_texture0(SpriteRecord* sprite);  // capture texture 6
void sprite_init_on_screen_texture1(SpriteRecord* sprite);  // capture texture 7
void sprite_init_on_screen_texture2(SpriteRecord* sprite);  // capture texture 8
// False, with the record untouched, while no field texture is loaded.
bool sprite_init_on_field_texture(SpriteRecord* sprite);
// The initialisers' common set-up on any texture record.
void sprite_init_on_texture(SpriteRecord* sprite, TextureRecord* texture);

// The same colour into all four corners.
void sprite_set_colours(SpriteRecord* sprite, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
// Window from a texel rectangle (inset by 0.4 texel) and size w - 0.4 by h - 0.4.
void sprite_set_uv_rect(SpriteRecord* sprite, float x, float y, float w, float h);
// The window only; the size stays.
void sprite_set_uv_keep_size(SpriteRecord* sprite, float x, float y, float w, float h);

// Binds the sprite's texture to stage 0 unless it is gx_bound_texture; always
// leaves the untextured state.
void sprite_bind_texture(SpriteRecord* sprite);
// The emitters below are inline, and their cores take values: tiles and parts
// are drawn by the thousand a frame, and a loop over them keeps its values in
// registers.

// A texture window: its top-left and bottom-right texture coordinates.
struct SpriteWindow {
    float left, top, right, bottom;
};
inline SpriteWindow sprite_window(const SpriteRecord* sprite)
{
    return {sprite->u_left, sprite->v_top, sprite->u_right, sprite->v_bottom};
}

// The window's corners as the orientation turns and mirrors it.
inline SpriteUvCorners sprite_uv_corners(const SpriteWindow& w, uint16_t orientation)
{
    const float l = w.left, r = w.right, t = w.top, b = w.bottom;
    SpriteUvCorners c;
    switch (orientation >> 14) {
    case 0:
        c = {{l, r, r, l}, {t, t, b, b}};
        break;
    case 1:
        c = {{l, l, r, r}, {b, t, t, b}};
        break;
    case 2:
        c = {{r, l, l, r}, {b, b, t, t}};
        break;
    default:
        c = {{r, r, l, l}, {t, b, b, t}};
        break;
    }
    if ((orientation & SPRITE_MIRROR) != 0) {
        std::swap(c.u[0], c.u[1]);
        std::swap(c.v[0], c.v[1]);
        std::swap(c.u[2], c.u[3]);
        std::swap(c.v[2], c.v[3]);
    }
    return c;
}
inline SpriteUvCorners sprite_pick_uv_corners(const SpriteRecord* sprite, uint16_t orientation)
{
    return sprite_uv_corners(sprite_window(sprite), orientation);
}

// The ARGB colours of a quad's corners: the sprite's corner colours, with alpha
// for all four or, when alpha < 0, each corner's own. A loop of quads of one
// sprite takes them once.
struct SpriteColours {
    uint32_t argb[4];
};
inline SpriteColours sprite_quad_colours(const SpriteRecord* sprite, int alpha)
{
    SpriteColours out;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* c = sprite->corner_colours[i];
        const uint32_t a = alpha < 0 ? c[3] : uint8_t(alpha);
        out.argb[i] = a << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    return out;
}

// The four corners at (px, py) in perimeter order, showing the window, handed to Out.
template <GxQuadOut Out = gx_vertex_quad>
inline void sprite_emit_window(const SpriteWindow& window, const SpriteColours& colours, const float (&px)[4],
                               const float (&py)[4], float z, uint16_t orientation)
{
    const SpriteUvCorners uv = sprite_uv_corners(window, orientation);
    GxQuad q;
    for (int i = 0; i < 4; ++i) {
        q.x[i] = px[i];
        q.y[i] = py[i];
        q.colour[i] = colours.argb[i];
        q.u[i] = uv.u[i];
        q.v[i] = uv.v[i];
    }
    Out(q, z);
}
inline void sprite_emit_corners(const SpriteRecord* sprite, const SpriteColours& colours, const float (&px)[4],
                                const float (&py)[4], float z, uint16_t orientation)
{
    sprite_emit_window(sprite_window(sprite), colours, px, py, z, orientation);
}

// Quad emitters; x, y is the quad's top-left corner. Nothing while valid is 0.
// Four vertices into a quad batch begun by the caller; every vertex takes alpha.
inline void sprite_emit_quad(const SpriteRecord* sprite, float x, float y, float z, uint8_t alpha,
                             uint16_t orientation)
{
    if (sprite->valid == 0) return;
    const float right = x + sprite->width, bottom = y + sprite->height;
    const float px[4] = {x, right, right, x};
    const float py[4] = {y, y, bottom, bottom};
    sprite_emit_corners(sprite, sprite_quad_colours(sprite, alpha), px, py, z, orientation);
}

// A width x height quad's edges at x, y truncated toward zero to whole pixels.
struct SpriteRect {
    float left, top, right, bottom;
};
inline SpriteRect sprite_snapped_rect(float width, float height, float x, float y)
{
    const float sx = float(int16_t(int32_t(x)));
    const float sy = float(int16_t(int32_t(y)));
    return {sx, sy, sx + width, sy + height};
}

// A width x height quad at x, y truncated toward zero to whole pixels, showing
// the window, handed to Out.
template <GxQuadOut Out = gx_vertex_quad>
inline void sprite_emit_window_snapped(float width, float height, const SpriteWindow& window,
                                       const SpriteColours& colours, float x, float y, float z, uint16_t orientation)
{
    const SpriteRect r = sprite_snapped_rect(width, height, x, y);
    if constexpr (Out == gx_vertex_quad_mono) {
        const SpriteUvCorners uv = sprite_uv_corners(window, orientation);
        gx_vertex_rect_mono(r.left, r.top, r.right, r.bottom, colours.argb, uv.u, uv.v);
    } else {
        const float px[4] = {r.left, r.right, r.right, r.left};
        const float py[4] = {r.top, r.top, r.bottom, r.bottom};
        sprite_emit_window<Out>(window, colours, px, py, z, orientation);
    }
}

// Position truncated toward zero to whole pixels; each corner keeps its own alpha.
inline void sprite_emit_quad_snapped(const SpriteRecord* sprite, float x, float y, float z, uint16_t orientation)
{
    if (sprite->valid == 0) return;
    sprite_emit_window_snapped(sprite->width, sprite->height, sprite_window(sprite), sprite_quad_colours(sprite, -1),
                               x, y, z, orientation);
}

// A whole primitive of one quad, emitted as sprite_emit_quad_snapped.
void sprite_draw_quad(const SpriteRecord* sprite, float x, float y, float z, uint16_t orientation);
// Corners passed through the current 2D matrix first.
void sprite_emit_quad_transformed(const SpriteRecord* sprite, float x, float y, float z, uint8_t alpha,
                                  uint16_t orientation);
