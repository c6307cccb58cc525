// The last form's attack stance: settling each spent life, the entry with the
// first life orb, the choice of the next attack, the shots each attack fires
// with their argument lists, and the fast shot's sweep.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particle_orb.h"
#include "effects/shots.h"
#include "guardians/guardian1/shot.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"
#include "render/anim.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;

// Most tests here take a form from stance(), place it with stand(), fix its body with pose() and
// then call the attack update directly, so each call is exactly one frame of the form and no other
// task runs in between.
struct Guardian8StanceTest : Guardian8Test {
    Task* c = nullptr;

    // A form that has spent its first life: in the stance's state 0, step 0.
    // The controller's p15..p22 are 15..22, the later lives p14 10.
    Task* stance()
    {
        // Giving p15 to p22 their own index as value lets a shot's integers show which parameter
        // they came from: a 17 can be traced to p17.
        std::vector<int32_t> params = gate();
        for (int i = 15; i <= 22; i++)
            params[size_t(i)] = i;
        c = controller(params);
        // The controller is put straight into the last form's state and made its own child, with
        // matching serials, so the earlier forms need not be played through.
        c->state = GUARDIAN8_LAST_FORM;
        c->ptrs[GUARDIAN8_PTR_FIRST] = c->ptrs[GUARDIAN8_PTR_CHILD] = c;
        c->work[GUARDIAN8_WORK_FIRST_SERIAL] = c->work[GUARDIAN8_WORK_CHILD_SERIAL] = int32_t(c->serial);
        Task* f = bench.spawn(10, guardian8_last_form_create, {.ptrs = {c}, .x = 320.0f, .y = 240.0f});
        if (!run_to(f, 2, 400))
            return nullptr;
        Task* p = static_cast<Task*>(f->ptrs[GUARDIAN8_LAST_PTR_PROXY]);
        // Damage equal to the whole life spends one life in a single hit. It is zeroed afterwards
        // so that later frames do not take the same hit again.
        p->damage = f->life;
        guardian8_last_form_hit(f);
        p->damage = 0;
        // The hit must have handed the form over to the attack update. Null tells the caller that
        // the setup failed, and each test asserts on it before going on.
        return f->update_fn == guardian8_last_form_attack_update ? f : nullptr;
    }
    // The body at the sequence and key, holding it for `hold` frames.
    static void pose(Task* f, uint16_t sequence, uint16_t key, uint16_t hold = 100)
    {
        AnimInstance* b = guardian8_form_body(f);
        guardian8_form_sequence(b, sequence, key);
        // The tween runs at full weight, so the body is already at the key and not on its way
        // there. Hold and counter then decide how long it stays.
        anim_tween_next_key(b, 1.0f);
        b->hold = hold;
        b->counter = 0;
    }
    // The form standing at the screen point, not hovering, its target where it is.
    static void stand(Task* f, float x, float y)
    {
        f->x = x;
        f->y = y;
        // With the target equal to the position there is no distance left to travel, and with
        // hover and vertical speed at zero the height stays put. Spawn points can then be worked
        // out from x and y alone.
        f->floats[GUARDIAN8_LAST_FLOAT_TX] = x;
        f->floats[GUARDIAN8_LAST_FLOAT_TY] = y;
        f->work[GUARDIAN8_LAST_WORK_HOVER] = 0;
        f->floats[GUARDIAN8_LAST_FLOAT_VY] = 0.0f;
    }
};

