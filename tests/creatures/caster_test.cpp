// The casters of object type 85: creation by variant and mode, the walkers' walk,
// turn, floor search, weaving rise and drop, their decisions and casts, the
// gliders' glide, beam and chain casts, blows and defeats, and the two modes a
// guardian makes them in (an image that fires the angled shot, a summoned caster
// tied to the guardian's life), shown with a stand-in guardian.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/caster.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/shots.h"
#include "player/drops.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

constexpr int16_t LIST = 16;
constexpr float FLOOR_TOP = 400.0f;  // a caster standing on the floor at 440

// Parameters p0..p20: facing right, level 0, life 5, contact 3, value 7,
// cool-down 30, one cast a volley held 4 frames, levels 0, damages 2, 3, 4,
// life spans 40, 30, 20.
std::vector<int32_t> params(int32_t variant, int32_t facing = 1, int32_t mode = 0, int32_t heading = 0)
{
    // Tests overwrite entries by index: 3 is the level, 4 the life, 7 the cool-down, 8 the casts
    // in a volley, 9 the hold, 10 to 12 the spell levels, 13 to 15 the damages, 16 to 18 the life
    // spans, 19 the mode and 20 the heading of an image's shot.
    return {facing, variant, 9, 0, 5, 3, 7, 30, 1, 4, 0, 0, 0, 2, 3, 4, 40, 30, 20, mode, heading};
}

// The guardian stand-in: it lives and holds what the test sets (work 1, 2, 17..22, life).
void guardian_create(Task* t)
{
    // The guardian takes no action of its own. It lives until a test kills its task or sets its
    // life to 0, and casters react to both.
    t->update_fn = [](Task*) { return true; };
    t->life = 10;
    for (int& w : t->work)
        w = 0;
}

// A start state whose next masked draw of 3 gives r.
uint32_t seed_for_floor_order(int32_t r)
{
    for (uint32_t s = 1; s < 32767; s++) {
        rng_state = s;
        if (shot_masked_draw(3) == r)
            return s;
    }
    // Reached only when no start value up to 32766 gives r.
    return 0;
}

// Adds the ways to make a caster and to place the player in or out of its sight. The default
// position stands on the room's floor.
struct CasterTest : CreatureTest {
    // Spawns the caster directly, as a guardian would, so the mode in parameter 19 counts. Modes
    // other than 0 need the guardian pointer.
    Task* make(std::vector<int32_t> p, float x = 200, float y = FLOOR_TOP, Task* guardian = nullptr)
    {
        BenchArgs a{.ints = p, .x = x, .y = y};
        if (guardian)
            a.ptrs = {guardian};
        return bench.spawn(LIST, mage_create, a);
    }
    Task* guardian() { return bench.create(10, guardian_create); }
    // The player out of sight: far above, behind a caster facing right.
    void player_away() { bench.player_move(0, 0); }
    // The player level with a caster at y, at x.
    void player_at(float x, float y) { bench.player_move(x, y); }
    // A ledge of two cell rows at room y (its top), columns [c0, c1).
    void ledge(int c0, int c1, int top) { fill(c0, top / 10, c1, top / 10 + 2); }
};

// The variant picks the whole set of functions, and the gliders, variants 4 and 5, have their own
// hit function. Values outside 0 to 5 are held to the nearest end: 9 acts as 5 and -3 as 0.
TEST_F(CasterTest, EachVariantTakesItsSetUpdateAndDrawAndThePlacementsNumbers)
{
    struct Case {
        int32_t variant;
        uint16_t set;
        TaskBoolFn update;
        TaskFn draw;
        TaskBoolFn hit;
    };
    const Case cases[] = {
        {0, 48, mage_update, mage_draw, mage_hit},
        {1, 50, sorceress_update, mage_draw, mage_hit},
        {2, 47, druid_update, mage_draw, mage_hit},
        {3, 46, witch_update, mage_draw, mage_hit},
        {4, 105, whitemage_update, whitemage_draw, mage_glider_hit},
        {5, 104, blackmage_update, blackmage_draw, mage_glider_hit},
        {9, 104, blackmage_update, blackmage_draw, mage_glider_hit},
        {-3, 48, mage_update, mage_draw, mage_hit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        dirty_free_records();
        std::vector<int32_t> p = params(c.variant);
        // Level 2 shows in each derived number: the step period is 7 - 2 = 5, the run period 5 - 2
        // = 3, and the speeds are three times their base.
        p[3] = 2;
        Task* t = make(p);
        EXPECT_EQ(t->work[MAGE_WORK_SET], c.set);
        EXPECT_EQ(t->update_fn, c.update);
        EXPECT_EQ(t->draw_fn, c.draw);
        EXPECT_EQ(t->after_hit_fn, c.hit);
        EXPECT_EQ(t->destroy_fn, mage_destroy);
        EXPECT_EQ(t->life, 5);
        EXPECT_EQ(t->orient, CREATURE_MIRROR);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(t->state, 0);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->pause_mask, 3u);
        EXPECT_EQ(t->work[MAGE_WORK_PERIOD], 5);
        EXPECT_EQ(t->work[MAGE_WORK_MODE], 0);
        // The sets from 104 up belong to the gliders, which have a glow, a spell pointer and an
        // aim where walkers have run and walk speeds.
        if (c.set >= 104) {
            EXPECT_FLOAT_EQ(t->floats[MAGE_FLOAT_SPEED], 3 * 0.36f);
            EXPECT_EQ(t->work[MAGE_WORK_GLOW], 255);
            EXPECT_EQ(t->floats[MAGE_FLOAT_GLOW_SCALE], 1.0f);
            EXPECT_EQ(t->ptrs[MAGE_PTR_SPELL], nullptr);
            // The black mage starts with its aim at 270, straight up, where the first orb of its
            // chain appears.
            EXPECT_EQ(t->floats[MAGE_FLOAT_AIM], c.set == 104 ? 270.0f : 0.0f);
        } else {
            EXPECT_EQ(t->work[MAGE_WORK_RUN_PERIOD], 3);
            EXPECT_FLOAT_EQ(t->floats[MAGE_FLOAT_WALK_TOP], 3 * 0.42f);
            // Speeding up takes eight equal steps, whatever the level.
            EXPECT_FLOAT_EQ(t->floats[MAGE_FLOAT_WALK_ACCEL], 3 * 0.42f / 8);
            EXPECT_FLOAT_EQ(t->floats[MAGE_FLOAT_RUN_TOP], 3 * 1.62f);
            EXPECT_FLOAT_EQ(t->floats[MAGE_FLOAT_RUN_ACCEL], 3 * 1.62f / 8);
            EXPECT_EQ(t->work[MAGE_WORK_COOL], 0);
            EXPECT_EQ(t->work[MAGE_WORK_VOLLEY], 0);
        }
        task_kill(t);
    }
}

