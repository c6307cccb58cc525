// Guardian 7's beam: the charge, the growth to the screen's edge or to terrain
// within its window, the hold while its segment cools, the detached flight and
// shrinking, the volley budget given back as it ends; and the impact's sparks.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7_fixture.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

// Index of the first segment's cool-down in the arms' work. It is also handed to each beam, which
// watches that slot to know when to let go.
constexpr int COOL = GUARDIAN7_ARMS_WORK_COOL_FIRST;

// What the arms part is to a beam: a live task with the volley's count and the
// segments' cool-downs.
void arms_stand_in(Task* t)
{
    t->update_fn = obj_callback_true;
}

struct Guardian7BeamTest : Guardian7Test {
    Task* arms = nullptr;
    void SetUp() override
    {
        Guardian7Test::SetUp();
        arms = bench.create(16, arms_stand_in);
        arms->work[COOL] = 1000;
        // The tests spawn beams directly, without the firing code that would count them, so the
        // one beam is entered in the count beforehand.
        arms->work[GUARDIAN7_ARMS_WORK_FIRED] = 1;
    }
    Task* beam(float x, float y, float radians, int32_t charge = 45)
    {
        // ints holds the damage, the frames of charge and the index of the cool-down slot; ptrs[0]
        // is the arms part. An angle of 0 points to the right, and a charge of 0 lets the beam
        // grow on its first frame.
        return bench.spawn(17, guardian7_beam_create, {.ints = {3, charge, COOL}, .floats = {radians}, .ptrs = {arms}, .x = x, .y = y});
    }
    float length(const Task* b) const { return b->floats[GUARDIAN7_BEAM_FLOAT_LENGTH]; }
    int heard(int id) const
    {
        const std::vector<int> ids = bench.sound_ids();
        return int(std::count(ids.begin(), ids.end(), id));
    }
    // A wall of solid cells over columns [c0, c1) of the bench's room.
    void wall(int c0, int c1)
    {
        // The wall fills all rows, so a beam's height decides whether it is stopped, not a gap in
        // the wall.
        for (int y = 0; y < bench.room->rows; y++)
            for (int x = c0; x < c1; x++)
                bench.room->cells[size_t(y) * size_t(bench.room->columns) + size_t(x)] = 0x80;
    }
};

TEST_F(Guardian7BeamTest, ItChargesThenGrowsTenAFrameUntilItsTipLeavesTheScreen)
{
    Task* b = beam(320.0f, 240.0f, 0.0f);
    bench.step(44);
    EXPECT_FLOAT_EQ(length(b), 0.0f);
    EXPECT_EQ(heard(128), 0);
    bench.step();
    EXPECT_EQ(heard(128), 1) << "on the charge's last step";
    EXPECT_FLOAT_EQ(length(b), 0.0f);
    bench.step();
    EXPECT_FLOAT_EQ(length(b), 10.0f) << "growing from the next frame";
    // One frame of growth has passed, so 31 more make 320 px and put the tip at 320 + 320 = 640,
    // the last position that counts as on the screen.
    bench.step(31);
    EXPECT_EQ(b->state, 0) << "a tip at x 640 is still on the screen";
    bench.step();
    EXPECT_FLOAT_EQ(length(b), 330.0f);
    EXPECT_EQ(b->state, 1) << "the tip passed x 640";
    bench.step(20);
    EXPECT_FLOAT_EQ(length(b), 330.0f) << "held while the segment cools";
    // 330 px at one box per 10 px is 33, plus the one at the tip.
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, b), 34) << "every 10 px and one at the tip";
}

TEST_F(Guardian7BeamTest, ACoolDownThatEndsDuringTheChargeTakesTheBeamAway)
{
    Task* b = beam(320.0f, 240.0f, 0.0f);
    bench.step(10);
    // The charge needs 45 frames and only 10 have run, so there is no beam yet to fly on and the
    // task ends instead of detaching.
    arms->work[COOL] = 0;
    EXPECT_EQ(bench.frames_until_end(b, 3), 1);
    EXPECT_EQ(arms->work[GUARDIAN7_ARMS_WORK_FIRED], 0) << "its place in the volley given back";
}

