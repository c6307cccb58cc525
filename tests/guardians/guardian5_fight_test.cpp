// Guardian 5's fight states: the choice by lane, roll and memory, the spent
// body's hover, the climb's limits, the drop back, the ram and the lane changes
// during a salvo.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "guardians/guardian5_fixture.h"
#include "render/anim.h"

namespace {

// Steers the Guardian 5 body into a chosen fight state by planting its lane, its memory of the
// last move, the player's height and a seed for the coming rolls, then checks the state it picks
// and how that state runs. The choice itself is tested by direct calls; the climb, dive, drop
// back, ram and salvo run on bench frames until the state changes. The seed must be set just
// before the choice, because the rolls are read in order from the shared random state.
struct Guardian5FightTest : Guardian5Test {};

AnimInstance* model(Task* b, int ptr)
{
    return static_cast<AnimInstance*>(b->ptrs[ptr]);
}

int count_of(const std::vector<int>& ids, int id)
{
    return int(std::count(ids.begin(), ids.end(), id));
}

TEST_F(Guardian5FightTest, TheChoiceGoesByLaneRollAndMemory)
{
    Task* a = fight();
    Task* b = body(a);
    constexpr int T = GUARDIAN5_LANE_TOP, M = GUARDIAN5_LANE_MIDDLE, B = GUARDIAN5_LANE_BOTTOM;
    // The state chosen never equals the memory in these rows: with lane T and roll 5, memory 0
    // gives 3 but memory 3 gives 4. State 7 is the wind-up to the ram, taken at 149 px from the
    // player's level and refused at 150. States 1 and 2 are the climb and the dive, which take a
    // second roll and also change the lane.
    const struct {
        int32_t lane, d1, memory;
        float dy;
        int32_t d2;  // -1: no second roll
        int32_t state, lane_after;
    } cases[] = {
        {T, 5, 0, 0.0f, -1, 3, T},     {T, 5, 3, 0.0f, -1, 4, T},     {T, 1, 4, 0.0f, -1, 5, T},
        {T, 2, 5, 0.0f, -1, 3, T},     {M, 1, 4, 0.0f, -1, 3, M},     {M, 4, 3, 0.0f, -1, 5, M},
        {M, 5, 5, 0.0f, -1, 4, M},     {B, 9, 0, 0.0f, -1, 3, B},     {B, 8, 0, 0.0f, -1, 4, B},
        {M, 0, 0, 0.0f, -1, 7, M},     {T, 4, 3, 149.0f, -1, 7, T},   {B, 7, 3, -149.0f, -1, 7, B},
        // The ram test fails: the memory holds the ram, or the player is 150 px off.
        {M, 9, 7, 0.0f, 1, 1, T},      {M, 0, 0, 200.0f, 3, 2, B},    {M, 7, 0, -150.0f, 2, 1, T},
        {T, 4, 0, 200.0f, 2, 2, M},    {T, 7, 0, 200.0f, 0, 2, B},    {B, 0, 0, -200.0f, 5, 1, T},
        {B, 0, 0, 200.0f, 6, 1, M},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << " d1 " << c.d1 << " memory " << c.memory);
        b->state = GUARDIAN5_CHOOSE;
        b->work[GUARDIAN5_WORK_LANE] = c.lane;
        b->ints[GUARDIAN5_INT_MEMORY] = c.memory;
        // Cleared so that the 1 expected below can only come from this choice.
        b->ints[GUARDIAN5_INT_WALL_ENABLE] = 0;
        // With dy at 0 the player is level with the body for the ram test, so dy is the distance
        // that test measures.
        bench.player_move(40.0f, b->y + 130.0f - 24.0f + c.dy);
        std::vector<int32_t> draws{c.d1};
        // The second roll is planted only for rows that change lanes.
        if (c.d2 >= 0)
            draws.push_back(c.d2);
        const int32_t seed = seed_giving(draws);
        ASSERT_GE(seed, 0);
        rng_state = uint32_t(seed);
        bench.sounds.clear();
        guardian5_choose(b, 0.0f);
        EXPECT_EQ(b->state, c.state);
        EXPECT_EQ(b->work[GUARDIAN5_WORK_LANE], c.lane_after);
        EXPECT_EQ(b->ints[GUARDIAN5_INT_MEMORY], c.state);
        EXPECT_EQ(b->ints[GUARDIAN5_INT_WALL_ENABLE], 1);
        ASSERT_FALSE(bench.sounds.empty());
        EXPECT_EQ(bench.sounds[0].id, 78);
        if (c.state == GUARDIAN5_CLIMB || c.state == GUARDIAN5_DIVE) {
            // Each target stops k short of the lane's height on the side the body comes from.
            // Screen y grows downwards, so a climb to the middle aims at 240 + k and a dive at 240
            // - k. The array is indexed by lane: top, middle, bottom.
            const float k = 4.0f * b->floats[GUARDIAN5_FLOAT_CLIMB];
            const float targets[3] = {150.0f + k, c.state == GUARDIAN5_CLIMB ? 240.0f + k : 240.0f - k, 330.0f - k};
            EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_TARGET], targets[c.lane_after]);
            EXPECT_EQ(model(b, GUARDIAN5_PTR_RIDER)->sequence, c.state == GUARDIAN5_CLIMB ? 3 : 4);
            EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_JET1_ANGLE], c.state == GUARDIAN5_CLIMB ? 0.0f : 360.0f);
            EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 50.0f);
        }
        if (c.state == GUARDIAN5_MISSILES)
            EXPECT_EQ(b->work[GUARDIAN5_WORK_MODE], GUARDIAN5_MODE_MISSILES);
        // Keeps a salvo begun by this row from carrying over into the next.
        b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_NONE;
    }
    // No player to aim at: d1 0 never rams.
    bench.player_forget();
    b->state = GUARDIAN5_CHOOSE;
    b->work[GUARDIAN5_WORK_LANE] = M;
    b->ints[GUARDIAN5_INT_MEMORY] = 0;
    // With a player level with the body, roll 0 would ram from this lane and memory. Without one,
    // the second roll is used, and 1 climbs.
    rng_state = uint32_t(seed_giving({0, 1}));
    guardian5_choose(b, 0.0f);
    EXPECT_EQ(b->state, GUARDIAN5_CLIMB);
}

