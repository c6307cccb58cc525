// The warp-destination screen's drawing on the recording device: the field map's
// cells by the map software equipped, hidden cells, markers and the player's
// blinking mark on either side, flag 531 set by drawing field 9's map, and the
// ring view at rest and while it turns.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "platform/gpu.h"
#include "player/progress.h"
#include "quads.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "screen_device.h"
#include "screens/menu_warp.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/player_record.h"

namespace {

// Calls the warp screen's drawing functions against a recording device, turns the recorded
// commands back into quads, and compares their position, sheet window and alpha with worked
// values. The fixture installs a small text table describing one map, software() chooses which map
// programs are equipped, and sheet_quads() collects what was drawn from the item sheet and empties
// the recording for the next draw. The ring test instead builds a task by hand and draws it twice,
// at rest and turning.
constexpr int32_t MAP_TEXT = 30;

struct MenuWarpDrawTest : ScreenDeviceTest {
    // Kept in the fixture rather than in SetUp, so the buffer handed to the text install lasts
    // through the test's draws.
    std::vector<uint16_t> image;

    void SetUp() override
    {
        ScreenDeviceTest::SetUp();
        object_depth_base = 10;
        std::memset(equip_list, 0, sizeof equip_list);
        std::memset(equip_flags, 0, sizeof equip_flags);
        // Sized so that index MAP_TEXT exists; entry 0 holds one line per field, whose second
        // number names that field's map text.
        std::vector<TextCodes> e(MAP_TEXT + 1);
        // Fields 8 and 9 share the map text.
        std::vector<TextCodes> fields(10);
        fields[8] = text_number_list({0, MAP_TEXT});
        fields[9] = text_number_list({0, MAP_TEXT});
        e[0] = text_join_lines(fields);
        // The first number is column * 100 + row, plus 10000 for a hidden cell: 10202 is hidden,
        // column 2, row 2. The second is b * 1000 + a * 10 + kind, so 2015 reads as b 2, a 1, kind
        // 5.
        e[MAP_TEXT] = text_join_lines({
            text_number_list({102, 3}),            // column 1, row 2, kind 3
            text_number_list({10202, 2015}),       // hidden; markers b 2 and a 1; kind 5
            text_number_list({303, 52}),           // marker a 5 alone; kind 2
            text_number_list({400, 0}),            // kind 0: no cell, but in the bounds
            text_number_list({500}),               // one value: no cell, but in the bounds
        });
        TextTest::install(text_base_table, image, e);
        gpu_recording_clear();
    }
    void TearDown() override
    {
        text_env_reset();
        ScreenDeviceTest::TearDown();
    }
    // Equips item 87 for the plain map, 88 for the kinds map, or both. The list is filled from the
    // front without gaps and the matching flag set, and both are cleared first so no program
    // carries over from the previous case.
    static void software(bool plain, bool kinds)
    {
        int n = 0;
        std::memset(equip_list, 0, sizeof equip_list);
        std::memset(equip_flags, 0, sizeof equip_flags);
        for (auto [on, item] : {std::pair{plain, 87}, std::pair{kinds, 88}}) {
            if (!on)
                continue;
            equip_list[n++] = uint8_t(item);
            equip_flags[item - EQUIP_FIRST_ITEM] = 1;
        }
    }
    // The item sheet's quads since the last call (the status panel's come last).
    static std::vector<Quad> sheet_quads()
    {
        std::vector<Quad> out;
        const GpuTexture* bound = nullptr;
        for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
            // A draw command does not name its texture, so the last one bound to stage 0 is
            // followed through the recording and only draws made under the item sheet are kept.
            if (c.op == GpuOp::set_texture && c.a == 0)
                bound = c.texture;
            if ((c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive) &&
                bound == system_textures[3].d3d_texture)
                for (const Quad& q : quads_of(c, SHEET, SHEET))
                    out.push_back(q);
        }
        gpu_recording_clear();
        // The next draw binds its sheet again, so that its quads are told apart.
        gx_bound_texture = nullptr;
        return out;
    }
};

// Screen position, then the window on the sheet in texels; the size drawn on screen is not part of
// the comparison.
struct Expected {
    float x, y, tx, ty, tw, th;
};

