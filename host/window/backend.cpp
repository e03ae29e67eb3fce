#include "host/window/detail/backend.h"

#include <atomic>

#include "host/window/headless.h"

namespace host::window {
namespace detail {
namespace {

// Constant-initialised, so the table is there before any static initializer runs.
std::atomic<const BackendOps*> g_ops{&kSdlBackend};

void Select(Backend backend) {
    ResetWindowModel();
    g_ops.store(backend == Backend::Headless ? &kHeadlessBackend : &kSdlBackend);
    ResetDisplayModel();
    ResetHeadlessRecords();
}

void SelectHeadless() { Select(Backend::Headless); }

const bool g_registered = (RegisterHeadlessReset(&SelectHeadless), true);

}  // namespace

const BackendOps& Ops() {
    (void)g_registered;
    return *g_ops.load(std::memory_order_relaxed);
}

}  // namespace detail

void headless::Use(Backend backend) { detail::Select(backend); }

}  // namespace host::window
