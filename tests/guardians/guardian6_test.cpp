// Guardian 6 entered through its room: creation, the pentagram intro with its
// figures and the circle, the fade-in, blows and hit boxes of every form, the
// summoned casters, the first form's greeting, cycle and casts and its collapse.
#include <cmath>
#include <set>
#include <string>

#include "core/game_flags.h"
#include "core/maths.h"
#include "creatures/caster.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "input/bindings.h"
#include "guardians/guardian_steps.h"
#include "input/rumble.h"
#include "player/player_action.h"
#include "render/fade.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "guardian6_fixture.h"

namespace {

using namespace guardian6_test;

struct CreationCase {
    int32_t level, life, threshold;
    int32_t kept_threshold, speed_life;
    float tempo, ease;
};

TEST_F(Guardian6Test, CreationSetsTheTintDepthAnchorThresholdsAndMakesTheCircleAndProxyFirst)
{
    // Life 100 with the end at 40 speeds up at 64; an end above the life becomes
    // half the life; a level of 6 or more keeps a positive tempo, a negative one
    // the least ease.
    const CreationCase cases[] = {
        {1, 100, 40, 40, 64, 1.25f, 0.08f},
        {0, 60, 80, 30, 42, 1.5f, 0.04f},
        {7, 50, 10, 10, 26, 0.25f, 0.32f},
        {-3, 20, 5, 5, 11, 2.25f, 0.04f},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.level * 1000 + c.life);
        flag_words[2] |= 0x80000;
        flag_words[1] |= 0x100;
        input_lock_mask = 0;
        std::vector<int32_t> p = demo_params();
        p[0] = c.level;
        p[1] = c.life;
        p[13] = c.threshold;
        Task* g = enter(p);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->create_fn, guardian6_create);
        EXPECT_EQ(flag_words[2] & 0x80000, 0u);
        EXPECT_EQ(flag_words[1] & 0x100, 0u);
        EXPECT_EQ(input_lock_mask, -1);
        EXPECT_EQ(g->ints[13], c.kept_threshold);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_SPEED_LIFE], c.speed_life);
        EXPECT_FLOAT_EQ(g->floats[GUARDIAN6_FLOAT_TEMPO], c.tempo);
        EXPECT_FLOAT_EQ(g->floats[GUARDIAN6_FLOAT_EASE], c.ease);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(g->work[GUARDIAN6_WORK_SUMMON + i], 300);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_ORB_GAP], 15);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_BROKEN], -1);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_VOICE], -1);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_VOICE_VOLUME], 127);
        EXPECT_EQ(g->depth, DEPTH_BASE + 3);
        EXPECT_EQ(g->layer, 20);
        EXPECT_FLOAT_EQ(g->x, 120.0f);
        EXPECT_FLOAT_EQ(g->y, 60.0f);
        for (const auto& corner : g->sprite.corner_colours) {
            EXPECT_EQ(corner[0], 255);
            EXPECT_EQ(corner[3], 0);
        }
        EXPECT_TRUE(g->after_hit_fn == nullptr);
        EXPECT_TRUE(g->post_update_fn == nullptr);
        Task* c6 = circle(g);
        ASSERT_TRUE(c6 && c6->active);
        EXPECT_EQ(c6->create_fn, guardian6_circle_create);
        EXPECT_EQ(c6->list, g->list);
        EXPECT_FLOAT_EQ(c6->x, 320.0f);
        EXPECT_FLOAT_EQ(c6->y, 220.0f);
        Task* proxy = static_cast<Task*>(g->ptrs[GUARDIAN6_PTR_PROXY]);
        ASSERT_TRUE(proxy && proxy->active);
        EXPECT_EQ(proxy->create_fn, obj_follower_create);
        task_kill_with_destroy(g);
        bench.step(2);
    }
}