TEST_F(MenuWarpDrawTest, TheFieldMapShowsWhatItsSoftwareShowsOnEitherSide)
{
    // Visible cells stand at x = 10 + 28 * (column - 1), y = 250 + 16 * row, so column 3, row 3 is
    // (66, 298). Their picture is at 582 + 28 * (kind - 1): 610 for kind 2, 638 for kind 3; the
    // plain software draws each cell with the one at 582.
    const Expected kind3_l{10, 282, 638, 0, 28, 16}, kind2_l{66, 298, 610, 0, 28, 16};
    const struct {
        const char* what;
        bool plain, kinds;
        // side is 0 for left and 1 for right, which adds 480 to x; phase 1 shows the player's
        // mark; k is the line of the map text the mark stands on. For k = 4, column 5, row 0 gives
        // (122, 250), and the mark sits 2 pixels higher, at 248.
        int side, phase, k;
        std::vector<Expected> quads;
    } cases[] = {
        {"the plain software: visible cells, plain", true, false, 0, 0, 2,
         {{10, 282, 582, 0, 28, 16}, {66, 298, 582, 0, 28, 16}}},
        {"the kinds software: visible cells by kind", false, true, 0, 0, 2, {kind3_l, kind2_l}},
        {"both: hidden cells with their veil, and the markers", true, true, 0, 0, 2,
         {kind3_l,
          {38, 282, 694, 0, 28, 16},
          {37, 281, 582, 46, 30, 18},
          {34, 280, 622, 16, 18, 16},
          {52, 280, 604, 16, 18, 16},
          kind2_l,
          {73, 297, 582, 32, 14, 14}}},
        {"the plain software on the right, with the mark 3 pixels right of its cell", true, false, 1, 1, 2,
         {{490, 282, 582, 0, 28, 16}, {546, 298, 582, 0, 28, 16}, {549, 296, 582, 16, 22, 16}}},
        {"the mark on the left stands on its cell", true, false, 0, 1, 0,
         {{10, 282, 582, 0, 28, 16}, {66, 298, 582, 0, 28, 16}, {10, 280, 582, 16, 22, 16}}},
        {"the mark of a line without cells still shows", true, false, 0, 1, 4,
         {{10, 282, 582, 0, 28, 16}, {66, 298, 582, 0, 28, 16}, {122, 248, 582, 16, 22, 16}}},
        {"no mark for a screen the text lacks", true, false, 0, 1, 9,
         {{10, 282, 582, 0, 28, 16}, {66, 298, 582, 0, 28, 16}}},
        {"no software, no map", false, false, 0, 1, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        software(c.plain, c.kinds);
        menu_warp_draw_field_map(8, c.side, c.phase, c.k, 200);
        const std::vector<Quad> q = sheet_quads();
        // Asserted before the loop, which indexes both lists; the order counts too, as a hidden
        // cell is followed by its veil, then marker b, then marker a.
        ASSERT_EQ(q.size(), c.quads.size());
        for (size_t i = 0; i < q.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(q[i].x, c.quads[i].x);
            EXPECT_EQ(q[i].y, c.quads[i].y);
            EXPECT_EQ(q[i].tx, c.quads[i].tx);
            EXPECT_EQ(q[i].ty, c.quads[i].ty);
            EXPECT_EQ(q[i].tw, c.quads[i].tw);
            EXPECT_EQ(q[i].th, c.quads[i].th);
            // The alpha passed to the draw must reach cells, veil, markers and mark alike.
            EXPECT_EQ(q[i].alpha, 200);
        }
    }
}

TEST_F(MenuWarpDrawTest, DrawingField9sMapWithBothProgramsSetsFlag531)
{
    const struct {
        const char* what;
        int field;
        bool plain, kinds;
        uint8_t flag;
    } cases[] = {
        {"field 9 with both", 9, true, true, 1},
        {"field 9 with one", 9, false, true, 0},
        {"field 8 with both", 8, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or the 1 set by the first would still be there for the others.
        // Fields 8 and 9 share one map text, so only the field number and the software can make
        // the difference.
        game_flags[531] = 0;
        software(c.plain, c.kinds);
        menu_warp_draw_field_map(c.field, 0, 0, 0, 255);
        EXPECT_EQ(game_flags[531], c.flag);
        gpu_recording_clear();
    }
}

TEST_F(MenuWarpDrawTest, TheRingDimsItsIconsAndHidesItsPointersWhileItTurns)
{
    // Zeroed, so the second list stays empty and only the first contributes icons.
    WarpList lists[2] = {};
    lists[0].count = 3;
    for (int i = 0; i < 3; i++) {
        lists[0].name_id[i] = 10 + i;  // icons 10, 11, 12: the second row of cells
        lists[0].field[i] = i;
    }
    Task t{};
    t.ptrs[MENU_WARP_PTR_LIST0] = &lists[0];
    t.ptrs[MENU_WARP_PTR_LIST1] = &lists[1];
    sprite_init_on_system_texture3(&t.sprite);
    t.work[MENU_WARP_WORK_RING_ALPHA] = 200;
    t.work[MENU_WARP_WORK_MAP_ALPHA] = 255;
    // The cursor is on the second of three places, and a ring angle of 120 degrees brings that
    // place to the top, under the frame.
    t.work[MENU_WARP_WORK_CURSOR0] = 1;
    t.floats[MENU_WARP_FLOAT_ANGLE0] = 120.0f;
    t.floats[MENU_WARP_FLOAT_SCALE] = 1.0f;

    t.state = MENU_WARP_RING;
    menu_warp_draw(&t);
    std::vector<Quad> q = sheet_quads();
    // Only a minimum, because the status panel's quads follow those of the ring.
    ASSERT_GE(q.size(), 6u) << "frame, two arrows, three icons";
    EXPECT_EQ(q[0].x, 270.0f);
    EXPECT_EQ(q[0].y, 42.0f);
    EXPECT_EQ(q[0].tx, 360.0f);
    EXPECT_EQ(q[1].x, 246.0f);
    EXPECT_TRUE(q[1].mirrored);
    EXPECT_EQ(q[2].x, 378.0f);
    EXPECT_FALSE(q[2].mirrored);
    // The cursor's icon under the frame, the others 120 degrees on, clockwise.
    const float icon_x[3] = {270.0f, quad_tenth(270.0f + 220.0f * 0.8660254f), quad_tenth(270.0f - 220.0f * 0.8660254f)};
    const float icon_y[3] = {43.0f, 283.0f, 283.0f};
    // Drawing starts from the cursor's icon, so the ids come as 11, 12, 10 and their sheet columns
    // as 100, 200, 0.
    const float icon_u[3] = {100.0f, 200.0f, 0.0f};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(q[3 + i].x, icon_x[i], 0.11f);
        EXPECT_NEAR(q[3 + i].y, icon_y[i], 0.11f);
        EXPECT_EQ(q[3 + i].tx, icon_u[i]);
        EXPECT_EQ(q[3 + i].ty, 410.0f);
        // The cursor's icon takes the ring's alpha of 200. The others are at 140, the same value
        // as in the turning draw below, where the ring's alpha is 255.
        EXPECT_EQ(q[3 + i].alpha, i == 0 ? 200 : 140);
    }

    t.state = MENU_WARP_TURN_NEXT;
    t.work[MENU_WARP_WORK_MOVING] = 1;
    t.work[MENU_WARP_WORK_RING_ALPHA] = 255;
    // The offset is added to the cursor's place at the top: 0 - 36 is 324 degrees, whose sine of
    // -0.588 puts the icon at about x = 140.7.
    t.floats[MENU_WARP_FLOAT_OFFSET] = -36.0f;
    menu_warp_draw(&t);
    q = sheet_quads();
    ASSERT_GE(q.size(), 4u);
    EXPECT_EQ(q[0].tx, 360.0f);
    EXPECT_EQ(q[1].ty, 410.0f) << "no arrows while it turns: the icons follow the frame";
    EXPECT_EQ(q[1].alpha, 140) << "the cursor's icon dims too";
    EXPECT_NEAR(q[1].x, quad_tenth(270.0f + 220.0f * -0.58778525f), 0.11f) << "at 324 degrees";
}

}  // namespace
