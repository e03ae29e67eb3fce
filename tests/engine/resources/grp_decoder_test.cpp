/*
 * Encodes pictures with the test encoder, or assembles files from hand-made planes, and decodes
 * them into a guarded pixel area. Good files are compared with a model of the result, which
 * depends on the compression type and on whether the file carries alpha. Malformed files must
 * return 0 and leave every pixel at its prefill value, so the decoder has to find faults before it
 * writes. Rows are counted from the bottom in the file but from the top in the area, and that flip
 * runs through all expected values.
 */
#include "engine/resources/grp_decoder.h"

#include "tests/support/grp_encoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::Bytes;
using testsupport::GrpEncodeOptions;
using testsupport::GrpParts;
using testsupport::GrpSource;

// The top byte 0x5A is neither 0 nor 0xFF, so alpha that was kept can be told from alpha that was
// cleared or made opaque.
constexpr u32 kPrefill = 0x5A123456;
constexpr u32 kGuard = 0xDEADBEEF;

// A pixel area with guard pixels around it: rows above and below, and a pitch
// wider than the area, so a stray write shows even without the sanitizers.
struct Canvas {
    static constexpr int kGuardRows = 3;
    static constexpr int kSlack = 5;
    int width;
    int height;
    // Counted in pixels, while GrpPixels takes its pitch in bytes.
    int stride;
    std::vector<u32> mem;

    // Fills the whole block with guards first and then overwrites the inside. A 1 x 1 area gets a
    // stride of 6 and 7 rows, with its pixel at index 18.
    Canvas(int w, int h) : width(w), height(h), stride(w + kSlack) {
        mem.assign(size_t(stride) * (h + 2 * kGuardRows), kGuard);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) At(x, y) = kPrefill;
        }
    }
    u32& At(int x, int y) { return mem[size_t(y + kGuardRows) * stride + x]; }
    // Points into mem, which is never resized after construction; the area is valid only while the
    // canvas lives.
    GrpPixels Area() { return GrpPixels{&At(0, 0), width, height, stride * 4}; }
    // Drops guards and slack, so the result has the same tight layout as Expected.
    std::vector<u32> Pixels() {
        std::vector<u32> out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) out.push_back(At(x, y));
        }
        return out;
    }
    bool GuardsIntact() const {
        for (size_t i = 0; i < mem.size(); ++i) {
            // Rows above the area come out negative. Slack lies only on the right, so a write left
            // of column 0 lands in the slack of the row before, or in the guard rows above.
            const int row = int(i / stride) - kGuardRows;
            const int col = int(i % stride);
            const bool inside = row >= 0 && row < height && col < width;
            if (!inside && mem[i] != kGuard) return false;
        }
        return true;
    }
    int Decode(const Bytes& file) { return DecodeGrp(file.data(), file.size(), Area()); }
};

struct Region {
    // Half-open ranges: x1 and y1 are the first column and row outside. The y values count from
    // the picture's bottom row.
    int x0, x1, y0, y1;
};

Region RegionOf(const GrpSource& s, const GrpEncodeOptions& o) {
    // A negative end means up to the picture's edge.
    return Region{o.x0, o.x1 < 0 ? s.width : o.x1, o.y0, o.y1 < 0 ? s.height : o.y1};
}

// What the area must hold after decoding source with these options.
std::vector<u32> Expected(const GrpSource& s, u8 type, const GrpEncodeOptions& o) {
    const Region r = RegionOf(s, o);
    std::vector<u32> out(s.pixels.size(), kPrefill);
    // Turns bottom-based rows into area rows: with height 23, y0 = 2 and y1 = 19, rows 4 to 20 are
    // covered. Pixels outside the region keep the prefill.
    for (int y = s.height - r.y1; y <= s.height - 1 - r.y0; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            const u32 src = s.pixels[size_t(y) * s.width + x];
            u32& dst = out[size_t(y) * s.width + x];
            if (o.alpha) {
                // Only this type leaves fully transparent pixels alone; the others write their
                // colour along with the zero alpha.
                if (type == GRP_RLE_3 && (src >> 24) == 0) continue;
                dst = src;
            } else if (type == GRP_PLANE_RLE || type == GRP_HUFFMAN_RLE) {
                // Without an alpha plane these two types replace the colour and keep the alpha
                // already in the area.
                dst = (kPrefill & 0xFF000000u) | (src & 0x00FFFFFFu);
            } else {
                // The other types make the pixel opaque, whatever alpha the source had.
                dst = 0xFF000000u | src;
            }
        }
    }
    return out;
}

