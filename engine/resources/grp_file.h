// Brings the bytes of one GRP picture into memory for the decoder, from a reader
// over a loose file or over the region of a pac archive that its entry names.
#pragma once
#include "host/sys/types.h"

#include <vector>

namespace host::sys {
class FileReader;
}

// No picture file is larger.
constexpr u64 kGrpMaxFileBytes = 1ull << 28;

// Reads the first `size` bytes of the reader's region into out. 1, or 0 (out
// emptied) when the region is shorter (a picture cut short by its entry) or size
// is larger than kGrpMaxFileBytes.
int ReadGrpBytes(host::sys::FileReader* reader, u64 size, std::vector<u8>* out);
