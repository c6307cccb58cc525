// The slime: its strength's period, speed and reach, a crawl that moves only off
// cell 0 and turns at walls, the band and reach it sees a player in, the squish
// counts before a leap and after a landing, the leap's arc held at the screen's
// side, the ledge drop's rotation, the fall that ends it undefeated, its boxes by
// cell and its defeat with the ray flash.
#include <cmath>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/slime.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/spawners.h"
#include "player/drops.h"
#include "world/world.h"

namespace {

// Each test places a slime through make(), moves the player in or out of its sight, and steps the
// bench one update at a time, reading the result from the task's state, cell, work and float
// slots. Some tests let the slime reach a phase by itself, while others write the state, cell or
// timer by hand to start just before the update they check. The expected counts rest on strength
// 2, whose period of 6 shows a cell for 7 updates and whose speed is 0.93. The order within an
// update matters too, since the slime moves before it measures the distance to the player.
constexpr float SLIME_Y = 420.0f;  // its bottom middle on the floor at 440

struct SlimeTest : CreatureTest {
    // p1 drop kind 2, p3 life 6, p4 contact 3, p5 experience 4; its defeat sets flag 150.
    Task* make(float x, int32_t facing = 0, int32_t strength = 2, float y = SLIME_Y)
    {
        // The creator adds 20 to both coordinates, so x 200 and y 420 here become a task at (220,
        // 440). Tests that need the real position read it from the task rather than from what they
        // passed in.
        return bench.place({.type = 60, .params = {facing, 2, strength, 6, 3, 4},
                            .actions = {{150, FLAG_OP_SET, 1}},
                            .x = x, .y = y});
    }
    // The player's feet dy below the slime's bottom, its middle dx right of it.
    void player_at(const Task* t, float dx, float dy) { bench.player_move(t->x + dx - 20.0f, t->y + dy - 48.0f); }
    // At y 0 the player is far more than 20 above a slime on the floor, so it stays out of sight
    // wherever the slime stands along x.
    void player_away() { bench.player_move(40, 0); }
    // Updates until the crawl shows cell 1 (it moves and looks from then on).
    void to_cell_one(Task* t)
    {
        // The limit of 30 leaves room for the 7 updates cell 0 takes at strength 2, and keeps a
        // slime that never changes cell from hanging the test.
        for (int n = 0; n < 30 && t->anim_seq != 1; n++)
            bench.step();
        // A failed assertion here returns from this helper alone, and the calling test carries on.
        ASSERT_EQ(t->anim_seq, 1);
    }
};

TEST_F(SlimeTest, TheStrengthSetsItsPeriodSpeedAndReachAndItStandsOnItsBottomMiddle)
{
    const struct {
        int32_t strength;
        int32_t period;
        float speed, reach;
    } cases[] = {{0, 10, 0.31f, 18.6f}, {2, 6, 0.93f, 55.8f}, {-1, 10, 0.31f, 18.6f}};
    // The rows fit a speed of 0.31 * (strength + 1) and a reach of 60 updates of that speed:
    // strength 2 gives 0.93 and 55.8. Strength -1 must give the same values as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        player_away();
        dirty_free_records();
        Task* t = make(200, 0, c.strength);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, 220.0f);
        EXPECT_EQ(t->y, 440.0f);
        EXPECT_EQ(t->work[SLIME_WORK_PERIOD], c.period);
        EXPECT_FLOAT_EQ(t->floats[SLIME_FLOAT_SPEED], c.speed);
        EXPECT_FLOAT_EQ(t->floats[SLIME_FLOAT_REACH], c.reach);
        for (int w : {SLIME_WORK_SQUISHES, SLIME_WORK_LEAP, SLIME_WORK_ROTATION})
            EXPECT_EQ(t->work[w], 0);
        EXPECT_EQ(t->floats[SLIME_FLOAT_VY], 0.0f);
        // Cell 0 shows period + 1 updates.
        EXPECT_EQ(frames_in_cell(t), c.period + 1);
        EXPECT_EQ(t->anim_seq, 1);
        task_kill(t);
    }
}

TEST_F(SlimeTest, ItMovesOnlyOffItsFirstCellAndTurnsAtOnceAtAWall)
{
    player_away();
    Task* t = make(200);
    ASSERT_NE(t, nullptr);
    const float x = t->x;
    // Six updates leave it in place. The seventh shows cell 1 and moves it in the same update,
    // which is why the position after it is already 0.93 to the left.
    for (int n = 0; n < 6; n++) {
        bench.step();
        EXPECT_EQ(t->x, x) << "cell 0, update " << n;
    }
    bench.step();
    ASSERT_EQ(t->anim_seq, 1);
    EXPECT_FLOAT_EQ(t->x, x - 0.93f);
    // The wall goes up only now, so that the first move above is measured on open floor.
    fill(19, 40, 21, 44);  // a wall up to x 210, just behind its box
    int n = 0;
    // The facing is polled because the turn comes at whichever update meets the wall; the limit of
    // 40 ends the loop if it never turns.
    while (t->work[CREATURE_WORK_FACING] == 0 && n++ < 40)
        bench.step();
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
    EXPECT_EQ(t->state, SLIME_CRAWLING);
}

