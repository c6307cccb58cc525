// The cait-sith and its ball: where the ball lies by start mode, speeds and cell
// pace by strength, the walk's cells, the climb and its draw between riding and
// kicking the ball away, the ridden ball's speed, a lost ball (hop, two landings,
// the landed cell), defeat while riding, the ball's boxes, its bounces (full
// speed, 0.4 of it, the floor bounce and the settling) and its burst, a full pool.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/cait_sith.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/dust.h"
#include "world/coll.h"
#include "world/slot.h"

namespace {

constexpr float CAT_Y = 400.0f;  // standing on the floor: 40 tall
constexpr float BALL_Y = 416.0f; // lying on the floor: 24 tall

// The cat and its ball are two tasks. The cat holds a pointer to the ball, and the tests follow
// that pointer to see whether the two are still joined; a ball can also be made alone, with a null
// pointer in place of its cat.
struct CaitSithTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(CAIT_SITH_SET, 16, 40, 40, 16, 0, 80);
    }
    // p3 drop kind 2, p4 life 3, p5 contact 4, p6 flag 9, p7 ball life 2, p8 ball contact 5.
    Task* make(int32_t mode, int32_t right, float x, int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 39,
                            .params = {mode, right, level, 2, 3, 4, 9, 2, 5},
                            .actions = actions,
                            .x = x,
                            .y = CAT_Y});
    }
    static Task* ball(const Task* cat) { return static_cast<Task*>(cat->ptrs[CAIT_SITH_PTR_BALL]); }
    // Returns a reference, so a test can set the ball's speed as well as read it.
    static float& vx(Task* b) { return b->floats[CAIT_SITH_BALL_FLOAT_VX]; }
    static float& vy(Task* b) { return b->floats[CAIT_SITH_BALL_FLOAT_VY]; }
    // A free ball alone, in the air, at (x, y) with the velocity.
    Task* flying_ball(float x, float y, float bvx, float bvy)
    {
        // The first two values are the ball's life 2 and contact damage 5. It is marked as in the
        // air by hand, so that it falls from the given point instead of being treated as lying on
        // the floor.
        Task* b = bench.spawn(16, cait_sith_ball_create, {.ints = {2, 5, 0, 1, 1}, .ptrs = {nullptr}, .x = x, .y = y});
        vx(b) = bvx;
        vy(b) = bvy;
        b->work[CAIT_SITH_BALL_WORK_AIR] = 1;
        return b;
    }
};

