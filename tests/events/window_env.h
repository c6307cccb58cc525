// The windows of the events module on the object bench: the item sheet and the
// menu sheet as 1024 x 1024 pictures, a text table of one-letter pieces put in
// place in memory with the test glyph placement (glyph c is 8 + c % 5 wide) and
// both atlases and "font02" named in the draw readers, the keyboard scripted.
// Glyph draws read back as their letters, so a test sees what text went where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "data/text_env.h"
#include "input/bindings.h"
#include "support/object_bench.h"
#include "support/png_writer.h"
#include "support/scripted_input.h"
#include "support/text_writer.h"
#include "world/flags.h"

// A glyph as drawn: its letter, its quad's top-left corner and its colour.
struct DrawnGlyph {
    char c;
    float x, y;
    uint32_t colour;  // ARGB
};

// The base texts of the window tests: text 1 the item names, text 3 the pop-ups'
// sentence pieces, text 4 the notice lines and names, text 5 the message
// window's lines (test_lines, one entry per line).
inline std::vector<TextCodes> window_texts(const std::vector<TextCodes>& test_lines = {})
{
    std::vector<TextCodes> e(6);
    std::vector<TextCodes> names(21, text_ascii_codes("n"));
    names[7] = text_ascii_codes("Q");
    names[20] = text_ascii_codes("W");
    e[1] = text_join_lines(names);
    std::vector<TextCodes> pieces(17);
    const char* letters = "ABC......DEFGHIJK";
    for (int i = 0; i < 17; i++)
        pieces[size_t(i)] = letters[i] == '.' ? TextCodes{} : text_ascii_codes(std::string(1, letters[i]));
    e[3] = text_join_lines(pieces);
    std::vector<TextCodes> four(285);
    four[0] = text_ascii_codes("L");
    four[1] = text_ascii_codes("L") + TextCodes{69} + text_ascii_codes("M") + TextCodes{69} + text_ascii_codes("O");
    for (int n = 0; n < 10; n++)
        four[size_t(58 + n)] = text_ascii_codes("R");
    four[121] = text_ascii_codes("P");
    four[284] = text_ascii_codes("Z");
    e[4] = text_join_lines(four);
    e[5] = text_join_lines(test_lines);
    return e;
}

struct WindowTest : ::testing::Test {
    ObjectBench bench;
    std::vector<uint16_t> text_image;
    std::vector<uint8_t> grif;

    void SetUp() override
    {
        ASSERT_TRUE(bench.start());
        input_script_start();
        text_ready = 1;
        for (int n : {3, 4})
            bench.set_system_texture(n, 1024, 1024, png_solid_pixels(1024, 1024, 0x808080FFu));
        std::vector<GlyphBox> boxes;
        for (int c = 0; c < 128; c++)
            boxes.push_back(TextTest::box_of(c));
        grif = text_grif_bytes(boxes);
        glyph_widths = grif.data();
        glyph_widths_size = uint32_t(grif.size());
        TextTest::use_textures();
        const char* const fonts[3] = {"font00.png", "font01.png", "font02.png"};
        for (int n = 0; n < 3; n++)
            bench.name_texture(text_font_textures[n].d3d_texture, fonts[n]);
        use_texts(window_texts());
    }
    void TearDown() override
    {
        text_env_reset();
        bench.stop();
    }

    void use_texts(const std::vector<TextCodes>& entries) { TextTest::install(text_base_table, text_image, entries); }

    // One frame with the keys of the actions held (none: every key up).
    void step_with(std::initializer_list<int> actions, int frames = 1)
    {
        input_script_keys(actions);
        bench.step(frames);
    }
    void step(int frames = 1) { step_with({}, frames); }

    // The glyphs drawn in the last frame, in drawing order.
    std::vector<DrawnGlyph> glyphs() const
    {
        std::vector<DrawnGlyph> out;
        for (const BenchDraw& d : bench.draws()) {
            if (d.texture != "font00.png" && d.texture != "font01.png")
                continue;
            for (size_t q = 0; q < d.quad_count(); q++) {
                const GpuVertex* v = d.quad(q);
                const int column = int(v[0].u * 1008.0f) / 21, row = int(v[0].v * 63.0f) / 21;
                out.push_back({char(row * 48 + column), v[0].x, v[0].y, v[0].colour});
            }
        }
        return out;
    }
    std::string text_drawn() const
    {
        std::string s;
        for (const DrawnGlyph& g : glyphs())
            s += g.c;
        return s;
    }
    // The draws of the last frame on a picture.
    std::vector<const BenchDraw*> draws_on(const std::string& texture) const
    {
        std::vector<const BenchDraw*> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == texture)
                out.push_back(&d);
        return out;
    }
    int sounds_of(int id) const
    {
        int n = 0;
        for (int s : bench.sound_ids())
            n += s == id;
        return n;
    }
};

// A task that only holds things: the owner of a window in the tests.
inline void window_owner_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
}
