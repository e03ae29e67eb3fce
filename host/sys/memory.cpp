#include "host/sys/memory.h"

#include <malloc.h>

namespace host::sys {

namespace {

// Fixed values also turn off the allocator's raising of them after a free.
constexpr int kMappedFrom = 256 * 1024;
constexpr int kTrimFrom = 1024 * 1024;

}  // namespace

void KeepLargeBlocksMapped() {
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TRIM_THRESHOLD, kTrimFrom);
}

}  // namespace host::sys
