// Stands in for GDI font creation, text metrics, glyph bitmaps in 65 grey
// levels and the font family enumeration.
//
// FreeType renders, fontconfig finds the files. Face names arrive in Shift-JIS;
// the engine's default face "ＭＳ ゴシック" and its relatives map to the IPA fonts,
// any other name goes through fontconfig, preferring Japanese fonts. Faces,
// sizes and rendered glyphs are cached inside the module, so creating a font,
// drawing a line and destroying it again on every call stays cheap. The
// headless host uses the same code: fonts are files, the results deterministic.
// Safe to call from any thread.
#pragma once
#include "host/sys/types.h"

#include <string>
#include <vector>

namespace host::font {

// Font weights as the classic font description numbers them (0: the face's own).
constexpr i32 kWeightDefault = 0;
constexpr i32 kWeightNormal = 400;
constexpr i32 kWeightBold = 700;

// Font types as the family enumeration reports them.
constexpr u32 kRasterFontType = 1;
constexpr u32 kTrueTypeFontType = 4;

// What the glyph call answers for a character the font cannot give.
constexpr u32 kGlyphError = 0xFFFFFFFF;
// Grey levels of a glyph bitmap run from 0 to this.
constexpr u32 kGlyphLevels = 64;

struct Font;
using FontHandle = Font*;  // null means "no font"

struct FontDesc {
    const char* face = "";  // Shift-JIS; null or empty: the default Japanese gothic
    // Cell height in pixels (ascent + descent) when positive, em height when
    // negative, a default when 0.
    i32 height = 0;
    // Average character width in pixels; 0 keeps the face's own proportions.
    i32 width = 0;
    i32 weight = kWeightDefault;  // above 550 a face without a bold style is emboldened
    bool fixedPitch = false;      // preferred when the name leaves the choice open
};

// Null only when no usable font file exists at all. Sizes are clamped to
// 1 ... 1024 pixels.
FontHandle CreateFont(const FontDesc& desc);
void DestroyFont(FontHandle font);

struct GlyphMetrics {
    u32 blackBoxX = 0;  // size of the inked area
    u32 blackBoxY = 0;
    i32 originX = 0;   // from the pen to the left of the black box
    i32 originY = 0;   // from the baseline up to the top of the black box
    i16 cellIncX = 0;  // advance
    i16 cellIncY = 0;
};

// The glyph of a Shift-JIS character code (one byte, or lead byte * 256 +
// trail byte) as an 8-bit coverage bitmap of levels 0-64, top row first, rows
// (blackBoxX + 3) & ~3 bytes apart. Answers the bitmap's size in bytes and
// fills *metrics (may be null); with a buffer of at least that size it also
// copies the bitmap. A blank glyph (a space) answers 0 with a 1 x 1 black box.
// kGlyphError for a code that is not a character, a character the font has no
// glyph for, no font, or a buffer too small.
u32 GetGlyph(FontHandle font, u32 code, GlyphMetrics* metrics, u32 bufferSize, u8* buffer);

struct TextMetrics {
    i32 height = 0;  // ascent + descent
    i32 ascent = 0;
    i32 descent = 0;
    i32 internalLeading = 0;  // height - em
    i32 externalLeading = 0;
    i32 aveCharWidth = 0;
    i32 maxCharWidth = 0;
    i32 weight = 0;
};
bool GetTextMetrics(FontHandle font, TextMetrics* out);

struct FontFamily {
    std::string fullName;  // Shift-JIS, as a face name for CreateFont
    u32 fontType = 0;
};
// The families that can show Japanese text, the default face's names among
// them, sorted by name, each once.
std::vector<FontFamily> ListFontFamilies();

}  // namespace host::font
