// Pictures and the shared textures on the recording device, read from a small
// data tree in a temporary folder: the system pictures of the selected graphics
// set, titles, slates, banners, capture targets and their saved pixels, side
// panels, the loading picture kept inside the program, and what a picture that
// cannot be loaded leaves behind.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/bgm.h"
#include "core/heap.h"
#include "core/system.h"
#include "data/datafile.h"
#include "embedded_assets.h"
#include "platform/gpu.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "recording_device.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"

namespace {

// Each test writes small pictures into a temporary data tree, calls the loader and then reads the
// global texture records, sprites and capture slots it fills. The sizes of the pictures serve as
// fingerprints, so a record that took the wrong file shows by its width or height. Commands sent
// to the recording device show what was created, copied, drawn or released; take() is called just
// before the step under test so that only that step's commands are counted. Since nearly all of
// this state is global, the fixture resets it both before and after each test.
char set_a[] = "graphics/a";
char set_b[] = "graphics/b";
char pack_x[] = "music/x";
char pack_y[] = "music/y";

struct TextureTest : RecordingDeviceTest {
    TempDataDir data;

    // The base fixture goes first so that the recording device is there before any texture code
    // runs. The heaps are emptied before main_heap is made, with 4 << 20 = 4194304 as its size.
    // Flags, display format and fullscreen are set by hand because they are plain globals that an
    // earlier test may have changed.
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        heap_reset_all();
        main_heap = heap_create(4u << 20);
        tex_reset();
        datafile_reset();
        bgm_reset();
        gx_compose_reset();
        system_flags.store(0);
        gx_display_format = GPU_FMT_X8R8G8B8;
        fullscreen.store(0);
    }
    // The base fixture goes last here, so the texture and compose resets still have the device to
    // work with, and the heaps outlive the modules reset before them.
    void TearDown() override
    {
        tex_reset();
        datafile_reset();
        bgm_reset();
        gx_compose_reset();
        heap_reset_all();
        RecordingDeviceTest::TearDown();
    }

    // Encodes a picture of one colour in memory and stores it under the data root. The colour is
    // written RRGGBBAA, unlike the ARGB values that paint() and pixel_at() use. A failed
    // ASSERT_TRUE in here leaves only this helper; the calling test is marked failed but runs on.
    void picture(const std::string& rel, int w, int h, uint32_t rrggbbaa = 0x808080FFu)
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(png_write_memory(w, h, png_solid_pixels(w, h, rrggbbaa).data(), png));
        data.write(rel, png.data(), png.size());
    }

    // Lists both sets whatever the index, and does not check the index, so a test can select one
    // past the end. Index 0 is graphics/a and 1 is graphics/b.
    static void use_sets(uint16_t index)
    {
        data_graphics_set_names[0] = set_a;
        data_graphics_set_names[1] = set_b;
        data_graphics_set_count = 2;
        data_graphics_set_index = index;
    }

    // Every picture the loader reads, each with a size of its own so that a picture
    // in the wrong record shows.
    void write_graphics_set(const std::string& set, int bias)
    {
        const char* names[] = {"00prof.png",  "01effect.png", "02comenemy.png", "00item.png",
                               "01menu.png",  "02shop.png",   "menu_light.png", "title00.png",
                               "title01.png", "title02.png",  "slate00.png",    "slate01.png",
                               "_banner.png"};
        int i = 0;
        for (const char* n : names) {
            // The bias widens the pictures and leaves their height alone. title00.png, at i = 7,
            // is 17 by 27 with bias 0 and 117 by 27 with bias 100, so the width tells the set and
            // the height tells the file.
            picture(set + "/" + n, 10 + i + bias, 20 + i, 0x406080FFu);
            i++;
        }
    }
};

// Ties a global record to the size it should have after loading. It holds the record's address, so
// what is compared is the record's content at the time of the check.
struct Expect {
    const char* what;
    const TextureRecord* record;
    int width, height;
};

