// A texture that also holds a font description and renders Shift-JIS text into
// its own pixels glyph by glyph: one colour, the glyph's grey level as alpha.
// The message window, choices, the backlog and the screens keep their text in
// these; the pixels themselves are made by the graphics manager.
//
// The font exists only from CreateFont to DestroyFont; DrawText makes and drops
// its own each time, which is also why the stored spacing never reaches it.
#pragma once
#include "engine/graphics/texture.h"
#include "host/font/font.h"
#include "host/sys/types.h"
#include "host/window/window.h"

// Bytes of the face field, terminator included.
constexpr size_t kTextFaceSize = 64;
constexpr i32 kTextDefaultSize = 24;
// "ＭＳ ゴシック"
#define TEXT_DEFAULT_FACE "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e"

// Everything that decides how a text texture's text looks; what a device reset
// must carry over besides the pixels.
struct TextFontDescription {
    char face[kTextFaceSize] = TEXT_DEFAULT_FACE;
    i32 size = kTextDefaultSize;
    i32 spacing = 0;
    i32 weight = 0;
    u32 antialias = 1;
    u8 red = 255, green = 255, blue = 255;
};

// Where RenderGlyphs writes: 32-bit pixels, rows `stride` pixels apart, and
// nothing outside width x height is touched.
struct GlyphCanvas {
    u32* pixels = nullptr;
    u32 stride = 0;
    u32 width = 0, height = 0;
};

class TextTexture : public Texture {
public:
    TextTexture();
    ~TextTexture() override;

    void ResetDefaults();
    // The texture, the font and the description back to the defaults.
    void Release();

    // 0 for a missing window or an empty face; sizes below 1 become 1.
    int SetFont(host::window::WindowHandle window, const char* face, i32 size, i32 spacing, i32 weight);
    int SetFace(const char* face);
    int SetSize(i32 size);
    int SetColour(u8 r, u8 g, u8 b);
    // Grey-level alpha (1) or two-level alpha (0).
    int SetAntialias(u32 on);

    // Makes the font; resets the spacing to 0. 0 without a window or when the
    // face cannot be had.
    int CreateFont(host::window::WindowHandle window, const char* face, i32 size);
    int CreateStoredFont(host::window::WindowHandle window, i32 size);
    int DestroyFont();

    // Draws text with its top-left at (x, y) of the canvas; needs a font.
    // Glyph pixels outside the canvas are dropped. *inked (if given) grows by
    // the box of every glyph written.
    int RenderGlyphs(const GlyphCanvas& canvas, i32 x, i32 y, const char* text, TexelBox* inked = nullptr);
    // Makes the stored font, draws into the locked texture at (x, y), drops the
    // font. The texture is not cleared first.
    int DrawText(i32 x, i32 y, const char* text);

    void GetFontDescription(TextFontDescription* out) const;
    // SetFont with the whole description, then its colour and antialias; the
    // result of SetFont.
    int SetFontDescription(host::window::WindowHandle window, const TextFontDescription& description);

    char face[kTextFaceSize];
    host::font::FontHandle font = nullptr;
    i32 size = kTextDefaultSize;
    i32 spacing = 0;
    i32 weight = 0;
    u32 antialias = 1;
    u8 red = 255, green = 255, blue = 255;
    host::window::WindowHandle window = nullptr;

private:
    // Glyph bitmap reused and grown for the whole string.
    u8* glyphBuffer_ = nullptr;
    u32 glyphBufferSize_ = 0;
};