TEST_F(Guardian6Test, WithoutItsCircleTheFightEndsUnbeatenAtOnce)
{
    ObjectBench::fill_screen_slots();
    bossroom_slot = 6;
    std::vector<int32_t> ints = demo_params();
    Task* g = bench.create(15, guardian6_create, {.ints = ints});
    bossroom_guardian = g;
    EXPECT_TRUE(task_is_inert(circle(g)));
    EXPECT_EQ(bench.frames_until_end(g, 5), 1);
    EXPECT_EQ(bossroom_slot, -1) << "the room was left";
}

// A circle that has gone by the time the intro waits for it to open and shrink
// counts as having done so.
TEST_F(Guardian6Test, ACircleGoneInTheIntroDoesNotHoldItUp)
{
    Task* g = enter();
    ASSERT_NE(g, nullptr);
    task_kill_with_destroy(circle(g));
    EXPECT_TRUE(run_to(g, GUARDIAN6_FADE_IN, 600));
}

struct FigureCase {
    float angle;
    int32_t variant, mirror, heading;
};

TEST_F(Guardian6Test, TheIntroDrawsThePentagramOpensTheCircleAndFadesTheFirstFormInFromWhite)
{
    Task* g = enter();
    ASSERT_NE(g, nullptr);
    if (g->state == GUARDIAN6_FIGURES)
        bench.step();
    EXPECT_EQ(g->state, GUARDIAN6_PENTAGRAM);
    EXPECT_TRUE(heard_at(bench.sounds, 123, -25.0f));
    const FigureCase figures[5] = {{0.3141593f, 1, 0, 216}, {1.5707964f, 4, 0, 288}, {2.8274333f, 3, 1, 0},
                                   {4.0840702f, 2, 1, 72},  {5.3407078f, 0, 0, 144}};
    const std::vector<Task*> made = ObjectBench::made_by(mage_create);
    ASSERT_EQ(made.size(), 5u);
    for (const FigureCase& f : figures) {
        SCOPED_TRACE(f.variant);
        const auto it = std::find_if(made.begin(), made.end(), [&](Task* m) { return m->ints[1] == f.variant; });
        ASSERT_NE(it, made.end());
        Task* m = *it;
        EXPECT_FLOAT_EQ(m->x, 300.0f + 190.0f * std::cos(f.angle));
        EXPECT_FLOAT_EQ(m->y, 200.0f + 190.0f * std::sin(f.angle));
        EXPECT_EQ(m->ints[0], f.mirror);
        EXPECT_EQ(m->ints[4], 1);
        EXPECT_EQ(m->ints[19], 1) << "the figure mode";
        EXPECT_EQ(m->ints[20], f.heading);
        EXPECT_EQ(m->ptrs[MAGE_PTR_GUARDIAN], g);
        EXPECT_EQ(m->list, g->list);
    }

    // The figures fade in and report, then fire along the star; their shots'
    // arrivals open the circle; once it spins at speed the first form comes.
    for (int f = 0; f < 600 && g->work[GUARDIAN6_WORK_FORM] != 3; f++)
        bench.step();
    EXPECT_EQ(g->work[GUARDIAN6_WORK_FORM], 3);
    EXPECT_EQ(ObjectBench::count_made_by(mage_angled_shot_create), 5);
    EXPECT_TRUE(heard_at(bench.sounds, 111, 125.0f));
    EXPECT_EQ(circle(g)->state, GUARDIAN6_CIRCLE_OPENING);
    ASSERT_TRUE(run_to(g, GUARDIAN6_FADE_IN, 1200));
    EXPECT_EQ(circle(g)->state, GUARDIAN6_CIRCLE_SHRINKING);
    EXPECT_TRUE(heard_at(bench.sounds, 123, -475.0f));

    int opaque = 0, plain = 0;
    for (int f = 1; f <= 100 && g->state == GUARDIAN6_FADE_IN; f++) {
        bench.step();
        if (!opaque && g->sprite.corner_colours[0][3] == 255)
            opaque = f;
        if (!plain && g->sprite.corner_colours[0][0] == 0)
            plain = f;
        EXPECT_EQ(g->sprite.corner_colours[0][1], g->sprite.corner_colours[0][0]);
    }
    EXPECT_EQ(opaque, 17);
    EXPECT_EQ(plain, 17 + 51);
    EXPECT_EQ(g->state, GUARDIAN6_GREETING);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_FORM], GUARDIAN6_FORM_FIRST);
    EXPECT_EQ(g->after_hit_fn, guardian6_hit);
    EXPECT_EQ(g->post_update_fn, guardian6_register_hitboxes);
}

