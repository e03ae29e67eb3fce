/*
 * Reads and sets file times and reads permission bits through stat and utimensat, on the native
 * path NativePath resolves. Times pass between the system's second and nanosecond pairs and one
 * signed nanosecond count.
 */
#include "host/sys/file_meta.h"

#include "host/sys/file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace host::sys {
namespace {

constexpr i64 kNsPerSecond = 1000000000;

i64 ToNs(const timespec& t) { return static_cast<i64>(t.tv_sec) * kNsPerSecond + t.tv_nsec; }

timespec FromNs(i64 ns) {
    // Division rounds toward zero, so a time before 1970 leaves a negative rest, which tv_nsec may
    // not hold. Borrowing a second mends it: -1 gives 0 and -1, then -1 and 999999999.
    i64 sec = ns / kNsPerSecond, rest = ns % kNsPerSecond;
    if (rest < 0) {
        rest += kNsPerSecond;
        --sec;
    }
    timespec t{};
    t.tv_sec = static_cast<time_t>(sec);
    t.tv_nsec = static_cast<long>(rest);
    return t;
}

bool StatNative(const char* path, struct stat* st) {
    const std::string native = NativePath(path);
    return !native.empty() && ::stat(native.c_str(), st) == 0;
}

}  // namespace

bool GetFileTimes(const char* path, FileTimes* times) {
    struct stat st;
    if (!times || !StatNative(path, &st)) return false;
    times->accessNs = ToNs(st.st_atim);
    times->modifiedNs = ToNs(st.st_mtim);
    return true;
}

bool SetFileTimes(const char* path, const FileTimes& times) {
    const std::string native = NativePath(path);
    // utimensat takes the access time first, then the modification time.
    const timespec both[2] = {FromNs(times.accessNs), FromNs(times.modifiedNs)};
    return !native.empty() && ::utimensat(AT_FDCWD, native.c_str(), both, 0) == 0;
}

bool GetFileMode(const char* path, u32* mode) {
    struct stat st;
    if (!mode || !StatNative(path, &st)) return false;
    *mode = static_cast<u32>(st.st_mode & 07777);
    return true;
}

}  // namespace host::sys
