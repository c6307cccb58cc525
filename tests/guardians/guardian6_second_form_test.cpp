// Guardian 6's transformation and second form: the spin that whitens and fades
// the first form into the second, the hold, the choice of place on the shared
// generator, the glide on the circle, the attack choice, the attacks and the
// attack broken off by a blow.
#include <cmath>
#include <set>

#include "core/maths.h"
#include "guardians/guardians.h"
#include "render/sprite.h"
#include "guardian6_fixture.h"

namespace {

using namespace guardian6_test;

// A generator state from which rng_below gives these (n, value) draws in order.
uint32_t seed_drawing(const std::vector<std::pair<int, int>>& draws)
{
    const uint32_t kept = rng_state;
    for (uint32_t s = 0; s < 0x8000; s++) {
        rng_state = s;
        bool all = true;
        for (const auto& [n, v] : draws)
            all = all && rng_below(n) == v;
        if (all) {
            rng_state = kept;
            return s;
        }
    }
    rng_state = kept;
    ADD_FAILURE() << "no state draws these";
    return 0;
}

AnimInstance* wing_of(Task* g)
{
    return static_cast<AnimInstance*>(g->ptrs[GUARDIAN6_PTR_WING]);
}

TEST_F(Guardian6Test, TheTransformationSpinsWhitensAndFadesIntoTheSecondFormThenHolds)
{
    std::vector<int32_t> p = demo_params();
    p[0] = 2;  // the base tempo 1.0
    Task* g = first_form(p);
    ASSERT_NE(g, nullptr);
    g->life = 30;
    g->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_ENDED;
    g->floats[GUARDIAN6_FLOAT_TEMPO] = 0.9f;  // sped up in the first form
    anim_tween_to_key(a1(g), 7, 0, 10);
    g->state = GUARDIAN6_TRANSFORM;
    bench.sounds.clear();
    const float x = g->x, y = g->y;
    int spin_start = -1, white = -1, faded = -1, hold = -1;
    float least_scale = 1.0f;
    for (int f = 1; f <= 1500 && hold < 0; f++) {
        bench.step();
        if (spin_start < 0 && a1(g)->key == 6) {
            spin_start = f;
            EXPECT_FLOAT_EQ(g->floats[GUARDIAN6_FLOAT_TEMPO], 1.0f) << "the speed-up undone";
            EXPECT_TRUE(heard_at(bench.sounds, 157, 50.0f));
        }
        if (white < 0 && g->sprite.corner_colours[0][0] == 255)
            white = f;
        if (faded < 0 && alpha(g) == 0)
            faded = f;
        if (g->state == GUARDIAN6_HOLD)
            hold = f;
        least_scale = std::min(least_scale, g->floats[GUARDIAN6_FLOAT_SCALE]);
    }
    ASSERT_GT(spin_start, 0);
    ASSERT_GT(hold, 0);
    EXPECT_EQ(faded - white, 51) << "fades by 5 once white";
    EXPECT_EQ(hold - faded, 52) << "its colours back by 5, then the hold";
    EXPECT_GE(least_scale, 0.9f - 0.00135f);
    EXPECT_LT(least_scale, 1.0f);
    EXPECT_TRUE(heard_at(bench.sounds, 111, 200.0f));
    EXPECT_TRUE(heard_at(bench.sounds, 111, -350.0f));
    EXPECT_TRUE(heard_at(bench.sounds, 157, 175.0f)) << "a whole turn of the part";
    // The whirr: a half turn at pitch work 0 x 0.25, 800 falling by 50 a frame.
    EXPECT_TRUE(std::any_of(bench.sounds.begin(), bench.sounds.end(), [](const BenchSound& s) {
        return s.id == 157 && s.pitch != 50.0f && s.pitch != 175.0f && std::fmod(s.pitch * 4.0f, 50.0f) == 0.0f;
    }));
    EXPECT_FLOAT_EQ(a1(g)->parts_by_id[GUARDIAN6_PART_SPIN]->step_angle, 20.0f);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_FORM], GUARDIAN6_FORM_SECOND);
    EXPECT_FLOAT_EQ(g->x, x + 40.0f);
    EXPECT_FLOAT_EQ(g->y, y + 70.0f);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(g->sprite.corner_colours[0][k], 0);
    EXPECT_EQ(alpha(g), 255);
    Task* c = circle(g);
    EXPECT_EQ(c->state, GUARDIAN6_CIRCLE_FOLLOWING);
    EXPECT_FLOAT_EQ(c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET], 2.0f);

    // The hold: 81 frames with the weak point armoured, then the loop.
    bench.sounds.clear();
    int loop = -1;
    for (int f = 1; f <= 100 && loop < 0; f++) {
        bench.step();
        if (g->state == GUARDIAN6_SECOND_FADE_OUT)
            loop = f;
    }
    EXPECT_EQ(loop, 81);
    EXPECT_TRUE(heard_at(bench.sounds, 111, -75.0f));
}

