// The tai-sui, its fragments and its shots: fragments by part and cell, their
// waits by level; the flag that makes the body vulnerable and its green tint;
// weapon and other blows; the gather and fire attack with its reports; the
// shots' draws; the fragments' own launches only at angles below 180, their
// break and re-forming; a fragment fired straight up coming home from the top of
// the screen shown; the defeat's gather (with a full pool too), dying moves,
// drops and sink.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/backbeard.h"
#include "creatures/pattern.h"
#include "creatures/tai_sui.h"
#include "creatures_env.h"
#include "player/drops.h"
#include "render/anim.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "support/tai_sui_model.h"

namespace {

// The body can be hurt once GATE_FLAG has reached the threshold in the last parameter; DEFEAT_FLAG
// is set by the placement's action and shows that the defeat ran it.
constexpr uint16_t GATE_FLAG = 2682, DEFEAT_FLAG = 2683;
constexpr int32_t LIFE = 20, FRAG_HP = 2, SPEED = 1;
constexpr int32_t WEAPON = 8;  // a weapon attack's attacker bits

// Many tests call bench.stop() and SetUp() inside a loop to give each case a new world, so what a
// case relies on, such as the model and the raised gate flag, has to be set here. tai_sui() makes
// the body together with its fragments, and calm() then keeps those from acting alone while
// strike() deals one blow.
struct TaiSuiTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(TAI_SUI_SET, tai_sui_model());
        game_flags[GATE_FLAG] = 1;
    }
    // Level L; F = the gate flag, T = 1.
    Task* tai_sui(int32_t level = 2, float x = 200.0f, float y = 300.0f)
    {
        // The assertions lean on these places, counted from 0: 2 level, 3 life, 4 the value of the
        // contact box, 5 the orb's amount, 6 the fragments' life, 7 the speed, 9 the gate flag and
        // 10 its threshold.
        return bench.place({.type = 78,
                            .params = {1, 3, level, LIFE, 4, 5, FRAG_HP, SPEED, 6, GATE_FLAG, 1},
                            .actions = {{DEFEAT_FLAG, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // The list is built anew at each call, so take it again after a step that may end or add
    // fragments.
    static std::vector<Task*> fragments() { return ObjectBench::made_by(tai_sui_fragment_create); }
    static std::vector<Task*> shots() { return ObjectBench::made_by(tai_sui_shot_create); }
    // The weapon box is there for a single step and then removed, so one call is one blow. The
    // body must be open to blows at that moment.
    void strike(Task* t, int32_t damage, int32_t attribute = WEAPON)
    {
        weapon(t->x + 30, t->y + 45, 20, 20, damage, attribute);
        bench.step();
        weapons_away();
    }
    // Fragments held at home, turned to their targets, out of their own launches.
    static void calm(Task*)
    {
        for (Task* f : fragments()) {
            // Both waits are set about a million frames away, far beyond what the tests step. A
            // gather still reaches calmed fragments.
            f->work[TAI_SUI_FRAG_WORK_LAUNCH_WAIT] = 1 << 20;
            f->work[TAI_SUI_FRAG_WORK_WAIT] = -(1 << 20);
        }
    }
};

TEST_F(TaiSuiTest, FragmentsSitOnItsPartsByKindAndWaitByLevel)
{
    struct Kind {
        float x;
        int32_t kind;
    };
    // 700 and 0 belong to no named cell, and both fall to kind 6.
    for (const Kind& k : {Kind{600, 0}, Kind{620, 1}, Kind{640, 2}, Kind{660, 3}, Kind{730, 4}, Kind{774, 5},
                          Kind{700, 6}, Kind{0, 6}})
        EXPECT_EQ(tai_sui_fragment_kind(k.x), k.kind) << k.x;

    Task* t = tai_sui(2);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(fragments().size(), 21u);
    EXPECT_EQ(t->work[TAI_SUI_WORK_FRAGMENTS], 21);
    // The delay is 20 frames and the return wait 30 for each level below 5: level 2 gives 60 and
    // 90. Levels are held to 0 to 5, so -3 gives 100 and 150 and 9 gives 0 and 0.
    EXPECT_EQ(t->work[TAI_SUI_WORK_DELAY], 60);
    EXPECT_FLOAT_EQ(t->floats[TAI_SUI_FLOAT_TWEEN], 1.0f);
    const AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[TAI_SUI_PTR_MODEL]);
    for (int i = 0; i < 21; i++) {
        const Task* f = fragments()[size_t(i)];
        const AnimPartState* part = m->parts_by_id[TAI_SUI_FIRST_PART + i];
        // A fragment's home is the body's position plus that of its model part, part i carrying
        // fragment i.
        EXPECT_EQ(f->x, t->x + part->x);
        EXPECT_EQ(f->y, t->y + part->y);
        // 21 parts over seven kinds, so each kind occurs three times.
        EXPECT_EQ(f->work[TAI_SUI_FRAG_WORK_KIND], i % 7);
        EXPECT_EQ(f->work[TAI_SUI_FRAG_WORK_ANGLE] % 10, 0);
        EXPECT_EQ(f->life, FRAG_HP);
        EXPECT_EQ(f->work[TAI_SUI_FRAG_WORK_RETURN_WAIT], 90);
        EXPECT_EQ(f->work[TAI_SUI_FRAG_WORK_LAUNCH_WAIT], 120);
        EXPECT_EQ(f->depth, TEST_DEPTH_BASE + 8);
    }
    struct Level {
        int32_t level, delay, return_wait;
    };
    for (const Level& l : {Level{9, 0, 0}, Level{-3, 100, 150}, Level{5, 0, 0}}) {
        SCOPED_TRACE(l.level);
        bench.stop();
        SetUp();
        Task* u = tai_sui(l.level);
        EXPECT_EQ(u->work[TAI_SUI_WORK_DELAY], l.delay);
        EXPECT_EQ(fragments()[0]->work[TAI_SUI_FRAG_WORK_RETURN_WAIT], l.return_wait);
    }
}

TEST_F(TaiSuiTest, APartTheSetLacksMakesNoFragmentAndTheGatherWaitsForThoseMade)
{
    // This model has only parts 13 to 20, which makes 20 - 13 + 1 = 8 fragments.
    bench.anim_set(TAI_SUI_SET, tai_sui_model(13, 20));
    Task* t = tai_sui();
    ASSERT_EQ(fragments().size(), 8u);
    EXPECT_EQ(t->work[TAI_SUI_WORK_FRAGMENTS], 8);
    calm(t);
    // Six is the smallest count that starts the gather, which needs more than 5.
    t->work[TAI_SUI_WORK_STRUCK] = 6;
    bench.step();
    EXPECT_EQ(t->state, TAI_SUI_GATHERING);
    // The body waits for as many reports as it made fragments; waiting for 21 would hold it here
    // for good.
    ASSERT_GT(until_state(t, TAI_SUI_FIRING, 50), 0) << "eight reports are all";
}

TEST_F(TaiSuiTest, BelowTheThresholdItGlowsGreenAndTakesNoBlowsButStillHurts)
{
    game_flags[GATE_FLAG] = 0;
    Task* t = tai_sui();
    // The green grows by 5 a frame: 6 x 5 = 30, then 35.
    bench.step(6);
    EXPECT_EQ(colour(t)[1], 30);
    bench.step();
    EXPECT_EQ(colour(t)[1], 35);
    // Without a body box a weapon has nothing to hit, while the attack box below still hurts the
    // player.
    EXPECT_TRUE(boxes(t, HITBOX_CREATURE_BODY).empty());
    const std::vector<HitBox> contact = boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, 4);
    strike(t, 3);
    EXPECT_EQ(t->life, LIFE);
    // The flag is read while the creature lives, so raising it opens the body again and the green
    // fades out.
    game_flags[GATE_FLAG] = 1;
    bench.step(7);
    EXPECT_EQ(colour(t)[1], 0);
    EXPECT_EQ(boxes(t, HITBOX_CREATURE_BODY).size(), 1u);
    strike(t, 3);
    EXPECT_EQ(t->life, LIFE - 3);
}

// 8, 32 and 128 wound in full, add their damage to the count and flash red, and the extra 0x100
// bit does not matter. Other blows take one life whatever their damage, count nothing and flash
// blue; 8 and 32 together are among these.
TEST_F(TaiSuiTest, WeaponBlowsWoundAndCountOthersTakeOneAndFlashBlue)
{
    struct Case {
        int32_t attribute, damage;
        int32_t lost, counted;
        int channel;
    };
    for (const Case& c : {Case{WEAPON, 3, 3, 3, 0}, Case{32, 2, 2, 2, 0}, Case{128 | 0x100, 2, 2, 2, 0},
                          Case{BENCH_ATTR_MAIN_WEAPON, 4, 1, 0, 2}, Case{8 | 32, 4, 1, 0, 2},
                          Case{bench_attr_subweapon(9), 5, 1, 0, 2}}) {
        SCOPED_TRACE(c.attribute);
        bench.stop();
        SetUp();
        Task* t = tai_sui();
        calm(t);
        bench.step(7);
        strike(t, c.damage, c.attribute);
        EXPECT_EQ(t->life, LIFE - c.lost);
        EXPECT_EQ(t->work[TAI_SUI_WORK_STRUCK], c.counted);
        EXPECT_EQ(colour(t)[c.channel], 255);
        EXPECT_EQ(colour(t)[2 - c.channel], 0) << "one flash";
        EXPECT_EQ(sound_count(CREATURE_SOUND_HURT), 1);
        // The flash loses 15 a frame, from 255 to 240.
        bench.step();
        EXPECT_EQ(colour(t)[c.channel], 240);
    }
}

TEST_F(TaiSuiTest, EnoughWeaponDamageGathersAimsAndFiresThenAllReturn)
{
    Task* t = tai_sui();
    calm(t);
    bench.step(7);
    strike(t, 6);
    // The blow is counted after the body's own update of that frame, so the 6 is first looked at
    // in the next step. That step is the one inside the second strike.
    EXPECT_EQ(t->state, TAI_SUI_ACTIVE) << "more than 5 needed";
    strike(t, 1);
    EXPECT_EQ(t->state, TAI_SUI_GATHERING);
    EXPECT_EQ(t->work[TAI_SUI_WORK_MODE], TAI_SUI_GATHER);
    // The fragments take up the gather from the body's mode one frame after it is set.
    bench.step();
    for (Task* f : fragments())
        EXPECT_EQ(f->state, TAI_SUI_FRAG_AIMING);
    ASSERT_GT(until_state(t, TAI_SUI_FIRING, 20), 0);
    bench.step();
    EXPECT_EQ(t->work[TAI_SUI_WORK_MODE], TAI_SUI_FIRE);
    EXPECT_EQ(shots().size(), 10u);
    for (Task* s : shots())
        EXPECT_EQ(s->state, TAI_SUI_SHOT_AIMED);
    EXPECT_EQ(sound_pitch(51), 300.0f);
    EXPECT_EQ(sound_pitch(86), 325.0f);
    // The fragments see the fire mode a frame after the body's shots have left.
    bench.step();
    for (Task* f : fragments()) {
        EXPECT_EQ(f->state, TAI_SUI_FRAG_FIRED);
        // Fired the opposite way of its aim: toward the player, left and above.
        EXPECT_LT(f->floats[TAI_SUI_FRAG_FLOAT_VX], 0.0f);
    }
    bench.step();
    EXPECT_EQ(t->state, TAI_SUI_ACTIVE);
    EXPECT_EQ(t->work[TAI_SUI_WORK_MODE], TAI_SUI_IDLE);
    // The count starts again from 0, so the next attack needs another 6 points of weapon damage.
    EXPECT_EQ(t->work[TAI_SUI_WORK_STRUCK], 0);
}

// With the player straight above a fragment, its aim is 90 and it is fired at
// 270: straight up, with nothing to turn or drop it. It comes home from the top
// of the screen shown (not of the room), as from its sides and bottom, so the
// next gather, the defeat's, hears from every fragment: the beaten tai-sui runs
// its flag actions and pays out.
TEST_F(TaiSuiTest, AFragmentFiredStraightUpComesHomeFromTheTopSoItCanStillBeBeaten)
{
    struct Case {
        const char* name;
        float scroll_y;
    };
    for (const Case& c : {Case{"the room's first screen", 0.0f}, Case{"the screen below it", 480.0f}}) {
        SCOPED_TRACE(c.name);
        bench.stop();
        SetUp();
        bench.scroll_to(0.0f, c.scroll_y);
        // The body keeps its place on the screen in both cases, so only the offset between room
        // and screen differs.
        Task* t = tai_sui(2, 200.0f, c.scroll_y + 300.0f);
        calm(t);
        Task* f = fragments()[10];
        // Its aim point (base + (20, 24)) 250 px straight above the fragment.
        bench.player_move(f->x - 20.0f, f->y - 24.0f - 250.0f);
        bench.step(7);
        strike(t, 6);
        ASSERT_GT(until_state(t, TAI_SUI_FIRING, 40), 0);
        ASSERT_GT(until_state(f, TAI_SUI_FRAG_FIRED, 5), 0);
        EXPECT_EQ(f->work[TAI_SUI_FRAG_WORK_TARGET], 90);
        const float vy = f->floats[TAI_SUI_FRAG_FLOAT_VY];
        // (1 + 1) x 1.75 = 3.5 pixels a frame, negative because y grows downward.
        EXPECT_EQ(vy, -float(SPEED + 1) * 1.75f);
        EXPECT_NEAR(f->floats[TAI_SUI_FRAG_FLOAT_VX], 0.0f, 1e-6f);
        float last_y = f->y;
        // 400 frames at 3.5 pixels cover 1400, far more than the way to the top, so running out
        // means the fragment did not turn back.
        for (int n = 0; n < 400 && f->state == TAI_SUI_FRAG_FIRED; n++) {
            last_y = f->y;
            bench.step();
        }
        ASSERT_EQ(f->state, TAI_SUI_FRAG_REFORMING) << "home again";
        // last_y is the place before the final step: still on the screen, but one more move of vy
        // would be above it.
        EXPECT_GE(last_y - c.scroll_y, 0.0f);
        EXPECT_LT(last_y + vy - c.scroll_y, 0.0f) << "in the frame it passed the top of the screen shown";
        EXPECT_EQ(f->y, f->floats[TAI_SUI_FRAG_FLOAT_HOME_Y]);
        ASSERT_GT(until_state(t, TAI_SUI_ACTIVE, 20), 0);

        t->life = 1;
        strike(t, 1);
        // The defeat's gather waits for the fired fragment too, so this state is reached only
        // because it came home.
        ASSERT_GT(until_state(t, TAI_SUI_DYING, 600), 0) << "every fragment reported to the defeat's gather";
        ASSERT_GT(until_state(t, TAI_SUI_SINKING, 200), 0);
        EXPECT_EQ(flag(DEFEAT_FLAG), 1);
        size_t orbs = 0;
        // The amount may differ by one from the parameter, so 4, 5 and 6 are accepted.
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            orbs += d->ints[DROP_INT_ID] == DROP_ID_ORB && std::abs(d->ints[DROP_INT_AMOUNT] - 5) <= 1;
        EXPECT_EQ(orbs, 1u) << "the orb of p5, give or take one";
    }
}

// Fragments the full pool could not give are not waited for: the defeat's gather
// hears from the three made, and the creature dies and runs its flag action.
TEST_F(TaiSuiTest, WithAFullPoolTheDefeatWaitsOnlyForTheFragmentsMade)
{
    ObjectBench::fill_screen_slots(4);  // the body's and three fragments'
    Task* t = tai_sui();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fragments().size(), 3u);
    EXPECT_EQ(t->work[TAI_SUI_WORK_FRAGMENTS], 3);
    calm(t);
    bench.step(7);
    t->life = 1;
    strike(t, 1);
    ASSERT_GT(until_state(t, TAI_SUI_DYING, 100), 0);
    ASSERT_GT(until_state(t, TAI_SUI_SINKING, 200), 0);
    EXPECT_EQ(flag(DEFEAT_FLAG), 1);
}

TEST_F(TaiSuiTest, PastItsDelayADrawDecidesThreeFiveOrNoShots)
{
    struct Case {
        int draw;
        size_t shots;
        int32_t counter_after;
    };
    for (const Case& c : {Case{1, 3, 0}, Case{8, 3, 0}, Case{5, 5, 0}, Case{7, 5, 0}, Case{0, 0, 31}, Case{9, 0, 31}}) {
        SCOPED_TRACE(c.draw);
        bench.stop();
        SetUp();
        Task* t = tai_sui();
        calm(t);
        // Level 2 has a delay D of 60, so the next update counts 61 and is the first past it.
        t->work[TAI_SUI_WORK_SHOTS] = 60;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.draw)));
        bench.step();
        EXPECT_EQ(shots().size(), c.shots);
        // After shots the count restarts at 0. After a draw that gives none it is 61 - 30 = 31, so
        // the next try comes after 30 more frames instead of 61.
        EXPECT_EQ(t->work[TAI_SUI_WORK_SHOTS], c.counter_after) << "61 less D / 2";
        for (Task* s : shots()) {
            EXPECT_EQ(s->state, TAI_SUI_SHOT_ARC);
            EXPECT_LT(s->floats[TAI_SUI_SHOT_FLOAT_VY], 0.0f) << "an upward arc";
            EXPECT_EQ(s->life, FRAG_HP);
        }
    }
}

