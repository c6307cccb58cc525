/*
 * Runs pressure plates and load-bearing platforms on the mechanism bench and checks their states,
 * offsets and action flags frame by frame. Each fixture's place() builds one object at room (200,
 * 300). The flag of its first action arms it, and the later actions add to counter flags, which
 * show when the object applied them. Tests that need an armed start set that flag before placing,
 * because the starting state depends on it. Most checks then count exact frames, so a change in
 * when a state begins shows up here.
 */
#include "gimmicks/pressure_plate.h"

#include "gimmicks/mechanisms_env.h"
#include "world/flags.h"

namespace {

constexpr int ARMED = 350;

// The plate at room (200, 300): 40 wide, raised 20 pixels, down in 10 frames and up in 5.
struct PlateTest : MechanismTest {
    // p1 is the raised offset of -20, p2 and p3 are the frames down and up, and p4 says what may
    // press it. Flags 351 and 353 have counted by the time the plate is down, 352 by the time it
    // is up again.
    Task* place(int32_t pressed_by, int32_t down_frames = 10)
    {
        return bench.place({.type = 50,
                            .params = {0, -20, down_frames, 5, pressed_by, 0, 0, 0, 40, 20, 40},
                            .actions = {{ARMED, FLAG_OP_SET, 1},
                                        {351, FLAG_OP_ADD, 1},
                                        {352, FLAG_OP_ADD, 1},
                                        {353, FLAG_OP_ADD, 1}},
                            .x = 200,
                            .y = 300});
    }
    // Room y grows downwards, so -20 is raised by 20 pixels and 0 is fully down.
    float offset(const Task* t) const { return t->floats[MOVER_FLOAT_OFFSET]; }
};

TEST_F(PlateTest, ThePlayerPressesItDownAndItRisesWhenReleased)
{
    game_flags[ARMED] = 1;
    bench.player(200, 252);  // feet on the plate's line
    Task* t = place(PLATE_BY_PLAYER);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(offset(t), -20.0f);
    bench.step();
    EXPECT_EQ(t->state, PLATE_GOING_DOWN);
    // One frame notices the player and ten carry the plate down: after 1 + 9 frames it is still
    // moving, and the eleventh ends at offset 0.
    bench.step(9);
    EXPECT_EQ(t->state, PLATE_GOING_DOWN);
    bench.step();
    EXPECT_EQ(t->state, PLATE_DOWN);
    EXPECT_FLOAT_EQ(offset(t), 0.0f);
    EXPECT_EQ(game_flags[351], 1);
    EXPECT_EQ(game_flags[352], 0);
    EXPECT_EQ(game_flags[353], 1);
    EXPECT_EQ(count_sound(17), 1);
    bench.player_move(400, 252);
    // Two frames after the player has gone the plate is rising, and the five frames of p3 then
    // bring it back to -20.
    bench.step(2);
    EXPECT_EQ(t->state, PLATE_RISING);
    bench.step(5);
    EXPECT_EQ(t->state, PLATE_RAISED);
    EXPECT_FLOAT_EQ(offset(t), -20.0f);
    EXPECT_EQ(game_flags[352], 1);
}

TEST_F(PlateTest, UnarmedItStartsDownAndStaysDown)
{
    bench.player(400, 252);
    Task* t = place(PLATE_BY_PLAYER);
    EXPECT_EQ(t->state, PLATE_RELEASED);
    bench.step(20);
    EXPECT_FLOAT_EQ(offset(t), 0.0f);
    game_flags[ARMED] = 1;
    // One frame to notice the flag and five to rise, with the player standing off the plate at x
    // 400.
    bench.step(6);
    EXPECT_EQ(t->state, PLATE_RAISED);
}

TEST_F(PlateTest, LosingItsFirstActionSendsItDown)
{
    game_flags[ARMED] = 1;
    Task* t = place(PLATE_BY_PLAYER);
    bench.step();
    game_flags[ARMED] = 0;
    // Again one frame to start and ten to go down, this time with no player on the bench at all.
    bench.step(11);
    // Down, and at once released since nothing presses it.
    EXPECT_EQ(t->state, PLATE_RELEASED);
    EXPECT_FLOAT_EQ(t->floats[MOVER_FLOAT_OFFSET], 0.0f);
    EXPECT_EQ(game_flags[351], 0);  // actions only while armed
}

TEST_F(PlateTest, WhatPressesItFollowsP4)
{
    const struct {
        int32_t by;
        bool player, creature, pressed;
    } cases[] = {
        {PLATE_BY_PLAYER, true, false, true},  {PLATE_BY_PLAYER, false, true, false},
        {PLATE_BY_BODY, false, true, true},    {PLATE_BY_BODY, true, false, false},
        {PLATE_BY_EITHER, false, true, true},  {PLATE_BY_EITHER, true, false, true},
        {PLATE_BY_BOTH, true, false, false},   {PLATE_BY_BOTH, false, true, false},
        {PLATE_BY_BOTH, true, true, true},
    };
    for (const auto& c : cases) {
        // The trace packs the case into digits: the p4 value, then the player, then the creature.
        // A p4 of 2 with the player alone reads 210.
        SCOPED_TRACE(c.by * 100 + c.player * 10 + c.creature);
        bench.stop();
        ASSERT_TRUE(bench.start());
        game_flags[ARMED] = 1;
        // The player exists in every case and merely stands elsewhere when not pressing, so the
        // cases differ in position and not in whether there is a player.
        bench.player(c.player ? 200 : 400, 252);
        if (c.creature)
            body(210, 280, 20, 20);
        Task* t = place(c.by);
        bench.step(2);
        // Any state but raised counts as pressed, since the test asks whether the plate reacted
        // and not how far it got.
        EXPECT_EQ(t->state != PLATE_RAISED, c.pressed);
    }
}

TEST_F(PlateTest, NoFramesToGoDownMeansOneFrame)
{
    game_flags[ARMED] = 1;
    bench.player(200, 252);
    Task* t = place(PLATE_BY_PLAYER, 0);
    // One frame to start and one for the whole 20 pixels.
    bench.step(2);
    EXPECT_EQ(t->state, PLATE_DOWN);
}

// ---------------------------------------------------------------- the platform

constexpr int PLATFORM_ARMED = 360;

struct PlatformTest : MechanismTest {
    // p1 set to 1 rests the unarmed platform at the bottom, and p2 is the load it bears without
    // sinking.
    Task* place(int32_t sink_load, int32_t rest_bottom = 0, std::vector<PlacementFlagOp> conds = {})
    {
        return bench.place({.type = 51,
                            .params = {0, rest_bottom, sink_load, 40, 500, 200, 100, 0, 0, 0, 60, 20, 60, 20, 0,
                                       -1, 0, 0, 0, -1, 0, 0, 0},
                            .conds = conds,
                            .actions = {{PLATFORM_ARMED, FLAG_OP_SET, 1}, {361, FLAG_OP_ADD, 1}},
                            .x = 200,
                            .y = 300});
    }
};

TEST_F(PlatformTest, ALoadOfExactlyItsLimitStaysAndAnyMoreSinksIt)
{
    for (int32_t limit : {10, 9}) {
        SCOPED_TRACE(limit);
        bench.stop();
        ASSERT_TRUE(bench.start());
        game_flags[PLATFORM_ARMED] = 1;
        bench.player(200, 252);  // the player's load is 10
        Task* t = place(limit);
        bench.step(2);
        if (limit == 10) {
            // A load of 10 against a limit of 10 leaves no excess. Against 9 the excess is 1, and
            // after two frames the platform is 1 pixel down.
            EXPECT_EQ(t->state, PLATFORM_TOP);
        } else {
            EXPECT_EQ(t->state, PLATFORM_MOVING);
            EXPECT_FLOAT_EQ(t->floats[MOVER_FLOAT_OFFSET], 1.0f);  // the excess load, below the limit of 2
        }
    }
}

TEST_F(PlatformTest, ItHidesOnlyAtAnEnd)
{
    game_flags[PLATFORM_ARMED] = 0;
    Task* t = place(10, 1, {{362, FLAG_OP_EQ, 0}});
    ASSERT_EQ(t->state, PLATFORM_START_RISING);  // unarmed, resting at the bottom
    // The placement's condition wants flag 362 to be 0, so this makes it fail while the platform
    // is still on its way.
    game_flags[362] = 1;
    bench.step(2);  // it sank to its rest end although its conditions fail
    EXPECT_EQ(t->state, PLATFORM_BOTTOM);
    // Hiding takes one frame once the end is reached, and drops both the drawing and the step box.
    // When the condition holds again, one frame brings the box back.
    bench.step();
    EXPECT_EQ(t->state, PLATFORM_HIDDEN);
    EXPECT_EQ(t->draw_fn, nullptr);
    EXPECT_TRUE(step_boxes_of(t).empty());
    game_flags[362] = 0;
    bench.step();
    EXPECT_EQ(t->state, PLATFORM_BOTTOM);
    ASSERT_EQ(step_boxes_of(t).size(), 1u);
}

TEST_F(PlatformTest, ItsBoxRidesTheOffsetAndCarriesTheSpeed)
{
    game_flags[PLATFORM_ARMED] = 1;
    bench.player(200, 252);
    // The player's load of 10 is 5 over this limit, so the platform is moving when its box is
    // read.
    Task* t = place(5);
    bench.step(3);
    const auto boxes = step_boxes_of(t);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].x, 190.0f);
    EXPECT_FLOAT_EQ(boxes[0].width, 79.0f);
    EXPECT_FLOAT_EQ(boxes[0].y, 300.0f + t->floats[MOVER_FLOAT_OFFSET]);
    EXPECT_NE(boxes[0].carry_y, 0.0f);  // the speed it moved with
}

}  // namespace
