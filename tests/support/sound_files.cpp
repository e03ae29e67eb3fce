/*
 * Builds sound files byte by byte, so that a test can declare header values that disagree with the
 * data. The WAV and music headers go through Put16 and Put32, which give little-endian order on
 * any host. PositionFrames and PositionOf are a pair: one stores a frame number in the sample
 * values, the other reads it back. OggBytes makes its own tone but leaves the encoding to
 * EncodeOgg.
 */
#include "tests/support/sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/sound_encoder.h"

namespace testsupport {
namespace {

void Put16(std::string* s, u16 v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* s, u32 v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
constexpr double kPi = 3.14159265358979323846;

// Only ASCII letters change, so the space that completes "fmt " stays: Lower turns "RIFF" into
// "riff", Upper turns "fmt " into "FMT ".
std::string Tag(const char* standard, WavTagCase tagCase) {
    std::string s(standard, 4);
    for (char& c : s) {
        if (tagCase == WavTagCase::Lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (tagCase == WavTagCase::Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

}  // namespace

std::string WavBytes(const WavSpec& spec, const std::string& data) {
    const u32 dataBytes =
        spec.declaredDataBytes == 0xFFFFFFFFu ? static_cast<u32>(data.size()) : spec.declaredDataBytes;
    std::string s;
    s += Tag("RIFF", spec.tagCase);
    // The RIFF size leaves out its own 8-byte chunk header: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36.
    Put32(&s, 36 + dataBytes);
    s += Tag("WAVE", spec.tagCase);
    s += Tag("fmt ", spec.tagCase);
    Put32(&s, 16);
    Put16(&s, spec.formatTag);
    Put16(&s, spec.channels);
    Put32(&s, spec.rate);
    Put32(&s, spec.declaredBytesPerSecond);
    Put16(&s, spec.declaredBlockAlign);
    Put16(&s, spec.bits);
    s += Tag("data", spec.tagCase);
    Put32(&s, dataBytes);
    return s + data;
}

std::string WavWithListChunk(const std::string& data) {
    WavSpec spec;
    std::string plain = WavBytes(spec, data);
    std::string list = "LIST";
    Put32(&list, 4);
    list += "INFO";
    return plain.substr(0, 36) + list + plain.substr(36);
}

std::string PcmMusicBytes(u32 loopStart, u32 declaredDataBytes, const std::string& data) {
    std::string s(1, '\0');
    Put32(&s, loopStart);
    Put32(&s, declaredDataBytes);
    return s + data;
}

std::string PositionFrames(u32 firstFrame, u32 count) {
    std::string s;
    s.reserve(static_cast<size_t>(count) * 4);
    for (u32 i = 0; i < count; ++i) {
        // The added 1 keeps frame 0 apart from silence. Frame 65535 becomes 0x10000, stored as
        // left 0 and right 1.
        const u32 v = firstFrame + i + 1;
        Put16(&s, static_cast<u16>(v & 0xFFFF));
        Put16(&s, static_cast<u16>(v >> 16));
    }
    return s;
}

u32 PositionOf(i16 left, i16 right) {
    // The casts to u16 prevent sign extension: a left sample of -1 has to count as 0xFFFF and
    // leave the upper half to the right sample.
    return static_cast<u32>(static_cast<u16>(left)) | (static_cast<u32>(static_cast<u16>(right)) << 16);
}

std::string ToneSamples(u16 channels, u32 rate, double seconds, double hertz, double amplitude) {
    const u64 frames = static_cast<u64>(seconds * rate);
    std::string s;
    for (u64 i = 0; i < frames; ++i) {
        // Amplitude is in sample units here, so 8000 peaks at 8000, while SineTone takes a
        // fraction of full scale.
        const i16 v = static_cast<i16>(std::lround(amplitude * std::sin(2 * kPi * hertz * i / rate)));
        for (u16 c = 0; c < channels; ++c) Put16(&s, static_cast<u16>(v));
    }
    return s;
}

std::string OggBytes(u16 channels, u32 rate, u64 frames) {
    std::vector<i16> samples(size_t(frames) * channels);
    for (u64 i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Each channel has its own pitch, 440 Hz on the first and 550 Hz on the second, so the
        // channels can be told apart.
        for (u16 c = 0; c < channels; ++c)
            samples[size_t(i) * channels + c] =
                static_cast<i16>(std::lround(0.25 * 32767.0 * std::sin(2 * kPi * (440.0 + 110.0 * c) * t)));
    }
    return EncodeOgg(samples, channels, rate, 0.1f);
}

}  // namespace testsupport
