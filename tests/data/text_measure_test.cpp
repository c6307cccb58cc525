// Measuring and layout: widths of words, spans and lines at glyph sizes, lines
// and pages counted where the drawer would wrap, composed lines; and the picture
// sheet: pieces, frames, digits and file dates.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "text_env.h"

namespace {

// Checks text measuring, layout and picture-sheet drawing against widths and quads worked out by
// hand. The fixture supplies glyph widths (A is 8, B 9, C 10, D 11) and a 1024 by 512 sheet; the
// tests then install texts, call the measuring or drawing function and inspect its result or the
// recorded quads. quads() hands over what was drawn since it was last called, so a test reads it
// after each draw it checks. The hint-line test at the end uses the demo's own widths instead and
// sets up its runtime itself.
constexpr uint16_t A = 256 + 'A', B = 256 + 'B', C = 256 + 'C';
// A layout result carries this flag together with the glyph count, so PAGE | 4 means that a page
// ended after four glyphs.
constexpr int32_t PAGE = int32_t(TEXT_PAGE_END);

struct MeasureTest : TextTest {
    void SetUp() override
    {
        TextTest::SetUp();
        use_glyphs();
        use_textures(1024, 512);
        text_ready = 1;
    }
};

TEST_F(MeasureTest, WidthsOfWordsAndSpans)
{
    struct Case {
        const char* label;
        TextCodes codes;
        float size;
        // The span is scaled to the glyph size, the word is not: for A, space, B at size 42 the
        // span is 2 * 17 + 21 = 55, while the word stays 8.
        float span, word;
    };
    const Case cases[] = {
        {"A space B at 21", {A, 32, B}, 21, 8 + 10.5f + 9, 8},
        {"A space B at 42", {A, 32, B}, 42, 2 * 17 + 21.0f, 8},
        {"AB CD: the word ends before the space", text_ascii_codes("AB CD"), 21, 8 + 9 + 10.5f + 10 + 11, 17},
        {"a line end stops both", {A, 10, B}, 21, 8, 8},
        {"a page end stops both", {A, 68, B}, 21, 8, 8},
        {"a line break stops both", {A, 69, B}, 21, 8, 8},
        {"parameters are no glyphs", {A, 64, B, C, 74, B, B, B, 78, 2, C, C, B}, 21, 17, 17},
        {"glyphs past the width file have none", {A, 0xFFFF, B}, 21, 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const uint16_t* end = c.codes.data() + c.codes.size();
        EXPECT_EQ(text_measure_span(c.codes.data(), end, c.size), c.span);
        EXPECT_EQ(text_measure_word(c.codes.data(), end), c.word) << "atlas widths, unscaled";
    }
    use_base({text_join_lines({text_ascii_codes("AB"), text_ascii_codes("C CC")})});
    // The second line at twice the atlas size: C is 20, the space half of 42, and CC 40, together
    // 81.
    EXPECT_EQ(text_measure_line(text_get_line(0, 1), 42), 20 + 21 + 40.0f);
    EXPECT_EQ(text_measure_text_line(0, 0, 21), 17.0f);
    EXPECT_EQ(text_measure_text_line(5, 0, 21), 0.0f) << "no such text";
}

TEST_F(MeasureTest, ComposedLinesCountTheirGlyphs)
{
    struct Case {
        TextCodes codes;
        int32_t count;
    };
    // In the second case the three 10s after 74 are its parameters, so the line goes on to B and
    // ends at the next 10. C lies beyond it and is not counted.
    const Case cases[] = {{{A, B, C, 10}, 3}, {{A, 74, 10, 10, 10, B, 10, C}, 2}, {{10}, 0}};
    for (const Case& c : cases) {
        TextLine line{};
        // The line only points at the codes, so they must outlive it. Here code_count is the
        // number of glyphs, unlike lines indexed from a table, where it also takes in commands,
        // spaces and the closing 10.
        text_line_from_codes(c.codes.data(), &line);
        EXPECT_EQ(line.first, c.codes.data());
        EXPECT_EQ(line.code_count, c.count);
        EXPECT_EQ(line.glyph_count, c.count);
    }
}

TEST_F(MeasureTest, LayoutWrapsWhereTheDrawerWraps)
{
    // Text 1 line 0 is inserted: its wraps count too.
    use_base({text_ascii_codes("AB CD EF") + TextCodes{77, 0} + text_ascii_codes(" AB CD"),
              text_ascii_codes("BB BB")});
    const TextLine* line = text_get_line(0, 0);
    for (uint8_t lang : {0, 1}) {
        for (float size : {14.0f, 21.0f, 30.0f}) {
            SCOPED_TRACE(testing::Message() << "language " << int(lang) << " size " << size);
            language_index = lang;
            int32_t lines = 0, progress = 0;
            // The 10 glyphs are the line's own, six before the insertion and four after it. The
            // inserted text adds nothing to this result, although its wraps go into lines.
            EXPECT_EQ(text_layout_lines(line, &progress, 60, 480, 100, 50, 0, size, 30, 0, 0, &lines), 10)
                << "every glyph laid out";
            EXPECT_EQ(progress, line->code_count);
            // Layout has moved progress to the end of the line; the drawer must start again from
            // the first code to wrap the same text.
            progress = 0;
            text_draw_lines(line, 0, 0, &progress, 60, 480, 100, 50, 0, size, 30, 0, 0, 1, 0, nullptr, 0, 0, 2, 0,
                            0, 0);
            // Starts at the box's top, y 50. As lines counts moves down and not rows, three wraps
            // at a pitch of 30 put the lowest quads at 140.
            float lowest = 50;
            for (const TextQuad& q : quads())
                lowest = q.y > lowest ? q.y : lowest;
            EXPECT_GT(lines, 0);
            EXPECT_EQ(50 + 30 * lines, lowest);
        }
    }
}

TEST_F(MeasureTest, LayoutPagesAndWhatItLeavesAlone)
{
    struct Case {
        const char* label;
        TextCodes codes;
        int32_t box_height;
        int32_t progress_in;
        int32_t result, progress, lines;
    };
    // Progress is counted in codes and ends just past the code that stopped the layout: in A, 68,
    // B the page ends with progress 2. Starting from progress 2, the result is still 2 glyphs,
    // because A is counted again on the way. A box 30 high holds a single row at this pitch, so
    // the first move down reaches its bottom and ends the page.
    const Case cases[] = {
        {"a page ends at 68", {A, 68, B}, 480, 0, PAGE | 1, 2, 0},
        {"a 68 before progress is a page already shown", {A, 68, B}, 480, 2, 2, 3, 0},
        {"a line that opens with 69 passes it", {69, A, 69, B}, 480, 0, 2, 4, 1},
        {"a break onto the bottom ends a page, never a full box", {A, 69, B}, 30, 0, PAGE | 1, 2, 1},
        {"a wrap onto the bottom too", text_ascii_codes("ABCDEF"), 30, 0, PAGE | 4, 4, 1},
        {"commands are passed over", {64, 300, 1, 66, 5, 70, 1, 71, 2, 74, 9, 9, 9, 79, 0, A}, 480, 0, 1, 16, 0},
    };
    // A start value other than 0, so that a pop-up requested during layout would show in the check
    // after the loop.
    popup_pending = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        use_base({c.codes});
        language_index = 1;
        int32_t progress = c.progress_in, lines = 0;
        EXPECT_EQ(text_layout_lines(text_get_line(0, 0), &progress, 50, c.box_height, 100, 50, 0, 21, 30, 0, 0,
                                    &lines),
                  c.result);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(lines, c.lines);
    }
    // Layout must have no side effects: flag 300 is named by the command case with the value 1,
    // yet it stays 0, as do the item, colour and flag words checked below.
    EXPECT_EQ(game_flags[300], 0);
    EXPECT_EQ(text_last_item_given, 0);
    EXPECT_EQ(text_follow_up_pending, 0);
    EXPECT_EQ(popup_pending, -1);
    EXPECT_EQ(text_colour[0], 0);
    EXPECT_EQ(flag_words[3], 0u);
    EXPECT_TRUE(quads().empty());
}

// ---- the picture sheet ----

TEST_F(MeasureTest, SheetPiecesAndFrames)
{
    constexpr float inv = 1.0f / 1024.0f, inv_h = 1.0f / 512.0f;
    text_set_colour(1, 2, 3, 0);
    text_draw_font02_rect(100, 20, 16, 8, 10, 30, 0.5f, 128);
    std::vector<TextQuad> q = quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].x, 10.0f);
    // The quad is trimmed by 0.4 and its texture span is inset by 0.4 of a texel at both ends: for
    // x 100 and width 16, u runs from 100.4 to 115.6.
    EXPECT_FLOAT_EQ(q[0].w, 16.0f - 0.4f);
    EXPECT_FLOAT_EQ(q[0].h, 8.0f - 0.4f);
    EXPECT_EQ(q[0].u0, 100.4f * inv);
    EXPECT_EQ(q[0].v0, 20.4f * inv_h);
    EXPECT_EQ(q[0].u1, (100.0f + 15.6f) * inv);
    EXPECT_EQ(q[0].colour, 0x80010203u);

    text_draw_font02_rect_scaled(255, 100, 20, 16, 8, 10, 30, 0.5f, 2);
    q = quads();
    // The scaled variant does not trim the quad: 16 * 2 is exactly 32.
    EXPECT_EQ(q[0].w, 32.0f);
    EXPECT_EQ(q[0].h, 16.0f);

    struct Frame {
        int32_t n;
        float texel_x, texel_y;
    };
    for (const Frame& f : {Frame{7, 1008, 0}, Frame{9, 976, 0}, Frame{4, 960, 16}, Frame{2, 992, 0}}) {
        SCOPED_TRACE(f.n);
        // A grey set beforehand shows that drawing a frame replaces the current colour.
        text_set_colour(50, 50, 50, 0);
        text_draw_font02_frame(f.n, 0, 0, 0);
        q = quads();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].u0, (f.texel_x + 0.4f) * inv);
        EXPECT_EQ(q[0].v0, (f.texel_y + 0.4f) * inv_h);
        EXPECT_EQ(q[0].colour, 0xFF000000u) << "frames set the colour to black";
    }
    text_draw_font02_frame_turned(7, 0, 0, 0);
    q = quads();
    EXPECT_EQ(q[0].w, 16.0f);
    EXPECT_EQ(q[0].u0, (1008.0f + 16.0f - 0.4f) * inv) << "a three-quarter turn starts at the right edge";

    text_default_colour[0] = 10;
    text_default_colour[1] = 20;
    text_default_colour[2] = 300;
    text_set_colour(1, 1, 1, 200);
    text_reset_colour();
    // 300 does not fit in a byte: 300 - 256 = 44. Alpha returns to 255 whatever it was before,
    // here 200.
    EXPECT_EQ(text_colour[2], 44) << "the low byte";
    EXPECT_EQ(text_colour[3], 255);
}

