/*
 * Moves the host layer onto its headless backends and returns their state to the start.
 * UseHeadless first resets and switches the parts of host/sys, then runs the functions that other
 * modules put in a fixed, mutex-guarded table through RegisterHeadlessReset.
 */
#include "host/sys/backend.h"

#include "host/sys/detail/headless_state.h"
#include "host/sys/headless.h"

#include <atomic>
#include <mutex>

namespace host {
namespace {

constexpr int kMaxHeadlessResets = 32;

// Constant-initialised so that registration from other static initializers is safe.
void (*g_resets[kMaxHeadlessResets])() = {};
int g_resetCount = 0;

// A local static is built on first use, so registration works whichever file's static initializers
// run first.
std::mutex& ResetMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

void UseHeadless() {
    sys::detail::ResetHeadlessClock();
    sys::detail::ResetHeadlessDebug();
    sys::detail::ResetHeadlessFiles();
    sys::detail::ResetHeadlessFolders();
    sys::detail::ResetHeadlessInstances();
    sys::headless::UseClock(Backend::Headless);
    sys::headless::UseDebugOutput(Backend::Headless);
    sys::headless::UseFiles(Backend::Headless);
    sys::headless::UseFolders(Backend::Headless);
    sys::headless::UseInstances(Backend::Headless);
    sys::headless::UseRegistry(Backend::Headless);

    void (*resets[kMaxHeadlessResets])();
    int count;
    {
        // The count is taken with the copy, so a function registered by a running reset first runs
        // at the next UseHeadless().
        std::lock_guard<std::mutex> lock(ResetMutex());
        count = g_resetCount;
        for (int i = 0; i < count; ++i) resets[i] = g_resets[i];
    }
    // Called outside the lock so that a reset may itself register.
    for (int i = 0; i < count; ++i) resets[i]();
}

void RegisterHeadlessReset(void (*reset)()) {
    if (!reset) return;
    std::lock_guard<std::mutex> lock(ResetMutex());
    for (int i = 0; i < g_resetCount; ++i)
        if (g_resets[i] == reset) return;
    if (g_resetCount < kMaxHeadlessResets) g_resets[g_resetCount++] = reset;
}

}  // namespace host
