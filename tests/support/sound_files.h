// Sound files for tests, made here: WAV and raw PCM music bytes, Ogg Vorbis
// encoded with libvorbisenc, and sample data that encode their own position.
#pragma once
#include "host/sys/types.h"

#include <string>
#include <vector>

namespace testsupport {

enum class WavTagCase { Standard, Lower, Upper };

struct WavSpec {
    u16 formatTag = 1;
    u16 channels = 2;
    u32 rate = 44100;
    u16 bits = 16;
    // Written into the header; the true length of `data` when left at its default.
    u32 declaredDataBytes = 0xFFFFFFFFu;
    // Written as given (a loader must not trust them).
    u32 declaredBytesPerSecond = 0;
    u16 declaredBlockAlign = 0;
    WavTagCase tagCase = WavTagCase::Standard;
};

// A 44-byte header and the data.
std::string WavBytes(const WavSpec& spec, const std::string& data);
// A WAV whose format chunk is followed by a LIST chunk before "data".
std::string WavWithListChunk(const std::string& data);
// The 9-byte music header (first byte unused) and the data.
std::string PcmMusicBytes(u32 loopStart, u32 declaredDataBytes, const std::string& data);

// 44.1 kHz stereo 16-bit frames whose left and right samples hold the low and
// high halves of (frame index + 1), so any mixed frame at unity gain tells
// which frame it came from, and 0 is silence.
std::string PositionFrames(u32 firstFrame, u32 count);
// The frame number a mixed frame encodes (0: silence).
u32 PositionOf(i16 left, i16 right);

// 16-bit samples of a sine of `hertz` at `amplitude` (interleaved when stereo).
std::string ToneSamples(u16 channels, u32 rate, double seconds, double hertz, double amplitude);
// Ogg Vorbis of `frames` sample frames of a tone (libvorbisenc, quality 0.1).
std::string OggBytes(u16 channels, u32 rate, u64 frames);

}  // namespace testsupport