TEST_F(TaiSuiTest, FragmentsLaunchOnlyBelow180BreakInFlightAndReform)
{
    Task* t = tai_sui(5);  // no launch wait
    // calm() is not used here, because it would also push away the launch wait this test depends
    // on.
    for (Task* f : fragments()) {
        // 180 is the first angle shut out. Angle and target are made equal so that no turning
        // carries the fragment below it.
        f->work[TAI_SUI_FRAG_WORK_ANGLE] = f->work[TAI_SUI_FRAG_WORK_TARGET] = 180;
        f->work[TAI_SUI_FRAG_WORK_WAIT] = -(1 << 20);
    }
    bench.step(200);
    for (Task* f : fragments())
        EXPECT_EQ(f->state, TAI_SUI_FRAG_HOME) << "never launched at 180";
    Task* f = fragments()[0];
    // The same fragment, with only its angle changed, now launches; this shows that the angle was
    // what held it.
    f->work[TAI_SUI_FRAG_WORK_ANGLE] = f->work[TAI_SUI_FRAG_WORK_TARGET] = 90;
    ASSERT_GT(until_state(f, TAI_SUI_FRAG_THROWN, 400), 0);
    EXPECT_EQ(f->depth, TEST_FRONT_DEPTH);
    EXPECT_LT(f->floats[TAI_SUI_FRAG_FLOAT_VY], 0.0f) << "angle + 180: up";
    bench.step();
    const std::vector<HitBox> shot = boxes(f, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].value, SPEED);
    // The box surrounds the fragment, and its damage equals the fragment's whole life, so one blow
    // breaks it.
    weapon(f->x - 5, f->y - 5, 10, 10, FRAG_HP);
    bench.step();
    weapons_away();
    EXPECT_EQ(f->state, TAI_SUI_FRAG_BROKEN);
    // The life is refilled on breaking and not on coming home.
    EXPECT_EQ(f->work[TAI_SUI_FRAG_WORK_HP], FRAG_HP) << "whole again";
    ASSERT_GT(until_state(f, TAI_SUI_FRAG_REFORMING, 30), 0);
    EXPECT_EQ(f->x, f->floats[TAI_SUI_FRAG_FLOAT_HOME_X]);
    EXPECT_EQ(colour(f)[3], 0);
    // 17 x 15 = 255, from clear to full alpha.
    EXPECT_EQ(until_state(f, TAI_SUI_FRAG_HOME, 30), 17) << "no return wait at level 5; alpha up by 15";
    EXPECT_TRUE(TaskRef(t).alive());
}

