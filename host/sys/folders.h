// Stands in for special folders, drive kinds and labels, free disk space and the
// system version query.
#pragma once
#include "host/sys/types.h"

namespace host::sys {

// Special folder ids with the classic values the engine uses.
constexpr int kFolderAppData = 0x1A;        // XDG data home
constexpr int kFolderCommonAppData = 0x23;  // XDG data home as well (no shared writable folder)
constexpr int kFolderPersonal = 0x05;       // the XDG documents folder

// Shift-JIS path without a trailing separator. False for an unknown id.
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
u32 GetDriveKind(const char* root);
bool GetVolumeLabel(const char* root, char* out, size_t outSize);
// Native folder a drive letter stands for; empty when none.
const char* DriveFolder(char letter);
bool GetFreeDiskSpace(const char* path, u64* freeBytes);

struct OsVersion {
    u32 major = 10, minor = 0, build = 0;
    u32 platformId = 2;  // NT
};
// Always answers "not an old Windows".
OsVersion GetOsVersion();

namespace headless {
void ClearDrives();
void SetDrive(char letter, u32 kind, const char* label, const char* nativeFolder);
void SetSpecialFolder(int id, const char* nativeFolder);
void SetFreeDiskSpace(u64 bytes);
}  // namespace headless

}  // namespace host::sys
