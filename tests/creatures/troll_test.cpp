// The troll: its walk's decision to curl, the curl into the ball, the rolling
// decisions taken only while the picture is upright, a wall soon after a turn
// making it hop, the landing tests and the pass through a platform at the front
// depth, the glancing blows on the ball, its own defeat, and the fall out of the
// screen's bottom that ends it undefeated.
#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/troll.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/particles.h"
#include "player/drops.h"
#include "world/world.h"

namespace {

// The troll's y lies 40 above the ground under it, so 400 stands it on the floor at 440. The leap
// test uses the same 40 when it expects y + 40 to be 360 on the platform.
constexpr float TROLL_Y = 400.0f;  // on the floor at 440

// Walker and ball come from one recipe, and the tests then write the work slots directly to stand
// one frame before a decision. A test that depends on chance seeds the generator immediately
// before the step it examines.
struct TrollTest : CreatureTest {
    // p1 drop kind 3, p2 strength 2 (cell delay 12, roll 0.66), p3 life 10, p4
    // contact 4, p5 experience 7, p6 rolled up, p7 contact 6; its defeat sets flag 140.
    Task* make(float x, float y = TROLL_Y, int32_t facing = 1, int32_t rolled = 0)
    {
        // Only the facing (p0) and the rolled-up switch (p6) vary. The fixed values are what the
        // tests count with: life 10, contact 4 when walking and 6 as a ball. The action on flag
        // 140 is how a test tells a defeat from an end without one.
        return bench.place({.type = 106, .params = {facing, 3, 2, 10, 4, 7, rolled, 6},
                            .actions = {{140, FLAG_OP_SET, 1}},
                            .x = x, .y = y});
    }
    // The seed holds for the next draw below 10 only, so call this right before the step; a draw
    // made in between would use up the chosen value.
    void next_draw(int v) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, v))); }
};

TEST_F(TrollTest, ItsCreationTakesItsSpeedsFromTheStrengthAndMayStartRolledUp)
{
    // The zero checks further down mean something only if the record handed to the troll did not
    // happen to be zero already, so this has to come before the first make.
    dirty_free_records();
    Task* t = make(100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->state, TROLL_WALKING);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->work[TROLL_WORK_DELAY], 12);
    EXPECT_FLOAT_EQ(t->floats[TROLL_FLOAT_WALK], 0.24f);
    EXPECT_FLOAT_EQ(t->floats[TROLL_FLOAT_ROLL], 0.66f);
    // The offset belongs to the shape: -12 for the walking troll here, and -3 once the curl has
    // ended in the ball.
    EXPECT_EQ(t->floats[TROLL_FLOAT_OFFSET], -12.0f);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    for (int w : {TROLL_WORK_ANGLE, TROLL_WORK_WALKED, TROLL_WORK_STEP, TROLL_WORK_TURN_WAIT})
        EXPECT_EQ(t->work[w], 0) << "work " << w;
    for (int f : {TROLL_FLOAT_VY, TROLL_FLOAT_ROLLED})
        EXPECT_EQ(t->floats[f], 0.0f) << "float " << f;
    Task* ball = make(300, TROLL_Y, 0, 1);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->state, TROLL_ROLLING);
    EXPECT_EQ(ball->anim_seq, TROLL_CELL_BALL);
    EXPECT_EQ(ball->orient, 0);
}

TEST_F(TrollTest, PastThreeHundredWalkedFramesItCurlsOnDrawsOneAndSevenElseWalksSixtyMore)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(100);
        ASSERT_NE(t, nullptr);
        // One step makes this 301, the first count past 300, so the decision falls in exactly the
        // frame that was seeded. A refusal takes 60 off, 301 - 60 = 241, and the next decision is
        // therefore 60 walked frames away.
        t->work[TROLL_WORK_WALKED] = 300;
        next_draw(r);
        bench.step();
        if (r == 1 || r == 7) {
            EXPECT_EQ(t->state, TROLL_CURLING);
            EXPECT_EQ(t->anim_seq, TROLL_CELL_CURL);
        } else {
            EXPECT_EQ(t->state, TROLL_WALKING);
            EXPECT_EQ(t->work[TROLL_WORK_WALKED], 241);
        }
        // Each draw gets its own troll; one left alive would go on stepping, and perhaps drawing,
        // in the next round.
        task_kill(t);
    }
}

