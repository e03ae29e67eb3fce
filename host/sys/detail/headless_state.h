// Reset functions of host/sys's own headless state, called by UseHeadless().
// Internal to host/sys.
#pragma once
#include "host/sys/backend.h"

namespace host::sys::detail {

void ResetHeadlessClock();
void ResetHeadlessDebug();
void ResetHeadlessFiles();  // makes the fresh temporary root
void ResetHeadlessFolders();
void ResetHeadlessInstances();

// Counts one file-system call of the file operations for headless::FileCalls().
void CountFileCall();
// headless::SettleFilesAtOnce is on.
bool FilesSettleAtOnce();

// The atomic writer goes with the files part (headless: counted temporary names).
void UseAtomicWrites(Backend b);

}  // namespace host::sys::detail
