// The caption banner (type 191) and the caption override (type 200) on the
// object bench: the banner's fade schedule, where its picture and text come
// from, what it draws, and the override's hold on every caption lookup.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/caption.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "gimmicks/captions.h"
#include "platform/gpu.h"
#include "render/sprite.h"
#include "core/task.h"
#include "support/object_bench.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/world.h"

namespace {

// HALL_TEXT and OVERRIDE_TEXT index the base table directly, which is why SetUp gives it 52
// entries. The text for PACK_TEXT is stored in entry 2 of the pack table, 10000 below its number.
constexpr uint16_t HALL_TEXT = 50, OVERRIDE_TEXT = 51, PACK_TEXT = 10002;

// The fixture swaps small hand-built text tables and glyph widths into the game's globals, so a
// test can tell which text the banner looked up by counting the glyphs it drew. The vectors own
// the memory behind those globals and must stay untouched until TearDown has cleared them.
struct CaptionTest : ObjectBenchTest {
    std::vector<uint16_t> base_image, pack_image;
    std::vector<uint8_t> grif;

    // Joins each pair of bytes high byte first, so 0x12, 0x34 becomes 0x1234. An odd last byte is
    // dropped, since the size is halved with integer division.
    static std::vector<uint16_t> words_of(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint16_t> w(bytes.size() / 2);
        for (size_t i = 0; i < w.size(); i++)
            w[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        return w;
    }
    // The words go into the fixture's vector before they are indexed, so they outlive this call. A
    // failed ASSERT returns from this function alone: the table then keeps its old value and SetUp
    // carries on.
    static void install(TextTable& table, std::vector<uint16_t>& image, const std::vector<TextCodes>& entries)
    {
        image = words_of(text_table_bytes(entries));
        TextTable t{};
        // The size is passed in bytes, two for each word of the image.
        ASSERT_TRUE(text_index_entries(image.data(), uint32_t(image.size() * 2), &t.count, &t.entries, "test"));
        table = t;
    }
    // The banner is expected to draw the third line alone. The one-letter lines before it would
    // show up as extra glyphs, 5 or 6 instead of 4 for "hall", if another line were drawn too.
    static TextCodes entry(const char* third_line)
    {
        return text_join_lines({text_ascii_codes("a"), text_ascii_codes("b"), text_ascii_codes(third_line)});
    }

    // Text 0 of the base table names text 50 on row 2 (field 2); the pack's names
    // text 10002 on row 4. Every glyph is 10 wide; the atlases are named.
    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        // The sizes make entry 51 the last of the base table and entry 2 the last of the pack's.
        // Entries not filled in below stay empty.
        std::vector<TextCodes> base(52), pack(3);
        std::vector<TextCodes> rows = {{}, {}, text_number_list({HALL_TEXT})};
        base[0] = text_join_lines(rows);
        base[HALL_TEXT] = entry("hall");
        base[OVERRIDE_TEXT] = entry("over written");
        std::vector<TextCodes> pack_rows = {{}, {}, {}, {}, text_number_list({PACK_TEXT})};
        pack[0] = text_join_lines(pack_rows);
        pack[2] = entry("pack");
        install(text_base_table, base_image, base);
        install(text_pack_table, pack_image, pack);
        grif = text_grif_bytes(std::vector<GlyphBox>(128, GlyphBox{0, 10}));
        glyph_widths = grif.data();
        glyph_widths_size = uint32_t(grif.size());
        // The atlases become "font00" to "font02" in the recorded draws: the tests find the glyphs
        // on the first and the banner's picture on the last.
        for (int n = 0; n < 3; n++) {
            text_font_textures[n] = TextureRecord{gpu_create_texture(1024, 512, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED),
                                                  1024, 512};
            sprite_init_on_texture(&text_font_sprites[n], &text_font_textures[n]);
            text_font_sprites[n].width = text_font_sprites[n].height = 21.0f;
            bench.name_texture(text_font_textures[n].d3d_texture, "font0" + std::to_string(n));
        }
        // Outside a pack this selects row 2 of text 0, and so "hall", whatever picture number the
        // banner has.
        cur_field = 2;
    }
    // The globals are cleared here because the vectors they refer to are destroyed with the
    // fixture, after TearDown. The pack switch is reset as well, so the next test starts outside a
    // pack.
    void TearDown() override
    {
        extra_pack_active = 0;
        text_base_table = {};
        text_pack_table = {};
        glyph_widths = nullptr;
        glyph_widths_size = 0;
        ObjectBenchTest::TearDown();
    }

