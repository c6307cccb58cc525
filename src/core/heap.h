// The game's own heap arenas: size-class bins, first fit, deferred frees.
//
// An arena is one system allocation: the HeapArena header followed by the block
// area. Every block starts with a 32-bit size word (a multiple of 8, bit 0 set when
// the block just before it is in use); the caller's memory follows the size word.
// Free blocks keep their list links after the size word and their size in their
// last word. The links are 32-bit offsets from the arena start (0 = none), so the
// layout and the block sizes are the same on 32- and 64-bit machines.
//
// Used by the game thread only (the sound arena also by audio start-up and
// shutdown): no locking.
//
// Checked builds (VT_HEAP_CHECK, always on in the sanitized build): every free is
// checked, and a freed block waits in its arena's quarantine, poisoned, before it
// reaches the deferred list (see heap.cpp). Blocks may then lie elsewhere than in
// the plain build, so a request may fail here that the plain build serves, or the
// other way round: each arena also answers every request as the plain build
// would, and a request whose answer differs says so on stderr.
#pragma once
#include <cstdint>

constexpr int HEAP_BIN_COUNT = 128;
constexpr uint32_t HEAP_BIN_LARGE = 0;     // blocks of HEAP_LARGE_BLOCK bytes and more
constexpr uint32_t HEAP_BIN_DEFERRED = 1;  // blocks freed since the last allocation
constexpr uint32_t HEAP_MIN_AREA = 1048576;
constexpr uint32_t HEAP_LARGE_BLOCK = 1047552;
constexpr uint32_t HEAP_PREV_IN_USE = 1;
constexpr uint32_t HEAP_MAIN_SIZE = 128u * 1024 * 1024;
constexpr uint32_t HEAP_SOUND_SIZE = 16u * 1024 * 1024;

struct HeapArena {
    int32_t total_size;  // whole arena in bytes, header included
    HeapArena* next;     // arena list, newest first
    HeapArena* prev;
    uint32_t bins[HEAP_BIN_COUNT];  // list heads, as offsets of blocks from the arena start
};

// One block, seen from its size word. `next` and `prev` are meaningful only while
// the block is free or deferred; in a block handed out they are the caller's bytes.
struct HeapBlock {
    uint32_t size;  // bytes including the size word | HEAP_PREV_IN_USE
    uint32_t next;  // offset of the next block of its list, 0 = none
    uint32_t prev;  // offset of the previous block of its list, 0 = none
};

// The block area starts 4 bytes past an 8-byte boundary, so that every payload
// (just after a size word, blocks being multiples of 8) is 8-byte aligned.
constexpr uint32_t HEAP_AREA_OFFSET = ((sizeof(HeapArena) + 7) & ~uint32_t(7)) + 4;

extern HeapArena* heap_arena_list;  // newest first
extern HeapArena* main_heap;        // 128 MB, created at start-up
extern HeapArena* sound_heap;       // 16 MB, created by audio start-up

// Makes an arena with a block area of size (rounded up to 8, at least 1 MB), all of
// it one free block, and puts it at the head of the arena list. The block area is
// not written beyond that block's size words. The game cannot run
// without its arenas: when the system refuses the memory it says so on stderr and
// the program ends with status 1.
HeapArena* heap_create(uint32_t size);
// Unlinks the arena and gives its memory back; main_heap and sound_heap forget it.
void heap_destroy(HeapArena* arena);
// At least n bytes, 8-byte aligned, not cleared; null when no free block is large enough.
void* heap_alloc(HeapArena* arena, uint32_t n);
// Pushes the block on the main arena's deferred list; null is ignored.
void heap_free(void* p);
// The same push on another arena's deferred list (the sound arena).
void heap_free_into(HeapArena* arena, void* p);

// Destroys every arena: the start-up state, for tests.
void heap_reset_all();

// True in checked builds.
bool heap_checked();
// Freed blocks an arena's quarantine holds at most, by default.
constexpr uint32_t HEAP_QUARANTINE_BLOCKS = 1024;
// Sets that number for every arena (at most HEAP_QUARANTINE_BLOCKS; 0: a freed block
// goes straight to the deferred list, as in the plain build). For tests; the
// checks on a free stay. No effect in a plain build.
void heap_set_quarantine_blocks(uint32_t blocks);
// Bytes of the freed blocks an arena's quarantine holds (0 in a plain build): free
// to the game, though in no bin yet.
uint32_t heap_quarantine_bytes(HeapArena* arena);

// Internals, open for tests.
uint32_t heap_round_size(uint32_t size);  // size = request + 4 (the size word)
uint32_t heap_bin_index(uint32_t size);
HeapBlock* heap_coalesce_back(HeapArena* arena, HeapBlock* block);
void heap_split_block(HeapArena* arena, uint32_t size, HeapBlock* block);
HeapBlock* heap_take_from_bins(HeapArena* arena, uint32_t size);
uint8_t* heap_area(HeapArena* arena);          // first byte of the block area
uint32_t heap_area_size(const HeapArena* arena);
HeapBlock* heap_block_of(void* p);             // the block whose payload is p
uint32_t heap_block_size(void* p);             // its size word's size (poisoned for others in sanitized builds)
