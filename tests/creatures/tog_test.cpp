// The tog spawner and its walkers: the spawner's pace and limit, a full pool
// that leaves the limit whole; a walker's rise out of the ground without boxes,
// its drop and landing, its pause and pace by level, the facing its falling pose
// gives it, the turn on the grid at walls, the walk off a ledge, its ends off the
// screen, its shield-blocked attack box, and the defeat that runs the spawner's
// actions each time while the spawner lives.
#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "creatures/tog.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "effects/spawners.h"
#include "render/anim.h"
#include "support/tog_sets.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Places a spawner or a single walker on a test bench, runs it update by update and reads its
// state, boxes, sounds and flags. Spawner tests follow the alive count, which goes up when a
// walker is made and down when its task ends. Walker tests mostly skip the spawner, and some write
// the state and pose directly to start in the middle of the cycle of rising, falling, landing,
// walking and turning. Loops over cases end each walker before the next one starts, so the counts
// and boxes belong to one walker at a time.
constexpr float STAND_Y = 400.0f;  // a walker's 40-pixel box on the floor at 440
constexpr uint16_t KILLS_FLAG = 2620;
constexpr int32_t LIFE = 2, ATTACK = 5;
constexpr int EMERGE_UPDATES = 9 * 2 + 6;  // keys of 1 frame take 2 updates each, then 6 at key 9

struct TogTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(TOG_SET, tog_fixture());
    }
    // p2 drop kind 3, p4 life, p5 attack, p6 experience 7; defeats counted in the flag.
    Task* spawner(int32_t every, int32_t most, float x = 300.0f, float y = STAND_Y - 20.0f)
    {
        // The single action adds 1 to the flag, so the flag's value is the number of times the
        // actions have run. The default y of 380 is 20 above standing height because a walker
        // drops 20 at the end of its rise, which puts it on the floor at 400.
        return bench.place({.type = 4,
                            .params = {every, most, 3, 0, LIFE, ATTACK, 7},
                            .actions = {{KILLS_FLAG, FLAG_OP_ADD, 1}},
                            .x = x,
                            .y = y});
    }
    // Makes a walker directly, with no spawner behind it unless one is given. The 3, life, attack
    // and 7 match what spawner() passes. At the default y it already stands on the floor, so
    // callers that need a full rise start 20 higher.
    Task* walker(int32_t right, int32_t level = 0, float x = 300.0f, float y = STAND_Y, Task* from = nullptr)
    {
        return bench.spawn(16, tog_walker_create,
                           {.ints = {right, level, 3, LIFE, ATTACK, 7}, .ptrs = {from}, .x = x, .y = y});
    }
    // Looks the walkers up by their create function at each call, so the result is only good until
    // the next update. The spawner has another create function and is not among them.
    static std::vector<Task*> walkers() { return ObjectBench::made_by(tog_walker_create); }
    static const AnimInstance* model(const Task* w)
    {
        return static_cast<const AnimInstance*>(w->ptrs[TOG_PTR_MODEL]);
    }
    // Set walking on the floor, past the rise and the landing.
    void walk_in(Task* w) { ASSERT_GT(until_state(w, TOG_WALKING, 200), 0); }
    // Deals one blow. The weapon box covers 10 to 30 on both axes, well inside the walker's
    // 40-wide body box, and is removed after one update so the same swing cannot strike again.
    void strike(Task* w, int32_t damage)
    {
        weapon(w->x + 10, w->y + 10, 20, 20, damage);
        bench.step();
        weapons_away();
    }
};

TEST_F(TogTest, TheSpawnerLetsOneEmergeEveryIntervalWhileFewerThanItsMostLive)
{
    Task* s = spawner(5, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->draw_fn, nullptr);
    EXPECT_EQ(s->post_update_fn, nullptr);
    // With p0 at 5 an interval takes 6 updates, so five must still show nothing and the sixth
    // makes the walker.
    bench.step(5);
    EXPECT_EQ(walkers().size(), 0u);
    bench.step();
    ASSERT_EQ(walkers().size(), 1u) << "on the p0 + 1-th update";
    EXPECT_EQ(sound_count(99), 1);
    EXPECT_EQ(sound_pitch(99), -300.0f);
    Task* first = walkers()[0];
    EXPECT_EQ(first->x, s->x);
    EXPECT_EQ(first->y, s->y);
    EXPECT_EQ(first->view, s->view);
    bench.step(6);
    ASSERT_EQ(walkers().size(), 2u);
    // Thirty updates are five whole intervals, enough for five more walkers if the limit of 2 did
    // not hold.
    bench.step(30);
    EXPECT_EQ(walkers().size(), 2u) << "at the limit";
    EXPECT_EQ(s->work[TOG_SPAWNER_WORK_TIMER], 0) << "held at 0";
    // The walker's destroy step is what reports to the spawner, so it is ended with the kill that
    // runs that step. The timer was held at 0, so a whole interval passes before a replacement
    // comes, not just one update.
    task_kill_with_destroy(first);
    EXPECT_EQ(s->work[TOG_SPAWNER_WORK_ALIVE], 1);
    EXPECT_EQ(flag(KILLS_FLAG), 0) << "gone, not defeated: no actions";
    bench.step(5);
    EXPECT_EQ(walkers().size(), 1u);
    bench.step();
    EXPECT_EQ(walkers().size(), 2u) << "the next p0 + 1 updates after one is gone";

    // A negative count (a stray report) is put back to 0.
    s->work[TOG_SPAWNER_WORK_ALIVE] = -3;
    // Called directly to check the clamp. Left at -3, the count would let five walkers out before
    // it reached the limit of 2.
    tog_spawner_hit(s);
    EXPECT_EQ(s->work[TOG_SPAWNER_WORK_ALIVE], 0);
}

