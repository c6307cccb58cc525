/*
 * Checks the random number generator, its bounded draws and the permutations built on them against
 * hand-computed values. Everything hangs on the global rng_state: a test seeds it through
 * math_init or by writing it directly, draws, and then checks both the result and how far the
 * state moved. The number of steps is part of the contract, because one step more or less changes
 * all the numbers drawn later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/heap.h"
#include "core/maths.h"

namespace {

class RngTest : public ::testing::Test {
protected:
    // Only the heap is prepared here; the tests choose their own seed, and math_init needs
    // main_heap for its scratch block.
    void SetUp() override {
        heap_reset_all();
        math_reset();
        main_heap = heap_create(0);
    }
    void TearDown() override {
        math_reset();
        heap_reset_all();
    }
};

// Copies the first n bytes of an order into ints, so that it can be compared with a plain list and
// sorted without touching the table.
std::vector<int> order(const uint8_t* p, int n) { return std::vector<int>(p, p + n); }

// Worked out by hand from x = (x * 109 + 1021) & 0x7FFF.
TEST_F(RngTest, SequenceFromSeedZero) {
    math_init(0);
    const int want[] = {1021, 14006, 20347, 23388, 27177, 14194};
    // The new state is itself the value returned: 1021 * 109 + 1021 = 112310, and its low 15 bits
    // are 14006.
    for (int w : want) EXPECT_EQ(rng_next(), w);
    EXPECT_EQ(rng_state, 14194u);
}

TEST_F(RngTest, InitSetsSeedCopiesTransformAndScratch) {
    // These values differ from the defaults, so the checks below fail if math_init leaves one of
    // them as it was.
    rng_saved = 1;
    math_matrix.m[0] = 5;
    math_pivot.scale = 3;
    math_init(4242);
    EXPECT_EQ(rng_state, 4242u);
    EXPECT_EQ(rng_start_seed, 4242u);
    EXPECT_EQ(rng_saved_state, 4242u);
    EXPECT_EQ(rng_saved, 0);
    const Mat3 identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    for (int i = 0; i < 9; i++) EXPECT_EQ(math_matrix.m[i], identity.m[i]);
    EXPECT_EQ(math_pivot.x, 0.0f);
    EXPECT_EQ(math_pivot.y, 0.0f);
    EXPECT_EQ(math_pivot.angle, 0.0f);
    EXPECT_EQ(math_pivot.scale, 1.0f);
    // 512 bytes of the main heap.
    ASSERT_NE(math_scratch, nullptr);
    auto* s = static_cast<uint8_t*>(math_scratch);
    EXPECT_GE(s, heap_area(main_heap));
    EXPECT_GE(heap_block_size(math_scratch), MATH_SCRATCH_SIZE + 4);
    // Writes the whole scratch area to exercise its full length.
    std::fill(s, s + MATH_SCRATCH_SIZE, 0xEE);
}

// The unstored second step uses modulus 32767, not the state's 32768.
TEST_F(RngTest, BelowStepsOnceAndScramblesModulo32767) {
    rng_state = 1021;
    // With the state's own modulus the second step would give 20347 and the result would be 7.
    EXPECT_EQ(rng_below(10), 3);  // ((14006 * 109 + 1021) mod 32767) mod 10 = 20393 mod 10
    EXPECT_EQ(rng_state, 14006u);
    EXPECT_EQ(rng_below(1000), 455);  // state 20347: 2218844 mod 32767 = 23455
    EXPECT_EQ(rng_state, 20347u);
    // The same scramble without touching the state.
    EXPECT_EQ(rng_hash_mod(14006, 10), 3);
    // A bound above 32766 leaves the scrambled value itself visible.
    EXPECT_EQ(rng_hash_mod(20347, 100000), 23455);
    EXPECT_EQ(rng_state, 20347u);
}

TEST_F(RngTest, BelowZeroNeitherDividesByZeroNorSkipsTheStep) {
    rng_state = 0;
    EXPECT_EQ(rng_below(0), 0);
    // The state moves from 0 to 1021 even though the result is fixed at 0, so later draws do not
    // depend on the bound.
    EXPECT_EQ(rng_state, 1021u);
    EXPECT_EQ(rng_hash_mod(7, 0), 0);
}

TEST_F(RngTest, PermutationStartsWithFirstAndDrawsTheRest) {
    rng_state = 0;
    // Remaining lists [0 1 2 4], [0 2 4], [0 2], [0] drawn with rng_below(4), (3), (2), (1):
    // positions 14009 % 4 = 1, 20393 % 3 = 2, 23455 % 2 = 1, 0.
    EXPECT_EQ(order(rng_permutation(3, 5), 5), (std::vector<int>{3, 1, 4, 2, 0}));
    // Four numbers follow the first and cost four steps, including the last draw from a list of
    // one.
    EXPECT_EQ(rng_state, 23388u);

    rng_state = 777;
    EXPECT_EQ(rng_permutation(0, 1)[0], 0);
    // An order of one number needs no draw, so the state stays put.
    EXPECT_EQ(rng_state, 777u);
}

// The order table holds 100 numbers: longer orders stop there instead of running past it.
TEST_F(RngTest, PermutationNeverRunsPastItsTable) {
    struct Case {
        int first, n;
    };
    // The cases cover an exactly full table, lengths beyond it, and first values outside 0 to 99.
    for (Case c : {Case{5, 100}, Case{5, 150}, Case{100, 100}, Case{200, 1000}}) {
        rng_state = 1;
        std::vector<int> got = order(rng_permutation(c.first, c.n), RNG_ORDER_MAX);
        EXPECT_EQ(got[0], c.first);
        // The first entry is left out because it may be 100 or 200, while the rest must be
        // distinct and below 100. Sorting brings equal values together for adjacent_find.
        std::vector<int> sorted(got.begin() + 1, got.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << c.first << "," << c.n;
        EXPECT_LT(sorted.back(), 100);
    }
}

}  // namespace
