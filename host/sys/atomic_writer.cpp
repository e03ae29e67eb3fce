/*
 * Replaces a file in one step: bytes collect in a 64 KiB buffer, go to a temporary in the target's
 * own folder, and reach the target's name by a rename. Open makes the temporary and clears out old
 * ones, Write fills the buffer, and Flush empties it when it is full and again in Commit, which
 * then syncs, closes, renames and syncs the folder. A failed write or mode change sets a flag that
 * Commit honours by deleting the temporary. The temporary's suffix comes from the chosen backend,
 * while the injected faults are looked up in mutex-guarded state shared by all writers.
 */
#include "host/sys/atomic_writer.h"

#include "host/sys/backend.h"
#include "host/sys/debug.h"
#include "host/sys/detail/backend_choice.h"
#include "host/sys/detail/headless_state.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace host::sys {
namespace {

constexpr const char kTempMark[] = ".tmp-";
constexpr size_t kBufferSize = 64 * 1024;
// A name taken by something else is passed over; this many are enough.
constexpr int kCreateTries = 16;

struct HeadlessWrites {
    std::mutex m;
    std::string failSuffix;  // native spelling
    headless::WriteStep failStep = headless::WriteStep::None;
    u32 nextSuffix = 1;
};

// Built on first call, so the reset registered during static initialization can't meet an
// unconstructed mutex.
HeadlessWrites& Headless() {
    static HeadlessWrites h;
    return h;
}

void ResetHeadlessWrites() {
    HeadlessWrites& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    h.failSuffix.clear();
    h.failStep = headless::WriteStep::None;
    h.nextSuffix = 1;
}

// The comma expression exists only for its side effect: the registration runs during static
// initialization, before a test calls UseHeadless().
const bool g_resetRegistered = (RegisterHeadlessReset(ResetHeadlessWrites), true);

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Needs no length for s: when s is shorter, its terminator differs from the next prefix character
// and ends the walk.
bool StartsWithIgnoreAsciiCase(const char* s, const std::string& prefix) {
    for (char p : prefix) {
        if (AsciiLower(*s) != AsciiLower(p)) return false;
        ++s;
    }
    return true;
}

// The size test comes first, because the subtraction would wrap for a suffix longer than s.
bool EndsWithIgnoreAsciiCase(const std::string& s, const std::string& suffix) {
    return suffix.size() <= s.size() && StartsWithIgnoreAsciiCase(s.c_str() + (s.size() - suffix.size()), suffix);
}

// An empty suffix matches nothing, so a step alone arms no fault. With "save/a.dat" armed, the
// target "/x/Save/A.DAT" matches.
bool Faulted(const std::string& target, headless::WriteStep step) {
    HeadlessWrites& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    return h.failStep == step && !h.failSuffix.empty() && EndsWithIgnoreAsciiCase(target, h.failSuffix);
}

struct WriteOps {
    std::string (*tempSuffix)();
};

// Random on a player's machine.
std::string RandomSuffix() {
    char text[24];
    u32 r[2] = {};
    // GRND_NONBLOCK fails rather than waits while the entropy pool is not ready. The fallback
    // mixes process id and time, and the counter keeps two calls within one second apart.
    if (getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
        static std::atomic<u32> counter{0};
        r[0] = static_cast<u32>(getpid()) ^ static_cast<u32>(std::time(nullptr));
        r[1] = ++counter;
    }
    // Two zero-padded words give 16 digits: 0x1a and 2 become "0000001a00000002".
    std::snprintf(text, sizeof text, "%08x%08x", r[0], r[1]);
    return text;
}

// Counted under the headless host, so a test knows the temporary's name.
std::string CountedSuffix() {
    char text[24];
    HeadlessWrites& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    std::snprintf(text, sizeof text, "%u", h.nextSuffix++);
    return text;
}

constexpr WriteOps kRealWrites = {RandomSuffix};
constexpr WriteOps kHeadlessWrites = {CountedSuffix};

// constinit guarantees the choice is set before any dynamic initializer runs.
constinit detail::BackendChoice<WriteOps> g_writes{&kRealWrites, &kHeadlessWrites};

std::string TempSuffix() { return g_writes->tempSuffix(); }

// "/a/b.dat" gives "/a" and "b.dat", "/b.dat" gives "/" and "b.dat", and a bare "b.dat" gives "."
// as folder. A trailing slash leaves the name empty, which Open refuses.
void SplitNative(const std::string& path, std::string* folder, std::string* name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *folder = ".";
        *name = path;
    } else {
        *folder = slash == 0 ? "/" : path.substr(0, slash);
        *name = path.substr(slash + 1);
    }
}

// What a killed run left: "<name>.tmp-*" beside the target, other than our own.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name, const std::string& own) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = name + kTempMark;
    // This descriptor belongs to dir; closedir closes it, so it must not be closed separately.
    const int dirFd = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        if (own == e->d_name || !StartsWithIgnoreAsciiCase(e->d_name, prefix)) continue;
        // A link there is removed, never followed; a folder is not ours to remove.
        unlinkat(dirFd, e->d_name, 0);
    }
    closedir(dir);
}

// 0, or the error.
int SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Some file systems cannot sync a folder; their renames are as durable as they get.
    const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    // The error was saved above because close may overwrite errno.
    close(fd);
    return error;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

