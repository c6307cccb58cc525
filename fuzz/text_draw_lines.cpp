// Lines come from text tables of data trees and extra packs: draw and lay out
// every line of a table made of arbitrary bytes, with the table also standing for
// the base table (so inserted lines name its entries). The first bytes pick the
// language's wrapping, the box, the atlas, page mode, first line, skip, limit and
// hidden count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/game.h"
#include "core/heap.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "platform/gpu.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "host_words.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    game_install_callbacks();  // the codes that set flags and give items reach the game as in play
    main_heap = heap_create(64u << 20);
    gpu_start_recording();
    gpu_create_device(GpuPresentParams{640, 480, true, false, 0});
    gx_reset();
    gx_in_scene = 1;
    static uint8_t widths[2 + 2 * 300];
    for (size_t i = 2; i < sizeof widths; i++)
        widths[i] = uint8_t(i * 5 % 22);
    glyph_widths = widths;
    glyph_widths_size = sizeof widths;
    for (int n = 0; n < 3; n++) {
        text_font_textures[n] = TextureRecord{gpu_create_texture(1008, 504, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED),
                                              1008, 504};
        sprite_init_on_texture(&text_font_sprites[n], &text_font_textures[n]);
    }
    text_ready = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6 || size > (1u << 16))
        return 0;
    const uint8_t o0 = data[0], o1 = data[1], o2 = data[2], o3 = data[3];
    data += 4;
    size -= 4;
    uint8_t* image = fuzz_host_words(data, size);
    TextTable table{};
    if (text_index_entries(reinterpret_cast<uint16_t*>(image), uint32_t(size), &table.count, &table.entries, "fuzz")) {
        text_base_table = table;
        language_index = o0 & 1;
        const int32_t box_width = 20 + (o0 >> 1) * 5, box_height = 30 + o1 * 2;
        const int32_t font = o2 & 3, first_line = (o2 >> 2) & 3, hidden = o2 >> 4;
        const int32_t skip = o3 & 15, limit = o3 >> 4;
        const TextAvoidRect avoid{40, 30, 100 + float(o1 % 64), 60};
        int32_t lines_drawn = 0;
        for (int32_t e = 0; e < table.count && lines_drawn < 64; e++) {
            for (int32_t l = 0; l < table.entries[e].line_count && lines_drawn < 64; l++, lines_drawn++) {
                const TextLine* line = text_get_line(e, l);
                int32_t progress = 0, counter = 0;
                text_draw_lines(line, skip, limit, &progress, box_width, box_height, 10, 20, 0, 21, 30, 5, 0, 1,
                                font, (o1 & 1) ? &avoid : nullptr, 1, 1, 2, first_line, o3 & 1, hidden);
                progress = 0;
                text_layout_lines(line, &progress, box_width, box_height, 10, 20, 0, 16, 24, 0, 0, &counter);
                gpu_recording_clear();
            }
        }
        text_base_table = TextTable{};
        text_table_free(table.count, table.entries);
    }
    std::free(image);
    return 0;
}
