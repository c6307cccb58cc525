// The magma pillar: the wait counted only while its conditions hold, the
// eruption's steps and hold, its boxes by step, the three drops at the top; the
// drops' launch, arc, lava splash and fade, the view's edges, the shield and
// being struck down.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/magma_pillar.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

constexpr uint16_t GATE = 2391;
constexpr float PX = 200.0f, PY = 400.0f;

struct MagmaTest : CreatureTest {
    // p0 wait, p1 damage 4, p2 hold, p3 speed level, p5 drop speed 2, p6 drop
    // life 3, p7 drop damage 5, p8 extra flag 6.
    Task* make(int32_t wait = 2, int32_t hold = 5, int32_t level = 3, std::vector<PlacementFlagOp> conds = {})
    {
        return bench.place(
            {.type = 118, .params = {wait, 4, hold, level, 0, 2, 3, 5, 6}, .conds = conds, .x = PX, .y = PY});
    }
    Task* drop(int32_t k, float x = 300, float y = 200)
    {
        return bench.spawn(16, magma_drop_create, {.ints = {k, 2, 3, 5, 6}, .x = x, .y = y});
    }
};

// Conditions failing hold the count; the eruption then steps through the table
// (the steps wait 6 - v, the top p2), throws three drops on reaching the top, and
// an eruption once begun runs to its end.
TEST_F(MagmaTest, EruptionStepsThroughItsTable)
{
    game_flags[GATE] = 1;  // the placement's gate opens for the spawn
    Task* t = make(2, 5, 3, {{GATE, FLAG_OP_EQ, 1}});
    ASSERT_NE(t, nullptr);
    game_flags[GATE] = 0;
    bench.step(10);
    EXPECT_EQ(t->state, MAGMA_WAITING);
    EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 0);
    game_flags[GATE] = 1;
    bench.step(2);
    EXPECT_EQ(t->state, MAGMA_WAITING);
    bench.step();
    EXPECT_EQ(t->state, MAGMA_ERUPTING);
    EXPECT_EQ(t->anim_seq, 1);
    EXPECT_EQ(sound_count(MAGMA_SOUND_ERUPT), 1);
    game_flags[GATE] = 0;  // no longer matters

    struct Step {
        int frames;  // updates in the frame before the step
        uint16_t next;
        float top, cell_x;
    };
    const Step steps[] = {{4, 2, 0, 0},      {4, 3, -40, 0},    {4, 4, -100, 0},  {4, 5, -160, 20},
                          {6, 6, -160, 20},  {4, 7, -140, 0},   {4, 8, -100, 0},  {4, 9, -60, 0},
                          {4, 10, -20, 0},   {4, 11, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.next);
        EXPECT_EQ(frames_in_cell(t), s.frames);
        EXPECT_EQ(t->anim_seq, s.next);
        EXPECT_EQ(t->floats[MAGMA_FLOAT_TOP], s.top);
        EXPECT_EQ(t->floats[MAGMA_FLOAT_CELL_X], s.cell_x);
        EXPECT_EQ(count(magma_drop_create), s.next >= 5 ? 3u : 0u);
    }
    EXPECT_EQ(frames_in_cell(t), 4);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->state, MAGMA_WAITING);
    bench.step(20);
    EXPECT_EQ(t->state, MAGMA_WAITING);  // the gate is shut again
    EXPECT_EQ(sound_count(MAGMA_SOUND_ERUPT), 1);
    EXPECT_EQ(t->life, 1);

    // A level of 6 or more: every step but the top hold lasts one frame.
    task_kill(t);
    t = make(0, 2, 7);
    bench.step();
    ASSERT_EQ(t->anim_seq, 1);
    std::vector<int> frames;
    for (int n = 0; n < 10; n++)
        frames.push_back(frames_in_cell(t));
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 1, 1, 3, 1, 1, 1, 1, 1}));
}

// The drops start over the pillar's top at x + 20, 40, 60 with their cells.
TEST_F(MagmaTest, DropsAreThrownAtTheTop)
{
    Task* t = make(0, 50, 5);
    while (t->anim_seq != 5)
        bench.step();
    const std::vector<Task*> drops = ObjectBench::made_by(magma_drop_create);
    ASSERT_EQ(drops.size(), 3u);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        const Task* d = drops[size_t(k)];
        EXPECT_EQ(d->ints[0], k);
        EXPECT_EQ(d->work[MAGMA_DROP_WORK_CELL], 12 + 3 * k);
        EXPECT_EQ(d->z, TEST_FRONT_DEPTH);
        EXPECT_EQ(d->life, 3);
        // Moved by one update: the start plus the launch velocity.
        EXPECT_NEAR(d->x, PX + 20 + 20 * k, 2.0f * std::fabs(d->floats[MAGMA_DROP_FLOAT_VX]) + 0.01f);
    }
}

