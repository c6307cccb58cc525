// The final guardian's thunder tunnel: the rooms it reads, the rings made and
// then recycled, the strike columns by the aim, the strike's sounds and its
// short box, the stop, and the ring's glow and strike batches.
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian8/phase_effects.h"
#include "guardians/guardian8_fixture.h"
#include "support/demo/guardian8.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"

namespace {

bool stay(Task*)
{
    return true;
}

constexpr uint16_t K1 = 1 << 11, K2 = 2 << 11, K3 = 3 << 11;

// Rooms 0..5 of a guardian map; room 4 one layer of 3 x 2, room 5 two layers
// (a 2 x 1 of two planes, then its main layer, 4 x 3 with one tile).
struct RingMap {
    uint16_t far_tiles[6] = {uint16_t(K1 | 5), uint16_t(K2 | 5), 0, uint16_t(K1 | 6), uint16_t(K3 | 1), 0};
    uint16_t near_planes[4] = {0, uint16_t(K3 | 2), uint16_t(K1 | 7), uint16_t(K1 | 8)};
    uint16_t near_main[12] = {uint16_t(K2 | 9)};
    MapLayer far_layer{3, 2, 1, far_tiles};
    MapLayer near_layers[2] = {{2, 1, 2, near_planes}, {4, 3, 1, near_main}};
    RoomMap rooms[6]{};
    FieldMap field{};

    explicit RingMap(uint8_t room_count = 6)
    {
        rooms[4].layer_count = 1;
        rooms[4].layers = &far_layer;
        rooms[5].layer_count = 2;
        rooms[5].main_layer = 1;
        rooms[5].layers = near_layers;
        field.room_count = room_count;
        field.rooms = rooms;
    }
};

struct Guardian8ThunderTest : Guardian8Test {
    RingMap map;
    Task* c = nullptr;

    Guardian8ThunderTest() { device = true; }
    void SetUp() override
    {
        Guardian8Test::SetUp();
        bench.anim_set(GUARDIAN8_DEMO_THUNDER_SET, demo_guardian8_set(GUARDIAN8_DEMO_THUNDER_SET));
        boss_map = &map.field;
    }
    void TearDown() override
    {
        boss_map = nullptr;
        Guardian8Test::TearDown();
    }
    Task* thunder()
    {
        c = controller_in(GUARDIAN8_THIRD_FORM);
        c->update_fn = stay;
        return bench.spawn(16, guardian8_thunder_create, {.ptrs = {c}});
    }
    Task* ring(Task* th)
    {
        return bench.spawn(17, guardian8_thunder_ring_create, {.ints = {7}, .floats = {0.01f}, .ptrs = {th}});
    }
    static std::vector<Task*> rings() { return ObjectBench::made_by(guardian8_thunder_ring_create); }
    static void clear_boxes()
    {
        for (int k = 0; k < HITBOX_CATEGORY_COUNT; k++)
            hitbox_counts[k] = 0;
    }
};

TEST_F(Guardian8ThunderTest, ReadsRoomsFourAndFiveAndTheirTilesByBlendKind)
{
    struct Case {
        uint8_t rooms;
        bool map;
        int32_t k1, k2, k3;
        float far_w, near_w, near_h;
    };
    const Case cases[] = {
        {6, true, 4, 2, 2, 60.0f, 80.0f, 60.0f},  // room 5's size is its main layer's
        {5, true, 2, 1, 1, 60.0f, 0.0f, 0.0f},    // room 5 missing
        {4, true, 0, 0, 0, 0.0f, 0.0f, 0.0f},     // both missing: no glow, no count
        {6, false, 0, 0, 0, 0.0f, 0.0f, 0.0f},    // no guardian map
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.rooms) * 10 + k.map);
        RingMap m(k.rooms);
        boss_map = k.map ? &m.field : nullptr;
        Task* t = thunder();
        EXPECT_EQ(t->work[GUARDIAN8_THUNDER_WORK_GLOW_TILES], k.k1);
        EXPECT_EQ(t->work[GUARDIAN8_THUNDER_WORK_GLOW_TILES + 1], k.k2);
        EXPECT_EQ(t->work[GUARDIAN8_THUNDER_WORK_GLOW_TILES + 2], k.k3);
        EXPECT_FLOAT_EQ(t->floats[2], k.far_w);
        EXPECT_FLOAT_EQ(t->floats[4], k.near_w);
        EXPECT_FLOAT_EQ(t->floats[5], k.near_h);
        EXPECT_EQ(t->ptrs[GUARDIAN8_THUNDER_PTR_ROOM5] != nullptr, k.map && k.rooms == 6);
        EXPECT_EQ(t->work[GUARDIAN8_THUNDER_WORK_PERIOD], 10);
        EXPECT_FLOAT_EQ(t->floats[GUARDIAN8_THUNDER_FLOAT_CENTRE_Y], 40.0f);
        EXPECT_FLOAT_EQ(t->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_Y], 340.0f);
        task_kill_with_destroy(t);
        task_kill_with_destroy(c);
    }
}

