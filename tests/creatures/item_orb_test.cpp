// The item orbs: dark until their item is owned, the pulse, the touch sensor of
// each form; the small orb's burst and end, the large orb's seeker (its start by
// kind, its 90-frame spiral, its loss) and burst; the sparkles' rows and flight.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/item_orb.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

constexpr uint16_t OPENED = 2394;
constexpr float OX = 300.0f, OY = 200.0f;

struct OrbTest : CreatureTest {
    Task* make(int32_t k, int32_t form)
    {
        game_flags[OPENED] = 0;
        return bench.place({.type = 52, .params = {k, form}, .actions = {{OPENED, FLAG_OP_SET, 1}}, .x = OX, .y = OY});
    }
    // The player's body over the room rectangle: the sensor reports the touch.
    void touch(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }
    void body_box() { bench.player_boxes.push_back({0, 10, 12, 19, 36}); }
    static std::vector<Task*> sparkles() { return ObjectBench::made_by(creature52_sparkle_create); }
};

// Dark until item 65 + k (k past 3 counts as 3, below 0 as 0), with its cells;
// an item already owned lights it on its first update.
TEST_F(OrbTest, DarkUntilItsItemIsOwned)
{
    struct Case {
        int32_t k;
        int item;
        uint16_t small_cell, large_cell;
    };
    const Case cases[] = {{0, 65, 41, 86}, {1, 66, 42, 87}, {3, 68, 44, 89}, {9, 68, 44, 89}, {-2, 65, 41, 86}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        for (int32_t form : {0, 1}) {
            for (int item = 65; item <= 68; item++)
                bench.own(item, 0);
            Task* t = make(c.k, form);
            EXPECT_EQ(t->anim_seq, form ? c.large_cell : c.small_cell);
            EXPECT_EQ(t->z, TEST_DEPTH_BASE + 4);
            bench.own(c.item == 65 ? 66 : 65);  // another item does nothing
            bench.step(3);
            EXPECT_EQ(t->state, ORB_DARK);
            bench.own(c.item);
            bench.step();
            EXPECT_EQ(t->state, ORB_LIT);
            task_kill(t);
        }
    }
}

// Lit, the glow's alpha climbs by 5 from 145 to 255 and falls back, 22 steps
// each way; the touch sensor (category 12) is there only while lit: 20 x 20 at
// (x + 10, y + 10) for the small orb, 40 x 40 around the large orb's centre (its
// position + 20).
TEST_F(OrbTest, PulseAndSensor)
{
    Task* t = make(0, 0);
    EXPECT_EQ(post_boxes(t, HITBOX_TOUCH_SENSOR).size(), 0u);
    bench.own(65);
    bench.step();
    ASSERT_EQ(t->state, ORB_LIT);
    std::vector<int32_t> alphas;
    for (int n = 0; n < 46; n++) {
        bench.step();
        alphas.push_back(t->work[ORB_WORK_PULSE]);
    }
    EXPECT_EQ(alphas[0], 150);
    EXPECT_EQ(alphas[21], 255);
    EXPECT_EQ(alphas[22], 250);
    EXPECT_EQ(alphas[43], 145);
    EXPECT_EQ(alphas[44], 150);
    const std::vector<HitBox> small = post_boxes(t, HITBOX_TOUCH_SENSOR);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].x, OX + 10);
    EXPECT_EQ(small[0].y, OY + 10);
    EXPECT_EQ(small[0].width, 20);
    EXPECT_EQ(small[0].value, 0);
    task_kill(t);

    t = make(0, 1);
    EXPECT_EQ(t->x, OX + 20);
    EXPECT_EQ(t->y, OY + 20);
    bench.step();
    const std::vector<HitBox> large = post_boxes(t, HITBOX_TOUCH_SENSOR);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].x, OX);
    EXPECT_EQ(large[0].y, OY);
    EXPECT_EQ(large[0].width, 40);
}

