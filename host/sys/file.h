// Stands in for the Win32 and C-runtime file calls the engine makes.
//
// Paths arrive in Shift-JIS with backslashes or slashes. A relative path is taken
// from the game folder: the program's own folder (headless: the root the test
// set), whatever the working folder is. "c:\..." style paths go through the drive table (folders.h). Every
// component is matched case-insensitively (ASCII letters) against what exists, as
// on the original file system; components that do not exist keep their spelling.
#pragma once
#include <cstdio>
#include <string>
#include "host/sys/types.h"

namespace host::sys {

// The native (UTF-8) path a Shift-JIS path resolves to. "." and ".." are folded
// before lookup, never climbing above a drive or "/". Empty for a drive letter
// the drive table does not have.
std::string NativePath(const char* path);

// fopen on the resolved path, always in binary ("t" in mode is ignored; reads go
// through FileReader, which also reads text mode). Null when the file does not
// open or is a folder.
FILE* OpenFile(const char* path, const char* mode);

bool FileExists(const char* path);       // an existing regular file
bool DirectoryExists(const char* path);  // an existing folder
bool MakeDirectory(
    const char* path);  // one level; true also when the folder exists, false when it fails or exists as a file
bool RemoveFile(const char* path);
// Renames, replacing an existing destination in one step (same folder: atomic).
bool RenameFile(const char* from, const char* to);

struct FileInfo {
    u64 size = 0;
    i64 modifiedNs = 0;  // modification time, nanoseconds since 1970
    i64 changedNs = 0;   // status change time: moves with every write, rename and time change
    // Changed so lately that another change within the same timestamp tick would
    // leave size and times as they are: a cache keyed by them cannot trust it yet.
    bool changedLately = false;
    bool isDirectory = false;
};
bool StatFile(const char* path, FileInfo* info);

// Absolute form of the path (Shift-JIS, '/' separators). False when it does not fit.
bool GetFullPath(const char* path, char* out, size_t outSize);
// The program's own file (Shift-JIS). Headless: what the test set, default "<root>/orvanto".
bool GetProgramPath(char* out, size_t outSize);

}  // namespace host::sys
