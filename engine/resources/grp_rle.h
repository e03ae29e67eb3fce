// The two run-length codings of GRP pictures. Both use the same control groups:
// a byte v with bit 7 set is followed by one value byte repeated v & 0x7F times,
// a byte v with bit 7 clear by v literal bytes.
#pragma once
#include "host/sys/types.h"

// Byte-RLE block: u32 output size, u32 payload length, then the payload.
constexpr size_t kGrpRleHeaderSize = 8;

// Expands a byte-RLE block of blockSize bytes into out (room for outCapacity
// bytes) and returns the output size from its header. With out null only that
// size is returned. Output the codes do not reach is zeroed. -1 when the block is
// malformed: the payload runs past the block, a group lacks its bytes, the codes
// expand past the output size, or the output size exceeds outCapacity.
i64 DecodeRle(const u8* block, size_t blockSize, u8* out, size_t outCapacity);

// Expands a plane-RLE stream (no header) into channel byte `channel` (0 blue,
// 1 green, 2 red, 3 alpha) of consecutive 32-bit pixels from `pixels`. After each
// rowWidth pixels the position moves a further rowStep pixels. Expansion stops
// once pixelLimit pixels are written, also in the middle of a group. Returns 1,
// or 0 when a group before that point lacks its bytes; with pixels null it only
// checks the stream and writes nothing.
int DecodePlaneRle(u32* pixels, const u8* stream, int channel, size_t streamLength, iptr_t rowStep, u32 rowWidth,
                   u32 pixelLimit);
