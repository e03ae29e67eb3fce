/*
 * Builds GRP files in memory from a picture. EncodeGrp cuts out the stored region, splits it into
 * channel planes, packs each plane by the method the compression byte selects and hands the parts
 * to AssembleGrp, which fills in the sizes and joins them. The block encoders take and return
 * plain bytes, so they can be used alone or chained: one method feeds run-length output to the
 * Huffman coder, another feeds it LZ output. No state is kept between calls, so equal input gives
 * equal files.
 */
#include "tests/support/grp_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace testsupport {

GrpSource SolidPicture(int width, int height, u32 argb) {
    GrpSource pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.assign(size_t(width) * size_t(height), argb);
    return pic;
}

namespace {

// Lowest byte first whatever the host's byte order: 0x0102 goes out as 02 01 00 00.
void PutU32(Bytes* out, u32 v) {
    for (int i = 0; i < 4; ++i) out->push_back(u8(v >> (8 * i)));
}

void Append(Bytes* out, const Bytes& more) { out->insert(out->end(), more.begin(), more.end()); }

// Control groups shared by both RLE forms: runs of three or more, literals between.
Bytes RleGroups(const Bytes& data) {
    Bytes out;
    const size_t n = data.size();
    // Length of the run of equal bytes at i, at least 1. It stops at 127 because the count shares
    // its byte with the 0x80 run flag.
    auto runAt = [&](size_t i) {
        size_t r = 1;
        while (i + r < n && r < 127 && data[i + r] == data[i]) ++r;
        return r;
    };
    size_t i = 0;
    while (i < n) {
        const size_t run = runAt(i);
        // At the start of a group even a pair is stored as a run, but a literal already under way
        // is ended only by three equal bytes. So 5 5 5 7 8 8 9 becomes 83 05, then 04 07 08 08 09.
        if (run >= 2) {
            out.push_back(u8(0x80 | run));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        size_t start = i;
        size_t len = 0;
        // The first test passes whenever this point is reached, since longer runs were taken
        // above, so a literal holds at least one byte and the outer loop moves on.
        while (i < n && len < 127 && runAt(i) < 3) {
            ++i;
            ++len;
        }
        out.push_back(u8(len));
        out.insert(out.end(), data.begin() + start, data.begin() + start + len);
    }
    return out;
}

// The decoder's tree, built again from the same rules: 256 leaves, 255 joins of
// the two lightest parentless nodes in index order, ties to the first found,
// weights compared as signed.
struct Codes {
    // One element per bit, because a lopsided tree can give a code of up to 255 steps, too long
    // for an integer.
    std::array<std::vector<u8>, 256> bits;  // in reading order, from the root
};

Codes BuildCodes(const std::array<u32, 256>& weights) {
    constexpr int kNodes = 511;
    std::array<u32, kNodes> w{};
    std::array<int, kNodes> parent;
    std::array<u8, kNodes> branch{};
    parent.fill(-1);
    for (int i = 0; i < 256; ++i) w[i] = weights[i];
    int next = 256;
    for (int join = 0; join < 255; ++join) {
        int a = -1;
        int b = -1;
        for (int i = 0; i < next; ++i) {
            if (parent[i] != -1) continue;
            // The old lightest node moves down to b when a lighter one turns up. The strict
            // comparisons leave ties with the lower index: weights 5, 3, 3 at indices 0, 1, 2 pick
            // a = 1 and b = 2. Changing this would change the codes and break agreement with the
            // decoder.
            if (a == -1 || i32(w[i]) < i32(w[a])) {
                b = a;
                a = i;
            } else if (b == -1 || i32(w[i]) < i32(w[b])) {
                b = i;
            }
        }
        w[next] = w[a] + w[b];
        parent[a] = parent[b] = next;
        branch[a] = 0;
        branch[b] = 1;
        ++next;
    }
    Codes codes;
    for (int leaf = 0; leaf < 256; ++leaf) {
        std::vector<u8>& path = codes.bits[leaf];
        // Climbs from the leaf to the root, the one node whose parent is still -1, so the bits
        // come out last first and need the reversal below.
        for (int n = leaf; parent[n] != -1; n = parent[n]) path.push_back(branch[n]);
        std::reverse(path.begin(), path.end());
    }
    return codes;
}

// Half-open: x1 and y1 lie one past the last column and row, so the sizes are plain differences.
struct Region {
    int x0, x1, y0, y1;
    int w() const { return x1 - x0; }
    int h() const { return y1 - y0; }
};

Region ResolveRegion(const GrpSource& s, const GrpEncodeOptions& o) {
    Region r{o.x0, o.x1 < 0 ? s.width : o.x1, o.y0, o.y1 < 0 ? s.height : o.y1};
    return r;
}

// The region's channel planes in stored order: rows from the bottom upwards.
void SplitRegion(const GrpSource& s, const Region& r, Bytes planes[4]) {
    for (int k = 0; k < r.h(); ++k) {
        // Region rows count from the bottom while pixels start at the top: with height 10 and y0 =
        // 2, k = 0 reads row 7 and k = 1 reads row 6.
        const int row = s.height - 1 - r.y0 - k;
        for (int x = r.x0; x < r.x1; ++x) {
            const u32 p = s.pixels[size_t(row) * s.width + x];
            planes[0].push_back(u8(p >> 16));
            planes[1].push_back(u8(p >> 8));
            planes[2].push_back(u8(p));
            planes[3].push_back(u8(p >> 24));
        }
    }
}

// A linear congruential generator whose state wraps at 32 bits. The result is 0 to 32767, taken
// from the upper half because the low bits of such a generator repeat after short periods.
u32 NextRandom(u32* state) {
    *state = *state * 214013u + 2531011u;
    return (*state >> 16) & 0x7FFF;
}

}  // namespace

Bytes EncodeRleBlock(const Bytes& data) {
    const Bytes groups = RleGroups(data);
    Bytes out;
    PutU32(&out, u32(data.size()));
    // The packed size leaves out these eight header bytes, unlike the one in EncodeLzBlock.
    PutU32(&out, u32(groups.size()));
    Append(&out, groups);
    return out;
}

Bytes EncodePlaneRle(const Bytes& data) { return RleGroups(data); }

Bytes EncodeHuffmanBlock(const Bytes& data) {
    std::array<u32, 256> weights{};
    for (u8 b : data) ++weights[b];
    return EncodeHuffmanBlock(data, weights);
}

Bytes EncodeHuffmanBlock(const Bytes& data, const std::array<u32, 256>& weights) {
    const Codes codes = BuildCodes(weights);
    Bytes stream;
    u32 acc = 0;
    int used = 0;
    for (u8 b : data) {
        for (u8 bit : codes.bits[b]) {
            // Each byte fills from its lowest bit up, so a stream of just the bits 1, 0, 1 is
            // stored as 0x05.
            acc |= u32(bit) << used;
            if (++used == 8) {
                stream.push_back(u8(acc));
                acc = 0;
                used = 0;
            }
        }
    }
    // A last byte filled only in part is still written, with zeros in its unused high bits.
    if (used) stream.push_back(u8(acc));
    Bytes out;
    PutU32(&out, u32(data.size()));
    PutU32(&out, u32(stream.size()));
    // The weights are stored instead of the codes, so they must be the same ones BuildCodes was
    // given. With the two sizes they put 1032 bytes before the stream.
    for (u32 w : weights) PutU32(&out, w);
    Append(&out, stream);
    return out;
}

Bytes EncodeLzBlock(const Bytes& data, int escape) {
    const size_t n = data.size();
    // A literal equal to the escape costs two bytes, so the rarest value is the cheapest choice.
    // Ties go to the lowest value, and empty data gives 0.
    if (escape < 0) {
        std::array<size_t, 256> counts{};
        for (u8 b : data) ++counts[b];
        escape = int(std::min_element(counts.begin(), counts.end()) - counts.begin());
    }
    // Distance and length take one byte each. The window stops at 254 because a distance may be
    // stored one higher. A copy costs three bytes, so four is the shortest length that saves
    // anything.
    constexpr size_t kWindow = 254;
    constexpr size_t kMaxLength = 255;
    constexpr size_t kMinLength = 4;
    constexpr int kChainDepth = 24;
    constexpr size_t kHashSize = 1 << 14;
    // head holds the newest position for each hash and prev links each position to the one before
    // it with the same hash, so a walk along the chain meets ever greater distances.
    std::vector<i64> head(kHashSize, -1);
    std::vector<i64> prev(n, -1);
    auto hashAt = [&](size_t i) { return ((data[i] << 6) ^ (data[i + 1] << 3) ^ data[i + 2]) & (kHashSize - 1); };
    auto insert = [&](size_t i) {
        // The hash reads three bytes, so the last two positions are not entered.
        if (i + 3 > n) return;
        const size_t h = hashAt(i);
        prev[i] = head[h];
        head[h] = i64(i);
    };

    Bytes codes;
    size_t i = 0;
    while (i < n) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (i + kMinLength <= n) {
            i64 p = head[hashAt(i)];
            for (int depth = 0; p >= 0 && depth < kChainDepth; ++depth, p = prev[size_t(p)]) {
                const size_t distance = i - size_t(p);
                // Later candidates on the chain are further away still, so the search can end
                // here.
                if (distance > kWindow) break;
                size_t limit = std::min(kMaxLength, n - i);
                // Forbidding overlap at distances 1 to 3 also holds the length to 3 or less, under
                // kMinLength, so such candidates never become copies.
                if (distance < 4) limit = std::min(limit, distance);
                size_t len = 0;
                while (len < limit && data[size_t(p) + len] == data[i + len]) ++len;
                if (len > bestLength) {
                    bestLength = len;
                    bestDistance = distance;
                }
            }
        }
        if (bestLength >= kMinLength) {
            codes.push_back(u8(escape));
            // An escape followed by itself means a literal, so a distance must never equal it.
            // Distances from the escape value up are stored plus one: with escape 10, 9 stays 9,
            // 10 becomes 11 and 254 becomes 255.
            codes.push_back(u8(int(bestDistance) < escape ? bestDistance : bestDistance + 1));
            codes.push_back(u8(bestLength));
            // Positions inside the copy are entered too, so that later matches can begin there.
            for (size_t k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            codes.push_back(data[i]);
            if (data[i] == escape) codes.push_back(data[i]);
            insert(i);
            ++i;
        }
    }
    Bytes out;
    PutU32(&out, u32(n));
    // This size counts the 12 header bytes as well as the codes.
    PutU32(&out, u32(codes.size() + 12));
    PutU32(&out, u32(escape));
    Append(&out, codes);
    return out;
}

Bytes ToTileOrder(const Bytes& plane, int width, int height, int tileSize, GrpTileTrailer* trailer) {
    // Whole tiles come first in each band, then the narrow one at its right; the low band comes
    // last. A 20 x 10 plane with tile size 8 gives blocks of 8x8, 8x8, 4x8, 8x2, 8x2 and 4x2, 200
    // bytes in all.
    const int cols = width / tileSize;
    const int rows = height / tileSize;
    const int pw = width % tileSize;
    const int ph = height % tileSize;
    Bytes out;
    auto lines = [&](int row, int col, int count, int length) {
        for (int k = 0; k < count; ++k) {
            const u8* src = plane.data() + size_t(row + k) * width + col;
            out.insert(out.end(), src, src + length);
        }
    };
    for (int r = 0; r < rows; ++r) {
        for (int u = 0; u < cols; ++u) lines(r * tileSize, u * tileSize, tileSize, tileSize);
        if (pw) lines(r * tileSize, cols * tileSize, tileSize, pw);
    }
    if (ph) {
        for (int u = 0; u < cols; ++u) lines(rows * tileSize, u * tileSize, ph, tileSize);
        if (pw) lines(rows * tileSize, cols * tileSize, ph, pw);
    }
    if (trailer) {
        *trailer = GrpTileTrailer{};
        trailer->tileSize = tileSize;
        trailer->partialColumn = pw != 0;
        trailer->partialColumnWidth = pw;
        trailer->partialRow = ph != 0;
        trailer->partialRowHeight = ph;
    }
    return out;
}

Bytes AssembleGrp(const GrpParts& parts) {
    GrpHeader header = parts.header;
    // Sizes the caller set in the header are overwritten. The order of the appends below is the
    // file's layout: alpha, the colour planes, then the trailer.
    header.alphaSize = u32(parts.alpha.size());
    for (int i = 0; i < kGrpColourPlanes; ++i) header.planeSize[i] = u32(parts.planes[i].size());
    Bytes out(kGrpHeaderSize);
    WriteGrpHeader(header, out.data());
    Append(&out, parts.alpha);
    for (const Bytes& p : parts.planes) Append(&out, p);
    Append(&out, parts.trailer);
    return out;
}

Bytes AssembleRuleMask(int width, int height, const Bytes& block) {
    GrpParts parts;
    parts.header.compression = GRP_MASK;
    parts.header.width = u16(width);
    parts.header.height = u16(height);
    parts.planes[0] = block;
    return AssembleGrp(parts);
}

Bytes EncodeRuleMask(int width, int height, const Bytes& grey) {
    Bytes bottomUp;
    for (int r = height - 1; r >= 0; --r)
        bottomUp.insert(bottomUp.end(), grey.begin() + size_t(r) * width, grey.begin() + size_t(r + 1) * width);
    return AssembleRuleMask(width, height, EncodeRleBlock(bottomUp));
}

Bytes EncodeGrp(const GrpSource& source, u8 compression, const GrpEncodeOptions& options) {
    const Region r = ResolveRegion(source, options);
    Bytes planes[4];
    SplitRegion(source, r, planes);
    Bytes& alpha = planes[3];

    GrpParts parts;
    GrpHeader& h = parts.header;
    h.compression = compression;
    // The size of the whole picture, even when only a region of it is stored.
    h.width = u16(source.width);
    h.height = u16(source.height);
    h.bits = u16(options.bits >= 0 ? options.bits : options.alpha ? 32 : 24);
    h.x0 = u16(r.x0);
    h.x1 = u16(r.x1);
    h.y0 = u16(r.y0);
    h.y1 = u16(r.y1);

    switch (compression) {
        case GRP_PLANE_RLE:
        case GRP_HUFFMAN_RLE: {
            auto pack = [&](const Bytes& p) {
                Bytes s = EncodePlaneRle(p);
                // In the Huffman form the block's unpacked size is the length of the run-length
                // stream, not of the plane.
                return compression == GRP_PLANE_RLE ? s : EncodeHuffmanBlock(s);
            };
            if (options.alpha) parts.alpha = pack(alpha);
            for (int i = 0; i < 3; ++i) parts.planes[i] = pack(planes[i]);
            break;
        }
        case GRP_RLE_2: {
            // Each pack call fills this again with the same values, since the planes share one
            // size, so a single trailer serves them all.
            GrpTileTrailer trailer;
            auto pack = [&](const Bytes& p) {
                return EncodeRleBlock(ToTileOrder(p, r.w(), r.h(), options.tileSize, &trailer));
            };
            if (options.alpha) parts.alpha = pack(alpha);
            for (int i = 0; i < 3; ++i) parts.planes[i] = pack(planes[i]);
            parts.trailer.resize(kGrpTileTrailerSize);
            WriteGrpTileTrailer(trailer, parts.trailer.data());
            break;
        }
        case GRP_RLE_3: {
            if (options.alpha) {
                // Transparent pixels store no colour.
                Bytes visible[3];
                // Colour bytes keep the order of the alpha plane, so stepping through alpha tells
                // where each belongs. A fully transparent region gives three colour blocks of size
                // 0.
                for (size_t k = 0; k < alpha.size(); ++k) {
                    if (!alpha[k]) continue;
                    for (int i = 0; i < 3; ++i) visible[i].push_back(planes[i][k]);
                }
                parts.alpha = EncodeRleBlock(alpha);
                for (int i = 0; i < 3; ++i) parts.planes[i] = EncodeRleBlock(visible[i]);
            } else {
                for (int i = 0; i < 3; ++i) parts.planes[i] = EncodeRleBlock(planes[i]);
            }
            break;
        }
        case GRP_HUFFMAN_LZ: {
            auto pack = [&](const Bytes& p) { return EncodeHuffmanBlock(EncodeLzBlock(p, options.lzEscape)); };
            if (options.alpha) parts.alpha = pack(alpha);
            for (int i = 0; i < 3; ++i) parts.planes[i] = pack(planes[i]);
            break;
        }
        default:
            // Any other type byte: the header alone, for tests of what is not a picture.
            break;
    }
    return AssembleGrp(parts);
}

GrpSource MakeTestPicture(int width, int height, u32 seed, bool alpha) {
    GrpSource s;
    s.width = width;
    s.height = height;
    s.pixels.resize(size_t(width) * height);
    // Each pixel draws three numbers, for red, green and blue in that order, and alpha draws none,
    // so a seed gives the same colours with or without alpha.
    u32 state = seed;
    const double cx = width * 0.5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = width > 1 ? double(x) / (width - 1) : 0;
            const double fy = height > 1 ? double(y) / (height - 1) : 0;
            auto channel = [&](double base) {
                const int noise = int(NextRandom(&state) % 25) - 12;
                return u32(std::clamp(int(base * 255.0) + noise, 0, 255));
            };
            const u32 red = channel(0.2 + 0.6 * fx);
            const u32 green = channel(0.3 + 0.5 * fy * (1 - fx));
            const u32 blue = channel(0.5 + 0.4 * std::sin(6.0 * fx + 3.0 * fy));
            u32 a = 0xFF;
            if (alpha) {
                // A head above a wider body, as a standing character is drawn.
                const double hx = (x - cx) / (width * 0.12);
                const double hy = (y - height * 0.25) / (height * 0.14);
                const double bx = (x - cx) / (width * 0.22);
                const double by = (y - height * 0.75) / (height * 0.38);
                // Each root is 0 at its ellipse's centre and 1 on the outline; the smaller one
                // joins the two shapes.
                const double d = std::min(std::sqrt(hx * hx + hy * hy), std::sqrt(bx * bx + by * by));
                // Alpha is full up to d = 11/12 and falls to 0 at the outline: d = 0.96 gives 0.48
                // and so 122.
                a = u32(std::clamp((1.0 - d) * 12.0, 0.0, 1.0) * 255.0);
            }
            s.pixels[size_t(y) * width + x] = a << 24 | red << 16 | green << 8 | blue;
        }
    }
    return s;
}

}  // namespace testsupport
