// Text tables: entries and their alignment, lines split at code 10 outside
// parameters, lookups by text id and line, tables that claim more than their file
// holds, the language list, loading a language's files, and the language change.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "world/objects.h"
#include "support/png_writer.h"
#include "text_env.h"
#include "world/world.h"

namespace {

// Builds small text tables and language folders, indexes or loads them and checks which codes the
// lines and lookups point at. The first tests work on tables in memory, with word images that
// start with an entry count and give each entry's byte length before its codes. The language tests
// write such tables, with widths and pictures, into the temporary data folder and reach them
// through lang_init. Different mark codes and picture sizes show which language or pack a result
// came from. Indexed lines point into the image, so it must outlive the table.
constexpr uint16_t A = 256 + 'A', B = 256 + 'B', C = 256 + 'C';

struct LineCounts {
    int32_t offset;  // of the line's first code in the entry, -1 for none
    int32_t codes, glyphs;
};

// Compares the lines of an entry with expected offsets and counts, where offset -1 stands for an
// empty line with a null first pointer. The fatal assert on the count comes first, because the
// loop indexes e.lines by the expected size.
void expect_lines(const TextEntry& e, const std::vector<LineCounts>& want)
{
    ASSERT_EQ(e.line_count, int32_t(want.size()));
    // The entry's first word is its byte length, so the codes start one word later.
    const uint16_t* codes = e.entry + 1;
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        const TextLine& l = e.lines[i];
        EXPECT_EQ(l.first, want[i].offset < 0 ? nullptr : codes + want[i].offset);
        EXPECT_EQ(l.code_count, want[i].codes);
        EXPECT_EQ(l.glyph_count, want[i].glyphs);
    }
    // The array holds one more record than line_count, and this one must be zero.
    const TextLine& after = e.lines[want.size()];
    EXPECT_EQ(after.first, nullptr) << "the record after the last line is zero";
    EXPECT_EQ(after.code_count, 0);
}

using TableTest = TextTest;

