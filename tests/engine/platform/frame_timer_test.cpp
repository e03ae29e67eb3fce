/*
 * Checks the frame timer against a headless host whose clock the tests move by hand, so expected
 * tick counts can be worked out on paper. The parameterized tests run once with the
 * high-resolution counter and once with the millisecond clock; the others fix one clock for its
 * own edge cases. The host is set up before a timer is constructed, because the timer picks its
 * clock at construction.
 */
#include "engine/platform/frame_timer.h"

#include <gtest/gtest.h>

#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"

namespace {

struct ClockCase {
    const char* name;
    bool counter;
};

class FrameTimerTest : public ::testing::TestWithParam<ClockCase> {
protected:
    void SetUp() override {
        host::UseHeadless();
        host::sys::headless::SetCounterAvailable(GetParam().counter);
    }
};

TEST_P(FrameTimerTest, ChoosesItsClock) {
    FrameTimer timer;
    EXPECT_EQ(timer.CounterMode(), GetParam().counter ? 1u : 0u);
    EXPECT_EQ(timer.Frequency(), GetParam().counter ? 1000000u : 1000u);
    EXPECT_EQ(timer.Rate(), 60);
}

TEST_P(FrameTimerTest, CountsWholeTicksAndCatchesUpLateCalls) {
    FrameTimer timer;
    ASSERT_EQ(timer.Start(30), 1);
    EXPECT_EQ(timer.Tick(), 0u);
    host::sys::headless::AdvanceTime(20);
    EXPECT_EQ(timer.Tick(), 0u);  // still inside the first period
    host::sys::headless::AdvanceTime(14);
    EXPECT_EQ(timer.Tick(), 1u);
    EXPECT_EQ(timer.Tick(), 0u);  // a second call within the same period
    // Three and a half periods more, then half a period.
    host::sys::headless::AdvanceTime(117);
    // The total is now 151 ms, past the end of the fourth period (133.3 ms, or 132 on the
    // millisecond clock), so three more ticks are due. The leftover has to carry over: 168 ms
    // holds five periods, but the last 17 ms alone holds none.
    EXPECT_EQ(timer.Tick(), 3u);
    host::sys::headless::AdvanceTime(17);
    EXPECT_EQ(timer.Tick(), 1u);
}

TEST_P(FrameTimerTest, StartsAgainFromNow) {
    FrameTimer timer;
    timer.Start(30);
    host::sys::headless::AdvanceTime(1000);
    timer.Start(10);
    EXPECT_EQ(timer.Tick(), 0u);
    host::sys::headless::AdvanceTime(250);
    // The period is 100 ms counted from the second Start, so 250 ms holds two whole ones and the
    // earlier 1000 ms adds nothing.
    EXPECT_EQ(timer.Tick(), 2u);
}

// The main loop sleeps exactly this long: a millisecond less finds no tick,
// the full wait always finds one.
TEST_P(FrameTimerTest, TimeUntilTheNextTickIsExact) {
    FrameTimer timer;
    ASSERT_EQ(timer.Start(30), 1);
    const u32 first = timer.MsUntilNextTick();
    // A period at rate 30 is 33.33 ms on the counter, and its wait rounds up because 33 ms would
    // end just before the tick. The millisecond clock uses a period of exactly 33.
    EXPECT_EQ(first, GetParam().counter ? 34u : 33u);
    for (u32 step : {0u, 7u, 20u, 1u}) {
        host::sys::headless::AdvanceTime(step);
        timer.Tick();
        const u32 wait = timer.MsUntilNextTick();
        ASSERT_GT(wait, 0u);
        host::sys::headless::AdvanceTime(wait - 1);
        EXPECT_EQ(timer.Tick(), 0u) << "after " << step;
        host::sys::headless::AdvanceTime(1);
        EXPECT_EQ(timer.MsUntilNextTick(), 0u) << "a tick waits";
        EXPECT_EQ(timer.Tick(), 1u) << "after " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, FrameTimerTest,
                         ::testing::Values(ClockCase{"Counter", true}, ClockCase{"Milliseconds", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameTimer, MillisecondClockWrapGivesOrdinaryTicks) {
    host::UseHeadless();
    host::sys::headless::SetCounterAvailable(false);
    host::sys::headless::SetTime(0xFFFFFF00u);
    FrameTimer timer;
    timer.Start(30);
    host::sys::headless::AdvanceTime(0x200);  // across the 32-bit wrap
    // 512 / 33 gives 15 ticks with 17 ms left over, although the clock reading drops from
    // 0xFFFFFF00 to 0x100.
    EXPECT_EQ(timer.Tick(), 0x200u / 33u);
    host::sys::headless::AdvanceTime(33);
    EXPECT_EQ(timer.Tick(), 1u);
}

TEST(FrameTimer, MillisecondTicksStayExactOverMonthsOfRunning) {
    host::UseHeadless();
    host::sys::headless::SetCounterAvailable(false);
    FrameTimer timer;
    timer.Start(30);
    u64 ticks = 0, elapsed = 0;
    // Eight steps of about 12 days: well past the 49.7-day wrap.
    for (int i = 0; i < 8; ++i) {
        host::sys::headless::AdvanceTime(0x40000000u);
        // The total reaches 2^33 ms and needs 64 bits, while each step stays below 2^32, so a
        // 32-bit clock difference can still measure it.
        elapsed += 0x40000000u;
        ticks += timer.Tick();
    }
    EXPECT_EQ(ticks, elapsed / 33u);
}

TEST(FrameTimer, FailingCounterReadReportsNoTick) {
    host::UseHeadless();
    // Constructed while the counter still works, so the timer settles on counter mode and the
    // failure first shows in Start.
    FrameTimer timer;
    ASSERT_EQ(timer.CounterMode(), 1u);
    host::sys::headless::SetCounterReadFails(true);
    EXPECT_EQ(timer.Start(30), 0);
    EXPECT_EQ(timer.Rate(), 30);
    host::sys::headless::AdvanceTime(1000);
    EXPECT_EQ(timer.Tick(), 0u);
}

TEST(FrameTimer, MillisecondModeHoldsTheTimerPeriodUntilShutdown) {
    host::UseHeadless();
    host::sys::headless::SetCounterAvailable(false);
    {
        FrameTimer timer;
        EXPECT_EQ(host::sys::TimerPeriodDepth(), 1);
        timer.Shutdown();
        EXPECT_EQ(host::sys::TimerPeriodDepth(), 0);
    }
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 0);  // the destructor does not end it twice
    { FrameTimer timer; }
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 0);
}

}  // namespace
