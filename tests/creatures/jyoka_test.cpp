// Jyoka: speeds and locals by strength, the drop, the two bounces and the first
// swing by the draw, the swing's limits and the plan's attacks at the ends of the
// swings, the phase steps and the frenzy's draws, the spit and the flames, the
// rope neck, its boxes and the weapon it turns aside, the defeat's long fade with
// the neck; the fireballs' pace, homing, life, fade and hits; the flame column's
// links, hold and retraction; and the draws (the head's additive part, the
// flame's turned quad).
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/jyoka.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/jyoka_sets.h"
#include "world/hitbox.h"

namespace {

constexpr float PI_F = 3.14159265358979f;
constexpr float X0 = 160.0f, Y0 = 40.0f;  // the placement: the pivot at (320, 64)
// The blow table, the thresholds 8 and 4 and the killing blow below are all worked out for this
// life, so a new value here means new numbers there.
constexpr int32_t LIFE = 10;
constexpr int32_t CONTACT = 4;
constexpr int32_t FIREBALL_DAMAGE = 6;
constexpr int32_t FLAME_DAMAGE = 5;

// Each test starts with both animation sets registered and the player out of reach. The helpers
// place a Jyoka or a lone fireball or flame link, and read back what those tasks register. Tests
// that place several in a loop kill the head and its neck at the end of each case, so that the
// next case finds a single neck.
struct JyokaTest : CreatureTest {
    void SetUp() override
    {
        // The base set-up runs first because the calls after it work on the bench, and the sets
        // are registered before any test can place a Jyoka that uses them.
        CreatureTest::SetUp();
        bench.anim_set(JYOKA_HEAD_SET, jyoka_head_fixture());
        bench.anim_set(JYOKA_BODY_SET, jyoka_body_fixture());
        far_player();
    }
    // p0 count 2, p1 kind 3, p2 strength, p3 life 10, p4 contact 4, p5 7, p6
    // fireball level, p7 fireball damage 6, p8 0, p9 flame damage 5.
    Task* make(int32_t level = 0, int32_t life = LIFE, std::vector<PlacementFlagOp> actions = {},
               int32_t fireball_level = 0)
    {
        return bench.place({.type = JYOKA_OBJECT_TYPE,
                            .params = {2, 3, level, life, CONTACT, 7, fireball_level, FIREBALL_DAMAGE, 0,
                                       FLAME_DAMAGE},
                            .actions = actions,
                            .x = X0,
                            .y = Y0});
    }
    // Runs the real drop and both bounces instead of forcing the state, so the locals are those of
    // a true first swing: phase 2, counter 0, neck out near 122. The checks here are EXPECT
    // because gtest's ASSERT needs a void function; callers assert the pointer themselves.
    Task* swinging(int32_t level = 0)
    {
        Task* t = make(level);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, JYOKA_SWINGING), 0);
        return t;
    }
    // The player far left of every band; or its centre at a room point.
    void far_player() { bench.player_move(0, 392); }
    void player_centre_at(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }
    static Task* neck() { return only(jyoka_neck_create); }
    // The 80 x 50 box is centred on (x + 160, y + 105), 5 px below the head's reference point. It
    // is placed from the head's position at the moment of the call, so step straight afterwards,
    // before the head swings away.
    void strike_head(Task* t, int32_t damage) { weapon(t->x + 120, t->y + 80, 80, 50, damage); }
    static float fl(const Task* t, int slot) { return t->floats[slot]; }
    // The boxes of a category the task's post-update registers now.
    static std::vector<HitBox> boxes(Task* owner, int category)
    {
        // All categories are emptied first, since the post-update may register in several and
        // leftovers would be counted as the task's own. A null post_update_fn therefore gives an
        // empty list.
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        if (owner->post_update_fn)
            owner->post_update_fn(owner);
        // The boxes are copied out before the second clearing, which keeps this extra registration
        // from staying in the arrays for the next step. A call discards the other categories too,
        // so a test that wants two kinds calls twice.
        std::vector<HitBox> out(hitbox_arrays[category], hitbox_arrays[category] + hitbox_counts[category]);
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        return out;
    }
    // The angle is in degrees with y growing downward: 0 flies right, 90 straight down.
    Task* fireball(float x, float y, int32_t angle, int32_t level = 0)
    {
        return bench.spawn(16, jyoka_fireball_create, {.ints = {angle, level, FIREBALL_DAMAGE}, .x = x, .y = y});
    }
    // The last int is the link's number in its column, 1 for the foot; its child gets 2. The
    // direction is in degrees clockwise from straight up, so 0 climbs and 90 lies to the right.
    Task* flame(float x, float y, int32_t variant = 0, float direction = 0.0f)
    {
        return bench.spawn(16, jyoka_flame_create,
                           {.ints = {variant, 0, FLAME_DAMAGE, 1}, .floats = {direction}, .x = x, .y = y});
    }
    static void kill_all(TaskFn creator)
    {
        for (Task* k : ObjectBench::made_by(creator))
            task_kill(k);
    }
};

// ---- creation, drop and bounce ----

