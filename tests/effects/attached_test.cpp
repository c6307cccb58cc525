// The end request (kept, ended with sound 6 once, ended silently), the blast
// (the life of its pictures by hold, its growing box by scale, its cells and
// sound), and the child light (its ramps by mode, length and ends, ramps of no
// frames, the lifetime that counts on while the menu holds the ramps, the end
// with its parent, the overlay's light list).
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "effects/attached.h"
#include "effects/fx.h"
#include "effects_env.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/overlay.h"
#include "world/world.h"

namespace {

// Bit of flag_words[0] that stands for an open menu. The lifetime test sets it with "or" and
// clears it with "and not", so the word's other bits survive.
constexpr uint32_t MENU_OPEN = 0x40000;

using EndRequestTest = EffectsTest;

// A child that learns from its update what its after-hit will find.
bool signal_from_int(Task* t)
{
    // Written again in each update, so every after-hit finds the case's signal.
    t->attack_hit = t->ints[0];
    return true;
}

// Pairs the writer of the signal with the function under test, which reads it as the after-hit.
void child_create(Task* t)
{
    t->update_fn = signal_from_int;
    t->after_hit_fn = fx_update_until_end_request;
}

TEST_F(EndRequestTest, ZeroKeepsOneEndsWithSoundSixAnyOtherEndsSilently)
{
    // The -1 row matters: a test for "above zero" or "not zero" in place of "exactly 1" would get
    // a sound wrong in row 2 or row -1.
    const struct {
        int32_t signal;
        bool lives;
        std::vector<int> sounds;
    } cases[] = {{0, true, {}}, {1, false, {6}}, {2, false, {}}, {-1, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack_hit " << c.signal);
        // Otherwise the sound 6 of the second case would still be listed in the two silent cases
        // after it.
        bench.sounds.clear();
        Task* t = bench.create(20, child_create, {.ints = {c.signal}});
        // Two frames, not one: an ending that played its sound again in the next frame would list
        // {6, 6}.
        bench.step(2);
        EXPECT_EQ(bool(t->active), c.lives);
        EXPECT_EQ(bench.sound_ids(), c.sounds) << "once, in the frame it ends";
        // Has a body to run only for signal 1, the one case that expects a sound.
        for (const BenchSound& s : bench.sounds) {
            EXPECT_EQ(s.priority, 15);
            EXPECT_FLOAT_EQ(s.volume, 100.0f / 127.0f);
            EXPECT_EQ(s.pitch, 0.0f);
            EXPECT_EQ(s.pan, 0.5f);
        }
        // Only signal 0 leaves a living child, which must not run on into the next case.
        if (t->active)
            task_kill(t);
    }
}

struct BlastTest : EffectsTest {
    // The ints are the box's hit value (7), the scale in percent, the hold and the depth (-30).
    // The position is the blast's centre in room coordinates, not its top left.
    Task* blast(int32_t scale, int32_t hold)
    {
        return bench.spawn(16, fx_blast_create, {.ints = {7, scale, hold, -30}, .x = 300, .y = 200});
    }
    // The box the blast registers now, alone in its category.
    static const HitBox* box_now(Task* t)
    {
        // Drops whatever the frame's own pass registered, so a count of 1 can only come from the
        // call below. The returned pointer leads into the shared array: read it before the next
        // box is registered there.
        hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
        fx_blast_register_box(t);
        return hitbox_counts[HITBOX_BLOCKABLE_SHOT] == 1 ? &hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0] : nullptr;
    }
};

TEST_F(BlastTest, EachPictureShowsHoldPlusOneFramesAndOnlyTheFirstThreeHaveBoxes)
{
    for (int32_t hold : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "hold " << hold);
        Task* t = blast(100, hold);
        // As made, then after each update until one ends it.
        std::vector<int> pictures = {t->anim_seq}, boxed = {box_now(t) != nullptr};
        // The callback does not run for the update that ends the blast. With hold 2 the picture as
        // made and 11 callbacks give 12 entries, and update 12 ends it.
        const int updates = updates_until_end(t, 20, [&](int) {
            pictures.push_back(t->anim_seq);
            boxed.push_back(box_now(t) != nullptr);
        });
        std::vector<int> want, want_boxed;
        for (int p = 0; p < 4; p++)
            for (int k = 0; k <= hold; k++) {
                // Hold 2 gives 0,0,0,1,1,1,2,2,2,3,3,3, with boxes for the first nine.
                want.push_back(p);
                want_boxed.push_back(p < 3);
            }
        EXPECT_EQ(pictures, want);
        EXPECT_EQ(boxed, want_boxed);
        EXPECT_EQ(updates, 4 * (hold + 1)) << "the update that ends it";
    }
}

