/*
 * Checks the Texture class pixel by pixel on a headless GPU device: creation, locking, fills,
 * loading from picture files, colour effects, blits, hit masks, outlines and copies. The tests
 * turn on the difference between the image and the texture that holds it, which Create may round
 * up in size; texels beyond the image are given known values so that a stray write or read shows.
 * The usual path is to make a texture, write known pixels straight to its level 0 surface, call
 * one operation, then read the whole surface back and compare. File tests first write their input
 * into a game folder and load it through a resource reference.
 */
#include "engine/graphics/texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/random.h"
#include "engine/resources/resource_locator.h"
#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "tests/support/game_folder.h"
#include "tests/support/gpu_setup.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/image_writer.h"
#include "tests/support/resource_refs.h"

using host::gpu::DevicePtr;
using host::gpu::Format;
using host::gpu::LockedRect;
using host::gpu::SurfaceDesc;
namespace headless = host::gpu::headless;

namespace {

// Create takes its format as a plain number; the same parameter receives u32(Format::R5G6B5) where
// a test needs another format.
constexpr u32 kA8R8G8B8 = 21, kManaged = 1;
// All four bytes are alike but differ from the colours written over them, so a pixel that kept
// only its alpha can be told from an untouched one: filling with 1, 2, 3 gives 0x5A010203.
constexpr u32 kSentinel = 0x5A5A5A5Au;

// Packs alpha into the top byte and blue into the lowest, so Argb(4, 1, 2, 3) is 0x04010203.
// Nothing is masked: a channel above 255 would spill into the one above it.
u32 Argb(u32 a, u32 r, u32 g, u32 b) { return a << 24 | r << 16 | g << 8 | b; }

// Built from a range, not from a C string, so zero bytes inside binary data are kept.
std::string AsString(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gives each test its own device. Textures are locals of the tests and are therefore destroyed
// before the device member is.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless backend has to be chosen before the device is made.
        host::UseHeadless();
        device = testsupport::MakeGpuDevice(64, 64);
        ASSERT_TRUE(device);
    }

    // Every pixel of the texture, rows texture-width apart.
    static std::vector<u32> Pixels(Texture& t) { return testsupport::ReadSurfacePixels(*t.texture->Level0()); }
    // Takes one value per texel of the texture, row by row, padding included: a 3 x 2 image in a 4
    // x 2 texture needs 8 values, not 6.
    static void SetPixels(Texture& t, const std::vector<u32>& px) {
        testsupport::WriteSurfacePixels(*t.texture->Level0(), px);
    }
    // A w x h image in its smallest texture, every texel kSentinel.
    void Make(Texture* t, u32 w, u32 h) {
        // A failed ASSERT in a helper leaves only the helper; the calling test would go on. The
        // texture's size can be read only after Create has set it, hence the order.
        ASSERT_EQ(1, t->Create(device.get(), w, h, kA8R8G8B8, kManaged));
        SetPixels(*t, std::vector<u32>(size_t(t->textureWidth) * t->textureHeight, kSentinel));
    }

    DevicePtr device;
};

// The image size is kept as asked while each texture side grows on its own to the next power of
// two: 300 x 200 lies in 512 x 256. A zero side still gets one texel, though the image side stays
// 0.
TEST_F(TextureTest, CreateRoundsTheTextureUpToPowersOfTwo) {
    struct Case {
        u32 w, h, tw, th;
    };
    for (const Case& c : {Case{300, 200, 512, 256}, Case{1, 1, 1, 1}, Case{0, 0, 1, 1}, Case{513, 2, 1024, 2},
                          Case{800, 600, 1024, 1024}}) {
        Texture t;
        ASSERT_EQ(1, t.Create(device.get(), c.w, c.h, kA8R8G8B8, kManaged));
        EXPECT_EQ(c.w, t.imageWidth);
        EXPECT_EQ(c.h, t.imageHeight);
        EXPECT_EQ(c.tw, t.textureWidth);
        EXPECT_EQ(c.th, t.textureHeight);
    }
    // The limit applies to the rounded size: 300 becomes 512, which is over 256. The device is
    // made again so that it is created under the new limit. A refused Create leaves no texture and
    // an image width of 0.
    headless::SetMaxTextureSize(256);
    device = testsupport::MakeGpuDevice(64, 64);
    Texture t;
    EXPECT_EQ(0, t.Create(device.get(), 300, 10, kA8R8G8B8, kManaged));
    EXPECT_EQ(nullptr, t.texture);
    EXPECT_EQ(0u, t.imageWidth);
}