TEST_F(TextureTest, SystemPicturesTitlesSlatesAndBannersLoadFromTheSelectedSet)
{
    use_sets(1);
    // The set that is not selected gets the bias: a picture wrongly read from it would be 100
    // wider than the table below expects.
    write_graphics_set("graphics/a", 100);
    write_graphics_set("graphics/b", 0);
    bgm_pack_names[0] = pack_x;
    bgm_pack_names[1] = pack_y;
    bgm_pack_count = 2;
    picture("music/x/_banner.png", 31, 7);
    picture("music/y/_banner.png", 32, 8);
    // Both presets start away from 0, otherwise the check that loading puts them back to 0 would
    // pass without any work done.
    gx_blend_preset = 4;
    gx_stage_preset = 3;

    tex_load_system_textures();

    // The expected sizes follow the order of names in write_graphics_set. The set banners are last
    // there, at i = 12, which gives 22 by 32 for graphics/b and 112 + 10 = 122 by 32 for
    // graphics/a. Banners are read from both sets and both music packs, not just from the selected
    // ones.
    const Expect expected[] = {
        {"00prof", &system_textures[0], 10, 20},        {"01effect", &system_textures[1], 11, 21},
        {"02comenemy", &system_textures[2], 12, 22},    {"00item", &system_textures[3], 13, 23},
        {"01menu", &system_textures[4], 14, 24},        {"02shop", &system_textures[5], 15, 25},
        {"menu_light", &system_textures[10], 16, 26},   {"title00", &title_textures[0], 17, 27},
        {"title01", &title_textures[1], 18, 28},        {"title02", &title_textures[2], 19, 29},
        {"slate00", &slate_textures[0], 20, 30},        {"slate01", &slate_textures[1], 21, 31},
        {"capture 6", &system_textures[6], 640, 480},   {"capture 7", &system_textures[7], 640, 480},
        {"capture 8", &system_textures[8], 640, 480},   {"music banner 0", &music_pack_banners[0], 31, 7},
        {"music banner 1", &music_pack_banners[1], 32, 8}, {"set banner 0", &graphics_set_banners[0], 122, 32},
        {"set banner 1", &graphics_set_banners[1], 22, 32},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.what);
        // An assertion rather than an expectation, because the width query further down needs a
        // texture to ask.
        ASSERT_NE(e.record->d3d_texture, nullptr);
        EXPECT_EQ(e.record->tex_width, e.width);
        EXPECT_EQ(e.record->tex_height, e.height);
        EXPECT_EQ(gpu_texture_width(e.record->d3d_texture), uint32_t(e.width));
    }
    EXPECT_EQ(system_textures[9].d3d_texture, nullptr) << "the overlay's target is made elsewhere";

    // Capture targets are render targets in the display format, published in order 6, 7, 8.
    for (int i = 0; i < 3; i++) {
        // Capture slot i belongs to system texture 6 + i, so slot 2 is texture 8. The texture
        // pointer, the record and the sprite have to agree on this mapping.
        EXPECT_EQ(capture_textures[i], system_textures[6 + i].d3d_texture);
        EXPECT_TRUE(gpu_texture_is_render_target(capture_textures[i]));
        EXPECT_EQ(capture_sprites[i].texture, &system_textures[6 + i]);
        EXPECT_EQ(capture_sprites[i].valid, 1);
    }
    EXPECT_EQ(menu_light_sprite.texture, &system_textures[10]);
    // menu_light.png is the seventh name, i = 6, so it is 16 wide and its inverse width is 1/16.
    EXPECT_FLOAT_EQ(menu_light_sprite.inv_tex_width, 1.0f / 16.0f);
    for (const SpriteRecord& s : slate_sprites) {
        // Both slate sprites are cut 21 by 21 although their pictures are 20 by 30 and 21 by 31,
        // so the sprite size does not come from the picture size.
        EXPECT_EQ(s.valid, 1);
        EXPECT_EQ(s.width, 21.0f);
        EXPECT_EQ(s.height, 21.0f);
    }
    EXPECT_EQ(slate_sprites[1].texture, &slate_textures[1]);
    EXPECT_EQ(music_pack_banner_count, 2u);
    EXPECT_EQ(graphics_set_banner_count, 2u);
    // The device's states must be chosen again.
    EXPECT_EQ(gx_blend_preset, 0);
    EXPECT_EQ(gx_stage_preset, 0);
    EXPECT_EQ(capture_keep_bits, 0) << "loading marks no capture as kept";
}

