// Type 2 stores each plane in square tiles; the 28-byte trailer after the last
// plane says how, and the same trailer serves every plane of the picture.
#pragma once
#include "host/sys/types.h"

constexpr size_t kGrpTileTrailerSize = 28;

struct GrpTileTrailer {
    i32 tileSize = 0;
    i32 unused1 = 0;
    i32 partialColumn = 0;  // not 0: a strip narrower than a tile on the right
    i32 partialColumnWidth = 0;
    i32 unused2 = 0;
    i32 partialRow = 0;  // not 0: a strip lower than a tile after the last tile row
    i32 partialRowHeight = 0;
};

// The trailer's byte layout (host/sys/byte_codec.h): the seven values in order.
template <class Io>
void Fields(Io& io, GrpTileTrailer& trailer);

// 0 when fewer than 28 bytes are there.
int ReadGrpTileTrailer(const u8* data, size_t size, GrpTileTrailer* trailer);
void WriteGrpTileTrailer(const GrpTileTrailer& trailer, u8* out);

// Rearranges a plane of width x height bytes (planeSize may be larger) from tile
// order into row order, in place: per tile row the full tiles left to right, then
// the partial column; the partial row last. Parts the tiles do not cover become 0.
// Returns 0, changing nothing, when the tile size is 0 or less, the partial strips
// would not fit beside the tiles, the plane is smaller than width x height, or the
// scratch plane cannot be allocated.
int RearrangeTiles(u8* plane, size_t planeSize, u32 width, u32 height, const GrpTileTrailer& trailer);
