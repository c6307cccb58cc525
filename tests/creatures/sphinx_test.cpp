// The sphinx: its body made solid ground on its first update, waking only for a
// player on its left inside a mouth's band, the first pose and each pose change
// (dust, the short move, the wait, the sound), the mouths' charge, shot, fade and
// cool-down, the glows drawn behind the statue, and its shot's flight, wall stop
// and fade.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/sphinx.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "world/coll.h"

namespace {

// Each test builds a small model set, spawns a statue or a lone shot, and steps the bench while
// reading the task's state, work slots and model. A statue needs one update to write its solid
// cells, then wakes on an update that finds the player to its left in a mouth's band. That update
// also draws the pose and starts the charge, so the random seed and the player's place must be set
// just before it. From there a mouth runs through charging, fading, cooling and ready, and firing
// creates a shot task that flies and fades on its own.
constexpr float X = 400.0f, Y = 200.0f;
// Level 2 gives a shot speed of (2 + 1) * 1.25 = 3.75 px a frame, the figure behind the flight
// counts below.
constexpr int32_t SPEED_LEVEL = 2, DAMAGE = 5;

// Keys 0..2 move the mouth parts 1 and 2 apart by 90 px between poses.
MddFileDesc model_set(bool with_mouths = true)
{
    // Without the mouths each key keeps just part 0, so a lookup of a mouth's part gives (0, 0),
    // and the shot's fallback to the statue's origin can be tested.
    MddFileDesc d;
    for (int i = 0; i < 7; i++)
        d.cells.push_back({int16_t(100 * i), 0, 100, 20, {}});
    for (int16_t k = 0; k < 3; k++) {
        MddKeySpec key = {2, 0, {{0, 0, 80, 80, 0}}};
        if (with_mouths) {
            key.parts.push_back({1, 1, int16_t(20 + 90 * k), 60, 0});
            key.parts.push_back({2, 2, int16_t(30 + 90 * k), 10, 0});
        }
        // The single sequence is made on the first pass, and all three keys go into it, one for
        // each pose.
        if (d.sequences.empty())
            d.sequences.push_back({true, {}});
        d.sequences[0].keys.push_back(key);
    }
    return d;
}

struct SphinxTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The solid cells are kept in a grid outside the task and outlast it, so those of an
        // earlier statue must go before a test reads the grid or places another one.
        coll_dyngrid_clear();
        bench.anim_set(SPHINX_SET, model_set());
    }
    Task* make(int32_t cool = 3)
    {
        // The player has to be away before the first update, since that update can already wake
        // the statue.
        bench.player_move(40, 0);  // out of both bands
        return bench.spawn(6, sphinx_create, {.ints = {cool, SPEED_LEVEL, DAMAGE}, .x = X, .y = Y});
    }
    // The player placed so that the statue's x and y less the player's are (dx, dy).
    void player_at(float dx, float dy) { bench.player_move(X - dx, Y - dy); }
    // The model pointer belongs to the task, so it must not be used after the task is killed.
    static AnimInstance* model(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[SPHINX_PTR_MODEL]); }
    static int32_t mouth(const Task* t, int m) { return t->work[SPHINX_WORK_MOUTH + m]; }
    static int32_t glow(const Task* t, int m) { return t->work[SPHINX_WORK_GLOW + m]; }
    // Wakes it with mouth 1 alone (dy 30) on a draw that picks pose 1.
    Task* woken()
    {
        // The first step passes with the player away, so the ground is made and the statue still
        // sleeps when the player arrives.
        Task* t = make();
        bench.step();
        player_at(100, 30);
        // Seeded directly before the waking step, so that the pose draw is the one that gets the
        // chosen value 2 out of 10.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 2)));
        bench.step();
        return t;
    }
};

TEST_F(SphinxTest, ItsFirstUpdateMakesItsBodySolidGround)
{
    Task* t = make();
    EXPECT_EQ(coll_dyngrid_cell(40, 20), 0);
    bench.step();
    // 18 x 4 cells from (400, 200) and 15 x 10 from (430, 240).
    EXPECT_EQ(coll_dyngrid_cell(40, 20), 128);
    // The last cell of the first block is column 40 + 18 - 1 and row 20 + 4 - 1. The cells checked
    // next lie just outside each block or on its corners, so a size wrong by one shows up.
    EXPECT_EQ(coll_dyngrid_cell(57, 23), 128);
    EXPECT_EQ(coll_dyngrid_cell(58, 20), 0);
    EXPECT_EQ(coll_dyngrid_cell(40, 24), 0);
    EXPECT_EQ(coll_dyngrid_cell(43, 24), 128);
    EXPECT_EQ(coll_dyngrid_cell(57, 33), 128);
    EXPECT_EQ(coll_dyngrid_cell(43, 34), 0);
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(t->post_update_fn, nullptr);
}