TEST_F(TextureTest, GraphicsSettingBeyondTheSetsReadsTheFirstSet)
{
    // Only two sets are listed, so 20 is out of range. The width of 110 checked below is 10 plus
    // the bias of 100, which only graphics/a has.
    use_sets(20);
    write_graphics_set("graphics/a", 100);
    write_graphics_set("graphics/b", 0);
    TextureRecord r{};
    EXPECT_TRUE(tex_load_data_file(&r, "00prof.png"));
    EXPECT_EQ(r.tex_width, 110);
    // The record is local to the test, so the test releases it itself.
    tex_release(&r);
}

TEST_F(TextureTest, PictureNamesAreFoundInAnyLetterCase)
{
    use_sets(0);
    // The folders differ in case from the listed set name as well as the file from the requested
    // one, so the whole path has to match without regard to case.
    picture("Graphics/A/00Prof.PNG", 9, 9);
    TextureRecord r{};
    EXPECT_TRUE(tex_load_data_file(&r, "00prof.png"));
    EXPECT_EQ(r.tex_width, 9);
    tex_release(&r);
}

TEST_F(TextureTest, PictureThatFailsLeavesAnEmptyRecordThatDrawsNothing)
{
    use_sets(0);
    picture("graphics/a/good.png", 8, 8);
    std::vector<uint8_t> png;
    ASSERT_TRUE(png_write_memory(8, 8, png_solid_pixels(8, 8, 0xFFFFFFFFu).data(), png));
    // Half of the bytes keep the PNG signature, so this one has to fail while being decoded and
    // not for looking like another kind of file.
    data.write("graphics/a/truncated.png", png.data(), png.size() / 2);
    data.write("graphics/a/text.png", "not a picture");
    // Seen from graphics/a, "../../outside.png" leads to this valid picture in the data root. Its
    // load can therefore fail only because the path is refused, not because nothing is there.
    picture("outside.png", 8, 8);

    const char* bad[] = {"missing.png", "truncated.png", "text.png", "../../outside.png", ""};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        TextureRecord r{};
        // The record is filled first in every round, so that a failed load has an earlier picture
        // to clear. Without it the zeros checked below could just be those of the fresh record.
        ASSERT_TRUE(tex_load_data_file(&r, "good.png"));
        GpuTexture* old = r.d3d_texture;
        take();

        EXPECT_FALSE(tex_load_data_file(&r, name));
        EXPECT_EQ(r.d3d_texture, nullptr);
        EXPECT_EQ(r.tex_width, 0);
        EXPECT_EQ(r.tex_height, 0);
        auto released = only(take(), GpuOp::release_texture);
        ASSERT_EQ(released.size(), 1u) << "the old picture is let go";
        EXPECT_EQ(released[0].texture, old);

        SpriteRecord s{};
        // A sprite set up on the empty record must stay invalid even after it is given a
        // rectangle, and its inverse width must be 0 instead of the result of dividing by a width
        // of 0. Drawing it then sends no draw command.
        sprite_init_on_texture(&s, &r);
        sprite_set_uv_rect(&s, 0, 0, 4, 4);
        EXPECT_EQ(s.valid, 0);
        EXPECT_EQ(s.inv_tex_width, 0.0f);
        sprite_draw_quad(&s, 10, 10, 0, 0);
        EXPECT_TRUE(draws(take()).empty());
    }
}

