// Guardian rooms: the curtain, the controller that creates the guardian, the
// exits by outcome and the gate's actions.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "world/objects.h"
#include "core/system.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "platform/gpu.h"
#include "effects/banner.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_action.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "support/frame_stepper.h"
#include "guardians/bossroom.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"
#include "world/resources.h"
#include "world/flags.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

struct BossroomTest : ::testing::Test {
    Task* gate = nullptr;
    Task* player = nullptr;
    PlacementFlagOp actions[4] = {{600, FLAG_OP_SET, 1}, {601, FLAG_OP_SET, 1}, {602, FLAG_OP_SET, 1},
                                  {603, FLAG_OP_SET, 1}};
    Placement placement{};
    ObjectSlot slot{};

    void SetUp() override
    {
        runtime_fresh();
        ASSERT_TRUE(slot_alloc_arrays());
        world_reset();
        game_root_task = task_create(0, world_root_task_create);
        player = task_create(PLAYER_LIST, [](Task*) {});
        player->life = 32;
        player_task = player;
        gate = task_create(16, [](Task*) {});
        gate->x = 300.0f;
        gate->y = 200.0f;
        placement.actions = actions;
        placement.action_count = 4;
        slot.placement = &placement;
        gate->slot = &slot;
    }
    void TearDown() override
    {
        gate->slot = nullptr;
        runtime_teardown();
    }
    static int made_by(TaskFn creator)
    {
        int n = 0;
        for (int i = 0; i < task_capacity; i++)
            n += task_pool[i].active && task_pool[i].create_fn == creator;
        return n;
    }
    // The task the controller made for the fight, as it records it.
    static void make_current(Task* g)
    {
        bossroom_guardian = g;
        bossroom_guardian_serial = g->serial;
    }
    static Task* action_started()
    {
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == player_action_create)
                return &task_pool[i];
        return nullptr;
    }
    // Frames until the controller has ended; -1 when it never does.
    static int frames_to_guardian()
    {
        for (int f = 1; f <= 200; f++) {
            frame_step(1);
            if (made_by(bossroom_controller_create) + made_by(bossroom_controller_create_silent) == 0)
                return f;
        }
        return -1;
    }
};

TEST_F(BossroomTest, TheCurtainOpensFromTheGateIn85Updates)
{
    bossroom_enter(0, 0, gate);
    EXPECT_EQ(bossroom_curtain_first, 15);
    EXPECT_EQ(bossroom_curtain_last, 16);
    EXPECT_EQ(bossroom_curtain_active, 1);
    EXPECT_FLOAT_EQ(bossroom_entry_x, 300.0f);
    EXPECT_FLOAT_EQ(bossroom_entry_y, 192.0f);
    EXPECT_EQ(made_by(bossroom_curtain_half_create), 2);
    frame_step(84);
    EXPECT_EQ(made_by(bossroom_curtain_half_create), 2);
    EXPECT_EQ(bossroom_curtain_first, 0);
    EXPECT_EQ(bossroom_curtain_last, 31);
    EXPECT_EQ(bossroom_guardian, nullptr);
    frame_step(1);
    EXPECT_EQ(made_by(bossroom_curtain_half_create), 0);
    EXPECT_EQ(bossroom_curtain_active, 0);  // the parent saw both gone in the same frame's after-hit
    EXPECT_EQ(bossroom_guardian, nullptr);
    frame_step(1);
    ASSERT_NE(bossroom_guardian, nullptr);
    EXPECT_EQ(bossroom_guardian->create_fn, guardian0_create);
    EXPECT_EQ(guardian_active, 1);
}

