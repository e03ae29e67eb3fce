// The game's sound operations: music, the voice and the effect channels mapped
// onto the sound manager's stream and buffers, their fades, random repeats and
// the lowering of effects while a voice speaks.
#include <cstdio>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "host/sys/clock.h"

namespace {

constexpr int kVoiceBuffer = 0;

// Channels 1..5 play on buffers 0..4.
int ChannelBuffer(int channel) { return channel - 1; }

u32 ChannelKind(int channel, int systemSound) {
    if (systemSound) return RES_SSE;
    switch (channel) {
        case kVoiceChannel: return RES_VOICE;
        case kSystemSoundChannel: return RES_SSE;
        default: return RES_SE;
    }
}

bool IsBufferChannel(int channel) { return channel >= kVoiceChannel && channel <= kSystemSoundChannel; }
bool HasSeCategories(int channel) { return channel == 3 || channel == 4; }

}  // namespace

int GameSystem::InitSoundChannels(int volumeFlag) {
    i32 volume = 0, pan = 0;
    u32 frequency = 0;
    soundManager.GetMusicBase(&volume, &pan, &frequency);
    soundChannels[kMusicChannel].SetBase(volume, pan, frequency, volumeFlag);
    return 1;
}

int GameSystem::PlayBgm(const char* name, u32 fadeMs, i32 volumePercent) {
    if (!name) return 0;
    SoundChannel& music = soundChannels[kMusicChannel];
    // The same music is not restarted; one faded out to its end is heard no more.
    if (music.IsAudible() && EqualsNoCase(music.name, name)) return 0;
    ResourceRef found;
    if (!locator.Find(name, RES_MUS, 1, &found)) return 0;
    music.Reset(1);
    music.SetName(name);
    music.SetPlayMode(SOUND_PLAY_MUSIC);
    if (!soundManager.OpenMusic(found.path, found.offset, found.candidate)) return 0;

    i32 volume = PlayVolume(music.baseVolume, volumePercent);
    if (!music.enabled) {
        volume = kSilentMillibel;
    } else if (fadeMs) {
        music.fadeState = FADE_IN_REQUESTED;
        music.fadeDuration = fadeMs;
        volume = kFadeStartMillibel;
    }
    soundManager.SetMusicVolume(volume);
    soundManager.SetMusicPan(music.basePan);
    soundManager.SetMusicFrequency(music.baseFrequency);
    soundManager.PlayMusic(1);
    return 1;
}

int GameSystem::StopBgm() {
    soundChannels[kMusicChannel].Reset(1);
    soundManager.StopMusic();
    return 1;
}

int GameSystem::FadeOutBgm(u32 milliseconds) {
    SoundChannel& music = soundChannels[kMusicChannel];
    music.fadeState = FADE_OUT_REQUESTED;
    music.fadeDuration = milliseconds;
    return 1;
}

int GameSystem::PlayVoice(const char* name, int systemVoice, int loop) {
    if (!name) return 0;
    ResourceRef found;
    if (!locator.Find(name, systemVoice ? RES_SSE : RES_VOICE, 1, &found)) return 0;
    SoundChannel& voice = soundChannels[kVoiceChannel];
    voice.Reset(1);
    voice.SetName(name);
    voice.SetPlayMode(SOUND_PLAY_ONCE);
    if (messageText.skipMode) return 1;
    if (!soundManager.LoadBuffer(kVoiceBuffer, found)) return 0;
    // A muted voice channel, or a character the player silenced, loads the
    // voice but does not play it; system voices belong to no character.
    float factor = 1.0f;
    if (!systemVoice) {
        if (!voice.enabled) return 1;
        if (!characterTable.GetVoiceByName(name, &factor) || factor == 0.0f) return 1;
    }
    soundManager.SetBufferVolume(kVoiceBuffer, ScaleVolume(voice.baseVolume, factor));
    soundManager.SetBufferPan(kVoiceBuffer, voice.basePan);
    soundManager.SetBufferFrequency(kVoiceBuffer, voice.baseFrequency);
    soundManager.PlayBuffer(kVoiceBuffer, loop ? 1 : 0);
    // Picture changes queued to the voice run at their delays after it began.
    script.queueBStarted = 1;
    script.queueBStartTime = host::sys::TimeMs();
    return 1;
}

int GameSystem::StopVoice() {
    soundChannels[kVoiceChannel].Reset(1);
    soundManager.StopBuffer(kVoiceBuffer);
    return 1;
}

int GameSystem::CutVoice() {
    StopVoice();
    soundManager.ReleaseBuffer(kVoiceBuffer);
    return 1;
}