    Task* banner(int32_t picture) { return bench.place({.type = 191, .params = {picture}}); }
    // Samples one corner; the fourth byte of its colour is the alpha.
    static uint8_t alpha(const Task* t) { return t->sprite.corner_colours[0][3]; }

    // The text glyphs of the last frame: quads on the first atlas.
    std::vector<const GpuVertex*> glyphs() const
    {
        std::vector<const GpuVertex*> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "font00")
                for (size_t i = 0; i < d.quad_count(); i++)
                    out.push_back(d.quad(i));
        return out;
    }
};

// The schedule adds up as 15 frames rising by 17, one that finds 255, 61 of holding, 51 falling by
// 5 and one that ends the task: 15 + 1 + 61 + 51 + 1 = 129.
TEST_F(CaptionTest, BannerFadesInHoldsAndFadesOutEndingOnFrame129)
{
    Task* t = banner(0);
    ASSERT_EQ(t->depth, -11);
    EXPECT_EQ(alpha(t), 0);
    std::vector<int> alphas, states;
    // The values are recorded after each step, so index 0 is the first frame and index n is frame
    // n + 1.
    const int frames = bench.frames_until_end(t, 200, [&](int) {
        alphas.push_back(alpha(t));
        states.push_back(t->state);
    });
    EXPECT_EQ(frames, 129);
    EXPECT_EQ(alphas[0], 17);
    EXPECT_EQ(alphas[14], 255) << "15 steps up";
    EXPECT_EQ(states[14], GIM_CAPTION_FADING_IN);
    EXPECT_EQ(states[15], GIM_CAPTION_HOLDING) << "the frame that finds 255";
    EXPECT_EQ(states[75], GIM_CAPTION_HOLDING);
    EXPECT_EQ(states[76], GIM_CAPTION_FADING_OUT) << "the 61st hold frame";
    EXPECT_EQ(alphas[76], 255);
    EXPECT_EQ(alphas[77], 250);
    EXPECT_EQ(alphas[127], 0) << "51 steps down, ending on the frame after";
}

// Outside a pack the pictures are 160 by 40 cells, six to a row, with 0 and 1 swapped; 18 to 20
// sit on a row of their own at v 184. Numbers outside 0 to 20 continue the third row's formula: 21
// gives (21 - 12) * 160 = 1440 and -1 gives -13 * 160 = -2080. In a pack they form one column, v
// being 40 times the number.
TEST_F(CaptionTest, PictureOriginsFollowTheNumberAndThePack)
{
    const struct {
        int32_t picture;
        bool pack;
        float u, v;
    } cases[] = {
        {0, false, 160, 0},  {1, false, 0, 0},     {2, false, 320, 0},   {5, false, 800, 0},
        {6, false, 0, 40},   {11, false, 800, 40}, {12, false, 0, 80},   {17, false, 800, 80},
        {18, false, 0, 184}, {19, false, 160, 184}, {20, false, 320, 184}, {21, false, 1440, 80},
        {-1, false, -2080, 80}, {0, true, 0, 0},  {3, true, 0, 120},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a coordinate the function leaves unwritten fails the comparison.
        float u = -1, v = -1;
        gim_caption_picture_origin(c.picture, c.pack, &u, &v);
        EXPECT_EQ(u, c.u) << c.picture << (c.pack ? " in a pack" : "");
        EXPECT_EQ(v, c.v) << c.picture << (c.pack ? " in a pack" : "");
    }
}

