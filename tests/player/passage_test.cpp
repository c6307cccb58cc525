// The door passage on the demo world: where each kind puts its portal and clip
// window, the slide on both sides of the warp, waiting for another fade, and
// what its end gives back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "player/player.h"
#include "platform/gpu.h"
#include "player/player_passage.h"
#include "render/gx.h"
#include "render/texture.h"
#include "render/fade.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "world/flags.h"
#include "player/progress.h"
#include "render/view.h"
#include "world/world.h"

namespace {

// Returns the first match in pool order, so a test must end one passage before it looks up the
// next. The active check matters because a freed record can still hold its old create_fn.
Task* task_made_by(TaskFn creator)
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == creator)
            return &task_pool[i];
    return nullptr;
}

// A passage waits while any fade is running, so a fade left over from one test would change the
// states seen in the next. It is therefore reset on both sides, before the base class tears its
// world down.
struct PassageTest : DemoGameTest {
    void SetUp() override
    {
        DemoGameTest::SetUp();
        fade_reset();
    }
    void TearDown() override
    {
        fade_reset();
        DemoGameTest::TearDown();
    }
    // The clip window is left, top, width and height. Exact comparison is fine because the slide
    // moves in steps of 2.5, which a float holds exactly.
    static void expect_clip(const float (&want)[4])
    {
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(player_state.clip_rect[i], want[i]) << "clip value " << i;
    }
};

// px and py are where the passage task stands, portal_x and portal_y where its portal does. They
// differ only for kind 4.
struct KindCase {
    int kind;
    float px, py, portal_x, portal_y;  // with the player at (300, 300)
    float entry_clip[4];
    float sliding_clip[4];  // after the first frame
};

TEST_F(PassageTest, EachKindPlacesItsPortalAndClipWindowAtThePlayer)
{
    // The window's moving edge lies 16 beyond the portal's x for the sideways kinds and 40 beyond
    // its y for kinds 0 and 2. Kind 1 has its portal at 340, so the width is 356, then 353.5 after
    // one frame. Where the left or top edge moves, the size shrinks with it to keep the far side
    // at 640 or 480. Kind 4 differs: its top goes from 340 to 302.5 in the first frame.
    const KindCase cases[] = {
        {0, 304, 268, 304, 268, {0, 308, 640, 172}, {0, 310.5f, 640, 169.5f}},
        {1, 340, 284, 340, 284, {0, 0, 356, 480}, {0, 0, 353.5f, 480}},
        {2, 304, 308, 304, 308, {0, 0, 640, 348}, {0, 0, 640, 345.5f}},
        {3, 268, 284, 268, 284, {284, 0, 356, 480}, {286.5f, 0, 353.5f, 480}},
        {4, 300, 300, 280, 284, {0, 340, 640, 140}, {0, 302.5f, 640, 177.5f}},
    };
    start(1, 2, 1, 300.0f, 300.0f);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The placement is measured from the player, and the frame stepped for the previous kind
        // may have moved it.
        player_task->x = player_task->y = 300.0f;
        player_passage_start(c.kind, 1, 2, 0, 100, 200, 0);
        Task* passage = task_made_by(player_passage_create);
        Task* portal = task_made_by(player_passage_portal_create);
        ASSERT_NE(passage, nullptr);
        ASSERT_NE(portal, nullptr);
        EXPECT_EQ(passage->list, PASSAGE_LIST);
        EXPECT_EQ(portal->depth, object_depth_base + PORTAL_DEPTH_OFFSET);
        EXPECT_EQ(flag_words[2] & PASSAGE_FW2_RUNNING, PASSAGE_FW2_RUNNING);
        EXPECT_EQ(passage->x, c.px);
        EXPECT_EQ(passage->y, c.py);
        EXPECT_EQ(portal->x, c.portal_x);
        EXPECT_EQ(portal->y, c.portal_y);
        expect_clip(c.entry_clip);
        frame_step();
        expect_clip(c.sliding_clip);
        if (c.kind == 4) {
            EXPECT_EQ(portal->x, c.portal_x);
            EXPECT_EQ(portal->y, c.portal_y) << "this portal stands while the player sinks";
        }
        // The destroy function must run here: it ends the portal and clears the running bit.
        // Without it the next round would find this passage and portal again.
        task_kill_with_destroy(passage);
        EXPECT_FALSE(portal->active);
        EXPECT_EQ(flag_words[2] & PASSAGE_FW2_RUNNING, 0u);
    }

    // A kind the map should not hold opens no door.
    player_passage_start(7, 1, 2, 0, 100, 200, 0);
    // The passage task is still created for an unknown kind, but it gets no portal and no running
    // bit. It ends itself within the next frame, and the screen stays 1 because no warp is made.
    EXPECT_EQ(flag_words[2] & PASSAGE_FW2_RUNNING, 0u);
    EXPECT_EQ(task_made_by(player_passage_portal_create), nullptr);
    frame_step();
    EXPECT_EQ(task_made_by(player_passage_create), nullptr);
    EXPECT_EQ(cur_screen, 1);
}

