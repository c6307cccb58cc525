// The final guardian's spark orbs: the delayed, braking launch, the wobble, the
// homing turn into the target with its arrival sound, the fades, and the orbs
// of the controller vanishing with the closing scene.
#include <cmath>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task_ref.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"
#include "core/maths.h"
#include "data/mapfile.h"
#include "render/gx.h"
#include "render/sprite.h"

namespace {

// An update that returns true keeps its task alive, so a controller given this one holds whatever
// state the test last wrote to it.
bool stay(Task*)
{
    return true;
}

struct Guardian8SparkOrbTest : Guardian8Test {
    Task* c = nullptr;

    // Each call spawns a fresh controller and points c at it, so a later c refers to the parent of
    // the newest orb. The controller's own update is replaced, leaving its state to the test
    // alone. The orb starts at (100, 400) and its target is (320, 160).
    Task* orb(int32_t n, int32_t fade, int32_t wander, float angle = 0.0f)
    {
        c = controller_in(GUARDIAN8_LAST_FORM);
        c->update_fn = stay;
        return bench.spawn(10, guardian8_spark_orb_create,
                           {.ints = {n, fade, wander}, .floats = {angle, 320.0f, 160.0f}, .ptrs = {c}, .x = 100.0f,
                            .y = 400.0f});
    }
};

TEST_F(Guardian8SparkOrbTest, LaunchesAfterItsDelayBrakingThenHomesAndFadesOnArrival)
{
    bench.scroll_to(0.0f, 0.0f);
    // With n = 2 the delay is 5 x 2 = 10 frames and the launch speed (5 - 2) x 0.37 = 1.11. The
    // change of speed is -0.07 x 1.11, about -0.078: its sign is opposite to the speed, which is
    // what brakes the orb.
    Task* o = orb(2, 0, 20, 90.0f);
    EXPECT_EQ(o->ints[0], 10) << "the delay is 5 n";
    EXPECT_NEAR(o->floats[4], 3.0f * 0.37f, 1e-5f) << "launch speed (5 - n) x 0.37";
    EXPECT_NEAR(o->floats[6], -0.07f * 3.0f * 0.37f, 1e-5f);
    EXPECT_EQ(o->anim_seq, 111);
    EXPECT_GE(o->floats[7], 1.75f / 32.0f);
    EXPECT_LE(o->floats[7], 1.75f);
    const TaskRef alive(o, int32_t(o->serial));
    // Ten steps use up the delay and bring state 1 without moving the orb; the eleventh is the
    // first to move it and to raise its alpha, to 5.
    bench.step(10);
    EXPECT_EQ(o->state, 1);
    EXPECT_FLOAT_EQ(o->y, 400.0f) << "still during the delay";
    bench.step();
    EXPECT_EQ(o->sprite.corner_colours[0][3], 5);
    EXPECT_GT(o->y, 400.0f);
    int arrived_at = -1;
    for (int n = 0; n < 3000 && alive.alive(); n++) {
        bench.step();
        if (arrived_at < 0 && o->state == 4) {
            arrived_at = n;
            EXPECT_EQ(o->sprite.corner_colours[0][3], 255);
            const float dx = o->x - 320.0f, dy = o->y - 160.0f;
            // Arrival counts within 50 px of the target, compared as squares: 50 x 50 = 2500. An
            // orb 30 px off in x and 39 px in y gives 2421 and has arrived.
            EXPECT_LT(dx * dx + dy * dy, 2500.0f);
            EXPECT_FLOAT_EQ(o->floats[12], 2.25f);
        }
        if (o->state == 3)
            EXPECT_LE(o->floats[11], 5.0f + 1e-4f);
    }
    ASSERT_GE(arrived_at, 0);
    EXPECT_FALSE(alive.alive());
    EXPECT_EQ(heard(156), 1);
}

TEST_F(Guardian8SparkOrbTest, ArrivalIsSilentWhileTheMenuIsHeldAndAFadeStepShortensTheWay)
{
    bench.scroll_to(0.0f, 0.0f);
    // The bit must be set before the orb arrives, as the sound belongs to the arrival. flag_words
    // is global, so the bit is taken out again at the end.
    flag_words[1] |= 0x100;
    Task* o = orb(0, 5, 10, 270.0f);
    const TaskRef alive(o, int32_t(o->serial));
    bool homed = false;
    for (int n = 0; n < 3000 && alive.alive(); n++) {
        bench.step();
        // The step may have ended the orb, so the reference is asked before o is read.
        homed = homed || (alive.alive() && o->state >= 3);
    }
    EXPECT_TRUE(homed);
    EXPECT_FALSE(alive.alive());
    EXPECT_EQ(heard(156), 0);
    flag_words[1] &= ~0x100u;
}

TEST_F(Guardian8SparkOrbTest, TheControllersOrbsVanishWithTheClosingScene)
{
    Task* o = orb(0, 0, 200);
    const TaskRef alive(o, int32_t(o->serial));
    bench.step(5);
    ASSERT_TRUE(alive.alive());
    // The parent still exists here; leaving the last form's state is enough to end the orb on the
    // next step.
    c->state = GUARDIAN8_WALK_IN;
    bench.step();
    EXPECT_FALSE(alive.alive());

    Task* again = orb(0, 0, 200);
    const TaskRef second(again, int32_t(again->serial));
    bench.step(2);
    task_kill_with_destroy(c);
    bench.step();
    EXPECT_FALSE(second.alive()) << "a parent gone ends it too";
}

}  // namespace

