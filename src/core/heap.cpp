#include "core/heap.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pages.h"

// In the AddressSanitizer build (clang's), what the game has not been handed
// is poisoned: the arena's header, free, deferred and quarantined blocks, the
// slack past a request and the size words. A write past a block, into one
// freed, or into the header then shows where it happens, as it does for the C
// library's blocks; the arena is one block of the C library's, and a link or
// size word overwritten here would otherwise send a later allocation's writes
// anywhere within reach of its 32-bit offsets. This file's own accesses are not
// checked.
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

// Checked builds (VT_HEAP_CHECK) also refuse a bad free on the spot: a pointer
// of no arena, of another arena than the one it is freed into, one that does
// not start a block handed out, or a block already freed (deferred, in the
// quarantine, or filed). A failed check prints one line naming it and aborts.
// A freed block then waits in its arena's quarantine, a fixed ring of the
// oldest frees, before it goes on the deferred list: the next request cannot
// take it at once, so a write through a stale pointer lands in a block nobody
// owns. The quarantined payload is filled with a pattern (and poisoned where
// AddressSanitizer runs, which then reports the write itself); the pattern is
// checked when the block leaves, which catches a write that no sanitizer saw.
// A request that fails while blocks of its arena sit in quarantine lets them
// all go and is tried again. That cannot move a block still handed out, which
// the quarantine may have put elsewhere than the plain build would: a request
// can still fail here that the plain build serves (or the other way round).
// So that such a failure is never taken for the game's, each arena also runs
// the plain build's algorithm on a layout of its own (block words only, in
// pages of its own beside the arena), fed the same requests and frees, and a
// request whose answer differs there says so on stderr.
//
// The checks' state lives past the arena's end in the same system block: the
// quarantine ring and two bitmaps of 8-byte steps of the block area, one for
// the starts of blocks handed out, one for starts freed since (cleared again
// when a block handed out covers them). The header and the block area are laid
// out as in the plain build.
#ifdef VT_HEAP_CHECK
constexpr bool HEAP_CHECKED = true;
#else
constexpr bool HEAP_CHECKED = false;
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

// ---- checked builds ----

constexpr uint8_t FREED_PATTERN = 0xDB;

std::atomic<uint32_t> quarantine_blocks{HEAP_QUARANTINE_BLOCKS};

struct QuarantineSlot {
    uint32_t offset;  // the block's, from the arena start
    uint32_t size;
};

// Past the arena's end (8-byte aligned), then the two bitmaps.
struct HeapCheck {
    uint32_t first;  // ring index of the oldest block
    uint32_t count;
    uint32_t bytes;  // their sizes added up
    uint32_t max_bytes;
    HeapArena* plain;         // the same requests and frees as the plain build lays them out
    uint32_t* plain_offsets;  // by 8-byte step of the block area: the offset in `plain` of the
                              // block handed out there (0: the plain build failed it)
    QuarantineSlot ring[HEAP_QUARANTINE_BLOCKS];
};

uint64_t check_offset(uint64_t total) { return (total + 7) & ~uint64_t(7); }
// The plain layout's pages: its arena, then from check_offset its offsets.
uint64_t plain_bytes(uint64_t total) {
    return check_offset(total) + (total - HEAP_AREA_OFFSET) / 8 * sizeof(uint32_t);
}
uint32_t bitmap_words(uint64_t area) { return uint32_t((area / 8 + 63) / 64); }
uint64_t check_bytes(uint64_t area) { return sizeof(HeapCheck) + 2 * uint64_t(bitmap_words(area)) * 8; }
// What the system block holds past the arena's end.
uint64_t check_extra(uint64_t total) {
    return HEAP_CHECKED ? check_offset(total) - total + check_bytes(total - HEAP_AREA_OFFSET) : 0;
}

HeapCheck* check_of(HeapArena* arena) {
    return reinterpret_cast<HeapCheck*>(base_of(arena) + check_offset(area_end(arena)));
}
uint64_t* live_bits(HeapArena* arena) { return reinterpret_cast<uint64_t*>(check_of(arena) + 1); }
uint64_t* freed_bits(HeapArena* arena) { return live_bits(arena) + bitmap_words(heap_area_size(arena)); }

