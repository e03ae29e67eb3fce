// A region of a file read whole into memory, handed to the Ogg Vorbis decoder
// through read, seek, close and tell callbacks. The decoder's data source is
// the MemoryFile itself.
#pragma once
#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include <vector>

#include "host/sys/types.h"

namespace host::sys {
class FileReader;
}

// Regions larger than this are not read into memory.
constexpr u64 kMemoryFileMaxBytes = 256ull << 20;

class MemoryFile {
public:
    MemoryFile();
    virtual ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Up to `size` bytes from `fileOffset` (size 0: the rest of the file); the
    // count read becomes the size. 0 for an empty path, a file that does not
    // open, an offset past its end or a region over kMemoryFileMaxBytes.
    int Load(const char* path, u64 size, u64 fileOffset);
    // Also loads bytes already in memory (tests and fuzzing).
    int LoadBytes(const u8* bytes, size_t size);
    int Free();

    std::vector<u8> block;
    u32 size = 0;
    u32 position = 0;
};

// The file's length in bytes; 0 when it does not open.
u64 QueryFileSize(const char* path);
// Opens the reader on `size` bytes from `offset`, size 0 meaning the rest of
// the file. False when the file does not open or the region is not inside it.
bool OpenFileRegion(host::sys::FileReader* reader, const char* path, u64 offset, u64 size);

// The decoder's callbacks; the data source is a MemoryFile*.
size_t MemoryFileRead(void* destination, size_t elementSize, size_t count, void* source);
int MemoryFileSeek(void* source, ogg_int64_t offset, int origin);
int MemoryFileClose(void* source);
long MemoryFileTell(void* source);
ov_callbacks MemoryFileCallbacks();