TEST_F(PassageTest, AKindOnePassageSlidesSixtyPixelsBeforeTheFadeAndSixtyAfterTheWarp)
{
    start(1, 2, 1, 300.0f, 380.0f);
    mode_flag_latch = 0x8000;  // the shield was up when the door took the player
    // After the kind come the destination, whose last number is the screen (0), and the point
    // where the player appears, (200, 300).
    player_passage_start(1, 1, 2, 0, 200, 300, 0);
    Task* passage = task_made_by(player_passage_create);
    Task* portal = task_made_by(player_passage_portal_create);
    ASSERT_NE(passage, nullptr);
    ASSERT_NE(portal, nullptr);
    // Once the passage ends, its record can be handed to another task, so the pointer alone cannot
    // tell whether it is still running. The serial can.
    const uint32_t serial = passage->serial;
    EXPECT_EQ(passage->x, 340.0f);

    // 23 frames of 2.5 leave the portal at 282.5; the 24th completes the 60 pixels, from 340 to
    // 280, and only then does the state change.
    frame_step(23);
    EXPECT_EQ(passage->state, PASSAGE_SLIDE_IN);
    EXPECT_FALSE(flag_words[0] & FADE_FW0_BUSY);
    frame_step();
    EXPECT_EQ(passage->x, 280.0f);
    EXPECT_EQ(portal->x, 280.0f);
    EXPECT_EQ(player_state.clip_rect[2], 296.0f);
    EXPECT_EQ(passage->state, PASSAGE_WAIT_WARP);
    EXPECT_TRUE(flag_words[0] & FADE_FW0_BUSY) << "its fade starts after the slide";

    int frames = 0;
    // The frame limit turns a passage that never warps into a failed assertion instead of an
    // endless loop.
    while (passage->state == PASSAGE_WAIT_WARP && frames < 200) {
        EXPECT_EQ(cur_screen, 1) << "no warp before the screen is black";
        frame_step();
        frames++;
    }
    ASSERT_EQ(passage->state, PASSAGE_SLIDE_OUT);
    EXPECT_EQ(cur_screen, 0);
    // The offsets of kind 1 are applied to the new player position: 200 + 40 = 240 and 300 - 16 =
    // 284.
    EXPECT_EQ(passage->x, 240.0f) << "anchored again at the player, at (200, 300)";
    EXPECT_EQ(passage->y, 284.0f);
    EXPECT_EQ(portal->x, 240.0f);
    // The window has changed sides. Before the warp it ended at the portal's line, now it begins
    // there: 240 + 16 = 256, with 640 - 256 = 384 left as width.
    const float after_warp[4] = {256, 0, 384, 480};
    expect_clip(after_warp);
    EXPECT_FALSE(flag_words[0] & FADE_FW0_REACHED) << "the fade was told to go back";

    // The second slide is also 24 frames long. One frame before its end the task must still be the
    // same one, with the door bit set.
    frame_step(23);
    ASSERT_TRUE(passage->active && passage->serial == serial);
    EXPECT_EQ(passage->x, 240.0f - 23 * 2.5f);
    EXPECT_EQ(player_state.clip_rect[0], 256.0f - 23 * 2.5f) << "the left edge follows the portal";
    EXPECT_TRUE(flag_words[2] & FW2_DOOR_PASSAGE);
    frame_step();
    EXPECT_FALSE(passage->active && passage->serial == serial) << "24 frames after the warp";
    EXPECT_FALSE(portal->active);
    EXPECT_EQ(flag_words[2] & PASSAGE_FW2_RUNNING, 0u) << "the player is drawn unclipped again";
    // The latch set at the start of the test is cleared by the passage's end.
    EXPECT_EQ(mode_flag_latch, 0u);
}

