// Scripted player actions: the room entries, their release, the pending shop
// request, free flight, and the dance and flash scenes.
#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/subslot.h"
#include "core/task.h"
#include "events/shop.h"
#include "audio/se.h"
#include "input/bindings.h"
#include "input/rumble.h"
#include "world/hitbox.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_pose.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "support/demo/guardian8.h"
#include "support/demo/player_sheet.h"
#include "support/frame_stepper.h"
#include "support/mdd_writer.h"
#include "support/player_room.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

// The player room with a stand-in player task that does nothing by itself, so
// only the action moves it.
struct ActionTest : PlayerRoomTest {
    Task* player = nullptr;

    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        ASSERT_TRUE(slot_alloc_arrays());
        game_root_task = task_create(0, world_root_task_create);
        player = task_create(PLAYER_LIST, [](Task*) {});
        ASSERT_NE(player, nullptr);
        player->life = 32;
        player_task = player;
    }
    // The player at the screen point, its room position with it.
    void place(float x, float y)
    {
        player->x = x;
        player->y = y;
        player->base_x = x + view_records[0].scroll_x;
        player->base_y = y + view_records[0].scroll_y;
    }
    static bool alive(Task* t, uint32_t serial) { return t->active && t->serial == serial; }
};

constexpr uint32_t ENTRY_BITS_1 = ACTION_FW1_NO_MENU, ENTRY_BITS_2 = ACTION_FW2_ITEMS_IDLE,
                   ENTRY_BITS_3 = ACTION_FW3_NO_BODY_BOX;

TEST_F(ActionTest, DropInFallsFromAboveAt8PixelsAFrameAndLandsWithItsSound)
{
    start_sounds({106});
    room.draw("################################################################", {}, 0, 40);  // floor at y 400
    place(200, 100);
    Task* a = player_action_start(ACTION_MODE_DROP_IN);
    ASSERT_FALSE(task_is_inert(a));
    EXPECT_FLOAT_EQ(a->y, -120.0f);
    EXPECT_EQ(a->anim_seq, 12);
    EXPECT_EQ(flag_words[1] & ENTRY_BITS_1, ENTRY_BITS_1);
    EXPECT_EQ(flag_words[2] & ENTRY_BITS_2, ENTRY_BITS_2);
    EXPECT_EQ(flag_words[3] & ENTRY_BITS_3, ENTRY_BITS_3);

    frame_step(1);
    EXPECT_FLOAT_EQ(a->y, -112.0f);  // capped at 8 from the start
    // Above the screen the player is not moved.
    EXPECT_FLOAT_EQ(player->y, 100.0f);
    int frames = 1;
    while (a->state == 0 && frames < 200) {
        frame_step(1);
        frames++;
    }
    EXPECT_EQ(a->state, 1);
    // The box's bottom (y + 20 + 28) rests on the floor at 400.
    EXPECT_FLOAT_EQ(a->y, 352.0f);
    EXPECT_EQ(a->anim_seq, 13);
    EXPECT_TRUE(sound_on(106));
    EXPECT_FLOAT_EQ(player->y, 352.0f);
    EXPECT_FLOAT_EQ(player->x, 200.0f);
}

TEST_F(ActionTest, ActionsPressedWithinSixtyFramesOfTheLandingDoNothing)
{
    room.draw("################################################################", {}, 0, 40);
    place(200, 352);
    Task* a = player_action_start(ACTION_MODE_FALL_IN);
    const uint32_t serial = a->serial;
    frame_step(1);
    ASSERT_EQ(a->state, 1);  // on the floor at once
    // Frames 1..60 after the landing: pressing each release action changes nothing.
    for (int i = 0; i < 15; i++)
        input_script_play({{1, {ACTION_JUMP}}, {1, {}}, {1, {ACTION_MAIN_WEAPON}}, {1, {}}});
    EXPECT_EQ(a->work[0], 60);
    EXPECT_TRUE(alive(a, serial));
    input_script_play({{1, {ACTION_ITEM}}});
    EXPECT_FALSE(alive(a, serial));
    // The destroy gives everything back.
    EXPECT_EQ(flag_words[1] & ENTRY_BITS_1, 0u);
    EXPECT_EQ(flag_words[2] & ENTRY_BITS_2, 0u);
    EXPECT_EQ(flag_words[3] & ENTRY_BITS_3, 0u);
    EXPECT_FLOAT_EQ(player->base_y, 352.0f);
}

