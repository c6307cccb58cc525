// The final guardian's ground shot (its flight, both landings and the pillar)
// and fast shot, as the last form and the attack emitter fire them.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8_fixture.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"

namespace {

// Fires both shots through their create functions and checks flight, landing, boxes, handlers for
// being struck, and drawing. A ground shot flies in state 0 and becomes a standing pillar in state
// 1. Look 0 lands on a fixed line at screen y 440, look 1 on the room's terrain. The pillar's
// scale in floats[2] drives both its box and its drawn height, while its alpha decides when the
// box goes and when the shot ends. A fast shot flies straight on, even when struck.
constexpr float PI = 3.14159265358979f;

struct Guardian8ShotTest : Guardian8Test {
    Guardian8ShotTest() { device = true; }
    // The base SetUp comes first, then the two animation sets the shots draw from are added to the
    // bench.
    void SetUp() override
    {
        Guardian8Test::SetUp();
        bench.anim_grid(GUARDIAN8_SET_ATTACK, 30, 60, 60, 10);
        bench.anim_grid(GUARDIAN8_SET_AREA, 30, 60, 60, 10);
    }
    // The create function takes the damage between level and look, unlike this helper's own order.
    Task* ground(int32_t level, int32_t look, float heading, float x, float y, int32_t damage = 6)
    {
        return bench.spawn(12, guardian8_ground_shot_create,
                           {.ints = {level, damage, look}, .floats = {heading}, .x = x, .y = y});
    }
    Task* fast(int32_t look, float heading, float x = 320.0f, float y = 240.0f, int32_t damage = 5)
    {
        return bench.spawn(12, guardian8_fast_shot_create, {.ints = {look, damage}, .floats = {heading}, .x = x, .y = y});
    }
    // Empties all categories and calls the post update directly, so the counts belong to this shot
    // alone. The boxes and other counts stay behind for the caller to read.
    static int boxes(Task* t, int category)
    {
        for (int32_t& n : hitbox_counts)
            n = 0;
        t->post_update_fn(t);
        return hitbox_counts[category];
    }
};

TEST_F(Guardian8ShotTest, TheGroundShotIsMirroredByItsPushedHeadingAndFliesAlongItInRange)
{
    // The mirror covers 90 to 270, both ends included, and looks at the heading as pushed; the
    // flight uses it brought into 0 to 360.
    const struct {
        float pushed, flies;
        int32_t level, look;
        bool mirrored;
    } cases[] = {
        {-30.0f, 330.0f, 2, 0, false},  // the mirror test comes before the turn
        {90.0f, 90.0f, 0, 0, true},
        {270.0f, 270.0f, 0, 1, true},
        {89.5f, 89.5f, 1, 0, false},
        {271.0f, 271.0f, 1, 0, false},
        {400.0f, 40.0f, 1, 1, false},
        {-750.0f, 330.0f, 0, 0, false},  // two turns
        {1e30f, 0.0f, 0, 0, false},      // never loops on a huge heading
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << k.pushed);
        bench.sounds.clear();
        Task* s = ground(k.level, k.look, k.pushed, 300.0f, 200.0f);
        EXPECT_EQ(s->orient, k.mirrored ? SPRITE_MIRROR : 0);
        // Level 0 flies at 3.57 px a frame, level 2 at 10.71.
        const float speed = float(k.level + 1) * 3.57f;
        const float h = std::fmod(k.flies, 360.0f);
        // For 1e30 no direction is compared; that case asks whether creation returns at all.
        if (k.pushed < 1e29f) {
            EXPECT_NEAR(s->floats[0], speed * std::cos(h * PI / 180.0f), 1e-4f);
            EXPECT_NEAR(s->floats[1], speed * std::sin(h * PI / 180.0f), 1e-4f);
        }
        EXPECT_EQ(s->floats[2], 1.0f) << "pillar scale";
        EXPECT_EQ(s->work[1], k.look ? 278 : 277);
        EXPECT_EQ(s->work[4], k.look ? 4 : 5);
        EXPECT_EQ(s->depth, foreground_depth);
        EXPECT_EQ(s->pause_mask, 2u);
        ASSERT_EQ(bench.sound_ids(), std::vector<int>{51});
        EXPECT_EQ(bench.sounds[0].pitch, -37.5f);
        EXPECT_EQ(bench.sounds[0].priority, 15);
        task_kill_with_destroy(s);
    }
}

