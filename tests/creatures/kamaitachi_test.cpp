// The kamaitachi: hidden for 61 frames, its two-draw appearance at a screen side
// and height, boxes only while fully shown, the throw when the player is near
// and the dash either way, the sickles' circle and life, the sweep that deflects
// weapons through the follower, the tail, and the blue defeat with its wisps.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/kamaitachi.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"

namespace {

constexpr int32_t LIFE = 10;

// Set 129: ten sequences of four keys showing part 0 (the chest, at (60, 70))
// and part 2 (the tail's root, at (100, 90)); cells 17..20 the sickle.
MddFileDesc body_set()
{
    MddFileDesc d;
    for (int i = 0; i < 21; i++)
        d.cells.push_back({int16_t(40 * i), 0, 40, 40, {}});
    for (int s = 0; s < 10; s++) {
        MddSequenceSpec seq{true, {}};
        // Every key of every sequence puts the parts in the same places, so expected positions
        // such as the tail's do not depend on which sequence or key is playing.
        for (int k = 0; k < 4; k++)
            seq.keys.push_back({3, 3, {{0, 0, 60, 70, 0}, {1, 2, 100, 90, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}
// Set 130: four sequences of keys 0..6.
MddFileDesc wipe_set()
{
    MddFileDesc d;
    d.cells.push_back({0, 100, 40, 40, {}});
    for (int s = 0; s < 4; s++) {
        MddSequenceSpec seq{true, {}};
        // Seven keys are needed because the wipe hides once it is past key 5; a shorter sequence
        // would have no such key.
        for (int k = 0; k < 7; k++)
            seq.keys.push_back({2, 2, {{0, 0, 20, 20, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

// The generator's draw written out: the next state and the number below n.
int draw(uint32_t& s, int n)
{
    // The state moves one step and the result comes from a second step that is not stored. From 0
    // the state becomes 1021, and 1021 * 109 + 1021 = 112310 leaves 14009 modulo 32767, so a draw
    // below 10 gives 9.
    s = (s * 109 + 1021) & 0x7FFF;
    return int(((s * 109 + 1021) % 32767) % uint32_t(n));
}

struct KamaitachiTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // Both sets must be in place before a creature is made, since its body and wipe play from
        // them.
        bench.anim_set(KAMAITACHI_SET_BODY, body_set());
        bench.anim_set(KAMAITACHI_SET_WIPE, wipe_set());
        bench.player_move(560, 380);
    }
    // p0 amount 2, p1 kind 3, p2 level L, p3 life 10, p4 contact 4, p5 dash 6,
    // p6 value 7, p7 sickle level, p8 sickle damage 5.
    Task* make(int32_t level = 2, int32_t sickle_level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 103,
                            .params = {2, 3, level, LIFE, 4, 6, 7, sickle_level, 5},
                            .actions = actions,
                            .x = 300,
                            .y = 200});
    }
    static Task* follower(const Task* t) { return static_cast<Task*>(t->ptrs[KAMAITACHI_PTR_FOLLOWER]); }
    static AnimInstance* body(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[KAMAITACHI_PTR_BODY]); }
    // Shown and idle at the right side, height 140.
    Task* idle(int32_t level = 2, int32_t sickle_level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(level, sickle_level, actions);
        EXPECT_NE(t, nullptr);
        // Stops one update short of the appearance, so the seed set below is still untouched when
        // the side and height are drawn.
        bench.step(60);
        // Looks for a seed whose first draw below 10 is 1, the right side, and whose second below
        // 12 is 0, height 140. The draws run on a copy, so s keeps the starting state to hand to
        // the bench.
        uint32_t s = 0;
        while (true) {
            uint32_t probe = s;
            if (draw(probe, 10) == 1 && draw(probe, 12) == 0)
                break;
            s++;
        }
        bench.seed(s);
        EXPECT_GT(until_state(t, KAMAITACHI_IDLE), 0);
        return t;
    }
    // The player's centre at the room point.
    void player_centre_at(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }
};

TEST_F(KamaitachiTest, ItStaysHiddenAndUntouchableForSixtyOneFramesThenAppearsWithItsWipe)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(count(kamaitachi_tail_create), 1u);
    EXPECT_TRUE(creature_made(follower(t)));
    EXPECT_EQ(t->layer, 3);
    for (int n = 1; n <= 60; n++) {
        bench.step();
        EXPECT_EQ(t->state, KAMAITACHI_HIDDEN);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
    }
    bench.step();
    EXPECT_EQ(t->state, KAMAITACHI_APPEARING);
    EXPECT_EQ(sound_count(158), 1);
    EXPECT_EQ(sound_pitch(158), -100.0f);
    EXPECT_EQ(t->work[KAMAITACHI_WORK_WIPE_ALPHA], 255);
    int n = 0;
    while (t->state == KAMAITACHI_APPEARING && n < 200) {
        // Checked before each step, so every frame of the appearance is covered: the body box
        // exists exactly while the alpha is 255.
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), creature_alpha(t) == 255 ? 1u : 0u);
        bench.step();
        n++;
    }
    EXPECT_EQ(t->state, KAMAITACHI_IDLE);
    EXPECT_EQ(t->work[KAMAITACHI_WORK_WIPE_ALPHA], 0) << "the wipe hides past its key 5";
    EXPECT_EQ(creature_alpha(t), 255);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, t), 1u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), 1u);
}

TEST_F(KamaitachiTest, TheAppearanceDrawsASideOfTenAndAHeightOfTwelve)
{
    Task* t = make();
    // With the view at the room's origin, screen and room coordinates agree, and the two sides are
    // plain 510 and -30.
    bench.scroll_to(0, 0);
    for (uint32_t seed : {1u, 2u, 7u, 99u, 1234u, 4242u, 20000u, 31111u}) {
        SCOPED_TRACE(seed);
        // Works out the expected draws on a copy before the bench gets the seed. Seed 1 gives 0
        // and then 2: the left side, x -30, at height 240.
        uint32_t s = seed;
        const int r1 = draw(s, 10), r2 = draw(s, 12);
        // Five of the ten results mean the right side. In the table below each of the three
        // heights stands four times, so they are equally likely.
        const bool from_right = r1 == 1 || r1 == 2 || r1 == 6 || r1 == 7 || r1 == 9;
        const float heights[12] = {140, 40, 240, 140, 240, 40, 140, 240, 40, 140, 40, 240};
        bench.seed(seed);
        kamaitachi_appear(t);
        EXPECT_EQ(t->x, from_right ? 510.0f : -30.0f);
        EXPECT_EQ(t->y, heights[r2]);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], from_right ? 0 : 1);
        EXPECT_EQ(body(t)->sequence, from_right ? 0 : 1);
        // Comparing the whole state shows that exactly two draws were made, which would not follow
        // from the position alone.
        EXPECT_EQ(rng_state, s) << "two steps of the generator";
    }
}

