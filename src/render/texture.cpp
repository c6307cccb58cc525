#include "render/texture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/bgm.h"
#include "core/heap.h"
#include "core/system.h"
#include "data/datafile.h"
#include "embedded_assets.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/gx.h"

TextureRecord system_textures[SYSTEM_TEXTURE_COUNT] = {};
TextureRecord title_textures[TITLE_TEXTURE_COUNT] = {};
TextureRecord slate_textures[SLATE_TEXTURE_COUNT] = {};
TextureRecord* music_pack_banners = nullptr;
TextureRecord* graphics_set_banners = nullptr;
uint32_t music_pack_banner_count = 0;
uint32_t graphics_set_banner_count = 0;
TextureRecord field_texture = {};
void* capture_pixel_buffers[CAPTURE_BUFFER_COUNT] = {};
GpuTexture* capture_textures[CAPTURE_BUFFER_COUNT] = {};
GpuTexture* gx_bound_texture = nullptr;
TextureRecord gx_mask_texture = {};
uint8_t gx_mask_count = 0;
uint8_t gx_mask_index = 0;
uint8_t gx_mask_present = 0;
TextureRecord* loading_picture_texture = nullptr;
SpriteRecord* loading_picture_sprite = nullptr;
SpriteRecord capture_sprites[CAPTURE_SPRITE_COUNT] = {};
SpriteRecord overlay_sprite = {};
SpriteRecord menu_light_sprite = {};
SpriteRecord slate_sprites[SLATE_TEXTURE_COUNT] = {};

static const char* const system_texture_files[SYSTEM_TEXTURE_COUNT] = {
    "00prof.png", "01effect.png", "02comenemy.png", "00item.png", "01menu.png", "02shop.png",
    nullptr,      nullptr,        nullptr,          nullptr,      "menu_light.png",
};
static const char* const title_texture_files[TITLE_TEXTURE_COUNT] = {"title00.png", "title01.png", "title02.png"};
static const char* const slate_texture_files[SLATE_TEXTURE_COUNT] = {"slate00.png", "slate01.png"};

void tex_reset()
{
    // The gpu frees every texture when it shuts down, so the records are only
    // forgotten here: releasing them again could free a texture twice.
    for (TextureRecord& r : system_textures)
        r = TextureRecord{};
    for (TextureRecord& r : title_textures)
        r = TextureRecord{};
    for (TextureRecord& r : slate_textures)
        r = TextureRecord{};
    music_pack_banners = nullptr;
    graphics_set_banners = nullptr;
    music_pack_banner_count = 0;
    graphics_set_banner_count = 0;
    field_texture = TextureRecord{};
    for (void*& buffer : capture_pixel_buffers) {
        std::free(buffer);
        buffer = nullptr;
    }
    for (GpuTexture*& t : capture_textures)
        t = nullptr;
    gx_bound_texture = nullptr;
    gx_mask_texture = TextureRecord{};
    gx_mask_count = 0;
    gx_mask_index = 0;
    gx_mask_present = 0;
    loading_picture_texture = nullptr;
    loading_picture_sprite = nullptr;
    for (SpriteRecord& s : capture_sprites)
        s = SpriteRecord{};
    overlay_sprite = SpriteRecord{};
    menu_light_sprite = SpriteRecord{};
    for (SpriteRecord& s : slate_sprites)
        s = SpriteRecord{};
}

void tex_release(TextureRecord* record)
{
    if (!record)
        return;
    if (GpuTexture* t = record->d3d_texture) {
        // The device drops the binding of a released texture, and a new texture may
        // come back at the same address: the binding caches must not still name it.
        if (gx_bound_texture == t)
            gx_bound_texture = nullptr;
        if (gx_untextured_texture == t)
            gx_untextured_texture = nullptr;
        gpu_release_texture(t);
    }
    *record = TextureRecord{};
}

// ---- loading pictures ----

