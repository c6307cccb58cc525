// The demo courtyard's goods shop played through: up at its door, the shop of
// the demo texts with its keeper, one purchase, down at the counter, and play
// given back to the field with the door watching again; and the gate room's
// door whose keeper's farewell ends the game, once the final guardian is beaten
// and its words confirmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "events/msgwin.h"
#include "events/shop.h"
#include "gimmicks/decorations.h"
#include "gimmicks/passages.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/fade.h"
#include "screens/ending.h"
#include "support/demo_game.h"
#include "support/demo/rosters.h"
#include "support/demo/shop.h"
#include "support/demo/world.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/world.h"

namespace {

struct ShopDemoTest : DemoGameTest {
    std::vector<uint16_t> text_image;

    void SetUp() override
    {
        DemoGameTest::SetUp();
        clock_use_fake(true);
        fade_reset();
        TextTest::install(text_base_table, text_image, text_demo_entries(false));
    }
    void TearDown() override
    {
        clock_use_fake(false);
        fade_reset();
        text_env_reset();
        DemoGameTest::TearDown();
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; i++) {
            clock_fake_advance(16);
            frame_step();
        }
    }
    static void tap(std::initializer_list<int> actions)
    {
        input_script_hold(actions);
        input_script_hold({});
    }
    // Frames until the condition holds (at most limit); whether it did.
    template <typename Fn>
    static bool until(Fn done, int limit = 400)
    {
        for (int i = 0; i < limit && !done(); i++)
            frames(1);
        return done();
    }
    // Up pressed where the gate room's farewell door stands once the final
    // guardian is beaten (`won`: whether it is). Before the press, what shows
    // there: the door's picture, drawn by an object made with the door, only
    // once it stands; the room's tiles never show it.
    void up_at_the_farewell_door(bool won)
    {
        game_flags[demo_guardian_victory_flag(DEMO_FINAL_GUARDIAN_SLOT)] = won ? 1 : 0;
        start(0, 0, 0, float(DEMO_SHOP_ENDING_DOOR_X), 392.0f);
        input_script_start();
        frames(3);
        ASSERT_EQ(player_task->state, PLAYER_GROUND);
        EXPECT_EQ(door_pictures_drawn(), won ? 1 : 0) << "the door's picture, made with the door";
        EXPECT_EQ(door_tiles_shown(), 0) << "the room's tiles show a door there";
        tap({ACTION_MENU_UP});
    }
    // The objects that draw the door's picture: decorations of its set at the
    // middle of its mark, a door's height over the floor.
    static int door_pictures_drawn()
    {
        int n = 0;
        for (const Task* t : ObjectBench::made_by(gim_decoration_create))
            n += gim_decoration_anim_set(t->ints[3], t->ints[22]) == DEMO_SHOP_ENDING_DOOR_SET &&
                 t->x == float(DEMO_SHOP_ENDING_DOOR_X + 20) && t->y == float(DEMO_SHOP_ENDING_DOOR_Y);
        return n;
    }
    // Tiles of the gate room that are the door's mark on the tile sheet.
    static int door_tiles_shown()
    {
        constexpr int TILE = 20, TILES_A_ROW = DEMO_SHEET_TILE_WIDTH / TILE, TILE_NUMBER = 0x7FF;
        const MddCellDesc mark = demo_mark_cell(DEMO_MARK_TALK_DOOR);
        std::vector<int> door;
        for (int r = 0; r < mark.height / TILE; r++)
            for (int c = 0; c < mark.width / TILE; c++)
                door.push_back((mark.y / TILE + r) * TILES_A_ROW + mark.x / TILE + c);
        const RoomMap* gate = room_map(0, 0);
        int n = 0;
        for (int l = 0; gate && l < gate->layer_count; l++) {
            const MapLayer& layer = gate->layers[l];
            for (size_t i = 0; layer.tiles && i < size_t(layer.width) * layer.height * layer.depth; i++)
                n += std::count(door.begin(), door.end(), layer.tiles[i] & TILE_NUMBER) > 0;
        }
        return n;
    }
};

TEST_F(ShopDemoTest, TheCourtyardsGoodsDoorSellsTheCharmAndGivesPlayBack)
{
    start(1, 2, 2, float(DEMO_SHOP_GOODS_DOOR_X), 392.0f);
    input_script_start();
    frames(3);
    ASSERT_EQ(player_task->state, PLAYER_GROUND);
    inv_counts[106] = 100;
    tap({ACTION_MENU_UP});
    ASSERT_TRUE(until([] { return ObjectBench::count_made_by(shop_create) == 1; }));
    Task* shop = ObjectBench::only(shop_create);
    EXPECT_EQ(shop->ints[SHOP_INT_MODE], SHOP_MODE_GOODS);
    EXPECT_EQ(shop->ints[SHOP_INT_ENTRY], DEMO_SHOP_GOODS);
    EXPECT_EQ(task_run_first, 26);
    EXPECT_EQ(ObjectBench::count_made_by(shop_keeper_create), 1);
    ASSERT_TRUE(until([shop] { return shop->work[SHOP_WORK_VISIT] == SHOP_VISIT_GOODS_OFFERED; }));
    frames(60);

    tap({ACTION_CONFIRM});
    EXPECT_EQ(shop->work[SHOP_WORK_PHASE], SHOP_ASKING);
    frames(10);
    tap({ACTION_CONFIRM});
    EXPECT_EQ(inv_counts[106], 70);
    EXPECT_EQ(inv_counts[80], 1) << "the charm, item 25, is given as 80";
    EXPECT_EQ(game_flags[DEMO_SHOP_CHARM_FLAG], 1);
    EXPECT_EQ(game_flags[DEMO_SHOP_COUNTER_FLAG], 1);
    frames(10);

    tap({ACTION_MENU_DOWN});
    const TaskRef held(shop);
    ASSERT_TRUE(until([&held] { return !held.alive(); }));
    frames(2);
    EXPECT_EQ(task_run_first, 0);
    EXPECT_EQ(task_run_end, 26);
    EXPECT_FALSE(task_pause_bits & TASK_PAUSE_TRANSITION);
    EXPECT_EQ(ObjectBench::count_made_by(shop_scene_create), 0);
    EXPECT_EQ(ObjectBench::count_made_by(shop_visitor_create), 0);
    EXPECT_EQ(flag_words[1] & SHOP_FW1_OPEN, 0u);
    const Task* door = nullptr;
    for (Task* t : ObjectBench::made_by(gim_warp_gate_create))
        if (t->x == float(DEMO_SHOP_GOODS_DOOR_X))
            door = t;
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->state, GIM_SHOP_DOOR_WATCHING);
    // Play goes on: the player walks again.
    const float x = player_task->x;
    input_script_hold({ACTION_RIGHT}, 20);
    EXPECT_GT(player_task->x, x);
}