TEST_F(ActionTest, WalkInFromTheRightMovesThePlayerOnlyInsideTheStrip)
{
    room.draw("################################################################", {}, 0, 40);
    place(300, 352);
    Task* a = player_action_start(ACTION_MODE_WALK_IN_LEFT);
    EXPECT_FLOAT_EQ(a->x, 660.0f);
    EXPECT_EQ(a->anim_seq, 11);
    frame_step(1);
    EXPECT_FLOAT_EQ(a->x, 659.0f);
    frame_step(58);
    EXPECT_FLOAT_EQ(a->x, 601.0f);
    EXPECT_FLOAT_EQ(player->x, 300.0f);  // not yet in the strip
    frame_step(2);
    EXPECT_FLOAT_EQ(a->x, 599.0f);
    EXPECT_FLOAT_EQ(player->x, 599.0f);
    EXPECT_FLOAT_EQ(player->base_x, 599.0f);
    EXPECT_EQ(a->state, 0);
}

TEST_F(ActionTest, WalkingInOverAGapEndsTheActionWhereTheFigureIs)
{
    // Floor from the left edge to x 500, then a gap.
    room.draw("##################################################", {}, 0, 40);
    place(300, 352);
    Task* a = player_action_start(ACTION_MODE_WALK_IN_LEFT);
    const uint32_t serial = a->serial;
    frame_step(61);
    EXPECT_TRUE(alive(a, serial));
    // The first step inside the strip finds no floor.
    frame_step(1);
    EXPECT_FALSE(alive(a, serial));
    EXPECT_FLOAT_EQ(player->x, 598.0f);
    EXPECT_FLOAT_EQ(player->base_x, 598.0f);
    EXPECT_FLOAT_EQ(player->y, 352.0f);
}

TEST_F(ActionTest, AFullScreenListOrNoPlayerStartsNothing)
{
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "screen list full" : "no player");
        if (full) {
            for (int i = 0; i < SLOT_SCREEN_CAPACITY; i++)
                slot_spawn(16, [](Task*) {});
        } else {
            player_task = nullptr;
        }
        Task* a = player_action_start(ACTION_MODE_FALL_IN);
        EXPECT_TRUE(task_is_inert(a));
        EXPECT_EQ(flag_words[1] & ENTRY_BITS_1, 0u);
        EXPECT_EQ(flag_words[3] & ENTRY_BITS_3, 0u);
        // Guardian code keeps what it got, moves it on and later ends it.
        a->state = PLAYER_ACTION_DONE;
        task_kill_with_destroy(a);
        EXPECT_TRUE(game_root_task->active);
        EXPECT_TRUE(player->active);
        slot_kill_screen_list(screen_list_index);
    }
}

TEST_F(ActionTest, ThePendingShopRequestOpensTheShopOnce)
{
    EXPECT_FALSE(player_run_pending_shop());
    EXPECT_EQ(tasks_made_by(shop_create), 0);

    shop_request[0] = 2;
    shop_request[1] = 3;
    shop_request[2] = 4;
    shop_request[3] = 5;
    flag_words[0] |= ACTION_FW0_SHOP_PENDING;
    ASSERT_TRUE(player_run_pending_shop());
    Task* shop = task_made_by(shop_create);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->list, SHOP_LIST);
    EXPECT_EQ(shop->ints[0], 3);
    EXPECT_EQ(shop->ints[1], 4);
    EXPECT_EQ(shop->ints[2], 5);
    EXPECT_EQ(shop->ints[3], 2);
    EXPECT_EQ(task_pending_first, SHOP_WINDOW_FIRST);
    EXPECT_EQ(task_pending_end, SHOP_WINDOW_END);
    EXPECT_EQ(flag_words[0] & ACTION_FW0_SHOP_PENDING, 0u);
    EXPECT_FALSE(player_run_pending_shop());
}

TEST_F(ActionTest, FreeFlightTurnsOnAndOff)
{
    player_state.fly_vx = 3.0f;
    player_state.attack_kind = 2;
    player_set_state15(true);
    EXPECT_EQ(player->state, PLAYER_FLYING);
    EXPECT_EQ(player->anim_seq, 3);
    EXPECT_EQ(player_state.pose_key, 4);
    EXPECT_EQ(player_state.facing, PLAYER_RIGHT);
    EXPECT_EQ(player_state.prompt_shown, 1);
    EXPECT_EQ(player_state.fly_vx, 0.0f);
    EXPECT_EQ(player_state.attack_kind, 0);
    player_set_state15(false);
    EXPECT_EQ(player->state, PLAYER_GROUND);
    EXPECT_EQ(player->anim_seq, POSE_STAND);
    EXPECT_EQ(player_state.pose_key, 0);
    EXPECT_EQ(player_state.prompt_shown, 0);
}