bool bit(const uint64_t* bits, uint32_t i) { return (bits[i / 64] >> (i % 64)) & 1; }
void set_bit(uint64_t* bits, uint32_t i) { bits[i / 64] |= uint64_t(1) << (i % 64); }
void clear_bit(uint64_t* bits, uint32_t i) { bits[i / 64] &= ~(uint64_t(1) << (i % 64)); }

void clear_bits(uint64_t* bits, uint32_t from, uint32_t count) {
    uint32_t end = from + count;
    for (uint32_t i = from; i < end && i % 64; i++) clear_bit(bits, i);
    uint32_t i = (from + 63) & ~uint32_t(63);
    for (; i + 64 <= end; i += 64) bits[i / 64] = 0;
    for (; i < end; i++) clear_bit(bits, i);
}

// The 8-byte step of the block area where a block starts.
uint32_t step_of(HeapArena* arena, const HeapBlock* block) {
    return (offset_of(arena, block) - HEAP_AREA_OFFSET) / 8;
}

[[noreturn]] void check_failed(const char* what, const void* p) {
    std::fprintf(stderr, "heap check: %s: %p\n", what, p);
    std::fflush(stderr);
    std::abort();
}

HeapArena* arena_holding(const void* p) {
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    for (HeapArena* a = heap_arena_list; a; a = a->next) {
        uintptr_t start = reinterpret_cast<uintptr_t>(heap_area(a));
        if (at >= start + 4 && at < reinterpret_cast<uintptr_t>(a) + area_end(a)) return a;
    }
    return nullptr;
}

// Every check on a free; the block's start becomes a freed one.
void check_free(HeapArena* arena, void* p) {
    HeapArena* holder = arena_holding(p);
    if (!holder) check_failed("free of a pointer in no arena", p);
    if (holder != arena) check_failed("free into another arena than the pointer's", p);
    uint32_t off = offset_of(arena, heap_block_of(p)) - HEAP_AREA_OFFSET;
    if (off % 8) check_failed("free of a misaligned pointer", p);
    uint32_t step = off / 8;
    if (!bit(live_bits(arena), step)) {
        if (bit(freed_bits(arena), step)) check_failed("double free", p);
        check_failed("free of a pointer that starts no block handed out", p);
    }
    clear_bit(live_bits(arena), step);
    set_bit(freed_bits(arena), step);
}

void note_handed_out(HeapArena* arena, HeapBlock* block) {
    uint32_t step = step_of(arena, block);
    clear_bits(freed_bits(arena), step, block_size(block) / 8);
    set_bit(live_bits(arena), step);
}

// A quarantined payload must still hold the pattern when it leaves.
void verify_pattern(HeapArena* arena, HeapBlock* block) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(block) + 4;
    uint32_t n = block_size(block) - 4;
    uint64_t word;
    std::memset(&word, FREED_PATTERN, 8);
    uint32_t i = 0;
    for (uint64_t w; i + 8 <= n; i += 8) {
        std::memcpy(&w, p + i, 8);
        if (w != word) break;
    }
    for (; i < n; i++) {
        if (p[i] != FREED_PATTERN) {
            std::fprintf(stderr,
                         "heap check: freed block written: %p (%u bytes, arena %p) at offset %u: 0x%02x\n",
                         static_cast<const void*>(p), n, static_cast<void*>(arena), i, p[i]);
            std::fflush(stderr);
            std::abort();
        }
    }
}

// The oldest quarantined block goes on the deferred list.
void quarantine_release_oldest(HeapArena* arena) {
    HeapCheck* q = check_of(arena);
    QuarantineSlot slot = q->ring[q->first];
    q->first = (q->first + 1) % HEAP_QUARANTINE_BLOCKS;
    q->count--;
    q->bytes -= slot.size;
    HeapBlock* block = block_at(arena, slot.offset);
    verify_pattern(arena, block);
    bin_push(arena, HEAP_BIN_DEFERRED, block);
}

