/*
 * Tests two run-length decoders that share one control byte scheme. DecodeRle unpacks a block with
 * a size header into plain bytes, while DecodePlaneRle writes a bare stream into one byte of each
 * 32-bit pixel, moving between rows by a given step. Both must refuse groups cut short, but they
 * differ at the end of the output: DecodeRle fails on a group that is too long, DecodePlaneRle
 * stops at its pixel limit.
 */
#include "engine/resources/grp_rle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<u8>;

// Two little-endian 32-bit values come first, the output size and the payload size; the latter
// leaves out the header itself.
Bytes Block(u32 outSize, const Bytes& payload) {
    Bytes b;
    for (u32 v : {outSize, u32(payload.size())}) {
        for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
    }
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

struct RleCase {
    const char* name;
    Bytes payload;
    Bytes expected;
};

TEST(GrpRle, ControlGroups) {
    // The top bit of a control byte selects a run and the low seven bits are the count: 0x83 0x41
    // gives three 0x41, 0x02 takes two literals, and 0xFF is the longest run, 127. A run of zero
    // still consumes its value byte, otherwise 0x55 would be read as a control byte.
    const RleCase cases[] = {
        {"run", {0x83, 0x41}, {0x41, 0x41, 0x41}},
        {"literals", {0x02, 0x10, 0x20}, {0x10, 0x20}},
        {"empty run takes its value byte", {0x80, 0x55, 0x01, 0x07}, {0x07}},
        {"empty literal group", {0x00, 0x81, 0x09}, {0x09}},
        {"longest run", {0xFF, 0x33}, Bytes(127, 0x33)},
        {"mixed", {0x01, 0xAA, 0x82, 0xBB, 0x01, 0xCC}, {0xAA, 0xBB, 0xBB, 0xCC}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = Block(u32(c.expected.size()), c.payload);
        EXPECT_EQ(DecodeRle(block.data(), block.size(), nullptr, 0), i64(c.expected.size()));
        // The spare bytes lie beyond the capacity passed in, so an overrun lands in the 0xEE
        // filler instead of outside the vector.
        Bytes out(c.expected.size() + 4, 0xEE);
        ASSERT_EQ(DecodeRle(block.data(), block.size(), out.data(), c.expected.size()), i64(c.expected.size()));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.expected.size()), c.expected);
        EXPECT_EQ(out[c.expected.size()], 0xEE) << "wrote past the output";
    }
}

TEST(GrpRle, EmptyPayloadReportsSizeAndZeroesOutput) {
    const Bytes block = Block(5, {});
    EXPECT_EQ(DecodeRle(block.data(), block.size(), nullptr, 0), 5);
    Bytes out(5, 0xEE);
    EXPECT_EQ(DecodeRle(block.data(), block.size(), out.data(), out.size()), 5);
    EXPECT_EQ(out, Bytes(5, 0));
}

TEST(GrpRle, ShortCodesLeaveZeros) {
    // Two of the four declared bytes are coded; the decoder still reports four and clears the
    // rest.
    const Bytes block = Block(4, {0x82, 0x11});
    Bytes out(4, 0xEE);
    ASSERT_EQ(DecodeRle(block.data(), block.size(), out.data(), out.size()), 4);
    EXPECT_EQ(out, (Bytes{0x11, 0x11, 0, 0}));
}

