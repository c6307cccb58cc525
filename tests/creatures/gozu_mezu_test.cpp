// The gozu and mezu pair: the controller that leaps them in and counts them
// gone, the tempo of their level, the entrance, the idle decisions, strides and
// leaps home, the weapon and guard boxes, the combined attack's handshake with
// its slam, shockwaves and orbit shot, and the defeat.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/gozu_mezu.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"

namespace {

// A set of `sequences` sequences of twelve keys (duration 1, tween 2), every key
// the same figure: parts 0..9 and 14 at (100 + 10 i, 150), the torso (part 1)
// at (150, 120), the weapon (part 14) at angle 0.
MddFileDesc twin_set(int sequences)
{
    MddFileDesc d;
    for (int i = 0; i < 30; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    // Twelve keys give indexes 0 to 11, and the combined attack's hand-back is expected at key 11.
    // With every key alike, box positions stay fixed offsets from the twin through a whole
    // sequence.
    MddKeySpec key = {1, 2, {}};
    // The formula puts part 14 at x 100 + 140 = 240, which is where the weapon box test starts its
    // reach. Part 1 alone leaves the row, so a blow on the torso can miss the other parts.
    for (uint8_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14})
        key.parts.push_back({id, id, int16_t(id == 1 ? 150 : 100 + 10 * id), int16_t(id == 1 ? 120 : 150), 0});
    for (int s = 0; s < sequences; s++)
        d.sequences.push_back({true, std::vector<MddKeySpec>(12, key)});
    return d;
}

// Twin parameters: p0 amount 2, p1 kind 3, p2 the level, p3 life 10, p4 contact
// 4, p5 second drop 7, p6 weapon 5, p7 attack speed `speed`, p8 attack damage 6.
std::vector<int32_t> twin_params(int32_t level, int32_t speed = 3)
{
    return {2, 3, level, 10, 4, 7, 5, speed, 6};
}

struct GozuMezuTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The sizes follow the highest sequence the tests reach: 8 for the dying gozu, 10 for the
        // mezu that falls in its throwing pose.
        bench.anim_set(GOZU_SET, twin_set(9));
        bench.anim_set(MEZU_SET, twin_set(11));
    }
    // The pair's controller at (100, 20), both twins at that level.
    Task* pair(int32_t level = 2, std::vector<PlacementFlagOp> actions = {})
    {
        // The controller takes both twins' parameters in one list, nine values for each, one block
        // after the other. With equal blocks the tests do not depend on which twin comes first.
        std::vector<int32_t> p = twin_params(level);
        const std::vector<int32_t> m = twin_params(level);
        p.insert(p.end(), m.begin(), m.end());
        return bench.place({.type = 71, .params = p, .actions = actions, .x = 100, .y = 20});
    }
    // Spawns a twin without the controller, so it has no partner until a test links one by hand.
    Task* twin(TaskFn create, float x, float y, int32_t level = 2)
    {
        return bench.spawn(GOZU_MEZU_TWIN_LIST, create, {.ints = twin_params(level), .x = x, .y = y});
    }
    // A lone twin landed and idle at home x.
    Task* idle_twin(TaskFn create, float x)
    {
        // The entrance glides sideways while it falls, so the twin does not land at the x given
        // here. Tests that need its home read t->x once it is idle.
        Task* t = twin(create, x, 100);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, TWIN_IDLE), 0);
        return t;
    }
    static AnimInstance* model(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[TWIN_PTR_MODEL]); }
    static Task* partner(const Task* t) { return static_cast<Task*>(t->ptrs[TWIN_PTR_PARTNER]); }
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[TWIN_PTR_PROXY]); }
    // The two kinds share their states and work fields, so the update function is what tells them
    // apart.
    static bool gozu(const Task* t) { return t->update_fn == gozu_update; }
    // The player where the twin's dx is d.
    void player_at_dx(const Task* t, float d)
    {
        // The twins face each other, so dx is measured from x + 150 to the right for the gozu and
        // from x + 250 to the left for the mezu; a positive dx is in front of either. With the
        // twin at 300 and d 220 the player goes to 650 for the gozu and to 310 for the mezu.
        const float px = gozu(t) ? t->x + 150.0f + d - 20.0f : t->x + 250.0f - d - 20.0f;
        bench.player_move(px, 300);
    }
};

// ---- the controller ----