TEST_F(ActionTest, ADanceWaitsForThePlayerToStand)
{
    place(200, 100);
    player->state = PLAYER_AIR;
    Task* a = player_action_start(20);
    EXPECT_EQ(input_lock_mask, 0);
    frame_step(5);
    EXPECT_EQ(a->state, 0);
    EXPECT_EQ(a->draw_fn, nullptr);
    player->state = PLAYER_GROUND;
    frame_step(1);
    EXPECT_EQ(a->state, 1);
    EXPECT_EQ(a->draw_fn, player_action_draw_alpha);
    EXPECT_FLOAT_EQ(a->x, 200.0f);
    EXPECT_FLOAT_EQ(a->y, 100.0f);

    // Any other state ends the dance.
    a->state = 3;
    frame_step(1);
    EXPECT_EQ(input_lock_mask, -1);

    // A player that drops below the screen first never dances; the lock stays.
    Task* b = player_action_start(20);
    player->state = PLAYER_AIR;
    player->y = 481.0f;
    frame_step(1);
    EXPECT_EQ(b->state, 2);
    EXPECT_EQ(input_lock_mask, 0);
    b->state = 3;
    frame_step(1);
    EXPECT_EQ(input_lock_mask, -1);
}

TEST_F(ActionTest, TheSparkRingsLastSparkStarts62FramesAfterTheFirst)
{
    place(200, 200);
    player_action_start(ACTION_MODE_FLASH);
    Task* ring = task_made_by(spark_ring_create);
    ASSERT_NE(ring, nullptr);
    const uint32_t serial = ring->serial;
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(ring->ptrs[0]);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->count, 32);
    frame_step(1);
    EXPECT_EQ(pool->slots[0].t.i, 1);
    EXPECT_EQ(pool->slots[1].t.i, 0);
    int first_of_last = 0;
    for (int f = 2; f <= 70 && first_of_last == 0; f++) {
        frame_step(1);
        if (pool->slots[31].t.i != 0)
            first_of_last = f;
    }
    EXPECT_EQ(first_of_last, 63);
    // It ends in the first frame in which no spark moved.
    int frames = 0;
    while (alive(ring, serial) && frames < 400) {
        frame_step(1);
        frames++;
    }
    EXPECT_FALSE(alive(ring, serial));
}

TEST_F(ActionTest, TheFlashFadesAndEndsKeepingTheSceneBits)
{
    place(200, 200);
    Task* a = player_action_start(ACTION_MODE_FLASH);
    const uint32_t serial = a->serial;
    EXPECT_EQ(flag_words[1] & (ACTION_FW1_SHOWN | ACTION_FW1_NO_MENU), ACTION_FW1_SHOWN | ACTION_FW1_NO_MENU);
    frame_step(15);
    EXPECT_EQ(a->state, 0);
    frame_step(1);
    EXPECT_EQ(a->state, 1);
    frame_step(50);
    EXPECT_TRUE(alive(a, serial));
    frame_step(1);  // 255 down to 0 in 51 frames, then the after-hit ends it
    EXPECT_FALSE(alive(a, serial));
    EXPECT_EQ(flag_words[3] & ACTION_FW3_NO_BODY_BOX, 0u);
    EXPECT_EQ(flag_words[2] & ACTION_FW2_SCENE, ACTION_FW2_SCENE);
    EXPECT_EQ(flag_words[1] & ACTION_FW1_SHOWN, ACTION_FW1_SHOWN);
}

// A creature body box at a screen rectangle, registered in every update.
float body_box[4];
bool register_body(Task* t)
{
    hitbox_add(0, t, body_box[0], body_box[1], body_box[2], body_box[3], 0, HITBOX_CREATURE_BODY);
    return true;
}