// Mode 1 makes an image and mode 2 a summoned caster; 7 shows that higher modes are taken as
// summoned too. An image gets neither a box function nor a hit function, while a summoned caster
// gets both from the start.
TEST_F(CasterTest, AGuardiansImagesAndSummonedCastersStartInvisibleInTheirOwnStates)
{
    Task* g = guardian();
    struct Case {
        int32_t variant, mode;
        int32_t state;
        uint16_t cell;
        int32_t depth;
        uint32_t pause;
        bool boxes;
    };
    const Case cases[] = {
        {0, 1, MAGE_IMAGE_APPEARING, 3, TEST_FRONT_DEPTH, 2, false},
        {4, 1, MAGE_IMAGE_APPEARING, 4, TEST_FRONT_DEPTH, 2, false},
        {3, 2, MAGE_SUMMONED_APPEARING, 0, TEST_DEPTH_BASE + 6, 3, true},
        {5, 7, MAGE_SUMMONED_APPEARING, 4, TEST_DEPTH_BASE + 6, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Task* t = make(params(c.variant, 0, c.mode), 200, FLOOR_TOP, g);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->anim_seq, c.cell);
        EXPECT_EQ(t->depth, c.depth);
        EXPECT_EQ(t->pause_mask, c.pause);
        EXPECT_EQ(creature_alpha(t), 0);
        // The guardian's serial is kept in the caster, since a bare pointer could not tell that
        // guardian from a later task in the same record.
        EXPECT_EQ(t->work[MAGE_WORK_GUARDIAN], int32_t(g->serial));
        EXPECT_EQ(t->post_update_fn != nullptr, c.boxes);
        EXPECT_EQ(t->after_hit_fn != nullptr, c.boxes);
        task_kill(t);
    }
}

// Made as a placement, whose mode is forced to 0. With mode 2 kept, the caster would start
// invisible and look for a guardian it does not have.
TEST_F(CasterTest, APlacedCasterAnswersToNoGuardianWhateverItsModeSays)
{
    Task* t = bench.place({.type = 85, .params = params(0, 1, 2), .x = 200, .y = FLOOR_TOP});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work[MAGE_WORK_MODE], 0);
    EXPECT_EQ(t->state, MAGE_WALK);
    EXPECT_EQ(creature_alpha(t), 255);
    bench.step(5);
    EXPECT_EQ(t->state, MAGE_WALK) << "no guardian to lose";
}

TEST_F(CasterTest, AWalkerSpeedsUpByAnEighthTurnsAtTheRightEdgeAndFlipsOnTheFirstTurnStep)
{
    player_away();
    // Starts 10 px short of the right edge, enough room to show the first steps of its speed
    // before the turn.
    Task* t = make(params(0, 1), 590);
    std::vector<float> speeds;
    for (int i = 0; i < 3; i++) {
        bench.step();
        speeds.push_back(t->floats[MAGE_FLOAT_SPEED]);
    }
    EXPECT_FLOAT_EQ(speeds[0], 0.42f / 8);
    EXPECT_FLOAT_EQ(speeds[2], 3 * 0.42f / 8);
    // until_state gives a positive number of updates once the state is reached, so this also
    // checks that the turn comes within 200.
    ASSERT_GT(until_state(t, MAGE_TURN, 200), 0);
    EXPECT_EQ(t->x, 600.0f) << "held at screen x 600";
    EXPECT_EQ(t->anim_seq, 3);
    EXPECT_EQ(t->floats[MAGE_FLOAT_SPEED], 0.0f);
    // The turn is shared by several states and goes back to the one stored here, which is why it
    // is checked at the start.
    EXPECT_EQ(t->work[MAGE_WORK_RETURN], MAGE_WALK);
    // Period 7: the first step after 8 updates flips it, the second ends the turn.
    bench.step(7);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
    bench.step();
    EXPECT_EQ(t->orient, 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->state, MAGE_TURN);
    // The second step takes another 8 updates, so the whole turn lasts 16 and the flip comes at
    // its middle.
    bench.step(8);
    EXPECT_EQ(t->state, MAGE_WALK);
    EXPECT_EQ(t->anim_seq, 0);
    bench.step(3);
    EXPECT_LT(t->x, 600.0f);
}

TEST_F(CasterTest, AWalkerTurnsAtAWallAndIsPushedOutOfIt)
{
    player_away();
    fill(30, 30, 32, 44);  // a wall from x 300
    Task* t = make(params(3, 1), 250);
    ASSERT_GT(until_state(t, MAGE_TURN, 400), 0);
    // The caster is pushed back until its front edge, 30 px from x, no longer overlaps the wall;
    // the next line checks that it is not pushed further than needed.
    EXPECT_LE(t->x + 30.0f, 300.0f) << "its front box outside the wall";
    EXPECT_GT(t->x + 30.0f, 298.0f);
}