TEST_F(TaiSuiTest, DefeatedItGathersPlaysItsDyingMovesDropsAndSinksUnderPuffs)
{
    Task* t = tai_sui();
    calm(t);
    bench.step(7);
    t->life = 1;
    // A main weapon blow adds nothing to the count, so the gather that follows comes from the
    // defeat and not from an attack.
    strike(t, 1, BENCH_ATTR_MAIN_WEAPON);
    EXPECT_EQ(t->post_update_fn, nullptr);
    bench.step();
    EXPECT_EQ(t->state, TAI_SUI_GATHERING);
    // Attack and defeat share the gathering state; this field says where it leads.
    EXPECT_EQ(t->work[TAI_SUI_WORK_NEXT], TAI_SUI_DYING);
    EXPECT_EQ(sound_count(8), 1);
    ASSERT_GT(until_state(t, TAI_SUI_DYING, 30), 0);
    EXPECT_EQ(t->work[TAI_SUI_WORK_COUNTDOWN], 10);
    // Nine of the ten countdown frames, to show that the actions do not run early.
    bench.step(9);
    EXPECT_EQ(flag(DEFEAT_FLAG), 0);
    bench.step();
    EXPECT_EQ(flag(DEFEAT_FLAG), 1) << "the actions run at the end of the countdown";
    EXPECT_EQ(t->work[TAI_SUI_WORK_MODE], TAI_SUI_DISSOLVE);
    bench.step();
    EXPECT_TRUE(fragments().empty()) << "they end waiting in their aim";
    ASSERT_GT(until_state(t, TAI_SUI_SINKING, 200), 0);
    EXPECT_EQ(sound_pitch(138), -250.0f);
    // The frames that raised puffs, and how many each.
    std::vector<std::pair<int, size_t>> raised;
    // Compared frame by frame because old puffs may end meanwhile; only a rise in the number
    // counts as new ones.
    size_t before = count(backbeard_puff_create);
    const int n = bench.frames_until_end(t, 100, [&](int frame) {
        const size_t now = count(backbeard_puff_create);
        if (now > before)
            raised.push_back({frame, now - before});
        before = now;
    });
    // The sink picture is 80 high and loses 1.25 a frame.
    EXPECT_EQ(n, 64) << "80 / 1.25";
    const std::vector<std::pair<int, size_t>> every_tenth = {{10, 5}, {20, 5}, {30, 5}, {40, 5}, {50, 5}, {60, 5}};
    EXPECT_EQ(raised, every_tenth) << "five on the sink's frames 10 to 60";
}

