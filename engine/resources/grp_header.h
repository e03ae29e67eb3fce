// The 32-byte header that starts every GRP picture, and every 8-bit rule mask,
// which shares it with a type byte of its own.
#pragma once
#include "host/sys/types.h"

enum GrpCompression : u8 {
    GRP_PLANE_RLE = 1,
    GRP_RLE_2 = 2,
    GRP_RLE_3 = 3,
    GRP_HUFFMAN_RLE = 0xA1,
    GRP_HUFFMAN_LZ = 0xA2,
    GRP_MASK = 0xFE,
};

constexpr size_t kGrpHeaderSize = 32;

// Planes in file order after the alpha plane: red, green, blue.
constexpr int kGrpColourPlanes = 3;

struct GrpHeader {
    u8 reserved = 0;
    u8 compression = 0;
    u16 width = 0;
    u16 height = 0;
    u16 bits = 0;  // 32 with transparency; only the texture loader looks at it
    // The stored region; rows are counted upwards from the bottom edge.
    u16 x0 = 0;
    u16 x1 = 0;
    u16 y0 = 0;
    u16 y1 = 0;
    u32 alphaSize = 0;  // 0: no alpha plane
    u32 planeSize[kGrpColourPlanes] = {};
};

// The header's byte layout (host/sys/byte_codec.h), in the order above.
template <class Io>
void Fields(Io& io, GrpHeader& header);

// Parses the header from the start of data. 0 when fewer than 32 bytes are there.
int ReadGrpHeader(const u8* data, size_t size, GrpHeader* header);
// Writes the 32 header bytes (little-endian) to out.
void WriteGrpHeader(const GrpHeader& header, u8* out);

// True for the five picture types; a rule mask or any other byte is not a picture.
bool IsGrpPicture(u8 compression);
