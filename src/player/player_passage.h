// The door passage: a gimmick sends the player through a door in one of five
// directions. A glowing portal slides over the player while the player shows
// only inside a clip window that shrinks with it, the screen fades, the player
// is warped, and there the portal slides on while the player emerges. The
// player's drawing clips to player_state.clip_rect while flag word 2 bit
// 0x800000 is set; the passage holds that bit for its whole run. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    PASSAGE_LIST = 0,
    // Creation ints of the passage.
    PASSAGE_INT_KIND = 0,  // 0..4: the row of the geometry table
    PASSAGE_INT_FIELD = 1,
    PASSAGE_INT_ROOM = 2,
    PASSAGE_INT_SCREEN = 3,
    PASSAGE_INT_X = 4,
    PASSAGE_INT_Y = 5,
    PASSAGE_INT_EXTRA = 6,
    PASSAGE_PTR_PORTAL = 0,
    PASSAGE_PTR_SECOND = 1,  // a second child slot, never filled
    PASSAGE_WORK_COUNTER = 0,
    // Phases (the passage's state).
    PASSAGE_SLIDE_IN = 0,
    PASSAGE_WAIT_WARP = 1,
    PASSAGE_SLIDE_OUT = 2,
    PASSAGE_HOLD = 3,
    PASSAGE_SLIDE_FRAMES = 24,
    PASSAGE_SOUND = 81,
    // The portal: int 0 its kind, work 0 its frame, work 1 the frames counted.
    PORTAL_INT_KIND = 0,
    PORTAL_WORK_FRAME = 0,
    PORTAL_WORK_TICKS = 1,
    PORTAL_DEPTH_OFFSET = 4,  // above the object depth base
};

// Flag-word bits of the passage.
enum : uint32_t {
    PASSAGE_FW2_RUNNING = 0x801000,  // word 2: the passage runs (0x800000 the clip)
    PASSAGE_FW3_HOLD = 0x80000,      // word 3: cleared at the warp
};

constexpr float PASSAGE_SLIDE_STEP = 2.5f;

// Takes the player through a door: kind, destination (x and y within the
// screen) and a value kept with them; plays the passage sound.
void player_passage_start(int32_t kind, int32_t field, int32_t room, int32_t screen, int32_t x, int32_t y,
                          int32_t extra);

void player_passage_create(Task* task);
bool player_passage_update(Task* task);
void player_passage_destroy(Task* task);

void player_passage_portal_create(Task* task);
bool player_passage_portal_update(Task* task);
void player_passage_portal_draw(Task* task);
