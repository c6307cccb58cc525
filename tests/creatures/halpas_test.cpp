// The halpas: its sweep (numbers by level, the bob, the turn test from the first
// cruising update, the braking that mirrors before it reverses), the draws that
// fire its shot from a fixed point, the shot's wait, heading and 16-bit launch
// test, its flight that outlives the body, the body's falling death, and the
// second look handed to the shot; and how the shots of several creatures end on
// the shield or the player.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/halpas.h"
#include "creatures/pattern.h"
#include "creatures/satan.h"
#include "creatures/seiren.h"
#include "creatures/toujin.h"
#include "creatures_env.h"
#include "render/anim_file.h"
#include "world/flags.h"

namespace {

// Bodies are placed through the bench with their parameters, while shots can also be spawned
// directly, without a body, to test their states one by one.
struct HalpasTest : CreatureTest {
    // p1 drop kind 3, p3 life 4, p4 contact 6, p5 flag 9, p6 shot level 2, p7 its damage 5.
    Task* make(float x, float y, int32_t right, int32_t level = 2)
    {
        return bench.place({.type = 125,
                            .params = {right, 3, level, 4, 6, 9, 2, 5},
                            .actions = {{133, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // The integers are the spin's direction, the shot's level and its damage of 5, in the order
    // the body hands them over.
    Task* shot(float x, float y, int32_t clockwise, int32_t level = 2)
    {
        return bench.spawn(16, halpas_shot_create, {.ints = {clockwise, level, 5}, .floats = {0, 0, 0, 7, 8}, .x = x, .y = y});
    }
    // Picks a seed whose next draw out of ten gives r. Call it just before the step, since another
    // draw in between would use up the chosen value.
    void seed_draw(int r) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r))); }
};

// Places the body just inside and just outside the turning distance, which is 20 times the top
// speed from either end of the 0 to 600 range, and looks at the state after a single update.
TEST_F(HalpasTest, ItsLevelSetsTheSweepAndTheTurnTestRunsOnItsFirstCruisingUpdate)
{
    const struct {
        int32_t level;
        float x;
        int32_t right;
        bool turns_at_once;
    } cases[] = {
        {2, 552, 1, true},    // 600 - 20 x 2.46 = 550.8
        {2, 548, 1, false},
        {0, 16, 0, true},     // 20 x 0.82 = 16.4
        {0, 17, 0, false},
        {-3, 16, 0, true},    // below 0: as level 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << c.x);
        Task* t = make(c.x, 200, c.right, c.level);
        ASSERT_NE(t, nullptr);
        // A negative level counts as 0 in every formula below, so level -3 must give the same
        // numbers as level 0.
        const int32_t l = std::max(c.level, 0);
        const float top = 0.82f * float(l + 1);
        // Level 2 gives a top speed of 2.46, an acceleration of 0.2091, a cell period of 4 and a
        // bob step of 6. The speeds are compared exactly, so the expected values are built with
        // the same float arithmetic.
        EXPECT_EQ(t->floats[HALPAS_FLOAT_TOP], top);
        EXPECT_EQ(t->floats[HALPAS_FLOAT_ACCEL], 0.085f * top);
        EXPECT_EQ(t->work[HALPAS_WORK_PERIOD], 6 - l);
        EXPECT_EQ(t->work[HALPAS_WORK_BOB_STEP], 2 * l + 2);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(t->layer, 5);
        bench.step();
        EXPECT_EQ(t->state, c.turns_at_once ? HALPAS_BRAKING : HALPAS_CRUISING);
        if (c.turns_at_once)
            EXPECT_EQ(t->anim_seq, 3);
        // The bob: 30 sin of the angle, which steps 2L + 2 an update.
        EXPECT_FLOAT_EQ(t->floats[HALPAS_FLOAT_BOB], 30.0f * std::sin(float(2 * l + 2) * 3.14159265f / 180.0f));
        task_kill(t);
        bench.step();
    }
}

// Starts past the turning point at full speed and keeps its own copy of the speed through the
// whole braking, to find the update that mirrors the body and the one that reverses it.
TEST_F(HalpasTest, BrakingItMirrorsOnceBelowSevenTenthsOfItsTopSpeedThenReversesBelowZero)
{
    Task* t = make(560, 200, 1);
    ASSERT_NE(t, nullptr);
    // Written by hand to skip the run-up; a newly placed body would start braking too slowly to
    // show both thresholds.
    t->floats[HALPAS_FLOAT_SPEED] = t->floats[HALPAS_FLOAT_TOP];  // cruising at full speed
    t->floats[HALPAS_FLOAT_ACCEL] = t->floats[HALPAS_FLOAT_TOP] * 0.085f;
    bench.step();
    ASSERT_EQ(t->state, HALPAS_BRAKING);
    const float top = t->floats[HALPAS_FLOAT_TOP], accel = t->floats[HALPAS_FLOAT_ACCEL];
    float v = t->floats[HALPAS_FLOAT_SPEED];
    int mirrored_at = -1, n = 0;
    while (t->state == HALPAS_BRAKING && n < 100) {
        const float x = t->x;
        bench.step();
        n++;
        // Each braking update takes one acceleration off. That is 0.085 of the top speed, so a
        // full stop needs about twelve updates.
        v -= accel;
        // The update that leaves braking sets the speed to 0 instead of the negative value
        // predicted here, so the loop must stop before comparing.
        if (t->state != HALPAS_BRAKING)
            break;
        EXPECT_FLOAT_EQ(t->floats[HALPAS_FLOAT_SPEED], v) << n;
        EXPECT_FLOAT_EQ(t->x, std::min(x + v, 600.0f)) << "still moving right, held within 600";
        EXPECT_EQ(t->anim_seq, 3);
        if (mirrored_at < 0 && t->orient == 0) {
            mirrored_at = n;
            EXPECT_LT(v, 0.7f * top);
            // For a top speed of 2.46 the threshold is 1.722. The pair of checks pins the exact
            // update: this speed is below it and the speed one step earlier was not.
            EXPECT_GE(v + accel, 0.7f * top) << "on the first update below seven tenths";
        }
        if (mirrored_at >= 0)
            EXPECT_EQ(t->orient, 0) << "mirrored once only";
    }
    ASSERT_GT(mirrored_at, 0);
    EXPECT_EQ(t->state, HALPAS_CRUISING);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->floats[HALPAS_FLOAT_SPEED], 0.0f);
    EXPECT_EQ(t->anim_seq, 0);
    const float x = t->x;
    bench.step();
    // Facing has changed to left and the speed restarted from 0, so the first cruising update
    // already moves it back.
    EXPECT_LT(t->x, x);
}

// Tries all ten values of the draw, each on a fresh body whose timer stands one update short of
// the check.
TEST_F(HalpasTest, PastOneHundredAndEightyUpdatesDrawsZeroTwoAndThreeFireFromAFixedPoint)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(300, 200, 1, 0);
        ASSERT_NE(t, nullptr);
        // The update raises this to 181, past the limit of 180, and so reaches the draw.
        t->work[HALPAS_WORK_SHOT_TIMER] = 180;
        seed_draw(r);
        const float x = t->x, y = t->y;
        bench.step();
        const bool fires = r == 0 || r == 2 || r == 3;
        // A failed draw takes 60 off, 181 - 60 = 121, so the next draw comes 60 updates later. A
        // shot restarts the count from 0.
        EXPECT_EQ(t->work[HALPAS_WORK_SHOT_TIMER], fires ? 0 : 121);
        const std::vector<Task*> shots = ObjectBench::made_by(halpas_shot_create);
        ASSERT_EQ(shots.size(), fires ? 1u : 0u);
        if (fires) {
            const Task* s = shots[0];
            EXPECT_EQ(s->x, x + 30.0f) << "from where the body stood, without the bob";
            EXPECT_EQ(s->y, y + 20.0f);
            EXPECT_EQ(s->ints[0], 1);
            EXPECT_EQ(s->ints[2], 5);
            EXPECT_EQ(s->orient, 0x2000);
            EXPECT_EQ(s->layer, 10);
            // The body is level 0 here and the shot level is 2: the wait of 120 and the speed of
            // 1.35 x 3 = 4.05 follow the shot's own parameter.
            EXPECT_EQ(s->work[HALPAS_SHOT_WORK_WAIT], 160 - 40);
            EXPECT_EQ(s->floats[HALPAS_SHOT_FLOAT_SPEED], 1.35f * 3);
            task_kill(shots[0]);
        }
        task_kill(t);
        bench.step();
    }
}