// The quarantined blocks of an arena about to go: nothing may have written them.
void quarantine_verify_all(HeapArena* arena) {
    HeapCheck* q = check_of(arena);
    for (uint32_t i = 0; i < q->count; i++) {
        verify_pattern(arena, block_at(arena, q->ring[(q->first + i) % HEAP_QUARANTINE_BLOCKS].offset));
    }
}

// True when something was let go.
bool quarantine_release_all(HeapArena* arena) {
    if (!HEAP_CHECKED || !check_of(arena)->count) return false;
    while (check_of(arena)->count) quarantine_release_oldest(arena);
    return true;
}

// Keeps a freed (and already poisoned) block back from the deferred list; false
// when it goes there now.
bool quarantine_hold(HeapArena* arena, HeapBlock* block) {
    if (!HEAP_CHECKED) return false;
    HeapCheck* q = check_of(arena);
    uint32_t limit = quarantine_blocks.load(std::memory_order_relaxed);
    uint32_t size = block_size(block);
    if (!limit || size > q->max_bytes) return false;
    while (q->count && (q->count >= limit || q->bytes + size > q->max_bytes)) quarantine_release_oldest(arena);
    // The libc fill is checked against the poison: unpoisoned around it.
    uint8_t* payload = reinterpret_cast<uint8_t*>(block) + 4;
    ASAN_UNPOISON_MEMORY_REGION(payload, size - 4);
    std::memset(payload, FREED_PATTERN, size - 4);
    ASAN_POISON_MEMORY_REGION(payload, size - 4);
    q->ring[(q->first + q->count) % HEAP_QUARANTINE_BLOCKS] = QuarantineSlot{offset_of(arena, block), size};
    q->count++;
    q->bytes += size;
    return true;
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

namespace {

// Nothing of the game can run without its arenas.
[[noreturn]] void out_of_memory(uint64_t bytes) {
    std::fprintf(stderr, "heap_create: cannot allocate %llu bytes\n", static_cast<unsigned long long>(bytes));
    std::exit(1);
}

// An arena of total bytes in mem whose block area is one free block; on no list.
HeapArena* arena_in(void* mem, uint64_t total) {
    // Only the header is cleared: the block area is one free block whose first
    // and last words are written below, and no block is handed out cleared, so
    // the rest of the system's pages stay untouched until they are used.
    std::memset(mem, 0, sizeof(HeapArena));
    HeapArena* arena = static_cast<HeapArena*>(mem);
    arena->total_size = int32_t(total);
    HeapBlock* whole = block_at(arena, HEAP_AREA_OFFSET);
    uint32_t area = uint32_t(total - HEAP_AREA_OFFSET);
    whole->size = area | HEAP_PREV_IN_USE;
    set_last_word(whole, area);
    bin_push(arena, HEAP_BIN_LARGE, whole);
    return arena;
}

}  // namespace

HeapArena* heap_create(uint32_t size) {
    uint64_t area = (uint64_t(size) + 7) & ~uint64_t(7);
    if (area < HEAP_MIN_AREA) area = HEAP_MIN_AREA;
    uint64_t total = area + HEAP_AREA_OFFSET;
    // Checked builds keep the checks' state past the arena's end.
    uint64_t extra = check_extra(total);
    void* mem = nullptr;
    if (total > HEAP_MAX_TOTAL || posix_memalign(&mem, 16, total + extra) != 0) out_of_memory(total);
    HeapArena* arena = arena_in(mem, total);
    if (HEAP_CHECKED) {
        HeapCheck* q = check_of(arena);
        std::memset(q, 0, size_t(check_bytes(area)));
        q->max_bytes = uint32_t(area / 8);
        // The plain layout is no game memory: pages that only its words take up.
        void* plain = pages_map(plain_bytes(total));
        if (!plain) out_of_memory(plain_bytes(total));
        q->plain = arena_in(plain, total);
        q->plain_offsets = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(plain) + check_offset(total));
    }

    arena->next = heap_arena_list;
    arena->prev = nullptr;
    if (heap_arena_list) heap_arena_list->prev = arena;
    heap_arena_list = arena;
    ASAN_POISON_MEMORY_REGION(arena, size_t(total + extra));
    return arena;
}

