// Detects a second copy of a program across processes (a lock keyed by a name),
// in place of looking for a window of the same class and title.
#pragma once
#include <memory>

namespace host::sys {

class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();  // releases
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // False when another process (or another lock in this one) holds the key.
    bool Acquire(const char* key);
    void Release();
    bool Held() const;
private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when the key is held by anyone, without taking it.
bool InstanceRunning(const char* key);

namespace headless {
// Makes the key look held by another process.
void SimulateOtherInstance(const char* key);
}  // namespace headless

}  // namespace host::sys
