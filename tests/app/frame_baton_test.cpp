#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/game.h"
#include "support/frame_baton.h"
#include "support/frame_stepper.h"

namespace {

// A game thread as the game loop runs it under a driver: a frame, then the
// frame hook; a quit turns it away into its teardown, which never comes back
// to the hook; once done, the program says the game has ended. The driver
// plays it as a walk does: it reads, steps, reads again. Every read made while
// the game thread runs (a frame, the teardown, or after it) is counted: the
// driver's answer would be torn, or read what was freed.
struct BatonGame {
    int quit_at;             // the frame in which the quit comes
    bool quit_between;       // true: just after that frame's hook let go, before the next turn
    std::atomic<bool> busy{true};
    std::atomic<int> frames{0};
    std::atomic<int> torn_reads{0};
    std::mutex linger_mutex;
    std::condition_variable linger_cv;

    // The turn that meets the quit lasts until the driver reads, or long
    // enough for a driver that reads on its own time (a poll) to do so.
    void linger()
    {
        std::unique_lock<std::mutex> lock(linger_mutex);
        linger_cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return torn_reads.load() > 0; });
    }

    void run()
    {
        for (int frame = 1;; frame++) {
            if (quit_between && frame == quit_at + 1) {
                game_request_quit();  // as the window thread asks it, at any time
                linger();
            }
            const int32_t state = game_state.load();
            if (state == GAME_STATE_QUIT || state == GAME_STATE_QUITTING)
                break;
            frames++;
            if (!quit_between && frame == quit_at) {
                game_request_quit();
                linger();
            }
            busy = false;
            frame_baton_game_waits();
            busy = true;
        }
        game_state.store(GAME_STATE_QUITTING);
        frame_baton_game_ended();
    }

    void driver_reads()
    {
        if (busy.load()) {
            std::lock_guard<std::mutex> lock(linger_mutex);
            torn_reads++;
            linger_cv.notify_all();
        }
    }
};

struct FrameBatonTest : ::testing::Test {
    void SetUp() override
    {
        game_reset();
        game_state.store(GAME_STATE_RUNNING);
        frame_baton_reset();
        frame_step_hook = frame_baton_step;
    }
    void TearDown() override
    {
        frame_step_hook = nullptr;
        frame_baton_reset();
        game_reset();
    }
};

struct QuitCase {
    const char* label;
    bool between;
};

TEST_F(FrameBatonTest, AGameThatQuitsUnderAWalkIsNeverReadWhileItRunsAndTheWalkStops)
{
    const QuitCase cases[] = {
        {"the quit comes during a frame", false},
        {"the quit comes between two frames", true},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        BatonGame game;
        game.quit_at = 5;
        game.quit_between = c.between;
        std::thread game_thread([&] { game.run(); });

        const bool taken = frame_baton_take();
        EXPECT_TRUE(taken);
        int steps = 0;
        bool stopped = false;
        try {
            for (; taken && steps < 100; steps++) {
                game.driver_reads();
                frame_step();
                game.driver_reads();
            }
        } catch (const FrameBatonEnded&) {
            stopped = true;
        }
        frame_baton_let_go();
        game_thread.join();

        EXPECT_EQ(game.torn_reads.load(), 0);
        EXPECT_TRUE(stopped);
        // One frame a step, none once the quit came: the first frame ran before the first take.
        EXPECT_EQ(game.frames.load(), game.quit_at);
        EXPECT_EQ(steps, game.quit_at - 1);
        TearDown();
    }
}

}  // namespace
