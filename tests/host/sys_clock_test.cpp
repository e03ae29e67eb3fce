/*
 * Checks the clock functions on the headless backend, where time is virtual and moves through
 * AdvanceTime, SetTime and SleepMs, and then with the real clock switched in beside headless
 * files. UseHeadless puts time, the slept total and the fault switches back to their start values;
 * tests call it again midway to check that.
 */
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

using namespace host::sys;

namespace {

class SysClockTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

TEST_F(SysClockTest, VirtualClockMovesOnlyWhenTold) {
    EXPECT_EQ(0u, TimeMs());
    headless::AdvanceTime(16);
    SleepMs(5);
    SleepMs(10);
    // 16 + 5 + 10: sleeping moves virtual time, but AdvanceTime does not count as slept, so
    // SleptMs gives 15.
    EXPECT_EQ(31u, TimeMs());
    EXPECT_EQ(15u, headless::SleptMs());
    headless::SetTime(1000);
    EXPECT_EQ(1000u, TimeMs());

    host::UseHeadless();
    EXPECT_EQ(0u, TimeMs());
    EXPECT_EQ(0u, headless::SleptMs());
}

TEST_F(SysClockTest, WrapsLikeA32BitCounterWhileTheCounterKeepsCounting) {
    // Starts 16 ms before the u32 wraps, so a step of 0x20 leaves TimeMs at 0x10.
    headless::SetTime(0xFFFFFFF0u);
    u32 start = TimeMs();
    u64 c0 = 0, c1 = 0, freq = 0;
    ASSERT_TRUE(QueryCounterFrequency(&freq));
    EXPECT_EQ(1000000u, freq);
    ASSERT_TRUE(QueryCounter(&c0));
    headless::AdvanceTime(0x20);
    ASSERT_TRUE(QueryCounter(&c1));
    EXPECT_EQ(0x10u, TimeMs());
    EXPECT_EQ(0x20u, TimeMs() - start);  // u32 differences survive the wrap
    // At 1000000 counts a second, 32 ms make 32000 counts, with no wrap between.
    EXPECT_EQ(0x20u * 1000u, c1 - c0);
}

TEST_F(SysClockTest, CounterFaultsAndTimerPeriodNesting) {
    u64 v = 0;
    headless::SetCounterReadFails(true);
    // A failing read leaves the frequency query working, while an absent counter fails both.
    EXPECT_TRUE(QueryCounterFrequency(&v));
    EXPECT_FALSE(QueryCounter(&v));
    headless::SetCounterReadFails(false);
    headless::SetCounterAvailable(false);
    EXPECT_FALSE(QueryCounterFrequency(&v));
    EXPECT_FALSE(QueryCounter(&v));
    host::UseHeadless();
    EXPECT_TRUE(QueryCounter(&v));

    BeginTimerPeriod(1);
    BeginTimerPeriod(1);
    EndTimerPeriod(1);
    EXPECT_EQ(1, TimerPeriodDepth());
    EndTimerPeriod(1);
    EndTimerPeriod(1);  // unbalanced end does not go below zero
    EXPECT_EQ(0, TimerPeriodDepth());
}

u32 MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Summed in 64 bits and cut to u32 last, so it wraps at 2^32 ms.
    return static_cast<u32>(static_cast<u64>(ts.tv_sec) * 1000u + static_cast<u64>(ts.tv_nsec) / 1000000u);
}

// The idle-loop benchmark's set-up: the real clock under headless files.
TEST_F(SysClockTest, RealClockRunsBesideHeadlessFiles) {
    headless::SetTime(5000);
    headless::UseClock(host::Backend::Real);

    u32 before = MonotonicMs();
    u32 now = TimeMs();
    u32 after = MonotonicMs();
    EXPECT_LE(now - before, after - before);  // u32 differences, so a wrap between is harmless

    u64 freq = 0, c0 = 0, c1 = 0;
    ASSERT_TRUE(QueryCounterFrequency(&freq));
    EXPECT_EQ(1000000000u, freq);
    ASSERT_TRUE(QueryCounter(&c0));
    u32 t0 = TimeMs();
    u32 m0 = MonotonicMs();
    SleepMs(20);
    u32 t1 = TimeMs();
    u32 m1 = MonotonicMs();
    ASSERT_TRUE(QueryCounter(&c1));
    EXPECT_GE(m1 - m0, 20u);  // really slept
    EXPECT_GE(t1 - t0, 19u);
    // Multiplying first keeps the whole-number division from losing the milliseconds: 20000000 *
    // 1000 / 1000000000 = 20.
    EXPECT_GE((c1 - c0) * 1000 / freq, 19u);
    EXPECT_EQ(20u, headless::SleptMs());
    headless::SetCounterReadFails(true);  // fault switches act on the real clock too
    EXPECT_FALSE(QueryCounter(&c1));
    headless::SetCounterReadFails(false);

    // Files stay under the headless root meanwhile.
    std::string root = headless::Root();
    EXPECT_EQ(root + "/save/a.dat", NativePath("save\\a.dat"));
    FILE* f = OpenFile("beside.txt", "wb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    struct stat st;
    EXPECT_EQ(0, stat((root + "/beside.txt").c_str(), &st));

    // The virtual clock did not move while the real one ran.
    headless::UseClock(host::Backend::Headless);
    EXPECT_EQ(5000u, TimeMs());

    // Left on the real clock on purpose, so that UseHeadless has to bring the virtual one back.
    headless::UseClock(host::Backend::Real);
    host::UseHeadless();
    EXPECT_EQ(0u, TimeMs());
    EXPECT_EQ(0u, headless::SleptMs());
    u32 m2 = MonotonicMs();
    SleepMs(5000);  // virtual again: returns at once
    EXPECT_LT(MonotonicMs() - m2, 1000u);
    EXPECT_EQ(5000u, TimeMs());
}

}  // namespace
