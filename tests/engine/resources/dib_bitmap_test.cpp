/*
 * Checks BMP saving and loading by writing files into a test folder and comparing the file's
 * bytes, or the loaded buffer, with known pixels. A test may fill a bitmap with a byte pattern,
 * save it, read the file back as a string and load it into a second bitmap; tests of bad input
 * start from hand-built files instead. The last argument of SaveBmp and LoadBmp tells whether
 * buffer row 0 is the image's top row (1) or its bottom row (0), and the row comparisons depend on
 * it.
 */
#include "engine/resources/dib_bitmap.h"

#include "host/sys/backend.h"
#include "host/sys/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/game_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using testsupport::BmpField16;
using testsupport::BmpField32;
using testsupport::BmpSpec;
using testsupport::BuildBmp;

class DibBitmapTest : public ::testing::Test {
protected:
    // Runs before each test body but after the game member is built, so the folder exists before a
    // bitmap saves or loads by bare name.
    void SetUp() override { host::UseHeadless(); }

    // Every byte differs from its neighbours, so a shifted row shows.
    static void Fill(DibBitmap* bmp) {
        // 7 is odd, so the low byte repeats only after 256 steps; it starts 3, 10, 17.
        for (size_t i = 0; i < bmp->BufferSize(); ++i) bmp->Pixels()[i] = static_cast<u8>(i * 7 + 3);
    }
    // Takes a row of the buffer, not of the image: which image row it is depends on the direction
    // used. The explicit length keeps zero bytes in the string.
    static std::string Row(const DibBitmap& bmp, u32 row) {
        return std::string(reinterpret_cast<const char*>(bmp.Pixels() + static_cast<size_t>(row) * bmp.Stride()),
                           bmp.Stride());
    }

    testsupport::GameFolder game;
};

