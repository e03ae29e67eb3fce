// The game's sound channels (0 music, 1 voice, 2-4 effects, 5 system sounds)
// and the three voice-duck records of channels 2-4. Placeholder until sound is
// built.
#pragma once

constexpr int kSoundChannelCount = 6;
constexpr int kVoiceDuckCount = 3;

class SoundChannel {
public:
    SoundChannel();
    virtual ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;
};

struct VoiceDuck {
    unsigned type;
    unsigned enabled;
    int volume;
};