TEST_F(JyokaTest, StrengthSetsTheTimeFactorTheSpeedsAndTheCrossedAccelerations)
{
    // The speeds grow as 1 + level and the time factor falls by 0.25 a level. Level 3 gives 3.98 *
    // 4 = 15.92, 1.03 * 4 = 4.12 and 1.75 - 0.75 = 1. Level 9 would give 1.75 - 2.25 = -0.5, hence
    // the stop at 0.
    const struct {
        int32_t level;
        float t, dn_max, dth_max;
    } cases[] = {
        {0, 1.75f, 3.98f, 1.03f},
        {3, 1.0f, 15.92f, 4.12f},
        {-1, 1.75f, 3.98f, 1.03f},  // below 0: as 0 (else the neck could never leave its drop)
        {9, 0.0f, 39.8f, 10.3f},    // the time factor stops at 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_T), c.t);
        EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_DN_MAX), c.dn_max);
        EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_DTHETA_MAX), c.dth_max);
        // The crossing is deliberate in these checks: at level 0 the angle's acceleration is 0.025
        // * 3.98 = 0.0995 and the neck's is 0.025 * 1.03 = 0.02575. Swapping them to look natural
        // would change the motion and fail here.
        EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_A_THETA), 0.025f * c.dn_max) << "from the neck's top speed";
        EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_A_N), 0.025f * c.dth_max) << "from the swing's top speed";
        EXPECT_EQ(fl(t, JYOKA_FLOAT_PIVOT_X), X0 + 160.0f);
        EXPECT_EQ(fl(t, JYOKA_FLOAT_PIVOT_X + 1), Y0 + 24.0f);
        EXPECT_EQ(fl(t, JYOKA_FLOAT_N), 2.0f);
        EXPECT_EQ(fl(t, JYOKA_FLOAT_THETA), 90.0f);
        EXPECT_EQ(t->x, X0);
        // Follows from the geometry: the reference point (x + 160, y + 100) hangs n + 76 from the
        // pivot, and 90 degrees is straight down. With n = 2 that is 64 + 78 = 142, so y is 42,
        // which is Y0 + 2.
        EXPECT_EQ(t->y, Y0 + 2.0f);
        EXPECT_EQ(t->work[JYOKA_WORK_THRESHOLD_HIGH], 8);
        EXPECT_EQ(t->work[JYOKA_WORK_THRESHOLD_LOW], 4);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        Task* n = neck();
        ASSERT_NE(n, nullptr);
        // The neck's own position is 70, and its root offset of 250 brings it back to the pivot at
        // 320.
        EXPECT_EQ(n->x, X0 - 90.0f);
        EXPECT_EQ(n->y, Y0);
        EXPECT_EQ(n->x + n->floats[0], fl(t, JYOKA_FLOAT_PIVOT_X)) << "the rope's root is the pivot";
        EXPECT_EQ(n->y + n->floats[1], fl(t, JYOKA_FLOAT_PIVOT_X + 1));
        EXPECT_EQ(n->ints[0], CONTACT);
        EXPECT_EQ(n->depth, TEST_DEPTH_BASE + 6);
        task_kill(n);
        task_kill(t);
    }
}

TEST_F(JyokaTest, TheHeadDropsStraightDownBouncesTwiceAndTheDrawPicksTheFirstSwing)
{
    // Draws 1 and 6 begin with swing 2 and plan 3, while 0, 4 and 9 begin with swing 0 and plan 0.
    // The plan must go with the swing, so both are checked.
    const struct {
        int r;
        int32_t swing, plan;
    } cases[] = {{0, 0, 0}, {4, 0, 0}, {9, 0, 0}, {1, 2, 3}, {6, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.r);
        bench.sounds.clear();
        Task* t = make();
        ASSERT_NE(t, nullptr);
        // Falling: 0.55 more each update, straight down by the same.
        float dn = 0.0f;
        // The speed runs 0.55, 1.10 and so on up to 3.85, then stays at 3.98 from the eighth
        // update. The landing update is left out of the distance check because it stops the neck
        // at exactly 122, short of a full step.
        while (t->state == JYOKA_DROPPING) {
            const float y = t->y;
            bench.step();
            dn = std::min(dn + 0.55f, 3.98f);
            EXPECT_EQ(t->x, X0);
            if (t->state == JYOKA_DROPPING)
                EXPECT_NEAR(t->y - y, dn, 1e-4);
        }
        ASSERT_EQ(t->state, JYOKA_BOUNCING);
        EXPECT_EQ(fl(t, JYOKA_FLOAT_N), 122.0f);
        // The landing update still gains speed before it turns back, so dn is advanced for it too.
        // The drop is long enough to reach the top speed, which makes the rebound -0.75 * 3.98 =
        // -2.985.
        EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_DN), -0.75f * dn);
        EXPECT_FLOAT_EQ(t->y, Y0 + 122.0f) << "the full neck below the start";
        int updates = 0;
        // Holds the smallest y, which is the highest point on screen, as y grows downward.
        float lowest = t->y;
        // Seeded after the drop, so that the draw closing the bounce is the one that gives c.r.
        // This relies on nothing else drawing during the bounce.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        while (t->state == JYOKA_BOUNCING && updates++ < 100) {
            bench.step();
            lowest = std::min(lowest, t->y);
        }
        ASSERT_EQ(t->state, JYOKA_SWINGING);
        EXPECT_LT(lowest, Y0 + 122.0f) << "it rose";
        EXPECT_EQ(t->x, X0);
        EXPECT_NEAR(t->y, Y0 + 122.0f, 1e-3);
        EXPECT_LT(fl(t, JYOKA_FLOAT_DN), 0.0f) << "-0.85 of the second landing's speed";
        EXPECT_EQ(t->work[JYOKA_WORK_PHASE], 2);
        EXPECT_EQ(t->work[JYOKA_WORK_COUNTER], 0);
        EXPECT_EQ(t->work[JYOKA_WORK_NECK_DIR], 1);
        EXPECT_EQ(fl(t, JYOKA_FLOAT_TARGET_N), 120.0f);
        EXPECT_EQ(t->work[JYOKA_WORK_SWING], c.swing);
        EXPECT_EQ(t->work[JYOKA_WORK_PLAN], c.plan);
        const AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[JYOKA_PTR_MODEL]);
        EXPECT_EQ(m->sequence, 1);
        EXPECT_EQ(m->key, 3) << "a key of 0 becomes 3";
        // The sounds were cleared before the placement, so this count covers the drop and both
        // bounces together.
        EXPECT_EQ(sound_count(157), 1);
        EXPECT_EQ(sound_pitch(157), -225.0f);
        task_kill(neck());
        task_kill(t);
    }
}

