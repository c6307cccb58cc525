// Backbeard, the floating eye (type 77): it fades in, moves only while the
// player looks away (eyelid, speed and turn limits), stops and shuts its eye when
// looked at, waits without a player, is held to the screen's top band, can be
// hurt only through its follower once its guard flag holds, and dissolves into
// puffs after its drops.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/backbeard.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/objects.h"

namespace {

// The flag the guard reads through p6. Since p7 is 1, a value of 1 holds and 0 is below it, and
// tests that raise it put it back to 0 at their end.
constexpr uint16_t GUARD_FLAG = 150;

struct BackbeardTest : CreatureTest {
    // p1 drop variant 0, p2 level 0, p3 life 2, p4 contact 4, p5 flag 0, p6 the
    // guard flag, p7 the value it must reach.
    Task* make(float x, float y, std::vector<PlacementFlagOp> actions = {}, int32_t level = 0)
    {
        // The list starts at p0, so level lands in p2, the life of 2 in p3 and GUARD_FLAG in p6.
        return bench.place({.type = 77,
                            .params = {0, 0, level, 2, 4, 0, GUARD_FLAG, 1},
                            .actions = actions,
                            .x = x,
                            .y = y});
    }
    // Placed right of the player, faded in and waiting, with the player facing it.
    Task* awake(float x = 300, float y = 200)
    {
        // The player must face it before the fade ends, otherwise the first frame after the fade
        // could already start opening the eye. The 51 steps are the 50 that still read as fading
        // in plus the one that switches to waiting.
        bench.player_face(true);
        Task* t = make(x, y);
        if (t)
            bench.step(51);
        return t;
    }
    static void guard(bool holds) { flag_op(holds ? 1 : 0, FLAG_OP_SET, GUARD_FLAG); }
    // Counts by owner because one category can hold boxes of both the creature and its follower,
    // and the tests need to know which of the two placed them.
    static int boxes_of(int category, const Task* owner)
    {
        int n = 0;
        for (int i = 0; i < hitbox_counts[category]; i++)
            n += hitbox_arrays[category][i].owner == owner;
        return n;
    }
    // Runs only the box-placing hook, without an update. The counts are emptied first so that what
    // is counted afterwards comes from this one call, with whatever eyelid step the test has just
    // written.
    void post(Task* t)
    {
        for (int32_t& n : hitbox_counts)
            n = 0;
        t->post_update_fn(t);
    }
};

TEST_F(BackbeardTest, ItFadesInThenNeverMovesWhileThePlayerFacesIt)
{
    bench.player_face(true);
    Task* t = make(300, 200);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(creature_alpha(t), 0);
    bench.step(50);
    EXPECT_EQ(t->state, BACKBEARD_FADING_IN);
    bench.step();
    EXPECT_EQ(t->state, BACKBEARD_WAITING);
    EXPECT_EQ(creature_alpha(t), 255);
    const float x = t->x;
    // The position is compared exactly after 300 frames, so even a tiny drift would fail.
    bench.step(300);
    EXPECT_EQ(t->state, BACKBEARD_WAITING);
    EXPECT_EQ(t->x, x);
    EXPECT_EQ(t->anim_seq, BACKBEARD_LID_SHUT);
}

TEST_F(BackbeardTest, WhileThePlayerLooksAwayItOpensItsEyeSpeedsUpAndTurnsAtMost3Degrees)
{
    Task* t = awake();
    ASSERT_NE(t, nullptr);
    // Forgets the sounds made so far, so that the list holds just the opening sound and sounds[0]
    // is that one.
    bench.sounds.clear();
    bench.player_face(false);  // the creature lies to the right: the player's back is turned
    // This step only changes the state. Speed is still 0 after it, which is why the loop below
    // expects 0.014 on its first frame.
    bench.step();
    ASSERT_EQ(t->state, BACKBEARD_OPENING);
    ASSERT_EQ(bench.sound_ids(), (std::vector<int>{111}));
    EXPECT_EQ(bench.sounds[0].pitch, -175.0f);
    std::vector<uint16_t> lids;
    float speed = 0.0f;
    // Opening lasts 64 frames, and 64 x 0.014 = 0.896 stays under the 1.23 limit, so the limit is
    // not reached here; that would take 88 frames.
    for (int n = 1; n <= 64; n++) {
        const float heading = t->floats[BACKBEARD_FLOAT_HEADING];
        bench.step();
        speed = std::min(speed + 0.014f, 1.23f);
        EXPECT_FLOAT_EQ(t->floats[BACKBEARD_FLOAT_SPEED], speed) << n;
        float turn = std::fabs(t->floats[BACKBEARD_FLOAT_HEADING] - heading);
        // Headings wrap at 360, so the shorter way round is taken: from 359 to 1 the plain
        // difference is 358, and 360 - 358 gives the real turn of 2.
        turn = std::min(turn, 360.0f - turn);
        EXPECT_LE(turn, 3.0001f) << n;
        lids.push_back(t->anim_seq);
    }
    // Index n - 1 holds the eyelid after frame n, so lids[14] is frame 15, the last before the
    // first change at frame 16.
    EXPECT_EQ(lids[14], 3);
    EXPECT_EQ(lids[15], 2) << "a step every 16 frames";
    EXPECT_EQ(lids[31], 1);
    EXPECT_EQ(lids[47], 0);
    EXPECT_EQ(t->state, BACKBEARD_APPROACHING);
    EXPECT_LT(t->x, 300.0f) << "it comes toward the player";

    // Looked at: it slows by 0.02 and shuts its eye a step every 13 frames, then rests.
    bench.player_face(true);
    bench.step();
    EXPECT_EQ(t->state, BACKBEARD_LOOKED_AT);
    speed = t->floats[BACKBEARD_FLOAT_SPEED];
    bench.step();
    EXPECT_FLOAT_EQ(t->floats[BACKBEARD_FLOAT_SPEED], speed - 0.02f);
    int n = 0;
    // Resting needs both a speed of 0 and a shut eye, so the slower of the two sets the count. The
    // bound of 200 makes a creature that never rests fail instead of hanging the test.
    while (t->state == BACKBEARD_LOOKED_AT && n < 200) {
        bench.step();
        n++;
    }
    EXPECT_EQ(t->state, BACKBEARD_WAITING);
    EXPECT_EQ(t->anim_seq, BACKBEARD_LID_SHUT);
    EXPECT_EQ(t->floats[BACKBEARD_FLOAT_SPEED], 0.0f);
    // 64 frames of speeding up gave 0.896; after the first slowing frame 0.876
    // is left: 44 more frames at 0.02, the eye already shut after 39.
    EXPECT_EQ(n, 44);
}

TEST_F(BackbeardTest, WithoutAPlayerItWaitsAndAnApproachComesToRest)
{
    Task* t = awake();
    ASSERT_NE(t, nullptr);
    bench.player_face(false);  // a back turned, but no player behind it
    player_exists(false);
    const float x = t->x;
    bench.step(60);
    EXPECT_EQ(t->state, BACKBEARD_WAITING);
    EXPECT_EQ(t->x, x);

    player_exists(true);
    // The player's back is still turned, so its return alone starts the opening. Forty frames are
    // fewer than the 64 that opening takes, so the player vanishes midway, with some speed built
    // up and the eye partly open.
    bench.step(40);
    ASSERT_EQ(t->state, BACKBEARD_OPENING);
    player_exists(false);
    int n = 0;
    while (t->state != BACKBEARD_WAITING && n++ < 400)
        bench.step();
    EXPECT_EQ(t->state, BACKBEARD_WAITING) << "stopped with its eye shut";
    EXPECT_EQ(t->floats[BACKBEARD_FLOAT_SPEED], 0.0f);
}

TEST_F(BackbeardTest, ItsTopIsHeldBetween0And340OnTheScreenButXIsFree)
{
    // Headings are in degrees with y growing downward, so 270 is up and 90 is down. Each start is
    // 2 px inside its limit: an unheld step of 5 would go from 2 to -3, or from 338 to 343.
    const struct {
        const char* name;
        float heading, y, top;
    } cases[] = {
        {"up", 270, 2, 0},
        {"down", 90, 338, 340},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = awake(300, c.y);
        ASSERT_NE(t, nullptr);
        t->state = BACKBEARD_APPROACHING;
        t->anim_seq = 0;
        t->floats[BACKBEARD_FLOAT_SPEED] = 5.0f;
        t->floats[BACKBEARD_FLOAT_HEADING] = c.heading;
        bench.step();
        // The limit applies to the top as shown, which is y plus the bobbing offset, so y alone
        // may lie outside the band.
        EXPECT_FLOAT_EQ(t->y + t->floats[BACKBEARD_FLOAT_BOB], c.top);
        task_kill(t);
    }
    // It starts left of the screen already and heads 180, further left, so a limit on x would pull
    // it back or stop it.
    Task* t = awake(-60, 200);
    ASSERT_NE(t, nullptr);
    t->state = BACKBEARD_LOOKED_AT;
    t->floats[BACKBEARD_FLOAT_SPEED] = 1.0f;
    t->floats[BACKBEARD_FLOAT_HEADING] = 180;
    bench.step();
    EXPECT_LT(t->x, -60.0f) << "it may leave the screen sideways";
}

TEST_F(BackbeardTest, TheGuardFlagDecidesBetweenAClinkingTargetAndAnEyeTheFollowerOwns)
{
    // The follower gets the eye's body box only if the flag holds and the eyelid is at 0 or 1.
    // Otherwise the creature itself places a weapon target, so exactly one of the two exists in
    // each row.
    const struct {
        const char* name;
        bool holds;
        uint16_t lid;
        int eye, target;
        uint8_t blue;
    } cases[] = {
        {"flag below its value", false, 0, 0, 1, 35},
        {"flag holds, eye open", true, 0, 1, 0, 0},
        {"flag holds, eyelid at 1", true, 1, 1, 0, 0},
        {"flag holds, eyelid at 2", true, 2, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        guard(c.holds);
        Task* t = awake();
        ASSERT_NE(t, nullptr);
        bench.step(10);
        EXPECT_EQ(t->sprite.corner_colours[0][2], c.blue);
        // Written after the last step, because a waiting creature keeps its eye shut and these
        // rows need other eyelid steps.
        t->anim_seq = c.lid;
        post(t);
        Task* follower = static_cast<Task*>(t->ptrs[BACKBEARD_PTR_FOLLOWER]);
        ASSERT_TRUE(creature_made(follower));
        // The attack box does not depend on the guard or the eyelid: touching it hurts in every
        // row.
        EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), 1);
        EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, follower), c.eye);
        EXPECT_EQ(boxes_of(HITBOX_WEAPON_TARGET, t), c.target);
        // The lists are emptied before the kill so that no box still names the ended task as its
        // owner.
        for (int32_t& n : hitbox_counts)
            n = 0;
        task_kill(t);
    }
    guard(false);
}