TEST_F(Guardian8ShotTest, TheFloorLineShotLandsAt440AndEndsAboveOrBesideTheScreen)
{
    bench.scroll_to(0.0f, 480.0f);
    // At 3.57 px a frame, y 2 goes to -1.57, x 2 to -1.57 and x 598 to 601.57, so one step is
    // enough to leave.
    const struct {
        const char* name;
        float heading, x, y;
        int ends;  // frame it ends, 0 when it lands on frame 1
    } cases[] = {
        {"started below the line lands at once", 90.0f, 300.0f, 480.0f + 450.0f, 0},
        {"above screen y 0", 270.0f, 300.0f, 480.0f + 2.0f, 1},
        {"left of screen x 0", 180.0f, 2.0f, 480.0f + 200.0f, 1},
        {"right of screen x 600", 0.0f, 598.0f, 480.0f + 200.0f, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Task* s = ground(0, 0, k.heading, k.x, k.y);
        // Removes the launch sound, leaving the landing sound to be checked alone.
        bench.sounds.clear();
        if (k.ends) {
            EXPECT_EQ(bench.frames_until_end(s, 3), k.ends);
            continue;
        }
        bench.step();
        EXPECT_EQ(s->state, 1);
        EXPECT_EQ(s->anim_seq, 8);
        // Set back up from below to the line, which is measured from the screen's top at 480.
        EXPECT_EQ(s->y, 480.0f + 440.0f);
        ASSERT_EQ(bench.sound_ids(), std::vector<int>{85});
        EXPECT_EQ(bench.sounds[0].pitch, 37.5f);
        task_kill_with_destroy(s);
    }
}

TEST_F(Guardian8ShotTest, TheTerrainShotLandsOnTheFloorOrEndsBelowTheScreenUnlanded)
{
    // Ten solid cells of 10 px, placed at column 20 and row 30.
    bench.show_room(R"(
##########
)", {}, 20, 30);  // a floor top at y 300 from x 200 to 300
    Task* s = ground(0, 1, 90.0f, 250.0f, 250.0f);
    for (int n = 0; n < 30 && s->state == 0; n++)
        bench.step();
    ASSERT_EQ(s->state, 1);
    EXPECT_NEAR(s->y, 300.0f, 1e-3f) << "the box's bottom set on the floor";
    EXPECT_EQ(s->anim_seq, 8);
    // Beside the floor it falls through the line and ends below screen y 440.
    Task* miss = ground(0, 1, 90.0f, 450.0f, 400.0f);
    const int frames = bench.frames_until_end(miss, 30);
    EXPECT_EQ(frames, 12) << "400 + 3.57 n passes 440 on frame 12";
}

TEST_F(Guardian8ShotTest, FlightCellsTurnEveryThirdFrame)
{
    Task* s = ground(0, 0, 0.0f, 10.0f, 200.0f);
    std::vector<int> frames;
    for (int n = 0; n < 27; n++) {
        bench.step();
        frames.push_back(s->anim_seq);
    }
    // The first cell shows for two frames and the rest of the eight for three, so the cycle starts
    // again after 2 + 7 x 3 = 23.
    const std::vector<int> expected = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 0, 0, 0, 1};
    EXPECT_EQ(frames, expected);
}

TEST_F(Guardian8ShotTest, ThePillarGrowsThenFadesAndLosesItsBoxAtAlpha125)
{
    // Starts below the line, so the first step turns it into a pillar.
    Task* s = ground(0, 0, 90.0f, 300.0f, 450.0f, 8);
    bench.step();
    ASSERT_EQ(s->state, 1);
    int grown = 0, fading = 0, boxed = 0;
    float scale = 1.0f;
    const int lived = bench.frames_until_end(s, 200, [&](int) {
        // The alpha tells the phases apart: it stays at 255 while the pillar grows fast and drops
        // by 5 a frame once it grows slowly.
        const int alpha = s->sprite.corner_colours[0][3];
        if (alpha == 255) {
            grown++;
            scale += 0.098f;
        } else {
            fading++;
            scale += 0.038f;
            EXPECT_EQ(alpha, 255 - 5 * fading);
        }
        EXPECT_NEAR(s->floats[2], scale, 1e-4f);
        if (boxes(s, HITBOX_CREATURE_ATTACK)) {
            boxed++;
            const HitBox& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
            EXPECT_EQ(b.x, 280.0f);
            // The foot stays at 440 and the box grows upward: at scale 1.784 it is 44.6 high and
            // starts at 395.4.
            EXPECT_EQ(b.y, 440.0f - 25.0f * s->floats[2]);
            EXPECT_EQ(b.height, 25.0f * s->floats[2]);
            EXPECT_EQ(b.value, 8);
            EXPECT_EQ(b.attribute, 2);
        }
        // Reads the counts left by the boxes() call above. A shot in flight fills this category, a
        // pillar does not.
        EXPECT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 0);
    });
    // 1.0 + 8 x 0.098 = 1.784 is past 1.7 after 8 growing frames; 51 fading
    // frames bring 255 to 0, and the next frame finds it there and ends.
    EXPECT_EQ(grown, 8);
    EXPECT_EQ(fading, 51);
    EXPECT_EQ(lived, 8 + 51 + 1);
    // The 25th fading frame has alpha 255 - 125 = 130 and still a box; the 26th has exactly 125
    // and none.
    EXPECT_EQ(boxed, 8 + 25) << "while the alpha is above 125";
}

