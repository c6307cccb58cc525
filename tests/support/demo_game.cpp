#include "support/demo_game.h"

#include "core/maths.h"
#include "core/task.h"
#include "data/datafile.h"
#include "player/game_start.h"
#include "render/view.h"
#include "support/demo_world.h"
#include "support/frame_stepper.h"
#include "world/flags.h"
#include "world/scroll.h"
#include "world/world.h"

void DemoGameTest::SetUp()
{
    ASSERT_TRUE(demo_write_world(data.data));
    runtime_fresh(64u << 20);
    world_state_modules_reset();
    math_init(1);
    file_layer_ready = 1;
    world_init_data();
    world_init();
}

void DemoGameTest::TearDown()
{
    datafile_reset();
    runtime_teardown();
}

void DemoGameTest::start(uint8_t field, uint8_t room, uint8_t screen, float x, float y)
{
    world_start_at(0, WORLD_START_LIFE, field, room, screen, x, y, WORLD_START_MAX_LIFE);
    ASSERT_EQ(cur_field, field);
    ASSERT_EQ(cur_room, room);
    ASSERT_EQ(cur_screen, screen);
}

Task* scroll_start_at_edge(int direction, Task** second)
{
    for (int32_t v : {int32_t(direction), int32_t(view_index), int32_t(field_buffer_index),
                      int32_t(screen_list_index), 1})
        task_push_int(v);
    Task* first = task_create(SCROLL_TASK_A_LIST, warp_screen_scroll_create);
    flag_words[0] |= FW0_SCROLL_HELD;
    task_pause_bits |= TASK_PAUSE_TRANSITION;
    Task* b = room_scroll_to_neighbour(direction);
    if (second)
        *second = b;
    return first;
}
