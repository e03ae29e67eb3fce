// Cost of mixing one second of audio with six buffers and the music stream
// playing (the voice at 22.05 kHz mono, so resampled; effects 44.1 kHz stereo
// and mono 16-bit; all at their own volume, centred, looping), beside
// SDL_mixer mixing the same sounds at the same volumes in the same run (it
// converts each chunk to the mix format when loading, we resample as we mix),
// and the ratio; then the time from Play to the first mixed sample on the real
// backend's configuration, measured on SDL's dummy audio driver, which runs
// the callback every period as a device would.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "engine/media/music_streamer.h"
#include "engine/media/sound_buffer.h"
#include "host/sound/headless.h"
#include "host/sound/sound.h"
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "tests/support/sound_files.h"

#ifdef ORVANTO_HAVE_SDL_MIXER
#include <SDL_mixer.h>
#include <dlfcn.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 101;
constexpr double kCostGoalPercent = 0.5;
constexpr double kLatencyGoalMs = 40.0;
constexpr u32 kPeriodFrames = 512;  // the real backend's period

double Millis(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Stats {
    double median, low, high;
};

Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

struct SoundSpec {
    u16 channels;
    u32 rate;
    double hertz;
    i32 millibel;
};

// Voice first (resampled), then five effects.
const SoundSpec kSounds[6] = {
    {1, 22050, 220.0, -300},  {2, 44100, 330.0, -600}, {2, 44100, 440.0, -900},
    {2, 44100, 550.0, -1200}, {1, 44100, 660.0, -600}, {2, 44100, 770.0, -300},
};
constexpr i32 kMusicMillibel = -600;

std::string SoundWav(const SoundSpec& s) {
    testsupport::WavSpec w;
    w.channels = s.channels;
    w.rate = s.rate;
    w.declaredBlockAlign = static_cast<u16>(2 * s.channels);
    w.declaredBytesPerSecond = 2u * s.channels * s.rate;
    return testsupport::WavBytes(w, testsupport::ToneSamples(s.channels, s.rate, 2.3, s.hertz, 8000));
}

std::string MusicData() { return testsupport::ToneSamples(2, 44100, 4.0, 110.0, 6000); }

bool WriteFile(const char* path, const std::string& bytes) {
    FILE* f = host::sys::OpenFile(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Ours: the headless device runs the very mixer of the real one, by the
// virtual clock, with the streamer's refills served as its worker would.
Stats OurCost() {
    host::UseHeadless();
    auto device = host::sound::Device::Open();
    std::vector<SoundBuffer> buffers(6);
    for (int i = 0; i < 6; ++i) {
        std::string name = "s" + std::to_string(i) + ".wav";
        WriteFile(name.c_str(), SoundWav(kSounds[i]));
        buffers[i].LoadWav(device.get(), name.c_str(), 0);
        buffers[i].ApplyVolume(kSounds[i].millibel);
        buffers[i].Play(1);
    }
    const std::string music = MusicData();
    WriteFile("bgm.snd", testsupport::PcmMusicBytes(0, static_cast<u32>(music.size()), music));
    MusicStreamer streamer;
    streamer.Create(device.get(), false);
    streamer.OpenPcm("bgm.snd", 0);
    streamer.buffer.ApplyVolume(kMusicMillibel);
    streamer.Play(1);
    std::vector<double> t(kRuns);
    for (double& ms : t) {
        const Clock::time_point a = Clock::now();
        for (int step = 0; step < 100; ++step) {
            host::sound::headless::Advance(10);
            streamer.ServiceEvents();
        }
        host::sound::headless::TakeMixed();
        ms = Millis(a, Clock::now());
    }
    return Summarise(t);
}

#ifdef ORVANTO_HAVE_SDL_MIXER
// SDL_mixer opens its device through SDL; here the opening is caught so the
// benchmark can call its mixing callback itself, without a device and with no
// waiting between periods.
bool g_captureDevice = false;
SDL_AudioCallback g_callback = nullptr;
void* g_userdata = nullptr;
constexpr SDL_AudioDeviceID kCapturedDevice = 0x7FFF;
#endif

}  // namespace

#ifdef ORVANTO_HAVE_SDL_MIXER
extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                                 SDL_AudioSpec* obtained, int allowed_changes) {
    if (g_captureDevice) {
        g_callback = desired->callback;
        g_userdata = desired->userdata;
        if (obtained) {
            *obtained = *desired;
            obtained->size = static_cast<Uint32>(desired->samples) * desired->channels * 2;
            obtained->silence = 0;
        }
        return kCapturedDevice;
    }
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    return real ? real(device, iscapture, desired, obtained, allowed_changes) : 0;
}

namespace {

int MixVolume(i32 millibel) { return static_cast<int>(std::lround(128.0 * std::pow(10.0, millibel / 2000.0))); }

bool SdlMixerCost(Stats* out) {
    g_captureDevice = true;
    const bool opened = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kPeriodFrames) == 0;
    g_captureDevice = false;
    if (!opened || !g_callback) return false;
    Mix_AllocateChannels(8);
    std::vector<std::string> wavs;
    std::vector<Mix_Chunk*> chunks;
    for (int i = 0; i < 6; ++i) {
        wavs.push_back(SoundWav(kSounds[i]));
        Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wavs.back().data(), static_cast<int>(wavs.back().size())), 1);
        if (!c) return false;
        chunks.push_back(c);
        Mix_Volume(i, MixVolume(kSounds[i].millibel));
        Mix_PlayChannel(i, c, -1);
    }
    testsupport::WavSpec w;
    w.declaredBlockAlign = 4;
    w.declaredBytesPerSecond = 176400;
    const std::string musicWav = testsupport::WavBytes(w, MusicData());
    Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(musicWav.data(), static_cast<int>(musicWav.size())), 1);
    if (!music) return false;
    Mix_VolumeMusic(MixVolume(kMusicMillibel));
    Mix_PlayMusic(music, -1);
    std::vector<Uint8> period(kPeriodFrames * 4);
    std::vector<double> t(kRuns);
    const int periods = static_cast<int>(44100 / kPeriodFrames);  // 86 periods, 44032 frames
    for (double& ms : t) {
        const Clock::time_point a = Clock::now();
        for (int p = 0; p < periods; ++p) g_callback(g_userdata, period.data(), static_cast<int>(period.size()));
        ms = Millis(a, Clock::now()) * 44100.0 / (periods * kPeriodFrames);
    }
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks) Mix_FreeChunk(c);
    Mix_CloseAudio();
    *out = Summarise(t);
    return true;
}

}  // namespace
#endif