TEST_F(TextureTest, LockPairsUp) {
    Texture t;
    LockedRect r;
    EXPECT_EQ(0, t.Lock(&r));
    EXPECT_EQ(0, t.Unlock());
    Make(&t, 4, 4);
    ASSERT_EQ(1, t.Lock(&r));
    // Four texels of four bytes each.
    EXPECT_EQ(16, r.pitch);
    // A second lock is refused while the first is held, and it must not disturb the first: the
    // Unlock that follows still succeeds, and only once.
    EXPECT_EQ(0, t.Lock(&r));
    EXPECT_EQ(1, t.Unlock());
    EXPECT_EQ(0, t.Unlock());
    // Arms a single failure, which the next Fill uses up. That Fill must report 0 and leave the
    // pixels alone, and the one after it works again.
    headless::FailLocks(1);
    EXPECT_EQ(0, t.Fill(1, 2, 3, 4));
    EXPECT_EQ(kSentinel, Pixels(t)[0]);
    EXPECT_EQ(1, t.Fill(1, 2, 3, 4));
    // Fill takes red, green, blue, alpha, while Argb takes alpha first.
    EXPECT_EQ(Argb(4, 1, 2, 3), Pixels(t)[15]);
}

// A colour named for a picture fills a whole power-of-two texture: that costs
// no memory until the pixels are drawn from or read, and reads as filled.
TEST_F(TextureTest, AFillTakesNoMemoryUntilThePixelsAreUsed) {
    Texture t;
    ASSERT_EQ(1, t.Create(device.get(), 800, 600, kA8R8G8B8, kManaged));
    ASSERT_EQ(1, t.Fill(10, 20, 30, 255));
    // Has to be measured before Pixels reads the surface, since reading may bring the memory in.
    EXPECT_EQ(0, headless::ResidentPixelBytes(*t.texture->Level0()));
    const std::vector<u32> pixels = Pixels(t);
    EXPECT_EQ(std::vector<u32>(pixels.size(), Argb(255, 10, 20, 30)), pixels);
}

TEST_F(TextureTest, PixelWorkRefusesTexturesThatAreNotThirtyTwoBit) {
    Texture t;
    // Creating a 16-bit texture succeeds; it is the later pixel operations that must check the
    // format and return 0.
    ASSERT_EQ(1, t.Create(device.get(), 4, 4, u32(Format::R5G6B5), kManaged));
    u32* copy = nullptr;
    EXPECT_EQ(0, t.Fill(1, 2, 3, 4));
    EXPECT_EQ(0, t.CopyPixels(&copy));
    EXPECT_EQ(0, t.BuildHitMask(0));
    const u32 px[16] = {};
    EXPECT_EQ(0, t.Blit(0, 0, 4, 4, px, BLIT_ARGB32));
}

// Adds a game folder that belongs to the one test, into which archives and loose files are written
// before they are loaded.
class TextureFileTest : public TextureTest {
protected:
    testsupport::GameFolder game;

    std::string Path(const std::string& relative) { return game.NativePath(relative); }
};

TEST_F(TextureFileTest, GrpPictureKeepsItsSizeAndFillsOutsideItsRegion) {
    testsupport::GrpSource src;
    src.width = 300;
    src.height = 200;
    // Red and green together hold the pixel's index. With 60000 pixels, fewer than 65536, no two
    // are alike, so a pixel read from the wrong place cannot pass.
    for (int i = 0; i < 300 * 200; ++i) src.pixels.push_back(Argb(0x80, i & 0xFF, (i >> 8) & 0xFF, 7));
    testsupport::GrpEncodeOptions region;
    region.x0 = 10;
    region.x1 = 20;
    region.y0 = 0;  // rows count up from the bottom
    region.y1 = 5;

    struct Case {
        bool alpha;
        u32 outside;
        u32 insideAlpha;
    };
    // Without alpha the area outside the region becomes opaque white and the picture itself
    // opaque; with alpha the outside is clear black and the source's 0x80 survives.
    for (const Case& c : {Case{false, 0xFFFFFFFFu, 0xFF}, Case{true, 0x00000000u, 0x80}}) {
        SCOPED_TRACE(c.alpha);
        region.alpha = c.alpha;
        const std::vector<u8> grp = testsupport::EncodeGrp(src, GRP_PLANE_RLE, region);
        // Inside an archive, at an offset.
        ASSERT_TRUE(game.AddFile("grd.pac", std::string(37, 'x') + AsString(grp)));
        Texture t;
        ASSERT_EQ(1, t.LoadGrp(device.get(), testsupport::EntryRef("grd.pac", 37, grp.size())));
        EXPECT_EQ(300u, t.imageWidth);
        EXPECT_EQ(200u, t.imageHeight);
        EXPECT_EQ(512u, t.textureWidth);
        EXPECT_EQ(256u, t.textureHeight);
        const std::vector<u32> px = Pixels(t);
        EXPECT_EQ(c.outside, px[0]);
        // Column 9 of the bottom image row, just left of the region's first column.
        EXPECT_EQ(c.outside, px[size_t(199) * 512 + 9]);
        EXPECT_EQ(c.outside, px[size_t(255) * 512 + 511]);  // beyond the image too
        // The same pixel has two indexes, because source rows are 300 apart and texture rows 512:
        // 199 * 300 + 12 = 59712 in the source, 199 * 512 + 12 = 101900 in the texture.
        const size_t at = size_t(199) * 300 + 12;
        EXPECT_EQ((src.pixels[at] & 0x00FFFFFFu) | c.insideAlpha << 24, px[size_t(199) * 512 + 12]);
    }
}

