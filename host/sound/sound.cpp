/*
 * Carries out the public device and buffer calls on the mixer's voices. Device::Open creates a
 * core and lets the selected backend start it; every buffer shares ownership of that core, so
 * buffers may outlive their device. Calls that depend on the cursor or change the sound first let
 * the backend catch up and then take the mixer's lock. That order is required: the headless
 * catch-up mixes, which takes the same non-recursive mutex.
 */
#include "host/sound/sound.h"

#include <cstring>

#include "host/sound/detail/buffer_state.h"
#include "host/sound/detail/device_core.h"
#include "host/sound/detail/fault_state.h"

namespace host::sound {
namespace {

using Guard = std::lock_guard<std::mutex>;

// Once the device is closed this does nothing, so its remaining buffers still answer calls but
// their cursors stand still.
void CatchUp(DeviceCore* core) {
    if (core->open.load(std::memory_order_acquire)) core->ops->catchUp(core);
}

}  // namespace

bool IsPlayableFormat(const WaveFormat& f) {
    return f.formatTag == kFormatPcm && (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) &&
           f.rate >= kFrequencyMin && f.rate <= kFrequencyMax;
}

// ---- Device ----

Device::Device(std::shared_ptr<DeviceCore> core) : core_(std::move(core)) {}

Device::~Device() {
    // The backend knows the core only by raw pointer, so it is closed before core_ gives up its
    // reference. The exchange lets close run only after a successful open, and once.
    if (core_->open.exchange(false)) core_->ops->close(core_.get());
}

std::unique_ptr<Device> Device::Open() {
    detail::WaitWhileOpenHeld();
    // Checked after the hold, so a fault set while the open was held still takes effect.
    if (detail::Faults().failOpen.load()) return nullptr;
    auto core = std::make_shared<DeviceCore>();
    // Kept in the core so that catchUp and close go to the backend that opened it, even if another
    // is selected later.
    core->ops = &detail::Ops();
    if (!core->ops->open(core.get())) return nullptr;
    core->open.store(true, std::memory_order_release);
    return std::unique_ptr<Device>(new Device(std::move(core)));
}

bool Device::SetPrimaryFormat(const WaveFormat& format) {
    if (!IsPlayableFormat(format)) return false;
    Guard lock(core_->mixer.Lock());
    // Only recorded: Mix does not consult it, and the output keeps the mixer's own format.
    core_->primaryFormat = format;
    return true;
}

std::unique_ptr<Buffer> Device::CreateBuffer(const BufferDesc& desc) {
    if (!IsPlayableFormat(desc.format)) return nullptr;
    if (desc.bytes < kBufferBytesMin || desc.bytes > kBufferBytesMax) return nullptr;
    auto state = std::make_shared<Buffer::State>();
    state->core = core_;
    detail::Voice& v = state->voice;
    v.format = desc.format;
    v.flags = desc.flags;
    v.blockAlign = desc.format.BlockAlign();
    // Rounds down: 1001 bytes at a blockAlign of 4 make 250 frames, and the odd byte can be locked
    // but is not played.
    v.frames = desc.bytes / v.blockAlign;
    // New buffers hold silence.
    v.data.assign(desc.bytes, desc.format.bits == 8 ? 0x80 : 0);
    detail::UpdateGains(&v);
    {
        // The voice is filled in before this, as the mixer may read it as soon as the lock is
        // released. The mixer keeps its bare address, which stays valid because the state lives on
        // the heap until ~Buffer detaches it.
        Guard lock(core_->mixer.Lock());
        core_->mixer.Attach(&v);
    }
    return std::unique_ptr<Buffer>(new Buffer(std::move(state)));
}

// ---- Buffer ----

Buffer::Buffer(std::shared_ptr<State> state) : state_(std::move(state)) {}

Buffer::~Buffer() {
    // Waits for a mix in progress, so the voice is not freed while being read. The guard lets go
    // at the end of the body, before state_ can release the core that owns the mutex.
    Guard lock(state_->core->mixer.Lock());
    state_->core->mixer.Detach(&state_->voice);
}

// These three read without the lock, since size, format and flags stay as CreateBuffer set them.
u32 Buffer::Bytes() const { return static_cast<u32>(state_->voice.data.size()); }
const WaveFormat& Buffer::Format() const { return state_->voice.format; }
u32 Buffer::Flags() const { return state_->voice.flags; }

bool Buffer::Lock(u32 offset, u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2) {
    if (!part1 || !bytes1) return false;
    CatchUp(state_->core.get());
    // A pending fault is used up here even if the range below would have been refused anyway.
    if (detail::TakeLockFault()) return false;
    Guard lock(state_->core->mixer.Lock());
    State& s = *state_;
    const u32 size = static_cast<u32>(s.voice.data.size());
    // One lock at a time per buffer, as there is a single lockCopy.
    if (s.locked || bytes == 0 || bytes > size || offset >= size) return false;
    // The range wraps at the end of the buffer: with size 1000, offset 900 and 300 bytes, first is
    // 100 and second is 200, taken from the start.
    const u32 first = std::min(bytes, size - offset);
    const u32 second = bytes - first;
    // Refused before locked is set, so a caller that cannot take the second part does not leave
    // the buffer locked.
    if (second && (!part2 || !bytes2)) return false;
    // Sized to exactly the locked range, because Unlock works out the second part's length from
    // it.
    s.lockCopy.resize(bytes);
    std::memcpy(s.lockCopy.data(), s.voice.data.data() + offset, first);
    if (second) std::memcpy(s.lockCopy.data() + first, s.voice.data.data(), second);
    s.locked = true;
    s.lockOffset = offset;
    s.lockBytes1 = first;
    *part1 = s.lockCopy.data();
    *bytes1 = first;
    if (part2) *part2 = second ? s.lockCopy.data() + first : nullptr;
    if (bytes2) *bytes2 = second;
    return true;
}

// Writes back only the leading bytes1 and bytes2 of the two parts; the rest of the range keeps its
// old sound. A refused call leaves the buffer locked, so it can be repeated with the pointers that
// Lock gave.
bool Buffer::Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2) {
    Guard lock(state_->core->mixer.Lock());
    State& s = *state_;
    if (!s.locked) return false;
    const u32 second = static_cast<u32>(s.lockCopy.size()) - s.lockBytes1;
    if (part1 != s.lockCopy.data() || bytes1 > s.lockBytes1) return false;
    // Without a wrapped part, a leftover part2 pointer is accepted as long as bytes2 is 0.
    if (second ? (part2 != s.lockCopy.data() + s.lockBytes1) : (part2 != nullptr && bytes2 != 0)) return false;
    if (bytes2 > second) return false;
    std::memcpy(s.voice.data.data() + s.lockOffset, s.lockCopy.data(), bytes1);
    if (bytes2) std::memcpy(s.voice.data.data(), s.lockCopy.data() + s.lockBytes1, bytes2);
    s.locked = false;
    return true;
}

