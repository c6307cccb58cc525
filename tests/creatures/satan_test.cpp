// The satan: taking off when restless, starting in the air, the perch search's
// order and limits, settling on a perch, the ring and the 18 turning waves of
// four shots, the shots' flight and box, and the block's blow that counts only
// on the ground.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/satan.h"
#include "creatures_env.h"
#include "world/objects.h"

namespace {

// Puts a satan into the bench with fixed parameters and brings it to the point where one known
// random draw decides what it does next. The tests then step the bench and read the task's state,
// work slots and position. A draw is steered by seeding just before the update that makes it, so
// nothing else may draw in between.
struct SatanTest : CreatureTest {
    // p1 drop kind 3, p3 life 8, p4 contact 4, p5 flag 9, p6 shot level 1, p7 shot damage 6.
    Task* make(float x, float y, int32_t right, bool flying = false, int32_t level = 2)
    {
        // Index 10 starts it in the air, so the two zeros before it must stay to keep that value
        // in its place.
        return bench.place({.type = 131,
                            .params = {right, 3, level, 8, 4, 9, 1, 6, 0, 0, flying ? 1 : 0},
                            .x = x,
                            .y = y});
    }
    void seed_draw(int r) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r))); }
    // Flying with its restlessness about to pass 400: the draw of the next update decides.
    Task* restless_flyer(float x, float y, int r)
    {
        Task* t = make(x, y, 0, true);
        if (!t)
            return nullptr;
        // The update adds one first, so 400 becomes 401, passes the limit and draws. Seeding after
        // make keeps draws during creation, if there are any, from using up the chosen value.
        t->work[SATAN_WORK_RESTLESS] = 400;
        seed_draw(r);
        bench.step();
        return t;
    }
};

TEST_F(SatanTest, PastOneHundredAndTwentyRestlessUpdatesDrawsFourSixAndEightTakeItOff)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(300, 400, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        // After 120 updates the counter stands at 120, which isn't past the limit; update 121 is
        // the first to draw.
        bench.step(120);
        ASSERT_EQ(t->state, SATAN_WALKING);
        seed_draw(r);
        bench.step();
        const bool off = r == 4 || r == 6 || r == 8;
        EXPECT_EQ(t->state, off ? SATAN_FLYING : SATAN_WALKING);
        // A draw that leaves it walking takes 60 off the counter, 121 - 60 = 61, so the next draw
        // comes 60 updates later.
        EXPECT_EQ(t->work[SATAN_WORK_RESTLESS], off ? 0 : 61);
        if (off) {
            EXPECT_EQ(t->anim_seq, 11);
            EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6) << "taking off from the ground keeps its depth";
        }
        task_kill(t);
        bench.step();
    }
}

TEST_F(SatanTest, ParameterTenStartsItFlyingInFrontAndItFollowsThePlayerWithinItsBounds)
{
    Task* t = make(300, 200, 0, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->state, SATAN_FLYING);
    EXPECT_EQ(t->anim_seq, 6);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    // The player's 470 lies below the lower bound of 440, so the creature has to be stopped there
    // instead of reaching the player's height.
    bench.player_move(600, 470);
    for (int n = 0; n < 600; n++) {
        bench.step();
        ASSERT_LE(t->x, 600.0f);
        ASSERT_LE(t->y, 440.0f);
        // Six hundred updates would take the counter past 400 and bring a draw, which could send
        // it to a perch or into firing.
        t->work[SATAN_WORK_RESTLESS] = 0;  // keep it following
    }
    EXPECT_EQ(t->x, 600.0f) << "held at the right bound";
    EXPECT_EQ(t->y, 440.0f);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1) << "it turned toward the player";
    EXPECT_EQ(t->orient, 0x2000);
}

