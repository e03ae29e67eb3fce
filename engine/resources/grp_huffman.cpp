#include "engine/resources/grp_huffman.h"

#include "engine/resources/grp_header.h"

#include <cstring>

namespace {

constexpr i16 kNoNode = -1;

// Codes up to this many bits decode with one table look-up; longer ones finish
// bit by bit from the node the table leaves them at.
constexpr int kTableBits = 11;
constexpr u32 kTableSize = 1u << kTableBits;
// Table entry: low 16 bits a byte value or node index, bits 16-23 the bits used,
// bit 24 set when the entry is an inner node.
constexpr u32 kEntryInner = 1u << 24;

struct HuffmanTree {
    u32 weight[kGrpHuffmanNodes];
    i16 parent[kGrpHuffmanNodes];
    i16 child[kGrpHuffmanNodes][2];
    int root;
};

void BuildTree(const u8* weights, HuffmanTree* tree) {
    for (int i = 0; i < kGrpHuffmanNodes; ++i) {
        tree->weight[i] = i < kGrpHuffmanLeaves ? GrpReadU32(weights + 4 * i) : 0;
        tree->parent[i] = kNoNode;
        tree->child[i][0] = tree->child[i][1] = kNoNode;
    }
    int next = kGrpHuffmanLeaves;
    for (int live = kGrpHuffmanLeaves; live >= 2; --live) {
        int lightest = kNoNode;
        int second = kNoNode;
        int seen = 0;
        for (int n = 0; n < next && seen < live; ++n) {
            if (tree->parent[n] != kNoNode) continue;
            ++seen;
            // Weights compare as signed 32-bit values; of equal ones the first found wins.
            const i32 w = i32(tree->weight[n]);
            if (lightest == kNoNode || w < i32(tree->weight[lightest])) {
                second = lightest;
                lightest = n;
            } else if (second == kNoNode || w < i32(tree->weight[second])) {
                second = n;
            }
        }
        tree->weight[next] = tree->weight[lightest] + tree->weight[second];
        tree->child[next][0] = i16(lightest);
        tree->child[next][1] = i16(second);
        tree->parent[lightest] = i16(next);
        tree->parent[second] = i16(next);
        ++next;
    }
    tree->root = next - 1;
}

void FillTable(const HuffmanTree& tree, int node, int depth, u32 code, u32* table) {
    const bool leaf = tree.child[node][0] == kNoNode;
    if (leaf || depth == kTableBits) {
        const u32 entry = u32(node) | u32(depth) << 16 | (leaf ? 0 : kEntryInner);
        for (u32 i = code; i < kTableSize; i += 1u << depth) table[i] = entry;
        return;
    }
    FillTable(tree, tree.child[node][0], depth + 1, code, table);
    FillTable(tree, tree.child[node][1], depth + 1, code | 1u << depth, table);
}

// Reads the bit stream low bit first. Past the end it supplies zero bits but
// counts them, so a code that needs them is caught without reading outside.
class BitReader {
public:
    BitReader(const u8* p, const u8* end) : p_(p), end_(end) {}

    void Refill() {
        if (end_ - p_ >= 8) {
            u64 word;
            std::memcpy(&word, p_, 8);
            bits_ |= word << count_;
            p_ += (63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        while (count_ <= 56 && p_ < end_) {
            bits_ |= u64(*p_++) << count_;
            count_ += 8;
        }
    }
    u64 Peek() const { return bits_; }
    int Count() const { return count_; }
    // Consumes n bits; false when fewer were really there.
    bool Take(int n) {
        if (n > count_) return false;
        bits_ >>= n;
        count_ -= n;
        return true;
    }

private:
    const u8* p_;
    const u8* end_;
    u64 bits_ = 0;
    int count_ = 0;
};

}  // namespace

i64 DecodeHuffman(const u8* block, size_t blockSize, u8* out, size_t outCapacity) {
    if (!block || blockSize < kGrpHuffmanHeaderSize) return -1;
    const u32 outSize = GrpReadU32(block);
    if (i32(outSize) <= 0) return 0;
    // Every byte takes at least one bit, so a longer output cannot be complete.
    const u64 streamBits = u64(blockSize - kGrpHuffmanHeaderSize) * 8;
    if (outSize > streamBits) return -1;
    if (!out) return outSize;
    if (outSize > outCapacity) return -1;

    HuffmanTree tree;
    BuildTree(block + 8, &tree);
    static_assert(kTableSize * sizeof(u32) <= 16384);
    u32 table[kTableSize];
    FillTable(tree, tree.root, 0, 0, table);

    BitReader reader(block + kGrpHuffmanHeaderSize, block + blockSize);
    for (u32 o = 0; o < outSize; ++o) {
        if (reader.Count() < kTableBits) reader.Refill();
        const u32 entry = table[reader.Peek() & (kTableSize - 1)];
        if (!reader.Take(int(entry >> 16) & 0xFF)) return -1;
        int node = int(entry & 0xFFFF);
        if (entry & kEntryInner) {
            while (tree.child[node][0] != kNoNode) {
                if (reader.Count() == 0) reader.Refill();
                const int bit = int(reader.Peek() & 1);
                if (!reader.Take(1)) return -1;
                node = tree.child[node][bit];
            }
        }
        out[o] = u8(node);
    }
    return outSize;
}
