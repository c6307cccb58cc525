// The start-up check of "tovi.dat" on the object bench with a temporary user
// folder, answering its message boxes with the keyboard: a missing file created
// without a question, a whole file applied, a short one questioned (deleted and
// recreated, or played without saving after the warning, as often as asked), a
// write that fails and a delete that fails; each ends at the title.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/system.h"
#include "core/task.h"
#include "data/datafile.h"
#include "data/image_bytes.h"
#include "data/userfiles.h"
#include "input/bindings.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "save/options.h"
#include "screens/attract.h"
#include "screens/msgbox.h"
#include "screens/title.h"
#include "support/file_limit.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "world/flags.h"
#include "world/objects.h"

namespace {

constexpr int NO_FILE = -1;

struct StartupCheckTest : ObjectBenchTest {
    TempUserDir user;
    uint8_t options[OPTIONS_FILE_SIZE] = {};
    std::string path;
    Task* check = nullptr;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        input_script_start();
        file_make_user_folder();
        ASSERT_FALSE(file_user_folder.empty());
        file_layer_ready = 1;
        options_buffer = options;
        path = file_user_folder + "/save/tovi.dat";
    }
    // An image as the game writes it: the whole 640 x 480 picture, the volume.
    static std::vector<uint8_t> whole_image(uint8_t music_volume = 40)
    {
        std::vector<uint8_t> bytes(OPTIONS_FILE_SIZE, 0);
        be16_put(&bytes[OPTIONS_OVERLAY + 4], 640);
        be16_put(&bytes[OPTIONS_OVERLAY + 6], 480);
        bytes[OPTIONS_MUSIC_VOLUME] = music_volume;
        return bytes;
    }
    void write_options(int size, uint8_t music_volume = 40)
    {
        std::vector<uint8_t> bytes = whole_image(music_volume);
        bytes.resize(size_t(size));
        ASSERT_TRUE(temp_write_file(path, bytes.data(), bytes.size()));
    }
    int file_size()
    {
        std::vector<uint8_t> bytes;
        return temp_read_file(path, bytes) ? int(bytes.size()) : NO_FILE;
    }
    // The check hands over to the attract sequence, which leads to the title.
    static bool title_up() { return !ObjectBench::made_by(demo_attract_create).empty(); }
    // The box that takes input now, or null.
    static Task* open_box()
    {
        for (Task* t : ObjectBench::made_by(msgbox_create))
            if (t->state == MSGBOX_OPEN)
                return t;
        return nullptr;
    }
    // Waits for the box of the type to open, then picks its label 1 or 2.
    void answer(int type, int label)
    {
        Task* box = nullptr;
        for (int f = 0; f < 60 && !box; f++) {
            bench.step();
            box = open_box();
        }
        ASSERT_NE(box, nullptr) << "no box for type " << type;
        ASSERT_EQ(box->ints[MSGBOX_INT_MESSAGE], type);
        for (int key : label == 2 ? std::vector<int>{VK_DOWN, VK_RETURN} : std::vector<int>{VK_RETURN}) {
            input_script_keys_down({key});
            bench.step();
            input_script_keys_down({});
            bench.step();
        }
        EXPECT_NE(box->state, MSGBOX_OPEN) << "type " << type;
    }
    // Frames until the title is up; false after 120.
    bool run_to_title()
    {
        for (int f = 0; f < 120; f++) {
            if (title_up())
                return true;
            EXPECT_EQ(open_box(), nullptr) << "a box no one answers";
            bench.step();
        }
        return title_up();
    }
};

struct CheckCase {
    const char* name;
    int size_before;  // NO_FILE: missing
    bool writes_fail;
    std::vector<std::pair<int, int>> answers;  // box type, label
    int size_after;
    bool saving;      // system_flags bit 0x4
};

