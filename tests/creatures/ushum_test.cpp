// The ushum: its numbers by level, the first entry from the right on route 0,
// the routes by side and draw, the 2-degree turns, the exit, the wait and the
// return from the side it left by; the sixteen segments trailing at their
// distances with their boxes; a main-weapon blow's flight and a sub-weapon's
// hurt; the defeat's glide, fade and payout with and without item 63; a body the
// pool refused.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/ushum.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Set 156: neck (part 0) and head (part 1), sequence 0 of three keys whose head
// cells differ; set 200: parts 0..15.
MddFileDesc head_set()
{
    MddFileDesc d;
    // Cell 0 is the neck and cells 1 to 3 are the head, one for each key, so the three keys below
    // need four cells. They lie 40 px apart so that none overlaps its neighbour.
    for (int i = 0; i < 4; i++)
        d.cells.push_back({int16_t(40 * i), 0, 40, 40, {}});
    MddSequenceSpec seq{true, {}};
    for (int k = 0; k < 3; k++)
        seq.keys.push_back({4, 4, {{0, 0, 70, 70, 0}, {uint16_t(1 + k), 1, 116, 70, 0}}});
    d.sequences.push_back(seq);
    return d;
}
MddFileDesc body_set()
{
    MddFileDesc d;
    d.cells.push_back({0, 40, 40, 40, {}});
    MddKeySpec key{4, 4, {}};
    // All sixteen ids share cell 0 at offset 0, 0, so the model adds nothing to a segment's place:
    // what the tests measure comes from the followers alone.
    for (uint8_t id = 0; id < USHUM_SEGMENTS; id++)
        key.parts.push_back({0, id, 0, 0, 0});
    d.sequences.push_back({true, {key}});
    return d;
}

constexpr int32_t LIFE = 6;

struct UshumTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(USHUM_SET_HEAD, head_set());
        bench.anim_set(USHUM_SET_BODY, body_set());
        // The flight test depends on this spot: it takes the player's centre as 320, 416, which is
        // 20 right of and 24 below the point given here.
        bench.player_move(300, 392);
    }
    // p0 amount 2, p1 kind 3, p2 level, p3 life 6, p4 contact 4, p5 value 7.
    Task* make(int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 141, .params = {2, 3, level, LIFE, 4, 7}, .actions = actions, .x = 0, .y = 0});
    }
    // Null when the pool had no room for the body. Only the last test of this fixture expects
    // that; the others use the result without a check and so need the body to exist.
    static Task* body(const Task* t) { return static_cast<Task*>(t->ptrs[USHUM_PTR_BODY]); }
    static const AnimFollower* segments(const Task* b)
    {
        return static_cast<const AnimFollower*>(b->ptrs[USHUM_BODY_PTR_SEGMENTS]);
    }
    Task* swimming(int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(level, actions);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a task.
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, USHUM_SWIMMING, 10), 0);
        return t;
    }
    // A blow on the head's box.
    void strike(const Task* t, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        // The 20 by 20 box is centred on the head's point. It stays in place until weapons_away,
        // so the tests that need a single blow step once and then clear it.
        weapon(t->x - 10, t->y - 10, 20, 20, damage, attribute);
    }
};

TEST_F(UshumTest, TheLevelSetsSpeedReachAndWait)
{
    // Speed is 2.12 times the level plus one: level 5 gives 2.12 x 6 = 12.72. The wait is 45 less
    // 7.5 a level, cut toward zero: level 1 gives 37.5 and so 37, level 7 gives -7.5 and so -7.
    // Level -2 counts as 0, while 7 has no upper cap.
    const struct {
        int32_t level;
        float speed;
        int32_t wait;
    } cases[] = {{0, 2.12f, 45}, {1, 4.24f, 37}, {5, 12.72f, 7}, {-2, 2.12f, 45}, {7, 16.96f, -7}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[USHUM_FLOAT_SPEED], c.speed);
        EXPECT_FLOAT_EQ(t->floats[USHUM_FLOAT_REACH], 125.0f * c.speed * c.speed);
        EXPECT_EQ(t->work[USHUM_WORK_WAIT_LENGTH], c.wait);
        EXPECT_FLOAT_EQ(body(t)->floats[USHUM_BODY_FLOAT_DECAY], c.speed / 2.0f);
        // The body is reached through the head's pointer, so it has to be killed while the head
        // still exists.
        task_kill(body(t));
        task_kill(t);
    }
}

