/*
 * Streams a music file through a ring that plays round and round. Open reads the header, resets
 * the read state and fills half 0; Play starts the ring; each half event then makes Cycle refill
 * the other half through FillHalfLocked and ReadPcm, which deals with the loop point and the end.
 * Cycle runs on the worker or from ServiceEvents, so the file position, remaining_ and endMode_
 * are shared under mutex_. Create must come before Open, or there is no ring to fill.
 */
#include "engine/media/music_streamer.h"

#include <algorithm>
#include <cstring>

#include "engine/media/memory_file.h"
#include "engine/media/sound_headers.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Where each event's notification sits in the ring.
u32 EventOffset(int index) {
    if (index == kMusicEventHalf0) return 0;
    if (index == kMusicEventHalf1) return kMusicHalfBytes;
    if (index == kMusicEventStop) return host::sound::kNotifyStop;
    // Index 3 sits at 17640 and index 11 at 158760; in the second half, index 12 sits at 176400 +
    // 17640 = 194040 and index 20 at 335160. The start of each half has its own index above.
    if (index <= 11) return kMusicTenthBytes * static_cast<u32>(index - 2);
    return kMusicHalfBytes + kMusicTenthBytes * static_cast<u32>(index - 11);
}

constexpr u32 kStreamFlags =
    host::sound::kCtrlFrequency | host::sound::kCtrlPan | host::sound::kCtrlVolume | host::sound::kCtrlPositionNotify;

}  // namespace

MusicStreamer::MusicStreamer() = default;
MusicStreamer::~MusicStreamer() { Release(); }

int MusicStreamer::Create(host::sound::Device* device, bool startWorker) {
    Release();
    if (!buffer.Create(device, kSoundSizeInSeconds, 2, host::sound::kFormatPcm, kMusicStreamRate, 2, 16, kStreamFlags))
        return 0;
    i32 v = 0, p = 0;
    u32 f = 0;
    buffer.sound->GetVolume(&v);
    buffer.sound->GetPan(&p);
    buffer.sound->GetFrequency(&f);
    buffer.SetVolume(v);
    buffer.SetPan(p);
    buffer.SetFrequency(f);
    halfSize_ = kMusicHalfBytes;
    host::sound::Notification list[kMusicEventCount];
    for (int i = 0; i < kMusicEventCount; ++i) {
        // Reset by hand, under the lock, when handled: the worker sleeps on
        // them without it, and Open's reset must still drop a stale one.
        events_[i] = std::make_unique<host::sys::Event>(true, false);
        list[i] = {EventOffset(i), events_[i].get()};
    }
    if (!buffer.sound->SetNotifications(list, kMusicEventCount)) {
        Release();
        return 0;
    }
    if (startWorker) {
        // Release has left quit_ set, and the worker would spin instead of sleeping if it stayed
        // so. running_ must be 1 before the thread starts, or its loop could end at the first
        // test.
        quit_.Reset();
        running_.store(1);
        if (!worker_.Start(&MusicStreamer::WorkerProc, this)) {
            Release();
            return 0;
        }
    }
    return 1;
}

// The worker is joined before mutex_ is taken, because it may need that lock in Cycle to finish;
// joining with the lock held could hang. The sound goes before the events, since it was given raw
// pointers to them.
int MusicStreamer::Release() {
    running_.store(0);
    quit_.Set();
    worker_.Join();
    Guard lock(mutex_);
    file_.Close();
    buffer.Release();
    for (auto& e : events_) e.reset();
    dataStart_ = regionStart_ = 0;
    dataSize_ = remaining_ = 0;
    sourceKind_ = MUSIC_SOURCE_WAV;
    playTime_.store(0);
    return 1;
}

int MusicStreamer::Open(const char* path, u64 fileOffset, MusicSourceKind kind) {
    Guard lock(mutex_);
    Close();
    if (!OpenFileRegion(&file_, path, fileOffset, 0)) return 0;
    u32 header;
    u32 size;
    u32 loop = 0;
    if (kind == MUSIC_SOURCE_WAV) {
        u8 head[kWavHeaderSize];
        WavHeader h;
        if (!file_.ReadExact(head, sizeof head) || !ParseWavHeader(head, sizeof head, &h)) {
            file_.Close();
            return 0;
        }
        header = kWavHeaderSize;
        size = h.dataBytes;
    } else {
        u8 head[kPcmHeaderSize];
        PcmHeader h;
        if (!file_.ReadExact(head, sizeof head) || !ParsePcmHeader(head, sizeof head, &h)) {
            file_.Close();
            return 0;
        }
        header = kPcmHeaderSize;
        size = h.dataBytes;
        loop = h.loopStart;
    }
    // Only what the file holds is music; a header claiming more would play
    // stale silence and loop late.
    size = static_cast<u32>(std::min<u64>(size, file_.Remaining()));
    regionStart_ = fileOffset;
    dataStart_ = fileOffset + header;
    dataSize_ = size;
    remaining_ = size;
    loopStart_ = loop;
    sourceKind_ = kind;
    playTime_.store(0);
    // Must come before the fill below: with MUSIC_END_FINISHED left from the music before, ReadPcm
    // would give only silence.
    endMode_ = MUSIC_END_LOOP;
    buffer.Rewind();
    // An event of the music before would refill the wrong half of this one.
    for (auto& e : events_)
        if (e) e->Reset();
    FillHalfLocked(0);
    return 1;
}

int MusicStreamer::OpenWav(const char* path, u64 fileOffset) { return Open(path, fileOffset, MUSIC_SOURCE_WAV); }
int MusicStreamer::OpenPcm(const char* path, u64 fileOffset) { return Open(path, fileOffset, MUSIC_SOURCE_PCM); }

