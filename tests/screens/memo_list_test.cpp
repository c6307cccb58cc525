// The memo list drawn from an owner's draw on the object bench (the recording
// executor): stripes that follow the entry numbers, the numbers 01 to 20, empty
// entries, where an entry was recorded, a recorded line cut with its mark, the
// option strip that always ends at x 610, the glow's cycle, and the open entry
// of page 3 with its picture and its lines. Colour codes of the texts change
// none of the colours.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/task.h"
#include "player/equip.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screen_window.h"
#include "screens/memo_list.h"
#include "player/progress.h"

namespace {

constexpr int RECORDED_TEXT = 9;  // lines: the place names, then the recorded texts
constexpr float SHEET_SIZE = 1024.0f;

// A texel position on a 1024 x 1024 sheet from a vertex, the 0.4 inset undone.
float texel(float uv)
{
    return std::round((uv * SHEET_SIZE - 0.4f) * 10.0f) / 10.0f;
}

void list_owner_create(Task* t)
{
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = [](Task* o) { menu_draw_entry_list(o, o->ints[0]); };
}

void entry_owner_create(Task* t)
{
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_draw_memo_entry;
}

struct MemoListTest : ScreenWindowTest {
    Task* owner = nullptr;

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        std::vector<TextCodes> e = screen_texts();
        e.resize(10);
        e[RECORDED_TEXT] = text_join_lines({
            text_ascii_codes("F"), text_ascii_codes("G"), text_ascii_codes("J"),
            text_ascii_codes("AB CD"),                                       // 3: short
            text_ascii_codes("WWWWW WWWWW WWWWW WWWWW WWWWW WWWWW WWWWW WWWWW WWWWW WWWWW"),  // 4: 600 pixels
            text_ascii_codes("AB") + TextCodes{74, 200, 0, 0} + text_ascii_codes("CD"),  // 5: a colour code
        });
        use_screen_texts(e);
        progress_alloc();
        for (int i = 0; i < 2; i++) {
            GpuTexture* tex = gpu_create_texture(256, 256, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
            slate_textures[i] = TextureRecord{tex, 256, 256};
            sprite_init_on_texture(&slate_sprites[i], &slate_textures[i]);
            bench.name_texture(tex, i == 0 ? "slate00.png" : "slate01.png");
        }
    }
    void TearDown() override
    {
        for (TextureRecord& r : slate_textures)
            tex_release(&r);
        ScreenWindowTest::TearDown();
    }
    Task* list(int32_t variant = MEMO_LIST_RECORDING, int32_t first_row = 0, int32_t cursor = 0)
    {
        owner = bench.create(26, list_owner_create, {.ints = {variant}});
        owner->work[MEMO_WORK_FIRST_ROW] = first_row;
        owner->work[MEMO_WORK_CURSOR_ROW] = cursor;
        for (int i = MEMO_WORK_OPTION; i <= MEMO_WORK_GLOW_FRAME; i++)
            owner->work[i] = 0;
        owner->floats[MEMO_FLOAT_THUMB_Y] = 74.0f;
        return owner;
    }
    static void record(int n, int32_t line, uint8_t kind = 0, int32_t text = RECORDED_TEXT)
    {
        ASSERT_TRUE(world_set_marker_entry(n, kind, uint16_t(line), uint16_t(text), RECORDED_TEXT, RECORDED_TEXT, 0,
                                           true));
    }
    // What each row showed in the last frame, in the colour given, by row.
    std::vector<std::string> rows_in(uint32_t colour) const
    {
        std::vector<std::string> out(MEMO_LIST_ROWS);
        for (const DrawnGlyph& g : glyphs()) {
            const int row = int((g.y - 74.0f) / 50.0f);
            if (g.colour == colour && g.y >= 74.0f && row < MEMO_LIST_ROWS)
                out[size_t(row)] += g.c;
        }
        return out;
    }
    // The menu sheet's quads of the last frame: draw d, by its texel rectangle's corner.
    const BenchDraw* menu_draw(size_t d) const
    {
        const auto on = draws_on("01menu.png");
        return d < on.size() ? on[d] : nullptr;
    }
};

TEST_F(MemoListTest, StripesFollowTheEntryNumbersAndTheCursorRowLiesOnTheCursor)
{
    for (int first : {0, 1, 13}) {
        SCOPED_TRACE(first);
        list(MEMO_LIST_RECORDING, first, 4);
        step();
        const BenchDraw* frame = menu_draw(0);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->quad_count(), 17u);
        for (int i = 0; i < 8; i++) {
            const GpuVertex* q = frame->quad(size_t(6 + i));
            EXPECT_EQ(texel(q[0].v), (first + i) % 2 == 0 ? 42.0f : 62.0f) << "stripe " << i;
            EXPECT_EQ(q[0].y, 74.0f + 50.0f * float(i));
            EXPECT_EQ(q[1].x - q[0].x, 596.0f);
        }
        const GpuVertex* cursor = frame->quad(14);
        EXPECT_EQ(texel(cursor[0].v), 100.0f);
        EXPECT_EQ(cursor[0].y, 74.0f + 200.0f);
        task_kill(owner);
    }
}

