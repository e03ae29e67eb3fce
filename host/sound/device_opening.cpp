/*
 * Runs Device::Open on a worker thread and hands the result over under one mutex. started_ stays
 * true from Start until Take, and done_ turns true in Finish, so a new open can start only after
 * the last result was taken, even if that was null.
 */
#include "host/sound/device_opening.h"

#include <chrono>

#include "host/sound/detail/device_core.h"

namespace host::sound {

// The thread writes to the members through its pointer to this object, so it has to end before
// they are destroyed.
DeviceOpening::~DeviceOpening() { thread_.Join(); }

bool DeviceOpening::Start() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_) return false;
        started_ = true;
        done_ = false;
    }
    // The thread of an earlier open has ended: its result was taken.
    thread_.Join();
    // Runs with mutex_ released, because Finish takes it.
    if (!thread_.Start(&DeviceOpening::Run, this)) Finish(Device::Open());
    return true;
}

u32 DeviceOpening::Run(void* self) {
    const detail::BackendOps& ops = detail::Ops();
    static_cast<DeviceOpening*>(self)->Finish(Device::Open());
    ops.leaveThread();
    return 0;
}

void DeviceOpening::Finish(std::unique_ptr<Device> device) {
    std::lock_guard<std::mutex> lock(mutex_);
    device_ = std::move(device);
    done_ = true;
    finished_.notify_all();
}

bool DeviceOpening::Wait(u32 timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With nothing started, or the result already taken, there is nothing to wait for.
    if (!started_) return true;
    return finished_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; });
}

std::unique_ptr<Device> DeviceOpening::Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_ || !done_) return nullptr;
    started_ = false;
    std::unique_ptr<Device> device = std::move(device_);
    lock.unlock();
    // Nothing is left for the thread but to return.
    thread_.Join();
    return device;
}

bool DeviceOpening::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
}

}  // namespace host::sound