TEST_F(GozuMezuTest, TheControllerLeapsTheTwinsInLinkedAndEndsWhenBothAreGone)
{
    Task* c = pair(2, {{110, FLAG_OP_SET, 1}});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(sound_pitch(160), -200.0f);
    Task* g = only(gozu_create);
    Task* m = only(mezu_create);
    EXPECT_EQ(g->list, 16);
    EXPECT_EQ(m->list, 16);
    EXPECT_EQ(g->depth, TEST_DEPTH_BASE + 2);
    EXPECT_EQ(m->depth, TEST_DEPTH_BASE + 3);
    // The twins start at offsets from the controller at (100, 20): the gozu 90 to its right, the
    // mezu 70 below it.
    EXPECT_FLOAT_EQ(g->x, 190.0f);
    EXPECT_FLOAT_EQ(m->y, 90.0f);
    EXPECT_EQ(partner(g), m);
    EXPECT_EQ(partner(m), g);
    // Index 3 of a twin's own parameters is its life, so the 10 shows that the controller handed
    // the block on in its order.
    EXPECT_EQ(g->ints[3], 10);
    EXPECT_EQ(colour(g)[0], 105);
    EXPECT_EQ(g->floats[TWIN_FLOAT_SCALE], 0.7f);
    EXPECT_EQ(model(g)->sequence, 6);
    EXPECT_EQ(model(m)->sequence, 8);

    // The mezu falls: the gozu fights on alone with the wider range.
    ASSERT_GT(until_state(g, TWIN_IDLE), 0);
    // Setting the life to 0 without a blow is enough for the controller to count the twin as gone
    // on the next update. It also clears the survivor's partner pointer, so the gozu does not go
    // on reading a twin that is leaving.
    m->life = 0;
    bench.step();
    EXPECT_EQ(partner(g), nullptr);
    EXPECT_EQ(g->floats[TWIN_FLOAT_RANGE], 540.0f);
    EXPECT_EQ(c->work[GOZU_MEZU_WORK_GONE], 1);
    EXPECT_EQ(flag(110), 0);

    // This time the task itself is killed, with its life still above 0. The controller has to
    // notice a twin that has vanished as well as one whose life has run out.
    task_kill(g);
    EXPECT_EQ(frames_until_end(c, 3), 1);
    EXPECT_EQ(flag(110), 1) << "the placement's actions run with the second twin";
}

TEST_F(GozuMezuTest, ATwinTheFullPoolDidNotGiveCountsAsGoneAtOnce)
{
    // Two slots are left, and the mezu comes last, so it is the one that goes without.
    ObjectBench::fill_screen_slots(2);  // the controller and the gozu
    Task* c = pair();
    ASSERT_NE(c, nullptr);
    Task* g = only(gozu_create);
    EXPECT_EQ(count(mezu_create), 0u);
    EXPECT_EQ(partner(g), nullptr) << "never the inert record";
    // The missing twin is counted by the controller's ordinary update, so the gozu gets the wide
    // range after one step, with no special path to wait for.
    bench.step();
    EXPECT_EQ(c->work[GOZU_MEZU_WORK_GONE], 1);
    EXPECT_EQ(g->floats[TWIN_FLOAT_RANGE], 540.0f);
}

