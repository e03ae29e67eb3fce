/*
 * Checks DecodeTga over image types, pixel depths, run-length packing and the four corner orders,
 * then on damaged files and on a colour index outside the map. Whatever order a file stores its
 * pixels in, the decoded picture must run from the top left. Expected values come from a function
 * in each case, with Rep5 and As555 predicting what 15 and 16-bit pixels keep.
 */
#include "host/gpu/detail/image_decode.h"

#include <gtest/gtest.h>

#include "tests/support/image_writer.h"

using namespace host::gpu;
using testsupport::TestImage;
using testsupport::TgaOptions;

namespace {

// Keeps the top five bits and fills the low three with the highest of them: 180 >> 3 is 22, and 22
// << 3 | 22 >> 2 = 176 | 5 = 181.
u32 Rep5(u32 v) { return (v >> 3) << 3 | (v >> 3) >> 2; }
u32 As555(u32 c, bool alphaBit) {
    // One stored alpha bit can give just 0 or 0xFF, split at 128. Without an alpha bit the pixel
    // is opaque.
    u32 a = alphaBit ? ((c >> 24) >= 128 ? 0xFF : 0) : 0xFF;
    return a << 24 | Rep5(c >> 16 & 0xFF) << 16 | Rep5(c >> 8 & 0xFF) << 8 | Rep5(c & 0xFF);
}

bool Decode(const std::string& file, DecodedImage* out) {
    return DecodeTga(reinterpret_cast<const u8*>(file.data()), file.size(), out);
}

TEST(ImageTgaTest, DecodesEveryTypeDepthAndCornerOrder) {
    struct Case {
        const char* what;
        // The values are image type, bits per pixel, attribute bits and, for mapped pictures, bits
        // per map entry.
        TgaOptions options;
        u32 (*expected)(u32);
    } cases[] = {
        {"32 bits with alpha", {2, 32, 8}, [](u32 c) { return c; }},
        {"32 bits, no attribute bits: the fourth byte is padding", {2, 32, 0}, [](u32 c) { return c | 0xFF000000; }},
        {"24 bits", {2, 24, 0}, [](u32 c) { return c | 0xFF000000; }},
        {"16 bits with an alpha bit", {2, 16, 1}, [](u32 c) { return As555(c, true); }},
        {"16 bits without attribute bits", {2, 16, 0}, [](u32 c) { return As555(c, false); }},
        {"15 bits", {2, 15, 0}, [](u32 c) { return As555(c, false); }},
        {"mapped, 24-bit entries", {1, 8, 0, 24}, [](u32 c) { return c | 0xFF000000; }},
        {"mapped, 32-bit entries", {1, 8, 8, 32}, [](u32 c) { return c; }},
        {"grey",
         {3, 8, 0},
         [](u32 c) {
             u32 v = c >> 16 & 0xFF;
             return 0xFF000000 | v << 16 | v << 8 | v;
         }},
        {"grey and alpha",
         {3, 16, 8},
         [](u32 c) {
             u32 v = c >> 16 & 0xFF;
             return (c & 0xFF000000) | v << 16 | v << 8 | v;
         }},
    };
    for (const Case& c : cases) {
        for (int packed = 0; packed < 2; ++packed)
            for (int corner = 0; corner < 4; ++corner) {
                TgaOptions o = c.options;
                // The run-length packed types are the plain ones plus 8: 1, 2 and 3 become 9, 10
                // and 11.
                if (packed) o.type += 8;
                // The two bits of corner choose the directions, so 0 to 3 covers all four starting
                // corners.
                o.topDown = corner & 1;
                o.rightToLeft = corner & 2;
                // Three bytes of image id stand between the header and the data, so a decoder that
                // didn't skip them would read shifted pixels.
                o.idLength = 3;
                // Few colours give runs, and the runs cross row ends.
                TestImage img = o.type == 1 || o.type == 9 ? testsupport::FewColourImage(7, 5, 9)
                                                           : testsupport::PatternImage(7, 5, true);
                if (packed) {
                    // Rows 3 and 4 become 14 equal pixels. They stay neighbours in all four corner
                    // orders, so the run crosses a row end each time.
                    for (u32 x = 0; x < 7; ++x) img.pixels[3 * 7 + x] = img.pixels[4 * 7 + x] = img.pixels[0];
                }
                DecodedImage out;
                ASSERT_TRUE(Decode(testsupport::WriteTga(img, o), &out)) << c.what << " rle " << packed;
                ASSERT_EQ(7u, out.width);
                ASSERT_EQ(5u, out.height);
                for (u32 y = 0; y < 5; ++y)
                    for (u32 x = 0; x < 7; ++x)
                        ASSERT_EQ(c.expected(img.At(x, y)), out.pixels[y * 7 + x])
                            << c.what << " rle " << packed << " corner " << corner << " at " << x << "," << y;
            }
    }
}

TEST(ImageTgaTest, RefusesDamagedFiles) {
    TestImage img = testsupport::PatternImage(6, 4, true);
    const std::string raw = testsupport::WriteTga(img, TgaOptions{});
    // Type 10 is packed true colour, so losing its last bytes leaves a packet incomplete or
    // missing.
    const std::string rle = testsupport::WriteTga(img, TgaOptions{10, 32, 8});
    // The map cut below keeps six bytes after the header, which is room for two 24-bit entries.
    const std::string mapped = testsupport::WriteTga(testsupport::FewColourImage(6, 4, 5), TgaOptions{1, 8, 0, 24});
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"raw pixels cut", raw.substr(0, raw.size() - 1)},
        {"packed stream cut", rle.substr(0, rle.size() - 3)},
        {"header only", raw.substr(0, 18)},
        {"shorter than a header", raw.substr(0, 17)},
        {"colour map cut", mapped.substr(0, 18 + 6)},
        {"image id past the end",
         [&] {
             std::string f = raw.substr(0, 18);
             // Byte 0 is the length of the image id: 200 bytes are announced and none follow the
             // 18-byte header.
             f[0] = static_cast<char>(200);
             return f;
         }()},
        {"mapped without a colour map",
         [&] {
             std::string f = mapped;
             // Byte 1 says whether a colour map is present, while byte 2 still asks for a mapped
             // picture.
             f[1] = 0;
             return f;
         }()},
        {"20 bits per pixel",
         [&] {
             std::string f = raw;
             // Byte 16 holds the bits per pixel.
             f[16] = 20;
             return f;
         }()},
        {"width 0",
         [&] {
             std::string f = raw;
             testsupport::PutLe16(&f, 12, 0);
             return f;
         }()},
        {"largest size with a packed stream too short to fill it",
         [&] {
             std::string f = rle;
             // A packet covers at most 128 pixels, so 16000 * 16000 pixels need at least two
             // million packets, far more than this stream of 24 pixels holds.
             testsupport::PutLe16(&f, 12, 16000);
             testsupport::PutLe16(&f, 14, 16000);
             return f;
         }()},
        {"unknown image type",
         [&] {
             std::string f = raw;
             f[2] = 32;
             return f;
         }()},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        out.pixels.assign(2, 7);
        EXPECT_FALSE(Decode(c.file, &out)) << c.what;
        EXPECT_TRUE(out.pixels.empty()) << c.what;
        EXPECT_EQ(0u, out.width) << c.what;
    }
}

TEST(ImageTgaTest, IndexOutsideTheColourMapIsOpaqueBlack) {
    // One bad index costs one pixel and not the file: decoding must succeed and give opaque black
    // there. The picture has two colours, so index 9 lies past its map.
    std::string file = testsupport::WriteTga(testsupport::FewColourImage(4, 1, 2), TgaOptions{1, 8, 0, 24});
    file.back() = 9;  // the last stored pixel is the picture's bottom-right one
    DecodedImage out;
    ASSERT_TRUE(Decode(file, &out));
    EXPECT_EQ(0xFF000000u, out.pixels[3]);
}

}  // namespace