TEST_F(CasterTest, TheFloorSearchTakesTheFirstOpenBandInTheOrderOfTheMaskedDraw)
{
    // Ledges under x 200: band 1 topped at 200, band 2 at 280; the floor is band 4.
    struct Case {
        const char* name;
        float y;
        int32_t order;
        bool band2_blocked;  // a block in the space band 2 needs
        int32_t state;
        // Bands lie 80 px apart, band 0 topped at 120 and band 4 at 440. A caster is 40 px tall,
        // so its target is the top less 40: 200 gives 160, 280 gives 240 and 440 gives 400.
        float target;
    };
    const Case cases[] = {
        {"0..4 from the floor: band 0 has no floor, band 1 has", FLOOR_TOP, 0, false, MAGE_RISE, 160},
        {"4..0 from the floor: its own band skipped, band 3 has no floor, band 2 has", FLOOR_TOP, 1, false, MAGE_RISE,
         240},
        {"4..0 from the floor with band 2 blocked: band 1", FLOOR_TOP, 1, true, MAGE_RISE, 160},
        {"above first from the floor: band 3 has no floor, band 5 is none, band 2 has", FLOOR_TOP, 2, false,
         MAGE_RISE, 240},
        {"below first from the floor: band 5 is none, band 3 has no floor, band 2 has", FLOOR_TOP, 3, false,
         MAGE_RISE, 240},
        {"4..0 from band 1: down to the floor", 160, 1, false, MAGE_DROP, 400},
        {"below first from band 1: band 2", 160, 3, false, MAGE_DROP, 240},
        {"above first from band 1: band 0 has no floor, then band 2", 160, 2, false, MAGE_DROP, 240},
        {"a band 10 px away is passed over: 395 is band 3, band 4 lies 5 px down", 395, 1, false, MAGE_RISE, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        // Built after floor_only has reset the room, or the ledges would be lost.
        ledge(15, 30, 200);
        ledge(15, 30, 280);
        if (c.band2_blocked)
            fill(15, 25, 30, 26);
        Task* t = make(params(0, 1), 200, c.y);
        // mage_find_floor is called directly, before the caster's first update, so its scroll
        // position must be refreshed by hand.
        obj_refresh_scroll(t);
        // Seeded after the caster exists, so that nothing drawn while making it can use up the
        // chosen value.
        bench.seed(seed_for_floor_order(c.order));
        const uint32_t before = rng_state;
        EXPECT_TRUE(mage_find_floor(t));
        // The order comes from one draw however many bands are tried, so a failed search moves the
        // generator as far as a successful one.
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 1) << "one step of the generator";
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->floats[MAGE_FLOAT_TARGET_Y], c.target);
        EXPECT_EQ(t->anim_seq, 4);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        if (c.state == MAGE_RISE) {
            EXPECT_EQ(t->floats[MAGE_FLOAT_BASE_X], 200.0f);
            EXPECT_EQ(t->work[MAGE_WORK_WAVE], 80);
            // The first swing depends on the facing. Together with the base x it decides how the
            // rise weaves.
            EXPECT_EQ(t->work[MAGE_WORK_SIDE], -1) << "facing right";
        }
        task_kill(t);
    }
}

// The floor under the caster is the only one in the room, and its own band is skipped, so all four
// orders must fail without touching the state or the depth.
TEST_F(CasterTest, WithoutAnOpenBandTheSearchFailsAndLeavesTheWalkerAsItWas)
{
    Task* t = make(params(0, 1), 200);
    obj_refresh_scroll(t);
    for (int32_t order = 0; order < 4; order++) {
        bench.seed(seed_for_floor_order(order));
        EXPECT_FALSE(mage_find_floor(t)) << order;
        EXPECT_EQ(t->state, MAGE_WALK);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    }
}

TEST_F(CasterTest, TheRiseWeavesToAlternateSidesWithinTheScreenAndShowsItsCellsInTheLastNinetyPixels)
{
    ledge(0, 20, 120);  // band 0 topped at 120: a climb of 320 px
    struct Case {
        float x;
        int32_t facing;
    };
    // One start is 10 px from the left edge, where the swing has little room, and the other in the
    // open, where both sides must be reached.
    for (const Case c : {Case{10, 1}, Case{300, 0}}) {
        SCOPED_TRACE(c.x);
        floor_only();
        ledge(0, 64, 120);
        Task* t = make(params(0, c.facing), c.x);
        obj_refresh_scroll(t);
        bench.seed(seed_for_floor_order(0));
        ASSERT_TRUE(mage_find_floor(t));
        ASSERT_EQ(t->state, MAGE_RISE);
        std::vector<float> offsets;
        bool left_seen = false, right_seen = false;
        // The count of 400 ends the loop if the rise never finishes, and the state check after it
        // then fails.
        while (t->state == MAGE_RISE && offsets.size() < 400) {
            bench.step();
            // The update that arrives puts x back on its base and leaves the rise, so it is kept
            // out of the offsets.
            if (t->state != MAGE_RISE)
                break;
            const float off = t->x - c.x;
            offsets.push_back(off);
            EXPECT_GE(t->x, 0.0f);
            EXPECT_LE(t->x, 600.0f);
            EXPECT_LE(std::fabs(off), 20.0f);
            left_seen |= off < -1.0f;
            right_seen |= off > 1.0f;
            // The cells change only over the last 90 px before the target y of 80; higher up in
            // the climb's remaining distance, cell 4 must be held.
            if (t->y - 80.0f >= 90.0f)
                EXPECT_EQ(t->anim_seq, 4) << "cells 4 to 8 only near the target, y " << t->y;
        }
        EXPECT_TRUE(right_seen);
        // From x 10 the left swing would meet the screen's edge, so only the start at 300 must
        // show it.
        if (c.x > 100)
            EXPECT_TRUE(left_seen) << "swings to both sides";
        EXPECT_EQ(t->state, MAGE_WALK);
        EXPECT_EQ(t->y, 80.0f);
        EXPECT_EQ(t->x, c.x) << "back on its base x";
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        task_kill(t);
    }
}

TEST_F(CasterTest, TheDropFallsToTheTargetAndGoesBackToItsReturnState)
{
    ledge(15, 30, 200);
    Task* t = make(params(0, 1), 200, 160);
    obj_refresh_scroll(t);
    // Order 1 tries band 4 first, and from band 1 that is a drop of 240 px to the floor.
    bench.seed(seed_for_floor_order(1));
    ASSERT_TRUE(mage_find_floor(t));
    // Called directly, the search has not come through the walk, so the state to return to is set
    // by hand before the first update.
    t->work[MAGE_WORK_RETURN] = MAGE_WALK;
    const int n = until_state(t, MAGE_WALK, 200);
    EXPECT_GT(n, 10);
    EXPECT_EQ(t->y, FLOOR_TOP);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
}

