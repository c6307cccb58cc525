/*
 * Carries short messages from the game thread to the window thread. A request goes into the single
 * atomic slot by compare-and-swap; while that slot is taken, a small queue keeps further requests
 * until the once-a-frame retry moves the first one across. The queue is plain memory, so the
 * functions that touch it must stay on one thread. A word is stored before window_wake is called,
 * so the woken loop finds it.
 */
#include "core/window_words.h"

#include "platform/window.h"

std::atomic<uint8_t> window_request{WINDOW_REQUEST_NONE};
std::atomic<uint8_t> window_handshake{WINDOW_HANDSHAKE_IDLE};
std::atomic<uint8_t> window_active{0};
std::atomic<uint8_t> window_loop_started{0};
std::atomic<uint8_t> device_recovery_pending{0};
std::atomic<uint8_t> window_style_pending{0};
std::atomic<uint8_t> app_quit_posted{0};
std::atomic<uint8_t> fullscreen{0};

namespace {
constexpr int WINDOW_QUEUE_SIZE = 4;
uint8_t window_queue[WINDOW_QUEUE_SIZE] = {};
int window_queue_count = 0;
}  // namespace

void window_words_reset()
{
    window_request.store(WINDOW_REQUEST_NONE);
    window_handshake.store(WINDOW_HANDSHAKE_IDLE);
    window_active.store(0);
    window_loop_started.store(0);
    device_recovery_pending.store(DEVICE_RECOVERY_NONE);
    window_style_pending.store(0);
    app_quit_posted.store(0);
    window_queue_count = 0;
}

void app_post_window_request(uint8_t request)
{
    uint8_t none = WINDOW_REQUEST_NONE;
    if (window_request.compare_exchange_strong(none, request))
        window_wake();
}

void app_queue_window_request(uint8_t request)
{
    // With requests already kept, a new one joins them even if the slot is free, so the order
    // holds.
    if (window_queue_count == 0 && window_request.load() == WINDOW_REQUEST_NONE) {
        app_post_window_request(request);
        return;
    }
    for (int i = 0; i < window_queue_count; i++)
        if (window_queue[i] == request)
            return;
    if (window_queue_count < WINDOW_QUEUE_SIZE)
        window_queue[window_queue_count++] = request;
}

void app_retry_window_requests()
{
    if (window_queue_count == 0)
        return;
    uint8_t none = WINDOW_REQUEST_NONE;
    if (!window_request.compare_exchange_strong(none, window_queue[0]))
        return;
    window_wake();
    window_queue_count--;
    // The count is already one lower, so reading i + 1 stays inside the array.
    for (int i = 0; i < window_queue_count; i++)
        window_queue[i] = window_queue[i + 1];
}

void app_post_window_style()
{
    if (!window_style_pending.exchange(1))
        window_wake();
}

// The window itself stays until the game thread has ended, since the device
// draws into it until then.
void app_destroy_window()
{
    app_quit_posted.store(1);
    window_wake();
}