TEST_F(BlastTest, TheBoxGrowsWithThePictureCentredOnTheBlastAtItsScale)
{
    // A scroll other than zero tells screen from room coordinates. For side 64 the box starts at
    // 300 - 100 - 32 = 168 across and 200 - 50 - 32 = 118 down.
    bench.scroll_to(100, 50);
    // One side for each of pictures 0 to 2. Scale 50 halves them, as 100 to 50.
    const struct {
        int32_t scale;
        float sides[3];
    } cases[] = {{100, {64, 100, 120}}, {50, {32, 50, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        // Hold 0 moves to the next picture on every step, so the loop over the sides can step once
        // per side.
        Task* t = blast(c.scale, 0);
        for (float side : c.sides) {
            const HitBox* b = box_now(t);
            ASSERT_NE(b, nullptr);
            EXPECT_FLOAT_EQ(b->width, side);
            EXPECT_FLOAT_EQ(b->height, side);
            EXPECT_FLOAT_EQ(b->x, 300 - 100 - side / 2) << "screen coordinates";
            EXPECT_FLOAT_EQ(b->y, 200 - 50 - side / 2);
            EXPECT_EQ(b->value, 7);
            EXPECT_EQ(b->owner, t);
            EXPECT_EQ(b->attribute, 0);
            bench.step();
        }
        EXPECT_EQ(box_now(t), nullptr) << "picture 3 has none";
        task_kill(t);
    }
}

TEST_F(BlastTest, DrawsCells49To52AdditivelyAtItsScaleAndPlaysSound85)
{
    Task* t = blast(50, 1);
    // Checked before any step: the sound belongs to the making, not to the first update.
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 85);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 1.0f);
    EXPECT_EQ(bench.sounds[0].pitch, 150.0f);
    EXPECT_EQ(t->depth, -30);
    EXPECT_EQ(t->z, -30.0f);
    // The bench's cells are 32 texels square: 16 pixels at scale 50, the top left
    // at the box's top left (picture 3 where picture 2's was).
    const float offsets[4] = {-16, -25, -30, -30};
    // Hold 1 gives two frames a picture, but picture 0 spends one of them as made. Seven updates
    // therefore show it once and the others twice, and the eighth would end the blast.
    std::vector<int> shown;
    for (int update = 1; update < 8; update++) {
        bench.step();
        const int p = t->anim_seq;
        shown.push_back(p);
        SCOPED_TRACE(testing::Message() << "update " << update << ", picture " << p);
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "01effect.png");
        EXPECT_EQ(d.blend, 4);
        const int cell = 49 + p;
        // Half of the box's side at scale 50: 32, 50 and 60 give 16, 25 and 30.
        EXPECT_FLOAT_EQ(d.quad(0)[0].x, 300 + offsets[p]);
        EXPECT_FLOAT_EQ(d.quad(0)[1].x - d.quad(0)[0].x, 16.0f);
        // The sheet counts 32 cells a row, so cell 49 is column 17 of row 1: texels 544 and 32,
        // moved in by 0.4. Here u and v are in units of 256 texels and may pass 1.
        EXPECT_NEAR(d.quad(0)[0].u * 256.0f, float(cell % 32 * 32) + 0.4f, 0.01f);
        EXPECT_NEAR(d.quad(0)[0].v * 256.0f, float(cell / 32 * 32) + 0.4f, 0.01f);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 2, 3, 3}));
}

// ---- the child light ----

struct LightTest : EffectsTest {
    Task* parent = nullptr;
    void SetUp() override
    {
        // The base starts the bench, which must run before a parent can be created on it.
        EffectsTest::SetUp();
        // On list 10, ahead of the lights on list 16, and alive until a test kills it.
        parent = bench.create(10, [](Task* t) { t->update_fn = [](Task*) { return true; }; });
        // Not 0, so a light that merely kept a zeroed view would be noticed.
        parent->view = 1;
        // The fog picture's size, without a picture: the light's window is cut from it.
        fog_pictures[0].tex_width = 960;
        fog_pictures[0].tex_height = 160;
    }
    void TearDown() override
    {
        // The table is global and would carry the false size into later tests.
        fog_pictures[0] = {};
        EffectsTest::TearDown();
    }
    // ints: lifetime, scale frames, alpha frames, scale mode, alpha mode, picture.
    Task* light(std::vector<int32_t> ints, std::vector<float> floats)
    {
        return bench.create(16, fx_child_overlay_create, {.ints = ints, .floats = floats, .ptrs = {parent}});
    }
};