TEST_F(SlimeTest, ItSeesAPlayerLevelWithItWithinReachAheadOrBehindAndFacesIt)
{
    const struct {
        const char* name;
        float dx, dy;
        bool seen;
    } cases[] = {
        {"level, ahead", -30, 0, true},
        {"level, behind", 30, 0, true},
        {"dy 18", 30, 18, true},
        {"dy 19.9", 30, 19.9f, true},
        {"dy 20", 30, 20, false},
        {"dy -19.9", 30, -19.9f, true},
        {"dy -20", 30, -20, false},
        {"just within reach", -55.7f, 0, true},
        {"at its reach", -55.8f, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_away();
        Task* t = make(300);
        ASSERT_NE(t, nullptr);
        to_cell_one(t);
        // Restarts the count of cell 1, so the update under test cannot also change the cell.
        t->work[CREATURE_WORK_TIMER] = 0;
        // The slime faces left and moves 0.93 before it looks. For dx -30 the player is put at
        // -30.93 from the old position, which is -30 from the new one. Without this the cases at
        // 55.7 and 55.8 would fall on the wrong side of the limit.
        player_at(t, c.dx - 0.93f, c.dy);  // measured after this update's move
        bench.step();
        EXPECT_EQ(t->state, c.seen ? SLIME_SQUISHING : SLIME_CRAWLING);
        if (c.seen) {
            EXPECT_EQ(t->anim_seq, SLIME_CELL_SQUISH);
            EXPECT_EQ(t->work[SLIME_WORK_LEAP], 1);
            // It turns toward the player even when seen from behind: a player on the right gives
            // facing 1 and the mirrored cell.
            EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.dx >= 0 ? 1 : 0);
            EXPECT_EQ(t->orient, c.dx >= 0 ? CREATURE_MIRROR : 0);
        }
        task_kill(t);
    }
}

TEST_F(SlimeTest, TwoSquishesLeadToTheFirstLeapAndBackToCrawlingAfterALandingThenOneBeforeTheNext)
{
    player_away();
    // Empties the cells from y 300 to 400 across the screen to give the leap open air, and leaves
    // the floor at 440 alone.
    fill(0, 30, 64, 40, 0);
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    to_cell_one(t);
    player_at(t, -40, 0);
    ASSERT_GT(until_state(t, SLIME_SQUISHING, 5), 0);
    // The leap must follow from the sighting alone, so the player leaves at once. This also keeps
    // the slime from seeing it again when it returns to crawling.
    player_away();
    // Two cycles of four cells, each shown 7 updates.
    EXPECT_EQ(until_state(t, SLIME_WINDING_UP, 100), 56);
    EXPECT_EQ(t->anim_seq, SLIME_CELL_WIND_UP);
    const float x = t->x, y = t->y;
    EXPECT_EQ(until_state(t, SLIME_FLYING, 100), 21) << "cells 8..10, then the leap";
    // The shift of 8 forward and 40 up comes with the change of state. No flight speed has been
    // added yet, so the position and the upward speed are exact here, unlike in the ledge drop.
    EXPECT_EQ(t->x, x - 8.0f);
    EXPECT_EQ(t->y, y - 40.0f);
    EXPECT_EQ(t->floats[SLIME_FLOAT_VY], -1.27f);
    ASSERT_GT(until_state(t, SLIME_LANDED, 200), 0);
    EXPECT_EQ(t->anim_seq, SLIME_CELL_LANDING);
    EXPECT_EQ(t->work[SLIME_WORK_ROTATION], 0);
    EXPECT_EQ(t->y, 440.0f);
    EXPECT_EQ(until_state(t, SLIME_SQUISHING, 20), 7);
    // This slot decides where the squishing leads: 1, set on sighting the player, ends in the
    // wind-up, and 0, left by the landing, ends in crawling.
    EXPECT_EQ(t->work[SLIME_WORK_LEAP], 0);
    EXPECT_EQ(until_state(t, SLIME_CRAWLING, 100), 56) << "two cycles after a landing";
    EXPECT_EQ(t->work[SLIME_WORK_SQUISHES], 2);
    to_cell_one(t);
    player_at(t, -40, 0);
    ASSERT_GT(until_state(t, SLIME_SQUISHING, 5), 0);
    player_away();
    // One cycle is 4 cells of 7 updates, so 28 in place of the first 56.
    EXPECT_EQ(until_state(t, SLIME_WINDING_UP, 100), 28) << "the count still stands at 2: one cycle";
}