static bool tex_take_image(TextureRecord* record, const GpuImage& image)
{
    // A picture that failed leaves the record empty: no texture and size 0, so
    // nothing divides by its size and the sprites on it draw nothing.
    if (!image.texture)
        return false;
    record->d3d_texture = image.texture;
    record->tex_width = uint16_t(image.width);
    record->tex_height = uint16_t(image.height);
    return true;
}

// A picture file's bytes; a file that cannot be read is named on stderr.
static bool tex_read_picture(const char* path, std::vector<uint8_t>& bytes)
{
    if (!path)
        return false;
    if (files_read(path, bytes))
        return true;
    if (!data_fault_found.load())
        std::fprintf(stderr, "png: %s: cannot be read\n", path);
    return false;
}

bool tex_load_path(TextureRecord* record, const char* path)
{
    if (!record)
        return false;
    tex_release(record);
    std::vector<uint8_t> bytes;
    if (!tex_read_picture(path, bytes))
        return false;
    return tex_take_image(record, gpu_load_png(bytes.data(), bytes.size(), GPU_POOL_MANAGED, path));
}

// The folder of the selected graphics set; with no set listed, the data folder itself.
static const char* tex_graphics_set_folder()
{
    uint16_t n = data_graphics_set_index < data_graphics_set_count ? data_graphics_set_index : 0;
    const char* name = n < data_graphics_set_count ? data_graphics_set_names[n] : nullptr;
    return name ? name : "";
}

// A data-tree file "<folder>/<name>" as a host path; false for a name that would
// leave the data folder.
static bool tex_data_path(const char* folder, const char* name, std::string& out)
{
    std::string rel = folder ? folder : "";
    if (!rel.empty())
        rel += '/';
    rel += name ? name : "";
    return files_data_path(rel, out);
}

bool tex_load_data_file(TextureRecord* record, const char* name)
{
    if (!record)
        return false;
    std::string path;
    if (!tex_data_path(tex_graphics_set_folder(), name, path)) {
        tex_release(record);
        return false;
    }
    return tex_load_path(record, path.c_str());
}

bool tex_load_from_memory(const void* data, size_t size)
{
    if (!loading_picture_texture)
        return false;
    tex_release(loading_picture_texture);
    if (!data)
        return false;
    return tex_take_image(loading_picture_texture,
                          gpu_load_png(data, size, GPU_POOL_MANAGED, "the loading picture inside the program"));
}

bool tex_create_screen_target(TextureRecord* record)
{
    if (!record)
        return false;
    tex_release(record);
    GpuTexture* t = gpu_create_texture(TEX_SCREEN_WIDTH, TEX_SCREEN_HEIGHT, GPU_USAGE_RENDERTARGET,
                                       gx_display_format, GPU_POOL_DEFAULT);
    return tex_take_image(record, GpuImage{t, TEX_SCREEN_WIDTH, TEX_SCREEN_HEIGHT});
}

// ---- system textures ----

// One banner per pack or set: the old array goes back to the main heap and a new
// one is taken; "<name>/_banner.png" is loaded into each record.
static void tex_load_banners(TextureRecord*& banners, uint32_t& banner_count, char* const* names, uint16_t count)
{
    if (banners)
        heap_free(banners);
    banners = nullptr;
    banner_count = 0;
    if (count == 0 || !main_heap)
        return;
    banners = static_cast<TextureRecord*>(heap_alloc(main_heap, uint32_t(count * sizeof(TextureRecord))));
    if (!banners)
        return;
    banner_count = count;
    for (uint32_t i = 0; i < count; i++) {
        banners[i] = TextureRecord{};
        const char* name = names[i < count ? i : 0];
        std::string path;
        if (tex_data_path(name ? name : "", "_banner.png", path))
            tex_load_path(&banners[i], path.c_str());
    }
}