// A picture with alpha leaves the rows of its texture below it as made:
// they take no memory.
TEST_F(TextureFileTest, GrpPictureTakesMemoryForItsOwnRowsOnly) {
    const testsupport::GrpSource src = testsupport::MakeTestPicture(520, 300, 4, true);
    const std::vector<u8> grp = testsupport::EncodeGrp(src, GRP_PLANE_RLE);
    ASSERT_TRUE(game.AddFile("grd.pac", AsString(grp)));
    Texture t;
    ASSERT_EQ(1, t.LoadGrp(device.get(), testsupport::EntryRef("grd.pac", 0, grp.size())));
    ASSERT_EQ(1024u, t.textureWidth);
    ASSERT_EQ(512u, t.textureHeight);
    // The picture's 300 rows come to 1228800 bytes, against 2097152 for all 512 rows of the
    // texture. The extra page allows for pixels that do not begin or end on a page boundary.
    const i64 rows = 300 * 1024 * 4, page = sysconf(_SC_PAGESIZE);
    EXPECT_LE(host::gpu::headless::ResidentPixelBytes(*t.texture->Level0()), rows + page);
}

TEST_F(TextureFileTest, GrpThatDoesNotDecodeIsNotLoaded) {
    const testsupport::GrpSource src = testsupport::MakeTestPicture(16, 8, 3, true);
    std::vector<u8> grp = testsupport::EncodeGrp(src, GRP_HUFFMAN_LZ);
    struct Case {
        const char* name;
        std::vector<u8> bytes;
    };
    std::vector<u8> cut(grp.begin(), grp.end() - 3);
    std::vector<u8> unknown = grp;
    unknown[1] = 0x77;  // no such packing
    std::vector<u8> garbled = grp;
    // The header is left intact, so it is the packed data itself that has to be found bad.
    for (size_t i = kGrpHeaderSize; i < garbled.size(); ++i) garbled[i] ^= 0xA5;
    std::vector<u8> huge = grp;
    huge[12] = huge[13] = huge[14] = 0xFF;  // an alpha plane far longer than the file
    for (const Case& c : {Case{"cut short", cut}, Case{"unknown type", unknown}, Case{"garbled", garbled},
                          Case{"huge plane", huge}, Case{"header only", {grp.begin(), grp.begin() + 20}}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(game.AddFile("grp/bad.grp", AsString(c.bytes)));
        Texture t;
        // A load that fails must leave the texture empty, not half set up: no texture object and
        // an image width of 0.
        EXPECT_EQ(0, t.LoadFile(device.get(), testsupport::LooseRef("grp\\bad.grp"), kManaged));
        EXPECT_EQ(nullptr, t.texture);
        EXPECT_EQ(0u, t.imageWidth);
    }
}

TEST_F(TextureFileTest, GrpCutShortByItsEntryIsNotLoaded) {
    // The entry ends before the picture its header describes; the missing bytes are
    // the next entry's, and must not be taken from there.
    const testsupport::GrpSource src = testsupport::MakeTestPicture(16, 8, 5, true);
    const std::string grp = AsString(testsupport::EncodeGrp(src, GRP_HUFFMAN_LZ));
    // A cut of 0 is the control: the whole picture is in its entry and must load. With 1 or 3, the
    // entry's last bytes are moved to the start of the next entry, so reading on past the end
    // would find exactly the right data.
    for (size_t cut : {size_t(0), size_t(1), size_t(3)}) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(game.WritePac("grd.pac",
                                  {{"bg", grp.substr(0, grp.size() - cut)}, {"next", grp.substr(grp.size() - cut)}}));
        // Made anew in each round, after the archive has been rewritten, so that it looks up the
        // entry sizes of this round.
        ResourceLocator locator;
        ResourceRef ref;
        ASSERT_EQ(1, locator.Find("bg", RES_GRP, 0, &ref));
        Texture t;
        EXPECT_EQ(cut == 0 ? 1 : 0, t.LoadFile(device.get(), ref, kManaged));
        EXPECT_EQ(cut == 0 ? 16u : 0u, t.imageWidth);
    }
}