TEST_F(TogTest, AWalkerAFullPoolDidNotMakeIsNotCounted)
{
    Task* s = spawner(0, 1);
    ASSERT_NE(s, nullptr);
    // The pool is filled after the spawner is placed, since the spawner needs a slot of its own.
    ObjectBench::fill_screen_slots(0);
    // An interval of 0 means a try at every update, so these are three failed tries. Had one of
    // them raised the count, the limit of 1 would be used up with no walker alive to ever lower it
    // again.
    bench.step(3);
    EXPECT_EQ(walkers().size(), 0u);
    EXPECT_EQ(s->work[TOG_SPAWNER_WORK_ALIVE], 0) << "the limit stays whole";
    // One filler gone frees one slot.
    for (int i = 0; i < task_capacity; i++) {
        Task& f = task_pool[i];
        // Picks a filler and leaves out the spawner, which also sits in the pool and must survive
        // for the rest of the test.
        if (f.active && f.slot && f.list == 30 && f.create_fn != tog_create) {
            task_kill_with_destroy(&f);
            break;
        }
    }
    bench.step(2);
    EXPECT_EQ(walkers().size(), 1u);
    EXPECT_EQ(s->work[TOG_SPAWNER_WORK_ALIVE], 1);
}

TEST_F(TogTest, ItRisesWithoutBoxesThenDropsTwentyFallsAndLandsWithItsBoxes)
{
    for (const int32_t right : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "facing right " << right);
        // Starts 140 pixels above standing height, 100 above the floor's surface allowing for its
        // box, so the rise, the drop and a real fall can be told apart.
        Task* w = walker(right, 0, 300, 300);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->depth, TEST_DEPTH_BASE + 2);
        EXPECT_EQ(w->orient, 0) << "the poses carry the facing";
        EXPECT_EQ(w->state, TOG_EMERGING);
        // Covers updates 1 to 23; the 24th, stepped after the loop, is the one that changes the
        // state.
        for (int n = 1; n < EMERGE_UPDATES; n++) {
            bench.step();
            ASSERT_EQ(w->state, TOG_EMERGING) << n;
            EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, w), 0u);
        }
        bench.step();
        EXPECT_EQ(w->state, TOG_FALLING);
        // The drop is a single jump from 300 to 320 in the update that ends the rise. Falling
        // proper starts with the next one, at 0.75.
        EXPECT_FLOAT_EQ(w->y, 320.0f);
        EXPECT_EQ(w->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(model(w)->sequence, TOG_SEQ_FALL);
        // One falling sequence holds the poses of both facings, so the starting key is what tells
        // left from right.
        EXPECT_EQ(model(w)->key, right ? 10 : 0);
        bench.step();
        EXPECT_FLOAT_EQ(w->y, 320.75f);
        bench.sounds.clear();
        ASSERT_GT(until_state(w, TOG_LANDING, 200), 0);
        EXPECT_FLOAT_EQ(w->y, STAND_Y);
        EXPECT_EQ(sound_count(36), 1);

        const auto body = post_boxes(w, HITBOX_CREATURE_BODY);
        const auto attack = post_boxes(w, HITBOX_BLOCKABLE_SHOT);
        ASSERT_EQ(body.size(), 1u);
        ASSERT_EQ(attack.size(), 1u) << "a box the shield stops";
        EXPECT_EQ(attack[0].value, ATTACK);
        // Body and attack use the same box, full width but trimmed by 2 at top and bottom: 402 to
        // 438 for a walker standing at 400.
        for (const HitBox& b : {body[0], attack[0]}) {
            EXPECT_FLOAT_EQ(b.x, 300.0f);
            EXPECT_FLOAT_EQ(b.y, STAND_Y + 2.0f);
            EXPECT_FLOAT_EQ(b.width, 40.0f);
            EXPECT_FLOAT_EQ(b.height, 36.0f);
        }
        task_kill_with_destroy(w);
    }
}

