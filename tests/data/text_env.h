// A clean runtime for the text tests: the recording device inside a scene, a
// main heap, the task system, a temporary data tree, and the text, script-data,
// flag and equipment state back to start-up. Tables can be put in place straight
// from codes, with a glyph placement table in memory and atlases of any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/system.h"
#include "data/datafile.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "events/fieldctl.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "support/frame_stepper.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"
#include "world/flags.h"

inline void text_env_reset()
{
    text_reset();
    text_draw_reset();
    scriptdata_reset();
    inventory_reset();
    fieldctl_reset();
    flags_reset();
    equip_reset();
    datafile_reset();
}

// A quad as drawn: its top-left corner in screen pixels, its size, its window
// and its first vertex's colour.
struct TextQuad {
    float x, y, w, h;
    float u0, v0, u1, v1;
    uint32_t colour;
};

struct TextTest : ::testing::Test {
    TempDataDir data;
    std::vector<uint16_t> base_image, pack_image;
    std::vector<uint8_t> grif;

    void SetUp() override
    {
        runtime_fresh(32u << 20);
        text_env_reset();
        file_layer_ready = 1;
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        gx_in_scene = 1;
        gpu_recording_clear();
    }
    void TearDown() override
    {
        text_env_reset();
        runtime_teardown();
    }

    // Host-order words of a table file.
    static std::vector<uint16_t> words_of(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint16_t> w(bytes.size() / 2);
        for (size_t i = 0; i < w.size(); i++)
            w[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        return w;
    }
    static void install(TextTable& table, std::vector<uint16_t>& image, const std::vector<TextCodes>& entries)
    {
        image = words_of(text_table_bytes(entries));
        TextTable t{};
        ASSERT_TRUE(text_index_entries(image.data(), uint32_t(image.size() * 2), &t.count, &t.entries, "test"));
        table = t;  // the image stays with the test, so it is not the heap's to free
    }
    void use_base(const std::vector<TextCodes>& entries) { install(text_base_table, base_image, entries); }
    // The letters of a plain line of text (as text_ascii_codes writes them), up
    // to its first line break.
    static std::string words(const TextLine* line)
    {
        std::string out;
        for (int32_t i = 0; line && line->first && i < line->code_count; i++) {
            const uint16_t c = line->first[i];
            if (c == 10)
                break;
            out += c == 32 ? ' ' : char(c - 256);
        }
        return out;
    }
    void use_pack(const std::vector<TextCodes>& entries) { install(text_pack_table, pack_image, entries); }

    // Glyph placement: the glyph of character c sits at c % 3 in its cell and is
    // 8 + c % 5 wide ('A' 8 at 2, 'B' 9 at 0, 'C' 10 at 1, ...).
    static GlyphBox box_of(int c) { return GlyphBox{uint8_t(c % 3), uint8_t(8 + c % 5)}; }
    static int width_of(char c) { return box_of(uint8_t(c)).width; }
    void use_glyphs(int count = 128) { install_glyphs(grif, count); }
    // The placement of the first count glyphs as above, kept in bytes that must
    // outlive their use.
    static void install_glyphs(std::vector<uint8_t>& bytes, int count = 128)
    {
        std::vector<GlyphBox> boxes;
        for (int c = 0; c < count; c++)
            boxes.push_back(box_of(c));
        bytes = text_grif_bytes(boxes);
        glyph_widths = bytes.data();
        glyph_widths_size = uint32_t(bytes.size());
    }

    // Atlases and the picture sheet of the given size, on the recording device.
    static void use_textures(uint16_t w = 1008, uint16_t h = 63)
    {
        for (int n = 0; n < 3; n++) {
            text_font_textures[n] =
                TextureRecord{gpu_create_texture(w, h, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), w, h};
            sprite_init_on_texture(&text_font_sprites[n], &text_font_textures[n]);
            text_font_sprites[n].width = text_font_sprites[n].height = 21.0f;
        }
        gpu_recording_clear();
    }

    static std::vector<TextQuad> quads()
    {
        std::vector<TextQuad> out;
        for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
            if (c.op != GpuOp::draw_primitive && c.op != GpuOp::draw_indexed_primitive)
                continue;
            for (size_t i = 0; i + 3 < c.vertices.size(); i += 4) {
                const GpuVertex* v = &c.vertices[i];
                out.push_back(TextQuad{v[0].x + 0.5f, v[0].y + 0.5f, v[2].x - v[0].x, v[2].y - v[0].y, v[0].u,
                                        v[0].v, v[2].u, v[2].v, v[0].colour});
            }
        }
        gpu_recording_clear();
        return out;
    }
};