// Resumes from the current cursor instead of rewinding. On a voice already playing it changes only
// the loop flag.
bool Buffer::Play(bool loop) {
    // Mixes the time before this call first, while the voice is still silent, so the sound does
    // not start in the past.
    CatchUp(state_->core.get());
    Guard lock(state_->core->mixer.Lock());
    state_->voice.looping = loop;
    state_->voice.playing = true;
    return true;
}

bool Buffer::Stop() {
    CatchUp(state_->core.get());
    Guard lock(state_->core->mixer.Lock());
    detail::Voice& v = state_->voice;
    // The catch-up may have just played the sound to its end and signalled the stop; testing
    // playing avoids a second signal. The cursor stays put for a later Play.
    if (v.playing) {
        v.playing = false;
        detail::SignalStop(&v);
    }
    return true;
}

bool Buffer::GetPosition(u32* play) const {
    if (!play) return false;
    CatchUp(state_->core.get());
    Guard lock(state_->core->mixer.Lock());
    const detail::Voice& v = state_->voice;
    *play = static_cast<u32>(v.position >> 32) * v.blockAlign;
    return true;
}

bool Buffer::SetPosition(u32 play) {
    CatchUp(state_->core.get());
    Guard lock(state_->core->mixer.Lock());
    detail::Voice& v = state_->voice;
    if (play >= v.data.size()) return false;
    // Rounds down to a whole frame: at a blockAlign of 4, 1003 becomes frame 250, which
    // GetPosition reports as 1000.
    v.position = static_cast<u64>(play / v.blockAlign) << 32;
    return true;
}

