// One worker thread that its owner starts and joins.
#pragma once
#include <memory>

#include "host/sys/thread.h"
#include "host/sys/types.h"

class Thread {
public:
    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // 1 when the thread runs; 0 when none could be made or one is still held.
    int Start(host::sys::ThreadProc proc, void* param);
    // Waits until the thread has ended, however long: the owner frees what the
    // thread uses right after. 1.
    int Join();

    bool Started() const { return handle_ != nullptr; }
    u32 Id() const { return id_; }

private:
    std::unique_ptr<host::sys::ThreadHandle> handle_;
    u32 id_ = 0;
};
