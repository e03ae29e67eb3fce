#include "host/gpu/detail/image_decode.h"

#include <gtest/gtest.h>

#include "tests/support/image_writer.h"

using namespace host::gpu;
using testsupport::BmpKind;
using testsupport::TestImage;

namespace {

u32 Rep5(u32 v) { return (v >> 3) << 3 | (v >> 3) >> 2; }
u32 Rep6(u32 v) { return (v >> 2) << 2 | (v >> 2) >> 4; }

// What a BMP of this kind keeps of the picture.
u32 Expected(u32 c, BmpKind kind) {
    u32 r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    switch (kind) {
        case BmpKind::Rgb16: return 0xFF000000 | Rep5(r) << 16 | Rep5(g) << 8 | Rep5(b);
        case BmpKind::BitFields565: return 0xFF000000 | Rep5(r) << 16 | Rep6(g) << 8 | Rep5(b);
        case BmpKind::V5Argb32: return c;
        default: return 0xFF000000 | (c & 0x00FFFFFF);
    }
}

bool Decode(const std::string& file, DecodedImage* out) {
    return DecodeBmp(reinterpret_cast<const u8*>(file.data()), file.size(), out);
}

TEST(ImageBmpTest, DecodesEveryKindInBothRowOrders) {
    struct Case {
        BmpKind kind;
        bool fewColours;
        u32 colours;
    } cases[] = {
        {BmpKind::Rgb24, false, 0},        {BmpKind::Rgb32, false, 0},     {BmpKind::Rgb16, false, 0},
        {BmpKind::BitFields565, false, 0}, {BmpKind::V5Argb32, false, 0},  {BmpKind::Palette1, true, 2},
        {BmpKind::Palette4, true, 16},     {BmpKind::Palette8, true, 200}, {BmpKind::Rle8, true, 7},
        {BmpKind::Rle4, true, 5},          {BmpKind::Core24, false, 0},
    };
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            // An odd width so that rows need padding and the last byte of a
            // packed row is only partly used.
            TestImage img =
                c.fewColours ? testsupport::FewColourImage(13, 6, c.colours) : testsupport::PatternImage(13, 6, true);
            DecodedImage out;
            ASSERT_TRUE(Decode(testsupport::WriteBmp(img, c.kind, topDown), &out))
                << static_cast<int>(c.kind) << " " << topDown;
            ASSERT_EQ(13u, out.width);
            ASSERT_EQ(6u, out.height);
            for (u32 y = 0; y < 6; ++y)
                for (u32 x = 0; x < 13; ++x)
                    ASSERT_EQ(Expected(img.At(x, y), c.kind), out.pixels[y * 13 + x])
                        << static_cast<int>(c.kind) << " topDown " << topDown << " at " << x << "," << y;
        }
    }
}

