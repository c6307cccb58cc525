// Guardian 1's body and battle: creation and its limbs, the tempo, the intro and
// emergence, the decisions, walks and slams, the landings' rocks, the after-hit
// with the armoured phase and the phase change, the body's boxes and drawing.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/maths.h"
#include "core/pacing.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/particles.h"
#include "effects/sparks.h"
#include "guardians/bossroom.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "input/rumble.h"
#include "player/player_action.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/view.h"
#include "support/demo/guardian1.h"
#include "support/demo/rosters.h"
#include "support/object_bench.h"
#include "guardian1_fixture.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/solid.h"

namespace {

// Plays Guardian 1's body from creation through the intro, decisions, walks, slams, phase change
// and defeat request, and compares each stage with exact positions, speeds, sounds and random
// draws. Long stretches run through bench steps with run_to(), while single rules are reached by
// writing the work values and calling the function directly. decide_now() links the two: it makes
// the idle time run out, so the next step takes the action that the decision table gives. Several
// checks rest on order, be it of serials, sounds or random draws, so moving a call in the guardian
// can fail a test without any visible change in play.
TEST_F(Guardian1Test, CreationPlacesTheBodyAndSpawnsItsLimbsInOrderOnList4)
{
    // Both flags and the lock are put in the opposite state first, so that the checks below can
    // only pass if creation itself changes them. The mask ends as -1, all bits set.
    flag_words[2] |= ACTION_FW2_SCENE;
    flag_words[1] |= ACTION_FW1_NO_MENU;
    input_lock_mask = 0;
    // A scroll other than zero shows that the body is placed on the screen and not in the room:
    // 100 + 40 gives x 140 and 40 + 20 gives y 60.
    bench.scroll_to(40.0f, 20.0f);
    Task* b = make();
    EXPECT_EQ(flag_words[2] & ACTION_FW2_SCENE, 0u);
    EXPECT_EQ(flag_words[1] & ACTION_FW1_NO_MENU, 0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_FLOAT_EQ(b->x, 140.0f);
    EXPECT_FLOAT_EQ(b->y, 60.0f);
    EXPECT_EQ(b->depth, DEPTH_BASE + 7);
    EXPECT_EQ(b->layer, 10);
    EXPECT_EQ(b->state, GUARDIAN1_INTRO);
    EXPECT_EQ(b->life, 40);
    // In the order of the pointer slots from the left arm on, so index i serves both for the
    // creator and for the slot.
    const TaskFn creators[4] = {guardian1_arml_create, guardian1_armr_create, guardian1_legl_create,
                                guardian1_legr_create};
    uint32_t serial = 0;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        Task* l = limb(b, GUARDIAN1_PTR_ARM_LEFT + i);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->create_fn, creators[i]);
        EXPECT_EQ(l->list, 4);
        // Serials rise with each task made, so comparing neighbours proves the order in which the
        // limbs were spawned.
        EXPECT_GT(l->serial, serial) << "made in order";
        serial = l->serial;
        EXPECT_FLOAT_EQ(l->x, 140.0f);
        EXPECT_FLOAT_EQ(l->y, 60.0f);
        EXPECT_EQ(l->state, GUARDIAN1_INTRO);
    }
    EXPECT_EQ(limb(b, GUARDIAN1_PTR_ARM_LEFT)->depth, DEPTH_BASE + 3);
    EXPECT_EQ(limb(b, GUARDIAN1_PTR_LEG_LEFT)->depth, DEPTH_BASE + 2);
    EXPECT_EQ(limb(b, GUARDIAN1_PTR_LEG_RIGHT)->depth, DEPTH_BASE + 7);
    Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN1_PTR_PROXY]);
    ASSERT_NE(proxy, nullptr);
    EXPECT_GT(proxy->serial, serial);
    // The proxy is the last to be made but sits one list before the body, so the list and not the
    // age puts its update first.
    EXPECT_EQ(proxy->list, b->list - 1) << "the proxy filters the damage before the body reads it";
}

TEST_F(Guardian1Test, TheLevelSetsTheTempoWalkSpeedsAndIdleTime)
{
    // The tempo is 1.5 less a quarter of the level, and not below 0.25: level 4 gives 0.5, level 6
    // would give 0 and level 9 a negative value. The idle time is 60 frames times the tempo, so 30
    // at level 4.
    const struct {
        int32_t level;
        float tempo;
        int32_t idle;
    } cases[] = {
        {0, 1.5f, 90},
        {2, 1.0f, 60},
        {4, 0.5f, 30},
        {6, 0.25f, 15},  // would be 0: held at the smallest tempo
        {9, 0.25f, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Two parameters are enough here, as make() fills the list up with zeros.
        Task* b = make({c.level, 40});
        const float t = c.tempo;
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN1_FLOAT_TEMPO], t);
        // The tempo stretches the time a walk takes, so it stands under the fraction: 34 px in 22
        // frames is about 1.55 px a frame at tempo 1 and about 3.09 at tempo 0.5. The minimum also
        // keeps these divisions away from zero.
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN1_FLOAT_RIGHT_SPEED], 34.0f / (22.0f * t));
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN1_FLOAT_RIGHT_LAST], 40.0f / (5.0f * t));
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN1_FLOAT_LEFT_SPEED], 53.0f / (32.0f * t));
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN1_FLOAT_LEFT_LAST], 14.0f / (20.0f * t));
        EXPECT_EQ(b->work[GUARDIAN1_WORK_IDLE], c.idle);
        kill(b);
    }
}

