#include "engine/resources/grp_huffman.h"

#include "tests/support/grp_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<u8>;

Bytes Block(u32 outSize, const std::array<u32, 256>& weights, const Bytes& stream) {
    Bytes b;
    auto put = [&](u32 v) {
        for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
    };
    put(outSize);
    put(0xDEADBEEF);  // not read
    for (u32 w : weights) put(w);
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

i64 Decode(const Bytes& block, Bytes* out) {
    const i64 size = DecodeHuffman(block.data(), block.size(), nullptr, 0);
    if (size < 0) return size;
    out->assign(size_t(size), 0xEE);
    return DecodeHuffman(block.data(), block.size(), out->data(), out->size());
}

u8 Reverse(u8 v) {
    u8 r = 0;
    for (int i = 0; i < 8; ++i) r |= u8(((v >> i) & 1) << (7 - i));
    return r;
}

TEST(GrpHuffman, EqualWeightsGiveEightBitCodes) {
    std::array<u32, 256> weights;
    weights.fill(3);
    // The first bit read picks the upper half, so each stream byte holds its
    // value's bits mirrored.
    const Bytes expected = {0x00, 0x41, 0x80, 0xFF, 0x01};
    Bytes stream;
    for (u8 v : expected) stream.push_back(Reverse(v));
    Bytes out;
    ASSERT_EQ(Decode(Block(5, weights, stream), &out), 5);
    EXPECT_EQ(out, expected);

    stream.pop_back();
    EXPECT_EQ(Decode(Block(5, weights, stream), &out), -1) << "needs 40 bits, has 32";
}

TEST(GrpHuffman, ZeroWeightLeavesJoinFirst) {
    std::array<u32, 256> weights{};
    weights[0x41] = 10;
    weights[0x42] = 7;
    Bytes out;
    // 0x41 is "1" and 0x42 is "0 1": A B A is 1, 0 1, 1, read from bit 0 up.
    ASSERT_EQ(Decode(Block(3, weights, {0x0D}), &out), 3);
    EXPECT_EQ(out, (Bytes{0x41, 0x42, 0x41}));

    // Zero bits lead down the zero-weight subtree, whose leaves lie 9 or 10 bits
    // deep; the all-zero path ends at 0xFE after 9.
    EXPECT_EQ(Decode(Block(1, weights, {0x00}), &out), -1);
    ASSERT_EQ(Decode(Block(1, weights, {0x00, 0x00}), &out), 1);
    EXPECT_EQ(out[0], 0xFE);
}

TEST(GrpHuffman, WeightsCompareAsSigned) {
    // 0xFFFFFFFF is -1: the lightest node of all, so 0x41 ends 255 zero bits deep
    // and byte 0xFF, joined last, is the single bit 1.
    std::array<u32, 256> weights{};
    weights[0x41] = 0xFFFFFFFF;
    Bytes out;
    ASSERT_EQ(Decode(Block(1, weights, Bytes(32, 0x00)), &out), 1);
    EXPECT_EQ(out[0], 0x41);
    EXPECT_EQ(Decode(Block(1, weights, Bytes(31, 0x00)), &out), -1);
    ASSERT_EQ(Decode(Block(2, weights, {0x03}), &out), 2);
    EXPECT_EQ(out, (Bytes{0xFF, 0xFF}));
}

TEST(GrpHuffman, SizesAndRefusals) {
    std::array<u32, 256> weights;
    weights.fill(1);
    Bytes out(8);
    const Bytes empty = Block(0, weights, {});
    EXPECT_EQ(DecodeHuffman(empty.data(), empty.size(), out.data(), out.size()), 0);
    const Bytes negative = Block(0x80000000u, weights, {0x00});
    EXPECT_EQ(DecodeHuffman(negative.data(), negative.size(), nullptr, 0), 0);

    const Bytes ok = Block(2, weights, {0x00, 0x00});
    EXPECT_EQ(DecodeHuffman(ok.data(), kGrpHuffmanHeaderSize - 1, nullptr, 0), -1) << "header cut short";
    EXPECT_EQ(DecodeHuffman(ok.data(), ok.size(), out.data(), 1), -1) << "output larger than the buffer";
    const Bytes noStream = Block(1, weights, {});
    EXPECT_EQ(DecodeHuffman(noStream.data(), noStream.size(), nullptr, 0), -1);
    const Bytes tooLong = Block(17, weights, {0x00, 0x00});
    EXPECT_EQ(DecodeHuffman(tooLong.data(), tooLong.size(), nullptr, 0), -1) << "more bytes than bits";
}

TEST(GrpHuffman, EncoderRoundTrips) {
    // Skewed data makes codes from 1 bit to past the table's reach.
    Bytes data;
    u32 seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 214013u + 2531011u;
        const u32 r = (seed >> 16) & 0x7FFF;
        data.push_back(r < 16000 ? 0x20 : r < 24000 ? u8(r & 7) : u8(r));
    }
    data.push_back(0x99);  // a value seen once
    const Bytes block = testsupport::EncodeHuffmanBlock(data);
    Bytes out;
    ASSERT_EQ(Decode(block, &out), i64(data.size()));
    EXPECT_EQ(out, data);
    // Cutting the last stream byte loses the end of the output.
    const Bytes cut(block.begin(), block.end() - 1);
    EXPECT_EQ(Decode(cut, &out), -1);
}

TEST(GrpHuffman, AnyWeightsBuildTheEncodersTree) {
    // The encoder joins nodes by scanning as the format describes; ties, negative
    // weights and wrapping sums must give the decoder the very same tree.
    u32 seed = 12345;
    auto next = [&] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::array<u32, 256> weights;
        for (u32& w : weights) {
            const u32 r = next();
            w = round % 4 == 0   ? r % 3
                : round % 4 == 1 ? r << 17 | next()
                : round % 4 == 2 ? 0x7FFFFFF0u + r % 32
                                 : r % 50;
        }
        Bytes data;
        for (int i = 0; i < 3000; ++i) data.push_back(u8(next()));
        Bytes out;
        ASSERT_EQ(Decode(testsupport::EncodeHuffmanBlock(data, weights), &out), i64(data.size()));
        EXPECT_EQ(out, data);
    }
}

TEST(GrpHuffman, BlocksDecodedTogetherStayApart) {
    Bytes data[3];
    u32 seed = 5;
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < 5000 + 777 * b; ++i) {
            seed = seed * 214013u + 2531011u;
            data[b].push_back(u8((seed >> 16) % (40 + 90 * b)));
        }
    }
    Bytes blocks[3];
    for (int b = 0; b < 3; ++b) blocks[b] = testsupport::EncodeHuffmanBlock(data[b]);
    blocks[1].resize(blocks[1].size() - 100);  // cut: only this one may fail
    const u8* in[3];
    size_t sizes[3];
    Bytes out[3];
    u8* outs[3];
    size_t capacities[3];
    for (int b = 0; b < 3; ++b) {
        in[b] = blocks[b].data();
        sizes[b] = blocks[b].size();
        out[b].assign(data[b].size(), 0);
        outs[b] = out[b].data();
        capacities[b] = out[b].size();
    }
    i64 results[3];
    DecodeHuffmanBlocks(3, in, sizes, outs, capacities, results);
    EXPECT_EQ(results[0], i64(data[0].size()));
    EXPECT_EQ(results[1], -1);
    EXPECT_EQ(results[2], i64(data[2].size()));
    EXPECT_EQ(out[0], data[0]);
    EXPECT_EQ(out[2], data[2]);
}

}  // namespace
