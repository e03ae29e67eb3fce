/*
 * Counts whole ticks from a fixed start and reports the growth since the last count, so the
 * remainder of a late call is carried over, not lost. Init picks the clock and its units per
 * second, Start sets rate and origin, and Tick alone advances the count that MsUntilNextTick
 * compares with.
 */
#include "engine/platform/frame_timer.h"

#include "host/sys/clock.h"

FrameTimer::FrameTimer() { Init(); }

FrameTimer::~FrameTimer() { Shutdown(); }

void FrameTimer::Init() {
    u64 frequency = 0;
    if (host::sys::QueryCounterFrequency(&frequency) && frequency != 0) {
        counterMode_ = 1;
        frequency_ = frequency;
    } else {
        counterMode_ = 0;
        frequency_ = 1000;
        // Init may run again; the flag keeps one begin for the one end in Shutdown.
        if (!periodBegun_) {
            host::sys::BeginTimerPeriod(1);
            periodBegun_ = true;
        }
    }
    rate_ = 60;
    lastTickTotal_ = 0;
}

int FrameTimer::Start(int ticksPerSecond) {
    rate_ = ticksPerSecond;
    if (counterMode_) {
        u64 now = 0;
        if (!host::sys::QueryCounter(&now)) return 0;
        startCount_ = now;
    } else {
        startCount_ = host::sys::TimeMs();
    }
    lastTickTotal_ = 0;
    return 1;
}

u32 FrameTimer::Tick() {
    if (rate_ <= 0) return 0;
    // Whole units only: 1000 / 60 gives 16 ms. A rate above the frequency gives 0 and no ticks.
    const i64 period = static_cast<i64>(frequency_ / static_cast<u64>(rate_));
    if (period <= 0) return 0;
    i64 total = 0;
    if (counterMode_) {
        u64 now = 0;
        if (!host::sys::QueryCounter(&now)) return 0;
        total = static_cast<i64>(now - startCount_) / period;
    } else {
        // The millisecond clock wraps every 49.7 days: measure from the start
        // as a u32 difference, and move the start up by whole ticks before the
        // difference itself could wrap.
        u32 elapsed = host::sys::TimeMs() - static_cast<u32>(startCount_);
        if (elapsed >= 0x80000000u) {
            // With a period of 16 and 134217700 ticks counted, the start moves up 2147483200 ms;
            // an elapsed 2147483648 becomes 448, which is 28 new ticks.
            startCount_ = static_cast<u32>(startCount_ + static_cast<u64>(lastTickTotal_) * period);
            elapsed -= static_cast<u32>(static_cast<u64>(lastTickTotal_) * period);
            lastTickTotal_ = 0;
        }
        total = static_cast<i64>(elapsed) / period;
    }
    const u32 total32 = static_cast<u32>(total);
    if (total32 == lastTickTotal_) return 0;
    const u32 passed = total32 - lastTickTotal_;
    lastTickTotal_ = total32;
    return passed;
}

u32 FrameTimer::MsUntilNextTick() const {
    if (rate_ <= 0) return 0;
    const u64 period = frequency_ / static_cast<u64>(rate_);
    if (period == 0) return 0;
    u64 elapsed = 0;
    if (counterMode_) {
        u64 now = 0;
        if (!host::sys::QueryCounter(&now)) return 0;
        elapsed = now - startCount_;
    } else {
        elapsed = host::sys::TimeMs() - static_cast<u32>(startCount_);
    }
    const u64 total = elapsed / period;
    if (static_cast<u32>(total) != lastTickTotal_) return 0;
    const u64 remaining = (total + 1) * period - elapsed;
    // Adding frequency_ - 1 rounds up: 16666 units at 1000000 per second give 17 ms.
    return static_cast<u32>((remaining * 1000 + frequency_ - 1) / frequency_);
}

void FrameTimer::Shutdown() {
    if (periodBegun_) {
        host::sys::EndTimerPeriod(1);
        periodBegun_ = false;
    }
}
