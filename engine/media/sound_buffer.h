// One sound buffer: loaded whole from a WAV file, an Ogg Vorbis file or an Ogg
// Vorbis region of a pac archive, or made empty and fed piece by piece (the
// music stream). It remembers base volume, pan and frequency apart from what
// was last applied, since fades and the sound manager change only the latter.
#pragma once
#include <memory>

#include "engine/media/memory_file.h"
#include "host/sound/sound.h"
#include "host/sys/types.h"

constexpr u32 kSoundSizeInBytes = 0;
constexpr u32 kSoundSizeInSeconds = 1;
// Flags 0 to Create select these.
constexpr u32 kSoundBufferDefaultFlags = host::sound::kCtrlFrequency | host::sound::kCtrlPan | host::sound::kCtrlVolume;
// Sounds loaded whole are at most this large (over six minutes of 44.1 kHz
// stereo), whatever a header or a stream claims.
constexpr u32 kSoundLoadMaxBytes = 64u << 20;

class SoundBuffer {
public:
    SoundBuffer();
    virtual ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // An empty buffer of `size` bytes (unit kSoundSizeInBytes) or seconds. 0
    // without a device or when the format or size is refused.
    int Create(host::sound::Device* device, u32 sizeUnit, u32 size, u16 formatTag, u32 rate, u16 channels, u16 bits,
               u32 flags);
    // Both 0 without a sound or while already locked.
    int Lock(u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2);
    int LockRange(u32 offset, u32 bytes);  // kept in the stored lock region
    // Both 0 without a sound or when not locked.
    int Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2);
    int UnlockStored();

    // A WAV file from `fileOffset` (regionSize 0: the rest of the file). The
    // data are capped by what the file holds, cut to whole sample frames, and
    // anything the file failed to give is silence.
    int LoadWav(host::sound::Device* device, const char* path, u64 fileOffset, u64 regionSize = 0);
    // A whole Ogg Vorbis file.
    int LoadOgg(host::sound::Device* device, const char* path);
    // An Ogg Vorbis stream inside a file (region size 0: the whole file).
    int LoadOggRegion(host::sound::Device* device, const char* path, u64 regionSize, u64 fileOffset);
    // An Ogg Vorbis stream already in memory (tests and fuzzing).
    int LoadOggBytes(host::sound::Device* device, const u8* bytes, size_t size);

    int Play(u32 loop);
    int Stop();
    // Stops and puts the cursor at 0.
    int Rewind();

    // Clamped, sent and kept as the applied value; 0 without a sound.
    int ApplyVolume(i32 millibel);  // -10000..0; the same value twice is sent once
    int ApplyPan(i32 pan);          // -10000..10000
    int ApplyFrequency(u32 hertz);  // 0 stays 0 (the own rate), else 100..200000
    // Remembered, then applied; always 1.
    int SetVolume(i32 millibel);
    int SetPan(i32 pan);
    int SetFrequency(u32 hertz);

    int Release();

    // 1 when there is no sound or it is not playing (a sound just started plays
    // before its first mix; a looping one never ends).
    int IsIdle() const;

    std::unique_ptr<host::sound::Buffer> sound;
    i32 appliedVolume = 0;
    i32 appliedPan = 0;
    u32 appliedFrequency = 0;
    i32 volume = 0;
    i32 pan = 0;
    u32 frequency = 0;
    u32 bufferBytes = 0;
    u16 channels = 0;
    u32 rate = 0;
    u16 bits = 0;
    u16 bytesPerSample = 0;
    u32 locked = 0;
    void* lockPart1 = nullptr;
    u32 lockBytes1 = 0;
    void* lockPart2 = nullptr;
    u32 lockBytes2 = 0;

private:
    int LoadWavFrom(host::sound::Device* device, host::sys::FileReader* reader);
    int LoadOggWith(host::sound::Device* device, void* source, const ov_callbacks& callbacks);
    void KeepCurrentSettings();
};