// ---- the swing ----

TEST_F(JyokaTest, AtStrengthZeroTheSwingKeepsItsLimitsAndAttacksAtFourEndsOfEveryNine)
{
    Task* t = swinging();
    ASSERT_NE(t, nullptr);
    const float px = fl(t, JYOKA_FLOAT_PIVOT_X), py = fl(t, JYOKA_FLOAT_PIVOT_X + 1);
    // Each low starts above and each high starts below what the swing can reach, so the first
    // sample replaces them.
    float th_low = 180.0f, th_high = 0.0f, dth_top = 0.0f, dn_top = 0.0f, n_low = 200.0f, n_high = 0.0f;
    std::vector<bool> attacked;  // at each end of a swing, whether it attacked
    std::vector<float> ends;
    for (int n = 0; n < 6000 && attacked.size() < 12; n++) {
        // Swing and state are read before the step, because the end of a swing shows only as a
        // change across one update.
        const int32_t swing = t->work[JYOKA_WORK_SWING];
        const int32_t state = t->state;
        bench.step();
        // Removed after each update so that the shots of many attacks don't pile up over the run.
        kill_all(jyoka_fireball_create);
        if (t->state == JYOKA_SWINGING) {
            th_low = std::min(th_low, fl(t, JYOKA_FLOAT_THETA));
            th_high = std::max(th_high, fl(t, JYOKA_FLOAT_THETA));
            n_low = std::min(n_low, fl(t, JYOKA_FLOAT_N));
            n_high = std::max(n_high, fl(t, JYOKA_FLOAT_N));
            dth_top = std::max(dth_top, std::fabs(fl(t, JYOKA_FLOAT_DTHETA)));
            dn_top = std::max(dn_top, std::fabs(fl(t, JYOKA_FLOAT_DN)));
            // The reference point keeps its distance n + 76 from the pivot.
            const float dx = t->x + 160.0f - px, dy = t->y + 100.0f - py;
            // With the neck fully out and hanging straight down, y is 162 and the point lies at
            // 262, which is 198 = 122 + 76 below the pivot.
            ASSERT_NEAR(std::sqrt(dx * dx + dy * dy), fl(t, JYOKA_FLOAT_N) + 76.0f, 1e-3);
        }
        // Swings 0 and 2 are the moving ones here; going to 1 or 3 marks their end. The old state
        // must be SWINGING so that nothing changed during an attack is counted, and the attack, if
        // there is one, starts in this same update.
        if (state == JYOKA_SWINGING && (swing == 0 || swing == 2) && t->work[JYOKA_WORK_SWING] == swing + 1) {
            attacked.push_back(t->state == JYOKA_SPITTING);
            ends.push_back(fl(t, JYOKA_FLOAT_THETA));
        }
    }
    ASSERT_EQ(attacked.size(), 12u);
    // Twelve ends are needed to see the restart: four attacks, five plain turns, then three
    // attacks of the next round.
    EXPECT_EQ(attacked, (std::vector<bool>{true, true, true, true, false, false, false, false, false, true, true,
                                           true}))
        << "the counter runs up over four attacks and five turns, then restarts at 0";
    for (float e : ends)
        // Found past the end by the last placing, then placed once more: at most two steps beyond.
        EXPECT_TRUE((e < 30.0f && e > 27.9f) || (e < 60.0f && e > 57.9f) || (e > 120.0f && e < 122.1f) ||
                    (e > 150.0f && e < 152.1f))
            << "an end at " << e;
    EXPECT_LE(dth_top, 1.03f);
    EXPECT_GT(dth_top, 1.0f);
    EXPECT_LE(dn_top, 3.98f);
    EXPECT_GE(th_low, 10.0f);
    EXPECT_LE(th_high, 170.0f);
    EXPECT_GE(n_low, 20.0f);
    EXPECT_LE(n_high, 122.0f);
    // With the line below, this shows that the swing really goes beyond its outer ends at 30 and
    // 150, so the 10 and 170 limits were not met merely by staying near the middle.
    EXPECT_LT(th_low, 30.0f);
    EXPECT_GT(th_high, 150.0f);
}

