// The leucrocota: speed and cell period by strength (from 0 up), the turn
// at a wall, a ledge and the screen's side with its three cells, the fall from a
// vanished floor with its speeds and landing pause, the fall out of the view that
// ends it undefeated, the cell it fades with, and its draw.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/leucrocota.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"

namespace {

struct LeucrocotaTest : CreatureTest {
    size_t made = 0;
    // Standing with its feet at y + 20; p1 drop kind 3, p3 life 3, p4 contact 4, p5 flag 9.
    Task* make(float x, float y, int32_t facing, int32_t strength = 5, std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place({.type = 89, .params = {facing, 3, strength, 3, 4, 9}, .actions = actions, .x = x, .y = y});
    }
    // The cells shown update by update, until the state leaves `state` or `limit` updates.
    std::vector<uint16_t> cells_while(Task* t, int32_t state, int limit = 200)
    {
        std::vector<uint16_t> cells;
        while (t->state == state && int(cells.size()) < limit) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        return cells;
    }
};

TEST_F(LeucrocotaTest, StrengthSetsTheSpeedAndTheCellPeriod)
{
    const struct {
        int32_t strength;
        int32_t period;
        float speed;
    } cases[] = {
        {0, 12, 0.21f},
        {2, 8, float(3 * 0.21)},
        {5, 2, float(6 * 0.21)},
        {6, 0, float(7 * 0.21)},    // 1.47 px an update, a new cell every update
        {9, -6, float(10 * 0.21)},  // a period below 0 is only compared: the same
        {-3, 12, 0.21f},            // below 0: as 0, still walking forward
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        Task* t = make(400, 420, 0, c.strength);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[LEUCROCOTA_WORK_PERIOD], c.period);
        EXPECT_EQ(t->floats[LEUCROCOTA_FLOAT_SPEED], c.speed);
        float x = t->x;
        const int cell_updates = std::max(c.period + 1, 1);
        for (int n = 1; n <= 3 * cell_updates; n++) {
            bench.step();
            EXPECT_FLOAT_EQ(t->x, x - c.speed) << "update " << n;
            x = t->x;
            EXPECT_EQ(t->anim_seq, n / cell_updates) << "a cell lasts period + 1 updates, at least 1; update " << n;
        }
        task_kill(t);
    }
}

TEST_F(LeucrocotaTest, ItTurnsAtAWallALedgeAndTheScreensSideShowingThreeTurningCells)
{
    const Obstacle cases[] = {
        {"a wall to the left", 20, 30, 22, 44, 214, 420, 0},
        {"a wall to the right", 40, 30, 42, 44, 338, 420, 1},
        {"the end of a ledge", 10, 30, 31, 32, 104, 280, 0},
        {"the screen's left side", 0, 0, 0, 0, 1, 420, 0},
        {"the screen's right side", 0, 0, 0, 0, 578, 420, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lay(c);
        Task* t = make(c.x, c.y, c.facing);
        ASSERT_NE(t, nullptr);
        int walked = 0;
        while (t->state == LEUCROCOTA_WALKING && walked < 30) {
            bench.step();
            walked++;
        }
        ASSERT_EQ(t->state, LEUCROCOTA_TURNING) << "after " << walked << " updates";
        EXPECT_EQ(t->anim_seq, 6);
        const float x = t->x;
        // Period 2: each turning cell for 3 updates, then walking the other way.
        EXPECT_EQ(cells_while(t, LEUCROCOTA_TURNING), (std::vector<uint16_t>{6, 6, 7, 7, 7, 8, 8, 8, 0}));
        EXPECT_EQ(t->x, x) << "it stands while it turns";
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing ? 0 : 1);
        EXPECT_EQ(t->orient, c.facing ? 0 : 0x2000);
        bench.step(3);
        EXPECT_EQ(t->state, LEUCROCOTA_WALKING);
        EXPECT_TRUE(c.facing ? t->x < x : t->x > x) << "walks back";
        task_kill(t);
    }
}