TEST_F(TaiSuiTest, SinkingItDrawsItsSinkPictureSqueezedOnAFixedBottom)
{
    bench.stop();
    // Set before SetUp(), which starts the bench; the test needs a device because it reads the
    // draws back.
    with_device = true;
    SetUp();
    Task* t = tai_sui();
    t->state = TAI_SUI_SINKING;
    // The step takes off 1.25 before drawing, which leaves a height of exactly 40.
    t->floats[TAI_SUI_FLOAT_SINK] = 41.25f;
    t->post_update_fn = nullptr;
    bench.step();
    ASSERT_FALSE(bench.draws().empty());
    const BenchDraw* sink = nullptr;
    // The sink picture is picked out as the single quad 200 pixels wide.
    for (const BenchDraw& d : bench.draws())
        if (d.quad_count() == 1 && d.quad(0)[1].x - d.quad(0)[0].x == 200.0f)
            sink = &d;
    ASSERT_NE(sink, nullptr);
    const GpuVertex* q = sink->quad(0);
    EXPECT_EQ(q[0].x, 200.0f);
    // The top is 300 + 80 - 40 = 340: the picture shrinks from above while its lower edge stays at
    // 380.
    EXPECT_EQ(q[0].y, 300.0f + 80.0f - 40.0f);
    EXPECT_EQ(q[2].y, 380.0f) << "the bottom stays";
}

}  // namespace
