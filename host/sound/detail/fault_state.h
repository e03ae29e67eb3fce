// Fault switches of host/sound, kept apart from the backends so that both
// honour them. Internal to host/sound.
#pragma once
#include <atomic>

namespace host::sound::detail {

struct FaultState {
    std::atomic<bool> failOpen{false};
    std::atomic<int> failLocks{0};  // -1: every lock
};

FaultState& Faults();
// True when this lock is to fail (counting the fault down).
bool TakeLockFault();
void ResetFaults();
// Holds Device::Open while the test holds it (headless::HoldDeviceOpen).
void SetOpenHeld(bool held);
void WaitWhileOpenHeld();

}  // namespace host::sound::detail
