#include "core/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <random>
#include <set>
#include <vector>

#include <unistd.h>

#include "support/sanitizers.h"

// Writes through a stale pointer as the game would: checked by AddressSanitizer,
// unlike the cases below.
[[gnu::noinline]] void game_write(void* p, size_t at, uint8_t v) { static_cast<volatile uint8_t*>(p)[at] = v; }

// These cases read the arena's header, size words and links, which the
// sanitized build keeps poisoned for everyone but the allocator (what they hand
// to the test framework's checks is read here, as a value).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("address"))), apply_to = function)
#endif

namespace {

// The block algorithm as the game's plain build runs it: in checked builds the
// frees are still checked, but go straight to the deferred list.
class HeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap_reset_all();
        heap_set_quarantine_blocks(0);
    }
    void TearDown() override {
        heap_reset_all();
        heap_set_quarantine_blocks(HEAP_QUARANTINE_BLOCKS);
    }
};

uint32_t size_of(const HeapBlock* b) { return b->size & ~uint32_t(7); }
bool prev_in_use(const HeapBlock* b) { return (b->size & HEAP_PREV_IN_USE) != 0; }

uint32_t offset_in(HeapArena* a, const void* p) {
    return uint32_t(static_cast<const uint8_t*>(p) - reinterpret_cast<uint8_t*>(a));
}

HeapBlock* block_at(HeapArena* a, uint32_t off) {
    return off ? reinterpret_cast<HeapBlock*>(reinterpret_cast<uint8_t*>(a) + off) : nullptr;
}

HeapBlock* after(HeapBlock* b) { return reinterpret_cast<HeapBlock*>(reinterpret_cast<uint8_t*>(b) + size_of(b)); }

// The arena's bytes, read one at a time: the C library's copies and compares
// would check them against the poison.
std::vector<uint8_t> arena_bytes(HeapArena* a) {
    std::vector<uint8_t> out(uint32_t(a->total_size));
    const volatile uint8_t* from = reinterpret_cast<const volatile uint8_t*>(a);
    for (size_t i = 0; i < out.size(); i++) out[i] = from[i];
    return out;
}

uint32_t last_word(const HeapBlock* b) {
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(b) + size_of(b) - 4, 4);
    return w;
}

std::vector<HeapBlock*> bin_list(HeapArena* a, uint32_t bin) {
    std::vector<HeapBlock*> out;
    for (HeapBlock* b = block_at(a, a->bins[bin]); b; b = block_at(a, b->next)) out.push_back(b);
    return out;
}

// Walks the whole block area and checks what every allocation relies on: blocks
// tile the area exactly, every binned block sits in the bin of its size with its
// size in its last word and a clear previous-in-use bit after it, list links agree
// both ways, and every other block is seen as in use by its successor.
void expect_consistent(HeapArena* a) {
    std::map<uint32_t, uint32_t> binned;  // offset -> bin
    for (uint32_t bin = 0; bin < HEAP_BIN_COUNT; bin++) {
        uint32_t prev = 0;
        for (HeapBlock* b = block_at(a, a->bins[bin]); b; b = block_at(a, b->next)) {
            ASSERT_EQ(uint32_t(b->prev), prev) << "bin " << bin;
            prev = offset_in(a, b);
            if (bin != HEAP_BIN_DEFERRED) binned[prev] = bin;
        }
    }
    uint32_t off = HEAP_AREA_OFFSET;
    uint32_t end = uint32_t(a->total_size);
    bool prev_free = false;
    while (off < end) {
        HeapBlock* b = block_at(a, off);
        uint32_t size = size_of(b);
        ASSERT_GE(size, 16u) << "at " << off;
        ASSERT_LE(off + size, end) << "at " << off;
        EXPECT_EQ(prev_in_use(b), !prev_free) << "at " << off;
        auto it = binned.find(off);
        prev_free = it != binned.end();
        if (prev_free) {
            EXPECT_EQ(it->second, heap_bin_index(size)) << "at " << off;
            EXPECT_EQ(last_word(b), size) << "at " << off;
            binned.erase(it);
        }
        off += size;
    }
    EXPECT_EQ(off, end);
    EXPECT_TRUE(binned.empty()) << "binned blocks outside the block walk";
}

