// Stands in for the sound device and its secondary buffers: lock in two
// regions, play once or looping, stop keeping the position, the play cursor,
// volume in millibels, pan, frequency, status, and position notifications
// (including position 0 when playback starts there, and the stop).
//
// Every buffer is mixed by our own mixer into 44.1 kHz stereo 16-bit. Real
// backend: SDL2 audio, the mixer running on SDL's audio thread. Headless: the
// same mixer, run by the virtual clock into a sink the test reads
// (host/sound/headless.h).
#pragma once
#include <memory>

#include "host/sys/thread.h"
#include "host/sys/types.h"

namespace host::sound {

constexpr u32 kMixRate = 44100;
constexpr u32 kMixChannels = 2;
constexpr u32 kMixFrameBytes = 4;

constexpr i32 kVolumeMin = -10000;  // silence
constexpr i32 kVolumeMax = 0;
constexpr i32 kPanLeft = -10000;
constexpr i32 kPanRight = 10000;
constexpr u32 kFrequencyOriginal = 0;  // the buffer's own rate
constexpr u32 kFrequencyMin = 100;
constexpr u32 kFrequencyMax = 200000;

constexpr u16 kFormatPcm = 1;

// Capability bits of a buffer; a Set or notification the buffer was not made
// for is refused, as the platform did.
constexpr u32 kCtrlFrequency = 0x20;
constexpr u32 kCtrlPan = 0x40;
constexpr u32 kCtrlVolume = 0x80;
constexpr u32 kCtrlPositionNotify = 0x100;

constexpr u32 kStatusPlaying = 0x1;
constexpr u32 kStatusLooping = 0x4;

// A notification at this offset fires when the buffer stops (Stop, or the end
// of a sound played once).
constexpr u32 kNotifyStop = 0xFFFFFFFFu;

// Sizes a buffer may have.
constexpr u32 kBufferBytesMin = 4;
constexpr u32 kBufferBytesMax = 0x0FFFFFFF;

struct WaveFormat {
    u16 formatTag = kFormatPcm;
    u16 channels = 2;  // 1 or 2
    u32 rate = kMixRate;
    u16 bits = 16;  // 8 (unsigned) or 16 (signed)

    u32 BlockAlign() const { return static_cast<u32>(bits / 8) * channels; }
    u32 BytesPerSecond() const { return BlockAlign() * rate; }
};

struct BufferDesc {
    u32 flags = kCtrlFrequency | kCtrlPan | kCtrlVolume;
    u32 bytes = 0;
    WaveFormat format;
};

struct Notification {
    u32 offset;  // a byte offset in the buffer, or kNotifyStop
    sys::Event* event;
};

class Buffer;
class Device;
struct DeviceCore;

// One sound buffer. It may outlive its device; it is then silent.
class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    u32 Bytes() const;
    const WaveFormat& Format() const;
    u32 Flags() const;

    // Locks `bytes` from `offset`: the first region runs to the buffer's end at
    // most, the second (may be empty) goes on from offset 0. Writes show once
    // unlocked, never half, even while the buffer plays. One lock at a time;
    // false for a range larger than the buffer or an offset outside it.
    bool Lock(u32 offset, u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2);
    // With the pointers Lock gave; false when they do not match.
    bool Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2);

    // From the play cursor; a buffer already playing only takes the new
    // looping flag.
    bool Play(bool loop);
    // The cursor stays where it is.
    bool Stop();
    // Byte offset of the next sample to be mixed, a whole sample frame.
    bool GetPosition(u32* play) const;
    bool SetPosition(u32 play);
    u32 Status() const;

    bool SetVolume(i32 millibel);  // kVolumeMin..kVolumeMax
    bool GetVolume(i32* millibel) const;
    bool SetPan(i32 pan);  // kPanLeft..kPanRight
    bool GetPan(i32* pan) const;
    bool SetFrequency(u32 hertz);  // kFrequencyOriginal or kFrequencyMin..kFrequencyMax
    bool GetFrequency(u32* hertz) const;

    // Replaces the buffer's notifications; needs kCtrlPositionNotify and a
    // stopped buffer. Events are signalled, never owned.
    bool SetNotifications(const Notification* list, int count);

    struct State;

private:
    friend class Device;
    explicit Buffer(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

class Device {
public:
    // Null when no audio device opens (or the headless open fault is set).
    static std::unique_ptr<Device> Open();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The format asked of the primary buffer. The mix stays 44.1 kHz stereo
    // 16-bit whatever is asked; false for a format no buffer could have.
    bool SetPrimaryFormat(const WaveFormat& format);
    // Null for a format or size the mixer cannot take (only PCM, 8/16-bit,
    // mono/stereo, 100..200000 Hz, kBufferBytesMin..kBufferBytesMax bytes).
    std::unique_ptr<Buffer> CreateBuffer(const BufferDesc& desc);

private:
    explicit Device(std::shared_ptr<DeviceCore> core);
    std::shared_ptr<DeviceCore> core_;
};

// Whether the format is one the mixer plays.
bool IsPlayableFormat(const WaveFormat& format);

}  // namespace host::sound