TEST_F(MemoListTest, RowsShowTheirNumberAndAnEmptyEntryOnlyItsMark)
{
    record(14, 3);
    list(MEMO_LIST_RECORDING, 13);
    step();
    const std::vector<std::string> label = rows_in(LABEL_COLOUR);
    const std::vector<std::string> recorded = rows_in(RECORDED_COLOUR);
    for (int i = 0; i < MEMO_LIST_ROWS; i++) {
        char number[3];
        std::snprintf(number, sizeof number, "%02d", 14 + i);
        if (i == 1) {
            EXPECT_EQ(label[size_t(i)], std::string("E") + number + "J:F") << "the place's line 2, the area's line 0";
            EXPECT_EQ(recorded[size_t(i)], "ABCD");
        } else {
            EXPECT_EQ(label[size_t(i)], std::string("E") + number + "-") << "row " << i;
            EXPECT_EQ(recorded[size_t(i)], "");
        }
    }
    // In the second language the place name is its line 1.
    language_index = 1;
    step();
    EXPECT_EQ(rows_in(LABEL_COLOUR)[1], "E15G:F");
}

TEST_F(MemoListTest, ALongRecordedLineIsCutAndMarkedTwiceAndItsColourCodesAreIgnored)
{
    record(0, 4);
    record(1, 5);
    record(2, 3);
    list();
    step();
    const std::vector<std::string> recorded = rows_in(RECORDED_COLOUR);
    const std::string& cut = recorded[0];
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut.substr(cut.size() - 2), "++");
    const size_t shown = cut.size() - 2;
    // Words of 50 pixels and spaces of 10.5: nine fit in 546 pixels, the tenth does not.
    EXPECT_EQ(cut.substr(0, shown), std::string(45, 'W'));
    EXPECT_EQ(recorded[1], "ABCD") << "a colour code in the text changes nothing";
    EXPECT_EQ(recorded[2], "ABCD") << "one that fits has no mark";
    EXPECT_EQ(text_ready, 1) << "colour codes are on again after the list";
}

TEST_F(MemoListTest, TheOptionStripAlwaysEndsAtX610AndGrowsToTheLeft)
{
    float left[2] = {};
    for (int32_t variant : {MEMO_LIST_MENU, MEMO_LIST_RECORDING}) {
        SCOPED_TRACE(variant);
        list(variant, 0, 2);
        step();
        const BenchDraw* strip = menu_draw(1);
        ASSERT_NE(strip, nullptr);
        float lo = 1e9f, hi = -1e9f;
        for (const GpuVertex& v : strip->vertices) {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
            EXPECT_TRUE(v.y == 162.0f || v.y == 178.6f || v.y == 179.0f || v.y == 195.6f) << v.y;
        }
        EXPECT_NEAR(hi, 609.6f, 0.01f);
        left[variant] = lo;
        task_kill(owner);
    }
    // "rr" is wider than "ss" at size 17: the menu's strip starts further left.
    EXPECT_LT(left[MEMO_LIST_MENU], left[MEMO_LIST_RECORDING]);
}

TEST_F(MemoListTest, TheChosenOptionIsInTheDefaultColourWithTheGlowThatCyclesEightFramesOfThreeDraws)
{
    list(MEMO_LIST_RECORDING, 0, 0);
    std::vector<float> rows;
    for (int d = 0; d < 28; d++) {
        step();
        const BenchDraw* glow = menu_draw(2);
        ASSERT_NE(glow, nullptr);
        ASSERT_EQ(glow->quad_count(), 2u);
        rows.push_back(texel(glow->quad(0)[0].v));
    }
    const float cycle[8] = {110, 140, 170, 200, 230, 200, 170, 140};
    // The first frame shows for two draws from the start state, every other one for three.
    EXPECT_EQ(rows[0], 110.0f);
    EXPECT_EQ(rows[1], 110.0f);
    for (int d = 2; d < 28; d++)
        EXPECT_EQ(rows[size_t(d)], cycle[((d - 2) / 3 + 1) % 8]) << "draw " << d + 1;
    EXPECT_EQ(text_in(DEFAULT_COLOUR), "ss");
    owner->work[MEMO_WORK_OPTION] = 1;
    step();
    EXPECT_EQ(text_in(DEFAULT_COLOUR), "ttt");
}