TEST_F(PassageTest, WhileAnotherFadeRunsThePassageWaitsForItsEnd)
{
    start(1, 2, 1, 300.0f, 380.0f);
    fade_start(0, 0, 0, 0, 5);  // to black and held until resumed
    player_passage_start(1, 1, 2, 0, 200, 300, 0);
    Task* passage = task_made_by(player_passage_create);
    ASSERT_NE(passage, nullptr);
    // The slide is not delayed by the other fade. Only its end, after 24 frames, finds the fade
    // busy and goes to the hold state instead of starting a fade of its own.
    frame_step(24);
    EXPECT_EQ(passage->state, PASSAGE_HOLD);
    frame_step(60);
    EXPECT_TRUE(flag_words[0] & FADE_FW0_REACHED);
    EXPECT_EQ(passage->state, PASSAGE_HOLD) << "the other fade's black is not the passage's";
    EXPECT_EQ(cur_screen, 1);

    ASSERT_TRUE(fade_resume());
    int frames = 0;
    while (passage->state == PASSAGE_HOLD && frames < 200) {
        frame_step();
        frames++;
    }
    EXPECT_EQ(passage->state, PASSAGE_WAIT_WARP);
    EXPECT_EQ(frames, 52) << "the other fade ramps back and ends first";
    EXPECT_TRUE(flag_words[0] & FADE_FW0_BUSY) << "then its own fade starts";
    // frames is not reset, so the limit of 400 covers both waits together.
    while (passage->state == PASSAGE_WAIT_WARP && frames < 400) {
        frame_step();
        frames++;
    }
    EXPECT_EQ(passage->state, PASSAGE_SLIDE_OUT);
    EXPECT_EQ(cur_screen, 0);
}

// A passage takes whatever record the pool hands out: what that record last held
// in its child slots must not make the passage's end destroy another task.
TEST_F(PassageTest, ItsEndDestroysOnlyItsOwnPortal)
{
    struct Case {
        const char* what;
        int kind;
        bool room_for_portal;
    };
    const Case cases[] = {
        {"with its portal", 1, true},
        {"no room left for the portal", 1, false},
        {"a kind the data should not hold", 7, true},
    };
    start(1, 2, 1, 300.0f, 300.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The victim's update does nothing and returns true, so the task can end only if someone
        // kills it.
        Task* victim = task_create(20, [](Task* t) { t->update_fn = [](Task*) { return true; }; });
        ASSERT_NE(victim, nullptr);
        const uint32_t victim_serial = victim->serial;
        std::vector<Task*> fillers;
        // Leaves exactly one free record. The passage takes it, and creating the portal then
        // fails.
        while (!c.room_for_portal && task_used_count < task_capacity - 1)
            fillers.push_back(task_create(21, [](Task*) {}));
        // The record the passage will get still names the victim in its child
        // slots and as the portal's serial, as its last occupant left it.
        Task& next = task_pool[task_free_head];
        // Both the pointer and its serial match a living task, so a check of the serial at the end
        // would not save the victim. The passage has to clear these fields when it is created,
        // also on the paths where no portal is made.
        next.ptrs[PASSAGE_PTR_PORTAL] = next.ptrs[PASSAGE_PTR_SECOND] = victim;
        next.work[1] = int32_t(victim_serial);

        player_passage_start(c.kind, 1, 2, 0, 100, 200, 0);
        Task* passage = task_made_by(player_passage_create);
        // The case proves something only if the passage really got the prepared record.
        ASSERT_EQ(passage, &next);
        task_kill_with_destroy(passage);
        EXPECT_TRUE(victim->active && victim->serial == victim_serial);
        EXPECT_EQ(task_made_by(player_passage_portal_create), nullptr) << "its own portal ended with it";
        // The records go back to the pool so that the next case starts with room again.
        for (Task* f : fillers)
            task_kill(f);
        task_kill(victim);
    }
}

