// The software mixer every backend runs: sums the playing buffers into 44.1 kHz
// stereo 16-bit, resampling by linear interpolation, and signals position and
// stop notifications as cursors pass. Internal to host/sound.
#pragma once
#include <mutex>
#include <vector>

#include "host/sound/sound.h"

namespace host::sound::detail {

// One buffer as the mixer sees it. Every field is guarded by the mixer's lock.
struct Voice {
    WaveFormat format;
    u32 flags = 0;
    u32 blockAlign = 0;
    u32 frames = 0;  // whole sample frames in data
    std::vector<u8> data;

    bool playing = false;
    bool looping = false;
    u64 position = 0;  // in frames, 32.32 fixed point
    i32 volume = kVolumeMax;
    i32 pan = 0;
    u32 frequency = kFrequencyOriginal;
    i32 gainLeft = 1 << 16;  // 16.16
    i32 gainRight = 1 << 16;
    std::vector<Notification> notifications;
};

// 16.16 gain of a millibel attenuation; 0 at kVolumeMin and below.
i32 GainOf(i32 millibel);
// Recomputes the voice's gains from its volume and pan.
void UpdateGains(Voice* v);
// Fires the voice's stop notifications.
void SignalStop(Voice* v);

class Mixer {
public:
    std::mutex& Lock() { return mutex_; }
    // Both with the lock held.
    void Attach(Voice* v);
    void Detach(Voice* v);
    // Mixes `frames` output frames (interleaved stereo) and fires what the
    // cursors passed; takes the lock itself.
    void Mix(i16* out, u32 frames);
    // Voices playing now; takes the lock.
    int PlayingCount();

private:
    void MixVoice(Voice* v, i32* acc, u32 frames);

    std::mutex mutex_;
    std::vector<Voice*> voices_;
    std::vector<i32> acc_;
};

}  // namespace host::sound::detail
