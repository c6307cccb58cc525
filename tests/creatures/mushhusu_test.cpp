// The mushhusu: its numbers by speed level, its boxes and wall, the order of its
// attacks, the glow that winds each one up, the spit spray and the beam with
// their shots, the steps its life phases ask for, the blobs' flight, sticking,
// fade and end on the shield, the orbs' flight, and the defeat with and without
// item 63 on both its tasks.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/mushhusu.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

constexpr float PI_F = 3.14159265358979f;
constexpr float PLACED_X = 100.0f, PLACED_Y = 100.0f;
// The creature stands 20 px above its placement, so expected heights are built from Y and not from
// PLACED_Y.
constexpr float Y = PLACED_Y - 20.0f;
constexpr int32_t LIFE = 100;
// Offsets from the task's position, not places in the room.
constexpr float HEAD_X = 200.0f, HEAD_Y = 100.0f;

// Keys by sequence, each (hold, move): at pace 1 a key lasts hold + move + 1
// updates. The step's first two keys last 60 and 10 updates.
struct Key {
    uint8_t hold, move;
};
// The index of a row is the sequence number the creature plays, so rows must keep their order. For
// example {59, 0} lasts 60 updates, and {4, 0} lasts 5, which gives the spit its ten shots over
// two keys.
const std::vector<std::vector<Key>> KEYS = {
    {{3, 2}, {3, 2}},                                          // 0 idle A
    {{59, 0}, {9, 0}, {3, 0}},                                 // 1 step from A
    {{3, 2}, {3, 2}},                                          // 2 idle B
    {{59, 0}, {9, 0}, {3, 0}},                                 // 3 step from B
    {{2, 0}, {2, 0}, {2, 0}, {4, 0}, {4, 0}, {2, 0}},          // 4 spit A: keys 3 and 4 last 5 each
    {{2, 0}, {2, 0}, {2, 0}, {4, 0}, {4, 0}, {2, 0}},          // 5 spit B
    {{2, 0}, {2, 0}},                                          // 6 rear A
    {{2, 0}, {2, 0}},                                          // 7 rear B
    {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}},  // 8 beam: keys 4 and 5 last 3 each
    {{2, 0}, {2, 0}},                                          // 9 collapse
};

// Set 157: cells 0..43 (40..42 the blob, 43 the orb), parts 0..30 in a row with
// the head (9) at (200, 100) facing 0 degrees. Set 202: parts 4..13.
MddFileDesc body_set(int first_part, int last_part)
{
    MddFileDesc d;
    // Small 10 x 10 cells, 40 to a row, fill the whole range first; the blob's first cell and the
    // orb's are then replaced by large ones, since their size decides the boxes the tests measure.
    for (int i = 0; i < 44; i++)
        d.cells.push_back({int16_t(10 * (i % 40)), int16_t(10 * (i / 40)), 10, 10, {}});
    d.cells[40] = {0, 100, 40, 44, {}};
    d.cells[43] = {100, 100, 112, 112, {}};
    for (const auto& keys : KEYS) {
        MddSequenceSpec seq{true, {}};
        // Every key holds the same parts in the same places, so boxes and head stay put while the
        // animation runs and the tests can aim at fixed offsets.
        for (const Key& k : keys) {
            MddKeySpec key{k.hold, k.move, {}};
            for (int p = first_part; p <= last_part; p++)
                key.parts.push_back({uint16_t(p % 40), uint8_t(p), int16_t(p == 9 ? HEAD_X : 10 * p),
                                     int16_t(p == 9 ? HEAD_Y : 200), 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

struct MushhusuTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // Both sets hold the same sequences with the same timing, so the body and its back part
        // can play the same sequence number together.
        bench.anim_set(MUSHHUSU_SET, body_set(0, 30));
        bench.anim_set(MUSHHUSU_SET_BACK, body_set(4, 13));
    }
    // p0 amount 2, p1 kind 3, p2 level, p3 life 100, p4 contact 4, p5 value 7,
    // p6 blob speed 1, p7 blob damage 5, p8 orb damage 6.
    Task* make(int32_t level = 2, std::vector<PlacementFlagOp> actions = {})
    {
        // Level 2 is the default because it gives a pace of exactly 1, where key lengths are the
        // plain hold + move + 1.
        return bench.place({.type = 142, .params = {2, 3, level, LIFE, 4, 7, 1, 5, 6}, .actions = actions,
                            .x = PLACED_X, .y = PLACED_Y});
    }
    static AnimInstance* model(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[MUSHHUSU_PTR_MODEL]); }
    // Read from the body's own pointers, so take it before the body is killed if it is needed
    // afterwards.
    static Task* back(const Task* t) { return static_cast<Task*>(t->ptrs[MUSHHUSU_PTR_BACK]); }
    static AnimInstance* back_model(const Task* t) { return static_cast<AnimInstance*>(back(t)->ptrs[1]); }
    void strike_head(const Task* t, int32_t damage)
    {
        // Relative to the body the box covers 190..229 by 90..150. The other parts lie in a row at
        // y 200, so the blow meets the head alone.
        weapon(t->x + HEAD_X - 10, t->y + HEAD_Y - 10, 39, 60, damage);
        bench.step();
        weapons_away();
    }
    // Fixes the next draw of ten to r. Call it right before the step that draws, since any other
    // draw in between would use it up.
    void seed_draw(int r) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r))); }
};