TEST_F(UshumTest, TheFirstEntryIsFromTheRightOnRoute0AndTheBodyIsPlacedFirst)
{
    // With the view scrolled by 640, room and screen coordinates differ, so a value kept in the
    // wrong one of the two shows up in the checks below.
    bench.scroll_to(640, 0);
    Task* t = bench.place({.type = 141, .params = {2, 3, 0, LIFE, 4, 7}, .x = 640, .y = 0});
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(t->state, USHUM_PLACING);
    EXPECT_EQ(t->x, 640 + 740.0f);
    // Route 0 enters at height 56. Each further route enters 80 lower, as the return on route 5
    // shows in the next test.
    EXPECT_EQ(t->y, 56.0f);
    EXPECT_EQ(t->floats[USHUM_FLOAT_HEADING], 180.0f);
    bench.step();
    EXPECT_EQ(t->state, USHUM_SWIMMING);
    EXPECT_EQ(sound_pitch(42), -200.0f);
    EXPECT_EQ(t->floats[USHUM_FLOAT_WAYPOINT_X], 640 + 360.0f);
    EXPECT_EQ(t->floats[USHUM_FLOAT_WAYPOINT_Y], 280.0f);
    // The followers are kept in screen coordinates and the head in room coordinates: 1380 less the
    // scroll of 640 gives 740.
    for (int i = 0; i < USHUM_SEGMENTS; i++)
        EXPECT_EQ(segments(body(t))[i].x, 740.0f) << "placed at the head's screen point";
}

TEST_F(UshumTest, ItSwimsItsRouteTurningAtMost2DegreesThenLeavesWaitsAndComesBackFromThatSide)
{
    Task* t = swimming();
    std::vector<std::pair<float, float>> reached;
    float heading = t->floats[USHUM_FLOAT_HEADING];
    while (t->state == USHUM_SWIMMING && bench.frame < 3000) {
        // The waypoint is copied before the step because the step that reaches it may already
        // replace it with the next one.
        const float wx = t->floats[USHUM_FLOAT_WAYPOINT_X], wy = t->floats[USHUM_FLOAT_WAYPOINT_Y];
        bench.step();
        float turn = std::fabs(t->floats[USHUM_FLOAT_HEADING] - heading);
        // Headings wrap at 360, so the shorter way round is taken: from 359 to 1 the plain
        // difference is 358, but the turn is 360 - 358 = 2.
        turn = std::min(turn, 360.0f - turn);
        EXPECT_LE(turn, 2.0f + 1e-3f);
        heading = t->floats[USHUM_FLOAT_HEADING];
        // A changed waypoint means the old one was reached. The last one has no successor on the
        // route, so the change of state has to count as well.
        if (t->floats[USHUM_FLOAT_WAYPOINT_X] != wx || t->floats[USHUM_FLOAT_WAYPOINT_Y] != wy ||
            t->state != USHUM_SWIMMING)
            reached.push_back({wx, wy});
    }
    EXPECT_EQ(reached, (std::vector<std::pair<float, float>>{{360, 280}, {160, 120}, {20, 40}}));
    ASSERT_EQ(t->state, USHUM_LEAVING);
    // The pitch is matched along with the id because sound 42 also plays at the start of the swim,
    // at -200.
    EXPECT_EQ(std::count_if(bench.sounds.begin(), bench.sounds.end(),
                            [](const BenchSound& s) { return s.id == 42 && s.pitch == -250.0f; }),
              1);
    ASSERT_GT(until_state(t, USHUM_WAITING, 3000), 0);
    EXPECT_GE(body(t)->work[USHUM_BODY_WORK_OFF_SCREEN], 15);
    EXPECT_LT(t->x, 0.0f) << "it left on the left";
    // The wait, then the draw picks the route; it comes back from the left.
    for (int n = 0; n < 45; n++) {
        // At level 0 the wait is 45, so all 45 of these steps must stay in the wait and the step
        // after them ends it.
        bench.step();
        ASSERT_EQ(t->state, USHUM_WAITING) << n;
    }
    // Seeded right before the step that draws, so that no other draw can use the value up. A draw
    // of 5 out of 12 maps to route 5, which gives an entry height of 56 + 400 = 456.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(12, 5)));
    bench.step();
    EXPECT_EQ(t->state, USHUM_ENTERING);
    EXPECT_EQ(t->work[USHUM_WORK_SIDE], 1);
    EXPECT_EQ(t->work[USHUM_WORK_ROUTE], 5);
    bench.step();
    EXPECT_EQ(t->x, -100.0f);
    EXPECT_EQ(t->y, 56.0f + 80.0f * 5);
    EXPECT_EQ(t->floats[USHUM_FLOAT_HEADING], 0.0f);
}