TEST_F(TrollTest, CurlingStepsThroughItsCellsIntoTheBallAndTheLowerPicture)
{
    Task* t = make(100);
    ASSERT_NE(t, nullptr);
    t->work[TROLL_WORK_WALKED] = 300;
    next_draw(1);
    bench.step();
    ASSERT_EQ(t->state, TROLL_CURLING);
    for (int cell = 8; cell <= 10; cell++) {
        // A delay of 12 holds a cell for 13 frames, as the cell changes once the counter has gone
        // past the delay. Three cells make 39 frames, and the change to cell 10 is also the change
        // to rolling.
        EXPECT_EQ(frames_in_cell(t), 13) << "cell " << cell - 1;
        EXPECT_EQ(t->anim_seq, cell);
    }
    EXPECT_EQ(t->state, TROLL_ROLLING);
    EXPECT_EQ(t->floats[TROLL_FLOAT_OFFSET], -3.0f);
}

TEST_F(TrollTest, RollingDecidesToUncurlOrHopOnlyWhileThePictureIsUpright)
{
    // The counter rises before it is compared, so a row starting at 600 is judged at 601 and one
    // starting at 59 at exactly 60, which is not yet past 60. An angle of 0 is the upright
    // picture; 2 and 358 are one turning step to either side.
    const struct {
        const char* name;
        int32_t counter, angle;
        int draw;
        int32_t state;
    } cases[] = {
        {"past 600, upright, draw 4: uncurls", 600, 0, 4, TROLL_UNCURLING},
        {"past 600, turned, draw 4: rolls on", 600, 2, 4, TROLL_ROLLING},
        {"past 60, upright, draw 9: hops", 60, 0, 9, TROLL_HOPPING},
        {"past 60, upright, draw 0: rolls on", 60, 0, 0, TROLL_ROLLING},
        {"past 60, turned, draw 9: rolls on", 60, 358, 9, TROLL_ROLLING},
        {"at 60, upright, draw 9: rolls on", 59, 0, 9, TROLL_ROLLING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(200, TROLL_Y, 0, 1);
        ASSERT_NE(t, nullptr);
        t->work[CREATURE_WORK_TIMER] = c.counter;
        t->work[TROLL_WORK_ANGLE] = c.angle;
        next_draw(c.draw);
        // Read after the seeding, so that the difference covers just the draws of the single step.
        const uint32_t before = rng_state;
        bench.step();
        EXPECT_EQ(t->state, c.state);
        // These rows must leave the generator untouched: the count and the angle are tested before
        // a number is drawn. Drawing first would give the same states but shift the later random
        // choices.
        if (c.angle != 0 || c.counter < 60)
            EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 0) << "no draw while turned";
        if (c.state == TROLL_HOPPING) {
            EXPECT_EQ(t->floats[TROLL_FLOAT_VY], -3.5f);
            EXPECT_EQ(take_dust(), std::vector<int>{0});
        }
        if (c.state == TROLL_UNCURLING)
            EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0) << "the facing follows the picture's mirror";
        task_kill(t);
    }
}