TEST_F(Guardian7BeamTest, TerrainStopsItOnlyInsideItsWindow)
{
    wall(40, 42);  // x 400..419
    const struct {
        float y;
        bool struck;
        // At y 240 the beam stops at the wall's near face, 400 - 320 = 80 px. At y 420 it crosses
        // the same wall and grows to 330 px, as it would in an empty room.
        float length;
    } cases[] = {{240.0f, true, 80.0f}, {420.0f, false, 330.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        Task* b = beam(320.0f, c.y, 0.0f, 0);
        bench.step(40);
        EXPECT_EQ(b->state, 1);
        EXPECT_FLOAT_EQ(length(b), c.length);
        const std::vector<Task*> impacts = ObjectBench::made_by(guardian7_impact_create);
        EXPECT_EQ(impacts.size(), c.struck ? 1u : 0u);
        if (c.struck) {
            EXPECT_FLOAT_EQ(impacts[0]->x, 400.0f);
            EXPECT_FLOAT_EQ(impacts[0]->y, 240.0f);
        }
        // Both cases share one bench, so the beam and its impact are removed before the next case
        // counts impacts again.
        task_kill(b);
        for (Task* i : impacts)
            task_kill_with_destroy(i);
    }
}

TEST_F(Guardian7BeamTest, DetachedItFliesOnShrinksAndGivesItsPlaceBackAsItEnds)
{
    Task* b = beam(100.0f, 240.0f, 0.0f, 0);
    bench.step(10);
    ASSERT_FLOAT_EQ(length(b), 100.0f);
    arms->work[COOL] = 0;
    bench.step();
    EXPECT_EQ(b->state, 2);
    // Once detached, the start moves 10 px a frame and the length stays, so the whole beam
    // travels: from 100 to 110 here, with the tip at 210.
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_BEAM_FLOAT_START_X], 110.0f);
    EXPECT_FLOAT_EQ(length(b), 100.0f);
    // Its tip leaves the screen: it shrinks from its tail.
    while (b->state == 2)
        bench.step();
    EXPECT_EQ(b->state, 3);
    EXPECT_EQ(arms->work[GUARDIAN7_ARMS_WORK_FIRED], 1) << "not when it was fired or detached";
    const int lived = bench.frames_until_end(b, 30);
    EXPECT_EQ(lived, 11);
    EXPECT_EQ(arms->work[GUARDIAN7_ARMS_WORK_FIRED], 0);
    // Never below 0.
    Task* other = beam(100.0f, 240.0f, 0.0f, 0);
    // The count is already 0, so giving back one more place would make it -1 if it were not held
    // at 0. The kill that runs the destroy step is used because the place is given back there.
    task_kill_with_destroy(other);
    EXPECT_EQ(arms->work[GUARDIAN7_ARMS_WORK_FIRED], 0);
}

TEST_F(Guardian7BeamTest, AnArmsPartGoneDetachesTheBeam)
{
    Task* b = beam(100.0f, 240.0f, 0.0f, 0);
    bench.step(5);
    task_kill(arms);
    bench.step();
    EXPECT_EQ(b->state, 2);
    // The beam drops its pointer as it detaches, so later frames don't read the cool-down of a
    // task that has ended.
    EXPECT_EQ(b->ptrs[0], nullptr);
}

TEST_F(Guardian7BeamTest, TheImpactsSparksStartTwoFramesApartAndEndAfterTheBeam)
{
    Task* b = beam(100.0f, 240.0f, 0.0f, 0);
    Task* impact = bench.spawn(17, guardian7_impact_create, {.ptrs = {b}, .x = 200.0f, .y = 200.0f});
    EXPECT_EQ(heard(9), 1);
    std::vector<int32_t> live;
    for (int f = 0; f < 16; f++) {
        bench.step();
        live.push_back(impact->work[2]);
    }
    // live[f] is the count after frame f + 1. With a new spark each second frame it is 1 + f / 2,
    // so index 14 gives 8.
    EXPECT_EQ(live[0], 1);
    EXPECT_EQ(live[2], 2);
    EXPECT_EQ(live[14], 8);
    const SubSlotPool* pool = static_cast<SubSlotPool*>(impact->ptrs[1]);
    for (int i = 0; i < pool->count; i++) {
        EXPECT_GE(pool->slots[i].floats[0], -10.0f);
        EXPECT_LE(pool->slots[i].floats[0], 10.0f);
        EXPECT_LE(pool->slots[i].floats[1], 0.0f) << "rising";
        EXPECT_LE(pool->slots[i].floats[2], -0.87f);
        EXPECT_GE(pool->slots[i].floats[2], -5.0f * 0.87f);
    }
    // A spark's run is over within 15 frames, as the end of this test shows, so an impact still
    // alive after 40 more must have restarted its sparks.
    bench.step(40);
    EXPECT_TRUE(TaskRef(impact).alive()) << "restarting while the beam lives";
    task_kill(b);
    const int lived = bench.frames_until_end(impact, 40);
    EXPECT_GT(lived, 0);
    EXPECT_LE(lived, 15) << "each spark ends its run, then the impact";
}

struct Guardian7BeamDrawTest : Guardian7BeamTest {
    // Set in the constructor because the test framework runs SetUp after it, so the set-up already
    // finds the flag.
    Guardian7BeamDrawTest() { device = true; }
    size_t beam_quads() const
    {
        // The beam's draw is told from the others by its blend and texture together. A frame
        // without such a draw gives 0.
        for (const BenchDraw& d : bench.draws())
            if (d.blend == 4 && d.texture == "b00.png")
                return d.quad_count();
        return 0;
    }
};

TEST_F(Guardian7BeamDrawTest, TheFlareShowsAtTheTipUntilTheBeamDetaches)
{
    Task* b = beam(100.0f, 240.0f, 0.0f, 0);
    bench.step();
    EXPECT_EQ(beam_quads(), 2u) << "flare and beam";
    // Ending the cool-down detaches the beam in the next frame, which takes the flare's quad away
    // and leaves the beam's own.
    arms->work[COOL] = 0;
    bench.step();
    EXPECT_EQ(b->state, 2);
    EXPECT_EQ(beam_quads(), 1u);
}

}  // namespace
