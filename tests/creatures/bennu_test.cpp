// The bennu: speeds and periods by level, the walk with its turns and take-off
// draws, the rise, the flight with its bob, margins and gliding turns, the shots
// drawn on multiples of 35 and their fall, the blows a block deals only on the
// ground, and the cell it fades with.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/bennu.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "render/view.h"

namespace {

struct BennuTest : CreatureTest {
    size_t made = 0;
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(BENNU_SET, 19, 60, 80, 10, 0, 100);
    }
    // Standing on the floor at y 360 when walking (its feet at y + 80). p3 drop
    // kind 2, p4 life 3, p5 contact 4, p6 shot damage 6, p7 drop flag 0.
    Task* make(float x, float y, bool flying, int32_t facing, int32_t level = 0,
               std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place(
            {.type = 40, .params = {flying, facing, level, 2, 3, 4, 6, 0}, .actions = actions, .x = x, .y = y});
    }
    // Steps until the state leaves `state`; the updates it took (limit: give up).
    int steps_while(Task* t, int32_t state, int limit = 2000)
    {
        // Gives 0 when the task is not in that state to begin with. Reaching the limit returns the
        // limit, so callers check the state afterwards to tell a change from a timeout.
        int n = 0;
        while (t->state == state && n < limit) {
            bench.step();
            n++;
        }
        return n;
    }
    // The next take-off or shot draw of rng_below(10) gives v.
    void next_draw(int v) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, v))); }
    void kill_shots()
    {
        for (Task* s : ObjectBench::made_by(bennu_shot_create))
            task_kill(s);
    }
};

TEST_F(BennuTest, LevelSetsPeriodsAndSpeedsAndAFlyingPlacementStartsAirborneAtFrontDepth)
{
    // The ground period is 8 - 2 x level, the flight period 14 - 3 x level, and the speeds are
    // 0.24 and 0.75 times level + 1. Level 3 gives 2, 5, 0.96 and 3.0.
    const struct {
        int32_t level;
        int32_t ground, flight;
        float walk, fly;
    } levels[] = {
        {0, 8, 14, 0.24f, 0.75f}, {1, 6, 11, 0.48f, 1.5f}, {3, 2, 5, 0.96f, 3.0f}, {4, 0, 2, 1.2f, 3.75f},
        {6, -4, -4, float(0.24 * 7), float(0.75 * 7)},  // every cell lasts one update
    };
    for (const auto& c : levels) {
        for (bool flying : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << c.level << (flying ? " flying" : " walking"));
            // On the ground y 360 puts the feet at 440; a flying bird is placed clear of the
            // floor.
            Task* t = make(300, flying ? 200 : 360, flying, 1, c.level);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->work[BENNU_WORK_GROUND_PERIOD], c.ground);
            EXPECT_EQ(t->work[BENNU_WORK_FLIGHT_PERIOD], c.flight);
            EXPECT_FLOAT_EQ(t->floats[BENNU_FLOAT_WALK_SPEED], c.walk);
            EXPECT_FLOAT_EQ(t->floats[BENNU_FLOAT_FLY_SPEED], c.fly);
            EXPECT_EQ(t->life, 3);
            EXPECT_EQ(t->orient, 0x2000);
            EXPECT_EQ(t->layer, BENNU_LAYER);
            EXPECT_EQ(t->state, flying ? BENNU_FLYING : BENNU_WALKING);
            EXPECT_EQ(t->anim_seq, flying ? 7 : 0);
            // In flight x is moved 10 to the right and the offset is -10, so the sum stays at the
            // placed 300.
            EXPECT_EQ(t->x, flying ? 310.0f : 300.0f);
            EXPECT_EQ(t->floats[BENNU_FLOAT_OFFSET_X], flying ? -10.0f : 0.0f);
            EXPECT_EQ(t->depth, flying ? TEST_FRONT_DEPTH : TEST_DEPTH_BASE + 6);
            task_kill(t);
        }
    }
}

