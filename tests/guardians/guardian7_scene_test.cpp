// Guardian 7's scene: the light that speeds up, fades and sets the wake flag
// once, and the ring backdrop's cover, swelling copies and their batches.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian7_fixture.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"

namespace {

// Rooms 0..3 of a guardian map: room 2 with `cover` tiles, room 3 with `copies`
// tiles, in one layer of two planes (the second plane's tiles count too).
struct SceneMap {
    // The layers point into these vectors, the rooms into the layers and the field into the rooms.
    // A SceneMap must therefore stay where it was built: the pointers in a copy would still lead
    // to the original.
    std::vector<uint16_t> cover_tiles, copy_tiles;
    MapLayer layers[4]{};
    RoomMap rooms[4]{};
    FieldMap field{};
    SceneMap(int cover, int copies)
    {
        cover_tiles.assign(32 * 24 * 2, 0);
        copy_tiles.assign(32 * 24 * 2, 0);
        // The two planes hold 32 x 24 x 2 = 1536 cells. 7 shares no factor with 1536, nor does 11
        // below, so each i lands on a cell of its own and exactly `cover` cells are filled. The
        // ids run from 1 to 5, because 0 is an empty cell.
        for (int i = 0; i < cover; i++)
            cover_tiles[size_t(i * 7 % (32 * 24 * 2))] = uint16_t(1 + i % 5);
        for (int i = 0; i < copies; i++)
            copy_tiles[size_t(i * 11 % (32 * 24 * 2))] = uint16_t(1 + i % 5);
        layers[2] = {32, 24, 2, cover_tiles.data()};
        layers[3] = {32, 24, 2, copy_tiles.data()};
        for (int r = 0; r < 4; r++) {
            rooms[r].layer_count = r >= 2 ? 1 : 0;
            rooms[r].layers = r >= 2 ? &layers[r] : nullptr;
        }
        field.room_count = 4;
        field.rooms = rooms;
    }
};

using Guardian7SceneTest = Guardian7Test;

struct Guardian7SceneDrawTest : Guardian7Test {
    Guardian7SceneDrawTest() { device = true; }
};

// Counts over all the sounds recorded so far; a test that wants only the later ones clears
// bench.sounds first.
int heard(const ObjectBench& bench, int id)
{
    const std::vector<int> ids = bench.sound_ids();
    return int(std::count(ids.begin(), ids.end(), id));
}

// Follows the light from creation to its end through a TaskRef, noting the first frame with alpha
// 0 and the first with the flag set. The second must come exactly one frame after the first.
TEST_F(Guardian7SceneTest, TheLightSpeedsUpFadesAndSetsItsFlagOnceOnTheFrameAfter)
{
    Task* b = body();
    Task* light = ObjectBench::only(guardian7_light_create);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(heard(bench, 119), 1);
    EXPECT_FLOAT_EQ(light->x, 110.0f);
    EXPECT_FLOAT_EQ(light->y, 60.0f);
    int faded = -1, set = -1, steps = 0;
    const TaskRef held(light);
    for (int f = 1; f <= 2000 && held.alive(); f++) {
        bench.step();
        if (held.alive()) {
            steps = std::max(steps, light->work[2]);
            if (faded < 0 && light->sprite.corner_colours[0][3] == 0)
                faded = f;
        }
        // Read outside the check for a living light, as the flag may rise on the very frame that
        // ends it.
        if (set < 0 && game_flags[3003] == 1)
            set = f;
    }
    EXPECT_FALSE(held.alive());
    ASSERT_GT(faded, 0);
    EXPECT_EQ(set, faded + 1);
    EXPECT_GT(steps, 1) << "more steps a frame every 30 frames";
    EXPECT_EQ(heard(bench, 111), 1);
    // The light sets flag 3003 while the body waits for 3002, so the body sleeps on.
    EXPECT_EQ(b->state, GUARDIAN7_DORMANT) << "its flag is not the wake flag here";
}

TEST_F(Guardian7SceneTest, TheLightEndsWithTheBody)
{
    Task* b = body();
    const TaskRef light(ObjectBench::only(guardian7_light_create));
    task_kill(b);
    bench.step();
    EXPECT_FALSE(light.alive());
    // A light cut short must not leave its flag set behind it.
    EXPECT_EQ(game_flags[3003], 0);
}

TEST_F(Guardian7SceneTest, TheCoverLiftsOnceTheWakeFlagIsSet)
{
    const struct {
        bool before;
        // The cover loses 5 a frame once the flag is set: 255 - 5 = 250 after one step and 255 -
        // 50 = 205 after ten.
        int32_t after_one, after_ten;
    } cases[] = {{true, 250, 205}, {false, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        game_flags[3002] = c.before ? 1 : 0;
        Task* b = body();
        Task* ring = ObjectBench::only(guardian7_ring_create);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->list, 5);
        bench.step();
        EXPECT_EQ(ring->work[7], c.after_one);
        bench.step(9);
        EXPECT_EQ(ring->work[7], c.after_ten);
        task_kill(b);
        // One more step lets the ring follow its body, so that only() finds a single ring in the
        // next case.
        bench.step();
    }
}

TEST_F(Guardian7SceneTest, TheCopiesSwellFadeAndStartAgainSmall)
{
    body();
    Task* ring = ObjectBench::only(guardian7_ring_create);
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->floats[0], 1.7f);
    EXPECT_EQ(ring->work[2], 125);
    bool restarted = false;
    int32_t lowest = 125;
    for (int f = 0; f < 400 && !restarted; f++) {
        bench.step();
        lowest = std::min(lowest, ring->work[2]);
        // The scale starts at 1.7 and grows, so a value below 1 can only mean that the copies have
        // started again.
        restarted = ring->floats[0] < 1.0f;
    }
    EXPECT_TRUE(restarted);
    EXPECT_FLOAT_EQ(ring->floats[0], 0.7f);
    EXPECT_EQ(ring->work[2], 0);
    bench.step();
    EXPECT_EQ(ring->work[2], 1) << "fading in again while small";
    // The ring turns back 0.6 degrees a frame from 360. At most 401 steps make about 241 degrees,
    // so the expected angle needs no wrap.
    EXPECT_NEAR(ring->floats[6], 360.0f - 0.6f * float(bench.frame), 0.01f) << "the ring turns back";
}