struct PatternCase {
    int32_t previous;
    std::vector<std::pair<int, int>> draws;
    int32_t next;
};

TEST_F(Guardian6Test, TheNextPlaceIsDrawnOnTheSharedGeneratorByThePreviousOne)
{
    const PatternCase cases[] = {
        {0, {{12, 0}}, 4},  {1, {{12, 6}}, 3},  {0, {{12, 7}}, 2},  {1, {{12, 11}}, 5},
        {0, {{12, 9}}, 6},  {0, {{12, 10}}, 7}, {2, {{10, 0}, {9, 1}}, 6}, {3, {{10, 4}, {9, 3}}, 5},
        {4, {{10, 7}, {9, 8}}, 7}, {2, {{10, 1}, {10, 0}}, 0}, {4, {{10, 2}, {10, 1}}, 1},
        {5, {{10, 5}, {9, 0}}, 3}, {6, {{10, 0}, {9, 2}}, 2}, {7, {{10, 4}, {9, 6}}, 4},
        {5, {{10, 3}, {10, 1}}, 0}, {7, {{10, 9}, {10, 0}}, 1},
    };
    struct Place {
        uint16_t sequence;
        float x, y;
        int32_t side;
    };
    const Place places[8] = {{1, 320, 130, 0}, {2, 320, 190, 1}, {9, 200, 140, 0},  {9, 260, 190, 0},
                             {9, 160, 240, 0}, {10, 440, 140, 1}, {10, 380, 190, 1}, {10, 480, 240, 1}};
    Task* g = second_form(*this);
    ASSERT_NE(g, nullptr);
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.previous * 100 + c.next);
        g->state = GUARDIAN6_SECOND_FADE_OUT;
        g->work[GUARDIAN6_WORK_PATTERN] = c.previous;
        g->work[GUARDIAN6_WORK_BROKEN] = 1;
        for (auto& corner : g->sprite.corner_colours)
            corner[3] = 0;
        circle(g)->x = 320.0f;
        const uint32_t seed = seed_drawing(c.draws);
        rng_state = seed;
        guardian6_second_form(g);
        EXPECT_EQ(ObjectBench::rng_draws_between(seed, rng_state), int(c.draws.size()));
        EXPECT_EQ(g->work[GUARDIAN6_WORK_PATTERN], c.next);
        EXPECT_EQ(g->state, GUARDIAN6_GLIDE);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_BROKEN], 0) << "cleared by the choice";
        const Place& p = places[c.next];
        EXPECT_EQ(body_of(g)->sequence, p.sequence);
        EXPECT_EQ(body_of(g)->key, 0);
        EXPECT_FLOAT_EQ(g->floats[GUARDIAN6_FLOAT_TARGET_X], p.x);
        EXPECT_FLOAT_EQ(g->floats[GUARDIAN6_FLOAT_TARGET_Y], p.y);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_COUNT], p.side);
        EXPECT_FLOAT_EQ(circle(g)->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET], p.x >= 320.0f ? 10.0f : -10.0f);
    }
}