class StartupCheckCaseTest : public StartupCheckTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StartupCheckCaseTest, EndsAtTheTitle)
{
    const CheckCase& c = GetParam();
    if (c.size_before != NO_FILE)
        write_options(c.size_before);
    std::unique_ptr<FileSizeLimit> limit;
    if (c.writes_fail)
        limit = std::make_unique<FileSizeLimit>(100);
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    for (const auto& [type, label] : c.answers)
        answer(type, label);
    EXPECT_TRUE(run_to_title());
    limit.reset();
    EXPECT_FALSE(check->active && check->create_fn == title_startup_check_create) << "the check ended";
    EXPECT_EQ(file_size(), c.size_after);
    EXPECT_EQ(system_flag(SYSF_SAVE_ENABLED), c.saving);
    EXPECT_TRUE(ObjectBench::made_by(title_sysdata_prompt_create).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupCheckCaseTest,
    ::testing::Values(
        CheckCase{"Missing", NO_FILE, false, {}, OPTIONS_FILE_SIZE, true},
        CheckCase{"Whole", OPTIONS_FILE_SIZE, false, {}, OPTIONS_FILE_SIZE, true},
        CheckCase{"ShortDeleted", OPTIONS_FILE_SIZE - 1, false, {{MSGBOX_DAMAGED_FILE, 2}}, OPTIONS_FILE_SIZE, true},
        // "Cancel" on the warning asks again, as often as the player likes.
        CheckCase{"ShortKept",
                  OPTIONS_FILE_SIZE - 1,
                  false,
                  {{MSGBOX_DAMAGED_FILE, 1}, {MSGBOX_NO_SAVE_WARNING, 2}, {MSGBOX_DAMAGED_FILE, 1},
                   {MSGBOX_NO_SAVE_WARNING, 2}, {MSGBOX_DAMAGED_FILE, 1}, {MSGBOX_NO_SAVE_WARNING, 1}},
                  OPTIONS_FILE_SIZE - 1,
                  false},
        // The write's result is read: a full disk is reported and warned about.
        CheckCase{"WriteFails", NO_FILE, true, {{MSGBOX_DRIVE_ERROR, 1}, {MSGBOX_NO_SAVE_WARNING, 1}}, NO_FILE, false},
        CheckCase{"ShortDeletedWriteFails",
                  OPTIONS_FILE_SIZE - 1,
                  true,
                  {{MSGBOX_DAMAGED_FILE, 2}, {MSGBOX_DRIVE_ERROR, 1}, {MSGBOX_NO_SAVE_WARNING, 1}},
                  NO_FILE,
                  false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Whatever a file of the right length holds, the check ends at the title or in
// the damaged-file question, which names the file once on stderr; a value the
// game never writes makes the file damaged, which the question and stderr say
// with the file's place, whichever value gave it away. Deleting it writes a
// usable one.
struct ContentCase {
    const char* name;
    void (*make)(std::vector<uint8_t>&);
    int question;  // the box that asks about the file, 0 for none
};

class StartupCheckContentTest : public StartupCheckTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(StartupCheckContentTest, EndsAtTheTitleOrInTheQuestion)
{
    std::vector<uint8_t> bytes = whole_image();
    GetParam().make(bytes);
    ASSERT_TRUE(temp_write_file(path, bytes.data(), bytes.size()));
    const int question = GetParam().question;
    ::testing::internal::CaptureStderr();
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    if (question)
        answer(question, 2);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run_to_title());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), question ? 1 : 0) << said;
    if (question)
        EXPECT_EQ(said.rfind(path + ": ", 0), 0u) << said;
    if (question == MSGBOX_OPTIONS_DAMAGED) {
        EXPECT_EQ(said.rfind(path + ": damaged,", 0), 0u) << said;
        // The path in lines that fit the box, which wraps only between words.
        std::string text = msgbox_options_text, joined;
        EXPECT_NE(text.find("damaged"), std::string::npos) << text;
        for (size_t start = 0, end; start <= text.size(); start = end + 1) {
            end = std::min(text.find('\n', start), text.size());
            EXPECT_LE(end - start, 34u) << text;
            joined += text.substr(start, end - start);
        }
        EXPECT_NE(joined.find(path), std::string::npos) << text;
    }
    std::vector<uint8_t> now;
    ASSERT_TRUE(temp_read_file(path, now));
    ASSERT_EQ(now.size(), size_t(OPTIONS_FILE_SIZE));
    EXPECT_EQ(options_fault(now.data()), nullptr);
    EXPECT_TRUE(system_flag(SYSF_SAVE_ENABLED));
}

INSTANTIATE_TEST_SUITE_P(
    Contents, StartupCheckContentTest,
    ::testing::Values(
        ContentCase{"Whole", [](std::vector<uint8_t>&) {}, 0},
        ContentCase{"Short", [](std::vector<uint8_t>& b) { b.resize(OPTIONS_FILE_SIZE - 1); }, MSGBOX_DAMAGED_FILE},
        ContentCase{"AllFF", [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.end(), 0xFF); }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"AllZero", [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.end(), 0); }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"Garbage",
                    [](std::vector<uint8_t>& b) {
                        uint32_t r = 12345;
                        for (uint8_t& v : b)
                            v = uint8_t((r = r * 1103515245u + 12345u) >> 24);
                    },
                    MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"PictureOffTheScreen", [](std::vector<uint8_t>& b) { b[OPTIONS_OVERLAY + 1] = 1; }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"PadButton200", [](std::vector<uint8_t>& b) { b[OPTIONS_BINDINGS + 3] = 200; }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"UnknownInputBit", [](std::vector<uint8_t>& b) { b[OPTIONS_INPUT] = 0x40; }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"FitMode4", [](std::vector<uint8_t>& b) { b[OPTIONS_FIT_MODE] = 4; }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"Volume101", [](std::vector<uint8_t>& b) { b[OPTIONS_SOUND_VOLUME] = 101; }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"StatusOffset61", [](std::vector<uint8_t>& b) { b[OPTIONS_STATUS_WORD + 1] = 61; }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"Switch2", [](std::vector<uint8_t>& b) { b[OPTIONS_FW0_BIT15] = 2; }, MSGBOX_OPTIONS_DAMAGED},
        ContentCase{"ReservedByte", [](std::vector<uint8_t>& b) { b[OPTIONS_ZEROS + 7] = 1; }, MSGBOX_OPTIONS_DAMAGED},
        // The edges of what the game writes are usable.
        ContentCase{"EdgeValues",
                    [](std::vector<uint8_t>& b) {
                        b[OPTIONS_BINDINGS] = 127;
                        b[OPTIONS_BINDINGS + 1] = ACTION_UNBOUND;
                        b[OPTIONS_INPUT] = 0x3F;
                        b[OPTIONS_FIT_MODE] = 3;
                        b[OPTIONS_SOUND_VOLUME] = 100;
                        be16_put(&b[OPTIONS_STATUS_WORD], uint16_t(-60));
                        b[OPTIONS_FW0_BIT15] = 1;
                    },
                    0}),
    [](const ::testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

// "Cancel" on the warning brings back the question about the damaged file,
// naming it again, not the question about a short one.
TEST_F(StartupCheckTest, ADamagedFileIsAskedAboutAgainAfterTheWarning)
{
    std::vector<uint8_t> bytes(OPTIONS_FILE_SIZE, 0xFF);
    ASSERT_TRUE(temp_write_file(path, bytes.data(), bytes.size()));
    ::testing::internal::CaptureStderr();
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    for (const auto& [type, label] : std::vector<std::pair<int, int>>{{MSGBOX_OPTIONS_DAMAGED, 1},
                                                                      {MSGBOX_NO_SAVE_WARNING, 2},
                                                                      {MSGBOX_OPTIONS_DAMAGED, 1},
                                                                      {MSGBOX_NO_SAVE_WARNING, 1}})
        answer(type, label);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run_to_title());
    EXPECT_EQ(file_size(), OPTIONS_FILE_SIZE) << "kept";
    EXPECT_FALSE(system_flag(SYSF_SAVE_ENABLED));
}