// The guardian's picture is the field texture every guardian sprite and guardian-map
// plane binds; a device loss in the room takes it away and the reload brings back
// the current guardian's picture.
TEST_F(BossroomTest, TheGuardianPictureIsTheFieldTextureAcrossADeviceLoss)
{
    TempDataDir data;
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    std::vector<uint8_t> png;
    ASSERT_TRUE(png_write_memory(64, 32, png_solid_pixels(64, 32, 0x336699FFu).data(), png));
    data.write("b03.png", png.data(), png.size());

    SpriteRecord s = {};
    EXPECT_FALSE(sprite_init_on_field_texture(&s)) << "no guardian room yet";
    bossroom_enter(3, 0, gate);
    ASSERT_TRUE(sprite_init_on_field_texture(&s));
    EXPECT_EQ(s.texture, &field_texture);
    EXPECT_EQ(field_texture.tex_width, 64);
    EXPECT_EQ(field_texture.tex_height, 32);

    // The present fails: the draw step releases the device's pictures.
    gpu_recording_set_lost(true);
    frame_step(1);
    gpu_recording_set_lost(false);
    EXPECT_EQ(field_texture.d3d_texture, nullptr);
    EXPECT_FALSE(sprite_init_on_field_texture(&s));
    game_reload_device_resources();
    s = {};
    ASSERT_TRUE(sprite_init_on_field_texture(&s));
    EXPECT_EQ(field_texture.tex_width, 64);

    // Out of the room the picture goes, and a reset brings nothing back.
    bossroom_exit();
    EXPECT_EQ(field_texture.d3d_texture, nullptr);
    game_release_device_resources();
    game_reload_device_resources();
    EXPECT_EQ(field_texture.d3d_texture, nullptr);
}

TEST_F(BossroomTest, TheGuardianGetsTheGatesIntsOnItsList)
{
    for (int i = 1; i < 32; i++)
        gate->ints[i] = 100 + i;
    gate->x = 0.0f;  // the curtain opens quickly
    bossroom_enter(0, 0, gate);
    frames_to_guardian();
    ASSERT_NE(bossroom_guardian, nullptr);
    EXPECT_TRUE(bossroom_guardian_ref().alive());
    EXPECT_EQ(bossroom_guardian->list, BOSSROOM_GUARDIAN_LIST);
    EXPECT_EQ(bossroom_guardian->ints[0], 101);
    EXPECT_EQ(bossroom_guardian->ints[30], 131);
    EXPECT_EQ(bossroom_guardian->slot, nullptr);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(bossroom_exit_table[i], 124 + i);
}

TEST_F(BossroomTest, SlotsTwelveToFourteenAllMakeTheSameGuardian)
{
    for (int32_t slot : {12, 13, 14}) {
        SCOPED_TRACE(slot);
        gate->x = 0.0f;
        bossroom_enter(slot, 1, gate);
        EXPECT_GT(frames_to_guardian(), 0);
        Task* g = bossroom_guardian_ref().get();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->create_fn, guardian12_create);
        // Its end leaves the room.
        task_kill_with_destroy(g);
        EXPECT_EQ(bossroom_slot, -1);
        frame_step(1);
    }
}

// A gate whose slot makes no guardian (10 and 11 never have one; 15, 255 and -1
// are outside the table) holds the player after its strike: the room lets go of
// it and leaves by the other way, without a guardian and without a win.
TEST_F(BossroomTest, ASlotThatMakesNoGuardianLetsThePlayerGoAndLeavesByTheOtherWay)
{
    for (int32_t slot : {10, 11, 15, 255, -1}) {
        SCOPED_TRACE(slot);
        flag_clear_range(600, 604);
        gate->x = 0.0f;
        const int32_t table[8] = {-1, -1, -1, 3, -1, -1, -1, 2};  // won: action 2; other: action 1
        for (int i = 0; i < 8; i++)
            gate->ints[24 + i] = table[i];
        const int16_t before = task_used_count;
        bossroom_enter(slot, 1, gate);
        // What the field gate's strike leaves set.
        flag_words[1] |= uint32_t(ACTION_FW1_NO_MENU) | uint32_t(BOSSROOM_FW1_STRIKE);
        flag_words[2] |= ACTION_FW2_SCENE;
        input_lock_mask = 0;
        player->life = 5;
        EXPECT_GT(frames_to_guardian(), 0);
        EXPECT_EQ(bossroom_guardian, nullptr);
        EXPECT_EQ(bossroom_slot, -1) << "the room was left";
        // (The other way's entry action holds the menu again while it runs.)
        EXPECT_EQ(flag_words[1] & BOSSROOM_FW1_STRIKE, 0u);
        EXPECT_EQ(flag_words[2] & (uint32_t(ACTION_FW2_SCENE) | uint32_t(BOSSROOM_FW2_SHOWN)), 0u);
        EXPECT_EQ(input_lock_mask, -1);
        Task* a = action_started();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->ints[0], 1) << "the other outcome's entry";
        EXPECT_EQ(player->life, 5) << "not healed";
        EXPECT_EQ(game_flags[602], 0) << "no gate action";
        task_kill_with_destroy(a);
        frame_step(2);
        EXPECT_LE(task_used_count, before) << "nothing of the room stays";
    }
}

