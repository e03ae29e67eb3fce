// Writes GRP pictures for tests, benchmarks and the demo's data: every packing
// method the decoder knows, built independently of it (its own Huffman tree
// builder following the same rules), plus the blocks on their own for hand-made
// malformed files.
#pragma once
#include "engine/resources/grp_header.h"
#include "engine/resources/grp_tiles.h"
#include "host/sys/types.h"

#include <array>
#include <vector>

namespace testsupport {

using Bytes = std::vector<u8>;

// A picture to store: width x height A8R8G8B8 pixels, top row first.
struct GrpSource {
    int width = 0;
    int height = 0;
    std::vector<u32> pixels;
};

// A picture of one colour, transparent black unless given.
GrpSource SolidPicture(int width, int height, u32 argb = 0);

constexpr u32 Argb(int a, int r, int g, int b) { return u32(a) << 24 | u32(r) << 16 | u32(g) << 8 | u32(b); }

struct GrpEncodeOptions {
    bool alpha = true;  // store an alpha plane
    // The stored region; rows count upwards from the bottom. -1: the picture's edge.
    int x0 = 0;
    int x1 = -1;
    int y0 = 0;
    int y1 = -1;
    int tileSize = 8;   // type 2
    int lzEscape = -1;  // type 0xA2: -1 takes the rarest byte of each plane
    int bits = -1;      // header bits: -1 gives 32 with alpha, 24 without
};

Bytes EncodeGrp(const GrpSource& source, u8 compression, const GrpEncodeOptions& options = {});

// Byte-RLE block (with its 8-byte header) and plane-RLE stream (without).
Bytes EncodeRleBlock(const Bytes& data);
Bytes EncodePlaneRle(const Bytes& data);
// Huffman block with the byte counts as weights, or with weights of one's own
// (any values: every byte has a code whatever its weight).
Bytes EncodeHuffmanBlock(const Bytes& data);
Bytes EncodeHuffmanBlock(const Bytes& data, const std::array<u32, 256>& weights);
// LZ block; escape -1 takes the rarest byte. Copies never overlap by less than
// four bytes, so the result does not depend on how a decoder expands those.
Bytes EncodeLzBlock(const Bytes& data, int escape = -1);
// A row-order plane in the tile order of type 2, and the trailer that undoes it.
Bytes ToTileOrder(const Bytes& plane, int width, int height, int tileSize, GrpTileTrailer* trailer);

// A header and stored planes joined into a file; the plane sizes in the header
// are set from the planes. A non-empty trailer is appended after plane 2.
struct GrpParts {
    GrpHeader header;
    Bytes alpha;
    Bytes planes[kGrpColourPlanes];  // red, green, blue
    Bytes trailer;
};
Bytes AssembleGrp(const GrpParts& parts);

// A rule mask: width x height grey values, top row first, stored as the file
// does, bottom row first in one byte-RLE block behind a header of type 0xFE.
Bytes EncodeRuleMask(int width, int height, const Bytes& grey);
// The same header around any block, for malformed masks.
Bytes AssembleRuleMask(int width, int height, const Bytes& block);

// A photo-like picture: gradients with noise and, with alpha, a figure-shaped
// opaque area with soft edges on a transparent ground. Same seed, same picture.
GrpSource MakeTestPicture(int width, int height, u32 seed, bool alpha);

}  // namespace testsupport
