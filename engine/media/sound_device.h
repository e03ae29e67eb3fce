// The sound device the game opens once: the mixer's output with its primary
// format of 44.1 kHz stereo 16-bit.
#pragma once
#include <memory>

#include "host/sound/sound.h"
#include "host/window/window.h"

class SoundDevice {
public:
    SoundDevice();
    virtual ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // 0 when no audio device opens; the window is the one the sound belongs to.
    int Init(host::window::WindowHandle window);
    int Release();

    host::sound::Device* Get() const { return device.get(); }

    std::unique_ptr<host::sound::Device> device;
};
