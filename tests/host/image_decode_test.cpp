/*
 * Checks the two entry points that are not tied to one format: SniffImageFormat, which judges by
 * the bytes, and DecodeImageFile, which decodes whatever format it finds. One small picture is
 * written in five formats and must be recognised and decoded at its size. Bytes of no known format
 * must be refused with the output cleared.
 */
#include "host/gpu/detail/image_decode.h"

#include <gtest/gtest.h>

#include "tests/support/image_writer.h"

using namespace host::gpu;
using testsupport::TestImage;

namespace {

TEST(ImageDecodeTest, FormatComesFromTheBytesNotTheName) {
    TestImage img = testsupport::PatternImage(3, 2, false);
    struct Case {
        ImageFormat format;
        std::string file;
    } cases[] = {
        {ImageFormat::Bmp, testsupport::WriteBmp(img, testsupport::BmpKind::Rgb24)},
        {ImageFormat::Tga, testsupport::WriteTga(img, testsupport::TgaOptions{})},
        {ImageFormat::Dds, testsupport::WriteDdsPixels(img, testsupport::DdsFormat{})},
        {ImageFormat::Png, testsupport::WritePng(img, testsupport::PngOptions{})},
        {ImageFormat::Jpeg, testsupport::WriteJpeg(img, testsupport::JpegOptions{})},
    };
    for (const Case& c : cases) {
        // Only bytes and a length are passed, so there is no file name to go by.
        const u8* p = reinterpret_cast<const u8*>(c.file.data());
        EXPECT_EQ(c.format, SniffImageFormat(p, c.file.size()));
        DecodedImage out;
        EXPECT_TRUE(DecodeImageFile(p, c.file.size(), &out)) << static_cast<int>(c.format);
        EXPECT_EQ(3u, out.width);
        EXPECT_EQ(2u, out.height);
        // Sizes alone are compared, 3 * 2 = 6 pixels.
        EXPECT_EQ(6u, out.pixels.size());
    }
}

TEST(ImageDecodeTest, UnknownBytesAreRefusedAndClearTheOutput) {
    const std::string unknown[] = {
        std::string(),
        "GIF89a\x01\x00\x01\x00",
        std::string(18, '\0'),  // a TGA header of type 0 (no picture)
        std::string(40, '\xFF'),
    };
    for (const std::string& f : unknown) {
        const u8* p = reinterpret_cast<const u8*>(f.data());
        EXPECT_EQ(ImageFormat::Unknown, SniffImageFormat(p, f.size()));
        DecodedImage out;
        // The output starts as a filled 2 x 2 picture, so a refusal that left old data in place
        // would show.
        out.width = out.height = 2;
        out.pixels.assign(4, 9);
        EXPECT_FALSE(DecodeImageFile(p, f.size(), &out));
        EXPECT_EQ(0u, out.width);
        EXPECT_TRUE(out.pixels.empty());
    }
    // A null pointer must give Unknown even when the length claims ten bytes.
    EXPECT_EQ(ImageFormat::Unknown, SniffImageFormat(nullptr, 10));
}

}  // namespace