TEST_F(TextureTest, SystemPicturesThatAreMissingStayEmpty)
{
    use_sets(0);
    picture("graphics/a/00prof.png", 4, 4);
    tex_load_system_textures();
    EXPECT_NE(system_textures[0].d3d_texture, nullptr);
    // Indices 6 to 8 are left out because they are capture targets, and 9 because
    // tex_load_system_textures does not fill it.
    for (int i : {1, 2, 3, 4, 5, 10}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(system_textures[i].d3d_texture, nullptr);
        EXPECT_EQ(system_textures[i].tex_width, 0);
    }
    EXPECT_EQ(menu_light_sprite.valid, 0);
    EXPECT_EQ(slate_sprites[0].valid, 0);
    EXPECT_NE(capture_textures[0], nullptr) << "capture targets do not come from files";
}

TEST_F(TextureTest, NoGraphicsSetListedReadsFromTheDataFolder)
{
    // The picture lies in the data root and use_sets is not called, so the name has to be looked
    // up with no set folder in front.
    picture("00prof.png", 5, 6);
    TextureRecord r{};
    EXPECT_TRUE(tex_load_data_file(&r, "00prof.png"));
    EXPECT_EQ(r.tex_height, 6);
    tex_release(&r);
}

TEST_F(TextureTest, StoppingLoadsNothing)
{
    use_sets(0);
    write_graphics_set("graphics/a", 0);
    // A full set is on disk, so the flag alone can keep the records empty. The loop below covers
    // the capture targets too: they need no file, yet they must not be made either.
    system_flag_set(SYSF_STOPPING);
    tex_load_system_textures();
    for (const TextureRecord& r : system_textures)
        EXPECT_EQ(r.d3d_texture, nullptr);
}

TEST_F(TextureTest, ReleaseLetsGoOfEveryTextureButKeepsSavedPixels)
{
    use_sets(0);
    write_graphics_set("graphics/a", 0);
    bgm_pack_names[0] = pack_x;
    bgm_pack_count = 1;
    picture("music/x/_banner.png", 4, 4);
    tex_load_system_textures();
    // Fills system texture 9, which the loader leaves empty, so that the release is tested on
    // every system record.
    tex_create_capture_target();
    // Stands for the saved pixels of capture slot 1: 640 * 480 * 4 = 1228800 bytes. The release
    // must leave the pointer as it is, since a later load restores the picture from it.
    capture_pixel_buffers[1] = std::malloc(640 * 480 * 4);
    void* saved = capture_pixel_buffers[1];

    std::set<GpuTexture*> loaded;
    for (const TextureRecord& r : system_textures)
        loaded.insert(r.d3d_texture);
    for (const TextureRecord& r : title_textures)
        loaded.insert(r.d3d_texture);
    for (const TextureRecord& r : slate_textures)
        loaded.insert(r.d3d_texture);
    loaded.insert(music_pack_banners[0].d3d_texture);
    loaded.insert(graphics_set_banners[0].d3d_texture);
    loaded.erase(nullptr);
    // Eleven system textures (0 to 10), three titles, two slates and two banners make 18 different
    // textures. The second set has no files here, so it adds no banner.
    EXPECT_EQ(loaded.size(), 11u + 3 + 2 + 2);
    // Makes the cache point at a texture about to be released. If it stayed, a later bind of a new
    // texture at the same address could be taken for already done.
    gx_bound_texture = system_textures[3].d3d_texture;
    take();

    tex_release_system_textures();

    std::set<GpuTexture*> released;
    for (const GpuRecordedCommand& c : only(take(), GpuOp::release_texture))
        released.insert(c.texture);
    // Comparing whole sets catches both a loaded texture that was missed and a release of one that
    // was not in these records.
    EXPECT_EQ(released, loaded);
    for (GpuTexture* t : capture_textures)
        EXPECT_EQ(t, nullptr);
    EXPECT_EQ(system_textures[3].d3d_texture, nullptr);
    EXPECT_EQ(gx_bound_texture, nullptr) << "a released texture must not stay cached as bound";
    EXPECT_EQ(capture_pixel_buffers[1], saved);
}

// Paints a render target's pixels by clearing it.
void paint(GpuTexture* target, uint32_t argb)
{
    gpu_set_render_target(target);
    gpu_clear(GPU_CLEAR_TARGET, argb);
    gpu_set_render_target(nullptr);
}

