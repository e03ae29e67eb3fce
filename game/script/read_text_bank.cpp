/*
 * Stores a large byte array in separately allocated chunks; a chunk without storage reads as
 * zeros.
 */
#include "game/script/read_text_bank.h"

#include <cstring>

u8 ReadTextBank::Byte(size_t index) const {
    if (index >= kBytes) return 0;
    // Index 5000 falls in chunk 1 at offset 904.
    const auto& chunk = chunks_[index / kReadTextChunkBytes];
    return chunk ? chunk->bytes[index % kReadTextChunkBytes] : 0;
}

void ReadTextBank::SetBits(size_t index, u8 bits) {
    // Zero bits leave before the allocation below, so they create no storage.
    if (index >= kBytes || !bits) return;
    auto& chunk = chunks_[index / kReadTextChunkBytes];
    if (!chunk) chunk = std::make_unique<Chunk>();
    chunk->bytes[index % kReadTextChunkBytes] |= bits;
}

void ReadTextBank::Clear() {
    for (auto& chunk : chunks_) chunk.reset();
}

void ReadTextBank::CopyChunk(size_t chunk, u8* out) const {
    // An index out of range leaves out unwritten.
    if (chunk >= kChunks) return;
    if (chunks_[chunk])
        std::memcpy(out, chunks_[chunk]->bytes, kReadTextChunkBytes);
    else
        std::memset(out, 0, kReadTextChunkBytes);
}

void ReadTextBank::StoreChunk(size_t chunk, const u8* in) {
    if (chunk >= kChunks) return;
    auto& c = chunks_[chunk];
    // Blank input is dropped only while the chunk has no storage; an existing chunk is overwritten
    // even with zeros, which clears its old bits.
    if (!c) {
        bool blank = true;
        for (size_t i = 0; i < kReadTextChunkBytes && blank; ++i) blank = in[i] == 0;
        if (blank) return;
        c = std::make_unique<Chunk>();
    }
    std::memcpy(c->bytes, in, kReadTextChunkBytes);
}

size_t ReadTextBank::ChunksMade() const {
    size_t n = 0;
    for (const auto& chunk : chunks_) n += chunk ? 1 : 0;
    return n;
}