TEST_F(Guardian8StanceTest, ASpentLifeSettlesOnlyWithNoOrbPendingAndOpensItsGroupLevel)
{
    Task* f = stance();
    ASSERT_NE(f, nullptr);
    f->state = 2;  // does nothing in this stance
    const struct {
        // The groups open in turn, 1, 2, 0, 1, 2, 0, until the seventh life, which goes to group 2
        // because group 1 stops at level 2.
        int32_t spent;
        int group, level;
    } cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 0, 2}, {4, 1, 2}, {5, 2, 2}, {6, 0, 3}, {7, 2, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.spent);
        // The levels are cleared for each case, so a level written to the wrong group shows as a
        // nonzero value.
        for (int g = 0; g < 3; g++)
            f->work[GUARDIAN8_LAST_WORK_GROUP0 + g] = 0;
        f->work[GUARDIAN8_LAST_WORK_LIVES] = k.spent;
        f->work[GUARDIAN8_LAST_WORK_UNSETTLED] = 1;
        f->work[GUARDIAN8_LAST_WORK_LAST_GROUP] = 2;
        // A pending orb holds the settling back. The first update must leave the count alone, and
        // the second, with the orb arrived, raises it by one.
        f->work[GUARDIAN8_LAST_WORK_PENDING] = 1;
        guardian8_last_form_attack_update(f);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], k.spent) << "not while its orb is on its way";
        f->work[GUARDIAN8_LAST_WORK_PENDING] = 0;
        guardian8_last_form_attack_update(f);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], k.spent + 1);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_UNSETTLED], 0);
        // With the last group at -1 the next pick goes by the number of lives. After the first
        // life the count is 2, which picks group 1, the group just opened.
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LAST_GROUP], -1);
        for (int g = 0; g < 3; g++)
            EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_GROUP0 + g], g == k.group ? k.level : 0) << "group " << g;
        // The unsettled flag is now clear, so a further update must not count the same life twice.
        guardian8_last_form_attack_update(f);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], k.spent + 1) << "once";
    }
}

TEST_F(Guardian8StanceTest, TheFormCallsItsFirstOrbAtTheTopMiddleThenIdlesWithItsTrailAndBoxes)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = stance();
    ASSERT_NE(f, nullptr);
    // Its own updates only, so that the orb is seen before it runs.
    for (int n = 0; n < 600 && f->work[GUARDIAN8_LAST_WORK_STEP] == 0; n++)
        guardian8_last_form_attack_update(f);
    ASSERT_EQ(f->work[GUARDIAN8_LAST_WORK_STEP], 1);
    const std::vector<Task*> orbs = ObjectBench::made_by(guardian8_life_orb_create);
    ASSERT_EQ(orbs.size(), 1u);
    // The first orb has index 0 and carries the form as its pointer. It starts at the middle of
    // the screen, not at the form, which waits at y 160.
    EXPECT_EQ(orbs[0]->ints[0], 0);
    EXPECT_EQ(orbs[0]->ptrs[0], f);
    EXPECT_EQ(orbs[0]->x, 320.0f);
    EXPECT_EQ(orbs[0]->y, 240.0f);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_PENDING], 1);
    EXPECT_EQ(f->x, 320.0f);
    EXPECT_EQ(f->y, 160.0f);
    EXPECT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW], 160.0f);
    EXPECT_EQ(f->post_update_fn, nullptr) << "no boxes while it enters";
    // The orb stand-in arrives at once; the body then turns back into its idle.
    float low = 1e9f, high = -1e9f;
    // From here whole frames run, so the orb acts as well and can clear the pending mark that
    // holds the form in its entry.
    for (int n = 0; n < 300 && f->state == 0; n++) {
        bench.step();
        low = std::min(low, f->y);
        high = std::max(high, f->y);
    }
    ASSERT_EQ(f->state, 1);
    EXPECT_GE(low, 160.0f - 8.0f) << "hovering between 160 and 190, with the turn's overshoot";
    EXPECT_LE(high, 190.0f + 8.0f);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_TRAIL], 1);
    EXPECT_EQ(f->post_update_fn, guardian8_last_form_post_update);
    // Entering the idle moves the hover band down, its low value going from 160 to 270.
    EXPECT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW], 270.0f);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], 1) << "the first orb settles no life";
}

