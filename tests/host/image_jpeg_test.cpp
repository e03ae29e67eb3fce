/*
 * Checks DecodeJpeg on pictures made of flat areas, where the loss of JPEG stays small enough to
 * compare with a tolerance. Quadrants makes the picture and ChannelDistance measures the error
 * away from the edges. Baseline, grey and progressive files must decode at their exact size, while
 * cut files, garbage and headers with false sizes must be refused with the pixels cleared.
 */
#include "host/gpu/detail/image_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/image_writer.h"

using namespace host::gpu;
using testsupport::JpegOptions;
using testsupport::TestImage;

namespace {

bool Decode(const std::string& file, DecodedImage* out) {
    return DecodeJpeg(reinterpret_cast<const u8*>(file.data()), file.size(), out);
}

// Four flat quadrants: JPEG keeps flat areas within a few levels.
TestImage Quadrants(u32 width, u32 height) {
    // The source alpha is 0x80, which JPEG can't store, so the decoded pixels are expected with
    // 0xFF instead.
    const u32 colours[4] = {0x80C83214, 0x801E8CDC, 0x80F0F0F0, 0x80283C50};
    TestImage img;
    img.width = width;
    img.height = height;
    // The doubled coordinate divided by the side is 0 in the first half and 1 in the second. At
    // width 34, x = 16 gives 32 / 34 = 0 and x = 17 gives 34 / 34 = 1, so the right half starts at
    // column 17.
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) img.pixels.push_back(colours[(y * 2 / height) * 2 + x * 2 / width]);
    return img;
}

// The largest difference over red, green and blue, leaving alpha out. 0xC83214 against 0xC63818
// differs by 2, 6 and 4, so the result is 6. The bytes become int before subtracting, because an
// unsigned difference would wrap around.
int ChannelDistance(u32 a, u32 b) {
    int worst = 0;
    for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
    return worst;
}

TEST(ImageJpegTest, DecodesColourGreyAndProgressiveAtTheExactSize) {
    struct Case {
        const char* what;
        JpegOptions options;
    } cases[] = {
        {"baseline", {95, false, false}},
        {"grey", {95, true, false}},
        {"progressive", {95, false, true}},
    };
    // Not a multiple of the 8 x 8 blocks or of the 16 x 16 colour blocks.
    TestImage img = Quadrants(34, 22);
    for (const Case& c : cases) {
        DecodedImage out;
        ASSERT_TRUE(Decode(testsupport::WriteJpeg(img, c.options), &out)) << c.what;
        ASSERT_EQ(34u, out.width);
        ASSERT_EQ(22u, out.height);
        // The quadrants meet between columns 16 and 17 and between rows 10 and 11; the skipped
        // bands reach four pixels to each side.
        for (u32 y = 0; y < 22; ++y)
            for (u32 x = 0; x < 34; ++x) {
                // Sample away from the quadrant edges, where ringing is allowed.
                if ((x >= 13 && x <= 20) || (y >= 7 && y <= 14)) continue;
                u32 want = img.At(x, y);
                if (c.options.grey) {
                    // The grey file is expected to hold the red channel as its level, not a
                    // weighted mix of the three.
                    u32 v = want >> 16 & 0xFF;
                    want = v << 16 | v << 8 | v;
                }
                u32 got = out.pixels[y * 34 + x];
                EXPECT_EQ(0xFFu, got >> 24) << c.what;
                EXPECT_LE(ChannelDistance(want, got), 12) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(ImageJpegTest, RefusesCutAndDamagedFiles) {
    const std::string good = testsupport::WriteJpeg(Quadrants(64, 64), JpegOptions{});
    // A progressive file cut short may still hold a whole but coarse picture from its early scans,
    // and that must be refused as well.
    const std::string progressive = testsupport::WriteJpeg(Quadrants(64, 64), JpegOptions{90, false, true});
    std::string wide = good;
    // The frame header's size fields: find the baseline start-of-frame marker.
    size_t sof = wide.find("\xFF\xC0");
    ASSERT_NE(std::string::npos, sof);
    wide[sof + 7] = static_cast<char>(0x40);  // width 0x4040 = 16448
    wide[sof + 8] = static_cast<char>(0x40);
    // Frame headers that claim the largest size the decoder takes, on a file
    // holding the scans of 64 x 64 pixels: far too short for that size.
    auto claimLargest = [](std::string file, const char* marker) {
        size_t at = file.find(marker);
        // An ASSERT can't be used in a lambda that returns a value, so a missing marker comes back
        // as an empty string and is caught by the checks after the calls.
        if (at == std::string::npos) return std::string();
        for (size_t i : {at + 5, at + 7}) {
            file[i] = static_cast<char>(kMaxImageSide >> 8);
            file[i + 1] = static_cast<char>(kMaxImageSide & 0xFF);
        }
        return file;
    };
    const std::string largest = claimLargest(good, "\xFF\xC0");
    // Progressive files open their frame with FF C2 instead of FF C0.
    const std::string largestProgressive = claimLargest(progressive, "\xFF\xC2");
    ASSERT_FALSE(largest.empty());
    ASSERT_FALSE(largestProgressive.empty());
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"cut in the scan", good.substr(0, good.size() / 2)},
        {"progressive cut between scans", progressive.substr(0, progressive.size() * 2 / 3)},
        {"markers only", good.substr(0, 3)},
        {"garbage after the start marker", std::string("\xFF\xD8\xFF", 3) + std::string(200, '\x01')},
        {"wider than the limit", wide},
        {"largest size, few bytes", largest},
        {"largest size, few bytes, progressive", largestProgressive},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        out.pixels.assign(4, 1);
        EXPECT_FALSE(Decode(c.file, &out)) << c.what;
        EXPECT_TRUE(out.pixels.empty()) << c.what;
    }
}

}  // namespace
