#include "core/heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <unistd.h>

// These cases read the arena's size words and links, which the sanitized
// build keeps poisoned for everyone but the allocator (what they hand to the
// test framework's checks is read here, as a value).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("address"))), apply_to = function)
#endif

namespace {

class HeapTest : public ::testing::Test {
protected:
    void SetUp() override { heap_reset_all(); }
    void TearDown() override { heap_reset_all(); }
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
    for (uint32_t bin = 1; bin < HEAP_BIN_COUNT; bin++) EXPECT_EQ(a->bins[bin], 0u);

    // Above 1 MB the size is only rounded up to 8.
    HeapArena* b = heap_create(2 * 1048576 + 3);
    EXPECT_EQ(heap_area_size(b), 2u * 1048576 + 8);
    expect_consistent(b);

    // Newest first.
    EXPECT_EQ(heap_arena_list, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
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
    uint64_t shadow = 0;
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    shadow = uint64_t(HEAP_MAIN_SIZE) / 8;
#endif
#endif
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
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    heap_destroy(c);
    EXPECT_EQ(sound_heap, nullptr);
    EXPECT_EQ(heap_arena_list, a);
    EXPECT_EQ(a->prev, nullptr);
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
    EXPECT_EQ(main_heap->bins[HEAP_BIN_DEFERRED], 0u);
    expect_consistent(main_heap);

    // The same through another arena's deferred list; the main arena is untouched.
    HeapArena* other = heap_create(0);
    void* q = heap_alloc(other, 40);
    heap_free_into(other, q);
    EXPECT_EQ(main_heap->bins[HEAP_BIN_DEFERRED], 0u);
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
    EXPECT_EQ(h->bins[4], 0u);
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
    EXPECT_EQ(h->bins[HEAP_BIN_DEFERRED], 0u);
    // The cut-off rest and C merged into one 64-byte free block.
    EXPECT_EQ(h->bins[4], 0u);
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
    EXPECT_EQ(h->bins[HEAP_BIN_DEFERRED], 0u);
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
// own bookkeeping, and the block structure stays whole.
TEST_F(HeapTest, MixedWorkloadKeepsPayloadsAndStructureIntact) {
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
    for (const Live& l : live) EXPECT_TRUE(check(l));
    expect_consistent(h);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#endif
