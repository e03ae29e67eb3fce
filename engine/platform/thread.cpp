#include "engine/platform/thread.h"

Thread::Thread() = default;

// A thread still held is joined by its handle, never left running unowned.
Thread::~Thread() = default;

int Thread::Start(host::sys::ThreadProc proc, void* param) {
    if (handle_ || !proc) return 0;
    auto handle = std::make_unique<host::sys::ThreadHandle>();
    if (!handle->Start(proc, param)) return 0;
    id_ = handle->Id();
    handle_ = std::move(handle);
    return 1;
}

int Thread::Join() {
    if (!handle_) return 1;
    handle_->Join();
    handle_.reset();
    id_ = 0;
    return 1;
}
