// The Huffman blocks of GRP types 0xA1 and 0xA2: u32 output size, an unread u32,
// 256 u32 weights (byte value 0 first), then the bit stream to the block's end,
// least significant bit of each byte first.
#pragma once
#include "host/sys/types.h"

constexpr size_t kGrpHuffmanHeaderSize = 1032;
constexpr int kGrpHuffmanLeaves = 256;
constexpr int kGrpHuffmanNodes = 2 * kGrpHuffmanLeaves - 1;

// Expands a Huffman block of blockSize bytes into out (room for outCapacity
// bytes) and returns its output size; with out null only that size. An output
// size of 0 (or one that reads as negative) yields nothing and returns 0. -1 when
// the block is shorter than its header, the output size exceeds outCapacity, or
// the bit stream ends before the output is complete.
i64 DecodeHuffman(const u8* block, size_t blockSize, u8* out, size_t outCapacity);

// Expands up to four blocks together, as DecodeHuffman would one by one, into
// results[i]. Their decoding interleaves, which runs much faster on a processor
// that overlaps independent work than one block after the other.
constexpr int kGrpHuffmanMaxBlocks = 4;
void DecodeHuffmanBlocks(int count, const u8* const blocks[], const size_t blockSizes[], u8* const outs[],
                         const size_t capacities[], i64 results[]);
