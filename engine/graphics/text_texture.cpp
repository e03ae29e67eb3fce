/*
 * Keeps a font description beside a texture and draws Shift-JIS text into the texture's pixels.
 * DrawText makes a font from the stored description, locks the texture, lets RenderGlyphs write
 * the glyphs and then drops lock and font again. RenderGlyphs works on any 32-bit canvas, but
 * needs a font made beforehand. The glyph buffer is shared by successive glyphs and calls until
 * Release frees it.
 */
#include "engine/graphics/text_texture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/platform/text_utils.h"
#include "host/sys/sjis.h"

namespace {

// Grey levels at or below this are transparent when antialiasing is off.
constexpr u32 kHardAlphaCut = 24;

}  // namespace

TextTexture::TextTexture() { ResetDefaults(); }

TextTexture::~TextTexture() { Release(); }

void TextTexture::ResetDefaults() {
    CopyText(face, sizeof face, TEXT_DEFAULT_FACE);
    // A font left by CreateStoredFont would otherwise be lost here.
    if (font) host::font::DestroyFont(font);
    font = nullptr;
    weight = 0;
    window = nullptr;
    red = green = blue = 255;
    size = kTextDefaultSize;
    antialias = 1;
    ClearFields();
}

void TextTexture::Release() {
    // Has to come before ResetDefaults: it unlocks the texture and frees the hit mask, while the
    // ClearFields call in ResetDefaults merely drops both pointers.
    Texture::Release();
    DestroyFont();
    ResetDefaults();
    std::free(glyphBuffer_);
    glyphBuffer_ = nullptr;
    glyphBufferSize_ = 0;
}

int TextTexture::SetFont(host::window::WindowHandle w, const char* faceName, i32 fontSize, i32 letterSpacing,
                         i32 fontWeight) {
    // A refused call leaves the stored description as it was.
    if (!w || !faceName || !faceName[0]) return 0;
    size = fontSize < 1 ? 1 : fontSize;
    weight = fontWeight;
    spacing = letterSpacing;
    window = w;
    CopyText(face, sizeof face, faceName);
    return 1;
}

int TextTexture::SetFace(const char* faceName) {
    if (!faceName || !faceName[0]) return 0;
    CopyText(face, sizeof face, faceName);
    return 1;
}

int TextTexture::SetSize(i32 fontSize) {
    size = fontSize;
    return 1;
}

int TextTexture::SetColour(u8 r, u8 g, u8 b) {
    red = r;
    green = g;
    blue = b;
    return 1;
}

int TextTexture::SetAntialias(u32 on) {
    antialias = on;
    return 1;
}

int TextTexture::CreateFont(host::window::WindowHandle w, const char* faceName, i32 fontSize) {
    if (!w || !faceName) return 0;
    char name[kTextFaceSize];
    CopyText(name, sizeof name, faceName);  // faceName may be our own field
    // The old font goes before the new one is made, so after a failure there is no font, while
    // window, size, spacing and face keep their earlier values.
    DestroyFont();
    host::font::FontDesc desc;
    desc.face = name;
    desc.height = fontSize;
    // Half the height, for half-width cells: a size of 24 asks for a width of 12, the same step
    // RenderGlyphs takes for ASCII.
    desc.width = fontSize >> 1;
    desc.weight = weight;
    desc.fixedPitch = true;
    font = host::font::CreateFont(desc);
    if (!font) return 0;
    window = w;
    size = fontSize;
    spacing = 0;
    CopyText(face, sizeof face, name);
    return 1;
}

int TextTexture::CreateStoredFont(host::window::WindowHandle w, i32 fontSize) {
    if (!w || !face[0]) return 0;
    return CreateFont(w, face, fontSize);
}

int TextTexture::DestroyFont() {
    if (font) host::font::DestroyFont(font);
    font = nullptr;
    return 1;
}

