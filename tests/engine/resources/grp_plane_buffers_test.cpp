#include "engine/resources/grp_plane_buffers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(GrpPlaneBuffers, AllocGrowsAndKeepsContents) {
    PlaneBuffers set;
    ASSERT_EQ(set.Alloc(4, 0, 8, 0), 1);
    ASSERT_NE(set.buffer[0], nullptr);
    EXPECT_EQ(set.buffer[1], nullptr);
    EXPECT_EQ(set.size[1], 0u);
    std::memcpy(set.buffer[0], "abcd", 4);
    // A set buffer must really grow: writing the whole new size is checked by
    // the sanitizer build.
    ASSERT_EQ(set.Alloc(4096, 16, 0, 0), 1);
    EXPECT_EQ(std::memcmp(set.buffer[0], "abcd", 4), 0);
    std::memset(set.buffer[0], 0x11, 4096);
    EXPECT_EQ(set.size[0], 4096u);
    EXPECT_EQ(set.size[1], 16u);
    EXPECT_EQ(set.size[2], 8u) << "a size of 0 leaves its buffer alone";
    ASSERT_EQ(set.Alloc(2, 0, 0, 0), 1);
    EXPECT_EQ(set.size[0], 2u);
    EXPECT_EQ(set.Free(), 1);
    for (int i = 0; i < kPlaneBufferCount; ++i) {
        EXPECT_EQ(set.buffer[i], nullptr);
        EXPECT_EQ(set.size[i], 0u);
    }
}

TEST(GrpPlaneBuffers, DetachForgetsWithoutFreeing) {
    PlaneBuffers set;
    ASSERT_EQ(set.Alloc(0, 0, 0, 32), 1);
    u8* kept = set.buffer[kPlaneBufferAlpha];
    set.Detach();
    EXPECT_EQ(set.buffer[kPlaneBufferAlpha], nullptr);
    EXPECT_EQ(set.size[kPlaneBufferAlpha], 0u);
    kept[31] = 1;  // still ours: the leak checker would see it otherwise
    std::free(kept);
}

}  // namespace