// Before the final guardian's victory, up at the farewell door is up anywhere:
// no shop, no ending, play goes on.
TEST_F(ShopDemoTest, TheGateRoomsFarewellDoorDoesNothingBeforeTheFinalGuardiansVictory)
{
    ASSERT_NO_FATAL_FAILURE(up_at_the_farewell_door(false));
    frames(300);
    EXPECT_EQ(ObjectBench::count_made_by(shop_create), 0);
    EXPECT_EQ(ObjectBench::count_made_by(seq_ending_part1_create), 0);
    EXPECT_EQ(flag_words[3] & SHOP_FW3_ENDING, 0u);
    EXPECT_EQ(ObjectBench::count_made_by(gim_warp_gate_create), 0) << "the door does not stand";
    EXPECT_EQ(task_run_first, 0);
    EXPECT_EQ(player_task->state, PLAYER_GROUND);
}

// The farewell: the keeper bows and his words wait at a page break, the
// visitor at the counter, for as long as the player reads; a confirm passes
// the break to the ending's code: the window closes, the visitor walks up from
// the counter, over the keeper and off the top of the screen, and the shop's
// close clears play for the ending's first scene on list 0.
TEST_F(ShopDemoTest, TheGateRoomsFarewellDoorSaysItsWordsThenEndsTheGameIntoTheEnding)
{
    ASSERT_NO_FATAL_FAILURE(up_at_the_farewell_door(true));
    ASSERT_TRUE(until([] { return ObjectBench::count_made_by(shop_create) == 1; }));
    Task* shop = ObjectBench::only(shop_create);
    EXPECT_EQ(shop->ints[SHOP_INT_MODE], SHOP_MODE_TALK);
    EXPECT_EQ(shop->ints[SHOP_INT_ENTRY], DEMO_SHOP_ENDING);
    ASSERT_NE(shop->work[SHOP_WORK_KEEPER], 0) << "the keeper speaks";
    ASSERT_EQ(ObjectBench::count_made_by(shop_keeper_create), 1);
    const auto window = [shop] { return static_cast<Task*>(shop->ptrs[SHOP_PTR_WINDOW]); };
    ASSERT_TRUE(until([&] { return window() && window()->state == MSGWIN_WAITING; }))
        << "the keeper's words typed to their page break";
    EXPECT_GT(window()->work[MSGWIN_WORK_LIMIT], 40) << "the glyphs typed";
    frames(300);
    ASSERT_NE(window(), nullptr) << "the words wait for the player";
    EXPECT_EQ(window()->state, MSGWIN_WAITING);
    EXPECT_EQ(flag_words[3] & SHOP_FW3_ENDING, 0u);
    const Task* visitor = ObjectBench::only(shop_visitor_create);
    EXPECT_EQ(visitor->state, VISITOR_AT_COUNTER);
    const float keeper_y = ObjectBench::only(shop_keeper_create)->y;

    tap({ACTION_CONFIRM});
    frames(2);
    EXPECT_NE(flag_words[3] & SHOP_FW3_ENDING, 0u) << "the confirm reached the ending's code";
    EXPECT_EQ(window(), nullptr) << "the window closes";
    const TaskRef held(shop);
    float visitor_top = 1000.0f;  // the visitor's highest place on the screen
    bool over_the_keeper = false;
    ASSERT_TRUE(until(
        [&] {
            for (const Task* v : ObjectBench::made_by(shop_visitor_create)) {
                visitor_top = std::min(visitor_top, v->y);
                over_the_keeper |= v->state == VISITOR_WALKING_AWAY && v->y < keeper_y;
            }
            return ObjectBench::count_made_by(seq_ending_part1_create) == 1;
        },
        1200));
    EXPECT_TRUE(over_the_keeper) << "the visitor walked up past the keeper";
    EXPECT_LT(visitor_top, 0.0f) << "and off the top of the screen";
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(ObjectBench::only(seq_ending_part1_create)->list, 0);
    EXPECT_EQ(ObjectBench::count_made_by(shop_keeper_create), 0);
    EXPECT_EQ(ObjectBench::count_made_by(shop_visitor_create), 0);
    EXPECT_FALSE(task_pause_bits & TASK_PAUSE_TRANSITION);
    // The scene runs: its walkers come on.
    frames(30);
    EXPECT_EQ(ObjectBench::count_made_by(seq_ending_part1_create), 1);
}

}  // namespace
