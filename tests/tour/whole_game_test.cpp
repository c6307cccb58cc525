// The demo world played as one game in the program's own frame order: from the
// start-up check through the title, a new game and its opening into the
// courtyard; on foot through the meadow into the crossroads and down into a
// roster room whose creatures are beaten; into the guardian hall for the probe,
// the final guardian's key items and the life upgrades beside them; the final
// guardian's whole fight from its gate on the player's own life, its won exit
// before the farewell door, the keeper's farewell, the ending's scenes to the
// staff roll and the clear time, the confirm, the fade, and the title again
// with nothing of the game left over. The player's own swing cannot reach the
// creatures and the guardian's forms everywhere: main weapon blows are
// injected there.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/great_blob.h"
#include "creatures/miniboss.h"
#include "events/fieldctl.h"
#include "events/popup.h"
#include "events/shop.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/bossroom.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "render/fade.h"
#include "screens/ending.h"
#include "screens/title.h"
#include "screens/title_intro.h"
#include "support/alloc_count.h"
#include "support/demo/crossroads.h"
#include "support/demo/shop.h"
#include "support/demo/ending.h"
#include "support/demo/guardian8.h"
#include "support/demo/rosters.h"
#include "support/game_run.h"
#include "support/guardian8_blows.h"
#include "support/guardian_fight.h"
#include "support/on_foot.h"
#include "support/play_free.h"
#include "support/screen_objects.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

namespace {

constexpr uint32_t SEED = 125;
// The roster room taken on the way: the miniboss lair (field 13, room 0), a
// bomb-throwing miniboss and a great blob that releases copies of it.
constexpr uint8_t ROSTER_FIELD = 13, ROSTER_ROOM = 0;
constexpr uint8_t FINAL_GATE_ROOM = 8;
constexpr uint16_t FINAL_VICTORY_FLAG = 3040;
constexpr int32_t BLOW_DAMAGE = 4;
constexpr int ROOM_BLOW_EVERY = 6, GUARDIAN_BLOW_EVERY = 8;

// A main-weapon blow over the whole screen: it reaches every part of a creature
// that takes blows, wherever it lies from its origin.
bool screen_blow(int32_t damage)
{
    return scripted_blow(damage, 0.0f, 0.0f, 640.0f, 480.0f);
}

// The live tasks' creators, but the title's sparkles, which come and go.
std::multiset<TaskFn> live_creators()
{
    std::multiset<TaskFn> all;
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn != title_sparkle_create)
            all.insert(task_pool[i].create_fn);
    return all;
}

// Whether every placement of the room's screens that a defeat marks has its flag set.
bool room_beaten(uint8_t field, uint8_t room, int* marked)
{
    const RoomMap* r = room_map(field, room);
    bool all = r != nullptr;
    *marked = 0;
    for (int s = 0; r && s < r->screen_count; s++)
        for (int i = 0; i < r->screens[s].placement_count; i++) {
            const Placement& p = r->screens[s].placements[i];
            if (p.action_count != 1 || p.cond_count != 1 || p.conds[0].flag != p.actions[0].flag)
                continue;
            ++*marked;
            all = all && game_flags[p.actions[0].flag] == 1;
        }
    return all;
}

struct WholeGameTest : EndingRunTest, OnFoot {
    void SetUp() override
    {
        EndingRunTest::SetUp();
        rng_state = SEED;
    }
    // The crossroads' doorway into (field, room).
    static float crossroads_door(uint8_t field, uint8_t room)
    {
        for (int k = 0; k < DEMO_CROSSROADS_WAYS; k++)
            if (demo_crossroads_ways[k].field == field && demo_crossroads_ways[k].room == room)
                return float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k);
        ADD_FAILURE() << "no doorway into field " << int(field) << " room " << int(room);
        return 0.0f;
    }
};

