// The yaksi: its decisions only on cell steps past 240 (standing) and 300
// (walking) frames, the turn at a wall that walks on, the throw at cell 16 with
// the aimed shot, the mirror only while walking right, the watched flag's
// dissolve and aura (no actions, boxes gone), and the defeat's glow copy.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/yaksi.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/flags.h"

namespace {

// Used both as the creature's life and as the damage in the defeat test, so that a single blow
// defeats it there.
constexpr int32_t LIFE = 3;
constexpr uint16_t WATCHED = 120;

// Decisions here depend on two timers and a random draw. The fixture therefore sets the timers
// just short of a decision and seeds the generator for a chosen result, instead of waiting
// hundreds of frames.
struct YaksiTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(YAKSI_SET, 43, 40, 60, 20, 0, 300);
        // The end of the range is exclusive, so this clears the watched flag alone and each test
        // starts with it at 0.
        flag_clear_range(WATCHED, WATCHED + 1);
    }
    // p0 direction, p1 drop kind 2, p2 life, p3 contact 4, p4 value 5, p5 the flag.
    Task* make(int32_t right = 0, float x = 300, std::vector<PlacementFlagOp> actions = {})
    {
        // The cells are 60 px high, so this y puts the feet on the floor.
        return bench.place({.type = 121, .params = {right, 2, LIFE, 4, 5, WATCHED}, .actions = actions, .x = x,
                            .y = FLOOR_Y - 60});
    }
    // Steps until the standing decision's frame, its draw giving r.
    void decide(Task* t, int r)
    {
        // Both conditions must hold on the next update: the state timer is past 240, and the cell
        // timer at 4 completes a five-frame cell. Missing either one, the seeded draw would not be
        // taken.
        t->work[YAKSI_WORK_STATE_TIMER] = 241;
        t->work[YAKSI_WORK_TIMER] = 4;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        bench.step();
    }
};

// One draw from 0 to 9 picks the next state, and the table takes one value for each outcome.
// Placed facing right, the creature must be mirrored after the walking draw and unmirrored after
// the others.
TEST_F(YaksiTest, StandingItDecidesOnlyOnACellStepPast240Frames)
{
    const struct {
        int r;
        int32_t state;
        uint16_t cell;
        bool mirrored;
    } cases[] = {{0, YAKSI_THROW, YAKSI_CELL_THROW, false}, {3, YAKSI_WALK, YAKSI_CELL_WALK, true},
                 {9, YAKSI_TURN, YAKSI_CELL_TURN, false},  {6, YAKSI_STAND, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("r = " + std::to_string(c.r));
        Task* t = make(1);
        decide(t, c.r);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->anim_seq, c.cell);
        EXPECT_EQ((t->orient & CREATURE_MIRROR) != 0, c.mirrored) << "mirrored only walking right";
        // The step raises 241 to 242, and the undecided draw takes 60 off. That leaves 182, which
        // has to climb past 240 again.
        if (c.state == YAKSI_STAND)
            EXPECT_EQ(t->work[YAKSI_WORK_STATE_TIMER], 242 - 60) << "the next draw comes 60 frames later";
        task_kill(t);
    }
    // Between cell steps no draw is taken however long it has stood.
    Task* t = make();
    t->work[YAKSI_WORK_STATE_TIMER] = 5000;
    t->work[YAKSI_WORK_TIMER] = 0;
    // Comparing the generator's state before and after the update shows that no draw was made at
    // all, which an unchanged creature state alone would not prove.
    const uint32_t before = rng_state;
    bench.step();
    EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 0);
}

// A turn started by a wall sets the walk-on slot, and it is this that sends the creature into
// walking with the new facing once the turn cells have been shown.
TEST_F(YaksiTest, AWallTurnsAWalkerRoundAndItWalksOnTheOtherWay)
{
    fill(34, 30, 36, 44);  // a wall at x 340
    Task* t = make(1, 290);
    decide(t, 2);
    ASSERT_EQ(t->state, YAKSI_WALK);
    ASSERT_GT(until_state(t, YAKSI_TURN, 200), 0);
    EXPECT_EQ(t->work[YAKSI_WORK_WALK_ON], 1);
    EXPECT_EQ(t->orient, 0);
    const int turning = until_state(t, YAKSI_WALK, 200);
    // Cells 22..39, five frames each; the first shortened by the walk's running cell timer.
    EXPECT_LE(turning, 18 * 5 + 1);
    EXPECT_GE(turning, 17 * 5 + 2);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->anim_seq, YAKSI_CELL_WALK);
}