TEST_F(Guardian6Test, TheCircleGlidesByTheEaseAndTheBodyAppearsAboveItWhereItStops)
{
    for (int32_t level : {0, 3}) {
        SCOPED_TRACE(level);
        std::vector<int32_t> p = demo_params();
        p[0] = level;
        Task* g = second_form(*this, p);
        ASSERT_NE(g, nullptr);
        Task* c = circle(g);
        g->state = GUARDIAN6_GLIDE;
        g->floats[GUARDIAN6_FLOAT_TARGET_X] = 480.0f;
        g->floats[GUARDIAN6_FLOAT_TARGET_Y] = 240.0f;
        c->x = 320.0f, c->y = 220.0f;
        c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET] = -10.0f;
        const float ease = float(level + 1) * 0.04f;
        float x = 320.0f, y = 220.0f;
        int frames = 0;
        for (;;) {
            frames++;
            x += (480.0f - x) * ease;
            y += (240.0f - y) * ease;
            if ((480.0f - x) * (480.0f - x) + (240.0f - y) * (240.0f - y) < 2.0f)
                break;
        }
        bench.sounds.clear();
        for (int f = 1; f < frames; f++) {
            guardian6_second_form(g);
            ASSERT_EQ(g->state, GUARDIAN6_GLIDE) << f;
        }
        guardian6_second_form(g);
        EXPECT_EQ(g->state, GUARDIAN6_SECOND_FADE_IN);
        EXPECT_FLOAT_EQ(c->x, 480.0f);
        EXPECT_FLOAT_EQ(c->y, 240.0f);
        EXPECT_FLOAT_EQ(g->x, 320.0f);
        EXPECT_FLOAT_EQ(g->y, 120.0f);
        EXPECT_FLOAT_EQ(c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET], -2.0f) << "its sign kept";
        EXPECT_TRUE(heard_at(bench.sounds, 111, -75.0f));
        // It fades in by 15 to the choice: a side place's.
        anim_set_sequence(10, body_of(g), 0);
        int frames_in = 0;
        while (g->state == GUARDIAN6_SECOND_FADE_IN && frames_in < 30) {
            guardian6_second_form(g);
            frames_in++;
        }
        EXPECT_EQ(frames_in, 17);
        EXPECT_EQ(g->state, GUARDIAN6_CHOOSE_SIDE);
        task_kill_with_destroy(g);
        bench.step(2);
    }
}

struct AttackCase {
    int32_t choice_state, side;
    int n, draw;
    int32_t attack, kind;
    uint16_t wing, body;
};