TEST_F(WholeGameTest, FromBootThroughARosterRoomAndTheFinalGuardianToTheEndingAndTheTitle)
{
    std::printf("whole game: seed %u\n", SEED);
    std::multiset<TaskFn> title_tasks;
    uint32_t title_words[16] = {};
    boot_to_play([&] {
        title_tasks = live_creators();
        std::copy(flag_words, flag_words + 16, title_words);
    });
    if (HasFatalFailure())
        return;

    {
        SCOPED_TRACE("on foot into the crossroads");
        to_crossroads();
        if (HasFatalFailure())
            return;
        expect_play_free();
    }

    {
        SCOPED_TRACE("the roster room");
        const float door = crossroads_door(ROSTER_FIELD, ROSTER_ROOM);
        step(60);
        const int crossroads_tasks = steady_tasks();
        ASSERT_TRUE(take_doorway(door, ROSTER_FIELD, ROSTER_ROOM));
        Task* striker = fight_striker_start(screen_blow, BLOW_DAMAGE, ROOM_BLOW_EVERY);
        ASSERT_NE(striker, nullptr);
        // Its busiest frames: both creatures out and struck, the miniboss's bombs
        // in the air, until the miniboss falls.
        EXPECT_NE(made_by(miniboss_create), nullptr);
        EXPECT_NE(made_by(creature144_create), nullptr);
        alloc_count_start();
        step(60);
        const uint64_t allocations = alloc_count_stop();
        EXPECT_EQ(allocations, 0u) << "allocations over 60 frames of the roster room's fight";
        EXPECT_NE(made_by(creature144_create), nullptr) << "the great blob still stands";
        int marked = 0;
        // The player stands where the doorway left it: the bombs and the blob
        // may hurt it, the blows neither hurt it nor carry it off the screen.
        const uint8_t screen = cur_screen;
        int32_t lowest = player_task->life;
        run_until(
            [&] {
                lowest = std::min(lowest, player_task->life);
                return cur_screen != screen || room_beaten(ROSTER_FIELD, ROSTER_ROOM, &marked);
            },
            1800);
        EXPECT_EQ(cur_screen, screen);
        std::printf("whole game: the roster room beaten at frame %d, life %d of %d at the lowest\n", frame_count,
                    lowest, 32 * player_max_life);
        EXPECT_TRUE(room_beaten(ROSTER_FIELD, ROSTER_ROOM, &marked));
        EXPECT_EQ(marked, 2) << "the miniboss and the great blob";
        task_kill(striker);
        step(120);
        ASSERT_GT(player_task->life, 0);
        ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));
        EXPECT_NEAR(player_room_x(), door, 4.0f);
        step(60);
        EXPECT_EQ(steady_tasks(), crossroads_tasks) << "nothing of the room or its fight is left";
        expect_play_free();
    }

    {
        SCOPED_TRACE("the hall");
        ASSERT_TRUE(take_doorway(crossroads_door(DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM), DEMO_HALL_FIELD,
                                 DEMO_HALL_STORE_ROOM));
        walk_hall_to(11);
        ASSERT_EQ(cur_room, 11);
        // Items 77 and 83 on the floor on the way, item 48 beside them, and the
        // row of life upgrades among them: each adds a bar and fills them all.
        walk_to(float(DEMO_HALL_PICKUP_X) + 20.0f);
        for (int item : {19, 77, 83, 48})
            EXPECT_GE(inv_counts[item], 1) << item;
        EXPECT_EQ(player_max_life, 1 + DEMO_CROSSROADS_LIFE_UPS);
        EXPECT_EQ(player_task->life, 32 * player_max_life);
        walk_hall_to(FINAL_GATE_ROOM);
        ASSERT_EQ(cur_room, FINAL_GATE_ROOM);
        // The probe on the sub-weapon button, from the menu's item page.
        equip_from_menu(19);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], 19);
        expect_play_free();
    }

    {
        SCOPED_TRACE("the final guardian's gate");
        walk_to(float(DEMO_HALL_GATE_X) + 20.0f);
        Task* gate = hall_gate();
        ASSERT_NE(gate, nullptr);
        run_until([&] { return gate->state == GIM_GUARD_GATE_READY; }, 400);
        ASSERT_EQ(gate->state, GIM_GUARD_GATE_READY);
        const int16_t probes = inv_counts[19];
        const ScreenObjects before = ScreenObjects::now();
        play({{1, {ACTION_SUB_WEAPON}}, {1, {}}});
        run_until([] { return bossroom_slot == FINAL_GATE_ROOM; }, 600);
        ASSERT_EQ(bossroom_slot, FINAL_GATE_ROOM);
        EXPECT_EQ(inv_counts[19], probes - 1) << "the strike spends one probe";
        // The guardian's room shows over the gate's: nothing of the gate's
        // screen lives on once its curtain has opened.
        run_until([] { return !bossroom_curtain_active; }, 600);
        ASSERT_EQ(bossroom_curtain_active, 0);
        expect_nothing_left_behind(before);
    }

    {
        SCOPED_TRACE("the final guardian's fight");
        ASSERT_NE(player_task, nullptr);
        const int32_t start_life = player_task->life;
        EXPECT_EQ(start_life, 32 * player_max_life) << "the life the hall gave, whole";
        Task* striker = fight_striker_start(guardian8_form_blow, BLOW_DAMAGE, GUARDIAN_BLOW_EVERY);
        ASSERT_NE(striker, nullptr);
        run_until([] { return guardian8_armed_first_form() != nullptr; }, 1200);
        ASSERT_NE(guardian8_armed_first_form(), nullptr);
        alloc_count_start();
        step(30);
        EXPECT_EQ(alloc_count_stop(), 0u) << "allocations over 30 frames of the final guardian's fight";
        bool transformed = false, closing = false;
        // The player stands where the room puts it and takes the attacks of the
        // whole fight on the life it found in the hall.
        int32_t lowest = start_life, left = start_life;
        for (int f = 0; f < 15000 && bossroom_slot == FINAL_GATE_ROOM; f++) {
            // The reward's item pop-up holds play until it is dismissed.
            hold(f % 4 == 0 && made_by(popup_item_get_create) ? std::initializer_list<int>{ACTION_CONFIRM}
                                                               : std::initializer_list<int>{});
            if (const Task* c = bossroom_guardian_ref().get()) {
                transformed = transformed || c->state == GUARDIAN8_TRANSFORM;
                closing = closing || c->state == GUARDIAN8_CLOSING;
            }
            // The won exit fills the life again as it leaves: what is left is
            // read in the room.
            if (player_task && bossroom_slot == FINAL_GATE_ROOM) {
                left = player_task->life;
                lowest = std::min(lowest, left);
            }
            ASSERT_GT(lowest, 0) << "the player fell at fight frame " << f;
        }
        task_kill(striker);
        EXPECT_TRUE(transformed);
        EXPECT_TRUE(closing);
        ASSERT_EQ(bossroom_slot, -1) << "the room left";
        std::printf("whole game: the final guardian's fight left at frame %d, life %d of %d left (lowest %d)\n",
                    frame_count, left, start_life, lowest);
        // What it costs the player on the hall's life. The whole game comes to
        // the fight with other draws behind it than the fight's own test, so
        // its attacks fall otherwise: a few more life, and a knock-back or two
        // further left.
        constexpr FightBudget WHOLE_GAME_FIGHT = {.cost = 48, .left = 200.0f, .right = 600.0f, .top = 150.0f};
        expect_fight_within(WHOLE_GAME_FIGHT);
    }

    {
        SCOPED_TRACE("the won exit");
        run_until([] { return made_by(fieldctl_create) && player_task && !held(); }, 600);
        step(120);
        EXPECT_EQ(game_flags[FINAL_VICTORY_FLAG], 1) << "the gate's victory flag";
        ASSERT_EQ(cur_field, 0);
        ASSERT_EQ(cur_room, 0);
        EXPECT_NEAR(player_room_x(), DEMO_SHOP_ENDING_DOOR_X, 4.0f) << "before the farewell door";
        expect_play_free();
        EXPECT_EQ(guardian_active, 0);
        EXPECT_EQ(guardian8_fight_tasks(), 0) << "no task of the fight left";
        ASSERT_GT(player_task->life, 0);
    }

    farewell_door_to_title();
    if (HasFatalFailure())
        return;

    {
        SCOPED_TRACE("the title again");
        Task* title = made_by(title_create);
        run_until([&] { return title->work[TITLE_WORK_STAGE] == TITLE_STAGE_MENU; }, 1000);
        ASSERT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
        // The title's tasks as at start-up, and the per-frame flag clearer that the
        // ending's close makes for the next game's play.
        title_tasks.insert(game_frame_clear_create);
        EXPECT_EQ(live_creators(), title_tasks) << "no task but the title's";
        for (int w = 0; w < 16; w++)
            EXPECT_EQ(flag_words[w], title_words[w]) << "flag word " << w;
        for (int i = 0; i < FLAG_COUNT; i++)
            if (game_flags[i])
                ADD_FAILURE() << "game flag " << i << " is " << int(game_flags[i]);
        EXPECT_EQ(task_pause_bits, 0u);
        EXPECT_EQ(task_run_first, 0);
        EXPECT_EQ(task_run_end, 26);
        EXPECT_EQ(task_pending_first, 0);
        EXPECT_EQ(task_pending_end, 26);
        EXPECT_EQ(input_lock_mask, -1);
        EXPECT_EQ(game_slow_motion_count, 0);
        EXPECT_EQ(guardian_active, 0);
        EXPECT_EQ(made_by(player_create), nullptr);
    }
    std::printf("whole game: %d frames\n", frame_count);
}

}  // namespace
