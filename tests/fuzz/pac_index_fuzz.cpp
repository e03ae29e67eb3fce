// Feeds arbitrary bytes to the pac index reader as a whole archive.
#include "engine/resources/pac_index.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PacIndex index;
    if (!index.Parse(data, size, size)) return 0;
    // Every entry kept must lie inside the archive.
    const char* names[] = {"start", "_system", "a", "START"};
    for (const char* name : names) {
        u32 offset = 0, length = 0;
        if (index.Find(name, &offset, &length) && static_cast<u64>(offset) + length > size) __builtin_trap();
    }
    // Names taken from the input itself.
    if (size > 8) {
        char name[9] = {};
        std::memcpy(name, data + size - 8, 8);
        u32 offset = 0, length = 0;
        if (index.Find(name, &offset, &length) && static_cast<u64>(offset) + length > size) __builtin_trap();
    }
    return 0;
}
