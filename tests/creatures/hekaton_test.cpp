// The hekaton: its fade-in without boxes, the drift draws and the drift itself
// (acceleration, cruise, braking, the screen edge), the follower's cool-down on
// the body box, the four hands (orbit, layers, fling, boxes, afterimages, ends
// and the next set), and the defeat (fall back, streaks, pale payout, sinking).
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/hekaton.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "player/drops.h"
#include "render/anim.h"
#include "world/objects.h"
#include "effects/fx.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"

namespace {

// Runs the hekaton through its whole life on the object bench: fade-in, drifting, its sets of
// hands, and the stages of its defeat. The fixture's make places a body and active steps it until
// it can fight, while follower and hands find the separate tasks that the body creates. Those
// tasks share state with it: the follower carries the body box, each hand that ends lowers the
// body's count, and a count of 0 brings a new set on the next update. Most expectations are exact
// update counts, so an added or removed step shifts whatever follows it.
constexpr float DEG = 3.14159265358979f / 180.0f;
constexpr int32_t LIFE = 10;
constexpr int32_t HAND_LIFE = 3;
constexpr int32_t HAND_DAMAGE = 5;

// A looping figure of one part over two keys; cell 14 the hand (32 x 32).
MddFileDesc figure()
{
    MddFileDesc d;
    // Fifteen cells are the least that give an index 14, the hand.
    for (int i = 0; i < 15; i++)
        d.cells.push_back({int16_t(40 * i), 0, 32, 32, {}});
    MddSequenceSpec s{true, {}};
    s.keys.push_back({4, 4, {{0, 0, 56, 50, 0}}});
    s.keys.push_back({4, 4, {{0, 0, 56, 54, 0}}});
    d.sequences.push_back(s);
    return d;
}

struct HekatonTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(HEKATON_SET_BODY, figure());
        bench.anim_set(HEKATON_SET_HANDS, figure());
        // Parks the player low on the right, away from the body's centre at (300, 200), so that
        // nothing touches it until a test moves it. The position is the player's top left corner;
        // its centre lies 20 right and 24 down.
        bench.player_move(560, 380);
    }
    // p1 drop kind 3, p2 speed S, p3 life 10, p4 contact 4, p5 value 7, p6 hand
    // level, p7 hand life 3, p8 hand damage 5; the body's centre 50 px in.
    Task* make(int32_t speed = 1, int32_t hand_level = 0, std::vector<PlacementFlagOp> actions = {}, float x = 250,
               float y = 150)
    {
        return bench.place({.type = 69,
                            .params = {0, 3, speed, LIFE, 4, 7, hand_level, HAND_LIFE, HAND_DAMAGE},
                            .actions = actions,
                            .x = x,
                            .y = y});
    }
    // Returns on the update that ends the fade, before any hands exist; a test that needs them
    // steps once more. It checks with EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    Task* active(int32_t speed = 1, int32_t hand_level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(speed, hand_level, actions);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, HEKATON_ACTIVE), 0);
        return t;
    }
    static Task* follower(const Task* t) { return static_cast<Task*>(t->ptrs[HEKATON_PTR_FOLLOWER]); }
    static std::vector<Task*> hands() { return ObjectBench::made_by(hekaton_hand_create); }
    // Centres an 80 px square on the body and leaves it there, so it would strike again in later
    // frames unless weapons_away is called, as blow does.
    void strike(const Task* t, int32_t damage) { weapon(t->x - 40, t->y - 40, 80, 80, damage); }
    // A blow on the body box alone, one frame long.
    void blow(const Task* t, int32_t damage)
    {
        strike(t, damage);
        bench.step();
        weapons_away();
    }
    // The hands and their afterimages gone.
    static void kill_hands()
    {
        // Afterimages are tasks of their own and outlive their hand, so they have to be killed
        // separately. Killing hands also lowers the body's count, so its next update can bring a
        // fresh set.
        for (Task* h : hands())
            task_kill(h);
        for (Task* a : ObjectBench::made_by(hekaton_afterimage_create))
            task_kill(a);
    }
};

