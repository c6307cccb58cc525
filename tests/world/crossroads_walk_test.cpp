// The demo world walked on foot from the start screen: through the courtyard's
// west doorway to the meadow's gate room, down into the crossroads, down into
// room 0 of every roster field and the emitter room and back, into the hall
// and past every gate and back, out to the meadow again and home to the start
// screen; every doorway down from the crossroads landing the player on clear
// floor; and neighbouring rooms of a field whose floors meet their shared wall
// at different heights, each passed on foot both ways.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/fieldctl.h"
#include "events/popup.h"
#include "gimmicks/guardian_gate.h"
#include "gimmicks/strike_switch.h"
#include "gimmicks/passages.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/fade.h"
#include "render/view.h"
#include "support/demo/crossroads.h"
#include "support/demo/rosters.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/room_layer.h"
#include "world/wipe.h"
#include "world/world.h"

namespace {

struct CrossroadsWalkTest : DemoGameTest {

    void SetUp() override
    {
        DemoGameTest::SetUp();
        clock_use_fake(true);
        fade_reset();
        input_script_start();
    }
    void TearDown() override
    {
        clock_use_fake(false);
        fade_reset();
        DemoGameTest::TearDown();
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            clock_fake_advance(16);
            frame_step();
        }
    }
    static float room_x()
    {
        float sx, sy;
        room_get_scroll(view_index, &sx, &sy);
        return player_task->x + sx;
    }
    // The tiles drawn: the planes of the room in view, each with a window worked
    // out, and none left of the room before.
    static bool room_tiles_drawn()
    {
        int shown = 0;
        for (const Task* plane : ObjectBench::made_by(room_layer_create)) {
            if (plane->ints[ROOM_LAYER_INT_VIEW] != view_index || plane->ints[ROOM_LAYER_INT_FIELD] != cur_field)
                return false;
            shown += plane->work[ROOM_LAYER_WORK_COLUMNS] > 0 && plane->work[ROOM_LAYER_WORK_ROWS] > 0;
        }
        return shown > 0;
    }
    // Play held by a scroll or a wipe.
    static bool held() { return (flag_words[0] & FIELDCTL_FW0_HELD) || (flag_words[4] & WIPE_FW4_RUNNING); }
    // A pickup's item window: confirmed away.
    bool confirm_pickup()
    {
        if (ObjectBench::made_by(popup_item_get_create).empty())
            return false;
        input_script_keys({ACTION_CONFIRM});
        step();
        input_script_keys({});
        step(3);
        return true;
    }
    // Walks toward room x, jumping when the walk stops and over the listed
    // gaps, until done or limit frames; then stands.
    template <typename Done>
    void walk(float x, Done done, int limit = 900, std::initializer_list<float> leaps = {})
    {
        float last = room_x();
        int still = 0, jump = 0;
        for (int f = 0; f < limit && !done(); f++) {
            if (confirm_pickup() || held() || !player_task) {
                step();
                continue;
            }
            const bool right = x > room_x() + 20.0f;
            still = std::abs(room_x() - last) < 0.5f && player_task->state == PLAYER_GROUND ? still + 1 : 0;
            last = room_x();
            for (float leap : leaps)
                if (player_task->state == PLAYER_GROUND && (right ? last < leap && room_x() + 3.0f >= leap
                                                                  : last > leap && room_x() - 3.0f <= leap))
                    jump = 16;
            if (still >= 3)
                jump = 16;
            if (jump > 0) {
                jump--;
                if (right)
                    input_script_keys({ACTION_RIGHT, ACTION_JUMP});
                else
                    input_script_keys({ACTION_LEFT, ACTION_JUMP});
            } else if (right) {
                input_script_keys({ACTION_RIGHT});
            } else {
                input_script_keys({ACTION_LEFT});
            }
            step();
        }
        input_script_keys({});
        for (int f = 0; f < 120 && player_task && player_task->state != PLAYER_GROUND; f++)
            step();
    }
    // Steps until the player's middle is within 6 pixels of x, standing.
    void walk_to(float x)
    {
        walk(x, [&] { return std::abs(room_x() + 20.0f - x) < 10.0f; });
        for (int f = 0; f < 200; f++) {
            if (confirm_pickup())
                continue;
            const float off = room_x() + 20.0f - x;
            if (std::abs(off) < 6.0f && player_task->state == PLAYER_GROUND)
                break;
            if (off < 0.0f)
                input_script_keys({ACTION_RIGHT});
            else
                input_script_keys({ACTION_LEFT});
            step();
            input_script_keys({});
            step(4);
        }
    }
    // Down at the doorway at room x; true once play runs in (field, room).
    bool take_doorway(float x, uint8_t field, uint8_t room)
    {
        walk_to(x + 20.0f);
        input_script_keys({ACTION_MENU_DOWN});
        step();
        input_script_keys({});
        for (int f = 0; f < 900 && !(cur_field == field && cur_room == room && !held() && player_task &&
                                     player_task->state == PLAYER_GROUND);
             f++)
            step();
        EXPECT_TRUE(room_tiles_drawn()) << "the tiles of field " << int(cur_field) << " room " << int(cur_room);
        return cur_field == field && cur_room == room;
    }
};