TEST_F(CaitSithTest, StartModeAndFacingPlaceTheBallAndStrengthSetsSpeeds)
{
    // When walking, the ball lies ahead of the cat on the side it faces. When riding, it sits 8 px
    // in from the cat's left side whichever way it faces, because that centres the two: 8 + 12 for
    // the ball 24 wide and 20 for the cat 40 wide. The starting speed of 0.01 is next to nothing
    // but carries the direction in its sign.
    const struct {
        const char* name;
        int32_t mode, right, level;
        float ball_dx;
        int32_t cat_state, ball_state;
        float ball_vx;
    } cases[] = {
        {"walking, right", 1, 1, 0, 100.0f, CAIT_SITH_WALK, CAIT_SITH_BALL_FREE, 0.0f},
        {"walking, left", 1, 0, 2, -60.0f, CAIT_SITH_WALK, CAIT_SITH_BALL_FREE, 0.0f},
        {"riding, right", 0, 1, 1, 8.0f, CAIT_SITH_RIDE, CAIT_SITH_BALL_CARRYING, 0.01f},
        {"riding, left", 0, 0, 3, 8.0f, CAIT_SITH_RIDE, CAIT_SITH_BALL_CARRYING, -0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(c.mode, c.right, 300.0f, c.level);
        ASSERT_NE(t, nullptr);
        Task* b = ball(t);
        ASSERT_TRUE(creature_made(b));
        EXPECT_EQ(b->x, 300.0f + c.ball_dx);
        EXPECT_EQ(b->y, CAT_Y + 16.0f);
        EXPECT_EQ(t->state, c.cat_state);
        EXPECT_EQ(b->state, c.ball_state);
        EXPECT_EQ(vx(b), c.ball_vx);
        EXPECT_EQ(b->life, 2);
        EXPECT_EQ(b->layer, CAIT_SITH_BALL_LAYER);
        EXPECT_EQ(t->layer, CAIT_SITH_LAYER);
        EXPECT_EQ(t->orient, c.right ? CREATURE_MIRROR : 0);
        if (c.mode == 0) {
            // The cat is moved up onto the ball: the ball stays on the floor at y 416 and the cat
            // goes to 416 - 37 = 379.
            EXPECT_EQ(t->x, b->x - 8.0f) << "on its ball";
            EXPECT_EQ(t->y, b->y - 37.0f);
        }
        // Each level takes two frames off the delay, 11, 9, 7 and 5, while the speeds grow with
        // level + 1: at level 2 it walks at 0.75 and rides at up to 2.55.
        EXPECT_EQ(t->work[CAIT_SITH_WORK_DELAY], 11 - 2 * c.level);
        EXPECT_EQ(t->floats[CAIT_SITH_FLOAT_WALK], float(c.level + 1) * 0.25f);
        EXPECT_EQ(t->floats[CAIT_SITH_FLOAT_TOP], float(c.level + 1) * 0.85f);
        // The ball is a task of its own and is ended along with its cat, so neither is left for
        // the next case.
        task_kill(b);
        task_kill(t);
    }
}

TEST_F(CaitSithTest, AtLevelZeroItWalksAQuarterPixelAFrameShowingCellsThreeTwoOneZero)
{
    // The ball lies 100 px away, which leaves 60 px in front of a cat 40 wide. The 12 px walked
    // here do not reach it, so the walk is not cut short.
    Task* t = make(1, 1, 100.0f);
    ASSERT_NE(t, nullptr);
    std::vector<uint16_t> cells;
    const float x0 = t->x;
    for (int n = 1; n <= 48; n++) {
        bench.step();
        // Keeps only the changes of cell. With a delay of 11 a cell lasts 12 frames, so the
        // changes fall in frames 12, 24, 36 and 48, and the last one is back at cell 0.
        if (cells.empty() || cells.back() != t->anim_seq)
            cells.push_back(t->anim_seq);
        if (n == 11)
            EXPECT_EQ(t->anim_seq, 0) << "a new cell every 12 frames";
        if (n == 12)
            EXPECT_EQ(t->anim_seq, 3);
    }
    EXPECT_EQ(t->x - x0, 48 * 0.25f);
    EXPECT_EQ(cells, (std::vector<uint16_t>{0, 3, 2, 1, 0}));
}

TEST_F(CaitSithTest, ReachingTheBallItClimbsAndTheDrawDecidesBetweenKickAndRide)
{
    // The values are taken from both outcomes, with 8 between the two that kick, so a simple limit
    // on the draw would not pass.
    const struct {
        int draw;
        bool kicks;
    } cases[] = {{7, true}, {9, true}, {0, false}, {8, false}};
    for (int right : {1, 0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "draw " << c.draw << (right ? ", right" : ", left"));
            Task* t = make(1, right, 300.0f, 2);
            ASSERT_NE(t, nullptr);
            Task* b = ball(t);
            ASSERT_GT(until_state(t, CAIT_SITH_CLIMB), 0);
            // Measured between the facing edges: the cat's right edge is at x + 40 and the ball's
            // at x + 24. Each frame brings the cat 0.75 px closer at level 2, so it stops with
            // less than that left.
            const float gap = right ? b->x - (t->x + 40.0f) : t->x - (b->x + 24.0f);
            EXPECT_LT(gap, 0.75f) << "closer than one walking step";
            EXPECT_EQ(t->anim_seq, CAIT_SITH_CELL_TURN);
            // Steps 1..4 place it on the ball's side, 2 x 7 frames apart (+ 1).
            std::vector<std::pair<float, float>> places;
            for (int n = 0; n < 4 * 15; n++) {
                bench.step();
                // The count is back at 0 only in the first frame of a step, so each of the four
                // places is stored once. The delay is 7 at level 2, which makes the 15 frames a
                // step takes.
                if (t->work[CAIT_SITH_WORK_STEP] >= 1 && t->work[CAIT_SITH_WORK_COUNT] == 0)
                    places.push_back({t->x - b->x, t->y - b->y});
            }
            const float s = right ? 1.0f : -1.0f;
            ASSERT_EQ(places.size(), 4u);
            EXPECT_EQ(places[0].second, -18.0f);
            EXPECT_EQ(places[1].second, -22.0f);
            EXPECT_EQ(places[3].second, -26.0f);
            // The two sides mirror each other about the ball's centre. Centre to centre is the
            // offset plus 8, so -32 gives -24 and 16 gives 24; at the last step -26 and 10 give
            // -18 and 18.
            EXPECT_EQ(places[0].first, right ? -32.0f : 16.0f);
            EXPECT_EQ(places[3].first, right ? -26.0f : 10.0f);
            // Seeded at the end of the climb, just before the draw that decides, so that nothing
            // drawn earlier can use up the wanted value.
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.draw)));
            ASSERT_GT(until_state(t, c.kicks ? CAIT_SITH_JUMP_OFF : CAIT_SITH_RIDE, 20), 0);
            if (c.kicks) {
                // 2.5 x the walking speed, less the flat ground's friction in the same frame.
                EXPECT_FLOAT_EQ(vx(b), s * (2.5f * 0.75f - 0.02f));
                EXPECT_EQ(t->anim_seq, CAIT_SITH_CELL_AIR);
                EXPECT_EQ(b->state, CAIT_SITH_BALL_FREE);
                // Empties the list, so that what is read after the landing belongs to the landing
                // alone.
                take_dust();
                ASSERT_GT(until_state(t, CAIT_SITH_LANDED, 100), 0);
                EXPECT_EQ(t->anim_seq, CAIT_SITH_CELL_LANDED);
                EXPECT_EQ(take_dust(), std::vector<int>{0});
            } else {
                EXPECT_EQ(b->state, CAIT_SITH_BALL_CARRYING);
                EXPECT_NEAR(vx(b), s * (0.71f), 0.13f);
                // Enough frames for the ball to speed up from about 0.71 to its limit, which then
                // holds.
                bench.step(40);
                EXPECT_FLOAT_EQ(vx(b), s * (2.55f - 0.02f)) << "the top speed 0.85 (n + 1), less the friction";
                EXPECT_EQ(t->x, b->x - 8.0f);
                EXPECT_EQ(t->y, b->y - 37.0f);
            }
            task_kill(b);
            task_kill(t);
        }
    }
}

