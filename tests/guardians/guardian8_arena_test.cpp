// The final guardian's arena: the scenery drawers' bands and their fade, the
// door halves' opening, spin-away and return, and the rising floor.
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "guardians/guardian8_fixture.h"
#include "support/guardian8_map.h"
#include "world/bossroom_state.h"

namespace {

// Tests point the shared boss_map at a map they own, either this member or a local one. TearDown
// clears it before the base teardown, so no later test is left with a pointer into a destroyed
// fixture.
struct Guardian8ArenaTest : Guardian8Test {
    Guardian8Map map;
    void TearDown() override
    {
        boss_map = nullptr;
        Guardian8Test::TearDown();
    }
    // Side 0 is the left half and side 1 the right. The controller goes in as pointer 0, as it
    // does for the floor and the carrier.
    Task* half(Task* c, int side) { return bench.spawn(16, guardian8_door_half_create, {.ints = {side}, .ptrs = {c}}); }
};

struct Guardian8SceneryDrawTest : Guardian8ArenaTest {
    Guardian8SceneryDrawTest() { device = true; }
    // The children drawn in the last frame, by their quad counts (child i has
    // i + 1 tiles), and the texture stage of each.
    std::vector<int> drawn(std::set<int>* stages = nullptr) const
    {
        std::vector<int> out;
        for (const BenchDraw& d : bench.draws()) {
            if (d.stage == 3)
                continue;  // the backdrop
            // A draw of 13 quads is child 12, so one missing or doubled child shows up by its own
            // number rather than as a wrong total.
            out.push_back(int(d.quad_count()) - 1);
            // Stages are added to the caller's set, which is not emptied here. A test that looks
            // at a second frame has to clear the set first.
            if (stages)
                stages->insert(d.stage);
        }
        // The drawers' order within a frame is not under test, so the list is sorted before it is
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct BandCase {
    int children;
    std::vector<int> drawn;
};

TEST_F(Guardian8SceneryDrawTest, TheDrawersShareRoomZerosChildrenInBandsLeavingOutEleven)
{
    // The counts sit at the edges of the bands. With 18 children 17 are drawn, child 11 being the
    // gap; with 14 the last one drawn is 13, and with 11 the list stops at 10, just before the
    // gap.
    const BandCase cases[] = {
        {18, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17}},
        {14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}},  // the front drawer has nothing
        {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},          // the middle one idles
        {0, {}},
    };
    for (const BandCase& k : cases) {
        SCOPED_TRACE(k.children);
        Guardian8Map m(k.children);
        boss_map = &m.field;
        Task* c = controller_in(GUARDIAN8_DECISION);
        bench.step();
        EXPECT_EQ(drawn(), k.drawn);
        // The controller is killed and two frames run while this case's map is still alive, so
        // that its drawers do not add to the next case's draws.
        task_kill_with_destroy(c);
        bench.step(2);
    }
}

TEST_F(Guardian8SceneryDrawTest, AGuardianMapWithoutRoomsDrawsNothing)
{
    // Two ways of having no room are covered: a map whose room count is zero, then no map at all.
    // Both must be caught before room zero is read.
    map.field.room_count = 0;
    boss_map = &map.field;
    controller_in(GUARDIAN8_DECISION);
    bench.step();
    EXPECT_TRUE(drawn().empty());
    boss_map = nullptr;
    controller_in(GUARDIAN8_DECISION);
    bench.step();
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Guardian8SceneryDrawTest, TheSceneryDarkensAndFadesOver51FramesFromStateThreeOrFive)
{
    for (int32_t state : {GUARDIAN8_TRANSFORM, GUARDIAN8_SECOND_FORM}) {
        SCOPED_TRACE(state);
        boss_map = &map.field;
        Task* c = controller_in(GUARDIAN8_DECISION);
        bench.step();
        std::set<int> stages;
        drawn(&stages);
        EXPECT_EQ(stages, std::set<int>{2});
        c->state = state;
        c->work[GUARDIAN8_WORK_SIGNAL] = 0;
        // The controller stands in as its own child. Each pointer is paired with a serial, so both
        // serials are set to the controller's own for the links to count as live.
        c->ptrs[GUARDIAN8_PTR_FIRST] = c->ptrs[GUARDIAN8_PTR_CHILD] = c;  // children that do not signal
        c->work[GUARDIAN8_WORK_FIRST_SERIAL] = c->work[GUARDIAN8_WORK_CHILD_SERIAL] = int32_t(c->serial);
        Task* back = ObjectBench::only(guardian8_scenery_back_create);
        // After these two frames the fade has taken one step of 5: red has risen from 0 to 5 and
        // alpha has fallen from 255 to 250.
        bench.step(2);
        stages.clear();
        drawn(&stages);
        EXPECT_EQ(stages, std::set<int>{4}) << "the raised colour darkens the tiles";
        EXPECT_EQ(back->sprite.corner_colours[0][0], 5);
        EXPECT_EQ(back->sprite.corner_colours[0][3], 250);
        // Alpha 250 falling by 5 needs 50 more steps to reach zero, and the task is gone at the
        // 51st counted frame.
        EXPECT_EQ(bench.frames_until_end(back, 60), 51);
        bench.step();
        EXPECT_EQ(ObjectBench::count_made_by(guardian8_scenery_mid_create), 0);
        EXPECT_EQ(ObjectBench::count_made_by(guardian8_scenery_front_create), 0);
        task_kill_with_destroy(c);
        bench.step(2);
    }
}

TEST_F(Guardian8ArenaTest, TheScenerySurvivesTheUnbeatenEnd)
{
    boss_map = &map.field;
    controller_waiting(GUARDIAN8_UNBEATEN);
    // Sixty frames is longer than the 51-frame fade, so a fade begun by mistake would have ended
    // the drawer by now.
    bench.step(60);
    EXPECT_EQ(ObjectBench::only(guardian8_scenery_back_create)->state, 0);
}

TEST_F(Guardian8ArenaTest, TheHalvesSlideTwentyPixelsIn160FramesTrembling)
{
    boss_map = &map.field;
    bench.scroll_to(0.0f, 0.0f);
    Task* c = controller_waiting(GUARDIAN8_FIRST_FORM);
    Task* h[2] = {half(c, 0), half(c, 1)};
    EXPECT_FLOAT_EQ(h[0]->x, 160.0f);
    EXPECT_FLOAT_EQ(h[1]->x, 360.0f);
    EXPECT_FLOAT_EQ(h[0]->y, 80.0f);
    EXPECT_EQ(h[0]->layer, 1);
    EXPECT_EQ(h[1]->layer, 2);
    bench.step(5);
    EXPECT_FLOAT_EQ(h[0]->x, 160.0f) << "closed until the first form opens them";
    // The test sets state 1 itself, taking the part of the first form, which is not spawned here.
    for (Task* t : h)
        t->state = 1;
    std::vector<float> tremble;
    for (int n = 0; n < 4; n++) {
        bench.step();
        tremble.push_back(h[0]->floats[5]);
    }
    EXPECT_EQ(tremble, (std::vector<float>{-1.0f, 0.0f, -2.0f, 0.0f}));
    // With the four frames above this makes 160. Twenty pixels over 160 frames is 0.125 a frame,
    // the left half going from 160 to 140 and the right from 360 to 380.
    bench.step(156);
    EXPECT_FLOAT_EQ(h[0]->x, 140.0f);
    EXPECT_FLOAT_EQ(h[1]->x, 380.0f);
    EXPECT_EQ(h[0]->state, 1);
    // Frame 161 only changes the state; the position stays where the slide left it.
    bench.step();
    EXPECT_EQ(h[0]->state, 2);
    EXPECT_FLOAT_EQ(h[0]->x, 140.0f);
    EXPECT_FLOAT_EQ(h[0]->floats[5], -1.0f) << "the tremble keeps its last value";
    EXPECT_EQ(heard(96), 0) << "the halves are silent";
}

TEST_F(Guardian8ArenaTest, TheHalvesSpinAwayHideAndComeBackOnlyWhenTold)
{
    boss_map = &map.field;
    bench.scroll_to(0.0f, 0.0f);
    Task* c = controller_waiting(GUARDIAN8_FIRST_FORM);
    Task* h[2] = {half(c, 0), half(c, 1)};
    for (Task* t : h)
        t->state = 1;
    // 160 frames of sliding and one more to reach state 2, the opened state from which the spin is
    // ordered.
    bench.step(161);
    for (Task* t : h)
        t->state = 3;
    bench.step();
    EXPECT_EQ(h[0]->state, 4);
    bench.step(10);
    EXPECT_FLOAT_EQ(h[0]->x, 140.0f) << "the left half waits 10 frames";
    // The pull covers 0.035 of the distance to (320, 240), measured from a point 30 right of and
    // 330 below the half's position: 140 + 30 = 170 and 80 + 330 = 410. The first step therefore
    // lands on x 145.25 and y 74.05.
    bench.step();
    EXPECT_FLOAT_EQ(h[0]->x, 140.0f + 0.035f * (320.0f - 170.0f)) << "drawn toward the centre";
    EXPECT_FLOAT_EQ(h[0]->y, 80.0f + 0.035f * (240.0f - 410.0f));
    EXPECT_FLOAT_EQ(h[1]->x, 380.0f) << "the right half waits 20";
    int frames = 0;
    // Both halves are awaited because the right one starts 10 frames later. The cap turns a half
    // that never hides into a failure instead of a hang.
    while ((h[0]->state != 5 || h[1]->state != 5) && frames < 600) {
        bench.step();
        frames++;
    }
    ASSERT_LT(frames, 600);
    EXPECT_FLOAT_EQ(h[0]->x, 160.0f);
    EXPECT_FLOAT_EQ(h[0]->y, -480.0f);
    EXPECT_FLOAT_EQ(h[1]->x, 480.0f);
    EXPECT_FLOAT_EQ(h[1]->y, -720.0f);
    EXPECT_EQ(h[0]->draw_fn, nullptr);
    // Alpha is back at full while the half is hidden, so it is opaque when drawing resumes.
    EXPECT_EQ(h[0]->sprite.corner_colours[0][3], 255);
    bench.step(300);
    EXPECT_EQ(h[0]->state, 5) << "a hidden half never returns by itself";
    // State 6 is the order to return. One frame restores the opened place and the draw function
    // and goes back to state 2.
    for (Task* t : h)
        t->state = 6;
    bench.step();
    EXPECT_EQ(h[0]->state, 2);
    EXPECT_FLOAT_EQ(h[0]->x, 140.0f) << "back at its opened place";
    EXPECT_FLOAT_EQ(h[1]->x, 380.0f);
    EXPECT_FLOAT_EQ(h[0]->y, 80.0f);
    EXPECT_NE(h[0]->draw_fn, nullptr);
}

TEST_F(Guardian8ArenaTest, TheFloorRisesSettlesLetsGoThenFallsAndFades)
{
    boss_map = &map.field;
    bench.scroll_to(0.0f, 0.0f);
    Task* c = controller_waiting(GUARDIAN8_SECOND_FORM);
    Task* carrier = bench.spawn(15, guardian8_player_carrier_create, {.ptrs = {c}, .y = 310.0f});
    // The controller holds the carrier by pointer and serial, and both are filled in by hand so
    // that the floor can find it through the controller.
    c->ptrs[GUARDIAN8_PTR_CARRIER] = carrier;
    c->work[GUARDIAN8_WORK_CARRIER_SERIAL] = int32_t(carrier->serial);
    Task* f = bench.spawn(16, guardian8_floor_create, {.ptrs = {c}});
    EXPECT_FLOAT_EQ(f->y, 490.0f);
    bench.step(20);
    EXPECT_FLOAT_EQ(f->y, 490.0f);
    // The floor is now at 395.125, above its resting height of 420, so the loop below watches it
    // sink back and settle.
    bench.step(33);
    EXPECT_EQ(f->state, 1) << "33 frames of rising";
    EXPECT_NEAR(f->y, 490.0f - 94.875f, 1e-3f);
    int frames = 0;
    while (f->state == 1 && frames < 200) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(f->state, 2);
    EXPECT_FLOAT_EQ(f->y, 420.0f);
    EXPECT_EQ(c->ptrs[GUARDIAN8_PTR_CARRIER], nullptr);
    EXPECT_NE(carrier->state, 0) << "the carrier lets go";
    bench.step(100);
    EXPECT_EQ(f->state, 2) << "settled until the controller passes state 5";
    c->state = GUARDIAN8_THIRD_FORM;
    // The 17 frames of fading are 255 / 15. The length of the fall is approximate, hence the
    // tolerance of two frames.
    const int lived = bench.frames_until_end(f, 400);
    // About 80 frames to fall faster than 2, then 17 of fading by 15.
    EXPECT_NEAR(lived, 1 + 80 + 17, 2);
}

}  // namespace

