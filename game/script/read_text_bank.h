// Which message records of each script the player has read, one bit each. The
// bank is a megabyte in the system data, but a player reads a few scripts at a
// time, so each run of it gets storage when the first bit in it is set.
#pragma once
#include <cstddef>
#include <memory>

#include "host/sys/types.h"

constexpr size_t kReadTextChunkBytes = 4096;

class ReadTextBank {
public:
    static constexpr size_t kBytes = 1024000;
    static constexpr size_t kChunks = kBytes / kReadTextChunkBytes;
    static_assert(kBytes % kReadTextChunkBytes == 0, "whole chunks");

    u8 Byte(size_t index) const;
    void SetBits(size_t index, u8 bits);
    void Clear();

    // One chunk of the bank's bytes out and in; a chunk of zeros that has no
    // storage gets none.
    void CopyChunk(size_t chunk, u8* out) const;
    void StoreChunk(size_t chunk, const u8* in);
    size_t ChunksMade() const;

private:
    struct Chunk {
        u8 bytes[kReadTextChunkBytes];
    };
    std::unique_ptr<Chunk> chunks_[kChunks];
};
