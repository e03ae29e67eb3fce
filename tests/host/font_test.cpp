/*
 * Tests the font module through its public calls: CreateFont makes a handle from a description,
 * GetTextMetrics and GetGlyph read from it, and DestroyFont lets it go. Glyphs are asked for by
 * Shift-JIS code, a two-byte character having its lead byte in the high half. Most tests get their
 * bitmaps through Fetch, which asks for the size first and the pixels second. The later tests
 * cover the shared side: handles that come and go, several threads, and how font files are opened.
 */
#include "host/font/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/sys/backend.h"

using namespace host::font;

namespace {

const char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック

constexpr u32 kHiraganaA = 0x82A0;    // あ
constexpr u32 kKanji = 0x8ABF;        // 漢
constexpr u32 kBlackSquare = 0x81A1;  // ■
constexpr u32 kHalfKatakana = 0xB1;   // ｱ
constexpr u32 kWideSpace = 0x8140;

struct Bitmap {
    u32 size = 0;
    GlyphMetrics m;
    std::vector<u8> bits;
    // Rows are padded to a multiple of four bytes: a box 13 wide has a pitch of 16, and one 16
    // wide stays at 16.
    u32 pitch() const { return (m.blackBoxX + 3) & ~3u; }
};

// Without a buffer GetGlyph returns the size needed; the second call fills a buffer of that size
// and must report the same box. For blanks and errors there is no second call, and bits stays
// empty.
Bitmap Fetch(FontHandle f, u32 code) {
    Bitmap b;
    b.size = GetGlyph(f, code, &b.m, 0, nullptr);
    if (b.size != kGlyphError && b.size > 0) {
        // The filler lies above the highest grey level, so a byte that GetGlyph fails to write
        // shows up in the level and padding checks.
        b.bits.assign(b.size, 0xEE);
        GlyphMetrics again;
        EXPECT_EQ(b.size, GetGlyph(f, code, &again, b.size, b.bits.data()));
        EXPECT_EQ(b.m.blackBoxX, again.blackBoxX);
        EXPECT_EQ(b.m.originY, again.originY);
    }
    return b;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }

    // The handle is kept in made_ and destroyed in TearDown, so a test that destroys one itself
    // must also take it out of the list.
    FontHandle Make(i32 height, i32 weight = kWeightDefault, const char* face = kDefaultFace) {
        FontDesc d;
        d.face = face;
        d.height = height;
        d.width = height >> 1;
        d.weight = weight;
        d.fixedPitch = true;
        FontHandle f = CreateFont(d);
        EXPECT_NE(nullptr, f) << height;
        if (f) made_.push_back(f);
        return f;
    }
    void TearDown() override {
        for (FontHandle f : made_) DestroyFont(f);
    }

    std::vector<FontHandle> made_;
};

TEST_F(FontTest, DefaultFaceHasTheRequestedCellAndWidth) {
    for (i32 size : {12, 24, 32}) {
        FontHandle f = Make(size);
        TextMetrics tm;
        ASSERT_TRUE(GetTextMetrics(f, &tm));
        EXPECT_EQ(size, tm.height);
        EXPECT_EQ(size, tm.ascent + tm.descent);
        EXPECT_GT(tm.ascent, tm.descent);
        // Widths may be off by one pixel, which leaves room for rounding when the face is scaled.
        EXPECT_NEAR(size / 2, tm.aveCharWidth, 1);
        EXPECT_EQ(kWeightNormal, tm.weight);
        // A full-width character advances a cell, a half-width one half a cell.
        EXPECT_NEAR(size, Fetch(f, kHiraganaA).m.cellIncX, 1);
        EXPECT_NEAR(size / 2, Fetch(f, 'A').m.cellIncX, 1);
    }
}

