// The text drawer on the recording device: where glyphs go and which part of the
// atlas they show, the results and the progress over several frames of a
// typewriter, every control code, wrapping by word and by glyph, first line,
// hidden glyphs, skips, the avoid rectangle, the clip rectangle, and lines that
// name glyphs, pop-ups, flags and inserted lines that are not there.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "render/sysfont.h"
#include "text_env.h"

namespace {

// Checks the drawer through what it leaves on the recording device: a test builds lines from raw
// codes, calls draw() with a few Args changed, and compares the result, the progress and the quads
// with numbers worked out from the fixture's glyph widths. Reading the quads empties the
// recording, so a read covers just the draws since the last one, and a test that needs the raw
// commands as well copies them first. The language index picks wrapping by word (0) or by glyph
// (1). Progress goes in and comes out, so a test sets it back to 0 to let a line's commands run
// again.
constexpr uint16_t A = 256 + 'A', B = 256 + 'B', C = 256 + 'C';
// The end marks are bits laid over the glyph count, so PAGE | 4 is a page that ended with four
// glyphs counted. The casts give them the signed type of the result they are compared with.
constexpr int32_t PAGE = int32_t(TEXT_PAGE_END);
constexpr int32_t FULL = int32_t(TEXT_BOX_FULL);
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;

// The drawer's arguments with the values most calls use: a 640 x 480 box at
// (100, 50), glyph size 21, pitch 30, commands on, the first atlas, blend 2.
struct Args {
    // Tests name the fields they change with designated initialisers, which must follow the order
    // of declaration, so moving a field can stop a test from compiling. A limit of 0 means no
    // limit.
    int32_t skip = 0, limit = 0;
    int32_t box_width = 640, box_height = 480;
    // At size 21 a glyph is drawn one to one from its 21-pixel atlas cell, so the widths in the
    // tests are the plain widths: 'A' 8, 'B' 9, 'C' 10, 'D' 11, 'E' 12. A space is half the size,
    // 10.5.
    float x = 100, y = 50, depth = 0.5f, size = 21, pitch = 30, indent_x = 0, indent_y = 0;
    uint8_t apply = 1;
    int32_t font = 0;
    const TextAvoidRect* avoid = nullptr;
    float offset_x = 0, offset_y = 0;
    int32_t blend = 2, first_line = 0;
    uint8_t page_mode = 0;
    int32_t hidden = 0;
};

int32_t draw(const TextLine* line, int32_t* progress, const Args& a = {})
{
    // The values go by position and many neighbours share a type, so two swapped arguments would
    // still compile and only show up as wrong positions.
    return text_draw_lines(line, a.skip, a.limit, progress, a.box_width, a.box_height, a.x, a.y, a.depth, a.size,
                           a.pitch, a.indent_x, a.indent_y, a.apply, a.font, a.avoid, a.offset_x, a.offset_y, a.blend,
                           a.first_line, a.page_mode, a.hidden);
}

struct Pos {
    float x, y;
    // Exact comparison works because drawn positions are snapped to whole pixels and the recorded
    // half-pixel shift is a value floats hold exactly.
    bool operator==(const Pos& o) const { return x == o.x && y == o.y; }
};
// Lets the test library print a readable position when a comparison of whole vectors fails.
std::ostream& operator<<(std::ostream& os, const Pos& p) { return os << "(" << p.x << ", " << p.y << ")"; }

struct DrawTest : TextTest {
    void SetUp() override
    {
        // The base set-up has to come first: it creates the device the atlases are made on and
        // puts the text state back to start-up, which would undo what follows.
        TextTest::SetUp();
        use_glyphs();
        use_textures();
        // Colour changes are ignored until this is set, so the colour tests depend on it.
        text_ready = 1;
    }
    // Line 0 of a one-entry base table.
    const TextLine* line_of(const TextCodes& codes)
    {
        // Replaces the whole base table and its image, so a line returned by an earlier call must
        // not be used after this one. The codes are copied into the image, which is why callers
        // may pass a temporary.
        use_base({codes});
        return text_get_line(0, 0);
    }
    static TextLine raw_line(const TextCodes& codes)
    {
        int32_t glyphs = 0;
        for (uint16_t c : codes)
            glyphs += c >= TEXT_CODE_GLYPH;
        // The line points straight into the caller's vector, so the vector must outlive it and
        // must not change size meanwhile.
        return TextLine{codes.data(), int32_t(codes.size()), glyphs};
    }
    static std::vector<Pos> positions()
    {
        std::vector<Pos> out;
        // This read empties the recording, so a second call without a draw in between returns
        // nothing.
        for (const TextQuad& q : quads())
            out.push_back(Pos{q.x, q.y});
        return out;
    }
};

TEST_F(DrawTest, GlyphsComeFromTheirCellsAndAdvanceByTheirWidths)
{
    int32_t progress = 0;
    // A result of 0 means the line was finished, not that nothing was drawn.
    EXPECT_EQ(draw(line_of(text_ascii_codes("AB C")), &progress), 0) << "the codes ran out";
    std::vector<TextQuad> q = quads();
    ASSERT_EQ(q.size(), 3u);
    // 'A' = glyph 65: cell (17, 1), left 2, width 8.
    EXPECT_EQ(q[0].x, 100.0f);
    EXPECT_EQ(q[0].y, 50.0f);
    EXPECT_EQ(q[0].w, 8.0f);
    EXPECT_EQ(q[0].h, 21.0f);
    // The atlas has 1008 / 21 = 48 cells a row, so glyph 65 is in column 17 of row 1 and its left
    // edge is 17 * 21 + 2 = 359. The window is drawn in by 0.4 of a texel at both sides.
    EXPECT_EQ(q[0].u0, (359.0f + 0.4f) * (1.0f / 1008.0f));
    EXPECT_EQ(q[0].u1, (359.0f + 8.0f - 0.4f) * (1.0f / 1008.0f));
    EXPECT_EQ(q[0].v0, (21.0f + 0.4f) * (1.0f / 63.0f));
    EXPECT_EQ(q[0].v1, (21.0f + 20.6f) * (1.0f / 63.0f));
    EXPECT_EQ(q[0].colour, OPAQUE_BLACK);
    EXPECT_EQ(q[1].x, 108.0f);
    EXPECT_EQ(q[2].x, 127.0f) << "after a space of 10.5, snapped to the pixel";
    // Only the drawn position is snapped, the pen keeps its fraction: 100 + 8 + 9 + 10.5 = 127.5
    // puts C at 127, and C's width of 10 then takes the pen to 137.5.
    EXPECT_EQ(text_pen_x, 137.5f);
    EXPECT_EQ(text_pen_y, 50.0f);
    EXPECT_EQ(progress, 4);

    // Twice the size: twice the widths, and half the size for the space.
    progress = 0;
    draw(line_of(text_ascii_codes("AB C")), &progress, Args{.size = 42});
    q = quads();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].w, 16.0f);
    EXPECT_EQ(q[0].h, 42.0f);
    EXPECT_EQ(q[1].x, 116.0f);
    // 100 + 16 + 18 + 21 = 155, the space being half of 42.
    EXPECT_EQ(q[2].x, 155.0f);
}