TEST_F(Guardian6Test, TheAttackIsChosenAtBodyKeyTwoByThePlaceAndOneDraw)
{
    const AttackCase cases[] = {
        {GUARDIAN6_CHOOSE_CENTRE, 0, 11, 1, GUARDIAN6_VOLLEYS, 2, 0, 7},
        {GUARDIAN6_CHOOSE_CENTRE, 1, 11, 10, GUARDIAN6_VOLLEYS, 2, 1, 8},
        {GUARDIAN6_CHOOSE_CENTRE, 0, 11, 4, GUARDIAN6_PILLAR_RAIN, 3, 0, 5},
        {GUARDIAN6_CHOOSE_CENTRE, 1, 11, 6, GUARDIAN6_PILLAR_RAIN, 3, 1, 6},
        {GUARDIAN6_CHOOSE_CENTRE, 0, 11, 9, GUARDIAN6_ORBS, 0, 0, 3},
        {GUARDIAN6_CHOOSE_CENTRE, 1, 11, 0, GUARDIAN6_ORBS, 0, 1, 4},
        {GUARDIAN6_CHOOSE_SIDE, 0, 10, 8, GUARDIAN6_PILLAR_RAIN, 3, 2, 11},
        {GUARDIAN6_CHOOSE_SIDE, 1, 10, 0, GUARDIAN6_PILLAR_RAIN, 3, 3, 12},
        {GUARDIAN6_CHOOSE_SIDE, 0, 10, 2, GUARDIAN6_ORBS, 0, 2, 13},
        {GUARDIAN6_CHOOSE_SIDE, 1, 10, 9, GUARDIAN6_ORBS, 0, 3, 14},
    };
    Task* g = second_form(*this);
    ASSERT_NE(g, nullptr);
    for (const AttackCase& c : cases) {
        SCOPED_TRACE(c.choice_state * 100 + c.n * 10 + c.draw);
        g->state = c.choice_state;
        g->work[GUARDIAN6_WORK_COUNT] = c.side;
        g->work[GUARDIAN6_WORK_BROKEN] = 0;
        g->work[GUARDIAN6_WORK_GLOW] = 9;
        anim_set_sequence(1, body_of(g), 1);
        anim_tween_next_key(body_of(g), 1.0f);
        // Key 1 ends: on to key 2, nothing chosen.
        while (body_of(g)->key == 1)
            guardian6_second_form(g);
        ASSERT_EQ(g->state, c.choice_state);
        rng_state = seed_drawing({{c.n, c.draw}});
        while (g->state == c.choice_state)
            guardian6_second_form(g);
        EXPECT_EQ(g->state, c.attack);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_ATTACK], c.kind);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_ATTACKING], 1);
        EXPECT_EQ(g->work[GUARDIAN6_WORK_GLOW], 0);
        EXPECT_EQ(wing_of(g)->sequence, c.wing);
        EXPECT_EQ(body_of(g)->sequence, c.body);
        EXPECT_EQ(body_of(g)->key, 0);
    }
}

TEST_F(Guardian6Test, ABlowWithAttackBitsBreaksOffTheNextAttackBeforeItStarts)
{
    Task* g = second_form(*this);
    ASSERT_NE(g, nullptr);
    g->state = GUARDIAN6_CHOOSE_SIDE;
    for (auto& corner : g->sprite.corner_colours)
        corner[3] = 255;
    g->work[GUARDIAN6_WORK_BROKEN] = 1;
    g->work[GUARDIAN6_WORK_GLOW] = 40;
    g->work[GUARDIAN6_WORK_ATTACKING] = 1;
    bench.sounds.clear();
    guardian6_second_form(g);
    EXPECT_EQ(g->state, GUARDIAN6_BROKEN_OFF);
    int frames = 0;
    while (g->state == GUARDIAN6_BROKEN_OFF && frames < 100) {
        guardian6_second_form(g);
        frames++;
    }
    EXPECT_EQ(frames, 51);
    EXPECT_EQ(g->state, GUARDIAN6_SECOND_FADE_OUT);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_BROKEN], 0);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_GLOW], 0);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_ATTACKING], 0);
    EXPECT_TRUE(heard_at(bench.sounds, 111, -75.0f));
}

