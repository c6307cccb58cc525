// The final guardian's ring tunnel: its rise with the door halves, the rings'
// launch, growth and fade, the plumes' drift, and what each draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian8_fixture.h"
#include "render/sprite.h"

namespace {

// A guardian map whose room 9 holds `glow` tiles of blend kind 1 in two layers
// (and tiles of the other kinds, which the rings leave out).
struct RingMap {
    static constexpr int ROOMS = 10;
    std::vector<uint16_t> tiles[2];
    MapLayer layers[2]{};
    RoomMap rooms[ROOMS]{};
    FieldMap field{};

    // The map points into itself: the field at the rooms, room 9 at the layers, each layer at its
    // tile vector. An object copied or moved would leave those pointers on the old one, and it
    // must outlive its use through boss_map.
    explicit RingMap(int glow)
    {
        for (int l = 0; l < 2; l++) {
            tiles[l].assign(32 * 24 * 2, uint16_t(0x1000 | 3));  // kind 2
            // An odd count leaves the larger share in the second layer: 5 glow tiles split into 2
            // and 3. A tunnel that counted a single layer would therefore miss some.
            const int mine = l == 0 ? glow / 2 : glow - glow / 2;
            for (int n = 0; n < mine; n++)
                tiles[l][size_t(n * 7)] = uint16_t(0x0800 | (n + 1));
            layers[l] = {32, 24, 2, tiles[l].data()};
        }
        rooms[9].layer_count = 2;
        rooms[9].layers = layers;
        field.room_count = ROOMS;
        field.rooms = rooms;
    }
};

struct Guardian8RingTunnelTest : Guardian8Test {
    Task* c = nullptr;
    Task* halves[2] = {};

