// File times, permission bits and flushing, which the host's file calls do not
// cover. Paths are Shift-JIS as everywhere in the host layer.
#pragma once
#include <cstdio>
#include <ctime>

namespace updater {

// Access and modification times. The creation time has no counterpart here.
struct FileTimes {
    timespec access{};
    timespec modified{};
};
// Taken before a file is read, since reading may move its access time.
int GetFileTimes(const char* path, FileTimes* times);
int SetFileTimes(const char* path, const FileTimes& times);

// Gives an open file the source's permission bits, writable by its owner (a
// "normal" file: the game executable stays executable, read-only is cleared).
int CopyFileMode(FILE* destination, const char* source);

// Flushes the stream and the file's data to the disk. 1 on success, 0 on failure.
int SyncFile(FILE* file);

}  // namespace updater