// The pick after the idle frames, by the last group, the draw of ten, the
// lives spent and the group levels; the attack's target and base sequence.
TEST_F(Guardian8StanceTest, TheNextAttackGoesByTheLastGroupTheDrawAndTheLevels)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = stance();
    ASSERT_NE(f, nullptr);
    // In these cases the state is the group plus three times its level: group 1 at level 2 gives 1
    // + 6 = 7. Group 2 at level 3 is the exception, being 10 and not 11, as group 1 has no third
    // attack. A group at level 0, or group 1 at level 3, gives no attack and the pick is skipped.
    const struct {
        const char* name;
        int32_t last, spent, l0, l1, l2;
        int r;
        float player_x;  // the player's screen x (px = x + 20)
        int32_t state;   // 1: skipped
        // In states 4 and 5 the form goes to the far side of the screen from the player: for state
        // 5 a player at 250 + 20 = 270 sends it to 570, and one at 420 sends it to 120.
        float tx, ty;
        int32_t base;
    } cases[] = {
        {"none, lives 1: group 0", -1, 1, 1, 0, 0, 5, 400, 3, 300, 400, 8},
        {"none, lives 2: group 1", -1, 2, 1, 1, 0, 5, 100, 4, 580, 380, 8},
        {"none, lives 3: group 2", -1, 3, 1, 1, 1, 5, 400, 5, 120, 280, 10},
        {"none past 8 lives: from group 0's rules", -1, 9, 3, 2, 3, 2, 400, 7, 290, 400, 14},
        {"last 0, lives 2: group 1", 0, 2, 1, 1, 0, 0, 400, 4, 60, 380, 8},
        {"last 0, r 4: group 1 open", 0, 5, 2, 1, 1, 4, 400, 4, 60, 380, 8},
        {"last 0, r 4: group 1 shut, 2", 0, 5, 2, 0, 1, 4, 250, 5, 570, 280, 10},
        {"last 0, r 3: group 2 first", 0, 6, 2, 2, 2, 3, 400, 8, 320, 100, 16},
        {"last 0, r 3: nothing else open, 0", 0, 6, 2, 0, 0, 3, 400, 6, 220, 210, 12},
        {"last 1, lives 2: group 0", 1, 2, 1, 1, 0, 5, 400, 3, 300, 400, 8},
        {"last 1, r 0: group 2", 1, 6, 3, 2, 3, 0, 400, 10, 250, 400, 16},
        {"last 1, r 2: group 0", 1, 8, 3, 2, 3, 2, 100, 9, 400, 400, 12},
        {"last 2, r 9: group 0 shut, 1 at level 3 has none", 2, 5, 0, 3, 2, 9, 400, 1, 0, 0, 0},
        {"last 2, r 5: group 1", 2, 5, 2, 2, 2, 5, 100, 7, 160, 240, 14},
        {"a group at level 0 is skipped", -1, 4, 0, 1, 1, 5, 400, 1, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case starts from x 320, so the dash sequence depends on the target alone: 3 when
        // it lies to the right, 2 when it lies to the left or straight above, as with the target
        // 320 of state 8.
        stand(f, 320.0f, 240.0f);
        f->state = 1;
        pose(f, 1, 0);
        f->work[GUARDIAN8_LAST_WORK_LIVES] = k.spent;
        f->work[GUARDIAN8_LAST_WORK_LAST_GROUP] = k.last;
        f->work[GUARDIAN8_LAST_WORK_GROUP0] = k.l0;
        f->work[GUARDIAN8_LAST_WORK_GROUP1] = k.l1;
        f->work[GUARDIAN8_LAST_WORK_GROUP2] = k.l2;
        // The frame counter already equals the idle length, so this one update ends the idle and
        // makes the pick.
        f->work[GUARDIAN8_LAST_WORK_FRAMES] = f->work[GUARDIAN8_LAST_WORK_IDLE] = 10;
        f->floats[GUARDIAN8_LAST_FLOAT_TX] = 100.0f;  // a skipped pick keeps the old target
        bench.player_move(k.player_x, 392.0f);
        // The seed is searched for so that a draw out of ten gives r. Without it the groups chosen
        // by chance could not be pinned.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, k.r)));
        bench.sounds.clear();
        guardian8_last_form_attack_update(f);
        EXPECT_EQ(f->state, k.state);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_FRAMES], 0);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_HOVER], 0) << "hover off, even when skipped";
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_STEP], 0);
        EXPECT_EQ(bench.sound_ids(), (std::vector<int>{156, 98})) << "the dash";
        // A skipped pick still dashes, to the target left at 100, and forgets the last group, so
        // the following pick goes by the lives again.
        if (k.state == 1) {
            EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LAST_GROUP], -1);
            EXPECT_EQ(f->anim_seq, 2) << "toward the old target, left";
            continue;
        }
        EXPECT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_TX], k.tx);
        EXPECT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_TY], k.ty);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_BASE_SEQUENCE], k.base);
        EXPECT_EQ(f->anim_seq, k.tx > 320.0f ? 3 : 2);
    }
    // No player: nothing is picked and the form idles on.
    stand(f, 320.0f, 240.0f);
    f->state = 1;
    // Hover is switched on first, so its staying on proves that the update left before the pick,
    // which would have turned it off.
    f->work[GUARDIAN8_LAST_WORK_HOVER] = 1;
    f->work[GUARDIAN8_LAST_WORK_FRAMES] = 10;
    bench.player_forget();
    bench.sounds.clear();
    guardian8_last_form_attack_update(f);
    EXPECT_EQ(f->state, 1);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_HOVER], 1);
    EXPECT_TRUE(bench.sound_ids().empty());
}