TEST_F(Guardian1Test, TheIntroShattersTheFloorSetsTheFlagAndTheEmergenceStartsTheFight)
{
    Task* b = make();
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(b->state, GUARDIAN1_EMERGE);
    // The flag's number is p11, the twelfth entry of the default list.
    EXPECT_EQ(game_flags[2781], 1);
    // Stops the test before the indexing below if fewer than two sounds were played. These are
    // checked by position, so the shatter has to be heard first.
    ASSERT_GE(bench.sounds.size(), 2u);
    EXPECT_EQ(bench.sounds[0].id, 83);
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 30.0f);
    EXPECT_EQ(bench.sounds[1].id, 93);
    EXPECT_GT(ObjectBench::count_made_by(fx_shatter_piece_create), 0);
    boxes_of(b);
    EXPECT_TRUE(boxes(HITBOX_WEAPON_TARGET).empty()) << "no boxes before the fight";

    // Clears the intro's sounds, so that the landing heard below must come from the emergence.
    bench.sounds.clear();
    ASSERT_TRUE(run_to(b, GUARDIAN1_STANCE, 400));
    for (int slot = GUARDIAN1_PTR_ARM_LEFT; slot <= GUARDIAN1_PTR_LEG_RIGHT; slot++)
        EXPECT_EQ(limb(b, slot)->state, GUARDIAN1_LIMB_FIGHT) << slot;
    EXPECT_EQ(b->anim_seq, 1);
    EXPECT_EQ(model(b)->sequence, 1);
    EXPECT_TRUE(heard(139, -157.5f)) << "the heavy landing";
    EXPECT_GE(ObjectBench::count_made_by(fade_shake_create), 1);
}

TEST_F(Guardian1Test, AFlagNumberOutsideTheTableIsNotWritten)
{
    // 65541 would be flag 5 once narrowed to the flag's 16 bits.
    Task* b = make({2, 40, 4, 0, 4, 30, 2, 20, 80, 0, 4, 65541, 1});
    bench.step();
    // Just the write is left out: the intro still ends and the body goes on to emerge.
    EXPECT_EQ(b->state, GUARDIAN1_EMERGE);
    EXPECT_EQ(game_flags[5], 0);
}