uint32_t pixel_at(GpuTexture* t, int x, int y)
{
    // Reads the whole texture into tightly packed rows, so a pixel lies at y * width + x: (639,
    // 479) of a 640 by 480 target is entry 307199, the last one. The coordinates are not checked,
    // so callers must keep them inside the texture.
    std::vector<uint32_t> px(size_t(gpu_texture_width(t)) * gpu_texture_height(t));
    EXPECT_EQ(gpu_read_pixels(t, px.data(), px.size()), GPU_OK);
    return px[size_t(y) * gpu_texture_width(t) + x];
}

TEST_F(TextureTest, CaptureWithSavedPixelsSurvivesAReloadAndOneWithoutComesBackBlack)
{
    use_sets(0);
    tex_load_system_textures();
    paint(capture_textures[0], 0xFF336699u);
    paint(capture_textures[1], 0xFFCC2200u);
    // Only slot 0 gets its pixels saved; the slot is null before, so the call has to allocate the
    // buffer. Slot 1 is painted but not saved, which makes it the counterexample after the reload.
    gx_read_target_pixels(capture_textures[0], &capture_pixel_buffers[0]);
    ASSERT_NE(capture_pixel_buffers[0], nullptr);

    tex_release_system_textures();
    tex_load_system_textures();

    // The first and the last pixel together show that the restored picture covers the full target
    // and not only its first rows.
    EXPECT_EQ(pixel_at(capture_textures[0], 0, 0), 0xFF336699u);
    EXPECT_EQ(pixel_at(capture_textures[0], 639, 479), 0xFF336699u);
    EXPECT_EQ(pixel_at(capture_textures[1], 5, 5), 0xFF000000u);
}

TEST_F(TextureTest, SavingPixelsFailsQuietlyAndKeepsTheSlot)
{
    use_sets(0);
    TextureRecord plain{};
    picture("graphics/a/plain.png", 4, 4);
    ASSERT_TRUE(tex_load_data_file(&plain, "plain.png"));
    void* slot = nullptr;
    // With an empty slot, a failed read must not leave a buffer behind: the slot stays null for a
    // plain texture and for no texture at all.
    gx_read_target_pixels(plain.d3d_texture, &slot);  // not a render target
    EXPECT_EQ(slot, nullptr);
    gx_read_target_pixels(nullptr, &slot);
    EXPECT_EQ(slot, nullptr);

    tex_load_system_textures();
    paint(capture_textures[2], 0xFF010203u);
    void* kept = std::malloc(640 * 480 * 4);
    // A marker in the first pixel. It must survive the failed read that follows and be replaced by
    // the successful one, while the buffer's address stays the same throughout.
    static_cast<uint32_t*>(kept)[0] = 0xFFABCDEFu;
    slot = kept;
    gx_read_target_pixels(plain.d3d_texture, &slot);
    EXPECT_EQ(slot, kept);
    EXPECT_EQ(static_cast<uint32_t*>(kept)[0], 0xFFABCDEFu);
    gx_read_target_pixels(capture_textures[2], &slot);
    EXPECT_EQ(slot, kept) << "an existing buffer is reused";
    EXPECT_EQ(static_cast<uint32_t*>(kept)[0], 0xFF010203u);
    // This slot is a local variable and not one of the capture buffers, so the test frees it.
    std::free(kept);
    tex_release(&plain);
}

