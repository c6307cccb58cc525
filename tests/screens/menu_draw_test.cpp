// The menu drawing routines on the recording device: where the page tabs stand,
// the play time in the headers, small numbers, item icons, the window frame with
// its light, mark and veil, the backdrop's tint, and the equip-list query.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "events/fieldctl.h"
#include "events/item_icons.h"
#include "platform/gpu.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "quads.h"
#include "screen_device.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/menu_draw.h"
#include "support/frame_stepper.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

// Calls the menu drawing routines with hand-set global state and checks the quads decoded from the
// commands the recording device kept. A test writes globals such as the equip list, play time or
// flag words, calls one routine, and compares position, texels and alpha with a table of cases.
// Most tests fetch their quads through only_batch, which also requires that the routine produced a
// single draw. The globals outlive a loop turn, so a case has to set again whatever an earlier
// case could have changed.
struct MenuDrawTest : ScreenDeviceTest {
    void SetUp() override
    {
        ScreenDeviceTest::SetUp();
        system_textures[SYSTEM_TEXTURE_MENU_LIGHT] = TextureRecord{sheet(1024, 1024), 1024, 1024};
        // Slot 7 gets a texture of 640 by 480; the backdrop test decodes its texels with that same
        // size rather than with SHEET.
        GpuTexture* capture = gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
        system_textures[7] = TextureRecord{capture, 640, 480};
        object_depth_base = 10;
        std::memset(equip_list, 0, sizeof equip_list);
        // Drops whatever the setup itself recorded, so the draw counts in the tests start from
        // nothing.
        gpu_recording_clear();
    }
    // Takes the texture size in w and h, which quads_of needs to decode texels. A wrong draw count
    // is a non-fatal failure, and with no draw the result is empty, so callers must assert the
    // size before they index into it.
    static std::vector<Quad> only_batch(float w = SHEET, float h = SHEET)
    {
        std::vector<GpuRecordedCommand> d = drawn();
        EXPECT_EQ(d.size(), 1u);
        return d.empty() ? std::vector<Quad>{} : quads_of(d[0], w, h);
    }
};

// Tab cells by page: their texel x on the menu sheet.
constexpr float tab_texel_x[MENU_PAGE_COUNT] = {20, 100, 180, 220, 260, 300, 340, 380};

// Goes back from a quad's texels to its page: texels (180, 108) give page 2. A quad that is no tab
// cell gives -1, which matches no expected page and so fails the comparison.
int page_of_tab(const Quad& q)
{
    for (int p = 0; p < MENU_PAGE_COUNT; p++)
        if (q.tx == tab_texel_x[p] && q.ty == 108.0f)
            return p;
    return -1;
}

// The equipped items are copied into equip_list from index 0, so a 0 among them makes an empty
// place. The tabs are listed in drawing order, left to right.
struct TabCase {
    const char* what;
    std::vector<uint8_t> equipped;
    uint8_t current;
    std::vector<std::pair<int, float>> tabs;  // page, x
};