// Every row of the decision table, r the draws of rng_below(10) in order.
TEST_F(Guardian1Test, TheDecisionTableGivesTheActionForEveryRow)
{
    // L is the body's lead, P its phase and A its last action; W is the weapon arm's state and C
    // its hold value, with C_after what the hold must be afterwards. h is the action returned: 0
    // none, 1 a walk to the right, 2 to the left, 3 the short slam, 5 the weapon attack.
    struct Case {
        const char* row;
        float sx;  // the body's screen x
        float d;   // the player's centre right of the body's
        int32_t L, P, A, W, C;
        std::vector<int> r;
        int32_t h, C_after;
    };
    // The body's screen x picks the group of rows, with 230 for far right, 10 for the left edge
    // and 100 for the middle. Then lead, phase, distance, last action and draws narrow it down.
    // With lead 1 and phase 0 in the middle at distance 300, a draw of 3 gives the weapon attack;
    // a draw of 0 asks for a second one, where 4 gives 1 and 5 gives 2.
    const Case cases[] = {
        {"far right, last not a right walk", 230, 100, 0, 0, 2, 1, 0, {}, 2, 0},
        {"far right, lead 0", 230, 100, 0, 0, 1, 1, 0, {}, 3, 0},
        {"far right, lead 1, phase 0", 230, 100, 1, 0, 1, 1, 0, {}, 5, 0},
        {"far right, cannon fired and held", 230, 100, 1, 2, 1, 5, 1, {}, 6, 1},
        {"far right, otherwise", 230, 100, 1, 2, 1, 4, 1, {}, 2, 1},
        {"player to the left", 100, -1, 0, 0, 0, 1, 0, {}, 2, 0},
        {"left edge, lead 0, near", 10, 149, 0, 0, 0, 1, 0, {}, 1, 0},
        {"left edge, lead 0, 200 drawn 5", 10, 200, 0, 0, 0, 1, 0, {5}, 3, 0},
        {"left edge, lead 0, 200 drawn 3 after a left walk", 10, 200, 0, 0, 2, 1, 0, {3}, 3, 0},
        {"left edge, lead 0, 200 drawn 3", 10, 200, 0, 0, 1, 1, 0, {3}, 1, 0},
        {"left edge, lead 0, 400 drawn 4", 10, 400, 0, 0, 0, 1, 0, {4}, 4, 0},
        {"left edge, lead 0, 400 drawn 2 after a left walk", 10, 400, 0, 0, 2, 1, 0, {2}, 4, 0},
        {"left edge, lead 0, 400 drawn 2", 10, 400, 0, 0, 0, 1, 0, {2}, 1, 0},
        {"left edge, lead 0, far", 10, 600, 0, 0, 0, 1, 0, {}, 1, 0},
        {"left edge, lead 0, far after a left walk", 10, 600, 0, 0, 2, 1, 0, {}, 4, 0},
        {"left edge, lead 1, phase 0, near", 10, 150, 1, 0, 0, 1, 0, {}, 1, 0},
        {"left edge, lead 1, phase 0, near after a left walk", 10, 150, 1, 0, 2, 1, 0, {}, 5, 0},
        {"left edge, lead 1, phase 0, drawn 7", 10, 300, 1, 0, 0, 1, 0, {7}, 5, 0},
        {"left edge, lead 1, phase 0, drawn 1", 10, 300, 1, 0, 0, 1, 0, {1}, 1, 0},
        {"left edge, lead 1, phase 2, hold cleared", 10, 300, 1, 2, 2, 4, 1, {8}, 2, 0},
        {"left edge, lead 1, phase 2, hold kept", 10, 300, 1, 2, 0, 4, 1, {0}, 1, 1},
        {"middle, lead 0, near, phase 2", 100, 100, 0, 2, 0, 4, 0, {}, 1, 0},
        {"middle, lead 0, near, phase 2 after a left walk", 100, 100, 0, 2, 2, 4, 0, {}, 3, 0},
        {"middle, lead 0, near, phase 0", 100, 100, 0, 0, 0, 1, 0, {}, 3, 0},
        {"middle, lead 0, near, phase 0 after a left walk", 100, 100, 0, 0, 2, 1, 0, {}, 2, 0},
        {"middle, lead 0, 200 drawn 9", 100, 200, 0, 0, 0, 1, 0, {9}, 3, 0},
        {"middle, lead 0, 200 drawn 0 after a right walk", 100, 200, 0, 0, 1, 1, 0, {0}, 3, 0},
        {"middle, lead 0, 200 drawn 0", 100, 200, 0, 0, 0, 1, 0, {0}, 2, 0},
        {"middle, lead 0, 400 drawn 0", 100, 400, 0, 0, 0, 1, 0, {0}, 4, 0},
        {"middle, lead 0, 400 drawn 5", 100, 400, 0, 0, 0, 1, 0, {5}, 1, 0},
        {"middle, lead 0, far after a left walk", 100, 700, 0, 0, 2, 1, 0, {}, 4, 0},
        {"middle, lead 1, phase 2, cannon fired and held", 100, 100, 1, 2, 0, 5, 1, {}, 6, 1},
        {"middle, lead 1, phase 2, hold cleared: no move", 100, 100, 1, 2, 0, 4, 1, {5}, 0, 0},
        {"middle, lead 1, phase 2, hold kept, near", 100, 100, 1, 2, 0, 4, 1, {3}, 1, 1},
        {"middle, lead 1, phase 2, far", 100, 301, 1, 2, 0, 4, 0, {}, 2, 0},
        {"middle, lead 1, phase 2, after a right walk", 100, 250, 1, 2, 1, 4, 0, {}, 1, 0},
        {"middle, lead 1, phase 2, after a left walk", 100, 250, 1, 2, 2, 4, 0, {}, 2, 0},
        {"middle, lead 1, phase 2, drawn 6", 100, 250, 1, 2, 0, 4, 0, {6}, 1, 0},
        {"middle, lead 1, phase 2, drawn 7", 100, 250, 1, 2, 0, 4, 0, {7}, 2, 0},
        {"middle, lead 1, phase 0, cannon fired and held", 100, 100, 1, 0, 0, 5, 1, {}, 6, 1},
        {"middle, lead 1, phase 0, near after a right walk", 100, 100, 1, 0, 1, 1, 0, {}, 1, 0},
        {"middle, lead 1, phase 0, near", 100, 100, 1, 0, 0, 1, 0, {}, 2, 0},
        {"middle, lead 1, phase 0, drawn 3", 100, 300, 1, 0, 0, 1, 0, {3}, 5, 0},
        {"middle, lead 1, phase 0, drawn 0 then 4", 100, 300, 1, 0, 0, 1, 0, {0, 4}, 1, 0},
        {"middle, lead 1, phase 0, drawn 0 then 5", 100, 300, 1, 0, 0, 1, 0, {0, 5}, 2, 0},
    };
    // One body serves all rows, since it is never stepped: the loop writes each value a row names
    // and calls the decision directly.
    Task* b = make();
    Task* armr = limb(b, GUARDIAN1_PTR_ARM_WEAPON);
    Task* p = bench.player_stand_in();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        b->x = c.sx;
        // The player's centre is 20 right of its x and the body's 150 right of its own. For sx 10
        // and d 149 the player is put at 289, so its centre is 309, which is 160 + 149.
        p->x = c.d + c.sx + 150.0f - 20.0f;
        b->work[GUARDIAN1_WORK_LEAD] = c.L;
        b->work[GUARDIAN1_WORK_PHASE] = c.P;
        b->work[GUARDIAN1_WORK_LAST] = c.A;
        armr->state = c.W;
        armr->work[GUARDIAN1_ARMR_WORK_HOLD] = c.C;
        // Finds a start value whose first draws are the row's. For a row without draws the first
        // seed tried will do.
        const uint32_t start = seed_drawing(c.r);
        EXPECT_EQ(guardian1_decide(b, 0.0f), c.h);
        EXPECT_EQ(armr->work[GUARDIAN1_ARMR_WORK_HOLD], c.C_after);
        // The number of draws is part of the rule: a row with an empty list must not touch the
        // generator, and one with a single draw must not take a second. Otherwise later draws
        // would shift.
        EXPECT_EQ(ObjectBench::rng_draws_between(start, rng_state), int(c.r.size())) << "one fresh draw per r";
    }
    // Without a player to aim at the body waits.
    bench.player_forget();
    b->x = 100.0f;
    EXPECT_EQ(guardian1_decide(b, 0.0f), 0);
}

