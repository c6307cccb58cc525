// Chonchons: the spawner's period and its limit on the living, its dormancy and
// the full pool; the edge away from the player and the start height kept on the
// screen for the wave; the speed and phase step by strength, the cells by phase,
// the ends past the edges lowering the count; the blows ignored, survived and
// fatal (the spawner's actions once per defeat, none for those that leave).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/chonchon.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// The spawner's placement adds 1 to the first flag at each run of its actions, so the flag's value
// is a count of defeats. The second must equal 1 for the spawner to work, so writing 0 to it stops
// new flyers without touching those in flight.
constexpr uint16_t KILLS_FLAG = 2302, SWITCH_FLAG = 2311;
// A life of 3 outlasts the blow of 1 used below and falls to the blow of 5.
constexpr int32_t LIFE = 3, DAMAGE = 5, DROP_FLAG = 7;

struct ChonchonTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(CHONCHON_SET, 6, 40, 40, 6, 0, 0);
        game_flags[SWITCH_FLAG] = 1;
    }
    // The period is the number the counter has to pass, so a period p gives one flyer every p + 1
    // frames: 59 makes one each 60 frames, 0 one each frame.
    Task* spawner(int32_t period, int32_t most, int32_t amplitude = 40, int32_t level = 0)
    {
        return bench.place({.type = 111,
                            .params = {period, 0, most, amplitude, 1, level, LIFE, DAMAGE, DROP_FLAG},
                            .conds = {{SWITCH_FLAG, FLAG_OP_EQ, 1}},
                            .actions = {{KILLS_FLAG, FLAG_OP_ADD, 1}},
                            .x = 0,
                            .y = 0});
    }
    static int32_t live(const Task* s) { return s->work[CHONCHON_SPAWNER_WORK_LIVE]; }
    static std::vector<Task*> flyers() { return ObjectBench::made_by(chonchon_flyer_create); }
    // The flyer's y is the line it swings about, so the box adds the current wave to reach the
    // body. The box is laid before the step and does not follow the flyer; it is taken away
    // afterwards so that one call gives one blow.
    void strike(const Task* c, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        weapon(c->x + 5, c->y + 10 + c->floats[CHONCHON_FLOAT_WAVE], 30, 20, damage, attribute);
        bench.step();
        weapons_away();
    }
};

TEST_F(ChonchonTest, OneEvery60FramesUntilThreeLiveAndTheNext60AfterOneHasGone)
{
    // The player stands left of the screen's middle, so the flyers enter from the right and fly
    // left, which the state check further down relies on.
    bench.player_move(100, 240);
    Task* s = spawner(59, 3);
    ASSERT_NE(s, nullptr);
    bench.step(59);
    EXPECT_EQ(count(chonchon_flyer_create), 0u);
    bench.step();
    EXPECT_EQ(count(chonchon_flyer_create), 1u);
    // Two more periods of 60 bring the second and third flyers.
    bench.step(120);
    EXPECT_EQ(live(s), 3);
    bench.step(200);
    EXPECT_EQ(count(chonchon_flyer_create), 3u) << "held at three";
    // One leaves: the next comes 60 frames later.
    Task* first = flyers()[0];
    ASSERT_EQ(first->state, CHONCHON_FLYING_LEFT);
    // Set down close to its exit, since crossing 640 pixels at 0.85 a frame would take about 750
    // frames.
    first->x = -30;
    bench.step();
    EXPECT_EQ(live(s), 2) << "it lowers the count as it leaves";
    EXPECT_EQ(flag(KILLS_FLAG), 0) << "leaving runs no actions";
    // A whole period has to run after the departure: the 200 frames spent at the limit give no
    // head start, so 59 steps bring nothing and the 60th brings the flyer.
    bench.step(59);
    EXPECT_EQ(live(s), 2);
    bench.step();
    EXPECT_EQ(live(s), 3);
}

