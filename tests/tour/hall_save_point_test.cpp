// The guardian hall's save point played by keys from the title's new game: a
// walk from where the crossroads' doorway lands in hall room 10 reaches it with
// no gate on the way; down there opens the save screen and writes a slot, and
// after a game over the title's load starts the game there again, where down
// opens the save screen.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/userfiles.h"
#include "gimmicks/guardian_gate.h"
#include "input/bindings.h"
#include "player/player.h"
#include "save/save.h"
#include "save/save_screen.h"
#include "screens/gameover.h"
#include "support/demo/crossroads.h"
#include "support/demo/rosters.h"
#include "support/game_run.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/temp_dirs.h"
#include "world/player_record.h"
#include "world/scroll.h"
#include "world/world.h"

namespace {

struct HallSavePointTest : GameRunTest, OnFoot {};

TEST_F(HallSavePointTest, AGameSavedByTheHallStartsThereAfterAGameOver)
{
    boot_to_play();
    if (HasFatalFailure())
        return;
    // In the crossroads before the hall's doorway (the way there on foot is
    // the crossroads walk's), and down it into hall room 10.
    const float hall_door =
        float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * (DEMO_CROSSROADS_WAYS - 1));
    warp_to_reload(DEMO_CROSSROADS_FIELD, 0, 0, hall_door, float(DEMO_CROSSROADS_FLOOR_Y - 68));
    step(30);
    ASSERT_TRUE(take_doorway(hall_door, DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM));
    const int32_t life = player_life();

    // On to the save point, taking the probes on the way: no gate stands in the
    // room, nothing hurts.
    EXPECT_TRUE(ObjectBench::made_by(gim_field_gate_b_create).empty());
    walk_to(float(DEMO_HALL_SAVE_X + 20));
    ASSERT_EQ(cur_room, DEMO_HALL_STORE_ROOM);
    EXPECT_EQ(player_life(), life);
    step(30);
    save_to_first_slot();
    if (HasFatalFailure())
        return;
    char name[SAVE_SLOT_NAME_SIZE];
    save_slot_name(name, 0);
    std::vector<uint8_t> slot;
    ASSERT_TRUE(temp_read_file(file_user_folder + "/save/" + name, slot));
    EXPECT_EQ(slot[SAVE_FIELD], DEMO_HALL_FIELD);
    EXPECT_EQ(slot[SAVE_ROOM], DEMO_HALL_STORE_ROOM);
    EXPECT_EQ(slot[SAVE_SCREEN], 0);

    // A game lost elsewhere: home to the courtyard's start screen, left into
    // the hole down to the crypt and on into its foul water on a last point of
    // life.
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_HOME_X, WORLD_START_FIELD, WORLD_START_ROOM));
    player_task->life = 1;
    walk(-2000.0f, [] { return made_by(menu_gameover_create) != nullptr; }, 1500);
    ASSERT_NE(made_by(menu_gameover_create), nullptr)
        << "the crypt's water ends the game: screen " << int(cur_screen) << " at " << player_room_x();

    // The title's load: the game starts in the hall, at the save point.
    load_first_slot(game_over_to_title());
    if (HasFatalFailure())
        return;
    run_until([] { return player_task && player_task->state == PLAYER_GROUND && !held(); }, 300);
    EXPECT_EQ(cur_field, DEMO_HALL_FIELD);
    EXPECT_EQ(cur_room, DEMO_HALL_STORE_ROOM);
    EXPECT_EQ(cur_screen, 0);
    EXPECT_NEAR(player_room_x(), float(DEMO_HALL_SAVE_X), 4.0f);
    EXPECT_GE(player_life(), 1);
    // And down there opens the save screen again.
    step(30);
    play({{1, {ACTION_DOWN}}, {1, {}}});
    run_until([] { return made_by(save_screen_create) != nullptr; }, 30);
    EXPECT_NE(made_by(save_screen_create), nullptr) << "down on the save point in the loaded game";
}

}  // namespace