TEST_F(MushhusuTest, ItsNumbersFollowTheSpeedLevelAndALevelAboveFiveCountsAsFive)
{
    // The pace is 1.5 less 0.25 a level: level 2 gives 1.0 and level 5 gives 0.25. The waits are
    // 30 and 20 times the pace with the fraction dropped, so at 0.25 the idle wait is 7 and not
    // 7.5. Level 9 shows the cap.
    struct Case {
        int32_t level;
        float f;
        int32_t idle_wait, attack_tween;
    } cases[] = {{0, 1.5f, 45, 30}, {2, 1.0f, 30, 20}, {5, 0.25f, 7, 5}, {9, 0.25f, 7, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[MUSHHUSU_FLOAT_PACE], c.f);
        // The first step speed spreads 28 px over 60 updates and the fourth 45 px over 10. Both
        // scale with the pace, so a quicker level covers the same distance in fewer updates.
        EXPECT_FLOAT_EQ(t->floats[MUSHHUSU_FLOAT_STEP_SPEED], 28.0f / (60.0f * c.f));
        EXPECT_FLOAT_EQ(t->floats[MUSHHUSU_FLOAT_STEP_SPEED + 3], 45.0f / (10.0f * c.f));
        EXPECT_EQ(t->work[MUSHHUSU_WORK_IDLE_WAIT], c.idle_wait);
        EXPECT_EQ(t->work[MUSHHUSU_WORK_ATTACK_TWEEN], c.attack_tween);
        EXPECT_EQ(t->work[MUSHHUSU_WORK_THRESHOLD_1], 80);
        EXPECT_EQ(t->work[MUSHHUSU_WORK_THRESHOLD_2], 40);
        EXPECT_EQ(t->y, Y);
        EXPECT_EQ(t->layer, 10);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        ASSERT_NE(back(t), nullptr);
        EXPECT_EQ(back(t)->depth, TEST_DEPTH_BASE + 3);
        EXPECT_EQ(back(t)->layer, 1);
        // Taken before the kill. The back part is a task of its own and notices on its next update
        // that the body is gone.
        Task* b = back(t);
        task_kill(t);
        bench.step();
        EXPECT_FALSE(b->active) << "the back part ends with the body";
    }
}