TEST_F(Guardian7SceneDrawTest, TheRingsBatchesAreAsLargeAsItsRoomsAndAMissingRoomDrawsNothing)
{
    SceneMap map(9, 14);
    EXPECT_EQ(guardian7_room_tiles(&map.rooms[2]), 9);
    EXPECT_EQ(guardian7_room_tiles(&map.rooms[3]), 14);
    EXPECT_EQ(guardian7_room_tiles(nullptr), 0);
    // Set before the body is created, because the ring sizes its batches from the map at creation.
    boss_map = &map.field;
    body();
    Task* ring = ObjectBench::only(guardian7_ring_create);
    ASSERT_NE(ring, nullptr);
    // Room 3 is drawn as three copies of 14 tiles, 42 quads in all, and room 2 once. The draw list
    // below shows the copies coming before the cover room.
    EXPECT_EQ(ring->work[6], 3 * 14);
    EXPECT_EQ(ring->work[8], 9);
    bench.step();
    std::vector<size_t> quads;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "b00.png" && (d.quad_count() == 14 || d.quad_count() == 9))
            quads.push_back(d.quad_count());
    EXPECT_EQ(quads, (std::vector<size_t>{14, 14, 14, 9}));
    const bool cover = std::any_of(bench.draws().begin(), bench.draws().end(),
                                   [](const BenchDraw& d) { return d.stage == 3 && d.quad_count() == 1; });
    EXPECT_TRUE(cover);

    // A map without rooms 2 and 3.
    FieldMap small{};
    // The array still holds four rooms, so it is the count that must keep the ring from reading
    // rooms 2 and 3.
    small.room_count = 2;
    small.rooms = map.rooms;
    boss_map = &small;
    Task* other = bench.create(5, guardian7_ring_create, {.ints = {3002}, .ptrs = {ObjectBench::only(guardian7_create)}});
    EXPECT_EQ(other->work[6], 0);
    EXPECT_EQ(other->work[8], 0);
    // Both maps live on this test's stack, so the global pointer must not outlast them.
    boss_map = nullptr;
}

