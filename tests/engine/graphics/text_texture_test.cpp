#include "engine/graphics/text_texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/font/font.h"
#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

namespace {

const char kFace[] = TEXT_DEFAULT_FACE;
const char kHiraganaA[] = "\x82\xa0";      // あ
const char kBlackSquare[] = "\x81\xa1";    // ■
const char kKanji[] = "\x8a\xbf\x8e\x9a";  // 漢字
const char kUnassigned[] = "\x85\x40";     // a code with no character

// What untouched pixels hold, so that a write of any value shows.
constexpr u8 kSentinelByte = 0x5A;
constexpr u32 kSentinel = 0x5A5A5A5Au;

class TextTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        host::window::WindowDesc d;
        d.className = "TextTextureTest";
        d.title = "text";
        d.outerWidth = 320;
        d.outerHeight = 240;
        window = host::window::CreateWindow(d);
        ASSERT_NE(nullptr, window);
        device = testsupport::MakeGpuDevice(64, 64);
        ASSERT_TRUE(device);
    }
    void TearDown() override {
        if (window) host::window::DestroyWindow(window);
    }

    // Default font at `size`, w x h pixels all kSentinel.
    void Make(TextTexture* t, u32 w, u32 h, i32 size = 24) {
        ASSERT_EQ(1, t->SetFont(window, kFace, size, 0, 0));
        ASSERT_EQ(1, t->Create(device.get(), w, h, 21, 1));
        ASSERT_EQ(1, t->Fill(kSentinelByte, kSentinelByte, kSentinelByte, kSentinelByte));
    }

    static std::vector<u32> Read(TextTexture& t) {
        host::gpu::LockedRect r;
        std::vector<u32> out;
        EXPECT_EQ(1, t.Lock(&r));
        if (!r.bits) return out;
        for (u32 y = 0; y < t.textureHeight; y++) {
            const u32* row = reinterpret_cast<const u32*>(static_cast<const u8*>(r.bits) + size_t(y) * r.pitch);
            out.insert(out.end(), row, row + t.textureWidth);
        }
        t.Unlock();
        return out;
    }

    static u64 AlphaSum(const std::vector<u32>& px) {
        u64 s = 0;
        for (u32 p : px)
            if (p != kSentinel) s += p >> 24;
        return s;
    }

    host::window::WindowHandle window = nullptr;
    host::gpu::DevicePtr device;
};

struct Glyph {
    host::font::GlyphMetrics m;
    std::vector<u8> bits;
    u32 pitch() const { return (m.blackBoxX + 3) & ~3u; }
};

// The glyph as the given font draws it.
Glyph FetchGlyph(host::font::FontHandle f, u32 code) {
    Glyph g;
    EXPECT_NE(nullptr, f);
    u32 n = host::font::GetGlyph(f, code, &g.m, 0, nullptr);
    EXPECT_NE(host::font::kGlyphError, n);
    if (n != host::font::kGlyphError) {
        g.bits.resize(n);
        host::font::GetGlyph(f, code, &g.m, n, g.bits.data());
    }
    return g;
}

// A text texture's font has cells of the size asked for, half as wide as high,
// on the fixed grid the layouts assume.
TEST_F(TextTextureTest, FontCellsHaveTheSizeAsked) {
    struct Case {
        i32 size, height, width;
    };
    for (const Case& c : {Case{16, 16, 8}, Case{24, 24, 12}, Case{25, 25, 12}, Case{32, 32, 16}}) {
        TextTexture t;
        ASSERT_EQ(1, t.CreateFont(window, kFace, c.size));
        host::font::TextMetrics tm;
        ASSERT_TRUE(host::font::GetTextMetrics(t.font, &tm));
        EXPECT_EQ(c.height, tm.height) << c.size;
        EXPECT_EQ(c.width, tm.aveCharWidth) << c.size;
    }
}

