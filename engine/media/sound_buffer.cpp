/*
 * Fills one sound from WAV or Ogg Vorbis data, or leaves it empty for a caller to feed under a
 * lock. The loaders share one path: release the old sound, work out a size in whole sample frames,
 * create and lock the buffer, fill it with data and then silence, unlock, and take the sound's
 * settings as base and applied values. Ogg data reach the decoder through callbacks over a file or
 * a memory block. One lock may be held at a time, so each needs its unlock before the next.
 */
#include "engine/media/sound_buffer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/media/sound_headers.h"
#include "host/sys/file_reader.h"

namespace {

// The decoder reads a file through the bounded reader, never libc itself.
size_t ReaderRead(void* destination, size_t elementSize, size_t count, void* source) {
    auto* r = static_cast<host::sys::FileReader*>(source);
    if (!r || !destination || elementSize == 0) return 0;
    // Only whole elements are given, as with fread: with 10 bytes left, a request for 5 elements
    // of 4 gives 2, or 8 bytes. The bound also keeps n * elementSize from overflowing.
    const u64 n = std::min<u64>(r->Remaining() / elementSize, count);
    return r->Read(destination, static_cast<size_t>(n * elementSize)) / elementSize;
}

int ReaderSeek(void* source, ogg_int64_t offset, int origin) {
    auto* r = static_cast<host::sys::FileReader*>(source);
    if (!r) return -1;
    i64 target;
    switch (origin) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<i64>(r->Tell()) + offset; break;
        case SEEK_END: target = static_cast<i64>(r->Size()) + offset; break;
        default: return -1;
    }
    // The target is signed so that a position before the start shows as negative and is refused
    // before the cast.
    if (target < 0 || !r->Seek(static_cast<u64>(target))) return -1;
    return 0;
}

int ReaderClose(void* source) {
    auto* r = static_cast<host::sys::FileReader*>(source);
    if (!r) return -1;
    r->Close();
    return 0;
}

long ReaderTell(void* source) {
    auto* r = static_cast<host::sys::FileReader*>(source);
    return r ? static_cast<long>(r->Tell()) : -1;
}

// The silence of a sample format: 8-bit samples are unsigned.
u8 SilenceByte(u16 bits) { return bits == 8 ? 0x80 : 0; }

// A bad stream may report the same hole again and again.
constexpr int kMaxHolesInARow = 64;

// Decodes into one locked part; false once the stream has nothing more.
bool DecodeInto(OggVorbis_File* vf, u8* out, u32 bytes, u32* filled) {
    u32 done = 0;
    int holes = 0;
    while (done < bytes) {
        int bitstream = 0;
        const int ask = static_cast<int>(std::min<u32>(bytes - done, INT_MAX));
        const long got = ov_read(vf, reinterpret_cast<char*>(out + done), ask, 0, 2, 1, &bitstream);
        // A hole is a gap in the data, and decoding can go on after it. Up to 64 in a row are
        // passed over; the 65th is negative like other errors and ends the loop below. Decoded
        // bytes start the count again.
        if (got == OV_HOLE && ++holes <= kMaxHolesInARow) continue;
        if (got <= 0) break;
        holes = 0;
        done += static_cast<u32>(got);
    }
    *filled = done;
    return done == bytes;
}

}  // namespace

SoundBuffer::SoundBuffer() = default;
SoundBuffer::~SoundBuffer() { Release(); }

int SoundBuffer::Create(host::sound::Device* device, u32 sizeUnit, u32 size, u16 formatTag, u32 sampleRate,
                        u16 channelCount, u16 bitsPerSample, u32 flags) {
    Release();
    if (!device) return 0;
    host::sound::BufferDesc desc;
    desc.flags = flags ? flags : kSoundBufferDefaultFlags;
    desc.format.formatTag = formatTag;
    desc.format.channels = channelCount;
    desc.format.rate = sampleRate;
    desc.format.bits = bitsPerSample;
    // Worked out in 64 bits so that a long duration cannot wrap round to a size under the limit.
    // Two seconds of 44.1 kHz stereo 16-bit are 2 * 176400 = 352800 bytes.
    u64 bytes = size;
    if (sizeUnit == kSoundSizeInSeconds) bytes = static_cast<u64>(size) * desc.format.BytesPerSecond();
    if (bytes > host::sound::kBufferBytesMax) return 0;
    desc.bytes = static_cast<u32>(bytes);
    sound = device->CreateBuffer(desc);
    if (!sound) return 0;
    bufferBytes = desc.bytes;
    channels = channelCount;
    rate = sampleRate;
    bits = bitsPerSample;
    bytesPerSample = static_cast<u16>(bitsPerSample / 8);
    return 1;
}