int TextTexture::RenderGlyphs(const GlyphCanvas& canvas, i32 x, i32 y, const char* text, TexelBox* inked) {
    if (!canvas.pixels || !font) return 0;
    if (!text) return 1;

    // The pixel each grey level writes: the text colour with the level as alpha.
    u32 level[256];
    // Built once per call, so the pixel loop is a plain table lookup. The antialiased formula
    // turns level 1 into alpha 3 and level 64 into 255.
    const u32 rgb = static_cast<u32>(red) << 16 | static_cast<u32>(green) << 8 | blue;
    level[0] = 0;
    for (u32 l = 1; l < 256; l++) {
        u32 a;
        if (antialias)
            a = l >= host::font::kGlyphLevels ? 255 : 4 * l - 1;
        else
            a = l > kHardAlphaCut ? 255 : 0;
        level[l] = a << 24 | rgb;
    }

    // The smaller of the two, so that a canvas wider than its stride cannot spill into the next
    // row.
    const i64 width = std::min<i64>(canvas.width, canvas.stride);
    const i64 height = canvas.height;
    // The baseline sits at seven eighths of the cell.
    const i64 baseline = static_cast<i64>(y) + size - (size >> 3);
    // With size 24 and spacing 2, a half-width character moves the pen by 14 and a full-width one
    // by 26.
    const i64 halfAdvance = static_cast<i64>(size >> 1) + spacing;
    const i64 fullAdvance = static_cast<i64>(size) + spacing;
    i64 pen = x;

    // Read as unsigned bytes: a signed char would turn codes from 0x80 up into negative numbers.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        u32 code = *p++;
        // The bytes 0x82 0x6C become the code 0x826C. A lead byte right before the terminator
        // stays a single code, so the pointer does not step over the end of the string.
        if (host::sys::IsSjisLead(static_cast<unsigned char>(code)) && *p) code = code << 8 | *p++;

        host::font::GlyphMetrics m;
        // This first call passes no buffer and asks for the bitmap's size; the second one fetches
        // the bitmap.
        const u32 bytes = host::font::GetGlyph(font, code, &m, 0, nullptr);
        // A character the font cannot give is skipped; a blank has no bitmap.
        if (bytes != host::font::kGlyphError && bytes != 0) {
            if (bytes > glyphBufferSize_) {
                // When growing fails, the old buffer and its size stay valid, and the size test
                // below skips the glyph.
                u8* grown = static_cast<u8*>(std::realloc(glyphBuffer_, bytes));
                if (grown) {
                    glyphBuffer_ = grown;
                    glyphBufferSize_ = bytes;
                }
            }
            if (bytes <= glyphBufferSize_ &&
                host::font::GetGlyph(font, code, &m, glyphBufferSize_, glyphBuffer_) == bytes) {
                // Bitmap rows are padded to four bytes: a glyph 13 wide has a pitch of 16. A pitch
                // of 0 gives no rows instead of a division by zero.
                const u32 pitch = (m.blackBoxX + 3) & ~3u;
                const i64 rows = std::min<i64>(m.blackBoxY, pitch ? bytes / pitch : 0);
                const i64 left = pen + m.originX;
                const i64 top = baseline - m.originY;
                // Range of glyph rows that fall on the canvas. With top at -3, 20 rows and a tall
                // canvas, rows 3 to 19 are drawn; the columns are cut the same way.
                const i64 i0 = std::max<i64>(0, -top), i1 = std::min<i64>(rows, height - top);
                const i64 j0 = std::max<i64>(0, -left), j1 = std::min<i64>(m.blackBoxX, width - left);
                if (inked && i0 < i1 && j0 < j1)
                    *inked = UniteBoxes(*inked, TexelBox{i32(left + j0), i32(top + i0), i32(left + j1), i32(top + i1)});
                for (i64 i = i0; i < i1 && j0 < j1; i++) {
                    const u8* src = glyphBuffer_ + i * pitch + j0;
                    u32* dst = canvas.pixels + (top + i) * static_cast<i64>(canvas.stride) + left + j0;
                    // A non-zero level replaces the pixel without blending; zero leaves what an
                    // earlier glyph drew there.
                    for (i64 j = 0; j < j1 - j0; j++)
                        if (src[j]) dst[j] = level[src[j]];
                }
            }
        }
        // The pen moves for skipped and blank characters too, which is what gives a space its
        // width.
        pen += code < 0x7F ? halfAdvance : fullAdvance;
    }
    return 1;
}

int TextTexture::DrawText(i32 x, i32 y, const char* text) {
    if (!window) return 0;
    if (!CreateStoredFont(window, size)) return 0;
    // Asked before the pixels change. The box is extended and noted again after Unlock, and only
    // if it was valid beforehand; otherwise the new text alone would pass for all of the ink.
    const bool inkKnown = InkKnown();
    host::gpu::LockedRect rect;
    if (!Lock(&rect)) {
        DestroyFont();
        return 0;
    }
    GlyphCanvas canvas;
    canvas.pixels = static_cast<u32*>(rect.bits);
    // The pitch is in bytes and the canvas stride in pixels. A pitch that is not positive gives a
    // stride of 0, which clips everything away.
    canvas.stride = rect.pitch > 0 ? static_cast<u32>(rect.pitch) / 4 : 0;
    canvas.width = textureWidth;
    canvas.height = textureHeight;
    TexelBox drawn;
    RenderGlyphs(canvas, x, y, text, &drawn);
    Unlock();
    if (inkKnown) {
        inkBox = UniteBoxes(inkBox, drawn);
        NoteInk();
    }
    DestroyFont();
    return 1;
}

void TextTexture::GetFontDescription(TextFontDescription* out) const {
    if (!out) return;
    // The window is not part of the description, so SetFontDescription takes one separately.
    CopyText(out->face, sizeof out->face, face);
    out->size = size;
    out->spacing = spacing;
    out->weight = weight;
    out->antialias = antialias;
    out->red = red;
    out->green = green;
    out->blue = blue;
}

int TextTexture::SetFontDescription(host::window::WindowHandle w, const TextFontDescription& description) {
    // Colour and antialiasing are taken over even when SetFont refuses the window or the face.
    const int result = SetFont(w, description.face, description.size, description.spacing, description.weight);
    SetColour(description.red, description.green, description.blue);
    SetAntialias(description.antialias);
    return result;
}