TEST_F(TableTest, LinesEndAtCode10OutsideParameters)
{
    struct Case {
        const char* label;
        TextCodes codes;
        std::vector<LineCounts> lines;
        int32_t glyphs;
    };
    // A line's code count includes the 10 that ends it, and a 10 at the very end still opens an
    // empty last line: A 10 B 10 has three lines. Parameters are skipped by their code's own
    // count: 78 takes a count and that many values, so in 78, 2, 10, 20, 10 only the last 10 ends
    // the line, after five codes. In the last case 74 takes three, 76 six and 77 one, which with A
    // makes 14 codes.
    const Case cases[] = {
        {"A 10 B 10", {A, 10, B, 10}, {{0, 2, 1}, {2, 2, 1}, {-1, 0, 0}}, 2},
        {"empty entry", {}, {{-1, 0, 0}}, 0},
        {"10 among a number list's values", {78, 2, 10, 20, 10, A}, {{0, 5, 0}, {5, 1, 1}}, 1},
        {"10 as a flag number and value", {A, 64, 10, 10, 10, B}, {{0, 5, 1}, {5, 1, 1}}, 2},
        {"space, page and line break are codes only", {A, 32, 68, 69, B}, {{0, 5, 2}}, 2},
        {"every parameter count", {74, 10, 10, 10, 76, 10, 10, 10, 10, 10, 10, 77, 10, A}, {{0, 14, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        use_base({c.codes});
        ASSERT_EQ(text_base_table.count, 1);
        const TextEntry& e = text_base_table.entries[0];
        expect_lines(e, c.lines);
        EXPECT_EQ(e.glyph_count, c.glyphs);
    }
}

TEST_F(TableTest, EntriesFollowTheirByteLengthsRoundedDownToWords)
{
    // Entry 0 claims 5 bytes: two words, and entry 1 starts right after them.
    std::vector<uint16_t> image = {3, 5, A, B, 2, C, 0};
    TextTable t{};
    // The size is passed in bytes, twice the number of words. Entry 0 begins at word 1, and its
    // length of 5 gives two codes, so entry 1 begins at word 4 and the empty entry 2 at word 6.
    ASSERT_TRUE(text_index_entries(image.data(), uint32_t(image.size() * 2), &t.count, &t.entries, "odd.dat"));
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.entries[0].entry, &image[1]);
    EXPECT_EQ(t.entries[0].glyph_count, 2);
    EXPECT_EQ(t.entries[1].entry, &image[4]);
    EXPECT_EQ(t.entries[1].lines[0].first, &image[5]);
    EXPECT_EQ(t.entries[1].glyph_count, 1);
    EXPECT_EQ(t.entries[2].entry, &image[6]);
    EXPECT_EQ(t.entries[2].line_count, 1);
    // The entries are allocated by the indexing and have to be freed by the caller; the image
    // stays the test's own.
    text_table_free(t.count, t.entries);
}

TEST_F(TableTest, MalformedTablesStayInsideTheirFile)
{
    struct Case {
        const char* label;
        std::vector<uint16_t> image;  // exactly the file, so a read past it shows under ASan
        int32_t count;
        std::vector<int32_t> codes;  // code count of line 0 of each entry
        bool named;                  // the file is named on stderr
    };
    // The claimed entry count is kept, and entries past the end of the file are empty: a count of
    // 3 with one entry present gives 1, 0 and 0 codes. A length of 40 bytes with two words left is
    // cut to two codes. Only these overruns of the file are reported by name; a command whose
    // parameters pass the end of its entry is cut there without a message.
    const Case cases[] = {
        {"more entries than the file holds", {3, 2, A}, 3, {1, 0, 0}, true},
        {"an entry longer than the file", {2, 40, A, B}, 2, {2, 0}, true},
        {"a number list longer than its entry", {1, 6, A, 78, 900}, 1, {3}, false},
        {"a flag code without its parameters", {1, 4, A, 64}, 1, {2}, false},
        {"no entry count", {}, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A copy, because the indexing takes a pointer to non-const words and the cases are const.
        std::vector<uint16_t> image = c.image;
        TextTable t{};
        testing::internal::CaptureStderr();
        ASSERT_TRUE(text_index_entries(image.empty() ? nullptr : image.data(), uint32_t(image.size() * 2), &t.count,
                                       &t.entries, "bad.dat"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("bad.dat") != std::string::npos, c.named) << err;
        ASSERT_EQ(t.count, c.count);
        for (int32_t i = 0; i < t.count; i++) {
            EXPECT_EQ(t.entries[i].lines[0].code_count, c.codes[size_t(i)]) << "entry " << i;
            const TextLine& l = t.entries[i].lines[0];
            for (int32_t k = 0; k < l.code_count; k++)
                EXPECT_LT(l.first + k, image.data() + image.size());
        }
        text_table_free(t.count, t.entries);
    }
    // One byte: not even a count.
    uint8_t one = 7;
    TextTable t{};
    ASSERT_TRUE(text_index_entries(reinterpret_cast<uint16_t*>(&one), 1, &t.count, &t.entries, "one.dat"));
    EXPECT_EQ(t.count, 0);
}

TEST_F(TableTest, LookupsNameBaseAndPackEntriesAndNothingElse)
{
    // The pack table gets four entries so that id 10003 is its last; pack ids start at 10000.
    use_base({{A}, {B, 10, C}});
    use_pack({{A}, {A}, {A}, {C, C, 10, B}});
    EXPECT_EQ(text_get_line(1, 1)->first[0], C);
    EXPECT_EQ(text_get_line(10003, 0)->glyph_count, 2) << "id 10003 is entry 3 of the pack table";
    EXPECT_EQ(text_get_line(10003, 1)->first[0], B);
    EXPECT_EQ(text_get_line_count(10003), 2);
    EXPECT_EQ(text_get_line_count(1), 2);

    const std::pair<int32_t, int32_t> unknown[] = {{2, 0}, {1, 2}, {1, -1}, {-1, 0}, {10004, 0}, {9999, 0}};
    for (auto [id, line] : unknown) {
        const TextLine* l = text_get_line(id, line);
        EXPECT_EQ(l->first, nullptr) << id << " " << line;
        EXPECT_EQ(l->code_count, 0) << id << " " << line;
    }
    EXPECT_EQ(text_get_line_count(2), 0);
    text_pack_table = TextTable{};
    EXPECT_EQ(text_get_line(10000, 0)->code_count, 0) << "no pack";
}

TEST_F(TableTest, StoppingAbandonsTheIndexing)
{
    std::vector<uint16_t> image = words_of(text_table_bytes({{A}, {B}}));
    // With the stopping flag set the indexing returns false and leaves count and entries empty, so
    // there is nothing to free.
    system_flag_set(SYSF_STOPPING);
    TextTable t{};
    EXPECT_FALSE(text_index_entries(image.data(), uint32_t(image.size() * 2), &t.count, &t.entries, "t"));
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.entries, nullptr);
}

// ---- languages and their files ----

struct LanguageTest : TextTest {
    // Writes a solid white PNG of the given size into the data folder. Only its dimensions matter
    // to the tests.
    void picture(const std::string& rel, int w, int h)
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(png_write_memory(w, h, png_solid_pixels(w, h, 0xFFFFFFFFu).data(), png));
        data.write(rel, png.data(), png.size());
    }
    // A language whose atlases are `w` wide and whose text 0 opens with `mark`;
    // its digit glyphs (lines 20 to 29 of text 4) are mark + 1 to mark + 10.
    void language(const std::string& lang, int w, uint16_t mark)
    {
        const std::string dir = "language/" + lang + "/";
        // Fifty empty lines, of which 20 to 29 each get one digit code: with mark A, digit 0 is A
        // + 1 and digit 9 is A + 10.
        std::vector<TextCodes> system(50);
        for (int d = 0; d < 10; d++)
            system[size_t(20 + d)] = TextCodes{uint16_t(mark + 1 + d)};
        // Texts 1 to 3 are empty so that the system lines land in text 4. The 10 after them opens
        // one more line holding the number list 10, 20, 30, which the loader takes as the default
        // text colour.
        const std::vector<uint8_t> table = text_table_bytes(
            {{mark}, {}, {}, {}, text_join_lines(system) + TextCodes{10} + text_number_list({10, 20, 30})});
        data.write(dir + "script_code.dat", table.data(), table.size());
        const std::vector<uint8_t> widths = text_grif_bytes({{1, 9}, {2, 10}});
        data.write(dir + "grif.dat", widths.data(), widths.size());
        // The heights 42 and 63 and the fixed 64 by 64 of the third picture let a test tell the
        // font pages apart by size.
        picture(dir + "font00.png", w, 42);
        picture(dir + "font01.png", w, 63);
        picture(dir + "font02.png", 64, 64);
        picture(dir + "_banner.png", 32, 8);
    }
    static std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < lang_count; i++)
            out.push_back(lang_names[i]);
        return out;
    }
};