// The second blow takes life from 9 to 3, below both 8 and 4, yet the phase goes only from 2 to 3;
// the next surviving blow brings 4. Phase 4 is the last, so the fourth blow changes nothing.
TEST_F(JyokaTest, SurvivingBlowsStepThePhaseOnceEachBelowTheThresholds)
{
    Task* t = swinging();
    ASSERT_NE(t, nullptr);
    Task* n = neck();
    const struct {
        int32_t damage, life, phase;
    } blows[] = {{1, 9, 2}, {6, 3, 3}, {1, 2, 4}, {1, 1, 4}};
    for (const auto& b : blows) {
        SCOPED_TRACE(testing::Message() << "to life " << b.life);
        bench.sounds.clear();
        // Any value other than 0 would do: it makes a clearing by the blow visible.
        t->work[JYOKA_WORK_COUNTER] = 7;
        strike_head(t, b.damage);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, b.life);
        EXPECT_EQ(t->work[JYOKA_WORK_PHASE], b.phase);
        // The flash falls by 15 an update, so 240 allows for one fall between the hit and this
        // reading.
        EXPECT_GE(colour(t)[0], 240);
        EXPECT_GE(colour(n)[0], 240) << "the neck flashes with the head";
        EXPECT_EQ(sound_count(21), 1);
        EXPECT_GT(count(fx_hit_spark_create), 0u);
        // The last blow also leaves phase 4, so the life picks out the blow that made the step.
        if (b.phase == 4 && b.life == 2) {
            EXPECT_EQ(t->work[JYOKA_WORK_COUNTER], 0);
            // The step gives a time factor of 1.4, a neck speed of 4.577 and a swing speed of
            // 1.2875. The neck's acceleration also changes its share, from 0.025 to 0.1 of the
            // swing speed, or 0.12875.
            EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_T), 1.75f * 0.8f);
            EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_DN_MAX), 3.98f * 1.15f);
            EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_DTHETA_MAX), 1.03f * 1.25f);
            EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_A_THETA), 0.025f * fl(t, JYOKA_FLOAT_DN_MAX));
            EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_A_N), 0.1f * fl(t, JYOKA_FLOAT_DTHETA_MAX));
        } else {
            EXPECT_NE(t->work[JYOKA_WORK_COUNTER], 0) << "only the step into phase 4 clears it";
        }
        // A flash of 255 lasts 17 updates, so after 20 the next blow's colour check can't pass on
        // the old one.
        bench.step(20);
    }
    // A second speed-up on the last blow would have left 1.75 * 0.64 = 1.12.
    EXPECT_FLOAT_EQ(fl(t, JYOKA_FLOAT_T), 1.75f * 0.8f) << "phase 4 speeds up once";
}

TEST_F(JyokaTest, TheFrenzyDrawsAfterSixtyOneFramesAgainTwentyAfterAMissAndAtOnceAfterAnAttack)
{
    // A miss is tried with the player both far and near, since the draw alone decides it. The
    // attacks put flames with a near player and the spit with a far one.
    const struct {
        int r;
        bool near;
        int32_t attack;  // 0: a miss
    } cases[] = {{0, false, 0}, {5, true, 0}, {1, true, JYOKA_FLAMING}, {4, false, JYOKA_SPITTING},
                 {7, false, JYOKA_SPITTING}, {8, true, JYOKA_FLAMING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.r);
        Task* t = swinging();
        ASSERT_NE(t, nullptr);
        // Forced in place of two blows. The phase has to be set with the state, because an attack
        // returns to the state of its phase, and the speeds stay those of strength 0.
        t->state = JYOKA_FRENZY;
        t->work[JYOKA_WORK_PHASE] = 4;
        t->work[JYOKA_WORK_COUNTER] = 0;
        // The player 50 px right of the pivot (the wobbling head stays within 110), else far off.
        if (c.near)
            player_centre_at(fl(t, JYOKA_FLOAT_PIVOT_X) + 50.0f, 400.0f);
        else
            far_player();
        for (int n = 1; n <= 60; n++) {
            const uint32_t before = rng_state;
            bench.step();
            // Comparing the generator's state shows that nothing was drawn, where watching the
            // Jyoka's state would also pass on a draw that missed.
            ASSERT_EQ(rng_state, before) << "no draw on update " << n;
            ASSERT_EQ(t->state, JYOKA_FRENZY);
        }
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        const uint32_t seeded = rng_state;
        bench.step();
        EXPECT_EQ(ObjectBench::rng_draws_between(seeded, rng_state), 1) << "the 61st update draws";
        if (c.attack == 0) {
            EXPECT_EQ(t->state, JYOKA_FRENZY);
            // The draw comes once the counter passes 60. A miss takes 20 off the 61, so 19 updates
            // bring 41 back to 60 and the twentieth draws.
            EXPECT_EQ(t->work[JYOKA_WORK_COUNTER], 41);
            for (int n = 1; n < 20; n++) {
                const uint32_t before = rng_state;
                bench.step();
                ASSERT_EQ(rng_state, before) << "no draw " << n << " updates after the miss";
            }
            const uint32_t before = rng_state;
            bench.step();
            EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 1) << "20 after the miss";
        } else {
            EXPECT_EQ(t->state, c.attack);
            int updates = 0;
            while (t->state != JYOKA_FRENZY && updates++ < 300) {
                bench.step();
                kill_all(jyoka_fireball_create);
                // Flame links draw for their lean, so they are removed lest their draws be taken
                // for the frenzy's own in the check below.
                kill_all(jyoka_flame_create);
            }
            ASSERT_EQ(t->state, JYOKA_FRENZY) << "the attack ends in the phase's state";
            EXPECT_GT(t->work[JYOKA_WORK_COUNTER], 60) << "the attack left the counter as it was";
            const uint32_t before = rng_state;
            bench.step();
            // At least one, not exactly one: if the draw picks an attack, that update may draw
            // further.
            EXPECT_GE(ObjectBench::rng_draws_between(before, rng_state), 1) << "the first frenzy update draws";
        }
        task_kill(neck());
        task_kill(t);
        kill_all(jyoka_fireball_create);
        kill_all(jyoka_flame_create);
    }
}

// ---- attacks ----

