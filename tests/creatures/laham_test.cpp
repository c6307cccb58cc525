// The laham: its numbers by speed level, the emergence from white before it can
// be hit, the watching creature's choice of strike, lunge or dive by where the
// player stands, the strike's limb boxes, the guard its zones raise and hold,
// the dive and re-emergence beside the player or under it and the swim, the
// splashes at the surface, and the defeat with and without item 63.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/laham.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/spawners.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Tests a long creature that hovers at a home height, picks a strike, lunge or dive from where the
// player stands, guards against weapons in its zones and travels through a pool. Most tests first
// let it emerge fully, because its hit and post-update functions are set only then, and afterwards
// move the player or a weapon and step. One timer slot paces both the choice of attack and the
// lowering of the guard, so tests reset it before they count updates. Damage reaches it through a
// weak spot on the head, whose box belongs to a follower.
constexpr float PLACED_X = 200.0f, PLACED_Y = 120.0f;
// It takes up a place 20 px above its placement and keeps it as the home height to which it
// returns.
constexpr float Y = PLACED_Y - 20.0f;
constexpr int32_t LIFE = 10;
constexpr uint8_t POOL = 7;

// Keys by sequence (each lasts hold + move + 1 updates at pace 1).
const std::vector<int> KEY_COUNT = {2, 2, 6, 6, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3};

// Set 162: parts 0..11, part k at (60 + 15 k, 60 + 10 k) facing 0 degrees; the
// head's weak spot then lies at (75 - 20, 60 - 37).
MddFileDesc laham_set()
{
    MddFileDesc d;
    for (int i = 0; i < 12; i++)
        d.cells.push_back({int16_t(20 * i), 0, 20, 20, {}});
    // One sequence for each entry of the table. Strikes need six keys, because the limb test looks
    // at keys 0 to 5.
    for (int n : KEY_COUNT) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < n; k++) {
            // A hold of 2 and a move of 2 make 2 + 2 + 1 = 5 updates a key at pace 1, the number
            // the lunge test counts.
            MddKeySpec key{2, 2, {}};
            for (uint8_t p = 0; p < LAHAM_PARTS; p++)
                key.parts.push_back({p, p, int16_t(60 + 15 * p), int16_t(60 + 10 * p), 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

// Tests use level 2 unless they say otherwise. That gives pace 1, so the timings there are the
// plain 10, 20, 5, 6 and 30.
struct LahamTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(LAHAM_SET, laham_set());
        // The pool: cells 5..13 from x 400 and y 320 to the floor.
        fill(40, 32, 64, 44, POOL);
        // Dry ground to the left of the pool, so that the player does not set off a dive while the
        // creature emerges.
        player_centre_at(100, 300);
    }
    // p0 amount 2, p1 kind 3, p2 level, p3 life 10, p4 contact 4, p5 value 7, p6 strike damage 6.
    Task* make(int32_t level = 2, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 139, .params = {2, 3, level, LIFE, 4, 7, 6}, .actions = actions, .x = PLACED_X,
                            .y = PLACED_Y});
    }
    Task* watching(int32_t level = 2)
    {
        // A creature returned from here has come through the whole emergence, so it can be struck
        // and lays its boxes.
        Task* t = make(level);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, LAHAM_WATCHING), 0);
        return t;
    }
    // Turns a centre into the corner that player_move takes, 20 px to the left and 24 px up.
    void player_centre_at(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }
    static AnimInstance* model(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[LAHAM_PTR_MODEL]); }
    void strike_head(const Task* t, int32_t damage)
    {
        // Covers the weak spot at (55, 23) from the creature for one update, so that a call is one
        // blow.
        weapon(t->x + 75 - 20, t->y + 60 - 37, 40, 50, damage);
        bench.step();
        weapons_away();
    }
};

