// Mount-table text as /proc/self/mounts gives it, through the drive letters,
// the kinds and the label names.
#include "host/sys/detail/drive_table.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Parses the input as a mount table, checks the drives that come back, and runs the kind lookup on
// each one's type and folder. The whole text also goes through the label decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::sys::DriveEntry drives[host::sys::kMaxDrives];
    const int n = host::sys::ParseMountTable(text.c_str(), drives, host::sys::kMaxDrives);
    if (n < 0 || n > host::sys::kMaxDrives) __builtin_trap();
    char last = 0;
    for (int i = 0; i < n; ++i) {
        // Letters must rise strictly, which rules out duplicates as well as disorder.
        if (drives[i].letter < 'c' || drives[i].letter > 'z' || drives[i].letter <= last) __builtin_trap();
        last = drives[i].letter;
        host::sys::DriveKindOf(drives[i].fsType.c_str(), drives[i].folder.c_str());
    }
    host::sys::DecodeLabelName(text.c_str());
    return 0;
}