// At tempo 1 the rightward walk goes 34/22 px a frame through its first four
// keys and 8 px a frame in its last; it ends with the heavy landing, the lead
// flipped and the stance of the other lead.
TEST_F(Guardian1Test, TheRightwardWalkMovesAtItsTwoSpeedsAndLandsHeavily)
{
    Task* b = fighting();
    // Lead and last action are inputs of the decision, so both are set to reach the row for the
    // left edge, lead 0 and a near player, which gives the rightward walk.
    b->work[GUARDIAN1_WORK_LEAD] = 0;
    b->work[GUARDIAN1_WORK_LAST] = 0;
    bench.sounds.clear();
    decide_now(b, 10.0f, 100.0f);  // left edge, lead 0, near: rightward walk
    ASSERT_EQ(b->state, GUARDIAN1_WALK_RIGHT);
    EXPECT_EQ(b->anim_seq, 1);
    EXPECT_TRUE(heard(94, 0.0f));
    // The speeds at tempo 1: 34 px in 22 frames for the first part and 40 px in 5 frames for the
    // last.
    const float slow = 34.0f / 22.0f, fast = 8.0f;
    int slow_frames = 0, fast_frames = 0, frames = 0;
    while (b->state == GUARDIAN1_WALK_RIGHT && frames < 400) {
        const float x = b->x;
        // Position and key are read before the step, as the speed of a frame goes by the key the
        // model showed when the frame began.
        const uint16_t key = model(b)->key;
        bench.sounds.clear();
        bench.step();
        frames++;
        const float moved = b->x - x;
        // The frame that ends the walk has already changed state, so it is recognised by that. It
        // must not add a last step of 8 px.
        if (b->state != GUARDIAN1_WALK_RIGHT) {
            EXPECT_FLOAT_EQ(moved, 0.0f) << "no move in the landing frame";
            break;
        }
        if (key < 4) {
            ASSERT_NEAR(moved, slow, 1e-4f) << "frame " << frames;
            slow_frames++;
        } else {
            ASSERT_NEAR(moved, fast, 1e-4f) << "frame " << frames;
            fast_frames++;
        }
    }
    EXPECT_EQ(b->state, GUARDIAN1_STANCE);
    // Both counters are checked because a walk that skipped one of its two speeds would pass the
    // loop without any failure.
    EXPECT_GT(slow_frames, 0);
    EXPECT_GT(fast_frames, 0);
    EXPECT_EQ(b->work[GUARDIAN1_WORK_LEAD], 1);
    EXPECT_EQ(b->anim_seq, 2);
    EXPECT_TRUE(heard(139, -157.5f));
    for (int slot : {GUARDIAN1_PTR_ARM_LEFT, GUARDIAN1_PTR_LEG_LEFT, GUARDIAN1_PTR_LEG_RIGHT})
        EXPECT_FLOAT_EQ(limb(b, slot)->x, b->x) << "the limbs follow the body";
}

