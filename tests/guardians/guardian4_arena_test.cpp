// Guardian 4's controller and shaft: the arena's making, the scroll and its wrap,
// the walls, stubs and floor, the hazard, the push of a hanging player, the
// backdrop's layers, the dynamic-only terrain, and what happens when the pool or
// the map falls short.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/subslot.h"
#include "guardians/guardian4_fixture.h"
#include "input/bindings.h"
#include "player/player_hazard.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/player_record.h"
#include "world/solid.h"
#include "world/tilegfx.h"

namespace {

struct Guardian4ArenaTest : Guardian4Test {};
struct Guardian4ArenaDrawTest : Guardian4Test {
    Guardian4ArenaDrawTest() { device = true; }
};

// Looks up one slot of the pool held in a task's pointer table. A missing pool, an index past the
// count and an inactive slot give null, so a test can ask whether a copy exists.
SubSlot* copy(Task* t, int ptr, int i)
{
    auto* pool = static_cast<SubSlotPool*>(t->ptrs[ptr]);
    return pool && i < pool->count && pool->slots[i].active ? &pool->slots[i] : nullptr;
}

Task* hazard()
{
    const std::vector<Task*> h = ObjectBench::made_by(player_hazard_create);
    return h.empty() ? nullptr : h[0];
}

TEST_F(Guardian4ArenaTest, TheControllersFirstAfterHitMakesTheShaftAndTheShaftTheArena)
{
    // These three start at the opposite of what the create call must leave behind, so the checks
    // after the spawn show a real change: both bits cleared and the lock mask turned from 0 to -1.
    flag_words[2] |= 0x80000u;
    flag_words[1] |= 0x100u;
    input_lock_mask = 0;
    Task* c = bench.spawn(15, guardian4_create, {.ints = gate});
    EXPECT_EQ(c->life, 0);
    EXPECT_EQ(flag_words[2] & 0x80000u, 0u);
    EXPECT_EQ(flag_words[1] & 0x100u, 0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(c->draw_fn, nullptr);
    bench.step();
    ASSERT_EQ(c->state, GUARDIAN4_CTL_FIGHT);
    Task* s = shaft(c);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(c->work[GUARDIAN4_CTL_WORK_SHAFT_SERIAL], int32_t(s->serial));
    EXPECT_EQ(s->list, 3);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(s->ints[i], gate[size_t(i)]) << i;
    EXPECT_EQ(s->state, GUARDIAN4_SHAFT_CREATED);
    EXPECT_FLOAT_EQ(s->floats[GUARDIAN4_SHAFT_FLOAT_TARGET], 1.5f);
    EXPECT_EQ(s->work[GUARDIAN4_SHAFT_WORK_FIGHT], 1);

    Task* b = body();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->list, 4);
    EXPECT_FLOAT_EQ(b->y, 620.0f);
    EXPECT_EQ(ObjectBench::only(guardian4_walls_create)->list, 4);
    EXPECT_EQ(ObjectBench::only(guardian4_backdrop_create)->list, 4);
    // Eight ledges, side 0 at x 100 and side 1 at 380, 160 apart from y -40.
    const std::vector<Task*> ledges = ObjectBench::made_by(guardian4_ledge_create);
    ASSERT_EQ(ledges.size(), 8u);
    int at[2][4] = {};
    for (const Task* l : ledges) {
        const int side = l->ints[GUARDIAN4_LEDGE_INT_SIDE];
        EXPECT_FLOAT_EQ(l->x, side == 0 ? 100.0f : 380.0f);
        // Turns the height back into a row number: y 280 gives (280 + 40) / 160 = 2. The
        // conversion drops any fraction, so the next line rebuilds the height from the row and
        // catches a ledge standing off the grid.
        const int row = int(l->y + 40.0f) / 160;
        EXPECT_FLOAT_EQ(l->y, -40.0f + 160.0f * float(row));
        at[side][row]++;
    }
    for (auto& side : at)
        for (int n : side)
            EXPECT_EQ(n, 1);

    bench.step();
    EXPECT_EQ(s->state, GUARDIAN4_SHAFT_WAITING);
    EXPECT_NE(flag_words[2] & 0x4000u, 0u) << "only the arena's boxes are ground";
    EXPECT_EQ(game_flags[2881], 1) << "the body sets flag p16 to p17";
    bench.step(3);
    EXPECT_EQ(c->state, GUARDIAN4_CTL_FIGHT) << "one shaft only";
    EXPECT_EQ(ObjectBench::made_by(guardian4_shaft_create).size(), 1u);
}

// The speed is added to the float position, and the step is the whole part of that sum minus the
// whole part stored before; the wrap by 960 comes after. From 955.5 at speed 7 the sum is 962.5,
// so the step is 962 - 955 = 7 and the stored whole becomes 2. Taken after the wrap, the step
// would be 2 - 955.
TEST_F(Guardian4ArenaTest, TheScrollWrapsAt960WithTheStepTakenFromTheUnwrappedValue)
{
    Task* s = fighting_shaft(0.0f);
    const Task* walls = ObjectBench::only(guardian4_walls_create);
    // The first copy stands at the whole position up to 480 and 960 higher beyond that; the second
    // stands 480 above the position. So 600 gives 600 - 960 = -360 and 600 - 480 = 120, while 480
    // itself still gives 480 and 0.
    const struct {
        float position;
        float speed;
        int32_t step, whole;
        float first_copy, second_copy;
    } cases[] = {
        {0.0f, 0.0f, 0, 0, 0.0f, -480.0f},        {599.5f, 0.5f, 1, 600, -360.0f, 120.0f},
        {478.0f, 2.5f, 2, 480, 480.0f, 0.0f},     {955.5f, 7.0f, 7, 2, 2.0f, -478.0f},
        {959.0f, 1.25f, 1, 0, 0.0f, -480.0f},     {100.2f, 0.9f, 1, 101, 101.0f, -379.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The float position and its stored whole part must be set together. If the whole part
        // stayed at the previous case's value, such as 480 before 955.5, the step would come out
        // as 962 - 480 = 482 instead of 7.
        s->floats[GUARDIAN4_SHAFT_FLOAT_POSITION] = c.position;
        s->work[GUARDIAN4_SHAFT_WORK_POSITION] = int32_t(c.position);
        s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = c.speed;
        std::vector<float> ledge_y;
        for (const Task* l : ObjectBench::made_by(guardian4_ledge_create))
            ledge_y.push_back(l->y);
        bench.step();
        EXPECT_EQ(s->work[GUARDIAN4_SHAFT_WORK_STEP], c.step);
        EXPECT_FLOAT_EQ(s->floats[GUARDIAN4_SHAFT_FLOAT_STEP], float(c.step));
        EXPECT_EQ(s->work[GUARDIAN4_SHAFT_WORK_POSITION], c.whole);
        EXPECT_FLOAT_EQ(copy(s, GUARDIAN4_SHAFT_PTR_POOL, 0)->y, c.first_copy);
        EXPECT_FLOAT_EQ(copy(s, GUARDIAN4_SHAFT_PTR_POOL, 1)->y, c.second_copy);
        EXPECT_FLOAT_EQ(copy(const_cast<Task*>(walls), GUARDIAN4_WALLS_PTR_POOL, 0)->y, c.first_copy);
        EXPECT_FLOAT_EQ(arena_drift.y, c.speed);
        EXPECT_FLOAT_EQ(arena_drift.x, 0.0f);
        // Every ledge moved by the step (or wrapped 640 up).
        const std::vector<Task*> ledges = ObjectBench::made_by(guardian4_ledge_create);
        for (size_t i = 0; i < ledges.size(); i++) {
            // A wrap of 640 is four rows of 160, so a ledge that goes round lands on the same
            // grid. The heights and steps here are whole numbers, which floats hold exactly, so
            // the comparison needs no tolerance.
            const float moved = ledges[i]->y - ledge_y[i];
            EXPECT_TRUE(moved == float(c.step) || moved == float(c.step) - 640.0f) << moved;
        }
    }
}

TEST_F(Guardian4ArenaTest, WhileWaitingNothingScrollsThoughTheSpeedDrifts)
{
    Task* s = shaft(controller());
    bench.step();
    ASSERT_EQ(s->state, GUARDIAN4_SHAFT_WAITING);
    // With the body's update replaced nothing brakes the shaft, so the speed of 3 set next stays
    // as it is and reaches arena_drift unchanged, while position and step remain at 0.
    body()->update_fn = [](Task*) { return true; };
    s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = 3.0f;
    bench.step(2);
    EXPECT_FLOAT_EQ(s->floats[GUARDIAN4_SHAFT_FLOAT_POSITION], 0.0f);
    EXPECT_FLOAT_EQ(s->floats[GUARDIAN4_SHAFT_FLOAT_STEP], 0.0f);
    EXPECT_FLOAT_EQ(arena_drift.y, 3.0f);
}

TEST_F(Guardian4ArenaTest, WallsCarryTheSpeedTheFloorStandsOnlyInTheFightAndStubsStopAtTheLimit)
{
    Task* s = fighting_shaft(2.0f);
    const Task* walls = ObjectBench::only(guardian4_walls_create);
    // A stub's height is the position minus 120 plus a multiple of 160. Position 0 gives -120, 40,
    // 200 and 360, of which the first is too high to count; position 600 lies 120 past a multiple
    // of 160, so its stubs start at 0.
    const struct {
        int32_t state;
        float position;
        bool floor;
        std::vector<float> stubs;
    } cases[] = {
        {GUARDIAN4_SHAFT_FIGHT, 0.0f, true, {40.0f, 200.0f, 360.0f}},
        {GUARDIAN4_SHAFT_DEFEAT, 0.0f, false, {40.0f, 200.0f, 360.0f}},
        // At 70 the stubs stand at -50 (too high), 110, 270 and 430: the last
        // only below the defeat's limit.
        {GUARDIAN4_SHAFT_FIGHT, 70.0f, true, {110.0f, 270.0f}},
        {GUARDIAN4_SHAFT_DEFEAT, 70.0f, false, {110.0f, 270.0f, 430.0f}},
        {GUARDIAN4_SHAFT_END, 600.0f, false, {0.0f, 160.0f, 320.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        s->state = c.state;
        s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = 2.0f;
        // The case is entered one step early: with speed 2 and both forms of the position set back
        // by 2, the update itself arrives at the wanted position. For position 0 this means
        // starting from -2.
        s->floats[GUARDIAN4_SHAFT_FLOAT_POSITION] = c.position - 2.0f;
        s->work[GUARDIAN4_SHAFT_WORK_POSITION] = int32_t(c.position) - 2;
        step_boxes();
        const std::vector<Box> own = boxes_of(s);
        ASSERT_EQ(own.size(), c.floor ? 3u : 2u);
        EXPECT_FLOAT_EQ(own[0].x, 0.0f);
        EXPECT_FLOAT_EQ(own[1].x, 610.0f);
        for (int i = 0; i < 2; i++) {
            EXPECT_FLOAT_EQ(own[i].w, 29.0f);
            EXPECT_FLOAT_EQ(own[i].h, 480.0f);
            EXPECT_EQ(own[i].kind, 11);
            EXPECT_FLOAT_EQ(own[i].carry_y, s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED]);
        }
        if (c.floor) {
            EXPECT_FLOAT_EQ(own[2].y, 460.0f);
            EXPECT_FLOAT_EQ(own[2].w, 640.0f);
            EXPECT_FLOAT_EQ(own[2].h, 40.0f);
            EXPECT_EQ(own[2].kind, 0);
            EXPECT_FLOAT_EQ(own[2].carry_y, 0.0f);
        }
        const std::vector<Box> stubs = boxes_of(walls);
        // Stubs come in pairs from the top down, the left one at 2 * i and the right one at 2 * i
        // + 1, so the box count is twice the number of heights.
        ASSERT_EQ(stubs.size(), c.stubs.size() * 2);
        for (size_t i = 0; i < c.stubs.size(); i++) {
            EXPECT_FLOAT_EQ(stubs[2 * i].x, 10.0f);
            EXPECT_FLOAT_EQ(stubs[2 * i + 1].x, 530.0f);
            EXPECT_FLOAT_EQ(stubs[2 * i].y, c.stubs[i]);
            EXPECT_FLOAT_EQ(stubs[2 * i].w, 99.0f);
            EXPECT_FLOAT_EQ(stubs[2 * i].h, 20.0f);
            EXPECT_EQ(stubs[2 * i].kind, 11);
        }
    }
}

TEST_F(Guardian4ArenaTest, TheHazardLivesOnlyWhileTheFightRunsAndThePlayerStaysBelow370)
{
    Task* s = fighting_shaft(0.0f);
    Task* p = bench.player_stand_in();
    bench.player_move(300, 300);
    bench.step();
    EXPECT_EQ(hazard(), nullptr);
    // Heights grow downward, so staying below 370 means a larger y. The limit is strict: 371
    // brings the hazard, while 370 itself ends it.
    bench.player_move(300, 371);
    bench.step();
    Task* h = hazard();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->list, 16);
    EXPECT_EQ(h->ints[HAZARD_INT_PERIOD], 5);
    EXPECT_EQ(h->ints[HAZARD_INT_KIND], HAZARD_TIMED);
    EXPECT_EQ(h->ints[HAZARD_INT_DRAIN], 4);
    EXPECT_EQ(s->work[GUARDIAN4_SHAFT_WORK_HAZARD_SERIAL], int32_t(h->serial));
    bench.step();
    EXPECT_EQ(hazard(), h) << "one hazard while the player stays low";

    // Climbing to 370 ends it in that frame.
    bench.player_move(300, 370);
    bench.step();
    EXPECT_EQ(hazard(), nullptr);
    EXPECT_EQ(s->ptrs[GUARDIAN4_SHAFT_PTR_HAZARD], nullptr);

    // Without a living player, or once the fight is over, none.
    bench.player_move(300, 400);
    bench.step();
    ASSERT_NE(hazard(), nullptr);
    // Each way of losing the hazard is tried from a frame in which it exists. The condition is
    // restored and a new hazard awaited between the tries, so a null result points to the one
    // thing just changed.
    p->life = 0;
    bench.step();
    EXPECT_EQ(hazard(), nullptr);
    p->life = 32;
    bench.step();
    ASSERT_NE(hazard(), nullptr);
    s->work[GUARDIAN4_SHAFT_WORK_FIGHT] = 0;
    bench.step();
    EXPECT_EQ(hazard(), nullptr);
    s->work[GUARDIAN4_SHAFT_WORK_FIGHT] = 1;
    bench.step();
    ASSERT_NE(hazard(), nullptr);
    bench.player_forget();
    bench.step();
    EXPECT_EQ(hazard(), nullptr) << "no valid player, no hazard";
}

TEST_F(Guardian4ArenaTest, TheShaftsEndTakesTheHazardAndTheDriftWithIt)
{
    Task* s = fighting_shaft(2.0f);
    bench.player_move(300, 420);
    bench.step();
    ASSERT_NE(hazard(), nullptr);
    // The hazard and the drift must be gone as soon as the kill returns, before any further step;
    // the arena's other tasks are looked for after one more step.
    task_kill_with_destroy(s);
    EXPECT_EQ(hazard(), nullptr);
    EXPECT_FLOAT_EQ(arena_drift.y, 0.0f);
    bench.step();
    EXPECT_EQ(ObjectBench::made_by(guardian4_walls_create).size(), 0u);
    EXPECT_EQ(ObjectBench::made_by(guardian4_backdrop_create).size(), 0u);
    EXPECT_EQ(ObjectBench::made_by(guardian4_ledge_create).size(), 0u);
    EXPECT_EQ(ObjectBench::made_by(guardian4_body_create).size(), 0u);
}

TEST_F(Guardian4ArenaTest, APlayerHangingOnAWallIsPushedDownByTheSpeedToAtMost412)
{
    Task* s = fighting_shaft(5.0f);
    Task* p = bench.player_stand_in();
    // The new height is the old one plus the speed, capped at 412: 300 + 5 = 305, while 410 + 5 =
    // 415 is cut to 412. A player already at 412 stays there, and one on the ground is not moved
    // at all.
    const struct {
        int32_t state;
        float y, expected;
    } cases[] = {
        {PLAYER_CLING_LEFT, 300.0f, 305.0f}, {PLAYER_CLING_RIGHT, 410.0f, 412.0f},
        {PLAYER_CLING_LEFT, 412.0f, 412.0f}, {PLAYER_GROUND, 300.0f, 300.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = 5.0f;
        bench.player_move(300, c.y);
        p->update_fn = [](Task*) { return true; };
        p->state = c.state;
        bench.step();
        EXPECT_FLOAT_EQ(p->y, c.expected);
        if (c.state != PLAYER_GROUND)
            EXPECT_FLOAT_EQ(p->base_y, c.expected);
    }
}

TEST_F(Guardian4ArenaTest, TheBackdropScrollsByItsSharesAndItsTopLayerGoesForGoodPast480)
{
    Task* s = fighting_shaft(10.0f);
    Task* d = ObjectBench::only(guardian4_backdrop_create);
    EXPECT_FLOAT_EQ(d->floats[0], -270.0f);
    EXPECT_FLOAT_EQ(d->floats[1], -340.0f);
    EXPECT_FLOAT_EQ(d->floats[2], -400.0f);
    // The shaft moves 10 in this step, and the three layers take shares of 0.5, 0.65 and 0.8 of
    // it: 5, 6.5 and 8.
    bench.step();
    EXPECT_FLOAT_EQ(d->floats[0], -265.0f);
    EXPECT_FLOAT_EQ(d->floats[1], -333.5f);
    EXPECT_FLOAT_EQ(d->floats[2], -392.0f);
    EXPECT_FLOAT_EQ(copy(d, GUARDIAN4_BACKDROP_PTR_POOL_FIRST + 1, 0)->y, -265.0f);
    EXPECT_FLOAT_EQ(copy(d, GUARDIAN4_BACKDROP_PTR_POOL_FIRST + 1, 1)->y, -745.0f);
    EXPECT_FLOAT_EQ(copy(d, GUARDIAN4_BACKDROP_PTR_POOL_FIRST + 4, 0)->y, 10.0f) << "the top layer follows";
    EXPECT_FLOAT_EQ(copy(d, GUARDIAN4_BACKDROP_PTR_POOL_FIRST, 0)->y, 0.0f) << "the far layer stands";

    // A layer's position wraps by 960 above 960.
    d->floats[2] = 955.0f;
    bench.step();
    EXPECT_FLOAT_EQ(d->floats[2], 3.0f);

    s->floats[GUARDIAN4_SHAFT_FLOAT_POSITION] = 475.0f;
    s->work[GUARDIAN4_SHAFT_WORK_POSITION] = 475;
    bench.step();
    EXPECT_EQ(d->state, GUARDIAN4_BACKDROP_TOP_GONE);
    // Later wraps do not bring it back.
    s->floats[GUARDIAN4_SHAFT_FLOAT_POSITION] = 955.0f;
    s->work[GUARDIAN4_SHAFT_WORK_POSITION] = 955;
    // The position runs from 955 to 965, wraps to 5 and goes on to 25, back under the 480 at which
    // the top layer went; the state must still say it is gone.
    bench.step(3);
    EXPECT_LT(s->floats[GUARDIAN4_SHAFT_FLOAT_POSITION], 480.0f);
    EXPECT_EQ(d->state, GUARDIAN4_BACKDROP_TOP_GONE);
}

TEST_F(Guardian4ArenaTest, OnlyTheArenasBoxesAreGroundTheMapsCellsAreIgnored)
{
    bench.show_room(R"(
################################
################################
)", {}, 0, 30);
    // The cell must be solid before the shaft exists; otherwise the 0 read at the same point
    // afterwards would prove nothing.
    ASSERT_NE(coll_cell_at(100.0f, 305.0f), 0);
    Task* s = shaft(controller());
    bench.step();
    ASSERT_EQ(s->state, GUARDIAN4_SHAFT_WAITING);
    EXPECT_EQ(coll_cell_at(100.0f, 305.0f), 0);
}

TEST_F(Guardian4ArenaTest, AShaftOrBodyThePoolCannotGiveEndsTheFightUnbeaten)
{
    for (bool no_shaft : {true, false}) {
        SCOPED_TRACE(no_shaft);
        // The controller is spawned before the slots are filled, so it has its own place and the
        // shortage strikes what comes later: the shaft itself, or the body that follows it.
        Task* c = bench.spawn(15, guardian4_create, {.ints = gate});
        // Room for the shaft alone, or for nothing.
        ObjectBench::fill_screen_slots(no_shaft ? 0 : 1);
        // The after-hit asks for the shaft, the next update gives up.
        EXPECT_EQ(bench.frames_until_end(c, 5), 2);
        // The controller begins with life 0, so an end at 1 tells the unbeaten fight apart.
        EXPECT_EQ(c->life, 1);
        restart();
    }
}

TEST_F(Guardian4ArenaTest, MissingRoomsOfTheMapAreLeftEmpty)
{
    map.field.room_count = 2;  // only the curtain and the shaft
    Task* s = shaft(controller());
    EXPECT_NE(copy(s, GUARDIAN4_SHAFT_PTR_POOL, 0), nullptr);
    const Task* walls = ObjectBench::only(guardian4_walls_create);
    EXPECT_EQ(copy(const_cast<Task*>(walls), GUARDIAN4_WALLS_PTR_POOL, 0), nullptr);
    bench.step(3);
    EXPECT_EQ(s->state, GUARDIAN4_SHAFT_WAITING);
}

TEST_F(Guardian4ArenaDrawTest, ARoomsHeaderByteDrawsItFromTheGuardianPictureElseFromTheAreaPicture)
{
    for (uint8_t header : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(header));
        for (RoomMap& r : map.rooms)
            r.header = header;
        Task* s = shaft(controller());
        bench.step();
        ASSERT_EQ(s->state, GUARDIAN4_SHAFT_WAITING);
        // Only the tile layers could draw from the area picture.
        int from_area = 0;
        // Adds 1 for each draw from the area picture. The lower bound of 7 is two copies of the
        // shaft, two of the walls and at least three draws from the far layers.
        for (const BenchDraw& d : bench.draws())
            from_area += d.texture == "map00_1.png";
        if (header)
            EXPECT_EQ(from_area, 0);
        else
            EXPECT_GE(from_area, 7) << "the shaft's two copies, the walls' two and the far layers";
        restart();
    }
}

}  // namespace
