// The growing orb: how long it lives by its power (a power below 0 too), its
// jittered heading, its shot box and what the shield and the player's body do
// to it, and its pictures from the guardian picture or the area texture (and
// none when no guardian picture is loaded).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/shots.h"
#include "effects_env.h"
#include "render/sprite.h"
#include "support/png_writer.h"
#include "world/hitbox.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int ORB_CELL = 60;
constexpr int PICTURE = 256;
// The orb's sounds are played at 100 on a scale of 127, about 0.787 of full volume.
constexpr float SOFT = 100.0f / 127.0f;

// Sets up cells for both picture sources: four guardian cells in the top row, of which the orb
// uses cells 1 to 3, and three area cells in the row starting at texel 60. The different places
// let the picture test tell from the texture coordinates which set was used.
struct OrbTest : EffectsTest {
    void SetUp() override
    {
        EffectsTest::SetUp();
        bench.anim_grid(SHOT_GUARDIAN_ATTACK_SET, 4, ORB_CELL, ORB_CELL, 4);
        bench.anim_grid(SHOT_AREA_ATTACK_SET, 3, ORB_CELL, ORB_CELL, 4, 0, ORB_CELL);
        bench.set_field_texture(PICTURE, PICTURE, png_solid_pixels(PICTURE, PICTURE, 0x8040C0FFu));
    }
    // The parameters are ordered for the callers' convenience and differ from the order in ints,
    // which is facing, power, damage, picture. A new argument has to be put in the right place in
    // both.
    Task* orb(float x, float y, int32_t power = 0, float heading = 0.0f, int32_t picture = 1, int32_t facing = 1,
              int32_t damage = 3)
    {
        return bench.spawn(15, shot_growing_orb_create,
                           {.ints = {facing, power, damage, picture}, .floats = {heading}, .x = x, .y = y});
    }
};

// Power 1 doubles both growth and speed, so the orb is full after 57 updates in place of 114 and
// has flown the same 228 pixels by then (57 x 4 or 114 x 2). A power of -1 must behave as 0,
// without slowing or stopping the orb.
TEST_F(OrbTest, TheOrbReachesFullSizeAndEndsTwoUpdatesLaterByItsPower)
{
    const struct {
        int32_t power;
        int full, end;
    } cases[] = {{0, 114, 116}, {1, 57, 59}, {-1, 114, 116}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power);
        Task* t = orb(100, 240, c.power);
        const float speed = 2.0f * float(std::max(c.power, 0) + 1);
        int full = 0, n = 0;
        float last_x = t->x;
        // The bound keeps an orb that never ends from hanging the test; n would then be 400 and
        // fail the check on the end.
        while (t->active && n < 400) {
            bench.step();
            n++;
            if (!t->active)
                break;
            // Keeps the first update at which the scale is exactly 1. The exact comparison works
            // because the scale is held at 1 once it gets there.
            if (!full && t->floats[3] == 1.0f)
                full = n;
            // Uses the heading the orb stored, since the one passed in has been jittered.
            EXPECT_NEAR(t->x - last_x, speed * std::cos(t->floats[0]), 1e-3) << "update " << n;
            last_x = t->x;
        }
        EXPECT_EQ(full, c.full) << "the scale passes 1";
        EXPECT_EQ(n, c.end) << "the update that ends it";
    }
}

