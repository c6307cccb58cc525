// Guardian 5's body: its creation by level, the opening from far off to the
// unfolding, the frame work's salvo, bomb stream and wall, and the burn zone.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "guardians/guardian5_fixture.h"
#include "guardians/guardian_steps.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"

namespace {

// Follows the body from its creation through the opening to the fight, then tests the work it does
// each frame. The arena task owns the setting: arena() gives a new body, fight() one ready to
// attack, and the opening moves on when the test writes the action task's state. Attack tests park
// the body in the beam state or replace its update function, so that its choice of attacks does
// not interfere with the launches, walls or burn zone being counted. New tasks are told from old
// ones by remembering those already seen, with the serial added where a task's memory may be used
// again.
struct Guardian5BodyTest : Guardian5Test {};

// The pointer slots are untyped, so the caller must pass the index of a slot that holds an
// animation.
AnimInstance* model(Task* b, int ptr)
{
    return static_cast<AnimInstance*>(b->ptrs[ptr]);
}

TEST_F(Guardian5BodyTest, CreationSetsTempoSpeedsAndThresholdsByLevel)
{
    // The tempo is 1.5 less 0.25 a level and never under 0.25, and the charge time is 20 times the
    // tempo: level 3 gives 0.75 and 15 frames, level 6 would give 0 and is held at 0.25 and 5
    // frames. A negative level does slow the tempo, as -2 gives 2.0 and 40 frames.
    const struct {
        int32_t level;
        float tempo, climb, ram;
        int32_t charge;
    } cases[] = {
        {0, 1.5f, 1.28f, 1.87f, 30},
        {1, 1.25f, 2.56f, 3.74f, 25},
        {3, 0.75f, 5.12f, 7.48f, 15},
        {6, 0.25f, 8.96f, 13.09f, 5},    // the tempo's floor
        {-2, 2.0f, 1.28f, 1.87f, 40},    // no speed below level 0's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<int32_t> p = gate();
        p[0] = c.level;
        Task* a = arena(p);
        Task* b = body(a);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_TEMPO], c.tempo);
        // Climb and ram speeds grow with level + 1, counted from level 0 at the lowest: level 3
        // climbs at 4 x 1.28 = 5.12, while level -2 keeps 1.28.
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_CLIMB], float(std::max(c.level, 0) + 1) * 1.28f);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_RAM], float(std::max(c.level, 0) + 1) * 1.87f);
        EXPECT_EQ(b->ints[GUARDIAN5_INT_CHARGE_TIME], c.charge);
        EXPECT_EQ(b->life, 60);
        // 42 is 70 % of the 60 points of life.
        EXPECT_EQ(b->ints[GUARDIAN5_INT_PHASE1_BELOW], 42);
        EXPECT_EQ(b->ints[GUARDIAN5_INT_BODY_CONTACT], 4);
        EXPECT_EQ(b->ints[GUARDIAN5_INT_BODY_RAM_CONTACT], 8);
        EXPECT_EQ(b->depth, DEPTH_BASE - 12);
        EXPECT_EQ(b->sprite.corner_colours[2][0], 76);
        EXPECT_FLOAT_EQ(b->x, 95.0f);
        EXPECT_FLOAT_EQ(b->y, 55.0f);
        EXPECT_EQ(b->work[GUARDIAN5_WORK_LANE], GUARDIAN5_LANE_MIDDLE);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_JET2_ANGLE], 90.0f);
        EXPECT_FLOAT_EQ(model(b, GUARDIAN5_PTR_FIRST)->scale, 0.7f);
        EXPECT_EQ(model(b, GUARDIAN5_PTR_FIRST)->key, 2);
        EXPECT_EQ(b->after_hit_fn, nullptr);
        for (int slot : {4, 6, 7, 8, 9})
            EXPECT_NE(b->ptrs[slot], nullptr);
        // An update that returns false ends the arena, and the step lets that happen before the
        // next case builds another one.
        a->update_fn = [](Task*) { return false; };
        bench.step();
    }
}