TEST_F(SphinxTest, OnlyAPlayerOnItsLeftInsideAMouthsBandWakesIt)
{
    const struct {
        const char* name;
        float dx, dy;
        bool wakes, mouth1, mouth2;
    } cases[] = {
        {"on the right", -100, 0, false, false, false},
        {"level, in the first band", 100, 39, true, true, false},
        {"in both bands", 100, -50, true, true, true},
        {"in the second band alone", 100, -100, true, false, true},
        {"below both bands", 100, 40, false, false, false},
        {"above both bands", 100, -140, false, false, false},
    };
    // The player on the right has dy 0, which lies in the first band, so that case fails on the
    // side alone. The player is in place before the first step, which shows that the statue can
    // make its ground and wake in one update.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        coll_dyngrid_clear();
        Task* t = make();
        player_at(c.dx, c.dy);
        bench.step();
        EXPECT_EQ(t->state, c.wakes ? SPHINX_AWAKE : SPHINX_ASLEEP);
        EXPECT_EQ(mouth(t, 0), c.mouth1 ? SPHINX_MOUTH_CHARGING : SPHINX_MOUTH_READY);
        EXPECT_EQ(mouth(t, 1), c.mouth2 ? SPHINX_MOUTH_CHARGING : SPHINX_MOUTH_READY);
        EXPECT_EQ(count(fx_dust_cloud_create), c.wakes ? 3u : 0u);
        task_kill(t);
        // The clouds outlive the statue, and any left over would be added to the next case's
        // count.
        for (Task* d : ObjectBench::made_by(fx_dust_cloud_create))
            task_kill(d);
    }
}

TEST_F(SphinxTest, WakingPicksThePoseAndEachChangeRaisesDustMovesNineStepsAndWaits)
{
    const struct {
        int r;
        uint16_t pose;
    } first[] = {{0, 2}, {1, 2}, {5, 2}, {6, 2}, {7, 2}, {2, 1}, {3, 1}, {4, 1}, {8, 1}, {9, 1}};
    for (const auto& c : first) {
        SCOPED_TRACE("r = " + std::to_string(c.r));
        Task* t = make();
        bench.step();
        player_at(100, 30);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        // Drops what earlier steps and cases played, so the count of one below belongs to this
        // waking.
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(t->anim_seq, c.pose);
        EXPECT_EQ(sound_count(96), 1);
        EXPECT_EQ(sound_pitch(96), -250.0f);
        const int32_t length = t->work[SPHINX_WORK_POSE_LENGTH];
        // The length is 105 plus 0 to 9 times 60, and 105 + 9 * 60 = 645.
        EXPECT_TRUE(length >= 105 && length <= 645 && (length - 105) % 60 == 0) << length;
        task_kill(t);
    }

    // The move toward key 1 runs only its first 9 of 45 steps, then holds.
    Task* t = woken();
    ASSERT_EQ(t->anim_seq, 1);
    const std::vector<Task*> clouds = ObjectBench::made_by(fx_dust_cloud_create);
    ASSERT_GE(clouds.size(), 3u);
    // Clouds from the loop above may still be alive, so the newest three are this waking's, and
    // the first of them is third from the end. This relies on the list being in order of creation.
    const Task* cloud = clouds[clouds.size() - 3];
    EXPECT_EQ(cloud->ints[2], 60) << "pose 1's first cloud is 60 x 20";
    EXPECT_EQ(cloud->ints[3], 20);
    EXPECT_EQ(cloud->ints[7], 127);
    const float from = guardian_part_pose(model(t), SPHINX_PART_MOUTH1).x;
    // Thirty steps are well past the 9 that move, yet below the shortest wait of 105, so no second
    // pose change can disturb the measure.
    bench.step(30);
    const float moved = guardian_part_pose(model(t), SPHINX_PART_MOUTH1).x - from;
    // The keys are 90 px apart, and 9 of 45 steps cover a fifth of that, which is 18 px.
    EXPECT_NEAR(moved, 90.0f * 9.0f / 45.0f, 0.01f);
}