TEST_F(MushhusuTest, OnlyTheHeadIsStruckTheRestDeflectsHurtsAndStandsAsAWall)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 1u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, t), 0u) << "the follower owns it";
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 15u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 16u);
    const std::vector<HitBox> targets = post_boxes(t, HITBOX_WEAPON_TARGET);
    // Part 13: (-5, -5, 9, 10) from (130, 200).
    EXPECT_TRUE(std::any_of(targets.begin(), targets.end(), [&](const HitBox& b) {
        return b.x == PLACED_X + 125 && b.y == Y + 195 && b.width == 9 && b.height == 10;
    }));
    // The count is cleared first so that it holds only what this one call posts, and cleared again
    // at the end so that no wall is left over.
    solidbox_counts[solidbox_index] = 0;
    post(t);
    ASSERT_EQ(solidbox_counts[solidbox_index], 1);
    EXPECT_EQ(solidbox_current[0].x, PLACED_X + 105);
    EXPECT_EQ(solidbox_current[0].height, 260.0f);
    solidbox_counts[solidbox_index] = 0;

    bench.step(3);
    // Exactly the box of part 13 found above, so neither the head nor a neighbour can explain the
    // result: the blow clinks with sound 7 and takes no life.
    weapon(t->x + 125, t->y + 195, 9, 10, 5);  // part 13 alone
    bench.sounds.clear();
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(7), 1);
    strike_head(t, 5);
    EXPECT_EQ(t->life, LIFE - 5);
    EXPECT_EQ(colour(t)[2], 255);
    EXPECT_EQ(colour(back(t))[2], 255) << "the back part flashes with it";
    bench.step();
    // The flash fades by 15 an update, from 255 to 240, and the back part copies it.
    EXPECT_EQ(colour(back(t))[2], 240);
}

TEST_F(MushhusuTest, TheFirstAttackIsTheSpitThenTheDrawPicksTheNext)
{
    // With no attack before it the answer is 1 whatever the draw, so no seed is needed here.
    EXPECT_EQ(mushhusu_next_attack(0), 1);
    // After attack 1 the draws 3 and 7 repeat it; after attack 2 the draws 1 and 4 do. The other
    // draws listed change to the other attack. A draw of 7 therefore leads to 1 in both cases.
    struct Case {
        int32_t last, r, next;
    } cases[] = {{1, 0, 2}, {1, 3, 1}, {1, 7, 1}, {1, 9, 2}, {2, 1, 2}, {2, 4, 2}, {2, 0, 1}, {2, 7, 1}};
    for (const Case& c : cases) {
        seed_draw(c.r);
        EXPECT_EQ(mushhusu_next_attack(c.last), c.next) << c.last << " " << c.r;
    }
}

TEST_F(MushhusuTest, AGlowWindsTheSpitUpThenKeysThreeAndFourSprayABlobAnUpdate)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    ASSERT_GT(until_state(t, MUSHHUSU_WIND_UP), 0);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_GLOW_KIND], 1);
    EXPECT_EQ(t->anim_seq, MUSHHUSU_SEQ_SPIT);
    EXPECT_EQ(sound_pitch(124), -100.0f);
    std::vector<float> glow;
    std::vector<bool> mirrored;
    // The bound of 100 ends the loop should the wind-up never finish; the comparison of the lists
    // then fails instead of the test hanging.
    while (t->state == MUSHHUSU_WIND_UP && glow.size() < 100) {
        bench.step();
        glow.push_back(t->floats[MUSHHUSU_FLOAT_GLOW]);
        mirrored.push_back((t->orient & CREATURE_MIRROR) != 0);
    }
    // 2, 4, .. 16, 16 (turning), 14, .. 0, then below 0: the spit.
    std::vector<float> expected;
    for (int a = 2; a <= 16; a += 2)
        expected.push_back(float(a));
    for (int a = 16; a >= 0; a -= 2)
        expected.push_back(float(a));
    expected.push_back(0.0f);
    // Eighteen updates in all: eight rising, nine from the turn down to 0, and a last one that
    // goes below 0, is set to 0 and starts the spit.
    EXPECT_EQ(glow, expected);
    EXPECT_EQ(mirrored[0], false);
    EXPECT_EQ(mirrored[1], true) << "the mirror bit flips on every even count";
    // The count runs from 1, so entry 1 of the list is count 2 and flips the bit, entry 2 keeps
    // it, and entry 3, count 4, flips it back.
    EXPECT_EQ(mirrored[2], true);
    EXPECT_EQ(mirrored[3], false);
    EXPECT_EQ(t->state, MUSHHUSU_SPIT);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_GLOW_KIND], 0);

    // Drops the sounds of the wind-up, so the counts below belong to the spit alone.
    bench.sounds.clear();
    ASSERT_GT(until_state(t, MUSHHUSU_IDLE), 0);
    // The blobs live long enough that all of them can still be counted when the idle state
    // returns.
    const std::vector<Task*> blobs = ObjectBench::made_by(mushhusu_blob_create);
    EXPECT_EQ(blobs.size(), 10u) << "keys 3 and 4, five updates each";
    EXPECT_EQ(sound_count(149), 10);
    EXPECT_EQ(sound_count(119), 1);
    EXPECT_EQ(t->anim_seq, MUSHHUSU_SEQ_IDLE_A);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_LAST_ATTACK], 1);
    // The head faces 0 degrees: the spray leaves 60 px below it, heading 80..120.
    for (const Task* b : blobs) {
        // Angles grow from right toward down, so 90 is straight down. The margin of 0.1 at both
        // ends allows for the change from radians to degrees.
        const float h = b->floats[MUSHHUSU_BLOB_FLOAT_HEADING] * 180.0f / PI_F;
        EXPECT_GE(h, 79.9f);
        EXPECT_LE(h, 120.1f);
        // The blob's damage, handed on from p7 of the placement.
        EXPECT_EQ(b->ints[1], 5);
    }
}

