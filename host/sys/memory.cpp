/*
 * Sets two malloc thresholds and counts the resident pages of a block by rounding its bounds
 * inward to whole pages and asking mincore about them.
 */
#include "host/sys/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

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

i64 ResidentPages(const void* begin, size_t size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, begin 5000 and size 10000 give first 8192 and end 12288, so one page
    // is asked about.
    const uptr_t first = (reinterpret_cast<uptr_t>(begin) + page - 1) / page * page;
    const uptr_t end = (reinterpret_cast<uptr_t>(begin) + size) / page * page;
    if (end <= first) return 0;
    std::vector<unsigned char> resident((end - first) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0) return -1;
    i64 pages = 0;
    for (unsigned char r : resident) pages += r & 1;
    return pages;
}

}  // namespace host::sys