TEST_F(HeapTest, CreateMakesOneFreeBlockOfTheRoundedArea) {
    HeapArena* a = heap_create(1000);
    EXPECT_EQ(heap_area_size(a), 1048576u);
    EXPECT_EQ(uint32_t(a->total_size), 1048576u + HEAP_AREA_OFFSET);
    HeapBlock* whole = block_at(a, a->bins[HEAP_BIN_LARGE]);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(whole), heap_area(a));
    EXPECT_EQ(uint32_t(whole->size), 1048576u | HEAP_PREV_IN_USE);
    EXPECT_EQ(last_word(whole), 1048576u);
    for (uint32_t bin = 1; bin < HEAP_BIN_COUNT; bin++) EXPECT_EQ(uint32_t(a->bins[bin]), 0u);

    // Above 1 MB the size is only rounded up to 8.
    HeapArena* b = heap_create(2 * 1048576 + 3);
    EXPECT_EQ(heap_area_size(b), 2u * 1048576 + 8);
    expect_consistent(b);

    // Newest first.
    EXPECT_EQ(heap_arena_list, b);
    EXPECT_EQ(static_cast<HeapArena*>(b->next), a);
    EXPECT_EQ(static_cast<HeapArena*>(a->prev), b);
}

// Resident bytes of this process, from /proc/self/statm.
uint64_t resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int got = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

TEST_F(HeapTest, CreateLeavesTheBlockAreaUntouched) {
    // The block area is one free block: only its first and last words are
    // written, so the system's pages stay unused until blocks are handed out.
    const uint64_t before = resident_bytes();
    ASSERT_NE(before, 0u) << "no /proc/self/statm";
    HeapArena* a = heap_create(HEAP_MAIN_SIZE);
    const uint64_t after = resident_bytes();
    // The sanitized build's poison over the area takes one shadow byte for eight.
    const uint64_t shadow = address_sanitized() ? uint64_t(HEAP_MAIN_SIZE) / 8 : 0;
    EXPECT_LT(after > before ? after - before : 0, uint64_t(HEAP_MAIN_SIZE) / 8 + shadow)
        << "resident before " << before << ", after " << after;
    // The memory that was never touched is still the arena's to hand out.
    uint8_t* p = static_cast<uint8_t*>(heap_alloc(a, 64u << 20));
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    p[(64u << 20) - 1] = 2;
    expect_consistent(a);
}

TEST_F(HeapTest, DestroyUnlinksAndForgetsTheNamedArenas) {
    HeapArena* a = heap_create(0);
    HeapArena* b = heap_create(0);
    HeapArena* c = heap_create(0);
    main_heap = b;
    sound_heap = c;
    heap_destroy(b);
    EXPECT_EQ(main_heap, nullptr);
    EXPECT_EQ(heap_arena_list, c);
    EXPECT_EQ(static_cast<HeapArena*>(c->next), a);
    EXPECT_EQ(static_cast<HeapArena*>(a->prev), c);
    heap_destroy(c);
    EXPECT_EQ(sound_heap, nullptr);
    EXPECT_EQ(heap_arena_list, a);
    EXPECT_EQ(static_cast<HeapArena*>(a->prev), nullptr);
}

TEST_F(HeapTest, CreateThatCannotGetItsMemoryEndsTheProgram) {
    EXPECT_EXIT(heap_create(0xFFFFFFFFu), ::testing::ExitedWithCode(1), "heap_create: cannot allocate");
}

// Request n -> block size: both the rounding alone and a real allocation.
TEST_F(HeapTest, RequestsRoundToTheirBlockSizes) {
    struct Case {
        uint32_t n, block;
    };
    const Case cases[] = {
        {0, 32},         {1, 32},           {28, 32},          {29, 40},           {36, 40},
        {37, 48},        {500, 504},        {508, 512},        {509, 576},         {572, 576},
        {573, 640},      {2043, 2048},      {2044, 2048},      {2045, 2560},       {11259, 11264},
        {11260, 11264},  {11261, 15360},    {64507, 64512},    {64508, 64512},     {64509, 97280},
        {261116, 261120}, {261117, 523264}, {1047540, 1047552}, {1047548, 1047552}, {1047549, 1047560},
        {3000000, 3000008},
    };
    HeapArena* a = heap_create(8u * 1048576);
    for (const Case& c : cases) {
        EXPECT_EQ(heap_round_size(c.n + 4), c.block) << "request " << c.n;
        void* p = heap_alloc(a, c.n);
        ASSERT_NE(p, nullptr) << "request " << c.n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << "request " << c.n;
        EXPECT_EQ(size_of(heap_block_of(p)), c.block) << "request " << c.n;
        std::memset(p, 0xAB, c.n);
    }
    expect_consistent(a);
}