void tex_load_system_textures()
{
    if (system_flag(SYSF_STOPPING))
        return;
    for (int i = 0; i < 3; i++)
        tex_load_data_file(&system_textures[i], system_texture_files[i]);
    if (system_flag(SYSF_STOPPING))
        return;

    for (int i = 3; i < 6; i++)
        tex_load_data_file(&system_textures[i], system_texture_files[i]);
    for (int i = 0; i < TITLE_TEXTURE_COUNT; i++)
        tex_load_data_file(&title_textures[i], title_texture_files[i]);
    tex_load_data_file(&system_textures[SYSTEM_TEXTURE_MENU_LIGHT], system_texture_files[SYSTEM_TEXTURE_MENU_LIGHT]);
    sprite_init_on_texture(&menu_light_sprite, &system_textures[SYSTEM_TEXTURE_MENU_LIGHT]);

    // Capture targets live in the default pool: their pictures come back only from
    // the saved pixels.
    for (int n = 8; n >= SYSTEM_TEXTURE_CAPTURE_FIRST; n--) {
        int slot = n - SYSTEM_TEXTURE_CAPTURE_FIRST;
        tex_create_screen_target(&system_textures[n]);
        capture_textures[slot] = system_textures[n].d3d_texture;
        sprite_init_on_texture(&capture_sprites[slot], &system_textures[n]);
        if (capture_pixel_buffers[slot])
            gx_write_target_pixels(capture_pixel_buffers[slot], system_textures[n].d3d_texture);
    }

    for (int i = 0; i < SLATE_TEXTURE_COUNT; i++) {
        tex_load_data_file(&slate_textures[i], slate_texture_files[i]);
        sprite_init_on_texture(&slate_sprites[i], &slate_textures[i]);
        slate_sprites[i].width = 21.0f;
        slate_sprites[i].height = 21.0f;
    }

    tex_load_banners(music_pack_banners, music_pack_banner_count, bgm_pack_names, bgm_pack_count);
    tex_load_banners(graphics_set_banners, graphics_set_banner_count, data_graphics_set_names, data_graphics_set_count);

    // The device's states were lost with it: the next preset selections apply again.
    gx_blend_preset = 0;
    gx_stage_preset = 0;
}

void tex_release_system_textures()
{
    for (TextureRecord& r : system_textures)
        tex_release(&r);
    for (TextureRecord& r : title_textures)
        tex_release(&r);
    for (TextureRecord& r : slate_textures)
        tex_release(&r);
    for (uint32_t i = 0; music_pack_banners && i < music_pack_banner_count; i++)
        tex_release(&music_pack_banners[i]);
    for (uint32_t i = 0; graphics_set_banners && i < graphics_set_banner_count; i++)
        tex_release(&graphics_set_banners[i]);
    for (GpuTexture*& t : capture_textures)
        t = nullptr;
}

void world_clear_texture_slots()
{
    // Released rather than only forgotten: on every path the game takes they were
    // released already and this changes nothing, and on any other a texture
    // reference is not lost.
    tex_release_system_textures();
    tex_release(&field_texture);
}

void tex_create_capture_target()
{
    world_clear_texture_slots();
    TextureRecord& target = system_textures[SYSTEM_TEXTURE_CAPTURE_TARGET];
    tex_create_screen_target(&target);
    capture_textures[SYSTEM_TEXTURE_CAPTURE_TARGET - SYSTEM_TEXTURE_CAPTURE_FIRST] = target.d3d_texture;
    sprite_init_on_texture(&overlay_sprite, &target);
    void* saved = capture_pixel_buffers[SYSTEM_TEXTURE_CAPTURE_TARGET - SYSTEM_TEXTURE_CAPTURE_FIRST];
    if (saved)
        gx_write_target_pixels(saved, target.d3d_texture);
}

// ---- screen captures ----

void gx_copy_screen_to_texture(GpuTexture* texture, float width, float height)
{
    // A null destination would be the back buffer.
    if (!texture || !gx_main_target)
        return;
    GpuRect dest{0, 0, int32_t(width), int32_t(height)};
    gpu_stretch_rect(gx_main_target, nullptr, texture, &dest, GPU_TEXF_NONE);
}

