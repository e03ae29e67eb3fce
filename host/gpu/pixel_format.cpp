#include "host/gpu/pixel_format.h"

#include <cstring>

namespace host::gpu {
namespace {

u32 Widen5(u32 v) { return (v << 3) | (v >> 2); }
u32 Widen6(u32 v) { return (v << 2) | (v >> 4); }

}  // namespace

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

bool IsColourFormat(Format format) {
    return format == Format::A8R8G8B8 || format == Format::X8R8G8B8 || format == Format::R5G6B5 ||
           format == Format::X1R5G5B5;
}

void ReadPixels(Format format, const u8* src, u32* out, int count) {
    switch (format) {
    case Format::A8R8G8B8: std::memcpy(out, src, size_t(count) * 4); return;
    case Format::X8R8G8B8:
        std::memcpy(out, src, size_t(count) * 4);
        for (int i = 0; i < count; ++i) out[i] |= 0xFF000000u;
        return;
    case Format::R5G6B5:
        for (int i = 0; i < count; ++i) {
            u32 v = u32(src[2 * i]) | (u32(src[2 * i + 1]) << 8);
            out[i] = 0xFF000000u | (Widen5(v >> 11) << 16) | (Widen6((v >> 5) & 0x3F) << 8) | Widen5(v & 0x1F);
        }
        return;
    case Format::X1R5G5B5:
        for (int i = 0; i < count; ++i) {
            u32 v = u32(src[2 * i]) | (u32(src[2 * i + 1]) << 8);
            out[i] = 0xFF000000u | (Widen5((v >> 10) & 0x1F) << 16) | (Widen5((v >> 5) & 0x1F) << 8) |
                     Widen5(v & 0x1F);
        }
        return;
    case Format::D16:
    case Format::Unknown: break;
    }
    std::memset(out, 0, size_t(count) * 4);
}

void WritePixels(Format format, const u32* src, u8* out, int count) {
    switch (format) {
    case Format::A8R8G8B8: std::memcpy(out, src, size_t(count) * 4); return;
    case Format::X8R8G8B8:
        for (int i = 0; i < count; ++i) {
            u32 v = src[i] | 0xFF000000u;
            std::memcpy(out + 4 * i, &v, 4);
        }
        return;
    case Format::R5G6B5:
        for (int i = 0; i < count; ++i) {
            u32 c = src[i];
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

}  // namespace host::gpu