TEST_F(CasterTest, TheMagesSeededDecisionsChangeFloorsOrPutTheTimerBackByTwenty)
{
    // Gives the room one other open band, so that whatever order is drawn after the decision, the
    // search must end at band 2.
    ledge(0, 64, 280);
    player_away();
    Task* t = make(params(0, 1), 100);
    // Its decision timer passes 80 on the 81st update: the draw of 11 decides.
    bench.step(80);
    EXPECT_EQ(t->work[MAGE_WORK_VOLLEY], 80);
    // Set on the update before the draw falls due. Earlier seeding could let another draw take the
    // value.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(11, 5)));
    bench.step();
    // The timer counts to 81 first and then loses 20, so the next draw comes 20 updates later.
    EXPECT_EQ(t->work[MAGE_WORK_VOLLEY], 61) << "5 puts it back by 20";
    EXPECT_EQ(t->state, MAGE_WALK);
    bench.step(19);
    EXPECT_EQ(t->work[MAGE_WORK_VOLLEY], 80);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(11, 6)));
    bench.step();
    EXPECT_EQ(t->state, MAGE_RISE) << "6 tries a floor, and band 2 is free";
    // A search that succeeds clears the timer and stops the walk at once, while the one that fails
    // in the next test leaves the timer standing.
    EXPECT_EQ(t->work[MAGE_WORK_VOLLEY], 0);
    EXPECT_EQ(t->floats[MAGE_FLOAT_SPEED], 0.0f);
    EXPECT_EQ(t->floats[MAGE_FLOAT_TARGET_Y], 240.0f);
}

TEST_F(CasterTest, AFailedFloorSearchKeepsTheTimerSoTheMageDrawsAgainNextUpdate)
{
    player_away();
    Task* t = make(params(0, 1), 100);
    bench.step(80);
    // A draw of 4 also asks for a new floor, but this room has no second one.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(11, 4)));
    bench.step();
    EXPECT_EQ(t->work[MAGE_WORK_VOLLEY], 81);
    const uint32_t before = rng_state;
    bench.step();
    EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state) >= 1, true);
    // The timer goes on from 81 to 82 and either stays there or loses 20 to become 62, depending
    // on the draw; both pass.
    EXPECT_GE(t->work[MAGE_WORK_VOLLEY], 61);
}

