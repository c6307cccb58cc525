// The ambient walker: pace and step cells by level, the turn at walls, ledges
// and the screen's sides with its four frames of the turning cell, a life
// without boxes or an end, the texel shift of the late fields, and its draw.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/ambient_walker.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"
#include "world/world.h"

namespace {

constexpr float PEOPLE2_Y = 400.0f;  // its feet box ends at y + 40, on the floor at 440

// The fixture for walkers on the bench's floor. Its helpers place a walker, and the tests change
// the field around it before they do so, since a walker may react to a wall in its first update.
struct AmbientWalkerTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The draw test expects cell 0 at texel (0, 200), so the origin given here and the u and v
        // checked there have to change together.
        bench.anim_grid(PEOPLE2_SET, 4, 40, 40, 4, 0, 200);
    }
    // `right` becomes the facing: 0 walks left unmirrored, 1 walks right mirrored. The result can
    // be null, so the callers assert on it before they use it.
    Task* make(float x, int32_t right, int32_t level = 0, float y = PEOPLE2_Y)
    {
        return bench.place({.type = 26, .params = {right, level}, .x = x, .y = y});
    }
};

// The pace is 0.75 x (level + 1): level 3 gives 3.0, level 7 gives 6.0. The updates per cell are 6
// less the level but at least 1, so level 3 changes every third update and levels 5 and 7 both
// change on every one.
TEST_F(AmbientWalkerTest, TheLevelSetsThePaceAndHowOftenTheStepCellsOneTwoZeroTwoChange)
{
    const struct {
        int32_t level, facing;
        float speed;
        int updates_per_cell;
    } cases[] = {{0, 0, 0.75f, 6}, {0, 1, 0.75f, 6}, {3, 1, 3.0f, 3}, {5, 0, 4.5f, 1}, {7, 1, 6.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", facing " << c.facing);
        Task* t = make(300, c.facing, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->orient, c.facing ? CREATURE_MIRROR : 0);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->life, 1);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 5);
        // Indexed by the number of cell changes modulo 4, so the first change shows cell 2, then
        // come 0, 2 and 1. Before the first change the walker still shows the cell 0 it was made
        // with.
        const uint16_t cells[4] = {1, 2, 0, 2};
        float x = t->x;
        // Eight changes are two full rounds of the step cells. The longest way is 24 updates at 3
        // pixels, 72 in all, so a walker from x 300 reaches no side of the screen and the pace
        // stays even.
        for (int n = 1; n <= 8 * c.updates_per_cell; n++) {
            bench.step();
            EXPECT_FLOAT_EQ(t->x - x, c.facing ? c.speed : -c.speed) << "update " << n;
            x = t->x;
            const int steps = n / c.updates_per_cell;
            EXPECT_EQ(t->anim_seq, steps ? cells[steps % 4] : 0) << "update " << n;
        }
        task_kill(t);
    }
}

TEST_F(AmbientWalkerTest, ItTurnsAtWallsLedgesAndTheScreensSidesShowingTheTurningCellForFourFrames)
{
    // Each start is a few steps short of its obstacle or already at it. At level 3 the walker
    // covers 3 pixels an update, so from 565 the limit at 600 is less than 12 updates away.
    const Obstacle cases[] = {
        {"a wall to the left", 10, 30, 12, 44, 118, PEOPLE2_Y, 0},
        {"a wall to the right", 40, 30, 42, 44, 360, PEOPLE2_Y, 1},
        {"a step too high", 40, 41, 64, 44, 360, PEOPLE2_Y, 1},
        {"the end of a ledge", 10, 30, 31, 32, 110, 260, 0},
        {"the screen's left side", 0, 0, 0, 0, 0, PEOPLE2_Y, 0},
        {"600 pixels into the screen", 0, 0, 0, 0, 565, PEOPLE2_Y, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lay(c);
        Task* t = make(c.x, c.facing, 3, c.y);
        ASSERT_NE(t, nullptr);
        const uint16_t before = t->orient, after = uint16_t(before ^ CREATURE_MIRROR);
        int walked = 0;
        // The bound of 40 makes a walker that never turns fail the assertion below instead of
        // hanging the test.
        while (t->state == PEOPLE2_WALKING && walked++ < 40)
            bench.step();
        ASSERT_EQ(t->state, PEOPLE2_TURNING) << "after " << walked << " updates";
        const float x = t->x, y = t->y;
        EXPECT_GE(t->x, 0.0f);
        EXPECT_LE(t->x, 600.0f);
        // The blocking update, then four more: the first of them still faces the old way.
        std::vector<uint16_t> cells = {t->anim_seq}, orients = {t->orient};
        // Both lists already hold the values after the blocking update, so they end with five
        // entries. The orientation flips at the third entry, halfway through the turning cell, and
        // the fifth is back in cell 0.
        for (int n = 0; n < 4; n++) {
            bench.step();
            cells.push_back(t->anim_seq);
            orients.push_back(t->orient);
        }
        EXPECT_EQ(cells, (std::vector<uint16_t>{3, 3, 3, 3, 0}));
        EXPECT_EQ(orients, (std::vector<uint16_t>{before, before, after, after, after}));
        EXPECT_EQ(t->state, PEOPLE2_WALKING);
        // The facing in `work` is 0 or 1, while `orient` holds the mirror bit. The two are kept
        // separately, so both are checked after the turn.
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing ? 0 : 1);
        EXPECT_EQ(t->x, x) << "it stands while it turns";
        EXPECT_EQ(t->y, y);
        bench.step();
        EXPECT_TRUE(c.facing ? t->x < x : t->x > x) << "walks back";
        task_kill(t);
    }
}

