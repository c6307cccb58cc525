// Guardian 6's magic circle: opening, spinning up with its clicks, shrinking and
// closing in the intro; its volleys of eight bolts; its end with the guardian or
// after its fade.
#include <algorithm>
#include <cmath>

#include "guardians/guardians.h"
#include "guardian6_fixture.h"

namespace {

using namespace guardian6_test;

// The guardian entered and held still, its circle to drive by hand.
struct Circle {
    Task* g;
    Task* c;
};

Circle held(Guardian6Test& t)
{
    Task* g = t.first_form();
    // With an update that does nothing, the guardian cannot change its state or command the circle
    // while a test sets the circle's fields. Without the hit callback no blow can reach it either.
    g->update_fn = [](Task*) { return true; };
    g->after_hit_fn = nullptr;
    return {g, Guardian6Test::circle(g)};
}

TEST_F(Guardian6Test, TheCircleOpensSpinsUpWithClicksShrinksAndClosesInTheIntro)
{
    const auto [g, c] = held(*this);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->layer, 5);
    EXPECT_FLOAT_EQ(c->floats[3], 2.0f);
    EXPECT_EQ(c->work[6], 1300);
    bench.sounds.clear();
    c->state = GUARDIAN6_CIRCLE_OPENING;
    // Each holds the first frame its state was seen, or -1 if it never came. The loop ends once
    // the circle is hidden or after 2000 frames.
    int spinning = -1, at_speed = -1, closing = -1, hidden = -1;
    std::vector<float> click_pitches;
    for (int f = 1; f <= 2000 && hidden < 0; f++) {
        // The list keeps growing over the whole run, so only the entries added by this step are
        // searched for clicks.
        const size_t heard_before = bench.sounds.size();
        bench.step();
        for (size_t i = heard_before; i < bench.sounds.size(); i++)
            if (bench.sounds[i].id == 160)
                click_pitches.push_back(bench.sounds[i].pitch);
        if (spinning < 0 && c->state == 3)
            spinning = f;
        if (at_speed < 0 && c->state == GUARDIAN6_CIRCLE_SHRINKING)
            at_speed = f;
        if (closing < 0 && c->state == 5)
            closing = f;
        if (c->state == GUARDIAN6_CIRCLE_HIDDEN)
            hidden = f;
        // The two angles mirror each other in every frame: 100 in one means 260 in the other.
        EXPECT_FLOAT_EQ(c->floats[2], 360.0f - c->floats[1]) << f;
    }
    // 255 / 5 = 51 frames.
    EXPECT_EQ(spinning, 51) << "the small ring fades in by 5";
    EXPECT_TRUE(heard_at(bench.sounds, 115, -175.0f));
    ASSERT_GT(at_speed, spinning);
    // After 33 frames the scale is 2 - 0.495 = 1.505, still too large; the 34th brings 1.49.
    EXPECT_EQ(closing - at_speed, 34) << "from scale 2 below 1.5 by 0.015";
    ASSERT_GT(hidden, closing);
    EXPECT_EQ(c->work[3], 0);
    EXPECT_EQ(c->work[4], 0);
    // Each click's pitch is a quarter of 1300 less 50 for each frame without one.
    ASSERT_GT(click_pitches.size(), 5u);
    // Solving the pitch for the wait: a click at 300 gives 1300 - 1200 = 100, so two frames passed
    // without one. The remainder by 50 must therefore be 0, and 325 is the highest pitch possible.
    for (float p : click_pitches) {
        EXPECT_LE(p, 1300.0f * 0.25f);
        EXPECT_EQ(std::fmod(1300.0f - p * 4.0f, 50.0f), 0.0f) << p;
    }
    EXPECT_GT(click_pitches.back(), click_pitches.front()) << "faster, so higher";
}

