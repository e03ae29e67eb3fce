/*
 * Checks DecodeDds by building DDS files in memory, decoding them and comparing the pixels, packed
 * as 0xAARRGGBB, with values worked out on the test's side. Uncompressed files come from a table
 * of channel masks, where Through predicts what survives a narrow channel. Compressed files are
 * put together from Block and Compressed, so the expected colours follow from known endpoints and
 * indices. The last test damages good files and expects a refusal that also empties the pixels.
 */
#include "host/gpu/detail/image_decode.h"

#include <gtest/gtest.h>

#include "tests/support/image_writer.h"

using namespace host::gpu;
using testsupport::DdsFormat;
using testsupport::DdsFourCc;
using testsupport::TestImage;

namespace {

// Bits of the header's pixel-format flags word. A case joins them, and an alpha mask counts only
// with kAlphaPixels or kAlphaOnly set: one case below keeps the mask, leaves out the flag and
// expects opaque pixels.
constexpr u32 kRgb = 0x40, kAlphaPixels = 0x1, kAlphaOnly = 0x2, kLuminance = 0x20000, kFourCcFlag = 0x4;

bool Decode(const std::string& file, DecodedImage* out) {
    return DecodeDds(reinterpret_cast<const u8*>(file.data()), file.size(), out);
}

// A channel of `bits` bits stored from an 8-bit value and read back by bit repetition.
u32 Through(u32 v, u32 bits) {
    // For 180 in 5 bits, 180 >> 3 stores 22. Two rounds of the loop give 22 << 5 | 22 = 726 with
    // 10 bits filled, and 726 >> 2 is 181. The width must be 1 to 8: with 0 the loop would never
    // end, so callers test for an absent channel first.
    u32 stored = v >> (8 - bits), out = 0;
    int filled = 0;
    while (filled < 8) {
        out = out << bits | stored;
        filled += bits;
    }
    return out >> (filled - 8);
}

TEST(ImageDdsTest, DecodesUncompressedFormats) {
    struct Case {
        const char* what;
        DdsFormat format;
        u32 bits[4];  // channel widths r, g, b, a (0: absent)
        bool grey;
    } cases[] = {
        {"A8R8G8B8", {kRgb | kAlphaPixels, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, {8, 8, 8, 8}, false},
        {"X8R8G8B8", {kRgb, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}}, {8, 8, 8, 0}, false},
        {"A8B8G8R8", {kRgb | kAlphaPixels, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}, {8, 8, 8, 8}, false},
        {"R8G8B8", {kRgb, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}}, {8, 8, 8, 0}, false},
        {"R5G6B5", {kRgb, 0, 16, {0xF800, 0x07E0, 0x001F, 0}}, {5, 6, 5, 0}, false},
        {"A1R5G5B5", {kRgb | kAlphaPixels, 0, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}}, {5, 5, 5, 1}, false},
        {"A4R4G4B4", {kRgb | kAlphaPixels, 0, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}}, {4, 4, 4, 4}, false},
        {"alpha mask without the alpha flag", {kRgb, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, {8, 8, 8, 0}, false},
        {"L8", {kLuminance, 0, 8, {0xFF, 0, 0, 0}}, {8, 0, 0, 0}, true},
        {"A8L8", {kLuminance | kAlphaPixels, 0, 16, {0xFF, 0, 0, 0xFF00}}, {8, 0, 0, 8}, true},
        {"A8", {kAlphaOnly, 0, 8, {0, 0, 0, 0xFF}}, {0, 0, 0, 8}, false},
    };
    // Rows of five pixels take 15 bytes at 24 bits and 5 bytes at 8 bits, so row lengths that are
    // not multiples of four are covered too.
    TestImage img = testsupport::PatternImage(5, 3, true);
    for (const Case& c : cases) {
        DecodedImage out;
        ASSERT_TRUE(Decode(testsupport::WriteDdsPixels(img, c.format), &out)) << c.what;
        ASSERT_EQ(5u, out.width);
        ASSERT_EQ(3u, out.height);
        for (size_t i = 0; i < img.pixels.size(); ++i) {
            u32 p = img.pixels[i];
            // A missing colour channel reads as 0, so the A8 case expects black pixels that carry
            // just the stored alpha.
            u32 r = c.bits[0] ? Through(p >> 16 & 0xFF, c.bits[0]) : 0;
            // Grey formats store one level under the red mask, and it must be copied to green and
            // blue.
            u32 g = c.grey ? r : c.bits[1] ? Through(p >> 8 & 0xFF, c.bits[1]) : 0;
            u32 b = c.grey ? r : c.bits[2] ? Through(p & 0xFF, c.bits[2]) : 0;
            // Without stored alpha the pixel must come out opaque, not transparent.
            u32 a = c.bits[3] ? Through(p >> 24, c.bits[3]) : 0xFF;
            ASSERT_EQ(a << 24 | r << 16 | g << 8 | b, out.pixels[i]) << c.what << " pixel " << i;
        }
    }
}