// The pen moves by half a cell below code 0x7F and by a whole cell otherwise,
// whatever the glyph's own width: a text followed by a square draws what the
// text and the square drawn `advance` pixels further draw.
TEST_F(TextTextureTest, TextAdvance) {
    struct Case {
        std::string text;
        i32 size;
        int advance;
    };
    // Half-width katakana ("\xb1") takes a whole cell, as layouts expect; an
    // unassigned code is skipped but still advances.
    const Case cases[] = {
        {"A", 24, 12},
        {kHiraganaA, 24, 24},
        {"\xb1", 24, 24},
        {" ", 24, 12},
        {"~", 24, 12},
        {"AB", 24, 24},
        {std::string("A") + kHiraganaA, 24, 36},
        {kUnassigned, 24, 24},
        {"A", 32, 16},
        {kHiraganaA, 32, 32},
        {"A", 25, 12},
    };
    {
        TextTexture probe;
        ASSERT_EQ(1, probe.CreateFont(window, kFace, 24));
        ASSERT_EQ(host::font::kGlyphError, host::font::GetGlyph(probe.font, 0x8540, nullptr, 0, nullptr));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text bytes " << c.text.size() << " size " << c.size);
        TextTexture joined, apart;
        Make(&joined, 128, 64, c.size);
        Make(&apart, 128, 64, c.size);
        ASSERT_EQ(1, joined.DrawText(3, 5, (c.text + kBlackSquare).c_str()));
        ASSERT_EQ(1, apart.DrawText(3, 5, c.text.c_str()));
        ASSERT_EQ(1, apart.DrawText(3 + c.advance, 5, kBlackSquare));
        EXPECT_EQ(Read(apart), Read(joined));
    }
}

// Every inked pixel of the glyph gets the text colour and an alpha from its
// level; level-0 pixels and the rest of the texture keep what they held. The
// glyph's top-left sits at its origin below seven eighths of the cell.
TEST_F(TextTextureTest, GlyphLevelsBecomeAlpha) {
    TextTexture probe;
    ASSERT_EQ(1, probe.CreateFont(window, kFace, 24));
    const Glyph g = FetchGlyph(probe.font, 0x82A0);
    bool low = false, high = false, full = false;
    for (u8 l : g.bits) {
        low |= l >= 1 && l <= 24;
        high |= l >= 25 && l < 64;
        full |= l == 64;
    }
    ASSERT_TRUE(low && high && full) << "the glyph must show both sides of the two-level cut";

    for (u32 aa : {1u, 0u}) {
        SCOPED_TRACE(aa ? "antialiased" : "two-level");
        TextTexture t;
        Make(&t, 64, 64);
        t.SetColour(10, 20, 30);
        t.SetAntialias(aa);
        const int x = 5, y = 3;
        ASSERT_EQ(1, t.DrawText(x, y, kHiraganaA));

        std::vector<u32> want(64 * 64, kSentinel);
        const int top = y + 24 - 3 - g.m.originY, left = x + g.m.originX;
        for (u32 i = 0; i < g.m.blackBoxY; i++)
            for (u32 j = 0; j < g.m.blackBoxX; j++) {
                const u32 level = g.bits[i * g.pitch() + j];
                if (!level) continue;
                u32 alpha = aa ? 4 * level - 1 : (level > 24 ? 255 : 0);
                want[(top + i) * 64 + left + j] = alpha << 24 | 10u << 16 | 20u << 8 | 30u;
            }
        const std::vector<u32> got = Read(t);
        EXPECT_EQ(want, got);
        // The ends of the scale: level 64 is opaque, level 1 nearly clear; with
        // two levels 24 is written transparent and 25 opaque.
        for (u32 i = 0; i < g.m.blackBoxY; i++)
            for (u32 j = 0; j < g.m.blackBoxX; j++) {
                const u32 level = g.bits[i * g.pitch() + j];
                const u32 alpha = got[(top + i) * 64 + left + j] >> 24;
                if (level == 64) {
                    EXPECT_EQ(255u, alpha);
                } else if (aa && level == 1) {
                    EXPECT_EQ(3u, alpha);
                } else if (!aa && level == 24) {
                    EXPECT_EQ(0u, alpha);
                } else if (!aa && level == 25) {
                    EXPECT_EQ(255u, alpha);
                }
            }
    }
}