TEST_F(GozuMezuTest, TheLevelSetsTheTempoPauseAndSpeeds)
{
    struct Case {
        int32_t level;
        float t;
        int32_t pause;
    };
    // The tempo fits 3 / (level + 1), with a negative level taken as 0: level 5 gives 3 / 6 = 0.5
    // and level 99 gives 3 / 100 = 0.03. The pause is 20 times the tempo; for level 99 that is
    // 0.6, and the expected value is 1, so the pause does not drop to 0.
    const Case cases[] = {{0, 3.0f, 60}, {2, 1.0f, 20}, {5, 0.5f, 10}, {-4, 3.0f, 60}, {99, 0.03f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The zero and null checks below prove something only if the record does not start out
        // zeroed: creation has to write those fields itself.
        dirty_free_records();
        for (TaskFn create : {gozu_create, mezu_create}) {
            Task* t = twin(create, 100, 100, c.level);
            ASSERT_NE(t, nullptr);
            EXPECT_NEAR(t->floats[TWIN_FLOAT_TEMPO], c.t, 1e-6);
            EXPECT_EQ(t->work[TWIN_WORK_PAUSE], c.pause);
            const bool g = create == gozu_create;
            // Strides divide by the tempo, so at level 5 the gozu advances by 2.0 and steps back
            // by 1.4, the mezu by 2.1 and 2.2. The leap's vertical speed below does not depend on
            // the level.
            EXPECT_FLOAT_EQ(t->floats[TWIN_FLOAT_ADVANCE], (g ? 1.0f : 1.05f) / t->floats[TWIN_FLOAT_TEMPO]);
            EXPECT_FLOAT_EQ(t->floats[TWIN_FLOAT_BACK], (g ? 0.7f : 1.1f) / t->floats[TWIN_FLOAT_TEMPO]);
            EXPECT_EQ(t->floats[TWIN_FLOAT_VY], g ? -7.0f : -9.0f);
            EXPECT_EQ(t->work[TWIN_WORK_TIMER], 0);
            EXPECT_EQ(t->work[TWIN_WORK_STAGE], 0);
            EXPECT_EQ(t->floats[TWIN_FLOAT_RANGE], 80.0f);
            EXPECT_EQ(partner(t), nullptr);
            task_kill(t);
        }
        bench.step();
    }
}

// ---- entrance ----

TEST_F(GozuMezuTest, TheEntranceGlidesGrowsOutOfGreyAndLandsOnTheFloorBox)
{
    struct Case {
        TaskFn create;
        float x, y;
        float glide;
        float floor_bottom;  // floor box bottom from the twin's y
    };
    // The glides have opposite signs and the floor boxes end at different depths, so each twin
    // needs its own row: after landing, y is FLOOR_Y - 275 for the gozu and FLOOR_Y - 350 for the
    // mezu.
    const Case cases[] = {{gozu_create, 300, 100, -2.07f, 275.0f}, {mezu_create, 100, 40, 1.62f, 350.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create == gozu_create ? "gozu" : "mezu");
        Task* t = twin(c.create, c.x, c.y);
        ASSERT_NE(t, nullptr);
        bench.step();
        EXPECT_FLOAT_EQ(t->x, c.x + c.glide);
        // The grey starts at 105 and loses 5 a frame, so it reaches 0 after 21 frames: this one
        // and the 20 below. The scale grows from 0.7 by 0.006 in the same frame.
        EXPECT_EQ(colour(t)[0], 100);
        EXPECT_FLOAT_EQ(model(t)->scale, 0.706f);
        EXPECT_EQ(t->post_update_fn, nullptr) << "no boxes before the landing";
        bench.step(20);
        EXPECT_EQ(colour(t)[0], 0) << "21 frames of grey";
        ASSERT_GT(until_state(t, TWIN_LANDED, 200), 0);
        EXPECT_FLOAT_EQ(t->y + c.floor_bottom, FLOOR_Y);
        // Home is fixed where the twin lands, not where it was spawned. Strides, step backs and
        // leaps home are measured from it later.
        EXPECT_EQ(t->floats[TWIN_FLOAT_HOME], t->x);
        EXPECT_EQ(model(t)->key, 4);
        EXPECT_NE(t->post_update_fn, nullptr);
        EXPECT_NE(t->after_hit_fn, nullptr);
        EXPECT_EQ(sound_pitch(17), -25.0f);
        EXPECT_EQ(sound_pitch(159), -75.0f);
        EXPECT_GT(count(fx_burst_particle_create), 0u);
        task_kill(t);
        bench.step();
        bench.sounds.clear();
    }
}

// ---- decisions and moves ----

TEST_F(GozuMezuTest, TheIdleTwinDecidesByWhereThePlayerStandsAsItLeavesKey1)
{
    struct Case {
        const char* name;
        TaskFn create;
        float forward;  // how far forward of home it stands
        float dx;
        int32_t state;
        uint16_t sequence;
    };
    // The rows vary one thing at a time: at dx 100 a gozu 30 forward steps back while one at home
    // strikes, and at dx 300 one at home advances while one 80 forward, the full range, has no
    // room left and stays idle.
    const Case cases[] = {
        {"gozu, player behind: leap home", gozu_create, 0, -10, TWIN_LEAP_HOME, 6},
        {"gozu forward, near: step back", gozu_create, 30, 100, TWIN_STEP_BACK, 4},
        {"gozu at home, near: near strike", gozu_create, 0, 100, TWIN_NEAR_STRIKE, 3},
        {"gozu, 140..200: near strike", gozu_create, 30, 150, TWIN_NEAR_STRIKE, 3},
        {"gozu, 200..250: far strike", gozu_create, 0, 220, TWIN_FAR_STRIKE, 2},
        {"gozu, 250 on: advance", gozu_create, 0, 300, TWIN_ADVANCE, 5},
        {"gozu at its limit, 250 on: stays idle", gozu_create, 80, 300, TWIN_IDLE, 1},
        {"mezu forward, near: step back", mezu_create, 30, 100, TWIN_STEP_BACK, 6},
        {"mezu, 250 on: advance", mezu_create, 0, 300, TWIN_ADVANCE, 7},
        {"mezu, player behind: leap home", mezu_create, 0, -1, TWIN_LEAP_HOME, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = idle_twin(c.create, 300);
        // The shift leaves the stored home alone, which is what makes the twin count as forward.
        // It has to come before the player is placed, since dx is measured from the twin's new x.
        t->x += (gozu(t) ? 1.0f : -1.0f) * c.forward;
        player_at_dx(t, c.dx);
        // Through the idle keys to the end of key 1's tween.
        for (int n = 0; n < 40 && t->state == TWIN_IDLE && model(t)->key < 2; n++)
            bench.step();
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(model(t)->sequence, c.sequence);
        task_kill(t);
        bench.step();
    }
}

TEST_F(GozuMezuTest, InAScrolledViewTheDecisionReadsThePlayersRoomPlace)
{
    fill(64, 44, 128, 48);  // the floor of the second screen
    bench.scroll_to(640, 0);
    Task* t = idle_twin(gozu_create, 940);
    player_at_dx(t, 220);
    ASSERT_GT(until_state(t, TWIN_FAR_STRIKE, 40), 0);
}

TEST_F(GozuMezuTest, AStrideStopsExactlyAtTheLimitAndAtHome)
{
    for (TaskFn create : {gozu_create, mezu_create}) {
        SCOPED_TRACE(create == gozu_create ? "gozu" : "mezu");
        Task* t = idle_twin(create, 300);
        const float home = t->x, dir = gozu(t) ? 1.0f : -1.0f;
        player_at_dx(t, 600);
        ASSERT_GT(until_state(t, TWIN_ADVANCE, 60), 0);
        // The player is moved along before each update because dx shrinks as the twin advances;
        // kept at 600, it cannot end the stride, so the limit has to.
        for (int n = 0; n < 2000 && t->state == TWIN_ADVANCE; n++) {
            player_at_dx(t, 600);
            bench.step();
        }
        // The check is for exact equality, which an unclamped stride would miss: steps of 1.05
        // pass 80 at the 77th, at 80.85.
        EXPECT_EQ(t->x, home + dir * 80.0f) << "clamped at home + range, then back to idle";
        EXPECT_EQ(t->state, TWIN_IDLE);

        // The twin now stands 80 forward and the player is near, which calls for a step back. Home
        // must be met exactly too, although 80 is not a whole number of steps of 0.7 or 1.1.
        player_at_dx(t, 50);
        ASSERT_GT(until_state(t, TWIN_STEP_BACK, 60), 0);
        for (int n = 0; n < 2000 && t->state == TWIN_STEP_BACK; n++) {
            player_at_dx(t, 50);
            bench.step();
        }
        EXPECT_EQ(t->x, home);
        task_kill(t);
        bench.step();
    }
}

TEST_F(GozuMezuTest, WithoutAPlayerATwinStaysIdleAndAnAdvanceRunsToItsLimit)
{
    for (TaskFn create : {gozu_create, mezu_create}) {
        SCOPED_TRACE(create == gozu_create ? "gozu" : "mezu");
        Task* t = idle_twin(create, 300);
        const float home = t->x, dir = gozu(t) ? 1.0f : -1.0f;
        // The mezu's timer counts every frame, alone or not, and the gozu's counts while it has no
        // partner. Starting from 0 keeps both far below the values that allow the combined attack.
        t->work[TWIN_WORK_TIMER] = 0;  // no combined attack in the frames below
        player_exists(false);
        for (int n = 0; n < 100; n++) {
            bench.step();
            ASSERT_EQ(t->state, TWIN_IDLE) << n;
        }
        EXPECT_EQ(t->x, home);

        // The player is needed just to start the advance. It is taken away again in mid-stride,
        // and the twin must still stop at its limit and return to idle without anything to
        // measure.
        player_exists(true);
        player_at_dx(t, 600);
        ASSERT_GT(until_state(t, TWIN_ADVANCE, 60), 0);
        player_exists(false);
        for (int n = 0; n < 2000 && t->state == TWIN_ADVANCE; n++)
            bench.step();
        EXPECT_EQ(t->x, home + dir * 80.0f);
        EXPECT_EQ(t->state, TWIN_IDLE);
        player_exists(true);
        task_kill(t);
        bench.step();
    }
}

TEST_F(GozuMezuTest, ALeapHomeGlidesBackRoaringAndLandsWithAShake)
{
    Task* t = idle_twin(gozu_create, 300);
    const float home = t->x;
    t->x = home + 60.0f;
    // With the player 50 behind it, the twin leaps whatever its distance from home; the 60 set
    // above gives the glide a length that can be checked.
    player_at_dx(t, -50);
    ASSERT_GT(until_state(t, TWIN_LEAP_HOME, 40), 0);
    ASSERT_GT(until_state(t, TWIN_LANDED, 200), 0);
    // The glide stops at a count of 1: one of its 55 steps short of home.
    EXPECT_NEAR(t->x, home + 60.0f / 55.0f, 1e-3);
    EXPECT_EQ(sound_pitch(160), -50.0f);
    EXPECT_FLOAT_EQ(t->y + 275.0f, FLOOR_Y);
}

// ---- strikes and boxes ----

TEST_F(GozuMezuTest, EveryContactBoxHasAGuardAndOnlyTheFollowerTakesBlows)
{
    struct Case {
        TaskFn create;
        size_t contact;
    };
    for (const Case& c : {Case{gozu_create, 5}, Case{mezu_create, 6}}) {
        SCOPED_TRACE(c.create == gozu_create ? "gozu" : "mezu");
        Task* t = idle_twin(c.create, 300);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, proxy(t)), 1u);
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), c.contact);
        EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t, t), c.contact);
        // The boxes are asked for again with no update in between, so the life alone decides. It
        // is restored before anything can take the twin for defeated.
        t->life = 0;
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), 0u) << "no boxes below life 1";
        t->life = 10;
        task_kill(t);
        bench.step();
    }

    // The gozu's part 0 (100, 150) clinks; the torso (150, 120) takes the blow.
    Task* t = idle_twin(gozu_create, 300);
    weapon(t->x + 100, t->y + 150, 6, 6, 3);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 10);
    EXPECT_EQ(sound_count(7), 1);
    weapon(t->x + 146, t->y + 110, 6, 6, 3);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 7);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(colour(t)[0], 255);
}

