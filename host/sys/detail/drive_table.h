// Drive letters from the mount table, for the drive queries of folders.h.
#pragma once
#include <string>
#include "host/sys/types.h"

namespace host::sys {

// c to z.
constexpr int kMaxDrives = 24;

struct DriveEntry {
    char letter = 0;     // 'c' ...
    u32 kind = 0;        // kDrive... of folders.h
    std::string folder;  // mount point, native
    std::string device;  // mount source as the table gives it
    std::string fsType;
};

// Parses mount-table text (the format of /proc/self/mounts: device, mount point,
// type, options, with octal escapes). Letter c is always "/"; the other real
// mounts follow in table order. Pseudo file systems and the mounts under /proc,
// /sys, /dev and /run (except /run/media) are left out; a mount point listed twice
// keeps its first letter and takes the later type. Returns the number of entries.
int ParseMountTable(const char* text, DriveEntry* drives, int maxDrives);

// Drive kind of one mount by its file-system type and mount point.
u32 DriveKindOf(const char* fsType, const char* mountPoint);

// Decodes the \xHH escapes of /dev/disk/by-label names.
std::string DecodeLabelName(const char* name);

}  // namespace host::sys