TEST_F(HeapTest, BinTableBoundaries) {
    struct Case {
        uint32_t size, bin;
    };
    const Case cases[] = {
        {32, 4},       {40, 5},       {512, 64},     {513, 64},     {575, 64},     {576, 65},
        {2047, 87},    {2048, 88},    {2559, 88},    {2560, 89},    {11263, 105},  {11264, 106},
        {15360, 107},  {64511, 118},  {64512, 119},  {97280, 120},  {261119, 124}, {261120, 125},
        {523264, 126}, {1047551, 127}, {1047552, 0}, {64 << 20, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(heap_bin_index(c.size), c.bin) << "size " << c.size;
}

// Every block in a request's own bin must be large enough for it, so a rounded
// request has to be the smallest size of its bin.
TEST_F(HeapTest, EveryRoundedRequestIsTheSmallestSizeOfItsBin) {
    uint32_t prev_s = 0;
    for (uint32_t need = 0; need <= HEAP_LARGE_BLOCK + 64; need++) {
        uint32_t s = heap_round_size(need);
        ASSERT_GE(s, need);
        ASSERT_EQ(s % 8, 0u);
        ASSERT_GE(s, prev_s);
        prev_s = s;
        uint32_t bin = heap_bin_index(s);
        if (bin == HEAP_BIN_LARGE || s == 32) continue;
        ASSERT_LT(heap_bin_index(s - 8), bin) << "need " << need << " rounds to " << s;
    }
}

TEST_F(HeapTest, FreedBlockIsHandedBackToTheNextRequestOfItsSize) {
    main_heap = heap_create(0);
    void* keep = heap_alloc(main_heap, 100);
    void* p = heap_alloc(main_heap, 100);
    heap_free(p);
    heap_free(nullptr);
    EXPECT_EQ(bin_list(main_heap, HEAP_BIN_DEFERRED), std::vector<HeapBlock*>{heap_block_of(p)});
    // Still in use as far as its neighbour can tell.
    EXPECT_TRUE(prev_in_use(after(heap_block_of(p))));
    EXPECT_EQ(heap_alloc(main_heap, 100), p);
    EXPECT_EQ(uint32_t(main_heap->bins[HEAP_BIN_DEFERRED]), 0u);
    expect_consistent(main_heap);

    // The same through another arena's deferred list; the main arena is untouched.
    HeapArena* other = heap_create(0);
    void* q = heap_alloc(other, 40);
    heap_free_into(other, q);
    EXPECT_EQ(uint32_t(main_heap->bins[HEAP_BIN_DEFERRED]), 0u);
    EXPECT_EQ(heap_alloc(other, 40), q);
    EXPECT_NE(keep, nullptr);
}

TEST_F(HeapTest, NeighboursFreedTogetherAreFiledApartThenMergedWhenTaken) {
    HeapArena* h = heap_create(0);
    void* a = heap_alloc(h, 24);  // 32-byte blocks
    void* b = heap_alloc(h, 24);
    void* c = heap_alloc(h, 56);  // a 64-byte block: alone in its bin
    void* guard = heap_alloc(h, 24);
    HeapBlock* ba = heap_block_of(a);
    HeapBlock* bb = heap_block_of(b);
    HeapBlock* bc = heap_block_of(c);
    HeapBlock* bg = heap_block_of(guard);
    heap_free_into(h, a);
    heap_free_into(h, b);
    heap_free_into(h, c);
    EXPECT_EQ(bin_list(h, HEAP_BIN_DEFERRED), (std::vector<HeapBlock*>{bc, bb, ba}));

    // None of them can serve 200 bytes: all three are filed, C first.
    void* big = heap_alloc(h, 200);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(big, guard);
    EXPECT_EQ(bin_list(h, 4), (std::vector<HeapBlock*>{ba, bb}));
    EXPECT_EQ(bin_list(h, 8), std::vector<HeapBlock*>{bc});
    EXPECT_TRUE(prev_in_use(ba));
    EXPECT_FALSE(prev_in_use(bb));
    EXPECT_FALSE(prev_in_use(bc));
    EXPECT_FALSE(prev_in_use(bg));
    EXPECT_EQ(size_of(bc), 64u);
    expect_consistent(h);

    // C is its bin's head; taking it merges B and A in front of it, then cuts 64 bytes.
    void* again = heap_alloc(h, 56);
    EXPECT_EQ(again, a);
    EXPECT_EQ(size_of(ba), 64u);
    EXPECT_EQ(uint32_t(h->bins[4]), 0u);
    HeapBlock* tail = block_at(h, offset_in(h, ba) + 64);
    EXPECT_EQ(bin_list(h, 8), std::vector<HeapBlock*>{tail});
    EXPECT_EQ(uint32_t(tail->size), 64u | HEAP_PREV_IN_USE);
    EXPECT_EQ(last_word(tail), 64u);
    EXPECT_FALSE(prev_in_use(bg));
    expect_consistent(h);
}

TEST_F(HeapTest, DeferredBlockServingARequestMergesBackAndTheRestAreStillFiled) {
    HeapArena* h = heap_create(0);
    void* a = heap_alloc(h, 24);
    void* b = heap_alloc(h, 24);
    void* c = heap_alloc(h, 24);
    void* d = heap_alloc(h, 24);
    // A becomes a free block of bin 4.
    heap_free_into(h, a);
    ASSERT_NE(heap_alloc(h, 300), nullptr);
    ASSERT_EQ(bin_list(h, 4), std::vector<HeapBlock*>{heap_block_of(a)});

    heap_free_into(h, c);
    heap_free_into(h, b);  // deferred: B, C
    // B fits 32 bytes: it merges with A, and the 64 bytes are cut back to 32 at A.
    EXPECT_EQ(heap_alloc(h, 24), a);
    EXPECT_EQ(size_of(heap_block_of(a)), 32u);
    EXPECT_EQ(uint32_t(h->bins[HEAP_BIN_DEFERRED]), 0u);
    // The cut-off rest and C merged into one 64-byte free block.
    EXPECT_EQ(uint32_t(h->bins[4]), 0u);
    EXPECT_EQ(bin_list(h, 8), std::vector<HeapBlock*>{heap_block_of(b)});
    EXPECT_EQ(size_of(heap_block_of(b)), 64u);
    EXPECT_FALSE(prev_in_use(heap_block_of(d)));
    expect_consistent(h);
}

// A block at most 16 bytes larger than the request is handed out whole; a larger
// rest becomes a free block of its own, however small.
TEST_F(HeapTest, CuttingLeavesNoRestOf16BytesOrLess) {
    struct Case {
        uint32_t freed_n;  // request that made the reused block
        uint32_t block_after;
        uint32_t rest_bin;  // 0: no rest
    };
    const Case cases[] = {{36, 40, 0}, {44, 48, 0}, {52, 32, 3}, {60, 32, 4}};
    for (const Case& c : cases) {
        heap_reset_all();
        HeapArena* h = heap_create(0);
        void* p = heap_alloc(h, c.freed_n);
        void* guard = heap_alloc(h, 24);
        heap_free_into(h, p);
        ASSERT_EQ(heap_alloc(h, 24), p) << c.freed_n;
        EXPECT_EQ(size_of(heap_block_of(p)), c.block_after) << c.freed_n;
        EXPECT_EQ(prev_in_use(heap_block_of(guard)), c.rest_bin == 0) << c.freed_n;
        if (c.rest_bin) {
            EXPECT_EQ(bin_list(h, c.rest_bin).size(), 1u) << c.freed_n;
        }
        expect_consistent(h);
    }
}

TEST_F(HeapTest, TooLargeRequestGivesNullAndLeavesTheArenaAsItWas) {
    HeapArena* h = heap_create(0);
    std::vector<void*> live;
    for (uint32_t n : {10u, 300u, 5000u, 70000u}) live.push_back(heap_alloc(h, n));
    heap_free_into(h, live[1]);
    heap_free_into(h, live[2]);
    // A first too-large request settles the deferred blocks...
    EXPECT_EQ(heap_alloc(h, 2000000), nullptr);
    EXPECT_EQ(uint32_t(h->bins[HEAP_BIN_DEFERRED]), 0u);
    expect_consistent(h);

    // ...after which nothing changes at all, whatever the size asked for.
    const std::vector<uint8_t> before = arena_bytes(h);
    for (uint32_t n : {1048573u, 2000000u, 0x7FFFFFFFu, 0xFFFFFFF4u, 0xFFFFFFFFu}) {
        EXPECT_EQ(heap_alloc(h, n), nullptr) << n;
        EXPECT_TRUE(arena_bytes(h) == before) << n;
    }

    // Still usable: the freed blocks serve again.
    EXPECT_EQ(heap_alloc(h, 300), live[1]);
    EXPECT_NE(heap_alloc(h, 500000), nullptr);
    expect_consistent(h);
}

// Bin 0 holds large blocks of any size: a large request takes the first one that
// is big enough, never merely the head.
TEST_F(HeapTest, LargeRequestTakesTheFirstLargeBlockThatFits) {
    HeapArena* h = heap_create(8u * 1048576);
    void* x = heap_alloc(h, 1500000);
    void* g1 = heap_alloc(h, 24);
    void* y = heap_alloc(h, 3000000);
    void* g2 = heap_alloc(h, 24);
    void* k = heap_alloc(h, 24);
    heap_free_into(h, x);
    heap_free_into(h, y);
    heap_free_into(h, k);
    EXPECT_EQ(heap_alloc(h, 24), k);  // files Y, then X at the head of bin 0
    ASSERT_EQ(bin_list(h, HEAP_BIN_LARGE).front(), heap_block_of(x));
    EXPECT_EQ(heap_alloc(h, 2000000), y);
    expect_consistent(h);
    EXPECT_TRUE(g1 && g2);
}

// The last block of the area has nothing after it: using, cutting and filing it
// must not touch memory past the arena (AddressSanitizer watches the edge).
TEST_F(HeapTest, LastBlockOfTheAreaIsHandledInPlace) {
    HeapArena* h = heap_create(0);
    void* first = heap_alloc(h, 24);
    void* rest = heap_alloc(h, heap_area_size(h) - 32 - 4);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(rest) - 4 + size_of(heap_block_of(rest)),
              reinterpret_cast<uint8_t*>(h) + h->total_size);
    heap_free_into(h, rest);
    EXPECT_EQ(heap_alloc(h, 0xFFFFFF), nullptr);  // files it
    EXPECT_EQ(heap_alloc(h, 24), rest);           // cuts it
    expect_consistent(h);
    // Taking the free tail merges the two filed blocks in front of it.
    heap_free_into(h, first);
    heap_free_into(h, rest);
    EXPECT_EQ(heap_alloc(h, heap_area_size(h) - 64 - 4), first);
    EXPECT_EQ(bin_list(h, 8).size(), 1u);
    expect_consistent(h);
}

// A long mixed run: live payloads never overlap or get overwritten by the heap's
// own bookkeeping, and the block structure stays whole; in checked builds, with
// a quarantine of any size too, whose checks never fault a good free.
TEST_F(HeapTest, MixedWorkloadKeepsPayloadsAndStructureIntact) {
    for (uint32_t quarantine : {0u, 16u, HEAP_QUARANTINE_BLOCKS}) {
        SCOPED_TRACE(::testing::Message() << "quarantine " << quarantine);
        heap_reset_all();
        heap_set_quarantine_blocks(quarantine);
        HeapArena* h = heap_create(4u * 1048576);
        std::mt19937 gen(12345);
        struct Live {
            uint8_t* p;
            uint32_t n;
            uint8_t tag;
        };
        std::vector<Live> live;
        uint8_t next_tag = 1;
        auto check = [](const Live& l) {
            for (uint32_t i = 0; i < l.n; i++) {
                if (l.p[i] != l.tag) return false;
            }
            return true;
        };
        const uint32_t sizes[] = {0, 7, 24, 29, 100, 508, 509, 2000, 9000, 40000, 200000};
        uint32_t served = 0;
        // Without a quarantine the plain answers beside the arena never differ.
        auto run = [&] {
            for (int step = 0; step < 4000; step++) {
                if (!live.empty() && gen() % 100 < 45) {
                    size_t i = gen() % live.size();
                    ASSERT_TRUE(check(live[i])) << "step " << step;
                    heap_free_into(h, live[i].p);
                    live[i] = live.back();
                    live.pop_back();
                } else {
                    uint32_t n = sizes[gen() % std::size(sizes)] + gen() % 8;
                    auto* p = static_cast<uint8_t*>(heap_alloc(h, n));
                    if (!p) continue;
                    served++;
                    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
                    ASSERT_GE(size_of(heap_block_of(p)), n + 4);
                    Live l{p, n, next_tag++};
                    if (!next_tag) next_tag = 1;
                    std::memset(p, l.tag, n);
                    live.push_back(l);
                }
                if (step % 500 == 0) {
                    expect_consistent(h);
                    if (HasFatalFailure()) return;
                }
            }
        };
        testing::internal::CaptureStderr();
        run();
        const std::string said = testing::internal::GetCapturedStderr();
        if (HasFatalFailure()) return;
        if (quarantine == 0) {
            EXPECT_EQ(said, "");
        }
        for (const Live& l : live) EXPECT_TRUE(check(l));
        expect_consistent(h);
        EXPECT_GT(served, 1500u);
    }
}

// ---- checked builds: the checks on a free, the quarantine ----


std::string pointer_text(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// Two arenas, the first one the main arena, with the quarantine as the game has it.
class HeapCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!heap_checked()) GTEST_SKIP() << "a plain build: frees are not checked";
        heap_reset_all();
        heap_set_quarantine_blocks(HEAP_QUARANTINE_BLOCKS);
        other = heap_create(0);
        main_heap = heap_create(0);
    }
    void TearDown() override {
        heap_reset_all();
        heap_set_quarantine_blocks(HEAP_QUARANTINE_BLOCKS);
    }
    HeapArena* other = nullptr;
};

