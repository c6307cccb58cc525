// The meadow gate room's chest opened by keys, as a player watching the window
// sees it: a wooden chest with a golden lock on the floor, which sinks with the
// red gem it holds over it.
#include <cstdint>

#include <gtest/gtest.h>

#include "gimmicks/chest.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "support/drawn_frame.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"

namespace {

constexpr uint8_t MEADOW_FIELD = 0, GATE_ROOM = 0;
constexpr float FLOOR_Y = 440.0f;

// How many of the quad's texels are of colour (r, g, b), fully opaque.
int texels_of(const DrawnFrame& frame, const DrawnQuad& q, uint8_t r, uint8_t g, uint8_t b)
{
    const uint32_t want = 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    int n = 0;
    for (uint32_t texel : drawn_quad_texels(frame, q))
        n += texel == want ? 1 : 0;
    return n;
}

// The visible quads of picture `name` whose cell starts at (x, y) (a sinking
// picture shows less of its cell).
int quads_from(const DrawnFrame& frame, const char* name, int16_t x, int16_t y, int (*count)(const DrawnFrame&, const DrawnQuad&))
{
    const int16_t picture = frame.picture(name);
    int n = 0;
    for (const DrawnQuad& q : frame.quads)
        if (picture >= 0 && q.picture == picture && q.cell.x == x && q.cell.y == y && q.visible())
            n += count(frame, q);
    return n;
}

struct MeadowChestTest : OnFootTest {
    MeadowChestTest() { load = DemoLoad::drawn; }
    Eyes eyes;
    void look_on(int frames)
    {
        for (int f = 0; f < frames; f++) {
            step();
            eyes.look();
        }
    }
};

// Before, the chest drew from the enemy sheet where nothing was painted (a
// green square of the sheet's grid, one more floor tile), and its gem from the
// item sheet's bare grid: the chests and the gem were painted on other sheets.
TEST_F(MeadowChestTest, TheChestShowsItsLockAndSinksWithItsGem)
{
    ASSERT_TRUE(start_playing(MEADOW_FIELD, GATE_ROOM, 0, 500.0f, FLOOR_Y - 48.0f));
    inv_counts[GIM_CHEST_KEY_ITEM] = 1;
    look_on(60);
    const auto chests = ObjectBench::made_by(gim_chest_create);
    ASSERT_EQ(chests.size(), 1u);
    ASSERT_EQ(chests[0]->state, GIM_CHEST_CLOSED);
    const auto lock = [](const DrawnFrame& f, const DrawnQuad& q) { return texels_of(f, q, 250, 210, 80); };
    EXPECT_GT(quads_from(eyes.back(0), "02comenemy.png", 240, 220, lock), 0) << "the chest's golden lock shows";

    // In front of it, down opens it.
    walk_to(chests[0]->x + 10.0f);
    int gem = 0;
    const auto red = [](const DrawnFrame& f, const DrawnQuad& q) { return texels_of(f, q, 200, 30, 50); };
    for (int f = 0; f < 90 && chests[0]->state != GIM_CHEST_SUNK; f++) {
        input_script_keys({ACTION_DOWN});
        look_on(1);
        gem += quads_from(eyes.back(0), "00item.png", 320, 62, red);
    }
    input_script_keys({});
    EXPECT_EQ(chests[0]->state, GIM_CHEST_SUNK);
    EXPECT_GT(gem, 0) << "the gem shows over the chest as it sinks";
}

}  // namespace
