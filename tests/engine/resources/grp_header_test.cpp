/*
 * Pins the byte layout of the GRP header by writing a sample, comparing it with a fixed byte
 * table, then reading that table back and writing it again. Data shorter than the header, or null,
 * must be refused.
 */
#include "engine/resources/grp_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<u8>;

// The multi-byte fields hold consecutive byte values, so a swapped field or wrong byte order shows
// up: width 0x0302 must be stored as 02 03.
GrpHeader SampleHeader() {
    GrpHeader h;
    h.reserved = 0x11;
    h.compression = GRP_HUFFMAN_LZ;
    h.width = 0x0302;
    h.height = 0x0504;
    h.bits = 32;
    h.x0 = 0x0706;
    h.x1 = 0x0908;
    h.y0 = 0x0B0A;
    h.y1 = 0x0D0C;
    h.alphaSize = 0x13121110;
    h.planeSize[0] = 0x17161514;
    h.planeSize[1] = 0x1B1A1918;
    h.planeSize[2] = 0x1F1E1D1C;
    return h;
}

// Every field at its offset, little-endian.
const Bytes kSampleBytes = {
    0x11, 0xA2, 0x02, 0x03, 0x04, 0x05, 32,   0,    0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
};

TEST(GrpHeader, FieldsSitAtTheirOffsets) {
    // The extra last byte catches a write past the header.
    Bytes out(kGrpHeaderSize + 1, 0xEE);
    WriteGrpHeader(SampleHeader(), out.data());
    EXPECT_EQ(Bytes(out.begin(), out.end() - 1), kSampleBytes);
    EXPECT_EQ(out.back(), 0xEE);

    GrpHeader back;
    ASSERT_EQ(ReadGrpHeader(kSampleBytes.data(), kSampleBytes.size(), &back), 1);
    Bytes again(kGrpHeaderSize);
    WriteGrpHeader(back, again.data());
    EXPECT_EQ(again, kSampleBytes);
    EXPECT_EQ(back.planeSize[2], 0x1F1E1D1Cu);
}

TEST(GrpHeader, ShortDataIsRefused) {
    GrpHeader h = SampleHeader();
    EXPECT_EQ(ReadGrpHeader(kSampleBytes.data(), kGrpHeaderSize - 1, &h), 0);
    // A refused read leaves the caller's header as it was.
    EXPECT_EQ(h.width, 0x0302);
    EXPECT_EQ(ReadGrpHeader(nullptr, kGrpHeaderSize, &h), 0);
}

}  // namespace