// Puts a shot straight into its turning state with a chosen heading and spin, and runs one update
// for each side of every boundary.
TEST_F(HalpasTest, TheShotLaunchesWhenItsHeadingIsJustAheadOrAnywhereBehindByA16BitDifference)
{
    // Clockwise to heading 100, a spin of 87 is 13 short and launches, 86 is 14 short and does
    // not, and an exact 100 does not either. Across the wrap to heading 10, 355 launches and 356
    // turns on. The counter-clockwise cases mirror these.
    const struct {
        int32_t clockwise, heading, spin_after;  // the spin after this update's turn
        bool launches;
    } cases[] = {
        {1, 100, 90, true},  {1, 100, 87, true},   {1, 100, 86, false}, {1, 100, 100, false},
        {1, 100, 200, true}, {1, 10, 355, true},   {1, 10, 356, false}, {0, 100, 110, true},
        {0, 100, 114, false}, {0, 100, 50, true},  {0, 350, 5, true},   {0, 350, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.clockwise ? "clockwise" : "counter-clockwise") << " heading "
                                        << c.heading << " spin " << c.spin_after);
        Task* s = shot(300, 200, c.clockwise);
        s->state = HALPAS_SHOT_TURNING;
        s->work[HALPAS_SHOT_WORK_HEADING] = c.heading;
        // The update turns the shot by 12 before it tests, so the spin is set 12 back: 78 becomes
        // 90.
        s->work[HALPAS_SHOT_WORK_SPIN] = c.clockwise ? c.spin_after - 12 : c.spin_after + 12;
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(s->state, c.launches ? HALPAS_SHOT_FLYING : HALPAS_SHOT_TURNING);
        // A launch replaces the spin with the heading, so the shot flies drawn at its true angle;
        // otherwise the turned value stays.
        EXPECT_EQ(s->work[HALPAS_SHOT_WORK_SPIN], c.launches ? c.heading : c.spin_after);
        EXPECT_EQ(sound_count(157), c.launches ? 1 : 0);
        if (c.launches) {
            EXPECT_EQ(bench.sounds[0].volume, 122.0f / 127.0f);
            EXPECT_EQ(bench.sounds[0].pitch, 425.0f);
        }
        task_kill(s);
    }
}