TEST_F(ActionTest, EachCreatureBodyOverTheCarriedFigureStrikesIt)
{
    start_sounds({44});
    place(300, 300);
    Task* a = player_action_start(ACTION_MODE_CARRIED);
    Task* carrier = static_cast<Task*>(a->ptrs[1]);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->create_fn, player_action_carrier_create);
    EXPECT_EQ(carrier->list, a->list + 1);
    frame_step(1);
    a->state = 1;
    frame_step(1);
    ASSERT_EQ(a->state, 2);
    EXPECT_EQ(carrier->state, 1);
    // Two bodies over the figure's body (x + 10, y, 29 x 48 on screen), one only touching it.
    body_box[0] = 300.0f + 10.0f + 29.0f;
    body_box[1] = 300.0f;
    body_box[2] = body_box[3] = 20.0f;
    Task* touching = task_create(10, [](Task* t) { t->update_fn = register_body; });
    frame_step(1);
    EXPECT_EQ(a->state, 2);
    task_kill(touching);
    body_box[0] = 305.0f;
    task_create(10, [](Task* t) { t->update_fn = register_body; });
    task_create(10, [](Task* t) { t->update_fn = register_body; });
    frame_step(1);
    EXPECT_EQ(a->state, 3);
    EXPECT_TRUE(sound_on(44));
    EXPECT_EQ(tasks_made_by(rumble_create), 2);
    frame_step(1);
    EXPECT_EQ(a->state, 4);
    EXPECT_EQ(carrier->state, 2);
    EXPECT_EQ(a->draw_fn, player_action_draw_cell);
}

TEST_F(ActionTest, TheCarriedPlayerIsSteeredToTheMiddlePoint)
{
    place(290, 305);
    Task* a = player_action_start(ACTION_MODE_CARRIED);
    frame_step(1);
    EXPECT_FLOAT_EQ(player->x, 292.0f);
    EXPECT_FLOAT_EQ(player->y, 303.0f);
    frame_step(5);
    EXPECT_FLOAT_EQ(player->x, 300.0f);
    EXPECT_FLOAT_EQ(player->y, 300.0f);
    EXPECT_FLOAT_EQ(a->x, 300.0f);
    EXPECT_FLOAT_EQ(player->base_y, 300.0f);
}

// While it hops, the carried figure queues its own layered request: the draw that
// request leads to must be the figure's own (the request names the task, not its list).
int carried_draws = 0;
void count_carried_draw(Task*)
{
    carried_draws++;
}

TEST_F(ActionTest, TheCarriedFigureIsDrawnEveryFrame)
{
    place(300, 300);
    Task* a = player_action_start(ACTION_MODE_CARRIED);
    frame_step(1);
    a->state = 1;
    frame_step(1);
    ASSERT_EQ(a->state, 2);
    ASSERT_EQ(a->queue_draw_fn, player_action_carried_queue_draw);
    a->draw_fn = count_carried_draw;
    carried_draws = 0;
    frame_step(3);
    EXPECT_EQ(carried_draws, 3);
}

// The demo world's scene set must hold every cell the scenes draw one by one
// (the knocked and tumbling figure 10, the entries' 11..13), the costume's copies
// eight higher on the sheet's costume rows, and every cell its poses name.
TEST_F(ActionTest, TheDemoSceneSetHoldsEveryCellTheScenesDraw)
{
    AnimSet set = {};
    const std::vector<uint8_t> bytes = mdd_write(demo_guardian8_set(ANIM_SET_DANCE));
    mdd_parse_bytes(&set, bytes.data(), uint32_t(bytes.size()), "dance.mdd");
    for (uint16_t cell = 10; cell <= 13; cell++) {
        SCOPED_TRACE(cell);
        ASSERT_LT(cell + COSTUME_CELL_SHIFT, set.cell_count);
        const AnimCell& plain = set.cells[cell];
        const AnimCell& costume = set.cells[cell + COSTUME_CELL_SHIFT];
        EXPECT_FLOAT_EQ(plain.width, 40.0f);
        EXPECT_FLOAT_EQ(plain.height, 48.0f);
        EXPECT_FLOAT_EQ(costume.x, plain.x);
        EXPECT_FLOAT_EQ(costume.y, plain.y + float(DEMO_PLAYER_COSTUME_ROWS));
    }
    ASSERT_GE(set.sequence_count, 2);
    for (uint8_t q = 0; q < set.sequence_count; q++)
        for (uint8_t k = 0; k < set.sequences[q].key_count; k++)
            for (uint16_t i = 0; i < set.sequences[q].keys[k].part_count; i++)
                EXPECT_NE(set.sequences[q].keys[k].poses[i].cell, nullptr) << "sequence " << int(q) << " key " << int(k);
    mdd_free_set(&set);
}

