// The passage zone, the key warp zone, the shop door and the entrance on the
// demo world with the real player and scripted keys: what each hands over to,
// and what each gives back (pause bits, flag bits, the item-use latch).
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/warp.h"
#include "events/shop.h"
#include "gimmicks/passages.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_passage.h"
#include "platform/clock.h"
#include "player/progress.h"
#include "render/fade.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/wipe.h"
#include "world/world.h"

namespace {

// This y matches a floor of the demo rooms, so a player started here is on the ground and not
// falling.
constexpr float FLOOR_Y = 392.0f;  // the player standing on a demo room's floor
// Fields of the demo world whose room 0 is one plain screen: where the tests
// stand, and two to go to; no field holds room NO_ROOM.
constexpr int32_t HOME = 16, AWAY = 17, OTHER = 12, NO_ROOM = 100;

// Every music request: track, mode and fade.
struct MusicRequest {
    int32_t track, mode, fade;
    // Comparing member by member lets a test hold a whole log against a list, so an extra, missing
    // or reordered request fails too.
    bool operator==(const MusicRequest&) const = default;
};
// Shared by the tests of this fixture and filled by log_music while the tap is set. A test that
// compares the log clears it just before the step it judges, so that requests made while the field
// started do not count.
std::vector<MusicRequest> music_log;
void log_music(int32_t track, int32_t mode, int32_t fade)
{
    music_log.push_back({track, mode, fade});
}

// Puts the fake clock, a reset fade and the music tap on top of the demo game. They are globals
// that outlive a test, so what SetUp installs after the base is undone by TearDown before the base
// goes down.
struct PassagesTest : DemoGameTest {
    void SetUp() override
    {
        DemoGameTest::SetUp();
        clock_use_fake(true);
        fade_reset();
        music_log.clear();
        bgm_request_tap = log_music;
    }
    void TearDown() override
    {
        bgm_request_tap = nullptr;
        clock_use_fake(false);
        fade_reset();
        DemoGameTest::TearDown();
    }
    // A field of one screen with nothing on it but the way back.
    void stand(float x)
    {
        // Restarts in room 0 of HOME, so a table-driven test can call this once per case and get a
        // fresh room even after a warp. Scripted input begins after the start, and three frames
        // pass before the player must be on the ground.
        start(HOME, 0, 0, x, FLOOR_Y);
        input_script_start();
        frame_step(3);
        ASSERT_EQ(player_task->state, PLAYER_GROUND);
    }
    // An object of the room at (x, y) with the parameters and no placement.
    static Task* make(TaskFn creator, std::initializer_list<int32_t> params, float x, float y)
    {
        // The parameters go in first, in order, and then the position, because both have to be
        // waiting when slot_spawn runs the creator.
        for (int32_t v : params)
            task_push_int(v);
        world_spawn_at(x, y);
        return slot_spawn(8, creator);
    }
    // One frame with the keys held, then one with every key up.
    static void tap(std::initializer_list<int> actions)
    {
        input_script_hold(actions);
        // The frame without keys ends the press, so two taps in a row are two presses and not one
        // long hold. What a test checks after a tap is therefore the state two frames later.
        input_script_hold({});
    }
    static bool gave_everything_back()
    {
        // What a finished warp must leave behind: neither pause bit, neither warp flag, and a
        // latch of exactly 0.
        return !(task_pause_bits & (TASK_PAUSE_TRANSITION | TASK_PAUSE_ENTRANCE)) &&
               !(flag_words[2] & GIM_WARP_FW2_EFFECT) && !(flag_words[1] & GIM_WARP_FW1_FROZEN) &&
               mode_flag_latch == 0;
    }
};

// ---- key warp zone ----

TEST_F(PassagesTest, TheKeyWarpZoneTakesAStandingPlayerWhereItsParametersSay)
{
    // Field, room and screen go straight into the zone's parameters. A key of 0 answers to menu up
    // and 1 to menu down. When warps is false, the player must still be at x 200 in HOME.
    const struct {
        const char* name;
        int32_t key, field, room, screen;
        int action;
        uint8_t arrives_in;
        bool warps;
    } cases[] = {
        {"another field, darkening", 0, AWAY, 0, 0, ACTION_MENU_UP, AWAY, true},
        {"another field, sinking", 1, OTHER, 0, 0, ACTION_MENU_DOWN, OTHER, true},
        {"this screen", 0, HOME, 0, 0, ACTION_MENU_UP, HOME, true},
        {"another field the maps do not hold", 0, 40, 0, 0, ACTION_MENU_UP, HOME, false},
        {"a room the maps do not hold", 0, HOME, NO_ROOM, 0, ACTION_MENU_UP, HOME, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stand(200.0f);
        // The latch is a global, so it is zeroed here; the 0x8000 checked below can then come from
        // this zone alone.
        mode_flag_latch = 0;
        flag_words[1] |= 0x8000;  // a shield is up: the zone latches it
        Task* zone = make(gim_warp_key_zone_create, {c.key, c.field, c.room, c.screen, 300, 208}, 200.0f, 380.0f);
        // The zone ends during the test, so its life is asked of the reference and not of the raw
        // pointer.
        const TaskRef held(zone);
        // The opposite key goes first: up for a zone that wants down, and down for one that wants
        // up. It must leave the zone alive and start no effect.
        tap({c.action == ACTION_MENU_UP ? ACTION_MENU_DOWN : ACTION_MENU_UP});
        EXPECT_TRUE(held.alive()) << "the other key does nothing";
        EXPECT_EQ(ObjectBench::count_made_by(fx_warp_effect_create), 0);
        music_log.clear();
        tap({c.action});
        EXPECT_EQ(mode_flag_latch, 0x8000u);
        EXPECT_EQ(ObjectBench::count_made_by(fx_warp_effect_create), 1);
        // The music is faded out just when the target is another field. Both HOME cases, including
        // the one with the missing room, must leave the log empty.
        const bool other_field = c.field != HOME;
        const std::vector<MusicRequest> fade_out = {{-1, BGM_MODE_STOP, 60}};
        EXPECT_EQ(music_log, other_field ? fade_out : std::vector<MusicRequest>{});
        // The latched value has been checked, so the shield bit goes down before the warp runs on
        // and the latch is expected back at 0.
        flag_words[1] &= ~0x8000u;
        int frames = 0;
        // The limit of 300 turns a zone that hangs into a failed check below instead of an endless
        // loop.
        while (held.alive() && frames < 300) {
            frame_step();
            frames++;
        }
        EXPECT_FALSE(held.alive()) << "the zone hands over once its effect has played";
        frame_step();
        EXPECT_EQ(cur_field, c.arrives_in);
        EXPECT_EQ(player_task->x, c.warps ? 300.0f : 200.0f);
        if (c.warps)
            EXPECT_NEAR(player_task->y, 200.0f, 1.0f) << "p5 - 8";
        // Field 40 is found missing after the fade-out was already requested, so the last request
        // has to start music again. The missing room in HOME stopped nothing and has nothing to
        // restore.
        if (other_field && !c.warps)
            EXPECT_EQ(music_log.back().mode, BGM_MODE_PLAY) << "the field's music back";
        // Ten more frames would show a second warp or a late move of the player.
        frame_step(10);
        EXPECT_EQ(player_task->x, c.warps ? 300.0f : 200.0f) << "and stays";
        EXPECT_TRUE(gave_everything_back());
        EXPECT_EQ(ObjectBench::count_made_by(gim_warp_task_create), 0);
    }
}

TEST_F(PassagesTest, TheKeyWarpZoneWantsThePlayerInsideAndItsEffectGoneCountsAsPlayed)
{
    stand(200.0f);
    // Same parameters and same key as the zone below, but 200 pixels away from the player. It is
    // killed afterwards so that one zone is left to answer the second tap.
    Task* far = make(gim_warp_key_zone_create, {0, AWAY, 0, 0, 300, 208}, 400.0f, 380.0f);
    tap({ACTION_MENU_UP});
    EXPECT_EQ(far->state, GIM_KEY_WARP_WATCHING) << "the player is not inside";
    task_kill(far);
    Task* zone = make(gim_warp_key_zone_create, {0, AWAY, 0, 0, 300, 208}, 200.0f, 380.0f);
    tap({ACTION_MENU_UP});
    ASSERT_EQ(zone->state, 1);
    // The effect goes before its wait: the zone does not wait for ever.
    task_kill(ObjectBench::only(fx_warp_effect_create));
    frame_step(4);
    EXPECT_EQ(cur_field, AWAY);
    EXPECT_TRUE(gave_everything_back());
}

// ---- passage zone ----

TEST_F(PassagesTest, APassageZoneWaitsForAPlayerPlacedInsideToLeaveThenHandsOverAfterItsDelay)
{
    stand(200.0f);
    // Three cells wide around the player; kind 1, so two frames of delay.
    Task* zone = make(gim_warp_zone_create, {AWAY, 0, 0, 100, 200, 3, 3, 1, 0}, 190.0f, 360.0f);
    const TaskRef held(zone);
    // The player was placed inside, so ten idle frames must not set the zone off. It has to see
    // the player leave first, which the 40 frames to the right bring about.
    input_script_hold({}, 10);
    EXPECT_EQ(zone->state, GIM_PASSAGE_LEAVING);
    input_script_hold({ACTION_RIGHT}, 40);
    EXPECT_EQ(zone->state, GIM_PASSAGE_WATCHING);
    input_script_hold({ACTION_LEFT}, 1);
    // Walking back one frame at a time stops on the very frame the zone notices the player, so its
    // countdown can be read from the start.
    for (int n = 0; n < 60 && zone->state == GIM_PASSAGE_WATCHING; n++)
        input_script_hold({ACTION_LEFT}, 1);
    ASSERT_EQ(zone->state, 2) << "kind 1 + 1";
    // The delay traced for kind 1: the zone is in state 2 on entry, hands over one frame later
    // with no passage made yet, and a frame after that the passage exists and the zone is gone.
    input_script_hold({}, 1);
    EXPECT_EQ(zone->state, GIM_PASSAGE_HANDING_OVER);
    EXPECT_EQ(ObjectBench::count_made_by(player_passage_create), 0);
    input_script_hold({}, 1);
    EXPECT_FALSE(held.alive());
    const Task* passage = ObjectBench::only(player_passage_create);
    ASSERT_NE(passage, nullptr);
    EXPECT_EQ(passage->ints[0], 1);
    EXPECT_EQ(passage->ints[1], AWAY);
}

TEST_F(PassagesTest, APassageToNowhereEndsAndGivesTheLatchBack)
{
    stand(200.0f);
    flag_words[1] |= 0x8000;
    Task* zone = make(gim_warp_zone_create, {4, 9, 0, 100, 200, 3, 3, 0, 0}, 400.0f, 360.0f);
    // The zone starts at x 400, away from the player, and two frames pass there. Made on top of
    // the player it would wait for the player to leave, as in the test above.
    const TaskRef held(zone);
    frame_step(2);
    zone->x = 190.0f;  // the player walks in
    frame_step(4);
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(ObjectBench::count_made_by(player_passage_create), 0);
    // The shield bit is still up here, so a latch of 0 means it was cleared and not merely copied
    // again.
    EXPECT_EQ(mode_flag_latch, 0u);
}

// ---- shop door ----

TEST_F(PassagesTest, TheShopDoorAsksForTheShopAndAfterTheVisitGivesTheMusicBackAndRunsAgain)
{
    // Ten pixels beside the door's x, so that the lining up to exactly 200 can be seen.
    stand(210.0f);
    Task* door = make(gim_warp_gate_create, {0, 0, 11, 12, 13, 14, 0}, 200.0f, 380.0f);
    flag_words[0] |= FW0_ACTIONS_OFF;
    tap({ACTION_MENU_UP});
    EXPECT_EQ(door->state, GIM_SHOP_DOOR_WATCHING) << "the actions are off";
    flag_words[0] &= ~FW0_ACTIONS_OFF;
    music_log.clear();
    tap({ACTION_MENU_UP});
    ASSERT_EQ(door->state, GIM_SHOP_DOOR_WAITING);
    EXPECT_EQ(player_task->x, 200.0f) << "lined up with the door";
    EXPECT_EQ(music_log, (std::vector<MusicRequest>{{-1, BGM_MODE_STOP, 60}}));
    // Read while the door waits: this is the track the last request of the test is expected to
    // bring back.
    const int32_t music = door->work[3];
    int frames = 0;
    while (door->state == GIM_SHOP_DOOR_WAITING && frames++ < 200)
        frame_step();
    ASSERT_EQ(door->state, GIM_SHOP_DOOR_VISITING);
    // The four numbers 11 to 14 from the door's parameters form the request; its first and last
    // entries are compared.
    EXPECT_EQ(shop_request[0], 11);
    EXPECT_EQ(shop_request[3], 14);
    // The visit (mode 12 names no shop: an inert window) and the door's return.
    for (frames = 0; frames < 100 && ObjectBench::count_made_by(shop_visitor_create) == 1 &&
                     ObjectBench::only(shop_visitor_create)->state != VISITOR_AT_COUNTER;
         frames++)
        frame_step();
    EXPECT_EQ(door->state, GIM_SHOP_DOOR_VISITING) << "the door waits for the shop";
    // The visit must be over before the door can watch again. The loop allows 120 frames for that,
    // and the state check after it fails if they run out.
    tap({ACTION_MENU_DOWN});
    for (frames = 0; door->state != GIM_SHOP_DOOR_WATCHING && frames < 120; frames++)
        frame_step();
    EXPECT_EQ(door->state, GIM_SHOP_DOOR_WATCHING);
    EXPECT_EQ(flag_words[0] & ACTION_FW0_SHOP_PENDING, 0u);
    EXPECT_EQ(music_log.back(), (MusicRequest{music, BGM_MODE_PLAY, 30}));
    EXPECT_FALSE(task_pause_bits & TASK_PAUSE_TRANSITION);
}

// ---- entrance ----

TEST_F(PassagesTest, AnEntranceWalksThePlayerOffBehindAWipeAndWarps)
{
    const struct {
        const char* name;
        int32_t direction;
        float entrance_x, entrance_y;
        int action;
        float player_dx;  // the walk's step
        float lined_up_x;
    } cases[] = {
        {"right", GIM_ENTRANCE_RIGHT, 590.0f, 380.0f, ACTION_RIGHT, 0.8f, -1.0f},
        {"left", GIM_ENTRANCE_LEFT, 30.0f, 380.0f, ACTION_LEFT, -0.8f, -1.0f},
        {"down", GIM_ENTRANCE_DOWN, 230.0f, 410.0f, ACTION_MENU_DOWN, 0.0f, 230.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The player starts to the left of the right door, to the right of the left door, and 10
        // pixels off the downward one, which has to pull the player to its own x. A lined_up_x of
        // -1 means that no such pull is checked.
        stand(c.direction == GIM_ENTRANCE_DOWN ? 220.0f : c.direction == GIM_ENTRANCE_RIGHT ? 560.0f : 40.0f);
        flag_words[1] |= 0x8000;
        Task* door = make(gim_entrance_create, {AWAY, 0, 0, 300, 200, c.direction, 0}, c.entrance_x, c.entrance_y);
        const TaskRef held(door);
        // A count of 0 changes the held keys without running a frame. The loop then steps by
        // itself and stops as soon as the door has handed over to its walk.
        input_script_hold({c.action}, 0);
        for (int n = 0; n < 60 && held.alive(); n++)
            frame_step();
        input_script_hold({}, 0);
        ASSERT_FALSE(held.alive());
        Task* walk = ObjectBench::only(gim_entrance_walk_create);
        ASSERT_NE(walk, nullptr);
        EXPECT_TRUE(task_pause_bits & TASK_PAUSE_ENTRANCE);
        EXPECT_EQ(walk->sprite.texture, player_task->sprite.texture) << "it shows the player's figure";
        EXPECT_EQ(mode_flag_latch, 0x8000u);
        flag_words[1] &= ~0x8000u;
        if (c.lined_up_x >= 0.0f)
            EXPECT_EQ(player_task->x, c.lined_up_x);
        // One frame of the walk is measured: 0.8 pixels to the right or left. The downward walk
        // has no sideways step, so for it the difference is not compared.
        const float x0 = walk->x;
        frame_step();
        if (c.player_dx != 0.0f)
            EXPECT_NEAR(walk->x - x0, c.player_dx, 0.001f);
        EXPECT_EQ(player_task->x, walk->x) << "the player follows its walk";
        const TaskRef walking(walk);
        // First the wipe has to appear, then the field has to change behind it. Each wait has its
        // own limit, so a stuck phase fails at its own check.
        for (int n = 0; n < 600 && ObjectBench::count_made_by(wipe_create) == 0; n++)
            frame_step();
        EXPECT_EQ(ObjectBench::count_made_by(wipe_create), 1);
        for (int n = 0; n < 600 && cur_field != AWAY; n++)
            frame_step();
        EXPECT_EQ(cur_field, AWAY);
        EXPECT_FALSE(walking.alive());
        if (c.direction == GIM_ENTRANCE_DOWN)
            EXPECT_EQ(player_task->state, PLAYER_LADDER) << "arrives climbing";
        // The wipe waits half a second of the clock before it sweeps away.
        for (int n = 0; n < 200 && ObjectBench::count_made_by(wipe_create) != 0; n++) {
            // The clock is fake, so the test moves it on with each frame to let that wait run out.
            clock_fake_advance(16);
            frame_step();
        }
        // The pause bits, the frozen flag and the latch are judged after the wipe has gone, so
        // this has to hold first.
        ASSERT_EQ(ObjectBench::count_made_by(wipe_create), 0);
        EXPECT_FALSE(task_pause_bits & (TASK_PAUSE_TRANSITION | TASK_PAUSE_ENTRANCE));
        EXPECT_FALSE(flag_words[1] & GIM_WARP_FW1_FROZEN);
        EXPECT_EQ(mode_flag_latch, 0u);
    }
}

TEST_F(PassagesTest, AnEntranceRefusesABusyPlayerTheWrongInputAndANowhereDoor)
{
    stand(560.0f);
    // Both doors stand on the same spot and want the same direction; they differ in the room
    // alone, so the same input can open one and not the other.
    Task* door = make(gim_entrance_create, {AWAY, 0, 0, 300, 200, GIM_ENTRANCE_RIGHT, 0}, 590.0f, 380.0f);
    Task* nowhere = make(gim_entrance_create, {AWAY, NO_ROOM, 0, 300, 200, GIM_ENTRANCE_RIGHT, 0}, 590.0f, 380.0f);
    // Busy between the player's update and the entrances': an item action runs.
    Task* busy = task_create(7, [](Task* t) {
        t->update_fn = [](Task*) {
            // Written anew each frame, so the player counts as busy for the whole 40 frames
            // whatever the player's own update does to the field.
            player_state.item_action = 1;
            return true;
        };
    });
    input_script_hold({ACTION_RIGHT}, 40);
    EXPECT_TRUE(door->active && nowhere->active) << "busy";
    task_kill(busy);
    // Killing the task leaves its last written value behind, so the busy mark has to be cleared by
    // hand.
    player_state.item_action = 0;
    input_script_hold({ACTION_LEFT}, 3);
    EXPECT_TRUE(door->active) << "the wrong way";
    const TaskRef kept(nowhere);
    // The same 40 frames to the right that did nothing while the player was busy now open the
    // valid door.
    input_script_hold({ACTION_RIGHT}, 40);
    EXPECT_FALSE(door->active);
    EXPECT_TRUE(kept.alive()) << "a door to a room the maps do not hold stays shut";
}

}  // namespace
