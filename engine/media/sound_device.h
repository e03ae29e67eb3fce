// The sound device the game opens once: the mixer's output with its primary
// format of 44.1 kHz stereo 16-bit. It may open on a thread of its own while
// the game starts; the first call that needs it waits for it.
#pragma once
#include <memory>

#include "host/sound/device_opening.h"
#include "host/sound/sound.h"
#include "host/window/window.h"

// How long the first sound waits for an open still under way. An audio system
// that takes longer is waited for no more: the game goes on silent until the
// open finishes.
constexpr u32 kSoundOpenWaitMs = 3000;

class SoundDevice {
public:
    SoundDevice();
    virtual ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // 0 when no audio device opens; the window is the one the sound belongs to.
    int Init(host::window::WindowHandle window);
    // Starts the open on a thread and returns at once.
    void StartInit(host::window::WindowHandle window);
    // Whether an open started by StartInit has not been taken up yet.
    bool Opening() const { return opening_.Pending(); }
    // Takes up the open started by StartInit, waiting at most `waitMs` for it;
    // 1 when a device is there. An open not finished in time is taken up by a
    // later call.
    int Finish(u32 waitMs);
    int Release();

    host::sound::Device* Get() const { return device.get(); }

    std::unique_ptr<host::sound::Device> device;

private:
    host::sound::DeviceOpening opening_;
};