// Each bad free ends the program with a line that names the check and the pointer.
TEST_F(HeapCheckTest, EveryBadFreeIsReportedWhereItHappens) {
    struct Case {
        const char* name;
        const char* check;
        uint32_t quarantine;
        // Everything before the bad free; gives the pointer it frees.
        std::function<void*(HeapArena* main, HeapArena* other)> before;
        bool into_other = false;  // heap_free_into(other) in place of heap_free
    };
    static uint64_t outside;
    const Case cases[] = {
        {"a pointer of the C library's", "free of a pointer in no arena", HEAP_QUARANTINE_BLOCKS,
         [](HeapArena*, HeapArena*) -> void* { return &outside; }},
        {"a pointer into the arena's header", "free of a pointer in no arena", HEAP_QUARANTINE_BLOCKS,
         [](HeapArena* m, HeapArena*) -> void* { return reinterpret_cast<uint8_t*>(m) + 16; }},
        {"another arena's block", "free into another arena than the pointer's", HEAP_QUARANTINE_BLOCKS,
         [](HeapArena*, HeapArena* o) { return heap_alloc(o, 100); }},
        {"the main arena's block into another arena", "free into another arena than the pointer's",
         HEAP_QUARANTINE_BLOCKS, [](HeapArena* m, HeapArena*) { return heap_alloc(m, 100); }, true},
        {"one byte past a block's start", "free of a misaligned pointer", HEAP_QUARANTINE_BLOCKS,
         [](HeapArena* m, HeapArena*) -> void* { return static_cast<uint8_t*>(heap_alloc(m, 100)) + 1; }},
        {"four bytes past a block's start", "free of a misaligned pointer", HEAP_QUARANTINE_BLOCKS,
         [](HeapArena* m, HeapArena*) -> void* { return static_cast<uint8_t*>(heap_alloc(m, 100)) + 4; }},
        {"inside a block", "free of a pointer that starts no block handed out", HEAP_QUARANTINE_BLOCKS,
         [](HeapArena* m, HeapArena*) -> void* { return static_cast<uint8_t*>(heap_alloc(m, 100)) + 16; }},
        {"in free memory never handed out", "free of a pointer that starts no block handed out",
         HEAP_QUARANTINE_BLOCKS,
         [](HeapArena* m, HeapArena*) -> void* {
             heap_alloc(m, 100);
             return heap_area(m) + 4 + 4096;
         }},
        {"twice, the first still in quarantine", "double free", HEAP_QUARANTINE_BLOCKS,
         [](HeapArena* m, HeapArena*) {
             void* p = heap_alloc(m, 100);
             heap_free(p);
             return p;
         }},
        {"twice, the first on the deferred list", "double free", 0,
         [](HeapArena* m, HeapArena*) {
             void* p = heap_alloc(m, 100);
             heap_free(p);
             return p;
         }},
        {"twice, the first filed in a bin", "double free", 0,
         [](HeapArena* m, HeapArena*) {
             void* p = heap_alloc(m, 100);
             heap_alloc(m, 24);
             heap_free(p);
             heap_alloc(m, 500);  // files it
             return p;
         }},
        {"twice, the first merged into the free block before it", "double free", 0,
         [](HeapArena* m, HeapArena*) {
             void* a = heap_alloc(m, 100);
             void* p = heap_alloc(m, 100);
             heap_alloc(m, 24);
             heap_free(a);
             heap_alloc(m, 500);  // files A
             heap_free(p);
             heap_alloc(m, 500);  // files P behind A
             heap_alloc(m, 50);  // takes P, merges A into it and cuts A's start off
             return p;
         }},
        {"twice, the first let go by the quarantine", "double free", 1,
         [](HeapArena* m, HeapArena*) {
             void* p = heap_alloc(m, 100);
             heap_free(p);
             heap_free(heap_alloc(m, 100));  // p leaves for the deferred list
             return p;
         }},
    };
    for (const Case& c : cases) {
        heap_reset_all();
        other = heap_create(0);
        main_heap = heap_create(0);
        heap_set_quarantine_blocks(c.quarantine);
        void* p = c.before(main_heap, other);
        EXPECT_DEATH(c.into_other ? heap_free_into(other, p) : heap_free(p),
                     std::string("heap check: ") + c.check + ": " + pointer_text(p) + "\n")
            << c.name;
    }
}

