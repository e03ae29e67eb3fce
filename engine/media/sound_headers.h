// The two headers sound files begin with: the 44-byte WAV header (four tags,
// the format and the data length; the data chunk must follow the format chunk
// directly) and the 9-byte header of raw PCM music (a loop start and the data
// length).
#pragma once
#include "host/sys/types.h"

constexpr size_t kWavHeaderSize = 44;
constexpr size_t kPcmHeaderSize = 9;

struct WavHeader {
    u16 formatTag;
    u16 channels;
    u32 rate;
    u16 bits;
    u32 dataBytes;
};

struct PcmHeader {
    u32 loopStart;  // bytes from the data start
    u32 dataBytes;
};

// 1 when "RIFF", "WAVE", "fmt " and "data" stand at 0, 8, 12 and 36 (letter case
// ignored); the declared bytes per second and block alignment are not read.
int ParseWavHeader(const u8* bytes, size_t size, WavHeader* out);
// 0 for fewer than 9 bytes.
int ParsePcmHeader(const u8* bytes, size_t size, PcmHeader* out);