TEST_F(Guardian1Test, TheLeftwardWalkLandsLightly)
{
    Task* b = fighting();
    // With the player's centre left of the body's, the walk to the left follows without a random
    // draw.
    decide_now(b, 100.0f, -50.0f);  // the player to the left
    ASSERT_EQ(b->state, GUARDIAN1_WALK_LEFT);
    EXPECT_EQ(b->anim_seq, 4);
    EXPECT_TRUE(heard(94, -30.0f));
    ASSERT_TRUE(run_to(b, GUARDIAN1_STANCE, 400));
    // This walk flips the lead just as the other does, from 0 to 1, but ends in stance sequence 3
    // where the rightward one ends in 2.
    EXPECT_EQ(b->work[GUARDIAN1_WORK_LEAD], 1);
    EXPECT_EQ(b->anim_seq, 3);
    EXPECT_TRUE(heard(17, -42.5f));
    EXPECT_TRUE(heard(139, -142.5f));
}

// The landings' rocks: n from the draw before its final modulo, spread over
// cells of 600 / n from the right, all at the top of the screen.
TEST_F(Guardian1Test, LandingsDropRocksSpreadAcrossTheScreen)
{
    for (bool heavy : {true, false})
        for (uint32_t seed : {1u, 77u, 4242u, 30000u}) {
            SCOPED_TRACE(testing::Message() << (heavy ? "heavy " : "light ") << seed);
            Task* b = fighting();
            // The scroll makes the rocks' places checkable: x and y must both have it added.
            bench.scroll_to(30.0f, 10.0f);
            // Rocks from the landing of the emergence may still be around and would be counted
            // with the new ones.
            for (Task* t : ObjectBench::made_by(guardian1_debris_create))
                task_kill_with_destroy(t);
            // The same seed is set twice. First the test makes the draws itself to work out the
            // positions, then the landing makes them for real, so both must draw in the same
            // order.
            bench.seed(seed);
            const int32_t v = rng_hash_mod(rng_next(), 32767);
            // The low bits of the draw give the count: 3 to 6 rocks for a heavy landing, 1 or 2
            // for a light one.
            const int32_t n = heavy ? 3 + (v & 3) : 1 + (v & 1);
            const int32_t c = 600 / n;
            std::vector<float> expected;
            for (int32_t k = n; k >= 1; k--) {
                // Cells run from the right, and the offset is a whole percentage of the cell in
                // integer arithmetic. With n 4 the cell is 150: for k 4 and a draw of 50 the rock
                // is at 30 + 20 + 600 + 75, or 725.
                expected.push_back(30.0f + 20.0f + float(k * c) + float(rng_below(101) * c / 100));
                // These results are thrown away, but the draws have to be made: each rock takes
                // three more before the next one's position is drawn.
                for (int look : {101, 9, 10})  // the rock's wait, look and spin
                    rng_below(look);
            }
            bench.seed(seed);
            if (heavy)
                guardian1_heavy_landing(b);
            else
                guardian1_light_landing(b);
            std::vector<Task*> rocks = ObjectBench::made_by(guardian1_debris_create);
            ASSERT_EQ(rocks.size(), size_t(n));
            // Sorted into the order of making, which is the order in which the expected positions
            // were filled.
            std::sort(rocks.begin(), rocks.end(), [](Task* a, Task* z) { return a->serial < z->serial; });
            for (size_t i = 0; i < rocks.size(); i++) {
                EXPECT_FLOAT_EQ(rocks[i]->x, expected[i]) << i;
                EXPECT_FLOAT_EQ(rocks[i]->y, 10.0f + 40.0f);
                EXPECT_EQ(rocks[i]->ints[0], 0) << "a rock";
                EXPECT_EQ(rocks[i]->ints[1], 2) << "p13";
                EXPECT_EQ(rocks[i]->ints[2], 2) << "p14";
            }
            kill(b);
            // The scroll goes back to zero so that the next body is made under the same conditions
            // as the first.
            bench.scroll_to(0.0f, 0.0f);
        }
}

