// The rolling hopper: its numbers by strength and field, the sight window it
// leaps at, the roll and the quarter turns, the righting in the air, its boxes
// (the contact one a shot the shield stops), the fall out of the view, and the
// blue flash and defeat.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/noduchi.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/world.h"

namespace {

// The tests place the hopper at a chosen strength, step it and read its angle, speed and state
// from the task. Strength sets its speed, sight, roll and delay, while the field current at
// creation picks one of two looks, so make_late() switches the field just around make(). The
// player's position steers the rest: inside the sight window it leaps, and a player put far away
// keeps it rolling on the ground. Dust and sounds pile up in the bench, so tests take or clear
// them before an update whose own effects they check.
struct NoduchiTest : CreatureTest {
    size_t made = 0;
    Task* make(float x, float y, int32_t facing, int32_t strength, std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place(
            {.type = 29, .params = {facing, 2, strength, 3, 5, 7}, .actions = actions, .x = x, .y = y});
    }
    // Made in a field of the second look.
    Task* make_late(float x, float y, int32_t facing, int32_t strength)
    {
        const uint8_t field = cur_field;
        cur_field = 19;
        Task* t = make(x, y, facing, strength);
        // The field is put back before any update runs, so a hopper that goes on making quarter
        // turns has kept the look it was created with.
        cur_field = field;
        return t;
    }
    static int32_t angle(const Task* t) { return t->work[NODUCHI_WORK_ANGLE]; }
};

TEST_F(NoduchiTest, StrengthAndFieldSetItsNumbersAndBelowZeroCountsAsZero)
{
    // Speed is 0.75 times strength + 1 and sight is 55 plus 12.5 per strength: strength 5 gives
    // 4.5 and 117.5. Those two keep growing, while roll and delay stop changing at strength 3.
    const struct {
        int32_t strength;
        bool late;
        float speed, sight;
        // In the first look the roll is degrees per update. In the second it is the wait between
        // quarter turns, so there a smaller number turns faster.
        int32_t roll, delay;
    } cases[] = {
        {0, false, 0.75f, 55.0f, 4, 10}, {1, false, 1.5f, 67.5f, 6, 5},  {2, false, 2.25f, 80.0f, 9, 4},
        {3, false, 3.0f, 92.5f, 12, 3},  {5, false, 4.5f, 117.5f, 12, 3}, {-2, false, 0.75f, 55.0f, 4, 10},
        {0, true, 0.75f, 55.0f, 11, 10}, {2, true, 2.25f, 80.0f, 5, 4},  {7, true, 6.0f, 142.5f, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << (c.late ? " in field 19" : ""));
        Task* t = c.late ? make_late(300, 400, 0, c.strength) : make(300, 400, 0, c.strength);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[NODUCHI_FLOAT_SPEED], c.speed);
        EXPECT_EQ(t->floats[NODUCHI_FLOAT_SIGHT], c.sight);
        EXPECT_EQ(t->work[NODUCHI_WORK_ROLL], c.roll);
        EXPECT_EQ(t->work[NODUCHI_WORK_DELAY], c.delay);
        EXPECT_EQ(t->work[NODUCHI_WORK_QUARTERS], c.late ? 1 : 0);
        EXPECT_EQ(t->floats[NODUCHI_FLOAT_SHIFT], c.late ? 360.0f : 0.0f);
        EXPECT_EQ(t->floats[NODUCHI_FLOAT_SHIFT + 1], c.late ? 240.0f : 0.0f);
        task_kill(t);
    }
}