TEST_F(BennuTest, ItTakesOffOnlyAfter600UpdatesAndAFailedDrawWaits100More)
{
    // At 0.24 an update, about 700 updates of walking left cover some 168 pixels, so from 400 it
    // stays well inside the screen and no turn disturbs the timer.
    Task* t = make(400, 360, false, 0);
    ASSERT_NE(t, nullptr);
    bench.step(600);
    ASSERT_EQ(t->state, BENNU_WALKING);
    // Update 601 is the first that draws. A failed draw sets the timer back to 501, so 99 quiet
    // updates bring it to 600 and the next one draws again.
    next_draw(4);  // fails
    bench.step();
    EXPECT_EQ(t->state, BENNU_WALKING);
    EXPECT_EQ(t->work[BENNU_WORK_WALK_TIMER], 501);
    bench.step(99);
    EXPECT_EQ(t->state, BENNU_WALKING);
    // Seeded directly before the drawing update, since a draw made in between would use up the
    // chosen value.
    next_draw(7);
    bench.step();
    ASSERT_EQ(t->state, BENNU_CROUCHING);
    EXPECT_EQ(t->anim_seq, BENNU_CELL_CROUCH);
    EXPECT_EQ(t->work[BENNU_WORK_WALK_TIMER], 0);
    const float x = t->x;
    // Cleared at the start of the crouch, so the list read below holds what was played from there
    // up to the rise.
    bench.sounds.clear();
    EXPECT_EQ(steps_while(t, BENNU_CROUCHING), 9) << "period 8: the crouch lasts 9 updates";
    EXPECT_EQ(t->state, BENNU_RISING);
    EXPECT_EQ(t->anim_seq, 7);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(t->floats[BENNU_FLOAT_OFFSET_X], -10.0f);
    ASSERT_EQ(bench.sound_ids(), (std::vector<int>{28}));
    EXPECT_EQ(bench.sounds[0].pitch, -175.0f);
    EXPECT_EQ(t->x, x) << "it stands while it crouches";
}

TEST_F(BennuTest, AGroundTurnShowsCells11Then10AndKeepsTheWalkTimer)
{
    const Obstacle cases[] = {
        {"a wall to the left", 20, 30, 22, 44, 184, 360, 0},
        {"a wall to the right", 40, 30, 42, 44, 288, 360, 1},
        {"the screen's right side", 0, 0, 0, 0, 608, 360, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lay(c);
        // At period 2 a cell lasts 3 updates, which gives the pattern of cells below.
        Task* t = make(c.x, c.y, false, c.facing, 3);  // period 2
        ASSERT_NE(t, nullptr);
        const int walked = steps_while(t, BENNU_WALKING, 100);
        ASSERT_EQ(t->state, BENNU_TURNING);
        EXPECT_EQ(t->anim_seq, 11);
        std::vector<uint16_t> cells;
        while (t->state == BENNU_TURNING && cells.size() < 20) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        // Cell 11 was already showing on the update that began the turn, so it appears twice more
        // here. Cell 10 follows for three updates, and the sixth step is back on walking cell 0.
        EXPECT_EQ(cells, (std::vector<uint16_t>{11, 11, 10, 10, 10, 0}));
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing ? 0 : 1);
        EXPECT_EQ(t->orient, c.facing ? 0 : 0x2000);
        // The updates of the turn count as well: the walk before it plus the six steps recorded
        // above.
        EXPECT_EQ(t->work[BENNU_WORK_WALK_TIMER], walked + 6) << "a turn does not reset the walk timer";
        task_kill(t);
    }
}

TEST_F(BennuTest, RisingClosesOnSpeed27DriftingBackUntilTheTopOr181Updates)
{
    // Facing left at level 1: drifts right by 0.75 an update.
    Task* t = make(300, 330, true, 0, 1);
    ASSERT_NE(t, nullptr);
    bench.step(3);
    // The rise is entered by hand with its speed and counter at zero, so the expected values can
    // be worked out from the first update.
    t->state = BENNU_RISING;
    t->floats[BENNU_FLOAT_GLIDE] = 0.0f;
    t->work[BENNU_WORK_RISING] = 0;
    float x = t->x, y = t->y, speed = 0.0f;
    for (int n = 1; n <= 5; n++) {
        bench.step();
        // Half of the remaining gap to 2.7 is closed per update: 1.35, 2.025, 2.3625. The bird
        // moves by the new speed, not the one it had before.
        speed += (2.7f - speed) * 0.5f;
        EXPECT_FLOAT_EQ(t->floats[BENNU_FLOAT_GLIDE], speed) << n;
        EXPECT_FLOAT_EQ(t->x, x + 0.75f) << n;
        EXPECT_FLOAT_EQ(t->y, y - speed) << n;
        x = t->x;
        y = t->y;
    }
    steps_while(t, BENNU_RISING);
    EXPECT_EQ(t->state, BENNU_FLYING);
    EXPECT_EQ(t->y, 0.0f) << "held at the screen's top";
    EXPECT_EQ(t->floats[BENNU_FLOAT_BOB], 0.0f);

    // Held below the top, it flies on after 181 updates of rising.
    Task* low = make(20, 300, true, 1, 0);
    // Level 0 drifts back by half of 0.75. Over 181 updates that is about 68 pixels, more than the
    // 30 or so it has on its left, so it must meet the screen's side.
    ASSERT_NE(low, nullptr);
    bench.step();
    low->state = BENNU_RISING;
    low->work[BENNU_WORK_RISING] = 0;
    int n = 0;
    while (low->state == BENNU_RISING && n < 300) {
        // Put back before each update, so the top is never reached and the counter alone can end
        // the rise.
        low->y = 300.0f;
        bench.step();
        n++;
    }
    EXPECT_EQ(n, 181);
    EXPECT_EQ(low->work[BENNU_WORK_RISING], 0);
    EXPECT_EQ(low->x, 0.0f) << "drifting left, held at the screen's left side";
}

