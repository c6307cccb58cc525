// Guardian 7's body: creation, the wake and landing, the attack cycle and the
// gaze, the hand shots it throws and the scatter spray, the rise and return,
// blows, transformations and the defeat.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "app/game.h"
#include "core/pacing.h"
#include "core/task.h"
#include "guardians/guardian7_fixture.h"
#include "input/bindings.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/room.h"

namespace {

struct Guardian7BodyTest : Guardian7Test {
    int heard(int id) const
    {
        const std::vector<int> ids = bench.sound_ids();
        return int(std::count(ids.begin(), ids.end(), id));
    }
    // The body's hit pass with a blow of d on the core (what the proxy kept).
    static void blow(Task* b, int32_t d)
    {
        Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN7_PTR_PROXY]);
        proxy->damage = d;
        // The hit function finds core damage on the proxy, not on the body, which is why the blow
        // is written there. It is cleared afterwards so that later steps do not charge it again.
        guardian7_hit(b);
        proxy->damage = 0;
    }
};

TEST_F(Guardian7BodyTest, CreationLetsThePlayerGoAndMakesItsParts)
{
    // The flags and the input mask are first put into the opposite state, so the checks below
    // prove that creation changed them and did not just find them so.
    flag_words[2] |= 0x80000;
    flag_words[1] |= 0x100;
    input_lock_mask = 0;
    // Fixes the scroll before creation, so the expected place of 1, -76 does not depend on where
    // the bench had left it.
    bench.scroll_to(0.0f, 0.0f);
    Task* b = body();
    EXPECT_EQ(flag_words[2] & 0x80000u, 0u);
    EXPECT_EQ(flag_words[1] & 0x100u, 0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(b->depth, DEPTH_BASE - 6);
    EXPECT_FLOAT_EQ(b->x, 1.0f);
    EXPECT_FLOAT_EQ(b->y, -76.0f);
    // Entry 17 of the parameters is flag number 3001 and entry 18 the value 1 written to it.
    EXPECT_EQ(game_flags[3001], 1) << "flag p17 := p18";
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_TEMPO], 1.25f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_SCALE], 1.0f);
    EXPECT_EQ(b->life, 60);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_IDLE], 100);
    EXPECT_EQ(b->sprite.corner_colours[3][0], 255);
    EXPECT_EQ(b->sprite.corner_colours[3][3], 255);
    EXPECT_EQ(b->after_hit_fn, nullptr);
    // Without a hit function or a post-update the sleeping body lays no boxes and takes no blows;
    // the landing attaches both.
    EXPECT_EQ(b->post_update_fn, nullptr);
    const Task* tail = static_cast<Task*>(b->ptrs[GUARDIAN7_PTR_TAIL]);
    const Task* arms = static_cast<Task*>(b->ptrs[GUARDIAN7_PTR_ARMS]);
    EXPECT_EQ(tail->create_fn, guardian7_tail_create);
    EXPECT_EQ(tail->list, b->list + 1);
    EXPECT_EQ(arms->create_fn, guardian7_arms_create);
    EXPECT_EQ(arms->list, b->list + 1);
    EXPECT_EQ(std::vector<int32_t>(arms->ints, arms->ints + 4), (std::vector<int32_t>{4, 90, 45, 4}));
    EXPECT_NE(b->ptrs[GUARDIAN7_PTR_PROXY], nullptr);
    const Task* light = ObjectBench::only(guardian7_light_create);
    const Task* ring = ObjectBench::only(guardian7_ring_create);
    ASSERT_TRUE(light && ring);
    EXPECT_EQ(light->list, 13);
    EXPECT_EQ(light->ints[0], 3003);
    EXPECT_EQ(ring->list, 5);
    EXPECT_EQ(ring->ints[0], 3002);
}