TEST_F(Guardian6Test, TheGreetingSetsItsFlagRumblesAndTweensBackToIdleByTheTempo)
{
    for (int32_t level : {0, 3}) {
        SCOPED_TRACE(level);
        std::vector<int32_t> p = demo_params();
        p[0] = level;
        p[14] = 2961;
        p[15] = 7;
        game_flags[2961] = 0;
        Task* g = first_form(p);
        ASSERT_NE(g, nullptr);
        bench.sounds.clear();
        for (int f = 0; f < 600 && game_flags[2961] == 0; f++)
            bench.step();
        EXPECT_EQ(game_flags[2961], 7);
        EXPECT_TRUE(heard_at(bench.sounds, 157, -75.0f));
        EXPECT_TRUE(rumbled(15));
        ASSERT_TRUE(run_to(g, GUARDIAN6_IDLE, 600));
        task_kill_with_destroy(g);
        bench.step(2);
    }
    // The tween from key 1 back to the idle pose: trunc(30 f0) frames.
    Task* g = first_form();
    AnimInstance* m = a1(g);
    for (int f = 0; f < 600 && !(m->sequence == 1 && m->key == 2); f++)
        bench.step();
    EXPECT_EQ(m->tween_length + 1, int(1.25f * 30.0f)) << "the tween of trunc(30 f0) frames";
    // A flag number from outside the table changes nothing.
    std::vector<int32_t> p = demo_params();
    p[14] = 5000;
    task_kill_with_destroy(g);
    Task* h = first_form(p);
    EXPECT_TRUE(run_to(h, GUARDIAN6_IDLE, 600));
}

// ---- blows ----

TEST_F(Guardian6Test, TheFirstFormsWeakPointArmoursInTheGreetingThenTakesBlowsDownToItsEnd)
{
    Task* g = first_form();
    ASSERT_NE(g, nullptr);
    bench.step();
    bench.sounds.clear();
    strike(weak_point(g), 5);
    EXPECT_EQ(g->life, 60) << "armour in the greeting";
    EXPECT_EQ(heard(bench.sounds, 7), 1) << "the clink";
    ASSERT_TRUE(run_to(g, GUARDIAN6_IDLE, 600));

    bench.sounds.clear();
    strike(weak_point(g), 5);
    EXPECT_EQ(g->life, 55);
    EXPECT_EQ(g->sprite.corner_colours[0][0], 255) << "flashed";
    bench.step();
    EXPECT_EQ(g->sprite.corner_colours[0][0], 255 - 15);
    EXPECT_EQ(heard(bench.sounds, 19), 1);
    EXPECT_GE(ObjectBench::count_made_by(fx_hit_spark_create), 1);
    bench.step(20);
    EXPECT_EQ(g->sprite.corner_colours[0][0], 0);

    // Below 42 (60 - trunc(0.6 x 30)) the tempo quickens once.
    strike(weak_point(g), 14);
    EXPECT_EQ(g->life, 41);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_SPEED_STEP], 1);
    EXPECT_FLOAT_EQ(g->floats[GUARDIAN6_FLOAT_TEMPO], 1.25f * 0.9f);
    bench.step(20);
    strike(weak_point(g), 1);
    EXPECT_FLOAT_EQ(g->floats[GUARDIAN6_FLOAT_TEMPO], 1.25f * 0.9f);

    // A blow past the end leaves life at it; the form has ended and takes no more.
    bench.step(20);
    strike(weak_point(g), 50);
    EXPECT_EQ(g->life, 30);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_FORM], GUARDIAN6_FORM_ENDED);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_SPEED_STEP], 0);
    bench.step(20);
    bench.sounds.clear();
    strike(weak_point(g), 50);
    EXPECT_EQ(g->life, 30);
    EXPECT_EQ(heard(bench.sounds, 19), 0);
    EXPECT_EQ(heard(bench.sounds, 7), 1) << "armour now";
}

