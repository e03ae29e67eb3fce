/*
 * Routes calls to one music streamer and five numbered buffers that share a single sound device.
 * Init opens the device on the spot; StartInit leaves the open pending, and then the calls that
 * change music or load a buffer pass through Ready first, which collects the result and attaches
 * the stream. Play, stop and setting calls on a numbered buffer go straight to it without waiting.
 * Music and buffer calls hand back the result of the object they reach.
 */
#include "engine/media/sound_manager.h"

#include "engine/resources/resource_ref.h"

namespace {

bool IsArchiveKind(u32 kind) { return kind >= SOUND_LOAD_FIRST_ARCHIVE && kind <= SOUND_LOAD_LAST_ARCHIVE; }

}  // namespace

SoundManager::SoundManager() {
    for (int i = 0; i < kSoundBufferCount; ++i) table_[i] = &buffers_[i];
}

SoundManager::~SoundManager() { Release(); }

int SoundManager::Init(host::window::WindowHandle window) {
    if (!device_.Init(window)) return 0;
    TakeUpDevice();
    return 1;
}

// The stream and the buffers let go before the device starts over. Clearing waitedOut_ gives the
// new open its full bounded wait.
void SoundManager::StartInit(host::window::WindowHandle window) {
    streamer_.Release();
    for (SoundBuffer& b : buffers_) b.Release();
    waitedOut_ = false;
    device_.StartInit(window);
}

// Runs once per successful open, from Init or from Ready. Releasing the buffers makes each of them
// start empty on the new device.
void SoundManager::TakeUpDevice() {
    // Without the stream the game goes on with sounds and no music.
    streamer_.Create(device_.Get(), startMusicWorker_);
    for (SoundBuffer& b : buffers_) b.Release();
}

int SoundManager::Ready() {
    if (!device_.Opening()) return device_.Get() ? 1 : 0;
    // Once the bounded wait ran out, later calls only look.
    if (!device_.Finish(waitedOut_ ? 0 : kSoundOpenWaitMs)) {
        // Set only while the open is still running: the first call waits up to kSoundOpenWaitMs,
        // later ones pass 0. If the open has ended without a device, later calls take the first
        // branch and return 0.
        if (device_.Opening()) waitedOut_ = true;
        return 0;
    }
    TakeUpDevice();
    return 1;
}

// The device goes last, after the buffers and the stream made on it.
void SoundManager::Release() {
    for (SoundBuffer& b : buffers_) b.Release();
    streamer_.Release();
    device_.Release();
}

SoundBuffer* SoundManager::Buffer(int buffer) {
    if (buffer < 0 || buffer >= kSoundBufferCount) return nullptr;
    return table_[buffer];
}

int SoundManager::OpenMusic(const char* path, u64 fileOffset, u32 loadKind) {
    Ready();
    if (loadKind == SOUND_LOAD_FIRST_PATTERN) return streamer_.OpenWav(path, fileOffset);
    if (loadKind == SOUND_LOAD_SECOND_PATTERN || IsArchiveKind(loadKind)) return streamer_.OpenPcm(path, fileOffset);
    return 1;
}

int SoundManager::PlayMusic(u32 loop) {
    Ready();
    return streamer_.Play(loop);
}

int SoundManager::StopMusic() {
    Ready();
    return streamer_.Stop();
}

int SoundManager::SetMusicVolume(i32 millibel) {
    Ready();
    return streamer_.buffer.ApplyVolume(millibel);
}

int SoundManager::SetMusicPan(i32 pan) {
    Ready();
    return streamer_.buffer.ApplyPan(pan);
}

int SoundManager::SetMusicFrequency(u32 hertz) {
    Ready();
    return streamer_.buffer.ApplyFrequency(hertz);
}

int SoundManager::LoadBuffer(int buffer, const char* path, u64 fileOffset, u64 regionSize, u32 loadKind) {
    SoundBuffer* b = Buffer(buffer);
    // Checked before Ready, so a bad number returns without waiting for the device.
    if (!b) return 0;
    Ready();
    // Read after Ready, which may only now have brought the device in.
    host::sound::Device* device = device_.Get();
    if (loadKind == SOUND_LOAD_FIRST_PATTERN) return b->LoadWav(device, path, fileOffset, regionSize);
    if (loadKind == SOUND_LOAD_SECOND_PATTERN) return b->LoadOgg(device, path);
    // This call takes the region size before the offset, the reverse of LoadWav.
    if (IsArchiveKind(loadKind)) return b->LoadOggRegion(device, path, regionSize, fileOffset);
    return 1;
}

int SoundManager::LoadBuffer(int buffer, const ResourceRef& ref) {
    return LoadBuffer(buffer, ref.path, ref.offset, ref.size, ref.candidate);
}

int SoundManager::ReleaseBuffer(int buffer) {
    SoundBuffer* b = Buffer(buffer);
    return b ? b->Release() : 0;
}

int SoundManager::PlayBuffer(int buffer, u32 loop) {
    SoundBuffer* b = Buffer(buffer);
    return b ? b->Play(loop) : 0;
}

int SoundManager::StopBuffer(int buffer) {
    SoundBuffer* b = Buffer(buffer);
    return b ? b->Stop() : 0;
}

int SoundManager::SetBufferVolume(int buffer, i32 millibel) {
    SoundBuffer* b = Buffer(buffer);
    return b ? b->ApplyVolume(millibel) : 0;
}

int SoundManager::SetBufferPan(int buffer, i32 pan) {
    SoundBuffer* b = Buffer(buffer);
    return b ? b->ApplyPan(pan) : 0;
}

int SoundManager::SetBufferFrequency(int buffer, u32 hertz) {
    SoundBuffer* b = Buffer(buffer);
    return b ? b->ApplyFrequency(hertz) : 0;
}

int SoundManager::IsBufferIdle(int buffer) {
    SoundBuffer* b = Buffer(buffer);
    return b ? b->IsIdle() : 0;
}

u32 SoundManager::MusicPlayTime() const { return streamer_.PlayTime(); }

void SoundManager::GetMusicBase(i32* volume, i32* pan, u32* frequency) const {
    if (device_.Opening()) {
        // Not worth waiting for: a new stream starts at full volume, centred,
        // at its own rate.
        if (volume) *volume = host::sound::kVolumeMax;
        if (pan) *pan = 0;
        if (frequency) *frequency = kMusicStreamRate;
        return;
    }
    const SoundBuffer& b = streamer_.buffer;
    if (volume) *volume = b.volume;
    if (pan) *pan = b.pan;
    if (frequency) *frequency = b.frequency;
}