// What the sanitizer reports itself: a write through a stale pointer once the
// next request of the same size has been served (the plain heap hands the block
// straight back, so the write lands in another owner's block unseen), and a
// stray write into the arena's header.
TEST_F(HeapCheckTest, SanitizerReportsAWriteIntoAFreedBlockOrTheHeaderAtTheWrite) {
    if (!address_sanitized()) GTEST_SKIP() << "no AddressSanitizer";
    struct Case {
        const char* name;
        std::function<void(HeapArena*)> write;
    };
    const Case cases[] = {
        {"a freed block after the next request of its size",
         [](HeapArena* m) {
             auto* p = static_cast<uint8_t*>(heap_alloc(m, 100));
             heap_free(p);
             void* next = heap_alloc(m, 100);
             (void)next;
             game_write(p, 40, 1);
         }},
        {"the arena's size word", [](HeapArena* m) { game_write(m, 0, 1); }},
        {"the arena's bins", [](HeapArena* m) { game_write(m, offsetof(HeapArena, bins) + 9, 1); }},
        {"the first block's size word", [](HeapArena* m) { game_write(heap_area(m), 1, 1); }},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(c.write(main_heap), "AddressSanitizer: use-after-poison.*WRITE of size 1.*game_write")
            << c.name;
    }
}

