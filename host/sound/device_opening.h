// Opens the sound device on a thread of its own, so that a slow audio system
// (no sound server to find, a loaded machine) does not hold up the first
// frame. The thread ends with the open; whoever first needs the device waits
// for it there.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

#include "host/sound/sound.h"
#include "host/sys/thread.h"

namespace host::sound {

class DeviceOpening {
public:
    DeviceOpening() = default;
    // Waits for an open still under way; a device not taken is closed.
    ~DeviceOpening();
    DeviceOpening(const DeviceOpening&) = delete;
    DeviceOpening& operator=(const DeviceOpening&) = delete;

    // Starts Device::Open. Where no thread can be made it opens here, before
    // returning. False while an open is already under way.
    bool Start();
    // True once the open has finished, whether a device opened or not; waits
    // at most `timeoutMs` for it (real time).
    bool Wait(u32 timeoutMs);
    // The device once the open finished, handed over once; null before, and
    // when none opened.
    std::unique_ptr<Device> Take();
    // Whether an open was started and its device not yet taken.
    bool Pending() const;

private:
    static u32 Run(void* self);
    void Finish(std::unique_ptr<Device> device);

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    sys::ThreadHandle thread_;
    bool started_ = false;
    bool done_ = false;
    std::unique_ptr<Device> device_;
};

}  // namespace host::sound