// ---- pictures ----

TEST_F(Guardian7SceneTest, TheDescentRisesAndDropsTheColumnsWhichStopAtTheirHeights)
{
    Task* b = body();
    bench.sounds.clear();
    Task* d = bench.spawn(10, guardian7_descent_create, {.ints = {4}, .ptrs = {b}});
    EXPECT_EQ(heard(bench, 129), 1);
    EXPECT_FLOAT_EQ(d->floats[0], 480.0f);
    bench.step();
    EXPECT_FLOAT_EQ(d->floats[0], 480.0f - 0.125f);
    // Steps until the picture has left the top at -160; the columns exist from then on and take
    // over the parameter 4.
    while (d->state == 0)
        bench.step();
    EXPECT_FLOAT_EQ(d->floats[0], -160.0f);
    Task* columns = ObjectBench::only(guardian7_columns_create);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->list, 10);
    EXPECT_EQ(columns->ints[0], 4);
    const SubSlotPool* pool = static_cast<SubSlotPool*>(columns->ptrs[3]);
    ASSERT_EQ(pool->count, 15);
    EXPECT_FLOAT_EQ(pool->slots[14].x, 580.0f);
    int shakes = 0;
    const TaskRef held(columns);
    while (held.alive() && bench.frame < 2000) {
        const size_t before = bench.sounds.size();
        bench.step();
        for (size_t i = before; i < bench.sounds.size(); i++)
            shakes += bench.sounds[i].id == 130;
        // Between 300 and 330 the fall is past the stops at 120 and 200, so columns 2 and 0 stand
        // still while column 5 still follows it.
        if (held.alive() && columns->floats[0] > 300.0f && columns->floats[0] < 330.0f) {
            EXPECT_FLOAT_EQ(pool->slots[2].floats[0], 120.0f) << "columns 2 and 12 stop at 120";
            EXPECT_FLOAT_EQ(pool->slots[0].floats[0], 200.0f);
            EXPECT_FLOAT_EQ(pool->slots[5].floats[0], columns->floats[0]);
            // The boxes are as high as the columns.
            boxes(HITBOX_CREATURE_ATTACK, columns);
            EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][2].height, 120.0f);
            EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][2].x, 100.0f);
            EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, columns), 15);
        }
    }
    EXPECT_EQ(shakes, 1) << "once, as the fall passes 360";
    EXPECT_FALSE(held.alive()) << "faded";
}

TEST_F(Guardian7SceneTest, AGuardianGoneEndsTheDescentAtOnceAndTheColumnsNext)
{
    Task* b = body();
    Task* d = bench.spawn(10, guardian7_descent_create, {.ints = {4}, .ptrs = {b}});
    while (d->state == 0)
        bench.step();
    // Both references are taken while the tasks live. The descent must be gone after the first
    // step without a guardian, the columns after the second.
    const TaskRef descent(d), columns(ObjectBench::only(guardian7_columns_create));
    task_kill(b);
    bench.step();
    EXPECT_FALSE(descent.alive());
    bench.step();
    EXPECT_FALSE(columns.alive());
}

TEST_F(Guardian7SceneTest, TheDefeatPictureFlashesInFadesAndIsQueued)
{
    Task* p = bench.spawn(15, guardian7_defeat_picture_create, {.x = 320.0f, .y = 240.0f});
    EXPECT_NE(p->queue_draw_fn, nullptr);
    EXPECT_EQ(p->sprite.corner_colours[0][3], 0);
    std::vector<int> alphas;
    const int lived = bench.frames_until_end(p, 100, [&](int) { alphas.push_back(p->sprite.corner_colours[0][3]); });
    EXPECT_EQ(alphas[0], 15);
    EXPECT_EQ(alphas[16], 255);
    EXPECT_EQ(alphas[17], 250);
    // It rises by 15 a frame, and 17 x 15 = 255; then it falls by 5 a frame, and 255 / 5 = 51 more
    // frames bring it to 0.
    EXPECT_EQ(lived, 17 + 51);
}

}  // namespace