// A roll of 0.66 is past the half pixel in one frame, so the angle moves by 2 at once, and to the
// left 0 - 2 wraps to 358. The rolled distance restarts at 0 and the surplus 0.16 is dropped, so
// at this speed the ball turns 2 degrees a frame.
TEST_F(TrollTest, TheRolledPictureTurnsTwoDegreesPerHalfPixelTheWayItRolls)
{
    for (int32_t facing : {1, 0}) {
        SCOPED_TRACE(facing ? "right" : "left");
        Task* t = make(200, TROLL_Y, facing, 1);
        ASSERT_NE(t, nullptr);
        bench.step();  // 0.66: past half a pixel at once
        EXPECT_EQ(t->work[TROLL_WORK_ANGLE], facing ? 2 : 358);
        EXPECT_EQ(t->floats[TROLL_FLOAT_ROLLED], 0.0f);
        EXPECT_FLOAT_EQ(t->x, facing ? 200.66f : 199.34f);
        task_kill(t);
    }
}

TEST_F(TrollTest, AWallTurnsTheBallBackButWithinTenFramesOfTheTurnItHops)
{
    fill(25, 38, 27, 44);  // a wall from x 250
    Task* t = make(208, TROLL_Y, 1, 1);
    ASSERT_NE(t, nullptr);
    int n = 0;
    // The count only keeps a ball that never turns from hanging the test; the assertion after the
    // loop then reports it.
    while (t->work[CREATURE_WORK_FACING] == 1 && n++ < 100)
        bench.step();
    ASSERT_EQ(t->work[CREATURE_WORK_FACING], 0) << "turned at the wall";
    EXPECT_EQ(t->work[TROLL_WORK_TURN_WAIT], 10);
    EXPECT_EQ(t->state, TROLL_ROLLING);
    EXPECT_EQ(t->orient, CREATURE_MIRROR) << "the picture keeps its mirror while rolling";
    // Met again within ten frames: it hops instead.
    t->work[CREATURE_WORK_FACING] = 1;
    // Five frames fit well inside the wait of ten, so the wall is met again while the wait still
    // runs. The facing was set back by hand; the hop must leave it alone, where a turn would have
    // made it 0.
    for (n = 0; n < 5 && t->state == TROLL_ROLLING; n++)
        bench.step();
    EXPECT_EQ(t->state, TROLL_HOPPING);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
    EXPECT_GT(t->work[TROLL_WORK_TURN_WAIT], 0);
    EXPECT_EQ(t->floats[TROLL_FLOAT_VY], -3.5f);
}

// A platform from y 360 (rows 36, 37) up to x 300, 40 px over a troll on the
// room's floor at 440: within a leap's reach.
struct TrollLandingTest : TrollTest {
    void SetUp() override
    {
        // The base comes first so that the platform is added to the room it has set up. The end
        // column and row of the fill are left out: columns 0 to 29 and rows 36 and 37, which is x
        // 0 to 300 and y 360 to 380.
        TrollTest::SetUp();
        fill(0, 36, 30, 38);
    }
};

