/*
 * Checks DecodePng for the colour types and bit depths in its table, plain and interlaced,
 * comparing pixels exactly since PNG loses nothing. Each case carries a function that turns a
 * source pixel into the one expected back. The damage test uses WithSize and Crc32 to change the
 * header and still keep its check value right, so that a refusal comes from the size and not from
 * the checksum.
 */
#include "host/gpu/detail/image_decode.h"

#include <gtest/gtest.h>

#include "tests/support/image_writer.h"

using namespace host::gpu;
using testsupport::PngKind;
using testsupport::PngOptions;
using testsupport::TestImage;

namespace {

bool Decode(const std::string& file, DecodedImage* out) {
    return DecodePng(reinterpret_cast<const u8*>(file.data()), file.size(), out);
}

// Takes red as the grey level and sets the given alpha: 0x80C83214 with alpha 0xFF becomes
// 0xFFC8C8C8.
u32 GreyOf(u32 c, u32 alpha) {
    u32 v = c >> 16 & 0xFF;
    return alpha << 24 | v << 16 | v << 8 | v;
}

TEST(ImagePngTest, DecodesEveryColourTypeDepthAndInterlace) {
    struct Case {
        const char* what;
        PngKind kind;
        int depth;
        bool fewColours;
        // A plain function pointer; the lambdas in the table convert to it because they capture
        // nothing.
        u32 (*expected)(u32);
    } cases[] = {
        {"RGBA", PngKind::Rgba, 8, false, [](u32 c) { return c; }},
        {"RGBA 16", PngKind::Rgba, 16, false, [](u32 c) { return c; }},
        {"RGB", PngKind::Rgb, 8, false, [](u32 c) { return c | 0xFF000000; }},
        {"RGB 16", PngKind::Rgb, 16, false, [](u32 c) { return c | 0xFF000000; }},
        {"grey", PngKind::Grey, 8, false, [](u32 c) { return GreyOf(c, 0xFF); }},
        {"grey and alpha", PngKind::GreyAlpha, 8, false, [](u32 c) { return GreyOf(c, c >> 24); }},
        {"grey 1 bit", PngKind::Grey1, 1, false,
         [](u32 c) { return (c >> 16 & 0xFF) >= 128 ? 0xFFFFFFFFu : 0xFF000000u; }},
        {"palette", PngKind::Palette, 8, true, [](u32 c) { return c | 0xFF000000; }},
        {"palette with transparency", PngKind::PaletteTransparent, 8, true, [](u32 c) { return c; }},
    };
    for (const Case& c : cases) {
        // At 11 x 9 neither side is a multiple of the 8 x 8 interlace pattern, so the passes also
        // meet partly filled tiles.
        for (bool interlace : {false, true}) {
            TestImage img = testsupport::PatternImage(11, 9, true);
            if (c.fewColours) {
                img = testsupport::FewColourImage(11, 9, 6);
                // Every fifth pixel gets alpha 0x40. The transparent palette must return it, and
                // the plain palette must drop it and give 0xFF.
                for (size_t i = 0; i < img.pixels.size(); ++i)
                    if (i % 5 == 0) img.pixels[i] = (img.pixels[i] & 0xFFFFFF) | 0x40000000;
            }
            std::string file = testsupport::WritePng(img, PngOptions{c.kind, c.depth, interlace});
            // An empty file means the writer failed, which should not be taken for a decoder
            // error.
            ASSERT_FALSE(file.empty()) << c.what;
            DecodedImage out;
            ASSERT_TRUE(Decode(file, &out)) << c.what << " interlace " << interlace;
            ASSERT_EQ(11u, out.width);
            ASSERT_EQ(9u, out.height);
            for (size_t i = 0; i < img.pixels.size(); ++i)
                ASSERT_EQ(c.expected(img.pixels[i]), out.pixels[i])
                    << c.what << " interlace " << interlace << " pixel " << i;
        }
    }
}

u32 Crc32(const std::string& bytes) {
    u32 crc = 0xFFFFFFFF;
    // The bytes are read as unsigned, or values from 0x80 up would be sign-extended and change the
    // upper bits of crc.
    for (unsigned char b : bytes) {
        crc ^= b;
        // The product is the polynomial when the low bit is set and 0 otherwise: crc 1 becomes
        // 0xEDB88320, crc 2 becomes 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The file with its IHDR width and height replaced and the chunk's check value redone.
std::string WithSize(std::string file, u32 width, u32 height) {
    auto be32 = [&](size_t at, u32 v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
    };
    // Width and height follow the 8-byte signature, the chunk length and the chunk type. The check
    // value at 29 covers the type and 13 data bytes, 17 from offset 12, so it has to be computed
    // after both sizes are in place.
    be32(16, width);
    be32(20, height);
    be32(29, Crc32(file.substr(12, 17)));
    return file;
}

TEST(ImagePngTest, RefusesDamagedFilesAndLeavesNothingBehind) {
    const std::string good = testsupport::WritePng(testsupport::PatternImage(16, 16, true), PngOptions{});
    DecodedImage same;
    ASSERT_TRUE(Decode(WithSize(good, 16, 16), &same));  // the size patch itself keeps a file good
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;  // inside the image data: the chunk check fails
    // A real file of that width rather than a patched header, so its data agrees with its size and
    // the limit is what refuses it.
    std::string wide =
        testsupport::WritePng(testsupport::PatternImage(kMaxImageSide + 1, 1, false), PngOptions{PngKind::Rgb});
    struct Case {
        const char* what;
        // The closing chunk takes 12 bytes, so cutting 20 also removes the end of what stands
        // before it.
        std::string file;
    } cases[] = {
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before the image data ends", good.substr(0, good.size() - 20)},
        {"signature only", good.substr(0, 8)},
        {"damaged data", flipped},
        {"damaged signature", "\x89PNG\r\n\x1a\x0b" + good.substr(8)},
        {"wider than the limit", wide},
        {"largest size from a few bytes", WithSize(good, kMaxImageSide, kMaxImageSide)},
        {"width 0", WithSize(good, 0, 16)},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        out.pixels.assign(4, 1);
        EXPECT_FALSE(Decode(c.file, &out)) << c.what;
        EXPECT_TRUE(out.pixels.empty()) << c.what;
        EXPECT_EQ(0u, out.height) << c.what;
    }
}

}  // namespace