// The pace is (6 - level) x 0.25, and the timings are their base times the pace, cut to whole
// numbers: at level 5 the pace is 0.25, so T30 is 7.5 cut to 7 and T5 is 1.25 cut to 1. The lunge
// is 1.16 x (level + 1) and the swim limit 3.76 x (level + 1).
TEST_F(LahamTest, ItsTimingsFollowTheSpeedLevelAndLevelsOutsideZeroToFiveStaySound)
{
    struct Case {
        int32_t level;
        float f;
        int32_t t10, t20, t5, t6, t30;
        float lunge, swim;
    } cases[] = {
        {0, 1.5f, 15, 30, 7, 9, 45, 1.16f, 3.76f},
        {5, 0.25f, 2, 5, 1, 1, 7, 6.96f, 22.56f},
        {-3, 1.5f, 15, 30, 7, 9, 45, 1.16f, 3.76f},      // below 0: as 0
        {7, 0.0f, 0, 0, 0, 0, 0, 9.28f, 30.08f},         // the factor stays 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[LAHAM_FLOAT_PACE], c.f);
        EXPECT_EQ(t->work[LAHAM_WORK_T10], c.t10);
        EXPECT_EQ(t->work[LAHAM_WORK_T20], c.t20);
        EXPECT_EQ(t->work[LAHAM_WORK_T5], c.t5);
        EXPECT_EQ(t->work[LAHAM_WORK_T6], c.t6);
        EXPECT_EQ(t->work[LAHAM_WORK_T30], c.t30);
        EXPECT_FLOAT_EQ(t->floats[LAHAM_FLOAT_LUNGE], c.lunge);
        EXPECT_FLOAT_EQ(t->floats[LAHAM_FLOAT_SWIM_LIMIT], c.swim);
        EXPECT_EQ(t->y, Y);
        EXPECT_EQ(t->floats[LAHAM_FLOAT_HOME_Y], Y);
        task_kill(t);
    }
}

TEST_F(LahamTest, ItEmergesFromWhiteOverFiftyOneUpdatesBeforeItCanBeHit)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(creature_alpha(t), 0);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(model(t)->sequence, LAHAM_SEQ_EMERGE);
    int updates = 0;
    // The white falls from 255 to 0 in 51 updates, 5 at a time. The two functions are checked
    // before every one of them.
    while (colour(t)[2] != 0 && updates < 100) {
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(t->post_update_fn, nullptr);
        bench.step();
        updates++;
    }
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(creature_alpha(t), 255);
    // It is still emerging when the white is gone; the step after that makes it watch and sets
    // both functions.
    EXPECT_EQ(t->state, LAHAM_EMERGING);
    bench.step();
    EXPECT_EQ(t->state, LAHAM_WATCHING);
    EXPECT_EQ(t->after_hit_fn, laham_hit);
    EXPECT_EQ(t->post_update_fn, laham_post_update);
    EXPECT_EQ(sound_count(139), 1) << "key 0 of the emergence";
    EXPECT_EQ(sound_pitch(147), 325.0f);
    EXPECT_EQ(sound_pitch(157), -125.0f);
    EXPECT_NE(t->depth, TEST_FRONT_DEPTH);
}

TEST_F(LahamTest, EveryT20PlusOneUpdatesThePlayersPlaceChoosesStrikeLungeOrDive)
{
    // The head's reach from x + 165 (facing 0, to the left) or x + 95 (facing 1).
    struct Case {
        const char* name;
        int32_t facing;
        // Distances run from the head, at x 365 for facing 0 and x 295 for facing 1. A player at
        // 186 is 179 away and gets the strike, one at 115 is 250 away and gets the lunge, one at
        // 75 is 290 away and makes it dive.
        float player_x, player_y;  // the player's room centre
        int32_t state;
        uint16_t sequence;
    } cases[] = {
        {"left, within 180", 0, PLACED_X + 165 - 179, 300, LAHAM_STRIKING, 2},
        {"left, within 280", 0, PLACED_X + 165 - 250, 300, LAHAM_LUNGING, 4},
        {"left, too far", 0, PLACED_X + 165 - 290, 300, LAHAM_DIVING, 10},
        {"behind, facing 0", 0, PLACED_X + 200, 300, LAHAM_DIVING, 10},
        {"right, within 180", 1, PLACED_X + 95 + 100, 300, LAHAM_STRIKING, 3},
        {"right, within 280", 1, PLACED_X + 95 + 260, 300, LAHAM_LUNGING, 5},
        {"far below", 0, PLACED_X + 100, Y + 221 + 24, LAHAM_DIVING, 10},
    };
    // The last case stands 65 px from the head, well within the strike, and dives because of the
    // height alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = watching();
        t->work[LAHAM_WORK_FACING] = c.facing;
        // Entering the watch does not fix the timer's value for the test, so it is set to 0 to
        // make the 21st update the one that chooses.
        t->work[LAHAM_WORK_TIMER] = 0;
        player_centre_at(c.player_x, c.player_y);
        bench.step(20);
        EXPECT_EQ(t->state, LAHAM_WATCHING) << "the timer at T20 (20)";
        bench.step();
        EXPECT_EQ(t->state, c.state);
        // Strike and lunge have a second sequence for facing 1, one number higher; the dive uses
        // 10 here.
        EXPECT_EQ(t->anim_seq, c.sequence);
        task_kill(t);
        bench.step();
    }
}