const u8 kTypes[] = {GRP_PLANE_RLE, GRP_RLE_2, GRP_RLE_3, GRP_HUFFMAN_RLE, GRP_HUFFMAN_LZ};

// A small picture with every alpha level, transparent runs and flat colour runs.
GrpSource Mottled(int w, int h, u32 seed) {
    GrpSource s = testsupport::MakeTestPicture(w, h, seed, true);
    for (size_t i = 0; i < s.pixels.size(); ++i) {
        // A linear congruential step with unsigned wrap-around, so a seed gives the same picture
        // on every run. The upper bits are used below because the low bits of such a generator
        // repeat quickly.
        seed = seed * 214013u + 2531011u;
        const u32 r = (seed >> 16) & 0x7FFF;
        if (r % 9 == 0) s.pixels[i] &= 0x00FFFFFFu;
        // Order matters, as later changes override earlier ones: for r = 117, a multiple of 9 and
        // 13, the alpha just cleared is replaced by the left pixel's.
        if (r % 13 == 0 && i > 0) s.pixels[i] = s.pixels[i - 1];
        if (r % 17 == 0) s.pixels[i] = (s.pixels[i] & 0x00FFFFFFu) | (r & 0xFF) << 24;
    }
    return s;
}

struct RoundTrip {
    const char* name;
    int width, height;
    GrpEncodeOptions options;
};

TEST(GrpDecoder, RoundTripsEveryType) {
    GrpEncodeOptions region;
    region.x0 = 3;
    region.x1 = 30;
    region.y0 = 2;
    region.y1 = 19;
    // The region is 27 x 17, so tiles of 5 leave partial tiles 2 pixels wide and 2 high.
    region.tileSize = 5;
    GrpEncodeOptions oddTiles;
    oddTiles.tileSize = 7;
    GrpEncodeOptions bigTiles;
    bigTiles.tileSize = 64;
    GrpEncodeOptions topRows;
    // With y1 left open, the region covers stored rows 10 to 20 of 21, which are the top 11 rows
    // of the area.
    topRows.y0 = 10;
    topRows.x1 = 20;
    GrpEncodeOptions rareEscape;
    // 0xFF is also full alpha, so the escape value can turn up as ordinary data.
    rareEscape.lzEscape = 0xFF;
    std::vector<RoundTrip> trips = {
        {"whole picture", 37, 23, {}},
        {"inner region", 37, 23, region},
        {"odd tiles", 40, 31, oddTiles},
        {"tile above the size", 19, 11, bigTiles},
        {"region at the top", 25, 21, topRows},
        {"one pixel", 1, 1, {}},
        {"opaque escape 0xFF", 33, 9, rareEscape},
    };
    u32 seed = 1;
    // A copy, because the alpha option is changed for each pass.
    for (RoundTrip t : trips) {
        for (bool alpha : {true, false}) {
            t.options.alpha = alpha;
            // One picture serves all five types, and each pass gets a new one.
            const GrpSource source = Mottled(t.width, t.height, seed++);
            for (u8 type : kTypes) {
                SCOPED_TRACE(testing::Message() << t.name << ", type " << int(type) << (alpha ? ", alpha" : ""));
                const Bytes file = testsupport::EncodeGrp(source, type, t.options);
                Canvas canvas(t.width, t.height);
                ASSERT_EQ(canvas.Decode(file), 1);
                EXPECT_EQ(canvas.Pixels(), Expected(source, type, t.options));
                EXPECT_TRUE(canvas.GuardsIntact());
            }
        }
    }
}

