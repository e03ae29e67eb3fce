// One device texture holding one picture: the picture's own size beside the
// power-of-two size of the texture, loading of GRP pictures and image files,
// and the CPU-side pixel work the engine does on pictures (fills, colour
// effects, the alpha glow of text edges, copies out and in, the hit mask).
//
// Pixels are A8R8G8B8 (bytes B, G, R, A in memory) whatever the file held, so
// every operation below can address them as 32-bit values. Rows are walked by
// the lock's pitch; the pixel work covers the image area at the top left of the
// texture unless an operation says otherwise.
#pragma once
#include "engine/resources/resource_ref.h"
#include "host/gpu/device.h"
#include "host/gpu/texture.h"
#include "host/gpu/types.h"
#include "host/sys/types.h"

enum ColourEffect : u32 {
    COLOUR_NONE = 0,
    COLOUR_GREY = 1,
    COLOUR_SEPIA = 2,
    COLOUR_NEGATIVE = 3,
    COLOUR_SCANLINE_CLEAR = 10,
    COLOUR_SCANLINE_HALF = 11,
};

// Source pixel format of a memory picture written into a texture.
enum BlitFormat : u32 {
    BLIT_RAW = 4,       // 4-byte pixels copied row by row
    BLIT_RGB24 = 24,    // 3-byte pixels B, G, R (3 is taken the same way)
    BLIT_BLEND32 = 32,  // A8R8G8B8 blended over the texture
    BLIT_ARGB32 = 132,  // A8R8G8B8 copied as they are
};

// The mode of DilateAlpha that draws the outline.
constexpr int kDilateOutline = 100;

// A rectangle of texels, right and bottom exclusive.
struct TexelBox {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};
// The smallest box holding both.
TexelBox UniteBoxes(const TexelBox& a, const TexelBox& b);
TexelBox IntersectBoxes(const TexelBox& a, const TexelBox& b);

class Texture {
public:
    Texture();
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Empties the texture, then makes one level of the smallest powers of two
    // not below width and height; the image size is width x height. format and
    // pool are the device's numbers (host::gpu::Format, host::gpu::Pool).
    int Create(host::gpu::Device* device, u32 width, u32 height, u32 format, u32 pool);
    // A GRP picture, a loose file or an entry of a pac archive (the path must end
    // in ".GRP" or ".PAC"). 1, or 0 with the texture empty; a picture whose header
    // claims more bytes than its entry holds is refused.
    int LoadGrp(host::gpu::Device* device, const ResourceRef& ref);
    // Image files (.BMP .TGA .DDS .DIB .JPG .PNG) as loose files, at their exact
    // size; any other name goes to LoadGrp.
    int LoadFile(host::gpu::Device* device, const ResourceRef& ref, u32 pool);
    void Release();

    // All of level 0; 0 without a texture, when already locked or on failure.
    int Lock(host::gpu::LockedRect* out);
    int Unlock();

    // The whole texture.
    int Fill(u8 r, u8 g, u8 b, u8 a);
    // The colour bytes of a rectangle clipped to the image; alpha kept.
    int FillRectRgb(u8 r, u8 g, u8 b, int x, int y, int width, int height);
    // The alpha byte of the whole texture; colour kept.
    int SetAlpha(u8 alpha);
    int ApplyColourEffect(u32 effect);
    int DilateAlpha(int mode, int radius);
    // The pixels that copying the source's image area into this texture and
    // then DilateAlpha(kDilateOutline, radius) give, but reading and writing
    // only what the source's ink and this texture's last outline reach. Both
    // textures must be alike in size and 32-bit; otherwise it does just that.
    int OutlineFrom(Texture& source, int radius);

    // *out = a new buffer (std::malloc; the caller frees it) of image width x
    // image height pixels, rows image-width pixels apart.
    int CopyPixels(u32** out);
    // 3 bytes (blue, green, red) per cell, rows x columns cells.
    int SampleGrid(u8* out, int columns, int rows);
    // Nearest-pixel resize of the image area into a new buffer of
    // trunc(image width x scaleX) x trunc(image height x scaleY) pixels
    // (std::malloc; the caller frees it).
    int CopyScaled(u32** out, float scaleX, float scaleY);
    int Blit(int x, int y, int width, int height, const void* pixels, u32 format);
    // Writes width x height pixels from (sourceX, sourceY) of a memory picture
    // whose rows are sourceRowWidth pixels long, clipped to the texture.
    int BlitRegion(int x, int y, int sourceX, int sourceY, int width, int height, const void* pixels,
                   int sourceRowWidth, u32 format);

    int BuildHitMask(int threshold);
    int FreeHitMask();
    int HitTest(int x, int y, int dx, int dy) const;

    // Every field back to empty without releasing anything.
    void ClearFields();

    host::gpu::TexturePtr texture;
    u32 imageWidth = 0, imageHeight = 0;
    u32 textureWidth = 0, textureHeight = 0;
    u32 locked = 0;
    u32 colourEffect = COLOUR_NONE;
    u8* hitMask = nullptr;
    u32 hitThreshold = 0;
    u32 hitRowBytes = 0;
    // Bytes per row of the current lock; valid only while locked.
    i32 lockPitch = 0;
    // Every texel outside inkBox has alpha 0 while the pixels are still those
    // of inkVersion (the surface's version when it was noted; 0: never): so a
    // text texture is cleared and outlined only where text was drawn.
    TexelBox inkBox;
    u64 inkVersion = 0;
    // The inner part of the outline (texels at least outlineRadius from the
    // image's sides) is 0x00FFFFFF outside outlineBox while the pixels are
    // still those of outlineVersion.
    TexelBox outlineBox;
    u64 outlineVersion = 0;
    i32 outlineRadius = 0;

protected:
    // Row `row` of the locked level, as pixels.
    u32* LockedRow(void* bits, u32 row) const;
    // The surface's version: it changes with every write to the pixels.
    u64 PixelVersion() const;
    bool InkKnown() const { return inkVersion != 0 && inkVersion == PixelVersion(); }
    // After a write whose effect on the ink is inkBox (already updated) or nothing.
    void NoteInk() { inkVersion = PixelVersion(); }
};
