// Stands in for the multimedia timer, the performance counter and Sleep.
#pragma once
#include "host/sys/types.h"

namespace host::sys {

// Milliseconds since an arbitrary start; wraps like a 32-bit counter.
u32 TimeMs();
// The 1 ms timer period calls; kept for symmetry, they only count nesting.
void BeginTimerPeriod(u32 ms);
void EndTimerPeriod(u32 ms);
// How many periods are begun and not yet ended (never below 0).
int TimerPeriodDepth();
// High-resolution counter. Return false when unavailable (fault injection).
bool QueryCounterFrequency(u64* countsPerSecond);
bool QueryCounter(u64* count);
// Real: sleeps. Headless: advances the virtual clock by ms and returns at once.
void SleepMs(u32 ms);

}  // namespace host::sys
