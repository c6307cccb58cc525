// Writing saves: the save task that freezes the game while it writes, gives up
// on a slot file that cannot be opened, reports a failed write and never leaves a
// torn slot, even when the writer is killed; the options block packed and applied.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/game.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "data/extra_pack.h"
#include "data/image_bytes.h"
#include "save/options.h"
#include "data/userfiles.h"
#include "input/bindings.h"
#include "player/player.h"
#include "render/compose.h"
#include "render/fade.h"
#include "save_env.h"
#include "support/file_limit.h"

namespace {

// Frames in which the bystander task ran its update. A test reads 0 as frozen all along, and 1 as
// a single frame let through.
int ticks = 0;
bool count_ticks(Task*)
{
    ticks++;
    return true;
}

struct SaveTaskTest : SaveTest {
    Task* other = nullptr;
    void SetUp() override
    {
        SaveTest::SetUp();
        ticks = 0;
        // The bystander is made before any save starts, so its update is one the freeze has to
        // hold back.
        other = task_create(3, [](Task* t) { t->update_fn = count_ticks; });
    }
    static Task* save_task()
    {
        // Saves hand back no task, so the pool is searched by creating function. The result is
        // null once the save task has ended, which the tests use as their sign of completion.
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == save_task_create)
                return &task_pool[i];
        return nullptr;
    }
    // The save folder turned into a plain file: nothing in it can be opened.
    void block_save_folder() const
    {
        const std::string folder = file_user_folder + "/save";
        // This drops the slots already in the folder too. With a plain file in the folder's place,
        // a path below it fails to open whatever rights the user has.
        ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
        ASSERT_TRUE(temp_write_file(folder, "x", 1));
    }
    void unblock_save_folder() const
    {
        const std::string folder = file_user_folder + "/save";
        // The plain file has to go first, since a folder cannot be made under a name already in
        // use.
        ASSERT_EQ(unlink(folder.c_str()), 0);
        ASSERT_TRUE(temp_make_folders(folder));
    }
};

TEST_F(SaveTaskTest, SavingFreezesTheGameUntilTheSlotIsWritten)
{
    // 9 differs from the slot asked for, so the next check proves that the call itself records
    // slot 3, before a frame has run.
    save_last_slot = 9;
    save_write_slot(3);
    EXPECT_EQ(save_last_slot, 3);
    Task* task = save_task();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->list, SAVE_TASK_LIST);
    EXPECT_EQ(task->pause_mask, TASK_PAUSE_NEVER);
    EXPECT_EQ(task_freeze, 1);
    EXPECT_TRUE(flag_words[1] & SAVE_FW1_RUNNING);
    // One frame is enough for the save task to write, end and lift the freeze, yet the bystander
    // must not get its update in that same frame.
    frame_step();
    EXPECT_EQ(ticks, 0) << "frozen while the save ran";
    EXPECT_EQ(save_task(), nullptr);
    EXPECT_EQ(task_freeze, 0);
    EXPECT_FALSE(flag_words[1] & SAVE_FW1_RUNNING);
    EXPECT_EQ(file_result, 0);
    EXPECT_EQ(slot_file(3), built());
    frame_step();
    EXPECT_EQ(ticks, 1);
}

TEST_F(SaveTaskTest, SavingDisabledWritesNothing)
{
    // The flag holds back slot saves and options alike: no task is made, and the last slot keeps
    // its 9.
    system_flag_clear(SYSF_SAVE_ENABLED);
    save_last_slot = 9;
    save_write_slot(3);
    options_save(options_buffer);
    EXPECT_EQ(save_last_slot, 9);
    EXPECT_EQ(save_task(), nullptr);
    frame_step();
    EXPECT_EQ(temp_list(file_user_folder + "/save"), std::vector<std::string>{});
    save_write_slot(15);
    EXPECT_EQ(save_task(), nullptr) << "no slot 15";
}

