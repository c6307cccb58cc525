#include "support/frame_baton.h"

#include <condition_variable>
#include <mutex>

#include "app/game.h"

namespace {

std::mutex baton_mutex;
std::condition_variable baton_cv;
bool baton_driver_turn = false;  // the game thread stands in the hook
bool baton_let_go = false;
bool baton_game_ended = false;

// A quit, not a return to the title (a restart runs its turns outside the
// frame hook, then frames come again).
bool baton_game_quitting()
{
    const int32_t state = game_state.load();
    return state == GAME_STATE_QUIT || state == GAME_STATE_QUITTING;
}

}  // namespace

void frame_baton_game_waits()
{
    std::unique_lock<std::mutex> lock(baton_mutex);
    if (baton_let_go)
        return;
    baton_driver_turn = true;
    baton_cv.notify_all();
    baton_cv.wait(lock, [] { return !baton_driver_turn || baton_let_go; });
}

void frame_baton_game_ended()
{
    std::lock_guard<std::mutex> lock(baton_mutex);
    baton_game_ended = true;
    baton_let_go = true;
    baton_driver_turn = false;
    baton_cv.notify_all();
}

bool frame_baton_take()
{
    std::unique_lock<std::mutex> lock(baton_mutex);
    baton_cv.wait(lock, [] { return baton_driver_turn || baton_game_ended; });
    return baton_driver_turn;
}

void frame_baton_step()
{
    std::unique_lock<std::mutex> lock(baton_mutex);
    // Quitting is asked by the window thread at any time: seen here, the game
    // thread still stands, and stays there until the driver lets go.
    if (!baton_driver_turn || baton_let_go || baton_game_quitting())
        throw FrameBatonEnded{};
    baton_driver_turn = false;
    baton_cv.notify_all();
    // Not done on quitting: the frame let run may still be running, and it
    // comes back here unless the quit turns the game thread away first.
    baton_cv.wait(lock, [] { return baton_driver_turn || baton_game_ended; });
    if (!baton_driver_turn)
        throw FrameBatonEnded{};
}

void frame_baton_let_go()
{
    std::lock_guard<std::mutex> lock(baton_mutex);
    baton_let_go = true;
    baton_driver_turn = false;
    baton_cv.notify_all();
}

void frame_baton_reset()
{
    std::lock_guard<std::mutex> lock(baton_mutex);
    baton_driver_turn = false;
    baton_let_go = false;
    baton_game_ended = false;
}