// Boxes only while erupting: body (value 0) and contact (p1) on one rectangle,
// the narrow top in steps 5 and 6, from y + h down to y + 20.
TEST_F(MagmaTest, BoxesByStep)
{
    Task* t = make(1000);
    bench.step();
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 0u);
    t->state = MAGMA_ERUPTING;
    for (uint16_t frame = 0; frame <= 11; frame++) {
        SCOPED_TRACE(frame);
        t->anim_seq = frame;
        t->floats[MAGMA_FLOAT_TOP] = -60.0f;
        const std::vector<HitBox> body = post_boxes(t, HITBOX_CREATURE_BODY);
        const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
        if (frame == 0) {
            EXPECT_TRUE(body.empty());
            EXPECT_TRUE(contact.empty());
            continue;
        }
        ASSERT_EQ(body.size(), 1u);
        ASSERT_EQ(contact.size(), 1u);
        const bool narrow = frame == 5 || frame == 6;
        EXPECT_EQ(body[0].x, PX + (narrow ? 20 : 0));
        EXPECT_EQ(body[0].width, narrow ? 40 : 80);
        EXPECT_EQ(body[0].y, PY - 60);
        EXPECT_EQ(body[0].height, 80);
        EXPECT_EQ(body[0].value, 0);
        EXPECT_EQ(contact[0].x, body[0].x);
        EXPECT_EQ(contact[0].value, 4);
    }
    // Weapons do nothing to it.
    EXPECT_EQ(t->after_hit_fn, nullptr);
}

// Launch: (p5 + 1) x 0.65 along 260 / 270 / 280 degrees, vy less 0.25 per unit of
// rng_below(8); rising, then falling (box offset -20, mirrored, turned 180) once
// vy is above 0, with 0.15 a frame up to 8.
TEST_F(MagmaTest, DropsFlyInAnArc)
{
    const float angles[3] = {260, 270, 280};
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(8, 5)));
        Task* d = drop(k);
        const float s = 3.0f * 0.65f;
        EXPECT_EQ(d->floats[MAGMA_DROP_FLOAT_VX], s * math_cos_deg(angles[k]));
        EXPECT_EQ(d->floats[MAGMA_DROP_FLOAT_VY], s * math_sin_deg(angles[k]) - 0.25f * 5.0f);
        EXPECT_EQ(d->floats[MAGMA_DROP_FLOAT_BOX], -10.0f);
        int rising = 0;
        while (d->state == MAGMA_DROP_RISING && rising < 100) {
            bench.step();
            rising++;
        }
        EXPECT_EQ(d->state, MAGMA_DROP_FALLING);
        EXPECT_GT(d->floats[MAGMA_DROP_FLOAT_VY], 0.0f);
        EXPECT_EQ(d->floats[MAGMA_DROP_FLOAT_BOX], -20.0f);
        EXPECT_EQ(d->orient, CREATURE_MIRROR);
        EXPECT_EQ(d->work[MAGMA_DROP_WORK_ROTATION], 180);
        task_kill(d);
    }
    // Full speed: at 8 or more it stops speeding up.
    Task* d = drop(1, 300, 0);
    d->state = MAGMA_DROP_FALLING;
    d->floats[MAGMA_DROP_FLOAT_VY] = 7.95f;
    bench.step();
    EXPECT_FLOAT_EQ(d->floats[MAGMA_DROP_FLOAT_VY], 8.1f);
    bench.step();
    EXPECT_EQ(d->state, MAGMA_DROP_FULL_SPEED);
    EXPECT_FLOAT_EQ(d->floats[MAGMA_DROP_FLOAT_VY], 8.1f);
}