TEST(GrpDecoder, RowsRunUpwardsFromTheBottom) {
    // Picture 2 x 3, region rows 1 and 2 counted from the bottom: stored row 0 is
    // the middle row, stored row 1 the top row.
    GrpParts parts;
    parts.header.compression = GRP_RLE_3;
    parts.header.width = 2;
    parts.header.height = 3;
    parts.header.x0 = 0;
    parts.header.x1 = 2;
    parts.header.y0 = 1;
    parts.header.y1 = 3;
    // Plane 0 is red, plane 1 green and plane 2 blue. The first two bytes of each belong to stored
    // row 0, the last two to stored row 1.
    parts.planes[0] = testsupport::EncodeRleBlock({0x10, 0x11, 0x12, 0x13});
    parts.planes[1] = testsupport::EncodeRleBlock({0x20, 0x21, 0x22, 0x23});
    parts.planes[2] = testsupport::EncodeRleBlock({0x30, 0x31, 0x32, 0x33});
    Canvas canvas(2, 3);
    ASSERT_EQ(canvas.Decode(testsupport::AssembleGrp(parts)), 1);
    // The top row comes from stored row 1 and the bottom row lies outside the region. With no
    // alpha plane the written pixels become opaque.
    const std::vector<u32> expected = {0xFF122232, 0xFF132333, 0xFF102030, 0xFF112131, kPrefill, kPrefill};
    EXPECT_EQ(canvas.Pixels(), expected);
}

TEST(GrpDecoder, SparseWriteSkipsTransparentPixels) {
    GrpParts parts;
    parts.header.compression = GRP_RLE_3;
    parts.header.width = 3;
    parts.header.height = 1;
    parts.header.x1 = 3;
    parts.header.y1 = 1;
    // Three alpha bytes but only two bytes per colour plane: a transparent pixel uses up no
    // colour, so the pixel with alpha 0x80 takes the first of each.
    parts.alpha = testsupport::EncodeRleBlock({0x00, 0x80, 0xFF});
    parts.planes[0] = testsupport::EncodeRleBlock({0x01, 0x02});
    parts.planes[1] = testsupport::EncodeRleBlock({0x03, 0x04});
    parts.planes[2] = testsupport::EncodeRleBlock({0x05, 0x06});
    Canvas canvas(3, 1);
    ASSERT_EQ(canvas.Decode(testsupport::AssembleGrp(parts)), 1);
    EXPECT_EQ(canvas.Pixels(), (std::vector<u32>{kPrefill, 0x80010305, 0xFF020406}));

    // An alpha plane shorter than the region leaves the rest untouched.
    parts.alpha = testsupport::EncodeRleBlock({0x40});
    parts.planes[0] = parts.planes[1] = parts.planes[2] = testsupport::EncodeRleBlock({0x07});
    Canvas shortAlpha(3, 1);
    ASSERT_EQ(shortAlpha.Decode(testsupport::AssembleGrp(parts)), 1);
    EXPECT_EQ(shortAlpha.Pixels(), (std::vector<u32>{0x40070707, kPrefill, kPrefill}));
}

TEST(GrpDecoder, MasksAndUnknownTypesAreNotPictures) {
    const GrpSource source = Mottled(4, 4, 5);
    for (int type : {0x00, 0x04, 0xA0, 0xA3, int(GRP_MASK), 0xFF}) {
        SCOPED_TRACE(type);
        Bytes file = testsupport::EncodeGrp(source, GRP_RLE_3);
        // Byte 1 of the header holds the compression type. The rest stays a decodable file, so
        // only the type can cause the refusal.
        file[1] = u8(type);
        Canvas canvas(4, 4);
        EXPECT_EQ(canvas.Decode(file), 0);
        EXPECT_EQ(canvas.Pixels(), std::vector<u32>(16, kPrefill));
    }
    // A bare header of zeros with the mask type must be turned down as well.
    Bytes mask(kGrpHeaderSize, 0);
    mask[1] = GRP_MASK;
    Canvas canvas(1, 1);
    EXPECT_EQ(canvas.Decode(mask), 0);
}

// Every malformed file must fail and leave the area and its guards as they were.
void ExpectRefused(const Bytes& file, int width, int height) {
    Canvas canvas(width, height);
    EXPECT_EQ(canvas.Decode(file), 0);
    EXPECT_EQ(canvas.Pixels(), std::vector<u32>(size_t(width) * height, kPrefill));
    EXPECT_TRUE(canvas.GuardsIntact());
}

