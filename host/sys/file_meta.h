// Stands in for the file time and permission calls the update tool makes, which
// the plain file calls (file.h) do not cover. Paths are Shift-JIS as everywhere
// in the host layer.
#pragma once
#include "host/sys/types.h"

namespace host::sys {

// Nanoseconds since 1970. The creation time has no counterpart here.
struct FileTimes {
    i64 accessNs = 0;
    i64 modifiedNs = 0;
};
// Taken before a file is read, since reading may move its access time.
bool GetFileTimes(const char* path, FileTimes* times);
bool SetFileTimes(const char* path, const FileTimes& times);

// The permission bits (0777 and the set-id and sticky bits above them).
bool GetFileMode(const char* path, u32* mode);

}  // namespace host::sys