TEST_F(DibBitmapTest, RoundTripsWithPaddedRows) {
    // The widths cover both padding cases: 160 pixels make 480 bytes and need none, while 5, 161
    // and 1 make 15, 483 and 3 bytes and need one each.
    struct Case {
        u32 w, h;
        int topDown;
    } cases[] = {{160, 72, 1}, {5, 3, 1}, {161, 4, 1}, {5, 3, 0}, {161, 2, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        DibBitmap bmp;
        ASSERT_EQ(bmp.Alloc(c.w, c.h, DIB_RGB24, 1), 1);
        EXPECT_EQ(bmp.Stride(), c.w * 3) << "memory rows are not padded";
        Fill(&bmp);
        ASSERT_EQ(bmp.SaveBmp("thumb.bmp", 0, 0, c.w, c.h, c.topDown), 1);

        const std::string file = game.ReadFile("thumb.bmp");
        // Rounds up to a multiple of four: 5 pixels give 15 + 3 = 18, and clearing the low two
        // bits leaves 16.
        const u32 fileRow = (c.w * 3 + 3) & ~3u;
        // A 14-byte file header and a 40-byte information header precede the pixels. The size must
        // hold before the substr calls below, which throw when they start past the end.
        ASSERT_EQ(file.size(), 54u + fileRow * c.h) << c.w;
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(BmpField32(file, 2), file.size());
        EXPECT_EQ(BmpField32(file, 10), 54u);
        EXPECT_EQ(BmpField32(file, 14), 40u);
        EXPECT_EQ(BmpField32(file, 18), c.w);
        EXPECT_EQ(BmpField32(file, 22), c.h);
        EXPECT_EQ(BmpField16(file, 26), 1);
        EXPECT_EQ(BmpField16(file, 28), 24);
        // Reserved, compression, image size, resolution and palette counts.
        EXPECT_EQ(file.substr(6, 4), std::string(4, '\0'));
        EXPECT_EQ(file.substr(30, 24), std::string(24, '\0'));
        // The file's first row is the image's bottom row; padding bytes are zero.
        const u32 bottom = c.topDown ? c.h - 1 : 0;
        EXPECT_EQ(file.substr(54, c.w * 3), Row(bmp, bottom)) << c.w;
        // At width 160 both sides are empty strings.
        EXPECT_EQ(file.substr(54 + c.w * 3, fileRow - c.w * 3), std::string(fileRow - c.w * 3, '\0'));

        DibBitmap back;
        // Loading with the direction used for saving must undo any row flip, so the two buffers
        // can be compared as one block.
        ASSERT_EQ(back.LoadBmp("thumb.bmp", c.topDown), 1) << c.w;
        EXPECT_EQ(back.Format(), DIB_RGB24);
        EXPECT_EQ(back.Width(), c.w);
        EXPECT_EQ(back.Height(), c.h);
        ASSERT_EQ(back.BufferSize(), bmp.BufferSize());
        EXPECT_EQ(std::memcmp(back.Pixels(), bmp.Pixels(), bmp.BufferSize()), 0) << c.w << "x" << c.h;
    }
}

TEST_F(DibBitmapTest, SecondLoadReusesTheBuffer) {
    DibBitmap bmp;
    ASSERT_EQ(bmp.Alloc(8, 4, DIB_RGB24, 1), 1);
    Fill(&bmp);
    ASSERT_EQ(bmp.SaveBmp("a.bmp", 0, 0, 8, 4, 1), 1);
    DibBitmap back;
    ASSERT_EQ(back.LoadBmp("a.bmp", 1), 1);
    u8* first = back.Pixels();
    ASSERT_EQ(back.LoadBmp("a.bmp", 0), 1);
    // Both loads need 8 * 4 * 3 = 96 bytes, so the same block serves again.
    EXPECT_EQ(back.Pixels(), first);
    EXPECT_EQ(Row(back, 0), Row(bmp, 3)) << "loaded bottom-up this time";
}

TEST_F(DibBitmapTest, ThirtyTwoBitFilesLoadWhole) {
    const u32 w = 3, h = 4;
    std::string pixels;
    // The values run from 1 to 48, so a byte that is missing or out of place shows.
    for (u32 i = 0; i < w * h * 4; ++i) pixels.push_back(static_cast<char>(i + 1));
    BmpSpec spec;
    spec.width = w;
    spec.height = h;
    spec.bitsPerPixel = 32;
    ASSERT_TRUE(game.AddFile("p32.bmp", BuildBmp(spec, pixels)));

    DibBitmap bmp;
    // Direction 0 keeps the file's bottom-up order and 12-byte rows need no padding, so the buffer
    // must equal the file's pixels byte for byte.
    ASSERT_EQ(bmp.LoadBmp("p32.bmp", 0), 1);
    EXPECT_EQ(bmp.Format(), DIB_RGB24_ALPHA);
    EXPECT_EQ(bmp.BitsPerPixel(), 32);
    EXPECT_EQ(bmp.Stride(), w * 4);
    EXPECT_EQ(bmp.Alpha(), bmp.Pixels() + w * h * 3);
    ASSERT_EQ(bmp.BufferSize(), pixels.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bmp.Pixels()), bmp.BufferSize()), pixels)
        << "all w*h*4 bytes, the last quarter included";

    // Saved again it becomes 24-bit from the colour bytes of each pixel.
    ASSERT_EQ(bmp.SaveBmp("p24.bmp", 0, 0, w, h, 0), 1);
    const std::string file = game.ReadFile("p24.bmp");
    EXPECT_EQ(BmpField16(file, 28), 24);
    // Three 24-bit pixels take 9 bytes, padded to 12.
    ASSERT_EQ(file.size(), 54u + 12 * h);
    // The fourth byte of each pixel (4, 8, 12) is dropped.
    EXPECT_EQ(file.substr(54, 9), std::string("\x01\x02\x03\x05\x06\x07\x09\x0a\x0b"));
}

TEST_F(DibBitmapTest, TopDownFiles) {
    // A negative height stores the top row first.
    BmpSpec spec;
    spec.width = 2;
    spec.height = -2;
    const std::string top = "ABCDEF", bottom = "abcdef";
    ASSERT_TRUE(game.AddFile("td.bmp", BuildBmp(spec, top + bottom)));
    DibBitmap bmp;
    ASSERT_EQ(bmp.LoadBmp("td.bmp", 1), 1);
    EXPECT_EQ(bmp.Height(), 2u);
    EXPECT_EQ(Row(bmp, 0), top);
    EXPECT_EQ(Row(bmp, 1), bottom);
    // The buffer direction is the caller's choice, whatever order the file uses: asking for
    // bottom-up now flips the stored rows.
    ASSERT_EQ(bmp.LoadBmp("td.bmp", 0), 1);
    EXPECT_EQ(Row(bmp, 0), bottom);
}