TEST(GrpDecoder, TruncatedFilesFail) {
    const GrpSource source = Mottled(9, 7, 11);
    for (u8 type : kTypes) {
        const Bytes file = testsupport::EncodeGrp(source, type);
        // Tries every length from 0 to one byte short, so files of each type must need their very
        // last byte.
        for (size_t cut = 0; cut < file.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << " cut at " << cut);
            // The copy is exactly as long as the cut, so a read past its end leaves the vector's
            // data and a sanitizer can catch it.
            ExpectRefused(Bytes(file.begin(), file.begin() + cut), 9, 7);
        }
    }
}

TEST(GrpDecoder, RegionMustFitPictureAndArea) {
    const GrpSource source = Mottled(6, 5, 3);
    struct Bad {
        const char* name;
        // Width and height go into the header; the area is 6 x 5 in every case.
        int x0, x1, y0, y1, width, height;
    };
    const Bad cases[] = {
        {"right edge past the width", 2, 7, 0, 5, 6, 5},    {"top past the height", 0, 6, 1, 6, 6, 5},
        {"region above the picture", 0, 6, 6, 6, 6, 5},     {"ends before it starts", 4, 2, 0, 5, 6, 5},
        {"rows end before they start", 0, 6, 4, 1, 6, 5},   {"picture wider than the area", 0, 6, 0, 5, 7, 5},
        {"picture higher than the area", 0, 6, 0, 5, 6, 6},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        GrpParts parts;
        GrpHeader& h = parts.header;
        h.compression = GRP_PLANE_RLE;
        h.width = u16(c.width);
        h.height = u16(c.height);
        h.x0 = u16(c.x0);
        h.x1 = u16(c.x1);
        h.y0 = u16(c.y0);
        h.y1 = u16(c.y1);
        // 64 bytes per plane cover even the largest picture here, 6 x 6, so a lack of data cannot
        // be the reason for refusal.
        for (Bytes& p : parts.planes) p = testsupport::EncodePlaneRle(Bytes(64, 0x77));
        ExpectRefused(testsupport::AssembleGrp(parts), 6, 5);
    }

    const Bytes good = testsupport::EncodeGrp(source, GRP_RLE_3);
    Canvas canvas(6, 5);
    GrpPixels area = canvas.Area();
    // 20 bytes, where a row of six pixels needs 24.
    area.pitch = 6 * 4 - 4;
    EXPECT_EQ(DecodeGrp(good.data(), good.size(), area), 0) << "pitch narrower than the area";
    area = canvas.Area();
    // 44 + 2 = 46 bytes, which is wide enough but not a multiple of 4.
    area.pitch += 2;
    EXPECT_EQ(DecodeGrp(good.data(), good.size(), area), 0) << "pitch not whole pixels";
    area = canvas.Area();
    area.pixels = nullptr;
    EXPECT_EQ(DecodeGrp(good.data(), good.size(), area), 0);
    EXPECT_EQ(canvas.Pixels(), std::vector<u32>(30, kPrefill));
}

TEST(GrpDecoder, OverlongRunStopsAtTheRegion) {
    // The region reaches the top row, so a run carried on would write above the area.
    GrpParts parts;
    GrpHeader& h = parts.header;
    h.compression = GRP_PLANE_RLE;
    h.width = 4;
    h.height = 3;
    h.x0 = 1;
    h.x1 = 3;
    h.y0 = 1;
    h.y1 = 3;
    // In a plane-RLE group a control byte with the high bit set repeats the next byte as often as
    // its low seven bits say. 0xFF asks for 127 copies of 0x44, but the region holds only 2 * 2 =
    // 4 pixels.
    parts.alpha = {0xFF, 0x44};
    // Three times 0x01, then a run of 127 that is cut after one pixel: 01 01 01 99.
    parts.planes[0] = {0x83, 0x01, 0xFF, 0x99};
    // With the high bit clear, that many plain bytes follow. Only 1 to 4 of the six are used, so
    // plain groups are cut like runs.
    parts.planes[1] = {0x06, 1, 2, 3, 4, 5, 6};
    parts.planes[2] = {0x84, 0x03};
    Canvas canvas(4, 3);
    ASSERT_EQ(canvas.Decode(testsupport::AssembleGrp(parts)), 1);
    EXPECT_TRUE(canvas.GuardsIntact());
    const std::vector<u32> expected = {
        kPrefill, 0x44010303, 0x44990403, kPrefill,  // stored row 1
        kPrefill, 0x44010103, 0x44010203, kPrefill,  // stored row 0
        kPrefill, kPrefill,   kPrefill,   kPrefill,
    };
    EXPECT_EQ(canvas.Pixels(), expected);
}

