// The fly lord: its numbers by level, the nest's release and refill, the swarm's
// wake, glide, pause and spit, its own pool of hit points and the transformation,
// the true form's orbiters, aimed flies, charges and call-off, the defeat with its
// burn-out and payout; the flies (spread, shield, orphans, orbit layers, full
// pool) and the afterimages.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/beelzebub_fry.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/view.h"

namespace {

// Six sequences of three keys over parts 0..5; part 0 at (50, 40), part 5 at (70, 60).
MddFileDesc fry_set()
{
    // Each of the six sequences has three keys, and every key shows all six parts. Part p sits at
    // (50 + 4p, 40 + 4p + k) in key k, so part 5 is at (70, 60) in key 0 and (70, 61) in key 1.
    // Boxes tied to a part therefore move with the key.
    MddFileDesc d;
    for (int i = 0; i < 6; i++)
        d.cells.push_back({int16_t(320 + 20 * i), 400, 20, 20, {}});
    // Cells 3 and 4 replace two of the squares just pushed, so the loop above must run first: it
    // creates the elements that are assigned here.
    d.cells[3] = {0, 300, 10, 4, {}};
    d.cells[4] = {10, 300, 10, 4, {}};
    for (int s = 0; s < 6; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 3; k++) {
            MddKeySpec key{2, 2, {}};
            for (uint8_t p = 0; p < 6; p++)
                key.parts.push_back({p, p, int16_t(50 + 4 * p), int16_t(40 + 4 * p + k), 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr float PLACED_X = 280.0f, PLACED_Y = 200.0f;  // the position (300, 240)
// The two pools have different sizes so that a blow taken from the wrong one shows up in the
// checks.
constexpr int32_t SWARM_LIFE = 4, TRUE_LIFE = 8;

// The tests either let frames run or force a state and call after_hit_fn themselves. In the second
// case the blow has to be put on the proxy, where the fly lord reads its damage.
struct FryTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The set is registered before any test places a creature, since the model takes its parts
        // from it.
        bench.anim_set(BEELZEBUB_FRY_SET, fry_set());
    }
    // p1 amount 3, p2 kind 2, p3 glide 0, p4 swarm 4, p5 contact 5, p6 level,
    // p7 life 8, p8 contact 9, p9 fly level 1, p10 fly life 1, p11 fly damage 6, p12 flag 7.
    Task* make(int32_t form, int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 84,
                            .params = {form, 3, 2, 0, SWARM_LIFE, 5, level, TRUE_LIFE, 9, 1, 1, 6, 7},
                            .actions = actions,
                            .x = PLACED_X,
                            .y = PLACED_Y});
    }
    void wake(Task* t)
    {
        // A 10 by 10 weapon box centred on the position is present for a single step and then
        // withdrawn, so that later steps do not meet it again.
        weapon(t->x - 5, t->y - 5, 10, 10, 1);
        bench.step();
        weapons_away();
    }
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[BEELZEBUB_FRY_PTR_PROXY]); }
    static std::vector<Task*> flies(int32_t kind)
    {
        // ints[0] holds a fly's kind. One create function makes all the kinds, so made_by alone
        // cannot tell nest, spat, aimed and orbiting flies apart.
        std::vector<Task*> out;
        for (Task* f : ObjectBench::made_by(beelzebub_fry_fly_create))
            if (f->ints[0] == kind)
                out.push_back(f);
        return out;
    }
    // A blow of `damage` on the proxy, read by the next after-hit.
    static void strike(Task* t, int32_t damage) { proxy(t)->damage = damage; }
    // A fly lord woken and struck into its true form, hovering.
    Task* true_form(int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        // The state is forced to pausing because a gliding swarm takes no blows. A blow worth the
        // whole swarm pool then starts the transformation. That lasts 189 frames when undisturbed
        // (103 of shaking and 86 of fading in), which fits in the limit of 300.
        Task* t = make(1, level, actions);
        EXPECT_NE(t, nullptr);
        wake(t);
        t->state = BEELZEBUB_FRY_PAUSING;
        strike(t, SWARM_LIFE);
        t->after_hit_fn(t);
        EXPECT_EQ(t->state, BEELZEBUB_FRY_TRANSFORMING);
        EXPECT_GT(until_state(t, BEELZEBUB_FRY_HOVERING, 300), 0);
        return t;
    }
};