TEST_F(BossroomTest, WithTheMusicSwitchOffTheMusicIsLeftAlone)
{
    bgm_requested_track = 77;
    gate->x = 0.0f;
    bossroom_enter(1, 0, gate);
    frames_to_guardian();
    EXPECT_EQ(bgm_requested_track, 77);
}

TEST_F(BossroomTest, AWonExitHealsAndStartsTheEntryOfItsMode)
{
    bossroom_enter(0, 0, gate);
    // Won: field 4, room 3 screen 5, column 12 row 15, mode 2 (walk in leftward).
    const int32_t table[8] = {4, 305, 1215, 3, -1, -1, -1, 0};
    std::copy(std::begin(table), std::end(table), bossroom_exit_table);
    make_current(gate);
    gate->life = 0;
    player->base_x = 240.0f;
    flag_words[1] |= BOSSROOM_FW1_STRIKE | BOSSROOM_FW1_EXIT_CLEAR;
    bossroom_exit();
    // The warp is the scroll module's; the entry action starts at the player.
    Task* a = action_started();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ints[0], 2);
    EXPECT_EQ(bossroom_slot, -1);
    EXPECT_EQ(flag_words[2] & BOSSROOM_FW2_SHOWN, 0u);
    EXPECT_EQ(player->life, player_max_life * 32);
    // The strike's bit goes with the room: the warp screen and the item icons
    // are free again.
    EXPECT_EQ(flag_words[1] & (BOSSROOM_FW1_STRIKE | BOSSROOM_FW1_EXIT_CLEAR | BOSSROOM_FW1_ANIMATOR), 0u);
    EXPECT_EQ(bossroom_guardian, nullptr) << "no current guardian after the exit";
}

struct GateCase {
    const char* name;
    int action_count;
    bool beaten;
    uint8_t expected[4];  // flags 600..603 after the exit
};

TEST_F(BossroomTest, OnlyABeatenGuardianAppliesTheGatesActionsFromTheThird)
{
    const GateCase cases[] = {
        {"four actions", 4, true, {0, 0, 1, 1}},
        {"two actions", 2, true, {0, 0, 0, 0}},
        {"alive", 4, false, {0, 0, 0, 0}},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        flag_clear_range(600, 604);
        placement.action_count = uint8_t(c.action_count);
        bossroom_enter(0, 0, gate);
        make_current(gate);
        gate->life = c.beaten ? 0 : 1;
        bossroom_exit();
        for (int f = 0; f < 4; f++)
            EXPECT_EQ(game_flags[600 + f], c.expected[f]) << f;
    }
}