TEST_F(Guardian5BodyTest, TheOpeningFliesInBrakesDriftsBackAndTakesItsPlace)
{
    Task* a = arena();
    Task* b = body(a);
    bench.step();
    game_flags[2033] = 1;
    ASSERT_TRUE(run_until([&] { return action(a) && action(a)->state == 1; }));
    // The action task is held so that it cannot advance on its own. The test then writes state 3
    // to send the body in and, later, state 8 to end its wait.
    hold(action(a));
    action(a)->state = 3;
    bench.sounds.clear();
    ASSERT_TRUE(run_until([&] { return b->state == GUARDIAN5_FLY_IN; }, 400));
    EXPECT_FLOAT_EQ(b->x, -900.0f);
    EXPECT_FLOAT_EQ(b->y, 90.0f);
    EXPECT_EQ(b->depth, DEPTH_BASE + 4);
    EXPECT_EQ(b->sprite.corner_colours[0][0], 0);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_FLAME_ALPHA], 255);
    EXPECT_EQ(bench.sound_ids().back(), 148);
    EXPECT_FLOAT_EQ(model(b, GUARDIAN5_PTR_RIDER)->scale, 1.0f);

    // 20 px a frame until more than 640 px in, then braking by 0.75.
    float x = b->x, speed = 20.0f;
    while (b->state == GUARDIAN5_FLY_IN) {
        bench.step();
        // The frame that changes the state is left out, since its position no longer has to follow
        // the fly-in's rule.
        if (b->state != GUARDIAN5_FLY_IN)
            break;
        // The brake looks at the position before the move. From -900 the body stands at exactly
        // 640 after 77 frames, which does not brake yet; frame 78 still adds 20 and reaches 660,
        // and frame 79 is the first at 19.25.
        if (x > 640.0f)
            speed -= 0.75f;
        x += speed;
        ASSERT_FLOAT_EQ(b->x, x);
    }
    ASSERT_EQ(b->state, GUARDIAN5_DRIFT_BACK);
    ASSERT_TRUE(run_until([&] { return b->state == GUARDIAN5_WAIT_RIDE; }, 600));
    EXPECT_LT(b->x, 200.0f);
    EXPECT_GT(b->x, 190.0f);

    action(a)->state = 8;
    ASSERT_TRUE(run_until([&] { return b->state == GUARDIAN5_UNFOLD; }, 600));
    EXPECT_GT(b->x, 180.0f);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_FLAME_ALPHA], 0);
    EXPECT_NE(b->after_hit_fn, nullptr);
    EXPECT_NE(b->post_update_fn, nullptr);

    // The unfolding: debris at the end of key 3 (sound 16; the debris run in the
    // body's own pass), drones at the end of key 5, the fight at the end of key 6.
    bench.sounds.clear();
    int drones = 0;
    // Pairs the pointer with the serial because a drone could take over the memory of an ended one
    // and would then pass for already seen.
    std::set<std::pair<Task*, uint32_t>> seen;
    // The condition also does the counting, so a drone is checked while the body still stands
    // where it released it.
    ASSERT_TRUE(run_until([&] {
        for (Task* d : bench.made_by(guardian5_drone_create)) {
            if (!seen.insert({d, d->serial}).second)
                continue;
            drones++;
            EXPECT_EQ(d->list, 12);
            EXPECT_EQ(d->ints[0], 15);
            EXPECT_EQ(d->ptrs[3], b);
            EXPECT_FLOAT_EQ(d->x, b->x + 86.0f);
        }
        return b->state == GUARDIAN5_CHOOSE;
    }, 600));
    const std::vector<int> ids = bench.sound_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 16), ids.end());
    EXPECT_LT(std::find(ids.begin(), ids.end(), 16), std::find(ids.begin(), ids.end(), 78));
    EXPECT_EQ(drones, 2);
    EXPECT_EQ(model(b, GUARDIAN5_PTR_FIRST)->sequence, 1);
}