TEST_F(MemoListTest, TheTitleNamesAllEntriesWithItem90)
{
    list();
    step();
    EXPECT_EQ(text_in(LABEL_COLOUR).substr(0, 1), "T");
    EXPECT_EQ(text_in(LABEL_COLOUR).substr(1, 1), "E");
    ASSERT_TRUE(inv_equip(MEMO_ITEM_ALL_ENTRIES));
    step();
    EXPECT_EQ(text_in(LABEL_COLOUR).substr(0, 4), "T:UE");
}

TEST_F(MemoListTest, TheOpenEntryShowsItsPictureWithTheTextFlowingAroundIt)
{
    // Conversation texts 10 to 13: line 1 the kind and picture, line 2 the
    // region, line 3 where it goes.
    std::vector<TextCodes> e = screen_texts();
    e.resize(14);
    const TextCodes text = text_ascii_codes("AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA");
    for (int k = 0; k < 4; k++) {
        const uint16_t picture[4] = {1, 2, 0, 3};
        e[size_t(10 + k)] = text_join_lines({text, text_number_list({1, picture[k]}),
                                             text_number_list({5, 6, 100, 60}), text_number_list({200, 20})});
    }
    use_screen_texts(e);
    const struct {
        int32_t text;
        const char* slate;  // null: no picture
    } cases[] = {{10, "slate00.png"}, {11, "slate01.png"}, {12, nullptr}, {13, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        record(0, 0, 1, c.text);
        owner = bench.create(26, entry_owner_create);
        owner->work[MEMO_WORK_OPEN_ENTRY] = 0;
        owner->work[MEMO_WORK_FIRST_LINE] = 0;
        step();
        const auto slates = draws_on(c.slate ? c.slate : "slate00.png");
        const size_t other = draws_on("slate01.png").size() + draws_on("slate00.png").size();
        if (!c.slate) {
            EXPECT_EQ(other, 0u);
        } else {
            ASSERT_EQ(slates.size(), 1u);
            const GpuVertex* q = slates[0]->quad(0);
            EXPECT_EQ(q[0].x, 218.0f);
            EXPECT_EQ(q[0].y, 60.0f);
            EXPECT_NEAR(q[0].u * 256.0f, 5.4f, 0.01f);
            EXPECT_EQ(q[0].colour, 0x8C1E2832u) << "the label colour at alpha 140";
        }
        // Words keep clear of the picture (x 218..318, y 60..120): the first line's
        // fifth word would reach into it.
        std::map<float, int> per_line;
        for (const DrawnGlyph& g : glyphs())
            if (g.c == 'A')
                per_line[g.y]++;
        EXPECT_EQ(per_line[44.0f], c.slate ? 16 : 32);
        task_kill(owner);
    }
}

TEST_F(MemoListTest, AnOpenTextEntrySkipsItsFirstLinesAndTellsWhenMoreFollow)
{
    std::vector<TextCodes> e = screen_texts();
    e.resize(11);
    // Twenty words of 40 letters: one a line.
    TextCodes long_text;
    for (int i = 0; i < 20; i++)
        long_text = long_text + text_ascii_codes(std::string(40, char('A' + i)) + " ");
    e[10] = text_join_lines({long_text});
    use_screen_texts(e);
    record(0, 0, 0, 10);
    owner = bench.create(26, entry_owner_create);
    owner->work[MEMO_WORK_OPEN_ENTRY] = 0;
    for (int first : {0, 1, 8}) {
        SCOPED_TRACE(first);
        owner->work[MEMO_WORK_FIRST_LINE] = first;
        step();
        std::map<float, char> line_at;
        for (const DrawnGlyph& g : glyphs())
            if (g.y >= 44.0f && g.y < 424.0f)
                line_at[g.y] = g.c;
        ASSERT_FALSE(line_at.empty());
        EXPECT_EQ(line_at.begin()->first, 44.0f);
        EXPECT_EQ(line_at.begin()->second, char('A' + first));
        const bool more = first + 13 < 20;
        EXPECT_EQ((uint32_t(owner->work[MEMO_WORK_RESULT]) & 0x40000000u) != 0, more);
        // The stripes scroll with the lines.
        const BenchDraw* stripes = menu_draw(0);
        ASSERT_NE(stripes, nullptr);
        EXPECT_EQ(texel(stripes->quad(1)[0].v), first % 2 == 0 ? 42.0f : 62.0f);
        EXPECT_EQ(texel(stripes->quad(0)[0].v), first % 2 == 0 ? 62.0f : 42.0f);
    }
}

}  // namespace
