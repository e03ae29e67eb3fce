// Stands in for creating textures from image files: BMP, TGA, DDS, PNG and JPEG
// bytes become 32-bit A8R8G8B8 pixels at the file's own size. Every pixel
// operation of the engine assumes that one format, so nothing else is returned:
// files without alpha get alpha 0xFF, palettes and 16-bit pixels are expanded,
// block-compressed DDS is decoded.
//
// Image files are outside input: every field is checked, nothing is read past
// the end of the buffer, and sizes are capped before anything is allocated.
#pragma once
#include "host/sys/types.h"

#include <vector>

namespace host::gpu {

// Largest width or height accepted from a file.
constexpr u32 kMaxImageSide = 16384;

struct DecodedImage {
    u32 width = 0;
    u32 height = 0;
    std::vector<u32> pixels;  // width * height values (a << 24 | r << 16 | g << 8 | b), top row first
};

enum class ImageFormat { Unknown, Bmp, Tga, Dds, Png, Jpeg };

// The format from the first bytes. TGA has no signature: any data that is none
// of the others and whose header looks like a TGA header counts as one.
ImageFormat SniffImageFormat(const u8* data, size_t size);

// Decodes whatever SniffImageFormat finds. On failure returns false and leaves
// *out empty (0 x 0, no pixels).
bool DecodeImageFile(const u8* data, size_t size, DecodedImage* out);

// One format each, with the same contract.
bool DecodeBmp(const u8* data, size_t size, DecodedImage* out);
bool DecodeTga(const u8* data, size_t size, DecodedImage* out);
bool DecodeDds(const u8* data, size_t size, DecodedImage* out);
bool DecodePng(const u8* data, size_t size, DecodedImage* out);
bool DecodeJpeg(const u8* data, size_t size, DecodedImage* out);

}  // namespace host::gpu