// The carried figure and the rider are drawn with the player's own drawing from
// the first frame: the pose they show must not come from pose variants that the
// action's record held for its last task.
TEST_F(ActionTest, CarriedAndRiderPosesIgnoreWhatTheRecordHeld)
{
    // A body set of 80 sequences of ten one-part keys: only the numbers tell poses apart.
    MddFileDesc body;
    body.cells = {{0, 0, 8, 8, {}}};
    MddSequenceSpec seq{false, {}};
    for (int k = 0; k < 10; k++)
        seq.keys.push_back({4, 0, {MddPartSpec{0, 0, 0, 0, 0}}});
    body.sequences.assign(80, seq);
    AnimSet set = {};
    const std::vector<uint8_t> bytes = mdd_write(body);
    mdd_parse_bytes(&set, bytes.data(), uint32_t(bytes.size()), "body.mdd");
    ASSERT_EQ(set.sequence_count, 80);
    anim_sets = AnimSetTable{1, &set};
    player_state.anim_body = anim_create(0);
    ASSERT_NE(player_state.anim_body, nullptr);

    struct Case {
        int32_t mode;
        uint16_t sequence;  // facing right
    };
    // Carried: pose 3 at key 4, the standing swing row; the rider: pose 1, standing.
    for (Case c : {Case{ACTION_MODE_CARRIED, 7}, Case{ACTION_MODE_RIDE, 3}}) {
        SCOPED_TRACE(c.mode);
        place(300, 300);
        player_state.facing = PLAYER_RIGHT;
        // The record the action gets: a water pose and an input-lock countdown.
        Task& next = task_pool[task_free_head];
        next.ints[15] = 1;
        next.ints[16] = 2;
        next.ints[26] = 5;
        Task* a = player_action_start(c.mode);
        ASSERT_EQ(a, &next);
        EXPECT_EQ(player_state.anim_body->sequence, c.sequence);
        EXPECT_EQ(a->ints[15], 0);
        EXPECT_EQ(a->ints[26], 0);
        slot_kill_screen_list(screen_list_index);
    }
    player_state.anim_body = nullptr;
    anim_file_reset();
}

TEST_F(ActionTest, AWalkOffFromColumn314ShowsTheSequenceAtOnce)
{
    place(314, 300);
    player->state = PLAYER_GROUND;
    Task* a = player_action_start(ACTION_MODE_WALK_OFF);
    frame_step(120);
    EXPECT_EQ(a->state, 0);
    frame_step(1);
    EXPECT_EQ(a->state, 3);
    EXPECT_EQ(a->draw_fn, player_action_draw_alpha);
    EXPECT_FLOAT_EQ(a->x, 314.0f);

    // From the left, facing right: the walk at 2.5 a frame, then the sequence.
    Task* b = player_action_start(ACTION_MODE_WALK_OFF);
    a->state = 99;
    place(304, 300);
    player_state.facing = PLAYER_RIGHT;
    frame_step(121);
    EXPECT_EQ(b->state, 2);
    EXPECT_EQ(b->draw_fn, player_draw);
    frame_step(3);
    EXPECT_FLOAT_EQ(player->x, 311.5f);
    frame_step(1);
    EXPECT_EQ(b->state, 3);
    EXPECT_FLOAT_EQ(player->x, 314.0f);
    EXPECT_FLOAT_EQ(b->x, 314.0f);
}

TEST_F(ActionTest, TheGlideEasesTowardTheMiddleThenSpins)
{
    place(100, 300);
    player->state = PLAYER_GROUND;
    player_state.facing = PLAYER_RIGHT;
    Task* a = player_action_start(ACTION_MODE_GLIDE);
    EXPECT_EQ(a->state, 100);
    frame_step(1);
    EXPECT_EQ(a->state, 0);  // facing the middle
    EXPECT_EQ(a->anim_seq, 20);
    frame_step(1);
    EXPECT_FLOAT_EQ(a->x, 120.0f + 200.0f * 0.0025f - 20.0f);
    frame_step(59);
    EXPECT_EQ(a->state, 0);
    frame_step(1);
    EXPECT_EQ(a->state, 2);
    EXPECT_EQ(a->draw_fn, player_action_draw_cell);
    EXPECT_EQ(a->orient, 0x2000);
    const float x = a->x;
    frame_step(1);
    EXPECT_GT(a->x, x);  // toward (320, 287)
    EXPECT_FLOAT_EQ(a->floats[0], 0.035f);
}