// Lays out one 8-byte colour block: two 5-6-5 endpoints, then 32 index bits, all low byte first.
// Block(0xF800, 0x001F, 0xE4E4E4E4) gives 00 F8 1F 00 E4 E4 E4 E4. The order of the endpoints
// matters, since DXT1 picks its mode by comparing them.
std::string Block(u16 c0, u16 c1, u32 indices) {
    std::string s;
    for (u32 v : {u32(c0), u32(c0) >> 8, u32(c1), u32(c1) >> 8}) s.push_back(static_cast<char>(v & 0xFF));
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(indices >> (8 * i) & 0xFF));
    return s;
}

// A header format for block-compressed data: the four-cc alone names the layout, so the bit count
// and the masks are cleared.
DdsFormat Compressed(u32 fourCc) {
    DdsFormat f;
    f.flags = kFourCcFlag;
    f.fourCc = fourCc;
    f.bits = 0;
    for (u32& m : f.masks) m = 0;
    return f;
}

// Pure red and pure blue in 5-6-5, and their blends.
constexpr u16 kRed = 0xF800, kBlue = 0x001F;
constexpr u32 kRed32 = 0xFFFF0000, kBlue32 = 0xFF0000FF;
// Blends of 255 and 0, rounded down: 2 * 255 / 3 = 170 = 0xAA, 255 / 3 = 85 = 0x55 and 255 / 2 =
// 127 = 0x7F.
constexpr u32 kTwoThirdsRed = 0xFFAA0055, kOneThirdRed = 0xFF5500AA, kHalf = 0xFF7F007F;

// Texel i of a block uses index bits 2i..2i+1: 0, 1, 2, 3, then repeated.
constexpr u32 kIndices = 0xE4E4E4E4;

TEST(ImageDdsTest, Dxt1FourAndThreeColourBlocks) {
    // A 6 x 3 picture: two blocks across, one down; the second block's right
    // half and bottom row fall outside the picture, so its visible texels use
    // indices 2 and 3.
    std::string payload = Block(kRed, kBlue, kIndices) + Block(kBlue, kRed, 0x4E4E4E4E);
    DecodedImage out;
    ASSERT_TRUE(Decode(testsupport::WriteDds(6, 3, Compressed(DdsFourCc("DXT1")), payload), &out));
    ASSERT_EQ(6u, out.width);
    ASSERT_EQ(3u, out.height);
    // Red 0xF800 is above blue 0x001F, which selects four colours: the two endpoints and two
    // blends by thirds.
    const u32 four[4] = {kRed32, kBlue32, kTwoThirdsRed, kOneThirdRed};
    const u32 three[4] = {kBlue32, kRed32, kHalf, 0x00000000};  // first not above second: transparent black
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 6; ++x) {
            // Column 4 is texel 0 of the second block. Its index byte 0x4E is 01 00 11 10 from the
            // top bit down, so texel 0 has index 2 and texel 1 index 3, hence three[x - 2].
            u32 expected = x < 4 ? four[x] : three[x - 2];
            EXPECT_EQ(expected, out.pixels[y * 6 + x]) << x << "," << y;
        }
}