// Each attack's shot, fired from the key-1 hold, pinned against its creator's
// contract.
TEST_F(Guardian8StanceTest, EachAttackFiresItsShotWithTheArgumentsOfItsContract)
{
    // The vertical scroll is 100 so that screen and world heights differ. The floor strikes are
    // expected at 100 + 440 = 540, while the other listed points follow the form.
    bench.scroll_to(0.0f, 100.0f);
    Task* f = stance();
    ASSERT_NE(f, nullptr);
    const float x = 300.0f, y = 350.0f;
    // Each attack passes on the parameter numbered 12 above its state: state 3 gives 15 and state
    // 10 gives 22. A shot that took its neighbour's parameter would be off by one.
    const struct {
        const char* name;
        int32_t state;
        uint16_t sequence;
        int32_t timer;
        TaskFn creator;
        int16_t list;
        std::vector<int32_t> ints;
        float sx, sy;  // spawn point, NAN when the object places itself
    } cases[] = {
        {"orb volley", 3, 8, 2, shot_growing_orb_create, 10, {0, 2, 15, 0}, x + 5.0f * std::cos(160.0f * PI / 180.0f),
         y - 80.0f + 5.0f * std::sin(160.0f * PI / 180.0f)},
        {"hand shots", 4, 9, 0, guardian1_shot_create, 10, {2, 16, 1, 0}, x + 18.0f, std::trunc(y - 70.0f)},
        {"ground shots", 5, 11, 0, guardian8_ground_shot_create, 10, {2, 17, 0}, x + 18.0f, y - 30.0f},
        {"particle orb", 6, 12, 0, shot_particle_orb_create, 10, {2, 18, 0, 0, 0}, NAN, NAN},
        {"fast-shot sweep", 7, 15, 0, guardian8_fast_shot_create, 10, {0, 19}, x + 50.0f, std::trunc(y - 50.0f)},
        {"lead shots", 8, 16, 1, guardian5_shot_create, 15, {0, 2, 20, 20}, x, y - 80.0f},
        {"floor strikes", 9, 13, 0, guardian8_strike_pattern_create, 10, {0, 21}, x, 100.0f + 440.0f},
        {"scatter shots", 10, 17, 0, guardian7_scatter_shot_create, 15, {4, 22, 1}, x, y - 80.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        stand(f, x, y);
        f->state = k.state;
        f->anim_seq = k.sequence;
        // The base is the even, leftward sequence and the odd one above it is the rightward swing:
        // 9 gives 8 and 15 gives 14. Clearing the low bit recovers the base from either.
        f->work[GUARDIAN8_LAST_WORK_BASE_SEQUENCE] = k.sequence & ~1;
        // States 3 and 4 fire in step 1 and the later attacks in step 4, so the form is dropped
        // directly into its firing step.
        f->work[GUARDIAN8_LAST_WORK_STEP] = k.state <= 4 ? 1 : 4;
        f->work[GUARDIAN8_LAST_WORK_FRAMES] = k.timer;
        f->work[GUARDIAN8_LAST_WORK_LIVES] = 3;
        pose(f, k.sequence, 1);
        guardian8_last_form_attack_update(f);
        const std::vector<Task*> made = ObjectBench::made_by(k.creator);
        ASSERT_EQ(made.size(), 1u);
        Task* s = made[0];
        EXPECT_EQ(s->list, k.list);
        for (size_t i = 0; i < k.ints.size(); i++)
            EXPECT_EQ(s->ints[i], k.ints[i]) << "int " << i;
        if (!std::isnan(k.sx)) {
            EXPECT_NEAR(s->x, k.sx, 1e-3f);
            EXPECT_NEAR(s->y, k.sy, 1e-3f);
        }
        // For these three creators the pointer is left unchecked; the others must be given the
        // form itself.
        if (k.creator != shot_growing_orb_create && k.creator != guardian8_ground_shot_create &&
            k.creator != guardian8_fast_shot_create)
            EXPECT_EQ(s->ptrs[0], f) << "the form as pointer";
        if (k.creator == shot_particle_orb_create) {
            EXPECT_EQ(s->floats[0], 0.0f);
            EXPECT_EQ(s->floats[1], -80.0f);
        }
        // The creator may turn the heading by up to two degrees, so the angle is compared with
        // that margin and not exactly.
        if (k.creator == shot_growing_orb_create)
            EXPECT_NEAR(s->floats[0], 160.0f * PI / 180.0f, 2.0f * PI / 180.0f) << "jittered by its creator";
        // At heading 0 the whole speed lies along x, so the horizontal component is the full 20.
        if (k.creator == guardian8_fast_shot_create)
            EXPECT_NEAR(s->floats[0], 20.0f, 1e-4f) << "heading 0 from the right-hand swing";
        // The shots are killed and their slots swept before the next case, so that the count of
        // one is not spoiled by leftovers.
        for (Task* t : ObjectBench::made_by(k.creator))
            task_kill_with_destroy(t);
        slot_sweep();
    }
}

TEST_F(Guardian8StanceTest, GroundShotsAimAtThePlayerWithinTheSwingsRangeAndFanOut)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = stance();
    ASSERT_NE(f, nullptr);
    // The aim runs from the muzzle, 18 to the swing's side and 30 above the form, to a point 20
    // right of and 20 below the player's corner. Angles grow downward on screen, with 90 straight
    // down. The left swing may not aim below 120 nor the right one above 60.
    const struct {
        const char* name;
        uint16_t sequence;
        float player_x, player_y;  // screen corner of its box
        float aim;
        float second, third;  // offsets of the shots at 25 and 50
    } cases[] = {
        // From (282, 270) in sequence 10: the player straight below aims at 90,
        // raised to 120.
        {"left swing, raised to 120", 10, 262.0f, 400.0f, 120.0f, -30.0f, 30.0f},
        // From (318, 270) to (560, 290): a little below the horizon, left alone.
        {"right swing, low", 11, 540.0f, 270.0f, std::atan2(20.0f, 242.0f) * 180.0f / PI, 30.0f, -30.0f},
        {"right swing, player below: 60", 11, 298.0f, 400.0f, 60.0f, 30.0f, -30.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        stand(f, 300.0f, 300.0f);
        f->state = 5;
        f->anim_seq = k.sequence;
        f->work[GUARDIAN8_LAST_WORK_BASE_SEQUENCE] = 10;
        f->work[GUARDIAN8_LAST_WORK_STEP] = 4;
        f->work[GUARDIAN8_LAST_WORK_FRAMES] = 0;
        bench.player_move(k.player_x, k.player_y);
        // The hold of 200 outlasts the 51 updates, so the body does not leave the firing key
        // before the third shot.
        pose(f, k.sequence, 1, 200);
        std::vector<float> headings;
        for (int n = 0; n <= 50; n++) {
            guardian8_last_form_attack_update(f);
            for (Task* s : ObjectBench::made_by(guardian8_ground_shot_create)) {
                EXPECT_TRUE(n == 0 || n == 25 || n == 50) << n;
                float h = std::atan2(s->floats[1], s->floats[0]) * 180.0f / PI;
                // Headings are brought into 0 to 360 before comparing. The low right-hand shot
                // aims at about 4.7, so its third shot at 30 less comes out near 334.7.
                headings.push_back(h < 0.0f ? h + 360.0f : h);
                // Each shot is removed as soon as its heading is noted, so the next pass finds new
                // ones only.
                task_kill_with_destroy(s);
            }
            slot_sweep();
        }
        ASSERT_EQ(headings.size(), 3u);
        EXPECT_NEAR(f->floats[GUARDIAN8_LAST_FLOAT_AIM], k.aim, 1e-3f);
        EXPECT_NEAR(headings[0], k.aim, 1e-3f);
        EXPECT_NEAR(headings[1], std::fmod(k.aim + k.second + 360.0f, 360.0f), 1e-3f);
        EXPECT_NEAR(headings[2], std::fmod(k.aim + k.third + 360.0f, 360.0f), 1e-3f);
    }
}

TEST_F(Guardian8StanceTest, TheFastSweepBendsOnlyLateAndFromHighUp)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = stance();
    ASSERT_NE(f, nullptr);
    // The bend needs both conditions: seven lives, since six is too few, and a target high on the
    // screen, since 240 bends and 300 does not, even with eight lives.
    const struct {
        const char* name;
        int32_t spent;
        float target_y;
        uint16_t sequence;
        bool bends;
    } cases[] = {
        {"seven lives, from high up, leftward", 7, 240.0f, 14, true},
        {"seven lives, from high up, rightward", 7, 240.0f, 15, true},
        {"six lives", 6, 240.0f, 14, false},
        {"from low down", 8, 300.0f, 14, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        stand(f, 300.0f, k.target_y);
        f->state = 7;
        f->anim_seq = k.sequence;
        f->work[GUARDIAN8_LAST_WORK_BASE_SEQUENCE] = 14;
        f->work[GUARDIAN8_LAST_WORK_STEP] = 4;
        f->work[GUARDIAN8_LAST_WORK_FRAMES] = 0;
        f->work[GUARDIAN8_LAST_WORK_LIVES] = k.spent;
        // The aim starts at 0, so on the leftward swing the first update has to set it to 180
        // itself.
        f->floats[GUARDIAN8_LAST_FLOAT_AIM] = 0.0f;
        pose(f, k.sequence, 1, 200);
        const bool left = k.sequence == 14;
        const float straight = left ? 180.0f : 0.0f, toward = left ? 120.0f : 60.0f;
        float h = 0.0f;
        int shots = 0;
        for (int n = 1; n <= 85; n++) {
            guardian8_last_form_attack_update(f);
            for (Task* s : ObjectBench::made_by(guardian8_fast_shot_create)) {
                shots++;
                task_kill_with_destroy(s);
            }
            slot_sweep();
            // One shot leaves in each of updates 1 to 79. After that the counter runs on but
            // nothing more is fired.
            if (n > 79) {
                EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_FRAMES], n) << "no shot past 79";
                continue;
            }
            // From update 20 on the aim closes 0.025 of the gap to its goal each frame. Rightward
            // it goes from 0 to 1.5, then to 2.9625; leftward it starts at 180 and first falls to
            // 178.5.
            h = k.bends && n >= 20 ? h + (toward - h) * 0.025f : straight;
            ASSERT_NEAR(f->floats[GUARDIAN8_LAST_FLOAT_AIM], h, 1e-3f) << n;
        }
        EXPECT_EQ(shots, 79);
    }
}

}  // namespace