// The name's last extension decides, whatever its case. The .gif and .grp.txt files hold a valid
// GRP picture, so it can only be their names that get them refused, while a loose .pac is read as
// a GRP picture.
TEST_F(TextureFileTest, FileNameChoosesTheLoader) {
    testsupport::TestImage image = testsupport::PatternImage(37, 21, true);
    const testsupport::GrpSource grpSrc = testsupport::MakeTestPicture(24, 12, 9, false);
    const std::string grp = AsString(testsupport::EncodeGrp(grpSrc, GRP_RLE_3));
    ASSERT_TRUE(game.AddFile("a.Png", testsupport::WritePng(image, {})));
    ASSERT_TRUE(game.AddFile("b.bmp", testsupport::WriteBmp(image, testsupport::BmpKind::Rgb24)));
    ASSERT_TRUE(game.AddFile("c.GRP", grp));
    ASSERT_TRUE(game.AddFile("d.pac", grp));
    ASSERT_TRUE(game.AddFile("e.gif", grp));
    ASSERT_TRUE(game.AddFile("f.grp.txt", grp));
    struct Case {
        const char* path;
        int result;
        u32 w, h, tw;
    };
    // The last column shows the two ways of sizing: image files get a texture of exactly their own
    // width, 37, while GRP pictures are rounded up, 24 to 32.
    const Case cases[] = {{"a.Png", 1, 37, 21, 37},   {"b.bmp", 1, 37, 21, 37}, {"c.GRP", 1, 24, 12, 32},
                          {"d.pac", 1, 24, 12, 32},   {"e.gif", 0, 0, 0, 0},    {"f.grp.txt", 0, 0, 0, 0},
                          {"missing.png", 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Texture t;
        EXPECT_EQ(c.result, t.LoadFile(device.get(), testsupport::LooseRef(c.path), kManaged));
        EXPECT_EQ(c.w, t.imageWidth);
        EXPECT_EQ(c.h, t.imageHeight);
        EXPECT_EQ(c.tw, t.textureWidth);
    }
    // Image files come in as A8R8G8B8 at their own size, opaque where the file has no alpha.
    Texture png, bmp;
    ASSERT_EQ(1, png.LoadFile(device.get(), testsupport::LooseRef("a.Png"), kManaged));
    ASSERT_EQ(1, bmp.LoadFile(device.get(), testsupport::LooseRef("b.bmp"), kManaged));
    SurfaceDesc desc;
    png.texture->GetDesc(&desc);
    EXPECT_EQ(Format::A8R8G8B8, desc.format);
    EXPECT_EQ(image.pixels, Pixels(png));
    // The texture is as wide as the image, so rows are 37 apart. The file stores no alpha, hence
    // the source pixel with its alpha forced to 255.
    EXPECT_EQ(image.At(5, 7) | 0xFF000000u, Pixels(bmp)[7 * 37 + 5]);
}

// Grey is the plain mean rounded down, (10 + 20 + 31) / 3 = 20, and negative is 255 minus each
// channel, so 128 gives 127. An unknown effect still returns 1, but it changes no pixel and the
// texture is marked COLOUR_NONE.
TEST_F(TextureTest, ColourEffectsKeepAlphaAndMarkTheTexture) {
    struct Case {
        u32 effect;
        u32 before, after;
    };
    const Case cases[] = {
        {COLOUR_GREY, Argb(0x40, 10, 20, 31), Argb(0x40, 20, 20, 20)},
        {COLOUR_NEGATIVE, Argb(0x41, 0, 128, 255), Argb(0x41, 255, 127, 0)},
        {5, Argb(0x42, 1, 2, 3), Argb(0x42, 1, 2, 3)},
    };
    for (const Case& c : cases) {
        Texture t;
        // A 3 x 1 image lies in a 4 x 1 texture; the fourth texel is outside the image and must
        // keep its sentinel.
        Make(&t, 3, 1);
        SetPixels(t, {c.before, c.before, c.before, kSentinel});
        ASSERT_EQ(1, t.ApplyColourEffect(c.effect));
        EXPECT_EQ((std::vector<u32>{c.after, c.after, c.after, kSentinel}), Pixels(t));
        EXPECT_EQ(c.effect == 5 ? u32(COLOUR_NONE) : c.effect, t.colourEffect);
    }
}

TEST_F(TextureTest, SepiaDrawsRedNoiseBeforeGreen) {
    Texture t;
    Make(&t, 2, 1);
    SetPixels(t, {Argb(9, 90, 100, 110), Argb(9, 250, 250, 250)});
    // The noise is drawn here first in the expected order, then the generator is seeded again so
    // that the effect meets the same numbers. Drawing green before red would swap the two and
    // change the result.
    SeedRandom(12345);
    const int red = Random() % 20;
    const int green = Random() % 20;
    SeedRandom(12345);
    ASSERT_EQ(1, t.ApplyColourEffect(COLOUR_SEPIA));
    const std::vector<u32> px = Pixels(t);
    // The mean of 90, 100 and 110 is 100. Red gets 30 plus noise, green 20 plus noise, and blue
    // stays at the mean. With noise of at most 19, nothing reaches 255 here.
    EXPECT_EQ(Argb(9, 100 + 30 + red, 100 + 20 + green, 100), px[0]);
    // Even with no noise 250 + 30 and 250 + 20 pass 255, so the second pixel's own random numbers
    // do not matter.
    EXPECT_EQ(Argb(9, 255, 255, 250), px[1]);  // clamped
}

TEST_F(TextureTest, ScanlineEffectsTouchEveryOtherImageRow) {
    for (u32 effect : {u32(COLOUR_SCANLINE_CLEAR), u32(COLOUR_SCANLINE_HALF)}) {
        Texture t;
        ASSERT_EQ(1, t.Create(device.get(), 2, 3, kA8R8G8B8, kManaged));  // texture 2 x 4
        SetPixels(t, std::vector<u32>(8, Argb(0xC9, 1, 2, 3)));
        ASSERT_EQ(1, t.ApplyColourEffect(effect));
        // Halving rounds down: 0xC9 is 201, which becomes 100, or 0x64. The colour channels stay
        // as they are in both effects.
        const u32 changed = Argb(effect == COLOUR_SCANLINE_CLEAR ? 0 : 0x64, 1, 2, 3), kept = Argb(0xC9, 1, 2, 3);
        // Rows 0 and 2 of the image; row 3 lies outside the image.
        EXPECT_EQ((std::vector<u32>{changed, changed, kept, kept, changed, changed, kept, kept}), Pixels(t));
    }
}

TEST_F(TextureTest, FillRectRgbIsClippedToTheImage) {
    Texture wide;
    Make(&wide, 800, 2);
    // The rectangle would run to column 809, and the 1024-wide texture has room for it; the cut at
    // 800 comes from the image's width.
    ASSERT_EQ(1, wide.FillRectRgb(1, 2, 3, 790, 0, 20, 2));
    std::vector<u32> px = Pixels(wide);
    for (u32 row = 0; row < 2; ++row) {
        EXPECT_EQ(kSentinel, px[row * 1024 + 789]);
        for (u32 col = 790; col < 800; ++col) EXPECT_EQ(Argb(0x5A, 1, 2, 3), px[row * 1024 + col]);
        // The texture's columns past the image stay as they were.
        EXPECT_EQ(kSentinel, px[row * 1024 + 800]);
    }

    struct Case {
        int x, y, w, h;
        int changed;  // pixels of the 5 x 3 image that change
    };
    // The first case covers columns -2 to 1 and rows -1 to 1, which leaves 2 x 2 = 4 pixels. A
    // negative width and a start beyond the image are no errors: they change nothing, and the call
    // still returns 1.
    for (const Case& c : {Case{-2, -1, 4, 3, 4}, Case{5, 0, 4, 4, 0}, Case{0, 3, 9, 9, 0}, Case{1, 1, -3, 2, 0},
                          Case{-100, -100, 200, 200, 15}, Case{4, 2, 1000000000, 1000000000, 1}}) {
        Texture t;
        Make(&t, 5, 3);  // texture 8 x 4
        ASSERT_EQ(1, t.FillRectRgb(9, 9, 9, c.x, c.y, c.w, c.h));
        px = Pixels(t);
        int changed = 0;
        for (u32 i = 0; i < px.size(); ++i) {
            if (px[i] == kSentinel) continue;
            ++changed;
            // The texture is 8 texels wide, so the remainder is the column and the quotient the
            // row.
            EXPECT_LT(i % 8, 5u);
            EXPECT_LT(i / 8, 3u);
        }
        EXPECT_EQ(c.changed, changed) << c.x << "," << c.y;
    }
}

TEST_F(TextureTest, SetAlphaCoversTheWholeTexture) {
    Texture t;
    Make(&t, 3, 3);
    ASSERT_EQ(1, t.SetAlpha(0x10));
    // All 16 texels of the 4 x 4 texture change, not just the 9 of the image; only the alpha byte
    // is replaced.
    EXPECT_EQ(std::vector<u32>(16, 0x105A5A5Au), Pixels(t));
}

TEST_F(TextureTest, BlitFormats) {
    // The bytes of a pixel run blue, green, red, so 1, 2, 3 becomes red 3, green 2, blue 1, with
    // alpha set to 255.
    const u8 rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2 pixels of three bytes
    // The alphas cover none, half, full and a small one that tests rounding. For alpha 7, (8 -
    // 100) * 7 / 256 is about -2.5 and rounds down to -3, giving 97; rounding towards zero would
    // give 98.
    const u32 argb[] = {Argb(0, 200, 200, 200), Argb(128, 200, 0, 100), Argb(255, 1, 2, 3), Argb(7, 8, 9, 10)};
    struct Case {
        const char* name;
        u32 format;
        const void* pixels;
        std::vector<u32> expected;  // the 2 x 2 texture afterwards
    };
    const u32 d = Argb(0x33, 100, 100, 100);
    const Case cases[] = {
        {"rgb24", BLIT_RGB24, rgb, {Argb(255, 3, 2, 1), Argb(255, 6, 5, 4), Argb(255, 9, 8, 7), Argb(255, 12, 11, 10)}},
        {"rgb24 as 3", 3, rgb, {Argb(255, 3, 2, 1), Argb(255, 6, 5, 4), Argb(255, 9, 8, 7), Argb(255, 12, 11, 10)}},
        // d + floor((s - d) x a / 256): 100 -> 150 up, 100 -> 50 down; a = 0 leaves the pixel whole.
        {"blend", BLIT_BLEND32, argb, {d, Argb(255, 150, 50, 100), Argb(255, 1, 2, 3), Argb(255, 97, 97, 97)}},
        {"argb", BLIT_ARGB32, argb, {argb[0], argb[1], argb[2], argb[3]}},
        {"raw", BLIT_RAW, argb, {argb[0], argb[1], argb[2], argb[3]}},
        {"unknown", 5, argb, {d, d, d, d}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture t;
        ASSERT_EQ(1, t.Create(device.get(), 2, 2, kA8R8G8B8, kManaged));
        SetPixels(t, {d, d, d, d});
        // An unknown format is refused and must leave the texture as it was.
        EXPECT_EQ(c.format == 5 ? 0 : 1, t.Blit(0, 0, 2, 2, c.pixels, c.format));
        EXPECT_EQ(c.expected, Pixels(t));
    }
}

TEST_F(TextureTest, BlitRegionIsClippedToTheTexture) {
    // Source 6 x 4, pixel value = its index.
    std::vector<u32> src(24);
    // Each source pixel tells where it came from: column 2 of row 1 has the value 1 * 6 + 2 = 8.
    for (u32 i = 0; i < 24; ++i) src[i] = 0xFF000000u | i;
    Texture t;
    Make(&t, 4, 4);
    // From source (1, 1), 4 x 3 pixels, placed at (-1, 2): column -1 and row 4 fall off.
    ASSERT_EQ(1, t.BlitRegion(-1, 2, 1, 1, 4, 3, src.data(), 6, BLIT_ARGB32));
    const u32 S = kSentinel;
    auto at = [](u32 x, u32 y) { return 0xFF000000u | (y * 6 + x); };
    EXPECT_EQ(
        (std::vector<u32>{S, S, S, S, S, S, S, S, at(2, 1), at(3, 1), at(4, 1), S, at(2, 2), at(3, 2), at(4, 2), S}),
        Pixels(t));

    Make(&t, 4, 4);
    // The size asked for is far beyond both source and texture, but only the texture's last texel
    // lies under the rectangle, and it takes the first source pixel.
    EXPECT_EQ(1, t.BlitRegion(3, 3, 0, 0, 1000, 1000, src.data(), 6, BLIT_RAW));
    std::vector<u32> px = Pixels(t);
    EXPECT_EQ(src[0], px[15]);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(S, px[i]);
    // A region wholly off the texture succeeds and writes nothing, whereas a negative source start
    // or a null source is refused. The final comparison shows that none of the three calls changed
    // a pixel.
    EXPECT_EQ(1, t.BlitRegion(10, -10, 0, 0, 2, 2, src.data(), 6, BLIT_RGB24));
    EXPECT_EQ(0, t.BlitRegion(0, 0, -1, 0, 2, 2, src.data(), 6, BLIT_ARGB32));
    EXPECT_EQ(0, t.BlitRegion(0, 0, 0, 0, 2, 2, nullptr, 6, BLIT_ARGB32));
    EXPECT_EQ(px, Pixels(t));
}

TEST_F(TextureTest, HitMaskHasOneBitPerImagePixel) {
    Texture t;
    Make(&t, 10, 3);  // texture 16 x 4
    std::vector<u32> px(64, 0);
    px[1 * 16 + 9] = Argb(16, 0, 0, 0);
    px[2 * 16 + 0] = Argb(15, 0, 0, 0);
    px[2 * 16 + 12] = Argb(255, 0, 0, 0);  // outside the image
    SetPixels(t, px);
    // Must come before BuildHitMask: without a mask nothing is hit.
    EXPECT_EQ(0, t.HitTest(0, 0, 0, 0));
    ASSERT_EQ(1, t.BuildHitMask(16));
    // Ten pixels need two bytes, as each row starts on a new byte. Pixel (9, 1) is therefore in
    // byte 1 * 2 + 9 / 8 = 3, at bit 9 % 8 = 1, counted from the lowest.
    EXPECT_EQ(2u, t.hitRowBytes);
    EXPECT_EQ(16u, t.hitThreshold);
    EXPECT_EQ(0x02, t.hitMask[3]);  // pixel (9, 1): bit 1 of byte 3
    // The pixel at (0, 2) has alpha 15 and stays out, while alpha 16 equals the threshold and
    // counts.
    for (int i : {0, 1, 2, 4, 5}) EXPECT_EQ(0, t.hitMask[i]) << i;
    // The two pairs are added: (4 + 5, 0 + 1) is the pixel (9, 1).
    EXPECT_EQ(1, t.HitTest(4, 0, 5, 1));
    EXPECT_EQ(0, t.HitTest(0, 2, 0, 0));
    EXPECT_EQ(0, t.HitTest(10, 1, 0, 0));
    EXPECT_EQ(0, t.HitTest(9, 3, 0, 0));
    EXPECT_EQ(0, t.HitTest(-1, 1, 0, 0));
    // This texel is opaque but lies past the image's ten columns, so it has no bit.
    EXPECT_EQ(0, t.HitTest(12, 2, 0, 0));

    // Alpha is compared as a signed number: a negative threshold takes every pixel.
    ASSERT_EQ(1, t.BuildHitMask(-1));
    // Taken as unsigned, -1 would be above any alpha and no pixel would be hit.
    EXPECT_EQ(1, t.HitTest(0, 0, 0, 0));
    EXPECT_EQ(1, t.FreeHitMask());
    EXPECT_EQ(nullptr, t.hitMask);
    EXPECT_EQ(0xFFFFFF00u, t.hitThreshold);
    EXPECT_EQ(0, t.HitTest(0, 0, 0, 0));
}

TEST_F(TextureTest, DilateAlphaOutlinesAwayFromTheBorder) {
    Texture t;
    Make(&t, 5, 5);  // texture 8 x 8
    std::vector<u32> px(64, Argb(0, 1, 2, 3));
    // Two alphas are set so that (3, 3), which sees both 90 and 200, shows that the largest one in
    // reach wins.
    px[2 * 8 + 2] = Argb(200, 1, 2, 3);
    px[3 * 8 + 3] = Argb(90, 1, 2, 3);
    SetPixels(t, px);
    ASSERT_EQ(1, t.DilateAlpha(kDilateOutline, 1));
    const std::vector<u32> out = Pixels(t);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Outside the inner part a pixel keeps its value; a border as wide as the radius is
            // left out of the dilation.
            u32 want = px[y * 8 + x];
            // Every inner pixel of the 5 x 5 image sees (2, 2) within radius 1.
            if (x >= 1 && x <= 3 && y >= 1 && y <= 3) want = Argb(200, 255, 255, 255);
            if (x == 0 && y == 4) want = Argb(255, 1, 2, 3);  // the corner quirk
            EXPECT_EQ(want, out[y * 8 + x]) << x << "," << y;
        }

    // A radius too large for the image changes only the corner pixel.
    Texture small;
    // With four rows and a radius of 2, the borders above and below take up the whole height, so
    // there is no inner part.
    Make(&small, 6, 4);
    ASSERT_EQ(1, small.DilateAlpha(kDilateOutline, 2));
    std::vector<u32> expected(32, kSentinel);
    expected[3 * 8] = 0xFF5A5A5Au;
    EXPECT_EQ(expected, Pixels(small));
    // Both a zero and an oversized radius return 1, and the pixels stay as the call before left
    // them.
    EXPECT_EQ(1, small.DilateAlpha(kDilateOutline, 0));
    EXPECT_EQ(1, small.DilateAlpha(kDilateOutline, 50));
    EXPECT_EQ(expected, Pixels(small));
}

// Outlining straight from a source gives what the copy of its image and
// DilateAlpha gave, whether sizes match or not, down to images with no inner part.
TEST_F(TextureTest, OutlineFromGivesTheCopyAndTheDilation) {
    struct Case {
        u32 w, h, edgeW, edgeH;
        int radius;
    };
    // The 5 x 5 image with radius 2 has a single inner pixel and the 6 x 4 one has none. In the
    // last case the source is wider but lower than the target, so columns are cut off and some
    // target rows get nothing from it.
    const Case cases[] = {{13, 9, 13, 9, 1}, {13, 9, 13, 9, 2},   {5, 5, 5, 5, 2},
                          {6, 4, 6, 4, 2},   {16, 16, 16, 16, 1}, {13, 9, 10, 12, 1}};
    // A fixed seed gives the same pictures on each run, so a failure can be repeated.
    SeedRandom(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.w << "x" << c.h << " into " << c.edgeW << "x" << c.edgeH << " r" << c.radius);
        Texture source, edge, want;
        Make(&source, c.w, c.h);
        // Both targets begin with the same sentinel pixels, because whatever the source does not
        // cover remains part of the comparison.
        Make(&edge, c.edgeW, c.edgeH);
        Make(&want, c.edgeW, c.edgeH);
        std::vector<u32> px = Pixels(source);
        // About two pixels in three are clear and have a different colour, so the outline has gaps
        // to grow into and a mixed-up colour shows.
        for (u32& p : px) p = Random() % 3 == 0 ? Argb(u32(Random() % 256), 10, 20, 30) : Argb(0, 40, 50, 60);
        SetPixels(source, px);
        u32* copy = nullptr;
        ASSERT_EQ(1, source.CopyPixels(&copy));
        want.Blit(0, 0, int(c.w), int(c.h), copy, BLIT_ARGB32);
        // The copy belongs to the caller and is released with free, not delete.
        std::free(copy);
        ASSERT_EQ(1, want.DilateAlpha(kDilateOutline, c.radius));
        ASSERT_EQ(1, edge.OutlineFrom(source, c.radius));
        EXPECT_EQ(Pixels(want), Pixels(edge));
        EXPECT_EQ(px, Pixels(source));
    }
}