TEST_F(BackbeardTest, ABlowOnTheGuardedEyeOnlyClinksAndAnOpenEyeTakesIt)
{
    for (bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "guard holds" : "guarded");
        guard(holds);
        Task* t = awake();
        ASSERT_NE(t, nullptr);
        // The eye is wide open in both passes, so the flag alone decides between sound 7 with life
        // left at 2, and sound 21 with life down to 1.
        t->anim_seq = 0;
        bench.sounds.clear();
        weapon(t->x + 25, t->y + 20, 50, 40, 1);
        bench.step(2);
        weapons_away();
        EXPECT_EQ(t->life, holds ? 1 : 2);
        const auto ids = bench.sound_ids();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 7), holds ? 0 : 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 21), holds ? 1 : 0);
        task_kill(t);
    }
    guard(false);
}

TEST_F(BackbeardTest, KilledItReleasesAtOnceThenDropsAndDissolvesIntoPuffs)
{
    guard(true);
    bench.player_face(true);
    // The action on flag 141 shows when the placement's actions run: the flag must read 1 after
    // the first step of dying, well before the puffs.
    Task* t = make(300, 200, {{141, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    bench.step(51);
    t->anim_seq = 0;
    t->floats[BACKBEARD_FLOAT_SPEED] = 0.5f;
    bench.sounds.clear();
    // A strength of 5 against a life of 2 kills with a single blow.
    weapon(t->x + 25, t->y + 20, 50, 40, 5);
    while (t->state != BACKBEARD_DYING && bench.frame < 200)
        bench.step();
    weapons_away();
    ASSERT_EQ(t->state, BACKBEARD_DYING);
    bench.step();
    EXPECT_EQ(t->anim_seq, BACKBEARD_LID_DEAD);
    EXPECT_EQ(flag(141), 1);
    auto ids = bench.sound_ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 8), 1);
    int n = 0;
    while (t->state == BACKBEARD_DYING && n < 100) {
        bench.step();
        n++;
    }
    ASSERT_EQ(t->state, BACKBEARD_DISSOLVING);
    EXPECT_EQ(t->sprite.corner_colours[0][0], 0);
    EXPECT_EQ(t->floats[BACKBEARD_FLOAT_PUPIL_Y], -4.0f);
    ids = bench.sound_ids();
    // The sounds were last cleared before the blow, so this count covers the whole death and shows
    // that sound 8 is not repeated.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 8), 1) << "once";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 138), 1);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(count(backbeard_puff_create), 0u);
    const float y = t->y;
    // The change to dissolving makes no puffs itself. The first five come on the next frame, and
    // the next five ten frames later: nine frames without any, then one more.
    bench.step();
    EXPECT_EQ(count(backbeard_puff_create), 5u);
    EXPECT_FLOAT_EQ(t->y, y + 1.0f) << "it sinks by 1 a frame";
    bench.step(9);
    EXPECT_EQ(count(backbeard_puff_create), 5u);
    bench.step();
    EXPECT_EQ(count(backbeard_puff_create), 10u);
    EXPECT_EQ(frames_until_end(t), 41) << "51 frames of fading in all";
    guard(false);
}

}  // namespace