TEST_F(Guardian8ShotTest, AGroundShotStoppedInFlightSoundsAndEndsOtherOutcomesFlyOn)
{
    const struct {
        int32_t outcome;
        int32_t state;
        bool lives;
        std::vector<int> sounds;
    } cases[] = {
        {1, 0, false, {6}},
        {2, 0, true, {}},
        {0, 0, true, {}},
        {1, 1, true, {}},  // a pillar is not stopped
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "outcome " << k.outcome << " state " << k.state);
        Task* s = ground(0, 0, 0.0f, 100.0f, 200.0f);
        // Written by hand, so the same shot can be asked about in flight or as a pillar.
        s->state = k.state;
        s->attack_hit = k.outcome;
        bench.sounds.clear();
        // The handler's result says whether the shot lives on.
        EXPECT_EQ(guardian8_ground_shot_hit(s), k.lives);
        EXPECT_EQ(bench.sound_ids(), k.sounds);
        if (!k.sounds.empty())
            EXPECT_FLOAT_EQ(bench.sounds[0].volume, 100.0f / 127.0f);
        task_kill_with_destroy(s);
    }
    Task* s = ground(0, 0, 0.0f, 100.0f, 200.0f, 3);
    ASSERT_EQ(boxes(s, HITBOX_BLOCKABLE_SHOT), 1);
    const HitBox& b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    // The box is centred near the shot: 20 px left and up, 39 wide and high.
    EXPECT_EQ(b.x, 80.0f);
    EXPECT_EQ(b.y, 180.0f);
    EXPECT_EQ(b.width, 39.0f);
    EXPECT_EQ(b.height, 39.0f);
    EXPECT_EQ(b.value, 3);
    EXPECT_EQ(b.attribute, 2);
}

TEST_F(Guardian8ShotTest, TheFastShotTakesItsLookSoundsAndDrawingAngle)
{
    // The drawing angle is the heading less 90, brought into 0 to 360 without its fraction: 0
    // gives 270 and 120.9 gives 30.
    const struct {
        int32_t look;
        float heading;
        int32_t angle;
        int set, cell;
        float loud, low;
    } cases[] = {
        {0, 180.0f, 90, 277, 18, 85.0f, 83.0f},
        {0, 0.0f, 270, 277, 18, 85.0f, 83.0f},
        {1, 45.7f, 315, 278, 17, 70.0f, 68.0f},
        {1, 120.9f, 30, 278, 17, 70.0f, 68.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.heading);
        bench.sounds.clear();
        Task* s = fast(k.look, k.heading);
        EXPECT_EQ(s->work[2], k.angle);
        EXPECT_EQ(s->work[1], k.set);
        EXPECT_EQ(s->anim_seq, k.cell);
        EXPECT_EQ(s->depth, DEPTH_BASE + 8);
        // The flight keeps the fraction that the drawing angle drops.
        EXPECT_NEAR(s->floats[0], 20.0f * std::cos(k.heading * PI / 180.0f), 1e-4f);
        EXPECT_NEAR(s->floats[1], 20.0f * std::sin(k.heading * PI / 180.0f), 1e-4f);
        ASSERT_EQ(bench.sound_ids(), (std::vector<int>{126, 142}));
        EXPECT_FLOAT_EQ(bench.sounds[0].volume, k.loud / 127.0f);
        EXPECT_FLOAT_EQ(bench.sounds[1].volume, k.low / 127.0f);
        EXPECT_EQ(bench.sounds[0].pitch, 450.0f);
        EXPECT_EQ(bench.sounds[1].pitch, -50.0f);
        EXPECT_EQ(bench.sounds[0].priority, 14);
        task_kill_with_destroy(s);
    }
}

