// The program's own way from the start-up check into play, on the demo world
// with its texts and the opening's animations, a fresh user folder and scripted
// keys: the options file made, the title's intro skipped by a press that does not
// also choose, new game confirmed, the cover's 103 frames, the opening demo, and
// play where a new game starts.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/system.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "data/userfiles.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "player/player.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "save/options.h"
#include "screens/opening.h"
#include "screens/attract.h"
#include "screens/title.h"
#include "support/demo_game.h"
#include "support/demo/opening.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/world.h"

namespace {

Task* made_by(TaskFn creator)
{
    const auto all = ObjectBench::made_by(creator);
    return all.empty() ? nullptr : all[0];
}

// Frames until `done` holds, at most `limit`; the count run.
template <typename Done>
int run_until(Done done, int limit)
{
    int frames = 0;
    while (!done() && frames < limit) {
        frame_step();
        frames++;
    }
    return frames;
}

struct BootToPlayTest : DemoGameTest {
    TempUserDir user;
    std::vector<uint16_t> text_image;
    AnimSet* sets = nullptr;

    void SetUp() override
    {
        DemoGameTest::SetUp();
        sets = new AnimSet[ANIM_BASE_SET_COUNT]();
        anim_file_reset();
        anim_sets = AnimSetTable{ANIM_BASE_SET_COUNT, sets};
        demo_opening_parse_sets(sets);
        TextTest::install(text_base_table, text_image, text_demo_entries(false));
        file_make_user_folder();
        input_script_start();
    }
    void TearDown() override
    {
        anim_file_reset();
        delete[] sets;
        text_env_reset();
        DemoGameTest::TearDown();
    }
};

TEST_F(BootToPlayTest, FromTheStartUpCheckThroughTheTitleIntoPlay)
{
    ASSERT_NE(task_create(0, title_startup_check_create), nullptr);
    run_until([] { return made_by(demo_attract_create) != nullptr; }, 20);
    ASSERT_NE(made_by(demo_attract_create), nullptr);
    // A press skips the attract sequence; the title follows the music's end.
    input_script_play({{1, {ACTION_CONFIRM}}});
    run_until([] { return made_by(title_create) != nullptr; }, 120);
    Task* title = made_by(title_create);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(made_by(title_startup_check_create), nullptr);
    EXPECT_TRUE(system_flag(SYSF_SAVE_ENABLED)) << "the missing options file was made";
    std::vector<uint8_t> options;
    ASSERT_TRUE(temp_read_file(file_user_folder + "/save/tovi.dat", options));
    EXPECT_EQ(options.size(), size_t(OPTIONS_FILE_SIZE));

    // In the intro: the press shows the menu, and choosing waits for a new one.
    input_script_play({{30, {}}, {2, {ACTION_CONFIRM}}});
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
    EXPECT_EQ(title->state, TITLE_RUNNING);
    EXPECT_EQ(title->work[TITLE_WORK_CURSOR], TITLE_ENTRY_NEW_GAME);
    input_script_play({{1, {}}, {1, {ACTION_CONFIRM}}});
    ASSERT_EQ(title->state, TITLE_NEW_GAME);

    const int cover = run_until([&] { return !title->active || title->create_fn != title_create; }, 200);
    EXPECT_EQ(cover, 103);
    EXPECT_EQ(game_flags[842], 1);
    ASSERT_NE(made_by(demo_opening_create), nullptr);

    run_until([] { return made_by(fieldctl_create) != nullptr; }, 2000);
    ASSERT_NE(made_by(fieldctl_create), nullptr);
    EXPECT_EQ(made_by(demo_opening_create), nullptr);
    ASSERT_NE(player_task, nullptr);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 1);
    EXPECT_FLOAT_EQ(player_task->x, 280.0f);
    EXPECT_NEAR(player_task->y, 152.0f, 0.2f) << "placed at 152, then one frame of falling";
}

}  // namespace
