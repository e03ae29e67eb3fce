// Test controls and fault switches of host/sound. The program never calls these.
//
// host::UseHeadless() puts the module on its headless backend and clears the
// faults. A headless device mixes by the virtual clock (host/sys): every buffer
// call first mixes up to the clock's time, and the newest open device keeps
// what it mixed in a sink the test reads.
#pragma once
#include <vector>

#include "host/sys/backend.h"
#include "host/sys/types.h"

namespace host::sound::headless {

// The backend devices opened from now on use; open devices keep theirs.
void Use(Backend b);

// Device::Open fails while set.
void FailDeviceOpen(bool fail);
// While held, Device::Open waits (on whatever thread it runs) until released:
// an open that is still under way when the first sound comes.
void HoldDeviceOpen(bool hold);
// The next `count` buffer locks fail; -1: every lock until set again.
void FailLocks(int count);

// Advances the virtual clock and mixes up to it. A move of the clock by more
// than a minute at once is skipped, not mixed.
void Advance(u32 ms);
// Mixes up to the virtual clock, as a buffer call would.
void CatchUp();
// Interleaved stereo samples mixed by the newest device since its open or the
// last take (the oldest are dropped past one minute), and forgets them.
std::vector<i16> TakeMixed();
// Frames mixed by the newest device since its open.
u64 FramesMixed();

}  // namespace host::sound::headless
