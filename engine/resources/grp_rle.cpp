/*
 * Expands two run-length codings that share their control groups but differ in output. DecodeRle
 * fills a contiguous buffer and rejects a group that would pass the output size. DecodePlaneRle
 * writes one byte of each 32-bit pixel and shortens such a group at the pixel limit instead; with
 * null pixels it walks the stream the same way without writing.
 */
#include "engine/resources/grp_rle.h"

#include "host/sys/byte_codec.h"

#include <bit>
#include <cstring>

// Channel bytes are addressed by their place in memory.
static_assert(std::endian::native == std::endian::little);

i64 DecodeRle(const u8* block, size_t blockSize, u8* out, size_t outCapacity) {
    if (!block || blockSize < kGrpRleHeaderSize) return -1;
    host::sys::ByteReader head(block, kGrpRleHeaderSize);
    const u32 outSize = head.U32();
    const u32 payload = head.U32();
    if (payload > blockSize - kGrpRleHeaderSize) return -1;
    if (!out) return outSize;
    if (outSize > outCapacity) return -1;

    const u8* in = block + kGrpRleHeaderSize;
    size_t i = 0;
    size_t o = 0;
    while (i < payload) {
        const u8 v = in[i];
        const size_t n = v & 0x7F;
        // o never exceeds outSize, so the subtraction cannot wrap; the one check covers both the
        // fill and the copy below.
        if (n > outSize - o) return -1;
        if (v & 0x80) {
            if (payload - i < 2) return -1;
            std::memset(out + o, in[i + 1], n);
            i += 2;
        } else {
            if (payload - i - 1 < n) return -1;
            std::memcpy(out + o, in + i + 1, n);
            i += n + 1;
        }
        o += n;
    }
    std::memset(out + o, 0, outSize - o);
    return outSize;
}

int DecodePlaneRle(u32* pixels, const u8* stream, int channel, size_t streamLength, iptr_t rowStep, u32 rowWidth,
                   u32 pixelLimit) {
    if (!stream || channel < 0 || channel > 3) return 0;
    // With a row width of 0 each chunk would be empty and the inner loop would never end.
    if (rowWidth == 0) pixelLimit = 0;
    u8* pos = pixels ? reinterpret_cast<u8*>(pixels) + channel : nullptr;
    u32 column = 0;
    u32 written = 0;
    size_t i = 0;
    while (written < pixelLimit && i < streamLength) {
        const u8 v = stream[i];
        u32 n = v & 0x7F;
        const u8* literals = nullptr;
        u8 value = 0;
        if (v & 0x80) {
            if (streamLength - i < 2) return 0;
            value = stream[i + 1];
            i += 2;
        } else {
            if (streamLength - i - 1 < n) return 0;
            literals = stream + i + 1;
            i += n + 1;
        }
        // A run may not carry the write past the region's last pixel.
        if (n > pixelLimit - written) n = pixelLimit - written;
        // Counted before the null test, so a check-only pass stops at the same group as a real
        // one.
        written += n;
        if (!pos) continue;
        while (n > 0) {
            // A group may span rows: with rowWidth 4, a run of 6 from column 0 writes 4 pixels,
            // steps, writes 2 and leaves column at 2.
            if (column == rowWidth) {
                // Stepped only when another pixel follows, so the position never
                // points above the region's top row.
                pos += rowStep * 4;
                column = 0;
            }
            u32 chunk = rowWidth - column;
            if (chunk > n) chunk = n;
            if (literals) {
                // Steps by whole pixels, so the other three channel bytes keep their values.
                for (u32 k = 0; k < chunk; ++k) pos[4 * k] = literals[k];
                literals += chunk;
            } else {
                for (u32 k = 0; k < chunk; ++k) pos[4 * k] = value;
            }
            pos += 4 * chunk;
            column += chunk;
            n -= chunk;
        }
    }
    return 1;
}