TEST_F(Guardian6Test, TheSecondFormsAttacksFireTheirOrbsRainAndVolleysThenFadeBackToTheChoice)
{
    Task* g = second_form(*this);
    ASSERT_NE(g, nullptr);
    bench.sounds.clear();
    // Run the loop; every attack ends back in state 11.
    std::vector<int32_t> attacks;
    int32_t last = g->state;
    int orbs = 0, rains = 0, volleys = 0;
    std::set<uint32_t> seen;
    for (int f = 0; f < 12000 && attacks.size() < 12; f++) {
        bench.step();
        if (g->state != last && g->state >= GUARDIAN6_PILLAR_RAIN && g->state <= GUARDIAN6_VOLLEYS)
            attacks.push_back(g->state);
        if (g->state != last && last >= GUARDIAN6_PILLAR_RAIN && last <= GUARDIAN6_VOLLEYS) {
            EXPECT_EQ(g->state, GUARDIAN6_SECOND_FADE_OUT);
            EXPECT_EQ(alpha(g), 0);
            EXPECT_EQ(g->work[GUARDIAN6_WORK_ATTACKING], 0);
        }
        last = g->state;
        for (Task* o : ObjectBench::made_by(guardian6_orb_create))
            if (seen.insert(o->serial).second) {
                orbs++;
                EXPECT_EQ(o->ints[0], 0);
                EXPECT_EQ(o->ints[1], 4);
            }
        for (Task* r : ObjectBench::made_by(guardian6_pillar_rain_create))
            if (seen.insert(r->serial).second) {
                rains++;
                EXPECT_EQ(r->ints[0], 2);
                EXPECT_EQ(r->ints[2], 1);
                EXPECT_EQ(r->ints[3], 4);
            }
        g->life = 20;  // the casters' blows do not end it
    }
    ASSERT_EQ(attacks.size(), 12u);
    const long n_orbs = std::count(attacks.begin(), attacks.end(), GUARDIAN6_ORBS);
    const long n_rain = std::count(attacks.begin(), attacks.end(), GUARDIAN6_PILLAR_RAIN);
    // The last attack has only begun.
    EXPECT_EQ(orbs, 4 * int(n_orbs - (attacks.back() == GUARDIAN6_ORBS))) << "four an attack";
    EXPECT_EQ(rains, int(n_rain - (attacks.back() == GUARDIAN6_PILLAR_RAIN)));
    volleys = int(std::count_if(bench.sounds.begin(), bench.sounds.end(),
                                [](const BenchSound& s) { return s.id == 48 && s.pitch == -150.0f; }));
    EXPECT_EQ(volleys, int(std::count(attacks.begin(), attacks.end() - 1, GUARDIAN6_VOLLEYS)))
        << "the circle told to fire once a volley attack";
}

}  // namespace

namespace {

TEST_F(Guardian6Test, TheSecondFormTakesBlowsOnlyOnItsWeakPointOutsideTheHoldAndIsBeatenBelowOne)
{
    Task* g = second_form(*this);
    ASSERT_NE(g, nullptr);
    for (auto& corner : g->sprite.corner_colours)
        corner[3] = 255;
    g->state = GUARDIAN6_HOLD;
    const auto weak = [&] {
        const AnimPartState* p = body_of(g)->parts_by_id[GUARDIAN6_PART_WEAK];
        return Rect{g->x + p->x - 10.0f, g->y + p->y, 19.0f, 37.0f};
    };
    bench.sounds.clear();
    strike(weak(), 5);
    EXPECT_EQ(g->life, 20) << "armour in the hold";
    EXPECT_EQ(heard(bench.sounds, 7), 1);

    g->state = GUARDIAN6_CHOOSE_CENTRE;
    g->work[GUARDIAN6_WORK_BROKEN] = 0;
    bench.step(20);
    bench.sounds.clear();
    strike(weak(), 5);
    EXPECT_EQ(g->life, 15);
    EXPECT_EQ(heard(bench.sounds, 19), 1);
    EXPECT_EQ(g->sprite.corner_colours[0][0], 255) << "the flash";
    EXPECT_EQ(g->work[GUARDIAN6_WORK_BROKEN], 1) << "a weapon's blow breaks the attack off";
    bench.step();
    EXPECT_EQ(g->state, GUARDIAN6_BROKEN_OFF);

    // Below 1 the defeat begins.
    for (auto& corner : g->sprite.corner_colours)
        corner[3] = 255;
    g->state = GUARDIAN6_CHOOSE_CENTRE;
    g->work[GUARDIAN6_WORK_BROKEN] = 0;
    bench.step(20);
    strike(weak(), 40);
    EXPECT_EQ(g->life, 0);
    EXPECT_EQ(g->state, GUARDIAN6_DEFEAT);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_BROKEN], 0) << "the beating blow breaks nothing off";
}

}  // namespace