TEST_F(TextureTest, CopyScreenToTextureFillsTheTruncatedRectangleOnly)
{
    use_sets(0);
    tex_load_system_textures();
    gx_main_target = gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    ASSERT_NE(gx_main_target, nullptr);
    // The game target: its top-left quarter red, the rest blue.
    gpu_set_render_target(gx_main_target);
    // The order matters: the first clear covers the whole target in blue, then the viewport limits
    // the second to the left 320 by 240 pixels at the top. Setting the viewport first would leave
    // the rest unpainted.
    gpu_clear(GPU_CLEAR_TARGET, 0xFF0000FFu);
    gpu_set_viewport(GpuViewport{0, 0, 320, 240, 0.0f, 1.0f});
    gpu_clear(GPU_CLEAR_TARGET, 0xFFFF0000u);
    gpu_set_render_target(nullptr);
    GpuTexture* capture = capture_textures[0];
    // Green occurs nowhere in the source, so any green pixel found later is one the copy did not
    // touch.
    paint(capture, 0xFF00FF00u);
    take();

    gx_copy_screen_to_texture(capture, 320.0f, 240.9f);

    auto copies = only(take(), GpuOp::stretch_rect);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].texture, gx_main_target);
    EXPECT_FALSE(copies[0].has_rect) << "the whole game target";
    EXPECT_EQ(copies[0].rect2.right, 320);
    // 240.9 becomes 240 by truncation; rounding would give 241 and overwrite row 240, which is
    // checked below to be still green.
    EXPECT_EQ(copies[0].rect2.bottom, 240);
    EXPECT_EQ(copies[0].a, uint32_t(GPU_TEXF_NONE));
    EXPECT_EQ(pixel_at(capture, 10, 10), 0xFFFF0000u);
    // The 640 by 480 source is halved to fit 320 by 240, so x = 200 here comes from about x = 400
    // there, in the blue part, and the red quarter ends at x = 160.
    EXPECT_EQ(pixel_at(capture, 200, 10), 0xFF0000FFu);
    EXPECT_EQ(pixel_at(capture, 319, 239), 0xFF0000FFu);
    EXPECT_EQ(pixel_at(capture, 320, 10), 0xFF00FF00u) << "outside the rectangle nothing changes";
    EXPECT_EQ(pixel_at(capture, 10, 240), 0xFF00FF00u);

    gx_copy_screen_to_texture(nullptr, 640.0f, 480.0f);
    EXPECT_TRUE(only(take(), GpuOp::stretch_rect).empty()) << "no target, no copy into the back buffer";
}

TEST_F(TextureTest, CaptureTargetNineCarriesTheOverlaySpriteAndItsSavedPixels)
{
    void* saved = std::malloc(640 * 480 * 4);
    for (size_t i = 0; i < 640 * 480; i++)
        static_cast<uint32_t*>(saved)[i] = 0xFF445566u;
    // Capture slot 3 belongs to system texture 9, so the pixels have to be in place before the
    // target is made.
    capture_pixel_buffers[3] = saved;
    // A leftover width, so that the 0 expected below proves the sprite was set up afresh.
    overlay_sprite.width = 99.0f;

    tex_create_capture_target();

    GpuTexture* t = system_textures[9].d3d_texture;
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(gpu_texture_is_render_target(t));
    EXPECT_EQ(capture_textures[3], t);
    EXPECT_EQ(overlay_sprite.texture, &system_textures[9]);
    EXPECT_EQ(overlay_sprite.valid, 1);
    EXPECT_EQ(overlay_sprite.width, 0.0f);
    EXPECT_FLOAT_EQ(overlay_sprite.inv_tex_width, 1.0f / 640.0f);
    EXPECT_FLOAT_EQ(overlay_sprite.inv_tex_height, 1.0f / 480.0f);
    EXPECT_EQ(pixel_at(t, 320, 240), 0xFF445566u);

    // Made again, the old target goes.
    take();
    tex_create_capture_target();
    auto released = only(take(), GpuOp::release_texture);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].texture, t);
}