TEST_F(JyokaTest, SpitAndFlamesComeOutAtTheMouthAndTheScreensFoot)
{
    // Phase 4 adds to both attacks: a third fireball straight down between 50 and 130, and two
    // columns 40 px either side of the middle instead of one at 160.
    const struct {
        int32_t state, phase;
        std::vector<int32_t> angles;  // fireballs
        std::vector<float> flame_dx;  // flame links against the head's x
        int sound, sound_2;
        float pitch, pitch_2;
    } cases[] = {
        {JYOKA_SPITTING, 2, {50, 130}, {}, 126, 9, 400.0f, 200.0f},
        {JYOKA_SPITTING, 4, {50, 130, 90}, {}, 126, 9, 400.0f, 200.0f},
        {JYOKA_FLAMING, 3, {}, {160.0f}, 127, 95, 200.0f, -275.0f},
        {JYOKA_FLAMING, 4, {}, {120.0f, 200.0f}, 127, 95, 200.0f, -275.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", phase " << c.phase);
        Task* t = swinging();
        ASSERT_NE(t, nullptr);
        t->work[JYOKA_WORK_PHASE] = c.phase;
        t->state = c.state;
        bench.sounds.clear();
        int updates = 0;
        // Stops on the very update that makes the shots, so the head hasn't moved on from where
        // they came out. Reaching 200 means no attack came, which the next line reports.
        while (count(jyoka_fireball_create) + count(jyoka_flame_create) == 0 && updates++ < 200)
            bench.step();
        ASSERT_LT(updates, 200);
        std::vector<int32_t> angles;
        for (Task* b : ObjectBench::made_by(jyoka_fireball_create)) {
            angles.push_back(b->ints[0]);
            const float a = float(b->ints[0]) * PI_F / 180.0f;
            // A new fireball may already have flown in the update that made it. Taking back its
            // age times 0.84, the level 0 pace, along its heading gives the mouth at (x + 160, y +
            // 195) either way.
            const float back = float(b->work[JYOKA_FIREBALL_WORK_AGE]) * 0.84f;
            EXPECT_NEAR(b->x - back * std::cos(a), t->x + 160.0f, 1e-3);
            EXPECT_NEAR(b->y - back * std::sin(a), t->y + 195.0f, 1e-3);
        }
        // Both lists are sorted because the order in which the tasks are found is not part of what
        // is tested.
        std::sort(angles.begin(), angles.end());
        std::vector<int32_t> want = c.angles;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(angles, want);
        std::vector<float> dx;
        for (Task* l : ObjectBench::made_by(jyoka_flame_create)) {
            dx.push_back(l->x - t->x);
            EXPECT_EQ(l->y, 440.0f);
            EXPECT_EQ(l->ints[3], 1);
            EXPECT_EQ(l->ints[2], FLAME_DAMAGE);
        }
        std::sort(dx.begin(), dx.end());
        EXPECT_EQ(dx, c.flame_dx);
        EXPECT_EQ(sound_count(c.sound), 1);
        EXPECT_EQ(sound_pitch(c.sound), c.pitch);
        EXPECT_EQ(sound_count(c.sound_2), 1);
        EXPECT_EQ(sound_pitch(c.sound_2), c.pitch_2);
        updates = 0;
        while (t->state == c.state && updates++ < 200)
            bench.step();
        // The comparison works because the states to return to are numbered as their phases: 2
        // swinging, 4 frenzy.
        EXPECT_EQ(t->state, c.phase) << "the attack ends in the phase's state";
        EXPECT_EQ(static_cast<AnimInstance*>(t->ptrs[JYOKA_PTR_MODEL])->sequence, 1);
        task_kill(neck());
        task_kill(t);
        kill_all(jyoka_fireball_create);
        kill_all(jyoka_flame_create);
    }
}

// ---- the neck ----

