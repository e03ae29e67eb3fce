// Writes small BMP, TGA, DDS, PNG and JPEG files for the image-decoding tests,
// from a picture of A8R8G8B8 pixels, in the layouts a loader meets.
#pragma once
#include "host/sys/types.h"

#include <string>
#include <vector>

namespace testsupport {

struct TestImage {
    u32 width = 0;
    u32 height = 0;
    std::vector<u32> pixels;  // a << 24 | r << 16 | g << 8 | b, top row first
    u32 At(u32 x, u32 y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Every pixel different where the size allows, alpha varied when `alpha`,
// else 0xFF.
TestImage PatternImage(u32 width, u32 height, bool alpha);
// At most `colours` distinct opaque colours, for palette files.
TestImage FewColourImage(u32 width, u32 height, u32 colours);

// Little-endian patches of a built file, for damaged variants.
void PutLe16(std::string* file, size_t at, u16 value);
void PutLe32(std::string* file, size_t at, u32 value);

enum class BmpKind {
    Rgb24,
    Rgb32,         // plain 32 bits: the fourth byte is written as the pixel's alpha
    Rgb16,         // 5-5-5
    BitFields565,  // 16 bits with masks after a 40-byte header
    V5Argb32,      // 124-byte header with an alpha mask
    Palette1,
    Palette4,
    Palette8,
    Rle8,
    Rle4,
    Core24,  // 12-byte OS/2 header
};
// `topDown` stores rows top row first (a negative height).
std::string WriteBmp(const TestImage& image, BmpKind kind, bool topDown = false);

struct TgaOptions {
    u8 type = 2;           // 1 colour-mapped, 2 true-colour, 3 grey; +8 run-length packed
    u8 bits = 32;          // pixel bits (8 for mapped and grey; 16 grey = grey + alpha)
    u8 attributeBits = 8;  // low four bits of the descriptor
    u8 mapEntryBits = 24;  // colour-map entry size for type 1
    bool topDown = false;
    bool rightToLeft = false;
    u8 idLength = 0;
};
std::string WriteTga(const TestImage& image, const TgaOptions& options);

// DDS header with the given pixel format, followed by `payload` as the first surface.
struct DdsFormat {
    u32 flags = 0x41;  // RGB | alpha pixels
    u32 fourCc = 0;
    u32 bits = 32;
    u32 masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
};
std::string WriteDds(u32 width, u32 height, const DdsFormat& format, const std::string& payload);
// The picture stored uncompressed in `format` (bits 8, 16, 24 or 32, with its masks).
std::string WriteDdsPixels(const TestImage& image, const DdsFormat& format);
constexpr u32 DdsFourCc(const char (&s)[5]) {
    return static_cast<u32>(static_cast<u8>(s[0])) | static_cast<u32>(static_cast<u8>(s[1])) << 8 |
           static_cast<u32>(static_cast<u8>(s[2])) << 16 | static_cast<u32>(static_cast<u8>(s[3])) << 24;
}

enum class PngKind { Rgba, Rgb, Grey, GreyAlpha, Palette, PaletteTransparent, Grey1 };
struct PngOptions {
    PngKind kind = PngKind::Rgba;
    int depth = 8;  // 16 allowed for the direct colour kinds
    bool interlace = false;
};
// Through libpng; palette kinds need a picture of at most 256 colours.
std::string WritePng(const TestImage& image, const PngOptions& options);

struct JpegOptions {
    int quality = 95;
    bool grey = false;
    bool progressive = false;
};
// Through libjpeg; alpha is dropped.
std::string WriteJpeg(const TestImage& image, const JpegOptions& options);

}  // namespace testsupport