// With the task pool full no box and no creation task can be made: each is
// taken as closed at once (a box with its first label, the creation task as
// after "Okay" on the warning), and the check reaches its hand-over without
// saving; it asks for the attract sequence until a record is free.
class StartupCheckPoolFullTest : public StartupCheckTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartupCheckPoolFullTest, GoesOnWithoutSaving)
{
    const int size_before = GetParam();
    if (size_before != NO_FILE)
        write_options(size_before);
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    std::vector<Task*> fillers;
    while (Task* t = task_create(1, [](Task* t) { t->update_fn = obj_callback_true; }))
        fillers.push_back(t);
    for (int f = 0; f < 10 && check->state != STARTUP_START; f++)
        bench.step();
    ASSERT_EQ(check->state, STARTUP_START) << "waiting for an answer no box gives";
    EXPECT_EQ(check->ptrs[1], nullptr);
    EXPECT_EQ(task_ptr_args.count, 0) << "the pushed owner not left for another task";
    bench.step(3);
    EXPECT_TRUE(check->active) << "the sequence asked for again, not given up";
    for (Task* t : fillers)
        task_kill(t);
    EXPECT_TRUE(run_to_title());
    EXPECT_FALSE(system_flag(SYSF_SAVE_ENABLED));
    EXPECT_EQ(file_size(), size_before) << "the file left as it was";
}