int GameSystem::PlaySoundChannel(int channel, const char* name, u32 fadeMs, i32 volumePercent, u16 mode,
                                 int systemSound) {
    if (!IsBufferChannel(channel) || !name) return 0;
    const int buffer = ChannelBuffer(channel);
    ResourceRef found;
    if (!locator.Find(name, ChannelKind(channel, systemSound), 1, &found)) return 0;
    SoundChannel& c = soundChannels[channel];
    c.Reset(0);
    c.SetName(name);
    c.SetPlayMode(mode);
    if (!soundManager.LoadBuffer(buffer, found)) return 0;

    i32 volume = PlayVolume(c.baseVolume, volumePercent);
    c.seCategory = 0;
    if (!c.enabled) {
        volume = kSilentMillibel;
    } else if (HasSeCategories(channel) && !IsSeCategoryOn(name, &c.seCategory)) {
        volume = kSilentMillibel;
    } else if (fadeMs) {
        c.fadeState = FADE_IN_REQUESTED;
        c.fadeDuration = fadeMs;
        volume = kFadeStartMillibel;
    }
    soundManager.SetBufferVolume(buffer, volume);
    soundManager.SetBufferPan(buffer, c.basePan);
    soundManager.SetBufferFrequency(buffer, c.baseFrequency);
    soundManager.PlayBuffer(buffer, mode == SOUND_PLAY_LOOP ? 1 : 0);
    return 1;
}

int GameSystem::PlayRandomSound(int channel, const char* names, int newList) {
    if (!IsBufferChannel(channel)) return 0;
    SoundChannel& c = soundChannels[channel];
    if (newList) {
        char fields[3][kTokenBufferSize];
        for (int i = 0; i < 3; ++i) GetToken(names ? names : "", i, ',', fields[i], sizeof fields[i]);
        c.SetQueuedNames(3, fields[0], fields[1], fields[2]);
    }
    const int picked = c.PickRandomName();
    if (picked < 0) return 0;
    // The slot is copied: playing resets the channel, which keeps the list but not the name.
    char name[kSoundNameSize];
    CopyText(name, sizeof name, c.queuedNames[picked]);
    return PlaySoundChannel(channel, name, 0, 100, SOUND_PLAY_RANDOM, 0);
}

int GameSystem::StopSoundChannel(int channel) {
    if (!IsBufferChannel(channel)) return 0;
    soundChannels[channel].Reset(1);
    soundManager.StopBuffer(ChannelBuffer(channel));
    return 1;
}

int GameSystem::IsSeCategoryOn(const char* name, u32* index) {
    const u32 category = SeCategoryIndex(name);
    if (index) *index = category;
    return category == 0 || variables.sys[category] != 0;
}

int GameSystem::IsChannelCategoryOn(int channel) {
    if (channel < 0 || channel >= kSoundChannelCount) return 0;
    const u32 category = soundChannels[channel].seCategory;
    // Only a category switch is looked at: the index comes from save files too.
    if (category == 0 || !IsSeCategoryIndex(category)) return 1;
    return variables.sys[category] != 0;
}

int GameSystem::UpdateSoundFades() {
    SoundChannel& music = soundChannels[kMusicChannel];
    if (music.FadeStep(frameTime) & kFadeStepComputed) soundManager.SetMusicVolume(music.volume);

    for (int channel = kFirstDuckedChannel; channel <= kSystemSoundChannel; ++channel) {
        SoundChannel& c = soundChannels[channel];
        const int buffer = ChannelBuffer(channel);
        const u32 step = c.FadeStep(frameTime);
        if ((step & 0xFF) == kFadeStepRandom && soundManager.IsBufferIdle(buffer)) PlayRandomSound(channel, nullptr, 0);
        if (step & kFadeStepComputed) soundManager.SetBufferVolume(buffer, c.volume);
    }

    // While a voice speaks the effects are held at their ducks' volumes, and
    // at their base volumes otherwise; every frame, over fades and play volumes.
    const int voiceIdle = soundManager.IsBufferIdle(kVoiceBuffer);
    for (int k = 0; k < kVoiceDuckCount; ++k) {
        const int channel = kFirstDuckedChannel + k;
        const SoundChannel& c = soundChannels[channel];
        if (c.enabled != 1 || !IsChannelCategoryOn(channel)) continue;
        const VoiceDuck& duck = voiceDucks[k];
        const i32 volume = !voiceIdle && duck.enabled ? duck.volume : c.baseVolume;
        soundManager.SetBufferVolume(ChannelBuffer(channel), volume);
    }
    return 1;
}

int GameSystem::SoundsSettled() {
    for (const SoundChannel& c : soundChannels)
        if (c.fadeState != FADE_NONE || c.playMode == SOUND_PLAY_RANDOM) return 0;
    // The ducked effects go back to their base volumes when the voice ends;
    // without a buffer there is no voice to end.
    const SoundBuffer* voice = soundManager.Buffer(kVoiceBuffer);
    return !voice || voice->IsIdle();
}

int GameSystem::RestartSavedSounds(const SoundChannel saved[kSoundChannelCount]) {
    StopBgm();
    for (int channel = kVoiceChannel; channel <= kSystemSoundChannel; ++channel) StopSoundChannel(channel);
    for (int channel = 0; channel < kSoundChannelCount; ++channel) {
        const SoundChannel& s = saved[channel];
        switch (s.playMode) {
            case SOUND_PLAY_LOOP: PlaySoundChannel(channel, s.name, 0, 100, SOUND_PLAY_LOOP, 0); break;
            case SOUND_PLAY_RANDOM: {
                char list[3 * kSoundNameSize + 3];
                std::snprintf(list, sizeof list, "%s,%s,%s", s.queuedNames[0], s.queuedNames[1], s.queuedNames[2]);
                PlayRandomSound(channel, list, 1);
                break;
            }
            case SOUND_PLAY_MUSIC: PlayBgm(s.name, 0, 100); break;
            default: break;
        }
    }
    return 1;
}
