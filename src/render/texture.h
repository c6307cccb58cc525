// Texture slots and the textures the whole game shares: system pictures, title
// pictures, slates, banners, screen-capture targets with their saved pixels, the
// side-panel picture and the loading picture kept inside the program.
// Game thread only (the loading picture also on the service thread during start-up).
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/sprite.h"

// The gpu layer's texture object; only platform/gpu knows what is inside.
struct GpuTexture;

struct TextureRecord {
    GpuTexture* d3d_texture;  // null when empty; the record owns one reference
    uint16_t tex_width;       // level 0 width in texels
    uint16_t tex_height;      // level 0 height in texels
};

// The system pictures by their place in system_textures.
enum : int {
    SYSTEM_TEXTURE_PROFILE = 0,  // "00prof.png"
    SYSTEM_TEXTURE_EFFECT = 1,   // "01effect.png"
    SYSTEM_TEXTURE_ENEMY = 2,    // "02comenemy.png"
    SYSTEM_TEXTURE_ITEM = 3,     // "00item.png"
    SYSTEM_TEXTURE_MENU = 4,     // "01menu.png"
    SYSTEM_TEXTURE_SHOP = 5,     // "02shop.png"
};

enum : int {
    SYSTEM_TEXTURE_COUNT = 11,
    TITLE_TEXTURE_COUNT = 3,
    SLATE_TEXTURE_COUNT = 2,
    CAPTURE_BUFFER_COUNT = 4,
    CAPTURE_SPRITE_COUNT = 3,
    // system_textures: 6, 7, 8 screen captures, 9 the capture target of
    // tex_create_capture_target, 10 the menu light.
    SYSTEM_TEXTURE_CAPTURE_FIRST = 6,
    SYSTEM_TEXTURE_CAPTURE_TARGET = 9,
    SYSTEM_TEXTURE_MENU_LIGHT = 10,
    GX_MASK_MAX = 100,
};

// Size of the game target that captures copy and save.
constexpr uint32_t TEX_SCREEN_WIDTH = 640;
constexpr uint32_t TEX_SCREEN_HEIGHT = 480;

extern TextureRecord system_textures[SYSTEM_TEXTURE_COUNT];
extern TextureRecord title_textures[TITLE_TEXTURE_COUNT];
extern TextureRecord slate_textures[SLATE_TEXTURE_COUNT];
// One record per music pack and per graphics set, from the main heap (null before
// the system textures are first loaded).
extern TextureRecord* music_pack_banners;
extern TextureRecord* graphics_set_banners;
extern uint32_t music_pack_banner_count;
extern uint32_t graphics_set_banner_count;
// The current field's tile picture (loaded by the world).
extern TextureRecord field_texture;

// Saved pixels of the capture targets 6, 7, 8 and 9 (null when none). They come
// from the process heap (std::malloc) and survive device resets.
extern void* capture_pixel_buffers[CAPTURE_BUFFER_COUNT];
// The textures of capture targets 6, 7, 8 and 9 (the same as in system_textures).
extern GpuTexture* capture_textures[CAPTURE_BUFFER_COUNT];

// The texture last bound to stage 0 through the binding cache (sprites, the
// composition, the textured presets); cleared at every frame start, so the first
// bind of a frame always reaches the device.
extern GpuTexture* gx_bound_texture;

// The side-panel picture (default pool) and its selection: gx_mask_index is 0 for
// none, else the picture number + 1 (the "Mask" setting).
extern TextureRecord gx_mask_texture;
extern uint8_t gx_mask_count;
extern uint8_t gx_mask_index;
extern uint8_t gx_mask_present;

// The loading picture, from the main heap while the boot loading screen runs.
extern TextureRecord* loading_picture_texture;
extern SpriteRecord* loading_picture_sprite;

// The renderer's own sprites.
extern SpriteRecord capture_sprites[CAPTURE_SPRITE_COUNT];  // on textures 6, 7, 8
extern SpriteRecord overlay_sprite;                          // on texture 9; carries the overlay state
extern SpriteRecord menu_light_sprite;                       // on texture 10
extern SpriteRecord slate_sprites[SLATE_TEXTURE_COUNT];      // 21 x 21

// ---- loading pictures ----
// A picture that cannot be loaded leaves the record empty (no texture, size 0).
// Each returns whether the record now holds a picture.

// "<selected graphics set>/<name>" in the data tree.
bool tex_load_data_file(TextureRecord* record, const char* name);
// A complete host path.
bool tex_load_path(TextureRecord* record, const char* path);
// A picture held in memory, into loading_picture_texture.
bool tex_load_from_memory(const void* data, size_t size);
// A 640 x 480 render-target texture.
bool tex_create_screen_target(TextureRecord* record);

void tex_load_system_textures();
void tex_release_system_textures();
// Releases the system textures and field_texture.
void world_clear_texture_slots();
// (Re)creates capture target 9 and overlay_sprite, after world_clear_texture_slots.
void tex_create_capture_target();

// ---- screen captures ----
void gx_copy_screen_to_texture(GpuTexture* texture, float width, float height);
void gx_read_target_pixels(GpuTexture* texture, void** slot);
void gx_write_target_pixels(const void* buffer, GpuTexture* texture);

// ---- side panels ----
void tex_count_masks();
void gx_set_screen_mask(uint8_t n);
bool gx_load_mask_texture(const char* path);

// ---- the loading picture ----
void tex_load_loading_picture();
void tex_free_loading_picture();

// Releases a record's texture and empties it.
void tex_release(TextureRecord* record);

// Start-up state of the texture module's storage (releases what it holds and
// frees the saved pixels), for tests.
void tex_reset();
