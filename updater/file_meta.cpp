/*
 * Wraps the POSIX calls for times, permission bits and flushing; names go through NativePath, and
 * the result is 1 or 0.
 */
#include "updater/file_meta.h"

#include "host/sys/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

int GetFileTimes(const char* path, FileTimes* times) {
    struct stat st;
    if (!times || ::stat(host::sys::NativePath(path).c_str(), &st) != 0) return 0;
    times->access = st.st_atim;
    times->modified = st.st_mtim;
    return 1;
}

int SetFileTimes(const char* path, const FileTimes& times) {
    const timespec both[2] = {times.access, times.modified};
    return ::utimensat(AT_FDCWD, host::sys::NativePath(path).c_str(), both, 0) == 0 ? 1 : 0;
}

int CopyFileMode(FILE* destination, const char* source) {
    struct stat st;
    if (!destination || ::stat(host::sys::NativePath(source).c_str(), &st) != 0) return 0;
    // Only the nine permission bits are taken: a source with 0444 gives 0644.
    mode_t mode = (st.st_mode & 0777) | S_IRUSR | S_IWUSR;
    return ::fchmod(::fileno(destination), mode) == 0 ? 1 : 0;
}

// fflush has to come first, since fsync covers only what has left the stream's buffer.
int SyncFile(FILE* file) {
    if (!file || std::fflush(file) != 0) return 0;
    return ::fsync(::fileno(file)) == 0 ? 1 : 0;
}

}  // namespace updater
