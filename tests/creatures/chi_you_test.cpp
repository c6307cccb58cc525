// Chi-you's bomb explosion: its particles' draws in order, its box on the
// first 21 updates, its sound, and an end that gives back no live count.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/chi_you.h"
#include "creatures_env.h"
#include "effects/subweapon.h"
#include "world/slot.h"

namespace {

struct ChiYouTest : CreatureTest {
    Task* explosion(float x, float y)
    {
        return bench.spawn(15, chi_you_bomb_explosion_create, {.x = x, .y = y});
    }
};

// What one particle was started with, replayed from a seed.
struct Expected {
    bool debris;
    float angle, speed, scale, rx, ry;
    int32_t type, delay, burn, fade;
};

float r101(float factor)
{
    return factor * float(rng_below(101));
}

int32_t step_of(const int32_t (&divisors)[10])
{
    return 255 / divisors[rng_below(10)];
}

constexpr int32_t d_table[10] = {10, 8, 12, 14, 10, 14, 8, 12, 16, 16};
constexpr int32_t d2_table[10] = {10, 8, 12, 10, 14, 14, 8, 12, 16, 16};
constexpr int32_t e_table[10] = {23, 20, 24, 25, 23, 25, 20, 24, 26, 26};
constexpr int32_t e2_table[10] = {23, 22, 24, 25, 23, 25, 22, 24, 26, 26};

// The particles' draws in the order the explosion makes them, including the
// one draw each starting puff or flame without a delay makes for its growth.
std::vector<Expected> replay(bool strong)
{
    std::vector<Expected> out;
    auto puff = [&](float angle, float rx, float ry, bool draw_angle) {
        const float a = draw_angle ? angle + r101(0.25f) : angle;
        const float speed = 0.62f + r101(0.0008f);
        out.push_back({false, a, speed, 1.0f, rx, ry, SW_SPARK_PUFF, 0, 30, 15});
        rng_below(101);  // the start's growth
    };
    auto flame = [&](float angle, float jitter, float rx, float ry, int32_t delay, const int32_t (&div)[10],
                     float speed, float speed_r, float scale_r) {
        const float a = angle + r101(jitter);
        const int32_t burn = 8 + rng_below(5);
        const int32_t fade = step_of(div);
        const float v = speed + r101(speed_r);
        const float s = 0.54f + r101(scale_r);
        // A late flame draws its scale all the same but starts at full size.
        out.push_back({false, a, v, delay == 0 ? s : 1.0f, rx, ry, SW_SPARK_FLAME, delay, burn, fade});
        if (delay == 0)
            rng_below(101);
    };
    auto debris = [&](float angle, float jitter, const int32_t (&div)[10], float speed, float speed_r) {
        const float a = angle + r101(jitter);
        const int32_t flight = 16 + rng_below(8);
        const int32_t fade = step_of(div);
        const float v = speed + r101(speed_r);
        const float s = 0.02f + r101(0.0004f);
        out.push_back({true, a, v, s, 15, 15, 0, 0, flight, fade});
    };
    if (strong) {
        puff(240, 60, 20, true);
        puff(275, 60, 20, true);
        puff((out[0].angle + out[1].angle) / 2.0f, 30, 30, false);
        for (int i = 0; i < 4; i++)
            flame(210.0f + 30.0f * float(i), 0.3f, i == 0 || i == 3 ? 30.0f : 10.0f, i == 0 || i == 3 ? 10.0f : 30.0f,
                  0, d_table, 0.76f, 0.0012f, 0.0026f);
        for (int k = 0; k < 2; k++)
            flame(200.0f + 95.0f * float(k), 0.45f, 30, 30, 4, d2_table, 0.5f, 0.002f, 0.008f);
        for (int k = 0; k < 4; k++)
            debris(210.0f + 40.0f * float(k), 0.4f, e_table, 4.18f, 0.007f);
    } else {
        puff(240, 40, 10, true);
        puff(275, 40, 10, true);
        for (int w = 0; w < 3; w++)
            flame(210.0f + 40.0f * float(w), 0.4f, 25, 10, 0, d_table, 0.42f, 0.0008f, 0.0026f);
        flame(260, 0.2f, 15, 15, 4, d2_table, 0.5f, 0.002f, 0.008f);
        for (int i = 0; i < 2; i++)
            debris(210.0f + 70.0f * float(i), 0.5f, e2_table, 3.58f, 0.004f);
    }
    return out;
}

TEST_F(ChiYouTest, TheExplosionStartsEachParticleWithItsDrawsInOrderAndHurtsOnItsFirst21Updates)
{
    const struct {
        bool strong;
        size_t particles;
        float side, left, up;
        int32_t value;
    } rows[] = {{true, 13, 108, -54, -84, 16}, {false, 8, 84, -42, -57, 8}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.strong ? "with item 47" : "without item 47");
        bench.own(SUBWEAPON_ITEM_POWER, r.strong ? 1 : 0);
        const int sounds_before = sound_count(54);
        bench.seed(0x2468ace1u);
        Task* e = explosion(300, 300);
        ASSERT_NE(e, nullptr);
        const uint32_t after = rng_state;
        bench.seed(0x2468ace1u);
        const std::vector<Expected> want = replay(r.strong);
        EXPECT_EQ(rng_state, after) << "as many draws as the tables make";
        ASSERT_EQ(want.size(), r.particles);

        const auto* pool = static_cast<const SubSlotPool*>(e->ptrs[0]);
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(size_t(pool->count), r.particles);
        for (size_t i = 0; i < want.size(); i++) {
            SCOPED_TRACE(i);
            const SubSlot& s = pool->slots[i];
            const Expected& w = want[i];
            ASSERT_TRUE(s.active);
            const float a = w.angle / 180.0f * 3.14159265358979f;
            EXPECT_NEAR(s.floats[0], a, 1e-5f);
            EXPECT_FLOAT_EQ(s.floats[1], w.speed);
            EXPECT_FLOAT_EQ(s.floats[2], w.scale);
            EXPECT_NEAR(s.x, 300.0f + std::cos(a) * w.rx, 1e-3f);
            EXPECT_NEAR(s.y, 300.0f + std::sin(a) * w.ry, 1e-3f);
            if (w.debris) {
                EXPECT_EQ(s.update_fn, subweapon_explosion_debris_step);
                EXPECT_EQ(s.ints[0], w.burn);
                EXPECT_EQ(s.ints[1], w.fade);
            } else {
                EXPECT_EQ(s.ints[0], w.type);
                EXPECT_EQ(s.ints[1], w.delay);
                EXPECT_EQ(s.ints[2], w.burn);
                EXPECT_EQ(s.ints[3], w.fade);
            }
        }
        EXPECT_EQ(sound_count(54), sounds_before + 1);
        EXPECT_EQ(e->pause_mask, TASK_PAUSE_TRANSITION);

        int hurting = 0, particles_after_box = 0;
        const int lived = bench.frames_until_end(e, 300, [&](int) {
            const auto box = post_boxes(e, HITBOX_CREATURE_ATTACK);
            if (box.empty()) {
                particles_after_box++;
                return;
            }
            hurting++;
            ASSERT_EQ(box.size(), 1u);
            EXPECT_EQ(box[0].x, 300.0f + r.left);
            EXPECT_EQ(box[0].y, 300.0f + r.up);
            EXPECT_EQ(box[0].width, r.side);
            EXPECT_EQ(box[0].height, r.side);
            EXPECT_EQ(box[0].value, r.value);
        });
        EXPECT_EQ(hurting, 21);
        EXPECT_GT(particles_after_box, 0) << "the particles outlive the box";
        EXPECT_GT(lived, 22);
        EXPECT_EQ(sound_count(54), sounds_before + 1) << "once only";
    }
}

TEST_F(ChiYouTest, TheExplosionsEndGivesBackNoLiveCountWhateverThePlayerHasFired)
{
    for (int8_t& count : subweapon_live_counts)
        count = 1;
    Task* e = explosion(300, 300);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ints[0], 0);
    EXPECT_GT(bench.frames_until_end(e, 300), 0);
    for (int8_t count : subweapon_live_counts)
        EXPECT_EQ(count, 1);
}

}  // namespace