// The tempo is 1.5 less 0.25 for each level, held at 0.25 or above. Level 4 gives 0.5 and level 5
// exactly 0.25; level 6 would give 0 and level 20 a negative value, and both are raised to 0.25.
TEST_F(Guardian7BodyTest, TheTempoFallsWithTheLevelAndNeverReachesZero)
{
    const struct {
        int32_t level;
        float tempo;
    } cases[] = {{0, 1.5f}, {1, 1.25f}, {4, 0.5f}, {5, 0.25f}, {6, 0.25f}, {20, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<int32_t> p = gate();
        p[0] = c.level;
        EXPECT_FLOAT_EQ(body(p)->floats[GUARDIAN7_FLOAT_TEMPO], c.tempo);
    }
}

// The first step sees the flag, the next sixty are the wait, and the one after them starts the
// landing. A flag that is already up does not shorten this.
TEST_F(Guardian7BodyTest, AWakeFlagSetBeforehandStillWaitsSixtyFrames)
{
    game_flags[3002] = 1;
    Task* b = body();
    bench.step();
    EXPECT_EQ(b->state, GUARDIAN7_WAKING) << "the first update sees the flag";
    bench.step(60);
    EXPECT_EQ(b->state, GUARDIAN7_WAKING);
    bench.step();
    EXPECT_EQ(b->state, GUARDIAN7_LANDING);
    EXPECT_EQ(heard(157), 1);
}

TEST_F(Guardian7BodyTest, ItSleepsUntilItsFlagAndABadFlagNumberWakesItAtOnce)
{
    Task* asleep = body();
    bench.step(200);
    EXPECT_EQ(asleep->state, GUARDIAN7_DORMANT);
    EXPECT_EQ(asleep->work[GUARDIAN7_WORK_EYE], 255);
    std::vector<int32_t> p = gate();
    // Entry 20 is the number of the wake flag. 5000 is no usable flag number, and the body then
    // wakes instead of sleeping for ever.
    p[20] = 5000;
    Task* bad = body(p);
    bench.step();
    EXPECT_EQ(bad->state, GUARDIAN7_WAKING);
}

TEST_F(Guardian7BodyTest, TheEyePulsesUpByFiveAndDownByThree)
{
    game_flags[3002] = 1;
    Task* b = body();
    bench.step();  // state 1; the eye starts falling from 255
    std::vector<int32_t> seen;
    for (int f = 0; f < 40; f++) {
        bench.step();
        seen.push_back(b->work[GUARDIAN7_WORK_EYE]);
    }
    EXPECT_EQ(seen[0], 252);
    // Twenty steps of 3 take the eye from 255 to 195, where it turns and climbs to 200 on the next
    // frame.
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 195);
    const auto low = std::find(seen.begin(), seen.end(), 195);
    // The lowest value must not be the last one recorded, because the frame after it is read next.
    ASSERT_NE(low + 1, seen.end());
    EXPECT_EQ(*(low + 1), 200);
}

TEST_F(Guardian7BodyTest, TheLandingFadesTheSilhouetteInAndStrikesTheFloor)
{
    Task* b = landed();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->depth, DEPTH_BASE + 3);
    // The tint follows the scale as 255 - scale x 255, so at full size it has gone down to 0.
    EXPECT_EQ(b->sprite.corner_colours[0][0], 0);
    EXPECT_EQ(b->sprite.corner_colours[2][2], 0);
    EXPECT_EQ(b->after_hit_fn, guardian7_hit);
    EXPECT_EQ(b->post_update_fn, guardian7_post_update);
    // At least 1, not exactly 1, because a limb moves on to 2 by itself once the player is clear
    // of it.
    for (int w : {GUARDIAN7_WORK_FIRST_ARM, GUARDIAN7_WORK_SECOND_ARM, GUARDIAN7_WORK_CROWN})
        EXPECT_GE(b->work[w], 1);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_EYE], 0);
    EXPECT_EQ(heard(17), 1);
    EXPECT_EQ(heard(159), 1);
}

// One call of guardian7_choose_attack: the phase, step and player's x it starts from, the state it
// returns and the step it leaves behind.
struct ChoiceCase {
    int32_t phase, step;
    float player_x;
    int32_t state, next_step;
};