TEST_F(DrawTest, TypewriterFramesCarryCommandsOutOncePerProgress)
{
    // Ten codes: A and B at 0 and 1, the flag code with its parameters at 2 to 4, C and D at 5 and
    // 6, the page end at 7, E and F at 8 and 9. Progress counts these codes, while skip, limit and
    // the result count glyphs.
    const TextLine* line = line_of(text_ascii_codes("AB") + TextCodes{64, 300, 1} + text_ascii_codes("CD") +
                                   TextCodes{68} + text_ascii_codes("EF"));
    struct Frame {
        int32_t skip, limit;
        int32_t result, progress;
        size_t drawn;
        uint8_t flag;  // flag 300 after the frame; the test clears it before each one
    };
    // The order matters, as each frame starts from the progress the last one left. The limit
    // counts from the start of the line with the skipped glyphs included: skip 4 with limit 5
    // draws only E. In the last frame progress comes in as 10, past the flag code at 2, so the
    // code does not run, and goes back out as 8.
    const Frame frames[] = {
        {0, 1, 1, 1, 1, 0},         // stops at B
        {0, 2, 2, 5, 2, 1},         // the flag code between B and C runs
        {0, 3, 3, 6, 3, 0},         // ...and only then
        {0, 4, PAGE | 4, 8, 4, 0},  // the page ends at the 68, progress just past it
        {4, 5, 5, 9, 1, 0},         // the next page starts after the 68
        {4, 0, 0, 10, 2, 0},        // to its end
        {0, 0, PAGE | 4, 8, 4, 0},  // the first page again: no command runs again
    };
    int32_t progress = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "skip " << f.skip << " limit " << f.limit);
        // Without this the 1 from the second frame would still be there, and a later frame could
        // not show that the command stayed quiet.
        game_flags[300] = 0;
        EXPECT_EQ(draw(line, &progress, Args{.skip = f.skip, .limit = f.limit}), f.result);
        EXPECT_EQ(progress, f.progress);
        EXPECT_EQ(quads().size(), f.drawn);
        EXPECT_EQ(game_flags[300], f.flag);
    }
    progress = 8;
    draw(line, &progress, Args{.skip = 4});
    EXPECT_EQ(positions().front(), (Pos{100, 50})) << "a new page starts at the box origin";

    progress = 0;
    EXPECT_EQ(draw(line, &progress, Args{.limit = 2 | int32_t(TEXT_LIMIT_IGNORED_BIT)}), 2) << "bit 30 is cleared";
    // Throws away the two glyphs just drawn, so that the check for no quads below sees only the
    // call with the large skip.
    quads();
    progress = 0;
    EXPECT_EQ(draw(line, &progress, Args{.skip = 40}), 0) << "a skip past the line stops at its end";
    EXPECT_TRUE(quads().empty());
}