namespace {

TEST_F(Guardian8ArenaTest, TheFirstFormSoundsEvery16FramesWhileTheHalvesOpenThenArms)
{
    boss_map = &map.field;
    Task* c = controller();
    bench.step();
    Task* f = ObjectBench::only(guardian8_first_form_create);
    // Nothing is set by hand here: the controller makes the first form, and that form opens the
    // halves itself.
    ASSERT_TRUE(run_to(f, 2, 400));
    EXPECT_EQ(heard(96), 10) << "one every 16 of the 160 frames it sees the left half moving";
    EXPECT_EQ(c->state, GUARDIAN8_FIRST_FORM);
    for (Task* h : ObjectBench::made_by(guardian8_door_half_create))
        EXPECT_EQ(h->state, 2);
}

}  // namespace

namespace {

TEST_F(Guardian8SceneryDrawTest, TheRisingFloorDrawsRoomThreeOnTheGuardianPicture)
{
    map.field.room_count = 4;
    boss_map = &map.field;
    // A count of four makes index 3 a valid room, while the empty room zero leaves the scenery
    // drawers without tiles. The single draw of 96 quads must then be the floor's.
    Guardian8Map none(0);  // room 0 empty: only the floor draws tiles
    none.field.room_count = 4;
    boss_map = &none.field;
    Task* c = controller_waiting(GUARDIAN8_SECOND_FORM);
    bench.spawn(16, guardian8_floor_create, {.ptrs = {c}});
    bench.step();
    std::vector<size_t> quads;
    std::vector<std::string> textures;
    for (const BenchDraw& d : bench.draws())
        if (d.stage != 3) {
            quads.push_back(d.quad_count());
            textures.push_back(d.texture);
        }
    EXPECT_EQ(quads, std::vector<size_t>{32 * 3});
    EXPECT_EQ(textures, std::vector<std::string>{"b00.png"});
}

}  // namespace
