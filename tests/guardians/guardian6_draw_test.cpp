// Guardian 6 drawn by form: the cross-fade of the two forms, the wing while
// attacking, the broken body's glows and fading fragments, and the cast glow.
#include "guardian6_fixture.h"

namespace {

using namespace guardian6_test;

struct Guardian6DrawTest : Guardian6Test {
    Guardian6DrawTest() { device = true; }

    // The guardian held as it is: no update or boxes, its circle not drawn.
    Task* held(Task* g)
    {
        g->update_fn = [](Task*) { return true; };
        g->post_update_fn = nullptr;
        g->after_hit_fn = nullptr;
        circle(g)->draw_fn = nullptr;
        return g;
    }
    // The guardian's draws of one frame.
    std::vector<BenchDraw> body_draws()
    {
        bench.step();
        std::vector<BenchDraw> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "b00.png")
                out.push_back(d);
        return out;
    }
};

uint8_t alpha_of(const BenchDraw& d, size_t quad = 0)
{
    return uint8_t(d.quad(quad)[0].colour >> 24);
}

TEST_F(Guardian6DrawTest, TheTransformationCrossFadesTheFirstFormIntoTheSecond)
{
    Task* g = held(first_form());
    ASSERT_NE(g, nullptr);
    g->state = GUARDIAN6_TRANSFORM;
    g->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_ENDED;
    for (uint8_t a : {uint8_t(255), uint8_t(100), uint8_t(0)}) {
        for (auto& c : g->sprite.corner_colours)
            c[3] = a;
        const std::vector<BenchDraw> d = body_draws();
        ASSERT_EQ(d.size(), 2u) << int(a);
        EXPECT_EQ(alpha_of(d[0]), a);
        EXPECT_EQ(alpha_of(d[1]), 255 - a) << "the two always sum to 255";
        EXPECT_EQ(d[1].quad_count(), 15u) << "the second form's body";
        EXPECT_EQ(alpha(g), a) << "the tint restored";
    }
}

TEST_F(Guardian6DrawTest, TheSecondFormShowsItsWingOnlyWhileAttackingAndTheCastGlowLast)
{
    Task* g = held(second_form(*this));
    ASSERT_NE(g, nullptr);
    g->state = GUARDIAN6_VOLLEYS;
    for (auto& c : g->sprite.corner_colours)
        c[3] = 255;
    std::vector<BenchDraw> d = body_draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].quad_count(), 15u);

    g->work[GUARDIAN6_WORK_ATTACKING] = 1;
    g->work[GUARDIAN6_WORK_ATTACK] = 2;
    g->work[GUARDIAN6_WORK_GLOW] = 180;
    d = body_draws();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].quad_count(), 2u) << "the wing";
    EXPECT_EQ(d[2].blend, 4);
    ASSERT_EQ(d[2].quad_count(), 1u);
    EXPECT_EQ(alpha_of(d[2]), 180);
    const GpuVertex* q = d[2].quad(0);
    EXPECT_NEAR(q[2].x - q[0].x, 40.0f, 0.01f);
    EXPECT_NEAR(q[2].y - q[0].y, 40.0f, 0.01f);

    // The orbs raise no glow.
    g->work[GUARDIAN6_WORK_GLOW] = 0;
    EXPECT_EQ(body_draws().size(), 2u);
}

TEST_F(Guardian6DrawTest, TheBrokenBodyShimmersUnderItsGlowsWhileItsFragmentsFade)
{
    Task* g = held(second_form(*this));
    ASSERT_NE(g, nullptr);
    g->state = GUARDIAN6_FLOOR;
    g->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_FALLEN;
    for (auto& c : g->sprite.corner_colours)
        c[3] = 255;
    g->work[GUARDIAN6_WORK_DEFEAT_GLOW] = 25;
    std::vector<BenchDraw> d = body_draws();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].blend, 4);
    // Parts 0..13 of the body that the model has: 0, 1 and 5..13; each glow's
    // alpha by its part (the arms' and the legs' below their cut are dark).
    ASSERT_EQ(d[0].quad_count(), 7u) << "6, 7, 12 and 13 are dark below 31";
    EXPECT_EQ(alpha_of(d[0], 0), 25);
    EXPECT_EQ(alpha_of(d[0], 1), 15);
    EXPECT_EQ(alpha_of(d[0], 3), 5) << "part 8";
    EXPECT_EQ(d[1].blend, 2);
    EXPECT_EQ(d[1].quad_count(), 15u);
    EXPECT_EQ(d[2].blend, 4);
    EXPECT_EQ(d[2].quad_count(), 4u);

    // The fragments (the body's last four parts) fade on their own alpha.
    g->work[GUARDIAN6_WORK_ATTACKING] = 1;
    g->work[GUARDIAN6_WORK_FRAGMENTS] = 90;
    d = body_draws();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].quad_count(), 4u);
    EXPECT_EQ(alpha_of(d[0]), 90);
    EXPECT_EQ(d[2].quad_count(), 11u);
    EXPECT_EQ(alpha_of(d[2]), 255);
    EXPECT_EQ(alpha(g), 255);
}

}  // namespace