TEST_F(TextureTest, SidePanelsAreCountedAndSelected)
{
    picture("data/mask00.png", 320, 540);
    picture("data/mask01.png", 321, 540);
    picture("data/mask02.png", 322, 540);
    picture("data/mask04.png", 324, 540);  // after a gap: not counted
    tex_count_masks();
    EXPECT_EQ(gx_mask_count, 3);

    // Selection counts from 1, with 0 for no panel, while the files count from 00. Panel 3 is
    // therefore mask02.png, 322 wide.
    gx_set_screen_mask(3);
    EXPECT_EQ(gx_mask_index, 3);
    EXPECT_EQ(gx_mask_present, 1);
    EXPECT_EQ(gx_mask_texture.tex_width, 322);
    EXPECT_TRUE(gpu_texture_is_render_target(gx_mask_texture.d3d_texture)) << "the panels are copied as targets";
    take();

    gx_set_screen_mask(3);
    EXPECT_TRUE(only(take(), GpuOp::create_texture).empty()) << "the selected one is not loaded again";

    gx_set_screen_mask(1);
    EXPECT_EQ(gx_mask_texture.tex_width, 320);

    // One past the count of 3. Although mask04.png exists, the request turns the panels off
    // instead of keeping the earlier choice.
    gx_set_screen_mask(4);
    EXPECT_EQ(gx_mask_index, 0);
    EXPECT_EQ(gx_mask_present, 0);

    // After a device reset the gate clears the index and selects the old value again.
    gx_set_screen_mask(2);
    tex_release(&gx_mask_texture);
    // Needed because selecting the current index again loads nothing, as seen above; with the
    // index still at 2 the released texture would not come back.
    gx_mask_index = 0;
    gx_set_screen_mask(2);
    EXPECT_EQ(gx_mask_texture.tex_width, 321);
}

TEST_F(TextureTest, SidePanelsCountStopsAtTheFirstMissingFile)
{
    tex_count_masks();
    EXPECT_EQ(gx_mask_count, 0);
    gx_set_screen_mask(1);
    EXPECT_EQ(gx_mask_index, 0);
    EXPECT_EQ(gx_mask_present, 0);
    // A later number alone does not help: the count starts at mask00.png and ends there when it is
    // absent.
    picture("data/mask01.png", 320, 540);
    tex_count_masks();
    EXPECT_EQ(gx_mask_count, 0);
}

// Only pictures count: a folder or a pipe named like the next one ends the
// count, and a pipe is never opened in a way that could wait for a writer.
TEST_F(TextureTest, SidePanelsCountOnlyReadableFiles)
{
    // With pictures on both sides of the odd entry, the result tells the cases apart: 1 if it ends
    // the count, 3 if it were counted as a picture.
    picture("data/mask00.png", 320, 540);
    picture("data/mask02.png", 322, 540);
    const struct {
        const char* name;
        bool fifo;
    } cases[] = {{"a folder", false}, {"a pipe", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string odd = data.data + "/data/mask01.png";
        int held = -1;
        if (c.fifo) {
            ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0);
            // Held open for writing too, so that no open of it can wait here.
            held = open(odd.c_str(), O_RDWR | O_NONBLOCK);
            ASSERT_GE(held, 0);
        } else {
            ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
        }
        tex_count_masks();
        EXPECT_EQ(gx_mask_count, 1);
        if (held >= 0)
            close(held);
        // The two kinds need different calls to remove them, and the path must be free again
        // before the next round creates its own entry there.
        c.fifo ? unlink(odd.c_str()) : rmdir(odd.c_str());
    }
}