struct BoxCase {
    const char* what;
    int32_t form, state, sequence, key, alpha, life;
    int weak, armour, contact;
    int32_t contact_attribute;
};

TEST_F(Guardian6Test, TheHitBoxesFollowTheFormStateAndPose)
{
    Task* g = first_form();
    ASSERT_NE(g, nullptr);
    Task* proxy = static_cast<Task*>(g->ptrs[GUARDIAN6_PTR_PROXY]);
    const BoxCase cases[] = {
        {"greeting", 0, 3, 0, 0, 255, 60, 0, 3, 3, 0},
        {"idle", 0, 4, 0, 0, 255, 60, 1, 2, 3, 0},
        {"arms spread", 0, 7, 2, 1, 255, 60, 1, 4, 5, 0},
        {"ended, fading", 1, 8, 0, 0, 254, 30, 0, 0, 0, 0},
        {"ended", 1, 8, 0, 0, 255, 30, 0, 3, 3, 0},
        {"collapse key 2", 1, 8, 5, 2, 255, 30, 0, 9, 9, 0},
        {"transformation key 6", 1, 10, 7, 6, 255, 30, 0, 10, 10, 0},
        {"second form", 2, 11, 0, 0, 201, 20, 1, 5, 6, 0},
        {"second form faded", 2, 11, 0, 0, 200, 20, 0, 0, 0, 0},
        {"hold", 2, GUARDIAN6_HOLD, 0, 0, 255, 20, 0, 6, 6, 0},
        {"beaten", 2, 20, 0, 0, 255, 0, 0, 6, 6, 0},
        {"fallen", 3, 22, 0, 0, 255, 0, 0, 0, 6, 2},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        g->work[GUARDIAN6_WORK_FORM] = c.form;
        g->state = c.state;
        g->life = c.life;
        for (auto& corner : g->sprite.corner_colours)
            corner[3] = uint8_t(c.alpha);
        anim_set_sequence(uint16_t(c.sequence), a1(g), uint16_t(c.key));
        clear_boxes();
        guardian6_register_hitboxes(g);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, proxy).size(), size_t(c.weak));
        const std::vector<HitBox> armour = boxes(HITBOX_WEAPON_TARGET, g);
        EXPECT_EQ(armour.size(), size_t(c.armour));
        const std::vector<HitBox> contact = boxes(HITBOX_CREATURE_ATTACK, g);
        EXPECT_EQ(contact.size(), size_t(c.contact));
        for (const HitBox& b : contact) {
            EXPECT_EQ(b.value, 4);
            EXPECT_EQ(b.attribute, c.contact_attribute);
        }
        if (std::string(c.what) == "beaten")
            EXPECT_EQ(std::count_if(armour.begin(), armour.end(), [](const HitBox& b) { return b.value == 0; }), 1)
                << "the weak point's armour carries no value";
    }
    // The weak point's rectangle lies on A1's part 1.
    g->work[GUARDIAN6_WORK_FORM] = 0;
    g->state = GUARDIAN6_IDLE;
    anim_set_sequence(0, a1(g), 0);
    clear_boxes();
    guardian6_register_hitboxes(g);
    const std::vector<HitBox> weak = boxes(HITBOX_CREATURE_BODY, proxy);
    ASSERT_EQ(weak.size(), 1u);
    const Rect r = weak_point(g);
    EXPECT_FLOAT_EQ(weak[0].x, r.x);
    EXPECT_FLOAT_EQ(weak[0].y, r.y);
    EXPECT_FLOAT_EQ(weak[0].width, 39.0f);
    EXPECT_FLOAT_EQ(weak[0].height, 59.0f);
}

