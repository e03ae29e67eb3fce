// The LZ blocks that type 0xA2 keeps inside its Huffman blocks: u32 output size,
// u32 packed size (these 12 header bytes included), u32 escape value, then the
// codes. A byte other than the escape is itself; escape, escape is one escape
// byte; escape, d, L copies L bytes from d back (d - 1 back when d is above the
// escape value).
#pragma once
#include "host/sys/types.h"

constexpr size_t kGrpLzHeaderSize = 12;

// Expands an LZ block of blockSize bytes into out (room for outCapacity bytes)
// and returns its output size; with out null only that size. A packed size of 12
// or less yields no codes. Output the codes do not reach is zeroed. A copy that
// overlaps its own output (distance below the length) runs byte by byte. -1 when
// the packed size runs past the block, an escape sequence is cut off, a copy
// reaches before the output start or onto itself, the codes expand past the
// output size, or the output size exceeds outCapacity.
i64 DecodeLz(const u8* block, size_t blockSize, u8* out, size_t outCapacity);