TEST_F(Guardian1Test, TheSlamDebrisFliesUpAndSlightlyRight)
{
    Task* b = fighting();
    for (Task* t : ObjectBench::made_by(guardian1_debris_create))
        task_kill_with_destroy(t);
    AnimPartState fist{};
    // The fist's position is relative to the body, so the pieces must appear at the sum of the
    // two.
    fist.x = 50.0f;
    fist.y = 300.0f;
    guardian1_slam_debris(&fist, b, 9);
    const std::vector<Task*> pieces = ObjectBench::made_by(guardian1_debris_create);
    ASSERT_EQ(pieces.size(), 4u);
    for (Task* p : pieces) {
        EXPECT_FLOAT_EQ(p->x, b->x + 50.0f);
        EXPECT_FLOAT_EQ(p->y, b->y + 300.0f);
        EXPECT_EQ(p->ints[0], 1);
        // The second value is p13 of the body and the third the 9 passed in, so that one must come
        // from the call and not from the parameters.
        EXPECT_EQ(p->ints[1], 2);
        EXPECT_EQ(p->ints[2], 9);
        // Screen y grows downwards, so a piece flying up has a negative angle, and 360 is added to
        // it: straight up is 270. The range from 285 to 315 is thus 15 to 45 degrees to the right
        // of straight up, with a hundredth left for rounding.
        const float a = std::atan2(p->floats[1], p->floats[0]) * 180.0f / 3.14159265f + 360.0f;
        EXPECT_GE(a, 284.99f);
        EXPECT_LE(a, 315.01f);
        EXPECT_NEAR(std::hypot(p->floats[0], p->floats[1]), 5.0f, 1e-4f);
    }
}

// The slam: the arm lies on the floor at key 4 with its landing effects and
// pieces, and the slam ends in the stance of lead 0's walk.
TEST_F(Guardian1Test, TheSlamDrivesTheLeftArmAndEndsInTheStance)
{
    Task* b = fighting();
    b->work[GUARDIAN1_WORK_LAST] = 0;
    decide_now(b, 100.0f, 100.0f);  // middle, lead 0, phase 0, near: the short slam
    ASSERT_EQ(b->state, GUARDIAN1_SLAM_SHORT);
    Task* arm = limb(b, GUARDIAN1_PTR_ARM_LEFT);
    EXPECT_EQ(arm->state, GUARDIAN1_ARM_SLAM);
    EXPECT_TRUE(heard(94, -75.0f));
    bench.sounds.clear();
    // Body and arm are separate models that must stay in step: when the body reaches key 4, the
    // arm has to be at key 4 as well.
    for (int f = 0; f < 400 && model(b)->key < 4; f++)
        bench.step();
    ASSERT_EQ(model(b)->key, 4);
    EXPECT_EQ(guardian1_limb_model(arm)->key, 4);
    EXPECT_TRUE(heard(83, -37.5f));
    EXPECT_TRUE(heard(139, -157.5f));
    EXPECT_TRUE(heard(17, 0.0f));
    ASSERT_TRUE(run_to(b, GUARDIAN1_STANCE, 1000));
    // The arm is handed back to its ordinary fight state along with the body's return to the
    // stance; left in the slam it would go on using the slam's boxes.
    EXPECT_EQ(arm->state, GUARDIAN1_LIMB_FIGHT);
    EXPECT_EQ(b->anim_seq, 1);
}

// The armoured phases hold life at p7; a blow in phase 2 comes off life and the
// last one runs the defeat lock.
TEST_F(Guardian1Test, TheAfterHitClampsLifeInTheArmourAndTriggersTheDefeatInPhase2)
{
    Task* b = fighting({2, 12, 4, 0, 4, 30, 2, 5, 80, 0, 4, 2781, 1, 2, 2});
    bench.sounds.clear();
    // Life is 12 and p7 is 5: a blow of 10 would leave 2, so life is held at 5 and phase 1 begins.
    hit(b, 10);
    EXPECT_EQ(b->life, 5);
    EXPECT_EQ(b->work[GUARDIAN1_WORK_PHASE], 1);
    EXPECT_EQ(b->work[GUARDIAN1_WORK_FLASH], 255);
    EXPECT_TRUE(heard(8, 0.0f));
    bench.sounds.clear();
    hit(b, 3);
    EXPECT_EQ(b->life, 5) << "phase 1 still clamps";
    EXPECT_TRUE(heard(8, 0.0f));
    EXPECT_EQ(b->work[GUARDIAN1_WORK_DEFEAT], 0);

    // Here 40 less 3 is 37, still above p7, so the phase stays 0 and another sound is heard than
    // at the clamp.
    Task* c = fighting({2, 40, 4, 0, 4, 30, 2, 5});
    bench.sounds.clear();
    hit(c, 3);
    EXPECT_EQ(c->life, 37);
    EXPECT_EQ(c->work[GUARDIAN1_WORK_PHASE], 0);
    EXPECT_TRUE(heard(105, 0.0f));
    EXPECT_EQ(c->sprite.corner_colours[0][0], 0) << "the armour flashes the plate, not the body";
    // A pass without damage lets the flash fade: 240 is 15 below the 255 that a blow sets.
    hit(c, 0);
    EXPECT_EQ(c->work[GUARDIAN1_WORK_FLASH], 240);

    c->work[GUARDIAN1_WORK_PHASE] = 2;
    bench.sounds.clear();
    hit(c, 7);
    EXPECT_EQ(c->life, 30);
    EXPECT_EQ(c->sprite.corner_colours[0][0], 255);
    EXPECT_TRUE(heard(19, 0.0f));
    c->sprite.corner_colours[0][0] = 0;
    bench.sounds.clear();
    // Exactly the life that is left, so reaching zero is enough and life need not fall below it.
    hit(c, 30);
    EXPECT_EQ(c->life, 0);
    EXPECT_TRUE(heard(134, 0.0f));
    // The reverse of what creation does: the scene and menu flags are set and the input mask is
    // cleared, so the player cannot act while the defeat plays.
    EXPECT_NE(flag_words[2] & ACTION_FW2_SCENE, 0u);
    EXPECT_NE(flag_words[1] & ACTION_FW1_NO_MENU, 0u);
    EXPECT_NE(flag_words[3] & ACTION_FW3_NO_BODY_BOX, 0u);
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_EQ(*slow_motion_frames, 50);
    EXPECT_EQ(c->work[GUARDIAN1_WORK_DEFEAT], 1);
    bench.sounds.clear();
    // A second blow after the defeat must be ignored as a whole, or the defeat sound and the lock
    // would start again.
    hit(c, 5);
    EXPECT_EQ(c->life, 0) << "no more damage once beaten";
    EXPECT_FALSE(heard(134, 0.0f));

    // No damage, a weapon on the armour: the clink.
    Task* d = fighting();
    bench.sounds.clear();
    // Called directly and not through hit(), since that helper clears attack_hit before it runs
    // the after-hit.
    d->attack_hit = 1;
    guardian1_hit(d);
    EXPECT_TRUE(heard(7, 0.0f));
}