TEST_F(GozuMezuTest, TheWeaponBoxStandsAlongPart14AtTheSwingAndTheGlowRises)
{
    struct Case {
        TaskFn create;
        float reach;
        std::vector<uint16_t> keys;
    };
    for (const Case& c : {Case{gozu_create, 71, {2}}, Case{mezu_create, -89, {2, 3}}}) {
        SCOPED_TRACE(c.create == gozu_create ? "gozu" : "mezu");
        Task* t = idle_twin(c.create, 300);
        player_at_dx(t, 150);
        ASSERT_GT(until_state(t, TWIN_NEAR_STRIKE, 40), 0);
        std::vector<uint16_t> armed;
        int32_t glow = 0;
        for (int n = 0; n < 100 && t->state == TWIN_NEAR_STRIKE; n++) {
            bench.step();
            glow = std::max(glow, t->work[TWIN_WORK_GLOW]);
            // Emptying every category and calling the twin's own box function leaves just this
            // twin's boxes in the arrays, so the loop below does not meet boxes of other tasks or
            // of the update that has just run.
            for (int k = 0; k < HITBOX_CATEGORY_COUNT; k++)
                hitbox_counts[k] = 0;
            t->post_update_fn(t);
            for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_ATTACK]; i++) {
                // The width of 40 is what picks the weapon's box out of the contact boxes in the
                // same category.
                const auto& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][i];
                if (b.width != 40.0f)
                    continue;
                // Part 14 at (240, 150), angle 0: the reach along x, less 20.
                EXPECT_FLOAT_EQ(b.x, t->x + 240.0f + c.reach - 20.0f);
                // For the gozu the box starts at 240 + 71 - 20 = 291 from its x, for the mezu at
                // 240 - 89 - 20 = 131. In y it starts at 150 - 20 = 130, as at angle 0 the reach
                // adds no height.
                EXPECT_FLOAT_EQ(b.y, t->y + 130.0f);
                EXPECT_EQ(b.value, 5);
                armed.push_back(model(t)->key);
            }
            for (int k = 0; k < HITBOX_CATEGORY_COUNT; k++)
                hitbox_counts[k] = 0;
        }
        // A key shows for several frames and is recorded in each; std::unique folds neighbours, so
        // 2, 2, 3, 3 becomes 2, 3. A box that came back at key 2 after key 3 would still show up
        // as a third entry.
        armed.erase(std::unique(armed.begin(), armed.end()), armed.end());
        EXPECT_EQ(armed, c.keys);
        EXPECT_EQ(sound_pitch(157), -25.0f);
        EXPECT_GE(glow, 51);
        EXPECT_EQ(t->state, TWIN_PAUSE);
        task_kill(t);
        bench.step();
        bench.sounds.clear();
    }
}