// Glyphs are clipped to the canvas: nothing lands outside it, nothing wraps into
// the next row, and what is inside matches the same text drawn on a larger canvas.
TEST_F(TextTextureTest, GlyphsAreClippedToTheCanvas) {
    constexpr int W = 40, H = 20, G = 16;  // canvas and guard band around it
    constexpr int BW = W + 2 * G, BH = H + 2 * G;
    constexpr int R = 100;  // offset of the reference drawing
    const std::string text = std::string(kHiraganaA) + kKanji + "Ag" + kBlackSquare + kHiraganaA;
    struct Case {
        int x, y;
    };
    const Case cases[] = {{0, 0}, {-7, -15}, {W - 5, H - 6}, {-30, 4}, {10, -21}, {W + 3, 0}, {0, H + 2}, {-500, -500}};

    TextTexture t;
    ASSERT_EQ(1, t.CreateFont(window, kFace, 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        std::vector<u32> buf(BW * BH, kSentinel);
        GlyphCanvas canvas;
        canvas.pixels = buf.data() + G * BW + G;
        canvas.stride = BW;
        canvas.width = W;
        canvas.height = H;
        ASSERT_EQ(1, t.RenderGlyphs(canvas, c.x, c.y, text.c_str()));

        std::vector<u32> ref(400 * 300, kSentinel);
        GlyphCanvas big;
        big.pixels = ref.data();
        big.stride = 400;
        big.width = 400;
        big.height = 300;
        ASSERT_EQ(1, t.RenderGlyphs(big, c.x + R, c.y + R, text.c_str()));

        for (int y = 0; y < BH; y++)
            for (int x = 0; x < BW; x++) {
                const bool inside = x >= G && x < G + W && y >= G && y < G + H;
                const u32 want = inside ? ref[(y - G + R) * 400 + (x - G + R)] : kSentinel;
                ASSERT_EQ(want, buf[y * BW + x]) << "at " << x - G << "," << y - G;
            }
    }
    t.DestroyFont();
}

TEST_F(TextTextureTest, DrawTextClipsToTheTexture) {
    // Text far wider than the texture, and glyph tops above its first row.
    const std::string text = std::string(kHiraganaA) + kKanji + kHiraganaA + kKanji;
    for (int y : {0, -12, 20}) {
        TextTexture small, wide;
        Make(&small, 32, 32);
        Make(&wide, 256, 64);
        ASSERT_EQ(1, small.DrawText(10, y, text.c_str()));
        ASSERT_EQ(1, wide.DrawText(10, y + 16, text.c_str()));
        const std::vector<u32> s = Read(small), w = Read(wide);
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < 32; c++) ASSERT_EQ(w[(r + 16) * 256 + c], s[r * 32 + c]) << c << "," << r << " y " << y;
    }
}

TEST_F(TextTextureTest, OddTexts) {
    TextTexture t, plain;
    Make(&t, 64, 32);
    Make(&plain, 64, 32);
    const std::vector<u32> blank = Read(t);
    EXPECT_EQ(1, t.DrawText(0, 0, nullptr));
    EXPECT_EQ(1, t.DrawText(0, 0, ""));
    EXPECT_EQ(blank, Read(t));
    // A lead byte cut off by the terminator is one unknown character, and the
    // walk stops at the terminator.
    ASSERT_EQ(1, t.DrawText(0, 0, "A\x82"));
    ASSERT_EQ(1, plain.DrawText(0, 0, "A"));
    EXPECT_EQ(Read(plain), Read(t));
}

TEST_F(TextTextureTest, DrawTextNeedsWindowFaceAndPixels) {
    TextTexture noWindow;
    ASSERT_EQ(1, noWindow.Create(device.get(), 32, 32, 21, 1));
    EXPECT_EQ(0, noWindow.DrawText(0, 0, "A"));

    TextTexture noPixels;
    ASSERT_EQ(1, noPixels.SetFont(window, kFace, 24, 0, 0));
    EXPECT_EQ(0, noPixels.DrawText(0, 0, "A"));
    EXPECT_EQ(nullptr, noPixels.font);  // the failed lock gave the font back

    TextTexture ok;
    Make(&ok, 32, 32);
    ASSERT_EQ(1, ok.DrawText(0, 0, "A"));
    EXPECT_EQ(nullptr, ok.font);
    EXPECT_EQ(0, ok.RenderGlyphs(GlyphCanvas(), 0, 0, "A"));  // neither font nor pixels
}

