// Test controls and fault switches of host/sys. The program never calls these.
//
// Each part of host/sys that reaches the outside world (clock, files, folders
// and drives, instance locks, registry, debugger output) runs on a table of
// operations, real from the start. host::UseHeadless() puts every part on its
// headless table and resets the headless state below; the Use... calls then
// move one part on its own, e.g. the real clock under headless files and a
// headless window. They keep the headless state as it is. Fault switches and
// counters act on whichever backend a part runs on.
#pragma once
#include "host/sys/backend.h"
#include "host/sys/types.h"

#include <string>

namespace host::sys::headless {

// Clock: TimeMs, the high-resolution counter and SleepMs.
void UseClock(Backend b);
// Files: where relative paths start and the program's own path.
void UseFiles(Backend b);
// Folders: special folders, drives, volume labels and free disk space.
void UseFolders(Backend b);
// Instance locks: where the lock files live.
void UseInstances(Backend b);
// Registry: where the keys are looked for.
void UseRegistry(Backend b);
// Debugger output: whether it is also kept for DebugLog().
void UseDebugOutput(Backend b);

// --- clock ---
void SetTime(u32 ms);
void AdvanceTime(u32 ms);
// Frequency 1,000,000 counts per second, derived from the virtual clock.
void SetCounterAvailable(bool available);
void SetCounterReadFails(bool fails);
// Total milliseconds all SleepMs calls asked for since UseHeadless().
u64 SleptMs();

// --- debugger output ---
// Everything written through DebugOutput since UseHeadless(), in order.
const char* DebugLog();
void ClearDebugLog();

// --- files ---
// Relative paths resolve under this native folder. UseHeadless() makes a fresh
// temporary folder and sets it; tests may set another.
void SetRoot(const char* nativeFolder);
const char* Root();
// What GetProgramPath answers (Shift-JIS); default "<root>/orvanto".
void SetProgramPath(const char* sjisPath);
// OpenFile of a path whose resolved name ends with this suffix fails (empty: none).
void FailOpenMatching(const char* suffix);
// File-system calls (stat, open, folder reads, ...) made by the file operations of
// file.h, file_reader.h and folder_listing.h since UseHeadless(), on either backend.
u64 FileCalls();
// Files and folders count as settled however lately they changed, so that what
// the caches keep can be tested at once (a change must then move a file's size
// or times). Off again after UseHeadless().
void SettleFilesAtOnce(bool on);

// --- atomic writes ---
// The step of an atomic write (atomic_writer.h) that a fault makes fail.
enum class WriteStep {
    None,
    Create,  // making the temporary
    Write,   // writing its bytes
    Sync,    // flushing them to the disk
    Rename,  // putting it in the target's place
};
// Atomic writes of a target whose resolved name ends with this suffix (ASCII case
// ignored) fail at that step, until set again; an empty suffix or None: no fault.
// Reset by UseHeadless().
void FailAtomicWrite(const char* suffix, WriteStep step);

// --- folders ---
void ClearDrives();
void SetDrive(char letter, u32 kind, const char* label, const char* nativeFolder);
void SetSpecialFolder(int id, const char* nativeFolder);
void SetFreeDiskSpace(u64 bytes);  // default 100 GiB

// --- instance locks ---
// Headless locks are files under the headless root, so a fresh set comes with every
// UseHeadless() and processes the test forks still see them.
// Makes the key look held by another process.
void SimulateOtherInstance(const char* key);

// --- registry ---
// Native folder the headless keys live under ("<headless root>/registry"; it
// need not exist yet).
std::string RegistryRoot();

}  // namespace host::sys::headless