TEST_F(FryTest, TheLevelSetsWingsHoverAndPaceAndTheEllipseCentresOnTheScreen)
{
    // Level 9 probes the lower limits. From level 0 to 4 the hover time falls from 80 to 20, 15 a
    // level; at that rate level 9 would give -55, but it stops at -10. The wing period likewise
    // stops at -2 instead of -5, and the pace at 0.
    const struct {
        int32_t level;
        int32_t wing, wing2, hover;
        float pace;
    } cases[] = {{0, 4, 12, 80, 1.5f}, {4, 0, 4, 20, 0.5f}, {9, -2, 0, -10, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(1, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, PLACED_X + 20.0f);
        EXPECT_EQ(t->y, PLACED_Y + 40.0f);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(t->layer, BEELZEBUB_FRY_LAYER);
        EXPECT_EQ(t->life, TRUE_LIFE);
        // The model's alpha and the work alpha start as opposites, 0 and 255. The transformation
        // ends with them exchanged.
        EXPECT_EQ(creature_alpha(t), 0) << "the model is invisible until the transformation";
        EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_ALPHA], 255);
        EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_SWARM_LIFE], SWARM_LIFE);
        EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_WING_PERIOD], c.wing);
        EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_WING2_PERIOD], c.wing2);
        EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_HOVER], c.hover);
        EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_PACE], c.pace);
        EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_NEST], 80.0f);
        EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_CENTRE_X], 320.0f);
        EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_CENTRE_Y], 140.0f);
        EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_RATE], 0.78f);
        EXPECT_TRUE(creature_made(proxy(t)));
        task_kill(t);
    }
}

TEST_F(FryTest, ANestWakesOnAWeaponReleasesTwentyFliesAndRestsWhenAllAreHome)
{
    Task* t = make(0);
    ASSERT_NE(t, nullptr);
    bench.step(30);
    EXPECT_EQ(t->state, BEELZEBUB_FRY_RESTING);
    // This box spans x + 20 to x + 30, so it shows that a weapon close by is not enough and has to
    // reach the nest itself.
    weapon(t->x + 20, t->y, 10, 10, 1);  // beside the column
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, BEELZEBUB_FRY_RESTING);

    wake(t);
    EXPECT_EQ(t->state, BEELZEBUB_FRY_RELEASING);
    const std::vector<int> woken = bench.sound_ids();
    EXPECT_NE(std::find(woken.begin(), woken.end(), 112), woken.end());
    EXPECT_NE(std::find(woken.begin(), woken.end(), 119), woken.end());
    // Waking swaps the queue-draw function for the layered one, and coming to rest puts the
    // dormant one back, as checked at the end of this test.
    EXPECT_EQ(t->queue_draw_fn, drawq_enqueue_layered);

    // One fly leaves in each frame and costs the column 4 of its 80 units, so twenty frames empty
    // it. The returning flies bring it back to 80.
    bench.step(20);
    EXPECT_EQ(flies(BEELZEBUB_FRY_FLY_NEST).size(), 20u);
    EXPECT_NE(t->state, BEELZEBUB_FRY_RELEASING);
    EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_NEST], 0.0f);
    EXPECT_GT(count(beelzebub_fry_afterimage_create), 0u) << "afterimages while awake";
    for (const Task* f : flies(BEELZEBUB_FRY_FLY_NEST)) {
        // With y growing downwards, 210 to 330 degrees is a fan pointing up, 60 degrees to either
        // side of straight up at 270. The margin of 0.01 absorbs the conversion from radians.
        const float deg = f->floats[BEELZEBUB_FRY_FLY_FLOAT_DIR] / 0.0174532925f;
        EXPECT_GE(deg, 209.99f);
        EXPECT_LE(deg, 330.01f);
        // Nest flies are mirrored when they fly left, whereas spat flies are mirrored when they
        // fly right. The two rules must not be merged.
        EXPECT_EQ(f->orient, std::cos(f->floats[BEELZEBUB_FRY_FLY_FLOAT_DIR]) < 0.0f ? CREATURE_MIRROR : 0)
            << "mirrored while flying left";
    }
    post(t);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, t) + boxes_of(HITBOX_CREATURE_ATTACK, t), 0) << "the nest has no boxes";

    EXPECT_GT(until_state(t, BEELZEBUB_FRY_RESTING, 600), 0);
    EXPECT_EQ(flies(BEELZEBUB_FRY_FLY_NEST).size(), 0u);
    EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_NEST], 80.0f);
    EXPECT_EQ(t->queue_draw_fn, beelzebub_fry_queue_draw_dormant);
}