// Follows one shot from the body that fires it to the edge of the screen, with the body killed
// early and the player moved after the heading has been taken.
TEST_F(HalpasTest, TheShotWaitsSpinningThenFliesStraightAtWhereThePlayerStoodAndOutlivesTheBody)
{
    Task* t = make(300, 100, 1, 0);
    ASSERT_NE(t, nullptr);
    bench.player_move(500, 380);
    t->work[HALPAS_WORK_SHOT_TIMER] = 180;
    seed_draw(2);
    bench.step();
    Task* s = ObjectBench::only(halpas_shot_create);
    const TaskRef held(s);
    EXPECT_EQ(s->work[HALPAS_SHOT_WORK_SPIN], 12) << "spinning clockwise from the update it was made";
    task_kill(t);
    int n = 1;
    while (s->state == HALPAS_SHOT_WAITING) {
        bench.step();
        n++;
        // The spin runs from 12 to 360 and wraps to 12, not 0: the thirtieth update shows 360 and
        // the next one 12.
        EXPECT_EQ(s->work[HALPAS_SHOT_WORK_SPIN], (12 * n) % 360 == 0 ? 360 : (12 * n) % 360);
    }
    // The loop counts from 1 because the shot had its first update in the frame that made it.
    EXPECT_EQ(n, 121) << "a wait of 120";
    const float a = std::atan2(380.0f - s->y, 500.0f - s->x);
    // The stored heading is cut to whole degrees. From (330, 120) to (500, 380) the angle is about
    // 56.8, so the slot holds 56.
    EXPECT_EQ(s->work[HALPAS_SHOT_WORK_HEADING], int32_t(a * 180.0f / 3.14159265f));
    bench.player_move(40, 0);  // it does not follow
    while (s->state == HALPAS_SHOT_TURNING)
        bench.step();
    const float x = s->x, y = s->y;
    bench.step();
    // The flight uses the uncut angle: 4.05 cos 56.8 is about 2.22, while 56 whole degrees would
    // give 2.26 and fall outside the tolerance.
    EXPECT_NEAR(s->x - x, 1.35f * 3 * std::cos(a), 1e-3) << "level 2: 1.35 x 3 an update";
    EXPECT_NEAR(s->y - y, 1.35f * 3 * std::sin(a), 1e-3);
    const std::vector<HitBox> box = post_boxes(s, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].value, 5);
    EXPECT_EQ(box[0].x, s->x - 10.0f);
    EXPECT_EQ(box[0].width, 20.0f);
    EXPECT_GT(frames_until_end(s), 0) << "it leaves the screen";
}

