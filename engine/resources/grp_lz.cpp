/*
 * Expands escape-coded LZ data in one forward pass: literal runs are found with memchr and copied
 * whole, then each escape yields one escape byte or a copy from output already written. Writes are
 * checked against the header's output size, and that size against the caller's room.
 */
#include "engine/resources/grp_lz.h"

#include "host/sys/byte_codec.h"

#include <cstring>

namespace {

void CopyMatch(u8* dst, size_t distance, size_t length) {
    const u8* src = dst - distance;
    if (distance >= length) {
        std::memcpy(dst, src, length);
        return;
    }
    // Overlapping: every chunk must read only bytes already written.
    size_t i = 0;
    // From distance 8 on, a chunk's source ends before its destination begins: distance 10, length
    // 20 moves 16 bytes in chunks and 4 singly.
    if (distance >= 8) {
        for (; i + 8 <= length; i += 8) std::memcpy(dst + i, src + i, 8);
    }
    for (; i < length; ++i) dst[i] = src[i];
}

}  // namespace

i64 DecodeLz(const u8* block, size_t blockSize, u8* out, size_t outCapacity) {
    if (!block || blockSize < kGrpLzHeaderSize) return -1;
    host::sys::ByteReader head(block, kGrpLzHeaderSize);
    const u32 outSize = head.U32();
    const u32 packed = head.U32();
    const u32 escape = head.U32();
    if (packed > blockSize) return -1;
    if (!out) return outSize;
    if (outSize > outCapacity) return -1;

    const u8* in = block + kGrpLzHeaderSize;
    const u8* end = packed > kGrpLzHeaderSize ? block + packed : in;
    size_t o = 0;
    while (in < end) {
        // Literal bytes up to the next escape move in one copy.
        const u8* stop = end;
        // A larger escape value matches no byte, so everything left is literal.
        if (escape <= 0xFF) {
            const void* hit = std::memchr(in, int(escape), size_t(end - in));
            if (hit) stop = static_cast<const u8*>(hit);
        }
        const size_t run = size_t(stop - in);
        if (run > outSize - o) return -1;
        std::memcpy(out + o, in, run);
        o += run;
        in = stop;
        if (in == end) break;

        if (end - in < 2) return -1;
        const u8 d = in[1];
        if (d == escape) {
            if (o == outSize) return -1;
            out[o++] = u8(escape);
            in += 2;
            continue;
        }
        if (end - in < 3) return -1;
        // Distance codes skip the escape value: with escape 5, d = 4 means 4 and d = 6 means 5.
        const size_t distance = d < escape ? d : d - 1u;
        const size_t length = in[2];
        in += 3;
        if (length == 0) continue;
        if (distance == 0 || distance > o) return -1;
        if (length > outSize - o) return -1;
        CopyMatch(out + o, distance, length);
        o += length;
    }
    std::memset(out + o, 0, outSize - o);
    return outSize;
}