TEST_F(FryTest, NestFliesEndSilentlyWithTheirNest)
{
    Task* t = make(0);
    wake(t);
    bench.step(5);
    ASSERT_GT(flies(BEELZEBUB_FRY_FLY_NEST).size(), 0u);
    // A nest fly whose parent is gone leaves no defeat effect. An orphaned orbiter does leave one,
    // so the kinds need separate treatment when the parent ends.
    task_kill(t);
    bench.step();
    EXPECT_EQ(flies(BEELZEBUB_FRY_FLY_NEST).size(), 0u);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
}

TEST_F(FryTest, ANestFlyThePoolDidNotGiveLeavesTheColumnFull)
{
    Task* t = make(0);
    // The slots are filled after the nest and its proxy exist but before it wakes, so the flies
    // are the first tasks to be refused. The column pays its 4 units for a fly that was really
    // made, and so stays at 80 while the nest remains in its releasing state.
    ObjectBench::fill_screen_slots();
    wake(t);
    bench.step(5);
    EXPECT_EQ(t->state, BEELZEBUB_FRY_RELEASING);
    EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_NEST], 80.0f);
}

TEST_F(FryTest, TheSwarmGlidesOnItsEllipsePausesAndSpitsNineteenFliesThenSwoops)
{
    Task* t = make(1);
    ASSERT_NE(t, nullptr);
    bench.player_move(500, 300);  // right of it and below
    wake(t);
    EXPECT_EQ(t->state, BEELZEBUB_FRY_GLIDING);
    // From (300, 240) about (320, 140): a = atan2(100, -20).
    const float a = std::atan2(100.0f, -20.0f);
    // The start lies on the ellipse, so that the swarm does not jump when it begins to glide. The
    // angle is about 101.3 degrees, and 100 / sin(a) gives about 102, the distance from (300, 240)
    // to the centre.
    EXPECT_NEAR(t->floats[BEELZEBUB_FRY_FLOAT_RADIUS], 100.0f / std::sin(a), 1e-3f);
    EXPECT_NEAR(t->floats[BEELZEBUB_FRY_FLOAT_ANGLE], a / 0.0174532925f, 1e-3f);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_DIR], 0);

    post(t);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), 0) << "no boxes gliding across";
    const int glide = until_state(t, BEELZEBUB_FRY_PAUSING);
    EXPECT_GT(glide, 0);
    // The glide is clamped to exactly 180 degrees, where the horizontal radius has grown from
    // about 102 to 245. That puts the swarm at x = 75, at the left end of its path.
    EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_ANGLE], 180.0f);
    EXPECT_NEAR(t->x, 320.0f - 245.0f, 1e-3f);
    post(t);
    ASSERT_NE(box_of(HITBOX_CREATURE_BODY, proxy(t)), nullptr);
    ASSERT_NE(box_of(HITBOX_CREATURE_ATTACK, t), nullptr);
    EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t)->value, 5);
    EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t)->height, 60.0f);

    // Sub-phases 1, 2 and 3 hold 21, 61 and 3 frames.
    EXPECT_EQ(until_state(t, BEELZEBUB_FRY_SPITTING), 21 + 61 + 3);
    // Angles run clockwise on the screen because y grows downwards, so a target below and to the
    // right lies between 0 and 90.
    EXPECT_GT(t->work[BEELZEBUB_FRY_WORK_AIM], 0);
    EXPECT_LT(t->work[BEELZEBUB_FRY_WORK_AIM], 90) << "below right: aimed at";
    EXPECT_EQ(until_state(t, BEELZEBUB_FRY_SWOOPING), 61);
    // A fly may end before the spitting is over. It then leaves a defeat effect, so live flies and
    // effects are added to reach the full nineteen.
    EXPECT_EQ(flies(BEELZEBUB_FRY_FLY_SPAT).size() + count(fx_defeat_effect_create), 19u);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_DIR], 1);
    bench.step(20);
    // The vertical radius of the swoop is 220, not the 245 used horizontally, and the height
    // follows the current angle about y = 140.
    EXPECT_NEAR(t->y, 140.0f + 220.0f * std::sin(t->floats[BEELZEBUB_FRY_FLOAT_ANGLE] * 0.0174532925f), 1e-2f);
}