TEST_F(NoduchiTest, ItLeapsAtAPlayerStrictlyInsideItsSight)
{
    // At strength 0 the sight is 55, so 54 ahead leaps and 55 does not. The height limits are just
    // as strict: less than 60 below and less than 26 above.
    const struct {
        const char* name;
        int32_t facing;
        float dx, dy;  // the player's room position less the creature's
        bool leaps;
    } cases[] = {
        {"ahead to the left", 0, -30, 0, true}, {"ahead to the right", 1, 30, 0, true},
        {"behind", 0, 30, 0, false},            {"54 ahead", 1, 54, 0, true},
        {"at the sight range", 1, 55, 0, false}, {"59 below", 0, -30, 59, true},
        {"60 below", 0, -30, 60, false},        {"25 above", 0, -30, -25, true},
        {"26 above", 0, -30, -26, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(300 + c.dx, 400 + c.dy);
        Task* t = make(300, 400, c.facing, 0);
        ASSERT_NE(t, nullptr);
        // Drops the dust made so far, so the list read after the step holds the leap's alone.
        take_dust();
        bench.sounds.clear();
        const float x = t->x;
        bench.step();
        EXPECT_EQ(t->state == NODUCHI_AIR, c.leaps);
        if (c.leaps) {
            EXPECT_EQ(t->floats[NODUCHI_FLOAT_VY], -6.499f);
            // Dust 1 marks the leap; the landing leaves dust 0, as the rolling test checks.
            EXPECT_EQ(take_dust(), std::vector<int>{1});
            ASSERT_EQ(bench.sounds.size(), 1u);
            EXPECT_EQ(bench.sounds[0].id, 124);
            EXPECT_EQ(bench.sounds[0].volume, 1.0f);
            EXPECT_EQ(bench.sounds[0].pitch, -100.0f);
            EXPECT_EQ(angle(t), 0) << "nothing else on the update it leaps";
            EXPECT_EQ(t->x, x);
        }
        task_kill(t);
    }
    // This is the spot of the first case, which leaps, so forgetting the player is what changes
    // the outcome.
    bench.player_move(270, 400);
    bench.player_forget();
    Task* t = make(300, 400, 0, 0);
    ASSERT_NE(t, nullptr);
    bench.step(3);
    EXPECT_EQ(t->state, NODUCHI_GROUND) << "no player, no leap";
}

TEST_F(NoduchiTest, ItRollsItsStepOrQuarterTurnsAndRightsItselfInTheAir)
{
    // Far out of sight, so no leap interrupts the rolling.
    bench.player_move(40, 0);
    Task* t = make(300, 400, 0, 1);  // step 6
    ASSERT_NE(t, nullptr);
    std::vector<int32_t> angles;
    for (int n = 0; n < 3; n++) {
        bench.step();
        angles.push_back(angle(t));
    }
    // Facing left the angle winds down and wraps below 0: 0 - 6 becomes 354. Facing right it
    // climbs, as the third hopper shows.
    EXPECT_EQ(angles, (std::vector<int32_t>{354, 348, 342}));
    task_kill(t);

    Task* q = make_late(300, 400, 1, 2);  // a quarter turn every 6 updates
    ASSERT_NE(q, nullptr);
    angles.clear();
    for (int n = 0; n < 24; n++) {
        bench.step();
        angles.push_back(angle(q));
    }
    // A roll of 5 turns on the sixth update, so index 4 is still 0 and index 5 is the first
    // quarter. The fourth quarter, on update 24, would be 360 and wraps to 0.
    EXPECT_EQ(angles[4], 0);
    EXPECT_EQ(angles[5], 90);
    EXPECT_EQ(angles[11], 180);
    EXPECT_EQ(angles[23], 0) << "past 359 back to 0";
    EXPECT_EQ(q->anim_seq, 0) << "no rolling cells on the ground";
    task_kill(q);

    // In the air it winds back to 0 at twice its step.
    Task* a = make(300, 400, 1, 1);
    ASSERT_NE(a, nullptr);
    bench.step(5);
    ASSERT_EQ(angle(a), 30);
    // After five updates at 1.5 px the hopper is near 307, leaving the player about 23 px ahead,
    // well within the sight of 67.5.
    bench.player_move(330, 400);
    bench.step();
    ASSERT_EQ(a->state, NODUCHI_AIR);
    angles.clear();
    for (int n = 0; n < 5; n++) {
        bench.step();
        angles.push_back(angle(a));
    }
    // The leaping update doesn't turn it, so the count goes on from 30 in steps of 12. It keeps
    // its direction up to 360 instead of taking the shorter way back.
    EXPECT_EQ(angles, (std::vector<int32_t>{42, 54, 66, 78, 90}));
    // Moved away so that the hopper finds nothing to leap at when it lands.
    bench.player_move(40, 0);
    const int landed = until_state(a, NODUCHI_GROUND, 100);
    EXPECT_GT(landed, 0);
    EXPECT_EQ(a->y, 400.0f);
    // The leap's dust is still in the list, so the last entry is the landing's.
    EXPECT_EQ(take_dust().back(), 0);
}

TEST_F(NoduchiTest, ItsContactBoxIsAShotTheShieldStops)
{
    Task* t = make(300, 400, 0, 0);
    ASSERT_NE(t, nullptr);
    bench.step();
    const auto body = post_boxes(t, HITBOX_CREATURE_BODY);
    const auto shot = post_boxes(t, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(shot.size(), 1u);
    // The value is the 5 among the placement parameters in make().
    EXPECT_EQ(shot[0].value, 5);
    // With no attack box as well, a shield that stops the shot stops all the contact harm checked
    // here.
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_ATTACK).size(), 0u);
}

TEST_F(NoduchiTest, FallingOutOfTheViewEndsItUndefeatedAndStruckItFlashesBlueAndFades)
{
    fill(0, 44, 64, 48, 0);
    // Flag 137 would be set by a defeat; the second hopper gets flag 138, so neither result can
    // hide the other.
    Task* t = make(300, 200, 0, 0, {{137, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    float last = t->y;
    EXPECT_GT(bench.frames_until_end(t, 300, [&](int) { last = t->y; }), 0);
    EXPECT_LE(last, 440.0f);
    EXPECT_EQ(flag(137), 0);
    floor_only();

    t = make(300, 400, 0, 0, {{138, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    bench.step();
    // Placed from its current x, because this hopper is left free to roll between the blows.
    weapon(t->x + 5, 405, 30, 30, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(colour(t)[2], 255);
    EXPECT_EQ(sound_count(21), 1);
    // Blows of 1 and 2 add up to 3: the first must leave it alive and the second defeat it.
    weapon(t->x + 5, 405, 30, 30, 2);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, NODUCHI_DEFEATED);
    bench.step();
    EXPECT_EQ(t->anim_seq, 3);
    EXPECT_EQ(flag(138), 1);
    EXPECT_EQ(frames_until_end(t), 17);
}

}  // namespace