TEST_F(TextTextureTest, FontSettersStoreWhatTheyAreGiven) {
    TextTexture t;
    struct Case {
        i32 given, stored;
    };
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{30, 30}}) {
        ASSERT_EQ(1, t.SetFont(window, kFace, c.given, 4, 700));
        EXPECT_EQ(c.stored, t.size);
        EXPECT_EQ(4, t.spacing);
        EXPECT_EQ(700, t.weight);
        EXPECT_EQ(window, t.window);
    }
    EXPECT_EQ(1, t.SetSize(0));
    EXPECT_EQ(0, t.size);

    // Refused settings leave everything as it was.
    ASSERT_EQ(1, t.SetFont(window, "Other", 20, 0, 0));
    EXPECT_EQ(0, t.SetFont(nullptr, kFace, 24, 0, 0));
    EXPECT_EQ(0, t.SetFont(window, nullptr, 24, 0, 0));
    EXPECT_EQ(0, t.SetFont(window, "", 24, 0, 0));
    EXPECT_EQ(0, t.SetFace(""));
    EXPECT_EQ(0, t.SetFace(nullptr));
    EXPECT_STREQ("Other", t.face);
    EXPECT_EQ(20, t.size);

    // Making a font stores its face and size and puts the spacing back to 0.
    ASSERT_EQ(1, t.SetFont(window, kFace, 24, 5, 0));
    ASSERT_EQ(1, t.CreateFont(window, "Gothic", 18));
    EXPECT_EQ(0, t.spacing);
    EXPECT_EQ(18, t.size);
    EXPECT_STREQ("Gothic", t.face);
    EXPECT_NE(nullptr, t.font);
    EXPECT_EQ(0, t.CreateFont(nullptr, kFace, 18));
    t.SetFace("");
    EXPECT_EQ(0, t.CreateStoredFont(nullptr, 18));
}

TEST_F(TextTextureTest, LongFaceNamesAreCutOnACharacterBoundary) {
    std::string wide, mixed = "A";
    for (int i = 0; i < 40; i++) wide += kHiraganaA;
    mixed += wide;
    TextTexture t;
    ASSERT_EQ(1, t.SetFace(wide.c_str()));
    EXPECT_EQ(wide.substr(0, 62), std::string(t.face));
    ASSERT_EQ(1, t.SetFont(window, mixed.c_str(), 24, 0, 0));
    EXPECT_EQ(mixed.substr(0, 63), std::string(t.face));
    ASSERT_EQ(1, t.CreateFont(window, wide.c_str(), 24));
    EXPECT_EQ(wide.substr(0, 62), std::string(t.face));
    EXPECT_EQ(1, t.CreateStoredFont(window, 24));
    EXPECT_EQ(wide.substr(0, 62), std::string(t.face));
}

// A bold font set with spacing draws bold text and ignores the spacing, since
// every draw makes its font anew.
TEST_F(TextTextureTest, DrawTextKeepsWeightAndDropsSpacing) {
    TextTexture bold, apart, regular;
    Make(&bold, 128, 32);
    Make(&apart, 128, 32);
    Make(&regular, 128, 32);
    ASSERT_EQ(1, bold.SetFont(window, kFace, 24, 3, 700));
    ASSERT_EQ(1, apart.SetFont(window, kFace, 24, 3, 700));
    ASSERT_EQ(1, bold.DrawText(0, 0, "AA"));
    ASSERT_EQ(1, apart.DrawText(0, 0, "A"));
    ASSERT_EQ(1, apart.DrawText(12, 0, "A"));
    ASSERT_EQ(1, regular.DrawText(0, 0, "AA"));
    const std::vector<u32> b = Read(bold);
    EXPECT_EQ(Read(apart), b);
    EXPECT_GT(AlphaSum(b), AlphaSum(Read(regular)) * 11 / 10);
}