TEST_F(Guardian5BodyTest, ASalvoFiresSixtyMissilesInOneHundredTwentyFramesCyclingTheLaunchers)
{
    Task* a = fight();
    Task* b = body(a);
    // The salvo belongs to the frame work and not to the state, so the body can rest in a waiting
    // state while the missiles go out.
    b->state = GUARDIAN5_BEAM;  // waits while an attack runs
    b->floats[GUARDIAN5_FLOAT_TILT] = b->floats[GUARDIAN5_FLOAT_TILT_APPLIED] = 0.0f;
    guardian5_pose_missiles(b);
    int fired = 0;
    std::set<std::pair<Task*, uint32_t>> seen;
    // One frame more than the salvo's 120, to see that nothing is launched after its end.
    for (int f = 1; f <= 121; f++) {
        bench.step();
        std::vector<Task*> made;
        for (Task* t : bench.made_by(guardian5_missile_create))
            if (seen.insert({t, t->serial}).second)
                made.push_back(t);
        if (f <= 120 && f % 2 == 1) {
            ASSERT_EQ(made.size(), 1u) << f;
            // Six launchers take turns, two frames apart: frame 1 gives 0, frame 3 gives 1, frame
            // 11 gives 5 and frame 13 starts again at 0. Sixty launches make ten full rounds.
            const int i = (f % 12) / 2;
            EXPECT_EQ(b->work[guardian5_flash_slot[i]], 255);
            // The pose is read after the step, so it has to be the one the missile was launched
            // from on this same frame.
            const GuardianPartPose p =
                guardian_part_pose(model(b, GUARDIAN5_PTR_FIRST), GUARDIAN5_PART_LAUNCHER_FIRST + i);
            EXPECT_FLOAT_EQ(made[0]->x, b->x + p.x);
            EXPECT_EQ(made[0]->list, 10);
            EXPECT_EQ(made[0]->ints[0], 1);
            EXPECT_EQ(made[0]->ints[1], 2);
            fired++;
        } else {
            EXPECT_TRUE(made.empty()) << f;
        }
    }
    EXPECT_EQ(fired, 60);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_MODE], GUARDIAN5_MODE_NONE);
    // Launcher 5 fires on frame 119 with its flash at 255, and frames 120 and 121 take 15 each,
    // which leaves 225.
    EXPECT_EQ(b->work[guardian5_flash_slot[5]], 255 - 15 * 2) << "the last launch came at count 119";
}