// Marks the writer failed and reports it. An error of 0 stands for an injected fault and prints
// "fault". The path is appended to a string, so the fixed buffer never cuts it.
void AtomicFileWriter::Fail(const char* step, int error) {
    failed_ = true;
    char text[256];
    std::snprintf(text, sizeof text, "AtomicFileWriter: %s of ", step);
    std::string line = text;
    line += Utf8ToSjis(target_.c_str());
    line += " failed: ";
    line += error ? std::strerror(error) : "fault";
    line += "\n";
    DebugOutput(line.c_str());
}

bool AtomicFileWriter::Open(const char* path) {
    Abandon();
    if (!path || !*path) return false;
    target_ = NativePath(path);
    if (target_.empty()) return false;
    std::string folder, name;
    SplitNative(target_, &folder, &name);
    if (name.empty()) return false;

    if (Faulted(target_, headless::WriteStep::Create)) {
        Fail("creating the temporary", 0);
        return false;
    }
    std::string own;
    int fd = -1;
    int error = 0;
    for (int i = 0; i < kCreateTries && fd < 0; ++i) {
        own = name + kTempMark + TempSuffix();
        const std::string temp = folder + "/" + own;
        // O_EXCL turns a taken name into EEXIST, the one error that earns another try with a new
        // suffix. Being in the target's folder lets the later rename replace it directly.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        error = errno;
        // Recorded only once the file is ours, so Abandon can't unlink a file that merely had the
        // same name.
        if (fd >= 0)
            temp_ = temp;
        else if (error != EEXIST)
            break;
    }
    if (fd < 0) {
        Fail("creating the temporary", error);
        return false;
    }
    fd_ = fd;
    failed_ = false;
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    RemoveStaleTemporaries(folder, name, own);
    return true;
}

// Also runs with an empty buffer, so an injected write fault fires even for an empty file.
bool AtomicFileWriter::Flush() {
    if (Faulted(target_, headless::WriteStep::Write)) {
        Fail("writing", 0);
        return false;
    }
    size_t done = 0;
    // write may take only part: after 4096 of 65536 bytes the loop goes on from 4096. A return of
    // 0 is treated as a full disk, since retrying it could loop forever.
    while (done < buffer_.size()) {
        const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail("writing", n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
    if (!IsOpen() || failed_ || (!data && size)) return false;
    const u8* p = static_cast<const u8*>(data);
    // Room is never 0 here, because a full buffer is flushed at once. Writing 100000 bytes into an
    // empty buffer flushes 65536 and keeps 34464 for later.
    while (size > 0) {
        const size_t room = kBufferSize - buffer_.size();
        const size_t n = size < room ? size : room;
        buffer_.insert(buffer_.end(), p, p + n);
        p += n;
        size -= n;
        if (buffer_.size() == kBufferSize && !Flush()) return false;
    }
    return true;
}

bool AtomicFileWriter::SetMode(u32 mode) {
    if (!IsOpen() || failed_) return false;
    // fchmod ignores the umask, unlike the mode given to open. The mask keeps the permission,
    // set-id and sticky bits.
    if (fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0) {
        Fail("setting the mode", errno);
        return false;
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!IsOpen()) return false;
    bool ok = !failed_ && Flush();
    if (ok) {
        // The data must be on disk before the rename, or a crash could leave the target's name on
        // an incomplete file.
        const bool faulted = Faulted(target_, headless::WriteStep::Sync);
        if (faulted || fsync(fd_) != 0) {
            Fail("syncing", faulted ? 0 : errno);
            ok = false;
        }
    }
    if (close(fd_) != 0 && ok) {
        Fail("closing", errno);
        ok = false;
    }
    // Cleared even when close failed, so a later Abandon doesn't close a descriptor number that
    // may have been reused.
    fd_ = -1;
    if (ok) {
        const bool faulted = Faulted(target_, headless::WriteStep::Rename);
        if (faulted || rename(temp_.c_str(), target_.c_str()) != 0) {
            Fail("renaming", faulted ? 0 : errno);
            ok = false;
        }
    }
    if (!ok) {
        unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    // The temporary's name no longer exists after the rename, so Abandon must have nothing left to
    // unlink.
    temp_.clear();
    std::string folder, name;
    SplitNative(target_, &folder, &name);
    if (const int error = SyncFolder(folder)) {
        Fail("syncing the folder", error);
        return false;
    }
    return true;
}

// Can be called repeatedly, and after Commit, when descriptor and temporary name are already
// cleared.
void AtomicFileWriter::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    buffer_.clear();
    failed_ = false;
}

namespace headless {

void FailAtomicWrite(const char* suffix, WriteStep step) {
    // Converted before the slashes are changed: a Shift-JIS trail byte can equal a backslash,
    // while UTF-8 multibyte characters contain no ASCII bytes. A null suffix becomes empty and
    // disarms the fault.
    std::string native = SjisToUtf8(suffix ? suffix : "");
    for (char& c : native)
        if (c == '\\') c = '/';
    HeadlessWrites& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    h.failSuffix = native;
    h.failStep = step;
}

}  // namespace headless

namespace detail {

void UseAtomicWrites(Backend b) { g_writes.Use(b); }

}  // namespace detail

}  // namespace host::sys