INSTANTIATE_TEST_SUITE_P(Files, StartupCheckPoolFullTest, ::testing::Values(NO_FILE, OPTIONS_FILE_SIZE - 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == NO_FILE ? "Missing" : "Short");
                         });

TEST_F(StartupCheckTest, AWholeFileIsAppliedAndTheMissingOneIsWrittenFromTheSettings)
{
    write_options(OPTIONS_FILE_SIZE, 40);
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    bench.step();
    EXPECT_EQ(bgm_get_volume_percent(), 40);
    ASSERT_TRUE(run_to_title());

    // Read back as the settings are now: the file the check writes holds them.
    ASSERT_TRUE(files_delete(path.c_str()));
    system_flag_clear(SYSF_SAVE_ENABLED);
    for (TaskFn creator : {demo_attract_create, demo_attract_layer_create})
        for (Task* t : ObjectBench::made_by(creator))
            task_kill_with_destroy(t);
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    bench.step();
    ASSERT_EQ(ObjectBench::made_by(title_sysdata_prompt_create).size(), 1u);
    Task* prompt = ObjectBench::made_by(title_sysdata_prompt_create)[0];
    EXPECT_EQ(prompt->list, SYSDATA_LIST);
    EXPECT_EQ(prompt->ptrs[0], check);
    EXPECT_EQ(prompt->pause_mask, TASK_PAUSE_NEVER);
    ASSERT_TRUE(run_to_title());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(temp_read_file(path, bytes));
    ASSERT_EQ(bytes.size(), size_t(OPTIONS_FILE_SIZE));
    EXPECT_EQ(bytes[OPTIONS_MUSIC_VOLUME], 40);
}

// Until the write is done the game stays frozen around the prompt: it runs anyway.
TEST_F(StartupCheckTest, ThePromptRunsWhileTheGameIsFrozen)
{
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    bench.step();
    ASSERT_EQ(ObjectBench::made_by(title_sysdata_prompt_create).size(), 1u);
    task_freeze = 1;
    bench.step(3);
    task_freeze = 0;
    EXPECT_EQ(file_size(), OPTIONS_FILE_SIZE);
    EXPECT_TRUE(system_flag(SYSF_SAVE_ENABLED));
}

// A file that cannot be deleted (here it became a folder while the question was
// open) is reported, and the question comes again; deleting works later on.
TEST_F(StartupCheckTest, AFailedDeleteIsReportedAndAskedAgain)
{
    write_options(OPTIONS_FILE_SIZE - 1);
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    bench.step(MSGBOX_OPENING_FRAMES + 1);
    ASSERT_NE(open_box(), nullptr);
    ASSERT_TRUE(files_delete(path.c_str()));
    ASSERT_TRUE(temp_make_folders(path + "/held"));
    answer(MSGBOX_DAMAGED_FILE, 2);
    answer(MSGBOX_DRIVE_ERROR, 1);
    std::filesystem::remove_all(path);
    write_options(OPTIONS_FILE_SIZE - 1);
    answer(MSGBOX_DAMAGED_FILE, 2);
    EXPECT_TRUE(run_to_title());
    EXPECT_EQ(file_size(), OPTIONS_FILE_SIZE);
    EXPECT_TRUE(system_flag(SYSF_SAVE_ENABLED));
}

TEST_F(StartupCheckTest, TheCheckClearsTheAttractBitsAndPlayHoldAndReadsOnce)
{
    flag_words[2] |= TITLE_FW2_ATTRACT_BITS | 0x8000000;
    task_pause_bits |= TASK_PAUSE_TRANSITION;
    write_options(OPTIONS_FILE_SIZE - 1);
    check = bench.create(STARTUP_LIST, title_startup_check_create);
    EXPECT_EQ(flag_words[2], 0x8000000u);
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
    bench.step(3);
    EXPECT_EQ(ObjectBench::made_by(msgbox_create).size(), 1u) << "one read, one question";
}

}  // namespace
