// What a device is inside: the mixer and the backend that drives it. The
// backend table is chosen once per module (real from the start, headless after
// host::UseHeadless()); a device keeps the table it was opened on. Internal to
// host/sound.
#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "host/sound/detail/mixer.h"
#include "host/sys/backend.h"

namespace host::sound {

struct DeviceCore;

namespace detail {

struct BackendOps {
    // Starts the output; false when no audio device opens.
    bool (*open)(DeviceCore* core);
    void (*close)(DeviceCore* core);
    // Before every buffer call, without the mixer lock: the headless backend
    // mixes up to the virtual clock here. The real one mixes on its own thread.
    void (*catchUp)(DeviceCore* core);
    // On a thread of our own that opened a device, before it ends: frees what
    // the backend keeps per thread.
    void (*leaveThread)();
};

extern const BackendOps kSdlBackend;
extern const BackendOps kHeadlessBackend;

// The table new devices open on.
const BackendOps& Ops();
void SelectBackend(Backend b);

}  // namespace detail

struct DeviceCore {
    const detail::BackendOps* ops = nullptr;
    std::atomic<bool> open{false};
    detail::Mixer mixer;
    WaveFormat primaryFormat;

    // Real backend.
    u32 sdlDevice = 0;
    u32 periodFrames = 0;

    // Headless backend: what was mixed since the open, by the virtual clock.
    u32 openedAtMs = 0;
    u64 elapsedMs = 0;
    u32 lastSeenMs = 0;
    u64 framesMixed = 0;
};

}  // namespace host::sound