TEST_F(TrollLandingTest, TheLandingTestsLookAheadForAPlatformAboveOrGroundBelow)
{
    const struct {
        const char* name;
        float x, y;
        int32_t facing;
        bool up, down;
    } cases[] = {
        {"under the platform: up", 100, 400, 1, true, false},
        {"facing left under it: up", 100, 400, 0, true, false},
        {"beside its end, facing out: nothing above", 310, 400, 1, false, false},
        {"on the platform: the floor below", 100, 320, 1, false, true},
        {"on it, facing left: the floor below", 100, 320, 0, false, true},
        {"the platform's top at the clear strip's bottom edge", 100, 420, 1, false, false},
        {"too high on the screen to leap", 100, 100, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(c.x, c.y, c.facing, 1);
        ASSERT_NE(t, nullptr);
        // Both tests are called directly, without a frame having run, so the place on the screen
        // is brought up to date by hand; the row that is too high on the screen depends on it.
        obj_refresh_scroll(t);
        EXPECT_EQ(troll_can_leap_up(t), c.up);
        EXPECT_EQ(troll_can_drop_down(t), c.down);
        task_kill(t);
    }
}

TEST_F(TrollLandingTest, AHopLeapsUpThroughThePlatformAtTheFrontDepthAndLandsBackAtItsOwn)
{
    Task* t = make(100, TROLL_Y, 1, 1);
    ASSERT_NE(t, nullptr);
    t->work[CREATURE_WORK_TIMER] = 60;
    next_draw(1);
    bench.step();
    ASSERT_EQ(t->state, TROLL_HOPPING);
    // The hop has already made its own sounds and dust. Dropping them here lets the counts below
    // belong to the leap alone: sound 11 once and dust of kind 1, where the landing gives kind 0.
    bench.sounds.clear();
    take_dust();
    ASSERT_GT(until_state(t, TROLL_PASSING, 100), 0);
    EXPECT_LT(t->floats[TROLL_FLOAT_VY], -6.0f) << "leaping up";
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(sound_count(11), 1);
    EXPECT_EQ(take_dust(), std::vector<int>{1});
    ASSERT_GT(until_state(t, TROLL_ROLLING, 200), 0);
    EXPECT_EQ(t->y + 40.0f, 360.0f) << "on the platform";
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(take_dust(), std::vector<int>{0});
}

TEST_F(TrollLandingTest, OffTheScreenBottomItEndsUndefeated)
{
    // With no solid cell left there is nothing to land on, so the fall can end only below the
    // screen. Flag 140 staying 0 shows that this end does not run the defeat's action.
    std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);  // no floor at all
    Task* t = make(100, 300, 1, 1);
    ASSERT_NE(t, nullptr);
    const int n = frames_until_end(t, 200);
    ASSERT_GT(n, 0);
    EXPECT_EQ(flag(140), 0);
    EXPECT_EQ(bench.placed(0), nullptr);
}

TEST_F(TrollTest, RolledUpTheBallIsATargetWhoseBlowsOnlyClank)
{
    Task* t = make(200, TROLL_Y, 0, 1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(boxes(HITBOX_WEAPON_TARGET, t, t), 1u);
    const HitBox* target = nullptr;
    post(t);
    target = box_of(HITBOX_WEAPON_TARGET, t);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->value, 1);
    EXPECT_EQ(target->width, 39.0f);
    const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, t);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->value, 6);
    EXPECT_EQ(box_of(HITBOX_CREATURE_BODY, t), nullptr);
    bench.sounds.clear();
    // A blow of 5 would take the life from 10 to 5 if it counted. The ball answers with sound 7 in
    // place of 21, keeps its 10 and shows no red.
    weapon(t->x, t->y, 40, 40, 5);
    bench.step();
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_EQ(t->life, 10);
    EXPECT_EQ(colour(t)[0], 0);
}

TEST_F(TrollTest, WalkingBlowsHurtAndTheKillingBlowBurstsItWithItsDrop)
{
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "in a time stop" : "running");
        Task* t = make(200, TROLL_Y, 0);
        ASSERT_NE(t, nullptr);
        post(t);
        const HitBox* body = box_of(HITBOX_CREATURE_BODY, t);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->height, 46.0f);
        EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t)->value, 4);
        bench.sounds.clear();
        weapon(t->x, t->y, 40, 40, 4);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, 6);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(sound_count(21), 1);
        // Switched between the two blows, so that only the killing one falls in the time stop. The
        // first leaves 10 - 4 = 6 and the second deals 9, more than enough; its hurt sound is
        // heard only while time is stopped.
        time_stop(stopped);
        bench.sounds.clear();
        weapon(t->x, t->y, 40, 40, 9);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->state, TROLL_DYING);
        EXPECT_EQ(sound_count(21), stopped ? 1 : 0);
        time_stop(false);
        bench.step();
        EXPECT_EQ(sound_count(8), 1);
        EXPECT_EQ(flag(140), 1) << "the placement spent";
        EXPECT_EQ(frames_until_end(t, 40), 17);
    }
}

}  // namespace
