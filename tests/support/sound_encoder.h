// Sound files from samples, for tests and the demo build: WAV with the 44-byte
// header, music PCM with its 9-byte header (loop start, data size), and Ogg
// Vorbis encoded with libvorbisenc. Samples are signed 16-bit, interleaved.
#pragma once
#include <string>
#include <vector>

#include "host/sys/types.h"

namespace testsupport {

// A sine tone of `seconds` at `hertz`, the same on every channel; amplitude
// 0..1 of full scale. Fades in and out over a few milliseconds so it does not click.
std::vector<i16> SineTone(double hertz, double seconds, u32 rate, u16 channels, double amplitude);

// Little-endian 16-bit sample bytes.
std::string SampleBytes(const std::vector<i16>& samples);
std::string EncodeWav(const std::vector<i16>& samples, u16 channels, u32 rate);
// The music format: 44.1 kHz stereo data after the 9-byte header.
std::string EncodePcmMusic(const std::vector<i16>& stereo, u32 loopStartBytes);
// Empty when the encoder refuses (quality -0.1..1).
std::string EncodeOgg(const std::vector<i16>& samples, u16 channels, u32 rate, float quality = 0.4f);

}  // namespace testsupport