// Alpha climbs from 0 in steps of 5, so 255 takes 51 updates, while the other channels fall from
// 255 at the same rate. Until it ends, the body has neither a hit callback nor one that registers
// boxes, so it can neither be struck nor hurt.
TEST_F(HekatonTest, ItFadesInOverFiftyOneUpdatesWithOneSoundAndNoBoxesThenItsHandsCome)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, 300.0f) << "the body's centre";
    EXPECT_EQ(t->y, 200.0f);
    EXPECT_EQ(t->layer, HEKATON_LAYER);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(colour(t)[3], 0);
    EXPECT_TRUE(creature_made(follower(t)));
    int updates = 0;
    // The limit of 100 keeps a fade that never ends from hanging the test; the exact count is
    // checked afterwards.
    while (t->state == HEKATON_FADING_IN && updates < 100) {
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        bench.step();
        updates++;
        // The 51st update already leaves the fading state, so its colours are checked after the
        // loop.
        if (t->state == HEKATON_FADING_IN) {
            EXPECT_EQ(colour(t)[3], 5 * updates);
            EXPECT_EQ(colour(t)[1], 255 - 5 * updates);
        }
    }
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(sound_count(111), 1);
    EXPECT_EQ(sound_pitch(111), -326.25f);
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(colour(t)[3], 255);
    EXPECT_EQ(t->after_hit_fn, hekaton_hit);
    EXPECT_EQ(t->post_update_fn, hekaton_register_hitboxes);
    EXPECT_EQ(hands().size(), 0u) << "the first set comes on the next update";
    bench.step();
    EXPECT_EQ(hands().size(), 4u);
    EXPECT_EQ(t->work[HEKATON_WORK_HANDS], 4);
}

// The timer counts up, a draw comes at 51 and a miss takes 10 off it. So 51 becomes 41, nine
// updates bring it to 50 without a draw, and the tenth reaches 51 again. In these draws 0 and 4
// miss and 7 starts a drift.
TEST_F(HekatonTest, TheFirstDriftDrawComesOnTheFirstActiveUpdateThenEveryFiftyOneAndTenAfterAMiss)
{
    Task* t = make();
    while (t->state == HEKATON_FADING_IN)
        bench.step();
    // A miss at once, the next ten updates later.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 0)));
    bench.step();
    EXPECT_EQ(t->work[HEKATON_WORK_PHASE], HEKATON_WAITING);
    EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 591);
    // Set back by hand because 591 is far above the 51 at which a draw comes, which would hide the
    // wait.
    t->work[CREATURE_WORK_TIMER] = 0;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 4)));
    bench.step(50);
    EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 50) << "no draw yet";
    bench.step();
    EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 41) << "the 51st update drew and missed";
    // Planted ten updates before it is used. Anything else that drew a random number in between
    // would use it up and change the outcome.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 7)));
    bench.step(9);
    EXPECT_EQ(t->work[HEKATON_WORK_PHASE], HEKATON_WAITING);
    bench.step();
    EXPECT_EQ(t->work[HEKATON_WORK_PHASE], HEKATON_ACCELERATING) << "ten updates after the miss";
}