namespace {

// Play to the first mixed sample: the cursor leaves 0 when the callback first
// mixes the buffer. Play lands anywhere in a period, as it would in the game.
bool PlayLatency(Stats* out, u32* period) {
    host::sound::headless::Use(host::Backend::Real);
    host::sys::headless::UseClock(host::Backend::Real);
    auto device = host::sound::Device::Open();
    if (!device) return false;
    host::sound::BufferDesc desc;
    desc.bytes = 44100 * 4;
    auto buffer = device->CreateBuffer(desc);
    std::mt19937 random(7);
    std::vector<double> t;
    for (int i = 0; i < 60; ++i) {
        buffer->Stop();
        buffer->SetPosition(0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 12000));
        const Clock::time_point a = Clock::now();
        buffer->Play(true);
        u32 pos = 0;
        while (buffer->GetPosition(&pos) && pos == 0) {
            if (Millis(a, Clock::now()) > 1000) return false;
            std::this_thread::yield();
        }
        t.push_back(Millis(a, Clock::now()));
    }
    *out = Summarise(t);
    *period = kPeriodFrames;
    return true;
}

}  // namespace

int main() {
    // No sound card needed: SDL_mixer and the latency run use SDL's dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::printf(
        "sound mixer: 1 s of 44.1 kHz stereo, 6 looping buffers (one 22.05 kHz mono, resampled) "
        "and the music stream; %d runs, median [min, max]\n",
        kRuns);
    const Stats ours = OurCost();
    std::printf("  ours      %7.3f ms per second of audio [%.3f, %.3f] = %.3f %% of a core (goal < %.1f %%)\n",
                ours.median, ours.low, ours.high, ours.median / 10.0, kCostGoalPercent);
#ifdef ORVANTO_HAVE_SDL_MIXER
    Stats theirs;
    if (SdlMixerCost(&theirs)) {
        std::printf("  SDL_mixer %7.3f ms per second of audio [%.3f, %.3f]\n", theirs.median, theirs.low, theirs.high);
        std::printf("  ratio     %7.2f x SDL_mixer's cost (goal <= 1.0)\n", ours.median / theirs.median);
    } else {
        std::printf("  SDL_mixer could not be set up: %s\n", SDL_GetError());
    }
#else
    std::printf("  SDL_mixer not found at build time: no yardstick\n");
#endif
    Stats latency;
    u32 period = 0;
    if (PlayLatency(&latency, &period)) {
        const double periodMs = period * 1000.0 / 44100.0;
        std::printf(
            "play to first mixed sample (SDL dummy driver, period %u frames = %.1f ms): "
            "%.1f ms [%.1f, %.1f]\n",
            period, periodMs, latency.median, latency.low, latency.high);
        std::printf("  with one more period queued in a device: at most %.1f ms (goal < %.0f ms)\n",
                    latency.high + periodMs, kLatencyGoalMs);
    } else {
        std::printf("play to first mixed sample: the dummy audio driver did not open\n");
    }
    return 0;
}