TEST_F(Guardian1Test, TheDefeatRequestStopsTheBoxesAndStartsTheDyingPose)
{
    Task* b = fighting();
    // The state in which the last blow leaves the body, set by hand: the request, no life and the
    // slow motion at 50. A single update must then do the rest.
    b->work[GUARDIAN1_WORK_DEFEAT] = 1;
    b->life = 0;
    *slow_motion_frames = 50;
    guardian1_update(b);
    EXPECT_EQ(*slow_motion_frames, 1);
    EXPECT_EQ(b->state, GUARDIAN1_DYING) << "state 8 runs in the same update and leads on at once";
    // Without these functions the body adds no more boxes, and the limbs neither add boxes nor
    // take hits, so the dying guardian cannot hurt the player.
    EXPECT_EQ(b->post_update_fn, nullptr);
    for (int slot : {GUARDIAN1_PTR_ARM_LEFT, GUARDIAN1_PTR_LEG_LEFT, GUARDIAN1_PTR_LEG_RIGHT}) {
        EXPECT_EQ(limb(b, slot)->post_update_fn, nullptr) << slot;
        EXPECT_EQ(limb(b, slot)->after_hit_fn, nullptr) << slot;
    }
    EXPECT_NE(limb(b, GUARDIAN1_PTR_ARM_WEAPON), nullptr);
}