TEST_F(HekatonTest, ADriftAcceleratesCruisesAndBrakesTowardThePlayer)
{
    Task* t = make(1);
    while (t->state == HEKATON_FADING_IN)
        bench.step();
    // Chosen to make a 3-4-5 triangle: 160 left and 120 up is 200 px away, so the direction is
    // exactly -160 / 200 = -0.8 and -120 / 200 = -0.6.
    bench.player_move(140 - 20, 80 - 24);  // the player's centre 160 left, 120 up: 200 px away
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 2)));
    const float x0 = t->x, y0 = t->y;
    bench.step();
    ASSERT_EQ(t->work[HEKATON_WORK_PHASE], HEKATON_ACCELERATING);
    // The cruise lasts for half the updates it would take to reach the player at top speed, so the
    // drift falls short of the player.
    EXPECT_EQ(t->work[HEKATON_WORK_CRUISE], 40) << "200 / 2.5 x 0.5";
    EXPECT_NEAR(t->floats[HEKATON_FLOAT_DIR_X], -0.8f, 1e-6f);
    EXPECT_NEAR(t->floats[HEKATON_FLOAT_DIR_Y], -0.6f, 1e-6f);
    EXPECT_EQ(t->x, x0) << "the draw does not move it";
    std::vector<float> speeds;
    int cruising = 0;
    for (int n = 0; n < 200 && !(t->work[HEKATON_WORK_PHASE] == HEKATON_WAITING); n++) {
        bench.step();
        speeds.push_back(t->floats[HEKATON_FLOAT_SPEED]);
        // Counts updates at top speed that are still in the accelerating phase: the tenth step and
        // 40 more. One further update moves at 2.5 but ends in the braking phase, so it is missing
        // here yet included in the distance below.
        cruising += t->floats[HEKATON_FLOAT_SPEED] == 2.5f && t->work[HEKATON_WORK_PHASE] == HEKATON_ACCELERATING;
    }
    ASSERT_GE(speeds.size(), 10u);
    EXPECT_EQ(speeds[0], 0.25f);
    EXPECT_EQ(speeds[9], 2.5f) << "(1 + 1) x 1.25 after ten steps of 0.25";
    EXPECT_EQ(cruising, 41) << "the update that reached it and the cruise length";
    EXPECT_EQ(speeds.back(), 0.0f);
    EXPECT_EQ(t->work[HEKATON_WORK_PHASE], HEKATON_WAITING);
    // Ten steps up (13.75 px), 41 more at 2.5 (the last exceeds the cruise) and ten down (11.25 px).
    const float travelled = std::hypot(t->x - x0, t->y - y0);
    // The climb is 0.25 x (1 + 2 + ... + 10) = 13.75 and the brake 0.25 x (9 + ... + 1) = 11.25,
    // as the last braking step has speed 0. With 41 x 2.5 = 102.5 between them, the drift covers
    // 127.5 px.
    EXPECT_NEAR(travelled, 13.75f + 102.5f + 11.25f, 0.01f);
}

TEST_F(HekatonTest, TheScreenEdgeEndsTheAccelerationAndItBrakesFromThere)
{
    // Speed level 3 has a top of (3 + 1) x 1.25 = 5, which takes 20 steps of 0.25. The 30 px to
    // the edge are used up after 15, at speed 3.75, so the edge must end the climb early.
    Task* t = make(3, 0, {}, 560, 150);  // centre at x 610, 30 px from the edge
    while (t->state == HEKATON_FADING_IN)
        bench.step();
    // The player's centre is 24 below this y, at 200, the same as the body's, so the drift is
    // purely horizontal and only the side edge matters.
    bench.player_move(2000, 176);  // far to the right, level with it
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 1)));
    bench.step();
    ASSERT_EQ(t->work[HEKATON_WORK_PHASE], HEKATON_ACCELERATING);
    int n = 0;
    while (t->work[HEKATON_WORK_PHASE] == HEKATON_ACCELERATING && n < 100) {
        bench.step();
        n++;
    }
    EXPECT_EQ(t->work[HEKATON_WORK_PHASE], HEKATON_BRAKING);
    EXPECT_EQ(t->x, 640.0f) << "put back on the edge";
    const float speed = t->floats[HEKATON_FLOAT_SPEED];
    EXPECT_LT(speed, 5.0f) << "it had not reached its top speed";
    bench.step();
    EXPECT_EQ(t->floats[HEKATON_FLOAT_SPEED], speed - 0.25f);
    // The body is held on the edge while its speed still runs down, so braking ends normally and
    // does not depend on movement.
    EXPECT_EQ(t->x, 640.0f);
}

