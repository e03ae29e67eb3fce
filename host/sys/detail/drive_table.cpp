/*
 * Turns mount-table text into a list of drives with letters, and works out the kind of each from
 * its file-system type and mount point. ParseMountTable takes one line at a time, undoes the octal
 * escapes, filters out system mounts, then adds an entry or updates the one with the same folder.
 * DecodeLabelName stands apart and undoes a different, hexadecimal escape. Nothing here reads a
 * file or keeps state between calls.
 */
#include "host/sys/detail/drive_table.h"

#include "host/sys/folders.h"

#include <cstring>

namespace host::sys {
namespace {

// The list must end in a null pointer, which stops the search.
bool OneOf(const char* s, const char* const* list) {
    for (; *list; ++list)
        if (std::strcmp(s, *list) == 0) return true;
    return false;
}

bool StartsWithFolder(const std::string& path, const char* folder) {
    size_t n = std::strlen(folder);
    // The character after the prefix must be a slash or the end, so /dev matches /dev and /dev/shm
    // but not /devices.
    return path.compare(0, n, folder) == 0 && (path.size() == n || path[n] == '/');
}

const char* const kPseudoTypes[] = {"proc",        "sysfs",      "devtmpfs",        "devpts",      "cgroup",
                                    "cgroup2",     "securityfs", "pstore",          "debugfs",     "tracefs",
                                    "configfs",    "fusectl",    "mqueue",          "hugetlbfs",   "bpf",
                                    "binfmt_misc", "autofs",     "efivarfs",        "rpc_pipefs",  "nsfs",
                                    "selinuxfs",   "rootfs",     "fuse.gvfsd-fuse", "fuse.portal", nullptr};

// Mount tables escape space, tab, newline and backslash as three octal digits.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char* d = field.c_str() + i + 1;
            // The first digit stops at 3 so the value fits a byte: \040 gives 0*64 + 4*8 + 0 = 32,
            // a space, and \377 gives 255. Anything else keeps its backslash as it stands.
            if (d[0] >= '0' && d[0] <= '3' && d[1] >= '0' && d[1] <= '7' && d[2] >= '0' && d[2] <= '7') {
                out.push_back(static_cast<char>((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

}  // namespace

u32 DriveKindOf(const char* fsType, const char* mountPoint) {
    static const char* const kCd[] = {"iso9660", "udf", nullptr};
    static const char* const kRam[] = {"tmpfs", "ramfs", nullptr};
    static const char* const kRemote[] = {"nfs",   "nfs4", "cifs", "smb3",  "smbfs",       "9p",   "fuse.sshfs",
                                          "sshfs", "afs",  "ceph", "davfs", "fuse.davfs2", nullptr};
    static const char* const kRemovable[] = {"vfat", "exfat", "msdos", nullptr};
    if (!fsType) return kDriveUnknown;
    if (OneOf(fsType, kCd)) return kDriveCdrom;
    if (OneOf(fsType, kRam)) return kDriveRamDisk;
    if (OneOf(fsType, kRemote)) return kDriveRemote;
    // These types count as removable just under the two media folders; a vfat mount at /boot/efi,
    // or one with a null mount point, falls through to fixed.
    if (OneOf(fsType, kRemovable) && mountPoint &&
        (StartsWithFolder(mountPoint, "/media") || StartsWithFolder(mountPoint, "/run/media")))
        return kDriveRemovable;
    return kDriveFixed;
}

int ParseMountTable(const char* text, DriveEntry* drives, int maxDrives) {
    if (!drives || maxDrives <= 0) return 0;
    // The cap keeps letters within the alphabet: the last entry gets 'c' + 23 = 'z'.
    if (maxDrives > kMaxDrives) maxDrives = kMaxDrives;
    int count = 0;
    // The root takes its place before any line is read, so it is there for null or empty text too.
    // A later table line for / finds this entry and fills in device and type.
    drives[0] = DriveEntry();
    drives[0].letter = 'c';
    drives[0].kind = kDriveFixed;
    drives[0].folder = "/";
    count = 1;
    if (!text) return count;

    const char* line = text;
    while (*line) {
        const char* eol = std::strchr(line, '\n');
        size_t len = eol ? static_cast<size_t>(eol - line) : std::strlen(line);
        std::string fields[3];
        int nf = 0;
        size_t i = 0;
        while (nf < 3 && i < len) {
            while (i < len && (line[i] == ' ' || line[i] == '\t')) ++i;
            size_t start = i;
            while (i < len && line[i] != ' ' && line[i] != '\t') ++i;
            if (i > start) fields[nf++] = std::string(line + start, i - start);
        }
        // Moves on before the checks below, because they skip a line with continue.
        line = eol ? eol + 1 : line + len;
        if (nf < 3) continue;

        std::string device = Unescape(fields[0]);
        std::string folder = Unescape(fields[1]);
        const std::string& type = fields[2];
        if (folder.empty() || folder[0] != '/') continue;
        if (OneOf(type.c_str(), kPseudoTypes)) continue;
        if (StartsWithFolder(folder, "/proc") || StartsWithFolder(folder, "/sys") || StartsWithFolder(folder, "/dev"))
            continue;
        if (StartsWithFolder(folder, "/run") && !StartsWithFolder(folder, "/run/media")) continue;
        if (type == "squashfs" && StartsWithFolder(folder, "/snap")) continue;

        DriveEntry* entry = nullptr;
        for (int k = 0; k < count; ++k)
            if (drives[k].folder == folder) entry = &drives[k];
        if (!entry) {
            // A full array skips new folders but reads on, as later lines may still update folders
            // already listed.
            if (count >= maxDrives) continue;
            entry = &drives[count];
            *entry = DriveEntry();
            entry->letter = static_cast<char>('c' + count);
            entry->folder = folder;
            ++count;
        }
        entry->device = device;
        entry->fsType = type;
        entry->kind = DriveKindOf(type.c_str(), folder.c_str());
    }
    return count;
}

std::string DecodeLabelName(const char* name) {
    std::string out;
    if (!name) return out;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; name[i]; ++i) {
        // The tests run left to right and stop at the terminator, so a cut-off escape at the end
        // is not read past. With both digits valid, \x20 gives 2*16 + 0 = 32; otherwise the
        // backslash is copied as is.
        if (name[i] == '\\' && name[i + 1] == 'x' && name[i + 2] && name[i + 3]) {
            int hi = hex(name[i + 2]), lo = hex(name[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

}  // namespace host::sys
