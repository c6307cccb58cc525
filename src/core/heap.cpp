#include "core/heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// In the AddressSanitizer build (clang's), what the game has not been handed
// is poisoned: free and deferred blocks, the slack past a request, the size
// words and the arena's header. A write past a block, or into one freed, then
// shows where it happens, as it does for the C library's blocks; the arena is
// one block of the C library's, and a link or size word overwritten here would
// otherwise send a later allocation's writes anywhere within reach of its
// 32-bit offsets. This file's own accesses are not checked.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define HEAP_POISONS 1
#pragma clang attribute push(__attribute__((no_sanitize("address"))), apply_to = function)
#endif
#endif
#ifndef HEAP_POISONS
#define ASAN_POISON_MEMORY_REGION(a, n) ((void)(a), (void)(n))
#define ASAN_UNPOISON_MEMORY_REGION(a, n) ((void)(a), (void)(n))
#endif

HeapArena* heap_arena_list = nullptr;
HeapArena* main_heap = nullptr;
HeapArena* sound_heap = nullptr;

namespace {

// The arena's total size is a 32-bit signed word.
constexpr uint64_t HEAP_MAX_TOTAL = 0x7FFFFFF8;
// Larger requests cannot fit any arena; clamped so that the rounding cannot wrap.
constexpr uint32_t HEAP_MAX_NEED = 0xFFFFFFF8;

uint8_t* base_of(HeapArena* arena) { return reinterpret_cast<uint8_t*>(arena); }

HeapBlock* block_at(HeapArena* arena, uint32_t offset) {
    return offset ? reinterpret_cast<HeapBlock*>(base_of(arena) + offset) : nullptr;
}

uint32_t offset_of(HeapArena* arena, const HeapBlock* block) {
    return block ? uint32_t(reinterpret_cast<const uint8_t*>(block) - base_of(arena)) : 0;
}

uint32_t block_size(const HeapBlock* block) { return block->size & ~uint32_t(7); }

uint32_t area_end(const HeapArena* arena) { return uint32_t(arena->total_size); }

void set_last_word(HeapBlock* block, uint32_t size) {
    std::memcpy(reinterpret_cast<uint8_t*>(block) + size - 4, &size, 4);
}

// The block just after `block`, when it lies inside the arena and looks like a block.
HeapBlock* block_after(HeapArena* arena, HeapBlock* block) {
    uint32_t off = offset_of(arena, block) + block_size(block);
    if (off + 4 > area_end(arena)) return nullptr;
    HeapBlock* after = block_at(arena, off);
    return block_size(after) >= 16 ? after : nullptr;
}

void bin_push(HeapArena* arena, uint32_t bin, HeapBlock* block) {
    uint32_t off = offset_of(arena, block);
    block->next = arena->bins[bin];
    block->prev = 0;
    if (HeapBlock* head = block_at(arena, arena->bins[bin])) head->prev = off;
    arena->bins[bin] = off;
}

void bin_unlink(HeapArena* arena, uint32_t bin, HeapBlock* block) {
    uint32_t off = offset_of(arena, block);
    if (arena->bins[bin] == off) {
        arena->bins[bin] = block->next;
    } else if (HeapBlock* prev = block_at(arena, block->prev)) {
        prev->next = block->next;
    }
    if (HeapBlock* next = block_at(arena, block->next)) next->prev = block->prev;
    block->next = 0;
    block->prev = 0;
}

HeapBlock* bin_pop(HeapArena* arena, uint32_t bin) {
    HeapBlock* head = block_at(arena, arena->bins[bin]);
    if (head) bin_unlink(arena, bin, head);
    return head;
}

// A block leaving the deferred list without serving the request becomes free.
void file_free_block(HeapArena* arena, HeapBlock* block) {
    uint32_t size = block_size(block);
    bin_push(arena, heap_bin_index(size), block);
    if (HeapBlock* after = block_after(arena, block)) after->size &= ~HEAP_PREV_IN_USE;
    set_last_word(block, size);
}

}  // namespace

