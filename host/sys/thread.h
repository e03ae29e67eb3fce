// Stands in for Win32 threads, critical sections and events.
#pragma once
#include <memory>
#include "host/sys/types.h"

namespace host::sys {

using ThreadProc = u32 (*)(void* param);

class ThreadHandle {
public:
    ThreadHandle();
    ~ThreadHandle();  // joins a thread still running
    ThreadHandle(const ThreadHandle&) = delete;
    ThreadHandle& operator=(const ThreadHandle&) = delete;
    // Starts proc(param) at once. Returns false when no thread could be made.
    bool Start(ThreadProc proc, void* param);
    // Waits until the thread ended (no limit). True also when nothing runs.
    bool Join();
    bool Running() const;
    u32 Id() const;  // non-zero while started
private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Recursive: the owning thread may enter again.
class RecursiveLock {
public:
    RecursiveLock();
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;
    void Enter();
    void Leave();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

constexpr u32 kInfinite = 0xFFFFFFFFu;
constexpr int kWaitTimeout = -1;

class Event {
public:
    Event(bool manualReset, bool initiallySet);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    void Set();
    void Reset();
    // True when set within timeoutMs (real time, also under the headless backend).
    // An auto-reset event is cleared by the wait that takes it.
    bool Wait(u32 timeoutMs);

private:
    friend int WaitAny(Event* const* events, int count, u32 timeoutMs);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Index of the first set event (taking it if auto-reset), or kWaitTimeout.
int WaitAny(Event* const* events, int count, u32 timeoutMs);

}  // namespace host::sys
