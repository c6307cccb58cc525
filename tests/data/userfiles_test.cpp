// The user folder and the save-folder operations in a temporary user folder:
// the phase and result words of every read, delete and write, the failure
// codes, the write bit of system_flags, and writes that fail or are cut short.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "data_env.h"
#include "platform/files.h"
#include "support/file_limit.h"
#include "support/temp_dirs.h"

namespace {

struct UserFilesTest : DataTest {
    TempUserDir user;
    std::vector<uint8_t> slot_buffer = std::vector<uint8_t>(SAVE_SLOT_SIZE);

    void SetUp() override
    {
        DataTest::SetUp();
        file_make_user_folder();
        ASSERT_FALSE(file_user_folder.empty());
        save_read_buffer = slot_buffer.data();
    }

    std::string save_path(const char* name) const { return file_user_folder + "/save/" + name; }

    void put(const char* name, size_t size, uint8_t fill) const
    {
        std::vector<uint8_t> bytes(size, fill);
        ASSERT_TRUE(temp_write_file(save_path(name), bytes.data(), bytes.size()));
    }

    std::vector<uint8_t> content(const char* name) const
    {
        std::vector<uint8_t> bytes;
        if (!temp_read_file(save_path(name), bytes))
            bytes.assign({'?'});
        return bytes;
    }
};

TEST_F(UserFilesTest, UserFolderHoldsSaveAndRecord)
{
    EXPECT_EQ(file_user_folder, user.dir.path + "/PASUTE/Ve-Torisa");
    EXPECT_EQ(temp_list(file_user_folder), (std::vector<std::string>{"record", "save"}));
    std::string path = "x:";
    ASSERT_TRUE(file_user_path(path, "record\\pack\\record.sav"));
    EXPECT_EQ(path, "x:" + file_user_folder + "/record/pack/record.sav");
}

struct ReadCase {
    const char* label;
    bool slot;        // a slot file, else the options file
    int size;         // of the file on disk; -1 missing
    int32_t result;
    int32_t phase;
    size_t filled;    // bytes of the buffer that come from the file
};

TEST_F(UserFilesTest, ReadsReportPhaseAndResult)
{
    const ReadCase cases[] = {
        {"missing slot", true, -1, -12, 3, 0},
        {"whole slot", true, 16384, 0, 5, 16384},
        {"short slot", true, 100, -64, 5, 100},
        {"missing options", false, -1, -12, 3, 0},
        {"options of 1000 bytes", false, 1000, -64, 5, 1000},
        {"options of 1024 bytes", false, 1024, 0, 5, 1024},
        {"options of 2000 bytes: the first 1024 read", false, 2000, 0, 5, 1024},
    };
    for (const ReadCase& c : cases) {
        const char* name = c.slot ? "vq_0e.sav" : "tovi.dat";
        std::remove(save_path(name).c_str());
        if (c.size >= 0)
            put(name, size_t(c.size), 0x5A);
        file_result = 1234;
        file_expected_size = 0;
        std::vector<uint8_t> options(1100, 0xEE);
        std::fill(slot_buffer.begin(), slot_buffer.end(), 0xEE);
        if (c.slot) {
            save_read_file(name);
        } else {
            EXPECT_EQ(options_read_file(options.data()), c.result) << c.label;
        }
        EXPECT_EQ(file_result, c.result) << c.label;
        EXPECT_EQ(file_phase, c.phase) << c.label;
        EXPECT_EQ(file_expected_size, c.size < 0 ? 0u : c.slot ? 16384u : 1024u) << c.label;
        // A slot read clears its buffer first; the options buffer is the caller's.
        const std::vector<uint8_t>& buffer = c.slot ? slot_buffer : options;
        for (size_t i = 0; i < buffer.size(); i++) {
            uint8_t expected = i < c.filled ? 0x5A : c.slot ? 0 : 0xEE;
            ASSERT_EQ(buffer[i], expected) << c.label << " byte " << i;
        }
    }
}

TEST_F(UserFilesTest, LayerNotReadyAnswersBusyAndChangesNothing)
{
    put("tovi.dat", 1024, 1);
    put("vq_00.sav", 16384, 2);
    file_layer_ready = 0;
    file_result = 77;
    file_phase = 6;
    uint8_t buffer[1024] = {};
    EXPECT_EQ(options_read_file(buffer), FILE_RESULT_BUSY);
    EXPECT_EQ(options_delete_file(), FILE_RESULT_BUSY);
    file_result = 0;
    EXPECT_EQ(options_create_file(buffer), FILE_RESULT_BUSY);
    EXPECT_EQ(save_write_file(buffer, 1024, "vq_01.sav"), FILE_RESULT_BUSY);
    EXPECT_EQ(file_result, 0);
    EXPECT_EQ(file_phase, 6);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(temp_list(file_user_folder + "/save"), (std::vector<std::string>{"tovi.dat", "vq_00.sav"}));
    EXPECT_EQ(content("tovi.dat")[0], 1);

    // Slot reads do not wait for the layer.
    save_read_file("vq_00.sav");
    EXPECT_EQ(file_result, 0);
    EXPECT_EQ(slot_buffer[16383], 2);
}

TEST_F(UserFilesTest, DeleteReportsWhetherTheFileWent)
{
    put("tovi.dat", 1024, 1);
    file_result = -64;
    EXPECT_EQ(options_delete_file(), 1);
    EXPECT_EQ(file_result, 0);
    EXPECT_EQ(file_phase, 9);
    EXPECT_EQ(content("tovi.dat"), std::vector<uint8_t>{'?'});

    file_result = -12;
    EXPECT_EQ(options_delete_file(), -12) << "the result from before the call";
    EXPECT_EQ(file_result, -8);
}

TEST_F(UserFilesTest, CreateRecreatesTheOptionsFileOnlyAfterSuccess)
{
    std::vector<uint8_t> image(1024);
    for (size_t i = 0; i < image.size(); i++)
        image[i] = uint8_t(i * 7);
    put("tovi.dat", 1000, 9);

    file_result = -12;
    file_phase = 6;
    EXPECT_EQ(options_create_file(image.data()), -12);
    EXPECT_EQ(file_phase, 6);
    EXPECT_EQ(content("tovi.dat"), std::vector<uint8_t>(1000, 9)) << "nothing written";
    EXPECT_FALSE(system_flag(SYSF_SAVE_WRITING));

    file_result = 0;
    EXPECT_EQ(options_create_file(image.data()), 0);
    EXPECT_EQ(file_result, 0);
    EXPECT_EQ(file_phase, 8);
    EXPECT_EQ(file_expected_size, 1024u);
    EXPECT_EQ(content("tovi.dat"), image);
    EXPECT_FALSE(system_flag(SYSF_SAVE_WRITING));
}

TEST_F(UserFilesTest, SlotWritesCreateAndNeverShorten)
{
    std::vector<uint8_t> image(16384, 0x33);
    EXPECT_EQ(save_write_file(image.data(), 16384, "vq_00.sav"), 0);
    EXPECT_EQ(file_result, 0);
    EXPECT_EQ(file_phase, 8);
    EXPECT_EQ(content("vq_00.sav"), image);

    // An older, longer file keeps what lies beyond the bytes written.
    put("vq_01.sav", 20000, 0xEE);
    EXPECT_EQ(save_write_file(image.data(), 16384, "vq_01.sav"), 0);
    std::vector<uint8_t> expected = image;
    expected.resize(20000, 0xEE);
    EXPECT_EQ(content("vq_01.sav"), expected);

    put("vq_02.sav", 10, 0xEE);
    EXPECT_EQ(save_write_file(image.data(), 16384, "vq_02.sav"), 0);
    EXPECT_EQ(content("vq_02.sav"), image);
    EXPECT_FALSE(system_flag(SYSF_SAVE_WRITING));
    EXPECT_EQ(temp_list(file_user_folder + "/save"), (std::vector<std::string>{"vq_00.sav", "vq_01.sav", "vq_02.sav"}));
}

TEST_F(UserFilesTest, FileThatCannotBeOpenedReportsNotOpened)
{
    // The save folder turned into a file: nothing in it can be opened.
    std::string save = file_user_folder + "/save";
    ASSERT_EQ(rmdir(save.c_str()), 0);
    ASSERT_TRUE(temp_write_file(save, "x", 1));
    std::vector<uint8_t> image(16384, 1);

    file_result = 0;
    file_phase = 6;
    EXPECT_EQ(save_write_file(image.data(), 16384, "vq_00.sav"), -12) << "never the stale success from before";
    EXPECT_EQ(file_result, -12);
    EXPECT_EQ(file_phase, 3);
    EXPECT_FALSE(system_flag(SYSF_SAVE_WRITING));

    // The recreate still ends at "write done", so a caller waiting for it goes on,
    // and its result says that nothing was written.
    file_result = 0;
    EXPECT_EQ(options_create_file(image.data()), -12);
    EXPECT_EQ(file_result, -12);
    EXPECT_EQ(file_phase, 8);
    EXPECT_FALSE(system_flag(SYSF_SAVE_WRITING));
}

// A read-only file is one the player keeps as it is: every write into the save
// folder treats it as a file that cannot be opened.
TEST_F(UserFilesTest, AReadOnlyFileIsNotOverwritten)
{
    put("vq_05.sav", 16384, 0x11);
    put("tovi.dat", 1024, 0x11);
    ASSERT_EQ(chmod(save_path("vq_05.sav").c_str(), 0444), 0);
    ASSERT_EQ(chmod(save_path("tovi.dat").c_str(), 0444), 0);
    std::vector<uint8_t> image(16384, 0x22);

    file_result = 0;
    EXPECT_EQ(save_write_file(image.data(), 16384, "vq_05.sav"), -12);
    EXPECT_EQ(file_result, -12);
    EXPECT_EQ(file_phase, 3);
    EXPECT_FALSE(system_flag(SYSF_SAVE_WRITING));
    file_result = 0;
    EXPECT_EQ(options_create_file(image.data()), -12);
    EXPECT_EQ(content("vq_05.sav"), std::vector<uint8_t>(16384, 0x11));
    EXPECT_EQ(content("tovi.dat"), std::vector<uint8_t>(1024, 0x11));

    ASSERT_EQ(chmod(save_path("vq_05.sav").c_str(), 0644), 0);
    EXPECT_EQ(save_write_file(image.data(), 16384, "vq_05.sav"), 0);
    EXPECT_EQ(content("vq_05.sav"), image);
}

// A file size limit makes writes fail as on a full disk. The handler of the
// signal the limit raises sees system_flags in the middle of the write.
std::atomic<uint32_t> flags_during_write{0};

void note_flags(int)
{
    flags_during_write.store(system_flags.load());
}

TEST_F(UserFilesTest, FailedWriteReportsItKeepsTheOldFileAndHoldsTheWriteBit)
{
    put("vq_03.sav", 16384, 0x11);
    put("tovi.dat", 1024, 0x11);
    std::vector<uint8_t> image(16384, 0x22);
    flags_during_write.store(0);
    int32_t slot, options;
    {
        FileSizeLimit limit(512, note_flags);
        slot = save_write_file(image.data(), 16384, "vq_03.sav");
        ASSERT_TRUE(flags_during_write.load() & SYSF_SAVE_WRITING);
        flags_during_write.store(0);
        file_result = 0;
        options = options_create_file(image.data());
    }
    EXPECT_EQ(slot, -64);
    EXPECT_EQ(content("vq_03.sav"), std::vector<uint8_t>(16384, 0x11));
    EXPECT_EQ(options, -64);
    EXPECT_EQ(file_result, -64) << "not the success the phase sequence passes through";
    EXPECT_EQ(file_phase, 8);
    EXPECT_TRUE(flags_during_write.load() & SYSF_SAVE_WRITING);
    EXPECT_FALSE(system_flag(SYSF_SAVE_WRITING));
    EXPECT_EQ(content("tovi.dat"), std::vector<uint8_t>(1024, 0x11)) << "the old options stay until replaced";
    EXPECT_EQ(temp_list(file_user_folder + "/save"), (std::vector<std::string>{"tovi.dat", "vq_03.sav"}))
        << "no temporary left";
}

TEST_F(UserFilesTest, WriteKilledBeforeItsRenameLeavesTheOldFileWhole)
{
    put("vq_04.sav", 16384, 0x11);
    std::vector<uint8_t> image(16384, 0x22);
    // Forked at the statement, so the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            // The process dies in the middle of writing, as in a crash.
            signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            save_write_file(image.data(), 16384, "vq_04.sav");
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(content("vq_04.sav"), std::vector<uint8_t>(16384, 0x11));
}

TEST_F(UserFilesTest, UserFolderThatCannotBeMadeTurnsSavingOff)
{
    // XDG_DATA_HOME below a plain file: no folder can be made there.
    ASSERT_TRUE(temp_write_file(user.dir.at("plain"), "x", 1));
    setenv("XDG_DATA_HOME", user.dir.at("plain").c_str(), 1);
    testing::internal::CaptureStderr();
    file_make_user_folder();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("saving is off"), std::string::npos);
    EXPECT_EQ(file_user_folder, "");
    std::string path;
    EXPECT_FALSE(file_user_path(path, "save/tovi.dat"));

    std::vector<uint8_t> image(16384, 1);
    EXPECT_EQ(save_write_file(image.data(), 16384, "vq_00.sav"), -12);
    EXPECT_EQ(options_read_file(image.data()), -12);
    save_read_file("vq_00.sav");
    EXPECT_EQ(file_result, -12);
    EXPECT_EQ(temp_list(user.dir.path), (std::vector<std::string>{"PASUTE", "plain"})) << "nothing new";
    EXPECT_FALSE(files_exists("save/vq_00.sav"));
    EXPECT_FALSE(files_exists("/save/vq_00.sav"));
}

}  // namespace
