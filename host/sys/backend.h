// Chooses between the real host backends and their headless twins.
// The program runs on the real ones; tests call UseHeadless() before anything else.
// Each module, and each part of host/sys, runs on a table of operations chosen
// here once, not by asking at every call; host/<module>/headless.h has the
// controls that choose one module or part on its own.
#pragma once

namespace host {

// Which backend a host module runs on.
enum class Backend { Real, Headless };

// Switches every host module to its headless backend and resets the headless state
// (virtual clock at 0, empty event queue, no queued answers, empty drive table).
void UseHeadless();

// A host module outside host/sys registers the function that resets its headless
// state; UseHeadless() calls every registered function, after host/sys's own state
// is reset, in the order of registration. Registering the same function again does
// nothing. Safe to call from a static initializer.
void RegisterHeadlessReset(void (*reset)());

}  // namespace host
