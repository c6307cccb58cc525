// Progress tables of one game: the seen conversation keys and the 20 marker
// records. Allocated with the other per-game buffers, cleared by every new game,
// kept in the save image. Game thread only.
#pragma once
#include <cstdint>

enum : int {
    MARKER_RECORD_COUNT = 20,
    MARKER_FREE = 255,
    SEEN_KEY_TEXT = 4,
    SEEN_KEY_LINE = 51,  // value 1 of its number list: the seen-key capacity
};

struct MarkerRecord {
    uint8_t id;  // MARKER_FREE when unused
    uint16_t a, use, b, c, d, e;
    uint8_t f;
};

extern MarkerRecord marker_records[MARKER_RECORD_COUNT];
// The seen-key list (0 = free place), from the main heap; null and capacity 0
// before progress_alloc or when the text names no capacity.
extern int32_t* seen_keys;
extern int32_t seen_key_capacity;

// Takes the seen-key list from the main heap, sized by line 51 of text 4.
void progress_alloc();
// A new game: no seen keys, every marker record free, no pop-up marker set.
void progress_clear();
// Adds a conversation key to the seen-key list; its 1-based place, or 0 when the
// list has no room, the key is there already or the list is full.
int32_t world_remember_key(int32_t key);
// Feeds the code listener with the player's input code.
void world_code_listener_feed(int32_t code);

// Start-up state (the list forgotten, not freed), for tests.
void progress_reset();
