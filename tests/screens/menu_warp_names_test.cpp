// The warp ring's names as a player reads them on the demo tree: the ring
// draws a field's name picture at 0.7 of its size, and the sampler keeps one
// texel of each it steps over, so a stroke or a gap one texel thick can fall
// between the texels kept ("MEADOW" read "VLADOW"). Played by keys from the
// courtyard's start screen through every place of the ring; each name must
// keep every stroke and every gap between strokes it has on the sheet.
#include <cmath>
#include <cstdint>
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
        const int16_t sheet = frame.picture("font02.png");
        const DrawnQuad* name = nullptr;
        for (const DrawnQuad& q : frame.quads)
            if (q.picture == sheet && std::fabs(q.box.w - RING_NAME_W) < 0.5f &&
                std::fabs(q.box.h - RING_NAME_H) < 0.5f) {
                if (name)
                    return "two name pictures";
                name = &q;
            }
        if (!name)
            return "no name picture";
        cell = name->cell;
        GpuTappedTexture info;
        std::vector<uint32_t> texels;
        const GpuRect rect{cell.x, cell.y, cell.x + cell.w, cell.y + cell.h};
        if (!gpu_tap_texture(text_font_textures[FONT_SPRITE_SHEET].d3d_texture, info, &rect, &texels) ||
            texels.size() != size_t(cell.w) * size_t(cell.h))
            return "the sheet's texels";
        const auto ink = [&](int x, int y) { return (texels[size_t(y) * size_t(cell.w) + size_t(x)] >> 24) >= 128; };
        const std::set<int> columns = sampled(name->box.x, name->box.w, cell.x, cell.w);
        const std::set<int> rows = sampled(name->box.y, name->box.h, cell.y, cell.h);
        int inked = 0;
        for (int y : rows) {
            std::vector<bool> line;
            for (int x = 0; x < cell.w; x++)
                line.push_back(ink(x, y - cell.y));
            if (std::string lost = lost_run(line, columns, cell.x); !lost.empty())
                return "row " + std::to_string(y) + ": " + lost;
        }
        for (int x : columns) {
            std::vector<bool> line;
            for (int y = 0; y < cell.h; y++) {
                line.push_back(ink(x - cell.x, y));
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

}  // namespace