TEST_F(JyokaTest, TheNeckFollowsTheHeadWithinItsReachAndItsNineJointsHurtAndTurnWeaponsAside)
{
    Task* t = swinging();
    ASSERT_NE(t, nullptr);
    Task* n = neck();
    ASSERT_NE(n, nullptr);
    const AnimInstance* m = static_cast<AnimInstance*>(n->ptrs[1]);
    for (int frame = 0; frame < 400; frame++) {
        bench.step();
        kill_all(jyoka_fireball_create);
        for (int k = 1; k < JYOKA_JOINTS - 1; k++) {
            // Joint k hangs from the root by k links of at most 20 px, so joint 3 may be no more
            // than 60 from (250, 24). The last joint is left out here and has its angle checked
            // instead.
            const AnimPartState* j = m->parts_by_id[k];
            ASSERT_LE(std::hypot(j->x - 250.0f, j->y - 24.0f), 20.0f * float(k) + 1e-3) << "joint " << k;
        }
        const AnimPartState* j9 = m->parts_by_id[9];
        // Angles are kept in 0 to 360, so a tilt within 20 degrees either way reads as up to 20 or
        // from 340.
        ASSERT_TRUE(j9->angle <= 20.0f || j9->angle >= 340.0f) << j9->angle;
        ASSERT_EQ(m->parts_by_id[0]->x, 250.0f) << "the root stays";
        ASSERT_EQ(m->parts_by_id[0]->y, 24.0f);
    }
    // The head end hangs near the head's reference point.
    const AnimPartState* j9 = m->parts_by_id[9];
    EXPECT_LT(std::hypot(n->x + j9->x - (t->x + 160.0f), n->y + j9->y - (t->y + 100.0f)), 45.0f);

    // The tenth joint, at the head end, registers neither kind. Both lists come in joint order,
    // which the loop below relies on to match box k with joint k.
    const std::vector<HitBox> guards = boxes(n, HITBOX_WEAPON_TARGET), hurts = boxes(n, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(guards.size(), 9u) << "joints 0..8";
    ASSERT_EQ(hurts.size(), 9u);
    for (int k = 0; k < 9; k++) {
        const AnimPartState* j = m->parts_by_id[k];
        EXPECT_FLOAT_EQ(guards[size_t(k)].x, n->x + j->x - 20.0f);
        EXPECT_FLOAT_EQ(guards[size_t(k)].y, n->y + j->y - 20.0f);
        EXPECT_EQ(guards[size_t(k)].width, 40.0f);
        EXPECT_EQ(guards[size_t(k)].value, 1);
        EXPECT_EQ(hurts[size_t(k)].value, CONTACT);
    }
    // A weapon on the root joint rings and takes nothing.
    bench.sounds.clear();
    // A 20 x 20 box centred on the root joint at (250, 24), far enough from the head that only the
    // neck answers. Sound 21, the head's hit, must stay silent.
    weapon(n->x + 240.0f, n->y + 14.0f, 20, 20, 3);
    bench.step();
    weapons_away();
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(n->life, 1);
    EXPECT_EQ(sound_count(21), 0);
}

// ---- defeat ----

TEST_F(JyokaTest, TheDefeatWaitsForTheFlashThenFadesWithTheNeckAndPaysOutHalfway)
{
    const std::vector<PlacementFlagOp> actions = {{2400, FLAG_OP_SET, 1}};
    Task* t = make(0, LIFE, actions);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(until_state(t, JYOKA_SWINGING), 0);
    Task* n = neck();
    bench.sounds.clear();
    // Takes the whole life in one blow, so the defeat comes from the first swing without passing
    // through the later phases.
    strike_head(t, LIFE);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, JYOKA_DEFEATED);
    EXPECT_EQ(n->state, JYOKA_NECK_FROZEN);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(n->post_update_fn, nullptr) << "the neck's boxes go with the head's";
    EXPECT_EQ(sound_count(21), 0);
    // Counts the updates spent in DEFEATED: 255 falls by 15 in 17 updates, and the eighteenth
    // finds it gone and starts the fade.
    int waited = 0;
    while (t->state == JYOKA_DEFEATED && waited++ < 100)
        bench.step();
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(waited, 18) << "the red flash falls by 15 over 17 updates first";
    ASSERT_EQ(t->state, JYOKA_FADING);
    EXPECT_EQ(n->state, JYOKA_NECK_FADING);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(n->after_hit_fn, nullptr);
    EXPECT_EQ(sound_count(137), 1);
    EXPECT_EQ(sound_count(85), 1);
    EXPECT_EQ(sound_pitch(85), -275.0f);
    int updates = 0;
    while (colour(t)[1] < 255 && updates < 100) {
        // Checked before each step, so the actions may not run earlier than the update that brings
        // the colour to 255. That takes 51 updates, at 5 each.
        EXPECT_EQ(flag(2400), 0);
        bench.step();
        updates++;
    }
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(colour(n)[1], 255) << "the neck fades in step";
    EXPECT_EQ(count(fx_rising_sprite_create), 16u) << "six from the head, ten at the joints";
    EXPECT_EQ(flag(2400), 1) << "the placement's actions run at the payout";
    EXPECT_GT(count(drop_pickup_create), 0u);
    // The neck is freed during the steps below, after which the plain pointer must not be read;
    // the reference can still be asked whether it lives.
    const TaskRef held_neck(n);
    const int lived = frames_until_end(t);
    EXPECT_EQ(lived, 52) << "51 updates of red up and alpha down, and the one that finds red at 255";
    // Read before the next step, as the neck outlives the head by the rest of this frame and is
    // gone after it.
    EXPECT_EQ(colour(n)[0], 255);
    bench.step();
    EXPECT_FALSE(held_neck.alive()) << "the neck ends with the head";
}

// ---- fireballs ----

TEST_F(JyokaTest, AFireballsLevelSetsItsPaceAndItsCellsHold)
{
    // The pace is 0.84 * (1 + level) and the hold 9 - 2 * level: level 2 gives 2.52 and 5, level 4
    // gives 4.2 and 1. A level below 0 counts as 0.
    const struct {
        int32_t level;
        float speed;
        int hold;  // updates per cell
    } cases[] = {{0, 0.84f, 9}, {2, 2.52f, 5}, {4, 4.2f, 1}, {-3, 0.84f, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        player_centre_at(320.0f, 470.0f);  // straight below: no turning
        Task* b = fireball(320.0f, 40.0f, 90, c.level);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->anim_seq, 19);
        std::vector<uint16_t> cells;
        float y = b->y;
        // One update more than a full round of four cells, so the return to cell 19 is seen as
        // well.
        for (int n = 0; n < 4 * c.hold + 1; n++) {
            bench.step();
            EXPECT_NEAR(b->y - y, c.speed, 1e-4);
            EXPECT_NEAR(b->x, 320.0f, 1e-3);
            y = b->y;
            cells.push_back(b->anim_seq);
        }
        // Cells 19, 20, 21, 22 each for the hold, then 19 again.
        for (size_t i = 0; i < cells.size(); i++)
            EXPECT_EQ(cells[i], 19 + ((i + 1) / size_t(c.hold)) % 4) << "update " << i + 1;
        task_kill(b);
    }
}