// Calls the choice directly, one row at a time. The rounds are 4, 5 and 10 steps long, and the
// last step of each goes back to 0. The pairs at 300 and 299 mark the border between the sides;
// phase 2 picks its hand the way phase 1 does, opposite to phase 0.
TEST_F(Guardian7BodyTest, TheAttackFollowsThePhaseTheStepAndThePlayersSide)
{
    const ChoiceCase cases[] = {
        // Phase 0: arm, arm, arm, scatter; the hand on the player's side.
        {0, 0, 300.0f, GUARDIAN7_FIRST_HAND, 1},
        {0, 1, 299.0f, GUARDIAN7_SECOND_HAND, 2},
        {0, 2, 500.0f, GUARDIAN7_FIRST_HAND, 3},
        {0, 3, 500.0f, GUARDIAN7_SCATTER, 0},
        // Phase 1: arm, scatter, rise, arm, scatter; the sides swapped.
        {1, 0, 300.0f, GUARDIAN7_SECOND_HAND, 1},
        {1, 0, 299.0f, GUARDIAN7_FIRST_HAND, 1},
        {1, 1, 100.0f, GUARDIAN7_SCATTER, 2},
        {1, 2, 100.0f, GUARDIAN7_RISING, 3},
        {1, 3, 400.0f, GUARDIAN7_SECOND_HAND, 4},
        {1, 4, 400.0f, GUARDIAN7_SCATTER, 0},
        // Phase 2: rise, both, arm, scatter, rise, both, both, scatter, arm, scatter.
        {2, 0, 100.0f, GUARDIAN7_RISING, 1},
        {2, 1, 100.0f, GUARDIAN7_BOTH_ARMS, 2},
        {2, 2, 100.0f, GUARDIAN7_FIRST_HAND, 3},
        {2, 3, 100.0f, GUARDIAN7_SCATTER, 4},
        {2, 4, 100.0f, GUARDIAN7_RISING, 5},
        {2, 5, 100.0f, GUARDIAN7_BOTH_ARMS, 6},
        {2, 6, 100.0f, GUARDIAN7_BOTH_ARMS, 7},
        {2, 7, 100.0f, GUARDIAN7_SCATTER, 8},
        {2, 8, 300.0f, GUARDIAN7_SECOND_HAND, 9},
        {2, 9, 300.0f, GUARDIAN7_SCATTER, 0},
    };
    Task* b = body();
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " step " << c.step << " x " << c.player_x);
        b->work[GUARDIAN7_WORK_PHASE] = c.phase;
        b->work[GUARDIAN7_WORK_STEP] = c.step;
        player_ref->x = c.player_x;
        EXPECT_EQ(guardian7_choose_attack(b), c.state);
        EXPECT_EQ(b->work[GUARDIAN7_WORK_STEP], c.next_step);
    }
    // Without a player the arm attacks take the side below 300.
    bench.player_forget();
    b->work[GUARDIAN7_WORK_PHASE] = 0;
    b->work[GUARDIAN7_WORK_STEP] = 0;
    // Phase 0 below 300 gives the second hand, so a missing player is treated like one on the
    // left.
    EXPECT_EQ(guardian7_choose_attack(b), GUARDIAN7_SECOND_HAND);
}

// The cases sit on the borders of the resting zone. An x below 136 turns the pupil by -4 and one
// from 487 on by 4, with 0 between them; a y below 164 lifts it by -4. A player lower down leaves
// it level, as y 400 shows.
TEST_F(Guardian7BodyTest, ThePupilLooksTowardThePlayer)
{
    const struct {
        float x, y, gaze_x, gaze_y;
    } cases[] = {{135.0f, 164.0f, -4.0f, 0.0f}, {136.0f, 163.0f, 0.0f, -4.0f}, {486.0f, 400.0f, 0.0f, 0.0f},
                 {487.0f, 10.0f, 4.0f, -4.0f}};
    Task* b = body();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        player_ref->x = c.x;
        player_ref->y = c.y;
        guardian7_track_gaze(b);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_GAZE_X], c.gaze_x);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_GAZE_Y], c.gaze_y);
    }
    bench.player_forget();
    guardian7_track_gaze(b);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_GAZE_X], 0.0f);
    // Without a player the pupil goes back to the middle and does not keep the -4 and 4 of the
    // last case.
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_GAZE_Y], 0.0f);
}