TEST_F(FryTest, WithoutAPlayerItWakesFacingLeftAndEveryAimFallsToNoughtDegrees)
{
    Task* t = make(1);
    ASSERT_NE(t, nullptr);
    player_exists(false);
    wake(t);
    ASSERT_EQ(t->state, BEELZEBUB_FRY_GLIDING);
    EXPECT_EQ(t->orient, 0);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_DIR], 1);
    ASSERT_GT(until_state(t, BEELZEBUB_FRY_SPITTING, 600), 0);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_AIM], 90) << "0 degrees, kept to the left side it faces";

    // Pausing is a state in which the blow counts. The swarm is put there so that the same
    // creature can go on to its true form and show its aim without a player.
    t->state = BEELZEBUB_FRY_PAUSING;
    strike(t, SWARM_LIFE);
    t->after_hit_fn(t);
    ASSERT_GT(until_state(t, BEELZEBUB_FRY_CHARGING, 600), 0);
    EXPECT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_HEADING], 0.0f);
    EXPECT_EQ(static_cast<AnimInstance*>(t->ptrs[BEELZEBUB_FRY_PTR_MODEL])->sequence, 0) << "no turn";

    Task* f = bench.spawn(t->list, beelzebub_fry_fly_create,
                          {.ints = {BEELZEBUB_FRY_FLY_ORBITER, 1, 1, 6}, .ptrs = {t}, .x = 300, .y = 200});
    ASSERT_NE(f, nullptr);
    // Forcing the hovering state with one frame left on the timer skips the orbit, so the fly has
    // to choose its homing direction within the steps that follow, with no player to aim at.
    f->state = BEELZEBUB_FRY_FLY_HOVERING;
    f->work[BEELZEBUB_FRY_FLY_WORK_TIMER] = 1;
    bench.step(30);
    EXPECT_EQ(f->state, BEELZEBUB_FRY_FLY_HOMING);
    EXPECT_EQ(f->floats[BEELZEBUB_FRY_FLY_FLOAT_B], 0.0f);
}

TEST_F(FryTest, TheAimKeepsToTheSideItFaces)
{
    // Facing right, the aim stays within 0 to 90, and facing left within 90 to 270. A player
    // behind gives 90 whether above or below, and one up and to the right of a right-facing swarm
    // is held at 0.
    const struct {
        bool right;
        float px, py;
        int32_t aim;
    } cases[] = {
        {true, 296, 213, 90},  // straight below the mouth
        {true, 20, 213, 90},   // behind, below: 90
        {true, 20, -200, 90},  // behind, above: 90
        {true, 600, 0, 0},     // up-right quarter unused
        {false, 600, 213, 90},
        {false, 245, -300, 270},  // straight up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " " << c.px << " " << c.py);
        Task* t = make(1);
        wake(t);
        t->state = BEELZEBUB_FRY_PAUSING;
        // Phase 3 is the last part of the pause. With its timer at 2 the next step ends it and
        // takes the aim, so the facing and the player's place must be set before that step.
        t->work[BEELZEBUB_FRY_WORK_PHASE] = 3;
        t->work[BEELZEBUB_FRY_WORK_TIMER] = 2;
        t->orient = c.right ? CREATURE_MIRROR : 0;
        bench.player_move(c.px, c.py);
        bench.step();
        EXPECT_EQ(t->state, BEELZEBUB_FRY_SPITTING);
        // The aim is stored as a whole number of degrees, so a player almost straight above or
        // below may give a value one degree off. The limit of 0 is exact.
        if (c.aim == 90 || c.aim == 270)
            EXPECT_NEAR(t->work[BEELZEBUB_FRY_WORK_AIM], c.aim, 1);
        else
            EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_AIM], c.aim);
        task_kill(t);
    }
}