// The phase change, from the stance only: the plate falls and turns, lands on
// row 440, the core opens 30 frames later, the weapon shatters at 30 more, and
// after 60 the new tempo holds.
TEST_F(Guardian1Test, ThePhaseChangeStartsInTheStanceAndChangesTheTempo)
{
    // With p8 at 80 the tempo after the change is 80 percent of the old one; with 0 it stays as it
    // was.
    for (int32_t p8 : {80, 0}) {
        SCOPED_TRACE(p8);
        Task* b = fighting({2, 40, 4, 0, 4, 30, 2, 20, p8});
        decide_now(b, 10.0f, 100.0f);  // a rightward walk
        ASSERT_EQ(b->state, GUARDIAN1_WALK_RIGHT);
        // The phase is raised in the middle of the walk to show that the change waits: three more
        // frames of walking, then the landing, then the stance, where it starts.
        b->work[GUARDIAN1_WORK_PHASE] = 1;
        bench.step(3);
        EXPECT_EQ(b->state, GUARDIAN1_WALK_RIGHT) << "never during a walk";
        ASSERT_TRUE(run_to(b, GUARDIAN1_PHASE_CHANGE, 600));
        EXPECT_EQ(b->work[GUARDIAN1_WORK_LAST], 0);
        const AnimPartState* plate = model(b)->parts_by_id[GUARDIAN1_PART_PLATE];
        const float start_y = b->floats[GUARDIAN1_FLOAT_PLATE_Y];
        EXPECT_FLOAT_EQ(start_y, b->y + plate->y);
        // The test's own model of the fall: 0.25 faster each frame up to 8, turning by 0.75 as
        // long as the angle is below 70. The turn stops in the frame that crosses row 440.
        float y = start_y, v = 0.0f, angle = plate->angle;
        int frames = 0;
        // During the change the last-action value stays 0 while the plate falls, and its leaving 0
        // marks the landing.
        while (b->work[GUARDIAN1_WORK_LAST] == 0 && frames < 200) {
            bench.step();
            frames++;
            v = std::min(v + 0.25f, 8.0f);
            y += v;
            if (y <= 440.0f && angle < 70.0f)
                angle += 0.75f;
            // Not compared in the landing frame, where the test's row has run past the line while
            // the plate has been set on 440.
            if (b->work[GUARDIAN1_WORK_LAST] == 0) {
                ASSERT_FLOAT_EQ(b->floats[GUARDIAN1_FLOAT_PLATE_Y], y) << frames;
                ASSERT_FLOAT_EQ(plate->angle, angle) << frames;
            }
        }
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN1_FLOAT_PLATE_Y], 440.0f);
        EXPECT_EQ(b->work[GUARDIAN1_WORK_PHASE], 1);
        // One step more than the 30 frames of the wait, so that the step that acts on its end has
        // run as well.
        bench.step(31);
        EXPECT_EQ(b->work[GUARDIAN1_WORK_PHASE], 2);
        Task* arml = limb(b, GUARDIAN1_PTR_ARM_LEFT);
        Task* armr = limb(b, GUARDIAN1_PTR_ARM_WEAPON);
        EXPECT_EQ(arml->work[GUARDIAN1_LIMB_WORK_PHASE], 1);
        EXPECT_EQ(armr->work[GUARDIAN1_LIMB_WORK_PHASE], 1);
        bench.step(30);
        EXPECT_EQ(armr->work[GUARDIAN1_LIMB_WORK_PHASE], 2) << "the weapon shattered";
        bench.step(31);
        EXPECT_EQ(b->state, GUARDIAN1_STANCE);
        EXPECT_EQ(b->work[GUARDIAN1_WORK_LAST], 6);
        const float tempo = p8 > 0 ? 0.8f : 1.0f;
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN1_FLOAT_TEMPO], tempo);
        // The idle time is cut to whole frames: 60 at tempo 0.8 is 48.
        EXPECT_EQ(b->work[GUARDIAN1_WORK_IDLE], int32_t(std::trunc(60.0f * tempo)));
        EXPECT_EQ(armr->anim_seq, 8);
        EXPECT_EQ(armr->state, GUARDIAN1_ARMR_CANNON);
        EXPECT_FLOAT_EQ(armr->floats[GUARDIAN1_LIMB_FLOAT_TEMPO], tempo);
        kill(b);
    }
}

}  // namespace

namespace {

// With the room's pool full the limbs are the inert record: the body keeps none
// of them, fights on without them and waits on none.
TEST_F(Guardian1Test, LimbsThePoolCouldNotGiveAreDrivenWithoutEffect)
{
    // Must come before make(), as the limbs ask the pool for their records while the body is being
    // created.
    ObjectBench::fill_screen_slots();
    Task* b = make();
    for (int slot = GUARDIAN1_PTR_ARM_LEFT; slot <= GUARDIAN1_PTR_LEG_RIGHT; slot++)
        EXPECT_EQ(limb(b, slot), nullptr) << slot;
    ASSERT_TRUE(run_to(b, GUARDIAN1_STANCE, 600));
    decide_now(b, 100.0f, 100.0f);  // a slam without its arm
    ASSERT_EQ(b->state, GUARDIAN1_SLAM_SHORT);
    // The slam is timed by the body's own model, so it ends although no arm takes part.
    ASSERT_TRUE(run_to(b, GUARDIAN1_STANCE, 1000));
    // run_to() looks at the state alone. The model may still have to switch to the stance's
    // sequence, and fighting() waits for the same thing before it hands over the body.
    for (int f = 0; f < 200 && model(b)->sequence != b->anim_seq; f++)
        bench.step();
    // Lead 1 after a rightward walk, at the far right in phase 0, is the table row that gives the
    // weapon attack.
    b->work[GUARDIAN1_WORK_LEAD] = 1;
    b->work[GUARDIAN1_WORK_LAST] = 1;
    decide_now(b, 230.0f, 100.0f);  // the weapon attack, with no weapon arm to wait on
    ASSERT_EQ(b->state, GUARDIAN1_WEAPON_ATTACK);
    // The attack normally involves the weapon arm; with none there, the body must still find its
    // way back to the stance and not wait for ever.
    EXPECT_TRUE(run_to(b, GUARDIAN1_STANCE, 1000));
}

}  // namespace