TEST_F(UshumTest, TheRoutesByDrawAndSide)
{
    // Each of the six routes stands twice among the twelve draws, so they are equally likely;
    // changing one entry alone would upset that balance.
    const int routes[12] = {4, 0, 1, 4, 1, 5, 3, 0, 5, 2, 3, 2};
    for (int r = 0; r < 12; r++)
        EXPECT_EQ(ushum_route_for(r), routes[r]) << "r = " << r;
    // Side 1 is the entry from the left. Its route 0 mirrors the one swum in the test above about
    // x = 320: 360 becomes 280 at the first waypoint, and 20 becomes 620 at the last.
    const struct {
        int32_t side, route;
        int count;
        UshumWaypoint first, last;
    } cases[] = {
        {1, 0, 3, {280, 280}, {620, 40}}, {0, 1, 3, {100, 40}, {40, 280}},  {1, 2, 2, {280, 280}, {480, 120}},
        {0, 3, 4, {480, 120}, {0, 280}},  {1, 4, 3, {240, 20}, {580, 380}}, {0, 5, 5, {100, 380}, {80, 320}},
    };
    for (const auto& c : cases) {
        int n = 0;
        const UshumWaypoint* w = ushum_route(c.side, c.route, n);
        // Stops the test on a wrong count, since the last waypoint is read at n - 1.
        ASSERT_EQ(n, c.count);
        EXPECT_EQ(w[0].x, c.first.x);
        EXPECT_EQ(w[0].y, c.first.y);
        EXPECT_EQ(w[n - 1].x, c.last.x);
        EXPECT_EQ(w[n - 1].y, c.last.y);
    }
}

TEST_F(UshumTest, TheSegmentsTrailAtTheirDistancesWithBoxesOfThreeSizes)
{
    Task* t = swimming();
    // Straight left at height 56 until the trail has stretched out.
    t->floats[USHUM_FLOAT_WAYPOINT_X] = -5000.0f;
    // This is the entry height of route 0, so the head keeps to a level line and the gaps can be
    // measured along x alone.
    t->floats[USHUM_FLOAT_WAYPOINT_Y] = 56.0f;
    t->x = 1100.0f;
    // Sends the body back to its placing state, so the segments start from the head's new position
    // and not from where they trailed before the move.
    body(t)->state = USHUM_BODY_PLACE;
    bench.step(400);
    const AnimFollower* s = segments(body(t));
    const float hx = t->x, hy = t->y;
    // The first segment hangs 12 + 20 = 32 px behind the head, which is to its right as it swims
    // left. The gaps add up to 502, so the last segment follows 534 px behind.
    EXPECT_NEAR(s[0].x, hx + 12.0f + 20.0f, 0.5f);
    EXPECT_NEAR(s[0].y, hy, 0.5f);
    const float gaps[USHUM_SEGMENTS] = {0, 36, 36, 36, 36, 36, 36, 36, 30, 30, 30, 30, 30, 30, 28, 42};
    for (int i = 1; i < USHUM_SEGMENTS; i++)
        EXPECT_NEAR(s[i].x - s[i - 1].x, gaps[i], 0.5f) << i;
    const std::vector<HitBox> contact = post_boxes(body(t), HITBOX_CREATURE_ATTACK);
    const std::vector<HitBox> targets = post_boxes(body(t), HITBOX_WEAPON_TARGET);
    ASSERT_EQ(contact.size(), 16u);
    ASSERT_EQ(targets.size(), 16u);
    EXPECT_EQ(contact[0].width, 59.0f);
    EXPECT_EQ(contact[14].width, 39.0f);
    EXPECT_EQ(contact[15].width, 35.0f);
    EXPECT_FLOAT_EQ(contact[15].x, s[15].x - 18.0f);
    EXPECT_EQ(contact[0].value, 4);
    EXPECT_EQ(targets[0].value, 1);
}

TEST_F(UshumTest, AMainWeaponBlowSendsItFleeingAndASubWeaponOnlyHurts)
{
    for (bool main : {true, false}) {
        SCOPED_TRACE(main ? "main weapon" : "sub-weapon");
        Task* t = swimming();
        bench.step(20);
        bench.sounds.clear();
        // Position and waypoint are taken before the blow. The head also moves during the step
        // that lands it, which is why the flight target below is compared within 6 px.
        const float x = t->x, y = t->y;
        const float wx = t->floats[USHUM_FLOAT_WAYPOINT_X];
        strike(t, 1, main ? BENCH_ATTR_MAIN_WEAPON : bench_attr_subweapon(8));
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, LIFE - 1);
        EXPECT_EQ(sound_count(21), 1);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(colour(body(t))[0], 240) << "set with the head's, then faded once by its own after-hit";
        if (main) {
            // 320 px straight away from the player's centre (room 320, 416).
            const float px = 320.0f, py = 416.0f;
            // The angle runs from the player to the head, so adding 320 px along it leads away
            // from the player. A head straight above the player would be sent 320 px further up.
            const float a = std::atan2(y - py, x - px);
            EXPECT_NEAR(t->floats[USHUM_FLOAT_WAYPOINT_X], x + 320.0f * std::cos(a), 6.0f);
            EXPECT_NEAR(t->floats[USHUM_FLOAT_WAYPOINT_Y], y + 320.0f * std::sin(a), 6.0f);
            // The index holds this mark in place of a position on the route, so reaching the
            // flight point leads to the exit and not to another waypoint.
            EXPECT_EQ(t->work[USHUM_WORK_INDEX], USHUM_FLED);
            EXPECT_GT(until_state(t, USHUM_LEAVING, 600), 0) << "reaching it starts the exit";
        } else {
            EXPECT_EQ(t->floats[USHUM_FLOAT_WAYPOINT_X], wx);
            EXPECT_NE(t->work[USHUM_WORK_INDEX], USHUM_FLED);
        }
        task_kill(body(t));
        task_kill(t);
    }
}

