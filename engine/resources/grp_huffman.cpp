#include "engine/resources/grp_huffman.h"

#include "host/sys/byte_codec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr i16 kNoNode = -1;

// Codes up to this many bits decode with one table look-up; longer ones finish
// bit by bit from the inner node the table leaves them at.
constexpr int kTableBits = 11;
constexpr u32 kTableSize = 1u << kTableBits;
// A full 64-bit window holds this many codes of table length.
constexpr int kCodesPerRefill = 5;
static_assert(kCodesPerRefill * kTableBits <= 56);

// Table entry: bits 0-3 the bits it uses, bit 4 set for an inner node, bits 5-13
// the byte value or node index. Two bytes keep four tables inside the L1 cache.
constexpr u16 kEntryInner = 1u << 4;
constexpr int kEntryIndexShift = 5;

struct HuffmanTables {
    i16 child[kGrpHuffmanNodes][2];
    int root;
    u16 table[kTableSize];
};

// Joining the two lightest parentless nodes, of equal weights the one with the
// lower index (the order a scan meets them in), is the same as taking the two
// smallest by (signed weight, index); a heap finds them without rescanning.
struct NodeKey {
    i32 weight;
    i16 index;
};

bool Heavier(const NodeKey& a, const NodeKey& b) {
    return a.weight != b.weight ? a.weight > b.weight : a.index > b.index;
}

void BuildTree(const u8* weights, HuffmanTables* t) {
    u32 weight[kGrpHuffmanNodes];
    NodeKey heap[kGrpHuffmanLeaves];
    for (int i = 0; i < kGrpHuffmanNodes; ++i) t->child[i][0] = t->child[i][1] = kNoNode;
    host::sys::ByteReader in(weights, 4 * kGrpHuffmanLeaves);
    for (int i = 0; i < kGrpHuffmanLeaves; ++i) {
        weight[i] = in.U32();
        heap[i] = NodeKey{i32(weight[i]), i16(i)};
    }
    NodeKey* end = heap + kGrpHuffmanLeaves;
    std::make_heap(heap, end, Heavier);
    auto pop = [&] {
        std::pop_heap(heap, end, Heavier);
        return int((--end)->index);
    };
    int next = kGrpHuffmanLeaves;
    while (end - heap >= 2) {
        const int lightest = pop();
        const int second = pop();
        // Weights add as unsigned 32-bit values, wrapping.
        weight[next] = weight[lightest] + weight[second];
        t->child[next][0] = i16(lightest);
        t->child[next][1] = i16(second);
        *end++ = NodeKey{i32(weight[next]), i16(next)};
        std::push_heap(heap, end, Heavier);
        ++next;
    }
    t->root = next - 1;
}

void FillTable(HuffmanTables* t, int node, int depth, u32 code) {
    const bool leaf = t->child[node][0] == kNoNode;
    if (leaf || depth == kTableBits) {
        const u16 entry = u16(node << kEntryIndexShift | depth | (leaf ? 0 : kEntryInner));
        for (u32 i = code; i < kTableSize; i += 1u << depth) t->table[i] = entry;
        return;
    }
    FillTable(t, t->child[node][0], depth + 1, code);
    FillTable(t, t->child[node][1], depth + 1, code | 1u << depth);
}

// One block's bit stream, read low bit first through a 64-bit window. count is
// the number of window bits really there; the bits above are zero or the next
// stream bits, so a code that needs more than count is cut off, never read past.
struct HuffmanStream {
    const HuffmanTables* tables;
    const u8* p;
    const u8* end;
    u8* out;
    u32 o;
    u32 outSize;
    u64 bits;
    int count;
    bool failed;

    bool CanGoFast() const { return outSize - o >= kCodesPerRefill && end - p >= 8; }

    void Refill() {
        if (end - p >= 8) {
            u64 word;
            std::memcpy(&word, p, 8);
            bits |= word << count;
            p += (63 - count) >> 3;
            count |= 56;
            return;
        }
        while (count <= 56 && p < end) {
            bits |= u64(*p++) << count;
            count += 8;
        }
    }