// Pages 0, 1 and 7 appear in all the cases; pages 2 to 6 depend on the equipped items. The x
// positions close up over missing pages: with 91 and 89 equipped, pages 3 and 5 stand at 182 and
// 222 and page 7 follows at 262, while with all five items page 7 moves to 382.
TEST_F(MenuDrawTest, TabsStandSideBySideForTheAvailablePagesOnly)
{
    const TabCase cases[] = {
        {"nothing equipped", {}, 0, {{0, 22}, {1, 102}, {7, 182}}},
        {"item 93 alone", {93}, 1, {{0, 22}, {1, 102}, {6, 182}, {7, 222}}},
        {"items 91 and 89", {91, 89}, 7, {{0, 22}, {1, 102}, {3, 182}, {5, 222}, {7, 262}}},
        {"all five",
         {86, 89, 94, 91, 93},
         4,
         {{0, 22}, {1, 102}, {2, 182}, {3, 222}, {4, 262}, {5, 302}, {6, 342}, {7, 382}}},
        {"an item behind an empty place does not count", {0, 93}, 0, {{0, 22}, {1, 102}, {7, 182}}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the last case would still hold items 94, 91 and 93 from the case before it,
        // behind its own two entries.
        std::memset(equip_list, 0, sizeof equip_list);
        for (size_t i = 0; i < c.equipped.size(); i++)
            equip_list[i] = c.equipped[i];
        menu_page_current = c.current;
        menu_draw_tab_header();
        const std::vector<Quad> q = only_batch();
        ASSERT_EQ(q.size(), 10 + c.tabs.size()) << "bar, corner, tabs, eight of the time";
        EXPECT_EQ(q[0].tx, 20.0f);
        EXPECT_EQ(q[0].x, 16.0f);
        EXPECT_EQ(q[1].x, 524.0f);
        for (size_t i = 0; i < c.tabs.size(); i++) {
            // The bar and the corner are quads 0 and 1, so the tabs start at index 2.
            const Quad& tab = q[2 + i];
            EXPECT_EQ(page_of_tab(tab), c.tabs[i].first) << i;
            EXPECT_EQ(tab.x, c.tabs[i].second) << i;
            EXPECT_EQ(tab.y, 32.0f);
            EXPECT_EQ(tab.alpha, c.tabs[i].first == c.current ? 255 : 128) << i;
        }
        // Checks the unlisted pages too: after the case with all five items, the last case must
        // find pages 2 to 6 set back to 0.
        for (int p = 0; p < MENU_PAGE_COUNT; p++) {
            bool listed = false;
            for (const auto& t : c.tabs)
                listed = listed || t.first == p;
            EXPECT_EQ(menu_tabs[p], listed ? 1 : 0) << p;
        }
    }
}

// The play time's eight quads: digits, colon, digits, colon, digits.
std::vector<int> time_digits(const std::vector<Quad>& q, size_t first)
{
    std::vector<int> out;
    // Digit cells lie 10 texels apart from 466, so tx 516 reads as 5; the colon's cell at 460
    // becomes -1. The second bound keeps a short batch from being read past its end.
    for (size_t i = first; i < first + 8 && i < q.size(); i++)
        out.push_back(q[i].tx == 460.0f ? -1 : int((q[i].tx - 466.0f) / 10.0f));
    return out;
}

// Milliseconds are cut off, not rounded: 3723999 is 1 h 2 min 3.999 s and shows 01:02:03, and
// 59999 stays at 59 seconds.
TEST_F(MenuDrawTest, HeadersShowThePlayTimeAsHoursMinutesSeconds)
{
    const struct {
        int32_t ms;
        std::vector<int> shown;  // -1 a colon
    } cases[] = {
        {PLAY_TIME_MAX, {9, 9, -1, 5, 9, -1, 5, 9}},
        {59999, {0, 0, -1, 0, 0, -1, 5, 9}},
        {3600000, {0, 1, -1, 0, 0, -1, 0, 0}},
        {3723999, {0, 1, -1, 0, 2, -1, 0, 3}},
    };
    // The spacing is uneven, so the places are listed rather than computed: the digit after the
    // first colon is 6 further right, the one after the second colon 5.
    const float x[8] = {554, 562, 572, 578, 586, 596, 601, 609};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        play_time_ms = c.ms;
        menu_draw_status_header();
        const std::vector<Quad> q = only_batch();
        ASSERT_EQ(q.size(), 10u);
        EXPECT_EQ(time_digits(q, 2), c.shown);
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(q[2 + i].x, x[i]) << i;
            EXPECT_EQ(q[2 + i].y, 36.0f) << i;
        }
    }
    play_time_ms = 59999;
    menu_draw_tab_header();
    const std::vector<Quad> q = only_batch();
    // SetUp left the equip list empty, so three tabs are drawn: bar, corner, three tabs and eight
    // time quads make 13, and the time starts at index 5.
    ASSERT_EQ(q.size(), 13u);
    EXPECT_EQ(time_digits(q, 5), (std::vector<int>{0, 0, -1, 0, 0, -1, 5, 9}));
}

// Digits are drawn from the units leftward, 8 apart, with the units 16 right of the given x: 10 at
// x 100 gives a 0 at 116, then a 1 at 108. Values are held to 0 through 999, so 1500 shows 999 and
// -4 shows 0, and zero still gets one digit.
TEST_F(MenuDrawTest, ThreeDigitNumbersShowOnlyTheDigitsTheyHave)
{
    const struct {
        int32_t value;
        std::vector<float> x;  // from the units leftward
        std::vector<float> digit;
    } cases[] = {
        {0, {116}, {0}},          {7, {116}, {7}},
        {10, {116, 108}, {0, 1}}, {99, {116, 108}, {9, 9}},
        {100, {116, 108, 100}, {0, 0, 1}}, {999, {116, 108, 100}, {9, 9, 9}},
        {1500, {116, 108, 100}, {9, 9, 9}}, {-4, {116}, {0}},
    };
    SpriteRecord s;
    sprite_init_on_system_texture3(&s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        menu_draw_number3(&s, 100.0f, 50.0f, 0.0f, c.value);
        const std::vector<Quad> q = only_batch();
        ASSERT_EQ(q.size(), c.x.size());
        for (size_t i = 0; i < q.size(); i++) {
            EXPECT_EQ(q[i].x, c.x[i]);
            EXPECT_EQ(q[i].tx, 10.0f * c.digit[i]);
            EXPECT_EQ(q[i].alpha, 255);
        }
    }
}