TEST_F(CasterTest, AMageCastsAtASeenPlayerAndReleasesTheBoltOnTheFirstFrameOfCellEleven)
{
    struct Case {
        const char* name;
        int32_t facing;
        float caster_x, player_x;
        // The bolt leaves from the front edge: 40 px right of the caster when it faces right, at
        // its x when it faces left. It already moves in the update that makes it.
        float spell_x;  // after its first flight step of 1.23
    };
    const Case cases[] = {
        {"facing right", 1, 200, 400, 240 + 1.23f},
        {"facing left", 0, 400, 200, 400 - 1.23f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 8 px higher than the caster, within the height that still counts as level.
        player_at(c.player_x, FLOOR_TOP - 8);
        Task* t = make(params(0, c.facing), c.caster_x);
        bench.step();
        ASSERT_EQ(t->state, MAGE_CAST);
        // Holds the cell after the first update, so index n is the cell after update n + 1.
        std::vector<int> cells = {t->anim_seq};
        while (count(mage_shot_create) == 0 && cells.size() < 40) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        // Period 7: cells 9 and 10 for 8 updates each, the bolt with cell 11.
        EXPECT_EQ(cells.size(), 17u);
        EXPECT_EQ(cells.back(), 11);
        EXPECT_EQ(cells[8], 10);
        Task* s = only(mage_shot_create);
        EXPECT_EQ(s->ints[0], MAGE_SHOT_BOLT);
        EXPECT_EQ(s->ints[1], c.facing);
        EXPECT_EQ(s->ints[3], 2) << "p13";
        // The caster may have moved in the update that started the cast, so that small step is
        // added to the expected x.
        EXPECT_NEAR(s->x, c.spell_x + t->x - c.caster_x, 1e-3);
        EXPECT_EQ(s->y, t->y + 20.0f);
        // One cast a volley: cell 11 is held until its timer passes p9 = 4, then the cool-down.
        bench.step(4);
        EXPECT_EQ(t->state, MAGE_CAST);
        bench.step();
        EXPECT_EQ(t->state, MAGE_WALK);
        // The cool-down is taken from parameter 7 when the volley ends, not when the spell leaves,
        // and holds off the next cast though the player is still in sight.
        EXPECT_EQ(t->work[MAGE_WORK_COOL], 30);
        bench.step(5);
        EXPECT_EQ(t->state, MAGE_WALK) << "cooling down, it walks on";
        task_kill(t);
        task_kill(s);
    }
}

TEST_F(CasterTest, AVolleyOfThreeGivesThreeSpellsEachAfterTheHoldAndANewPassThroughNineAndTen)
{
    player_at(400, FLOOR_TOP);
    std::vector<int32_t> p = params(0, 1);
    // Parameter 8 is the number of casts; with level 5 the period drops to 7 - 5 = 2, so a cell
    // lasts 3 updates.
    p[8] = 3;
    p[3] = 5;  // period 2
    Task* t = make(p, 200);
    std::vector<int> release_updates;
    for (int n = 1; n <= 80 && t->state != MAGE_WALK - 1; n++) {
        // A release is seen as a rise in the number of live shots over one update.
        const size_t before = count(mage_shot_create);
        bench.step();
        if (count(mage_shot_create) > before)
            release_updates.push_back(n);
        // The first update may still show the walk, so only a walk after it means that the volley
        // is over.
        if (n > 1 && t->state == MAGE_WALK)
            break;
    }
    ASSERT_EQ(release_updates.size(), 3u);
    // Cells 9 and 10 for 3 updates each, cell 11 held 5 updates (p9 = 4) before the next pass.
    EXPECT_EQ(release_updates[1] - release_updates[0], 5 + 3 + 3);
    EXPECT_EQ(release_updates[2] - release_updates[1], 11);
}

// A new walker has no cool-down, so a single update is enough to tell whether it sees the player.
// The height must differ by less than 30 px: 29 is seen and 30 is not.
TEST_F(CasterTest, SightNeedsTheSameHeightThePlayerInFrontAndNoTerrainBetween)
{
    struct Case {
        const char* name;
        float player_x, player_y;
        bool wall;
        bool casts;
    };
    const Case cases[] = {
        {"level and in front", 400, FLOOR_TOP, false, true},
        {"29 px higher", 400, FLOOR_TOP - 29, false, true},
        {"30 px higher", 400, FLOOR_TOP - 30, false, false},
        {"behind", 100, FLOOR_TOP, false, false},
        {"a wall between", 400, FLOOR_TOP, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        // One column of cells from y 400 down to the floor, at x 300, between the caster at 200
        // and the player at 400.
        if (c.wall)
            fill(30, 40, 31, 44);
        player_at(c.player_x, c.player_y);
        Task* t = make(params(3, 1), 200);
        bench.step();
        EXPECT_EQ(t->state == MAGE_CAST, c.casts);
        task_kill(t);
    }
}

TEST_F(CasterTest, WithoutAPlayerNothingIsSeen)
{
    bench.player_forget();
    Task* t = make(params(0, 1), 200);
    bench.step(20);
    EXPECT_NE(t->state, MAGE_CAST);
}

// The player stands behind her at x 0, so sight plays no part. At equal height she does not cast;
// with the player a single pixel lower she does.
TEST_F(CasterTest, TheSorceressCastsOnlyWhileHigherThanThePlayer)
{
    struct Case {
        float player_y;
        bool casts;
    };
    for (const Case c : {Case{FLOOR_TOP - 100, false}, Case{FLOOR_TOP, false}, Case{FLOOR_TOP + 1, true}}) {
        SCOPED_TRACE(c.player_y);
        player_at(0, c.player_y);
        Task* t = make(params(1, 1), 200);
        bench.step();
        EXPECT_EQ(t->state == MAGE_CAST, c.casts);
        task_kill(t);
    }
}

TEST_F(CasterTest, TheSorceressChangesFloorWhenSheSeesThePlayer)
{
    ledge(0, 64, 280);
    // In sight but 20 px higher than she is, so she has no reason to cast and the sighting leads
    // to the floor search instead.
    player_at(400, FLOOR_TOP - 20);
    Task* t = make(params(1, 1), 200);
    // Seeded after she is made and right before the update that searches.
    bench.seed(seed_for_floor_order(0));
    bench.step();
    EXPECT_EQ(t->state, MAGE_RISE);
    EXPECT_EQ(t->work[MAGE_WORK_DECIDE], 0);
}

TEST_F(CasterTest, TheDruidCastsWheneverCooledAndRunsFromASeenPlayer)
{
    player_away();
    Task* t = make(params(2, 1), 200);
    bench.step();
    EXPECT_EQ(t->state, MAGE_CAST) << "no sight needed";
    // Waits for the end of the cast, because the running is decided while the spell cools down.
    ASSERT_GT(until_state(t, MAGE_WALK, 100), 0);
    // Cooling down; a player in front sends it round and running.
    player_at(400, FLOOR_TOP);
    bench.step();
    EXPECT_EQ(t->state, MAGE_TURN);
    // The turn is given the run as its return state, so flight starts only once her back is to the
    // player.
    EXPECT_EQ(t->work[MAGE_WORK_RETURN], MAGE_RUN);
    ASSERT_GT(until_state(t, MAGE_RUN, 40), 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0) << "its back to the player";
    bench.step(20);
    // Above the walking top of 0.42, so the run uses its own limit; eight steps of 1.62 / 8 reach
    // it well within the 20 updates.
    EXPECT_GT(t->floats[MAGE_FLOAT_SPEED], 0.42f);
    EXPECT_FLOAT_EQ(t->floats[MAGE_FLOAT_SPEED], 1.62f) << "the running top speed";
    // Seen again while running: round again.
    player_at(t->x - 150, FLOOR_TOP);
    bench.step();
    EXPECT_EQ(t->state, MAGE_TURN);
    EXPECT_EQ(t->work[MAGE_WORK_RETURN], MAGE_RUN);
}

TEST_F(CasterTest, TheDruidsOrbCarriesTheLevelDamageAndLifeParameters)
{
    player_away();
    std::vector<int32_t> p = params(2, 1);
    // Raised from 0, so that a level the caster forgot to hand on would show.
    p[10] = 2;
    Task* t = make(p, 200);
    ASSERT_GT(until_state(t, MAGE_WALK, 100), 0);
    Task* s = only(mage_shot_create);
    EXPECT_EQ(s->ints[0], MAGE_SHOT_ORB);
    EXPECT_EQ(s->ints[1], 2);
    EXPECT_EQ(s->ints[2], 2);
    // For the orb, parameter 16 lands in int 3, the place of the damage, although the walkers'
    // life spans start at that index.
    EXPECT_EQ(s->ints[3], 40) << "p16 is its damage";
}

TEST_F(CasterTest, TheWitchTurnsOnSixSevenOrEightOfTen)
{
    player_away();
    Task* t = make(params(3, 1), 200);
    // Brings the witch to the update before her draw. With the player out of sight no cast comes
    // first.
    bench.step(100);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 7)));
    bench.step();
    EXPECT_EQ(t->state, MAGE_TURN);
    EXPECT_EQ(t->anim_seq, 3);
    EXPECT_EQ(t->work[MAGE_WORK_RETURN], MAGE_WALK);
}

TEST_F(CasterTest, AWalkerStruckDownThrowsItsDefeatEffectShowsCellTwelveSpendsItsPlacementAndFades)
{
    player_away();
    // Placed rather than spawned, because the action that sets flag 120 belongs to the placement
    // and shows that it was spent.
    Task* t = bench.place({.type = 85, .params = params(0, 0), .actions = {{120, FLAG_OP_SET, 1}}, .x = 300,
                           .y = FLOOR_TOP});
    ASSERT_NE(t, nullptr);
    bench.step();
    // The weapon's box overlaps the caster's body. Its damage of 2 leaves 3 of the 5 life.
    weapon(t->x + 5, t->y, 30, 30, 2);
    bench.step();
    EXPECT_EQ(t->life, 3);
    EXPECT_EQ(sound_count(21), 1);
    // Taken away after one update so that the same box cannot strike again during the wait.
    weapons_away();
    bench.step(20);
    // Exactly the remaining life, so this blow brings it to 0 and starts the defeat.
    weapon(t->x + 5, t->y, 30, 30, 3);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, MAGE_DEFEATED);
    // Without its box function a defeated caster neither hurts the player nor can be struck again
    // while it fades.
    EXPECT_EQ(t->post_update_fn, nullptr);
    Task* fx = only(fx_defeat_effect_create);
    // The caster is 40 px wide and the effect 60, so their middles agree when the effect's x lies
    // 10 px left of the caster's.
    EXPECT_EQ(fx->x + 30, t->x + 20) << "60 x 60 about its centre";
    const int n = frames_until_end(t, 40);
    EXPECT_EQ(flag(120), 1);
    EXPECT_EQ(n, 18);
}

