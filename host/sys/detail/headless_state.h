// Reset functions of host/sys's own headless state, called by UseHeadless().
// Internal to host/sys.
#pragma once

namespace host::sys::detail {

void ResetHeadlessClock();
void ResetHeadlessDebug();
void ResetHeadlessFiles();    // makes the fresh temporary root
void ResetHeadlessFolders();
void ResetHeadlessInstances();

}  // namespace host::sys::detail
