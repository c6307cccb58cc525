// The fields' name pictures as a player reads them on the demo tree, where the
// warp ring and the caption banner draw them.
//
// The ring draws a field's name picture at 0.7 of its size, and the sampler
// keeps one texel of each it steps over, so a stroke or a gap one texel thick
// can fall between the texels kept ("MEADOW" read "VLADOW"). Played by keys
// from the courtyard's start screen through every place of the ring; each name
// must keep every stroke and every gap between strokes it has on the sheet.
//
// The banner draws the same picture a texel a pixel over its dark panel, so
// there a stroke whose texels the letters only partly cover draws grey, and a
// reader at the frame's size loses it ("FIELD 13" read "FIELD QO").
#include <cmath>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "platform/gpu.h"
#include "player/inventory.h"
#include "screens/menu_warp.h"
#include "support/demo/arrivals.h"
#include "support/demo/rosters.h"
#include "support/demo/warp.h"
#include "support/demo_game.h"
#include "support/drawn_frame.h"
#include "support/scripted_input.h"
#include "world/flags.h"

namespace {

constexpr int ITEM_WARP = 40;
constexpr uint16_t FLAG_GAME_STARTED = 842;
constexpr float RING_NAME_W = 160.0f * 0.7f, RING_NAME_H = 40.0f * 0.7f;
// The banner draws the whole 160 x 40 picture a texel a pixel (its quad 0.4 short).
constexpr float BANNER_NAME_W = 160.0f, BANNER_NAME_H = 40.0f;

// The texel indices a point sampler reads for the pixels of a quad at `at`,
// `size` long, over the window [first + 0.4, first + count - 0.4] of a cell.
std::set<int> sampled(float at, float size, int first, int count)
{
    std::set<int> out;
    const float u0 = float(first) + 0.4f, span = float(count) - 0.8f;
    for (int p = int(std::floor(at)); float(p) + 0.5f < at + size; p++) {
        if (float(p) + 0.5f < at)
            continue;
        out.insert(int(std::floor(u0 + (float(p) + 0.5f - at) * span / size)));
    }
    return out;
}

// The first run of `line` (ink or clear, inked texels alpha 128 or more) that no
// sampled index falls in, clear runs counted only between two inked ones;
// empty when every one shows.
std::string lost_run(const std::vector<bool>& line, const std::set<int>& kept, int first)
{
    size_t i = 0;
    while (i < line.size() && !line[i])
        i++;
    while (i < line.size()) {
        size_t j = i;
        while (j < line.size() && line[j] == line[i])
            j++;
        const bool between = line[i] || j < line.size();
        bool shown = false;
        for (size_t k = i; k < j && !shown; k++)
            shown = kept.count(first + int(k)) != 0;
        if (between && !shown)
            return std::string(line[i] ? "a stroke" : "a gap") + " at " + std::to_string(first + int(i)) + ".." +
                   std::to_string(first + int(j) - 1);
        i = j;
    }
    return {};
}

// A field's name picture as a frame draws it: the quad, its cell's texels (row
// by row) and the texel rows and columns its pixels sample.
struct NamePicture {
    const DrawnQuad* quad = nullptr;
    std::vector<uint32_t> texels;
    std::set<int> columns, rows;
    uint32_t texel(int tx, int ty) const
    {
        const SeenCell& c = quad->cell;
        return texels[size_t(ty - c.y) * size_t(c.w) + size_t(tx - c.x)];
    }
};

// Finds the one picture `frame` draws w x h from the font sheet; what went
// wrong when there is none, more than one, or no texels under it.
std::string find_name(const DrawnFrame& frame, float w, float h, NamePicture& out)
{
    const int16_t sheet = frame.picture("font02.png");
    out.quad = nullptr;
    for (const DrawnQuad& q : frame.quads)
        if (q.picture == sheet && std::fabs(q.box.w - w) < 1.0f && std::fabs(q.box.h - h) < 1.0f) {
            if (out.quad)
                return "two name pictures";
            out.quad = &q;
        }
    if (!out.quad)
        return "no name picture";
    const DrawnQuad& q = *out.quad;
    out.texels = drawn_quad_texels(frame, q);
    if (out.texels.size() != size_t(q.cell.w) * size_t(q.cell.h))
        return "the sheet's texels";
    out.columns = sampled(q.box.x, q.box.w, q.cell.x, q.cell.w);
    out.rows = sampled(q.box.y, q.box.h, q.cell.y, q.cell.h);
    return {};
}

struct MenuWarpNamesTest : DemoGameTest {
    MenuWarpNamesTest() { load = DemoLoad::drawn; }

    void SetUp() override
    {
        DemoGameTest::SetUp();
        ASSERT_TRUE(lang_init());
        text_load_font02();
        input_script_start();
        gpu_tap_start();
    }
    void TearDown() override
    {
        text_draw_reset();
        text_reset();
        DemoGameTest::TearDown();
    }