namespace {

struct Guardian8GlowTilesTest : Guardian8Test {};

// Two planes of 3 x 2 tiles: kind-1 words (bits 11..12 = 1) are drawn, others
// skipped, the last plane first; coordinates snap up past a fraction of 0.499.
TEST_F(Guardian8GlowTilesTest, DrawsOnlyKindOneTilesLastPlaneFirstSnappedUp)
{
    constexpr uint16_t GLOW = 1 << 11, OTHER = 2 << 11;
    // The first six words are plane 0 and the next six plane 1, row by row. Index 5 is therefore
    // plane 0, column 2, row 1, and index 7 is plane 1, column 1, row 0. The plain 5 has kind 0
    // and is skipped like the kind-2 word.
    uint16_t tiles[12] = {uint16_t(GLOW | 7), 0, uint16_t(OTHER | 3), 0, 5, uint16_t(GLOW | 60),
                          0, uint16_t(GLOW | 9), 0, 0, 0, 0};
    MapLayer layer{3, 2, 2, tiles};
    Task* t = bench.spawn(10, guardian8_spark_orb_create, {.ints = {0, 0, 0}, .ptrs = {nullptr}});
    sprite_set_colours(&t->sprite, 0, 0, 0, 200);
    math_set_rotation_about(0.0f, 0.0f, 0.0f);
    // 10.4 has a fraction below 0.499 and stays as it is; 10.5 is past it and becomes 11.
    for (const float ox : {10.4f, 10.5f}) {
        SCOPED_TRACE(ox);
        gx_begin(GX_QUADS, 16);
        guardian8_draw_glow_tiles(t, ox, 30.0f, &layer);
        ASSERT_EQ(gx_vertex_cursor, 12u) << "three kind-1 tiles";
        const float left = ox == 10.5f ? 11.0f : 10.4f;
        // Plane 1 first: its tile at column 1, row 0.
        EXPECT_NEAR(gx_vertex_buffer[0].x + 0.5f, left + 20.0f, 1e-3f);
        // Vertices lie half a pixel up and left of the tile's corner, so 0.5 is added back before
        // comparing. Tiles are 20 px apart: column 2 is at left + 40 and row 1 at 30 + 20 = 50.
        EXPECT_NEAR(gx_vertex_buffer[0].y + 0.5f, 30.0f, 1e-3f);
        // Then plane 0: column 0 row 0, column 2 row 1.
        EXPECT_NEAR(gx_vertex_buffer[4].x + 0.5f, left, 1e-3f);
        EXPECT_NEAR(gx_vertex_buffer[8].x + 0.5f, left + 40.0f, 1e-3f);
        EXPECT_NEAR(gx_vertex_buffer[8].y + 0.5f, 50.0f, 1e-3f);
        gx_end();
    }
}

}  // namespace
