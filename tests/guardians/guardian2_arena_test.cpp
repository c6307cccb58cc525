// Guardian 2's arena and floor strip: the descent and the swap, the speed ramp,
// the camera bands, the board's bounce and box, the column generator's
// sequences, the floor queries, the batches by blend kind and the run-out.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/subslot.h"
#include "guardians/guardian2_fixture.h"
#include "input/bindings.h"
#include "world/bossroom_state.h"
#include "world/solid.h"

namespace {

struct Guardian2ArenaTest : Guardian2Test {};
struct Guardian2DrawTest : Guardian2Test {
    Guardian2DrawTest() { device = true; }
};

// The generator run alone on an arena record: n codes from its current state.
std::vector<int32_t> codes(Task* a, int n)
{
    std::vector<int32_t> out;
    for (int i = 0; i < n; i++)
        out.push_back(guardian2_segment_shape_step(a));
    return out;
}

TEST_F(Guardian2ArenaTest, TheDescentSinksTwelveAFrameAndSwapsOnlyOnceTheBoardHasBounced)
{
    Task* a = arena();
    EXPECT_NE(flag_words[3] & 0x800u, 0u);
    EXPECT_EQ(a->life, 0);
    EXPECT_FLOAT_EQ(a->floats[GUARDIAN2_FLOAT_OFFSET], 480.0f);
    EXPECT_FLOAT_EQ(a->floats[GUARDIAN2_FLOAT_TOP_SPEED], 6.0f);
    bench.step();
    EXPECT_NE(flag_words[2] & 0x4000u, 0u) << "only the dynamic cells are terrain";
    EXPECT_EQ(game_flags[2821], 1);
    ASSERT_NE(strip(a), nullptr);
    ASSERT_NE(board(a), nullptr);
    EXPECT_EQ(strip(a)->list, 3);
    EXPECT_EQ(board(a)->list, 4);

    float last = a->floats[GUARDIAN2_FLOAT_OFFSET];
    bool bounced = false;
    for (int f = 0; f < 200 && a->state == GUARDIAN2_ARENA_DESCENT; f++) {
        bench.step();
        const float now = a->floats[GUARDIAN2_FLOAT_OFFSET];
        bounced = bounced || board(a)->floats[GUARDIAN2_BOARD_FLOAT_VY] < 0.0f;
        if (a->state != GUARDIAN2_ARENA_DESCENT)
            break;
        EXPECT_FLOAT_EQ(now, std::max(last - 12.0f, -80.0f));
        EXPECT_FLOAT_EQ(arena_drift.y, now - last) << "the drift is the frame's change";
        EXPECT_FLOAT_EQ(board(a)->floats[GUARDIAN2_BOARD_FLOAT_ANGLE], 0.0f);
        last = now;
    }
    EXPECT_TRUE(bounced);
    ASSERT_EQ(a->state, GUARDIAN2_ARENA_ENTRY);
    EXPECT_EQ(a->ptrs[GUARDIAN2_PTR_SCENE], nullptr);
    EXPECT_NE(a->ptrs[GUARDIAN2_PTR_SCENE2], nullptr);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_FLOAT_EQ(a->floats[GUARDIAN2_FLOAT_SPEED], 2.0f);

    // 2.0 rising by 0.25 a frame reaches the top speed of 6 16 frames later.
    int frames = 0;
    while (a->floats[GUARDIAN2_FLOAT_SPEED] < 6.0f && frames < 40) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(a->work[GUARDIAN2_WORK_BODY_MADE], 1);
}

TEST_F(Guardian2ArenaTest, TheCameraBandsTargetByTheBoardsHeight)
{
    Task* a = arena();
    ASSERT_TRUE(run_to(a, GUARDIAN2_ARENA_ENTRY));
    Task* b = board(a);
    b->update_fn = [](Task*) { return true; };
    const struct {
        int32_t band;
        float b, target;
    } cases[] = {
        {0, 470.0f, -80.0f}, {0, 371.0f, -40.0f}, {0, 370.0f, 0.0f},   {1, 369.0f, 0.0f},
        {1, 370.0f, -40.0f}, {1, 469.0f, -40.0f}, {1, 470.0f, -80.0f}, {2, 420.0f, -40.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b);
        a->work[GUARDIAN2_WORK_LEVEL] = c.band;
        b->y = c.b;
        const float before = a->floats[GUARDIAN2_FLOAT_OFFSET];
        bench.step();
        EXPECT_FLOAT_EQ(a->floats[GUARDIAN2_FLOAT_TARGET], c.target);
        EXPECT_FLOAT_EQ(arena_drift.y, (c.target - before) * 0.05f);
        EXPECT_FLOAT_EQ(arena_drift.x, -a->floats[GUARDIAN2_FLOAT_SPEED]);
    }
}

TEST_F(Guardian2ArenaTest, TheBoardBouncesOnAFastLandingAndItsBoxTurnsAboutTheTopMiddle)
{
    Task* a = arena();
    bench.step();
    Task* b = board(a);
    bench.sounds.clear();
    float vy_before = 0.0f;
    for (int f = 0; f < 100 && b->floats[GUARDIAN2_BOARD_FLOAT_VY] >= 0.0f; f++) {
        vy_before = b->floats[GUARDIAN2_BOARD_FLOAT_VY];
        bench.step();
    }
    const float vy = b->floats[GUARDIAN2_BOARD_FLOAT_VY];
    EXPECT_NEAR(vy, (vy_before + 0.25f) * -0.075f, 1e-4f);
    EXPECT_FLOAT_EQ(b->y, 320.0f) << "high floor 240 + 80 under the player";
    EXPECT_EQ(bench.sound_ids().back(), 150);
    EXPECT_FLOAT_EQ(b->x, 300.0f + 22.0f);

    // The box follows the drawn angle about (20, 0) and carries the vertical speed.
    ASSERT_TRUE(run_to(a, GUARDIAN2_ARENA_ENTRY));
    b->update_fn = [](Task*) { return true; };
    b->floats[GUARDIAN2_BOARD_FLOAT_ANGLE] = 30.0f;
    b->floats[GUARDIAN2_BOARD_FLOAT_VY] = -1.5f;
    coll_solidbox_begin_frame();  // the player turns the lists in the game; the bench has none
    const float offset = a->floats[GUARDIAN2_FLOAT_OFFSET];  // the board's box comes before the arena moves it
    bench.step();
    const SolidBox* box = nullptr;
    for (int i = 0; i < solidbox_counts[solidbox_index]; i++)
        if (solidbox_current[i].owner == b)
            box = &solidbox_current[i];
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->angle, 30.0f);
    EXPECT_FLOAT_EQ(box->pivot_x, 20.0f);
    EXPECT_FLOAT_EQ(box->pivot_y, 0.0f);
    EXPECT_FLOAT_EQ(box->width, 40.0f);
    EXPECT_FLOAT_EQ(box->height, 24.0f);
    EXPECT_FLOAT_EQ(box->carry_y, -1.5f);
    EXPECT_FLOAT_EQ(box->x, b->x - 20.0f);
    EXPECT_FLOAT_EQ(box->y, b->y + offset - 4.0f);
}

