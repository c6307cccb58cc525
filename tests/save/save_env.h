// A running game for the save tests: the demo world loaded as the base world,
// texts that size the message log (6 places) and the seen-key list, the per-game
// buffers, a temporary user folder with saving enabled, and a stand-in player.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/task.h"
#include "data/mapfile.h"
#include "data/text_env.h"
#include "data/userfiles.h"
#include "player/game_start.h"
#include "player/player.h"
#include "save/save.h"
#include "support/demo/world.h"
#include "player/progress.h"
#include "world/slot.h"
#include "world/world.h"

struct SaveTest : TextTest {
    TempUserDir user;
    Task* player = nullptr;

    // Text 4 line 51 names the seen-key capacity; text 6 has 7 lines, so the log
    // has 7 places.
    void use_texts(uint16_t key_capacity)
    {
        std::vector<TextCodes> texts(7);
        std::vector<TextCodes> menu(52, text_ascii_codes("x"));
        menu[51] = text_number_list({key_capacity});
        texts[4] = text_join_lines(menu);
        std::vector<TextCodes> messages;
        for (uint16_t i = 0; i < 7; i++)
            messages.push_back(text_number_list({uint16_t(900 + i), uint16_t(50 + i)}));
        texts[6] = text_join_lines(messages);
        use_base(texts);
    }

    void SetUp() override
    {
        TextTest::SetUp();
        use_texts(3);
        world_init_data();
        ASSERT_TRUE(slot_alloc_arrays());
        world_reset();
        ASSERT_TRUE(demo_write_world(data.data));
        msd_load_world(25, &msd_base_world, "mapdata/script.rcd", false);
        ASSERT_EQ(msd_base_world.field_count, 26);
        file_make_user_folder();
        ASSERT_FALSE(file_user_folder.empty());
        system_flag_set(SYSF_SAVE_ENABLED);
        player = task_create(5, [](Task*) {});
        player_task = player;
        cur_field = 1;
        cur_room = 2;
        cur_screen = 1;
    }

    std::string slot_path(int slot) const
    {
        char name[SAVE_SLOT_NAME_SIZE];
        save_slot_name(name, slot);
        return file_user_folder + "/save/" + name;
    }
    std::vector<uint8_t> slot_file(int slot) const
    {
        std::vector<uint8_t> bytes;
        temp_read_file(slot_path(slot), bytes);
        return bytes;
    }
    static std::vector<uint8_t> built() { return std::vector<uint8_t>(save_build_buffer, save_build_buffer + SAVE_SLOT_SIZE); }
    static int tasks_made_by(TaskFn creator)
    {
        int n = 0;
        for (int i = 0; i < task_capacity; i++)
            n += task_pool[i].active && task_pool[i].create_fn == creator;
        return n;
    }
    static Task* last_task_on(int16_t list)
    {
        int16_t i = task_list_tails[list];
        return i < 0 ? nullptr : &task_pool[i];
    }
};