// A ring every 6 frames until the first has grown out (160 frames after it
// started); then the grown-out rings come back, never two within 6 frames, and
// no new ring is made.
TEST_F(Guardian8ThunderTest, MakesARingEverySixFramesThenRecyclesThem)
{
    Task* t = thunder();
    std::vector<int> made;
    std::map<const Task*, int> last_scale_drop;
    std::vector<int> restarts;
    size_t seen = 0;
    for (int f = 1; f <= 500; f++) {
        std::map<const Task*, int32_t> state_before;
        for (Task* r : rings())
            state_before[r] = r->state;
        bench.step();
        const std::vector<Task*> now = rings();
        if (now.size() > seen) {
            made.push_back(f);
            seen = now.size();
        }
        for (Task* r : now)
            if (state_before.count(r) && state_before[r] == GUARDIAN8_RING_WAITING && r->state != GUARDIAN8_RING_WAITING)
                restarts.push_back(f);
    }
    ASSERT_GE(made.size(), 2u);
    for (size_t i = 0; i < made.size(); i++)
        EXPECT_EQ(made[i], 6 * int(i + 1)) << "ring " << i;
    EXPECT_EQ(t->state, GUARDIAN8_THUNDER_RECYCLING);
    EXPECT_LT(made.back(), 6 + 170) << "no ring is made once the first has grown out";
    EXPECT_GE(made.size(), 26u);
    ASSERT_GE(restarts.size(), 20u);
    for (size_t i = 1; i < restarts.size(); i++)
        EXPECT_GE(restarts[i] - restarts[i - 1], 6);
}

// The column by the strike count mod 6, on the side away from the aim.
TEST_F(Guardian8ThunderTest, EveryTenthSidewaysRingStrikesTheColumnOppositeTheAim)
{
    struct Case {
        float target;
        int32_t sideways, strikes;
        float column;  // 0: no strike
    };
    const Case cases[] = {
        {600.0f, 0, 0, 60.0f},   {600.0f, 0, 1, 160.0f},  {600.0f, 10, 2, 60.0f},
        {600.0f, 0, 3, 110.0f},  {600.0f, 0, 4, 160.0f},  {600.0f, 0, 5, 110.0f},
        {40.0f, 0, 0, 580.0f},   {40.0f, 0, 1, 480.0f},   {40.0f, 0, 3, 530.0f},
        {40.0f, 0, 6, 580.0f},   {600.0f, 1, 0, 0.0f},    {40.0f, 5, 0, 0.0f},
        {320.0f, 0, 0, 0.0f},
    };
    Task* t = thunder();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.target << " " << k.sideways << " " << k.strikes);
        t->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X] = k.target;
        t->work[GUARDIAN8_THUNDER_WORK_SIDEWAYS] = k.sideways;
        t->work[GUARDIAN8_THUNDER_WORK_STRIKES] = k.strikes;
        t->work[GUARDIAN8_THUNDER_WORK_FRAMES] = 0;
        Task* r = ring(t);
        bench.step();
        EXPECT_EQ(r->state, GUARDIAN8_RING_GROWING);
        EXPECT_EQ(t->work[GUARDIAN8_THUNDER_WORK_SIDEWAYS], k.sideways + (k.target != 320.0f));
        EXPECT_EQ(r->work[GUARDIAN8_RING_WORK_STRIKE], k.column > 0.0f);
        EXPECT_EQ(t->work[GUARDIAN8_THUNDER_WORK_STRIKES], k.strikes + (k.column > 0.0f));
        if (k.column > 0.0f) {
            EXPECT_FLOAT_EQ(r->floats[GUARDIAN8_RING_FLOAT_COLUMN], k.column - 30.0f);
            EXPECT_EQ(r->work[GUARDIAN8_RING_WORK_PAN], int32_t(k.column * 127.0f / 640.0f));
        }
        task_kill_with_destroy(r);
    }
}

// The sounds past scale 0.7 at the column's pan; the box only strictly inside
// 0.98..1.02; the colours brighten to black-on-full as the ring comes in.
TEST_F(Guardian8ThunderTest, AStrikeSoundsOnceAndHurtsOnlyAsItsRingPassesTheArena)
{
    Task* t = thunder();
    t->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X] = 600.0f;
    t->work[GUARDIAN8_THUNDER_WORK_STRIKES] = 1;  // column 160
    t->state = GUARDIAN8_THUNDER_RECYCLING;  // with none waiting it makes no ring of its own
    Task* r = ring(t);
    bench.step();
    ASSERT_EQ(r->work[GUARDIAN8_RING_WORK_STRIKE], 1);
    bench.sounds.clear();
    int boxed = 0, sounded_at = -1;
    for (int f = 0; f < 140; f++) {
        bench.step();
        const float scale = r->floats[GUARDIAN8_RING_FLOAT_SCALE];
        if (sounded_at < 0 && !bench.sounds.empty()) {
            sounded_at = f;
            EXPECT_GT(scale, 0.7f);
            EXPECT_LT(scale, 0.7f + 0.0205f) << "checked before the frame's growth";
        }
        clear_boxes();
        guardian8_thunder_ring_post_update(r);
        const bool inside = scale > 0.98f && scale < 1.02f;
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], inside ? 1 : 0) << scale;
        if (inside) {
            const HitBox& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
            EXPECT_FLOAT_EQ(b.x, 140.0f);
            EXPECT_FLOAT_EQ(b.y, 0.0f);
            EXPECT_FLOAT_EQ(b.width, 39.0f);
            EXPECT_FLOAT_EQ(b.height, 480.0f);
            EXPECT_EQ(b.value, 7);
            EXPECT_EQ(b.attribute, 8);
            boxed++;
        }
    }
    EXPECT_GE(boxed, 3);
    EXPECT_LE(boxed, 4);
    ASSERT_EQ(bench.sounds.size(), 2u) << "the strike sounds once";
    EXPECT_EQ(bench.sounds[0].id, 49);
    EXPECT_EQ(bench.sounds[1].id, 78);
    EXPECT_EQ(r->sprite.corner_colours[0][0], 0);
    EXPECT_EQ(r->sprite.corner_colours[0][3], 255);
    EXPECT_EQ(r->depth, DEPTH_BASE + 7);
}