TEST_F(CasterTest, AGliderStruckDownDropsItsItemAndEndsWithItsGlowOnTheTwentySixthUpdate)
{
    player_away();
    std::vector<int32_t> p = params(4, 0);
    // The higher bits are set on purpose: the drop must be chosen from the low byte alone.
    p[2] = 0x300 | DROP_ORB;  // the low byte is the drop kind
    Task* t = bench.place({.type = 85, .params = p, .actions = {{121, FLAG_OP_SET, 1}}, .x = 300, .y = FLOOR_TOP});
    ASSERT_NE(t, nullptr);
    bench.step();
    weapon(t->x + 5, t->y + 10, 30, 30, 9);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, MAGE_GLIDER_DYING);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
    // Removes the sounds of the blow, so that the list at the end holds just the one made by the
    // dying glider.
    bench.sounds.clear();
    std::vector<int> glows;
    // The glow is recorded after each update to show that it falls from the first one.
    const int n = bench.frames_until_end(t, 60, [&](int) { glows.push_back(t->work[MAGE_WORK_GLOW]); });
    EXPECT_EQ(n, 26);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{8});
    EXPECT_EQ(flag(121), 1);
    ASSERT_EQ(count(drop_pickup_create), 1u);
    EXPECT_EQ(ObjectBench::only(drop_pickup_create)->ints[DROP_INT_ID], DROP_ID_ORB);
    // A first step from 255 to 245 is 10 an update. After 25 updates 5 is left, and the 26th uses
    // it up, which ends the glider.
    EXPECT_EQ(glows[0], 245);
}

TEST_F(CasterTest, BoxesSitOnTheBodyAndNoneWhileSummonedCastersAppear)
{
    Task* g = guardian();
    struct Case {
        int32_t variant, mode;
        float dy;
        size_t boxes;
    };
    // A glider's boxes sit 10 px lower than a walker's. The summoned caster has its box function
    // already, but it must post nothing while the caster is appearing.
    const Case cases[] = {{0, 0, 0, 1}, {4, 0, 10, 1}, {0, 2, 0, 0}};
    for (const Case& c : cases) {
        Task* t = make(params(c.variant, 0, c.mode), 300, FLOOR_TOP, g);
        // Boxes are asked for before the first update, so the scroll position is refreshed here.
        obj_refresh_scroll(t);
        EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), c.boxes);
        const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
        ASSERT_EQ(contact.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(contact[0].x, 305.0f);
            EXPECT_EQ(contact[0].y, FLOOR_TOP + c.dy);
            EXPECT_EQ(contact[0].width, 30.0f);
            EXPECT_EQ(contact[0].height, 30.0f);
            EXPECT_EQ(contact[0].value, 3);
            // With no life left the body box is gone at once, even before an update has changed
            // the state.
            t->life = 0;
            EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 0u);
        }
        task_kill(t);
    }
}

TEST_F(CasterTest, AGliderGlidesTurnsWhenBlockedAndCastsOnTwoOrSixAfterOneHundredEightyUpdates)
{
    player_away();
    Task* t = make(params(5, 1), 200);
    bench.step();
    // The glide has its full speed of 0.36 from the first update, without the walkers' gradual
    // start.
    EXPECT_FLOAT_EQ(t->x, 200.36f);
    bench.step(179);
    EXPECT_EQ(t->work[MAGE_WORK_GLIDE_TIMER], 180);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 3)));
    bench.step();
    // A draw other than 2 or 6 takes 60 off: 181 becomes 121, so the next decision comes 60
    // updates later.
    EXPECT_EQ(t->work[MAGE_WORK_GLIDE_TIMER], 121);
    bench.step(59);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 6)));
    // The timer is at 180 once more, and this update passes it and draws 6, which starts the cast.
    bench.step();
    EXPECT_EQ(t->state, MAGE_WINDUP);
    EXPECT_EQ(t->anim_seq, 4);

    // Rebuilds the room for the second glider. The wall from x 300 stands on the floor, and the
    // glider starts 50 px before it.
    floor_only();
    fill(30, 40, 32, 44);
    Task* u = make(params(4, 1), 250);
    ASSERT_GT(until_state(u, MAGE_TURN, 200), 0);
    EXPECT_EQ(u->anim_seq, 3);
}

TEST_F(CasterTest, TheWhiteMageRaisesItsAuraCastsTheBeamWaitsForItAndLetsTheAuraFade)
{
    player_at(500, FLOOR_TOP);
    std::vector<int32_t> p = params(4, 1);
    // Parameter 14 is the damage of the beam, which receives it as int 5.
    p[14] = 6;
    Task* t = make(p, 100);
    // Puts the glider straight into the wind-up, as its draw would, to skip the 180 updates of
    // gliding.
    t->state = MAGE_WINDUP;
    t->anim_seq = 4;
    t->work[CREATURE_WORK_TIMER] = 0;
    // Cells 5 and 6 after 8 updates each; the aura rises from the update that shows cell 6.
    int n = until_state(t, MAGE_HOLD, 200);
    // The aura rises from update 16 to update 66. These 51 updates take it from 0 to 255, 5 at a
    // time, and the beam leaves when it is full.
    EXPECT_EQ(n, 16 + 50);
    EXPECT_EQ(t->work[MAGE_WORK_AURA], 255);
    Task* beam = only(mage_shot_create);
    EXPECT_EQ(beam->ints[0], MAGE_SHOT_BEAM);
    EXPECT_EQ(beam->ints[5], 6);
    EXPECT_EQ(beam->x, t->x + 20);
    EXPECT_EQ(t->ptrs[MAGE_PTR_SPELL], beam);
    // The serial is kept beside the pointer so that another task in the beam's old record is not
    // taken for the beam.
    EXPECT_EQ(t->work[MAGE_WORK_SPELL], int32_t(beam->serial));
    bench.step(5);
    EXPECT_EQ(t->work[MAGE_WORK_AURA], 255) << "waits while the beam lives";
    // The beam ends by itself here; the caster finds out on its next update, lets go of the
    // pointer and starts to lower the aura.
    EXPECT_GT(frames_until_end(beam, 400), 0);
    bench.step();
    EXPECT_EQ(t->ptrs[MAGE_PTR_SPELL], nullptr);
    EXPECT_LT(t->work[MAGE_WORK_AURA], 255);
    ASSERT_GT(until_state(t, MAGE_GLIDE, 60), 0);
    EXPECT_EQ(t->work[MAGE_WORK_AURA], 0);
    EXPECT_EQ(t->anim_seq, 0);
}

