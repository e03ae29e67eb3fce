// Test controls and fault switches of host/sys. Everything here is reset by
// host::UseHeadless().
#pragma once

namespace host::sys::headless {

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
void FailAtomicWrite(const char* suffix, WriteStep step);

}  // namespace host::sys::headless