// Calls satan_find_perch directly on hand-made terrain. The expected targets give the order:
// sideways steps of 20 px outermost, and within one step its own row and those above, then the
// rows below. With spots at (340, 300) and (320, 380) the second wins, as it is one step away and
// the other two, though it lies four rows lower.
TEST_F(SatanTest, ThePerchSearchTriesRowsAboveFirstRightThenLeftAndRowsBelowLeftThenRight)
{
    struct Spot {
        int x, y;
    };
    // Positions are rounded to the 20 px grid first: 309 is 9 past 300 and goes down, 291 is 11
    // past 280 and goes up to 300. The step limit shows in 460, which is eight steps from 300 and
    // so one too many.
    const struct {
        const char* name;
        float at_x, at_y;  // the creature's screen position
        std::vector<Spot> spots;
        bool found;
        Spot target;
    } cases[] = {
        {"one to the right on its row", 300, 300, {{320, 300}}, true, {320, 300}},
        {"right before left", 300, 300, {{280, 300}, {320, 300}}, true, {320, 300}},
        {"its row before the row above", 300, 300, {{320, 280}, {280, 300}}, true, {280, 300}},
        {"rows above before rows below", 300, 300, {{280, 320}, {320, 240}}, true, {320, 240}},
        {"below: left before right", 300, 300, {{320, 320}, {280, 320}}, true, {280, 320}},
        {"the nearer step first", 300, 300, {{340, 300}, {320, 380}}, true, {320, 380}},
        {"its position rounded to 20 (down up to 10)", 309, 291, {{320, 280}}, true, {320, 280}},
        {"and up past 10", 291, 311, {{300, 320}, {260, 300}}, true, {260, 300}},
        {"seven steps at most", 300, 300, {{460, 300}}, false, {}},
        {"no rows above 140", 300, 160, {{320, 120}}, false, {}},
        {"no rows below 420", 300, 400, {{320, 440}}, false, {}},
        {"no spot at 620", 600, 300, {{620, 300}}, false, {}},
        {"but at 600", 580, 300, {{600, 300}}, true, {600, 300}},
        {"none at all", 300, 300, {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Terrain outlives the task, so a spot from the case before would still be found if the
        // cells weren't emptied. Cells are 10 px: spot (320, 300) then gets floor from x 330 to
        // 350 at y 340, right under its square.
        fill(0, 0, 64, 48, 0);
        // A spot: 20 px of floor under the middle of a free 40 x 40 square.
        for (const Spot& s : c.spots)
            fill(s.x / 10 + 1, s.y / 10 + 4, s.x / 10 + 3, s.y / 10 + 5);
        Task* t = make(c.at_x, c.at_y, 0, true);
        ASSERT_NE(t, nullptr);
        // The search works on the screen position and no update has run since creation, so that
        // position is refreshed by hand.
        obj_refresh_scroll(t);
        // A marker that none of the spots can give: if it is still there afterwards, the failed
        // search left the target alone.
        t->floats[SATAN_FLOAT_TARGET_X] = -1.0f;
        EXPECT_EQ(satan_find_perch(t), c.found);
        if (c.found) {
            EXPECT_EQ(t->floats[SATAN_FLOAT_TARGET_X], float(c.target.x));
            EXPECT_EQ(t->floats[SATAN_FLOAT_TARGET_Y], float(c.target.y));
        } else {
            EXPECT_EQ(t->floats[SATAN_FLOAT_TARGET_X], -1.0f);
        }
        task_kill(t);
    }
}

TEST_F(SatanTest, DrawsOneAndTwoSeekAPerchAndItSettlesThereWithDustAndWalksAgain)
{
    fill(0, 0, 64, 48, 0);
    fill(33, 34, 35, 35);  // a perch at (320, 300)
    Task* t = restless_flyer(300, 300, 2);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->state, SATAN_PERCHING);
    // Empties the dust recorded so far, so that the check after landing sees just what came later.
    take_dust();
    ASSERT_GT(until_state(t, SATAN_WALKING, 600), 0);
    EXPECT_EQ(t->x, 320.0f);
    EXPECT_EQ(t->y + 40.0f, 340.0f) << "standing on the floor under the spot";
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(take_dust(), std::vector<int>{0});
    // No perch: the counter loses 30 and it flies on.
    fill(33, 34, 35, 35, 0);
    Task* u = restless_flyer(300, 300, 1);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->state, SATAN_FLYING);
    // The update raised 400 to 401 before the draw, so the failed search leaves 401 - 30 = 371 and
    // the next draw is 30 updates away.
    EXPECT_EQ(u->work[SATAN_WORK_RESTLESS], 371);
}