// The player lies about 51 degrees below the first heading, so three turns of 6 degrees all go the
// same way and none reaches the target.
TEST_F(JyokaTest, AFireballTurnsSixDegreesEveryTenUpdatesAndFadesAfterSixHundred)
{
    player_centre_at(320.0f, 300.0f);
    Task* b = fireball(240.0f, 200.0f, 0);
    ASSERT_NE(b, nullptr);
    std::vector<float> headings;
    for (int n = 1; n <= 30; n++) {
        bench.step();
        if (n % 10 == 0)
            headings.push_back(b->floats[JYOKA_FIREBALL_FLOAT_DEGREES]);
    }
    EXPECT_EQ(headings, (std::vector<float>{6.0f, 12.0f, 18.0f})) << "toward the player below right";
    EXPECT_EQ(boxes(b, HITBOX_BLOCKABLE_SHOT).size(), 1u);
    // Carries on from the 30 updates above, so n counts the fireball's whole life and 601 is the
    // update after the six hundredth.
    int n = 30;
    while (b->state == 0 && n < 700) {
        bench.step();
        n++;
    }
    EXPECT_EQ(n, 601);
    EXPECT_TRUE(boxes(b, HITBOX_BLOCKABLE_SHOT).empty());
    EXPECT_TRUE(boxes(b, HITBOX_CREATURE_BODY).empty());
    EXPECT_EQ(frames_until_end(b), 18) << "17 updates of fading while it flies, and the one that finds 0";

    // Leaving the screen ends it at once.
    Task* out = fireball(639.0f, 200.0f, 0, 4);
    bench.step();
    EXPECT_EQ(count(jyoka_fireball_create), 0u);
    (void)out;
}

TEST_F(JyokaTest, AFireballIsStoppedByTheShieldSpentOnThePlayerOrShotDownToFadeInFlight)
{
    const struct {
        const char* name;
        int32_t category;  // of the player's box over the fireball
        bool ends;
        int sound6;
    } cases[] = {{"shield", HITBOX_SHIELD, true, 1},
                 {"player's body", HITBOX_PLAYER_BODY, true, 0},
                 {"weapon", HITBOX_PLAYER_ATTACK, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.sounds.clear();
        player_centre_at(320.0f, 300.0f);
        Task* b = fireball(320.0f, 200.0f, 90);
        ASSERT_NE(b, nullptr);
        // Read before the player's box is added, because boxes() empties the arrays. The 24 px box
        // is centred on the fireball: 320 - 12 = 308.
        const std::vector<HitBox> shot = boxes(b, HITBOX_BLOCKABLE_SHOT);
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(shot[0].value, FIREBALL_DAMAGE);
        EXPECT_EQ(shot[0].attribute, 2);
        EXPECT_EQ(shot[0].width, 24.0f);
        EXPECT_FLOAT_EQ(shot[0].x, 308.0f);
        const Task* p = bench.player_stand_in();
        bench.player_boxes.push_back(
            {c.category, 300.0f - p->base_x, 180.0f - p->base_y, 40, 40, 1, next_attack++, BENCH_ATTR_MAIN_WEAPON});
        const TaskRef held(b);
        bench.step();
        weapons_away();
        EXPECT_EQ(!held.alive(), c.ends);
        EXPECT_EQ(sound_count(6), c.sound6);
        if (!c.ends) {
            EXPECT_EQ(b->state, 1) << "shot down: it fades";
            EXPECT_EQ(b->life, 0);
            EXPECT_EQ(count(fx_hit_spark_create), 1u);
            EXPECT_EQ(count(fx_defeat_effect_create), 1u);
            const float y = b->y;
            bench.step();
            EXPECT_GT(b->y, y) << "and flies on";
            // Once shot down it keeps moving but can no longer hurt the player.
            EXPECT_TRUE(boxes(b, HITBOX_CREATURE_BODY).empty());
            task_kill(b);
            kill_all(fx_hit_spark_create);
            kill_all(fx_defeat_effect_create);
        }
    }
}

// ---- the flame column ----

TEST_F(JyokaTest, AStraightColumnFromRow440HasTenLinksEachHoldingSixtyOneUpdates)
{
    Task* first = flame(320.0f, 440.0f);
    ASSERT_NE(first, nullptr);
    std::vector<float> rows;
    std::vector<int> born;
    // The tenth link is born within about 90 updates, and the rest of the 120 would show an
    // eleventh, at row -20, if one were made.
    for (int n = 1; n <= 120; n++) {
        // Every link stands straight: the column climbs 46 px a link.
        for (Task* l : ObjectBench::made_by(jyoka_flame_create)) {
            // Set before each step because a link places its child by its own direction: at 0 the
            // child stands at the same x, exactly 46 higher. Without this the drawn leans would
            // shift the rows.
            if (l->state == JYOKA_FLAME_GROWING)
                l->floats[0] = 0.0f;
            // Links are told apart by their rows, so one that stays or ends is not recorded twice.
            if (std::find(rows.begin(), rows.end(), l->y) == rows.end()) {
                rows.push_back(l->y);
                born.push_back(n);
            }
        }
        bench.step();
    }
    std::vector<float> want;
    for (int k = 0; k < 10; k++)
        want.push_back(440.0f - 46.0f * float(k));
    EXPECT_EQ(rows, want);
    // A link is made on its parent's tenth update; it takes its own first update in
    // that frame when its record lies later in the list.
    for (size_t k = 1; k < born.size(); k++) {
        EXPECT_GE(born[k] - born[k - 1], 9);
        EXPECT_LE(born[k] - born[k - 1], 10);
    }
}

// The 79 updates are 10 of growing, with five cells of two updates each, 61 of holding and 8 of
// retracting.
TEST_F(JyokaTest, ALinkGrowsHoldsAndRetractsOverSeventyNineUpdatesAndLeansAtMostThirtyDegrees)
{
    const struct {
        int32_t variant;
        std::vector<uint16_t> grow;
        uint16_t held, retract;
    } cases[] = {{0, {23, 24, 25, 26, 27}, 36, 28}, {1, {29, 30, 31, 32, 33}, 35, 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant);
        Task* l = flame(320.0f, 440.0f, c.variant, 355.0f);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->layer, 1);
        const std::vector<HitBox> hurt = boxes(l, HITBOX_CREATURE_ATTACK);
        ASSERT_EQ(hurt.size(), 1u);
        EXPECT_EQ(hurt[0].x, 295.0f);
        EXPECT_EQ(hurt[0].width, 50.0f);
        EXPECT_EQ(hurt[0].value, FLAME_DAMAGE);
        // The first cell is read before any update, then one after updates 2, 4, 6 and 8; the
        // tenth update turns the link to holding.
        std::vector<uint16_t> grow = {l->anim_seq};
        for (int n = 1; n <= 8; n += 2) {
            bench.step(2);
            grow.push_back(l->anim_seq);
        }
        EXPECT_EQ(grow, c.grow);
        bench.step(2);
        EXPECT_EQ(l->state, JYOKA_FLAME_HOLDING);
        EXPECT_EQ(l->anim_seq, c.held);
        Task* next = nullptr;
        // By now the column has just two links, so the one that isn't l is its child.
        for (Task* k : ObjectBench::made_by(jyoka_flame_create))
            if (k != l)
                next = k;
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->ints[0], 1 - c.variant);
        EXPECT_EQ(next->ints[3], 2);
        EXPECT_EQ(next->layer, 2);
        const float d = next->floats[0];
        // A child leans as its parent or 5 degrees to either side: 355 - 5 = 350, and 355 + 5
        // wraps to 0.
        EXPECT_TRUE(d == 355.0f || d == 350.0f || d == 0.0f) << d;
        // The child's place comes from the parent's lean, not its own: 46 px at 355 degrees is
        // about 4.0 left and 45.8 up, near (316.0, 394.2).
        EXPECT_NEAR(next->x, 320.0f + 46.0f * std::sin(355.0f * PI_F / 180.0f), 1e-3);
        EXPECT_NEAR(next->y, 440.0f - 46.0f * std::cos(355.0f * PI_F / 180.0f), 1e-3);
        bench.step(61);
        EXPECT_EQ(l->state, JYOKA_FLAME_RETRACTING);
        EXPECT_EQ(l->anim_seq, c.retract);
        EXPECT_EQ(l->orient, 8192);
        // Retracting turns the link half round, 355 - 180 = 175, so code that reads the lean must
        // first undo this.
        EXPECT_EQ(l->floats[0], 175.0f);
        EXPECT_TRUE(boxes(l, HITBOX_CREATURE_ATTACK).empty());
        EXPECT_EQ(frames_until_end(l), 8);
        kill_all(jyoka_flame_create);
    }

    // Whatever the draws, every link of a column leans within 30 degrees of up.
    for (float start : {0.0f, 25.0f, 30.0f, 335.0f}) {
        SCOPED_TRACE(testing::Message() << "from " << start);
        flame(320.0f, 440.0f, 0, start);
        for (int n = 0; n < 150; n++) {
            bench.step();
            for (Task* k : ObjectBench::made_by(jyoka_flame_create)) {
                // Takes back the half turn of a retracting link before the check: 175 - 180 = -5,
                // which wraps to 355. The first link retracts from update 71, so the 150 updates
                // cover both kinds.
                const float d = k->state == JYOKA_FLAME_RETRACTING ? k->floats[0] - 180.0f : k->floats[0];
                const float dd = d < 0.0f ? d + 360.0f : d;
                ASSERT_TRUE(dd <= 30.0f || dd >= 330.0f) << dd;
            }
        }
        kill_all(jyoka_flame_create);
    }
}