TEST_F(Guardian5FightTest, ASpentBodyFliesToTheMiddleLaneAndHovers)
{
    Task* a = fight();
    Task* b = body(a);
    b->life = 0;
    // Starting away from the middle makes the spent body travel first; the second half puts it in
    // the middle, where it has nowhere left to go.
    b->work[GUARDIAN5_WORK_LANE] = GUARDIAN5_LANE_TOP;
    b->ints[GUARDIAN5_INT_MEMORY] = 4;
    bench.sounds.clear();
    const uint32_t rng = rng_state;
    guardian5_choose(b, 0.0f);
    EXPECT_EQ(b->state, GUARDIAN5_DIVE);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_LANE], GUARDIAN5_LANE_MIDDLE);
    EXPECT_EQ(b->ints[GUARDIAN5_INT_WALL_ENABLE], 2);
    EXPECT_EQ(b->ints[GUARDIAN5_INT_MEMORY], 4) << "the memory is left alone";
    EXPECT_TRUE(bench.sounds.empty());
    EXPECT_EQ(rng_state, rng) << "no roll";

    b->state = GUARDIAN5_CHOOSE;
    b->work[GUARDIAN5_WORK_LANE] = GUARDIAN5_LANE_MIDDLE;
    bench.step(30);
    EXPECT_EQ(b->state, GUARDIAN5_CHOOSE) << "hovers until the next blow";
}