// A message page's texture is cleared and drawn again page after page: only
// the rows its text reached take memory, also for the very first clear, and
// the cleared texture holds no ink anywhere.
TEST_F(TextTextureTest, ClearsAndTextTouchOnlyTheRowsTheTextReached) {
    namespace headless = host::gpu::headless;
    TextTexture t;
    ASSERT_EQ(1, t.SetFont(window, kFace, 24, 0, 0));
    ASSERT_EQ(1, t.Create(device.get(), 800, 600, 21, 1));
    const host::gpu::Surface& pixels = *t.texture->Level0();
    const i64 rowBytes = i64(t.textureWidth) * 4, page = 4096;
    ASSERT_EQ(1, t.SetAlpha(0));
    EXPECT_EQ(0, headless::ResidentPixelBytes(pixels));

    const std::string line = std::string(kKanji) + kHiraganaA + kBlackSquare;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(1, t.DrawText(0, 100, line.c_str()));
        ASSERT_EQ(1, t.SetAlpha(0));
    }
    const i64 resident = headless::ResidentPixelBytes(pixels);
    EXPECT_GT(resident, 0);
    EXPECT_LE(resident, 24 * rowBytes + page);

    for (u32 p : Read(t)) ASSERT_EQ(0u, p >> 24);
}

TEST_F(TextTextureTest, ReleaseGoesBackToTheDefaults) {
    TextTexture t;
    Make(&t, 32, 32, 30);
    t.SetColour(1, 2, 3);
    t.SetAntialias(0);
    t.SetFont(window, "Other", 30, 0, 700);
    t.CreateStoredFont(window, 30);
    t.Release();
    EXPECT_STREQ(kFace, t.face);
    EXPECT_EQ(24, t.size);
    EXPECT_EQ(0, t.weight);
    EXPECT_EQ(1u, t.antialias);
    EXPECT_EQ(255, t.red);
    EXPECT_EQ(255, t.green);
    EXPECT_EQ(255, t.blue);
    EXPECT_EQ(nullptr, t.window);
    EXPECT_EQ(nullptr, t.font);
    EXPECT_FALSE(t.texture);
    EXPECT_EQ(0u, t.textureWidth);
}

// What a device reset does to a text texture: the description is kept, the
// texture released, the description put back and the pixels made again. Text
// drawn afterwards looks as before, weight, colour and antialiasing included.
TEST_F(TextTextureTest, FontDescriptionSurvivesARelease) {
    TextTexture t;
    Make(&t, 128, 32);
    ASSERT_EQ(1, t.SetFont(window, kFace, 20, 2, 700));
    t.SetColour(200, 100, 50);
    t.SetAntialias(0);
    TextFontDescription set;
    t.GetFontDescription(&set);
    EXPECT_EQ(2, set.spacing);  // until the next font is made
    const std::string text = std::string("Ab") + kHiraganaA;
    ASSERT_EQ(1, t.DrawText(1, 2, text.c_str()));
    const std::vector<u32> before = Read(t);

    TextFontDescription saved;
    t.GetFontDescription(&saved);
    t.Release();
    ASSERT_EQ(1, t.SetFontDescription(window, saved));
    EXPECT_STREQ(kFace, t.face);
    EXPECT_EQ(20, t.size);
    EXPECT_EQ(saved.spacing, t.spacing);
    EXPECT_EQ(700, t.weight);
    EXPECT_EQ(0u, t.antialias);
    EXPECT_EQ(200, t.red);
    EXPECT_EQ(100, t.green);
    EXPECT_EQ(50, t.blue);

    ASSERT_EQ(1, t.Create(device.get(), 128, 32, 21, 1));
    ASSERT_EQ(1, t.Fill(kSentinelByte, kSentinelByte, kSentinelByte, kSentinelByte));
    ASSERT_EQ(1, t.DrawText(1, 2, text.c_str()));
    EXPECT_EQ(before, Read(t));

    // Face and size alone would not bring the same text back.
    TextTexture faceOnly;
    Make(&faceOnly, 128, 32, 20);
    ASSERT_EQ(1, faceOnly.DrawText(1, 2, text.c_str()));
    EXPECT_NE(before, Read(faceOnly));
}

}  // namespace
