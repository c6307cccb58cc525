// The boot loading screen: a picture animation that the service thread steps
// every 3 ms while the game thread loads the resident data, then fades out and
// hands over to the running state.
#pragma once
#include <atomic>
#include <cstdint>

struct SubSlot;
struct SubSlotPool;

enum : int32_t {
    BOOT_LOADING_POOL_SIZE = 30,
    BOOT_LOADING_STEP_MS = 18,     // the animation steps no faster than this
    BOOT_LOADING_EMPTY_FRAMES = 10,
    BOOT_LOADING_DONE = 4,         // boot_loading_state once the animation has ended
};

// The loading sub-slot's variables (SubSlot::vars); its t is the sequence state 0..4.
enum : int {
    BOOT_VAR_COUNTER = 0,
    BOOT_VAR_FADE_ALPHA = 1,  // 255 at start, falls to 0 as the picture fades out
    BOOT_VAR_PHASE = 2,
    BOOT_VAR_CROSS_FADE = 3,  // 0..255
    BOOT_VAR_RISE = 4,        // 0..30
    BOOT_VAR_BLINK = 5,
    BOOT_VAR_BAR = 6,         // 0..40
};

// Set by the game thread, then run and freed by the service thread.
extern SubSlotPool* boot_loading_pool;
// A copy of game_state handed to the animation; the animation sets it to 4 when it
// has finished (service thread).
extern int32_t boot_loading_state;
extern uint32_t boot_loading_last_step;

// Game thread: puts the screen up and sets game state 2.
void game_boot_loading_start();
void game_boot_loading_slot_init(SubSlot* slot);
bool game_boot_loading_step(SubSlot* slot);
// The service thread's per-loop callback (arg: the pool).
int svc_boot_loading_tick(void* arg);
// The end of the animation (service thread): frees the pool and the picture,
// creates the start-up check task and sets game state 4. When a quit has taken
// the state meanwhile, no task is left behind.
void boot_loading_hand_over(SubSlotPool* pool);
// Set while the service thread holds the scheduler in the hand-over.
extern std::atomic<uint8_t> boot_loading_handing_over;

// Start-up state (forgets the pool without freeing it), for tests.
void boot_loading_reset();