TEST_F(CaitSithTest, ABallBurstUnderTheRiderMakesItHopDriftLandTwiceAndRestOnCellTen)
{
    Task* t = make(0, 1, 200.0f);
    ASSERT_NE(t, nullptr);
    Task* b = ball(t);
    bench.step(5);
    // The speed is read before the hit, because the cat's pointer to the ball is gone after it.
    const float last_vx = vx(b);
    ASSERT_GT(last_vx, 0.0f);
    // The ball is at y 416 and the cat at 379, 40 tall, so its lower edge is at 419. The box
    // starts at 422 and reaches the floor at 440: it can touch the ball but not the rider.
    weapon(b->x, b->y + 6, 24, 18, 5);  // below the rider's box
    bench.step();
    weapons_away();
    EXPECT_EQ(b->state, CAIT_SITH_BALL_BURST);
    // The cat lets go of the ball in the same frame, so it does not hold on to a task that is
    // about to end.
    EXPECT_EQ(ball(t), nullptr);
    // It keeps 0.4 of the ball's speed. The ball's speed can still change in the frame of the hit,
    // so the 0.13 allowed for that is scaled by the same 0.4.
    EXPECT_NEAR(t->floats[CAIT_SITH_FLOAT_DRIFT], 0.4f * last_vx, 0.13f * 0.4f);
    bench.step();
    EXPECT_EQ(t->state, CAIT_SITH_HOP_OFF);
    EXPECT_EQ(t->anim_seq, CAIT_SITH_CELL_AIR);
    // Up is negative y. One frame of falling has already taken a little off the 1.2.
    EXPECT_LT(t->floats[CAIT_SITH_FLOAT_VY], -1.0f) << "it jumps up at 1.2";
    take_dust();
    // The hop ends with a landing that makes dust but leads into a short fall; only the second
    // landing brings the resting cell.
    ASSERT_GT(until_state(t, CAIT_SITH_FALL, 100), 0);
    EXPECT_EQ(take_dust(), std::vector<int>{0});
    ASSERT_GT(until_state(t, CAIT_SITH_LANDED, 10), 0);
    EXPECT_EQ(take_dust(), std::vector<int>{0}) << "a second landing";
    EXPECT_EQ(t->anim_seq, CAIT_SITH_CELL_LANDED);
    const int rest = until_state(t, CAIT_SITH_WALK, 100);
    EXPECT_EQ(rest, 31);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{64})) << "the burst, not the hurt sound";
}

