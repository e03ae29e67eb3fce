// One face of a font file at one size and weight: the scaling rules of the
// classic font description, text metrics and the rendering of one glyph.
#pragma once
#include "host/font/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace host::font {

struct Glyph {
    bool missing = false;
    GlyphMetrics metrics;
    std::vector<u8> bits;  // levels 0-64, rows (blackBoxX + 3) & ~3 bytes apart; empty when blank
};

// Largest cell or em size accepted, in pixels.
constexpr i32 kMaxFontPixels = 1024;
// The cell height of a font asked for with height 0.
constexpr i32 kDefaultCellHeight = 16;

class FontFace {
public:
    // `face` stays owned by the caller and must outlive this object; several
    // FontFaces may share one. `fileWeight` is the weight the file is drawn in.
    FontFace(FT_Face face, const FontDesc& desc, int fileWeight);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool ok() const { return size_ != nullptr; }
    const TextMetrics& metrics() const { return metrics_; }
    // Renders the glyph of a Unicode character; the caller serialises calls on
    // faces that share an FT_Face.
    void Render(u32 codepoint, Glyph* out) const;

private:
    FT_Face face_;
    FT_Size size_ = nullptr;
    bool embolden_ = false;
    TextMetrics metrics_;
};

}  // namespace host::font