TEST_F(Guardian7BodyTest, EachPhaseThrowsItsOwnHandShots)
{
    Task* b = body();
    const AnimPartState* hand = model(b)->parts_by_id[GUARDIAN7_PART_FIRST_HAND];
    ASSERT_NE(hand, nullptr);
    const struct {
        int32_t phase;
        size_t shots;
        std::vector<int> sounds;
    } cases[] = {{0, 1, {46}}, {1, 1, {123}}, {2, 5, {51, 160}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        // Removes the shots of the phase before, so the count below belongs to this phase alone.
        // Those of the last phase are left alive for the fan checks.
        for (Task* s : ObjectBench::made_by(guardian7_hand_shot_create))
            task_kill(s);
        bench.sounds.clear();
        b->work[GUARDIAN7_WORK_PHASE] = c.phase;
        guardian7_fire_hand_shots(hand, b);
        const std::vector<Task*> shots = ObjectBench::made_by(guardian7_hand_shot_create);
        ASSERT_EQ(shots.size(), c.shots);
        EXPECT_EQ(bench.sound_ids(), c.sounds);
        for (const Task* s : shots) {
            EXPECT_EQ(s->list, 14);
            EXPECT_EQ(s->ints[GUARDIAN7_SHOT_INT_MODE], c.phase);
            // The part's place is relative to the body, so a shot starts at the sum of the two.
            EXPECT_NEAR(s->x, b->x + hand->x, 0.01f);
            EXPECT_EQ(s->ints[GUARDIAN7_SHOT_INT_LEVEL], b->ints[3 + 2 * c.phase]);
        }
    }
    // The fan: a - 50 .. a + 50 about the angle to the player's point + (20, 24).
    const std::vector<Task*> fan = ObjectBench::made_by(guardian7_hand_shot_create);
    const float hx = b->x + hand->x, hy = b->y + hand->y;
    float a = std::atan2(player_ref->base_y + 24.0f - hy, player_ref->base_x + 20.0f - hx) * 180.0f / 3.14159265f;
    // atan2 gives -180 to 180 degrees, while the shots keep their heading from 0 up to 360.
    a = a < 0.0f ? a + 360.0f : a;
    for (size_t i = 0; i < fan.size(); i++) {
        // Five shots stand 25 degrees apart. For a = 30 the headings are 340 (from -20), 5, 30, 55
        // and 80.
        float h = a - 50.0f + 25.0f * float(i);
        h = h >= 360.0f ? h - 360.0f : h < 0.0f ? h + 360.0f : h;
        EXPECT_NEAR(fan[i]->floats[GUARDIAN7_SHOT_FLOAT_HEADING], h, 0.01f);
        // The side comes from the middle angle a, not from each shot's own heading, so all five
        // agree even where the outer ones point across the vertical.
        EXPECT_EQ(fan[i]->ints[GUARDIAN7_SHOT_INT_SIDE], std::cos(a * 3.14159265f / 180.0f) >= 0.0f ? 1 : 0);
    }
    // No player: no shots.
    for (Task* s : fan)
        task_kill(s);
    bench.player_forget();
    guardian7_fire_hand_shots(hand, b);
    EXPECT_TRUE(ObjectBench::made_by(guardian7_hand_shot_create).empty());
}

TEST_F(Guardian7BodyTest, TheScatterAttackSpraysEveryThirdFrameOfItsKeySeven)
{
    Task* b = landed();
    ASSERT_NE(b, nullptr);
    // Step 3 of phase 0 is the scatter attack, so the body's own next choice starts it.
    b->work[GUARDIAN7_WORK_STEP] = 3;
    ASSERT_TRUE(run_to(b, GUARDIAN7_SCATTER));
    int shots = 0, key7_frames = 0;
    std::vector<Task*> seen;
    while (b->state == GUARDIAN7_SCATTER) {
        bench.step();
        if (model(b)->sequence == GUARDIAN7_SEQ_SCATTER && model(b)->key == 7)
            key7_frames++;
        // New shots are told apart by their pointers, since made_by returns every living one on
        // each frame and most would otherwise be counted again.
        for (Task* s : ObjectBench::made_by(guardian7_scatter_shot_create))
            if (std::find(seen.begin(), seen.end(), s) == seen.end()) {
                seen.push_back(s);
                shots++;
                EXPECT_EQ(s->list, 15);
                EXPECT_EQ(std::vector<int32_t>(s->ints, s->ints + 3), (std::vector<int32_t>{1, 2, 0}));
            }
        // Keeps a body that never leaves the attack from hanging the test.
        ASSERT_LT(bench.frame, 3000);
    }
    EXPECT_GT(shots, 3);
    // Twelve frames of key 7 give about four shots; one more or fewer is allowed for where the
    // count of three begins.
    EXPECT_NEAR(shots, key7_frames / 3, 1);
    EXPECT_EQ(b->state, GUARDIAN7_HOVER);
    EXPECT_GE(b->work[GUARDIAN7_WORK_FIRST_ARM], 1) << "at rest again";
}

TEST_F(Guardian7BodyTest, ARiseTakesTheBoxesAwayUntilTheReturnLandsAtFullSize)
{
    // Phase 1's tempo at level 1, and at level 0, where the return's own growth
    // rate would be below 0.
    for (float tempo : {1.25f * 0.9f, 1.5f * 0.9f}) {
        SCOPED_TRACE(tempo);
        Task* b = landed();
        ASSERT_NE(b, nullptr);
        bench.sounds.clear();
        // Tempo, phase and step are written by hand, which gives the body the tempo of its second
        // phase without a transformation. Step 2 then picks the rise.
        b->floats[GUARDIAN7_FLOAT_TEMPO] = tempo;
        b->work[GUARDIAN7_WORK_PHASE] = 1;
        b->work[GUARDIAN7_WORK_STEP] = 2;
        ASSERT_TRUE(run_to(b, GUARDIAN7_RISING));
        // Both functions are taken away for the whole flight, so the body neither hurts nor can be
        // hurt until the landing puts them back.
        EXPECT_EQ(b->after_hit_fn, nullptr);
        EXPECT_EQ(b->post_update_fn, nullptr);
        bool high = false, core_early = false;
        float lowest = 1.0f;
        // The bench's frame count runs on through both passes, so the limit is measured from here.
        const int start = bench.frame;
        while (b->state != GUARDIAN7_HOVER && bench.frame - start < 3000) {
            bench.step();
            const float s = b->floats[GUARDIAN7_FLOAT_SCALE];
            lowest = std::min(lowest, s);
            // The body darkens as it shrinks: at scale 0.7 the tint is 255 - 178.5 = 76.5, cut to
            // 76, and at full size 0.
            if (b->state == GUARDIAN7_RETURN || b->state == GUARDIAN7_HIGH || b->state == GUARDIAN7_RISING)
                EXPECT_EQ(b->sprite.corner_colours[0][0], uint8_t(int32_t(255.0f - s * 255.0f)));
            high = high || b->state == GUARDIAN7_HIGH;
            // Checked on every frame, because a crown that opened for a moment at a smaller scale
            // would not show in the final state.
            core_early = core_early || (b->work[GUARDIAN7_WORK_CROWN] > 0 && s < 1.0f);
        }
        ASSERT_EQ(b->state, GUARDIAN7_HOVER) << "back from the rise";
        EXPECT_TRUE(high);
        EXPECT_FLOAT_EQ(lowest, 0.7f);
        EXPECT_FALSE(core_early) << "the core opens only at full size";
        EXPECT_EQ(b->after_hit_fn, guardian7_hit);
        EXPECT_EQ(b->post_update_fn, guardian7_post_update);
        EXPECT_GE(b->work[GUARDIAN7_WORK_CROWN], 1);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_SCALE], 1.0f);
        EXPECT_EQ(heard(17), 1) << "the landing's impact again";
        // Removes this body so that the next tempo is tried on a fresh one.
        task_kill(b);
    }
}