// The gap is counted from hit to hit: blow takes one update itself, so gap - 1 updates go between
// the two. A second blow 5 or 14 updates later is refused, with sound 165 and no loss of life; at
// 16 it hurts again.
TEST_F(HekatonTest, BlowsLessThanFifteenFramesApartHurtOnceAndTheSecondPlaysTheCoolDownSound)
{
    struct Case {
        int gap;
        int32_t hurt;
        int cool_down_sounds;
    } cases[] = {{5, 2, 1}, {14, 2, 1}, {16, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Task* t = active();
        kill_hands();
        ASSERT_TRUE(creature_made(follower(t)));
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, follower(t)), 1u) << "the body box is the follower's";
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), 1u);
        bench.sounds.clear();
        blow(t, 2);
        EXPECT_EQ(t->life, LIFE - 2);
        EXPECT_EQ(colour(t)[0], 255);
        bench.step(c.gap - 1);
        blow(t, 2);
        EXPECT_EQ(t->life, LIFE - c.hurt);
        EXPECT_EQ(sound_count(165), c.cool_down_sounds);
        // Each blow takes 2 life, so half the life lost is the number of blows that hurt, and
        // sound 21 must play once for each.
        EXPECT_EQ(sound_count(21), c.hurt / 2);
        task_kill(t);
        bench.step();
        kill_hands();
    }
}

TEST_F(HekatonTest, TheHandsOrbitOnTiltedOrbitsPassingBehindAndInFrontOfTheBody)
{
    Task* t = active(1, 2);
    // The body makes them in its update; their list runs after its own, so they
    // have orbited once when the frame ends.
    bench.step();
    std::vector<Task*> hs = hands();
    ASSERT_EQ(hs.size(), 4u);
    // The list comes in no promised order; ints[0] is the key that lines each hand up with its row
    // of starting angles.
    std::sort(hs.begin(), hs.end(), [](Task* a, Task* b) { return a->ints[0] < b->ints[0]; });
    // Starting angles A, the place on the orbit, and B, the tilt of the orbit itself. The first
    // two hands turn forward and the last two backward, while odd hands add to the tilt and even
    // ones subtract.
    const float starts[4][2] = {{90, 0}, {90, 90}, {270, 180}, {270, 270}};
    // Both rates scale with the hand level plus one: level 2 gives 3.69 and 0.93 degrees an
    // update.
    const float orbit = 3 * 1.23f, tilt = 3 * 0.31f;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        Task* h = hs[size_t(i)];
        EXPECT_EQ(h->orient, (i % 2) ? CREATURE_MIRROR : 0);
        EXPECT_EQ(h->work[HEKATON_HAND_WORK_ORBIT_TIME], 359) << "(5 - 2) x 120, less the first orbit";
        EXPECT_EQ(h->life, HAND_LIFE);
        // All four start behind, though hands 2 and 3 begin at A 270. The rule that A above 180
        // means in front, checked in the loop below, is therefore only shown for hand 0.
        EXPECT_EQ(h->layer, HEKATON_LAYER_BEHIND);
        const float a = i < 2 ? starts[i][0] + orbit : starts[i][0] - orbit;
        float b = (i % 2) ? starts[i][1] + tilt : starts[i][1] - tilt;
        // Needed for hand 0 alone: 0 - 0.93 becomes 359.07, as the creature keeps B from going
        // negative.
        if (b < 0)
            b += 360.0f;
        EXPECT_FLOAT_EQ(h->floats[HEKATON_HAND_FLOAT_A], a);
        EXPECT_FLOAT_EQ(h->floats[HEKATON_HAND_FLOAT_B], b);
        // The point is found along the orbit's long axis, 65, and across it, up to 15, then turned
        // by B about the body's centre. Hand 0 has A 93.69 and B 359.07, so u is about -4.2 and v
        // about -0.5, which puts it some 4 px left of the centre.
        const float u = 65.0f * std::cos(a * DEG), v = 15.0f * std::sin(2 * b * DEG) * std::sin(a * DEG);
        EXPECT_NEAR(h->x, t->x + u * std::cos(b * DEG) - v * std::sin(b * DEG), 1e-3f);
        EXPECT_NEAR(h->y, t->y + u * std::sin(b * DEG) + v * std::cos(b * DEG), 1e-3f);
        EXPECT_EQ(h->work[HEKATON_HAND_WORK_TURN], (i % 2) ? 360 : 6);
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, h, h), 1u) << "orbiting, it only hurts";
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, h, h), 0u);
    }
    // Half an orbit behind the body, half in front.
    int behind = 0, front = 0;
    Task* h0 = hs[0];
    // At 3.69 degrees an update a full turn takes just under 98 updates, so each half lasts about
    // 49 and both counts should pass 40.
    for (int n = 0; n < 98; n++) {
        bench.step();
        (h0->layer == HEKATON_LAYER_BEHIND ? behind : front)++;
        EXPECT_EQ(h0->layer, h0->floats[HEKATON_HAND_FLOAT_A] > 180.0f ? HEKATON_LAYER_FRONT : HEKATON_LAYER_BEHIND)
            << "A " << h0->floats[HEKATON_HAND_FLOAT_A];
    }
    EXPECT_GT(behind, 40);
    EXPECT_GT(front, 40);
}