// The exit asks the guardian the controller made, checked: a guardian that has
// gone (its record handed to another task) or none at all is no win.
TEST_F(BossroomTest, OnlyTheCurrentGuardianAliveWithNoLifeLeftCountsAsBeaten)
{
    enum Who { beaten, gone, none };
    const struct {
        const char* name;
        Who who;
        bool won;
    } cases[] = {{"beaten", beaten, true}, {"gone", gone, false}, {"none", none, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flag_clear_range(600, 604);
        player->life = 5;
        bossroom_enter(0, 0, gate);
        Task* g = task_create(15, [](Task*) {});
        g->life = 0;
        if (c.who != none)
            make_current(g);
        if (c.who == gone) {
            task_kill(g);
            Task* other = task_create(15, [](Task*) {});
            ASSERT_EQ(other, g);
            other->life = 0;
        }
        bossroom_exit();
        EXPECT_EQ(game_flags[602], c.won ? 1 : 0);
        EXPECT_EQ(player->life, c.won ? player_max_life * 32 : 5);
        EXPECT_FALSE(bossroom_guardian_ref().alive());
        task_kill(g);
    }
}

// Slot 9's guardian is a creature of its own kind: the room is left when it
// ends, by the way its life gives.
TEST_F(BossroomTest, SlotNinesCreatureLeavesTheRoomByItsLifeWhenItEnds)
{
    for (int32_t life : {0, 1}) {
        SCOPED_TRACE(life);
        flag_clear_range(600, 604);
        player->life = 5;
        bossroom_enter(9, 0, gate);
        Task* g = task_create(15, guardian9_create);
        make_current(g);
        EXPECT_EQ(bossroom_slot, 9);
        g->life = life;
        task_kill_with_destroy(g);
        EXPECT_EQ(bossroom_slot, -1) << "the room was left";
        EXPECT_EQ(game_flags[602], life < 1 ? 1 : 0);
        EXPECT_EQ(player->life, life < 1 ? player_max_life * 32 : 5);
    }
}

TEST_F(BossroomTest, ADeadPlayerOrAClearingTaskSystemStopsTheExit)
{
    bossroom_enter(0, 0, gate);
    make_current(gate);
    gate->life = 0;
    player->life = 0;
    bossroom_exit();
    EXPECT_EQ(flag_words[2] & BOSSROOM_FW2_SHOWN, BOSSROOM_FW2_SHOWN);
    EXPECT_EQ(game_flags[602], 0);

    player->life = 5;
    make_current(gate);
    system_flag_set(SYSF_TASK_CLEARING);
    bossroom_exit();
    system_flag_clear(SYSF_TASK_CLEARING);
    EXPECT_EQ(player->life, 5);  // not healed
    EXPECT_EQ(game_flags[602], 1);
}

TEST_F(BossroomTest, TheTileAnimatorCountsFromItsStartAndEndsWithTheExit)
{
    task_stale_next_record(1000, 80.0f, 0x2000, 8);  // the records the entry takes
    bossroom_enter(0, 0, gate);
    EXPECT_NE(flag_words[1] & BOSSROOM_FW1_ANIMATOR, 0u);
    EXPECT_EQ(made_by(bossroom_tile_animator_create), 1);
    frame_step(1);
    for (int i = 0; i < task_capacity; i++) {
        if (task_pool[i].active && task_pool[i].create_fn == bossroom_tile_animator_create) {
            EXPECT_EQ(task_pool[i].work[0], 1) << "the frames it has run";
        }
    }
    make_current(gate);
    gate->life = 1;
    bossroom_exit();
    frame_step(1);
    EXPECT_EQ(made_by(bossroom_tile_animator_create), 0);
}

TEST_F(BossroomTest, TheItemConversionTurnsOneRefillIntoSixOnItsTenthUpdate)
{
    int16_t counts[INV_ITEM_COUNT] = {};
    uint8_t table[EQUIPMENT_TABLE_SIZE] = {};
    inv_counts = counts;
    equipment_table = table;
    counts[114] = 2;
    task_stale_next_record(9);  // its count starts from 0 whatever the record held
    Task* t = task_create(16, world_item_use_create);
    const uint32_t serial = t->serial;
    EXPECT_NE(flag_words[1] & BOSSROOM_FW1_ITEM_USE, 0u);
    frame_step(9);
    EXPECT_EQ(counts[114], 2);
    frame_step(1);
    EXPECT_EQ(counts[114], 1);
    EXPECT_EQ(counts[116], 6);
    EXPECT_FALSE(t->active && t->serial == serial);
    EXPECT_EQ(flag_words[1] & BOSSROOM_FW1_ITEM_USE, 0u);
    inv_counts = nullptr;
    equipment_table = nullptr;
}

TEST_F(BossroomTest, TheBannerIsRemovedOnlyWhileItIsStillTheSameTask)
{
    bossroom_banner_show(7);
    Task* b = bossroom_banner;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->create_fn, fx_guardian_banner_create);
    EXPECT_EQ(b->ints[0], -13);
    EXPECT_EQ(b->ints[1], 7);
    bossroom_banner_remove();
    EXPECT_FALSE(b->active);
    EXPECT_EQ(bossroom_banner, nullptr);

    // A second banner takes the place of the first.
    bossroom_banner_show(1);
    Task* first = bossroom_banner;
    const uint32_t first_serial = first->serial;
    bossroom_banner_show(2);
    EXPECT_FALSE(first->active && first->serial == first_serial);
    EXPECT_EQ(made_by(fx_guardian_banner_create), 1);
    EXPECT_EQ(bossroom_banner->ints[1], 2);
    bossroom_banner_remove();

    // A banner that ended by itself: its record may already hold another task.
    bossroom_banner_show(8);
    Task* old = bossroom_banner;
    task_kill(old);
    Task* other = task_create(0, [](Task*) {});
    ASSERT_EQ(other, old);
    bossroom_banner_remove();
    EXPECT_TRUE(other->active);
    EXPECT_EQ(bossroom_banner, nullptr);
}