TEST_F(KamaitachiTest, ItThrowsThreeSicklesOnlyWhenThePlayerIsNearAndDashesEitherWay)
{
    struct Case {
        const char* name;
        float distance;  // of the player's centre left of the reference point
        // The limit lies between the two distances: at 189 it throws, at 190 it no longer does.
        bool throws;
    } cases[] = {{"near", 189.0f, true}, {"far", 190.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = idle();
        ASSERT_EQ(t->x, 510.0f);
        // The reference point is 80 right of and below the creature's position. With x 510 it lies
        // at 590, so the near player's centre is at 401 and the far one's at 400. Equal heights
        // make the dash direction exactly pi.
        player_centre_at(t->x + 80.0f - c.distance, t->y + 80.0f);
        bench.sounds.clear();
        int n = 0;
        while (t->state == KAMAITACHI_IDLE && n < 200) {
            bench.step();
            n++;
        }
        EXPECT_EQ(t->state, c.throws ? KAMAITACHI_THROWING : KAMAITACHI_WINDING_UP);
        if (c.throws) {
            EXPECT_EQ(body(t)->sequence, 2);
            EXPECT_GT(until_state(t, KAMAITACHI_WINDING_UP), 0);
            std::vector<Task*> sickles = ObjectBench::made_by(kamaitachi_sickle_create);
            ASSERT_EQ(sickles.size(), 3u);
            std::vector<int32_t> angles;
            for (Task* s : sickles)
                angles.push_back(s->ints[1]);
            // Sorted so that the check does not depend on the order in which the tasks are listed.
            // The three start a quarter turn apart.
            std::sort(angles.begin(), angles.end());
            EXPECT_EQ(angles, (std::vector<int32_t>{180, 270, 360})) << "facing left";
            EXPECT_EQ(sickles[0]->ints[0], 0) << "their angle shrinks";
            EXPECT_EQ(sound_pitch(158), 300.0f);
        } else {
            EXPECT_EQ(count(kamaitachi_sickle_create), 0u);
        }
        EXPECT_GT(until_state(t, KAMAITACHI_DASHING), 0);
        // The dash speed is (level + 1) * 2.58, here 7.74 for level 2.
        EXPECT_FLOAT_EQ(t->floats[KAMAITACHI_FLOAT_SPEED], 3 * 2.58f);
        EXPECT_NEAR(t->floats[KAMAITACHI_FLOAT_DIRECTION], 3.14159265f, 1e-5f) << "straight left at the player";
        // Sickles outlive the throw, so they are removed before the next case, which expects to
        // find none.
        for (Task* s : ObjectBench::made_by(kamaitachi_sickle_create))
            task_kill(s);
        task_kill(t);
        bench.step();
    }
}

TEST_F(KamaitachiTest, TheDashRunsAtItsSpeedBrakesFromKeyThreeDrawsItsStreakAndVanishes)
{
    Task* t = idle(3);
    // The centre is 490 left of the reference point, far outside throwing range, so the creature
    // goes straight to the dash.
    player_centre_at(100, t->y + 80.0f);
    ASSERT_GT(until_state(t, KAMAITACHI_DASHING), 0);
    const float dash = 4 * 2.58f;
    std::vector<float> speeds;
    float travelled = 0.0f;
    int streak_max = 0;
    while (t->state == KAMAITACHI_DASHING && speeds.size() < 300) {
        const float x0 = t->x;
        bench.step();
        speeds.push_back(t->floats[KAMAITACHI_FLOAT_SPEED]);
        // The dash runs left, so the old x minus the new one is the distance covered.
        travelled += x0 - t->x;
        streak_max = std::max(streak_max, t->work[KAMAITACHI_WORK_STREAK_ALPHA]);
    }
    ASSERT_EQ(t->state, KAMAITACHI_VANISHING);
    EXPECT_EQ(speeds.front(), dash);
    int braked = 0;
    // The speed holds at first, so only neighbours that differ are checked. Each braking update
    // keeps 95.5 percent: 10.32 becomes about 9.856.
    for (size_t i = 1; i < speeds.size(); i++)
        if (speeds[i] != speeds[i - 1]) {
            EXPECT_FLOAT_EQ(speeds[i], speeds[i - 1] * (1.0f - 0.045f));
            braked++;
        }
    EXPECT_GT(braked, 0);
    EXPECT_NEAR(t->floats[KAMAITACHI_FLOAT_STREAK_LENGTH], travelled, 1e-2f) << "the streak grows with the way";
    EXPECT_GT(streak_max, 0);
    EXPECT_EQ(t->work[KAMAITACHI_WORK_WIPE_ALPHA], 0);
    // The state changes at the end of the dash, but the wipe is shown by the first vanishing
    // update, hence one more step between the two checks.
    bench.step();
    EXPECT_EQ(t->work[KAMAITACHI_WORK_WIPE_ALPHA], 255) << "the vanishing wipe shows";
    EXPECT_EQ(sound_pitch(101), 275.0f);
    ASSERT_GT(until_state(t, KAMAITACHI_HIDDEN), 0);
    EXPECT_EQ(creature_alpha(t), 0);
    EXPECT_EQ(t->work[KAMAITACHI_WORK_STREAK_ALPHA], 0);
    bench.step(60);
    EXPECT_EQ(t->state, KAMAITACHI_HIDDEN) << "hidden 61 frames after each vanish";
    bench.step();
    EXPECT_EQ(t->state, KAMAITACHI_APPEARING);
}

TEST_F(KamaitachiTest, SicklesRunOneCircleAtEveryLevelForTheirLifeTime)
{
    // The life is 360 - 75 * level updates: 360, 210 and 60 for levels 0, 2 and 4.
    struct Case {
        int32_t level;
        int32_t turn;
        int32_t lifetime;
    } cases[] = {{0, 1, 360}, {4, 1, 60}, {2, 0, 210}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Task* s = bench.spawn(16, kamaitachi_sickle_create, {.ints = {c.turn, 180, c.level, 5}, .x = 300, .y = 200});
        EXPECT_EQ(s->orient, c.turn ? CREATURE_MIRROR : 0);
        EXPECT_FLOAT_EQ(s->floats[KAMAITACHI_SICKLE_FLOAT_SPEED], float(c.level + 1) * 2.75f);
        // Its circle of 87.5 px radius: it gets no further than the diameter from its start.
        int n = 0;
        float farthest = 0.0f;
        int boxes_seen = 0;
        while (s->state == 0 && n < 1000) {
            bench.step();
            n++;
            // A full circle is about 550 px long. At 2.75 an update it takes 200 updates, at 13.75
            // only 40, so each lifetime covers more than half a circle and passes the point
            // opposite the start.
            farthest = std::max(farthest, std::hypot(s->x - 300.0f, s->y - 200.0f));
            boxes_seen += boxes(HITBOX_BLOCKABLE_SHOT, s, s) == 1u;
        }
        EXPECT_EQ(n, c.lifetime + 1) << "360 - 75 v, then it fades";
        // The steps need not land exactly on the opposite point, so the distance may fall slightly
        // short of 175.
        EXPECT_NEAR(farthest, 175.0f, 1.0f) << "radius 87.5";
        // The box is there after every update counted, including the last, which switches the
        // sickle to fading.
        EXPECT_EQ(boxes_seen, n);
        EXPECT_EQ(frames_until_end(s), 18) << "17 fading updates and the end";
    }
}

TEST_F(KamaitachiTest, AWeaponOnTheSweepIsDeflectedWithoutDamage)
{
    Task* t = idle();
    // A distance of 100 is well inside the range of 190, so the creature is bound to throw.
    player_centre_at(t->x + 80.0f - 100.0f, t->y + 80.0f);
    ASSERT_GT(until_state(t, KAMAITACHI_THROWING), 0);
    // The sweep's boxes go with the wipe, so the blow has to wait until the wipe is visible.
    while (t->work[KAMAITACHI_WORK_WIPE_ALPHA] == 0)
        bench.step();
    ASSERT_TRUE(creature_made(follower(t)));
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t, follower(t)), 1u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, follower(t)), 1u);
    const std::vector<HitBox> sweep = post_boxes(t, HITBOX_CREATURE_ATTACK);
    bench.player_move(0, 0);  // out of the sweep's reach
    bench.sounds.clear();
    // The blow also covers the chest at (60, 70), which would normally take damage. Unchanged life
    // therefore shows that the deflection comes first.
    weapon(t->x + 20, t->y + 20, 60, 100, 3);  // the sweep and the chest
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE) << "no damage";
    // Sound 7 marks the deflected blow, and the absence of 21 shows that no hit was registered.
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(sound_count(21), 0);
}

