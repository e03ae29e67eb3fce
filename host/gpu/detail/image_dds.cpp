// DDS files: the top level of the first surface, uncompressed (RGB, luminance
// or alpha-only pixels described by bit masks) or block-compressed DXT1 to DXT5.
// Premultiplied DXT2 and DXT4 are read as DXT3 and DXT5. Files with the
// extended header are refused.
#include "host/gpu/detail/image_decode.h"
#include "host/gpu/detail/image_pixels.h"

#include <cstring>

namespace host::gpu {
namespace {

using image::MaskChannel;
using sys::ByteReader;

constexpr size_t kMagicSize = 4;
constexpr u32 kHeaderSize = 124;
constexpr u32 kPixelFormatSize = 32;
// Pixels start at byte 128. DecodeDds turns shorter input away first, so `size - kDataOffset` in
// both pixel decoders cannot wrap.
constexpr size_t kDataOffset = kMagicSize + kHeaderSize;

// Pixel-format flags.
constexpr u32 kAlphaPixels = 0x1;
constexpr u32 kAlphaOnly = 0x2;
constexpr u32 kFourCc = 0x4;
constexpr u32 kRgb = 0x40;
constexpr u32 kLuminance = 0x20000;

// The block formats by the last character of their four-character code.
enum BlockFormat : char { kDxt1 = '1', kDxt2 = '2', kDxt3 = '3', kDxt4 = '4', kDxt5 = '5' };

struct DdsHeader {
    char magic[4];
    u32 size;
    u32 height, width;
    u32 formatSize;
    u32 formatFlags;
    char fourCc[4];
    u32 bitCount;
    u32 masks[4];  // red, green, blue, alpha
};

// The caller must have checked that the whole 128 bytes are there. In the file the height comes
// before the width, and the last 20 bytes of the header, after the masks, are left unread.
DdsHeader ReadHeader(const u8* data, size_t size) {
    ByteReader in(data, size);
    DdsHeader h;
    in.Bytes(h.magic, sizeof h.magic);
    h.size = in.U32();
    in.Skip(4);  // flags
    h.height = in.U32();
    h.width = in.U32();
    in.Skip(3 * 4 + 11 * 4);  // pitch, depth, mipmap count, reserved
    h.formatSize = in.U32();
    h.formatFlags = in.U32();
    in.Bytes(h.fourCc, sizeof h.fourCc);
    h.bitCount = in.U32();
    for (u32& mask : h.masks) mask = in.U32();
    return h;
}

// Fills the missing low bits of each channel with its own top bits, so full scale stays full: a
// 5-bit 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
void Expand565(u32 c, u32* r, u32* g, u32* b) {
    *r = (c >> 11 & 0x1F) << 3 | (c >> 13 & 0x07);
    *g = (c >> 5 & 0x3F) << 2 | (c >> 9 & 0x03);
    *b = (c & 0x1F) << 3 | (c >> 2 & 0x07);
}

// The four colours of a colour block from its two end points. `dxt1` allows the
// three-colour mode with transparent black that DXT1 selects when the first
// colour is not above the second.
void BlockColours(u32 c0, u32 c1, bool dxt1, u32 colours[4]) {
    u32 r0, g0, b0, r1, g1, b1;
    Expand565(c0, &r0, &g0, &b0);
    Expand565(c1, &r1, &g1, &b1);
    colours[0] = image::Pack(0xFF, r0, g0, b0);
    colours[1] = image::Pack(0xFF, r1, g1, b1);
    // Without `dxt1` the order of the end points does not matter and there are always four opaque
    // colours. Divisions round down: reds of 255 and 0 give 170 and 85 in between.
    if (!dxt1 || c0 > c1) {
        colours[2] = image::Pack(0xFF, (2 * r0 + r1) / 3, (2 * g0 + g1) / 3, (2 * b0 + b1) / 3);
        colours[3] = image::Pack(0xFF, (r0 + 2 * r1) / 3, (g0 + 2 * g1) / 3, (b0 + 2 * b1) / 3);
    } else {
        colours[2] = image::Pack(0xFF, (r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2);
        // Alpha is zero as well as the colour, which is how a DXT1 texel becomes transparent.
        colours[3] = 0;
    }
}

// Decodes one 4 x 4 block into `texels` (row-major, alpha already in place for
// DXT3 and DXT5).
void DecodeBlock(const u8* block, BlockFormat format, u32 texels[16]) {
    // Filled only for the formats with an alpha half. For DXT1 it stays unset, so the final loop
    // must not read it then.
    u32 alphas[16];
    const u8* colour = block;
    bool dxt1 = format == kDxt1;
    if (!dxt1) {
        colour = block + 8;
        if (format == kDxt3 || format == kDxt2) {
            for (int i = 0; i < 16; ++i) {
                // Two texels share a byte, the low half first: texel 5 is the high half of byte 2.
                // Multiplying by 17 stretches 0..15 to exactly 0..255.
                u32 nibble = block[i / 2] >> ((i & 1) * 4) & 0xF;
                alphas[i] = nibble * 17;
            }
        } else {
            u32 a[8];
            a[0] = block[0];
            a[1] = block[1];
            // The order of the two end points selects the table. With 255 and 0 there are six
            // steps between them, from 218 down to 36; with 0 and 255 there are four, 51 to 204,
            // and the last two entries are fixed at 0 and 255.
            if (a[0] > a[1]) {
                for (int k = 1; k <= 6; ++k) a[k + 1] = ((7 - k) * a[0] + k * a[1]) / 7;
            } else {
                for (int k = 1; k <= 4; ++k) a[k + 1] = ((5 - k) * a[0] + k * a[1]) / 5;
                a[6] = 0;
                a[7] = 255;
            }
            // The 3-bit indices cross byte boundaries (texel 2 takes bits 6 to 8), so all 48 bits
            // are gathered into one number before shifting.
            const u64 bits = ByteReader(block + 2, 6).Uint(6);
            for (int i = 0; i < 16; ++i) alphas[i] = a[bits >> (3 * i) & 7];
        }
    }
    ByteReader in(colour, 8);
    const u32 c0 = in.U16(), c1 = in.U16();
    const u32 indices = in.U32();
    u32 colours[4];
    BlockColours(c0, c1, dxt1, colours);
    for (int i = 0; i < 16; ++i) {
        u32 c = colours[indices >> (2 * i) & 3];
        // DXT1 keeps the alpha chosen with the colour; the other formats replace it with the value
        // decoded from the first half of the block.
        texels[i] = dxt1 ? c : (c & 0x00FFFFFF) | alphas[i] << 24;
    }
}

bool DecodeBlocks(const u8* data, size_t size, u32 width, u32 height, BlockFormat format, DecodedImage* out) {
    const size_t blockBytes = format == kDxt1 ? 8 : 16;
    // Rounded up, because a partly used block is still stored whole: a width of 5 takes 2 blocks.
    const size_t across = (width + 3) / 4, down = (height + 3) / 4;
    // Dividing the available bytes avoids a product of file-supplied sizes, and a short file is
    // refused before the output is allocated. Data after the top level is ignored.
    if ((size - kDataOffset) / blockBytes / across < down) return false;
    if (!image::AllocateImage(out, width, height, 0)) return false;
    const u8* p = data + kDataOffset;
    u32 texels[16];
    for (size_t by = 0; by < down; ++by)
        for (size_t bx = 0; bx < across; ++bx, p += blockBytes) {
            DecodeBlock(p, format, texels);
            for (u32 ty = 0; ty < 4; ++ty) {
                size_t y = by * 4 + ty;
                if (y >= height) break;
                for (u32 tx = 0; tx < 4; ++tx) {
                    size_t x = bx * 4 + tx;
                    // Texels beyond the right edge are dropped: at width 6 the second block
                    // supplies only columns 4 and 5.
                    if (x < width) out->pixels[y * width + x] = texels[ty * 4 + tx];
                }
            }
        }
    return true;
}

bool DecodeMasked(const u8* data, size_t size, u32 width, u32 height, u32 flags, u32 bitCount, const u32 masks[4],
                  DecodedImage* out) {
    // Whole-byte pixels only, which also keeps `pitch` above zero for the division below.
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    const u32 bytes = bitCount / 8;
    const size_t pitch = static_cast<size_t>(width) * bytes;
    if ((size - kDataOffset) / pitch < height) return false;
    MaskChannel r, g, b, a;
    bool grey = false;
    if (flags & kRgb) {
        r = MaskChannel(masks[0]);
        g = MaskChannel(masks[1]);
        b = MaskChannel(masks[2]);
        // One or two empty masks are accepted; such a channel extracts as 0.
        if (!r.present() && !g.present() && !b.present()) return false;
    } else if (flags & kLuminance) {
        r = MaskChannel(masks[0]);
        if (!r.present()) return false;
        grey = true;
    } else if (!(flags & kAlphaOnly)) {
        return false;
    }
    bool hasAlpha = flags & (kAlphaPixels | kAlphaOnly);
    if (hasAlpha) {
        a = MaskChannel(masks[3]);
        // An alpha flag with an empty mask counts as no alpha, so the pixels come out opaque.
        if (!a.present()) hasAlpha = false;
    }
    // Alpha-only pixels have nothing else to read, so here an empty mask is an error. With a mask
    // they decode to black with the extracted alpha.
    if ((flags & kAlphaOnly) && !(flags & (kRgb | kLuminance)) && !hasAlpha) return false;
    if (!image::AllocateImage(out, width, height, 0)) return false;
    for (u32 y = 0; y < height; ++y) {
        ByteReader row(data + kDataOffset + y * pitch, pitch);
        u32* dst = out->pixels.data() + static_cast<size_t>(y) * width;
        for (u32 x = 0; x < width; ++x) {
            const u32 word = static_cast<u32>(row.Uint(bytes));
            u32 alpha = hasAlpha ? a.Extract(word) : 0xFF;
            if (grey) {
                u32 v = r.Extract(word);
                dst[x] = image::Pack(alpha, v, v, v);
            } else {
                dst[x] = image::Pack(alpha, r.Extract(word), g.Extract(word), b.Extract(word));
            }
        }
    }
    return true;
}

}  // namespace

bool DecodeDds(const u8* data, size_t size, DecodedImage* out) {
    if (!out) return false;
    image::ClearImage(out);
    if (!data || size < kDataOffset) return false;
    const DdsHeader h = ReadHeader(data, size);
    if (std::memcmp(h.magic, "DDS ", 4) != 0) return false;
    if (h.size != kHeaderSize || h.formatSize != kPixelFormatSize) return false;
    // Zero sides must be refused here, since both decoders divide by a value derived from the
    // width.
    if (h.width == 0 || h.height == 0 || h.width > kMaxImageSide || h.height > kMaxImageSide) return false;
    bool ok;
    if (h.formatFlags & kFourCc) {
        // The block-format flag wins over the mask flags. The range test on the last character
        // makes the cast to BlockFormat below valid.
        const char variant = h.fourCc[3];
        if (std::memcmp(h.fourCc, "DXT", 3) != 0 || variant < kDxt1 || variant > kDxt5) return false;
        ok = DecodeBlocks(data, size, h.width, h.height, static_cast<BlockFormat>(variant), out);
    } else {
        ok = DecodeMasked(data, size, h.width, h.height, h.formatFlags, h.bitCount, h.masks, out);
    }
    if (!ok) image::ClearImage(out);
    return ok;
}

}  // namespace host::gpu