// The portal glows additively, its three frames turning every four frames; the
// doors of kinds 0 and 2 lie turned across the player.
TEST_F(PassageTest, ThePortalCyclesItsFramesAndLiesAcrossVerticalDoors)
{
    start(1, 2, 1, 300.0f, 300.0f);
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    // The system picture the portal's cells come from, as start-up loads it.
    system_textures[4].tex_width = 1024;
    system_textures[4].tex_height = 512;
    // Kind 0 stands for the turned portals and kind 1 for the upright ones.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        player_passage_start(kind, 1, 2, 0, 100, 200, 0);
        Task* passage = task_made_by(player_passage_create);
        Task* portal = task_made_by(player_passage_portal_create);
        ASSERT_NE(portal, nullptr);
        std::vector<int32_t> frames;
        // The update is called directly and the frame is read before each call, so the passage
        // does not slide meanwhile and the first entry is the frame the portal starts with.
        for (int i = 0; i < 12; i++) {
            frames.push_back(portal->work[PORTAL_WORK_FRAME]);
            player_passage_portal_update(portal);
        }
        EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));

        // The draw is called outside the normal frame, so the scene mark is set by hand; clearing
        // the recording leaves only the portal's own commands to inspect.
        gx_in_scene = 1;
        gpu_recording_clear();
        player_passage_portal_draw(portal);
        EXPECT_EQ(gx_blend_preset.load(), 2) << "back to plain blending";
        std::vector<GpuVertex> v;
        bool additive = false;
        for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
            if (c.op == GpuOp::set_render_state && c.a == GPU_RS_DESTBLEND && c.b == GPU_BLEND_ONE)
                additive = true;
            if (c.op == GpuOp::draw_primitive)
                v.insert(v.end(), c.vertices.begin(), c.vertices.end());
        }
        gx_in_scene = 0;
        EXPECT_TRUE(additive);
        ASSERT_EQ(v.size(), 4u);
        // Taking the extent of the four corners makes the check independent of their order, which
        // changes when the cell is turned.
        float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
        for (const GpuVertex& p : v) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        // The cell is 32 by 80, and 0.4 is lost from each length, 0.2 at either edge. Turned for
        // kind 0, its long side lies along x.
        const float long_side = 80.0f - 0.4f, short_side = 32.0f - 0.4f;
        EXPECT_NEAR(x1 - x0, kind == 0 ? long_side : short_side, 0.01f);
        EXPECT_NEAR(y1 - y0, kind == 0 ? short_side : long_side, 0.01f);
        // The centre is 16, half the upright width, right of the portal's x for both kinds, so the
        // turn is made about the middle of the cell and not about its corner. The 0.5 makes up for
        // the half pixel by which the corners are shifted.
        EXPECT_NEAR((x0 + x1) / 2.0f + 0.5f, portal->x + 16.0f, 0.25f) << "about the cell's centre (less the inset)";
        task_kill_with_destroy(passage);
    }

    // Without its picture the portal draws nothing at all.
    system_textures[4] = TextureRecord{};
    // The portal task is still created without a picture; only its drawing is left out. Other
    // recorded commands are allowed, but no primitive.
    player_passage_start(0, 1, 2, 0, 100, 200, 0);
    gx_in_scene = 1;
    gpu_recording_clear();
    player_passage_portal_draw(task_made_by(player_passage_portal_create));
    gx_in_scene = 0;
    for (const GpuRecordedCommand& c : gpu_recorded_commands())
        EXPECT_NE(c.op, GpuOp::draw_primitive);
}

}  // namespace