// The jitter is k / 4 - 2 degrees, from -2 to 1.75, and a negative result wraps: k = 7 gives
// -0.25, kept as 359.75. With heading PI and k = 3 it is 180 - 1.25 = 178.75.
TEST_F(OrbTest, TheHeadingIsJitteredByOneMaskedDrawInQuarterDegrees)
{
    const struct {
        int k;
        float heading;  // radians
        float degrees;  // after the jitter
    } cases[] = {{0, 0.0f, 358.0f}, {7, 0.0f, 359.75f}, {8, 0.0f, 0.0f}, {15, 0.0f, 1.75f}, {3, PI, 178.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.k << ", heading " << c.heading);
        // A draw masked with 15 is the draw below 16.
        const int32_t seed = ObjectBench::rng_seed_giving(16, c.k);
        ASSERT_GE(seed, 0);
        bench.seed(uint32_t(seed));
        Task* t = orb(300, 200, 0, c.heading);
        // One draw and no more; an extra one would shift the random sequence for whatever draws
        // next.
        EXPECT_EQ(ObjectBench::rng_draws_between(uint32_t(seed), rng_state), 1);
        EXPECT_NEAR(t->floats[0], c.degrees * PI / 180.0f, 1e-5);
        // At power 0 the speed is 2, so the velocity is twice the unit vector of the jittered
        // heading.
        EXPECT_NEAR(t->floats[1], 2.0f * std::cos(c.degrees * PI / 180.0f), 1e-5);
        EXPECT_NEAR(t->floats[2], 2.0f * std::sin(c.degrees * PI / 180.0f), 1e-5);
        task_kill_with_destroy(t);
    }
}

// The box is 40 pixels times the scale, so 10 pixels at the start means a scale of 0.25. It is in
// screen pixels: room x 900 less the scroll of 640 is 260, and half the box further left is 255.
TEST_F(OrbTest, ItsShotBoxGrowsFromTenPixelsCentredOnItOnItsOwnScreen)
{
    bench.scroll_to(640, 0);
    Task* t = orb(900, 224, 0, PI / 2.0f);
    // Calling the function directly leaves the box in the list, where it can be read before a step
    // deals with it.
    t->post_update_fn(t);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    const HitBox b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    // The box was added outside a step, so the count is set back by hand.
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    EXPECT_EQ(b.x, 255.0f);
    EXPECT_EQ(b.y, 219.0f);
    EXPECT_EQ(b.width, 10.0f);
    EXPECT_EQ(b.height, 10.0f);
    EXPECT_EQ(b.value, 3);
    EXPECT_EQ(b.owner, t);
    EXPECT_EQ(b.attack_id, 0);
    EXPECT_EQ(b.attribute, 2);

    bench.step(50);
    t->post_update_fn(t);
    const HitBox grown = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    const float d = 40.0f * t->floats[3];
    EXPECT_FLOAT_EQ(grown.width, d);
    EXPECT_FLOAT_EQ(grown.x + d / 2.0f, t->x - 640.0f);
    EXPECT_FLOAT_EQ(grown.y + d / 2.0f, t->y);
}

// The shield case has the body box too, in the same place, yet one strike is expected: the shield
// takes the shot and the body is not hit as well. The orb at (300, 224) is at the centre of the 40
// x 48 boxes and is still inside them after its first move of 2 pixels down.
TEST_F(OrbTest, TheShieldStopsItWithSoundSixWhileABlowOnThePlayerLeavesItFlying)
{
    const struct {
        const char* what;
        std::vector<BenchPlayerBox> boxes;
        bool ends;
    } cases[] = {
        {"shield raised", {{HITBOX_PLAYER_BODY, 0, 0, 40, 48}, {HITBOX_SHIELD, 0, 0, 40, 48}}, true},
        {"body only", {{HITBOX_PLAYER_BODY, 0, 0, 40, 48}}, false},
    };
    bench.player(280, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bench.player_boxes = c.boxes;
        bench.strikes.clear();
        Task* t = orb(300, 224, 0, PI / 2.0f);
        // Drops the sound the orb makes when it is created, so what remains comes from the step.
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(!t->active, c.ends);
        EXPECT_EQ(bench.sound_ids(), c.ends ? std::vector<int>{6} : std::vector<int>{});
        if (c.ends) {
            EXPECT_EQ(bench.sounds[0].volume, SOFT);
        }
        // The shield's owner takes the shot's value, or the body takes the blow.
        ASSERT_EQ(bench.strikes.size(), 1u);
        EXPECT_EQ(bench.strikes[0].damage, 3);
        if (t->active)
            task_kill_with_destroy(t);
    }
}