TEST_F(TextureTest, CopiesOutOfTheImageArea) {
    Texture t;
    ASSERT_EQ(1, t.Create(device.get(), 3, 2, kA8R8G8B8, kManaged));  // texture 4 x 2
    // The 99s are the padding column of the 4 x 2 texture; none of them may turn up in a copy,
    // whose rows are packed at the image's width.
    SetPixels(t, {1, 2, 3, 99, 4, 5, 6, 99});
    u32* copy = nullptr;
    ASSERT_EQ(1, t.CopyPixels(&copy));
    EXPECT_EQ((std::vector<u32>{1, 2, 3, 4, 5, 6}), std::vector<u32>(copy, copy + 6));
    std::free(copy);

    ASSERT_EQ(1, t.CopyScaled(&copy, 1.0f, 1.0f));
    EXPECT_EQ((std::vector<u32>{1, 2, 3, 4, 5, 6}), std::vector<u32>(copy, copy + 6));
    std::free(copy);
    // 3 x 2 at x 2, y 1.5: columns step 0.5, rows step 0.6667.
    ASSERT_EQ(1, t.CopyScaled(&copy, 2.0f, 1.5f));
    // Positions are rounded down: columns 0, 0.5, 1, 1.5, 2, 2.5 read 0, 0, 1, 1, 2, 2, and rows
    // 0, 0.67, 1.33 read 0, 0, 1. The first image row therefore appears twice and the second once.
    EXPECT_EQ((std::vector<u32>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}),
              std::vector<u32>(copy, copy + 18));
    std::free(copy);
    // Cleared so that the check below can tell that the refused calls did not store a pointer. A
    // width of 3 * 0.2 = 0.6 rounds down to no columns.
    copy = nullptr;
    EXPECT_EQ(0, t.CopyScaled(&copy, 0.2f, 1.0f));  // no columns left
    EXPECT_EQ(0, t.CopyScaled(&copy, 1.0f, -1.0f));
    EXPECT_EQ(nullptr, copy);

    // Three bytes for each of the 3 x 2 cells. The pixels hold 1 to 6 in their lowest byte, which
    // is blue, so blue comes first in a cell.
    u8 cells[3 * 2 * 3] = {};
    EXPECT_EQ(0, t.SampleGrid(cells, 0, 2));
    EXPECT_EQ(0, t.SampleGrid(cells, 3, 0));
    ASSERT_EQ(1, t.SampleGrid(cells, 3, 2));
    EXPECT_EQ(1, cells[0]);
    EXPECT_EQ(2, cells[3]);
    // The last cell, index 5, holds the pixel at column 2 of row 1, so the padding is skipped here
    // too.
    EXPECT_EQ(6, cells[5 * 3]);
}

}  // namespace
