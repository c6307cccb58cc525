// Sprite records: one textured quad (size, corner colours, texture window, texture).
#pragma once
#include <cstdint>

#include "core/sprite_record.h"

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
SpriteUvCorners sprite_pick_uv_corners(const SpriteRecord* sprite, uint16_t orientation);

// Quad emitters; x, y is the quad's top-left corner. Nothing while valid is 0.
// Four vertices into a quad batch begun by the caller; every vertex takes alpha.
void sprite_emit_quad(const SpriteRecord* sprite, float x, float y, float z, uint8_t alpha, uint16_t orientation);
// Position truncated toward zero to whole pixels; each corner keeps its own alpha.
void sprite_emit_quad_snapped(const SpriteRecord* sprite, float x, float y, float z, uint16_t orientation);
// A whole primitive of one quad, emitted as sprite_emit_quad_snapped.
void sprite_draw_quad(const SpriteRecord* sprite, float x, float y, float z, uint16_t orientation);
// Corners passed through the current 2D matrix first.
void sprite_emit_quad_transformed(const SpriteRecord* sprite, float x, float y, float z, uint8_t alpha,
                                  uint16_t orientation);