TEST_F(SphinxTest, AMouthChargesFiresOnTheSixthFrameFadesAndCoolsDown)
{
    Task* t = woken();
    ASSERT_EQ(mouth(t, 0), SPHINX_MOUTH_CHARGING);
    bench.sounds.clear();
    std::vector<int32_t> glows;
    // The glow gains 51 a frame and is full at 255 on the fifth. The sixth frame fires and leaves
    // it at 255, so the fade starts from full.
    for (int n = 0; n < 6; n++) {
        bench.step();
        glows.push_back(glow(t, 0));
    }
    EXPECT_EQ(glows, (std::vector<int32_t>{51, 102, 153, 204, 255, 255}));
    EXPECT_EQ(sound_count(9), 1);
    EXPECT_EQ(sound_pitch(9), -175.0f);
    EXPECT_EQ(mouth(t, 0), SPHINX_MOUTH_FADING);
    // One glowing mouth takes one quad of four vertices.
    EXPECT_EQ(t->work[SPHINX_WORK_GLOW_VERTICES], 4);
    Task* shot = only(sphinx_shot_create);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->ints[0], SPEED_LEVEL);
    EXPECT_EQ(shot->ints[1], DAMAGE);
    EXPECT_EQ(mouth(t, 1), SPHINX_MOUTH_READY) << "dy 30 is outside the second band";

    // 255 falls by 15 to 15, then 0: 17 frames, the last one cooling.
    int fading = 0;
    while (mouth(t, 0) == SPHINX_MOUTH_FADING && fading < 100) {
        bench.step();
        fading++;
    }
    EXPECT_EQ(fading, 17);
    EXPECT_EQ(mouth(t, 0), SPHINX_MOUTH_COOLING);
    EXPECT_EQ(glow(t, 0), 0);
    EXPECT_EQ(t->work[SPHINX_WORK_GLOW_VERTICES], 0);
    // Cool-down 3: ready once the count passes 3, and awake it fires whatever the side.
    player_at(-200, 30);
    // A cool-down of 3 takes 4 frames because the count must pass it; the charge then begins on
    // the frame after the mouth is ready.
    bench.step(4);
    EXPECT_EQ(mouth(t, 0), SPHINX_MOUTH_READY);
    bench.step();
    EXPECT_EQ(mouth(t, 0), SPHINX_MOUTH_CHARGING);
}

TEST_F(SphinxTest, TheShotLeavesFromTheMouthsPartOrTheOriginWithoutIt)
{
    for (bool with_mouths : {true, false}) {
        SCOPED_TRACE(with_mouths ? "the set has the mouths" : "the set lacks them");
        // The set is replaced before woken() spawns the statue, so that its model is built from
        // the right parts.
        bench.anim_set(SPHINX_SET, model_set(with_mouths));
        coll_dyngrid_clear();
        Task* t = woken();
        bench.step(5);
        ASSERT_EQ(count(sphinx_shot_create), 0u);
        bench.step();
        // Read after the firing step, because the mouth has been moving with the pose change and
        // the shot leaves from its place in that frame.
        const GuardianPartPose p = guardian_part_pose(model(t), SPHINX_PART_MOUTH1);
        EXPECT_EQ(p.x == 0.0f && p.y == 0.0f, !with_mouths);
        Task* shot = only(sphinx_shot_create);
        ASSERT_NE(shot, nullptr);
        const float speed = (SPEED_LEVEL + 1) * 1.25f;
        // Without the mouths the part is at (0, 0), so the shot stands at 400 - 80 - 3.75 = 316.25
        // and at y 185.
        EXPECT_FLOAT_EQ(shot->x, X + p.x - 80.0f - speed) << "it flew once in the frame it was made";
        EXPECT_FLOAT_EQ(shot->y, Y + p.y - 15.0f);
        task_kill(shot);
        task_kill(t);
    }
}

TEST_F(SphinxTest, AFullPoolGivesNoShotButTheMouthFadesOn)
{
    Task* t = woken();
    bench.step(5);
    // The pool is filled after the fifth charging frame, so the creation on the sixth is the one
    // that fails. The mouth's state must not depend on getting a shot back.
    ObjectBench::fill_screen_slots();
    bench.step();
    EXPECT_EQ(count(sphinx_shot_create), 0u);
    EXPECT_EQ(mouth(t, 0), SPHINX_MOUTH_FADING);
}