TEST_F(CrossroadsWalkTest, EveryRosterFieldAndHallGateIsReachedOnFootAndLeft)
{
    // Where a new game starts, with the field-mode controller that leads play
    // over the screens' edges.
    start(1, 2, 1, 280.0f, 392.0f);
    // The run window the game thread starts its loop with.
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
    ASSERT_TRUE(play_controls_create());
    step(30);
    walk(-200.0f, [] { return cur_screen == 0 && !held(); });
    ASSERT_EQ(cur_screen, 0);
    // The tile gate west of the strike switch opens once the switch is struck
    // (from its right, a swing at a time).
    const auto switches = ObjectBench::made_by(gim_strike_switch_create);
    ASSERT_EQ(switches.size(), 1u);
    Task* strike = switches[0];
    walk_to(strike->x + 65.0f);
    input_script_keys({ACTION_LEFT});
    step();
    for (int i = 0; i < 10 && strike->state == GIM_STRIKE_ARMED; i++) {
        input_script_keys({ACTION_MAIN_WEAPON});
        step();
        input_script_keys({});
        step(30);
    }
    ASSERT_NE(strike->state, GIM_STRIKE_ARMED);
    // Over the hole down into the crypt and the dog's pit.
    walk(-200.0f, [] { return cur_field == 0 && !held(); }, 1500, {400.0f, 190.0f});
    ASSERT_EQ(cur_field, 0) << "the courtyard's west doorway leads into the meadow " << int(cur_room) << " "
                            << int(cur_screen) << " " << room_x() << " " << player_task->y;
    ASSERT_TRUE(take_doorway(DEMO_MEADOW_DOOR_X, DEMO_CROSSROADS_FIELD, 0));
    for (int k = 0; k < DEMO_CROSSROADS_WAYS - 1; k++) {
        const DemoCrossroadsWay way = demo_crossroads_ways[k];
        SCOPED_TRACE(int(way.field) * 100 + way.room);
        const float door = float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k);
        ASSERT_TRUE(take_doorway(door, way.field, way.room));
        EXPECT_EQ(cur_screen, 0);
        ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));
        EXPECT_NEAR(room_x(), door, 4.0f);
    }

    // The hall: room after room to the last, in front of every gate, taking
    // what lies on the floor; then back to its first room and out.
    const float hall_door =
        float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * (DEMO_CROSSROADS_WAYS - 1));
    ASSERT_TRUE(take_doorway(hall_door, DEMO_HALL_FIELD, 0));
    for (int room = 0; room < DEMO_HALL_ROOMS; room++) {
        SCOPED_TRACE(room);
        ASSERT_EQ(cur_room, room);
        if (room != 10 && room != 11) {
            walk_to(float(DEMO_HALL_GATE_X) + 20.0f);
            const auto gates = ObjectBench::made_by(gim_field_gate_b_create);
            ASSERT_EQ(gates.size(), 1u);
            EXPECT_NEAR(room_x(), gates[0]->x + 0.0f, 12.0f) << "in front of the gate";
        }
        if (room + 1 < DEMO_HALL_ROOMS)
            walk(800.0f, [&] { return cur_room == room + 1 && !held(); }, 1500);
    }
    for (int item : {19, 26, 77, 83, 48})
        EXPECT_GE(inv_counts[item], 1) << item;
    for (int room = DEMO_HALL_ROOMS - 1; room > 0; room--)
        walk(-200.0f, [&] { return cur_room == room - 1 && !held(); }, 1500);
    ASSERT_EQ(cur_room, 0);
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));
    EXPECT_NEAR(room_x(), hall_door, 4.0f);
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_BACK_X, 0, 0));
    EXPECT_NEAR(room_x(), DEMO_MEADOW_DOOR_X, 4.0f);

    // And home: back down into the crossroads, and by its last doorway onto the
    // floor of the start screen.
    ASSERT_TRUE(take_doorway(DEMO_MEADOW_DOOR_X, DEMO_CROSSROADS_FIELD, 0));
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_HOME_X, WORLD_START_FIELD, WORLD_START_ROOM));
    EXPECT_EQ(cur_screen, WORLD_START_SCREEN);
    EXPECT_NEAR(room_x(), float(640 * WORLD_START_SCREEN + DEMO_COURTYARD_HOME_X), 4.0f);
}

