/*
 * Sets up sprite records and emits them as quads. An initialiser ties a record to a texture and
 * stores the reciprocal texture size, which the window setters multiply by, so it has to run
 * before them. The quad functions take size, window and colours from the record through the inline
 * emitters and emit nothing while valid is 0. Neither of them calls sprite_bind_texture, so
 * binding is the caller's own step.
 */
#include "render/sprite.h"

#include "core/maths.h"
#include "platform/gpu.h"
#include "render/gx.h"
#include "render/texture.h"

uint8_t capture_keep_bits = 0;

void sprite_reset()
{
    capture_keep_bits = 0;
}

// ---------------------------------------------------------------- initialisers

void sprite_init_on_texture(SpriteRecord* sprite, TextureRecord* texture)
{
    // sprite_set_uv_keep_size leaves this 0 as it is; until a size is set, a quad has no area.
    sprite->width = 0.0f;
    sprite->height = 0.0f;
    sprite->blend_mode = 2;
    sprite->stage_mode = 2;
    sprite->u_left = 0.0f;
    sprite->v_top = 0.0f;
    sprite->u_right = 1.0f;
    sprite->v_bottom = 1.0f;
    for (auto& corner : sprite->corner_colours) {
        corner[0] = 0;
        corner[1] = 0;
        corner[2] = 0;
        corner[3] = 255;
    }
    // Stored ahead of the size check, so sprite_bind_texture follows it even when valid is 0. Only
    // the pointer is kept: the texture record has to outlive the sprite.
    sprite->texture = texture;
    // A picture that failed to load has size 0: nothing to divide by and nothing to draw.
    if (texture->tex_width == 0 || texture->tex_height == 0) {
        // The zero reciprocals turn any window set later into 0..0.
        sprite->valid = 0;
        sprite->inv_tex_width = 0.0f;
        sprite->inv_tex_height = 0.0f;
        return;
    }
    sprite->valid = 1;
    sprite->inv_tex_width = 1.0f / float(texture->tex_width);
    sprite->inv_tex_height = 1.0f / float(texture->tex_height);
}

void sprite_init_on_system_texture(SpriteRecord* sprite, int n)
{
    sprite_init_on_texture(sprite, &system_textures[n]);
    // A sprite on a capture texture keeps its saved pixels alive.
    if (n >= 6 && n <= 9) capture_keep_bits = uint8_t(capture_keep_bits | 1u << (n - 6));
}

void sprite_init_on_system_texture0(SpriteRecord* sprite) { sprite_init_on_system_texture(sprite, 0); }
void sprite_init_on_system_texture1(SpriteRecord* sprite) { sprite_init_on_system_texture(sprite, 1); }
void sprite_init_on_system_texture2(SpriteRecord* sprite) { sprite_init_on_system_texture(sprite, 2); }
void sprite_init_on_system_texture3(SpriteRecord* sprite) { sprite_init_on_system_texture(sprite, 3); }
void sprite_init_on_system_texture4(SpriteRecord* sprite) { sprite_init_on_system_texture(sprite, 4); }
void sprite_init_on_screen_texture0(SpriteRecord* sprite) { sprite_init_on_system_texture(sprite, 6); }
void sprite_init_on_screen_texture1(SpriteRecord* sprite) { sprite_init_on_system_texture(sprite, 7); }
void sprite_init_on_screen_texture2(SpriteRecord* sprite) { sprite_init_on_system_texture(sprite, 8); }

bool sprite_init_on_field_texture(SpriteRecord* sprite)
{
    // Tested before any write, so a sprite set up earlier goes on with its old texture instead of
    // becoming invalid.
    if (field_texture.d3d_texture == nullptr || field_texture.tex_width == 0 || field_texture.tex_height == 0)
        return false;
    sprite_init_on_texture(sprite, &field_texture);
    return true;
}

// ---------------------------------------------------------------- filling

void sprite_set_colours(SpriteRecord* sprite, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    for (auto& corner : sprite->corner_colours) {
        corner[0] = red;
        corner[1] = green;
        corner[2] = blue;
        corner[3] = alpha;
    }
}

// The window sits 0.4 texel inside the rectangle so that filtering never reaches
// the neighbouring cell. w_in and h_in are w - 0.4 and h - 0.4, already in float.
static void sprite_set_window(SpriteRecord* sprite, float x, float y, float w_in, float h_in)
{
    // With x = 32, w = 16 and a texture 256 wide, u runs from 32.4 / 256 to 47.6 / 256.
    sprite->u_left = (x + 0.4f) * sprite->inv_tex_width;
    sprite->v_top = (y + 0.4f) * sprite->inv_tex_height;
    sprite->u_right = (x + w_in) * sprite->inv_tex_width;
    sprite->v_bottom = (y + h_in) * sprite->inv_tex_height;
}

void sprite_set_uv_rect(SpriteRecord* sprite, float x, float y, float w, float h)
{
    // For w = 16 the quad is 15.6 wide and shows 15.2 texels, as the window is inset on both
    // sides.
    const float w_in = w - 0.4f;
    const float h_in = h - 0.4f;
    sprite->width = w_in;
    sprite->height = h_in;
    sprite_set_window(sprite, x, y, w_in, h_in);
}

void sprite_set_uv_keep_size(SpriteRecord* sprite, float x, float y, float w, float h)
{
    // A window of another size is stretched over the width and height already in the record.
    const float w_in = w - 0.4f;
    const float h_in = h - 0.4f;
    sprite_set_window(sprite, x, y, w_in, h_in);
}

// ---------------------------------------------------------------- binding

void sprite_bind_texture(SpriteRecord* sprite)
{
    // A record never initialised has no texture slot to read.
    if (sprite->texture != nullptr) {
        GpuTexture* texture = sprite->texture->d3d_texture;
        // gx_bound_texture stands for what stage 0 holds; code that sets the stage directly must
        // restore it or update this, or a needed bind is skipped.
        if (texture != gx_bound_texture) {
            gpu_set_texture(0, texture);
            gx_bound_texture = texture;
        }
    }
    // Also drops the flat mark (bit 1) that would cancel the parallax in gx_position_stereo.
    gx_untextured = 0;
}

// ---------------------------------------------------------------- quads

void sprite_draw_quad(const SpriteRecord* sprite, float x, float y, float z, uint16_t orientation)
{
    // Tested before gx_begin, so that four vertices are not announced and then left out.
    if (sprite->valid == 0) return;
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_snapped(sprite, x, y, z, orientation);
    gx_end();
}

void sprite_emit_quad_transformed(const SpriteRecord* sprite, float x, float y, float z, uint8_t alpha,
                                  uint16_t orientation)
{
    if (sprite->valid == 0) return;
    const float right = x + sprite->width, bottom = y + sprite->height;
    // Perimeter order, matching sprite_uv_corners. The 0 depth serves the transform only: out.z is
    // dropped and the caller's z is passed on.
    Vec3 corners[4] = {{x, y, 0.0f}, {right, y, 0.0f}, {right, bottom, 0.0f}, {x, bottom, 0.0f}};
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        Vec3 out;
        math_transform_point(&corners[i], &out);
        px[i] = out.x;
        py[i] = out.y;
    }
    // alpha is unsigned, so it replaces each corner's own. Positions keep their fractions, unlike
    // in sprite_draw_quad.
    sprite_emit_corners(sprite, sprite_quad_colours(sprite, alpha), px, py, z, orientation);
}