uint32_t heap_round_size(uint32_t size) {
    uint32_t s = size < 16 ? 16 : size;
    s = (s + 7) & ~uint32_t(7);
    if (s < 32) s = 32;
    if (s <= 512) return s;
    // The steps below round the requested size; the ranges are tested on s.
    if (s < 2048) return (size + 63) & ~uint32_t(63);
    if (s < 11264) return (size + 511) & ~uint32_t(511);
    if (s < 64512) return 11264 + ((size - 11264 + 4095) & ~uint32_t(4095));
    if (s < 261120) return 64512 + ((size - 64512 + 32767) & ~uint32_t(32767));
    if (s < HEAP_LARGE_BLOCK) return 261120 + ((size - 261120 + 262143) & ~uint32_t(262143));
    return s;
}

uint32_t heap_bin_index(uint32_t s) {
    if (s <= 512) return s / 8;
    if (s < 2048) return (s - 512) / 64 + 64;
    if (s < 11264) return (s - 2048) / 512 + 88;
    if (s < 64512) return (s - 11264) / 4096 + 106;
    if (s < 261120) return (s - 64512) / 32768 + 119;
    if (s < HEAP_LARGE_BLOCK) return (s - 261120) / 262144 + 125;
    return HEAP_BIN_LARGE;
}

uint8_t* heap_area(HeapArena* arena) { return base_of(arena) + HEAP_AREA_OFFSET; }

uint32_t heap_area_size(const HeapArena* arena) { return uint32_t(arena->total_size) - HEAP_AREA_OFFSET; }

HeapBlock* heap_block_of(void* p) { return reinterpret_cast<HeapBlock*>(static_cast<uint8_t*>(p) - 4); }

uint32_t heap_block_size(void* p) { return block_size(heap_block_of(p)); }

HeapArena* heap_create(uint32_t size) {
    uint64_t area = (uint64_t(size) + 7) & ~uint64_t(7);
    if (area < HEAP_MIN_AREA) area = HEAP_MIN_AREA;
    uint64_t total = area + HEAP_AREA_OFFSET;
    void* mem = nullptr;
    if (total > HEAP_MAX_TOTAL || posix_memalign(&mem, 16, total) != 0) mem = nullptr;
    if (!mem) {
        // Nothing of the game can run without its arenas.
        std::fprintf(stderr, "heap_create: cannot allocate %llu bytes\n", static_cast<unsigned long long>(total));
        std::exit(1);
    }
    // Only the header is cleared: the block area is one free block whose first
    // and last words are written below, and no block is handed out cleared, so
    // the rest of the system's pages stay untouched until they are used.
    std::memset(mem, 0, sizeof(HeapArena));
    HeapArena* arena = static_cast<HeapArena*>(mem);
    arena->total_size = int32_t(total);

    HeapBlock* whole = block_at(arena, HEAP_AREA_OFFSET);
    whole->size = uint32_t(area) | HEAP_PREV_IN_USE;
    set_last_word(whole, uint32_t(area));
    bin_push(arena, HEAP_BIN_LARGE, whole);
    ASAN_POISON_MEMORY_REGION(heap_area(arena), size_t(area));

    arena->next = heap_arena_list;
    arena->prev = nullptr;
    if (heap_arena_list) heap_arena_list->prev = arena;
    heap_arena_list = arena;
    return arena;
}

void heap_destroy(HeapArena* arena) {
    if (!arena) return;
    if (arena->prev) arena->prev->next = arena->next;
    else heap_arena_list = arena->next;
    if (arena->next) arena->next->prev = arena->prev;
    if (main_heap == arena) main_heap = nullptr;
    if (sound_heap == arena) sound_heap = nullptr;
    ASAN_UNPOISON_MEMORY_REGION(arena, size_t(uint32_t(arena->total_size)));
    std::free(arena);
}

void heap_reset_all() {
    while (heap_arena_list) heap_destroy(heap_arena_list);
    main_heap = nullptr;
    sound_heap = nullptr;
}

