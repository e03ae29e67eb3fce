// How the C heap holds large blocks.
#pragma once

#include <cstddef>

#include "host/sys/types.h"

namespace host::sys {

// An address sanitizer's allocator serves the heap: it keeps its own rules for
// large blocks, and guards around them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedHeap = true;
#else
inline constexpr bool kSanitizedHeap = false;
#endif
#else
inline constexpr bool kSanitizedHeap = false;
#endif

// Large blocks always get pages of their own, given back when freed, and the
// heap's free top is given back early. The allocator's own rule would serve
// blocks like a freed one from the heap ever after and keep their pages, so a
// buffer used during a transition would stay resident on the pages that
// follow. Once at start; a sanitizer's allocator ignores it.
void KeepLargeBlocksMapped();

// Resident pages among those wholly inside [begin, begin + size): a page the
// block shares with its neighbours is not its own to count. -1 when the
// system cannot tell.
i64 ResidentPages(const void* begin, size_t size);

}  // namespace host::sys