TEST_F(GozuMezuTest, TheMezusFarStrikeFollowsUpOnAPlayerWithin200)
{
    Task* t = idle_twin(mezu_create, 300);
    player_at_dx(t, 220);
    ASSERT_GT(until_state(t, TWIN_FAR_STRIKE, 40), 0);
    // The player moves in after the far strike has begun: the choice to follow up is made during
    // the strike, from where the player stands by then.
    player_at_dx(t, 150);
    ASSERT_GT(until_state(t, TWIN_FOLLOW_UP, 60), 0);
    EXPECT_EQ(model(t)->sequence, 5);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), 5u) << "no part-7 box in the follow-up";
    ASSERT_GT(until_state(t, TWIN_PAUSE, 60), 0);
    EXPECT_EQ(sound_pitch(157), -25.0f);
    EXPECT_EQ(sound_count(157), 2) << "the swing and the follow-up's";
}

// ---- the combined attack ----

TEST_F(GozuMezuTest, TheCombinedAttackWaitsForTheGozuThenSlamsAndThrows)
{
    Task* c = pair();
    ASSERT_NE(c, nullptr);
    Task* g = only(gozu_create);
    Task* m = only(mezu_create);
    ASSERT_GT(until_state(m, TWIN_IDLE), 0);
    ASSERT_GT(until_state(g, TWIN_IDLE), 0);
    bench.player_move(g->x + 150.0f + 300.0f, 300);  // far from both: no strikes
    // The call needs both a timer that is far enough along and a roll that passes. The seed makes
    // the roll a 3; the timer test further down uses a 0, which fails.
    m->work[TWIN_WORK_TIMER] = 421;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 3)));
    ASSERT_GT(until_state(m, TWIN_LEAP_HOME, 40), 0);
    EXPECT_EQ(m->work[TWIN_WORK_STAGE], TWIN_STAGE_CALLED);
    ASSERT_GT(until_state(g, TWIN_LEAP_HOME, 40), 0) << "the gozu answers the call";

    // The mezu roars (keys 2..7 again) until the gozu is ready.
    ASSERT_GT(until_state(m, TWIN_COMBINED, 200), 0);
    int roars = 0;
    // The loop watches the handshake: as long as the gozu reports ready, the mezu may not be past
    // ready itself. The gozu leaving the ground ends the wait, and the limit of 400 stops the test
    // if neither moves on.
    while (g->work[TWIN_WORK_STAGE] < TWIN_STAGE_AIRBORNE && roars < 400) {
        bench.step();
        roars++;
        if (g->state == TWIN_COMBINED && g->work[TWIN_WORK_STAGE] == TWIN_STAGE_READY) {
            EXPECT_LE(m->work[TWIN_WORK_STAGE], TWIN_STAGE_READY);
        }
    }
    EXPECT_EQ(m->work[TWIN_WORK_STAGE], TWIN_STAGE_READY);
    EXPECT_EQ(sound_pitch(160), -200.0f);

    // The gozu lands near the screen's middle and slams while the mezu throws;
    // the orbit shot goes round once (91 updates at level 3) and hands back.
    float middle = 0.0f, step = 0.0f;
    // Flash and waves are short-lived and gone again by the end of the loop, so their highest
    // count is kept instead of a final one.
    size_t flashes = 0, waves = 0;
    int shot_frames = 0, handed_back_at = -1;
    for (int n = 0; n < 800 && (m->state != TWIN_PAUSE || g->state != TWIN_LANDED); n++) {
        // The state before the update is kept so that the very step from the throw's end to the
        // pause can be caught and its key read.
        const int32_t was = m->state;
        bench.step();
        if (was == TWIN_COMBINED_END && m->state == TWIN_PAUSE)
            handed_back_at = model(m)->key;
        // Taken once, on the first frame that shows the gozu in this state. Its centre is x + 150,
        // and the glide's step is saved with it to work out how far short of 320 it stopped.
        if (g->state == TWIN_COMBINED_END && middle == 0.0f) {
            middle = g->x + 150.0f;
            step = g->floats[TWIN_FLOAT_GLIDE];
        }
        flashes = std::max(flashes, count(gozu_slam_flash_create));
        waves = std::max(waves, count(gozu_shockwave_create));
        // With one orbit shot in play this adds 1 for each frame it is alive, so the sum is its
        // lifetime in frames.
        shot_frames += int(count(mezu_orbit_shot_create));
        if (count(gozu_shockwave_create) == 2)
            for (Task* w : ObjectBench::made_by(gozu_shockwave_create)) {
                EXPECT_EQ(w->work[GOZU_WAVE_WORK_RIGHT], w->ints[0] != 0 ? 1 : 0);
                EXPECT_EQ(w->ints[1], 3);
            }
    }
    // The glide stops at a count of 1: two of its 63 steps short of the middle.
    EXPECT_FLOAT_EQ(middle + 2.0f * step, 320.0f);
    EXPECT_EQ(flashes, 1u);
    EXPECT_EQ(waves, 2u);
    EXPECT_EQ(sound_pitch(52), -300.0f);
    EXPECT_EQ(g->work[TWIN_WORK_STAGE], 0);
    EXPECT_EQ(shot_frames, 90) << "spawned, then 90 more updates, the 91st ending it";
    // Both twins must come back to stage 0; a stage left standing would be read as part of the
    // next handshake.
    EXPECT_EQ(m->work[TWIN_WORK_STAGE], 0);
    EXPECT_EQ(handed_back_at, 11);
}