TEST_F(HekatonTest, AfterTheirOrbitTimeTheHandsFlyOffAlongTheTangentWithBodyAndShotBoxes)
{
    struct Case {
        int32_t level;
        // Follows (5 - level) x 120: level 3 gives 240, level 5 gives 0 and level 7 a negative
        // time. Even then a hand orbits once, since it needs a last move to take its direction
        // from.
        int orbit_updates;  // updates that orbit before the fling
    } cases[] = {{3, 240}, {5, 1}, {7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = active(1, c.level);
        bench.sounds.clear();
        // A hand starts on the body's centre and orbits in the frame it is made.
        float px = t->x, py = t->y;
        bench.step();
        std::vector<Task*> hs = hands();
        ASSERT_EQ(hs.size(), 4u);
        Task* h = hs[0];
        int n = 1;
        while (h->state == HEKATON_HAND_ORBITING && n < 1000) {
            // Holds the place before the update that flings the hand, so the difference from the
            // final place is its last orbiting move and gives the tangent.
            px = h->x;
            py = h->y;
            bench.step();
            n++;
        }
        EXPECT_EQ(n, c.orbit_updates);
        // The four hands share one orbit time and are flung in the same update, each with its own
        // sound.
        EXPECT_EQ(sound_count(127), 4);
        EXPECT_EQ(sound_pitch(127), 175.0f);
        const float d = std::atan2(h->y - py, h->x - px);
        EXPECT_NEAR(h->floats[HEKATON_HAND_FLOAT_DIR_X], std::cos(d), 1e-5f);
        EXPECT_NEAR(h->floats[HEKATON_HAND_FLOAT_DIR_Y], std::sin(d), 1e-5f);
        const float top = float(c.level + 1) * 1.98f;
        EXPECT_FLOAT_EQ(h->floats[HEKATON_HAND_FLOAT_SPEED], 0.32f * top);
        // Once flung, a hand gains a body box and can be struck down, and it hurts through a box
        // that the shield can block.
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, h, h), 1u);
        const std::vector<HitBox> shots = post_boxes(h, HITBOX_BLOCKABLE_SHOT);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].value, HAND_DAMAGE);
        EXPECT_EQ(shots[0].width, 20.0f);
        const float x0 = h->x, y0 = h->y;
        bench.step();
        // The gain of 0.21 is added before the move, so the first step is already at the higher
        // speed. Level 3 has a top of 4 x 1.98 = 7.92, starts at 0.32 of it, 2.53, and moves 2.74.
        const float speed = 0.32f * top + 0.21f;
        EXPECT_FLOAT_EQ(h->floats[HEKATON_HAND_FLOAT_SPEED], speed);
        EXPECT_NEAR(h->x - x0, std::cos(d) * speed, 1e-4f);
        EXPECT_NEAR(h->y - y0, std::sin(d) * speed, 1e-4f);
        task_kill(t);
        bench.step();
        kill_hands();
    }
}