// Reads the digits and separators drawn from the sheet, left to right.
std::string read_sheet(std::vector<TextQuad> q)
{
    // Digits are drawn from the last to the first, so the quads have to be put in order of x
    // before they are read.
    std::sort(q.begin(), q.end(), [](const TextQuad& a, const TextQuad& b) { return a.x < b.x; });
    std::string out;
    for (const TextQuad& d : q) {
        // Takes the 0.4 inset off again to get the left texel. Digits start at 507 and are 8
        // apart, so 563 reads as (563 - 507) / 8 = 7. The separators are tested first, because 587
        // would otherwise pass for a digit 10.
        const float texel = d.u0 * 1024.0f - 0.4f;
        if (texel > 586.0f && texel < 588.0f)
            out += '-';
        else if (texel > 591.0f && texel < 593.0f)
            out += ':';
        else
            out += char('0' + int((texel - 507.0f) / 8.0f + 0.5f));
    }
    return out;
}

TEST_F(MeasureTest, DigitsRightToLeft)
{
    // The return value is what remains of the number after the requested digits: 7 leaves 0 after
    // two digits and 7 after none. The digits stand 8 apart, the cell width, although they are
    // drawn only 6 wide.
    EXPECT_EQ(text_draw_digits(7, 507, 237, 8, 11, 6, 9, 50, 60, 0, 2), 0);
    std::vector<TextQuad> q = quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].x, 58.0f) << "the last digit first, a cell width to the right";
    EXPECT_EQ(q[1].x, 50.0f);
    EXPECT_EQ(q[0].w, 6.0f);
    EXPECT_EQ(q[0].h, 9.0f);
    EXPECT_EQ(read_sheet(q), "07");
    EXPECT_EQ(text_draw_digits(7, 507, 237, 8, 11, 8, 11, 50, 60, 0, 0), 7);
    EXPECT_TRUE(quads().empty());
    // 65536 + 1942 is cut to 1942; three digits draw 942 and leave 1.
    EXPECT_EQ(text_draw_digits(65536 + 1942, 507, 237, 8, 11, 8, 11, 0, 0, 0, 3), 1) << "a 16-bit value";
    EXPECT_EQ(read_sheet(quads()), "942");
}