TEST_F(Guardian5FightTest, AClimbOrDiveAtTheLowestLevelEndsByTheTiltAfter38Frames)
{
    const struct {
        int32_t level, d2, state;
        int frames;      // travelling in sub-steps 1 and 2 (0: the target comes first)
        int sixty_ones;  // sound 61 up to sub-step 3
        float tilt;      // where the tilt stopped
    } cases[] = {
        {0, 1, GUARDIAN5_CLIMB, 38, 1, 340.0f},
        {0, 3, GUARDIAN5_DIVE, 38, 1, 20.0f},
        {3, 1, GUARDIAN5_CLIMB, 0, 3, 0.0f},
        {3, 3, GUARDIAN5_DIVE, 0, 3, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " state " << c.state);
        std::vector<int32_t> p = gate();
        p[0] = c.level;
        Task* a = fight(p);
        Task* b = body(a);
        b->work[GUARDIAN5_WORK_LANE] = GUARDIAN5_LANE_MIDDLE;
        b->ints[GUARDIAN5_INT_MEMORY] = 7;  // no ram: the roll changes lanes by d2
        rng_state = uint32_t(seed_giving({9, c.d2}));
        bench.sounds.clear();
        bench.step();
        ASSERT_EQ(b->state, c.state);
        // Signs the travel so that positive means onwards in both directions, which lets the climb
        // and the dive share the checks below.
        const float dir = c.state == GUARDIAN5_CLIMB ? -1.0f : 1.0f;
        int frames = 0;
        for (int f = 0; f < 200 && b->state == c.state && b->work[GUARDIAN5_WORK_STEP] < 3; f++) {
            // Read before the frame runs, so that the movement is counted under the sub-step that
            // made it.
            const int32_t step = b->work[GUARDIAN5_WORK_STEP];
            const float y = b->y;
            bench.step();
            if ((step == 1 || step == 2) && (b->y - y) * dir > 0.0f)
                frames++;
        }
        ASSERT_EQ(b->work[GUARDIAN5_WORK_STEP], 3);
        // Negative while the body is still short of its target, positive once it has gone past.
        const float beyond = (b->y + 150.0f - b->floats[GUARDIAN5_FLOAT_TARGET]) * dir;
        if (c.frames > 0) {
            EXPECT_EQ(frames, c.frames);
            EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_TILT], c.tilt);
            EXPECT_LT(beyond, 0.0f) << "the lane's height is not reached";
        } else {
            EXPECT_GT(beyond, 0.0f);
        }
        EXPECT_EQ(count_of(bench.sound_ids(), 61), c.sixty_ones) << "a target reached first is passed twice";
        ASSERT_TRUE(run_until([&] { return b->state != c.state; }, 300));
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_JET1_ANGLE], 0.0f);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_JET2_ANGLE], 90.0f);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_TILT], 0.0f);
        // Each row starts a fight of its own, so this arena is ended and given a frame to go.
        a->update_fn = [](Task*) { return false; };
        bench.step();
    }
}

TEST_F(Guardian5FightTest, TheDropBackBrakes60PxPastTheLeftEdgeAndComesBack)
{
    Task* a = fight();
    Task* b = body(a);
    b->work[GUARDIAN5_WORK_LANE] = GUARDIAN5_LANE_TOP;
    b->ints[GUARDIAN5_INT_MEMORY] = 0;
    // The same lane, memory and roll as the first row of the choice table, which gives the drop
    // back.
    rng_state = uint32_t(seed_giving({5}));
    bench.step();
    ASSERT_EQ(b->state, GUARDIAN5_DROP_BACK);
    ASSERT_TRUE(run_until([&] { return b->work[GUARDIAN5_WORK_MODE] == GUARDIAN5_MODE_BOMBS; }, 100));
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_SPEED], 0.01f);
    float last_x = b->x;
    ASSERT_TRUE(run_until([&] {
        // Recorded only while the state lasts, so last_x keeps the last position seen in the drop
        // back and not the one on the frame that left it.
        if (b->state == GUARDIAN5_DROP_BACK)
            last_x = b->x;
        return b->state != GUARDIAN5_DROP_BACK;
    }, 2000));
    EXPECT_EQ(b->state, GUARDIAN5_RETURN_FROM_BOMBS);
    EXPECT_LT(last_x, -60.0f) << "it brakes only once past -60";
    EXPECT_EQ(b->work[GUARDIAN5_WORK_MODE], GUARDIAN5_MODE_NONE);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_JET1], 51);
    ASSERT_TRUE(run_until([&] { return b->state == GUARDIAN5_RETURN; }, 100));
    EXPECT_EQ(model(b, GUARDIAN5_PTR_SECOND)->key, 2);
    ASSERT_TRUE(run_until([&] { return b->state != GUARDIAN5_RETURN; }, 2000));
    EXPECT_GT(b->x, 180.0f);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_JET1], 0);
}

