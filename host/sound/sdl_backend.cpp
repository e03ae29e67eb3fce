// The real backend: SDL2 audio pulls the mix from its own thread, one period
// at a time.
#include <SDL.h>

#include <cstdio>

#include "host/sound/detail/device_core.h"
#include "host/sys/debug.h"
#include "host/sys/platform_start.h"

namespace host::sound::detail {
namespace {

// 512 frames, about 11.6 ms: short enough that a sound starts well within
// 40 ms of Play, long enough that the callback rarely runs late.
constexpr u16 kPeriodFrames = 512;

void Report(const char* what) {
    char line[512];
    std::snprintf(line, sizeof line, "%s%s\n", what, SDL_GetError());
    sys::DebugOutput(line);
}

void SDLCALL MixCallback(void* userdata, Uint8* stream, int len) {
    auto* core = static_cast<DeviceCore*>(userdata);
    core->mixer.Mix(reinterpret_cast<i16*>(stream), static_cast<u32>(len) / kMixFrameBytes);
}

bool StartAudio() {
    std::lock_guard<std::mutex> lock(sys::PlatformStartLock());
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void StopAudio() {
    std::lock_guard<std::mutex> lock(sys::PlatformStartLock());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Open(DeviceCore* core) {
    if (!StartAudio()) {
        Report("sound: no audio driver: ");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(kMixChannels);
    want.samples = kPeriodFrames;
    want.callback = MixCallback;
    want.userdata = core;
    SDL_AudioSpec have{};
    // SDL converts if the device wants another format, so the mix stays ours.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        Report("sound: no audio device: ");
        StopAudio();
        return false;
    }
    core->sdlDevice = id;
    core->periodFrames = have.samples;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void Close(DeviceCore* core) {
    SDL_CloseAudioDevice(core->sdlDevice);
    core->sdlDevice = 0;
    StopAudio();
}

void CatchUp(DeviceCore*) {}

// SDL frees its per-thread state (the error text) only on threads it made.
void LeaveThread() { SDL_TLSCleanup(); }

}  // namespace

const BackendOps kSdlBackend = {Open, Close, CatchUp, LeaveThread};

}  // namespace host::sound::detail