// One body is carried from full life to its defeat, so each part depends on the life and phase the
// one before it left. With gate() the life goes 60, 50, 15, 14, 1 and 0, against the borders at 40
// and 20.
TEST_F(Guardian7BodyTest, BlowsOnTheCoreCostLifeAndChangeThePhaseOnceAHit)
{
    Task* b = landed();
    ASSERT_NE(b, nullptr);
    bench.sounds.clear();
    // A contact without damage on the proxy stands for a weapon on the armour: it makes a sound
    // and costs no life.
    b->attack_hit = 1;
    guardian7_hit(b);
    b->attack_hit = 0;
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{7}) << "armour clinks";

    bench.sounds.clear();
    blow(b, 10);
    // 50 is still above the first border of 40, so this blow flashes and sounds but starts
    // nothing.
    EXPECT_EQ(b->life, 50);
    EXPECT_EQ(b->sprite.corner_colours[1][0], 255);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{19});
    EXPECT_EQ(ObjectBench::made_by(guardian7_hand_shot_create).size(), 0u);
    guardian7_hit(b);
    EXPECT_EQ(b->sprite.corner_colours[1][0], 240) << "the flash decays by 15";

    // From above p15 to below p16 in one blow: one transformation.
    bench.sounds.clear();
    blow(b, 35);
    EXPECT_EQ(b->life, 15);
    EXPECT_EQ(b->state, GUARDIAN7_TRANSFORM);
    // The post-update goes and the crown closes, so no box is laid while it transforms.
    EXPECT_EQ(b->post_update_fn, nullptr);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_CROWN], 0);
    // Each blow that starts a transformation also cuts the tempo to nine tenths, here 1.25 to
    // 1.125.
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_TEMPO], 1.25f * 0.9f);
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{137, 19}));
    ASSERT_TRUE(run_to(b, GUARDIAN7_HOVER));
    // Key 3 and key 6 have their sounds; key 7's end is a short impact.
    EXPECT_EQ(heard(51), 1);
    EXPECT_EQ(heard(157), 1);
    EXPECT_EQ(heard(17), 1);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_PHASE], 1);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_CORE_OVERLAY], 1);
    // The idle time follows the new tempo: 1.125 x 100 = 112.5, cut to 112.
    EXPECT_EQ(b->work[GUARDIAN7_WORK_IDLE], int32_t(1.25f * 0.9f * 100.0f));
    // Each phase has a round of its own, so the step must start again at 0.
    EXPECT_EQ(b->work[GUARDIAN7_WORK_STEP], 0);
    EXPECT_EQ(b->post_update_fn, guardian7_post_update);

    // Phase 1 already below p16: the next blow starts the second transformation.
    blow(b, 1);
    EXPECT_EQ(b->state, GUARDIAN7_TRANSFORM);
    ASSERT_TRUE(run_to(b, GUARDIAN7_HOVER));
    EXPECT_EQ(b->work[GUARDIAN7_WORK_PHASE], 2);

    bench.sounds.clear();
    // In the last phase 14 - 13 = 1 leaves it hovering: only a life of 0 ends the fight, and the
    // next blow of 1 brings it there.
    blow(b, 13);
    EXPECT_EQ(b->state, GUARDIAN7_HOVER);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{19});
    bench.sounds.clear();
    blow(b, 1);
    EXPECT_EQ(b->state, GUARDIAN7_DEFEAT);
    EXPECT_EQ(heard(134), 1);
    EXPECT_EQ(b->after_hit_fn, nullptr);
    EXPECT_EQ(b->post_update_fn, nullptr);
    // The defeat takes back what creation gave: the input mask goes from -1 to 0 and the 0x80000
    // bit is raised again.
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_EQ(game_slow_motion_count, 50);
    EXPECT_NE(flag_words[2] & 0x80000u, 0u);
    EXPECT_EQ(b->sprite.corner_colours[0][0], 0);
}

