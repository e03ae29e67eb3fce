#include "demo/sounds.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pac_writer.h"
#include "tests/support/sound_encoder.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kMusicRate = 44100;  // the stream's fixed format: 44.1 kHz stereo
constexpr unsigned kVoiceRate = 22050;
constexpr unsigned kEffectRate = 44100;

// Frequency of a note, counted in semitones from A4.
double Note(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

// A plucked note added into a stereo mix: a sine with a soft octave, a quick
// attack and a long decay, placed left or right by pan (-1..1).
void AddPluck(std::vector<float>* mix, double start, double length, double hertz, double gain, double pan) {
    const size_t first = size_t(start * kMusicRate);
    const size_t frames = size_t(length * kMusicRate);
    const double left = gain * std::sqrt(0.5 * (1.0 - pan)), right = gain * std::sqrt(0.5 * (1.0 + pan));
    for (size_t i = 0; i < frames && (first + i) * 2 + 1 < mix->size(); ++i) {
        const double t = double(i) / kMusicRate;
        const double attack = t < 0.01 ? t / 0.01 : 1.0;
        const double release = double(frames - i) / kMusicRate < 0.02 ? double(frames - i) / kMusicRate / 0.02 : 1.0;
        const double envelope = attack * release * std::exp(-3.0 * t);
        const double v = envelope * (std::sin(2 * kPi * hertz * t) + 0.3 * std::sin(4 * kPi * hertz * t));
        (*mix)[(first + i) * 2] += float(v * left);
        (*mix)[(first + i) * 2 + 1] += float(v * right);
    }
}

std::vector<i16> ToSamples(const std::vector<float>& mix) {
    std::vector<i16> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        const float v = mix[i] > 1.0f ? 1.0f : mix[i] < -1.0f ? -1.0f : mix[i];
        out[i] = i16(std::lround(v * 32767.0f));
    }
    return out;
}

// The theme: a one-second rising intro, then four bars of arpeggios over a bass
// (C, A minor, F, G), four seconds that loop from the end of the intro.
std::vector<i16> Theme(double* loopStartSeconds) {
    constexpr double kIntro = 1.0, kBar = 1.0, kStep = kBar / 8;
    std::vector<float> mix(size_t((kIntro + 4 * kBar) * kMusicRate) * 2, 0.0f);
    const int intro[] = {-9, -5, -2, 3};
    for (int i = 0; i < 4; ++i) AddPluck(&mix, i * 0.25, 0.6, Note(intro[i]), 0.18, -0.4 + 0.25 * i);
    // Chord tones from A4 in semitones: root, third, fifth, octave.
    const int chords[4][4] = {{-9, -5, -2, 3}, {-12, -9, -5, 0}, {-16, -12, -9, -4}, {-14, -10, -7, -2}};
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int bar = 0; bar < 4; ++bar) {
        const double at = kIntro + bar * kBar;
        AddPluck(&mix, at, kBar, Note(chords[bar][0] - 24), 0.3, 0.0);
        for (int step = 0; step < 8; ++step)
            AddPluck(&mix, at + step * kStep, 0.5, Note(chords[bar][pattern[step]]), 0.16, step % 2 ? 0.5 : -0.5);
    }
    *loopStartSeconds = kIntro;
    return ToSamples(mix);
}