namespace {

struct BackbeardDrawTest : BackbeardTest {
    // Set in the constructor because gtest runs it before SetUp, so the value is in place by the
    // time any SetUp runs.
    BackbeardDrawTest() { with_device = true; }
};

TEST_F(BackbeardDrawTest, TheAuraThenBodyIrisPupilAndEyelidInOnePrimitive)
{
    // With the eye shut the iris and pupil are left out, leaving body and eyelid as 2 quads; open,
    // all 4 are drawn. The aura's blend follows the guard flag's tint.
    const struct {
        const char* name;
        bool holds;
        uint16_t lid;
        int aura_blend;
        size_t quads;  // of the second primitive
    } cases[] = {
        {"tinted, eye shut", false, 3, 11, 2},
        {"untinted, eye open", true, 0, 9, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        guard(c.holds);
        Task* t = awake(300, 200);
        ASSERT_NE(t, nullptr);
        bench.step(10);
        t->anim_seq = c.lid;
        bench.step();
        std::vector<const BenchDraw*> drawn;
        // Only draws with the creature's own texture count, so anything else drawn in the frame
        // cannot upset the expected two.
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png")
                drawn.push_back(&d);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0]->blend, c.aura_blend);
        ASSERT_EQ(drawn[0]->quad_count(), 1u);
        EXPECT_EQ(drawn[1]->blend, 2);
        ASSERT_EQ(drawn[1]->quad_count(), c.quads);
        // The eyelid last, unrotated at (25, 28) from the square's corner.
        const GpuVertex* lid = drawn[1]->quad(c.quads - 1);
        const float top = t->y + t->floats[BACKBEARD_FLOAT_BOB];
        EXPECT_NEAR(lid[0].x, t->x + 25.0f, 0.01);
        EXPECT_NEAR(lid[0].y, top + 28.0f, 0.01);
        // Corners 0 and 2 lie on opposite sides, so their difference in x is the eyelid's width,
        // and it stays 49.6 only while the quad is unrotated.
        EXPECT_NEAR(lid[2].x - lid[0].x, 49.6f, 0.01);
        task_kill(t);
    }
    guard(false);
}

}  // namespace