TEST_F(Guardian5FightTest, TheRamCrossesTo500PxPastTheLeftEdgeAndReturnsFromTheLeft)
{
    Task* a = fight();
    Task* b = body(a);
    b->work[GUARDIAN5_WORK_LANE] = GUARDIAN5_LANE_MIDDLE;
    b->ints[GUARDIAN5_INT_MEMORY] = 0;
    // Level with the body, the player passes the ram test, and a roll of 0 then takes the ram.
    bench.player_move(40.0f, b->y + 130.0f - 24.0f);
    rng_state = uint32_t(seed_giving({0}));
    bench.step();
    ASSERT_EQ(b->state, GUARDIAN5_WIND_UP);
    // The player's height counts when the ram is chosen; moving away during the wind-up does not
    // call it off.
    bench.player_move(40.0f, 440.0f);  // out of the ram's way
    ASSERT_TRUE(run_until([&] { return b->state == GUARDIAN5_RAM; }, 400));
    EXPECT_EQ(model(b, GUARDIAN5_PTR_FIRST)->key, 4);
    float last_x = b->x;
    ASSERT_TRUE(run_until([&] {
        if (b->state == GUARDIAN5_RAM)
            last_x = b->x;
        return b->state != GUARDIAN5_RAM;
    }, 400));
    EXPECT_EQ(b->state, GUARDIAN5_RETURN);
    // The ram is still running at -500 or to the right of it, and ends on the first frame found
    // further left.
    EXPECT_GE(last_x, -500.0f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_JET1_ANGLE], 270.0f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_JET2_ANGLE], 180.0f);
    EXPECT_GE(b->work[GUARDIAN5_WORK_JET1], 204);
    EXPECT_EQ(model(b, GUARDIAN5_PTR_RIDER)->sequence, 0);
    ASSERT_TRUE(run_until([&] { return b->state == GUARDIAN5_CHOOSE; }, 2000));
    EXPECT_GT(b->x, 180.0f);
}

TEST_F(Guardian5FightTest, FromPhaseOneTheSalvoChangesLanesUntilItEnds)
{
    Task* a = fight();
    Task* b = body(a);
    // The phase is set by hand, so no blows are needed to reach it. Lane, memory and roll then
    // pick the salvo.
    b->work[GUARDIAN5_WORK_PHASE] = 1;
    b->work[GUARDIAN5_WORK_LANE] = GUARDIAN5_LANE_MIDDLE;
    b->ints[GUARDIAN5_INT_MEMORY] = 0;
    rng_state = uint32_t(seed_giving({1}));
    bench.step();
    ASSERT_EQ(b->state, GUARDIAN5_MISSILES);
    bench.step();
    EXPECT_TRUE(b->state == GUARDIAN5_CLIMB || b->state == GUARDIAN5_DIVE) << "at once";
    // Starts from the lane change already under way, so only later ones are counted. A climb
    // straight after a climb would not show as a change, which is why the check asks for at least
    // one.
    int changes = 0, last = b->state;
    ASSERT_TRUE(run_until([&] {
        if (b->state != last && (b->state == GUARDIAN5_CLIMB || b->state == GUARDIAN5_DIVE))
            changes++;
        last = b->state;
        return b->work[GUARDIAN5_WORK_MODE] == GUARDIAN5_MODE_NONE;
    }, 400));
    EXPECT_GE(changes, 1);
    // The salvo can end in the middle of a lane change. That change is let finish first, and the
    // body must not then go back to the missiles.
    ASSERT_TRUE(run_until([&] { return b->state != GUARDIAN5_CLIMB && b->state != GUARDIAN5_DIVE; }, 300));
    EXPECT_NE(b->state, GUARDIAN5_MISSILES);
}

}  // namespace