u32 Buffer::Status() const {
    // Without this a headless sound whose time has run out would still be reported as playing.
    CatchUp(state_->core.get());
    Guard lock(state_->core->mixer.Lock());
    const detail::Voice& v = state_->voice;
    if (!v.playing) return 0;
    return kStatusPlaying | (v.looping ? kStatusLooping : 0);
}

bool Buffer::SetVolume(i32 millibel) {
    if (!(state_->voice.flags & kCtrlVolume) || millibel < kVolumeMin || millibel > kVolumeMax) return false;
    // Frames already due are mixed at the old gain, so the new volume applies from now on; SetPan
    // and SetFrequency do the same.
    CatchUp(state_->core.get());
    Guard lock(state_->core->mixer.Lock());
    state_->voice.volume = millibel;
    detail::UpdateGains(&state_->voice);
    return true;
}

bool Buffer::GetVolume(i32* millibel) const {
    if (!millibel || !(state_->voice.flags & kCtrlVolume)) return false;
    Guard lock(state_->core->mixer.Lock());
    *millibel = state_->voice.volume;
    return true;
}

bool Buffer::SetPan(i32 pan) {
    if (!(state_->voice.flags & kCtrlPan) || pan < kPanLeft || pan > kPanRight) return false;
    CatchUp(state_->core.get());
    Guard lock(state_->core->mixer.Lock());
    state_->voice.pan = pan;
    detail::UpdateGains(&state_->voice);
    return true;
}

bool Buffer::GetPan(i32* pan) const {
    if (!pan || !(state_->voice.flags & kCtrlPan)) return false;
    Guard lock(state_->core->mixer.Lock());
    *pan = state_->voice.pan;
    return true;
}

bool Buffer::SetFrequency(u32 hertz) {
    if (!(state_->voice.flags & kCtrlFrequency)) return false;
    // kFrequencyOriginal is let past the range check, as it asks for the format's own rate.
    if (hertz != kFrequencyOriginal && (hertz < kFrequencyMin || hertz > kFrequencyMax)) return false;
    CatchUp(state_->core.get());
    Guard lock(state_->core->mixer.Lock());
    state_->voice.frequency = hertz;
    return true;
}

bool Buffer::GetFrequency(u32* hertz) const {
    if (!hertz || !(state_->voice.flags & kCtrlFrequency)) return false;
    Guard lock(state_->core->mixer.Lock());
    // The platform reports the rate in use, never 0.
    *hertz = state_->voice.frequency ? state_->voice.frequency : state_->voice.format.rate;
    return true;
}

bool Buffer::SetNotifications(const Notification* list, int count) {
    if (!(state_->voice.flags & kCtrlPositionNotify) || count < 0 || (count > 0 && !list)) return false;
    Guard lock(state_->core->mixer.Lock());
    detail::Voice& v = state_->voice;
    if (v.playing) return false;
    // The whole list is checked before any of it is stored, so one bad entry leaves the earlier
    // notifications in place. A count of 0 clears them.
    for (int i = 0; i < count; ++i)
        if (!list[i].event || (list[i].offset != kNotifyStop && list[i].offset >= v.data.size())) return false;
    v.notifications.assign(list, list + count);
    return true;
}

}  // namespace host::sound