TEST_F(BennuTest, FlightBobsTurnsInAGlideAtTheMarginsAndRisesAgainBelow410)
{
    // Placed more than 410 below the top it rises at once.
    Task* low = make(300, 420, true, 0);
    // Besides changing state, the first update pulls it up to the limit: y goes from 420 to 410.
    ASSERT_NE(low, nullptr);
    bench.step();
    EXPECT_EQ(low->state, BENNU_RISING);
    EXPECT_EQ(low->y, 410.0f);
    task_kill(low);

    // Level 4: flight period 2, 3.75 px an update, facing right toward 560.
    Task* t = make(400, 200, true, 1, 4);
    ASSERT_NE(t, nullptr);
    std::vector<float> bobs;
    while (t->state == BENNU_FLYING && bobs.size() < 100) {
        bench.step();
        bobs.push_back(t->floats[BENNU_FLOAT_BOB]);
    }
    ASSERT_EQ(t->state, BENNU_AIR_TURNING);
    ASSERT_GE(bobs.size(), 9u);
    // Index 8 is the ninth update, three cells of three updates. A bob that did not close its
    // cycle would make the bird drift up or down over time.
    EXPECT_NEAR(bobs[8], 0.0f, 1e-5) << "a beat of three cells (each 3 updates) brings the bob back";
    EXPECT_EQ(t->anim_seq, 12);
    EXPECT_FLOAT_EQ(t->floats[BENNU_FLOAT_GLIDE], 3.75f);
    // The glide carries on in the old direction and loses 12.3 percent after each move: 3.75, then
    // about 3.289, then about 2.884.
    float glide = 3.75f, x = t->x;
    for (int n = 0; n < 6; n++) {
        bench.step();
        EXPECT_FLOAT_EQ(t->x, x + glide) << n;
        glide -= 0.123f * glide;
        x = t->x;
    }
    EXPECT_EQ(t->state, BENNU_FLYING) << "cells 12 and 13 for three updates each";
    EXPECT_EQ(t->anim_seq, 7);
    EXPECT_EQ(t->orient, 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    bench.step();
    // The first update after the turn goes left at full flight speed; the slowed glide is not
    // carried over.
    EXPECT_FLOAT_EQ(t->x, x - 3.75f);
}

TEST_F(BennuTest, ShotsAreDrawnOnlyInStraightFlightOnMultiplesOf35)
{
    const struct {
        const char* name;
        int32_t facing;
        uint16_t cell;
        float dx, dy;  // the spawn point from (x, y + bob)
    } cases[] = {
        {"cell 7, facing left", 0, 7, -8, 24},
        {"cell 8, facing right", 1, 8, -6, 18},
        {"cell 9, facing left", 0, 9, -6, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(320, 200, true, c.facing, 0);
        ASSERT_NE(t, nullptr);
        // The timer goes up before it is tested: from 33 the first step reaches 34 and the second
        // 35.
        t->work[BENNU_WORK_WALK_TIMER] = 33;
        t->anim_seq = c.cell;
        // Seeded before both steps, so a draw made wrongly at 34 would succeed and show up as a
        // shot one update early.
        next_draw(5);
        bench.step();  // timer 34: no draw
        EXPECT_EQ(count(bennu_shot_create), 0u);
        const uint32_t before = rng_state;
        bench.step();  // timer 35
        ASSERT_EQ(count(bennu_shot_create), 1u);
        // The shot has already moved once, so the expected place is the spawn point plus one drift
        // and the first fall of 0.015.
        Task* s = only(bennu_shot_create);
        // Made on the bird's list, it takes its first update in the same frame.
        EXPECT_FLOAT_EQ(s->x, t->x + c.dx + s->floats[BENNU_SHOT_FLOAT_DRIFT]);
        EXPECT_FLOAT_EQ(s->y, t->y + t->floats[BENNU_FLOAT_BOB] + c.dy + 0.015f);
        // The count guards the order of random numbers: one for dropping the shot and one for its
        // drift. An extra draw would shift the results that follow.
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 2) << "the shot's draw and its drift";
        EXPECT_EQ(s->ints[0], 6);
        EXPECT_EQ(s->ints[1], c.facing);
        EXPECT_EQ(s->anim_seq, BENNU_CELL_SHOT);
        kill_shots();
        task_kill(t);
    }

    // A failed draw, and a multiple of 35 met while gliding, drop nothing.
    Task* t = make(320, 200, true, 0, 0);
    ASSERT_NE(t, nullptr);
    t->work[BENNU_WORK_WALK_TIMER] = 34;
    next_draw(4);
    bench.step();
    EXPECT_EQ(count(bennu_shot_create), 0u);
    // 70 is also a multiple of 35 and the seeded 5 would drop a shot, so the gliding state is what
    // holds it back.
    t->work[BENNU_WORK_WALK_TIMER] = 69;
    t->state = BENNU_AIR_TURNING;
    t->anim_seq = 12;
    next_draw(5);
    bench.step();
    EXPECT_EQ(count(bennu_shot_create), 0u);
}

TEST_F(BennuTest, TheShotDriftsAwayFromTheFacingFallsFasterAndEndsOnTerrainOrOffScreen)
{
    // The drift is 0.25 x (level + 1) x r / 100, against the facing. Level 1 with r 40 gives 0.5 x
    // 0.4 = 0.2, to the right when facing left.
    const struct {
        const char* name;
        int32_t facing, level, r;
        float drift;
    } drifts[] = {
        {"facing left, r 100", 0, 0, 100, 0.25f},
        {"facing right, r 100, level 3", 1, 3, 100, -1.0f},
        {"r 0 falls straight", 1, 2, 0, 0.0f},
        {"facing left, r 40, level 1", 0, 1, 40, 0.2f},
    };
    for (const auto& c : drifts) {
        SCOPED_TRACE(c.name);
        // The draw runs from 0 to 100, so both ends can be seeded. The drift is settled at
        // creation and is read here before any update.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, c.r)));
        bench.sounds.clear();
        Task* s = bench.spawn(3, bennu_shot_create, {.ints = {6, c.facing, c.level}, .x = 300, .y = 100});
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->floats[BENNU_SHOT_FLOAT_DRIFT], c.drift);
        ASSERT_EQ(bench.sound_ids(), (std::vector<int>{53}));
        EXPECT_EQ(bench.sounds[0].pitch, -75.0f);
        task_kill(s);
    }

    // Falling: +0.015 an update to 3.9, cells 16..18 every 6 updates, until the floor.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, 0)));
    Task* s = bench.spawn(3, bennu_shot_create, {.ints = {6, 0, 0}, .x = 300, .y = 0});
    ASSERT_NE(s, nullptr);
    // The shot can end during a step, so the loop asks this reference whether it is alive before
    // reading through the plain pointer.
    const TaskRef held(s);
    float fall = 0.0f, y = 0.0f;
    int n = 0;
    while (held.alive() && n < 400) {
        bench.step();
        n++;
        // Mirrors the shot's own rule, with the speed raised before the move. From y 0 the floor
        // is met after about 241 updates, at a speed near 3.6, before the 3.9 limit is reached.
        fall = fall < 3.9f ? fall + 0.015f : 3.9f;
        y += fall;
        if (!held.alive())
            break;
        EXPECT_FLOAT_EQ(s->y, y) << n;
        // A cell lasts 6 updates and the three repeat: update 6 shows 17, update 12 shows 18 and
        // update 18 shows 16 again.
        EXPECT_EQ(s->anim_seq, 16 + (n / 6) % 3) << n;
    }
    EXPECT_FALSE(held.alive());
    // The probe lies 6 below y. This check and the next one pin down the exact update: at or past
    // the floor now, still above it one fall earlier.
    EXPECT_GE(y + 6.0f, FLOOR_Y) << "it ends on the update its probe meets the floor";
    EXPECT_LT(y + 6.0f - fall, FLOOR_Y);

    // Off the screen's sides and bottom (no terrain there).
    floor_only();
    // The floor rows are emptied, otherwise the shots near y 480 would end on terrain and the
    // screen's edge would go untested.
    fill(0, 44, 64, 48, 0);
    // One update moves a shot by 0.25 sideways and 0.015 down. From x 0.1 facing right it reaches
    // -0.15 and ends; from y 479.98 it reaches 479.995 and lives, while 480 goes past the edge.
    const struct {
        const char* name;
        float x, y;
        int32_t facing;
        bool lives;
    } edges[] = {
        {"sx just below 0", 0.1f, 100, 1, false},
        {"sx 640 stays", 639.8f, 100, 1, true},
        {"sy 480 stays", 300, 479.98f, 0, true},
        {"below sy 480", 300, 480.0f, 0, false},
    };
    for (const auto& c : edges) {
        SCOPED_TRACE(c.name);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, 100)));
        Task* e = bench.spawn(3, bennu_shot_create, {.ints = {6, c.facing, 0}, .x = c.x, .y = c.y});
        ASSERT_NE(e, nullptr);
        const TaskRef h(e);
        bench.step();
        EXPECT_EQ(h.alive(), c.lives);
        if (h.alive())
            task_kill(e);
    }
}