TEST_F(MushhusuTest, TheBeamRearsUpAndFiresAnOrbAnUpdateInKeysFourAndFive)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    // A last attack of 1 with a draw of 0 leads to attack 2, the beam, as the table of the draw
    // test shows.
    t->work[MUSHHUSU_WORK_LAST_ATTACK] = 1;
    seed_draw(0);
    ASSERT_GT(until_state(t, MUSHHUSU_WIND_UP), 0);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_GLOW_KIND], 2);
    EXPECT_EQ(t->anim_seq, MUSHHUSU_SEQ_REAR);
    ASSERT_GT(until_state(t, MUSHHUSU_REAR), 0);
    EXPECT_EQ(sound_pitch(157), -250.0f);
    ASSERT_GT(until_state(t, MUSHHUSU_BEAM), 0);
    // Both models must change sequence together, or the back part would keep rearing while the
    // front fires.
    EXPECT_EQ(model(t)->sequence, MUSHHUSU_SEQ_BEAM);
    EXPECT_EQ(back_model(t)->sequence, MUSHHUSU_SEQ_BEAM);
    int most = 0;
    int frames = 0;
    while (t->state == MUSHHUSU_BEAM && frames++ < 200) {
        bench.step();
        // Orbs leave the view after a few updates, so the six are not all alive at once. The
        // number fired is taken from the sounds, and this only proves that some orb appeared.
        most = std::max(most, int(count(mushhusu_orb_create)));
    }
    EXPECT_EQ(t->state, MUSHHUSU_IDLE);
    EXPECT_EQ(sound_count(142), 6) << "keys 4 and 5, three updates each";
    EXPECT_EQ(sound_count(126), 6);
    EXPECT_GE(most, 1);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_LAST_ATTACK], 2);
}

TEST_F(MushhusuTest, AnOrbFlies40PxAnUpdateUntilItLeavesTheView)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    // The heading of 90 degrees sends it straight down, and the int is its damage, which its
    // contact box carries as the value.
    Task* o = bench.spawn(14, mushhusu_orb_create, {.ints = {6}, .floats = {PI_F / 2}, .ptrs = {t}, .x = 300, .y = 100});
    ASSERT_NE(o, nullptr);
    const std::vector<HitBox> contact = post_boxes(o, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, 6);
    EXPECT_EQ(contact[0].attribute, 8);
    // The contact box begins 20 px left of the orb's centre at 300.
    EXPECT_EQ(contact[0].x, 280.0f);
    ASSERT_EQ(post_boxes(o, HITBOX_WEAPON_TARGET).size(), 1u);
    bench.step();
    EXPECT_FLOAT_EQ(o->y, 140.0f);
    // 100 + 40 n past 540 at n = 12: the 12th update ends it, terrain or not.
    EXPECT_EQ(frames_until_end(o), 11);
}

