// A data tree that cannot start a game: the first file it cannot do without is
// named once on stderr and in a system message box in place of the options
// check, and answering the box ends the program; a whole tree starts.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/window_words.h"
#include "data/datafile.h"
#include "data/text.h"
#include "data/userfiles.h"
#include "platform/keys.h"
#include "player/game_start.h"
#include "screens/data_fault.h"
#include "screens/msgbox.h"
#include "support/demo/world.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"
#include "world/world.h"

namespace {

struct TreeCase {
    const char* name;
    std::function<void(const TempDataDir&)> spoil;  // after the whole tree is written
    const char* named;                              // the file named, or null when a game starts
    const char* what;                               // what the line says of it
};

class DataTreeTest : public ::testing::TestWithParam<TreeCase> {
protected:
    TempDataDir data;

    void TearDown() override
    {
        datafile_reset();
        runtime_teardown();
    }
    // The demo world and the English texts, spoilt as the case says, loaded as
    // start-up loads them.
    void load()
    {
        ASSERT_TRUE(demo_write_world(data.data));
        const std::vector<uint8_t> texts = text_table_bytes(text_demo_entries(false));
        data.write("language/en/script_code.dat", texts.data(), texts.size());
        GetParam().spoil(data);
        runtime_fresh(64u << 20);
        world_state_modules_reset();
        math_init(1);
        file_layer_ready = 1;
        lang_init();
        world_init_data();
        world_init();
    }
    static Task* open_box()
    {
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == msgbox_create && task_pool[i].state == MSGBOX_OPEN)
                return &task_pool[i];
        return nullptr;
    }
};

void remove_file(const TempDataDir& d, const char* rel)
{
    ASSERT_EQ(std::remove((d.data + "/" + rel).c_str()), 0) << rel;
}

TEST_P(DataTreeTest, NamesTheFirstFileOnceAndAsksBeforeEnding)
{
    load();
    ::testing::internal::CaptureStderr();
    const bool startable = game_check_data_tree();
    const std::string said = ::testing::internal::GetCapturedStderr();
    const char* named = GetParam().named;
    EXPECT_EQ(startable, named == nullptr);
    EXPECT_EQ(data_fault_found.load(), named ? 1 : 0);
    if (!named) {
        EXPECT_EQ(said, "");
        return;
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind(std::string(named) + ": " + GetParam().what, 0), 0u) << said;
    EXPECT_NE(std::string(msgbox_fault_text).find(named), std::string::npos) << msgbox_fault_text;

    // What the loading screen's hand-over creates: the box, and the end on its answer.
    input_script_start();
    Task* fault = task_create(0, data_fault_create);
    ASSERT_NE(fault, nullptr);
    Task* box = nullptr;
    for (int f = 0; f < 30 && !box; f++) {
        frame_step();
        box = open_box();
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ints[MSGBOX_INT_MESSAGE], MSGBOX_DATA_FAULT);
    frame_step(10);
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_NONE) << "nothing ends before the answer";
    input_script_keys_down({VK_RETURN});
    frame_step();
    input_script_keys_down({});
    frame_step();
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_DESTROY);
}

// The start-up's own loading of a data folder that holds nothing: the line that
// matters is the only one, not the last of twenty about every picture missing.
TEST(DataTreeLoadTest, AnEmptyDataFolderIsNamedInOneLine)
{
    TempDataDir data;
    runtime_fresh(64u << 20);
    world_state_modules_reset();
    math_init(1);
    file_layer_ready = 1;
    ::testing::internal::CaptureStderr();
    game_load_data_tree();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("language/en/script_code.dat: ", 0), 0u) << said;
    EXPECT_EQ(data_fault_found.load(), 1);
    EXPECT_NE(std::string(msgbox_fault_text).find("language/en/script_code.dat"), std::string::npos);
    data_fault_reset();
    datafile_reset();
    runtime_teardown();
}

INSTANTIATE_TEST_SUITE_P(
    Trees, DataTreeTest,
    ::testing::Values(
        TreeCase{"Whole", [](const TempDataDir&) {}, nullptr, nullptr},
        TreeCase{"NoTexts", [](const TempDataDir& d) { remove_file(d, "language/en/script_code.dat"); },
                 "language/en/script_code.dat", "missing"},
        TreeCase{"MissingMap", [](const TempDataDir& d) { remove_file(d, "mapdata/map07.msd"); },
                 "mapdata/map07.msd", "missing"},
        TreeCase{"DamagedMap", [](const TempDataDir& d) { d.write("mapdata/map05.msd", std::string(100, '\xEE')); },
                 "mapdata/map05.msd", "damaged"},
        TreeCase{"NoPlacements", [](const TempDataDir& d) { remove_file(d, "mapdata/script.rcd"); },
                 "mapdata/script.rcd", "missing"},
        TreeCase{"DamagedPlacements", [](const TempDataDir& d) { d.write("mapdata/script.rcd", std::string(40, '\x01')); },
                 "mapdata/script.rcd", "does not fit"}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

}  // namespace
