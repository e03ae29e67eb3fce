/*
 * Converts rows of pixels between their stored formats and A8R8G8B8, the common form in the
 * middle, and answers size and kind questions about formats. The 16-bit formats are handled byte
 * by byte, low byte first, while the 32-bit ones are copied in memory order. Unsupported formats
 * are not reported as errors, so callers check the format beforehand if it matters.
 */
#include "host/gpu/pixel_format.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host::gpu {
namespace {

// Repeating the high bits makes the range reach both ends: 31 becomes 248 | 7 = 255 and 0 stays 0,
// where a plain shift would stop at 248.
u32 Widen5(u32 v) { return (v << 3) | (v >> 2); }
u32 Widen6(u32 v) { return (v << 2) | (v >> 4); }

}  // namespace

// Surface creation relies on the 0 to refuse a format without a size.
u32 BytesPerPixel(Format format) {
    switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8: return 4;
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::D16: return 2;
        case Format::Unknown: break;
    }
    return 0;
}

// D16 has a pixel size but is depth, so a nonzero BytesPerPixel does not imply a colour format.
bool IsColourFormat(Format format) {
    return format == Format::A8R8G8B8 || format == Format::X8R8G8B8 || format == Format::R5G6B5 ||
           format == Format::X1R5G5B5;
}

void ReadPixels(Format format, const u8* src, u32* out, int count) {
    switch (format) {
        case Format::A8R8G8B8: std::memcpy(out, src, size_t(count) * 4); return;
        case Format::X8R8G8B8:
            std::memcpy(out, src, size_t(count) * 4);
            // The stored top byte may hold anything, so it is overwritten to make the pixel
            // opaque.
            for (int i = 0; i < count; ++i) out[i] |= 0xFF000000u;
            return;
        case Format::R5G6B5:
            for (int i = 0; i < count; ++i) {
                u32 v = u32(src[2 * i]) | (u32(src[2 * i + 1]) << 8);
                // Red needs no mask, as v has only 16 bits: 0xF800 gives 31 for red and reads as
                // 0xFFFF0000.
                out[i] = 0xFF000000u | (Widen5(v >> 11) << 16) | (Widen6((v >> 5) & 0x3F) << 8) | Widen5(v & 0x1F);
            }
            return;
        case Format::X1R5G5B5:
            for (int i = 0; i < count; ++i) {
                u32 v = u32(src[2 * i]) | (u32(src[2 * i + 1]) << 8);
                out[i] =
                    0xFF000000u | (Widen5((v >> 10) & 0x1F) << 16) | (Widen5((v >> 5) & 0x1F) << 8) | Widen5(v & 0x1F);
            }
            return;
        case Format::D16:
        case Format::Unknown: break;
    }
    // Depth and unknown formats give zeros, so the output is never left unset; WritePixels leaves
    // its output untouched for them instead.
    std::memset(out, 0, size_t(count) * 4);
}

void WritePixels(Format format, const u32* src, u8* out, int count) {
    switch (format) {
        case Format::A8R8G8B8: std::memcpy(out, src, size_t(count) * 4); return;
        case Format::X8R8G8B8:
            for (int i = 0; i < count; ++i) {
                u32 v = src[i] | 0xFF000000u;
                // Copied through memcpy because out is a byte pointer with no promise of 4-byte
                // alignment.
                std::memcpy(out + 4 * i, &v, 4);
            }
            return;
        case Format::R5G6B5:
            for (int i = 0; i < count; ++i) {
                u32 c = src[i];
                // Each shift keeps a channel's top bits. 0xFF8040C0 gives 16, 16 and 24, packed as
                // 0x8218; reading that back yields 0xFF8441C6, so a round trip is not exact.
                u32 v = (((c >> 19) & 0x1F) << 11) | (((c >> 10) & 0x3F) << 5) | ((c >> 3) & 0x1F);
                out[2 * i] = u8(v);
                out[2 * i + 1] = u8(v >> 8);
            }
            return;
        case Format::X1R5G5B5:
            for (int i = 0; i < count; ++i) {
                u32 c = src[i];
                u32 v = (((c >> 19) & 0x1F) << 10) | (((c >> 11) & 0x1F) << 5) | ((c >> 3) & 0x1F);
                out[2 * i] = u8(v);
                out[2 * i + 1] = u8(v >> 8);
            }
            return;
        case Format::D16:
        case Format::Unknown: break;
    }
}

void Fill32(u32* p, size_t n, u32 v) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i x = _mm_set1_epi32(static_cast<int>(v));
    // Sixteen values per round with unaligned stores, so p needs no 16-byte alignment. For n = 37
    // two rounds write 32 and the plain loop the last 5; without SSE2 that loop does everything.
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 12), x);
    }
#endif
    for (; i < n; ++i) p[i] = v;
}

}  // namespace host::gpu