TEST_F(SatanTest, FiringItStopsSpinsUpItsRingAndFiresEighteenTurningWavesOfFourShots)
{
    Task* t = restless_flyer(300, 200, 9);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->state, SATAN_FIRING);
    // The ring: +15 an update to 100 or more (then 115), +15 to 255.
    std::vector<int32_t> alphas;
    // Stops at cell 14, where the waves begin; the cap of 100 ends the loop if that cell doesn't
    // come. After 90 the next sum is 105, past 100, and shows as 115, while 250 + 15 is held at
    // 255.
    while (t->anim_seq != 14 && alphas.size() < 100) {
        bench.step();
        alphas.push_back(t->work[SATAN_WORK_RING_ALPHA]);
    }
    const std::vector<int32_t> expected = {0, 15, 30, 45, 60, 75, 90, 115, 130, 145, 160, 175, 190, 205, 220, 235, 250, 255};
    EXPECT_EQ(alphas, expected);
    bench.sounds.clear();
    std::vector<int32_t> first_angles;
    int n = 0;
    while (t->anim_seq == 14 && t->state == SATAN_FIRING && n < 400) {
        bench.step();
        n++;
        // The wave of this update: shots after their first update, in the order made.
        std::vector<Task*> wave;
        // Speed picks out the newest shots: with a top of 2.48 a shot has 2.48 * 0.075 = 0.186
        // after one update and 0.358 after two, so 0.2 lies between them.
        for (Task* s : ObjectBench::made_by(satan_shot_create))
            if (s->floats[SATAN_SHOT_FLOAT_SPEED] < 0.2f)
                wave.push_back(s);
        std::sort(wave.begin(), wave.end(), [](const Task* a, const Task* b) { return a->serial < b->serial; });
        if (wave.empty())
            continue;
        ASSERT_EQ(wave.size(), 4u);
        first_angles.push_back(wave[0]->ints[0]);
        int32_t v = wave[0]->ints[0];
        for (const Task* s : wave) {
            EXPECT_EQ(s->ints[0], v);
            const float a = float(v) * 3.14159265f / 180.0f;
            // Shots start on a circle of radius 30 round the middle of the 40 px body; the
            // tolerance of 0.5 takes in the 0.186 moved in the first update.
            EXPECT_NEAR(s->x, t->x + 20.0f + 30.0f * std::cos(a), 0.5f);
            EXPECT_NEAR(s->y, t->y + 20.0f + 30.0f * std::sin(a), 0.5f);
            EXPECT_EQ(s->ints[2], 6);
            // A quarter turn on, kept from passing 360: 270 gives 360, while 300 gives 30.
            v = v < 271 ? v + 90 : v - 270;
        }
        if (t->work[SATAN_WORK_RING_ALPHA] < 255)
            break;
    }
    ASSERT_EQ(first_angles.size(), 18u);
    // The plain difference requires that the first shot's angle doesn't wrap during its 17 * 15 =
    // 255 degrees.
    for (size_t i = 1; i < first_angles.size(); i++)
        EXPECT_EQ(first_angles[i] - first_angles[i - 1], 15) << "facing left: a degree up each of a wave's 15 updates";
    EXPECT_EQ(sound_count(128), 18);
    EXPECT_EQ(sound_pitch(128), 225.0f);
    ASSERT_GT(until_state(t, SATAN_FLYING, 60), 0);
    EXPECT_EQ(t->work[SATAN_WORK_RING_ALPHA], 0);
    EXPECT_EQ(t->anim_seq, 6);
}

TEST_F(SatanTest, ItsShotsSpeedUpAlongTheirAngleAndCarryTheSharedShotBox)
{
    // Angle 90 points straight down because y grows downward, so the whole speed shows in y and x
    // must stay at 300.
    Task* s = bench.spawn(16, satan_shot_create, {.ints = {90, 1, 6}, .floats = {0, 0, 0, 0, 0}, .x = 300, .y = 100});
    EXPECT_EQ(s->anim_seq, 20);
    EXPECT_EQ(s->depth, TEST_FRONT_DEPTH);
    float speed = 0.0f, y = s->y;
    for (int n = 0; n < 10; n++) {
        bench.step();
        // An update closes 7.5 percent of the gap to 2.48: first 0.186, then 0.186 + 2.294 * 0.075
        // = 0.358.
        speed += (1.24f * 2 - speed) * 0.075f;
        EXPECT_NEAR(s->y - y, speed, 1e-4) << n;
        EXPECT_NEAR(s->x, 300.0f, 1e-3);
        y = s->y;
    }
    const std::vector<HitBox> box = post_boxes(s, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].value, 6);
    EXPECT_EQ(box[0].width, 20.0f);
    EXPECT_GT(frames_until_end(s), 0) << "it ends past the screen's bottom";
}

TEST_F(SatanTest, ABlocksBlowCountsOnTheGroundOnly)
{
    // A blow of 3 against a life of 8 leaves 5 when it counts.
    const struct {
        bool flying;
        int32_t life;
    } cases[] = {{false, 5}, {true, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flying ? "in the air" : "on the ground");
        Task* t = make(300, 400, 0, c.flying);
        ASSERT_NE(t, nullptr);
        bench.step();
        weapon(t->x + 5, t->y + 8, 30, 32, 3, BENCH_ATTR_BLOCK);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, c.life);
        task_kill(t);
    }
}

}  // namespace