TEST_F(FontTest, BitmapsHave65LevelsPaddedRowsAndATightBox) {
    FontHandle f = Make(24);
    for (u32 code : {u32('A'), u32('g'), kHiraganaA, kKanji, kBlackSquare, kHalfKatakana}) {
        Bitmap b = Fetch(f, code);
        ASSERT_NE(kGlyphError, b.size) << code;
        ASSERT_GT(b.size, 0u) << code;
        ASSERT_EQ(b.pitch() * b.m.blackBoxY, b.size) << code;
        ASSERT_EQ(0u, b.pitch() % 4);
        // The box is tight when its first and last row and its first and last column each hold
        // some ink.
        bool firstRow = false, lastRow = false, firstCol = false, lastCol = false;
        for (u32 y = 0; y < b.m.blackBoxY; ++y)
            for (u32 x = 0; x < b.pitch(); ++x) {
                u8 v = b.bits[y * b.pitch() + x];
                // Levels run from 0 to kGlyphLevels inclusive, not to 255.
                ASSERT_LE(v, kGlyphLevels) << code;
                if (x >= b.m.blackBoxX) {
                    ASSERT_EQ(0, v) << "padding of " << code;
                    continue;
                }
                if (!v) continue;
                firstRow |= y == 0;
                lastRow |= y + 1 == b.m.blackBoxY;
                firstCol |= x == 0;
                lastCol |= x + 1 == b.m.blackBoxX;
            }
        EXPECT_TRUE(firstRow && lastRow && firstCol && lastCol) << "box not tight for " << code;
        // The text textures put the baseline at 7/8 of the cell; every glyph
        // must then lie inside its cell.
        const i32 top = 24 - (24 >> 3) - b.m.originY;
        // With a cell of 24 the baseline is at row 21. A glyph with originY 18 then starts at row
        // 3 and may be at most 21 rows high.
        EXPECT_GE(top, 0) << code;
        EXPECT_LE(top + static_cast<i32>(b.m.blackBoxY), 24) << code;
        EXPECT_GE(b.m.originX, 0) << code;
    }
    // A solid square reaches full coverage, and grey levels exist at its edges
    // only when antialiasing is at work: both must show.
    Bitmap sq = Fetch(f, kBlackSquare);
    EXPECT_EQ(kGlyphLevels, *std::max_element(sq.bits.begin(), sq.bits.end()));
    Bitmap a = Fetch(f, kHiraganaA);
    EXPECT_TRUE(std::any_of(a.bits.begin(), a.bits.end(), [](u8 v) { return v > 0 && v < kGlyphLevels; }));
}

TEST_F(FontTest, BlankGlyphsHaveSizeZeroAndMissingOnesAreErrors) {
    FontHandle f = Make(24);
    struct Blank {
        u32 code;
        i16 advance;
    } blanks[] = {{' ', 12}, {kWideSpace, 24}};
    for (const Blank& b : blanks) {
        GlyphMetrics m;
        u8 buffer[16] = {};
        EXPECT_EQ(0u, GetGlyph(f, b.code, &m, sizeof buffer, buffer)) << b.code;
        // A blank reports a box of one by one although it has no bitmap, so callers must tell
        // blanks by the size of 0 and not by the box.
        EXPECT_EQ(1u, m.blackBoxX);
        EXPECT_EQ(1u, m.blackBoxY);
        EXPECT_EQ(b.advance, m.cellIncX);
    }
    const u32 missing[] = {
        0,        // no character
        0x82,     // a lead byte alone
        0x8540,   // an empty row of the code page
        0x82FF,   // a trail byte out of range
        0x4142,   // two bytes whose first is no lead byte
        0xF040,   // the user-defined area: no font has these
        0x10041,  // beyond two bytes
    };
    // The size query alone must already tell an error from a blank, whose size is 0.
    for (u32 code : missing) {
        GlyphMetrics m;
        EXPECT_EQ(kGlyphError, GetGlyph(f, code, &m, 0, nullptr)) << std::hex << code;
    }
    EXPECT_EQ(kGlyphError, GetGlyph(nullptr, 'A', nullptr, 0, nullptr));
}