TEST(ImageDdsTest, Dxt3AndDxt5Alpha) {
    // DXT3: explicit 4-bit alpha, texel i gets nibble i (0, 1, ..., 15 -> 0, 17, ..., 255).
    std::string alpha3;
    // Two texels share a byte, the earlier one in the low nibble. For i = 1 the byte is 0x32:
    // texel 2 gets 2 * 17 = 34 and texel 3 gets 51.
    for (int i = 0; i < 8; ++i) alpha3.push_back(static_cast<char>((2 * i) | (2 * i + 1) << 4));
    // The colour block of DXT3 and DXT5 always has four colours, even when the
    // first colour is not above the second.
    std::string colour = Block(kBlue, kRed, kIndices);
    // Index 2 leans to the first endpoint, blue, and index 3 to red. In three-colour mode index 3
    // would be transparent black instead, so these values tell the modes apart.
    const u32 colours[4] = {kBlue32, kRed32, 0xFF5500AA, 0xFFAA0055};
    // Both four-ccs must give the same result: DXT2 colours are expected as stored, not divided by
    // alpha.
    for (u32 fourCc : {DdsFourCc("DXT3"), DdsFourCc("DXT2")}) {
        DecodedImage out;
        ASSERT_TRUE(Decode(testsupport::WriteDds(4, 4, Compressed(fourCc), alpha3 + colour), &out));
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ((i * 17) << 24 | (colours[i % 4] & 0xFFFFFF), out.pixels[i]) << fourCc << " " << i;
    }

    // DXT5: two endpoints and 3-bit indices; texel i uses index i % 8.
    auto dxt5 = [&](u8 a0, u8 a1) {
        std::string s;
        s.push_back(static_cast<char>(a0));
        s.push_back(static_cast<char>(a1));
        u64 bits = 0;
        // Sixteen 3-bit indices fill 48 bits, the last one at bit 45, so the sum needs a 64-bit
        // type. They are then written as six bytes, lowest first.
        for (int i = 0; i < 16; ++i) bits |= static_cast<u64>(i % 8) << (3 * i);
        for (int i = 0; i < 6; ++i) s.push_back(static_cast<char>(bits >> (8 * i) & 0xFF));
        return s + colour;
    };
    struct Case {
        u8 a0, a1;
        // The endpoints lie 140 apart, which both 7 and 5 divide, so no rounding is involved.
        // Index 2 is (6 * 210 + 70) / 7 = 190 in the first mode and (4 * 70 + 210) / 5 = 98 in the
        // second.
        u32 alphas[8];
    } cases[] = {
        {210, 70, {210, 70, 190, 170, 150, 130, 110, 90}},  // eight-value mode
        {70, 210, {70, 210, 98, 126, 154, 182, 0, 255}},    // six values, then 0 and 255
    };
    for (const Case& c : cases) {
        DecodedImage out;
        ASSERT_TRUE(Decode(testsupport::WriteDds(4, 4, Compressed(DdsFourCc("DXT5")), dxt5(c.a0, c.a1)), &out));
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ(c.alphas[i % 8] << 24 | (colours[i % 4] & 0xFFFFFF), out.pixels[i]) << int(c.a0) << " " << i;
    }
}

TEST(ImageDdsTest, RefusesDamagedAndUnsupportedFiles) {
    // 8 x 8 pixels make four blocks of 16 bytes each in DXT5, so removing one byte leaves the last
    // block incomplete.
    const std::string blocks = testsupport::WriteDds(8, 8, Compressed(DdsFourCc("DXT5")), std::string(4 * 16, '\0'));
    const std::string plain = testsupport::WriteDdsPixels(testsupport::PatternImage(4, 4, true), DdsFormat{});
    // Takes the file by value, so the shared good files stay intact and calls can be nested to
    // change several fields. Offsets count from the start of the file: 12 height, 16 width, 80
    // format flags, 84 four-cc, 88 bits per pixel, 92 to 100 the colour masks.
    auto patched = [](std::string f, size_t at, u32 v) {
        testsupport::PutLe32(&f, at, v);
        return f;
    };
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"blocks cut", blocks.substr(0, blocks.size() - 1)},
        {"pixels cut", plain.substr(0, plain.size() - 1)},
        {"header cut", plain.substr(0, 100)},
        {"extended header", patched(blocks, 84, DdsFourCc("DX10"))},
        {"unknown four-cc", patched(blocks, 84, DdsFourCc("ATI2"))},
        {"header size", patched(plain, 4, 120)},
        {"pixel-format size", patched(plain, 76, 24)},
        {"width 0", patched(plain, 16, 0)},
        {"height above the limit", patched(plain, 12, kMaxImageSide + 1)},
        {"largest size, few blocks", patched(patched(blocks, 12, kMaxImageSide), 16, kMaxImageSide)},
        {"12 bits per pixel", patched(plain, 88, 12)},
        {"no colour masks", patched(patched(patched(plain, 92, 0), 96, 0), 100, 0)},
        {"YUV", patched(plain, 80, 0x200)},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        // Old pixels are put in first, so the check below shows that a refusal clears them rather
        // than just adding none.
        out.pixels.assign(5, 1);
        EXPECT_FALSE(Decode(c.file, &out)) << c.what;
        EXPECT_TRUE(out.pixels.empty()) << c.what;
    }
}

}  // namespace
