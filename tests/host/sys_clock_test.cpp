#include "host/sys/backend.h"
#include "host/sys/clock.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(31u, TimeMs());
    EXPECT_EQ(15u, headless::SleptMs());
    headless::SetTime(1000);
    EXPECT_EQ(1000u, TimeMs());

    host::UseHeadless();
    EXPECT_EQ(0u, TimeMs());
    EXPECT_EQ(0u, headless::SleptMs());
}

TEST_F(SysClockTest, WrapsLikeA32BitCounterWhileTheCounterKeepsCounting) {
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
    EXPECT_EQ(0x20u * 1000u, c1 - c0);
}

TEST_F(SysClockTest, CounterFaultsAndTimerPeriodNesting) {
    u64 v = 0;
    headless::SetCounterReadFails(true);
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

TEST_F(SysClockTest, RealClockUnderHeadless) {
    headless::UseRealClock(true);
    u64 freq = 0, c0 = 0, c1 = 0;
    ASSERT_TRUE(QueryCounterFrequency(&freq));
    ASSERT_TRUE(QueryCounter(&c0));
    u32 t0 = TimeMs();
    SleepMs(20);
    u32 t1 = TimeMs();
    ASSERT_TRUE(QueryCounter(&c1));
    EXPECT_GE(t1 - t0, 19u);
    EXPECT_GE((c1 - c0) * 1000 / freq, 19u);
    EXPECT_EQ(20u, headless::SleptMs());
    host::UseHeadless();
    EXPECT_EQ(0u, TimeMs());
}

}  // namespace
