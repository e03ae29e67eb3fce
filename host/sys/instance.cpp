#include "host/sys/instance.h"

#include "host/sys/detail/backend_choice.h"
#include "host/sys/detail/headless_state.h"
#include "host/sys/headless.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace host::sys {
namespace {

struct HeadlessInstances {
    std::mutex m;
    std::set<std::string> others;  // keys SimulateOtherInstance made look held
};

HeadlessInstances& Headless() {
    static HeadlessInstances h;
    return h;
}

bool SimulatedHeld(const std::string& key) {
    HeadlessInstances& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    return h.others.count(key) != 0;
}

struct InstanceOps {
    std::string (*lockFolder)();
};

std::string RealLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (runtime && runtime[0] == '/') ? runtime : "/tmp";
}

// Under the test's root: a fresh set of locks per UseHeadless(), still shared
// with processes the test forks.
std::string HeadlessLockFolder() { return headless::Root(); }

constexpr InstanceOps kRealInstances = {RealLockFolder};
constexpr InstanceOps kHeadlessInstances = {HeadlessLockFolder};

constinit detail::BackendChoice<InstanceOps> g_instances{&kRealInstances, &kHeadlessInstances};

// Keys are Shift-JIS titles, so the file is named from a hash, never from the bytes.
std::string LockPath(const char* key) {
    u64 hash = 14695981039346656037ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p) {
        hash ^= *p;
        hash *= 1099511628211ull;
    }
    std::string folder = g_instances->lockFolder();
    char name[64];
    std::snprintf(name, sizeof name, "/orvanto-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(hash));
    return folder + name;
}

// 1: taken (*fd holds it), 0: held by someone else, -1: no lock file could be made.
int TakeLock(const char* key, int* fd) {
    std::string path = LockPath(key);
    *fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (*fd < 0) return -1;
    // Each open is its own lock owner, so a second lock in this process is refused too.
    while (flock(*fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EINTR) continue;
        close(*fd);
        *fd = -1;
        return err == EWOULDBLOCK ? 0 : -1;
    }
    return 1;
}

}  // namespace

struct InstanceLock::Impl {
    int fd = -1;
};

InstanceLock::InstanceLock() : impl_(new Impl) {}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const char* key) {
    if (!key) return false;
    if (impl_->fd >= 0) return true;
    if (SimulatedHeld(key)) return false;
    return TakeLock(key, &impl_->fd) == 1;
}

void InstanceLock::Release() {
    if (impl_->fd < 0) return;
    close(impl_->fd);  // the lock ends with the descriptor, also when the process dies
    impl_->fd = -1;
}

bool InstanceLock::Held() const { return impl_->fd >= 0; }

bool InstanceRunning(const char* key) {
    if (!key) return false;
    if (SimulatedHeld(key)) return true;
    int fd;
    int r = TakeLock(key, &fd);
    if (r == 1) close(fd);
    return r == 0;
}

namespace headless {

void UseInstances(Backend b) { g_instances.Use(b); }

void SimulateOtherInstance(const char* key) {
    if (!key) return;
    HeadlessInstances& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    h.others.insert(key);
}

}  // namespace headless

namespace detail {

void ResetHeadlessInstances() {
    HeadlessInstances& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    h.others.clear();
}

}  // namespace detail

}  // namespace host::sys