TEST_F(AmbientWalkerTest, FacingAWallItTurnsOnItsFirstUpdate)
{
    // The wall covers x 100 to 120. The feet box begins 7 pixels right of the corner, so at 113 it
    // touches the wall and even a step of 0.75 is blocked.
    fill(10, 30, 12, 44);
    Task* t = make(113, 0);
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(t->state, PEOPLE2_TURNING);
    bench.step(4);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
}

TEST_F(AmbientWalkerTest, BetweenTwoWallsItPacesForeverWithoutBoxesAndBlowsPassThrough)
{
    // The walls leave x 120 to 300 free, so the corner can move between about 113 and 267. At
    // level 5, 4.5 pixels an update, one crossing takes about 34 updates, and 1500 updates leave
    // ample room for more than ten turns.
    fill(10, 30, 12, 44);
    fill(30, 30, 32, 44);
    Task* t = make(200, 1, 5);
    ASSERT_NE(t, nullptr);
    int turns = 0;
    for (int n = 0; n < 1500; n++) {
        // The weapon is laid afresh on the walker's present place before each update, because the
        // walker moves on under it.
        weapon(t->x, t->y, 40, 40, 5);
        const int32_t state = t->state;
        bench.step();
        weapons_away();
        ASSERT_TRUE(TaskRef(t).alive());
        // The state from before the update is compared with the one after, so each turn counts
        // once, when it begins, and not for every frame it lasts.
        turns += state == PEOPLE2_WALKING && t->state == PEOPLE2_TURNING;
        ASSERT_GE(t->x + 7.0f, 119.0f) << "never through the walls";
        ASSERT_LE(t->x + 33.0f, 301.0f);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY] + hitbox_counts[HITBOX_CREATURE_ATTACK], 0);
    }
    EXPECT_GT(turns, 10);
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(colour(t)[0], 0) << "no flash";
}

TEST_F(AmbientWalkerTest, InFieldsNineteenToTwentyOneItsCellsLie320TexelsFurtherRight)
{
    // The shift is chosen when the walker is made, so the field number is changed only around the
    // creation.
    const uint8_t field = cur_field;
    const struct {
        uint8_t field;
        float shift;
    } cases[] = {{18, 0}, {19, 320}, {20, 320}, {21, 320}, {22, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << int(c.field));
        cur_field = c.field;
        // The free records are dirtied first, so the zeros checked below show that creating the
        // walker sets them and does not rely on a cleared record.
        dirty_free_records();
        Task* t = make(300, 0);
        // Put back before the assertion: a failed ASSERT leaves the test at once, and the global
        // would keep the case's field.
        cur_field = field;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[PEOPLE2_FLOAT_SHIFT], c.shift);
        EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 0);
        EXPECT_EQ(t->work[PEOPLE2_WORK_STEP], 0);
        task_kill(t);
    }
}

struct AmbientWalkerDrawTest : AmbientWalkerTest {
    // Set in the constructor, which googletest runs before SetUp, so the base fixture's SetUp
    // already finds it.
    AmbientWalkerDrawTest() { with_device = true; }
};

TEST_F(AmbientWalkerDrawTest, ItDrawsItsCellShiftedByTheFieldsTexelShift)
{
    const uint8_t field = cur_field;
    for (uint8_t f : {uint8_t(0), uint8_t(20)}) {
        SCOPED_TRACE(testing::Message() << "field " << int(f));
        cur_field = f;
        Task* t = make(300, 0);
        cur_field = field;
        ASSERT_NE(t, nullptr);
        bench.step();
        const auto draws = sheet_draws();
        ASSERT_EQ(draws.size(), 1u);
        const BenchDraw* drawn = draws[0];
        EXPECT_EQ(drawn->blend, 2);
        ASSERT_EQ(drawn->quad_count(), 1u);
        const GpuVertex* q = drawn->quad(0);
        EXPECT_EQ(q[0].y, PEOPLE2_Y);
        // Cell 0 of set 14 at texel (0, 200) of the 256-texel sheet; the shift wraps.
        EXPECT_NEAR(q[0].u, ((f ? 320.0f : 0.0f) + 0.4f) / 256.0f, 1e-6);
        // Only u shifts with the field: it goes from 0.4 / 256 to 320.4 / 256, about 1.25, while v
        // stays the same in both.
        EXPECT_NEAR(q[0].v, 200.4f / 256.0f, 1e-6);
        task_kill(t);
    }
}

}  // namespace