// A voice: a buzzing glottal tone gliding in pitch, shaped by two moving
// formants (a to i to u), so it sounds like a short sung syllable run.
std::vector<i16> Voice() {
    const double seconds = 1.4;
    const size_t frames = size_t(seconds * kVoiceRate);
    struct Vowel {
        double f1, f2;
    };
    const Vowel vowels[] = {{800, 1200}, {300, 2300}, {350, 800}};
    std::vector<i16> out(frames);
    double phase = 0, y1[2] = {0, 0}, y2[2] = {0, 0};
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kVoiceRate, p = t / seconds;
        const double pitch = 210 + 40 * std::sin(kPi * p) + 4 * std::sin(2 * kPi * 5.5 * t);
        phase += pitch / kVoiceRate;
        if (phase >= 1) phase -= 1;
        const double source = 1.0 - 2.0 * phase;  // a sawtooth
        // a to i over the first half, i to u over the second.
        const int from = p < 0.5 ? 0 : 1;
        const double mixT = p < 0.5 ? p * 2 : p * 2 - 1;
        const Vowel& a = vowels[from];
        const Vowel& b = vowels[from + 1];
        const double formants[2] = {a.f1 + (b.f1 - a.f1) * mixT, a.f2 + (b.f2 - a.f2) * mixT};
        double v = 0;
        for (int f = 0; f < 2; ++f) {
            // A two-pole resonator at the formant.
            const double r = 0.97, w = 2 * kPi * formants[f] / kVoiceRate;
            const double y = (1 - r) * source + 2 * r * std::cos(w) * y1[f] - r * r * y2[f];
            y2[f] = y1[f];
            y1[f] = y;
            v += y * (f ? 0.6 : 1.0);
        }
        const double envelope = std::sin(kPi * std::fmin(1.0, p * 1.05)) * 0.9;
        const double s = std::tanh(v) * envelope;
        out[i] = i16(std::lround(s * 12000));
    }
    return out;
}

// A chime: two bell partials with a long ring.
std::vector<i16> Chime() {
    const double seconds = 1.2;
    const size_t frames = size_t(seconds * kEffectRate);
    std::vector<i16> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kEffectRate;
        const double attack = t < 0.004 ? t / 0.004 : 1.0;
        const double v = attack * (0.6 * std::exp(-3 * t) * std::sin(2 * kPi * 1318.5 * t) +
                                   0.4 * std::exp(-5 * t) * std::sin(2 * kPi * 1975.5 * t));
        out[i] = i16(std::lround(v * 20000));
    }
    return out;
}

// A soft knock: a low thump under a short burst of noise.
std::vector<i16> Knock() {
    const double seconds = 0.35;
    const size_t frames = size_t(seconds * kEffectRate);
    std::vector<i16> out(frames);
    unsigned seed = 12345;
    double low = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kEffectRate;
        seed = seed * 214013 + 2531011;
        const double noise = double((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
        low += 0.08 * (noise - low);
        const double v = std::exp(-40 * t) * (0.8 * std::sin(2 * kPi * 110 * t) + 1.5 * low);
        out[i] = i16(std::lround(std::tanh(v) * 16000));
    }
    return out;
}

bool Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (out.flush()) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

bool Encoded(const char* what, const std::string& bytes) {
    if (!bytes.empty()) return true;
    std::fprintf(stderr, "cannot encode %s\n", what);
    return false;
}

}  // namespace

bool WriteDemoSounds(const fs::path& game) {
    double loopStart = 0;
    const std::vector<i16> theme = Theme(&loopStart);
    const u32 loopBytes = u32(loopStart * kMusicRate) * 4;
    const std::string music = testsupport::EncodePcmMusic(theme, loopBytes);
    const std::string voice = testsupport::EncodeOgg(Voice(), 1, kVoiceRate);
    const std::string knock = testsupport::EncodeOgg(Knock(), 1, kEffectRate);
    if (!Encoded("the voice", voice) || !Encoded("the knock", knock)) return false;

    std::error_code ec;
    fs::create_directories(game / "se", ec);
    if (ec) {
        std::fprintf(stderr, "cannot make %s\n", (game / "se").c_str());
        return false;
    }
    return Write(game / "mus.pac", testsupport::BuildPac({{"demo_theme", music}})) &&
           Write(game / "vic.pac", testsupport::BuildPac({{"demo_voice", voice}})) &&
           Write(game / "se.pac", testsupport::BuildPac({{"demo_knock", knock}})) &&
           Write(game / "se" / "demo_chime.wav", testsupport::EncodeWav(Chime(), 1, kEffectRate));
}