// ---- summoning ----

struct SpotCase {
    float x, y;
    int32_t mirror;
};

TEST_F(Guardian6Test, SummonedCastersKeepTheFourCornersAndComeBackAfterTheDelay)
{
    std::vector<int32_t> p = demo_params();
    p[12] = 10;
    p[16] = 6, p[17] = 2, p[18] = 3, p[19] = 1, p[20] = 10, p[21] = 20, p[22] = 30;
    Task* g = first_form(p);
    ASSERT_NE(g, nullptr);
    // Nothing before state 11.
    bench.step(30);
    EXPECT_EQ(ObjectBench::count_made_by(mage_create), 0);
    bench.sounds.clear();
    g->state = GUARDIAN6_SECOND_FADE_OUT;
    bench.step();
    const SpotCase spots[4] = {{580, 80, 0}, {580, 400, 0}, {20, 80, 1}, {20, 400, 1}};
    // Rows: p0..p19 by spot.
    const std::vector<std::vector<int32_t>> rows = {
        {0, 0, 0, 2, 6, 3, 0, 60, 2, 20, 1, 1, 1, 10, 20, 30, 2, 2, 2, 2},
        {0, 1, 0, 2, 6, 4, 0, 120, 1, 10, 1, 1, 1, 14, 24, 32, 2, 120, 2, 2},
        {1, 2, 0, 2, 6, 3, 0, 120, 1, 20, 1, 1, 1, 12, 22, 32, 2, 150, 2, 2},
        {1, 3, 0, 2, 6, 3, 0, 120, 1, 10, 1, 1, 1, 14, 24, 34, 60, 60, 60, 2},
    };
    std::vector<Task*> made = ObjectBench::made_by(mage_create);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(heard(bench.sounds, 123), 4);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const auto it = std::find_if(made.begin(), made.end(), [&](Task* m) { return m->ints[1] == i; });
        ASSERT_NE(it, made.end());
        EXPECT_FLOAT_EQ((*it)->x, spots[i].x);
        EXPECT_FLOAT_EQ((*it)->y, spots[i].y);
        EXPECT_EQ((*it)->list, g->list + 1);
        for (int k = 0; k < 20; k++)
            EXPECT_EQ((*it)->ints[k], rows[size_t(i)][size_t(k)]) << "p" << k;
        EXPECT_EQ(g->work[GUARDIAN6_WORK_OCCUPIED + i], 1);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_SUMMON + i], 0);
    }

    // The caster of spot 1 dies: its spot frees, and its successor comes p12 + 1
    // frames later.
    Task* second = *std::find_if(made.begin(), made.end(), [](Task* m) { return m->ints[1] == 1; });
    task_kill_with_destroy(second);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_OCCUPIED + 1], 0);
    int back = 0;
    for (int f = 1; f <= 20 && !back; f++) {
        bench.step();
        if (g->work[GUARDIAN6_WORK_OCCUPIED + 1] == 1)
            back = f;
    }
    EXPECT_EQ(back, 11);
    EXPECT_EQ(ObjectBench::count_made_by(mage_create), 4);

    // None in the hold or at life 0.
    for (Task* m : ObjectBench::made_by(mage_create))
        if (m->ints[1] == 3)
            task_kill_with_destroy(m);
    for (int32_t state : {int32_t(GUARDIAN6_HOLD), int32_t(GUARDIAN6_SECOND_FADE_OUT)}) {
        g->state = state;
        g->life = state == GUARDIAN6_HOLD ? 20 : 0;
        bench.step(15);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_OCCUPIED + 3], 0) << state;
    }
}