TEST_F(Guardian7BodyTest, TheDefeatRaisesItsLightColumnFadesAndAwaitsTheMark)
{
    Task* b = landed();
    ASSERT_NE(b, nullptr);
    // Set to the last phase by hand, because in an earlier one a heavy blow starts a
    // transformation. The blow of 100 is more than the whole life of 60.
    b->work[GUARDIAN7_WORK_PHASE] = 2;
    blow(b, 100);
    ASSERT_EQ(b->state, GUARDIAN7_DEFEAT);
    bench.step();
    EXPECT_EQ(game_slow_motion_count, 1);
    EXPECT_EQ(bench.music_tracks(), std::vector<int>{0});
    int32_t light = 0;
    bool marked = false;
    for (int f = 0; f < 1500 && b->work[GUARDIAN7_WORK_ENDING] < 2; f++) {
        bench.step();
        // The brightest light and the mark are gathered frame by frame, so the checks hold even if
        // either has changed again by the end.
        light = std::max(light, b->work[GUARDIAN7_WORK_LIGHT]);
        marked = marked || b->ptrs[GUARDIAN7_PTR_MARK] != nullptr;
    }
    EXPECT_EQ(light, 255);
    EXPECT_TRUE(marked);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN7_FLOAT_RATE], 7.0f);
    // By the end the body's own alpha has run out while its tint stands at 255, so it has faded
    // through light and not through dark.
    EXPECT_EQ(b->sprite.corner_colours[0][3], 0);
    EXPECT_EQ(b->sprite.corner_colours[0][2], 255);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_ENDING], 2);
}

}  // namespace