TEST_F(SaveTaskTest, ASlotThatCannotBeOpenedIsTriedSixtyFrames)
{
    // A fill of 0x5A cannot be taken for a built image, so an untouched slot and a rewritten one
    // can be told apart.
    const std::vector<uint8_t> old_slot(SAVE_SLOT_SIZE, 0x5A);
    struct Case {
        const char* what;
        std::function<void()> block, unblock;
        // Says whether an old slot exists to compare after giving up. With the folder blocked
        // there is nothing to read.
        bool had_slot;
    };
    const Case cases[] = {
        {"no save folder", [this] { block_save_folder(); }, [this] { unblock_save_folder(); }, false},
        // A read-only slot is one the player does not want overwritten.
        {"a read-only slot",
         [&] {
             ASSERT_TRUE(temp_write_file(slot_path(2), old_slot.data(), old_slot.size()));
             ASSERT_EQ(chmod(slot_path(2).c_str(), 0444), 0);
         },
         [this] { ASSERT_EQ(chmod(slot_path(2).c_str(), 0644), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run under one SetUp, so the count left by the case before must be cleared.
        ticks = 0;
        c.block();
        save_write_slot(2);
        // Stops one frame short of the limit: with sixty tries, the 59th still leaves the task
        // alive and the 60th ends it.
        frame_step(SAVE_TASK_GIVE_UP_FRAMES - 1);
        EXPECT_NE(save_task(), nullptr) << "still trying";
        EXPECT_EQ(ticks, 0);
        EXPECT_EQ(file_result, FILE_RESULT_NOT_OPENED);
        frame_step();
        EXPECT_EQ(save_task(), nullptr);
        EXPECT_EQ(file_result, FILE_RESULT_NOT_OPENED);
        EXPECT_EQ(task_freeze, 0);
        EXPECT_FALSE(system_flag(SYSF_SAVE_WRITING));
        if (c.had_slot) {
            EXPECT_EQ(slot_file(2), old_slot) << "left as it was";
        }

        // A file that becomes writable in time is written.
        save_write_slot(2);
        // The block still stands here, so these ten frames fail. The frames spent by the save that
        // gave up do not count against this new one, which writes on the first frame after the way
        // is clear.
        frame_step(10);
        c.unblock();
        frame_step();
        EXPECT_EQ(save_task(), nullptr);
        EXPECT_EQ(file_result, 0);
        EXPECT_EQ(slot_file(2), built());
    }
}

TEST_F(SaveTaskTest, AQuitIsNotHeldUpByAFailingSave)
{
    block_save_folder();
    save_write_slot(2);
    // Three frames are far below the limit, so when the task ends on the next one it is the
    // stopping flag that ended it and not the count of tries.
    frame_step(3);
    system_flag_set(SYSF_STOPPING);
    frame_step();
    EXPECT_EQ(save_task(), nullptr);
    EXPECT_EQ(task_freeze, 0);
}

TEST_F(SaveTaskTest, AFailedWriteEndsTheTaskAndKeepsTheOldSlot)
{
    std::vector<uint8_t> old(SAVE_SLOT_SIZE, 0x11);
    ASSERT_TRUE(temp_write_file(slot_path(1), old.data(), old.size()));
    save_write_slot(1);
    {
        // The slot is larger than 512 bytes, so the file opens but the write falls short. The
        // limit covers only the frame that writes.
        FileSizeLimit limit(512);
        frame_step();
    }
    EXPECT_EQ(save_task(), nullptr);
    // A short write is not tried again as a failed open is: one frame ends the task. The old bytes
    // must survive whole, so the new ones may not go straight over them.
    EXPECT_EQ(file_result, FILE_RESULT_SHORT);
    EXPECT_EQ(slot_file(1), old);
}

TEST_F(SaveTaskTest, AnsweringTheTaskEndsItOrAsksForTheOptionsFile)
{
    save_task_start(save_build_buffer, 4, "x.sav");
    Task* task = save_task();
    ASSERT_NE(task, nullptr);
    // The state is set by hand to the one that waits. A frame alone does not end the task there; a
    // 1 in its first work value does.
    task->state = 2;
    frame_step();
    EXPECT_EQ(save_task(), task) << "waits for its answer";
    task->work[0] = 1;
    frame_step();
    EXPECT_EQ(save_task(), nullptr);
}

TEST_F(SaveTaskTest, OptionsAreWrittenThroughTheSaveTask)
{
    options_buffer[0] = 0x5A;
    options_save(options_buffer);
    ASSERT_NE(save_task(), nullptr);
    frame_step();
    std::vector<uint8_t> written;
    ASSERT_TRUE(temp_read_file(file_user_folder + "/save/tovi.dat", written));
    // The file holds the whole 1024-byte buffer, including what lies beyond the packed options.
    EXPECT_EQ(written, std::vector<uint8_t>(options_buffer, options_buffer + 1024));
}

// A child saves two images in turn without end; killed at random moments, it
// leaves the slot holding the one or the other, whole.
TEST_F(SaveTaskTest, AKilledSaveLeavesAWholeSlot)
{
    std::vector<uint8_t> a(SAVE_SLOT_SIZE), b(SAVE_SLOT_SIZE);
    // The two patterns meet only where i % 128 is 51 (at 51 both give 102), so a slot mixed from
    // the two matches neither.
    for (uint32_t i = 0; i < SAVE_SLOT_SIZE; i++) {
        a[i] = uint8_t(i * 7 + 1);
        b[i] = uint8_t(255 - i * 3);
    }
    // A whole slot exists before the first child starts, so a kill that comes before any save is
    // finished still has a good file to find.
    ASSERT_EQ(save_write_file(a.data(), SAVE_SLOT_SIZE, "vq_06.sav"), 0);
    std::mt19937 random(20261214);
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot run on into the rest of the test.
            // Even turns write the first image, odd turns the second.
            for (uint32_t n = 0;; n++)
                save_write_file((n & 1 ? b : a).data(), SAVE_SLOT_SIZE, "vq_06.sav");
        }
        // Waits from 1000 to 20999 microseconds, so that the kills land at different points of a
        // save.
        usleep(useconds_t(1000 + random() % 20000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // The child must be gone before the slot is read, or it could still be changing the file.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::vector<uint8_t> slot = slot_file(6);
        ASSERT_TRUE(slot == a || slot == b) << "torn slot of " << slot.size() << " bytes";
    }
}

TEST_F(SaveTaskTest, OptionsPackAndApply)
{
    // Fractions are cut toward zero when packed: -3.7 becomes -3, which is 0xFFFD, and 480.9
    // becomes 480.
    fade_set_overlay_state(-3.7f, 2.0f, 640.0f, 480.9f, 1, 9, 8, 7, 200);
    action_bindings.pad_sets[1][2] = 12;
    action_bindings.key_set[25] = 0x41;
    // Keys start at byte 100, so entry 25 takes byte 125 and the input options follow at 126.
    // Entry 26 has no place in the image.
    action_bindings.key_set[26] = 0x42;
    input_options = 0x21;
    gx_fit_mode = 1;
    bgm_volume = 0.555f;
    se_volume = 0.3f;
    options_status_word = -2;
    flag_words[0] |= 0x8000;
    // The fill shows which bytes packing writes: 133 to 140 must turn to 0, while 141 must still
    // hold 0xEE.
    std::memset(options_buffer, 0xEE, 1024);
    options_pack();
    const uint8_t* b = options_buffer;
    EXPECT_EQ(be16_get(b), 0xFFFD);
    EXPECT_EQ(be16_get(b + 6), 480);
    // Pad sets start at byte 8 and take 23 bytes each, so entry 2 of set 1 is byte 33.
    EXPECT_EQ(b[8 + 23 + 2], 12);
    EXPECT_EQ(b[8 + 92 + 25], 0x41);
    EXPECT_EQ(b[126], 0x21);
    EXPECT_EQ(b[127], 1);
    EXPECT_EQ(b[128], 56) << "0.555 is stored as 56";
    EXPECT_EQ(b[129], 30);
    EXPECT_EQ(be16_get(b + 130), 0xFFFE);
    EXPECT_EQ(b[132], 1);
    for (int i = 133; i < 141; i++)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[141], 0xEE) << "past the packed bytes the image keeps what it held";

    // Applied back, with the bindings a file can hold.
    options_buffer[8 + 5] = 128;
    options_buffer[8 + 60] = 255;
    options_buffer[8 + 92 + 3] = 200;
    options_buffer[129] = 150;
    // Live values are wiped so that whatever is right after unpacking can only have come from the
    // buffer. The overlay's mode and alpha are left alone, because unpacking does not bring them
    // back.
    action_bindings = ActionBinding{};
    bgm_volume = se_volume = 0.0f;
    options_status_word = 0;
    exstage_best_frames = 900;
    options_unpack();
    EXPECT_EQ(exstage_best_frames, 0) << "the pack's best-record copy is cleared";
    EXPECT_FLOAT_EQ(bgm_volume, 0.56f);
    EXPECT_FLOAT_EQ(se_volume, 1.0f) << "above 100 is 100";
    EXPECT_EQ(fade_state.overlay_x, -3.0f);
    EXPECT_EQ(fade_state.overlay_height, 480.0f);
    EXPECT_EQ(fade_state.overlay_mode, 1) << "mode and colours stay";
    EXPECT_EQ(fade_state.overlay_alpha, 200);
    EXPECT_EQ(action_bindings.pad_sets[0][5], ACTION_UNBOUND) << "no pad button 128";
    EXPECT_EQ(action_bindings.pad_sets[1][2], 12);
    EXPECT_EQ(action_bindings.key_set[3], 200) << "keys are virtual-key codes";
    EXPECT_EQ(action_bindings.key_set[26], 0) << "only 26 keyboard entries are kept";
    EXPECT_EQ(input_options, 0x21);
    EXPECT_EQ(options_status_word, -2);
    EXPECT_EQ(options_fw0_bit15, 1);

    struct Fit {
        uint8_t stored, applied;
    };
    // The image keeps the mode as applied, through the keeper the game installs.
    game_install_callbacks();
    // Values out of range do not all end alike: 3 is applied as 2, but 7 and 255 as 0. The buffer
    // byte must follow the applied mode, not keep the stored one.
    for (Fit f : {Fit{0, 0}, Fit{2, 2}, Fit{3, 2}, Fit{7, 0}, Fit{255, 0}}) {
        options_buffer[127] = f.stored;
        options_unpack();
        EXPECT_EQ(gx_fit_mode, f.applied) << int(f.stored);
        EXPECT_EQ(options_buffer[127], f.applied) << int(f.stored);
    }
}

}  // namespace