    // The RingMap is a local of the test body and is already gone when TearDown runs, so boss_map
    // is cleared before the base class tears down the tasks.
    void TearDown() override
    {
        boss_map = nullptr;
        Guardian8Test::TearDown();
    }
    // Set boss_map before calling this, because the glow tiles are already counted when the create
    // function returns. The controller comes first since both halves and the tunnel take its
    // pointer.
    Task* tunnel()
    {
        bench.scroll_to(0.0f, 0.0f);
        c = controller_waiting(GUARDIAN8_RING);
        for (int side = 0; side < 2; side++)
            halves[side] = bench.spawn(16, guardian8_door_half_create, {.ints = {side}, .ptrs = {c}});
        return bench.spawn(3, guardian8_ring_tunnel_create, {.ptrs = {c, halves[0], halves[1]}});
    }
    static const SubSlotPool* pool(const Task* t, int slot) { return static_cast<const SubSlotPool*>(t->ptrs[slot]); }
    static int in_state(const SubSlotPool* p, int32_t state)
    {
        int n = 0;
        for (int i = 0; i < p->count; i++)
            n += p->slots[i].vars[0].i == state;
        return n;
    }
};

TEST_F(Guardian8RingTunnelTest, RisesOver192FramesCarryingTheDoorHalvesAndLaunchesARingEvery29Frames)
{
    RingMap map(6);
    boss_map = &map.field;
    Task* t = tunnel();
    EXPECT_EQ(t->work[2], 6) << "the room's kind-1 tiles";
    // Index of the last ring launched, with -1 for none yet.
    EXPECT_EQ(t->work[6], -1);
    for (Task* h : halves)
        EXPECT_FLOAT_EQ(h->floats[5], 480.0f);
    EXPECT_EQ(halves[0]->state, 6);
    Task* drift = ObjectBench::only(guardian8_plume_drift_create);
    ASSERT_NE(drift, nullptr);
    EXPECT_EQ(drift->list, 4);
    EXPECT_EQ(drift->anim_seq, 41);

    bench.step();
    EXPECT_EQ(t->work[6], 0) << "the first ring goes at once";
    EXPECT_EQ(t->work[5], 1);
    EXPECT_FLOAT_EQ(t->floats[4], 477.5f);
    EXPECT_FLOAT_EQ(halves[1]->floats[5], 477.5f);
    // With the step above this makes 29 frames. The first ring went on frame 1, so the second is
    // due on frame 30.
    bench.step(28);
    EXPECT_EQ(t->work[6], 0);
    bench.step();
    EXPECT_EQ(t->work[6], 1) << "the next 29 frames later";
    EXPECT_EQ(t->work[5], 2);

    // Starts at the 30 frames already stepped (1 + 28 + 1), so it ends as the frame number counted
    // from the spawn.
    int risen_at = 30;
    while (t->state == 0 && risen_at < 400) {
        bench.step();
        risen_at++;
    }
    EXPECT_EQ(risen_at, 193) << "192 steps of 2.5 reach 0, the next goes below it";
    EXPECT_FLOAT_EQ(t->floats[4], 0.0f);
    EXPECT_FLOAT_EQ(halves[0]->floats[5], 0.0f);
    EXPECT_FLOAT_EQ(drift->floats[0], 0.0f);
    // A marker value the rise would never leave there: if the tunnel still wrote its height to the
    // halves, the next step would overwrite it.
    halves[0]->floats[5] = 7.0f;
    bench.step();
    EXPECT_FLOAT_EQ(halves[0]->floats[5], 7.0f) << "risen, the tunnel leaves the halves alone";
}

TEST_F(Guardian8RingTunnelTest, ARingGrowsFromHalfToPast1Point7In387FramesBrighteningAsItGrows)
{
    RingMap map(4);
    boss_map = &map.field;
    Task* t = tunnel();
    bench.step();
    // A reference to the slot, not to one ring, so it also shows the relaunch at the end of the
    // test.
    const SubSlot& ring = pool(t, 3)->slots[0];
    EXPECT_FLOAT_EQ(ring.floats[1], 0.5f);
    EXPECT_EQ(ring.vars[2].i, 255) << "launched dark";
    bench.step();
    EXPECT_FLOAT_EQ(ring.floats[1], 0.5008f);
    EXPECT_EQ(ring.vars[2].i, 250);
    // Starts at 1 for the growing step just taken; the launch frame itself is not counted.
    int frames = 1, most = 0;
    while (ring.vars[0].i == 2 && frames < 1000) {
        bench.step();
        frames++;
        most = std::max(most, t->work[5]);
    }
    EXPECT_EQ(frames, 387);
    EXPECT_EQ(ring.vars[0].i, 0);
    // 387 / 29 is 13.3, so thirteen older rings can still be alive when the next is launched.
    EXPECT_EQ(most, 14) << "about thirteen rings at once";
    // 32 launches at 29 frames are 928, counted from this slot's own launch, so the step lands
    // exactly on its next turn.
    bench.step(928 - 387);
    EXPECT_EQ(ring.vars[0].i, 2) << "relaunched after 32 launches";
}

TEST_F(Guardian8RingTunnelTest, PlumesFadeInOver51FramesAndOutOver255AndAreRelaunchedStillFading)
{
    RingMap map(0);
    boss_map = &map.field;
    tunnel();
    Task* drift = ObjectBench::only(guardian8_plume_drift_create);
    const SubSlotPool* plumes = pool(drift, 1);
    const SubSlot& first = plumes->slots[0];
    const SubSlot& second = plumes->slots[1];
    bench.step();
    EXPECT_EQ(first.vars[0].i, 2);
    EXPECT_EQ(second.vars[0].i, 0);
    EXPECT_FLOAT_EQ(second.floats[2], 1.3f) << "kind 1";
    // The alpha gains 5 a frame: 51 x 5 = 255.
    bench.step(51);
    EXPECT_EQ(first.vars[2].i, 255);
    EXPECT_EQ(first.vars[1].i, 1);
    EXPECT_NEAR(first.x, 0.0f, 1e-4f) << "heading 90";
    EXPECT_NEAR(first.y, 51.0f * 0.609f, 1e-3f);
    EXPECT_NEAR(first.floats[1], 1.0f + 51.0f * 0.003f, 1e-4f);
    // The second plume starts on frame 10, nine after the first, so on frame 61 it too has moved
    // 51 times.
    bench.step(9);
    EXPECT_NEAR(second.x, 51.0f * 2.03f * std::cos(10.0f * 3.14159265f / 180.0f), 1e-2f);
    EXPECT_GT(second.floats[0], 340.0f);
    EXPECT_LT(second.floats[0], 360.0f) << "from 360 toward 340";
    // 32 launches at 9 frames are 288, but a plume needs 51 + 255 = 306 to fade in and out. The
    // first slot is taken again while some alpha is left.
    bench.step(288 - 60);
    EXPECT_EQ(first.vars[0].i, 2);
    EXPECT_EQ(first.vars[2].i, 0) << "relaunched from the start while still fading";
    EXPECT_EQ(drift->work[2], 32);
}

struct Guardian8RingDrawTest : Guardian8RingTunnelTest {
    Guardian8RingDrawTest() { device = true; }
    const BenchDraw* with_stage(int stage, int blend) const
    {
        for (const BenchDraw& d : bench.draws())
            if (d.stage == stage && d.blend == blend)
                return &d;
        return nullptr;
    }
};

TEST_F(Guardian8RingDrawTest, EachRingDrawsTheGlowTilesOldestFirst)
{
    RingMap map(5);
    boss_map = &map.field;
    Task* t = tunnel();
    bench.step(60);
    // Launched on frames 1, 30 and 59.
    ASSERT_EQ(t->work[5], 3);
    const BenchDraw* rings = with_stage(4, 4);
    ASSERT_NE(rings, nullptr);
    EXPECT_EQ(rings->quad_count(), 15u) << "five tiles for each of three rings";
    // The oldest ring (the largest) first, its tiles darkened least.
    EXPECT_GT(rings->quad(0)[2].x - rings->quad(0)[0].x, rings->quad(10)[2].x - rings->quad(10)[0].x);
    // Quads 0 and 10 are the first tiles of the oldest and the newest ring, at five quads a ring.
    EXPECT_LT(rings->quad(0)[0].colour & 0xFF, rings->quad(10)[0].colour & 0xFF);

    const BenchDraw* plumes = with_stage(2, 2);
    ASSERT_NE(plumes, nullptr);
    EXPECT_EQ(plumes->quad_count(), 7u) << "a plume every 9 frames";
}

TEST_F(Guardian8RingDrawTest, ARoomWithoutGlowTilesDrawsNoRingsAndTheTunnelEndsWithTheController)
{
    RingMap map(0);
    boss_map = &map.field;
    Task* t = tunnel();
    bench.step(30);
    EXPECT_EQ(with_stage(4, 4), nullptr);
    // Holds the task together with its serial, so its end can be asked about without reading the
    // task itself.
    const TaskRef alive(t, int32_t(t->serial));
    Task* drift = ObjectBench::only(guardian8_plume_drift_create);
    const TaskRef drifting(drift, int32_t(drift->serial));
    task_kill_with_destroy(c);
    bench.step(2);
    EXPECT_FALSE(alive.alive());
    EXPECT_FALSE(drifting.alive());
}

}  // namespace
