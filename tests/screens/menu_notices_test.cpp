// Page 6 of the in-game menu, the notices met: the rows the keys reach, the
// eased highlight, the choice, and the rows drawn.
#include <cmath>

#include "data/text.h"
#include "data/text_draw.h"
#include "data/text_env.h"
#include "player/player.h"
#include "player/progress.h"
#include "screens/menu_notices.h"
#include "screens/menu_page_bench.h"
#include "support/text_writer.h"

namespace {

constexpr uint8_t ITEM_NOTICES = 93;

struct MenuNoticesTest : MenuPageTest {
    void SetUp() override
    {
        MenuPageTest::SetUp();
        equip({ITEM_NOTICES});
        menu_effect_choice = -1;
    }
    void TearDown() override
    {
        std::memset(marker_table, 0, sizeof marker_table);
        menu_effect_choice = -1;
        MenuPageTest::TearDown();
    }
    static void met(std::initializer_list<int> notices)
    {
        std::memset(marker_table, 0, sizeof marker_table);
        for (int n : notices)
            marker_table[n] = 1;
    }
};

struct RowCase {
    const char* what;
    std::vector<int> met;
    int choice;  // on opening
    std::vector<int> keys;
    int row;
    int moves;
};

TEST_F(MenuNoticesTest, MovesSkipNoticesNotMetAndRowZeroIsAlwaysReached)
{
    const RowCase cases[] = {
        {"down to the next met notice", {2, 5}, -1, {ACTION_DOWN}, 3, 1},
        {"down twice", {2, 5}, -1, {ACTION_DOWN, ACTION_DOWN}, 6, 2},
        {"down with none below stays, silent", {2, 5}, 5, {ACTION_DOWN}, 6, 0},
        {"up skips to row 0", {5}, 5, {ACTION_UP}, 0, 1},
        {"up at row 0 is silent", {5}, -1, {ACTION_UP}, 0, 0},
        {"down from row 10 is silent", {9}, 9, {ACTION_DOWN}, 10, 0},
        {"nothing met: down is silent", {}, -1, {ACTION_DOWN}, 0, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        met({});
        for (int n : c.met)
            marker_table[n] = 1;
        menu_effect_choice = c.choice;
        Task* m = open_page(MENU_PAGE_NOTICES);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->work[MENU_NOTICE_WORK_ROW], c.choice + 1);
        EXPECT_FLOAT_EQ(m->floats[MENU_NOTICE_FLOAT_BAR_Y], 100.0f + 28.0f * float(c.choice + 1));
        const size_t before = sounds_now();
        for (int key : c.keys) {
            press(key);
            step(9);
        }
        EXPECT_EQ(m->work[MENU_NOTICE_WORK_ROW], c.row);
        EXPECT_EQ(int(sounds_since(before).size()), c.moves);
        press(ACTION_CANCEL);
        step(8);
        ASSERT_EQ(menu(), nullptr);
    }
}

TEST_F(MenuNoticesTest, TheBarEasesInNineFramesFromWhereItIsAndConfirmAtRestChooses)
{
    met({0, 3});
    Task* m = open_page(MENU_PAGE_NOTICES);
    ASSERT_NE(m, nullptr);
    step_with({ACTION_DOWN});
    // Frame 1 of the move to row 1 (y 128) from 100.
    EXPECT_NEAR(m->floats[MENU_NOTICE_FLOAT_BAR_Y], 100.0f + 28.0f * std::sin(10.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_EQ(m->work[MENU_NOTICE_WORK_AT_REST], 0);
    // A confirm during the move chooses nothing.
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(menu_effect_choice, -1);
    step();
    // Down again in the middle of the move: from where the bar is to row 4 (y 212).
    const float from = m->floats[MENU_NOTICE_FLOAT_BAR_Y];
    step_with({ACTION_DOWN});
    EXPECT_FLOAT_EQ(m->floats[MENU_NOTICE_FLOAT_START_Y], from);
    EXPECT_FLOAT_EQ(m->floats[MENU_NOTICE_FLOAT_DISTANCE], 212.0f - from);
    step(7);
    EXPECT_EQ(m->work[MENU_NOTICE_WORK_AT_REST], 0);
    step();
    EXPECT_EQ(m->work[MENU_NOTICE_WORK_AT_REST], 1);
    EXPECT_FLOAT_EQ(m->floats[MENU_NOTICE_FLOAT_BAR_Y], 212.0f);
    const size_t before = sounds_now();
    press(ACTION_CONFIRM);
    EXPECT_EQ(menu_effect_choice, 3);
    EXPECT_EQ(sounds_since(before), std::vector<int>{PAGE_SOUND_CONFIRM});
    // Row 0 chooses none, with the same sound.
    press(ACTION_UP);
    step(9);
    press(ACTION_UP);
    step(9);
    ASSERT_EQ(m->work[MENU_NOTICE_WORK_ROW], 0);
    press(ACTION_CONFIRM);
    EXPECT_EQ(menu_effect_choice, -1);
    EXPECT_EQ(sounds_of(PAGE_SOUND_CONFIRM), 2);
}

TEST_F(MenuNoticesTest, MetNoticesKeepTheirRowsAndTheChosenOneHasItsColour)
{
    met({0, 4, 9});
    menu_effect_choice = 4;
    ASSERT_NE(open_page(MENU_PAGE_NOTICES), nullptr);
    step();
    EXPECT_EQ(text_in(PAGE_TITLE_COLOUR), "T");
    EXPECT_EQ(text_in(PLAIN), "Haj");
    EXPECT_EQ(text_in(PAGE_CHOSEN_COLOUR), "e");
    for (auto [c, y] : {std::pair{'a', 130.0f}, {'e', 242.0f}, {'j', 382.0f}}) {
        DrawnGlyph g{};
        ASSERT_TRUE(glyph_at(c, &g));
        EXPECT_FLOAT_EQ(g.x, 103.0f);
        EXPECT_FLOAT_EQ(g.y, y);
    }
    // Each met notice's picture at (70, y).
    int pictures = 0;
    for (const BenchDraw* d : draws_on("font02.png"))
        pictures += int(d->quad_count());
    EXPECT_EQ(pictures, 3);
    EXPECT_EQ(cells_at(874, 578).size(), 13u * 8 + 8) << "the inside";
    // The highlight on the chosen row, 200 x 26.
    const std::vector<Quad> bar = cells_at(600, 100);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_FLOAT_EQ(bar[0].y, 100.0f + 28.0f * 5);
    EXPECT_FLOAT_EQ(bar[0].w, 200.0f);

    // None met: the frame, the bar, the title and the heading only.
    met({});
    step();
    EXPECT_EQ(text_drawn().find_first_of("abcdefghij"), std::string::npos);
    EXPECT_TRUE(draws_on("font02.png").empty());
}

// The demo's heading and notice names, in either language, with the demo's glyph
// widths: each is drawn from x 103 on a row the highlight bar (x 60, 200 wide)
// rests under, and must end on it ("item:" of the heading ran off its end).
struct DemoNoticesTextTest : TextTest {};

TEST_F(DemoNoticesTextTest, TheHeadingAndEveryNameEndOnTheBarUnderThem)
{
    constexpr float TEXT_X = 103.0f, BAR_END = 60.0f + 200.0f, SIZE = 21.0f;
    constexpr int HEADING = 57, LAST_NAME = 67;
    GlyphAtlas atlas;
    ASSERT_TRUE(text_make_ascii_atlas(atlas, 18));
    grif = text_grif_bytes(atlas.boxes);
    glyph_widths = grif.data();
    glyph_widths_size = uint32_t(grif.size());
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jp" : "en");
        install(text_base_table, base_image, text_demo_entries(japanese));
        for (int line = HEADING; line <= LAST_NAME; line++) {
            const TextLine* text = text_get_line(4, line);
            ASSERT_NE(text, nullptr);
            EXPECT_LE(TEXT_X + text_measure_line(text, SIZE), BAR_END) << "line " << line << ": \""
                                                                         << words(text) << "\"";
        }
    }
}

}  // namespace