// The search ends at the first 0 or after twenty places. The full list without item 86 has no 0 to
// stop at, so there the length alone ends the search. Item 0 must count as not equipped although
// the empty places hold that value.
TEST_F(MenuDrawTest, TheEquipListIsReadUpToItsFirstEmptyPlace)
{
    const struct {
        const char* what;
        std::vector<uint8_t> list;
        uint8_t item;
        bool equipped;
    } cases[] = {
        {"empty", {}, 86, false},
        {"first", {86}, 86, true},
        {"behind an empty place", {90, 0, 86}, 86, false},
        {"the twentieth", {85, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 86}, 86,
         true},
        {"a full list without it", {85, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 90},
         86, false},
        {"no item 0", {90}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(equip_list, 0, sizeof equip_list);
        for (size_t i = 0; i < c.list.size(); i++)
            equip_list[i] = c.list[i];
        EXPECT_EQ(menu_item_equipped(c.item), c.equipped);
    }
}

// Items 40, 82 and 83 are drawn at alpha 100 while bit 0x100000 of flag_words[1] is set; items 41
// and 7 stay opaque under the same bit.
TEST_F(MenuDrawTest, SwitchItemsShowTranslucentWhileTheirBitHolds)
{
    const struct {
        uint8_t item;
        uint32_t fw1;
        bool translucent;
    } cases[] = {{83, 0x100000, true}, {83, 0, false}, {40, 0x100000, true}, {82, 0x100000, true},
                 {41, 0x100000, false}, {7, 0x100000, false}};
    SpriteRecord s;
    sprite_init_on_system_texture3(&s);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.item) << " " << c.fw1);
        flag_words[1] = c.fw1;
        sprite_bind_texture(&s);
        // The icon is drawn inside a batch opened here with the texture already bound, whereas
        // menu_draw_number3 is called without either step.
        gx_begin(GX_QUADS, 4);
        menu_draw_item_icon(&s, 30.5f, 40.5f, 0.0f, c.item);
        gx_end();
        const std::vector<Quad> q = only_batch();
        ASSERT_EQ(q.size(), 1u);
        const TexelPos at = shop_item_icon_texel_pos(c.item);
        EXPECT_EQ(q[0].tx, at.u);
        EXPECT_EQ(q[0].ty, at.v);
        EXPECT_EQ(q[0].tw, 40.0f);
        EXPECT_EQ(q[0].alpha, c.translucent ? 100 : 255);
        // The half in 30.5 is there to tell the two paths apart: an opaque icon lands on 30, a
        // translucent one keeps the fraction.
        EXPECT_EQ(q[0].x, c.translucent ? 30.5f : 30.0f) << "snapped unless translucent";
    }
}

// A mirrored piece names the same texel origin as its left-hand twin: the right side at x 622 uses
// the cell at (0, 0), just as the left side at x 0 does.
struct FramePieceWant {
    float x, y, tx, ty, tw, th;
    bool mirrored;
};