struct SphinxShotTest : SphinxTest {
    Task* shot(float x, float y = 300)
    {
        // The arguments stand in the order in which the statue hands them over, speed level first
        // and then damage.
        return bench.spawn(6, sphinx_shot_create, {.ints = {SPEED_LEVEL, DAMAGE}, .x = x, .y = y});
    }
};

TEST_F(SphinxShotTest, ItFliesLeftWithItsLongBoxAndEndsLeavingTheScreen)
{
    Task* s = shot(100);
    EXPECT_EQ(s->anim_seq, SPHINX_CELL_SHOT);
    bench.step();
    EXPECT_FLOAT_EQ(s->x, 100.0f - 3.75f);
    const std::vector<HitBox> box = post_boxes(s, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].value, DAMAGE);
    // The box lies 5 px inside the 100 x 20 cell on every side, which leaves 90 x 10.
    EXPECT_FLOAT_EQ(box[0].x, s->x + 5.0f);
    EXPECT_FLOAT_EQ(box[0].y, 305.0f);
    EXPECT_EQ(box[0].width, 90.0f);
    EXPECT_EQ(box[0].height, 10.0f);
    // 96.25 / 3.75: its screen x goes below 0 on the 27th frame.
    EXPECT_EQ(frames_until_end(s), 26);
}

TEST_F(SphinxShotTest, AtAWallItStopsShowsTheSpentCellAndFadesHarmlessly)
{
    fill(0, 28, 20, 32);  // a wall up to x 200 across the shot's height
    // One step takes it to 194.25 and its box's left side to 199.25, inside the wall. It is set
    // back so that the side stands at 200, which puts x at 195.
    Task* s = shot(198);
    bench.step();
    EXPECT_EQ(s->state, SPHINX_SHOT_SPENT);
    EXPECT_EQ(s->anim_seq, SPHINX_CELL_SHOT_SPENT);
    EXPECT_FLOAT_EQ(s->x + 5.0f, 200.0f) << "the box's left side back at the wall";
    EXPECT_EQ(s->floats[SPHINX_SHOT_FLOAT_DRAW_X], -10.0f);
    EXPECT_EQ(s->floats[SPHINX_SHOT_FLOAT_DRAW_Y], -10.0f);
    EXPECT_TRUE(post_boxes(s, HITBOX_BLOCKABLE_SHOT).empty());
    const float x = s->x;
    // 255 loses 15 a frame: gone on the 17th.
    EXPECT_EQ(frames_until_end(s), 17);
    EXPECT_FLOAT_EQ(x, 195.0f) << "it stays where it stopped";
}

struct SphinxDrawTest : SphinxTest {
    // Set in the constructor because that runs before SetUp(), which prepares the bench.
    SphinxDrawTest() { with_device = true; }
};

TEST_F(SphinxDrawTest, GlowingMouthsAreDrawnAdditivelyBehindTheStatue)
{
    Task* t = woken();
    // woken() starts mouth 1 alone, so the player must move for mouth 2 to start charging as well.
    // Three steps leave both glows above 0 and neither mouth fired.
    player_at(100, -50);  // both bands
    bench.step(3);
    ASSERT_GT(glow(t, 0), 0);
    ASSERT_GT(glow(t, 1), 0);
    const std::vector<const BenchDraw*> draws = sheet_draws();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0]->blend, 4);
    // Both glows go out in a single draw, one quad for each mouth.
    ASSERT_EQ(draws[0]->quad_count(), 2u);
    const GuardianPartPose p1 = guardian_part_pose(model(t), SPHINX_PART_MOUTH1);
    const GpuVertex* q = draws[0]->quad(0);
    EXPECT_NEAR(q[0].x, X + p1.x - 45.0f, 0.01f);
    EXPECT_NEAR(q[0].y, Y + p1.y - 30.0f, 0.01f);
    EXPECT_NEAR(q[1].x - q[0].x, 39.6f, 0.01f);
    // The top byte of the colour is the alpha, so the glow's strength is used directly as its
    // opacity.
    EXPECT_EQ(q[0].colour >> 24, uint32_t(glow(t, 0)));
    EXPECT_EQ(draws[1]->blend, 2) << "the statue over its glows";
}

}  // namespace