namespace {

// Lives spent between attacks, two attacks a life: each life's new level shows
// its attack, so that by the ninth life every attack has been made.
TEST_F(Guardian8StanceTest, NineLivesOpenEveryAttackOfTheThreeGroups)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = stance();
    ASSERT_NE(f, nullptr);
    Task* p = static_cast<Task*>(f->ptrs[GUARDIAN8_LAST_PTR_PROXY]);
    uint32_t seen = 0;
    int attacks = 0;
    int32_t was = f->state;
    for (int n = 0; n < 40000 && f->work[GUARDIAN8_LAST_WORK_LIVES] < 9; n++) {
        bench.step();
        ASSERT_TRUE(f->active);
        if (f->state != was) {
            // An attack counts when the form comes back from state 3 or higher to the idle. A
            // skipped pick leaves the state at 1 and so adds nothing.
            attacks += was >= 3 && f->state == 1;
            was = f->state;
        }
        seen |= 1u << f->state;
        // The next life is spent only in the idle, after two attacks, with the previous orb
        // arrived and its life settled. That way each level has taken effect before another is
        // opened.
        if (f->state == 1 && attacks >= 2 && f->work[GUARDIAN8_LAST_WORK_PENDING] == 0 &&
            f->work[GUARDIAN8_LAST_WORK_UNSETTLED] == 0) {
            p->damage = f->life;
            guardian8_last_form_hit(f);
            p->damage = 0;
            attacks = 0;
        }
    }
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], 9);
    // Each state seen sets its own bit. The mask has bits 0, 1 and 3 to 10; bit 2 is clear because
    // the form must not enter state 2 in this stance.
    EXPECT_EQ(seen, 0x7FBu) << "entry, idle and the states 3 to 10";
}

}  // namespace