TEST_F(LightTest, RampsRunByTheirModeAndEqualEndsOrNoFramesGiveNone)
{
    // Mode 2 turns round at each end, mode 1 jumps back to the start, and the others stay at the
    // end. From 1 to 2 in 2 frames the step is 0.5: mode 1 gives 1.5, 2, then a frame of 1 before
    // it climbs again.
    const struct {
        const char* name;
        int32_t frames, mode;
        float from, to;
        std::vector<float> values;  // after each update
    } cases[] = {
        {"there and back", 2, 2, 1.0f, 2.0f, {1.5f, 2.0f, 1.5f, 1.0f, 1.5f, 2.0f, 1.5f}},
        {"restart the frame after the end", 2, 1, 1.0f, 2.0f, {1.5f, 2.0f, 1.0f, 1.5f, 2.0f, 1.0f, 1.5f}},
        {"hold the end", 2, 0, 1.0f, 2.0f, {1.5f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f}},
        {"an unknown mode holds", 2, 7, 1.0f, 2.0f, {1.5f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f}},
        {"falling there and back", 4, 2, 2.0f, 1.0f, {1.75f, 1.5f, 1.25f, 1.0f, 1.25f, 1.5f, 1.75f}},
        {"equal ends", 5, 2, 1.0f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {"no frames", 0, 2, 1.0f, 2.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same ramp for the scale and, 85 times larger, for the alpha.
        Task* t = light({0, c.frames, c.frames, c.mode, c.mode, 0},
                        {0, 0, c.from, c.to, 85.0f * c.from, 85.0f * c.to});
        // The start value is there before the first update, so the lists begin one step further
        // on.
        EXPECT_EQ(t->floats[LIGHT_FLOAT_SCALE], c.from);
        std::vector<float> scales, alphas, sizes;
        for (size_t i = 0; i < c.values.size(); i++) {
            bench.step();
            scales.push_back(t->floats[LIGHT_FLOAT_SCALE]);
            // Divided back so one list serves both ramps. The expected values are exact in binary,
            // which lets whole vectors be compared without a tolerance.
            alphas.push_back(t->floats[LIGHT_FLOAT_ALPHA] / 85.0f);
            sizes.push_back(t->sprite.width / 160.0f);
        }
        EXPECT_EQ(scales, c.values);
        EXPECT_EQ(alphas, c.values);
        EXPECT_EQ(sizes, c.values) << "the standard spot is 160 wide at scale 1";
        task_kill(t);
    }
}

TEST_F(LightTest, ItTakesItsParentsViewAndTheStandardSpotOrTheGivenSize)
{
    Task* spot = light({0, 5, 60, 2, 2, 0}, {19, 28, 1, 1, 255, 255});
    EXPECT_EQ(spot->work[LIGHT_WORK_VIEW], 1);
    EXPECT_EQ(spot->work[LIGHT_WORK_PARENT_SERIAL], int32_t(parent->serial));
    EXPECT_EQ(spot->floats[LIGHT_FLOAT_WIDTH], 160.0f);
    // The window is cut 0.4 texel inside its edges: 0.4 on the left, 160 - 0.4 = 159.6 at the
    // bottom.
    EXPECT_NEAR(spot->sprite.u_left * 960.0f, 0.4f, 1e-3);
    EXPECT_NEAR(spot->sprite.v_bottom * 160.0f, 159.6f, 1e-3);
    EXPECT_EQ(spot->sprite.corner_colours[0][0], 0);
    EXPECT_EQ(spot->sprite.corner_colours[0][3], 255);
    // The light is handed to the overlay's list instead of drawing itself.
    EXPECT_EQ(spot->queue_draw_fn, room_overlay_queue_light);
    EXPECT_EQ(spot->draw_fn, nullptr);

    // Picture 1 takes its size from floats 12 and 13: 30 by 20 at scale 2 makes 60 by 40.
    Task* whole = light({0, 5, 60, 2, 2, 1}, {0, 0, 2, 2, 255, 255, 0, 0, 0, 0, 0, 0, 30, 20});
    EXPECT_EQ(whole->sprite.width, 60.0f);
    EXPECT_EQ(whole->sprite.height, 40.0f);
    EXPECT_EQ(whole->sprite.u_left, 0.0f) << "the whole picture";
    EXPECT_EQ(whole->sprite.u_right, 1.0f);
}

TEST_F(LightTest, ItKeepsItsParentsViewAsTheParentChangesIt)
{
    // The player sets its view (2, fixed to the screen) only after making its light.
    parent->view = 0;
    Task* t = light({0, 5, 60, 2, 2, 0}, {19, 28, 1, 1, 255, 255});
    // Changed after the light copied view 0, so only a copy renewed in the light's update can give
    // 2.
    parent->view = 2;
    bench.step();
    EXPECT_EQ(t->work[LIGHT_WORK_VIEW], 2);
}

TEST_F(LightTest, ALifetimeOfThirtyEndsOnUpdateThirtyAndCountsOnWhileTheMenuHoldsTheRamps)
{
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "menu open from update 5" : "no menu");
        // After 4 updates the scale is 1.4 and the alpha 40. After 29 the ramps, 20 frames there
        // and back, stand at 1.9 and 90, so running ramps cannot be mistaken for held ones.
        Task* t = light({30, 10, 10, 2, 2, 0}, {0, 0, 1, 2, 0, 100});
        bench.step(4);
        const float scale = t->floats[LIGHT_FLOAT_SCALE], alpha = t->floats[LIGHT_FLOAT_ALPHA];
        if (menu)
            flag_words[0] |= MENU_OPEN;
        bench.step(25);
        ASSERT_TRUE(t->active) << "alive after 29 updates";
        // Equal exactly when the menu is open: one line checks both the held and the running case.
        EXPECT_EQ(t->floats[LIGHT_FLOAT_SCALE] == scale, menu);
        EXPECT_EQ(t->floats[LIGHT_FLOAT_ALPHA] == alpha, menu);
        bench.step();
        EXPECT_FALSE(t->active) << "ends on update 30";
        flag_words[0] &= ~MENU_OPEN;
    }
}