TEST_F(LanguageTest, ListHoldsEnJpThenTheOtherFoldersUpToEight)
{
    language("en", 96, A);
    data.make_folder("language/jp");
    data.make_folder("language/EN");
    data.write("language/notes.txt", "not a language");
    for (const char* f : {"x9", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8"})
        data.make_folder(std::string("language/") + f);
    EXPECT_TRUE(lang_init());
    // Eight names fit: en, jp and the first six others in sorted order, although x9 was created
    // first, so x7 to x9 are left out. EN counts as en again, and the plain file is no language.
    EXPECT_EQ(names(), (std::vector<std::string>{"en", "jp", "x1", "x2", "x3", "x4", "x5", "x6"}));

    // Index 7 is x6, the last entry of the list. It is a valid setting, so a failed load leaves it
    // as it is; only an index past the list, such as 8, falls back to 0.
    language_index = 7;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(lang_init()) << "x6 has no table";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(language_index, 7);

    language_index = 8;
    EXPECT_TRUE(lang_init());
    EXPECT_EQ(language_index, 0) << "a setting past the list";
}

TEST_F(LanguageTest, InitLoadsTablesFontsBannersAndTheDefaultColour)
{
    language("en", 96, A);
    language("jp", 105, B);
    // A leftover colour, to show that lang_init resets the current one to 0 with alpha 255. The
    // default of 10, 20, 30 is loaded but not applied to it.
    text_colour[0] = 99;
    ASSERT_TRUE(lang_init());
    EXPECT_EQ(text_get_line(0, 0)->first[0], A);
    EXPECT_EQ(glyph_widths_size, 6u);
    EXPECT_EQ(text_default_colour[0], 10);
    EXPECT_EQ(text_default_colour[1], 20);
    EXPECT_EQ(text_default_colour[2], 30);
    EXPECT_EQ(text_colour[0], 0);
    EXPECT_EQ(text_colour[3], 255);
    EXPECT_EQ(text_ready, 1);

    EXPECT_EQ(text_font_textures[0].tex_width, 96);
    EXPECT_EQ(text_font_textures[1].tex_height, 63);
    for (const SpriteRecord& s : {text_font_sprites[0], text_font_sprites[1]}) {
        EXPECT_EQ(s.width, 21.0f);
        EXPECT_EQ(s.height, 21.0f);
        // Both font pages of en are 96 wide, so one expected value serves both sprites.
        EXPECT_EQ(s.inv_tex_width, 1.0f / 96.0f);
        EXPECT_EQ(s.corner_colours[2][3], 255);
    }
    // Language 0 is active, yet the banner of language 1 is loaded too.
    EXPECT_EQ(lang_banners[1].tex_width, 32) << "every language's banner";
    SpriteRecord banner;
    lang_banner_sprite_init(&banner, 1);
    EXPECT_EQ(banner.texture, &lang_banners[1]);
    EXPECT_EQ(banner.valid, 1);
    lang_banner_sprite_init(&banner, 8);
    EXPECT_EQ(banner.valid, 0) << "no such language";

    // Checked while the test still runs: the release must clear the texture pointers of fonts and
    // banners alike.
    text_release_textures();
    EXPECT_EQ(text_font_textures[0].d3d_texture, nullptr);
    EXPECT_EQ(lang_banners[0].d3d_texture, nullptr);
}

TEST_F(LanguageTest, MissingTableLeavesNoTexts)
{
    // The folder alone puts the language in reach, so the load gets as far as the table and names
    // the missing file.
    data.make_folder("language/en");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(lang_init());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("script_code.dat"), std::string::npos);
    EXPECT_EQ(text_base_table.count, 0);
    EXPECT_EQ(text_get_line(0, 0)->code_count, 0);
    EXPECT_EQ(text_default_colour[0], 0) << "a missing value leaves 0";
}

TEST_F(LanguageTest, LanguageChangeReloadsTablesAndPictures)
{
    language("en", 96, A);
    language("jp", 105, B);
    // A pack that owns the texts has a table per language too.
    for (auto [lang, mark] : {std::pair{"en", C}, std::pair{"jp", A}}) {
        const std::vector<uint8_t> table = text_table_bytes({{mark}});
        data.write(std::string("ex/p/language/") + lang + "/script_code.dat", table.data(), table.size());
    }
    ASSERT_TRUE(lang_init());
    // The owner only names the pack's folder; its table is read by the call that follows.
    text_table_owner = "ex/p";
    text_load_set_table();
    EXPECT_EQ(text_get_line(10000, 0)->first[0], C);

    EXPECT_EQ(world_script_shorts[0], A + 1) << "the world takes the digit glyphs";
    EXPECT_EQ(world_script_shorts[9], A + 10);

    // One call has to renew everything that depends on the language: base texts, the world's digit
    // glyphs, the pack table and the font pictures, here seen by the width going from 96 to 105.
    game_set_language(1);
    EXPECT_EQ(text_get_line(0, 0)->first[0], B);
    EXPECT_EQ(world_script_shorts[0], B + 1);
    EXPECT_EQ(text_get_line(10000, 0)->first[0], A);
    EXPECT_EQ(text_font_textures[0].tex_width, 105);
    EXPECT_EQ(text_font_textures[2].tex_width, 64);

    // Without an owner the same call empties the pack table, so id 10000 gives an empty line and
    // not the previous pack's text.
    text_table_owner = nullptr;
    text_load_set_table();
    EXPECT_EQ(text_get_line(10000, 0)->code_count, 0) << "no pack owns the texts";
}

}  // namespace
