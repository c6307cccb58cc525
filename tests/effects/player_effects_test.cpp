// The player's own effects as the player itself starts them: the hurt outline of
// a blow, the puff burst of a jump in the air, the bubbles of a dive, its light
// in the room overlay's fog, and the warp effect that freezes it until the warp
// sequence lets it go.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "effects/bubble.h"
#include "effects/fx.h"
#include "effects/hurt.h"
#include "effects/puff.h"
#include "effects/warp.h"
#include "input/bindings.h"
#include "platform/gpu.h"
#include "player/player.h"
#include "player/player_damage.h"
#include "player/player_hazard.h"
#include "player/player_pose.h"
#include "render/gx.h"
#include "render/texture.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "support/player_room.h"
#include "world/flags.h"
#include "world/overlay.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

constexpr uint32_t HIT_HURT_EFFECT = 0x2;
constexpr int16_t ITEM_DOUBLE_JUMP = 53;

// The player's room with the room object pool the effects take their slots from.
struct PlayerEffectsTest : PlayerRoomTest {
    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        ASSERT_TRUE(slot_alloc_arrays());
        game_root_task = task_create(0, world_root_task_create);
    }
};

TEST_F(PlayerEffectsTest, ABlowThatHurtsPutsTheOutlineOnThePlayer)
{
    Task* p = stand_at(100);
    task_reset_frame_hits(p);
    p->damage = 2;
    p->hit_kind = HIT_HURT_EFFECT;
    p->hit_angle = 0.0f;  // from the right: the outline starts at (x + 28, y + 8)
    player_after_hit(p);
    Task* t = task_made_by(fx_player_hurt_create);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->list, FX_HURT_LIST);
    EXPECT_EQ(t->ptrs[0], p);
    EXPECT_EQ(t->floats[0], 28.0f + 8.0f);
    EXPECT_EQ(t->floats[1], 8.0f + 20.0f);
    frame_step();
    EXPECT_EQ(t->x, p->base_x + 36.0f);
    EXPECT_EQ(t->y, p->base_y + 28.0f);
    EXPECT_EQ(tasks_made_by(fx_hurt_shard_create), 1);
}

TEST_F(PlayerEffectsTest, AJumpInTheAirPutsThePuffBurstAtTheFeet)
{
    own(ITEM_DOUBLE_JUMP);
    Task* p = stand_at(100);
    input_script_play({{2, {ACTION_JUMP}}, {10, {}}});
    EXPECT_EQ(tasks_made_by(fx_burst3_create), 0) << "not on the ground";
    const float bx = p->base_x, by = p->base_y;
    input_script_hold({ACTION_JUMP});
    Task* t = task_made_by(fx_burst3_create);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, bx + 20.0f) << "where the player was when it jumped";
    EXPECT_EQ(t->y, by + 45.0f);
    EXPECT_EQ(t->depth, p->depth + 1);
}

TEST_F(PlayerEffectsTest, ADivingPlayerBreathesOutBubbles)
{
    for (int r = 0; r < 40; r++)
        room.draw(std::string(64, 'w').c_str(), {{'w', 5}}, 0, r);
    Task* p = stand_at(100);
    frame_step(2);
    EXPECT_EQ(tasks_made_by(fx_bubble_create), 0);
    p->work[12] = 1;  // the breath's timer runs out
    frame_step();
    Task* b = task_made_by(fx_bubble_create);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->list, FX_BUBBLE_LIST);
    EXPECT_EQ(b->depth, p->depth + 1);
    EXPECT_GE(p->work[12], 30) << "a new breath";
    const float y = b->y;
    frame_step(5);
    EXPECT_LT(b->y, y) << "rising";
}

TEST_F(PlayerEffectsTest, ThePlayersLightSitsOnItsBodyInTheFog)
{
    // A device with the game's targets, the fog targets and the fog picture, as
    // start-up makes them before any player exists.
    ASSERT_TRUE(gl_device_make_ready(640, 480, false));
    for (TextureRecord& r : fog_targets)
        ASSERT_TRUE(tex_create_screen_target(&r));
    fog_pictures[0] = TextureRecord{gpu_create_texture(960, 160, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 960, 160};
    Task* p = stand_at(200);
    Task* light = static_cast<Task*>(p->ptrs[1]);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->create_fn, fx_child_overlay_create);
    EXPECT_EQ(light->list, PLAYER_LIST + 1);
    frame_step();
    ASSERT_TRUE(light->active);
    ASSERT_EQ(room_overlay_light_count, 1);
    EXPECT_EQ(room_overlay_lights[0], light);

    EXPECT_EQ(light->work[LIGHT_WORK_VIEW], 2) << "the player's view: fixed to the screen";

    // Punched into the one fog layer of the current view.
    view_records[view_index].fog_markers[0] = 1;
    gx_in_scene = 1;
    gpu_recording_clear();
    room_overlay_capture_draw(light);
    std::vector<GpuVertex> drawn;
    for (const GpuRecordedCommand& c : gpu_recorded_commands())
        if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive)
            drawn.insert(drawn.end(), c.vertices.begin(), c.vertices.end());
    ASSERT_EQ(drawn.size(), 4u);
    // 160 x 160 about (x + 19, y + 28), the middle of the body, fully opaque,
    // from the spot at the top left of the fog picture.
    EXPECT_EQ(drawn[0].x + 0.5f, p->x + 19.0f - 80.0f);
    EXPECT_EQ(drawn[0].y + 0.5f, p->y + 28.0f - 80.0f);
    EXPECT_EQ(drawn[2].x - drawn[0].x, 160.0f);
    EXPECT_EQ(drawn[0].colour >> 24, 255u);
    EXPECT_NEAR(drawn[2].u * 960.0f, 159.6f, 1e-3);
    EXPECT_NEAR(drawn[2].v * 160.0f, 159.6f, 1e-3);
    for (TextureRecord& r : fog_targets)
        tex_release(&r);
    tex_release(&fog_pictures[0]);
}

TEST_F(PlayerEffectsTest, TheWarpEffectFreezesThePlayerUntilTheWarpSequenceLetsItGo)
{
    Task* p = stand_at(200);
    fx_spawn_warp_effect(2, p->base_x + 20.0f, p->base_y + 48.0f);
    Task* w = task_made_by(fx_warp_effect_create);
    ASSERT_NE(w, nullptr);
    const float x = p->x;
    input_script_play({{20, {ACTION_RIGHT}}});
    EXPECT_EQ(p->x, x) << "frozen";
    EXPECT_EQ(p->update_fn, player_frozen_update);
    EXPECT_EQ(w->floats[0], 20.0f) << "the sink runs while play is held";

    // The warp sequence: the effect's end state, the freeze and the pause cleared.
    const TaskRef held(w);
    w->state = 2;
    flag_words[1] &= ~FW1_FROZEN;
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    input_script_play({{1, {}}});
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(p->update_fn, player_update);
    EXPECT_EQ(p->draw_fn, player_draw);
    input_script_play({{20, {ACTION_RIGHT}}});
    EXPECT_GT(p->x, x) << "it walks again";
}

}  // namespace