TEST(ImageBmpTest, RefusesDamagedHeadersAndShortData) {
    const std::string good = testsupport::WriteBmp(testsupport::PatternImage(5, 4, false), BmpKind::Rgb24);
    const u32 bmpHeader = 14;
    struct Case {
        const char* what;
        size_t at;  // field to patch, or npos to only cut
        u32 value;
        int width;    // 2 or 4 bytes
        size_t keep;  // bytes kept, npos for all
    } cases[] = {
        {"last pixel byte missing", std::string::npos, 0, 0, good.size() - 1},
        {"only the headers", std::string::npos, 0, 0, 54},
        {"file header only", std::string::npos, 0, 0, 14},
        {"width 0", bmpHeader + 4, 0, 4, std::string::npos},
        {"negative width", bmpHeader + 4, static_cast<u32>(-5), 4, std::string::npos},
        {"height 0", bmpHeader + 8, 0, 4, std::string::npos},
        {"height of the most negative value", bmpHeader + 8, 0x80000000u, 4, std::string::npos},
        {"width above the limit", bmpHeader + 4, kMaxImageSide + 1, 4, std::string::npos},
        {"huge size, few bytes", bmpHeader + 4, kMaxImageSide, 4, std::string::npos},
        {"2 bits per pixel", bmpHeader + 14, 2, 2, std::string::npos},
        {"RLE8 on 24 bits", bmpHeader + 16, 1, 4, std::string::npos},
        {"JPEG inside", bmpHeader + 16, 4, 4, std::string::npos},
        {"header size 20", bmpHeader, 20, 4, std::string::npos},
        {"header larger than the file", bmpHeader, 124, 4, 60},
        {"pixel offset past the end", 10, 100000, 4, std::string::npos},
    };
    for (const Case& c : cases) {
        std::string file = good;
        if (c.at != std::string::npos) {
            if (c.width == 2)
                testsupport::PutLe16(&file, c.at, static_cast<u16>(c.value));
            else
                testsupport::PutLe32(&file, c.at, c.value);
        }
        if (c.keep != std::string::npos) file.resize(c.keep);
        DecodedImage out;
        out.width = 9;
        out.pixels.assign(3, 1);
        EXPECT_FALSE(Decode(file, &out)) << c.what;
        EXPECT_EQ(0u, out.width) << c.what;
        EXPECT_TRUE(out.pixels.empty()) << c.what;
    }
    DecodedImage out;
    EXPECT_FALSE(DecodeBmp(nullptr, 100, &out));
}

// A hand-made RLE8 stream on a 4 x 3 picture (bottom row first) with a run
// that overshoots the row, a skip and an early end of picture.
TEST(ImageBmpTest, RleStreamsNeverWriteOutsideThePicture) {
    TestImage palette = testsupport::FewColourImage(4, 1, 2);  // colour 0 twice, then colour 1 twice
    std::string file = testsupport::WriteBmp(palette, BmpKind::Rle8);
    const u32 offset = static_cast<u8>(file[10]) | static_cast<u8>(file[11]) << 8;
    file.resize(offset);
    testsupport::PutLe32(&file, 18, 4);  // width
    testsupport::PutLe32(&file, 22, 3);  // height
    const u8 stream[] = {
        9, 1,        // bottom row: a run of 9 on a row of 4; the rest is dropped
        0, 0,        // end of line
        0, 2, 2, 0,  // skip two columns
        1, 0,        // one pixel of colour 0 at column 2 of the middle row
        0, 1,        // end of picture: the top row stays untouched
    };
    file.append(reinterpret_cast<const char*>(stream), sizeof stream);
    DecodedImage out;
    ASSERT_TRUE(Decode(file, &out));
    const u32 c0 = palette.At(0, 0), c1 = palette.At(2, 0), black = 0xFF000000;
    const u32 expected[12] = {
        black, black, black, black,  // top row: never reached
        black, black, c0,    black,  // middle row
        c1,    c1,    c1,    c1,     // bottom row
    };
    for (int i = 0; i < 12; ++i) EXPECT_EQ(expected[i], out.pixels[i]) << i;

    // The same stream without its end: the file is cut, so it is refused.
    std::string cut = file.substr(0, file.size() - 2);
    EXPECT_FALSE(Decode(cut, &out));
    // A literal run that reaches past the end of the file.
    std::string literal = file.substr(0, offset);
    literal += std::string("\x00\x08\x01\x01", 4);
    EXPECT_FALSE(Decode(literal, &out));
}

TEST(ImageBmpTest, PaletteIndexBeyondThePaletteIsOpaqueBlack) {
    TestImage two = testsupport::FewColourImage(4, 1, 2);
    std::string file = testsupport::WriteBmp(two, BmpKind::Palette8);
    const u32 offset = static_cast<u8>(file[10]) | static_cast<u8>(file[11]) << 8;
    file[offset + 3] = static_cast<char>(200);
    DecodedImage out;
    ASSERT_TRUE(Decode(file, &out));
    EXPECT_EQ(two.At(0, 0) | 0xFF000000, out.pixels[0]);
    EXPECT_EQ(0xFF000000u, out.pixels[3]);
}

}  // namespace