TEST_F(BennuTest, TheShotsBoxIsABlockableShotOfItsDamageAtItsScreenPlace)
{
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, 0)));
    Task* s = bench.spawn(3, bennu_shot_create, {.ints = {6, 0, 0}, .x = 300, .y = 100});
    ASSERT_NE(s, nullptr);
    bench.scroll_to(100, 0);
    // The counts are emptied so that the single box found below can only come from the direct call
    // that follows.
    for (int32_t& n : hitbox_counts)
        n = 0;
    // Called without a step, so the shot has not moved. With the view scrolled by 100 its screen
    // place is 200, 100, and the box starts 2 right of that and 8 above.
    s->post_update_fn(s);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0) << "weapons pass through it";
    const HitBox& box = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    EXPECT_EQ(box.owner, s);
    EXPECT_EQ(box.x, 202.0f);
    EXPECT_EQ(box.y, 92.0f);
    EXPECT_EQ(box.width, 10.0f);
    EXPECT_EQ(box.height, 12.0f);
    EXPECT_EQ(box.value, 6);
    EXPECT_EQ(box.attribute, 2) << "what the struck player reads as its attacker";
    // The hitbox counts and the scroll are shared state, so both are put back before the test
    // ends.
    for (int32_t& n : hitbox_counts)
        n = 0;
    bench.scroll_to(0, 0);
}