TEST_F(SlimeTest, TheLeapTiltsAlongItsFlightAndIsHeldAtTheScreensSide)
{
    for (int32_t facing : {1, 0}) {
        SCOPED_TRACE(facing ? "right" : "left");
        player_away();
        Task* t = make(facing ? 600 : 20, facing);
        ASSERT_NE(t, nullptr);
        t->state = SLIME_WINDING_UP;
        t->anim_seq = 10;
        // The timer stands at the period of 6 on the last wind-up cell, so the very next update
        // launches the leap.
        t->work[CREATURE_WORK_TIMER] = 6;
        bench.step();
        ASSERT_EQ(t->state, SLIME_FLYING);
        const float vy = -1.27f;
        const double a = std::atan2(double(vy), facing ? 0.93 : -0.93) * 180.0 / M_PI + 360.0;
        const int32_t travel = int32_t(a);
        // To the right the angle is about 306.2, cut to 306. To the left it is about 233.8, cut to
        // 233, and less the half turn of the left-facing cell it gives 53.
        EXPECT_EQ(t->work[SLIME_WORK_ROTATION], facing ? travel : travel - 180);
        int held = 0;
        bench.frames_until_end(t, 200, [&](int) {
            EXPECT_TRUE(t->x >= 0.0f && t->x <= 640.0f) << t->x;
            // Exact equality works because the position is held at the limit itself. The
            // right-hand slime starts at x 620, leaps to 628 and needs about 13 updates of 0.93 to
            // reach 640.
            held += t->x == (facing ? 640.0f : 0.0f);
        });
        EXPECT_GT(held, 0) << "held at the screen's side, it falls there";
    }
}

TEST_F(SlimeTest, OffALedgeItDropsEightPixelsOnAndEndsUndefeatedBelowTheView)
{
    for (int32_t facing : {0, 1}) {
        SCOPED_TRACE(facing ? "right" : "left");
        player_away();
        // The usual floor goes too, so nothing below can catch the slime and it falls out of view.
        std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
        fill(18, 44, 22, 48);  // a floor from x 180 to 220
        Task* t = make(facing ? 214 : 140, facing);  // its probe past the floor's end
        ASSERT_NE(t, nullptr);
        const float x = t->x;
        bench.step();
        ASSERT_EQ(t->state, SLIME_FLYING);
        // The flight's first update follows at once: 8 on, then its speed.
        EXPECT_FLOAT_EQ(t->x, x + (facing ? 8.93f : -8.93f));
        EXPECT_FLOAT_EQ(t->floats[SLIME_FLOAT_VY], 0.073f);
        EXPECT_EQ(t->work[SLIME_WORK_ROTATION], slime_rotation(t, 0.073f));
        // To the right, a fall of 0.073 against 0.93 forward is about 4.5 degrees, cut to 4. To
        // the left the direction is about 175.5, and 535 less 180 gives 355.
        EXPECT_EQ(t->work[SLIME_WORK_ROTATION], facing ? 4 : 355);
        EXPECT_GT(frames_until_end(t, 200), 0);
        // Falling out is not a defeat, so the flag that make() ties to the defeat must stay clear
        // and no effect may appear.
        EXPECT_EQ(flag(150), 0);
        EXPECT_EQ(count(fx_defeat_effect_create), 0u);
    }
}

TEST_F(SlimeTest, ItsBoxesFollowTheCellShown)
{
    player_away();
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    const struct {
        uint16_t cell;
        CreatureRect box;
    } cases[] = {
        {0, {-15, -10, 30, 10}}, {3, {-15, -10, 30, 10}},  {13, {-15, -10, 30, 10}}, {5, {-10, -10, 20, 10}},
        {8, {-10, -30, 20, 30}}, {9, {-10, -40, 20, 40}},  {10, {-15, -60, 30, 20}}, {11, {-10, -10, 20, 20}},
        {12, {-10, -32, 20, 32}},
    };
    // Offsets are taken from the bottom middle. Most boxes end at the slime's bottom, but cell 10
    // ends 40 above it, the same height by which the leap then raises the task, and cell 11 is
    // centred on the position.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell);
        t->anim_seq = c.cell;
        post(t);
        const HitBox* body = box_of(HITBOX_CREATURE_BODY, t);
        const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, t);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(body->x, t->x + c.box.x);
        EXPECT_EQ(body->y, t->y + c.box.y);
        EXPECT_EQ(body->width, c.box.width);
        EXPECT_EQ(body->height, c.box.height);
        EXPECT_EQ(contact->x, body->x);
        EXPECT_EQ(contact->value, 3);
    }
}

TEST_F(SlimeTest, ItsDefeatThrowsTheEffectWithoutADropAndARayFlash)
{
    player_away();
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    // The blow covers exactly the box of cell 0, and its 9 exceeds the life of 6, so one hit is
    // enough.
    weapon(t->x - 15, t->y - 10, 30, 10, 9);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, SLIME_DYING);
    ASSERT_EQ(count(fx_defeat_effect_create), 1u);
    const Task* e = ObjectBench::only(fx_defeat_effect_create);
    // make() passes drop kind 2, yet the effect must carry 1.
    EXPECT_EQ(e->ints[1], 1) << "kind 1: no drop";
    EXPECT_EQ(e->x + 30.0f, t->x);
    EXPECT_EQ(e->y + 30.0f, t->y - 10.0f);
    // The flag and the ray flash come one update after the blow, while the defeat effect is
    // already there on the update that takes it.
    bench.step();
    EXPECT_EQ(flag(150), 1);
    EXPECT_EQ(count(fx_ray_flash_create), 1u);
    EXPECT_EQ(frames_until_end(t, 40), 17);
}

}  // namespace
