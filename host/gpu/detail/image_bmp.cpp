// BMP files: the OS/2 core header and the Windows headers up to version 5,
// palettes of 1, 4 and 8 bits, RLE8 and RLE4, 16 and 32 bits with or without
// bit fields, 24 bits. Alpha comes only from an explicit alpha mask.
#include "host/gpu/detail/image_decode.h"
#include "host/gpu/detail/image_pixels.h"

namespace host::gpu {
namespace {

using image::MaskChannel;
using sys::ByteReader;

constexpr size_t kFileHeaderSize = 14;
constexpr u32 kCoreHeaderSize = 12;
constexpr u32 kInfoHeaderSize = 40;
constexpr u32 kMaxInfoHeaderSize = 124;
constexpr u32 kMaxPaletteEntries = 256;
constexpr u32 kOpaqueBlack = 0xFF000000;

enum Compression : u32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct BmpLayout {
    u32 width = 0;
    u32 height = 0;
    bool topDown = false;
    u32 bits = 0;
    u32 compression = kRgb;
    MaskChannel r, g, b, a;
    u32 palette[kMaxPaletteEntries] = {};
    u32 paletteCount = 0;
    size_t pixelOffset = 0;
};

// Reads both headers, the masks and the palette. False for anything the
// decoder cannot represent or that runs past the end of the file.
bool ReadLayout(const u8* data, size_t size, BmpLayout* L) {
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return false;
    ByteReader in(data, size);
    in.Skip(10);
    const u32 offset = in.U32();
    const u32 headerSize = in.U32();
    bool core = headerSize == kCoreHeaderSize;
    if (!core && (headerSize < kInfoHeaderSize || headerSize > kMaxInfoHeaderSize)) return false;
    if (size - kFileHeaderSize < headerSize) return false;

    // Longer headers hold the bit-field masks themselves (alpha from 56 bytes on).
    const u32 masksInHeader = core                                 ? 0
                              : headerSize >= kInfoHeaderSize + 16 ? 4
                              : headerSize >= kInfoHeaderSize + 12 ? 3
                                                                   : 0;
    i64 width, height;
    u32 used = 0;
    u32 masks[4] = {0, 0, 0, 0};
    if (core) {
        width = in.U16();
        height = in.U16();
        in.Skip(2);  // planes
        L->bits = in.U16();
        L->compression = kRgb;
    } else {
        width = in.I32();
        height = in.I32();
        in.Skip(2);  // planes
        L->bits = in.U16();
        L->compression = in.U32();
        in.Skip(12);  // image size and resolution
        used = in.U32();
        in.Skip(4);  // important colours
        for (u32 i = 0; i < masksInHeader; ++i) masks[i] = in.U32();
    }
    L->topDown = height < 0;
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    L->width = static_cast<u32>(width);
    L->height = static_cast<u32>(height);

    switch (L->bits) {
        case 1:
        case 4:
        case 8:
            if (L->compression == kRle8 && L->bits != 8) return false;
            if (L->compression == kRle4 && L->bits != 4) return false;
            if (L->compression != kRgb && L->compression != kRle8 && L->compression != kRle4) return false;
            break;
        case 16:
        case 32:
            if (L->compression != kRgb && L->compression != kBitFields && L->compression != kAlphaBitFields)
                return false;
            break;
        case 24:
            if (L->compression != kRgb) return false;
            break;
        default: return false;
    }
    // Compressed pictures are stored bottom-up only.
    if (L->topDown && (L->compression == kRle8 || L->compression == kRle4)) return false;

    size_t cursor = kFileHeaderSize + headerSize;
    if (L->compression == kBitFields || L->compression == kAlphaBitFields) {
        u32 count = L->compression == kAlphaBitFields ? 4 : 3;
        if (masksInHeader) {
            count = masksInHeader;
        } else {
            // After the short header the masks follow it.
            in.Seek(cursor);
            for (u32 i = 0; i < count; ++i) masks[i] = in.U32();
            if (!in.ok()) return false;
            cursor += 4 * count;
        }
        if (!masks[0] && !masks[1] && !masks[2]) return false;
        L->r = MaskChannel(masks[0]);
        L->g = MaskChannel(masks[1]);
        L->b = MaskChannel(masks[2]);
        if (count == 4) L->a = MaskChannel(masks[3]);
    } else if (L->bits == 16) {
        L->r = MaskChannel(0x7C00);
        L->g = MaskChannel(0x03E0);
        L->b = MaskChannel(0x001F);
    }

    if (L->bits <= 8) {
        u32 entrySize = core ? 3 : 4;
        u32 count = used == 0 || used > (1u << L->bits) ? 1u << L->bits : used;
        // Keep whatever part of the palette the file holds; the pixel offset
        // decides where the pixels are.
        size_t avail = (size - cursor) / entrySize;
        if (count > avail) count = static_cast<u32>(avail);
        for (u32 i = 0; i < count; ++i) {
            const u8* e = data + cursor + static_cast<size_t>(i) * entrySize;
            L->palette[i] = image::Pack(0xFF, e[2], e[1], e[0]);
        }
        L->paletteCount = count;
        cursor += static_cast<size_t>(count) * entrySize;
    }

    L->pixelOffset = offset == 0 ? cursor : offset;
    return L->pixelOffset <= size;
}

u32 PaletteColour(const BmpLayout& L, u32 index) { return index < L.paletteCount ? L.palette[index] : kOpaqueBlack; }

u32 OutputRow(const BmpLayout& L, u32 fileRow) { return L.topDown ? fileRow : L.height - 1 - fileRow; }

bool DecodeRows(const u8* data, size_t size, const BmpLayout& L, DecodedImage* out) {
    size_t stride = (static_cast<size_t>(L.width) * L.bits + 31) / 32 * 4;
    if ((size - L.pixelOffset) / stride < L.height) return false;
    if (!image::AllocateImage(out, L.width, L.height, kOpaqueBlack)) return false;
    for (u32 y = 0; y < L.height; ++y) {
        const u8* row = data + L.pixelOffset + y * stride;
        ByteReader words(row, stride);
        u32* dst = out->pixels.data() + static_cast<size_t>(OutputRow(L, y)) * L.width;
        for (u32 x = 0; x < L.width; ++x) {
            switch (L.bits) {
                case 1: dst[x] = PaletteColour(L, (row[x >> 3] >> (7 - (x & 7))) & 1); break;
                case 4: dst[x] = PaletteColour(L, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
                case 8: dst[x] = PaletteColour(L, row[x]); break;
                case 24: dst[x] = image::Pack(0xFF, row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                case 16:
                case 32: {
                    u32 word = L.bits == 16 ? words.U16() : words.U32();
                    if (L.compression == kRgb && L.bits == 32) {
                        // The fourth byte is reserved in plain 32-bit pictures.
                        dst[x] = 0xFF000000 | (word & 0x00FFFFFF);
                    } else {
                        u32 alpha = L.a.present() ? L.a.Extract(word) : 0xFF;
                        dst[x] = image::Pack(alpha, L.r.Extract(word), L.g.Extract(word), L.b.Extract(word));
                    }
                    break;
                }
            }
        }
    }
    return true;
}

// RLE8 and RLE4: runs, literal runs, end of line, end of picture and skips.
// Pixels the stream never reaches stay opaque black.
bool DecodeRle(const u8* data, size_t size, const BmpLayout& L, DecodedImage* out) {
    if (!image::AllocateImage(out, L.width, L.height, kOpaqueBlack)) return false;
    const bool four = L.compression == kRle4;
    size_t p = L.pixelOffset;
    u32 x = 0, y = 0;
    // Past the right edge pixels are dropped; x stops there so it cannot wrap.
    auto put = [&](u32 index) {
        if (x >= L.width) return;
        if (y < L.height) out->pixels[static_cast<size_t>(OutputRow(L, y)) * L.width + x] = PaletteColour(L, index);
        ++x;
    };
    while (y < L.height) {
        if (size - p < 2) return false;  // a stream without its end marker is damaged
        u32 count = data[p];
        u32 value = data[p + 1];
        p += 2;
        if (count > 0) {
            for (u32 i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // skip right and up
            if (size - p < 2) return false;
            x = x + data[p] > L.width ? L.width : x + data[p];
            y += data[p + 1];
            p += 2;
        } else {  // literal run, padded to a 16-bit boundary
            size_t bytes = four ? (value + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~static_cast<size_t>(1);
            if (size - p < padded) return false;
            for (u32 i = 0; i < value; ++i) {
                u8 b = data[p + (four ? i / 2 : i)];
                put(four ? ((i & 1) ? b & 0xF : b >> 4) : b);
            }
            p += padded;
        }
    }
    return true;
}

}  // namespace

bool DecodeBmp(const u8* data, size_t size, DecodedImage* out) {
    if (!out) return false;
    image::ClearImage(out);
    if (!data) return false;
    BmpLayout layout;
    if (!ReadLayout(data, size, &layout)) return false;
    bool ok = layout.compression == kRle8 || layout.compression == kRle4 ? DecodeRle(data, size, layout, out)
                                                                         : DecodeRows(data, size, layout, out);
    if (!ok) image::ClearImage(out);
    return ok;
}

}  // namespace host::gpu
