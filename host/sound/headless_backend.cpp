// The headless backend: the mixer run by the virtual clock. Whoever calls
// first after the clock moved mixes the frames that fell due, so a test that
// advances the clock hears exactly that much.
#include <algorithm>
#include <mutex>

#include "host/sound/detail/device_core.h"
#include "host/sound/detail/fault_state.h"
#include "host/sound/headless.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"

namespace host::sound {
namespace detail {
namespace {

constexpr size_t kSinkLimitSamples = static_cast<size_t>(kMixRate) * kMixChannels * 60;
constexpr u32 kMaxCatchUpMs = 60000;
// Mixed in slices of 10 ms, so a notification fires close to its time.
constexpr u32 kSliceFrames = kMixRate / 100;

struct Sink {
    std::mutex mutex;  // taken before the mixer's
    DeviceCore* newest = nullptr;
    std::vector<i16> samples;
};

Sink& TheSink() {
    static Sink sink;
    return sink;
}

void MixDue(Sink& sink, DeviceCore* core) {
    const u32 now = sys::TimeMs();
    const u32 step = now - core->lastSeenMs;
    core->lastSeenMs = now;
    // A leap of more than a minute is the clock being set (or a test's jump of
    // days), not sound to be mixed: the device goes on from the new time.
    if (step > kMaxCatchUpMs) return;
    core->elapsedMs += step;
    const u64 due = core->elapsedMs * kMixRate / 1000;
    i16 slice[kSliceFrames * kMixChannels];
    while (core->framesMixed < due) {
        const u32 n = static_cast<u32>(std::min<u64>(kSliceFrames, due - core->framesMixed));
        core->mixer.Mix(slice, n);
        core->framesMixed += n;
        if (core == sink.newest) sink.samples.insert(sink.samples.end(), slice, slice + n * kMixChannels);
    }
    if (sink.samples.size() > kSinkLimitSamples)
        sink.samples.erase(sink.samples.begin(),
                           sink.samples.begin() + static_cast<std::ptrdiff_t>(sink.samples.size() - kSinkLimitSamples));
}

bool Open(DeviceCore* core) {
    Sink& sink = TheSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    core->openedAtMs = core->lastSeenMs = sys::TimeMs();
    sink.newest = core;
    sink.samples.clear();
    return true;
}

void Close(DeviceCore* core) {
    Sink& sink = TheSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    MixDue(sink, core);
    if (sink.newest == core) sink.newest = nullptr;
}

void CatchUp(DeviceCore* core) {
    Sink& sink = TheSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    MixDue(sink, core);
}

void ResetHeadless() {
    SelectBackend(Backend::Headless);
    ResetFaults();
    Sink& sink = TheSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.samples.clear();
}

const bool g_registered = (RegisterHeadlessReset(&ResetHeadless), true);

void LeaveThread() {}

}  // namespace

const BackendOps kHeadlessBackend = {Open, Close, CatchUp, LeaveThread};

}  // namespace detail

namespace headless {

void Use(Backend b) {
    (void)detail::g_registered;
    detail::SelectBackend(b);
}

void FailDeviceOpen(bool fail) { detail::Faults().failOpen.store(fail); }
void FailLocks(int count) { detail::Faults().failLocks.store(count); }
void HoldDeviceOpen(bool hold) { detail::SetOpenHeld(hold); }

void CatchUp() {
    detail::Sink& sink = detail::TheSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    if (sink.newest) detail::MixDue(sink, sink.newest);
}

void Advance(u32 ms) {
    sys::headless::AdvanceTime(ms);
    CatchUp();
}

std::vector<i16> TakeMixed() {
    CatchUp();
    detail::Sink& sink = detail::TheSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    std::vector<i16> out;
    out.swap(sink.samples);
    return out;
}

u64 FramesMixed() {
    CatchUp();
    detail::Sink& sink = detail::TheSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    return sink.newest ? sink.newest->framesMixed : 0;
}

}  // namespace headless
}  // namespace host::sound
