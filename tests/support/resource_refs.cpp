/*
 * Fills in resource references directly from a path and a byte range, after resetting the struct
 * so that no field is left unset.
 */
#include "tests/support/resource_refs.h"

#include "host/sys/file.h"

#include <cstdio>

namespace testsupport {
namespace {

ResourceRef Ref(const char* path, u64 offset, u64 size, u32 candidate) {
    ResourceRef ref;
    ClearResourceRef(&ref);
    // Cuts a path that is too long and still ends it with NUL.
    std::snprintf(ref.path, sizeof ref.path, "%s", path);
    ref.offset = offset;
    ref.size = size;
    ref.candidate = candidate;
    ref.inside = 1;
    return ref;
}

}  // namespace

ResourceRef LooseRef(const char* path) {
    host::sys::FileInfo info;
    return Ref(path, 0, host::sys::StatFile(path, &info) ? info.size : 0, 0);
}

ResourceRef EntryRef(const char* archive, u64 offset, u64 size) { return Ref(archive, offset, size, 2); }

}  // namespace testsupport