TEST_F(DrawTest, CommandCodes)
{
    struct Case {
        const char* label;
        TextCodes codes;
        uint8_t apply;
        // A plain function pointer, so the checks can capture nothing and look only at globals and
        // the recording.
        void (*check)();
    };
    // The codes that run with apply at 0 are 70 and 79, whereas 64 and 66 do nothing then. In the
    // last case the parameters are glyph codes on purpose: one taken for text would be drawn or
    // move the pen away from 100.
    const Case cases[] = {
        {"64 sets a flag to the value's low byte", {64, 300, 0x102}, 1, [] { EXPECT_EQ(game_flags[300], 2); }},
        {"65 does the same", {65, 301, 7}, 1, [] { EXPECT_EQ(game_flags[301], 7); }},
        {"64 without apply", {64, 300, 5}, 0, [] { EXPECT_EQ(game_flags[300], 0); }},
        {"a flag past the table is ignored", {64, 4096, 1, 65, 0xFFFF, 1}, 1,
         [] { EXPECT_EQ(game_flags[4095], 0); }},
        {"66 gives an item", {66, 12}, 1, [] { EXPECT_EQ(text_last_item_given, 12); }},
        {"66 without apply", {66, 12}, 0, [] { EXPECT_EQ(text_last_item_given, 0); }},
        {"70 asks for a follow-up", {70, 9}, 0,
         [] {
             EXPECT_EQ(text_follow_up_pending, 1);
             EXPECT_EQ(text_follow_up_value, 9);
         }},
        {"79 marks the ending", {79, 0}, 0, [] { EXPECT_EQ(flag_words[3], 0x20000u); }},
        {"67, 72, 73, 75, 76 and 78 only skip their parameters",
         {67, A, 72, A, 73, A, 75, A, 76, A, A, A, A, A, A, 78, 2, A, A}, 1,
         [] {
             EXPECT_TRUE(quads().empty());
             EXPECT_EQ(text_pen_x, 100.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both resets are needed for every case: the cases without apply expect 0 in the same flag
        // and the same last item that an earlier case has set.
        flags_reset();
        text_draw_reset();
        int32_t progress = 0;
        draw(line_of(c.codes), &progress, Args{.apply = c.apply});
        c.check();
        // Progress passes a command and its parameters even when the command is switched off or
        // its flag number is out of range.
        EXPECT_EQ(progress, int32_t(c.codes.size()));
    }
}

TEST_F(DrawTest, FlagsSetToOneByATextLogTheirMessages)
{
    // Text 6: flag 300 has message 41, flag 301 message 42.
    use_base({{}, {}, {}, {}, {}, {},
              text_join_lines({text_number_list({300, 41}), text_number_list({301, 42}), {}})});
    // The log needs its storage before a text can add a message to it.
    scriptdata_log_alloc();
    std::vector<uint16_t> image;
    TextTable lines{};
    // These lines go into a table of their own, since line_of() would replace the base table and
    // with it the message list in text 6.
    install(lines, image, {{64, 300, 1, 64, 301, 2}});
    int32_t progress = 0;
    draw(&lines.entries[0].lines[0], &progress);
    EXPECT_EQ(game_flags[301], 2);
    ASSERT_EQ(message_log_count, 1) << "a flag set to 2 logs nothing";
    EXPECT_EQ(message_log_ids[0], 41);

    // With this bit set, flag 301 still becomes 1, but its message 42 is not logged and the count
    // stays at 1.
    flag_words[1] = 0x20000;  // a saved game being restored
    install(lines, image, {{64, 301, 1}});
    progress = 0;
    draw(&lines.entries[0].lines[0], &progress);
    EXPECT_EQ(game_flags[301], 1);
    EXPECT_EQ(message_log_count, 1);
}

TEST_F(DrawTest, ItemCodeGivesItsItemThroughTheInventory)
{
    int16_t counts[INV_ITEM_COUNT] = {};
    uint8_t equipment[EQUIPMENT_TABLE_SIZE] = {};
    // The inventory works directly on these local arrays. They are gone once the body returns,
    // while TearDown still runs the resets, so both pointers are cleared at the end.
    inv_counts = counts;
    equipment_table = equipment;
    int32_t progress = 0;
    draw(line_of({66, 60, 66, 60}), &progress);
    // The same code twice in a line gives the item twice.
    EXPECT_EQ(counts[60], 2);
    inv_counts = nullptr;
    equipment_table = nullptr;
}

TEST_F(DrawTest, PopupsAreAskedForOncePerGame)
{
    const TextLine* line = line_of({71, 3, A, 71, 40, 71, 0xFFFF});
    // -1 stands for no request. After the draw it must be 3: the later numbers 40 and 0xFFFF may
    // not overwrite it.
    popup_pending = -1;
    int32_t progress = 0;
    draw(line, &progress);
    EXPECT_EQ(popup_pending, 3);
    EXPECT_EQ(marker_table[3], 1);
    popup_pending = -1;
    // Going back to 0 makes the code run a second time, so it is the marker that holds the pop-up
    // back and not the progress.
    progress = 0;
    draw(line, &progress);
    EXPECT_EQ(popup_pending, -1) << "marked already";

    marker_table[3] = 0;
    draw(line, &progress, Args{.font = 1});
    EXPECT_EQ(popup_pending, -1) << "the second atlas asks for no pop-up";
    for (int i = 0; i < TEXT_MARKER_COUNT; i++)
        EXPECT_EQ(marker_table[i], 0) << "numbers past the markers are ignored: " << i;
}

TEST_F(DrawTest, ColourCodeChangesTheRestAtOnceAndStays)
{
    use_base({{A, 74, 200, 40, 0x1FF, B}, {C}});
    const TextLine* line = text_get_line(0, 0);
    text_colour[3] = 128;
    // Ten is past all six codes of this line, so a command tied to progress would be passed over.
    int32_t progress = 10;  // the commands were carried out before: 74 runs all the same
    draw(line, &progress);
    std::vector<TextQuad> q = quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].colour, 0x80000000u);
    // 200, 40 and 0x1FF become C8, 28 and FF, and the alpha of 128 stays in front as 80.
    EXPECT_EQ(q[1].colour, 0x80C828FFu) << "low bytes, alpha kept";
    draw(text_get_line(1, 0), &progress);
    EXPECT_EQ(quads()[0].colour, 0x80C828FFu) << "the colour stays for later calls";

    text_ready = 0;
    text_set_colour(0, 0, 0, 0);
    draw(line, &progress);
    // Quad 1 is the B after the colour code, so it would show C828FF if the code had worked.
    EXPECT_EQ(quads()[1].colour, OPAQUE_BLACK) << "no colour changes before the texts are ready";
}

TEST_F(DrawTest, InsertedLinesContinueFromThePen)
{
    // Text 1 line 1: "CD"; line 2 inserts itself.
    use_base({text_ascii_codes("AB") + TextCodes{77, 1, 64, 300, 1} + text_ascii_codes("E"),
              text_join_lines({{}, text_ascii_codes("CD") + TextCodes{64, 301, 1}, {A, 77, 2}})});
    int32_t progress = 0;
    EXPECT_EQ(draw(text_get_line(0, 0), &progress), 0);
    // B ends at 117 and the inserted C starts at 118. D follows at 128 and ends at 139, where E
    // goes on without a further pixel.
    const std::vector<Pos> want = {{100, 50}, {108, 50}, {118, 50}, {128, 50}, {139, 50}};
    EXPECT_EQ(positions(), want) << "C one pixel behind B, E behind D";
    EXPECT_EQ(game_flags[300], 1);
    EXPECT_EQ(game_flags[301], 0) << "an inserted line's commands are off";
    // Only the codes of the outer line count here: eight, however long the inserted line is.
    EXPECT_EQ(progress, 8);

    // A line that inserts itself stops after four levels.
    use_base({{77, 2}, text_join_lines({{}, {}, {A, 77, 2}})});
    progress = 0;
    draw(text_get_line(0, 0), &progress);
    // Each level draws one A before it inserts the line again, so the number of quads is the
    // number of levels.
    EXPECT_EQ(quads().size(), size_t(TEXT_INSERT_DEPTH));
}

TEST_F(DrawTest, BreaksAndPages)
{
    struct Case {
        const char* label;
        TextCodes codes;
        Args args;
        int32_t result, progress;
        std::vector<Pos> drawn;
    };
    // The box starts at 50, so with a height of 30 the next line, at 80, is already at the bottom
    // and the page ends with progress past the break. Code 10 is different: progress stays on it,
    // at 1.
    const Case cases[] = {
        {"69 breaks the line", {A, 69, B}, {}, 0, 3, {{100, 50}, {100, 80}}},
        {"68 in page mode 1 is a line break", {A, 68, B}, {.page_mode = 1}, 0, 3, {{100, 50}, {100, 80}}},
        {"68 in page mode 0 ends the page", {A, 68, B}, {}, PAGE | 1, 2, {{100, 50}}},
        {"69 whose line starts at the bottom", {A, 69, B}, {.box_height = 30}, PAGE | 1, 2, {{100, 50}}},
        {"10 ends the line", {A, 10, B}, {}, 0, 1, {{100, 50}}},
        // A reaches 108: the space takes the pen to 118.5, past the right edge 118.
        {"a space at the right edge starts a line and is not drawn", {A, 32, B}, {.box_width = 18}, 0, 3,
         {{100, 50}, {100, 80}}},
        {"a space whose line starts at the bottom", {A, 32, B}, {.box_width = 18, .box_height = 30}, PAGE | 1, 2,
         {{100, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Breaks written in the text behave the same in both wrapping modes, so there is one
        // expectation for both.
        for (uint8_t lang : {0, 1}) {
            language_index = lang;
            int32_t progress = 0;
            // Over the codes as they stand, so that a 10 can have codes after it.
            const TextLine line = raw_line(c.codes);
            EXPECT_EQ(draw(&line, &progress, c.args), c.result) << "language " << int(lang);
            EXPECT_EQ(progress, c.progress) << "language " << int(lang);
            EXPECT_EQ(positions(), c.drawn) << "language " << int(lang);
        }
    }
}

// ---- wrapping ----

struct WrapCase {
    const char* label;
    TextCodes codes;
    Args args;
    std::vector<Pos> by_word, by_glyph;  // language 0, language 1
};

// Draws each case once per language from progress 0. Reading the positions empties the recording,
// so the first language's glyphs do not get into the second's.
void run_wrap_cases(DrawTest& t, const WrapCase* cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const WrapCase& c = cases[i];
        SCOPED_TRACE(c.label);
        for (uint8_t lang : {0, 1}) {
            language_index = lang;
            int32_t progress = 0;
            draw(t.line_of(c.codes), &progress, c.args);
            EXPECT_EQ(DrawTest::positions(), lang == 1 ? c.by_glyph : c.by_word) << "language " << int(lang);
        }
    }
}

TEST_F(DrawTest, WordsWrapWholeAndJapaneseGlyphByGlyph)
{
    // The values are width, height, x and y. This one covers x 90 to 120 and y 75 to 115, so the
    // first line (50 to 71) is clear of it, and C on the line at 80 starts at 121, one pixel past
    // its right edge.
    static const TextAvoidRect left_block{30, 40, 90, 75};
    // Covers x 150 to 170 and y 85 to 95. Six B are 54 wide and would reach 154 on the line at 80,
    // so the word moves on to 110. By glyph, five fit up to 145 and only the sixth moves.
    static const TextAvoidRect right_block{20, 10, 150, 85};
    // In the first case the right edge is 140. C runs from 127.5 to 137.5 and fits, but D would
    // end at 148.5: by glyph D wraps alone, by word it takes C along.
    const WrapCase cases[] = {
        {"right edge", text_ascii_codes("AB CD"), {.box_width = 40},
         {{100, 50}, {108, 50}, {100, 80}, {110, 80}},
         {{100, 50}, {108, 50}, {127, 50}, {100, 80}}},
        {"first line 2: two breaks move back to x only and hide what came before", {A, 69, B, 69, C},
         {.first_line = 2}, {{100, 50}}, {{100, 50}}},
        {"hidden 3 draws from the fourth glyph at the same places", text_ascii_codes("ABCDE"), {.hidden = 3},
         {{127, 50}, {138, 50}}, {{127, 50}, {138, 50}}},
        {"a break onto the avoid rectangle starts right of it", {A, B, 69, C}, {.avoid = &left_block},
         {{100, 50}, {108, 50}, {121, 80}}, {{100, 50}, {108, 50}, {121, 80}}},
        {"words skip a line on the rectangle, glyphs wrap one by one", text_ascii_codes("A") + TextCodes{69} +
                                                                          text_ascii_codes("BBBBBB"),
         {.avoid = &right_block},
         {{100, 50}, {100, 110}, {109, 110}, {118, 110}, {127, 110}, {136, 110}, {145, 110}},
         {{100, 50}, {100, 80}, {109, 80}, {118, 80}, {127, 80}, {136, 80}, {100, 110}}},
        {"offsets move glyphs in glyph-by-glyph mode only", text_ascii_codes("A"), {.offset_x = 3, .offset_y = 4},
         {{100, 50}}, {{103, 54}}},
    };
    run_wrap_cases(*this, cases, std::size(cases));
}

TEST_F(DrawTest, TooLittleRoomFillsTheBox)
{
    // By glyph, each glyph wraps once and is drawn until a line starts at the
    // bottom (150); by word, a word wider than the box is never drawn.
    int32_t progress = 0;
    language_index = 1;
    // D is 11 wide in a box of 10 and is still drawn after its one wrap, at 140. E would need a
    // line at 170, past the bottom at 150, so the box is full with four glyphs counted.
    EXPECT_EQ(draw(line_of(text_ascii_codes("ABCDEFGH")), &progress, Args{.box_width = 10, .box_height = 100}),
              FULL | 4);
    EXPECT_EQ(progress, 4);
    EXPECT_EQ(positions(), (std::vector<Pos>{{100, 50}, {100, 80}, {100, 110}, {100, 140}}));

    language_index = 0;
    progress = 0;
    // The word is 8 + 9 + 10 + 11 = 38 wide and fits on no line, so the count and the progress
    // both stay at 0.
    EXPECT_EQ(draw(line_of(text_ascii_codes("ABCD")), &progress, Args{.box_width = 10, .box_height = 100}), FULL);
    EXPECT_EQ(progress, 0);
    EXPECT_TRUE(quads().empty());

    // Lines that do not move down cannot hold the word either; the call ends.
    EXPECT_EQ(draw(line_of(text_ascii_codes("ABCD")), &progress, Args{.box_width = 10, .pitch = 0}), FULL);
}

TEST_F(DrawTest, AtlasBlendAndFiltering)
{
    const TextLine* line = line_of(text_ascii_codes("AB"));
    int32_t progress = 0;
    draw(line, &progress, Args{.font = 2, .blend = 4});
    // Has to be copied before quads() empties the recording, since the texture and the filters are
    // looked up in it below.
    std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
    std::vector<TextQuad> q = quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_GT(q[0].u0, q[0].u1) << "font 2 is mirrored";
    EXPECT_EQ(gx_blend_preset, 4);
    GpuTexture* bound = nullptr;
    std::vector<uint32_t> min_filters;
    for (const GpuRecordedCommand& c : all) {
        if (c.op == GpuOp::set_texture)
            bound = c.texture;
        if (c.op == GpuOp::set_sampler_state && c.b == GPU_SAMP_MINFILTER)
            min_filters.push_back(c.c);
    }
    EXPECT_EQ(bound, text_font_textures[FONT_SPRITE_ATLAS1].d3d_texture);
    // Exactly two changes, with point filtering put back at the end for whatever draws next.
    EXPECT_EQ(min_filters, (std::vector<uint32_t>{GPU_TEXF_LINEAR, GPU_TEXF_POINT})) << "linear while drawing";
}

TEST_F(DrawTest, ClipRectangleIsSetAgainForEveryGlyph)
{
    gx_set_clip_rect(110, 40, 50, 30);
    // Drops what setting the rectangle recorded, so the viewports seen below come from the text
    // call itself.
    gpu_recording_clear();
    int32_t progress = 0;
    draw(line_of(text_ascii_codes("AB")), &progress);
    int draws = 0;
    GpuViewport last{};
    for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
        // Keeps the viewport in force at each draw. It starts as zeros, so a draw before any
        // viewport was set would fail the checks.
        if (c.op == GpuOp::set_viewport)
            last = c.viewport;
        if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive) {
            draws++;
            EXPECT_EQ(last.x, 110u);
            EXPECT_EQ(last.y, 40u);
            EXPECT_EQ(last.width, 50u);
            EXPECT_EQ(last.height, 30u);
        }
    }
    // Text lines make one draw call per glyph, unlike the single batch of a glyph run.
    EXPECT_EQ(draws, 2);
    gx_reset_clip_rect();
}

TEST_F(DrawTest, GlyphsPastTheWidthFileTakeNoRoom)
{
    use_glyphs(66);  // 'A' is the last glyph "grif.dat" knows
    int32_t progress = 0;
    EXPECT_EQ(draw(line_of({A, B, 0xFFFF, A}), &progress), 0);
    // B and 0xFFFF have no placement, so they are neither drawn nor move the pen, and the second A
    // follows right after the first, at 108.
    EXPECT_EQ(positions(), (std::vector<Pos>{{100, 50}, {108, 50}}));
    glyph_widths = nullptr;
    glyph_widths_size = 0;
    // Without any placement data a glyph still uses up the limit, so a typewriter keeps its pace
    // even when nothing can be drawn.
    EXPECT_EQ(draw(line_of(text_ascii_codes("AB")), &progress, Args{.limit = 1}), 1) << "still counted";
    EXPECT_TRUE(quads().empty());
}

TEST_F(DrawTest, GlyphRunIsOneBlackBatch)
{
    // A colour other than black, to show that the run does not take over the text colour.
    text_set_colour(200, 0, 0, 0);
    const uint16_t run[] = {A, 0xFFFF, B};
    // The result is the x after the last glyph. At size 42 the widths double to 16 and 18, and
    // 0xFFFF adds nothing.
    EXPECT_EQ(text_draw_glyph_run(run, 3, 10, 20, 0.5f, 42), 10.0f + 16.0f + 18.0f);
    std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
    std::vector<TextQuad> q = quads();
    ASSERT_EQ(q.size(), 2u);
    int primitives = 0;
    for (const GpuRecordedCommand& c : all)
        primitives += c.op == GpuOp::draw_indexed_primitive || c.op == GpuOp::draw_primitive;
    EXPECT_EQ(primitives, 1);
    EXPECT_EQ(q[1].x, 26.0f);
    EXPECT_EQ(q[1].w, 18.0f);
    EXPECT_EQ(q[1].h, 42.0f);
    EXPECT_EQ(q[0].colour, OPAQUE_BLACK);
}

TEST_F(DrawTest, PlainStringsWrapByWordOrByCharacter)
{
    ASSERT_TRUE(gx_create_font());
    // The colour is kept in this block, so it must exist before the colour is set.
    text_alloc_work_block();
    text_set_ascii_colour(10, 20, 30);
    EXPECT_EQ(text_ascii_work->colorref, 0x001E140Au) << "blue high, red low";
    // Puts the right edge for wrapping at 100. By word, EFG would run from 82 to 124 and wraps; by
    // character, the first five end at 90 and the second space would reach 106.
    gx_set_clip_rect(0, 0, 100, 480);
    struct Case {
        uint8_t lang;
        const char* text;
        // Both are the y below the last line: 20 plus 24 for each line, so 68 is two lines and 92
        // is three.
        int32_t drawn_y, measured_y;
    };
    const Case cases[] = {
        // By word: "AB" and "CD" fit (14 a character, 8 a space), "EFG" wraps;
        // measured at 16 for everything, "CD" wraps too.
        {0, "AB CD EFG", 20 + 24 + 24, 20 + 48 + 24},
        // By character: 16 each, the second space wraps.
        {1, "AB CD EFG", 20 + 24 + 24, 20 + 24 + 24},
        {1, "AB\nC", 20 + 24 + 24, 20 + 24 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        language_index = c.lang;
        // This test never calls quads(), so it has to empty the recording itself or the count
        // would include the case before.
        gpu_recording_clear();
        EXPECT_EQ(text_draw_ascii(10, 20, c.text), c.drawn_y);
        EXPECT_EQ(gx_font_colour, 0xFF0A141Eu);
        int glyphs = 0;
        // Plain strings take one draw call per visible character, so counting the calls counts the
        // characters.
        for (const GpuRecordedCommand& cmd : gpu_recorded_commands())
            glyphs += cmd.op == GpuOp::draw_primitive;
        int visible = 0;
        for (const char* p = c.text; *p; p++)
            visible += *p != ' ' && *p != '\n';
        EXPECT_EQ(glyphs, visible) << "spaces and line ends draw nothing";
        EXPECT_EQ(text_measure_ascii(c.text, 10, 20), c.measured_y);
    }
    gx_reset_clip_rect();
    gx_release_font();
}

}  // namespace