    // Finishes a code that is longer than the table from its inner node.
    bool WalkFrom(int node) {
        while (tables->child[node][0] != kNoNode) {
            if (count == 0) Refill();
            if (count == 0) return false;
            node = tables->child[node][bits & 1];
            bits >>= 1;
            --count;
        }
        out[o++] = u8(node);
        return true;
    }

    // Four codes from a full window: no bit counting needed but for long codes.
    // The state lives in locals here, since the byte stores could alias it.
    void DecodeFour() {
        Refill();
        const u16* table = tables->table;
        u64 b = bits;
        int c = count;
        u8* dst = out + o;
        for (int k = 0; k < kCodesPerRefill; ++k) {
            const u16 entry = table[b & (kTableSize - 1)];
            const int length = entry & 0xF;
            b >>= length;
            c -= length;
            if (entry & kEntryInner) {
                bits = b;
                count = c;
                o = u32(dst - out);
                failed = !WalkFrom(entry >> kEntryIndexShift);
                return;
            }
            *dst++ = u8(entry >> kEntryIndexShift);
        }
        bits = b;
        count = c;
        o = u32(dst - out);
    }

    // The rest of the output, counting every bit.
    void Finish() {
        while (!failed && o < outSize) {
            if (count < kTableBits) Refill();
            const u16 entry = tables->table[bits & (kTableSize - 1)];
            const int length = entry & 0xF;
            if (length > count) {
                failed = true;
                return;
            }
            bits >>= length;
            count -= length;
            if (entry & kEntryInner) {
                failed = !WalkFrom(entry >> kEntryIndexShift);
            } else {
                out[o++] = u8(entry >> kEntryIndexShift);
            }
        }
    }
};

// Header checks common to both entry points: the output size, or -1.
i64 CheckBlock(const u8* block, size_t blockSize) {
    if (!block || blockSize < kGrpHuffmanHeaderSize) return -1;
    const u32 outSize = host::sys::ByteReader(block, 4).U32();
    if (i32(outSize) <= 0) return 0;
    // Every byte takes at least one bit, so a longer output cannot be complete.
    if (outSize > u64(blockSize - kGrpHuffmanHeaderSize) * 8) return -1;
    return outSize;
}

}  // namespace

i64 DecodeHuffman(const u8* block, size_t blockSize, u8* out, size_t outCapacity) {
    i64 result;
    if (!out) return CheckBlock(block, blockSize);
    DecodeHuffmanBlocks(1, &block, &blockSize, &out, &outCapacity, &result);
    return result;
}

void DecodeHuffmanBlocks(int count, const u8* const blocks[], const size_t blockSizes[], u8* const outs[],
                         const size_t capacities[], i64 results[]) {
    HuffmanTables tables[kGrpHuffmanMaxBlocks];
    HuffmanStream streams[kGrpHuffmanMaxBlocks];
    int active[kGrpHuffmanMaxBlocks];
    int live = 0;
    count = std::clamp(count, 0, kGrpHuffmanMaxBlocks);
    for (int i = 0; i < count; ++i) {
        results[i] = CheckBlock(blocks[i], blockSizes[i]);
        if (results[i] <= 0) continue;
        if (!outs[i] || u64(results[i]) > capacities[i]) {
            results[i] = -1;
            continue;
        }
        BuildTree(blocks[i] + 8, &tables[i]);
        FillTable(&tables[i], tables[i].root, 0, 0);
        streams[i] = HuffmanStream{
            &tables[i], blocks[i] + kGrpHuffmanHeaderSize, blocks[i] + blockSizes[i], outs[i], 0, u32(results[i]), 0, 0,
            false};
        active[live++] = i;
    }
    // Round robin over the blocks: their decoding chains are independent, so the
    // processor overlaps them.
    while (live > 0) {
        for (int k = 0; k < live;) {
            HuffmanStream& s = streams[active[k]];
            if (!s.failed && s.CanGoFast()) {
                s.DecodeFour();
                ++k;
                continue;
            }
            s.Finish();
            if (s.failed) results[active[k]] = -1;
            active[k] = active[--live];
        }
    }
}
