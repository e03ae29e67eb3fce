// Stands in for special folders, drive kinds and labels, free disk space and the
// system version query.
#pragma once
#include "host/sys/types.h"

namespace host::sys {

// Special folder ids with the classic values the engine uses.
constexpr int kFolderAppData = 0x1A;        // XDG data home
constexpr int kFolderCommonAppData = 0x23;  // XDG data home as well (no shared writable folder)
constexpr int kFolderPersonal = 0x05;       // the XDG documents folder

// Shift-JIS path without a trailing separator, made if missing (the original
// folders always exist). False for an unknown id or when it does not fit.
// Headless: "<root>/AppData" (both data ids) and "<root>/Documents" unless set.
bool GetSpecialFolder(int id, char* out, size_t outSize);

// Drive kinds with their classic values.
constexpr u32 kDriveUnknown = 0;
constexpr u32 kDriveNoRoot = 1;
constexpr u32 kDriveRemovable = 2;
constexpr u32 kDriveFixed = 3;
constexpr u32 kDriveRemote = 4;
constexpr u32 kDriveCdrom = 5;
constexpr u32 kDriveRamDisk = 6;

// root is "x:\" (letter, colon, backslash). Real: the mount table gives the
// letters: c is "/", then the other mounts in table order; iso9660 and udf are
// CD-ROMs; tmpfs is a RAM disk; network file systems are remote.
// Other mounts are fixed, vfat/exfat under /media or /run/media removable. A letter
// without a drive gives kDriveNoRoot. The label is the file system's label
// (/dev/disk/by-label), else the mount folder's last name; false when none or when
// it does not fit.
u32 GetDriveKind(const char* root);
bool GetVolumeLabel(const char* root, char* out, size_t outSize);
// Native folder a drive letter stands for; empty when none. The pointer stays valid
// (one buffer per letter, refreshed on each call).
const char* DriveFolder(char letter);
bool GetFreeDiskSpace(const char* path, u64* freeBytes);

struct OsVersion {
    u32 major = 10, minor = 0, build = 0;
    u32 platformId = 2;  // NT
};
// Always answers "not an old Windows".
OsVersion GetOsVersion();

}  // namespace host::sys