TEST_F(FryTest, SpatFliesSpreadByTheDrawAndFlyAtTwiceTheirSpeed)
{
    // Parent facing right: r = 9 turns 15 degrees clockwise, r = 2 back by 6, r = 4 keeps it.
    const struct {
        // The turn is mirrored with the facing: a draw of 9 adds 15 degrees facing right and takes
        // 15 away facing left. Results wrap into one circle, so 3 - 6 gives 357 and 355 + 9 gives
        // 4.
        bool right;
        int r;
        int32_t aim, out;
    } cases[] = {{true, 0, 30, 30}, {true, 9, 30, 45}, {true, 2, 3, 357}, {true, 4, 30, 30},
                 {false, 9, 100, 85}, {false, 3, 100, 109}, {false, 9, 355, 340}, {false, 3, 355, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " r " << c.r << " aim " << c.aim);
        Task* t = make(1);
        t->orient = c.right ? CREATURE_MIRROR : 0;
        // Two draws for the wobble's starts, then the spread.
        uint32_t seed = 1;
        // The search finds a seed whose third draw is the wanted one, and seeding again replays it
        // inside the fly's creation. This relies on creation drawing twice for the wobble before
        // the spread. Another draw ahead of those, or a changed order, would make the cases test
        // the wrong value.
        for (; seed < 200000; seed++) {
            bench.seed(seed);
            rng_below(2);
            rng_below(2);
            if (rng_below(10) == c.r)
                break;
        }
        bench.seed(seed);
        Task* f = bench.spawn(t->list, beelzebub_fry_fly_create,
                              {.ints = {BEELZEBUB_FRY_FLY_SPAT, 1, 1, 6, c.aim}, .ptrs = {t}, .x = 300, .y = 200});
        ASSERT_TRUE(creature_made(f));
        EXPECT_EQ(f->ints[4], c.out);
        EXPECT_EQ(f->state, BEELZEBUB_FRY_FLY_STRAIGHT);
        EXPECT_EQ(f->layer, 9);
        // The parent is needed during creation for its facing. Afterwards a spat fly lets go of it
        // and so does not depend on its parent staying alive.
        EXPECT_EQ(f->ptrs[0], nullptr);
        // The speed is 5.4 pixels a frame, and its two components come from the angle after the
        // spread, not from the aim that was passed in.
        const float v = 2.0f * 2.0f * 1.35f;
        EXPECT_NEAR(f->floats[BEELZEBUB_FRY_FLY_FLOAT_A], v * std::cos(float(c.out) * 0.0174532925f), 1e-4f);
        EXPECT_NEAR(f->floats[BEELZEBUB_FRY_FLY_FLOAT_B], v * std::sin(float(c.out) * 0.0174532925f), 1e-4f);
        EXPECT_EQ(f->orient, f->floats[BEELZEBUB_FRY_FLY_FLOAT_A] < 0.0f ? 0 : CREATURE_MIRROR);
        task_kill(f);
        task_kill(t);
    }
}

TEST_F(FryTest, TheSwarmPoolTakesBlowsOnlyThroughTheProxyAndItsEndStartsTheTransformation)
{
    Task* t = make(1, 2);
    wake(t);
    t->state = BEELZEBUB_FRY_SWOOPING;
    // The pool goes from 4 to 3 with this blow and from 3 to 0 with the next, which starts the
    // transformation. The life of 8 is kept for the true form.
    strike(t, 1);
    t->after_hit_fn(t);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_SWARM_LIFE], SWARM_LIFE - 1);
    EXPECT_EQ(t->life, TRUE_LIFE) << "the true form's life is untouched";
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(count(fx_hit_spark_create), 1u);
    strike(t, 3);
    t->after_hit_fn(t);
    EXPECT_EQ(t->state, BEELZEBUB_FRY_TRANSFORMING);
    EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_RATE], 3.0f * 1.12f);
    // The acceleration is a thirtieth of the rate, here 3.36 / 30 = 0.112.
    EXPECT_FLOAT_EQ(t->floats[BEELZEBUB_FRY_FLOAT_ACCEL], 3.0f * 1.12f / 30.0f);

    // Transforming: a category-6 target (sound 7 from a weapon on it) beside the contact box.
    post(t);
    ASSERT_NE(box_of(HITBOX_WEAPON_TARGET, t), nullptr);
    EXPECT_EQ(box_of(HITBOX_WEAPON_TARGET, t)->value, 1);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), 1);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, proxy(t)), 0);
    // Even a blow larger than the whole swarm pool takes nothing from the true form's life while
    // the transformation runs.
    strike(t, 5);
    t->attack_hit = 1;
    t->after_hit_fn(t);
    EXPECT_EQ(t->life, TRUE_LIFE);
    const std::vector<int> sounds = bench.sound_ids();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 7), sounds.end());
}

TEST_F(FryTest, TheTransformationShakesTwiceThenFadesTheModelInByThree)
{
    Task* t = make(1);
    wake(t);
    t->state = BEELZEBUB_FRY_PAUSING;
    strike(t, SWARM_LIFE);
    t->after_hit_fn(t);
    // The damage was written by hand, so it is cleared by hand before frames run; otherwise a
    // later after-hit could read the same blow again.
    proxy(t)->damage = 0;
    int frames = 0;
    std::vector<int> phase_at;
    while (t->state == BEELZEBUB_FRY_TRANSFORMING && frames < 400) {
        // During the transformation anim_seq serves as the phase counter, so each change marks the
        // end of a phase: 61 frames for the first, then 21 and 21.
        const uint16_t before = t->anim_seq;
        bench.step();
        frames++;
        if (t->anim_seq != before)
            phase_at.push_back(frames);
    }
    EXPECT_EQ(phase_at, (std::vector<int>{61, 82, 103}));
    EXPECT_EQ(frames, 103 + 86) << "alpha 0 to 255 by 3, and the frame that finds it full";
    EXPECT_EQ(t->state, BEELZEBUB_FRY_HOVERING);
    EXPECT_EQ(creature_alpha(t), 255);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_ALPHA], 0);
}