TEST_F(HekatonTest, EveryHandLeavesAnAfterimageEachUpdateThatFadesOverFifteen)
{
    active(1, 0);
    bench.step();
    std::vector<Task*> images = ObjectBench::made_by(hekaton_afterimage_create);
    ASSERT_EQ(images.size(), 4u);
    Task* a = images[0];
    EXPECT_EQ(a->layer, HEKATON_LAYER_BEHIND);
    const int alpha = creature_alpha(a);
    // An image may or may not have run in the frame that made it. The number of updates it has had
    // is read from its alpha, which drops by 17 each time, so the checks hold for either order.
    const int ran = (255 - alpha) / 17;  // in the frame it was made
    EXPECT_FLOAT_EQ(a->floats[0], 1.0f - 0.01f * float(ran));
    bench.step();
    EXPECT_EQ(creature_alpha(a), alpha - 17);
    EXPECT_EQ(ObjectBench::made_by(hekaton_afterimage_create).size(), 8u) << "one for every hand every update";
    // Adds the updates before the first check, the one stepped above and those left: 255 / 17 =
    // 15.
    EXPECT_EQ(ran + 1 + frames_until_end(a), 15) << "15 updates in all";
}

TEST_F(HekatonTest, AHandEndsOnStrikingOrBeingBlockedAndTheLastOneBringsTheNextSet)
{
    // Hand level 5 leaves no orbit time, so the hands are flung on their first update and can be
    // blocked or struck soon after.
    Task* t = active(1, 5);
    t->ints[4] = 0;  // the body's contact box hurts nobody: only the hands strike
    bench.step();
    ASSERT_EQ(hands().size(), 4u);
    bench.step(8);  // all four fly, clear of the body's contact box
    std::vector<Task*> hs = hands();
    std::sort(hs.begin(), hs.end(), [](Task* a, Task* b) { return a->ints[0] < b->ints[0]; });
    // One blocked by the shield (sound 6), one strikes the player (silent), one is
    // struck down, one leaves the screen.
    const struct {
        const char* name;
        int32_t category;
        int blocked_sounds;
    } ends[] = {{"blocked by the shield", HITBOX_SHIELD, 1}, {"striking the player", HITBOX_PLAYER_BODY, 0}};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(ends[i].name);
        Task* h = hs[size_t(i)];
        // Puts the centre of the player's 40 x 48 box on the hand, hence half of each size is
        // taken off.
        bench.player_move(h->x - 20, h->y - 24);
        bench.player_boxes.push_back({ends[i].category, 0, 0, 40, 48});
        bench.sounds.clear();
        bench.step();
        weapons_away();
        EXPECT_FALSE(h->active);
        EXPECT_EQ(sound_count(6), ends[i].blocked_sounds);
        EXPECT_EQ(t->work[HEKATON_WORK_HANDS], 3 - i) << "its destroy counts it down";
    }
    bench.player_move(560, 380);

    bench.step(6);  // clear of the body's box, which the blow would strike too
    Task* struck = hs[2];
    ASSERT_TRUE(struck->active);
    // The blow equals the hand's whole life, so one hit sends it fading. It then plays sound 8 and
    // not sound 21, the one for a blow that hurts the body and leaves it alive.
    weapon(struck->x - 10, struck->y - 10, 20, 20, HAND_LIFE);
    bench.sounds.clear();
    bench.step();
    weapons_away();
    EXPECT_EQ(struck->state, HEKATON_HAND_FADING);
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_EQ(frames_until_end(struck), 18) << "17 fading updates, the 18th ends it";
    // The struck hand lowers the count when it ends, not when it is hit, so the count is read only
    // after the 18 updates.
    EXPECT_EQ(t->work[HEKATON_WORK_HANDS], 1);

    Task* last = hs[3];
    EXPECT_GT(frames_until_end(last, 600), 0) << "it leaves the screen";
    EXPECT_EQ(t->work[HEKATON_WORK_HANDS], 0);
    bench.step();
    EXPECT_EQ(t->work[HEKATON_WORK_HANDS], 4) << "the next set comes on the body's next update";
    EXPECT_EQ(hands().size(), 4u);
}

