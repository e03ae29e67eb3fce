// Where the bytes of one found resource lie: a loose file whole, or the region of
// a pac archive that its entry names. The locator hands one out; every loader
// reads through it, so nothing reads past its entry.
#pragma once
#include "host/sys/types.h"

namespace host::sys {
class FileReader;
}

constexpr size_t kFoundPathSize = 1024;
// Names inside an archive are at most 255 bytes.
constexpr size_t kResourceNameSize = 256;

struct ResourceRef {
    char path[kFoundPathSize];     // the loose file or the archive
    char name[kResourceNameSize];  // the name it was found by, for messages
    u64 offset;                    // 0 for a loose file
    u64 size;                      // a loose file's whole size
    u32 candidate;                 // 0-1 loose files, 2-7 archives
    // 0 for an archive entry whose data lies outside its archive: found, since
    // it holds its name, but never readable.
    u32 inside;
};

// Empties the reference (no path, nothing inside).
void ClearResourceRef(ResourceRef* ref);
// Opens the reader on the resource's bytes. False when the file does not open or
// the bytes are not all there; for an entry outside its archive a debugger line
// names the archive and the entry.
bool OpenResource(const ResourceRef& ref, host::sys::FileReader* reader);
