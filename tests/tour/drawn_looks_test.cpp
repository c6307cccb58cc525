// What the demo tree draws where a player reads it, from the frames alone: the
// meadow gate room's chest opened by keys (a wooden chest with a golden lock,
// which sinks with the red gem it holds over it), the puffs a runner's feet kick
// up (soft clouds), what a beaten creature leaves (its burst, its coins, life,
// ammunition and orbs, and the count of a gain: each a shape of its own), and
// the player's last blow (the figure topples onto its
// back on the floor before the game-over screen).
#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/fx.h"
#include "gimmicks/chest.h"
#include "input/bindings.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "player/popup.h"
#include "screens/gameover.h"
#include "support/creature_blow.h"
#include "support/drawn_frame.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"
#include "world/player_record.h"

namespace {

constexpr uint8_t MEADOW_FIELD = 0, GATE_ROOM = 0;
constexpr uint8_t PLAIN_FIELD = 10, PLAIN_ROOM = 0;  // a decoration and nothing else
constexpr uint8_t POOL_FIELD = 9, POOL_ROOM = 1;    // a hippocamp runs on its left bank
constexpr float FLOOR_Y = 440.0f;
// The chips a blow's flash throws off the figure, on the player's sheet.
constexpr SeenCell HURT_CHIP{740, 96, 16, 16};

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
// picture shows less of its cell), counted by `count`.
template <typename Count>
int quads_from(const DrawnFrame& frame, const char* name, int16_t x, int16_t y, Count count)
{
    const int16_t picture = frame.picture(name);
    int n = 0;
    for (const DrawnQuad& q : frame.quads)
        if (picture >= 0 && q.picture == picture && q.cell.x == x && q.cell.y == y && q.visible())
            n += count(frame, q);
    return n;
}

// The box about the screen pixels where the quad shows a texel at least half
// opaque (an unturned quad); empty when none.
SeenBox opaque_box(const DrawnFrame& frame, const DrawnQuad& q)
{
    const std::vector<uint32_t>& texels = drawn_quad_texels(frame, q);
    if (texels.size() != size_t(q.cell.w) * size_t(q.cell.h))
        return {};
    int x0 = q.cell.w, y0 = q.cell.h, x1 = -1, y1 = -1;
    for (int y = 0; y < q.cell.h; y++)
        for (int x = 0; x < q.cell.w; x++)
            if ((texels[size_t(y) * size_t(q.cell.w) + size_t(x)] >> 24) >= 128u) {
                const int sx = q.mirrored ? q.cell.w - 1 - x : x;
                x0 = std::min(x0, sx), x1 = std::max(x1, sx);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    const float kx = q.box.w / float(q.cell.w), ky = q.box.h / float(q.cell.h);
    return {q.box.x + float(x0) * kx, q.box.y + float(y0) * ky, float(x1 - x0 + 1) * kx, float(y1 - y0 + 1) * ky};
}

// The player's figure as drawn: the box about every opaque texel the frame
// drew from the player's sheet within `near`, but for the flying chips.
SeenBox figure_seen(const DrawnFrame& frame, const SeenBox& near)
{
    const int16_t sheet = frame.picture("00prof.png");
    SeenBox all;
    for (const DrawnQuad& q : frame.quads)
        if (sheet >= 0 && q.picture == sheet && !q.added && q.alpha() == 255 && !(q.cell == HURT_CHIP) &&
            q.box.overlaps(near))
            all = all.joined(opaque_box(frame, q));
    return all;
}

using DrawnLooksTest = WatchedOnFootTest;

// Before, the chest drew from the enemy sheet where nothing was painted (a
// green square of the sheet's grid, one more floor tile), and its gem from the
// item sheet's bare grid: the chests and the gem were painted on other sheets.
TEST_F(DrawnLooksTest, TheMeadowChestShowsItsLockAndSinksWithItsGem)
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

// The hippocamp runs along the bank in its first frames, its feet kicking up
// puffs that fade. Before, the puffs drew two squares of the effect sheet's
// bare grid, a yellow box over the runner's legs, since nothing was painted in
// the cells they show.
TEST_F(DrawnLooksTest, ARunnersPuffsAreSoftClouds)
{
    ASSERT_TRUE(start_playing(POOL_FIELD, POOL_ROOM, 0, 320.0f, 300.0f));
    int puffs = 0;
    for (int f = 0; f < 60; f++) {
        look_on(1);
        const DrawnFrame& seen = eyes.back(0);
        const int16_t effects = seen.picture("01effect.png");
        for (const DrawnQuad& q : seen.quads) {
            if (effects < 0 || q.picture != effects || !q.added || q.cell.w != 32 || q.cell.h != 32)
                continue;
            const std::vector<uint32_t>& texels = drawn_quad_texels(seen, q);
            ASSERT_EQ(texels.size(), 32u * 32u);
            puffs++;
            EXPECT_EQ(texels[0] >> 24, 0u) << "a square, not a cloud, at frame " << f;
        }
    }
    EXPECT_GT(puffs, 0) << "no puff drawn";
}

// A beaten creature's burst over the floor, the coins of every value, the life
// and ammunition pickups and both orbs falling beside the player, and a count
// of each gain rising over it: every picture these draw from the effect and
// creature sheets is a shape with clear corners round its ink. Before, each was
// a square of the sheet's bare grid: a yellow box for the burst, green tiles
// for the coins and the orbs, and the counts' icons and digits unreadable.
TEST_F(DrawnLooksTest, WhatABeatenCreatureLeavesIsDrawnAsShapes)
{
    ASSERT_TRUE(start_playing(PLAIN_FIELD, PLAIN_ROOM, 0, 200.0f, FLOOR_Y - 48.0f));
    look_on(10);
    for (int sub = 8; sub <= 15; sub++)
        inv_counts[sub] = 1;  // ammunition drops only for a sub-weapon owned
    const float x = player_task->x + 180.0f, y = FLOOR_Y - 60.0f;
    fx_spawn_defeat_effect(0, player_task, DROP_COINS, 38, x, y, 0);  // 20 + 10 + 5 + 2 + 1
    drop_spawn(player_task, DROP_LIFE, 1, 0, x - 40.0f, y, 20.0f);
    for (int kind = DROP_AMMO_FIRST; kind <= DROP_AMMO_LAST; kind++)
        drop_spawn(player_task, kind, 5, 0, x - 60.0f + 15.0f * float(kind), y, 20.0f);
    drop_spawn(player_task, DROP_ORB, 0, 10, x + 100.0f, y, 20.0f);  // small
    drop_spawn(player_task, DROP_ORB, 0, 40, x + 140.0f, y, 20.0f);  // large
    for (int32_t id = ITEM_LIFE; id <= ITEM_EXPERIENCE; id++)
        inv_gain_popup_spawn(id - ITEM_LIFE, id, 123 + 111 * (id - ITEM_LIFE));
    std::set<std::tuple<int16_t, int16_t, int16_t>> cells;
    for (int f = 0; f < 60; f++) {
        look_on(1);
        const DrawnFrame& seen = eyes.back(0);
        const int16_t effects = seen.picture("01effect.png"), creatures = seen.picture("02comenemy.png");
        for (const DrawnQuad& q : seen.quads) {
            if (!q.visible() || q.picture < 0 || (q.picture != effects && q.picture != creatures))
                continue;
            const std::vector<uint32_t>& texels = drawn_quad_texels(seen, q);
            ASSERT_EQ(texels.size(), size_t(q.cell.w) * size_t(q.cell.h));
            const bool inked = std::any_of(texels.begin(), texels.end(), [](uint32_t t) { return (t >> 24) >= 128; });
            EXPECT_TRUE(inked && texels[0] >> 24 == 0)
                << seen.pictures[size_t(q.picture)] << " cell (" << q.cell.x << ", " << q.cell.y << ") " << q.cell.w
                << " x " << q.cell.h << " at frame " << f << ": a square, not a shape";
            cells.insert({q.picture, q.cell.x, q.cell.y});
        }
        if (HasFailure())
            break;
    }
    EXPECT_GE(cells.size(), 30u) << "the burst's frames, the pickups and the counts' icons and digits";
}

struct LastBlowTest : DrawnLooksTest, ::testing::WithParamInterface<bool> {};

// A last blow from either side: the figure stands, then topples back and lies
// on the floor, longer than it is tall, until the game-over screen comes.
// Before, the death poses showed the figure standing through all of them, the
// life bar at 0, and a player could not tell that the game was lost.
TEST_P(LastBlowTest, TopplesTheFigureOntoTheFloorBeforeTheGameOver)
{
    ASSERT_TRUE(start_playing(PLAIN_FIELD, PLAIN_ROOM, 0, 300.0f, FLOOR_Y - 48.0f));
    ASSERT_TRUE(creature_blow_start());
    look_on(30);
    const SeenBox near{player_task->x - 120.0f, player_task->y - 60.0f, 280.0f, 170.0f};
    const SeenBox standing = figure_seen(eyes.back(0), near);
    ASSERT_GT(standing.h, standing.w) << "standing";
    player_task->life = 1;
    creature_blow_next_frame(GetParam());
    int f = 0;
    SeenBox last;
    for (; f < 400 && ObjectBench::made_by(menu_gameover_create).empty(); f++) {
        look_on(1);
        const SeenBox seen = figure_seen(eyes.back(0), near);
        if (!seen.empty())
            last = seen;
    }
    ASSERT_FALSE(ObjectBench::made_by(menu_gameover_create).empty()) << "no game over in " << f << " frames";
    EXPECT_GT(last.w, last.h * 1.5f) << "lying, as last seen before the game-over screen";
    EXPECT_NEAR(last.bottom(), standing.bottom(), 3.0f) << "on the floor";
}

INSTANTIATE_TEST_SUITE_P(Sides, LastBlowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FromTheEast" : "FromTheWest");
                         });

}  // namespace