// Stopped, the rings drawing grow out and end, the one waiting ends, and the
// tunnel ends once a frame has passed without a ring: a ring counts itself in
// the frame it ends, and the tunnel reads the count a frame later.
TEST_F(Guardian8ThunderTest, StoppedItsRingsFinishAndItEndsTheFrameAfterTheLast)
{
    Task* t = thunder();
    bench.step(300);
    ASSERT_EQ(t->state, GUARDIAN8_THUNDER_RECYCLING);
    const size_t made = rings().size();
    t->state = GUARDIAN8_THUNDER_STOPPED;
    const TaskRef alive(t);
    int last_ring_gone = -1, ended = -1;
    for (int f = 1; f <= 400 && ended < 0; f++) {
        bench.step();
        EXPECT_LE(rings().size(), made) << "nothing new";
        for (Task* r : rings())
            EXPECT_NE(r->state, GUARDIAN8_RING_WAITING) << "no ring waits for a tunnel that stopped";
        if (last_ring_gone < 0 && rings().empty())
            last_ring_gone = f;
        if (!alive.alive())
            ended = f;
    }
    ASSERT_GT(last_ring_gone, 100) << "the rings drawing finish growing";
    EXPECT_EQ(ended, last_ring_gone + 2);
}

TEST_F(Guardian8ThunderTest, TheControllerGoneEndsTheTunnelAndItsRings)
{
    Task* t = thunder();
    bench.step(20);
    ASSERT_FALSE(rings().empty());
    const TaskRef alive(t);
    task_kill_with_destroy(c);
    bench.step();
    EXPECT_FALSE(alive.alive());
    EXPECT_TRUE(rings().empty());
}

// One additive batch of the kind-1 tiles (room 5 at y 40, room 4 at 420) scaled
// about (320, the zoom centre's y), then one of the strike's four parts at the
// column, both with the dark-to-bright subtracting stage.
TEST_F(Guardian8ThunderTest, ARingDrawsItsGlowTilesScaledAndItsStrikeAtTheColumn)
{
    Task* t = thunder();
    t->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X] = 600.0f;
    t->state = GUARDIAN8_THUNDER_RECYCLING;
    Task* r = ring(t);
    bench.step(30);
    ASSERT_EQ(r->work[GUARDIAN8_RING_WORK_STRIKE], 1);
    const float s = r->floats[GUARDIAN8_RING_FLOAT_SCALE], cy = t->floats[GUARDIAN8_THUNDER_FLOAT_CENTRE_Y];
    std::vector<const BenchDraw*> batches;
    for (const BenchDraw& d : bench.draws())
        if (d.stage == 4 && d.blend == 4)
            batches.push_back(&d);
    ASSERT_GE(batches.size(), 2u);
    const BenchDraw& glow = *batches[0];
    ASSERT_EQ(glow.quad_count(), 4u) << "the kind-1 tiles of both rooms";
    // Room 5's first layer, plane 1 first: its tiles at columns 0 and 1, y 40.
    EXPECT_NEAR(glow.quad(0)[0].x, 320.0f + (0.0f - 320.0f) * s, 0.02f);
    EXPECT_NEAR(glow.quad(0)[0].y, cy + (40.0f - cy) * s, 0.02f);
    // Room 4's tile at column 0, row 1 is the last.
    EXPECT_NEAR(glow.quad(3)[0].y, cy + (440.0f - cy) * s, 0.02f);
    const BenchDraw& strike = *batches[1];
    ASSERT_EQ(strike.quad_count(), 4u);
    const float column = r->floats[GUARDIAN8_RING_FLOAT_COLUMN];
    float left = 1e9f, right = -1e9f;
    for (const GpuVertex& v : strike.vertices) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
    }
    EXPECT_NEAR((left + right) / 2.0f, 320.0f + (column + 30.0f - 320.0f) * s, 6.0f * s + 0.1f)
        << "the bolt stands about the column";
    EXPECT_EQ(glow.vertices[0].colour >> 24, r->sprite.corner_colours[0][3]);
}

}  // namespace