// The player's body on the small orb: five sparkles of its colour flying out
// from 5 px around its centre at 65, 137, 209, 281 and 353 degrees, sound 15; it
// ends 51 frames later with life 0, its placement's actions run.
TEST_F(OrbTest, TheSmallOrbBursts)
{
    bench.own(67);
    Task* t = make(2, 0);
    bench.step();
    body_box();
    touch(OX + 20, OY + 20);
    bench.step();
    ASSERT_EQ(t->state, ORB_BURST);
    EXPECT_EQ(sound_count(ORB_SOUND_BURST), 1);
    const std::vector<Task*> s = sparkles();
    ASSERT_EQ(s.size(), 5u);
    const int angles[5] = {65, 137, 209, 281, 353};
    for (size_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i]->ints[1], angles[i]);
        EXPECT_EQ(s[i]->work[ORB_SPARKLE_WORK_ROW], 55);
        const float a = float(angles[i]);
        // Made this frame: placed, and perhaps one step of 1.35 on.
        EXPECT_NEAR(s[i]->x, OX + 20 + 5 * math_cos_deg(a), 1.4f);
        EXPECT_NEAR(s[i]->y, OY + 20 + 5 * math_sin_deg(a), 1.4f);
    }
    EXPECT_EQ(post_boxes(t, HITBOX_TOUCH_SENSOR).size(), 0u);
    EXPECT_EQ(frames_until_end(t, 100), 51);
    EXPECT_EQ(game_flags[OPENED], 1);
}

// The large orb's seeker starts by kind off the view and spirals in over 90
// frames; on its arrival the orb bursts into ten sparkles (sounds 110 then 15) and
// ends with life 0. A seeker gone before it arrives makes the orb burst in its
// next update.
TEST_F(OrbTest, TheLargeOrbCallsItsSeeker)
{
    struct Case {
        int32_t k;
        float sx, sy, turn;
    };
    const Case cases[] = {{0, -50, 50, -4}, {1, 200, -50, 4}, {2, 440, -50, 4}, {3, 690, 50, -4}, {7, 690, 50, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        bench.own(65 + std::min(c.k, 3));
        Task* t = make(c.k, 1);
        bench.step();
        t->damage = 12345;
        t->after_hit_fn(t);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(t->post_update_fn, nullptr);
        Task* seeker = only(creature52_seeker_create);
        ASSERT_NE(seeker, nullptr);
        EXPECT_EQ(seeker->x, c.sx);
        EXPECT_EQ(seeker->y, c.sy);
        EXPECT_EQ(seeker->floats[ORB_SEEKER_FLOAT_TURN], c.turn);
        const float d = std::hypot(c.sx - t->x, c.sy - t->y);
        EXPECT_FLOAT_EQ(seeker->floats[ORB_SEEKER_FLOAT_DISTANCE], d);
        EXPECT_FLOAT_EQ(seeker->floats[ORB_SEEKER_FLOAT_STEP], d / 90.0f);
        task_kill(seeker);
        bench.step();
        task_kill(t);
        bench.step();
    }

    bench.own(66);
    Task* t = make(1, 1);
    bench.step();
    t->damage = 12345;
    t->after_hit_fn(t);
    Task* seeker = only(creature52_seeker_create);
    ASSERT_NE(seeker, nullptr);
    int arrived = 0;
    for (int n = 1; n <= 100 && !arrived; n++) {
        const float before = seeker->floats[ORB_SEEKER_FLOAT_DISTANCE];
        bench.step();
        if (t->state == ORB_ARRIVED)
            arrived = n;
        else if (seeker->state == ORB_SEEKER_SPIRAL)
            EXPECT_LT(seeker->floats[ORB_SEEKER_FLOAT_DISTANCE], before);
    }
    // 90 steps of a ninetieth (91 when the float sum leaves a hair), and the orb
    // sees the arrival in its next update.
    EXPECT_GE(arrived, 90);
    EXPECT_LE(arrived, 92);
    EXPECT_EQ(frames_until_end(t, 5), 1);
    EXPECT_EQ(sparkles().size(), 10u);
    const std::vector<int> ids = bench.sound_ids();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[ids.size() - 2], ORB_SOUND_ARRIVAL);
    EXPECT_EQ(ids.back(), ORB_SOUND_BURST);
    EXPECT_EQ(game_flags[OPENED], 1);
    for (Task* s : sparkles())
        EXPECT_EQ(s->work[ORB_SPARKLE_WORK_ROW], 52);  // the orb's colour

    // The seeker lost on its way.
    t = make(1, 1);
    bench.step();
    t->damage = 12345;
    t->after_hit_fn(t);
    bench.step(5);
    task_kill(only(creature52_seeker_create));
    bench.step();
    EXPECT_EQ(t->state, ORB_ARRIVED);
    EXPECT_EQ(frames_until_end(t, 5), 1);

    // A full pool gives no seeker: the same.
    t = make(1, 1);
    bench.step();
    ObjectBench::fill_screen_slots();
    t->damage = 12345;
    t->after_hit_fn(t);
    bench.step();
    EXPECT_EQ(t->state, ORB_ARRIVED);
}