// Falling into a lava cell (area 15..24): a splash, sound 99 at pitch -275, the
// object depth + 6, a tenth of the speed; it keeps its boxes while it fades and
// ends 18 updates later, its slot released. Other cells do nothing.
TEST_F(MagmaTest, DropsSplashInLava)
{
    for (uint8_t code : {uint8_t(15), uint8_t(24), uint8_t(14), uint8_t(25)}) {
        SCOPED_TRACE(int(code));
        floor_only();
        fill(0, 30, 64, 32, code);
        Task* d = drop(1, 300, 295);
        d->state = MAGMA_DROP_FULL_SPEED;
        d->floats[MAGMA_DROP_FLOAT_VX] = 1.0f;
        d->floats[MAGMA_DROP_FLOAT_VY] = 8.0f;
        const int sounds = sound_count(MAGMA_SOUND_SPLASH);
        bench.step();
        const bool lava = code == 15 || code == 24;
        EXPECT_EQ(d->state, lava ? MAGMA_DROP_FADING : MAGMA_DROP_FULL_SPEED);
        if (!lava) {
            task_kill(d);
            continue;
        }
        EXPECT_EQ(sound_count(MAGMA_SOUND_SPLASH), sounds + 1);
        EXPECT_EQ(sound_pitch(MAGMA_SOUND_SPLASH), -275.0f);
        EXPECT_EQ(d->z, TEST_DEPTH_BASE + 6);
        EXPECT_FLOAT_EQ(d->floats[MAGMA_DROP_FLOAT_VY], 0.8f);
        EXPECT_EQ(post_boxes(d, HITBOX_BLOCKABLE_SHOT).size(), 1u);
        EXPECT_EQ(frames_until_end(d, 40), 18);
    }
}

// A drop ends once its point leaves the view's sides or bottom, silently; above
// the top it flies on.
TEST_F(MagmaTest, DropsEndOffTheViewSidesAndBottom)
{
    struct Case {
        float x, y, vx, vy;
        bool ends;
    };
    const Case cases[] = {{1, 100, -2, -1, true}, {639, 100, 2, -1, true}, {300, 479, 0, 2, true},
                          {300, 1, 0, -5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Task* d = drop(1, c.x, c.y);
        d->floats[MAGMA_DROP_FLOAT_VX] = c.vx;
        d->floats[MAGMA_DROP_FLOAT_VY] = c.vy;
        EXPECT_EQ(frames_until_end(d, 1) == 1, c.ends);
        if (!c.ends)
            task_kill(d);
    }
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
}

// Its boxes: body (category 3) and a shot the shield stops (category 5, p7,
// attribute 2). The shield ends it with sound 6; a hit on the player's body does
// not; struck down it flashes red, slows to a tenth, shows a defeat effect of
// kind 0 without an item, and fades.
TEST_F(MagmaTest, DropsTakeBlowsAndTheShield)
{
    Task* d = drop(1, 300, 200);
    const std::vector<HitBox> shot = post_boxes(d, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].x, 290);
    EXPECT_EQ(shot[0].y, 190);
    EXPECT_EQ(shot[0].width, 20);
    EXPECT_EQ(shot[0].value, 5);
    EXPECT_EQ(shot[0].attribute, 2);
    EXPECT_EQ(post_boxes(d, HITBOX_CREATURE_BODY).size(), 1u);

    d->attack_hit = 2;
    EXPECT_TRUE(d->after_hit_fn(d));
    d->attack_hit = 1;
    EXPECT_FALSE(d->after_hit_fn(d));
    EXPECT_EQ(sound_count(6), 1);
    task_kill(d);

    d = drop(1, 300, 200);
    d->floats[MAGMA_DROP_FLOAT_VX] = 2.0f;
    d->damage = 1;
    d->after_hit_fn(d);
    EXPECT_EQ(d->life, 2);
    EXPECT_EQ(colour(d)[0], 255);
    EXPECT_EQ(sound_count(CREATURE_SOUND_HURT), 1);
    d->damage = 5;
    d->after_hit_fn(d);
    EXPECT_EQ(d->state, MAGMA_DROP_FADING);
    EXPECT_FLOAT_EQ(d->floats[MAGMA_DROP_FLOAT_VX], 0.2f);
    const Task* e = only(fx_defeat_effect_create);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ints[1], 0);  // kind
    EXPECT_EQ(e->ints[2], 0);  // no item
    EXPECT_EQ(e->ints[4], 6);  // the extra flag
    EXPECT_EQ(sound_count(CREATURE_SOUND_HURT), 1);
    EXPECT_EQ(post_boxes(d, HITBOX_CREATURE_BODY).size(), 0u);
    const float x = d->x;
    bench.step();
    EXPECT_FLOAT_EQ(d->x, x + 0.2f);  // it keeps moving while it fades
}

}  // namespace