TEST_F(Guardian2ArenaTest, TheStripStartsHighRampsDownAndAnswersTheFloorQueries)
{
    Task* a = arena();
    bench.step();
    ASSERT_NE(strip(a), nullptr);
    // Columns i at x = 20 i - 80, not moved yet in the descent.
    const struct {
        float x, height;
    } cases[] = {
        {-80.0f, 320.0f},  // code 32: high floor
        {399.0f, 320.0f},  // code 71
        {400.0f, 320.0f},  // code 72, high floor too
        {420.0f, 320.0f},  // code 73: the steep ramp down, at its left edge
        {430.0f, 330.0f},
        {639.0f, 520.0f},  // code 83
        {640.0f, 520.0f},  // low floor
        {900.0f, 520.0f},  // no segment
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(guardian2_floor_height_at(a, c.x), c.height) << c.x;
    EXPECT_EQ(guardian2_floor_segment_at(a, 900.0f), nullptr);
    ASSERT_NE(guardian2_floor_segment_at(a, 0.0f), nullptr);
    EXPECT_EQ(guardian2_floor_segment_at(a, 0.0f)->ints[GUARDIAN2_SEG_INT_CODE], 32);

    // With no strip: 560.
    task_kill_with_destroy(strip(a));
    EXPECT_FLOAT_EQ(guardian2_floor_height_at(a, 100.0f), 560.0f);
    EXPECT_EQ(guardian2_floor_segment_at(a, 100.0f), nullptr);
}

TEST_F(Guardian2DrawTest, EachBlendKindIsOneBatchOfExactlyItsLiveTiles)
{
    Task* a = arena();
    bench.step(2);
    Task* s = strip(a);
    int expected[3] = {};
    for (int i = 0; i < GUARDIAN2_COLUMNS; i++) {
        const int code = i < 24 ? i % 4 + 32 : i < 36 ? i + 48 : i % 4;
        for (int k = 0; k < 3; k++)
            expected[k] += Guardian2Map::tiles_of_kind(code, k + 1);
    }
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(s->work[GUARDIAN2_STRIP_WORK_COUNT_FIRST + k], expected[k]) << k;
    size_t quads = 0;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "b00.png")
            quads += d.quad_count();
    EXPECT_GE(quads, size_t(expected[0] + expected[1] + expected[2]));

    // A column that wraps in a frame is neither counted nor drawn.
    ASSERT_TRUE(run_to(a, GUARDIAN2_ARENA_ENTRY));
    SubSlotPool* pool = static_cast<SubSlotPool*>(s->ptrs[GUARDIAN2_STRIP_PTR_SEGMENTS]);
    pool->slots[0].x = -79.0f;
    const int32_t before = s->work[GUARDIAN2_STRIP_WORK_COUNT_FIRST];
    bench.step();
    EXPECT_EQ(pool->slots[0].t.i, GUARDIAN2_SEGMENT_WANTS);
    EXPECT_EQ(s->work[GUARDIAN2_STRIP_WORK_COUNT_FIRST], before - Guardian2Map::tiles_of_kind(32, 1));
}

