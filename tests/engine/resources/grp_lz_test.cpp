/*
 * Exercises DecodeLz on hand-built blocks and on blocks from the test encoder. A block is a small
 * header followed by codes, where an escape byte introduces either a copy from earlier output or
 * one literal escape byte. The tests first ask for the size with a null output, then decode into a
 * buffer of that size; malformed blocks must give -1.
 */
#include "engine/resources/grp_lz.h"

#include "tests/support/grp_encoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<u8>;

// Lays out three little-endian 32-bit values, then the codes: output size, packed size and escape.
// The packed size counts the header too, so two code bytes give 14.
Bytes Block(u32 outSize, u32 escape, const Bytes& codes) {
    Bytes b;
    for (u32 v : {outSize, u32(codes.size() + kGrpLzHeaderSize), escape}) {
        for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
    }
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

Bytes Counting(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(u8(0x30 + i));
    return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LzCase {
    const char* name;
    Bytes codes;
    Bytes expected;
};

TEST(GrpLz, Codes) {
    const Bytes sixteen = Counting(16);
    // A copy is escape, distance byte, length. A distance byte equal to the escape means a
    // literal, so larger ones are stored one too high: with escape 0x10, 0x11 means distance 16
    // and reaches the first of sixteen bytes, while 0x0F stays 15 and starts at the second.
    // Distance 9 with length 0x14 copies 20 bytes, 9 + 9 + 2, reading bytes the same copy has just
    // written.
    const LzCase cases[] = {
        {"doubled escape is one escape byte", {0x01, 0x10, 0x10, 0x02}, {0x01, 0x10, 0x02}},
        {"above the escape: distance d - 1", Concat(sixteen, {0x10, 0x11, 0x05}),
         Concat(sixteen, {0x30, 0x31, 0x32, 0x33, 0x34})},
        {"below the escape: distance d", Concat(sixteen, {0x10, 0x0F, 0x05}),
         Concat(sixteen, {0x31, 0x32, 0x33, 0x34, 0x35})},
        {"overlapping copy repeats byte by byte",
         {0x41, 0x42, 0x10, 0x02, 0x07},
         {0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41}},
        {"distance one", {0x07, 0x10, 0x01, 0x05}, Bytes(6, 0x07)},
        {"distance three", {0x01, 0x02, 0x03, 0x10, 0x03, 0x06}, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {"long overlap in wide steps", Concat(Counting(9), {0x10, 0x09, 0x14}),
         Concat(Counting(9), Concat(Counting(9), Concat(Counting(9), Counting(2))))},
        {"zero length copies nothing", {0x05, 0x10, 0x00, 0x00, 0x06}, {0x05, 0x06}},
    };
    for (const LzCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = Block(u32(c.expected.size()), 0x10, c.codes);
        EXPECT_EQ(DecodeLz(block.data(), block.size(), nullptr, 0), i64(c.expected.size()));
        Bytes out(c.expected.size(), 0xEE);
        ASSERT_EQ(DecodeLz(block.data(), block.size(), out.data(), out.size()), i64(c.expected.size()));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(GrpLz, EscapeAboveByteRangeMakesAllLiterals) {
    // The escape is compared as a whole 32-bit value. Cutting 0x1000 down to its low byte would
    // turn the literal 0x00 into an escape.
    const Bytes block = Block(3, 0x1000, {0x00, 0x10, 0xFF});
    Bytes out(3);
    ASSERT_EQ(DecodeLz(block.data(), block.size(), out.data(), out.size()), 3);
    EXPECT_EQ(out, (Bytes{0x00, 0x10, 0xFF}));
}

TEST(GrpLz, NoCodesReportsSizeAndZeroes) {
    Bytes block = Block(4, 0x10, {});
    // Filled with 0xEE so the zeros expected below must come from the decoder.
    Bytes out(4, 0xEE);
    EXPECT_EQ(DecodeLz(block.data(), block.size(), out.data(), out.size()), 4);
    EXPECT_EQ(out, Bytes(4, 0));
    // A packed size below the header counts as no codes too.
    block[4] = 3;
    EXPECT_EQ(DecodeLz(block.data(), block.size(), out.data(), out.size()), 4);
}

TEST(GrpLz, MalformedBlocksFail) {
    struct Bad {
        const char* name;
        Bytes block;
    };
    // Byte 4 is the low byte of the packed size; 40 claims far more than the 14 bytes present.
    Bytes packedPastEnd = Block(4, 0x10, {0x01, 0x02});
    packedPastEnd[4] = 40;
    const Bad cases[] = {
        {"copy from before the output start", Block(8, 0x10, {0x01, 0x02, 0x10, 0x04, 0x02})},
        {"copy onto itself", Block(8, 0x10, {0x01, 0x10, 0x00, 0x03})},
        {"escape at the end", Block(8, 0x10, {0x01, 0x10})},
        {"escape and distance at the end", Block(8, 0x10, {0x01, 0x10, 0x01})},
        {"copy past the output size", Block(4, 0x10, {0x01, 0x02, 0x10, 0x01, 0x05})},
        {"literals past the output size", Block(1, 0x10, {0x01, 0x02})},
        {"escape byte past the output size", Block(1, 0x10, {0x01, 0x10, 0x10})},
        {"packed size past the block", packedPastEnd},
        {"shorter than its header", Bytes{0x01, 0x00, 0x00, 0x00}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(16, 0);
        // Passes the declared output size as the capacity. It is at most 8 here and the buffer
        // holds 16, so the failure has to come from the block itself and not from a small buffer.
        const u32 declared = c.block.size() >= 4 ? c.block[0] : 0;
        EXPECT_EQ(DecodeLz(c.block.data(), c.block.size(), out.data(), declared), -1);
    }
    Bytes out(2);
    const Bytes tooBig = Block(8, 0x10, {0x01});
    EXPECT_EQ(DecodeLz(tooBig.data(), tooBig.size(), out.data(), out.size()), -1) << "output larger than the buffer";
}

TEST(GrpLz, EncoderRoundTrips) {
    // Repeats at many distances, long runs and plenty of escape bytes.
    Bytes data;
    // A fixed seed gives the same data on each run, so a failure can be repeated.
    u32 seed = 99;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 214013u + 2531011u;
        const u32 r = (seed >> 16) & 0x7FFF;
        if (r % 5 == 0 && data.size() > 300) {
            // The size check above keeps this from wrapping below zero: the step back is at most
            // 280, and the data already holds more than 300 bytes.
            const size_t from = data.size() - 1 - r % 280;
            // The source may run into bytes this loop has just added, which yields overlapping
            // repeats for the encoder to find.
            for (u32 k = 0; k < 3 + r % 200; ++k) data.push_back(data[from + k]);
        } else {
            data.push_back(u8(r % 7 == 0 ? 0x10 : r));
        }
    }
    // 0x10 is the byte the data is rich in. 0x00 and 0xFF are the ends of the byte range: with the
    // first, other distance bytes all lie above the escape, with the second all below it.
    for (int escape : {-1, 0x10, 0x00, 0xFF}) {
        SCOPED_TRACE(escape);
        const Bytes block = testsupport::EncodeLzBlock(data, escape);
        Bytes out(data.size());
        ASSERT_EQ(DecodeLz(block.data(), block.size(), out.data(), out.size()), i64(data.size()));
        EXPECT_EQ(out, data);
    }
}

}  // namespace