TEST_F(FontTest, BufferMustHoldTheWholeBitmap) {
    FontHandle f = Make(24);
    GlyphMetrics m;
    const u32 size = GetGlyph(f, kKanji, &m, 0, nullptr);
    ASSERT_NE(kGlyphError, size);
    std::vector<u8> small(size - 1, 0xAB);
    // One byte too few is an error and nothing is written, not even the rows that would have
    // fitted.
    EXPECT_EQ(kGlyphError, GetGlyph(f, kKanji, &m, size - 1, small.data()));
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](u8 v) { return v == 0xAB; }));
    std::vector<u8> exact(size + 8, 0xAB);
    // The metrics pointer may be null, and a buffer larger than needed still returns the size of
    // the bitmap, not of the buffer.
    EXPECT_EQ(size, GetGlyph(f, kKanji, nullptr, size + 8, exact.data()));
    EXPECT_EQ(0xAB, exact[size]);  // nothing past the bitmap
}

TEST_F(FontTest, HeavyWeightsInkMoreWithoutChangingTheCell) {
    FontHandle normal = Make(24);
    FontHandle bold = Make(24, kWeightBold);
    auto ink = [](const Bitmap& b) {
        u32 sum = 0;
        for (u8 v : b.bits) sum += v;
        return sum;
    };
    // Bold must have over a tenth more ink: where the normal glyph sums to 5000, the bold one has
    // to pass 5500.
    for (u32 code : {u32('A'), kHiraganaA}) EXPECT_GT(ink(Fetch(bold, code)), ink(Fetch(normal, code)) * 11 / 10);
    TextMetrics tm;
    ASSERT_TRUE(GetTextMetrics(bold, &tm));
    EXPECT_EQ(kWeightBold, tm.weight);
    EXPECT_EQ(24, tm.height);
}

TEST_F(FontTest, HeightsZeroNegativeAndHugeStillMakeFonts) {
    TextMetrics tm;
    ASSERT_TRUE(GetTextMetrics(Make(0), &tm));
    EXPECT_GT(tm.height, 0);
    // Negative: the em height, so the cell comes out taller than asked.
    ASSERT_TRUE(GetTextMetrics(Make(-24), &tm));
    EXPECT_GT(tm.height, 24);
    // The size of the bitmap depends on the height, so without a clamp this request would ask for
    // an enormous buffer.
    FontHandle huge = Make(1 << 30);
    ASSERT_TRUE(GetTextMetrics(huge, &tm));
    EXPECT_LE(tm.height, 1024);  // sizes are clamped
    GlyphMetrics m;
    u32 size = GetGlyph(huge, 'A', &m, 0, nullptr);
    EXPECT_NE(kGlyphError, size);
    EXPECT_LE(m.blackBoxY, 1024u);
}

TEST_F(FontTest, FontsMadeAndDroppedPerCallGiveTheSameGlyphs) {
    FontHandle kept = Make(24);
    const Bitmap before = Fetch(kept, kKanji);
    // Many sizes, each made, used and destroyed, as the text textures do; the
    // cache lets go of idle ones but never of a font still held.
    for (int round = 0; round < 2; ++round)
        for (i32 size = 10; size < 60; ++size) {
            FontDesc d;
            d.face = kDefaultFace;
            d.height = size;
            d.width = size / 2;
            FontHandle f = CreateFont(d);
            ASSERT_NE(nullptr, f);
            EXPECT_NE(kGlyphError, GetGlyph(f, kHiraganaA, nullptr, 0, nullptr));
            DestroyFont(f);
        }
    const Bitmap after = Fetch(kept, kKanji);
    EXPECT_EQ(before.bits, after.bits);
    EXPECT_EQ(before.m.originX, after.m.originX);
    // Two handles of one description are independent.
    FontHandle a = Make(24), b = Make(24);
    DestroyFont(a);
    // Without this TearDown would destroy the same handle a second time.
    made_.erase(std::find(made_.begin(), made_.end(), a));
    EXPECT_EQ(before.bits, Fetch(b, kKanji).bits);
}