// A quarantined block keeps its bytes: a write no sanitizer saw (from code not
// instrumented, or a build without AddressSanitizer) is found when the block
// leaves, whichever way it leaves (or its arena goes), with the byte it hit.
TEST_F(HeapCheckTest, WriteIntoAQuarantinedBlockIsReportedWhenItLeaves) {
    struct Case {
        uint32_t at;
        const char* leave;
    };
    const Case cases[] = {{0, "next free"}, {12, "next free"}, {96, "next free"}, {99, "next free"},
                          {40, "failed request"}, {20, "arena destroyed"}};
    for (const Case& c : cases) {
        auto* p = static_cast<uint8_t*>(heap_alloc(main_heap, 97));
        void* q = heap_alloc(main_heap, 100);
        const uint32_t payload = heap_block_size(p) - 4;
        ASSERT_EQ(payload, 100u);  // offset 99 is past the 97 asked for, inside the block
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "heap check: freed block written: %s \\(%u bytes, arena %s\\) at offset %u: 0x5a",
                      pointer_text(p).c_str(), payload, pointer_text(main_heap).c_str(), c.at);
        EXPECT_DEATH(
            {
                heap_set_quarantine_blocks(1);
                heap_free(p);
                p[c.at] = 0x5A;  // unchecked here, as a library's write would be
                if (std::string(c.leave) == "next free") {
                    heap_free(q);
                } else if (std::string(c.leave) == "failed request") {
                    heap_alloc(main_heap, heap_area_size(main_heap));
                } else {
                    heap_destroy(main_heap);
                }
            },
            expected)
            << c.at << " " << c.leave;
    }
}