// Sparkles: the row by colour (the orb's kind from the large orb), offsets, a
// speed of 1.35 along their angle, cells stepping every 3 frames; bright for 10
// updates, then 5 alpha a frame to the end.
TEST_F(OrbTest, SparklesFlyAndFade)
{
    struct Case {
        int32_t colour, angle, form, kind;
        int32_t row;
        float offset_x;
    };
    const Case cases[] = {{0, 90, 0, 3, 49, -9}, {1, 0, 0, 0, 52, -7}, {3, 0, 0, 0, 58, -8},
                          {4, 0, 1, 2, 55, -8},  {0, 0, 1, 1, 52, -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour << " " << c.form);
        Task* s = bench.spawn(16, creature52_sparkle_create, {.ints = {c.colour, c.angle, c.form, c.kind}, .x = 100,
                                                              .y = 100});
        EXPECT_EQ(s->work[ORB_SPARKLE_WORK_ROW], c.row);
        EXPECT_EQ(s->floats[ORB_SPARKLE_FLOAT_OFFSET], c.offset_x);
        EXPECT_EQ(s->floats[ORB_SPARKLE_FLOAT_OFFSET + 1], -7.0f);
        EXPECT_FLOAT_EQ(s->floats[ORB_SPARKLE_FLOAT_VELOCITY], 1.35f * math_cos_deg(float(c.angle)));
        task_kill(s);
    }
    Task* s = bench.spawn(16, creature52_sparkle_create, {.ints = {0, 0, 0, 0}, .x = 100, .y = 100});
    std::vector<int> cells;
    for (int n = 0; n < 10; n++) {
        bench.step();
        cells.push_back(s->anim_seq);
    }
    EXPECT_EQ(cells, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 0, 0}));
    EXPECT_NEAR(s->x, 100 + 13.5f, 1e-3f);
    EXPECT_EQ(creature_alpha(s), 255);
    bench.step();
    EXPECT_EQ(creature_alpha(s), 250);
    EXPECT_EQ(frames_until_end(s, 100), 50);
}

}  // namespace

namespace {

struct OrbDrawTest : OrbTest {
    OrbDrawTest() { with_device = true; }
    std::vector<const BenchDraw*> item_draws() const
    {
        std::vector<const BenchDraw*> found;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "00item.png")
                found.push_back(&d);
        return found;
    }
};

// On "00item.png": dark, the orb's cell alone; lit, its glow cell (+4) added on
// top at the pulse's alpha; the large orb's cells 30 px up and left of its centre,
// kind 0's glow one pixel right of that.
TEST_F(OrbDrawTest, TheGlowIsAddedAtThePulsesAlpha)
{
    bench.anim_grid(ORB_SET, 95, 40, 40, 10);
    for (int32_t k : {0, 1}) {
        SCOPED_TRACE(k);
        bench.own(65, 0);
        bench.own(66, 0);
        Task* t = make(k, 1);
        bench.step();
        std::vector<const BenchDraw*> d = item_draws();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0]->blend, 2);
        EXPECT_NEAR(d[0]->quad(0)[0].x, OX - 10, 0.5);
        bench.own(65 + k);
        bench.step(3);
        d = item_draws();
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[1]->blend, 4);
        EXPECT_NEAR(d[1]->quad(0)[0].x, OX - (k == 0 ? 9 : 10), 0.5);
        EXPECT_EQ(d[1]->quad(0)[0].colour >> 24, uint32_t(t->work[ORB_WORK_PULSE]));
        EXPECT_EQ(colour(t)[3], 255);  // restored after the glow
        task_kill(t);
    }
}

}  // namespace