int MusicStreamer::Close() {
    Guard lock(mutex_);
    buffer.Stop();
    file_.Close();
    dataStart_ = regionStart_ = 0;
    dataSize_ = remaining_ = 0;
    sourceKind_ = MUSIC_SOURCE_WAV;
    playTime_.store(0);
    // A Play after a failed open must not bring back the music before.
    if (buffer.sound && buffer.LockRange(0, buffer.bufferBytes)) {
        std::memset(buffer.lockPart1, 0, buffer.lockBytes1);
        if (buffer.lockPart2) std::memset(buffer.lockPart2, 0, buffer.lockBytes2);
        buffer.UnlockStored();
    }
    return 1;
}

// The ring is played looping in both modes; `loop` only tells ReadPcm what to do at the end of the
// data. Music played once is followed by silence in a ring that keeps turning.
int MusicStreamer::Play(u32 loop) {
    Guard lock(mutex_);
    endMode_ = loop ? MUSIC_END_LOOP : MUSIC_END_ONCE;
    return buffer.Play(1);
}

int MusicStreamer::Stop() {
    Guard lock(mutex_);
    return buffer.Stop();
}

int MusicStreamer::FillHalf(u32 half) {
    Guard lock(mutex_);
    return FillHalfLocked(half);
}

int MusicStreamer::FillHalfLocked(u32 half) {
    if (!buffer.sound || !file_.IsOpen() || half > 1) return 0;
    if (!buffer.LockRange(half * halfSize_, halfSize_)) return 0;
    u8* parts[2] = {static_cast<u8*>(buffer.lockPart1), static_cast<u8*>(buffer.lockPart2)};
    const u32 sizes[2] = {buffer.lockBytes1, buffer.lockBytes2};
    for (int i = 0; i < 2; ++i) {
        u32 done = 0;
        // ReadPcm stops at the end of the data, so a part may take several reads: with 100000
        // bytes left, a 176400-byte half gets those first and the other 76400 from the loop point.
        while (done < sizes[i]) {
            u32 count = 0;
            ReadPcm(sizes[i] - done, parts[i] + done, &count);
            if (count == 0) {
                std::memset(parts[i] + done, 0, sizes[i] - done);
                break;
            }
            done += count;
        }
    }
    buffer.UnlockStored();
    return 1;
}

int MusicStreamer::ReadPcm(u32 wanted, u8* dst, u32* count) {
    if (!count) return 0;
    *count = 0;
    if (!dst) return 0;
    if (endMode_ == MUSIC_END_FINISHED) {
        std::memset(dst, 0, wanted);
        *count = wanted;
        return 1;
    }
    const u32 n = std::min(wanted, remaining_);
    const size_t got = file_.Read(dst, n);
    // A file shorter than its header claims plays silence, not stale ring.
    std::memset(dst + got, 0, n - got);
    // Counts the bytes asked for, not those read, so a file that fails to read still moves on to
    // its end.
    remaining_ -= n;
    if (remaining_ == 0) {
        // The seek is relative to the region, header included: PCM music with loop start 1000 goes
        // back to 9 + 1000 = 1009. Music played once goes back too, so a later Play reads on from
        // the loop point. Empty data fail the first test and end the music with a count of 0.
        if (loopStart_ < dataSize_ && file_.Seek(dataStart_ - regionStart_ + loopStart_)) {
            remaining_ = dataSize_ - loopStart_;
            if (endMode_ == MUSIC_END_ONCE) endMode_ = MUSIC_END_FINISHED;
        } else {
            // Nothing to loop back to: the end of the music.
            endMode_ = MUSIC_END_FINISHED;
        }
    }
    *count = n;
    return 1;
}

bool MusicStreamer::Cycle(u32 waitMs) {
    Guard lock(mutex_);
    if (!events_[0]) return false;
    host::sys::Event* list[kMusicEventCount];
    for (int i = 0; i < kMusicEventCount; ++i) list[i] = events_[i].get();
    // This waits with mutex_ held, so a long waitMs would block Open, Play and Stop; ServiceEvents
    // and the worker both pass 0.
    const int index = host::sys::WaitAny(list, kMusicEventCount, waitMs);
    if (index == host::sys::kWaitTimeout) return false;
    // Reset before the refill, so that a signal arriving during it is kept for the next call.
    events_[index]->Reset();
    // The cursor entered one half, so the other has just played.
    if (index == kMusicEventHalf0) FillHalfLocked(1);
    if (index == kMusicEventHalf1) FillHalfLocked(0);
    if (index != kMusicEventStop) playTime_.fetch_add(kMusicPlayTimeStep, std::memory_order_acq_rel);
    return true;
}

int MusicStreamer::ServiceEvents() {
    int n = 0;
    while (Cycle(0)) ++n;
    return n;
}

u32 MusicStreamer::WorkerProc(void* param) {
    auto* self = static_cast<MusicStreamer*>(param);
    // The events live as long as the worker: Release joins it first.
    host::sys::Event* list[kMusicEventCount + 1];
    for (int i = 0; i < kMusicEventCount; ++i) list[i] = self->events_[i].get();
    list[kMusicEventCount] = &self->quit_;
    while (self->running_.load(std::memory_order_acquire)) {
        // Asleep until the cursor passes a mark or Release asks it to end.
        host::sys::WaitAny(list, kMusicEventCount + 1, host::sys::kInfinite);
        // The long wait above is done without mutex_. Cycle then looks at the events again under
        // the lock, because Open may have reset them in between.
        while (self->Cycle(0)) {}
    }
    return 0;
}
