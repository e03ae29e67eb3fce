/*
 * Maps the picture header to and from its stored bytes through one field list, so reading and
 * writing share the same order and widths, and tells picture types from other type bytes.
 */
#include "engine/resources/grp_header.h"

#include "host/sys/byte_codec.h"

// The widths must add up to kGrpHeaderSize: two single bytes, seven 16-bit and four 32-bit values
// make 2 + 14 + 16 = 32.
template <class Io>
void Fields(Io& io, GrpHeader& header) {
    io.U8(header.reserved);
    io.U8(header.compression);
    io.U16(header.width);
    io.U16(header.height);
    io.U16(header.bits);
    io.U16(header.x0);
    io.U16(header.x1);
    io.U16(header.y0);
    io.U16(header.y1);
    io.U32(header.alphaSize);
    for (u32& size : header.planeSize) io.U32(size);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, GrpHeader);

int ReadGrpHeader(const u8* data, size_t size, GrpHeader* header) {
    if (!data || !header || size < kGrpHeaderSize) return 0;
    return host::sys::ReadRecord(data, kGrpHeaderSize, header) ? 1 : 0;
}

void WriteGrpHeader(const GrpHeader& header, u8* out) { host::sys::WriteRecord(header, out, kGrpHeaderSize); }

bool IsGrpPicture(u8 compression) {
    switch (compression) {
        case GRP_PLANE_RLE:
        case GRP_RLE_2:
        case GRP_RLE_3:
        case GRP_HUFFMAN_RLE:
        case GRP_HUFFMAN_LZ: return true;
        default: return false;
    }
}