void heap_destroy(HeapArena* arena) {
    if (!arena) return;
    if (arena->prev) arena->prev->next = arena->next;
    else heap_arena_list = arena->next;
    if (arena->next) arena->next->prev = arena->prev;
    if (main_heap == arena) main_heap = nullptr;
    if (sound_heap == arena) sound_heap = nullptr;
    uint64_t total = uint32_t(arena->total_size);
    if (HEAP_CHECKED) {
        quarantine_verify_all(arena);
        pages_unmap(check_of(arena)->plain, plain_bytes(total));
    }
    ASAN_UNPOISON_MEMORY_REGION(arena, size_t(total + check_extra(total)));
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

namespace {

HeapBlock* alloc_block(HeapArena* arena, uint32_t s) {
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
    return served;
}

// The plain build's answer to the request just answered with served (null: it
// failed). Where the two differ, the line says which build failed it.
void plain_alloc(HeapArena* arena, uint32_t n, uint32_t s, HeapBlock* served) {
    HeapCheck* q = check_of(arena);
    HeapBlock* plain = alloc_block(q->plain, s);
    if (served) q->plain_offsets[step_of(arena, served)] = offset_of(q->plain, plain);
    if (served && !plain) {
        std::fprintf(stderr,
                     "heap check: a request of %u bytes is served in arena %p in this checked build only "
                     "(the quarantine moved the blocks in use): the plain build fails it\n",
                     n, static_cast<void*>(arena));
    } else if (!served && plain) {
        // The game goes on without the block, so the plain layout does too.
        bin_push(q->plain, HEAP_BIN_DEFERRED, plain);
        std::fprintf(stderr,
                     "heap check: a request of %u bytes fails in arena %p in this checked build only "
                     "(the quarantine moved the blocks in use): the plain build serves it\n",
                     n, static_cast<void*>(arena));
    }
}

void plain_free(HeapArena* arena, HeapBlock* block) {
    HeapCheck* q = check_of(arena);
    uint32_t plain = q->plain_offsets[step_of(arena, block)];
    if (plain) bin_push(q->plain, HEAP_BIN_DEFERRED, block_at(q->plain, plain));
}

}  // namespace

void* heap_alloc(HeapArena* arena, uint32_t n) {
    uint32_t need = n > HEAP_MAX_NEED - 4 ? HEAP_MAX_NEED : n + 4;
    uint32_t s = heap_round_size(need);

    HeapBlock* served = alloc_block(arena, s);
    if (!served && quarantine_release_all(arena)) served = alloc_block(arena, s);
    if (HEAP_CHECKED) plain_alloc(arena, n, s, served);
    if (!served) return nullptr;
    if (HEAP_CHECKED) note_handed_out(arena, served);
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(served) + 4, n);
    return reinterpret_cast<uint8_t*>(served) + 4;
}

void heap_free_into(HeapArena* arena, void* p) {
    if (!p) return;
    HeapBlock* block = heap_block_of(p);
    if (HEAP_CHECKED) {
        check_free(arena, p);
        plain_free(arena, block);
    }
    ASAN_POISON_MEMORY_REGION(p, block_size(block) - 4);
    if (quarantine_hold(arena, block)) return;
    bin_push(arena, HEAP_BIN_DEFERRED, block);
}

void heap_free(void* p) { heap_free_into(main_heap, p); }

bool heap_checked() { return HEAP_CHECKED; }

void heap_set_quarantine_blocks(uint32_t blocks) {
    quarantine_blocks.store(blocks < HEAP_QUARANTINE_BLOCKS ? blocks : HEAP_QUARANTINE_BLOCKS,
                            std::memory_order_relaxed);
}

uint32_t heap_quarantine_bytes(HeapArena* arena) { return HEAP_CHECKED ? check_of(arena)->bytes : 0; }

#ifdef HEAP_POISONS
#pragma clang attribute pop
#endif