TEST_F(CasterTest, AGliderWhoseSpellAFullPoolRefusedGoesStraightToItsAuraFade)
{
    player_away();
    Task* t = make(params(5, 1), 100);
    t->state = MAGE_WINDUP;
    t->anim_seq = 6;
    // One step of 5 short of full, with the last wind-up cell showing, so the next update tries
    // the spell.
    t->work[MAGE_WORK_AURA] = 250;
    // Comes after the caster is made, so that it is only the spell that finds no slot.
    ObjectBench::fill_screen_slots();
    bench.step();
    EXPECT_EQ(t->state, MAGE_HOLD);
    EXPECT_EQ(t->ptrs[MAGE_PTR_SPELL], nullptr);
    bench.step();
    // With no spell to wait for, the aura falls on the very next update, from 255 to 250.
    EXPECT_EQ(t->work[MAGE_WORK_AURA], 250);
    ASSERT_GT(until_state(t, MAGE_GLIDE, 60), 0);
}

TEST_F(CasterTest, TheBlackMageSteersItsChainAtThePlayerForSixHundredUpdatesThenEndsIt)
{
    player_at(300, 200);
    Task* t = make(params(5, 1), 100, 300);
    t->state = MAGE_WINDUP;
    t->anim_seq = 6;
    t->work[MAGE_WORK_AURA] = 250;
    bench.step();
    ASSERT_EQ(t->state, MAGE_HOLD);
    // The aim is still straight up in the update that makes the chain; steering begins with the
    // one after.
    EXPECT_EQ(t->floats[MAGE_FLOAT_AIM], 270.0f);
    Task* head = only(mage_shot_create);
    EXPECT_EQ(head->ints[0], MAGE_SHOT_CHAIN);
    bench.step();
    // Toward the player's point + (20, 28) from its centre: (200, -92).
    const float want = std::atan2(-92.0f, 200.0f) * 180.0f / 3.14159265f + 360.0f;
    EXPECT_NEAR(t->floats[MAGE_FLOAT_AIM], want, 1e-3);
    EXPECT_EQ(t->work[MAGE_WORK_AIM], int32_t(want));
    // With the update above this makes 600 of steering; the chain is still held, and the next
    // update ends it.
    bench.step(599);
    EXPECT_EQ(t->work[MAGE_WORK_GLIDE_TIMER], 600);
    EXPECT_EQ(t->ptrs[MAGE_PTR_SPELL], head);
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(t->ptrs[MAGE_PTR_SPELL], nullptr);
    // The head is told to fade by its state, and the mage lets go of it at once without waiting
    // for the fade.
    EXPECT_EQ(head->state, MAGE_ORB_FADING);
    EXPECT_EQ(sound_count(149), 1);
    EXPECT_EQ(sound_pitch(149), -100.0f);
}

TEST_F(CasterTest, AnImageFadesInWaitsForTheGuardianFiresTheAngledShotAndFadesOut)
{
    struct Case {
        int32_t variant;
        uint16_t cell;  // once it has appeared
        int image_sound;
        int last_update;  // of the fade out, from the shot
    };
    // Walkers have a firing cell each, while both gliders use cell 5. The gliders' images also
    // make a sound and are gone one update sooner.
    const Case cases[] = {{0, 15, 0, 52}, {1, 18, 0, 52}, {2, 17, 0, 52}, {3, 19, 0, 52}, {4, 5, 1, 51}, {5, 5, 1, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // A new guardian for each case, because its count of ready images in work 2 must start at
        // 0.
        Task* g = guardian();
        Task* t = make(params(c.variant, 0, 1, 216), 300, 200, g);
        bench.step(50);
        EXPECT_EQ(t->state, MAGE_IMAGE_APPEARING);
        // The 51st update completes the fade-in, and the image reports itself ready in the
        // guardian's work 2.
        bench.step();
        EXPECT_EQ(t->state, MAGE_IMAGE_WAITING);
        EXPECT_EQ(g->work[2], 1);
        EXPECT_EQ(t->anim_seq, c.cell);
        // A long wait shows that time alone does not make the image fire.
        bench.step(80);
        EXPECT_EQ(count(mage_angled_shot_create), 0u) << "the guardian has not signalled";
        bench.sounds.clear();
        // The guardian's signal: images fire once its work 1 is 2.
        g->work[1] = 2;
        bench.step();
        Task* s = only(mage_angled_shot_create);
        EXPECT_EQ(s->ints[0], c.variant);
        // The heading goes from parameter 20 to the shot unchanged.
        EXPECT_EQ(s->ints[1], 216);
        EXPECT_EQ(s->x, t->x + 20);
        EXPECT_EQ(t->state, MAGE_IMAGE_LEAVING);
        EXPECT_EQ(t->anim_seq, c.cell + 1);
        EXPECT_EQ(sound_count(15), c.image_sound);
        EXPECT_EQ(frames_until_end(t, 80), c.last_update);
        task_kill(s);
        task_kill(g);
    }
}

TEST_F(CasterTest, AnImageWhoseGuardianIsGoneEndsAtOnceButAWhiteMageImageDiesWithItsGlow)
{
    Task* g = guardian();
    Task* walker = make(params(0, 0, 1), 300, 200, g);
    Task* glider = make(params(4, 0, 1), 200, 200, g);
    // Past the 51 updates of the fade-in, so both images are waiting when they lose their
    // guardian.
    bench.step(60);
    task_kill(g);
    bench.sounds.clear();
    // The single update that ends the walker also moves the glider to its dying state, which the
    // checks below rely on.
    EXPECT_EQ(frames_until_end(walker, 5), 1);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
    EXPECT_EQ(glider->state, MAGE_GLIDER_DYING);
    EXPECT_EQ(glider->life, 0);
    EXPECT_EQ(sound_count(8), 1);
}

TEST_F(CasterTest, ASummonedCasterFadesInFightsAndDiesWithoutADropWhenItsGuardianFalls)
{
    Task* g = guardian();
    player_away();
    Task* t = make(params(0, 0, 2), 300, FLOOR_TOP, g);
    // Like an image, a summoned caster needs 51 updates to appear, but it then goes on as a normal
    // walker.
    EXPECT_EQ(until_state(t, MAGE_WALK, 100), 51);
    EXPECT_EQ(creature_alpha(t), 255);
    bench.step(3);
    // Only the life is set to 0 and the task stays, so the caster must watch the guardian's life
    // and not just whether it exists.
    g->life = 0;
    bench.step();
    EXPECT_EQ(t->state, MAGE_DEFEATED);
    EXPECT_EQ(t->life, 0);
    // Back to mode 0, so the fallen guardian is not noticed again on later updates and the defeat
    // starts only once.
    EXPECT_EQ(t->work[MAGE_WORK_MODE], 0);
    Task* fx = only(fx_defeat_effect_create);
    EXPECT_EQ(fx->x + 30, t->x + 20);
    // The guardian still has no life during these updates, so a repeated check would show as a
    // second effect.
    bench.step(3);
    EXPECT_EQ(count(fx_defeat_effect_create), 1u) << "one defeat effect";
}

TEST_F(CasterTest, ASummonedWalkersDestroyClearsTheGuardiansSlotAndAGliderReportsNothing)
{
    Task* g = guardian();
    // All slots are marked first, so the ones cleared by a caster stand out from the ones left
    // alone.
    for (int i = 17; i <= 28; i++)
        g->work[i] = 1;
    std::vector<Task*> casters;
    for (int32_t v = 0; v <= 5; v++)
        casters.push_back(make(params(v, 0, 2), 100 + 60 * float(v), FLOOR_TOP, g));
    bench.step();
    for (Task* t : casters)
        task_kill_with_destroy(t);
    // The four walker variants clear slots 17 to 20; the two gliders leave every slot from 21 on
    // as it was.
    for (int i = 17; i <= 20; i++)
        EXPECT_EQ(g->work[i], 0) << i;
    for (int i = 21; i <= 28; i++)
        EXPECT_EQ(g->work[i], 1) << i;
}

}  // namespace