HeapBlock* heap_coalesce_back(HeapArena* arena, HeapBlock* block) {
    while (!(block->size & HEAP_PREV_IN_USE)) {
        uint32_t prev_size;
        std::memcpy(&prev_size, reinterpret_cast<uint8_t*>(block) - 4, 4);
        HeapBlock* prev = reinterpret_cast<HeapBlock*>(reinterpret_cast<uint8_t*>(block) - prev_size);
        uint32_t old_size = block_size(prev);
        prev->size += block_size(block);
        bin_unlink(arena, heap_bin_index(old_size), prev);
        block = prev;
    }
    return block;
}

void heap_split_block(HeapArena* arena, uint32_t size, HeapBlock* block) {
    uint32_t rest = block_size(block) - size;
    if (rest <= 16) {
        if (HeapBlock* after = block_after(arena, block)) after->size |= HEAP_PREV_IN_USE;
        return;
    }
    block->size = size | (block->size & 7);
    HeapBlock* tail = block_at(arena, offset_of(arena, block) + size);
    tail->size = rest | HEAP_PREV_IN_USE;
    bin_push(arena, heap_bin_index(rest), tail);
    if (HeapBlock* after = block_after(arena, tail)) after->size &= ~HEAP_PREV_IN_USE;
    set_last_word(tail, rest);
}

HeapBlock* heap_take_from_bins(HeapArena* arena, uint32_t size) {
    uint32_t own = heap_bin_index(size);
    HeapBlock* block = nullptr;
    // Bin 0 holds blocks of any large size: only a first-fit walk can serve from it.
    if (own != HEAP_BIN_LARGE) {
        if (arena->bins[own]) {
            block = block_at(arena, arena->bins[own]);
        } else if (size <= 512) {
            for (uint32_t b = own + 1; b <= 63 && !block; b++) block = block_at(arena, arena->bins[b]);
            for (uint32_t b = 64; b <= 127 && !block; b++) block = block_at(arena, arena->bins[b]);
        } else {
            for (uint32_t b = own + 1; b <= 127 && !block; b++) block = block_at(arena, arena->bins[b]);
        }
    }
    uint32_t bin = own;
    if (block) {
        bin = heap_bin_index(block_size(block));
    } else {
        bin = HEAP_BIN_LARGE;
        for (HeapBlock* b = block_at(arena, arena->bins[HEAP_BIN_LARGE]); b; b = block_at(arena, b->next)) {
            if (block_size(b) >= size) {
                block = b;
                break;
            }
        }
        if (!block) return nullptr;
    }
    bin_unlink(arena, bin, block);
    block = heap_coalesce_back(arena, block);
    heap_split_block(arena, size, block);
    return block;
}

void* heap_alloc(HeapArena* arena, uint32_t n) {
    uint32_t need = n > HEAP_MAX_NEED - 4 ? HEAP_MAX_NEED : n + 4;
    uint32_t s = heap_round_size(need);

    // Every deferred block is settled now; the first one large enough serves the request.
    HeapBlock* served = nullptr;
    while (HeapBlock* block = bin_pop(arena, HEAP_BIN_DEFERRED)) {
        if (!served && block_size(block) >= s) {
            served = heap_coalesce_back(arena, block);
            heap_split_block(arena, s, served);
        } else {
            file_free_block(arena, heap_coalesce_back(arena, block));
        }
    }
    if (!served) served = heap_take_from_bins(arena, s);
    if (!served) return nullptr;
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(served) + 4, n);
    return reinterpret_cast<uint8_t*>(served) + 4;
}

void heap_free_into(HeapArena* arena, void* p) {
    if (!p) return;
    HeapBlock* block = heap_block_of(p);
    ASAN_POISON_MEMORY_REGION(p, block_size(block) - 4);
    bin_push(arena, HEAP_BIN_DEFERRED, block);
}

void heap_free(void* p) { heap_free_into(main_heap, p); }

#ifdef HEAP_POISONS
#pragma clang attribute pop
#endif