TEST_F(MeasureTest, FileTimeInLocalTime)
{
    const char* old = std::getenv("TZ");
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm tm{};
    tm.tm_year = 2017 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 1;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    // timegm reads the fields as UTC, which matches the zone set above, so the expected text does
    // not depend on the machine's own zone.
    const FileTime t{int64_t(timegm(&tm)), 0};
    gx_set_blend_preset(4);
    text_draw_file_time(&t, 100, 40, 0);
    const std::vector<TextQuad> q = quads();
    EXPECT_EQ(q.size(), 16u);
    EXPECT_EQ(read_sheet(q), "2017-03-01-09:05");
    EXPECT_EQ(gx_blend_preset, 4) << "the caller's preset comes back";
    text_draw_file_time(nullptr, 100, 40, 0);
    EXPECT_TRUE(quads().empty());
    // An unset TZ has to be unset again: an empty value would select UTC instead of the system's
    // zone.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The demo's hint lines, in the widths of the demo's own glyphs: each line the
// sliding hint panel shows (the conversation's, the warp screen's map and ring
// views' and its no-warp line) fits the 217 pixels between the line's start, 59
// pixels into the panel's bar at x 364, and the screen's right edge, in either
// language ("Item: to the memo book" and "Koko kara wa waapu dekinai." ran past
// it).
TEST(DemoHintLines, EveryHintLineFitsThePanelInEitherLanguage)
{
    constexpr float LINE_X = 364.0f + 59.0f, SIZE = 21.0f;
    runtime_fresh(32u << 20);
    text_env_reset();
    GlyphAtlas atlas;
    ASSERT_TRUE(text_make_ascii_atlas(atlas, 18));
    // glyph_widths points into this vector, so it has to live through both languages'
    // measurements.
    std::vector<uint8_t> grif = text_grif_bytes(atlas.boxes);
    glyph_widths = grif.data();
    glyph_widths_size = uint32_t(grif.size());
    for (bool japanese : {false, true}) {
        std::vector<uint16_t> image;
        TextTest::install(text_base_table, image, text_demo_entries(japanese));
        for (int line : {43, 44, 45, 267}) {
            const float width = text_measure_line(text_get_line(4, line), SIZE);
            // A missing line measures 0 and would pass the limit below, so the width must also be
            // positive.
            EXPECT_GT(width, 0.0f) << line;
            EXPECT_LE(LINE_X + width, 640.0f) << (japanese ? "jp" : "en") << " line " << line;
        }
        // The table points into image, which ends with this pass of the loop, so it is dropped
        // first.
        text_base_table = {};
    }
    text_env_reset();
    runtime_teardown();
}

}  // namespace
