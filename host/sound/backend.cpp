/*
 * Holds the process-wide choices that opening and locking consult: the backend table new devices
 * get, and the faults to inject. The table pointer and fault counters are atomics read without a
 * lock, while the hold on opening pairs a flag with a condition variable, so an opener sleeps
 * until SetOpenHeld(false) wakes it.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "host/sound/detail/device_core.h"
#include "host/sound/detail/fault_state.h"

namespace host::sound::detail {
namespace {

// Constant-initialised, so the table is there before any static initializer runs.
std::atomic<const BackendOps*> g_ops{&kSdlBackend};
constinit FaultState g_faults;

struct OpenHold {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

OpenHold& Hold() {
    static OpenHold hold;
    return hold;
}

}  // namespace

const BackendOps& Ops() { return *g_ops.load(std::memory_order_acquire); }

void SelectBackend(Backend b) {
    g_ops.store(b == Backend::Headless ? &kHeadlessBackend : &kSdlBackend, std::memory_order_release);
}

FaultState& Faults() { return g_faults; }

bool TakeLockFault() {
    int n = g_faults.failLocks.load();
    while (n != 0) {
        if (n < 0) return true;
        // A failed exchange reloads n and the loop tests it again, so racing locks each use up one
        // count: failLocks at 2 fails exactly two.
        if (g_faults.failLocks.compare_exchange_weak(n, n - 1)) return true;
    }
    return false;
}

void ResetFaults() {
    g_faults.failOpen.store(false);
    g_faults.failLocks.store(0);
    SetOpenHeld(false);
}

void SetOpenHeld(bool held) {
    OpenHold& h = Hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.held = held;
    if (!held) h.released.notify_all();
}

void WaitWhileOpenHeld() {
    OpenHold& h = Hold();
    std::unique_lock<std::mutex> lock(h.mutex);
    h.released.wait(lock, [&h] { return !h.held; });
}

}  // namespace host::sound::detail