TEST_F(GozuMezuTest, TheGozusTimerCountsOnlyAloneAndAFailedRollCosts120)
{
    Task* m = idle_twin(mezu_create, 300);
    m->work[TWIN_WORK_TIMER] = 0;  // far from its own call
    Task* g = idle_twin(gozu_create, 100);
    bench.player_move(g->x + 150.0f + 300.0f, 300);  // in front of both, far: no strikes
    // The link goes one way and is made by hand. It is enough for this test, since the gozu looks
    // at its own pointer to decide whether its timer runs.
    g->ptrs[TWIN_PTR_PARTNER] = m;
    const int32_t g0 = g->work[TWIN_WORK_TIMER], m0 = m->work[TWIN_WORK_TIMER];
    bench.step(5);
    EXPECT_EQ(g->work[TWIN_WORK_TIMER], g0) << "not while its partner lives";
    EXPECT_EQ(m->work[TWIN_WORK_TIMER], m0 + 5) << "the mezu's counts every frame";

    g->ptrs[TWIN_PTR_PARTNER] = nullptr;
    bench.step(5);
    EXPECT_EQ(g->work[TWIN_WORK_TIMER], g0 + 5);
    // Past 600 with the roll failing (a 0): the next idle completion takes 120.
    // At its advance limit it stays idle.
    g->floats[TWIN_FLOAT_HOME] = g->x - 80.0f;
    g->work[TWIN_WORK_TIMER] = 601;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 0)));
    int32_t least = 601;
    // The timer goes on counting until the idle sequence ends: k frames in, a failed roll leaves
    // 601 + k - 120, so 20 frames give 501. A roll that comes in fewer than 60 frames brings the
    // lowest value under 541; without the 120 it could not fall below 601.
    for (int n = 0; n < 300 && least > 600 - 120 + 60; n++) {
        bench.step();
        least = std::min(least, g->work[TWIN_WORK_TIMER]);
    }
    EXPECT_LT(least, 601 - 120 + 60) << "a failed roll took 120";
    EXPECT_EQ(g->work[TWIN_WORK_STAGE], 0);
}