TEST_F(DibBitmapTest, RefusesMalformedFiles) {
    // Applies one change to an otherwise valid 4 x 2 header, so a refusal can be put down to that
    // change. The 64 payload bytes exceed the 24 that the picture needs.
    auto spec = [](auto change) {
        BmpSpec s;
        s.width = 4;
        s.height = 2;
        change(s);
        return BuildBmp(s, std::string(64, 'p'));
    };
    const std::string good = spec([](BmpSpec&) {});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not BM", spec([](BmpSpec& s) { s.magic[0] = 'X'; })},
        {"core header", spec([](BmpSpec& s) { s.headerSize = 12; })},
        {"compressed", spec([](BmpSpec& s) { s.compression = 1; })},
        {"bitfields", spec([](BmpSpec& s) {
             // Uncompressed 32-bit files do load, so it is the compression value that has to cause
             // this refusal.
             s.compression = 3;
             s.bitsPerPixel = 32;
         })},
        {"palette", spec([](BmpSpec& s) { s.bitsPerPixel = 8; })},
        {"16 bits", spec([](BmpSpec& s) { s.bitsPerPixel = 16; })},
        {"width 0", spec([](BmpSpec& s) { s.width = 0; })},
        {"negative width", spec([](BmpSpec& s) { s.width = -4; })},
        {"height 0", spec([](BmpSpec& s) { s.height = 0; })},
        {"huge", spec([](BmpSpec& s) {
             // 2^20 * 2^20 * 3 bytes is a multiple of 2^32, so a size worked out in 32 bits would
             // wrap to 0 and look harmless.
             s.width = 1 << 20;
             s.height = 1 << 20;
             s.rowsWritten = 1;
         })},
        {"rows cut short", good.substr(0, good.size() - 1)},
        {"header cut short", good.substr(0, 40)},
        {"empty", std::string()},
    };
    // One bitmap is shared by all cases and starts with a good picture, so a refusal that damages
    // it shows in the checks after each load.
    DibBitmap bmp;
    ASSERT_TRUE(game.AddFile("good.bmp", good));
    ASSERT_EQ(bmp.LoadBmp("good.bmp", 1), 1);
    for (const Case& c : cases) {
        ASSERT_TRUE(game.AddFile("bad.bmp", c.bytes));
        EXPECT_EQ(bmp.LoadBmp("bad.bmp", 1), 0) << c.what;
        // Refused before any pixel was read: the bitmap is as it was, or empty.
        if (bmp.Format() != DIB_NONE) {
            EXPECT_EQ(bmp.Width(), 4u) << c.what;
            EXPECT_EQ(Row(bmp, 0), std::string(12, 'p')) << c.what;
        }
    }
    EXPECT_EQ(bmp.LoadBmp("missing.bmp", 1), 0);

    // A larger information header is fine: pixels start at the stated offset.
    ASSERT_TRUE(game.AddFile("v5.bmp", spec([](BmpSpec& s) { s.headerSize = 124; })));
    EXPECT_EQ(bmp.LoadBmp("v5.bmp", 1), 1);
}

TEST_F(DibBitmapTest, RegionsAreClipped) {
    DibBitmap bmp;
    ASSERT_EQ(bmp.Alloc(6, 5, DIB_RGB24, 1), 1);
    Fill(&bmp);
    // Top-down buffer: region rows 1..2, columns 2..4.
    ASSERT_EQ(bmp.SaveBmp("r.bmp", 2, 1, 3, 2, 1), 1);
    std::string file = game.ReadFile("r.bmp");
    EXPECT_EQ(BmpField32(file, 18), 3u);
    EXPECT_EQ(BmpField32(file, 22), 2u);
    // Column 2 starts at byte 6, and three columns take 9 bytes.
    EXPECT_EQ(file.substr(54, 9), Row(bmp, 2).substr(6, 9)) << "bottom region row first";
    EXPECT_EQ(file.substr(54 + 12, 9), Row(bmp, 1).substr(6, 9));

    // The same region of a bottom-up buffer: image row r is buffer row height-1-r.
    ASSERT_EQ(bmp.SaveBmp("r.bmp", 2, 1, 3, 2, 0), 1);
    file = game.ReadFile("r.bmp");
    // Height 5 makes buffer row 2 the middle row in both directions, so only the next check tells
    // the directions apart: image row 1 is buffer row 5 - 1 - 1 = 3.
    EXPECT_EQ(file.substr(54, 9), Row(bmp, 2).substr(6, 9));
    EXPECT_EQ(file.substr(54 + 12, 9), Row(bmp, 3).substr(6, 9));

    // Past the edges: only the part inside is written.
    ASSERT_EQ(bmp.SaveBmp("r.bmp", 4, -2, 10, 4, 1), 1);
    file = game.ReadFile("r.bmp");
    EXPECT_EQ(BmpField32(file, 18), 2u);
    EXPECT_EQ(BmpField32(file, 22), 2u);
    EXPECT_EQ(file.substr(54, 6), Row(bmp, 1).substr(12, 6));

    // Nothing is left after clipping in these three: the region starts at the right edge, has no
    // width, or ends left of column 0. That counts as failure, not as an empty file.
    EXPECT_EQ(bmp.SaveBmp("r.bmp", 6, 0, 2, 2, 1), 0);
    EXPECT_EQ(bmp.SaveBmp("r.bmp", 0, 0, 0, 5, 1), 0);
    EXPECT_EQ(bmp.SaveBmp("r.bmp", -10, 0, 5, 5, 1), 0);
}