TEST_F(CaitSithTest, ABurstingBallShowsItsThreeCellsFiveFramesEachThenEnds)
{
    // A life of 1 lets the weapon's damage of 1 burst it with nothing to spare.
    Task* b = bench.spawn(16, cait_sith_ball_create, {.ints = {1, 5, 0, 1, 1}, .ptrs = {nullptr}, .x = 300, .y = BALL_Y});
    ASSERT_TRUE(creature_made(b));
    weapon(300, BALL_Y, 24, 24, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(b->state, CAIT_SITH_BALL_BURST);
    EXPECT_EQ(b->life, 0);
    std::vector<uint16_t> cells;
    // The callback does not run for the frame in which the ball ends, so 15 frames give 14 cells.
    // Cell 13 is listed four times because its first frame was the one of the hit.
    EXPECT_EQ(bench.frames_until_end(b, 30, [&](int) { cells.push_back(b->anim_seq); }), 15);
    EXPECT_EQ(cells, (std::vector<uint16_t>{13, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15}));
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{64}));
}

TEST_F(CaitSithTest, DefeatedWhileRidingItLeavesTheBallRollingAndSpendsItsPlacement)
{
    Task* t = make(0, 0, 300.0f, 0, {{2270, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    Task* b = ball(t);
    bench.step(10);
    const float v = vx(b);
    ASSERT_LT(v, -0.5f);
    // The cat is at y 379, so the box covers 393 to 413 and stays clear of the ball, whose top is
    // at 416. The damage of 9 is more than the cat's life of 3.
    weapon(t->x + 8, t->y + 14, 24, 20, 9);  // above the ball
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, CAIT_SITH_DEFEATED);
    // The ball is freed rather than ended with its rider, and it keeps the speed it had.
    EXPECT_EQ(b->state, CAIT_SITH_BALL_FREE);
    EXPECT_EQ(ball(t), nullptr);
    const float x = b->x;
    bench.step();
    EXPECT_LT(b->x, x) << "it rolls on";
    // The placement's action has been carried out while the cat is still falling away, not at its
    // end 17 frames later.
    EXPECT_EQ(flag(2270), 1);
    EXPECT_EQ(t->anim_seq, CAIT_SITH_CELL_AIR);
    EXPECT_EQ(frames_until_end(t, 40), 17);
}

TEST_F(CaitSithTest, TheBallHurtsOnlyWhileItMovesAndHasABodyWhileItHasLife)
{
    Task* b = bench.spawn(16, cait_sith_ball_create, {.ints = {2, 5, 0, 1, 1}, .ptrs = {nullptr}, .x = 300, .y = BALL_Y});
    ASSERT_TRUE(creature_made(b));
    // A rolling speed of 0.15 still counts as lying still and 0.16 does not, in either direction.
    // Vertical movement makes it hurt as well, even with no speed along the floor.
    const struct {
        float vx, vy;
        int contact;
    } cases[] = {{0.0f, 0.0f, 0}, {0.15f, 0.0f, 0}, {-0.16f, 0.0f, 1}, {0.0f, 0.2f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vx << ", " << c.vy);
        vx(b) = c.vx;
        vy(b) = c.vy;
        // The counts are emptied and the post update is called directly, without a step, so
        // friction and gravity cannot change the speeds just set and only this ball's boxes are
        // counted.
        hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
        b->post_update_fn(b);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], c.contact);
        const HitBox& h = hitbox_arrays[HITBOX_CREATURE_BODY][0];
        // The body is 2 px narrower than the 24 px ball on each side: from 302, 20 wide.
        EXPECT_EQ(h.x, 302.0f);
        EXPECT_EQ(h.width, 20.0f);
        if (c.contact)
            EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].value, 5);
    }
    b->life = 0;
    hitbox_counts[HITBOX_CREATURE_BODY] = 0;
    b->post_update_fn(b);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
}