TEST_F(CaptionTest, BannerDrawsThePanelThePictureAndItsFieldsLineCentredInBlack)
{
    Task* t = banner(7);
    EXPECT_EQ(t->work[GIM_CAPTION_WORK_ROW], 2) << "the field's row";
    // Three steps of 17 bring the alpha to 51, a value that can't be confused with a full or an
    // empty one in the colour checks below.
    bench.step(3);
    std::vector<const GpuVertex*> panel;
    const GpuVertex* picture = nullptr;
    for (const BenchDraw& d : bench.draws()) {
        if (d.texture == "00item.png")
            for (size_t i = 0; i < d.quad_count(); i++)
                panel.push_back(d.quad(i));
        if (d.texture == "font02")
            picture = d.quad(0);
    }
    ASSERT_EQ(panel.size(), 2u);
    // Both cells are centred on x 320, as are the picture and the text: 149 + 342 / 2 and 224 +
    // 192 / 2 both give 320.
    const struct {
        float x, y, w, h;
    } cells[] = {{149, 130, 342, 80}, {224, 160, 192, 28}};
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(panel[i][0].x, cells[i].x);
        EXPECT_EQ(panel[i][0].y, cells[i].y);
        EXPECT_NEAR(panel[i][2].x - panel[i][0].x, cells[i].w, 0.5f);
        EXPECT_NEAR(panel[i][2].y - panel[i][0].y, cells[i].h, 0.5f);
        EXPECT_EQ(panel[i][0].colour >> 24, 51u) << "the banner's alpha";
    }
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture[0].x, 240.0f);
    EXPECT_EQ(picture[0].y, 130.0f);
    // Texture coordinates are fractions of the atlas, so they are scaled by its 1024 by 512 size
    // to compare texels. Picture 7 is the second cell of the second row.
    EXPECT_NEAR(picture[0].u * 1024.0f, 160.0f, 0.5f) << "picture 7's origin";
    EXPECT_NEAR(picture[0].v * 512.0f, 40.0f, 0.5f);

    // "hall": four glyphs 10 wide at size 21 of 21, so 40 px: from x 300.
    const std::vector<const GpuVertex*> text = glyphs();
    ASSERT_EQ(text.size(), 4u);
    EXPECT_NEAR(text[0][0].x, 300.0f, 1.0f);
    EXPECT_NEAR(text[0][0].y, 188.0f, 1.0f);
    EXPECT_EQ(text[0][0].colour, 51u << 24) << "black with the banner's alpha";
}

TEST_F(CaptionTest, InAPackTheBannerLooksUpItsPictureNumberRow)
{
    // The pack must be active before the banner is placed, because the row and the picture origin
    // are already checked before the first step.
    extra_pack_active = 1;
    Task* t = banner(4);
    // This check tells the two lookups apart: the field would give row 2, and "hall" has as many
    // glyphs as "pack".
    EXPECT_EQ(t->work[GIM_CAPTION_WORK_ROW], 4);
    EXPECT_EQ(t->floats[GIM_CAPTION_FLOAT_V], 160.0f);
    bench.step();
    EXPECT_EQ(glyphs().size(), 4u) << "\"pack\"";
}

TEST_F(CaptionTest, OverrideHoldsTheTextWhileItsConditionsHoldAndTheBannerShowsItFromFrameOne)
{
    // The override holds while flag 300 equals 0. It takes hold as it is placed, with no step
    // needed.
    Task* o = bench.place({.type = 200, .params = {OVERRIDE_TEXT}, .conds = {{300, FLAG_OP_EQ, 0}}});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(caption_override_active, 1);
    EXPECT_EQ(caption_override_text, OVERRIDE_TEXT);
    banner(0);
    bench.step();
    EXPECT_EQ(glyphs().size(), 11u) << "\"over written\" without its space";

    game_flags[300] = 1;
    bench.step();
    EXPECT_EQ(caption_override_active, 0);
    EXPECT_EQ(caption_override_text, 0);
    // The released override stays alive and goes on testing its conditions, which lets it take
    // hold again below without being placed anew.
    EXPECT_EQ(o->state, GIM_CAPTION_OVERRIDE_RELEASED);
    bench.step();
    EXPECT_EQ(glyphs().size(), 4u) << "the field's own \"hall\"";

    game_flags[300] = 0;
    bench.step();
    EXPECT_EQ(caption_override_active, 1);
    EXPECT_EQ(caption_override_text, OVERRIDE_TEXT);

    // Leaving the room clears it.
    task_kill_with_destroy(o);
    EXPECT_EQ(caption_override_active, 0);
}