TEST_F(Guardian6Test, AFiringCircleSettlesSnapsToFortyFiveDegreesAndFiresThreeVolleysOfEight)
{
    const auto [g, c] = held(*this);
    ASSERT_NE(c, nullptr);
    c->state = GUARDIAN6_CIRCLE_FIRING;
    // Work 5 counts the stages of firing and reads 3 once the circle has settled, so it has to
    // start from 0. The angle of 100 is no multiple of 45 and the speed is half its target, so
    // both have to change before the first volley.
    c->work[0] = c->work[5] = 0;
    c->floats[1] = 100.0f;
    c->floats[GUARDIAN6_CIRCLE_FLOAT_SPEED] = 5.0f;
    c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET] = 10.0f;
    c->x = 320.0f, c->y = 220.0f;
    bench.sounds.clear();
    int settled = -1;
    std::vector<int> volleys;
    struct Gate {
        float x, y, tx, ty;
    };
    std::vector<Gate> first;
    size_t gates = 0;
    for (int f = 1; f <= 400 && c->state == GUARDIAN6_CIRCLE_FIRING; f++) {
        bench.step();
        if (settled < 0 && c->work[5] == 3) {
            settled = f;
            const float a = c->floats[1];
            EXPECT_EQ(std::fmod(a, 45.0f), 0.0f) << a;
            EXPECT_FLOAT_EQ(c->floats[GUARDIAN6_CIRCLE_FLOAT_SPEED], 10.0f);
        }
        // Only live gates are listed. A rise of exactly 8 therefore also needs the gates of the
        // earlier volleys to be alive still when the next one is made.
        const std::vector<Task*> made = made_of_kind(guardian6_bolt_create, GUARDIAN6_BOLT_GATE_AT_ONCE);
        if (made.size() > gates) {
            volleys.push_back(f);
            EXPECT_EQ(made.size() - gates, 8u);
            gates = made.size();
            if (volleys.size() == 1)
                for (const Task* m : made)
                    first.push_back({m->x, m->y, m->floats[GUARDIAN6_BOLT_FLOAT_TARGET_X],
                                     m->floats[GUARDIAN6_BOLT_FLOAT_TARGET_Y]});
        }
    }
    ASSERT_GT(settled, 0);
    EXPECT_EQ(c->state, GUARDIAN6_CIRCLE_FOLLOWING);
    // p11 is 20: p11 + 1 frames apart.
    EXPECT_EQ(volleys, (std::vector<int>{settled + 21, settled + 42, settled + 63}));
    // One sound for each volley, not one for each of its eight gates.
    EXPECT_EQ(heard(bench.sounds, 49), 3);
    EXPECT_TRUE(heard_at(bench.sounds, 49, 100.0f));
    // The first volley's eight gates stand 75 px out, 45 degrees apart, their
    // targets 640 px out the same way.
    ASSERT_EQ(first.size(), 8u);
    std::vector<float> angles;
    for (const Gate& gate : first) {
        const float dx = gate.x - 320.0f, dy = gate.y - 220.0f;
        EXPECT_NEAR(std::hypot(dx, dy), 75.0f, 0.01f);
        const float tx = gate.tx - 320.0f, ty = gate.ty - 220.0f;
        EXPECT_NEAR(std::hypot(tx, ty), 640.0f, 0.05f);
        EXPECT_NEAR(std::atan2(ty, tx), std::atan2(dy, dx), 0.001f);
        // Brought from -180..180 into 0..360, so that -45 becomes 315 and sorting puts the gates
        // in order round the circle. Seven gaps of 45 make 315, which leaves 45 for the gap back
        // to the first.
        float a = std::atan2(dy, dx) * 180.0f / PI;
        angles.push_back(a < 0.0f ? a + 360.0f : a);
    }
    std::sort(angles.begin(), angles.end());
    for (size_t i = 1; i < angles.size(); i++)
        EXPECT_NEAR(angles[i] - angles[i - 1], 45.0f, 0.05f);
}

TEST_F(Guardian6Test, TheCircleEndsWithItsGuardianOrAfterItsLastFade)
{
    {
        const auto [g, c] = held(*this);
        c->state = 10;
        // Both fade values start at 30 and lose 3 a frame, reaching 0 in the tenth.
        c->work[3] = c->work[4] = 30;
        EXPECT_EQ(bench.frames_until_end(c, 20), 10) << "by 3 below 1";
        // The first guardian has to be gone before the room is entered again for the second half.
        task_kill_with_destroy(g);
        bench.step(2);
    }
    const auto [g, c] = held(*this);
    c->state = 9;
    // Here the guardian goes first and the circle must follow within one frame, without the
    // ten-frame fade above.
    task_kill_with_destroy(g);
    EXPECT_EQ(bench.frames_until_end(c, 5), 1) << "whatever its state";
}

}  // namespace
