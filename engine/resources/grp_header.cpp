#include "engine/resources/grp_header.h"

namespace {

void PutU16(u8* p, u16 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}

void PutU32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

}  // namespace

int ReadGrpHeader(const u8* data, size_t size, GrpHeader* header) {
    if (!data || !header || size < kGrpHeaderSize) return 0;
    header->reserved = data[0];
    header->compression = data[1];
    header->width = GrpReadU16(data + 2);
    header->height = GrpReadU16(data + 4);
    header->bits = GrpReadU16(data + 6);
    header->x0 = GrpReadU16(data + 8);
    header->x1 = GrpReadU16(data + 10);
    header->y0 = GrpReadU16(data + 12);
    header->y1 = GrpReadU16(data + 14);
    header->alphaSize = GrpReadU32(data + 16);
    for (int i = 0; i < kGrpColourPlanes; ++i) header->planeSize[i] = GrpReadU32(data + 20 + 4 * i);
    return 1;
}

void WriteGrpHeader(const GrpHeader& header, u8* out) {
    out[0] = header.reserved;
    out[1] = header.compression;
    PutU16(out + 2, header.width);
    PutU16(out + 4, header.height);
    PutU16(out + 6, header.bits);
    PutU16(out + 8, header.x0);
    PutU16(out + 10, header.x1);
    PutU16(out + 12, header.y0);
    PutU16(out + 14, header.y1);
    PutU32(out + 16, header.alphaSize);
    for (int i = 0; i < kGrpColourPlanes; ++i) PutU32(out + 20 + 4 * i, header.planeSize[i]);
}

bool IsGrpPicture(u8 compression) {
    switch (compression) {
    case GRP_PLANE_RLE:
    case GRP_RLE_2:
    case GRP_RLE_3:
    case GRP_HUFFMAN_RLE:
    case GRP_HUFFMAN_LZ:
        return true;
    default:
        return false;
    }
}