// ---- the first form ----

TEST_F(Guardian6Test, TheFirstFormCastsItsFixedCycleWithTheTablesPairsAndFan)
{
    Task* g = first_form();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(run_to(g, GUARDIAN6_IDLE, 600));
    std::vector<int32_t> attacks;
    std::vector<float> pillar_x;
    int bolt_gates = 0, sparks = 0;
    std::set<uint32_t> seen;
    int32_t last = g->state;
    int cast_start = 0;
    std::vector<int> cast_sounds;
    bench.sounds.clear();
    for (int f = 1; f <= 6000 && attacks.size() < 7; f++) {
        bench.step();
        if (g->state != last && last == GUARDIAN6_IDLE) {
            attacks.push_back(g->state);
            cast_start = f;
            bench.sounds.clear();
        }
        if (g->state == GUARDIAN6_IDLE && last != GUARDIAN6_IDLE && last != GUARDIAN6_SPARKS) {
            // A cast lasts the three short steps, the long one and the two fades.
            const int limit = last == GUARDIAN6_PILLARS ? 100 : 90;
            EXPECT_EQ(f - cast_start, 4 * 3 + (limit + 1) + 8 + 8) << last;
            EXPECT_EQ(heard(bench.sounds, 111), 3);
            EXPECT_TRUE(heard_at(bench.sounds, 111, 200.0f));
            EXPECT_EQ(g->work[GUARDIAN6_WORK_GLOW], 0);
            EXPECT_EQ(g->work[GUARDIAN6_WORK_CAST_SEQ], 0);
        }
        if (g->state == GUARDIAN6_SPARKS && g->work[GUARDIAN6_WORK_GLOW] != 0)
            ADD_FAILURE() << "no glow in the fan";
        last = g->state;
        for (Task* p : ObjectBench::made_by(guardian6_pillar_create))
            if (p->ints[0] == GUARDIAN6_PILLAR_DELAYED && seen.insert(p->serial).second) {
                pillar_x.push_back(p->x);
                EXPECT_EQ(p->list, g->list - 1);
                EXPECT_FLOAT_EQ(p->y, 440.0f);
            }
        for (Task* b : ObjectBench::made_by(guardian6_bolt_create))
            if (b->ints[0] == GUARDIAN6_BOLT_GATE && seen.insert(b->serial).second) {
                bolt_gates++;
                EXPECT_FLOAT_EQ(b->y, 30.0f);
                EXPECT_FLOAT_EQ(b->floats[GUARDIAN6_BOLT_FLOAT_TARGET_Y], 460.0f);
            }
        for (Task* s : ObjectBench::made_by(guardian6_spark_create))
            sparks += seen.insert(s->serial).second;
    }
    const std::vector<int32_t> cycle = {GUARDIAN6_BOLT_RAIN, GUARDIAN6_SPARKS, GUARDIAN6_PILLARS, GUARDIAN6_BOLT_RAIN,
                                        GUARDIAN6_PILLARS,   GUARDIAN6_SPARKS, GUARDIAN6_BOLT_RAIN};
    EXPECT_EQ(attacks, cycle);
    const std::vector<float> pairs = {60, 580, 280, 360, 180, 460, 100, 540, 280, 360, 120, 520, 200, 440, 60, 580};
    ASSERT_EQ(pillar_x.size(), pairs.size());
    for (size_t i = 0; i < pillar_x.size(); i += 2)
        std::sort(pillar_x.begin() + long(i), pillar_x.begin() + long(i) + 2);
    EXPECT_EQ(pillar_x, pairs);
    EXPECT_EQ(bolt_gates, 5 + 6) << "the third rain has only begun";
    EXPECT_EQ(sparks, 16);
}