void gx_read_target_pixels(GpuTexture* texture, void** slot)
{
    if (!texture || !slot)
        return;
    uint32_t width = gpu_texture_width(texture);
    uint32_t height = gpu_texture_height(texture);
    size_t words = size_t(width) * height;
    bool fresh = *slot == nullptr;
    if (fresh) {
        *slot = std::malloc(words * 4);
        if (!*slot)
            return;
    }
    if (gpu_read_pixels(texture, static_cast<uint32_t*>(*slot), words) != GPU_OK && fresh) {
        // A failed save leaves the slot as it was.
        std::free(*slot);
        *slot = nullptr;
    }
}

void gx_write_target_pixels(const void* buffer, GpuTexture* texture)
{
    if (!buffer || !texture)
        return;
    GpuRect whole{0, 0, int32_t(TEX_SCREEN_WIDTH), int32_t(TEX_SCREEN_HEIGHT)};
    gpu_update_texture(texture, whole, static_cast<const uint32_t*>(buffer), TEX_SCREEN_WIDTH);
}

// ---- side panels ----

static bool tex_mask_path(int n, std::string& out)
{
    char name[32];
    std::snprintf(name, sizeof name, "mask%02d.png", n);
    return tex_data_path("data", name, out);
}

void tex_count_masks()
{
    int count = 0;
    std::string path;
    while (count < GX_MASK_MAX && tex_mask_path(count, path) && files_readable(path.c_str()))
        count++;
    gx_mask_count = uint8_t(count);
}

void gx_set_screen_mask(uint8_t n)
{
    if (n > gx_mask_count)
        n = 0;
    if (n == gx_mask_index)
        return;
    gx_mask_index = n;
    if (n > 0) {
        std::string path;
        if (tex_mask_path(n - 1, path))
            gx_load_mask_texture(path.c_str());
    }
    gx_mask_present = n != 0;
    if (fullscreen.load(std::memory_order_relaxed))
        gx_update_screen_layout();
}

bool gx_load_mask_texture(const char* path)
{
    tex_release(&gx_mask_texture);
    std::vector<uint8_t> bytes;
    if (!tex_read_picture(path, bytes))
        return false;
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    bool has_alpha = false;
    if (!gpu_decode_png(bytes.data(), bytes.size(), pixels, width, height, has_alpha, path))
        return false;
    // The composition copies the panels with the device's rectangle copy, which
    // takes render targets only: the picture goes into one (no alpha, default pool).
    GpuTexture* t = gpu_create_texture(width, height, GPU_USAGE_RENDERTARGET, gx_display_format, GPU_POOL_DEFAULT);
    if (!t)
        return false;
    gpu_update_texture(t, GpuRect{0, 0, int32_t(width), int32_t(height)}, pixels.data(), width);
    return tex_take_image(&gx_mask_texture, GpuImage{t, width, height});
}

// ---- the loading picture ----

void tex_load_loading_picture()
{
    if (!main_heap)
        return;
    loading_picture_texture = static_cast<TextureRecord*>(heap_alloc(main_heap, sizeof(TextureRecord)));
    loading_picture_sprite = static_cast<SpriteRecord*>(heap_alloc(main_heap, sizeof(SpriteRecord)));
    if (!loading_picture_texture || !loading_picture_sprite) {
        heap_free(loading_picture_texture);
        heap_free(loading_picture_sprite);
        loading_picture_texture = nullptr;
        loading_picture_sprite = nullptr;
        return;
    }
    *loading_picture_texture = TextureRecord{};
    *loading_picture_sprite = SpriteRecord{};
    // The picture is kept inside the program.
    tex_load_from_memory(embedded_loading_png, embedded_loading_png_size);
    sprite_init_on_texture(loading_picture_sprite, loading_picture_texture);
}

void tex_free_loading_picture()
{
    tex_release(loading_picture_texture);
    heap_free(loading_picture_texture);
    heap_free(loading_picture_sprite);
    loading_picture_texture = nullptr;
    loading_picture_sprite = nullptr;
}