TEST_F(HekatonTest, TheDefeatFallsBackPalesWithStreaksPaysOutAndSinksAway)
{
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}};
    // Hand level 0 gives a long orbit of 600 updates, so the hands are still circling when the
    // body falls. Orbiting hands have no body box, so the wide blow can only strike the body.
    Task* t = active(2, 0, actions);
    bench.step(3);
    std::vector<Task*> hs = hands();
    ASSERT_EQ(hs.size(), 4u);
    bench.sounds.clear();
    blow(t, LIFE);
    ASSERT_EQ(t->state, HEKATON_STRUCK_DOWN);
    EXPECT_EQ(t->post_update_fn, nullptr) << "no boxes once defeated";
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u) << "it pays out itself";
    bench.step();
    EXPECT_EQ(sound_count(8), 1);
    // Hands of a defeated body fade without lowering the count, and none follow.
    for (Task* h : hs)
        EXPECT_EQ(h->state, HEKATON_HAND_FADING);
    bench.step(29);
    EXPECT_EQ(t->state, HEKATON_STRUCK_DOWN);
    bench.step();
    EXPECT_EQ(t->state, HEKATON_PALING) << "30 tween updates, then the next";
    EXPECT_EQ(sound_count(138), 1);
    EXPECT_EQ(sound_pitch(138), -175.0f);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(count(hekaton_streaks_create), 1u);
    // The count has to stay above 0: if the fading hands lowered it, the body would be asked for
    // another set during its defeat.
    EXPECT_EQ(t->work[HEKATON_WORK_HANDS], 4) << "the faded hands did not count down";
    EXPECT_EQ(hands().size(), 0u) << "and no new set came";

    int updates = 0;
    while (t->state == HEKATON_PALING && updates < 100) {
        // Checked before every step, so the pickups can only appear in the update that ends the
        // paling.
        EXPECT_EQ(count(drop_pickup_create), 0u);
        bench.step();
        updates++;
    }
    // Green and blue climb by 5 an update, so 255 takes 51 updates again, while red stays at 0
    // until the next stage.
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(colour(t)[1], 255);
    EXPECT_EQ(colour(t)[2], 255);
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(flag(110), 1) << "the slot released: the actions ran";
    EXPECT_EQ(flag(111), 1);
    EXPECT_GT(count(drop_pickup_create), 0u);

    Task* streaks = only(hekaton_streaks_create);
    ASSERT_NE(streaks, nullptr);
    const float y0 = t->y, x0 = t->x;
    std::vector<float> xs;
    for (int n = 1; n <= 51; n++) {
        bench.step();
        xs.push_back(t->x);
        EXPECT_EQ(colour(t)[0], std::min(5 * n, 255));
        EXPECT_EQ(colour(t)[3], 255);
    }
    EXPECT_NEAR(t->y - y0, 51 * 0.46f, 1e-3f);
    // xs[n - 1] holds the place after update n. The tremble is measured from the resting x, one px
    // to either side, so it does not carry the body sideways.
    EXPECT_EQ(xs[1], x0);
    EXPECT_EQ(xs[2], x0 + 1.0f) << "the third update trembles to the right first";
    EXPECT_EQ(xs[5], x0 - 1.0f);
    EXPECT_EQ(streaks->work[1], 255) << "the streaks copy its red";
    EXPECT_EQ(frames_until_end(t), 52) << "51 updates of alpha down and the one that finds 0";
    // The streaks only notice that the body is gone on their own next update, so one more step is
    // needed.
    bench.step();
    EXPECT_FALSE(streaks->active) << "the streaks end with the body";
}

// A top of 1.25 is (0 + 1) x 1.25, so a negative level is raised to 0; -3 taken as it stands would
// give a negative speed.
TEST_F(HekatonTest, ABelowZeroSpeedLevelDriftsAtTheLowestTopSpeed)
{
    Task* t = make(-3);
    EXPECT_EQ(t->floats[HEKATON_FLOAT_TOP], 1.25f);
    EXPECT_EQ(t->ints[2], 0) << "the first drop's amount follows";
}