TEST_F(FryTest, TheTrueFormSendsOrbitersAndAimedFliesThenChargesInSeries)
{
    Task* t = true_form();
    ASSERT_NE(t, nullptr);
    bench.player_move(500, 240);
    // Four aimed flies in its first ten frames.
    bench.step(10);
    EXPECT_EQ(flies(BEELZEBUB_FRY_FLY_AIMED).size(), 4u);
    // Hover time 80 at level 0: then the charge.
    EXPECT_EQ(until_state(t, BEELZEBUB_FRY_CHARGING), 81 - 10);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_CHARGES], 3);
    // A rush: 30 frames to the top speed, a hold of 10, 30 frames down.
    int rush = 0;
    const int32_t left = t->work[BEELZEBUB_FRY_WORK_CHARGES];
    // The number of charges left drops when a rush is over, which makes it the end mark of the
    // measurement. The limit of 200 stops the loop if it does not drop.
    while (t->work[BEELZEBUB_FRY_WORK_CHARGES] == left && rush < 200) {
        bench.step();
        rush++;
    }
    EXPECT_NEAR(rush, 30 + 10 + 30, 2);
    // Orbiters every 61 frames while hovering or charging, counted.
    const int32_t before = t->work[BEELZEBUB_FRY_WORK_DIR];
    bench.step(61);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_DIR], before + 1);
    EXPECT_EQ(int32_t(flies(BEELZEBUB_FRY_FLY_ORBITER).size()), t->work[BEELZEBUB_FRY_WORK_DIR]);

    // Through the series to the call-off: the orbiters fly away and the count drops to 0.
    EXPECT_GT(until_state(t, BEELZEBUB_FRY_CALLING_OFF, 2000), 0);
    EXPECT_GT(flies(BEELZEBUB_FRY_FLY_ORBITER).size(), 0u);
    // The call-off spans two steps. After the first the count is 0 and the orbiters have all
    // turned away; after the second the fly lord hovers again and can start a new set.
    bench.step();
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_DIR], 0);
    for (const Task* f : flies(BEELZEBUB_FRY_FLY_ORBITER))
        EXPECT_EQ(f->state, BEELZEBUB_FRY_FLY_AWAY);
    bench.step();
    EXPECT_EQ(t->state, BEELZEBUB_FRY_HOVERING);
}

TEST_F(FryTest, TheTrueFormBoxesFollowPartFiveAndTheSparkPartZero)
{
    Task* t = true_form();
    post(t);
    const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, t);
    const HitBox* body = box_of(HITBOX_CREATURE_BODY, proxy(t));
    ASSERT_NE(contact, nullptr);
    ASSERT_NE(body, nullptr);
    // The boxes are in screen coordinates, so the drawing offset is taken from the position. The
    // vertical reference also includes the bobbing, which keeps the boxes on the drawn model.
    const float sx = t->x - t->draw_x, b = t->y - t->draw_y + t->floats[BEELZEBUB_FRY_FLOAT_BOB];
    EXPECT_EQ(contact->value, 9);
    EXPECT_FLOAT_EQ(contact->x, sx - 30.0f);
    EXPECT_FLOAT_EQ(contact->width, 60.0f);
    const AnimInstance* m = static_cast<const AnimInstance*>(t->ptrs[0]);
    // With part 5 at x = 70 the body box begins 10 pixels right of the fly lord's screen position,
    // and in the first key its top is 5 above the reference height.
    EXPECT_FLOAT_EQ(body->x, sx - 60.0f + m->parts_by_id[5]->x);
    EXPECT_FLOAT_EQ(body->y, b - 65.0f + m->parts_by_id[5]->y);
    strike(t, 1);
    t->after_hit_fn(t);
    EXPECT_EQ(t->life, TRUE_LIFE - 1);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_SWARM_LIFE], 0);
}