TEST_F(LeucrocotaTest, AVanishedFloorMakesItFallFasterUpToSevenAndItLandsThenPauses)
{
    fill(10, 30, 31, 32);  // a ledge at y 300
    Task* t = make(150, 280, 0);
    ASSERT_NE(t, nullptr);
    bench.step();
    fill(10, 30, 31, 32, 0);
    std::vector<float> drops;
    float y = t->y;
    while (t->state != LEUCROCOTA_LANDED && drops.size() < 100) {
        bench.step();
        drops.push_back(t->y - y);
        y = t->y;
        EXPECT_EQ(t->anim_seq, 0);
    }
    ASSERT_EQ(t->state, LEUCROCOTA_LANDED);
    // The update that finds the floor gone falls at once: 0.25, 0.5, ... capped at
    // 7; the last one lands.
    ASSERT_GE(drops.size(), 30u);
    for (size_t i = 0; i + 1 < drops.size(); i++)
        EXPECT_EQ(drops[i], std::min(0.25f * float(i + 1), 7.0f)) << "update " << i + 1;
    EXPECT_EQ(t->y + 20.0f, FLOOR_Y) << "landed on the floor";
    const float x = t->x;
    bench.step(3);  // period 2: a pause of three updates
    EXPECT_EQ(t->state, LEUCROCOTA_WALKING);
    EXPECT_EQ(t->x, x);
    bench.step();
    EXPECT_LT(t->x, x);
}

TEST_F(LeucrocotaTest, FallingOutOfTheViewItEndsUndefeatedAndItsPlacementStays)
{
    fill(30, 44, 40, 48, 0);  // a gap in the floor
    Task* t = make(330, 300, 0, 0, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    const TaskRef held(t);
    int n = 0;
    float last_y = t->y;
    while (held.alive() && n < 200) {
        last_y = t->y;
        bench.step();
        n++;
    }
    EXPECT_FALSE(held.alive());
    EXPECT_LE(last_y, 450.0f) << "it ends on the update that takes it past 450";
    EXPECT_EQ(flag(122), 0);
    EXPECT_EQ(bench.placement(made - 1)->spawnable, 1);
}

TEST_F(LeucrocotaTest, DefeatedMidTurnItKeepsItsTurningCellOtherwiseItShowsCell9)
{
    const struct {
        const char* name;
        float x, y;
        int32_t facing;
        int32_t state;  // when struck
        int steps;      // before the blow
        uint16_t cell;  // while it fades
    } cases[] = {
        {"walking", 400, 420, 0, LEUCROCOTA_WALKING, 4, 9},
        {"turning", 1, 420, 0, LEUCROCOTA_TURNING, 5, 7},
        {"falling", 400, 200, 0, LEUCROCOTA_FALLING, 6, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(c.x, c.y, c.facing);
        ASSERT_NE(t, nullptr);
        bench.step(c.steps);
        ASSERT_EQ(t->state, c.state);
        const uint16_t before = t->anim_seq;
        weapon(t->x + 5, t->y + 10, 50, 10, 5);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, LEUCROCOTA_DYING);
        EXPECT_EQ(t->anim_seq, before) << "the cell changes with its first dying update";
        const float x = t->x, y = t->y;
        for (int n = 0; n < 17; n++) {
            bench.step();
            EXPECT_EQ(t->anim_seq, c.cell);
            EXPECT_EQ(t->x, x);
            EXPECT_EQ(t->y, y) << "it fades where it was struck";
        }
        EXPECT_EQ(frames_until_end(t), 1);
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
    }
}

struct LeucrocotaDrawTest : LeucrocotaTest {
    LeucrocotaDrawTest() { with_device = true; }
};

TEST_F(LeucrocotaDrawTest, ItDrawsItsCellFromTheCreatureSheetMirroredWhenFacingRight)
{
    for (int32_t facing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "facing " << facing);
        bench.scroll_to(0, 0);
        Task* t = make(300, 420, facing);
        ASSERT_NE(t, nullptr);
        bench.step();
        const BenchDraw* drawn = nullptr;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png")
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->blend, 2);
        ASSERT_EQ(drawn->quad_count(), 1u);
        const GpuVertex* q = drawn->quad(0);
        EXPECT_NEAR(q[0].x, t->x, 0.5) << "at the screen position, to the pixel";
        EXPECT_EQ(q[0].y, 420.0f);
        EXPECT_NEAR(q[2].x - q[0].x, 60.0f, 0.5);
        EXPECT_NEAR(q[2].y - q[0].y, 20.0f, 0.5);
        // Cell 0 of set 54 lies at texel (0, 40) of the 256-texel sheet.
        const float left = 0.4f / 256.0f, right = 59.6f / 256.0f;
        EXPECT_NEAR(q[0].u, facing ? right : left, 1e-6);
        EXPECT_NEAR(q[1].u, facing ? left : right, 1e-6);
        EXPECT_NEAR(q[0].v, 40.4f / 256.0f, 1e-6);
        task_kill(t);
    }
}

}  // namespace