TEST(GrpRle, MalformedBlocksFail) {
    struct Bad {
        const char* name;
        Bytes block;
        size_t capacity;
    };
    Bytes payloadPastEnd = Block(2, {0x82, 0x11});
    // The header still promises two payload bytes, but one is left.
    payloadPastEnd.pop_back();
    // A capacity of 16 exceeds the declared sizes, so those cases fail on the block alone. The
    // last case declares 8 bytes for a buffer of 4.
    const Bad cases[] = {
        {"shorter than its header", {0x01, 0x00, 0x00}, 16},
        {"payload runs past the block", payloadPastEnd, 16},
        {"run without its value", Block(3, {0x83}), 16},
        {"literals cut short", Block(3, {0x03, 0x01, 0x02}), 16},
        {"run past the output size", Block(2, {0x83, 0x41}), 16},
        {"literals past the output size", Block(1, {0x02, 0x01, 0x02}), 16},
        {"output larger than the buffer", Block(8, {0x88, 0x01}), 4},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.capacity, 0);
        EXPECT_EQ(DecodeRle(c.block.data(), c.block.size(), out.data(), out.size()), -1);
    }
    // Asking for the size alone also checks that the payload fits the block.
    EXPECT_EQ(DecodeRle(payloadPastEnd.data(), payloadPastEnd.size(), nullptr, 0), -1);
}

// A 4 x 4 area of pixels; the region is 2 x 2 at column 1, rows 2 and 1 (stored
// upwards), written through the blue channel.
struct PlaneRleArea {
    static constexpr int kStride = 4;
    std::vector<u32> px = std::vector<u32>(16, 0x11223344);
    // Index 9, the left pixel of the lower row.
    u32* start() { return px.data() + 2 * kStride + 1; }
    // Applied after a row's two pixels: from index 9 the pointer has moved to 11, and 11 - 6 = 5
    // is the start of the row above.
    static constexpr iptr_t kRowStep = -(kStride + 2);
};

TEST(GrpPlaneRle, WritesChannelRowsUpwards) {
    PlaneRleArea a;
    // A run of one, then three literals that cross the row end: A0 and A1 go to pixels 9 and 10,
    // A2 and A3 to 5 and 6. Channel 0 is the low byte of a pixel, and the other three bytes must
    // survive.
    const Bytes stream = {0x81, 0xA0, 0x03, 0xA1, 0xA2, 0xA3};
    ASSERT_EQ(DecodePlaneRle(a.start(), stream.data(), 0, stream.size(), PlaneRleArea::kRowStep, 2, 4), 1);
    for (int i = 0; i < 16; ++i) {
        u32 expected = 0x11223344;
        if (i == 9) expected = 0x112233A0;
        if (i == 10) expected = 0x112233A1;
        if (i == 5) expected = 0x112233A2;
        if (i == 6) expected = 0x112233A3;
        EXPECT_EQ(a.px[i], expected) << "pixel " << i;
    }
}

TEST(GrpPlaneRle, RunStopsAtThePixelLimit) {
    // The region's top row is the area's first row: a run carried past the limit
    // would land before the area.
    std::vector<u32> px(2 * 3, 0);
    // Asks for 127 pixels where the limit is 6.
    const Bytes stream = {0xFF, 0x7F};
    ASSERT_EQ(DecodePlaneRle(px.data() + 3, stream.data(), 3, stream.size(), -(3 + 3), 3, 6), 1);
    for (u32 p : px) EXPECT_EQ(p, 0x7F000000u);
}

TEST(GrpPlaneRle, CutGroupIsRefusedBeforeTheLimit) {
    PlaneRleArea a;
    const Bytes cutRun = {0x01, 0x05, 0x83};
    const Bytes cutLiterals = {0x05, 0x01, 0x02};
    for (const Bytes& s : {cutRun, cutLiterals}) {
        // The destination is null, so the cut must be found without storing a pixel, even the
        // whole literal group that precedes the cut run.
        EXPECT_EQ(DecodePlaneRle(nullptr, s.data(), 0, s.size(), 0, 2, 4), 0);
    }
    // Once the limit is reached the rest of the stream is not looked at.
    const Bytes afterLimit = {0x84, 0x01, 0x05};
    // The run of four meets the limit, so the unfinished group 0x05 behind it does no harm.
    EXPECT_EQ(DecodePlaneRle(a.start(), afterLimit.data(), 1, afterLimit.size(), PlaneRleArea::kRowStep, 2, 4), 1);
    EXPECT_EQ(a.px[9], 0x11220144u);
}

}  // namespace