TEST_F(LightTest, ItEndsInTheUpdateWhereItsParentEndsOrIsReplaced)
{
    // A parent on an earlier list that ends in its own update of frame 3.
    Task* mortal = bench.create(10, [](Task* t) {
        t->work[0] = 0;
        t->update_fn = [](Task* p) { return ++p->work[0] < 3; };
    });
    Task* t = bench.create(16, fx_child_overlay_create,
                           {.ints = {0, 5, 60, 2, 2, 0}, .floats = {0, 0, 1, 1, 255, 255}, .ptrs = {mortal}});
    // Asks after this one light, even if its record is later given to another task.
    const TaskRef held(t);
    bench.step(2);
    EXPECT_TRUE(held.alive());
    bench.step();
    EXPECT_FALSE(held.alive()) << "in the same frame's update";

    t = light({0, 5, 60, 2, 2, 0}, {0, 0, 1, 1, 255, 255});
    const TaskRef second(t);
    bench.step();
    task_kill(parent);
    Task* other = bench.create(10, [](Task*) {});
    // Without reuse the light would merely see a dead parent, and the case of a new task at the
    // old address would go untested.
    ASSERT_EQ(other, parent) << "the record is reused";
    bench.step();
    EXPECT_FALSE(second.alive()) << "a record holding another task is no parent";
}

TEST_F(LightTest, TheOverlayTakesThirtyTwoLightsAFrame)
{
    std::vector<Task*> lights;
    // One light more than the list holds; the last made is the one left out.
    for (int i = 0; i < ROOM_OVERLAY_LIGHT_MAX + 1; i++)
        lights.push_back(light({0, 5, 60, 2, 2, 0}, {0, 0, 1, 1, 255, 255}));
    // The second frame must fill the list with the same lights in the same order.
    for (int frame = 0; frame < 2; frame++) {
        bench.step();
        ASSERT_EQ(room_overlay_light_count, ROOM_OVERLAY_LIGHT_MAX);
        for (int i = 0; i < ROOM_OVERLAY_LIGHT_MAX; i++)
            EXPECT_EQ(room_overlay_lights[i], lights[size_t(i)]);
    }
}

}  // namespace