// ---- drawing ----

struct JyokaDrawTest : JyokaTest {
    // Set in the constructor because gtest runs it before SetUp, where the base fixture prepares
    // the bench.
    JyokaDrawTest() { with_device = true; }
};

TEST_F(JyokaDrawTest, TheThroatIsAddedTheFadeSubtractsAndAFlameLinkTurnsAboutItsBase)
{
    Task* t = swinging();
    ASSERT_NE(t, nullptr);
    bench.step();
    std::vector<int> blends;
    for (const BenchDraw* d : sheet_draws())
        if (d->quad_count() == 1)
            blends.push_back(d->blend);
    // The neck's ten joints in one batch; the head's skull, throat and jaw apart.
    EXPECT_EQ(blends, (std::vector<int>{2, 4, 2}));

    t->state = JYOKA_FADING;
    // Cleared by hand as the real defeat does on entering the fade, since the state is forced here
    // without a blow.
    t->after_hit_fn = nullptr;
    bench.step();
    int subtracted = 0;
    for (const BenchDraw* d : sheet_draws())
        subtracted += d->stage == 4;
    EXPECT_EQ(subtracted, 3);
    // Both are removed so that the flame link's quad is the one sheet draw of the next frame.
    task_kill(neck());
    task_kill(t);

    Task* l = flame(320.0f, 440.0f, 0, 90.0f);
    ASSERT_NE(l, nullptr);
    // Skips the growth, so a single update draws the held cell at once.
    l->state = JYOKA_FLAME_HOLDING;
    l->anim_seq = 36;
    bench.step();
    const std::vector<const BenchDraw*> draws = sheet_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->blend, 4);
    // Cell 36 (64 x 60) from (-32, -56) of the base, turned a quarter clockwise.
    const GpuVertex* q = draws[0]->quad(0);
    // A quarter turn clockwise takes (x, y) to (-y, x) with y downward, so the corner (-32, -56)
    // lands at (56, -32) from the base, which is (376, 408) on screen.
    EXPECT_NEAR(q[0].x, 320.0f + 56.0f, 0.01f);
    EXPECT_NEAR(q[0].y, 440.0f - 32.0f, 0.01f);
}

}  // namespace
