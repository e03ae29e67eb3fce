/*
 * Serves millisecond time, a high-resolution counter and sleeping from a table of functions,
 * g_clock, which points at either the system's monotonic clock or a virtual one. Virtual time
 * stands still until SleepMs, SetTime or AdvanceTime changes g_virtualMs, so timings can be
 * repeated exactly. The fault switches, the slept total and the period depth sit outside the
 * tables and act the same on both.
 */
#include "host/sys/clock.h"

#include "host/sys/detail/backend_choice.h"
#include "host/sys/detail/headless_state.h"
#include "host/sys/headless.h"

#include <atomic>
#include <ctime>

namespace host::sys {
namespace {

std::atomic<int> g_periodDepth{0};

// Headless virtual clock. Kept as 64 bits so the counter keeps counting past the
// 32-bit millisecond wrap.
std::atomic<u64> g_virtualMs{0};
std::atomic<u64> g_sleptMs{0};
std::atomic<bool> g_counterAvailable{true};
std::atomic<bool> g_counterReadFails{false};

// counterFrequency must be the rate of counter in the same table, since a count turns into seconds
// by dividing by it.
struct ClockOps {
    u32 (*timeMs)();
    u64 counterFrequency;
    u64 (*counter)();
    void (*sleepMs)(u32 ms);
};

u64 MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<u64>(ts.tv_sec) * 1000000000ull + static_cast<u64>(ts.tv_nsec);
}

u32 RealTimeMs() { return static_cast<u32>(MonotonicNs() / 1000000ull); }

void RealSleepMs(u32 ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps for
    // the rest.
    while (nanosleep(&ts, &ts) != 0) {}
}

constexpr u64 kHeadlessCounterFrequency = 1000000;

u32 VirtualTimeMs() { return static_cast<u32>(g_virtualMs.load()); }
// Gives 1000 counts per millisecond: a virtual time of 5 ms reads as 5000.
u64 VirtualCounter() { return g_virtualMs.load() * (kHeadlessCounterFrequency / 1000); }
void VirtualSleepMs(u32 ms) { g_virtualMs.fetch_add(ms); }

constexpr ClockOps kRealClock = {RealTimeMs, 1000000000, MonotonicNs, RealSleepMs};
constexpr ClockOps kHeadlessClock = {VirtualTimeMs, kHeadlessCounterFrequency, VirtualCounter, VirtualSleepMs};

constinit detail::BackendChoice<ClockOps> g_clock{&kRealClock, &kHeadlessClock};

}  // namespace

u32 TimeMs() { return g_clock->timeMs(); }

void BeginTimerPeriod(u32) { g_periodDepth.fetch_add(1); }

void EndTimerPeriod(u32) {
    int depth = g_periodDepth.load();
    // A failed exchange reloads depth, so the zero test runs again on the fresh value; a plain
    // decrement could go below 0 when two threads end the last period.
    while (depth > 0 && !g_periodDepth.compare_exchange_weak(depth, depth - 1)) {}
}

int TimerPeriodDepth() { return g_periodDepth.load(); }

bool QueryCounterFrequency(u64* countsPerSecond) {
    if (!countsPerSecond) return false;
    if (!g_counterAvailable.load()) return false;
    *countsPerSecond = g_clock->counterFrequency;
    return true;
}

bool QueryCounter(u64* count) {
    if (!count) return false;
    if (!g_counterAvailable.load() || g_counterReadFails.load()) return false;
    *count = g_clock->counter();
    return true;
}

void SleepMs(u32 ms) {
    g_sleptMs.fetch_add(ms);
    g_clock->sleepMs(ms);
}

namespace headless {

void UseClock(Backend b) { g_clock.Use(b); }
void SetTime(u32 ms) { g_virtualMs.store(ms); }
// Unlike SleepMs on the virtual clock, this leaves the slept total as it is.
void AdvanceTime(u32 ms) { g_virtualMs.fetch_add(ms); }
void SetCounterAvailable(bool available) { g_counterAvailable.store(available); }
void SetCounterReadFails(bool fails) { g_counterReadFails.store(fails); }
u64 SleptMs() { return g_sleptMs.load(); }

}  // namespace headless

namespace detail {

void ResetHeadlessClock() {
    g_virtualMs.store(0);
    g_sleptMs.store(0);
    g_counterAvailable.store(true);
    g_counterReadFails.store(false);
    g_periodDepth.store(0);
}

}  // namespace detail

}  // namespace host::sys
