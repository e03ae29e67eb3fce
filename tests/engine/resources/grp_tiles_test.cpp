/*
 * Checks how RearrangeTiles turns a plane stored tile by tile back into plain rows, in place,
 * guided by a trailer that gives the tile size and the leftover strips at the right and bottom.
 * Small planes with numbered bytes show the stored order, bad trailers must leave the plane
 * untouched, and the test encoder's tile order must be undone exactly.
 */
#include "engine/resources/grp_tiles.h"

#include "tests/support/grp_encoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<u8>;

GrpTileTrailer Trailer(int tile, int columnFlag, int columnWidth, int rowFlag, int rowHeight) {
    GrpTileTrailer t;
    t.tileSize = tile;
    t.partialColumn = columnFlag;
    t.partialColumnWidth = columnWidth;
    t.partialRow = rowFlag;
    t.partialRowHeight = rowHeight;
    return t;
}

TEST(GrpTiles, TrailerFieldsSitAtTheirOffsets) {
    GrpTileTrailer t = Trailer(16, 1, 5, 1, -2);
    // The unused fields get values too, so their places in the layout are pinned along with the
    // others.
    t.unused1 = 0x04030201;
    t.unused2 = 0x7F;
    Bytes bytes(kGrpTileTrailerSize + 1, 0xEE);
    WriteGrpTileTrailer(t, bytes.data());
    const Bytes expected = {16, 0,    0, 0, 1, 2, 3, 4, 1, 0,    0,    0,    5,    0,   0,
                            0,  0x7F, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xEE};
    EXPECT_EQ(bytes, expected);

    GrpTileTrailer back;
    ASSERT_EQ(ReadGrpTileTrailer(bytes.data(), kGrpTileTrailerSize, &back), 1);
    EXPECT_EQ(back.unused1, 0x04030201);
    EXPECT_EQ(back.partialRowHeight, -2);
    EXPECT_EQ(ReadGrpTileTrailer(bytes.data(), kGrpTileTrailerSize - 1, &back), 0);
}

TEST(GrpTiles, PartialColumnFollowsEachTileRow) {
    // Bytes 1 to 4 are the 2 x 2 tile and 5, 6 the strip one pixel wide beside it, so the rows
    // become 1 2 5 and 3 4 6.
    Bytes plane = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(RearrangeTiles(plane.data(), plane.size(), 3, 2, Trailer(2, 1, 1, 0, 0)), 1);
    EXPECT_EQ(plane, (Bytes{1, 2, 5, 3, 4, 6}));
}

TEST(GrpTiles, PartialRowComesLast) {
    // 3 x 3 in tiles of 2: the tile, its partial column (2 lines of 1), then the
    // partial row (1 line of 2) and its corner.
    Bytes plane = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(RearrangeTiles(plane.data(), plane.size(), 3, 3, Trailer(2, 1, 1, 1, 1)), 1);
    EXPECT_EQ(plane, (Bytes{1, 2, 5, 3, 4, 6, 7, 8, 9}));
}

TEST(GrpTiles, StoredPartialSizesAreUsedAsTheyStand) {
    // Flags off: the strips the tiles leave stay zero.
    Bytes plane = {1, 2, 3, 4, 5, 6};
    // The width of 1 is ignored while its flag is 0, so stored bytes 5 and 6 are dropped.
    ASSERT_EQ(RearrangeTiles(plane.data(), plane.size(), 3, 2, Trailer(2, 0, 1, 0, 0)), 1);
    EXPECT_EQ(plane, (Bytes{1, 2, 0, 3, 4, 0}));
}

TEST(GrpTiles, BadTrailersChangeNothing) {
    // For a 3 x 2 plane: tile sizes that are not positive, a strip that makes the width 2 + 2,
    // negative strips, a strip below a height the tiles already fill, and sizes that would
    // overflow an int when added to the tile size.
    const GrpTileTrailer bad[] = {
        Trailer(0, 0, 0, 0, 0),
        Trailer(-2, 0, 0, 0, 0),
        Trailer(2, 1, 2, 0, 0),
        Trailer(2, 1, -1, 0, 0),
        Trailer(2, 0, 0, 1, 1),
        Trailer(2, 0, 0, 1, -5),
        Trailer(2, 1, 0x7FFFFFFF, 1, 0x7FFFFFFF),
    };
    for (const GrpTileTrailer& t : bad) {
        // Made anew for each trailer so one case cannot affect the next.
        Bytes plane = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(RearrangeTiles(plane.data(), plane.size(), 3, 2, t), 0) << t.tileSize << " " << t.partialColumnWidth;
        EXPECT_EQ(plane, (Bytes{1, 2, 3, 4, 5, 6}));
    }
    Bytes small = {1, 2, 3, 4, 5};
    EXPECT_EQ(RearrangeTiles(small.data(), small.size(), 3, 2, Trailer(2, 1, 1, 0, 0)), 0) << "plane short of 3 x 2";
}

TEST(GrpTiles, EncoderOrderIsUndone) {
    // On 23 x 17, size 1 leaves no strips, 4, 7 and 16 leave both (16 leaves 7 columns and 1 row),
    // and 40 is larger than the plane, so there is no whole tile at all.
    for (int tile : {1, 4, 7, 16, 40}) {
        SCOPED_TRACE(tile);
        const int w = 23;
        const int h = 17;
        Bytes plane(size_t(w) * h);
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = u8(i * 7 + i / w);
        GrpTileTrailer t;
        Bytes tiled = testsupport::ToTileOrder(plane, w, h, tile, &t);
        ASSERT_EQ(tiled.size(), plane.size());
        ASSERT_EQ(RearrangeTiles(tiled.data(), tiled.size(), w, h, t), 1);
        EXPECT_EQ(tiled, plane);
    }
}

}  // namespace
