// The memory file behind Ogg regions and its four decoder callbacks.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/media/memory_file.h"
#include "tests/support/headless_root.h"

namespace {

// Checks how a MemoryFile is filled from a file region or from plain bytes, and how the decoder
// callbacks then read, seek, tell and close on it. The callbacks get the MemoryFile itself as
// their source pointer, so they and the tests work on the same block and position.
class MemoryFileTest : public testsupport::HeadlessRootTest {};

TEST_F(MemoryFileTest, LoadsARegionOrWithSizeZeroTheWholeFile) {
    WriteNative("region.bin", "0123456789");
    MemoryFile m;
    // The arguments are path, size, offset: 4 bytes from offset 3 of "0123456789" are "3456".
    ASSERT_EQ(1, m.Load("region.bin", 4, 3));
    EXPECT_EQ(4u, m.size);
    EXPECT_EQ("3456", std::string(m.block.begin(), m.block.end()));
    ASSERT_EQ(1, m.Load("region.bin", 0, 0));
    EXPECT_EQ(10u, m.size);
    EXPECT_EQ(0u, m.position);
    // Only what the file has.
    ASSERT_EQ(1, m.Load("region.bin", 100, 8));
    EXPECT_EQ(2u, m.size);
    // Offset 11 lies past the 10 bytes, so the load fails instead of being cut short like the one
    // at offset 8.
    EXPECT_EQ(0, m.Load("region.bin", 1, 11));
    EXPECT_EQ(0, m.Load("missing.bin", 0, 0));
    EXPECT_EQ(0, m.Load("", 0, 0));
    EXPECT_EQ(10u, QueryFileSize("region.bin"));
    EXPECT_EQ(0u, QueryFileSize("missing.bin"));
}

TEST_F(MemoryFileTest, TheMemoryFileItselfIsTheDataSource) {
    MemoryFile m;
    const u8 bytes[] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(1, m.LoadBytes(bytes, sizeof bytes));
    u8 out[8] = {};
    // Seven bytes hold three 2-byte elements; the seventh byte stays unread, so the position is 6,
    // not 7.
    EXPECT_EQ(3u, MemoryFileRead(out, 2, 10, &m));  // whole elements only
    EXPECT_EQ(6, MemoryFileTell(&m));
    EXPECT_EQ(0u, MemoryFileRead(out, 0, 10, &m));  // no division by a zero size
    EXPECT_EQ(0u, MemoryFileRead(nullptr, 1, 1, &m));
    EXPECT_EQ(0u, MemoryFileRead(out, 1, 1, nullptr));
    EXPECT_EQ(0, MemoryFileClose(&m));
    EXPECT_TRUE(m.block.empty());
    EXPECT_EQ(-1, MemoryFileClose(nullptr));
}

struct SeekCase {
    u32 from;
    ogg_int64_t offset;
    int origin;
    int result;
    u32 position;
};

TEST_F(MemoryFileTest, SeekClampsToTheRegionAndSaysWhenItDid) {
    // A target outside 0 to 10 is clamped and reported with -1: one step on from 10 gives 11,
    // which becomes 10. The unknown origin 7 also gives -1 but leaves the position at 4.
    const SeekCase cases[] = {
        {0, 3, SEEK_SET, 0, 3},   {2, 3, SEEK_CUR, 0, 5},    {0, 0, SEEK_END, 0, 10}, {10, 1, SEEK_CUR, -1, 10},
        {4, -5, SEEK_CUR, -1, 0}, {4, 11, SEEK_SET, -1, 10}, {4, -2, SEEK_END, 0, 8}, {4, 0, 7, -1, 4},
    };
    MemoryFile m;
    const u8 bytes[10] = {};
    ASSERT_EQ(1, m.LoadBytes(bytes, sizeof bytes));
    for (const SeekCase& c : cases) {
        m.position = c.from;
        EXPECT_EQ(c.result, MemoryFileSeek(&m, c.offset, c.origin)) << c.from << " " << c.offset << " " << c.origin;
        EXPECT_EQ(c.position, m.position) << c.from << " " << c.offset << " " << c.origin;
    }
}

}  // namespace
