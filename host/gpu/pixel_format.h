// Sizes of the pixel formats and conversions between them and A8R8G8B8.
#pragma once
#include "host/gpu/types.h"

namespace host::gpu {

// 0 for Unknown.
u32 BytesPerPixel(Format format);
// A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5: the formats a texture, a render
// target or a back buffer can have.
bool IsColourFormat(Format format);

// `count` pixels of `format` as A8R8G8B8; formats without alpha read as 255.
// 5- and 6-bit channels are widened by repeating their high bits.
void ReadPixels(Format format, const u8* src, u32* out, int count);
// `count` A8R8G8B8 values written in `format` (channels truncated to its bits;
// X8R8G8B8 stores alpha 255, X1R5G5B5 a clear top bit).
void WritePixels(Format format, const u32* src, u8* out, int count);

// n copies of v, with wide stores.
void Fill32(u32* p, size_t n, u32 v);

}  // namespace host::gpu