TEST_F(TogTest, ItLandsFacingTheWayItsFallingPoseShows)
{
    const struct {
        uint16_t key;
        int32_t right;
    } cases[] = {{0, 0}, {5, 0}, {6, 1}, {10, 1}, {15, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        // Starts facing the wrong way, so the test passes only if landing takes the facing from
        // the pose. Half a pixel above the floor is less than the first falling step of 0.75, so
        // one update lands it.
        Task* w = walker(1 - c.right, 0, 300, STAND_Y - 0.5f);
        ASSERT_NE(w, nullptr);
        w->state = TOG_FALLING;
        anim_set_sequence(TOG_SEQ_FALL, const_cast<AnimInstance*>(model(w)), c.key);
        bench.step();
        ASSERT_EQ(w->state, TOG_LANDING);
        EXPECT_EQ(w->work[TOG_WORK_FACING], c.right);
        EXPECT_EQ(model(w)->sequence, TOG_SEQ_LAND + c.right);
        task_kill_with_destroy(w);
    }
}

TEST_F(TogTest, ItPausesAfterLandingAndWalksAtItsLevelsPace)
{
    const struct {
        int32_t level;
        int32_t pause;
        int updates;  // from the landing to walking: key 1, then the pause
        // The pauses equal 30 / (level + 1) in whole numbers, so level 3 gives 7, and the speeds
        // are (level + 1) x 0.5. A pause of p lasts p + 1 updates. A level below 0 behaves as
        // level 0.
        float speed;
    } cases[] = {{0, 30, 2 + 31, 0.5f}, {1, 15, 1 + 16, 1.0f}, {2, 10, 1 + 11, 1.5f}, {3, 7, 1 + 8, 2.0f},
                 {-1, 30, 2 + 31, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* w = walker(1, c.level, 300, STAND_Y - 20.0f);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->work[TOG_WORK_PAUSE], c.pause);
        ASSERT_GT(until_state(w, TOG_LANDING, 200), 0);
        EXPECT_EQ(until_state(w, TOG_WALKING, 200), c.updates);
        EXPECT_EQ(model(w)->sequence, TOG_SEQ_WALK + 1);
        const float x = w->x;
        bench.step();
        EXPECT_FLOAT_EQ(w->x - x, c.speed);
        task_kill_with_destroy(w);
    }
}

TEST_F(TogTest, AtAWallItTurnsOnTheGridAndAtALedgeItFallsOn)
{
    // Walls of terrain: on the right from x 400, on the left up to x 200.
    const struct {
        int32_t right;
        // The snapped x puts the box flush with the wall: 400 - 40 = 360 on the right, and the
        // wall's own edge, 200, on the left.
        float x, snapped;
        uint16_t turn;
    } cases[] = {{1, 340, 360, TOG_SEQ_TURN + 1}, {0, 260, 200, TOG_SEQ_TURN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing right " << c.right);
        // Resets the terrain before the walls are added, so that nothing from the case before is
        // left standing.
        floor_only();
        fill(40, 0, 64, 44);
        fill(0, 0, 20, 44);
        Task* w = walker(c.right, 3, c.x, STAND_Y - 20.0f);
        ASSERT_NE(w, nullptr);
        walk_in(w);
        ASSERT_GT(until_state(w, TOG_TURNING, 200), 0);
        EXPECT_FLOAT_EQ(w->x, c.snapped);
        EXPECT_EQ(model(w)->sequence, c.turn);
        // The facing flips as the turn starts, while the turning sequence is still the one for the
        // old facing.
        EXPECT_EQ(w->work[TOG_WORK_FACING], 1 - c.right) << "turned";
        ASSERT_GT(until_state(w, TOG_WALKING, 100), 0);
        EXPECT_EQ(model(w)->sequence, TOG_SEQ_WALK + 1 - c.right);
        task_kill_with_destroy(w);
    }

    // No ledge stop: off the end of a shelf it falls and lands on the floor.
    floor_only();
    fill(20, 30, 32, 32);  // a shelf at y 300, x 200..320
    // Rises at 240 and drops to 260, which is the shelf's top at 300 less the 40 of its box.
    Task* w = walker(1, 3, 270, 260 - 20);
    ASSERT_NE(w, nullptr);
    walk_in(w);
    EXPECT_FLOAT_EQ(w->y, 260.0f);
    ASSERT_GT(until_state(w, TOG_FALLING, 100), 0);
    // At x 290 the box already reaches 330, past the shelf's end at 320, so it has walked out over
    // the edge.
    EXPECT_GT(w->x, 290.0f);
    ASSERT_GT(until_state(w, TOG_LANDING, 300), 0);
    EXPECT_FLOAT_EQ(w->y, STAND_Y);
}

TEST_F(TogTest, ItEndsOffTheScreen)
{
    const struct {
        const char* name;
        int32_t right;
        float x, y;
        int32_t state;
        // At level 3 the pace is 2: 615 goes to 617, 619, 621 and -15 to -17, -19, -21, so both
        // end with about half the box off the screen. The falling one goes from 439.5 past 440 in
        // its first step.
        int updates;
    } cases[] = {
        {"walking out on the right", 1, 615, STAND_Y, TOG_WALKING, 3},
        {"walking out on the left", 0, -15, STAND_Y, TOG_WALKING, 3},
        {"falling out below", 1, 300, 439.5f, TOG_FALLING, 1},
        {"over 40 above the top", 1, 300, -40.5f, TOG_EMERGING, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.state == TOG_FALLING)
            fill(0, 44, 64, 48, 0);
        else
            floor_only();
        Task* w = walker(c.right, 3, c.x, c.y);
        ASSERT_NE(w, nullptr);
        // The state is written directly to skip the rise, so a walking case also needs the walking
        // sequence set by hand.
        w->state = c.state;
        if (c.state == TOG_WALKING)
            anim_set_sequence(TOG_SEQ_WALK, const_cast<AnimInstance*>(model(w)), 0);
        EXPECT_EQ(frames_until_end(w, 20), c.updates);
    }
}

TEST_F(TogTest, EachDefeatRunsTheLivingSpawnersActionsAndItsEndLowersTheCount)
{
    Task* s = spawner(0, 1);
    ASSERT_NE(s, nullptr);
    for (int n = 1; n <= 2; n++) {
        SCOPED_TRACE(testing::Message() << "defeat " << n);
        bench.step(2);
        ASSERT_EQ(walkers().size(), 1u);
        Task* w = walkers()[0];
        walk_in(w);
        // The spawner can put its next walker in the same pool slot, so the raw pointer cannot
        // tell whether this one has ended. The reference can.
        const TaskRef held(w);
        bench.sounds.clear();
        strike(w, LIFE);
        ASSERT_EQ(w->state, TOG_DYING);
        EXPECT_EQ(sound_count(21), 0) << "no hurt sound outside a time stop";
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, w), 0u);
        ASSERT_EQ(count(fx_defeat_effect_create), 1u);
        EXPECT_EQ(ObjectBench::made_by(fx_defeat_effect_create)[0]->ints[1], 1) << "no drop";
        // The actions and the flash come one update after the blow, not with it.
        bench.step();
        EXPECT_EQ(count(fx_ray_flash_create), 1u);
        EXPECT_EQ(flag(KILLS_FLAG), n) << "the actions on every defeat";
        // A dying walker still fills its place, so no replacement comes out during the defeat.
        EXPECT_EQ(s->work[TOG_SPAWNER_WORK_ALIVE], 1) << "counted down only at its end";
        EXPECT_EQ(frames_until_end(w, 30), 17);
        EXPECT_FALSE(held.alive());
        EXPECT_EQ(s->work[TOG_SPAWNER_WORK_ALIVE], 0);
        // Ending adds nothing to the flag; a defeat runs the actions once only.
        EXPECT_EQ(flag(KILLS_FLAG), n);
        // Clears leftover effects, because the next pass expects to count exactly one of each.
        for (Task* f : ObjectBench::made_by(fx_ray_flash_create))
            task_kill(f);
        for (Task* f : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(f);
    }
}

TEST_F(TogTest, AWalkerThatOutlivesItsSpawnerWalksOnAndItsDefeatTouchesNothing)
{
    Task* s = spawner(0, 1);
    ASSERT_NE(s, nullptr);
    bench.step(2);
    ASSERT_EQ(walkers().size(), 1u);
    Task* w = walkers()[0];
    walk_in(w);
    // The spawner goes first, so the walker is left holding a link to a task that has ended.
    task_kill(s);
    bench.step(5);
    EXPECT_EQ(w->state, TOG_WALKING);
    time_stop(true);
    bench.sounds.clear();
    // Writes the blow into the walker and calls its hit handler directly, so the result can be
    // read with no update in between.
    w->hit_flags = 1;
    w->damage = w->damage_sum = LIFE;
    tog_walker_hit(w);
    EXPECT_EQ(w->state, TOG_DYING);
    EXPECT_EQ(sound_count(21), 1) << "the defeating blow's sound in a time stop";
    time_stop(false);
    EXPECT_GT(frames_until_end(w, 30), 0);
    // The actions belong to the spawner, so with it gone the defeat leaves the flag at 0.
    EXPECT_EQ(flag(KILLS_FLAG), 0);
}

}  // namespace