TEST_F(ChonchonTest, FailingConditionsMakeItDormantAndAFullPoolCountsNothing)
{
    Task* s = spawner(0, 5);
    ASSERT_NE(s, nullptr);
    bench.step();
    ASSERT_EQ(live(s), 1) << "p0 = 0: one every frame";
    game_flags[SWITCH_FLAG] = 0;
    bench.step(10);
    EXPECT_EQ(s->state, CHONCHON_SPAWNER_DORMANT);
    EXPECT_EQ(count(chonchon_flyer_create), 1u) << "the flyer goes on";
    game_flags[SWITCH_FLAG] = 1;
    bench.step();
    EXPECT_EQ(s->state, CHONCHON_SPAWNER_ACTIVE);
    // The switch is on again, the period is 0 and the limit of 5 leaves room, so only the full
    // pool can keep the count at 1 over these four frames.
    ObjectBench::fill_screen_slots(0);
    bench.step(4);
    EXPECT_EQ(live(s), 1) << "nothing counted for the inert record";
}

TEST_F(ChonchonTest, ItEntersAwayFromThePlayerAtItsHeightKeptOnScreenForTheWave)
{
    const struct {
        const char* name;
        float px, py;
        int32_t amplitude;
        float scroll_x;
        bool right;
    } cases[] = {
        {"player right of the middle: from the left", 400, 200, 40, 0, true},
        {"player at the middle: from the right", 320, 200, 40, 0, false},
        {"scrolled, player left of the middle", 640 + 100, 200, 40, 640, false},
        {"low player: held above 440 - a", 100, 430, 40, 0, false},
        {"high player: held at a", 100, 10, 40, 0, false},
        {"amplitude over 220: centred at a", 100, 200, 250, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.scroll_to(c.scroll_x, 0);
        bench.player_move(c.px, c.py);
        Task* s = spawner(0, 1, c.amplitude);
        ASSERT_NE(s, nullptr);
        const uint32_t seed = 77;
        bench.seed(seed);
        // The test foretells the spawner's draws by making them itself from the same seed, so
        // their order must match: the choice of 60 above or below, one step whose value is unused,
        // then the 0 to 3 taken off the amplitude. An amplitude of 40 thus gives 37 to 40.
        const float dy = rng_below(2) ? -60.0f : 60.0f;
        rng_next();
        const int32_t drawn = c.amplitude - rng_below(4);
        // Seeded again, so that the spawner meets the same sequence from its start.
        bench.seed(seed);
        bench.step();  // the counter passes p0 = 0 on the first update
        ASSERT_EQ(count(chonchon_flyer_create), 1u);
        Task* f = flyers()[0];
        EXPECT_EQ(f->state, c.right ? CHONCHON_FLYING_RIGHT : CHONCHON_FLYING_LEFT);
        EXPECT_EQ(f->orient, c.right ? CREATURE_MIRROR : 0);
        const float speed = 0.85f;
        EXPECT_NEAR(f->x, c.scroll_x + (c.right ? -40.0f + speed : 640.0f - speed), 1e-4f) << "moved once since";
        float y = c.py + dy;
        const float a = float(c.amplitude);
        // The clamp uses the full amplitude, not the drawn one, and the top edge is tested last so
        // that it wins. With amplitude 250 and the player at 200, y starts at 140 or 260; 260 is
        // first pulled to 190, and then either value becomes 250.
        if (y + a > 440.0f)
            y = 440.0f - a;
        if (y - a < 0.0f)
            y = a;
        EXPECT_FLOAT_EQ(f->y, y);
        EXPECT_EQ(f->work[CHONCHON_WORK_AMPLITUDE], drawn) << "one generator step before the draw";
        // Both go before the next case, which expects a single flyer and reads the first in the
        // list.
        task_kill(f);
        task_kill(s);
    }
}

TEST_F(ChonchonTest, StrengthSetsTheSpeedAndPhaseStepAndThePhaseTheCell)
{
    // The phase step comes from a table for levels 0 to 3, and levels outside it take 9. The speed
    // has no such limit: level 4 gives 4.25 and level -1 gives 0.
    const struct {
        int32_t level;
        int32_t step;
    } levels[] = {{0, 2}, {1, 3}, {2, 4}, {3, 6}, {4, 9}, {-1, 9}};
    for (const auto& c : levels) {
        SCOPED_TRACE(c.level);
        Task* f = bench.spawn(16, chonchon_flyer_create, {.ints = {1, 0, c.level, LIFE, DAMAGE, 0, 40}, .x = 100, .y = 200});
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->work[CHONCHON_WORK_PHASE_STEP], c.step);
        EXPECT_FLOAT_EQ(f->floats[CHONCHON_FLOAT_SPEED], 0.85f * float(c.level + 1));
        task_kill(f);
    }
    // Each pair sits on either side of a change of cell: 30 is the last phase of cell 4 and 31 the
    // first of cell 3.
    const struct {
        int32_t phase;
        uint16_t cell;
    } cells[] = {{30, 4}, {31, 3}, {60, 3}, {61, 2}, {120, 2}, {121, 1}, {150, 1}, {151, 0},
                 {210, 0}, {211, 1}, {240, 1}, {241, 2}, {300, 2}, {301, 3}, {330, 3}, {331, 4}};
    Task* f = bench.spawn(16, chonchon_flyer_create, {.ints = {1, 0, 0, LIFE, DAMAGE, 0, 40}, .x = 100, .y = 200});
    ASSERT_NE(f, nullptr);
    for (const auto& c : cells) {
        SCOPED_TRACE(c.phase);
        // At level 0 an update adds 2 to the phase before it picks the cell and the wave, so 28 is
        // stored to test 30.
        f->work[CHONCHON_WORK_PHASE] = c.phase - 2;
        bench.step();
        EXPECT_EQ(f->anim_seq, c.cell);
        EXPECT_NEAR(f->floats[CHONCHON_FLOAT_WAVE],
                    std::sin(float(c.phase) * 3.14159265f / 180.0f) * float(f->work[CHONCHON_WORK_AMPLITUDE]), 1e-3f);
    }
}

