#include "host/sys/instance.h"

#include "host/sys/debug.h"
#include "host/sys/detail/backend_choice.h"
#include "host/sys/detail/headless_state.h"
#include "host/sys/headless.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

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
    // Empty when lock files may go in the folder, else why not.
    std::string (*folderProblem)(const std::string& folder);
};

// A folder only this user can reach: $XDG_RUNTIME_DIR, else "orvanto-<uid>" in
// $TMPDIR or /tmp, made private. A shared folder would let another user plant
// the lock file (or a link in its place) and keep the program from starting.
std::string RealLockFolder() {
    struct stat st {};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    folder += "/orvanto-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);  // what went wrong is told by the check that follows
    return folder;
}

std::string RealFolderProblem(const std::string& folder) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return std::string("cannot be made: ") + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    if (st.st_uid != getuid()) return "belongs to another user";
    // Others may look; only their writing could plant or replace a lock.
    if (st.st_mode & 0022) return "is open to other users";
    return std::string();
}

// Under the test's root: a fresh set of locks per UseHeadless(), still shared
// with processes the test forks.
std::string HeadlessLockFolder() { return headless::Root(); }
std::string HeadlessFolderProblem(const std::string&) { return std::string(); }

constexpr InstanceOps kRealInstances = {RealLockFolder, RealFolderProblem};
constexpr InstanceOps kHeadlessInstances = {HeadlessLockFolder, HeadlessFolderProblem};

constinit detail::BackendChoice<InstanceOps> g_instances{&kRealInstances, &kHeadlessInstances};

// Keys are Shift-JIS titles, so the file is named from a hash, never from the bytes.
std::string LockName(const char* key) {
    u64 hash = 14695981039346656037ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p) {
        hash ^= *p;
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "/orvanto-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(hash));
    return name;
}

void ReportLockFailure(const char* what, const std::string& path, const std::string& why) {
    std::string line = std::string("second-copy check: the lock ") + what + " " + path + " " + why + "\n";
    DebugOutput(line.c_str());
}

// 1: taken (*fd holds it), 0: held by someone else, -1: no lock file could be
// made (reported on the debugger output).
int TakeLock(const char* key, int* fd) {
    *fd = -1;
    const std::string folder = g_instances->lockFolder();
    const std::string problem = g_instances->folderProblem(folder);
    if (!problem.empty()) {
        ReportLockFailure("folder", folder, problem);
        return -1;
    }
    const std::string path = folder + LockName(key);
    *fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (*fd < 0) {
        ReportLockFailure("file", path, std::string("cannot be opened: ") + std::strerror(errno));
        return -1;
    }
    // Each open is its own lock owner, so a second lock in this process is refused too.
    while (flock(*fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EINTR) continue;
        close(*fd);
        *fd = -1;
        if (err == EWOULDBLOCK) return 0;
        ReportLockFailure("file", path, std::string("cannot be locked: ") + std::strerror(err));
        return -1;
    }
    return 1;
}

}  // namespace

struct InstanceLock::Impl {
    int fd = -1;
    bool failed = false;
};

InstanceLock::InstanceLock() : impl_(new Impl) {}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const char* key) {
    if (!key) return false;
    if (impl_->fd >= 0) return true;
    impl_->failed = false;
    if (SimulatedHeld(key)) return false;
    const int r = TakeLock(key, &impl_->fd);
    impl_->failed = r < 0;
    return r == 1;
}

bool InstanceLock::Failed() const { return impl_->failed; }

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