TEST_F(FryTest, OrbitersOnLayerNineAreHarmlessAndSwitchLayersAtTheCrossings)
{
    Task* t = true_form();
    bench.seed(1);
    Task* f = bench.spawn(t->list, beelzebub_fry_fly_create,
                          {.ints = {BEELZEBUB_FRY_FLY_ORBITER, 1, 1, 6}, .ptrs = {t}, .x = t->x, .y = t->y});
    ASSERT_TRUE(creature_made(f));
    // The orbit angle is set just short of 180 degrees, so that two steps carry the fly over the
    // crossing. The long timer keeps it from leaving its orbit meanwhile.
    f->floats[BEELZEBUB_FRY_FLY_FLOAT_A] = 175.0f;
    f->work[BEELZEBUB_FRY_FLY_WORK_TIMER] = 1000;
    post(f);
    EXPECT_EQ(boxes_of(HITBOX_BLOCKABLE_SHOT, f), 0);
    bench.step(2);
    EXPECT_EQ(f->layer, 11);
    EXPECT_EQ(f->orient, CREATURE_MIRROR);
    post(f);
    EXPECT_EQ(boxes_of(HITBOX_BLOCKABLE_SHOT, f), 1);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, f), 1);
    EXPECT_EQ(box_of(HITBOX_BLOCKABLE_SHOT, f)->value, 6);
    const float radius = f->floats[BEELZEBUB_FRY_FLY_FLOAT_RADIUS];
    EXPECT_NEAR(f->x, t->x + radius * std::cos(f->floats[BEELZEBUB_FRY_FLY_FLOAT_A] * 0.0174532925f), 1e-3f);
}

TEST_F(FryTest, AFlyEndsOnTheShieldAndItsParentsEndPopsOrbiters)
{
    Task* t = true_form();
    Task* f = bench.spawn(t->list, beelzebub_fry_fly_create,
                          {.ints = {BEELZEBUB_FRY_FLY_AIMED, 1, 1, 6, 0}, .ptrs = {t}, .x = 300, .y = 200});
    // A hit reported without damage stands for the shield. The false result tells the caller to
    // end the fly, and since the test called the function itself, it must also remove the task
    // itself.
    f->attack_hit = 1;
    f->damage = 0;
    EXPECT_FALSE(f->after_hit_fn(f));
    std::vector<int> sounds = bench.sound_ids();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 6), sounds.end());
    task_kill(f);

    Task* o = bench.spawn(t->list, beelzebub_fry_fly_create,
                          {.ints = {BEELZEBUB_FRY_FLY_ORBITER, 1, 1, 6}, .ptrs = {t}, .x = t->x, .y = t->y});
    o->work[BEELZEBUB_FRY_FLY_WORK_TIMER] = 1000;
    // The fly lord's task still exists here. A life of 0 is enough for the orbiter to count as
    // orphaned and burst, 18 frames later.
    t->life = 0;
    const size_t effects = count(fx_defeat_effect_create);
    EXPECT_EQ(frames_until_end(o, 40), 18);
    EXPECT_EQ(count(fx_defeat_effect_create), effects + 1);
}

TEST_F(FryTest, AHomingFlyTurnsByThreeDegreesEvenAtStrengthFive)
{
    Task* t = true_form();
    for (int32_t m : {1, 5}) {
        SCOPED_TRACE(m);
        Task* f = bench.spawn(t->list, beelzebub_fry_fly_create,
                              {.ints = {BEELZEBUB_FRY_FLY_ORBITER, m, 1, 6}, .ptrs = {t}, .x = 300, .y = 200});
        f->state = BEELZEBUB_FRY_FLY_HOMING;
        f->work[BEELZEBUB_FRY_FLY_WORK_TIMER] = 0;
        f->floats[BEELZEBUB_FRY_FLY_FLOAT_B] = 180.0f;
        // This slot changes meaning with the kind and state: horizontal speed for a spat fly,
        // orbit angle in degrees for an orbiter, and here pi radians to match the 180 degrees in
        // the other slot.
        f->floats[BEELZEBUB_FRY_FLY_FLOAT_A] = 3.14159265f;
        bench.player_move(580, 176);  // straight right of it
        // A fly turns once every 5 - m updates, but at least one: four updates at strength 1 and
        // one at strength 5, where the difference would be 0. The update is called directly so
        // that exactly one turn falls within the count.
        const int period = std::max(1, 5 - m);
        for (int n = 0; n < period; n++)
            beelzebub_fry_fly_update(f);
        EXPECT_NEAR(f->floats[BEELZEBUB_FRY_FLY_FLOAT_B], 177.0f, 1e-3f);
        task_kill(f);
    }
}