TEST_F(MenuDrawTest, TheWindowFrameIsNinePiecesTwoOfThemChosenByState)
{
    // The order is the drawing order, and the loop below relies on it: index 5 is the bottom
    // centre and index 8 the mark, the two whose ty varies by case.
    const FramePieceWant plain[9] = {
        {0, 0, 18, 0, 322, 40, false},     {322, 0, 18, 0, 318, 40, true},    {0, 36, 0, 0, 18, 404, false},
        {622, 36, 0, 0, 18, 404, true},    {0, 440, 18, 40, 262, 40, false},  {260, 440, 340, 0, 120, 40, false},
        {378, 440, 18, 40, 262, 40, true}, {600, 440, 280, 40, 40, 40, false}, {612, 448, 320, 60, 20, 20, false},
    };
    const struct {
        const char* what;
        int16_t item76;
        int32_t mark;
        float centre_ty, mark_ty;
    } cases[] = {{"plain", 0, 0, 0, 60}, {"item 76 held", 3, 0, 40, 60}, {"marked", 0, 1, 0, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        counts[76] = c.item76;
        menu_draw_window_frame(1.0f, c.mark);
        const std::vector<Quad> q = only_batch();
        ASSERT_EQ(q.size(), 9u);
        for (int i = 0; i < 9; i++) {
            FramePieceWant w = plain[i];
            if (i == 5)
                w.ty = c.centre_ty;
            if (i == 8)
                w.ty = c.mark_ty;
            EXPECT_EQ(q[i].x, w.x) << i;
            EXPECT_EQ(q[i].y, w.y) << i;
            EXPECT_EQ(q[i].tx, w.tx) << i;
            EXPECT_EQ(q[i].ty, w.ty) << i;
            EXPECT_EQ(q[i].tw, w.tw) << i;
            EXPECT_EQ(q[i].th, w.th) << i;
            EXPECT_EQ(q[i].mirrored, w.mirrored) << i;
            EXPECT_EQ(q[i].alpha, 255) << i;
        }
    }
}

// Places are scaled about (320, 240): the corner at x 600 goes to 320 + 280 * 1.15 = 642, and the
// light's left edge from 0 to -48. The three draws must come in the order light, frame, veil, so
// that the veil covers the other two.
TEST_F(MenuDrawTest, TheFrameZoomsAboutTheCentreWithItsLightAndVeil)
{
    menu_light_on = 1;
    menu_restart_on = 1;
    // The fraction shows that the alpha is cut, not rounded: 99.9 must give 99.
    menu_restart_fade = 99.9f;
    menu_draw_window_frame(1.15f, 0);
    std::vector<GpuRecordedCommand> d = drawn();
    ASSERT_EQ(d.size(), 3u) << "light, frame, veil";
    const std::vector<Quad> light = quads_of(d[0], SHEET, SHEET);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_EQ(light[0].tx, 0.0f);
    EXPECT_EQ(light[0].tw, 640.0f);
    EXPECT_EQ(light[0].th, 296.0f);
    EXPECT_EQ(light[0].x, quad_tenth(320.0f - 320.0f * 1.15f));
    EXPECT_EQ(light[0].y, quad_tenth(240.0f - 240.0f * 1.15f));
    const std::vector<Quad> frame = quads_of(d[1], SHEET, SHEET);
    ASSERT_EQ(frame.size(), 9u);
    EXPECT_EQ(frame[7].x, quad_tenth(320.0f + (600.0f - 320.0f) * 1.15f)) << "the corner moves out";
    EXPECT_EQ(frame[7].w, quad_tenth(39.6f * 1.15f));
    ASSERT_EQ(d[2].vertices.size(), 4u);
    EXPECT_EQ(d[2].vertices[0].colour, 99u << 24) << "black at the fade's whole part";
    // The recorded x is half a pixel less than the screen position, so the half is added back
    // before comparing.
    EXPECT_EQ(d[2].vertices[2].x + 0.5f, 640.0f) << "the veil is not zoomed";
    EXPECT_EQ(gx_stage_preset, 2);
}

// Without the busy bit the last argument, 0x40, fills all three colour channels and is subtracted.
// With it the saved fade's colour is used, and its mode picks adding (1) or subtracting (0).
TEST_F(MenuDrawTest, TheBackdropDarkensOrTakesTheSavedFadesTint)
{
    const struct {
        const char* what;
        uint32_t fw0;
        uint8_t mode;
        uint32_t colour;  // of the corners
        uint32_t op;      // of texture stage 0 at the draw
    } cases[] = {
        {"darkened", 0, 0, 0xFF404040u, GPU_TOP_SUBTRACT},
        {"a fade adding", FADE_FW0_BUSY, 1, 0xFF102030u, GPU_TOP_ADD},
        {"a fade subtracting", FADE_FW0_BUSY, 0, 0xFF102030u, GPU_TOP_SUBTRACT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        flag_words[0] = c.fw0;
        menu_saved_fade = FadeState{};
        menu_saved_fade.overlay_mode = c.mode;
        // The tint is set in the darkened case as well, which proves that a saved fade is ignored
        // while the busy bit is clear.
        menu_saved_fade.overlay_red = 0x10;
        menu_saved_fade.overlay_green = 0x20;
        menu_saved_fade.overlay_blue = 0x30;
        // Reset so that the 2 expected at the end has to come from this call and not from the
        // previous case.
        gx_stage_preset = 0;
        menu_draw_backdrop(0.0f, 0.0f, 5.0f, 640.0f, 480.0f, 1.0f, 0x40);
        uint32_t op = 0;
        std::vector<GpuRecordedCommand> d;
        for (const GpuRecordedCommand& cmd : gpu_recorded_commands()) {
            // Keeps the last colour operation set before the first draw; once d holds a draw,
            // later state changes no longer count.
            if (cmd.op == GpuOp::set_texture_stage_state && cmd.a == 0 && cmd.b == GPU_TSS_COLOROP && d.empty())
                op = cmd.c;
            if (cmd.op == GpuOp::draw_indexed_primitive || cmd.op == GpuOp::draw_primitive)
                d.push_back(cmd);
        }
        // The commands were read in place here, so they must be cleared by hand or the next case
        // would count this draw too.
        gpu_recording_clear();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(op, c.op);
        const std::vector<Quad> q = quads_of(d[0], 640.0f, 480.0f);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].colour, c.colour);
        EXPECT_EQ(q[0].tx, 0.0f);
        EXPECT_EQ(q[0].tw, 640.0f);
        EXPECT_EQ(q[0].w, 640.0f) << "the asked size, not the window's";
        EXPECT_EQ(gx_stage_preset, 2);
    }
}

}  // namespace
