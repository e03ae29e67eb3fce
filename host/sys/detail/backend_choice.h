// The operations table one part of host/sys runs on: the real one from the
// start, switched as a whole by UseHeadless() or a part's Use... control, so
// no operation asks which backend it is on. Internal to host/sys.
#pragma once
#include "host/sys/backend.h"

#include <atomic>

namespace host::sys::detail {

template <class Ops>
class BackendChoice {
public:
    // Constant-initialised, so calls from other static initializers see the
    // real table.
    constexpr BackendChoice(const Ops* real, const Ops* headless) : real_(real), headless_(headless), current_(real) {}
    BackendChoice(const BackendChoice&) = delete;
    BackendChoice& operator=(const BackendChoice&) = delete;

    const Ops& operator*() const { return *current_.load(std::memory_order_acquire); }
    const Ops* operator->() const { return current_.load(std::memory_order_acquire); }
    void Use(Backend b) { current_.store(b == Backend::Headless ? headless_ : real_, std::memory_order_release); }

private:
    const Ops* const real_;
    const Ops* const headless_;
    std::atomic<const Ops*> current_;
};

}  // namespace host::sys::detail