// Kills the body in one blow at three places, so that in each case a different limit ends the fall
// first.
TEST_F(HalpasTest, DefeatedItDriftsOnFallingAndEndsOffItsSideBelowTheScreenOrFaded)
{
    const struct {
        const char* name;
        float x, y, speed;
        int updates;
    } cases[] = {
        {"faded", 200, 100, 0.5f, 18},
        {"off its side", 599, 100, 2.0f, 1},
        {"below the screen", 200, 455, 0.5f, 9},  // 0.125 + 0.25 + ... passes 5 on the ninth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(c.x, c.y, 1, 0);
        ASSERT_NE(t, nullptr);
        t->floats[HALPAS_FLOAT_SPEED] = c.speed;
        const float b = t->floats[HALPAS_FLOAT_BOB];
        // The struck box moves with the bob while y does not, so the weapon box is shifted by the
        // bob as well.
        weapon(t->x + 5, t->y + b + 10, 30, 20, 4);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, HALPAS_DYING);
        // The placement's actions wait for the first dying update, so the flag is still clear
        // right after the blow.
        EXPECT_EQ(flag(133), 0);
        float v = t->floats[HALPAS_FLOAT_SPEED], fall = 0.0f;
        const float x = t->x, y = t->y;
        const TaskRef held(t);
        bench.step();
        EXPECT_EQ(flag(133), 1);
        if (c.updates == 1) {
            // From x 599 at a speed near 2 it passes the side in its first dying update. The task
            // is gone by then, so the round ends before its fields are read.
            EXPECT_FALSE(held.alive());
            // Cleared for the next case, which again expects 0 right after its blow.
            flag_op(0, FLAG_OP_ZERO, 133);
            continue;
        }
        EXPECT_EQ(t->anim_seq, 4);
        v -= v * 0.025f;
        // The fall grows by 0.125 an update, so after n updates it has covered 0.125 n(n + 1) / 2:
        // 4.5 after eight and 5.625 after nine.
        fall += 0.125f;
        EXPECT_FLOAT_EQ(t->x, x + v);
        EXPECT_FLOAT_EQ(t->y, y + fall);
        // One dying update has already run above, hence the 1 added to those still counted.
        EXPECT_EQ(frames_until_end(t, 100) + 1, c.updates);
        flag_op(0, FLAG_OP_ZERO, 133);
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
    }
}

// The flag is raised just while the body is made, so the shot fired later can have the shift only
// from the body.
TEST_F(HalpasTest, TheSecondLookIsTakenAtCreationAndHandedToItsShots)
{
    bench.anim_grid(HALPAS_SET, 6, 40, 40, 6, 0, 0);
    bench.anim_grid(CREATURE_SECOND_LOOK_SET, 30, 40, 40, 10, 0, 200);
    float u = 0.0f, v = 0.0f;
    anim_get_frame_offset(&u, &v, HALPAS_SET, HALPAS_SECOND_LOOK_CELL);
    // A shift of zero would let the checks below pass without a second look, so a real offset is
    // required first.
    ASSERT_TRUE(u != 0.0f || v != 0.0f);
    flag_words[4] |= CREATURE_FW4_SECOND_LOOK;
    Task* t = make(300, 200, 1, 0);
    flag_words[4] &= ~CREATURE_FW4_SECOND_LOOK;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->floats[HALPAS_FLOAT_SHIFT], u);
    EXPECT_EQ(t->floats[HALPAS_FLOAT_SHIFT + 1], v);
    t->work[HALPAS_WORK_SHOT_TIMER] = 180;
    seed_draw(0);
    bench.step();
    const Task* s = ObjectBench::only(halpas_shot_create);
    EXPECT_EQ(s->floats[HALPAS_SHOT_FLOAT_SHIFT], u);
    EXPECT_EQ(s->floats[HALPAS_SHOT_FLOAT_SHIFT + 1], v);
}

// Four kinds of shot share one setup because their creators accept the same arguments here. The
// box category alone decides whether the end makes sound 6.
TEST_F(HalpasTest, TheShotsEndOnTheShieldWithASoundAndSilentlyOnceTheyHurt)
{
    const struct {
        const char* name;
        TaskFn creator;
        int32_t category;
        int sounds;
    } cases[] = {
        {"the halpas's shot on the shield", halpas_shot_create, HITBOX_SHIELD, 1},
        {"the halpas's shot on the player", halpas_shot_create, HITBOX_PLAYER_BODY, 0},
        {"the satan's shot on the shield", satan_shot_create, HITBOX_SHIELD, 1},
        {"the satan's shot on the player", satan_shot_create, HITBOX_PLAYER_BODY, 0},
        {"the seiren's note on the shield", seiren_note_create, HITBOX_SHIELD, 1},
        {"the seiren's note on the player", seiren_note_create, HITBOX_PLAYER_BODY, 0},
        {"the toujin's shot on the shield", toujin_shot_create, HITBOX_SHIELD, 1},
        {"the toujin's shot on the player", toujin_shot_create, HITBOX_PLAYER_BODY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(300, 380);
        bench.player_boxes = {{c.category, 0, 0, 40, 48}};
        // The point lies inside the player's 40 by 48 box at (300, 380), so the shot touches it
        // from the start.
        Task* s = bench.spawn(16, c.creator, {.ints = {0, 0, 5}, .floats = {0, 0, 0, 0, 0}, .x = 320, .y = 400});
        const TaskRef held(s);
        bench.sounds.clear();
        bench.step(2);
        EXPECT_FALSE(held.alive());
        EXPECT_EQ(sound_count(6), c.sounds);
        weapons_away();
        bench.step();
    }
}

}  // namespace