TEST_F(CaitSithTest, TheBallBouncesOffWallsByTheirGroupAndOffTheFloorAtPointFourOfItsSpeed)
{
    // The cell's code decides both the direction and the loss. A plain wall sends 3 back as 3 x
    // 0.4 = 1.2. Group 0x81 turns the whole 3 straight up, and 0x82 turns it up at 0.4.
    const struct {
        const char* name;
        uint8_t code;
        float vx;
        float want_vx, want_vy;
    } cases[] = {
        {"plain wall, moving right: vx turned back at 0.4", 0x80, 3.0f, -1.2f, 0.0f},
        {"group 0x81, moving right: full speed about 315", 0x81, 3.0f, 0.0f, -3.0f},
        {"group 0x82, moving left: 0.4 about 45", 0x82, -3.0f, 0.0f, -1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        const bool right = c.vx > 0.0f;
        fill(right ? 32 : 17, 30, right ? 33 : 18, 44, c.code);
        // Moving right, the ball starts at x 295 with its edge at 319, so one step of 3 takes it
        // over the wall's side at 320.
        Task* b = flying_ball(right ? 320.0f - 24.0f - 1.0f : 173.5f, 350.0f, c.vx, -0.25f);
        bench.step();
        EXPECT_NEAR(vx(b), c.want_vx, 1e-4f);
        EXPECT_NEAR(vy(b), c.want_vy, 1e-4f);
        task_kill(b);
    }
    floor_only();
    // It starts 4 px above its resting place. The first frame's fall brings 4.9 up to 5, enough to
    // meet the floor in that same step, and 0.4 of 5 sends it back up at 2.
    Task* b = flying_ball(300.0f, FLOOR_Y - 24.0f - 4.0f, 0.0f, 4.9f);
    bench.step();
    EXPECT_NEAR(vy(b), -2.0f, 1e-4f) << "5 becomes 2";
    EXPECT_EQ(b->work[CAIT_SITH_BALL_WORK_AIR], 1);
    // Drops the dust of the first bounce. The single entry expected below then covers everything
    // until the ball settles.
    take_dust();
    int n = 0;
    // The limit of 200 frames ends the loop if the ball never comes to rest, and the check after
    // it then fails.
    while (b->work[CAIT_SITH_BALL_WORK_AIR] == 1 && n < 200) {
        bench.step();
        n++;
    }
    EXPECT_EQ(b->work[CAIT_SITH_BALL_WORK_AIR], 0) << "it settles";
    EXPECT_EQ(vy(b), 0.0f);
    EXPECT_EQ(take_dust(), std::vector<int>{0});
    EXPECT_EQ(b->y, BALL_Y);
}

TEST_F(CaitSithTest, ABallThePoolCouldNotGiveLeavesTheCatWithout)
{
    std::vector<Task*> fillers;
    Task* t = make(0, 1, 200.0f);
    ASSERT_NE(t, nullptr);
    task_kill(ball(t));
    task_kill(t);
    // One record left: the cat takes it, the ball finds none.
    while (task_used_count < task_capacity - 1)
        fillers.push_back(task_create(16, [](Task*) {}));
    // Made through its create function with the same nine values that make passes, in mode 0. It
    // would start on a ball, but the single free record goes to the cat itself.
    t = bench.spawn(16, cait_sith_create, {.ints = {0, 1, 0, 2, 3, 4, 9, 2, 5}, .x = 200, .y = CAT_Y});
    ASSERT_TRUE(creature_made(t));
    EXPECT_EQ(ball(t), nullptr);
    bench.step();
    EXPECT_EQ(t->state, CAIT_SITH_HOP_OFF) << "riding nothing, it hops off";
    // Gives the records back, so the pool is not left full.
    for (Task* f : fillers)
        task_kill(f);
}

}  // namespace