TEST_F(LahamTest, APlayerInThePoolMakesItDiveAtOnce)
{
    Task* t = watching();
    // Inside the pool, which begins at x 400 and y 320. No timer is reset, because this dive does
    // not wait for T20.
    player_centre_at(500, 400);
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(t->state, LAHAM_DIVING);
    EXPECT_EQ(t->anim_seq, LAHAM_SEQ_DIVE);
    EXPECT_EQ(sound_pitch(139), 225.0f);
}

TEST_F(LahamTest, TheStrikeSwingsLimbBoxesInKeysTwoToFourAndRaisesDust)
{
    Task* t = watching();
    t->work[LAHAM_WORK_TIMER] = 0;
    // 65 px in front of the head at facing 0, so the strike is chosen.
    player_centre_at(PLACED_X + 100, 300);
    bench.sounds.clear();
    ASSERT_GT(until_state(t, LAHAM_STRIKING), 0);
    std::vector<int> deflecting_by_key(6, 0);
    // The frame limit ends the loop if the strike never does.
    while (t->state == LAHAM_STRIKING && bench.frame < 2000) {
        bench.step();
        // The model may still show another sequence while it passes into the strike, and its key
        // would then be counted in the wrong place.
        if (model(t)->sequence == LAHAM_SEQ_STRIKE)
            deflecting_by_key[model(t)->key] =
                std::max(deflecting_by_key[model(t)->key], int(boxes(HITBOX_WEAPON_TARGET, t)));
    }
    // The body's five deflecting boxes, and three limbs in keys 2 to 4.
    EXPECT_EQ(deflecting_by_key, (std::vector<int>{5, 5, 8, 8, 8, 5}));
    EXPECT_EQ(t->state, LAHAM_WATCHING);
    EXPECT_EQ(sound_pitch(157), 50.0f);
    EXPECT_EQ(take_dust(), std::vector<int>{4});
}

TEST_F(LahamTest, TheLungeDrivesItTowardItsFacingInKeyTwoThenItWatchesAgain)
{
    Task* t = watching();
    t->work[LAHAM_WORK_FACING] = 0;
    t->work[LAHAM_WORK_TIMER] = 0;
    // 250 px from the head: beyond the strike's 180 and within the lunge's 280.
    player_centre_at(PLACED_X + 165 - 250, 300);
    bench.sounds.clear();
    ASSERT_GT(until_state(t, LAHAM_LUNGING), 0);
    std::vector<float> moves;
    while (t->state == LAHAM_LUNGING && bench.frame < 2000) {
        const float x = t->x;
        bench.step();
        // Updates without movement are left out, so the list holds just the driven ones.
        if (t->x != x)
            moves.push_back(t->x - x);
    }
    EXPECT_EQ(t->state, LAHAM_WATCHING);
    ASSERT_EQ(moves.size(), 5u) << "the five updates of key 2";
    // 1.16 x 3 = 3.48 px an update at level 2, to the left for facing 0, so about 17.4 px in all.
    for (float m : moves)
        EXPECT_NEAR(m, -3.48f, 1e-4f);
    EXPECT_EQ(sound_pitch(125), -225.0f);
    EXPECT_EQ(take_dust(), std::vector<int>{4});
}

