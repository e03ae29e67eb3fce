/*
 * Turns a plane stored tile by tile into ordinary rows, using the sizes in a small trailer that is
 * read and written through one field list. The source is consumed strictly in sequence while the
 * destination jumps about, so the order of the copy loops is the storage order and must not
 * change. The result is built in a zeroed scratch plane and copied back at the end.
 */
#include "engine/resources/grp_tiles.h"

#include "host/sys/byte_codec.h"

#include <cstdlib>
#include <cstring>

namespace {

// Copies `lines` lines of `length` bytes from src into rows of dst from `row` on,
// at column `column`. Returns the source position after them.
const u8* CopyLines(const u8* src, u8* dst, size_t rowLength, u64 row, u64 column, u64 lines, u64 length) {
    for (u64 k = 0; k < lines; ++k) {
        std::memcpy(dst + (row + k) * rowLength + column, src, length);
        src += length;
    }
    return src;
}

}  // namespace

template <class Io>
void Fields(Io& io, GrpTileTrailer& t) {
    io.I32(t.tileSize);
    io.I32(t.unused1);
    io.I32(t.partialColumn);
    io.I32(t.partialColumnWidth);
    io.I32(t.unused2);
    io.I32(t.partialRow);
    io.I32(t.partialRowHeight);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, GrpTileTrailer);

int ReadGrpTileTrailer(const u8* data, size_t size, GrpTileTrailer* trailer) {
    if (!data || !trailer || size < kGrpTileTrailerSize) return 0;
    return host::sys::ReadRecord(data, kGrpTileTrailerSize, trailer) ? 1 : 0;
}

void WriteGrpTileTrailer(const GrpTileTrailer& trailer, u8* out) {
    host::sys::WriteRecord(trailer, out, kGrpTileTrailerSize);
}

int RearrangeTiles(u8* plane, size_t planeSize, u32 width, u32 height, const GrpTileTrailer& trailer) {
    if (!plane || trailer.tileSize <= 0) return 0;
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
    const u64 n = u64(width) * height;
    if (planeSize < n) return 0;
    const u64 tile = u64(trailer.tileSize);
    const u64 cols = width / tile;
    const u64 rows = height / tile;
    // The partial sizes come from the file as stored; they must fit beside the tiles.
    const i64 columnWidth = trailer.partialColumn ? trailer.partialColumnWidth : 0;
    const i64 rowHeight = trailer.partialRow ? trailer.partialRowHeight : 0;
    if (columnWidth < 0 || rowHeight < 0) return 0;
    // A 10 x 7 plane with tiles of 4 has 2 tile columns and 1 tile row, which leaves room for a
    // strip up to 2 wide and one up to 3 high. Passing this also keeps the source reads within
    // width x height bytes.
    if (cols * tile + u64(columnWidth) > width || rows * tile + u64(rowHeight) > height) return 0;
    if (n == 0) return 1;

    u8* scratch = static_cast<u8*>(std::calloc(n, 1));
    if (!scratch) return 0;
    const u8* src = plane;
    for (u64 r = 0; r < rows; ++r) {
        for (u64 u = 0; u < cols; ++u) src = CopyLines(src, scratch, width, r * tile, u * tile, tile, tile);
        if (columnWidth) src = CopyLines(src, scratch, width, r * tile, cols * tile, tile, u64(columnWidth));
    }
    if (rowHeight) {
        for (u64 u = 0; u < cols; ++u)
            src = CopyLines(src, scratch, width, rows * tile, u * tile, u64(rowHeight), tile);
        if (columnWidth)
            src = CopyLines(src, scratch, width, rows * tile, cols * tile, u64(rowHeight), u64(columnWidth));
    }
    std::memcpy(plane, scratch, n);
    std::free(scratch);
    return 1;
}
