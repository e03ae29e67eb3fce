// The game's one sound member: the sound device, the music streamer and five
// numbered sound buffers (0 voice, 1-3 effects, 4 system sounds). It knows no
// names or channels: callers pass where the bytes are (path, offset, size) and
// the locator candidate that found them as the load kind.
#pragma once
#include "engine/media/music_streamer.h"
#include "engine/media/sound_buffer.h"
#include "engine/media/sound_device.h"
#include "host/sys/types.h"
#include "host/window/window.h"

struct ResourceRef;

constexpr int kSoundBufferCount = 5;

// Which locator candidate found a sound; it decides the file format.
enum SoundLoadKind : u32 {
    SOUND_LOAD_FIRST_PATTERN = 0,   // music: WAV stream; buffers: WAV
    SOUND_LOAD_SECOND_PATTERN = 1,  // music: PCM stream; buffers: whole Ogg file
    SOUND_LOAD_FIRST_ARCHIVE = 2,   // 2..7: music PCM, buffers an Ogg region
    SOUND_LOAD_LAST_ARCHIVE = 7,
};

class SoundManager {
public:
    SoundManager();
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // 0 when no sound device opens; the game then goes on silent (every later
    // load fails quietly).
    int Init(host::window::WindowHandle window);
    // The same, with the device opening on a thread of its own: returns at
    // once, and the first call that changes music or loads a buffer waits for
    // the open (at most kSoundOpenWaitMs). Queries in the meantime answer as
    // for a device with nothing loaded.
    void StartInit(host::window::WindowHandle window);
    void Release();

    // 0 only when the open fails; a load kind outside 0..7 does nothing and
    // returns 1.
    int OpenMusic(const char* path, u64 fileOffset, u32 loadKind);
    int PlayMusic(u32 loop);
    int StopMusic();
    // Applied to the stream's buffer, clamped, not remembered.
    int SetMusicVolume(i32 millibel);
    int SetMusicPan(i32 pan);
    int SetMusicFrequency(u32 hertz);

    // Buffer 0..4; any other number does nothing and returns 0. A region size
    // of 0 means the whole file. A load kind outside 0..7 leaves the buffer as
    // it was and returns 1.
    int LoadBuffer(int buffer, const char* path, u64 fileOffset, u64 regionSize, u32 loadKind);
    // The same with what the locator found.
    int LoadBuffer(int buffer, const ResourceRef& ref);
    int ReleaseBuffer(int buffer);
    int PlayBuffer(int buffer, u32 loop);
    int StopBuffer(int buffer);
    // Applied, clamped, not remembered.
    int SetBufferVolume(int buffer, i32 millibel);
    int SetBufferPan(int buffer, i32 pan);
    int SetBufferFrequency(int buffer, u32 hertz);
    // 1 when the buffer holds no sound or is not playing: a sound just started
    // plays before its first mix, a looping one never ends, a played-once one
    // ends when its last sample has been mixed. Out of range: 0.
    int IsBufferIdle(int buffer);

    // Milliseconds of music played since the file was opened, in steps of 100
    // (the music-time wait reads it).
    u32 MusicPlayTime() const;
    // The stream buffer's remembered volume, pan and frequency: the music
    // channel's base. Any pointer may be null.
    void GetMusicBase(i32* volume, i32* pan, u32* frequency) const;

    // For tests on the virtual clock: Init starts no music worker, and the
    // caller runs the streamer's events itself (Streamer().ServiceEvents()).
    void SetMusicWorker(bool start) { startMusicWorker_ = start; }
    MusicStreamer& Streamer() { return streamer_; }
    SoundBuffer* Buffer(int buffer);

private:
    // Takes up an open started by StartInit; 1 when a device is there.
    int Ready();
    void TakeUpDevice();

    SoundDevice device_;
    MusicStreamer streamer_;
    SoundBuffer buffers_[kSoundBufferCount];
    SoundBuffer* table_[kSoundBufferCount];
    bool startMusicWorker_ = true;
    bool waitedOut_ = false;
};
