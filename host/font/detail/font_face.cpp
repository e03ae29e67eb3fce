/*
 * Turns a font description into a FreeType size and text metrics, then renders characters at that
 * size as coverage levels from 0 to 64. The constructor does all the scaling once; if it fails,
 * size_ stays null, ok() is false and Render reports every glyph as missing. A shared FT_Face has
 * one active size and one glyph slot, so each render activates its own size first and copies the
 * pixels out before it returns.
 */
#include "host/font/detail/font_face.h"

#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace host::font {
namespace {

double Clamp(double v) { return std::clamp(v, 1.0, static_cast<double>(kMaxFontPixels)); }

// Weights above this are drawn bold; a face lighter than bold is emboldened.
constexpr i32 kBoldThreshold = 550;
constexpr int kFileBold = 600;

}  // namespace

FontFace::FontFace(FT_Face face, const FontDesc& desc, int fileWeight) : face_(face) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const double upem = face->units_per_EM ? face->units_per_EM : 1000;
    // The cell of the classic description spans the Windows ascent and descent.
    double ascentUnits = face->ascender, descentUnits = -face->descender;
    // Version 0xFFFF is how FreeType marks a face without an OS/2 table.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
    }
    // Keeps the divisions by the span below from meeting zero or a negative number.
    if (ascentUnits + descentUnits <= 0) {
        ascentUnits = upem * 0.88;
        descentUnits = upem * 0.12;
    }

    // Sizes are kept fractional, so that a cell of 24 pixels is 24 pixels high
    // whatever the face's proportions.
    const double cell = Clamp(desc.height == 0 ? kDefaultCellHeight : std::abs(static_cast<double>(desc.height)));
    // Height 0 or more is a cell height, a negative one an em height. With 1000 units per em,
    // ascent 880 and descent 320, height 24 gives an em of 24 * 1000 / 1200 = 20 pixels, while -24
    // gives 24.
    const double emY = Clamp(desc.height >= 0 ? cell * upem / (ascentUnits + descentUnits) : cell);
    const double avgUnits = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    // The width asked for is that of an average character: 10 pixels with an average of 500 in
    // 1000 units makes the em 20 wide.
    const double emX = desc.width != 0 ? Clamp(std::abs(static_cast<double>(desc.width)) * upem / avgUnits) : emY;

    if (FT_New_Size(face, &size_) != 0) {
        size_ = nullptr;
        return;
    }
    FT_Activate_Size(size_);
    // FreeType takes 64ths of a point, and at 72 dpi a point is a pixel: an em of 20.5 goes in as
    // 1312.
    if (FT_Set_Char_Size(face, std::lround(emX * 64), std::lround(emY * 64), 72, 72) != 0) {
        FT_Done_Size(size_);
        size_ = nullptr;
        return;
    }

    const i32 weight = desc.weight == kWeightDefault ? kWeightNormal : desc.weight;
    // Weight 700 from a file of weight 400 is emboldened; from one of 600 it is drawn as it is.
    embolden_ = weight > kBoldThreshold && fileWeight < kFileBold;
    const double sy = emY / upem, sx = emX / upem;
    if (desc.height >= 0) {
        metrics_.height = static_cast<i32>(std::lround(cell));
        metrics_.ascent = static_cast<i32>(std::lround(cell * ascentUnits / (ascentUnits + descentUnits)));
        // Taken as the remainder, so that rounding cannot make ascent and descent miss the cell:
        // 24 splits into 18 and 6 in the example above.
        metrics_.descent = metrics_.height - metrics_.ascent;
    } else {
        metrics_.ascent = static_cast<i32>(std::lround(ascentUnits * sy));
        metrics_.descent = static_cast<i32>(std::lround(descentUnits * sy));
        metrics_.height = metrics_.ascent + metrics_.descent;
    }
    metrics_.internalLeading = std::max(0, metrics_.height - static_cast<i32>(std::lround(emY)));
    if (hhea) {
        // The line gap shrinks by what the cell already spans beyond the hhea ascent and descent;
        // Descender is normally negative, so subtracting it adds.
        double gap = hhea->Line_Gap - ((ascentUnits + descentUnits) - (hhea->Ascender - hhea->Descender));
        metrics_.externalLeading = std::max(0, static_cast<i32>(std::lround(gap * sy)));
    }
    metrics_.aveCharWidth = static_cast<i32>(std::lround(avgUnits * sx));
    metrics_.maxCharWidth = static_cast<i32>(std::lround(face->max_advance_width * sx)) + (embolden_ ? 1 : 0);
    metrics_.weight = embolden_ ? kWeightBold : weight;
}

FontFace::~FontFace() {
    if (size_) FT_Done_Size(size_);
}

void FontFace::Render(u32 codepoint, Glyph* out) const {
    *out = Glyph();
    // Index 0 is the font's placeholder shape, so an absent character is reported as missing, not
    // drawn.
    FT_UInt index = codepoint ? FT_Get_Char_Index(face_, codepoint) : 0;
    if (!size_ || index == 0) {
        out->missing = true;
        return;
    }
    FT_Activate_Size(size_);
    // Outlines only: the classic grey-level call never used embedded bitmaps.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
        out->missing = true;
        return;
    }
    FT_GlyphSlot slot = face_->glyph;
    if (embolden_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        out->missing = true;
        return;
    }
    out->metrics.cellIncX = static_cast<i16>((slot->advance.x + 32) >> 6);
    out->metrics.cellIncY = 0;

    const FT_Bitmap& bm = slot->bitmap;
    const u32 w = bm.width, h = bm.rows;
    std::vector<u8> levels(static_cast<size_t>(w) * h);
    // Starts inside out: the first inked pixel sets all four edges, and left >= right afterwards
    // means no ink.
    u32 left = w, right = 0, top = h, bottom = 0;
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer) {
        const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
        for (u32 y = 0; y < h; ++y) {
            const u8* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (u32 x = 0; x < w; ++x) {
                // Rounds to the nearest level. With 256 greys, 255 becomes 64 and 1 becomes 0,
                // which does not widen the box.
                u32 level = (row[x] * kGlyphLevels + grays / 2) / grays;
                levels[static_cast<size_t>(y) * w + x] = static_cast<u8>(level);
                if (level) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
    }
    if (left >= right) {
        // Blank: the classic call reports a one-pixel box and no bitmap.
        out->metrics.blackBoxX = 1;
        out->metrics.blackBoxY = 1;
        out->metrics.originX = 0;
        out->metrics.originY = 0;
        return;
    }
    // The black box is the inked area only, as the classic call gave it.
    const u32 bw = right - left, bh = bottom - top, pitch = (bw + 3) & ~3u;
    out->metrics.blackBoxX = bw;
    out->metrics.blackBoxY = bh;
    // Trimming moves the origin: blank columns push it right, blank rows lower it, as originY
    // counts upwards from the baseline.
    out->metrics.originX = slot->bitmap_left + static_cast<i32>(left);
    out->metrics.originY = slot->bitmap_top - static_cast<i32>(top);
    // Rows are padded to four bytes with zeros: an inked width of 5 takes 8.
    out->bits.assign(static_cast<size_t>(pitch) * bh, 0);
    for (u32 y = 0; y < bh; ++y)
        std::copy_n(levels.data() + static_cast<size_t>(top + y) * w + left, bw,
                    out->bits.data() + static_cast<size_t>(y) * pitch);
}

}  // namespace host::font