// The release frame and the aim are checked together, since the shot's velocity is worked out from
// where the player and the thrower are.
TEST_F(YaksiTest, TheThrowReleasesAnAimedShotAtCell16)
{
    bench.player_move(100, 200);
    Task* t = make();
    decide(t, 4);
    ASSERT_EQ(t->state, YAKSI_THROW);
    // Drops the sounds from the decision, so the pitch read below belongs to the throw.
    bench.sounds.clear();
    // Starts at 1 because decide() has already run the throw's first frame. The limit of 100 ends
    // the loop if no shot ever appears.
    int frames = 1;
    while (count(yaksi_shot_create) == 0 && frames < 100) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 26) << "25 frames after the throw began";
    EXPECT_EQ(sound_pitch(99), 875.0f);
    Task* s = only(yaksi_shot_create);
    ASSERT_NE(s, nullptr);
    // The aim runs from 20 px right of and below the thrower's corner to a point (20, 24) from the
    // player's. Here the horizontal distance is 120 - 320 = -200, so the shot flies left at a
    // total speed of 5.25.
    const float a = std::atan2(224.0f - (t->y + 20), 120.0f - (t->x + 20));
    EXPECT_NEAR(s->floats[YAKSI_SHOT_FLOAT_VX], std::cos(a) * 5.25f, 1e-3f);
    EXPECT_NEAR(s->floats[YAKSI_SHOT_FLOAT_VY], std::sin(a) * 5.25f, 1e-3f);
    const std::vector<HitBox> box = post_boxes(s, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].value, 2);
    EXPECT_EQ(box[0].attribute, 1);
    EXPECT_EQ(box[0].width, 14.0f);
    EXPECT_GT(until_state(t, YAKSI_STAND, 60), 0);
    EXPECT_EQ(t->anim_seq, 0);
}

// Value 1 dissolves the creature and value 2 wraps it in the aura. Both remove it without counting
// as a defeat, so its action flag stays 0 and its placement keeps the spawnable mark it had.
TEST_F(YaksiTest, ItsFlagDissolvesItOrWrapsItInAnAuraWithoutActionsOrBoxes)
{
    const std::vector<PlacementFlagOp> actions = {{121, FLAG_OP_SET, 1}};
    for (uint8_t value : {1, 2}) {
        SCOPED_TRACE("flag " + std::to_string(value));
        flag_clear_range(121, 122);
        // The flag must be back at 0 before the creature is placed, or the second round would
        // start with the value left by the first.
        flag_op(0, FLAG_OP_SET, WATCHED);
        Task* t = make(0, 300, actions);
        // Each round places one creature, so value 1 reads placement 0 and value 2 placement 1;
        // the order of the values matters.
        Placement* placement = bench.placement(value - 1);
        const uint8_t spawnable = placement->spawnable;
        bench.sounds.clear();
        flag_op(value, FLAG_OP_SET, WATCHED);
        bench.step();
        EXPECT_EQ(t->state, value == 1 ? YAKSI_DISSOLVING : YAKSI_AURA);
        // With both callbacks gone, the creature no longer posts boxes after an update or reacts
        // to a hit.
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(count(fx_parent_aura_create), value == 2 ? 1u : 0u);
        const int lived = frames_until_end(t, 200);
        // The aura adds 17 frames to the 51 of the dissolve.
        EXPECT_EQ(lived, value == 1 ? 51 : 51 + 17);
        EXPECT_EQ(sound_count(115), value == 1 ? 4 : 0);
        EXPECT_EQ(flag(121), 0) << "no actions";
        EXPECT_EQ(placement->spawnable, spawnable);
        // The effects outlive the creature and would be counted in the next round or left behind
        // at the end of the test.
        for (TaskFn f : {fx_parent_aura_create, fx_flying_glow_create})
            for (Task* o : ObjectBench::made_by(f))
                task_kill(o);
    }
}

// The creature plays its own ending: it stays in its dying state with a growing glow and makes no
// separate defeat effect.
TEST_F(YaksiTest, ItsDefeatDropsSoundsAndGrowsItsGlowCopyOver26Updates)
{
    Task* t = make();
    weapon(t->x, t->y + 12, 40, 40, LIFE);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, YAKSI_DYING);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u) << "no defeat effect object";
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(sound_count(8), 1);
    // This is the first of the 26 updates, which is why 25 remain until the end.
    EXPECT_FLOAT_EQ(t->floats[YAKSI_FLOAT_GLOW_SCALE], 1.04f);
    EXPECT_EQ(frames_until_end(t), 25);
}

}  // namespace