// Two neighbouring rooms of a field, the player standing at (x, y) of the left
// one's last screen near their shared wall.
struct WallPair {
    uint8_t field, left, right;
    float x, y;
};
void PrintTo(const WallPair& p, std::ostream* os)
{
    *os << "field " << int(p.field) << " rooms " << int(p.left) << "|" << int(p.right);
}

struct CrossroadsWallTest : CrossroadsWalkTest, ::testing::WithParamInterface<WallPair> {
    // The doorway of the room in view that leads into room `to` of the field:
    // its room x, or a negative value without one.
    static float doorway_to(uint8_t to)
    {
        for (const Task* door : ObjectBench::made_by(gim_entrance_create))
            if (door->ints[0] == cur_field && door->ints[1] == to)
                return door->x;
        return -1.0f;
    }
    // Into room `to` of the field: down its doorway where the room has one,
    // else walking (and jumping the step) through the wall.
    void pass(uint8_t to, bool rightward)
    {
        const float door = doorway_to(to);
        if (door >= 0.0f) {
            ASSERT_TRUE(take_doorway(door, cur_field, to));
            return;
        }
        const uint8_t field = cur_field;
        walk(rightward ? 4000.0f : -4000.0f, [&] { return cur_field == field && cur_room == to && !held(); }, 1500);
        ASSERT_EQ(cur_room, to);
        // On into the room, clear of the wall (over the step beside it).
        walk_to(rightward ? 140.0f : room_x() - 20.0f);
    }
};

TEST_P(CrossroadsWallTest, IsPassedOnFootBothWays)
{
    const WallPair& pair = GetParam();
    const RoomMap* left = room_map(pair.field, pair.left);
    ASSERT_NE(left, nullptr);
    const uint8_t last_screen = uint8_t(left->screen_count - 1);
    start(pair.field, pair.left, last_screen, pair.x, pair.y);
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
    ASSERT_TRUE(play_controls_create());
    step(30);
    pass(pair.right, true);
    EXPECT_EQ(cur_room, pair.right);
    EXPECT_EQ(player_task->state, PLAYER_GROUND);
    pass(pair.left, false);
    EXPECT_EQ(cur_room, pair.left);
    EXPECT_EQ(cur_screen, last_screen);
    EXPECT_EQ(player_task->state, PLAYER_GROUND);
}

// Every pair whose floors meet their wall at different heights, or whose wall
// is thicker than the rooms' own, or whose floor lies under water or a ledge.
INSTANTIATE_TEST_SUITE_P(Walls, CrossroadsWallTest,
                         ::testing::Values(WallPair{8, 0, 1, 440.0f, 392.0f}, WallPair{9, 0, 1, 440.0f, 392.0f},
                                           WallPair{9, 1, 2, 440.0f, 262.0f}, WallPair{9, 3, 4, 440.0f, 392.0f},
                                           WallPair{9, 8, 9, 300.0f, 392.0f}, WallPair{9, 9, 10, 440.0f, 392.0f},
                                           WallPair{13, 3, 4, 440.0f, 392.0f}, WallPair{13, 5, 6, 340.0f, 392.0f},
                                           WallPair{13, 6, 7, 570.0f, 332.0f}),
                         [](const ::testing::TestParamInfo<WallPair>& info) {
                             return "field" + std::to_string(info.param.field) + "_" + std::to_string(info.param.left) +
                                    "_" + std::to_string(info.param.right);
                         });

// No creature of a room led into stands over its landing: the player is not
// struck on the way in nor while it stands there a moment, and can still turn
// back down the way home.
TEST_F(CrossroadsWalkTest, EveryDoorwayDownLandsThePlayerClearOfTheRoomsCreatures)
{
    constexpr int STAND_FRAMES = 10;
    // Standing on the crossroads' floor before its first doorway.
    start(DEMO_CROSSROADS_FIELD, 0, 0, float(DEMO_CROSSROADS_DOOR_FIRST_X), 392.0f);
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
    ASSERT_TRUE(play_controls_create());
    step();
    for (int k = 0; k < DEMO_CROSSROADS_WAYS; k++) {
        const DemoCrossroadsWay way = demo_crossroads_ways[k];
        SCOPED_TRACE(int(way.field) * 100 + way.room);
        const int32_t life = player_life();
        ASSERT_TRUE(take_doorway(float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k), way.field,
                                 way.room));
        EXPECT_EQ(player_life(), life) << "struck on the way in";
        step(STAND_FRAMES);
        EXPECT_EQ(player_life(), life) << "struck standing on the landing";
        ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));
    }
}

}  // namespace
