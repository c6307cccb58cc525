/*
 * Checks the millisecond clock in its real and fake modes, and the choice of Japanese from the
 * locale variables. The clock's mode and time are global, so the fixture resets them around each
 * test. In fake mode a sleep returns at once and adds its length to the time, which allows exact
 * sums. The locale test rewrites the process environment and puts the three variables back at its
 * end.
 */
#include "platform/clock.h"
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class Clock : public ::testing::Test {
protected:
    void SetUp() override { clock_reset(); }
    void TearDown() override { clock_reset(); }
};

TEST_F(Clock, RealSleepTakesAtLeastItsTime) {
    uint32_t t0 = clock_ms();
    auto w0 = std::chrono::steady_clock::now();
    clock_sleep_ms(20);
    uint32_t dt = clock_ms() - t0;
    auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - w0).count();
    EXPECT_GE(wall, 20);
    EXPECT_GE(dt, 19u);  // the two clocks may straddle a millisecond edge differently
    EXPECT_LT(dt, 5000u);
    // Subtracting a clock_ms start works because both functions share one time base; a tick count
    // behind t0 would wrap to a huge value and fail.
    EXPECT_LE(clock_ticks() - t0, 5000u);
}

TEST_F(Clock, FakeTimeMovesOnlyWhenTold) {
    clock_use_fake(true);
    EXPECT_EQ(clock_ms(), 0u);
    auto w0 = std::chrono::steady_clock::now();
    clock_sleep_ms(16);
    clock_sleep_ms(60000);  // a minute of frames, without waiting for it
    auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - w0).count();
    EXPECT_LT(wall, 1000);
    EXPECT_EQ(clock_ms(), 60016u);
    clock_fake_advance(4);
    EXPECT_EQ(clock_ms(), 60020u);
    EXPECT_EQ(clock_ticks(), 60020u);

    // Wrapping: differences stay right across the 32-bit edge.
    clock_fake_set(0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10; the unsigned difference 0x10 - 0xFFFFFFF0
    // wraps back to 0x20.
    uint32_t t0 = clock_ms();
    clock_sleep_ms(0x20);
    EXPECT_EQ(clock_ms(), 0x10u);
    EXPECT_EQ(clock_ms() - t0, 0x20u);

    clock_use_fake(false);
    clock_fake_advance(1000);
    uint32_t r0 = clock_ms();
    EXPECT_LT(clock_ms() - r0, 1000u);  // real again
}

TEST_F(Clock, FakeSleepsFromManyThreadsAllCount) {
    clock_use_fake(true);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++)
        threads.emplace_back([] {
            for (int n = 0; n < 10000; n++)
                clock_sleep_ms(3);
        });
    for (std::thread& t : threads)
        t.join();
    // 120000 in all; an addition that was not atomic could lose some of the sleeps and come out
    // lower.
    EXPECT_EQ(clock_ms(), 4u * 10000u * 3u);
}

// ---- locale ----

struct LocaleEnv {
    // In these three fields null means unset, while an empty string means set to nothing.
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool japanese;
};

TEST(Locale, FirstNonEmptyOfLcAllLcMessagesLang) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Kept apart from the saved text, because an unset variable and an empty one must be restored
    // differently.
    bool had[3];
    std::string saved[3];
    for (int i = 0; i < 3; i++) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }

    // The first non-empty value decides alone: en_GB in LC_MESSAGES hides ja_JP in LANG. The match
    // is on a lower-case ja, so "ja" by itself passes while "JA_JP" and "j" do not.
    const LocaleEnv cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", true},
        {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "ja", true},
        {nullptr, "ja_JP.eucJP", "en_US.UTF-8", true},
        {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", false},
        {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
        {"ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8", true},
        {"", "", "ja_JP.UTF-8", true},  // empty values are passed over
        {"", "en_US", "ja_JP.UTF-8", false},
        {nullptr, nullptr, "JA_JP", false},
        {nullptr, nullptr, "j", false},
    };
    for (const LocaleEnv& c : cases) {
        const char* values[] = {c.lc_all, c.lc_messages, c.lang};
        for (int i = 0; i < 3; i++) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(locale_is_japanese(), c.japanese)
            << (c.lc_all ? c.lc_all : "-") << " / " << (c.lc_messages ? c.lc_messages : "-") << " / "
            << (c.lang ? c.lang : "-");
    }

    for (int i = 0; i < 3; i++) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

}  // namespace
