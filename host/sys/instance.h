// Detects a second copy of a program across processes (a lock keyed by a name),
// in place of looking for a window of the same class and title. Real: flock() on
// a file in $XDG_RUNTIME_DIR (else in a private "orvanto-<uid>" folder of $TMPDIR
// or /tmp) named from the user and a hash of the key; the lock ends with the
// process. A lock that cannot be made is said why on the debugger output.
#pragma once
#include <memory>

namespace host::sys {

class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();  // releases
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // False when another process (or another lock in this one) holds the key,
    // or when no lock could be made (then Failed() is true).
    bool Acquire(const char* key);
    bool Failed() const;
    void Release();
    bool Held() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when the key is held by anyone, without taking it.
bool InstanceRunning(const char* key);

}  // namespace host::sys