// The region goes to the caller, who must hand it back to Unlock; LockRange keeps it in the
// members for UnlockStored instead. Both use the same locked flag.
int SoundBuffer::Lock(u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2) {
    if (!sound || locked) return 0;
    if (!sound->Lock(0, bytes, part1, bytes1, part2, bytes2)) return 0;
    locked = 1;
    return 1;
}

int SoundBuffer::LockRange(u32 offset, u32 bytes) {
    if (!sound || locked) return 0;
    if (!sound->Lock(offset, bytes, &lockPart1, &lockBytes1, &lockPart2, &lockBytes2)) return 0;
    locked = 1;
    return 1;
}

int SoundBuffer::Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2) {
    if (!sound || !locked) return 0;
    if (!sound->Unlock(part1, bytes1, part2, bytes2)) return 0;
    locked = 0;
    return 1;
}

int SoundBuffer::UnlockStored() {
    if (!Unlock(lockPart1, lockBytes1, lockPart2, lockBytes2)) return 0;
    lockPart1 = lockPart2 = nullptr;
    lockBytes1 = lockBytes2 = 0;
    return 1;
}

// Needs a sound, so it is called only after Create has succeeded. The fields are written directly,
// and nothing is sent back to the sound.
void SoundBuffer::KeepCurrentSettings() {
    i32 v = 0, p = 0;
    u32 f = 0;
    sound->GetVolume(&v);
    sound->GetPan(&p);
    sound->GetFrequency(&f);
    volume = appliedVolume = v;
    pan = appliedPan = p;
    frequency = appliedFrequency = f;
}

int SoundBuffer::LoadWavFrom(host::sound::Device* device, host::sys::FileReader* reader) {
    u8 head[kWavHeaderSize];
    WavHeader h;
    if (!reader->ReadExact(head, sizeof head) || !ParseWavHeader(head, sizeof head, &h)) return 0;
    // The size of a sample frame, 4 bytes for 16-bit stereo, to which the data are cut: 1003 bytes
    // become 1000. No channels or fewer than 8 bits give 0, which would divide by zero below.
    const u32 block = static_cast<u32>(h.bits / 8) * h.channels;
    if (block == 0) return 0;
    // A length beyond the file would ask for a buffer the file cannot fill.
    u64 bytes = std::min<u64>(h.dataBytes, reader->Remaining());
    bytes = std::min<u64>(bytes, kSoundLoadMaxBytes);
    bytes -= bytes % block;
    if (!Create(device, kSoundSizeInBytes, static_cast<u32>(bytes), h.formatTag, h.rate, h.channels, h.bits, 0))
        return 0;
    void* p[2];
    u32 n[2];
    if (!Lock(bufferBytes, &p[0], &n[0], &p[1], &n[1])) {
        Release();
        return 0;
    }
    for (int i = 0; i < 2; ++i) {
        if (!n[i]) continue;
        const size_t got = reader->Read(p[i], n[i]);
        std::memset(static_cast<u8*>(p[i]) + got, SilenceByte(bits), n[i] - got);
    }
    Unlock(p[0], n[0], p[1], n[1]);
    KeepCurrentSettings();
    return 1;
}

int SoundBuffer::LoadWav(host::sound::Device* device, const char* path, u64 fileOffset, u64 regionSize) {
    Release();
    if (!path || !*path || !device) return 0;
    host::sys::FileReader reader;
    if (!OpenFileRegion(&reader, path, fileOffset, regionSize)) return 0;
    if (!LoadWavFrom(device, &reader)) {
        Release();
        return 0;
    }
    return 1;
}

// Once the open succeeds, every return must call ov_clear to free the decoder's state. The source
// has to live until then, which holds because the callers keep it on their stack for the whole
// call.
int SoundBuffer::LoadOggWith(host::sound::Device* device, void* source, const ov_callbacks& callbacks) {
    OggVorbis_File vf;
    if (ov_open_callbacks(source, &vf, nullptr, 0, callbacks) != 0) return 0;
    const vorbis_info* info = ov_info(&vf, -1);
    const double seconds = ov_time_total(&vf, -1);
    // ov_time_total is negative when the length cannot be told, as for a stream that cannot seek;
    // no buffer size could be worked out then.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || seconds < 0) {
        ov_clear(&vf);
        return 0;
    }
    const u32 block = static_cast<u32>(info->channels) * 2;
    // Two bytes a sample: 10 seconds of 44.1 kHz stereo make 2 * 44100 * 10 * 2 = 1764000. The cap
    // is applied before the cast, since converting a double too large for u32 is undefined.
    double want = static_cast<double>(info->channels) * static_cast<double>(info->rate) * seconds * 2.0;
    want = std::min(want, static_cast<double>(kSoundLoadMaxBytes));
    u32 bytes = static_cast<u32>(want);
    bytes -= bytes % block;
    if (!Create(device, kSoundSizeInBytes, bytes, host::sound::kFormatPcm, static_cast<u32>(info->rate),
                static_cast<u16>(info->channels), 16, 0)) {
        ov_clear(&vf);
        return 0;
    }
    void* p[2];
    u32 n[2];
    if (!Lock(bufferBytes, &p[0], &n[0], &p[1], &n[1])) {
        ov_clear(&vf);
        Release();
        return 0;
    }
    // What the decoder does not reach stays silent rather than noise.
    bool more = true;
    for (int i = 0; i < 2; ++i) {
        if (!n[i]) continue;
        u32 filled = 0;
        // Once the decoder has come up short, the second part is not decoded into; filled stays 0
        // and the whole part is silenced.
        if (more) more = DecodeInto(&vf, static_cast<u8*>(p[i]), n[i], &filled);
        std::memset(static_cast<u8*>(p[i]) + filled, 0, n[i] - filled);
    }
    Unlock(p[0], n[0], p[1], n[1]);
    ov_clear(&vf);
    KeepCurrentSettings();
    return 1;
}