TEST_F(GozuMezuTest, ShockwavesSpeedUpCycleTheirCellsAndOnlyTheShieldStopsThem)
{
    bench.player_move(600, 400);
    Task* w = bench.spawn(16, gozu_shockwave_create, {.ints = {0, 0, 6}, .x = 300, .y = 420});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->orient, 0);
    EXPECT_EQ(w->depth, TEST_DEPTH_BASE + 8);
    // The start speed is 1.24 x (level + 1): 1.24 at level 0 here and 2.48 at level 1 for the wave
    // to the right.
    EXPECT_FLOAT_EQ(w->floats[GOZU_WAVE_FLOAT_SPEED], 1.24f);
    bench.step();
    // The speed gains 0.14 before the wave moves, so the first update already covers 1.24 + 0.14 =
    // 1.38.
    EXPECT_FLOAT_EQ(w->x, 300.0f - 1.38f);
    std::vector<uint16_t> cells;
    // Each cell is read before the step, and one update has already run, so entry n shows the wave
    // after n + 1 updates: entry 3 is the fourth update, where the cell changes, and entry 15 the
    // sixteenth, where it is back at 26.
    for (int n = 0; n < 16; n++) {
        cells.push_back(w->anim_seq);
        bench.step();
    }
    EXPECT_EQ(cells[0], 26);
    EXPECT_EQ(cells[3], 27) << "a new cell every fourth frame";
    EXPECT_EQ(cells[15], 26);

    Task* right = bench.spawn(16, gozu_shockwave_create, {.ints = {1, 1, 6}, .x = 100, .y = 420});
    EXPECT_EQ(right->orient, 0x2000);
    EXPECT_FLOAT_EQ(right->floats[GOZU_WAVE_FLOAT_SPEED], 2.48f);

    // The player's body: struck, the wave goes on; the shield: it ends with sound 6.
    bench.player_move(w->x - 40, 410);
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
    bench.step(2);
    EXPECT_FALSE(bench.strikes.empty());
    EXPECT_TRUE(TaskRef(w).alive());
    // The shield's box is 600 x 300 around the player, far larger than needed, so the wave is
    // inside it wherever the last two updates have taken it.
    bench.player_boxes.push_back({HITBOX_SHIELD, -300, -100, 600, 300});
    EXPECT_EQ(frames_until_end(w, 5), 1);
    EXPECT_EQ(sound_count(6), 1);
}

