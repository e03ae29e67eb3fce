// The game's six sound channels (0 music, 1 voice, 2-4 effects, 5 system
// sounds) and the three voice-duck records of channels 2-4: what each channel
// plays, its player volumes and its running fade. The records are written into
// the save files field by field in their 262-byte layout.
#pragma once
#include <cstddef>

#include "host/sys/types.h"

constexpr int kSoundChannelCount = 6;
constexpr int kVoiceDuckCount = 3;
constexpr int kMusicChannel = 0;
constexpr int kVoiceChannel = 1;
// Channels 2..4 are lowered while a voice speaks: duck k belongs to channel 2 + k.
constexpr int kFirstDuckedChannel = 2;
constexpr int kSystemSoundChannel = 5;
constexpr int kQueuedNameCount = 5;
// 31 bytes of Shift-JIS and the terminator.
constexpr size_t kSoundNameSize = 32;

constexpr size_t kSoundChannelRecordSize = 262;
// Bytes 4..215 of the record: what a game save keeps of a channel.
constexpr size_t kSoundChannelSaveSize = 212;

constexpr i32 kSilentMillibel = -10000;
constexpr i32 kFadeStartMillibel = -5000;
// The play operations' volume argument that keeps the channel's base volume.
constexpr i32 kBaseVolumePercent = 9999;

enum SoundPlayMode : u16 {
    SOUND_PLAY_NONE = 0,
    SOUND_PLAY_ONCE = 1,
    SOUND_PLAY_LOOP = 2,
    SOUND_PLAY_RANDOM = 3,  // when the sound ends, another queued name plays
    SOUND_PLAY_MUSIC = 4,
};

enum FadeState : u16 {
    FADE_NONE = 0,
    FADE_IN = 1,
    FADE_IN_REQUESTED = 2,  // starts on the next frame
    FADE_OUT = 3,
    FADE_OUT_REQUESTED = 4,
};

// FadeStep's word: the low byte tells the play mode, the flag a fade step.
constexpr u32 kFadeStepIdle = 0;
constexpr u32 kFadeStepPlaying = 1;
constexpr u32 kFadeStepRandom = 0x11;
constexpr u32 kFadeStepComputed = 0x100;

// A player's percentage as a base volume: 0 is silence, 100 about 0 mB, 1 about -4950.
i32 PercentToMillibel(i32 percent);
// Back again: -10000 gives 0.
i32 MillibelToPercent(i32 millibel);
// A base volume scaled by a factor (percent × 0.01 for music and effects, the
// character's factor for voices): factor 0 gives -5000.
i32 ScaleVolume(i32 base, float factor);
// The volume a play call asks for: the base itself for 100 and 9999.
i32 PlayVolume(i32 base, i32 percent);

class SoundChannel {
public:
    SoundChannel();
    virtual ~SoundChannel();
    // A plain record: saves read into a scratch copy and take it over whole.
    SoundChannel(const SoundChannel&) = default;
    SoundChannel& operator=(const SoundChannel&) = default;

    // Every field cleared, the channel audible, then Reset(0).
    void Init();
    // The name and mode cleared, the current values back to the base, no fade;
    // with `all` the queued names and their used flags too.
    void Reset(int all);
    // Cut to 31 bytes, never inside a two-byte character.
    void SetName(const char* name);
    void SetPlayMode(u16 mode);
    void SetBase(i32 volume, i32 pan, u32 frequency, int volumeFlag);
    void SetVolumePercent(i32 percent);
    i32 GetVolumePercent() const;
    // Three names into queued slots 0..2, each cut to 31 bytes; the count is
    // clamped to the five slots.
    void SetQueuedNames(int count, const char* name1, const char* name2, const char* name3);
    // A queued name, not yet used since the flags were last cleared, that is not
    // empty and differs from the current name; when none is left, one that
    // differs, then any that is not empty. -1 when the list holds no name.
    int PickRandomName();
    // Null for an index at or past the count.
    const char* GetQueuedName(int index) const;
    // Advances a requested or running fade to `now`; see the kFadeStep words.
    u32 FadeStep(u32 now);
    // The current name is that of a sound still heard: a finished fade-out
    // leaves the name kept but nothing audible.
    bool IsAudible() const { return name[0] && !fadedOut; }
    // What the system data keeps of a channel is its settings: the name, the
    // queued names, the mode and the count are cleared once it has been read.
    void ForgetSounds();
    // After a record has been read: counts, modes, states and the category
    // index back inside their ranges, an unknown category index dropped.
    void ClampRecord();

    u32 type = 0;  // the original's type word: written as 0, skipped on read
    char name[kSoundNameSize];
    char queuedNames[kQueuedNameCount][kSoundNameSize];
    u32 enabled;
    u16 playMode;
    u16 queuedCount;
    i32 baseVolume;
    i32 basePan;
    u32 baseFrequency;  // 0 = the sound's own rate
    u16 fadeState;
    i32 volume;
    i32 pan;
    u32 frequency;
    u32 fadeStart;
    u32 fadeDuration;
    u32 seCategory;  // 0, or the "$sys" index 170..175 of the sound's category
    u32 used[kQueuedNameCount];
    // Not saved: the fade-out of the current sound has run to its end.
    u32 fadedOut;
};

// The "$sys" index of an effect-name category, or 0 for a name without one.
u32 SeCategoryIndex(const char* name);
// 0 and the six category switches are the only indexes a record may hold.
bool IsSeCategoryIndex(u32 index);

struct VoiceDuck {
    void Reset();
    void SetEnabled(u32 flag) { enabled = flag; }
    void SetVolumePercent(i32 percent) { volume = PercentToMillibel(percent); }
    i32 GetVolumePercent() const { return MillibelToPercent(volume); }

    u32 type = 0;
    u32 enabled = 1;
    i32 volume = 0;  // the lowered volume while a voice plays
};

// The record's layouts (host/sys/byte_codec.h): whole (the system data) and
// the game save's part of it.
template <class Io>
void Fields(Io& io, SoundChannel& channel);
template <class Io>
void SavedFields(Io& io, SoundChannel& channel);

// Writers return 0 (writing nothing) when the buffer is too small. Readers
// take a record only whole, clamp it (ClampRecord) and leave *out as it was
// on failure; the game-save reader changes only the saved part.
int WriteSoundChannelRecord(const SoundChannel& channel, u8* out, size_t size);
int ReadSoundChannelRecord(const u8* in, size_t size, SoundChannel* out);
int WriteSoundChannelSave(const SoundChannel& channel, u8* out, size_t size);
int ReadSoundChannelSave(const u8* in, size_t size, SoundChannel* out);