TEST_F(KamaitachiTest, TheTailFollowsPartTwoAndStandsUpWhileHidden)
{
    Task* t = idle();
    Task* tail = only(kamaitachi_tail_create);
    ASSERT_NE(tail, nullptr);
    bench.step(20);
    // The part's own offset of (100, 90) comes from the test's animation set; the extra 5 and -12
    // are the tail's. With the creature at (510, 140) the tail is at (615, 218).
    EXPECT_EQ(tail->x, t->x + 100.0f + 5.0f) << "part 2, facing left";
    EXPECT_EQ(tail->y, t->y + 90.0f - 12.0f);
    EXPECT_EQ(creature_alpha(tail), creature_alpha(t));
    EXPECT_NE(tail->floats[KAMAITACHI_TAIL_FLOAT_WAG_BASE], 270.0f) << "it wags";
    for (int k = 1; k < 5; k++) {
        float d = std::fabs(tail->floats[k] - tail->floats[k - 1]);
        // The difference is folded around the full circle, so angles of 350 and 10 count as 20
        // apart, not 340. Neighbouring links may bend by at most 30.
        EXPECT_LE(std::min(d, 360.0f - d), 30.0f + 1e-3f) << k;
    }
    // Makes the body invisible by hand, without waiting for a vanish. The next update must then
    // put the tail back to its upright angle and stop the wag.
    for (auto& c : t->sprite.corner_colours)
        c[3] = 0;
    bench.step();
    EXPECT_EQ(tail->floats[KAMAITACHI_TAIL_FLOAT_WAG_BASE], 270.0f);
    EXPECT_EQ(tail->floats[KAMAITACHI_TAIL_FLOAT_WAG_SPEED], 0.0f);
}