int SoundBuffer::LoadOgg(host::sound::Device* device, const char* path) {
    Release();
    if (!path || !*path || !device) return 0;
    host::sys::FileReader reader;
    if (!reader.Open(path)) return 0;
    return LoadOggWith(device, &reader, ov_callbacks{ReaderRead, ReaderSeek, ReaderClose, ReaderTell});
}

// The region size comes before the offset here, the reverse of LoadWav. Both are u64, so swapped
// arguments would still compile.
int SoundBuffer::LoadOggRegion(host::sound::Device* device, const char* path, u64 regionSize, u64 fileOffset) {
    Release();
    if (!device) return 0;
    MemoryFile m;
    if (!m.Load(path, regionSize, fileOffset)) return 0;
    return LoadOggWith(device, &m, MemoryFileCallbacks());
}

int SoundBuffer::LoadOggBytes(host::sound::Device* device, const u8* bytes, size_t size) {
    Release();
    if (!device) return 0;
    MemoryFile m;
    if (!m.LoadBytes(bytes, size)) return 0;
    return LoadOggWith(device, &m, MemoryFileCallbacks());
}

int SoundBuffer::Play(u32 loop) { return sound && sound->Play(loop != 0) ? 1 : 0; }
int SoundBuffer::Stop() { return sound && sound->Stop() ? 1 : 0; }

int SoundBuffer::Rewind() {
    if (!sound || !sound->Stop()) return 0;
    return sound->SetPosition(0) ? 1 : 0;
}

int SoundBuffer::ApplyVolume(i32 millibel) {
    if (!sound) return 0;
    // Clamped before the comparison, so -12000 counts as a repeat when -10000 is already applied.
    // A refused volume leaves appliedVolume alone, and the next call tries again.
    millibel = std::clamp(millibel, host::sound::kVolumeMin, host::sound::kVolumeMax);
    if (millibel == appliedVolume) return 1;
    if (!sound->SetVolume(millibel)) return 0;
    appliedVolume = millibel;
    return 1;
}

int SoundBuffer::ApplyPan(i32 value) {
    if (!sound) return 0;
    value = std::clamp(value, host::sound::kPanLeft, host::sound::kPanRight);
    if (!sound->SetPan(value)) return 0;
    appliedPan = value;
    return 1;
}

int SoundBuffer::ApplyFrequency(u32 hertz) {
    if (!sound) return 0;
    if (hertz != 0) hertz = std::clamp(hertz, host::sound::kFrequencyMin, host::sound::kFrequencyMax);
    if (!sound->SetFrequency(hertz)) return 0;
    appliedFrequency = hertz;
    return 1;
}

// The base value is kept as given, even without a sound, while the applied one is clamped: with a
// sound that accepts it, 500 leaves volume at 500 and appliedVolume at 0.
int SoundBuffer::SetVolume(i32 millibel) {
    volume = millibel;
    ApplyVolume(millibel);
    return 1;
}

int SoundBuffer::SetPan(i32 value) {
    pan = value;
    ApplyPan(value);
    return 1;
}

int SoundBuffer::SetFrequency(u32 hertz) {
    frequency = hertz;
    ApplyFrequency(hertz);
    return 1;
}

int SoundBuffer::Release() {
    // Has to come before the reset below, because Unlock does nothing without a sound.
    if (locked) UnlockStored();
    sound.reset();
    appliedVolume = appliedPan = 0;
    appliedFrequency = 0;
    volume = pan = 0;
    frequency = 0;
    bufferBytes = 0;
    channels = bits = bytesPerSample = 0;
    rate = 0;
    locked = 0;
    lockPart1 = lockPart2 = nullptr;
    lockBytes1 = lockBytes2 = 0;
    return 1;
}

int SoundBuffer::IsIdle() const {
    if (!sound) return 1;
    return (sound->Status() & host::sound::kStatusPlaying) ? 0 : 1;
}
