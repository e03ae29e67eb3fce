/*
 * Keeps the state of one sound channel and does the volume arithmetic, without playing anything:
 * callers pass what it computes to the sound manager. Base values hold the settings, and Reset
 * copies them to the current values that fades then move. A fade is requested by setting fadeState
 * and fadeDuration; FadeStep, called with the current time, starts it, computes each volume and
 * ends it. Channels are stored in a full record and a shorter save form that share one field list,
 * and both readers repair the decoded values before handing them over.
 */
#include "game/sound/sound_channel.h"

#include <cmath>
#include <cstring>

#include "engine/platform/random.h"
#include "engine/platform/text_utils.h"
#include "host/sys/byte_codec.h"

namespace {

// The constants are single precision, as the volume settings were tuned with.
constexpr float kPercentScale = 0.01f;
// Percentages map linearly onto a span of 5000 millibels; kMillibelScale is 1 / 5000 for the way
// back.
constexpr float kHalfRange = -5000.0f;
constexpr float kMillibelScale = 0.0002f;
constexpr float kHundred = 100.0f;
// Fades use this wider span, reaching down to -10000, while percentages use the 5000 one.
constexpr i32 kFullRange = 10000;

struct SeCategory {
    // Must be upper case, because StartsWithNoCase folds only the name.
    const char* prefix;
    u32 index;
};
constexpr SeCategory kSeCategories[] = {
    {"SEH_E", 170}, {"SEH_F", 171}, {"SEH_K", 172}, {"SEH_I", 173}, {"SEH_P", 174}, {"SEH_V", 175},
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool StartsWithNoCase(const char* name, const char* prefix) {
    // A name shorter than the prefix stops at its terminator, which matches no prefix character,
    // so nothing past its end is read.
    for (; *prefix; ++name, ++prefix)
        if (UpperAscii(*name) != *prefix) return false;
    return true;
}

void TakeName(char out[kSoundNameSize], const char* name) { CopyText(out, kSoundNameSize, name ? name : ""); }

}  // namespace

i32 PercentToMillibel(i32 percent) {
    // Zero is a case of its own: the linear formula would give kFadeStartMillibel instead of
    // silence.
    if (percent == 0) return kSilentMillibel;
    // For 50 the product is -2500, and subtracting it puts the result 2500 above
    // kFadeStartMillibel.
    const float product = float(percent) * kPercentScale * kHalfRange;
    return kFadeStartMillibel - i32(product);
}

i32 MillibelToPercent(i32 millibel) {
    if (millibel == kSilentMillibel) return 0;
    // For -2500 this is 2500 * 0.0002 * 100 = 50, and 0 millibel gives 100. The cast drops
    // fractions.
    return i32(float(millibel + 5000) * kMillibelScale * kHundred);
}

// Scales the distance above -5000, not the millibel value itself: base -1000 at factor 0.5 is 4000
// * 0.5 - 5000 = -3000. Multiplying -1000 directly would make it louder.
i32 ScaleVolume(i32 base, float factor) { return i32(factor * float(base + 5000)) - 5000; }

i32 PlayVolume(i32 base, i32 percent) {
    // Both values mean the unscaled base, so it is returned without passing through float
    // rounding.
    if (percent == 100 || percent == kBaseVolumePercent) return base;
    return ScaleVolume(base, float(percent) * kPercentScale);
}

// "seh_k01" gives 172, for example. 0 means no category, which callers treat as switched on.
u32 SeCategoryIndex(const char* name) {
    if (!name) return 0;
    for (const SeCategory& c : kSeCategories)
        if (StartsWithNoCase(name, c.prefix)) return c.index;
    return 0;
}

bool IsSeCategoryIndex(u32 index) {
    // 0 is accepted because it is the valid "no category" value.
    if (index == 0) return true;
    for (const SeCategory& c : kSeCategories)
        if (c.index == index) return true;
    return false;
}

SoundChannel::SoundChannel() { Init(); }
SoundChannel::~SoundChannel() = default;

void SoundChannel::Init() {
    std::memset(name, 0, sizeof name);
    std::memset(queuedNames, 0, sizeof queuedNames);
    std::memset(used, 0, sizeof used);
    playMode = SOUND_PLAY_NONE;
    queuedCount = 0;
    baseVolume = basePan = 0;
    baseFrequency = 0;
    fadeState = FADE_NONE;
    volume = pan = 0;
    frequency = 0;
    fadeStart = fadeDuration = 0;
    seCategory = 0;
    fadedOut = 0;
    enabled = 1;
    Reset(0);
}

// Base values, enabled and seCategory survive either way. Without all, the queued names and their
// used marks survive too, which lets a random channel start its next sound without losing its
// place in the round.
void SoundChannel::Reset(int all) {
    std::memset(name, 0, sizeof name);
    playMode = SOUND_PLAY_NONE;
    volume = baseVolume;
    pan = basePan;
    frequency = baseFrequency;
    fadeState = FADE_NONE;
    fadeStart = fadeDuration = 0;
    fadedOut = 0;
    if (!all) return;
    std::memset(queuedNames, 0, sizeof queuedNames);
    std::memset(used, 0, sizeof used);
    queuedCount = 0;
}

void SoundChannel::SetName(const char* text) {
    TakeName(name, text);
    fadedOut = 0;
}

void SoundChannel::SetPlayMode(u16 mode) { playMode = mode; }

void SoundChannel::SetBase(i32 baseVolumeValue, i32 basePanValue, u32 baseFrequencyValue, int volumeFlag) {
    basePan = pan = basePanValue;
    baseFrequency = frequency = baseFrequencyValue;
    // Pan and frequency are taken over regardless, but the volume only on request, so a volume
    // already set can be kept.
    if (volumeFlag) baseVolume = volume = baseVolumeValue;
}

// Only the base changes; the current volume follows at the next Reset or fade step.
void SoundChannel::SetVolumePercent(i32 percent) { baseVolume = PercentToMillibel(percent); }

i32 SoundChannel::GetVolumePercent() const { return MillibelToPercent(baseVolume); }

void SoundChannel::SetQueuedNames(int count, const char* name1, const char* name2, const char* name3) {
    TakeName(queuedNames[0], name1);
    TakeName(queuedNames[1], name2);
    TakeName(queuedNames[2], name3);
    queuedCount = u16(count < 0 ? 0 : count > kQueuedNameCount ? kQueuedNameCount : count);
}

int SoundChannel::PickRandomName() {
    const int count = queuedCount > kQueuedNameCount ? kQueuedNameCount : queuedCount;
    // Drawing until a name qualifies never ends when none does (one name, all
    // names equal, an empty list): draw among those that qualify instead.
    int fresh[kQueuedNameCount], differing[kQueuedNameCount], named[kQueuedNameCount];
    // Three pools, from strict to loose: not used this round and different from the current name,
    // merely different, and any non-empty slot. The strictest pool with an entry is drawn from, so
    // a single name can still repeat.
    int freshCount = 0, differingCount = 0, namedCount = 0;
    for (int i = 0; i < count; ++i) {
        const char* candidate = queuedNames[i];
        if (!candidate[0]) continue;
        named[namedCount++] = i;
        if (std::strncmp(candidate, name, kSoundNameSize) == 0) continue;
        differing[differingCount++] = i;
        if (!used[i]) fresh[freshCount++] = i;
    }
    const int* from = freshCount ? fresh : differingCount ? differing : named;
    const int n = freshCount ? freshCount : differingCount ? differingCount : namedCount;
    // Catches a list of empty names, and keeps the modulo below from dividing by zero.
    if (n == 0) return -1;
    const int picked = from[Random() % n];
    used[picked] = 1;

    // Clearing the marks starts a new round. With A, B, C and A playing and used, B is drawn, then
    // C completes the round; the next draw excludes C by name, so it is not heard twice in a row.
    // Empty slots are left out, since they are never marked and the round would not end.
    bool allUsed = true;
    for (int k = 0; k < namedCount; ++k) allUsed = allUsed && used[named[k]];
    if (allUsed) std::memset(used, 0, sizeof used);
    return picked;
}

const char* SoundChannel::GetQueuedName(int index) const {
    if (index < 0 || index >= kQueuedNameCount || index >= queuedCount) return nullptr;
    return queuedNames[index];
}

// Returns the play mode, with kFadeStepComputed added when volume was recalculated and has to be
// applied.
u32 SoundChannel::FadeStep(u32 now) {
    const u32 mode = playMode == SOUND_PLAY_NONE     ? kFadeStepIdle
                     : playMode == SOUND_PLAY_RANDOM ? kFadeStepRandom
                                                     : kFadeStepPlaying;
    if (fadeState == FADE_IN_REQUESTED || fadeState == FADE_OUT_REQUESTED) {
        fadeState = fadeState == FADE_IN_REQUESTED ? FADE_IN : FADE_OUT;
        // The clock starts at the first step after the request, so waiting time before it does not
        // shorten the fade.
        fadeStart = now;
    }
    if (fadeState != FADE_IN && fadeState != FADE_OUT) return mode;

    // A fade of no length is over at once (and never divides by zero).
    double p = fadeDuration ? ElapsedFraction(fadeStart, fadeDuration, now) : 1.0;
    const bool out = fadeState == FADE_OUT;
    if (p >= 1.0) {
        p = 1.0;
        // The step that ends the fade still reports a computed volume, so the caller applies the
        // final level; later steps return the mode alone.
        fadeState = FADE_NONE;
        // Name and play mode stay after a fade-out, so this flag is what records that it ran to
        // its end. Reset and SetName clear it.
        if (out) fadedOut = 1;
    }
    const double span = double(baseVolume + kFullRange);
    // With base -2000 the span is 8000. A quarter of the way, a fade-in is at 2000 - 10000 = -8000
    // and a fade-out at 6000 - 10000 = -4000. The ends are exactly -10000 and the base.
    volume = i32(span * (out ? 1.0 - p : p)) - kFullRange;
    return mode | kFadeStepComputed;
}

// Unlike Reset, this leaves the levels and any fade state as they are.
void SoundChannel::ForgetSounds() {
    std::memset(name, 0, sizeof name);
    std::memset(queuedNames, 0, sizeof queuedNames);
    playMode = SOUND_PLAY_NONE;
    queuedCount = 0;
}

void SoundChannel::ClampRecord() {
    name[kSoundNameSize - 1] = '\0';
    for (char* queued : queuedNames) queued[kSoundNameSize - 1] = '\0';
    if (queuedCount > kQueuedNameCount) queuedCount = kQueuedNameCount;
    if (playMode > SOUND_PLAY_MUSIC) playMode = SOUND_PLAY_NONE;
    if (fadeState > FADE_OUT_REQUESTED) fadeState = FADE_NONE;
    // It indexes "$sys": anything but a category switch would reach other settings or past the bank.
    if (!IsSeCategoryIndex(seCategory)) seCategory = 0;
    for (u32& flag : used) flag = flag ? 1 : 0;
    // Neither stored form carries this flag, so a value left from the earlier sound is dropped.
    fadedOut = 0;
}

void VoiceDuck::Reset() {
    enabled = 1;
    // 0 millibel is the level MillibelToPercent reads as 100.
    volume = 0;
}

template <class Io>
void SavedFields(Io& io, SoundChannel& c) {
    // The order here is the byte layout of both stored forms, so a change affects saves and full
    // records alike.
    io.Text(c.name, sizeof c.name);
    for (char* queued : c.queuedNames) io.Text(queued, kSoundNameSize);
    io.U32(c.enabled);
    io.U16(c.playMode);
    io.U16(c.queuedCount);
    io.I32(c.baseVolume);
    io.I32(c.basePan);
    io.U32(c.baseFrequency);
}
HOST_SYS_FIELD_LIST_WALKERS(SavedFields, SoundChannel);

template <class Io>
void Fields(Io& io, SoundChannel& c) {
    io.Skip(4);  // the type word has no meaning outside the original program
    SavedFields(io, c);
    io.U16(c.fadeState);
    io.I32(c.volume);
    io.I32(c.pan);
    io.U32(c.frequency);
    io.U32(c.fadeStart);
    io.U32(c.fadeDuration);
    io.U32(c.seCategory);
    for (u32& flag : c.used) io.U32(flag);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, SoundChannel);

namespace {

// The saved part as a record of its own, so the codec's helpers walk it.
struct SavedPart {
    // Borrowed, not owned: reading writes straight through it into the channel.
    SoundChannel* channel;
};

template <class Io>
void Fields(Io& io, SavedPart& part) {
    SavedFields(io, *part.channel);
}

}  // namespace

int WriteSoundChannelRecord(const SoundChannel& channel, u8* out, size_t size) {
    if (!out || size < kSoundChannelRecordSize) return 0;
    return host::sys::WriteRecord(channel, out, kSoundChannelRecordSize) ? 1 : 0;
}

int ReadSoundChannelRecord(const u8* in, size_t size, SoundChannel* out) {
    if (!in || !out || size < kSoundChannelRecordSize) return 0;
    // Decoding goes into a local, so a failed read leaves the caller's channel as it was.
    SoundChannel read;
    if (!host::sys::ReadRecord(in, kSoundChannelRecordSize, &read)) return 0;
    read.ClampRecord();
    *out = read;
    return 1;
}

int WriteSoundChannelSave(const SoundChannel& channel, u8* out, size_t size) {
    if (!out || size < kSoundChannelSaveSize) return 0;
    SavedPart part{const_cast<SoundChannel*>(&channel)};
    return host::sys::WriteRecord(part, out, kSoundChannelSaveSize) ? 1 : 0;
}

int ReadSoundChannelSave(const u8* in, size_t size, SoundChannel* out) {
    if (!in || !out || size < kSoundChannelSaveSize) return 0;
    // Starts from the caller's channel because the save form lacks the fade, current levels,
    // category and used marks; those keep their present values, subject to ClampRecord.
    SoundChannel read = *out;
    SavedPart part{&read};
    if (!host::sys::ReadRecord(in, kSoundChannelSaveSize, &part)) return 0;
    read.ClampRecord();
    *out = read;
    return 1;
}
