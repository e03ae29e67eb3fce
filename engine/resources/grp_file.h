// Brings the bytes of one GRP picture into memory for the decoder: a loose file,
// or the region of a pac archive that its entry names.
#pragma once
#include "host/sys/types.h"

#include <cstdio>
#include <vector>

// No picture file is larger.
constexpr u64 kGrpMaxFileBytes = 1ull << 28;

// Reads `size` bytes from `offset` of an open file into out; a size of -1 reads to
// the end. 1, or 0 (out emptied) when the region is not wholly there or larger
// than kGrpMaxFileBytes.
int ReadGrpBytes(FILE* file, i64 offset, i64 size, std::vector<u8>* out);
// The same for a file named by a Shift-JIS path.
int ReadGrpBytes(const char* path, i64 offset, i64 size, std::vector<u8>* out);