TEST_F(HekatonTest, AFullPoolLeavesNoFollowerBoxNorCountedHandsUntilItCanGiveThem)
{
    Task* t = active();
    kill_hands();
    task_kill(follower(t));
    // The pointer is cleared because the killed task's place in the pool can be reused, and the
    // old pointer would then lead to one of the fillers.
    t->ptrs[HEKATON_PTR_FOLLOWER] = nullptr;
    t->work[HEKATON_WORK_HANDS] = 0;
    ObjectBench::fill_screen_slots();
    std::vector<Task*> fillers;
    while (task_used_count < task_capacity)
        fillers.push_back(task_create(16, [](Task* f) { f->update_fn = obj_callback_true; }));
    // Calls the body's update directly instead of stepping the bench, so that no other task runs
    // and frees a place in the full pool.
    t->update_fn(t);
    EXPECT_EQ(follower(t), nullptr);
    EXPECT_EQ(t->work[HEKATON_WORK_HANDS], 0) << "none was made: asked for again";
    post(t);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
    // The contact box is the body's own, so it is registered even without a follower.
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), 1);
    for (Task* f : fillers)
        task_kill(f);
    // With places free again, the same update makes the follower it could not make before, so a
    // failure is retried rather than final.
    t->update_fn(t);
    ASSERT_TRUE(creature_made(follower(t)));
    post(t);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, follower(t)), 1);
}

// ---- drawing ----

struct HekatonDrawTest : HekatonTest {
    HekatonDrawTest() { with_device = true; }
};

TEST_F(HekatonDrawTest, TheHaloTurnsBehindTheBodyAndTheStreaksAreTwelveFlatRedQuads)
{
    Task* t = active();
    kill_hands();
    bench.step();
    // Killing the hands brings the count to 0, so every step makes a new set. The kill has to be
    // repeated after each step, or hands and afterimages from earlier frames would join the draws.
    kill_hands();
    const float halo = t->floats[HEKATON_FLOAT_HALO];
    bench.step();
    kill_hands();
    EXPECT_EQ(t->floats[HEKATON_FLOAT_HALO], halo + 2.0f);
    // The hand model, the halo, the body: three batches from the creature sheet.
    std::vector<const BenchDraw*> draws = sheet_draws();
    ASSERT_EQ(draws.size(), 3u);
    const BenchDraw* h = draws[1];
    ASSERT_EQ(h->quad_count(), 1u);
    // Turned about the body's screen centre: every corner as far from it.
    const float sx = t->x, sy = t->y;
    // A turned quad keeps its corners at a fixed distance from its centre, so this check works at
    // whatever angle the halo has reached.
    const float r = std::hypot(56.0f, 50.0f);
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(std::hypot(h->quad(0)[k].x - sx, h->quad(0)[k].y - sy), r, 1.5f) << k;
    EXPECT_EQ(h->quad(0)[0].colour, 0xFF000000u) << "black, at the body's alpha";
    EXPECT_EQ(colour(t)[3], 255) << "the corners are put back";

    blow(t, LIFE);
    while (t->state != HEKATON_PALING)
        bench.step();
    bench.step(10);
    const BenchDraw* streaks = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.stage == 3)
            streaks = &d;
    ASSERT_NE(streaks, nullptr);
    ASSERT_EQ(streaks->quad_count(), 12u);
    const GpuVertex* q = streaks->quad(0);
    // Corners 0 and 1 are the quad's top edge and corner 3 lies below corner 0, so each streak is
    // 2 px wide and grows downward.
    EXPECT_EQ(q[1].x - q[0].x, 2.0f);
    EXPECT_EQ(q[0].colour, 0xFFFF0000u) << "red 255 less the body's red 0, its alpha";
    // Ten steps follow the start of the paling, and the streaks also run in the frame that makes
    // them, which gives eleven updates and a height of 3.85.
    EXPECT_NEAR(q[3].y - q[0].y, 11 * 0.35f, 1e-3f) << "h0 after eleven updates";
}

}  // namespace