TEST_F(KamaitachiTest, TheDefeatTurnsItBluePaysOutAtPartZeroAndShedsWisps)
{
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}};
    Task* t = idle(2, 1, actions);
    bench.sounds.clear();
    // The blow lands on the chest and takes the whole life at once.
    weapon(t->x + 30, t->y + 40, 60, 60, LIFE);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, KAMAITACHI_DEFEATED);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
    bench.step();
    EXPECT_EQ(sound_count(8), 1);
    // Starts at 1 because the step that brought the defeat sound was already part of the move to
    // the death pose.
    int n = 1;
    while (t->state == KAMAITACHI_DEFEATED && n < 100) {
        bench.step();
        n++;
    }
    EXPECT_EQ(n, 14) << "the 15-frame move to the death pose counts the frame of the blow";
    EXPECT_EQ(sound_count(137), 1);
    EXPECT_EQ(sound_pitch(137), -275.0f);
    int frames = 0;
    // Blue rises by 5 a frame, so 255 takes 51 frames. Nothing may be dropped before it is full;
    // the flag and the drops come with the last of these frames.
    while (colour(t)[2] < 255 && frames < 100) {
        EXPECT_EQ(count(drop_pickup_create), 0u);
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 51);
    EXPECT_EQ(flag(110), 1);
    std::vector<Task*> drops = ObjectBench::made_by(drop_pickup_create);
    ASSERT_FALSE(drops.empty());
    EXPECT_GE(count(kamaitachi_wisp_create), 12u) << "one every fourth frame";
    // Wisps only while the alpha is above 50: 41 of the 51 fading frames.
    std::set<uint32_t> later;
    // The creature ends inside the loop, so its life is followed through this reference and not
    // through t.
    const TaskRef held(t);
    int lived = 0, last_shed = 0;
    while (held.alive() && lived < 100) {
        bench.step();
        lived++;
        // A wisp in state 0 with alpha 51 is taken as newly shed. Its serial is remembered so that
        // one seen in several frames counts once.
        for (Task* w : ObjectBench::made_by(kamaitachi_wisp_create))
            if (w->state == 0 && creature_alpha(w) == 51 && later.insert(w->serial).second)
                last_shed = lived;
    }
    EXPECT_EQ(lived, 52) << "51 frames of alpha down and the one that finds 0";
    EXPECT_GE(later.size(), 10u) << "every fourth of the 41 frames that find the alpha above 50";
    EXPECT_LE(later.size(), 11u);
    // The alpha falls by 5 a frame from 255, so frame 41 still finds 55 and frame 42 finds 50,
    // which is no longer above the limit.
    EXPECT_LE(last_shed, 41) << "none once the alpha is 50";
}

TEST_F(KamaitachiTest, LevelsFromNineAreHeldAtEight)
{
    for (int32_t level : {8, 9, 40}) {
        Task* t = make(level);
        // At level 8 the time is 1.3 - 1.2 = 0.1. Without the hold, level 9 would already make it
        // negative.
        EXPECT_FLOAT_EQ(t->floats[KAMAITACHI_FLOAT_TIME], 1.3f - 0.15f * 8.0f) << level;
        EXPECT_FLOAT_EQ(t->floats[KAMAITACHI_FLOAT_DASH_SPEED], 9 * 2.58f);
        task_kill(t);
        bench.step();
    }
}

}  // namespace
