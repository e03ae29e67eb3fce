// Builds BMP files for tests, including the kinds a loader must refuse.
#pragma once
#include "host/sys/types.h"

#include <string>

namespace testsupport {

struct BmpSpec {
    i32 width = 1;
    i32 height = 1;  // negative: rows stored top row first
    u16 bitsPerPixel = 24;
    u32 compression = 0;
    u32 headerSize = 40;  // the information header's size field (extra bytes are zeros)
    char magic[2] = {'B', 'M'};
    i32 rowsWritten = -1;  // rows actually written; -1: all of them
};

// The file: headers, then |height| rows of `pixels` (each width x bpp/8 bytes, in the
// order they are stored in the file), every row padded to 4 bytes. `pixels` shorter
// than needed is padded with zeros.
std::string BuildBmp(const BmpSpec& spec, const std::string& pixels);

// Reads a little-endian field of a built or saved file.
u32 BmpField32(const std::string& file, size_t offset);
u16 BmpField16(const std::string& file, size_t offset);

}  // namespace testsupport