TEST_F(BennuTest, ABlockHurtsItOnlyOnTheGroundAndItFadesWithItsDeadCellWhereItWas)
{
    // Life starts at 3. A block takes 1 from the walking bird and nothing from the flying one, and
    // damage 5 leaves -2, not held at zero. A dead cell of 0 marks the rows it survives.
    const struct {
        const char* name;
        bool flying;
        int32_t attribute, damage;
        int32_t life_after;
        int32_t state_after;
        uint16_t dead_cell;
    } cases[] = {
        {"walking, a block", false, BENCH_ATTR_BLOCK, 1, 2, BENNU_WALKING, 0},
        {"flying, a block", true, BENCH_ATTR_BLOCK, 1, 3, BENNU_FLYING, 0},
        {"walking, killed", false, BENCH_ATTR_MAIN_WEAPON, 5, -2, BENNU_DYING_GROUND, 14},
        {"flying, killed", true, BENCH_ATTR_MAIN_WEAPON, 5, -2, BENNU_DYING_AIR, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, c.flying ? 200 : 360, c.flying, 0, 0, {{140, FLAG_OP_SET, 1}});
        ASSERT_NE(t, nullptr);
        bench.step();
        // The box is 100 by 80 and starts 20 to the left of the bird, on the ground or in the air,
        // so a blow that has no effect is due to its attribute and not to a miss.
        weapon(t->x - 20, t->y, 100, 80, c.damage, c.attribute);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, c.life_after);
        EXPECT_EQ(t->state, c.state_after);
        if (c.dead_cell == 0) {
            task_kill(t);
            continue;
        }
        const float x = t->x, y = t->y;
        // The killing update just changes the state; the dying cell and the placement's actions
        // come with this next one.
        bench.step();
        EXPECT_EQ(t->anim_seq, c.dead_cell);
        EXPECT_EQ(flag(140), 1) << "the placement's actions run on the first dying update";
        for (int n = 0; n < 15; n++)
            bench.step();
        EXPECT_EQ(t->x, x);
        EXPECT_EQ(t->y, y) << "it does not fall";
        // With the first dying update and the 15 after it, these 2 make 18 updates from the kill
        // to the end.
        EXPECT_EQ(frames_until_end(t), 2);
        // The flag and the defeat effects outlast the bird. Without this reset the next killed row
        // would find the flag already set and prove nothing.
        flag_op(0, FLAG_OP_SET, 140);
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
    }
}

}  // namespace