TEST_F(GozuMezuTest, AnOrbitShotWithoutItsMezuFliesOffAlong285Degrees)
{
    struct Case {
        int32_t speed;
        int turn;
    };
    // The shot turns speed + 1 degrees an update: 360 updates at speed 0 and 90 at speed 3 make
    // the full circle, and one more ends it.
    for (const Case& c : {Case{0, 361}, Case{3, 91}}) {
        SCOPED_TRACE(c.speed);
        Task* s = bench.spawn(16, mezu_orbit_shot_create, {.ints = {c.speed, 6}, .ptrs = {nullptr}, .x = 400, .y = 300});
        ASSERT_NE(s, nullptr);
        const float x0 = s->x;
        // Whole-number division meets the far end exactly in both rows: 361 / 2 is 180 updates of
        // 1 degree, 91 / 2 is 45 updates of 4 degrees.
        bench.step(c.turn / 2);
        EXPECT_NEAR(s->x, x0 - 400.0f, 3.0f) << "half way round: the far end of the ellipse";
        bench.step(c.turn - c.turn / 2 - 1);
        EXPECT_EQ(s->state, MEZU_ORBITING);
        bench.step();
        EXPECT_EQ(s->state, MEZU_FLYING_OFF);
        // Once the shot flies off, these two fields hold its velocity.
        const float vx = s->floats[MEZU_ORBIT_FLOAT_PX], vy = s->floats[MEZU_ORBIT_FLOAT_PY];
        EXPECT_GT(vx, 0.0f);
        // atan2 answers between -180 and 180 degrees, so 285 comes back as -75. With y growing
        // downward that is up and to the right.
        EXPECT_NEAR(std::atan2(vy, vx) * 180.0f / 3.14159265f, 285.0f - 360.0f, 0.01);
        EXPECT_GT(frames_until_end(s, 1000), 0) << "it leaves the screen";
    }
}

// ---- defeat ----

TEST_F(GozuMezuTest, TheDefeatTweensToTheDyingPoseThenPaysOutAtTheGlowsGreen)
{
    Task* c = pair();
    Task* g = only(gozu_create);
    Task* m = only(mezu_create);
    ASSERT_GT(until_state(g, TWIN_IDLE), 0);
    // The blow of 10 equals the twin's whole life, so this single hit on the torso fells it.
    weapon(g->x + 146, g->y + 110, 6, 6, 10);
    bench.step();
    weapons_away();
    ASSERT_EQ(g->state, TWIN_DYING);
    EXPECT_EQ(g->post_update_fn, nullptr);
    EXPECT_EQ(sound_count(21), 0);
    bench.step();
    // The gozu's task is still running its defeat here, so the controller goes by the life and not
    // by the task's end, and the mezu loses its partner at once.
    EXPECT_EQ(c->work[GOZU_MEZU_WORK_GONE], 1) << "gone from the frame of its defeat";
    EXPECT_EQ(partner(m), nullptr);
    EXPECT_EQ(sound_count(8), 1);
    ASSERT_GT(until_state(g, TWIN_VANISHING, 60), 0);
    EXPECT_EQ(model(g)->sequence, 8);
    EXPECT_EQ(model(g)->key, 1);
    EXPECT_EQ(sound_pitch(135), -200.0f);
    EXPECT_EQ(g->after_hit_fn, nullptr);
    int updates = 0;
    while (colour(g)[1] < 255 && updates < 100) {
        bench.step();
        updates++;
    }
    // Green rises by 5 an update, 255 / 5 = 51. The payout comes with the last of these, while the
    // twin itself stays for another 52 updates.
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(count(fx_rising_sprite_create), 10u);
    EXPECT_GT(count(drop_pickup_create), 0u);
    EXPECT_TRUE(TaskRef(c).alive()) << "the mezu still lives";
    EXPECT_EQ(frames_until_end(g), 52);
}

TEST_F(GozuMezuTest, AMezuDyingInTheThrowingPoseTakesSequence10)
{
    Task* t = idle_twin(mezu_create, 300);
    // Pose and state are set by hand, so the test reaches the throw's end without playing through
    // the handshake with a gozu.
    anim_set_sequence(4, model(t), 10);
    t->state = TWIN_COMBINED_END;
    weapon(t->x + 146, t->y + 110, 6, 6, 10);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, TWIN_DYING);
    ASSERT_GT(until_state(t, TWIN_VANISHING, 60), 0);
    // The dying twin keeps the sequence it was thrown into, where the gozu struck while idle goes
    // to its own dying sequence 8.
    EXPECT_EQ(model(t)->sequence, 10);
    EXPECT_EQ(sound_pitch(137), -225.0f);
}

}  // namespace