TEST_F(Guardian5BodyTest, TheBombStreamClassesByHeight)
{
    Task* a = fight();
    Task* b = body(a);
    const struct {
        float y;
        int32_t classes[10];
    } cases[] = {
        {50.0f, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},   // high: even bombs the slowest, odd the middle class
        {100.0f, {0, 2, 1, 2, 0, 2, 1, 2, 0, 2}},
        {150.0f, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        b->state = GUARDIAN5_BEAM;
        b->y = c.y;
        b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_BOMBS;
        // The launch frames below are counted from a timer of 0, so a value left by the case
        // before would shift them all.
        b->work[GUARDIAN5_WORK_TIMER] = 0;
        // The frame work run alone: the bombs (on the body's own list) stay to be read.
        for (Task* t : bench.made_by(guardian5_bomb_create))
            task_kill(t);
        // Pointers alone are enough here: no bomb is run or ended between these calls, so no
        // memory is used twice within a case.
        std::set<Task*> seen;
        std::vector<Task*> bombs;
        for (int f = 1; f <= 50; f++) {
            guardian5_frame_work(b, a, 0.0f, 0.0f);
            std::vector<Task*> made;
            for (Task* t : bench.made_by(guardian5_bomb_create))
                if (seen.insert(t).second)
                    made.push_back(t);
            // The first bomb comes on call 4 and the others five calls apart, the tenth on call
            // 49, so 50 calls hold the whole stream.
            ASSERT_EQ(made.size(), f % 5 == 4 ? 1u : 0u) << f;
            if (made.empty())
                continue;
            const int i = int(bombs.size());
            bombs.push_back(made[0]);
            EXPECT_EQ(made[0]->ints[0], c.classes[i]) << i;
            EXPECT_EQ(made[0]->ints[1], 1);
            EXPECT_EQ(made[0]->ints[3], 4);
            // The angles fan out in steps of 10 degrees, from 230 for the first bomb to 320 for
            // the tenth.
            EXPECT_FLOAT_EQ(made[0]->floats[0], 230.0f + 10.0f * float(i));
            EXPECT_FLOAT_EQ(made[0]->y, b->y + (i == 0 ? 221.0f : 215.0f));
            EXPECT_EQ(made[0]->ptrs[0], a);
        }
        EXPECT_EQ(bombs.size(), 10u);
        bench.step();
    }
}

TEST_F(Guardian5BodyTest, TheWallComesEvery420FramesOnceEnabledAndWhileAlive)
{
    Task* a = fight();
    Task* b = body(a);
    // Runs the frame work alone and keeps the task alive, so no attack can begin and enable the
    // wall by itself, and a life of 0 does not start anything else.
    b->update_fn = [](Task* t) {
        float sx = 0.0f, sy = 0.0f;
        guardian5_frame_work(t, guardian5_arena_of(t, GUARDIAN5_PTR_ARENA, GUARDIAN5_WORK_ARENA_SERIAL), sx, sy);
        return true;
    };
    bench.step(500);
    EXPECT_EQ(bench.count_made_by(guardian5_obstacle_create), 0) << "not before the first attack";
    b->ints[GUARDIAN5_INT_WALL_ENABLE] = 1;
    // Puts the counter back to 0 so that the 420 frames start here, whatever the 500 disabled
    // frames have left in it.
    b->ints[GUARDIAN5_INT_WALL_FRAMES] = 0;
    bench.step(419);
    EXPECT_EQ(bench.count_made_by(guardian5_obstacle_create), 0);
    bench.step();
    std::vector<Task*> wall = bench.made_by(guardian5_obstacle_create);
    ASSERT_EQ(wall.size(), 5u);
    for (Task* o : wall)
        EXPECT_EQ(o->ints[1], 4) << "the wall's contact damage";
    b->life = 0;
    // Longer than one period of 420, so a further wall would have come. The zero count also needs
    // the first five obstacles to be gone by then.
    bench.step(500);
    EXPECT_EQ(bench.count_made_by(guardian5_obstacle_create), 0);
}

TEST_F(Guardian5BodyTest, TheBurnZoneDrainsThePlayerWhileInsideAndEndsTheFrameItLeaves)
{
    Task* a = fight();
    Task* b = body(a);
    b->state = GUARDIAN5_BEAM;
    b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_BEAM;
    hold(b);
    // Inside: the quadrilateral (135, 70)..(390, 230) about the body, unturned.
    bench.player_move(b->x + 200.0f - 20.0f, b->y + 150.0f - 24.0f);
    // The tested point lies 20 right and 24 below the player's position, which is why the moves
    // take those off: this one puts the point at (200, 150) from the body.
    bench.step();
    Task* hazard = static_cast<Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_HAZARD]);
    ASSERT_NE(hazard, nullptr);
    EXPECT_EQ(hazard->list, 16);
    EXPECT_EQ(hazard->ints[HAZARD_INT_PERIOD], 5);
    EXPECT_EQ(hazard->ints[HAZARD_INT_KIND], HAZARD_TIMED);
    EXPECT_EQ(hazard->ints[HAZARD_INT_DRAIN], 15);
    bench.step(3);
    // The same pointer three frames later shows that the hazard is kept and not made anew each
    // frame.
    EXPECT_EQ(a->ptrs[GUARDIAN5_ARENA_PTR_HAZARD], hazard) << "one hazard while inside";

    // Nothing is taken off here, so the point is at (120, 174): level with the zone but left of
    // its edge at 135.
    bench.player_move(b->x + 100.0f, b->y + 150.0f);
    bench.step();
    EXPECT_EQ(a->ptrs[GUARDIAN5_ARENA_PTR_HAZARD], nullptr);
    EXPECT_FALSE(hazard->active);
    // Below and beside the zone: no burn.
    for (const float dx : {200.0f, 60.0f, 380.0f}) {
        SCOPED_TRACE(dx);
        // A height of 250 is below the zone's 230 for all three offsets, even for 200 and 380,
        // which lie within its width.
        bench.player_move(b->x + dx - 20.0f, b->y + 250.0f - 24.0f);
        bench.step();
        EXPECT_EQ(a->ptrs[GUARDIAN5_ARENA_PTR_HAZARD], nullptr);
    }
    // Turned with the hull: a point inside only once the zone has turned.
    bench.player_move(b->x + 330.0f - 20.0f, b->y + 45.0f - 24.0f);
    bench.step();
    EXPECT_EQ(a->ptrs[GUARDIAN5_ARENA_PTR_HAZARD], nullptr);
    // The point (330, 45) is above the zone's top at 70 while the hull is level. Turned 20 degrees
    // upwards about the body, the zone takes it in: turned back by the same angle the point is
    // near (295, 155), well inside.
    anim_scale_rotate(static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_FIRST]), 1.0f, 340.0f);
    bench.step();
    EXPECT_NE(a->ptrs[GUARDIAN5_ARENA_PTR_HAZARD], nullptr);
    anim_scale_rotate(static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_FIRST]), 1.0f, 20.0f);

    // No player to burn.
    bench.player_move(b->x + 200.0f - 20.0f, b->y + 150.0f - 24.0f);
    // The player was first put back inside the zone, so only the missing player can explain that
    // there is no hazard.
    bench.player_forget();
    bench.step();
    EXPECT_EQ(a->ptrs[GUARDIAN5_ARENA_PTR_HAZARD], nullptr);
}

}  // namespace
