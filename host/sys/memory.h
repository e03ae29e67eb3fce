// How the C heap holds large blocks.
#pragma once

namespace host::sys {

// Large blocks always get pages of their own, given back when freed, and the
// heap's free top is given back early. The allocator's own rule would serve
// blocks like a freed one from the heap ever after and keep their pages, so a
// buffer used during a transition would stay resident on the pages that
// follow. Once at start; a sanitizer's allocator ignores it.
void KeepLargeBlocksMapped();

}  // namespace host::sys