TEST_F(FontTest, FamiliesListTheDefaultFaceAndEachNameMakesAJapaneseFont) {
    std::vector<FontFamily> families = ListFontFamilies();
    ASSERT_FALSE(families.empty());
    bool sawDefault = false;
    for (size_t i = 0; i < families.size(); ++i) {
        const FontFamily& fam = families[i];
        if (i > 0) {
            // A strict comparison of neighbours proves the order and rules out duplicates at once.
            EXPECT_LT(families[i - 1].fullName, fam.fullName);  // sorted, each once
        }
        // Windows puts '@' before the names of faces turned for vertical writing; those are not to
        // be listed.
        EXPECT_NE('@', fam.fullName[0]);
        if (fam.fullName == kDefaultFace) {
            sawDefault = true;
            EXPECT_EQ(kTrueTypeFontType, fam.fontType);
        }
        FontHandle f = Make(24, kWeightDefault, fam.fullName.c_str());
        EXPECT_GT(Fetch(f, kHiraganaA).size, 0u) << fam.fullName;
    }
    EXPECT_TRUE(sawDefault);
}

TEST_F(FontTest, UnknownAndEmptyFaceNamesStillShowJapanese) {
    // An unknown name, an empty one, and a name written in ASCII instead of the Japanese form; the
    // null face below is the fourth case.
    for (const char* face : {"No Such Face", "", "ms gothic"}) {
        FontHandle f = Make(24, kWeightDefault, face);
        Bitmap b = Fetch(f, kKanji);
        EXPECT_NE(kGlyphError, b.size) << face;
        EXPECT_GT(b.size, 0u) << face;
    }
    FontDesc d;
    d.face = nullptr;
    d.height = 20;
    FontHandle f = CreateFont(d);
    ASSERT_NE(nullptr, f);
    DestroyFont(f);
    DestroyFont(nullptr);
}

TEST_F(FontTest, ThreadsMayDrawAtTheSameTime) {
    std::vector<std::thread> threads;
    // Each thread writes to its own element and the vector is not resized, so no lock is needed;
    // the results are read only after the joins.
    std::vector<std::vector<u8>> results(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &results] {
            for (int i = 0; i < 20; ++i) {
                FontDesc d;
                d.face = kDefaultFace;
                // The heights go round 20, 21 and 22, so the threads work on several sizes at
                // once. Only the bitmap of height 20 is kept for the comparison.
                d.height = 20 + (i % 3);
                FontHandle f = CreateFont(d);
                if (!f) return;
                u32 size = GetGlyph(f, kKanji, nullptr, 0, nullptr);
                std::vector<u8> bits(size == kGlyphError ? 0 : size);
                GetGlyph(f, kKanji, nullptr, static_cast<u32>(bits.size()), bits.data());
                if (d.height == 20) results[t] = bits;
                DestroyFont(f);
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 1; t < 4; ++t) EXPECT_EQ(results[0], results[t]);
    // If every thread had failed to make a font, the results would all be empty and still equal;
    // this catches that.
    EXPECT_FALSE(results[0].empty());
}

// A mapped font file became resident far beyond what FreeType reads of it;
// faces read their files instead, so no font file stays mapped.
TEST_F(FontTest, FontFilesAreReadNotMapped) {
    for (i32 height : {16, 24}) {
        FontHandle f = Make(height);
        // Fetching glyphs makes the faces read their files, and the handles stay alive until
        // TearDown, so a mapping would still be there when the list is read.
        for (u32 code : {kHiraganaA, kKanji, kBlackSquare, kHalfKatakana}) EXPECT_NE(kGlyphError, Fetch(f, code).size);
    }
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.good());
    std::string line;
    while (std::getline(maps, line)) {
        for (const char* suffix : {".ttf", ".ttc", ".otf"}) {
            const std::string s = suffix;
            // On Linux a line of this list ends with the path of the mapped file, so comparing the
            // end of the line finds font files by suffix.
            EXPECT_FALSE(line.size() >= s.size() && line.compare(line.size() - s.size(), s.size(), s) == 0) << line;
        }
    }
}

}  // namespace
