// Stands in for the C-runtime reads the engine makes on a file it opened: every
// read goes through one reader over a whole file or over one region of it (an
// entry of an archive), and nothing is read past the region's end.
//
// Files open through OpenFile (file.h), so paths are resolved as everywhere in
// the host layer and the headless open fault applies.
#pragma once
#include "host/sys/types.h"

#include <cstdio>
#include <vector>

namespace host::sys {

class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The whole file, as large as it is now. False when it does not open.
    bool Open(const char* path);
    // `size` bytes from `offset`. False when the file does not open or the region
    // does not lie wholly inside it (nothing is then open).
    bool Open(const char* path, u64 offset, u64 size);
    // Bytes already read, read as the file they came from would be. They must
    // outlive the reader.
    bool OpenBytes(const u8* data, size_t size);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Of the region.
    u64 Size() const { return size_; }
    // Position inside the region, 0 at its start.
    u64 Tell() const { return position_; }
    u64 Remaining() const { return size_ - position_; }
    // False, position kept, past the region's end (its end itself is fine).
    bool Seek(u64 position);

    // Up to n bytes from the position; fewer only at the region's end or when the
    // file has shrunk underneath. The count read.
    size_t Read(void* out, size_t n);
    // Exactly n bytes, or false.
    bool ReadExact(void* out, size_t n);
    // The whole region from its start. False, out emptied, when it is larger than
    // maxBytes or cannot all be read.
    bool ReadAll(std::vector<u8>* out, u64 maxBytes);

    // One line in the original C runtime's text mode, like fgets: "\r\n" comes back
    // as "\n", a 0x1A byte ends the text (and stays its end), and the region's end
    // ends it too. At most size-1 bytes, always terminated; null when nothing could
    // be read.
    char* ReadTextLine(char* buf, int size);

private:
    bool OpenRegion(const char* path, u64 offset, u64 size, bool whole);

    FILE* file_ = nullptr;
    u64 base_ = 0;
    u64 size_ = 0;
    u64 position_ = 0;
};

}  // namespace host::sys