TEST_F(OrbTest, ItsPicturesComeFromTheGuardianPictureOrTheAreaTexture)
{
    const struct {
        const char* what;
        int32_t picture, facing;
        const char* texture;
        int first_texel_row;  // of its cells
        int first_cell;
        bool mirrored;
    } cases[] = {
        {"guardian picture", 0, 1, "b00.png", 0, 1, false},
        {"area texture, facing left", 4, 0, "eveg00.png", ORB_CELL, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bench.sounds.clear();
        Task* t = orb(300, 200, 0, 0.0f, c.picture, c.facing);
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, 9);
        EXPECT_EQ(bench.sounds[0].volume, SOFT);
        EXPECT_EQ(t->depth, TEST_CREATURE_DEPTH);
        EXPECT_EQ(t->queue_draw_fn, drawq_enqueue_layered);
        EXPECT_EQ(t->pause_mask, TASK_PAUSE_TRANSITION);
        // The picture changes at updates 3, 6 and 9, so it is (n / 3) % 3, and after the third
        // picture it starts again with the first.
        const int pictures[9] = {0, 0, 1, 1, 1, 2, 2, 2, 0};  // each shown three updates
        for (int n = 1; n <= 9; n++) {
            bench.step();
            EXPECT_EQ(t->anim_seq, pictures[n - 1]) << "update " << n;
            ASSERT_EQ(bench.draws().size(), 1u);
            const BenchDraw& d = bench.draws()[0];
            EXPECT_EQ(d.texture, c.texture);
            EXPECT_EQ(d.blend, 4);
            const GpuVertex* q = d.quad(0);
            const float scale = t->floats[3];
            EXPECT_NEAR(q[1].x - q[0].x, float(ORB_CELL) * scale, 1e-3) << "the cell times the scale";
            // The left edge is snapped to whole pixels while the width above is not, hence the
            // tolerance of a full pixel here.
            EXPECT_NEAR(q[0].x, std::trunc(t->x - 30.0f * scale + 0.501f), 1.0f) << "30 x scale left of its centre";
            const float texel_x = float(ORB_CELL * (c.first_cell + t->anim_seq));
            // Mirroring swaps the left and right u, so the cell is checked through the smaller
            // value and the facing through the order of the two.
            const float u_left = std::min(q[0].u, q[1].u), u_right = std::max(q[0].u, q[1].u);
            EXPECT_NEAR(u_left, (texel_x + 0.4f) / PICTURE, 1e-6);
            EXPECT_EQ(q[0].u > q[1].u, c.mirrored);
            EXPECT_NEAR(std::min(q[0].v, q[2].v), (float(c.first_texel_row) + 0.4f) / PICTURE, 1e-6);
            EXPECT_GT(u_right, u_left);
        }
        task_kill_with_destroy(t);
    }
}

// A record whose last owner drew on another picture.
void dirty_orb_create(Task* t)
{
    sprite_init_on_system_texture1(&t->sprite);
    shot_growing_orb_create(t);
}

// The orb is drawn and strikes by separate paths, so a missing picture must take away its image
// but not its damage. Picture choice 0, the last of the ints, asks for the guardian picture.
TEST_F(OrbTest, WithoutAGuardianPictureTheOrbDrawsNothingButStillStrikes)
{
    // The bench is restarted and set up again by hand, with the guardian cells but without the
    // field texture call made in SetUp.
    bench.stop();
    ASSERT_TRUE(bench.start());
    load_effect_sheets(bench);
    bench.anim_grid(SHOT_GUARDIAN_ATTACK_SET, 4, ORB_CELL, ORB_CELL, 4);
    bench.player(280, 200);
    bench.player_boxes = {{HITBOX_PLAYER_BODY, 0, 0, 40, 48}};
    Task* t = bench.spawn(15, dirty_orb_create, {.ints = {1, 0, 3, 0}, .x = 300, .y = 224});
    bench.step();
    EXPECT_TRUE(t->active);
    EXPECT_TRUE(bench.draws().empty());
    ASSERT_EQ(bench.strikes.size(), 1u);
    EXPECT_EQ(bench.strikes[0].damage, 3);
}

}  // namespace