struct ExitCase {
    int32_t words[4];
    BossroomExitPlace expected;
};

TEST_F(BossroomTest, ExitWordsDecodeByTheirOwnRules)
{
    cur_field = 7;
    cur_room = 2;
    cur_screen = 1;
    player->x = 123.0f;
    player->y = 45.0f;
    const ExitCase cases[] = {
        {{4, 305, 1215, 3}, {4, 3, 5, 240.0f, 292.0f, 3}},
        {{-1, -1, -1, 0}, {7, 2, 1, 123.0f, 45.0f, 0}},
        {{0, 1200, 0, 9}, {0, 12, 0, 0.0f, -8.0f, 9}},
    };
    for (const ExitCase& c : cases) {
        for (int outcome : {0, int(BOSSROOM_EXIT_OTHER)}) {
            SCOPED_TRACE(c.words[1] * 10 + outcome);
            std::fill(std::begin(bossroom_exit_table), std::end(bossroom_exit_table), 99);
            std::copy(std::begin(c.words), std::end(c.words), bossroom_exit_table + outcome);
            const BossroomExitPlace e = bossroom_exit_place(outcome);
            EXPECT_EQ(e.field, c.expected.field);
            EXPECT_EQ(e.room, c.expected.room);
            EXPECT_EQ(e.screen, c.expected.screen);
            EXPECT_FLOAT_EQ(e.x, c.expected.x);
            EXPECT_FLOAT_EQ(e.y, c.expected.y);
            EXPECT_EQ(e.mode, c.expected.mode);
        }
    }
}

TEST_F(BossroomTest, EachCurtainHalfDrawsItsFiveBandsInOneBatch)
{
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    bossroom_enter(0, 0, gate);
    gpu_recording_clear();
    frame_step(1);
    std::vector<GpuVertex> right;
    int batches = 0;
    for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
        if ((c.op != GpuOp::draw_primitive && c.op != GpuOp::draw_indexed_primitive) || c.vertices.size() != 20)
            continue;
        batches++;
        if (c.vertices[0].x > 300.0f)
            right = c.vertices;
    }
    EXPECT_EQ(batches, 2);
    ASSERT_EQ(right.size(), 20u);
    // The right half stands at x 324 after its first step: the outer band from 304
    // (faint blue) to 334 (grey), the core from 324 to 344 in white, full height.
    EXPECT_FLOAT_EQ(right[0].x, 304.0f - 0.5f);
    EXPECT_EQ(right[0].colour, 0xB4000050u);
    EXPECT_EQ(right[1].colour, 0xB4B4B4B4u);
    EXPECT_FLOAT_EQ(right[2].y, 480.0f - 0.5f);
    EXPECT_FLOAT_EQ(right[16].x, 324.0f - 0.5f);
    EXPECT_FLOAT_EQ(right[17].x, 344.0f - 0.5f);
    for (int v = 16; v < 20; v++)
        EXPECT_EQ(right[v].colour, 0xB4B4B4FFu);
}

}  // namespace