TEST_F(LahamTest, AWeaponInItsFrontZoneRaisesTheGuardThatHoldsSixtyUpdatesAfterTheLastThreat)
{
    Task* t = watching();
    t->work[LAHAM_WORK_FACING] = 0;
    t->work[LAHAM_WORK_TIMER] = 0;
    player_centre_at(PLACED_X + 100, 300);  // within the strike's reach: it waits T20 first
    // The weapon has damage 0: being in the zone is enough to raise the guard, without a blow.
    weapon(PLACED_X + 165 + 50, Y + 80 + 50, 20, 20, 0);
    bench.step();
    // The guard comes up in one update and does not wait for the attack timer.
    EXPECT_EQ(t->state, LAHAM_GUARD_B);
    EXPECT_EQ(t->anim_seq, 8);
    // Guarding, the head deflects and offers no weak spot.
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
    // The five body boxes and the head make six, with three more beside them; without the head's
    // body box no blow can land.
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 6u + 3u);
    bench.step(100);
    EXPECT_EQ(t->state, LAHAM_GUARD_B) << "held while the threat stays";
    // The timer is kept at 0 as long as the threat is there, so the 60 updates start when it
    // leaves.
    EXPECT_EQ(t->work[LAHAM_WORK_TIMER], 0);
    weapons_away();
    const int lowered = until_state(t, LAHAM_WATCHING);
    // A range and not one number, as lowering the guard takes some updates after the 60 have
    // passed.
    EXPECT_GT(lowered, 60);
    EXPECT_LT(lowered, 80);

    // The rear zone (201 px to the left) raises the other guard.
    t->work[LAHAM_WORK_TIMER] = 0;
    weapon(PLACED_X + 165 - 201 + 50, Y + 80 + 50, 20, 20, 0);
    bench.step();
    EXPECT_EQ(t->state, LAHAM_GUARD_A);
    EXPECT_EQ(t->anim_seq, 6);
    weapons_away();
}

TEST_F(LahamTest, OnlyTheWeakSpotTakesBlowsAndAHitFlashesBlue)
{
    Task* t = watching();
    player_centre_at(PLACED_X + 400, 100);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 1u);
    // Counted by owner: none belongs to the creature's own task, so the single box above is the
    // one its follower lays.
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, t), 0u) << "the follower's";
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 7u);
    // Three of ten, so it survives and shows the blue flash in place of the defeat.
    strike_head(t, 3);
    EXPECT_EQ(t->life, LIFE - 3);
    EXPECT_EQ(colour(t)[2], 255);
    EXPECT_EQ(sound_count(21), 1);
}

TEST_F(LahamTest, FromADiveItComesUpBesideThePlayerOrUnderItAndSwimsTheSurface)
{
    // Beside: a player on dry ground left of the screen's middle.
    Task* t = watching();
    player_centre_at(100, 300);
    t->state = LAHAM_DIVING;
    t->anim_seq = LAHAM_SEQ_DIVE;
    // The state is forced, so the model has to be sent into the dive by hand along with it.
    creature_model_tween_to(model(t), LAHAM_SEQ_DIVE, 1, 1);
    ASSERT_GT(until_state(t, LAHAM_RETURNING, 300), 120);
    EXPECT_EQ(t->work[LAHAM_WORK_FACING], 0);
    // Worked out from the player at 100, which puts it 20 px to the right of the player's centre.
    EXPECT_EQ(t->floats[LAHAM_FLOAT_TARGET_X], 120.0f);
    EXPECT_EQ(t->floats[LAHAM_FLOAT_TARGET_Y], Y) << "home height";
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    ASSERT_GT(until_state(t, LAHAM_WATCHING, 300), 0);
    // It reaches the target exactly and does not stop within some distance of it.
    EXPECT_EQ(t->x, 120.0f);
    EXPECT_EQ(t->y, Y);

    // Under: a player over the pool rises it at y 260 and it swims after the player.
    player_centre_at(500, 280);
    t->state = LAHAM_DIVING;
    t->anim_seq = LAHAM_SEQ_DIVE;
    ASSERT_GT(until_state(t, LAHAM_RISING, 400), 0);
    EXPECT_EQ(t->floats[LAHAM_FLOAT_TARGET_Y], 260.0f);
    EXPECT_EQ(t->floats[LAHAM_FLOAT_TARGET_X], 220.0f) << "facing 1: the player's x - 280";
    ASSERT_GT(until_state(t, LAHAM_SWIMMING, 400), 0);
    // The surface sequences also have a second one for facing 1, hence the + 1 here and for the
    // dive below.
    EXPECT_EQ(t->anim_seq, LAHAM_SEQ_SWIM + 1);
    EXPECT_EQ(sound_pitch(148), 125.0f);
    float top = 0.0f;
    // At 0.25 an update the limit of 11.28 needs 46 updates, so 50 are enough to reach it.
    for (int n = 0; n < 50 && t->state == LAHAM_SWIMMING; n++) {
        bench.step();
        top = std::max(top, t->floats[LAHAM_FLOAT_SWIM_VX]);
    }
    EXPECT_FLOAT_EQ(top, 3.76f * 3.0f) << "+0.25 an update up to (L + 1) x 3.76";
    EXPECT_GT(count(fx_fading_sprite_create), 0u) << "its wake";

    // A player above the swim line off the pool: it dives under.
    player_centre_at(100, 150);
    bench.step();
    // One update after the player has moved it gives up the swim, with no timer in between.
    EXPECT_EQ(t->state, LAHAM_DIVING_UNDER);
    EXPECT_EQ(t->anim_seq, LAHAM_SEQ_UNDER + 1);
}