TEST_F(Guardian2ArenaTest, TheGeneratorsSequences)
{
    // The generator alone, on a record of its own.
    Task rec{};
    Task* a = &rec;
    a->ints[GUARDIAN2_INT_ROLL_GAP] = 1000;
    a->ints[GUARDIAN2_INT_FORCED_GAP] = 1000;
    a->work[GUARDIAN2_WORK_LEVEL] = 2;

    // Until the body paces only low-floor codes, whatever the level.
    a->state = GUARDIAN2_ARENA_ENTRY;
    a->work[GUARDIAN2_WORK_LEVEL] = 0;
    EXPECT_EQ(codes(a, 6), (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));

    // After the defeat from the high level: 84..88, then low floor.
    for (int i = 2; i <= 6; i++)
        a->work[i] = 0;
    a->state = GUARDIAN2_ARENA_DEFEAT;
    a->work[GUARDIAN2_WORK_LEVEL] = 0;
    EXPECT_EQ(codes(a, 8), (std::vector<int32_t>{0, 84, 85, 86, 87, 88, 0, 1}));
    EXPECT_EQ(a->work[GUARDIAN2_WORK_LEVEL], 2);

    // From the middle: the ramp 48..59 (each first call returns the code prepared before).
    for (int i = 2; i <= 6; i++)
        a->work[i] = 0;
    a->work[GUARDIAN2_WORK_LEVEL] = 1;
    std::vector<int32_t> ramp = codes(a, 13);
    EXPECT_EQ(ramp, (std::vector<int32_t>{0, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}));

    // The run-out: 11 low-floor columns, then 89..92, then none.
    for (int i = 2; i <= 6; i++)
        a->work[i] = 0;
    a->state = GUARDIAN2_ARENA_VICTORY;
    std::vector<int32_t> out = codes(a, 19);
    EXPECT_EQ(out, (std::vector<int32_t>{0, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 89, 90, 91, 92, -1, -1, -1}));
}

TEST_F(Guardian2ArenaTest, AForcedChangeAfterP9ColumnsAndNoneWhileTheBodyLunges)
{
    // p9 = 0: a change at the first column after each change has ended.
    Task rec{};
    Task* a = &rec;
    a->ints[GUARDIAN2_INT_ROLL_GAP] = 1000;
    a->ints[GUARDIAN2_INT_FORCED_GAP] = 0;
    a->work[GUARDIAN2_WORK_LEVEL] = 2;
    a->state = GUARDIAN2_ARENA_CHASE;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 1)));  // group A: low goes up one level
    std::vector<int32_t> c = codes(a, 14);
    EXPECT_EQ(c, (std::vector<int32_t>{0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(a->work[GUARDIAN2_WORK_LEVEL], 1);

    // A lunging body holds every change (p9 = 0 started one in the last call).
    for (int i = 3; i <= 5; i++)
        a->work[i] = 0;
    Task lunging{};
    lunging.active = 1;
    lunging.serial = 77;
    lunging.state = GUARDIAN2_LUNGE;
    a->ptrs[GUARDIAN2_PTR_BODY] = &lunging;
    a->work[GUARDIAN2_WORK_BODY_SERIAL] = 77;
    for (int i = 0; i < 30; i++) {
        guardian2_segment_shape_step(a);
        ASSERT_EQ(a->work[GUARDIAN2_WORK_CHANGE], 0);
    }
}

}  // namespace
