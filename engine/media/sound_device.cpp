#include "engine/media/sound_device.h"

SoundDevice::SoundDevice() = default;
SoundDevice::~SoundDevice() { Release(); }

int SoundDevice::Init(host::window::WindowHandle) {
    Release();
    device = host::sound::Device::Open();
    if (!device) return 0;
    host::sound::WaveFormat primary;
    primary.channels = 2;
    primary.rate = 44100;
    primary.bits = 16;
    // As on the platform, a refused primary format is no reason to go silent.
    device->SetPrimaryFormat(primary);
    return 1;
}

int SoundDevice::Release() {
    device.reset();
    return 1;
}