TEST_F(ChonchonTest, BlowsABlockIsIgnoredASurvivedOneFlashesAndEachDefeatRunsTheActionsOnce)
{
    bench.player_move(100, 240);
    Task* s = spawner(0, 2);
    ASSERT_NE(s, nullptr);
    bench.step(4);
    ASSERT_EQ(live(s), 2);
    for (int n = 1; n <= 2; n++) {
        SCOPED_TRACE(n);
        Task* f = flyers()[0];
        for (Task* other : flyers())
            if (other != f)
                other->y = f->y + 150;  // out of the blows' way
        // With speed and phase step at 0 the flyer stays under the box that strike() lays before
        // its step.
        f->floats[CHONCHON_FLOAT_SPEED] = 0.0f;
        f->work[CHONCHON_WORK_PHASE_STEP] = 0;
        bench.step();
        strike(f, 2, BENCH_ATTR_BLOCK);
        EXPECT_EQ(f->life, LIFE) << "a block's blow does nothing";
        strike(f, 1);
        EXPECT_EQ(f->life, LIFE - 1);
        EXPECT_EQ(colour(f)[0], 255);
        // With period 0 the spawner would refill the place freed by the defeat at once and spoil
        // the count below.
        game_flags[SWITCH_FLAG] = 0;  // no new ones
        strike(f, 5);
        ASSERT_EQ(f->state, CHONCHON_DEFEATED);
        EXPECT_EQ(f->post_update_fn, nullptr);
        EXPECT_EQ(count(fx_defeat_effect_create) > 0, true);
        // The actions and the lowered count come with the update after the fatal blow, not with
        // the blow itself.
        bench.step();
        EXPECT_EQ(flag(KILLS_FLAG), n) << "the actions once for each defeat";
        EXPECT_EQ(live(s), 2 - n);
        EXPECT_EQ(frames_until_end(f, 100), 17);
        EXPECT_EQ(flag(KILLS_FLAG), n);
        EXPECT_EQ(live(s), 2 - n) << "its destroy lowers nothing more";
    }
}

}  // namespace