TEST_F(DibBitmapTest, SaveFailures) {
    DibBitmap empty;
    EXPECT_EQ(empty.SaveBmp("e.bmp", 0, 0, 1, 1, 1), 0);
    EXPECT_FALSE(game.Exists("e.bmp"));

    DibBitmap bmp;
    ASSERT_EQ(bmp.Alloc(2, 2, DIB_RGB24, 1), 1);
    Fill(&bmp);
    EXPECT_EQ(bmp.SaveBmp("no_such_folder\\x.bmp", 0, 0, 2, 2, 1), 0);

    // A failed write leaves the old file whole, and nothing beside it.
    ASSERT_EQ(bmp.SaveBmp("keep.bmp", 0, 0, 2, 2, 1), 1);
    const std::string before = game.ReadFile("keep.bmp");
    using host::sys::headless::WriteStep;
    for (WriteStep step : {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
        host::sys::headless::FailAtomicWrite("keep.bmp", step);
        // Saves 1 x 1 over a 2 x 2 file, so a write that slipped through would change the
        // contents.
        EXPECT_EQ(bmp.SaveBmp("keep.bmp", 0, 0, 1, 1, 1), 0) << int(step);
        EXPECT_EQ(game.ReadFile("keep.bmp"), before) << int(step);
        int files = 0;
        // A leftover temporary file in the folder would raise the count to 2.
        for (const auto& e : std::filesystem::directory_iterator(game.Root())) files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1) << int(step);
    }
    host::sys::headless::FailAtomicWrite("", WriteStep::None);
    EXPECT_EQ(bmp.SaveBmp("keep.bmp", 0, 0, 1, 1, 1), 1);
    // Shows that the 1 x 1 save does produce different bytes, which gives the unchanged-file
    // checks above their meaning.
    EXPECT_NE(game.ReadFile("keep.bmp"), before);
}

TEST_F(DibBitmapTest, DescribedBuffers) {
    // A view on someone else's pixels: geometry only, nothing freed.
    u8 pixels[2 * 3 * 4] = {};
    DibBitmap view;
    view.SetPixels(pixels);
    // The second format tells what the bitmap owns: DIB_NONE leaves the stack array to the caller,
    // so Free only drops the pointer.
    ASSERT_EQ(view.SetGeometry(DIB_RGB24_ALPHA, DIB_NONE, 2, 3), 1);
    EXPECT_EQ(view.Stride(), 8u);
    EXPECT_EQ(view.BitsPerPixel(), 32);
    // Alpha follows the colour bytes: 2 * 3 * 3 = 18.
    EXPECT_EQ(view.Alpha(), pixels + 18);
    EXPECT_EQ(view.ColourSize(), 18u);
    EXPECT_EQ(view.PixelCount(), 6u);
    view.Free();
    EXPECT_EQ(view.Pixels(), nullptr);

    // A heap buffer handed over is released with the bitmap.
    DibBitmap owned;
    // The block has to come from malloc and must not be freed here, as the bitmap takes it over.
    owned.SetPixels(static_cast<u8*>(std::malloc(4 * 4 * 4)));
    ASSERT_EQ(owned.SetGeometry(DIB_RGB24_ALPHA, DIB_RGB24_ALPHA_HEAP, 4, 4), 1);
    EXPECT_EQ(owned.Format(), DIB_RGB24_ALPHA_HEAP);

    DibBitmap bad;
    EXPECT_EQ(bad.Alloc(0, 5, DIB_RGB24, 1), 0);
    EXPECT_EQ(bad.Alloc(5, 5, 7, 1), 0);
    EXPECT_EQ(bad.Format(), DIB_NONE);
    // 0x10002 keeps only its low 16 bits, which is 2, and the call still succeeds.
    ASSERT_EQ(bad.Alloc(0x10002, 3, DIB_RGB24, 1), 1);
    EXPECT_EQ(bad.Width(), 2u) << "sizes are 16-bit";
}

}  // namespace
