/*
 * Checks the byte layout of two fixed-size saved records, the layer image entry and the layer
 * snapshot. The entry's writer and reader are each held against golden bytes put together by hand
 * rather than against each other, so a layout mistake made the same way in both would still show.
 * The snapshot's state part takes its golden bytes from WriteSpriteState, so here only its place
 * behind the 32-byte name is pinned.
 */
#include "engine/graphics/layer_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/sprite_record.h"

namespace {

using Bytes = std::vector<u8>;

// Stores v low byte first whatever the host's byte order: 200 becomes C8 00 00 00, and u32(-100),
// which is 0xFFFFFF9C, becomes 9C FF FF FF.
void PutU32(Bytes* b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = u8(v >> (8 * i));
}

TEST(LayerImageEntryRecord, FieldsSitAtTheirPackedOffsets) {
    LayerImageEntry e;
    std::strcpy(e.name, "cA01bb00");
    e.colourEffect = 3;
    e.xOffset = 200;
    e.yOffset = -100;

    Bytes golden(kLayerImageEntrySize, 0);
    std::memcpy(golden.data(), "cA01bb00", 8);
    golden[32] = 3;
    // The offsets follow the single effect byte at 32 without padding, so both 32-bit values sit
    // unaligned in the record.
    PutU32(&golden, 33, 200);
    PutU32(&golden, 37, u32(-100));

    // The 0xEE filling exposes any byte the writer skips; the rest of the name field has to come
    // out as zeros.
    Bytes out(kLayerImageEntrySize, 0xEE);
    ASSERT_EQ(1, WriteLayerImageEntry(e, out.data(), out.size()));
    EXPECT_EQ(golden, out);

    LayerImageEntry back;
    ASSERT_EQ(1, ReadLayerImageEntry(golden.data(), golden.size(), &back));
    EXPECT_STREQ("cA01bb00", back.name);
    EXPECT_EQ(3, back.colourEffect);
    EXPECT_EQ(200, back.xOffset);
    EXPECT_EQ(-100, back.yOffset);
}

TEST(LayerImageEntryRecord, ShortBuffersAreRefusedAndNamesEndInside) {
    LayerImageEntry e;
    Bytes out(kLayerImageEntrySize - 1, 0xEE);
    EXPECT_EQ(0, WriteLayerImageEntry(e, out.data(), out.size()));
    // A refused write must leave the buffer untouched, not partly filled.
    EXPECT_EQ(Bytes(kLayerImageEntrySize - 1, 0xEE), out);

    // A name field with no terminator, from a damaged save.
    Bytes in(kLayerImageEntrySize, 'n');
    LayerImageEntry keep;
    std::strcpy(keep.name, "kept");
    EXPECT_EQ(0, ReadLayerImageEntry(in.data(), in.size() - 1, &keep));
    EXPECT_STREQ("kept", keep.name);
    ASSERT_EQ(1, ReadLayerImageEntry(in.data(), in.size(), &keep));
    // The reader gives up the field's last character for the terminator.
    EXPECT_EQ(std::string(kLayerImageNameSize - 1, 'n'), keep.name);
}

TEST(LayerSnapshotRecord, NameThenTheSpriteState) {
    LayerSnapshot s;
    std::strcpy(s.name, "bg01");
    s.state.Reset(1);
    s.state.x = 12.5f;
    s.state.rectWidth = 800;
    s.state.duration = 77;

    Bytes golden(kLayerSnapshotSize, 0);
    std::memcpy(golden.data(), "bg01", 4);
    ASSERT_EQ(1, WriteSpriteState(s.state, golden.data() + 32, kSpriteStateRecordSize));

    Bytes out(kLayerSnapshotSize, 0xEE);
    ASSERT_EQ(1, WriteLayerSnapshot(s, out.data(), out.size()));
    EXPECT_EQ(golden, out);
    EXPECT_EQ(0, WriteLayerSnapshot(s, out.data(), out.size() - 1));

    LayerSnapshot back;
    ASSERT_EQ(1, ReadLayerSnapshot(golden.data(), golden.size(), &back));
    EXPECT_STREQ("bg01", back.name);
    EXPECT_EQ(12.5f, back.state.x);
    EXPECT_EQ(800, back.state.rectWidth);
    EXPECT_EQ(77u, back.state.duration);
    EXPECT_EQ(0, ReadLayerSnapshot(golden.data(), golden.size() - 1, &back));
}

}  // namespace