TEST_F(UshumTest, TheDefeatGlidesFadesAndPaysOutAtItsWaypointReturningWithoutItem63)
{
    // The two flags tell the actions apart: the first action, on 110, runs only when item 63 is
    // held, and the second, on 111, runs either way.
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        flag_clear_range(110, 112);
        Task* t = swimming(0, actions);
        Task* b = body(t);
        // The round without the item comes first, so its placement has index 0 and the round with
        // the item has index 1.
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        // The whole body on the screen, where the rising sprites live.
        t->x = 320.0f;
        t->y = 240.0f;
        b->state = USHUM_BODY_PLACE;
        bench.step(10);
        bench.sounds.clear();
        strike(t, LIFE);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, USHUM_DEFEATED);
        EXPECT_EQ(t->life, held ? 0 : 1);
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(b->post_update_fn, nullptr);
        EXPECT_EQ(sound_count(21), 0);
        const float speed = t->floats[USHUM_FLOAT_SPEED];
        bench.step();
        EXPECT_EQ(sound_count(8), 1);
        EXPECT_FLOAT_EQ(t->floats[USHUM_FLOAT_SPEED], speed * 0.9975f);
        // Starts at 1 because the step above, which checked the sound and the slowing, was already
        // the first update of the defeat.
        int dying = 1;
        while (t->state == USHUM_DEFEATED && dying < 100) {
            bench.step();
            dying++;
        }
        EXPECT_EQ(dying, 61);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(b->after_hit_fn, nullptr);
        EXPECT_EQ(b->state, USHUM_BODY_DYING);
        EXPECT_EQ(sound_pitch(138), -300.0f);
        int fade = 0;
        while (colour(t)[1] < 255 && fade < 100) {
            bench.step();
            fade++;
        }
        // Fits a green that climbs by 5 an update: 255 / 5 = 51.
        EXPECT_EQ(fade, 51);
        EXPECT_EQ(colour(b)[1], 255);
        EXPECT_EQ(count(fx_rising_sprite_create), 4u + 30u);
        EXPECT_GT(count(drop_pickup_create), 0u);
        EXPECT_EQ(flag(110), held ? 1 : 0);
        EXPECT_EQ(flag(111), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        EXPECT_EQ(frames_until_end(t), 52);
        EXPECT_FALSE(b->active) << "the body ends with the head";
        // Leftover sprites and pickups are removed so that the next round's counts start from
        // nothing.
        for (TaskFn f : {fx_rising_sprite_create, drop_pickup_create})
            for (Task* o : ObjectBench::made_by(f))
                task_kill(o);
    }
}

TEST_F(UshumTest, ADefeatInTheTimeStopPlaysTheHurtSound)
{
    Task* t = swimming();
    time_stop(true);
    bench.sounds.clear();
    strike(t, LIFE);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, USHUM_DEFEATED);
    EXPECT_EQ(sound_count(21), 1);
    time_stop(false);
}

TEST_F(UshumTest, WithoutABodyItSwimsAloneAndLeavesOnceOutside)
{
    std::vector<Task*> fillers;
    // Leaves exactly one free place: the head takes it and its body is refused.
    while (task_used_count < task_capacity - 1)
        fillers.push_back(task_create(16, [](Task* f) { f->update_fn = obj_callback_true; }));
    Task* t = bench.spawn(16, ushum_create, {.ints = {2, 3, 0, LIFE, 4, 7}});
    ASSERT_TRUE(creature_made(t));
    EXPECT_EQ(body(t), nullptr);
    task_kill(fillers.back());
    bench.step(2);
    EXPECT_EQ(t->state, USHUM_SWIMMING) << "it starts its route at once";
    // The off-screen count is kept in the body, so without one the exit has to finish without that
    // count.
    EXPECT_GT(until_state(t, USHUM_WAITING, 3000), 0);
}

}  // namespace
