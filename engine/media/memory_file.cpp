/*
 * Holds a sound file's bytes in one vector and serves them to the decoder as if they were a file.
 * Loading fills the block and puts the position at its start; the read, seek and tell callbacks
 * then work only on that position, and close empties the object. The callbacks share one rule:
 * position stays within 0 to size, so the bytes left never wrap below zero.
 */
#include "engine/media/memory_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/sys/file_reader.h"

MemoryFile::MemoryFile() = default;
MemoryFile::~MemoryFile() { Free(); }

int MemoryFile::Load(const char* path, u64 size, u64 fileOffset) {
    if (!path || !*path) return 0;
    Free();
    host::sys::FileReader reader;
    // Asking for the rest of the file, not for size bytes, lets a request that runs past the end
    // be shortened below instead of refused.
    if (!OpenFileRegion(&reader, path, fileOffset, 0)) return 0;
    if (size == 0 || size > reader.Size()) size = reader.Size();
    if (size > kMemoryFileMaxBytes) return 0;
    block.resize(static_cast<size_t>(size));
    const size_t got = reader.Read(block.data(), block.size());
    // A short read shrinks the block, so size never counts bytes that were not filled.
    block.resize(got);
    this->size = static_cast<u32>(got);
    position = 0;
    return 1;
}

int MemoryFile::LoadBytes(const u8* bytes, size_t n) {
    // Freeing comes before the check, so refused input leaves the object empty rather than holding
    // the old bytes.
    Free();
    if ((!bytes && n) || n > kMemoryFileMaxBytes) return 0;
    block.assign(bytes, bytes + n);
    size = static_cast<u32>(n);
    return 1;
}

int MemoryFile::Free() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<u8>().swap(block);
    size = 0;
    position = 0;
    return 1;
}

u64 QueryFileSize(const char* path) {
    host::sys::FileReader reader;
    if (!path || !reader.Open(path)) return 0;
    return reader.Size();
}

bool OpenFileRegion(host::sys::FileReader* reader, const char* path, u64 offset, u64 size) {
    if (!reader || !path || !*path) return false;
    if (size == 0) {
        if (offset == 0) return reader->Open(path);
        if (!reader->Open(path)) return false;
        const u64 whole = reader->Size();
        reader->Close();
        if (offset > whole) return false;
        size = whole - offset;
    }
    return reader->Open(path, offset, size);
}

size_t MemoryFileRead(void* destination, size_t elementSize, size_t count, void* source) {
    auto* m = static_cast<MemoryFile*>(source);
    if (!m || !destination || elementSize == 0) return 0;
    const size_t left = m->size - m->position;
    // Only whole elements are copied: with 10 bytes left, elements of 4 and a count of 5, n is 2
    // and the last 2 bytes stay unread.
    const size_t n = std::min(left / elementSize, count);
    std::memcpy(destination, m->block.data() + m->position, n * elementSize);
    m->position += static_cast<u32>(n * elementSize);
    return n;
}

int MemoryFileSeek(void* source, ogg_int64_t offset, int origin) {
    auto* m = static_cast<MemoryFile*>(source);
    if (!m) return -1;
    i64 target;
    switch (origin) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<i64>(m->position) + offset; break;
        case SEEK_END: target = static_cast<i64>(m->size) + offset; break;
        default: return -1;
    }
    // A seek out of range fails but still moves the position to the nearer end.
    if (target > static_cast<i64>(m->size)) {
        m->position = m->size;
        return -1;
    }
    if (target < 0) {
        m->position = 0;
        return -1;
    }
    m->position = static_cast<u32>(target);
    return 0;
}

int MemoryFileClose(void* source) {
    auto* m = static_cast<MemoryFile*>(source);
    if (!m) return -1;
    m->Free();
    return 0;
}

long MemoryFileTell(void* source) {
    auto* m = static_cast<MemoryFile*>(source);
    return m ? static_cast<long>(m->position) : -1;
}

ov_callbacks MemoryFileCallbacks() {
    return ov_callbacks{MemoryFileRead, MemoryFileSeek, MemoryFileClose, MemoryFileTell};
}