TEST_F(MushhusuTest, ItStepsOncePerPhaseAtTheStartOfIdleKeyZero)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.step();
    // One blow from 100 to 30: past both thresholds, but one phase per blow.
    strike_head(t, 70);
    // Life 30 is below both 80 and 40, yet the phase rises by one. The second threshold takes
    // effect only with another blow.
    EXPECT_EQ(t->work[MUSHHUSU_WORK_PHASE], 1);
    bench.sounds.clear();
    const float x0 = t->x;
    // The blow does not start the step by itself; the creature first comes round to idle key 0.
    ASSERT_GT(until_state(t, MUSHHUSU_STEP), 0);
    EXPECT_EQ(sound_count(87), 1);
    EXPECT_EQ(model(t)->sequence, MUSHHUSU_SEQ_STEP_A);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_STANCE], 1);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_STEPS], 1);
    ASSERT_GT(until_state(t, MUSHHUSU_IDLE), 0);
    // 60 updates of 28/60 px and 10 of 4.2 px.
    EXPECT_NEAR(t->x - x0, 70.0f, 1e-3f);
    // The back part moves along with the body, with no lag at the end of the step.
    EXPECT_EQ(back(t)->x, t->x);
    EXPECT_EQ(sound_pitch(159), -200.0f);
    EXPECT_EQ(sound_count(17), 1);
    EXPECT_EQ(model(t)->sequence, MUSHHUSU_SEQ_IDLE_B);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_LAST_ATTACK], 0) << "after a step from stance A the spit comes again";

    // The next blow raises the phase to 2: a second step, from stance B.
    bench.step(3);
    // Even 1 point is enough: life is already under the second threshold, and it is the blow that
    // makes the phase rise.
    strike_head(t, 1);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_PHASE], 2);
    ASSERT_GT(until_state(t, MUSHHUSU_STEP), 0);
    EXPECT_EQ(model(t)->sequence, MUSHHUSU_SEQ_STEP_B);
    const float x1 = t->x;
    ASSERT_GT(until_state(t, MUSHHUSU_IDLE), 0);
    // Both step sequences have the same key lengths, so the 2 px less than from stance A come from
    // this stance's own speeds.
    EXPECT_NEAR(t->x - x1, 68.0f, 1e-3f);
    EXPECT_EQ(model(t)->sequence, MUSHHUSU_SEQ_IDLE_A);
    strike_head(t, 1);
    // A third blow at low life and 400 further updates give it every chance to step again. There
    // are two phases, and each pays for one step.
    bench.step(400);
    EXPECT_EQ(t->work[MUSHHUSU_WORK_STEPS], 2) << "no more than two steps";
}

TEST_F(MushhusuTest, ABlobFliesSticksOnTheFloorLingersThenShrinksAndFades)
{
    // The linger time hangs on a draw of five made at creation, so the seed must be set before the
    // blob is spawned.
    struct Case {
        int r;
        int32_t linger;
    } cases[] = {{0, 30}, {4, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linger);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(5, c.r)));
        // Heading straight down from 40 px above the floor, with speed 1 and damage 5 in the ints.
        Task* b = bench.spawn(14, mushhusu_blob_create, {.ints = {1, 5}, .floats = {PI_F / 2}, .x = 300, .y = 400});
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->work[MUSHHUSU_BLOB_WORK_LINGER], c.linger);
        EXPECT_FLOAT_EQ(b->floats[MUSHHUSU_BLOB_FLOAT_SPEED], 3.68f);
        bench.step();
        EXPECT_FLOAT_EQ(b->y, 403.68f);
        std::vector<HitBox> shot = post_boxes(b, HITBOX_BLOCKABLE_SHOT);
        // In flight it posts a shot that the shield can block; once stuck it posts an ordinary
        // contact box, as checked after the landing.
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(shot[0].attribute, 2);
        EXPECT_EQ(shot[0].height, 44.0f);
        int n = 0;
        while (b->state == MUSHHUSU_BLOB_FLYING && n++ < 100)
            bench.step();
        EXPECT_EQ(b->y, FLOOR_Y) << "its bottom on the floor";
        EXPECT_EQ(post_boxes(b, HITBOX_CREATURE_ATTACK).size(), 1u);
        // The blob stays fully opaque for the whole linger time. The next update is the first to
        // fade it, by 5 alpha and 0.015 of its scale.
        bench.step(c.linger);
        EXPECT_EQ(creature_alpha(b), 255);
        bench.step();
        EXPECT_EQ(creature_alpha(b), 250);
        EXPECT_FLOAT_EQ(b->floats[MUSHHUSU_BLOB_FLOAT_SCALE], 0.985f);
        // Thirty more updates at 5 each bring 250 down to 100, the first value at which it no
        // longer hurts.
        bench.step(30);
        EXPECT_EQ(creature_alpha(b), 100);
        EXPECT_TRUE(post_boxes(b, HITBOX_CREATURE_ATTACK).empty()) << "harmless from alpha 100";
        // Twenty updates take the last 100 of alpha to 0, and one more ends the task.
        EXPECT_EQ(frames_until_end(b), 21);
    }
}