TEST_F(ActionTest, ThePusherRisesAndPushesTheRidingFigure)
{
    place(200, 300);
    Task* a = player_action_start(ACTION_MODE_RIDE);
    Task* mount = static_cast<Task*>(a->ptrs[1]);
    Task* pusher = static_cast<Task*>(a->ptrs[2]);
    ASSERT_EQ(mount->create_fn, player_action_mount_create);
    ASSERT_EQ(pusher->create_fn, player_action_pusher_create);
    EXPECT_EQ(pusher->list, a->list - 1);
    EXPECT_FLOAT_EQ(pusher->x, 120.0f);
    EXPECT_FLOAT_EQ(pusher->y, 440.0f);
    frame_step(3);
    EXPECT_EQ(pusher->state, 0);
    a->state = 1;
    int frames = 0;
    while (pusher->state < 3 && frames < 200) {
        frame_step(1);
        frames++;
    }
    // It starts one frame after the state was written (it runs before the
    // figure), rises 89 frames to y 400 at 0.45 a frame and waits 11.
    EXPECT_EQ(frames, 1 + 89 + 11);
    EXPECT_FLOAT_EQ(pusher->y, 400.0f);
    EXPECT_FLOAT_EQ(mount->floats[0], 28.0f);  // lifted to 28 below the figure's top
    // The figure sees the pusher ready in the same frame, the mount after it.
    EXPECT_EQ(a->state, 2);
    EXPECT_EQ(a->anim_seq, 111);
    EXPECT_EQ(mount->state, 3);
    // The pusher's first push reaches the figure in the frame it moves.
    frame_step(1);
    EXPECT_EQ(a->state, 3);
    EXPECT_GE(a->x, pusher->x + 60.0f);
    EXPECT_FLOAT_EQ(player->x, a->x);
}

TEST_F(ActionTest, TheSpinningFallOutDropsOffTheScreenAndWaits)
{
    place(200, 300);
    player->state = PLAYER_AIR;
    Task* a = player_action_start(ACTION_MODE_DANCE_SPIN);
    EXPECT_EQ(input_lock_mask, -1);
    a->state = 2;
    frame_step(1);
    EXPECT_EQ(a->state, 3);
    EXPECT_EQ(a->draw_fn, player_action_draw_cell);
    EXPECT_EQ(a->anim_seq, 10);
    frame_step(1);
    EXPECT_FLOAT_EQ(a->y, 292.0f);  // thrown up at 8
    EXPECT_FLOAT_EQ(a->floats[3], 17.7f);
    EXPECT_EQ(a->work[3], 17);
    int frames = 0;
    while (a->state == 3 && frames < 200) {
        frame_step(1);
        frames++;
    }
    EXPECT_EQ(a->state, 4);
    EXPECT_GT(a->y, 500.0f);
    EXPECT_EQ(a->draw_fn, nullptr);
    EXPECT_LE(a->floats[3], 180.0f);
    EXPECT_FLOAT_EQ(player->y, a->y);
    const uint32_t serial = a->serial;
    frame_step(5);
    EXPECT_TRUE(alive(a, serial));
    a->state = 5;
    frame_step(1);
    EXPECT_FALSE(alive(a, serial));
}

TEST_F(ActionTest, TheSinkingFallOutGoesBehindAt372AndNeverEnds)
{
    place(200, 300);
    player->state = PLAYER_AIR;
    player->y = 501.0f;
    Task* a = player_action_start(ACTION_MODE_DANCE_SINK);
    a->y = 300.0f;
    frame_step(1);
    ASSERT_EQ(a->state, 2);  // dropped below 500 before standing
    frame_step(1);
    EXPECT_EQ(a->state, 3);
    const int32_t depth = a->depth;
    int frames = 0;
    while (a->queue_draw_fn != drawq_enqueue_self_behind && frames < 200) {
        frame_step(1);
        frames++;
    }
    EXPECT_GT(a->y, 372.0f);
    EXPECT_LT(a->depth, depth);
    while (a->state == 3 && frames < 400) {
        frame_step(1);
        frames++;
    }
    EXPECT_EQ(a->state, 4);
    EXPECT_GE(a->y, 520.0f);
    const uint32_t serial = a->serial;
    a->state = 9;
    frame_step(3);
    EXPECT_TRUE(alive(a, serial));
}

}  // namespace
