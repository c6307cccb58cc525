/*
 * Drops and rebuilds the textures that live on the graphics device: one function releases them
 * group by group, the other puts back the screen mask, capture target and textures, then the
 * fonts.
 */
#include "world/resources.h"

#include "data/extra_pack.h"
#include "data/text.h"
#include "render/sysfont.h"
#include "render/texture.h"
#include "world/world.h"

void game_release_device_resources()
{
    if (field_texture.d3d_texture)
        tex_release(&field_texture);
    world_release_textures();
    text_release_textures();
    tex_release_system_textures();
}

void game_reload_device_resources()
{
    // Forget the selection first, or selecting the same picture again is skipped.
    uint8_t mask = gx_mask_index;
    gx_mask_index = 0;
    gx_set_screen_mask(mask);
    tex_create_capture_target();
    tex_load_system_textures();
    world_load_fog_textures();
    world_reload_area_textures();
    world_reload_field_texture();
    lang_load_banners();
    // Decided anew on each reload, so a pack's font 02 replaces the default one.
    char pack_font[512];
    if (data_pack_font02_path(pack_font, sizeof pack_font))
        text_load_font02_from(pack_font);
    else
        text_load_font02();
    gx_create_font();
}