TEST_F(LahamTest, APartCrossingTheSurfaceSplashesOnceAndPartsOffTheScreenDoNothing)
{
    Task* t = watching();
    t->x = 400.0f;  // parts from x 460 over the pool
    // This puts part 0 at y 315, 5 px above the surface at 320, and part 1 at 325, 5 px below it.
    const float oy = 320.0f - 60.0f - 5.0f;  // part 0 just above the surface
    // The first work slots remember for each part which area it was last in. A splash is a change
    // of that memory, so all of them must start from the same known state.
    for (int k = 0; k < LAHAM_PARTS; k++)
        t->work[k] = LAHAM_AREA_OPEN;
    bench.sounds.clear();
    laham_splash(t, 460.0f - 60.0f, oy, 0.0f, 0.0f);
    // Parts 1.. lie in the pool (y 325 and on): a splash each at the surface.
    const int first = sound_count(12);
    EXPECT_GT(first, 0);
    EXPECT_EQ(t->work[0], LAHAM_AREA_OPEN);
    EXPECT_EQ(t->work[1], LAHAM_AREA_POOL);
    // The same positions again: the slots already say pool, so nothing counts as a crossing.
    laham_splash(t, 460.0f - 60.0f, oy, 0.0f, 0.0f);
    EXPECT_EQ(sound_count(12), first) << "no new crossing";
    // Deliberately at odds with the part's height: were it looked at, the slot would go back to
    // open. With the origin at -500 even part 11 is at x -275, so the value must stay.
    t->work[0] = LAHAM_AREA_POOL;
    laham_splash(t, -500.0f, oy, 0.0f, 0.0f);
    EXPECT_EQ(t->work[0], LAHAM_AREA_POOL) << "off the screen: unchanged";
    EXPECT_EQ(sound_count(12), first);
}

TEST_F(LahamTest, DefeatedItDissolvesWhileItsPartsFallAndPaysOutByTheItem63Rule)
{
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        // Clears what the round before set; flag 111 is set in both rounds.
        flag_clear_range(110, 112);
        Task* t = make(2, actions);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_state(t, LAHAM_WATCHING), 0);
        // Moves the player away to the right so that the blow finds the creature still watching.
        player_centre_at(PLACED_X + 400, 100);
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        bench.sounds.clear();
        strike_head(t, LIFE);
        ASSERT_EQ(t->state, LAHAM_STRUCK_DOWN);
        // The blow takes exactly the whole life: 0 is left with the item, while without it the
        // life is held at 1 and the placement stays usable.
        EXPECT_EQ(t->life, held ? 0 : 1);
        EXPECT_EQ(t->post_update_fn, nullptr);
        bench.step();
        EXPECT_EQ(sound_count(8), 1);
        ASSERT_EQ(until_state(t, LAHAM_DISSOLVING), 17) << "the flash runs out";
        EXPECT_EQ(sound_pitch(138), -75.0f);
        int updates = 0;
        // Green rises by 5 an update to 255, and the payout and the flags below follow once it is
        // full.
        while (colour(t)[1] < 255 && updates < 100) {
            bench.step();
            updates++;
        }
        EXPECT_EQ(updates, 51);
        EXPECT_GT(count(drop_pickup_create), 0u);
        EXPECT_EQ(flag(110), held ? 1 : 0);
        EXPECT_EQ(flag(111), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        const float y11 = model(t)->parts_by_id[11]->y;
        bench.step(3);
        // The fall starts from rest when green is full: three updates add 0.96, 1.92 and 2.88,
        // together 0.96 x 6 = 5.76.
        EXPECT_FLOAT_EQ(model(t)->parts_by_id[11]->y, y11 + 0.96f * 6.0f) << "part 12 falls by 0.96 more each update";
        // With the three updates above this makes 52 from full green to the end.
        EXPECT_EQ(frames_until_end(t), 49);
        // Pickups stay after the creature is gone and would satisfy the next round's count by
        // themselves.
        for (Task* o : ObjectBench::made_by(drop_pickup_create))
            task_kill(o);
    }
}

}  // namespace
