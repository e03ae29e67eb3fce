// A recursive lock around data shared with a worker thread.
#pragma once
#include "host/sys/thread.h"

class CriticalSection {
public:
    CriticalSection();
    virtual ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    int Enter();
    int Leave();

private:
    host::sys::RecursiveLock lock_;
};
