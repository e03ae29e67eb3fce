// Resource references for loader tests that do not go through the locator: a
// loose file whole, or a region of a file as an archive entry.
#pragma once
#include "engine/resources/resource_ref.h"

namespace testsupport {

// The file as it is now; size 0 when it does not exist.
ResourceRef LooseRef(const char* path);
ResourceRef EntryRef(const char* archive, u64 offset, u64 size);

}  // namespace testsupport
