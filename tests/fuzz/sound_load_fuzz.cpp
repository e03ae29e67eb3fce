// Loads arbitrary bytes as each kind of sound the game reads: a WAV or Ogg
// Vorbis buffer (the Ogg also as a region inside an archive) and WAV or PCM
// music in the streamer, then mixes a little of what loaded. The first byte
// picks the kind, the second an archive offset.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/media/music_streamer.h"
#include "engine/media/sound_buffer.h"
#include "host/sound/headless.h"
#include "host/sound/sound.h"
#include "host/sys/backend.h"
#include "host/sys/headless.h"

namespace {

host::sound::Device* Device() {
    static std::unique_ptr<host::sound::Device> device = [] {
        host::UseHeadless();
        return host::sound::Device::Open();
    }();
    return device.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    host::sound::Device* device = Device();
    if (!device) std::abort();
    const u32 kind = data[0] % 5;
    const u32 offset = data[1] % 8;
    const std::string path = std::string(host::sys::headless::Root()) + "/f.snd";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);
    const u64 length = size - 2;

    if (kind < 3) {
        SoundBuffer b;
        int ok = 0;
        if (kind == 0) ok = b.LoadWav(device, "f.snd", offset);
        if (kind == 1) ok = b.LoadOgg(device, "f.snd");
        if (kind == 2 && offset < length) ok = b.LoadOggRegion(device, "f.snd", length - offset, offset);
        if (!ok) {
            if (b.sound || b.bufferBytes) std::abort();
            return 0;
        }
        if (!b.sound || b.bufferBytes != b.sound->Bytes()) std::abort();
        b.ApplyFrequency(data[1] * 1000u);
        b.Play(data[1] & 1);
        host::sound::headless::Advance(20);
        host::sound::headless::TakeMixed();
        return 0;
    }
    MusicStreamer s;
    if (!s.Create(device, false)) std::abort();
    const int ok = kind == 3 ? s.OpenWav("f.snd", offset) : s.OpenPcm("f.snd", offset);
    if (!ok) {
        if (s.FileOpen() || s.FillHalf(0)) std::abort();
        return 0;
    }
    s.Play(data[1] & 1);
    // Refills as the worker would, several times round the ring.
    for (int i = 0; i < 6; ++i) s.FillHalf(static_cast<u32>(i & 1));
    host::sound::headless::Advance(20);
    s.ServiceEvents();
    host::sound::headless::TakeMixed();
    return 0;
}