namespace {

TEST_F(CasterTest, ALevelBelowZeroIsTakenAsZeroAndASunkWalkerIsLiftedOntoTheFloor)
{
    player_away();
    std::vector<int32_t> p = params(0, 1);
    // Without the limit a level of -5 would turn the factor of level plus one into -4 and send the
    // caster backwards.
    p[3] = -5;
    // Starts 5 px inside the floor; one update must put it back on top.
    Task* t = make(p, 200, FLOOR_TOP + 5);
    EXPECT_EQ(t->work[MAGE_WORK_PERIOD], 7);
    EXPECT_EQ(t->work[MAGE_WORK_RUN_PERIOD], 5);
    EXPECT_FLOAT_EQ(t->floats[MAGE_FLOAT_WALK_TOP], 0.42f);
    EXPECT_FLOAT_EQ(t->floats[MAGE_FLOAT_RUN_TOP], 1.62f);
    bench.step();
    EXPECT_EQ(t->y, FLOOR_TOP) << "the floor correction";
}

struct CasterDrawTest : CasterTest {
    // Switches drawing on before SetUp runs, which the draw checks below need.
    CasterDrawTest() { with_device = true; }
};

TEST_F(CasterDrawTest, TheGlidersDrawTheirAuraWithItsGlowAsAlphaAndTheirDyingCopyGrowing)
{
    bench.anim_grid(WHITEMAGE_SET, 8, 40, 50, 8);
    // Offset by 60 px, so that the cells of the two sets do not share a place on the sheet.
    bench.anim_grid(BLACKMAGE_SET, 8, 40, 50, 8, 0, 60);
    struct Case {
        int32_t variant;
        bool aura_first;
    };
    // The two gliders differ in order: the white mage's aura is drawn over the body, the black
    // mage's beneath it.
    for (const Case c : {Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.variant);
        player_away();
        Task* t = make(params(c.variant, 0), 300, FLOOR_TOP);
        t->state = MAGE_WINDUP;  // held where it stands, its aura as set
        t->anim_seq = 4;
        t->work[MAGE_WORK_AURA] = 128;
        bench.step();
        std::vector<const BenchDraw*> d = sheet_draws();
        ASSERT_EQ(d.size(), 2u);
        const BenchDraw* aura = d[c.aura_first ? 0 : 1];
        const BenchDraw* body = d[c.aura_first ? 1 : 0];
        EXPECT_EQ(body->blend, 2);
        // The blend mode is set for the aura alone and differs by variant; the body keeps the
        // ordinary one.
        EXPECT_EQ(aura->blend, c.variant == 4 ? 4 : 9);
        // The top byte of a vertex colour is its alpha, here the aura's value as set.
        EXPECT_EQ(aura->quad(0)[0].colour >> 24, 128u);
        // The aura is drawn by changing the caster's own alpha for a moment, so it must be back at
        // 255 when the body is drawn.
        EXPECT_EQ(body->quad(0)[0].colour >> 24, 255u) << "the alpha put back";
        // Defeated: the body, then the copy growing about its centre.
        t->life = 0;
        t->work[MAGE_WORK_GLOW] = 200;
        t->floats[MAGE_FLOAT_GLOW_SCALE] = 1.5f;
        bench.step();
        // The pointers in d refer to the earlier draws, so the list is fetched again after the
        // step.
        d = sheet_draws();
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[1]->blend, 4);
        EXPECT_EQ(d[1]->quad(0)[0].colour >> 24, 200u);
        // The cell is 40 px wide and the scale 1.5, which makes the copy 60.
        EXPECT_NEAR(d[1]->quad(0)[1].x - d[1]->quad(0)[0].x, 60.0f, 1.0f);
        task_kill(t);
    }
}

}  // namespace
