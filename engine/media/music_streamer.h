// Background music of any length through one two-second ring: two halves of
// one second, the half just played refilled from the music file by a worker
// thread when the cursor enters the other. Music is WAV (44-byte header) or
// raw PCM with a 9-byte header carrying a loop start, loose or inside a pac
// archive; the data play as 44.1 kHz stereo 16-bit whatever a header says.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "engine/media/sound_buffer.h"
#include "engine/platform/thread.h"
#include "host/sound/sound.h"
#include "host/sys/file_reader.h"
#include "host/sys/thread.h"
#include "host/sys/types.h"

enum MusicSourceKind : u16 {
    MUSIC_SOURCE_WAV = 0,
    MUSIC_SOURCE_PCM = 2,
};

enum MusicEndMode : u32 {
    MUSIC_END_LOOP = 0,
    MUSIC_END_ONCE = 1,
    MUSIC_END_FINISHED = 2,
};

// The stream's own format: 44.1 kHz stereo 16-bit.
constexpr u32 kMusicStreamRate = 44100;
constexpr u32 kMusicHalfBytes = 176400;  // one second
constexpr u32 kMusicRingBytes = 2 * kMusicHalfBytes;
constexpr u32 kMusicTenthBytes = kMusicRingBytes / 20;  // 100 ms
constexpr int kMusicEventCount = 21;
// Event indexes: the cursor entered half 0, entered half 1, the ring stopped;
// 3..20 are the tenths of each half.
constexpr int kMusicEventHalf0 = 0;
constexpr int kMusicEventHalf1 = 1;
constexpr int kMusicEventStop = 2;
constexpr u32 kMusicPlayTimeStep = 100;

class MusicStreamer {
public:
    MusicStreamer();
    virtual ~MusicStreamer();
    MusicStreamer(const MusicStreamer&) = delete;
    MusicStreamer& operator=(const MusicStreamer&) = delete;

    // The ring, its notifications and, unless told not to, the worker. Tests on
    // the virtual clock start none and call ServiceEvents instead.
    int Create(host::sound::Device* device, bool startWorker = true);
    int Release();
    int OpenWav(const char* path, u64 fileOffset);
    int OpenPcm(const char* path, u64 fileOffset);
    // Stops, closes the file and silences the ring; loop start and end mode stay.
    int Close();
    int Play(u32 loop);
    int Stop();

    // Handles every event already signalled, as the worker would; the count.
    int ServiceEvents();
    // Milliseconds played since the file was opened, in steps of 100.
    u32 PlayTime() const { return playTime_.load(std::memory_order_acquire); }
    bool WorkerRunning() const { return worker_.Started(); }

    int FillHalf(u32 half);
    // Up to `wanted` bytes of music into dst; *count is what it gave: never
    // more than wanted, 0 only when there is no data at all (the caller
    // silences the rest).
    int ReadPcm(u32 wanted, u8* dst, u32* count);

    // Volume, pan and frequency are set on it directly.
    SoundBuffer buffer;

    u64 DataStart() const { return dataStart_; }
    u32 LoopStart() const { return loopStart_; }
    u32 DataSize() const { return dataSize_; }
    u32 EndMode() const { return endMode_; }
    u16 SourceKind() const { return sourceKind_; }
    bool FileOpen() const { return file_.IsOpen(); }

private:
    int Open(const char* path, u64 fileOffset, MusicSourceKind kind);
    int FillHalfLocked(u32 half);
    // Takes one event (waiting up to waitMs) and handles it; false on none.
    bool Cycle(u32 waitMs);
    static u32 WorkerProc(void* param);

    // Held for a refill and for open, close, play and stop.
    std::recursive_mutex mutex_;
    host::sys::FileReader file_;
    std::unique_ptr<host::sys::Event> events_[kMusicEventCount];
    host::sys::Event quit_{true, false};
    Thread worker_;
    std::atomic<u32> running_{0};
    u32 halfSize_ = kMusicHalfBytes;
    u64 dataStart_ = 0;  // in the file
    u64 regionStart_ = 0;
    u32 loopStart_ = 0;
    u32 dataSize_ = 0;
    u32 remaining_ = 0;
    u16 sourceKind_ = MUSIC_SOURCE_WAV;
    std::atomic<u32> playTime_{0};
    u32 endMode_ = MUSIC_END_LOOP;
};