// One line on stderr names the file a picture came from, whatever went wrong.
TEST_F(TextureTest, PicturesThatCannotBeLoadedAreNamed)
{
    data.write("data/mask00.png", "not a picture");
    tex_count_masks();
    // Counting does not decode: a readable file with the right name counts even though it holds
    // text. The failure shows only when the panel is selected.
    ASSERT_EQ(gx_mask_count, 1);
    testing::internal::CaptureStderr();
    gx_set_screen_mask(1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gx_mask_texture.d3d_texture, nullptr);
    EXPECT_NE(err.find("data/mask00.png: unreadable picture"), std::string::npos) << err;

    use_sets(0);
    // Begins with the PNG signature and then breaks off, so the file can be read and the message
    // has to blame the picture, unlike the missing file in the second case.
    data.write("graphics/a/00prof.png", "\x89PNG\r\n\x1a\n cut short");
    const struct {
        const char* name;
        const char* file;
        const char* says;
    } cases[] = {{"a broken picture", "00prof.png", "graphics/a/00prof.png: unreadable picture"},
                 {"a missing picture", "01effect.png", "graphics/a/01effect.png: cannot be read"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureRecord record{};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(tex_load_data_file(&record, c.file));
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(record.d3d_texture, nullptr);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // Exactly one line break means that the failure was reported once and that nothing else
        // was printed along with it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(TextureTest, LoadingPictureComesFromInsideTheProgram)
{
    tex_load_loading_picture();
    ASSERT_NE(loading_picture_texture, nullptr);
    ASSERT_NE(loading_picture_sprite, nullptr);
    // Kept aside because freeing clears both global pointers, and the release command still has to
    // be matched with this texture.
    GpuTexture* t = loading_picture_texture->d3d_texture;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(loading_picture_texture->tex_width, 512);
    EXPECT_EQ(loading_picture_texture->tex_height, 400);
    EXPECT_EQ(loading_picture_sprite->texture, loading_picture_texture);
    EXPECT_EQ(loading_picture_sprite->valid, 1);
    take();

    tex_free_loading_picture();
    EXPECT_EQ(loading_picture_texture, nullptr);
    EXPECT_EQ(loading_picture_sprite, nullptr);
    auto released = only(take(), GpuOp::release_texture);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].texture, t);
}

// The boot loading screen cuts these rectangles (left, top, right, bottom) out of
// the loading picture; each must hold something to show.
TEST(LoadingPicture, HoldsEveryPieceTheLoadingScreenCuts)
{
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    bool alpha = false;
    ASSERT_TRUE(gpu_decode_png(embedded_loading_png, embedded_loading_png_size, px, w, h, alpha));
    EXPECT_TRUE(alpha) << "pieces are drawn over each other";
    struct Piece {
        const char* name;
        int left, top, right, bottom;
    };
    // Right and bottom are exclusive. Some rectangles overlap, such as F0 (to x = 364) and F1
    // (from x = 355), so a pixel may count for more than one piece.
    const Piece pieces[] = {
        {"A", 0, 168, 360, 240},   {"B", 0, 241, 380, 331},   {"C", 390, 254, 488, 326},
        {"D", 0, 0, 100, 93},      {"E", 0, 73, 292, 167},    {"F0", 290, 64, 364, 158},
        {"F1", 355, 64, 427, 158}, {"F2", 425, 64, 499, 158}, {"F3", 427, 156, 499, 250},
        {"G", 0, 332, 460, 362},   {"H", 0, 362, 460, 392},   {"I", 0, 0, 460, 74},
    };
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.name);
        // These bounds must hold before the loops index px, which has no check of its own.
        // Equality is allowed because the right and bottom edges are not read.
        ASSERT_LE(uint32_t(p.right), w);
        ASSERT_LE(uint32_t(p.bottom), h);
        int opaque = 0;
        // The top byte of a pixel is its alpha; only those above 200 count as showing. The
        // smallest piece has 72 * 94 = 6768 pixels, so the required minimum of 100 rules out blank
        // areas and little more.
        for (int y = p.top; y < p.bottom; y++)
            for (int x = p.left; x < p.right; x++)
                opaque += (px[size_t(y) * w + x] >> 24) > 200;
        EXPECT_GT(opaque, 100);
    }
    // The blink frames differ from each other.
    auto frame = [&](const Piece& p) {
        // Cuts 72 by 94 pixels from every frame, although F0 is 74 wide. With the full widths, F0
        // and F1 would differ by their length alone and the comparison would say nothing about the
        // pictures.
        std::vector<uint32_t> out;
        for (int y = p.top; y < p.top + 94; y++)
            for (int x = p.left; x < p.left + 72; x++)
                out.push_back(px[size_t(y) * w + x]);
        return out;
    };
    // Indices 5 to 8 are F0 to F3, so adding or moving a piece before them in the table changes
    // what is compared here.
    EXPECT_NE(frame(pieces[5]), frame(pieces[6]));
    EXPECT_NE(frame(pieces[6]), frame(pieces[7]));
    EXPECT_NE(frame(pieces[7]), frame(pieces[8]));
}

}  // namespace