TEST_F(FryTest, AFullPoolCountsNoOrbiter)
{
    Task* t = true_form();
    bench.step(50);  // the blow's effects end
    const int32_t before = t->work[BEELZEBUB_FRY_WORK_DIR];
    // Children that would end and give their slots back first.
    for (TaskFn f : {beelzebub_fry_fly_create, beelzebub_fry_afterimage_create})
        for (Task* c : ObjectBench::made_by(f))
            task_kill(c);
    // One step lets the killed tasks give back their slots, so that filling the pool afterwards
    // really leaves none free.
    bench.step();
    ObjectBench::fill_screen_slots();
    // Orbiters are due every 61 frames, so 130 steps include at least two attempts, both of which
    // must leave the count alone.
    bench.step(130);
    EXPECT_EQ(t->work[BEELZEBUB_FRY_WORK_DIR], before);
}

TEST_F(FryTest, DefeatReleasesWaitsForTheRedThenBurnsOutWithFiveSpritesAndTwoDrops)
{
    Task* t = true_form(0, {{2290, FLAG_OP_SET, 1}});
    strike(t, TRUE_LIFE);
    t->after_hit_fn(t);
    EXPECT_EQ(t->state, BEELZEBUB_FRY_DEFEATED);
    // Without a post-update function the defeated creature registers no more boxes, so it can
    // neither hurt nor be struck while it burns out.
    EXPECT_EQ(t->post_update_fn, nullptr);
    proxy(t)->damage = 0;
    bench.step();
    // The placement's flag action is carried out in the first update after the defeat, long before
    // the creature's task ends.
    EXPECT_EQ(flag(2290), 1) << "released at once";
    EXPECT_GT(until_state(t, BEELZEBUB_FRY_BURNING_OUT, 40), 0);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    int payout_at = -1;
    size_t rising = 0, drops = 0;
    const int lived = bench.frames_until_end(t, 200, [&](int n) {
        // The counts are taken in the first frame that shows a rising sprite, because sprites and
        // drops may end while the creature is still fading.
        if (payout_at < 0 && count(fx_rising_sprite_create) > 0) {
            payout_at = n;
            rising = count(fx_rising_sprite_create);
            drops = count(drop_pickup_create);
        }
    });
    EXPECT_EQ(payout_at, 51) << "green and blue 0 to 255 by 5";
    EXPECT_EQ(lived, 51 + 52);
    EXPECT_EQ(rising, 5u);
    EXPECT_GT(drops, 0u);
}

TEST_F(FryTest, AfterimagesCopyTheSwarmTintedBlueAndLiveSeventeenFrames)
{
    Task* t = make(1);
    wake(t);
    bench.step(3);
    std::vector<Task*> images = ObjectBench::made_by(beelzebub_fry_afterimage_create);
    ASSERT_FALSE(images.empty());
    Task* a = images.front();
    EXPECT_EQ(a->layer, 7);
    EXPECT_EQ(a->state, BEELZEBUB_FRY_GLIDING);
    EXPECT_EQ(colour(a)[2], 100);
    EXPECT_EQ(a->ptrs[0], nullptr);
    // The alpha is put back to full, so that the lifetime is measured from a known start and not
    // from what the image has already lost.
    a->work[BEELZEBUB_FRY_WORK_ALPHA] = 255;
    EXPECT_EQ(frames_until_end(a, 40), 17);
}

TEST_F(FryTest, AWeaponOnTheTrueFormsBodyHurtsItThroughTheProxy)
{
    Task* t = true_form();
    // Flies have bodies of their own that the weapon could strike, so the children are removed and
    // the blow can only concern the fly lord.
    for (TaskFn f : {beelzebub_fry_fly_create, beelzebub_fry_afterimage_create})
        for (Task* c : ObjectBench::made_by(f))
            task_kill(c);
    post(t);
    const HitBox* body = box_of(HITBOX_CREATURE_BODY, proxy(t));
    ASSERT_NE(body, nullptr);
    // The registered box is in screen coordinates while the weapon is placed in the world, so the
    // drawing offset is added back. The step then runs the whole path from weapon through proxy to
    // life, which goes from 8 to 6.
    weapon(body->x + t->draw_x, body->y + t->draw_y, body->width, body->height, 2);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, TRUE_LIFE - 2);
}

}  // namespace