TEST_F(MushhusuTest, TheShieldEndsABlobInFlightAndThePlayersBodyDoesNot)
{
    Task* b = bench.spawn(14, mushhusu_blob_create, {.ints = {0, 5}, .floats = {0.0f}, .x = 300, .y = 200});
    ASSERT_NE(b, nullptr);
    // The body covers x 290..330 and y 160..208, which takes in the blob's start at (300, 200).
    bench.player_move(290, 160);
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
    bench.step(3);
    EXPECT_TRUE(b->active);
    EXPECT_GE(bench.strikes.size(), 1u) << "it hurts";
    // The shield box reaches 10 px or more beyond the body on every side. It is added second, so
    // the same blob first proves that touching the body leaves it alive.
    bench.player_boxes.push_back({HITBOX_SHIELD, -10, -10, 60, 70});
    bench.sounds.clear();
    bench.step();
    EXPECT_FALSE(b->active);
    EXPECT_EQ(sound_count(6), 1);
}

TEST_F(MushhusuTest, DefeatedItCollapsesDissolvesWithItsBackPartAndPaysOutByTheItem63Rule)
{
    // Two actions are needed to tell the rule apart: the first waits for item 63, the second runs
    // either way.
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        // Both rounds use the same flags, so what the first round set must not count for the
        // second.
        flag_clear_range(110, 112);
        Task* t = make(2, actions);
        ASSERT_NE(t, nullptr);
        // Each round places a new creature, so the second round's placement has index 1.
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        // Kept because the back part is still examined after the body has ended.
        Task* b = back(t);
        bench.step();
        bench.sounds.clear();
        strike_head(t, LIFE);
        ASSERT_EQ(t->state, MUSHHUSU_COLLAPSING);
        // Without item 63 the life is left at 1 rather than 0, although the creature collapses in
        // both cases.
        EXPECT_EQ(t->life, held ? 0 : 1);
        // With no post-update function it posts no more boxes, so it can neither hurt nor be
        // struck while it collapses.
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(sound_count(21), 0);
        EXPECT_EQ(until_state(t, MUSHHUSU_DISSOLVING), 31);
        EXPECT_EQ(sound_count(8), 1);
        EXPECT_EQ(sound_pitch(138), -400.0f);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(colour(b)[2], 0);
        const uint16_t key_before = model(t)->key;
        int updates = 0;
        while (colour(t)[1] < 255 && updates < 100) {
            bench.step();
            updates++;
            EXPECT_EQ(colour(b)[1], colour(t)[1]);
        }
        // The green value climbs by 5 an update, and 255 / 5 is 51. The back part is compared at
        // each of those updates, so it cannot run ahead or behind.
        EXPECT_EQ(updates, 51);
        EXPECT_EQ(model(t)->key, key_before) << "it stands still during the ramp";
        EXPECT_EQ(count(fx_rising_sprite_create), 40u);
        EXPECT_GT(count(drop_pickup_create), 0u);
        EXPECT_EQ(flag(110), held ? 1 : 0);
        EXPECT_EQ(flag(111), 1);
        // Only the defeat with item 63 uses the placement up; without it the creature can be
        // placed again.
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        EXPECT_EQ(frames_until_end(t), 52);
        // The back part needs one more update to see that the body has ended.
        bench.step();
        EXPECT_FALSE(b->active);
        // Leftover sprites and pickups would be added to the next round's counts, such as the 40
        // rising sprites.
        for (TaskFn f : {fx_rising_sprite_create, drop_pickup_create})
            for (Task* o : ObjectBench::made_by(f))
                task_kill(o);
    }
}

}  // namespace
