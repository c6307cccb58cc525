// The courtyard's strike switch struck by keys, as a player watching the
// window sees it: the switch sinks into the floor, and the probe it leaves
// stands where it stood, its picture clear of the switch's, until walked into.
#include <gtest/gtest.h>

#include "gimmicks/strike_switch.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "support/demo/courtyard_ways.h"
#include "support/drawn_frame.h"
#include "support/fighter.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"
#include "world/flags.h"

namespace {

constexpr uint8_t COURTYARD_FIELD = 1, COURTYARD_ROOM = 2, FIRST_SCREEN = 0;
constexpr uint16_t FLAG_FLYER_BEATEN = 121, FLAG_HANUMAN_BEATEN = 123;
constexpr float FLOOR_Y = 440.0f;
constexpr SeenCell PROBE_PICTURE{980, 40, 40, 40};  // item 19 on the menu sheet

// Whether the quad shows a texel at least half opaque at screen pixel (x, y).
bool opaque_at(const DrawnFrame& frame, const DrawnQuad& q, int x, int y)
{
    const std::vector<uint32_t>& texels = drawn_quad_texels(frame, q);
    const float u = (float(x) + 0.5f - q.box.x) / q.box.w, v = (float(y) + 0.5f - q.box.y) / q.box.h;
    if (texels.empty() || u < 0.0f || u >= 1.0f || v < 0.0f || v >= 1.0f)
        return false;
    const int tx = int(u * float(q.cell.w)), ty = int(v * float(q.cell.h));
    const uint32_t texel = texels[size_t(ty) * size_t(q.cell.w) + size_t(q.mirrored ? q.cell.w - 1 - tx : tx)];
    return (texel >> 24) * q.alpha() >= 128u * 255u;
}

// The screen pixels where quad a shows opaque, and of those where b does too.
struct Cover {
    int shown = 0, under = 0;
};
Cover cover(const DrawnFrame& frame, const DrawnQuad& a, const DrawnQuad& b)
{
    Cover c;
    for (int y = int(a.box.y); y < int(a.box.bottom()); y++)
        for (int x = int(a.box.x); x < int(a.box.right()); x++)
            if (opaque_at(frame, a, x, y)) {
                c.shown++;
                c.under += opaque_at(frame, b, x, y) ? 1 : 0;
            }
    return c;
}

struct CourtyardProbeTest : WatchedOnFootTest {
    // The probe's picture on the floor, drawn whole (faded in), in the newest frame.
    const DrawnQuad* probe_seen() const
    {
        const DrawnFrame& seen = eyes.back(0);
        const int16_t menu = seen.picture("01menu.png");
        for (const DrawnQuad& q : seen.quads)
            if (q.picture == menu && q.cell == PROBE_PICTURE && q.alpha() == 255 && q.box.y >= FLOOR_Y - 50.0f)
                return &q;
        return nullptr;
    }
};

// Struck from its right, the switch sinks to a plate in the floor, and the
// probe it leaves stands over that plate on the floor, where the switch stood:
// no pixel of the probe's picture lies over the switch's, which still shows.
// Walked into, it opens its item window and leaves the floor. Before, the
// switch was drawn from a sheet its pictures were not painted on: a plain blue
// box, the height of the switch, with the probe's star inside it, which players
// took for the switch lighting up.
TEST_F(CourtyardProbeTest, TheStruckSwitchSinksAndItsProbeStandsClearOfItToWalkInto)
{
    ASSERT_TRUE(start_playing(COURTYARD_FIELD, COURTYARD_ROOM, FIRST_SCREEN, 590.0f, FLOOR_Y - 48.0f));
    // No creature to knock the player about meanwhile.
    game_flags[DEMO_COURTYARD_ARMED_FLAG] = 1;
    game_flags[FLAG_FLYER_BEATEN] = game_flags[FLAG_HANUMAN_BEATEN] = 1;
    look_on(20);
    const auto switches = ObjectBench::made_by(gim_strike_switch_create);
    ASSERT_EQ(switches.size(), 1u);
    ASSERT_EQ(switches[0]->x, float(DEMO_STRIKE_SWITCH_X));
    ASSERT_TRUE(strike_switch(switches[0], float(DEMO_STRIKE_SWITCH_X) + 62.0f));
    int f = 0;
    for (; f < 120 && !probe_seen(); f++)
        look_on(1);
    const DrawnQuad* probe = probe_seen();
    ASSERT_NE(probe, nullptr) << "not drawn whole " << f << " frames after the swings";
    EXPECT_NEAR(probe->box.x, float(DEMO_STRIKE_SWITCH_X), 1.0f);
    EXPECT_NEAR(probe->box.bottom(), FLOOR_Y, 1.0f) << "on the floor";
    const DrawnFrame& seen = eyes.back(0);
    const int16_t item_sheet = seen.picture("00item.png");
    Cover switch_cover;
    for (const DrawnQuad& q : seen.quads)
        if (q.picture == item_sheet && !q.added && q.box.overlaps(probe->box)) {
            const Cover c = cover(seen, q, *probe);
            switch_cover.shown += c.shown;
            switch_cover.under += c.under;
        }
    EXPECT_GT(switch_cover.shown, 0) << "the switch, sunk, still shows";
    EXPECT_EQ(switch_cover.under, 0) << "pixels of the switch's picture under the probe's";

    for (f = 0; f < 120 && !item_window_shown(eyes.back(0)); f++) {
        input_script_keys({ACTION_LEFT});
        look_on(1);
    }
    input_script_keys({});
    ASSERT_TRUE(item_window_shown(eyes.back(0))) << "walked into it for " << f << " frames";
    EXPECT_EQ(inv_counts[19], 1);
    for (f = 0; f < 120 && item_window_shown(eyes.back(0)); f++) {
        input_script_keys(f % 4 == 0 ? std::initializer_list<int>{ACTION_CONFIRM} : std::initializer_list<int>{});
        look_on(1);
    }
    input_script_keys({});
    look_on(2);
    EXPECT_EQ(probe_seen(), nullptr) << "the probe left the floor";
}

}  // namespace