// Reuse of a freed block waits until the quarantine is full, by count or by
// bytes; an untouched block then leaves quietly.
TEST_F(HeapCheckTest, QuarantineDelaysReuseByCountAndBytes) {
    void* p = heap_alloc(main_heap, 100);
    heap_free(p);
    EXPECT_EQ(heap_quarantine_bytes(main_heap), 104u);
    std::vector<void*> later;
    for (uint32_t i = 0; i < HEAP_QUARANTINE_BLOCKS - 1; i++) {
        void* q = heap_alloc(main_heap, 100);
        ASSERT_NE(q, p) << "after " << i << " frees";
        later.push_back(q);
    }
    for (void* q : later) heap_free(q);  // the quarantine is full: p still waits
    EXPECT_NE(heap_alloc(main_heap, 100), p);
    heap_free(heap_alloc(main_heap, 24));  // one more pushes p out
    EXPECT_EQ(heap_alloc(main_heap, 100), p);

    // An eighth of the block area at most: one large block pushes out the small ones.
    HeapArena* h = heap_create(16u << 20);
    void* small = heap_alloc(h, 100);
    void* large = heap_alloc(h, heap_area_size(h) / 8 - 50);  // with small, just over
    heap_free_into(h, small);
    EXPECT_NE(heap_alloc(h, 100), small);
    heap_free_into(h, large);
    EXPECT_EQ(heap_alloc(h, 100), small);
    // A block larger than that is not held at all.
    void* huge = heap_alloc(h, heap_area_size(h) / 4);
    heap_free_into(h, huge);
    EXPECT_EQ(heap_alloc(h, heap_area_size(h) / 4), huge);
}

