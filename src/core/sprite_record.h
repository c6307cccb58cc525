// The sprite record every task embeds: one textured quad (size, corner colours,
// texture window, texture). The renderer's sprite module fills and draws it.
#pragma once
#include <cstdint>

struct TextureRecord;

// Indices into SpriteRecord::corner_colours.
enum : int {
    SPRITE_CORNER_TOP_LEFT = 0,
    SPRITE_CORNER_TOP_RIGHT = 1,
    SPRITE_CORNER_BOTTOM_RIGHT = 2,
    SPRITE_CORNER_BOTTOM_LEFT = 3,
};

struct SpriteRecord {
    float width;                   // quad size in pixels
    float height;
    uint8_t corner_colours[4][4];  // per corner: red, green, blue, alpha (added to the texture)
    int32_t blend_mode;            // 2 after every initialisation; not read by the emitters
    int32_t stage_mode;            // 2 after every initialisation; not read by the emitters
    float u_left, v_top;           // texture window, top-left corner
    float u_right, v_bottom;       // texture window, bottom-right corner
    TextureRecord* texture;
    int32_t valid;                 // 0 makes every emitter draw nothing
    float inv_tex_width;           // 1 / texture width in texels
    float inv_tex_height;          // 1 / texture height in texels
};