TEST_F(Guardian6Test, TheBoltRainsGatesAndTheFansSparksStandWhereTheTablesPutThem)
{
    Task* g = first_form();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(run_to(g, GUARDIAN6_BOLT_RAIN, 1200));
    for (int f = 0; f < 200 && ObjectBench::count_made_by(guardian6_bolt_create) == 0; f++)
        bench.step();
    std::vector<std::pair<float, float>> gates;
    for (Task* b : ObjectBench::made_by(guardian6_bolt_create))
        gates.push_back({b->x, b->floats[GUARDIAN6_BOLT_FLOAT_TARGET_X]});
    std::sort(gates.begin(), gates.end());
    const std::vector<std::pair<float, float>> first = {{80, 80}, {200, 160}, {320, 320}, {440, 480}, {560, 560}};
    EXPECT_EQ(gates, first);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_TIMER], 20);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_CAST_STEP], 3);

    bench.sounds.clear();
    ASSERT_TRUE(run_to(g, GUARDIAN6_SPARKS, 1200));
    for (int f = 0; f < 400 && ObjectBench::count_made_by(guardian6_spark_create) == 0; f++)
        bench.step();
    EXPECT_TRUE(heard_at(bench.sounds, 157, -125.0f));
    EXPECT_TRUE(heard_at(bench.sounds, 52, -200.0f));
    struct Shot {
        float dx, dy;
        int32_t heading;
    };
    const Shot fan[8] = {{125, 105, 248}, {275, 105, 292}, {88, 140, 210}, {312, 140, 330},
                         {90, 195, 162},  {310, 195, 18},  {130, 225, 120}, {270, 225, 60}};
    const std::vector<Task*> made = ObjectBench::made_by(guardian6_spark_create);
    ASSERT_EQ(made.size(), 8u);
    for (const Shot& s : fan) {
        SCOPED_TRACE(s.heading);
        const auto it = std::find_if(made.begin(), made.end(), [&](Task* t) { return t->ints[2] == s.heading; });
        ASSERT_NE(it, made.end());
        const float h = float(s.heading) * PI / 180.0f;
        EXPECT_NEAR((*it)->x - std::cos(h) * 2.65f, g->x + s.dx, 0.01f);
        EXPECT_NEAR((*it)->y - std::sin(h) * 2.65f, g->y + s.dy, 0.01f);
        EXPECT_EQ((*it)->ints[0], 0);
        EXPECT_EQ((*it)->ints[1], 2);
    }
}

TEST_F(Guardian6Test, ReachingTheEndMidAttackFinishesItThenCollapses)
{
    Task* g = first_form();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(run_to(g, GUARDIAN6_BOLT_RAIN, 1200));
    g->life = 30;
    g->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_ENDED;
    bench.step(30);
    EXPECT_EQ(g->state, GUARDIAN6_BOLT_RAIN) << "the cast runs on";
    ASSERT_TRUE(run_to(g, GUARDIAN6_IDLE, 400));
    bench.step();
    EXPECT_EQ(g->state, GUARDIAN6_COLLAPSE);
    const float y = g->y;
    bench.sounds.clear();
    for (int f = 0; f < 600 && g->y == y; f++)
        bench.step();
    EXPECT_FLOAT_EQ(g->y, y + 15.0f);
    EXPECT_EQ(heard(bench.sounds, 17), 1);
    EXPECT_TRUE(heard_at(bench.sounds, 159, -102.5f));
    EXPECT_GT(ObjectBench::count_made_by(fx_burst_particle_create), 0);
    EXPECT_EQ(ObjectBench::count_made_by(fade_shake_create), 1);
    EXPECT_TRUE(rumbled(20));
    ASSERT_TRUE(run_to(g, GUARDIAN6_COLLAPSED, 600));
    EXPECT_TRUE(heard_at(bench.sounds, 127, -250.0f));
    ASSERT_TRUE(run_to(g, GUARDIAN6_TRANSFORM, 600));
    EXPECT_EQ(a1(g)->sequence, 6);
}

}  // namespace