// A request that finds no free block lets the quarantined ones go and tries
// again: where the blocks in use lie as in the plain heap, it is served as
// there, and nothing is said.
TEST_F(HeapCheckTest, AFailedRequestLetsTheQuarantineGoAndTriesAgain) {
    struct Case {
        const char* name;
        std::vector<uint32_t> sizes;     // fill the arena; the last block takes the rest
        std::vector<size_t> freed;       // indices into sizes, freed in this order
        std::vector<uint32_t> requests;  // made after the frees
    };
    const Case cases[] = {
        {"one block, its size again", {40000}, {0}, {40000}},
        {"small blocks, each size again", {100, 24, 500, 3000}, {0, 1, 2, 3}, {100, 24, 500, 3000}},
        {"a block too large to hold", {600000}, {0}, {600000}},
        {"more than the quarantine's bytes", {30000, 30000, 30000, 30000, 30000, 30000}, {5, 3, 1, 0, 2, 4},
         {30000, 30000, 30000, 30000, 30000, 30000}},
        {"a smaller request out of a larger block", {60000, 2000}, {0, 1}, {1000, 50000}},
        {"requests that fail either way", {100, 100}, {0, 1}, {400000, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        std::vector<bool> served[2];
        for (uint32_t quarantine : {0u, HEAP_QUARANTINE_BLOCKS}) {
            heap_reset_all();
            heap_set_quarantine_blocks(quarantine);
            HeapArena* h = heap_create(0);
            testing::internal::CaptureStderr();
            std::vector<void*> blocks;
            for (uint32_t n : c.sizes) blocks.push_back(heap_alloc(h, n));
            void* rest = heap_alloc(h, 0);
            while (void* more = heap_alloc(h, 0)) rest = more;
            const bool full = heap_alloc(h, 0) == nullptr;
            for (size_t i : c.freed) heap_free_into(h, blocks[i]);
            for (uint32_t n : c.requests) served[quarantine != 0].push_back(heap_alloc(h, n) != nullptr);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
            ASSERT_NE(rest, nullptr);
            ASSERT_TRUE(full) << c.name << ": the arena is full";
            expect_consistent(h);
        }
        EXPECT_EQ(served[1], served[0]) << c.name;
        EXPECT_NE(std::count(served[0].begin(), served[0].end(), true), 0) << c.name << ": nothing served";
    }
}

// The quarantine puts blocks elsewhere than the plain heap, and letting it go
// on a failed request cannot move a block still handed out: a request can fail
// that the plain heap serves, or the other way round. Each arena answers every
// request the plain way too, and a difference is said, naming the build that
// failed it, so that it is never taken for the game's.
TEST_F(HeapCheckTest, ARequestOnlyOneBuildServesSaysSo) {
    struct Case {
        const char* name;
        std::function<void(HeapArena*)> before;
        bool plain_serves;  // the request of 1,000,000 bytes that follows
    };
    const Case cases[] = {
        // The plain heap hands the freed block straight back: the one in use
        // stays at the area's start. The quarantine walks each new one up the
        // arena, to 83,204 bytes in: no room is left past it.
        {"an object replaced each frame",
         [](HeapArena* h) {
             void* live = heap_alloc(h, 100);
             for (int frame = 0; frame < 800; frame++) {
                 void* next = heap_alloc(h, 100);
                 heap_free_into(h, live);
                 live = next;
             }
         },
         true},
        // A block merges only with free blocks before it, once filed: the
        // quarantine files these frees in another order, whose merges leave
        // one block large enough where the plain heap leaves two.
        {"frees filed in another order",
         [](HeapArena* h) {
             void* large = heap_alloc(h, 1000000);
             void* end = heap_alloc(h, 100);
             heap_free_into(h, large);
             void* start = heap_alloc(h, 100);
             heap_free_into(h, end);
             heap_free_into(h, start);
             heap_free_into(h, heap_alloc(h, 30000));
         },
         false},
    };
    for (const Case& c : cases) {
        for (uint32_t quarantine : {0u, HEAP_QUARANTINE_BLOCKS}) {
            SCOPED_TRACE(std::string(c.name) + (quarantine ? ", quarantined" : ", plain"));
            heap_reset_all();
            heap_set_quarantine_blocks(quarantine);
            HeapArena* h = heap_create(1u << 20);
            c.before(h);
            testing::internal::CaptureStderr();
            void* p = heap_alloc(h, 1000000);
            const std::string said = testing::internal::GetCapturedStderr();
            const bool plain = quarantine == 0;
            EXPECT_EQ(p != nullptr, plain == c.plain_serves);
            std::string expected;
            if (!plain) {
                expected = "heap check: a request of 1000000 bytes " +
                           std::string(c.plain_serves ? "fails" : "is served") + " in arena " + pointer_text(h) +
                           " in this checked build only (the quarantine moved the blocks in use): the plain build " +
                           (c.plain_serves ? "serves it" : "fails it") + "\n";
            }
            EXPECT_EQ(said, expected);
            expect_consistent(h);
        }
    }
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#endif
