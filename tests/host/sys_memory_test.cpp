#include "host/sys/memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr bool kSanitized = host::sys::kSanitizedHeap;

// Bytes in blocks the allocator mapped on their own.
size_t MappedBytes() { return mallinfo2().hblkhd; }

// A large block freed and asked for again comes from pages of its own each
// time, so freeing it gives them back; left to itself the allocator serves
// the second one from the heap, where its pages stay.
TEST(SysMemory, LargeBlocksKeepPagesOfTheirOwn) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator has its own rules";
    host::sys::KeepLargeBlocksMapped();
    constexpr size_t kBytes = 2 * 1024 * 1024;
    for (int round = 0; round < 3; ++round) {
        const size_t before = MappedBytes();
        void* block = std::malloc(kBytes);
        ASSERT_NE(nullptr, block);
        std::memset(block, 1, kBytes);
        EXPECT_GE(MappedBytes(), before + kBytes) << "round " << round;
        std::free(block);
        EXPECT_EQ(before, MappedBytes()) << "round " << round;
    }
}

}  // namespace
