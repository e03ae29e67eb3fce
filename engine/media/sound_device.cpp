#include "engine/media/sound_device.h"

namespace {

void SetPrimary(host::sound::Device* device) {
    host::sound::WaveFormat primary;
    primary.channels = 2;
    primary.rate = 44100;
    primary.bits = 16;
    // As on the platform, a refused primary format is no reason to go silent.
    device->SetPrimaryFormat(primary);
}

}  // namespace

SoundDevice::SoundDevice() = default;
SoundDevice::~SoundDevice() { Release(); }

int SoundDevice::Init(host::window::WindowHandle window) {
    StartInit(window);
    return Finish(host::sys::kInfinite);
}

void SoundDevice::StartInit(host::window::WindowHandle) {
    Release();
    opening_.Start();
}

int SoundDevice::Finish(u32 waitMs) {
    if (opening_.Pending()) {
        if (!opening_.Wait(waitMs)) return 0;
        device = opening_.Take();
        if (device) SetPrimary(device.get());
    }
    return device ? 1 : 0;
}

int SoundDevice::Release() {
    // An open under way is waited for and what it opened closed.
    opening_.Wait(host::sys::kInfinite);
    opening_.Take();
    device.reset();
    return 1;
}