// A room scrolled into makes its override while the room left still holds
// its own; the one left ends once the scroll is over and leaves the new one's
// hold, which the entered room's banner shows, whether or not the two rooms
// carry the same text (the rooms of one area often do).
TEST_F(CaptionTest, TheOverrideOfTheRoomLeftEndingKeepsTheEnteredRoomsHold)
{
    // The second pass gives both overrides text 51, so a hold can't be told from another by
    // comparing text numbers; the first pass uses 50 and 51.
    for (const uint16_t left_text : {uint16_t(OVERRIDE_TEXT - 1), uint16_t(OVERRIDE_TEXT)}) {
        SCOPED_TRACE(testing::Message() << "the room left on text " << left_text);
        Task* left = bench.place({.type = 200, .params = {left_text}});
        Task* entered = bench.place({.type = 200, .params = {OVERRIDE_TEXT}});
        ASSERT_NE(left, nullptr);
        ASSERT_NE(entered, nullptr);
        Task* b = banner(0);
        task_kill_with_destroy(left);
        EXPECT_EQ(caption_override_active, 1);
        EXPECT_EQ(caption_override_text, OVERRIDE_TEXT);
        bench.step();
        EXPECT_EQ(glyphs().size(), 11u) << "\"over written\"";
        bench.step(5);
        EXPECT_EQ(caption_override_active, 1) << "still held";
        EXPECT_EQ(caption_override_text, OVERRIDE_TEXT);
        task_kill_with_destroy(entered);
        EXPECT_EQ(caption_override_active, 0);
        // Without this the next pass would count the glyphs of two banners, 22 instead of 11.
        task_kill_with_destroy(b);
    }
}

// Two overrides alive at once, the later one holding the lookup: the earlier
// one letting go on its conditions leaves the later one's hold, and the banner
// shows its text for as long as its conditions hold.
TEST_F(CaptionTest, AnOverrideReleasedByItsConditionsLeavesTheLaterOnesHold)
{
    for (const uint16_t first_text : {uint16_t(OVERRIDE_TEXT - 1), uint16_t(OVERRIDE_TEXT)}) {
        SCOPED_TRACE(testing::Message() << "the first on text " << first_text);
        // The first pass leaves both flags at 1, which would keep the second pass's overrides from
        // holding.
        game_flags[300] = game_flags[301] = 0;
        Task* first = bench.place({.type = 200, .params = {first_text}, .conds = {{300, FLAG_OP_EQ, 0}}});
        Task* later = bench.place({.type = 200, .params = {OVERRIDE_TEXT}, .conds = {{301, FLAG_OP_EQ, 0}}});
        ASSERT_NE(first, nullptr);
        ASSERT_NE(later, nullptr);
        Task* b = banner(0);
        game_flags[300] = 1;
        bench.step();
        EXPECT_EQ(first->state, GIM_CAPTION_OVERRIDE_RELEASED);
        EXPECT_EQ(later->state, GIM_CAPTION_OVERRIDE_HOLDING);
        EXPECT_EQ(caption_override_active, 1);
        EXPECT_EQ(caption_override_text, OVERRIDE_TEXT);
        // The banner is now 31 frames old, in its holding phase and well short of its end on frame
        // 129.
        bench.step(30);
        EXPECT_EQ(glyphs().size(), 11u) << "\"over written\" 30 frames on";
        // The later one's own release still clears it.
        game_flags[301] = 1;
        bench.step();
        EXPECT_EQ(caption_override_active, 0);
        // Released overrides don't end by themselves, so all three tasks are removed before the
        // next pass.
        for (Task* t : {first, later, b})
            task_kill_with_destroy(t);
    }
}

TEST_F(CaptionTest, NegativeOverrideClearsAndEndsAtItsFirstUpdate)
{
    // The globals start out as if another override held them, so that the clearing done on
    // placement can be seen.
    caption_override_active = 1;
    caption_override_text = 9;
    Task* o = bench.place({.type = 200, .params = {-1}});
    EXPECT_EQ(caption_override_active, 0);
    EXPECT_EQ(caption_override_text, 0);
    EXPECT_EQ(bench.frames_until_end(o, 5), 1);
}

}  // namespace