    // What the ring's name picture, drawn now, loses of the sheet's strokes;
    // its cell in `cell`.
    static std::string name_lost(SeenCell& cell)
    {
        DrawnFrame frame;
        drawn_frame_read(frame);
        NamePicture name;
        if (std::string wrong = find_name(frame, RING_NAME_W, RING_NAME_H, name); !wrong.empty())
            return wrong;
        cell = name.quad->cell;
        const auto ink = [&](int tx, int ty) { return (name.texel(tx, ty) >> 24) >= 128; };
        const std::set<int>& columns = name.columns;
        const std::set<int>& rows = name.rows;
        int inked = 0;
        for (int y : rows) {
            std::vector<bool> line;
            for (int x = 0; x < cell.w; x++)
                line.push_back(ink(cell.x + x, y));
            if (std::string lost = lost_run(line, columns, cell.x); !lost.empty())
                return "row " + std::to_string(y) + ": " + lost;
        }
        for (int x : columns) {
            std::vector<bool> line;
            for (int y = 0; y < cell.h; y++) {
                line.push_back(ink(x, cell.y + y));
                inked += line.back();
            }
            if (std::string lost = lost_run(line, rows, cell.y); !lost.empty())
                return "column " + std::to_string(x) + ": " + lost;
        }
        return inked ? std::string{} : "no ink";
    }
};

TEST_F(MenuWarpNamesTest, EveryPlaceOnTheRingKeepsItsNamesStrokesAndGaps)
{
    start(1, 2, 1, 300.0f, 392.0f);
    task_push_int(0);
    ASSERT_NE(task_create(FIELDCTL_TASK_LIST, fieldctl_create), nullptr);
    // A game begun that has been in the crossroads and the hall, the ring held.
    inv_counts[ITEM_WARP] = 1;
    for (uint16_t f : {FLAG_GAME_STARTED, uint16_t(DEMO_WARP_CROSSROADS_FLAG), uint16_t(DEMO_WARP_HALL_FLAG)})
        game_flags[f] = 1;
    input_script_hold({}, 2);
    input_script_hold({ACTION_WARP_SCREEN});
    input_script_hold({});
    input_script_hold({ACTION_ITEM});
    input_script_hold({}, 20);
    std::set<std::pair<int, int>> cells;
    for (int place = 0; place < 4; place++) {
        SeenCell cell;
        const std::string lost = name_lost(cell);
        EXPECT_EQ(lost, "") << "place " << place << ", the name picture at (" << cell.x << ", " << cell.y << ")";
        cells.insert({cell.x, cell.y});
        input_script_hold({ACTION_LEFT});
        input_script_hold({}, 15);
    }
    EXPECT_EQ(cells.size(), 4u) << "the courtyard, the meadow, the hall and the crossroads";
}

// The first run of texels with ink along `line` (texels in order) that holds no
// texel of full white, as its first texel's index; -1 when every run does.
int grey_run(const std::vector<uint32_t>& line)
{
    size_t i = 0;
    while (i < line.size()) {
        if ((line[i] >> 24) == 0) {
            i++;
            continue;
        }
        const size_t start = i;
        bool white = false;
        for (; i < line.size() && (line[i] >> 24) != 0; i++)
            white = white || line[i] == 0xFFFFFFFFu;
        if (!white)
            return int(start);
    }
    return -1;
}

struct BannerRoom {
    uint8_t field, room;
    const char* name;
};

void PrintTo(const BannerRoom& r, std::ostream* out)
{
    *out << r.name;
}

struct CaptionBannerNamesTest : MenuWarpNamesTest, ::testing::WithParamInterface<BannerRoom> {};

// Entered on its first screen, the room's banner has faded in whole by frame
// 40; the field's name over the panel must draw each of its strokes, across
// and along, with a texel of full white among those the banner shows.
TEST_P(CaptionBannerNamesTest, EveryStrokeOfTheFieldsNameKeepsAFullWhiteTexel)
{
    const BannerRoom& r = GetParam();
    float x = 0, y = 0;
    ASSERT_TRUE(demo_arrival_point(r.field, r.room, 0, x, y));
    start(r.field, r.room, 0, x, y);
    task_push_int(0);
    ASSERT_NE(task_create(FIELDCTL_TASK_LIST, fieldctl_create), nullptr);
    input_script_hold({}, 40);
    DrawnFrame frame;
    drawn_frame_read(frame);
    NamePicture name;
    ASSERT_EQ(find_name(frame, BANNER_NAME_W, BANNER_NAME_H, name), "") << "the banner's name picture in frame 40";
    EXPECT_EQ(name.quad->alpha(), 255) << "the banner faded in whole";
    const SeenCell& cell = name.quad->cell;
    const std::set<int>& columns = name.columns;
    const std::set<int>& rows = name.rows;
    int inked = 0, grey = 0;
    std::string first;
    for (int ty : rows) {
        std::vector<uint32_t> line;
        for (int tx : columns) {
            line.push_back(name.texel(tx, ty));
            inked += (line.back() >> 24) != 0;
        }
        if (const int at = grey_run(line); at >= 0 && grey++ == 0)
            first = "row " + std::to_string(ty) + " from column " + std::to_string(*std::next(columns.begin(), at));
    }
    for (int tx : columns) {
        std::vector<uint32_t> line;
        for (int ty : rows)
            line.push_back(name.texel(tx, ty));
        if (const int at = grey_run(line); at >= 0 && grey++ == 0)
            first = "column " + std::to_string(tx) + " from row " + std::to_string(*std::next(rows.begin(), at));
    }
    EXPECT_GT(inked, 0) << r.name << ": no ink";
    EXPECT_EQ(grey, 0) << r.name << " (cell " << cell.x << ", " << cell.y << "): strokes drawn only in grey, the first "
                       << first;
}

INSTANTIATE_TEST_SUITE_P(Fields, CaptionBannerNamesTest,
                         ::testing::Values(BannerRoom{7, 0, "FIELD 7"}, BannerRoom{9, 0, "FIELD 9"},
                                           BannerRoom{DEMO_HALL_FIELD, 10, "GUARDIAN HALL"},
                                           BannerRoom{13, 0, "FIELD 13"},
                                           BannerRoom{DEMO_SECOND_LOOK_FIELD, 0, "SECOND LOOK"},
                                           BannerRoom{DEMO_OTHER_LOOK_FIELD, 0, "OTHER LOOK"}),
                         [](const ::testing::TestParamInfo<BannerRoom>& info) {
                             return "Field" + std::to_string(info.param.field);
                         });

}  // namespace