TEST_F(Guardian8ShotTest, TheFastShotIsAWeaponTargetThatFliesOnAndEndsEightyPixelsOff)
{
    bench.scroll_to(640.0f, 0.0f);
    Task* s = fast(0, 0.0f, 640.0f + 100.0f, 200.0f, 9);
    ASSERT_EQ(boxes(s, HITBOX_CREATURE_ATTACK), 1);
    // Still from the boxes() call above: one call fills both categories.
    ASSERT_EQ(hitbox_counts[HITBOX_WEAPON_TARGET], 1);
    for (int category : {HITBOX_CREATURE_ATTACK, HITBOX_WEAPON_TARGET}) {
        const HitBox& b = hitbox_arrays[category][0];
        EXPECT_EQ(b.x, 55.0f);
        EXPECT_EQ(b.y, 163.0f);
        EXPECT_EQ(b.width, 79.0f);
        EXPECT_EQ(b.height, 63.0f);
        // As a weapon target the box carries 1 and not the shot's damage.
        EXPECT_EQ(b.value, category == HITBOX_WEAPON_TARGET ? 1 : 9);
        EXPECT_EQ(b.owner, s);
    }
    s->attack_hit = 1;
    bench.sounds.clear();
    EXPECT_TRUE(guardian8_fast_shot_hit(s)) << "struck, it flies on";
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{7});
    // Taken back before stepping, so the flight below is that of a shot nobody struck.
    s->attack_hit = 0;
    // 100 + 20 n passes 720 on frame 32.
    EXPECT_EQ(bench.frames_until_end(s, 40), 32);
    // At 20 px a frame, screen x -60 goes to -80, which is not yet past the limit, then to -100.
    // Upward, -50 goes to -70 and -90. Downward, the first step to 570 is already out.
    const struct {
        float heading, x, y;
        int frames;
    } sides[] = {{180.0f, 640.0f - 60.0f, 200.0f, 2}, {270.0f, 700.0f, -50.0f, 2}, {90.0f, 700.0f, 550.0f, 1}};
    for (const auto& k : sides) {
        SCOPED_TRACE(k.heading);
        EXPECT_EQ(bench.frames_until_end(fast(0, k.heading, k.x, k.y), 5), k.frames);
    }
}

TEST_F(Guardian8ShotTest, BothShotsDrawTheirCellAdditivelyAtTheirOffsets)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* g = ground(0, 0, 90.0f, 300.0f, 450.0f);
    bench.step(3);
    ASSERT_EQ(g->state, 1);
    Task* f = fast(1, 90.0f, 100.0f, 100.0f);
    // Both stand still from here, so the scale read below is the one the last step drew with.
    g->update_fn = f->update_fn = [](Task*) { return true; };
    bench.step();
    const float s = g->floats[2];
    std::vector<const BenchDraw*> ours;
    // Picks single additive quads by texture; b00.png is the ground shot's and the other the fast
    // shot's.
    for (const BenchDraw& d : bench.draws())
        if (d.blend == 4 && d.quad_count() == 1 && (d.texture == "b00.png" || d.texture == "map00_1.png"))
            ours.push_back(&d);
    ASSERT_EQ(ours.size(), 2u);
    for (const BenchDraw* d : ours) {
        const GpuVertex* q = d->quad(0);
        if (d->texture == "b00.png") {
            EXPECT_NEAR(q[0].x, 300.0f - 55.0f, 1.0f);
            EXPECT_NEAR(q[0].y, 440.0f - 40.0f * s, 1.0f);
            // A cell is 60 px high, so the drawn height is 60 times the scale.
            EXPECT_NEAR(q[3].y - q[0].y, 60.0f * s, 1.0f) << "y scaled by the pillar";
        } else {
            // Heading 90 draws unturned (angle 0).
            EXPECT_NEAR(q[0].x, 40.0f, 1.0f);
            EXPECT_NEAR(q[0].y, 48.0f, 1.0f);
        }
    }
}

}  // namespace