TEST(GrpDecoder, BadPlanesFailBeforeAnyWrite) {
    const int n = 8 * 6;
    // Gives a header whose region is the whole 8 x 6 picture; each block below adds its own
    // planes.
    auto parts = [&](u8 type) {
        GrpParts p;
        p.header.compression = type;
        p.header.width = 8;
        p.header.height = 6;
        p.header.x1 = 8;
        p.header.y1 = 6;
        return p;
    };
    std::vector<std::pair<const char*, Bytes>> files;

    {  // Type 1: good alpha and red planes, then a green plane whose last group is cut.
        GrpParts p = parts(GRP_PLANE_RLE);
        p.alpha = testsupport::EncodePlaneRle(Bytes(n, 0x80));
        p.planes[0] = testsupport::EncodePlaneRle(Bytes(n, 0x10));
        // A run of five is followed by a group that promises five plain bytes and has one. Alpha
        // and red are good, so a decoder that wrote plane by plane would already have changed the
        // area.
        p.planes[1] = {0x85, 0x01, 0x05, 0x01};
        p.planes[2] = testsupport::EncodePlaneRle(Bytes(n, 0x30));
        files.push_back({"cut plane-RLE group", testsupport::AssembleGrp(p)});
    }
    {  // Dense types need N bytes in every plane.
        GrpParts p = parts(GRP_RLE_3);
        p.planes[0] = testsupport::EncodeRleBlock(Bytes(n, 1));
        p.planes[1] = testsupport::EncodeRleBlock(Bytes(n - 1, 2));
        p.planes[2] = testsupport::EncodeRleBlock(Bytes(n, 3));
        files.push_back({"plane short of the region", testsupport::AssembleGrp(p)});
        p.planes[1].clear();
        files.push_back({"empty colour plane", testsupport::AssembleGrp(p)});
    }
    {  // Sparse: fewer colour bytes than visible pixels.
        GrpParts p = parts(GRP_RLE_3);
        Bytes alpha(n, 0);
        // Makes 16 of the 48 pixels visible, while the colour planes below hold 15 bytes each.
        for (int i = 0; i < n; i += 3) alpha[i] = 0xFF;
        p.alpha = testsupport::EncodeRleBlock(alpha);
        for (Bytes& plane : p.planes) plane = testsupport::EncodeRleBlock(Bytes(n / 3 - 1, 9));
        files.push_back({"too few colour bytes", testsupport::AssembleGrp(p)});
    }
    {  // A byte-RLE block whose payload reaches past its plane.
        GrpParts p = parts(GRP_RLE_3);
        for (Bytes& plane : p.planes) plane = testsupport::EncodeRleBlock(Bytes(n, 4));
        // Byte 4 is the low byte of the block's second size field; raising it claims one byte more
        // than the plane has.
        p.planes[2][4] += 1;
        files.push_back({"payload past the plane", testsupport::AssembleGrp(p)});
    }
    {  // Claimed output far beyond the picture and what the payload could give.
        GrpParts p = parts(GRP_RLE_3);
        for (Bytes& plane : p.planes) plane = testsupport::EncodeRleBlock(Bytes(n, 4));
        // The output size comes first, low byte first, so setting its top byte adds 1 << 24. The
        // size must be rejected, not allocated on trust.
        p.planes[0][3] = 0x01;  // 16 MiB
        files.push_back({"huge output size", testsupport::AssembleGrp(p)});
    }
    {  // Type 2 trailers.
        GrpParts p = parts(GRP_RLE_2);
        GrpTileTrailer t;
        // Reordering also fills in t, so each case below spoils a trailer that starts out valid.
        for (Bytes& plane : p.planes)
            plane = testsupport::EncodeRleBlock(testsupport::ToTileOrder(Bytes(n, 5), 8, 6, 4, &t));
        p.trailer.resize(kGrpTileTrailerSize);
        t.tileSize = 0;
        WriteGrpTileTrailer(t, p.trailer.data());
        files.push_back({"tile size 0", testsupport::AssembleGrp(p)});
        t.tileSize = -4;
        WriteGrpTileTrailer(t, p.trailer.data());
        files.push_back({"negative tile size", testsupport::AssembleGrp(p)});
        // Puts the good tile size back, leaving the partial row as the only fault: 100 rows in a
        // picture of 6.
        t.tileSize = 4;
        t.partialRow = 1;
        t.partialRowHeight = 100;
        WriteGrpTileTrailer(t, p.trailer.data());
        files.push_back({"partial row past the plane", testsupport::AssembleGrp(p)});
    }
    {  // Type 0xA1: a Huffman stream one byte short.
        GrpParts p = parts(GRP_HUFFMAN_RLE);
        for (Bytes& plane : p.planes) plane = testsupport::EncodeHuffmanBlock(testsupport::EncodePlaneRle(Bytes(n, 6)));
        p.planes[2] = testsupport::EncodeHuffmanBlock(testsupport::EncodePlaneRle(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // Nine blue values for 48 pixels are accepted, so a plane-RLE plane may end early, unlike
        // the dense planes above. It also shows that the byte removed next is what causes the
        // refusal.
        EXPECT_EQ(Canvas(8, 6).Decode(testsupport::AssembleGrp(p)), 1) << "the whole stream decodes";
        p.planes[2].pop_back();
        files.push_back({"Huffman stream cut", testsupport::AssembleGrp(p)});
    }
    {  // Type 0xA2: LZ copies from before the start, and onto themselves.
        auto lz = [](u8 d) {
            // Output size 48, block size 17 and escape 0x10, four bytes each, low byte first. Then
            // come two plain bytes and an escape with distance d and length 46, and 2 + 46 fills
            // the output exactly.
            Bytes b = {48, 0, 0, 0, 17, 0, 0, 0, 0x10, 0, 0, 0, 0x01, 0x02, 0x10, d, 46};
            return b;
        };
        GrpParts p = parts(GRP_HUFFMAN_LZ);
        for (Bytes& plane : p.planes) plane = testsupport::EncodeHuffmanBlock(testsupport::EncodeLzBlock(Bytes(n, 7)));
        // Only two bytes have been written when the copy starts, so a distance of 3 points before
        // the output.
        p.planes[1] = testsupport::EncodeHuffmanBlock(lz(0x03));
        files.push_back({"LZ distance before the start", testsupport::AssembleGrp(p)});
        p.planes[1] = testsupport::EncodeHuffmanBlock(lz(0x00));
        files.push_back({"LZ distance 0", testsupport::AssembleGrp(p)});
        p.planes[1] = testsupport::EncodeHuffmanBlock(lz(0x01));
        // Distance 1 repeats the last byte 46 times, so a copy may overlap its own output; only
        // the distance separates this block from the refused ones.
        EXPECT_EQ(Canvas(8, 6).Decode(testsupport::AssembleGrp(p)), 1) << "the same block with distance 1 decodes";
    }
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        ExpectRefused(file, 8, 6);
    }
}

TEST(GrpDecoder, ImageOfItsOwn) {
    const GrpSource source = Mottled(13, 9, 8);
    GrpEncodeOptions o;
    o.x0 = 2;
    o.y1 = 7;
    const Bytes file = testsupport::EncodeGrp(source, GRP_PLANE_RLE, o);
    GrpImage image;
    // The third argument fills the image before decoding, so pixels outside the region hold it
    // just as the canvas prefill does.
    ASSERT_EQ(DecodeGrpImage(file.data(), file.size(), kPrefill, &image), 1);
    EXPECT_EQ(image.width, 13);
    EXPECT_EQ(image.height, 9);
    EXPECT_EQ(image.pitch, 13 * 4);
    EXPECT_EQ(image.pixels, Expected(source, GRP_PLANE_RLE, o));

    const Bytes cut(file.begin(), file.end() - 1);
    // Uses the image that still holds the first result: a failed decode must empty it, not leave
    // the old picture behind.
    EXPECT_EQ(DecodeGrpImage(cut.data(), cut.size(), kPrefill, &image), 0);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0);
}

}  // namespace
